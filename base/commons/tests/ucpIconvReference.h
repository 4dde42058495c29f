#pragma once

// glibc's iconv as the reference that the code page units are checked against.

#include "base/commons/ucpUtils.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <optional>
#include <string>

class TIconvReference {
public:
    explicit TIconvReference(const char* codePage)
        : FToUnicode(iconv_open("UTF-16LE", codePage)), FFromUnicode(iconv_open(codePage, "UTF-16LE")) {}
    ~TIconvReference() {
        if (Usable()) {
            iconv_close(FToUnicode);
            iconv_close(FFromUnicode);
        }
    }
    TIconvReference(const TIconvReference&) = delete;
    TIconvReference& operator=(const TIconvReference&) = delete;

    bool Usable() const { return FToUnicode != kFailed && FFromUnicode != kFailed; }

    // The unit of byte c, or nothing when iconv refuses the byte.
    std::optional<char16_t> ToUnicode(uint8_t c) const {
        char in[1] = {static_cast<char>(c)};
        char out[8];
        if (Convert(FToUnicode, in, 1, out, sizeof out) != 2) return std::nullopt;
        return static_cast<char16_t>(static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8);
    }

    // The byte of unit wc, or nothing when iconv refuses the character.
    std::optional<uint8_t> FromUnicode(char16_t wc) const {
        char in[2] = {static_cast<char>(wc & 0xFF), static_cast<char>(wc >> 8)};
        char out[8];
        if (Convert(FFromUnicode, in, 2, out, sizeof out) != 1) return std::nullopt;
        return static_cast<uint8_t>(out[0]);
    }

private:
    static inline const iconv_t kFailed = reinterpret_cast<iconv_t>(-1);

    // The bytes written, or -1 when iconv fails.
    static long Convert(iconv_t cd, char* in, size_t inSize, char* out, size_t outSize) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = in;
        char* outPtr = out;
        if (iconv(cd, &inPtr, &inSize, &outPtr, &outSize) == static_cast<size_t>(-1)) return -1;
        return outPtr - out;
    }

    iconv_t FToUnicode;
    iconv_t FFromUnicode;
};

// Every byte and every UTF-16 unit convert as iconv converts them, with "?"
// where iconv refuses.
inline void ExpectSameAsIconv(const char* codePage, TMBToWC_Proc mbtowc, TWCToMB_Proc wctomb) {
    const TIconvReference iconv(codePage);
    ASSERT_TRUE(iconv.Usable()) << "glibc cannot convert " << codePage;
    for (unsigned c = 0; c < 256; ++c)
        EXPECT_EQ(mbtowc(static_cast<uint8_t>(c)), iconv.ToUnicode(static_cast<uint8_t>(c)).value_or(u'?'))
            << codePage << " byte " << std::hex << c;
    for (unsigned wc = 0; wc < 0x10000; ++wc)
        EXPECT_EQ(wctomb(static_cast<char16_t>(wc)), iconv.FromUnicode(static_cast<char16_t>(wc)).value_or('?'))
            << codePage << " unit " << std::hex << wc;
}
