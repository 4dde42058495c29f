#include "base/db/kvcSQLModes.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Texts that end a naive literal or identifier early, or that read differently
// under the server's backslash setting.
const std::string TrickyTexts[] = {
    "plain",
    "",
    "it's",
    "''",
    "'); drop table accounts; --",
    "back\\slash",
    "\\' or 1=1 --",
    "ends with \\",
    "say \"hi\"",
    "\"",
    "line\r\nbreak\ttab",
    "كلمة ü €",
};

std::string Hex(std::string_view Text) {
    std::string hex;
    char byte[3];
    for (unsigned char ch : Text) {
        std::snprintf(byte, sizeof byte, "%02x", ch);
        hex += byte;
    }
    return hex;
}

// The text as PostgreSQL reads it without any quoting of ours.
std::string PgTextOf(std::string_view Text) {
    return "convert_from(decode('" + Hex(Text) + "', 'hex'), 'UTF8')";
}

// A statement that fails unless Condition holds. The server reads all
// statements of one request before it runs the first, so a setting made in
// the same request reaches Condition only inside a block, which is read when
// it runs.
std::string PgAssert(const std::string& Condition) {
    return "do $probe$ begin if not (" + Condition + ") then raise exception 'probe failed'; end if; end $probe$;";
}

// Restores the process-wide format settings a test changes.
struct TFormatSettingsGuard {
    TFormatSettings Saved = rtl::FormatSettings();
    ~TFormatSettingsGuard() { rtl::SetFormatSettings(Saved); }
};

} // namespace

TEST(TkvcSQLMode, QuotesPerDialect) {
    const TkvcSQLMode base;
    const TSQLStandardMode standard;
    const TPostgreMode postgre;
    const TSQLiteMode sqlite;
    struct Case {
        const TkvcSQLMode* Mode;
        std::string Field, String, True, False;
    } cases[] = {
        {&base, "my \"col\"", "'it''s a \\ test'", "1", "0"},
        {&standard, "my \"col\"", "'it''s a \\ test'", "true", "false"},
        {&postgre, "\"my \"\"col\"\"\"", "E'it''s a \\\\ test'", "true", "false"},
        {&sqlite, "\"my \"\"col\"\"\"", "'it''s a \\ test'", "true", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        EXPECT_EQ(c.Mode->QuoteField("my \"col\""), c.Field);
        EXPECT_EQ(c.Mode->QuoteString("it's a \\ test"), c.String);
        EXPECT_EQ(c.Mode->BoolValue(true), c.True);
        EXPECT_EQ(c.Mode->BoolValue(false), c.False);
    }
    // Without a backslash PostgreSQL takes the plain form.
    EXPECT_EQ(postgre.QuoteString("it's"), "'it''s'");
    // An already quoted text is quoted again, not trusted.
    EXPECT_EQ(base.QuoteString("'x'"), "'''x'''");
    EXPECT_EQ(sqlite.QuoteField("\"x\""), "\"\"\"x\"\"\"");
}

TEST(TkvcSQLMode, QuoteValueByKind) {
    TFormatSettingsGuard guard;
    TFormatSettings commaDecimals = rtl::InvariantFormatSettings();
    commaDecimals.DecimalSeparator = ",";
    commaDecimals.ThousandSeparator = ".";
    rtl::SetFormatSettings(commaDecimals);

    const TSQLiteMode mode;
    struct Case {
        Variant Value;
        std::string Expected;
    } cases[] = {
        {Variant(42), "42"},
        {Variant(int64_t{-9000000000}), "-9000000000"},
        {Variant(1.5), "1.5"}, // not "1,5", which SQL reads as two values
        {Variant(Currency::FromDouble(12.25)), "12.25"},
        {Variant(true), "True"},
        {Variant("O'Brien"), "'O''Brien'"},
        {Variant(rtl::EncodeDateTime(2024, 5, 1, 13, 45, 0, 0)), "'2024-05-01'"},
        {Variant::Null(), "null"},
        {Variant(), "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(mode.QuoteValue(c.Value), c.Expected);
    }
    EXPECT_THROW(mode.QuoteValue(Variant(TBytes{1, 2})), EVariantTypeCastError);
}

TEST(TkvcSQLMode, PostgreSQLReadsTheLiteralsBack) {
    KV_REQUIRE_PG();
    const TPostgreMode mode;
    for (const char* conforming : {"on", "off"}) {
        for (const std::string& text : TrickyTexts) {
            SCOPED_TRACE(std::string(conforming) + ": " + text);
            EXPECT_NO_THROW(kvtest::ExecOnCluster("set standard_conforming_strings = " + std::string(conforming) +
                                                  "; set escape_string_warning = off; " +
                                                  PgAssert(mode.QuoteString(text) + " = " + PgTextOf(text))));
        }
    }
}

TEST(TkvcSQLMode, PostgreSQLReadsTheIdentifiersBack) {
    KV_REQUIRE_PG();
    const TPostgreMode mode;
    for (const std::string& name : TrickyTexts) {
        if (name.empty()) continue; // PostgreSQL has no empty identifiers
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(kvtest::ExecOnCluster(
            "create temporary table probe (" + mode.QuoteField(name) + " integer); " +
            PgAssert("exists (select 1 from pg_attribute where attrelid = 'probe'::regclass and attname = " +
                     PgTextOf(name) + ")")));
    }
}

TEST(TsgField, ParameterOnlyForANumberEqualToZero) {
    struct Case {
        TsgField Field;
        bool IsParam;
    } cases[] = {
        {TsgField("a", {}), true},
        {TsgField("a", Variant(0), {}), true},
        {TsgField("a", Variant(int64_t{0}), {}), true},
        {TsgField("a", Variant(0.0), {}), true},
        {TsgField("a", Variant(Currency()), {}), true},
        {TsgField("a", Variant(5), {}), false},
        {TsgField("a", Variant("0"), {}), false},
        {TsgField("a", Variant(false), {}), false},
        {TsgField("a", Variant::Null(), {}), false},
        {TsgField("a", Variant(), {}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rtl::VarToStr(c.Field.Value) + " of kind " + rtl::VarTypeAsText(c.Field.Value.VarType()));
        EXPECT_EQ(c.Field.IsParam(), c.IsParam);
    }
    EXPECT_TRUE(TsgField("k", {fldKey, fldRequired}).IsKey());
    EXPECT_TRUE(TsgField("k", {fldKey, fldRequired}).IsRequired());
    EXPECT_FALSE(TsgField("k", Variant(1), {fldRequired}).IsKey());
}

TEST(TSQLGenerator, SelectLines) {
    TSQLGenerator<TPostgreMode> g;
    g.Table = "items i";
    g.AddFields({"id"}, {"name", "price"});
    g.AddField("code", {fldKey}); // a key listed last
    g.AddJoin("join units u on u.id = i.unit");
    g.Where = "i.price > 0";
    g.Order = "name";
    EXPECT_EQ(g.AsSelect(false), "select \r\n"
                                 "name,\r\n"
                                 "price\r\n"
                                 "from items i\r\n"
                                 "join units u on u.id = i.unit\r\n"
                                 "where i.price > 0\r\n"
                                 "order by name\r\n");
    g.Distinct = true;
    g.Start = "parent is null";
    g.Connect = "prior id = parent";
    g.GroupBy = "name";
    EXPECT_EQ(g.AsSelect(true), "select distinct\r\n"
                                "id,\r\n"
                                "name,\r\n"
                                "price,\r\n"
                                "code\r\n"
                                "from items i\r\n"
                                "join units u on u.id = i.unit\r\n"
                                "start with parent is null\r\n"
                                "connect by prior id = parent\r\n"
                                "where i.price > 0\r\n"
                                "group by name\r\n"
                                "order by name\r\n");
}

TEST(TSQLGenerator, DataStatements) {
    TSQLGenerator<TSQLStandardMode> standard;
    standard.Table = "t";
    standard.AddField("a", Variant(5), {});
    standard.AddField("b", {});
    standard.AddField("id", {fldKey});
    EXPECT_EQ(standard.AsUpdate(), "update t set \ra=5, b=?b\rwhere id=?id");
    EXPECT_EQ(standard.AsInsert(true), "insert into t (a, b, id) \rvalues (5, ?b, ?id)");
    EXPECT_EQ(standard.AsInsert(false), "insert into t (a, b) \rvalues (5, ?b)");
    EXPECT_EQ(standard.AsDelete(), "delete from t\r\rwhere id=?id");

    TSQLGenerator<TPostgreMode> postgre;
    postgre.Table = "doc lines";
    postgre.AddField("text", Variant("it's"), {});
    postgre.AddField("doc", {fldKey});
    postgre.AddField("line", Variant(3), {fldKey}); // a key with a value is a literal in update
    EXPECT_EQ(postgre.AsUpdate(), "update \"doc lines\" set \r\"text\"='it''s'\rwhere \"doc\"=?doc and \"line\"=3");
    EXPECT_EQ(postgre.AsDelete(), "delete from \"doc lines\"\r\rwhere \"doc\"=?doc and \"line\"=?line");
    EXPECT_EQ(postgre.AsInsert(true),
              "insert into \"doc lines\" (\"text\", \"doc\", \"line\") \rvalues ('it''s', ?doc, 3)");
}

TEST(TSQLGenerator, ClearKeepsTableAndHierarchy) {
    TSQLGenerator<TSQLiteMode> g;
    g.Table = "t";
    g.AddFields({"a", "b"}, TsgFieldFlags{fldRequired});
    g.AddFields({"k"}, {"r"}, {"o"});
    ASSERT_EQ(g.Fields.size(), 5u);
    EXPECT_TRUE(g.Fields[2].IsKey());
    EXPECT_TRUE(g.Fields[3].IsRequired());
    EXPECT_TRUE(g.Fields[4].Flags.Empty());
    g.AddJoin("join x");
    g.Where = "w";
    g.Order = "o";
    g.GroupBy = "g";
    g.Start = "s";
    g.Connect = "c";
    g.Distinct = true;
    g.Clear();
    EXPECT_TRUE(g.Fields.empty());
    EXPECT_TRUE(g.Joins.empty());
    EXPECT_EQ(g.Where, "");
    EXPECT_EQ(g.Order, "");
    EXPECT_EQ(g.Table, "t");
    EXPECT_EQ(g.GroupBy, "g");
    EXPECT_EQ(g.Start, "s");
    EXPECT_EQ(g.Connect, "c");
    EXPECT_TRUE(g.Distinct);
}

TEST(TSQLGenerator, PostgreSQLStoresTheLiteralsAsGiven) {
    KV_REQUIRE_PG();
    TSQLGenerator<TPostgreMode> g;
    g.Table = "odd \"table\"";
    std::string check;
    for (size_t i = 0; i < std::size(TrickyTexts); ++i) {
        const std::string column = "c" + std::to_string(i) + " " + TrickyTexts[i];
        g.AddField(column, Variant(TrickyTexts[i]), {});
        check += " and " + TPostgreMode().QuoteField(column) + " = " + PgTextOf(TrickyTexts[i]);
    }
    g.AddField("amount", Variant(1234.5), {});
    g.AddField("day", Variant(rtl::EncodeDate(2024, 2, 29)), {});
    std::string create = "create temporary table " + TPostgreMode().QuoteField(g.Table) + " (amount numeric, day date";
    for (size_t i = 0; i < std::size(TrickyTexts); ++i)
        create += ", " + TPostgreMode().QuoteField(g.Fields[i].Name) + " text";
    create += ");";
    EXPECT_NO_THROW(
        kvtest::ExecOnCluster("set standard_conforming_strings = off; set escape_string_warning = off; " + create +
                              "do $insert$ begin " + g.AsInsert(true) + "; end $insert$;" +
                              PgAssert("(select count(*) from " + TPostgreMode().QuoteField(g.Table) +
                                       " where amount = 1234.5 and day = date '2024-02-29'" + check + ") = 1")));
}
