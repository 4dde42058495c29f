-- The Aldelo point's database as the synchroniser finds it on a point whose
-- share holds none yet: the tables the master-data export writes and those
-- the import reads and marks, with the field sizes the point's program keeps.
-- The build makes templates/aldTemplate.mdb beside the programs from it; a
-- run copies that file to a new point's share and sends the master data first.

create table JobTitles (JobTitleID integer primary key, JobTitleText varchar(50), DefaultSecurityLevel integer,
    RowGUID varchar(38), DefaultPayBasis integer, DefaultPayRate numeric);
create table EmployeeFiles (EmployeeID integer primary key,
    FirstName varchar(15) check (length(FirstName) <= 15), LastName varchar(30), RowGUID varchar(38),
    JobTitleID integer, SecurityLevel varchar(30), AccessCode varchar(30), OrderEntryUseSecLang boolean,
    PayBasis integer, PayRate numeric, PrefUserInterfaceLocale integer);
create table CustomerFiles (CustomerID integer primary key, CustomerName varchar(100), PhoneNumber varchar(30),
    RowGUID varchar(38));
create table CustomerCreditAccounts (CustomerID integer primary key, FirstName varchar(100), LastName varchar(30),
    ScanCode varchar(30), RowGUID varchar(38), TotalCreditLimit numeric, CreditAccountExpireDate varchar(10),
    CreditAccountStatus integer);
create table MenuCategories (MenuCategoryID integer primary key, MenuCategoryText varchar(50), RowGUID varchar(38));
create table MenuGroups (MenuGroupID integer primary key, MenuGroupText varchar(50), DisplayIndex integer,
    RowGUID varchar(38), ShowCaption boolean);
create table MenuItems (MenuItemID integer primary key,
    MenuItemText varchar(22) check (length(MenuItemText) <= 22), MenuGroupID integer, MenuCategoryID integer,
    DefaultUnitPrice numeric, RowGUID varchar(38), DisplayIndex integer, MenuItemInActive boolean,
    SecLangMenuItemText varchar(22), MenuItemNotification integer, MenuItemType integer, ShowCaption boolean,
    MenuItemInStock boolean, MenuItemDiscountable boolean);

create table OrderHeaders (OrderID integer primary key, OrderDateTime datetime, EmployeeID integer,
    StationID integer, CustomerID integer, AmountDue numeric, CashDiscountAmount numeric, GlobalID integer);
create table OrderTransactions (OrderTransactionID integer primary key, OrderID integer, MenuItemID integer,
    MenuItemUnitPrice numeric, DiscountAmountUsed numeric, Quantity numeric, DiscountID integer);
create table Discounts (DiscountID integer primary key, DiscountText varchar(50));
create table OrderVoidLogs (AutoID integer primary key, OrderID integer, VoidReason varchar(100), GlobalID integer);
create table RegisterCashiers (CashierID integer primary key, EmployeeID integer, CashTrayID integer,
    SignInDateTime datetime, RegisterStartAmount numeric, SignOutDateTime datetime, RegisterEndAmount numeric,
    DiscrepancyAmount numeric, DiscrepancyNotes varchar(100), ManagerEmployeeID integer, StationID integer,
    GlobalID integer);
