/*
 * Checks the random generator, the 128-bit hash, the memory estimate and the short sleep of
 * pmpUtils. Where a reference algorithm exists, exact published values pin down every bit; ranges
 * and threads are checked by their properties. Copying a generator copies its whole state, and the
 * tests use such copies to predict the next draw or to show that none was taken. The object graph
 * at the end describes its own fields so that DeepSizeOf can follow them.
 */
#include "framework/params/pmpUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <set>
#include <thread>

namespace {

TEST(pmpUtilsRandom, NextFollowsThePublishedSequenceForAGivenState) {
    // The reference xoshiro256** outputs for the state {1, 2, 3, 4}.
    TXoshiro256SS generator;
    // The state is set directly, without Seed, so a failure here points to the generator's step
    // and not to the seeding.
    generator.S[0] = 1;
    generator.S[1] = 2;
    generator.S[2] = 3;
    generator.S[3] = 4;
    // Each output is S[1] * 5, rotated left by 7, times 9. The first is 2 * 5 = 10, rotated to
    // 1280, times 9 = 11520. The step then leaves 0 in S[1], which makes the second output 0.
    const uint64_t expected[] = {11520ULL,
                                 0ULL,
                                 1509978240ULL,
                                 1215971899390074240ULL,
                                 1216172134540287360ULL,
                                 607988272756665600ULL,
                                 16172922978634559625ULL,
                                 8476171486693032832ULL,
                                 10595114339597558777ULL,
                                 2904607092377533576ULL};
    for (const uint64_t value : expected)
        EXPECT_EQ(generator.Next(), value);
}

TEST(pmpUtilsRandom, SeedTakesFourSplitMix64Outputs) {
    // The published SplitMix64 outputs started from 0.
    TXoshiro256SS generator;
    // SplitMix64 spreads even the seed 0 into four non-zero words. The generator needs that,
    // because from an all-zero state it would only ever give zeros.
    generator.Seed(0);
    EXPECT_EQ(generator.S[0], 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(generator.S[1], 0x6E789E6AA1B965F4ULL);
    EXPECT_EQ(generator.S[2], 0x06C45D188009454FULL);
    EXPECT_EQ(generator.S[3], 0xF88BB8A8724C81ECULL);
    // Then xoshiro256** from that state (values of an independent
    // implementation of the reference algorithm, in Python).
    EXPECT_EQ(generator.Next(), 0x99EC5F36CB75F2B4ULL);
    EXPECT_EQ(generator.Next(), 0xBF6E1F784956452AULL);
    EXPECT_EQ(generator.Next(), 0x1A5F849D4933E6E0ULL);
}

TEST(pmpUtilsRandom, DerivedDrawsTakeTheirBitsFromNext) {
    TXoshiro256SS a;
    a.Seed(7);
    // The copy is taken before the draw, so b shows the raw 64 bits that a is about to use.
    TXoshiro256SS b = a;
    const uint64_t next = b.Next();
    // The upper 32 bits are used. One draw takes exactly one Next, otherwise the checks below
    // would run out of step.
    EXPECT_EQ(a.NextUInt32(), static_cast<uint32_t>(next >> 32));
    b = a;
    // The top 53 bits over 2^53 fill a double's precision exactly, so the conversion does not
    // round and the largest result is 1 - 2^-53.
    EXPECT_EQ(a.NextDouble(), static_cast<double>(b.Next() >> 11) / 9007199254740992.0);
    b = a;
    // For a float it is the top 24 bits over 2^24, again without rounding.
    EXPECT_EQ(a.NextSingle(), static_cast<float>(b.Next() >> 40) / 16777216.0f);
}

TEST(pmpUtilsRandom, NextDoubleStaysBelowOne) {
    TXoshiro256SS generator;
    // With all bits set the first output is 2^64 - 4617. Its top 53 bits are 2^53 - 3, so the
    // first double lies just under 1, where a rounding conversion would be most likely to reach
    // it.
    generator.S[0] = generator.S[1] = generator.S[2] = generator.S[3] = ~0ULL; // large outputs
    for (int i = 0; i < 10000; ++i) {
        const double value = generator.NextDouble();
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
        ASSERT_LT(generator.NextSingle(), 1.0f);
    }
}

TEST(pmpUtilsRandom, NextRangeKeepsBothEnds) {
    TXoshiro256SS generator;
    generator.Seed(42);
    const TXoshiro256SS before = generator;
    // Equal bounds and reversed bounds both answer the first argument. The comparison of the
    // states shows that the sequence does not move on, so code that repeats a seeded run must not
    // count such calls as draws.
    EXPECT_EQ(generator.NextRange(5, 5), 5);
    EXPECT_EQ(generator.NextRange(7, 3), 7);
    EXPECT_EQ(std::memcmp(before.S, generator.S, sizeof before.S), 0) << "no draw for an empty range";

    std::set<Integer> seen;
    // Both ends belong to the range. A width of High - Low without the + 1 would never give 1
    // here.
    for (int i = 0; i < 1000; ++i)
        seen.insert(generator.NextRange(0, 1));
    EXPECT_EQ(seen, (std::set<Integer>{0, 1}));

    for (int i = 0; i < 1000; ++i) {
        const Integer value = generator.NextRange(-3, 3);
        ASSERT_GE(value, -3);
        ASSERT_LE(value, 3);
    }
}

TEST(pmpUtilsRandom, NextRangeOverTheWholeIntegerRangeStillDraws) {
    // The width 2^32 does not fit 32 bits; it must not collapse to the low end.
    TXoshiro256SS generator;
    generator.Seed(1);
    std::set<Integer> seen;
    // Among some four billion values 100 draws hardly ever repeat, so more than 90 distinct ones
    // are expected. A width cut to 32 bits would be 0 and leave a single value.
    for (int i = 0; i < 100; ++i)
        seen.insert(generator.NextRange(INT32_MIN, INT32_MAX));
    EXPECT_GT(seen.size(), 90u);
}

TEST(pmpUtilsRandom, EachThreadHasItsOwnGeneratorSeededOnce) {
    PTXoshiro256SS mainGenerator = pmpUtils::GetThreadRandom();
    // The copy is taken after the first call has seeded the generator, so it can foretell what
    // RandUInt32 draws from the same state.
    const TXoshiro256SS copy = *mainGenerator;
    EXPECT_EQ(pmpUtils::GetThreadRandom(), mainGenerator);
    TXoshiro256SS expected = copy;
    EXPECT_EQ(pmu::RandUInt32(), expected.NextUInt32()) << "a second call must not seed again";

    PTXoshiro256SS otherGenerator = nullptr;
    uint64_t otherState[4] = {};
    std::thread other([&] {
        otherGenerator = pmpUtils::GetThreadRandom();
        // The state is copied while the thread still runs, because its generator belongs to it.
        // After the join the pointer is only compared and no longer followed.
        std::memcpy(otherState, otherGenerator->S, sizeof otherState);
        pmu::RandUInt32();
    });
    other.join();
    EXPECT_NE(otherGenerator, mainGenerator);
    EXPECT_NE(std::memcmp(otherState, mainGenerator->S, sizeof otherState), 0);
}

std::string HashOf(std::string_view Text) {
    return pmpUtils::MurmurHash3_128(Text.data(), Text.size());
}

TEST(pmpUtilsRandom, MurmurHashMatchesPublishedVectors) {
    struct Case {
        std::string_view Text;
        const char* Hash; // second half first, upper-case hex
    };
    // The text puts the second 64-bit half first. For "hello" the halves are CBD8A7B341BD9B02 and
    // 5B1E906A48AE1D19, so the text starts with 5B1E.
    const Case cases[] = {
        {"", "00000000000000000000000000000000"},
        {"hello", "5B1E906A48AE1D19CBD8A7B341BD9B02"},
        {"The quick brown fox jumps over the lazy dog", "7A433CA9C49A9347E34BBC7BBC071B6C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text));
        EXPECT_EQ(HashOf(c.Text), c.Hash);
    }
    EXPECT_EQ(pmpUtils::MurmurHash3_128(TBytes{}), "00000000000000000000000000000000");
}

TEST(pmpUtilsRandom, MurmurHashPassesTheSMHasherVerification) {
    // SMHasher's check: keys {}, {0}, {0,1} ... of 0..255 bytes hashed with
    // seed 256 - length, the 256 results hashed with seed 0; the low 32 bits of
    // the first half are 0x6384BA69 for MurmurHash3_x64_128.
    TBytes key;
    TBytes hashes;
    for (int i = 0; i < 256; ++i) {
        uint64_t hash[2];
        // The key grows after the call, so round i hashes i bytes: first none with seed 256, at
        // last 255 bytes with seed 1.
        pmpUtils::MurmurHash3_x64_128(key.data(), key.size(), static_cast<uint32_t>(256 - i), hash);
        // The halves are stored low byte first whatever the machine's byte order, since the check
        // value assumes that layout. The 256 results make 4096 bytes.
        for (const uint64_t half : hash)
            for (int b = 0; b < 8; ++b)
                hashes.push_back(static_cast<uint8_t>(half >> (8 * b)));
        key.push_back(static_cast<uint8_t>(i));
    }
    uint64_t result[2];
    pmpUtils::MurmurHash3_x64_128(hashes.data(), hashes.size(), 0, result);
    EXPECT_EQ(static_cast<uint32_t>(result[0]), 0x6384BA69u);
}

TEST(pmpUtilsRandom, MurmurHashMixesEveryTailByte) {
    // Lengths 17..31 leave a tail of 1..15 bytes behind one block.
    for (size_t length = 17; length < 32; ++length) {
        // The first 16 bytes form the block and stay unchanged. One bit is flipped in each byte
        // from 16 on: only byte 16 at length 17, bytes 16 to 30 at length 31.
        TBytes base(length, 0x5A);
        const std::string baseHash = pmpUtils::MurmurHash3_128(base);
        for (size_t i = 16; i < length; ++i) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", byte " << i);
            TBytes changed = base;
            changed[i] ^= 0x01;
            EXPECT_NE(pmpUtils::MurmurHash3_128(changed), baseHash);
        }
    }
}

// A small object graph described for the memory estimate.
class TSizedNode : public TObject {
public:
    std::string ClassName() const override { return "TSizedNode"; }
    std::string Name;
    TSizedNode* Next = nullptr;
    std::vector<Integer> Items;

    // The estimate works on this description, so a new member needs an entry in Fields to be
    // counted beyond its place in the instance. The static builds the type once and keeps its
    // address valid.
    static const TRttiType* Rtti() {
        static const TRttiType type = [] {
            TRttiType result;
            result.Name = "TSizedNode";
            result.Kind = tkClass;
            result.InstanceSize = sizeof(TSizedNode);
            result.Fields.push_back(rtl::MakeField("Name", &TSizedNode::Name));
            result.Fields.push_back(rtl::MakeField("Next", &TSizedNode::Next));
            result.Fields.push_back(rtl::MakeField("Items", &TSizedNode::Items));
            return result;
        }();
        return &type;
    }
};
// Registers the type during static initialisation, before a test runs. The type is a local static
// of Rtti(), so it is built in time for this call.
const TRttiRegistrar SizedNodeRegistrar(TSizedNode::Rtti());

TEST(pmpUtilsRandom, DeepSizeOfCountsEveryObjectOnce) {
    TSizedNode node;
    node.Name = "abc";         // 2 * 3 + 14
    node.Items = {1, 2, 3, 4}; // 4 * 4 + 16
    node.Next = &node;         // itself: counted once
    // The instance size already covers the members themselves. Added are 20 bytes for the three
    // characters and 32 for the four items; the pointer to itself adds nothing.
    const Int64 own = static_cast<Int64>(sizeof(TSizedNode)) + 20 + 32;
    EXPECT_EQ(pmpUtils::DeepSizeOf(&node), own);

    TSizedNode other;
    other.Next = &node;
    node.Next = &other; // a cycle of two
    // The walk goes from other to node and back to other, where it has to stop. The empty name and
    // items of other add nothing, so only its instance size comes on top.
    EXPECT_EQ(pmpUtils::DeepSizeOf(&other), own + static_cast<Int64>(sizeof(TSizedNode)));
    EXPECT_EQ(pmpUtils::DeepSizeOf(nullptr), 0);
}

TEST(pmpUtilsRandom, SleepMSWaitsAtLeastTheTime) {
    const auto start = std::chrono::steady_clock::now();
    pmpUtils::SleepMS(2000);
    // The elapsed time is held against 2000 microseconds, that is 2 ms. Only the lower bound is
    // checked, because a scheduler may wake the thread later.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(2000));
}

} // namespace
