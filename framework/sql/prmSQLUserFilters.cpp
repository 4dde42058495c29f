// Saved user filters and their registry.

#include "framework/sql/prmSQLUserFilters.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/UniDates.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// Empty texts and zero numbers are not written; the ID only for kinds of choices.
const TPropTable TCustomSQLFilter::Table{
    "TCustomSQLFilter",
    nullptr,
    {rtl::MakeProp("Text", &TCustomSQLFilter::Text, &TCustomSQLFilter::SetText)
         .WithStored(&TCustomSQLFilter::TextStored),
     rtl::MakeProp("DataString", &TCustomSQLFilter::DataString, &TCustomSQLFilter::SetDataString)
         .WithStored(&TCustomSQLFilter::DataStringStored),
     rtl::MakeProp("ID", &TCustomSQLFilter::ID, &TCustomSQLFilter::SetID).WithStored(&TCustomSQLFilter::IDStored),
     rtl::MakeProp("Compare", &TCustomSQLFilter::Compare, &TCustomSQLFilter::SetCompare).WithDefault(0)},
    {}};

namespace {
TPropTableRegistrar filterTable(&TCustomSQLFilter::Table);
} // namespace

// --- one filter -------------------------------------------------------------------------

void TCustomSQLFilter::Created() {
    TVQLItem::Created();
    FSQLFilterData = SQLFilterData();
    FName = FSQLFilterData.Name;
}

TSQLFilterData TCustomSQLFilter::SQLFilterData() const {
    TSQLFilterData data;
    DoInitSQLFilterData(data);
    return data;
}

std::string TCustomSQLFilter::FilterCaption() const {
    if (FilterName().empty()) return {};
    return prmLangs::_("msg" + FilterName());
}

std::string TCustomSQLFilter::DoGetCaption() const {
    return prmLangs::_(FName);
}

Integer TCustomSQLFilter::AsData() const {
    Integer value = 0;
    const std::string& text = FDataString;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

Currency TCustomSQLFilter::AsCurrency() const {
    return prmStrings::StrToCurrEx(FText, Currency());
}

TDateTime TCustomSQLFilter::AsDateTime() const {
    return UniDates::udtISOStrToDate(FText);
}

std::string TSQLCustomDataFilter::DataCompareStr() const {
    switch (Compare()) {
    case 1:
        return ">";
    case 2:
        return ">=";
    case 3:
        return "<";
    case 4:
        return "<=";
    case 5:
        return "<>";
    default:
        return "=";
    }
}

std::string TSQLCustomDataFilter::ArrCompareStr() const {
    return Compare() == 5 ? "<>" : "=";
}

void TSQLCustomDataFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    if (AsData() != 0) Gather.FilterData(Field, AsData(), DataCompareStr(), "or");
}

void TSQLCustomTextFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    if (!Text().empty()) Gather.FilterLike(Field, Text(), "or", {});
}

// --- the registry -----------------------------------------------------------------------

void TSQLFilterClasses::Add(TEntry Entry) {
    // The object text finds properties by class name: a kind without a table
    // of its own gets one under its name that inherits the filter's.
    if (!rtl::FindPropTable(Entry.ClassName)) {
        FTables.push_back(std::make_unique<TPropTable>(TPropTable{Entry.ClassName, &TCustomSQLFilter::Table, {}, {}}));
        rtl::RegisterPropTable(FTables.back().get());
    }
    FEntries.push_back(std::move(Entry));
}

const TSQLFilterClasses::TEntry* TSQLFilterClasses::Find(Integer vID) const {
    for (const TEntry& entry : FEntries)
        if (entry.Data.FilterID == vID) return &entry;
    return nullptr;
}

const TSQLFilterClasses::TEntry* TSQLFilterClasses::Find(std::string_view vClassName) const {
    for (const TEntry& entry : FEntries)
        if (entry.ClassName == vClassName) return &entry;
    return nullptr;
}

std::unique_ptr<TCustomSQLFilter> TSQLFilterClasses::CreateFilter(std::string_view vClassName) const {
    const TEntry* entry = Find(vClassName);
    return entry ? entry->Create() : nullptr;
}

void TSQLFilterClasses::AddFilters(TCustomSQLFilters& Filters, const TEntry& Entry) const {
    std::unique_ptr<TCustomSQLFilter> filter = Entry.Create();
    if (Entry.IsItems)
        static_cast<const TCustomItemsSQLFilter&>(*filter).DoEnumItems(Filters);
    else
        Filters.Add(std::move(filter));
}

std::unique_ptr<TCustomSQLFilters> TSQLFilterClasses::CreateFilters() const {
    auto filters = rtl::New<TCustomSQLFilters>(true);
    for (const TEntry& entry : FEntries)
        AddFilters(*filters, entry);
    return filters;
}

std::unique_ptr<TCustomSQLFilters> TSQLFilterClasses::CreateFilters(const TprmIntegerList& vIDList) const {
    auto filters = rtl::New<TCustomSQLFilters>(true);
    for (Integer i = 0; i < vIDList.Count(); ++i)
        if (const TEntry* entry = Find(vIDList[i])) AddFilters(*filters, *entry);
    return filters;
}

namespace prmSQL {

TSQLFilterClasses& SQLFilterClasses() {
    static TSQLFilterClasses classes;
    return classes;
}

} // namespace prmSQL

// --- dates ----------------------------------------------------------------------------

void TsqlDatelist::RegisterItem(TDateTime vDate, bool vIsFromDate) {
    if (vDate.Value != 0) FItems.emplace_back(vDate, vIsFromDate);
}

void TsqlDatelist::FilterSQL(TSQLGather& Gather, const TSQLName& vField, bool vDateTime) const {
    if (FItems.empty()) return;
    Gather.OpenBrackets();
    // From dates before to dates; by day within each kind.
    std::vector<TsqlDateItem> items = FItems;
    std::stable_sort(items.begin(), items.end(), [](const TsqlDateItem& A, const TsqlDateItem& B) {
        if (A.IsFromDate() != B.IsFromDate()) return A.IsFromDate();
        return std::floor(A.Date().Value) < std::floor(B.Date().Value);
    });
    const TsqlDateItem* pending = nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        const TsqlDateItem& item = items[i];
        if (item.IsFromDate()) {
            if (!pending) pending = &item;
            continue;
        }
        if (i + 1 < items.size()) continue; // a run of to dates keeps its last
        if (pending) {
            if (vDateTime)
                Gather.FilterDateTime(vField, pending->Date(), item.Date(), "or");
            else
                Gather.FilterDateEx(vField, pending->Date(), item.Date(), "or", false);
            pending = nullptr;
        } else if (vDateTime) {
            Gather.FilterToDateTime(vField, item.Date(), "or");
        } else {
            Gather.FilterDate(vField, item.Date(), "<=", "or", false);
        }
    }
    if (pending) Gather.FilterDate(vField, pending->Date(), ">=", "or", false);
    Gather.CloseBrackets("and");
}

// --- the list ---------------------------------------------------------------------------

void TCustomSQLFilters::FilterSQL(TSQLGather& Gather, const TSQLName& vField, const std::string& vName) const {
    const std::unique_ptr<TCustomSQLFilters> items = EnumItems(vName);
    if (items->Count() == 0) return;
    Gather.OpenBrackets();
    for (Integer i = 0; i < items->Count(); ++i)
        items->Items(i)->DoAppendSQL(Gather, vField);
    Gather.CloseBrackets("and");
}

void TCustomSQLFilters::FilterFromToDate(TSQLGather& Gather, const TSQLName& vField, const std::string& vFromName,
                                         const std::string& vToName, bool vDateTime) const {
    TsqlDatelist dates;
    for (Integer i = 0; i < Count(); ++i) {
        const TCustomSQLFilter* filter = Items(i);
        if (filter->Name() != vFromName && filter->Name() != vToName) continue;
        dates.RegisterItem(filter->AsDateTime(), filter->Name() == vFromName);
    }
    dates.FilterSQL(Gather, vField, vDateTime);
}

TCustomSQLFilter* TCustomSQLFilters::Find(const std::string& vName) const {
    const Integer index = IndexOf(vName);
    return index < 0 ? nullptr : Items(index);
}

TCustomSQLFilter* TCustomSQLFilters::Find(Integer vFilterID, Integer vID) const {
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->FilterID() == vFilterID && Items(i)->ID() == vID) return Items(i);
    return nullptr;
}

Integer TCustomSQLFilters::IndexOf(const std::string& vName) const {
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->Name() == vName) return i;
    return -1;
}

Integer TCustomSQLFilters::IndexOf(Integer vID) const {
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->ID() == vID) return i;
    return -1;
}

std::unique_ptr<TCustomSQLFilters> TCustomSQLFilters::EnumItems(const std::string& vName) const {
    auto items = rtl::New<TCustomSQLFilters>(false);
    for (Integer i = 0; i < Count(); ++i) {
        TCustomSQLFilter* filter = Items(i);
        if (filter->Name() == vName && (!filter->DataString().empty() || !filter->Text().empty())) items->Add(filter);
    }
    return items;
}

std::unique_ptr<TprmIntegerList> TCustomSQLFilters::EnumData(const std::string& vName) const {
    auto list = std::make_unique<TprmIntegerList>();
    const std::unique_ptr<TCustomSQLFilters> items = EnumItems(vName);
    for (Integer i = 0; i < items->Count(); ++i)
        list->Add(items->Items(i)->AsData());
    return list;
}

std::string TCustomSQLFilters::DataArr(const std::string& vName) const {
    const std::unique_ptr<TprmIntegerList> list = EnumData(vName);
    return list->Count() == 0 ? std::string() : list->GetAsStringArray();
}

Integer TCustomSQLFilters::FirstData(const std::string& vName) const {
    const TCustomSQLFilter* filter = Find(vName);
    return filter ? filter->AsData() : 0;
}

TDateTime TCustomSQLFilters::MaxDate(const std::string& vName) const {
    TDateTime result(0);
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->Name() == vName) result = std::max(result.Value, Items(i)->AsDateTime().Value);
    return result;
}

TDateTime TCustomSQLFilters::MinDate(const std::string& vName) const {
    TDateTime result(0);
    for (Integer i = 0; i < Count(); ++i) {
        if (Items(i)->Name() != vName) continue;
        const TDateTime date = Items(i)->AsDateTime();
        if (date.Value != 0 && (result.Value == 0 || date.Value < result.Value)) result = date;
    }
    return result;
}

void TCustomSQLFilters::DeleteFilter(const std::string& vName) {
    for (Integer i = Count() - 1; i >= 0; --i)
        if (Items(i)->Name() == vName) Delete(i);
}

void TCustomSQLFilters::CopyFilter(const std::string& vName, const std::string& vNewName) {
    const Integer count = Count();
    for (Integer i = 0; i < count; ++i) {
        const TCustomSQLFilter* filter = Items(i);
        if (filter->Name() != vName) continue;
        std::unique_ptr<TCustomSQLFilter> copy = prmSQL::SQLFilterClasses().CreateFilter(filter->ClassName());
        if (!copy) continue;
        copy->SetName(vNewName);
        copy->SetText(filter->Text());
        copy->SetDataString(filter->DataString());
        copy->SetID(filter->ID());
        copy->SetCompare(filter->Compare());
        Add(std::move(copy));
    }
}

std::unique_ptr<TVQLItem> TCustomSQLFilters::DoCreateItem(const std::string& ItemClassName, const std::string&) {
    return prmSQL::SQLFilterClasses().CreateFilter(ItemClassName);
}
