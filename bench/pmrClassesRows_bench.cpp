// Links: reportcore frameheart toolkit
// A year of sales in one report: 1,000,000 detail rows (7 regions, 40
// products, amounts of four decimals) generated, sorted by product and then
// by region (so that the rows run by region and product), and grouped by the
// two, beside psql on the same rows in the same run:
//   - BM_ReportSortTwoKeys: the two sorts of the generated rows (generation
//     not timed), beside BM_PsqlOrderBy, psql's
//     "select region, product, amount from sales order by region, product"
//     (its 1,000,000 rows printed unaligned to /dev/null);
//   - BM_ReportWhole: generation, the two sorts and the grouping, beside
//     BM_PsqlGroupBy, psql's
//     "select region, product, sum(amount) from sales group by 1,2 order by 1,2";
//   - BM_ReportGenerate: the generation alone, for the share it takes.
// The report's 280 groups are checked against psql's, sum by sum, before
// anything is timed. The times are wall times (psql works in processes of its
// own); the ratios at the end are psql's time over the report's (above 1: the
// report is faster). The peak resident memory of one whole report, run in a
// child process of its own before anything else, is printed at the end, and
// so are the peak and the time of a second child that generates the rows,
// lays them out 40 to a page (as the tests' pager paints them on paper) and
// prints every page to a PDF file.
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and psql; bench/pmrClassesRows_bench.sh
// starts a cluster and runs this.

#include "framework/reports/pmrNodes.h"
#include "framework/reports/tests/pmrTestPager.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// 1,000,000 rows; KV_BENCH_ROWS gives another count for a profile of one
// child run (KV_BENCH_ONLY=whole or print runs that alone, in this process).
int RowCount() {
    const char* given = std::getenv("KV_BENCH_ROWS");
    return given != nullptr && std::atoi(given) > 0 ? std::atoi(given) : 1000000;
}
const int kRows = RowCount();
constexpr const char* kDatabase = "kv_bench_rows";

const std::array<const char*, 7> kRegions{"الرياض",          "جدة",  "مكة المكرمة", "المدينة المنورة",
                                          "المنطقة الشرقية", "تبوك", "عسير"};

std::string ProductName(size_t Index) {
    const std::string number = std::to_string(Index + 1);
    return "صنف رقم " + std::string(number.size() < 2 ? "0" : "") + number;
}

struct TSale {
    uint8_t Region;
    uint8_t Product;
    Currency Amount;
};

// The sales, the same in every run: amounts of -99,999,999.9999 to
// 99,999,999.9999 with four decimals.
const std::vector<TSale>& Sales() {
    static const std::vector<TSale> sales = [] {
        std::vector<TSale> made;
        made.reserve(kRows);
        uint64_t seed = 0x9E3779B97F4A7C15ULL;
        const auto next = [&] {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            return seed;
        };
        for (int i = 0; i < kRows; ++i) {
            const auto region = static_cast<uint8_t>(next() % kRegions.size());
            const auto product = static_cast<uint8_t>(next() % 40);
            const auto raw = static_cast<int64_t>(next() % 2000000000000ULL) - 999999999999LL;
            made.push_back({region, product, Currency::FromRaw(raw)});
        }
        return made;
    }();
    return sales;
}

const std::vector<std::string>& Products() {
    static const std::vector<std::string> products = [] {
        std::vector<std::string> made;
        for (size_t i = 0; i < 40; ++i)
            made.push_back(ProductName(i));
        return made;
    }();
    return products;
}

class TSalesReport : public TpmrCustomReport {
public:
    std::string ClassName() const override { return "TSalesReport"; }
    TpmrSection* Detail = nullptr;

protected:
    void DoInitSections(TkvrSections* ASections) override {
        Detail = static_cast<TpmrSection*>(
            ASections->RegisterSection("Detail", "Detail", sciDetails, 0, [this](TkvrFetch& Fetch) {
                if (Fetch.Step(FIndex, kRows)) Fetch.ID = FIndex + 1;
            }));
    }
    void DoInitLayouts(TpmrGroups* AGroups) override {
        using kvrClasses::LayoutClassOf;
        AGroups->CreateLayout("Sales", LayoutClassOf<TpmrSysDetailNumberLayout>(), "Number", nullptr, 0, 0, nullptr, {},
                              {}, "", "م");
        AGroups->CreateLayout(
            "Sales", LayoutClassOf<TpmrTextLayout>(), "Region",
            [this](TkvrCell* Cell) { Cell->SetAsString(kRegions[Sale().Region]); }, 0, 0, nullptr, {}, {}, "",
            "المنطقة");
        AGroups->CreateLayout(
            "Sales", LayoutClassOf<TpmrTextLayout>(), "Product",
            [this](TkvrCell* Cell) { Cell->SetAsString(Products()[Sale().Product]); }, 0, 0, nullptr, {}, {}, "",
            "الصنف");
        AGroups->CreateLayout(
            "Sales", LayoutClassOf<TpmrMoneyLayout>(), "Amount",
            [this](TkvrCell* Cell) { Cell->SetAsCurrency(Sale().Amount); }, 0, 0, nullptr, {}, {}, "", "المبلغ");
    }

private:
    const TSale& Sale() const { return Sales()[static_cast<size_t>(FIndex)]; }
    Integer FIndex = 0;
};

// A prepared report showing number, region, product and amount, generated.
std::unique_ptr<TSalesReport> Generated() {
    auto report = rtl::New<TSalesReport>();
    report->Prepare();
    auto* row = static_cast<TpmrDesignRows*>(report->Detail->DesignRows())->Add();
    for (const char* name : {"SysDetailNumberLayout", "Region", "Product", "Amount"})
        report->Groups()->FindLayout(name)->CreateDesignCell(row, true);
    report->Generate();
    return report;
}

// The two sorts: by product, then by region, so the rows run by region and,
// within a region, by product.
void SortTwoKeys(TSalesReport& Report) {
    TpmrRow* first = Report.Items()->First();
    Report.Items()->Sort(first->GetCellByIndex(2), false);
    Report.Items()->Sort(Report.Items()->First()->GetCellByIndex(1), false);
}

void Group(TSalesReport& Report) {
    TkvrDesignCellList by;
    TpmrRow* row = Report.Items()->First();
    by.Add(row->GetCellByIndex(1)->DesignCell());
    by.Add(row->GetCellByIndex(2)->DesignCell());
    Report.GroupBy(by);
}

// The groups as lines "region|product|sum in ten-thousandths".
std::vector<std::string> GroupLines(TSalesReport& Report) {
    std::vector<std::string> lines;
    for (TpmrRow* row = Report.Items()->First(); row != nullptr; row = row->Next())
        lines.push_back(row->GetCellByIndex(1)->AsString() + "|" + row->GetCellByIndex(2)->AsString() + "|" +
                        std::to_string(row->GetCellByIndex(3)->AsCurrency().Raw()));
    return lines;
}

std::string TempFile(const std::string& Name) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/" + Name + "." +
           std::to_string(::getpid());
}

std::vector<std::string> ReadLines(const std::string& FileName) {
    std::ifstream file(FileName);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// The same sales in a table of the cluster, loaded once with \copy and
// settled; then the report's groups checked against psql's.
void Fill() {
    static const bool filled = [] {
        const std::string info = benchPostgre::NewDatabase(kDatabase);
        const std::string data = TempFile("kv-bench-sales.tsv");
        {
            std::ofstream file(data);
            for (const TSale& sale : Sales())
                file << kRegions[sale.Region] << '\t' << Products()[sale.Product] << '\t'
                     << rtl::CurrToStr(sale.Amount, rtl::InvariantFormatSettings()) << '\n';
            if (!file) throw std::runtime_error("Cannot write " + data);
        }
        benchPostgre::Psql(info, {"-c", "create table sales (region text collate \"C\", product text collate \"C\", "
                                        "amount numeric(18,4))"});
        benchPostgre::Psql(info, {"-c", "\\copy sales from '" + data + "'"});
        ::unlink(data.c_str());
        benchPostgre::Psql(info, {"-c", "vacuum (analyze) sales"});

        // psql's groups beside the report's.
        const std::string groups = TempFile("kv-bench-groups.txt");
        benchPostgre::Psql(info, {"-A", "-t", "-o", groups, "-c",
                                  "select region, product, (sum(amount) * 10000)::bigint "
                                  "from sales group by 1,2 order by 1,2"});
        const std::vector<std::string> peer = ReadLines(groups);
        ::unlink(groups.c_str());
        auto report = Generated();
        SortTwoKeys(*report);
        Group(*report);
        if (GroupLines(*report) != peer) throw std::runtime_error("the report's groups differ from psql's");
        return true;
    }();
    (void)filled;
}

void BM_ReportGenerate(benchmark::State& State) {
    Fill();
    for (auto _ : State) {
        auto report = Generated();
        benchmark::DoNotOptimize(report->Items()->First());
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_ReportSortTwoKeys(benchmark::State& State) {
    Fill();
    for (auto _ : State) {
        State.PauseTiming();
        auto report = Generated();
        State.ResumeTiming();
        SortTwoKeys(*report);
        benchmark::DoNotOptimize(report->Items()->First());
        State.PauseTiming();
        report.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_ReportWhole(benchmark::State& State) {
    Fill();
    for (auto _ : State) {
        auto report = Generated();
        SortTwoKeys(*report);
        Group(*report);
        if (report->Items()->Count() != 280) State.SkipWithError("not 280 groups");
        benchmark::DoNotOptimize(report->Items()->First());
        State.PauseTiming();
        report.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_PsqlOrderBy(benchmark::State& State) {
    Fill();
    const std::string info = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(info,
                           {"-A", "-t", "-c", "select region, product, amount from sales order by region, product"});
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_PsqlGroupBy(benchmark::State& State) {
    Fill();
    const std::string info = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(
            info, {"-A", "-t", "-c", "select region, product, sum(amount) from sales group by 1,2 order by 1,2"});
    State.SetItemsProcessed(State.iterations() * kRows);
}

BENCHMARK(BM_ReportGenerate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReportSortTwoKeys)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReportWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PsqlOrderBy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PsqlGroupBy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// What a child process measured: its peak resident memory in KiB and its
// wall time in seconds.
struct TChildRun {
    long PeakKiB = 0;
    double Seconds = 0;
};

// Work run in a child process of its own, so that its peak is its own; the
// work answers 0 when it went right.
TChildRun InChild(const std::function<int()>& Work) {
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("Cannot fork");
    if (pid == 0) {
        int code = 0;
        try {
            code = Work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            code = 1;
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the report's child run failed");
    return {usage.ru_maxrss,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()};
}

// The milliseconds from From to To.
double ms(std::chrono::steady_clock::time_point From, std::chrono::steady_clock::time_point To) {
    return std::chrono::duration<double, std::milli>(To - From).count();
}

// One whole report: generated, sorted twice, grouped.
// KV_BENCH_PHASES=1 prints the time of each step.
int WholeReport() {
    using clock = std::chrono::steady_clock;
    const auto started = clock::now();
    auto report = Generated();
    const auto generated = clock::now();
    SortTwoKeys(*report);
    const auto sorted = clock::now();
    Group(*report);
    const auto grouped = clock::now();
    if (std::getenv("KV_BENCH_PHASES") != nullptr)
        std::fprintf(stderr, "generation %.0f ms, two sorts %.0f ms, grouping %.0f ms\n", ms(started, generated),
                     ms(generated, sorted), ms(sorted, grouped));
    if (report->Items()->Count() == 280) return 0;
    std::fprintf(stderr, "%d groups, not 280\n", report->Items()->Count());
    return 2;
}

// The rows generated alone, then freed (KV_BENCH_ONLY=generate: a profile or
// a count of instructions of the generation without the sorts and the grouping).
// KV_BENCH_PHASES=1 prints the time of each step.
int GeneratedOnly() {
    using clock = std::chrono::steady_clock;
    const auto started = clock::now();
    auto report = Generated();
    const auto generated = clock::now();
    const Integer rows = report->Items()->Count();
    report.reset();
    const auto freed = clock::now();
    if (std::getenv("KV_BENCH_PHASES") != nullptr)
        std::fprintf(stderr, "generation %.0f ms, freed %.0f ms\n", ms(started, generated), ms(generated, freed));
    if (rows == kRows) return 0;
    std::fprintf(stderr, "%d rows, not %d\n", rows, kRows);
    return 2;
}

// The rows generated, paged 40 to a page and printed to a PDF file: 25,000 pages.
int PrintedReport() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tkForms::EnsureApplication();
    auto report = Generated();
    const std::string file = TempFile("kv-bench-sales.pdf");
    TReportPager pager(*report, 40);
    pager.PrintPDF(file);
    ::unlink(file.c_str());
    if (pager.Count() == kRows / 40) return 0;
    std::fprintf(stderr, "%d pages, not %d\n", pager.Count(), kRows / 40);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // KV_BENCH_REPEAT runs the one child's work that many times in this
    // process (a profile of the later runs, which find the pool's blocks mapped);
    // KV_BENCH_ONLY=generate runs the generation alone.
    if (const char* only = std::getenv("KV_BENCH_ONLY"); only != nullptr && *only != '\0') {
        const char* repeat = std::getenv("KV_BENCH_REPEAT");
        const int runs = repeat != nullptr && std::atoi(repeat) > 0 ? std::atoi(repeat) : 1;
        for (int run = 0; run < runs; ++run)
            if (const int code = std::string(only) == "print"      ? PrintedReport()
                                 : std::string(only) == "generate" ? GeneratedOnly()
                                                                   : WholeReport();
                code != 0)
                return code;
        return 0;
    }
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "pmrClassesRows_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    // Before anything is made here, so that each child holds its report alone.
    const TChildRun whole = InChild(WholeReport);
    // KV_BENCH_PRINT=0 leaves the printed child out (some 400 s at 1,000,000 rows).
    const char* print = std::getenv("KV_BENCH_PRINT");
    const bool printing = print == nullptr || std::string(print) != "0";
    const TChildRun printed = printing ? InChild(PrintedReport) : TChildRun{};
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_ReportSortTwoKeys/iterations:1/real_time", "BM_PsqlOrderBy/iterations:1/real_time"},
         {"BM_ReportWhole/iterations:1/real_time", "BM_PsqlGroupBy/iterations:1/real_time"}},
        benchRatio::TTimeKind::Real);
    std::printf("peak RSS of one whole report (1,000,000 rows generated, sorted twice, grouped): %.0f MiB\n",
                static_cast<double>(whole.PeakKiB) / 1024.0);
    if (printing)
        std::printf("peak RSS of one printed report (1,000,000 rows generated, paged 40 to a page, the 25,000 pages "
                    "printed to PDF): %.0f MiB in %.1f s\n",
                    static_cast<double>(printed.PeakKiB) / 1024.0, printed.Seconds);
    return result;
}
