/*
 * Turns each order table's column list into compile-time data. The list macros are expanded once
 * below into arrays of column names, and they stay defined, so a file that includes this one can
 * expand them again with a macro of its own. One edit to a list therefore moves the name array and
 * those other expansions together, in the same order. The arrays sit in the global namespace,
 * while the order-kind guids and their test sit in ordConsts and have no tie to the column lists.
 * Everything is constant, so no set-up call is needed.
 */
#pragma once

// The order tables (unit ordConsts; schema: resource/orders.psq): one column
// table per table, the column names each table has as a constant array
// s<Table>Fields, and the fixed guids of the order kinds.
//
// A table ORD_<TABLE>_COLUMNS(C) calls C(Column, Field, Type, Kind) once per
// column, in column order, as the stock tables of stcConsts.h do: the
// column's full name, the record field it fills (the name without the
// table's prefix), the field's type (Integer, Int64, Money, Double, DateTime,
// Text, Boolean) and its kind: Ref for an id that names another row (held as
// null in the database, read as 0; the writers store 0 as null), Val for any
// other value. The records of ordElements are made from these tables, so a
// column is named in one place only. ORD_<TABLE>_KEYED says which tables
// have a key of their own (their first column): Orders, OrdDayLimits and
// OrdStates.

#include <array>
#include <string>
#include <string_view>

// The flag expands to a bare true or false, so it can serve wherever a constant expression is
// wanted, such as if constexpr or a template argument. The key column, OrdID, is itself of kind
// Val, so the rule that turns 0 into null for Ref columns does not touch it.
#define ORD_ORDERS_KEYED true
// The rows carry no separator, so the macro passed as C must supply its own comma or semicolon.
// Each row but the last ends in a backslash; a row added at the end needs one on the row before
// it. A // comment inside the list would swallow the rows after it, because the backslash joins
// the lines first. For a Ref column such as OrdSession, null and 0 both read as 0, so a record
// cannot tell the two apart.
#define ORD_ORDERS_COLUMNS(C)                                                                                          \
    C(OrdID, ID, Int64, Val)                                                                                           \
    C(OrdSession, Session, Int64, Ref)                                                                                 \
    C(OrdJournal, Journal, Int64, Ref)                                                                                 \
    C(OrdMuniment, Muniment, Integer, Ref)                                                                             \
    C(OrdMunNumber, MunNumber, Text, Val)                                                                              \
    C(OrdAccount, Account, Integer, Ref)                                                                               \
    C(OrdDate, Date, DateTime, Val)                                                                                    \
    C(OrdCurDebit, CurDebit, Money, Val)                                                                               \
    C(OrdCurCredit, CurCredit, Money, Val)                                                                             \
    C(OrdCur, Cur, Integer, Ref)                                                                                       \
    C(OrdEqu, Equ, Double, Val)                                                                                        \
    C(OrdDebit, Debit, Money, Val)                                                                                     \
    C(OrdCredit, Credit, Money, Val)                                                                                   \
    C(OrdCount, Count, Integer, Val)                                                                                   \
    C(OrdDiscountRate, DiscountRate, Money, Val)                                                                       \
    C(OrdDiscount, Discount, Money, Val)                                                                               \
    C(OrdRound, Round, Money, Val)                                                                                     \
    C(OrdNote, Note, Text, Val)                                                                                        \
    C(OrdBill, Bill, Int64, Ref)                                                                                       \
    C(OrdWarehouse, Warehouse, Integer, Ref)                                                                           \
    C(OrdSubAccount, SubAccount, Integer, Ref)                                                                         \
    C(OrdAccDealer, AccDealer, Integer, Ref)                                                                           \
    C(OrdBranch, Branch, Integer, Ref)                                                                                 \
    C(OrdDoc, Doc, Text, Val)                                                                                          \
    C(OrdCreateDate, CreateDate, DateTime, Val)                                                                        \
    C(OrdRefID, RefID, Int64, Ref)                                                                                     \
    C(OrdEndDate, EndDate, DateTime, Val)                                                                              \
    C(OrdDeliverDate, DeliverDate, DateTime, Val)                                                                      \
    C(OrdCost, Cost, Money, Val)                                                                                       \
    C(OrdToWarehouse, ToWarehouse, Integer, Ref)                                                                       \
    C(OrdToBranch, ToBranch, Integer, Ref)                                                                             \
    C(OrdDocType, DocType, Integer, Ref)                                                                               \
    C(OrdUseEntitlement, UseEntitlement, Boolean, Val)

// False although the list opens with an Int64 column: OdnfMaster must not be taken for a key of
// the row. Code that treats the first column as a key has to look at this flag first.
#define ORD_ORDINFO_KEYED false
// Elements and TaxRates are Text here, whereas the TaxRate of OrdItems and OtmTaxes is Money; the
// plural field holds a string and cannot be summed. There is no Ref column, so the 0-to-null rule
// never applies to this table.
#define ORD_ORDINFO_COLUMNS(C)                                                                                         \
    C(OdnfMaster, Master, Int64, Val)                                                                                  \
    C(OdnfElements, Elements, Text, Val)                                                                               \
    C(OdnfQnt, Qnt, Money, Val)                                                                                        \
    C(OdnfRefQnt, RefQnt, Money, Val)                                                                                  \
    C(OdnfTaxRates, TaxRates, Text, Val)                                                                               \
    C(OdnfTaxValue, TaxValue, Money, Val)                                                                              \
    C(OdnfDebit, Debit, Money, Val)                                                                                    \
    C(OdnfCredit, Credit, Money, Val)                                                                                  \
    C(OdnfTax, Tax, Money, Val)                                                                                        \
    C(OdnfDiscount, Discount, Money, Val)                                                                              \
    C(OdnfCount, Count, Integer, Val)

#define ORD_ORDITEMS_KEYED false
// The longest list after Orders, with 28 rows, and the one where types need the most care: Price,
// DiscountRate, Discount, IncrementRate and Increment are Double here but Money in OrdStages, so
// moving a value between the two records converts it. Master and Number are Val, so a 0 in either
// stays 0, while RefID, Element and the other Ref columns turn 0 into null. Positions count from
// 0: OtmMaster is 0, OtmQnt is 11 and OtmPrice is 12.
#define ORD_ORDITEMS_COLUMNS(C)                                                                                        \
    C(OtmMaster, Master, Int64, Val)                                                                                   \
    C(OtmNumber, Number, Integer, Val)                                                                                 \
    C(OtmRefID, RefID, Int64, Ref)                                                                                     \
    C(OtmMuniment, Muniment, Integer, Ref)                                                                             \
    C(OtmBarcode, Barcode, Text, Val)                                                                                  \
    C(OtmElement, Element, Integer, Ref)                                                                               \
    C(OtmUnity, Unity, Integer, Ref)                                                                                   \
    C(OtmCategory, Category, Integer, Ref)                                                                             \
    C(OtmVariety, Variety, Integer, Ref)                                                                               \
    C(OtmBatch, Batch, Integer, Ref)                                                                                   \
    C(OtmUntSize, UntSize, Double, Val)                                                                                \
    C(OtmQnt, Qnt, Money, Val)                                                                                         \
    C(OtmPrice, Price, Double, Val)                                                                                    \
    C(OtmTaxRate, TaxRate, Money, Val)                                                                                 \
    C(OtmTax, Tax, Money, Val)                                                                                         \
    C(OtmDiscountRate, DiscountRate, Double, Val)                                                                      \
    C(OtmDiscount, Discount, Double, Val)                                                                              \
    C(OtmIncrementRate, IncrementRate, Double, Val)                                                                    \
    C(OtmIncrement, Increment, Double, Val)                                                                            \
    C(OtmNote, Note, Text, Val)                                                                                        \
    C(OtmFactor, Factor, Money, Val)                                                                                   \
    C(OtmSumFactor, SumFactor, Money, Val)                                                                             \
    C(OtmDebit, Debit, Money, Val)                                                                                     \
    C(OtmCredit, Credit, Money, Val)                                                                                   \
    C(OtmKind, Kind, Integer, Val)                                                                                     \
    C(OtmIsAuto, IsAuto, Boolean, Val)                                                                                 \
    C(OtmFace, Face, Integer, Val)                                                                                     \
    C(OtmModel, Model, Int64, Ref)

#define ORD_ORDSTAGES_KEYED false
// Stage comes first and Master second, unlike the other lists that have a Master, where it leads.
// Code that finds Master by position would therefore read OdsStage here; go by the field name
// instead. The prefix Ods is also the start of Odst, the prefix of OrdStates, so a test for names
// beginning with Ods matches OdstID too.
#define ORD_ORDSTAGES_COLUMNS(C)                                                                                       \
    C(OdsStage, Stage, Int64, Val)                                                                                     \
    C(OdsMaster, Master, Int64, Val)                                                                                   \
    C(OdsNumber, Number, Integer, Val)                                                                                 \
    C(OdsQnt, Qnt, Money, Val)                                                                                         \
    C(OdsPrice, Price, Money, Val)                                                                                     \
    C(OdsDiscountRate, DiscountRate, Money, Val)                                                                       \
    C(OdsDiscount, Discount, Money, Val)                                                                               \
    C(OdsIncrementRate, IncrementRate, Money, Val)                                                                     \
    C(OdsIncrement, Increment, Money, Val)                                                                             \
    C(OdsNote, Note, Text, Val)

#define ORD_ORDTOTALS_KEYED false
// Master and Number have the same types and order as in OrdItems, and the two amounts are Money as
// they are there, so these four fields can be copied from one record to the other without
// conversion.
#define ORD_ORDTOTALS_COLUMNS(C)                                                                                       \
    C(OdtMaster, Master, Int64, Val)                                                                                   \
    C(OdtNumber, Number, Integer, Val)                                                                                 \
    C(OdtDebit, Debit, Money, Val)                                                                                     \
    C(OdtCredit, Credit, Money, Val)

#define ORD_OTMSERIALS_KEYED false
// Index follows the Master and Number pair, which leaves room for several rows with the same pair.
// SerialID is Val despite its name, so a 0 is stored as 0 and not as null.
#define ORD_OTMSERIALS_COLUMNS(C)                                                                                      \
    C(OtsMaster, Master, Int64, Val)                                                                                   \
    C(OtsNumber, Number, Integer, Val)                                                                                 \
    C(OtsIndex, Index, Integer, Val)                                                                                   \
    C(OtsSerial, Serial, Text, Val)                                                                                    \
    C(OtsSerialID, SerialID, Int64, Val)

#define ORD_OTMTAXES_KEYED false
// Tax is an Integer here and a Money amount in OrdItems and OrdInfo; the amount in this table is
// TaxValue. The same field name does not mean the same type across the lists, so generic code
// should take the type from the row.
#define ORD_OTMTAXES_COLUMNS(C)                                                                                        \
    C(OtxMaster, Master, Int64, Val)                                                                                   \
    C(OtxNumber, Number, Integer, Val)                                                                                 \
    C(OtxTax, Tax, Integer, Val)                                                                                       \
    C(OtxTaxRate, TaxRate, Money, Val)                                                                                 \
    C(OtxTaxValue, TaxValue, Money, Val)

#define ORD_ORDDAYLIMITS_KEYED true
// Element, Category and Variety are Ref, so a 0 in one of them is written as null. A query that
// looks for such rows has to test for null, since comparing the column with 0 does not match it in
// SQL.
#define ORD_ORDDAYLIMITS_COLUMNS(C)                                                                                    \
    C(OdlID, ID, Int64, Val)                                                                                           \
    C(OdlElement, Element, Integer, Ref)                                                                               \
    C(OdlCategory, Category, Integer, Ref)                                                                             \
    C(OdlVariety, Variety, Integer, Ref)                                                                               \
    C(OdlQnt, Qnt, Money, Val)

#define ORD_ORDSTATES_KEYED true
// The prefix has four letters, Odst, where most have three, which is why each row spells out its
// field name: cutting a fixed three letters would turn OdstID into tID. Order is Val and Session
// is Ref, so only a Session of 0 becomes null.
#define ORD_ORDSTATES_COLUMNS(C)                                                                                       \
    C(OdstID, ID, Int64, Val)                                                                                          \
    C(OdstOrder, Order, Int64, Val)                                                                                    \
    C(OdstSession, Session, Int64, Ref)                                                                                \
    C(OdstState, State, Text, Val)                                                                                     \
    C(OdstCreateDate, CreateDate, DateTime, Val)

#define ORD_ORDMATCONVERT_KEYED false
// All three columns are Val, including the two element numbers, so a 0 here is stored as 0, unlike
// the Ref column Element of OrdItems.
#define ORD_ORDMATCONVERT_COLUMNS(C)                                                                                   \
    C(OmcFromElement, FromElement, Integer, Val)                                                                       \
    C(OmcToElement, ToElement, Integer, Val)                                                                           \
    C(OmcIndex, Index, Integer, Val)

#define ORD_ORDMATMODELS_KEYED false
// Model is an Integer of kind Val here but an Int64 of kind Ref in OrdItems. A value taken from
// there may not fit in this field, and its 0 is stored differently.
#define ORD_ORDMATMODELS_COLUMNS(C)                                                                                    \
    C(OmmElement, Element, Integer, Val)                                                                               \
    C(OmmModel, Model, Integer, Val)                                                                                   \
    C(OmmMuniment, Muniment, Integer, Val)

// --- the column names ---------------------------------------------------------------------------

#define ORD_COLUMN_NAME(Column, Field, Type, Kind) std::string_view(#Column),

// Each row becomes a string_view over a literal, which lives as long as the program, so the views
// never dangle. The # operator takes the column name as spelled, without expanding it. The comma
// after the last entry is allowed in a braced list, and the array's size is deduced from the rows:
// sOrdersFields has 33 entries, from OrdID at 0 to OrdUseEntitlement at 32. A list with no rows
// would not compile, as there would be nothing to deduce from.
inline constexpr std::array sOrdersFields{ORD_ORDERS_COLUMNS(ORD_COLUMN_NAME)};
inline constexpr std::array sOrdInfoFields{ORD_ORDINFO_COLUMNS(ORD_COLUMN_NAME)};
inline constexpr std::array sOrdItemsFields{ORD_ORDITEMS_COLUMNS(ORD_COLUMN_NAME)};
inline constexpr std::array sOrdStagesFields{ORD_ORDSTAGES_COLUMNS(ORD_COLUMN_NAME)};
inline constexpr std::array sOrdTotalsFields{ORD_ORDTOTALS_COLUMNS(ORD_COLUMN_NAME)};
inline constexpr std::array sOtmSerialsFields{ORD_OTMSERIALS_COLUMNS(ORD_COLUMN_NAME)};
inline constexpr std::array sOtmTaxesFields{ORD_OTMTAXES_COLUMNS(ORD_COLUMN_NAME)};
inline constexpr std::array sOrdDayLimitsFields{ORD_ORDDAYLIMITS_COLUMNS(ORD_COLUMN_NAME)};
inline constexpr std::array sOrdStatesFields{ORD_ORDSTATES_COLUMNS(ORD_COLUMN_NAME)};
inline constexpr std::array sOrdMatConvertFields{ORD_ORDMATCONVERT_COLUMNS(ORD_COLUMN_NAME)};
// The last use of ORD_COLUMN_NAME, which is undefined right after; an array for a new table has to
// stand above that line. The list macros remain defined.
inline constexpr std::array sOrdMatModelsFields{ORD_ORDMATMODELS_COLUMNS(ORD_COLUMN_NAME)};

#undef ORD_COLUMN_NAME

// --- the order kinds ----------------------------------------------------------------------------

namespace ordConsts {

// The guids of the order kinds, the module's fixed vocabulary, in the order
// the kinds are registered; the order payment kind's guid apart.
inline constexpr std::array<std::string_view, 17> sOrderKindGuids{
    "ordBuyDictate",   "ordBuyQuotation",  "ordBuyRequest",  "ordBuyDeliver",   "ordBuyRepeal",
    "ordSaleQuotation", "ordBillQuotation", "ordSaleRequest", "ordSaleDeliver",  "ordRetSale",
    "ordSaleBack",     "ordSaleRepeal",    "ordTransDictate", "ordTransDeliver", "ordTransDeliverRepeal",
    "ordTransReceipt", "ordProdDictate"};
// Kept out of the array, so IsOrderKindGuid answers false for "OrderPay" and code that accepts
// payments must compare with this constant as well. By contrast "ORDRETSALE" gives true, since
// case is ignored. The array's size of 17 is written by hand: an 18th guid without raising it
// fails to compile, while raising it without adding a guid leaves an empty entry that takes part
// in the test.
inline constexpr std::string_view sOrderPayGuid = "OrderPay";

// Whether Guid names one of the order kinds; guids compare ignoring letter case.
bool IsOrderKindGuid(std::string_view Guid);

} // namespace ordConsts
