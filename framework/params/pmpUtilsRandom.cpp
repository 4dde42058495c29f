// The per-thread random generator, MurmurHash3, the memory estimate of an
// object graph and the short precise sleep.

#include "framework/params/pmpUtils.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <unordered_set>
#include <unistd.h>

namespace {

// K must lie between 1 and 63: with 0 the right shift would be by 64, which is undefined.
constexpr uint64_t Rotl(uint64_t X, int K) {
    return (X << K) | (X >> (64 - K));
}

uint64_t MillisecondsSinceStart() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

// Each thread owns a generator and its flag, so drawing numbers needs no lock. GetThreadRandom
// seeds on the thread's first call.
thread_local TXoshiro256SS ThreadRandom;
thread_local bool ThreadRandomSeeded = false;

} // namespace

// --- xoshiro256** ------------------------------------------------------------------

uint64_t TXoshiro256SS::SplitMix64(uint64_t& X) {
    X += 0x9E3779B97F4A7C15ULL;
    uint64_t z = X;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Spreads one number over the whole state, and the same X repeats the same sequence. An all-zero
// state would produce only zeros; as SplitMix64 gives different words here, at most one can be 0,
// even for X = 0.
void TXoshiro256SS::Seed(uint64_t X) {
    for (uint64_t& word : S)
        word = SplitMix64(X);
}

void TXoshiro256SS::Seed() {
    // The thread id and the object's address help separate generators that are seeded within the
    // same millisecond.
    const auto thread = static_cast<uint64_t>(static_cast<uint32_t>(gettid()));
    Seed(MillisecondsSinceStart() ^ (thread << 16) ^ reinterpret_cast<uintptr_t>(this));
}

uint64_t TXoshiro256SS::Next() {
    // The result and t are taken from the old state, and the updates below read words changed just
    // before them, so their order must stay.
    const uint64_t result = Rotl(S[1] * 5, 7) * 9;
    const uint64_t t = S[1] << 17;
    S[2] ^= S[0];
    S[3] ^= S[1];
    S[1] ^= S[2];
    S[0] ^= S[3];
    S[2] ^= t;
    S[3] = Rotl(S[3], 45);
    return result;
}

uint32_t TXoshiro256SS::NextUInt32() {
    return static_cast<uint32_t>(Next() >> 32);
}

double TXoshiro256SS::NextDouble() {
    // Keeps 53 bits, as many as a double holds exactly, so the result is at least 0 and always
    // below 1. NextSingle does the same with 24 bits; more could round up to 1.
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

float TXoshiro256SS::NextSingle() {
    return static_cast<float>(Next() >> 40) * 0x1.0p-24f;
}

// Both ends are included. When Low is not below High, Low comes back and no number is drawn, so
// the generator's sequence does not move on.
Integer TXoshiro256SS::NextRange(Integer Low, Integer High) {
    if (Low >= High) return Low;
    // The width of the range counts up to 2^32 (the whole Integer range), so
    // it is kept in 64 bits: taken as a 32-bit number it would become 0 there.
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(High) - Low + 1);
    // Scales a 32-bit draw by multiplying and keeping the upper half. For 1 to 6 the range is 6; a
    // draw of 0x80000000 gives offset 3 and the result 4. Even 2^32 times the largest draw fits 64
    // bits.
    const uint64_t offset = (range * (Next() >> 32)) >> 32;
    return static_cast<Integer>(static_cast<int64_t>(Low) + static_cast<int64_t>(offset));
}

namespace pmpUtils {

// The pointer belongs to the calling thread: do not pass it to another thread or keep it after
// this one ends.
PTXoshiro256SS GetThreadRandom() {
    if (!ThreadRandomSeeded) {
        ThreadRandom.Seed();
        ThreadRandomSeeded = true;
    }
    return &ThreadRandom;
}

// --- MurmurHash3 x64 128 ------------------------------------------------------------

namespace {

// Builds the value from single bytes, so the hash is the same on any byte order and Data needs no
// alignment.
uint64_t ReadLE64(const uint8_t* P) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | P[i];
    return value;
}

uint64_t FinalMix(uint64_t K) {
    K ^= K >> 33;
    K *= 0xFF51AFD7ED558CCDULL;
    K ^= K >> 33;
    K *= 0xC4CEB9FE1A85EC53ULL;
    K ^= K >> 33;
    return K;
}

} // namespace

void MurmurHash3_x64_128(const void* Data, size_t Size, uint32_t Seed, uint64_t (&Out)[2]) {
    const auto* bytes = static_cast<const uint8_t*>(Data);
    // Whole 16-byte blocks go through the loop and the remainder through the tail code: 37 bytes
    // make 2 blocks and a tail of 5.
    const size_t blocks = Size / 16;
    uint64_t h1 = Seed;
    uint64_t h2 = Seed;
    constexpr uint64_t c1 = 0x87C37B91114253D5ULL;
    constexpr uint64_t c2 = 0x4CF5AD432745937FULL;

    for (size_t i = 0; i < blocks; ++i) {
        uint64_t k1 = ReadLE64(bytes + i * 16);
        uint64_t k2 = ReadLE64(bytes + i * 16 + 8);
        k1 *= c1;
        k1 = Rotl(k1, 31);
        k1 *= c2;
        h1 ^= k1;
        h1 = Rotl(h1, 27);
        h1 += h2;
        h1 = h1 * 5 + 0x52DCE729;
        k2 *= c2;
        k2 = Rotl(k2, 33);
        k2 *= c1;
        h2 ^= k2;
        h2 = Rotl(h2, 31);
        h2 += h1;
        h2 = h2 * 5 + 0x38495AB5;
    }

    // The tail of up to 15 bytes, every byte mixed in.
    const uint8_t* tail = bytes + blocks * 16;
    const size_t rest = Size & 15;
    uint64_t k1 = 0;
    uint64_t k2 = 0;
    // Tail bytes 9 to 15 go into k2, the ninth at the lowest position, and the first 8 into k1 in
    // the same way. A half with no bytes skips its mixing.
    for (size_t i = rest; i > 8; --i)
        k2 ^= static_cast<uint64_t>(tail[i - 1]) << ((i - 9) * 8);
    if (rest > 8) {
        k2 *= c2;
        k2 = Rotl(k2, 33);
        k2 *= c1;
        h2 ^= k2;
    }
    for (size_t i = rest < 8 ? rest : 8; i > 0; --i)
        k1 ^= static_cast<uint64_t>(tail[i - 1]) << ((i - 1) * 8);
    if (rest > 0) {
        k1 *= c1;
        k1 = Rotl(k1, 31);
        k1 *= c2;
        h1 ^= k1;
    }

    // Mixing in the length separates inputs whose tails differ only by trailing zero bytes, which
    // give equal k1 and k2.
    h1 ^= Size;
    h2 ^= Size;
    h1 += h2;
    h2 += h1;
    h1 = FinalMix(h1);
    h2 = FinalMix(h2);
    h1 += h2;
    h2 += h1;
    Out[0] = h1;
    Out[1] = h2;
}

std::string MurmurHash3_128(const void* Data, size_t Size) {
    uint64_t hash[2];
    MurmurHash3_x64_128(Data, Size, 0, hash);
    // The second word is printed first, so the 32 hex digits show it as the upper half of the
    // 128-bit value.
    return rtl::IntToHex(static_cast<UInt64>(hash[1]), 16) + rtl::IntToHex(static_cast<UInt64>(hash[0]), 16);
}

std::string MurmurHash3_128(const TBytes& Bytes) {
    return MurmurHash3_128(Bytes.data(), Bytes.size());
}

// --- memory estimate -----------------------------------------------------------------

namespace {

class TDeepSize {
public:
    // Returns only what a value holds outside its own slot, because the containing object or array
    // already counts the slot. A record therefore adds just its fields' contents, and a string of
    // 3 UTF-16 units adds 2 * 3 + 14 = 20.
    Int64 Of(const TValue& Value) {
        switch (Value.Kind()) {
        case tkClass:
            return OfObject(Value.AsObject());
        case tkRecord:
        case tkMRecord: {
            const TRttiType* type = Value.TypeInfo()->Rtti;
            return type ? OfFields(*type, Value.RecordData()) : 0;
        }
        case tkDynArray:
        case tkArray:
            return OfArray(Value);
        case tkUString:
        case tkString:
        case tkLString:
        case tkWString: {
            const std::string text = Value.AsString();
            return text.empty() ? 0 : 2 * static_cast<Int64>(rtl::Utf16Length(text)) + 14;
        }
        default:
            return 0;
        }
    }

    Int64 OfObject(const TObject* Object) {
        // Marking the object before its fields are walked ends cycles and counts a shared object
        // once.
        if (Object == nullptr || !FVisited.insert(Object).second) return 0;
        const TRttiType* type = rtl::GetRttiType(Object);
        if (type == nullptr) return 0;
        return static_cast<Int64>(type->InstanceSize) + OfFields(*type, Object);
    }

private:
    // Decides which fields and elements are followed. Other kinds add nothing beyond the space
    // they take in their container.
    static bool Counted(const TTypeInfo* Type) {
        if (Type == nullptr) return false;
        switch (Type->Kind) {
        case tkClass:
        case tkRecord:
        case tkMRecord:
        case tkDynArray:
        case tkUString:
            return true;
        default:
            return false;
        }
    }

    Int64 OfFields(const TRttiType& Type, const void* Instance) {
        Int64 size = 0;
        for (const TRttiField& field : Type.Fields)
            if (Counted(field.FieldType) && field.GetValue) size += Of(field.GetValue(Instance));
        return size;
    }

    Int64 OfArray(const TValue& Value) {
        const Int64 length = Value.GetArrayLength();
        if (length == 0) return 0;
        const TTypeInfo* element = Value.TypeInfo()->ElementType;
        // Ten elements of 4 bytes give 10 * 4 + 16 = 56; elements of a followed kind then add
        // their own contents.
        Int64 size = length * static_cast<Int64>(element ? element->Size : 0) + 16;
        if (Counted(element))
            for (Int64 i = 0; i < length; ++i)
                size += Of(Value.GetArrayElement(i));
        return size;
    }

    std::unordered_set<const void*> FVisited;
};

} // namespace

Int64 DeepSizeOf(const TObject* Object) {
    // A fresh walker for each call starts with no visited objects, so earlier calls do not affect
    // the total. A null object gives 0.
    TDeepSize walker;
    return walker.OfObject(Object);
}

// The argument is in microseconds, so 1500 waits 1.5 ms. The loop yields instead of sleeping,
// which keeps the processor busy for the whole wait and suits only short ones. Zero or a negative
// value returns at once.
void SleepMS(Int64 MicroSeconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(MicroSeconds);
    while (std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

} // namespace pmpUtils
