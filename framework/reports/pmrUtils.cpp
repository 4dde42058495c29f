/*
 * Draws the horizontal and vertical rulers and converts design measures to pixels. Both draw
 * functions open a TRulerScope, fill the two margins and the white middle, let WalkTicks call back
 * for each tick, and end with the black edge line. The scope puts the canvas back on return and
 * leaves the ruler's rectangle clipped out, so later painting cannot cover it.
 */
#include "framework/reports/pmrUtils.h"

#include "framework/graphics/prmGraphics.h"

#include <cmath>
#include <string>

// Takes thousandths of an inch: 1000 at 96 DPI gives 96. A DPI of 0 means unscaled.
Integer TRulerInfo::ToScale(Integer Value) const {
    return DPI == 0 ? Value : tkGraphics::MulDiv(Value, DPI, 1000);
}

// Scales first, then applies the percentage: 1000 at 96 DPI and Zoom 50 gives 48. A Zoom of 0
// leaves the scaled value as it is.
Integer TRulerInfo::ToZoom(Integer Value) const {
    return Zoom == 0 ? Value : tkGraphics::MulDiv(Zoom, ToScale(Value), 100);
}

namespace pmrUtils {

namespace {

// Where tick I reaches: every tenth to an eighth of the depth, every fifth to
// a third, the others to the half.
Integer TickEnd(Integer I, Integer Depth) {
    // Tens go first because they also divide by five. Lines start at the far edge, so a smaller
    // result is a longer tick: depth 24 gives 3, 8 and 12.
    if (I % 10 == 0) return Depth / 8;
    if (I % 5 == 0) return Depth / 3;
    return Depth / 2;
}

TColor TickColor(Integer I) {
    return I % 10 == 0 ? clBlack : clGray;
}

// The tick positions from Start while they stay at or before Last + 1; a
// step of nothing gives the first tick alone.
template <typename TVisit> void WalkTicks(Integer Start, Integer Last, double Step, TVisit&& Visit) {
    for (Integer i = 0;; ++i) {
        // Computed from Start each time, so rounding errors do not add up over a long ruler.
        const auto at = Integer(std::nearbyint(Start + i * Step));
        if (at > Last + 1) return;
        Visit(i, at);
        if (!(Step > 0)) return;
    }
}

void WriteNumber(TCanvas& Canvas, const TRect& Place, Integer Centimetre) {
    const TBrushStyle style = Canvas.Brush().Style();
    const bool transparent = Canvas.TransparentText();
    // A clear brush keeps the label from painting over ticks already drawn.
    Canvas.Brush().SetStyle(bsClear);
    Canvas.SetTransparentText(true);
    Canvas.TextRect(Place, Place.Left, Place.Top, std::to_string(Centimetre));
    Canvas.SetTransparentText(transparent);
    Canvas.Brush().SetStyle(style);
}

void FillBand(TCanvas& Canvas, const TRect& R, TColor Color) {
    Canvas.Brush().SetColor(Color);
    Canvas.FillRect(R);
}

// Restores the canvas and takes the ruler out of the clip when it goes.
class TRulerScope {
public:
    TRulerScope(TCanvas& Canvas, const TRect& R) : FCanvas(Canvas), FRect(R), FSaved(TprmSaveCanvas::Create(Canvas)) {
        Canvas.Pen().SetStyle(psSolid);
        Canvas.Brush().SetStyle(bsSolid);
    }
    ~TRulerScope() {
        // Restore comes first, as it could otherwise bring back the old clip and undo the
        // exclusion.
        FSaved.Restore(FCanvas);
        FCanvas.ExcludeClipRect(FRect);
    }
    TRulerScope(const TRulerScope&) = delete;
    TRulerScope& operator=(const TRulerScope&) = delete;

private:
    TCanvas& FCanvas;
    TRect FRect;
    TprmSaveCanvas FSaved;
};

} // namespace

void DrawHRuler(TCanvas& Canvas, const TRect& R, const TRulerInfo& Info) {
    TRulerScope scope(Canvas, R);
    TRect r = R;
    // Must read the caller's brush colour before FillBand replaces it.
    Canvas.Pen().SetColor(Canvas.Brush().Color());
    Canvas.MoveTo(r.Left, r.Bottom - 1);
    Canvas.LineTo(r.Right, r.Bottom - 1);
    // Keeps bands and ticks off the line just drawn.
    --r.Bottom;

    const Integer marginStart = r.Left + Info.ZoomMarginX();
    const Integer marginEnd = r.Right - Info.ZoomMarginY();
    FillBand(Canvas, {r.Left, r.Top, marginStart, r.Bottom}, MarginColor);
    FillBand(Canvas, {marginEnd, r.Top, r.Right, r.Bottom}, MarginColor);
    FillBand(Canvas, {marginStart, r.Top, marginEnd, r.Bottom}, clWhite);

    const Integer depth = r.Bottom - r.Top;
    WalkTicks(r.Left, r.Right, Info.Step, [&](Integer I, Integer X) {
        Canvas.Pen().SetColor(TickColor(I));
        Canvas.MoveTo(X, r.Bottom - 1);
        Canvas.LineTo(X, TickEnd(I, depth));
        // At a step of 2 or less, ten ticks span at most 20 pixels, so labels are dropped. Tick 30
        // is labelled 3.
        if (I % 10 == 0 && Info.Step > 2) WriteNumber(Canvas, {X + 2, r.Top, r.Right, r.Bottom}, I / 10);
    });

    Canvas.Pen().SetColor(clBlack);
    Canvas.MoveTo(r.Left, r.Bottom - 1);
    Canvas.LineTo(r.Right, r.Bottom - 1);
    // A Pos of 0 means no marker; otherwise it is a canvas coordinate, not an offset from the
    // ruler's left.
    if (Info.Pos != 0) {
        Canvas.Pen().SetColor(clRed);
        Canvas.Brush().SetStyle(bsClear);
        Canvas.Rectangle(Info.Pos - 2, r.Top + 1, Info.Pos + 2, r.Bottom - 1);
    }
}

// Same scheme turned sideways, with ticks growing from the right edge; Pos is not used here.
void DrawVRuler(TCanvas& Canvas, const TRect& R, const TRulerInfo& Info) {
    TRulerScope scope(Canvas, R);
    const Integer marginStart = R.Top + Info.ZoomMarginX();
    const Integer marginEnd = R.Bottom - Info.ZoomMarginY();
    FillBand(Canvas, {R.Left, R.Top, R.Right, marginStart}, MarginColor);
    FillBand(Canvas, {R.Left, marginEnd, R.Right, R.Bottom}, MarginColor);
    FillBand(Canvas, {R.Left, marginStart, R.Right, marginEnd}, clWhite);

    const Integer depth = R.Right - R.Left;
    WalkTicks(R.Top, R.Bottom, Info.Step, [&](Integer I, Integer Y) {
        Canvas.Pen().SetColor(TickColor(I));
        Canvas.MoveTo(R.Right - 1, Y);
        Canvas.LineTo(TickEnd(I, depth), Y);
        if (I % 10 == 0 && Info.Step > 2) WriteNumber(Canvas, {R.Left, Y + 2, R.Right, R.Bottom}, I / 10);
    });

    Canvas.Pen().SetColor(clBlack);
    Canvas.MoveTo(R.Right - 1, R.Top);
    Canvas.LineTo(R.Right - 1, R.Bottom);
}

} // namespace pmrUtils
