// Links: medicore
// The patients in the clinics as the reception's grid reads them
// (TmedPatientEntryGrid::ReadData: every patient present with his log-in,
// doctor, clinic and balance over the whole ledger) over a firm database
// made from the schema projects (core to stock, the agenda's and the
// medical one), 500 patients present and 1,000,000 voucher lines (500,000
// vouchers, each debiting one of the patients or one of 50 other accounts
// and crediting an income account), in one run, two ways:
//   - the grid's read;
//   - psql running the same select, its output discarded.
// Before timing, the grid's rows and the sum of its balances are compared
// with psql's. The ratio at the end is psql's time over the grid's (above
// 1: the grid is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/medEntries_bench.sh
// starts a cluster and runs this.

#include "modules/medical/medClasses.h"
#include "modules/medical/medGrids.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/services/srvClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/toolkit/tkForms.h"

#include "bench/benchMedical.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_medical_entries";
constexpr int kClinics = 20;
constexpr int kPatients = 500;
constexpr int kVouchers = 500000; // two lines each
constexpr Integer kFirstClinic = 100;
constexpr Integer kFirstDoctor = 300;
constexpr Integer kFirstPatient = 1000;

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

using benchMedical::N;

void Fill() {
    static const bool filled = [] {
        const std::string clinics = N(kFirstClinic), patients = N(kFirstPatient), doctors = N(kFirstDoctor);
        benchSession::CreateFilledFirm(
            kDatabase, benchMedical::Admin, benchMedical::Password,
            {
                "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1) on conflict do "
                "nothing",
                "insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") select " + clinics +
                    " + c, 'عيادة رقم ' || c from generate_series(0, " + N(kClinics - 1) + ") c",
                "insert into \"Clinics\" (\"ClncID\", \"ClncIndex\") select \"ElmID\", \"ElmID\" from \"SubAccounts\"",
                "insert into \"Accounts\" (\"ElmID\", \"ElmName\") select " + doctors +
                    " + d, 'د. طبيب رقم ' || d from generate_series(0, " + N(kClinics - 1) + ") d",
                "insert into \"Doctors\" (\"DrID\") select " + doctors + " + d from generate_series(0, " +
                    N(kClinics - 1) + ") d",
                "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") select " + patients +
                    " + p, 'مريض رقم ' || p || ' عبد الرحمن بن سعيد القحطاني', 'P' || p from generate_series(0, " +
                    N(kPatients - 1) + ") p",
                "insert into \"Patients\" (\"PntID\") select " + patients + " + p from generate_series(0, " +
                    N(kPatients - 1) + ") p",
                // The other accounts of the ledger: 50 customers and the income.
                "insert into \"Accounts\" (\"ElmID\", \"ElmName\") select 5000 + a, 'حساب رقم ' || a from "
                "generate_series(0, 50) a",
                "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (51, 'استقبال العيادات', "
                "'PatientEntry')",
                "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values (30, 'سند قيد', "
                "0, "
                "'{\"Options\": {}}')",
                // Each patient logged in to a clinic by its doctor.
                "insert into \"PntEntry\" (\"PteMuniment\", \"PteAccount\", \"PteDoctor\", \"PteClinic\", \"PteDate\", "
                "\"PteAction\") select 51, " +
                    patients + " + p, " + doctors + " + p % " + N(kClinics) + ", " + clinics + " + p % " + N(kClinics) +
                    ", date '2026-12-31', 1 from generate_series(0, " + N(kPatients - 1) + ") p",
                "insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
                "select 7000000000 + v, 30, 9000000000 + v, date '2025-01-01' + (v % 730), v from generate_series(1, " +
                    N(kVouchers) + ") v",
                "insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouNote\", "
                "\"VouRefID\") select 9000000000 + v, 7000000000 + v, 30, date '2025-01-01' + (v % 730), 'سند رقم ' || "
                "v, "
                "v from generate_series(1, " +
                    N(kVouchers) + ") v",
                // Line 1 debits a patient (every other voucher) or a customer,
                // line 2 credits the income account 5050.
                "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
                "\"ItmJournal\", "
                "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
                "\"ItmNote\", \"ItmIsAuto\") select v.\"VouID\", n, 30, case when n = 2 then 5050 when v.\"VouID\" % 2 "
                "= "
                "0 then " +
                    patients + " + (v.\"VouID\" / 2 % " + N(kPatients) +
                    ")::integer else 5000 + (v.\"VouID\" % "
                    "50)::integer end, v.\"VouJournal\", v.\"VouDate\", 1, 1, a.d, a.c, a.d, a.c, 'خدمة', false from "
                    "\"Vouchers\" v cross join generate_series(1, 2) n cross join lateral (select case when n = 1 then "
                    "10 "
                    "+ v.\"VouID\" % 97 else 0 end d, case when n = 2 then 10 + v.\"VouID\" % 97 else 0 end c) a",
                "vacuum (analyze)",
            });
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        return benchMedical::LogIn(kDatabase, false);
    }();
    return session;
}

TmedPatientEntryGrid& Grid() {
    static std::unique_ptr<TmedPatientEntryGrid> grid = [] {
        tkForms::EnsureApplication();
        (void)Session();
        return std::unique_ptr<TmedPatientEntryGrid>(rtl::New<TmedPatientEntryGrid>());
    }();
    return *grid;
}

void ReadGrid() {
    Grid().ReadData(prmClasses::MakeParams());
}

// The grid's select with no doctor, clinic or clinic tree, as psql runs it.
const char* const kEntriesSQL =
    "with \"PntCTE\" as (select \"ItmAccount\" \"Account\", sum(\"ItmDebit\") \"Debit\", sum(\"ItmCredit\") "
    "\"Credit\" from \"VouItems\" inner join \"Patients\" on \"PntID\" = \"ItmAccount\" group by \"ItmAccount\") "
    "select \"PteID\", \"PteMuniment\", \"PteDate\", \"PteAccount\", \"PteDoctor\", \"PteClinic\", \"PteDoc\", "
    "\"PteNote\", \"PteCreateDate\", \"Debit\", \"Credit\", \"MunName\", \"QedNumber\", aa.\"ElmName\" \"PntName\", "
    "aa.\"ElmCode\" \"PntCode\", dd.\"ElmName\" \"DrName\", cc.\"ElmName\" \"ClncName\" from \"PntInfo\" left join "
    "\"PntCTE\" on \"Account\" = \"PtiPatient\" left join \"PntEntry\" on \"PteID\" = \"PtiRefID\" left join "
    "\"Muniments\" on \"MunID\" = \"PteMuniment\" left join \"QueData\" on \"QedID\" = \"PteQueData\" left join "
    "\"viewPatients\" aa on aa.\"ElmID\" = \"PteAccount\" left join \"viewDoctors\" dd on dd.\"ElmID\" = "
    "\"PteDoctor\" left join \"viewClinics\" cc on cc.\"ElmID\" = \"PteClinic\" where true order by \"PteDate\", "
    "\"PteID\"";

void ReadThroughPsql() {
    benchPostgre::Psql(Firm(), {"-o", "/dev/null", "-c", kEntriesSQL});
}

void Compared() {
    static const bool compared = [] {
        ReadGrid();
        TmedPatientEntryGrid& grid = Grid();
        const Integer rows = grid.RowCount();
        Currency balances;
        for (Integer row = 0; row < rows; ++row) {
            grid.SetActiveRow(row);
            balances += grid.BalanceCol->AsCurrency();
        }
        const std::string peerRows =
            benchPostgre::PsqlFirstLine(Firm(), std::string("select count(*) from (") + kEntriesSQL + ") q");
        const std::string peerBalances = benchPostgre::PsqlFirstLine(
            Firm(), std::string("select sum(coalesce(\"Debit\", 0) - coalesce(\"Credit\", 0))::numeric(19, 4) from (") +
                        kEntriesSQL + ") q");
        const std::string ours = rtl::CurrToStrF(balances, ffFixed, 4);
        if (rows != kPatients || peerRows != N(rows) || peerBalances != ours)
            throw std::runtime_error("the grid shows " + N(rows) + " patients owing " + ours + "; psql " + peerRows +
                                     " owing " + peerBalances);
        std::printf("the grid and psql agree on %d patients present owing %s\n", rows, ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_medPatientEntryGridRead(benchmark::State& State) {
    benchMedical::Measure(State, &Compared, &ReadGrid, kPatients);
}

void BM_PsqlPatientEntries(benchmark::State& State) {
    benchMedical::Measure(State, &Compared, &ReadThroughPsql, kPatients);
}

BENCHMARK(BM_medPatientEntryGridRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PsqlPatientEntries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return benchMedical::Main(
        argc, argv, "medEntries_bench",
        {{"BM_medPatientEntryGridRead/iterations:20/real_time", "BM_PsqlPatientEntries/iterations:20/real_time"}});
}
