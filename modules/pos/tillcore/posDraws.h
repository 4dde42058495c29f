#pragma once

// The touch toolkit's vector glyphs (arrows, check marks, plus, pin ...),
// table-and-chair pictograms, two-colour frames and drop shadows, drawn on the
// toolkit's canvas with its integer geometry.

#include "platform/rtl/rtlGeometry.h"
#include "platform/toolkit/tkTypes.h"

class TCanvas;

enum TposShapeKind : int {
    shpNone,
    shpNext,
    shpBack,
    shpLeft,
    shpRight,
    shpFirst,
    shpLast,
    shpUp,
    shpDown,
    shpEllipsis,
    shpPin,
    shpPlus,
    shpOK,
    shpCheck,
    shpMinus,
    shpCross,
    shpStar,
    shpDiv,
    shpPoint
};

namespace posDraws {

// Mirrors R horizontally inside Bounds (twice gives R back).
void FlipRect(const TRect& Bounds, TRect& R);
// One glyph centred in Rect; Size 0 takes the unit from the rectangle.
void DrawShape(TCanvas& Canvas, const TRect& Rect, TposShapeKind Kind, bool Down, bool Filled, bool RightToLeft,
               Integer Size, TColor Color);
// A frame Size pixels wide: left and top in Color, right and bottom in
// AlterColor, the inside filled with BackColor unless that is clNone.
void DrawFrameRect(TCanvas& Canvas, const TRect& Rect, Integer Size, TColor Color, TColor AlterColor, TColor BackColor);
// A drop shadow Size pixels wide along the right and bottom edges.
void DrawShadow(TCanvas& Canvas, const TRect& Rect, Integer Size, TColor Color);
// A table seen from above with Count chairs, in pairs above and below it.
void DrawTable(TCanvas& Canvas, const TRect& Rect, Integer Count, bool Center, bool Flag);
void DrawChair(TCanvas& Canvas, const TRect& R, bool Up, bool Flag);

} // namespace posDraws
