/*
 * Checks a proposed database name byte by byte without decoding UTF-8: each byte of a multi-byte
 * letter is 0x80 or above and so passes.
 */
#include "core/admin/vqdbaNames.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsNameStart(unsigned char C) {
    return C == '_' || std::isalpha(C) || C >= 0x80;
}

} // namespace

namespace vqdbaNames {

bool IsValidDBName(std::string_view vName) {
    // The limit counts bytes: 32 two-byte letters make 64 and are refused.
    if (vName.empty() || vName.size() > 63) return false;
    if (!IsNameStart(static_cast<unsigned char>(vName.front()))) return false;
    return std::all_of(vName.begin(), vName.end(), [](char C) {
        const auto c = static_cast<unsigned char>(C);
        return IsNameStart(c) || std::isdigit(c);
    });
}

} // namespace vqdbaNames
