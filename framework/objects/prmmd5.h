#pragma once

// MD5 digests (RFC 1321) and the text forms the system stores: lower-case
// hexadecimal and a short base-36 label.
//
// Texts are digested as their UTF-16 little-endian code units (two bytes per
// unit, no terminator), so digests of texts match the ones stored before.

#include "platform/rtl/rtlTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TStrings;

using TMD5State = std::array<uint32_t, 4>;
// The number of bits hashed, low word first.
using TMD5Count = std::array<uint32_t, 2>;
using TMD5Buffer = std::array<uint8_t, 64>;
using TMD5Block = std::array<uint32_t, 16>;
// The 8-byte length block appended by MD5Final.
using TMD5CBits = std::array<uint8_t, 8>;
// A digest in the byte order RFC 1321 defines.
using TMD5Digest = std::array<uint8_t, 16>;

struct TMD5Context {
    TMD5State State{};
    TMD5Count Count{};
    TMD5Buffer Buffer{};
};

namespace prmmd5 {

// --- streaming
// Zeroes the context and sets the initial state words.
void MD5Init(TMD5Context& Context);
void MD5Update(TMD5Context& Context, const void* Input, Cardinal Length);
// Pads, appends the bit length, writes the digest, then zeroes the context.
void MD5Final(TMD5Context& Context, TMD5Digest& Digest);

// --- one-shot digests
// The digest of the text's UTF-16LE bytes.
TMD5Digest MD5String(std::string_view S);
// Every line of the list in order, each as MD5String, without separators.
TMD5Digest MD5Strings(const TStrings& List);
// The whole file's bytes, then the UTF-16LE bytes of Extra. The file is read
// in blocks of 1 MiB, so memory stays bounded for files of any size. A file
// that cannot be opened, and an empty file, add no bytes; a file that fails
// while it is read raises EOSError ("Cannot read file ...").
TMD5Digest MD5File(std::string_view FileName, std::string_view Extra);
// The hexadecimal text of MD5File(FileName, "").
std::string MD5File(std::string_view FileName);
std::string MD5Str(const void* Buffer, Cardinal Count);
// The hexadecimal text of MD5String(S).
std::string MD5Str(std::string_view S);
std::string MD5Str36(const void* Buffer, Cardinal Count);

// --- text forms
// 32 lower-case hexadecimal digits, bytes in digest order.
std::string MD5ToStr(const TMD5Digest& Digest);
std::string MD5Print(const TMD5Digest& Digest);
// The four little-endian words of the digest, each written with its base-36
// digits least significant first; a zero word adds nothing. A label, not a
// reversible form.
std::string MD5Print36(const TMD5Digest& Digest);
// The digest of hexadecimal text: byte i from characters 2i+1 and 2i+2
// (1-based); missing characters read as 0, characters past the 32nd are
// ignored. A character that is no hex digit raises EConvertError
// "Error convert to md5 digest".
TMD5Digest StrToMD5(std::string_view S);
bool MD5Match(const TMD5Digest& D1, const TMD5Digest& D2);

} // namespace prmmd5
