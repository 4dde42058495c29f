// Colours, rectangles, saved canvas state and bitmap utilities.

#include "framework/graphics/prmGraphics.h"

#include "platform/rtl/rtlScope.h"

#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkGraphics.h"

#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <mutex>

using tkGraphics::ColorToRGB;
using tkGraphics::GetBValue;
using tkGraphics::GetGValue;
using tkGraphics::GetRValue;
using tkGraphics::RGB;

namespace {

// Does arithmetic on colours split into red, green and blue bytes, works out rectangles for
// centring and fitting pictures, and copies a canvas's font, pen and brush so that they can be put
// back. TColorHelper and the free colour routines go through a temporary TRGB, because Lighten,
// Mix and MixEX overwrite the record they are called on. TprmRectHelper holds a reference:
// Inflate, Offset and Zoom change the caller's rectangle, while Center and the picture-fitting
// methods return a new one.
Byte ClampByte(double Value) { return Byte(std::clamp(Value, 0.0, 255.0)); }

// Round half to even (banker's rounding).
Integer RoundEven(double Value) { return Integer(std::nearbyint(Value)); }

TRect IntersectRect(const TRect& A, const TRect& B) {
    const TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                  std::min(A.Bottom, B.Bottom)};
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return {};
    return r;
}

} // namespace

// ---------------------------------------------------------------- TRGB

void TRGB::Init(TColor Color) {
    const TColor c = ColorToRGB(Color);
    R = GetRValue(c);
    G = GetGValue(c);
    B = GetBValue(c);
}

void TRGB::Init(Byte AR, Byte AG, Byte AB) {
    R = AR;
    G = AG;
    B = AB;
}

void TRGB::Init(const TRGBQuad& Pixel) {
    R = Pixel.rgbRed;
    G = Pixel.rgbGreen;
    B = Pixel.rgbBlue;
}

TColor TRGB::Color() const { return RGB(R, G, B); }

TColor TRGB::Lighten(Integer Amount) {
    // The sum is formed in double, so it cannot wrap round in a byte: 250 + 20 is clamped to 255
    // and 10 - 30 to 0. The record keeps the result.
    R = ClampByte(double(R) + Amount);
    G = ClampByte(double(G) + Amount);
    B = ClampByte(double(B) + Amount);
    return Color();
}

TColor TRGB::Mix(TColor AColor, Byte Percent) {
    // 255 stands for a full replacement; the other values count in hundredths, so 100 already
    // arrives at AColor.
    if (Percent == 255) {
        Init(AColor);
        return Color();
    }
    if (Percent == 0)
        return Color();
    TRGB other;
    other.Init(AColor);
    // With c = 100, o = 200 and Percent 25 the step is 25 and the result 125.
    auto step = [Percent](Byte c, Byte o) { return ClampByte(c + RoundEven(Percent * (double(o) - c) / 100.0)); };
    R = step(R, other.R);
    G = step(G, other.G);
    B = step(B, other.B);
    return Color();
}

TColor TRGB::MixEX(TColor AColor, Byte Percent) {
    TRGB other;
    other.Init(AColor);
    const double t = std::min<int>(Percent, 100) / 100.0;
    auto step = [t](Byte c, Byte o) {
        // Halfway between 0 and 255 this gives the root of 32512.5, rounded to 180, where Mix
        // gives 128.
        const double c2 = double(c) * c;
        return ClampByte(RoundEven(std::sqrt(c2 + (double(o) * o - c2) * t)));
    };
    R = step(R, other.R);
    G = step(G, other.G);
    B = step(B, other.B);
    return Color();
}

// ---------------------------------------------------------------- TColorHelper

void TColorHelper::Init(Byte vR, Byte vG, Byte vB) { FSelf = RGB(vR, vG, vB); }

TRGB TColorHelper::CreateRGB() const { return prmGraphics::GetRGB(FSelf); }

TColor TColorHelper::Lighten(Integer Value) const { return CreateRGB().Lighten(Value); }

TColor TColorHelper::Mix(TColor vColor, Byte Factor) const { return CreateRGB().Mix(vColor, Factor); }

TColor TColorHelper::MixEX(TColor vColor, Byte Factor) const { return CreateRGB().MixEX(vColor, Factor); }

TColor TColorHelper::Contrast() const {
    const TRGB c = CreateRGB();
    // The weights add up to 1, so v stays within 0..255. Pure green gives about 159 and gets
    // black; pure red gives about 64 and gets white, as does a v of exactly 128.
    const double v = 0.25 * c.R + 0.625 * c.G + 0.125 * c.B;
    return v > 128 ? clBlack : clWhite;
}

TColor TColorHelper::Opposite() const {
    const int luma = (77 * GetRValue(FSelf) + 151 * GetGValue(FSelf) + 28 * GetBValue(FSelf)) >> 8;
    return luma < 128 ? RGB(232, 239, 241) : RGB(42, 44, 44);
}

TColor TColorHelper::Opposite2() const {
    // Going through CreateRGB resolves a system colour first, which Opposite does not do; the
    // weights add up to 256, hence the shift by 8.
    const TRGB c = CreateRGB();
    const int luma = (77 * c.R + 151 * c.G + 28 * c.B) >> 8;
    return luma < 128 ? clWhite : clBlack;
}

// ---------------------------------------------------------------- TprmRectHelper

TRect TprmRectHelper::Center(Integer W, Integer H) const {
    // Half of the spare room goes on the left and top: 3 wide in 10 leaves 7, so it starts at 3. A
    // size larger than Self gives a negative offset and is cut back by the intersection.
    TRect r{FSelf.Left, FSelf.Top, FSelf.Left + W, FSelf.Top + H};
    r.Offset((Width() - W) / 2, (Height() - H) / 2);
    return IntersectRect(r, FSelf);
}

TRect TprmRectHelper::Inflate(Integer dx, Integer dy) {
    FSelf.Left -= dx;
    FSelf.Right += dx;
    FSelf.Top -= dy;
    FSelf.Bottom += dy;
    return FSelf;
}

TRect TprmRectHelper::Inflate(double vPercent) {
    return Inflate(RoundEven(Width() * vPercent / 100), RoundEven(Height() * vPercent / 100));
}

TRect TprmRectHelper::Offset(Integer dx, Integer dy) {
    FSelf.Offset(dx, dy);
    return FSelf;
}

TRect TprmRectHelper::Zoom(double vZoom) {
    // Half of the growth goes to each side, truncated: 100 zoomed by 1.5 gains 25 at both ends,
    // but 5 zoomed by 2 becomes 9.
    const Integer dx = (Integer(std::trunc(Width() * vZoom)) - Width()) / 2;
    const Integer dy = (Integer(std::trunc(Height() * vZoom)) - Height()) / 2;
    return Inflate(dx, dy);
}

void TprmRectHelper::Flip(TRect& vRect) const {
    // Moving by the difference of the edge sums swaps the two margins: in 0..100, a rectangle at
    // 10..30 moves by 60 to 70..90. A second call moves it back.
    vRect.Offset((FSelf.Left + FSelf.Right) - (vRect.Left + vRect.Right), 0);
}

void TprmRectHelper::Exclude(TCanvas& vCanvas) const { prmGraphics::ExcludeRect(vCanvas, FSelf); }

bool TprmRectHelper::PointIn(Integer X, Integer Y) const {
    return X >= FSelf.Left && X < FSelf.Right && Y >= FSelf.Top && Y < FSelf.Bottom;
}

bool TprmRectHelper::Intersect(const TRect& vRect) const {
    // Two spans overlap when the span covering both is shorter than their lengths together: 0..10
    // and 5..15 cover 15 of 20, while 0..10 and 10..20 cover the full 20 and only touch.
    return std::max(FSelf.Right, vRect.Right) - std::min(FSelf.Left, vRect.Left) < Width() + vRect.Width() &&
           std::max(FSelf.Bottom, vRect.Bottom) - std::min(FSelf.Top, vRect.Top) < Height() + vRect.Height();
}

TRect TprmRectHelper::ImageRect(Integer vImgWidth, Integer vImgHeight) const {
    const Integer w = Width(), h = Height();
    if (vImgWidth <= w && vImgHeight <= h)
        return Center(vImgWidth, vImgHeight);
    // Must precede the divisions below, which need all four sizes to be above zero.
    if (w <= 0 || h <= 0 || vImgWidth <= 0 || vImgHeight <= 0)
        return prmGraphics::EmptyRect();
    const double sW = std::min(double(vImgWidth) / w, double(w) / vImgWidth);
    const double sH = std::min(double(vImgHeight) / h, double(h) / vImgHeight);
    const double s = sH > sW ? sW : sH;
    return Center(Integer(std::trunc(vImgWidth * s)), Integer(std::trunc(vImgHeight * s)));
}

TRect TprmRectHelper::ImageRect2(Integer vImgWidth, Integer vImgHeight) const {
    if (vImgWidth == 0 || vImgHeight == 0)
        return prmGraphics::EmptyRect();
    const Integer w = Width(), h = Height();
    // The shorter side of Self sets the scale, and small pictures are enlarged: 50 x 80 in 100 x
    // 200 gives x = 2 and 100 x 160.
    const double x = w < h ? double(w) / vImgWidth : double(h) / vImgHeight;
    return Center(Integer(std::trunc(x * vImgWidth)), Integer(std::trunc(x * vImgHeight)));
}

namespace {

TRect Placed(const TRect& Self, Integer W, Integer H) {
    // Unlike Center this does not clip, so the size asked for is kept even where it exceeds Self.
    const Integer left = Self.Left + (Self.Width() - W) / 2;
    const Integer top = Self.Top + (Self.Height() - H) / 2;
    return {left, top, left + W, top + H};
}

} // namespace

TRect TprmRectHelper::AspectRect(Integer vImgWidth, Integer vImgHeight, bool vZoom) const {
    const Integer W = Width(), H = Height();
    if (W <= 0 || H <= 0 || vImgWidth <= 0 || vImgHeight <= 0)
        return prmGraphics::EmptyRect();
    Integer w = vImgWidth, h = vImgHeight;
    if (vZoom || vImgWidth > W || vImgHeight > H) {
        // Here a is the height that goes with the full width and b the width that goes with the
        // full height. The picture's longer side is fitted first, and the other fit is taken when
        // that runs over: 100 x 80 in 200 x 50 gives a = 160, so the result is 62 x 50.
        const double r = double(vImgWidth) / vImgHeight;
        const Integer a = Integer(std::trunc(W / r));
        const Integer b = Integer(std::trunc(r * H));
        if (vImgHeight < vImgWidth) {
            w = W, h = a;
            if (a > H)
                w = b, h = H;
        } else {
            w = b, h = H;
            if (b > W)
                w = W, h = a;
        }
    }
    return Placed(FSelf, w, h);
}

TRect TprmRectHelper::AspectRect2(Integer vImgWidth, Integer vImgHeight, bool vZoom) const {
    const Integer W = Width(), H = Height();
    if (W <= 0 || H <= 0 || vImgWidth <= 0 || vImgHeight <= 0)
        return prmGraphics::EmptyRect();
    Integer w = vImgWidth, h = vImgHeight;
    const bool larger = vImgWidth > W || vImgHeight > H;
    if (vZoom || larger) {
        // Whole-number factors only: zooming 30 x 20 in 100 x 100 gives the smaller of 3 and 5,
        // hence 90 x 60.
        const Integer f =
            std::min(std::max(vImgWidth / W, W / vImgWidth), std::max(vImgHeight / H, H / vImgHeight));
        if (larger) {
            // At least 2, because a picture of 150 x 120 in 100 x 100 yields f = 1, and dividing
            // by that would leave it too large.
            const Integer d = std::max(f, 2);
            w = vImgWidth / d, h = vImgHeight / d;
        } else {
            w = vImgWidth * f, h = vImgHeight * f;
        }
    }
    return Placed(FSelf, w, h);
}

// ---------------------------------------------------------------- canvas helper

Integer TprmCanvasHelper::FontHeight(TFontSize vSize, float vScale) const {
    // Indexed by vSize, so the entries follow the order of TFontSize; the two largest sizes share
    // a step.
    static constexpr std::array<Integer, 5> steps = {2, 1, 0, -1, -1};
    const Integer step = steps[size_t(vSize)];
    return FSelf.Font().Height() + tkGraphics::MulDiv(step, RoundEven(double(vScale) * 100), 100);
}

Integer TprmCanvasHelper::TextHeightEx(TFontSize vSize, float vScale) {
    const Integer saved = FSelf.Font().Height();
    FSelf.Font().SetHeight(FontHeight(vSize, vScale));
    // Runs once the text has been measured, and also when measuring throws, so the canvas keeps
    // its font height.
    const rtl::TScopeExit restore([this, saved]() noexcept { FSelf.Font().SetHeight(saved); });
    return FSelf.TextHeight("AyWS9");
}

// ---------------------------------------------------------------- saved state

TprmSaveFont TprmSaveFont::Create(const TFont& Font) {
    return {Font.Name(), Font.Style(), Font.Size(), Font.Color()};
}

void TprmSaveFont::Restore(TFont& Font) const {
    Font.SetStyle(Styles);
    Font.SetSize(Size);
    Font.SetColor(Color);
    if (Font.Name() != Name)
        Font.SetName(Name);
}

TprmSavePen TprmSavePen::Create(const TPen& Pen) { return {Pen.Style(), Pen.Mode(), Pen.Color(), Pen.Width()}; }

void TprmSavePen::Restore(TPen& Pen) const {
    Pen.SetMode(Mode);
    Pen.SetStyle(Style);
    Pen.SetColor(Color);
    Pen.SetWidth(Width);
}

TprmSaveBrush TprmSaveBrush::Create(const TBrush& Brush) { return {Brush.Style(), Brush.Color()}; }

void TprmSaveBrush::Restore(TBrush& Brush) const {
    Brush.SetStyle(Style);
    if (Style == bsClear) {
        // Setting a colour makes a brush solid: keep the saved clear style.
        Brush.SetColor(Color);
        Brush.SetStyle(bsClear);
    } else {
        Brush.SetColor(Color);
    }
}

// The clip region is not part of this state; code that narrows it has to keep it separately.
TprmSaveCanvas TprmSaveCanvas::Create(TCanvas& Canvas) {
    return {TprmSaveFont::Create(Canvas.Font()), TprmSavePen::Create(Canvas.Pen()),
            TprmSaveBrush::Create(Canvas.Brush())};
}

void TprmSaveCanvas::Restore(TCanvas& Canvas) const {
    Font.Restore(Canvas.Font());
    Pen.Restore(Canvas.Pen());
    Brush.Restore(Canvas.Brush());
}

// ---------------------------------------------------------------- routines

namespace prmGraphics {

TRGB GetRGB(TColor Color) {
    TRGB result;
    result.Init(Color);
    return result;
}

TColor LightenColor(TColor Color, Integer Amount) { return GetRGB(Color).Lighten(Amount); }

TColor MixColor(TColor Color1, TColor Color2, Integer Percent) {
    // Narrowed to a byte, so Percent has to lie in 0..255: 256 would arrive as 0 and leave Color1
    // as it is.
    return GetRGB(Color1).Mix(Color2, Byte(Percent));
}

TColor GetDayColor(Integer Day, bool Selected) {
    if (Selected)
        return RGB(30, 144, 255);
    static constexpr std::array<TColor, 7> days = {RGB(227, 242, 253), RGB(232, 245, 233), RGB(255, 249, 196),
                                                   RGB(252, 228, 236), RGB(243, 229, 245), RGB(255, 243, 224),
                                                   RGB(224, 247, 250)};
    // Checked before indexing, as Day - 1 becomes an unsigned index; a selected day has returned
    // already, whatever its number.
    if (Day < 1 || Day > 7)
        return clWhite;
    return days[size_t(Day - 1)];
}

TColor GetDayColor(TDateTime Date, bool Selected) { return GetDayColor(Integer(rtl::DayOfTheWeek(Date)), Selected); }

TRect EmptyRect() { return {0, 0, 0, 0}; }

void ExcludeRect(TCanvas& Canvas, const TRect& Rect) { Canvas.ExcludeClipRect(Rect); }

bool PointInPolygon(const TPoint& Point, const std::vector<TPoint>& Points) {
    QPolygon polygon;
    for (const TPoint& p : Points)
        polygon << QPoint(p.X, p.Y);
    return QRegion(polygon, Qt::WindingFill).contains(QPoint(Point.X, Point.Y));
}

void SetBitmapAlpha(TBitmap& Bitmap, Byte A, Byte R, Byte G, Byte B) {
    // Has to come before the loop, which writes four bytes per pixel and would run past the rows
    // of a narrower format.
    Bitmap.SetPixelFormat(pf32bit);
    for (Integer y = 0; y < Bitmap.Height(); ++y) {
        uint8_t* line = Bitmap.ScanLine(y);
        for (Integer x = 0; x < Bitmap.Width(); ++x) {
            line[4 * x] = B;
            line[4 * x + 1] = G;
            line[4 * x + 2] = R;
            line[4 * x + 3] = A;
        }
    }
}

std::unique_ptr<TBitmap> AutoCropBitmap(const TBitmap& Bitmap) {
    TBitmap source;
    source.SetPixelFormat(pf32bit);
    source.Assign(Bitmap.ToImage());
    // The bounds start inside out, so that the first content pixel sets all four.
    Integer left = source.Width() - 1, top = source.Height() - 1, right = 0, bottom = 0;
    bool found = false;
    for (Integer y = 0; y < source.Height(); ++y) {
        const uint8_t* line = std::as_const(source).ScanLine(y);
        for (Integer x = 0; x < source.Width(); ++x) {
            const uint8_t* p = line + 4 * x;
            const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
            if (p[3] == 0 || white)
                continue;
            found = true;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    auto result = std::make_unique<TBitmap>(0, 0, pf32bit);
    if (!found)
        return result;
    // The bounds include their last column and row, hence the + 1: content from x = 3 to 7 is 5
    // wide.
    result->Assign(source.Image().copy(left, top, right - left + 1, bottom - top + 1));
    return result;
}

void SafeSaveToStream(const TPicture& Graphic, TStream& Stream) {
    // One lock per picture, taken from a small table by its address.
    static std::array<std::mutex, 61> locks;
    // Two pictures may fall on the same mutex, which only makes one wait; one picture always gets
    // the same mutex.
    std::lock_guard guard(locks[std::hash<const void*>{}(&Graphic) % locks.size()]);
    // Encoded completely before the first write, so a failure here leaves Stream untouched.
    const TBytes bytes = Graphic.SaveToBytes();
    Stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

} // namespace prmGraphics
