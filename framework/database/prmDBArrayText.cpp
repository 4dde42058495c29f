#include "framework/database/prmDBArrayText.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

void AppendNumber(std::string& vText, uint64_t vValue) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, vValue);
    vText.append(digits, result.ptr);
}

// vValue in vWidth digits, zeros in front.
void AppendPadded(std::string& vText, unsigned vValue, size_t vWidth) {
    char digits[8];
    for (size_t i = vWidth; i > 0; --i) {
        digits[i - 1] = static_cast<char>('0' + vValue % 10);
        vValue /= 10;
    }
    vText.append(digits, vWidth);
}

// "yyyy-mm-dd", with " hh:nn:ss.zzz" when vTime, as the formatter writes a
// date of a four-digit year; another year is left to the formatter.
void AppendDate(std::string& vText, TDateTime vValue, bool vTime) {
    Word year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliSecond = 0;
    rtl::DecodeDateTime(vValue, year, month, day, hour, minute, second, milliSecond);
    if (year < 1000 || year > 9999) {
        vText += rtl::FormatDateTime(vTime ? "yyyy-mm-dd hh:nn:ss.zzz" : "yyyy-mm-dd", vValue,
                                     rtl::InvariantFormatSettings());
        return;
    }
    AppendPadded(vText, year, 4);
    vText += '-';
    AppendPadded(vText, month, 2);
    vText += '-';
    AppendPadded(vText, day, 2);
    if (!vTime) return;
    vText += ' ';
    AppendPadded(vText, hour, 2);
    vText += ':';
    AppendPadded(vText, minute, 2);
    vText += ':';
    AppendPadded(vText, second, 2);
    vText += '.';
    AppendPadded(vText, milliSecond, 3);
}

} // namespace

void TprmDBArrayText::Int(Int64 vValue) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, vValue);
    Next().append(digits, result.ptr);
}

void TprmDBArrayText::Double(double vValue, TprmArrayDouble vWay) {
    if (!std::isfinite(vValue)) {
        if (vWay == adFinite) throw Exception("Cannot write the number \"" + std::to_string(vValue) + "\" to an array");
        Next() += std::isnan(vValue) ? "NaN" : vValue > 0 ? "Infinity" : "-Infinity";
        return;
    }
    // A negative zero (a sign taken off nothing) reads as 0.
    if (vWay == adFinite && vValue == 0) vValue = 0;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, vValue);
    Next().append(buffer, result.ptr);
}

void TprmDBArrayText::Money(Currency vValue) {
    const Int64 raw = vValue.Raw();
    const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    std::string& text = Next();
    if (raw < 0) text += '-';
    AppendNumber(text, magnitude / 10000);
    text += '.';
    AppendPadded(text, static_cast<unsigned>(magnitude % 10000), 4);
}

void TprmDBArrayText::Date(TDateTime vValue, TprmArrayZeroDate vZero) {
    if (vValue == 0 && vZero == azdNull) return Null();
    AppendDate(Next(), vValue, false);
}

void TprmDBArrayText::Stamp(TDateTime vValue) {
    if (vValue == 0) return Null();
    AppendDate(Next(), vValue, true);
}

// A zero character is refused before anything is written: no text the
// server keeps holds one, and the array's text would end at it on its way.
void TprmDBArrayText::Quoted(std::string_view vValue) {
    if (vValue.find('\0') != std::string_view::npos)
        throw Exception("Cannot write a text holding a zero character to an array");
    std::string& text = Next();
    text += '"';
    size_t from = 0;
    for (size_t i = 0; i < vValue.size(); ++i)
        if (vValue[i] == '"' || vValue[i] == '\\') {
            text.append(vValue.substr(from, i - from));
            text += '\\';
            from = i;
        }
    text.append(vValue.substr(from));
    text += '"';
}
