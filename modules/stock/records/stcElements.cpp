#include "modules/stock/records/stcElements.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

namespace stcElements {

bool IsReference(const std::vector<std::string>& References, std::string_view Column) {
    return std::any_of(References.begin(), References.end(),
                       [&](const std::string& Name) { return rtl::SameText(Name, Column); });
}

} // namespace stcElements

namespace {

// The element columns open every element record in the core's order.
constexpr bool StcElementColumnsAreTheCoresOrder() {
#define STC_ELEMENT_COLUMN_NAME(Column, Field, Type, Kind) std::string_view(#Column),
    constexpr std::array<std::string_view, 15> names{STC_ELEMENT_COLUMNS(STC_ELEMENT_COLUMN_NAME)};
#undef STC_ELEMENT_COLUMN_NAME
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] != sElementsFields[i]) return false;
    return true;
}
static_assert(StcElementColumnsAreTheCoresOrder());

} // namespace

// --- the column tables -------------------------------------------------------------------------

#define STC_TABLE_COLUMN(Column, Field, Type, Kind) {#Column, &R::Field},
#define STC_REFERENCE_Ref(Column) #Column,
#define STC_REFERENCE_Val(Column)
#define STC_REFERENCE(Column, Field, Type, Kind) STC_REFERENCE_##Kind(Column)

#define STC_TABLE(Name, Lead, Own)                                                                                     \
    const vqeElements::TRecordTable<T##Name##Rec>& T##Name##Rec::Table() {                                             \
        using R = T##Name##Rec;                                                                                        \
        static const vqeElements::TRecordTable<R> table{                                                               \
            #Name, R::IsKeyed, {Lead(STC_TABLE_COLUMN) Own(STC_TABLE_COLUMN)}};                                        \
        return table;                                                                                                  \
    }                                                                                                                  \
    const std::vector<std::string>& T##Name##Rec::References() {                                                       \
        static const std::vector<std::string> names{Lead(STC_REFERENCE) Own(STC_REFERENCE)};                           \
        return names;                                                                                                  \
    }

#define STC_OWN_TABLE(Name, NAME) STC_TABLE(Name, STC_NO_COLUMNS, STC_##NAME##_COLUMNS)
#define STC_ELEMENT_TABLE(Name, NAME) STC_TABLE(Name, STC_ELEMENT_COLUMNS, STC_##NAME##_COLUMNS)
#define STC_SELM_TABLE(Name, NAME) STC_TABLE(Name, STC_STOCKELEMENTS_COLUMNS, STC_##NAME##_COLUMNS)

STC_OWN_TABLE(StockElements, STOCKELEMENTS)
STC_SELM_TABLE(Units, UNITS)
STC_SELM_TABLE(Prices, PRICES)
STC_SELM_TABLE(Varieties, VARIETIES)
STC_ELEMENT_TABLE(Categories, CATEGORIES)
STC_OWN_TABLE(MatClasses, MATCLASSES)
STC_OWN_TABLE(MatTaxes, MATTAXES)
STC_OWN_TABLE(MtcsTaxes, MTCSTAXES)
STC_ELEMENT_TABLE(Materials, MATERIALS)
STC_OWN_TABLE(MatServices, MATSERVICES)
STC_OWN_TABLE(MatTotals, MATTOTALS)
STC_OWN_TABLE(MatDiscounts, MATDISCOUNTS)
STC_OWN_TABLE(MatUnits, MATUNITS)
STC_ELEMENT_TABLE(Warehouses, WAREHOUSES)
STC_OWN_TABLE(MatWhrTotals, MATWHRTOTALS)
STC_OWN_TABLE(MatWhrLimits, MATWHRLIMITS)
STC_OWN_TABLE(MatBatTotals, MATBATTOTALS)
STC_OWN_TABLE(Scales, SCALES)
STC_OWN_TABLE(SclsGroups, SCLSGROUPS)
STC_OWN_TABLE(Bills, BILLS)
STC_OWN_TABLE(BilItems, BILITEMS)
STC_OWN_TABLE(BilInfo, BILINFO)
STC_OWN_TABLE(BtmSerials, BTMSERIALS)
STC_OWN_TABLE(BtmTaxes, BTMTAXES)
STC_OWN_TABLE(BtmCosts, BTMCOSTS)
STC_OWN_TABLE(BtmAutoProd, BTMAUTOPROD)
STC_OWN_TABLE(BilInternalPayLog, BILINTERNALPAYLOG)
STC_OWN_TABLE(StcReconcilement, STCRECONCILEMENT)
STC_OWN_TABLE(ScrItems, SCRITEMS)
STC_OWN_TABLE(SrtmMaterials, SRTMMATERIALS)
STC_OWN_TABLE(SrecMaterials, SRECMATERIALS)
STC_OWN_TABLE(MbrGroups, MBRGROUPS)
STC_OWN_TABLE(MrgLists, MRGLISTS)
STC_OWN_TABLE(MatPrinters, MATPRINTERS)
STC_OWN_TABLE(StcUserOptions, STCUSEROPTIONS)
STC_OWN_TABLE(BilAlters, BILALTERS)
STC_OWN_TABLE(MatPrices, MATPRICES)
STC_OWN_TABLE(AccPrices, ACCPRICES)
STC_OWN_TABLE(AccMatPrices, ACCMATPRICES)
STC_OWN_TABLE(MatSupPrices, MATSUPPRICES)
STC_OWN_TABLE(MatBarcodes, MATBARCODES)
STC_OWN_TABLE(MatQntPrices, MATQNTPRICES)

#undef STC_OWN_TABLE
#undef STC_ELEMENT_TABLE
#undef STC_SELM_TABLE
#undef STC_TABLE
#undef STC_REFERENCE
#undef STC_REFERENCE_Val
#undef STC_REFERENCE_Ref
#undef STC_TABLE_COLUMN
