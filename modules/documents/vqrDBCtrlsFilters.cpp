// The workflow reports' filter kinds (part of the unit vqrDBCtrls).
#include "modules/documents/vqrDBCtrls.h"

#include "modules/documents/vqrClasses.h"

// Describes four filter kinds to the SQL filter framework and registers them together. Each one
// lets its base fill the filter data first and then sets its own identifier over it. The
// descriptor filter is tied to the workflow descriptor GUID, while the other three name a look-up
// edit class. RegisterWorkflowFilters has to run before the framework can know these kinds.
void TdwfDscFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TvqeCustomDscFilter::DoInitSQLFilterData(Data);
    Data.FilterID = vqrDBCtrls::DwfDscFilterID;
    Data.FilterName = vqrClasses::DscWorkflowGuid;
}

void TdwfDscFilter::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqeCustomDscFilter::DoEnumDscGuids(Guids);
    Guids.emplace_back(vqrClasses::DscWorkflowGuid);
}

// Returns a fresh filter of this same class, owned by the caller; nothing is copied from the
// current one.
std::unique_ptr<TvqeCustomDscFilter> TdwfDscFilter::NewItem() const {
    return rtl::New<TdwfDscFilter>();
}

void TdwfDocTypesFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDataFilter::DoInitSQLFilterData(Data);
    Data.Name = "DocType";
    Data.FilterID = vqrDBCtrls::DwfDocTypesFilterID;
    // The edit is given as text, so renaming the class without changing this string still
    // compiles.
    Data.EditClass = "TvqrDocTypesEdit";
}

void TdwfAcsSignsFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDataFilter::DoInitSQLFilterData(Data);
    Data.Name = "AcsSign";
    Data.FilterID = vqrDBCtrls::DwfAcsSignsFilterID;
    Data.EditClass = "TvqrAcsSignsEdit";
}

void TdwfArcStagesFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDataFilter::DoInitSQLFilterData(Data);
    Data.Name = "ArcStage";
    Data.FilterID = vqrDBCtrls::DwfArcStagesFilterID;
    Data.EditClass = "TvqrArcStagesEdit";
}

void vqrDBCtrls::RegisterWorkflowFilters() {
    prmSQL::RegisterSQLFilters<TdwfDscFilter, TdwfDocTypesFilter, TdwfAcsSignsFilter, TdwfArcStagesFilter>();
}
