// Links: stickerly reportcore frameheart toolkit
//
// 10 000 EAN-13 price labels to PDF: the sheet painter lays the labels of a
// supplier's rows out on pager pages (the own encoder's bars, drawn as
// polygons) and PrintPDF writes them, beside the same bars put straight into
// a QPdfWriter with QPainter::fillRect at the same places. The counter gives
// pages per second; the ratio compares the time for the same labels.

#include "framework/designers/stkDesigner.h"
#include "framework/designers/stkItems.h"
#include "framework/reports/pmrPreview.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchRatio.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <filesystem>
#include <unistd.h>

namespace {

constexpr int LabelCount = 10000;

std::string OutputFile(const char* Name) {
    return (std::filesystem::temp_directory_path() / (std::string(Name) + std::to_string(::getpid()) + ".pdf"))
        .string();
}

// "629104" and a serial, with its check digit.
std::string Code(int Serial) {
    std::string code = "629104" + std::string(6 - std::to_string(Serial).size(), '0') + std::to_string(Serial);
    int sum = 0;
    for (size_t i = 0; i < code.size(); ++i)
        sum += (code[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return code + char('0' + (10 - sum % 10) % 10);
}

class TCodeField : public TSupplierField {
public:
    TCodeField(TDataSupplier* ASupplier, const int& APos) : TSupplierField(ASupplier), FPos(APos) { SetName("Code"); }
    std::string GetText() const override { return Code(FPos + 1); }

private:
    const int& FPos;
};

class TCodesSupplier : public TDataSupplier {
public:
    TCodesSupplier() { AddField(std::make_unique<TCodeField>(this, FPos)); }
    void Loop(TObject*, TAcceptedMode& AcceptMode, TLoopState LoopState) override {
        FPos = LoopState == lpFirst ? 0 : FPos + 1;
        AcceptMode = FPos < LabelCount ? TAcceptedMode::acmAccept : TAcceptedMode::acmEof;
    }
    bool Eof(TObject*) override { return FPos >= LabelCount; }

private:
    int FPos = 0;
};

// Labels of 2.5 x 1.2 inches: the bars at (40, 40) page pixels, module 3, 300 high.
std::unique_ptr<TStickersPainter> LabelPainter() {
    stkClasses::RegisterDesignerItems<TBarcodeSticker>();
    auto painter = rtl::New<TStickersPainter>();
    painter->SetWidth(2500);
    painter->SetHeight(1200);
    auto* bars = static_cast<TBarcodeSticker*>(painter->AddItem("TBarcodeSticker"));
    bars->SetBarCodeType(TBaseBarCodeType::bcCodeEAN13);
    bars->SetFieldName("Code");
    bars->SetModul(3);
    bars->SetDrawFrame(false);
    bars->SetBounds(36, 36, 600, 308);
    (void)painter->SetSupplier(std::make_unique<TCodesSupplier>());
    return painter;
}

void BM_StickerSheetsToPDF(benchmark::State& state) {
    tkForms::EnsureApplication();
    auto painter = LabelPainter();
    const std::string file = OutputFile("stk-bench-sheets-");
    Integer pages = 0;
    for (auto _ : state) {
        auto pager = painter->CreatePager();
        painter->PrintTo(*pager, false);
        pager->PrintPDF(file);
        pages += pager->Count();
    }
    std::filesystem::remove(file);
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
    state.counters["pages"] = double(pages) / double(state.iterations());
}
BENCHMARK(BM_StickerSheetsToPDF)->Unit(benchmark::kMillisecond);

void BM_QPainterFillRectToPDF(benchmark::State& state) {
    tkForms::EnsureApplication();
    // The same grid as the painter's: cells of (2500 + 197) x (1200 + 197)
    // thousandths inside margins of 394 on A4, at 360 pixels per inch.
    auto scale = [](int V) { return V * 360 / 1000; };
    const int left = scale(394);
    const int cellWidth = scale(2697);
    const int cellHeight = scale(1397);
    const int columns = (scale(8268 - 2 * 394) + scale(197)) / cellWidth;
    const int rows = (scale(11693 - 2 * 394) + scale(197)) / cellHeight;
    const std::string file = OutputFile("stk-bench-qpainter-");
    int pages = 0;
    for (auto _ : state) {
        QPdfWriter writer(QString::fromStdString(file));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(360);
        QPainter painter(&writer);
        int onPage = 0;
        ++pages;
        for (int n = 1; n <= LabelCount; ++n) {
            if (onPage == columns * rows) {
                writer.newPage();
                onPage = 0;
                ++pages;
            }
            const int x0 = left + (onPage % columns) * cellWidth + 40;
            const int y0 = left + (onPage / columns) * cellHeight + 40;
            const std::string pattern = stkItems::EncodeBarcode(TBaseBarCodeType::bcCodeEAN13, Code(n), "peer");
            int x = x0;
            for (char c : pattern) {
                const bool bar = c >= '5';
                const int width = 3 * (bar ? c - '5' + 1 : c - '0' + 1);
                painter.fillRect(x, y0, width, 301, bar ? Qt::black : Qt::white);
                x += width;
            }
            ++onPage;
        }
    }
    std::filesystem::remove(file);
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
    state.counters["pages"] = double(pages) / double(state.iterations());
}
BENCHMARK(BM_QPainterFillRectToPDF)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return benchRatio::RunAndCompare(argc, argv, {{"BM_StickerSheetsToPDF", "BM_QPainterFillRectToPDF"}},
                                     benchRatio::TTimeKind::Real);
}
