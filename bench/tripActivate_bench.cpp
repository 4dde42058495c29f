// Links: transitry
// A day's buses activated over a firm database made from the schema
// projects (core, accounting and the trips'), in one run, two ways:
//   - through the activation grid of the trip screens: the day's 500 buses
//     to activate read into the grid, each row given its bus (which brings
//     its driver, account and commission rate) and an expense, then one save:
//     per row an activated bus (TptmBuses) with its voucher of six lines
//     (the route's price, the expense and the driver's commission), in one
//     transaction of the administrator's session;
//   - psql running the same rows, vouchers and lines as one hand-written
//     script in one transaction.
// 250 orders of two legs on one day, a coaster ordered on each leg, 500
// buses of one driver at 10 %, a price of 1,000.0000 a bus, an expense of
// 100.0000. Only the save is timed (the grid is filled before it); between
// runs the buses and vouchers are taken away again. Before timing, both
// sides activate the day once and what they stored is compared. The ratio at
// the end is psql's time over the grid's (above 1: the grid is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/tripActivate_bench.sh
// starts a cluster and runs this.

#include "modules/trips/trsClasses.h"
#include "modules/trips/trsGrids.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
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

constexpr const char* kDatabase = "kv_bench_trip_activate";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kOrders = 250;
constexpr int kBuses = kOrders * 2;
constexpr const char* kDay = "2027-03-05";

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

TDateTime Day() {
    return TDateTime(rtl::EncodeDate(2027, 3, 5));
}

// The bus of order vOrder's leg vLeg (orders from 1, legs from 0).
Integer BusOf(Int64 vOrder, Integer vLeg) {
    return 600 + static_cast<Integer>(2 * (vOrder - 5000000001LL)) + vLeg;
}

// The firm, its trip order kind (made through the session) and its orders.
struct TActivateFirm {
    std::unique_ptr<TvqeSession> Session;
    Integer Kind = 0;
};

TActivateFirm& ActivateFirm() {
    static TActivateFirm firm = [] {
        TActivateFirm made;
        tkForms::EnsureApplication();
        const std::string info = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(info, {"-c", vSQL}); };
        run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1)");
        run("insert into \"Regions\" (\"ElmID\", \"ElmName\") values (1, 'الرياض'), (2, 'مكة المكرمة')");
        run("insert into \"BusTypes\" (\"BstID\", \"BstName\") values (1, 'كوستر')");
        run("insert into \"TripPrices\" (\"TppFrom\", \"TppTo\", \"TppBusType\", \"TppValue\") values (1, 2, 1, 1000)");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (41, 'سالم القحطاني'), (51, 'إيرادات الرحلات'), "
            "(52, 'مصاريف الحافلات'), (80, 'حساب الحافلات')");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") select 1000 + c, 'عميل الرحلات رقم ' || c from "
            "generate_series(0, 49) c");
        run("insert into \"Drivers\" (\"DrvID\", \"DrvCommissionRate\") values (41, 10)");
        run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") select 600 + b, 'حافلة ' || b from "
            "generate_series(0, " +
            std::to_string(kBuses - 1) + ") b");
        run("insert into \"Buses\" (\"BusID\", \"BusType\", \"BusDriver\", \"BusAccount\") select 600 + b, 1, 41, 80 "
            "from generate_series(0, " +
            std::to_string(kBuses - 1) + ") b");
        RegisterAgents<TAccAgent>("TAccAgent");
        made.Session = benchSession::LogInWithAgent<TtrsAgent>("TtrsAgent", kDatabase, kAdmin, kPassword);
        auto* kind = dynamic_cast<TTripOrderMuniment*>(
            vqClasses::MunClasses()->CreateItem("TripOrders", made.Session->Muniments()));
        if (kind == nullptr) throw std::runtime_error("the trip order kind is not registered");
        kind->SetName("أمر رحلة");
        kind->SetAccRevenue(51);
        kind->SetAccExpense(52);
        kind->Save();
        made.Kind = kind->ID();
        made.Session->ReloadMuniments();
        const std::string kindText = std::to_string(made.Kind);
        // The orders get their journals from the database.
        run("insert into \"TripOrders\" (\"TpoID\", \"TpoMuniment\", \"TpoAccount\", \"TpoDate\", \"TpoBuses\") select "
            "5000000000 + o, " +
            kindText + ", 1000 + o % 50, date '" + kDay +
            "', '{{1}, {1}}' from "
            "generate_series(1, " +
            std::to_string(kOrders) + ") o");
        run("insert into \"TpoItems\" (\"TptmMaster\", \"TptmNumber\", \"TptmMuniment\", \"TptmDate\", \"TptmFrom\", "
            "\"TptmTo\") select 5000000000 + o, n, " +
            kindText + ", date '" + kDay +
            "' + interval '6 hours' + "
            "n * interval '8 hours', 1 + n, 2 - n from generate_series(1, " +
            std::to_string(kOrders) + ") o cross join generate_series(0, 1) n");
        run("vacuum (analyze)");
        benchSession::Registered(std::move(made.Session));
        return made;
    }();
    return firm;
}

TvqeSession& Session() {
    (void)ActivateFirm();
    auto* session = vqeSession();
    if (session == nullptr) throw std::runtime_error("no session");
    return *session;
}

std::shared_ptr<IMiscParams> DayParams() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("Date", TValue::From(Day()));
    return params;
}

// The grid with the day's rows, each given its bus and an expense of 100.
TtrsTripActivateGrid& FilledGrid() {
    static std::unique_ptr<TtrsTripActivateGrid> grid = [] {
        (void)Session();
        return rtl::New<TtrsTripActivateGrid>();
    }();
    grid->ReadData(DayParams());
    if (grid->RowCount() != kBuses)
        throw std::runtime_error("the grid lists " + std::to_string(grid->RowCount()) + " buses, not " +
                                 std::to_string(kBuses));
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        grid->SetActiveRow(row);
        const auto* trip = dynamic_cast<const TTripInfo*>(grid->Columns()->ActiveData());
        if (trip == nullptr) throw std::runtime_error("a row without its leg");
        const Integer bus = BusOf(trip->ID(), trip->Number());
        grid->WtaBusCol->SetDataInfo(bus, "حافلة " + std::to_string(bus - 600));
        grid->WtaExpenseCol->SetAsCurrency(Currency(100));
    }
    return *grid;
}

// The buses and their vouchers taken away again.
void Reset() {
    (void)ActivateFirm();
    benchPostgre::Psql(Firm(), {"-c", "begin; delete from \"VouItems\" where \"ItmMaster\" in (select \"TptmbRefID\" "
                                      "from \"TptmBuses\"); delete from \"Vouchers\" where \"VouID\" in (select "
                                      "\"TptmbRefID\" from \"TptmBuses\"); delete from \"TptmBuses\"; commit;"});
}

// The same rows, vouchers and lines as one psql script: the ids from the
// orders' sequence, each voucher on its order's journal and dated the leg's
// day (as the grid's date column holds it), six lines a bus.
std::string PsqlScript() {
    const std::string kind = std::to_string(ActivateFirm().Kind);
    return "begin;\n"
           "create temp table act on commit drop as select nextval('SeqTpoID') as id, \"TptmMaster\" as master, "
           "\"TptmNumber\" as number, \"TpoJournal\" as journal, \"TptmDate\"::date as date, 600 + 2 * (\"TptmMaster\" "
           "- "
           "5000000001) + \"TptmNumber\" as bus from \"TpoItems\" join \"TripOrders\" on \"TpoID\" = \"TptmMaster\" "
           "where \"TptmDate\" >= date '" +
           std::string(kDay) + "' and \"TptmDate\" < date '" + kDay +
           "' + 1 order by \"TptmDate\", \"TptmMaster\", \"TptmNumber\";\n"
           "insert into \"Vouchers\" (\"VouMuniment\", \"VouJournal\", \"VouAccount\", \"VouDate\", \"VouDebit\", "
           "\"VouCredit\", \"VouRefID\", \"VouCount\", \"VouIsHold\") select " +
           kind +
           ", journal, 80, date, 1190, 1190, id, 6, false from act;\n"
           "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmFace\", \"ItmMuniment\", \"ItmJournal\", "
           "\"ItmDate\", \"ItmAccount\", \"ItmSubAccount\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", "
           "\"ItmDebit\", \"ItmCredit\", \"ItmNote\", \"ItmKind\", \"ItmIsAuto\") select \"VouID\", l.n, l.face, " +
           kind +
           ", journal, date, l.acc, bus, 1, 1, l.debit, l.credit, l.debit, l.credit, l.note || ' [' || master || ']', "
           "0, false from act join \"Vouchers\" on \"VouRefID\" = id cross join (values (0, 0, 51, 1000, 0, 'أمر "
           "رحلة'), "
           "(1, 0, 80, 0, 1000, 'أمر رحلة'), (2, 1, 80, 100, 0, 'مصروف أمر رحلة'), (3, 1, 52, 0, 100, 'مصروف أمر "
           "رحلة'), (4, 2, 80, 90, 0, 'عمولة أمر رحلة'), (5, 2, 41, 0, 90, 'عمولة أمر رحلة')) as l(n, face, acc, "
           "debit, credit, note);\n"
           "insert into \"TptmBuses\" (\"TptmbID\", \"TptmbMaster\", \"TptmbNumber\", \"TptmbType\", \"TptmbBusType\", "
           "\"TptmbBus\", \"TptmbDriver\", \"TptmbAccount\", \"TptmbValue\", \"TptmbExpense\", "
           "\"TptmbCommissionRate\", "
           "\"TptmbNote\", \"TptmbRefID\") select id, master, number, 1, 1, bus, 41, 80, 1000, 100, 10, '', \"VouID\" "
           "from act join \"Vouchers\" on \"VouRefID\" = id;\n"
           "commit;\n";
}

// What the day's activation stored, ids left out: each bus row with its
// voucher and lines, in the legs' order.
std::string StoredRows() {
    return benchPostgre::PsqlText(
        Firm(),
        "select concat_ws('|', \"TptmbMaster\", \"TptmbNumber\", \"TptmbType\", \"TptmbBusType\", \"TptmbBus\", "
        "\"TptmbDriver\", \"TptmbAccount\", \"TptmbValue\", \"TptmbExpense\", \"TptmbCommissionRate\", "
        "coalesce(\"TptmbNote\", ''), \"TptmbPayID\", \"VouRefID\" = \"TptmbID\", \"VouMuniment\", \"VouJournal\" = "
        "\"TpoJournal\", \"VouAccount\", \"VouDate\", \"VouDebit\", \"VouCredit\", \"VouCount\", (select "
        "string_agg(concat_ws(':', \"ItmNumber\", \"ItmFace\", \"ItmDate\", \"ItmAccount\", \"ItmSubAccount\", "
        "\"ItmCur\", "
        "\"ItmEqu\", \"ItmDebit\", \"ItmCredit\", \"ItmNote\", \"ItmJournal\" = \"VouJournal\"), ' ' order by "
        "\"ItmNumber\") from \"VouItems\" where \"ItmMaster\" = \"VouID\")) from \"TptmBuses\" join \"Vouchers\" on "
        "\"VouID\" = \"TptmbRefID\" join \"TripOrders\" on \"TpoID\" = \"TptmbMaster\" order by \"TptmbMaster\", "
        "\"TptmbNumber\"");
}

void Compared() {
    static const bool compared = [] {
        Reset();
        FilledGrid().WriteData(DayParams());
        const std::string ours = StoredRows();
        Reset();
        const benchPostgre::TScriptFile script(PsqlScript());
        benchPostgre::Psql(Firm(), {"-f", script.Path()});
        const std::string peer = StoredRows();
        Reset();
        benchPostgre::RequireSameRows(!ours.empty() && ours == peer, "trip_activate", "the activation grid", ours,
                                      peer);
        std::printf("the grid and psql store the same %d buses with a voucher of six lines each\n", kBuses);
        return true;
    }();
    (void)compared;
}

void BM_trsTripActivateSave(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        State.PauseTiming();
        Reset();
        TtrsTripActivateGrid& grid = FilledGrid();
        const std::shared_ptr<IMiscParams> params = DayParams();
        State.ResumeTiming();
        grid.WriteData(params);
    }
    Reset();
    State.SetItemsProcessed(State.iterations() * kBuses);
}

void BM_PsqlTripActivate(benchmark::State& State) {
    Compared();
    const benchPostgre::TScriptFile script(PsqlScript());
    for (auto _ : State) {
        State.PauseTiming();
        Reset();
        State.ResumeTiming();
        benchPostgre::Psql(Firm(), {"-f", script.Path()});
    }
    Reset();
    State.SetItemsProcessed(State.iterations() * kBuses);
}

BENCHMARK(BM_trsTripActivateSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlTripActivate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "tripActivate_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_trsTripActivateSave/iterations:5/real_time", "BM_PsqlTripActivate/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
