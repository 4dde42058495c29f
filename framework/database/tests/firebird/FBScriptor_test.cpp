/*
 * Tests the Firebird scriptor, its SQL maker and its settings table, from the text of the
 * generated DDL to real database files. ShopDatabase builds one small project as a tree of items;
 * Script turns such a tree straight into text, while TShop saves it as a project file and loads a
 * scriptor from it. The database tests then create, check and rebuild a file through the scriptor
 * and read the outcome back with isql-fb, so that the scriptor's own connection is not the witness
 * for its result. Expected texts are compared to the byte, with CR LF line ends and "^" on a line
 * of its own after a statement.
 */
#include "framework/database/FBScriptor.h"

#include "framework/database/tests/prmDBTesting.h"

#include "base/db/tests/firebird/kvcFBTesting.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcFirebird.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The shop project in two versions: version 2 declares Items' Active flag
// "boolean" where version 1 had the domain "bool" (a smallint).
//   Items (Itm): ID auto-increment primary, Name, Active (default 1), Qty
//     (default 0), Code unique index.
//   Lines (Lin): ID auto-increment on the project's own SeqShared, Item
//     referencing Items (update cascade, delete RESTRICT), Note, Day date,
//     At time, Stamp timestamp, Amount numeric(18,2), Ref bigint.
//   Scratch and Keep: global temporary tables; Plain: no defaults at all.
//   The exception ExNoStock, whose message holds a quote; a view, an index
//   and a procedure.
std::unique_ptr<TprmSQLItem> ShopDatabase(int Version, const std::string& AfterCreate = {}) {
    // The Guids are fixed literals shared by both versions, so two trees differ only in the Active
    // field, the optional event and the version number.
    auto database = rtl::New<TprmSQLItem>();
    database->SetName("Shop");
    database->SetClassing("Database");
    database->SetGuid("{B0000000-0000-0000-0000-000000000001}");
    database->Add("bool", "Domain", "{B0000000-0000-0000-0000-0000000000D1}", 0, "DataType=smallint");
    database->Add("ExNoStock", "Exception", "{B0000000-0000-0000-0000-0000000000E1}", 0, "Message=It's out of stock");
    database->Add("SeqShared", "Sequence", "{B0000000-0000-0000-0000-0000000000A1}", 0, "");
    TprmSQLItem* items = database->Add("Items", "Table", "{B0000000-0000-0000-0000-000000000010}", 0, "Prefix=Itm");
    // The last argument holds Name=Value pairs parted by "\r". Field names are given without the
    // table's prefix, and the DDL joins the two: prefix Itm and field ID become the column ItmID.
    items->Add("ID", "Field", "{B0000000-0000-0000-0000-000000000011}", 0,
               "DataType=integer\rPrimary=True\rAutoInc=True");
    items->Add("Name", "Field", "{B0000000-0000-0000-0000-000000000012}", 0, "DataType=varchar(50)");
    // Any version from 2 up gets the boolean, so version 3 has the same tables as version 2 and
    // differs from it only in its number. The default changes with the type: 1 for the smallint
    // domain, true for boolean.
    items->Add("Active", "Field", "{B0000000-0000-0000-0000-000000000013}", 0,
               Version >= 2 ? "DataType=boolean\rDefault=true" : "DataType=bool\rDefault=1");
    items->Add("Qty", "Field", "{B0000000-0000-0000-0000-000000000014}", 0, "DataType=integer\rDefault=0");
    items->Add("Code", "Field", "{B0000000-0000-0000-0000-000000000015}", 0,
               "DataType=varchar(20)\rIndexed=True\rIndexUnique=True");
    TprmSQLItem* lines = database->Add("Lines", "Table", "{B0000000-0000-0000-0000-000000000020}", 0, "Prefix=Lin");
    lines->Add("ID", "Field", "{B0000000-0000-0000-0000-000000000021}", 0,
               "DataType=bigint\rPrimary=True\rAutoInc=True\rSeqName=SeqShared");
    // ForeignField takes the full column name, prefix included, unlike the field's own name.
    // RESTRICT is kept in the project although the DDL will not show it.
    lines->Add("Item", "Field", "{B0000000-0000-0000-0000-000000000022}", 0,
               "DataType=integer\rForeignTable=Items\rForeignField=ItmID\rUpdateAction=CASCADE\rDeleteAction=RESTRICT");
    lines->Add("Note", "Field", "{B0000000-0000-0000-0000-000000000023}", 0, "DataType=varchar(100)");
    lines->Add("Day", "Field", "{B0000000-0000-0000-0000-000000000024}", 0, "DataType=date");
    lines->Add("At", "Field", "{B0000000-0000-0000-0000-000000000025}", 0, "DataType=time");
    lines->Add("Stamp", "Field", "{B0000000-0000-0000-0000-000000000026}", 0, "DataType=timestamp");
    lines->Add("Amount", "Field", "{B0000000-0000-0000-0000-000000000027}", 0, "DataType=numeric(18,2)");
    lines->Add("Ref", "Field", "{B0000000-0000-0000-0000-000000000028}", 0, "DataType=bigint");
    // Add returns the new item, so the table's only field is added to that result directly.
    database->Add("Scratch", "Table", "{B0000000-0000-0000-0000-000000000030}", 0, "Prefix=Scr\rTemporary=True")
        ->Add("V", "Field", "{B0000000-0000-0000-0000-000000000031}", 0, "DataType=integer");
    database
        ->Add("Keep", "Table", "{B0000000-0000-0000-0000-000000000040}", 0, "Prefix=Kp\rTemporary=True\rPreserve=True")
        ->Add("V", "Field", "{B0000000-0000-0000-0000-000000000041}", 0, "DataType=integer");
    TprmSQLItem* plain = database->Add("Plain", "Table", "{B0000000-0000-0000-0000-000000000050}", 0, "Prefix=Pl");
    plain->Add("A", "Field", "{B0000000-0000-0000-0000-000000000051}", 0, "DataType=integer");
    // The text after [Script] is SQL written out by hand, so it must use the finished names,
    // quoted and with their prefix, such as "ItmName".
    database->Add("viewItems", "View", "{B0000000-0000-0000-0000-000000000060}", 0,
                  "[Script]\rcreate view \"viewItems\" as select \"ItmName\" from \"Items\"");
    items->Add("IdxItemsName", "Index", "{B0000000-0000-0000-0000-000000000061}", 0,
               "[Script]\rcreate index \"IdxItemsName\" on \"Items\" (\"ItmName\")");
    database->Add("procOne", "Procedure", "{B0000000-0000-0000-0000-000000000062}", 0,
                  "[Script]\rcreate procedure \"procOne\" returns (r integer) as\rbegin\r  r = 1;\r  suspend;\rend");
    // The event exists only when a statement is passed in. The failure tests use it to make a
    // creation or a rebuild break at a late step.
    if (!AfterCreate.empty())
        database->Add("evntLate", "Event", "{B0000000-0000-0000-0000-000000000070}", 0,
                      "Trigger=AfterCreate\rAffect=Destination\r[Script]\r" + AfterCreate);
    // This number ends up as the Version row of the System table, where the creation test reads it
    // back.
    database->SetVersion(static_cast<uint32_t>(Version));
    return database;
}

// A shop database file in a folder of its own, and scriptors loaded with
// either version of the project.
struct TShop {
    // Dir, Projects and Path are already built when this body runs. Both settings are made here so
    // that they are in place before a test generates SQL or opens a database.
    TShop() {
        kvctest::UseOwnFirebirdLockFolder();
        prmdbtest::UsePostgreSQLDialect();
    }
    // Writes the project to a folder of its own and reads it back, so the scriptor works from a
    // saved file and not from the tree in memory. Scriptors of different versions can live side by
    // side, and they act on the same database when given the same Path.
    std::unique_ptr<TFBScriptor> Scriptor(int Version, const std::string& AfterCreate = {}) const {
        kvtest::TempDir& project = Projects.emplace_back();
        ShopDatabase(Version, AfterCreate)->Save(project.File("Shop.psq"));
        std::unique_ptr<TFBScriptor> scriptor = rtl::New<TFBScriptor>();
        scriptor->Params()->AddValue("DBUserName", TValue::From(std::string("sysdba")));
        // Must come after Save, since it is the call that makes the scriptor read the project
        // folder.
        scriptor->EnumFiles(project.Path().string());
        return scriptor;
    }
    // isql-fb's answer to the statements, in list mode, trimmed of blank lines.
    std::string Isql(const std::string& Statements) const { return kvctest::IsqlList(Statements, Path); }
    // Names without their folder, sorted because a directory iterator gives them in no fixed
    // order. The tests compare the whole list or index into it.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(Dir.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared before Path, whose initializer calls Dir.File; members are built in the order of
    // their declaration.
    kvtest::TempDir Dir;
    // Mutable because Scriptor is const and still adds a folder. A list keeps the reference from
    // emplace_back valid when more folders follow, and it holds the folders as long as the TShop
    // lives.
    mutable std::list<kvtest::TempDir> Projects;
    std::string Path = Dir.File("shop.fdb");
};

// The text the Firebird maker writes for the project's Database item.
std::string Script(TprmSQLItem* Database, TSQLMakerFlags Flags = {}, TDatabaseMode Mode = dmNone) {
    // Goes through the maker class and not a scriptor, so no project file or database is needed.
    // The "^" passed here is the separator the expected texts contain.
    std::unique_ptr<TCustomSQLMaker> maker = SQLMakerClass<TFBSQLMaker>()->Create();
    return maker->GenerateSQL(Database, TSQLMakerOptions::Create(u'^', Mode, Flags))->GetAsString();
}

bool Contains(const std::string& Text, const std::string& Part) {
    return Text.find(Part) != std::string::npos;
}

} // namespace

TEST(TFBScriptor, IsRegisteredWithItsMaker) {
    // The class is looked up in lower case, yet the object reports its name as FBScriptor, without
    // the leading T. The maker below is found by its Guid and not by a name.
    TprmCustomScriptorClass found = prmScriptor::prmScriptors().FindClass("tfbscriptor");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Create()->Name(), "FBScriptor");
    TCustomSQLMakerClass maker = prmSQLMakers::SQLMakers().FindClass("{F888C4DA-EA3C-46D8-A119-0AF28B3352B0}");
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(maker->Name(), "Firebird");
}

// --- generated DDL --------------------------------------------------------------------------------

TEST(TFBTableGenerator, TemporaryTablesEndWithTheirCommitRule) {
    std::unique_ptr<TprmSQLItem> shop = ShopDatabase(1);
    // With smfNoIndexes the tables can be checked apart from their keys and indexes.
    const std::string script = Script(shop.get(), {smfNoIndexes});
    // Temporary=True alone gives "delete rows", and Preserve=True turns that into "preserve rows".
    // The rule stands between the closing parenthesis and the semicolon.
    EXPECT_TRUE(Contains(script, "create global temporary table \"Scratch\"\r\n(\r\n \"ScrV\" integer\r\n)"
                                 " on commit delete rows;\r\n^\r\n"))
        << script;
    EXPECT_TRUE(Contains(script, "create global temporary table \"Keep\"\r\n(\r\n \"KpV\" integer\r\n)"
                                 " on commit preserve rows;\r\n^\r\n"));
    // An ordinary table closes with ");" at once, so the commit rule is not added to it.
    EXPECT_TRUE(Contains(script, "create table \"Plain\"\r\n(\r\n \"PlA\" integer\r\n);\r\n^\r\n"));
}

TEST(TFBTableGenerator, TheInsertTriggerOnlyWhereDefaultsOrAutoIncrementExist) {
    std::unique_ptr<TprmSQLItem> shop = ShopDatabase(1);
    const std::string script = Script(shop.get(), {smfNoIndexes});
    // The script opens with what later statements refer to: the domain for the column types, the
    // exception, and the sequences for the triggers. The quote in the message is doubled for the
    // SQL literal. SeqShared comes from the project, while SeqItmID is derived from the
    // auto-increment column ItmID.
    EXPECT_TRUE(script.starts_with("create domain bool as smallint;\r\n^\r\n"
                                   "create exception ExNoStock 'It''s out of stock';\r\n^\r\n"
                                   "create generator SeqShared;\r\n^\r\n"
                                   "create sequence SeqItmID;\r\n^\r\n"))
        << script;
    // One trigger serves both the auto-increment and the defaults. A null ID takes the next
    // generator value. A given ID above the current value moves the generator up by the
    // difference: at 1, an ID of 10 adds 9, and the next row gets 11. A given ID at or below it
    // leaves the generator alone. Defaults fill nulls only, and since the trigger also fires on
    // update, setting ItmQty to null stores 0.
    EXPECT_TRUE(Contains(script, "create trigger AUTO$TrgItemsInsert for \"Items\"\r\n"
                                 "active before insert or update position 1\r\n"
                                 "as\r\n"
                                 "  declare variable aGen bigint;\r\n"
                                 "begin\r\n"
                                 "  if (new.\"ItmID\" is null) then\r\n"
                                 "  begin\r\n"
                                 "    new.\"ItmID\" = gen_id(SeqItmID, 1);\r\n"
                                 "  end\r\n"
                                 "  else\r\n"
                                 "  begin\r\n"
                                 "    aGen = gen_id(SeqItmID, 0);\r\n"
                                 "    if (new.\"ItmID\">aGen) then\r\n"
                                 "      aGen = Gen_id(SeqItmID, new.\"ItmID\" - :aGen);\r\n"
                                 "  end\r\n"
                                 "  if (new.\"ItmActive\" is null) then new.\"ItmActive\" = 1;\r\n"
                                 "  if (new.\"ItmQty\" is null) then new.\"ItmQty\" = 0;\r\n"
                                 "end;\r\n^\r\n"))
        << script;
    // Lines: an auto-increment field without any default, on the project's own sequence.
    EXPECT_TRUE(Contains(script, "create trigger AUTO$TrgLinesInsert for \"Lines\""));
    // The SeqName parameter replaces the derived name, so the trigger draws from SeqShared and not
    // from a SeqLinID.
    EXPECT_TRUE(Contains(script, "    new.\"LinID\" = gen_id(SeqShared, 1);"));
    // The project's Sequence item has already produced "create generator SeqShared". Generator and
    // sequence are the same object in Firebird, so a second create would fail.
    EXPECT_FALSE(Contains(script, "create sequence SeqShared"));
    // These three tables have neither a default nor an auto-increment field, so a trigger would
    // have nothing to do.
    for (const char* table : {"Plain", "Scratch", "Keep"})
        EXPECT_FALSE(Contains(script, std::string("AUTO$Trg") + table)) << table;
}

TEST(TFBTableGenerator, KeysAndIndexesWithRestrictLeftOut) {
    std::unique_ptr<TprmSQLItem> shop = ShopDatabase(1);
    // The counterpart of smfNoIndexes: keys, foreign keys and indexes.
    const std::string script = Script(shop.get(), {smfOnlyIndexes});
    EXPECT_TRUE(Contains(script, "alter table \"Items\" add constraint \"pkItems\" primary key (\"ItmID\");\r\n^\r\n"));
    // Firebird's foreign keys know no RESTRICT keyword, so the delete action is left out and the
    // server's default, which refuses the delete, applies. The update action is written as given.
    EXPECT_TRUE(Contains(script, "alter table \"Lines\" add constraint \"fkLinItem\" foreign key (\"LinItem\") "
                                 "references \"Items\"(\"ItmID\") on update cascade;\r\n^\r\n"))
        << script;
    // The index name is put together from Idx, the table and the full column name. The blank
    // before the closing parenthesis is part of the generated text.
    EXPECT_TRUE(Contains(script, "create unique index \"IdxItemsItmCode\" on \"Items\" (\"ItmCode\" );\r\n^\r\n"));
    // An index with its own script is taken over as written, and the terminator follows on a new
    // line.
    EXPECT_TRUE(Contains(script, "create index \"IdxItemsName\" on \"Items\" (\"ItmName\")\r\n;\r\n^\r\n"));

    // The same reference declared on the table instead of on a field. The constraint is then named
    // after the table alone, fkPlain, and "Restrict" in mixed case is dropped as well, which
    // leaves the blank before the semicolon.
    TprmSQLItem* table = shop->FindItem("Table", "Plain");
    table->SetParam("ForeignTable", "Items");
    table->SetParam("ForeignFields", "PlA");
    table->SetParam("ForeignTableFields", "ItmID");
    table->SetParam("DeleteAction", "Restrict");
    EXPECT_TRUE(Contains(Script(shop.get(), {smfOnlyIndexes}),
                         "^\r\nalter table \"Plain\" add constraint \"fkPlain\" foreign key (\"PlA\") "
                         "references \"Items\"(\"ItmID\") ;\r\n^\r\n"));
}

TEST(TFBTableGenerator, SyncedTablesGetQuotedReplicationColumnsButNoTriggers) {
    std::unique_ptr<TprmSQLItem> shop = ShopDatabase(1);
    // SyncClass marks the table, but the columns appear only together with the mode dmMaster. They
    // take the table's prefix like ordinary fields, so Pl gives PlSyncID and PlSyncMaster.
    shop->FindItem("Table", "Plain")->SetParam("SyncClass", "Plain");
    const std::string script = Script(shop.get(), {}, dmMaster);
    EXPECT_TRUE(Contains(script, "create table \"Plain\"\r\n(\r\n \"PlA\" integer\r\n, \"PlSyncID\" bigint\r\n"
                                 ", \"PlSyncMaster\" bigint\r\n);\r\n^\r\n"))
        << script;
    EXPECT_FALSE(Contains(script, "SyncsAIUD"));
    // The table still carries its SyncClass here; only the mode differs, and that is enough to
    // leave the columns out.
    EXPECT_FALSE(Contains(Script(shop.get(), {}, dmNone), "PlSyncID"));
}

TEST(TFBGuidsGenerator, AnInheritingTableListsItsDirectMastersFields) {
    std::unique_ptr<TFBSQLRootItem> root = rtl::New<TFBSQLRootItem>();
    // The Guids are readable words here so that the expected rows show which item and which parent
    // they mean.
    TprmSQLItem* database = root->Add("Db", "Database", "{D0000000-0000-0000-0000-000000000001}", 0, "");
    database->Add("Docs", "Table", "{T-DOCS}", 0, "Prefix=Doc")->Add("No", "Field", "{F-DOCNO}", 0, "DataType=integer");
    database->Add("Invoices", "Table", "{T-INV}", 0, "Prefix=Inv\rInherits=Docs")
        ->Add("Total", "Field", "{F-INVTOTAL}", 0, "DataType=numeric(18,4)");
    std::unique_ptr<TCustomSQLMaker> maker = SQLMakerClass<TFBSQLMaker>()->Create();
    const std::string script = maker->GenerateSQL(root.get())->GetAsString();
    // DocNo is expected twice with the same Guid, once under Docs, which declares it, and once
    // under Invoices, which inherits it. The parent's Guid is the only part that tells the two
    // rows apart.
    EXPECT_TRUE(Contains(script, "'Field', 'DocNo', '{F-DOCNO}', '{T-DOCS}'")) << script;
    EXPECT_TRUE(Contains(script, "'Field', 'DocNo', '{F-DOCNO}', '{T-INV}'")) << "the master's field under the child";
    EXPECT_TRUE(Contains(script, "'Field', 'InvTotal', '{F-INVTOTAL}', '{T-INV}'"));
}

TEST(TFBSQLMaker, TheGuidsStepStartsANewTransaction) {
    std::unique_ptr<TFBSQLRootItem> root = rtl::New<TFBSQLRootItem>();
    // The shop tree is built apart from this root and hung into it as a finished item, so
    // FixParents has to run before the maker walks the tree.
    root->Items()->Add(ShopDatabase(1));
    root->FixParents();
    std::unique_ptr<TCustomSQLMaker> maker = SQLMakerClass<TFBSQLMaker>()->Create();
    const std::string script = maker->GenerateSQL(root.get())->GetAsString();
    // Firebird lets a new table be used by other statements only after the transaction that
    // created it has been committed. The DDL therefore ends with a commit, and the Guids rows go
    // into a transaction of their own.
    const size_t commit = script.find("commit;\r\n^\r\nset transaction;\r\n^\r\ninsert into \"Guids\"");
    ASSERT_NE(commit, std::string::npos) << script;
    // The first insert of the whole script lies exactly behind the commit sequence, at the
    // position found plus the length of that text, so no row is written before the tables are
    // committed.
    EXPECT_EQ(script.find("insert into"), commit + std::string("commit;\r\n^\r\nset transaction;\r\n^\r\n").size());
    // The name is padded with blanks so that the equals signs of the constants line up; the
    // expected text includes that padding.
    EXPECT_TRUE(
        Contains(maker->ConstsText(root->FindItem("Table", "Items")), "\tsSeqItmID                  = 'SeqItmID';"));
}

TEST(TFBScriptor, ABoolColumnPumpedIntoABooleanOneIsComparedWithOne) {
    std::unique_ptr<TFBScriptor> scriptor = rtl::New<TFBScriptor>();
    // The returned text is appended to the source column, so a flag of 1 becomes true and 0
    // becomes false. It depends on the pair of declared types: a plain smallint gets nothing
    // although the domain bool is a smallint underneath.
    EXPECT_EQ(scriptor->DoCastToType("bool", "boolean"), " = 1");
    EXPECT_EQ(scriptor->DoCastToType("smallint", "boolean"), "");
    EXPECT_EQ(scriptor->DoCastToType("bool", "integer"), "");
}

// --- databases ------------------------------------------------------------------------------------

TEST(TFBScriptor, CreatesChecksAndRebuildsTheShopOnAFile) {
    // Follows one file through its life: created as version 1, filled by isql, found outdated by
    // version 2, rebuilt and filled again. Later expectations rest on the rows inserted earlier,
    // so the steps cannot be reordered.
    TShop shop;
    std::unique_ptr<TFBScriptor> v1 = shop.Scriptor(1);
    ASSERT_TRUE(v1->CreateDB(shop.Path));
    // An empty set of states means that the file matches the project.
    EXPECT_TRUE(v1->Check(shop.Path)->State().Empty());
    // ExNoStock was created without quotes, so Firebird stores the name in capitals. The message
    // comes back with a single quote, which shows that the doubling was only for the literal.
    EXPECT_EQ(shop.Isql("select rdb$message from rdb$exceptions where rdb$exception_name = 'EXNOSTOCK';"),
              "RDB$MESSAGE                     It's out of stock");
    // Quoted names keep their case, so these are searched as written. Relation type 4 is a
    // temporary table that preserves its rows on commit, 5 one that deletes them.
    EXPECT_EQ(shop.Isql("select trim(rdb$relation_name) n, rdb$relation_type t from rdb$relations "
                        "where rdb$relation_name in ('Scratch', 'Keep') order by 1;"),
              "N                               Keep\nT                               4\n"
              "N                               Scratch\nT                               5");
    // Trigger names are written without quotes and so stored in capitals, hence AUTO$TRG here and
    // AUTO$Trg in the script.
    EXPECT_EQ(shop.Isql("select count(*) from rdb$triggers where rdb$trigger_name starting with 'AUTO$TRG';"),
              "COUNT                           3")
        << "Items, Lines and Guids";
    EXPECT_EQ(shop.Isql("select \"SysValue\" from \"System\" where \"SysIdent\" = 'Version';"),
              "SysValue                        1");

    // The generator gives ids; an id given above it moves it up.
    shop.Isql("insert into \"Items\" (\"ItmName\", \"ItmCode\") values ('Pen', 'P');\n"
              "insert into \"Items\" (\"ItmID\", \"ItmName\", \"ItmCode\", \"ItmActive\") values (10, 'Ink', 'I', 0);\n"
              "insert into \"Items\" (\"ItmName\", \"ItmCode\") values ('Pad', 'D');\n"
              "insert into \"Lines\" (\"LinItem\", \"LinNote\") values (10, 'two bottles');\n"
              "commit;");
    // Read as id:active:qty. Pen left both flags out and got 1 and 0 from the trigger; Ink keeps
    // its explicit 0, since only nulls are filled; Pad gets 11 because Ink's 10 moved the
    // generator. The cast is needed because list() returns a blob, and the ordered subselect fixes
    // the order of the parts.
    EXPECT_EQ(
        shop.Isql(
            "select cast(list(\"ItmID\" || ':' || \"ItmActive\" || ':' || \"ItmQty\", ' ') as varchar(200)) l from "
            "(select * from \"Items\" order by \"ItmID\");"),
        "L                               1:1:0 10:0:0 11:1:0");
    // RESTRICT is the server's own rule: the item of a line stays.
    shop.Isql("delete from \"Items\" where \"ItmID\" = 10;\ncommit;");
    // The refused delete shows only in this count: the error isql reports is not looked at.
    EXPECT_EQ(shop.Isql("select count(*) from \"Items\";"), "COUNT                           3");

    std::unique_ptr<TFBScriptor> v2 = shop.Scriptor(2);
    // Version 2 looks at the file version 1 made; the check reports the difference and leaves the
    // file to the explicit rebuild below.
    EXPECT_EQ(v2->Check(shop.Path)->State(), TDatabaseInfoStates{dsNeedRebuild});
    ASSERT_TRUE(v2->RebuildDB(shop.Path));
    EXPECT_TRUE(v2->Check(shop.Path)->State().Empty());
    // The smallint flags 1, 0 and 1 arrive as TRUE, FALSE and TRUE, and the ids are kept and not
    // numbered anew.
    EXPECT_EQ(
        shop.Isql(
            "select cast(list(\"ItmID\" || ':' || \"ItmName\" || ':' || \"ItmActive\", ' ') as varchar(200)) l from "
            "(select * from \"Items\" order by \"ItmID\");"),
        "L                               1:Pen:TRUE 10:Ink:FALSE 11:Pad:TRUE");
    // The line that refers to item 10 comes through the rebuild with its own id and text.
    EXPECT_EQ(shop.Isql("select \"LinID\", \"LinNote\" from \"Lines\";"),
              "LinID                           1\nLinNote                         two bottles");
    // A column's type is stored with its domain in rdb$fields, so the query goes from the
    // relation's field over rdb$field_source to reach it.
    EXPECT_EQ(shop.Isql("select rdb$field_type from rdb$relation_fields rf join rdb$fields f on "
                        "f.rdb$field_name = rf.rdb$field_source where rf.rdb$field_name = 'ItmActive';"),
              "RDB$FIELD_TYPE                  23")
        << "boolean";
    // The generator continues after the kept ids.
    shop.Isql("insert into \"Items\" (\"ItmName\", \"ItmCode\") values ('Cap', 'C');\ncommit;");
    // The highest kept id is 11, so 12 shows that the rebuilt file's generator did not start again
    // at 1, which would have collided with Pen.
    EXPECT_EQ(shop.Isql("select max(\"ItmID\") from \"Items\";"), "MAX                             12");
    const std::vector<std::string> files = shop.Files();
    // A successful rebuild leaves the new file under the old name and keeps the former one under a
    // longer name. In the sorted list shop.fdb comes first because it is the beginning of the
    // other name.
    ASSERT_EQ(files.size(), 2u) << ::testing::PrintToString(files);
    EXPECT_TRUE(files[1].starts_with("shop.fdb_") && files[1].ends_with("_old")) << files[1];
}

// Every column of Lines as isql-fb shows it, row by row.
const char* const LineRows = "select * from \"Lines\" order by \"LinID\";";

TEST(TFBScriptor, RebuildsKeepDatesTimesAndNumbersAtTheirEdges) {
    TShop shop;
    ASSERT_TRUE(shop.Scriptor(1)->CreateDB(shop.Path));
    // A numeric(18,2) is a 64-bit integer scaled by 100, so 92233720368547758.07 and its negative
    // partner sit at the ends of that range, as do the two Ref values. 1899-12-30 is day zero for
    // dates counted as OLE or Delphi day numbers, and -0.01 has a sign but a whole part of 0. The
    // last row is null in every column but its id.
    shop.Isql("insert into \"Lines\" (\"LinNote\", \"LinDay\", \"LinAt\", \"LinStamp\", \"LinAmount\", \"LinRef\") "
              "values ('max', '2024-01-02', '13:45:30.1234', '2024-02-29 13:45:30.5', 92233720368547758.07, "
              "9223372036854775807);\n"
              "insert into \"Lines\" (\"LinNote\", \"LinDay\", \"LinAt\", \"LinStamp\", \"LinAmount\", \"LinRef\") "
              "values ('min', '0001-01-01', '00:00:00', '9999-12-31 23:59:59.9999', -92233720368547758.08, "
              "-9223372036854775808);\n"
              "insert into \"Lines\" (\"LinNote\", \"LinDay\", \"LinAmount\") values ('small', '1899-12-30', -0.01);\n"
              "insert into \"Lines\" (\"LinNote\") values (null);\ncommit;");
    // The text before any rebuild is the yardstick. The two asserts make sure that the extreme
    // values were really stored; otherwise a failed insert would go unnoticed, because the missing
    // row would be missing on both sides.
    const std::string stored = shop.Isql(LineRows);
    ASSERT_NE(stored.find("LinAmount                       92233720368547758.07"), std::string::npos) << stored;
    ASSERT_NE(stored.find("LinStamp                        2024-02-29 13:45:30.5000"), std::string::npos) << stored;

    // The rebuilds run in a row on the same file, so the second starts from the result of the
    // first. Step 2 changes a column type in Items, step 3 only the version number.
    for (int version : {2, 3}) {
        SCOPED_TRACE(version);
        ASSERT_TRUE(shop.Scriptor(version)->RebuildDB(shop.Path));
        EXPECT_EQ(shop.Isql(LineRows), stored);
    }
}

TEST(TFBScriptor, ARebuildOfFortyThousandRowsKeepsEveryValue) {
    TShop shop;
    ASSERT_TRUE(shop.Scriptor(1)->CreateDB(shop.Path));
    // The terminator is switched to "^" so that the semicolons inside the block do not end it. The
    // values spread widely without overflowing: at i = 40000 the amount is 92233720368547600.00,
    // just under the column's limit, and the product for Ref is 9223372036854760000, which still
    // fits 64 bits before the subtraction. The stamp's step of 86461123 ms is one day, 61 seconds
    // and 123 ms, so its date and its time both change from row to row.
    shop.Isql(
        "set term ^;\n"
        "execute block as declare i integer = 0; begin\n"
        "  while (i < 40000) do begin\n"
        "    i = i + 1;\n"
        "    insert into \"Lines\" (\"LinNote\", \"LinDay\", \"LinAt\", \"LinStamp\", \"LinAmount\", \"LinRef\")\n"
        "    values ('n' || :i, dateadd(:i day to date '2000-01-01'),\n"
        "            dateadd(:i * 7 second to time '00:00:00'),\n"
        "            dateadd(:i * 86461123 millisecond to timestamp '2000-01-01 00:00:00'),\n"
        "            (:i - 20000) * 4611686018427.38, :i * 230584300921369 - 4611686018427387904);\n"
        "  end\n"
        "end^\n"
        "set term ;^\ncommit;");
    // A checksum over the text of every column of every row.
    const std::string checksum =
        "select count(*) c, sum(mod(hash(\"LinID\" || '|' || coalesce(\"LinItem\", '') || '|' || \"LinNote\" || '|' || "
        "\"LinDay\" || '|' || \"LinAt\" || '|' || \"LinStamp\" || '|' || \"LinAmount\" || '|' || \"LinRef\"), "
        "1000000007)) s from \"Lines\";";
    // LinItem is null in these rows, and without the coalesce the joined text would be null and
    // the sum would skip the row. The mod keeps the total of 40000 hashes below 4 * 10^13, and a
    // sum does not depend on the order in which rows are read.
    const std::string before = shop.Isql(checksum);
    // Guards against comparing two checksums of an empty or half-filled table.
    ASSERT_NE(before.find("C                               40000"), std::string::npos) << before;
    ASSERT_TRUE(shop.Scriptor(2)->RebuildDB(shop.Path));
    EXPECT_EQ(shop.Isql(checksum), before);
}

TEST(TFBScriptor, TheGeneratedScriptRunsInIsql) {
    TShop shop;
    std::unique_ptr<TFBScriptor> scriptor = shop.Scriptor(2);
    // The generated script expects an open database, so an empty file is created first, without a
    // path to connect to.
    kvctest::Isql("CREATE DATABASE '" + shop.Path + "' USER 'sysdba';\nEXIT;\n");
    std::string script = scriptor->SQLMaker()->GenerateSQL(scriptor->Root())->GetAsString();
    // isql runs its own transaction commands, written without a ";" under "^".
    for (const std::string command : {"commit", "set transaction"}) {
        // The leading line feed ties the match to the start of a line, and the rest to the
        // separator that follows the command.
        const size_t at = script.find("\n" + command + ";\r\n^");
        ASSERT_NE(at, std::string::npos) << command;
        // at is the line feed, so at + 1 is the first letter of the command, and adding its length
        // gives the semicolon: for "commit" that is at + 7.
        script.erase(at + 1 + command.size(), 1);
    }
    // With bail on, isql stops at the first error, so a broken statement shows in the counts
    // below. The set term line makes isql split at the maker's separator, and the last commit
    // closes the transaction the script opened for its rows.
    const std::string out = kvctest::Isql("set bail on;\nset term ^ ;\n" + script + "\ncommit^\n", shop.Path);
    // Counts the Guids inserts in the text so that the table can be compared with the script and
    // not with a fixed number. The lower bound keeps the comparison from passing with zero on both
    // sides.
    size_t rows = 0;
    for (size_t at = script.find("insert into \"Guids\""); at != std::string::npos;
         at = script.find("insert into \"Guids\"", at + 1))
        ++rows;
    EXPECT_GT(rows, 20u);
    EXPECT_EQ(shop.Isql("select count(*) from \"Guids\";"), "COUNT                           " + std::to_string(rows))
        << out;
    EXPECT_EQ(shop.Isql("select count(*) from rdb$procedures where rdb$procedure_name = 'procOne';"),
              "COUNT                           1");
}

TEST(TFBScriptor, AFailureAfterTheGuidsStepKeepsTheCommittedTablesOnly) {
    TShop shop;
    // The statement names a table that does not exist, so the event fails once the tables are
    // committed and the rows of the second transaction are pending.
    std::unique_ptr<TFBScriptor> scriptor = shop.Scriptor(1, "insert into \"Missing\" values (1)");
    EXPECT_THROW((void)scriptor->CreateDB(shop.Path), Exception);
    // The DDL before "commit;" stays; the Guids rows and the settings after it are gone.
    EXPECT_EQ(shop.Isql("select count(*) from rdb$relations where rdb$relation_name = 'Items';"),
              "COUNT                           1");
    EXPECT_EQ(shop.Isql("select count(*) from \"Guids\";"), "COUNT                           0");
    EXPECT_EQ(shop.Isql("select count(*) from \"System\";"), "COUNT                           0");
    // The tables are there but System is empty, so even the version that made the file asks for a
    // rebuild.
    EXPECT_EQ(shop.Scriptor(1)->Check(shop.Path)->State(), TDatabaseInfoStates{dsNeedRebuild});

    // A rebuild that fails there leaves the firm file as it was and no "<db>_".
    TShop firm;
    // This time a good file with one row exists first, and only the rebuild to version 2 carries
    // the failing event.
    ASSERT_TRUE(firm.Scriptor(1)->CreateDB(firm.Path));
    firm.Isql("insert into \"Items\" (\"ItmName\") values ('Pen');\ncommit;");
    EXPECT_THROW((void)firm.Scriptor(2, "insert into \"Missing\" values (1)")->RebuildDB(firm.Path), Exception);
    // Unlike after a successful rebuild, there is no "_old" file either: the original was not
    // renamed.
    EXPECT_EQ(firm.Files(), std::vector<std::string>{"shop.fdb"});
    EXPECT_EQ(firm.Isql("select \"ItmName\" from \"Items\";"), "ItmName                         Pen");
}

TEST(TFBScriptor, FileActionsReportTheirFailures) {
    TShop shop;
    std::unique_ptr<TFBScriptor> scriptor = shop.Scriptor(1);
    const std::string missing = shop.Dir.File("missing.fdb");
    // Dropping a file that does not exist counts as done, while renaming one is a failure.
    EXPECT_TRUE(scriptor->DatabaseAction(missing, daDrop, {})) << "nothing to drop";
    EXPECT_FALSE(scriptor->DatabaseAction(missing, daRename, shop.Dir.File("other.fdb")));
    // A folder with a file in it stands in for a database that cannot be removed, since deleting
    // it as a single entry fails while it is not empty.
    fs::create_directory(shop.Dir.File("busy.fdb"));
    { std::ofstream(shop.Dir.File("busy.fdb/inside")) << "x"; }
    EXPECT_FALSE(scriptor->DatabaseAction(shop.Dir.File("busy.fdb"), daDrop, {}));
    // The same action interface creates the file and removes it again; the checks look at the disk
    // and not only at the returned value.
    ASSERT_TRUE(scriptor->DatabaseAction(shop.Path, daCreate, {}));
    EXPECT_TRUE(fs::exists(shop.Path));
    EXPECT_TRUE(scriptor->DatabaseAction(shop.Path, daDrop, {}));
    EXPECT_FALSE(fs::exists(shop.Path));
}

TEST(TFBIni, TheTableNameIsBound) {
    // The table is made by hand, so the test needs no project. Its columns carry the prefix Sys,
    // which is handed to TFBIni together with the table name.
    kvctest::TFBFile file;
    file.Execute("create table \"System\" (\"SysSection\" varchar(40), \"SysIdent\" varchar(40), "
                 "\"SysValue\" varchar(250))");
    std::unique_ptr<TFBIni> ini = rtl::New<TFBIni>(file.Transaction.get(), "System", "Sys");
    EXPECT_TRUE(ini->TableExist());
    // Pasted into the query text, this name would close the literal and make the condition true
    // for any row. As a bound parameter it is merely a name that no table has.
    EXPECT_FALSE(ini->IsTableExists("x' or 1=1 or 'a'='a"));
    EXPECT_EQ(ini->DBName("System"), "\"System\"");
    // The quote has to survive both the writing and the reading of the value.
    ini->WriteString("S", "I", "it's");
    EXPECT_EQ(ini->ReadString("S", "I", ""), "it's");
}
