#pragma once

// A checked downcast for walking report nodes: dynamic_cast's answer, found
// faster. A report walks millions of rows and cells, each link read through a
// typed accessor (a row's cells, a cell's neighbour), and the nodes of one
// walk are of a few classes only. So each cast (each pair of classes) keeps,
// for the most-derived classes it has met, whether a node of that class is a
// T and where the T lies in it; a class met again is answered from there, any
// other goes through dynamic_cast once. (The place of the T is the same in
// every object of one most-derived class: a node class holds TkvrNode once.)
// The answers are shared by all threads: an answer, once made, never changes,
// so a thread reads it without a lock (and without finding a thread's own
// storage, which a library's code pays a call for at every cast); only a
// class met for the first time, or pushed out of its slots by another, takes
// the lock to be learnt.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace kvrLists {

// What one cast answers for one most-derived class.
struct TCastAnswer {
    const std::type_info* Type = nullptr;
    std::ptrdiff_t Offset = 0;
    bool IsT = false;
};

// The answers of one cast: each class in one of two slots by its hash, and
// every answer made kept for the life of the process (a few per cast).
class TCastAnswers {
public:
    const TCastAnswer* Find(const std::type_info* Type) const {
        const size_t at = SlotOf(Type);
        for (size_t i = 0; i < 2; ++i)
            if (const TCastAnswer* answer = FSlots[(at + i) & (Slots - 1)].load(std::memory_order_acquire);
                answer != nullptr && answer->Type == Type)
                return answer;
        return nullptr;
    }

    const TCastAnswer* Learn(const std::type_info* Type, std::ptrdiff_t Offset, bool IsT) {
        const std::lock_guard<std::mutex> lock(FLock);
        const TCastAnswer* answer = nullptr;
        for (const std::unique_ptr<TCastAnswer>& known : FAll)
            if (known->Type == Type) answer = known.get();
        if (answer == nullptr) {
            FAll.push_back(std::make_unique<TCastAnswer>(TCastAnswer{Type, Offset, IsT}));
            answer = FAll.back().get();
        }
        // The first slot when it is free, else the second (pushing out what it held).
        const size_t at = SlotOf(Type);
        const size_t slot = FSlots[at].load(std::memory_order_relaxed) == nullptr ? at : (at + 1) & (Slots - 1);
        FSlots[slot].store(answer, std::memory_order_release);
        return answer;
    }

private:
    static constexpr size_t Slots = 16;
    static size_t SlotOf(const std::type_info* Type) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(Type) >> 3) * 0x9E3779B97F4A7C15ULL >> 60);
    }
    std::atomic<const TCastAnswer*> FSlots[Slots] = {};
    std::mutex FLock;
    std::vector<std::unique_ptr<TCastAnswer>> FAll;
};

// Inlined where it is called: a walk casts every node it steps to, and the
// call to a copy of the library (through its table of procedures) cost more
// than the answer looked up.
template <typename T, typename From> [[gnu::always_inline]] inline T* NodeCast(From* Node) {
    if (Node == nullptr) return nullptr;
    // Never freed: casts may run in the destructors of other statics.
    static TCastAnswers* const answers = new TCastAnswers;
    const std::type_info* type = &typeid(*Node);
    char* const at = reinterpret_cast<char*>(const_cast<std::remove_cv_t<From>*>(Node));
    const TCastAnswer* answer = answers->Find(type);
    if (answer == nullptr) {
        T* cast = dynamic_cast<T*>(Node);
        answer = answers->Learn(type, cast != nullptr ? reinterpret_cast<const char*>(cast) - at : 0, cast != nullptr);
    }
    return answer->IsT ? reinterpret_cast<T*>(at + answer->Offset) : nullptr;
}

} // namespace kvrLists
