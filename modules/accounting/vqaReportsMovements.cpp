// The movement filter set, its grouped query and the item movement reports
// (part of the unit vqaReports).

#include "modules/accounting/vqaReportsMovements.h"

#include "modules/accounting/vqaClassesBalances.h"
#include "modules/accounting/vqaClassesBuffers.h"

#include "core/model/vqeClasses.h"
#include "core/users/vqClasses.h"

#include "framework/designers/pmrReports.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

const TpmrReportTable vqarItmMovementTable("TrepItmMovement", &TpmrCustomReport::Table);
const TpmrReportTable vqarItmMovementHorTable("TrepItmMovementHorizontal", &TpmrCustomReport::Table);

// CurrFilter returns a reference, so its answer for an unknown kind needs a string that outlives
// the call.
const std::string mvEmpty;

// The text as a whole number; 0 when it is none.
Int64 MvInt(const std::string& vText) {
    if (vText.empty()) return 0;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise spoil a good number.
    errno = 0;
    const long long value = std::strtoll(vText.c_str(), &end, 10);
    // The whole text has to be used up: "12" gives 12, while "12a" and a number beyond 64 bits
    // give 0.
    return errno == 0 && end != nullptr && *end == '\0' ? static_cast<Int64>(value) : 0;
}

bool MvInside(Integer vIndex, size_t vSize) {
    return vIndex >= 0 && static_cast<size_t>(vIndex) < vSize;
}

// The recursive trees of the ancestors of accounts and sub-accounts: each
// element with its parent, depth (roots 0) and its ancestors from the top,
// beginning with 0. A root's parent is 0 or null.
constexpr const char* mvAccDepthTree =
    "\r\"AccDepthTree\"(\"AID\", \"AParent\", \"ALevel\", \"AParents\") as\r(\rselect \"ElmID\", \"ElmParent\", "
    "0::integer, array[0]\rfrom \"Accounts\"\rwhere coalesce(\"ElmParent\", 0) = 0\runion all\rselect \"ElmID\", "
    "\"ElmParent\", \"ALevel\"+1, \"AParents\"||\"ElmParent\"\rfrom \"Accounts\"\rjoin \"AccDepthTree\"  on "
    "\"ElmParent\" = \"AID\"\r)";
// Sub-account 9 under 8 under the root 5 comes out with level 2 and the ancestors {0,5,8}. The
// element itself is not in its list, so the query appends it where the depth is taken.
constexpr const char* mvSbaDepthTree =
    "\r\"SbaDepthTree\"(\"SID\", \"SParent\", \"SLevel\", \"SParents\") as\r(\rselect \"ElmID\", \"ElmParent\", "
    "0::integer, array[0]\rfrom \"SubAccounts\"\rwhere coalesce(\"ElmParent\", 0) = 0\runion all\rselect \"ElmID\", "
    "\"ElmParent\", \"SLevel\"+1, \"SParents\"||\"ElmParent\"\rfrom \"SubAccounts\"\rjoin \"SbaDepthTree\"  on "
    "\"ElmParent\" = \"SID\"\r)";

} // namespace

// ---- the filter set --------------------------------------------------------------------------

void TMovementsData::Init(Integer vCount) {
    // Three arrays are indexed by the filter kind; a negative count makes them empty. Filters
    // holds the place of a kind in FiltersArr counted from 1, so that 0 can mean not registered.
    // FiltersArr itself keeps the order of registration, on which the query depends.
    MaxFilters = std::max<Integer>(vCount, 0);
    const auto size = static_cast<size_t>(MaxFilters);
    Filters.assign(size, 0);
    FilterNames.assign(size, std::string());
    CurrFilters.assign(size, std::string());
    FiltersArr.clear();
    FiltersCount = 0;
}

// Starts from an empty set, so a report that runs again carries over no filter or kept value. Must
// run before RegisterFilter, which refuses kinds outside the arrays sized here.
void TMovementsData::Setup(const std::map<Int64, TvqeCacheName>& vDescriptors, TkvcSQLCommand* vCommand,
                           std::initializer_list<std::pair<Integer, const char*>> vNames) {
    *this = TMovementsData();
    // The arrays need one slot per descriptor id up to the highest: if that is 12, they get
    // mvkDescriptor + 13 slots, the last at mvkDescriptor + 12. Ids from 1048576 up are left out,
    // so one stray id cannot demand huge arrays.
    Int64 highest = 0;
    for (const auto& [id, name] : vDescriptors)
        if (id > highest && id < (Int64{1} << 20)) highest = id;
    Init(static_cast<Integer>(mvkDescriptor + highest + 1));
    DataCmd = vCommand;
    for (const auto& [kind, name] : vNames)
        if (MvInside(kind, FilterNames.size())) FilterNames[static_cast<size_t>(kind)] = name;
}

// Accepts each kind once. Zero, negative and out-of-range kinds and repeats are ignored, so the
// caller may pass the tag of any design cell. The field name kept here is the one under which
// GetFilterData later finds the column.
void TMovementsData::RegisterFilter(Integer vKind, const std::string& vGuid) {
    if (vKind <= 0 || !MvInside(vKind, Filters.size()) || Filters[static_cast<size_t>(vKind)] != 0) return;
    TFilterData data;
    data.ID = vKind;
    data.Guid = vGuid;
    if (vKind > mvkDescriptor)
        data.FieldName = vqeClasses::DscField(vKind - mvkDescriptor, vGuid, false);
    else if (MvInside(vKind, FilterNames.size()))
        data.FieldName = FilterNames[static_cast<size_t>(vKind)];
    FiltersArr.push_back(std::move(data));
    FiltersCount = static_cast<Integer>(FiltersArr.size());
    // The count after the push is the place counted from 1: the first filter gets 1, and readers
    // subtract 1 to reach its entry.
    Filters[static_cast<size_t>(vKind)] = FiltersCount;
}

// Renames the column a registered filter reads from; FilterNames, from which the query takes its
// aliases, is not touched.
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

// Gives the value kept by FillCurrentFilters, which stays in place when the command moves on to
// another row.
const std::string& TMovementsData::CurrFilter(Integer vKind) const {
    return MvInside(vKind, CurrFilters.size()) ? CurrFilters[static_cast<size_t>(vKind)] : mvEmpty;
}

// Reads the filter's value from the row the command stands on. With no command, or after the last
// row, it returns the kept value instead, so the last group can still be shown at the end. A
// missing field or a null gives an empty text.
std::string TMovementsData::GetFilterData(Integer vKind) const {
    if (vKind == 0 || !MvInside(vKind, Filters.size())) return {};
    if (DataCmd == nullptr || DataCmd->Done()) return CurrFilter(vKind);
    const std::string name = GetFilterFieldName(vKind);
    if (name.empty()) return {};
    const TkvcField* field = DataCmd->Field(name);
    if (field == nullptr || field->GetIsNull()) return {};
    // A date is kept as its whole day number, so 45352.4375 becomes "45352". The time of day
    // cannot split a group, and MvInt can read the text back.
    if (vKind == mvkDate) return std::to_string(static_cast<Int64>(std::floor(kvFields::ReadAsDateTime(field).Value)));
    return kvFields::ReadAsString(field);
}

Int64 TMovementsData::GetIntFilterData(Integer vKind) const {
    return MvInt(GetFilterData(vKind));
}

// Looks at the kept value, whereas GetIntFilterData looks at the open row. The two differ as soon
// as the command has moved on.
Int64 TMovementsData::GetIntCurrFilters(Integer vKind) const {
    return MvInt(CurrFilter(vKind));
}

// Makes the open row the current group. After the last row this changes nothing, since
// GetFilterData then gives back the kept values themselves.
void TMovementsData::FillCurrentFilters() {
    for (const TFilterData& data : FiltersArr)
        if (MvInside(data.ID, CurrFilters.size())) CurrFilters[static_cast<size_t>(data.ID)] = GetFilterData(data.ID);
}

// Compares the open row with the kept one but leaves out the last filter, which the horizontal
// report uses for its columns. With the filters account and kind, the rows (7,1) and (7,2) belong
// together and (8,1) is a change. Past the last row it reports no change, so a caller has to test
// Done itself.
bool TMovementsData::CurrentChanged() const {
    // Written as i + 1 < size because size - 1 would wrap around to a huge number for an empty
    // list.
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

// Remembers the master value of the block being opened. Without a master filter GetFilterData(0)
// gives an empty text.
void TMovementsData::UpdateMasterFilterData() {
    MasterData = GetFilterData(MasterFilter);
}

// Tells that the open row belongs to the next block. Without a master filter it is never true, and
// the one block runs to the end of the rows.
bool TMovementsData::MasterFilterChanged() const {
    return MasterFilter != 0 && MasterData != MasterFilterData();
}

// Fills a cell from the kept values and not from the command, which may already stand on the next
// group when the cell is asked for. False means the tag is no filter kind known here; a missing
// cell or layout counts as dealt with.
bool TMovementsData::RequestFilter(TkvrCell* vCell, const TvqaReport& vReport, const TKeyArray& vMunKinds) const {
    if (vCell == nullptr || vCell->Layout() == nullptr) return true;
    const Integer kind = vCell->Layout()->Tag();
    const Int64 id = GetIntCurrFilters(kind);
    vCell->SetDataID(id);
    // The id serves as an index into the array, and one outside it gives an empty text.
    const auto keyName = [id](const TKeyArray& vArray, bool vCode) {
        if (id < 0 || id >= static_cast<Int64>(vArray.size())) return std::string();
        const TKeyRec& entry = vArray[static_cast<size_t>(id)];
        return vCode ? entry.Code : entry.Name;
    };
    switch (kind) {
    case mvkDate:
        // The text is tested and not the number, because an empty text also reads as 0 and would
        // be shown as day 0.
        if (CurrFilter(kind).empty())
            vCell->SetIsNull(true);
        else
            vCell->SetAsDateTime(TDateTime(static_cast<double>(id)));
        return true;
    // Only the data id set above is given for an account; no text is written here.
    case mvkAccount:
        return true;
    case mvkAccGroup:
        vCell->SetAsString(keyName(vReport.AccGroupsArr, false));
        return true;
    // These kinds find their names through the one element cache, in which an id of 0 stands for
    // no element and leaves the cell blank.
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
        // Unlike the other arrays, this one is shown by its code.
        vCell->SetAsString(keyName(vMunKinds, true));
        return true;
    default:
        if (kind <= mvkDescriptor) return false;
        vCell->SetAsString(CurrFilter(kind));
        return true;
    }
}

// Fills a cell only when its layout has both a guid and a descriptor tag. False lets the report
// pass the request on to its base class.
bool TMovementsData::RequestDescriptor(TkvrCell* vCell) const {
    if (vCell == nullptr || vCell->Layout() == nullptr || vCell->Layout()->Guid().empty() ||
        vCell->Layout()->Tag() <= mvkDescriptor)
        return false;
    vCell->SetAsString(CurrFilter(vCell->Layout()->Tag()));
    return true;
}

// Collects the filters from the design itself: whatever kinds its cells are tagged with become the
// grouping. The header is walked first, so its filters lead the query's field list and sort order,
// which keeps the rows of one block together. Cells with tag 0 are refused by RegisterFilter.
void TMovementsData::FillMovementFilters(TpmrDesignReport& vReport) {
    const auto walk = [this](const TpmrSection* vSection) {
        if (vSection == nullptr || vSection->DesignRows() == nullptr) return;
        for (const TkvrDesignRow* row = vSection->DesignRows()->First(); row != nullptr; row = row->Next())
            for (const TkvrDesignCell* cell = row->First(); cell != nullptr; cell = cell->Next())
                if (const TkvrLayout* layout = cell->Layout()) RegisterFilter(layout->Tag(), layout->Guid());
    };
    walk(vReport.HeaderDetail());
    // Has to stand between the two walks. Taken after the second one, a header without filters
    // would get the first detail filter as its master.
    if (!FiltersArr.empty()) MasterFilter = FiltersArr.front().ID;
    walk(vReport.Detail());
}

// ---- the grouped query -----------------------------------------------------------------------

TvqaGather vqaReports::GatherItmMovementSQL(const TMovementsData& vMovements, TvqaReport& vReport) {
    // Each registered filter adds its column and the joins it needs, the group and sort lists are
    // taken from those columns, and the sums come last. The left joins keep a line that has no
    // match on the other side.
    TvqaGather gather;
    gather.Clear();
    gather.Create("VouItems");
    gather.RegisterJoin("viewVouchers", "VouID", "ItmMaster", jtLeft);
    gather.RegisterJoin(TSQLText("left join \"viewMuniments\" on \"MunID\" = \"ItmMuniment\""));
    for (const TFilterData& data : vMovements.FiltersArr) {
        const Integer kind = data.ID;
        // The alias is the name GetFilterData looks the value up by. Descriptor kinds have none
        // here and use their own name further down.
        const std::string alias =
            MvInside(kind, vMovements.FilterNames.size()) ? vMovements.FilterNames[static_cast<size_t>(kind)] : "";
        switch (kind) {
        case mvkDate:
            // The line's date is reduced to its period and named ItmDate again. Inside the sums
            // below, ItmDate still means the line's own date, as an aggregate's argument refers to
            // input columns.
            gather.RegisterField(TSQLText("fnSeasonOF(%d, \"ItmDate\")"), {vReport.prmPeriod}, false, alias);
            break;
        case mvkAccount:
            // The code or name is registered before ItmAccount, and the sort goes by position, so
            // accounts come in the order of that text and not of their ids. Any other value but 0
            // adds the join without a sort column.
            if (vReport.prmAccSortID != 0) {
                gather.RegisterJoin(TSQLText("inner join \"Accounts\" aa on aa.\"ElmID\" = \"ItmAccount\""));
                if (vReport.prmAccSortID == 1) gather.RegisterField(TSQLName(TSQLText("aa.\"ElmCode\"")));
                if (vReport.prmAccSortID == 2) gather.RegisterField(TSQLName(TSQLText("aa.\"ElmName\"")));
            }
            gather.RegisterField("ItmAccount", false, alias);
            break;
        case mvkAccGroup:
            gather.RegisterField("EmgID", false, alias);
            // The join matches a line once for each group that lists its account, so an account in
            // two groups appears under both. Accounts in no group drop out, and a chosen group
            // leaves only its own accounts.
            if (vReport.prmAccGroup != 0)
                gather.RegisterJoin(TSQLText("inner join \"ElmGroups\" on \"ItmAccount\" = any(\"EmgItems\")and "
                                             "\"EmgID\" = %d"),
                                    {vReport.prmAccGroup});
            else
                gather.RegisterJoin(TSQLText("inner join \"ElmGroups\" on \"ItmAccount\" = any(\"EmgItems\")"));
            break;
        case mvkAccParent:
            // The tree selects from itself, which PostgreSQL accepts only in a recursive with
            // clause.
            gather.RegisterWithStatement(TSQLText::Trusted(mvAccDepthTree), true);
            // The line's own account ends its ancestors, so an account at
            // the depth stands for itself.
            gather.RegisterField(TSQLText("fnDepthOF(\"AParents\"||\"AID\", %d)"), {vReport.prmAccDepth}, false, alias);
            gather.RegisterJoin(TSQLText("left join \"AccDepthTree\" on \"AID\" = \"ItmAccount\""));
            break;
        case mvkDealer:
            // Lines without a dealer come together under 0 instead of forming a null group.
            gather.RegisterField(TSQLText("coalesce(\"ItmAccDealer\", 0)"), {}, false, alias);
            break;
        case mvkBranch:
            gather.RegisterField("ItmBranch", false, alias);
            break;
        case mvkSubAccount:
            gather.RegisterField("ItmSubAccount", false, alias);
            break;
        case mvkSbaParent:
            // Works like the account tree: the sub-account is added to the end of its own
            // ancestors before the depth is taken.
            gather.RegisterWithStatement(TSQLText::Trusted(mvSbaDepthTree), true);
            gather.RegisterField(TSQLText("fnDepthOF(\"SParents\"||\"SID\", %d)"), {vReport.prmSbaDepth}, false, alias);
            gather.RegisterJoin(TSQLText("left join \"SbaDepthTree\" on \"SID\" = \"ItmSubAccount\""));
            break;
        case mvkUser:
            gather.RegisterField("SesUser", false, alias);
            break;
        case mvkVoucher:
            gather.RegisterField("ItmMaster", false, alias);
            // These fields have one value per voucher, so they do not split the groups. They have
            // to be registered here, before the group list is built, and FillCurrentFilters reads
            // them by these names.
            gather.RegisterField(
                std::vector<TSQLName>{"VouMuniment", "VouJournal", "JurMunNumber", "VouDoc", "VouNote"});
            break;
        case mvkCurrency:
            gather.RegisterField("ItmCur", false, alias);
            break;
        case mvkMunKind:
            gather.RegisterField("MunKind", false, alias);
            break;
        default: {
            if (kind <= mvkDescriptor) break;
            const Integer number = kind - mvkDescriptor;
            // Each record kind's values are kept under its own class, as
            // the account and sub-account caches read them.
            std::string idColumn;
            // The guid decides which column of the line identifies the record the descriptor
            // belongs to. For any other guid the break leaves the switch, and neither field nor
            // join is added.
            if (data.Guid == vqaClasses::DscGuidAccounts)
                idColumn = "\"ItmAccount\"";
            else if (data.Guid == "SubAccounts")
                idColumn = "\"ItmSubAccount\"";
            else if (data.Guid == "VouItems")
                idColumn = "\"ItmMaster\"";
            else
                break;
            // One name serves as the table alias, the column alias and the field read later. It
            // contains the descriptor number, so several descriptors can be joined side by side.
            const std::string d = vqeClasses::DscField(number, data.Guid, true);
            gather.RegisterField(TSQLName(TSQLText::Trusted(d + ".\"DscdText\" " + d)));
            std::string join = "left join \"viewDscData\" " + d + " on " + d +
                               ".\"DscdGuid\" = " + prmSQL::SQLStr(data.Guid).str() + " and " + d +
                               ".\"DscdID\" = " + idColumn;
            // The master column only names the voucher. Without the line number, a line would
            // match the values of every line of its voucher and its amounts would be summed
            // several times.
            if (data.Guid == "VouItems") join += " and " + d + ".\"DscdNumber\" = \"ItmNumber\"";
            join += " and " + d + ".\"DscdDescriptor\" = " + std::to_string(number);
            gather.RegisterJoin(TSQLText::Trusted(join));
            break;
        }
        }
    }
    // Taken now, while the list holds only the grouping columns; the sums registered below must
    // not get in. Positions also avoid a trap: PostgreSQL reads a name in group by as the input
    // column first, so "ItmDate" would group by the day and not by the period.
    gather.GroupBy = gather.FieldsAsNumbers();
    // The fetch methods find the end of a block or a group by comparing neighbouring rows, so
    // equal values must follow each other in the filters' order.
    gather.OrderBy = gather.FieldsAsNumbers();
    // The chosen sums count the lines after this date only. A line dated on the day itself adds 0.
    const TSQLText cmpDate = prmSQL::DateToSqlDate(vReport.prmCmpDate);
    gather.RegisterField(TSQLName(TSQLText("sum(\"ItmDebit\") \"ItmDebit\"")));
    gather.RegisterField(TSQLName(TSQLText("sum(\"ItmCredit\") \"ItmCredit\"")));
    gather.RegisterField(TSQLName(TSQLText("sum(\"ItmCurDebit\") \"ItmCurDebit\"")));
    gather.RegisterField(TSQLName(TSQLText("sum(\"ItmCurCredit\") \"ItmCurCredit\"")));
    gather.RegisterField(TSQLName(TSQLText("sum(case when \"ItmDate\" > ") + cmpDate +
                                  " then \"ItmDebit\" else 0 end) \"ItmChosenDebit\""));
    gather.RegisterField(TSQLName(TSQLText("sum(case when \"ItmDate\" > ") + cmpDate +
                                  " then \"ItmCredit\" else 0 end) \"ItmChosenCredit\""));
    gather.RegisterField(TSQLName(TSQLText("min(\"ItmDate\") \"ItmMinDate\"")));
    // min and max pass over nulls, so only lines with a debit count here. A group without one
    // gives null, and the credit dates work the same way.
    gather.RegisterField(TSQLName(TSQLText("min(case when \"ItmDebit\"<>0 then \"ItmDate\" else null end) "
                                           "\"ItmMinDebitDate\"")));
    gather.RegisterField(TSQLName(TSQLText("min(case when \"ItmCredit\"<>0 then \"ItmDate\" else null end) "
                                           "\"ItmMinCreditDate\"")));
    gather.RegisterField(TSQLName(TSQLText("Max(\"ItmDate\") \"ItmMaxDate\"")));
    gather.RegisterField(TSQLName(TSQLText("Max(case when \"ItmDebit\"<>0 then \"ItmDate\" else null end) "
                                           "\"ItmMaxDebitDate\"")));
    gather.RegisterField(TSQLName(TSQLText("Max(case when \"ItmCredit\"<>0 then \"ItmDate\" else null end) "
                                           "\"ItmMaxCreditDate\"")));
    gather.RegisterField(TSQLName(TSQLText("count(*) \"ItmCount\"")));
    // The pointer is made with an empty owner, so it only refers to the report's parameters and
    // does not delete them when it goes.
    vqaClasses::ApplyVouItemsParams(std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params()),
                                    gather);
    return gather;
}

// ---- the vertical report ---------------------------------------------------------------------

TkvcField* TrepItmMovement::Field(const char* vName) const {
    // Past the last row no field is handed out, so the readers get nullptr and not a value of a
    // row that is gone.
    const TkvcSQLCommand* command = DetailCMD();
    return command != nullptr && !command->Done() ? command->Field(vName) : nullptr;
}

Currency TrepItmMovement::MoneyOf(const char* vName) const {
    return kvFields::ReadAsCurrency(Field(vName));
}

void TrepItmMovement::DoGatherReportParams() {
    TCustomVoucherReport::DoGatherReportParams();
    SetParam("Period", prmPeriod);
    SetParam("ShowZero", prmShowZero, false);
    SetParam("ShowDebit", prmShowDebit, false);
    SetParam("ShowCredit", prmShowCredit, false);
}

// The names in the table are the column aliases of the query, so both sides must use the same
// text. Setup clears the set, the design then registers its filters, and DoInitMovements comes
// last so that a derived report can append its own.
void TrepItmMovement::InitMovements() {
    FMovements.Setup(DescriptorsArr(), DetailCMD(),
                     {{mvkDate, "ItmDate"},
                      {mvkAccount, "ItmAccount"},
                      {mvkAccGroup, "AgrID"},
                      {mvkAccParent, "AccParent"},
                      {mvkDealer, "ItmAccDealer"},
                      {mvkAccDealer, "AccDealer"},
                      {mvkRegion, "AccRegion"},
                      {mvkBranch, "ItmBranch"},
                      {mvkSubAccount, "ItmSubAccount"},
                      {mvkSbaParent, "SbaParent"},
                      {mvkAccOperating, "ItmAccOperating"},
                      {mvkUser, "ItmUser"},
                      {mvkVoucher, "ItmMaster"},
                      {mvkCurrency, "ItmCur"},
                      {mvkMunKind, "MunKind"}});
    FMovements.FillMovementFilters(*this);
    DoInitMovements();
}

// The descriptors have to be loaded before InitMovements, which sizes the filter arrays by them,
// and InitMovements has to run before the tests below can tell which kinds are in use. Only the
// caches those kinds need are loaded.
void TrepItmMovement::InitCache() {
    TCustomVoucherReport::InitCache();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciMuniments, cciDescriptors});
    InitMovements();
    const auto active = [this](Integer vKind) { return FMovements.GetIsFilter(vKind); };
    if (active(mvkAccGroup)) InitCacheArrays(TvqaCacheItems{ccaAccGroups});
    if (active(mvkRegion)) InitCacheArrays(TvqaCacheItems{ccaRegions});
    if (active(mvkBranch)) InitCacheArrays(TvqaCacheItems{ccaBranches});
    if (active(mvkUser)) TvqeReport::InitCacheArrays(TvqeCacheItems{cciUsers});
    if (active(mvkSbaParent)) InitCacheArrays(TvqaCacheItems{ccaSubAccounts});
    if (active(mvkCurrency)) InitCacheArrays(TvqaCacheItems{ccaCurrencies});
    // These four kinds are all shown by an account's name, so one load serves them.
    if (active(mvkAccParent) || active(mvkDealer) || active(mvkAccDealer) || active(mvkAccOperating))
        InitCacheArrays(TvqaCacheItems{ccaAccounts});
}

void TrepItmMovement::Start() {
    TCustomVoucherReport::Start();
    // Every account's totals over all lines, read only for a design that
    // shows them: the query costs a pass over every line.
    FAccBalances.clear();
    bool shown = false;
    const std::unique_ptr<TkvrDesignCellList> cells = Sections()->EnumCells();
    // Stops at the first cell that shows one of the names; a single one is enough to need the
    // balances.
    for (Int64 i = 0; i < cells->Count() && !shown; ++i)
        if (const TkvrLayout* layout = cells->Items(i)->Layout())
            for (const char* name :
                 {"AccDebit", "AccCredit", "AccBalance", "AccHoldDebit", "AccHoldCredit", "AccHoldBalance"})
                shown = shown || layout->Name() == name;
    // When this is skipped the list stays empty, CurrentAccBalance gives nullptr and the cells
    // become null.
    if (shown) vqaClasses::FillAccBalances(FAccBalances, prmClasses::MakeParams());
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the movements: not connected");
    const TvqaGather gather = MakeSQL();
    // The text is set before the values are bound to it. After Execute the command stands on the
    // first row, which HeaderDetailFetch reads without a Next.
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    (void)command->Execute(true);
    FTotal = Currency();
    FDetailTotal = Currency();
    FDetailCurTotal.clear();
}

// Keeps the open row's filter values and sets the report's current account, sub-account and
// voucher from them. Must run while the command still stands on that row.
void TrepItmMovement::FillCurrentFilters() {
    FMovements.FillCurrentFilters();
    // An id that does not fit into 32 bits becomes 0, no element, and is not cut down to the
    // number of some other element.
    const auto asInteger = [](Int64 vID) {
        return vID >= INT32_MIN && vID <= INT32_MAX ? static_cast<Integer>(vID) : 0;
    };
    if (FMovements.GetIsFilter(mvkAccount)) SetAccount(asInteger(FMovements.GetIntFilterData(mvkAccount)));
    if (FMovements.GetIsFilter(mvkSubAccount)) SetSubAccount(asInteger(FMovements.GetIntFilterData(mvkSubAccount)));
    if (FMovements.GetIsFilter(mvkVoucher)) {
        // The query has these columns only when the voucher is a filter. They are copied because
        // the cells may be asked for after the command has moved on.
        FVouMuniment = kvFields::ReadAsInteger(Field("VouMuniment"));
        FVouJournal = kvFields::ReadAsInt64(Field("VouJournal"));
        FVouMunNumber = kvFields::ReadAsString(Field("JurMunNumber"));
        FVouDoc = kvFields::ReadAsString(Field("VouDoc"));
        FVouNote = kvFields::ReadAsString(Field("VouNote"));
    }
}

// The currency id is the index. An id outside the list is ignored, as is any id when the currency
// is no filter and the list is empty.
void TrepItmMovement::AddDetailCurTotal(Integer vCur, const TBalance& vAmounts) {
    if (!MvInside(vCur, FDetailCurTotal.size())) return;
    TCurBalanceInfo& entry = FDetailCurTotal[static_cast<size_t>(vCur)];
    entry.Value.Inc(vAmounts);
    entry.Hit = true;
}

// Reads the amounts of the open row and adds them to the totals, so it must run exactly once per
// row: from the header fetch for a block's first row, from the detail fetch for later ones.
// FillCurrentFilters has to come first, because the currency is taken from the kept values.
void TrepItmMovement::UpdateCurrentValues() {
    FBalance = TBalance(MoneyOf("ItmDebit"), MoneyOf("ItmCredit"));
    FChosenBalance = TBalance(MoneyOf("ItmChosenDebit"), MoneyOf("ItmChosenCredit"));
    FCount = kvFields::ReadAsInteger(Field("ItmCount"));
    FMinDate = kvFields::ReadAsDateTime(Field("ItmMinDate"));
    FMinDebitDate = kvFields::ReadAsDateTime(Field("ItmMinDebitDate"));
    FMinCreditDate = kvFields::ReadAsDateTime(Field("ItmMinCreditDate"));
    FMaxDate = kvFields::ReadAsDateTime(Field("ItmMaxDate"));
    FMaxDebitDate = kvFields::ReadAsDateTime(Field("ItmMaxDebitDate"));
    FMaxCreditDate = kvFields::ReadAsDateTime(Field("ItmMaxCreditDate"));
    FTotal += FBalance.GetValue();
    FDetailTotal += FBalance.GetValue();
    // Without the currency filter the currency sums of a row could mix several currencies, so they
    // are shown as zero.
    if (!FMovements.GetIsFilter(mvkCurrency)) {
        FCurBalance = TBalance();
        return;
    }
    FCurBalance = TBalance(MoneyOf("ItmCurDebit"), MoneyOf("ItmCurCredit"));
    const Int64 cur = FMovements.GetIntCurrFilters(mvkCurrency);
    if (cur >= 0 && cur <= INT32_MAX) AddDetailCurTotal(static_cast<Integer>(cur), FCurBalance);
}

// Decides by the net amount and the three switches. 100 against 40 nets to 60 and needs
// prmShowDebit; 40 against 100 needs prmShowCredit; 100 against 100 needs prmShowZero. A row with
// both sides zero is not accepted by any of them.
bool TrepItmMovement::CurrentAccepted() const {
    const Currency value = FBalance.GetValue();
    const bool empty = FBalance.Debit == Currency() && FBalance.Credit == Currency();
    if (prmShowZero && !empty && value == Currency()) return true;
    if (prmShowDebit && value > Currency()) return true;
    if (prmShowCredit && value < Currency()) return true;
    return false;
}

void TrepItmMovement::InitDetailTotals() {
    FDetailTotal = Currency();
    FDetailCurTotal.clear();
    // Sized to the currencies so that their ids can serve as indexes. Without the filter the list
    // stays empty, and AddDetailCurTotal ignores what it gets.
    if (FMovements.GetIsFilter(mvkCurrency)) FDetailCurTotal.resize(CurrenciesArr.size());
}

// Ties the printed row to its voucher. Without the voucher filter a row may cover several
// vouchers, so nothing is set.
void TrepItmMovement::FillVoucherRow(TkvrFetch& Fetch) const {
    if (!FMovements.GetIsFilter(mvkVoucher)) return;
    Fetch.ID = FMovements.GetIntCurrFilters(mvkVoucher);
    pmrClasses::FillRowData(Fetch, FVouMuniment, FVouJournal, 0, 0, clNone, clNone, false);
}

// Opens a block on the row the command stands on: remembers the master value, clears the block's
// totals and reads that row. The row is not passed over, because DetailFetch shows it as the first
// of the block.
void TrepItmMovement::HeaderDetailFetch(TkvrFetch& Fetch) {
    if (Fetch.IsFirst()) FTotal = Currency();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    FMovements.UpdateMasterFilterData();
    InitDetailTotals();
    FillCurrentFilters();
    UpdateCurrentValues();
    // A refused first row is passed over here, otherwise the next header fetch would meet the same
    // row again and never get further.
    if (!CurrentAccepted()) {
        (void)command->Next();
        Fetch.AcceptMode = acmSkipAll;
    }
}

void TrepItmMovement::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // The first call of a block stays on the row the header has read; each later call moves on by
    // one.
    if (!Fetch.IsFirst()) (void)command->Next();
    // Both tests are needed: past the last row the master value comes from the kept filters and no
    // longer shows a change. A row that opens the next block is left in place for the next header
    // fetch.
    if (command->Done() || FMovements.MasterFilterChanged()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // The block's first row is the one the header read: its values and
    // totals are in already; it is counted in the account's balance and
    // opens its voucher like every later row.
    if (!Fetch.IsFirst()) {
        FillCurrentFilters();
        UpdateCurrentValues();
    }
    // Builds the running balance of the account, which AccCurBalance shows up to and including
    // this row. Rows refused below are counted too.
    if (FMovements.GetIsFilter(mvkAccount))
        if (TAccBuffer* account = CurrentAccount()) account->Balance().Inc(FBalance);
    FillVoucherRow(Fetch);
    // The block's first row was already accepted by the header fetch, so only later rows are
    // tested.
    if (!Fetch.IsFirst() && !CurrentAccepted()) Fetch.AcceptMode = acmSkip;
}

// The account's totals over all lines, or nullptr when the account is no filter, there is no
// current account, or its id lies outside the list. The cells built on it then become null.
const TBalance* TrepItmMovement::CurrentAccBalance() {
    if (!FMovements.GetIsFilter(mvkAccount)) return nullptr;
    const TAccBuffer* account = CurrentAccount();
    if (account == nullptr || !MvInside(account->ID, FAccBalances.size())) return nullptr;
    return &FAccBalances[static_cast<size_t>(account->ID)];
}

void TrepItmMovement::RequestFilter(TkvrCell* Cell) {
    (void)FMovements.RequestFilter(Cell, *this, FMunKinds);
}

void TrepItmMovement::DoRequestDescriptor(TkvrCell* Cell) {
    if (!FMovements.RequestDescriptor(Cell)) TCustomVoucherReport::DoRequestDescriptor(Cell);
}

void TrepItmMovement::DoInitFilterLayouts(TpmrGroups* AGroups) {
    RegisterAccLayout(AGroups, mvkAccount);
    RegisterSbaLayout(AGroups, mvkSubAccount);
    using kvrClasses::LayoutClassOf;
    // One handler serves all these layouts, because the tag of the cell's layout says which kind
    // it shows. The same tag makes FillMovementFilters register the kind, so placing the cell in a
    // design is what adds the grouping.
    const TOnRequest filter = [this](TkvrCell* vCell) { RequestFilter(vCell); };
    AGroups->CreateLayout("Filter", LayoutClassOf<TpmrDateTimeLayout>(), "cmfDate", filter, 0, mvkDate, nullptr, {}, {},
                          "", "cmfDate");
    const std::pair<const char*, Integer> kinds[] = {
        {"cmfAccGroup", mvkAccGroup},   {"cmfAccParent", mvkAccParent},
        {"cmfDealer", mvkDealer},       {"cmfAccDealer", mvkAccDealer},
        {"cmfRegion", mvkRegion},       {"cmfBranch", mvkBranch},
        {"cmfSbaParent", mvkSbaParent}, {"cmfAccOperating", mvkAccOperating},
        {"cmfUser", mvkUser},           {"cmfID", mvkVoucher},
        {"cmfCurrency", mvkCurrency}};
    for (const auto& [name, kind] : kinds)
        AGroups->CreateLayout("Filter", LayoutClassOf<TpmrDataLayout>(), name, filter, 0, kind, nullptr, {}, {}, "",
                              name);
    // These layouts have the tag 0, which RegisterFilter refuses. They show values of the current
    // voucher without adding a grouping column, and they stay empty unless the voucher itself is a
    // filter.
    const auto text = [&](const char* vName, std::function<std::string()> vValue) {
        AGroups->CreateLayout(
            "Filter", LayoutClassOf<TpmrTextLayout>(), vName,
            [vValue = std::move(vValue)](TkvrCell* vCell) { vCell->SetAsString(vValue()); }, 0, 0, nullptr, {}, {}, "",
            vName);
    };
    text("VouMuniment", [this] {
        const auto found = MunimentsArr().find(FVouMuniment);
        return found != MunimentsArr().end() ? found->second : std::string();
    });
    text("VouMunNumber", [this] { return FVouMunNumber; });
    text("VouDoc", [this] { return FVouDoc; });
    text("VouNote", [this] { return FVouNote; });
    // The three guids are those for which the query has an id column.
    for (const char* guid : {vqaClasses::DscGuidAccounts, "SubAccounts", "VouItems"})
        RegisterDescLayouts(AGroups, "Filter", guid, mvkDescriptor);
}

void TrepItmMovement::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomVoucherReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    // Copied before the filter layouts are made. RequestFilter takes the codes from it, and the
    // horizontal report makes its columns from it once this method has returned.
    FMunKinds = vqClasses::MunClasses()->CloneMunKinds("");
    DoInitFilterLayouts(AGroups);
    using kvrClasses::LayoutClassOf;
    AGroups->CreateLayout(
        "Filter", LayoutClassOf<TpmrDataLayout>(), "cmfMove", [this](TkvrCell* vCell) { RequestFilter(vCell); }, 0,
        mvkMunKind, nullptr, {}, {}, "", "cmfMove");
    // Makes a money layout whose value is computed when the cell is asked for, so it shows the row
    // current at that moment. A callback that returns false makes the cell null, which keeps no
    // value apart from zero.
    const auto money = [&](const char* vGroup, const char* vName, std::function<bool(Currency&)> vValue) {
        AGroups->CreateLayout(
            vGroup, LayoutClassOf<TpmrCurrencyLayout>(), vName,
            [vValue = std::move(vValue)](TkvrCell* vCell) {
                Currency value;
                if (vValue(value))
                    vCell->SetAsCurrency(value);
                else
                    vCell->SetIsNull(true);
            },
            0, 0, nullptr, {}, {}, "", vName);
    };
    const auto always = [](std::function<Currency()> vValue) {
        return [vValue = std::move(vValue)](Currency& v) {
            v = vValue();
            return true;
        };
    };
    money("General", "Debit", always([this] { return FBalance.Debit; }));
    money("General", "Credit", always([this] { return FBalance.Credit; }));
    money("General", "Balance", always([this] { return FBalance.GetValue(); }));
    money("General", "CurDebit", always([this] { return FCurBalance.Debit; }));
    money("General", "CurCredit", always([this] { return FCurBalance.Credit; }));
    money("General", "CurBalance", always([this] { return FCurBalance.GetValue(); }));
    money("General", "ChosenDebit", always([this] { return FChosenBalance.Debit; }));
    money("General", "ChosenCredit", always([this] { return FChosenBalance.Credit; }));
    money("General", "ChosenBalance", always([this] { return FChosenBalance.GetValue(); }));
    money("General", "AccCurBalance", [this](Currency& v) {
        if (!FMovements.GetIsFilter(mvkAccount)) return false;
        TAccBuffer* account = CurrentAccount();
        if (account == nullptr) return false;
        v = account->Balance().GetValue();
        return true;
    });
    money("General", "Total", always([this] { return FTotal; }));
    // The block's running total in the currency of the current row. It is null without the
    // currency filter or for an id outside the list.
    money("General", "CurTotal", [this](Currency& v) {
        if (!FMovements.GetIsFilter(mvkCurrency)) return false;
        const Int64 cur = FMovements.GetIntCurrFilters(mvkCurrency);
        if (cur < 0 || cur >= static_cast<Int64>(FDetailCurTotal.size())) return false;
        v = FDetailCurTotal[static_cast<size_t>(cur)].Value.GetValue();
        return true;
    });
    money("General", "DetailTotal", always([this] { return FDetailTotal; }));
    money("General", "Count", always([this] { return Currency(static_cast<Int64>(FCount)); }));
    // The layout keeps a pointer to the member and not its value, because the member changes with
    // every row. A date of 0 stands for none and gives a null cell.
    const auto date = [&](const char* vName, const TDateTime* vValue) {
        AGroups->CreateLayout(
            "General", LayoutClassOf<TpmrDateTimeLayout>(), vName,
            [vValue](TkvrCell* vCell) {
                if (vValue->Value != 0)
                    vCell->SetAsDateTime(*vValue);
                else
                    vCell->SetIsNull(true);
            },
            0, 0, nullptr, {}, {}, "", vName);
    };
    date("MinDate", &FMinDate);
    date("MinDebitDate", &FMinDebitDate);
    date("MinCreditDate", &FMinCreditDate);
    date("MaxDate", &FMaxDate);
    date("MaxDebitDate", &FMaxDebitDate);
    date("MaxCreditDate", &FMaxCreditDate);
    // Wraps a picker of one amount, so the six layouts below share the lookup and the null cell
    // for a missing balance.
    const auto account = [this](std::function<Currency(const TBalance&)> vValue) {
        return [this, vValue = std::move(vValue)](Currency& v) {
            const TBalance* balance = CurrentAccBalance();
            if (balance == nullptr) return false;
            v = vValue(*balance);
            return true;
        };
    };
    money("Accounts", "AccDebit", account([](const TBalance& b) { return b.Debit; }));
    money("Accounts", "AccCredit", account([](const TBalance& b) { return b.Credit; }));
    money("Accounts", "AccBalance", account([](const TBalance& b) { return b.GetValue(); }));
    money("Accounts", "AccHoldDebit", account([](const TBalance& b) { return b.HoldDebit; }));
    money("Accounts", "AccHoldCredit", account([](const TBalance& b) { return b.HoldCredit; }));
    money("Accounts", "AccHoldBalance", account([](const TBalance& b) { return b.HoldDebit - b.HoldCredit; }));
}

// ---- the horizontal report -------------------------------------------------------------------

void TrepItmMovementHorizontal::Start() {
    // The base runs the query first. The array then gets one zero amount per movement kind, with
    // the kind's number as its index.
    TrepItmMovement::Start();
    FValueArray.assign(static_cast<size_t>(std::max<Integer>(vqClasses::MunClasses()->MaxMunKinds(), 0)), Currency());
}

void TrepItmMovementHorizontal::DoInitMovements() {
    TrepItmMovement::DoInitMovements();
    // Registered after the filters of the design, so the query sorts by kind last within a group.
    // CurrentChanged leaves the last filter out, and in this way rows that differ in nothing but
    // the kind fall into one printed row.
    FMovements.RegisterFilter(mvkMunKind, "");
}

// Adds one money column for each registered kind that has a hit and a name. A name already taken
// by another layout is passed over, so the existing layout stays.
void TrepItmMovementHorizontal::DoInitLayouts(TpmrGroups* AGroups) {
    TrepItmMovement::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    const Integer count = vqClasses::MunClasses()->MaxMunKinds();
    for (Integer i = 0; i < count && MvInside(i, FMunKinds.size()); ++i) {
        const TKeyRec& entry = FMunKinds[static_cast<size_t>(i)];
        if (!entry.HasHit() || entry.Name.empty() || AGroups->FindLayout(entry.Name) != nullptr) continue;
        AGroups->CreateLayout(
            "General", kvrClasses::LayoutClassOf<TpmrCurrencyLayout>(), entry.Name,
            [this](TkvrCell* vCell) {
                // The layout was created with the number i + 1, so the kind is the number less
                // one: the column of kind 4 has number 5 and reads entry 4.
                const Integer index = vCell->Layout()->Number() - 1;
                vCell->SetAsCurrency(MvInside(index, FValueArray.size()) ? FValueArray[static_cast<size_t>(index)]
                                                                         : Currency());
            },
            i + 1, 0, nullptr, {}, {}, "", entry.Code);
    }
}

// Unlike the base, it adds no amounts and refuses no row here: a printed row is only complete
// after FillArray has gone through all of its kinds.
void TrepItmMovementHorizontal::HeaderDetailFetch(TkvrFetch& Fetch) {
    if (Fetch.IsFirst()) FTotal = Currency();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    FMovements.UpdateMasterFilterData();
    InitDetailTotals();
    FillCurrentFilters();
}

// Folds the run of rows that differ only in the kind into one. Kind 1 with a debit of 100 and kind
// 2 with a credit of 30 give the entries 100 and -30, the balance 100 against 30, and 70 more in
// the totals.
void TrepItmMovementHorizontal::FillArray() {
    std::fill(FValueArray.begin(), FValueArray.end(), Currency());
    // Keeps the filters of the run's first row, which the loop then compares against. Left out,
    // the comparison would use the previous run and the loop could end before its first row.
    FillCurrentFilters();
    FBalance = TBalance();
    FCurBalance = TBalance();
    FChosenBalance = TBalance();
    FMinDate = FMinDebitDate = FMinCreditDate = FMaxDate = FMaxDebitDate = FMaxCreditDate = TDateTime(0);
    FCount = 0;
    TkvcSQLCommand* command = DetailCMD();
    // A kept date of 0 means none yet, so any date replaces it, while a new date of 0 never
    // replaces a real one. For the latest date the plain comparison is enough, since 0 is the
    // smallest.
    const auto earliest = [](TDateTime& vKept, TDateTime vDate) {
        if (vKept.Value == 0 || (vDate.Value != 0 && vDate.Value < vKept.Value)) vKept = vDate;
    };
    const auto latest = [](TDateTime& vKept, TDateTime vDate) {
        if (vDate.Value > vKept.Value) vKept = vDate;
    };
    const bool currencies = FMovements.GetIsFilter(mvkCurrency);
    // Done is tested before the filters, because past the last row no change is reported. The loop
    // ends on the first row of the next run and leaves the command there.
    while (command != nullptr && !command->Done() && !FMovements.CurrentChanged()) {
        // Read from the open row, since the kept value is still the kind of the run's first row.
        const Int64 kind = FMovements.GetIntFilterData(mvkMunKind);
        const Currency debit = MoneyOf("ItmDebit");
        const Currency credit = MoneyOf("ItmCredit");
        // A kind outside the registered ones has no column; its amounts
        // still count in the row and the totals.
        Currency value = debit - credit;
        if (kind >= 0 && kind < static_cast<Int64>(FValueArray.size())) {
            Currency& entry = FValueArray[static_cast<size_t>(kind)];
            entry += debit - credit;
            value = entry;
        }
        FBalance.Inc(TBalance(debit, credit));
        FChosenBalance.Inc(TBalance(MoneyOf("ItmChosenDebit"), MoneyOf("ItmChosenCredit")));
        FCount += kvFields::ReadAsInteger(Field("ItmCount"));
        earliest(FMinDate, kvFields::ReadAsDateTime(Field("ItmMinDate")));
        earliest(FMinDebitDate, kvFields::ReadAsDateTime(Field("ItmMinDebitDate")));
        earliest(FMinCreditDate, kvFields::ReadAsDateTime(Field("ItmMinCreditDate")));
        latest(FMaxDate, kvFields::ReadAsDateTime(Field("ItmMaxDate")));
        latest(FMaxDebitDate, kvFields::ReadAsDateTime(Field("ItmMaxDebitDate")));
        latest(FMaxCreditDate, kvFields::ReadAsDateTime(Field("ItmMaxCreditDate")));
        FTotal += value;
        FDetailTotal += value;
        if (currencies) {
            const TBalance amounts(MoneyOf("ItmCurDebit"), MoneyOf("ItmCurCredit"));
            FCurBalance.Inc(amounts);
            // The kept currency holds for the whole run: it is one of the filters whose change
            // ends the loop.
            const Int64 cur = FMovements.GetIntCurrFilters(mvkCurrency);
            if (cur >= 0 && cur <= INT32_MAX) AddDetailCurTotal(static_cast<Integer>(cur), amounts);
        }
        (void)command->Next();
    }
}

void TrepItmMovementHorizontal::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    // The master test is left out on the first call, when the header has just taken the master
    // value from this very row. There is no Next here, because FillArray has already moved past
    // the rows of the previous call.
    if (command == nullptr || command->Done() || (!Fetch.IsFirst() && FMovements.MasterFilterChanged())) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Uses up at least one row, as the first one always agrees with the filters just kept from it.
    // So the report gets further even when the result is refused below.
    FillArray();
    FillVoucherRow(Fetch);
    if (!CurrentAccepted()) Fetch.AcceptMode = acmSkipAll;
}
