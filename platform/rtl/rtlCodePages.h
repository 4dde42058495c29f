#pragma once

// Text in character sets other than UTF-8, by Windows code page number,
// converted with iconv; in particular the old single-byte "ANSI" texts, whose
// code page is a setting of the process.

#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

// The code page of the old single-byte texts: Windows-1256 (Arabic) unless a
// program sets another at its own start.
extern uint32_t SystemAnsiCodePage;

// The iconv name of a code page: 1200 UTF-16LE, 1201 UTF-16BE, 65000 UTF-7,
// 65001 UTF-8, a Windows or DOS code page that iconv knows as CP<n>, and the
// system ANSI code page's name for any other number (0 included).
std::string CodePageCharset(uint32_t codePage);

// Bytes in a code page to UTF-8. Ill-formed input, a byte the code page leaves
// undefined and a sequence cut off by the end read as U+FFFD. EEncodingError
// when iconv cannot convert the code page.
std::string CodePageToUtf8(std::string_view bytes, uint32_t codePage);

// Bytes in the system ANSI code page to UTF-8, as CodePageToUtf8 reads them.
std::string AnsiToUtf8(std::string_view bytes);
// UTF-8 text in the system ANSI code page: "?" for each character the code
// page lacks and for each ill-formed UTF-8 sequence.
std::string Utf8ToAnsi(std::string_view text);

} // namespace rtl
