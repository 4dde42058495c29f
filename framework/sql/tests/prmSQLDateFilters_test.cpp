// Date and time filters, typed-in conditions and the JSON filter: exact
// texts, the typed text that must add nothing, and the conditions run on
// PostgreSQL.

#include "framework/sql/prmSQL.h"

#include "framework/sql/tests/prmSQLPeers.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvDON.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using sqltest::TRows;
using sqltest::TScopedEngine;

TDateTime Day(Word Year, Word Month, Word DayOfMonth) {
    return rtl::EncodeDate(Year, Month, DayOfMonth);
}

// A time without a date is a fraction of a day, so it can stand alone as a time or be added to a
// Day: At(12, 0) is 0.5. Midnight is 0, which the filters take as not given.
TDateTime At(Word Hour, Word Minute) {
    return rtl::EncodeTime(Hour, Minute, 0, 0);
}

// Where is the exact condition text, with its leading space and the "\r" and indent that come
// before a joined condition.
struct TWhereCase {
    const char* Name;
    std::function<void(TSQLGather&)> Fill;
    const char* Where;
};

void CheckWhere(const TWhereCase& Case, const char* Before = "") {
    SCOPED_TRACE(Case.Name);
    TSQLGather gather("T");
    // Before stands for conditions the gather already holds, so a case can show how its own is
    // joined to them, or that it adds nothing.
    gather.Where = TSQLText::Trusted(Before);
    Case.Fill(gather);
    EXPECT_EQ(gather.Where, Case.Where);
}

TEST(prmSQLDateFilters, DateAndTimeTexts) {
    // With false the engine writes names without quotes, so the expected texts have a bare D, F
    // and T. The scope also keeps the choice of engine to this test.
    TScopedEngine scope(prmSQL::pgSQLEngine(false));
    // A date of 0 means the bound is not given. UniDates::FinalDate means no end when it stands
    // alone, so it adds nothing, but next to a lower bound it is written out as '3000-12-31'.
    const TDateTime jan1 = Day(2024, 1, 1), jan31 = Day(2024, 1, 31);
    // FilterDateTime cuts the lower bound to its day and stretches the upper one to 23:59:59,
    // while FilterBetweenDateTime keeps both times as given. A stored period F to T overlaps a
    // given one when T is not before its start and F not after its end. With only an upper date
    // the question becomes whether that date lies within F to T, unless the last argument forces
    // the overlap form; the open side is then filled with 1899-12-30, which is date 0, or with the
    // end of 9999.
    const TWhereCase cases[] = {
        {"date ex, lower only", [&](TSQLGather& g) { g.FilterDateEx("D", jan1, 0); }, " (D>='2024-01-01')"},
        {"date ex, upper at the final date", [&](TSQLGather& g) { g.FilterDateEx("D", 0, UniDates::FinalDate); }, ""},
        {"date ex, both with the final date", [&](TSQLGather& g) { g.FilterDateEx("D", jan1, UniDates::FinalDate); },
         " (D between '2024-01-01' and '3000-12-31')"},
        {"date ex, cast", [&](TSQLGather& g) { g.FilterDateEx("D", jan1, jan31, "and", true); },
         " (cast(D as Date) between '2024-01-01' and '2024-01-31')"},
        {"date ex, upper only", [&](TSQLGather& g) { g.FilterDateEx("D", 0, jan31); }, " (D<='2024-01-31')"},
        {"date-time, upper only", [&](TSQLGather& g) { g.FilterDateTime("D", 0, jan31); },
         " (D<='2024-01-31 23:59:59')"},
        {"date-time, both", [&](TSQLGather& g) { g.FilterDateTime("D", jan1, jan31); },
         " (D between '2024-01-01' and '2024-01-31 23:59:59')"},
        {"date-time, from only", [&](TSQLGather& g) { g.FilterDateTime("D", jan1 + 0.5, 0); }, " (D>='2024-01-01')"},
        {"date 0", [&](TSQLGather& g) { g.FilterDate("D", 0, ">=", "and"); }, ""},
        {"date at the final date", [&](TSQLGather& g) { g.FilterDate("D", UniDates::FinalDate); }, ""},
        {"date with time", [&](TSQLGather& g) { g.FilterDate("D", jan1 + 0.75, ">=", "and", true); },
         " (D>='2024-01-01 18:00:00')"},
        {"range date", [&](TSQLGather& g) { g.FilterRangeDate("D", jan1, jan31); },
         " (D>='2024-01-01')\r      and (D<='2024-01-31')"},
        {"to date-time", [&](TSQLGather& g) { g.FilterToDateTime("D", jan31); }, " (D<='2024-01-31 23:59:59')"},
        {"equal date-time", [&](TSQLGather& g) { g.FilterEqualDateTime("D", jan1); },
         " ( date_trunc('day', D) = '2024-01-01' )"},
        {"between date-time", [&](TSQLGather& g) { g.FilterBetweenDateTime("D", jan1 + 0.5, jan31); },
         " (D between '2024-01-01 12:00:00' and '2024-01-31 00:00:00')"},
        {"not date, both", [&](TSQLGather& g) { g.FilterNotDate("D", jan1, jan31); },
         " (D not between '2024-01-01' and '2024-01-31')"},
        {"not date, from", [&](TSQLGather& g) { g.FilterNotDate("D", jan1, 0); }, " (D<'2024-01-01')"},
        {"not date, to", [&](TSQLGather& g) { g.FilterNotDate("D", 0, jan31); }, " (D>'2024-01-31')"},
        {"date within a stored period", [&](TSQLGather& g) { g.FilterDateTime(jan1, "F", "T"); },
         " ('2024-01-01' between (date_trunc('day', F)) and (date_trunc('day', T) + (24*60*60 - 1) * interval '1 "
         "second'))"},
        {"time, midnight without a date is not given", [&](TSQLGather& g) { g.FilterTime("T", 0, 0); }, ""},
        {"time, both", [&](TSQLGather& g) { g.FilterTime("T", At(8, 30), At(17, 0)); },
         " (T between '08:30:00' and '17:00:00')"},
        {"time, from", [&](TSQLGather& g) { g.FilterTime("T", At(8, 30), 0); }, " (T >= '08:30:00')"},
        {"time, to", [&](TSQLGather& g) { g.FilterTime("T", 0, At(17, 0)); }, " (T <= '17:00:00')"},
        {"overlaps, both", [&](TSQLGather& g) { g.FilterOverlaps("F", "T", jan1, jan31, false, false); },
         " (T >= '2024-01-01' and F <= '2024-01-31')"},
        {"overlaps, both as date-times", [&](TSQLGather& g) { g.FilterOverlaps("F", "T", jan1, jan31, true, false); },
         " (T >= '2024-01-01 00:00:00' and F <= '2024-01-31 00:00:00')"},
        {"overlaps, upper only", [&](TSQLGather& g) { g.FilterOverlaps("F", "T", 0, jan31, false, false); },
         " ('2024-01-31 00:00:00' between F and T)"},
        {"overlaps, lower only forced", [&](TSQLGather& g) { g.FilterOverlaps("F", "T", jan1, 0, false, true); },
         " (T >= '2024-01-01 00:00:00' and F <= '9999-12-31 23:59:59')"},
        {"overlaps, upper only forced", [&](TSQLGather& g) { g.FilterOverlaps("F", "T", 0, jan31, false, true); },
         " (T >= '1899-12-30 00:00:00' and F <= '2024-01-31 00:00:00')"},
        {"overlaps, none", [&](TSQLGather& g) { g.FilterOverlaps("F", "T", 0, 0, false, true); }, ""},
    };
    for (const TWhereCase& c : cases)
        CheckWhere(c);
    // Joined to what the gather held.
    CheckWhere(
        {"joined", [&](TSQLGather& g) { g.FilterDateEx("D", jan1, 0, "or"); }, "(A=1)\r      or (D>='2024-01-01')"},
        "(A=1)");
    TSQLGather gather("T");
    // This call returns the condition as text, and an empty gather puts no connector before it.
    EXPECT_EQ(gather.SqlFormatDate("D", jan1, 0), " (D='2024-01-01')");
}

// Firebird's literals are written with the month first, so 31 January becomes '01/31/2024'. The
// upper bound is still stretched to the end of its day.
TEST(prmSQLDateFilters, FirebirdDateLiterals) {
    TScopedEngine scope(prmSQL::fbSQLEngine(false));
    TSQLGather gather("T");
    gather.FilterDateTime("D", Day(2024, 1, 1), Day(2024, 1, 31));
    EXPECT_EQ(gather.Where, " (D between '01/01/2024' and '01/31/2024 23:59:59')");
}

TEST(prmSQLDateFilters, CheckEquals) {
    struct TCase {
        const char* Typed;
        const char* Op;
        const char* Rest;
    };
    // Text without an operator counts as "=". "><" is turned into "<>", but "=>" is no operator:
    // it is read as "=" with ">" left as the value. "<<" is returned as it stands, and AddNumber
    // then adds nothing for it.
    const TCase cases[] = {
        {">=100", ">=", "100"}, {"<>abc", "<>", "abc"}, {"=x", "=", "x"},   {">5", ">", "5"},
        {"<5", "<", "5"},       {"><5", "<>", "5"},     {"<", "<", ""},     {"=>", "=", ">"},
        {"abc", "=", "abc"},    {"", "=", ""},          {"<<3", "<<", "3"}, {"<=-2", "<=", "-2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        // A copy that can be changed, because CheckEquals cuts the operator off its argument and
        // leaves the rest there for the second check.
        std::string value = c.Typed;
        EXPECT_EQ(TSQLGather::CheckEquals(value), c.Op);
        EXPECT_EQ(value, c.Rest);
    }
}

TEST(prmSQLDateFilters, TypedInTexts) {
    TScopedEngine scope(prmSQL::pgSQLEngine(false));
    // Typed text has to be a comparison and a value from start to end, or the where stays as it
    // was: "1;drop table T", "--1" and "nan" add nothing. AddAbsolute compares squares to ignore
    // the sign, so ">=3" becomes (N*N)>=9 and "<1+0.5" is worked out to 1.5 and gives 2.25.
    // AddLike knows only match and "<>"; with "<" or ">=" it adds nothing.
    const TWhereCase cases[] = {
        {"number", [](TSQLGather& g) { g.AddNumber("and", "N", ">=100"); }, "(A=1) and (N>=100)"},
        {"number, trimmed", [](TSQLGather& g) { g.AddNumber("or", "N", " 7 "); }, "(A=1) or (N=7)"},
        {"number, negative real", [](TSQLGather& g) { g.AddNumber("and", "N", "<>-2.5"); }, "(A=1) and (N<>-2.5)"},
        {"number, exponent", [](TSQLGather& g) { g.AddNumber("and", "N", "1e3"); }, "(A=1) and (N=1e3)"},
        {"number, empty", [](TSQLGather& g) { g.AddNumber("and", "N", ""); }, "(A=1)"},
        {"number, operator alone", [](TSQLGather& g) { g.AddNumber("and", "N", ">="); }, "(A=1)"},
        {"number, comment", [](TSQLGather& g) { g.AddNumber("and", "N", "--1"); }, "(A=1)"},
        {"number, statement after", [](TSQLGather& g) { g.AddNumber("and", "N", "1;drop table T"); }, "(A=1)"},
        {"number, not a comparison", [](TSQLGather& g) { g.AddNumber("and", "N", "<<3"); }, "(A=1)"},
        {"number, nan", [](TSQLGather& g) { g.AddNumber("and", "N", "nan"); }, "(A=1)"},
        {"absolute", [](TSQLGather& g) { g.AddAbsolute("and", "N", ">=3"); }, "(A=1) and ((N*N)>=9)"},
        {"absolute, expression", [](TSQLGather& g) { g.AddAbsolute("and", "N", "<1+0.5"); }, "(A=1) and ((N*N)<2.25)"},
        {"like", [](TSQLGather& g) { g.AddLike("and", "N", "ab'c"); }, "(A=1) and (N like '%ab''c%')"},
        {"not like", [](TSQLGather& g) { g.AddLike("or", "N", "<>x"); }, "(A=1) or ( not N like '%x%')"},
        {"like with <", [](TSQLGather& g) { g.AddLike("and", "N", "<x"); }, "(A=1)"},
        {"like with >=", [](TSQLGather& g) { g.AddLike("and", "N", ">=x"); }, "(A=1)"},
        {"data", [](TSQLGather& g) { g.AddData("and", "N", 5); }, "(A=1) and (N=5)"},
        {"date", [](TSQLGather& g) { g.AddDate("and", "D", ">=2024-02-01"); }, "(A=1) and (D>='2024-02-01')"},
        {"date, empty", [](TSQLGather& g) { g.AddDate("and", "D", "<="); }, "(A=1)"},
        {"date, not a date", [](TSQLGather& g) { g.AddDate("and", "D", ">=abc"); }, "(A=1)"},
        {"date, statement after", [](TSQLGather& g) { g.AddDate("and", "D", "2024-01-01';--"); }, "(A=1)"},
        {"no connector", [](TSQLGather& g) { g.AddData("", "N", 5); }, "(A=1)(N=5)"},
    };
    for (const TWhereCase& c : cases)
        CheckWhere(c, "(A=1)");
    // The connector is written only between two conditions, so on an empty where the "and" is left
    // out.
    CheckWhere({"empty where", [](TSQLGather& g) { g.AddNumber("and", "N", "<5"); }, "(N<5)"});

    TSQLText sql;
    // The first condition takes no connector, and the empty second one adds neither a connector
    // nor empty brackets.
    TSQLGather::AddAndOr(sql, "a=1", "and");
    TSQLGather::AddAndOr(sql, "", "and");
    TSQLGather::AddAndOr(sql, "b=2", "or");
    EXPECT_EQ(sql, "(a=1) or(b=2)");
    TSQLGather gather("T");
    EXPECT_EQ(gather.SqlFormatData("N", 4), " (N=4)");
    // The result also holds N=4 from the call before: these calls add to the gather and return all
    // of its conditions. A number of 0 is a real value here, unlike a date of 0.
    EXPECT_EQ(gather.SqlFormatNumber("M", 0, ">"), " (N=4)\r      and (M>0)");
}

TEST(prmSQLDateFilters, TypedHijriDate) {
    TScopedEngine scope(prmSQL::pgSQLEngine(false));
    // The calendar is shared state outside this test, so it has to be put back however the test
    // ends.
    auto& systems = UniDates::UniDate();
    // Checked before switching, so the test stops here with the calendar unchanged when the system
    // is not registered.
    ASSERT_NE(systems.Find("Hejri"), nullptr);
    systems.Switch("Hejri", "Gregorian");
    TSQLGather gather("T");
    // An exception from AddDate must not leave the Hijri calendar on, or later tests would read
    // their typed dates in it. The catch restores it and passes the error on; the normal path
    // restores it after the block.
    try {
        // The last day of 1445 is 6 July 2024 in the arithmetic calendar.
        gather.AddDate("and", "D", "<=1445-12-30");
    } catch (...) {
        systems.Switch("Gregorian", "Hejri");
        throw;
    }
    systems.Switch("Gregorian", "Hejri");
    // The date is typed in the user's calendar but written to the SQL as a Gregorian ISO date.
    EXPECT_EQ(gather.Where, "(D<='2024-07-06')");
}

TEST(prmSQLDateFilters, JsonFilter) {
    TScopedEngine scope(prmSQL::pgSQLEngine(false));
    std::unique_ptr<TDON_Object> json;
    // The value's type decides the condition: text becomes a like, a number or a boolean an
    // equality. Members that no call lists, such as "Skip", have no effect.
    kvDON::JsonParseString(json,
                           R"({"Name":"ab","Qty":5,"Active":true,"When":"2024-01-02","At":1704196800,)"
                           R"("X":null,"Skip":"zz","Bad name":"q"})",
                           {});
    ASSERT_NE(json, nullptr);
    TSQLGather gather("T");
    // The members are joined with "and" inside one group. The last argument only joins that group
    // to earlier conditions, and as there are none here, the "or" does not appear.
    gather.FilterParam({"Name", "Qty"}, json.get(), "or");
    EXPECT_EQ(gather.Where, " ( (Name like '%ab%') and (Qty=5))");

    TSQLGather dated("T");
    dated.Where = "(A=1)";
    // The second list names the members to read as dates. "When" is date text and gives an
    // equality, while "At" is a number of seconds and gives ">=" with its day. The null "X" and
    // the absent "Missing" are passed over, and the condition already held gets brackets of its
    // own before the group is joined.
    dated.FilterParam({"Active", "X", "When", "Missing", "At"}, {"When", "At"}, json.get(), "and");
    EXPECT_EQ(dated.Where, "((A=1)) and ( (Active = true) and (When='2024-01-02') and (At>='2024-01-02'))");

    // A member that fails still closes the group, and the error passes on.
    TSQLGather failing("T");
    // The space makes "Bad name" unfit as a field name, so the call throws, but only after "Name"
    // has been written.
    EXPECT_THROW(failing.FilterParam({"Name", std::string("Bad name")}, json.get(), "and"), ESQLTextError);
    // The bracket state is reset as well, so conditions added to the gather later do not land
    // inside the failed group.
    EXPECT_FALSE(failing.InBrackets);
    EXPECT_EQ(failing.Where, " ( (Name like '%ab%'))");
    TSQLGather none("T");
    // With no names, or with no object, nothing is written, not even an empty pair of brackets.
    none.FilterParam({}, json.get(), "and");
    none.FilterParam({"Name"}, nullptr, "and");
    EXPECT_EQ(none.Where, "");
}

TEST(prmSQLDateFilters, RunOnPostgreSQL) {
    KV_REQUIRE_PG();
    // This time names are quoted, because the table is created with quoted mixed-case names.
    TScopedEngine scope(prmSQL::pgSQLEngine(true));
    sqltest::TPGPeer peer;
    peer.Exec("create table \"Ev\" (\"ID\" int, \"D\" date, \"TS\" timestamp, \"T\" time, \"F\" date, \"TT\" date, "
              "\"N\" numeric, \"Name\" text)");
    // The two rows lie on either side of the limits tested: the first timestamp is 30 seconds
    // before the end of January, the second is midnight at the start of February. N is negative in
    // the first row to test the absolute filters.
    peer.Exec("insert into \"Ev\" values (1, '2024-01-01', '2024-01-31 23:59:30', '08:00', '2024-01-01', "
              "'2024-01-10', -3, 'ab'), (2, '2024-02-15', '2024-02-01', '18:00', '2024-02-01', '2024-02-28', 5, 'cd')");
    struct TCase {
        const char* Name;
        std::function<void(TSQLGather&)> Fill;
        TRows IDs;
    };
    // For "whole last day" an upper bound of 31 January keeps 23:59:30 of that day and leaves out
    // midnight after it. "within period" asks for 10 January, the last day of row 1's period,
    // which still counts. In the absolute cases ">4" compares 9 and 25 with 16 and keeps row 2,
    // while ">=3" compares with 9 and keeps both. The refused number adds no condition, so both
    // rows come back, and the cases after it still find their rows because the typed delete never
    // ran.
    const TCase cases[] = {
        {"whole last day", [](TSQLGather& g) { g.FilterDateTime("TS", 0, Day(2024, 1, 31)); }, {{"1"}}},
        {"open end kept", [](TSQLGather& g) { g.FilterDateEx("D", Day(2024, 2, 1), UniDates::FinalDate); }, {{"2"}}},
        {"time", [](TSQLGather& g) { g.FilterTime("T", At(7, 0), At(9, 0)); }, {{"1"}}},
        {"overlap",
         [](TSQLGather& g) { g.FilterOverlaps("F", "TT", Day(2024, 1, 5), Day(2024, 1, 6), false, false); },
         {{"1"}}},
        {"contains", [](TSQLGather& g) { g.FilterOverlaps("F", "TT", 0, Day(2024, 2, 10), false, false); }, {{"2"}}},
        {"forced", [](TSQLGather& g) { g.FilterOverlaps("F", "TT", Day(2024, 1, 20), 0, true, true); }, {{"2"}}},
        {"within period", [](TSQLGather& g) { g.FilterDateTime(Day(2024, 1, 10), "F", "TT"); }, {{"1"}}},
        {"equal day", [](TSQLGather& g) { g.FilterEqualDateTime("TS", Day(2024, 2, 1)); }, {{"2"}}},
        {"not date", [](TSQLGather& g) { g.FilterNotDate("D", Day(2024, 1, 1), Day(2024, 1, 31)); }, {{"2"}}},
        {"between date-times",
         [](TSQLGather& g) { g.FilterBetweenDateTime("TS", Day(2024, 1, 31) + At(23, 59), Day(2024, 2, 1)); },
         {{"1"}, {"2"}}},
        {"absolute", [](TSQLGather& g) { g.AddAbsolute("and", "N", ">4"); }, {{"2"}}},
        {"absolute, both", [](TSQLGather& g) { g.AddAbsolute("and", "N", ">=3"); }, {{"1"}, {"2"}}},
        {"number", [](TSQLGather& g) { g.AddNumber("and", "N", "<0"); }, {{"1"}}},
        {"number refused", [](TSQLGather& g) { g.AddNumber("and", "N", "<0;delete from \"Ev\""); }, {{"1"}, {"2"}}},
        {"not like", [](TSQLGather& g) { g.AddLike("and", "Name", "<>a"); }, {{"2"}}},
        {"typed date", [](TSQLGather& g) { g.AddDate("and", "D", ">2024-01-01"); }, {{"2"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSQLGather gather("Ev");
        gather.RegisterField("ID");
        c.Fill(gather);
        // Registered after the case's own filters for every case, so results with two rows come in
        // a fixed order.
        gather.RegisterOrder("ID");
        const TSQLText sql = gather.MakeSelectSQL();
        SCOPED_TRACE(sql.str());
        EXPECT_EQ(peer.Query(sql.View()), c.IDs);
    }
}

} // namespace
