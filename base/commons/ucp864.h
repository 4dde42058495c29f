#pragma once

// DOS/IBM code page 864 (Arabic) to and from UTF-16, one character at a time and
// for whole texts.
//
// Beyond the published mapping, Arabic characters without a byte of their own
// are written with the byte of a related presentation form, so that Arabic text
// in its plain (unshaped) form still prints on devices that speak this code page.

#include <cstdint>
#include <string>
#include <string_view>

namespace ucp864 {

// The UTF-16 unit of byte c: 25 hex is the Arabic percent sign; "?" for the
// bytes that the code page leaves undefined.
char16_t cp864_mbtowc(uint8_t c);

// The byte of unit wc, or of the presentation form standing for it; "?" when
// there is none (the ASCII percent sign included).
uint8_t cp864_wctomb(char16_t wc);

// 8-bit text to UTF-8 text, and UTF-8 text to 8-bit text (one byte per UTF-16 unit).
std::string ucpCP864ToUnicode(std::string_view s);
std::string ucpUnicodeToCP864(std::string_view s);

} // namespace ucp864
