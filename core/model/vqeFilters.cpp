/*
 * Turns the rows of a filters grid into conditions of a report query. Property filters add their
 * SQL to the gather directly, while descriptor filters leave as a criteria list through
 * CreateDscList. EnumItems offers one descriptor filter for each matching descriptor and builds it
 * through the class registry, so the registrar at the end of the unit has to run before filters
 * are created by class name.
 */
#include "core/model/vqeFilters.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <charconv>

namespace {

// A whole, non-zero decimal number (blanks around allowed).
// A whole number other than 0, with an optional "+", into vValue; false (vValue
// untouched) otherwise.
bool ReadWholeKey(std::string_view vText, Int64& vValue) {
    // std::from_chars takes no "+", so one is stripped first, and a sign after it is refused.
    // "+12" gives 12, while "+-5", "12x", "0" and a number too large for Int64 all fail. The value
    // is parsed into a local, which keeps the caller's default bound when parsing fails.
    const std::string text = rtl::Trim(vText);
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '-' || digits.front() == '+') return false;
    Int64 value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value == 0) return false;
    vValue = value;
    return true;
}

} // namespace

namespace vqeFilters {

// The text is split at its first dash. "7-9" gives 7 and 9; "-9" has an empty left part, so From
// stays 0 and only the upper bound is set; "7-x" keeps just the lower bound 7. Bounds are not
// swapped, so "9-7" stays 9 to 7.
TKeyRange ReadKeyRange(std::string_view vText) {
    const std::string text = rtl::Trim(vText);
    TKeyRange range;
    if (text.empty()) return range;
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        if (ReadWholeKey(text, range.From)) {
            range.To = range.From;
            // Equal is set only for a single number without a dash; "7-7" yields the same two
            // bounds but is written as a between condition.
            range.Equal = true;
        }
        return range;
    }
    (void)ReadWholeKey(std::string_view(text).substr(0, dash), range.From);
    (void)ReadWholeKey(std::string_view(text).substr(dash + 1), range.To);
    return range;
}

} // namespace vqeFilters

// --- the filter list ----------------------------------------------------------------------

std::unique_ptr<TvqlDSCDataList> TvqlFilterDataList::CreateDscList() const {
    auto list = std::make_unique<TvqlDSCDataList>();
    for (Integer i = 0; i < Count(); ++i) {
        const TCustomSQLFilter* filter = Items(i);
        // Property filters are skipped here because they write their own SQL in DoAppendSQL.
        if (dynamic_cast<const TvqeCustomDscFilter*>(filter) == nullptr) continue;
        list->Add(filter->ID(), filter->Text(), filter->DataString(), filter->Compare(), filter->FilterID());
    }
    return list;
}

// --- descriptor filters -------------------------------------------------------------------

std::vector<std::string> TvqeCustomDscFilter::EnumDscGuids() const {
    std::vector<std::string> guids;
    DoEnumDscGuids(guids);
    return guids;
}

std::unique_ptr<TvqeCustomDscFilter> TvqeCustomDscFilter::NewItem() const {
    // ClassName is virtual, so the registry is asked for the descendant's class and the new item
    // has the type of the filter that offers it. When the registry gives no descriptor filter, a
    // plain TvqeCustomDscFilter is returned instead. Ownership moves to the typed pointer only
    // after the cast has succeeded.
    std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter(ClassName());
    if (auto* dsc = dynamic_cast<TvqeCustomDscFilter*>(filter.get())) {
        (void)filter.release();
        return std::unique_ptr<TvqeCustomDscFilter>(dsc);
    }
    return std::unique_ptr<TvqeCustomDscFilter>(rtl::New<TvqeCustomDscFilter>());
}

void TvqeCustomDscFilter::EnumItems(TCustomSQLFilters& Filters, const TvqeDescriptorsList& vDscList) const {
    const std::vector<std::string> guids = EnumDscGuids();
    if (guids.empty()) return;
    for (Integer i = 0; i < vDscList.Count(); ++i) {
        const TvqeDscItem& dsc = vDscList.Items(i);
        // One shared GUID is enough, and a descriptor sharing several still gives a single item.
        bool shared = false;
        for (const std::string& guid : dsc.DscGuids)
            for (const std::string& wanted : guids) shared = shared || guid == wanted;
        if (!shared) continue;
        std::unique_ptr<TvqeCustomDscFilter> item = NewItem();
        item->SetInfo({dsc.DscName, dsc.DscType, dsc.DscClass});
        item->SetID(dsc.DscID);
        // The name joins the descriptor and the filter kind, so descriptor 7 under filter id 3
        // becomes "Dsc.7.3" and two filter kinds can offer the same descriptor under different
        // names.
        item->SetName(rtl::Format("Dsc.%d.%d", {dsc.DscID, item->FilterID()}));
        item->SetDscEditClass(dsc.DscTypeEditClass());
        Filters.Add(std::unique_ptr<TVQLItem>(std::move(item)));
    }
}

void TvqeCustomDscFilter::DoEnumItems(TCustomSQLFilters& Filters) const {
    TCustomItemsSQLFilter::DoEnumItems(Filters);
    // A filter without class GUIDs stops here, before the descriptors cache is asked for.
    if (EnumDscGuids().empty()) return;
    EnumItems(Filters, vqeDscData::DescriptorsCache()->DscList());
}

std::string TvqeCustomDscFilter::DoGetCaption() const {
    const std::string caption = FilterCaption();
    if (caption.empty()) return FInfo.DscName;
    return "[" + caption + "] " + FInfo.DscName;
}

// --- property filters ---------------------------------------------------------------------

void TvqeIDsFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    Data.Name = "IDs";
    Data.FilterID = 10;
    Data.EditClass = "TprmEdit";
}

void TvqeIDsFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    TSQLCustomDataFilter::DoAppendSQL(Gather, Field);
    // The typed range is added after whatever the base class appends and joined with "or", so it
    // widens that condition. "7-" becomes field >= 7.
    const vqeFilters::TKeyRange range = vqeFilters::ReadKeyRange(Text());
    if (!range.Given()) return;
    const TSQLText field = Gather.DBName(Field);
    if (range.Equal)
        Gather.FilterCustom(field + " = " + prmSQL::SQLNumber(range.From), "or");
    else if (range.From != 0 && range.To != 0)
        Gather.FilterCustom(field + " between " + prmSQL::SQLNumber(range.From) + " and " +
                                prmSQL::SQLNumber(range.To),
                            "or");
    else if (range.From != 0)
        Gather.FilterCustom(field + " >= " + prmSQL::SQLNumber(range.From), "or");
    else
        Gather.FilterCustom(field + " <= " + prmSQL::SQLNumber(range.To), "or");
}

void TvqeMunimentFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    Data.Name = "Muniment";
    Data.FilterID = 11;
    Data.EditClass = "TvqeMunimentsEdit";
}

void TvqeMunGroupFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    Data.Name = "MunGroup";
    Data.FilterID = 12;
    Data.EditClass = "TvqeMunGroupsEdit";
}

std::string TvqeMunGroupFilter::GroupItems() const {
    TvqeSession* session = vqeSession();
    if (session == nullptr || Text().empty()) return {};
    return session->MunGroupItems(Text());
}

void TvqeMunGroupFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    // "" and "{}" differ: no group at all leaves the query without this condition, while a group
    // without kinds is replaced by "{-1}".
    const std::string items = GroupItems();
    if (items.empty()) return;
    // An empty group matches nothing.
    Gather.FilterAny(Field, items == "{}" ? std::string("{-1}") : items, DataCompareStr(), "or");
}

void TvqeMunNumberFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    Data.Name = "MunNumber";
    Data.FilterID = 13;
    Data.EditClass = "TprmEdit";
}

void TvqeUserFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    Data.Name = "User";
    Data.FilterID = 14;
    Data.EditClass = "TvqeChildUsersEdit";
}

void TvqeJurLockedFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    Data.Name = "JurLocked";
    Data.FilterID = 15;
    Data.EditClass = "TvqeLockFilterBox";
}

void TvqeJurLockedFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    // Unlike the other filters here, this one is joined with "and", so it narrows the result.
    if (AsData() == 1)
        Gather.FilterBool(Field, true, "and");
    else if (AsData() == -1)
        Gather.FilterBool(Field, false, "and");
}

void TvqeDepartmentFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    Data.Name = "Department";
    Data.FilterID = 16;
    Data.EditClass = "TvqeDepartmentsEdit";
}

void TvqeDepartmentFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    const Integer department = AsData();
    if (department == 0) return;
    // The department's elements, "{-1}" (nothing) when it has none.
    const TSQLText elements = prmSQL::FormatSQL(
        "coalesce((select array_agg(\"ElmID\") from \"Elements\" where \"ElmDepartment\" = %d), '{-1}')",
        {department});
    const TSQLText field = Gather.DBName(Field);
    // Compare 5 is the "<>" choice. The whole "= any" test is negated, because "<> any" would
    // already hold when the field differs from just one element.
    if (Compare() == 5)
        Gather.FilterCustom("not (" + field + " = any(" + elements + "))", "or");
    else
        Gather.FilterCustom(field + " = any(" + elements + ")", "or");
}

namespace {

// Registration happens in the constructor of a namespace-scope object, during static
// initialization. NewItem depends on it to find classes by name.
struct TFiltersRegistrar {
    TFiltersRegistrar() {
        prmSQL::RegisterSQLFilters<TvqeCustomDscFilter, TvqeIDsFilter, TvqeJurLockedFilter, TvqeMunimentFilter,
                                   TvqeMunGroupFilter, TvqeMunNumberFilter, TvqeUserFilter, TvqeDepartmentFilter>();
    }
} filtersRegistrar;

} // namespace
