// Links: ledgerwise
// The debt ages of 1,000 accounts over 100,000 of their voucher lines on a
// firm database made from the schema projects (core, documents, agenda and
// accounting), in one run, two ways:
//   - through the accounting library: the debt ageing report TrepAccDebtAges
//     of the customers' book on the administrator's session (one query of
//     each account's debits beside its credits, each account's draws matched
//     oldest first against its payments, the open debts spread over six
//     brackets of 120 days), one row per account;
//   - psql running the same first-in-first-out matching as one hand-written
//     select of running sums: an account's draw k is paid by what its
//     payments hold beyond the draws before it, the rest is its debt, aged
//     to the report's date and summed per bracket; its rows discarded.
// 100,000 two-line vouchers over 2025 and 2026 (a customer against the
// cash account), 100 lines per customer, most customers owing, one in seven
// in credit (drawing on its credits), 64-bit voucher ids, Arabic names.
// Before timing, every account's code, six brackets and last debit and
// credit of both sides are compared; the ratio at the end is psql's time
// over the library's (above 1: the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/vqaAges_bench.sh
// starts a cluster and runs this.

#include "modules/accounting/reports/vqaReportsAges.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_ages";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kAccounts = 1000;
constexpr int kLines = 100000;
constexpr Integer kPeriodCount = 6;
constexpr Integer kPeriodDays = 120;

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values (30, 'سند قيد', 0, "
            "'{\"Options\": {}}')");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
            "(1, 'العملاء', '1', true, 0), (20, 'الصندوق', '20', false, 0)");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select a, "
            "'حساب العميل رقم ' || a, '1' || a, false, 1 from generate_series(1001, " +
            std::to_string(1000 + kAccounts) + ") a");
        // The journals first: a voucher written without one would number it
        // in its kind row by row.
        run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
            "select 7000000000 + v, 30, 9000000000 + v, date '2025-01-01' + (v * 37 % 730), v from "
            "generate_series(1, " +
            std::to_string(kLines) + ") v");
        run("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouIsHold\", "
            "\"VouNote\") select 9000000000 + v, 7000000000 + v, 30, date '2025-01-01' + (v * 37 % 730), false, "
            "'سند رقم ' || v from generate_series(1, " +
            std::to_string(kLines) + ") v");
        // Line 1 on customer 1001 + v % 1000 (its k-th line, k = v / 1000): a
        // debit three times in five, a credit otherwise, the other way round
        // for one customer in seven; line 2 the counter line on the cash.
        run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
            "\"ItmNote\", \"ItmIsAuto\") select v.\"VouID\", n, 30, case when n = 1 then 1001 + (i % 1000)::integer "
            "else 20 end, v.\"VouJournal\", v.\"VouDate\", 1, 1, a.d, a.c, a.d, a.c, 'فاتورة آجلة', false from "
            "(select \"VouID\", \"VouJournal\", \"VouDate\", \"VouID\" - 9000000000 i from \"Vouchers\") v cross join "
            "generate_series(1, 2) n cross join lateral (select case when s.debit = (n = 1) then 10 + v.i % 97 else 0 "
            "end d, case when s.debit = (n = 1) then 0 else 10 + v.i % 97 end c from (select ((v.i / 1000 + v.i % "
            "1000) % 5 < 3) <> (v.i % 1000 % 7 = 0) debit) s) a");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

// The administrator's session, the first of the core's list, where reports find it.
TvqeSession& Session() {
    static TvqeSession& session = [&]() -> TvqeSession& {
        Fill();
        return benchSession::Registered(
            benchSession::LogInWithAgent<TAccAgent>("TAccAgent", kDatabase, kAdmin, kPassword));
    }();
    return session;
}

// The report's date: every line is older.
TDateTime BenchToDate() {
    return rtl::EncodeDate(2027, 1, 1);
}

// The same matching by hand: per account the draws (its debits, its credits
// for a credit balance) in date, voucher and line order with their running
// sum, the payments' total; draw k is paid by least(draw, what the payments
// hold beyond the draws before it), the rest is its debt in bracket
// (age - 1) / days, the last taking the older ones, an age of 0 the first.
// "code|six brackets|last debit|last credit", four decimals, by account.
std::string PeerSQL() {
    std::string brackets;
    for (Integer k = 0; k < kPeriodCount; ++k)
        brackets += " || '|' || coalesce(sum(\"Debt\") filter (where \"Bracket\" = " + std::to_string(k) +
                    "), 0)::numeric(19,4)";
    return "with \"Lines\" as (select \"ItmAccount\", \"ItmMaster\", \"ItmNumber\", \"ItmDate\", \"ItmDebit\", "
           "\"ItmCredit\" from \"VouItems\" where \"ItmAccount\" in (select \"ElmID\" from \"Accounts\" where "
           "\"ElmParent\" = 1) and \"ItmDate\" <= date '2027-01-01'),\n"
           "\"Sides\" as (select \"ItmAccount\", sum(\"ItmDebit\") - sum(\"ItmCredit\") < 0 \"OnCredit\", "
           "(array_agg(\"ItmDebit\" order by \"ItmDate\" desc, \"ItmMaster\" desc, \"ItmNumber\" desc) filter (where "
           "\"ItmDebit\" <> 0))[1] \"LastDebit\", (array_agg(\"ItmCredit\" order by \"ItmDate\" desc, \"ItmMaster\" "
           "desc, \"ItmNumber\" desc) filter (where \"ItmCredit\" <> 0))[1] \"LastCredit\" from \"Lines\" group by "
           "\"ItmAccount\"),\n"
           "\"Draws\" as (select l.\"ItmAccount\", l.\"ItmDate\", x.\"Draw\", sum(x.\"Draw\") over (partition by "
           "l.\"ItmAccount\" order by l.\"ItmDate\", l.\"ItmMaster\", l.\"ItmNumber\" rows unbounded preceding) "
           "\"UpTo\", sum(x.\"Pay\") over (partition by l.\"ItmAccount\") \"Paid\" from \"Lines\" l join \"Sides\" s "
           "using (\"ItmAccount\") cross join lateral (select case when s.\"OnCredit\" then l.\"ItmCredit\" else "
           "l.\"ItmDebit\" end \"Draw\", case when s.\"OnCredit\" then l.\"ItmDebit\" else l.\"ItmCredit\" end "
           "\"Pay\") x),\n"
           "\"Debts\" as (select \"ItmAccount\", \"Draw\" - least(greatest(\"Paid\" - (\"UpTo\" - \"Draw\"), 0), "
           "\"Draw\") \"Debt\", case when \"ItmDate\"::date = date '2027-01-01' then 0 else least(" +
           std::to_string(kPeriodCount - 1) + ", (abs(date '2027-01-01' - \"ItmDate\"::date) - 1) / " +
           std::to_string(kPeriodDays) +
           ") end \"Bracket\" from \"Draws\" where \"Draw\" <> 0)\n"
           "select a.\"ElmCode\"" +
           brackets +
           " || '|' || coalesce(s.\"LastDebit\", 0)::numeric(19,4) || '|' || coalesce(s.\"LastCredit\", "
           "0)::numeric(19,4) from \"Debts\" d join \"Sides\" s using (\"ItmAccount\") join \"Accounts\" a on "
           "a.\"ElmID\" = d.\"ItmAccount\" group by d.\"ItmAccount\", a.\"ElmCode\", s.\"LastDebit\", "
           "s.\"LastCredit\" order by d.\"ItmAccount\"";
}

std::string BenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

// The debt ages of the customers' book, generated; the caller owns it.
std::unique_ptr<TrepAccDebtAges> Report() {
    (void)Session();
    std::shared_ptr<IMiscParams> params =
        prmClasses::MakeParams({"Account", "ShowDebit", "ShowCredit", "ShowZero", "PeriodCount", "PeriodDays"},
                               {TValue::From(Integer(1)), TValue::From(true), TValue::From(true), TValue::From(true),
                                TValue::From(kPeriodCount), TValue::From(kPeriodDays)});
    params->GetParam("ToDate")->SetAsDateTime(BenchToDate());
    auto report = rtl::New<TrepAccDebtAges>(params);
    report->Prepare();
    auto* section = dynamic_cast<TpmrSection*>(report->Sections()->Find("Detail"));
    if (section == nullptr) throw std::runtime_error("The debt ageing report has no detail section");
    TkvrDesignRow* row = static_cast<TpmrDesignRows*>(section->DesignRows())->Add();
    for (const char* name :
         {"AccCode", "AccName", "Periods", "LastDebitDate", "LastDebitValue", "LastCreditDate", "LastCreditValue"})
        report->Groups()->FindLayout(name)->CreateDesignCell(row, true);
    report->Generate();
    return report;
}

// The library's rows in the peer's form.
std::vector<std::string> LibraryRows() {
    std::unique_ptr<TrepAccDebtAges> report = Report();
    std::vector<std::string> rows;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        if (row->Section() == nullptr || row->Section()->Name() != "Detail") continue;
        std::string code;
        std::string periods;
        std::string last;
        for (TkvrCell* cell = row->First(); cell != nullptr; cell = cell->Next()) {
            const std::string name = cell->Layout() != nullptr ? cell->Layout()->Name() : std::string();
            if (name == "AccCode")
                code = cell->AsString();
            else if (name == "Periods")
                periods.append("|").append(BenchMoney(cell->AsCurrency()));
            else if (name == "LastDebitValue" || name == "LastCreditValue")
                last.append("|").append(BenchMoney(cell->AsCurrency()));
        }
        rows.push_back(code + periods + last);
    }
    return rows;
}

void Compared() {
    static const bool compared = [] {
        const std::vector<std::string> ours = LibraryRows();
        const std::vector<std::string> peer = benchPostgre::PsqlLines(benchPostgre::DatabaseInfo(kDatabase), PeerSQL());
        if (ours.size() != static_cast<size_t>(kAccounts) || ours != peer) {
            size_t at = 0;
            while (at < ours.size() && at < peer.size() && ours[at] == peer[at])
                ++at;
            throw std::runtime_error("the library and psql age other debts at account " + std::to_string(at) + " of " +
                                     std::to_string(ours.size()) + " / " + std::to_string(peer.size()) + ": " +
                                     (at < ours.size() ? ours[at] : "-") + " / " + (at < peer.size() ? peer[at] : "-"));
        }
        std::printf("the library and psql age the same debts of %d accounts into %d brackets (first: %s)\n", kAccounts,
                    kPeriodCount, ours.front().c_str());
        return true;
    }();
    (void)compared;
}

void BM_DebtAges(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        std::unique_ptr<TrepAccDebtAges> report = Report();
        benchmark::DoNotOptimize(report->Items()->Count());
    }
    State.SetItemsProcessed(State.iterations() * kLines);
}

void BM_PsqlDebtAges(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    const std::string sql = PeerSQL();
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", sql});
    State.SetItemsProcessed(State.iterations() * kLines);
}

BENCHMARK(BM_DebtAges)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlDebtAges)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaAges_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_DebtAges/iterations:3/real_time", "BM_PsqlDebtAges/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
