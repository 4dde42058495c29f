// The stock filter kinds and what the unit stcDBCtrls registers when the
// library loads (part of the unit stcDBCtrls).

#include "modules/stock/controls/stcDBCtrls.h"

#include "modules/stock/agent/stcClassesBalances.h"

#include "core/model/vqeClasses.h"

#include "framework/sql/prmSQL.h"

#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------- data filters

void TstcWarehouseFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    // The list comes as text from AsData(), this filter's own stored value, and is worked out anew
    // each time a query is built.
    const std::string warehouses = stcClasses::WhrArrayAgg(AsData());
    if (warehouses.empty()) return;
    // The comparison is the filter's own, in the form for a list, so "equal" and "not equal" share
    // this one call.
    Gather.FilterAny(Field, warehouses, ArrCompareStr(), "or");
}

void TstcBatchSalePayFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    // The base fills Data first, so the name and id set below hold whatever it wrote there.
    TvqeMunGroupFilter::DoInitSQLFilterData(Data);
    Data.Name = "BatchSalePay";
    Data.FilterID = stcDBCtrls::BatchSalePayFilterID;
}

void TstcBatchSalePayFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    TvqeMunGroupFilter::DoAppendSQL(Gather, Field);
}

// ---------------------------------------------------------------- descriptor filters

// ---------------------------------------------------------------- registration

namespace {

// The one object of this type, at namespace scope, is built when the library loads, and its
// constructor does all the registering.
struct TstcDBCtrlsRegistrar {
    TstcDBCtrlsRegistrar() {
        using vqeDscEdits::RegisterEditClass;
        // Filters and descriptor types refer to an edit by this text, not by its type. The batch
        // filter, for example, names "TstcBatchesEdit", so a renamed class needs both strings
        // changed together.
        RegisterEditClass<TMaterialsEdit>("TMaterialsEdit");
        RegisterEditClass<TstcAssetsEdit>("TstcAssetsEdit");
        RegisterEditClass<TMatServicesEdit>("TMatServicesEdit");
        RegisterEditClass<TBtmElementsEdit>("TBtmElementsEdit");
        RegisterEditClass<TExBtmElementsEdit>("TExBtmElementsEdit");
        RegisterEditClass<TstcBatchesEdit>("TstcBatchesEdit");
        RegisterEditClass<TUnityEdit>("TUnityEdit");
        RegisterEditClass<TPricesEdit>("TPricesEdit");
        RegisterEditClass<TVarietiesEdit>("TVarietiesEdit");
        RegisterEditClass<TCategoriesEdit>("TCategoriesEdit");
        RegisterEditClass<TWarehousesEdit>("TWarehousesEdit");
        RegisterEditClass<TMatSerialsEdit>("TMatSerialsEdit");
        // Refers to the name registered above for TBtmElementsEdit.
        vqeDscTypes().RegisterItem(300, "Element", {"Materials"}, "TBtmElementsEdit");
        // Bill lines are listed before bills, so the ids run 80, 82, 81.
        prmSQL::RegisterSQLFilters<TstcMatDscFilter, TstcBtmDscFilter, TstcBilDscFilter>();
        prmSQL::RegisterSQLFilters<TstcBatchFilter, TstcWarehouseFilter, TstcCategoryFilter, TstcVarietyFilter>();
        prmSQL::RegisterSQLFilters<TstcBilDocFilter, TstcBilNoteFilter, TstcBtmDocFilter, TstcBtmNoteFilter,
                                   TstcBilFromEDateFilter, TstcBilToEDateFilter>();
        prmSQL::RegisterSQLFilters<TstcBatchSalePayFilter>();
    }
} stcDBCtrlsRegistrar;

} // namespace
