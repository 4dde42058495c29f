#include "framework/objects/prmUtilsMoney.h"

#include "base/commons/UniDates.h"
#include "framework/objects/prmClassesEntities.h"
#include "framework/objects/prmStrings.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace prmUtils {

TFinanceFormat FinanceFormat = cfkNormal;
std::string DefaultFormat;
std::string MoneyFormat;
std::string QuantityFormat;
std::string CustomDebit;
std::string CustomCredit;
TCurInfArray Currencies;

} // namespace prmUtils

namespace {

// A mask applied to the exact amount; its plain decimal text without a mask.
std::string MaskedText(const std::string& mask, Currency amount) {
    return mask.empty() ? rtl::CurrToStr(amount) : rtl::FormatCurr(mask, amount);
}

std::string WithSuffix(std::string_view suffix) {
    return suffix.empty() ? std::string() : " " + std::string(suffix);
}

// 10^-Decimals as an amount; 0 when Currency cannot hold it (more than four
// decimals), which leaves amounts unrounded.
Currency StepOfDecimals(Integer decimals) {
    const int exponent = 4 - decimals;
    if (exponent < 0 || exponent > 18) return Currency();
    int64_t raw = 1;
    for (int i = 0; i < exponent; ++i)
        raw *= 10;
    return Currency::FromRaw(raw);
}

// Amounts written in Turkish drop the "one" before hundred, thousand and ten.
const TprmEntities& TurkishFigureFixes() {
    static const auto fixes = [] {
        auto entities = std::make_unique<TprmEntities>();
        entities->Add("Bir Yüz Bir Bin", "Yüz Bir Bin");
        entities->Add("Bir On", "On");
        entities->Add("Bir Yüz", "Yüz");
        entities->Add("Bir Bin", "Bin");
        return entities;
    }();
    return *fixes;
}

std::string FigureText(const TFormatCurrencyData& data) {
    const TCurInf currency = prmUtils::NameOfCurrency(data.ID);
    const bool withNames = data.Flags.Contains(cffAddCurrName);
    const Integer size = currency.CurLen();
    const Currency rounded = prmUtils::prmRoundTo(data.Value, StepOfDecimals(size), rwRound);
    std::string text;
    // The text is shown whatever the writer reports.
    (void)prmUtils::NumToText(rounded.Abs(), withNames ? currency.Name : "", withNames ? currency.Part : "", size,
                              false, data.Flags.Contains(cffRightToLeft), data.NumToWords, text);
    return TurkishFigureFixes().RenderText(text, erwDecode);
}

std::string FormattedText(const TFormatCurrencyData& data) {
    switch (data.Format) {
    case cfMoney:
        return prmUtils::MoneyToStr(data.Value);
    case cfQuantity:
        return prmUtils::QuantityToStr(data.Value);
    case cfFinance:
        return prmUtils::CurrToFinance(data.Value);
    case cfPeriod:
        // Hours, not money: the period text takes them as a number.
        return UniDates::udtHourPeriodToString(data.Value.ToDouble());
    case cfFigure:
        return FigureText(data);
    case cfCustom:
        return MaskedText(data.CustomFormat, data.Value);
    default:
        return MaskedText(prmUtils::DefaultFormat, data.Value);
    }
}

bool IsOneOf(TVarType type, std::initializer_list<TVarType> types) {
    for (TVarType t : types)
        if (type == t) return true;
    return false;
}

// Value converted by Convert; on a failed conversion the default when its
// variant type is one of Types, else Fallback.
template <typename T, typename Convert>
T VarToWithDefault(const Variant& value, const Variant& defaultValue, std::initializer_list<TVarType> types, T fallback,
                   Convert convert) {
    try {
        return convert(value);
    } catch (const EVariantError&) {
    } catch (const EConvertError&) {
    } catch (const EMathError&) {
    } catch (const EIntError&) {
    }
    if (IsOneOf(defaultValue.VarType(), types)) return convert(defaultValue);
    return fallback;
}

} // namespace

namespace prmUtils {

std::string MoneyToStr(Currency Amount) {
    return MaskedText(MoneyFormat, Amount);
}

std::string QuantityToStr(Currency Amount) {
    return MaskedText(QuantityFormat, Amount);
}

std::string MoneyToStrClear(Currency Amount) {
    return Amount == Currency() ? std::string() : MoneyToStr(Amount);
}

Currency StrToMoney(std::string_view Text) {
    return prmStrings::StrToCurrEx(Text, Currency());
}

Currency FinanceToCurr(std::string_view Text) {
    Currency value;
    return rtl::TryStrToCurr(prmStrings::RemoveNonFloatChar(Text), value) ? value : Currency();
}

std::string CurrToFinance(Currency Amount, std::string_view Suffix) {
    const std::string suffix = WithSuffix(Suffix);
    const Currency zero;
    switch (FinanceFormat) {
    case cfkBracket:
        if (Amount > zero) return MoneyToStr(Amount) + suffix;
        if (Amount < zero) return "(" + MoneyToStr(Amount.Abs()) + ")" + suffix;
        return "0" + suffix;
    case cfkWords:
        if (Amount > zero) return MoneyToStr(Amount) + suffix + " " + CustomDebit;
        if (Amount < zero) return MoneyToStr(Amount.Abs()) + suffix + " " + CustomCredit;
        return "0" + suffix;
    default:
        if (Amount != zero || !MoneyFormat.empty()) return MoneyToStr(Amount) + suffix;
        return "0" + suffix;
    }
}

std::string CurrToFormat(const TFormatCurrencyData& Data) {
    std::string text = FormattedText(Data);
    if (text.empty()) return text;
    const TCurInf currency = NameOfCurrency(Data.ID);
    if (Data.Flags.Contains(cffAddCurrCode)) text += " " + currency.Code;
    // A currency without a sign adds nothing rather than a NUL character.
    const Integer sign = currency.CurChar();
    if (Data.Flags.Contains(cffAddCurrChar) && sign != 0) {
        text += " ";
        rtl::Utf8Encode(static_cast<char32_t>(sign), text);
    }
    return text;
}

std::string CurrToFormat(TCurrencyFormat Format, Currency Amount) {
    TFormatCurrencyData data;
    data.ID = 0;
    data.Flags = TCurrFormatFlags{cffAddCurrName};
    data.Value = Amount;
    data.Format = Format;
    return CurrToFormat(data);
}

TCurInf NameOfCurrency(Integer ID) {
    if (ID > 0 && ID < Currencies.Count()) return Currencies[static_cast<size_t>(ID)];
    return TCurInf{};
}

Currency prmRoundTo(Currency Amount, Currency Step, TprmRoundWay Way) {
    if (Step == Currency()) return Amount;
    const __int128 step = Step.Raw() < 0 ? -static_cast<__int128>(Step.Raw()) : Step.Raw();
    const __int128 amount = Amount.Raw();
    __int128 quotient = amount / step; // toward zero
    const __int128 rest = amount - quotient * step;
    const __int128 restSize = rest < 0 ? -rest : rest;
    const bool away = (Way == rwPlus && rest != 0) || (Way == rwRound && restSize * 2 >= step);
    if (away) quotient += amount < 0 ? -1 : 1;
    const __int128 result = quotient * step;
    if (result > Currency::MaxRaw || result < Currency::MinRaw) throw EOverflow("Floating point overflow");
    return Currency::FromRaw(static_cast<int64_t>(result));
}

Currency prmRoundTo(Currency Amount, std::string_view Rule) {
    if (Rule.empty()) return Amount;
    const TprmRoundWay way = Rule[0] == '+' ? rwPlus : Rule[0] == '-' ? rwMinus : rwRound;
    const Currency step = prmStrings::StrToCurrEx(Rule, Currency());
    if (step == Currency()) return Amount;
    return prmRoundTo(Amount, step, way);
}

std::string FormatFileSize(Int64 Size) {
    constexpr Int64 KB = 1024;
    constexpr Int64 MB = KB * 1024;
    constexpr Int64 GB = MB * 1024;
    if (Size <= 0) return "";
    if (Size < KB) return rtl::Format("%d B", {Size});
    if (Size < MB) return rtl::Format("%.2f KB", {static_cast<double>(Size) / KB});
    if (Size < GB) return rtl::Format("%.2f MB", {static_cast<double>(Size) / MB});
    return rtl::Format("%.2f GB", {static_cast<double>(Size) / GB});
}

std::string DateToAge(TDateTime Birth, TDateTime Reference) {
    if (Birth.Value == 0 || !(Birth < Reference)) return "";
    Word birthYear, birthMonth, birthDay, year, month, day;
    rtl::DecodeDate(Birth, birthYear, birthMonth, birthDay);
    rtl::DecodeDate(Reference, year, month, day);
    Integer months = (year * 12 + month) - (birthYear * 12 + birthMonth);
    Int64 days;
    if (day < birthDay) {
        // Counted from the birth day of the month before, or that month's last day.
        const Word priorYear = month == 1 ? year - 1 : year;
        const Word priorMonth = month == 1 ? 12 : month - 1;
        const Word priorDay = std::min(birthDay, rtl::DaysInAMonth(priorYear, priorMonth));
        days = rtl::SecondsBetween(Reference, rtl::EncodeDate(priorYear, priorMonth, priorDay)) / 86400;
        --months;
    } else {
        days = day - birthDay;
    }
    return rtl::Format("%d Y %d M %d D", {months / 12, months % 12, days});
}

bool IsBirthday(TDateTime Birth, TDateTime Now) {
    if (!(Birth < Now)) return false;
    Word birthYear, birthMonth, birthDay, year, month, day;
    rtl::DecodeDate(Birth, birthYear, birthMonth, birthDay);
    rtl::DecodeDate(Now, year, month, day);
    if (birthMonth == month && birthDay == day) return true;
    return birthMonth == 2 && birthDay == 29 && month == 3 && day == 1 && !rtl::IsLeapYear(year);
}

Integer FirstDayOfWeek() {
    locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale) locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    if (!locale) return 7;
    // glibc: the week's first day as a date (yyyymmdd) and 1-based offset from it.
    const auto firstDate =
        static_cast<unsigned>(reinterpret_cast<uintptr_t>(nl_langinfo_l(_NL_TIME_WEEK_1STDAY, locale)));
    const int offset = nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, locale)[0];
    freelocale(locale);
    TDateTime date;
    if (!rtl::TryEncodeDate(static_cast<Word>(firstDate / 10000), static_cast<Word>(firstDate / 100 % 100),
                            static_cast<Word>(firstDate % 100), date))
        return 7; // a locale without the fact: weeks start on Sunday
    return (rtl::DayOfTheWeek(date) - 1 + offset - 1 + 7) % 7 + 1;
}

std::string MapLongDayNames(Integer Day) {
    if (Day < 1 || Day > 7) return "";
    return rtl::FormatSettings().LongDayNames[static_cast<size_t>(Day % 7)];
}

std::string NowSTR() {
    // Colons stay colons whatever the time separator of the process.
    return rtl::FormatDateTime("yyyy\"–\"mm\"–\"dd hh\":\"nn\":\"ss", rtl::Now());
}

bool VarToBoolean(const Variant& Value, const Variant& Default) {
    return VarToWithDefault<bool>(Value, Default, {varBoolean}, false, [](const Variant& v) { return v.AsBoolean(); });
}

Integer VarToInteger(const Variant& Value, const Variant& Default) {
    return VarToWithDefault<Integer>(Value, Default, {varSmallint, varInteger, varByte, varWord}, 0,
                                     [](const Variant& v) { return v.AsInteger(); });
}

Currency VarToCurrency(const Variant& Value, const Variant& Default) {
    return VarToWithDefault<Currency>(Value, Default, {varCurrency}, Currency(),
                                      [](const Variant& v) { return v.AsCurrency(); });
}

TDateTime VarToDatetime(const Variant& Value, const Variant& Default) {
    return VarToWithDefault<TDateTime>(Value, Default, {varDate}, TDateTime(),
                                       [](const Variant& v) { return v.AsDateTime(); });
}

} // namespace prmUtils
