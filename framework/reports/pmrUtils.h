#pragma once

// Millimetre rulers along the top and the side of a page (the preview, the
// design grid and the sticker designer draw them): the margins shaded light
// blue, a tick a millimetre, the centimetres numbered when there is room.

#include "platform/toolkit/tkGraphics.h"

struct TRulerInfo {
    double Step = 0;     // pixels per millimetre: the distance between two ticks
    Integer Pos = 0;     // a marker along the horizontal ruler, in pixels; 0 for none
    Integer MarginX = 0; // the margin at the start (left or top), thousandths of an inch
    Integer MarginY = 0; // the margin at the end (right or bottom), thousandths of an inch
    Integer Zoom = 0;    // percent; 0 for no zoom
    Integer DPI = 0;     // pixels per inch at zoom 100; 0: the margins are pixels already

    Integer ToScale(Integer Value) const;
    Integer ToZoom(Integer Value) const;
    Integer ZoomMarginX() const { return ToZoom(MarginX); }
    Integer ZoomMarginY() const { return ToZoom(MarginY); }
};

namespace pmrUtils {

inline constexpr TColor MarginColor = 0xF0E6D2; // red 210, green 230, blue 240

// Draw the ruler in R, whose top (horizontal) or left (vertical) is 0, since
// tick lengths are coordinates. The canvas keeps its pen, brush and font, and
// loses R from its clipping region, so later painting leaves the ruler alone.
void DrawHRuler(TCanvas& Canvas, const TRect& R, const TRulerInfo& Info);
void DrawVRuler(TCanvas& Canvas, const TRect& R, const TRulerInfo& Info);

} // namespace pmrUtils
