// Links: agendary
// The SMS report (TrepSMSs) over 1,000,000 SMS rows of 2,000 contacts, run
// by the report engine to the end of its detail section (every row's cells
// made: the message, the number, the dates, the contact's name from the
// contacts cache), beside psql running the report's own select in the same
// run. Before timing, the report's SMS ids are compared with psql's; the
// ratio at the end is psql's time over the report's (above 1: the report is
// faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/agnReports_bench.sh starts a cluster and runs this.

#include "modules/agenda/agnReports.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchReport.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kSMSs = 1000000;
constexpr const char* kDatabase = "kv_bench_agenda_reports";
constexpr const char* kPassword = "bench-password";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchFirm::CreateFirmDatabase(kDatabase);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrIsAdmin\", "
            "\"UsrPassword\") values (500, 'مدير الرسائل', 'sms', false, true, '" +
            vqeSessions::HashPassword(kPassword) + "')");
        run("set session_replication_role = replica; insert into \"Contacts\" (\"ElmID\", \"ElmName\", \"ElmCode\") "
            "select 100 + c, 'جهة رقم ' || c, c::text from generate_series(1, 2000) c");
        run("set session_replication_role = replica; insert into \"SMSs\" (\"SmsID\", \"SmsContact\", \"SmsNumber\", "
            "\"SmsMessage\", \"SmsIsSent\", \"SmsIsAuto\", \"SmsCreateDate\", \"SmsSendDate\") select 4000000000 + i, "
            "101 + i % 2000, '+9665' || lpad(i::text, 8, '0'), 'موعدك غدا الساعة ' || (i % 12) || ' في العيادة رقم "
            "' || i, i % 3 = 0, i % 2 = 0, timestamp '2024-01-01' + i * interval '30 seconds', timestamp "
            "'2024-01-01' + i * interval '30 seconds' + interval '1 minute' from generate_series(1, " +
            std::to_string(kSMSs) + ") i");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

// The clerk's session, the first of the core's list, where reports find it.
TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        TvqeSession& made = benchSession::Registered(benchSession::LogIn(kDatabase, "sms", kPassword));
        if (agnAgent() == nullptr) throw std::runtime_error("The agenda agent is not open");
        return made;
    }();
    return session;
}

std::string ReportSQL() {
    (void)Session();
    return rtl::New<TrepSMSs>(prmClasses::MakeParams())->MakeSQL();
}

// The report's SMS ids in row order when vIDs is given; the number of rows.
Int64 Report(std::vector<std::string>* vIDs) {
    (void)Session();
    auto report = rtl::New<TrepSMSs>(prmClasses::MakeParams());
    report->Prepare();
    return benchReport::GenerateDetail(*report, {"SmsID", "SmsNumber", "SmsMessage", "SmsIsSent", "SmsCreateDate", "SmsSendDate", "CntName"}, "SmsID", vIDs);
}

Int64 Compared() {
    static const Int64 rows = [] {
        std::vector<std::string> ours;
        const Int64 count = Report(&ours);
        const std::vector<std::string> peer = benchPostgre::PsqlLines(
            benchPostgre::DatabaseInfo(kDatabase), "select \"SmsID\" from (" + ReportSQL() + ") p");
        if (count != kSMSs) throw std::runtime_error("the report has " + std::to_string(count) + " rows");
        if (ours != peer) throw std::runtime_error("the report and psql differ");
        std::printf("the SMS report and psql agree on %lld rows\n", static_cast<long long>(count));
        return count;
    }();
    return rows;
}

void BM_SMSsReport(benchmark::State& State) {
    const Int64 expected = Compared();
    for (auto _ : State)
        if (Report(nullptr) != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlSMSsReport(benchmark::State& State) {
    const Int64 expected = Compared();
    const std::string sql = ReportSQL();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

BENCHMARK(BM_SMSsReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlSMSsReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "agnReports_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_SMSsReport/iterations:3/real_time", "BM_PsqlSMSsReport/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
