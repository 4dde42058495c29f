// Links: reportcore sqlite3
//
// A report of 100,000 detail rows (a text, a money and a number column) is
// generated and its rows sorted by the money cell, beside SQLite sorting the
// same rows in an in-memory table (insert, then select ordered by amount).

#include "framework/reports/pmrNodes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Measures generating and sorting a report against SQLite inserting and sorting the same rows.
// Both benchmarks read the shared list from Lines(), so they work on identical names and amounts.
// The report pulls its rows through a fetch callback that moves an index, and its cell callbacks
// read the line at that index. Each pass builds its report or database from nothing, so set-up and
// clean-up are part of the time.
constexpr int RowCount = 100000;

struct TLine {
    std::string Name;
    Currency Amount;
};

// Built on the first call and kept for the whole run. The fixed seed gives the same amounts every
// time; it must not be zero, as shifts and xors would then yield only zeros. Raw amounts run from
// 0 to 99,999,999, which is 0 to 9,999.9999.
const std::vector<TLine>& Lines() {
    static const std::vector<TLine> lines = [] {
        std::vector<TLine> made;
        uint64_t seed = 88172645463325252ULL;
        for (int i = 0; i < RowCount; ++i) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            made.push_back(
                {"Customer " + std::to_string(i), Currency::FromRaw(static_cast<int64_t>(seed % 100000000))});
        }
        return made;
    }();
    return lines;
}

class TBenchReport : public TpmrCustomReport {
public:
    std::string ClassName() const override { return "TBenchReport"; }
    TpmrSection* Detail = nullptr;

protected:
    void DoInitSections(TkvrSections* ASections) override {
        Detail = static_cast<TpmrSection*>(
            ASections->RegisterSection("Detail", "Detail", sciDetails, 0, [this](TkvrFetch& Fetch) {
                // Index 0 gets ID 1 and index 99,999 gets ID 100,000, the same ids the SQLite side
                // binds.
                if (Fetch.Step(FIndex, RowCount)) Fetch.ID = FIndex + 1;
            }));
    }
    void DoInitLayouts(TpmrGroups* AGroups) override {
        using kvrClasses::LayoutClassOf;
        AGroups->CreateLayout(
            "Lines", LayoutClassOf<TpmrTextLayout>(), "Name",
            [this](TkvrCell* Cell) { Cell->SetAsString(Lines()[static_cast<size_t>(FIndex)].Name); }, 0, 0, nullptr, {},
            {}, "", "Name");
        AGroups->CreateLayout(
            "Lines", LayoutClassOf<TpmrCurrencyLayout>(), "Amount",
            [this](TkvrCell* Cell) { Cell->SetAsCurrency(Lines()[static_cast<size_t>(FIndex)].Amount); }, 0, 0, nullptr,
            {}, {}, "", "Amount");
        AGroups->CreateLayout("Lines", LayoutClassOf<TpmrSysDetailNumberLayout>(), "Number", nullptr, 0, 0, nullptr, {},
                              {}, "", "Number");
    }

private:
    // Shared by the fetch callback and the cell callbacks, so it must point at the current row
    // whenever a cell is filled.
    Integer FIndex = 0;
};

void ReportGenerateAndSort(benchmark::State& State) {
    for (auto _ : State) {
        auto report = rtl::New<TBenchReport>();
        report->Prepare();
        auto* row = static_cast<TpmrDesignRows*>(report->Detail->DesignRows())->Add();
        // The order fixes the cell indexes: number 0, name 1, amount 2. The sort below picks its
        // column by index 2, so a change here must be matched there.
        for (const char* name : {"SysDetailNumberLayout", "Name", "Amount"})
            report->Groups()->FindLayout(name)->CreateDesignCell(row, true);
        report->Generate();
        report->Items()->Sort(report->Items()->First()->GetCellByIndex(2), false);
        benchmark::DoNotOptimize(report->Items()->First());
    }
    State.SetItemsProcessed(State.iterations() * RowCount);
}
BENCHMARK(ReportGenerateAndSort)->Unit(benchmark::kMillisecond);

// A finished insert answers SQLITE_DONE, not SQLITE_OK, so both must pass.
void Check(int Result, sqlite3* Db) {
    if (Result != SQLITE_OK && Result != SQLITE_DONE && Result != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(Db));
}

void SqliteInsertAndSort(benchmark::State& State) {
    for (auto _ : State) {
        sqlite3* db = nullptr;
        Check(sqlite3_open(":memory:", &db), db);
        Check(sqlite3_exec(db, "create table lines(id integer primary key, name text, amount integer)", nullptr,
                           nullptr, nullptr),
              db);
        // One transaction spans all the inserts; otherwise each would commit on its own.
        Check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db);
        sqlite3_stmt* insert = nullptr;
        Check(sqlite3_prepare_v2(db, "insert into lines values (?, ?, ?)", -1, &insert, nullptr), db);
        for (int i = 0; i < RowCount; ++i) {
            const TLine& line = Lines()[static_cast<size_t>(i)];
            sqlite3_bind_int(insert, 1, i + 1);
            // SQLITE_STATIC makes SQLite use the string in place, which works because the list
            // outlives the statement.
            sqlite3_bind_text(insert, 2, line.Name.c_str(), static_cast<int>(line.Name.size()), SQLITE_STATIC);
            sqlite3_bind_int64(insert, 3, line.Amount.Raw());
            Check(sqlite3_step(insert), db);
            // A stepped statement must be reset before new values can be bound.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db);
        sqlite3_stmt* select = nullptr;
        // amount has no index, so SQLite has to sort the rows itself.
        Check(sqlite3_prepare_v2(db, "select id, name, amount from lines order by amount", -1, &select, nullptr), db);
        int64_t sum = 0;
        // Reading to the end fetches every sorted row; the ids add up to 5,000,050,000, too large
        // for 32 bits.
        while (sqlite3_step(select) == SQLITE_ROW)
            sum += sqlite3_column_int64(select, 0);
        sqlite3_finalize(select);
        sqlite3_close(db);
        benchmark::DoNotOptimize(sum);
    }
    State.SetItemsProcessed(State.iterations() * RowCount);
}
BENCHMARK(SqliteInsertAndSort)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
