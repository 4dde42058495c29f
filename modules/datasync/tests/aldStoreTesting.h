/*
 * Makes an SQLite store for a test and reads single values back from it. Two lists of create
 * statements hold the tables; MakeStore runs both over a new connection and hands that connection
 * to the caller, who owns it. StoreText then runs a query over such a connection in a transaction
 * of its own. The statements have no "if not exists", so MakeStore needs a path where these tables
 * do not stand yet.
 */
#pragma once

// The Aldelo tables of a point's store as the tests make them (an SQLite
// file, as the shipped store keeps them): those the master-data export
// writes and those the import reads and marks.

#include "base/db/kvcSQLite.h"

#include "base/commons/kvFields.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace aldtest {

// The tables the export writes.
inline const std::vector<std::string>& ExportSchema() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. SQLite does not enforce the length in varchar(15), hence the length checks: a
    // FirstName of 16 characters or a MenuItemText of 23 makes the insert fail. length counts
    // characters, not bytes, so Arabic text gets the full width.
    static const std::vector<std::string> schema = {
        "create table JobTitles (JobTitleID integer primary key, JobTitleText varchar(50), DefaultSecurityLevel "
        "integer, RowGUID varchar(38), DefaultPayBasis integer, DefaultPayRate numeric)",
        "create table EmployeeFiles (EmployeeID integer primary key, FirstName varchar(15) check (length(FirstName) "
        "<= 15), LastName varchar(30), RowGUID varchar(38), JobTitleID integer, SecurityLevel varchar(30), AccessCode "
        "varchar(30), OrderEntryUseSecLang boolean, PayBasis integer, PayRate numeric, PrefUserInterfaceLocale "
        "integer)",
        "create table CustomerFiles (CustomerID integer primary key, CustomerName varchar(100), PhoneNumber "
        "varchar(30), RowGUID varchar(38))",
        "create table CustomerCreditAccounts (CustomerID integer primary key, FirstName varchar(100), LastName "
        "varchar(30), ScanCode varchar(30), RowGUID varchar(38), TotalCreditLimit numeric, CreditAccountExpireDate "
        "varchar(10), CreditAccountStatus integer)",
        "create table MenuCategories (MenuCategoryID integer primary key, MenuCategoryText varchar(50), RowGUID "
        "varchar(38))",
        "create table MenuGroups (MenuGroupID integer primary key, MenuGroupText varchar(50), DisplayIndex integer, "
        "RowGUID varchar(38), ShowCaption boolean)",
        "create table MenuItems (MenuItemID integer primary key, MenuItemText varchar(22) check "
        "(length(MenuItemText) <= 22), MenuGroupID integer, MenuCategoryID integer, DefaultUnitPrice numeric, "
        "RowGUID varchar(38), DisplayIndex integer, MenuItemInActive boolean, SecLangMenuItemText varchar(22), "
        "MenuItemNotification integer, MenuItemType integer, ShowCaption boolean, MenuItemInStock boolean, "
        "MenuItemDiscountable boolean)",
    };
    return schema;
}

// The tables the import reads and marks.
inline const std::vector<std::string>& ImportSchema() {
    // Tests insert into OrderHeaders, Discounts, OrderVoidLogs and RegisterCashiers by position,
    // so a column added or moved here breaks those inserts. GlobalID has no default: it is null
    // until a row is marked.
    static const std::vector<std::string> schema = {
        "create table OrderHeaders (OrderID integer primary key, OrderDateTime datetime, EmployeeID integer, "
        "StationID integer, CustomerID integer, AmountDue numeric, CashDiscountAmount numeric, GlobalID integer)",
        "create table OrderTransactions (OrderTransactionID integer primary key, OrderID integer, MenuItemID integer, "
        "MenuItemUnitPrice numeric, DiscountAmountUsed numeric, Quantity numeric, DiscountID integer)",
        "create table Discounts (DiscountID integer primary key, DiscountText varchar(50))",
        "create table OrderVoidLogs (AutoID integer primary key, OrderID integer, VoidReason varchar(100), GlobalID "
        "integer)",
        "create table RegisterCashiers (CashierID integer primary key, EmployeeID integer, CashTrayID integer, "
        "SignInDateTime datetime, RegisterStartAmount numeric, SignOutDateTime datetime, RegisterEndAmount numeric, "
        "DiscrepancyAmount numeric, DiscrepancyNotes varchar(100), ManagerEmployeeID integer, StationID integer, "
        "GlobalID integer)",
    };
    return schema;
}

// A store file at vPath (its folders made) with every table, connected.
inline std::unique_ptr<TkvcSQLiteConnection> MakeStore(const std::string& vPath) {
    // SQLite creates a database file but not its folder, so the folders come first; folders that
    // already exist are no error.
    std::filesystem::create_directories(std::filesystem::path(vPath).parent_path());
    std::unique_ptr<TkvcSQLiteConnection> store = rtl::New<TkvcSQLiteConnection>();
    store->SetResource(vPath);
    store->Connect();
    // The list holds pointers to the two static vectors, which spares copying them. No table
    // refers to another by constraint, so the order does not matter.
    for (const std::vector<std::string>* schema : {&ExportSchema(), &ImportSchema()})
        for (const std::string& sql : *schema)
            store->Execute(sql);
    return store;
}

// The first field of the first row of vSQL as text; empty without a row.
inline std::string StoreText(TkvcSQLiteConnection& vStore, const std::string& vSQL) {
    // The command is declared after its transaction and so is destroyed before it.
    std::unique_ptr<TkvcSQLTransaction> transaction = vStore.CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(vSQL);
    command->Execute();
    // Done straight after Execute means the query gave no row, and no field may be read then.
    if (command->Done()) return {};
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

} // namespace aldtest
