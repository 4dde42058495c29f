#include "framework/objects/prmmd5.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t F(uint32_t x, uint32_t y, uint32_t z) {
    return (x & y) | (~x & z);
}
constexpr uint32_t G(uint32_t x, uint32_t y, uint32_t z) {
    return (x & z) | (y & ~z);
}
constexpr uint32_t H(uint32_t x, uint32_t y, uint32_t z) {
    return x ^ y ^ z;
}
constexpr uint32_t I(uint32_t x, uint32_t y, uint32_t z) {
    return y ^ (x | ~z);
}
constexpr uint32_t Rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// One step of a round: a := b + ((a + f(b, c, d) + x + t) <<< s).
template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
    a = b + Rotl(a + Fn(b, c, d) + x + t, s);
}

void Decode(TMD5Block& block, const uint8_t* input) {
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint32_t{input[4 * i]} | (uint32_t{input[4 * i + 1]} << 8) | (uint32_t{input[4 * i + 2]} << 16) |
                   (uint32_t{input[4 * i + 3]} << 24);
}

void Transform(TMD5State& state, const uint8_t* input) {
    TMD5Block x;
    Decode(x, input);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    Step<F>(a, b, c, d, x[0], 7, 0xd76aa478);
    Step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
    Step<F>(c, d, a, b, x[2], 17, 0x242070db);
    Step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
    Step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);
    Step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
    Step<F>(c, d, a, b, x[6], 17, 0xa8304613);
    Step<F>(b, c, d, a, x[7], 22, 0xfd469501);
    Step<F>(a, b, c, d, x[8], 7, 0x698098d8);
    Step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
    Step<F>(c, d, a, b, x[10], 17, 0xffff5bb1);
    Step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
    Step<F>(a, b, c, d, x[12], 7, 0x6b901122);
    Step<F>(d, a, b, c, x[13], 12, 0xfd987193);
    Step<F>(c, d, a, b, x[14], 17, 0xa679438e);
    Step<F>(b, c, d, a, x[15], 22, 0x49b40821);

    Step<G>(a, b, c, d, x[1], 5, 0xf61e2562);
    Step<G>(d, a, b, c, x[6], 9, 0xc040b340);
    Step<G>(c, d, a, b, x[11], 14, 0x265e5a51);
    Step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    Step<G>(a, b, c, d, x[5], 5, 0xd62f105d);
    Step<G>(d, a, b, c, x[10], 9, 0x02441453);
    Step<G>(c, d, a, b, x[15], 14, 0xd8a1e681);
    Step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    Step<G>(a, b, c, d, x[9], 5, 0x21e1cde6);
    Step<G>(d, a, b, c, x[14], 9, 0xc33707d6);
    Step<G>(c, d, a, b, x[3], 14, 0xf4d50d87);
    Step<G>(b, c, d, a, x[8], 20, 0x455a14ed);
    Step<G>(a, b, c, d, x[13], 5, 0xa9e3e905);
    Step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8);
    Step<G>(c, d, a, b, x[7], 14, 0x676f02d9);
    Step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    Step<H>(a, b, c, d, x[5], 4, 0xfffa3942);
    Step<H>(d, a, b, c, x[8], 11, 0x8771f681);
    Step<H>(c, d, a, b, x[11], 16, 0x6d9d6122);
    Step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
    Step<H>(a, b, c, d, x[1], 4, 0xa4beea44);
    Step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
    Step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);
    Step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
    Step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);
    Step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
    Step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);
    Step<H>(b, c, d, a, x[6], 23, 0x04881d05);
    Step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);
    Step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
    Step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8);
    Step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);

    Step<I>(a, b, c, d, x[0], 6, 0xf4292244);
    Step<I>(d, a, b, c, x[7], 10, 0x432aff97);
    Step<I>(c, d, a, b, x[14], 15, 0xab9423a7);
    Step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
    Step<I>(a, b, c, d, x[12], 6, 0x655b59c3);
    Step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
    Step<I>(c, d, a, b, x[10], 15, 0xffeff47d);
    Step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
    Step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);
    Step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    Step<I>(c, d, a, b, x[6], 15, 0xa3014314);
    Step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
    Step<I>(a, b, c, d, x[4], 6, 0xf7537e82);
    Step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
    Step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    Step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// Feeds a block of any size, in pieces that MD5Update's 32-bit count takes.
void UpdateLarge(TMD5Context& context, const uint8_t* data, uint64_t size) {
    constexpr uint64_t piece = uint64_t{1} << 30;
    while (size > 0) {
        const uint64_t count = std::min(size, piece);
        prmmd5::MD5Update(context, data, static_cast<Cardinal>(count));
        data += count;
        size -= count;
    }
}

void UpdateText(TMD5Context& context, std::string_view text) {
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(text);
    UpdateLarge(context, bytes.data(), bytes.size());
}

// Closes the descriptor on every path.
class TFileHandle {
public:
    explicit TFileHandle(int fd) : FFd(fd) {}
    ~TFileHandle() {
        if (FFd >= 0) ::close(FFd);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

// Files are read in blocks of this size: memory stays the same for a file of
// any size, and a block is large enough that the system calls cost little
// beside the hashing.
constexpr size_t FileBlockSize = size_t{1} << 20;

// Adds the whole file to the context; see MD5File.
void UpdateFile(TMD5Context& context, std::string_view fileName) {
    const std::string name(fileName);
    const TFileHandle file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) return;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return;
    ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    const auto block = std::make_unique_for_overwrite<uint8_t[]>(FileBlockSize);
    for (;;) {
        const ssize_t count = ::read(file.Get(), block.get(), FileBlockSize);
        if (count == 0) return;
        if (count < 0) {
            if (errno == EINTR) continue;
            rtl::RaiseCannot("read file", name);
        }
        prmmd5::MD5Update(context, block.get(), static_cast<Cardinal>(count));
    }
}

TMD5Digest Digest(const void* buffer, Cardinal count) {
    TMD5Context context;
    prmmd5::MD5Init(context);
    prmmd5::MD5Update(context, buffer, count);
    TMD5Digest digest;
    prmmd5::MD5Final(context, digest);
    return digest;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw EConvertError("Error convert to md5 digest");
}

} // namespace

namespace prmmd5 {

void MD5Init(TMD5Context& Context) {
    Context = TMD5Context{};
    Context.State = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
}

void MD5Update(TMD5Context& Context, const void* Input, Cardinal Length) {
    const auto* input = static_cast<const uint8_t*>(Input);
    Cardinal index = (Context.Count[0] >> 3) & 0x3F;
    // The bit count is 64 bits wide over the two words.
    const uint64_t bits = (uint64_t{Context.Count[1]} << 32 | Context.Count[0]) + (uint64_t{Length} << 3);
    Context.Count[0] = static_cast<uint32_t>(bits);
    Context.Count[1] = static_cast<uint32_t>(bits >> 32);

    const Cardinal partLen = 64 - index;
    Cardinal i = 0;
    if (Length >= partLen) {
        std::memcpy(&Context.Buffer[index], input, partLen);
        Transform(Context.State, Context.Buffer.data());
        for (i = partLen; Length - i >= 64; i += 64)
            Transform(Context.State, input + i);
        index = 0;
    }
    if (Length > i) std::memcpy(&Context.Buffer[index], input + i, Length - i);
}

void MD5Final(TMD5Context& Context, TMD5Digest& Digest) {
    TMD5CBits bits;
    for (int i = 0; i < 4; ++i) {
        bits[i] = static_cast<uint8_t>(Context.Count[0] >> (8 * i));
        bits[4 + i] = static_cast<uint8_t>(Context.Count[1] >> (8 * i));
    }
    static constexpr uint8_t padding[64] = {0x80};
    const Cardinal index = (Context.Count[0] >> 3) & 0x3F;
    const Cardinal padLen = index < 56 ? 56 - index : 120 - index;
    MD5Update(Context, padding, padLen);
    MD5Update(Context, bits.data(), static_cast<Cardinal>(bits.size()));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            Digest[4 * i + j] = static_cast<uint8_t>(Context.State[i] >> (8 * j));
    Context = TMD5Context{};
}

TMD5Digest MD5String(std::string_view S) {
    TMD5Context context;
    MD5Init(context);
    UpdateText(context, S);
    TMD5Digest digest;
    MD5Final(context, digest);
    return digest;
}

TMD5Digest MD5Strings(const TStrings& List) {
    TMD5Context context;
    MD5Init(context);
    for (int32_t i = 0; i < List.Count(); ++i)
        UpdateText(context, List[i]);
    TMD5Digest digest;
    MD5Final(context, digest);
    return digest;
}

TMD5Digest MD5File(std::string_view FileName, std::string_view Extra) {
    TMD5Context context;
    MD5Init(context);
    UpdateFile(context, FileName);
    if (!Extra.empty()) UpdateText(context, Extra);
    TMD5Digest digest;
    MD5Final(context, digest);
    return digest;
}

std::string MD5File(std::string_view FileName) {
    return MD5ToStr(MD5File(FileName, std::string_view()));
}

std::string MD5Str(const void* Buffer, Cardinal Count) {
    return MD5ToStr(Digest(Buffer, Count));
}

std::string MD5Str(std::string_view S) {
    return MD5ToStr(MD5String(S));
}

std::string MD5Str36(const void* Buffer, Cardinal Count) {
    return MD5Print36(Digest(Buffer, Count));
}

std::string MD5ToStr(const TMD5Digest& Digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * Digest.size());
    for (const uint8_t byte : Digest) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

std::string MD5Print(const TMD5Digest& Digest) {
    return MD5ToStr(Digest);
}

std::string MD5Print36(const TMD5Digest& Digest) {
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string text;
    for (int i = 0; i < 4; ++i) {
        uint32_t word = uint32_t{Digest[4 * i]} | (uint32_t{Digest[4 * i + 1]} << 8) |
                        (uint32_t{Digest[4 * i + 2]} << 16) | (uint32_t{Digest[4 * i + 3]} << 24);
        while (word != 0) {
            text += digits[word % 36];
            word /= 36;
        }
    }
    return text;
}

TMD5Digest StrToMD5(std::string_view S) {
    TMD5Digest digest{};
    for (size_t i = 0; i < digest.size(); ++i) {
        if (S.size() < 2 * i + 1) break;
        const int high = HexValue(S[2 * i]);
        const int low = S.size() >= 2 * i + 2 ? HexValue(S[2 * i + 1]) : 0;
        digest[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return digest;
}

bool MD5Match(const TMD5Digest& D1, const TMD5Digest& D2) {
    return D1 == D2;
}

} // namespace prmmd5
