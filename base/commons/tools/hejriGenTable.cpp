// Writes the Hijri month table that the programs load at start
// (base/commons/resource/hejri.txt, installed as resource/hejri.txt beside each
// program): the Umm al-Qura calendar's months of 1300 to 1600 AH, the range of
// the published table that ICU carries (its islamic-umalqura calendar), in the
// table file format of HejriUtils: UTF-16LE without byte order mark, CR LF,
// comment lines first, then "yyyy-mm;days" per month with the Gregorian date of
// 1 Muharram on each year's first line.
//
// ICU is needed here (and in the tests, its calendar being the reference); the
// library does not use it. scripts/hejri-table builds this with Debian 12's
// libicu-dev (ICU 72) and runs it as
//
//   hejriGenTable base/commons/resource/hejri.txt

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/uversion.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int FirstYear = 1300;
constexpr int LastYear = 1600;
constexpr double MillisecondsPerDay = 86400000.0;
// 1970-01-01 as a day number counted from 1899-12-30.
constexpr double UnixEpochDay = 25569;

void Check(UErrorCode Status, const char* What) {
    if (U_FAILURE(Status)) throw std::runtime_error(std::string(What) + ": " + u_errorName(Status));
}

std::unique_ptr<icu::Calendar> MakeCalendar(const char* Locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale(Locale), status));
    Check(status, Locale);
    return calendar;
}

// The day number (days since 1899-12-30) of the first day of the month.
long MonthStart(icu::Calendar& Hijri, int Year, int Month) {
    Hijri.clear();
    Hijri.set(Year, Month - 1, 1, 12, 0, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate time = Hijri.getTime(status);
    Check(status, "month start");
    return static_cast<long>(std::floor(time / MillisecondsPerDay + UnixEpochDay));
}

int MonthLength(icu::Calendar& Hijri, int Year, int Month) {
    Hijri.clear();
    Hijri.set(Year, Month - 1, 1, 12, 0, 0);
    UErrorCode status = U_ZERO_ERROR;
    const int days = Hijri.getActualMaximum(UCAL_DATE, status);
    Check(status, "month length");
    return days;
}

std::string Line(const char* Format, int A, int B, int C) {
    char text[64];
    std::snprintf(text, sizeof text, Format, A, B, C);
    return text;
}

// ASCII text as UTF-16LE with CR LF.
void WriteLine(std::ofstream& Out, const std::string& Text) {
    for (const char c : Text + "\r\n") {
        Out.put(c);
        Out.put('\0');
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: hejriGenTable <table file>\n";
        return 2;
    }
    try {
        const auto hijri = MakeCalendar("en@calendar=islamic-umalqura");
        const auto gregorian = MakeCalendar("en@calendar=gregorian");
        // Proleptic Gregorian dates, as the runtime's.
        UErrorCode status = U_ZERO_ERROR;
        dynamic_cast<icu::GregorianCalendar&>(*gregorian).setGregorianChange(-8.64e15, status);
        Check(status, "Gregorian change");

        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(std::string("Cannot create \"") + argv[1] + "\"");
        WriteLine(out, "# Hejri file date is csv file");
        WriteLine(out, "#---------------------------------");
        WriteLine(out, "# The Umm al-Qura calendar, " + std::to_string(FirstYear) + "-01 to " +
                           std::to_string(LastYear) +
                           "-12, as ICU " U_ICU_VERSION " gives it (calendar islamic-umalqura).");
        WriteLine(out, "# Each line: the Hijri month yyyy-mm;its days; the first line of each year");
        WriteLine(out, "# also has the Gregorian date of its first day. Months follow one another.");
        WriteLine(out, "# Made by base/commons/tools/hejriGenTable.cpp (scripts/hejri-table).");
        long expected = MonthStart(*hijri, FirstYear, 1);
        for (int year = FirstYear; year <= LastYear; ++year) {
            WriteLine(out, "");
            for (int month = 1; month <= 12; ++month) {
                const long start = MonthStart(*hijri, year, month);
                const int days = MonthLength(*hijri, year, month);
                if (start != expected || (days != 29 && days != 30))
                    throw std::runtime_error(
                        Line("month %.4d-%.2d does not follow the one before (%d days)", year, month, days));
                std::string line = Line("%.4d-%.2d;%.2d", year, month, days);
                if (month == 1) {
                    gregorian->setTime((start - UnixEpochDay + 0.5) * MillisecondsPerDay, status);
                    Check(status, "Gregorian date");
                    const int y = gregorian->get(UCAL_EXTENDED_YEAR, status);
                    const int m = gregorian->get(UCAL_MONTH, status) + 1;
                    const int d = gregorian->get(UCAL_DATE, status);
                    Check(status, "Gregorian date");
                    line += Line(";%.4d-%.2d-%.2d", y, m, d);
                }
                WriteLine(out, line);
                expected = start + days;
            }
        }
        out.close();
        if (!out) throw std::runtime_error(std::string("Cannot write \"") + argv[1] + "\"");
    } catch (const std::exception& e) {
        std::cerr << "hejriGenTable: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
