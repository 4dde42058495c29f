#pragma once

// Windows code page 1252 (Western European) to and from UTF-16, one character at a time.

#include <cstdint>

namespace ucp1252 {

// The UTF-16 unit of byte c; "?" for a byte that the code page leaves undefined.
char16_t cp1252_mbtowc(uint8_t c);

// The byte of unit wc; "?" for a character that the code page has no byte for.
uint8_t cp1252_wctomb(char16_t wc);

} // namespace ucp1252
