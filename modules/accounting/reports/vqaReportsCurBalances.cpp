// The currency balances (part of the unit vqaReports).
#include "modules/accounting/reports/vqaReportsCurBalances.h"

#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <memory>
#include <vector>

namespace {

// Shows one row per account and currency, read straight from a grouped query over the voucher
// lines. Start builds and runs the query, and DetailFetch moves the command one record per row, so
// the cells read whatever record the command stands on. Each row carries the line currency's
// amounts, the booked amounts and their value in the report currency; where a rate is missing, the
// amounts that depend on it show null. Reading without a command, or past its last record, yields
// no field here, and the callers treat that as no value.
const TkvcField* vqarCurBalField(const TkvcSQLCommand* vCommand, const char* vName) {
    return vCommand != nullptr && !vCommand->Done() ? vCommand->Field(vName) : nullptr;
}

} // namespace

void TrepAccCurBalances::DoGatherReportParams() {
    TvqaDetailReport::DoGatherReportParams();
    SetParam("ShowEmpty", prmShowEmpty, false);
    SetParam("ShowZero", prmShowZero, false);
    SetParam("ShowDebit", prmShowDebit, false);
    SetParam("ShowCredit", prmShowCredit, false);
    // 0 means no limit for the level, and likewise for the final account below.
    SetParam("AccLevel", prmAccLevel);
    SetParam("AccFinal", prmAccFinal);
    SetParam("IsContact", prmIsContact, false);
}

void TrepAccCurBalances::InitCache() {
    TvqaDetailReport::InitCache();
    // Loads the currencies, whose names the "ItmCur" cell takes from CurrenciesArr.
    InitCacheArrays(TvqaCacheItems{ccaCurrencies});
}

// The currency picked for the report, else the base currency, else 0 when there is no agent.
Integer TrepAccCurBalances::ReportCurrency() const {
    if (prmReportCur != 0) return prmReportCur;
    const TAccAgent* agent = vqaClasses::AccAgent();
    return agent != nullptr ? agent->BaseCur().ID : 0;
}

// Builds the whole query: sums per account and line currency, plus counts of the lines for which a
// rate was missing.
TvqaGather TrepAccCurBalances::MakeSQL() {
    const Integer cur = ReportCurrency();
    const TAccAgent* agent = vqaClasses::AccAgent();
    // The base currency's rate is 1 whether or not the rate history holds it.
    const bool isBase = agent != nullptr && agent->BaseCur().ID == cur;
    // A stored rate of 0 becomes null, so dividing by it gives null instead of a database error.
    const TSQLText rate = isBase ? TSQLText("1") : TSQLText("nullif(tc.\"Equ\", 0)");
    TvqaGather gather("VouItems");
    gather.RegisterWithStatement(TSQLText("\"CurCTE\" as (select * from fnCurHistory())"));
    // One record per account and currency, so every line of a group has the same currency and
    // meets the same current rate.
    gather.RegisterFieldGroupBy(std::vector<TSQLName>{"ItmAccount", "ItmCur"}, true);
    gather.RegisterAggregate(TSQLText("sum"),
                             std::vector<TSQLName>{"ItmCurDebit", "ItmCurCredit", "ItmDebit", "ItmCredit"});
    // viewCurRates gives a null rate for a currency of rate 0: the sums
    // that need it stay null.
    gather.RegisterField(TSQLText("sum(\"ItmCurDebit\" / \"CurEqu\") \"ExnDebit\""), {});
    gather.RegisterField(TSQLText("sum(\"ItmCurCredit\" / \"CurEqu\") \"ExnCredit\""), {});
    // The booked balance less the currency balance at the current rate. With 3700 booked for 1000
    // in the currency and a rate ratio of 3.75, it is 3700 - 3750 = -50.
    gather.RegisterField(TSQLText("sum((\"ItmDebit\"-\"ItmCredit\")-((\"ItmCurDebit\"-\"ItmCurCredit\") * "
                                  "\"CurToEqu\" / \"CurEqu\")) \"LocalDiff\""),
                         {});
    // A line already in the report currency keeps its own amount; another is converted from its
    // booked amount at the rate of its day, so 375 at 3.75 counts as 100. For the base currency
    // the divisor is 1.
    gather.RegisterField(
        TSQLText("sum(case when \"ItmCur\" = %d then \"ItmCurDebit\" else \"ItmDebit\" / %s end) \"CurDebit\""),
        {cur, rate});
    gather.RegisterField(
        TSQLText("sum(case when \"ItmCur\" = %d then \"ItmCurCredit\" else \"ItmCredit\" / %s end) \"CurCredit\""),
        {cur, rate});
    // Counts lines lacking the current rate, the report currency's rate of the day, or both; a
    // line lacking both counts once. Lines in the report currency need no daily rate.
    gather.RegisterField(TSQLText("count(*) filter (where \"CurEqu\" is null or (\"ItmCur\" <> %d and %s is null)) "
                                  "\"RateMissing\""),
                         {cur, rate});
    // Counts the daily rate alone, because only the report currency balance depends on it. For the
    // base currency the rate is the constant 1, so this stays 0.
    gather.RegisterField(TSQLText("count(*) filter (where \"ItmCur\" <> %d and %s is null) \"CurRateMissing\""),
                         {cur, rate});
    gather.RegisterJoin(TSQLText("left join \"viewVouchers\" on \"VouID\" = \"ItmMaster\""));
    gather.RegisterJoin(TSQLText("left join \"viewCurRates\" on \"CurFromID\" = \"ItmCur\" and \"CurToID\" = %d"), {cur});
    gather.RegisterJoin(TSQLText("left join \"CurCTE\" fc on fc.\"Cur\" = \"ItmCur\" and fc.\"Date\" = date_trunc('day', \"ItmDate\")"));
    // The time is cut from the line's date so that it can equal the day in the history. A day
    // without a rate keeps its line, with a null rate that the counts above pick up.
    gather.RegisterJoin(TSQLText("left join \"CurCTE\" tc on tc.\"Cur\" = %d and tc.\"Date\" = date_trunc('day', \"ItmDate\")"), {cur});
    // Lends Params() without ownership, so the call never deletes it.
    vqaClasses::ApplyVouItemsParams(std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), Params()), gather);
    DoGatherSQL(gather);
    return gather;
}

void TrepAccCurBalances::Start() {
    TvqaDetailReport::Start();
    TkvcSQLCommand* command = DetailCMD();
    // Without a command the run fails with a message rather than showing an empty report.
    if (command == nullptr) throw Exception("Cannot run the currency balances: not connected");
    const TvqaGather gather = MakeSQL();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    (void)command->Execute(true);
}

Currency TrepAccCurBalances::Money(const char* vColumn) const {
    return kvFields::ReadAsCurrency(vqarCurBalField(DetailCMD(), vColumn));
}

// True for a null value and also when there is no record to read. Money returns a plain amount, so
// the cells ask here first to keep an unknown apart from a zero.
bool TrepAccCurBalances::IsNullField(const char* vColumn) const {
    const TkvcField* field = vqarCurBalField(DetailCMD(), vColumn);
    return field == nullptr || kvFields::ReadIsNull(field);
}

// Judges the row by FBalance, the balance in the row's own currency, so an account may show in one
// currency and be left out in another.
bool TrepAccCurBalances::AccAccepted() {
    bool result = (prmShowEmpty && FBalance.IsEmpty()) || (prmShowZero && FBalance.IsZero()) ||
                  (prmShowDebit && FBalance.GetValue() > Currency()) ||
                  (prmShowCredit && FBalance.GetValue() < Currency());
    const TAccBuffer* account = CurrentAccount();
    // A row of an account outside the report's account cache is left out.
    if (account == nullptr) return false;
    // The level must be below the limit, and each filter from here on can only take a row away.
    if (prmAccLevel != 0) result = result && account->Level < prmAccLevel;
    if (prmIsContact) result = result && account->IsContact;
    if (prmDepartment != 0) result = result && account->Department == prmDepartment;
    if (prmAccFinal != 0) result = result && account->AccFinal == prmAccFinal;
    return result;
}

void TrepAccCurBalances::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Execute already stands on the first record, so the first fetch must not move on or that
    // record would be lost.
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // The account and FBalance are set before AccAccepted, which tests both; the cells of the row
    // use them afterwards.
    SetAccount(kvFields::ReadAsInteger(command->Field("ItmAccount")));
    FBalance.Init(Money("ItmCurDebit"), Money("ItmCurCredit"));
    if (!AccAccepted()) Fetch.AcceptMode = acmSkip;
}

// Debit less credit of two columns. If either side is null the cell is null, since the difference
// with one side unknown would mislead; without a record the cell is left alone.
void TrepAccCurBalances::MoneyCell(TkvrCell* vCell, const char* vDebit, const char* vCredit) const {
    if (DetailCMD() == nullptr || DetailCMD()->Done()) return;
    if (IsNullField(vDebit) || IsNullField(vCredit)) {
        vCell->SetIsNull(true);
        return;
    }
    vCell->SetAsCurrency(Money(vDebit) - Money(vCredit));
}

void TrepAccCurBalances::DoInitLayouts(TpmrGroups* AGroups) {
    TvqaDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("Accounts", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", "");
    };
    // Makes the handler for a single amount column. It keeps only the pointer to the name, so the
    // name must outlive the layout, as the literals passed below do.
    const auto money = [this](const char* vColumn) {
        return [this, vColumn](TkvrCell* vCell) {
            if (DetailCMD() == nullptr || DetailCMD()->Done()) return;
            if (IsNullField(vColumn))
                vCell->SetIsNull(true);
            else
                vCell->SetAsCurrency(Money(vColumn));
        };
    };
    const auto balance = [this](const char* vDebit, const char* vCredit) {
        return [this, vDebit, vCredit](TkvrCell* vCell) { MoneyCell(vCell, vDebit, vCredit); };
    };
    add(LayoutClassOf<TpmrTextLayout>(), "ItmCur", [this](TkvrCell* vCell) {
        if (DetailCMD() == nullptr || DetailCMD()->Done()) return;
        const Integer id = kvFields::ReadAsInteger(DetailCMD()->Field("ItmCur"));
        // The id is set even when the name is not found; the bounds test then leaves the text
        // unset for 0 or an id past the cached array.
        vCell->SetDataID(id);
        if (id > 0 && static_cast<size_t>(id) < CurrenciesArr.size()) vCell->SetAsString(CurrenciesArr[id].Name);
    });
    // Takes the amount from FBalance, the same value that AccAccepted tested, instead of reading
    // the column again.
    add(LayoutClassOf<TpmrMoneyLayout>(), "ItmCurDebit", [this](TkvrCell* vCell) {
        if (DetailCMD() != nullptr && !DetailCMD()->Done()) vCell->SetAsCurrency(FBalance.Debit);
    });
    add(LayoutClassOf<TpmrMoneyLayout>(), "ItmCurCredit", [this](TkvrCell* vCell) {
        if (DetailCMD() != nullptr && !DetailCMD()->Done()) vCell->SetAsCurrency(FBalance.Credit);
    });
    add(LayoutClassOf<TpmrMoneyLayout>(), "ItmCurBalance", [this](TkvrCell* vCell) {
        if (DetailCMD() != nullptr && !DetailCMD()->Done()) vCell->SetAsCurrency(FBalance.GetValue());
    });
    add(LayoutClassOf<TpmrMoneyLayout>(), "ItmDebit", money("ItmDebit"));
    add(LayoutClassOf<TpmrMoneyLayout>(), "ItmCredit", money("ItmCredit"));
    add(LayoutClassOf<TpmrMoneyLayout>(), "ItmBalance", balance("ItmDebit", "ItmCredit"));
    // Converts at the one current rate of the currency pair, whereas "ReportCurBalance" below uses
    // the rate of each line's day, so the two can differ.
    add(LayoutClassOf<TpmrMoneyLayout>(), "ExchangeBalance", balance("ExnDebit", "ExnCredit"));
    add(LayoutClassOf<TpmrMoneyLayout>(), "ReportCurBalance", [this](TkvrCell* vCell) {
        // A line without the report currency's rate of its day leaves the
        // whole balance unknown rather than partly summed.
        if (DetailCMD() == nullptr || DetailCMD()->Done()) return;
        // The database's sum skips nulls: of two lines worth 100 each, one without a rate, it
        // would give 100 as if complete. The count reveals this, which testing the sums for null
        // would not.
        if (kvFields::ReadAsInteger(DetailCMD()->Field("CurRateMissing")) > 0) {
            vCell->SetIsNull(true);
            return;
        }
        MoneyCell(vCell, "CurDebit", "CurCredit");
    });
    add(LayoutClassOf<TpmrMoneyLayout>(), "LocalDiff", money("LocalDiff"));
    // Tells the reader how many of the row's lines lacked a rate, which explains the null cells
    // beside it.
    add(LayoutClassOf<TpmrIntegerLayout>(), "RateMissing", [this](TkvrCell* vCell) {
        if (DetailCMD() != nullptr && !DetailCMD()->Done())
            vCell->SetAsInteger(kvFields::ReadAsInteger(DetailCMD()->Field("RateMissing")));
    });
}
