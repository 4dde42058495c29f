#pragma once

// A set of an enumeration, as the old code declared `set of TSomeEnum`: members
// are the enumeration's ordinals 0..N-1. Sets that fit in 32 bits are stored in
// files and databases as bit masks (bit n = ordinal n): ToInt() / FromInt().

#include "platform/rtl/rtlExceptions.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>

template <typename Enum, size_t N = 256> class TSet {
public:
    constexpr TSet() = default;
    TSet(std::initializer_list<Enum> members) {
        for (Enum member : members)
            Include(member);
    }

    TSet& Include(Enum member) {
        FBits.set(Ordinal(member));
        return *this;
    }
    TSet& Exclude(Enum member) {
        FBits.reset(Ordinal(member));
        return *this;
    }
    bool Contains(Enum member) const { return FBits.test(Ordinal(member)); }
    bool Empty() const { return FBits.none(); }
    size_t Count() const { return FBits.count(); }
    void Clear() { FBits.reset(); }

    // Union, difference, intersection.
    friend TSet operator+(TSet left, const TSet& right) { return left += right; }
    friend TSet operator-(TSet left, const TSet& right) { return left -= right; }
    friend TSet operator*(TSet left, const TSet& right) { return left *= right; }
    TSet& operator+=(const TSet& other) {
        FBits |= other.FBits;
        return *this;
    }
    TSet& operator-=(const TSet& other) {
        FBits &= ~other.FBits;
        return *this;
    }
    TSet& operator*=(const TSet& other) {
        FBits &= other.FBits;
        return *this;
    }
    friend bool operator==(const TSet& left, const TSet& right) { return left.FBits == right.FBits; }
    // Subset and superset.
    friend bool operator<=(const TSet& left, const TSet& right) { return (left.FBits & ~right.FBits).none(); }
    friend bool operator>=(const TSet& left, const TSet& right) { return right <= left; }

    // The bit mask of a set whose members are all below 32; a member at 32 or
    // above raises ERangeError.
    uint32_t ToInt() const {
        uint32_t mask = 0;
        for (size_t i = 0; i < N; ++i) {
            if (!FBits.test(i)) continue;
            if (i >= 32) throw ERangeError("Set member " + std::to_string(i) + " does not fit in 32 bits");
            mask |= uint32_t{1} << i;
        }
        return mask;
    }
    // The set of the bits of mask; a bit at or above N raises ERangeError.
    static TSet FromInt(uint32_t mask) {
        TSet set;
        for (size_t i = 0; i < 32; ++i) {
            if (!(mask & (uint32_t{1} << i))) continue;
            if (i >= N) throw ERangeError("Bit " + std::to_string(i) + " is not a member of the set");
            set.FBits.set(i);
        }
        return set;
    }

    // Walks the members in ordinal order.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Enum;
        using difference_type = std::ptrdiff_t;
        using pointer = const Enum*;
        using reference = Enum;

        const_iterator() = default;
        Enum operator*() const { return static_cast<Enum>(FIndex); }
        const_iterator& operator++() {
            FIndex = FSet->NextFrom(FIndex + 1);
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.FIndex == b.FIndex; }

    private:
        friend class TSet;
        const_iterator(const TSet* set, size_t index) : FSet(set), FIndex(index) {}
        const TSet* FSet = nullptr;
        size_t FIndex = N;
    };
    const_iterator begin() const { return const_iterator(this, NextFrom(0)); }
    const_iterator end() const { return const_iterator(this, N); }

private:
    static size_t Ordinal(Enum member) {
        const auto ordinal = static_cast<long long>(member);
        if (ordinal < 0 || static_cast<size_t>(ordinal) >= N)
            throw ERangeError("Ordinal " + std::to_string(ordinal) + " is outside the set's range");
        return static_cast<size_t>(ordinal);
    }
    size_t NextFrom(size_t index) const {
        while (index < N && !FBits.test(index))
            ++index;
        return index;
    }

    std::bitset<N> FBits;
};
