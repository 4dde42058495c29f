// Fixed-geometry glyphs (signs, check boxes, arrows) and seven-segment digits.

#include "framework/graphics/prmGraphics.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkGraphics.h"

#include <algorithm>

using tkGraphics::RGB;

namespace prmGraphics {

namespace {

constexpr TColor Grey = RGB(128, 128, 128);
constexpr TColor Silver = RGB(192, 192, 192);

// Outline and inside get one colour, so a shape shows no border of its own. Both stay set, and
// callers draw several shapes after one Fill.
void Fill(TCanvas& C, TColor Color) {
    C.Pen().SetColor(Color);
    C.Brush().SetColor(Color);
}

void Line(TCanvas& C, Integer X1, Integer Y1, Integer X2, Integer Y2) {
    C.MoveTo(X1, Y1);
    C.LineTo(X2, Y2);
}

// A rectangle given by two corners in either order, right and bottom exclusive.
void Box(TCanvas& C, Integer X1, Integer Y1, Integer X2, Integer Y2) {
    C.Rectangle(std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2));
}

// Uses the pen and brush as they stand and only places three points around the centre. With the
// centre at (10, 10), sinLeft gives (8, 10), (11, 7) and (11, 13); sinRight is its mirror image.
void Triangle(TCanvas& C, TSignKind Kind, Integer cx, Integer cy) {
    switch (Kind) {
    case sinLeft:
        C.Polygon({{cx - 2, cy}, {cx + 1, cy - 3}, {cx + 1, cy + 3}});
        break;
    case sinRight:
        C.Polygon({{cx + 2, cy}, {cx - 1, cy - 3}, {cx - 1, cy + 3}});
        break;
    case sinUp:
    case sinFirst:
        // The tip is just one row above the centre, which leaves room for the bar of sinFirst: the
        // bar fills rows cy - 4 and cy - 3, row cy - 2 stays free, and the tip is at cy - 1.
        C.Polygon({{cx, cy - 1}, {cx + 3, cy + 2}, {cx - 3, cy + 2}});
        break;
    default: // sinDown, sinLast
        C.Polygon({{cx, cy + 1}, {cx + 3, cy - 2}, {cx - 3, cy - 2}});
        break;
    }
}

// Does nothing for kinds other than sinFirst and sinLast, so Arrow can call it for each kind. The
// sinLast corners run from bottom to top; Box puts them in order.
void Bar(TCanvas& C, TSignKind Kind, Integer cx, Integer cy) {
    if (Kind == sinFirst)
        Box(C, cx - 3, cy - 4, cx + 4, cy - 2);
    else if (Kind == sinLast)
        Box(C, cx - 3, cy + 5, cx + 4, cy + 3);
}

void Arrow(TCanvas& C, TSignKind Kind, Integer cx, Integer cy, bool Down, bool Enabled, TColor Color) {
    // A disabled arrow ignores Down and Color. Its white triangle goes first, one pixel right and
    // down, so that the grey one on top leaves just a white rim.
    if (!Enabled) {
        Fill(C, clWhite);
        Bar(C, Kind, cx, cy);
        Triangle(C, Kind, cx + 1, cy + 1);
        Fill(C, Grey);
        Triangle(C, Kind, cx, cy);
        return;
    }
    if (Down)
        ++cx, ++cy;
    Fill(C, Color);
    Bar(C, Kind, cx, cy);
    Triangle(C, Kind, cx, cy);
}

// The tick of a check box, u pixels to the unit.
void Tick(TCanvas& C, Integer cx, Integer cy, Integer u) {
    // The outline stays within 3 * u of the centre. For u = 2 around (20, 20) it runs (14, 18),
    // (14, 22), (18, 26), (26, 18), (26, 14), (18, 22).
    C.Polygon({{cx - 3 * u, cy - u},
               {cx - 3 * u, cy + u},
               {cx - u, cy + 3 * u},
               {cx + 3 * u, cy - u},
               {cx + 3 * u, cy - 3 * u},
               {cx - u, cy + u}});
}

struct TBoxGeometry {
    Integer cx, cy, u;
};

// Shrinks the caller's Rect to the largest centred square, so the caller paints, and hands back,
// the area really used. The unit is a ninth of the side: 18 pixels give 2, while 8 pixels would
// give 0 and are raised to 1 so that the tick keeps a size.
TBoxGeometry SquareIn(TRect& Rect) {
    TprmRectHelper r(Rect);
    const Integer side = std::min(r.Width(), r.Height());
    Rect = r.Center(side, side);
    TprmRectHelper square(Rect);
    return {square.MidX(), square.MidY(), std::max(1, side / 9)};
}

} // namespace

// Most glyphs have a fixed size and hang on the centre of Rect; sinClose, sinPlus and sinMinus
// follow its edges and grow with it. Down shifts only the arrows, sinEllipsis and sinPoint;
// Enabled matters only for the arrows, sinOK and sinCheck.
void DrawSign(TCanvas& Canvas, const TRect& Rect, TSignKind Kind, bool Down, bool Enabled, TColor Color) {
    TRect rect = Rect;
    TprmRectHelper r(rect);
    const Integer cx = r.MidX(), cy = r.MidY();
    const Integer L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
    TCanvas& C = Canvas;
    switch (Kind) {
    case sinNone:
        break;
    case sinLeft:
    case sinRight:
    case sinUp:
    case sinDown:
    case sinFirst:
    case sinLast:
        Arrow(C, Kind, cx, cy, Down, Enabled, Color);
        break;
    case sinEllipsis: {
        const Integer y = Down ? cy + 1 : cy;
        Fill(C, Color);
        Box(C, cx - 4, y - 1, cx - 2, y + 1);
        Box(C, cx - 1, y - 1, cx + 1, y + 1);
        Box(C, cx + 2, y - 1, cx + 4, y + 1);
        break;
    }
    case sinPin:
        C.Pen().SetColor(Color);
        Line(C, cx - 2, cy - 2, cx + 3, cy + 3);
        C.Polyline({{cx - 1, cy - 1}, {cx + 1, cy - 3}, {cx + 3, cy - 1}, {cx + 1, cy + 1}});
        Line(C, cx - 3, cy + 3, cx, cy);
        Line(C, cx - 2, cy + 3, cx + 1, cy);
        Line(C, cx - 3, cy + 2, cx, cy - 1);
        break;
    case sinClose:
        Line(C, L + 4, T + 4, R - 3, B - 3);
        Line(C, L + 5, T + 4, R - 3, B - 4);
        Line(C, L + 4, T + 5, R - 4, B - 3);
        Line(C, R - 4, T + 4, L + 3, B - 3);
        Line(C, R - 5, T + 4, L + 3, B - 4);
        Line(C, R - 4, T + 5, L + 4, B - 3);
        break;
    case sinPlus:
        C.Pen().SetColor(Color);
        Line(C, L + 1, cy, R - 1, cy);
        Line(C, cx, T + 1, cx, B - 1);
        break;
    case sinMinus:
        C.Pen().SetColor(Color);
        Line(C, L + 1, cy, R - 1, cy);
        break;
    case sinOK:
    case sinCheck: {
        C.Brush().SetColor(Color);
        C.Pen().SetColor(Enabled ? Color : Silver);
        // The mark is laid out in an 8 by 8 square centred in the rectangle: a width of 16 puts x0
        // at L + 4. Nothing is scaled, so the mark can stick out of a smaller rectangle.
        const Integer x0 = L + (R - L - 8) / 2, y0 = T + (B - T - 8) / 2;
        C.Polygon({{x0 + 1, y0 + 5},
                   {x0 + 3, y0 + 7},
                   {x0 + 7, y0 + 3},
                   {x0 + 7, y0 + 1},
                   {x0 + 3, y0 + 5},
                   {x0 + 1, y0 + 3}});
        break;
    }
    case sinCross:
        C.Pen().SetColor(Color);
        Line(C, cx - 3, cy - 3, cx + 4, cy + 4);
        Line(C, cx + 3, cy - 3, cx - 4, cy + 4);
        break;
    case sinStar:
        C.Pen().SetColor(Color);
        Line(C, cx, cy - 2, cx, cy + 3);
        Line(C, cx - 2, cy - 1, cx, cy + 1);
        Line(C, cx + 2, cy - 1, cx, cy + 1);
        Line(C, cx + 2, cy + 1, cx, cy - 1);
        Line(C, cx - 2, cy + 1, cx, cy - 1);
        break;
    case sinDiv:
        C.Pen().SetColor(Color);
        Line(C, cx, cy - 3, cx, cy - 1);
        Line(C, cx - 3, cy, cx + 4, cy);
        Line(C, cx, cy + 3, cx, cy + 1);
        break;
    case sinPoint: {
        const Integer y = Down ? cy + 1 : cy;
        Fill(C, Color);
        C.Ellipse(cx - 2, y - 2, cx + 3, y + 3);
        break;
    }
    }
}

void DrawCheckBox(TCanvas& Canvas, TRect& Rect, TCheckBoxState State, bool Enabled, bool Marked) {
    const TBoxGeometry g = SquareIn(Rect);
    TColor pen = RGB(203, 213, 225);
    Canvas.Brush().SetColor(Marked || !Enabled ? Silver : clWhite);
    if (!Enabled)
        pen = clBtnShadow;
    Canvas.FillRect(Rect);
    DrawFlatEdge(Canvas, Rect, pen, false);
    if (State == cbUnchecked)
        return;
    Fill(Canvas, State == cbChecked ? clBlack : Grey);
    Tick(Canvas, g.cx, g.cy, g.u);
}

// Rect comes back as the square that was drawn. The state is turned into pen and brush colours
// first; Tick uses both as they stand, another sign gets the pen colour. DrawSign is told it is
// enabled because the colour already shows the disabled look.
void DrawSymbolBox(TCanvas& Canvas, TRect& Rect, TCheckBoxState State, bool Enabled, TSignKind Sign) {
    const TBoxGeometry g = SquareIn(Rect);
    Canvas.Pen().SetColor(Grey);
    Canvas.Brush().SetColor(clWhite);
    Canvas.Rectangle(Rect);
    Canvas.Pen().SetColor(Enabled ? clBlack : Silver);
    if (State == cbUnchecked)
        return;
    if (State == cbChecked) {
        if (Enabled) {
            Fill(Canvas, clBlack);
        } else {
            // Outline and inside differ here: a tick is grey with a silver rim, another sign comes
            // out silver.
            Canvas.Brush().SetColor(Grey);
            Canvas.Pen().SetColor(Silver);
        }
    } else {
        // The brush is still white from the box, so a tick shows as a grey outline.
        Canvas.Pen().SetColor(Grey);
    }
    if (Sign == sinCheck)
        Tick(Canvas, g.cx, g.cy, g.u);
    else
        DrawSign(Canvas, Rect, Sign, false, true, Canvas.Pen().Color());
}

// The head lies along the x axis whatever the slope of the shaft, and its direction expects X1 to
// be left of X2. The canvas keeps the pen width of 3 afterwards.
void DrawModern3DArrow(TCanvas& Canvas, Integer X1, Integer Y1, Integer X2, Integer Y2, bool AtStart) {
    const Integer tx = AtStart ? X1 : X2, ty = AtStart ? Y1 : Y2;
    const Integer h = AtStart ? 15 : -15;
    Canvas.Pen().SetWidth(3);
    Canvas.Pen().SetColor(RGB(160, 160, 160));
    Canvas.Brush().SetColor(Silver);
    // The shadow goes first, two pixels right and down, so that the arrow covers most of it. Its
    // ty - 6 and ty + 10 are the ty - 8 and ty + 8 of the real head, moved by 2.
    Line(Canvas, X1 + 2, Y1 + 2, X2 + 2, Y2 + 2);
    Canvas.Polygon({{tx + 2, ty + 2}, {tx + h + 2, ty - 6}, {tx + h + 2, ty + 10}});
    Fill(Canvas, RGB(0, 128, 255));
    Line(Canvas, X1, Y1, X2, Y2);
    Canvas.Polygon({{tx, ty}, {tx + h, ty - 8}, {tx + h, ty + 8}});
}

void DrawModern3DArrow(TCanvas& Canvas, const TRect& Rect, bool AtStart) {
    TRect r = Rect;
    TprmRectHelper helper(r);
    helper.Inflate(-1, -1);
    const Integer y = helper.MidY();
    DrawModern3DArrow(Canvas, r.Left, y, r.Right, y, AtStart);
}

// ---------------------------------------------------------------- seven segments

Word CharToSegments(char16_t Ch) {
    // Bit i of the result stands for the segment that DrawSegment draws for Index i. For example
    // '1' is 132 = 128 + 4, bits 7 and 2, the two segments on the right. A character not listed
    // gives 0, so no segment is lit.
    switch (Ch) {
    case u'-':
        return 2;
    case u'.':
        return 1;
    case u'0':
        return 252;
    case u'1':
        return 132;
    case u'2':
        return 110;
    case u'3':
        return 206;
    case u'4':
        return 150;
    case u'5':
        return 218;
    case u'6':
        return 250;
    case u'7':
        return 140;
    case u'8':
        return 254;
    case u'9':
        return 158;
    case u':':
        return 256;
    case u'A':
    case u'a':
        return 190;
    case u'P':
    case u'p':
        return 62;
    default:
        return 0;
    }
}

// Returns the corners of the polygon it has drawn, or an empty list for the dot and for an unknown
// Index. A segment that is off is still painted, in OffColor.
std::vector<TPoint> DrawSegment(TCanvas& Canvas, const TRect& Rect, const TSegmentsDrawInfo& Info, Integer Index,
                                bool IsOn) {
    const TColor color = IsOn ? Info.OnColor : Info.OffColor;
    Fill(Canvas, color);
    const Integer L = Rect.Left + 2, R = Rect.Right - 2, T = Rect.Top;
    const Integer h = (Rect.Bottom - Rect.Top) / 2;
    const Integer m = T + h, E = T + 2 * h;
    std::vector<TPoint> points;
    switch (Index) {
    case 1:
        points = {{L + 1, m}, {L + 2, m - 1}, {R - 2, m - 1}, {R - 1, m}, {R - 2, m + 1}, {L + 2, m + 1}};
        break;
    case 2:
        // In a cell of 20 by 40 at (0, 0) this is (18, 2), (18, 18), (16, 16), (16, 4); the
        // slanted ends leave a gap to the neighbouring segments.
        points = {{R, T + 2}, {R, m - 2}, {R - 2, m - 4}, {R - 2, T + 4}};
        break;
    case 3:
        points = {{L + 1, T}, {R - 1, T}, {R - 3, T + 2}, {L + 3, T + 2}};
        break;
    case 4:
        points = {{L, T + 2}, {L, m - 2}, {L + 2, m - 4}, {L + 2, T + 4}};
        break;
    case 5:
        points = {{L, m + 2}, {L, E - 2}, {L + 2, E - 4}, {L + 2, m + 4}};
        break;
    case 6:
        points = {{L + 1, E}, {R - 1, E}, {R - 3, E - 2}, {L + 3, E - 2}};
        break;
    case 7:
        points = {{R, m + 2}, {R, E - 2}, {R - 2, E - 4}, {R - 2, m + 4}};
        break;
    case 0:
    case 8:
        Canvas.Ellipse(R + 2, Rect.Bottom - (Rect.Bottom - Rect.Top) / 4, R + 5, Rect.Bottom);
        return {};
    default:
        return {};
    }
    Canvas.Polygon(points);
    return points;
}

void DrawSegments(TCanvas& Canvas, std::string_view Text, const TRect& Rect, const TSegmentsDrawInfo& Info) {
    const std::u16string text = rtl::Utf8ToUtf16(Text);
    if (text.empty())
        return;
    const Integer n = Integer(text.size());
    const Integer width = Rect.Right - Rect.Left;
    const Integer w = width / n;
    // A cell narrower than a pixel shows nothing.
    if (w <= 0)
        return;
    // Cells share one whole width, and half of what is left over goes in front: 103 pixels for 4
    // characters give cells of 25 and a rest of 3, so the first cell starts 1 pixel in.
    const Integer rest = width % n;
    Integer left = Rect.Left;
    if (rest > 1) {
        Canvas.Brush().SetColor(Info.BKColor);
        Canvas.FillRect({Rect.Left, Rect.Top, Rect.Left + rest / 2, Rect.Bottom});
        left += rest / 2;
    }
    for (char16_t ch : text) {
        TRect cell{left, Rect.Top, left + w, Rect.Bottom};
        if (ch == u':') {
            Canvas.Brush().SetColor(Info.OffColor);
            Canvas.FillRect(cell);
            Canvas.Pen().SetColor(Info.OffColor);
            Canvas.Brush().SetColor(Info.OnColor);
            TprmRectHelper c(cell);
            // Two squares of side 2 * q with an equal gap between them, centred on the cell: for w
            // = 20 they cover my - 15 to my - 5 and my + 5 to my + 15.
            const Integer q = w / 4, mx = c.MidX(), my = c.MidY();
            Canvas.Rectangle(mx - q, my - 3 * q, mx + q, my - q);
            Canvas.Rectangle(mx - q, my + q, mx + q, my + 3 * q);
        } else {
            Canvas.Brush().SetColor(Info.BKColor);
            Canvas.FillRect(cell);
            const Word mask = CharToSegments(ch);
            for (Integer index = 1; index <= 7; ++index)
                DrawSegment(Canvas, cell, Info, index, (mask >> index) & 1);
        }
        left += w;
    }
}

} // namespace prmGraphics
