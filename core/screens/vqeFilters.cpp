/*
 * Supplies the filter kinds of the report forms and turns their values into SQL conditions. Each
 * class names itself, its numeric id and its editor in DoInitSQLFilterData; those with a condition
 * of their own build it in DoAppendSQL. A descriptor filter works as a template: EnumItems
 * multiplies it into one filter for each descriptor that shares a guid with it. The registrar at
 * the end enters the classes in the registry, through which NewItem then creates them by class
 * name.
 */
#include "core/screens/vqeFilters.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <charconv>

namespace {

// A whole, non-zero decimal number (blanks around allowed).
bool ReadNonZero(std::string_view Text, Int64& Value) {
    // std::from_chars skips no blanks itself, so the text is trimmed first.
    const std::string text = rtl::Trim(std::string(Text));
    Value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), Value);
    // The end check refuses trailing text: "12a" stops after 12 and fails, though Value then holds
    // 12, so callers must go by the result. A number too large for Int64 fails through the error
    // code.
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && Value != 0;
}

} // namespace

// --- the filter list ----------------------------------------------------------------------

std::unique_ptr<TvqlDSCDataList> TvqlFilterDataList::CreateDscList() const {
    auto list = std::make_unique<TvqlDSCDataList>();
    for (Integer i = 0; i < Count(); ++i) {
        const TCustomSQLFilter* filter = Items(i);
        // Property filters have no place in the descriptor list; the cast leaves them out.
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

// Creates through the registry by ClassName(), so that a descendant yields an object of its own
// class. When the registry gives nothing, or something that is no descriptor filter, a plain
// TvqeCustomDscFilter is returned instead, so the caller gets an object either way.
std::unique_ptr<TvqeCustomDscFilter> TvqeCustomDscFilter::NewItem() const {
    std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter(ClassName());
    if (auto* dsc = dynamic_cast<TvqeCustomDscFilter*>(filter.get())) {
        (void)filter.release();
        return std::unique_ptr<TvqeCustomDscFilter>(dsc);
    }
    return std::unique_ptr<TvqeCustomDscFilter>(rtl::New<TvqeCustomDscFilter>());
}

// Adds one filter for each descriptor having at least one of this filter's guids. The match is
// gathered in a flag over both lists, so a descriptor with two matching guids is still added once.
void TvqeCustomDscFilter::EnumItems(TCustomSQLFilters& Filters, const TvqeDescriptorsList& vDscList) const {
    const std::vector<std::string> guids = EnumDscGuids();
    if (guids.empty()) return;
    for (Integer i = 0; i < vDscList.Count(); ++i) {
        const TvqeDscItem& dsc = vDscList.Items(i);
        bool shared = false;
        for (const std::string& guid : dsc.DscGuids)
            for (const std::string& wanted : guids) shared = shared || guid == wanted;
        if (!shared) continue;
        std::unique_ptr<TvqeCustomDscFilter> item = NewItem();
        item->SetInfo({dsc.DscName, dsc.DscType, dsc.DscClass});
        item->SetID(dsc.DscID);
        // The filter id is part of the name because several filter kinds may offer the same
        // descriptor: descriptor 7 under filter id 20 becomes "Dsc.7.20".
        item->SetName(rtl::Format("Dsc.%d.%d", {dsc.DscID, item->FilterID()}));
        item->SetDscEditClass(dsc.DscTypeEditClass());
        Filters.Add(std::unique_ptr<TVQLItem>(std::move(item)));
    }
}

void TvqeCustomDscFilter::DoEnumItems(TCustomSQLFilters& Filters) const {
    TCustomItemsSQLFilter::DoEnumItems(Filters);
    // Tested before EnumItems does so itself, so that the descriptors cache is not asked for a
    // filter without guids.
    if (EnumDscGuids().empty()) return;
    EnumItems(Filters, vqeDscData::DescriptorsCache()->DscList());
}

// With the caption "From" and the descriptor "Date" this gives "[From] Date"; without a caption
// just "Date".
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

// Reads one id or a range: "5" gives = 5, "5-10" between 5 and 10, "5-" >= 5 and "-10" <= 10. As a
// leading hyphen means an open start, negative ids can't be written. Zero counts as a missing
// bound, so "0-10" also gives <= 10. Without a usable number on either side this method adds no
// condition.
void TvqeIDsFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    TSQLCustomDataFilter::DoAppendSQL(Gather, Field);
    const std::string text = rtl::Trim(Text());
    if (text.empty()) return;
    const size_t hyphen = text.find('-');
    // Without a hyphen the position is npos and substr takes the whole text.
    const std::string first = text.substr(0, hyphen);
    std::string second;
    if (hyphen != std::string::npos) {
        // What follows a second hyphen is dropped: "5-10-20" is read as 5 to 10.
        const size_t next = text.find('-', hyphen + 1);
        second = text.substr(hyphen + 1, next == std::string::npos ? std::string::npos : next - hyphen - 1);
    }
    Int64 from = 0, to = 0;
    const bool hasFrom = ReadNonZero(first, from);
    const bool hasTo = ReadNonZero(second, to);
    const TSQLText field = Gather.DBName(Field);
    if (hasFrom && hasTo)
        Gather.FilterCustom(field + " between " + prmSQL::SQLNumber(from) + " and " + prmSQL::SQLNumber(to), "or");
    else if (hasFrom)
        Gather.FilterCustom(field + (hyphen != std::string::npos ? TSQLText(" >= ") : TSQLText(" = ")) +
                                prmSQL::SQLNumber(from),
                            "or");
    else if (hasTo)
        Gather.FilterCustom(field + " <= " + prmSQL::SQLNumber(to), "or");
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

// The result is integer array text. "" means there is no session or no group chosen, which
// DoAppendSQL keeps apart from "{}", a group without items.
std::string TvqeMunGroupFilter::GroupItems() const {
    TvqeSession* session = vqeSession();
    if (session == nullptr || Text().empty()) return {};
    return session->MunGroupItems(Text());
}

void TvqeMunGroupFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    const std::string items = GroupItems();
    // Nothing chosen means no restriction, while an empty group must still restrict; hence only ""
    // leaves here.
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

// A three-way choice: 1 keeps the locked records, -1 the unlocked ones, and another value, 0
// included, adds no condition.
void TvqeJurLockedFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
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
    // 0 stands for no department chosen and leaves the query unrestricted.
    if (department == 0) return;
    // The department's elements, "{-1}" (nothing) when it has none.
    const TSQLText elements = prmSQL::FormatSQL(
        "coalesce((select array_agg(\"ElmID\") from \"Elements\" where \"ElmDepartment\" = %d), '{-1}')",
        {department});
    const TSQLText field = Gather.DBName(Field);
    // Code 5 is "<>" in TvqeCompareColumn; other codes are treated as equality. The coalesce above
    // matters here: array_agg over no rows is null, and "not" of a null comparison is null too,
    // which would drop every row. With '{-1}' the negated test keeps the rows whose element
    // differs from -1.
    if (Compare() == 5)
        Gather.FilterCustom("not (" + field + " = any(" + elements + "))", "or");
    else
        Gather.FilterCustom(field + " = any(" + elements + ")", "or");
}

namespace {

// The constructor of the static object below runs during static initialisation, so the classes are
// registered without an explicit call. A new filter class must be added to this list to be created
// by name.
struct TFiltersRegistrar {
    TFiltersRegistrar() {
        prmSQL::RegisterSQLFilters<TvqeCustomDscFilter, TvqeIDsFilter, TvqeJurLockedFilter, TvqeMunimentFilter,
                                   TvqeMunGroupFilter, TvqeMunNumberFilter, TvqeUserFilter, TvqeDepartmentFilter>();
    }
} filtersRegistrar;

} // namespace
