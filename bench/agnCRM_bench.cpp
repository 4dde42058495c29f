// Links: agendary
// Two agenda lists over a firm database made from the schema projects, each
// beside psql running the same select in the same run:
//   - the CRM list of a user without the admin flag (TagnAgent.EnumUserCRMs:
//     his marks read from viewCrmMarks, the visibility group built from them,
//     the rows of viewCrmData as JSON) over 100,000 CRM items of five users,
//     of which he sees what he made and what two marks' user sets give him;
//   - the waiting numbers per queue item (TagnAgent.CurrentQueWaitingCount:
//     the array sized to the items, the uncalled numbers counted per item)
//     over 1,000,000 drawn numbers of 40 items, every other one called.
// Before timing, each side's answer is compared with psql's; the ratios at
// the end are psql's time over the library's (above 1: the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/agnCRM_bench.sh starts a cluster and runs this.

#include "modules/agenda/agnClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/sql/prmSQL.h"

#include "bench/benchFirm.h"
#include "bench/benchSession.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kCrmItems = 100000;
constexpr int kNumbers = 1000000;
constexpr int kQueItems = 40;
constexpr const char* kDatabase = "kv_bench_agenda_crm";
constexpr const char* kPassword = "bench-password";
// The statement the waiting counts run (the agent's, written out for psql).
constexpr const char* kWaitingSQL = "select \"QedItem\", count(*) as \"QueCount\" from \"QueData\" left join "
                                    "\"QueCalls\" on \"QecData\" = \"QedID\" where \"QecID\" is null group by "
                                    "\"QedItem\"";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchFirm::CreateFirmDatabase(kDatabase);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") "
            "values (500, 'مندوب المبيعات', 'crm', false, '" +
            vqeSessions::HashPassword(kPassword) +
            "'), (501, 'مستخدم ٢', 'u501', false, null), (502, 'مستخدم ٣', 'u502', false, null), (503, 'مستخدم ٤', "
            "'u503', false, null), (504, 'مستخدم ٥', 'u504', false, null)");
        run("insert into \"Sessions\" (\"SesID\", \"SesUser\") select 9000 + u, u from generate_series(500, 504) u");
        run("insert into \"CrmUsers\" (\"CrmuID\", \"CrmuName\", \"CrmuItems\") values (1, 'فريق الرياض', "
            "'{\"500\": [501, 502], \"503\": [503]}'), (2, 'فريق جدة', '{\"500\": [504]}')");
        run("insert into \"CrmMarks\" (\"CrmkID\", \"CrmkName\", \"CrmkColor\", \"CrmkIsState\", \"CrmkIsFinal\", "
            "\"CrmkUsers\") values (1, 'زيارة', 255, false, false, 1), (2, 'اتصال', 65280, false, false, 2), (3, "
            "'عرض سعر', 16711680, false, false, null), (4, 'منجز', 1, true, true, null), (5, 'جار', 2, true, false, "
            "null)");
        run("set session_replication_role = replica; insert into \"Contacts\" (\"ElmID\", \"ElmName\") select 100 + "
            "c, 'جهة رقم ' || c from generate_series(1, 2000) c");
        run("insert into \"CrmData\" (\"CrmdID\", \"CrmdParent\", \"CrmdSession\", \"CrmdMark\", \"CrmdUser\", "
            "\"CrmdTitle\", \"CrmdContact\", \"CrmdFromDate\", \"CrmdToDate\", \"CrmdNote\") select 5000000000 + i, 0, "
            "9000 + 500 + i % 5, 1 + i % 3, 500 + (i * 7) % 5, 'متابعة العميل رقم ' || i, 101 + i % 2000, timestamp "
            "'2023-01-01' + i * interval '17 minutes', timestamp '2023-01-01' + i * interval '17 minutes' + interval "
            "'1 hour', 'ملاحظة ' || i from generate_series(1, " +
            std::to_string(kCrmItems) + ") i");
        run("insert into \"CrmdStates\" (\"CmstData\", \"CmstMark\", \"CmstNote\") select 5000000000 + i, 4 + i % 2, "
            "'حالة' from generate_series(1, " +
            std::to_string(kCrmItems) + ", 3) i");
        run("insert into \"QueItems\" (\"QtmID\", \"QtmName\") select q, 'شباك ' || q from generate_series(1, " +
            std::to_string(kQueItems) + ") q");
        run("set session_replication_role = replica; insert into \"QueData\" (\"QedID\", \"QedItem\", \"QedTerminal\", "
            "\"QedNumber\") select 7000000000 + i, 1 + i % " +
            std::to_string(kQueItems) + ", 1, 'A' || i from generate_series(1, " + std::to_string(kNumbers) +
            ") i; insert into \"QueCalls\" (\"QecID\", \"QecData\") select 8000000000 + i, 7000000000 + i from "
            "generate_series(2, " +
            std::to_string(kNumbers) + ", 2) i");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static std::unique_ptr<TvqeSession> session = [] {
        Fill();
        auto made = benchSession::LogIn(kDatabase, "crm", kPassword);
        if (agnAgent() == nullptr) throw std::runtime_error("The agenda agent is not open");
        return made;
    }();
    return *session;
}

// --- the CRM list

// The list through the agent; its ids when vIDs is given; the count.
Int64 CrmList(std::vector<Int64>* vIDs) {
    (void)Session();
    const std::unique_ptr<TDON_Array> items = agnAgent()->EnumUserCRMs(TManagedParams());
    if (vIDs != nullptr)
        for (Int64 i = 0; i < items->Count(); ++i)
            if (const auto* item = dynamic_cast<const TDON_Object*>(items->Item(i)))
                vIDs->push_back(std::stoll(agnElements::ParamText(TManagedParams(*item), "CrmdID")));
    return items->Count();
}

std::string CrmSQL() {
    (void)Session();
    return agnAgent()->GatherUserCRMs(TManagedParams(), agnAgent()->EnumCRMMarks()).MakeSelectSQL().str();
}

// The first column of psql's run of the select, in its order.
std::vector<std::string> PeerColumn(const std::string& vSQL) {
    return benchPostgre::PsqlLines(benchPostgre::DatabaseInfo(kDatabase), vSQL);
}

Int64 CrmCompared() {
    static const Int64 rows = [] {
        std::vector<Int64> ours;
        const Int64 count = CrmList(&ours);
        std::vector<Int64> peer;
        for (const std::string& line : PeerColumn("select \"CrmdID\" from (" + CrmSQL() + ") p"))
            peer.push_back(std::stoll(line));
        if (count == 0 || count == kCrmItems) throw std::runtime_error("the CRM list sees " + std::to_string(count));
        if (ours != peer)
            throw std::runtime_error("the CRM list and psql differ: " + std::to_string(ours.size()) + " / " +
                                     std::to_string(peer.size()) + " rows");
        std::printf("the CRM list and psql agree on %lld of %d items\n", static_cast<long long>(count), kCrmItems);
        return count;
    }();
    return rows;
}

// --- the waiting counts

Int64 WaitingTotal(const TKeyArray& vCounts) {
    Int64 total = 0;
    for (const TKeyRec& entry : vCounts)
        total += entry.Data;
    return total;
}

Int64 WaitingCompared() {
    static const Int64 total = [] {
        (void)Session();
        const TKeyArray counts = agnAgent()->CurrentQueWaitingCount();
        Int64 peer = 0;
        for (const std::string& line : PeerColumn(std::string("select \"QueCount\" from (") + kWaitingSQL + ") p"))
            peer += std::stoll(line);
        const Int64 ours = WaitingTotal(counts);
        if (Integer(counts.size()) != kQueItems + 1 || ours != kNumbers / 2 || ours != peer)
            throw std::runtime_error("the waiting counts and psql differ: " + std::to_string(ours) + " / " +
                                     std::to_string(peer));
        std::printf("the waiting counts and psql agree on %lld waiting numbers\n", static_cast<long long>(ours));
        return ours;
    }();
    return total;
}

void BM_EnumUserCRMs(benchmark::State& State) {
    const Int64 expected = CrmCompared();
    for (auto _ : State)
        if (CrmList(nullptr) != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlUserCRMs(benchmark::State& State) {
    const Int64 expected = CrmCompared();
    const std::string sql = CrmSQL();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_CurrentQueWaitingCount(benchmark::State& State) {
    const Int64 expected = WaitingCompared();
    for (auto _ : State)
        if (WaitingTotal(agnAgent()->CurrentQueWaitingCount()) != expected) State.SkipWithError("the count changed");
    State.SetItemsProcessed(State.iterations() * kNumbers);
}

void BM_PsqlQueWaitingCount(benchmark::State& State) {
    (void)WaitingCompared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-c", kWaitingSQL});
    State.SetItemsProcessed(State.iterations() * kNumbers);
}

BENCHMARK(BM_EnumUserCRMs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlUserCRMs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurrentQueWaitingCount)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlQueWaitingCount)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "agnCRM_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_EnumUserCRMs/iterations:5/real_time", "BM_PsqlUserCRMs/iterations:5/real_time"},
         {"BM_CurrentQueWaitingCount/iterations:5/real_time", "BM_PsqlQueWaitingCount/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
}
