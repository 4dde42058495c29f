// Links: dbframe
// Bringing 10,000 new master rows of (text, numeric(18,4), int, timestamp)
// to a slave, in one run, on one cluster, two ways:
//   - a replication run: the master's 10,000 logged inserts read from its
//     "SyncLogs" and applied one by one (each row read by its sync id on the
//     master and written to the slave), the run registered on both sides;
//   - the peer: one INSERT ... SELECT on the slave reading the same 10,000
//     rows from the master through dblink.
// Items per second are changes (rows) applied per second. The ratio at the
// end is the peer's time over ours (above 1: the run is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the dblink extension;
// bench/prmSyncManager_bench.sh starts a cluster and runs this.

#include "framework/database/PGScriptor.h"
#include "framework/database/prmSyncManager.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

constexpr int kRows = 10000;
constexpr const char* kMaster = "kv_bench_sync";
constexpr const char* kSlave = "kv_bench_sync_slave";

// The one-table project in a folder of its own.
const std::string& ProjectFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/kv_bench_sync_XXXXXX";
        const std::string dir = ::mkdtemp(pattern);
        auto database = rtl::New<TprmSQLItem>();
        database->SetName("Bench");
        database->SetClassing("Database");
        database->SetGuid("{D0000000-0000-0000-0000-000000000001}");
        database->Add("dblink", "Extension", "{D0000000-0000-0000-0000-0000000000E1}", 0, "");
        database->Add("procGetVar", "Procedure", "{D0000000-0000-0000-0000-0000000000F1}", 0,
                      "create or replace function procGetVar(vName varchar) returns varchar as $$\r\n"
                      "  select nullif(current_setting('globals.' || vName, true), '')\r\n"
                      "$$ language sql;");
        TprmSQLItem* table = database->Add("Rows", "Table", "{D0000000-0000-0000-0000-000000000010}", 0,
                                           "Prefix=Row\rSyncClass=Plain\rSyncKeyFld=RowID");
        table->Add("ID", "Field", "{D0000000-0000-0000-0000-000000000011}", 0,
                   "DataType=integer\rPrimary=True\rAutoInc=True");
        table->Add("Name", "Field", "{D0000000-0000-0000-0000-000000000012}", 0, "DataType=text");
        table->Add("Amount", "Field", "{D0000000-0000-0000-0000-000000000013}", 0, "DataType=numeric(18,4)");
        table->Add("Quantity", "Field", "{D0000000-0000-0000-0000-000000000014}", 0, "DataType=int");
        table->Add("Stamp", "Field", "{D0000000-0000-0000-0000-000000000015}", 0, "DataType=timestamp");
        // A replicating firm indexes the columns rows are found by.
        table->Add("IdxRowsSyncID", "Index", "{D0000000-0000-0000-0000-000000000016}", 0,
                   "[Script]\rcreate index IdxRowsSyncID on \"Rows\" (\"RowSyncID\");");
        table->Add("IdxRowsSyncMaster", "Index", "{D0000000-0000-0000-0000-000000000017}", 0,
                   "[Script]\rcreate index IdxRowsSyncMaster on \"Rows\" (\"RowSyncMaster\");");
        database->SetVersion(1);
        database->Save(dir + "/Bench.psq");
        return dir;
    }();
    return folder;
}

// Sets the session variables the replication triggers read.
class TBenchManager : public TDBSyncManager {
public:
    using TDBSyncManager::TDBSyncManager;

protected:
    void DoSetVariable(TkvcSQLTransaction& vTransaction, const std::string& vName, const std::string& vValue) override {
        dynamic_cast<TprmPGConnection&>(*vTransaction.Connection()).SetVariable(vName, vValue);
    }
    void DoStartSync() override {
        SetVariable(*SrcTrans(), "Syncing", "1");
        SetVariable(*DstTrans(), "Syncing", "1");
    }
};

class TBenchScriptor : public TPGScriptor {
protected:
    TDBSyncManagerClass DoGetSyncManagerClass() override { return ::SyncManagerClass<TBenchManager>(); }
};

std::unique_ptr<TBenchScriptor> Scriptor() {
    const std::string info = benchPostgre::ClusterInfo();
    std::unique_ptr<TBenchScriptor> scriptor = rtl::New<TBenchScriptor>();
    const auto set = [&](const char* Name, const std::string& Value) {
        scriptor->Params()->AddValue(Name, TValue::From(Value));
    };
    set("DBHost", benchPostgre::InfoValue(info, "host"));
    set("DBPort", benchPostgre::InfoValue(info, "port"));
    set("DBUserName", benchPostgre::InfoValue(info, "user"));
    set("DBSlaveHost", benchPostgre::InfoValue(info, "host"));
    set("DBSlavePort", benchPostgre::InfoValue(info, "port"));
    set("DBSlaveUserName", benchPostgre::InfoValue(info, "user"));
    scriptor->EnumFiles(ProjectFolder());
    return scriptor;
}

// 10,000 inserts on the master, each logged by its trigger.
void InsertOnMaster() {
    benchPostgre::Psql(benchPostgre::DatabaseInfo(kMaster),
                       {"-c", "insert into \"Rows\" (\"RowName\", \"RowAmount\", \"RowQuantity\", \"RowStamp\") "
                              "select 'customer no. ' || i, i * 1.2345 + 0.6789, i % 1000, "
                              "timestamp '2024-01-01' + i * interval '1 second' from generate_series(1, " +
                                  std::to_string(kRows) + ") i"});
}

// The master and its slave, made once.
void Prepare() {
    static const bool prepared = [] {
        prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
        const std::string maintenance = benchPostgre::ClusterInfo();
        for (const char* name : {kSlave, kMaster})
            benchPostgre::Psql(maintenance, {"-c", std::string("drop database if exists ") + name});
        if (!Scriptor()->Execute(kMaster, {}, eaCreateMaster, {})) throw std::runtime_error("cannot create the master");
        // Rows for the peer to copy, which the slave is made with.
        InsertOnMaster();
        if (!Scriptor()->CreateSlaveDB(kMaster, kSlave)) throw std::runtime_error("cannot create the slave");
        return true;
    }();
    (void)prepared;
}

void BM_SyncRun(benchmark::State& State) {
    Prepare();
    for (auto _ : State) {
        State.PauseTiming();
        InsertOnMaster();
        std::unique_ptr<TBenchScriptor> scriptor = Scriptor();
        scriptor->Params()->AddValue("DBName", TValue::From(std::string(kSlave)));
        {
            std::unique_ptr<TkvcSQLConnection> connection = scriptor->CreateConnection();
            connection->SetResource(kSlave);
            connection->Connect();
            std::unique_ptr<TkvcSQLTransaction> transaction = scriptor->CreateTransaction(*connection);
            prmSyncManager::ReadMasterParams(*scriptor, *transaction);
        }
        State.ResumeTiming();
        if (!scriptor->Sync()) State.SkipWithError("the run failed");
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

// The newest 10,000 master rows copied into the slave inside the server; the
// peer writes nothing on the master, so every run above has its own 10,000.
void BM_DblinkInsertSelect(benchmark::State& State) {
    Prepare();
    const std::string info = benchPostgre::ClusterInfo();
    const std::string source = "host=" + benchPostgre::InfoValue(info, "host") +
                               " port=" + benchPostgre::InfoValue(info, "port") +
                               " user=" + benchPostgre::InfoValue(info, "user") + " dbname=" + kMaster;
    const std::string copy =
        "select set_config('globals.Syncing', '1', false); "
        "insert into \"Rows\" (\"RowName\", \"RowAmount\", \"RowQuantity\", \"RowStamp\", \"RowSyncMaster\") "
        "select * from dblink('" +
        source +
        "', 'select \"RowName\", \"RowAmount\", \"RowQuantity\", \"RowStamp\", \"RowSyncID\" from \"Rows\" "
        "order by \"RowID\" desc limit " +
        std::to_string(kRows) + "') as t(n text, a numeric(18,4), q int, s timestamp, id bigint)";
    for (auto _ : State)
        benchPostgre::Psql(benchPostgre::DatabaseInfo(kSlave), {"-c", copy});
    State.SetItemsProcessed(State.iterations() * kRows);
}

BENCHMARK(BM_SyncRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DblinkInsertSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "prmSyncManager_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    // Wall time: both sides work in the server processes.
    return benchRatio::RunAndCompare(
        argc, argv, {{"BM_SyncRun/iterations:1/real_time", "BM_DblinkInsertSelect/iterations:1/real_time"}},
        benchRatio::TTimeKind::Real);
}
