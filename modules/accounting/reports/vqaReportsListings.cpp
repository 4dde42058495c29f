// The accounting list reports (part of the unit vqaReports): the operation
// voucher lines, the held vouchers, the loyalty points and the currency
// exchanges.
#include "modules/accounting/reports/vqaReportsListings.h"

#include "modules/accounting/records/vqaConsts.h"
#include "modules/accounting/agent/vqaUtils.h"

#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One entry per report defined below, under its class name, so that each report has settings of
// its own.
const TpmrReportTable vqarApvuItemsTable("TrepApvuItems", &TpmrCustomReport::Table);
const TpmrReportTable vqarVouHoldsTable("TrepVouHolds", &TpmrCustomReport::Table);
const TpmrReportTable vqarAccPointsTable("TrepAccPoints", &TpmrCustomReport::Table);
const TpmrReportTable vqarCurExchangesTable("TrepCurExchanges", &TpmrCustomReport::Table);

// Columns can be read only while the command stands on a row. Without a command, or after the last
// row, the result is nullptr, so whoever reads the field has to cope with that.
TkvcField* LstField(const TkvcSQLCommand* vCommand, const char* vName) {
    return vCommand != nullptr && !vCommand->Done() ? vCommand->Field(vName) : nullptr;
}

// Returns 0 when there are no parameters at all, the same value the filters in this unit take as
// "not selected".
Integer LstParam(const IMiscParams* vParams, const char* vName) {
    return vParams != nullptr ? prmClasses::ParamAsInteger(vParams->ItemOfName(vName)) : 0;
}

// The selected accounts on vField under the user's levels and departments,
// which no parameter lifts.
void LstSelectAccounts(TvqaGather& vGather, const TSQLName& vField, const IMiscParams* vParams) {
    vqaClasses::InnerSelectAccounts(vGather, vField, LstParam(vParams, "Account"), LstParam(vParams, "AccRegion"),
                                    LstParam(vParams, "AccGroup"), LstParam(vParams, "AccDealer"),
                                    LstParam(vParams, "Department"), false, false);
}

// vField among the ids of an array text of the parameters, bound; nothing for "".
void LstFilterArray(TvqaGather& vGather, const TSQLName& vField, const std::string& vIDs, const char* vWhat) {
    // A blank text means no restriction and adds nothing. Going on with an empty array would do
    // the opposite, since "= any" of an empty array matches no row.
    if (rtl::Trim(vIDs).empty()) return;
    vGather.FilterCustom(vGather.DBName(vField) + " = any(" +
                         vGather.BindIntArray(vqaClasses::ReadIntArray(vIDs, vWhat)) + ")");
}

// Runs the report's select on its detail command.
void LstExecute(TvqReport& vReport, const TvqaGather& vGather, const char* vWhat) {
    // Shared by the Start methods of the four reports, each of which calls it after its base class
    // has started. It leaves the command open on the first row, where LstStep picks it up.
    TkvcSQLCommand* command = vReport.DetailCMD();
    // A missing command is an error here, so that a report without a connection fails with a
    // message that names it instead of coming out empty.
    if (command == nullptr) throw Exception(std::string("Cannot run the ") + vWhat + ": not connected");
    // The text is set first, then the values are bound, then the command runs. Both text and
    // values come from the same gather, because the filters put the places for the values into the
    // SQL as they bind them.
    command->SetSQLText(vGather.MakeSelectSQL().str());
    vGather.Bind(*command);
    (void)command->Execute(true);
}

// Steps the detail command: false (and the section ends) after its last row.
bool LstStep(TvqReport& vReport, TkvrFetch& Fetch) {
    // Every DetailFetch calls this first and reads fields only when it returns true.
    TkvcSQLCommand* command = vReport.DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return false;
    }
    // Execute has already put the command on the first row, so the first fetch must not move or
    // that row would be lost. With three rows, fetches one to three return true, and the fourth
    // moves past the end and ends the section.
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return false;
    }
    return true;
}

using TLstFieldOf = std::function<TkvcField*(const char*)>;

// The name of a document kind from the report's kinds, the kind the cell's data.
TOnRequest LstKindName(TvqeReport* vReport, TLstFieldOf vField, const char* vColumn) {
    // The callback keeps the report pointer and the column pointer, not copies, so the report must
    // outlive its layouts and vColumn must be a string literal or something that lives as long.
    return [vReport, vField = std::move(vField), vColumn](TkvrCell* vCell) {
        const Int64 id = kvFields::ReadAsInt64(vField(vColumn));
        const auto found = vReport->MunimentsArr().find(id);
        // Id 0 and unknown kinds show an empty text, but the data id below is set in any case.
        vCell->SetAsString(id != 0 && found != vReport->MunimentsArr().end() ? found->second : std::string());
        vCell->SetDataID(id);
    };
}

// The name of an element (user, branch, sub-account) from the report's
// element cache, the id the cell's data.
TOnRequest LstElementName(TvqeReport* vReport, TLstFieldOf vField, const char* vColumn) {
    // Works like LstKindName and has the same lifetimes to respect, but takes the text from
    // ElementsCacheItems, so the report's InitCache must load the kinds of element its columns
    // refer to. Id 0 is not looked up.
    return [vReport, vField = std::move(vField), vColumn](TkvrCell* vCell) {
        const Int64 id = kvFields::ReadAsInt64(vField(vColumn));
        vCell->SetAsString(id != 0 ? vReport->ElementsCacheItems(id) : std::string());
        vCell->SetDataID(id);
    };
}

// With a callback the layout computes its cell itself. Without one the value comes from a request
// of the same name, so a layout added without a callback also needs its name in the report's
// DoInitRequests.
void LstLayout(TpmrGroups* vGroups, const char* vGroup, const TkvrLayoutClass& vClass, const char* vName,
               TOnRequest vRequest = nullptr) {
    vGroups->CreateLayout(vGroup, vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
}

// Each name serves both as the name of the request and as the column of the detail command, so it
// has to match a registered field of MakeSQL and the layout name exactly.
void LstRequests(TvqReport* vReport, const std::vector<const char*>& vNames) {
    for (const char* name : vNames)
        (void)TvqDBRequest::Create(vReport, name, vReport->DetailCMD());
}

} // namespace

// ---- operation voucher lines ----------------------------------------------------------------

TkvcField* TrepApvuItems::Field(const char* vName) const {
    return LstField(DetailCMD(), vName);
}

// Both parameters act as filters in MakeSQL, where 0 means that the filter is left out.
void TrepApvuItems::DoGatherReportParams() {
    TvqaDetailReport::DoGatherReportParams();
    SetParam("ApvuID", prmApvuID);
    SetParam("AccOperation", prmAccOperation);
}

// The operations and currencies loaded here are the arrays DoInitRequests hands to its key
// requests; the kinds serve the ApvuMuniment cell.
void TrepApvuItems::InitCache() {
    TvqaDetailReport::InitCache();
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    InitCacheArrays(TvqaCacheItems{ccaCurrencies, ccaBranches, ccaSubAccounts, ccaAccOperations});
}

// Selects one row per voucher line, with the voucher, its journal and its session beside it. Left
// joins keep a line whose journal or session is missing; the fields from there are then null.
TvqaGather TrepApvuItems::MakeSQL() {
    TvqaGather gather("ApvuItems");
    gather.RegisterField(std::vector<TSQLName>{
        "SesUser",      "JurMunNumber",  "ApvuID",         "ApvuJournal",    "ApvuMuniment", "ApvuDate",
        "ApvuNote",     "ApvuDoc",       "ApvuCreateDate", "ApvuDebit",      "ApvuCredit",   "AutmMaster",
        "AutmNumber",   "AutmOperation", "AutmAccount",    "AutmSubAccount", "AutmCur",      "AutmEqu",
        "AutmCurDebit", "AutmCurCredit", "AutmNote",       "AutmDoc"});
    gather.RegisterJoin(TSQLText("left join \"AcopVouchers\" on \"ApvuID\" = \"AutmMaster\""));
    // Has to follow the join of the vouchers, since ApvuJournal, and likewise ApvuSession in the
    // next join, is a column of that table.
    gather.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"ApvuJournal\""));
    gather.RegisterJoin(TSQLText("left join \"Sessions\" on \"SesID\" = \"ApvuSession\""));
    if (prmApvuID != 0) gather.FilterCustom(TSQLText("\"AutmMaster\" = ") + prmSQL::SQLNumber(prmApvuID));
    LstFilterArray(gather, "AutmAccount", prmAccountsArr, "AccountsArr");
    if (prmAccOperation != 0)
        gather.FilterCustom(TSQLText("\"AutmOperation\" = ") + prmSQL::SQLNumber(Int64(prmAccOperation)));
    // The period is that of the voucher, not of the line. A limit on ApvuDate also drops lines
    // without a voucher, because a comparison with null is never true.
    gather.FilterDateTime("ApvuDate", prmFromDate, prmToDate);
    // Within one date the lines of a voucher stay together and follow their own numbering.
    gather.RegisterOrder(std::vector<TSQLName>{"ApvuDate", "AutmMaster", "AutmNumber"}, false);
    // Called last, so that it receives the gather with the report's fields, joins, filters and
    // order already in place.
    DoGatherSQL(gather);
    return gather;
}

void TrepApvuItems::Start() {
    TvqaDetailReport::Start();
    LstExecute(*this, MakeSQL(), "operation voucher lines");
}

// Converts an amount in the line's currency with the line's own rate: 250 at rate 3.75 gives
// 937.5. The product goes through double, which cannot hold every large money value exactly.
Currency TrepApvuItems::LocalAmount(const char* vCurColumn) const {
    const Currency amount = kvFields::ReadAsCurrency(Field(vCurColumn));
    const double rate = kvFields::ReadAsDouble(Field("AutmEqu"));
    // At rate 1 (or none) the amount itself, exact over the whole money range.
    if (rate == 0 || rate == 1) return amount;
    return Currency::FromDouble(amount.ToDouble() * rate);
}

// Makes the line's account and sub-account current before the row is filled, for the cells that
// RegisterAccLayout and RegisterSbaLayout add.
void TrepApvuItems::DetailFetch(TkvrFetch& Fetch) {
    if (!LstStep(*this, Fetch)) return;
    SetAccount(kvFields::ReadAsInteger(Field("AutmAccount")));
    SetSubAccount(kvFields::ReadAsInteger(Field("AutmSubAccount")));
    // The id is that of the voucher, so all lines of a voucher carry the same one; the line number
    // given to FillRowData tells them apart.
    Fetch.ID = kvFields::ReadAsInt64(Field("ApvuID"));
    pmrClasses::FillRowData(Fetch, kvFields::ReadAsInteger(Field("ApvuMuniment")), 0, 0,
                            kvFields::ReadAsInteger(Field("AutmNumber")), clNone, clNone, true);
}

// The base class is called even when there are no groups; only the layouts of this report are then
// left out.
void TrepApvuItems::DoInitLayouts(TpmrGroups* AGroups) {
    TvqaDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    RegisterSbaLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const char* group = "AcopVouchers";
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    // Wraps the member function so that helpers outside the class can read the current row's
    // columns when a cell is filled.
    const auto field = [this](const char* vName) { return Field(vName); };
    // The voucher and journal ids are 64-bit: they show as text.
    LstLayout(AGroups, group, text, "ApvuID");
    LstLayout(AGroups, group, data, "ApvuMuniment", LstKindName(this, field, "ApvuMuniment"));
    LstLayout(AGroups, group, date, "ApvuDate");
    LstLayout(AGroups, group, text, "ApvuDoc");
    LstLayout(AGroups, group, text, "ApvuNote");
    LstLayout(AGroups, group, date, "ApvuCreateDate");
    LstLayout(AGroups, group, text, "ApvuJournal");
    LstLayout(AGroups, group, text, "JurMunNumber");
    LstLayout(AGroups, group, money, "ApvuDebit");
    LstLayout(AGroups, group, money, "ApvuCredit");
    LstLayout(AGroups, group, data, "AutmOperation");
    LstLayout(AGroups, group, money, "AutmCurDebit");
    LstLayout(AGroups, group, money, "AutmCurCredit");
    LstLayout(AGroups, group, data, "AutmCur");
    LstLayout(AGroups, group, LayoutClassOf<TpmrDoubleLayout>(), "AutmEqu");
    LstLayout(AGroups, group, text, "AutmNote");
    LstLayout(AGroups, group, text, "AutmDoc");
    // AutmDebit and AutmCredit are not selected columns. Both are worked out from the currency
    // amounts by LocalAmount, which is why DoInitRequests does not list them.
    LstLayout(AGroups, group, money, "AutmDebit",
              [this](TkvrCell* vCell) { vCell->SetAsCurrency(LocalAmount("AutmCurDebit")); });
    LstLayout(AGroups, group, money, "AutmCredit",
              [this](TkvrCell* vCell) { vCell->SetAsCurrency(LocalAmount("AutmCurCredit")); });
}

void TrepApvuItems::DoInitRequests() {
    TvqaDetailReport::DoInitRequests();
    // These are the layouts registered without a callback. Operation and currency follow as key
    // requests, which take their names from the cached arrays instead of showing the bare id.
    LstRequests(this, {"ApvuID", "ApvuDate", "ApvuNote", "ApvuDoc", "ApvuCreateDate", "ApvuJournal", "JurMunNumber",
                       "ApvuDebit", "ApvuCredit", "AutmEqu", "AutmCurDebit", "AutmCurCredit", "AutmNote", "AutmDoc"});
    (void)TvqDBKeyRequest::Create(this, "AutmOperation", DetailCMD(), static_cast<const TKeyArray&>(AccOperationsArr));
    (void)TvqDBKeyRequest::Create(this, "AutmCur", DetailCMD(), static_cast<const TKeyArray&>(CurrenciesArr));
}

// ---- held vouchers ----------------------------------------------------------------------------

TkvcField* TrepVouHolds::Field(const char* vName) const {
    return LstField(DetailCMD(), vName);
}

void TrepVouHolds::DoGatherReportParams() {
    TCustomVoucherReport::DoGatherReportParams();
    SetParam("IDs", prmIDs);
}

// The users serve the SesUser cell, the branches and sub-accounts the two element cells, and the
// kinds the VouMuniment cell.
void TrepVouHolds::InitCache() {
    TCustomVoucherReport::InitCache();
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    InitCacheArrays(TvqaCacheItems{ccaBranches, ccaSubAccounts});
}

// Starts from the hold records, not from the vouchers, so a voucher with several hold records
// appears once for each. SesUser is the user of the hold's session, not of the voucher's.
TvqaGather TrepVouHolds::MakeSQL() {
    TvqaGather gather("VouHolds");
    gather.RegisterField(std::vector<TSQLName>{"VuhMaster", "VuhDate", "VuhIsHold", "VouID", "VouJournal",
                                               "VouMuniment", "VouAccount", "VouBranch", "VouSubAccount", "VouDate",
                                               "VouDoc", "VouNote", "VouCreateDate", "SesUser"});
    gather.RegisterJoin(TSQLText("left join \"Vouchers\" on \"VouID\" = \"VuhMaster\""));
    gather.RegisterJoin(TSQLText("left join \"Sessions\" on \"SesID\" = \"VuhSession\""));
    // A hold record whose voucher is missing stays in the list through the left join, but
    // selecting accounts or branches removes it, since null never equals any of the ids.
    LstFilterArray(gather, "VouAccount", prmAccountsArr, "AccountsArr");
    LstFilterArray(gather, "VouBranch", prmBranchesArr, "BranchesArr");
    // The period applies to the date of the hold; VouDate is only shown.
    gather.FilterDateTime("VuhDate", prmFromDate, prmToDate);
    gather.FilterFromTo("VouID", prmIDs);
    gather.RegisterOrder(std::vector<TSQLName>{"VuhDate", "VuhMaster"}, false);
    return gather;
}

void TrepVouHolds::Start() {
    TCustomVoucherReport::Start();
    LstExecute(*this, MakeSQL(), "held vouchers");
}

// The user and the account must be made current before the cells are filled: the user layouts
// depend on the first, and the VouAccount cell asks CurrentAccount().
void TrepVouHolds::DetailFetch(TkvrFetch& Fetch) {
    if (!LstStep(*this, Fetch)) return;
    SetUserID(kvFields::ReadAsInteger(Field("SesUser")));
    SetAccount(kvFields::ReadAsInteger(Field("VouAccount")));
    Fetch.ID = kvFields::ReadAsInt64(Field("VouID"));
    pmrClasses::FillRowData(Fetch, kvFields::ReadAsInteger(Field("VouMuniment")),
                            kvFields::ReadAsInt64(Field("VouJournal")), 0, 0, clNone, clNone, false);
}

// Cells with a callback read the row themselves; the remaining ones, such as VouDate and
// VuhIsHold, get their values from the requests below.
void TrepVouHolds::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomVoucherReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    RegisterUserLayouts(AGroups, "Users");
    using kvrClasses::LayoutClassOf;
    const char* group = "Voucher";
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    const auto field = [this](const char* vName) { return Field(vName); };
    // Voucher ids are 64-bit: the data cell keeps the id, its text shows it.
    LstLayout(AGroups, group, data, "VouID", [this](TkvrCell* vCell) {
        const Int64 id = kvFields::ReadAsInt64(Field("VouID"));
        // An id of 0, as read when there is no voucher, shows as an empty cell rather than "0".
        vCell->SetAsString(id != 0 ? std::to_string(id) : std::string());
        vCell->SetDataID(id);
    });
    LstLayout(AGroups, group, data, "VouMuniment", LstKindName(this, field, "VouMuniment"));
    // The held voucher's account as "code – name", its id the cell's data.
    LstLayout(AGroups, group, data, "VouAccount", [this](TkvrCell* vCell) {
        const Int64 id = kvFields::ReadAsInt64(Field("VouAccount"));
        // With id 0 the cell stays blank whatever account is current, and an account that is not
        // found gives a blank text beside the id.
        const TAccBuffer* account = id != 0 ? CurrentAccount() : nullptr;
        vCell->SetAsString(account != nullptr ? account->CodeName() : std::string());
        vCell->SetDataID(id);
    });
    LstLayout(AGroups, group, data, "VouBranch", LstElementName(this, field, "VouBranch"));
    LstLayout(AGroups, group, data, "VouSubAccount", LstElementName(this, field, "VouSubAccount"));
    LstLayout(AGroups, group, date, "VouDate");
    LstLayout(AGroups, group, date, "VouCreateDate");
    LstLayout(AGroups, group, data, "SesUser", LstElementName(this, field, "SesUser"));
    LstLayout(AGroups, group, text, "VouDoc");
    LstLayout(AGroups, group, text, "VouNote");
    LstLayout(AGroups, group, date, "VuhDate");
    LstLayout(AGroups, group, LayoutClassOf<TpmrBooleanLayout>(), "VuhIsHold");
}

void TrepVouHolds::DoInitRequests() {
    TCustomVoucherReport::DoInitRequests();
    // Has to name exactly the layouts above that have no callback; the rest fill their cells
    // without a request.
    LstRequests(this, {"VouDate", "VouCreateDate", "VouDoc", "VouNote", "VuhDate", "VuhIsHold"});
}

// ---- loyalty points ---------------------------------------------------------------------------

TkvcField* TrepAccPoints::Field(const char* vName) const {
    return LstField(DetailCMD(), vName);
}

// Brings the names of membership and kind along by joins, so this report loads no cache of its own
// for them. Left joins keep a movement that has neither.
TvqaGather TrepAccPoints::MakeSQL() {
    TvqaGather gather("PointData");
    gather.RegisterField(std::vector<TSQLName>{"PntdGuid", "PntdID", "PntdAccount", "PntdMembership", "PntdMuniment",
                                               "PntdDate", "PntdValue", "PntdRate", "PntdDebit", "PntdCredit",
                                               "PntdNote", "PntdCreateDate", "MshpName", "MunName"});
    gather.RegisterJoin(TSQLText("left join \"Memberships\" on \"MshpID\" = \"PntdMembership\""));
    gather.RegisterJoin(TSQLText("left join \"Muniments\" on \"MunID\" = \"PntdMuniment\""));
    gather.FilterDateTime("PntdDate", prmFromDate, prmToDate);
    LstSelectAccounts(gather, "PntdAccount", Params());
    // Sorted by the time of creation, although the period filters on PntdDate, so the dates shown
    // need not rise from row to row.
    gather.RegisterOrder(std::vector<TSQLName>{"PntdCreateDate"}, false);
    return gather;
}

void TrepAccPoints::Start() {
    TvqaDetailReport::Start();
    LstExecute(*this, MakeSQL(), "account points");
}

// The account is made current for the account layouts; the row's id is that of the points
// movement.
void TrepAccPoints::DetailFetch(TkvrFetch& Fetch) {
    if (!LstStep(*this, Fetch)) return;
    SetAccount(kvFields::ReadAsInteger(Field("PntdAccount")));
    Fetch.ID = kvFields::ReadAsInt64(Field("PntdID"));
    pmrClasses::FillRowData(Fetch, kvFields::ReadAsInteger(Field("PntdMuniment")), 0, 0, 0, clNone, clNone, false);
}

void TrepAccPoints::DoInitLayouts(TpmrGroups* AGroups) {
    TvqaDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const char* group = "Points";
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    // The movement's kind of points through the translations; a kind without
    // one shows the translation function's fallback.
    LstLayout(AGroups, group, text, "PntdGuid", [this](TkvrCell* vCell) {
        const std::string guid = kvFields::ReadAsString(Field("PntdGuid"));
        // The translation key is the guid with "msg" in front, so every new guid needs a
        // translation under that key.
        vCell->SetAsString(prmLangs::_("msg" + guid));
    });
    LstLayout(AGroups, group, text, "PntdID");
    LstLayout(AGroups, group, text, "PntdMembership");
    LstLayout(AGroups, group, text, "PntdMuniment");
    LstLayout(AGroups, group, date, "PntdDate");
    LstLayout(AGroups, group, money, "PntdValue");
    LstLayout(AGroups, group, money, "PntdRate");
    LstLayout(AGroups, group, money, "PntdDebit");
    LstLayout(AGroups, group, money, "PntdCredit");
    // Debit less credit of this one movement, not a running balance: 50 and 20 give 30, whatever
    // the rows before it were. It has no column and therefore no request.
    LstLayout(AGroups, group, money, "PntdBalance", [this](TkvrCell* vCell) {
        vCell->SetAsCurrency(kvFields::ReadAsCurrency(Field("PntdDebit")) -
                             kvFields::ReadAsCurrency(Field("PntdCredit")));
    });
    LstLayout(AGroups, group, text, "PntdNote");
    LstLayout(AGroups, group, date, "PntdCreateDate");
}

// Membership and kind are requested with two columns each, the id and the joined name, so that the
// cell can show the name while the layout keeps the id's column name.
void TrepAccPoints::DoInitRequests() {
    TvqaDetailReport::DoInitRequests();
    LstRequests(
        this, {"PntdID", "PntdDate", "PntdValue", "PntdRate", "PntdDebit", "PntdCredit", "PntdNote", "PntdCreateDate"});
    (void)TvqDBRequest::Create(this, "PntdMembership", DetailCMD(), std::string("PntdMembership"),
                               std::string("MshpName"));
    (void)TvqDBRequest::Create(this, "PntdMuniment", DetailCMD(), std::string("PntdMuniment"), std::string("MunName"));
}

// ---- currency exchanges -----------------------------------------------------------------------

TkvcField* TrepCurExchanges::Field(const char* vName) const {
    return LstField(DetailCMD(), vName);
}

// Besides the UID parameter this fills FCexg, which MakeSQL takes its three exchange filters from,
// so it has to run before Start.
void TrepCurExchanges::DoGatherReportParams() {
    TvqaDetailReport::DoGatherReportParams();
    // Must precede the copy into FCexg.UID below, because this call is what gives prmCexgUID its
    // value.
    SetParam("CexgUID", prmCexgUID);
    // The exchange keys the report filters by, as the exchange record names them.
    FCexg = TCurExchangesRec();
    const IMiscParams* params = Params();
    FCexg.UID = prmCexgUID;
    FCexg.BuyCur = LstParam(params, "CexgBuyCur");
    FCexg.SaleCur = LstParam(params, "CexgSaleCur");
}

// The users are needed for the CexgUser cell, which turns the session's user id into a name.
void TrepCurExchanges::InitCache() {
    TvqaDetailReport::InitCache();
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
}

// Reads a view that already holds the names of sub-account, branch and currencies. Only the
// session is joined, to learn the user who wrote the exchange.
TvqaGather TrepCurExchanges::MakeSQL() {
    TvqaGather gather("viewCurExchanges");
    // The exchange record's own list of columns is selected, so a column added to that list is
    // fetched here too; only the names and the user are listed by hand.
    for (const auto& column : sCurExchangesFields)
        gather.RegisterField(TSQLName(std::string(column)));
    gather.RegisterField(
        std::vector<TSQLName>{"MunName", "CexgSbaName", "CexgBrnName", "CexgBuyCurName", "CexgSaleCurName", "SesUser"});
    gather.RegisterJoin(TSQLText("left join \"Sessions\" on \"SesID\" = \"CexgSession\""));
    // An empty UID and currency ids of 0 add no filter. The UID is text and goes in as a bound
    // value, while the currency ids are integers written straight into the SQL.
    if (!FCexg.UID.empty()) gather.FilterCustom(TSQLText("\"CexgUID\" = ") + gather.BindText(FCexg.UID));
    if (FCexg.BuyCur != 0) gather.FilterCustom(TSQLText("\"CexgBuyCur\" = ") + prmSQL::SQLNumber(Int64(FCexg.BuyCur)));
    if (FCexg.SaleCur != 0)
        gather.FilterCustom(TSQLText("\"CexgSaleCur\" = ") + prmSQL::SQLNumber(Int64(FCexg.SaleCur)));
    gather.FilterDateTime("CexgDate", prmFromDate, prmToDate);
    LstSelectAccounts(gather, "CexgAccount", Params());
    // CexgID settles the order of exchanges with the same date, so repeated runs list them alike.
    gather.RegisterOrder(std::vector<TSQLName>{"CexgDate", "CexgID"}, false);
    return gather;
}

void TrepCurExchanges::Start() {
    TvqaDetailReport::Start();
    LstExecute(*this, MakeSQL(), "currency exchanges");
}

// Only the account is made current; the names of sub-account and branch come from the view's own
// columns.
void TrepCurExchanges::DetailFetch(TkvrFetch& Fetch) {
    if (!LstStep(*this, Fetch)) return;
    SetAccount(kvFields::ReadAsInteger(Field("CexgAccount")));
    Fetch.ID = kvFields::ReadAsInt64(Field("CexgID"));
    pmrClasses::FillRowData(Fetch, kvFields::ReadAsInteger(Field("CexgMuniment")), 0, 0, 0, clNone, clNone, false);
}

// Most cells are plain columns filled by requests. Direction, user and balance have callbacks, as
// their values are derived from the row.
void TrepCurExchanges::DoInitLayouts(TpmrGroups* AGroups) {
    TvqaDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const char* group = "CurExchanges";
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass real = LayoutClassOf<TpmrDoubleLayout>();
    LstLayout(AGroups, group, LayoutClassOf<TpmrColorTextLayout>(), "CexgDirection", [this](TkvrCell* vCell) {
        const Integer direction = kvFields::ReadAsInteger(Field("CexgDirection"));
        vCell->SetAsString(vqaUtils::vqaDirectionName(direction));
        // The colour can be set only on a cell of the coloured type; any other cell keeps the
        // direction's name and its usual colour.
        if (auto* cell = dynamic_cast<TpmrColorTextCell*>(vCell))
            cell->FontColor = prmGraphics::LightenColor(vqaUtils::vqaDirectionColor(direction), -100);
    });
    LstLayout(AGroups, group, text, "CexgSbaName");
    LstLayout(AGroups, group, text, "CexgBrnName");
    LstLayout(AGroups, group, text, "CexgMuniment");
    // Who wrote the exchange: the user of its session.
    LstLayout(AGroups, group, text, "CexgUser", [this](TkvrCell* vCell) {
        const Int64 id = kvFields::ReadAsInt64(Field("SesUser"));
        // Without a session, or a user in it, the id reads as 0 and the cell stays empty. Unlike
        // LstElementName this sets no data id, since the cell is plain text.
        vCell->SetAsString(id != 0 ? ElementsCacheItems(id) : std::string());
    });
    LstLayout(AGroups, group, date, "CexgDate");
    LstLayout(AGroups, group, text, "CexgBuyCurName");
    LstLayout(AGroups, group, real, "CexgBuyEqu");
    LstLayout(AGroups, group, money, "CexgBuyValue");
    LstLayout(AGroups, group, text, "CexgSaleCurName");
    LstLayout(AGroups, group, real, "CexgSaleEqu");
    LstLayout(AGroups, group, money, "CexgSaleValue");
    LstLayout(AGroups, group, text, "CexgDoc");
    LstLayout(AGroups, group, text, "CexgNote");
    LstLayout(AGroups, group, money, "CexgDebit");
    LstLayout(AGroups, group, money, "CexgCredit");
    // Debit less credit of this one exchange, with nothing carried over from earlier rows: 80 and
    // 100 give -20. The layout shares its name with the one in TrepAccPoints but reads the
    // exchange's columns.
    LstLayout(AGroups, group, money, "PntdBalance", [this](TkvrCell* vCell) {
        vCell->SetAsCurrency(kvFields::ReadAsCurrency(Field("CexgDebit")) -
                             kvFields::ReadAsCurrency(Field("CexgCredit")));
    });
    LstLayout(AGroups, group, date, "CexgCreateDate");
}

// CexgDirection, CexgUser and PntdBalance are missing here because their callbacks fill them.
// CexgMuniment is requested apart, since it pairs the kind's id with the name in MunName.
void TrepCurExchanges::DoInitRequests() {
    TvqaDetailReport::DoInitRequests();
    LstRequests(this, {"CexgSbaName", "CexgBrnName", "CexgDate", "CexgBuyCurName", "CexgBuyEqu", "CexgBuyValue",
                       "CexgSaleCurName", "CexgSaleEqu", "CexgSaleValue", "CexgDoc", "CexgNote", "CexgDebit",
                       "CexgCredit", "CexgCreateDate"});
    (void)TvqDBRequest::Create(this, "CexgMuniment", DetailCMD(), std::string("CexgMuniment"), std::string("MunName"));
}
