#pragma once

// The Hijri date system. Real Hijri months start by the sighting of the moon,
// so the system keeps a process-wide table of month lengths (HejriItems) that
// takes precedence over the arithmetic calendar of HejriDates for every month
// it covers. On first use the table is read from the file that ships beside
// each program, resource/hejri.txt: the Umm al-Qura calendar from 1300 to 1600
// AH (base/commons/tools/hejriGenTable.cpp writes it). It may be replaced at
// start (by the ERP core from its settings, by HejriInitItems or from another
// table file) and is read without locking afterwards.
//
// The table file: UTF-16LE text without byte order mark, lines ended by CR LF.
// Empty lines and lines starting with "#" or ";" are skipped. Each data line is
// "yyyy-mm;days;yyyy-mm-dd": the Hijri month, its length (29 or 30) and, read
// on the first data line only, the Gregorian date of that month's first day.
// The first data line must be month 1; later months follow it in order.

#include "base/commons/HejriDates.h"
#include "base/commons/UniDates.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct THejriDateRec {
    TDateTime GregDate; // the month's first day
    Word Days = 0;      // 29 or 30
};

// A month table: entry k is month k mod 12 + 1 of year HejriYear + k div 12,
// each month starting the day after the one before ends.
class THejriItems : public TObject {
public:
    std::string ClassName() const override { return "THejriItems"; }

    Word HejriYear = 0;  // the Hijri year of the first entry
    TDateTime StartDate; // the first entry's first day
    std::vector<THejriDateRec> Items;
};

// The Hijri system of the registry: the table where it reaches, the
// arithmetic calendar elsewhere. English month names.
class THejriDateSystem : public TUniviersalDateSystem {
public:
    THejriDateSystem() : TUniviersalDateSystem("Hejri", "Hejri Islamic/Arabic Date system") {}
    std::string ClassName() const override { return "THejriDateSystem"; }

    TDateTime EncodeDate(Word Year, Word Month, Word Day) const override;
    void DecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day) const override;
    Word DaysInMonth(Word Year, Word Month) const override;
    // ERangeError outside 1 to 12.
    std::string MonthName(Word Month) const override;
    // Below 100 gains 1400, 100 to 999 gains 1000, larger years stay.
    Word CorrectYear(int32_t Year) const override;
};

namespace HejriUtils {

// The process-wide month table. Made on first use from DefaultHejriFile(), as
// LoadDefaultHejriFile reads it; empty (every Hijri date arithmetic) when that
// file is missing or refused, which is written to the Hijri log once.
THejriItems& HejriItems();

// The table's length of the month when the table covers it, else the
// arithmetic one.
Word HejriDaysInMonth(Word Year, Word Month);
// Through the table when it covers the month (a day past the month's end is
// held to its last day), else arithmetic.
TDateTime HejriEncodeDate(Word Year, Word Month, Word Day);
// Through the table when the day falls between the first day of its first
// month and the last day of its last month, else arithmetic.
void HejriDecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day);

// Fills Items from the arithmetic calendar: Years years before the present
// Hijri year up to the end of the Years - 1 years after it (24 * Years
// months). Returns the number of entries. The second form fills HejriItems
// with Years = 10.
int32_t HejriInitItems(THejriItems& Items, int32_t Years);
int32_t HejriInitItems();

// Reads a table file into Items (HejriItems in the second form). A file that
// is refused leaves Items as it was. A missing file raises Exception
// "File Not Found"; a bad first data line or day count raises Exception with
// a message saying what is wrong; an unreadable number in the first data line
// raises EConvertError.
void LoadHejriFile(const std::string& FileName, THejriItems& Items);
void LoadHejriFile(const std::string& FileName);
// Writes Items (HejriItems) as a table file, replacing the file.
void SaveHejriFile(const std::string& FileName, const THejriItems& Items);
void SaveHejriFile(const std::string& FileName);

// The table that ships with the programs: resource/hejri.txt in the folder of
// the running program (empty when that folder cannot be told).
std::string DefaultHejriFile();
// Reads FileName (the shipped table in the second form) into HejriItems as
// LoadHejriFile does, and checks it more closely, as a table kept by the
// system must be whole: every line names the month after the one before, a
// Gregorian date given on a later line is the day the months before lead to,
// and the file holds at least one month. A file that is missing, refused or
// not whole empties the table, so that every Hijri date comes from the
// arithmetic calendar, and is written to the Hijri log. Answers whether the
// table was read.
bool LoadDefaultHejriFile(const std::string& FileName);
bool LoadDefaultHejriFile();

// Where the failures of the shipped table are written: a program installs its
// log here when it starts. With none (or an empty one) they go to standard
// error.
using THejriLogProc = std::function<void(const std::string& Text)>;
void SetHejriLog(THejriLogProc Proc);

} // namespace HejriUtils
