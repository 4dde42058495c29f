#pragma once

// Drawing objects of the toolkit: colours in their stored BGR integer form,
// the system colour table, fonts, pens and brushes, and TCanvas, which paints
// with them through a QPainter on an image, a widget, a recorded page or a
// printer.
//
// Pixel rules, the same on every device:
//   - a rectangle (l, t, r, b) covers the columns l..r-1 and the rows t..b-1;
//   - LineTo leaves out its end point;
//   - polygons and ellipses fill including their outline;
//   - shapes are never antialiased (text is, as Qt shapes it);
//   - ExcludeClipRect takes a rectangle out of the clipping region for good,
//     until the clip is reset.
// Coordinates go through the canvas's world transformation and then its
// viewport origin (both identity until set). The clip region is kept in the
// coordinates below them: a clip call maps its rectangle through both as they
// stand at the call, so a rectangle excluded under a rotation stays excluded
// where it was drawn.
// The canvas keeps its font, pen, brush, pen position and clip itself, and
// opens its QPainter only while it paints, so a bitmap's pixels may be read
// between calls. Only the main thread paints a widget.

#include "platform/rtl/rtlGeometry.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/toolkit/tkTypes.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The value types (TColor, the colour constants, ColorToRGB, MulDiv, the font,
// pen and brush styles, TPoint, TSize, TXForm) are in tkTypes.h.

namespace tkGraphics {

QColor ToQColor(TColor Color);
TColor FromQColor(const QColor& Color);

// Face names that the stored forms and reports use map to fonts installed on
// Debian ("Sakkal Majalla" to "Noto Naskh Arabic" by default). The settings
// store overrides and adds entries: string values under FontSubstitutesKey,
// named after the face (case ignored), holding the installed face; the user's
// over the machine's. They are read on first use; SetFontSubstitute changes
// an entry for this process only.
inline constexpr std::string_view FontSubstitutesKey = "Software\\Velqor\\Fonts\\Substitutes";
std::string FontSubstitute(std::string_view Face);
void SetFontSubstitute(std::string_view Face, std::string_view InstalledFace);
// Reads the defaults and the settings again (after the settings changed).
void ReloadFontSubstitutes();

// Logical pixels per inch of the screen.
int ScreenPixelsPerInch();

// Numbers in text. A number here is a run of digits (ASCII, Arabic-Indic or
// extended Arabic-Indic) with the decimal, thousands, time and date
// separators between them, a sign or an opening parenthesis before it, a
// closing parenthesis or a percent sign after it, a time after a date with one
// space between, and, for a time, an "AM" or "PM" after one space:
// "-99912.8910", "(1,250.00)", "10:00 AM", "2026/12/28", "26-12-28 05:42".

// Whether the whole text (blanks around it aside) is one such number.
bool IsNumericText(std::u16string_view Text);
// The text for a right-to-left line: each number that stands in right-to-left
// context (no left-to-right letter before it since the last right-to-left
// one) is isolated as one left-to-right run (LRI ... PDI), so that
// "-99912.8910" keeps its sign on the left and "10:00 AM" its order. Numbers
// after Latin words are left alone: the bidi algorithm already reads them with
// their words. The marks take no room: the text measures as before.
std::u16string IsolateNumbers(std::u16string_view Text);

} // namespace tkGraphics

// The font of a canvas or control. Height is in pixels: negative for the em
// height (what Size in points gives), positive for the cell height.
class TFont {
public:
    TFont();

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value);
    Integer Size() const;
    void SetSize(Integer Points);
    Integer Height() const { return FHeight; }
    void SetHeight(Integer Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    Integer PixelsPerInch() const { return FPixelsPerInch; }

    void Assign(const TFont& Source);
    QFont ToQFont() const;

    std::function<void()> OnChange;

private:
    void Changed();

    std::string FName;
    Integer FHeight;
    TColor FColor = clWindowText;
    TFontStyles FStyle;
    Integer FPixelsPerInch;
};

class TPen {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value < 1 ? 1 : Value; }
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value) { FStyle = Value; }
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode Value) { FMode = Value; }
    void Assign(const TPen& Source) { *this = Source; }

private:
    TColor FColor = clBlack;
    Integer FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

class TBrush {
public:
    TColor Color() const { return FColor; }
    // Setting a colour makes a clear brush solid, as callers expect.
    void SetColor(TColor Value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value) { FStyle = Value; }
    void Assign(const TBrush& Source) { *this = Source; }

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

class TBitmap;

// Options of the low-level text output (the subset the framework uses).
struct TTextOutOptions {
    bool Clipped = false;   // clip to Rect
    bool Opaque = false;    // fill Rect with the brush first
    bool RightToLeft = false;
    std::optional<TRect> Rect;
    // The text's width when the caller has measured it already; -1 measures.
    Integer Width = -1;
};

class TCanvas {
public:
    // A canvas that paints on Device, which must outlive it.
    explicit TCanvas(QPaintDevice* Device);
    // A canvas over a painter that is already active (a widget's paint event,
    // a recorded page); the painter is borrowed for the canvas's life.
    explicit TCanvas(QPainter& Painter);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TFont& Font() { return FFont; }
    TPen& Pen() { return FPen; }
    TBrush& Brush() { return FBrush; }

    TPoint PenPos() const { return FPenPos; }
    void MoveTo(Integer X, Integer Y) { FPenPos = {X, Y}; }
    // A line from the pen position to (X, Y) without its end point.
    void LineTo(Integer X, Integer Y);
    void Polyline(const std::vector<TPoint>& Points);
    // Fills with the brush, outlines with the pen, the outline included.
    void Polygon(const std::vector<TPoint>& Points);
    void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2);
    void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    void RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer W, Integer H);
    void Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2);
    void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
    // Fills R with the brush; no outline. Nothing for a clear brush.
    void FillRect(const TRect& R);
    // A one-pixel frame inside R in the brush colour.
    void FrameRect(const TRect& R);
    // The dotted focus frame inside R, inverting what is below on images.
    void DrawFocusRect(const TRect& R);
    void SetPixel(Integer X, Integer Y, TColor Color);
    // The pixel of an image device; clNone elsewhere.
    TColor Pixel(Integer X, Integer Y);

    // Text. The top of the text cell is at Y; widths and heights are of the
    // shaped text in the canvas font.
    Integer TextWidth(std::string_view Text);
    Integer TextHeight(std::string_view Text);
    TSize TextExtent(std::string_view Text);
    TSize TextExtent16(const std::u16string& Text);
    TSize TextExtent16(const char16_t* Text, size_t Count);
    // The canvas font as Qt sees it, and its metrics (kept until the font changes).
    const QFont& QtFont();
    const QFontMetrics& FontMetrics();
    void TextOut(Integer X, Integer Y, std::string_view Text);
    void TextRect(const TRect& R, Integer X, Integer Y, std::string_view Text);
    // Text at (X, Y) with output options; the text is UTF-16 as laid out.
    // Right to left, every number reads left to right
    // (tkGraphics::IsolateNumbers). A text that is a number and, clipped to
    // Options.Rect, would lose digits shows "###" in its place instead, on
    // the side it was aligned to: a number is shown whole or not at all.
    void ExtTextOut(Integer X, Integer Y, const std::u16string& Text, const TTextOutOptions& Options);
    // Whether a clear brush leaves the text background (TRANSPARENT) or the
    // brush fills it (OPAQUE) in TextOut.
    bool TransparentText() const { return FTransparentText; }
    void SetTransparentText(bool Value) { FTransparentText = Value; }

    // The world transformation (identity by default) and the viewport origin,
    // which moves what the transformation gives.
    const TXForm& WorldTransform() const { return FXForm; }
    void SetWorldTransform(const TXForm& Value) { FXForm = Value; }
    void ResetWorldTransform() { FXForm = TXForm(); }
    TPoint ViewportOrg() const { return FViewportOrg; }
    void SetViewportOrg(Integer X, Integer Y) { FViewportOrg = {X, Y}; }

    // Clipping (rectangles in drawing coordinates, see the top of the file).
    void ExcludeClipRect(const TRect& R);
    void IntersectClipRect(const TRect& R);
    void SetClipRect(const TRect& R);
    void ResetClip();
    bool HasClip() const { return FClip.has_value(); }
    // The clip's bounding box, or the device's rectangle.
    TRect ClipRect() const;
    bool PtVisible(Integer X, Integer Y) const;
    std::optional<QRegion> ClipRegion() const { return FClip; }
    void SetClipRegion(std::optional<QRegion> Value) { FClip = std::move(Value); }

    // Pictures.
    void Draw(Integer X, Integer Y, const TBitmap& Bitmap);
    void Draw(Integer X, Integer Y, const QImage& Image);
    void StretchDraw(const TRect& R, const QImage& Image);
    void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect);

    // The device's size.
    TRect DeviceRect() const;
    QPaintDevice* Device() const { return FDevice; }
    // Ends the painter opened for the last call (a bitmap's pixels are then
    // up to date). The next call opens it again.
    void ReleasePainter();

private:
    QPainter& Painter();
    // Sets the clip, then the canvas's transformation, on a saved painter.
    void ApplyClip(QPainter& P);
    // Drawing coordinates to the clip's coordinates.
    QTransform CanvasTransform() const;
    QRegion ToClipSpace(const TRect& R) const;
    void ApplyPenMode(QPainter& P);
    void FillPixels(QPainter& P, const QRect& R, const QColor& C);
    void PaintLinePixels(QPainter& P, TPoint From, TPoint To);
    void PaintCurved(Integer X1, Integer Y1, Integer X2, Integer Y2,
                     const std::function<void(QPainter&, const QRect&)>& Draw);
    bool PenVisible() const { return FPen.Style() != psClear; }
    bool BrushVisible() const { return FBrush.Style() != bsClear; }
    QBrush ToQBrush() const;

    QPaintDevice* FDevice = nullptr;
    QPainter* FBorrowed = nullptr;
    std::unique_ptr<QPainter> FOwn;
    TFont FFont;
    TPen FPen;
    TBrush FBrush;
    TPoint FPenPos;
    bool FTransparentText = false;
    std::optional<QRegion> FClip;
    TXForm FXForm;
    TPoint FViewportOrg;
    std::optional<QFont> FQtFont;
    std::optional<QFontMetrics> FMetrics;
};

enum TPixelFormat : int { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

// A bitmap over a QImage. 32-bit bitmaps hold premultiplied-free ARGB pixels
// whose scan lines read blue, green, red, alpha bytes.
class TBitmap {
public:
    TBitmap();
    TBitmap(Integer Width, Integer Height, TPixelFormat Format = pf32bit);
    ~TBitmap();

    Integer Width() const { return FImage.width(); }
    Integer Height() const { return FImage.height(); }
    void SetSize(Integer Width, Integer Height);
    void SetWidth(Integer Value) { SetSize(Value, Height()); }
    void SetHeight(Integer Value) { SetSize(Width(), Value); }
    TPixelFormat PixelFormat() const { return FFormat; }
    void SetPixelFormat(TPixelFormat Value);
    bool Empty() const { return FImage.isNull() || Width() == 0 || Height() == 0; }

    // The bytes of row Y (4 per pixel for pf32bit, B G R A; 3 for pf24bit,
    // B G R). The canvas's painter is ended first.
    uint8_t* ScanLine(Integer Y);
    const uint8_t* ScanLine(Integer Y) const;

    TCanvas& Canvas();
    void Assign(const TBitmap& Source);
    void Assign(const QImage& Source);
    // The pixels as an ARGB32 image (a copy for a 24-bit bitmap).
    QImage ToImage() const;
    const QImage& Image() const;

private:
    void EndPaint() const;

    mutable QImage FImage;
    TPixelFormat FFormat = pf32bit;
    std::unique_ptr<TCanvas> FCanvas;
};

namespace tkGraphics {
// The image as a baseline or progressive JPEG of that quality (1..100), with
// optimised Huffman tables; alpha is dropped.
TBytes SaveJpegToBytes(const QImage& Image, Integer Quality, bool Progressive);
} // namespace tkGraphics

// A picture loaded from a PNG, JPEG or BMP file or bytes through Qt's image I/O.
class TPicture {
public:
    void LoadFromFile(const std::string& FileName);
    void LoadFromBytes(const TBytes& Data);
    // Reads the bytes as that format only ("PNG", "JPEG"), whatever they hold:
    // bytes of another format raise.
    void LoadFromBytes(const TBytes& Data, std::string_view Format);
    void SaveToFile(const std::string& FileName) const;
    // The picture in a file format ("PNG", "JPG", "BMP"); PNG by default, or
    // the format it was loaded in.
    TBytes SaveToBytes(std::string_view Format = {}) const;
    Integer Width() const { return FImage.width(); }
    Integer Height() const { return FImage.height(); }
    bool Empty() const { return FImage.isNull(); }
    const QImage& Image() const { return FImage; }
    void Assign(const QImage& Image);
    // The format the picture was loaded in ("PNG", "JPEG"...); "PNG" when
    // assigned.
    const std::string& Format() const { return FFormat; }

private:
    QImage FImage;
    std::string FFormat = "PNG";
};
