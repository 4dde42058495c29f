// Links: syncdesk
// The own POS synchroniser's day of three points, in one run, two ways each:
//
// The import into the firm's staging tables:
//   - through the synchroniser: one run (TvqposSyncer::ExecVqpos, csiData)
//     over three points "vqtill", each a Firebird database of its own
//     behind a data server of its own on 127.0.0.2, 127.0.0.3 and
//     127.0.0.4 (one port, one login): the points read at once, each its
//     code and currency checks, the bills marked and read with their lines
//     and payments; then point by point the rows staged in one statement a
//     table, the firm committed, the point's bills stamped;
//   - psql running one hand-written SQL script that inserts the same rows
//     (bills, lines and payments, in one transaction), one insert a row
//     and, as psql's best, one multi-row insert a table.
// 3 points x 2,000 bills, 8,000 lines and 6,000 payments, money of four
// decimals. Before timing, the staged totals are compared with the points'.
// Between iterations the staged rows are deleted and the points' stamps
// cleared (not timed).
//
// The posting of what was staged:
//   - through the synchroniser's posting pass (TvqposSyncer::ExecData):
//     under the posting lock, the staged bills grouped by point, day and
//     user, each group's lines summed per material, one sale bill a group
//     with its voucher and cash payment, and every staged bill stamped with
//     its bill;
//   - psql running one script that first reads what the posting reads to
//     know what to write (the pass's own three statements, their parameters
//     psql variables: the pending groups with their sums and ids, the bill
//     groups' lines summed per material, their card payments), then inserts
//     the rows the pass's own statements insert (bills, lines, vouchers,
//     payments, journals), one insert a statement of ours, the tables'
//     triggers on, so that they write their rows (costs, totals, audits,
//     journal elements), and stamps the staged bills, one update a bill, in
//     one transaction (bench/benchPosted.h);
//   - the peer as it was (BM_PsqlPostReplica): the same reads, then every
//     row the pass added, the triggers' rows among them, inserted with the
//     triggers off, and the stamps; and its writes alone
//     (BM_PsqlPostReplicaWrites).
// Before timing, the two sides' posted rows are compared. Between
// iterations the posted tables are brought back to their rows before the
// posting and the stamps cleared (not timed); each posting benchmark first
// puts back the staged rows the script was written from, which the import's
// runs among them replace.
//
// With KV_BENCH_COLD (bench/benchCold.h) the import beside the multi-row
// script and the posting beside each reading script each first run on a
// server just restarted.
//
// The ratios at the end are psql's time over the synchroniser's (above 1:
// the synchroniser is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG), a Firebird server program (the tests'
// kvctest::TFBServer finds it) and vqdataserver beside this program;
// bench/vqposSync_bench.sh starts a cluster and runs this.

#include "modules/datasync/syncers/vqposSyncUtils.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesKinds.h"

#include "framework/sql/prmSQL.h"

#include "core/dataserver/vqdsDB.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "bench/benchCold.h"
#include "bench/benchDataSync.h"
#include "bench/benchFirm.h"
#include "bench/benchPosted.h"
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
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include <sys/wait.h>

namespace {

constexpr const char* kDatabase = "kv_bench_vqpossync";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kPoints = 3;
constexpr int kBills = 2000;
const char* const kHosts[kPoints] = {"127.0.0.2", "127.0.0.3", "127.0.0.4"};

// The point database's objects the import reads and writes.
const char* const kPointSchema[] = {
    "create table \"Registry\" (\"RegGuid\" varchar(40) not null, \"RegData\" bigint not null, \"RegName\" "
    "varchar(60) not null, \"RegValue\" varchar(1000), primary key (\"RegGuid\", \"RegData\", \"RegName\"))",
    "create table \"Bills\" (\"BilID\" bigint not null primary key, \"BilDate\" timestamp, \"BilSyncID\" bigint, "
    "\"BilMuniment\" integer, \"SesUser\" integer, \"SesPoint\" integer, \"BilAccount\" integer, \"BilDealer\" "
    "integer, \"BilTable\" integer, \"BilCur\" integer, \"BilEqu\" double precision, \"BilItemsCount\" integer, "
    "\"BilItemsPreTax\" numeric(18,4), \"BilItemsTax\" numeric(18,4), \"BilItemsTotal\" numeric(18,4), "
    "\"BilOffer\" numeric(18,4), \"BilOfrTotal\" numeric(18,4), \"BilRebate\" numeric(18,4), \"BilDiscount\" "
    "numeric(18,4), \"BilTotal\" numeric(18,4), \"BilPaid\" numeric(18,4), \"BilBank\" numeric(18,4), \"BilCash\" "
    "numeric(18,4), \"BilDebt\" numeric(18,4), \"BilRound\" numeric(18,4), \"BilCommission\" numeric(18,4), "
    "\"BilNote\" varchar(200))",
    "create view \"viewBills\" as select * from \"Bills\"",
    "create table \"BilItems\" (\"BtmID\" bigint not null primary key, \"BtmBill\" bigint, \"BtmMaterial\" integer, "
    "\"BtmBarcode\" varchar(60), \"BtmQnt\" numeric(18,4), \"BtmPrice\" numeric(18,4), \"BtmTotal\" numeric(18,4), "
    "\"BtmDiscount\" numeric(18,4), \"BtmTaxRate\" numeric(18,4), \"BtmTax\" numeric(18,4), \"BtmNote\" "
    "varchar(200), \"BtmModifiers\" varchar(200))",
    "create view \"viewBilItems\" as select * from \"BilItems\"",
    "create table \"BilPayments\" (\"BpayID\" bigint not null primary key, \"BpayBill\" bigint, \"BpayMuniment\" "
    "integer, \"BpayIsBank\" boolean, \"BpayValue\" numeric(18,4), \"BpayCommission\" numeric(18,4))",
    "create view \"viewBilPayments\" as select * from \"BilPayments\"",
    "create table \"EInvoices\" (\"EinvID\" bigint not null primary key, \"EinvBill\" bigint, \"EinvUUID\" "
    "varchar(40), \"EinvNumber\" varchar(40), \"EinvRefNumber\" varchar(40), \"EinvIsStandard\" boolean, "
    "\"EinvPIH\" varchar(100), \"EinvHash\" varchar(100), \"EinvBarcode\" varchar(1000), \"EinvInvoice\" "
    "varchar(4000), \"EinvStatus\" varchar(40))",
    "create global temporary table \"TempData\" (\"TpdtGuid\" varchar(40), \"TpdtID\" bigint) on commit delete rows",
    "create table \"Tickets\" (\"TckID\" integer not null primary key, \"TckOpen\" boolean)",
    "create view \"viewOpenTickets\" as select * from \"Tickets\" where \"TckOpen\"",
    "create procedure \"fnloginSync\" (\"ElementsID\" bigint, \"DataID\" bigint) as begin end",
    "create table \"AccInfo\" (\"AcnfAccount\" integer not null primary key, \"AcnfBalance\" numeric(18,4), "
    "\"AcnfDiscount\" numeric(18,4), \"AcnfLimit\" numeric(18,4), \"AcnfPriceRate\" numeric(18,4), "
    "\"AcnfPriceRound\" numeric(18,4), \"AcnfMatPrices\" blob sub_type text)",
    "insert into \"Registry\" values ('System', 0, 'PosCode', 'P1')",
    "insert into \"Registry\" values ('System', 0, 'Currency', '1')",
    // Yesterday's bills, one payment each, one line each and a second line
    // on the first vExtra bills.
    "create procedure \"FillDay\" (\"BillCount\" integer, \"Extra\" integer) as declare n integer = 1; declare l "
    "integer; declare b bigint = 0; begin while (n <= :\"BillCount\") do begin insert into \"Bills\" values (:n, "
    "dateadd(-(mod(:n, 600) + 60) minute to cast('TODAY' as timestamp)), null, 1, mod(:n, 2) + 7, 1, 12, 0, 0, 0, "
    "0, 2, mod(:n, 997) * 0.8696 + 1, mod(:n, 997) * 0.1304, mod(:n, 997) + 1.0001, 0, 0, 0, 0.0125, mod(:n, 997) "
    "+ 0.9876, mod(:n, 997) + 0.9876, 0, mod(:n, 997) + 0.9876, 0, 0, 0, 'فاتورة ' || :n); l = 0; while (l < "
    "case when :n <= :\"Extra\" then 2 else 1 end) do begin b = b + 1; insert into \"BilItems\" values (:b, :n, 41, "
    "'TEA-07', 1.5000, mod(:n, 97) + 0.2500, mod(:n, 97) * 1.5 + 0.3750, 0, 15.0000, 0.0489, '', ''); l = l + 1; "
    "end insert into \"BilPayments\" values (:n, :n, 0, false, mod(:n, 997) + 0.9876, 0); n = n + 1; end end",
};

struct TPoint {
    std::unique_ptr<kvctest::TFBServer> Server;
    std::unique_ptr<TkvcFBConnection> Direct;
    std::unique_ptr<vqdstest::THost> Host;
};

std::vector<TPoint>& Points() {
    static std::vector<TPoint> points(kPoints);
    return points;
}

void Execute(TkvcFBConnection& vConnection, const std::string& vSQL) {
    vConnection.Execute(vSQL);
}

// Three points and the firm, once.
void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"DasBarcodes\" (\"DbarID\", \"DbarBarcode\", \"DbarElement\", \"DbarUnity\", \"DbarUntSize\") "
            "values (41, 'TEA-07', 7, null, 1)");
        // What the posting needs: the tea of a class taxed at 15 %, the
        // points' customer and users, their sale kind and cash receipts.
        run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1) on conflict do "
            "nothing");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (7, 'كاشير الصباح'), (8, 'كاشير المساء'), (12, "
            "'عميل نقدي'), (510, 'المبيعات'), (520, 'ضريبة المخرجات'), (530, 'الخصم'), (600, 'الصندوق')");
        run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
            "\"MtxAccount\") values (8, -1, 'VAT-O', 'ضريبة القيمة المضافة', 15, 520)");
        run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\", \"MtcsAccSale\") values (4, 'مشروبات', 510)");
        run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (4, 8, 0)");
        run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") values (7, 'شاي', 4)");
        const auto kind = [](const auto& vKind) { return prmSQL::SQLStr(vKind->VQLString()).str(); };
        // The bills' discounts go to the sale kind's discount account.
        auto sale = rtl::New<TSaleBillMuniment>();
        sale->SetAccDiscount(530);
        // The points' payments are receipts: of the kind the cards offer for them (money in).
        auto receipt = rtl::New<TCreditPaymentMuniment>();
        receipt->SetAccMove(600);
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (32, 'مبيعات نقاط البيع', 'SaleBill', false, 0, '', " +
            kind(sale) + "), (40, 'قبض نقاط البيع', 'CreditPayments', false, 0, '', " +
            kind(receipt) + ")");
        run("insert into \"VqposPayMuniments\" (\"CpmnID\", \"CpmnCode\", \"CpmnName\", \"CpmnIsBank\", "
            "\"CpmnMuniment\") values (1, 'CASH', 'نقدي', false, 40)");
        for (int p = 0; p < kPoints; ++p) {
            TPoint& point = Points()[static_cast<size_t>(p)];
            point.Server = std::make_unique<kvctest::TFBServer>(
                std::vector<kvctest::TFBAlias>{{"vqtill", "vqtill.fdb"}});
            if (!point.Server->Ready()) throw std::runtime_error("no Firebird server could be started");
            point.Direct = rtl::New<TkvcFBConnection>();
            point.Direct->SetHost("127.0.0.1");
            point.Direct->SetPort(point.Server->Port());
            point.Direct->SetUserName("SYSDBA");
            point.Direct->SetPassword(point.Server->Password);
            point.Direct->CreateDatabase(point.Server->DatabasePath("vqtill.fdb"), false);
            // Without forced writes, as the cluster runs without fsync: the
            // three points and the builds beside share this machine's one
            // disk, where each point has a disk of its own.
            const pid_t gfix = kvctest::Spawn({"/usr/bin/gfix", "-write", "async", "-user", "SYSDBA", "-password",
                                               point.Server->Password, "127.0.0.1/" + point.Server->Port() + ":" +
                                                                           point.Server->DatabasePath("vqtill.fdb")},
                                              {});
            int status = 0;
            if (gfix <= 0 || ::waitpid(gfix, &status, 0) != gfix || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                throw std::runtime_error("the point's forced writes could not be turned off");
            point.Direct->SetResource(point.Server->DatabasePath("vqtill.fdb"));
            point.Direct->Connect();
            for (const char* sql : kPointSchema)
                Execute(*point.Direct, sql);
            // 8,000 lines: 2,000 bills of one line per point and 2,000 second lines in all.
            const int extra = p == 0 ? 667 : 667 - (p == 2 ? 1 : 0);
            Execute(*point.Direct, "execute procedure \"FillDay\"(" + std::to_string(kBills) + ", " +
                                       std::to_string(extra) + ")");
            // The points share one login and one data-server port, as a firm's points do.
            const TPoint& first = Points().front();
            if (p > 0) {
                Execute(*point.Direct, "alter user SYSDBA password '" + first.Server->Password + "'");
                point.Server->Password = first.Server->Password;
            }
            const std::string port = p > 0 ? "Port=" + std::to_string(first.Host->Port) + "\n" : "";
            point.Host = std::make_unique<vqdstest::THost>("Bind=" + std::string(kHosts[p]) + "\n" + port +
                                                           "FBHost=127.0.0.1/" + point.Server->Port() + "\n");
            if (point.Host->Port <= 0 || point.Host->Port != first.Host->Port)
                throw std::runtime_error("a data server did not start on the points' port");
            run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposCode\", \"VqposHost\", \"VqposParent\", "
                "\"VqposCur\", \"VqposSyncUpToDate\", \"VqposSaleMuniment\", \"VqposReceiptMuniment\", "
                "\"VqposAccCash\") values (" + std::to_string(p + 1) + ", 'فرع " + std::to_string(p + 1) + "', 'P1', '" +
                kHosts[p] + "', 0, 1, true, 32, 1, 600)");
        }
        vqdsClients::SetSecret(vqdstest::Secret);
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = [&]() -> TvqeSession& {
        Fill();
        return benchDataSync::LogInWithStock(kDatabase, kAdmin, kPassword);
    }();
    return session;
}

// One run over the three points, as the data screen starts it.
class TPortedSyncer {
public:
    static Int64 Run() {
        const TPoint& first = Points().front();
        vqfxSyncClasses::SetFBLogin("SYSDBA", first.Server->Password);
        vqfxSyncClasses::SetDataServerPort(std::to_string(first.Host->Port));
        TvqposSyncer syncer;
        return syncer.ExecVqpos({csiData});
    }
};

void Reset() {
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    benchPostgre::Psql(firm, {"-c", "delete from \"CpblItems\"; delete from \"VqposPayments\"; delete from \"VqposBills\""});
    for (TPoint& point : Points())
        Execute(*point.Direct, "update \"Bills\" set \"BilSyncID\" = null");
}

// The firm's staged totals, as psql reads them.
std::string StagedTotals() {
    return benchPostgre::PsqlText(benchPostgre::DatabaseInfo(kDatabase),
                                  "select count(*) || ' ' || sum(\"CpblTotal\") || ' ' || (select count(*) from "
                                  "\"CpblItems\") || ' ' || (select sum(\"CpayValue\") from \"VqposPayments\") from "
                                  "\"VqposBills\"");
}

// The same rows as one script, written from what the synchroniser staged.
const std::string& Script() {
    static const std::string path = [] {
        static kvtest::TempDir dir;
        const std::string file = dir.File("staging.sql");
        const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
        const std::string bills = benchPostgre::PsqlText(
            firm, "select string_agg(format('insert into \"VqposBills\" (\"CpblID\", \"CpblDate\", \"CpblPos\", "
                  "\"CpblPoint\", \"CpblRefID\", \"CpblNumber\", \"CpblMuniment\", \"CpblUser\", \"CpblAccount\", "
                  "\"CpblCur\", \"CpblEqu\", \"CpblItemsCount\", \"CpblItemsPreTax\", \"CpblItemsTax\", "
                  "\"CpblItemsTotal\", \"CpblDiscount\", \"CpblTotal\", \"CpblPaid\", \"CpblCash\", \"CpblNote\", "
                  "\"CpblSession\") values (%s, %L, %s, %s, %s, 0, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, "
                  "%s, %L, %s);', \"CpblID\", \"CpblDate\", \"CpblPos\", \"CpblPoint\", \"CpblRefID\", \"CpblMuniment\", "
                  "\"CpblUser\", \"CpblAccount\", \"CpblCur\", \"CpblEqu\", \"CpblItemsCount\", \"CpblItemsPreTax\", "
                  "\"CpblItemsTax\", \"CpblItemsTotal\", \"CpblDiscount\", \"CpblTotal\", \"CpblPaid\", \"CpblCash\", "
                  "\"CpblNote\", \"CpblSession\"), E'\\n' order by \"CpblID\") from \"VqposBills\"");
        const std::string lines = benchPostgre::PsqlText(
            firm, "select string_agg(format('insert into \"CpblItems\" (\"CbltmMaster\", \"CbltmNumber\", "
                  "\"CbltmElement\", \"CbltmUnity\", \"CbltmBarcode\", \"CbltmSize\", \"CbltmQnt\", \"CbltmPrice\", "
                  "\"CbltmTotal\", \"CbltmTaxRate\", \"CbltmTax\") values (%s, %s, %s, %L, %L, %s, %s, %s, %s, %s, "
                  "%s);', \"CbltmMaster\", \"CbltmNumber\", \"CbltmElement\", \"CbltmUnity\", \"CbltmBarcode\", "
                  "\"CbltmSize\", \"CbltmQnt\", \"CbltmPrice\", \"CbltmTotal\", \"CbltmTaxRate\", \"CbltmTax\"), E'\\n') "
                  "from \"CpblItems\"");
        const std::string payments = benchPostgre::PsqlText(
            firm, "select string_agg(format('insert into \"VqposPayments\" (\"CpayMaster\", \"CpayNumber\", "
                  "\"CpayIsBank\", \"CpayValue\", \"CpayCommission\") values (%s, %s, %L, %s, %s);', \"CpayMaster\", "
                  "\"CpayNumber\", \"CpayIsBank\", \"CpayValue\", \"CpayCommission\"), E'\\n') from \"VqposPayments\"");
        std::ofstream(file) << "begin;\n" << bills << "\n" << lines << "\n" << payments << "\ncommit;\n";
        return file;
    }();
    return path;
}

// The same rows as psql's best script: one multi-row insert a table, in one
// transaction (as the synchroniser stages them now).
const std::string& SetScript() {
    static const std::string path = [] {
        static kvtest::TempDir dir;
        const std::string file = dir.File("staging-set.sql");
        const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
        const std::string bills = benchPostgre::PsqlText(
            firm, "select 'insert into \"VqposBills\" (\"CpblID\", \"CpblDate\", \"CpblPos\", \"CpblPoint\", "
                  "\"CpblRefID\", \"CpblNumber\", \"CpblMuniment\", \"CpblUser\", \"CpblAccount\", \"CpblCur\", "
                  "\"CpblEqu\", \"CpblItemsCount\", \"CpblItemsPreTax\", \"CpblItemsTax\", \"CpblItemsTotal\", "
                  "\"CpblDiscount\", \"CpblTotal\", \"CpblPaid\", \"CpblCash\", \"CpblNote\", \"CpblSession\") values "
                  "' || string_agg(format('(%s, %L, %s, %s, %s, 0, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, "
                  "%s, %L, %s)', \"CpblID\", \"CpblDate\", \"CpblPos\", \"CpblPoint\", \"CpblRefID\", "
                  "\"CpblMuniment\", \"CpblUser\", \"CpblAccount\", \"CpblCur\", \"CpblEqu\", \"CpblItemsCount\", "
                  "\"CpblItemsPreTax\", \"CpblItemsTax\", \"CpblItemsTotal\", \"CpblDiscount\", \"CpblTotal\", "
                  "\"CpblPaid\", \"CpblCash\", \"CpblNote\", \"CpblSession\"), E',\\n' order by \"CpblID\") || ';' "
                  "from \"VqposBills\"");
        const std::string lines = benchPostgre::PsqlText(
            firm, "select 'insert into \"CpblItems\" (\"CbltmMaster\", \"CbltmNumber\", \"CbltmElement\", "
                  "\"CbltmUnity\", \"CbltmBarcode\", \"CbltmSize\", \"CbltmQnt\", \"CbltmPrice\", \"CbltmTotal\", "
                  "\"CbltmTaxRate\", \"CbltmTax\") values ' || string_agg(format('(%s, %s, %s, %L, %L, %s, %s, %s, "
                  "%s, %s, %s)', \"CbltmMaster\", \"CbltmNumber\", \"CbltmElement\", \"CbltmUnity\", "
                  "\"CbltmBarcode\", \"CbltmSize\", \"CbltmQnt\", \"CbltmPrice\", \"CbltmTotal\", \"CbltmTaxRate\", "
                  "\"CbltmTax\"), E',\\n') || ';' from \"CpblItems\"");
        const std::string payments = benchPostgre::PsqlText(
            firm, "select 'insert into \"VqposPayments\" (\"CpayMaster\", \"CpayNumber\", \"CpayIsBank\", "
                  "\"CpayValue\", \"CpayCommission\") values ' || string_agg(format('(%s, %s, %L, %s, %s)', "
                  "\"CpayMaster\", \"CpayNumber\", \"CpayIsBank\", \"CpayValue\", \"CpayCommission\"), E',\\n') || "
                  "';' from \"VqposPayments\"");
        std::ofstream(file) << "begin;\n" << bills << "\n" << lines << "\n" << payments << "\ncommit;\n";
        return file;
    }();
    return path;
}

void Compared() {
    static const bool compared = [] {
        (void)Session();
        Reset();
        (void)TPortedSyncer::Run();
        const std::string ours = StagedTotals();
        (void)Script();
        (void)SetScript();
        std::string points;
        Int64 bills = 0;
        for (TPoint& point : Points()) {
            auto transaction = point.Direct->CreateTransaction();
            transaction->Start();
            auto command = transaction->CreateCommand("select count(*) from \"Bills\" where \"BilSyncID\" is not null");
            command->Execute(true);
            bills += command->Fields()->Items(0)->GetAsInt64();
            command.reset();
            transaction->Commit();
        }
        const std::string expected = std::to_string(kPoints * kBills) + " ";
        if (ours.rfind(expected, 0) != 0 || bills != kPoints * kBills)
            throw std::runtime_error("staged " + ours + ", stamped " + std::to_string(bills));
        Reset();
        benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-q", "-f", Script()});
        if (StagedTotals() != ours) throw std::runtime_error("the script stages " + StagedTotals() + ", not " + ours);
        Reset();
        benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-q", "-f", SetScript()});
        if (StagedTotals() != ours)
            throw std::runtime_error("the set script stages " + StagedTotals() + ", not " + ours);
        std::printf("the synchroniser and the script stage the same rows: %s\n", ours.c_str());
        return true;
    }();
    (void)compared;
}

// With KV_BENCH_COLD: the import and psql's multi-row script, each first on
// a server just restarted (bench/benchCold.h), the staged rows and the
// points' stamps cleared before each.
void ImportCold() {
    static const bool cold = [] {
        Compared();
        Reset();
        benchCold::FirstRuns(
            "the import of a day of three points", &Session(), [] { (void)TPortedSyncer::Run(); },
            [] {
                benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-q", "-f", SetScript()});
            },
            Reset);
        return true;
    }();
    (void)cold;
}

void BM_SyncerImport(benchmark::State& State) {
    ImportCold();
    for (auto _ : State) {
        State.PauseTiming();
        Reset();
        State.ResumeTiming();
        benchmark::DoNotOptimize(TPortedSyncer::Run());
    }
    State.SetItemsProcessed(State.iterations() * kPoints * kBills);
}

void BM_PsqlScript(benchmark::State& State) {
    ImportCold();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State) {
        State.PauseTiming();
        Reset();
        State.ResumeTiming();
        benchPostgre::Psql(firm, {"-q", "-f", Script()});
    }
    State.SetItemsProcessed(State.iterations() * kPoints * kBills);
}

void BM_PsqlSetScript(benchmark::State& State) {
    ImportCold();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State) {
        State.PauseTiming();
        Reset();
        State.ResumeTiming();
        benchPostgre::Psql(firm, {"-q", "-f", SetScript()});
    }
    State.SetItemsProcessed(State.iterations() * kPoints * kBills);
}

// ---- the posting ----------------------------------------------------------------------------------

void Post() {
    TvqposSyncer syncer;
    syncer.ExecData();
}

// Stages the day once, then the posting through the synchroniser and
// through the script (bench/benchPosted.h), compared.
benchPosted::TPostedRows& Posted() {
    static benchPosted::TPostedRows posted(kDatabase, "VqposBills", "CpblID", "CpblBilID", "CpblPayID");
    static const bool compared = [] {
        Compared();
        Reset();
        (void)TPortedSyncer::Run();
        posted.Capture(Post, "vqposPost");
        posted.PrintWritten(
            "select count(*) || ' staged bills stamped' from \"VqposBills\" where \"CpblBilID\" is not null");
        return true;
    }();
    (void)compared;
    return posted;
}

// The pass's statement vSQL as a script's: its parameters psql variables,
// ?Only (one staged id) null.
std::string ScriptStatement(std::string vSQL) {
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"?Only", "null"}, {"?IDs", ":'IDs'"}, {"?ByBarcode", ":'ByBarcode'"}})
        for (std::string::size_type at = vSQL.find(from); at != std::string::npos; at = vSQL.find(from, at))
            vSQL.replace(at, from.size(), to);
    return vSQL + ";\n";
}

// The posting's reads as a hand-written script makes them before its
// writes, one statement a read (the pass's own three statements), their
// rows sent to psql and let go: the staged bills not posted nor set aside,
// grouped with their sums and ids; the bill groups' card payments summed
// per kind; their lines summed per material with the materials' fields.
// The groups' ids are the script's literals, as its stamps' are.
std::string PostingReads() {
    // The bill groups as the posting made them, a bill each: their staged
    // ids and whether their points keep barcodes apart.
    const std::string variables = benchPostgre::PsqlText(
        Posted().Firm(),
        "select format(E'\\\\set IDs %L\\n\\\\set ByBarcode %L', array_agg(ids order by bill)::text, array_agg(by "
        "order by bill)::text) from (select \"CpblBilID\" bill, array_agg(\"CpblID\" order by \"CpblID\")::text ids, "
        "bool_or(coalesce(p.\"VqposFilterBarcode\", false)) by from \"VqposBills\" b left join \"VqePoses\" p on "
        "p.\"VqposID\" = b.\"CpblPos\" where \"CpblBilID\" is not null group by 1) g");
    if (variables.find("{\"{") == std::string::npos)
        throw std::runtime_error("the posting stamped no bill: " + variables);
    return ScriptStatement(vqposSyncUtils::PendingGroupsSQL) +
           variables.substr(0, variables.find_last_not_of('\n') + 1) + "\n" +
           ScriptStatement(vqposSyncUtils::GroupsBankPaymentsSQL) + ScriptStatement(vqposSyncUtils::GroupsLinesSQL);
}

// vWrites, a posting script, with the reads first, in its transaction.
std::string ReadingPostScript(const std::string& vWrites, const std::string& vName) {
    static kvtest::TempDir dir;
    const std::string file = dir.File(vName);
    std::ifstream in(vWrites);
    std::string writes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string::size_type begin = writes.find('\n');
    if (begin == std::string::npos || writes.compare(0, begin, "begin;") != 0)
        throw std::runtime_error("the posting script does not begin its transaction");
    std::ofstream(file) << writes.substr(0, begin + 1) << PostingReads() << writes.substr(begin + 1);
    return file;
}

// The peer: the reads, then the pass's own rows with the triggers on.
const std::string& ReadingTriggersScript() {
    static const std::string path = ReadingPostScript(Posted().TriggersScriptFile(), "posting-reads-triggers.sql");
    return path;
}

// The peer as it was: the reads, then every posted row with the triggers off.
const std::string& ReadingReplicaScript() {
    static const std::string path = ReadingPostScript(Posted().ReplicaScriptFile(), "posting-reads-replica.sql");
    return path;
}

void PsqlReadingPost(const std::string& vScript) {
    benchPostgre::Psql(Posted().Firm(), {"-At", "-o", "/dev/null", "-f", vScript});
}

// With KV_BENCH_COLD: the posting and each reading script, each first on a
// server just restarted (bench/benchCold.h), the posting taken back before each.
void PostCold() {
    static const bool cold = [] {
        const benchPosted::TPostedRows& posted = Posted();
        (void)ReadingTriggersScript();
        (void)ReadingReplicaScript();
        posted.Reset();
        benchCold::FirstRuns(
            "the posting of a staged day", &Session(), Post, [] { PsqlReadingPost(ReadingTriggersScript()); },
            [&posted] { posted.Reset(); });
        posted.Reset();
        benchCold::FirstRuns(
            "the posting of a staged day beside the replica peer", &Session(), Post,
            [] { PsqlReadingPost(ReadingReplicaScript()); }, [&posted] { posted.Reset(); });
        return true;
    }();
    (void)cold;
}

// The staged rows the posting was captured on, back in the staging tables
// (not timed): the import's runs, shuffled among the posting's, stage the
// day anew under other ids, which the script's stamps and reads do not name.
void StagedAsCaptured() {
    PostCold();
    std::string sql = "begin; set local session_replication_role = replica;";
    for (const char* table : {"CpblItems", "VqposPayments", "VqposBills"})
        sql += std::string(" delete from \"") + table + "\";";
    for (const char* table : {"VqposBills", "CpblItems", "VqposPayments"})
        sql += std::string(" insert into \"") + table + "\" select * from \"bench_before_" + table + "\";";
    benchPostgre::Psql(Posted().Firm(), {"-c", sql + " commit;"});
}

void BM_SyncerPost(benchmark::State& State) {
    StagedAsCaptured();
    Posted().Time(State, Post, kPoints * kBills);
}

// The script's reads and writes, the triggers on.
void BM_PsqlPost(benchmark::State& State) {
    StagedAsCaptured();
    Posted().Time(State, [] { PsqlReadingPost(ReadingTriggersScript()); }, kPoints * kBills);
}

// The script's reads and writes, every posted row inserted, the triggers off.
void BM_PsqlPostReplica(benchmark::State& State) {
    StagedAsCaptured();
    Posted().Time(State, [] { PsqlReadingPost(ReadingReplicaScript()); }, kPoints * kBills);
}

// Those writes alone (the posted rows given).
void BM_PsqlPostReplicaWrites(benchmark::State& State) {
    StagedAsCaptured();
    Posted().TimeScript(State, Posted().ReplicaScriptFile(), kPoints * kBills);
}

BENCHMARK(BM_SyncerImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlSetScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SyncerPost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlPost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlPostReplica)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlPostReplicaWrites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqposSync_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    // The points' login settings go to a settings store of the run's own.
    const kvtest::ScopedUserFolders folders;
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_SyncerImport/iterations:3/real_time", "BM_PsqlScript/iterations:3/real_time"},
         {"BM_SyncerImport/iterations:3/real_time", "BM_PsqlSetScript/iterations:3/real_time"},
         {"BM_SyncerPost/iterations:5/real_time", "BM_PsqlPost/iterations:5/real_time"},
         {"BM_SyncerPost/iterations:5/real_time", "BM_PsqlPostReplica/iterations:5/real_time"},
         {"BM_SyncerPost/iterations:5/real_time", "BM_PsqlPostReplicaWrites/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    Points().clear();
    return result;
}
