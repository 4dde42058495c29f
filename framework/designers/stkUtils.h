#pragma once

// Drawing and naming helpers of the sticker designer (unit stkUtils): canvas
// state snapshots, the sticker and item frames, unique component names, the
// paper list and the designer's menu captions.

#include "framework/reports/pmrPrinters.h"

#include "platform/rtl/rtlClasses.h"
#include "platform/rtl/rtlGeometry.h"
#include "platform/toolkit/tkGraphics.h"

#include <memory>
#include <string>
#include <vector>

struct TPenInfo {
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
};
struct TBrushInfo {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};
struct TFontInfo {
    std::string Name;
    TFontStyles Style;
    TColor Color = clBlack;
};
struct TCanvasInfo {
    TPenInfo Pen;
    TBrushInfo Brush;
    TFontInfo Font;
};

enum TItemBorderStyle : int { ibsNone, ibsFrame, ibsRaised, ibsLightRaised, ibsLowered, ibsLigntLowered, ibsGrid };

namespace stkUtils {

TPenInfo SavePen(TCanvas& Canvas);
void RestorePen(TCanvas& Canvas, const TPenInfo& Info);
TBrushInfo SaveBrush(TCanvas& Canvas);
void RestoreBrush(TCanvas& Canvas, const TBrushInfo& Info);
TFontInfo SaveFont(TCanvas& Canvas);
void RestoreFont(TCanvas& Canvas, const TFontInfo& Info);
TCanvasInfo SaveCanvas(TCanvas& Canvas);
void RestoreCanvas(TCanvas& Canvas, const TCanvasInfo& Info);

// The outline of R shrunk by one pixel, in red 203, green 213, blue 225.
void DrawStickerFrame(TCanvas& Canvas, const TRect& R);
// A one-pixel right and bottom edge in the style's dark colour and left and
// top edge in its light colour; ibsGrid outlines R in Color.
void DrawItemFrame(TCanvas& Canvas, TItemBorderStyle Style, const TRect& R, TColor Color);

// Name when no other component of Owner bears it (ASCII case ignored); else
// Name, or the class name less a leading "T", followed by 1, 2, 3 ... until
// unique. Empty without Owner.
std::string CreateUniqueName(const TComponent* Owner, const TComponent* Component, const std::string& Name);
bool IsUniqueName(const TComponent* Owner, const TComponent* Component, const std::string& Name);
// Only the ASCII letters change.
void ToLower(std::string& S);
void ToUpper(std::string& S);

// The papers of the designer's list, A4 first, LETTER twice (sizes in the paper's own unit).
std::vector<std::unique_ptr<TPaper>> CreatePaperList();

inline constexpr const char* sNewMenuCaption = "جديد";
inline constexpr const char* sSelectAllMenuCaption = "تحديد الكل";
inline constexpr const char* sDeleteMenuCaption = "حذف";
inline constexpr const char* sPropMenuCaption = "خصائص";
inline constexpr const char* sBringToFrontCaption = "جلب للمقدمة";
inline constexpr const char* sSendToBackCaption = "إرسال للخلف";

} // namespace stkUtils
