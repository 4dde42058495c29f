// The account processes report and the statement's processes provider (part
// of the unit vqaReports).
#include "modules/accounting/reports/vqaReportsProcs.h"

#include "core/model/vqeFilters.h"
#include "core/users/vqClasses.h"

#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

namespace {

// Compares the balances stated for accounts with the booked voucher lines, as a report of its own
// and as rows merged into a statement. The report runs one query that carries the book sums beside
// each process, and its fetch then decides row by row what is shown. The provider prepares its
// query once per run in DoStart, executes it again for each account in DoInitAccountData, and
// hands out rows in DoSectionFetch only up to the statement's current voucher line. Both keep the
// current row on the command's cursor, and the cells read from there.
TkvcField* ProcsField(const TkvcSQLCommand* vCommand, const char* vName) {
    return vCommand != nullptr && !vCommand->Done() ? vCommand->Field(vName) : nullptr;
}

Currency ProcsMoney(const TkvcSQLCommand* vCommand, const char* vName) {
    return kvFields::ReadAsCurrency(ProcsField(vCommand, vName));
}

// Without parameters the result is 0, so MakeSQL can pass its selectors on without testing for
// them.
Integer ProcsParam(const IMiscParams* vParams, const char* vName) {
    return vParams != nullptr ? prmClasses::ParamAsInteger(vParams->ItemOfName(vName)) : 0;
}

} // namespace

// ---- the report ----------------------------------------------------------------------------

void TrepAccProcs::DoGatherReportParams() {
    TCustomVoucherReport::DoGatherReportParams();
    SetParam("ShowMatched", prmShowMatched, false);
    SetParam("ShowNotMatched", prmShowNotMatched, false);
    SetParam("ShowLastProc", prmShowLastProc, false);
}

// The account and branch caches serve the name cells, which look up their text through
// ElementsCacheItems.
void TrepAccProcs::InitCache() {
    TCustomVoucherReport::InitCache();
    InitCacheArrays(TvqaCacheItems{ccaAccounts, ccaBranches});
}

// The book sums are worked out in a common table expression, one row per process, and joined back
// by id.
TvqaGather TrepAccProcs::MakeSQL() {
    TvqaGather gather("AccProcs");
    gather.RegisterField(std::vector<TSQLName>{"AcpsID", "AcpsAccount", "AcpsBranch", "AcpsDate", "AcpsDebit",
                                               "AcpsCredit", "AcpsNote", "AcpsDoc", "AccDebit", "AccCredit"});
    // The left join keeps a process that has no earlier line, with null sums, so the inner join
    // below drops none. A null branch counts as 0 on both sides, so a process without a branch is
    // compared with lines without one. For process 500 of 10 March, a line of 9 March counts
    // whatever its journal, a line of 10 March counts with journal 499 but not with 500.
    gather.RegisterWithStatement(
        TSQLText("\"ItmCTE\" as (\rselect \"AcpsID\" \"ID\", sum(\"ItmDebit\") \"AccDebit\", sum(\"ItmCredit\") "
                 "\"AccCredit\"\rfrom \"AccProcs\"\rleft join \"VouItems\" on \"ItmAccount\" = \"AcpsAccount\" and "
                 "coalesce(\"ItmBranch\",0) = coalesce(\"AcpsBranch\",0) and  (\"ItmDate\"<\"AcpsDate\" or "
                 "(\"ItmDate\"=\"AcpsDate\" and \"ItmJournal\"<\"AcpsID\"))\rgroup by \"AcpsID\"\r)"));
    gather.RegisterJoin(TSQLText("inner join \"ItmCTE\" on \"ID\" = \"AcpsID\""));
    // The user's levels and departments always apply: neither is lifted by
    // a parameter of the report or of the report it was opened from.
    const IMiscParams* params = Params();
    vqaClasses::InnerSelectAccounts(gather, "AcpsAccount", ProcsParam(params, "Account"),
                                    ProcsParam(params, "AccRegion"), ProcsParam(params, "AccGroup"),
                                    ProcsParam(params, "AccDealer"), ProcsParam(params, "Department"), false, false);
    // Joining on the process id alone leaves just those processes the view names as the last of an
    // account.
    if (prmShowLastProc) gather.RegisterJoin(TSQLText("inner join \"viewAccLastProcs\" on \"AccLastID\" = \"AcpsID\""));
    gather.RegisterOrder(std::vector<TSQLName>{"AcpsAccount", "AcpsBranch", "AcpsDate", "AcpsID"}, false);
    return gather;
}

// Both switches start as false, so a report opened with neither shows no process at all.
bool TrepAccProcs::ProcAccepted(bool vMatched) const {
    return vMatched ? prmShowMatched : prmShowNotMatched;
}

// The text must be set before Bind, as the values belong to the parameters of that statement.
// Execute leaves the command on its first row, which DetailFetch relies on.
void TrepAccProcs::Start() {
    TCustomVoucherReport::Start();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the account processes: not connected");
    const TvqaGather gather = MakeSQL();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    (void)command->Execute(true);
    ApplyChain({"AcpsAccount"}, "Accounts");
}

Currency TrepAccProcs::Amount(const char* vColumn) const {
    return ProcsMoney(DetailCMD(), vColumn);
}

// Without a command the section simply ends; Start has already raised the error for that case.
void TrepAccProcs::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // The first fetch takes the row Execute stopped on; advancing here as well would lose the
    // first process.
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Only the net amounts are compared, not the two sides. A stated 1000 debit and 200 credit
    // matches a booked 900 debit and 100 credit, as both come to 800.
    const bool matched = Amount("AcpsDebit") - Amount("AcpsCredit") == Amount("AccDebit") - Amount("AccCredit");
    // A refused row is skipped rather than ending the section, since later processes may still be
    // wanted.
    if (!ProcAccepted(matched)) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    Fetch.ID = kvFields::ReadAsInt64(command->Field("AcpsID"));
    if (!matched)
        pmrClasses::FillRowData(Fetch, 0, 0, 0, 0, prmGraphics::LightenColor(TColor(255), 240), clNone, false);
}

// Layouts given nullptr here have their column named in DoInitRequests; the others compute their
// cell themselves. A new plain column therefore needs an entry in both places and a field in
// MakeSQL.
void TrepAccProcs::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomVoucherReport::DoInitLayouts(AGroups);
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("AccProcs", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // The returned request outlives this method, so it captures the column pointer by value; that
    // holds because the callers pass string literals. The command is looked up at each call, so
    // the cell follows the current row.
    const auto named = [this](const char* vColumn) {
        return [this, vColumn](TkvrCell* vCell) {
            const Int64 id = kvFields::ReadAsInt64(ProcsField(DetailCMD(), vColumn));
            // Id 0 stands for no element and gives an empty text, as for a process without a
            // branch.
            vCell->SetAsString(id != 0 ? ElementsCacheItems(id) : std::string());
            vCell->SetDataID(id);
        };
    };
    const auto balance = [this](const char* vDebit, const char* vCredit) {
        return [this, vDebit, vCredit](TkvrCell* vCell) { vCell->SetAsCurrency(Amount(vDebit) - Amount(vCredit)); };
    };
    add(LayoutClassOf<TpmrDataLayout>(), "AcpsID", nullptr);
    add(LayoutClassOf<TpmrDataLayout>(), "AcpsAccount", named("AcpsAccount"));
    add(LayoutClassOf<TpmrDataLayout>(), "AcpsBranch", named("AcpsBranch"));
    add(LayoutClassOf<TpmrDateTimeLayout>(), "AcpsDate", nullptr);
    add(LayoutClassOf<TpmrCurrencyLayout>(), "AcpsDebit", nullptr);
    add(LayoutClassOf<TpmrCurrencyLayout>(), "AcpsCredit", nullptr);
    add(LayoutClassOf<TpmrCurrencyLayout>(), "AcpsBalance", balance("AcpsDebit", "AcpsCredit"));
    add(LayoutClassOf<TpmrTextLayout>(), "AcpsDoc", nullptr);
    add(LayoutClassOf<TpmrTextLayout>(), "AcpsNote", nullptr);
    add(LayoutClassOf<TpmrCurrencyLayout>(), "AccDebit", nullptr);
    add(LayoutClassOf<TpmrCurrencyLayout>(), "AccCredit", nullptr);
    add(LayoutClassOf<TpmrCurrencyLayout>(), "AccBalance", balance("AccDebit", "AccCredit"));
}

void TrepAccProcs::DoInitRequests() {
    TCustomVoucherReport::DoInitRequests();
    for (const char* name :
         {"AcpsID", "AcpsDate", "AcpsDebit", "AcpsCredit", "AcpsDoc", "AcpsNote", "AccDebit", "AccCredit"})
        (void)TvqDBRequest::Create(this, name, DetailCMD());
}

// ---- the statement's provider --------------------------------------------------------------

TvqaAccProcsProvider::~TvqaAccProcsProvider() = default;

// Only a TpmrSection can hold a chain; a section of another type is left as it is.
void TvqaAccProcsProvider::DoInitSections(TkvrSections* /*vSections*/, TkvrSection* vSection) {
    if (auto* section = dynamic_cast<TpmrSection*>(vSection)) section->SetChain("ManageAccProcs");
}

// Prepares the statement without executing it, because the account is not known yet. The gather is
// a member, cleared first for a repeated run, since DoInitAccountData binds it again for every
// account.
void TvqaAccProcsProvider::DoStart() {
    TrepAccEntire* report = Report();
    if (report == nullptr) return;
    FCMD = report->CreateCMD();
    if (!FCMD) throw Exception("Cannot read the account processes: not connected");
    // 0 means no account has been read yet, and DoSectionFetch then yields no rows.
    FAccount = 0;
    FGather.Clear();
    FGather.Create("AccProcs");
    FGather.RegisterField(
        std::vector<TSQLName>{"AcpsID", "AcpsBranch", "AcpsDate", "AcpsDebit", "AcpsCredit", "AcpsNote", "AcpsDoc"});
    // Account and branch stay named parameters, so one text serves all accounts of the run.
    FGather.FilterCustom(TSQLText("\"AcpsAccount\" = ?AcpsAccount"));
    // With no branch asked for, the parameter is 0 and selects the processes recorded without a
    // branch, not those of all branches.
    FGather.FilterCustom(TSQLText("coalesce(\"AcpsBranch\", 0) = ?AcpsBranch"));
    if (report->prmFromLastProc) {
        FGather.RegisterJoin(TSQLText("inner join \"viewAccLastProcs\" on \"AccID\" = \"AcpsAccount\""));
        FGather.FilterCustom(TSQLText("\"AcpsID\"=\"AccLastID\""));
    }
    // The statement's period: its filter rows when it has them, else its
    // plain dates, as its voucher lines take them.
    TvqlFilterDataList& filters = report->Filters();
    if (filters.Count() > 0) {
        filters.FilterFromToDate(FGather, "AcpsDate", "FromDate", "ToDate", false);
    } else {
        // A zero date leaves that end of the period open, and so does an end date at or past
        // FinalDate.
        const bool from = report->prmFromDate.Value != 0;
        const bool to = report->prmToDate.Value != 0 && report->prmToDate.Value < UniDates::FinalDate.Value;
        if (from) FGather.FilterCustom(TSQLText("\"AcpsDate\" >= ") + prmSQL::DateToSqlDate(report->prmFromDate));
        if (to) FGather.FilterCustom(TSQLText("\"AcpsDate\" <= ") + prmSQL::DateToSqlDate(report->prmToDate));
    }
    // The merge in DoSectionFetch stops at the first process that is too late, so it depends on
    // exactly this order.
    FGather.RegisterOrder(std::vector<TSQLName>{"AcpsDate", "AcpsID"}, false);
    FCMD->SetSQLText(FGather.MakeSelectSQL().str());
}

void TvqaAccProcsProvider::DoInitLayouts(TpmrGroups* vGroups) {
    if (vGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        // A second provider of this class shares the first one's cells.
        if (vGroups->FindLayout(vName) != nullptr) return;
        vGroups->CreateLayout("AccProcs", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    add(LayoutClassOf<TpmrDataLayout>(), "AcpsID", nullptr);
    // The branch name comes from the report's cache, while the id comes from the provider's own
    // command.
    add(LayoutClassOf<TpmrDataLayout>(), "AcpsBranch", [this](TkvrCell* vCell) {
        const Int64 id = kvFields::ReadAsInt64(ProcsField(FCMD.get(), "AcpsBranch"));
        vCell->SetAsString(id != 0 && Report() != nullptr ? Report()->ElementsCacheItems(id) : std::string());
        vCell->SetDataID(id);
    });
    add(LayoutClassOf<TpmrDateTimeLayout>(), "AcpsDate", nullptr);
    add(LayoutClassOf<TpmrCurrencyLayout>(), "AcpsDebit", nullptr);
    add(LayoutClassOf<TpmrCurrencyLayout>(), "AcpsCredit", nullptr);
    add(LayoutClassOf<TpmrTextLayout>(), "AcpsDoc", nullptr);
    add(LayoutClassOf<TpmrTextLayout>(), "AcpsNote", nullptr);
    add(LayoutClassOf<TpmrCurrencyLayout>(), "AcpsBalance", [this](TkvrCell* vCell) {
        vCell->SetAsCurrency(ProcsMoney(FCMD.get(), "AcpsDebit") - ProcsMoney(FCMD.get(), "AcpsCredit"));
    });
}

// The requests belong to the report but read the provider's command, so these cells show the
// process and not the voucher line.
void TvqaAccProcsProvider::DoInitRequests() {
    if (Report() == nullptr) return;
    for (const char* name : {"AcpsID", "AcpsDate", "AcpsDebit", "AcpsCredit", "AcpsDoc", "AcpsNote"})
        (void)TvqDBRequest::Create(Report(), name, FCMD.get());
}

// Closes the previous account's rows, binds the gather again and then writes the two parameters
// that change. FAccount is set only after Execute, so it names an account whose rows have really
// been read.
void TvqaAccProcsProvider::DoInitAccountData(Integer vAccount) {
    if (!FCMD || Report() == nullptr) return;
    FCMD->Close();
    FGather.Bind(*FCMD);
    kvFields::WriteAsInteger(FCMD->Param("AcpsAccount"), vAccount);
    kvFields::WriteAsInteger(FCMD->Param("AcpsBranch"), Report()->prmBranch);
    (void)FCMD->Execute(true);
    FAccount = vAccount;
}

// Called at each merge point of the statement. It yields processes until one belongs after the
// current voucher line, and leaves that one on the cursor.
void TvqaAccProcsProvider::DoSectionFetch(TkvrFetch& vFetch) {
    TrepAccEntire* report = Report();
    // Not given this account (its section is not printed): nothing to merge.
    if (!FCMD || report == nullptr || FAccount == 0 || FAccount != report->BlockAccount()) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    // A new merge point starts with a first fetch, which does not advance, so the process held
    // back last time is tested again instead of being lost.
    if (!vFetch.IsFirst()) (void)FCMD->Next();
    if (FCMD->Done()) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    const TDateTime date = kvFields::ReadAsDateTime(FCMD->Field("AcpsDate"));
    const Int64 id = kvFields::ReadAsInt64(FCMD->Field("AcpsID"));
    // Process 70 of 5 May is held back at a line of that date with journal 60, but printed before
    // one with journal 70 or 80. A line of 6 May lets it through whatever its journal.
    if (date.Value > report->ItmDate().Value || (date.Value == report->ItmDate().Value && id > report->ItmJurID())) {
        vFetch.AcceptMode = acmEof; // kept for a later merge point
        return;
    }
    vFetch.ID = report->BlockAccount();
}

// Releasing the command ends the run: CMD returns nullptr again, and a late fetch finds no account
// and yields nothing.
void TvqaAccProcsProvider::DoFinish() {
    TAccEntireProvider::DoFinish();
    FCMD.reset();
    FAccount = 0;
}
