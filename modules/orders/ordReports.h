#pragma once

// The order reports (unit ordReports). So far the unit holds the keyed JSON
// dictionary the printed order keeps its production figures in, one JSON
// object per material id:
//   - TObjectDictionaryEx<K, V>: a hash dictionary owning its values (freed
//     when removed, replaced or with the dictionary), with GetData (nullptr
//     for a missing key), SetData (adds or replaces) and Reset (empties it
//     and halves the capacity it was sized for; nothing when it is empty).
//   - TJsonDictionary<T>: keys to JSON objects that never answers nullptr:
//     a missing key gives the dictionary's one empty object, which callers
//     neither change nor free. Made for 1024 entries.
//   - TordJsonDictionary: the instance of 32-bit ids.
//
// Main thread only, like the reports that use it.

#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlTypes.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

template <typename K, typename V> class TObjectDictionaryEx {
public:
    explicit TObjectDictionaryEx(size_t vCapacity = 0) { SetCapacity(vCapacity); }
    virtual ~TObjectDictionaryEx() = default;
    TObjectDictionaryEx(const TObjectDictionaryEx&) = delete;
    TObjectDictionaryEx& operator=(const TObjectDictionaryEx&) = delete;

    // The value stored under the key; nullptr when there is none.
    virtual V* GetData(const K& vKey) const {
        const auto found = FItems.find(vKey);
        return found != FItems.end() ? found->second.get() : nullptr;
    }
    // Adds the value under the key, or replaces (and frees) the one stored there.
    virtual void SetData(const K& vKey, std::unique_ptr<V> vValue) { FItems[vKey] = std::move(vValue); }
    // Empties the dictionary (freeing its values) and halves its capacity;
    // an empty dictionary is left as it is.
    void Reset() {
        if (FItems.empty()) return;
        const size_t capacity = FCapacity;
        FItems.clear();
        SetCapacity(capacity / 2);
    }
    size_t Count() const { return FItems.size(); }
    // The number of entries the dictionary is sized for.
    size_t Capacity() const { return FCapacity; }

private:
    void SetCapacity(size_t vCapacity) {
        FCapacity = vCapacity;
        FItems.rehash(0);
        FItems.reserve(vCapacity);
    }

    std::unordered_map<K, std::unique_ptr<V>> FItems;
    size_t FCapacity = 0;
};

template <typename T> class TJsonDictionary : public TObjectDictionaryEx<T, TJSONObject> {
public:
    TJsonDictionary() : TObjectDictionaryEx<T, TJSONObject>(1024), FDef(std::make_unique<TJSONObject>(nullptr)) {}

    // The stored object, or the dictionary's one empty object; never nullptr.
    TJSONObject* GetData(const T& vKey) const override {
        TJSONObject* found = TObjectDictionaryEx<T, TJSONObject>::GetData(vKey);
        return found != nullptr ? found : FDef.get();
    }

private:
    std::unique_ptr<TJSONObject> FDef;
};

using TordJsonDictionary = TJsonDictionary<Integer>;
