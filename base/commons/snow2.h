#pragma once

// The SNOW 2.0 stream cipher (Ekdahl and Johansson, 2002): key and IV loading
// and keystream production, word for word as the published definition and its
// reference implementation give them, so that text enciphered by peers and
// stored values deciphers here.

#include <array>
#include <cstdint>

// Key length in bits.
enum TSnowKeyBufSize : int { key128, key256 };

// Holds the key; only its first 16 (key128) or 32 (key256) bytes are used.
using TSnowKeyBuf = std::array<uint8_t, 256>;

// One keystream block: 16 words in the order the generator outputs them.
using TSnowBlock = std::array<uint32_t, 16>;

// Generator state: the linear feedback shift register s0..s15 over GF(2^32)
// and the two registers of the finite state machine.
struct TSnowContext {
    TSnowBlock s{};
    uint32_t r1 = 0;
    uint32_t r2 = 0;
};

namespace snow2 {

// Keys the generator: the key bytes become big-endian words from s15 down,
// the IVs are mixed in and the generator runs its 32 initialisation clocks.
void SnowLoadkey(TSnowContext& context, const TSnowKeyBuf& key, TSnowKeyBufSize keySize, uint32_t IV3, uint32_t IV2,
                 uint32_t IV1, uint32_t IV0);

// Clocks the generator 16 times and stores the 16 keystream words in block.
void SnowKeyStreamBlock(TSnowContext& context, TSnowBlock& block);

// Byte n (0 to 3) of w, counted from the least significant byte.
constexpr uint8_t SnowGetByte(uint8_t n, uint32_t w) {
    return static_cast<uint8_t>(w >> (8 * (n & 3)));
}

} // namespace snow2
