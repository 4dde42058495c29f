// Links: ledgerwise
// Saving the lines of a general voucher over a firm database made from the
// schema projects, in one run, two ways:
//   - through the voucher lines grid: WriteGrid of 100 lines with two
//     descriptor values each, as the voucher screen saves them (the stored
//     lines and their descriptor values deleted, the lines inserted through
//     two prepared statements re-bound per line, on the session's
//     transaction);
//   - psql running the same work as one hand-written script in one
//     transaction: the two deletes, then the lines as one multi-row insert of
//     literals and the descriptor values as another.
// Before timing, both sides write their voucher once and the stored lines
// and descriptor rows are compared; the ratio at the end is psql's time over
// the grid's (above 1: the grid is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/vqaVouItemsGrid_bench.sh
// starts a cluster and runs this.

#include "modules/accounting/grids/vqaGridsVouItems.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_vouitems_grid";
constexpr Integer kLines = 100;
constexpr Int64 kOurVoucher = 5000000001;
constexpr Int64 kPeerVoucher = 5000000002;

// Line i: debits at 3.75 on account 3, credits in the base currency on 4.
struct TGridBenchLine {
    Integer Account;
    Integer Cur;
    double Equ;
    Currency CurDebit;
    Currency CurCredit;
    Currency Debit;
    Currency Credit;
    std::string Note;
};

TGridBenchLine GridBenchLine(Integer i) {
    const Currency amount = Currency::FromRaw(1000000 + 10000 * (i / 2));
    const Currency base = Currency::FromDouble(amount.ToDouble() * 3.75);
    if (i % 2 == 0) return {3, 2, 3.75, amount, Currency(), base, Currency(), "بيع نقدي رقم " + std::to_string(i)};
    return {4, 1, 1, Currency(), base, Currency(), base, "إيراد المبيعات " + std::to_string(i)};
}

std::string GridBenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

std::shared_ptr<IMiscParams> GridBenchContext() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("VouDate")->SetAsDateTime(rtl::EncodeDate(2024, 3, 1));
    params->GetParam("CurID")->SetAsInteger(1);
    params->GetParam("CurName")->SetAsString("ريال");
    params->GetParam("CurEqu")->SetAsDouble(1);
    return params;
}

// The firm, the session and the grid holding the 100 lines, made once.
TvqaVouItemsGrid& Grid() {
    static std::unique_ptr<TvqaVouItemsGrid> grid = [] {
        tkForms::EnsureApplication();
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, "admin", "bench-pw");
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (3, 'الصندوق'), (4, 'المبيعات')");
        run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, 'دولار', "
            "3.75)");
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\") values (12, 'قيد يومية', 'Vouchers', false, 0, '')");
        run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values "
            "(1, 'اللون', 0, '{VouItems}'), (2, 'المقاس', 0, '{VouItems}')");
        run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values "
            "(5, 'المواصفات', 'VouItems', '{1,2}')");
        run("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\") values (" +
            std::to_string(kOurVoucher) + ", 12, '2024-03-01'), (" + std::to_string(kPeerVoucher) +
            ", 12, '2024-03-01')");
        TvqeSession& session = benchSession::Registered(
            benchSession::LogInWithAgent<TAccAgent>("TAccAgent", kDatabase, "admin", "bench-pw"));
        auto* kind = dynamic_cast<TVoucherMuniment*>(session.Muniments().GetMunItem(12));
        if (kind == nullptr) throw std::runtime_error("the voucher kind 12 is not there");
        kind->SetDscGroup(5);
        auto made = rtl::New<TvqaVouItemsGrid>();
        made->ContextParams = GridBenchContext();
        made->SetMuniment(12);
        if (made->DscCols().size() != 3) throw std::runtime_error("the descriptor columns were not made");
        made->BeginUpdate();
        for (Integer i = 0; i < kLines; ++i) {
            const TGridBenchLine line = GridBenchLine(i);
            made->SetActiveRow(i);
            made->AccountCol->SetDataInfo(line.Account, "");
            made->CurrCol->SetDataInfo(line.Cur, line.Cur == 2 ? "دولار" : "ريال");
            made->EquCol->SetAsDouble(line.Equ);
            made->CurDebitCol->SetAsCurrency(line.CurDebit);
            made->CurCreditCol->SetAsCurrency(line.CurCredit);
            made->DebitCol->SetAsCurrency(line.Debit);
            made->CreditCol->SetAsCurrency(line.Credit);
            made->NoteCol->SetAsString(line.Note);
            made->DscCols()[1]->SetAsString("أحمر");
            made->DscCols()[2]->SetAsString("L-" + std::to_string(i));
        }
        made->EndUpdate();
        return made;
    }();
    return *grid;
}

void WriteThroughGrid() {
    TvqaVouItemsGrid& grid = Grid();
    grid.WriteGrid(kOurVoucher, GridBenchContext());
}

// The same save as one psql script.
std::string PsqlScript() {
    const std::string id = std::to_string(kPeerVoucher);
    std::string script = "begin;\n"
                         "delete from \"VouItems\" where \"ItmMaster\" = " +
                         id +
                         ";\n"
                         "delete from \"DscData\" where \"DscdGuid\" = 'VouItems' and \"DscdID\" = " +
                         id +
                         ";\n"
                         "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmJournal\", "
                         "\"ItmDate\", \"ItmAccount\", \"ItmBranch\", \"ItmSubAccount\", \"ItmBatch\", "
                         "\"ItmAccDealer\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", "
                         "\"ItmCredit\", \"ItmNote\", \"ItmDoc\", \"ItmFace\", \"ItmKind\", \"ItmIsAuto\") values\n";
    for (Integer i = 0; i < kLines; ++i) {
        const TGridBenchLine line = GridBenchLine(i);
        script += "(" + id + ", " + std::to_string(i) + ", 12, null, '2024-03-01', " + std::to_string(line.Account) +
                  ", null, null, null, null, " + std::to_string(line.Cur) + ", " + rtl::FloatToStr(line.Equ) + ", " +
                  GridBenchMoney(line.CurDebit) + ", " + GridBenchMoney(line.CurCredit) + ", " +
                  GridBenchMoney(line.Debit) + ", " + GridBenchMoney(line.Credit) + ", '" + line.Note +
                  "', '', 0, 0, false)";
        script += i + 1 < kLines ? ",\n" : ";\n";
    }
    script += "insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
              "values\n";
    for (Integer i = 0; i < kLines; ++i) {
        script += "('VouItems', " + id + ", " + std::to_string(i) + ", 1, 'أحمر'), ('VouItems', " + id + ", " +
                  std::to_string(i) + ", 2, 'L-" + std::to_string(i) + "')";
        script += i + 1 < kLines ? ",\n" : ";\n";
    }
    return script + "commit;\n";
}

// What a voucher's lines and descriptor values hold, as psql prints it.
std::string StoredRows(Int64 vID) {
    const std::string id = std::to_string(vID);
    return benchPostgre::PsqlText(
        benchPostgre::DatabaseInfo(kDatabase),
        "select string_agg(concat_ws('|', \"ItmNumber\", \"ItmFace\", \"ItmDate\", \"ItmAccount\", \"ItmCur\", "
        "\"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", \"ItmNote\", \"ItmKind\", "
        "\"ItmIsAuto\"), E'\\n' order by \"ItmNumber\") from \"VouItems\" where \"ItmMaster\" = " +
            id +
            " union all select string_agg(concat_ws('|', \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\"), E'\\n' "
            "order by \"DscdNumber\", \"DscdDescriptor\") from \"DscData\" where \"DscdGuid\" = 'VouItems' and "
            "\"DscdID\" = " +
            id);
}

void Compared() {
    static const bool compared = [] {
        WriteThroughGrid();
        const benchPostgre::TScriptFile script(PsqlScript());
        benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-f", script.Path()});
        const std::string ours = StoredRows(kOurVoucher);
        const std::string peer = StoredRows(kPeerVoucher);
        if (ours.size() < static_cast<size_t>(kLines) || ours != peer)
            throw std::runtime_error("the grid and psql stored other rows");
        std::printf("the grid and psql store the same %d lines and %d descriptor values\n", kLines, 2 * kLines);
        return true;
    }();
    (void)compared;
}

void BM_VouItemsGridWrite(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        WriteThroughGrid();
    State.SetItemsProcessed(State.iterations() * kLines);
}

void BM_PsqlVouItemsScript(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    const benchPostgre::TScriptFile script(PsqlScript());
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-f", script.Path()});
    State.SetItemsProcessed(State.iterations() * kLines);
}

BENCHMARK(BM_VouItemsGridWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(BM_PsqlVouItemsScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaVouItemsGrid_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_VouItemsGridWrite/iterations:30/real_time", "BM_PsqlVouItemsScript/iterations:30/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
