#pragma once

// Windows code page 1256 (Arabic) to and from UTF-16, one character at a time.

#include <cstdint>

namespace ucp1256 {

// The UTF-16 unit of byte c; "?" for a byte that the code page leaves undefined.
char16_t cp1256_mbtowc(uint8_t c);

// The byte of unit wc; "?" for a character that the code page has no byte for.
uint8_t cp1256_wctomb(char16_t wc);

} // namespace ucp1256
