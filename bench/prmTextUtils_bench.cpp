// Links: frameheart toolkit
//
// DrawString of a 40 x 30 grid of cells, half Arabic and half Latin, into a
// QImage, beside plain QPainter::drawText of the same cells (one line each,
// clipped to its cell): the cost of our line layout over Qt's own.

#include "framework/objects/prmTextUtils.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchRatio.h"

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

namespace {

// Draws the same 1,200 short texts in two ways into a 2400 x 600 image and pairs the timings for a
// ratio. Both benchmarks take texts and grid sizes from here, and the parity of the cell index
// picks script, alignment and direction, so every test of i % 2 must change together. Texts, image
// and font are prepared before the timed loop.
constexpr int Columns = 40;
constexpr int Rows = 30;
constexpr int CellWidth = 60;
constexpr int CellHeight = 20;

std::vector<std::string> CellTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < Columns * Rows; ++i)
        texts.push_back(i % 2 ? "Item " + std::to_string(i) : "الصنف " + std::to_string(i));
    return texts;
}

void BM_DrawStringGrid(benchmark::State& state) {
    tkForms::EnsureApplication();
    const auto texts = CellTexts();
    QImage image(Columns * CellWidth, Rows * CellHeight, QImage::Format_ARGB32_Premultiplied);
    TCanvas canvas(&image);
    canvas.Font().SetName("Noto Sans");
    canvas.Font().SetHeight(-12);
    canvas.Brush().SetStyle(bsClear);
    for (auto _ : state) {
        for (int i = 0; i < Columns * Rows; ++i) {
            // Cells run row by row: i = 41 is column 1, row 1, so x = 60 and y = 20. As Columns is
            // even, a column keeps one script throughout.
            const int x = (i % Columns) * CellWidth, y = (i / Columns) * CellHeight;
            const TTextFlags flags = i % 2 ? TTextFlags{txtLeft, txtMiddle, txtSingleLine, txtClips}
                                           : TTextFlags{txtRtlReading, txtRight, txtMiddle, txtSingleLine, txtClips};
            prmTextUtils::DrawString(canvas, texts[size_t(i)], {x, y, x + CellWidth, y + CellHeight}, flags);
        }
        // Kept inside the timed loop, as the peer's QPainter is also created and destroyed once
        // per pass.
        canvas.ReleasePainter();
    }
}
BENCHMARK(BM_DrawStringGrid)->Unit(benchmark::kMillisecond);

void BM_QPainterDrawTextGrid(benchmark::State& state) {
    tkForms::EnsureApplication();
    const auto texts = CellTexts();
    std::vector<QString> qtexts;
    // Converted ahead of the loop, so the peer's time holds no UTF-8 decoding, while DrawString is
    // handed a std::string for each cell.
    for (const auto& text : texts)
        qtexts.push_back(QString::fromStdString(text));
    QImage image(Columns * CellWidth, Rows * CellHeight, QImage::Format_ARGB32_Premultiplied);
    TFont font;
    font.SetName("Noto Sans");
    font.SetHeight(-12);
    const QFont qfont = font.ToQFont();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setFont(qfont);
        for (int i = 0; i < Columns * Rows; ++i) {
            const QRect cell((i % Columns) * CellWidth, (i / Columns) * CellHeight, CellWidth, CellHeight);
            painter.setLayoutDirection(i % 2 ? Qt::LeftToRight : Qt::RightToLeft);
            painter.setClipRect(cell);
            painter.drawText(cell, (i % 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter | Qt::TextSingleLine,
                             qtexts[size_t(i)]);
        }
    }
}
BENCHMARK(BM_QPainterDrawTextGrid)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Neither benchmark sets UseRealTime or Iterations, so the registered names carry no suffix
    // here.
    return benchRatio::RunAndCompare(argc, argv, {{"BM_DrawStringGrid", "BM_QPainterDrawTextGrid"}});
}
