#pragma once

// The framework's drawing routines over the toolkit canvas: colour arithmetic
// on red, green and blue bytes, day colours, rectangle and colour helpers,
// saved canvas state, font-height steps and bitmap utilities; the flat frame,
// side label, caption strip and button area of custom-drawn controls; small
// fixed-geometry glyphs (signs, check boxes, arrows); seven-segment digits.
//
// Colours are the toolkit's BGR integers (red the low byte); system colours
// are resolved through the toolkit's table where a routine says so.
// Rectangles exclude their right column and bottom row. div truncates toward
// zero, Round goes half to even.

#include "framework/objects/prmTextUtils.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlGeometry.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkFwd.h"
#include "platform/toolkit/tkTypes.h"

#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------- colours

// A pixel of a 32-bit bitmap as its bytes lie in memory.
struct TRGBQuad {
    Byte rgbBlue = 0;
    Byte rgbGreen = 0;
    Byte rgbRed = 0;
    Byte rgbReserved = 0;
};

struct TRGB {
    Byte R = 0;
    Byte G = 0;
    Byte B = 0;

    // The colour resolved, then its low, second and third byte.
    void Init(TColor Color);
    void Init(Byte AR, Byte AG, Byte AB);
    void Init(const TRGBQuad& Pixel);
    TColor Color() const;
    // Each byte plus Amount, kept within 0..255 (a negative Amount darkens).
    TColor Lighten(Integer Amount);
    // Percent 255 gives Color, 0 leaves the record; otherwise each byte moves
    // Round(Percent * (other - byte) / 100) toward Color.
    TColor Mix(TColor Color, Byte Percent);
    // Mixes squared intensities: Round(Sqrt(c^2 + (o^2 - c^2) * Percent / 100)),
    // Percent above 100 taken as 100.
    TColor MixEX(TColor Color, Byte Percent);
};

// Operations on a colour value; Self is not changed except by Init.
class TColorHelper {
public:
    explicit TColorHelper(TColor& Self) : FSelf(Self) {}
    void Init(Byte vR, Byte vG, Byte vB);
    TRGB CreateRGB() const;
    TColor Lighten(Integer Value) const;
    TColor Mix(TColor vColor, Byte Factor) const;
    TColor MixEX(TColor vColor, Byte Factor) const;
    // Black or white, whichever shows on Self.
    TColor Contrast() const;
    // A near-white or near-black text colour for Self as a background (the
    // bytes of Self unresolved).
    TColor Opposite() const;
    // Black or white for Self as a background.
    TColor Opposite2() const;
    bool IsNone() const { return FSelf == clNone; }
    TColor IfNone(TColor vColor) const { return IsNone() ? vColor : FSelf; }

private:
    TColor& FSelf;
};

// ---------------------------------------------------------------- rectangles

// Operations on a rectangle; those that say "in place" change Self.
class TprmRectHelper {
public:
    explicit TprmRectHelper(TRect& Self) : FSelf(Self) {}
    Integer Width() const { return FSelf.Right - FSelf.Left; }
    Integer Height() const { return FSelf.Bottom - FSelf.Top; }
    Integer MidX() const { return FSelf.Left + Width() / 2; }
    Integer MidY() const { return FSelf.Top + Height() / 2; }
    // Width or height 0 (a negative size is not empty).
    bool IsEmpty() const { return Width() == 0 || Height() == 0; }
    // A W x H rectangle centred in Self and clipped to it.
    TRect Center(Integer W, Integer H) const;
    TRect Inflate(Integer dx, Integer dy);
    TRect Inflate(double vPercent);
    TRect Offset(Integer dx, Integer dy);
    TRect MoveUp() { return Offset(0, -Height()); }
    TRect MoveDown() { return Offset(0, Height()); }
    TRect MoveLeft() { return Offset(-Width(), 0); }
    TRect MoveRight() { return Offset(Width(), 0); }
    TRect Zoom(double vZoom);
    // Mirrors vRect horizontally inside Self.
    void Flip(TRect& vRect) const;
    void Exclude(TCanvas& vCanvas) const;
    bool PointIn(Integer X, Integer Y) const;
    bool PointIn(const TPoint& vPoint) const { return PointIn(vPoint.X, vPoint.Y); }
    // Overlap with a positive area; touching edges do not count.
    bool Intersect(const TRect& vRect) const;
    TRect ImageRect(Integer vImgWidth, Integer vImgHeight) const;
    TRect ImageRect2(Integer vImgWidth, Integer vImgHeight) const;
    // The rectangle for a picture kept in proportion; empty when the picture
    // or Self has no size.
    TRect AspectRect(Integer vImgWidth, Integer vImgHeight, bool vZoom) const;
    TRect AspectRect2(Integer vImgWidth, Integer vImgHeight, bool vZoom) const;

private:
    TRect& FSelf;
};

enum TFontSize : int { fsXS, fsS, fsM, fsL, fsXL };

class TprmCanvasHelper {
public:
    explicit TprmCanvasHelper(TCanvas& Self) : FSelf(Self) {}
    // The canvas font's height stepped by vSize, scaled by vScale.
    Integer FontHeight(TFontSize vSize, float vScale) const;
    // The height of "AyWS9" at FontHeight(vSize, vScale); the font keeps its height.
    Integer TextHeightEx(TFontSize vSize, float vScale);

private:
    TCanvas& FSelf;
};

// ---------------------------------------------------------------- saved state

struct TprmSaveFont {
    std::string Name;
    TFontStyles Styles;
    Integer Size = 0;
    TColor Color = clBlack;
    static TprmSaveFont Create(const TFont& Font);
    void Restore(TFont& Font) const;
};

struct TprmSavePen {
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    TColor Color = clBlack;
    Integer Width = 1;
    static TprmSavePen Create(const TPen& Pen);
    void Restore(TPen& Pen) const;
};

struct TprmSaveBrush {
    TBrushStyle Style = bsSolid;
    TColor Color = clWhite;
    static TprmSaveBrush Create(const TBrush& Brush);
    void Restore(TBrush& Brush) const;
};

struct TprmSaveCanvas {
    TprmSaveFont Font;
    TprmSavePen Pen;
    TprmSaveBrush Brush;
    static TprmSaveCanvas Create(TCanvas& Canvas);
    void Restore(TCanvas& Canvas) const;
};

// ---------------------------------------------------------------- frames and labels

enum TSkinStyle : int { sknFlat, sknNormal, sknPopup, sknSpace, sknNone };
enum TButtonStyle : int { ebsNone, ebsArrow, ebsEllipsis, ebsCustom };
enum TLabelStyle : int { elsNone, elsLabel };
enum TprmLabelAlign : int { rlaDefault, rlaRight, rlaLeft };
enum TprmTextLayout : int { dtlTop, dtlCenter, dtlBottom };

struct TNCBorderInfo {
    TColor Color = clWindow;
    TColor BorderColor = clGray;
    TSkinStyle SkinStyle = sknFlat;
    TButtonStyle ButtonStyle = ebsNone;
    Integer ButtonWidth = 0;
    TLabelStyle LabelStyle = elsNone;
    TprmLabelAlign LabelAlign = rlaDefault;
    TAlignment LabelAlignment = taLeftJustify;
    TprmTextLayout LabelLayout = dtlCenter;
    Integer LabelMargin = 0;
    TColor LabelColor = clBtnFace;
    std::string LabelText;
    TColor LabelTextColor = clWindowText;
    bool LabelLTR = false;
    std::string Caption;
    Integer CaptionHeight = 0;
    Integer LabelWidth = 0;
    bool RTL = false;
    bool Enabled = true;
    bool Focused = false;
    // Filled by the painting.
    TRect WindowRect;
    TRect ClientRect;
    TRect CaptionRect;
    TRect LabelRect;
};

struct TLabelPaintInfo {
    TNCBorderInfo BorderInfo;
    TAlignment Alignment = taLeftJustify;
    TTextLayout Layout = tlCenter;
    bool Wrap = false;
};

// ---------------------------------------------------------------- glyphs

enum TSignKind : int {
    sinNone,
    sinLeft,
    sinRight,
    sinFirst,
    sinLast,
    sinUp,
    sinDown,
    sinEllipsis,
    sinPin,
    sinClose,
    sinPlus,
    sinOK,
    sinCheck,
    sinMinus,
    sinCross,
    sinStar,
    sinDiv,
    sinPoint
};

struct TSegmentsDrawInfo {
    TColor OnColor = clRed;
    TColor OffColor = clGray;
    TColor BKColor = clBlack;
};

enum TDrawState : int {
    odSelected,
    odGrayed,
    odDisabled,
    odChecked,
    odFocused,
    odDefault,
    odHotLight,
    odInactive,
    odNoAccel,
    odNoFocusRect,
    odUseRightToLeft
};
using TDrawStates = TSet<TDrawState, 16>;

namespace prmGraphics {

inline constexpr TColor FocusColor = tkGraphics::RGB(37, 99, 235);

TRGB GetRGB(TColor Color);
TColor LightenColor(TColor Color, Integer Amount);
TColor MixColor(TColor Color1, TColor Color2, Integer Percent);
// The background of a day of the week (ISO: Monday 1 ... Sunday 7).
TColor GetDayColor(Integer Day, bool Selected);
TColor GetDayColor(TDateTime Date, bool Selected);

TRect EmptyRect();
void ExcludeRect(TCanvas& Canvas, const TRect& Rect);
// Whether the point lies inside the polygon (winding rule).
bool PointInPolygon(const TPoint& Point, const std::vector<TPoint>& Points);

// Makes the bitmap 32 bits per pixel and every pixel (B, G, R, A).
void SetBitmapAlpha(TBitmap& Bitmap, Byte A, Byte R, Byte G, Byte B);
// The part of a 32-bit bitmap that holds content (alpha not 0 and not white);
// an empty bitmap when there is none.
std::unique_ptr<TBitmap> AutoCropBitmap(const TBitmap& Bitmap);
// Writes the picture in its own format; two threads never save one picture
// at the same time.
void SafeSaveToStream(const TPicture& Graphic, TStream& Stream);

Integer NCSize(TSkinStyle Style);
void DrawFlatEdge(TCanvas& Canvas, const TRect& Rect, TColor Color, bool Rounded);
void DrawOpenFlatEdge(TCanvas& Canvas, const TRect& Rect, TColor EdgeColor, TColor OpenColor, bool OpenLeft);
// Paints the frame, caption strip, button area and side label of the control
// into its window canvas (inside the widget, around the inset client area)
// and fills Info's rectangles. Outside a paint only the rectangles are filled.
void DrawNCBorder(TWinControl* Control, void* Region, TNCBorderInfo& Info);
// A label part and a content part inside Rect.
void DrawLabel(TCanvas& Canvas, const TRect& Rect, const TLabelPaintInfo& PaintInfo);

void DrawSign(TCanvas& Canvas, const TRect& Rect, TSignKind Kind, bool Down, bool Enabled, TColor Color);
void DrawCheckBox(TCanvas& Canvas, TRect& Rect, TCheckBoxState State, bool Enabled, bool Marked);
void DrawSymbolBox(TCanvas& Canvas, TRect& Rect, TCheckBoxState State, bool Enabled, TSignKind Sign);
void DrawModern3DArrow(TCanvas& Canvas, Integer X1, Integer Y1, Integer X2, Integer Y2, bool AtStart);
void DrawModern3DArrow(TCanvas& Canvas, const TRect& Rect, bool AtStart);

// The segment mask of a character (bit 0 point, 1 middle ... 8 colon).
Word CharToSegments(char16_t Ch);
// Draws one segment of a character cell and answers its polygon (empty for
// the point, Index 0 or 8).
std::vector<TPoint> DrawSegment(TCanvas& Canvas, const TRect& Rect, const TSegmentsDrawInfo& Info, Integer Index,
                                bool IsOn);
// Text as a row of equal cells across Rect; nothing when a cell would be
// narrower than a pixel.
void DrawSegments(TCanvas& Canvas, std::string_view Text, const TRect& Rect, const TSegmentsDrawInfo& Info);

} // namespace prmGraphics
