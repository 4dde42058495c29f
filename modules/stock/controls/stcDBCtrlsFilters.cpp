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

void TstcBatchFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDataFilter::DoInitSQLFilterData(Data);
    Data.Name = "Batch";
    Data.FilterID = stcDBCtrls::BatchFilterID;
    Data.EditClass = "TstcBatchesEdit";
}

void TstcWarehouseFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDataFilter::DoInitSQLFilterData(Data);
    Data.Name = "Warehouse";
    Data.FilterID = stcDBCtrls::WarehouseFilterID;
    Data.EditClass = "TWarehousesEdit";
}

void TstcWarehouseFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    const std::string warehouses = stcClasses::WhrArrayAgg(AsData());
    if (warehouses.empty()) return;
    Gather.FilterAny(Field, warehouses, ArrCompareStr(), "or");
}

void TstcCategoryFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDataFilter::DoInitSQLFilterData(Data);
    Data.Name = "Category";
    Data.FilterID = stcDBCtrls::CategoryFilterID;
    Data.EditClass = "TCategoriesEdit";
}

void TstcVarietyFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDataFilter::DoInitSQLFilterData(Data);
    Data.Name = "Variety";
    Data.FilterID = stcDBCtrls::VarietyFilterID;
    Data.EditClass = "TVarietiesEdit";
}

void TstcBatchSalePayFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TvqeMunGroupFilter::DoInitSQLFilterData(Data);
    Data.Name = "BatchSalePay";
    Data.FilterID = stcDBCtrls::BatchSalePayFilterID;
}

void TstcBatchSalePayFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    TvqeMunGroupFilter::DoAppendSQL(Gather, Field);
}

// ---------------------------------------------------------------- descriptor filters

void TstcMatDscFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TvqeCustomDscFilter::DoInitSQLFilterData(Data);
    Data.FilterID = stcDBCtrls::MatDscFilterID;
    Data.FilterName = "Materials";
}

void TstcMatDscFilter::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqeCustomDscFilter::DoEnumDscGuids(Guids);
    Guids.emplace_back("Materials");
}

std::unique_ptr<TvqeCustomDscFilter> TstcMatDscFilter::NewItem() const {
    return rtl::New<TstcMatDscFilter>();
}

void TstcBilDscFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TvqeCustomDscFilter::DoInitSQLFilterData(Data);
    Data.FilterID = stcDBCtrls::BilDscFilterID;
    Data.FilterName = "Bills";
}

void TstcBilDscFilter::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqeCustomDscFilter::DoEnumDscGuids(Guids);
    Guids.emplace_back("Bills");
}

std::unique_ptr<TvqeCustomDscFilter> TstcBilDscFilter::NewItem() const {
    return rtl::New<TstcBilDscFilter>();
}

void TstcBtmDscFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TvqeCustomDscFilter::DoInitSQLFilterData(Data);
    Data.FilterID = stcDBCtrls::BtmDscFilterID;
    Data.FilterName = "BilItems";
}

void TstcBtmDscFilter::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqeCustomDscFilter::DoEnumDscGuids(Guids);
    Guids.emplace_back("BilItems");
}

std::unique_ptr<TvqeCustomDscFilter> TstcBtmDscFilter::NewItem() const {
    return rtl::New<TstcBtmDscFilter>();
}

// ---------------------------------------------------------------- registration

namespace {

struct TstcDBCtrlsRegistrar {
    TstcDBCtrlsRegistrar() {
        using vqeDscEdits::RegisterEditClass;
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
        vqeDscTypes().RegisterItem(300, "Element", {"Materials"}, "TBtmElementsEdit");
        prmSQL::RegisterSQLFilters<TstcMatDscFilter, TstcBtmDscFilter, TstcBilDscFilter>();
        prmSQL::RegisterSQLFilters<TstcBatchFilter, TstcWarehouseFilter, TstcCategoryFilter, TstcVarietyFilter>();
        prmSQL::RegisterSQLFilters<TstcBilDocFilter, TstcBilNoteFilter, TstcBtmDocFilter, TstcBtmNoteFilter,
                                   TstcBilFromEDateFilter, TstcBilToEDateFilter>();
        prmSQL::RegisterSQLFilters<TstcBatchSalePayFilter>();
    }
} stcDBCtrlsRegistrar;

} // namespace
