#pragma once

// The own POS program's database as the synchroniser's tests author it: the
// objects a run reads and writes (a point "vqtill" behind a data server),
// shared by the synchroniser's tests and the plug-in's walk over points on
// loopback.

namespace vqpostest {

// The own POS program's objects that a run reads and writes.
inline const char* const PointSchema[] = {
    "create table \"Registry\" (\"RegGuid\" varchar(40) not null, \"RegData\" bigint not null, \"RegName\" "
    "varchar(60) not null, \"RegValue\" blob sub_type text, primary key (\"RegGuid\", \"RegData\", \"RegName\"))",
    "create table \"Bills\" (\"BilID\" bigint not null primary key, \"BilDate\" timestamp, \"BilSyncID\" bigint, "
    "\"BilMuniment\" integer, \"SesUser\" integer, \"SesPoint\" integer, \"BilAccount\" integer, \"BilDealer\" "
    "integer, \"BilTable\" integer, \"BilCur\" integer, \"BilEqu\" double precision, \"BilItemsCount\" integer, "
    "\"BilItemsPreTax\" numeric(18,4), \"BilItemsTax\" numeric(18,4), \"BilItemsTotal\" numeric(18,4), "
    "\"BilOffer\" numeric(18,4), \"BilOfrTotal\" numeric(18,4), \"BilRebate\" numeric(18,4), \"BilDiscount\" "
    "numeric(18,4), \"BilTotal\" numeric(18,4), \"BilPaid\" numeric(18,4), \"BilBank\" numeric(18,4), \"BilCash\" "
    "numeric(18,4), \"BilDebt\" numeric(18,4), \"BilRound\" numeric(18,4), \"BilCommission\" numeric(18,4), "
    "\"BilNote\" varchar(200))",
    "create view \"viewBills\" as select * from \"Bills\"",
    "create table \"BilItems\" (\"BtmID\" bigint not null primary key, \"BtmBill\" bigint, \"BtmMaterial\" integer, "
    "\"BtmBarcode\" varchar(60), \"BtmQnt\" numeric(18,4), \"BtmPrice\" numeric(18,4), \"BtmTotal\" numeric(18,4), "
    "\"BtmDiscount\" numeric(18,4), \"BtmTaxRate\" numeric(18,4), \"BtmTax\" numeric(18,4), \"BtmNote\" "
    "varchar(200), \"BtmModifiers\" varchar(200))",
    "create view \"viewBilItems\" as select * from \"BilItems\"",
    "create table \"BilPayments\" (\"BpayID\" bigint not null primary key, \"BpayBill\" bigint, \"BpayMuniment\" "
    "integer, \"BpayIsBank\" boolean, \"BpayValue\" numeric(18,4), \"BpayCommission\" numeric(18,4))",
    "create view \"viewBilPayments\" as select * from \"BilPayments\"",
    "create table \"EInvoices\" (\"EinvID\" bigint not null primary key, \"EinvBill\" bigint, \"EinvUUID\" "
    "varchar(40), \"EinvNumber\" varchar(40), \"EinvRefNumber\" varchar(40), \"EinvIsStandard\" boolean, "
    "\"EinvPIH\" varchar(100), \"EinvHash\" varchar(100), \"EinvBarcode\" varchar(1000), \"EinvInvoice\" "
    "varchar(4000), \"EinvStatus\" varchar(40))",
    "create global temporary table \"TempData\" (\"TpdtGuid\" varchar(40), \"TpdtID\" bigint) on commit delete rows",
    "create table \"Tickets\" (\"TckID\" integer not null primary key, \"TckOpen\" boolean)",
    "create view \"viewOpenTickets\" as select * from \"Tickets\" where \"TckOpen\"",
    "create table \"AccDelivers\" (\"AdlvID\" integer not null primary key, \"AdlvCode\" varchar(20), \"AdlvPhone\" "
    "varchar(20), \"AdlvName\" varchar(100), \"AdlvAddress\" varchar(200), \"AdlvLocation\" varchar(100), "
    "\"AdlvNote\" varchar(200))",
    "create table \"Bookings\" (\"BokID\" bigint not null primary key, \"BokReserved\" boolean, \"BokName\" "
    "varchar(100), \"BokCode\" varchar(20), \"BokResource\" varchar(100), \"BokItems\" blob sub_type text, "
    "\"BokCount\" integer, \"BokElement\" integer, \"BokNumberPrefix\" varchar(20), \"BokFromDate\" timestamp, "
    "\"BokToDate\" timestamp, \"BokInactive\" smallint, \"BokNote\" varchar(200))",
    "create table \"SyncLog\" (\"SlgElements\" bigint, \"SlgData\" bigint)",
    "create procedure \"fnloginSync\" (\"ElementsID\" bigint, \"DataID\" bigint) as begin insert into \"SyncLog\" "
    "values (:\"ElementsID\", :\"DataID\"); end",
    "create procedure \"procClearData\" as begin delete from \"Bills\" where \"BilSyncID\" is not null; end",
    // What the element pass writes.
    "create table \"Points\" (\"PntID\" integer not null primary key, \"PntName\" varchar(100), \"PntCode\" "
    "varchar(20), \"PntFromNumber\" bigint, \"PntToNumber\" bigint, \"PntOptions\" blob sub_type text)",
    "create table \"NewsData\" (\"NsdID\" integer not null primary key, \"NsdText\" blob sub_type text, "
    "\"NsdIsActive\" smallint, \"NsdPriority\" integer)",
    "create table \"Rules\" (\"RulID\" integer not null primary key, \"RulName\" varchar(100), \"RulGrants\" blob "
    "sub_type text)",
    "create table \"UsrFingers\" (\"UsfpUser\" integer not null, \"UsfpFinger\" integer not null, \"UsfpImage\" "
    "blob, \"UsfpFMD\" blob sub_type text, primary key (\"UsfpUser\", \"UsfpFinger\"))",
    "create table \"Scales\" (\"SclsID\" integer not null primary key, \"SclsName\" varchar(250), \"SclsCode\" "
    "varchar(60), \"SclsParser\" blob sub_type text, \"SclsSyncID\" bigint)",
    "create table \"Users\" (\"UsrID\" integer not null primary key, \"UsrName\" varchar(100), \"UsrCode\" "
    "varchar(20), \"UsrIsAdmin\" smallint, \"UsrRule\" integer, \"UsrOptions\" blob sub_type text)",
    "create table \"Accounts\" (\"AccID\" integer not null primary key, \"AccName\" varchar(100), \"AccCode\" "
    "varchar(20), \"AccEdscData\" blob sub_type text, \"AccIsCustomer\" smallint default 0, \"AccIsDealer\" smallint "
    "default 0, \"AccIsExpense\" smallint default 0, \"AccIsRevenue\" smallint default 0)",
    "create table \"PayMuniments\" (\"PmunID\" integer not null primary key, \"PmunName\" varchar(100), \"PmunCode\" "
    "varchar(20), \"PmunMuniment\" integer, \"PmunDirection\" integer, \"PmunIsBank\" smallint, "
    "\"PmunCommissionRate\" double precision, \"PmunSyncID\" bigint)",
    "create table \"Currencies\" (\"CurID\" integer not null primary key, \"CurName\" varchar(60), \"CurCode\" "
    "varchar(10), \"CurPartName\" varchar(60), \"CurPartValue\" integer, \"CurEqu\" double precision)",
    "create table \"Units\" (\"UntID\" integer not null primary key, \"UntName\" varchar(60))",
    "create table \"MatGroups\" (\"MgrpID\" integer not null primary key, \"MgrpName\" varchar(100), "
    "\"MgrpForeColor\" integer, \"MgrpBackColor\" integer, \"MgrpIsMatGroup\" smallint, \"MgrpIsPrinterGroup\" "
    "smallint)",
    "create table \"MgrpItems\" (\"MptmMaster\" integer, \"MptmMaterial\" integer)",
    "create table \"Modifiers\" (\"ModiID\" integer not null primary key, \"ModiName\" varchar(100), \"ModiQnt\" "
    "numeric(18,4), \"ModiPrice\" numeric(18,4), \"ModiMaterials\" varchar(1000))",
    "create table \"MatPrinters\" (\"MpntID\" integer not null primary key, \"MpntName\" varchar(100), \"MpntGroup\" "
    "integer)",
    "create table \"Offers\" (\"OfrID\" bigint not null primary key, \"OfrName\" varchar(100), \"OfrFromDate\" "
    "date, \"OfrToDate\" date, \"OfrInActive\" smallint, \"OfrData\" blob sub_type text)",
    "create table \"Tables\" (\"TblID\" integer not null primary key, \"TblName\" varchar(100), \"TblCode\" "
    "varchar(20), \"TblInActive\" smallint)",
    "create table \"Materials\" (\"MatID\" integer not null primary key, \"MatName\" varchar(200), \"MatCode\" "
    "varchar(60), \"MatForeignName\" varchar(200), \"MatUnitName\" varchar(60), \"MatPrice\" numeric(18,4), "
    "\"MatMinPrice\" numeric(18,4), \"MatGroup\" integer, \"MatPosition\" integer, \"MatNote\" varchar(200), "
    "\"MatTaxRate\" numeric(18,4), \"MatTaxes\" varchar(200), \"MatDiscount\" numeric(18,4), \"MatHash\" varchar(40))",
    // How many material rows the runs wrote.
    "create table \"MatWrites\" (\"MwCount\" integer)",
    "insert into \"MatWrites\" values (0)",
    "create trigger \"MatWritten\" for \"Materials\" after insert or update as begin update \"MatWrites\" set "
    "\"MwCount\" = \"MwCount\" + 1; end",
    "create table \"AccInfo\" (\"AcnfAccount\" integer not null primary key, \"AcnfBalance\" numeric(18,4), "
    "\"AcnfDiscount\" numeric(18,4), \"AcnfLimit\" numeric(18,4), \"AcnfPriceRate\" numeric(18,4), "
    "\"AcnfPriceRound\" numeric(18,4), \"AcnfMatPrices\" blob sub_type text)",
    "create table \"Images\" (\"ImgGuid\" varchar(40) not null, \"ImgID\" varchar(40) not null, \"ImgExt\" "
    "varchar(20), \"ImgSize\" bigint, \"ImgData\" blob sub_type text, primary key (\"ImgGuid\", \"ImgID\"))",
    // What the builders no run calls write.
    "create table \"posVarieties\" (\"VarID\" integer not null primary key, \"VarName\" varchar(100), \"VarCode\" "
    "varchar(60), \"VarPosition\" integer)",
    "create table \"posSubItems\" (\"MtsiID\" integer not null primary key, \"MtsiMaster\" integer, "
    "\"MtsiMaterial\" integer, \"MtsiValue\" numeric(18,4))",
    "create table \"posDescriptors\" (\"DscID\" integer not null primary key, \"DscClass\" integer, \"DscName\" "
    "varchar(100), \"DscCode\" varchar(20))",
    "create table \"posAccDescriptors\" (\"AdscAccount\" integer not null, \"AdscDescriptor\" integer not null, "
    "\"AdscValue\" varchar(200), primary key (\"AdscAccount\", \"AdscDescriptor\"))",
    // While the flag is up, the commit of a transaction that stamped bills
    // fails: the point's commit cut after the firm's.
    "create table \"Faults\" (\"FltStamp\" boolean)",
    "create exception \"E_STAMP\" 'the point went away'",
    "create trigger \"BilStamped\" for \"Bills\" after update as begin if (new.\"BilSyncID\" is not null) then "
    "rdb$set_context('USER_TRANSACTION', 'Stamped', '1'); end",
    "create trigger \"StampCommitFault\" on transaction commit as begin if (rdb$get_context('USER_TRANSACTION', "
    "'Stamped') = '1' and exists(select 1 from \"Faults\" where \"FltStamp\")) then exception \"E_STAMP\"; end",
};

} // namespace vqpostest
