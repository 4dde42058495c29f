// The statement of account's activity and CRM sections (part of the unit vqaReports).

#include "modules/accounting/reports/vqaReportsActivities.h"

#include "modules/accounting/reports/vqaReportsProcs.h"

#include "modules/agenda/agnClasses.h"

#include "core/model/vqeFilters.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/params/pmpClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The statement's period on vField: its filter rows when it has them, else
// its plain dates, as its voucher lines take them.
void vqaraPeriod(TrepAccEntire& vReport, TSQLGather& vGather, const char* vField) {
    // Filter rows win outright: when the report has them, prmFromDate and prmToDate are not looked
    // at.
    TvqlFilterDataList& filters = vReport.Filters();
    if (filters.Count() > 0) {
        filters.FilterFromToDate(vGather, TSQLName(std::string(vField)), "FromDate", "ToDate", false);
        return;
    }
    // A zero date leaves its side of the period open, and an end date at or beyond
    // UniDates::FinalDate counts as no upper limit. With both sides open no condition is added.
    const bool from = vReport.prmFromDate.Value != 0;
    const bool to = vReport.prmToDate.Value != 0 && vReport.prmToDate.Value < UniDates::FinalDate.Value;
    const TSQLText field = TSQLText::Trusted("\"" + std::string(vField) + "\"");
    // The whole last day: a stamp of its evening is still in the period.
    if (from) vGather.FilterCustom(field + " >= " + prmSQL::DateToSqlDate(vReport.prmFromDate));
    // The end is exclusive at the following day: a ToDate of 45000 gives "< 45001", so a stamp of
    // 45000.9 still passes.
    if (to) vGather.FilterCustom(field + " < " + prmSQL::DateToSqlDate(TDateTime(vReport.prmToDate.Value + 1)));
}

// The merge protocol of both providers: the row under the current statement
// line unless it is dated after that line's day, kept for a later line then.
void vqaraMerge(TrepAccEntire* vReport, TkvcSQLCommand* vCmd, Integer vAccount, const char* vDateField,
                TkvrFetch& vFetch) {
    // vAccount is the account whose rows the command holds, 0 when nothing is loaded. If the
    // statement is now printing another account's block, the section ends at once, so rows cannot
    // appear under the wrong account.
    if (vCmd == nullptr || vReport == nullptr || vAccount == 0 || vAccount != vReport->BlockAccount()) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    if (!vFetch.IsFirst()) (void)vCmd->Next();
    if (vCmd->Done()) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    // After the account's last line the position is the largest date: the
    // rows left are later than every line and print nowhere.
    if (vReport->ItmDate().Value >= TrepAccEntire::EndDate.Value) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    // By day: a row of the line's day, at whatever hour, hangs under it.
    const TDateTime date = kvFields::ReadAsDateTime(vCmd->Field(vDateField));
    // Whole days are compared, so a row at 45000.75 prints under a line at 45000.25. An accepted
    // row leaves AcceptMode as it came.
    if (std::floor(date.Value) > std::floor(vReport->ItmDate().Value)) {
        vFetch.AcceptMode = acmEof;
        return;
    }
}

template <class TLayoutClass>
void vqaraLayout(TpmrGroups* vGroups, const char* vGroup, const char* vName) {
    // The first layout registered under a name stays, with its own group and class; a second
    // request for that name does nothing.
    if (vGroups->FindLayout(vName) != nullptr) return;
    vGroups->CreateLayout(vGroup, kvrClasses::LayoutClassOf<TLayoutClass>(), vName, nullptr, 0, 0, nullptr, {}, {},
                          "", vName);
}

} // namespace

// ---- the activities -----------------------------------------------------------------------------

TvqaAccActivitiesProvider::~TvqaAccActivitiesProvider() = default;

// The query text is built once per run with the account left as a parameter; DoInitAccountData
// then reruns it for each account.
void TvqaAccActivitiesProvider::DoStart() {
    TrepAccEntire* report = Report();
    if (report == nullptr) return;
    FCmd = report->CreateCMD();
    if (!FCmd) throw Exception("Cannot read the account's activities: not connected");
    FAccount = 0;
    TSQLGather gather("viewActivities");
    gather.RegisterField(std::vector<TSQLName>{"ActvUID", "ActvDID", "ActvName", "ActvDate", "ActvNote", "ActvValue",
                                               "ActvRefID", "ActvGuid"});
    gather.FilterCustom(TSQLText("\"ActvRefID\" = ?ActvRefID"));
    // ActvRefID is matched together with this kind, so a row of another kind with the same number
    // is left out.
    gather.FilterCustom(TSQLText("\"ActvGuid\" = 'Elements'"));
    vqaraPeriod(*report, gather, "ActvDate");
    // vqaraMerge only moves forward and stops at the first row of a later day, so the date has to
    // lead the order. ActvDID and ActvUID settle the order of rows with equal dates.
    gather.RegisterOrder(std::vector<TSQLName>{"ActvDate", "ActvDID", "ActvUID"}, false);
    FCmd->SetSQLText(gather.MakeSelectSQL().str());
}

void TvqaAccActivitiesProvider::DoInitLayouts(TpmrGroups* vGroups) {
    if (vGroups == nullptr) return;
    vqaraLayout<TpmrDataLayout>(vGroups, "AccActivities", "ActvDID");
    vqaraLayout<TpmrTextLayout>(vGroups, "AccActivities", "ActvName");
    vqaraLayout<TpmrDateTimeLayout>(vGroups, "AccActivities", "ActvDate");
    vqaraLayout<TpmrTextLayout>(vGroups, "AccActivities", "ActvNote");
    vqaraLayout<TpmrCurrencyLayout>(vGroups, "AccActivities", "ActvValue");
}

// The requests read from the command DoStart created, so without it none are made.
void TvqaAccActivitiesProvider::DoInitRequests() {
    if (Report() == nullptr || !FCmd) return;
    for (const char* name : {"ActvDID", "ActvName", "ActvDate", "ActvNote", "ActvValue"})
        (void)TvqDBRequest::Create(Report(), name, FCmd.get());
}

// Closes the previous account's result before binding the new id. FAccount is set last and tells
// vqaraMerge whose rows are loaded.
void TvqaAccActivitiesProvider::DoInitAccountData(Integer vAccount) {
    if (!FCmd) return;
    FCmd->Close();
    kvFields::WriteAsInt64(FCmd->Param("ActvRefID"), vAccount);
    (void)FCmd->Execute(true);
    FAccount = vAccount;
}

void TvqaAccActivitiesProvider::DoSectionFetch(TkvrFetch& vFetch) {
    TrepAccEntire* report = Report();
    vqaraMerge(report, FCmd.get(), FAccount, "ActvDate", vFetch);
    if (vFetch.AcceptMode == acmEof) return;
    // Every activity row carries the account's id, not its own; the merge has already checked that
    // BlockAccount equals FAccount.
    vFetch.ID = report->BlockAccount();
}

// The requests were given a plain pointer to this command, which is released only after the base
// has finished.
void TvqaAccActivitiesProvider::DoFinish() {
    TAccEntireProvider::DoFinish();
    FCmd.reset();
    FAccount = 0;
}

// ---- the CRM entries ----------------------------------------------------------------------------

TvqaAccCRMsProvider::~TvqaAccCRMsProvider() = default;

// Only the command is made here; its SQL depends on the account and is built in DoInitAccountData.
void TvqaAccCRMsProvider::DoStart() {
    TrepAccEntire* report = Report();
    if (report == nullptr) return;
    FCmd = report->CreateCMD();
    if (!FCmd) throw Exception("Cannot read the account's CRM entries: not connected");
    FAccount = 0;
}

void TvqaAccCRMsProvider::DoInitSections(TkvrSections* /*vSections*/, TkvrSection* vSection) {
    if (auto* section = dynamic_cast<TpmrSection*>(vSection)) section->SetChain("agnCRMs");
}

void TvqaAccCRMsProvider::DoInitLayouts(TpmrGroups* vGroups) {
    if (vGroups == nullptr) return;
    vqaraLayout<TpmrIntegerLayout>(vGroups, "CRMs", "CrmdID");
    vqaraLayout<TpmrTextLayout>(vGroups, "CRMs", "CrmdTitle");
    vqaraLayout<TpmrDateTimeLayout>(vGroups, "CRMs", "CrmdFromDate");
    vqaraLayout<TpmrDateTimeLayout>(vGroups, "CRMs", "CrmdToDate");
    vqaraLayout<TpmrTextLayout>(vGroups, "CRMs", "CrmdNote");
    vqaraLayout<TpmrDateTimeLayout>(vGroups, "CRMs", "CrmdCreateDate");
    vqaraLayout<TpmrTextLayout>(vGroups, "CRMs", "CrmdLocation");
    vqaraLayout<TpmrTextLayout>(vGroups, "CRMs", "CrmkName");
    vqaraLayout<TpmrTextLayout>(vGroups, "CRMs", "CrmdStateName");
    vqaraLayout<TpmrTextLayout>(vGroups, "CRMs", "CrmdToUserName");
}

// These names must match columns of the agenda agent's query, which DoInitAccountData gives the
// command.
void TvqaAccCRMsProvider::DoInitRequests() {
    if (Report() == nullptr || !FCmd) return;
    for (const char* name : {"CrmdID", "CrmdTitle", "CrmdFromDate", "CrmdToDate", "CrmdNote", "CrmdCreateDate",
                             "CrmdLocation", "CrmkName", "CrmdStateName", "CrmdToUserName"})
        (void)TvqDBRequest::Create(Report(), name, FCmd.get());
}

void TvqaAccCRMsProvider::DoInitAccountData(Integer vAccount) {
    TrepAccEntire* report = Report();
    if (!FCmd || report == nullptr) return;
    FCmd->Close();
    // Cleared first, so that leaving early below gives an empty section instead of one tied to the
    // previous account.
    FAccount = 0;
    // Without the agenda there are no CRM entries to merge.
    TagnAgent* agent = agnAgent();
    if (agent == nullptr) return;
    TvqeSession* session = agent->Session();
    // Without a session or a logged-in user this is false, and the query is then built with the
    // marks from EnumCRMMarks, as for an ordinary user.
    const bool admin = session != nullptr && session->LoginUser() != nullptr && session->LoginUser()->IsAdmin;
    // The two lists run in parallel: CrmdContact takes the account id and SortAsc takes true.
    TSQLGather gather = agent->GatherUserCRMs(
        std::vector<std::string>{"CrmdContact", "SortAsc"},
        std::vector<TValue>{TValue::From(Int64(vAccount)), TValue::From(true)},
        admin ? std::vector<TManagedParams>{} : agent->EnumCRMMarks());
    // An entry belongs to the period by its start, the same field the merge uses. With plain
    // dates, one that starts before FromDate is left out even if it ends inside the period.
    vqaraPeriod(*report, gather, "CrmdFromDate");
    FCmd->SetSQLText(gather.MakeSelectSQL().str());
    (void)FCmd->Execute(true);
    FAccount = vAccount;
}

void TvqaAccCRMsProvider::DoSectionFetch(TkvrFetch& vFetch) {
    vqaraMerge(Report(), FCmd.get(), FAccount, "CrmdFromDate", vFetch);
    if (vFetch.AcceptMode == acmEof) return;
    // Here the row's ID is the CRM entry itself, unlike the activities, whose rows carry the
    // account.
    vFetch.ID = kvFields::ReadAsInt64(FCmd->Field("CrmdID"));
}

void TvqaAccCRMsProvider::DoFinish() {
    TAccEntireProvider::DoFinish();
    FCmd.reset();
    FAccount = 0;
}

// ---- the registration ---------------------------------------------------------------------------

namespace vqaReports {

void RegisterAccEntireProviders() {
    // The initializer of a local static runs once, so repeated calls do not register the providers
    // again.
    static const bool registered = [] {
        RegisterAccEntireProvider<TvqaAccProcsProvider>();
        RegisterAccEntireProvider<TvqaAccActivitiesProvider>();
        RegisterAccEntireProvider<TvqaAccCRMsProvider>();
        return true;
    }();
    (void)registered;
}

} // namespace vqaReports
