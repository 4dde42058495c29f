#pragma once

// Record filters of the report forms: the rows of a filters grid as filter
// objects (TvqlFilterDataList, kept as object text in a report's defaults),
// the descriptor filter base whose rows become descriptor criteria, and the
// core property filters 10 to 16. The unit registers its filter classes in
// this order: TvqeCustomDscFilter, TvqeIDsFilter, TvqeJurLockedFilter,
// TvqeMunimentFilter, TvqeMunGroupFilter, TvqeMunNumberFilter,
// TvqeUserFilter, TvqeDepartmentFilter.

#include "core/model/vqeDscData.h"

#include "framework/sql/prmSQLUserFilters.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vqeFilters {

// A range of record keys typed as a (equal to a), a- (a or greater), -b (b or
// smaller) or a-b (between a and b). A part that is not a whole number other
// than 0 counts as missing; nothing given: no condition.
struct TKeyRange {
    Int64 From = 0; // 0: no lower bound
    Int64 To = 0;   // 0: no upper bound
    bool Equal = false;
    bool Given() const { return From != 0 || To != 0; }
};
TKeyRange ReadKeyRange(std::string_view vText);

} // namespace vqeFilters

// The rows of a filters grid.
class TvqlFilterDataList : public TCustomSQLFilters {
public:
    TvqlFilterDataList() : TCustomSQLFilters(true) {}
    std::string ClassName() const override { return "TvqlFilterDataList"; }
    // One criterion per descriptor filter, in list order: ID, Value = Text,
    // ValueData = DataString, Compare, Tag = FilterID (ID 0 dropped).
    std::unique_ptr<TvqlDSCDataList> CreateDscList() const;
};

// The descriptor of a descriptor filter.
struct TvqeDscFilterInfo {
    std::string DscName;
    Integer DscType = 0;
    Integer DscClass = 0;
};

// A filter per descriptor of the classes DoEnumDscGuids names; it appends no
// SQL of its own (its rows reach SQL through CreateDscList).
class TvqeCustomDscFilter : public TCustomItemsSQLFilter {
public:
    std::string ClassName() const override { return "TvqeCustomDscFilter"; }
    const TvqeDscFilterInfo& Info() const { return FInfo; }
    void SetInfo(const TvqeDscFilterInfo& Value) { FInfo = Value; }
    // The editor class of the descriptor's type and sub-type.
    const std::string& DscEditClass() const { return FDscEditClass; }
    void SetDscEditClass(const std::string& Value) { FDscEditClass = Value; }
    // The class GUIDs it offers; cleared, then DoEnumDscGuids.
    std::vector<std::string> EnumDscGuids() const;
    // One instance of its class per descriptor whose classes share one of
    // EnumDscGuids, from the cached "general.descriptors" list.
    void DoEnumItems(TCustomSQLFilters& Filters) const override;
    // The same from a given list.
    void EnumItems(TCustomSQLFilters& Filters, const TvqeDescriptorsList& vDscList) const;

protected:
    std::string DoGetCaption() const override;
    virtual void DoEnumDscGuids(std::vector<std::string>& /*Guids*/) const {}
    // A new filter of the descendant's class.
    virtual std::unique_ptr<TvqeCustomDscFilter> NewItem() const;

private:
    TvqeDscFilterInfo FInfo;
    std::string FDscEditClass;
};

// "IDs" 10: the id compared with DataString, or in the range typed in Text.
class TvqeIDsFilter : public TSQLCustomDataFilter {
public:
    std::string ClassName() const override { return "TvqeIDsFilter"; }
    void DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const override;

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};

// "Muniment" 11: the document kind.
class TvqeMunimentFilter : public TSQLCustomDataFilter {
public:
    std::string ClassName() const override { return "TvqeMunimentFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};

// "MunGroup" 12: the kinds of the user's saved group named by Text.
class TvqeMunGroupFilter : public TSQLCustomDataFilter {
public:
    std::string ClassName() const override { return "TvqeMunGroupFilter"; }
    void DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const override;
    // The group's kinds as integer array text; "" when there is no such group.
    virtual std::string GroupItems() const;

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};

// "MunNumber" 13: the document number contains Text.
class TvqeMunNumberFilter : public TSQLCustomTextFilter {
public:
    std::string ClassName() const override { return "TvqeMunNumberFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};

// "User" 14.
class TvqeUserFilter : public TSQLCustomDataFilter {
public:
    std::string ClassName() const override { return "TvqeUserFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};

// "JurLocked" 15: 1 locked journals, -1 unlocked ones, anything else all.
class TvqeJurLockedFilter : public TSQLCustomDataFilter {
public:
    std::string ClassName() const override { return "TvqeJurLockedFilter"; }
    void DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const override;

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};

// "Department" 16: the field is one of the department's elements ("<>": none of them).
class TvqeDepartmentFilter : public TSQLCustomDataFilter {
public:
    std::string ClassName() const override { return "TvqeDepartmentFilter"; }
    void DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const override;

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};
