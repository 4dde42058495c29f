-- The stock tables the closing-stock entries read, with only the columns
-- the query names, in a schema of their own that goes ahead of the firm schema.
create schema shtstock;
create table shtstock."MatClasses" ("MtcsID" integer primary key, "MtcsAccClose" integer, "MtcsAccFinal" integer,
    "MtcsAccOpen" integer);
create table shtstock."Materials" ("ElmID" integer primary key, "MatClass" integer);
create table shtstock."BilItems" ("BtmMaster" bigint, "BtmNumber" integer, "BtmBranch" integer, "BtmDate" timestamp);
create table shtstock."BtmCosts" ("BmcMaster" bigint, "BmcNumber" integer, "BmcElement" integer, "BmcStock" numeric);
insert into shtstock."MatClasses" values (7, 51, 60, 52);
insert into shtstock."Materials" values (501, 7), (502, null);
insert into shtstock."BilItems" values (8100000001, 1, 1, '2024-05-01'), (8100000001, 2, 2, '2024-06-01'),
    (8100000002, 1, 1, '2024-06-01'), (8100000003, 1, 1, '2025-02-01');
insert into shtstock."BtmCosts" values (8100000001, 1, 501, 400), (8100000001, 2, 501, 200),
    (8100000002, 1, 502, 90.25), (8100000003, 1, 501, 1000), (8100000004, 1, 501, 5);
