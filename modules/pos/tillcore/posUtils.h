#pragma once

// What every painter of the touch toolkit needs: the paint states a theme is
// handed, the text style and its translation into text-drawing flags,
// rectangle and colour arithmetic, and text drawn into a rectangle (word
// breaks, alignment, right-to-left reading) on the toolkit's canvas.

#include "platform/rtl/rtlGeometry.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/toolkit/tkTypes.h"

#include <cstddef>
#include <string>

class TCanvas;

enum TposDrawState : int {
    pdsBorder,
    pdsFocused,
    pdsSolid,
    pdsActive,
    pdsFlat,
    pdsDisabled,
    pdsDown,
    pdsPending,
    pdsAutoFit,
    pdsFullFit,
    pdsTextAlignment,
    pdsMultiLine,
    pdsRightToLeft
};
using TposDrawStates = TSet<TposDrawState, 16>;

enum TParagraphStyle : int { psDefault, psFootnote, psHeader };
enum TAutoFit : int { fitNone, fitAuto, fitFull };

// One byte per field, in this order.
struct TposTextStyle {
    uint8_t Alignment = taLeftJustify; // TAlignment
    uint8_t Layout = tlTop;            // TTextLayout
    bool SingleLine = false;
    bool Clipping = false;
    bool ExpandTabs = false;
    bool ShowPrefix = false;
    bool Wordbreak = false;
    bool Opaque = false;
    bool SystemFont = false;
    uint8_t AutoFit = fitNone; // TAutoFit
    bool RightToLeft = false;
    uint8_t ParagraphStyle = psDefault; // TParagraphStyle
};
static_assert(sizeof(TposTextStyle) == 12);

namespace posUtils {

// Text-drawing flags, the values the platform's text call takes.
inline constexpr Cardinal DT_TOP = 0x0;
inline constexpr Cardinal DT_LEFT = 0x0;
inline constexpr Cardinal DT_CENTER = 0x1;
inline constexpr Cardinal DT_RIGHT = 0x2;
inline constexpr Cardinal DT_VCENTER = 0x4;
inline constexpr Cardinal DT_BOTTOM = 0x8;
inline constexpr Cardinal DT_WORDBREAK = 0x10;
inline constexpr Cardinal DT_SINGLELINE = 0x20;
inline constexpr Cardinal DT_EXPANDTABS = 0x40;
inline constexpr Cardinal DT_NOCLIP = 0x100;
inline constexpr Cardinal DT_CALCRECT = 0x400;
inline constexpr Cardinal DT_NOPREFIX = 0x800;
inline constexpr Cardinal DT_RTLREADING = 0x20000;

// Grows R by DX and DY on each side (negative values shrink it).
void InflateRect(TRect& R, Integer DX, Integer DY);
// Moves R, keeping its size, to the side of Bounds the alignment and the
// layout name.
void AlignRect(TRect& R, const TRect& Bounds, TAlignment Alignment, TTextLayout Layout);
// Centres R in Bounds (integer halves of both widths).
void CenterRect(TRect& R, const TRect& Bounds);
// Whether the two rectangles overlap.
bool CollideRect(const TRect& A, const TRect& B);
void ExcludeClipRect(TCanvas& Canvas, const TRect& R);
void IntersectClipRect(TCanvas& Canvas, const TRect& R);
// A one-pixel outline of R with the current pen.
void PaintRect(TCanvas& Canvas, const TRect& R);

TColor RGBToColor(Byte R, Byte G, Byte B);
Byte Red(TColor C);
Byte Green(TColor C);
Byte Blue(TColor C);
// Each channel plus Amount, held in 0..255.
TColor Lighten(TColor C, Integer Amount);
// Each channel (A * W + B * (255 - W)) >> 8; 128 mixes evenly.
TColor MixColors(TColor A, TColor B, Integer W);
// A at P per cent over B (P < 100), per mille from 100 on.
TColor BlendColor(TColor A, TColor B, Integer P);
TColor InverseColor(TColor C);
// The grey level of the colour's low three bytes as given.
Integer GrayLevelColor(TColor C);
// Black on light colours (grey level from 160), white on dark ones.
TColor OppositeColor(TColor C);
// Black up to grey level 160, white above.
TColor ConsolidateColor(TColor C);

Cardinal TextStyleToFormat(const TposTextStyle& Style);
// Swaps left and right alignment when the style reads right to left.
void BidiAlignment(TposTextStyle& Style);
void InitMemory(void* P, size_t Size);
// Whether the key (a virtual-key number) is held down now.
bool IsKeyState(Integer VirtualKey);

// Draws Text (UTF-8) in R with the canvas's font and font colour, the
// background left as it is. With DT_CALCRECT nothing is drawn: R's right and
// bottom become what the text needs. Answers the height of the text.
Integer DrawText(TCanvas& Canvas, const std::string& Text, TRect& R, Cardinal Format);

} // namespace posUtils
