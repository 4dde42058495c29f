#pragma once

// A grid of a fixed size for the geometry, painting and input tests: no
// scroll bars, rows of 20 pixels, an indicator of 40, columns of fixed
// widths, and a focus flag the test sets. It records what its painters and
// hooks were called with.

#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkForms.h"

#include <QImage>
#include <QRegion>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace prmGridsViewTesting {

struct TFixedCall {
    TRect Rect;
    std::string Text;
    TCellDrawStates States;
    TGridArea Area;
};

class TViewGrid : public TprmDrawGrid {
public:
    bool Focus = true;
    Integer FocusTaken = 0;
    std::vector<TFixedCall> Fixed;
    // The visible part of every background fill, and whether two met.
    QRegion Filled;
    bool FillOverlap = false;
    bool RecordFills = false;

    // The cells asked to repaint, in order.
    std::vector<std::pair<Integer, Integer>> CellRepaints;

    bool GridFocused() const override { return Focus; }
    using TprmDrawGrid::DoInvalidate;
    void DoInvalidate(Integer Row, Integer Col) override {
        CellRepaints.emplace_back(Row, Col);
        TprmDrawGrid::DoInvalidate(Row, Col);
    }
    void SetFocus() override {
        ++FocusTaken;
        TprmDrawGrid::SetFocus();
    }
    void DrawFixed(TCanvas& Canvas, const TRect& R, const std::string& Text, TCellDrawStates States,
                   TGridArea Area) override {
        Fixed.push_back({R, Text, States, Area});
        TprmDrawGrid::DrawFixed(Canvas, R, Text, States, Area);
    }

protected:
    void FillArea(TCanvas& Canvas, const TRect& R, TColor Color) override {
        if (RecordFills) {
            QRegion visible(R.Left, R.Top, R.Width(), R.Height());
            if (Canvas.ClipRegion()) visible &= *Canvas.ClipRegion();
            if (!(visible & Filled).isEmpty()) FillOverlap = true;
            Filled |= visible;
        }
        TprmDrawGrid::FillArea(Canvas, R, Color);
    }
};

struct TViewSpec {
    Integer Width = 400;
    Integer Height = 200;
    std::vector<Integer> Widths{100, 100, 100};
    bool RightToLeft = false;
    bool FullWidth = false;
    Integer Rows = 1000;
};

// Columns named C0, C1 ... titled "Title 0" ...
inline std::unique_ptr<TViewGrid> MakeViewGrid(const TViewSpec& Spec = {}) {
    tkForms::EnsureApplication();
    auto grid = rtl::New<TViewGrid>();
    grid->SetScrollBars(TprmCustomScrollControl::ssNone);
    grid->SetBounds(0, 0, Spec.Width, Spec.Height);
    grid->SetRowHeight(20);
    grid->SetIndicatorWidth(40);
    grid->SetFullWidth(Spec.FullWidth);
    grid->SetRows(Spec.Rows);
    if (Spec.RightToLeft) grid->SetBiDiMode(bdRightToLeft);
    for (size_t i = 0; i < Spec.Widths.size(); ++i)
        TprmCustomColumn::AutoCreate<TprmStdColumn>(grid.get(), "C" + std::to_string(i), "Title " + std::to_string(i),
                                                    Spec.Widths[i], "");
    return grid;
}

// Paints the whole grid into an image of its client size.
inline QImage Render(TViewGrid& Grid) {
    QImage image(Grid.ClientRect().Width(), Grid.ClientRect().Height(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    TCanvas canvas(&image);
    canvas.Font().Assign(Grid.Font());
    Grid.Draw(canvas, Grid.GridRect(), Grid.GridRect());
    canvas.ReleasePainter();
    return image;
}

// Writes the texts into rows from 0 on, one text per visible column, inside an update.
inline void Fill(TprmCustomGrid& Grid, const std::vector<std::vector<std::string>>& Rows) {
    Grid.BeginUpdate();
    for (size_t row = 0; row < Rows.size(); ++row) {
        Grid.SetActiveRow(static_cast<Integer>(row));
        for (size_t col = 0; col < Rows[row].size(); ++col)
            Grid.GetVisibleColumns().Column(static_cast<Integer>(col))->SetAsString(Rows[row][col]);
    }
    Grid.EndUpdate();
}

// The text of a visible column's cell.
inline std::string Text(TprmCustomGrid& Grid, Integer Row, Integer Col) {
    return Grid.GetVisibleColumns().Column(Col)->GetText(Row);
}

inline TColor PixelAt(const QImage& Image, Integer X, Integer Y) {
    const QRgb rgb = Image.pixel(X, Y);
    return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

} // namespace prmGridsViewTesting
