/*
 * Holds one macro per stock table whose expansion calls a macro given by the user of the list, so
 * a single list can become record fields, column names or other code. In this header the lists are
 * expanded into compile-time arrays of names, by a helper macro that exists just for that stretch
 * and is undefined after it. The order of the lines is shared by whatever is built from a list, so
 * moving a line moves that column everywhere. The functions declared at the end are separate from
 * the tables and turn stored codes into texts and colours.
 */
#pragma once

// The stock tables (unit stcConsts): one column table per table, and the
// column names each table adds as a constant array s<Table>Fields.
//
// A table STC_<TABLE>_COLUMNS(C) calls C(Column, Field, Type, Kind) once per
// column the table adds, in column order: the column's full name, the record
// field it fills (the name without the table's prefix; TypeFld and ClassFld
// where that would be "Type" or "Class"), the field's type (Integer, Int64,
// Money, Double, DateTime, Text, Boolean) and its kind: Ref for an id that
// names another row (the database holds none as null, which reads as 0, and a
// writer stores 0 as null), Val for any other value. The records of
// stcElements are made from these tables, as the arrays below are, so a
// column is named in one place only. The first column of a keyed table is its
// key; STC_<TABLE>_KEYED says which tables of their own are keyed.
//
// Categories, Materials and Warehouses inherit the core's Elements: their
// records open with the element columns (STC_ELEMENT_COLUMNS, the order of
// sElementsFields, core/session/vqeElements.h) and their arrays hold only
// their own columns. Units, Prices and Varieties inherit StockElements the
// same way. Units, Varieties and Categories add no column and have no array.
//
// A few columns hold another type in the database than in the record: the
// id arrays SclgItems and BinfElements and the JSON BinfTaxes are read as
// their text, the price class AmpClass (an integer) as its decimal text.

#include <array>
#include <string>
#include <string_view>

// --- the element columns the element tables open with --------------------------------------

#define STC_ELEMENT_COLUMNS(C)                                                                                         \
    C(ElmID, ID, Integer, Val)                                                                                         \
    C(ElmClassName, ClassName, Text, Val)                                                                              \
    C(ElmCode, Code, Text, Val)                                                                                        \
    C(ElmName, Name, Text, Val)                                                                                        \
    C(ElmIsBook, IsBook, Boolean, Val)                                                                                 \
    C(ElmParent, Parent, Integer, Val)                                                                                 \
    C(ElmBarcode, Barcode, Text, Val)                                                                                  \
    C(ElmRefID, RefID, Integer, Val)                                                                                   \
    C(ElmLevel, Level, Integer, Val)                                                                                   \
    C(ElmInactive, Inactive, Boolean, Val)                                                                             \
    C(ElmDepartment, Department, Integer, Ref)                                                                         \
    C(ElmInfo, Info, Text, Val)                                                                                        \
    C(ElmImage, Image, Int64, Ref)                                                                                     \
    C(ElmLocation, Location, Text, Val)                                                                                \
    C(ElmCreateDate, CreateDate, DateTime, Val)

// --- stock elements, categories, materials, classes, taxes ------------------------------------

#define STC_STOCKELEMENTS_KEYED true
// These four columns also open the records of Units, Prices and Varieties, so a column added,
// dropped or moved here shifts the later positions in those records too. Counting from 0, SelmID
// is at 0 and SelmClassName at 3, which puts the first column of an inheriting table at 4.
#define STC_STOCKELEMENTS_COLUMNS(C)                                                                                   \
    C(SelmID, ID, Integer, Val)                                                                                        \
    C(SelmName, Name, Text, Val)                                                                                       \
    C(SelmBarcode, Barcode, Text, Val)                                                                                 \
    C(SelmClassName, ClassName, Text, Val)

// Expanding this list gives no code at all, so a Units record ends after SelmClassName. The macro
// must stay defined even so, because code that names it would not compile without it. A names
// array could not be built from it: std::array with empty braces gives the compiler no element
// from which to deduce a type.
#define STC_UNITS_COLUMNS(C)

// PrcPrice is an integer marked Val, so a 0 is written as the number 0, while MtpPrice and
// AcprPrice are Ref and turn 0 into null. A condition that matches PrcPrice to one of them
// therefore needs coalesce where both may be empty. PrcRound is text, whereas BilRound in the
// bills is an amount, so the two fields cannot be assigned to each other.
#define STC_PRICES_COLUMNS(C)                                                                                          \
    C(PrcType, TypeFld, Integer, Val)                                                                                  \
    C(PrcFormula, Formula, Text, Val)                                                                                  \
    C(PrcPrice, Price, Integer, Val)                                                                                   \
    C(PrcPercent, Percent, Money, Val)                                                                                 \
    C(PrcValue, Value, Money, Val)                                                                                     \
    C(PrcRound, Round, Text, Val)

// A first column for Varieties means a line here, a names array next to the others and the column
// in the database, all in the same change. Until then the expansion is nothing and the record has
// the same four columns as a Units record.
#define STC_VARIETIES_COLUMNS(C)

// This list looks like the Units one but stands on another base: a Categories record opens with
// the fifteen Elm columns and not with the four Selm columns. Its id is therefore ElmID, and code
// written for stock elements cannot read a category by position.
#define STC_CATEGORIES_COLUMNS(C)

// The flag is the bare word true, so it works as a compile-time bool, for example as a template
// argument. It speaks of the first line of the list below, so MtcsID has to stay first as long as
// the flag is true.
#define STC_MATCLASSES_KEYED true
// Seventeen of the nineteen columns are accounts, and each of them is Ref, so an account not
// chosen is 0 in the record and null in the table. In SQL the classes without a sale account are
// found with "MtcsAccSale" is null; a test for = 0 finds none of them, because null compared with
// 0 is not true.
#define STC_MATCLASSES_COLUMNS(C)                                                                                      \
    C(MtcsID, ID, Integer, Val)                                                                                        \
    C(MtcsName, Name, Text, Val)                                                                                       \
    C(MtcsAccBuy, AccBuy, Integer, Ref)                                                                                \
    C(MtcsAccSale, AccSale, Integer, Ref)                                                                              \
    C(MtcsAccRejectBuy, AccRejectBuy, Integer, Ref)                                                                    \
    C(MtcsAccRejectSale, AccRejectSale, Integer, Ref)                                                                  \
    C(MtcsAccMaterial, AccMaterial, Integer, Ref)                                                                      \
    C(MtcsAccRawMaterial, AccRawMaterial, Integer, Ref)                                                                \
    C(MtcsAccProductMaterial, AccProductMaterial, Integer, Ref)                                                        \
    C(MtcsAccDiscount, AccDiscount, Integer, Ref)                                                                      \
    C(MtcsAccReconcile, AccReconcile, Integer, Ref)                                                                    \
    C(MtcsAccTax, AccTax, Integer, Ref)                                                                                \
    C(MtcsAccFees, AccFees, Integer, Ref)                                                                              \
    C(MtcsAccExpense, AccExpense, Integer, Ref)                                                                        \
    C(MtcsAccOperating, AccOperating, Integer, Ref)                                                                    \
    C(MtcsAccOpen, AccOpen, Integer, Ref)                                                                              \
    C(MtcsAccClose, AccClose, Integer, Ref)                                                                            \
    C(MtcsAccFinal, AccFinal, Integer, Ref)                                                                            \
    C(MtcsAccSaleCost, AccSaleCost, Integer, Ref)

// MtxID is the key this flag stands for. STC_MTCSTAXES_KEYED differs from it by two letters and
// holds the opposite value, so take care which of the two is passed on.
#define STC_MATTAXES_KEYED true
// Just the prefix Mtx is cut to get the field, which leaves both Code and TaxCode, and both Name
// and TaxName, in one record. They are separate columns, so assigning one of a pair does not fill
// the other. MtxAccount and MtxAccReturn are likewise two independent references, and either may
// be null while the other is set.
#define STC_MATTAXES_COLUMNS(C)                                                                                        \
    C(MtxID, ID, Integer, Val)                                                                                         \
    C(MtxDirection, Direction, Integer, Val)                                                                           \
    C(MtxCode, Code, Text, Val)                                                                                        \
    C(MtxName, Name, Text, Val)                                                                                        \
    C(MtxRate, Rate, Money, Val)                                                                                       \
    C(MtxAccount, Account, Integer, Ref)                                                                               \
    C(MtxAccReturn, AccReturn, Integer, Ref)                                                                           \
    C(MtxRegion, Region, Integer, Ref)                                                                                 \
    C(MtxTaxCode, TaxCode, Text, Val)                                                                                  \
    C(MtxTaxName, TaxName, Text, Val)                                                                                  \
    C(MtxTaxExemption, TaxExemption, Text, Val)

// False here means that MstxMaster must not be used as a row's id. Pointing at one row takes
// MstxMaster and MstxTax together; an update or a delete by MstxMaster alone reaches each row that
// has that master.
#define STC_MTCSTAXES_KEYED false
// Both ids are Val, so they are written as plain numbers even when they are 0, and a missing id
// does not turn into null here. MstxRate has the same type as MtxRate in the taxes table, so a
// rate can be copied between the two records without conversion.
#define STC_MTCSTAXES_COLUMNS(C)                                                                                       \
    C(MstxMaster, Master, Integer, Val)                                                                                \
    C(MstxTax, Tax, Integer, Val)                                                                                      \
    C(MstxRate, Rate, Money, Val)

// The record puts the fifteen element columns before these fourteen. Counting from 0, MatCategory
// is therefore at 0 in the names array but at 15 in the record, and MatVolumetric is at 13 and at
// 28. MatCostWay is Val, so 0 is stored as 0, and CostWayNames turns it into "WA" like any value
// other than 1 and 2. MatxxxDepartment keeps its odd field name because the inherited columns
// already have a field called Department.
#define STC_MATERIALS_COLUMNS(C)                                                                                       \
    C(MatCategory, Category, Integer, Ref)                                                                             \
    C(MatClass, ClassFld, Integer, Ref)                                                                                \
    C(MatIsAsset, IsAsset, Boolean, Val)                                                                               \
    C(MatIsSerial, IsSerial, Boolean, Val)                                                                             \
    C(MatIsQntPrices, IsQntPrices, Boolean, Val)                                                                       \
    C(MatMinBalance, MinBalance, Money, Val)                                                                           \
    C(MatMaxBalance, MaxBalance, Money, Val)                                                                           \
    C(MatCostWay, CostWay, Integer, Val)                                                                               \
    C(MatAccTax, AccTax, Integer, Ref)                                                                                 \
    C(MatTaxRate, TaxRate, Money, Val)                                                                                 \
    C(MatIsBatch, IsBatch, Boolean, Val)                                                                               \
    C(MatxxxDepartment, xxxDepartment, Int64, Val)                                                                     \
    C(MatDiscountRate, DiscountRate, Money, Val)                                                                       \
    C(MatVolumetric, Volumetric, Money, Val)

// Unlike Materials, this table does not open with the element columns: it has a key of its own,
// MtsID, and the list below is the whole record.
#define STC_MATSERVICES_KEYED true
// The four columns after the key have partners of the same name and type in Materials, but the
// order differs: here the class comes before the category, there the category comes first. Copy
// between the two records by field name and never by position, or the two ids change places
// without a type error.
#define STC_MATSERVICES_COLUMNS(C)                                                                                     \
    C(MtsID, ID, Integer, Val)                                                                                         \
    C(MtsClass, ClassFld, Integer, Ref)                                                                                \
    C(MtsCategory, Category, Integer, Ref)                                                                             \
    C(MtsDiscountRate, DiscountRate, Money, Val)                                                                       \
    C(MtsVolumetric, Volumetric, Money, Val)

// The first column is the element's id and not an id of the row, so the list stays marked as not
// keyed although MttElement looks like a key.
#define STC_MATTOTALS_KEYED false
// The amounts come as two debit and credit pairs, one plain and one with Lock in the name, and
// there is no column for their difference. A reader that wants it has to subtract: a debit of 120
// and a credit of 45 differ by 75. The last two columns are the same limits as in Materials, with
// the same field names and type.
#define STC_MATTOTALS_COLUMNS(C)                                                                                       \
    C(MttElement, Element, Integer, Val)                                                                               \
    C(MttDebit, Debit, Money, Val)                                                                                     \
    C(MttCredit, Credit, Money, Val)                                                                                   \
    C(MttLockDebit, LockDebit, Money, Val)                                                                             \
    C(MttLockCredit, LockCredit, Money, Val)                                                                           \
    C(MttMinBalance, MinBalance, Money, Val)                                                                           \
    C(MttMaxBalance, MaxBalance, Money, Val)

// MtdNumber stands first, so code that expects the element in the first column, as it is in
// MatTotals, would read a line number here.
#define STC_MATDISCOUNTS_KEYED false
// MtdElement is Ref, while the element ids of MatTotals, MatUnits and MatBarcodes are Val. A
// discount row without an element therefore holds null, and an inner join to the materials leaves
// that row out; a left join keeps it.
#define STC_MATDISCOUNTS_COLUMNS(C)                                                                                    \
    C(MtdNumber, Number, Integer, Val)                                                                                 \
    C(MtdElement, Element, Integer, Ref)                                                                               \
    C(MtdDiscountRate, DiscountRate, Money, Val)

// MtuElement and MtuNumber together pick a row. The unit itself is no help as an id, since
// MtuUnity is a reference that may be null.
#define STC_MATUNITS_KEYED false
// MtuExchange is Money, while the unit sizes on bill lines and supplier prices (BtmUntSize,
// MspUntSize) are Double. Passing a size from this table to one of those changes its type, so two
// sizes should not be compared for exact equality after a calculation. MtuIsBase is a plain flag,
// and nothing in this list keeps two units of one element from both having it set.
#define STC_MATUNITS_COLUMNS(C)                                                                                        \
    C(MtuElement, Element, Integer, Val)                                                                               \
    C(MtuNumber, Number, Integer, Val)                                                                                 \
    C(MtuUnity, Unity, Integer, Ref)                                                                                   \
    C(MtuExchange, Exchange, Money, Val)                                                                               \
    C(MtuIsBase, IsBase, Boolean, Val)

// --- warehouses and scales ----------------------------------------------------------------------

#define STC_WAREHOUSES_COLUMNS(C)                                                                                      \
    C(WhrDenyNegativeBalances, DenyNegativeBalances, Boolean, Val)                                                     \
    C(WhrBranch, Branch, Integer, Ref)                                                                                 \
    C(WhrIsBroker, IsBroker, Boolean, Val)

// A row belongs to an element and a warehouse together, so neither column alone is its key.
#define STC_MATWHRTOTALS_KEYED false
// The four amounts have the same field names, types and order as in MatBatTotals, and the two
// lists differ in the prefix and in the second column, a warehouse here and a batch there. Code
// that reads by position would accept either table without complaint, so check the table name and
// not the shape of the row.
#define STC_MATWHRTOTALS_COLUMNS(C)                                                                                    \
    C(MhtElement, Element, Integer, Val)                                                                               \
    C(MhtWarehouse, Warehouse, Integer, Val)                                                                           \
    C(MhtDebit, Debit, Money, Val)                                                                                     \
    C(MhtCredit, Credit, Money, Val)                                                                                   \
    C(MhtLockDebit, LockDebit, Money, Val)                                                                             \
    C(MhtLockCredit, LockCredit, Money, Val)

// As with the totals per warehouse, element and warehouse are needed together to find one row of
// limits.
#define STC_MATWHRLIMITS_KEYED false
// The table stores two limits and no state, so the numbers that MWLStateNames and MWLStateColors
// take (1, 2, -1 and the rest) must be worked out by their caller. MwlMin and MwlMax are Val, so a
// limit of 0 goes into the database as the number 0 and does not become null.
#define STC_MATWHRLIMITS_COLUMNS(C)                                                                                    \
    C(MwlElement, Element, Integer, Val)                                                                               \
    C(MwlWarehouse, Warehouse, Integer, Val)                                                                           \
    C(MwlMin, Min, Money, Val)                                                                                         \
    C(MwlMax, Max, Money, Val)

// Element and batch together find a row here; the first column alone covers each batch of the
// element.
#define STC_MATBATTOTALS_KEYED false
// MbtBatch is Val, but BtmBatch on the bill lines is Ref. A line without a batch therefore holds
// null where a totals row without one would hold 0, and joining the two columns with a plain =
// does not bring such rows together. Compare coalesce("BtmBatch", 0) with "MbtBatch" if they are
// to meet.
#define STC_MATBATTOTALS_COLUMNS(C)                                                                                    \
    C(MbtElement, Element, Integer, Val)                                                                               \
    C(MbtBatch, Batch, Integer, Val)                                                                                   \
    C(MbtDebit, Debit, Money, Val)                                                                                     \
    C(MbtCredit, Credit, Money, Val)                                                                                   \
    C(MbtLockDebit, LockDebit, Money, Val)                                                                             \
    C(MbtLockCredit, LockCredit, Money, Val)

// The key is SclsID. The code below it is ordinary text and does not serve as the key.
#define STC_SCALES_KEYED true
// SclsCode is text, so a code keeps its leading zeros and "07" and "7" are two different codes.
// For the same reason codes sort as text, with "10" before "9". A caller holding a number has to
// bring it to the stored spelling before it compares.
#define STC_SCALES_COLUMNS(C)                                                                                          \
    C(SclsID, ID, Integer, Val)                                                                                        \
    C(SclsName, Name, Text, Val)                                                                                       \
    C(SclsCode, Code, Text, Val)                                                                                       \
    C(SclsParser, Parser, Text, Val)

// SclgID is the key. The prefix Sclg differs from the Scls of the scales by its last letter, which
// is easy to misread in a query that uses both tables.
#define STC_SCLSGROUPS_KEYED true
// SclgItems is an id array in the database but text in the record. PostgreSQL writes the ids 3 and
// 7 as {3,7} and an empty array as {}, so testing the field for an empty string does not detect a
// group without items. Text written back must keep the same form, or the database rejects it as an
// array.
#define STC_SCLSGROUPS_COLUMNS(C)                                                                                      \
    C(SclgID, ID, Integer, Val)                                                                                        \
    C(SclgName, Name, Text, Val)                                                                                       \
    C(SclgItems, Items, Text, Val)

// --- bills ------------------------------------------------------------------------------------

#define STC_BILLS_KEYED true
// Fourteen of these columns are references, and joining the bills to the tables behind them needs
// left joins, since an inner join on a null such as an unset BilToWarehouse drops the whole bill.
// One pair of amounts, BilCurDebit and BilCurCredit, stands before the currency and its Equ, and
// the pair without Cur stands after them; the types are the same, so the compiler does not notice
// a mix-up. BilMunNumber is text and sorts as text: "10" comes before "9".
#define STC_BILLS_COLUMNS(C)                                                                                           \
    C(BilID, ID, Int64, Val)                                                                                           \
    C(BilSession, Session, Int64, Ref)                                                                                 \
    C(BilJournal, Journal, Int64, Ref)                                                                                 \
    C(BilMuniment, Muniment, Integer, Ref)                                                                             \
    C(BilMunNumber, MunNumber, Text, Val)                                                                              \
    C(BilDate, Date, DateTime, Val)                                                                                    \
    C(BilAccMaterial, AccMaterial, Integer, Ref)                                                                       \
    C(BilAccRaw, AccRaw, Integer, Ref)                                                                                 \
    C(BilAccount, Account, Integer, Ref)                                                                               \
    C(BilWarehouse, Warehouse, Integer, Ref)                                                                           \
    C(BilToWarehouse, ToWarehouse, Integer, Ref)                                                                       \
    C(BilBranch, Branch, Integer, Ref)                                                                                 \
    C(BilToBranch, ToBranch, Integer, Ref)                                                                             \
    C(BilSubAccount, SubAccount, Integer, Ref)                                                                         \
    C(BilAccDealer, AccDealer, Integer, Ref)                                                                           \
    C(BilRefID, RefID, Int64, Ref)                                                                                     \
    C(BilCurDebit, CurDebit, Money, Val)                                                                               \
    C(BilCurCredit, CurCredit, Money, Val)                                                                             \
    C(BilCur, Cur, Integer, Ref)                                                                                       \
    C(BilEqu, Equ, Double, Val)                                                                                        \
    C(BilDebit, Debit, Money, Val)                                                                                     \
    C(BilCredit, Credit, Money, Val)                                                                                   \
    C(BilIsHold, IsHold, Boolean, Val)                                                                                 \
    C(BilDiscountRate, DiscountRate, Money, Val)                                                                       \
    C(BilDiscount, Discount, Money, Val)                                                                               \
    C(BilCommission, Commission, Money, Val)                                                                           \
    C(BilRound, Round, Money, Val)                                                                                     \
    C(BilIsLocked, IsLocked, Boolean, Val)                                                                             \
    C(BilCount, Count, Integer, Val)                                                                                   \
    C(BilNote, Note, Text, Val)                                                                                        \
    C(BilDoc, Doc, Text, Val)                                                                                          \
    C(BilCost, Cost, Money, Val)                                                                                       \
    C(BilRefUID, RefUID, Text, Val)                                                                                    \
    C(BilCreateDate, CreateDate, DateTime, Val)

// A line has no id of its own: BtmMaster together with BtmNumber leads to it. BtmMaster has the
// same Int64 type as BilID and must not be narrowed on the way.
#define STC_BILITEMS_KEYED false
// Each of these macros is one logical line joined by backslashes, so a // comment put between two
// columns would swallow the columns after it, and a missing backslash would end the list early.
// Mind the types as well: BtmDiscount, BtmIncrement and their rates are Double, while BtmTax and
// BtmBilDiscount, and BilDiscount in the bills, are Money. BtmBilDiscount becomes the field
// BilDiscount, which is also the full name of a column of Bills.
#define STC_BILITEMS_COLUMNS(C)                                                                                        \
    C(BtmMaster, Master, Int64, Val)                                                                                   \
    C(BtmNumber, Number, Integer, Val)                                                                                 \
    C(BtmFace, Face, Integer, Val)                                                                                     \
    C(BtmMuniment, Muniment, Integer, Ref)                                                                             \
    C(BtmDate, Date, DateTime, Val)                                                                                    \
    C(BtmWarehouse, Warehouse, Integer, Ref)                                                                           \
    C(BtmAccount, Account, Integer, Ref)                                                                               \
    C(BtmBranch, Branch, Integer, Ref)                                                                                 \
    C(BtmBatch, Batch, Integer, Ref)                                                                                   \
    C(BtmSubAccount, SubAccount, Integer, Ref)                                                                         \
    C(BtmBarcode, Barcode, Text, Val)                                                                                  \
    C(BtmElement, Element, Integer, Ref)                                                                               \
    C(BtmUnity, Unity, Integer, Ref)                                                                                   \
    C(BtmCategory, Category, Integer, Ref)                                                                             \
    C(BtmVariety, Variety, Integer, Ref)                                                                               \
    C(BtmQnt, Qnt, Money, Val)                                                                                         \
    C(BtmUntSize, UntSize, Double, Val)                                                                                \
    C(BtmDebit, Debit, Money, Val)                                                                                     \
    C(BtmCredit, Credit, Money, Val)                                                                                   \
    C(BtmPrice, Price, Double, Val)                                                                                    \
    C(BtmCur, Cur, Integer, Ref)                                                                                       \
    C(BtmEqu, Equ, Double, Val)                                                                                        \
    C(BtmTaxRate, TaxRate, Money, Val)                                                                                 \
    C(BtmTax, Tax, Money, Val)                                                                                         \
    C(BtmDiscountRate, DiscountRate, Double, Val)                                                                      \
    C(BtmDiscount, Discount, Double, Val)                                                                              \
    C(BtmIncrementRate, IncrementRate, Double, Val)                                                                    \
    C(BtmIncrement, Increment, Double, Val)                                                                            \
    C(BtmCurTotal, CurTotal, Money, Val)                                                                               \
    C(BtmTotal, Total, Money, Val)                                                                                     \
    C(BtmKind, Kind, Integer, Val)                                                                                     \
    C(BtmNote, Note, Text, Val)                                                                                        \
    C(BtmIsService, IsService, Boolean, Val)                                                                           \
    C(BtmIsAuto, IsAuto, Boolean, Val)                                                                                 \
    C(BtmBilDiscount, BilDiscount, Money, Val)                                                                         \
    C(BtmFactor, Factor, Money, Val)                                                                                   \
    C(BtmSumFactor, SumFactor, Money, Val)

// BinfMaster is an Int64 like BilID, but it is not marked as a key, so code driven by the flag has
// to be told which column to search by.
#define STC_BILINFO_KEYED false
// Count, tax, debit and credit appear three times: plain, with Btm and with Mat, the last group
// followed by a factor. Because just Binf is cut, the fields BtmTax, BtmDebit and BtmCredit have
// the very names of columns in BilItems, so a text search for them finds both. BinfElements and
// BinfTaxes hold the text of an array and of a JSON value; parse them before use and do not
// compare them as strings, since equal JSON values may be spelled differently.
#define STC_BILINFO_COLUMNS(C)                                                                                         \
    C(BinfMaster, Master, Int64, Val)                                                                                  \
    C(BinfEqu, Equ, Double, Val)                                                                                       \
    C(BinfCost, Cost, Money, Val)                                                                                      \
    C(BinfCount, Count, Integer, Val)                                                                                  \
    C(BinfTax, Tax, Money, Val)                                                                                        \
    C(BinfDebit, Debit, Money, Val)                                                                                    \
    C(BinfCredit, Credit, Money, Val)                                                                                  \
    C(BinfBtmCount, BtmCount, Integer, Val)                                                                            \
    C(BinfBtmTax, BtmTax, Money, Val)                                                                                  \
    C(BinfBtmDebit, BtmDebit, Money, Val)                                                                              \
    C(BinfBtmCredit, BtmCredit, Money, Val)                                                                            \
    C(BinfMatCount, MatCount, Integer, Val)                                                                            \
    C(BinfMatTax, MatTax, Money, Val)                                                                                  \
    C(BinfMatDebit, MatDebit, Money, Val)                                                                              \
    C(BinfMatCredit, MatCredit, Money, Val)                                                                            \
    C(BinfMatFactor, MatFactor, Money, Val)                                                                            \
    C(BinfElements, Elements, Text, Val)                                                                               \
    C(BinfTaxes, Taxes, Text, Val)                                                                                     \
    C(BinfEditDate, EditDate, DateTime, Val)                                                                           \
    C(BinfMunDebit, MunDebit, Money, Val)                                                                              \
    C(BinfMunCredit, MunCredit, Money, Val)

// Three columns, BtsMaster, BtsNumber and BtsIndex, are needed to reach one row; the first two
// alone may match several.
#define STC_BTMSERIALS_KEYED false
// The serial is kept twice, as text in BtsSerial and as a reference in BtsSerialID. The reference
// may be null while the text is filled, so a join through BtsSerialID can miss rows that a search
// by text finds. BtsMaster and BtsNumber have the same types as BtmMaster and BtmNumber.
#define STC_BTMSERIALS_COLUMNS(C)                                                                                      \
    C(BtsMaster, Master, Int64, Val)                                                                                   \
    C(BtsNumber, Number, Integer, Val)                                                                                 \
    C(BtsIndex, Index, Integer, Val)                                                                                   \
    C(BtsSerial, Serial, Text, Val)                                                                                    \
    C(BtsSerialID, SerialID, Int64, Ref)

// BtxTax is part of what tells rows apart, next to the master and the number, so the first column
// does not serve as a key.
#define STC_BTMTAXES_KEYED false
// Two taxes on one line take two rows with the same BtxMaster and BtxNumber. Joining them to the
// bill lines then repeats the line: a BtmTotal of 100 summed after the join gives 200. Add up the
// taxes per line first, and join the result.
#define STC_BTMTAXES_COLUMNS(C)                                                                                        \
    C(BtxMaster, Master, Int64, Val)                                                                                   \
    C(BtxNumber, Number, Integer, Val)                                                                                 \
    C(BtxTax, Tax, Integer, Val)                                                                                       \
    C(BtxTaxRate, TaxRate, Money, Val)                                                                                 \
    C(BtxTaxValue, TaxValue, Money, Val)

// The rows are not keyed by an id, and the list also has a date and an integer serial, so state
// the order wanted in a query and do not rely on the order in which rows come back.
#define STC_BTMCOSTS_KEYED false
// Debit, credit, stock and profit each have a second column with Sum in its name, and there is a
// further pair with Total. These ten are all Money, so exchanging two of them compiles and just
// gives wrong figures. BmcPrice is Money although BtmPrice on the bill line is Double, so the two
// may differ after rounding. BmcSerial is a number, unlike the text BtsSerial, and BmcStack is
// text.
#define STC_BTMCOSTS_COLUMNS(C)                                                                                        \
    C(BmcMaster, Master, Int64, Val)                                                                                   \
    C(BmcNumber, Number, Integer, Val)                                                                                 \
    C(BmcBranch, Branch, Integer, Ref)                                                                                 \
    C(BmcWarehouse, Warehouse, Integer, Ref)                                                                           \
    C(BmcElement, Element, Integer, Ref)                                                                               \
    C(BmcDate, Date, DateTime, Val)                                                                                    \
    C(BmcDebit, Debit, Money, Val)                                                                                     \
    C(BmcCredit, Credit, Money, Val)                                                                                   \
    C(BmcSumDebit, SumDebit, Money, Val)                                                                               \
    C(BmcSumCredit, SumCredit, Money, Val)                                                                             \
    C(BmcPrice, Price, Money, Val)                                                                                     \
    C(BmcTotalDebit, TotalDebit, Money, Val)                                                                           \
    C(BmcTotalCredit, TotalCredit, Money, Val)                                                                         \
    C(BmcCost, Cost, Money, Val)                                                                                       \
    C(BmcStock, Stock, Money, Val)                                                                                     \
    C(BmcSumStock, SumStock, Money, Val)                                                                               \
    C(BmcProfit, Profit, Money, Val)                                                                                   \
    C(BmcSumProfit, SumProfit, Money, Val)                                                                             \
    C(BmcSerial, Serial, Integer, Val)                                                                                 \
    C(BmcStack, Stack, Text, Val)

// Unlike the other Btm tables in this group, a row here has an id of its own, BapID, ahead of its
// master, number and index.
#define STC_BTMAUTOPROD_KEYED true
// With BapID in front, BapMaster is at position 1 and not at 0 as in the other detail lists, so
// code that reads the master by position needs its own case here. BapDiscount and BapIncrement are
// Money where the bill line has Double, and BapSize is Money where BtmUntSize is Double. BapLink
// is an Int64 reference and is null when it is not set.
#define STC_BTMAUTOPROD_COLUMNS(C)                                                                                     \
    C(BapID, ID, Int64, Val)                                                                                           \
    C(BapMaster, Master, Int64, Val)                                                                                   \
    C(BapNumber, Number, Integer, Val)                                                                                 \
    C(BapIndex, Index, Integer, Val)                                                                                   \
    C(BapElement, Element, Integer, Ref)                                                                               \
    C(BapDate, Date, DateTime, Val)                                                                                    \
    C(BapWarehouse, Warehouse, Integer, Ref)                                                                           \
    C(BapToWarehouse, ToWarehouse, Integer, Ref)                                                                       \
    C(BapUnity, Unity, Integer, Ref)                                                                                   \
    C(BapCategory, Category, Integer, Ref)                                                                             \
    C(BapVariety, Variety, Integer, Ref)                                                                               \
    C(BapQnt, Qnt, Money, Val)                                                                                         \
    C(BapSize, Size, Money, Val)                                                                                       \
    C(BapPrice, Price, Money, Val)                                                                                     \
    C(BapTaxRate, TaxRate, Money, Val)                                                                                 \
    C(BapTax, Tax, Money, Val)                                                                                         \
    C(BapDiscountRate, DiscountRate, Double, Val)                                                                      \
    C(BapDiscount, Discount, Money, Val)                                                                               \
    C(BapIncrementRate, IncrementRate, Double, Val)                                                                    \
    C(BapIncrement, Increment, Money, Val)                                                                             \
    C(BapLink, Link, Int64, Ref)

// No column is a key, and the first one is a reference that may be null, so a row is best found by
// BiplBill or BiplSession together with other values.
#define STC_BILINTERNALPAYLOG_KEYED false
// BiplMuniment and BiplPayMuniment are two separate ids of the same type, so a query that looks up
// both has to join the same table twice under two aliases. BiplValue and BiplPay are two stored
// amounts; no column holds what is left between them, so a value of 100 with a pay of 60 leaves a
// reader to work out the 40.
#define STC_BILINTERNALPAYLOG_COLUMNS(C)                                                                               \
    C(BiplMuniment, Muniment, Integer, Ref)                                                                            \
    C(BiplBill, Bill, Int64, Ref)                                                                                      \
    C(BiplSession, Session, Int64, Ref)                                                                                \
    C(BiplValue, Value, Money, Val)                                                                                    \
    C(BiplPay, Pay, Money, Val)                                                                                        \
    C(BiplPayMuniment, PayMuniment, Integer, Ref)                                                                      \
    C(BiplCreateDate, CreateDate, DateTime, Val)

// --- reconcilement, barcode lists, printers, user options, bill notes --------------------------

#define STC_STCRECONCILEMENT_KEYED true
// ScrWarehouse is Val although BilWarehouse in the bills is Ref: an unset warehouse is the number
// 0 here and null there, so one where clause does not serve both tables. ScrBilID and ScrVouID
// lose just Scr and become the fields BilID and VouID, beside the record's own ID. ScrID, ScrBilID
// and ScrVouID are all Int64, so the compiler does not catch one passed for another.
#define STC_STCRECONCILEMENT_COLUMNS(C)                                                                                \
    C(ScrID, ID, Int64, Val)                                                                                           \
    C(ScrJournal, Journal, Int64, Ref)                                                                                 \
    C(ScrMuniment, Muniment, Integer, Ref)                                                                             \
    C(ScrMunNumber, MunNumber, Text, Val)                                                                              \
    C(ScrName, Name, Text, Val)                                                                                        \
    C(ScrWarehouse, Warehouse, Integer, Val)                                                                           \
    C(ScrAccount, Account, Integer, Ref)                                                                               \
    C(ScrAccMaterial, AccMaterial, Integer, Ref)                                                                       \
    C(ScrBranch, Branch, Integer, Ref)                                                                                 \
    C(ScrAccRaw, AccRaw, Integer, Ref)                                                                                 \
    C(ScrSubAccount, SubAccount, Integer, Ref)                                                                         \
    C(ScrDate, Date, DateTime, Val)                                                                                    \
    C(ScrSession, Session, Int64, Ref)                                                                                 \
    C(ScrNote, Note, Text, Val)                                                                                        \
    C(ScrCreateDate, CreateDate, DateTime, Val)                                                                        \
    C(ScrCurDebit, CurDebit, Money, Val)                                                                               \
    C(ScrCurCredit, CurCredit, Money, Val)                                                                             \
    C(ScrCur, Cur, Integer, Ref)                                                                                       \
    C(ScrEqu, Equ, Double, Val)                                                                                        \
    C(ScrDebit, Debit, Money, Val)                                                                                     \
    C(ScrCredit, Credit, Money, Val)                                                                                   \
    C(ScrAccDealer, AccDealer, Integer, Ref)                                                                           \
    C(ScrDoc, Doc, Text, Val)                                                                                          \
    C(ScrBilID, BilID, Int64, Ref)                                                                                     \
    C(ScrVouID, VouID, Int64, Ref)                                                                                     \
    C(ScrIsFull, IsFull, Boolean, Val)

// SrtmMaster and SrtmNumber together lead to one row of this table.
#define STC_SCRITEMS_KEYED false
// The prefix is Srtm although the list is called SCRITEMS, and Scr belongs to the table of the
// list before it. SrtmAccount is the one reference among the eight columns; master and number are
// plain values. SrtmDate and SrtmCreateDate have the same type, so take care which one a filter by
// period uses.
#define STC_SCRITEMS_COLUMNS(C)                                                                                        \
    C(SrtmMaster, Master, Int64, Val)                                                                                  \
    C(SrtmNumber, Number, Integer, Val)                                                                                \
    C(SrtmDate, Date, DateTime, Val)                                                                                   \
    C(SrtmAccount, Account, Integer, Ref)                                                                              \
    C(SrtmName, Name, Text, Val)                                                                                       \
    C(SrtmNote, Note, Text, Val)                                                                                       \
    C(SrtmDoc, Doc, Text, Val)                                                                                         \
    C(SrtmCreateDate, CreateDate, DateTime, Val)

// A third number, StmatIndex, is needed next to the master and the number to reach a single row.
#define STC_SRTMMATERIALS_KEYED false
// StmatMaster and StmatNumber have the types of SrtmMaster and SrtmNumber, so the two tables can
// be joined on both at once; joining on the master alone would pair each material with each item
// of that master, and 3 items with 4 materials would give 12 rows. Quantities are kept beside a
// debit and a credit, and there is no price or total column.
#define STC_SRTMMATERIALS_COLUMNS(C)                                                                                   \
    C(StmatMaster, Master, Int64, Val)                                                                                 \
    C(StmatNumber, Number, Integer, Val)                                                                               \
    C(StmatIndex, Index, Integer, Val)                                                                                 \
    C(StmatBarcode, Barcode, Text, Val)                                                                                \
    C(StmatElement, Element, Integer, Ref)                                                                             \
    C(StmatUnity, Unity, Integer, Ref)                                                                                 \
    C(StmatCategory, Category, Integer, Ref)                                                                           \
    C(StmatVariety, Variety, Integer, Ref)                                                                             \
    C(StmatQnt, Qnt, Money, Val)                                                                                       \
    C(StmatSize, Size, Money, Val)                                                                                     \
    C(StmatDebit, Debit, Money, Val)                                                                                   \
    C(StmatCredit, Credit, Money, Val)                                                                                 \
    C(StmatNote, Note, Text, Val)

// There is no index column here, so master and number are what a row is found by.
#define STC_SRECMATERIALS_KEYED false
// Scmat is one letter away from the Stmat of the list before it, and many field names are the same
// in both. ScmatQnt, ScmatInvQnt and ScmatDiffQnt are three stored values, and so are the price
// and the total: nothing here derives one from another. Code that changes one of them has to write
// the values that depend on it in the same step, or the row contradicts itself.
#define STC_SRECMATERIALS_COLUMNS(C)                                                                                   \
    C(ScmatMaster, Master, Int64, Val)                                                                                 \
    C(ScmatNumber, Number, Integer, Val)                                                                               \
    C(ScmatElement, Element, Integer, Ref)                                                                             \
    C(ScmatUnity, Unity, Integer, Ref)                                                                                 \
    C(ScmatCategory, Category, Integer, Ref)                                                                           \
    C(ScmatVariety, Variety, Integer, Ref)                                                                             \
    C(ScmatQnt, Qnt, Money, Val)                                                                                       \
    C(ScmatSize, Size, Money, Val)                                                                                     \
    C(ScmatInvQnt, InvQnt, Money, Val)                                                                                 \
    C(ScmatDiffQnt, DiffQnt, Money, Val)                                                                               \
    C(ScmatPrice, Price, Money, Val)                                                                                   \
    C(ScmatTotal, Total, Money, Val)                                                                                   \
    C(ScmatNote, Note, Text, Val)

// MrgID is the key. The Mbr in the table's name is not its column prefix: the Mbr columns belong
// to MatBarcodes.
#define STC_MBRGROUPS_KEYED true
// MrgIndex is an ordinary number and nothing in the list makes it unique, so an order by it needs
// a second column, such as MrgID, to be stable. MrgColor is an Integer marked Val: a 0 is stored
// as 0 and is not taken for a missing colour by the rule that turns ids into null.
#define STC_MBRGROUPS_COLUMNS(C)                                                                                       \
    C(MrgID, ID, Integer, Val)                                                                                         \
    C(MrgName, Name, Text, Val)                                                                                        \
    C(MrgIndex, Index, Integer, Val)                                                                                   \
    C(MrgColor, Color, Integer, Val)

// The first column is the group's number and repeats for each barcode in the group.
#define STC_MRGLISTS_KEYED false
// The prefix is Mgl, not the Mrg found in the table's name. MglGroup has the same type as MrgID
// but is Val, so a list row without a group would hold 0 and not null. The barcode is stored as
// text and carries no element, so the material behind it has to be looked up elsewhere.
#define STC_MRGLISTS_COLUMNS(C)                                                                                        \
    C(MglGroup, Group, Integer, Val)                                                                                   \
    C(MglNumber, Number, Integer, Val)                                                                                 \
    C(MglBarcode, Barcode, Text, Val)

// The key is MpntID; the name and the printer are free text and may repeat as far as this list
// shows.
#define STC_MATPRINTERS_KEYED true
// MpntElement and MpntGroup are both references and may be null independently, so a query must
// handle a row that has one, both or neither. MpntPrinter is text and not an id, so a renamed
// printer is not followed by any reference: the stored text has to be changed as well.
#define STC_MATPRINTERS_COLUMNS(C)                                                                                     \
    C(MpntID, ID, Integer, Val)                                                                                        \
    C(MpntName, Name, Text, Val)                                                                                       \
    C(MpntPrinter, Printer, Text, Val)                                                                                 \
    C(MpntElement, Element, Integer, Ref)                                                                              \
    C(MpntGroup, Group, Integer, Ref)                                                                                  \
    C(MpntIsBarcode, IsBarcode, Boolean, Val)

// The user's id is the first column but it is a reference that may be null, so it is not declared
// as a key.
#define STC_STCUSEROPTIONS_KEYED false
// A row for user 0 is stored with a null user. A search with "SuoUser" = 0 does not find it, and
// an insert that trusts this search would add another such row each time; a plain unique
// constraint does not stop that either, because nulls count as different by default. Search with
// is null when the user is 0.
#define STC_STCUSEROPTIONS_COLUMNS(C)                                                                                  \
    C(SuoUser, User, Integer, Ref)                                                                                     \
    C(SuoDiscountRate, DiscountRate, Money, Val)                                                                       \
    C(SuoAccCash, AccCash, Integer, Ref)                                                                               \
    C(SuoWarehouse, Warehouse, Integer, Ref)

// BaltID is the key, with the same Int64 type as the key of the bills, so an id alone does not
// tell which of the two tables it came from.
#define STC_BILALTERS_KEYED true
// The list resembles Bills but has just one debit and credit pair: there is no counterpart to
// BilCurDebit and BilCurCredit beside BaltCur and BaltEqu. Code shared by both tables must not
// count on those fields. BaltData and BaltxxxData are separate text columns, and the field xxxData
// keeps its odd name so that it does not clash with Data. BaltRefID and BaltRefMuniment are each
// null when unset, so test both before using them as a pair.
#define STC_BILALTERS_COLUMNS(C)                                                                                       \
    C(BaltID, ID, Int64, Val)                                                                                          \
    C(BaltSession, Session, Int64, Ref)                                                                                \
    C(BaltJournal, Journal, Int64, Ref)                                                                                \
    C(BaltMuniment, Muniment, Integer, Ref)                                                                            \
    C(BaltMunNumber, MunNumber, Text, Val)                                                                             \
    C(BaltAccount, Account, Integer, Ref)                                                                              \
    C(BaltDate, Date, DateTime, Val)                                                                                   \
    C(BaltCur, Cur, Integer, Ref)                                                                                      \
    C(BaltEqu, Equ, Double, Val)                                                                                       \
    C(BaltDebit, Debit, Money, Val)                                                                                    \
    C(BaltCredit, Credit, Money, Val)                                                                                  \
    C(BaltCount, Count, Integer, Val)                                                                                  \
    C(BaltNote, Note, Text, Val)                                                                                       \
    C(BaltDoc, Doc, Text, Val)                                                                                         \
    C(BaltDiscountRate, DiscountRate, Money, Val)                                                                      \
    C(BaltDiscount, Discount, Money, Val)                                                                              \
    C(BaltData, Data, Text, Val)                                                                                       \
    C(BaltCreateDate, CreateDate, DateTime, Val)                                                                       \
    C(BaltxxxData, xxxData, Text, Val)                                                                                 \
    C(BaltRefID, RefID, Int64, Ref)                                                                                    \
    C(BaltRefMuniment, RefMuniment, Integer, Ref)

// --- prices and barcodes ------------------------------------------------------------------------

#define STC_MATPRICES_KEYED false
// Element, price and unit are all references, so a part that is not set is null. To find an
// existing row by these three, compare with is not distinct from, since = never matches a null
// part. MtpPrice is the id of a price, while the amounts are MtpValue and MtpCurValue, the latter
// next to the currency MtpCur.
#define STC_MATPRICES_COLUMNS(C)                                                                                       \
    C(MtpElement, Element, Integer, Ref)                                                                               \
    C(MtpPrice, Price, Integer, Ref)                                                                                   \
    C(MtpUnity, Unity, Integer, Ref)                                                                                   \
    C(MtpValue, Value, Money, Val)                                                                                     \
    C(MtpCur, Cur, Integer, Ref)                                                                                       \
    C(MtpCurValue, CurValue, Money, Val)                                                                               \
    C(MtpDate, Date, DateTime, Val)

// Account and price form the natural pair to search by, but both may be null, so neither is marked
// as a key.
#define STC_ACCPRICES_KEYED false
// Cutting Acpr leaves the field BtmDiscountRate, which is also the full name of a column of
// BilItems. The types differ: Money here and Double on the bill line, so copying the rate converts
// it. AcprPrice is an id, not an amount.
#define STC_ACCPRICES_COLUMNS(C)                                                                                       \
    C(AcprAccount, Account, Integer, Ref)                                                                              \
    C(AcprPrice, Price, Integer, Ref)                                                                                  \
    C(AcprBtmDiscountRate, BtmDiscountRate, Money, Val)

// The class comes first and is read as text, so it can neither serve as a numeric id nor identify
// a row alone.
#define STC_ACCMATPRICES_KEYED false
// AmpClass is an integer in the database and its decimal text in the record, so 10 arrives as
// "10". Compare it as text with text or convert it first: as strings "10" sorts before "9".
// AmpValue is Double, while MtpValue and MspValue are Money, so the same price read from two
// tables may differ in its last digits.
#define STC_ACCMATPRICES_COLUMNS(C)                                                                                    \
    C(AmpClass, ClassFld, Text, Val)                                                                                   \
    C(AmpAccount, Account, Integer, Ref)                                                                               \
    C(AmpElement, Element, Integer, Ref)                                                                               \
    C(AmpUnity, Unity, Integer, Ref)                                                                                   \
    C(AmpCur, Cur, Integer, Ref)                                                                                       \
    C(AmpValue, Value, Double, Val)

// MspMaster is the id of the price list, and the lines of one list share it, so it cannot stand
// for a single line.
#define STC_MATSUPPRICES_KEYED false
// A line repeats the supplier, date and note of its list in MspAccount, MspDate and MspNote, so a
// change to the list has to reach its lines too. MspNumber counts from 0 within the list: the
// first two typed lines are 0 and 1, with MspIndex 0 in both. A typed price of 98.75 is read back
// by the database client as 98.7500. MspNumber is Int64 here, whereas the Number fields of the
// other line tables are Integer or, in the e-invoices, text.
#define STC_MATSUPPRICES_COLUMNS(C)                                                                                    \
    C(MspMaster, Master, Int64, Val)                                                                                   \
    C(MspNumber, Number, Int64, Val)                                                                                   \
    C(MspIndex, Index, Integer, Val)                                                                                   \
    C(MspElement, Element, Integer, Ref)                                                                               \
    C(MspAccount, Account, Integer, Ref)                                                                               \
    C(MspUnity, Unity, Integer, Ref)                                                                                   \
    C(MspUntSize, UntSize, Double, Val)                                                                                \
    C(MspValue, Value, Money, Val)                                                                                     \
    C(MspDate, Date, DateTime, Val)                                                                                    \
    C(MspNote, Note, Text, Val)

// MbrElement repeats for each barcode of an element, and MbrNumber tells those rows apart.
#define STC_MATBARCODES_KEYED false
// MbrPrice is an amount, unlike MtpPrice and AcprPrice, which are ids under the same field name
// Price. Passing one for the other gives a believable but wrong number. The barcode is text, so
// "0012" and "12" are different codes and a conversion to a number would lose the zeros. Variety,
// batch, unit, category, currency and image may each be null.
#define STC_MATBARCODES_COLUMNS(C)                                                                                     \
    C(MbrElement, Element, Integer, Val)                                                                               \
    C(MbrNumber, Number, Integer, Val)                                                                                 \
    C(MbrBarcode, Barcode, Text, Val)                                                                                  \
    C(MbrUnity, Unity, Integer, Ref)                                                                                   \
    C(MbrCategory, Category, Integer, Ref)                                                                             \
    C(MbrVariety, Variety, Integer, Ref)                                                                               \
    C(MbrBatch, Batch, Integer, Ref)                                                                                   \
    C(MbrCur, Cur, Integer, Ref)                                                                                       \
    C(MbrPrice, Price, Money, Val)                                                                                     \
    C(MbrNote, Note, Text, Val)                                                                                        \
    C(MbrImage, Image, Int64, Ref)

// An element may have several rows here, told apart by MqpNumber, so the element is not a key.
#define STC_MATQNTPRICES_KEYED false
// A row has one quantity and one price and no from-and-to pair, so where one quantity gives way to
// the next can be seen just by putting an element's rows in order of MqpQnt. MqpPrice is an amount
// and not the id of a price. MqpCategory may be null, and such rows are missed by a filter that
// names a category.
#define STC_MATQNTPRICES_COLUMNS(C)                                                                                    \
    C(MqpElement, Element, Integer, Val)                                                                               \
    C(MqpNumber, Number, Integer, Val)                                                                                 \
    C(MqpCategory, Category, Integer, Ref)                                                                             \
    C(MqpQnt, Qnt, Money, Val)                                                                                         \
    C(MqpPrice, Price, Money, Val)

// --- the column names ---------------------------------------------------------------------------

#define STC_COLUMN_NAME(Column, Field, Type, Kind) std::string_view(#Column),

// The helper macro turns each column into std::string_view("SelmID") and so on, with a comma after
// each; the comma left at the end is allowed inside braces. The compiler deduces both the element
// type and the size, here four, so no count has to be kept up to date by hand. The views point at
// string literals and stay valid for the whole run, and inline makes it one array for the whole
// program.
inline constexpr std::array sStockElementsFields{STC_STOCKELEMENTS_COLUMNS(STC_COLUMN_NAME)};
// Six names, without the four inherited ones. A statement that reads whole Prices records has to
// put the names of sStockElementsFields in front, which moves PrcType from position 0 to 4 and
// PrcRound from 5 to 9.
inline constexpr std::array sPricesFields{STC_PRICES_COLUMNS(STC_COLUMN_NAME)};
// MtcsID is at position 0 and the accounts fill positions 2 to 18. An insert that lets the
// database give the id has to skip the first name together with its value, or the remaining values
// move by one column.
inline constexpr std::array sMatClassesFields{STC_MATCLASSES_COLUMNS(STC_COLUMN_NAME)};
// The array keeps the full column names with their prefix, as the database needs them; the shorter
// field names do not appear in it.
inline constexpr std::array sMatTaxesFields{STC_MATTAXES_COLUMNS(STC_COLUMN_NAME)};
// Three names, two of them ids. As the table is not keyed, a statement built from this array must
// not treat position 0 as the column to update by.
inline constexpr std::array sMtcsTaxesFields{STC_MTCSTAXES_COLUMNS(STC_COLUMN_NAME)};
// Fourteen names that are not enough for a whole material: the id, code and name are among the
// inherited element columns. A query built from this array alone returns rows that cannot be
// traced to a material.
inline constexpr std::array sMaterialsFields{STC_MATERIALS_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sMatServicesFields{STC_MATSERVICES_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sMatTotalsFields{STC_MATTOTALS_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sMatDiscountsFields{STC_MATDISCOUNTS_COLUMNS(STC_COLUMN_NAME)};
// Position 0 is the element and position 1 the number, and the pair belongs in the condition of an
// update built from these five names.
inline constexpr std::array sMatUnitsFields{STC_MATUNITS_COLUMNS(STC_COLUMN_NAME)};
// Three names, placed after the fifteen element columns in the record: WhrBranch is at 1 here and
// at 16 there. WhrBranch is a reference and may be null, while the two flags beside it are plain
// values.
inline constexpr std::array sWarehousesFields{STC_WAREHOUSES_COLUMNS(STC_COLUMN_NAME)};
// The names differ from those of sMatBatTotalsFields even where the fields agree, because the
// prefix is part of a column name; a statement made for one table cannot be reused for the other.
inline constexpr std::array sMatWhrTotalsFields{STC_MATWHRTOTALS_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sMatWhrLimitsFields{STC_MATWHRLIMITS_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sMatBatTotalsFields{STC_MATBATTOTALS_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sScalesFields{STC_SCALES_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sSclsGroupsFields{STC_SCLSGROUPS_COLUMNS(STC_COLUMN_NAME)};
// There are 34 names, from BilID at 0 to BilCreateDate at 33. The names have mixed case, so
// PostgreSQL needs double quotes around each one; without them it folds the name to lower case and
// does not find the column.
inline constexpr std::array sBillsFields{STC_BILLS_COLUMNS(STC_COLUMN_NAME)};
// The 37 names carry no table name. That is enough in a join with Bills, because the prefixes Btm
// and Bil keep the names apart, but a query that joins this table to itself must add an alias to
// each.
inline constexpr std::array sBilItemsFields{STC_BILITEMS_COLUMNS(STC_COLUMN_NAME)};
// BinfElements and BinfTaxes are at positions 16 and 17. They need attention in a statement made
// from the array, since their database types differ from the text type of the record and a
// parameter may need a cast.
inline constexpr std::array sBilInfoFields{STC_BILINFO_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sBtmSerialsFields{STC_BTMSERIALS_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sBtmTaxesFields{STC_BTMTAXES_COLUMNS(STC_COLUMN_NAME)};
// Twenty names, with the ten look-alike amounts among them, so fill values from the same list
// macro and not by hand: a hand-written order that slips by one still has matching types.
inline constexpr std::array sBtmCostsFields{STC_BTMCOSTS_COLUMNS(STC_COLUMN_NAME)};
// The key BapID is at 0 and the master at 1, so a loop over detail tables that takes the first
// name as the master would filter by the wrong column here.
inline constexpr std::array sBtmAutoProdFields{STC_BTMAUTOPROD_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sBilInternalPayLogFields{STC_BILINTERNALPAYLOG_COLUMNS(STC_COLUMN_NAME)};
// The 26 names run from ScrID to ScrIsFull. The creation date is in the middle, at position 14,
// and not at the end as in the bills, so do not find it by taking the last name.
inline constexpr std::array sStcReconcilementFields{STC_STCRECONCILEMENT_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sScrItemsFields{STC_SCRITEMS_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sSrtmMaterialsFields{STC_SRTMMATERIALS_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sSrecMaterialsFields{STC_SRECMATERIALS_COLUMNS(STC_COLUMN_NAME)};
// The names begin with Mrg, and the array's own name with sMbr; the array for the Mbr columns is
// sMatBarcodesFields.
inline constexpr std::array sMbrGroupsFields{STC_MBRGROUPS_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sMrgListsFields{STC_MRGLISTS_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sMatPrintersFields{STC_MATPRINTERS_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sStcUserOptionsFields{STC_STCUSEROPTIONS_COLUMNS(STC_COLUMN_NAME)};
// 21 names, of which several match those of Bills but for the prefix. The order is different, so
// values selected with this array must not be read into a bill by position.
inline constexpr std::array sBilAltersFields{STC_BILALTERS_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sMatPricesFields{STC_MATPRICES_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sAccPricesFields{STC_ACCPRICES_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sAccMatPricesFields{STC_ACCMATPRICES_COLUMNS(STC_COLUMN_NAME)};
// The ten names cover the price lines and not the list above them, whose columns start with Msd
// and are not in this header. A query for both joins "MspMaster" to "MsdID".
inline constexpr std::array sMatSupPricesFields{STC_MATSUPPRICES_COLUMNS(STC_COLUMN_NAME)};
inline constexpr std::array sMatBarcodesFields{STC_MATBARCODES_COLUMNS(STC_COLUMN_NAME)};
// The last array that uses the shared helper. A further table's array has to stand before the
// #undef that follows, or define a helper of its own.
inline constexpr std::array sMatQntPricesFields{STC_MATQNTPRICES_COLUMNS(STC_COLUMN_NAME)};

#undef STC_COLUMN_NAME

// --- e-invoice records --------------------------------------------------------------------------

#define STC_EINVOICES_KEYED true
// EinvSession is Val, unlike BilSession, so a record without a session holds 0 here and null
// there. EinvBranch is text while the branches of the other tables are integer references, so a
// join between them needs a cast and fails on text that is not a number. The source of a row is
// spread over EinvRefID, EinvRefMuniment and EinvRefGuid; the first two may be null, the last is
// plain text. EinvInvoice and EinvClearedInvoice are separate texts, and so are EinvPIH and
// EinvHash, with no type to tell them apart.
#define STC_EINVOICES_COLUMNS(C)                                                                                       \
    C(EinvID, ID, Int64, Val)                                                                                          \
    C(EinvSession, Session, Int64, Val)                                                                                \
    C(EinvAgent, Agent, Text, Val)                                                                                     \
    C(EinvTaxNumber, TaxNumber, Text, Val)                                                                             \
    C(EinvUUID, UUID, Text, Val)                                                                                       \
    C(EinvCode, Code, Text, Val)                                                                                       \
    C(EinvBranch, Branch, Text, Val)                                                                                   \
    C(EinvNumber, Number, Text, Val)                                                                                   \
    C(EinvRefID, RefID, Int64, Ref)                                                                                    \
    C(EinvRefMuniment, RefMuniment, Integer, Ref)                                                                      \
    C(EinvRefGuid, RefGuid, Text, Val)                                                                                 \
    C(EinvRefDate, RefDate, DateTime, Val)                                                                             \
    C(EinvRefElement, RefElement, Integer, Ref)                                                                        \
    C(EinvRefTax, RefTax, Money, Val)                                                                                  \
    C(EinvRefTotal, RefTotal, Money, Val)                                                                              \
    C(EinvRefNumbers, RefNumbers, Text, Val)                                                                           \
    C(EinvPIH, PIH, Text, Val)                                                                                         \
    C(EinvHash, Hash, Text, Val)                                                                                       \
    C(EinvBarcode, Barcode, Text, Val)                                                                                 \
    C(EinvIsStandard, IsStandard, Boolean, Val)                                                                        \
    C(EinvInvoice, Invoice, Text, Val)                                                                                 \
    C(EinvClearedInvoice, ClearedInvoice, Text, Val)                                                                   \
    C(EinvStatus, Status, Text, Val)                                                                                   \
    C(EinvValidate, Validate, Boolean, Val)                                                                            \
    C(EinvReported, Reported, Boolean, Val)                                                                            \
    C(EinvCreateDate, CreateDate, DateTime, Val)

// STC_COLUMN_NAME no longer exists at this point, so the same one-line helper is defined again
// under another name. Its # puts the column's name in quotes as written, without expanding it
// first.
#define STC_EINVOICE_COLUMN_NAME(Column, Field, Type, Kind) std::string_view(#Column),
// 26 names, from EinvID to EinvCreateDate. The two invoice texts are among them, so a query that
// lists many rows does better to pick its columns than to select the whole array.
inline constexpr std::array sEInvoicesFields{STC_EINVOICES_COLUMNS(STC_EINVOICE_COLUMN_NAME)};
#undef STC_EINVOICE_COLUMN_NAME

// --- the module's names and colours (stcConsts.cpp) ---------------------------------------------

namespace stcConsts {

// The translated name of a costing way: "FIFO" for 1, "LIFO" for 2, "WA"
// (weighted average) for any other value.
std::string CostWayNames(int vCostWay);
// The translated name of a warehouse-limit state: "MWL_STATE_UNDERMINLIMIT"
// for 1, "MWL_STATE_OVERMAXLIMIT" for 2, "MWL_STATE_NOLIMITS" for -1,
// "MWL_STATE_NORMAL" for any other value.
std::string MWLStateNames(int vState);
// The colour (BGR) of a warehouse-limit state: light pink 0xC1B6FF for 1,
// light yellow 0xE0FFFF for 2, none (0x1FFFFFFF) for -1, light green
// 0x90EE90 for any other value.
int MWLStateColors(int vState);

} // namespace stcConsts
