#include "framework/controls/prmCtrlsEdit.h"

#include "framework/database/kvHelpers.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmUtilsMoney.h"

#include "platform/rtl/rtlFormat.h"

#include <algorithm>

bool APP_DEF_AUTODROPDOWN = false;
bool APP_DEF_AUTOCOMPLETE = true;

namespace prmEditText {

namespace {

// The characters a number is read from: the minus sign, the point, the
// digits and the exponent letters.
std::string NumberCharacters(std::string_view Text) {
    std::string kept;
    for (char c : Text)
        if (c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e') kept += c;
    return kept;
}

} // namespace

Currency ReadCurrency(std::string_view Text) {
    return prmStrings::StrToCurrEx(Text, Currency());
}

double ReadDouble(std::string_view Text) {
    return prmStrings::StrToFloatEx(Text, 0);
}

Currency ReadDebit(std::string_view Text) {
    const Currency value = ReadCurrency(Text);
    return value > Currency() ? value : Currency();
}

Currency ReadCredit(std::string_view Text) {
    const Currency value = ReadCurrency(Text);
    return value < Currency() ? -value : Currency();
}

double ReadRate(std::string_view Text) {
    if (std::count(Text.begin(), Text.end(), '%') != 1) return 0;
    double value = 0;
    return rtl::TryStrToFloat(NumberCharacters(Text), value) ? value : 0;
}

Integer ReadInteger(std::string_view Text) {
    return rtl::StrToIntDef(Text, 0);
}

Int64 ReadInt64(std::string_view Text) {
    return rtl::StrToInt64Def(Text, 0);
}

Currency ReadFinance(std::string_view Text) {
    return prmUtils::FinanceToCurr(Text);
}

TDateTime ReadDate(std::string_view Text, bool AllowNull, TDateTime Now) {
    if (Text.empty()) return AllowNull ? TDateTime() : Now;
    const auto digit = std::find_if(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const std::string_view date = digit == Text.end() ? Text : Text.substr(size_t(digit - Text.begin()));
    try {
        return kvHelpers::udtStrToDate(date, false);
    } catch (...) {
        return TDateTime();
    }
}

std::string WriteCurrency(Currency Value) {
    return rtl::CurrToStr(Value, rtl::FormatSettings());
}

std::string WriteDouble(double Value, const std::string& TextFormat) {
    static const std::string FrameworkNumber = "#,###0.################;(#,###0.################);\"\"";
    return rtl::FormatFloat(TextFormat.empty() ? FrameworkNumber : TextFormat, Value);
}

std::string WriteDate(TDateTime Value) {
    if (double(Value) == 0) return {};
    return kvHelpers::udtDateToStr(Value, '\0', ' ', false);
}

std::string WriteFinance(Currency Value) {
    return prmUtils::CurrToFinance(Value, "");
}

} // namespace prmEditText
