/*
 * Runs the reports on synchronized point bills and bookings, each over one SQL cursor that its
 * layouts read directly. Start fills name caches, has MakeSQL turn the parameters into a statement
 * with bound values, and executes it; the fetch methods then move the cursor, and the layout
 * closures show whatever row it stands on. The print variants share that cursor between a header
 * and its detail lines, which works only while the rows of one bill are adjacent. DoGatherSQL is
 * the hook through which a derived report extends its parent's statement before it is opened.
 */
#include "modules/datasync/reports/dasReports.h"

#include "modules/datasync/records/dasClasses.h"
#include "modules/pos/vqposSyncClasses.h"

#include "modules/stock/reports/stcReportsPrints.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/users/vqClasses.h"

#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// The design filers find a report's stored design by its class name.
const TpmrReportTable dasrpReportTable("TdasReport", &TpmrCustomReport::Table);
// The string is the key a stored design is found by, so it has to stay equal to the class's name;
// the eight reports share the table function of TpmrCustomReport.
const TpmrReportTable dasrpHeaderDetailTable("TdasHeaderDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable dasrpDetailTable("TdasDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable dasrpEntiersTable("TreptrvEntiers", &TpmrCustomReport::Table);
const TpmrReportTable dasrpPrintEntiersTable("TreptrvPrintEntiers", &TpmrCustomReport::Table);
const TpmrReportTable dasrpBillsTable("TrepvqposBills", &TpmrCustomReport::Table);
const TpmrReportTable dasrpPrintBillsTable("TrepvqposPrintBills", &TpmrCustomReport::Table);
const TpmrReportTable dasrpBookingsTable("TrepvqposBookings", &TpmrCustomReport::Table);

// The id is the index into the array, and slot 0 is never read: with 5 entries, ids 1 to 4 give a
// name, while 0, negative ids and 5 upwards give an empty text.
std::string dasrpKeyName(const TKeyArray& vArray, Int64 vID) {
    return vID > 0 && vID < static_cast<Int64>(vArray.size()) ? vArray[static_cast<size_t>(vID)].Name : std::string();
}

// A date as a literal without its time.
TSQLText dasrpDay(TvqaGather& vGather, TDateTime vDay) {
    // The day travels as year-month-day text and the server casts it, so neither the client's date
    // format nor the time part of vDay affects the comparison.
    return vGather.BindText(rtl::FormatDateTime("yyyy-mm-dd", vDay)) + TSQLText("::date");
}

} // namespace

// ============================================================================
// TdasReport
// ============================================================================

void TdasReport::InitCacheArrays(TdasCacheItems vItems) {
    TkvcSQLTransaction* transaction = Transaction();
    // Without a transaction the arrays keep what they held, and a point id beyond their size
    // prints as an empty name.
    if (transaction == nullptr) return;
    if (vItems.Contains(ccdTrvPoses)) vqClasses::FillKeyArray(transaction, "TrvPoses", "ShpID", "ShpName", TrvPosesArr);
    if (vItems.Contains(ccdvqePoses)) vqClasses::FillKeyArray(transaction, "VqePoses", "VqposID", "VqposName", vqePosesArr);
}

TkvrProfilerClass TdasReport::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
}

// Looks the column up on the row the cursor stands on now, which is why the layouts need no row of
// their own. The result is null when there is no command or the last row has been passed.
TkvcField* TdasReport::Field(const char* vName) const {
    TkvcSQLCommand* command = DetailCMD();
    return command != nullptr && !command->Done() ? command->Field(vName) : nullptr;
}

// Makes one layout per column name, with the kind choosing both the layout class and the way the
// value is read. The names must be columns of the report's statement, because they are looked up
// only when a cell is filled.
void TdasReport::AddColumnLayouts(TpmrGroups* vGroups, const std::string& vGroup, TdasColumnKind vKind,
                                  std::initializer_list<const char*> vNames) {
    using kvrClasses::LayoutClassOf;
    for (const char* name : vNames) {
        // The closures run long after this loop has ended, so each one captures its own copy of
        // the name.
        const std::string column = name;
        TOnRequest request;
        TkvrLayoutClass layoutClass = LayoutClassOf<TpmrTextLayout>();
        switch (vKind) {
        case dckText:
            request = [this, column](TkvrCell* vCell) { vCell->SetAsString(kvFields::ReadAsString(Field(column.c_str()))); };
            break;
        case dckInteger:
            layoutClass = LayoutClassOf<TpmrIntegerLayout>();
            request = [this, column](TkvrCell* vCell) {
                // A null column leaves the cell untouched, so it stays distinct from a stored 0.
                // The value is read as 64 bits and written as text, which keeps large ids whole.
                if (!kvFields::ReadIsNull(Field(column.c_str())))
                    vCell->SetAsString(std::to_string(kvFields::ReadAsInt64(Field(column.c_str()))));
            };
            break;
        case dckDateTime:
            layoutClass = LayoutClassOf<TpmrDateTimeLayout>();
            request = [this, column](TkvrCell* vCell) {
                // The null test keeps an unset date from being written as the zero date.
                if (!kvFields::ReadIsNull(Field(column.c_str())))
                    vCell->SetAsDateTime(kvFields::ReadAsDateTime(Field(column.c_str())));
            };
            break;
        case dckFlag:
            layoutClass = LayoutClassOf<TpmrBooleanLayout>();
            request = [this, column](TkvrCell* vCell) { vCell->SetAsBoolean(kvFields::ReadAsBoolean(Field(column.c_str()))); };
            break;
        case dckMoney:
            layoutClass = LayoutClassOf<TpmrCurrencyLayout>();
            request = [this, column](TkvrCell* vCell) {
                vCell->SetAsCurrency(kvFields::ReadAsCurrency(Field(column.c_str())));
            };
            break;
        }
        // The closure made here wraps the one chosen above and holds a copy of it. The wrapper's
        // test stops cells from being requested once the cursor is past its end, for instance in a
        // band printed after the last row.
        vGroups->CreateLayout(vGroup, layoutClass, column,
                              [this, request](TkvrCell* vCell) {
                                  if (DetailCMD() != nullptr && !DetailCMD()->Done()) request(vCell);
                              },
                              0, 0, nullptr, {}, {}, "", column);
    }
}

// For columns holding the id of a cached element, such as an account, user or warehouse: the cell
// shows the element's name and carries the id as its data id. An id of 0 means no element and
// leaves the cell blank.
void TdasReport::AddElementLayouts(TpmrGroups* vGroups, const std::string& vGroup,
                                   std::initializer_list<const char*> vNames) {
    for (const char* name : vNames) {
        const std::string column = name;
        vGroups->CreateLayout(vGroup, kvrClasses::LayoutClassOf<TpmrDataLayout>(), column,
                              [this, column](TkvrCell* vCell) {
                                  const Int64 id = kvFields::ReadAsInt64(Field(column.c_str()));
                                  if (id == 0) return;
                                  vCell->SetAsString(ElementsCacheItems(id));
                                  vCell->SetDataID(id);
                              },
                              0, 0, nullptr, {}, {}, "", column);
    }
}

// Like AddElementLayouts, but the name comes from an array indexed by id. The closures keep a
// reference to vArray, not a copy: it has to outlive the layouts, so pass a member of the report
// and never a temporary. In return, an array filled after the layouts were made is still seen.
void TdasReport::AddKeyLayouts(TpmrGroups* vGroups, const std::string& vGroup, const TKeyArray& vArray,
                               std::initializer_list<const char*> vNames) {
    for (const char* name : vNames) {
        const std::string column = name;
        vGroups->CreateLayout(vGroup, kvrClasses::LayoutClassOf<TpmrDataLayout>(), column,
                              [this, column, &vArray](TkvrCell* vCell) {
                                  const Int64 id = kvFields::ReadAsInt64(Field(column.c_str()));
                                  if (id == 0) return;
                                  vCell->SetAsString(dasrpKeyName(vArray, id));
                                  vCell->SetDataID(id);
                              },
                              0, 0, nullptr, {}, {}, "", column);
    }
}

// Accepts a single id or a range whose ends may be left open: "12" gives = 12, "12-20" gives
// between 12 and 20, "12-" gives >= 12 and "-20" gives <= 20. A reversed range such as "20-12"
// matches no row, as SQL's between does not swap its ends.
void TdasReport::FilterIDs(TvqaGather& vGather, const char* vField, const std::string& vIDs) const {
    // Each end must be a whole number other than 0; a text that is none
    // filters nothing.
    const std::string text = rtl::Trim(vIDs);
    if (text.empty()) return;
    // The first dash is taken as the separator, so a leading one means an open lower end and not a
    // negative id.
    const size_t dash = text.find('-');
    // Gives 0 for an empty or non-numeric part, and the conditions below read 0 as "no limit on
    // this side".
    const auto number = [](const std::string& vPart) {
        const std::string part = rtl::Trim(vPart);
        return part.empty() ? Int64(0) : rtl::StrToInt64Def(part, 0);
    };
    const Int64 from = number(dash == std::string::npos ? text : text.substr(0, dash));
    // Without a dash both ends are the same number, yet the dash is tested again below so that a
    // single id becomes an equality and not a range.
    const Int64 to = dash == std::string::npos ? from : number(text.substr(dash + 1));
    if (from != 0 && to != 0 && dash != std::string::npos)
        vGather.FilterCustom(prmSQL::GDBName(TSQLName(vField)) + TSQLText(" between ") +
                             vGather.BindText(std::to_string(from)) + TSQLText("::bigint and ") +
                             vGather.BindText(std::to_string(to)) + TSQLText("::bigint"));
    else if (from != 0)
        vGather.FilterCustom(prmSQL::GDBName(TSQLName(vField)) +
                             TSQLText::Trusted(dash == std::string::npos ? " = " : " >= ") +
                             vGather.BindText(std::to_string(from)) + TSQLText("::bigint"));
    else if (to != 0)
        vGather.FilterCustom(prmSQL::GDBName(TSQLName(vField)) + TSQLText(" <= ") +
                             vGather.BindText(std::to_string(to)) + TSQLText("::bigint"));
}

// A blank list means every account, so no condition is added. Otherwise the parsed ids are bound
// as one array, and the statement's text does not grow with their number.
void TdasReport::FilterAccounts(TvqaGather& vGather, const char* vField) const {
    if (rtl::Trim(prmAccountsArr).empty()) return;
    vGather.FilterCustom(prmSQL::GDBName(TSQLName(vField)) + TSQLText(" = any(") +
                         vGather.BindIntArray(vqaClasses::ReadIntArray(prmAccountsArr, "AccountsArr")) +
                         TSQLText(")"));
}

// The column belongs to a bill line or a barcode, so the caller's statement must have joined the
// table that holds it before this condition can run.
void TdasReport::FilterMaterials(TvqaGather& vGather, const char* vField) const {
    if (rtl::Trim(prmMaterialsArr).empty()) return;
    vGather.FilterCustom(prmSQL::GDBName(TSQLName(vField)) + TSQLText(" = any(") +
                         vGather.BindIntArray(vqaClasses::ReadIntArray(prmMaterialsArr, "MaterialsArr")) +
                         TSQLText(")"));
}

// The text has to be set before the values are bound to it, and both before the statement runs.
// Being disconnected raises an exception here, so it can't be mistaken for a report that found no
// rows. Afterwards the cursor stands on the first row, which StepDetail counts on.
void TdasReport::OpenDetail(const TvqaGather& vGather) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the report \"" + ClassName() + "\": not connected");
    command->SetSQLText(vGather.MakeSelectSQL().str());
    vGather.Bind(*command);
    (void)command->Execute(true);
}

// Overrides whatever value the parameter held, so call it in Start after the base class has run.
// Without a parameter object it does nothing.
void TdasReport::KeepAutoLines() {
    // The accounts' balances count the automatic voucher lines too.
    if (IMiscParams* params = Params()) params->GetParam("IgnoreAuto")->SetAsBoolean(false);
}

// Moves to the next row except on a band's first fetch, where the current row has not been printed
// yet: either Execute has just reached it, or the previous bill's detail stopped on it. Stepping
// there too would lose the first line of each bill.
void TdasReport::StepDetail(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) Fetch.AcceptMode = acmEof;
}

// ============================================================================
// TreptrvEntiers
// ============================================================================

void TreptrvEntiers::InitCache() {
    TdasDetailReport::InitCache();
    // The type of the set selects the InitCacheArrays overload, so each family of lists is
    // requested in a call of its own.
    InitCacheArrays(TdasCacheItems{ccdTrvPoses});
    InitCacheArrays(TvqeCacheItems{cciUsers});
    InitCacheArrays(TvqaCacheItems{ccaAccounts, ccaBranches, ccaSubAccounts});
    InitCacheArrays(TstcCacheItems{ccsMaterials, ccsWarehouses, ccsCategories});
}

void TreptrvEntiers::DoGatherReportParams() {
    // The base call has to stay: MakeSQL also reads the warehouse, branch, user and date
    // parameters, which are not handled among the four below.
    TdasDetailReport::DoGatherReportParams();
    SetParam("TrvPos", prmTrvPos);
    SetParam("TrvPoint", prmTrvPoint);
    SetParam("TrvKind", prmTrvKind);
    SetParam("IDs", prmIDs);
}

TvqaGather TreptrvEntiers::MakeSQL() {
    TvqaGather gather(TSQLName("TrvBills"));
    gather.RegisterField(TSQLName("*"));
    // Left joins keep a bill that has no lines or no matching point. A bill with three lines
    // yields three rows, each repeating the bill's own columns. A point is matched on both its
    // position and its number within it.
    gather.RegisterJoin(TSQLText("left join \"ShbItems\" on \"SbtmMaster\" = \"ShbID\" left join \"TrvPoints\" on "
                                 "\"ShptPos\" = \"ShbPos\" and \"ShptPoint\" = \"ShbPrclPoint\""));
    // Each parameter is an equality that applies only when it is not 0. The category and variety
    // test the joined lines, so setting either one also drops bills without lines and leaves only
    // the matching lines of the others.
    const std::pair<const char*, Integer> equal[] = {
        {"ShbWarehouse", prmWarehouse}, {"ShbBranch", prmBranch}, {"SbtmCategory", prmCategory},
        {"SbtmVariety", prmVariety},    {"ShbUser", prmUser},     {"ShbPos", prmTrvPos},
        {"ShptID", prmTrvPoint}};
    for (const auto& [column, value] : equal)
        if (value != 0) gather.FilterData(TSQLName(column), value);
    if (prmTrvKind != 0)
        gather.FilterCustom(TSQLText("\"ShbKind\" = ") + gather.BindText(std::to_string(prmTrvKind)));
    FilterIDs(gather, "ShbID", prmIDs);
    // Comparing whole days makes both ends inclusive: a bill entered at 18:30 on the last day
    // still passes.
    if (prmFromDate != TDateTime())
        gather.FilterCustom(TSQLText("\"ShbDate\"::date >= ") + dasrpDay(gather, prmFromDate));
    if (prmToDate != TDateTime()) gather.FilterCustom(TSQLText("\"ShbDate\"::date <= ") + dasrpDay(gather, prmToDate));
    FilterAccounts(gather, "ShbAccount");
    FilterMaterials(gather, "SbtmElement");
    // The bill id must come first: TreptrvPrintEntiers ends a bill at the first row with another
    // id, so scattered rows would print one bill in several pieces. The line number then orders
    // the lines within the bill.
    gather.RegisterOrder(std::vector<TSQLName>{"ShbID", "SbtmNumber"}, false);
    DoGatherSQL(gather);
    return gather;
}

// The names are cached and the automatic lines parameter is set before the cursor opens, so
// everything the layouts look up is ready when the first row is fetched. The points' names are not
// reloaded here; they come from InitCache.
void TreptrvEntiers::Start() {
    TdasDetailReport::Start();
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    InitCacheArrays(TvqaCacheItems{ccaAccounts});
    InitCacheArrays(TstcCacheItems{ccsMaterials, ccsWarehouses, ccsCategories});
    KeepAutoLines();
    OpenDetail(MakeSQL());
}

// Each joined row is printed as it comes, without grouping, so a bill's columns appear again
// beside each of its lines.
void TreptrvEntiers::DetailFetch(TkvrFetch& Fetch) {
    StepDetail(Fetch);
}

// The "Entiers" group shows the bill's columns and "Items" the line's, but both read the same
// joined row. A column added here must therefore be present in the result of MakeSQL.
void TreptrvEntiers::DoInitLayouts(TpmrGroups* AGroups) {
    TdasDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    AddColumnLayouts(AGroups, "Entiers", dckInteger,
                     {"ShbID", "ShbPrclID", "ShbPrclPoint", "ShbRefID", "ShbNumber", "ShbMethod", "ShbItemsCount",
                      "ShbScoresValue", "ShbDropScores", "ShbTableID", "ShbBilID", "ShbPayID"});
    AddKeyLayouts(AGroups, "Entiers", TrvPosesArr, {"ShbPos"});
    AddColumnLayouts(AGroups, "Entiers", dckDateTime, {"ShbPrclDate", "ShbDate", "ShbDeliverDate", "ShbDeliveredDate"});
    AddColumnLayouts(AGroups, "Entiers", dckFlag, {"ShbIsCash", "ShbIsOrder", "ShbIsSpend", "ShbPending"});
    AddColumnLayouts(AGroups, "Entiers", dckMoney,
                     {"ShbReject", "ShbTotal", "ShbDiscount", "ShbOffers", "ShbAddition", "ShbTaxFees", "ShbCash",
                      "ShbPaid", "ShbDebt"});
    AddElementLayouts(AGroups, "Entiers",
                      {"ShbUser", "ShbDealerUser", "ShbWarehouse", "ShbAccount", "ShbDealer", "ShbScores", "ShbBranch",
                       "ShbSubAccount"});
    AddColumnLayouts(AGroups, "Entiers", dckText,
                     {"ShptName", "ShbCode", "ShbAccCode", "ShbRejectFor", "ShbRejectedBy", "ShbDeliverFor",
                      "ShbDeliveredBy", "ShbTables", "ShbNote"});
    // Created apart from the others because the stored number is shown as a word from trvKindStr;
    // no data id is set on the cell.
    AGroups->CreateLayout("Entiers", text, "ShbKind",
                          [this](TkvrCell* vCell) {
                              if (DetailCMD() == nullptr || DetailCMD()->Done()) return;
                              vCell->SetAsString(dasClasses::trvKindStr(kvFields::ReadAsInteger(Field("ShbKind"))));
                          },
                          0, 0, nullptr, {}, {}, "", "ShbKind");
    AddElementLayouts(AGroups, "Items", {"SbtmElement", "SbtmCategory"});
    // The unit and variety are looked up by index in StockElementsArr, unlike the material and
    // category above, which go through the element cache.
    AddKeyLayouts(AGroups, "Items", StockElementsArr, {"SbtmUnity", "SbtmVariety"});
    AddColumnLayouts(AGroups, "Items", dckFlag,
                     {"SbtmIsDoubleSerials", "SbtmIsOrder", "SbtmIsInternal", "SbtmIsSubItem", "SbtmIsArchived"});
    // Sizes, quantities and rates are read as Currency as well, so they print with the same fixed
    // decimals as the amounts.
    AddColumnLayouts(AGroups, "Items", dckMoney,
                     {"SbtmSize", "SbtmQnt", "SbtmPackQnt", "SbtmPrice", "SbtmTotal", "SbtmDiscountRate",
                      "SbtmDiscount", "SbtmTaxRate", "SbtmTaxFees", "SbtmTax"});
    AddColumnLayouts(AGroups, "Items", dckText, {"SbtmBarcode", "SbtmSerials", "SbtmQualifies", "SbtmNote"});
}

// ---- TreptrvPrintEntiers --------------------------------------------------------------------------

void TreptrvPrintEntiers::HeaderDetailFetch(TkvrFetch& Fetch) {
    // Starts a bill without moving the cursor: it only notes the id of the current row, and
    // DetailFetch does all the stepping. With rows of bills 7, 7 and 8, the detail of 7 stops on
    // the third row, this method then takes 8 from it, and the next detail prints that same row
    // first.
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    FID = kvFields::ReadAsInteger(Field("ShbID"));
}

void TreptrvPrintEntiers::DetailFetch(TkvrFetch& Fetch) {
    StepDetail(Fetch);
    // A row of another bill ends this detail but stays current, ready for the next header. The id
    // is read only if StepDetail found a row.
    if (Fetch.Accepted() && kvFields::ReadAsInteger(Field("ShbID")) != FID) Fetch.AcceptMode = acmEof;
}

// ============================================================================
// TrepvqposBills
// ============================================================================

void TrepvqposBills::InitCache() {
    TdasDetailReport::InitCache();
    // The point names have to be loaded here, since Start refreshes the other lists but not this
    // one.
    InitCacheArrays(TdasCacheItems{ccdvqePoses});
    InitCacheArrays(TvqeCacheItems{cciUsers});
    InitCacheArrays(TvqaCacheItems{ccaAccounts, ccaBranches, ccaSubAccounts});
    InitCacheArrays(TstcCacheItems{ccsMaterials, ccsWarehouses, ccsCategories});
}

void TrepvqposBills::DoGatherReportParams() {
    TdasDetailReport::DoGatherReportParams();
    SetParam("vqePos", prmvqePos);
    SetParam("vqposMun", prmvqposMun);
    SetParam("IDs", prmIDs);
    SetParam("HideCash", prmHideCash, false);
    SetParam("HideDebt", prmHideDebt, false);
    SetParam("HideBank", prmHideBank, false);
    SetParam("NotUploaded", prmNotUploaded, false);
}

// Reads one row per bill, with no lines joined; a derived report adds them in DoGatherSQL. Any
// condition on a line's column must therefore work both with and without that join.
TvqaGather TrepvqposBills::MakeSQL() {
    TvqaGather gather(TSQLName("VqposBills"));
    gather.RegisterField(TSQLName("*"));
    const std::pair<const char*, Integer> equal[] = {
        {"CpblWarehouse", prmWarehouse}, {"CpblBranch", prmBranch}, {"CpblUser", prmUser},
        {"CpblPos", prmvqePos},          {"CpblMuniment", prmvqposMun}};
    for (const auto& [column, value] : equal)
        if (value != 0) gather.FilterData(TSQLName(column), value);
    // The lines' category and variety: of the lines joined, or of a line of
    // the bill.
    const std::pair<const char*, Integer> lines[] = {{"CbltmCategory", prmCategory}, {"CbltmVariety", prmVariety}};
    for (const auto& [column, value] : lines) {
        if (value == 0) continue;
        // HasLines must agree with what DoGatherSQL joins, because the direct condition names a
        // column that exists only in the joined table. The subquery form keeps one row per bill:
        // three lines of the wanted category still give the bill once.
        if (HasLines())
            gather.FilterData(TSQLName(column), value);
        else
            gather.FilterCustom(TSQLText("exists (select 1 from \"CpblItems\" l where l.\"CbltmMaster\" = "
                                         "\"VqposBills\".\"CpblID\" and l.") +
                                prmSQL::GDBName(TSQLName(column)) + TSQLText(" = ") +
                                gather.BindText(std::to_string(value)) + TSQLText("::integer)"));
    }
    FilterIDs(gather, "CpblID", prmIDs);
    gather.FilterDateTime(TSQLName("CpblDate"), prmFromDate, prmToDate);
    // A null flag counts as not uploaded, so bills whose flag was never set are listed too.
    if (prmNotUploaded) gather.FilterCustom(TSQLText("not coalesce(\"CpblEUploaded\", false)"));
    // The time of day is tested apart from the date: 08:00 to 12:00 over a week selects the
    // mornings of all its days, not one continuous span. A zero time means no limit.
    if (prmFromTime != TDateTime())
        gather.FilterCustom(TSQLText("\"CpblDate\"::time >= ") +
                            gather.BindText(rtl::FormatDateTime("hh:nn:ss", prmFromTime)) + TSQLText("::time"));
    if (prmToTime != TDateTime())
        gather.FilterCustom(TSQLText("\"CpblDate\"::time <= ") +
                            gather.BindText(rtl::FormatDateTime("hh:nn:ss", prmToTime)) + TSQLText("::time"));
    // Drops bills with neither a bank amount nor a debt, nulls counting as 0. A bill of 100 paid
    // 60 in cash and 40 by bank stays here but is dropped by the bank flag below. All three flags
    // together leave no bill, since one demands what the other two forbid.
    if (prmHideCash) gather.FilterCustom(TSQLText("(coalesce(\"CpblBank\", 0) <> 0 or coalesce(\"CpblDebt\", 0) <> 0)"));
    if (prmHideDebt) gather.FilterCustom(TSQLText("coalesce(\"CpblDebt\", 0) = 0"));
    if (prmHideBank) gather.FilterCustom(TSQLText("coalesce(\"CpblBank\", 0) = 0"));
    FilterAccounts(gather, "CpblAccount");
    // Registered before the hook runs, so that the bill id remains the first sort key and a
    // derived report's key only orders the lines inside a bill.
    gather.RegisterOrder(TSQLName("CpblID"), false);
    DoGatherSQL(gather);
    return gather;
}

void TrepvqposBills::Start() {
    TdasDetailReport::Start();
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    InitCacheArrays(TvqaCacheItems{ccaAccounts});
    InitCacheArrays(TstcCacheItems{ccsMaterials, ccsWarehouses, ccsCategories});
    KeepAutoLines();
    OpenDetail(MakeSQL());
}

// Without joined lines, each step of the cursor is a whole bill.
void TrepvqposBills::DetailFetch(TkvrFetch& Fetch) {
    StepDetail(Fetch);
}

void TrepvqposBills::DoInitLayouts(TpmrGroups* AGroups) {
    TdasDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    AddColumnLayouts(AGroups, "Bills", dckInteger,
                     {"CpblID", "CpblRefID", "CpblNumber", "CpblItemsCount", "CpblBilID", "CpblPayID"});
    AddColumnLayouts(AGroups, "Bills", dckDateTime, {"CpblDate"});
    // Both columns are looked up in the same array of point names.
    AddKeyLayouts(AGroups, "Bills", vqePosesArr, {"CpblPos", "CpblPoint"});
    AddElementLayouts(AGroups, "Bills",
                      {"CpblUser", "CpblDealer", "CpblDealerUser", "CpblWarehouse", "CpblAccount", "CpblBranch",
                       "CpblSubAccount"});
    AddColumnLayouts(AGroups, "Bills", dckMoney,
                     {"CpblItemsPreTax", "CpblItemsTax", "CpblItemsTotal", "CpblOffer", "CpblOfrTotal", "CpblRebate",
                      "CpblDiscount", "CpblTotal", "CpblPaid", "CpblBank", "CpblCash", "CpblDebt", "CpblRound",
                      "CpblCommission"});
    AddColumnLayouts(AGroups, "Bills", dckFlag, {"CpblEIsStandard", "CpblEUploaded"});
    AddColumnLayouts(AGroups, "Bills", dckText,
                     {"CpblCode", "CpblAccCode", "CpblNote", "CpblEUUID", "CpblENumber", "CpblERefNumber", "CpblEPIH",
                      "CpblEHash", "CpblEStatus"});
    // Shows the kind's name while keeping its number as the cell's data id, so the cell still
    // identifies the kind.
    AGroups->CreateLayout("Bills", text, "CpblMuniment",
                          [this](TkvrCell* vCell) {
                              if (DetailCMD() == nullptr || DetailCMD()->Done()) return;
                              const Integer kind = kvFields::ReadAsInteger(Field("CpblMuniment"));
                              vCell->SetAsString(vqposSyncClasses::MunName(kind));
                              vCell->SetDataID(kind);
                          },
                          0, 0, nullptr, {}, {}, "", "CpblMuniment");
}

// ---- TrepvqposPrintBills --------------------------------------------------------------------------

void TrepvqposPrintBills::DoGatherSQL(TvqaGather& vGather) {
    // The left join lets a bill without lines print its header. A material filter then removes
    // such bills, and of the rest keeps only the matching lines, while the totals shown from the
    // bill's own columns still cover all its lines.
    vGather.RegisterJoin(TSQLText("left join \"CpblItems\" on \"CbltmMaster\" = \"CpblID\""));
    FilterMaterials(vGather, "CbltmElement");
    vGather.RegisterOrder(TSQLName("CbltmNumber"), false);
}

// The parent builds the "Bills" group; the "Items" group added here relies on the columns that
// DoGatherSQL joins.
void TrepvqposPrintBills::DoInitLayouts(TpmrGroups* AGroups) {
    TrepvqposBills::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    AddElementLayouts(AGroups, "Items", {"CbltmElement", "CbltmCategory"});
    AddKeyLayouts(AGroups, "Items", StockElementsArr, {"CbltmUnity", "CbltmVariety"});
    AddColumnLayouts(AGroups, "Items", dckFlag, {"CbltmIsDoubleSerials"});
    AddColumnLayouts(AGroups, "Items", dckMoney,
                     {"CbltmSize", "CbltmQnt", "CbltmPackQnt", "CbltmPrice", "CbltmTotal", "CbltmDiscountRate",
                      "CbltmDiscount", "CbltmTaxRate", "CbltmTaxFees", "CbltmTax"});
    AddColumnLayouts(AGroups, "Items", dckText,
                     {"CbltmBarcode", "CbltmSerials", "CbltmQualifies", "CbltmNote", "CbltmModifiers"});
}

void TrepvqposPrintBills::HeaderDetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Noted from the row the cursor already stands on; the first detail fetch prints that row
    // instead of stepping past it.
    FID = kvFields::ReadAsInt64(Field("CpblID"));
}

void TrepvqposPrintBills::DetailFetch(TkvrFetch& Fetch) {
    StepDetail(Fetch);
    // Relies on the parent's ordering by CpblID: the first row with another id closes the bill and
    // is left current for the next header.
    if (Fetch.Accepted() && kvFields::ReadAsInt64(Field("CpblID")) != FID) Fetch.AcceptMode = acmEof;
}

// ============================================================================
// TrepvqposBookings
// ============================================================================

void TrepvqposBookings::DoGatherReportParams() {
    TdasDetailReport::DoGatherReportParams();
    SetParam("HideFinished", prmHideFinished, false);
    SetParam("text", prmText);
}

TvqaGather TrepvqposBookings::MakeSQL() {
    TvqaGather gather(TSQLName("viewVqposBookings"));
    // The star is limited to the view so that the joined tables do not add their columns; only the
    // two that DetailFetch needs are registered after it.
    gather.RegisterField(TSQLText("\"viewVqposBookings\".*"));
    gather.RegisterField(std::vector<TSQLName>{"SesUser", "DbarElement"});
    // Left joins, so a booking without a session or a barcode is still listed. A material filter
    // excludes those without a barcode, as their DbarElement is null.
    gather.RegisterJoin(TSQLText("left join \"Sessions\" on \"SesID\" = \"CbokSession\" left join \"DasBarcodes\" on "
                                 "\"DbarID\" = \"CbokBarcode\""));
    // The text itself, its quotes and pattern signs matching themselves.
    if (!prmText.empty())
        gather.FilterCustom(TSQLText("coalesce(\"CbokName\", '') || ' ' || coalesce(\"CbokCode\", '') like ") +
                            gather.BindText(stcReports::LikeContains(prmText)));
    if (prmFromDate != TDateTime() || prmToDate != TDateTime())
        gather.FilterDateTime(TSQLName("CbokFromDate"), prmFromDate, prmToDate);
    FilterMaterials(gather, "DbarElement");
    if (prmHideFinished) gather.FilterCustom(TSQLText("\"CbokFromDate\" >= now()"));
    gather.RegisterOrder(TSQLName("CbokID"), false);
    DoGatherSQL(gather);
    return gather;
}

void TrepvqposBookings::Start() {
    TdasDetailReport::Start();
    // No name caches or automatic lines setting are needed first, as the layouts below show only
    // the row's own values.
    OpenDetail(MakeSQL());
}

void TrepvqposBookings::DetailFetch(TkvrFetch& Fetch) {
    StepDetail(Fetch);
    // At the end there is no row to read, so the report's user and material keep the last
    // booking's values. On an accepted row they are set after the step, and so belong to the row
    // about to be printed.
    if (!Fetch.Accepted()) return;
    SetUserID(kvFields::ReadAsInteger(Field("SesUser")));
    SetMaterial(kvFields::ReadAsInteger(Field("DbarElement")));
}

// The reserved entries as a percentage of vCount, counted from the list's text: "{4,5,9}" has two
// commas, so three entries, and with a count of 12 gives "25.0000". An empty list gives "0.0000",
// while a count of 0 gives an empty text and avoids the division.
std::string TrepvqposBookings::Ratio(const std::string& vReserved, Integer vCount) {
    if (vCount == 0) return {};
    std::string items = rtl::Trim(vReserved);
    Integer count = 0;
    if (!items.empty() && items != "{}" && items != "[]") {
        // Removes the enclosing brackets, whether of an array or a JSON list; the size test covers
        // a text that is a lone bracket.
        if (items.front() == '[' || items.front() == '{') items = items.substr(1, items.size() >= 2 ? items.size() - 2 : 0);
        count = 1;
        for (const char c : items)
            if (c == ',') ++count;
    }
    // The invariant settings keep the decimal point the same under any regional setting.
    return rtl::CurrToStrF(Currency::FromDouble(count * 100.0 / vCount), ffFixed, 4, rtl::InvariantFormatSettings());
}

void TrepvqposBookings::DoInitLayouts(TpmrGroups* AGroups) {
    TdasDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    AddColumnLayouts(AGroups, "Bookings", dckInteger, {"CbokID"});
    AddColumnLayouts(AGroups, "Bookings", dckText,
                     {"CbokName", "CbokCode", "CbokNumberPrefix", "CbokNote", "CbokReserved", "CkrsCode", "CkrsName",
                      "CkrsCount"});
    // Built here and not through AddColumnLayouts because the returned layout is needed to set a
    // format that shows the time down to the second.
    for (const char* name : {"CbokFromDate", "CbokToDate", "CbokCreateDate"}) {
        const std::string column = name;
        TpmrLayout* layout = AGroups->CreateLayout(
            "Bookings", LayoutClassOf<TpmrDateTimeLayout>(), column,
            [this, column](TkvrCell* vCell) {
                if (!kvFields::ReadIsNull(Field(column.c_str())))
                    vCell->SetAsDateTime(kvFields::ReadAsDateTime(Field(column.c_str())));
            },
            0, 0, nullptr, {}, {}, "", column);
        if (layout != nullptr) layout->SetFormat("yyyy-mm-dd hh:nn:ss");
    }
    AddColumnLayouts(AGroups, "Bookings", dckFlag, {"CbokInactive"});
    // CbokRatio is no column of the statement: it is worked out from CbokReserved and CkrsCount on
    // the current row. An empty ratio leaves the cell blank, so an unknown capacity does not look
    // like 0 percent.
    AGroups->CreateLayout("Bookings", text, "CbokRatio",
                          [this](TkvrCell* vCell) {
                              if (DetailCMD() == nullptr || DetailCMD()->Done()) return;
                              const std::string ratio = Ratio(kvFields::ReadAsString(Field("CbokReserved")),
                                                              kvFields::ReadAsInteger(Field("CkrsCount")));
                              if (!ratio.empty()) vCell->SetAsString(ratio);
                          },
                          0, 0, nullptr, {}, {}, "", "CbokRatio");
}
