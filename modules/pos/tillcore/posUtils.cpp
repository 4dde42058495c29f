/*
 * Supplies the rectangle, colour and text arithmetic that touch painting is built on. The
 * functions keep no state of their own: rectangles and styles are changed in place, while colours
 * are returned as new values. Text drawing runs in two stages, as TextStyleToFormat turns a style
 * into DT_ flags, and DrawText splits the text with TextLines and then measures or paints it. A
 * right-to-left style needs BidiAlignment before the conversion if its left and right are to be
 * swapped, because the conversion takes the alignment as it finds it.
 */
#include "modules/pos/tillcore/posUtils.h"

#include "base/commons/kvUtils.h"
#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace posUtils {

// Moves both opposite edges, so the width changes by twice DX: 10..20 with DX 2 becomes 8..22.
// Negative values shrink, and more than half the size makes the edges cross.
void InflateRect(TRect& R, Integer DX, Integer DY) {
    R.Left -= DX;
    R.Right += DX;
    R.Top -= DY;
    R.Bottom += DY;
}

void AlignRect(TRect& R, const TRect& Bounds, TAlignment Alignment, TTextLayout Layout) {
    switch (Alignment) {
    case taLeftJustify:
        R.Offset(Bounds.Left - R.Left, 0);
        break;
    case taRightJustify:
        R.Offset(Bounds.Right - R.Right, 0);
        break;
    case taCenter:
        R.Offset((Bounds.Left + Bounds.Right - R.Left - R.Right) / 2, 0);
        break;
    }
    switch (Layout) {
    case tlTop:
        R.Offset(0, Bounds.Top - R.Top);
        break;
    case tlCenter:
        R.Offset(0, (Bounds.Top + Bounds.Bottom - R.Top - R.Bottom) / 2);
        break;
    case tlBottom:
        R.Offset(0, Bounds.Bottom - R.Bottom);
        break;
    }
}

void CenterRect(TRect& R, const TRect& Bounds) {
    kvUtils::CenterRect(R, Bounds);
}

bool CollideRect(const TRect& A, const TRect& B) {
    // The strict comparison means that rectangles sharing just an edge do not collide, and neither
    // does an empty one.
    return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) &&
           std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

void ExcludeClipRect(TCanvas& Canvas, const TRect& R) {
    Canvas.ExcludeClipRect(R);
}
void IntersectClipRect(TCanvas& Canvas, const TRect& R) {
    Canvas.IntersectClipRect(R);
}

void PaintRect(TCanvas& Canvas, const TRect& R) {
    Canvas.MoveTo(R.Left, R.Top);
    // Right and Bottom lie just outside the rectangle, hence the minus one: for 0..10 the outline
    // runs from 0 to 9.
    Canvas.LineTo(R.Right - 1, R.Top);
    Canvas.LineTo(R.Right - 1, R.Bottom - 1);
    Canvas.LineTo(R.Left, R.Bottom - 1);
    Canvas.LineTo(R.Left, R.Top);
}

TColor RGBToColor(Byte R, Byte G, Byte B) {
    return tkGraphics::RGB(R, G, B);
}
Byte Red(TColor C) {
    return tkGraphics::GetRValue(C);
}
Byte Green(TColor C) {
    return tkGraphics::GetGValue(C);
}
Byte Blue(TColor C) {
    return tkGraphics::GetBValue(C);
}

namespace {
Byte ClampChannel(Integer V) {
    // Clamps before narrowing, since a bare cast of 300 to Byte would wrap to 44.
    return Byte(std::clamp(V, 0, 255));
}
} // namespace

TColor Lighten(TColor C, Integer Amount) {
    // System colours carry no channels of their own, so they are resolved before the arithmetic. A
    // negative Amount darkens.
    C = tkGraphics::ColorToRGB(C);
    return RGBToColor(ClampChannel(Red(C) + Amount), ClampChannel(Green(C) + Amount), ClampChannel(Blue(C) + Amount));
}

TColor MixColors(TColor A, TColor B, Integer W) {
    A = tkGraphics::ColorToRGB(A);
    B = tkGraphics::ColorToRGB(B);
    // W is the weight of A, from 0 to 255. With W 128, channels 200 and 100 give (25600 + 12700)
    // >> 8 = 149.
    auto mix = [W](Integer X, Integer Y) { return Byte(((X * W + Y * (255 - W)) >> 8) & 0xFF); };
    return RGBToColor(mix(Red(A), Red(B)), mix(Green(A), Green(B)), mix(Blue(A), Blue(B)));
}

TColor BlendColor(TColor A, TColor B, Integer P) {
    A = tkGraphics::ColorToRGB(A);
    B = tkGraphics::ColorToRGB(B);
    // P is the share of A, in per cent below 100 and in per mille from 100 on: 25 and 250 both
    // mean a quarter, while 100 means a tenth. Adding f / 2 rounds to nearest, so 200 over 100 at
    // 25 gives 12550 / 100 = 125.
    const Integer f = P < 100 ? 100 : 1000;
    auto blend = [f, P](Integer X, Integer Y) { return ClampChannel((Y * (f - P) + X * P + f / 2) / f); };
    return RGBToColor(blend(Red(A), Red(B)), blend(Green(A), Green(B)), blend(Blue(A), Blue(B)));
}

TColor InverseColor(TColor C) {
    C = tkGraphics::ColorToRGB(C);
    return RGBToColor(Byte(255 - Red(C)), Byte(255 - Green(C)), Byte(255 - Blue(C)));
}

Integer GrayLevelColor(TColor C) {
    // The weights add up to 256, so white gives exactly 255. C is not resolved with ColorToRGB
    // here, so pass an RGB value.
    return (Red(C) * 77 + Green(C) * 151 + Blue(C) * 28) >> 8;
}

TColor OppositeColor(TColor C) {
    return GrayLevelColor(C) >= 160 ? clBlack : clWhite;
}

TColor ConsolidateColor(TColor C) {
    // The reverse of OppositeColor, except at level 160, where both answer black.
    return GrayLevelColor(C) <= 160 ? clBlack : clWhite;
}

Cardinal TextStyleToFormat(const TposTextStyle& Style) {
    Cardinal flags = 0;
    if (Style.Alignment == taRightJustify)
        flags |= DT_RIGHT;
    else if (Style.Alignment == taCenter)
        flags |= DT_CENTER;
    // DrawText heeds the vertical flags only together with DT_SINGLELINE; several lines start at
    // the top.
    if (Style.Layout == tlCenter)
        flags |= DT_VCENTER;
    else if (Style.Layout == tlBottom)
        flags |= DT_BOTTOM;
    if (Style.Wordbreak) flags |= DT_WORDBREAK;
    if (Style.SingleLine) flags |= DT_SINGLELINE;
    // This flag and DT_NOPREFIX are negative, so they are set when the style's switch is off.
    if (!Style.Clipping) flags |= DT_NOCLIP;
    if (!Style.ShowPrefix) flags |= DT_NOPREFIX;
    if (Style.RightToLeft) flags |= DT_RTLREADING;
    return flags;
}

void BidiAlignment(TposTextStyle& Style) {
    // Swaps in place and leaves RightToLeft set, so a second call on the same style would undo the
    // first.
    if (!Style.RightToLeft) return;
    if (Style.Alignment == taLeftJustify)
        Style.Alignment = taRightJustify;
    else if (Style.Alignment == taRightJustify)
        Style.Alignment = taLeftJustify;
}

void InitMemory(void* P, size_t Size) {
    // Suitable only for plain data: zeroing an object with a constructor or virtual functions
    // would destroy its state.
    if (P != nullptr && Size > 0) std::memset(P, 0, Size);
}

bool IsKeyState(Integer VirtualKey) {
    return osDesktop::Desktop().IsKeyDown(VirtualKey);
}

namespace {

// The lines of Text: broken at line ends, and with a width limit (word
// breaks) at the last blank that keeps a line within it; a word wider than
// the limit stands on a line of its own.
std::vector<std::u16string> TextLines(TCanvas& Canvas, const std::u16string& Text, bool SingleLine, Integer Limit) {
    std::vector<std::u16string> lines;
    if (SingleLine) {
        std::u16string line = Text;
        std::replace(line.begin(), line.end(), u'\n', u' ');
        line.erase(std::remove(line.begin(), line.end(), u'\r'), line.end());
        lines.push_back(line);
        return lines;
    }
    size_t start = 0;
    // The comparison includes the size, so empty text still yields one empty line, and text ending
    // in a line feed yields an empty last line that counts towards the height.
    while (start <= Text.size()) {
        size_t end = Text.find(u'\n', start);
        if (end == std::u16string::npos) end = Text.size();
        std::u16string paragraph = Text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.pop_back();
        if (Limit < 0 || Canvas.TextExtent16(paragraph).cx <= Limit) {
            lines.push_back(paragraph);
        } else {
            std::u16string line;
            size_t pos = 0;
            while (pos < paragraph.size()) {
                size_t next = paragraph.find(u' ', pos);
                if (next == std::u16string::npos) next = paragraph.size();
                std::u16string word = paragraph.substr(pos, next - pos);
                std::u16string candidate = line.empty() ? word : line + u' ' + word;
                // A non-empty line is closed when the next word would overflow it. With 10 pixels
                // a character and a limit of 70, "one two six" becomes "one two" and "six". The
                // check for an empty line lets an overlong word through unsplit.
                if (!line.empty() && Canvas.TextExtent16(candidate).cx > Limit) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                pos = next + 1;
            }
            lines.push_back(line);
        }
        if (end == Text.size()) break;
        start = end + 1;
    }
    return lines;
}

} // namespace

Integer DrawText(TCanvas& Canvas, const std::string& Text, TRect& R, Cardinal Format) {
    const std::u16string text = rtl::Utf8ToUtf16(Text);
    const bool singleLine = (Format & DT_SINGLELINE) != 0;
    // At least 1, because TextLines takes a negative limit as no limit, and a rectangle of
    // negative width would otherwise switch wrapping off.
    const Integer limit = (Format & DT_WORDBREAK) != 0 ? std::max(R.Width(), 1) : -1;
    const std::vector<std::u16string> lines = TextLines(Canvas, text, singleLine, limit);
    const Integer lineHeight = Canvas.FontMetrics().height();
    const Integer height = lineHeight * Integer(lines.size());
    // Measuring only: Left and Top stay, Right and Bottom are fitted to the text, and nothing is
    // painted.
    if ((Format & DT_CALCRECT) != 0) {
        Integer width = 0;
        for (const auto& line : lines)
            width = std::max(width, Canvas.TextExtent16(line).cx);
        R.Right = R.Left + width;
        R.Bottom = R.Top + height;
        return height;
    }
    Integer y = R.Top;
    if (singleLine && (Format & DT_VCENTER) != 0)
        y = R.Top + (R.Height() - lineHeight) / 2;
    else if (singleLine && (Format & DT_BOTTOM) != 0)
        y = R.Bottom - lineHeight;
    // The caller's setting is kept and put back after the loop, so drawing text over a painted
    // background leaves the canvas as it was.
    const bool transparent = Canvas.TransparentText();
    Canvas.SetTransparentText(true);
    TTextOutOptions options;
    options.RightToLeft = (Format & DT_RTLREADING) != 0;
    options.Clipped = (Format & DT_NOCLIP) == 0;
    options.Rect = R;
    for (const auto& line : lines) {
        const Integer width = Canvas.TextExtent16(line).cx;
        Integer x = R.Left;
        // Each line is aligned by its own width. A centred line of 120 in a rectangle of 100
        // starts 10 pixels left of it.
        if ((Format & DT_CENTER) != 0)
            x = R.Left + (R.Width() - width) / 2;
        else if ((Format & DT_RIGHT) != 0)
            x = R.Right - width;
        options.Width = width;
        Canvas.ExtTextOut(x, y, line, options);
        y += lineHeight;
    }
    Canvas.SetTransparentText(transparent);
    return height;
}

} // namespace posUtils
