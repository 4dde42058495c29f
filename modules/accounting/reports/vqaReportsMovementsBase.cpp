// The base of the movement reports: the filter set, the parts of the
// grouped statements and the cells every movement report shows alike (part
// of the unit vqaReports).

#include "modules/accounting/reports/vqaReportsMovementsBase.h"

#include "core/model/vqeClasses.h"

#include "framework/designers/pmrReports.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// CurrFilter answers by reference, so its out-of-range answer needs an object that outlives the
// call; a local empty string would dangle.
const std::string mvEmpty;

// The text as a whole number; 0 when it is none.
Int64 MvInt(const std::string& vText) {
    if (vText.empty()) return 0;
    char* end = nullptr;
    // strtoll sets errno only on failure and never clears it, so a range error left by earlier
    // code would otherwise turn a valid number into 0.
    errno = 0;
    const long long value = std::strtoll(vText.c_str(), &end, 10);
    // The whole text must be used up: "12" gives 12, while "12a" and a number too large for 64
    // bits both give 0. A caller therefore cannot tell a bad text from a real 0.
    return errno == 0 && end != nullptr && *end == '\0' ? static_cast<Int64>(value) : 0;
}

bool MvInside(Int64 vIndex, size_t vSize) {
    return vqaReports::MovementInside(vIndex, vSize);
}

} // namespace

// ---- rows ------------------------------------------------------------------------------------

bool vqaReports::MovementInside(Int64 vIndex, size_t vSize) {
    return vIndex >= 0 && static_cast<size_t>(vIndex) < vSize;
}

// Answering 0 avoids a silent cut to 32 bits, where 4294967297 would become 1 and pass for another
// id.
Integer vqaReports::MovementID(Int64 vID) {
    return vID >= INT32_MIN && vID <= INT32_MAX ? static_cast<Integer>(vID) : 0;
}

TkvcField* vqaReports::MovementField(const TkvcSQLCommand* vCommand, const char* vName) {
    return vCommand != nullptr && !vCommand->Done() ? vCommand->Field(vName) : nullptr;
}

void vqaReports::ExecuteMovements(TkvcSQLCommand* vCommand, const TvqaGather& vGather, const char* vWhat) {
    if (vCommand == nullptr) throw Exception(std::string("Cannot run the ") + vWhat + ": not connected");
    vCommand->SetSQLText(vGather.MakeSelectSQL().str());
    vGather.Bind(*vCommand);
    (void)vCommand->Execute(true);
}

// ---- the filter set --------------------------------------------------------------------------

void TMovementsData::Init(Integer vCount) {
    // A negative count becomes 0. The three per-kind arrays get the same size, so a kind inside
    // one of them is inside all. The master filter and the command are left as they are; Setup
    // resets those.
    MaxFilters = std::max<Integer>(vCount, 0);
    const auto size = static_cast<size_t>(MaxFilters);
    Filters.assign(size, 0);
    FilterNames.assign(size, std::string());
    CurrFilters.assign(size, std::string());
    FiltersArr.clear();
    FiltersCount = 0;
}

void TMovementsData::Setup(const std::map<Int64, TvqeCacheName>& vDescriptors, TkvcSQLCommand* vCommand,
                           std::initializer_list<std::pair<Integer, const char*>> vNames) {
    *this = TMovementsData();
    // Only the highest usable id matters, because the arrays are indexed by kind. Ids 3 and 7 give
    // 64 + 7 + 1 = 72 slots, kinds 0 to 71; without descriptors there are 65. The limit of 2^20
    // keeps one huge id from blowing up three arrays, and the kind of an id past the highest kept
    // is then refused by RegisterFilter.
    Int64 highest = 0;
    for (const auto& [id, name] : vDescriptors)
        if (id > highest && id < (Int64{1} << 20)) highest = id;
    Init(static_cast<Integer>(mvkDescriptor + highest + 1));
    // Set after the reset above, which clears the pointer along with the master filter of an
    // earlier run.
    DataCmd = vCommand;
    for (const auto& [kind, name] : vNames)
        if (MvInside(kind, FilterNames.size())) FilterNames[static_cast<size_t>(kind)] = name;
}

void TMovementsData::RegisterFilter(Integer vKind, const std::string& vGuid) {
    // A layout with Tag 0 is no filter. For a kind placed twice the first cell wins, so its Guid
    // and its place in the order stay.
    if (vKind <= 0 || !MvInside(vKind, Filters.size()) || Filters[static_cast<size_t>(vKind)] != 0) return;
    TFilterData data;
    data.ID = vKind;
    data.Guid = vGuid;
    // Kind 67 is descriptor 3, its column built from the number and the Guid. Kind 64 itself is
    // not a descriptor here and takes its name from FilterNames like the lower kinds.
    if (vKind > mvkDescriptor)
        data.FieldName = vqeClasses::DscField(vKind - mvkDescriptor, vGuid, false);
    else if (MvInside(vKind, FilterNames.size()))
        data.FieldName = FilterNames[static_cast<size_t>(vKind)];
    FiltersArr.push_back(std::move(data));
    // The count is taken after the push, so it is the 1-based position of the new entry: the first
    // kind gets 1 and 0 stays free for "inactive". Readers subtract 1 before indexing FiltersArr.
    FiltersCount = static_cast<Integer>(FiltersArr.size());
    Filters[static_cast<size_t>(vKind)] = FiltersCount;
}

// Changes only the column the value is read from; the kind keeps its position, and an inactive
// kind is not activated.
void TMovementsData::UpdateFilterFieldName(Integer vKind, const std::string& vName) {
    if (!GetIsFilter(vKind)) return;
    FiltersArr[static_cast<size_t>(Filters[static_cast<size_t>(vKind)] - 1)].FieldName = vName;
}

bool TMovementsData::GetIsFilter(Integer vKind) const {
    return MvInside(vKind, Filters.size()) && Filters[static_cast<size_t>(vKind)] != 0;
}

std::string TMovementsData::GetFilterFieldName(Integer vKind) const {
    if (!GetIsFilter(vKind)) return {};
    return FiltersArr[static_cast<size_t>(Filters[static_cast<size_t>(vKind)] - 1)].FieldName;
}

std::string TMovementsData::FilterName(Integer vKind) const {
    return MvInside(vKind, FilterNames.size()) ? FilterNames[static_cast<size_t>(vKind)] : std::string();
}

const std::string& TMovementsData::CurrFilter(Integer vKind) const {
    return MvInside(vKind, CurrFilters.size()) ? CurrFilters[static_cast<size_t>(vKind)] : mvEmpty;
}

std::string TMovementsData::GetFilterData(Integer vKind) const {
    if (vKind == 0 || !MvInside(vKind, Filters.size())) return {};
    // Past the last row the snapshot stands in for the row, so CurrentChanged finds no difference
    // there. A loop over the rows must test Done itself, as NextDetailRow does, and not wait for a
    // change.
    if (DataCmd == nullptr || DataCmd->Done()) return CurrFilter(vKind);
    const std::string name = GetFilterFieldName(vKind);
    if (name.empty()) return {};
    const TkvcField* field = DataCmd->Field(name);
    if (field == nullptr || field->GetIsNull()) return {};
    // The floor drops the time of day, so 45000.75 becomes "45000" and lines of one day compare
    // equal. The whole number also lets GetIntCurrFilters read the day back for the date cell.
    if (vKind == mvkDate) return std::to_string(static_cast<Int64>(std::floor(kvFields::ReadAsDateTime(field).Value)));
    return kvFields::ReadAsString(field);
}

Int64 TMovementsData::GetIntFilterData(Integer vKind) const {
    return MvInt(GetFilterData(vKind));
}

Int64 TMovementsData::GetIntCurrFilters(Integer vKind) const {
    return MvInt(CurrFilter(vKind));
}

// Call it while the command stands on the row to be shown; at the end of the rows it merely copies
// the snapshot onto itself.
void TMovementsData::FillCurrentFilters() {
    for (const TFilterData& data : FiltersArr)
        if (MvInside(data.ID, CurrFilters.size())) CurrFilters[static_cast<size_t>(data.ID)] = GetFilterData(data.ID);
}

bool TMovementsData::CurrentChanged() const {
    // With kinds 2, 5 and 63 active, only 2 and 5 are compared, so rows differing in 63 alone
    // belong together. Writing i + 1 on the left avoids the unsigned wrap of size() - 1 on an
    // empty set; with no kind or one kind the answer is false.
    for (size_t i = 0; i + 1 < FiltersArr.size(); ++i)
        if (GetFilterData(FiltersArr[i].ID) != CurrFilter(FiltersArr[i].ID)) return true;
    return false;
}

std::string TMovementsData::MasterFilterData() const {
    return MasterFilter != 0 ? GetFilterData(MasterFilter) : std::string();
}

Int64 TMovementsData::IntMasterFilterData() const {
    return MvInt(MasterFilterData());
}

// Must run when a block opens, since MasterFilterChanged compares against this value. Without a
// master filter it stores an empty text.
void TMovementsData::UpdateMasterFilterData() {
    MasterData = GetFilterData(MasterFilter);
}

bool TMovementsData::MasterFilterChanged() const {
    // Without a master filter no row ends the block, so the whole result forms one block.
    return MasterFilter != 0 && MasterData != MasterFilterData();
}

bool TMovementsData::RequestFilter(TkvrCell* vCell, const TvqaReport& vReport, const TKeyArray& vMunKinds) const {
    if (vCell == nullptr || vCell->Layout() == nullptr) return true;
    const Integer kind = vCell->Layout()->Tag();
    // Taken from the snapshot, not from the command, so a cell still shows the row last passed to
    // FillCurrentFilters after the command has moved on.
    const Int64 id = GetIntCurrFilters(kind);
    vCell->SetDataID(id);
    // The id is used as an index into the array; one outside it gives an empty text.
    const auto keyName = [id](const TKeyArray& vArray, bool vCode) {
        if (id < 0 || id >= static_cast<Int64>(vArray.size())) return std::string();
        const TKeyRec& entry = vArray[static_cast<size_t>(id)];
        return vCode ? entry.Code : entry.Name;
    };
    switch (kind) {
    case mvkDate:
        // The text is tested because the id is 0 both for a missing date and for day 0.
        if (CurrFilter(kind).empty())
            vCell->SetIsNull(true);
        else
            vCell->SetAsDateTime(TDateTime(static_cast<double>(id)));
        return true;
    // Only the data id is set for an account; the cell's text is left untouched although the kind
    // counts as handled.
    case mvkAccount:
        return true;
    case mvkAccGroup:
        vCell->SetAsString(keyName(vReport.AccGroupsArr, false));
        return true;
    case mvkAccParent:
    case mvkDealer:
    case mvkAccDealer:
    case mvkRegion:
    case mvkBranch:
    case mvkSubAccount:
    case mvkSbaParent:
    case mvkAccOperating:
    case mvkUser:
        vCell->SetAsString(id != 0 ? vReport.ElementsCacheItems(id) : std::string());
        return true;
    case mvkVoucher:
        vCell->SetAsString(id != 0 ? std::to_string(id) : std::string());
        return true;
    case mvkCurrency:
        vCell->SetAsString(keyName(vReport.CurrenciesArr, false));
        return true;
    case mvkMunKind:
        vCell->SetAsString(keyName(vMunKinds, true));
        return true;
    default:
        // An unlisted kind up to 64, such as 9, answers false so that the caller can fill the cell
        // itself. A descriptor shows its raw text, and its data id is 0 unless that text is a
        // number.
        if (kind <= mvkDescriptor) return false;
        vCell->SetAsString(CurrFilter(kind));
        return true;
    }
}

bool TMovementsData::RequestDescriptor(TkvrCell* vCell) const {
    if (vCell == nullptr || vCell->Layout() == nullptr || vCell->Layout()->Guid().empty() ||
        vCell->Layout()->Tag() <= mvkDescriptor)
        return false;
    vCell->SetAsString(CurrFilter(vCell->Layout()->Tag()));
    return true;
}

void TMovementsData::FillMovementFilters(TpmrDesignReport& vReport) {
    // Registers in design order, row by row and cell by cell. That order fixes the positions in
    // FiltersArr, and with them which kind CurrentChanged leaves out as the last.
    const auto walk = [this](const TpmrSection* vSection) {
        if (vSection == nullptr || vSection->DesignRows() == nullptr) return;
        for (const TkvrDesignRow* row = vSection->DesignRows()->First(); row != nullptr; row = row->Next())
            for (const TkvrDesignCell* cell = row->First(); cell != nullptr; cell = cell->Next())
                if (const TkvrLayout* layout = cell->Layout()) RegisterFilter(layout->Tag(), layout->Guid());
    };
    walk(vReport.HeaderDetail());
    // Must stand between the two walks: after the second, a kind placed only in the detail section
    // could become the master filter.
    if (!FiltersArr.empty()) MasterFilter = FiltersArr.front().ID;
    walk(vReport.Detail());
}

// ---- parts of the grouped statements ----------------------------------------------------------

void vqaReports::RegisterDepthAncestor(TvqaGather& vGather, const std::string& vTree, const std::string& vLetter,
                                       const std::string& vTable, const std::string& vColumn, Integer vDepth,
                                       const std::string& vAlias) {
    const std::string id = vLetter + "ID";
    const std::string level = vLetter + "Level";
    const std::string parents = vLetter + "Parents";
    // Each step appends the parent to the path. For root 5, child 8 and grandchild 9 the paths are
    // {0}, {0,5} and {0,5,8}. An element whose parents never lead to a root does not enter the
    // tree. The names go into the SQL text as they are, so they must be plain identifiers.
    vGather.RegisterWithStatement(
        TSQLText::Trusted("\r\"" + vTree + "\"(\"" + id + "\", \"" + vLetter + "Parent\", \"" + level + "\", \"" +
                          parents + "\") as\r(\rselect \"ElmID\", \"ElmParent\", 0::integer, array[0]\rfrom \"" +
                          vTable +
                          "\"\rwhere coalesce(\"ElmParent\", 0) = 0\runion all\rselect \"ElmID\", \"ElmParent\", \"" +
                          level + "\"+1, \"" + parents + "\"||\"ElmParent\"\rfrom \"" + vTable + "\"\rjoin \"" + vTree +
                          "\"  on \"ElmParent\" = \"" + id + "\"\r)"),
        true);
    // Appending the element itself turns the path of 9 into {0,5,8,9}; the depth fills the %d.
    vGather.RegisterField(TSQLText::Trusted("fnDepthOF(\"" + parents + "\"||\"" + id + "\", %d)"), {vDepth}, false,
                          vAlias);
    // A left join, so lines without an element in the tree stay in the sums, with a null ancestor.
    vGather.RegisterJoin(TSQLText::Trusted("left join \"" + vTree + "\" on \"" + id + "\" = \"" + vColumn + "\""));
}

void vqaReports::RegisterSortedElement(TvqaGather& vGather, Integer vSortID, const TSQLText& vJoin,
                                       const TSQLText& vCode, const TSQLText& vName, const TSQLName& vElement,
                                       const std::string& vAlias) {
    // The code or name is registered ahead of the element, and the element stays a key of its own,
    // so two elements sharing a name are not merged. Any other sort number adds neither join nor
    // sort field.
    if (vSortID == 1 || vSortID == 2) {
        vGather.RegisterJoin(vJoin);
        vGather.RegisterField(TSQLName(vSortID == 1 ? vCode : vName));
    }
    vGather.RegisterField(vElement, false, vAlias);
}

void vqaReports::RegisterElementGroup(TvqaGather& vGather, const TSQLText& vGroupField, Integer vGroup,
                                      const TSQLText& vJoinOne, const TSQLText& vJoinAll, const std::string& vAlias) {
    vGather.RegisterField(TSQLName(vGroupField), false, vAlias);
    // With no group chosen, a line whose element is in two groups is joined to both and counts in
    // each, so the groups' sums can add up to more than the lines.
    if (vGroup != 0)
        vGather.RegisterJoin(vJoinOne, {vGroup});
    else
        vGather.RegisterJoin(vJoinAll);
}

void vqaReports::RegisterChosenSums(TvqaGather& vGather, const std::string& vDate, const std::string& vDebit,
                                    const std::string& vCredit, TDateTime vCmpDate, const std::string& vPrefix) {
    const TSQLText after = TSQLText::Trusted("sum(case when \"" + vDate + "\" > ") + prmSQL::DateToSqlDate(vCmpDate);
    const auto chosen = [&](const std::string& vColumn, const char* vName) {
        vGather.RegisterField(
            TSQLName(after + TSQLText::Trusted(" then \"" + vColumn + "\" else 0 end) \"" + vPrefix + vName + "\"")));
    };
    chosen(vDebit, "ChosenDebit");
    chosen(vCredit, "ChosenCredit");
}

void vqaReports::RegisterDateRange(TvqaGather& vGather, const std::string& vDate, const std::string& vDebit,
                                   const std::string& vCredit, const std::string& vPrefix) {
    const auto date = [&](const char* vAggregate, const std::string& vOf, const char* vName) {
        // min and max skip nulls, so lines with no amount on that side do not count: debit 0 on
        // day 1 and 50 on day 3 give day 3 as the first debit date. A group without such lines
        // yields null. An empty vOf takes every line.
        const std::string of =
            vOf.empty() ? "\"" + vDate + "\"" : "case when \"" + vOf + "\"<>0 then \"" + vDate + "\" else null end";
        vGather.RegisterField(
            TSQLName(TSQLText::Trusted(std::string(vAggregate) + "(" + of + ") \"" + vPrefix + vName + "\"")));
    };
    date("min", "", "MinDate");
    date("min", vDebit, "MinDebitDate");
    date("min", vCredit, "MinCreditDate");
    date("Max", "", "MaxDate");
    date("Max", vDebit, "MaxDebitDate");
    date("Max", vCredit, "MaxCreditDate");
}

// ---- cells ------------------------------------------------------------------------------------

void vqaReports::AddMoneyLayout(TpmrGroups* vGroups, const char* vGroup, const char* vName,
                                std::function<bool(Currency&)> vValue) {
    vGroups->CreateLayout(
        vGroup, kvrClasses::LayoutClassOf<TpmrCurrencyLayout>(), vName,
        [vValue = std::move(vValue)](TkvrCell* vCell) {
            Currency value;
            if (vValue(value))
                vCell->SetAsCurrency(value);
            else
                vCell->SetIsNull(true);
        },
        0, 0, nullptr, {}, {}, "", vName);
}

// The layout keeps the pointer and reads the date at each request, so it follows the current row.
// The date must outlive the layout, and a pointer to a temporary would dangle.
void vqaReports::AddDateLayout(TpmrGroups* vGroups, const char* vName, const TDateTime* vValue) {
    vGroups->CreateLayout(
        "General", kvrClasses::LayoutClassOf<TpmrDateTimeLayout>(), vName,
        [vValue](TkvrCell* vCell) {
            if (vValue->Value != 0)
                vCell->SetAsDateTime(*vValue);
            else
                vCell->SetIsNull(true);
        },
        0, 0, nullptr, {}, {}, "", vName);
}

// vValue runs at each request, so whatever it captures by pointer must live as long as the layout.
void vqaReports::AddFilterTextLayout(TpmrGroups* vGroups, const char* vName, std::function<std::string()> vValue) {
    vGroups->CreateLayout(
        "Filter", kvrClasses::LayoutClassOf<TpmrTextLayout>(), vName,
        [vValue = std::move(vValue)](TkvrCell* vCell) { vCell->SetAsString(vValue()); }, 0, 0, nullptr, {}, {}, "",
        vName);
}

void vqaReports::AddFilterLayouts(TpmrGroups* vGroups, const TOnRequest& vFilter,
                                  std::initializer_list<std::pair<const char*, Integer>> vKinds) {
    using kvrClasses::LayoutClassOf;
    // The kind is passed as the layout's Tag, the number by which FillMovementFilters activates it
    // and RequestFilter picks the value. The date has its own layout class because its cell is
    // filled as a date.
    vGroups->CreateLayout("Filter", LayoutClassOf<TpmrDateTimeLayout>(), "cmfDate", vFilter, 0, mvkDate, nullptr, {},
                          {}, "", "cmfDate");
    for (const auto& [name, kind] : vKinds)
        vGroups->CreateLayout("Filter", LayoutClassOf<TpmrDataLayout>(), name, vFilter, 0, kind, nullptr, {}, {}, "",
                              name);
}
