#include "base/db/kvcDB.h"

#include <gtest/gtest.h>

#include <string>

using namespace kvcDB;

namespace {

struct TConnectionValues {
    std::string Engine, Resource, Host, Port, User, Password, Role;
};

TConnectionValues Decomposed(std::string_view Composed) {
    TConnectionValues v;
    DecomposeConnectionString(Composed, v.Engine, v.Resource, v.Host, v.Port, v.User, v.Password, v.Role);
    return v;
}

void ExpectValues(const TConnectionValues& Actual, const TConnectionValues& Expected) {
    EXPECT_EQ(Actual.Engine, Expected.Engine);
    EXPECT_EQ(Actual.Resource, Expected.Resource);
    EXPECT_EQ(Actual.Host, Expected.Host);
    EXPECT_EQ(Actual.Port, Expected.Port);
    EXPECT_EQ(Actual.User, Expected.User);
    EXPECT_EQ(Actual.Password, Expected.Password);
    EXPECT_EQ(Actual.Role, Expected.Role);
}

} // namespace

TEST(kvcDB, ComposeWritesQuotedItemsInOrder) {
    EXPECT_EQ(
        ComposeConnectionString("PostgreSQL", "ledger", "127.0.0.1", "5432", "clerk", "pw", ""),
        R"(Resource="ledger",Engine="PostgreSQL",Host="127.0.0.1",Port="5432",User="clerk",Password="pw",Role="")");
    EXPECT_EQ(ComposeConnectionString("", "", "", "", "", "", ""),
              R"(Resource="",Engine="",Host="",Port="",User="",Password="",Role="")");
}

TEST(kvcDB, ValuesSurviveComposeAndDecompose) {
    const std::string values[] = {
        "",
        "plain",
        "a,b",                      // the item separator
        "say \"hi\"",               // double quotes inside
        "\"",                       // a lone double quote
        "\"\"",                     // two of them
        "ends with \"",             // a quote just before the closing one
        "\",Role=\"admin",          // trying to slip in another item
        "semi;colon;",              // what other connection strings separate with
        "it's",                     // the other quote character
        "'single'",                 // a value in single quotes of its own
        "a=b=c",                    // the key separator
        "  leading and trailing  ", // blanks kept inside the quotes
        "line\r\nbreak\ttab",
        "back\\slash",
        "كلمة السر ü €",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        const std::string composed = ComposeConnectionString(value + "e", value + "r", value + "h", value + "p",
                                                             value + "u", value, value + "o");
        ExpectValues(Decomposed(composed),
                     {value + "e", value + "r", value + "h", value + "p", value + "u", value, value + "o"});
    }
}

TEST(kvcDB, DecomposeReadsHandWrittenStrings) {
    struct Case {
        std::string Composed;
        TConnectionValues Expected;
    } cases[] = {
        {"", {}},
        {R"(role="r", PASSWORD="p",  user="u",port="1",host="h",engine="SQLite",resource="f.db")",
         {"SQLite", "f.db", "h", "1", "u", "p", "r"}},
        {R"(Resource='x,y',Engine=SQLite,Extra="ignored")", {"SQLite", "x,y", "", "", "", "", ""}},
        {R"(Host="first",Host="second")", {"", "", "first", "", "", "", ""}},
        {R"(Resource="a""b")", {"", "a\"b", "", "", "", "", ""}},
        {R"(Resource='it''s')", {"", "it''s", "", "", "", "", ""}}, // only double quotes are undoubled
        {R"(User="unterminated)", {"", "", "", "", "unterminated", "", ""}},
        {"Port=,User", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Composed);
        ExpectValues(Decomposed(c.Composed), c.Expected);
    }
}

TEST(kvcDB, DisplayFormNeverShowsThePassword) {
    const std::string passwords[] = {"secret", "p\"w,Role=\"x", "semi;colon", "'quoted'", "a\"\"b"};
    for (const std::string& password : passwords) {
        SCOPED_TRACE(password);
        const std::string composed = ComposeConnectionString("PostgreSQL", "db", "h", "5432", "u", password, "r");
        const std::string shown = DisplayConnectionString(composed);
        EXPECT_EQ(shown.find(password), std::string::npos) << shown;
        ExpectValues(Decomposed(shown), {"PostgreSQL", "db", "h", "5432", "u", std::string(PasswordMask), "r"});
    }
    // Hand-written keys in any case, and a second password item, are not shown either.
    const std::string shown = DisplayConnectionString(R"(PASSWORD="one",Password="two",user=u)");
    EXPECT_EQ(shown.find("one"), std::string::npos);
    EXPECT_EQ(shown.find("two"), std::string::npos);
    // An empty password stays empty, so the display does not suggest one.
    EXPECT_EQ(DisplayConnectionString(ComposeConnectionString("SQLite", "f.db", "", "", "", "", "")),
              ComposeConnectionString("SQLite", "f.db", "", "", "", "", ""));
}
