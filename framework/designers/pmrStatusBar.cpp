/*
 * Lays out and paints a row of text panels. PanelRect works out a panel's rectangle from the
 * stored widths and the client area on each call, so a resize needs no relayout; Paint asks it for
 * each panel, then draws the separator and the text. AddPanel and SetText invalidate the control,
 * but a field changed through a panel reference shows only at the next repaint.
 */
#include "framework/designers/pmrStatusBar.h"

#include <algorithm>

namespace {

// Text cut at a character boundary so that it and an ellipsis fit Width.
std::string Elided(TCanvas& Canvas, const std::string& Text, Integer Width) {
    if (Canvas.TextExtent(Text).cx <= Width) return Text;
    static const std::string Ellipsis = "\u2026";
    std::string head = Text;
    while (!head.empty()) {
        // Drop the last character: its continuation bytes, then its lead byte.
        size_t end = head.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(head[end]) & 0xC0) == 0x80) --end;
        head.resize(end);
        if (Canvas.TextExtent(head + Ellipsis).cx <= Width) break;
    }
    // When no character fits, head is empty here and the ellipsis is returned alone, even if it is
    // wider than Width.
    return head + Ellipsis;
}

} // namespace

TpmrStatusBar::TpmrStatusBar() {
    SetColor(clBtnFace);
}

TpmrStatusBar::TPanel& TpmrStatusBar::AddPanel() {
    FPanels.emplace_back();
    Invalidate();
    // The reference lasts only until the next AddPanel, which may reallocate the vector.
    return FPanels.back();
}

void TpmrStatusBar::SetText(Integer Index, const std::string& Value) {
    TPanel& panel = Panels(Index);
    // An unchanged text causes no repaint, so callers may set it repeatedly.
    if (panel.Text == Value) return;
    panel.Text = Value;
    Invalidate();
}

// Panels run from the reading side; the spring panel takes what the fixed ones leave.
TRect TpmrStatusBar::PanelRect(Integer Index) const {
    const TRect client = ClientRect();
    Integer fixed = 0;
    for (const TPanel& panel : FPanels)
        if (!panel.Spring) fixed += panel.Width;
    Integer from = 0;
    for (Integer i = 0; i <= Index && i < PanelCount(); ++i) {
        const TPanel& panel = FPanels[static_cast<size_t>(i)];
        // A spring panel's own Width is its minimum. With fixed panels of 100 and 150 and a spring
        // of 50, a client width of 500 gives the spring 250; a width of 270 leaves 20, so it keeps
        // 50 and the row runs 30 past the edge.
        const Integer width = panel.Spring ? std::max(panel.Width, client.Width() - fixed) : panel.Width;
        if (i == Index) {
            if (UseRightToLeftAlignment())
                return {client.Right - from - width, client.Top, client.Right - from, client.Bottom};
            return {client.Left + from, client.Top, client.Left + from + width, client.Bottom};
        }
        from += width;
    }
    // An Index outside the panels, negative included, gives an empty rectangle.
    return {};
}

void TpmrStatusBar::Paint() {
    TCanvas& canvas = *Canvas();
    const TRect client = ClientRect();
    canvas.Brush().SetColor(Color());
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(client);
    for (Integer i = 0; i < PanelCount(); ++i) {
        const TPanel& panel = FPanels[static_cast<size_t>(i)];
        const TRect r = PanelRect(i);
        canvas.Pen().SetColor(clBtnShadow);
        // The separator stands on the panel's far side in reading order; Right is exclusive, hence
        // the - 1.
        canvas.MoveTo(UseRightToLeftAlignment() ? r.Left : r.Right - 1, r.Top + 2);
        canvas.LineTo(UseRightToLeftAlignment() ? r.Left : r.Right - 1, r.Bottom - 2);
        if (panel.Text.empty()) continue;
        canvas.Font().Assign(Font());
        canvas.Font().SetColor(panel.TextColor);
        canvas.Font().SetStyle(panel.Bold ? TFontStyles{fsBold} : TFontStyles{});
        canvas.Brush().SetStyle(bsClear);
        const TRect text{r.Left + 4, r.Top, r.Right - 4, r.Bottom};
        const std::string shown = panel.Elide ? Elided(canvas, panel.Text, text.Width()) : panel.Text;
        const TSize extent = canvas.TextExtent(shown);
        Integer x = text.Left;
        // Alignment is relative to the reading direction: right to left swaps left and right, and
        // centre stays.
        TAlignment alignment = panel.Alignment;
        if (UseRightToLeftAlignment() && alignment != taCenter)
            alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
        if (alignment == taCenter) x = text.Left + (text.Width() - extent.cx) / 2;
        if (alignment == taRightJustify) x = text.Right - extent.cx;
        canvas.TextRect(text, x, text.Top + (text.Height() - extent.cy) / 2, shown);
    }
}
