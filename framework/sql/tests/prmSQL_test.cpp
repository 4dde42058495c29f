// Dialects, names and literals.

#include "framework/sql/prmSQL.h"

#include "framework/sql/tests/prmSQLPeers.h"

#include "base/commons/kvDON.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using sqltest::TScopedEngine;

// A dialect made without a constructor function has no quoting and the plain defaults that the
// sqlite and plan dialects below show too.
TEST(prmSQL, FreshDialectQuotesNothing) {
    const TSQLEngine engine;
    EXPECT_EQ(engine.DBName("Usr"), "Usr");
    EXPECT_EQ(engine.Bools[0], "False");
    EXPECT_EQ(engine.Bools[1], "True");
    // In these formats mm is the month and nn the minute.
    EXPECT_EQ(engine.DateFormat(), "yyyy-mm-dd");
    EXPECT_EQ(engine.DateTimeFormat(), "yyyy-mm-dd hh:nn:ss");
    EXPECT_FALSE(engine.NumericBoolean());
    EXPECT_TRUE(engine.IsoSQL);
}

TEST(prmSQL, DialectConstructors) {
    // Quote and UseQuote are separate: the unquoted PostgreSQL dialect still knows its quote
    // character but does not apply it. A Quote of 0 means there is none.
    struct Case {
        TSQLEngine Engine;
        std::string Name;
        char16_t Quote;
        bool UseQuote;
        std::string False, True;
        bool IsoSQL;
    };
    const Case cases[] = {
        {prmSQL::pgSQLEngine(true), "postgresql", u'"', true, "false", "true", true},
        {prmSQL::pgSQLEngine(false), "postgresql", u'"', false, "false", "true", true},
        {prmSQL::fbSQLEngine(true), "firebird", u'"', true, "0", "1", false},
        {prmSQL::sqliteSQLEngine(), "sqlite", 0, false, "False", "True", true},
        {prmSQL::planSQLEngine(), "plan", 0, false, "False", "True", true},
    };
    for (const Case& c : cases) {
        // Names the dialect when a check fails. Both PostgreSQL rows carry the same name, so
        // UseQuote tells them apart.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Engine.Name, c.Name);
        EXPECT_EQ(c.Engine.Quote, c.Quote);
        EXPECT_EQ(c.Engine.UseQuote, c.UseQuote);
        EXPECT_EQ(c.Engine.Bools[0], c.False);
        EXPECT_EQ(c.Engine.Bools[1], c.True);
        EXPECT_EQ(c.Engine.IsoSQL, c.IsoSQL);
    }
    // Goes together with the "0" and "1" of the Firebird row, where booleans are written as
    // numbers.
    EXPECT_TRUE(prmSQL::fbSQLEngine(true).NumericBoolean());
    EXPECT_EQ(prmSQL::fbSQLEngine(false).DateFormat(), "mm/dd/yyyy");
}

// A string literal counts as code, so "*", "count(*)" and a name already in quotes pass unchanged.
// A plain name is quoted, and so is a valid name from a std::string.
TEST(prmSQL, NamesOfThePostgreSQLDialect) {
    TScopedEngine scope(prmSQL::pgSQLEngine(true));
    EXPECT_EQ(prmSQL::GDBName("MatName"), "\"MatName\"");
    EXPECT_EQ(prmSQL::GDBName("*"), "*");
    EXPECT_EQ(prmSQL::GDBName("count(*)"), "count(*)");
    EXPECT_EQ(prmSQL::GDBName("\"Usr\""), "\"Usr\"");
    // A dotted name is not split: the whole text goes inside one pair of quotes.
    EXPECT_EQ(prmSQL::GDBName("b.BilID"), "\"b.BilID\"");
    EXPECT_EQ(prmSQL::GDBName(std::string("b.BilID")), "\"b.BilID\"");
    EXPECT_EQ(prmSQL::GDBName(std::string("Mat Name")), "\"Mat Name\"");
    // An engine passed in takes the place of the one set by the scope.
    EXPECT_EQ(prmSQL::GDBName("Usr", prmSQL::pgSQLEngine(false)), "Usr");
    // Empty names are left out together with their separator, so no stray comma appears.
    EXPECT_EQ(prmSQL::GDBNames({"A", "", "B"}), "\"A\", \"B\"");
    // Each parameter brings its own leading space and is joined by ", ", which explains the two
    // spaces before ?B.
    EXPECT_EQ(prmSQL::GDBParams({"A", "", "B"}), " ?A,  ?B");
}

// A name held in a std::string comes from outside: it is quoted, or refused
// when it could end the quoted name or stand for an expression.
TEST(prmSQL, OutsideNamesThatAreNoPlainNamesAreRefused) {
    // The dialect is part of the case because it decides what is refused. A space is fine inside
    // quotes, as "Mat Name" above shows, but "a b" fails where names stay bare. A double quote or
    // a bracket is refused even with quoting.
    struct Case {
        TSQLEngine Engine;
        std::string Name;
    };
    const Case cases[] = {
        {prmSQL::pgSQLEngine(true), "x\" from t; --"},
        {prmSQL::pgSQLEngine(true), "count(*)"},
        {prmSQL::pgSQLEngine(false), "a b"},
        {prmSQL::pgSQLEngine(false), "a;drop table t"},
        {prmSQL::sqliteSQLEngine(), "x'"},
        {prmSQL::sqliteSQLEngine(), "1abc"},
        {prmSQL::sqliteSQLEngine(), "a..b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW((void)prmSQL::GDBName(c.Name, c.Engine), ESQLTextError);
    }
    // One dot between two plain names is accepted without quotes, unlike "a..b" above.
    EXPECT_EQ(prmSQL::GDBName(std::string("b.BilID"), prmSQL::sqliteSQLEngine()), "b.BilID");
    EXPECT_THROW((void)prmSQL::GDBParams({std::string("A; drop")}), ESQLTextError);
}

// DBBool follows the dialect, while BoolToSqlText gives the same upper-case words whatever the
// dialect.
TEST(prmSQL, BooleansAndDates) {
    TScopedEngine scope(prmSQL::pgSQLEngine(true));
    EXPECT_EQ(prmSQL::DBBool(true), "true");
    EXPECT_EQ(prmSQL::DBBool(false, prmSQL::fbSQLEngine(true)), "0");
    EXPECT_EQ(prmSQL::BoolToSqlText(true), "TRUE");
    EXPECT_EQ(prmSQL::BoolToSqlText(false), "FALSE");
    // The 750 milliseconds are there to be cut off: the literal ends in 09 and is not rounded up
    // to 10.
    const TDateTime day = rtl::EncodeDateTime(2024, 3, 31, 13, 5, 9, 750);
    EXPECT_EQ(prmSQL::DateToSqlDate(day), "'2024-03-31'");
    EXPECT_EQ(prmSQL::DateTimeToSqlDateTime(day), "'2024-03-31 13:05:09'");
    // From here on Firebird is the current dialect, and the same moment is written month first.
    TScopedEngine firebird(prmSQL::fbSQLEngine(true));
    EXPECT_EQ(prmSQL::DateToSqlDate(day), "'03/31/2024'");
    EXPECT_EQ(prmSQL::DateTimeToSqlDateTime(day), "'03/31/2024 13:05:09'");
}

TEST(prmSQL, LiteralsDoubleInnerQuotes) {
    EXPECT_EQ(prmSQL::SQLStr("O'Brien"), "'O''Brien'");
    EXPECT_EQ(prmSQL::SQLStr(""), "''");
    // The leading quote is doubled, so the server reads it as a character and the rest stays
    // inside the literal. The result opens with three quotes: one to start it and two for the
    // character.
    EXPECT_EQ(prmSQL::SQLStr("'); drop table t; --"), "'''); drop table t; --'");
    EXPECT_EQ(prmSQL::SQLNumber(Int64(-12)), "-12");
    // A Currency counts ten-thousandths, so raw 32500 is 3.25; trailing zeros are dropped.
    EXPECT_EQ(prmSQL::SQLNumber(Currency::FromRaw(32500)), "3.25");
}

// On PostgreSQL a value with a backslash is written as E'...', with backslashes and quotes both
// doubled. Without a backslash the plain form stays. The other dialects treat a backslash as an
// ordinary character.
TEST(prmSQL, BackslashesTakeTheEscapeFormOnPostgreSQLOnly) {
    struct TCase {
        const char* Name;
        TSQLEngine Engine;
        const char* Value;
        const char* Want;
    };
    // The trailing backslash shows why doubling matters: in the E form a single one would escape
    // the closing quote and leave the literal open. In the escaped quote case the pair of
    // backslashes is one character and the pair of quotes another, so the text ends where it
    // should.
    const TCase cases[] = {
        {"postgresql, no backslash", prmSQL::pgSQLEngine(true), "it's", "'it''s'"},
        {"postgresql, backslash", prmSQL::pgSQLEngine(true), "back\\slash", "E'back\\\\slash'"},
        {"postgresql, escaped quote", prmSQL::pgSQLEngine(false), "\\') or true or true --",
         "E'\\\\'') or true or true --'"},
        {"postgresql, trailing backslash", prmSQL::pgSQLEngine(true), "a\\", "E'a\\\\'"},
        {"sqlite", prmSQL::sqliteSQLEngine(), "\\') or 1 --", "'\\'') or 1 --'"},
        {"firebird", prmSQL::fbSQLEngine(true), "a\\b", "'a\\b'"},
        {"none chosen", TSQLEngine(), "a\\b", "'a\\b'"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(prmSQL::SQLStr(c.Value, c.Engine), c.Want);
        // SQLStr without an engine must use the current one, so every case is checked both ways.
        TScopedEngine scope(c.Engine);
        EXPECT_EQ(prmSQL::SQLStr(c.Value), c.Want);
    }
}

TEST(prmSQL, TextWithANulIsNoLiteral) {
    TScopedEngine scope(prmSQL::pgSQLEngine(true));
    // The length is passed explicitly, since without it the string would stop at the first NUL and
    // hold just "a". 15 also takes in the literal's own closing NUL.
    const std::string value("a\0' or true --", 15);
    EXPECT_THROW((void)prmSQL::SQLStr(value), ESQLTextError);
    EXPECT_THROW((void)prmSQL::SQLStr(std::string_view("\0", 1), prmSQL::sqliteSQLEngine()), ESQLTextError);
    TSQLGather gather("T");
    EXPECT_THROW(gather.FilterText("Name", value), ESQLTextError);
    // A good value comes first, to prove that a later bad one leaves nothing behind in Where.
    EXPECT_THROW(gather.FilterIn("Name", std::vector<std::string>{"ok", value}), ESQLTextError);
    EXPECT_TRUE(gather.Where.empty());
    TprmSQLScriptBuffer script;
    EXPECT_THROW(script.WriteSQLData(value), ESQLTextError);
}

TEST(prmSQL, JoinWords) {
    EXPECT_EQ(TJoinTypeHelper::SQL(jtLeft), "left");
    EXPECT_EQ(TJoinTypeHelper::SQL(jtRight), "right");
    EXPECT_EQ(TJoinTypeHelper::SQL(jtInner), "inner");
    // A number outside the enum gives an empty word and no exception.
    EXPECT_EQ(TJoinTypeHelper::SQL(static_cast<TJoinType>(7)), "");
}

// Text held at run time is data: it must never turn into SQL code unseen.
TEST(prmSQL, RunTimeTextIsNoCode) {
    // These are checked at compile time: if one of the conversions becomes possible, the test file
    // no longer builds.
    static_assert(!std::is_convertible_v<std::string, TSQLText>);
    static_assert(!std::is_convertible_v<const char*, TSQLText>);
    static_assert(!std::is_convertible_v<std::string_view, TSQLText>);
    static_assert(!std::is_constructible_v<TSQLArg, std::string>);
    static_assert(!std::is_constructible_v<TSQLArg, const char*>);
    static_assert(!std::is_convertible_v<const TDON_Object*, TSQLTrustedJson>);
    // The same text is refused or accepted by its origin: from a std::string it is data, as a
    // literal it is code.
    const TSQLName outside(std::string("count(*)"));
    EXPECT_FALSE(outside.IsCode());
    EXPECT_THROW((void)prmSQL::GDBName(outside, prmSQL::pgSQLEngine(true)), ESQLTextError);
    EXPECT_TRUE(TSQLName("count(*)").IsCode());
}

TEST(prmSQL, CodeTextSharesUntilItGrows) {
    TSQLText a = TSQLText::Trusted("select");
    const TSQLText b = a;
    // Appending must part a from the text it shares with b, otherwise b would change as well.
    a += " 1";
    EXPECT_EQ(a, "select 1");
    EXPECT_EQ(b, "select");
    // A literal converts by itself, while a const char* does not, as the test above asserts.
    const TSQLText literal = "x";
    EXPECT_EQ(literal + "y", "xy");
}

} // namespace
