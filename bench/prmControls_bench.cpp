// Links: frameheart toolkit
//
// Paging through a list of 100 000 rows: each frame moves the list down by a
// page and renders the whole window (frame, scroll bar and rows) into an
// image. Our item-scrolled list (which also shades every other row and the
// selected one) beside a QListView over a QStringListModel of the same rows,
// texts, font, row height and size (uniform item sizes, as a tuned Qt list
// would use). The counters give frames per second; the ratio compares the two.

#include "framework/graphics/demo/prmDemoControls.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchRatio.h"

#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <cstdlib>

namespace {

constexpr int RowCount = 100000;
constexpr int Width = 320;
constexpr int Height = 480;

void SetUpApplication() {
    TApplication& app = tkForms::EnsureApplication();
    app.Font().SetName("Noto Sans");
    app.Font().SetHeight(-13);
}

void BM_ItemScrolledListPaging(benchmark::State& state) {
    SetUpApplication();
    auto list = rtl::New<prmDemo::TDemoRowList>();
    list->RowCount = RowCount;
    list->SetScrollBars(TprmCustomScrollControl::ssVertical);
    list->SetBounds(0, 0, Width, Height);
    list->Widget()->show();
    Application()->ProcessMessages();
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Integer next = list->TopIndex() + list->VertCount();
        if (next >= RowCount - list->VertCount()) next = 0;
        list->SetTopIndex(next);
        list->Widget()->render(&image);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ItemScrolledListPaging)->Unit(benchmark::kMicrosecond);

void BM_QListViewPaging(benchmark::State& state) {
    SetUpApplication();
    QStringList rows;
    rows.reserve(RowCount);
    for (int i = 0; i < RowCount; ++i)
        rows << QStringLiteral("Row %1").arg(i + 1);
    QStringListModel model(rows);
    QListView view;
    view.setUniformItemSizes(true);
    // Rows as high as ours, so that both show the same rows a page.
    view.setGridSize(QSize(Width - 40, prmControls::GetMetricsHeight(Application()->Font()) + 4));
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setModel(&model);
    view.resize(Width, Height);
    view.show();
    Application()->ProcessMessages();
    QScrollBar* bar = view.verticalScrollBar();
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        if (next >= bar->maximum()) next = 0;
        bar->setValue(next);
        view.render(&image);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QListViewPaging)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Headless unless the caller chose a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return benchRatio::RunAndCompare(argc, argv, {{"BM_ItemScrolledListPaging", "BM_QListViewPaging"}});
}
