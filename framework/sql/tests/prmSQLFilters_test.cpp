// Where-conditions: connectors, bracket groups and value filters.

#include "framework/sql/prmSQL.h"

#include "framework/sql/tests/prmSQLPeers.h"

#include <gtest/gtest.h>

namespace {

using sqltest::TScopedEngine;

// Each test gets a fresh gather G under the unquoted PostgreSQL dialect, which is why the expected
// names carry no quotes. The checks compare Where as whole text, so leading blanks, double blanks
// and the lone \r before a connector are part of what callers get.
class prmSQLFilters : public ::testing::Test {
protected:
    // Scope has to stay above G: members are built in declaration order and destroyed in reverse,
    // so the dialect is in force for the whole life of G.
    TScopedEngine Scope{prmSQL::pgSQLEngine(false)};
    TSQLGather G{"T"};
};

TEST_F(prmSQLFilters, ConditionsOfOneValue) {
    struct Case {
        const char* Name;
        std::function<void(TSQLGather&)> Fill;
        std::string Where;
    };
    // For FilterData 0 means no condition and, in a range, an open end: (3, 0) gives A>=3 and (0,
    // 9) gives A<=9. FilterNumber takes 0 as a real value and writes A>=0. Raw currency counts
    // ten-thousandths, so -12500 is written as -1.25. An empty Where in a row means that the
    // filter added nothing at all, not even a connector.
    const Case cases[] = {
        {"data 0", [](TSQLGather& g) { g.FilterData("A", 0); }, ""},
        {"data set", [](TSQLGather& g) { g.FilterData("A", -1024); }, " (A is not null)"},
        {"data unset", [](TSQLGather& g) { g.FilterData("A", -2048); }, " (A is null)"},
        {"data range", [](TSQLGather& g) { g.FilterData("A", 3, 9, "and"); }, " (A between 3 and 9)"},
        {"data from", [](TSQLGather& g) { g.FilterData("A", 3, 0, "and"); }, " (A>=3)"},
        {"data to", [](TSQLGather& g) { g.FilterData("A", 0, 9, "and"); }, " (A<=9)"},
        {"number 0", [](TSQLGather& g) { g.FilterNumber("A", Int64(0), ">="); }, " (A>=0)"},
        {"amount", [](TSQLGather& g) { g.FilterNumber("A", Currency::FromRaw(-12500), "<"); }, " (A<-1.25)"},
        {"text quote", [](TSQLGather& g) { g.FilterText("A", "O'Brien"); }, " (A = 'O''Brien')"},
        {"text empty", [](TSQLGather& g) { g.FilterText("A", ""); }, ""},
        {"str", [](TSQLGather& g) { g.FilterStr("A", "x", ""); }, " (A='x')"},
        {"like", [](TSQLGather& g) { g.FilterLike("A", "ab"); }, " (A like '%ab%')"},
        {"like function", [](TSQLGather& g) { g.FilterLike("A", "ab", "and", "lower"); },
         " (lower(A) like lower('%ab%'))"},
        {"left like", [](TSQLGather& g) { g.FilterLeftLike("A", "ab"); }, " (A like 'ab%')"},
        {"not like", [](TSQLGather& g) { g.FilterNotLike("A", "ab"); }, " (A not like '%ab%')"},
        {"like fields",
         [](TSQLGather& g) {
             // The fields are joined into one text before the search. concat_ws skips nulls, so a
             // null in A does not hide a match in B, as joining with || would.
             g.FilterLike(std::vector<TSQLName>{"A", "B"}, "x");
         },
         " (concat_ws(' ', A, B) like '%x%')"},
        {"in list", [](TSQLGather& g) { g.FilterIn("A", "1, 2", "not in"); }, " (A not in (1, 2))"},
        {"in format",
         [](TSQLGather& g) {
             // The placeholders are filled first and the round brackets are put around the result:
             // "%d, %d" with 1 and 2 becomes (1, 2).
             g.FilterIn("A", "%d, %d", {1, 2});
         },
         " (A in (1, 2))"},
        {"any", [](TSQLGather& g) { g.FilterAny("A", "{1,2}"); }, " (A = any('{1,2}'))"},
        {"any not",
         [](TSQLGather& g) {
             // "Not in the list" is written as not (A = any(...)). The form A <> any('{1,2,3}')
             // would hold even for A = 1, because 1 differs from 2.
             g.FilterAny("A", std::vector<Int64>{1, 2, 3}, "<>");
         },
         " not (A =  any('{1,2,3}'))"},
        {"custom", [](TSQLGather& g) { g.FilterCustom("A > %d", {4}); }, " (A > 4)"},
        {"custom off", [](TSQLGather& g) { g.FilterCustom(false, "A > %d", {4}); }, ""},
        {"bool", [](TSQLGather& g) { g.FilterBool("A", true); }, " (A = true)"},
        {"bool off", [](TSQLGather& g) { g.FilterBool("A", false, true); }, ""},
        {"param", [](TSQLGather& g) { g.FilterParam("A", ">="); }, " (A >= ?A)"},
        {"overlaps", [](TSQLGather& g) { g.FilterOverlaps("A", "[1,5)"); }, " (A && '[1,5)')"},
        {"range number", [](TSQLGather& g) { g.FilterRangeNumber("A", 1, 0); }, " (A>=1)\r      and (A<=0)"},
        {"range data", [](TSQLGather& g) { g.FilterRangeData("A", 0, 7); }, " (A<=7)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Conditions pile up in Where, so a gather shared between rows would start with the text
        // of the row before and add a connector.
        TSQLGather gather("T");
        c.Fill(gather);
        EXPECT_EQ(gather.Where, c.Where);
    }
}

// A connector belongs to the condition it is passed with and is written in front of it; the first
// condition has nothing to join, so its connector is dropped.
TEST_F(prmSQLFilters, ConnectorsJoinConditions) {
    G.FilterData("A", 1);
    G.FilterData("B", 2);
    EXPECT_EQ(G.Where, " (A=1)\r      and (B=2)");
    TSQLGather in("T");
    in.FilterData("A", 1);
    in.FilterIn("B", std::vector<std::string>{"x", "y'z"}, "in", "or");
    EXPECT_EQ(in.Where, " (A=1)\r      or (B in ('x', 'y''z'))");
}

// Brackets are a flag, not a stack: the second OpenBrackets changes nothing and one CloseBrackets
// ends the group.
TEST_F(prmSQLFilters, BracketGroups) {
    G.FilterData("A", 1);
    G.OpenBrackets();
    G.FilterData("B", 2);
    G.OpenBrackets(); // one level only
    G.FilterData("C", 3);
    // The group's connector is given on closing. The text before the group gets brackets of its
    // own too, so an "or" joins two closed terms and cannot regroup conditions through the
    // precedence of "and".
    G.CloseBrackets("or");
    EXPECT_EQ(G.Where, "( (A=1)) or ( (B=2) and (C=3))");
    EXPECT_FALSE(G.InBrackets);
    const std::string before = G.Where.str();
    // With no group open, closing leaves the text alone and adds neither brackets nor connector.
    G.CloseBrackets("or");
    EXPECT_EQ(G.Where, before);

    // With nothing before the group, the connector is left out and only the brackets remain.
    TSQLGather only("T");
    only.OpenBrackets();
    only.FilterData("B", 2);
    only.CloseBrackets("and");
    EXPECT_EQ(only.Where, " ( (B=2))");
    TSQLGather none("T");
    none.FilterData("A", 1);
    // A group closed without conditions leaves no trace: no "and ()" that would break the
    // statement, and no extra brackets around A=1.
    none.OpenBrackets();
    none.CloseBrackets("and");
    EXPECT_EQ(none.Where, " (A=1)");
}

TEST_F(prmSQLFilters, AddWhereAndPlainWhere) {
    // AddWhere puts the word "where" into the text itself, unlike the filters, which store bare
    // conditions. Its second argument asks for brackets, and a later call joins with "and".
    G.AddWhere("x=1", true);
    EXPECT_EQ(G.Where, "where (x=1)");
    G.AddWhere("y=2");
    EXPECT_EQ(G.Where, "where (x=1) and y=2");
    TSQLGather plain("T");
    plain.FilterData("A", 1);
    plain.FilterData("B", 2);
    // The plain form turns the \r and its indent before a connector into one blank, so the
    // condition fits on a single line.
    EXPECT_EQ(plain.PlainWhere(), " (A=1) and (B=2)");
    TSQLText sql = "select 1";
    // AppendWhere adds the word "where" on a new line; the two blanks after it are its own and the
    // one that the first condition starts with.
    plain.AppendWhere(sql);
    EXPECT_EQ(sql, "select 1\rwhere  (A=1) and (B=2)");
    plain.AppendBrackets();
    EXPECT_EQ(plain.Where, "( (A=1) and (B=2))");
}

TEST_F(prmSQLFilters, LikeWords) {
    G.FilterLikeWords("Name", "ab cd");
    EXPECT_EQ(G.Where, "(\r       (Name like '%ab%') and\r       (Name like '%cd%'))");
    TSQLGather none("T");
    // Blanks and line breaks hold no words, so no condition is written instead of an empty pair of
    // brackets.
    none.FilterLikeWords("Name", "  \r\n ");
    EXPECT_TRUE(none.Where.empty());
}

TEST_F(prmSQLFilters, FromToTypedRanges) {
    struct Case {
        std::string Text;
        std::string Where;
    };
    // Each end is read as a number and written back from it, so " 007 " becomes 7 and typed text
    // does not reach the statement. An end that is no number counts as open: "5x-9" keeps only
    // N<=9. A leading minus marks a missing lower end, not a negative number.
    const Case cases[] = {
        {"5", " (N=5)"},
        {"5-", " (N>=5)"},
        {"-9", " (N<=9)"},
        {"5-9", " (N between 5 and  9)"},
        {" 007 - 9 ", " (N between 7 and  9)"},
        {"abc", ""},
        {"0", ""},
        {"", ""},
        {"5x-9", " (N<=9)"},
        {"5;drop-9", " (N<=9)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TSQLGather gather("T");
        gather.FilterFromTo("N", c.Text);
        EXPECT_EQ(gather.Where, c.Where);
    }
}

TEST_F(prmSQLFilters, FirebirdBooleans) {
    // G was built under PostgreSQL but now writes numeric Booleans: the dialect is looked up when
    // a condition is added, not when the gather is created.
    TScopedEngine firebird(prmSQL::fbSQLEngine(false));
    G.FilterBool("A", true, "or");
    G.FilterBool("B", false);
    EXPECT_EQ(G.Where, " (A <> 0)\r      and (B = 0)");
}

TEST_F(prmSQLFilters, OperatorsAndConnectorsComeFromAFixedSet) {
    EXPECT_THROW(G.FilterStr("A", "x", "= 1 or 1 ="), ESQLTextError);
    EXPECT_THROW(G.FilterData("A", 1, "=", "or 1=1 or"), ESQLTextError);
    EXPECT_THROW(G.FilterIn("A", "1", "in (select 1) or A in"), ESQLTextError);
    EXPECT_THROW(G.FilterNumber("A", Int64(1), "; drop table t; --"), ESQLTextError);
    // The field name comes as a std::string, a value known only at run time, and is checked like
    // the operators and connectors above.
    EXPECT_THROW(G.FilterText(std::string("A) or (1=1"), "x"), ESQLTextError);
    // The refused calls must throw before they touch Where; a half-written condition would
    // otherwise stay in a gather that is used again.
    EXPECT_TRUE(G.Where.empty());
    G.FilterStr("A", "x", "ILIKE", "OR");
    EXPECT_EQ(G.Where, " (AILIKE'x')");
}

TEST_F(prmSQLFilters, WordsAndRegularExpressionSearch) {
    // Quotes keep blanks inside one part, and a part ends at a blank, not at the closing quote: "e
    // f"g stays whole. The quotes themselves are kept here, while pg_like below drops them.
    EXPECT_EQ(prmSQL::SQLExtractParts(" ab\r\n'c d'  \"e f\"g "),
              (std::vector<std::string>{"ab", "'c d'", "\"e f\"g"}));
    // Words become separate matches joined by "and", so their order in the name does not matter.
    EXPECT_EQ(prmSQL::pg_like("Name", "ab cd"), "(Name ~* '.*ab.*') and (Name ~* '.*cd.*')");
    // The regular expression's escapes are backslashes: PostgreSQL's escape form keeps them.
    EXPECT_EQ(prmSQL::pg_like("Name", "C++ \"a b\""), "(Name ~* E'.*C\\\\+\\\\+.*') and (Name ~* '.*a b.*')");
    // The apostrophe is doubled for the SQL literal only; it has no meaning in a regular
    // expression and gets no backslash.
    EXPECT_EQ(prmSQL::pg_like("Name", "O'Brien"), "(Name ~* '.*O''Brien.*')");
    EXPECT_EQ(prmSQL::pg_like("Name", " "), "");
    EXPECT_EQ(TSQLGather::LikeConcat({"A", "B"}, "x"), "concat_ws(' ', A, B) like '%x%'");
    EXPECT_EQ(TSQLGather::LikeConcat({}, "x"), "");
}

} // namespace
