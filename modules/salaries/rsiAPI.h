#pragma once

// The hand reader's data-log elements: the 28-byte record the reader's
// library hands out for each entry of its log, read field by field, and the
// text and badge the salaries side makes of one.
//
// The reader's library itself (a vendor's Windows library on a serial line)
// has no peer on this system; THandPunchDevice refuses to fetch with
// "unsupported", and what it would make of each element is built here.
//
// Layout (little-endian): reader address (byte 0); second, minute, hour, day,
// month, year from 2000 (bytes 1-6); the record kind (32 bits at 8, 0 for an
// empty buffer); the first data part (6 bytes at 12: the user id as 5 BCD
// bytes, or a 16-bit reject threshold); the second data part (8 bytes at 20:
// a type byte and 4 BCD bytes at 4, a 16-bit score, a 5-byte user id, or a
// 16-bit value at 4 and a byte at 6).

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <array>
#include <string>

namespace rsiAPI {

inline constexpr Integer RSI_SUCCESS = 0;
inline constexpr size_t DataLogElementSize = 28;

inline constexpr Cardinal RSI_DLF_BUFFER_EMPTY = 0;
inline constexpr Cardinal RSI_DLF_REJECT_THRESHOLD_SET = 27;

struct TRsiDataLogElement {
    std::array<Byte, DataLogElementSize> Bytes{};

    Byte Address() const { return Bytes[0]; }
    Byte Second() const { return Bytes[1]; }
    Byte Minute() const { return Bytes[2]; }
    Byte Hour() const { return Bytes[3]; }
    Byte Day() const { return Bytes[4]; }
    Byte Month() const { return Bytes[5]; }
    Byte Year() const { return Bytes[6]; }
    Cardinal Format() const;
    // A byte of the first (12 + i) or second (20 + i) data part.
    Byte Part1(size_t vIndex) const { return Bytes.at(12 + vIndex); }
    Byte Part2(size_t vIndex) const { return Bytes.at(20 + vIndex); }
};

// The element of 28 bytes; EArgumentException for another length.
TRsiDataLogElement ReadDataLogElement(const Byte* vBytes, size_t vCount);

// The record kind's name ("BUFFER EMPTY", "USER ENROLLED", ..., "TAMPER
// ACTIVATED " with its trailing blank, ... "TIME RESTRICTIONS"); a kind
// whose name is not known here reads "KIND <n>".
std::string FormatName(Cardinal vFormat);
// When the punch was read: the date from year + 2000, month and day (0 for
// year byte 0), plus the time from hour, minute and second (0 for hour byte 0).
TDateTime DateTimeOf(const TRsiDataLogElement& vElement);
// The element as text: date "mm/dd/yyyy", time "hh:mm", the address and
// kind in hex, the kind's name, the first data part and the second one as
// the kind reads it, joined by ",".
std::string DataText(const TRsiDataLogElement& vElement);
// The user id of the first data part as the decimal digits of its BCD bytes
// without leading zeros ("0000012345" gives "12345"); empty for a threshold,
// an id of zeros, or bytes that are not BCD.
std::string UserCode(const TRsiDataLogElement& vElement);

} // namespace rsiAPI
