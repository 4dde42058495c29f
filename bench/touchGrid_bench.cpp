// Paging a touch grid of 100,000 rows offscreen: the virtual grid asks for
// the cells of the page it paints (no rows are kept), beside a QTableView
// over a model of the same rows painting the same page, in one run. Each
// iteration turns one page and paints it into an image of the same size.
//
//   build-bench/bin/touchGrid_bench [benchmark options]
//
// Links: tillcore

#include "bench/benchRatio.h"
#include "modules/pos/tillcore/posGrids.h"
#include "platform/toolkit/tkForms.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <cstdlib>
#include <string>

namespace {

constexpr int Rows = 100000;
constexpr int Width = 800;
constexpr int Height = 600;
constexpr int RowHeight = 22;

// The text of a cell, the same on both sides: an Arabic item name, a
// quantity and a price.
QString CellText(int Row, int Column) {
    switch (Column) {
    case 0:
        return QStringLiteral("مادة رقم %1").arg(Row + 1);
    case 1:
        return QString::number(Row % 97 + 1);
    default:
        return QStringLiteral("%1.%2").arg(Row % 1000).arg(Row % 100, 2, 10, QLatin1Char('0'));
    }
}

class TRowsModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : Rows; }
    int columnCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& Index, int Role) const override {
        if (Role != Qt::DisplayRole) return {};
        return CellText(Index.row(), Index.column());
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
        if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal) return {};
        const char* titles[] = {"المادة", "الكمية", "السعر"};
        return QString::fromUtf8(titles[Section]);
    }
};

void BM_TouchGridPage(benchmark::State& State) {
    tkForms::EnsureApplication();
    TposForm form;
    form.SetBounds(0, 0, Width + 20, Height + 20);
    TposVirtualGrid grid;
    grid.SetParent(&form);
    grid.SetBounds(0, 0, Width, Height);
    grid.SetItemHeight(RowHeight);
    grid.Columns().Add(1, "Name", "المادة", taLeftJustify, rtlDefault, 2);
    grid.Columns().Add(2, "Quantity", "الكمية", taRightJustify, rtlDefault, 1);
    grid.Columns().Add(3, "Price", "السعر", taRightJustify, rtlDefault, 1);
    int current = 0;
    grid.OnGetCount = [](TposVirtualGrid*, Integer& Count) { Count = Rows; };
    grid.OnGetItemIndex = [&current](TposVirtualGrid*, Integer& Index) { Index = current; };
    grid.OnSetItemIndex = [&current](TposVirtualGrid*, Integer Index) { current = Index; };
    grid.OnGetCell = [](TposVirtualGrid*, Integer ID, Integer Row, Integer, TposCellInfo& Info) {
        Info.Value = Variant(CellText(Row, ID - 1).toStdString());
    };
    form.Show();
    QImage image(Width, Height, QImage::Format_RGB32);
    for (auto _ : State) {
        grid.NextPage();
        if (grid.ItemIndex() >= Rows - 1) grid.FirstItem();
        QPainter painter(&image);
        grid.PaintOn(painter);
        benchmark::DoNotOptimize(image.bits());
    }
    State.SetItemsProcessed(State.iterations());
}

void BM_QTableViewPage(benchmark::State& State) {
    tkForms::EnsureApplication();
    TRowsModel model;
    QTableView view;
    view.setModel(&model);
    view.resize(Width, Height);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(RowHeight);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view.show();
    QScrollBar* bar = view.verticalScrollBar();
    QImage image(Width, Height, QImage::Format_RGB32);
    for (auto _ : State) {
        bar->setValue(bar->value() + bar->pageStep() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        view.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    State.SetItemsProcessed(State.iterations());
}

BENCHMARK(BM_TouchGridPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTableViewPage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return benchRatio::RunAndCompare(argc, argv, {{"BM_TouchGridPage", "BM_QTableViewPage"}});
}
