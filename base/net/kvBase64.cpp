#include "base/net/kvBase64.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlNetEncoding.h"

#include <cstdint>

namespace {

uint32_t SixBits(char C) {
    if (C >= 'A' && C <= 'Z') return static_cast<uint32_t>(C - 'A');
    if (C >= 'a' && C <= 'z') return static_cast<uint32_t>(C - 'a' + 26);
    if (C >= '0' && C <= '9') return static_cast<uint32_t>(C - '0' + 52);
    if (C == '+') return 62;
    return 63;
}

} // namespace

namespace kvBase64 {

std::string Base64Encode(std::string_view S) {
    return rtl::Base64Encode(S.data(), S.size());
}

std::string Base64Decode(std::string_view S) {
    if (S.size() % 4 != 0) throw Exception("Base64: Incorrect UTF8String format");
    std::string result;
    result.reserve(S.size() / 4 * 3);
    for (size_t i = 0; i < S.size(); i += 4) {
        const uint32_t group =
            SixBits(S[i]) << 18 | SixBits(S[i + 1]) << 12 | SixBits(S[i + 2]) << 6 | SixBits(S[i + 3]);
        size_t bytes = 3;
        if (i + 4 == S.size()) {
            if (S[i + 2] == '=')
                bytes = 1;
            else if (S[i + 3] == '=')
                bytes = 2;
        }
        result.push_back(static_cast<char>(group >> 16));
        if (bytes > 1) result.push_back(static_cast<char>(group >> 8));
        if (bytes > 2) result.push_back(static_cast<char>(group));
    }
    return result;
}

} // namespace kvBase64
