// The hand reader's data-log elements.

#include "modules/salaries/rsiAPI.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <cstring>

namespace {

// Two hex digits with the leading zero kept, so each byte takes the same width in the joined text:
// 5 gives "05".
std::string Hex(Byte vByte) {
    return rtl::IntToHex(static_cast<Integer>(vByte), 2);
}

// Bytes are read in stored order, unlike SecondWord. Part2 checks its bound, so vFrom + vCount
// must stay within 8 or the read throws.
std::string SecondHex(const rsiAPI::TRsiDataLogElement& vElement, size_t vFrom, size_t vCount) {
    std::string text;
    for (size_t i = vFrom; i < vFrom + vCount; ++i)
        text += Hex(vElement.Part2(i));
    return text;
}

// The low byte comes first: 34 12 in the record gives 0x1234, which IntToHex then prints as
// "1234".
Word SecondWord(const rsiAPI::TRsiDataLogElement& vElement, size_t vAt) {
    return static_cast<Word>(vElement.Part2(vAt) | (vElement.Part2(vAt + 1) << 8));
}

} // namespace

namespace rsiAPI {

// Each byte is widened to Cardinal before its shift, because a byte of 0x80 or more moved 24 bits
// would not fit a signed int. The bytes 1B 00 00 00 give 27.
Cardinal TRsiDataLogElement::Format() const {
    return static_cast<Cardinal>(Bytes[8]) | (static_cast<Cardinal>(Bytes[9]) << 8) |
           (static_cast<Cardinal>(Bytes[10]) << 16) | (static_cast<Cardinal>(Bytes[11]) << 24);
}

TRsiDataLogElement ReadDataLogElement(const Byte* vBytes, size_t vCount) {
    // The length must be checked before the copy below, which reads DataLogElementSize bytes from
    // vBytes whatever vCount says.
    if (vCount != DataLogElementSize)
        throw EArgumentException(rtl::Format("A data-log element is %d bytes, not %d",
                                             {static_cast<Integer>(DataLogElementSize), static_cast<Integer>(vCount)}));
    TRsiDataLogElement element;
    std::memcpy(element.Bytes.data(), vBytes, DataLogElementSize);
    return element;
}

std::string FormatName(Cardinal vFormat) {
    switch (vFormat) {
    case 0:
        return "BUFFER EMPTY";
    case 1:
        return "USER ENROLLED";
    case 14:
        return "TAMPER ACTIVATED ";
    case 27:
        return "REJECT THRESHOLD SET";
    case 51:
        return "TIME RESTRICTIONS";
    default:
        return "KIND " + std::to_string(vFormat);
    }
}

TDateTime DateTimeOf(const TRsiDataLogElement& vElement) {
    TDateTime date;
    if (vElement.Year() != 0) date = rtl::EncodeDate(2000 + vElement.Year(), vElement.Month(), vElement.Day());
    TDateTime time;
    if (vElement.Hour() != 0) time = rtl::EncodeTime(vElement.Hour(), vElement.Minute(), vElement.Second(), 0);
    return TDateTime(date.Value + time.Value);
}

std::string DataText(const TRsiDataLogElement& vElement) {
    const TDateTime at = DateTimeOf(vElement);
    const Cardinal format = vElement.Format();
    Word year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    rtl::DecodeDateTime(at, year, month, day, hour, minute, second, ms);
    // Slashes and colons as they are, whatever the process's separators.
    std::string text = rtl::Format("%.2d/%.2d/%.4d,%.2d:%.2d,",
                                   {Integer(month), Integer(day), Integer(year), Integer(hour), Integer(minute)}) +
                       Hex(vElement.Address()) + "," + rtl::IntToHex(static_cast<Int64>(format), 2) + "," +
                       FormatName(format) + ",";
    // A threshold is a 16-bit number and takes 4 hex digits, high byte first; other kinds show the
    // 5 id bytes, 10 digits in stored order.
    if (format == RSI_DLF_REJECT_THRESHOLD_SET) {
        text += rtl::IntToHex(static_cast<Integer>(vElement.Part1(0) | (vElement.Part1(1) << 8)), 4);
    } else {
        for (size_t i = 0; i < 5; ++i)
            text += Hex(vElement.Part1(i));
    }
    // The separating comma is added inside each case, so kind 35, which has no second part, ends
    // without one.
    switch (format) {
    case 5:
        return text + "," + rtl::IntToHex(static_cast<Integer>(SecondWord(vElement, 0)), 4);
    case 7:
    case 17:
    case 19:
    case 30:
    case 48:
        return text + "," + Hex(vElement.Part2(0)) + SecondHex(vElement, 4, 4);
    case 15:
        // Types 8 and 9 carry a 16-bit value at 4 and a byte at 6. Type 08 with 34 12 05 there
        // gives "08123405", while the case's other types print the four bytes in order.
        if (vElement.Part2(0) == 8 || vElement.Part2(0) == 9)
            return text + "," + Hex(vElement.Part2(0)) +
                   rtl::IntToHex(static_cast<Integer>(SecondWord(vElement, 4)), 4) + Hex(vElement.Part2(6));
        return text + "," + Hex(vElement.Part2(0)) + SecondHex(vElement, 4, 4);
    case 35:
        return text;
    case 51:
        return text + "," + Hex(vElement.Part2(0));
    default:
        return text + "," + SecondHex(vElement, 0, 5);
    }
}

std::string UserCode(const TRsiDataLogElement& vElement) {
    // The two threshold bytes could pass for BCD digits, so the kind is tested before the bytes
    // are read.
    if (vElement.Format() == RSI_DLF_REJECT_THRESHOLD_SET) return {};
    std::string digits;
    for (size_t i = 0; i < 5; ++i) {
        const Byte byte = vElement.Part1(i);
        // Each half byte must be 0 to 9; one bad half, as in 0x1A, rejects the whole id.
        if ((byte >> 4) > 9 || (byte & 0x0F) > 9) return {};
        digits += static_cast<char>('0' + (byte >> 4));
        digits += static_cast<char>('0' + (byte & 0x0F));
    }
    // For an id of zeros there is no first digit, and substr from npos would throw, hence the test
    // below.
    const size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
}

} // namespace rsiAPI
