/*
 * Runs the settings store against a SQLite database and the date helpers against a fixed current
 * day. The settings tests share one setup: a table is created, a trigger on it counts updates, and
 * the store is built over a transaction on the same connection, so a test can check both what a
 * read returns and which statements reached the table. One test leaves the table out to pin down
 * what the store does without it. The date tests need no database; they pass the current day in,
 * so their results do not depend on the clock.
 */
#include "framework/database/kvHelpers.h"

#include "framework/database/tests/prmDBTesting.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using prmdbtest::TSQLiteDatabase;

namespace {

// The SQLite dialect of the settings table, as the SQLite scriptor gives it:
// names in double quotes, the table looked up in sqlite_master.
class TTestIni : public TprmCustomDBIni {
public:
    using TprmCustomDBIni::TprmCustomDBIni;
    std::string DBName(const std::string& Name) const override { return "\"" + Name + "\""; }
    // TableName has to arrive without the quotes that DBName adds, because sqlite_master stores
    // the bare name and the comparison is by value.
    bool IsTableExists(const std::string& TableName) override {
        std::unique_ptr<TkvcSQLCommand> command =
            Transaction()->CreateCommand("select count(*) from sqlite_master where type = 'table' and name = ?name");
        kvFields::WriteAsString(command->Param("name"), TableName);
        command->Execute(true);
        // A count gives one row even when nothing matches, so Items(0) can be read without
        // checking for a row first.
        return kvFields::ReadAsInteger(command->Fields()->Items(0)) > 0;
    }
};

// A SQLite file with the table System (SysSection, SysIdent, SysValue) and a
// count of the updates made to it.
struct TIniDatabase : TSQLiteDatabase {
    // The order matters: the trigger can only be created on an existing table, and the table has
    // to be there before Ini looks for it, since that lookup is not repeated.
    TIniDatabase() {
        Execute(R"(create table "System" ("SysSection" text, "SysIdent" text, "SysValue" text))");
        Execute("create table updates (n integer)");
        // SQLite fires this once per updated row and not for inserts. The first write of a key
        // therefore leaves updates empty, and a later change of its value adds one row.
        Execute(R"(create trigger counted after update on "System" begin insert into updates values (1); end)");
        Transaction = Connection->CreateTransaction();
        Ini = rtl::New<TTestIni>(Transaction.get(), "System", "Sys");
    }
    // Ini works through a raw pointer to this transaction. Members are destroyed in reverse order,
    // so Ini goes first, then the transaction, then the base with its connection; swapping the two
    // declarations would leave Ini with a dangling pointer.
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    std::unique_ptr<TTestIni> Ini;
};

// Copies the list into a vector so that a test can sort it and compare it whole, with the elements
// printed on a mismatch.
std::vector<std::string> Lines(const TStrings& Strings) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < Strings.Count(); ++i)
        lines.push_back(Strings.Get(i));
    return lines;
}

// A day in a leap year: a missing year makes February end on the 29th, a missing month becomes 3
// and a missing day 15.
const TDateTime Today = rtl::EncodeDate(2024, 3, 15);

} // namespace

TEST(TprmCustomDBIni, WithoutTheTableReadsGiveDefaultsAndWritesDoNothing) {
    TSQLiteDatabase db;
    std::unique_ptr<TkvcSQLTransaction> transaction = db.Connection->CreateTransaction();
    auto ini = rtl::New<TTestIni>(transaction.get(), "System", "Sys");
    EXPECT_FALSE(ini->TableExist());
    EXPECT_EQ(ini->TableName(), "\"System\"");
    EXPECT_EQ(ini->DBValueField(), "\"SysValue\"");
    EXPECT_EQ(ini->ReadString("System", "Version", "none"), "none");
    EXPECT_EQ(ini->ReadInteger("System", "Version", 7), 7);
    ini->WriteString("System", "Version", "2");
    ini->EraseSection("System");
    TStringList sections;
    // The old entry shows that ReadSections empties the list even when there is no table to read
    // from.
    sections.Add("stale");
    ini->ReadSections(sections);
    EXPECT_EQ(sections.Count(), 0);
    EXPECT_FALSE(ini->SectionExists("System"));
    // The one statement that runs anyway reports the missing table.
    EXPECT_ANY_THROW(ini->ValueExists("System", "Version"));
    // Nothing was written: the table made now is empty.
    db.Execute(R"(create table "System" ("SysSection" text, "SysIdent" text, "SysValue" text))");
    EXPECT_EQ(db.Scalar(R"(select count(*) from "System")"), "0");
    // Whether the table exists was decided once.
    EXPECT_EQ(ini->ReadString("System", "Version", "none"), "none");
}

TEST(TprmCustomDBIni, WritingTheStoredValueAgainIssuesNoUpdate) {
    TIniDatabase db;
    ASSERT_TRUE(db.Ini->TableExist());
    // The first write inserts the row. The second finds the same value stored and leaves the row
    // alone, so the count stays 0; only the change to "2" updates it, and the table still holds
    // one row.
    db.Ini->WriteString("System", "Version", "1");
    db.Ini->WriteString("System", "Version", "1");
    EXPECT_EQ(db.Scalar("select count(*) from updates"), "0");
    db.Ini->WriteString("System", "Version", "2");
    EXPECT_EQ(db.Scalar("select count(*) from updates"), "1");
    EXPECT_EQ(db.Ini->ReadString("System", "Version", ""), "2");
    EXPECT_EQ(db.Scalar(R"(select count(*) from "System")"), "1");
    // A section or ident holding quotes is a bound value like any other.
    db.Ini->WriteString("it's", "a\"b", "x");
    EXPECT_EQ(db.Ini->ReadString("it's", "a\"b", ""), "x");
    std::string value;
    EXPECT_TRUE(db.Ini->ValueExists("it's", "a\"b", value));
    EXPECT_EQ(value, "x");
    // A marker value: when the ident is not found, the out parameter must keep what the caller had
    // in it.
    value = "kept";
    EXPECT_FALSE(db.Ini->ValueExists("it's", "other", value));
    EXPECT_EQ(value, "kept");
}

TEST(TprmCustomDBIni, TypedValuesReadBackAndBadTextGivesTheDefault) {
    TIniDatabase db;
    TTestIni& ini = *db.Ini;
    // Idents differ by case, so "hex" and "HEX" are two rows. The prefix is accepted in either
    // case: 0x1F is 16 + 15 = 31 and 0X10 is 16.
    ini.WriteString("S", "hex", "0x1F");
    ini.WriteString("S", "HEX", "0X10");
    ini.WriteString("S", "word", "abc");
    // A prefix with no digits after it is not a number, so the read below falls back to its
    // default, just as "abc" does.
    ini.WriteString("S", "short", "0x");
    EXPECT_EQ(ini.ReadInteger("S", "hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("S", "HEX", 0), 16);
    EXPECT_EQ(ini.ReadInteger("S", "word", -5), -5);
    EXPECT_EQ(ini.ReadInteger("S", "short", -5), -5);
    ini.WriteInteger("S", "n", -42);
    EXPECT_EQ(ini.ReadString("S", "n", ""), "-42");
    ini.WriteBool("S", "on", true);
    EXPECT_EQ(ini.ReadString("S", "on", ""), "1");
    EXPECT_TRUE(ini.ReadBool("S", "on", false));
    EXPECT_TRUE(ini.ReadBool("S", "missing", true));
    EXPECT_FALSE(ini.ReadBool("S", "word", false));
    ini.WriteFloat("S", "f", 2.5);
    EXPECT_EQ(ini.ReadFloat("S", "f", 0), 2.5);
    EXPECT_EQ(ini.ReadFloat("S", "word", 1.5), 1.5);
    ini.WriteDate("S", "d", Today);
    EXPECT_EQ(ini.ReadDate("S", "d", TDateTime(0.0)).Value, Today.Value);
    EXPECT_EQ(ini.ReadDateTime("S", "word", TDateTime(3.0)).Value, 3.0);

    TMemoryStream out;
    const Byte bytes[] = {0x00, 0xAB, 0x7F, 0xFF};
    out.WriteBuffer(bytes, sizeof bytes);
    // Writing starts at the stream's position, not at its beginning. The first byte, 0x00, is
    // skipped and the other three become the six hex digits AB7FFF.
    out.SetPosition(1);
    ini.WriteBinaryStream("S", "blob", out);
    EXPECT_EQ(ini.ReadString("S", "blob", ""), "AB7FFF");
    TMemoryStream in;
    // The target already holds one byte and stands at position 1. Reading adds three bytes there,
    // giving size 1 + 3 = 4, and puts the position back to 1, so the caller can read the new bytes
    // straight away.
    in.WriteBuffer(bytes, 1);
    EXPECT_EQ(ini.ReadBinaryStream("S", "blob", in), 3);
    EXPECT_EQ(in.Position(), 1);
    EXPECT_EQ(in.Size(), 4);
    EXPECT_EQ(ini.ReadBinaryStream("S", "missing", in), 0);
}

TEST(TprmCustomDBIni, SectionsAreListedFilteredAndErased) {
    TIniDatabase db;
    TTestIni& ini = *db.Ini;
    for (const char* section : {"Print", "PrintSetup", "printer", "Reports"})
        ini.WriteString(section, "a", "1");
    ini.WriteString("Print", "b", "2");
    TStringList list;
    // The filter is a prefix that ignores case: "printer" matches "Print" and "Reports" does not.
    // The result is sorted before comparing, so the test does not depend on the order of the rows.
    ini.ReadSections("Print", list);
    std::vector<std::string> sections = Lines(list);
    std::sort(sections.begin(), sections.end());
    EXPECT_EQ(sections, (std::vector<std::string>{"Print", "PrintSetup", "printer"}));
    // Print has two rows but counts once, and the three names left by the filtered call are
    // replaced, which makes 4 rather than 5 or 7.
    ini.ReadSections(list);
    EXPECT_EQ(list.Count(), 4);
    ini.ReadSection("Print", list);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b"}));
    ini.ReadSectionValues("Print", list);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a=1", "b=2"}));
    EXPECT_TRUE(ini.SectionExists("Reports"));
    ini.DeleteKey("Print", "a");
    EXPECT_FALSE(ini.ValueExists("Print", "a"));
    EXPECT_TRUE(ini.ValueExists("Print", "b"));
    ini.EraseSection("Reports");
    EXPECT_FALSE(ini.SectionExists("Reports"));
}

// --- date texts -------------------------------------------------------------------------------------

TEST(kvHelpersDates, TheSeparatorIsTheFirstCharacterThatIsNoDigit) {
    EXPECT_EQ(kvHelpers::udtDateSeparator("15/03/2024"), '/');
    EXPECT_EQ(kvHelpers::udtDateSeparator("15.3"), '.');
    // With no character but digits, or no text at all, the separator falls back to '-'.
    EXPECT_EQ(kvHelpers::udtDateSeparator("2024"), '-');
    EXPECT_EQ(kvHelpers::udtDateSeparator(""), '-');
}

TEST(kvHelpersDates, APartlyTypedDateIsCompletedFromToday) {
    struct TCase {
        const char* Typed;
        const char* Completed;
    };
    // Missing parts come from today, joined by the separator found. A day of 0 becomes today's 15
    // and a month of 13 today's 3, while a day past the month's end is cut to it: 31/2 gives
    // 29/2/2024. Two-digit years go to either century, 24 to 2024 and 99 to 1999. Text before the
    // first number is kept and does not count as the separator, so "x12" is completed with '-'.
    const TCase cases[] = {
        {"5", "5-3-2024"},          {"31/2", "29/2/2024"},         {"x12", "x12-3-2024"},  {"", "15-3-2024"},
        {"0/7", "15/7/2024"},       {"5/13/24", "5/3/2024"},       {"5/6/99", "5/6/1999"}, {"1.1.2023", "1.1.2023"},
        {"31/4/2025", "30/4/2025"}, {"Date: 7", "Date: 7-3-2024"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        EXPECT_EQ(kvHelpers::udtCompleteDate(c.Typed, Today), c.Completed);
    }
}

TEST(kvHelpersDates, DayFirstTextReadsAsADate) {
    // Here a month of 13 is cut to 12, whereas udtCompleteDate puts today's month in its place.
    EXPECT_EQ(kvHelpers::udtStrToDate("31/13/2024", false, Today).Value, rtl::EncodeDate(2024, 12, 31).Value);
    EXPECT_EQ(kvHelpers::udtStrToDate("", true, Today).Value, Today.Value);
    EXPECT_EQ(kvHelpers::udtStrToDate("30/2", true, Today).Value, rtl::EncodeDate(2024, 2, 29).Value);
    Word year = 0, month = 0, day = 0;
    // A zero day or month becomes 1 here, unlike in udtCompleteDate, where "0/7" takes today's
    // day. Only the missing year comes from today.
    kvHelpers::udtStrToDate("0/0", year, month, day, true, Today);
    EXPECT_EQ(day, 1);
    EXPECT_EQ(month, 1);
    EXPECT_EQ(year, 2024);
    // Without today the defaults come from the date 0 (30 December 1899).
    kvHelpers::udtStrToDate("7", year, month, day, false, Today);
    EXPECT_EQ(year, 1899);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(day, 7);
}

TEST(kvHelpersDates, DatesAreWrittenDayFirstWithTwoDigitsAndAnOptionalTime) {
    // Day, month, hour, minute and second all have one digit, so each shows its leading zero.
    const TDateTime date = rtl::EncodeDateTime(2024, 3, 5, 9, 7, 3, 0);
    EXPECT_EQ(kvHelpers::udtDateToStr(date, '/', ' ', false), "05/03/2024");
    EXPECT_EQ(kvHelpers::udtDateToStr(date, '/', ' ', true), "05/03/2024 09:07:03");
    EXPECT_EQ(kvHelpers::udtDateToStr(date, '-', 'T', true), "05-03-2024T09:07:03");
}

TEST(kvHelpersDates, RangesOverlapOnlyWhenTheyShareTime) {
    // The first range ends at 2, where the second begins; a shared end point is no overlap.
    EXPECT_FALSE(kvHelpers::IsDateTimeOverlap(1, 2, 2, 3));
    EXPECT_TRUE(kvHelpers::IsDateTimeOverlap(1, 3, 2, 4));
    // The overlap is the earlier end minus the later start, in days: 3 - 2 = 1, then 4 - 2 = 2 for
    // the contained range. For 5 to 6 against 1 to 2 this would be 2 - 5 = -3, and the result is 0
    // instead.
    EXPECT_EQ(kvHelpers::DateTimeOverlap(1, 3, 2, 4), 1.0);
    EXPECT_EQ(kvHelpers::DateTimeOverlap(1, 10, 2, 4), 2.0);
    EXPECT_EQ(kvHelpers::DateTimeOverlap(5, 6, 1, 2), 0.0);
    // Counting months this way makes neighbouring months differ by 1 across a year's end: December
    // 2024 is 24300 and January 2025 is 24301.
    EXPECT_EQ(kvHelpers::MonthsOfDate(rtl::EncodeDate(2024, 3, 5)), 2024 * 12 + 3);
}
