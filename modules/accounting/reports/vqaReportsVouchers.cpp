// The voucher-line reports (part of the unit vqaReports): the voucher items,
// the account statement by voucher lines and the voucher print.

#include "modules/accounting/reports/vqaReportsVouchers.h"

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/agent/vqaClassesBuffers.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <memory>

namespace {

// Prints voucher lines from one SQL query, as a plain list, as an account statement or as a
// voucher print. MakeSQL builds the query and ends by calling DoGatherSQL, where the descendants
// change the order and add joins or filters. Start runs it, and the fetch methods then walk that
// one command. In the two-level reports the header fetch looks at the current row without moving,
// and the detail fetch moves on until the account or voucher changes. Cells read the same current
// row, so its position is shared state.
const TpmrReportTable vqarVouItemsTable("TrepVouItems", &TpmrCustomReport::Table);
const TpmrReportTable vqarAccVouItemsTable("TrepAccVouItems", &TpmrCustomReport::Table);
const TpmrReportTable vqarVouPrintTable("TrepVouPrint", &TpmrCustomReport::Table);
const TpmrReportTable vqarIntVouPrintTable("TrepIntVouPrint", &TpmrCustomReport::Table);

constexpr Integer vqarCurrencyDetailsID = 10001;

// A double rounded to four decimals, halves to the even digit.
double VouRound4(double vValue) {
    // nearbyint follows the current rounding mode, which by default sends halves to the even
    // neighbour. 1.23456 becomes 12345.6, then 12346, then 1.2346.
    return std::nearbyint(vValue * 10000.0) / 10000.0;
}

} // namespace

// ---- the voucher items ---------------------------------------------------------------------

TkvcField* TrepVouItems::Field(const char* vName) const {
    // A finished command has no current row, so the position is tested before the column is asked
    // for.
    const TkvcSQLCommand* command = DetailCMD();
    return command != nullptr && !command->Done() ? command->Field(vName) : nullptr;
}

Int64 TrepVouItems::Int64Of(const char* vName) const {
    return kvFields::ReadAsInt64(Field(vName));
}

Integer TrepVouItems::IntOf(const char* vName) const {
    return kvFields::ReadAsInteger(Field(vName));
}

double TrepVouItems::DoubleOf(const char* vName) const {
    return kvFields::ReadAsDouble(Field(vName));
}

bool TrepVouItems::IsNullField(const char* vName) const {
    // A missing field counts as null, so the rate cells need one test for both no row and no rate.
    const TkvcField* field = Field(vName);
    return field == nullptr || field->GetIsNull();
}

void TrepVouItems::DoGatherReportParams() {
    TCustomVoucherReport::DoGatherReportParams();
    SetParam("FromLastProc", prmFromLastProc, false);
}

void TrepVouItems::InitCache() {
    TCustomVoucherReport::InitCache();
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    InitCacheArrays(TvqaCacheItems{ccaCurrencies, ccaDealers, ccaBranches, ccaSubAccounts});
}

void TrepVouItems::DoInitSections(TkvrSections* ASections) {
    TCustomVoucherReport::DoInitSections(ASections);
    // The section prints the totals that AddCurBalance gathers while lines are fetched, so they
    // are complete only after the last line.
    SetCurSection(ASections->RegisterSection(
        "CurrencyDetails", prmLangs::_("تفصيل العملات"), sciDetails, vqarCurrencyDetailsID,
        [this](TkvrFetch& vFetch) { CurrenciesFetch(vFetch); }, slwAuto));
}

TvqaGather TrepVouItems::MakeSQL() {
    // Without a report currency the base currency takes its place, so the tc join looks up the
    // base currency's rate. ReportCurRate tests prmReportCur itself and still answers 1 in that
    // case.
    Integer reportCur = prmReportCur;
    if (reportCur == 0)
        if (TAccAgent* agent = vqaClasses::AccAgent()) reportCur = agent->BaseCur().ID;
    TvqaGather gather("VouItems");
    // The rate history is named once as a CTE because it is joined twice, as fc for the line's
    // currency and as tc for the report currency.
    gather.RegisterWithStatement(TSQLText("\"CurCTE\" as (select * from fnCurHistory())"));
    gather.RegisterField(
        std::vector<TSQLName>{"SesUser", "VouID", "JurMuniment", "JurMunNumber", "JurRefID", "JurDate"});
    gather.RegisterField(std::vector<TSQLName>{
        "VouJournal", "VouRefID",  "VouDate",       "VouNote",      "VouDoc",      "VouIsHold",   "VouCreateDate",
        "VouDebit",   "VouCredit", "VouAccount",    "ItmMaster",    "ItmNumber",   "ItmCurDebit", "ItmCurCredit",
        "ItmAccount", "ItmBranch", "ItmSubAccount", "ItmAccDealer", "ItmMuniment", "ItmDate",     "ItmCur",
        "ItmEqu",     "ItmDebit",  "ItmCredit",     "ItmNote",      "ItmDoc"});
    gather.RegisterField(TSQLName(TSQLText("fc.\"Equ\"")), false, "CrhFromEqu");
    gather.RegisterField(TSQLName(TSQLText("tc.\"Equ\"")), false, "CrhToEqu");
    ApplyParams(gather);
    // The voucher view's columns and the journal's own (the view gives only
    // the journal's number and lock).
    gather.RegisterJoin(TSQLText("left join \"Vouchers\" on \"VouID\" = \"ItmMaster\""));
    // This join uses a voucher column, so the vouchers have to be joined before it. The left joins
    // keep a line that has no journal or session, with those columns null.
    gather.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"VouJournal\""));
    gather.RegisterJoin(TSQLText("left join \"Sessions\" on \"SesID\" = \"VouSession\""));
    // The rate is matched on the line's exact date. Without a history row for that day the rate is
    // null and the cells built on it stay empty; two such rows would return the line twice.
    gather.RegisterJoin(TSQLText("left join \"CurCTE\" fc on fc.\"Cur\" = \"ItmCur\" and fc.\"Date\" = \"ItmDate\""));
    gather.RegisterJoin(TSQLText("left join \"CurCTE\" tc on tc.\"Cur\" = %d and tc.\"Date\" = \"ItmDate\""),
                        {reportCur});
    (void)GatherDescSQL(gather, "VouItems", "VouItems", "ItmMaster", "ItmNumber");
    // Registered before the hook runs, so a descendant that needs another order first clears
    // OrderBy and then registers its own.
    gather.RegisterOrder(std::vector<TSQLName>{"ItmDate", "ItmMaster", "ItmNumber"}, false);
    DoGatherSQL(gather);
    return gather;
}

// Runs the query and resets what an earlier run left. The SQL text is set before the binds, since
// they fill the parameters named in it, and the running total must be zero before the first fetch
// adds to it.
void TrepVouItems::Start() {
    TCustomVoucherReport::Start();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the voucher lines: not connected");
    const TvqaGather gather = MakeSQL();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    BindDescParams(*command);
    (void)command->Execute(true);
    if (!command->Done()) SetAccount(IntOf("ItmAccount"));
    FBalance = TBalance();
    // Zero stands for an unknown server date. It is cleared first, so a run without a connected
    // session shows no ages instead of ages counted from an earlier run's date.
    FServerDate = 0;
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected())
        FServerDate = session->ServerDate();
}

double TrepVouItems::ReportCurRate() const {
    // With "ItmEqu" 3.75 and a report-currency rate of 1.25 the result is 3.75 / 1.25 = 3. The
    // test for zero also keeps the division from running without a usable rate.
    const double toEqu = DoubleOf("CrhToEqu");
    if (prmReportCur == 0 || toEqu == 0 || IntOf("ItmCur") == prmReportCur) return 1;
    return DoubleOf("ItmEqu") / toEqu;
}

void TrepVouItems::BindLine() {
    SetUserID(IntOf("SesUser"));
    SetAccount(IntOf("ItmAccount"));
    SetSubAccount(IntOf("ItmSubAccount"));
}

// Must run once per fetched line, since a second call would count the line twice. A line of 100 at
// a rate of 3.75 adds 375 to the running total, and passes both 375 and 100 to its currency's
// totals. The voucher print does not call it, so its Balance stays zero.
void TrepVouItems::AddLineAmounts() {
    const TBalance local(kvFields::ReadAsCurrency(Field("ItmDebit")), kvFields::ReadAsCurrency(Field("ItmCredit")));
    const TBalance amounts(kvFields::ReadAsCurrency(Field("ItmCurDebit")),
                           kvFields::ReadAsCurrency(Field("ItmCurCredit")));
    FBalance.Inc(local);
    // A currency outside the report's currencies counts in the total only.
    AddCurBalance(local, IntOf("ItmCur"), amounts);
}

void TrepVouItems::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Start leaves the command on the first row, so the first fetch takes that row as it is.
    // Moving here at once would lose the first line.
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    BindLine();
    Fetch.ID = Int64Of("ItmMaster");
    const Integer kind = IntOf("ItmMuniment");
    pmrClasses::FillRowData(Fetch, kind, Int64Of("VouJournal"), 0, IntOf("ItmNumber"), clNone, GetMunColor(kind),
                            prmBreakDetails);
    if (const Int64 ref = Int64Of("VouRefID"); ref != 0) Fetch.SetField("RefID", ref);
    if (kind != 0) Fetch.SetField("RefMun", static_cast<Int64>(kind));
    AddLineAmounts();
}

void TrepVouItems::DoRequestDescriptor(TkvrCell* Cell) {
    // The Guid "VouItems" marks the line's own descriptors. The column name is worked out from the
    // layout's number, and GatherDescSQL brings the descriptor columns into the query in MakeSQL.
    if (Cell != nullptr && Cell->Layout() != nullptr && Cell->Layout()->Guid() == "VouItems") {
        const std::string column = vqeClasses::DscField(Cell->Layout()->Number(), "VouItems", false);
        Cell->SetAsString(kvFields::ReadAsString(Field(column.c_str())));
        return;
    }
    TCustomVoucherReport::DoRequestDescriptor(Cell);
}

// Creates the cells without reading data. A nullptr request means that the value comes from the
// request of the same name made in DoInitRequests, so a new plain column needs an entry there and
// in MakeSQL too. The other cells read the current row when they are printed.
void TrepVouItems::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomVoucherReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    RegisterSbaLayout(AGroups, 0);
    RegisterUserLayouts(AGroups, "Users");
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("Vouchers", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    const auto kindName = [this](const char* vColumn) {
        // The returned lambda outlives this method and keeps only the pointer to the column name,
        // so the argument has to be a string literal or live as long.
        return [this, vColumn](TkvrCell* vCell) {
            const Int64 id = Int64Of(vColumn);
            const auto found = MunimentsArr().find(id);
            // An id of 0, or one not among the kinds, shows an empty text, but the cell still
            // carries the id as its data.
            vCell->SetAsString(id != 0 && found != MunimentsArr().end() ? found->second : std::string());
            vCell->SetDataID(id);
        };
    };
    const auto elementName = [this](const char* vColumn) {
        return [this, vColumn](TkvrCell* vCell) {
            const Int64 id = Int64Of(vColumn);
            vCell->SetAsString(id != 0 ? ElementsCacheItems(id) : std::string());
            vCell->SetDataID(id);
        };
    };
    const auto rate = [this](std::function<bool(double&)> vValue) {
        // Wraps a calculation that may have no result: when vValue returns false, or there is no
        // current row, the cell becomes null. That keeps an unknown rate apart from a real 0.
        return [this, vValue = std::move(vValue)](TkvrCell* vCell) {
            double value = 0;
            if (DetailCMD() != nullptr && !DetailCMD()->Done() && vValue(value))
                vCell->SetAsDouble(value);
            else
                vCell->SetIsNull(true);
        };
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    const TkvrLayoutClass real = LayoutClassOf<TpmrDoubleLayout>();
    // Voucher, journal and reference ids are 64-bit: they show as text.
    add(text, "VouID", nullptr);
    add(date, "VouDate", nullptr);
    add(text, "VouDoc", nullptr);
    add(text, "VouNote", nullptr);
    add(LayoutClassOf<TpmrBooleanLayout>(), "VouIsHold", nullptr);
    add(text, "VouJournal", nullptr);
    add(text, "VouRefID", nullptr);
    add(text, "JurMunNumber", nullptr);
    add(date, "JurDate", nullptr);
    add(date, "VouCreateDate", nullptr);
    add(money, "VouDebit", nullptr);
    add(money, "VouCredit", nullptr);
    add(LayoutClassOf<TpmrIntegerLayout>(), "VouAge", [this](TkvrCell* vCell) {
        if (DetailCMD() == nullptr || DetailCMD()->Done() || FServerDate == 0) return vCell->SetIsNull(true);
        const TDateTime line = kvFields::ReadAsDateTime(Field("ItmDate"));
        // Dates count days, with the time as the fraction, and trunc cuts towards zero: 45000.6 -
        // 44990 = 10.6 gives an age of 10. A line dated a full day or more ahead gives a negative
        // age.
        vCell->SetAsInteger(static_cast<Integer>(std::trunc(FServerDate - line)));
    });
    add(money, "ItmCurDebit", nullptr);
    add(money, "ItmCurCredit", nullptr);
    add(data, "ItmMuniment", kindName("ItmMuniment"));
    add(data, "ItmBranch", elementName("ItmBranch"));
    add(data, "ItmAccDealer", elementName("ItmAccDealer"));
    add(date, "ItmDate", nullptr);
    add(data, "ItmCur", nullptr);
    add(real, "ItmEqu", nullptr);
    add(money, "ItmDebit", nullptr);
    add(money, "ItmCredit", nullptr);
    add(text, "ItmNote", nullptr);
    add(text, "ItmDoc", nullptr);
    add(text, "JurRefID", nullptr);
    add(data, "JurMuniment", kindName("JurMuniment"));
    add(real, "CrbEqu", rate([this](double& v) {
            if (IsNullField("CrhFromEqu")) return false;
            v = DoubleOf("CrhFromEqu");
            return true;
        }));
    // Without a rate of the line's currency on its date there is no difference.
    add(real, "CrbDiff", rate([this](double& v) {
            const double from = DoubleOf("CrhFromEqu");
            if (from == 0) return false;
            const double local = DoubleOf("ItmDebit") - DoubleOf("ItmCredit");
            const double amount = DoubleOf("ItmCurDebit") - DoubleOf("ItmCurCredit");
            // The base amount converted back at the day's rate, less the currency amount: with
            // base 380, rate 3.75 and amount 100 it is 101.3333 - 100 = 1.3333. Credits count as
            // negative in both parts.
            v = VouRound4(local / from - amount);
            return true;
        }));
    add(real, "CrbLocalDiff", rate([this](double& v) {
            if (IsNullField("CrhFromEqu")) return false;
            const double local = DoubleOf("ItmDebit") - DoubleOf("ItmCredit");
            const double amount = DoubleOf("ItmCurDebit") - DoubleOf("ItmCurCredit");
            // The same comparison made in the base currency: 380 - 100 * 3.75 = 5. Nothing is
            // divided here, so only a null rate has to be ruled out.
            v = VouRound4(local - amount * DoubleOf("CrhFromEqu"));
            return true;
        }));
    add(real, "ReportCurEqu", rate([this](double& v) {
            if (IsNullField("CrhToEqu")) return false;
            v = DoubleOf("CrhToEqu");
            return true;
        }));
    add(real, "ReportCurRate", rate([this](double& v) {
            v = ReportCurRate();
            return true;
        }));
    RegisterDescLayouts(AGroups, "Vouchers", "VouItems", 0);
    RegisterCurrenciesLayout(AGroups);
}

void TrepVouItems::DoInitRequests() {
    TCustomVoucherReport::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    for (const char* name : {"VouID", "VouDate", "VouCreateDate", "VouNote", "VouDoc", "VouIsHold", "VouJournal",
                             "VouRefID", "JurMunNumber", "JurDate", "VouDebit", "VouCredit", "JurRefID", "ItmDate",
                             "ItmEqu", "ItmDebit", "ItmCredit", "ItmNote", "ItmDoc"})
        (void)TvqDBRequest::Create(this, name, command);
    // The amounts in the line's currency.
    for (const char* name : {"ItmCurDebit", "ItmCurCredit"})
        (void)TvqDBRequest::Create(this, name, command, std::string("ItmCur"));
    // The currency's code and name; an id outside the currencies shows nothing.
    (void)TvqDBKeyRequest::Create(this, "ItmCur", command, static_cast<const TKeyArray&>(CurrenciesArr));
}

// ---- the account statement by voucher lines -----------------------------------------------------

void TrepAccVouItems::DoGatherSQL(TvqaGather& vGather) {
    TrepVouItems::DoGatherSQL(vGather);
    // The lines of one account must come together, because DetailFetch ends the block when the
    // account changes. In the base's date order an account could come up several times, and each
    // new header would add its prior balance again.
    vGather.OrderBy = TSQLText();
    vGather.RegisterOrder(std::vector<TSQLName>{"ItmAccount", "ItmDate", "ItmMaster", "ItmNumber"}, false);
    if (prmFromLastProc) {
        // With a last process on day 10 and last journal 50, journal 51 of day 10 stays, journal
        // 50 goes, and journal 20 of day 11 stays. The inner join also drops lines whose account
        // has no row in the view.
        vGather.RegisterJoin(TSQLText("inner join \"viewAccLastProcs\" on \"AccID\" = \"ItmAccount\""));
        vGather.FilterCustom(TSQLText("(\"ItmDate\" > \"AccLastProc\" or (\"ItmDate\" = \"AccLastProc\" and "
                                      "\"VouJournal\" > \"AccLastID\"))"));
    }
    Integer index = 0;
    vqaClasses::VouRefDataLoop([&](const TVouRefData& vData) {
        // Numbered aliases (ref1, ref2) keep the joins apart even when two providers name the same
        // table. The voucher's kind is matched along with the id, since the id alone could hit a
        // row of another kind.
        const std::string alias = "ref" + std::to_string(++index);
        vGather.RegisterField(TSQLName(TSQLText::Trusted(alias + "." + prmSQL::GDBName(vData.TextFld).str())), false,
                              vData.TextFld);
        vGather.RegisterJoin(TSQLText::Trusted("left join " + prmSQL::GDBName(vData.TableName).str() + " " + alias +
                                               " on " + alias + "." + prmSQL::GDBName(vData.IDFld).str() +
                                               " = \"VouRefID\" and " + alias + "." +
                                               prmSQL::GDBName(vData.MunFld).str() + " = \"VouMuniment\""));
    });
}

void TrepAccVouItems::Start() {
    TrepVouItems::Start();
    if (TAccBuffers* buffers = AccBuffers()) buffers->FillBalances(false);
}

void TrepAccVouItems::HeaderDetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // The current row is the first line of the next account, placed there by Start or left by
    // DetailFetch. It is not consumed here, because the details still have to print it.
    SetUserID(IntOf("SesUser"));
    SetAccount(IntOf("ItmAccount"));
    // The total is carried over, not reset: if the accounts so far end at 100 and this one has a
    // prior balance of 50, its lines start from 150.
    if (TAccBuffer* account = CurrentAccount()) FBalance.Inc(account->PriorBalance());
}

void TrepAccVouItems::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.IsFirst()) (void)command->Next();
    // The row of the next account stays for the next header.
    if (command->Done() || IntOf("ItmAccount") != GetAccount()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    BindLine();
    Fetch.ID = Int64Of("ItmMaster");
    pmrClasses::FillRowData(Fetch, IntOf("ItmMuniment"), Int64Of("VouJournal"), 0, IntOf("ItmNumber"), clNone, clNone,
                            false);
    AddLineAmounts();
}

void TrepAccVouItems::DoInitLayouts(TpmrGroups* AGroups) {
    TrepVouItems::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccBalanceLayout(AGroups);
    using kvrClasses::LayoutClassOf;
    AGroups->CreateLayout(
        "Vouchers", LayoutClassOf<TpmrCurrencyLayout>(), "ItmAccBalance",
        [this](TkvrCell* vCell) { vCell->SetAsCurrency(FBalance.GetValue()); }, 0, 0, nullptr, {}, {}, "",
        "ItmAccBalance");
    // This lambda keeps its own copy of the name, so it does not depend on how long the provider's
    // string lives.
    const auto textField = [this](std::string vField) {
        return [this, vField = std::move(vField)](TkvrCell* vCell) {
            vCell->SetAsString(kvFields::ReadAsString(Field(vField.c_str())));
        };
    };
    AGroups->CreateLayout("Vouchers", LayoutClassOf<TpmrTextLayout>(), "RefText", textField("RefText"), 0, 0, nullptr,
                          {}, {}, "", "RefText");
    vqaClasses::VouRefDataLoop([&](const TVouRefData& vData) {
        // A provider without a text field gets no cell, and a name that already has a layout is
        // left alone, so two providers with the same text field share one cell.
        if (vData.TextFld.empty() || AGroups->FindLayout(vData.TextFld) != nullptr) return;
        AGroups->CreateLayout("Vouchers", LayoutClassOf<TpmrTextLayout>(), vData.TextFld, textField(vData.TextFld), 0,
                              0, nullptr, {}, {}, "", vData.TextFld);
    });
}

// ---- the voucher print ---------------------------------------------------------------------------

void TrepVouPrint::DoGatherSQL(TvqaGather& vGather) {
    TrepVouItems::DoGatherSQL(vGather);
    // The order by date is dropped so that a voucher's lines stay together even if their dates
    // differ; a new header starts at each change of voucher.
    vGather.OrderBy = TSQLText();
    vGather.FilterBool("ItmIsAuto", false);
    vGather.RegisterOrder(std::vector<TSQLName>{"ItmMaster", "ItmNumber"}, false);
    // A voucher holding a line of an account the user may not see (his
    // levels and departments) prints nothing; an administrator sees all.
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) return;
    const std::string visible = vqaClasses::AccArrayAgg(*agent, 0, 0, 0, 0, 0, false, false);
    if (rtl::Trim(visible).empty()) return;
    // The subquery goes through the voucher's lines again as h, so an automatic line left out of
    // the print still counts when its account is hidden. If a voucher uses accounts 10 and 20 and
    // only 10 is allowed, the line on 20 removes the whole voucher. Lines without an account are
    // ignored.
    vGather.FilterCustom(
        TSQLText("not exists (select 1 from \"VouItems\" h where h.\"ItmMaster\" = "
                 "\"VouItems\".\"ItmMaster\" and h.\"ItmAccount\" is not null and not h.\"ItmAccount\" "
                 "= any(") +
        vGather.BindIntArray(vqaClasses::ReadIntArray(visible, "accounts")) + "))");
}

void TrepVouPrint::HeaderDetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    SetUserID(IntOf("SesUser"));
    SetAccount(IntOf("VouAccount"));
    // Kept for the whole block: DetailFetch compares rows with FID to find the end, and gives the
    // kind and journal of this first line to each row of the voucher.
    FID = Int64Of("ItmMaster");
    FJournal = Int64Of("VouJournal");
    FMun = IntOf("ItmMuniment");
    Fetch.ID = FID;
    pmrClasses::FillRowData(Fetch, FMun, FJournal, 0, 0, clNone, clNone, false);
}

void TrepVouPrint::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.IsFirst()) (void)command->Next();
    // The next voucher's first line stays for its header.
    if (command->Done() || Int64Of("VouID") != FID) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // The header made the voucher's own account current; from here on the account is that of the
    // line. The user stays as the header set it.
    SetAccount(IntOf("ItmAccount"));
    SetSubAccount(IntOf("ItmSubAccount"));
    Fetch.ID = FID;
    pmrClasses::FillRowData(Fetch, FMun, FJournal, 0, IntOf("ItmNumber"), clNone, clNone, false);
}
