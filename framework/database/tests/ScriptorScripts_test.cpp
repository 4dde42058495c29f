// The whole scripts the three dialect scriptors write for one project that
// uses every kind of item and option they know, compared with golden files:
// a change of the shared generators or of a dialect's hooks that changes a
// single byte of a statement shows here. KV_UPDATE_GOLDEN=1 rewrites them.
#include "framework/database/FBScriptor.h"
#include "framework/database/PGScriptor.h"
#include "framework/database/SQLiteScriptor.h"

#include "framework/database/tests/prmDBTesting.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Every item kind of the three dialects: domains, an exception, sequences,
// models, procedures, views, triggers and rules in both passes, index items,
// external functions; tables with auto-increment fields on their own and a
// named sequence, every default kind, composite primary and foreign keys,
// key actions in both cases and "restrict", sorted, unique and case-free
// indexes, temporary tables, an inheritance chain, a partitioned table,
// replicated tables with and without their columns and triggers, the
// replication tables themselves, Arabic captions and an empty table.
std::unique_ptr<TprmSQLItem> AllKindsDatabase() {
    // Built on its own without a root, so name, class, guid and text are set by hand here, while
    // the items below get them through Add. The guids are fixed, so the result is the same on
    // every run.
    auto db = rtl::New<TprmSQLItem>();
    db->SetName("Every");
    db->SetClassing("Database");
    db->SetGuid("{E0000000-0000-0000-0000-000000000001}");
    db->SetText("Priority=1");
    db->SetVersion(3);
    db->Add("dblink", "Extension", "{E0000000-0000-0000-0000-0000000000A1}", 0, "");
    // Two ways to define a domain: this one from its data type and default, the next one from a
    // ready script.
    db->Add("bool", "Domain", "{E0000000-0000-0000-0000-0000000000A2}", 0, "DataType=smallint\rDefault=0");
    db->Add("money", "Domain", "{E0000000-0000-0000-0000-0000000000A3}", 0,
            "[Script]\rcreate domain money as numeric(18,4);");
    // The apostrophe in the message has to survive quoting in SQL; the second exception has no
    // message at all.
    db->Add("ExNoStock", "Exception", "{E0000000-0000-0000-0000-0000000000A4}", 0, "Message=It's out of stock");
    db->Add("ExSilent", "Exception", "{E0000000-0000-0000-0000-0000000000A5}", 0, "");
    // LinID names this sequence in its SeqName, so here the sequence is an item of its own with a
    // text to correct its value. SyncSequence has neither a script nor a fix.
    db->Add("SeqShared", "Sequence", "{E0000000-0000-0000-0000-0000000000A6}", 0,
            "Fix=  perform setval('SeqShared', coalesce((select max(\"LinID\") from \"Lines\"), 1));");
    db->Add("SyncSequence", "Sequence", "{E0000000-0000-0000-0000-0000000000A7}", 0, "");
    // %T% is a placeholder. trgItemsLater names this model and gives the pair %T%,Items, which
    // turns the first line into: create trigger trgItemsStamp before update on "Items".
    db->Add("mdlStamp", "Model", "{E0000000-0000-0000-0000-0000000000A8}", 0,
            "[Script]\rcreate trigger trg%T%Stamp before update on \"%T%\"\rfor each row execute procedure fnStamp();");
    // The body has semicolons inside, so only the "^" separator can show where the statement ends.
    db->Add("procOne", "Procedure", "{E0000000-0000-0000-0000-0000000000B1}", 0,
            "[Script]\rcreate procedure \"procOne\" returns (r integer) as\rbegin\r  r = 1;\r  suspend;\rend");
    db->Add("fnStamp", "Function", "{E0000000-0000-0000-0000-0000000000B2}", 0,
            "[Script]\rcreate function fnStamp() returns trigger as $$ begin return new; end; $$ language plpgsql;");
    // Added before the table it selects from, so the golden files also fix where views stand in
    // relation to tables.
    db->Add("viewItems", "View", "{E0000000-0000-0000-0000-0000000000B3}", 0,
            "[Script]\rcreate view \"viewItems\" as select \"ItmName\" from \"Items\"");
    db->Add("udfAbs", "UDF", "{E0000000-0000-0000-0000-0000000000B4}", 0,
            "[Script]\rdeclare external function udfAbs double precision returns double precision by value");

    // SyncCodeFld names the column by its full name, prefix included, which is the field Code
    // further down. The Arabic caption has to come through saving and loading unchanged.
    TprmSQLItem* items = db->Add("Items", "Table", "{E0000000-0000-0000-0000-000000000010}", 0,
                                 "Prefix=Itm\rSyncClass=Items\rSyncCodeFld=ItmCode\rCaption=الأصناف");
    items->Add("ID", "Field", "{E0000000-0000-0000-0000-000000000011}", 0,
               "DataType=integer\rPrimary=True\rAutoInc=True\rTitle=Id");
    items->Add("Name", "Field", "{E0000000-0000-0000-0000-000000000012}", 0,
               "DataType=varchar(50)\rNotNull=True\rNoCase=True\rIndexed=True\rCaption=اسم الصنف");
    // The three forms of a default, Default, DefaultZero and DefaultCalc, on three neighbouring
    // fields.
    items->Add("Active", "Field", "{E0000000-0000-0000-0000-000000000013}", 0, "DataType=bool\rDefault=1");
    items->Add("Qty", "Field", "{E0000000-0000-0000-0000-000000000014}", 0, "DataType=integer\rDefaultZero=1");
    items->Add("Total", "Field", "{E0000000-0000-0000-0000-000000000015}", 0, "DataType=numeric(18,4)\rDefaultCalc=0");
    items->Add("Code", "Field", "{E0000000-0000-0000-0000-000000000016}", 0,
               "DataType=varchar(20)\rIndexed=True\rIndexUnique=True\rIndexSortDesc=True");
    // The field Name is also marked Indexed, so one column has both an index made from its options
    // and one written as an item.
    items->Add("IdxItemsName", "Index", "{E0000000-0000-0000-0000-000000000017}", 0,
               "[Script]\rcreate index \"IdxItemsName\" on \"Items\" (\"ItmName\")");
    // The trigger and the rule marked ActiveOnRebuild have partners without the mark, so each kind
    // appears in both passes.
    items->Add("trgItemsNow", "Trigger", "{E0000000-0000-0000-0000-000000000018}", 0,
               "ActiveOnRebuild=True\r[Script]\rcreate trigger trgItemsNow for \"Items\" before insert as begin end");
    items->Add("trgItemsLater", "Trigger", "{E0000000-0000-0000-0000-000000000019}", 0,
               "Model=mdlStamp\rReplaces=%T%,Items");
    items->Add("rulItemsNow", "Rule", "{E0000000-0000-0000-0000-00000000001A}", 0,
               "ActiveOnRebuild=True\r[Script]\rcreate rule rulItemsNow as on delete to \"Items\" do nothing");
    items->Add("rulItemsLater", "Rule", "{E0000000-0000-0000-0000-00000000001B}", 0,
               "[Script]\rcreate rule rulItemsLater as on update to \"Items\" do also nothing");

    // The composite key lists its own columns with a blank after the comma and the foreign ones
    // without, so both spellings are read. It refers to Orders, which is added only later, and the
    // two actions differ in letter case.
    TprmSQLItem* lines = db->Add("Lines", "Table", "{E0000000-0000-0000-0000-000000000020}", 0,
                                 "Prefix=Lin\rSyncClass=Lines\rSyncPrefix=LnS\rForeignTable=Orders\r"
                                 "ForeignFields=LinOrder, LinYear\rForeignTableFields=OrdID,OrdYear\r"
                                 "UpdateAction=CASCADE\rDeleteAction=set null");
    // Auto-increment and part of a three-column primary key at once, a combination the dialects
    // solve differently: in SQLite the auto-increment column alone becomes the primary key.
    lines->Add("ID", "Field", "{E0000000-0000-0000-0000-000000000021}", 0,
               "DataType=bigint\rPrimary=True\rAutoInc=True\rSeqName=SeqShared");
    lines->Add("Item", "Field", "{E0000000-0000-0000-0000-000000000022}", 0,
               "DataType=integer\rForeignTable=Items\rForeignField=ItmID\rUpdateAction=CASCADE\rDeleteAction=RESTRICT");
    // This column has a key of its own to Orders and also takes part in the table's composite key
    // to the same table.
    lines->Add("Order", "Field", "{E0000000-0000-0000-0000-000000000023}", 0,
               "DataType=integer\rPrimary=True\rForeignTable=Orders\rForeignField=OrdID\rDeleteAction=restrict");
    lines->Add("Year", "Field", "{E0000000-0000-0000-0000-000000000024}", 0, "DataType=integer\rPrimary=True");
    lines->Add("Day", "Field", "{E0000000-0000-0000-0000-000000000025}", 0, "DataType=date\rDefault=current_date");

    TprmSQLItem* orders = db->Add("Orders", "Table", "{E0000000-0000-0000-0000-000000000030}", 0,
                                  "Prefix=Ord\rSyncClass=Orders\rSyncNoTrigger=True");
    orders->Add("ID", "Field", "{E0000000-0000-0000-0000-000000000031}", 0, "DataType=integer\rPrimary=True");
    orders->Add("Year", "Field", "{E0000000-0000-0000-0000-000000000032}", 0, "DataType=integer\rPrimary=True");
    // Auto-increment without being primary, next to two primary fields. The SQLite generator still
    // gives the primary key to this column.
    orders->Add("Year2", "Field", "{E0000000-0000-0000-0000-000000000033}", 0,
                "DataType=integer\rAutoInc=True\rIndexed=True");
    // Add returns the new item, so a table with a single field can be filled in the same statement
    // without a variable.
    db->Add("Tags", "Table", "{E0000000-0000-0000-0000-000000000040}", 0,
            "Prefix=Tag\rSyncClass=Tags\rSyncNoFields=True")
        ->Add("Text", "Field", "{E0000000-0000-0000-0000-000000000041}", 0, "DataType=varchar(30)");

    db->Add("Scratch", "Table", "{E0000000-0000-0000-0000-000000000050}", 0, "Prefix=Scr\rTemporary=True")
        ->Add("V", "Field", "{E0000000-0000-0000-0000-000000000051}", 0, "DataType=integer\rDefault=3");
    // Differs from Scratch in Preserve, so both kinds of temporary table are written.
    db->Add("Keep", "Table", "{E0000000-0000-0000-0000-000000000060}", 0, "Prefix=Kp\rTemporary=True\rPreserve=True")
        ->Add("V", "Field", "{E0000000-0000-0000-0000-000000000061}", 0, "DataType=integer");
    // A table without fields, to fix what each dialect does when there is no column to list.
    db->Add("Empty", "Table", "{E0000000-0000-0000-0000-000000000070}", 0, "Prefix=Emp");

    TprmSQLItem* docs =
        db->Add("Docs", "Table", "{E0000000-0000-0000-0000-000000000080}", 0, "Prefix=Doc\rIsBase=True");
    // Primary, auto-increment and indexed together, so the golden files show whether a separate
    // index is still written for a primary key.
    docs->Add("ID", "Field", "{E0000000-0000-0000-0000-000000000081}", 0,
              "DataType=integer\rPrimary=True\rAutoInc=True\rIndexed=True");
    // No table Kinds exists in this project, nor Reasons further down. That is possible because
    // the scripts are only compared as text and not run.
    docs->Add("Kind", "Field", "{E0000000-0000-0000-0000-000000000082}", 0,
              "DataType=integer\rDefault=7\rForeignTable=Kinds\rForeignField=KndID");
    docs->Add("IdxDocsKind", "Index", "{E0000000-0000-0000-0000-000000000083}", 0,
              "[Script]\rcreate index IdxDocsKind on \"Docs\" (\"DocKind\")");
    docs->Add(
        "trgDocsBase", "Trigger", "{E0000000-0000-0000-0000-000000000084}", 0,
        "[Script]\rcreate trigger trgDocsBase before insert on \"Docs\" for each row execute procedure fnStamp();");
    TprmSQLItem* invoices = db->Add("Invoices", "Table", "{E0000000-0000-0000-0000-000000000090}", 0,
                                    "Prefix=Inv\rInherits=Docs\rSyncClass=Invoices\rCaption=الفواتير");
    invoices->Add("Total", "Field", "{E0000000-0000-0000-0000-000000000091}", 0,
                  "DataType=numeric(18,4)\rDefault=0\rNotNull=True");
    // Third step of the chain Docs, Invoices, Credits, so what is inherited has to pass through a
    // table that inherits itself.
    TprmSQLItem* credits =
        db->Add("Credits", "Table", "{E0000000-0000-0000-0000-0000000000C0}", 0, "Prefix=Crd\rInherits=Invoices");
    credits->Add("Reason", "Field", "{E0000000-0000-0000-0000-0000000000C1}", 0,
                 "DataType=text\rForeignTable=Reasons\rForeignField=RsnID\rIndexed=True");
    // The first partition carries a whole statement and the second is empty, which covers an entry
    // with nothing to write.
    db->Add("Events", "Table", "{E0000000-0000-0000-0000-0000000000D0}", 0,
            "Prefix=Evt\rPartition=range (\"EvtDay\")\rPartitions1=create table \"Events2026\" partition of "
            "\"Events\" for values from ('2026-01-01') to ('2027-01-01');\rPartitions2=")
        ->Add("Day", "Field", "{E0000000-0000-0000-0000-0000000000D1}", 0, "DataType=date\rNotNull=True");

    // With an empty prefix the field names are already the column names, such as SyncID, while in
    // SyncLogs the field Sync becomes SclgSync.
    TprmSQLItem* syncs = db->Add("Syncs", "Table", "{E0000000-0000-0000-0000-0000000000E0}", 0, "Prefix=");
    syncs->Add("SyncID", "Field", "{E0000000-0000-0000-0000-0000000000E1}", 0, "DataType=bigint\rPrimary=True");
    syncs->Add("SyncFinal", "Field", "{E0000000-0000-0000-0000-0000000000E2}", 0, "DataType=bigint");
    TprmSQLItem* logs = db->Add("SyncLogs", "Table", "{E0000000-0000-0000-0000-0000000000F0}", 0, "Prefix=Sclg");
    logs->Add("Sync", "Field", "{E0000000-0000-0000-0000-0000000000F1}", 0, "DataType=bigint\rIndexed=True");
    logs->Add("Action", "Field", "{E0000000-0000-0000-0000-0000000000F2}", 0, "DataType=char(1)");
    // The caller owns the tree; the pointers to single tables used above are only good while it
    // lives.
    return db;
}

// Compares with tests/golden/<Name>; KV_UPDATE_GOLDEN=1 rewrites the file.
void ExpectGolden(const std::string& Text, const std::string& Name) {
    kvtest::ExpectGoldenFile(Text, "tests/golden/" + Name);
}

// What the scriptor's maker writes for its loaded project, in every mode, as
// a create runs it (both passes) and as a rebuild does (objects, then indexes).
std::string AllScripts(TprmCustomScriptor& Scriptor) {
    struct TMode {
        TDatabaseMode Mode;
        const char* Name;
    };
    struct TPass {
        TSQLMakerFlags Flags;
        const char* Name;
    };
    // Three modes by three passes give nine sections. Their order and names are part of the golden
    // text, so changing either changes the files of all dialects.
    const TMode modes[] = {{dmNone, "none"}, {dmMaster, "master"}, {dmSlave, "slave"}};
    const TPass passes[] = {{{}, "create"}, {{smfNoIndexes}, "objects"}, {{smfOnlyIndexes}, "indexes"}};
    std::string text;
    for (const TMode& mode : modes)
        for (const TPass& pass : passes) {
            // The heading lines let a difference in a golden file be traced to its mode and pass.
            text += "---- mode " + std::string(mode.Name) + ", " + pass.Name + "\n";
            // The maker and the loaded tree are the same for all nine runs, so a run that left
            // something behind in them would change a later section.
            text += Scriptor.SQLMaker()
                        ->GenerateSQL(Scriptor.Root(), TSQLMakerOptions::Create(u'^', mode.Mode, pass.Flags))
                        ->GetAsString();
        }
    // Written once after the loops, since the constants depend on neither mode nor pass.
    text += "---- constants\n" + Scriptor.SQLMaker()->ConstsText(Scriptor.Root());
    return text;
}

template <typename TScriptor> std::string ScriptsOf() {
    // Declared before the scriptor, so the folder is removed only after the scriptor is gone.
    kvtest::TempDir project;
    // The project goes through a file and is loaded again, so each dialect starts from a fresh
    // tree and saving and loading are covered too.
    AllKindsDatabase()->Save(project.File("Every.psq"));
    std::unique_ptr<TScriptor> scriptor = rtl::New<TScriptor>();
    scriptor->EnumFiles(project.Path().string());
    return AllScripts(*scriptor);
}

} // namespace

TEST(ScriptorScripts, EachDialectWritesTheScriptsOfItsGoldenFile) {
    // Set once for all three; what differs between the blocks is only the scriptor class and the
    // golden file.
    prmdbtest::UsePostgreSQLDialect();
    {
        // Each dialect has its own block, so this note ends with it and a failure names only the
        // dialect it belongs to.
        SCOPED_TRACE("Firebird");
        ExpectGolden(ScriptsOf<TFBScriptor>(), "scriptor_firebird.txt");
    }
    {
        SCOPED_TRACE("PostgreSQL");
        ExpectGolden(ScriptsOf<TPGScriptor>(), "scriptor_postgresql.txt");
    }
    {
        SCOPED_TRACE("SQLite");
        ExpectGolden(ScriptsOf<TSQLiteScriptor>(), "scriptor_sqlite.txt");
    }
}
