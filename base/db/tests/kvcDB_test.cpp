/*
 * Tests composing, decomposing and displaying connection strings, and the registry that ties an
 * engine name to its connection, metadata and mapper classes. The string tests pass seven values
 * through the composed text and compare them after it is taken apart again. Registry tests fill a
 * local TkvcEngines where they can, so that registrations do not carry over into other tests. The
 * mapper tests also read the process-wide registry behind Engines() and need SQLite to be
 * registered there already.
 */
#include "base/db/kvcDB.h"

#include "base/db/kvcSQLite.h"
#include "base/db/kvcSQLiteORM.h"
#include "base/db/tests/kvcTestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

using namespace kvcDB;

namespace {

// The field order is the order of the positional initialisers in the tests below. It differs from
// the composed text, which writes Resource before Engine. Fields left out of an initialiser are
// empty strings, so {} expects seven empty values.
struct TConnectionValues {
    std::string Engine, Resource, Host, Port, User, Password, Role;
};

// The out values are new strings on each call, so a key missing from one text cannot show a value
// left over from an earlier case.
TConnectionValues Decomposed(std::string_view Composed) {
    TConnectionValues v;
    DecomposeConnectionString(Composed, v.Engine, v.Resource, v.Host, v.Port, v.User, v.Password, v.Role);
    return v;
}

// Uses EXPECT rather than ASSERT, so one wrong field does not hide the others. Failures are
// reported at these lines and not at the caller, which is why the looping tests set a SCOPED_TRACE
// first.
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
    // The arguments start with the engine but the text starts with the resource, so this literal
    // pins both orders. Stored strings depend on the key names as well.
    EXPECT_EQ(
        ComposeConnectionString("PostgreSQL", "ledger", "127.0.0.1", "5432", "clerk", "pw", ""),
        R"(Resource="ledger",Engine="PostgreSQL",Host="127.0.0.1",Port="5432",User="clerk",Password="pw",Role="")");
    // Empty values are still written, each as a pair of quotes, so the text has the same seven
    // items whatever is filled in.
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
        // The suffixes make the seven values differ, so two swapped fields would be noticed. Only
        // the password takes the bare value: it is the one that can be empty or have a quote
        // directly before the closing quote, since a value such as "ends with "" no longer ends in
        // a quote once a letter follows.
        const std::string composed = ComposeConnectionString(value + "e", value + "r", value + "h", value + "p",
                                                             value + "u", value, value + "o");
        ExpectValues(Decomposed(composed),
                     {value + "e", value + "r", value + "h", value + "p", value + "u", value, value + "o"});
    }
}

TEST(kvcDB, DecomposeReadsHandWrittenStrings) {
    // Keys match in any case and any order, blanks may follow a comma, and unknown keys are
    // skipped. Of a repeated key the first item counts, so Host="first",Host="second" gives first.
    // A value may stand without quotes, and one whose closing quote is missing runs to the end of
    // the text. "Port=" and a bare "User" both give empty values.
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
    // Several of these hold characters that also have a meaning in the connection string, so
    // masking has to find the real end of the item. For the second one, stopping at the first
    // inner quote would leave the rest of the password in the display.
    const std::string passwords[] = {"secret", "p\"w,Role=\"x", "semi;colon", "'quoted'", "a\"\"b"};
    for (const std::string& password : passwords) {
        SCOPED_TRACE(password);
        const std::string composed = ComposeConnectionString("PostgreSQL", "db", "h", "5432", "u", password, "r");
        const std::string shown = DisplayConnectionString(composed);
        // This search alone could miss a password whose quotes are written differently in the
        // text. The next check settles it: the password item holds exactly PasswordMask and the
        // six other values are unchanged.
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

// --- engine registry ---------------------------------------------------------------

TEST(TkvcEngines, RegistersClassesUnderOneEngineIgnoringCase) {
    TkvcEngines engines;
    // The returned pointer is kept while a second engine is added and is then compared with what
    // Find returns, so an entry must keep its address as the registry grows.
    TkvcEngine* test =
        engines.RegisterConnection("Test", "Test Database", TkvcConnectionClass::Of<TkvcTestConnection>());
    TkvcEngine* multi = engines.RegisterConnection("TestMulti", "", TkvcConnectionClass::Of<TkvcTestMultiConnection>());
    EXPECT_EQ(engines.Find("TEST"), test);
    // Indexes start at zero in registration order: Test is 0 and TestMulti is 1. An unknown name
    // gives -1 here and a null pointer from Find.
    EXPECT_EQ(engines.IndexOf("testmulti"), 1);
    EXPECT_EQ(engines.Find("Nope"), nullptr);
    EXPECT_EQ(engines.IndexOf("Nope"), -1);
    EXPECT_EQ(test->Name(), "Test");
    EXPECT_EQ(test->Title(), "Test Database");
    EXPECT_TRUE(test->ConnectionClass() == TkvcConnectionClass::Of<TkvcTestConnection>());
    // RegisterConnection fills only the connection class. The metadata and mapper classes test
    // false until RegisterMeta or RegisterORM sets them.
    EXPECT_FALSE(test->MetaClass());
    EXPECT_FALSE(test->ORMClass());

    // A second connection class for an engine, under any case, is refused and changes nothing.
    try {
        engines.RegisterConnection("test", "Other", TkvcConnectionClass::Of<TkvcTestStrictConnection>());
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // The message repeats the name as the caller wrote it, "test", not the registered spelling
        // "Test".
        EXPECT_EQ(e.Message(), "test is already registered");
    }
    // The refusal must come before anything is written: no third entry, and the title and class of
    // the first registration still in place.
    EXPECT_EQ(engines.Count(), 2);
    EXPECT_EQ(test->Title(), "Test Database");
    EXPECT_TRUE(test->ConnectionClass() == TkvcConnectionClass::Of<TkvcTestConnection>());

    TStringList titles;
    engines.EnumConnections(titles);
    ASSERT_EQ(titles.Count(), 2);
    EXPECT_EQ(titles[0], "Test Database");
    // The engine travels with its title in Objects, so an entry with an empty title, like the
    // second one, can still be told apart.
    EXPECT_EQ(titles.Objects(0), test);
    EXPECT_EQ(titles[1], ""); // connection lists show the title as it is
    EXPECT_EQ(titles.Objects(1), multi);
}

TEST(TkvcEngines, FindsTheEngineOfAConnectionByItsExactClass) {
    TkvcEngines engines;
    TkvcEngine* test = engines.RegisterConnection("Test", "", TkvcConnectionClass::Of<TkvcTestConnection>());
    auto plain = kvctest::NewTestConnection("registry", false);
    auto derived = kvctest::NewTestConnection<TkvcTestMultiConnection>("registry", false);
    EXPECT_EQ(engines.Find(*plain), test);
    // A connection whose class was not registered gives null instead of some related engine. Only
    // Test is known to this registry.
    EXPECT_EQ(engines.Find(*derived), nullptr);
}

TEST(TkvcEngines, CreatesUnconnectedConnectionsByEngineName) {
    TkvcEngines engines;
    engines.RegisterConnection("Test", "", TkvcConnectionClass::Of<TkvcTestConnection>());
    std::unique_ptr<TkvcConnection> connection = engines.CreateConnection("test");
    ASSERT_NE(connection, nullptr);
    // typeid of the dereferenced pointer gives the class of the object itself, so an object of a
    // base or derived class would fail here.
    EXPECT_EQ(typeid(*connection), typeid(TkvcTestConnection));
    EXPECT_FALSE(connection->Connected());
    try {
        // An unknown name raises here, while Find just returns null for it. Callers of
        // CreateConnection therefore need no null check for a misspelt engine.
        engines.CreateConnection("Nope");
        ADD_FAILURE() << "no exception";
    } catch (const EkvcException& e) {
        EXPECT_EQ(e.Message(), "Engine Nope not found");
    }
}

namespace {

// Overrides only the two identity methods and inherits the rest from TkvcSQLMeta. Being a class of
// its own lets the test prove by typeid that CreateMeta built the class that was registered.
class TTestEngineMeta : public TkvcSQLMeta {
public:
    std::string ClassName() const override { return "TTestEngineMeta"; }
    TkvcMetaClass ClassType() const override { return TkvcMetaClass::Of<TTestEngineMeta>(); }
};

} // namespace

TEST(TkvcEngines, MetadataReadersOfAConnectionsEngine) {
    TkvcEngines engines;
    TkvcEngine* test = engines.RegisterConnection("Test", "", TkvcConnectionClass::Of<TkvcTestConnection>());
    engines.RegisterConnection("TestMulti", "Multi", TkvcConnectionClass::Of<TkvcTestMultiConnection>());
    // The metadata class completes the engine registered under another case.
    EXPECT_EQ(engines.RegisterMeta("TEST", TkvcMetaClass::Of<TTestEngineMeta>()), test);
    EXPECT_EQ(engines.Count(), 2);
    // Each engine takes one metadata class. Registering again raises even when it is the same
    // class, and the different case of the name does not get round it.
    EXPECT_THROW(engines.RegisterMeta("test", TkvcMetaClass::Of<TTestEngineMeta>()), Exception);

    auto connection = kvctest::NewTestConnection("registry");
    // A reader made from a connection alone starts without a transaction. The two other forms
    // below differ in who owns the transaction: passed by reference it is borrowed, moved in it
    // belongs to the reader.
    std::unique_ptr<TkvcMeta> unlinked = engines.CreateMeta(*connection);
    EXPECT_EQ(typeid(*unlinked), typeid(TTestEngineMeta));
    EXPECT_EQ(unlinked->Transaction(), nullptr);

    auto transaction = connection->CreateTransaction();
    std::unique_ptr<TkvcMeta> linked = engines.CreateMeta(*transaction);
    EXPECT_EQ(linked->Transaction(), transaction.get());
    EXPECT_FALSE(linked->OwnTransaction());
    linked.reset();
    EXPECT_EQ(transaction->Connection(), connection.get()); // still the caller's

    // The raw pointer has to be taken before the move, because the unique_ptr is null afterwards
    // and could not be compared with the reader's transaction.
    TkvcTransaction* adopted = transaction.get();
    std::unique_ptr<TkvcMeta> owner = engines.CreateMeta(std::move(transaction));
    EXPECT_EQ(owner->Transaction(), adopted);
    EXPECT_TRUE(owner->OwnTransaction());
    EXPECT_EQ(connection->Transactions().Count(), 1);
    owner.reset();
    EXPECT_EQ(connection->Transactions().Count(), 0); // freed with its reader

    // Engines without a metadata class, and connections of no engine.
    auto multi = kvctest::NewTestConnection<TkvcTestMultiConnection>("registry");
    auto strict = kvctest::NewTestConnection<TkvcTestStrictConnection>("registry");
    // The casts give both elements one type; without them the braces hold pointers to two classes
    // and the list type cannot be deduced.
    for (const TkvcConnection* without :
         {static_cast<const TkvcConnection*>(multi.get()), static_cast<const TkvcConnection*>(strict.get())}) {
        try {
            engines.CreateMeta(*without);
            ADD_FAILURE() << "no exception";
        } catch (const EkvcException& e) {
            EXPECT_EQ(e.Message(), "Meta class not not found");
        }
    }

    TStringList list;
    engines.EnumMatas(list);
    // TestMulti is registered but has no metadata class, so it is left out and one entry remains.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], "Test"); // the name stands in for a missing title
    EXPECT_EQ(list.Objects(0), test);
}

TEST(TkvcEngines, TheRegistryIsOneObject) {
    // Comparing addresses shows that both calls reach the same registry, so what is registered
    // through one call is visible through the next.
    EXPECT_EQ(&kvcDB::Engines(), &kvcDB::Engines());
}

// From a stored connection string to a connection, as a program does it; a
// refused login does not show the password, whatever it holds.
TEST(TkvcEngines, ConnectionFromAConnectionString) {
    TkvcEngines engines;
    engines.RegisterConnection("Test", "", TkvcConnectionClass::Of<TkvcTestConnection>());
    const std::string password = "p\"w,d;x";
    // Stores are kept by name outside the test, so one left under this name is dropped first and
    // the test's own is dropped at the end.
    kvctest::TTestStore::Drop("stored");
    kvctest::TTestStore::Open("stored")->Password = password;
    const std::string stored =
        ComposeConnectionString("Test", "stored", "db.local", "7000", "clerk", password, "reader");

    // The engine name chooses the class to create, and the remaining six values are then set on
    // the still unconnected object.
    TConnectionValues v = Decomposed(stored);
    std::unique_ptr<TkvcConnection> connection = engines.CreateConnection(v.Engine);
    connection->SetResource(v.Resource);
    connection->SetServerInfo({v.Host, v.Port, v.User, v.Password, v.Role});
    // Composing from the connection must give the stored text again, which shows that the setters
    // lost or altered none of the values.
    EXPECT_EQ(ComposeConnectionString(*connection), stored);
    connection->Connect();
    EXPECT_TRUE(connection->Connected());
    connection->Disconnect();

    // The wrong password contains the whole right one, so the search in the message below would
    // find either of them if it were echoed.
    connection->SetPassword(password + "?");
    try {
        connection->Connect();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.Message()).find(password), std::string::npos) << e.Message();
    }
    kvctest::TTestStore::Drop("stored");
}

// --- mappers ------------------------------------------------------------------------

namespace {

// A mapper of its own class: the registry tells classes apart exactly.
class TDerivedSQLiteORM : public TkvcSQLiteORM {
    KVC_ORM_CLASS(TDerivedSQLiteORM, TkvcSQLiteORM)

public:
    using TkvcSQLiteORM::TkvcSQLiteORM;
};

} // namespace

TEST(TkvcEngines, TheSQLiteMapperFindsItsEngineAndConnection) {
    // This is the process-wide registry, so the test depends on SQLite having registered itself
    // and must leave the entry as it found it.
    TkvcEngines& engines = Engines();
    const TkvcEngine* sqlite = engines.Find("SQLite");
    ASSERT_NE(sqlite, nullptr);
    EXPECT_TRUE(sqlite->ORMClass() == TkvcORMClass::Of<TkvcSQLiteORM>());

    auto orm = rtl::New<TkvcSQLiteORM>("Store");
    EXPECT_EQ(engines.Find(*orm), sqlite);
    std::unique_ptr<TkvcConnection> connection = engines.CreateConnection(*orm);
    EXPECT_EQ(typeid(*connection), typeid(TkvcSQLiteConnection));
    EXPECT_FALSE(connection->Connected());
    // Through the root class, the mapper's own class still decides.
    const TkvcORM& root = *orm;
    EXPECT_EQ(engines.Find(root), sqlite);

    auto derived = rtl::New<TDerivedSQLiteORM>("Other");
    // Deriving from a registered mapper is not enough: the lookup compares exact classes, so this
    // one has no engine and CreateConnection raises.
    EXPECT_EQ(engines.Find(*derived), nullptr);
    try {
        engines.CreateConnection(*derived);
        ADD_FAILURE() << "no exception";
    } catch (const EkvcException& e) {
        EXPECT_EQ(e.Message(), "ORM class not not found");
    }

    // One mapper per engine.
    try {
        engines.RegisterORM("sqlite", TkvcORMClass::Of<TDerivedSQLiteORM>());
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "sqlite is already registered");
    }
    // Checked after the refusal because the registry is shared: a replaced mapper class would
    // change the outcome of later tests.
    EXPECT_TRUE(sqlite->ORMClass() == TkvcORMClass::Of<TkvcSQLiteORM>());
}

TEST(TkvcEngines, EnumORMsListsEnginesWithAMapper) {
    TStringList registered;
    Engines().EnumORMs(registered);
    // The count covers the whole test program. Linking in another engine that registers a mapper
    // makes this number wrong.
    ASSERT_EQ(registered.Count(), 1);
    EXPECT_EQ(registered[0], "SQLite Database");
    EXPECT_EQ(registered.Objects(0), Engines().Find("SQLite"));

    TkvcEngines engines;
    engines.RegisterConnection("Test", "Test Database", TkvcConnectionClass::Of<TkvcTestConnection>());
    // No connection class exists for Lite, so RegisterORM creates the engine itself. The next call
    // instead completes the Test entry, which keeps its first place in the list.
    TkvcEngine* untitled = engines.RegisterORM("Lite", TkvcORMClass::Of<TkvcSQLiteORM>());
    TkvcEngine* titled = engines.RegisterORM("test", TkvcORMClass::Of<TDerivedSQLiteORM>());
    TStringList titles;
    engines.EnumORMs(titles);
    ASSERT_EQ(titles.Count(), 2);
    // In registration order of the engines; an engine without title by its name.
    EXPECT_EQ(titles[0], "Test Database");
    EXPECT_EQ(titles.Objects(0), titled);
    EXPECT_EQ(titles[1], "Lite");
    EXPECT_EQ(titles.Objects(1), untitled);

    auto orm = rtl::New<TkvcSQLiteORM>();
    EXPECT_EQ(engines.Find(*orm), untitled);
    // An engine with a mapper but no connection class cannot connect.
    try {
        engines.CreateConnection(*orm);
        ADD_FAILURE() << "no exception";
    } catch (const EkvcException& e) {
        EXPECT_EQ(e.Message(), "Engine Lite not found");
    }
    auto derived = rtl::New<TDerivedSQLiteORM>();
    // The path runs from the mapper's class to its engine and on to that engine's connection
    // class. Here the SQLite-based mapper was registered under Test, so a test connection comes
    // out.
    EXPECT_EQ(typeid(*engines.CreateConnection(*derived)), typeid(TkvcTestConnection));
}
