#pragma once

// What the session tests share (header only): a schema project of one table,
// for the engines whose sessions create their database files.

#include "framework/sql/prmSQLItems.h"

#include "testing/kvTempDir.h"

namespace prmsessionstest {

// "Shop.psq" in the folder: the table Items (ID integer primary, Name varchar(50)).
inline void WriteShopProject(const kvtest::TempDir& Dir) {
    auto database = rtl::New<TprmSQLItem>();
    database->SetName("Shop");
    database->SetClassing("Database");
    database->SetGuid("{C0000000-0000-0000-0000-000000000001}");
    database->SetText("Priority=1");
    TprmSQLItem* items = database->Add("Items", "Table", "{C0000000-0000-0000-0000-000000000010}", 0, "Prefix=Itm");
    items->Add("ID", "Field", "{C0000000-0000-0000-0000-000000000011}", 0, "DataType=integer\rPrimary=True\rNotNull=True");
    items->Add("Name", "Field", "{C0000000-0000-0000-0000-000000000012}", 0, "DataType=varchar(50)");
    database->SetVersion(1);
    database->Save(Dir.File("Shop.psq"));
}

} // namespace prmsessionstest
