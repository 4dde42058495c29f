// Links: reportcore gridworks frameheart toolkit
//
// Paging through a generated report of 100,000 rows offscreen, one frame a
// page: the report browse grid moves its top row by a page and renders the
// whole control into an image, beside a QTableView over a table model of the
// same cell texts (the same row height, column widths and view size)
// scrolled a page and rendered the same way. Counters give frames per
// second; the ratio compares the two (above 1: the browse grid is faster).

#include "framework/reports/pmrCtrls.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchRatio.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int RowCount = 100000;
constexpr int ColumnCount = 3;
constexpr int ViewWidth = 900;
constexpr int ViewHeight = 600;

// Arabic item names, amounts up to ten billion either side (their sum stays in range), quantities.
std::vector<TTestLine> Lines() {
    std::vector<TTestLine> lines;
    lines.reserve(RowCount);
    for (int n = 1; n <= RowCount; ++n)
        lines.push_back({n, "\xD8\xB5\xD9\x86\xD9\x81 " + std::to_string(n),
                         Currency::FromRaw((n % 2 ? 1 : -1) * 92233720368LL * (n % 1000)), n % 97});
    return lines;
}

std::unique_ptr<TTestReport> Report() {
    auto report = MakeReport(Lines());
    for (const char* name : {"Name", "Amount", "Qty"})
        report->AddCell(report->Detail, 0, name)->SetWidth(300);
    report->Generate();
    return report;
}

// The cells' display texts, read once from the report.
std::vector<std::string> Texts(TTestReport& Report) {
    std::vector<std::string> texts;
    texts.reserve(size_t(RowCount) * ColumnCount);
    for (TpmrRow* row = Report.Items()->First(); row != nullptr; row = row->Next())
        for (TkvrCell* cell = row->First(); cell != nullptr; cell = cell->Next())
            texts.push_back(cell->DisplayText());
    return texts;
}

class TTextModel : public QAbstractTableModel {
public:
    explicit TTextModel(const std::vector<std::string>& Texts) : FTexts(Texts) {}
    int rowCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : RowCount; }
    int columnCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex& Index, int Role) const override {
        if (Role != Qt::DisplayRole) return {};
        const std::string& text = FTexts[size_t(Index.row()) * ColumnCount + size_t(Index.column())];
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }

private:
    const std::vector<std::string>& FTexts;
};

void BM_BrowseGridPaging(benchmark::State& state) {
    tkForms::EnsureApplication();
    auto report = Report();
    auto grid = rtl::New<TpmrBrowseGrid>();
    grid->SetBounds(0, 0, ViewWidth, ViewHeight);
    grid->SetReport(report.get());
    grid->SetVisible(true);
    QApplication::processEvents();
    QImage frame(ViewWidth, ViewHeight, QImage::Format_RGB32);
    const int page = grid->GetVCompletedItems();
    int top = 0;
    for (auto _ : state) {
        top = top + page >= RowCount - page ? 0 : top + page;
        grid->SetTopIndex(top);
        QPainter painter(&frame);
        grid->Widget()->render(&painter);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    grid->SetReport(nullptr);
}
BENCHMARK(BM_BrowseGridPaging)->Unit(benchmark::kMillisecond);

void BM_QTableViewPaging(benchmark::State& state) {
    tkForms::EnsureApplication();
    auto report = Report();
    const std::vector<std::string> texts = Texts(*report);
    // The browse grid's row height, for the same number of rows a page.
    auto grid = rtl::New<TpmrBrowseGrid>();
    const int rowHeight = grid->RowHeight();
    TTextModel model(texts);
    QTableView view;
    view.setModel(&model);
    view.resize(ViewWidth, ViewHeight);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(rowHeight);
    view.horizontalHeader()->setDefaultSectionSize(ViewWidth / ColumnCount);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view.show();
    QApplication::processEvents();
    QImage frame(ViewWidth, ViewHeight, QImage::Format_RGB32);
    const int page = std::max(1, view.viewport()->height() / rowHeight);
    int top = 0;
    for (auto _ : state) {
        top = top + page >= RowCount - page ? 0 : top + page;
        view.verticalScrollBar()->setValue(top);
        QPainter painter(&frame);
        view.render(&painter);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QTableViewPaging)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Headless unless the caller chose a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return benchRatio::RunAndCompare(argc, argv, {{"BM_BrowseGridPaging", "BM_QTableViewPaging"}},
                                     benchRatio::TTimeKind::Real);
}
