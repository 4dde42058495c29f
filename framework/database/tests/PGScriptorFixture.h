#pragma once

// The schema project the scriptor tests build databases from, in two
// versions: version 2 renames a table and a field, changes two field types,
// adds a field and raises the database's version. Written as ".psq" files
// into a folder, so that the scriptor loads them as it loads a firm's.
//
//   Customers (Cus): ID auto-increment primary, Name (v2: FullName), Count
//     integer (v2 bigint), Balance numeric (v2 varchar), Code indexed;
//     v2 adds Phone.
//   Notes (v2: Memos, Nte): ID auto-increment with its own SeqName, Body
//     text, Doc oid (a large object), Customer referencing Customers.
//   Docs (Doc, IsBase) and Invoices (Inv, inherits Docs): Docs has ID
//     primary with a default, Invoices its own Total, Day date, At time,
//     Stamp timestamp, Amount numeric(18,2) and Ref bigint.
//   Extension dblink, Procedure procGetVar, Event items.

#include "framework/sql/prmSQLItems.h"

#include "testing/kvTempDir.h"

#include <memory>
#include <string>

namespace pgscriptortest {

struct TFixtureOptions {
    int Version = 1;
    bool WithDblink = true;
    std::string ExtraIndex; // an index script added to Customers (v2 only)
    bool RoundedCustomersOnly = false;
};

inline std::unique_ptr<TprmSQLItem> FixtureDatabase(const TFixtureOptions& Options) {
    const bool v2 = Options.Version >= 2;
    auto database = rtl::New<TprmSQLItem>();
    database->SetName("Acme");
    database->SetClassing("Database");
    database->SetGuid("{A0000000-0000-0000-0000-000000000001}");
    database->SetText("Priority=1");

    if (Options.WithDblink) database->Add("dblink", "Extension", "{A0000000-0000-0000-0000-0000000000E1}", 0, "");
    database->Add("procGetVar", "Procedure", "{A0000000-0000-0000-0000-0000000000F1}", 0,
                  "create or replace function procGetVar(vName varchar) returns varchar as $$\r\n"
                  "  select nullif(current_setting('globals.' || vName, true), '')\r\n"
                  "$$ language sql;");

    // The sequence of Notes' ID, named by the field's SeqName and realigned by its Fix line.
    database->Add("SeqNotesOwn", "Sequence", "{A0000000-0000-0000-0000-0000000000F2}", 0,
                  std::string("Fix=  perform setval('SeqNotesOwn', coalesce((select max(\"NteID\") from \"") +
                      (v2 ? "Memos" : "Notes") + "\"), 1));");
    TprmSQLItem* customers = database->Add("Customers", "Table", "{A0000000-0000-0000-0000-000000000010}", 0,
                                           std::string("Prefix=Cus\rSyncClass=Customers\rSyncCodeFld=CusCode") +
                                               (Options.RoundedCustomersOnly ? "\rIsRounded=True" : ""));
    customers->Add("ID", "Field", "{A0000000-0000-0000-0000-000000000011}", 0,
                   "DataType=integer\rPrimary=True\rAutoInc=True");
    customers->Add(v2 ? "FullName" : "Name", "Field", "{A0000000-0000-0000-0000-000000000012}", 0,
                   "DataType=varchar(50)");
    customers->Add("Count", "Field", "{A0000000-0000-0000-0000-000000000013}", 0,
                   v2 ? "DataType=bigint" : "DataType=integer");
    customers->Add("Balance", "Field", "{A0000000-0000-0000-0000-000000000014}", 0,
                   v2 ? "DataType=varchar(30)" : "DataType=numeric(18,4)");
    customers->Add("Code", "Field", "{A0000000-0000-0000-0000-000000000015}", 0,
                   "DataType=varchar(20)\rIndexed=True\rIndexUnique=True");
    if (v2) customers->Add("Phone", "Field", "{A0000000-0000-0000-0000-000000000016}", 0, "DataType=varchar(20)");
    if (v2 && !Options.ExtraIndex.empty())
        customers->Add("IdxBroken", "Index", "{A0000000-0000-0000-0000-000000000017}", 0, Options.ExtraIndex);

    TprmSQLItem* notes = database->Add(v2 ? "Memos" : "Notes", "Table", "{A0000000-0000-0000-0000-000000000020}", 0,
                                       "Prefix=Nte");
    notes->Add("ID", "Field", "{A0000000-0000-0000-0000-000000000021}", 0,
               "DataType=bigint\rPrimary=True\rAutoInc=True\rSeqName=SeqNotesOwn");
    notes->Add("Body", "Field", "{A0000000-0000-0000-0000-000000000022}", 0, "DataType=text");
    notes->Add("Doc", "Field", "{A0000000-0000-0000-0000-000000000023}", 0, "DataType=oid");
    notes->Add("Customer", "Field", "{A0000000-0000-0000-0000-000000000024}", 0,
               "DataType=integer\rForeignTable=Customers\rForeignField=CusID\rDeleteAction=cascade");

    TprmSQLItem* docs =
        database->Add("Docs", "Table", "{A0000000-0000-0000-0000-000000000030}", 0, "Prefix=Doc\rIsBase=True");
    docs->Add("ID", "Field", "{A0000000-0000-0000-0000-000000000031}", 0,
              "DataType=integer\rPrimary=True\rNotNull=True");
    docs->Add("Kind", "Field", "{A0000000-0000-0000-0000-000000000032}", 0, "DataType=integer\rDefault=7");
    TprmSQLItem* invoices =
        database->Add("Invoices", "Table", "{A0000000-0000-0000-0000-000000000040}", 0, "Prefix=Inv\rInherits=Docs");
    invoices->Add("Total", "Field", "{A0000000-0000-0000-0000-000000000041}", 0, "DataType=numeric(18,4)");
    invoices->Add("Day", "Field", "{A0000000-0000-0000-0000-000000000042}", 0, "DataType=date");
    invoices->Add("At", "Field", "{A0000000-0000-0000-0000-000000000043}", 0, "DataType=time");
    invoices->Add("Stamp", "Field", "{A0000000-0000-0000-0000-000000000044}", 0, "DataType=timestamp");
    invoices->Add("Amount", "Field", "{A0000000-0000-0000-0000-000000000045}", 0, "DataType=numeric(18,2)");
    invoices->Add("Ref", "Field", "{A0000000-0000-0000-0000-000000000046}", 0, "DataType=bigint");

    database->Add("evntMark", "Event", "{A0000000-0000-0000-0000-000000000050}", 0,
                  "Trigger=AfterCreate\rAffect=Destination\r[Script]\rcreate table \"EventRuns\" (\"Run\" integer);");
    database->SetVersion(static_cast<uint32_t>(Options.Version));
    return database;
}

// The fixture written as "Acme.psq" into the folder.
inline void WriteFixture(const kvtest::TempDir& Dir, const TFixtureOptions& Options) {
    std::unique_ptr<TprmSQLItem> database = FixtureDatabase(Options);
    const uint32_t version = database->Version();
    database->Save(Dir.File("Acme.psq"));
    (void)version;
}

} // namespace pgscriptortest
