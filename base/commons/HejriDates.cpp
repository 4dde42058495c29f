#include "base/commons/HejriDates.h"

#include <cmath>

namespace HejriDates {

namespace {

// Whole days; before 1899-12-30 the integer part is the day too, whatever the
// time of day (the runtime's layout of negative date-times).
double WholeDays(double DateTime) {
    return std::trunc(DateTime);
}

} // namespace

TDateTime HejriEpoch() {
    static const TDateTime epoch = rtl::EncodeDate(622, 7, 16);
    return epoch;
}

const TMonthNameArray HejriMonthEnglish = {"Muharram",      "Safar",           "Rabi Al awwal", "Rabi Al thani",
                                           "Jumada Al ula", "Jumada Al ukhra", "Rajab",         "Shaban",
                                           "Ramadan",       "Shawwal",         "Zul Qadah",     "Zul Hijjah"};

const TMonthNameArray HejriMonthArabic = {"محرم", "صفر",   "ربيع الأول", "ربيع الثاني", "جمادى الأول", "جمادى الأخرى",
                                          "رجب",  "شعبان", "رمضان",      "شوال",        "ذو القعدة",   "ذو الحجة"};

TDateTime Hejri_EncodeDate(Word Year, Word Month, Word Day) {
    const double x = (Year - 1.0) * HejriYearDays + (Month - 1.0) * HejriYearDays / 12 + Day + HejriEpoch();
    // Month starts fall between whole days: the month's first day is the first
    // whole day after its start, on either side of day 0.
    return x > 0 ? std::trunc(x + 1) : std::trunc(x);
}

void Hejri_DecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day) {
    const double n = WholeDays(DateTime) - HejriEpoch() - 1;
    const double q = n / HejriYearDays;
    const double yearFraction = q - std::trunc(q);
    const double months = yearFraction * 12;
    const double monthFraction = months - std::trunc(months);
    Year = static_cast<Word>(std::trunc(q) + 1);
    Month = static_cast<Word>(std::trunc(months) + 1);
    Day = static_cast<Word>(std::trunc(monthFraction * HejriYearDays / 12) + 1);
}

Word Hejri_MonthDays(Word Year, Word Month) {
    Word year, month, day;
    Hejri_DecodeDate(Hejri_EncodeDate(Year, Month, 30), year, month, day);
    return day == 30 ? 30 : 29;
}

Word Hejri_MonthDays(TDateTime DateTime) {
    Word year, month, day;
    Hejri_DecodeDate(DateTime, year, month, day);
    return Hejri_MonthDays(year, month);
}

} // namespace HejriDates
