// Links: reportcore frameheart toolkit
//
// PDF export of a 500-page report: 20 000 generated rows (a name and an
// amount), 40 to a page, recorded on pager pages by the report painting and
// written with PrintPDF, beside QTextDocument printing the same rows as a
// two-column table to a QPdfWriter of the same paper. Both sides start from
// rows already made (the generated report, the filled document) and lay out
// and write the whole file in each iteration. The counter gives pages per
// second; the ratio compares the time for the same rows.

#include "framework/reports/pmrPreview.h"
#include "framework/reports/tests/pmrTestPager.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchRatio.h"
#include "testing/kvRunTool.h"

#include <QPageSize>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr int RowCount = 20000;
constexpr int RowsPerPage = 40;

std::string OutputFile(const char* Name) {
    return (std::filesystem::temp_directory_path() / (std::string(Name) + std::to_string(::getpid()) + ".pdf"))
        .string();
}

std::vector<TTestLine> Lines() {
    std::vector<TTestLine> lines;
    lines.reserve(RowCount);
    for (int n = 1; n <= RowCount; ++n)
        lines.push_back({n, "Item " + std::to_string(n), Currency(n) * Currency(10), n});
    return lines;
}

TTestReport& Report() {
    static std::unique_ptr<TTestReport> report = [] {
        auto made = MakeReport(Lines());
        made->AddCell(made->Detail, 0, "Name")->SetWidth(2000);
        made->AddCell(made->Detail, 0, "Amount")->SetWidth(1000);
        made->Generate();
        return made;
    }();
    return *report;
}

void BM_PagerPrintPDF(benchmark::State& state) {
    tkForms::EnsureApplication();
    TTestReport& report = Report();
    const std::string file = OutputFile("pmr-bench-pager-");
    Integer pages = 0;
    for (auto _ : state) {
        TReportPager pager(report, RowsPerPage);
        pager.PrintPDF(file);
        pages += pager.Count();
    }
    std::filesystem::remove(file);
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PagerPrintPDF)->Unit(benchmark::kMillisecond);

void BM_QTextDocumentPrint(benchmark::State& state) {
    tkForms::EnsureApplication();
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextTableFormat format;
    format.setCellPadding(2);
    format.setBorder(1);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextTable* table = cursor.insertTable(RowCount, 2, format);
    int row = 0;
    for (const TTestLine& line : Lines()) {
        table->cellAt(row, 0).firstCursorPosition().insertText(QString::fromStdString(line.Name));
        table->cellAt(row, 1).firstCursorPosition().insertText(QString::fromStdString(rtl::CurrToStr(line.Amount)));
        ++row;
    }
    const std::string file = OutputFile("pmr-bench-textdocument-");
    for (auto _ : state) {
        QPdfWriter writer(QString::fromStdString(file));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(600);
        document.print(&writer);
    }
    // The pages the printer's layout made, counted once from the file.
    const std::string info = kvtest::RunTool({"pdfinfo", file});
    const size_t at = info.find("Pages:");
    const int pages = at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
    std::filesystem::remove(file);
    state.counters["pages/s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_QTextDocumentPrint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Headless unless the caller chose a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return benchRatio::RunAndCompare(argc, argv, {{"BM_PagerPrintPDF", "BM_QTextDocumentPrint"}},
                                     benchRatio::TTimeKind::Real);
}
