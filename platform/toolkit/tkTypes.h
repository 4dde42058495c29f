#pragma once

// The toolkit's value types, without Qt: colours in their stored BGR integer
// form and the system colour table, MulDiv, font, pen and brush styles,
// points, sizes and world transformations, and the plain enumerations of the
// controls (alignment, layout, check-box state, reading order, mouse buttons,
// shift state, docking, anchors, scroll codes). A header that describes what
// is drawn without drawing it includes this one and tkFwd.h; tkGraphics.h and
// tkControls.h include it for the units that paint.

#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>

// ---------------------------------------------------------------- colours

// Colours: the low byte red, then green, then blue. A value whose top byte is
// 0xFF names a system colour (its low byte the index in the system table).
using TColor = int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;

// System colours (top byte 0xFF, index in the low byte).
inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clHotLight = clSystemColor | 26;
inline constexpr TColor clGradientActiveCaption = clSystemColor | 27;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
inline constexpr TColor clMenuHighlight = clSystemColor | 29;
inline constexpr TColor clMenuBar = clSystemColor | 30;

namespace tkGraphics {

inline constexpr TColor RGB(Byte R, Byte G, Byte B) { return TColor(R) | (TColor(G) << 8) | (TColor(B) << 16); }
inline constexpr Byte GetRValue(TColor C) { return Byte(C & 0xFF); }
inline constexpr Byte GetGValue(TColor C) { return Byte((C >> 8) & 0xFF); }
inline constexpr Byte GetBValue(TColor C) { return Byte((C >> 16) & 0xFF); }

// A system colour resolved through the system table; any other value with its
// top byte cleared. clNone and clDefault resolve to their low 24 bits as well.
TColor ColorToRGB(TColor Color);
// The system table's entry for an index (0..30); black for an unknown index.
TColor GetSysColor(int Index);
// Replaces one entry of the system table (a theme, or a test).
void SetSysColor(int Index, TColor Value);

// (A * B) / C over 64 bits, rounded half away from zero; -1 when C is 0 or the
// result does not fit in 32 bits, as the platform answers.
Integer MulDiv(Integer A, Integer B, Integer C);

} // namespace tkGraphics

// ---------------------------------------------------------------- drawing styles

enum TFontStyle : int { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle, 4>;

enum TPenStyle : int { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode : int { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
                      pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor };
enum TBrushStyle : int { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

struct TPoint {
    Integer X = 0;
    Integer Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    Integer cx = 0;
    Integer cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// A world transformation (an affine matrix):
//   x' = x * eM11 + y * eM21 + eDx,  y' = x * eM12 + y * eM22 + eDy.
struct TXForm {
    double eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
    bool IsIdentity() const { return eM11 == 1 && eM12 == 0 && eM21 == 0 && eM22 == 1 && eDx == 0 && eDy == 0; }
};

// ---------------------------------------------------------------- controls

enum TAlignment : int { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : int { tlTop, tlCenter, tlBottom };
enum TCheckBoxState : int { cbUnchecked, cbChecked, cbGrayed };
enum TBiDiMode : int { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
enum TMouseButton : int { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem : int { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem, 8>;
enum TComponentStateItem : int { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = TSet<TComponentStateItem, 8>;
enum TScrollBarKind : int { sbHorizontal, sbVertical };
// Where a control sits in its parent: docked to an edge, filling what the
// docked ones leave, or at its own bounds.
enum TAlign : int { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
// The parent's edges a control at its own bounds keeps its distance to when
// the parent is resized.
enum TAnchorKind : int { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind, 4>;
// What a user did on a scroll bar; scLineUp is also "line left".
enum TScrollCode : int { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

// A scroll bar's range (Min..Max), page and thumb position.
struct TScrollInfo {
    Integer Min = 0;
    Integer Max = 0;
    Integer Page = 0;
    Integer Pos = 0;
    bool operator==(const TScrollInfo&) const = default;
};
