#include "base/commons/snow2.h"

#include <bit>
#include <cstddef>

// All constant tables below are computed at compile time from their
// definitions, so that nothing in them is transcribed by hand:
//
// - GF(2^32) is GF(2^8)[x] / (x^4 + b^23 x^3 + b^245 x^2 + b^48 x + b^239), where
//   GF(2^8) = GF(2)[x] / (x^8 + x^7 + x^5 + x^3 + 1) and b is its root x. Alpha is
//   the root of that quartic; a word holds its coefficients, that of alpha^3 in
//   the most significant byte.
// - The S-box of the state machine is the AES round function on one column:
//   SubBytes, then MixColumns, with byte 0 the least significant byte.

namespace {

// The field of the shift register's coefficients.
constexpr unsigned kSnowFieldPolynomial = 0x1A9;
// The AES field, for the S-box.
constexpr unsigned kAesFieldPolynomial = 0x11B;

constexpr uint8_t FieldMultiply(uint8_t a, uint8_t b, unsigned polynomial) {
    unsigned product = 0;
    unsigned shifted = a;
    for (int bit = 0; bit < 8; ++bit) {
        if (b & (1u << bit)) product ^= shifted;
        shifted <<= 1;
        if (shifted & 0x100) shifted ^= polynomial;
    }
    return static_cast<uint8_t>(product);
}

// beta^exponent in the coefficient field.
constexpr uint8_t BetaPower(unsigned exponent) {
    uint8_t result = 1;
    for (unsigned i = 0; i < exponent; ++i)
        result = FieldMultiply(result, 2, kSnowFieldPolynomial);
    return result;
}

// A word whose four bytes, most significant first, are c times the given
// powers of beta.
constexpr uint32_t ScaledWord(uint8_t c, unsigned e3, unsigned e2, unsigned e1, unsigned e0) {
    const auto term = [c](unsigned e) {
        return static_cast<uint32_t>(FieldMultiply(c, BetaPower(e), kSnowFieldPolynomial));
    };
    return term(e3) << 24 | term(e2) << 16 | term(e1) << 8 | term(e0);
}

// alpha * w = (w << 8) ^ MulAlpha[w >> 24]: the byte shifted out is reduced by
// alpha^4 = b^23 alpha^3 + b^245 alpha^2 + b^48 alpha + b^239.
constexpr std::array<uint32_t, 256> MakeMulAlpha() {
    std::array<uint32_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c)
        table[c] = ScaledWord(static_cast<uint8_t>(c), 23, 245, 48, 239);
    return table;
}

// alpha^-1 * w = (w >> 8) ^ MulAlphaInverse[w & 0xFF]: from the quartic,
// alpha^-1 = b^-239 (alpha^3 + b^23 alpha^2 + b^245 alpha + b^48), and b^-239 = b^16.
constexpr std::array<uint32_t, 256> MakeMulAlphaInverse() {
    std::array<uint32_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c)
        table[c] = ScaledWord(static_cast<uint8_t>(c), 16, 16 + 23, (16 + 245) % 255, 16 + 48);
    return table;
}

// The AES S-box: the multiplicative inverse in GF(2^8) followed by the affine map.
constexpr std::array<uint8_t, 256> MakeAesSBox() {
    // Powers and logarithms of the generator 3 give the inverses.
    std::array<uint8_t, 256> power{};
    std::array<uint8_t, 256> logarithm{};
    uint8_t x = 1;
    for (unsigned i = 0; i < 255; ++i) {
        power[i] = x;
        logarithm[x] = static_cast<uint8_t>(i);
        x = FieldMultiply(x, 3, kAesFieldPolynomial);
    }
    std::array<uint8_t, 256> box{};
    for (unsigned c = 0; c < 256; ++c) {
        const uint8_t inverse = c == 0 ? 0 : power[(255 - logarithm[c]) % 255];
        uint8_t result = inverse;
        for (int shift = 1; shift <= 4; ++shift)
            result ^= static_cast<uint8_t>(inverse << shift | inverse >> (8 - shift));
        box[c] = result ^ 0x63;
    }
    return box;
}

// MixColumns row i is 2*a_i + 3*a_(i+1) + a_(i+2) + a_(i+3), so input byte 0
// adds 2x to output byte 0, x to bytes 1 and 2 and 3x to byte 3; input byte j
// gives the same word rotated by j bytes.
struct TSBoxTables {
    std::array<std::array<uint32_t, 256>, 4> T{};
};

constexpr TSBoxTables MakeSBoxTables() {
    constexpr auto box = MakeAesSBox();
    TSBoxTables tables;
    for (unsigned c = 0; c < 256; ++c) {
        const uint8_t x = box[c];
        const uint32_t x2 = FieldMultiply(x, 2, kAesFieldPolynomial);
        const uint32_t x3 = FieldMultiply(x, 3, kAesFieldPolynomial);
        const uint32_t column = x3 << 24 | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(x) << 8 | x2;
        for (int j = 0; j < 4; ++j)
            tables.T[j][c] = std::rotl(column, 8 * j);
    }
    return tables;
}

constexpr std::array<uint32_t, 256> kMulAlpha = MakeMulAlpha();
constexpr std::array<uint32_t, 256> kMulAlphaInverse = MakeMulAlphaInverse();
constexpr TSBoxTables kSBox = MakeSBoxTables();

inline uint32_t MulAlpha(uint32_t w) {
    return w << 8 ^ kMulAlpha[w >> 24];
}
inline uint32_t MulAlphaInverse(uint32_t w) {
    return w >> 8 ^ kMulAlphaInverse[w & 0xFF];
}

inline uint32_t SBox(uint32_t w) {
    return kSBox.T[0][w & 0xFF] ^ kSBox.T[1][w >> 8 & 0xFF] ^ kSBox.T[2][w >> 16 & 0xFF] ^ kSBox.T[3][w >> 24];
}

// The register is kept as a ring: at clock i of a round of 16, s[(i + k) & 15]
// is s_(t+k). One clock computes s_(t+16) = alpha s_t ^ s_(t+2) ^ alpha^-1 s_(t+11)
// (plus the state machine's output while initialising), stores it where s_t
// was, and steps the state machine: R1' = s_(t+5) + R2, R2' = S(R1).
template <bool Initialising> inline void Clock(TSnowContext& c, std::size_t i) {
    auto& s = c.s;
    uint32_t feedback = MulAlpha(s[i]) ^ s[(i + 2) & 15] ^ MulAlphaInverse(s[(i + 11) & 15]);
    if constexpr (Initialising) feedback ^= (s[(i + 15) & 15] + c.r1) ^ c.r2;
    const uint32_t r1 = s[(i + 5) & 15] + c.r2;
    c.r2 = SBox(c.r1);
    c.r1 = r1;
    s[i] = feedback;
}

uint32_t BigEndianWord(const TSnowKeyBuf& key, std::size_t offset) {
    return static_cast<uint32_t>(key[offset]) << 24 | static_cast<uint32_t>(key[offset + 1]) << 16 |
           static_cast<uint32_t>(key[offset + 2]) << 8 | key[offset + 3];
}

} // namespace

namespace snow2 {

void SnowLoadkey(TSnowContext& context, const TSnowKeyBuf& key, TSnowKeyBufSize keySize, uint32_t IV3, uint32_t IV2,
                 uint32_t IV1, uint32_t IV0) {
    auto& s = context.s;
    if (keySize == key128) {
        for (std::size_t i = 0; i < 4; ++i) {
            const uint32_t k = BigEndianWord(key, 4 * i);
            s[15 - i] = k;
            s[11 - i] = ~k;
            s[7 - i] = k;
            s[3 - i] = ~k;
        }
    } else {
        for (std::size_t i = 0; i < 8; ++i) {
            const uint32_t k = BigEndianWord(key, 4 * i);
            s[15 - i] = k;
            s[7 - i] = ~k;
        }
    }
    s[15] ^= IV0;
    s[12] ^= IV1;
    s[10] ^= IV2;
    s[9] ^= IV3;
    context.r1 = 0;
    context.r2 = 0;
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < 16; ++i)
            Clock<true>(context, i);
}

void SnowKeyStreamBlock(TSnowContext& context, TSnowBlock& block) {
    auto& s = context.s;
    // Each word is read right after its clock: z = (s_(t+16) + R1) ^ R2 ^ s_(t+1).
    for (std::size_t i = 0; i < 16; ++i) {
        Clock<false>(context, i);
        block[i] = (s[i] + context.r1) ^ context.r2 ^ s[(i + 1) & 15];
    }
}

} // namespace snow2
