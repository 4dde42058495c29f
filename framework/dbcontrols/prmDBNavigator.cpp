/*
 * Shows a record ID that can be typed into the client area and draws five move buttons in a strip
 * reserved below it. ButtonRect is the one source of the button geometry: both hit testing and
 * border drawing take their rectangles from it. A click travels as a hit code from NCHitTest to
 * NCMouseUp, which turns it back into a button for DBBtnClick. Keys edit FText, and Enter hands
 * its number to the form. Whatever needs the data form asks ParentDBForm first and does without
 * when that gives null.
 */
#include "framework/dbcontrols/prmDBNavigator.h"

#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkGraphics.h"

namespace {

// The rectangle shrunk by one pixel on every side.
TRect Shrunk(TRect R) {
    return TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
}

constexpr Word VK_BACK = 0x08;
constexpr Word VK_RETURN = 0x0D;
constexpr Integer StripPoints = 14;
constexpr TColor FocusedColor = tkGraphics::RGB(37, 99, 235);
constexpr TColor NumberColor = tkGraphics::RGB(163, 45, 45);
constexpr TColor ButtonEdgeColor = tkGraphics::RGB(203, 213, 225);
constexpr TColor ButtonFaceColor = tkGraphics::RGB(241, 245, 249);
// Indexed by button number, so the order has to follow TprmDBNavigatorBtn: entry 1, sinUp, is
// drawn on dnbPrior and entry 2, sinDown, on dnbNext.
constexpr TSignKind ButtonSigns[BtnCount] = {sinFirst, sinUp, sinDown, sinLast, sinPoint};

} // namespace

TprmDBNavigator::TprmDBNavigator() {
    SetLabelStyle(elsNone);
    SetBounds(Left(), Top(), 100, 38);
    RelayoutNC();
}

void TprmDBNavigator::SetText(const std::string& Value) {
    if (Value == FText) return;
    FText = Value;
    Invalidate();
}

Int64 TprmDBNavigator::AsInteger() const {
    // Empty text, text that is no number and "0" all read as 0, which KeyDown takes as no ID.
    return rtl::StrToInt64Def(rtl::Trim(FText), 0);
}

void TprmDBNavigator::SetAsInteger(Int64 Value) {
    // Empty text also reads as 0, so without the second test SetAsInteger(0) would leave an empty
    // navigator blank instead of showing "0".
    if (Value == AsInteger() && !FText.empty()) return;
    FText = std::to_string(Value);
    Invalidate();
    Repaint();
}

TprmDBForm* TprmDBNavigator::ParentDBForm() {
    // Only a form that was found is kept. After a null result the search runs again at the next
    // call, so a navigator asked too early can still find its form later.
    if (FParentDBForm == nullptr) FParentDBForm = dynamic_cast<TprmDBForm*>(TCustomForm::GetParentForm(this));
    return FParentDBForm;
}

void TprmDBNavigator::DBBtnClick(TprmDBNavigatorBtn Button) {
    TprmDBForm* form = ParentDBForm();
    // Without a data form the DoDBBtnClick hook is skipped as well; with one, the hook runs after
    // the form's call has returned.
    if (form == nullptr) return;
    switch (Button) {
    case dnbFirst:
        form->First();
        break;
    case dnbPrior:
        form->Prior();
        break;
    case dnbNext:
        form->Next();
        break;
    case dnbLast:
        form->Last(false);
        break;
    case dnbGoto:
        form->SelectNumber();
        break;
    }
    DoDBBtnClick(Button);
}

Integer TprmDBNavigator::StripHeight() const {
    return prmUtils::PointsToPixels(StripPoints);
}

void TprmDBNavigator::DoAdjustNCInsets(TRect& Insets) {
    // Added to the inset passed in, not assigned, so that space already reserved at the bottom is
    // kept.
    Insets.Bottom += StripHeight();
}

TRect TprmDBNavigator::ButtonRect(Integer Index) const {
    const TRect client = ClientRect();
    const Integer width = client.Width() / BtnCount;
    const Integer left = Index * width;
    // The last button takes the remainder of the division: a client width of 103 gives a width of
    // 20, and button 4 runs from 80 to 103 before the inset.
    const Integer right = Index == BtnCount - 1 ? client.Right : left + width;
    return TRect{left + 1, client.Bottom + 1, right - 1, client.Bottom + StripHeight() - 1};
}

Integer TprmDBNavigator::NCHitTest(Integer X, Integer Y) {
    const TRect client = ClientRectInWindow();
    // X and Y are relative to the window, ButtonRect to the client area, hence the shift.
    const Integer cx = X - client.Left, cy = Y - client.Top;
    // A disabled navigator reports no button at all, so no click can reach DBBtnClick through
    // NCMouseUp.
    if (Enabled())
        for (Integer i = 0; i < BtnCount; ++i) {
            const TRect r = ButtonRect(i);
            // Right and bottom are exclusive. With buttons 20 wide, button 0 covers x 1 to 18 and
            // button 1 starts at 21, so 19 and 20 hit neither.
            if (cx >= r.Left && cx < r.Right && cy >= r.Top && cy < r.Bottom) return HTDBNAVIGATORBTN + i;
        }
    return TprmCustomControl::NCHitTest(X, Y);
}

void TprmDBNavigator::NCMouseUp(TMouseButton Button, Integer HitCode, Integer X, Integer Y) {
    TprmCustomControl::NCMouseUp(Button, HitCode, X, Y);
    if (Button != mbLeft || TCustomControlHelper(*this).DesigningState()) return;
    // The range test has to come before the cast, as other hit codes arrive here too; 2012 becomes
    // 2, dnbNext.
    if (HitCode >= HTDBNAVIGATORBTN && HitCode < HTDBNAVIGATORBTN + BtnCount)
        DBBtnClick(static_cast<TprmDBNavigatorBtn>(HitCode - HTDBNAVIGATORBTN));
}

void TprmDBNavigator::KeyDown(Word& Key, TShiftState Shift) {
    TprmCustomControl::KeyDown(Key, Shift);
    if (Key == VK_BACK && !FText.empty()) {
        SetText(FText.substr(0, FText.size() - 1));
        Key = 0;
    } else if (Key == VK_RETURN && Shift.Empty()) {
        TprmDBForm* form = ParentDBForm();
        const Int64 id = AsInteger();
        // With no form or no usable ID, Key keeps its value and the text stays as typed.
        if (form == nullptr || id == 0) return;
        if (form->CanNavigate()) {
            form->SetID(id);
            Key = 0;
        }
        // Shows the record the form is really on, also when it could not navigate or did not take
        // the typed ID.
        SetAsInteger(form->ID());
    }
}

void TprmDBNavigator::KeyPress(std::string& Text) {
    TprmCustomControl::KeyPress(Text);
    // Accepts a single digit per call; longer input, signs and letters are ignored.
    if (Text.size() == 1 && Text[0] >= '0' && Text[0] <= '9') SetText(FText + Text);
}

void TprmDBNavigator::DblClick() {
    TprmCustomControl::DblClick();
    const std::string shown = FText;
    FText = "Copying ...";
    // Painted at once because the Sleep below blocks this thread; a mere Invalidate would not show
    // the message before the old text is back.
    Repaint();
    if (TprmDBForm* form = ParentDBForm()) form->IDToClipbord();
    TThread::Sleep(100);
    FText = shown;
    Repaint();
}

// Paint chooses the number's colour by focus, so entering and leaving both need a redraw.
void TprmDBNavigator::DoEnter() {
    TprmCustomControl::DoEnter();
    Invalidate();
}

void TprmDBNavigator::DoExit() {
    TprmCustomControl::DoExit();
    Invalidate();
}

void TprmDBNavigator::Paint() {
    TprmCustomControl::Paint();
    TCanvas* canvas = Canvas();
    if (canvas == nullptr) return;
    canvas->Font().Assign(Font());
    canvas->Font().SetStyle(TFontStyles{fsBold});
    canvas->Font().SetColor(Focused() ? FocusedColor : NumberColor);
    canvas->Brush().SetColor(clWhite);
    const TRect client = ClientRect();
    canvas->FillRect(client);
    const TSize extent = canvas->TextExtent(FText);
    // Centres the text: 40 pixels of text in a client 100 wide start at 30.
    canvas->TextOut(client.Left + (client.Width() - extent.cx) / 2, client.Top + (client.Height() - extent.cy) / 2,
                    FText);
}

void TprmDBNavigator::DoRedrawBorder(TNCBorderInfo& Info) {
    TprmCustomControl::DoRedrawBorder(Info);
    // The strip lies outside the client area, so it is drawn on the window's canvas in window
    // coordinates, unlike the number in Paint.
    TCanvas* canvas = WindowCanvas();
    if (canvas == nullptr) return;
    const TRect client = ClientRectInWindow();
    const TRect strip{client.Left, client.Bottom, client.Right, client.Bottom + StripHeight()};
    prmGraphics::DrawFlatEdge(*canvas, strip, Color(), false);
    canvas->Pen().SetColor(clGray);
    canvas->MoveTo(strip.Left, strip.Top + 1);
    canvas->LineTo(strip.Right, strip.Top + 1);
    for (Integer i = 0; i < BtnCount; ++i) {
        TRect r = ButtonRect(i);
        r.Offset(client.Left, client.Top);
        canvas->Brush().SetColor(Color());
        canvas->FillRect(r);
        prmGraphics::DrawFlatEdge(*canvas, r, Color(), false);
        // Each layer sits one pixel further in: outer edge, button edge, face, sign. A button 18
        // pixels wide leaves 12 for its sign.
        r = Shrunk(r);
        prmGraphics::DrawFlatEdge(*canvas, r, ButtonEdgeColor, false);
        r = Shrunk(r);
        canvas->Brush().SetColor(ButtonFaceColor);
        canvas->FillRect(r);
        r = Shrunk(r);
        prmGraphics::DrawSign(*canvas, r, ButtonSigns[i], false, Enabled(), Font().Color());
    }
}
