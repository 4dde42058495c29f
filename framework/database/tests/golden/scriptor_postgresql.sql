---- mode none, create
create extension dblink;
^
create domain bool as smallint default 0
^
[Script]
create domain money as numeric(18,4);
^
create sequence SyncSequence;
^
create sequence SeqShared;
^
create sequence SyncSequence;
^
create or replace function trgFixSequence() returns trigger
as $$
declare
  --aValue bigint;
  --curValue bigint;
  tblName varchar;
  fldName varchar;
  SeqName varchar;
begin
  SeqName := TG_ARGV[0];
  fldName := TG_ARGV[1];
  tblName := TG_ARGV[2];
  execute 'select setval('''||SeqName||''', (select max('||fldName||') from '||tblName||'))';
  /*curValue := currval(SeqName);
  EXECUTE 'select $1.'||fldName into aValue using new;
  if aValue>curValue then
    aValue := setval(SeqName, aValue);
  end if;*/
  return null;
end;
$$ language plpgsql;
^
create procedure "procOne" returns (r integer) as
begin
  r = 1;
  suspend;
end
^
create sequence SeqGudID;
^
create table "Guids"
(
 "GudID" integer default nextval('SeqGudID') not null ,
 "GudInteger" integer,
 "GudVersion" integer,
 "GudClassGuid" varchar(50),
 "GudName" varchar(50),
 "GudGuid" varchar(50),
 "GudParentGuid" varchar(50),
 "GudOwnerGuid" varchar(50),
 "GudString" varchar(50),
 "GudUpgrade" varchar(50),
 "GudTitle" varchar(50),
 "GudCaption" varchar(50),
 "GudOptions" varchar(50)
)
;
^
create or replace function fnFixGuidsDefaults() returns trigger as
$$
begin
  if (new."GudID" is null) then new."GudID" = nextval('SeqGudID'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixGuidsDefaultsBIU
before insert or update
on "Guids"
for each row execute procedure fnFixGuidsDefaults();
^
create table "System"
(
 "SysSection" varchar(40) not null ,
 "SysIdent" varchar(40) not null ,
 "SysValue" varchar(250)
)
;
^
create sequence SeqItmID;
^
create table "Items"
(
 "ItmID" integer default nextval('SeqItmID') not null ,
 "ItmName" varchar(50) not null ,
 "ItmActive" bool default 1,
 "ItmQty" integer,
 "ItmTotal" numeric(18,4),
 "ItmCode" varchar(20)
)
;
^
create or replace function fnFixItemsDefaults() returns trigger as
$$
begin
  if (new."ItmID" is null) then new."ItmID" = nextval('SeqItmID'); end if;  if (new."ItmActive" is null) then new."ItmActive" = 1; end if;  if (new."ItmQty" is null) or (new."ItmQty" = 0) then new."ItmQty" = 1; end if;  new."ItmTotal" = 0;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixItemsDefaultsBIU
before insert or update
on "Items"
for each row execute procedure fnFixItemsDefaults();
^
create table "Lines"
(
 "LinID" bigint default nextval('SeqShared') not null ,
 "LinItem" integer,
 "LinOrder" integer,
 "LinYear" integer,
 "LinDay" date default current_date
)
;
^
create or replace function fnFixLinesDefaults() returns trigger as
$$
begin
  if (new."LinID" is null) then new."LinID" = nextval('SeqShared'); end if;  if (new."LinDay" is null) then new."LinDay" = current_date; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixLinesDefaultsBIU
before insert or update
on "Lines"
for each row execute procedure fnFixLinesDefaults();
^
create sequence SeqOrdYear2;
^
create table "Orders"
(
 "OrdID" integer,
 "OrdYear" integer,
 "OrdYear2" integer default nextval('SeqOrdYear2') not null 
)
;
^
create or replace function fnFixOrdersDefaults() returns trigger as
$$
begin
  if (new."OrdYear2" is null) then new."OrdYear2" = nextval('SeqOrdYear2'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixOrdersDefaultsBIU
before insert or update
on "Orders"
for each row execute procedure fnFixOrdersDefaults();
^
create table "Tags"
(
 "TagText" varchar(30)
)
;
^
create table "Scratch"
(
 "ScrV" integer default 3
)
;
^
create or replace function fnFixScratchDefaults() returns trigger as
$$
begin
  if (new."ScrV" is null) then new."ScrV" = 3; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixScratchDefaultsBIU
before insert or update
on "Scratch"
for each row execute procedure fnFixScratchDefaults();
^
create table "Keep"
(
 "KpV" integer
)
;
^
create table "Empty"
(
)
;
^
create sequence SeqDocID;
^
create table "Docs"
(
 "DocID" integer default nextval('SeqDocID') not null ,
 "DocKind" integer default 7
)
;
^
create or replace function fnFixDocsDefaults() returns trigger as
$$
begin
  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixDocsDefaultsBIU
before insert or update
on "Docs"
for each row execute procedure fnFixDocsDefaults();
^
create table "Invoices"
(
 "InvTotal" numeric(18,4) default 0 not null 
)
inherits ("Docs")
;
^
create or replace function fnFixInvoicesDefaults() returns trigger as
$$
begin
  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;  if (new."InvTotal" is null) then new."InvTotal" = 0; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixInvoicesDefaultsBIU
before insert or update
on "Invoices"
for each row execute procedure fnFixInvoicesDefaults();
^
create table "Credits"
(
 "CrdReason" text
)
inherits ("Invoices")
;
^
create or replace function fnFixCreditsDefaults() returns trigger as
$$
begin
  if (new."InvTotal" is null) then new."InvTotal" = 0; end if;  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixCreditsDefaultsBIU
before insert or update
on "Credits"
for each row execute procedure fnFixCreditsDefaults();
^
create table "Events"
(
 "EvtDay" date not null 
)
partition by range ("EvtDay")
;
^
create table "Events2026" partition of "Events" for values from ('2026-01-01') to ('2027-01-01');
^
alter table "Guids" add constraint pkGuids primary key ("GudID");
^
create  index IdxGuidsGudGuid on "Guids" ("GudGuid" );
^
create  index IdxGuidsGudParentGuid on "Guids" ("GudParentGuid" );
^
alter table "System" add constraint pkSystem primary key ("SysSection","SysIdent");
^
alter table "Items" add constraint pkItems primary key ("ItmID");
^
create  index IdxItemsItmName on "Items" ("ItmName" );
^
create unique index IdxItemsItmCode on "Items" ("ItmCode" desc);
^
alter table "Lines" add constraint pkLines primary key ("LinID","LinOrder","LinYear");
^
^
alter table "Lines" add constraint fkLines foreign key ("LinOrder, LinYear") references "Orders"("OrdID,OrdYear")  on update CASCADE on delete set null;
^
alter table "Lines" add constraint fkLinItem foreign key ("LinItem") references "Items"("ItmID") on update CASCADE on delete RESTRICT;
^
alter table "Lines" add constraint fkLinOrder foreign key ("LinOrder") references "Orders"("OrdID") on delete restrict;
^
alter table "Orders" add constraint pkOrders primary key ("OrdID","OrdYear");
^
create  index IdxOrdersOrdYear2 on "Orders" ("OrdYear2" );
^
alter table "Docs" add constraint pkDocs primary key ("DocID");
^
alter table "Docs" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxDocsDocID on "Docs" ("DocID" );
^
alter table "Invoices" add constraint pkInvoices primary key ("DocID");
^
alter table "Invoices" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxInvoicesDocID on "Invoices" ("DocID" );
^
create index IdxDocsKind on "Docs" ("DocKind")
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
alter table "Credits" add constraint pkCredits primary key ("DocID");
^
alter table "Credits" add constraint fkCrdReason foreign key ("CrdReason") references "Reasons"("RsnID");
^
create  index IdxCreditsCrdReason on "Credits" ("CrdReason" );
^
alter table "Credits" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxCreditsDocID on "Credits" ("DocID" );
^
create index IdxDocsKind on "Docs" ("DocKind")
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
create function fnStamp() returns trigger as $$ begin return new; end; $$ language plpgsql;
^
create view "viewItems" as select "ItmName" from "Items"
;
^
create trigger trgItemsNow for "Items" before insert as begin end
^
create trigger trgItemsStamp before update on "Items"
for each row execute procedure fnStamp();
^
create rule rulItemsNow as on delete to "Items" do nothing
;
^
create rule rulItemsLater as on update to "Items" do also nothing
;
^
create index "IdxItemsName" on "Items" ("ItmName")
^
create index IdxDocsKind on "Docs" ("DocKind")
^
create or replace function procFixSequences() returns void as $$
declare
  aSeq bigint;
  aSync bigint;
  aID bigint;
begin
  aSync = 0;
perform setval('SeqShared', coalesce((select max("LinID") from "Lines"), 1));

  select last_value from SeqGudID into aSeq;
  select max("GudID") from "Guids" into aID;
  if (aID >= aSeq) then perform setval('SeqGudID', aID); end if;

  select last_value from SeqItmID into aSeq;
  select max("ItmID") from "Items" into aID;
  if (aID >= aSeq) then perform setval('SeqItmID', aID); end if;

  select last_value from SeqShared into aSeq;
  select max("LinID") from "Lines" into aID;
  if (aID >= aSeq) then perform setval('SeqShared', aID); end if;

  select last_value from SeqOrdYear2 into aSeq;
  select max("OrdYear2") from "Orders" into aID;
  if (aID >= aSeq) then perform setval('SeqOrdYear2', aID); end if;

  select last_value from SeqDocID into aSeq;
  select max("DocID") from "Docs" into aID;
  if (aID >= aSeq) then perform setval('SeqDocID', aID); end if;
end;
$$ language plpgsql;
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 3, 'Database', 'Every', '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'System', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 22, 'Table', 'Items', '{E0000000-0000-0000-0000-000000000010}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الأصناف', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 10, 'Table', 'Lines', '{E0000000-0000-0000-0000-000000000020}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 6, 'Table', 'Orders', '{E0000000-0000-0000-0000-000000000030}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Tags', '{E0000000-0000-0000-0000-000000000040}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Scratch', '{E0000000-0000-0000-0000-000000000050}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Keep', '{E0000000-0000-0000-0000-000000000060}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'Empty', '{E0000000-0000-0000-0000-000000000070}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 8, 'Table', 'Docs', '{E0000000-0000-0000-0000-000000000080}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Invoices', '{E0000000-0000-0000-0000-000000000090}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الفواتير', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Credits', '{E0000000-0000-0000-0000-0000000000C0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Events', '{E0000000-0000-0000-0000-0000000000D0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysSection', '{28B2904F-C1CC-4D38-8223-9DE50C103857}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysIdent', '{B24383F9-B084-4348-954E-25B6C7F9E2C7}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysValue', '{E1566F28-9FAD-43EE-A92E-6F5FBAB100D6}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(250)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncID', '{93E3FF66-5D7E-4C81-8A9D-6E52307CA842}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncFinal', '{A1137DB4-8A39-4006-AF84-8A5CDCF9717F}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncGuid', '{65736327-08B5-4565-8A26-B5E946825552}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncDate', '{E2E2BC8E-B596-4073-ABDE-A45FF98BBD76}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'timestamp', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncMode', '{25AFCF56-E1C0-41CD-A7B6-83DFB947ABF8}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'smallint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgID', '{CA291305-C6D2-410E-8797-B6DCCF02C2B2}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgGuid', '{B1FEB45E-786F-420A-8DFC-58E49D4253EB}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSync', '{A41998AE-8475-446D-9773-39A9D29AC5D3}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgAction', '{A520DE1D-AE0B-4DB6-800F-B0CEDC910D50}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'char', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgCode', '{E3C3BEA5-5F94-43EB-B822-BEA8203C1FA6}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSyncID', '{DC1ED702-E64B-4129-A550-213C92818DC0}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSyncMaster', '{CAB7A7D0-2675-4469-B531-B5304A074C0B}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmID', '{E0000000-0000-0000-0000-000000000011}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', 'Id', null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmName', '{E0000000-0000-0000-0000-000000000012}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(50)', null, 'اسم الصنف', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmActive', '{E0000000-0000-0000-0000-000000000013}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bool', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmQty', '{E0000000-0000-0000-0000-000000000014}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmTotal', '{E0000000-0000-0000-0000-000000000015}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmCode', '{E0000000-0000-0000-0000-000000000016}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(20)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinID', '{E0000000-0000-0000-0000-000000000021}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinItem', '{E0000000-0000-0000-0000-000000000022}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinOrder', '{E0000000-0000-0000-0000-000000000023}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinYear', '{E0000000-0000-0000-0000-000000000024}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinDay', '{E0000000-0000-0000-0000-000000000025}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdID', '{E0000000-0000-0000-0000-000000000031}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdYear', '{E0000000-0000-0000-0000-000000000032}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdYear2', '{E0000000-0000-0000-0000-000000000033}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'TagText', '{E0000000-0000-0000-0000-000000000041}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(30)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ScrV', '{E0000000-0000-0000-0000-000000000051}', '{E0000000-0000-0000-0000-000000000050}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'KpV', '{E0000000-0000-0000-0000-000000000061}', '{E0000000-0000-0000-0000-000000000060}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'CrdReason', '{E0000000-0000-0000-0000-0000000000C1}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'text', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'EvtDay', '{E0000000-0000-0000-0000-0000000000D1}', '{E0000000-0000-0000-0000-0000000000D0}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncID', '{E0000000-0000-0000-0000-0000000000E1}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncFinal', '{E0000000-0000-0000-0000-0000000000E2}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSync', '{E0000000-0000-0000-0000-0000000000F1}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgAction', '{E0000000-0000-0000-0000-0000000000F2}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'char(1)', null, null, null);
^
---- mode none, objects
create extension dblink;
^
create domain bool as smallint default 0
^
[Script]
create domain money as numeric(18,4);
^
create sequence SyncSequence;
^
create sequence SeqShared;
^
create sequence SyncSequence;
^
create or replace function trgFixSequence() returns trigger
as $$
declare
  --aValue bigint;
  --curValue bigint;
  tblName varchar;
  fldName varchar;
  SeqName varchar;
begin
  SeqName := TG_ARGV[0];
  fldName := TG_ARGV[1];
  tblName := TG_ARGV[2];
  execute 'select setval('''||SeqName||''', (select max('||fldName||') from '||tblName||'))';
  /*curValue := currval(SeqName);
  EXECUTE 'select $1.'||fldName into aValue using new;
  if aValue>curValue then
    aValue := setval(SeqName, aValue);
  end if;*/
  return null;
end;
$$ language plpgsql;
^
create procedure "procOne" returns (r integer) as
begin
  r = 1;
  suspend;
end
^
create sequence SeqGudID;
^
create table "Guids"
(
 "GudID" integer default nextval('SeqGudID') not null ,
 "GudInteger" integer,
 "GudVersion" integer,
 "GudClassGuid" varchar(50),
 "GudName" varchar(50),
 "GudGuid" varchar(50),
 "GudParentGuid" varchar(50),
 "GudOwnerGuid" varchar(50),
 "GudString" varchar(50),
 "GudUpgrade" varchar(50),
 "GudTitle" varchar(50),
 "GudCaption" varchar(50),
 "GudOptions" varchar(50)
)
;
^
create or replace function fnFixGuidsDefaults() returns trigger as
$$
begin
  if (new."GudID" is null) then new."GudID" = nextval('SeqGudID'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixGuidsDefaultsBIU
before insert or update
on "Guids"
for each row execute procedure fnFixGuidsDefaults();
^
create table "System"
(
 "SysSection" varchar(40) not null ,
 "SysIdent" varchar(40) not null ,
 "SysValue" varchar(250)
)
;
^
create sequence SeqItmID;
^
create table "Items"
(
 "ItmID" integer default nextval('SeqItmID') not null ,
 "ItmName" varchar(50) not null ,
 "ItmActive" bool default 1,
 "ItmQty" integer,
 "ItmTotal" numeric(18,4),
 "ItmCode" varchar(20)
)
;
^
create or replace function fnFixItemsDefaults() returns trigger as
$$
begin
  if (new."ItmID" is null) then new."ItmID" = nextval('SeqItmID'); end if;  if (new."ItmActive" is null) then new."ItmActive" = 1; end if;  if (new."ItmQty" is null) or (new."ItmQty" = 0) then new."ItmQty" = 1; end if;  new."ItmTotal" = 0;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixItemsDefaultsBIU
before insert or update
on "Items"
for each row execute procedure fnFixItemsDefaults();
^
create table "Lines"
(
 "LinID" bigint default nextval('SeqShared') not null ,
 "LinItem" integer,
 "LinOrder" integer,
 "LinYear" integer,
 "LinDay" date default current_date
)
;
^
create or replace function fnFixLinesDefaults() returns trigger as
$$
begin
  if (new."LinID" is null) then new."LinID" = nextval('SeqShared'); end if;  if (new."LinDay" is null) then new."LinDay" = current_date; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixLinesDefaultsBIU
before insert or update
on "Lines"
for each row execute procedure fnFixLinesDefaults();
^
create sequence SeqOrdYear2;
^
create table "Orders"
(
 "OrdID" integer,
 "OrdYear" integer,
 "OrdYear2" integer default nextval('SeqOrdYear2') not null 
)
;
^
create or replace function fnFixOrdersDefaults() returns trigger as
$$
begin
  if (new."OrdYear2" is null) then new."OrdYear2" = nextval('SeqOrdYear2'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixOrdersDefaultsBIU
before insert or update
on "Orders"
for each row execute procedure fnFixOrdersDefaults();
^
create table "Tags"
(
 "TagText" varchar(30)
)
;
^
create table "Scratch"
(
 "ScrV" integer default 3
)
;
^
create or replace function fnFixScratchDefaults() returns trigger as
$$
begin
  if (new."ScrV" is null) then new."ScrV" = 3; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixScratchDefaultsBIU
before insert or update
on "Scratch"
for each row execute procedure fnFixScratchDefaults();
^
create table "Keep"
(
 "KpV" integer
)
;
^
create table "Empty"
(
)
;
^
create sequence SeqDocID;
^
create table "Docs"
(
 "DocID" integer default nextval('SeqDocID') not null ,
 "DocKind" integer default 7
)
;
^
create or replace function fnFixDocsDefaults() returns trigger as
$$
begin
  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixDocsDefaultsBIU
before insert or update
on "Docs"
for each row execute procedure fnFixDocsDefaults();
^
create table "Invoices"
(
 "InvTotal" numeric(18,4) default 0 not null 
)
inherits ("Docs")
;
^
create or replace function fnFixInvoicesDefaults() returns trigger as
$$
begin
  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;  if (new."InvTotal" is null) then new."InvTotal" = 0; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixInvoicesDefaultsBIU
before insert or update
on "Invoices"
for each row execute procedure fnFixInvoicesDefaults();
^
create table "Credits"
(
 "CrdReason" text
)
inherits ("Invoices")
;
^
create or replace function fnFixCreditsDefaults() returns trigger as
$$
begin
  if (new."InvTotal" is null) then new."InvTotal" = 0; end if;  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixCreditsDefaultsBIU
before insert or update
on "Credits"
for each row execute procedure fnFixCreditsDefaults();
^
create table "Events"
(
 "EvtDay" date not null 
)
partition by range ("EvtDay")
;
^
create table "Events2026" partition of "Events" for values from ('2026-01-01') to ('2027-01-01');
^
create function fnStamp() returns trigger as $$ begin return new; end; $$ language plpgsql;
^
create view "viewItems" as select "ItmName" from "Items"
;
^
create trigger trgItemsNow for "Items" before insert as begin end
^
create rule rulItemsNow as on delete to "Items" do nothing
;
^
create or replace function procFixSequences() returns void as $$
declare
  aSeq bigint;
  aSync bigint;
  aID bigint;
begin
  aSync = 0;
perform setval('SeqShared', coalesce((select max("LinID") from "Lines"), 1));

  select last_value from SeqGudID into aSeq;
  select max("GudID") from "Guids" into aID;
  if (aID >= aSeq) then perform setval('SeqGudID', aID); end if;

  select last_value from SeqItmID into aSeq;
  select max("ItmID") from "Items" into aID;
  if (aID >= aSeq) then perform setval('SeqItmID', aID); end if;

  select last_value from SeqShared into aSeq;
  select max("LinID") from "Lines" into aID;
  if (aID >= aSeq) then perform setval('SeqShared', aID); end if;

  select last_value from SeqOrdYear2 into aSeq;
  select max("OrdYear2") from "Orders" into aID;
  if (aID >= aSeq) then perform setval('SeqOrdYear2', aID); end if;

  select last_value from SeqDocID into aSeq;
  select max("DocID") from "Docs" into aID;
  if (aID >= aSeq) then perform setval('SeqDocID', aID); end if;
end;
$$ language plpgsql;
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 3, 'Database', 'Every', '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'System', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 22, 'Table', 'Items', '{E0000000-0000-0000-0000-000000000010}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الأصناف', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 10, 'Table', 'Lines', '{E0000000-0000-0000-0000-000000000020}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 6, 'Table', 'Orders', '{E0000000-0000-0000-0000-000000000030}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Tags', '{E0000000-0000-0000-0000-000000000040}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Scratch', '{E0000000-0000-0000-0000-000000000050}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Keep', '{E0000000-0000-0000-0000-000000000060}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'Empty', '{E0000000-0000-0000-0000-000000000070}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 8, 'Table', 'Docs', '{E0000000-0000-0000-0000-000000000080}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Invoices', '{E0000000-0000-0000-0000-000000000090}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الفواتير', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Credits', '{E0000000-0000-0000-0000-0000000000C0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Events', '{E0000000-0000-0000-0000-0000000000D0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysSection', '{28B2904F-C1CC-4D38-8223-9DE50C103857}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysIdent', '{B24383F9-B084-4348-954E-25B6C7F9E2C7}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysValue', '{E1566F28-9FAD-43EE-A92E-6F5FBAB100D6}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(250)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncID', '{93E3FF66-5D7E-4C81-8A9D-6E52307CA842}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncFinal', '{A1137DB4-8A39-4006-AF84-8A5CDCF9717F}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncGuid', '{65736327-08B5-4565-8A26-B5E946825552}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncDate', '{E2E2BC8E-B596-4073-ABDE-A45FF98BBD76}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'timestamp', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncMode', '{25AFCF56-E1C0-41CD-A7B6-83DFB947ABF8}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'smallint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgID', '{CA291305-C6D2-410E-8797-B6DCCF02C2B2}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgGuid', '{B1FEB45E-786F-420A-8DFC-58E49D4253EB}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSync', '{A41998AE-8475-446D-9773-39A9D29AC5D3}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgAction', '{A520DE1D-AE0B-4DB6-800F-B0CEDC910D50}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'char', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgCode', '{E3C3BEA5-5F94-43EB-B822-BEA8203C1FA6}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSyncID', '{DC1ED702-E64B-4129-A550-213C92818DC0}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSyncMaster', '{CAB7A7D0-2675-4469-B531-B5304A074C0B}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmID', '{E0000000-0000-0000-0000-000000000011}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', 'Id', null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmName', '{E0000000-0000-0000-0000-000000000012}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(50)', null, 'اسم الصنف', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmActive', '{E0000000-0000-0000-0000-000000000013}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bool', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmQty', '{E0000000-0000-0000-0000-000000000014}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmTotal', '{E0000000-0000-0000-0000-000000000015}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmCode', '{E0000000-0000-0000-0000-000000000016}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(20)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinID', '{E0000000-0000-0000-0000-000000000021}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinItem', '{E0000000-0000-0000-0000-000000000022}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinOrder', '{E0000000-0000-0000-0000-000000000023}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinYear', '{E0000000-0000-0000-0000-000000000024}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinDay', '{E0000000-0000-0000-0000-000000000025}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdID', '{E0000000-0000-0000-0000-000000000031}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdYear', '{E0000000-0000-0000-0000-000000000032}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdYear2', '{E0000000-0000-0000-0000-000000000033}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'TagText', '{E0000000-0000-0000-0000-000000000041}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(30)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ScrV', '{E0000000-0000-0000-0000-000000000051}', '{E0000000-0000-0000-0000-000000000050}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'KpV', '{E0000000-0000-0000-0000-000000000061}', '{E0000000-0000-0000-0000-000000000060}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'CrdReason', '{E0000000-0000-0000-0000-0000000000C1}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'text', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'EvtDay', '{E0000000-0000-0000-0000-0000000000D1}', '{E0000000-0000-0000-0000-0000000000D0}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncID', '{E0000000-0000-0000-0000-0000000000E1}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncFinal', '{E0000000-0000-0000-0000-0000000000E2}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSync', '{E0000000-0000-0000-0000-0000000000F1}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgAction', '{E0000000-0000-0000-0000-0000000000F2}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'char(1)', null, null, null);
^
---- mode none, indexes
alter table "Guids" add constraint pkGuids primary key ("GudID");
^
create  index IdxGuidsGudGuid on "Guids" ("GudGuid" );
^
create  index IdxGuidsGudParentGuid on "Guids" ("GudParentGuid" );
^
alter table "System" add constraint pkSystem primary key ("SysSection","SysIdent");
^
alter table "Items" add constraint pkItems primary key ("ItmID");
^
create  index IdxItemsItmName on "Items" ("ItmName" );
^
create unique index IdxItemsItmCode on "Items" ("ItmCode" desc);
^
alter table "Lines" add constraint pkLines primary key ("LinID","LinOrder","LinYear");
^
^
alter table "Lines" add constraint fkLines foreign key ("LinOrder, LinYear") references "Orders"("OrdID,OrdYear")  on update CASCADE on delete set null;
^
alter table "Lines" add constraint fkLinItem foreign key ("LinItem") references "Items"("ItmID") on update CASCADE on delete RESTRICT;
^
alter table "Lines" add constraint fkLinOrder foreign key ("LinOrder") references "Orders"("OrdID") on delete restrict;
^
alter table "Orders" add constraint pkOrders primary key ("OrdID","OrdYear");
^
create  index IdxOrdersOrdYear2 on "Orders" ("OrdYear2" );
^
alter table "Docs" add constraint pkDocs primary key ("DocID");
^
alter table "Docs" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxDocsDocID on "Docs" ("DocID" );
^
alter table "Invoices" add constraint pkInvoices primary key ("DocID");
^
alter table "Invoices" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxInvoicesDocID on "Invoices" ("DocID" );
^
create index IdxDocsKind on "Docs" ("DocKind")
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
alter table "Credits" add constraint pkCredits primary key ("DocID");
^
alter table "Credits" add constraint fkCrdReason foreign key ("CrdReason") references "Reasons"("RsnID");
^
create  index IdxCreditsCrdReason on "Credits" ("CrdReason" );
^
alter table "Credits" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxCreditsDocID on "Credits" ("DocID" );
^
create index IdxDocsKind on "Docs" ("DocKind")
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
create trigger trgItemsStamp before update on "Items"
for each row execute procedure fnStamp();
^
create rule rulItemsLater as on update to "Items" do also nothing
;
^
create index "IdxItemsName" on "Items" ("ItmName")
^
create index IdxDocsKind on "Docs" ("DocKind")
^
---- mode master, create
create extension dblink;
^
create domain bool as smallint default 0
^
[Script]
create domain money as numeric(18,4);
^
create sequence SyncSequence;
^
create sequence SeqShared;
^
create sequence SyncSequence;
^
create or replace function trgFixSequence() returns trigger
as $$
declare
  --aValue bigint;
  --curValue bigint;
  tblName varchar;
  fldName varchar;
  SeqName varchar;
begin
  SeqName := TG_ARGV[0];
  fldName := TG_ARGV[1];
  tblName := TG_ARGV[2];
  execute 'select setval('''||SeqName||''', (select max('||fldName||') from '||tblName||'))';
  /*curValue := currval(SeqName);
  EXECUTE 'select $1.'||fldName into aValue using new;
  if aValue>curValue then
    aValue := setval(SeqName, aValue);
  end if;*/
  return null;
end;
$$ language plpgsql;
^
create procedure "procOne" returns (r integer) as
begin
  r = 1;
  suspend;
end
^
create sequence SeqGudID;
^
create table "Guids"
(
 "GudID" integer default nextval('SeqGudID') not null ,
 "GudInteger" integer,
 "GudVersion" integer,
 "GudClassGuid" varchar(50),
 "GudName" varchar(50),
 "GudGuid" varchar(50),
 "GudParentGuid" varchar(50),
 "GudOwnerGuid" varchar(50),
 "GudString" varchar(50),
 "GudUpgrade" varchar(50),
 "GudTitle" varchar(50),
 "GudCaption" varchar(50),
 "GudOptions" varchar(50)
)
;
^
create or replace function fnFixGuidsDefaults() returns trigger as
$$
begin
  if (new."GudID" is null) then new."GudID" = nextval('SeqGudID'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixGuidsDefaultsBIU
before insert or update
on "Guids"
for each row execute procedure fnFixGuidsDefaults();
^
create table "System"
(
 "SysSection" varchar(40) not null ,
 "SysIdent" varchar(40) not null ,
 "SysValue" varchar(250)
)
;
^
create table "Syncs"
(
 "SyncID" bigint default nextval('SyncSequence') not null ,
 "SyncFinal" bigint,
 "SyncGuid" varchar(40),
 "SyncDate" timestamp,
 "SyncMode" smallint default 0
)
;
^
create or replace function fnFixSyncsDefaults() returns trigger as
$$
begin
  if (new."SyncID" is null) then new."SyncID" = nextval('SyncSequence'); end if;  if (new."SyncMode" is null) then new."SyncMode" = 0; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixSyncsDefaultsBIU
before insert or update
on "Syncs"
for each row execute procedure fnFixSyncsDefaults();
^
create sequence SeqSclgID;
^
create table "SyncLogs"
(
 "SclgID" bigint default nextval('SeqSclgID') not null ,
 "SclgGuid" varchar(40),
 "SclgSync" bigint,
 "SclgAction" char,
 "SclgCode" varchar(40),
 "SclgSyncID" bigint,
 "SclgSyncMaster" bigint
)
;
^
create or replace function fnFixSyncLogsDefaults() returns trigger as
$$
begin
  if (new."SclgID" is null) then new."SclgID" = nextval('SeqSclgID'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixSyncLogsDefaultsBIU
before insert or update
on "SyncLogs"
for each row execute procedure fnFixSyncLogsDefaults();
^
create sequence SeqItmID;
^
create table "Items"
(
 "ItmID" integer default nextval('SeqItmID') not null ,
 "ItmName" varchar(50) not null ,
 "ItmActive" bool default 1,
 "ItmQty" integer,
 "ItmTotal" numeric(18,4),
 "ItmCode" varchar(20)
, "ItmSyncID" bigint
, "ItmSyncMaster" bigint
)
;
^
create or replace function fnFixItemsDefaults() returns trigger as
$$
begin
  if (new."ItmID" is null) then new."ItmID" = nextval('SeqItmID'); end if;  if (new."ItmActive" is null) then new."ItmActive" = 1; end if;  if (new."ItmQty" is null) or (new."ItmQty" = 0) then new."ItmQty" = 1; end if;  new."ItmTotal" = 0;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixItemsDefaultsBIU
before insert or update
on "Items"
for each row execute procedure fnFixItemsDefaults();
^
create table "Lines"
(
 "LinID" bigint default nextval('SeqShared') not null ,
 "LinItem" integer,
 "LinOrder" integer,
 "LinYear" integer,
 "LinDay" date default current_date
, "LinSyncID" bigint
, "LinSyncMaster" bigint
)
;
^
create or replace function fnFixLinesDefaults() returns trigger as
$$
begin
  if (new."LinID" is null) then new."LinID" = nextval('SeqShared'); end if;  if (new."LinDay" is null) then new."LinDay" = current_date; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixLinesDefaultsBIU
before insert or update
on "Lines"
for each row execute procedure fnFixLinesDefaults();
^
create sequence SeqOrdYear2;
^
create table "Orders"
(
 "OrdID" integer,
 "OrdYear" integer,
 "OrdYear2" integer default nextval('SeqOrdYear2') not null 
, "OrdSyncID" bigint
, "OrdSyncMaster" bigint
)
;
^
create or replace function fnFixOrdersDefaults() returns trigger as
$$
begin
  if (new."OrdYear2" is null) then new."OrdYear2" = nextval('SeqOrdYear2'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixOrdersDefaultsBIU
before insert or update
on "Orders"
for each row execute procedure fnFixOrdersDefaults();
^
create table "Tags"
(
 "TagText" varchar(30)
)
;
^
create table "Scratch"
(
 "ScrV" integer default 3
)
;
^
create or replace function fnFixScratchDefaults() returns trigger as
$$
begin
  if (new."ScrV" is null) then new."ScrV" = 3; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixScratchDefaultsBIU
before insert or update
on "Scratch"
for each row execute procedure fnFixScratchDefaults();
^
create table "Keep"
(
 "KpV" integer
)
;
^
create table "Empty"
(
)
;
^
create sequence SeqDocID;
^
create table "Docs"
(
 "DocID" integer default nextval('SeqDocID') not null ,
 "DocKind" integer default 7
)
;
^
create or replace function fnFixDocsDefaults() returns trigger as
$$
begin
  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixDocsDefaultsBIU
before insert or update
on "Docs"
for each row execute procedure fnFixDocsDefaults();
^
create table "Invoices"
(
 "InvTotal" numeric(18,4) default 0 not null 
, "InvSyncID" bigint
, "InvSyncMaster" bigint
)
inherits ("Docs")
;
^
create or replace function fnFixInvoicesDefaults() returns trigger as
$$
begin
  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;  if (new."InvTotal" is null) then new."InvTotal" = 0; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixInvoicesDefaultsBIU
before insert or update
on "Invoices"
for each row execute procedure fnFixInvoicesDefaults();
^
create table "Credits"
(
 "CrdReason" text
)
inherits ("Invoices")
;
^
create or replace function fnFixCreditsDefaults() returns trigger as
$$
begin
  if (new."InvTotal" is null) then new."InvTotal" = 0; end if;  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixCreditsDefaultsBIU
before insert or update
on "Credits"
for each row execute procedure fnFixCreditsDefaults();
^
create table "Events"
(
 "EvtDay" date not null 
)
partition by range ("EvtDay")
;
^
create table "Events2026" partition of "Events" for values from ('2026-01-01') to ('2027-01-01');
^
create table "Syncs"
(
 "SyncID" bigint,
 "SyncFinal" bigint
)
;
^
create table "SyncLogs"
(
 "SclgSync" bigint,
 "SclgAction" char(1)
)
;
^
alter table "Guids" add constraint pkGuids primary key ("GudID");
^
create  index IdxGuidsGudGuid on "Guids" ("GudGuid" );
^
create  index IdxGuidsGudParentGuid on "Guids" ("GudParentGuid" );
^
alter table "System" add constraint pkSystem primary key ("SysSection","SysIdent");
^
alter table "Syncs" add constraint pkSyncs primary key ("SyncID");
^
create or replace view "viewSyncLogs" as
select *
from "SyncLogs"
left join "Guids" on "GudGuid" = "SclgGuid"
^
create or replace function fnSyncLogsBI() returns trigger as
$$
declare
  aSync integer;
  aSyncID bigint;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  aSyncID = coalesce(procGetVar('SyncID'), '0');
  if (aSync=0) then
    select coalesce(max("SyncID"), 0) from "Syncs" into new."SclgSync";
  else
    new."SclgSync" = aSyncID;
  end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgSyncLogsAI
before insert
on "SyncLogs"
for each row execute procedure fnSyncLogsBI();
^
alter table "SyncLogs" add constraint pkSyncLogs primary key ("SclgID");
^
alter table "Items" add constraint pkItems primary key ("ItmID");
^
create  index IdxItemsItmName on "Items" ("ItmName" );
^
create unique index IdxItemsItmCode on "Items" ("ItmCode" desc);
^
create or replace function fnFixItemsSyncs() returns trigger as
$$
begin
  if (new."ItmSyncID" is null) then new."ItmSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixItemsSyncsBIU
before insert or update
on "Items"
for each row execute procedure fnFixItemsSyncs();
^
create or replace function fnItemsSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000010}', new."ItmCode", new."ItmSyncID", new."ItmSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."ItmSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000010}', new."ItmCode", new."ItmSyncID", new."ItmSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."ItmSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000010}', old."ItmCode", old."ItmSyncID", old."ItmSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."ItmSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."ItmSyncID";
    end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgItemsSyncsAIUD
after insert or update or delete
on "Items"
for each row execute procedure fnItemsSyncsAIUD();
^
alter table "Lines" add constraint pkLines primary key ("LinID","LinOrder","LinYear");
^
^
alter table "Lines" add constraint fkLines foreign key ("LinOrder, LinYear") references "Orders"("OrdID,OrdYear")  on update CASCADE on delete set null;
^
alter table "Lines" add constraint fkLinItem foreign key ("LinItem") references "Items"("ItmID") on update CASCADE on delete RESTRICT;
^
alter table "Lines" add constraint fkLinOrder foreign key ("LinOrder") references "Orders"("OrdID") on delete restrict;
^
create or replace function fnFixLinesSyncs() returns trigger as
$$
begin
  if (new."LnSSyncID" is null) then new."LnSSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixLinesSyncsBIU
before insert or update
on "Lines"
for each row execute procedure fnFixLinesSyncs();
^
create or replace function fnLinesSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000020}', null, new."LnSSyncID", new."LnSSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."LnSSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000020}', null, new."LnSSyncID", new."LnSSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."LnSSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000020}', null, old."LnSSyncID", old."LnSSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."LnSSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."LnSSyncID";
    end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgLinesSyncsAIUD
after insert or update or delete
on "Lines"
for each row execute procedure fnLinesSyncsAIUD();
^
alter table "Orders" add constraint pkOrders primary key ("OrdID","OrdYear");
^
create  index IdxOrdersOrdYear2 on "Orders" ("OrdYear2" );
^
create or replace function fnFixTagsSyncs() returns trigger as
$$
begin
  if (new."TagSyncID" is null) then new."TagSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixTagsSyncsBIU
before insert or update
on "Tags"
for each row execute procedure fnFixTagsSyncs();
^
create or replace function fnTagsSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000040}', null, new."TagSyncID", new."TagSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."TagSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000040}', null, new."TagSyncID", new."TagSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."TagSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000040}', null, old."TagSyncID", old."TagSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."TagSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."TagSyncID";
    end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgTagsSyncsAIUD
after insert or update or delete
on "Tags"
for each row execute procedure fnTagsSyncsAIUD();
^
alter table "Docs" add constraint pkDocs primary key ("DocID");
^
alter table "Docs" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxDocsDocID on "Docs" ("DocID" );
^
alter table "Invoices" add constraint pkInvoices primary key ("DocID");
^
alter table "Invoices" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxInvoicesDocID on "Invoices" ("DocID" );
^
create index IdxDocsKind on "Docs" ("DocKind")
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
create or replace function fnFixInvoicesSyncs() returns trigger as
$$
begin
  if (new."InvSyncID" is null) then new."InvSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixInvoicesSyncsBIU
before insert or update
on "Invoices"
for each row execute procedure fnFixInvoicesSyncs();
^
create or replace function fnInvoicesSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000090}', null, new."InvSyncID", new."InvSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."InvSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000090}', null, new."InvSyncID", new."InvSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."InvSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000090}', null, old."InvSyncID", old."InvSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."InvSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."InvSyncID";
    end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgInvoicesSyncsAIUD
after insert or update or delete
on "Invoices"
for each row execute procedure fnInvoicesSyncsAIUD();
^
alter table "Credits" add constraint pkCredits primary key ("DocID");
^
alter table "Credits" add constraint fkCrdReason foreign key ("CrdReason") references "Reasons"("RsnID");
^
create  index IdxCreditsCrdReason on "Credits" ("CrdReason" );
^
alter table "Credits" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxCreditsDocID on "Credits" ("DocID" );
^
create index IdxDocsKind on "Docs" ("DocKind")
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
alter table "Syncs" add constraint pkSyncs primary key ("SyncID");
^
create or replace view "viewSyncLogs" as
select *
from "SyncLogs"
left join "Guids" on "GudGuid" = "SclgGuid"
^
create or replace function fnSyncLogsBI() returns trigger as
$$
declare
  aSync integer;
  aSyncID bigint;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  aSyncID = coalesce(procGetVar('SyncID'), '0');
  if (aSync=0) then
    select coalesce(max("SyncID"), 0) from "Syncs" into new."SclgSync";
  else
    new."SclgSync" = aSyncID;
  end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgSyncLogsAI
before insert
on "SyncLogs"
for each row execute procedure fnSyncLogsBI();
^
create  index IdxSyncLogsSclgSync on "SyncLogs" ("SclgSync" );
^
create function fnStamp() returns trigger as $$ begin return new; end; $$ language plpgsql;
^
create view "viewItems" as select "ItmName" from "Items"
;
^
create trigger trgItemsNow for "Items" before insert as begin end
^
create trigger trgItemsStamp before update on "Items"
for each row execute procedure fnStamp();
^
create rule rulItemsNow as on delete to "Items" do nothing
;
^
create rule rulItemsLater as on update to "Items" do also nothing
;
^
create index "IdxItemsName" on "Items" ("ItmName")
^
create index IdxDocsKind on "Docs" ("DocKind")
^
create or replace function procFixSequences() returns void as $$
declare
  aSeq bigint;
  aSync bigint;
  aID bigint;
begin
  aSync = 0;
perform setval('SeqShared', coalesce((select max("LinID") from "Lines"), 1));
  select greatest(max("ItmSyncID"), aSync) from "Items" into aSync;
  select greatest(max("LinSyncID"), aSync) from "Lines" into aSync;
  select greatest(max("OrdSyncID"), aSync) from "Orders" into aSync;
  select greatest(max("InvSyncID"), aSync) from "Invoices" into aSync;

  select last_value from SyncSequence into aSeq;
  select greatest(max("SyncID"), max("SyncFinal"), aSync) from "Syncs" into aSync;
  if (aSync >= aSeq) then perform setval('SyncSequence', aSync); end if;
  update "Items" set "ItmSyncID" = nextval('SyncSequence') where "ItmSyncID" is null;
  update "Lines" set "LnSSyncID" = nextval('SyncSequence') where "LnSSyncID" is null;
  update "Orders" set "OrdSyncID" = nextval('SyncSequence') where "OrdSyncID" is null;
  update "Invoices" set "InvSyncID" = nextval('SyncSequence') where "InvSyncID" is null;

  select last_value from SeqGudID into aSeq;
  select max("GudID") from "Guids" into aID;
  if (aID >= aSeq) then perform setval('SeqGudID', aID); end if;

  select last_value from SyncSequence into aSeq;
  select max("SyncID") from "Syncs" into aID;
  if (aID >= aSeq) then perform setval('SyncSequence', aID); end if;

  select last_value from SeqSclgID into aSeq;
  select max("SclgID") from "SyncLogs" into aID;
  if (aID >= aSeq) then perform setval('SeqSclgID', aID); end if;

  select last_value from SeqItmID into aSeq;
  select max("ItmID") from "Items" into aID;
  if (aID >= aSeq) then perform setval('SeqItmID', aID); end if;

  select last_value from SeqShared into aSeq;
  select max("LinID") from "Lines" into aID;
  if (aID >= aSeq) then perform setval('SeqShared', aID); end if;

  select last_value from SeqOrdYear2 into aSeq;
  select max("OrdYear2") from "Orders" into aID;
  if (aID >= aSeq) then perform setval('SeqOrdYear2', aID); end if;

  select last_value from SeqDocID into aSeq;
  select max("DocID") from "Docs" into aID;
  if (aID >= aSeq) then perform setval('SeqDocID', aID); end if;
end;
$$ language plpgsql;
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 3, 'Database', 'Every', '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'System', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'Syncs', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'SyncLogs', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 22, 'Table', 'Items', '{E0000000-0000-0000-0000-000000000010}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الأصناف', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmSyncID', '01_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmSyncMaster', '02_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 10, 'Table', 'Lines', '{E0000000-0000-0000-0000-000000000020}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LnSSyncID', '01_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LnSSyncMaster', '02_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 6, 'Table', 'Orders', '{E0000000-0000-0000-0000-000000000030}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdSyncID', '01_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdSyncMaster', '02_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Tags', '{E0000000-0000-0000-0000-000000000040}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'TagSyncID', '01_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'TagSyncMaster', '02_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Scratch', '{E0000000-0000-0000-0000-000000000050}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Keep', '{E0000000-0000-0000-0000-000000000060}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'Empty', '{E0000000-0000-0000-0000-000000000070}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 8, 'Table', 'Docs', '{E0000000-0000-0000-0000-000000000080}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Invoices', '{E0000000-0000-0000-0000-000000000090}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الفواتير', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvSyncID', '01_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvSyncMaster', '02_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Credits', '{E0000000-0000-0000-0000-0000000000C0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Events', '{E0000000-0000-0000-0000-0000000000D0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 4, 'Table', 'Syncs', '{E0000000-0000-0000-0000-0000000000E0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 4, 'Table', 'SyncLogs', '{E0000000-0000-0000-0000-0000000000F0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysSection', '{28B2904F-C1CC-4D38-8223-9DE50C103857}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysIdent', '{B24383F9-B084-4348-954E-25B6C7F9E2C7}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysValue', '{E1566F28-9FAD-43EE-A92E-6F5FBAB100D6}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(250)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncID', '{93E3FF66-5D7E-4C81-8A9D-6E52307CA842}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncFinal', '{A1137DB4-8A39-4006-AF84-8A5CDCF9717F}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncGuid', '{65736327-08B5-4565-8A26-B5E946825552}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncDate', '{E2E2BC8E-B596-4073-ABDE-A45FF98BBD76}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'timestamp', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncMode', '{25AFCF56-E1C0-41CD-A7B6-83DFB947ABF8}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'smallint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgID', '{CA291305-C6D2-410E-8797-B6DCCF02C2B2}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgGuid', '{B1FEB45E-786F-420A-8DFC-58E49D4253EB}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSync', '{A41998AE-8475-446D-9773-39A9D29AC5D3}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgAction', '{A520DE1D-AE0B-4DB6-800F-B0CEDC910D50}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'char', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgCode', '{E3C3BEA5-5F94-43EB-B822-BEA8203C1FA6}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSyncID', '{DC1ED702-E64B-4129-A550-213C92818DC0}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSyncMaster', '{CAB7A7D0-2675-4469-B531-B5304A074C0B}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmID', '{E0000000-0000-0000-0000-000000000011}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', 'Id', null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmName', '{E0000000-0000-0000-0000-000000000012}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(50)', null, 'اسم الصنف', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmActive', '{E0000000-0000-0000-0000-000000000013}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bool', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmQty', '{E0000000-0000-0000-0000-000000000014}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmTotal', '{E0000000-0000-0000-0000-000000000015}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmCode', '{E0000000-0000-0000-0000-000000000016}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(20)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinID', '{E0000000-0000-0000-0000-000000000021}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinItem', '{E0000000-0000-0000-0000-000000000022}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinOrder', '{E0000000-0000-0000-0000-000000000023}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinYear', '{E0000000-0000-0000-0000-000000000024}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinDay', '{E0000000-0000-0000-0000-000000000025}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdID', '{E0000000-0000-0000-0000-000000000031}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdYear', '{E0000000-0000-0000-0000-000000000032}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdYear2', '{E0000000-0000-0000-0000-000000000033}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'TagText', '{E0000000-0000-0000-0000-000000000041}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(30)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ScrV', '{E0000000-0000-0000-0000-000000000051}', '{E0000000-0000-0000-0000-000000000050}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'KpV', '{E0000000-0000-0000-0000-000000000061}', '{E0000000-0000-0000-0000-000000000060}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'CrdReason', '{E0000000-0000-0000-0000-0000000000C1}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'text', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'EvtDay', '{E0000000-0000-0000-0000-0000000000D1}', '{E0000000-0000-0000-0000-0000000000D0}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncID', '{E0000000-0000-0000-0000-0000000000E1}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncFinal', '{E0000000-0000-0000-0000-0000000000E2}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSync', '{E0000000-0000-0000-0000-0000000000F1}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgAction', '{E0000000-0000-0000-0000-0000000000F2}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'char(1)', null, null, null);
^
---- mode master, objects
create extension dblink;
^
create domain bool as smallint default 0
^
[Script]
create domain money as numeric(18,4);
^
create sequence SyncSequence;
^
create sequence SeqShared;
^
create sequence SyncSequence;
^
create or replace function trgFixSequence() returns trigger
as $$
declare
  --aValue bigint;
  --curValue bigint;
  tblName varchar;
  fldName varchar;
  SeqName varchar;
begin
  SeqName := TG_ARGV[0];
  fldName := TG_ARGV[1];
  tblName := TG_ARGV[2];
  execute 'select setval('''||SeqName||''', (select max('||fldName||') from '||tblName||'))';
  /*curValue := currval(SeqName);
  EXECUTE 'select $1.'||fldName into aValue using new;
  if aValue>curValue then
    aValue := setval(SeqName, aValue);
  end if;*/
  return null;
end;
$$ language plpgsql;
^
create procedure "procOne" returns (r integer) as
begin
  r = 1;
  suspend;
end
^
create sequence SeqGudID;
^
create table "Guids"
(
 "GudID" integer default nextval('SeqGudID') not null ,
 "GudInteger" integer,
 "GudVersion" integer,
 "GudClassGuid" varchar(50),
 "GudName" varchar(50),
 "GudGuid" varchar(50),
 "GudParentGuid" varchar(50),
 "GudOwnerGuid" varchar(50),
 "GudString" varchar(50),
 "GudUpgrade" varchar(50),
 "GudTitle" varchar(50),
 "GudCaption" varchar(50),
 "GudOptions" varchar(50)
)
;
^
create or replace function fnFixGuidsDefaults() returns trigger as
$$
begin
  if (new."GudID" is null) then new."GudID" = nextval('SeqGudID'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixGuidsDefaultsBIU
before insert or update
on "Guids"
for each row execute procedure fnFixGuidsDefaults();
^
create table "System"
(
 "SysSection" varchar(40) not null ,
 "SysIdent" varchar(40) not null ,
 "SysValue" varchar(250)
)
;
^
create table "Syncs"
(
 "SyncID" bigint default nextval('SyncSequence') not null ,
 "SyncFinal" bigint,
 "SyncGuid" varchar(40),
 "SyncDate" timestamp,
 "SyncMode" smallint default 0
)
;
^
create or replace function fnFixSyncsDefaults() returns trigger as
$$
begin
  if (new."SyncID" is null) then new."SyncID" = nextval('SyncSequence'); end if;  if (new."SyncMode" is null) then new."SyncMode" = 0; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixSyncsDefaultsBIU
before insert or update
on "Syncs"
for each row execute procedure fnFixSyncsDefaults();
^
create sequence SeqSclgID;
^
create table "SyncLogs"
(
 "SclgID" bigint default nextval('SeqSclgID') not null ,
 "SclgGuid" varchar(40),
 "SclgSync" bigint,
 "SclgAction" char,
 "SclgCode" varchar(40),
 "SclgSyncID" bigint,
 "SclgSyncMaster" bigint
)
;
^
create or replace function fnFixSyncLogsDefaults() returns trigger as
$$
begin
  if (new."SclgID" is null) then new."SclgID" = nextval('SeqSclgID'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixSyncLogsDefaultsBIU
before insert or update
on "SyncLogs"
for each row execute procedure fnFixSyncLogsDefaults();
^
create sequence SeqItmID;
^
create table "Items"
(
 "ItmID" integer default nextval('SeqItmID') not null ,
 "ItmName" varchar(50) not null ,
 "ItmActive" bool default 1,
 "ItmQty" integer,
 "ItmTotal" numeric(18,4),
 "ItmCode" varchar(20)
, "ItmSyncID" bigint
, "ItmSyncMaster" bigint
)
;
^
create or replace function fnFixItemsDefaults() returns trigger as
$$
begin
  if (new."ItmID" is null) then new."ItmID" = nextval('SeqItmID'); end if;  if (new."ItmActive" is null) then new."ItmActive" = 1; end if;  if (new."ItmQty" is null) or (new."ItmQty" = 0) then new."ItmQty" = 1; end if;  new."ItmTotal" = 0;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixItemsDefaultsBIU
before insert or update
on "Items"
for each row execute procedure fnFixItemsDefaults();
^
create table "Lines"
(
 "LinID" bigint default nextval('SeqShared') not null ,
 "LinItem" integer,
 "LinOrder" integer,
 "LinYear" integer,
 "LinDay" date default current_date
, "LinSyncID" bigint
, "LinSyncMaster" bigint
)
;
^
create or replace function fnFixLinesDefaults() returns trigger as
$$
begin
  if (new."LinID" is null) then new."LinID" = nextval('SeqShared'); end if;  if (new."LinDay" is null) then new."LinDay" = current_date; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixLinesDefaultsBIU
before insert or update
on "Lines"
for each row execute procedure fnFixLinesDefaults();
^
create sequence SeqOrdYear2;
^
create table "Orders"
(
 "OrdID" integer,
 "OrdYear" integer,
 "OrdYear2" integer default nextval('SeqOrdYear2') not null 
, "OrdSyncID" bigint
, "OrdSyncMaster" bigint
)
;
^
create or replace function fnFixOrdersDefaults() returns trigger as
$$
begin
  if (new."OrdYear2" is null) then new."OrdYear2" = nextval('SeqOrdYear2'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixOrdersDefaultsBIU
before insert or update
on "Orders"
for each row execute procedure fnFixOrdersDefaults();
^
create table "Tags"
(
 "TagText" varchar(30)
)
;
^
create table "Scratch"
(
 "ScrV" integer default 3
)
;
^
create or replace function fnFixScratchDefaults() returns trigger as
$$
begin
  if (new."ScrV" is null) then new."ScrV" = 3; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixScratchDefaultsBIU
before insert or update
on "Scratch"
for each row execute procedure fnFixScratchDefaults();
^
create table "Keep"
(
 "KpV" integer
)
;
^
create table "Empty"
(
)
;
^
create sequence SeqDocID;
^
create table "Docs"
(
 "DocID" integer default nextval('SeqDocID') not null ,
 "DocKind" integer default 7
)
;
^
create or replace function fnFixDocsDefaults() returns trigger as
$$
begin
  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixDocsDefaultsBIU
before insert or update
on "Docs"
for each row execute procedure fnFixDocsDefaults();
^
create table "Invoices"
(
 "InvTotal" numeric(18,4) default 0 not null 
, "InvSyncID" bigint
, "InvSyncMaster" bigint
)
inherits ("Docs")
;
^
create or replace function fnFixInvoicesDefaults() returns trigger as
$$
begin
  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;  if (new."InvTotal" is null) then new."InvTotal" = 0; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixInvoicesDefaultsBIU
before insert or update
on "Invoices"
for each row execute procedure fnFixInvoicesDefaults();
^
create table "Credits"
(
 "CrdReason" text
)
inherits ("Invoices")
;
^
create or replace function fnFixCreditsDefaults() returns trigger as
$$
begin
  if (new."InvTotal" is null) then new."InvTotal" = 0; end if;  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixCreditsDefaultsBIU
before insert or update
on "Credits"
for each row execute procedure fnFixCreditsDefaults();
^
create table "Events"
(
 "EvtDay" date not null 
)
partition by range ("EvtDay")
;
^
create table "Events2026" partition of "Events" for values from ('2026-01-01') to ('2027-01-01');
^
create table "Syncs"
(
 "SyncID" bigint,
 "SyncFinal" bigint
)
;
^
create table "SyncLogs"
(
 "SclgSync" bigint,
 "SclgAction" char(1)
)
;
^
create function fnStamp() returns trigger as $$ begin return new; end; $$ language plpgsql;
^
create view "viewItems" as select "ItmName" from "Items"
;
^
create trigger trgItemsNow for "Items" before insert as begin end
^
create rule rulItemsNow as on delete to "Items" do nothing
;
^
create or replace function procFixSequences() returns void as $$
declare
  aSeq bigint;
  aSync bigint;
  aID bigint;
begin
  aSync = 0;
perform setval('SeqShared', coalesce((select max("LinID") from "Lines"), 1));
  select greatest(max("ItmSyncID"), aSync) from "Items" into aSync;
  select greatest(max("LinSyncID"), aSync) from "Lines" into aSync;
  select greatest(max("OrdSyncID"), aSync) from "Orders" into aSync;
  select greatest(max("InvSyncID"), aSync) from "Invoices" into aSync;

  select last_value from SyncSequence into aSeq;
  select greatest(max("SyncID"), max("SyncFinal"), aSync) from "Syncs" into aSync;
  if (aSync >= aSeq) then perform setval('SyncSequence', aSync); end if;
  update "Items" set "ItmSyncID" = nextval('SyncSequence') where "ItmSyncID" is null;
  update "Lines" set "LnSSyncID" = nextval('SyncSequence') where "LnSSyncID" is null;
  update "Orders" set "OrdSyncID" = nextval('SyncSequence') where "OrdSyncID" is null;
  update "Invoices" set "InvSyncID" = nextval('SyncSequence') where "InvSyncID" is null;

  select last_value from SeqGudID into aSeq;
  select max("GudID") from "Guids" into aID;
  if (aID >= aSeq) then perform setval('SeqGudID', aID); end if;

  select last_value from SyncSequence into aSeq;
  select max("SyncID") from "Syncs" into aID;
  if (aID >= aSeq) then perform setval('SyncSequence', aID); end if;

  select last_value from SeqSclgID into aSeq;
  select max("SclgID") from "SyncLogs" into aID;
  if (aID >= aSeq) then perform setval('SeqSclgID', aID); end if;

  select last_value from SeqItmID into aSeq;
  select max("ItmID") from "Items" into aID;
  if (aID >= aSeq) then perform setval('SeqItmID', aID); end if;

  select last_value from SeqShared into aSeq;
  select max("LinID") from "Lines" into aID;
  if (aID >= aSeq) then perform setval('SeqShared', aID); end if;

  select last_value from SeqOrdYear2 into aSeq;
  select max("OrdYear2") from "Orders" into aID;
  if (aID >= aSeq) then perform setval('SeqOrdYear2', aID); end if;

  select last_value from SeqDocID into aSeq;
  select max("DocID") from "Docs" into aID;
  if (aID >= aSeq) then perform setval('SeqDocID', aID); end if;
end;
$$ language plpgsql;
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 3, 'Database', 'Every', '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'System', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'Syncs', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'SyncLogs', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 22, 'Table', 'Items', '{E0000000-0000-0000-0000-000000000010}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الأصناف', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmSyncID', '01_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmSyncMaster', '02_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 10, 'Table', 'Lines', '{E0000000-0000-0000-0000-000000000020}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LnSSyncID', '01_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LnSSyncMaster', '02_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 6, 'Table', 'Orders', '{E0000000-0000-0000-0000-000000000030}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdSyncID', '01_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdSyncMaster', '02_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Tags', '{E0000000-0000-0000-0000-000000000040}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'TagSyncID', '01_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'TagSyncMaster', '02_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Scratch', '{E0000000-0000-0000-0000-000000000050}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Keep', '{E0000000-0000-0000-0000-000000000060}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'Empty', '{E0000000-0000-0000-0000-000000000070}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 8, 'Table', 'Docs', '{E0000000-0000-0000-0000-000000000080}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Invoices', '{E0000000-0000-0000-0000-000000000090}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الفواتير', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvSyncID', '01_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvSyncMaster', '02_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Credits', '{E0000000-0000-0000-0000-0000000000C0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Events', '{E0000000-0000-0000-0000-0000000000D0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 4, 'Table', 'Syncs', '{E0000000-0000-0000-0000-0000000000E0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 4, 'Table', 'SyncLogs', '{E0000000-0000-0000-0000-0000000000F0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysSection', '{28B2904F-C1CC-4D38-8223-9DE50C103857}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysIdent', '{B24383F9-B084-4348-954E-25B6C7F9E2C7}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysValue', '{E1566F28-9FAD-43EE-A92E-6F5FBAB100D6}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(250)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncID', '{93E3FF66-5D7E-4C81-8A9D-6E52307CA842}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncFinal', '{A1137DB4-8A39-4006-AF84-8A5CDCF9717F}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncGuid', '{65736327-08B5-4565-8A26-B5E946825552}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncDate', '{E2E2BC8E-B596-4073-ABDE-A45FF98BBD76}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'timestamp', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncMode', '{25AFCF56-E1C0-41CD-A7B6-83DFB947ABF8}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'smallint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgID', '{CA291305-C6D2-410E-8797-B6DCCF02C2B2}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgGuid', '{B1FEB45E-786F-420A-8DFC-58E49D4253EB}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSync', '{A41998AE-8475-446D-9773-39A9D29AC5D3}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgAction', '{A520DE1D-AE0B-4DB6-800F-B0CEDC910D50}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'char', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgCode', '{E3C3BEA5-5F94-43EB-B822-BEA8203C1FA6}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSyncID', '{DC1ED702-E64B-4129-A550-213C92818DC0}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSyncMaster', '{CAB7A7D0-2675-4469-B531-B5304A074C0B}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmID', '{E0000000-0000-0000-0000-000000000011}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', 'Id', null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmName', '{E0000000-0000-0000-0000-000000000012}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(50)', null, 'اسم الصنف', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmActive', '{E0000000-0000-0000-0000-000000000013}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bool', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmQty', '{E0000000-0000-0000-0000-000000000014}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmTotal', '{E0000000-0000-0000-0000-000000000015}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmCode', '{E0000000-0000-0000-0000-000000000016}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(20)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinID', '{E0000000-0000-0000-0000-000000000021}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinItem', '{E0000000-0000-0000-0000-000000000022}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinOrder', '{E0000000-0000-0000-0000-000000000023}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinYear', '{E0000000-0000-0000-0000-000000000024}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinDay', '{E0000000-0000-0000-0000-000000000025}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdID', '{E0000000-0000-0000-0000-000000000031}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdYear', '{E0000000-0000-0000-0000-000000000032}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdYear2', '{E0000000-0000-0000-0000-000000000033}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'TagText', '{E0000000-0000-0000-0000-000000000041}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(30)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ScrV', '{E0000000-0000-0000-0000-000000000051}', '{E0000000-0000-0000-0000-000000000050}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'KpV', '{E0000000-0000-0000-0000-000000000061}', '{E0000000-0000-0000-0000-000000000060}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'CrdReason', '{E0000000-0000-0000-0000-0000000000C1}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'text', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'EvtDay', '{E0000000-0000-0000-0000-0000000000D1}', '{E0000000-0000-0000-0000-0000000000D0}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncID', '{E0000000-0000-0000-0000-0000000000E1}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncFinal', '{E0000000-0000-0000-0000-0000000000E2}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSync', '{E0000000-0000-0000-0000-0000000000F1}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgAction', '{E0000000-0000-0000-0000-0000000000F2}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'char(1)', null, null, null);
^
---- mode master, indexes
alter table "Guids" add constraint pkGuids primary key ("GudID");
^
create  index IdxGuidsGudGuid on "Guids" ("GudGuid" );
^
create  index IdxGuidsGudParentGuid on "Guids" ("GudParentGuid" );
^
alter table "System" add constraint pkSystem primary key ("SysSection","SysIdent");
^
alter table "Syncs" add constraint pkSyncs primary key ("SyncID");
^
create or replace view "viewSyncLogs" as
select *
from "SyncLogs"
left join "Guids" on "GudGuid" = "SclgGuid"
^
create or replace function fnSyncLogsBI() returns trigger as
$$
declare
  aSync integer;
  aSyncID bigint;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  aSyncID = coalesce(procGetVar('SyncID'), '0');
  if (aSync=0) then
    select coalesce(max("SyncID"), 0) from "Syncs" into new."SclgSync";
  else
    new."SclgSync" = aSyncID;
  end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgSyncLogsAI
before insert
on "SyncLogs"
for each row execute procedure fnSyncLogsBI();
^
alter table "SyncLogs" add constraint pkSyncLogs primary key ("SclgID");
^
alter table "Items" add constraint pkItems primary key ("ItmID");
^
create  index IdxItemsItmName on "Items" ("ItmName" );
^
create unique index IdxItemsItmCode on "Items" ("ItmCode" desc);
^
create or replace function fnFixItemsSyncs() returns trigger as
$$
begin
  if (new."ItmSyncID" is null) then new."ItmSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixItemsSyncsBIU
before insert or update
on "Items"
for each row execute procedure fnFixItemsSyncs();
^
create or replace function fnItemsSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000010}', new."ItmCode", new."ItmSyncID", new."ItmSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."ItmSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000010}', new."ItmCode", new."ItmSyncID", new."ItmSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."ItmSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000010}', old."ItmCode", old."ItmSyncID", old."ItmSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."ItmSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."ItmSyncID";
    end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgItemsSyncsAIUD
after insert or update or delete
on "Items"
for each row execute procedure fnItemsSyncsAIUD();
^
alter table "Lines" add constraint pkLines primary key ("LinID","LinOrder","LinYear");
^
^
alter table "Lines" add constraint fkLines foreign key ("LinOrder, LinYear") references "Orders"("OrdID,OrdYear")  on update CASCADE on delete set null;
^
alter table "Lines" add constraint fkLinItem foreign key ("LinItem") references "Items"("ItmID") on update CASCADE on delete RESTRICT;
^
alter table "Lines" add constraint fkLinOrder foreign key ("LinOrder") references "Orders"("OrdID") on delete restrict;
^
create or replace function fnFixLinesSyncs() returns trigger as
$$
begin
  if (new."LnSSyncID" is null) then new."LnSSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixLinesSyncsBIU
before insert or update
on "Lines"
for each row execute procedure fnFixLinesSyncs();
^
create or replace function fnLinesSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000020}', null, new."LnSSyncID", new."LnSSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."LnSSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000020}', null, new."LnSSyncID", new."LnSSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."LnSSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000020}', null, old."LnSSyncID", old."LnSSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."LnSSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."LnSSyncID";
    end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgLinesSyncsAIUD
after insert or update or delete
on "Lines"
for each row execute procedure fnLinesSyncsAIUD();
^
alter table "Orders" add constraint pkOrders primary key ("OrdID","OrdYear");
^
create  index IdxOrdersOrdYear2 on "Orders" ("OrdYear2" );
^
create or replace function fnFixTagsSyncs() returns trigger as
$$
begin
  if (new."TagSyncID" is null) then new."TagSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixTagsSyncsBIU
before insert or update
on "Tags"
for each row execute procedure fnFixTagsSyncs();
^
create or replace function fnTagsSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000040}', null, new."TagSyncID", new."TagSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."TagSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000040}', null, new."TagSyncID", new."TagSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."TagSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000040}', null, old."TagSyncID", old."TagSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."TagSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."TagSyncID";
    end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgTagsSyncsAIUD
after insert or update or delete
on "Tags"
for each row execute procedure fnTagsSyncsAIUD();
^
alter table "Docs" add constraint pkDocs primary key ("DocID");
^
alter table "Docs" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxDocsDocID on "Docs" ("DocID" );
^
alter table "Invoices" add constraint pkInvoices primary key ("DocID");
^
alter table "Invoices" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxInvoicesDocID on "Invoices" ("DocID" );
^
create index IdxDocsKind on "Docs" ("DocKind")
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
create or replace function fnFixInvoicesSyncs() returns trigger as
$$
begin
  if (new."InvSyncID" is null) then new."InvSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixInvoicesSyncsBIU
before insert or update
on "Invoices"
for each row execute procedure fnFixInvoicesSyncs();
^
create or replace function fnInvoicesSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000090}', null, new."InvSyncID", new."InvSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."InvSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000090}', null, new."InvSyncID", new."InvSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."InvSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000090}', null, old."InvSyncID", old."InvSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."InvSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."InvSyncID";
    end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgInvoicesSyncsAIUD
after insert or update or delete
on "Invoices"
for each row execute procedure fnInvoicesSyncsAIUD();
^
alter table "Credits" add constraint pkCredits primary key ("DocID");
^
alter table "Credits" add constraint fkCrdReason foreign key ("CrdReason") references "Reasons"("RsnID");
^
create  index IdxCreditsCrdReason on "Credits" ("CrdReason" );
^
alter table "Credits" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxCreditsDocID on "Credits" ("DocID" );
^
create index IdxDocsKind on "Docs" ("DocKind")
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
alter table "Syncs" add constraint pkSyncs primary key ("SyncID");
^
create or replace view "viewSyncLogs" as
select *
from "SyncLogs"
left join "Guids" on "GudGuid" = "SclgGuid"
^
create or replace function fnSyncLogsBI() returns trigger as
$$
declare
  aSync integer;
  aSyncID bigint;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  aSyncID = coalesce(procGetVar('SyncID'), '0');
  if (aSync=0) then
    select coalesce(max("SyncID"), 0) from "Syncs" into new."SclgSync";
  else
    new."SclgSync" = aSyncID;
  end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgSyncLogsAI
before insert
on "SyncLogs"
for each row execute procedure fnSyncLogsBI();
^
create  index IdxSyncLogsSclgSync on "SyncLogs" ("SclgSync" );
^
create trigger trgItemsStamp before update on "Items"
for each row execute procedure fnStamp();
^
create rule rulItemsLater as on update to "Items" do also nothing
;
^
create index "IdxItemsName" on "Items" ("ItmName")
^
create index IdxDocsKind on "Docs" ("DocKind")
^
---- mode slave, create
create extension dblink;
^
create domain bool as smallint default 0
^
[Script]
create domain money as numeric(18,4);
^
create sequence SyncSequence;
^
create sequence SeqShared;
^
create sequence SyncSequence;
^
create or replace function trgFixSequence() returns trigger
as $$
declare
  --aValue bigint;
  --curValue bigint;
  tblName varchar;
  fldName varchar;
  SeqName varchar;
begin
  SeqName := TG_ARGV[0];
  fldName := TG_ARGV[1];
  tblName := TG_ARGV[2];
  execute 'select setval('''||SeqName||''', (select max('||fldName||') from '||tblName||'))';
  /*curValue := currval(SeqName);
  EXECUTE 'select $1.'||fldName into aValue using new;
  if aValue>curValue then
    aValue := setval(SeqName, aValue);
  end if;*/
  return null;
end;
$$ language plpgsql;
^
create procedure "procOne" returns (r integer) as
begin
  r = 1;
  suspend;
end
^
create sequence SeqGudID;
^
create table "Guids"
(
 "GudID" integer default nextval('SeqGudID') not null ,
 "GudInteger" integer,
 "GudVersion" integer,
 "GudClassGuid" varchar(50),
 "GudName" varchar(50),
 "GudGuid" varchar(50),
 "GudParentGuid" varchar(50),
 "GudOwnerGuid" varchar(50),
 "GudString" varchar(50),
 "GudUpgrade" varchar(50),
 "GudTitle" varchar(50),
 "GudCaption" varchar(50),
 "GudOptions" varchar(50)
)
;
^
create or replace function fnFixGuidsDefaults() returns trigger as
$$
begin
  if (new."GudID" is null) then new."GudID" = nextval('SeqGudID'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixGuidsDefaultsBIU
before insert or update
on "Guids"
for each row execute procedure fnFixGuidsDefaults();
^
create table "System"
(
 "SysSection" varchar(40) not null ,
 "SysIdent" varchar(40) not null ,
 "SysValue" varchar(250)
)
;
^
create table "Syncs"
(
 "SyncID" bigint default nextval('SyncSequence') not null ,
 "SyncFinal" bigint,
 "SyncGuid" varchar(40),
 "SyncDate" timestamp,
 "SyncMode" smallint default 0
)
;
^
create or replace function fnFixSyncsDefaults() returns trigger as
$$
begin
  if (new."SyncID" is null) then new."SyncID" = nextval('SyncSequence'); end if;  if (new."SyncMode" is null) then new."SyncMode" = 0; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixSyncsDefaultsBIU
before insert or update
on "Syncs"
for each row execute procedure fnFixSyncsDefaults();
^
create sequence SeqSclgID;
^
create table "SyncLogs"
(
 "SclgID" bigint default nextval('SeqSclgID') not null ,
 "SclgGuid" varchar(40),
 "SclgSync" bigint,
 "SclgAction" char,
 "SclgCode" varchar(40),
 "SclgSyncID" bigint,
 "SclgSyncMaster" bigint
)
;
^
create or replace function fnFixSyncLogsDefaults() returns trigger as
$$
begin
  if (new."SclgID" is null) then new."SclgID" = nextval('SeqSclgID'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixSyncLogsDefaultsBIU
before insert or update
on "SyncLogs"
for each row execute procedure fnFixSyncLogsDefaults();
^
create sequence SeqItmID;
^
create table "Items"
(
 "ItmID" integer default nextval('SeqItmID') not null ,
 "ItmName" varchar(50) not null ,
 "ItmActive" bool default 1,
 "ItmQty" integer,
 "ItmTotal" numeric(18,4),
 "ItmCode" varchar(20)
, "ItmSyncID" bigint
, "ItmSyncMaster" bigint
)
;
^
create or replace function fnFixItemsDefaults() returns trigger as
$$
begin
  if (new."ItmID" is null) then new."ItmID" = nextval('SeqItmID'); end if;  if (new."ItmActive" is null) then new."ItmActive" = 1; end if;  if (new."ItmQty" is null) or (new."ItmQty" = 0) then new."ItmQty" = 1; end if;  new."ItmTotal" = 0;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixItemsDefaultsBIU
before insert or update
on "Items"
for each row execute procedure fnFixItemsDefaults();
^
create table "Lines"
(
 "LinID" bigint default nextval('SeqShared') not null ,
 "LinItem" integer,
 "LinOrder" integer,
 "LinYear" integer,
 "LinDay" date default current_date
, "LinSyncID" bigint
, "LinSyncMaster" bigint
)
;
^
create or replace function fnFixLinesDefaults() returns trigger as
$$
begin
  if (new."LinID" is null) then new."LinID" = nextval('SeqShared'); end if;  if (new."LinDay" is null) then new."LinDay" = current_date; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixLinesDefaultsBIU
before insert or update
on "Lines"
for each row execute procedure fnFixLinesDefaults();
^
create sequence SeqOrdYear2;
^
create table "Orders"
(
 "OrdID" integer,
 "OrdYear" integer,
 "OrdYear2" integer default nextval('SeqOrdYear2') not null 
, "OrdSyncID" bigint
, "OrdSyncMaster" bigint
)
;
^
create or replace function fnFixOrdersDefaults() returns trigger as
$$
begin
  if (new."OrdYear2" is null) then new."OrdYear2" = nextval('SeqOrdYear2'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixOrdersDefaultsBIU
before insert or update
on "Orders"
for each row execute procedure fnFixOrdersDefaults();
^
create table "Tags"
(
 "TagText" varchar(30)
)
;
^
create table "Scratch"
(
 "ScrV" integer default 3
)
;
^
create or replace function fnFixScratchDefaults() returns trigger as
$$
begin
  if (new."ScrV" is null) then new."ScrV" = 3; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixScratchDefaultsBIU
before insert or update
on "Scratch"
for each row execute procedure fnFixScratchDefaults();
^
create table "Keep"
(
 "KpV" integer
)
;
^
create table "Empty"
(
)
;
^
create sequence SeqDocID;
^
create table "Docs"
(
 "DocID" integer default nextval('SeqDocID') not null ,
 "DocKind" integer default 7
)
;
^
create or replace function fnFixDocsDefaults() returns trigger as
$$
begin
  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixDocsDefaultsBIU
before insert or update
on "Docs"
for each row execute procedure fnFixDocsDefaults();
^
create table "Invoices"
(
 "InvTotal" numeric(18,4) default 0 not null 
, "InvSyncID" bigint
, "InvSyncMaster" bigint
)
inherits ("Docs")
;
^
create or replace function fnFixInvoicesDefaults() returns trigger as
$$
begin
  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;  if (new."InvTotal" is null) then new."InvTotal" = 0; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixInvoicesDefaultsBIU
before insert or update
on "Invoices"
for each row execute procedure fnFixInvoicesDefaults();
^
create table "Credits"
(
 "CrdReason" text
)
inherits ("Invoices")
;
^
create or replace function fnFixCreditsDefaults() returns trigger as
$$
begin
  if (new."InvTotal" is null) then new."InvTotal" = 0; end if;  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixCreditsDefaultsBIU
before insert or update
on "Credits"
for each row execute procedure fnFixCreditsDefaults();
^
create table "Events"
(
 "EvtDay" date not null 
)
partition by range ("EvtDay")
;
^
create table "Events2026" partition of "Events" for values from ('2026-01-01') to ('2027-01-01');
^
create table "Syncs"
(
 "SyncID" bigint,
 "SyncFinal" bigint
)
;
^
create table "SyncLogs"
(
 "SclgSync" bigint,
 "SclgAction" char(1)
)
;
^
alter table "Guids" add constraint pkGuids primary key ("GudID");
^
create  index IdxGuidsGudGuid on "Guids" ("GudGuid" );
^
create  index IdxGuidsGudParentGuid on "Guids" ("GudParentGuid" );
^
alter table "System" add constraint pkSystem primary key ("SysSection","SysIdent");
^
alter table "Syncs" add constraint pkSyncs primary key ("SyncID");
^
create or replace view "viewSyncLogs" as
select *
from "SyncLogs"
left join "Guids" on "GudGuid" = "SclgGuid"
^
create or replace function fnSyncLogsBI() returns trigger as
$$
declare
  aSync integer;
  aSyncID bigint;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  aSyncID = coalesce(procGetVar('SyncID'), '0');
  if (aSync=0) then
    select coalesce(max("SyncID"), 0) from "Syncs" into new."SclgSync";
  else
    new."SclgSync" = aSyncID;
  end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgSyncLogsAI
before insert
on "SyncLogs"
for each row execute procedure fnSyncLogsBI();
^
alter table "SyncLogs" add constraint pkSyncLogs primary key ("SclgID");
^
alter table "Items" add constraint pkItems primary key ("ItmID");
^
create  index IdxItemsItmName on "Items" ("ItmName" );
^
create unique index IdxItemsItmCode on "Items" ("ItmCode" desc);
^
create or replace function fnFixItemsSyncs() returns trigger as
$$
begin
  if (new."ItmSyncID" is null) then new."ItmSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixItemsSyncsBIU
before insert or update
on "Items"
for each row execute procedure fnFixItemsSyncs();
^
create or replace function fnItemsSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (aSync='0') then
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000010}', new."ItmCode", new."ItmSyncID", new."ItmSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."ItmSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000010}', new."ItmCode", new."ItmSyncID", new."ItmSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."ItmSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000010}', old."ItmCode", old."ItmSyncID", old."ItmSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."ItmSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."ItmSyncID";
    end if;
  end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgItemsSyncsAIUD
after insert or update or delete
on "Items"
for each row execute procedure fnItemsSyncsAIUD();
^
alter table "Lines" add constraint pkLines primary key ("LinID","LinOrder","LinYear");
^
^
alter table "Lines" add constraint fkLines foreign key ("LinOrder, LinYear") references "Orders"("OrdID,OrdYear")  on update CASCADE on delete set null;
^
alter table "Lines" add constraint fkLinItem foreign key ("LinItem") references "Items"("ItmID") on update CASCADE on delete RESTRICT;
^
alter table "Lines" add constraint fkLinOrder foreign key ("LinOrder") references "Orders"("OrdID") on delete restrict;
^
create or replace function fnFixLinesSyncs() returns trigger as
$$
begin
  if (new."LnSSyncID" is null) then new."LnSSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixLinesSyncsBIU
before insert or update
on "Lines"
for each row execute procedure fnFixLinesSyncs();
^
create or replace function fnLinesSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (aSync='0') then
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000020}', null, new."LnSSyncID", new."LnSSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."LnSSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000020}', null, new."LnSSyncID", new."LnSSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."LnSSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000020}', null, old."LnSSyncID", old."LnSSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."LnSSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."LnSSyncID";
    end if;
  end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgLinesSyncsAIUD
after insert or update or delete
on "Lines"
for each row execute procedure fnLinesSyncsAIUD();
^
alter table "Orders" add constraint pkOrders primary key ("OrdID","OrdYear");
^
create  index IdxOrdersOrdYear2 on "Orders" ("OrdYear2" );
^
create or replace function fnFixTagsSyncs() returns trigger as
$$
begin
  if (new."TagSyncID" is null) then new."TagSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixTagsSyncsBIU
before insert or update
on "Tags"
for each row execute procedure fnFixTagsSyncs();
^
create or replace function fnTagsSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (aSync='0') then
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000040}', null, new."TagSyncID", new."TagSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."TagSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000040}', null, new."TagSyncID", new."TagSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."TagSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000040}', null, old."TagSyncID", old."TagSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."TagSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."TagSyncID";
    end if;
  end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgTagsSyncsAIUD
after insert or update or delete
on "Tags"
for each row execute procedure fnTagsSyncsAIUD();
^
alter table "Docs" add constraint pkDocs primary key ("DocID");
^
alter table "Docs" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxDocsDocID on "Docs" ("DocID" );
^
alter table "Invoices" add constraint pkInvoices primary key ("DocID");
^
alter table "Invoices" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxInvoicesDocID on "Invoices" ("DocID" );
^
create index IdxDocsKind on "Docs" ("DocKind")
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
create or replace function fnFixInvoicesSyncs() returns trigger as
$$
begin
  if (new."InvSyncID" is null) then new."InvSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixInvoicesSyncsBIU
before insert or update
on "Invoices"
for each row execute procedure fnFixInvoicesSyncs();
^
create or replace function fnInvoicesSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (aSync='0') then
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000090}', null, new."InvSyncID", new."InvSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."InvSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000090}', null, new."InvSyncID", new."InvSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."InvSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000090}', null, old."InvSyncID", old."InvSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."InvSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."InvSyncID";
    end if;
  end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgInvoicesSyncsAIUD
after insert or update or delete
on "Invoices"
for each row execute procedure fnInvoicesSyncsAIUD();
^
alter table "Credits" add constraint pkCredits primary key ("DocID");
^
alter table "Credits" add constraint fkCrdReason foreign key ("CrdReason") references "Reasons"("RsnID");
^
create  index IdxCreditsCrdReason on "Credits" ("CrdReason" );
^
alter table "Credits" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxCreditsDocID on "Credits" ("DocID" );
^
create index IdxDocsKind on "Docs" ("DocKind")
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
alter table "Syncs" add constraint pkSyncs primary key ("SyncID");
^
create or replace view "viewSyncLogs" as
select *
from "SyncLogs"
left join "Guids" on "GudGuid" = "SclgGuid"
^
create or replace function fnSyncLogsBI() returns trigger as
$$
declare
  aSync integer;
  aSyncID bigint;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  aSyncID = coalesce(procGetVar('SyncID'), '0');
  if (aSync=0) then
    select coalesce(max("SyncID"), 0) from "Syncs" into new."SclgSync";
  else
    new."SclgSync" = aSyncID;
  end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgSyncLogsAI
before insert
on "SyncLogs"
for each row execute procedure fnSyncLogsBI();
^
create  index IdxSyncLogsSclgSync on "SyncLogs" ("SclgSync" );
^
create function fnStamp() returns trigger as $$ begin return new; end; $$ language plpgsql;
^
create view "viewItems" as select "ItmName" from "Items"
;
^
create trigger trgItemsNow for "Items" before insert as begin end
^
create trigger trgItemsStamp before update on "Items"
for each row execute procedure fnStamp();
^
create rule rulItemsNow as on delete to "Items" do nothing
;
^
create rule rulItemsLater as on update to "Items" do also nothing
;
^
create index "IdxItemsName" on "Items" ("ItmName")
^
create index IdxDocsKind on "Docs" ("DocKind")
^
create or replace function procFixSequences() returns void as $$
declare
  aSeq bigint;
  aSync bigint;
  aID bigint;
begin
  aSync = 0;
perform setval('SeqShared', coalesce((select max("LinID") from "Lines"), 1));
  select greatest(max("ItmSyncID"), aSync) from "Items" into aSync;
  select greatest(max("LinSyncID"), aSync) from "Lines" into aSync;
  select greatest(max("OrdSyncID"), aSync) from "Orders" into aSync;
  select greatest(max("InvSyncID"), aSync) from "Invoices" into aSync;

  select last_value from SyncSequence into aSeq;
  select greatest(max("SyncID"), max("SyncFinal"), aSync) from "Syncs" into aSync;
  if (aSync >= aSeq) then perform setval('SyncSequence', aSync); end if;
  update "Items" set "ItmSyncID" = nextval('SyncSequence') where "ItmSyncID" is null;
  update "Lines" set "LnSSyncID" = nextval('SyncSequence') where "LnSSyncID" is null;
  update "Orders" set "OrdSyncID" = nextval('SyncSequence') where "OrdSyncID" is null;
  update "Invoices" set "InvSyncID" = nextval('SyncSequence') where "InvSyncID" is null;

  select last_value from SeqGudID into aSeq;
  select max("GudID") from "Guids" into aID;
  if (aID >= aSeq) then perform setval('SeqGudID', aID); end if;

  select last_value from SyncSequence into aSeq;
  select max("SyncID") from "Syncs" into aID;
  if (aID >= aSeq) then perform setval('SyncSequence', aID); end if;

  select last_value from SeqSclgID into aSeq;
  select max("SclgID") from "SyncLogs" into aID;
  if (aID >= aSeq) then perform setval('SeqSclgID', aID); end if;

  select last_value from SeqItmID into aSeq;
  select max("ItmID") from "Items" into aID;
  if (aID >= aSeq) then perform setval('SeqItmID', aID); end if;

  select last_value from SeqShared into aSeq;
  select max("LinID") from "Lines" into aID;
  if (aID >= aSeq) then perform setval('SeqShared', aID); end if;

  select last_value from SeqOrdYear2 into aSeq;
  select max("OrdYear2") from "Orders" into aID;
  if (aID >= aSeq) then perform setval('SeqOrdYear2', aID); end if;

  select last_value from SeqDocID into aSeq;
  select max("DocID") from "Docs" into aID;
  if (aID >= aSeq) then perform setval('SeqDocID', aID); end if;
end;
$$ language plpgsql;
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 3, 'Database', 'Every', '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'System', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'Syncs', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'SyncLogs', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 22, 'Table', 'Items', '{E0000000-0000-0000-0000-000000000010}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الأصناف', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmSyncID', '01_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmSyncMaster', '02_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 10, 'Table', 'Lines', '{E0000000-0000-0000-0000-000000000020}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LnSSyncID', '01_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LnSSyncMaster', '02_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 6, 'Table', 'Orders', '{E0000000-0000-0000-0000-000000000030}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdSyncID', '01_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdSyncMaster', '02_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Tags', '{E0000000-0000-0000-0000-000000000040}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'TagSyncID', '01_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'TagSyncMaster', '02_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Scratch', '{E0000000-0000-0000-0000-000000000050}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Keep', '{E0000000-0000-0000-0000-000000000060}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'Empty', '{E0000000-0000-0000-0000-000000000070}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 8, 'Table', 'Docs', '{E0000000-0000-0000-0000-000000000080}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Invoices', '{E0000000-0000-0000-0000-000000000090}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الفواتير', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvSyncID', '01_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvSyncMaster', '02_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Credits', '{E0000000-0000-0000-0000-0000000000C0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Events', '{E0000000-0000-0000-0000-0000000000D0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 4, 'Table', 'Syncs', '{E0000000-0000-0000-0000-0000000000E0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 4, 'Table', 'SyncLogs', '{E0000000-0000-0000-0000-0000000000F0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysSection', '{28B2904F-C1CC-4D38-8223-9DE50C103857}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysIdent', '{B24383F9-B084-4348-954E-25B6C7F9E2C7}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysValue', '{E1566F28-9FAD-43EE-A92E-6F5FBAB100D6}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(250)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncID', '{93E3FF66-5D7E-4C81-8A9D-6E52307CA842}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncFinal', '{A1137DB4-8A39-4006-AF84-8A5CDCF9717F}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncGuid', '{65736327-08B5-4565-8A26-B5E946825552}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncDate', '{E2E2BC8E-B596-4073-ABDE-A45FF98BBD76}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'timestamp', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncMode', '{25AFCF56-E1C0-41CD-A7B6-83DFB947ABF8}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'smallint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgID', '{CA291305-C6D2-410E-8797-B6DCCF02C2B2}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgGuid', '{B1FEB45E-786F-420A-8DFC-58E49D4253EB}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSync', '{A41998AE-8475-446D-9773-39A9D29AC5D3}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgAction', '{A520DE1D-AE0B-4DB6-800F-B0CEDC910D50}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'char', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgCode', '{E3C3BEA5-5F94-43EB-B822-BEA8203C1FA6}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSyncID', '{DC1ED702-E64B-4129-A550-213C92818DC0}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSyncMaster', '{CAB7A7D0-2675-4469-B531-B5304A074C0B}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmID', '{E0000000-0000-0000-0000-000000000011}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', 'Id', null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmName', '{E0000000-0000-0000-0000-000000000012}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(50)', null, 'اسم الصنف', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmActive', '{E0000000-0000-0000-0000-000000000013}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bool', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmQty', '{E0000000-0000-0000-0000-000000000014}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmTotal', '{E0000000-0000-0000-0000-000000000015}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmCode', '{E0000000-0000-0000-0000-000000000016}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(20)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinID', '{E0000000-0000-0000-0000-000000000021}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinItem', '{E0000000-0000-0000-0000-000000000022}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinOrder', '{E0000000-0000-0000-0000-000000000023}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinYear', '{E0000000-0000-0000-0000-000000000024}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinDay', '{E0000000-0000-0000-0000-000000000025}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdID', '{E0000000-0000-0000-0000-000000000031}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdYear', '{E0000000-0000-0000-0000-000000000032}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdYear2', '{E0000000-0000-0000-0000-000000000033}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'TagText', '{E0000000-0000-0000-0000-000000000041}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(30)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ScrV', '{E0000000-0000-0000-0000-000000000051}', '{E0000000-0000-0000-0000-000000000050}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'KpV', '{E0000000-0000-0000-0000-000000000061}', '{E0000000-0000-0000-0000-000000000060}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'CrdReason', '{E0000000-0000-0000-0000-0000000000C1}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'text', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'EvtDay', '{E0000000-0000-0000-0000-0000000000D1}', '{E0000000-0000-0000-0000-0000000000D0}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncID', '{E0000000-0000-0000-0000-0000000000E1}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncFinal', '{E0000000-0000-0000-0000-0000000000E2}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSync', '{E0000000-0000-0000-0000-0000000000F1}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgAction', '{E0000000-0000-0000-0000-0000000000F2}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'char(1)', null, null, null);
^
---- mode slave, objects
create extension dblink;
^
create domain bool as smallint default 0
^
[Script]
create domain money as numeric(18,4);
^
create sequence SyncSequence;
^
create sequence SeqShared;
^
create sequence SyncSequence;
^
create or replace function trgFixSequence() returns trigger
as $$
declare
  --aValue bigint;
  --curValue bigint;
  tblName varchar;
  fldName varchar;
  SeqName varchar;
begin
  SeqName := TG_ARGV[0];
  fldName := TG_ARGV[1];
  tblName := TG_ARGV[2];
  execute 'select setval('''||SeqName||''', (select max('||fldName||') from '||tblName||'))';
  /*curValue := currval(SeqName);
  EXECUTE 'select $1.'||fldName into aValue using new;
  if aValue>curValue then
    aValue := setval(SeqName, aValue);
  end if;*/
  return null;
end;
$$ language plpgsql;
^
create procedure "procOne" returns (r integer) as
begin
  r = 1;
  suspend;
end
^
create sequence SeqGudID;
^
create table "Guids"
(
 "GudID" integer default nextval('SeqGudID') not null ,
 "GudInteger" integer,
 "GudVersion" integer,
 "GudClassGuid" varchar(50),
 "GudName" varchar(50),
 "GudGuid" varchar(50),
 "GudParentGuid" varchar(50),
 "GudOwnerGuid" varchar(50),
 "GudString" varchar(50),
 "GudUpgrade" varchar(50),
 "GudTitle" varchar(50),
 "GudCaption" varchar(50),
 "GudOptions" varchar(50)
)
;
^
create or replace function fnFixGuidsDefaults() returns trigger as
$$
begin
  if (new."GudID" is null) then new."GudID" = nextval('SeqGudID'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixGuidsDefaultsBIU
before insert or update
on "Guids"
for each row execute procedure fnFixGuidsDefaults();
^
create table "System"
(
 "SysSection" varchar(40) not null ,
 "SysIdent" varchar(40) not null ,
 "SysValue" varchar(250)
)
;
^
create table "Syncs"
(
 "SyncID" bigint default nextval('SyncSequence') not null ,
 "SyncFinal" bigint,
 "SyncGuid" varchar(40),
 "SyncDate" timestamp,
 "SyncMode" smallint default 0
)
;
^
create or replace function fnFixSyncsDefaults() returns trigger as
$$
begin
  if (new."SyncID" is null) then new."SyncID" = nextval('SyncSequence'); end if;  if (new."SyncMode" is null) then new."SyncMode" = 0; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixSyncsDefaultsBIU
before insert or update
on "Syncs"
for each row execute procedure fnFixSyncsDefaults();
^
create sequence SeqSclgID;
^
create table "SyncLogs"
(
 "SclgID" bigint default nextval('SeqSclgID') not null ,
 "SclgGuid" varchar(40),
 "SclgSync" bigint,
 "SclgAction" char,
 "SclgCode" varchar(40),
 "SclgSyncID" bigint,
 "SclgSyncMaster" bigint
)
;
^
create or replace function fnFixSyncLogsDefaults() returns trigger as
$$
begin
  if (new."SclgID" is null) then new."SclgID" = nextval('SeqSclgID'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixSyncLogsDefaultsBIU
before insert or update
on "SyncLogs"
for each row execute procedure fnFixSyncLogsDefaults();
^
create sequence SeqItmID;
^
create table "Items"
(
 "ItmID" integer default nextval('SeqItmID') not null ,
 "ItmName" varchar(50) not null ,
 "ItmActive" bool default 1,
 "ItmQty" integer,
 "ItmTotal" numeric(18,4),
 "ItmCode" varchar(20)
, "ItmSyncID" bigint
, "ItmSyncMaster" bigint
)
;
^
create or replace function fnFixItemsDefaults() returns trigger as
$$
begin
  if (new."ItmID" is null) then new."ItmID" = nextval('SeqItmID'); end if;  if (new."ItmActive" is null) then new."ItmActive" = 1; end if;  if (new."ItmQty" is null) or (new."ItmQty" = 0) then new."ItmQty" = 1; end if;  new."ItmTotal" = 0;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixItemsDefaultsBIU
before insert or update
on "Items"
for each row execute procedure fnFixItemsDefaults();
^
create table "Lines"
(
 "LinID" bigint default nextval('SeqShared') not null ,
 "LinItem" integer,
 "LinOrder" integer,
 "LinYear" integer,
 "LinDay" date default current_date
, "LinSyncID" bigint
, "LinSyncMaster" bigint
)
;
^
create or replace function fnFixLinesDefaults() returns trigger as
$$
begin
  if (new."LinID" is null) then new."LinID" = nextval('SeqShared'); end if;  if (new."LinDay" is null) then new."LinDay" = current_date; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixLinesDefaultsBIU
before insert or update
on "Lines"
for each row execute procedure fnFixLinesDefaults();
^
create sequence SeqOrdYear2;
^
create table "Orders"
(
 "OrdID" integer,
 "OrdYear" integer,
 "OrdYear2" integer default nextval('SeqOrdYear2') not null 
, "OrdSyncID" bigint
, "OrdSyncMaster" bigint
)
;
^
create or replace function fnFixOrdersDefaults() returns trigger as
$$
begin
  if (new."OrdYear2" is null) then new."OrdYear2" = nextval('SeqOrdYear2'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixOrdersDefaultsBIU
before insert or update
on "Orders"
for each row execute procedure fnFixOrdersDefaults();
^
create table "Tags"
(
 "TagText" varchar(30)
)
;
^
create table "Scratch"
(
 "ScrV" integer default 3
)
;
^
create or replace function fnFixScratchDefaults() returns trigger as
$$
begin
  if (new."ScrV" is null) then new."ScrV" = 3; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixScratchDefaultsBIU
before insert or update
on "Scratch"
for each row execute procedure fnFixScratchDefaults();
^
create table "Keep"
(
 "KpV" integer
)
;
^
create table "Empty"
(
)
;
^
create sequence SeqDocID;
^
create table "Docs"
(
 "DocID" integer default nextval('SeqDocID') not null ,
 "DocKind" integer default 7
)
;
^
create or replace function fnFixDocsDefaults() returns trigger as
$$
begin
  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixDocsDefaultsBIU
before insert or update
on "Docs"
for each row execute procedure fnFixDocsDefaults();
^
create table "Invoices"
(
 "InvTotal" numeric(18,4) default 0 not null 
, "InvSyncID" bigint
, "InvSyncMaster" bigint
)
inherits ("Docs")
;
^
create or replace function fnFixInvoicesDefaults() returns trigger as
$$
begin
  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;  if (new."InvTotal" is null) then new."InvTotal" = 0; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixInvoicesDefaultsBIU
before insert or update
on "Invoices"
for each row execute procedure fnFixInvoicesDefaults();
^
create table "Credits"
(
 "CrdReason" text
)
inherits ("Invoices")
;
^
create or replace function fnFixCreditsDefaults() returns trigger as
$$
begin
  if (new."InvTotal" is null) then new."InvTotal" = 0; end if;  if (new."DocID" is null) then new."DocID" = nextval('SeqDocID'); end if;  if (new."DocKind" is null) then new."DocKind" = 7; end if;
  return new;
end;
$$ language plpgsql;
^
create trigger atrgFixCreditsDefaultsBIU
before insert or update
on "Credits"
for each row execute procedure fnFixCreditsDefaults();
^
create table "Events"
(
 "EvtDay" date not null 
)
partition by range ("EvtDay")
;
^
create table "Events2026" partition of "Events" for values from ('2026-01-01') to ('2027-01-01');
^
create table "Syncs"
(
 "SyncID" bigint,
 "SyncFinal" bigint
)
;
^
create table "SyncLogs"
(
 "SclgSync" bigint,
 "SclgAction" char(1)
)
;
^
create function fnStamp() returns trigger as $$ begin return new; end; $$ language plpgsql;
^
create view "viewItems" as select "ItmName" from "Items"
;
^
create trigger trgItemsNow for "Items" before insert as begin end
^
create rule rulItemsNow as on delete to "Items" do nothing
;
^
create or replace function procFixSequences() returns void as $$
declare
  aSeq bigint;
  aSync bigint;
  aID bigint;
begin
  aSync = 0;
perform setval('SeqShared', coalesce((select max("LinID") from "Lines"), 1));
  select greatest(max("ItmSyncID"), aSync) from "Items" into aSync;
  select greatest(max("LinSyncID"), aSync) from "Lines" into aSync;
  select greatest(max("OrdSyncID"), aSync) from "Orders" into aSync;
  select greatest(max("InvSyncID"), aSync) from "Invoices" into aSync;

  select last_value from SyncSequence into aSeq;
  select greatest(max("SyncID"), max("SyncFinal"), aSync) from "Syncs" into aSync;
  if (aSync >= aSeq) then perform setval('SyncSequence', aSync); end if;
  update "Items" set "ItmSyncID" = nextval('SyncSequence') where "ItmSyncID" is null;
  update "Lines" set "LnSSyncID" = nextval('SyncSequence') where "LnSSyncID" is null;
  update "Orders" set "OrdSyncID" = nextval('SyncSequence') where "OrdSyncID" is null;
  update "Invoices" set "InvSyncID" = nextval('SyncSequence') where "InvSyncID" is null;

  select last_value from SeqGudID into aSeq;
  select max("GudID") from "Guids" into aID;
  if (aID >= aSeq) then perform setval('SeqGudID', aID); end if;

  select last_value from SyncSequence into aSeq;
  select max("SyncID") from "Syncs" into aID;
  if (aID >= aSeq) then perform setval('SyncSequence', aID); end if;

  select last_value from SeqSclgID into aSeq;
  select max("SclgID") from "SyncLogs" into aID;
  if (aID >= aSeq) then perform setval('SeqSclgID', aID); end if;

  select last_value from SeqItmID into aSeq;
  select max("ItmID") from "Items" into aID;
  if (aID >= aSeq) then perform setval('SeqItmID', aID); end if;

  select last_value from SeqShared into aSeq;
  select max("LinID") from "Lines" into aID;
  if (aID >= aSeq) then perform setval('SeqShared', aID); end if;

  select last_value from SeqOrdYear2 into aSeq;
  select max("OrdYear2") from "Orders" into aID;
  if (aID >= aSeq) then perform setval('SeqOrdYear2', aID); end if;

  select last_value from SeqDocID into aSeq;
  select max("DocID") from "Docs" into aID;
  if (aID >= aSeq) then perform setval('SeqDocID', aID); end if;
end;
$$ language plpgsql;
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 3, 'Database', 'Every', '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'System', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'Syncs', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'SyncLogs', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 22, 'Table', 'Items', '{E0000000-0000-0000-0000-000000000010}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الأصناف', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmSyncID', '01_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmSyncMaster', '02_{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 10, 'Table', 'Lines', '{E0000000-0000-0000-0000-000000000020}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LnSSyncID', '01_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LnSSyncMaster', '02_{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 6, 'Table', 'Orders', '{E0000000-0000-0000-0000-000000000030}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdSyncID', '01_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdSyncMaster', '02_{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Tags', '{E0000000-0000-0000-0000-000000000040}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'TagSyncID', '01_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'TagSyncMaster', '02_{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Scratch', '{E0000000-0000-0000-0000-000000000050}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Keep', '{E0000000-0000-0000-0000-000000000060}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Table', 'Empty', '{E0000000-0000-0000-0000-000000000070}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 8, 'Table', 'Docs', '{E0000000-0000-0000-0000-000000000080}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Invoices', '{E0000000-0000-0000-0000-000000000090}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, 'الفواتير', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvSyncID', '01_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncID', 'SyncID', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvSyncMaster', '02_{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', 'SyncMaster', 'SyncMaster', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Credits', '{E0000000-0000-0000-0000-0000000000C0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 2, 'Table', 'Events', '{E0000000-0000-0000-0000-0000000000D0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 4, 'Table', 'Syncs', '{E0000000-0000-0000-0000-0000000000E0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 4, 'Table', 'SyncLogs', '{E0000000-0000-0000-0000-0000000000F0}', null, '{E0000000-0000-0000-0000-000000000001}', null, null, null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysSection', '{28B2904F-C1CC-4D38-8223-9DE50C103857}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysIdent', '{B24383F9-B084-4348-954E-25B6C7F9E2C7}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SysValue', '{E1566F28-9FAD-43EE-A92E-6F5FBAB100D6}', '{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(250)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncID', '{93E3FF66-5D7E-4C81-8A9D-6E52307CA842}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncFinal', '{A1137DB4-8A39-4006-AF84-8A5CDCF9717F}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncGuid', '{65736327-08B5-4565-8A26-B5E946825552}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncDate', '{E2E2BC8E-B596-4073-ABDE-A45FF98BBD76}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'timestamp', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncMode', '{25AFCF56-E1C0-41CD-A7B6-83DFB947ABF8}', '{80B9A422-E698-4238-BC31-B4039EBC0545}', null, null, 'smallint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgID', '{CA291305-C6D2-410E-8797-B6DCCF02C2B2}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgGuid', '{B1FEB45E-786F-420A-8DFC-58E49D4253EB}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSync', '{A41998AE-8475-446D-9773-39A9D29AC5D3}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgAction', '{A520DE1D-AE0B-4DB6-800F-B0CEDC910D50}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'char', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgCode', '{E3C3BEA5-5F94-43EB-B822-BEA8203C1FA6}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'varchar(40)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSyncID', '{DC1ED702-E64B-4129-A550-213C92818DC0}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSyncMaster', '{CAB7A7D0-2675-4469-B531-B5304A074C0B}', '{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}', null, null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmID', '{E0000000-0000-0000-0000-000000000011}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', 'Id', null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmName', '{E0000000-0000-0000-0000-000000000012}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(50)', null, 'اسم الصنف', null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmActive', '{E0000000-0000-0000-0000-000000000013}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'bool', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmQty', '{E0000000-0000-0000-0000-000000000014}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmTotal', '{E0000000-0000-0000-0000-000000000015}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ItmCode', '{E0000000-0000-0000-0000-000000000016}', '{E0000000-0000-0000-0000-000000000010}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(20)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinID', '{E0000000-0000-0000-0000-000000000021}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinItem', '{E0000000-0000-0000-0000-000000000022}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinOrder', '{E0000000-0000-0000-0000-000000000023}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinYear', '{E0000000-0000-0000-0000-000000000024}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'LinDay', '{E0000000-0000-0000-0000-000000000025}', '{E0000000-0000-0000-0000-000000000020}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdID', '{E0000000-0000-0000-0000-000000000031}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdYear', '{E0000000-0000-0000-0000-000000000032}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'OrdYear2', '{E0000000-0000-0000-0000-000000000033}', '{E0000000-0000-0000-0000-000000000030}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'TagText', '{E0000000-0000-0000-0000-000000000041}', '{E0000000-0000-0000-0000-000000000040}', '{E0000000-0000-0000-0000-000000000001}', null, 'varchar(30)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'ScrV', '{E0000000-0000-0000-0000-000000000051}', '{E0000000-0000-0000-0000-000000000050}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'KpV', '{E0000000-0000-0000-0000-000000000061}', '{E0000000-0000-0000-0000-000000000060}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocID', '{E0000000-0000-0000-0000-000000000081}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'DocKind', '{E0000000-0000-0000-0000-000000000082}', '{E0000000-0000-0000-0000-000000000080}', '{E0000000-0000-0000-0000-000000000001}', null, 'integer', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'InvTotal', '{E0000000-0000-0000-0000-000000000091}', '{E0000000-0000-0000-0000-000000000090}', '{E0000000-0000-0000-0000-000000000001}', null, 'numeric(18,4)', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'CrdReason', '{E0000000-0000-0000-0000-0000000000C1}', '{E0000000-0000-0000-0000-0000000000C0}', '{E0000000-0000-0000-0000-000000000001}', null, 'text', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'EvtDay', '{E0000000-0000-0000-0000-0000000000D1}', '{E0000000-0000-0000-0000-0000000000D0}', '{E0000000-0000-0000-0000-000000000001}', null, 'date', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncID', '{E0000000-0000-0000-0000-0000000000E1}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SyncFinal', '{E0000000-0000-0000-0000-0000000000E2}', '{E0000000-0000-0000-0000-0000000000E0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgSync', '{E0000000-0000-0000-0000-0000000000F1}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'bigint', null, null, null);
^
insert into "Guids" ("GudInteger", "GudVersion", "GudClassGuid", "GudName", "GudGuid", "GudParentGuid", "GudOwnerGuid", "GudUpgrade", "GudString", "GudTitle", "GudCaption", "GudOptions") values (0, 0, 'Field', 'SclgAction', '{E0000000-0000-0000-0000-0000000000F2}', '{E0000000-0000-0000-0000-0000000000F0}', '{E0000000-0000-0000-0000-000000000001}', null, 'char(1)', null, null, null);
^
---- mode slave, indexes
alter table "Guids" add constraint pkGuids primary key ("GudID");
^
create  index IdxGuidsGudGuid on "Guids" ("GudGuid" );
^
create  index IdxGuidsGudParentGuid on "Guids" ("GudParentGuid" );
^
alter table "System" add constraint pkSystem primary key ("SysSection","SysIdent");
^
alter table "Syncs" add constraint pkSyncs primary key ("SyncID");
^
create or replace view "viewSyncLogs" as
select *
from "SyncLogs"
left join "Guids" on "GudGuid" = "SclgGuid"
^
create or replace function fnSyncLogsBI() returns trigger as
$$
declare
  aSync integer;
  aSyncID bigint;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  aSyncID = coalesce(procGetVar('SyncID'), '0');
  if (aSync=0) then
    select coalesce(max("SyncID"), 0) from "Syncs" into new."SclgSync";
  else
    new."SclgSync" = aSyncID;
  end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgSyncLogsAI
before insert
on "SyncLogs"
for each row execute procedure fnSyncLogsBI();
^
alter table "SyncLogs" add constraint pkSyncLogs primary key ("SclgID");
^
alter table "Items" add constraint pkItems primary key ("ItmID");
^
create  index IdxItemsItmName on "Items" ("ItmName" );
^
create unique index IdxItemsItmCode on "Items" ("ItmCode" desc);
^
create or replace function fnFixItemsSyncs() returns trigger as
$$
begin
  if (new."ItmSyncID" is null) then new."ItmSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixItemsSyncsBIU
before insert or update
on "Items"
for each row execute procedure fnFixItemsSyncs();
^
create or replace function fnItemsSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (aSync='0') then
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000010}', new."ItmCode", new."ItmSyncID", new."ItmSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."ItmSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000010}', new."ItmCode", new."ItmSyncID", new."ItmSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."ItmSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000010}', old."ItmCode", old."ItmSyncID", old."ItmSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."ItmSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."ItmSyncID";
    end if;
  end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgItemsSyncsAIUD
after insert or update or delete
on "Items"
for each row execute procedure fnItemsSyncsAIUD();
^
alter table "Lines" add constraint pkLines primary key ("LinID","LinOrder","LinYear");
^
^
alter table "Lines" add constraint fkLines foreign key ("LinOrder, LinYear") references "Orders"("OrdID,OrdYear")  on update CASCADE on delete set null;
^
alter table "Lines" add constraint fkLinItem foreign key ("LinItem") references "Items"("ItmID") on update CASCADE on delete RESTRICT;
^
alter table "Lines" add constraint fkLinOrder foreign key ("LinOrder") references "Orders"("OrdID") on delete restrict;
^
create or replace function fnFixLinesSyncs() returns trigger as
$$
begin
  if (new."LnSSyncID" is null) then new."LnSSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixLinesSyncsBIU
before insert or update
on "Lines"
for each row execute procedure fnFixLinesSyncs();
^
create or replace function fnLinesSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (aSync='0') then
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000020}', null, new."LnSSyncID", new."LnSSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."LnSSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000020}', null, new."LnSSyncID", new."LnSSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."LnSSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000020}', null, old."LnSSyncID", old."LnSSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."LnSSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."LnSSyncID";
    end if;
  end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgLinesSyncsAIUD
after insert or update or delete
on "Lines"
for each row execute procedure fnLinesSyncsAIUD();
^
alter table "Orders" add constraint pkOrders primary key ("OrdID","OrdYear");
^
create  index IdxOrdersOrdYear2 on "Orders" ("OrdYear2" );
^
create or replace function fnFixTagsSyncs() returns trigger as
$$
begin
  if (new."TagSyncID" is null) then new."TagSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixTagsSyncsBIU
before insert or update
on "Tags"
for each row execute procedure fnFixTagsSyncs();
^
create or replace function fnTagsSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (aSync='0') then
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000040}', null, new."TagSyncID", new."TagSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."TagSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000040}', null, new."TagSyncID", new."TagSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."TagSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000040}', null, old."TagSyncID", old."TagSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."TagSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."TagSyncID";
    end if;
  end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgTagsSyncsAIUD
after insert or update or delete
on "Tags"
for each row execute procedure fnTagsSyncsAIUD();
^
alter table "Docs" add constraint pkDocs primary key ("DocID");
^
alter table "Docs" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxDocsDocID on "Docs" ("DocID" );
^
alter table "Invoices" add constraint pkInvoices primary key ("DocID");
^
alter table "Invoices" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxInvoicesDocID on "Invoices" ("DocID" );
^
create index IdxDocsKind on "Docs" ("DocKind")
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
create or replace function fnFixInvoicesSyncs() returns trigger as
$$
begin
  if (new."InvSyncID" is null) then new."InvSyncID" = nextval('SyncSequence'); end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgFixInvoicesSyncsBIU
before insert or update
on "Invoices"
for each row execute procedure fnFixInvoicesSyncs();
^
create or replace function fnInvoicesSyncsAIUD() returns trigger as
$$
declare
  aSync char;
  aID bigint;
  aAction char;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  if (aSync='0') then
  if (tg_op = 'INSERT') then
    insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
    values('I', '{E0000000-0000-0000-0000-000000000090}', null, new."InvSyncID", new."InvSyncMaster");
    return new;
  elseif (tg_op = 'UPDATE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    if not exists(select 1 from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = new."InvSyncID") then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('U', '{E0000000-0000-0000-0000-000000000090}', null, new."InvSyncID", new."InvSyncMaster");
    end if;
  elseif (tg_op = 'DELETE') then
    --aID = currval('SeqSyncID');
    select coalesce(max("SyncID"), 0) from "Syncs" into aID;
    select "SclgAction" from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."InvSyncID"
    into aAction;
    if not found then
      insert into "SyncLogs"("SclgAction", "SclgGuid", "SclgCode", "SclgSyncID", "SclgSyncMaster")
      values('D', '{E0000000-0000-0000-0000-000000000090}', null, old."InvSyncID", old."InvSyncMaster");
    elseif (aAction = 'U') then
      update "SyncLogs" set "SclgAction" = 'D' where "SclgSync" = aID and "SclgSyncID" = old."InvSyncID";
    elseif (aAction = 'I') then
      delete from "SyncLogs" where "SclgSync" = aID and "SclgSyncID" = old."InvSyncID";
    end if;
  end if;
  end if;
  if (tg_op = 'DELETE') then
    return old;
  else
    return new;
  end if;
end;
$$ language plpgsql;
^
create trigger trgInvoicesSyncsAIUD
after insert or update or delete
on "Invoices"
for each row execute procedure fnInvoicesSyncsAIUD();
^
alter table "Credits" add constraint pkCredits primary key ("DocID");
^
alter table "Credits" add constraint fkCrdReason foreign key ("CrdReason") references "Reasons"("RsnID");
^
create  index IdxCreditsCrdReason on "Credits" ("CrdReason" );
^
alter table "Credits" add constraint fkDocKind foreign key ("DocKind") references "Kinds"("KndID");
^
create  index IdxCreditsDocID on "Credits" ("DocID" );
^
create index IdxDocsKind on "Docs" ("DocKind")
^
create trigger trgDocsBase before insert on "Docs" for each row execute procedure fnStamp();
^
alter table "Syncs" add constraint pkSyncs primary key ("SyncID");
^
create or replace view "viewSyncLogs" as
select *
from "SyncLogs"
left join "Guids" on "GudGuid" = "SclgGuid"
^
create or replace function fnSyncLogsBI() returns trigger as
$$
declare
  aSync integer;
  aSyncID bigint;
begin
  aSync = coalesce(procGetVar('Syncing'), '0');
  aSyncID = coalesce(procGetVar('SyncID'), '0');
  if (aSync=0) then
    select coalesce(max("SyncID"), 0) from "Syncs" into new."SclgSync";
  else
    new."SclgSync" = aSyncID;
  end if;
  return new;
end;
$$ language plpgsql;
^
create trigger trgSyncLogsAI
before insert
on "SyncLogs"
for each row execute procedure fnSyncLogsBI();
^
create  index IdxSyncLogsSclgSync on "SyncLogs" ("SclgSync" );
^
create trigger trgItemsStamp before update on "Items"
for each row execute procedure fnStamp();
^
create rule rulItemsLater as on update to "Items" do also nothing
;
^
create index "IdxItemsName" on "Items" ("ItmName")
^
create index IdxDocsKind on "Docs" ("DocKind")
^
---- constants

	sGuids                               = 'Guids';

	sGudID                               = 'GudID';
	sSeqGudID                            = 'SeqGudID';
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
	sSeqSclgID                           = 'SeqSclgID';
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
	sSeqItmID                            = 'SeqItmID';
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
	sSeqOrdYear2                         = 'SeqOrdYear2';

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
	sSeqDocID                            = 'SeqDocID';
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


	strgFixSequence                      = 'trgFixSequence';
	sprocOne                             = 'procOne';


	sfnStamp                             = 'fnStamp';


