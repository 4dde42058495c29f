// Links: gridworks
//
// Filling a grid of 100,000 rows by 8 text columns the way module code does
// (inside an update, the active row moved row by row, each column written
// through its typed accessor) and reading every cell back the same way,
// beside a QStandardItemModel given the same cells (one QStandardItem per
// cell, set and read through setText / text). Each iteration builds the whole
// grid from nothing and frees it, so the time includes making and freeing
// every row and cell. The ratio compares the two.

#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchRatio.h"

#include <QStandardItemModel>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int RowCount = 100000;
constexpr int ColumnCount = 8;

// The cell texts, made once: a code, an Arabic name, amounts, a date.
const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made;
        made.reserve(RowCount * ColumnCount);
        for (int row = 0; row < RowCount; ++row) {
            made.push_back("A" + std::to_string(row));
            made.push_back("\xD8\xAD\xD8\xB3\xD8\xA7\xD8\xA8 " + std::to_string(row));
            made.push_back(std::to_string(row * 7 % 1000) + ".25");
            made.push_back(std::to_string(row % 97) + ".5");
            made.push_back("2024-03-" + std::to_string(10 + row % 19));
            made.push_back(row % 2 ? "-1" : "0");
            made.push_back("note " + std::to_string(row % 13));
            made.push_back(std::to_string(1000000000LL + row));
        }
        return made;
    }();
    return texts;
}

class TBenchGrid : public TprmCustomGrid {
protected:
    void CreateColumns() override {
        for (int col = 0; col < ColumnCount; ++col)
            TprmCustomColumn::AutoCreate<TprmStdColumn>(this, "C" + std::to_string(col), "C" + std::to_string(col), 80,
                                                        "");
    }
};

void BM_GridFillAndRead(benchmark::State& state) {
    tkForms::EnsureApplication();
    const std::vector<std::string>& texts = Texts();
    size_t bytes = 0;
    for (auto _ : state) {
        auto grid = rtl::New<TBenchGrid>();
        std::vector<TprmCustomColumn*> columns;
        for (int col = 0; col < ColumnCount; ++col)
            columns.push_back(grid->GetColumn(col));
        grid->BeginUpdate();
        size_t at = 0;
        for (int row = 0; row < RowCount; ++row) {
            grid->SetActiveRow(row);
            for (TprmCustomColumn* column : columns)
                column->SetAsString(texts[at++]);
        }
        grid->EndUpdate();
        bytes = 0;
        for (int row = 0; row < RowCount; ++row) {
            grid->SetActiveRow(row);
            for (TprmCustomColumn* column : columns)
                bytes += column->AsString().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["cells"] =
        benchmark::Counter(double(state.iterations()) * RowCount * ColumnCount, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridFillAndRead)->Unit(benchmark::kMillisecond);

void BM_QStandardItemModelFillAndRead(benchmark::State& state) {
    tkForms::EnsureApplication();
    const std::vector<std::string>& texts = Texts();
    size_t bytes = 0;
    for (auto _ : state) {
        QStandardItemModel model(RowCount, ColumnCount);
        size_t at = 0;
        for (int row = 0; row < RowCount; ++row)
            for (int col = 0; col < ColumnCount; ++col) {
                const std::string& text = texts[at++];
                model.setItem(row, col, new QStandardItem(QString::fromUtf8(text.data(), qsizetype(text.size()))));
            }
        bytes = 0;
        for (int row = 0; row < RowCount; ++row)
            for (int col = 0; col < ColumnCount; ++col)
                bytes += model.item(row, col)->text().toStdString().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["cells"] =
        benchmark::Counter(double(state.iterations()) * RowCount * ColumnCount, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QStandardItemModelFillAndRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Headless unless the caller chose a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return benchRatio::RunAndCompare(argc, argv, {{"BM_GridFillAndRead", "BM_QStandardItemModelFillAndRead"}});
}
