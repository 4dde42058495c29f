// Links: gridworks
//
// Paging through a grid of 100,000 rows by 10 text columns offscreen, one
// frame a page: the grid moves its top row by a page and renders the whole
// control into an image, beside a QTableView over a table model of the same
// cells (the same texts, row height, column widths and view size) scrolled a
// page and rendered the same way. Counters give frames per second; the ratio
// compares the two (above 1: the grid is faster).

#include "framework/grids/prmGrids.h"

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

// Keeps one shared store of cell texts and shows it through two widgets. FilledGrid writes every
// text into a TBenchGrid up front, while TTextModel holds nothing and looks texts up in Texts()
// whenever the view asks. Each benchmark does its setup before the timed loop, then moves the top
// row and renders into one reused image.
constexpr int RowCount = 100000;
constexpr int ColumnCount = 10;
constexpr int RowHeight = 24;
constexpr int ColumnWidth = 80;
constexpr int ViewWidth = 900;
constexpr int ViewHeight = 600;

// The cell texts, made once: codes, Arabic names, amounts, dates, notes.
const std::vector<std::string>& Texts() {
    // Row by row, ten texts a row: cell (row, col) sits at row * ColumnCount + col. A push added
    // or removed here without changing ColumnCount would shift every later cell.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made;
        made.reserve(size_t(RowCount) * ColumnCount);
        for (int row = 0; row < RowCount; ++row) {
            made.push_back("A" + std::to_string(row));
            made.push_back("\xD8\xAD\xD8\xB3\xD8\xA7\xD8\xA8 " + std::to_string(row));
            made.push_back(std::to_string(row * 7 % 1000) + ".25");
            made.push_back(std::to_string(row % 97) + ".5");
            // 10 + row % 19 stays within 10 to 28, so the day has two digits and exists in March.
            made.push_back("2024-03-" + std::to_string(10 + row % 19));
            made.push_back(row % 2 ? "-1" : "0");
            made.push_back("note " + std::to_string(row % 13));
            made.push_back(std::to_string(1000000000LL + row));
            made.push_back("\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF " + std::to_string(row % 31));
            made.push_back(std::to_string(row % 1000) + ".0000");
        }
        return made;
    }();
    return texts;
}

class TBenchGrid : public TprmCustomGrid {
protected:
    void CreateColumns() override {
        for (int col = 0; col < ColumnCount; ++col)
            TprmCustomColumn::AutoCreate<TprmStdColumn>(this, "C" + std::to_string(col), "C" + std::to_string(col),
                                                        ColumnWidth, "");
    }
};

std::unique_ptr<TBenchGrid> FilledGrid() {
    auto grid = rtl::New<TBenchGrid>();
    grid->SetFullWidth(false);
    grid->SetRowHeight(RowHeight);
    grid->SetBounds(0, 0, ViewWidth, ViewHeight);
    const std::vector<std::string>& texts = Texts();
    grid->BeginUpdate();
    // Runs on across both loops, so cells are taken in exactly the order Texts() pushed them.
    size_t at = 0;
    for (int row = 0; row < RowCount; ++row) {
        grid->SetActiveRow(row);
        for (int col = 0; col < ColumnCount; ++col)
            grid->GetColumn(col)->SetAsString(texts[at++]);
    }
    grid->EndUpdate();
    grid->SetVisible(true);
    QApplication::processEvents();
    return grid;
}

class TTextModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : RowCount; }
    int columnCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex& Index, int Role) const override {
        // Views also ask for fonts, colours and alignment; an empty QVariant leaves those at their
        // defaults.
        if (Role != Qt::DisplayRole) return {};
        // Row 2, column 3 reads entry 23.
        const std::string& text = Texts()[size_t(Index.row()) * ColumnCount + size_t(Index.column())];
        // Decodes into a new QString on each call, so this cost falls inside the timed frames.
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
};

void BM_GridPaging(benchmark::State& state) {
    tkForms::EnsureApplication();
    auto grid = FilledGrid();
    QImage frame(ViewWidth, ViewHeight, QImage::Format_RGB32);
    const int page = grid->GetCompletedRows();
    int top = 0;
    for (auto _ : state) {
        // Wraps to the start before the last page. With a page of 24, top 99,936 moves to 99,960,
        // and the next step, 99,984, reaches the limit of 99,976 and gives 0.
        top = top + page >= RowCount - page ? 0 : top + page;
        grid->SetTopIndex(top);
        QPainter painter(&frame);
        grid->Widget()->render(&painter);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridPaging)->Unit(benchmark::kMillisecond);

void BM_QTableViewPaging(benchmark::State& state) {
    tkForms::EnsureApplication();
    // Declared before the view, which does not own it, so the model is destroyed after the view.
    TTextModel model;
    QTableView view;
    view.setModel(&model);
    view.resize(ViewWidth, ViewHeight);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(RowHeight);
    view.horizontalHeader()->setDefaultSectionSize(ColumnWidth);
    // Makes the scroll bar count rows, so setValue(top) takes a row index as SetTopIndex does.
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view.show();
    QApplication::processEvents();
    QImage frame(ViewWidth, ViewHeight, QImage::Format_RGB32);
    // Needs the layout done by show and processEvents. A partly visible row is dropped (570 / 24
    // gives 23), and the step is at least 1.
    const int page = std::max(1, view.viewport()->height() / RowHeight);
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
    // These must equal the registered names, which carry no suffix because neither registration
    // sets real time or iterations.
    return benchRatio::RunAndCompare(argc, argv, {{"BM_GridPaging", "BM_QTableViewPaging"}},
                                     benchRatio::TTimeKind::Real);
}
