---- mode none, create
create table Guids
(
 GudID  integer primary key autoincrement  not null ,
 GudInteger integer,
 GudVersion integer,
 GudClassGuid varchar(50),
 GudName varchar(50),
 GudGuid varchar(50),
 GudParentGuid varchar(50),
 GudOwnerGuid varchar(50),
 GudString varchar(50),
 GudUpgrade varchar(50),
 GudTitle varchar(50),
 GudCaption varchar(50),
 GudOptions varchar(50)
)
^
create table System
(
 SysSection varchar(40) not null ,
 SysIdent varchar(40) not null ,
 SysValue varchar(250)
,primary key (SysSection, SysIdent)
)
^
create table Items
(
 ItmID  integer primary key autoincrement  not null ,
 ItmName varchar(50) collate nocase not null ,
 ItmActive bool default 1,
 ItmQty integer,
 ItmTotal numeric(18,4),
 ItmCode varchar(20)
)
^
create table Lines
(
 LinID  integer primary key autoincrement  not null ,
 LinItem integer,
 LinOrder integer,
 LinYear integer,
 LinDay date default current_date
, foreign key (LinItem) references Items (ItmID) on update CASCADE on delete RESTRICT, foreign key (LinOrder) references Orders (OrdID) on delete restrict, constraint fkLines foreign key (LinOrder, LinYear) references Orders (OrdID,OrdYear) on update CASCADE on delete set null
)
^
create table Orders
(
 OrdID integer,
 OrdYear integer,
 OrdYear2  integer primary key autoincrement  not null 
)
^
create table Tags
(
 TagText varchar(30)
)
^
create table Scratch
(
 ScrV integer default 3
)
^
create table Keep
(
 KpV integer
)
^
create table Empty
(
)
^
create table Docs
(
 DocID  integer primary key autoincrement  not null ,
 DocKind integer default 7
, foreign key (DocKind) references Kinds (KndID)
)
^
create table Invoices
(
 InvTotal numeric(18,4) default 0 not null 
)
^
create table Credits
(
 CrdReason text
, foreign key (CrdReason) references Reasons (RsnID)
)
^
create table Events
(
 EvtDay date not null 
)
^
create  index IdxGudGuid on Guids (GudGuid );
^
create  index IdxGudParentGuid on Guids (GudParentGuid );
^
create  index IdxItmName on Items (ItmName collate nocase );
^
create unique index IdxItmCode on Items (ItmCode desc);
^
create  index IdxOrdYear2 on Orders (OrdYear2 );
^
create  index IdxDocID on Docs (DocID );
^
create  index IdxCrdReason on Credits (CrdReason );
^
create view "viewItems" as select "ItmName" from "Items"
^
create trigger trgItemsNow for "Items" before insert as begin end
^
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
create index "IdxItemsName" on "Items" ("ItmName")
;
^
create index IdxDocsKind on "Docs" ("DocKind")
;
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 3, 'Database', 'Every', '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'System', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 22, 'Table', 'Items', '{E0000000-0000-0000-0000-000000000010}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الأصناف', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 10, 'Table', 'Lines', '{E0000000-0000-0000-0000-000000000020}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 6, 'Table', 'Orders', '{E0000000-0000-0000-0000-000000000030}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Tags', '{E0000000-0000-0000-0000-000000000040}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Scratch', '{E0000000-0000-0000-0000-000000000050}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Keep', '{E0000000-0000-0000-0000-000000000060}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'Empty', '{E0000000-0000-0000-0000-000000000070}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 8, 'Table', 'Docs', '{E0000000-0000-0000-0000-000000000080}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Invoices', '{E0000000-0000-0000-0000-000000000090}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الفواتير', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Credits', '{E0000000-0000-0000-0000-0000000000C0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Events', '{E0000000-0000-0000-0000-0000000000D0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysSection', '{28B2904F-C1CC-4D38-8223-9DE50C103857}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysIdent', '{B24383F9-B084-4348-954E-25B6C7F9E2C7}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysValue', '{E1566F28-9FAD-43EE-A92E-6F5FBAB100D6}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(250)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncID', '{93E3FF66-5D7E-4C81-8A9D-6E52307CA842}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncFinal', '{A1137DB4-8A39-4006-AF84-8A5CDCF9717F}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncGuid', '{65736327-08B5-4565-8A26-B5E946825552}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncDate', '{E2E2BC8E-B596-4073-ABDE-A45FF98BBD76}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'timestamp', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncMode', '{25AFCF56-E1C0-41CD-A7B6-83DFB947ABF8}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'smallint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgID', '{CA291305-C6D2-410E-8797-B6DCCF02C2B2}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgGuid', '{B1FEB45E-786F-420A-8DFC-58E49D4253EB}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSync', '{A41998AE-8475-446D-9773-39A9D29AC5D3}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgAction', '{A520DE1D-AE0B-4DB6-800F-B0CEDC910D50}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'char', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgCode', '{E3C3BEA5-5F94-43EB-B822-BEA8203C1FA6}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSyncID', '{DC1ED702-E64B-4129-A550-213C92818DC0}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSyncMaster', '{CAB7A7D0-2675-4469-B531-B5304A074C0B}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmID', '{E0000000-0000-0000-0000-000000000011}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', 'Id', null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmName', '{E0000000-0000-0000-0000-000000000012}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(50)', null, 'اسم الصنف', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmActive', '{E0000000-0000-0000-0000-000000000013}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bool', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmQty', '{E0000000-0000-0000-0000-000000000014}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmTotal', '{E0000000-0000-0000-0000-000000000015}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmCode', '{E0000000-0000-0000-0000-000000000016}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(20)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinID', '{E0000000-0000-0000-0000-000000000021}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinItem', '{E0000000-0000-0000-0000-000000000022}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinOrder', '{E0000000-0000-0000-0000-000000000023}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinYear', '{E0000000-0000-0000-0000-000000000024}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinDay', '{E0000000-0000-0000-0000-000000000025}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdID', '{E0000000-0000-0000-0000-000000000031}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdYear', '{E0000000-0000-0000-0000-000000000032}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdYear2', '{E0000000-0000-0000-0000-000000000033}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'TagText', '{E0000000-0000-0000-0000-000000000041}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(30)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ScrV', '{E0000000-0000-0000-0000-000000000051}', '{E0000000-0000-0000-0000-000000000050}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'KpV', '{E0000000-0000-0000-0000-000000000061}', '{E0000000-0000-0000-0000-000000000060}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'CrdReason', '{E0000000-0000-0000-0000-0000000000C1}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'text', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'EvtDay', '{E0000000-0000-0000-0000-0000000000D1}', '{E0000000-0000-0000-0000-0000000000D0}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncID', '{E0000000-0000-0000-0000-0000000000E1}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncFinal', '{E0000000-0000-0000-0000-0000000000E2}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSync', '{E0000000-0000-0000-0000-0000000000F1}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgAction', '{E0000000-0000-0000-0000-0000000000F2}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'char(1)', null, null, null);
^
---- mode none, objects
create table Guids
(
 GudID  integer primary key autoincrement  not null ,
 GudInteger integer,
 GudVersion integer,
 GudClassGuid varchar(50),
 GudName varchar(50),
 GudGuid varchar(50),
 GudParentGuid varchar(50),
 GudOwnerGuid varchar(50),
 GudString varchar(50),
 GudUpgrade varchar(50),
 GudTitle varchar(50),
 GudCaption varchar(50),
 GudOptions varchar(50)
)
^
create table System
(
 SysSection varchar(40) not null ,
 SysIdent varchar(40) not null ,
 SysValue varchar(250)
,primary key (SysSection, SysIdent)
)
^
create table Items
(
 ItmID  integer primary key autoincrement  not null ,
 ItmName varchar(50) collate nocase not null ,
 ItmActive bool default 1,
 ItmQty integer,
 ItmTotal numeric(18,4),
 ItmCode varchar(20)
)
^
create table Lines
(
 LinID  integer primary key autoincrement  not null ,
 LinItem integer,
 LinOrder integer,
 LinYear integer,
 LinDay date default current_date
, foreign key (LinItem) references Items (ItmID) on update CASCADE on delete RESTRICT, foreign key (LinOrder) references Orders (OrdID) on delete restrict, constraint fkLines foreign key (LinOrder, LinYear) references Orders (OrdID,OrdYear) on update CASCADE on delete set null
)
^
create table Orders
(
 OrdID integer,
 OrdYear integer,
 OrdYear2  integer primary key autoincrement  not null 
)
^
create table Tags
(
 TagText varchar(30)
)
^
create table Scratch
(
 ScrV integer default 3
)
^
create table Keep
(
 KpV integer
)
^
create table Empty
(
)
^
create table Docs
(
 DocID  integer primary key autoincrement  not null ,
 DocKind integer default 7
, foreign key (DocKind) references Kinds (KndID)
)
^
create table Invoices
(
 InvTotal numeric(18,4) default 0 not null 
)
^
create table Credits
(
 CrdReason text
, foreign key (CrdReason) references Reasons (RsnID)
)
^
create table Events
(
 EvtDay date not null 
)
^
create view "viewItems" as select "ItmName" from "Items"
^
create trigger trgItemsNow for "Items" before insert as begin end
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 3, 'Database', 'Every', '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'System', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 22, 'Table', 'Items', '{E0000000-0000-0000-0000-000000000010}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الأصناف', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 10, 'Table', 'Lines', '{E0000000-0000-0000-0000-000000000020}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 6, 'Table', 'Orders', '{E0000000-0000-0000-0000-000000000030}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Tags', '{E0000000-0000-0000-0000-000000000040}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Scratch', '{E0000000-0000-0000-0000-000000000050}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Keep', '{E0000000-0000-0000-0000-000000000060}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'Empty', '{E0000000-0000-0000-0000-000000000070}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 8, 'Table', 'Docs', '{E0000000-0000-0000-0000-000000000080}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Invoices', '{E0000000-0000-0000-0000-000000000090}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الفواتير', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Credits', '{E0000000-0000-0000-0000-0000000000C0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Events', '{E0000000-0000-0000-0000-0000000000D0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysSection', '{28B2904F-C1CC-4D38-8223-9DE50C103857}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysIdent', '{B24383F9-B084-4348-954E-25B6C7F9E2C7}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysValue', '{E1566F28-9FAD-43EE-A92E-6F5FBAB100D6}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(250)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncID', '{93E3FF66-5D7E-4C81-8A9D-6E52307CA842}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncFinal', '{A1137DB4-8A39-4006-AF84-8A5CDCF9717F}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncGuid', '{65736327-08B5-4565-8A26-B5E946825552}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncDate', '{E2E2BC8E-B596-4073-ABDE-A45FF98BBD76}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'timestamp', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncMode', '{25AFCF56-E1C0-41CD-A7B6-83DFB947ABF8}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'smallint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgID', '{CA291305-C6D2-410E-8797-B6DCCF02C2B2}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgGuid', '{B1FEB45E-786F-420A-8DFC-58E49D4253EB}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSync', '{A41998AE-8475-446D-9773-39A9D29AC5D3}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgAction', '{A520DE1D-AE0B-4DB6-800F-B0CEDC910D50}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'char', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgCode', '{E3C3BEA5-5F94-43EB-B822-BEA8203C1FA6}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSyncID', '{DC1ED702-E64B-4129-A550-213C92818DC0}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSyncMaster', '{CAB7A7D0-2675-4469-B531-B5304A074C0B}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmID', '{E0000000-0000-0000-0000-000000000011}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', 'Id', null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmName', '{E0000000-0000-0000-0000-000000000012}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(50)', null, 'اسم الصنف', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmActive', '{E0000000-0000-0000-0000-000000000013}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bool', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmQty', '{E0000000-0000-0000-0000-000000000014}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmTotal', '{E0000000-0000-0000-0000-000000000015}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmCode', '{E0000000-0000-0000-0000-000000000016}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(20)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinID', '{E0000000-0000-0000-0000-000000000021}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinItem', '{E0000000-0000-0000-0000-000000000022}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinOrder', '{E0000000-0000-0000-0000-000000000023}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinYear', '{E0000000-0000-0000-0000-000000000024}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinDay', '{E0000000-0000-0000-0000-000000000025}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdID', '{E0000000-0000-0000-0000-000000000031}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdYear', '{E0000000-0000-0000-0000-000000000032}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdYear2', '{E0000000-0000-0000-0000-000000000033}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'TagText', '{E0000000-0000-0000-0000-000000000041}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(30)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ScrV', '{E0000000-0000-0000-0000-000000000051}', '{E0000000-0000-0000-0000-000000000050}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'KpV', '{E0000000-0000-0000-0000-000000000061}', '{E0000000-0000-0000-0000-000000000060}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'CrdReason', '{E0000000-0000-0000-0000-0000000000C1}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'text', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'EvtDay', '{E0000000-0000-0000-0000-0000000000D1}', '{E0000000-0000-0000-0000-0000000000D0}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncID', '{E0000000-0000-0000-0000-0000000000E1}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncFinal', '{E0000000-0000-0000-0000-0000000000E2}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSync', '{E0000000-0000-0000-0000-0000000000F1}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgAction', '{E0000000-0000-0000-0000-0000000000F2}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'char(1)', null, null, null);
^
---- mode none, indexes
create  index IdxGudGuid on Guids (GudGuid );
^
create  index IdxGudParentGuid on Guids (GudParentGuid );
^
create  index IdxItmName on Items (ItmName collate nocase );
^
create unique index IdxItmCode on Items (ItmCode desc);
^
create  index IdxOrdYear2 on Orders (OrdYear2 );
^
create  index IdxDocID on Docs (DocID );
^
create  index IdxCrdReason on Credits (CrdReason );
^
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
create index "IdxItemsName" on "Items" ("ItmName")
;
^
create index IdxDocsKind on "Docs" ("DocKind")
;
^
---- mode master, create
create table Guids
(
 GudID  integer primary key autoincrement  not null ,
 GudInteger integer,
 GudVersion integer,
 GudClassGuid varchar(50),
 GudName varchar(50),
 GudGuid varchar(50),
 GudParentGuid varchar(50),
 GudOwnerGuid varchar(50),
 GudString varchar(50),
 GudUpgrade varchar(50),
 GudTitle varchar(50),
 GudCaption varchar(50),
 GudOptions varchar(50)
)
^
create table System
(
 SysSection varchar(40) not null ,
 SysIdent varchar(40) not null ,
 SysValue varchar(250)
,primary key (SysSection, SysIdent)
)
^
create table Syncs
(
 SyncID  integer primary key autoincrement  not null ,
 SyncFinal bigint,
 SyncGuid varchar(40),
 SyncDate timestamp,
 SyncMode smallint default 0
)
^
create table SyncLogs
(
 SclgID  integer primary key autoincrement  not null ,
 SclgGuid varchar(40),
 SclgSync bigint,
 SclgAction char,
 SclgCode varchar(40),
 SclgSyncID bigint,
 SclgSyncMaster bigint
)
^
create table Items
(
 ItmID  integer primary key autoincrement  not null ,
 ItmName varchar(50) collate nocase not null ,
 ItmActive bool default 1,
 ItmQty integer,
 ItmTotal numeric(18,4),
 ItmCode varchar(20)
)
^
create table Lines
(
 LinID  integer primary key autoincrement  not null ,
 LinItem integer,
 LinOrder integer,
 LinYear integer,
 LinDay date default current_date
, foreign key (LinItem) references Items (ItmID) on update CASCADE on delete RESTRICT, foreign key (LinOrder) references Orders (OrdID) on delete restrict, constraint fkLines foreign key (LinOrder, LinYear) references Orders (OrdID,OrdYear) on update CASCADE on delete set null
)
^
create table Orders
(
 OrdID integer,
 OrdYear integer,
 OrdYear2  integer primary key autoincrement  not null 
)
^
create table Tags
(
 TagText varchar(30)
)
^
create table Scratch
(
 ScrV integer default 3
)
^
create table Keep
(
 KpV integer
)
^
create table Empty
(
)
^
create table Docs
(
 DocID  integer primary key autoincrement  not null ,
 DocKind integer default 7
, foreign key (DocKind) references Kinds (KndID)
)
^
create table Invoices
(
 InvTotal numeric(18,4) default 0 not null 
)
^
create table Credits
(
 CrdReason text
, foreign key (CrdReason) references Reasons (RsnID)
)
^
create table Events
(
 EvtDay date not null 
)
^
create table Syncs
(
 SyncID bigint,
 SyncFinal bigint
,primary key (SyncID)
)
^
create table SyncLogs
(
 SclgSync bigint,
 SclgAction char(1)
)
^
create  index IdxGudGuid on Guids (GudGuid );
^
create  index IdxGudParentGuid on Guids (GudParentGuid );
^
create  index IdxItmName on Items (ItmName collate nocase );
^
create unique index IdxItmCode on Items (ItmCode desc);
^
create  index IdxOrdYear2 on Orders (OrdYear2 );
^
create  index IdxDocID on Docs (DocID );
^
create  index IdxCrdReason on Credits (CrdReason );
^
create  index IdxSclgSync on SyncLogs (SclgSync );
^
create view "viewItems" as select "ItmName" from "Items"
^
create trigger trgItemsNow for "Items" before insert as begin end
^
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
create index "IdxItemsName" on "Items" ("ItmName")
;
^
create index IdxDocsKind on "Docs" ("DocKind")
;
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 3, 'Database', 'Every', '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'System', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'Syncs', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'SyncLogs', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 22, 'Table', 'Items', '{E0000000-0000-0000-0000-000000000010}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الأصناف', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmSyncID', '01_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmSyncMaster', '02_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 10, 'Table', 'Lines', '{E0000000-0000-0000-0000-000000000020}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LnSSyncID', '01_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LnSSyncMaster', '02_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 6, 'Table', 'Orders', '{E0000000-0000-0000-0000-000000000030}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdSyncID', '01_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdSyncMaster', '02_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Tags', '{E0000000-0000-0000-0000-000000000040}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'TagSyncID', '01_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'TagSyncMaster', '02_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Scratch', '{E0000000-0000-0000-0000-000000000050}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Keep', '{E0000000-0000-0000-0000-000000000060}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'Empty', '{E0000000-0000-0000-0000-000000000070}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 8, 'Table', 'Docs', '{E0000000-0000-0000-0000-000000000080}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Invoices', '{E0000000-0000-0000-0000-000000000090}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الفواتير', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'InvSyncID', '01_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'InvSyncMaster', '02_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Credits', '{E0000000-0000-0000-0000-0000000000C0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Events', '{E0000000-0000-0000-0000-0000000000D0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 4, 'Table', 'Syncs', '{E0000000-0000-0000-0000-0000000000E0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 4, 'Table', 'SyncLogs', '{E0000000-0000-0000-0000-0000000000F0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysSection', '{28B2904F-C1CC-4D38-8223-9DE50C103857}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysIdent', '{B24383F9-B084-4348-954E-25B6C7F9E2C7}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysValue', '{E1566F28-9FAD-43EE-A92E-6F5FBAB100D6}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(250)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncID', '{93E3FF66-5D7E-4C81-8A9D-6E52307CA842}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncFinal', '{A1137DB4-8A39-4006-AF84-8A5CDCF9717F}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncGuid', '{65736327-08B5-4565-8A26-B5E946825552}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncDate', '{E2E2BC8E-B596-4073-ABDE-A45FF98BBD76}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'timestamp', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncMode', '{25AFCF56-E1C0-41CD-A7B6-83DFB947ABF8}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'smallint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgID', '{CA291305-C6D2-410E-8797-B6DCCF02C2B2}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgGuid', '{B1FEB45E-786F-420A-8DFC-58E49D4253EB}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSync', '{A41998AE-8475-446D-9773-39A9D29AC5D3}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgAction', '{A520DE1D-AE0B-4DB6-800F-B0CEDC910D50}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'char', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgCode', '{E3C3BEA5-5F94-43EB-B822-BEA8203C1FA6}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSyncID', '{DC1ED702-E64B-4129-A550-213C92818DC0}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSyncMaster', '{CAB7A7D0-2675-4469-B531-B5304A074C0B}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmID', '{E0000000-0000-0000-0000-000000000011}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', 'Id', null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmName', '{E0000000-0000-0000-0000-000000000012}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(50)', null, 'اسم الصنف', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmActive', '{E0000000-0000-0000-0000-000000000013}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bool', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmQty', '{E0000000-0000-0000-0000-000000000014}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmTotal', '{E0000000-0000-0000-0000-000000000015}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmCode', '{E0000000-0000-0000-0000-000000000016}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(20)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinID', '{E0000000-0000-0000-0000-000000000021}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinItem', '{E0000000-0000-0000-0000-000000000022}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinOrder', '{E0000000-0000-0000-0000-000000000023}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinYear', '{E0000000-0000-0000-0000-000000000024}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinDay', '{E0000000-0000-0000-0000-000000000025}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdID', '{E0000000-0000-0000-0000-000000000031}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdYear', '{E0000000-0000-0000-0000-000000000032}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdYear2', '{E0000000-0000-0000-0000-000000000033}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'TagText', '{E0000000-0000-0000-0000-000000000041}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(30)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ScrV', '{E0000000-0000-0000-0000-000000000051}', '{E0000000-0000-0000-0000-000000000050}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'KpV', '{E0000000-0000-0000-0000-000000000061}', '{E0000000-0000-0000-0000-000000000060}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'CrdReason', '{E0000000-0000-0000-0000-0000000000C1}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'text', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'EvtDay', '{E0000000-0000-0000-0000-0000000000D1}', '{E0000000-0000-0000-0000-0000000000D0}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncID', '{E0000000-0000-0000-0000-0000000000E1}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncFinal', '{E0000000-0000-0000-0000-0000000000E2}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSync', '{E0000000-0000-0000-0000-0000000000F1}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgAction', '{E0000000-0000-0000-0000-0000000000F2}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'char(1)', null, null, null);
^
---- mode master, objects
create table Guids
(
 GudID  integer primary key autoincrement  not null ,
 GudInteger integer,
 GudVersion integer,
 GudClassGuid varchar(50),
 GudName varchar(50),
 GudGuid varchar(50),
 GudParentGuid varchar(50),
 GudOwnerGuid varchar(50),
 GudString varchar(50),
 GudUpgrade varchar(50),
 GudTitle varchar(50),
 GudCaption varchar(50),
 GudOptions varchar(50)
)
^
create table System
(
 SysSection varchar(40) not null ,
 SysIdent varchar(40) not null ,
 SysValue varchar(250)
,primary key (SysSection, SysIdent)
)
^
create table Syncs
(
 SyncID  integer primary key autoincrement  not null ,
 SyncFinal bigint,
 SyncGuid varchar(40),
 SyncDate timestamp,
 SyncMode smallint default 0
)
^
create table SyncLogs
(
 SclgID  integer primary key autoincrement  not null ,
 SclgGuid varchar(40),
 SclgSync bigint,
 SclgAction char,
 SclgCode varchar(40),
 SclgSyncID bigint,
 SclgSyncMaster bigint
)
^
create table Items
(
 ItmID  integer primary key autoincrement  not null ,
 ItmName varchar(50) collate nocase not null ,
 ItmActive bool default 1,
 ItmQty integer,
 ItmTotal numeric(18,4),
 ItmCode varchar(20)
)
^
create table Lines
(
 LinID  integer primary key autoincrement  not null ,
 LinItem integer,
 LinOrder integer,
 LinYear integer,
 LinDay date default current_date
, foreign key (LinItem) references Items (ItmID) on update CASCADE on delete RESTRICT, foreign key (LinOrder) references Orders (OrdID) on delete restrict, constraint fkLines foreign key (LinOrder, LinYear) references Orders (OrdID,OrdYear) on update CASCADE on delete set null
)
^
create table Orders
(
 OrdID integer,
 OrdYear integer,
 OrdYear2  integer primary key autoincrement  not null 
)
^
create table Tags
(
 TagText varchar(30)
)
^
create table Scratch
(
 ScrV integer default 3
)
^
create table Keep
(
 KpV integer
)
^
create table Empty
(
)
^
create table Docs
(
 DocID  integer primary key autoincrement  not null ,
 DocKind integer default 7
, foreign key (DocKind) references Kinds (KndID)
)
^
create table Invoices
(
 InvTotal numeric(18,4) default 0 not null 
)
^
create table Credits
(
 CrdReason text
, foreign key (CrdReason) references Reasons (RsnID)
)
^
create table Events
(
 EvtDay date not null 
)
^
create table Syncs
(
 SyncID bigint,
 SyncFinal bigint
,primary key (SyncID)
)
^
create table SyncLogs
(
 SclgSync bigint,
 SclgAction char(1)
)
^
create view "viewItems" as select "ItmName" from "Items"
^
create trigger trgItemsNow for "Items" before insert as begin end
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 3, 'Database', 'Every', '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'System', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'Syncs', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'SyncLogs', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 22, 'Table', 'Items', '{E0000000-0000-0000-0000-000000000010}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الأصناف', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmSyncID', '01_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmSyncMaster', '02_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 10, 'Table', 'Lines', '{E0000000-0000-0000-0000-000000000020}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LnSSyncID', '01_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LnSSyncMaster', '02_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 6, 'Table', 'Orders', '{E0000000-0000-0000-0000-000000000030}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdSyncID', '01_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdSyncMaster', '02_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Tags', '{E0000000-0000-0000-0000-000000000040}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'TagSyncID', '01_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'TagSyncMaster', '02_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Scratch', '{E0000000-0000-0000-0000-000000000050}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Keep', '{E0000000-0000-0000-0000-000000000060}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'Empty', '{E0000000-0000-0000-0000-000000000070}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 8, 'Table', 'Docs', '{E0000000-0000-0000-0000-000000000080}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Invoices', '{E0000000-0000-0000-0000-000000000090}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الفواتير', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'InvSyncID', '01_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'InvSyncMaster', '02_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Credits', '{E0000000-0000-0000-0000-0000000000C0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Events', '{E0000000-0000-0000-0000-0000000000D0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 4, 'Table', 'Syncs', '{E0000000-0000-0000-0000-0000000000E0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 4, 'Table', 'SyncLogs', '{E0000000-0000-0000-0000-0000000000F0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysSection', '{28B2904F-C1CC-4D38-8223-9DE50C103857}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysIdent', '{B24383F9-B084-4348-954E-25B6C7F9E2C7}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysValue', '{E1566F28-9FAD-43EE-A92E-6F5FBAB100D6}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(250)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncID', '{93E3FF66-5D7E-4C81-8A9D-6E52307CA842}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncFinal', '{A1137DB4-8A39-4006-AF84-8A5CDCF9717F}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncGuid', '{65736327-08B5-4565-8A26-B5E946825552}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncDate', '{E2E2BC8E-B596-4073-ABDE-A45FF98BBD76}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'timestamp', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncMode', '{25AFCF56-E1C0-41CD-A7B6-83DFB947ABF8}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'smallint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgID', '{CA291305-C6D2-410E-8797-B6DCCF02C2B2}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgGuid', '{B1FEB45E-786F-420A-8DFC-58E49D4253EB}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSync', '{A41998AE-8475-446D-9773-39A9D29AC5D3}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgAction', '{A520DE1D-AE0B-4DB6-800F-B0CEDC910D50}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'char', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgCode', '{E3C3BEA5-5F94-43EB-B822-BEA8203C1FA6}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSyncID', '{DC1ED702-E64B-4129-A550-213C92818DC0}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSyncMaster', '{CAB7A7D0-2675-4469-B531-B5304A074C0B}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmID', '{E0000000-0000-0000-0000-000000000011}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', 'Id', null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmName', '{E0000000-0000-0000-0000-000000000012}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(50)', null, 'اسم الصنف', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmActive', '{E0000000-0000-0000-0000-000000000013}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bool', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmQty', '{E0000000-0000-0000-0000-000000000014}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmTotal', '{E0000000-0000-0000-0000-000000000015}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmCode', '{E0000000-0000-0000-0000-000000000016}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(20)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinID', '{E0000000-0000-0000-0000-000000000021}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinItem', '{E0000000-0000-0000-0000-000000000022}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinOrder', '{E0000000-0000-0000-0000-000000000023}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinYear', '{E0000000-0000-0000-0000-000000000024}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinDay', '{E0000000-0000-0000-0000-000000000025}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdID', '{E0000000-0000-0000-0000-000000000031}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdYear', '{E0000000-0000-0000-0000-000000000032}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdYear2', '{E0000000-0000-0000-0000-000000000033}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'TagText', '{E0000000-0000-0000-0000-000000000041}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(30)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ScrV', '{E0000000-0000-0000-0000-000000000051}', '{E0000000-0000-0000-0000-000000000050}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'KpV', '{E0000000-0000-0000-0000-000000000061}', '{E0000000-0000-0000-0000-000000000060}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'CrdReason', '{E0000000-0000-0000-0000-0000000000C1}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'text', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'EvtDay', '{E0000000-0000-0000-0000-0000000000D1}', '{E0000000-0000-0000-0000-0000000000D0}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncID', '{E0000000-0000-0000-0000-0000000000E1}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncFinal', '{E0000000-0000-0000-0000-0000000000E2}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSync', '{E0000000-0000-0000-0000-0000000000F1}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgAction', '{E0000000-0000-0000-0000-0000000000F2}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'char(1)', null, null, null);
^
---- mode master, indexes
create  index IdxGudGuid on Guids (GudGuid );
^
create  index IdxGudParentGuid on Guids (GudParentGuid );
^
create  index IdxItmName on Items (ItmName collate nocase );
^
create unique index IdxItmCode on Items (ItmCode desc);
^
create  index IdxOrdYear2 on Orders (OrdYear2 );
^
create  index IdxDocID on Docs (DocID );
^
create  index IdxCrdReason on Credits (CrdReason );
^
create  index IdxSclgSync on SyncLogs (SclgSync );
^
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
create index "IdxItemsName" on "Items" ("ItmName")
;
^
create index IdxDocsKind on "Docs" ("DocKind")
;
^
---- mode slave, create
create table Guids
(
 GudID  integer primary key autoincrement  not null ,
 GudInteger integer,
 GudVersion integer,
 GudClassGuid varchar(50),
 GudName varchar(50),
 GudGuid varchar(50),
 GudParentGuid varchar(50),
 GudOwnerGuid varchar(50),
 GudString varchar(50),
 GudUpgrade varchar(50),
 GudTitle varchar(50),
 GudCaption varchar(50),
 GudOptions varchar(50)
)
^
create table System
(
 SysSection varchar(40) not null ,
 SysIdent varchar(40) not null ,
 SysValue varchar(250)
,primary key (SysSection, SysIdent)
)
^
create table Syncs
(
 SyncID  integer primary key autoincrement  not null ,
 SyncFinal bigint,
 SyncGuid varchar(40),
 SyncDate timestamp,
 SyncMode smallint default 0
)
^
create table SyncLogs
(
 SclgID  integer primary key autoincrement  not null ,
 SclgGuid varchar(40),
 SclgSync bigint,
 SclgAction char,
 SclgCode varchar(40),
 SclgSyncID bigint,
 SclgSyncMaster bigint
)
^
create table Items
(
 ItmID  integer primary key autoincrement  not null ,
 ItmName varchar(50) collate nocase not null ,
 ItmActive bool default 1,
 ItmQty integer,
 ItmTotal numeric(18,4),
 ItmCode varchar(20)
)
^
create table Lines
(
 LinID  integer primary key autoincrement  not null ,
 LinItem integer,
 LinOrder integer,
 LinYear integer,
 LinDay date default current_date
, foreign key (LinItem) references Items (ItmID) on update CASCADE on delete RESTRICT, foreign key (LinOrder) references Orders (OrdID) on delete restrict, constraint fkLines foreign key (LinOrder, LinYear) references Orders (OrdID,OrdYear) on update CASCADE on delete set null
)
^
create table Orders
(
 OrdID integer,
 OrdYear integer,
 OrdYear2  integer primary key autoincrement  not null 
)
^
create table Tags
(
 TagText varchar(30)
)
^
create table Scratch
(
 ScrV integer default 3
)
^
create table Keep
(
 KpV integer
)
^
create table Empty
(
)
^
create table Docs
(
 DocID  integer primary key autoincrement  not null ,
 DocKind integer default 7
, foreign key (DocKind) references Kinds (KndID)
)
^
create table Invoices
(
 InvTotal numeric(18,4) default 0 not null 
)
^
create table Credits
(
 CrdReason text
, foreign key (CrdReason) references Reasons (RsnID)
)
^
create table Events
(
 EvtDay date not null 
)
^
create table Syncs
(
 SyncID bigint,
 SyncFinal bigint
,primary key (SyncID)
)
^
create table SyncLogs
(
 SclgSync bigint,
 SclgAction char(1)
)
^
create  index IdxGudGuid on Guids (GudGuid );
^
create  index IdxGudParentGuid on Guids (GudParentGuid );
^
create  index IdxItmName on Items (ItmName collate nocase );
^
create unique index IdxItmCode on Items (ItmCode desc);
^
create  index IdxOrdYear2 on Orders (OrdYear2 );
^
create  index IdxDocID on Docs (DocID );
^
create  index IdxCrdReason on Credits (CrdReason );
^
create  index IdxSclgSync on SyncLogs (SclgSync );
^
create view "viewItems" as select "ItmName" from "Items"
^
create trigger trgItemsNow for "Items" before insert as begin end
^
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
create index "IdxItemsName" on "Items" ("ItmName")
;
^
create index IdxDocsKind on "Docs" ("DocKind")
;
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 3, 'Database', 'Every', '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'System', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'Syncs', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'SyncLogs', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 22, 'Table', 'Items', '{E0000000-0000-0000-0000-000000000010}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الأصناف', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmSyncID', '01_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmSyncMaster', '02_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 10, 'Table', 'Lines', '{E0000000-0000-0000-0000-000000000020}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LnSSyncID', '01_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LnSSyncMaster', '02_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 6, 'Table', 'Orders', '{E0000000-0000-0000-0000-000000000030}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdSyncID', '01_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdSyncMaster', '02_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Tags', '{E0000000-0000-0000-0000-000000000040}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'TagSyncID', '01_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'TagSyncMaster', '02_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Scratch', '{E0000000-0000-0000-0000-000000000050}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Keep', '{E0000000-0000-0000-0000-000000000060}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'Empty', '{E0000000-0000-0000-0000-000000000070}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 8, 'Table', 'Docs', '{E0000000-0000-0000-0000-000000000080}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Invoices', '{E0000000-0000-0000-0000-000000000090}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الفواتير', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'InvSyncID', '01_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'InvSyncMaster', '02_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Credits', '{E0000000-0000-0000-0000-0000000000C0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Events', '{E0000000-0000-0000-0000-0000000000D0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 4, 'Table', 'Syncs', '{E0000000-0000-0000-0000-0000000000E0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 4, 'Table', 'SyncLogs', '{E0000000-0000-0000-0000-0000000000F0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysSection', '{28B2904F-C1CC-4D38-8223-9DE50C103857}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysIdent', '{B24383F9-B084-4348-954E-25B6C7F9E2C7}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysValue', '{E1566F28-9FAD-43EE-A92E-6F5FBAB100D6}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(250)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncID', '{93E3FF66-5D7E-4C81-8A9D-6E52307CA842}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncFinal', '{A1137DB4-8A39-4006-AF84-8A5CDCF9717F}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncGuid', '{65736327-08B5-4565-8A26-B5E946825552}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncDate', '{E2E2BC8E-B596-4073-ABDE-A45FF98BBD76}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'timestamp', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncMode', '{25AFCF56-E1C0-41CD-A7B6-83DFB947ABF8}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'smallint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgID', '{CA291305-C6D2-410E-8797-B6DCCF02C2B2}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgGuid', '{B1FEB45E-786F-420A-8DFC-58E49D4253EB}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSync', '{A41998AE-8475-446D-9773-39A9D29AC5D3}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgAction', '{A520DE1D-AE0B-4DB6-800F-B0CEDC910D50}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'char', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgCode', '{E3C3BEA5-5F94-43EB-B822-BEA8203C1FA6}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSyncID', '{DC1ED702-E64B-4129-A550-213C92818DC0}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSyncMaster', '{CAB7A7D0-2675-4469-B531-B5304A074C0B}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmID', '{E0000000-0000-0000-0000-000000000011}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', 'Id', null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmName', '{E0000000-0000-0000-0000-000000000012}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(50)', null, 'اسم الصنف', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmActive', '{E0000000-0000-0000-0000-000000000013}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bool', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmQty', '{E0000000-0000-0000-0000-000000000014}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmTotal', '{E0000000-0000-0000-0000-000000000015}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmCode', '{E0000000-0000-0000-0000-000000000016}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(20)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinID', '{E0000000-0000-0000-0000-000000000021}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinItem', '{E0000000-0000-0000-0000-000000000022}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinOrder', '{E0000000-0000-0000-0000-000000000023}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinYear', '{E0000000-0000-0000-0000-000000000024}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinDay', '{E0000000-0000-0000-0000-000000000025}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdID', '{E0000000-0000-0000-0000-000000000031}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdYear', '{E0000000-0000-0000-0000-000000000032}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdYear2', '{E0000000-0000-0000-0000-000000000033}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'TagText', '{E0000000-0000-0000-0000-000000000041}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(30)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ScrV', '{E0000000-0000-0000-0000-000000000051}', '{E0000000-0000-0000-0000-000000000050}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'KpV', '{E0000000-0000-0000-0000-000000000061}', '{E0000000-0000-0000-0000-000000000060}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'CrdReason', '{E0000000-0000-0000-0000-0000000000C1}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'text', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'EvtDay', '{E0000000-0000-0000-0000-0000000000D1}', '{E0000000-0000-0000-0000-0000000000D0}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncID', '{E0000000-0000-0000-0000-0000000000E1}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncFinal', '{E0000000-0000-0000-0000-0000000000E2}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSync', '{E0000000-0000-0000-0000-0000000000F1}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgAction', '{E0000000-0000-0000-0000-0000000000F2}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'char(1)', null, null, null);
^
---- mode slave, objects
create table Guids
(
 GudID  integer primary key autoincrement  not null ,
 GudInteger integer,
 GudVersion integer,
 GudClassGuid varchar(50),
 GudName varchar(50),
 GudGuid varchar(50),
 GudParentGuid varchar(50),
 GudOwnerGuid varchar(50),
 GudString varchar(50),
 GudUpgrade varchar(50),
 GudTitle varchar(50),
 GudCaption varchar(50),
 GudOptions varchar(50)
)
^
create table System
(
 SysSection varchar(40) not null ,
 SysIdent varchar(40) not null ,
 SysValue varchar(250)
,primary key (SysSection, SysIdent)
)
^
create table Syncs
(
 SyncID  integer primary key autoincrement  not null ,
 SyncFinal bigint,
 SyncGuid varchar(40),
 SyncDate timestamp,
 SyncMode smallint default 0
)
^
create table SyncLogs
(
 SclgID  integer primary key autoincrement  not null ,
 SclgGuid varchar(40),
 SclgSync bigint,
 SclgAction char,
 SclgCode varchar(40),
 SclgSyncID bigint,
 SclgSyncMaster bigint
)
^
create table Items
(
 ItmID  integer primary key autoincrement  not null ,
 ItmName varchar(50) collate nocase not null ,
 ItmActive bool default 1,
 ItmQty integer,
 ItmTotal numeric(18,4),
 ItmCode varchar(20)
)
^
create table Lines
(
 LinID  integer primary key autoincrement  not null ,
 LinItem integer,
 LinOrder integer,
 LinYear integer,
 LinDay date default current_date
, foreign key (LinItem) references Items (ItmID) on update CASCADE on delete RESTRICT, foreign key (LinOrder) references Orders (OrdID) on delete restrict, constraint fkLines foreign key (LinOrder, LinYear) references Orders (OrdID,OrdYear) on update CASCADE on delete set null
)
^
create table Orders
(
 OrdID integer,
 OrdYear integer,
 OrdYear2  integer primary key autoincrement  not null 
)
^
create table Tags
(
 TagText varchar(30)
)
^
create table Scratch
(
 ScrV integer default 3
)
^
create table Keep
(
 KpV integer
)
^
create table Empty
(
)
^
create table Docs
(
 DocID  integer primary key autoincrement  not null ,
 DocKind integer default 7
, foreign key (DocKind) references Kinds (KndID)
)
^
create table Invoices
(
 InvTotal numeric(18,4) default 0 not null 
)
^
create table Credits
(
 CrdReason text
, foreign key (CrdReason) references Reasons (RsnID)
)
^
create table Events
(
 EvtDay date not null 
)
^
create table Syncs
(
 SyncID bigint,
 SyncFinal bigint
,primary key (SyncID)
)
^
create table SyncLogs
(
 SclgSync bigint,
 SclgAction char(1)
)
^
create view "viewItems" as select "ItmName" from "Items"
^
create trigger trgItemsNow for "Items" before insert as begin end
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 3, 'Database', 'Every', '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'System', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'Syncs', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'SyncLogs', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 22, 'Table', 'Items', '{E0000000-0000-0000-0000-000000000010}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الأصناف', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmSyncID', '01_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmSyncMaster', '02_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 10, 'Table', 'Lines', '{E0000000-0000-0000-0000-000000000020}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LnSSyncID', '01_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LnSSyncMaster', '02_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 6, 'Table', 'Orders', '{E0000000-0000-0000-0000-000000000030}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdSyncID', '01_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdSyncMaster', '02_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Tags', '{E0000000-0000-0000-0000-000000000040}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'TagSyncID', '01_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'TagSyncMaster', '02_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Scratch', '{E0000000-0000-0000-0000-000000000050}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Keep', '{E0000000-0000-0000-0000-000000000060}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Table', 'Empty', '{E0000000-0000-0000-0000-000000000070}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 8, 'Table', 'Docs', '{E0000000-0000-0000-0000-000000000080}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Invoices', '{E0000000-0000-0000-0000-000000000090}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الفواتير', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'InvSyncID', '01_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'InvSyncMaster', '02_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Credits', '{E0000000-0000-0000-0000-0000000000C0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', 'Events', '{E0000000-0000-0000-0000-0000000000D0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 4, 'Table', 'Syncs', '{E0000000-0000-0000-0000-0000000000E0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 4, 'Table', 'SyncLogs', '{E0000000-0000-0000-0000-0000000000F0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysSection', '{28B2904F-C1CC-4D38-8223-9DE50C103857}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysIdent', '{B24383F9-B084-4348-954E-25B6C7F9E2C7}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SysValue', '{E1566F28-9FAD-43EE-A92E-6F5FBAB100D6}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(250)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncID', '{93E3FF66-5D7E-4C81-8A9D-6E52307CA842}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncFinal', '{A1137DB4-8A39-4006-AF84-8A5CDCF9717F}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncGuid', '{65736327-08B5-4565-8A26-B5E946825552}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncDate', '{E2E2BC8E-B596-4073-ABDE-A45FF98BBD76}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'timestamp', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncMode', '{25AFCF56-E1C0-41CD-A7B6-83DFB947ABF8}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'smallint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgID', '{CA291305-C6D2-410E-8797-B6DCCF02C2B2}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgGuid', '{B1FEB45E-786F-420A-8DFC-58E49D4253EB}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSync', '{A41998AE-8475-446D-9773-39A9D29AC5D3}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgAction', '{A520DE1D-AE0B-4DB6-800F-B0CEDC910D50}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'char', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgCode', '{E3C3BEA5-5F94-43EB-B822-BEA8203C1FA6}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSyncID', '{DC1ED702-E64B-4129-A550-213C92818DC0}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSyncMaster', '{CAB7A7D0-2675-4469-B531-B5304A074C0B}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmID', '{E0000000-0000-0000-0000-000000000011}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', 'Id', null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmName', '{E0000000-0000-0000-0000-000000000012}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(50)', null, 'اسم الصنف', null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmActive', '{E0000000-0000-0000-0000-000000000013}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bool', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmQty', '{E0000000-0000-0000-0000-000000000014}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmTotal', '{E0000000-0000-0000-0000-000000000015}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ItmCode', '{E0000000-0000-0000-0000-000000000016}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(20)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinID', '{E0000000-0000-0000-0000-000000000021}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinItem', '{E0000000-0000-0000-0000-000000000022}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinOrder', '{E0000000-0000-0000-0000-000000000023}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinYear', '{E0000000-0000-0000-0000-000000000024}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'LinDay', '{E0000000-0000-0000-0000-000000000025}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdID', '{E0000000-0000-0000-0000-000000000031}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdYear', '{E0000000-0000-0000-0000-000000000032}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'OrdYear2', '{E0000000-0000-0000-0000-000000000033}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'TagText', '{E0000000-0000-0000-0000-000000000041}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(30)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'ScrV', '{E0000000-0000-0000-0000-000000000051}', '{E0000000-0000-0000-0000-000000000050}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'KpV', '{E0000000-0000-0000-0000-000000000061}', '{E0000000-0000-0000-0000-000000000060}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'CrdReason', '{E0000000-0000-0000-0000-0000000000C1}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'text', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'EvtDay', '{E0000000-0000-0000-0000-0000000000D1}', '{E0000000-0000-0000-0000-0000000000D0}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncID', '{E0000000-0000-0000-0000-0000000000E1}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SyncFinal', '{E0000000-0000-0000-0000-0000000000E2}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgSync', '{E0000000-0000-0000-0000-0000000000F1}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 0, 'Field', 'SclgAction', '{E0000000-0000-0000-0000-0000000000F2}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'char(1)', null, null, null);
^
---- mode slave, indexes
create  index IdxGudGuid on Guids (GudGuid );
^
create  index IdxGudParentGuid on Guids (GudParentGuid );
^
create  index IdxItmName on Items (ItmName collate nocase );
^
create unique index IdxItmCode on Items (ItmCode desc);
^
create  index IdxOrdYear2 on Orders (OrdYear2 );
^
create  index IdxDocID on Docs (DocID );
^
create  index IdxCrdReason on Credits (CrdReason );
^
create  index IdxSclgSync on SyncLogs (SclgSync );
^
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
create index "IdxItemsName" on "Items" ("ItmName")
;
^
create index IdxDocsKind on "Docs" ("DocKind")
;
^
---- constants

	sGuids                               = 'Guids';

	sGudID                               = 'GudID';
	sGudInteger                          = 'GudInteger';
	sGudVersion                          = 'GudVersion';
	sGudClassGuid                        = 'GudClassGuid';
	sGudName                             = 'GudName';
	sGudGuid                             = 'GudGuid';
	sGudParentGuid                       = 'GudParentGuid';
	sGudOwnerGuid                        = 'GudOwnerGuid';
	sGudString                           = 'GudString';
	sGudUpgrade                          = 'GudUpgrade';
	sGudTitle                            = 'GudTitle';
	sGudCaption                          = 'GudCaption';
	sGudOptions                          = 'GudOptions';

	sID                                  = 'ID';
	sUID                                 = 'UID';
	sGuidsFields: TStringDynArray        = [sGudID, sGudInteger, sGudVersion, sGudClassGuid, sGudName, sGudGuid, sGudParentGuid, sGudOwnerGuid, sGudString, sGudUpgrade, sGudTitle, sGudCaption, sGudOptions];

	sSystem                              = 'System';

	sSysSection                          = 'SysSection';
	sSysIdent                            = 'SysIdent';
	sSysValue                            = 'SysValue';

	sID                                  = 'ID';
	sUID                                 = 'UID';
	sSystemFields: TStringDynArray       = [sSysSection, sSysIdent, sSysValue];

	sSyncs                               = 'Syncs';

	sSyncID                              = 'SyncID';
	sSyncFinal                           = 'SyncFinal';
	sSyncGuid                            = 'SyncGuid';
	sSyncDate                            = 'SyncDate';
	sSyncMode                            = 'SyncMode';

	sID                                  = 'ID';
	sUID                                 = 'UID';
	sSyncsFields: TStringDynArray        = [sSyncID, sSyncFinal, sSyncGuid, sSyncDate, sSyncMode];

	sSyncLogs                            = 'SyncLogs';

	sSclgID                              = 'SclgID';
	sSclgGuid                            = 'SclgGuid';
	sSclgSync                            = 'SclgSync';
	sSclgAction                          = 'SclgAction';
	sSclgCode                            = 'SclgCode';
	sSclgSyncID                          = 'SclgSyncID';
	sSclgSyncMaster                      = 'SclgSyncMaster';

	sID                                  = 'ID';
	sUID                                 = 'UID';
	sSyncLogsFields: TStringDynArray     = [sSclgID, sSclgGuid, sSclgSync, sSclgAction, sSclgCode, sSclgSyncID, sSclgSyncMaster];

	sItems                               = 'Items';
	sItemsPrefix                         = 'Itm';

	sItmID                               = 'ItmID';
	sItmName                             = 'ItmName';
	sItmActive                           = 'ItmActive';
	sItmQty                              = 'ItmQty';
	sItmTotal                            = 'ItmTotal';
	sItmCode                             = 'ItmCode';

	sItemsFields: TStringDynArray        = [sItmID, sItmName, sItmActive, sItmQty, sItmTotal, sItmCode];

	sLines                               = 'Lines';
	sLinesPrefix                         = 'Lin';

	sLinID                               = 'LinID';
	sLinItem                             = 'LinItem';
	sLinOrder                            = 'LinOrder';
	sLinYear                             = 'LinYear';
	sLinDay                              = 'LinDay';

	sLinesFields: TStringDynArray        = [sLinID, sLinItem, sLinOrder, sLinYear, sLinDay];

	sOrders                              = 'Orders';
	sOrdersPrefix                        = 'Ord';

	sOrdID                               = 'OrdID';
	sOrdYear                             = 'OrdYear';
	sOrdYear2                            = 'OrdYear2';

	sOrdersFields: TStringDynArray       = [sOrdID, sOrdYear, sOrdYear2];

	sTags                                = 'Tags';
	sTagsPrefix                          = 'Tag';

	sTagText                             = 'TagText';

	sTagID                               = 'TagID';
	sTagUID                              = 'TagUID';
	sTagsFields: TStringDynArray         = [sTagText];

	sScratch                             = 'Scratch';
	sScratchPrefix                       = 'Scr';

	sScrV                                = 'ScrV';

	sScrID                               = 'ScrID';
	sScrUID                              = 'ScrUID';
	sScratchFields: TStringDynArray      = [sScrV];

	sKeep                                = 'Keep';
	sKeepPrefix                          = 'Kp';

	sKpV                                 = 'KpV';

	sKpID                                = 'KpID';
	sKpUID                               = 'KpUID';
	sKeepFields: TStringDynArray         = [sKpV];

	sEmpty                               = 'Empty';
	sEmptyPrefix                         = 'Emp';
	sEmpID                               = 'EmpID';
	sEmpUID                              = 'EmpUID';

	sDocs                                = 'Docs';
	sDocsPrefix                          = 'Doc';

	sDocID                               = 'DocID';
	sDocKind                             = 'DocKind';

	sDocsFields: TStringDynArray         = [sDocID, sDocKind];

	sInvoices                            = 'Invoices';
	sInvoicesPrefix                      = 'Inv';

	sInvTotal                            = 'InvTotal';

	sInvoicesFields: TStringDynArray     = [sDocID, sDocKind, sInvTotal];

	sCredits                             = 'Credits';
	sCreditsPrefix                       = 'Crd';

	sCrdReason                           = 'CrdReason';

	sCreditsFields: TStringDynArray      = [sDocID, sDocKind, sInvTotal, sCrdReason];

	sEvents                              = 'Events';
	sEventsPrefix                        = 'Evt';

	sEvtDay                              = 'EvtDay';

	sEvtID                               = 'EvtID';
	sEvtUID                              = 'EvtUID';
	sEventsFields: TStringDynArray       = [sEvtDay];

	sSyncs                               = 'Syncs';
	sSyncsPrefix                         = '';

	sSyncID                              = 'SyncID';
	sSyncFinal                           = 'SyncFinal';

	sID                                  = 'ID';
	sUID                                 = 'UID';
	sSyncsFields: TStringDynArray        = [sSyncID, sSyncFinal];

	sSyncLogs                            = 'SyncLogs';
	sSyncLogsPrefix                      = 'Sclg';

	sSclgSync                            = 'SclgSync';
	sSclgAction                          = 'SclgAction';

	sSclgID                              = 'SclgID';
	sSclgUID                             = 'SclgUID';
	sSyncLogsFields: TStringDynArray     = [sSclgSync, sSclgAction];



	sviewItems                           = 'viewItems';


	sprocOne                             = 'procOne';


	sfnStamp                             = 'fnStamp';


