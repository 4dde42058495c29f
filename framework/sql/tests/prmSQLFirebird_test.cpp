// The Firebird dialect's text run on the embedded Firebird engine (isql-fb
// on a database file): row limits with "first", numeric Booleans,
// month-first dates and literals of hostile values.

#include "framework/sql/prmSQL.h"

#include "framework/sql/tests/prmSQLPeers.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

namespace {

// The tests gather one script as text, hand it to Run and search what isql-fb prints. Each test
// has its own directory and database file, so rows do not leak between tests. Run starts a new
// process each time, so a script has to begin with Connect; only the creating script in SetUp does
// without it.
class prmSQLFirebird : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test reaches Run without
        // the tool.
        if (!kvtest::HaveTool("isql-fb")) GTEST_SKIP() << "isql-fb is not installed";
        // The names are quoted here because Firebird folds unquoted names to upper case, while the
        // fixture's dialect writes them quoted and in mixed case.
        Run("create database '" + File +
            "' default character set UTF8;\n"
            "create table \"T\" (\"ID\" int, \"Flag\" smallint, \"DayOf\" date, \"Txt\" varchar(100));\n"
            "commit;\n");
    }

    // What isql printed for the script, as "name value" lines; a failed
    // statement fails the test.
    std::string Run(const std::string& Script) {
        int status = 0;
        // List mode prints a column per line with its name in front, the form the tests search
        // for. The -m switch brings error messages into the same output, and -bail stops at the
        // first error, so later statements do not run on a half-done state.
        const std::string output =
            kvtest::RunTool({"isql-fb", "-q", "-m", "-bail", "-ch", "UTF8"}, "set list on;\n" + Script, status);
        EXPECT_EQ(output.find("Statement failed"), std::string::npos) << output << "\nscript:\n" << Script;
        EXPECT_EQ(status, 0) << output;
        return output;
    }
    std::string Connect() const { return "connect '" + File + "';\n"; }

    // Dir has to be declared before File, whose initializer calls it.
    kvtest::TempDir Dir;
    std::string File = Dir.File("test.fdb");
    sqltest::TScopedEngine Scope{prmSQL::fbSQLEngine(true)};
};

TEST_F(prmSQLFirebird, FirstRowsBooleansAndDatesRun) {
    TprmSQLScriptBuffer insert;
    for (int id = 1; id <= 3; ++id) {
        insert.Write("insert into \"T\" values (");
        // The true argument writes the comma after the value, so the last value of a row goes
        // without it.
        insert.WriteSQLData(id, true);
        insert.WriteSQLText(TSQLText::Trusted(prmSQL::DBBool(id != 2)), true);
        // A date counts days, so adding id - 1 gives March 30, March 31 and April 1 for ids 1 to
        // 3, across the end of a month.
        insert.WriteSQLData(TDateTime(rtl::EncodeDate(2024, 3, 30).Value + id - 1), true);
        insert.WriteSQLData("row");
        insert.Writeln(");");
    }
    TSQLGather gather("T");
    gather.RegisterField("ID");
    gather.RegisterField("DayOf");
    gather.FilterBool("Flag", true);
    // Row 1 fails on the date and row 2 on the flag, so only row 3 is left. The custom text is not
    // built from a registered name and has to bring its own quotes.
    gather.FilterCustom("\"DayOf\" >= " + prmSQL::DateToSqlDate(rtl::EncodeDate(2024, 3, 31)));
    gather.RegisterOrder("ID");
    gather.RegisterLimit(1);
    gather.RegisterSkip(7); // not written in this dialect
    const TSQLText select = gather.MakeSelectSQL();
    EXPECT_EQ(select.View().substr(0, 17), "select  first 1 \r");
    const std::string output = Run(Connect() + insert.GetAsString() + "commit;\n" + select.str() + ";\n");
    // The blanks belong to the searched text: isql pads the column name to 32 characters before
    // the value.
    EXPECT_NE(output.find("ID                              3"), std::string::npos) << output;
    EXPECT_NE(output.find("DayOf                           2024-04-01"), std::string::npos) << output;
    EXPECT_EQ(output.find("ID                              1"), std::string::npos) << output;
}

TEST_F(prmSQLFirebird, HostileLiteralsFindTheirOwnRow) {
    const std::string values[] = {"O'Brien's", "'); drop table \"T\"; --", "back\\slash", "محمد", "C++", ".*["};
    std::string script = Connect();
    int id = 0;
    // The rows are all inserted before the first select, so a filter that matches too much has
    // other rows to hit.
    for (const std::string& value : values) {
        TprmSQLScriptBuffer insert;
        insert.Write("insert into \"T\" (\"ID\", \"Txt\") values (");
        insert.WriteSQLData(++id, true);
        insert.WriteSQLData(value);
        insert.Writeln(");");
        script += insert.GetAsString();
    }
    script += "commit;\n";
    id = 0;
    for (const std::string& value : values) {
        TSQLGather gather("T");
        // The alias carries the id, so the output tells which select found a row. Both filters
        // below must accept the value: once as an exact literal and once inside a like pattern.
        gather.RegisterField("ID", false, "Found" + std::to_string(++id));
        gather.FilterText("Txt", value);
        gather.FilterLike("Txt", value);
        script += gather.MakeSelectSQL().str() + ";\n";
    }
    const std::string output = Run(script);
    for (id = 1; id <= static_cast<int>(std::size(values)); ++id) {
        SCOPED_TRACE(values[id - 1]);
        const std::string line = "Found" + std::to_string(id);
        const size_t at = output.find(line);
        // This must stop the test: with at equal to npos, the position computed below would wrap
        // round and read from an unrelated place.
        ASSERT_NE(at, std::string::npos) << output;
        EXPECT_EQ(std::stoi(output.substr(at + line.size())), id);
    }
}

// A process talking PostgreSQL writes a script for a Firebird database: the
// buffer set to Firebird's dialect quotes a backslash as Firebird reads it
// (PostgreSQL's E'...' form is no Firebird literal).
TEST_F(prmSQLFirebird, AScriptForFirebirdFromAPostgreSQLProcessQuotesForFirebird) {
    // This scope lies over the fixture's Firebird one, so only the buffer's own SetEngine can
    // bring the Firebird form back.
    const sqltest::TScopedEngine postgres(prmSQL::pgSQLEngine(true));
    const std::string values[] = {"C:\\till\\new", "O'Hara\\", "\\'); drop table \"T\"; --"};
    std::string script = Connect();
    int id = 0;
    for (const std::string& value : values) {
        TprmSQLScriptBuffer insert;
        // The dialect is set before the first write, so every literal of this row is written under
        // it.
        insert.SetEngine(prmSQL::fbSQLEngine(true));
        insert.Write("insert into \"T\" (\"ID\", \"Txt\") values (");
        insert.WriteSQLData(++id, true);
        insert.WriteSQLData(value);
        insert.Writeln(");");
        EXPECT_EQ(insert.GetAsString().find("E'"), std::string::npos) << insert.GetAsString();
        script += insert.GetAsString();
    }
    // The select is spelled out by hand, so the PostgreSQL dialect in force has no part in it.
    script += "commit;\nselect \"ID\", \"Txt\" from \"T\" order by \"ID\";\n";
    const std::string output = Run(script);
    for (const std::string& value : values)
        EXPECT_NE(output.find(value), std::string::npos) << value << "\n" << output;
}

TEST_F(prmSQLFirebird, MonthFirstDateFiltersRun) {
    // The new column is committed before the inserts that name it.
    std::string script = Connect() + "alter table \"T\" add \"At\" timestamp;\ncommit;\n";
    for (int id = 1; id <= 3; ++id) {
        TprmSQLScriptBuffer insert;
        // Ids 1 to 3 fall on January 31, February 1 and February 2; the 0.75 added for "At" is
        // 18:00 on that day.
        const TDateTime day = rtl::EncodeDate(2024, 1, 30).Value + id;
        insert.Write("insert into \"T\" (\"ID\", \"DayOf\", \"At\") values (");
        insert.WriteSQLData(id, true);
        insert.WriteSQLData(day, true);
        insert.WriteSQLData(TDateTime(day.Value + 0.75), true, false);
        insert.Writeln(");");
        script += insert.GetAsString();
    }
    script += "commit;\n";
    TSQLGather range("T");
    range.RegisterField("ID", false, "InRange");
    // Row 2 lies exactly on the lower bound and must be found, so the range includes its ends; row
    // 1, a day earlier, must not.
    range.FilterDateEx("DayOf", rtl::EncodeDate(2024, 2, 1), rtl::EncodeDate(2024, 2, 29));
    // Day 29 makes the order visible: read day first, 02/29/2024 would be no date.
    EXPECT_NE(range.Where.View().find("'02/01/2024' and '02/29/2024'"), std::string_view::npos);
    TSQLGather lastDay("T");
    lastDay.RegisterField("ID", false, "ToLastDay");
    // The upper end is 19:12 on January 31, so row 1 at 18:00 is inside and row 2, a day later, is
    // outside.
    lastDay.FilterBetweenDateTime("At", rtl::EncodeDate(2024, 1, 31), rtl::EncodeDate(2024, 1, 31) + 0.8);
    script += range.MakeSelectSQL().str() + ";\n" + lastDay.MakeSelectSQL().str() + ";\n";
    const std::string output = Run(script);
    EXPECT_NE(output.find("InRange                         2"), std::string::npos) << output;
    EXPECT_NE(output.find("InRange                         3"), std::string::npos) << output;
    EXPECT_EQ(output.find("InRange                         1"), std::string::npos) << output;
    EXPECT_NE(output.find("ToLastDay                       1"), std::string::npos) << output;
    EXPECT_EQ(output.find("ToLastDay                       2"), std::string::npos) << output;
}

} // namespace
