/*
 * Runs JSON texts through TprmJsonCommand and interval texts through TpgInterval, without a
 * database. A JSON text takes the place of the SQL: once executed, its rows and fields are read
 * through the same calls as a query result, which is why the prmDB helpers work on it too. The
 * interval cases parse a text, compare its parts and write it back.
 */
#include "framework/database/prmPostgre.h"

#include "framework/database/prmDB.h"

#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::unique_ptr<TprmJsonCommand> JsonCommand(const std::string& Text) {
    auto command = rtl::New<TprmJsonCommand>();
    command->SetSQLText(Text);
    return command;
}

// The defaulted comparison covers name and type, so comparing two vectors of it also checks the
// number and order of the columns.
struct TColumn {
    std::string Name;
    TkvDataType Type;
    bool operator==(const TColumn&) const = default;
};

std::vector<TColumn> ColumnsOf(TkvcCommand& Command) {
    std::vector<TColumn> columns;
    for (const TkvcColumn* column : Command.Columns())
        columns.push_back({column->Name(), column->DataType()});
    return columns;
}

std::string Text(TkvcCommand& Command, const char* Name) {
    return kvFields::ReadAsString(Command.Field(Name));
}

} // namespace

TEST(TprmJsonCommand, AnObjectIsOneRowWithColumnsTypedByTheirValues) {
    std::unique_ptr<TprmJsonCommand> command = JsonCommand(R"({"a":"x","n":2.34567,"ok":true})");
    ASSERT_TRUE(command->Execute(true));
    EXPECT_TRUE(command->Active());
    EXPECT_EQ(ColumnsOf(*command), (std::vector<TColumn>{{"a", dtString}, {"n", dtFloat}, {"ok", dtBoolean}}));
    EXPECT_EQ(Text(*command, "a"), "x");
    // The number is rounded to four decimals: 2.34567 reads as 2.3457.
    EXPECT_EQ(kvFields::ReadAsDouble(command->Field("n")), 2.3457);
    EXPECT_TRUE(kvFields::ReadAsBoolean(command->Field("ok")));
    EXPECT_FALSE(command->Next());
    EXPECT_TRUE(prmDB::Eof(*command));
}

TEST(TprmJsonCommand, AnArrayIsOneRowPerElementWithTheColumnsOfTheFirst) {
    std::unique_ptr<TprmJsonCommand> command = JsonCommand(R"([{"id":1,"name":"a"},{"id":2,"other":null}])");
    std::vector<std::string> rows;
    while (command->Fetch())
        rows.push_back(Text(*command, "id") + "/" + Text(*command, "name") + "/" +
                       rtl::IntToStr(kvFields::ReadAsInteger(command->Field("name"))));
    // The columns come from the first element alone. The second has no "name", so that reads as ""
    // and 0, and its "other" gets no column. The text "a" read as an integer gives 0 and does not
    // raise.
    EXPECT_EQ(rows, (std::vector<std::string>{"1/a/0", "2//0"}));
}

TEST(TprmJsonCommand, NestedObjectsAndArraysBecomePathColumns) {
    std::unique_ptr<TprmJsonCommand> command =
        JsonCommand(R"({"m":{"a":1,"b":"t"},"l":[{"k":"p"},{"k":"q"}],"e":[],"z":null})");
    ASSERT_TRUE(command->Execute(true));
    // An object gives a column with its whole JSON text and one more per member. An array gives
    // columns for the paths into its elements but none of its own, so the empty "e" leaves no
    // trace. The null "z" is typed as a string.
    EXPECT_EQ(ColumnsOf(*command), (std::vector<TColumn>{{"m", dtString},
                                                         {"m.a", dtFloat},
                                                         {"m.b", dtString},
                                                         {"l[0].k", dtString},
                                                         {"l[1].k", dtString},
                                                         {"z", dtString}}));
    EXPECT_EQ(Text(*command, "m"), R"({"a":1,"b":"t"})");
    EXPECT_EQ(Text(*command, "m.a"), "1");
    EXPECT_EQ(Text(*command, "l[1].k"), "q");
    // A JSON null is no null field: it reads as "".
    EXPECT_FALSE(command->Field("z")->GetIsNull());
    EXPECT_EQ(Text(*command, "z"), "");
    const Variant one(1);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { command->Field("m.a")->SetValue(one); }), "msgErrorSetField");
}

TEST(TprmJsonCommand, TextWithoutRowsRunsWithoutRows) {
    // Broken JSON and the empty text behave like an empty array: no exception, just no rows and a
    // command that is done.
    for (const char* text : {"[]", "42", "\"s\"", "null", "{not json", ""}) {
        SCOPED_TRACE(text);
        std::unique_ptr<TprmJsonCommand> command = JsonCommand(text);
        EXPECT_FALSE(command->Execute(true));
        EXPECT_TRUE(command->GetDone());
    }
}

TEST(TprmJsonCommand, ClosingFreesTheDocument) {
    std::unique_ptr<TprmJsonCommand> command = JsonCommand(R"({"a":1})");
    ASSERT_TRUE(command->Execute(true));
    ASSERT_NE(command->DataObject(), nullptr);
    // Close drops the parsed document but keeps the text, so a new Execute can parse it again.
    command->Close();
    EXPECT_FALSE(command->Active());
    EXPECT_EQ(command->DataObject(), nullptr);
    EXPECT_EQ(command->DataArray(), nullptr);
    // Executed again, it reads the text anew from the first row.
    ASSERT_TRUE(command->Execute(true));
    EXPECT_EQ(Text(*command, "a"), "1");
}

TEST(TprmJsonCommand, TheCommandHelpersWorkOnIt) {
    std::unique_ptr<TprmJsonCommand> command = JsonCommand(R"([{"a":1,"b":"x;y"},{"a":2,"b":"z"}])");
    ASSERT_TRUE(command->Execute(true));
    // Every value is followed by a semicolon, also the last of a line, and the last line has no
    // line break. "x;y" is quoted because it contains the separator.
    EXPECT_EQ(prmDB::ExportCSV(*command), "a;b;\r\n1;\"x;y\";\r\n2;z;");
    // Executed anew before each helper, so that each one starts at the first row.
    ASSERT_TRUE(command->Execute(true));
    EXPECT_EQ(pmpClasses::JsonText(prmDB::AsJsonArray(*command).get()), R"([{"a":1,"b":"x;y"},{"a":2,"b":"z"}])");
    ASSERT_TRUE(command->Execute(true));
    TManagedParamsArray rows = prmDB::AsManagedParams(*command);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].GetData("b").AsString(), "z");
}

TEST(TprmJsonCommand, AnArrayOfScalarsCannotGiveColumns) {
    std::unique_ptr<TprmJsonCommand> command = JsonCommand("[1,2]");
    // Columns are named after the members of the first element, and the number 1 has none; the
    // cast to an object fails inside Execute.
    EXPECT_THROW(command->Execute(true), EInvalidCast);
}

// --- intervals --------------------------------------------------------------------------------------

TEST(TpgInterval, ReadsTheServersIntervalTextAndWritesItBack) {
    struct TCase {
        const char* Text;
        Integer Years, Months, Days, Hours, Minutes, Seconds;
        Integer TotalMonths;
        const char* Written;
    };
    // TotalMonths is years * 12 + months, so 14 for 1 year 2 mons and -14 for the negated pair. A
    // clock part such as 04:05:06 leaves the time fields at 0. "2 months ... 1 mo" stays at 2
    // months, and "1 Year" gives nothing because units are matched in lower case. Parts that are 0
    // are not written.
    const TCase cases[] = {
        {"1 year 2 mons 3 days 04:05:06", 1, 2, 3, 0, 0, 0, 14, "1 year 2 mon 3 day"},
        {"3 hours 15 minutes", 0, 0, 0, 3, 15, 0, 0, "3 hour 15 minute"},
        {"0 days 5 hours", 0, 0, 0, 5, 0, 0, 0, "5 hour"},
        {"-1 years -2 mons +3 days -04:05:06", -1, -2, 3, 0, 0, 0, -14, "-1 year -2 mon 3 day"},
        {"2 months 10 seconds 1 mo", 0, 2, 0, 0, 0, 10, 2, "2 mon 10 second"},
        {"1 Year", 0, 0, 0, 0, 0, 0, 0, ""},
        {"", 0, 0, 0, 0, 0, 0, 0, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const TpgInterval interval(c.Text);
        EXPECT_EQ(interval.Years, c.Years);
        EXPECT_EQ(interval.Months, c.Months);
        EXPECT_EQ(interval.Days, c.Days);
        EXPECT_EQ(interval.Hours, c.Hours);
        EXPECT_EQ(interval.Minutes, c.Minutes);
        EXPECT_EQ(interval.Seconds, c.Seconds);
        EXPECT_EQ(interval.TotalMonths(), c.TotalMonths);
        EXPECT_EQ(interval.GetAsInterval(), c.Written);
        // What is written reads back the same.
        EXPECT_EQ(TpgInterval(interval.GetAsInterval()).GetAsInterval(), c.Written);
    }
}
