#pragma once

// Base64 (RFC 4648, standard alphabet, "=" padding), as the runtime's net
// encodings offer it, without line breaks.

#include "platform/rtl/rtlTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

std::string Base64Encode(const void* Data, size_t Size);
std::string Base64Encode(const TBytes& Bytes);
// Blanks and line breaks are skipped. Any other character outside the
// alphabet, a misplaced "=" or a length that is not a whole number of groups
// raises EEncodingError "Invalid Base64 text".
TBytes Base64Decode(std::string_view Text);

} // namespace rtl
