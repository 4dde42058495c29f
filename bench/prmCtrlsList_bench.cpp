// Links: gridworks frameheart toolkit
//
// The framework list box beside a QListWidget of the same items, texts, font,
// row height and size (uniform item sizes, as a tuned Qt list would use):
// - adding 100 000 items: our list box's items between BeginUpdate and
//   EndUpdate (as a list box loads them), the QListWidget's addItem; the
//   texts are made beforehand, and making and freeing the lists is not
//   timed. Adding to a list box outside an update (each item repaints its
//   row and moves the scroll bar) runs as a third, unpaired figure;
// - paging: each frame moves the selection down by a page (the list scrolls
//   along) and renders the whole window into an image.
// The counters give items or frames per second; the ratios compare the two.

#include "framework/controls/prmCtrlsList.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchRatio.h"

#include <QImage>
#include <QListWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int ItemCount = 100000;
constexpr int Width = 320;
constexpr int Height = 480;
constexpr int RowHeight = 23;

void SetUpApplication() {
    TApplication& app = tkForms::EnsureApplication();
    app.Font().SetName("Noto Sans");
    app.Font().SetHeight(-13);
}

const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        t.reserve(ItemCount);
        for (int i = 0; i < ItemCount; ++i)
            t.push_back("Item " + std::to_string(i + 1));
        return t;
    }();
    return texts;
}

const QStringList& QTexts() {
    static const QStringList texts = [] {
        QStringList t;
        t.reserve(ItemCount);
        for (const std::string& text : Texts())
            t << QString::fromStdString(text);
        return t;
    }();
    return texts;
}

void AddItems(TprmCustomListBox& Box) {
    Int64 tag = 0;
    for (const std::string& text : Texts())
        Box.Items()->Add(text, {}, ++tag);
}

// Times Fill on a list Make gives for each run; making and freeing the list
// are not timed.
template <typename Make, typename Fill> void TimeFills(benchmark::State& state, const Make& make, const Fill& fill) {
    SetUpApplication();
    Texts();
    QTexts();
    for (auto _ : state) {
        state.PauseTiming();
        auto list = make();
        state.ResumeTiming();
        fill(*list);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["items/s"] = benchmark::Counter(double(state.iterations()) * ItemCount, benchmark::Counter::kIsRate);
}

std::unique_ptr<TprmListBox> MakeListBox() {
    auto box = rtl::New<TprmListBox>();
    box->SetBounds(0, 0, Width, Height);
    return box;
}

void BM_ListItemsAdd(benchmark::State& state) {
    TimeFills(state, MakeListBox, [](TprmListBox& box) {
        box.BeginUpdate();
        AddItems(box);
        box.EndUpdate();
    });
}
BENCHMARK(BM_ListItemsAdd)->Unit(benchmark::kMillisecond);

void BM_ListItemsAddOutsideAnUpdate(benchmark::State& state) {
    TimeFills(state, MakeListBox, [](TprmListBox& box) { AddItems(box); });
}
BENCHMARK(BM_ListItemsAddOutsideAnUpdate)->Unit(benchmark::kMillisecond);

void BM_QListWidgetAdd(benchmark::State& state) {
    TimeFills(
        state,
        [] {
            auto view = std::make_unique<QListWidget>();
            view->setUniformItemSizes(true);
            view->resize(Width, Height);
            return view;
        },
        [](QListWidget& view) {
            for (const QString& text : QTexts())
                view.addItem(text);
        });
}
BENCHMARK(BM_QListWidgetAdd)->Unit(benchmark::kMillisecond);

void BM_ListBoxPaging(benchmark::State& state) {
    SetUpApplication();
    auto box = rtl::New<TprmListBox>();
    box->BeginUpdate();
    AddItems(*box);
    box->EndUpdate();
    box->SetBounds(0, 0, Width, Height);
    box->SetAlwaysSelect(true);
    box->Widget()->show();
    Application()->ProcessMessages();
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (box->ItemIndex() >= ItemCount - box->VertCount())
            box->SetItemIndex(0);
        else
            box->PageDown();
        box->Widget()->render(&image);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ListBoxPaging)->Unit(benchmark::kMicrosecond);

void BM_QListWidgetPaging(benchmark::State& state) {
    SetUpApplication();
    QListWidget view;
    view.setUniformItemSizes(true);
    view.addItems(QTexts());
    // Rows as high as ours, so that both show the same rows a page.
    view.setGridSize(QSize(Width - 40, RowHeight));
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(Width, Height);
    view.show();
    Application()->ProcessMessages();
    const int page = view.viewport()->height() / RowHeight;
    view.setCurrentRow(0);
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const int next = view.currentRow() + page;
        view.setCurrentRow(next >= ItemCount - page ? 0 : next);
        view.scrollToItem(view.currentItem());
        view.render(&image);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QListWidgetPaging)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Headless unless the caller chose a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return benchRatio::RunAndCompare(
        argc, argv, {{"BM_ListItemsAdd", "BM_QListWidgetAdd"}, {"BM_ListBoxPaging", "BM_QListWidgetPaging"}});
}
