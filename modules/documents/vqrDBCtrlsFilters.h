#pragma once

// The workflow reports' filter kinds: part of the unit vqrDBCtrls; include
// "modules/documents/vqrDBCtrls.h".
//
// Four kinds of the SQL filter registry let the workflow reports be narrowed
// in the filters grid: the descriptors of workflow steps (25), document
// types (26), stage signs (27) and archive stages (28). The ids are stored
// in saved filter lists and in the lists a report seed offers, so they never
// change. The reports apply each kind by its name to a field of their own;
// same-named filters are joined with "or".

#include "core/model/vqeFilters.h"

#include <memory>
#include <string>
#include <vector>

namespace vqrDBCtrls {
inline constexpr Integer DwfDscFilterID = 25;
inline constexpr Integer DwfDocTypesFilterID = 26;
inline constexpr Integer DwfAcsSignsFilterID = 27;
inline constexpr Integer DwfArcStagesFilterID = 28;
// Registers the four kinds in the order of their ids (the library's registrar calls it once).
void RegisterWorkflowFilters();
} // namespace vqrDBCtrls

// One filter per descriptor that applies to workflow steps ("Workflow").
class TdwfDscFilter : public TvqeCustomDscFilter {
public:
    std::string ClassName() const override { return "TdwfDscFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
    std::unique_ptr<TvqeCustomDscFilter> NewItem() const override;
};

// "DocType": the document type, chosen in TvqrDocTypesEdit.
class TdwfDocTypesFilter : public TSQLCustomDataFilter {
public:
    std::string ClassName() const override { return "TdwfDocTypesFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};

// "AcsSign": the stage sign, chosen in TvqrAcsSignsEdit.
class TdwfAcsSignsFilter : public TSQLCustomDataFilter {
public:
    std::string ClassName() const override { return "TdwfAcsSignsFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};

// "ArcStage": the archive stage, chosen in TvqrArcStagesEdit.
class TdwfArcStagesFilter : public TSQLCustomDataFilter {
public:
    std::string ClassName() const override { return "TdwfArcStagesFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};
