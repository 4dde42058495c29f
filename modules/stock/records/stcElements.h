#pragma once

// Records of the stock tables (unit stcElements; schema: resource/stock.psq):
// one plain struct per table, one field per column in column order, made from
// the column tables of stcConsts.h on the core records' base TvqeRecord
// (core/session/vqeElements.h), so every record is made the same ways and
// reads every type exactly as the core records do:
//
//   TBillsRec a = TBillsRec::Create(transaction, id); // select by "BilID"; cleared for 0 (no query) or no row
//   TBillsRec b = TBillsRec::Create(command);         // the columns present in the command's current row
//   TBillsRec c = TBillsRec::Create(params);          // LoadData: the bag's values by column name
//   TBillsRec d = TBillsRec::Create(json);            // the object's members by column name
//
// Only a table with a key of its own (its first column) gives its record
// UID() and Create(transaction, id); the detail, summary and price tables
// have neither, which the compiler enforces. A missing or null value reads as
// 0, empty text or False; every load leaves _Hit, _Tag and _Data 0 and nil.
//
// References() lists the columns of a record that name another row (kind
// Ref of the column tables): none of them is held as null in the record, and
// the writers store their 0 as null.
//
// The records only read: the agent, the writers and the screens write the
// tables with statements of their own.

#include "modules/stock/records/stcConsts.h"

#include "core/session/vqeElements.h"

#include <string>
#include <string_view>
#include <vector>

namespace stcElements {

// The field types the column tables name.
namespace types {
using Integer = ::Integer;
using Int64 = ::Int64;
using Money = Currency;
using Double = double;
using DateTime = TDateTime;
using Text = std::string;
using Boolean = bool;
} // namespace types

// Whether Column (ASCII case ignored) is one of References.
bool IsReference(const std::vector<std::string>& References, std::string_view Column);

} // namespace stcElements

// The base of every stock record: the core records' base, with the keyed
// operations only where the table has a key of its own.
template <typename TRec, bool Keyed> struct TstcRecord : TvqeRecord<TRec> {
    using TBase = TvqeRecord<TRec>;
    static constexpr bool IsKeyed = Keyed;

    // The key as decimal text ("0" for an empty record).
    std::string UID() const requires Keyed { return TBase::UID(); }

    static TRec Create() { return TRec(); }
    static TRec Create(TManagedParams& Params) { return TBase::Create(Params); }
    static TRec Create(const TkvcSQLCommand& Command) { return TBase::Create(Command); }
    static TRec Create(const TJSONValue* Json) { return TBase::Create(Json); }
    // The row of that key on the caller's transaction: cleared for 0, which
    // sends no statement, and when there is no row. Database errors propagate.
    static TRec Create(TkvcSQLTransaction& Transaction, Int64 ID) requires Keyed {
        return TBase::Create(Transaction, ID);
    }

    static bool IsReference(std::string_view Column) { return stcElements::IsReference(TRec::References(), Column); }
};

// --- the records ---------------------------------------------------------------------------------

#define STC_NO_COLUMNS(C)
#define STC_RECORD_FIELD(Column, Field, Type, Kind) stcElements::types::Type Field{};

// The record T<Name>Rec of a table and its pointer type P<Name>Rec: the
// columns of Lead (the element or stock-element columns of a subtype table,
// none for a table of its own), then the table's own columns.
#define STC_RECORD(Name, Keyed, Lead, Own)                                                                             \
    struct T##Name##Rec : TstcRecord<T##Name##Rec, Keyed> {                                                            \
        Lead(STC_RECORD_FIELD) Own(STC_RECORD_FIELD) static const vqeElements::TRecordTable<T##Name##Rec>& Table();    \
        static const std::vector<std::string>& References();                                                           \
    };                                                                                                                 \
    using P##Name##Rec = T##Name##Rec*

// Tables of their own.
#define STC_OWN_RECORD(Name, NAME) STC_RECORD(Name, STC_##NAME##_KEYED, STC_NO_COLUMNS, STC_##NAME##_COLUMNS)
// Subtypes of the core's Elements, keyed by ElmID.
#define STC_ELEMENT_RECORD(Name, NAME) STC_RECORD(Name, true, STC_ELEMENT_COLUMNS, STC_##NAME##_COLUMNS)
// Subtypes of StockElements, keyed by SelmID.
#define STC_SELM_RECORD(Name, NAME) STC_RECORD(Name, true, STC_STOCKELEMENTS_COLUMNS, STC_##NAME##_COLUMNS)

// Stock elements, categories, materials, classes and taxes.
STC_OWN_RECORD(StockElements, STOCKELEMENTS);
STC_SELM_RECORD(Units, UNITS);
STC_SELM_RECORD(Prices, PRICES);
STC_SELM_RECORD(Varieties, VARIETIES);
STC_ELEMENT_RECORD(Categories, CATEGORIES);
STC_OWN_RECORD(MatClasses, MATCLASSES);
STC_OWN_RECORD(MatTaxes, MATTAXES);
STC_OWN_RECORD(MtcsTaxes, MTCSTAXES);
STC_ELEMENT_RECORD(Materials, MATERIALS);
STC_OWN_RECORD(MatServices, MATSERVICES);
STC_OWN_RECORD(MatTotals, MATTOTALS);
STC_OWN_RECORD(MatDiscounts, MATDISCOUNTS);
STC_OWN_RECORD(MatUnits, MATUNITS);
// Warehouses and scales.
STC_ELEMENT_RECORD(Warehouses, WAREHOUSES);
STC_OWN_RECORD(MatWhrTotals, MATWHRTOTALS);
STC_OWN_RECORD(MatWhrLimits, MATWHRLIMITS);
STC_OWN_RECORD(MatBatTotals, MATBATTOTALS);
STC_OWN_RECORD(Scales, SCALES);
STC_OWN_RECORD(SclsGroups, SCLSGROUPS);
// Bills.
STC_OWN_RECORD(Bills, BILLS);
STC_OWN_RECORD(BilItems, BILITEMS);
STC_OWN_RECORD(BilInfo, BILINFO);
STC_OWN_RECORD(BtmSerials, BTMSERIALS);
STC_OWN_RECORD(BtmTaxes, BTMTAXES);
STC_OWN_RECORD(BtmCosts, BTMCOSTS);
STC_OWN_RECORD(BtmAutoProd, BTMAUTOPROD);
STC_OWN_RECORD(BilInternalPayLog, BILINTERNALPAYLOG);
// Reconcilement, barcode lists, printers, user options and bill notes.
STC_OWN_RECORD(StcReconcilement, STCRECONCILEMENT);
STC_OWN_RECORD(ScrItems, SCRITEMS);
STC_OWN_RECORD(SrtmMaterials, SRTMMATERIALS);
STC_OWN_RECORD(SrecMaterials, SRECMATERIALS);
STC_OWN_RECORD(MbrGroups, MBRGROUPS);
STC_OWN_RECORD(MrgLists, MRGLISTS);
STC_OWN_RECORD(MatPrinters, MATPRINTERS);
STC_OWN_RECORD(StcUserOptions, STCUSEROPTIONS);
STC_OWN_RECORD(BilAlters, BILALTERS);
// Prices and barcodes.
STC_OWN_RECORD(MatPrices, MATPRICES);
STC_OWN_RECORD(AccPrices, ACCPRICES);
STC_OWN_RECORD(AccMatPrices, ACCMATPRICES);
STC_OWN_RECORD(MatSupPrices, MATSUPPRICES);
STC_OWN_RECORD(MatBarcodes, MATBARCODES);
STC_OWN_RECORD(MatQntPrices, MATQNTPRICES);

#undef STC_OWN_RECORD
#undef STC_ELEMENT_RECORD
#undef STC_SELM_RECORD
#undef STC_RECORD
#undef STC_RECORD_FIELD
