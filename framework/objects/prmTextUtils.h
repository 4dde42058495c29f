#pragma once

// Text drawn into a rectangle of a canvas with our own line layout:
// alignment, right-to-left reading, word wrapping, tab expansion, shortening
// with an ellipsis, clipping, access-key underlines, and the rectangle that
// the text needs.
//
// Positions and counts are UTF-16 code units, as the callers' texts were laid
// out; the UTF-8 overloads convert once. The line table grows with the text:
// a text of any number of lines is laid out whole.

#include "platform/rtl/rtlGeometry.h"
#include "platform/rtl/rtlSet.h"
#include "platform/toolkit/tkFwd.h"

#include <string>
#include <string_view>

enum TTextFlag : int {
    txtDefault,
    txtRtlReading,
    txtLeft,
    txtRight,
    txtCenter,
    txtTop,
    txtMiddle,
    txtBottom,
    txtSingleLine,
    txtWordBreak,
    txtClips,
    txtDefaultReading,
    txtEndEllipsis,
    txtNumericsLocal,
    txtNumericsLatin,
    txtIgnoreLanguage,
    txtOpaque,
    txtClear,
    txtExpandTabs,
    txtCalcRect,
    txtExclude,
    txtDebug
};
// Held in 32 bits, one bit per member in declaration order (ToInt/FromInt).
using TTextFlags = TSet<TTextFlag, 32>;

namespace prmTextUtils {

// Draws Count characters of Text into Rect. When OutRect is given it receives
// the box that the lines cover (empty for an empty text).
void DrawString(TCanvas& Canvas, const char16_t* Text, Integer Count, const TRect& Rect, TTextFlags Flags,
                TRect* OutRect = nullptr);
// The same up to the terminating 0.
void DrawString(TCanvas& Canvas, const char16_t* Text, const TRect& Rect, TTextFlags Flags, TRect* OutRect = nullptr);
void DrawString(TCanvas& Canvas, std::string_view Text, const TRect& Rect, TTextFlags Flags,
                TRect* OutRect = nullptr);

// Embossed text: white one pixel left and down, white one pixel right and up,
// then the font's colour; the font colour is kept.
void DrawEffectText(TCanvas& Canvas, std::string_view Text, const TRect& Rect, TTextFlags Flags,
                    TRect* OutRect = nullptr);

// A caption whose access keys are marked with "&": the marks are removed and
// the character after each is underlined.
void DrawPrefixString(TCanvas& Canvas, std::string_view Text, const TRect& Rect, TTextFlags Flags,
                      TRect* OutRect = nullptr);

// A caption as it shows: each "&" that marks the next character as the access
// key is left out, and "&&" shows as one "&".
std::string CaptionText(std::string_view Caption);

// The horizontal alignment the flags mean: txtLeft, txtRight or txtCenter.
TTextFlag HTextFlag(TTextFlags Flags);
// The vertical alignment: txtTop, txtMiddle or txtBottom.
TTextFlag VTextFlag(TTextFlags Flags);

} // namespace prmTextUtils
