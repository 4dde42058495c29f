/*
 * Helpers for drawing stickers, naming components and listing paper sizes. The save functions copy
 * part of a canvas's pen, brush and font into plain records, and the restore functions write them
 * back; the frame functions use them to leave the caller's settings as they found them. Unique
 * names are found by trying numbered candidates against the components of an owner. The paper list
 * is made of new objects, copied from the shared printer papers in a fixed order.
 */
#include "framework/designers/stkUtils.h"

#include "platform/rtl/rtlUnicode.h"

#include <array>

namespace stkUtils {

// The pen width is not saved, so a caller that changes it must put it back itself.
TPenInfo SavePen(TCanvas& Canvas) { return {Canvas.Pen().Color(), Canvas.Pen().Style(), Canvas.Pen().Mode()}; }

void RestorePen(TCanvas& Canvas, const TPenInfo& Info) {
    Canvas.Pen().SetColor(Info.Color);
    Canvas.Pen().SetStyle(Info.Style);
    Canvas.Pen().SetMode(Info.Mode);
}

TBrushInfo SaveBrush(TCanvas& Canvas) { return {Canvas.Brush().Color(), Canvas.Brush().Style()}; }

void RestoreBrush(TCanvas& Canvas, const TBrushInfo& Info) {
    Canvas.Brush().SetColor(Info.Color);
    Canvas.Brush().SetStyle(Info.Style);
}

// Covers name, style and colour only; a changed font size is not undone by RestoreFont.
TFontInfo SaveFont(TCanvas& Canvas) { return {Canvas.Font().Name(), Canvas.Font().Style(), Canvas.Font().Color()}; }

void RestoreFont(TCanvas& Canvas, const TFontInfo& Info) {
    Canvas.Font().SetName(Info.Name);
    Canvas.Font().SetStyle(Info.Style);
    Canvas.Font().SetColor(Info.Color);
}

TCanvasInfo SaveCanvas(TCanvas& Canvas) { return {SavePen(Canvas), SaveBrush(Canvas), SaveFont(Canvas)}; }

void RestoreCanvas(TCanvas& Canvas, const TCanvasInfo& Info) {
    RestorePen(Canvas, Info.Pen);
    RestoreBrush(Canvas, Info.Brush);
    RestoreFont(Canvas, Info.Font);
}

void DrawStickerFrame(TCanvas& Canvas, const TRect& R) {
    const TBrushInfo brush = SaveBrush(Canvas);
    // FrameRect draws with the brush and not the pen, so only the brush has to be set and
    // restored.
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(tkGraphics::RGB(203, 213, 225));
    Canvas.FrameRect({R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1});
    RestoreBrush(Canvas, brush);
}

namespace {

// One-pixel edges: right and bottom in Dark, left and top in Light.
void DrawEdges(TCanvas& Canvas, const TRect& R, TColor Light, TColor Dark) {
    const TPenInfo pen = SavePen(Canvas);
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetMode(pmCopy);
    Canvas.Pen().SetColor(Dark);
    // LineTo leaves out its end pixel, so the bottom line aims at R.Left - 1 to include the
    // corner. For a rectangle 0, 0, 10, 5 the dark edge covers column 9 and row 4.
    Canvas.MoveTo(R.Right - 1, R.Top);
    Canvas.LineTo(R.Right - 1, R.Bottom - 1);
    Canvas.LineTo(R.Left - 1, R.Bottom - 1);
    Canvas.Pen().SetColor(Light);
    // Starts one row above the bottom and stops short of the right column, so the bottom left and
    // top right corners stay dark.
    Canvas.MoveTo(R.Left, R.Bottom - 2);
    Canvas.LineTo(R.Left, R.Top);
    Canvas.LineTo(R.Right - 1, R.Top);
    RestorePen(Canvas, pen);
}

} // namespace

void DrawItemFrame(TCanvas& Canvas, TItemBorderStyle Style, const TRect& R, TColor Color) {
    const TColor light = tkGraphics::RGB(235, 234, 225);
    const TColor dark = tkGraphics::RGB(160, 150, 131);
    // Raised styles have the light colour at the left and top, lowered ones swap the two. Color
    // matters only to ibsFrame and ibsGrid.
    switch (Style) {
    case ibsNone:
        // Draws over the edge in the current brush colour, so a frame drawn there earlier
        // disappears if that is the background colour.
        DrawEdges(Canvas, R, Canvas.Brush().Color(), Canvas.Brush().Color());
        break;
    case ibsFrame:
        DrawEdges(Canvas, R, Color, Color);
        break;
    case ibsRaised:
        DrawEdges(Canvas, R, clBtnHighlight, clBtnShadow);
        break;
    case ibsLowered:
        DrawEdges(Canvas, R, clBtnShadow, clBtnHighlight);
        break;
    case ibsLightRaised:
        DrawEdges(Canvas, R, light, dark);
        break;
    case ibsLigntLowered:
        DrawEdges(Canvas, R, dark, light);
        break;
    case ibsGrid: {
        const TBrushInfo brush = SaveBrush(Canvas);
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(Color);
        Canvas.FrameRect(R);
        RestoreBrush(Canvas, brush);
        break;
    }
    }
}

bool IsUniqueName(const TComponent* Owner, const TComponent* Component, const std::string& Name) {
    // Without an owner there is nothing to clash with. Otherwise Component itself is skipped, so
    // it may keep its own name, and case is ignored: "item1" clashes with "Item1".
    if (Owner == nullptr) return true;
    for (Integer i = 0; i < Owner->ComponentCount(); ++i) {
        const TComponent* other = Owner->Components(i);
        if (other != Component && rtl::SameText(other->Name(), Name)) return false;
    }
    return true;
}

std::string CreateUniqueName(const TComponent* Owner, const TComponent* Component, const std::string& Name) {
    // An empty result means that there is no owner to be unique in, which differs from
    // IsUniqueName, where a missing owner counts as success.
    if (Owner == nullptr) return {};
    if (!Name.empty() && IsUniqueName(Owner, Component, Name)) return Name;
    std::string base = Name;
    if (base.empty() && Component != nullptr) {
        base = Component->ClassName();
        // The class name without its leading T serves as the base: an unnamed TBarcodeSticker
        // becomes "BarcodeSticker1".
        if (!base.empty() && (base[0] == 'T' || base[0] == 't')) base.erase(0, 1);
    }
    // The number is appended to the whole name, so a taken "Item1" is tried as "Item11" next. The
    // loop ends because an owner has a finite number of components.
    for (Integer n = 1;; ++n) {
        std::string candidate = base + std::to_string(n);
        if (IsUniqueName(Owner, Component, candidate)) return candidate;
    }
}

void ToLower(std::string& S) {
    // Changes ASCII letters only, in place; the bytes of UTF-8 sequences and the length stay as
    // they are.
    for (char& c : S)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void ToUpper(std::string& S) {
    for (char& c : S)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::vector<std::unique_ptr<TPaper>> CreatePaperList() {
    // The stored papers from A4 to A3_EXTRA_TRANSVERSE, with LETTER listed twice.
    static const std::array Names{
        "A4",         "LETTER",        "LETTER",        "TABLOID",       "LEDGER",
        "LEGAL",      "STATEMENT",     "EXECUTIVE",     "A3",            "A4SMALL",
        "A5",         "B4",            "B5",            "FOLIO",         "QUARTO",
        "10X14",      "11X17",         "NOTE",          "ENV_9",         "ENV_10",
        "ENV_11",     "ENV_12",        "ENV_14",        "CSHEET",        "DSHEET",
        "ESHEET",     "ENV_DL",        "ENV_C5",        "ENV_C3",        "ENV_C4",
        "ENV_C6",     "ENV_C65",       "ENV_B4",        "ENV_B5",        "ENV_B6",
        "ENV_ITALY",  "ENV_MONARCH",   "ENV_PERSONAL",  "FANFOLD_US",    "FANFOLD_STD_GERMAN",
        "FANFOLD_LGL_GERMAN", "ISO_B4", "JAPANESE_POSTCARD", "9X11",      "10X11",
        "15X11",      "ENV_INVITE",    "LETTER_EXTRA",  "LEGAL_EXTRA",   "TABLOID_EXTRA",
        "A4_EXTRA",   "LETTER_TRANSVERSE", "A4_TRANSVERSE", "LETTER_EXTRA_TRANSVERSE", "A_PLUS",
        "B_PLUS",     "LETTER_PLUS",   "A4_PLUS",       "A5_TRANSVERSE", "B5_TRANSVERSE",
        "A3_EXTRA",   "A5_EXTRA",      "B5_EXTRA",      "A2",            "A3_TRANSVERSE",
        "A3_EXTRA_TRANSVERSE"};
    std::vector<std::unique_ptr<TPaper>> list;
    const TpmrPapers& papers = pmrPrinters::pmrPapers();
    // The order of Names sets the order of the result. A name without a stored paper is skipped,
    // so positions in the list need not match those in Names.
    for (const char* name : Names)
        for (Integer i = 0; i < papers.Count(); ++i) {
            const TPaper* paper = papers.GetItem(i);
            if (paper->Caption() != name) continue;
            // A new object is made for each entry, so the caller owns the list, and the two LETTER
            // entries are separate papers.
            list.push_back(std::make_unique<TPaper>(paper->Caption(), paper->Size(), paper->Width(), paper->Height(),
                                                    paper->Units()));
            // Only the first paper with this caption is taken.
            break;
        }
    return list;
}

} // namespace stkUtils
