#pragma once

// An outside Firebird point as the outside product makes its database: the
// tables the export writes and the import reads, and the point's other data
// tables, which only a clearing touches. The synchroniser's tests and the
// data-sync screens' walks create them in a Firebird database of their own.

namespace trvtest {

// The outside product's tables the export writes.
inline const char* const sTrvPointSchema[] = {
    "create table \"posUsers\" (\"UsrID\" integer not null primary key, \"UsrName\" varchar(100), \"UsrCode\" "
    "varchar(20), \"UsrPosition\" integer, \"UsrPassword\" varchar(32), \"UsrIsAdmin\" smallint, \"UsrIsModerator\" "
    "smallint, \"UsrIsAllowReject\" smallint, \"UsrIsAllowDiscount\" smallint, \"UsrLimitDiscount\" numeric(18,4))",
    "create table \"posAccounts\" (\"AccID\" integer not null primary key, \"AccName\" varchar(100), \"AccCode\" "
    "varchar(20), \"AccIsCustomer\" smallint, \"AccIsExpense\" smallint, \"AccIsRevenue\" smallint, \"AccIsBank\" "
    "smallint, \"AccDiscount\" numeric(18,4))",
    "create table \"posDescriptors\" (\"DscID\" integer not null primary key, \"DscClass\" integer, \"DscName\" "
    "varchar(100), \"DscCode\" varchar(20))",
    "create table \"posAccDescriptors\" (\"AdscAccount\" integer not null, \"AdscDescriptor\" integer not null, "
    "\"AdscValue\" varchar(200), primary key (\"AdscAccount\", \"AdscDescriptor\"))",
    "create table \"posPayWays\" (\"PwyID\" integer not null primary key, \"PwyName\" varchar(100), \"PwyAccount\" "
    "integer, \"PwyCommission\" numeric(18,4))",
    "create table \"posVarieties\" (\"VarID\" integer not null primary key, \"VarName\" varchar(100), \"VarCode\" "
    "varchar(60), \"VarPosition\" integer)",
    "create table \"posGroups\" (\"GrpID\" integer not null primary key, \"GrpName\" varchar(100), \"GrpBackColor\" "
    "integer, \"GrpForeColor\" integer)",
    "create table \"posUnits\" (\"UntID\" integer not null primary key, \"UntName\" varchar(60))",
    "create table \"posMaterials\" (\"MatID\" integer not null primary key, \"MatName\" varchar(200), \"MatCode\" "
    "varchar(60), \"MatForeignName\" varchar(200), \"MatUnitName\" varchar(60), \"MatPrice\" numeric(18,4), "
    "\"MatMinPrice\" numeric(18,4), \"MatQnt\" numeric(18,4), \"MatGroup\" integer, \"MatPosition\" integer, "
    "\"MatNote\" varchar(200), \"MatTax\" numeric(18,4), \"MatDiscount\" numeric(18,4), \"MatNoDiscount\" smallint)",
    "create table \"posSubItems\" (\"MtsiID\" integer not null primary key, \"MtsiMaster\" integer, "
    "\"MtsiMaterial\" integer, \"MtsiValue\" numeric(18,4))",
    "create table \"posOffers\" (\"OfrID\" bigint not null primary key, \"OfrName\" varchar(100), \"OfrFromDate\" "
    "date, \"OfrToDate\" date, \"OfrIsActive\" smallint)",
    "create table \"posOfferItems\" (\"OfiID\" bigint not null primary key, \"OfiMaster\" bigint, \"OfiPosition\" "
    "integer, \"OfiIsActive\" smallint, \"OfiName\" varchar(100), \"OfiWhenGroup\" integer, \"OfiWhenMaterial\" "
    "integer, \"OfiWhenScores\" numeric(18,4), \"OfiWhenTotal\" numeric(18,4), \"OfiWhenItemTotal\" numeric(18,4), "
    "\"OfiWhenItemQnt\" numeric(18,4), \"OfiWhenForEach\" smallint, \"OfiWhenAnyMaterial\" smallint, "
    "\"OfiWhenShareValues\" smallint, \"OfiMaterial\" integer, \"OfiPrice\" numeric(18,4), \"OfiQnt\" "
    "numeric(18,4), \"OfiDiscount\" numeric(18,4), \"OfiLimit\" numeric(18,4), \"OfiIsBonus\" smallint)",
    // What the point sells, in parcels of its cashiers.
    "create table \"posPoints\" (\"PntID\" integer not null primary key, \"PntName\" varchar(100))",
    "create table \"posParcels\" (\"PrclID\" bigint not null primary key, \"PrclDate\" timestamp, \"PrclPoint\" "
    "integer, \"PrclUser\" integer, \"PrclIsArchived\" smallint default 0, \"PrclIsFlushed\" smallint default 0)",
    "create table \"posEntries\" (\"EntID\" bigint not null primary key, \"EntParcel\" bigint, \"EntNumber\" "
    "bigint, \"EntCode\" varchar(30), \"EntUser\" integer, \"EntDealerUser\" integer, \"EntKind\" integer, "
    "\"EntMethod\" integer, \"EntWarehouse\" integer default 0, \"EntAccount\" integer, \"EntAccCode\" "
    "varchar(30), \"EntDate\" timestamp, \"EntIsCash\" smallint, \"EntIsOrder\" smallint, \"EntIsSpend\" "
    "smallint, \"EntPending\" smallint, \"EntReject\" numeric(18,4), \"EntRejectFor\" bigint, \"EntRejectedBy\" "
    "bigint, \"EntDeliverDate\" timestamp, \"EntDeliveredDate\" timestamp, \"EntDeliverFor\" bigint, "
    "\"EntDeliveredBy\" bigint, \"EntTotal\" numeric(18,4), \"EntRebate\" numeric(18,4), \"EntOffers\" "
    "numeric(18,4), \"EntAddition\" numeric(18,4), \"EntTaxFees\" numeric(18,4), \"EntCash\" numeric(18,4), "
    "\"EntPaid\" numeric(18,4), \"EntDebt\" numeric(18,4), \"EntItemsCount\" integer, \"EntDealer\" integer, "
    "\"EntScores\" integer, \"EntScoreValue\" integer, \"EntDropScores\" integer, \"EntTableID\" integer, "
    "\"EntTables\" varchar(100), \"EntNote\" varchar(200))",
    "create table \"posEntryItems\" (\"EntmID\" integer not null primary key, \"EntmMaster\" bigint, "
    "\"EntmMaterial\" integer, \"EntmVariety\" integer default 0, \"EntmBarcode\" varchar(60), \"EntmSerials\" "
    "varchar(200), \"EntmIsDoubleSerials\" smallint default 0, \"EntmQnt\" numeric(18,4), \"EntmPackQnt\" "
    "numeric(18,4), \"EntmPrice\" numeric(18,4), \"EntmTotal\" numeric(18,4), \"EntmDiscount\" numeric(18,4), "
    "\"EntmRebate\" numeric(18,4), \"EntmTaxRate\" numeric(18,4), \"EntmTaxFees\" numeric(18,4), "
    "\"EntmTaxValue\" numeric(18,4), \"EntmQualifies\" varchar(100), \"EntmIsOrder\" smallint default 0, "
    "\"EntmIsInternal\" smallint default 0, \"EntmIsSubItem\" smallint default 0, \"EntmIsArchived\" smallint "
    "default 0)",
    "create table \"posPayments\" (\"EpmtID\" integer not null primary key, \"EpmtMaster\" bigint, "
    "\"EpmtAccount\" integer, \"EpmtCardNumber\" varchar(30), \"EpmtCur\" integer, \"EpmtEqu\" double precision, "
    "\"EpmtValue\" numeric(18,4), \"EpmtCurValue\" numeric(18,4), \"EpmtCommission\" numeric(18,4))",
};

// The point's other data tables, which only a clearing touches.
inline const char* const sTrvClearedOnly[] = {
    "posEnrolls",   "posNumbers",       "posInternalItems", "posMatVarieties", "posHotMaterials", "posMatTotals",
    "posAccTotals", "posMatWarehouses", "posEmployeeMeals", "posAccPrices",    "posSerialStates", "posRegions",
    "posQualifies", "posWarehouses",    "posExpansions",    "posCurrencies",   "posBarcodes",     "posEntryTickets"};

} // namespace trvtest
