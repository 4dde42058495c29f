/*
 * Gives the touch edits their behaviour: each DoShowInput opens the matching modal dialog, writes
 * the accepted text or item back and answers whether that happened. The read-only test comes
 * first, so a read-only edit never builds a dialog. The pay edit adds painting of its own,
 * deriving the change afresh from the text typed and the amount due.
 */
#include "modules/pos/tillscreen/posExCtrls.h"

#include "modules/pos/tillscreen/posKeyboardForms.h"
#include "modules/pos/tillscreen/posNumberKeys.h"
#include "modules/pos/tillscreen/posSelectStuffs.h"

#include "platform/rtl/rtlUnicode.h"

bool TposTextEdit::DoShowInput() {
    return !ReadOnly() && posKeyboardForms::ShowKeyboardForm(*this);
}

bool TposNumberEdit::DoShowInput() {
    return !ReadOnly() && posNumberKeys::ShowNumberKeys(*this, FPercent);
}

bool TposTextSelectBox::DoShowInput() {
    std::string chosen;
    if (ReadOnly() || !posSelectStuffs::DoSelectStuff(Items(), chosen)) return false;
    // The picker answers with a text, not a position, so the index is looked up again here.
    SetItemIndex(Items().IndexOf(chosen));
    return true;
}

bool TposNumberEdit::DoAcceptChar(char16_t Ch) {
    if (Ch == 8 || Ch == 13 || Ch == 24 || (Ch >= u'0' && Ch <= u'9')) return true;
    if (Ch == u'.') return Text().find('.') == std::string::npos;
    return false;
}

void TposPayEditEdit::SetValue(Currency V) {
    FValue = V;
    Invalidate();
}

void TposPayEditEdit::SetCurInf(const TCurInf* V) {
    FCurInf = V;
    Invalidate();
}

Currency TposPayEditEdit::Remain() const {
    const Currency amount = AsCurrency();
    // 50 typed against 42.5 due gives 7.5; 30 against 42.5 gives 0, never a negative change.
    return amount > FValue ? amount - FValue : Currency();
}

void TposPayEditEdit::PaintSubText(TCanvas& Canvas, TRect& R, TColor Color) {
    if (FValue != Currency()) {
        const Integer middle = R.Top + R.Height() / 2;
        TRect lower{R.Left, middle, R.Right, R.Bottom};
        // R shrinks to the upper half so that the inherited call at the end paints the typed
        // number above these two texts; with nothing due it keeps the full height.
        R.Bottom = middle;
        TposTextStyle style = GetTextStyle();
        const Integer half = lower.Left + lower.Width() / 2;
        // The amount due: thousands separated, at most two decimals, negatives in brackets.
        std::string due = rtl::FormatCurr("#,##0.##;(#,##0.##)", FValue);
        if (FCurInf && !FCurInf->Code.empty()) due += " " + FCurInf->Code;
        TposTheme& theme = posThemes::Theme();
        style.Alignment = taLeftJustify;
        theme.PaintText(Canvas, due, {lower.Left, lower.Top, half, lower.Bottom}, tkGraphics::RGB(144, 238, 144), Color,
                        style);
        style.Alignment = taRightJustify;
        theme.PaintText(Canvas, rtl::CurrToStr(Remain()), {half, lower.Top, lower.Right, lower.Bottom},
                        tkGraphics::RGB(255, 99, 71), Color, style);
    }
    TposNumberEdit::PaintSubText(Canvas, R, Color);
}
