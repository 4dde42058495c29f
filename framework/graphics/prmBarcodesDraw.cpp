// Painting barcodes on a canvas: linear bar lists with their text, QR codes
// from their bitmap; PDF417 symbols paint themselves (prmBarcodesPDF417.cpp).

#include "framework/graphics/prmBarcodes.h"
#include "framework/graphics/prmGraphics.h"

#include "framework/objects/prmTextUtils.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkGraphics.h"

#include <QPaintDevice>

#include <algorithm>
#include <cmath>

namespace prmBarcodes {
void DrawPDF417(TCanvas& Canvas, const TBarcodeDrawInfo& DrawInfo, TRect* Rect);
}

namespace {

// With the default rounding mode, ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
Integer RoundHalfEven(double Value) {
    return Integer(std::nearbyint(Value));
}

// The horizontal resolution scales the module widths. A canvas with no device, or one reporting no
// positive resolution, takes the screen's value instead.
Integer DevicePixelsPerInch(TCanvas& Canvas) {
    if (const QPaintDevice* device = Canvas.Device(); device && device->logicalDpiX() > 0) return device->logicalDpiX();
    return tkGraphics::ScreenPixelsPerInch();
}

// The first (or last) character of a UTF-8 text.
std::string FirstChar(const std::string& Text) {
    // Cutting is done in UTF-16 because the first byte of a UTF-8 text may be only part of a
    // character.
    const std::u16string t = rtl::Utf8ToUtf16(Text);
    return t.empty() ? std::string() : rtl::Utf16ToUtf8(t.substr(0, 1));
}

std::string LastChar(const std::string& Text) {
    const std::u16string t = rtl::Utf8ToUtf16(Text);
    return t.empty() ? std::string() : rtl::Utf16ToUtf8(t.substr(t.size() - 1));
}

// Widths of the main symbol, the gap before the add-on and the add-on.
struct TLinearWidths {
    Integer Main = 0, Gap = 0, AddOn = 0;
    Integer Total() const { return Main + Gap + AddOn; }
};

// Uses the same module widths as the painting loop in DrawLinear, so the sums match what is
// painted. Kinds are sets and an element may carry several, so the order of the tests matters: a
// gap also marked bkSupplement counts as Gap, not AddOn.
TLinearWidths MeasureBars(const TBarCodeInfo& Bars, Integer bw, Integer sw) {
    TLinearWidths widths;
    for (Integer i = 0; i < Bars.Count(); ++i) {
        const TBarData& bar = Bars.Bars(i);
        const Integer w = bar.Modules() * (bar.Kind().Contains(bkSpace) ? sw : bw);
        if (bar.Kind().Contains(bkBlankSpace))
            widths.Gap += w;
        else if (bar.Kind().Contains(bkSupplement))
            widths.AddOn += w;
        else
            widths.Main += w;
    }
    return widths;
}

// Takes the Paint flag so that DrawLinear can run its text layout, which moves X and widens the
// rectangle, in the same way when it only measures.
void PrintText(TCanvas& Canvas, const std::string& Text, const TRect& R, TTextFlags Flags, bool Paint) {
    if (Paint) prmTextUtils::DrawString(Canvas, Text, R, Flags);
}

// Measuring and painting share one path, and CalcRect only suppresses the output. Bars must come
// from CalcBarCode for the same Info, since the text and the layout are taken from Info and the
// bars from the list.
void DrawLinear(TCanvas& Canvas, const TBarcodeDrawInfo& Info, const TBarCodeInfo& Bars, TRect* Rect) {
    if (Rect) *Rect = {0, 0, 0, 0};
    // 1. Module widths.
    const Integer dpi = DevicePixelsPerInch(Canvas);
    const Integer ratio = std::max<Integer>(1, Info.BarToSpaceRatio);
    Integer bw = RoundHalfEven(double(Info.BarWidth) * dpi / 1000);
    // Keeping bw at or above ratio makes the division below give a space of at least one pixel.
    // For example, BarWidth 10 at 600 dpi gives bw 6, and ratio 2 then gives sw 3.
    if (bw < ratio) bw = ratio;
    const double lowest = std::max(1.0, dpi * 0.01);
    if (lowest > bw) bw = RoundHalfEven(lowest);
    const Integer sw = bw / ratio;
    // 2. Widths.
    const TLinearWidths widths = MeasureBars(Bars, bw, sw);
    const Integer W = widths.Total();
    // 3. Heights.
    const Integer TH = Canvas.TextHeight("Yg0");
    const Integer H = Info.R.Bottom - Info.R.Top;
    Integer ext = RoundHalfEven(H * 10.0 / 100);
    // The guard extension is a tenth of the height, but at most a quarter of a text line when text
    // is shown. With H 100 and TH 16, ext drops from 10 to 4, and barH below is 84, 80 or 76 for
    // no, one or two guard options.
    if (Info.ShowCode) ext = std::min(ext, TH / 4);
    const Integer q = H / 4;
    Integer barH = H;
    if (Info.ShowCode) {
        const Integer guards = Integer(Info.GuardBarAbove) + Integer(Info.GuardBarBelow);
        barH = guards == 2 ? H - (TH + TH / 2) : guards == 1 ? H - (TH + TH / 4) : H - TH;
    } else if (Info.TallGuardBars) {
        barH = H - 2 * ext;
    }
    // 4. Start.
    const bool upcSides = Info.BarcodeType == bcUPC_A && Info.ShowCode && !Info.Code.empty();
    Integer X = Info.R.Left;
    if (Info.Center) {
        Integer centred = W;
        // The outer UPC-A digits stand beside the bars and need room too: two without an add-on,
        // only the first with one.
        if (upcSides)
            centred += Info.SupplementalCode.empty() ? 2 * Canvas.TextWidth(LastChar(Info.Code))
                                                     : Canvas.TextWidth(FirstChar(Info.Code));
        // A symbol at least as wide as the rectangle starts at its left edge instead of being
        // centred.
        if (centred < Info.R.Width()) X = Info.R.Left + (Info.R.Width() - centred) / 2;
    }
    // 5. Top of the bars and the occupied rectangle.
    Integer y0 = Info.R.Top + (Info.GuardBarAbove ? ext : 0);
    TRect occupied{X, Info.R.Top, X + W, Info.R.Bottom};
    // 6. Text.
    const bool paint = !Info.CalcRect;
    if (Info.ShowCode && !Info.Code.empty()) {
        std::u16string text = rtl::Utf8ToUtf16(prmBarcodes::BarcodeDisplayText(Info));
        // UPC-A sets its first digit left of the bars and, without an add-on, its last digit to
        // the right. The text 012345678905 becomes 0, then 1234567890 under the bars, then 5. With
        // an add-on, the last digit stays under the bars.
        if (upcSides && !text.empty()) {
            const std::string first = rtl::Utf16ToUtf8(text.substr(0, 1));
            const Integer w1 = Canvas.TextWidth(first);
            PrintText(Canvas, first, {X, y0, X + w1, y0 + barH}, {txtCenter, txtBottom}, paint);
            // The bars painted in step 7 start from this X too, so the digit must be placed before
            // them.
            X += w1;
            occupied.Right += w1;
            text.erase(0, 1);
            if (Info.SupplementalCode.empty() && !text.empty()) {
                const std::string last = rtl::Utf16ToUtf8(text.substr(text.size() - 1));
                const Integer w2 = Canvas.TextWidth(last);
                PrintText(Canvas, last, {X + widths.Main, y0, X + widths.Main + w2, y0 + barH}, {txtLeft, txtBottom},
                          paint);
                occupied.Right += w2;
                text.pop_back();
            }
        }
        if (!Info.SupplementalCode.empty()) {
            // The add-on's digits stand above its bars, which begin a quarter down.
            const Integer left = X + widths.Main + widths.Gap;
            PrintText(Canvas, Info.SupplementalCode, {left, y0 + q - TH, left + widths.AddOn, y0 + q},
                      {txtCenter, txtBottom}, paint);
        }
        PrintText(Canvas, rtl::Utf16ToUtf8(text), {X, Info.R.Bottom - TH, X + widths.Main, Info.R.Bottom},
                  {txtCenter, txtMiddle}, paint);
    }
    // 7. Bars.
    if (paint) {
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(Info.BarColor);
        // Bearer bars are taken out of the bar height. With bw 2 and barH 60, b is 6, the bearers
        // cover 0 to 6 and 54 to 60, and the bars fill the 48 pixels between. Both rectangles use
        // the old y0, so it moves only afterwards.
        if (Info.BarcodeType == bcInterleaved2of5 && Info.BearerBars) {
            const Integer b = 3 * bw;
            barH -= 2 * b;
            Canvas.Rectangle(X - bw, y0, X + W + bw, y0 + b);
            Canvas.Rectangle(X - bw, y0 + barH + b, X + W + bw, y0 + barH + 2 * b);
            y0 += b;
        }
        for (Integer i = 0; i < Bars.Count(); ++i) {
            const TBarData& bar = Bars.Bars(i);
            const TStBarKindSet kind = bar.Kind();
            if (kind.Contains(bkSpace)) {
                X += sw * bar.Modules();
                continue;
            }
            const Integer w = bw * bar.Modules();
            Integer top = y0, height = barH;
            // Tested before bkGuard, so an add-on bar keeps its lowered top even if it is also
            // marked as a guard. The bottom edge stays level with the other bars.
            if (kind.Contains(bkThreeQuarterBar)) {
                top = y0 + q;
                height = barH - q;
            } else if (kind.Contains(bkGuard) && Info.TallGuardBars) {
                // y0 already lies ext below the top when GuardBarAbove is set, so subtracting ext
                // returns to the rectangle's top. With H 100, no text and both options, ordinary
                // bars run from 10 to 90 and guards from 0 to 100.
                if (Info.GuardBarAbove) {
                    top = y0 - ext;
                    height = Info.GuardBarBelow ? barH + 2 * ext : barH + ext;
                } else if (Info.GuardBarBelow) {
                    height = barH + 2 * ext;
                }
            }
            Canvas.FillRect({X, top, X + w, top + height});
            X += w;
        }
    }
    // 8. The occupied rectangle.
    if (Rect) *Rect = occupied;
}

void DrawQRCode(TCanvas& Canvas, const TBarcodeDrawInfo& Info, TRect* Rect) {
    const std::unique_ptr<TBitmap> symbol = prmBarcodes::QRCodeBitmap(Info.Code);
    const QImage& bitmap = symbol->Image();
    const Integer n = bitmap.width();
    TRect bounds = Info.R;
    TRect image = TprmRectHelper(bounds).ImageRect2(n, n);
    // Measuring returns before the empty-bitmap test, so Rect is filled even when the text could
    // not be encoded. CalcRect is not consulted here.
    if (Rect) {
        *Rect = image;
        return;
    }
    if (n == 0) return;
    if (Info.AutoFit) {
        Canvas.StretchDraw(image, bitmap);
        return;
    }
    // BarWidth 10 gives zoom 1 and is drawn unscaled, while 25 gives 2.5. AutoFit has already
    // returned, so BarWidth has no effect there.
    const double zoom = std::round(Info.BarWidth / 10.0 * 10000) / 10000;
    if (zoom == 1) {
        Canvas.Draw(image.Left, image.Top, bitmap);
        TRect natural{image.Left, image.Top, image.Left + n, image.Top + n};
        TprmRectHelper(natural).Exclude(Canvas);
        return;
    }
    TRect zoomed = TprmRectHelper(image).Zoom(zoom);
    Canvas.StretchDraw(zoomed, bitmap);
    TprmRectHelper(zoomed).Exclude(Canvas);
}

} // namespace

namespace prmBarcodes {

// BarInfo is read only in the default branch; the two-dimensional types work from DrawInfo alone.
void DrawBarcode(TCanvas& Canvas, const TBarcodeDrawInfo& DrawInfo, const TBarCodeInfo& BarInfo, TRect* Rect) {
    switch (DrawInfo.BarcodeType) {
    case bcQRCode:
        DrawQRCode(Canvas, DrawInfo, Rect);
        break;
    case bcPDF417:
        DrawPDF417(Canvas, DrawInfo, Rect);
        break;
    default:
        DrawLinear(Canvas, DrawInfo, BarInfo, Rect);
        break;
    }
}

} // namespace prmBarcodes
