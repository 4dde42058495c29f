/*
 * Works out integer coordinates and turns them into canvas calls, keeping no state of its own
 * between calls. DrawShape derives one unit from the rectangle, and TGlyphPen moves offsets
 * written around (0, 0) to the glyph's centre. DrawTable lays out its chairs through DrawChair,
 * and both draw with whatever brush and pen the caller has already set. The frame, shadow and
 * glyph painters set the brush or pen themselves and do not put the earlier settings back.
 */
#include "modules/pos/tillcore/posDraws.h"

#include "modules/pos/tillcore/posUtils.h"
#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <vector>

namespace posDraws {

// The shift is the difference of the two edge sums, so the width stays the same: R 10..30 inside
// 0..100 moves by 100 - 40 = 60 to 70..90.
void FlipRect(const TRect& Bounds, TRect& R) {
    R.Offset((Bounds.Left + Bounds.Right) - (R.Left + R.Right), 0);
}

void DrawFrameRect(TCanvas& Canvas, const TRect& Rect, Integer Size, TColor Color, TColor AlterColor,
                   TColor BackColor) {
    Canvas.Brush().SetStyle(bsSolid);
    if (Size > 0) {
        Canvas.Brush().SetColor(Color);
        Canvas.FillRect({Rect.Left, Rect.Top, Rect.Left + Size, Rect.Bottom});
        Canvas.FillRect({Rect.Left, Rect.Top, Rect.Right, Rect.Top + Size});
        // The right and bottom strips come second and overlap the first two, so the top right and
        // bottom left corners end up in AlterColor.
        Canvas.Brush().SetColor(AlterColor);
        Canvas.FillRect({Rect.Right - Size, Rect.Top, Rect.Right, Rect.Bottom});
        Canvas.FillRect({Rect.Left, Rect.Bottom - Size, Rect.Right, Rect.Bottom});
    }
    if (BackColor != clNone) {
        TRect inner = Rect;
        // A negative Size is held at 0, as it would otherwise push the fill outside Rect; with no
        // border the fill covers the whole of Rect.
        posUtils::InflateRect(inner, -std::max(Size, 0), -std::max(Size, 0));
        Canvas.Brush().SetColor(BackColor);
        Canvas.FillRect(inner);
    }
}

void DrawShadow(TCanvas& Canvas, const TRect& Rect, Integer Size, TColor Color) {
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(posUtils::Lighten(Color, -20));
    // Both strips start Size pixels in from the top or left edge, which leaves those two corners
    // bare and makes the shadow look offset.
    Canvas.FillRect({Rect.Right - Size, Rect.Top + Size, Rect.Right, Rect.Bottom});
    Canvas.FillRect({Rect.Left + Size, Rect.Bottom - Size, Rect.Right, Rect.Bottom});
}

namespace {

// Holds the canvas by reference and the glyph's centre in X and Y; the coordinates passed to its
// methods are relative to that centre.
struct TGlyphPen {
    TCanvas& Canvas;
    Integer X;
    Integer Y;
    void Line(Integer X1, Integer Y1, Integer X2, Integer Y2) const {
        Canvas.MoveTo(X + X1, Y + Y1);
        Canvas.LineTo(X + X2, Y + Y2);
    }
    // DY shifts the whole outline vertically, so the first and last glyphs can reuse the up and
    // down triangles beside their bar.
    void Poly(std::initializer_list<TPoint> Points, Integer DY = 0) const {
        std::vector<TPoint> moved;
        for (const TPoint& p : Points)
            moved.push_back({X + p.X, Y + p.Y + DY});
        Canvas.Polygon(moved);
    }
    void Rect(Integer X1, Integer Y1, Integer X2, Integer Y2) const {
        Canvas.Rectangle(X + X1, Y + Y1, X + X2, Y + Y2);
    }
};

// A larger divisor gives a smaller unit. The check mark spans 6 units, so a side of 36 gives 36 /
// 9 = 4 and a mark 24 wide; the point spans 5 units, so 36 / 6 = 6 gives 30.
Integer GlyphDivisor(TposShapeKind Kind) {
    switch (Kind) {
    case shpNext:
    case shpBack:
    case shpLeft:
    case shpRight:
    case shpOK:
    case shpCheck:
        return 9;
    case shpPoint:
        return 6;
    default:
        return 8;
    }
}

} // namespace

void DrawShape(TCanvas& Canvas, const TRect& Rect, TposShapeKind Kind, bool Down, bool Filled, bool RightToLeft,
               Integer Size, TColor Color) {
    TRect r = Rect;
    posUtils::InflateRect(r, 1, 1);
    // The pressed state moves the centre one pixel right and down; the glyph keeps its size.
    if (Down) r.Offset(1, 1);
    const Integer w = r.Width();
    const Integer h = r.Height();
    const TGlyphPen g{Canvas, r.Left + w / 2, r.Top + h / 2};
    Canvas.Brush().SetColor(Color);
    Canvas.Brush().SetStyle(Filled ? bsSolid : bsClear);
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetColor(Color);
    // A Size other than 0 is used as it is. Otherwise the unit is at least 1, because a unit of 0
    // in a tiny rectangle would collapse the scaled glyphs to a point.
    const Integer u = Size != 0 ? Size : std::max(std::min(w, h) / GlyphDivisor(Kind), 1);
    switch (Kind) {
    case shpNone:
        break;
    case shpNext:
    case shpBack:
        // Reading direction swaps the two: shpNext points right when reading left to right and
        // left otherwise, shpBack the reverse. shpLeft and shpRight ignore the direction.
        if ((Kind == shpNext) != RightToLeft)
            g.Poly({{2 * u, 0}, {-u, 2 * u}, {-u, -2 * u}});
        else
            g.Poly({{-2 * u, 0}, {u, -2 * u}, {u, 2 * u}});
        break;
    case shpLeft:
        g.Poly({{-2 * u, 0}, {u, -3 * u}, {u, 3 * u}});
        break;
    case shpRight:
        g.Poly({{2 * u, 0}, {-u, -3 * u}, {-u, 3 * u}});
        break;
    case shpUp:
        g.Poly({{0, -u}, {2 * u - 1, u - 1}, {-2 * u + 1, u - 1}});
        break;
    case shpFirst:
        g.Rect(-2 * u + 1, -2 * u, 2 * u, -u);
        // With u = 4 the bar covers -8 to -4, and the shift by u puts the triangle's tip at 0 and
        // its base at 7, clear of the bar.
        g.Poly({{0, -u}, {2 * u - 1, u - 1}, {-2 * u + 1, u - 1}}, u);
        break;
    case shpDown:
        g.Poly({{0, u}, {2 * u - 1, -u + 1}, {-2 * u + 1, -u + 1}});
        break;
    case shpLast:
        g.Rect(-2 * u + 1, 2 * u + 1, 2 * u, u + 1);
        g.Poly({{0, u}, {2 * u - 1, -u + 1}, {-2 * u + 1, -u + 1}}, -u);
        break;
    case shpEllipsis:
        g.Rect(0, 0, 2 * u, 2 * u);
        g.Rect(3, 0, 3 + 2 * u, 2);
        g.Rect(6, 0, 6 + 2 * u, 2 * u);
        break;
    case shpPin:
        g.Line(-2 * u, -2 * u, 3 * u, 3 * u);
        // These calls continue from one pen position, so their order matters: they trace three
        // sides of the head, and the diagonal drawn before closes the fourth.
        Canvas.MoveTo(g.X - u, g.Y - u);
        Canvas.LineTo(g.X + u, g.Y - 3 * u);
        Canvas.LineTo(g.X + 3 * u, g.Y - u);
        Canvas.LineTo(g.X + u, g.Y + u);
        g.Line(-3 * u, 3 * u, 0, 0);
        g.Line(-2 * u, 3 * u, u, 0);
        g.Line(-3 * u, 2 * u, 0, -u);
        break;
    case shpPlus:
        // The plus, minus, star and division signs use fixed pixel offsets, so neither Size nor
        // the rectangle scales them.
        g.Line(-3, 0, 4, 0);
        g.Line(0, -3, 0, 4);
        break;
    case shpOK:
    case shpCheck:
        g.Poly({{-3 * u, -u}, {-3 * u, u}, {-u, 3 * u}, {3 * u, -u}, {3 * u, -3 * u}, {-u, u}});
        break;
    case shpMinus:
        g.Line(-3, 0, 4, 0);
        break;
    case shpCross:
        // With u = 1 the value v below would be 0 and both bars would shrink to a point, so plain
        // lines are drawn instead.
        if (u == 1) {
            g.Line(-2, -2, 3, 3);
            g.Line(2, -2, -3, 3);
        } else {
            const Integer v = u - 1;
            g.Poly({{2 * v, -3 * v}, {3 * v, -2 * v}, {-2 * v, 3 * v}, {-3 * v, 2 * v}});
            g.Poly({{-2 * v, -3 * v}, {-3 * v, -2 * v}, {2 * v, 3 * v}, {3 * v, 2 * v}});
        }
        break;
    case shpStar:
        g.Line(0, -2, 0, 3);
        g.Line(-2, -1, 0, 1);
        g.Line(2, -1, 0, 1);
        g.Line(2, 1, 0, -1);
        g.Line(-2, 1, 0, -1);
        break;
    case shpDiv:
        g.Line(0, -3, 0, -1);
        g.Line(-3, 0, 4, 0);
        g.Line(0, 3, 0, 1);
        break;
    case shpPoint:
        Canvas.Ellipse(g.X - 2 * u, g.Y - 2 * u, g.X + 3 * u, g.Y + 3 * u);
        break;
    }
}

// Up puts the back along the top edge with the seat below it; otherwise the picture is mirrored
// for a chair under the table.
void DrawChair(TCanvas& Canvas, const TRect& R, bool Up, bool /*Flag*/) {
    if (Up) {
        Canvas.Rectangle(R.Left + 3, R.Top, R.Right - 3, R.Top + 4);
        Canvas.Rectangle(R.Left, R.Top, R.Right, R.Top + 2);
        TRect seat{R.Left, R.Top + 2, R.Right, R.Bottom};
        posUtils::InflateRect(seat, -1, -1);
        Canvas.Rectangle(seat);
    } else {
        Canvas.Rectangle(R.Left + 3, R.Bottom - 4, R.Right - 3, R.Bottom);
        Canvas.Rectangle(R.Left, R.Bottom - 2, R.Right, R.Bottom);
        TRect seat{R.Left, R.Top, R.Right, R.Bottom - 2};
        posUtils::InflateRect(seat, -1, -1);
        Canvas.Rectangle(seat);
    }
}

void DrawTable(TCanvas& Canvas, const TRect& Rect, Integer Count, bool Center, bool Flag) {
    // Each pair of chairs takes 10 pixels and an odd one takes a full step: 5 chairs give 3 * 10 +
    // 2 = 32.
    TRect table{0, 0, (Count / 2 + (Count % 2 != 0 ? 1 : 0)) * 10 + 2, 12};
    if (Center)
        posUtils::CenterRect(table, Rect);
    else
        table.Offset(Rect.Left, Rect.Top + 12);
    Integer x = table.Left + 2;
    for (Integer i = 1; i <= Count; ++i) {
        if (i % 2 == 1) {
            DrawChair(Canvas, {x, table.Top - 8, x + 8, table.Top}, true, Flag);
        } else {
            DrawChair(Canvas, {x, table.Bottom, x + 8, table.Bottom + 8}, false, Flag);
            // Odd chairs go above and even ones below at the same x, so x advances only once a
            // pair is complete.
            x += 10;
        }
    }
    Canvas.RoundRect(table.Left, table.Top, table.Right, table.Bottom, 5, 5);
}

} // namespace posDraws
