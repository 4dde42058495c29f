// Links: syncdesk
// The own POS synchroniser's materials export of 20,000 barcodes (10,000
// materials of two barcodes, each at a retail price) to one point "vqtill"
// (a Firebird database behind a data server on 127.0.0.2), two ways each:
//
// Full (the point holds no materials):
//   - through the synchroniser: an elements run (TvqposSyncer::ExecVqpos,
//     csiElements): the barcodes refreshed, each row's digest computed with
//     its prices, every active row written as one "update or insert"
//     statement of the point's script, the active ids written, run through
//     the data server;
//   - isql-fb running the same upsert script (the statements of the rows the
//     point holds after the synchroniser's run) on the point's server.
// Incremental (the point holds every row, nothing changed in the firm):
//   - the synchroniser's elements run: the point's digests read once, every
//     row's digest computed, no statement written;
//   - isql-fb running the whole upsert script again, as an export without
//     the digests would.
// Before timing, the point's rows after isql-fb's script are compared with
// those after the synchroniser's run. Between iterations of the full runs
// the point's materials are deleted (not timed).
//
// The ratios at the end are isql-fb's time over the synchroniser's (above
// 1: the synchroniser is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG), a Firebird server program (the tests'
// kvctest::TFBServer finds it), isql-fb and vqdataserver beside this
// program; bench/vqposExport_bench.sh starts a cluster and runs this.

#include "modules/datasync/syncers/vqposSyncUtils.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/dataserver/vqdsDB.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "bench/benchDataSync.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <filesystem>
#include <string>

// The data server beside this program.
#define KV_DATASERVER (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vqdataserver").string()
#include "core/dataserver/tests/vqdsServerTesting.h"
#undef KV_DATASERVER

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"
// The tests' temporary folders (which the Firebird server and the data
// server of the tests keep theirs in), compiled here: a benchmark links no
// test library.
#include "testing/kvTempDir.cpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_vqposexport";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr const char* kHost = "127.0.0.2";
constexpr int kMaterials = 10000;
constexpr int kBarcodes = 2 * kMaterials;

// The point database's objects an elements run reads and writes.
const char* const kPointSchema[] = {
    "create table \"Registry\" (\"RegGuid\" varchar(40) not null, \"RegData\" bigint not null, \"RegName\" "
    "varchar(60) not null, \"RegValue\" blob sub_type text, primary key (\"RegGuid\", \"RegData\", \"RegName\"))",
    "create table \"Tickets\" (\"TckID\" integer not null primary key, \"TckOpen\" boolean)",
    "create view \"viewOpenTickets\" as select * from \"Tickets\" where \"TckOpen\"",
    "create procedure \"fnloginSync\" (\"ElementsID\" bigint, \"DataID\" bigint) as begin end",
    "create table \"AccDelivers\" (\"AdlvID\" integer not null primary key, \"AdlvCode\" varchar(20), \"AdlvPhone\" "
    "varchar(20), \"AdlvName\" varchar(100), \"AdlvAddress\" varchar(200), \"AdlvLocation\" varchar(100), "
    "\"AdlvNote\" varchar(200))",
    "create table \"Bookings\" (\"BokID\" bigint not null primary key, \"BokReserved\" boolean, \"BokName\" "
    "varchar(100), \"BokCode\" varchar(20), \"BokResource\" varchar(100), \"BokItems\" blob sub_type text, "
    "\"BokCount\" integer, \"BokElement\" integer, \"BokNumberPrefix\" varchar(20), \"BokFromDate\" timestamp, "
    "\"BokToDate\" timestamp, \"BokInactive\" smallint, \"BokNote\" varchar(200))",
    "create table \"Points\" (\"PntID\" integer not null primary key, \"PntName\" varchar(100), \"PntCode\" "
    "varchar(20), \"PntFromNumber\" bigint, \"PntToNumber\" bigint, \"PntOptions\" blob sub_type text)",
    "create table \"Rules\" (\"RulID\" integer not null primary key, \"RulName\" varchar(100), \"RulGrants\" blob "
    "sub_type text)",
    "create table \"Users\" (\"UsrID\" integer not null primary key, \"UsrName\" varchar(100), \"UsrCode\" "
    "varchar(20), \"UsrIsAdmin\" smallint, \"UsrRule\" integer, \"UsrOptions\" blob sub_type text)",
    "create table \"Accounts\" (\"AccID\" integer not null primary key, \"AccName\" varchar(100), \"AccCode\" "
    "varchar(20), \"AccEdscData\" blob sub_type text, \"AccIsCustomer\" smallint default 0, \"AccIsDealer\" smallint "
    "default 0, \"AccIsExpense\" smallint default 0, \"AccIsRevenue\" smallint default 0)",
    "create table \"PayMuniments\" (\"PmunID\" integer not null primary key, \"PmunName\" varchar(100), \"PmunCode\" "
    "varchar(20), \"PmunMuniment\" integer, \"PmunDirection\" integer, \"PmunIsBank\" smallint, "
    "\"PmunCommissionRate\" double precision, \"PmunSyncID\" bigint)",
    "create table \"Currencies\" (\"CurID\" integer not null primary key, \"CurName\" varchar(60), \"CurCode\" "
    "varchar(10), \"CurPartName\" varchar(60), \"CurPartValue\" integer, \"CurEqu\" double precision)",
    "create table \"Units\" (\"UntID\" integer not null primary key, \"UntName\" varchar(60))",
    "create table \"MatGroups\" (\"MgrpID\" integer not null primary key, \"MgrpName\" varchar(100), "
    "\"MgrpForeColor\" integer, \"MgrpBackColor\" integer, \"MgrpIsMatGroup\" smallint, \"MgrpIsPrinterGroup\" "
    "smallint)",
    "create table \"MgrpItems\" (\"MptmMaster\" integer, \"MptmMaterial\" integer)",
    "create table \"Modifiers\" (\"ModiID\" integer not null primary key, \"ModiName\" varchar(100), \"ModiQnt\" "
    "numeric(18,4), \"ModiPrice\" numeric(18,4), \"ModiMaterials\" varchar(1000))",
    "create table \"MatPrinters\" (\"MpntID\" integer not null primary key, \"MpntName\" varchar(100), \"MpntGroup\" "
    "integer)",
    "create table \"Offers\" (\"OfrID\" bigint not null primary key, \"OfrName\" varchar(100), \"OfrFromDate\" "
    "date, \"OfrToDate\" date, \"OfrInActive\" smallint, \"OfrData\" blob sub_type text)",
    "create table \"Tables\" (\"TblID\" integer not null primary key, \"TblName\" varchar(100), \"TblCode\" "
    "varchar(20), \"TblInActive\" smallint)",
    "create table \"Materials\" (\"MatID\" integer not null primary key, \"MatName\" varchar(200), \"MatCode\" "
    "varchar(60), \"MatForeignName\" varchar(200), \"MatUnitName\" varchar(60), \"MatPrice\" numeric(18,4), "
    "\"MatMinPrice\" numeric(18,4), \"MatGroup\" integer, \"MatPosition\" integer, \"MatNote\" varchar(200), "
    "\"MatTaxRate\" numeric(18,4), \"MatTaxes\" varchar(200), \"MatDiscount\" numeric(18,4), \"MatHash\" varchar(40))",
    "insert into \"Registry\" values ('System', 0, 'PosCode', 'P1')",
    "insert into \"Registry\" values ('System', 0, 'Currency', '1')",
};

struct TPoint {
    std::unique_ptr<kvctest::TFBServer> Server;
    std::unique_ptr<TkvcFBConnection> Direct;
    std::unique_ptr<vqdstest::THost> Host;
    std::string Script; // the upsert script file of isql-fb
    kvtest::TempDir Dir;
};

TPoint& Point() {
    static TPoint point;
    return point;
}

// The first column of the point's first row, as text.
std::string PointText(const std::string& vSQL) {
    auto transaction = Point().Direct->CreateTransaction();
    transaction->Start();
    auto command = transaction->CreateCommand(vSQL);
    const std::string value = command->Execute(true) ? command->Fields()->Items(0)->GetAsString() : std::string();
    command.reset();
    transaction->Commit();
    return value;
}

// What the point's materials hold: rows, prices and a digest of every row.
std::string PointRows() {
    return PointText("select count(*) || ' rows, ' || coalesce(sum(\"MatPrice\"), 0) || ' in prices, digest ' || "
                     "coalesce(sum(mod(hash(\"MatID\" || '|' || \"MatName\" || '|' || \"MatCode\" || '|' || "
                     "coalesce(\"MatUnitName\", '') || '|' || \"MatPrice\" || '|' || \"MatMinPrice\" || '|' || "
                     "coalesce(\"MatTaxRate\", -1) || '|' || coalesce(\"MatDiscount\", -1) || '|' || \"MatHash\"), "
                     "1000000007)), 0) from \"Materials\"");
}

void DeletePointMaterials() {
    Point().Direct->Execute("delete from \"Materials\"");
}

// The point's rows as the upsert statements of the export, one a line.
void WriteScript() {
    TPoint& point = Point();
    point.Script = point.Dir.File("materials.sql");
    std::ofstream out(point.Script, std::ios::binary);
    out << "set names UTF8;\nconnect '127.0.0.1/" << point.Server->Port() << ":"
        << point.Server->DatabasePath("vqtill.fdb") << "';\nset autoddl off;\nset transaction read committed "
        << "record_version no wait;\n";
    const auto literal = [](const std::string& vColumn) {
        return "coalesce('''' || replace(\"" + vColumn + "\", '''', '''''') || '''', 'null')";
    };
    const auto number = [](const std::string& vColumn) { return "coalesce(\"" + vColumn + "\" || '', 'null')"; };
    auto transaction = point.Direct->CreateTransaction();
    transaction->Start();
    auto command = transaction->CreateCommand(
        "select 'update or insert into \"Materials\" (\"MatID\", \"MatName\", \"MatCode\", \"MatForeignName\", "
        "\"MatUnitName\", \"MatPrice\", \"MatMinPrice\", \"MatGroup\", \"MatPosition\", \"MatNote\", \"MatTaxRate\", "
        "\"MatTaxes\", \"MatDiscount\", \"MatHash\") values (' || \"MatID\" || ', ' || " + literal("MatName") +
        " || ', ' || " + literal("MatCode") + " || ', ' || " + literal("MatForeignName") + " || ', ' || " +
        literal("MatUnitName") + " || ', ' || " + number("MatPrice") + " || ', ' || " + number("MatMinPrice") +
        " || ', null, ' || " + number("MatPosition") + " || ', null, ' || " + number("MatTaxRate") + " || ', ' || " +
        literal("MatTaxes") + " || ', ' || " + number("MatDiscount") + " || ', ' || " + literal("MatHash") +
        " || ') matching (\"MatID\");' from \"Materials\" order by \"MatID\"");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        out << command->Fields()->Items(0)->GetAsString() << "\n";
    command.reset();
    transaction->Commit();
    out << "commit;\n";
}

void Isql() {
    benchPostgre::Run({"isql-fb", "-q", "-b", "-i", Point().Script});
}

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1) on conflict do "
            "nothing");
        run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة')");
        run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (1, 'سعر التجزئة')");
        run("insert into \"Materials\" (\"ElmID\", \"ElmName\") select n, 'مادة ''" "رقم'' ' || n from "
            "generate_series(1, " + std::to_string(kMaterials) + ") n");
        run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", \"MbrPrice\") "
            "select n / 2 + 1, n % 2, '628' || lpad(n::text, 10, '0'), 50, 9.5 from generate_series(0, " +
            std::to_string(kBarcodes - 1) + ") n");
        run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") select n, 1, 50, "
            "11.25 + (n % 100) * 0.0125 from generate_series(1, " + std::to_string(kMaterials) + ") n");
        TPoint& point = Point();
        point.Server = std::make_unique<kvctest::TFBServer>(std::vector<kvctest::TFBAlias>{{"vqtill", "vqtill.fdb"}});
        if (!point.Server->Ready()) throw std::runtime_error("no Firebird server could be started");
        point.Direct = rtl::New<TkvcFBConnection>();
        point.Direct->SetHost("127.0.0.1");
        point.Direct->SetPort(point.Server->Port());
        point.Direct->SetUserName("SYSDBA");
        point.Direct->SetPassword(point.Server->Password);
        point.Direct->CreateDatabase(point.Server->DatabasePath("vqtill.fdb"), false);
        point.Direct->SetResource(point.Server->DatabasePath("vqtill.fdb"));
        point.Direct->Connect();
        for (const char* sql : kPointSchema)
            point.Direct->Execute(sql);
        point.Host = std::make_unique<vqdstest::THost>("Bind=" + std::string(kHost) + "\nFBHost=127.0.0.1/" +
                                                       point.Server->Port() + "\n");
        if (point.Host->Port <= 0) throw std::runtime_error("the data server did not start");
        run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposCode\", \"VqposHost\", \"VqposParent\", "
            "\"VqposCur\", \"VqposSalePrice\") values (1, 'فرع العليا', 'P1', '" + std::string(kHost) + "', 0, 1, 1)");
        vqdsClients::SetSecret(vqdstest::Secret);
        vqfxSyncClasses::SetFBLogin("SYSDBA", point.Server->Password);
        vqfxSyncClasses::SetDataServerPort(std::to_string(point.Host->Port));
        // isql-fb logs in from its environment, never its command line.
        ::setenv("ISC_USER", "SYSDBA", 1);
        ::setenv("ISC_PASSWORD", point.Server->Password.c_str(), 1);
        return true;
    }();
    (void)filled;
}

void Session() {
    static const bool made = [] {
        Fill();
        (void)benchDataSync::LogInWithStock(kDatabase, kAdmin, kPassword);
        return true;
    }();
    (void)made;
}

void Export() {
    TvqposSyncer syncer;
    (void)syncer.ExecVqpos({csiElements});
}

// The synchroniser's rows and isql-fb's, compared once before timing.
void Compared() {
    static const bool compared = [] {
        Session();
        DeletePointMaterials();
        Export();
        const std::string ours = PointRows();
        if (ours.rfind(std::to_string(kBarcodes) + " rows", 0) != 0)
            throw std::runtime_error("the export wrote " + ours + ", not every barcode");
        WriteScript();
        DeletePointMaterials();
        Isql();
        benchPostgre::RequireSameRows(PointRows() == ours, "vqposExport", "isql-fb's script", ours, PointRows());
        std::printf("the export and isql-fb's script leave the same rows: %s\n", ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_SyncerFull(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        State.PauseTiming();
        DeletePointMaterials();
        State.ResumeTiming();
        Export();
    }
    State.SetItemsProcessed(State.iterations() * kBarcodes);
}

void BM_IsqlFull(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        State.PauseTiming();
        DeletePointMaterials();
        State.ResumeTiming();
        Isql();
    }
    State.SetItemsProcessed(State.iterations() * kBarcodes);
}

void BM_SyncerIncremental(benchmark::State& State) {
    Compared();
    Export();
    for (auto _ : State)
        Export();
    State.SetItemsProcessed(State.iterations() * kBarcodes);
}

void BM_IsqlIncremental(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        Isql();
    State.SetItemsProcessed(State.iterations() * kBarcodes);
}

BENCHMARK(BM_SyncerFull)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_IsqlFull)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SyncerIncremental)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_IsqlIncremental)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqposExport_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    // The point's login settings go to a settings store of the run's own.
    const kvtest::ScopedUserFolders folders;
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_SyncerFull/iterations:3/real_time", "BM_IsqlFull/iterations:3/real_time"},
         {"BM_SyncerIncremental/iterations:3/real_time", "BM_IsqlIncremental/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    Point().Direct.reset();
    Point().Host.reset();
    Point().Server.reset();
    return result;
}
