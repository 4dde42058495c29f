/*
 * Runs the scriptor against a real PostgreSQL cluster: a firm database is made from the fixture
 * project, filled with rows, rebuilt or copied from a changed project, and its catalogue and rows
 * are then read back. TFirm holds the shared state of a test, namely a unique database name and
 * the folder with the project files. Its Scriptor method writes the fixture before loading the
 * folder, so other project files must be written before that call. Sessions on the firm database
 * have to be closed before a rebuild, which is why the helpers connect afresh for one call. The
 * registry, info list and file parsing tests need no firm database.
 */
#include "framework/database/PGScriptor.h"

#include "framework/database/tests/PGScriptorFixture.h"
#include "framework/database/tests/prmDBTesting.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlGuid.h"

#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using pgscriptortest::TFixtureOptions;

// A firm database name of the test's own, and every database made from it
// dropped at the end ("<name>_", "<name>_<stamp>_old").
struct TFirm {
    // The name is "acme_" and the first eight digits of a new guid, skipping its opening brace, so
    // runs on one cluster do not meet. It is in lower case, so PostgreSQL reads it alike with and
    // without quotes.
    TFirm() {
        prmdbtest::UsePostgreSQLDialect();
        std::string guid = rtl::GUIDToString(rtl::CreateGUID());
        Name = "acme_" + rtl::LowerCase(guid.substr(1, 8));
    }
    // Drops by name prefix, so a database made under a name that does not start with Name would
    // stay behind. FORCE ends sessions still open in a database, which would otherwise block the
    // drop. Exceptions stop here, because one leaving a destructor ends the program.
    ~TFirm() {
        try {
            for (const std::string& name : Databases())
                kvtest::ExecOnCluster("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
        } catch (...) {
        }
    }
    std::unique_ptr<TkvcPGConnection> Connect(const std::string& Database) const {
        return prmdbtest::ConnectTo(Db, Database);
    }
    // The first value of the first row; "<null>" for null, "<no row>" without a row.
    std::string Scalar(const std::string& SQL, const std::string& Database = {}) const {
        // The connection lives for this call only, so reading a value leaves no session behind
        // that a later rebuild would count. An empty Database means the firm's own. The command,
        // transaction and connection are released in that order, the reverse of their declaration.
        std::unique_ptr<TkvcPGConnection> connection = Connect(Database.empty() ? Name : Database);
        std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(SQL);
        // Done straight after the execute means that the result has no row at all, which is kept
        // apart from a row holding null.
        if (!command->Execute(true) || command->Done()) return "<no row>";
        if (command->Fields()->Items(0)->GetIsNull()) return "<null>";
        return kvFields::ReadAsString(command->Fields()->Items(0));
    }
    // The temporary connection ends with the statement, so a rebuild may follow directly.
    void Execute(const std::string& SQL) const { Connect(Name)->Execute(SQL); }
    // The databases of the cluster whose names start with Name, sorted.
    std::vector<std::string> Databases() const {
        // Connects to "postgres", since the firm database may be missing, and since listing must
        // not itself add a session to the firm database.
        std::unique_ptr<TkvcPGConnection> connection = Connect("postgres");
        std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select datname from pg_database where starts_with(datname, ?Name) order by datname");
        // The sort puts the bare firm name before the longer names that begin with it; tests rely
        // on this when they take the first entry as the firm database.
        kvFields::WriteAsString(command->Param("Name"), Name);
        std::vector<std::string> names;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            names.push_back(kvFields::ReadAsString(command->Fields()->Items(0)));
        return names;
    }
    // Kind must be one of the four keys below, or the lookup raises. Names are compared with their
    // case: an object created without quotes is stored by PostgreSQL in lower case and has to be
    // asked for that way. "class" covers tables, views, indexes and sequences alike, as pg_class
    // holds them all.
    bool Exists(const std::string& Kind, const std::string& ObjectName) const {
        static const std::map<std::string, std::string> queries{
            {"class", "select count(*) from pg_class where relname = '%s'"},
            {"proc", "select count(*) from pg_proc where proname = '%s'"},
            {"trigger", "select count(*) from pg_trigger where tgname = '%s'"},
            {"constraint", "select count(*) from pg_constraint where conname = '%s'"},
        };
        return Scalar(rtl::Format(queries.at(Kind), {ObjectName})) != "0";
    }

    template <typename T = TPGScriptor> std::unique_ptr<T> Scriptor(const TFixtureOptions& Options) const {
        // Replaces the Acme.psq of an earlier call, so the options given here decide which version
        // the new scriptor sees. Other project files in the folder stay and are loaded with it.
        pgscriptortest::WriteFixture(Dir, Options);
        std::unique_ptr<T> scriptor = rtl::New<T>();
        // The connection details go in as parameters, the way a caller of the scriptor passes
        // them. T lets a test use a subclass that overrides a hook.
        scriptor->Params()->AddValue("DBHost", TValue::From(Db.Host()));
        scriptor->Params()->AddValue("DBPort", TValue::From(std::to_string(Db.Port())));
        scriptor->Params()->AddValue("DBUserName", TValue::From(Db.User()));
        scriptor->EnumFiles(Dir.Path().string());
        return scriptor;
    }

    kvtest::TestDatabase Db; // keeps the cluster's details at hand
    kvtest::TempDir Dir;
    std::string Name;
};

// Refuses every action.
class TRefusingScriptor : public TPGScriptor {
public:
    std::string ClassName() const override { return "TRefusingScriptor"; }

protected:
    // The text put into vMessage is what the scriptor reports after "Error Accept" and the
    // database name.
    bool DoAcceptAction(const std::string&, const std::string&, TExecuteAction, std::string& vMessage) override {
        vMessage = "refused";
        return false;
    }
};

// The rename of "<db>_" to the firm's name fails.
class TFailingSwapScriptor : public TPGScriptor {
public:
    std::string ClassName() const override { return "TFailingSwapScriptor"; }

protected:
    bool DoDatabaseAction(const std::string& vName, TDatabaseAction vAction, const std::string& vNewName) override {
        // Only a rename that starts from a name ending in "_" fails. Moving the firm database to
        // its "_old" name and moving it back both pass to the base class, so the scriptor can undo
        // the first rename.
        if (vAction == daRename && !vName.empty() && vName.back() == '_')
            throw EprmException("rename refused by the test");
        return TPGScriptor::DoDatabaseAction(vName, vAction, vNewName);
    }
};

} // namespace

// --- registry and database info -----------------------------------------------------------

TEST(TprmScriptors, FindsTheScriptorByItsClassNameIgnoringCase) {
    // The registry knows the class by its full name with the leading T, in any case, while the
    // scriptor's own Name lacks the T. That shorter name finds nothing in the registry.
    TprmCustomScriptorClass found = prmScriptor::prmScriptors().FindClass("tpgscriptor");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ClassName, "TPGScriptor");
    EXPECT_EQ(prmScriptor::prmScriptors().FindClass("PGScriptor"), nullptr);
    EXPECT_EQ(found->Create()->Name(), "PGScriptor");
    EXPECT_NE(prmSQLMakers::SQLMakers().FindClass(TPGSQLMaker::Guid()), nullptr) << "its maker is registered too";
}

TEST(TDatabaseInfoList, GetDatabaseOfAnUnknownNameRaises) {
    // The two lookups differ on an unknown name: FindByName answers null, GetDatabase raises with
    // the name in its message.
    TDatabaseInfoList list;
    EXPECT_EQ(list.FindByName("x"), nullptr);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { (void)list.GetDatabase("x"); }), "x not found!");
}

// --- create and check ---------------------------------------------------------------------

TEST(TPGScriptor, CreateDBBuildsTheProjectWithoutReplicationObjects) {
    KV_REQUIRE_PG();
    TFirm firm;
    auto scriptor = firm.Scriptor({});
    ASSERT_TRUE(scriptor->CreateDB(firm.Name));

    struct TCase {
        const char* Kind;
        const char* Name;
        bool Exists;
    };
    // The spelling carries the point: quoted names such as Customers keep their case, unquoted
    // ones are stored in lower case. So fkntecustomer is found and fkNteCustomer is not. The sync
    // objects must be absent because CreateDB makes a database without replication.
    const TCase cases[] = {
        {"class", "seqcusid", true},          {"class", "seqnotesown", true},
        {"class", "Customers", true},         {"class", "Notes", true},
        {"class", "Invoices", true},          {"class", "idxcustomerscuscode", true},
        {"proc", "fnfixcustomersdefaults", true}, {"trigger", "atrgfixcustomersdefaultsbiu", true},
        {"proc", "procfixsequences", true},   {"proc", "trgfixsequence", true},
        {"constraint", "pkcustomers", true},  {"constraint", "fknotesnteid", false},
        {"constraint", "fkNteCustomer", false}, {"constraint", "fkntecustomer", true},
        {"constraint", "pkinvoices", true},   {"class", "Syncs", false},
        {"class", "SyncLogs", false},         {"class", "viewSyncLogs", false},
        {"class", "EventRuns", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + " " + c.Name);
        EXPECT_EQ(firm.Exists(c.Kind, c.Name), c.Exists);
    }
    EXPECT_EQ(firm.Scalar("select count(*) from \"System\" where \"SysSection\" = 'System'"), "4");
    EXPECT_EQ(firm.Scalar("select \"SysValue\" from \"System\" where \"SysIdent\" = 'Version'"), "1");
    EXPECT_EQ(firm.Scalar("select \"SysValue\" from \"System\" where \"SysIdent\" = 'UseSync'"), "0");
    // One Guids row per database, table and field; the inherited fields are
    // listed under the inheriting table too.
    EXPECT_EQ(firm.Scalar("select count(*) from \"Guids\" where \"GudClassGuid\" = 'Database'"), "1");
    EXPECT_EQ(firm.Scalar("select count(*) from \"Guids\" where \"GudGuid\" = "
                          "'{A0000000-0000-0000-0000-000000000011}'"),
              "1");
    EXPECT_EQ(firm.Scalar("select count(*) from \"Guids\" where \"GudParentGuid\" = "
                          "'{A0000000-0000-0000-0000-000000000040}'"),
              "8")
        << "Invoices' own six fields and the two of Docs";
    // The defaults trigger fills the auto-increment and the inherited default.
    firm.Execute("insert into \"Customers\" (\"CusName\", \"CusCode\") values ('a', 'A1')");
    // DocID is given because the ID of Docs is not auto-increment. DocKind is left out, so its 7
    // below can only come from the default inherited from Docs.
    firm.Execute("insert into \"Invoices\" (\"DocID\", \"InvTotal\") values (5, 1.5)");
    EXPECT_EQ(firm.Scalar("select \"CusID\" from \"Customers\""), "1");
    EXPECT_EQ(firm.Scalar("select \"DocKind\" from \"Invoices\""), "7");
}

TEST(TPGScriptor, CheckReportsCurrentOutdatedAndForeignDatabases) {
    KV_REQUIRE_PG();
    TFirm firm;
    auto scriptor = firm.Scriptor({});
    ASSERT_TRUE(scriptor->CreateDB(firm.Name));

    std::unique_ptr<TDatabaseInfoList> list = scriptor->Check(firm.Name);
    EXPECT_TRUE(list->State().Empty());
    EXPECT_EQ(list->ScriptorVersion(), 1u);
    EXPECT_EQ(list->Mode(), dmNone);
    ASSERT_EQ(list->Count(), 1);
    // The item is called "Acme" and found as "acme", so the lookup ignores case. The entry points
    // at the project's own item with the same guid, not at a copy.
    EXPECT_EQ(list->GetDatabase("acme")->Database(), scriptor->Root()->FindDatabase("{A0000000-0000-0000-0000-000000000001}"));
    EXPECT_TRUE(scriptor->AutoDB(firm.Name, true)) << "a current database is left as it is";

    // The project is at version 1, so a stored 2 is ahead of it. Any difference counts here, not
    // just a database that is behind.
    firm.Execute("update \"System\" set \"SysValue\" = '2' where \"SysIdent\" = 'Version'");
    EXPECT_EQ(scriptor->Check(firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild});

    // The version is put back first, so the unknown guid is the only difference left and the state
    // below is due to it alone.
    firm.Execute("update \"System\" set \"SysValue\" = '1' where \"SysIdent\" = 'Version'");
    // A database item whose guid the project does not hold marks the database as foreign: the
    // state is dsInvalid instead of dsNeedRebuild, and AutoDB then answers false.
    firm.Execute("update \"Guids\" set \"GudGuid\" = '{unknown}' where \"GudClassGuid\" = 'Database'");
    EXPECT_EQ(scriptor->Check(firm.Name)->State(), TDatabaseInfoStates{dsInvalid});
    EXPECT_FALSE(scriptor->AutoDB(firm.Name, false));
}

namespace {

// A second schema project, as a module's ".psq" that reaches the program
// after its firm databases were made: a database item of its own with a
// table that refers to Customers, a view over both and a function.
void WriteGadgetsProject(const kvtest::TempDir& Dir, bool NoGuids = false) {
    auto database = rtl::New<TprmSQLItem>();
    database->SetName("Gadgets");
    database->SetClassing("Database");
    database->SetGuid("{A0000000-0000-0000-0000-000000000101}");
    // NoGuids keeps this database item out of the Guids table, although its objects are still
    // created.
    database->SetText(NoGuids ? "Priority=2\rNoGuids=True" : "Priority=2");
    TprmSQLItem* gadgets = database->Add("Gadgets", "Table", "{A0000000-0000-0000-0000-000000000110}", 0, "Prefix=Gdg");
    // Without a SeqName the sequence takes its name from the column GdgID, which PostgreSQL stores
    // as seqgdgid.
    gadgets->Add("ID", "Field", "{A0000000-0000-0000-0000-000000000111}", 0,
                 "DataType=integer\rPrimary=True\rAutoInc=True");
    // A plain integer without a foreign key, so a gadget may name a customer that does not exist.
    // The left join in the view keeps such a gadget listed.
    gadgets->Add("Customer", "Field", "{A0000000-0000-0000-0000-000000000112}", 0, "DataType=integer");
    // The view selects from Customers, a table of the other project, so that table has to exist
    // before this statement runs.
    database->Add("viewGadgets", "View", "{A0000000-0000-0000-0000-000000000120}", 0,
                  "[Script]\rcreate or replace view \"viewGadgets\" as select g.\"GdgID\", c.\"CusName\" from "
                  "\"Gadgets\" g left join \"Customers\" c on c.\"CusID\" = g.\"GdgCustomer\"");
    database->Add("fnGadgetCount", "Function", "{A0000000-0000-0000-0000-000000000130}", 0,
                  "[Script]\rcreate or replace function fnGadgetCount() returns bigint as $$ select count(*) from "
                  "\"Gadgets\" $$ language sql stable;");
    database->SetVersion(1);
    // Saved next to Acme.psq, where the next scriptor that reads the folder finds it.
    database->Save(Dir.File("Gadgets.psq"));
}

} // namespace

// A firm database made before a schema project was added lacks that
// project's database item: Check asks for a rebuild, which makes it and
// keeps every row; after it nothing is asked again.
TEST(TPGScriptor, ADatabaseItemAddedToTheProjectIsMadeByARebuildKeepingTheRows) {
    KV_REQUIRE_PG();
    TFirm firm;
    ASSERT_TRUE(firm.Scriptor({})->CreateDB(firm.Name));
    firm.Execute("insert into \"Customers\" (\"CusName\", \"CusCode\") values ('عميل أول', 'C1'), ('O''Hara', 'C2')");
    // Values at the limits of their types: the largest integer, all 18 digits of numeric(18,4) and
    // the largest bigint. A pump that passed them through floating point would round the last two.
    firm.Execute("insert into \"Invoices\" (\"DocID\", \"InvTotal\", \"InvRef\") values (2147483647, "
                 "99999999999999.9999, 9223372036854775807)");
    // The order inside string_agg makes the text comparable between two databases, since rows come
    // back in no fixed order without it.
    const std::string customers = "select string_agg(concat_ws('|', \"CusID\", \"CusName\", \"CusCode\"), ';' "
                                  "order by \"CusID\") from \"Customers\"";
    const std::string invoices = "select concat_ws('|', \"DocID\", \"InvTotal\", \"InvRef\") from \"Invoices\"";
    const std::string customersBefore = firm.Scalar(customers);
    const std::string invoicesBefore = firm.Scalar(invoices);

    // Has to come before the next Scriptor call, because the folder is read there.
    WriteGadgetsProject(firm.Dir);
    auto scriptor = firm.Scriptor({});
    ASSERT_EQ(scriptor->Count(), 2);
    std::unique_ptr<TDatabaseInfoList> list = scriptor->Check(firm.Name);
    EXPECT_EQ(list->State(), TDatabaseInfoStates{dsNeedRebuild}) << "the added database item is missing";
    ASSERT_EQ(list->Count(), 1) << "the list holds what the database holds";
    EXPECT_EQ(list->Items(0)->Name(), "Acme");
    // The state asks for a rebuild, and AutoDB carries it out.
    ASSERT_TRUE(scriptor->AutoDB(firm.Name, true));

    for (const auto& [kind, name] : {std::pair{"class", "Gadgets"}, std::pair{"class", "viewGadgets"},
                                     std::pair{"proc", "fngadgetcount"}, std::pair{"class", "seqgdgid"}}) {
        SCOPED_TRACE(std::string(kind) + " " + name);
        EXPECT_TRUE(firm.Exists(kind, name));
    }
    EXPECT_EQ(firm.Scalar(customers), customersBefore);
    EXPECT_EQ(firm.Scalar(invoices), invoicesBefore);
    // Also pins the text itself: the comparison above would hold just as well if both reads had
    // failed alike.
    EXPECT_EQ(customersBefore, "1|عميل أول|C1;2|O'Hara|C2");
    EXPECT_EQ(firm.Scalar("select string_agg(\"GudName\", ',' order by \"GudName\") from \"Guids\" where "
                          "\"GudClassGuid\" = 'Database'"),
              "Acme,Gadgets");
    // Customer 2 is O'Hara, so the view must join the new table with a row that came through the
    // rebuild.
    firm.Execute("insert into \"Gadgets\" (\"GdgCustomer\") values (2)");
    EXPECT_EQ(firm.Scalar("select \"GdgID\" || '|' || \"CusName\" from \"viewGadgets\""), "1|O'Hara");
    EXPECT_EQ(firm.Scalar("select fnGadgetCount()"), "1");
    // The rebuild copied customers 1 and 2 with their ids, so a sequence left at its start would
    // hand out 1 again and break the primary key.
    firm.Execute("insert into \"Customers\" (\"CusCode\") values ('C3')");
    EXPECT_EQ(firm.Scalar("select max(\"CusID\") from \"Customers\""), "3") << "the sequence goes on";

    EXPECT_TRUE(scriptor->Check(firm.Name)->State().Empty());
    const std::vector<std::string> databases = firm.Databases();
    EXPECT_EQ(databases.size(), 2u) << "the firm database and the one it was rebuilt from";
    // Names are compared and not just counted: another rebuild would leave one more "_old"
    // database.
    EXPECT_TRUE(scriptor->AutoDB(firm.Name, true));
    EXPECT_EQ(firm.Databases(), databases) << "a second run rebuilds nothing";
    EXPECT_EQ(firm.Scalar("select fnGadgetCount()"), "1");
}

// A database item kept out of the Guids rows is never looked for there, so a
// database made with it is current and not rebuilt at every start.
TEST(TPGScriptor, ADatabaseItemWithoutGuidsRowsIsNotAskedFor) {
    KV_REQUIRE_PG();
    TFirm firm;
    // Written before the scriptor is made, so the database is created from both projects at once.
    WriteGadgetsProject(firm.Dir, true);
    auto scriptor = firm.Scriptor({});
    ASSERT_TRUE(scriptor->CreateDB(firm.Name));
    EXPECT_TRUE(firm.Exists("class", "Gadgets"));
    // The one row is Acme's. Without the exemption, Check would miss the Gadgets row and ask for a
    // rebuild each time.
    EXPECT_EQ(firm.Scalar("select count(*) from \"Guids\" where \"GudClassGuid\" = 'Database'"), "1");
    EXPECT_TRUE(scriptor->Check(firm.Name)->State().Empty());
}

TEST(TPGScriptor, AutoDBAnswersWhatTheCreateAnswered) {
    KV_REQUIRE_PG();
    TFirm firm;
    auto created = firm.Scriptor({});
    // No database of that name exists yet, so AutoDB creates it.
    EXPECT_TRUE(created->AutoDB(firm.Name, true));
    EXPECT_EQ(firm.Scalar("select \"SysValue\" from \"System\" where \"SysIdent\" = 'Version'"), "1");

    TFirm other;
    auto refusing = other.Scriptor<TRefusingScriptor>({});
    std::vector<std::string> messages;
    refusing->OnMessage = [&](TObject*, const std::string& Msg) { messages.push_back(Msg); };
    EXPECT_FALSE(refusing->AutoDB(other.Name, true));
    // The whole list is compared: the refusal and the abort are the only messages, so no later
    // step reported anything.
    EXPECT_EQ(messages, (std::vector<std::string>{"Error Accept " + other.Name + ": refused", "Abort _Init"}));
}

// --- rebuild -------------------------------------------------------------------------------

TEST(TPGScriptor, RebuildKeepsEveryRowAcrossRenamesAndTypeChanges) {
    KV_REQUIRE_PG();
    TFirm firm;
    ASSERT_TRUE(firm.Scriptor({})->CreateDB(firm.Name));
    // Ids 1 to 3 are given by the sequence. The second row has null in each column that version 2
    // renames or retypes, and the third holds the largest integer, a negative fraction and a
    // quote.
    firm.Execute("insert into \"Customers\" (\"CusName\", \"CusCount\", \"CusBalance\", \"CusCode\") values "
                 "('Ali', 3, 12.5, 'C1'), (null, null, null, 'C2'), ('O''Hara', 2147483647, -0.0001, 'C3')");
    // Both ids are above 2147483647, so they survive only if an oid is handled as unsigned or
    // wider than 32 bits. The second object has no bytes at all.
    firm.Execute("select lo_from_bytea(3000000000, 'large bytes'), lo_create(3000000001)");
    // The three rows point at a filled large object, at none and at the empty one.
    firm.Execute("insert into \"Notes\" (\"NteBody\", \"NteDoc\", \"NteCustomer\") values "
                 "('first', 3000000000, 1), (null, null, 2), ('empty', 3000000001, null)");
    firm.Execute("insert into \"Invoices\" (\"DocID\", \"InvTotal\") values (9, 4.25)");

    // The project file is now version 2 while the database still holds version 1, hence the state
    // below.
    auto scriptor = firm.Scriptor({.Version = 2});
    EXPECT_EQ(scriptor->Check(firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild});
    ASSERT_TRUE(scriptor->RebuildDB(firm.Name));

    // Balance changes from numeric(18,4) to varchar, so 12.5 arrives as the text "12.5000" with
    // the scale of the old column. The coalesce calls are needed because concat_ws skips nulls,
    // which would hide a null that turned into an empty text or moved to another column.
    EXPECT_EQ(firm.Scalar("select string_agg(concat_ws('|', \"CusID\", coalesce(\"CusFullName\", 'NULL'), "
                          "coalesce(\"CusCount\"::text, 'NULL'), coalesce(\"CusBalance\", 'NULL'), \"CusCode\"), ';' "
                          "order by \"CusID\") from \"Customers\""),
              "1|Ali|3|12.5000|C1;2|NULL|NULL|NULL|C2;3|O'Hara|2147483647|-0.0001|C3");
    // Version 2 adds this column, so no old value exists and the pumped rows hold null.
    EXPECT_EQ(firm.Scalar("select \"CusPhone\" from \"Customers\" where \"CusID\" = 1"), "<null>");
    // Notes and Memos share one guid in the fixture; the rows have to follow that and not the
    // table's name.
    EXPECT_EQ(firm.Scalar("select string_agg(concat_ws('|', \"NteID\", coalesce(\"NteBody\", 'NULL'), "
                          "coalesce(\"NteDoc\"::text, 'NULL')), ';' order by \"NteID\") from \"Memos\""),
              "1|first|3000000000;2|NULL|NULL;3|empty|3000000001");
    EXPECT_EQ(firm.Scalar("select convert_from(lo_get(3000000000), 'UTF8')"), "large bytes");
    EXPECT_EQ(firm.Scalar("select length(lo_get(3000000001))"), "0") << "an empty large object is copied too";
    // A plain select from Docs also returns the rows of inheriting tables. With "only", the count
    // shows whether the invoice was copied into Docs a second time.
    EXPECT_EQ(firm.Scalar("select count(*) from only \"Docs\""), "0") << "an inheriting table's rows stay its own";
    EXPECT_EQ(firm.Scalar("select \"InvTotal\" from \"Invoices\" where \"DocID\" = 9"), "4.2500");
    EXPECT_FALSE(firm.Exists("class", "Notes"));
    EXPECT_TRUE(scriptor->Check(firm.Name)->State().Empty());

    // Sequences continue after the pumped ids.
    firm.Execute("insert into \"Customers\" (\"CusCode\") values ('C4')");
    EXPECT_EQ(firm.Scalar("select max(\"CusID\") from \"Customers\""), "4");
    // This sequence is named by SeqName and gets realigned by its own script line, a different way
    // from the derived one above.
    firm.Execute("insert into \"Memos\" (\"NteBody\") values ('fourth')");
    EXPECT_EQ(firm.Scalar("select max(\"NteID\") from \"Memos\""), "4");

    const std::vector<std::string> databases = firm.Databases();
    // Checked before indexing, since the lines below read both entries.
    ASSERT_EQ(databases.size(), 2u) << "the firm database and the old one; no \"<db>_\" left";
    EXPECT_EQ(databases[0], firm.Name);
    // The name is followed by "_", a stamp of 12 characters and "_old". With the 13 characters of
    // a firm name that makes 30.
    EXPECT_EQ(databases[1].size(), firm.Name.size() + 1 + 12 + 4);
    EXPECT_TRUE(databases[1].starts_with(firm.Name + "_") && databases[1].ends_with("_old")) << databases[1];
    EXPECT_EQ(firm.Scalar("select count(*) from \"Notes\"", databases[1]), "3") << "the old database is untouched";
}

TEST(TPGScriptor, ARebuildOfFortyThousandRowsKeepsEveryValue) {
    KV_REQUIRE_PG();
    // A checksum over the text of every column of every row.
    const std::string checksum =
        "select count(*) || ':' || md5(string_agg(i::text, ';' order by \"DocID\")) from \"Invoices\" i";
    // The limit values as readable text, so that a failure shows which column changed, where the
    // checksum only tells that something did.
    const std::string edges = "select string_agg(concat_ws('|', \"InvDay\", \"InvAt\", \"InvStamp\", \"InvAmount\", "
                              "\"InvRef\"), ';' order by \"DocID\") from \"Invoices\" where \"DocID\" > 40000";
    // The same rows go through both pumps, each time in a firm database of its own.
    for (bool dblink : {false, true}) {
        SCOPED_TRACE(dblink ? "dblink" : "row pump");
        TFirm firm;
        ASSERT_TRUE(firm.Scriptor({})->CreateDB(firm.Name));
        // The formulas spread values over the range of each type. InvRef runs from
        // -4611455434126466535 at i = 1 to 4611686018427372096 at i = 40000, and the product
        // before the subtraction stays just below the bigint limit. InvAmount is negative up to i
        // = 19999, 0 at 20000 and positive after it.
        firm.Execute("insert into \"Invoices\" (\"DocID\", \"InvTotal\", \"InvDay\", \"InvAt\", \"InvStamp\", "
                     "\"InvAmount\", \"InvRef\") select i, i * 0.0001, date '2000-01-01' + i, "
                     "time '00:00' + i * interval '7.000123 second', "
                     "timestamp '2000-01-01' + i * interval '86461.123456 second', "
                     "(i - 20000) * 499999999999.99, i * 230584300921369 - 4611686018427387904 "
                     "from generate_series(1, 40000) i");
        // Three rows at the edges: the largest values, the smallest ones mixed with the last
        // timestamp of year 9999, and a row with nothing but its key.
        firm.Execute("insert into \"Invoices\" (\"DocID\", \"InvDay\", \"InvAt\", \"InvStamp\", \"InvAmount\", "
                     "\"InvRef\") values "
                     "(40001, '2024-01-02', '13:45:30.123456', '2024-02-29 13:45:30.5', 9999999999999999.99, "
                     "9223372036854775807), "
                     "(40002, '0001-01-01', '00:00:00', '9999-12-31 23:59:59.999999', -9999999999999999.99, "
                     "-9223372036854775808), (40003, null, null, null, null, null)");
        const std::string before = firm.Scalar(checksum);
        // The count stands before the colon. This makes sure that the sum covers all 40003 rows
        // and is not one of the markers Scalar returns for a missing result.
        ASSERT_TRUE(before.starts_with("40003:")) << before;
        const std::string edgesBefore = firm.Scalar(edges);
        TFixtureOptions v2;
        // Version 2 leaves Invoices as it is, so the text of its rows must be identical after the
        // rebuild.
        v2.Version = 2;
        if (dblink)
            ASSERT_TRUE(firm.Scriptor<TPGFDWScriptor>(v2)->RebuildDB(firm.Name));
        else
            ASSERT_TRUE(firm.Scriptor(v2)->RebuildDB(firm.Name));
        EXPECT_EQ(firm.Scalar(checksum), before);
        EXPECT_EQ(firm.Scalar(edges), edgesBefore);
        // The text ends in a semicolon because concat_ws skips the nulls of row 40003, which
        // leaves an empty text after the last separator.
        EXPECT_EQ(edgesBefore, "2024-01-02|13:45:30.123456|2024-02-29 13:45:30.5|9999999999999999.99|"
                               "9223372036854775807;0001-01-01|00:00:00|9999-12-31 23:59:59.999999|"
                               "-9999999999999999.99|-9223372036854775808;");
    }
}

// The row pump sends rows in COPY's text format, which escapes tabs, line
// breaks and backslashes: every such text comes through as it was.
TEST(TPGScriptor, TextsWithTabsLineBreaksAndBackslashesComeThroughTheRowPump) {
    KV_REQUIRE_PG();
    // In COPY's text format "\N" alone means null and "\." ends the data, so both must arrive as
    // ordinary text. In the folder path an unescaped "\f" would be read as a form feed, and a
    // backslash at the end would swallow the separator of the next column. The longest name has 42
    // characters and fits varchar(50).
    const std::vector<std::string> names = {
        "a\tb",        "first line\nsecond line\r\n", "C:\\folder\\file", "\\N",
        "\\.",         "بند رقم ١٢ — فاتورة",         "emoji 😀 and 𝄞",    std::string(40, 'x') + "\t" + "ع",
        "trailing \\", "'quoted' \"double\"",
    };
    TFirm firm;
    ASSERT_TRUE(firm.Scriptor({})->CreateDB(firm.Name));
    {
        // The block closes this session before the rebuild, which refuses to run while another one
        // is connected.
        std::unique_ptr<TkvcPGConnection> connection = firm.Connect(firm.Name);
        std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
        // The names are passed as parameters, so quotes and backslashes reach the table without
        // going through SQL literals.
        std::unique_ptr<TkvcSQLCommand> insert =
            transaction->CreateCommand("insert into \"Customers\" (\"CusName\", \"CusCode\") values (?Name, ?Code)");
        for (size_t i = 0; i < names.size(); ++i) {
            kvFields::WriteAsString(insert->Param("Name"), names[i]);
            kvFields::WriteAsString(insert->Param("Code"), "C" + std::to_string(i));
            insert->Execute(false);
        }
    }
    ASSERT_TRUE(firm.Scriptor({.Version = 2})->RebuildDB(firm.Name));
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE("name " + std::to_string(i));
        // CusCode carries the index of the name and is not touched by the test's characters, so it
        // finds the row even when the name was damaged.
        EXPECT_EQ(
            firm.Scalar("select \"CusFullName\" from \"Customers\" where \"CusCode\" = 'C" + std::to_string(i) + "'"),
            names[i]);
    }
}

TEST(TPGScriptor, AFailingStatementLeavesTheFirmDatabaseWhole) {
    KV_REQUIRE_PG();
    TFirm firm;
    ASSERT_TRUE(firm.Scriptor({})->CreateDB(firm.Name));
    firm.Execute("insert into \"Customers\" (\"CusName\", \"CusCode\") values ('Ali', 'C1')");

    // The index names a table that does not exist, so PostgreSQL refuses it while the new database
    // is being built. The fixture adds this script in version 2 only; version 1 above is created
    // without it.
    auto scriptor = firm.Scriptor({.Version = 2, .ExtraIndex = "create index IdxBroken on \"NoSuchTable\" (x)"});
    std::vector<std::string> messages;
    scriptor->OnMessage = [&](TObject*, const std::string& Msg) { messages.push_back(Msg); };
    // A failing statement is raised to the caller, unlike a refused action or a failed second
    // rename, for which false is returned.
    EXPECT_THROW((void)scriptor->RebuildDB(firm.Name), Exception);
    EXPECT_EQ(firm.Databases(), std::vector<std::string>{firm.Name}) << "\"<db>_\" is dropped";
    EXPECT_EQ(firm.Scalar("select \"CusName\" from \"Customers\""), "Ali");
    ASSERT_FALSE(messages.empty());
    // The last message carries the text of the statement, so a user can tell which item of the
    // project failed.
    EXPECT_TRUE(messages.back().starts_with("Error Executing: ")) << messages.back();
    EXPECT_NE(messages.back().find("create index IdxBroken on \"NoSuchTable\""), std::string::npos);
}

TEST(TPGScriptor, ARowTheNewSchemaRefusesLeavesTheFirmDatabaseWhole) {
    KV_REQUIRE_PG();
    TFirm firm;
    ASSERT_TRUE(firm.Scriptor({})->CreateDB(firm.Name));
    // Many rows, so that the refused one is not the last insert sent.
    firm.Execute("insert into \"Customers\" (\"CusName\", \"CusCode\") select 'n' || i, 'C' || i "
                 "from generate_series(1, 500) i");
    // As text this balance is "12345678901234.0000", far longer than three characters. The other
    // 499 balances are null and fit, so row 10 is the only one refused.
    firm.Execute("update \"Customers\" set \"CusBalance\" = 12345678901234 where \"CusID\" = 10");
    // Version 2 holds balances as varchar(30); this one does not fit varchar(3).
    auto scriptor = firm.Scriptor({.Version = 2});
    // Changes the loaded tree and not the file, so it has to follow the Scriptor call and affects
    // this scriptor alone.
    scriptor->Root()->FindItem("Field", "Balance")->SetParam("DataType", "varchar(3)");
    EXPECT_THROW((void)scriptor->RebuildDB(firm.Name), Exception);
    // Neither the half-filled "<db>_" nor an "_old" database remains, so the failure came before
    // any rename and the new database was dropped.
    EXPECT_EQ(firm.Databases(), std::vector<std::string>{firm.Name});
    EXPECT_EQ(firm.Scalar("select count(*) from \"Customers\""), "500");
}

TEST(TPGScriptor, AFailedSecondRenameIsUndone) {
    KV_REQUIRE_PG();
    TFirm firm;
    ASSERT_TRUE(firm.Scriptor({})->CreateDB(firm.Name));
    firm.Execute("insert into \"Customers\" (\"CusName\", \"CusCode\") values ('Ali', 'C1')");

    auto scriptor = firm.Scriptor<TFailingSwapScriptor>({.Version = 2});
    // The rename raises inside the scriptor, yet the caller gets false: the error is caught there
    // in order to move the old database back.
    EXPECT_FALSE(scriptor->RebuildDB(firm.Name));
    const std::vector<std::string> databases = firm.Databases();
    ASSERT_FALSE(databases.empty());
    // Only the first name is checked. It has to be the bare firm name, which is missing if the
    // first rename is not taken back.
    EXPECT_EQ(databases[0], firm.Name);
    EXPECT_EQ(firm.Scalar("select \"CusName\" from \"Customers\""), "Ali");
    // Version 2 calls this table Memos, so finding Notes shows that the old database was restored
    // and not the new one put in place.
    EXPECT_TRUE(firm.Exists("class", "Notes")) << "the firm database is the old one again";
}

TEST(TPGScriptor, ASecondSessionStopsRebuildAndMaintenance) {
    KV_REQUIRE_PG();
    TFirm firm;
    ASSERT_TRUE(firm.Scriptor({})->CreateDB(firm.Name));
    // The session runs nothing; being connected is enough to stop the actions, so it is held open
    // through the whole loop.
    std::unique_ptr<TkvcPGConnection> session = firm.Connect(firm.Name);
    auto scriptor = firm.Scriptor({.Version = 2});
    for (TExecuteAction action : {eaRebuild, eaMaintaining, eaMakeMaster}) {
        SCOPED_TRACE(prmScriptor::ExecuteActionName(action));
        // The expected text goes through the same translation call, so the comparison holds in
        // whichever language is active.
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { (void)scriptor->Execute(firm.Name, {}, action, {}); }),
                  prmLangs::_("يوجد اكثر من اتصال"));
        // The refusal has to come before a work database is made, otherwise "<db>_" would show up
        // in the list.
        EXPECT_EQ(firm.Databases(), std::vector<std::string>{firm.Name});
    }
}

TEST(TPGScriptor, ASessionThatIsEndingDoesNotStopARebuild) {
    KV_REQUIRE_PG();
    TFirm firm;
    ASSERT_TRUE(firm.Scriptor({})->CreateDB(firm.Name));
    firm.Execute("insert into \"Customers\" (\"CusName\", \"CusCode\") values ('Ali', 'C1')");
    std::unique_ptr<TkvcPGConnection> session = firm.Connect(firm.Name);
    // The session goes while the rebuild is already asking who is connected.
    std::thread closer([&session] {
        // The delay gives the rebuild time to find the session still connected. It passes only by
        // asking again for a while instead of giving up at the first answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        session->Disconnect();
    });
    auto scriptor = firm.Scriptor({.Version = 2});
    const bool rebuilt = scriptor->Execute(firm.Name, {}, eaRebuild, {});
    // The thread uses session by reference and must have finished before session is released.
    // Destroying a thread that was not joined would also end the program.
    closer.join();
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(firm.Scalar("select \"CusCode\" from \"Customers\""), "C1");
}

// --- master and slave --------------------------------------------------------------------

TEST(TPGScriptor, AMasterLogsEveryChangeOfItsSyncedTables) {
    KV_REQUIRE_PG();
    TFirm firm;
    ASSERT_TRUE(firm.Scriptor({})->CreateDB(firm.Name));
    firm.Execute("insert into \"Customers\" (\"CusName\", \"CusCode\") values ('Ali', 'C1')");
    // The project stays at version 1, so the mode is the only thing that changes.
    auto scriptor = firm.Scriptor({});
    ASSERT_TRUE(scriptor->MakeMasterdDB(firm.Name));

    // The sequence was created without quotes and is therefore looked up in lower case, unlike the
    // tables and the view.
    for (const char* name : {"Syncs", "SyncLogs", "viewSyncLogs", "syncsequence"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(firm.Exists("class", name));
    }
    for (const char* name : {"trgfixcustomerssyncsbiu", "trgcustomerssyncsaiud", "trgsynclogsai"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(firm.Exists("trigger", name));
    }
    EXPECT_EQ(scriptor->Check(firm.Name)->Mode(), dmMaster);
    EXPECT_NE(firm.Scalar("select \"CusSyncID\" from \"Customers\""), "<null>") << "pumped rows get a sync id";

    // The trigger bodies find the quoted tables and columns: an insert, an
    // update of the same round and a delete of a row inserted in the round.
    firm.Execute("insert into \"Customers\" (\"CusName\", \"CusCode\") values ('Omar', 'C2')");
    // Two updates of one row within a round are to leave a single entry. With the insert of Omar
    // this gives "I:C2,U:C1" and not three entries.
    firm.Execute("update \"Customers\" set \"CusName\" = 'Ali2' where \"CusCode\" = 'C1'");
    firm.Execute("update \"Customers\" set \"CusName\" = 'Ali3' where \"CusCode\" = 'C1'");
    // The filter is the guid of Customers. SclgCode holds the customer's code because the table
    // names CusCode as its SyncCodeFld.
    EXPECT_EQ(firm.Scalar("select string_agg(\"SclgAction\" || ':' || \"SclgCode\", ',' order by \"SclgID\") "
                          "from \"SyncLogs\" where \"SclgGuid\" = '{A0000000-0000-0000-0000-000000000010}'"),
              "I:C2,U:C1");
    // C2 was inserted in the same round, so its deletion removes the insert's entry and adds none
    // of its own: the other side never knew the row.
    firm.Execute("delete from \"Customers\" where \"CusCode\" = 'C2'");
    EXPECT_EQ(firm.Scalar("select string_agg(\"SclgAction\" || ':' || \"SclgCode\", ',' order by \"SclgID\") "
                          "from \"viewSyncLogs\""),
              "U:C1") << "a row inserted and deleted within one round leaves no trace";
}

TEST(TPGScriptor, ASlaveIsRegisteredOnBothSides) {
    KV_REQUIRE_PG();
    TFirm firm;
    ASSERT_TRUE(firm.Scriptor({})->CreateDB(firm.Name));
    firm.Execute("insert into \"Customers\" (\"CusName\", \"CusCode\") values ('Ali', 'C1'), ('Omar', 'C2')");
    // The database has to be a master before it can give a slave.
    ASSERT_TRUE(firm.Scriptor({})->MakeMasterdDB(firm.Name));
    // Begins with the firm's name, so TFirm drops this database as well.
    const std::string slave = firm.Name + "_slave";

    auto scriptor = firm.Scriptor({});
    // These four describe how the slave is to reach its master and are stored in the slave as its
    // Master settings. The quote in the password has to survive being written through SQL.
    scriptor->Params()->AddValue("DBSlaveHost", TValue::From(std::string("master.example")));
    scriptor->Params()->AddValue("DBSlavePort", TValue::From(std::string("5433")));
    scriptor->Params()->AddValue("DBSlaveUserName", TValue::From(std::string("clerk")));
    scriptor->Params()->AddValue("DBSlavePassword", TValue::From(std::string("se'cret")));
    ASSERT_TRUE(scriptor->CreateSlaveDB(firm.Name, slave));

    // Reads one System value from the database named, so the same setting can be compared on both
    // sides.
    const auto setting = [&](const std::string& Ident, const std::string& Database) {
        return firm.Scalar("select \"SysValue\" from \"System\" where \"SysSection\" = 'System' and \"SysIdent\" = '" +
                               Ident + "'",
                           Database);
    };
    const std::string masterGuid = setting("Guid", firm.Name);
    const std::string slaveGuid = setting("Guid", slave);
    EXPECT_NE(masterGuid, slaveGuid);
    EXPECT_EQ(setting("MasterGuid", slave), masterGuid);
    EXPECT_EQ(setting("MasterName", slave), firm.Name);
    EXPECT_EQ(setting("MasterHost", slave), "master.example");
    EXPECT_EQ(setting("MasterUserName", slave), "clerk");
    const std::string stored = setting("MasterPassword", slave);
    // Looks for the part after the quote, which would be found even if the quote had been doubled
    // for SQL.
    EXPECT_EQ(stored.find("cret"), std::string::npos) << "never in clear";
    EXPECT_EQ(prmClasses::prmTextDecrypt(stored), "se'cret");

    const std::string masterSync =
        firm.Scalar("select concat_ws('|', \"SyncID\", \"SyncMode\", \"SyncGuid\") from \"Syncs\"");
    // Both sides hold the same SyncID, which the slave also keeps as MasterID, and each names the
    // other by guid: the master's row carries the slave's guid and the slave's row the master's.
    EXPECT_EQ(masterSync, setting("MasterID", slave) + "|1|" + slaveGuid);
    EXPECT_EQ(firm.Scalar("select concat_ws('|', \"SyncID\", \"SyncMode\", \"SyncGuid\") from \"Syncs\"", slave),
              setting("MasterID", slave) + "|1|" + masterGuid);
    // The master lists its slaves in System too, in the section SlaveDB, with the slave's guid as
    // the key and its database name as the value.
    EXPECT_EQ(firm.Scalar("select \"SysValue\" from \"System\" where \"SysSection\" = 'SlaveDB' and \"SysIdent\" = '" +
                          slaveGuid + "'"),
              slave);

    // The slave's rows remember the master's sync id of each row.
    EXPECT_EQ(firm.Scalar("select string_agg(\"CusSyncID\"::text, ',' order by \"CusID\") from \"Customers\""),
              firm.Scalar("select string_agg(\"CusSyncMaster\"::text, ',' order by \"CusID\") from \"Customers\"",
                          slave));
    // Filling the slave is no change to be sent on, so its log has to start empty.
    EXPECT_EQ(firm.Scalar("select count(*) from \"SyncLogs\"", slave), "0");
    std::unique_ptr<TDatabaseInfoList> info = scriptor->Check(slave);
    EXPECT_EQ(info->Mode(), dmSlave);
    EXPECT_EQ(info->MasterGuid(), masterGuid);
}

TEST(TPGScriptor, OnlyAMasterGivesSlaves) {
    KV_REQUIRE_PG();
    TFirm firm;
    ASSERT_TRUE(firm.Scriptor({})->CreateDB(firm.Name));
    // The database was created without replication, so it has no Syncs data a slave could be
    // registered in, and CreateSlaveDB raises.
    auto scriptor = firm.Scriptor({});
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { (void)scriptor->CreateSlaveDB(firm.Name, firm.Name + "_slave"); }),
              "can't create slave datat no master source data !");
}

// --- events, buffers, rounds ---------------------------------------------------------------

namespace {

// Counts the schema commands the scriptor makes.
class TCountingScriptor : public TPGScriptor {
public:
    std::string ClassName() const override { return "TCountingScriptor"; }
    int DDLCommands = 0;

protected:
    std::unique_ptr<TkvcSQLCommand> DoCreateCommand(TkvcSQLTransaction& vTransaction, TCommandType vType) override {
        // Only schema commands are counted; queries and other kinds pass through uncounted. The
        // base class still makes the command, so the scriptor works as usual.
        if (vType == ctDDL) ++DDLCommands;
        return TPGScriptor::DoCreateCommand(vTransaction, vType);
    }
};

void AddEvent(TprmSQLRootItem& Root, const std::string& Name, const std::string& Text) {
    TprmSQLItem* events = Root.FindItem("Module", "TestEvents");
    // The module is made by the first call and reused after it, so events keep the order in which
    // they were added. The tree owns both the module and the events.
    if (events == nullptr) events = Root.Add("TestEvents", "Module", "{E0000000-0000-0000-0000-000000000001}", 0, "");
    events->Add(Name, "Event", "", 0, Text);
}

} // namespace

TEST(TPGScriptor, EventsRunForTheirActionOnTheTransactionTheyAffect) {
    KV_REQUIRE_PG();
    TFirm firm;
    auto scriptor = firm.Scriptor({});
    // Has no ExecuteAction and so runs for any action. The trigger is written in lower case to
    // show that its case does not matter. The events go into the loaded tree and never reach the
    // file.
    AddEvent(*scriptor->Root(), "evAny", "Trigger=aftercreate\r[Script]\rcreate table \"AnyRun\" (x int);");
    AddEvent(*scriptor->Root(), "evElsewhere",
             "Trigger=AfterCreate\rAffect=Elsewhere\rExecuteAction=create\r[Script]\rcreate table \"Elsewhere\" (x int);");
    // The trigger fits but the action does not: this runs during a round and must stay out of a
    // create.
    AddEvent(*scriptor->Root(), "evRound",
             "Trigger=AfterCreate\rExecuteAction=Round\r[Script]\rcreate table \"RoundRun\" (x int);");
    // An event without a script is passed over and leaves no message, which the count of three
    // below depends on.
    AddEvent(*scriptor->Root(), "evEmpty", "Trigger=AfterCreate");
    std::vector<std::string> messages;
    scriptor->OnMessage = [&](TObject*, const std::string& Msg) { messages.push_back(Msg); };
    ASSERT_TRUE(scriptor->CreateDB(firm.Name));

    EXPECT_TRUE(firm.Exists("class", "AnyRun"));
    EXPECT_TRUE(firm.Exists("class", "Elsewhere")) << "an Affect other than Source is the destination";
    EXPECT_FALSE(firm.Exists("class", "RoundRun"));
    ASSERT_EQ(messages.size(), 3u) << "evntMark, evAny, evElsewhere";
    // The message repeats the trigger as the event spells it, hence the different case in the two
    // lines. Index 0 belongs to evntMark from the fixture.
    EXPECT_TRUE(messages[1].starts_with("Executing evAny [aftercreate on Destination] ")) << messages[1];
    EXPECT_TRUE(messages[2].starts_with("Executing evElsewhere [AfterCreate on Destination] ")) << messages[2];
    EXPECT_TRUE(messages[2].ends_with("ms"));
}

TEST(TPGScriptor, CheckByNameListsWhatTheProjectsChecksFindInACurrentDatabase) {
    KV_REQUIRE_PG();
    TFirm firm;
    ASSERT_TRUE(firm.Scriptor({})->CreateDB(firm.Name));
    // Two customers share a name and the third does not, so the check below returns exactly one
    // row.
    firm.Execute("insert into \"Customers\" (\"CusName\", \"CusCode\") values ('علي', 'C1'), ('علي', 'C2'), "
                 "('Omar', 'C3')");
    auto scriptor = firm.Scriptor({});
    TprmSQLItem* checks =
        scriptor->Root()->Add("TestChecks", "Module", "{E0000000-0000-0000-0000-000000000002}", 0, "");
    // A check is a query whose rows are the problems: the text of a row goes into the list as it
    // stands.
    checks->Add("chkNames", "Check", "", 0,
                "[Script]\rselect format('the name %s is held by %s customers', \"CusName\", count(*)) from "
                "\"Customers\" group by \"CusName\" having count(*) > 1");
    // PostgreSQL refuses further statements in a transaction after one has failed. The next check
    // can answer only if this failure is confined to its own statement.
    checks->Add("chkBroken", "Check", "", 0, "[Script]\rselect 'x' from \"NoSuchTable\"");
    checks->Add("chkAfter", "Check", "", 0, "[Script]\rselect 'read after the broken one'");
    checks->Add("chkEmpty", "Check", "", 0, "");
    std::vector<std::string> messages;
    scriptor->OnMessage = [&](TObject*, const std::string& Msg) { messages.push_back(Msg); };
    std::unique_ptr<TDatabaseInfoList> list = scriptor->Check(firm.Name);
    EXPECT_TRUE(list->State().Empty()) << "a fault of the rows is no fault of the schema";
    // One duplicate name, one check that could not run and one row of chkAfter. The empty check
    // adds nothing.
    ASSERT_EQ(list->Problems().size(), 3u);
    EXPECT_EQ(list->Problems()[0], "the name علي is held by 2 customers");
    EXPECT_TRUE(list->Problems()[1].starts_with("Cannot run the check \"chkBroken\": ")) << list->Problems()[1];
    EXPECT_NE(list->Problems()[1].find("NoSuchTable"), std::string::npos) << list->Problems()[1];
    EXPECT_EQ(list->Problems()[2], "read after the broken one");
    EXPECT_EQ(messages, list->Problems()) << "each is logged";

    // On a connection of the caller's, or on a database that is not current, no check runs.
    std::unique_ptr<TkvcSQLConnection> own = scriptor->CreateConnection();
    own->SetResource(firm.Name);
    // The database is current here, so the empty list is due to the connection being the caller's
    // own.
    EXPECT_TRUE(scriptor->Check(*own)->Problems().empty());
    // Any version other than the project's makes the database outdated, which is enough to skip
    // the checks.
    firm.Execute("update \"Guids\" set \"GudVersion\" = \"GudVersion\" + 7 where \"GudClassGuid\" = 'Database'");
    std::unique_ptr<TDatabaseInfoList> stale = scriptor->Check(firm.Name);
    EXPECT_EQ(stale->State(), TDatabaseInfoStates{dsNeedRebuild});
    EXPECT_TRUE(stale->Problems().empty());
}

TEST(TPGScriptor, ABufferOfSeparatorsAndBlanksRunsNothing) {
    KV_REQUIRE_PG();
    TFirm firm;
    auto scriptor = firm.Scriptor<TCountingScriptor>({});
    ASSERT_TRUE(scriptor->CreateDB(firm.Name));
    std::unique_ptr<TkvcPGConnection> connection = firm.Connect(firm.Name);
    std::unique_ptr<TkvcSQLConnection> own = scriptor->CreateConnection();
    own->SetResource(firm.Name);
    // The buffer runs on a transaction the caller has opened; ExecuteBuffer neither needs nor
    // makes a connection of its own.
    own->Connect();
    std::unique_ptr<TkvcSQLTransaction> transaction = scriptor->CreateTransaction(*own);
    transaction->Start();
    // CreateDB has already made schema commands, so the count starts again here.
    scriptor->DDLCommands = 0;
    // The second text mixes both separators, the semicolon and the "^" line, with blanks and line
    // breaks. None of its pieces holds a statement, and sending an empty one would be counted.
    for (const char* text : {"", ";\r\n ; \r\n^\r\n;;\r\n^\r\n  \r\n"}) {
        SCOPED_TRACE(text);
        TprmSQLBuffer buffer;
        buffer.Write(text);
        scriptor->ExecuteBuffer(*transaction, buffer);
        EXPECT_EQ(scriptor->DDLCommands, 0);
    }
    TprmSQLBuffer two;
    // Three pieces lie between the "^" lines and the middle one is a lone semicolon, so two
    // commands are expected.
    two.Write("select 1\r\n^\r\n;\r\n^\r\nselect 2");
    scriptor->ExecuteBuffer(*transaction, two);
    EXPECT_EQ(scriptor->DDLCommands, 2);
    transaction->Rollback();
}

TEST(TPGScriptor, ARoundCopiesOnlyTheRoundedTables) {
    KV_REQUIRE_PG();
    TFirm firm;
    // The option marks Customers with IsRounded. It has to be given again for the scriptor below,
    // since that call writes the project file anew.
    ASSERT_TRUE(firm.Scriptor({.RoundedCustomersOnly = true})->CreateDB(firm.Name));
    firm.Execute("insert into \"Customers\" (\"CusName\", \"CusCode\") values ('Ali', 'C1')");
    firm.Execute("insert into \"Notes\" (\"NteBody\") values ('kept only in the old year')");
    // Starts with the firm's name, so it is dropped with the other databases at the end.
    const std::string next = firm.Name + "_2027";
    ASSERT_TRUE(firm.Scriptor({.RoundedCustomersOnly = true})->RoundDB(firm.Name, next));
    EXPECT_EQ(firm.Scalar("select \"CusName\" from \"Customers\"", next), "Ali");
    // The count answers "0" and not an error, so the table itself was made in the new database and
    // only its rows were left out.
    EXPECT_EQ(firm.Scalar("select count(*) from \"Notes\"", next), "0");
    EXPECT_EQ(firm.Scalar("select count(*) from \"Notes\""), "1") << "the source is read, never changed";
}

// --- the dblink pump ---------------------------------------------------------------------

namespace {

// A login of the test's own, dropped after the databases it owns.
struct TLogin {
    TLogin() : Name("kv_clerk_" + rtl::LowerCase(rtl::GUIDToString(rtl::CreateGUID()).substr(1, 8))) {}
    // Cleaning up must not raise out of a destructor, so a role that cannot be dropped is left
    // behind quietly.
    ~TLogin() {
        try {
            kvtest::ExecOnCluster("drop role if exists \"" + Name + "\"");
        } catch (...) {
        }
    }
    std::string Name;
};

// Asks the server for its data directory and reads server.log beside it, so the cluster's files
// have to be on this machine. A file that cannot be opened gives an empty text, which the dblink
// run would notice because it expects a statement in the log.
std::string ServerLog(const TFirm& Firm) {
    const std::string data = Firm.Scalar("select setting from pg_settings where name = 'data_directory'", "postgres");
    std::ifstream file(std::filesystem::path(data).parent_path() / "server.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace

TEST(TPGFDWScriptor, TheDblinkPumpGivesTheRowsOfTheRowPump) {
    KV_REQUIRE_PG();
    const std::string rows =
        "select string_agg(concat_ws('|', \"CusID\", coalesce(\"CusFullName\", 'NULL'), coalesce(\"CusCount\"::text, "
        "'NULL'), coalesce(\"CusBalance\", 'NULL')), ';' order by \"CusID\") from \"Customers\"";
    // Fills both firms with the same rows, so the results of the two pumps can be compared
    // directly.
    const auto fill = [](const TFirm& Firm) {
        Firm.Execute("insert into \"Customers\" (\"CusName\", \"CusCount\", \"CusBalance\", \"CusCode\") values "
                     "('Ali', 3, 12.5, 'C1'), (null, null, null, 'C2'), ('O''Hara', 7, -0.0001, 'C3')");
        Firm.Execute("insert into \"Invoices\" (\"DocID\", \"InvTotal\") values (9, 4.25)");
    };
    TFirm rowPumped;
    ASSERT_TRUE(rowPumped.Scriptor({})->CreateDB(rowPumped.Name));
    fill(rowPumped);
    // The result of the row pump serves as the reference for both runs below.
    ASSERT_TRUE(rowPumped.Scriptor({.Version = 2})->RebuildDB(rowPumped.Name));

    for (bool safe : {false, true}) {
        SCOPED_TRACE(safe ? "SafeRebuild" : "dblink");
        // Declared before firm and therefore destroyed after it. PostgreSQL does not drop a role
        // that still owns a database, and the rebuilt database belongs to this one.
        TLogin login;
        TFirm firm;
        ASSERT_TRUE(firm.Scriptor({})->CreateDB(firm.Name));
        fill(firm);
        // A login whose statements are all logged, with a password holding a
        // quote and a backslash (the cluster trusts local logins, so the
        // password only has to survive the connection string).
        const std::string& role = login.Name;
        kvtest::ExecOnCluster("create role \"" + role + "\" login superuser password 'pa''ss\\word'");
        // Takes effect for sessions the role opens from now on, so it has to be set before the
        // scriptor connects.
        kvtest::ExecOnCluster("alter role \"" + role + "\" set log_statement = 'all'");
        auto scriptor = firm.Scriptor<TPGFDWScriptor>({.Version = 2});
        // Replaces the user name that Scriptor passed in the parameters, so the rebuild's
        // statements run under the logged role.
        scriptor->SetUserName(role);
        scriptor->SetPassword("pa'ss\\word");
        if (safe) scriptor->Params()->AddValue("SafeRebuild", TValue::From(true));
        ASSERT_TRUE(scriptor->RebuildDB(firm.Name));
        // Compared with the row pump's text, so conversions such as numeric to varchar must give
        // the same digits in both ways.
        EXPECT_EQ(firm.Scalar(rows), rowPumped.Scalar(rows));
        EXPECT_EQ(firm.Scalar("select \"InvTotal\" from \"Invoices\""), "4.2500");
        const std::string log = ServerLog(firm);
        // The connection string and the query travel as the parameters $1 and $2, which keeps the
        // password out of the statement's text.
        if (!safe) EXPECT_NE(log.find("dblink($1, $2)"), std::string::npos) << "the statements are in the log";
        EXPECT_EQ(log.find("pa'ss"), std::string::npos) << "the password never is";
        // The password is searched for as it is and with its quote doubled, the form it would have
        // inside an SQL literal.
        EXPECT_EQ(log.find("pa''ss"), std::string::npos);
    }
}

// Each log-in and each database command make a scriptor of the same schema
// files: a file is parsed once while its bytes stay the same, each scriptor
// gets a tree of its own, equal to the file's parse, and a file written
// again (here at the same size and within the same clock tick, so that
// neither tells it apart) is parsed again.
TEST(prmScriptor, EnumFilesParsesAFileOnceWhileItsBytesStayTheSame) {
    kvtest::TempDir dir;
    const std::string file = dir.File("Acme.psq");
    // The name is the only thing that varies, so two names of equal length give files of equal
    // size.
    const auto write = [&file](const std::string& Name) {
        std::unique_ptr<TprmSQLItem> database = pgscriptortest::FixtureDatabase({});
        database->SetName(Name);
        database->Save(file);
    };
    // A parse outside EnumFiles that serves as the expected tree. It is not counted by
    // SchemaFileParses, as the count after the second one below shows.
    const auto parsedAlone = [&file] {
        std::unique_ptr<TprmSQLItem> item = rtl::New<TprmSQLItem>();
        item->LoadFromFile(file);
        item->FixParents();
        return item->GetAsString();
    };
    const auto scriptorOf = [&dir] {
        std::unique_ptr<TPGScriptor> scriptor = rtl::New<TPGScriptor>();
        scriptor->EnumFiles(dir.Path().string());
        return scriptor;
    };
    write("Acme A");
    const std::string version1 = parsedAlone();
    // The counter is not reset between tests, so only the difference from this value means
    // anything.
    const size_t before = prmScriptor::SchemaFileParses();
    std::unique_ptr<TPGScriptor> first = scriptorOf();
    std::unique_ptr<TPGScriptor> second = scriptorOf();
    EXPECT_EQ(prmScriptor::SchemaFileParses(), before + 1);
    ASSERT_EQ(first->Count(), 1);
    ASSERT_EQ(second->Count(), 1);
    TprmSQLItem* mine = first->Root()->Items()->GetItem(0);
    TprmSQLItem* theirs = second->Root()->Items()->GetItem(0);
    // Different objects with equal text: the parse is shared, the trees are not.
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(mine->GetAsString(), version1);
    EXPECT_EQ(theirs->GetAsString(), version1);
    EXPECT_EQ(mine->FileName(), file);
    // The parent links must lead into the scriptor's own tree; a link left pointing at a shared
    // copy would let changes reach other scriptors.
    EXPECT_EQ(mine->ParentItem(), first->Root());
    TprmSQLItem* customers = first->Root()->FindName("Customers");
    ASSERT_NE(customers, nullptr);
    EXPECT_EQ(customers->ParentItem(), mine);
    EXPECT_EQ(customers->Root(), first->Root());

    // A change to one scriptor's tree counts as a change there alone.
    const uint32_t version = mine->Version();
    // Renaming a table raises the version of the database item above it, so a change travels up
    // through the parent links.
    customers->SetName("Clients");
    EXPECT_GT(mine->Version(), version);
    EXPECT_EQ(theirs->GetAsString(), version1);
    // A scriptor made after the change still gets the file's own content, so the kept parse was
    // not altered through the first tree.
    EXPECT_EQ(scriptorOf()->Root()->Items()->GetItem(0)->GetAsString(), version1);
    EXPECT_EQ(prmScriptor::SchemaFileParses(), before + 1);

    const std::uintmax_t size = std::filesystem::file_size(file);
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(file);
    write("Acme B");
    // Puts the old time back. "Acme A" and "Acme B" are equally long, so size and time both match
    // the earlier file and only the bytes differ.
    std::filesystem::last_write_time(file, time);
    ASSERT_EQ(std::filesystem::file_size(file), size);
    const std::string version2 = parsedAlone();
    // Makes sure that the two parses really differ; otherwise the last comparison could not tell
    // an old tree from a new one.
    ASSERT_NE(version2, version1);
    std::unique_ptr<TPGScriptor> third = scriptorOf();
    // One parse more than before the file was rewritten, and none for the scriptors made in
    // between.
    EXPECT_EQ(prmScriptor::SchemaFileParses(), before + 2);
    EXPECT_EQ(third->Root()->Items()->GetItem(0)->GetAsString(), version2);
}

TEST(prmScriptor, LogCMDMasksThePasswordAndKeepsValuesOutOfTheLog) {
    KV_REQUIRE_PG();
    TFirm firm;
    auto connection = rtl::New<TprmPGConnection>();
    connection->SetHost(firm.Db.Host());
    connection->SetPort(std::to_string(firm.Db.Port()));
    connection->SetUserName(firm.Db.User());
    connection->SetResource(firm.Db.Name());
    connection->SetPassword("Secret1"); // the cluster trusts its logins
    connection->Connect();
    std::unique_ptr<TprmPGTransaction> transaction = connection->CreateTransaction();
    // The SQL holds the password in lower case while the connection has it with a capital, so
    // masking has to ignore case. The command is only logged and never executed.
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select 'a secret1 b' where ?Card = 'x'");
    // The value must not be logged at all, whereas the placeholder ?Card stays readable in the SQL
    // text.
    kvFields::WriteAsString(command->Param("Card"), "4111-1111");
    prmScriptor::LogCMD(*command);
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    // The log may already hold lines of other tests, so only the last two are joined to look for
    // this command.
    ASSERT_GE(lines.size(), 2u);
    std::string tail;
    for (size_t i = lines.size() - 2; i < lines.size(); ++i)
        tail += lines[i] + "\n";
    EXPECT_NE(tail.find("SQL Text:"), std::string::npos) << tail;
    // The run of asterisks is longer than the seven characters it replaces, so it does not give
    // away the password's length.
    EXPECT_NE(tail.find("select 'a ********** b' where ?Card = 'x'"), std::string::npos) << tail;
    for (const std::string& line : lines) {
        // Left without its first letter, the text matches both the capital and the lower-case
        // spelling. This loop goes through all pending lines, including those written while
        // connecting.
        EXPECT_EQ(line.find("ecret1"), std::string::npos) << line;
        EXPECT_EQ(line.find("4111"), std::string::npos) << line;
    }
}
