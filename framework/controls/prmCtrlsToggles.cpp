/*
 * Implements a check box, a radio button, a progress bar with a main and a secondary level, and a
 * value cell that shows a live editor while focused. The check box and radio button share layout
 * helpers and paint front to back: finished parts are cut out of the clip, then the background
 * fills what is left. The progress bar stores its painted widths in pixels; the position setters
 * compute them and Paint only reads them. The cell opens its editor on focus or a mouse press,
 * watches the application's focus changes, and reads the editor back into its string before
 * freeing it.
 */
#include "framework/controls/prmCtrlsToggles.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/objects/prmTextUtils.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkKeys.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <cmath>

using namespace tkKeys;

namespace {

// The left and top edges count as inside, the right and bottom edges do not: a rectangle from 0 to
// 180 accepts X from 0 to 179.
bool PointIn(const TRect& R, Integer X, Integer Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// The check column at the leading edge and the caption area beside it.
struct TToggleLayout {
    TRect Check;
    TRect Caption;
};

// The two parts share an edge and together cover the whole client. For a client 180 wide and a
// column of 16 the caption spans 16..180, or 0..164 when the column moves to the right edge.
TToggleLayout ToggleLayout(const TRect& Client, Integer CheckWidth, bool RightToLeft) {
    TToggleLayout layout;
    if (RightToLeft) {
        layout.Check = {Client.Right - CheckWidth, Client.Top, Client.Right, Client.Bottom};
        layout.Caption = {Client.Left, Client.Top, layout.Check.Left, Client.Bottom};
    } else {
        layout.Check = {Client.Left, Client.Top, Client.Left + CheckWidth, Client.Bottom};
        layout.Caption = {layout.Check.Right, Client.Top, Client.Right, Client.Bottom};
    }
    return layout;
}

TRect Shrunk(const TRect& R, Integer Dx, Integer Dy) {
    return {R.Left + Dx, R.Top + Dy, R.Right - Dx, R.Bottom - Dy};
}

// A square box of the check column's width at most, centred in it.
TRect BoxIn(TRect Column) {
    const Integer side = std::min(Column.Width(), Column.Height());
    return TprmRectHelper(Column).Center(side, side);
}

// Draws the caption (engraved when disabled outside design) and returns the
// rectangle its text covers.
TRect DrawToggleCaption(TCanvas& Canvas, const TControl& Control, const std::string& Caption, const TRect& Area,
                        TTextFlags Flags) {
    TRect covered;
    // A clear brush lets the text go over what is already there, including the engraved copy. It
    // is set back to solid below because the callers fill rectangles with the same canvas next.
    Canvas.Brush().SetStyle(bsClear);
    if (!Control.Enabled() && !Control.ComponentState().Contains(csDesigning)) {
        // The highlight copy, one pixel right and down, must be drawn first so that the
        // shadow-coloured text lands on top of it. Only the second drawing reports its rectangle.
        TRect shifted = Area;
        shifted.Offset(1, 1);
        Canvas.Font().SetColor(clBtnHighlight);
        prmTextUtils::DrawString(Canvas, Caption, shifted, Flags);
        Canvas.Font().SetColor(clBtnShadow);
    }
    prmTextUtils::DrawString(Canvas, Caption, Area, Flags, &covered);
    Canvas.Brush().SetStyle(bsSolid);
    return covered;
}

TRect Intersection(const TRect& A, const TRect& B) {
    TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
    // Rectangles that do not meet would give a negative width or height; these are collapsed to
    // zero instead.
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

} // namespace

namespace prmToggles {

void GatherToggle(IMiscParams& Params, const std::string& Name, bool Checked, const std::string& Caption) {
    Params.GetParam(Name)->SetAsBoolean(Checked);
    Params.GetParam(Name + "_Text")->SetAsString(Checked ? "True" : "False");
    Params.GetParam(Name + "_Caption")->SetAsString(Caption);
}

Integer ProgressPercent(Integer Position, Integer Min, Integer Max) {
    // The differences are taken in 64 bits, so a range such as -2000000000 to 2000000000 does not
    // overflow. Position 1 of 0..200 is 0.5 and gives 0, position 3 is 1.5 and gives 2. Max equal
    // to Min would divide by zero.
    const double percent = double(Int64(Position) - Min) * 100.0 / double(Int64(Max) - Min);
    return Integer(std::nearbyint(percent));
}

} // namespace prmToggles

// ---------------------------------------------------------------- check box

TprmCustomCheckBox::TprmCustomCheckBox() {
    SetBounds(0, 0, 180, 23);
}

void TprmCustomCheckBox::Toggle() {
    if (IsReadOnly()) {
        // The qualified call goes past this class's own Click, so a read-only box neither changes
        // state nor runs OnChange.
        TButtonControl::Click();
        return;
    }
    TCustomCheckBox::Toggle();
}

void TprmCustomCheckBox::Click() {
    TCustomCheckBox::Click();
    Invalidate();
    if (OnChange) OnChange();
}

void TprmCustomCheckBox::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    if (Params) prmToggles::GatherToggle(*Params, Name(), Checked(), Caption());
}

void TprmCustomCheckBox::SetMarked(bool Value) {
    if (Value == FMarked) return;
    FMarked = Value;
    Invalidate();
}

void TprmCustomCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TCustomCheckBox::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    // Remembers that the press began on this box, so that MouseMove can drop and restore the
    // pressed look as the pointer leaves and returns, and the key handlers leave it alone
    // meanwhile.
    FLeftHeld = true;
    SetMarked(true);
}

void TprmCustomCheckBox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TCustomCheckBox::MouseMove(Shift, X, Y);
    if (FLeftHeld) SetMarked(PointIn(ClientRect(), X, Y));
}

void TprmCustomCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (Button == mbLeft) {
        // The pressed look is cleared before the inherited handler runs, so code reached from
        // there already sees the box released.
        FLeftHeld = false;
        SetMarked(false);
    }
    TCustomCheckBox::MouseUp(Button, Shift, X, Y);
}

void TprmCustomCheckBox::KeyDown(Word& Key, TShiftState Shift) {
    TCustomCheckBox::KeyDown(Key, Shift);
    // Space gives the pressed look and any other key takes it away. The test comes after the
    // inherited handler, which receives Key by reference and may have changed it.
    if (!FLeftHeld) SetMarked(Key == VkSpace);
}

void TprmCustomCheckBox::KeyUp(Word& Key, TShiftState Shift) {
    if (!FLeftHeld) SetMarked(false);
    TCustomCheckBox::KeyUp(Key, Shift);
}

void TprmCustomCheckBox::DoExit() {
    // Once the focus is gone the key release may go to another control, so the pressed look is not
    // left waiting for KeyUp.
    SetMarked(false);
    TCustomCheckBox::DoExit();
}

void TprmCustomCheckBox::DrawItem(TCanvas& Canvas) {
    Canvas.Brush().SetColor(Color());
    Canvas.Font().Assign(Font());
    const TRect client = ClientRect();
    const bool rtl = UseRightToLeftAlignment();
    // The column grows with the screen density: 16 pixels at 96 per inch, 24 at 144. With a client
    // height of 23 at 96 per inch, the margin of 1 leaves 14 by 21, so the box has a side of 14.
    const TToggleLayout layout = ToggleLayout(client, tkGraphics::MulDiv(16, CurrentPPI(), 96), rtl);
    TRect box = BoxIn(Shrunk(layout.Check, 1, 1));
    prmGraphics::DrawCheckBox(Canvas, box, State(), Enabled(), FMarked);
    // Each finished part is taken out of the clip, so the closing fill of the whole client cannot
    // erase it and no pixel of it is painted over.
    Canvas.ExcludeClipRect(layout.Check);

    const TRect area{layout.Caption.Left + 2, layout.Caption.Top + 1, layout.Caption.Right - 2,
                     layout.Caption.Bottom - 1};
    TTextFlags flags{txtSingleLine, txtMiddle, rtl ? txtRight : txtLeft};
    if (rtl) flags.Include(txtRtlReading);
    const TRect text = DrawToggleCaption(Canvas, *this, prmTextUtils::CaptionText(Caption()), area, flags);
    Canvas.ExcludeClipRect(text);
    if (Focused() && !Caption().empty()) {
        // The focus frame is one pixel wider than the text on either side, but is held inside the
        // caption area so a long caption cannot push it over the check column.
        const TRect focus = Intersection({text.Left - 1, text.Top, text.Right + 1, text.Bottom}, area);
        Canvas.DrawFocusRect(focus);
        Canvas.ExcludeClipRect(focus);
    }
    Canvas.Brush().SetColor(Color());
    Canvas.FillRect(client);
}

// ---------------------------------------------------------------- radio button

TprmCustomRadioButton::TprmCustomRadioButton() {
    SetBounds(0, 0, 113, 17);
    // The tab stop follows the checked state, and a new button is unchecked. SetChecked moves it
    // along with the check.
    SetTabStop(false);
}

void TprmCustomRadioButton::SetChecked(bool Value) {
    if (Value == FChecked) return;
    // The state is stored before the siblings are visited. Each of them is cleared through this
    // same method with false, which returns before the loop, so the recursion goes one level deep.
    FChecked = Value;
    SetTabStop(Value);
    Invalidate();
    if (!Value) return;
    if (TWinControl* parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto* other = dynamic_cast<TprmCustomRadioButton*>(parent->Controls(i));
            // Only direct children of the same parent with an equal group index are cleared; a
            // second group under that parent keeps its own choice.
            if (other && other != this && other->FGroupIndex == FGroupIndex) other->SetChecked(false);
        }
    // Runs last, so a click handler finds the rest of the group already cleared. Buttons being
    // cleared do not click.
    if (!ClicksDisabled()) Click();
}

void TprmCustomRadioButton::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Invalidate();
}

void TprmCustomRadioButton::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    if (Params) prmToggles::GatherToggle(*Params, Name(), Checked(), Caption());
}

void TprmCustomRadioButton::DrawItem(TCanvas& Canvas) {
    Canvas.Brush().SetColor(Color());
    Canvas.Font().Assign(Font());
    const TRect client = ClientRect();
    const bool rtl = UseRightToLeftAlignment();
    const TToggleLayout layout = ToggleLayout(client, 16, rtl);
    TRect box = BoxIn(Shrunk(layout.Check, 2, 2));
    prmGraphics::DrawCheckBox(Canvas, box, FChecked ? cbChecked : cbUnchecked, Enabled(), FMarked);
    Canvas.ExcludeClipRect(layout.Check);

    const TRect area = Shrunk(layout.Caption, 2, 2);
    // The side of the check column follows the alignment setting, while the text's side and
    // direction follow the reading setting.
    const bool rtlReading = UseRightToLeftReading();
    TTextFlags flags{txtSingleLine, txtMiddle, txtEndEllipsis, rtlReading ? txtRight : txtLeft};
    if (rtlReading) flags.Include(txtRtlReading);
    const TRect text = DrawToggleCaption(Canvas, *this, prmTextUtils::CaptionText(Caption()), area, flags);
    Canvas.ExcludeClipRect(text);
    Canvas.Brush().SetColor(Color());
    Canvas.FillRect(client);
    if (Focused()) {
        // The frame runs around the whole client and so crosses the excluded column and text;
        // without resetting the clip, parts of it would be missing.
        Canvas.ResetClip();
        Canvas.DrawFocusRect(Shrunk(client, 1, 1));
    }
}

// ---------------------------------------------------------------- progress bar

TprmProgressBar::TprmProgressBar() {
    SetBounds(0, 0, 150, 16);
    SetColor(clGray);
    Font().SetColor(clWhite);
}

void TprmProgressBar::SetMin(Integer Value) {
    // Keeping the minimum strictly below the maximum protects the divisions by their difference.
    // Order matters when moving a range: from 0..100 to 200..300 the maximum must be set first,
    // since a minimum of 200 is ignored while the maximum is 100.
    if (Value == FMin || Value >= FMax) return;
    FMin = Value;
    // Clamps the position into the new range and recomputes the width.
    SetPosition(FPosition);
}

void TprmProgressBar::SetMax(Integer Value) {
    if (Value == FMax || Value <= FMin) return;
    FMax = Value;
    SetPosition(FPosition);
}

// The secondary range follows the same rule as the main one: a value that would empty or reverse
// it is ignored.
void TprmProgressBar::SetSubMin(Integer Value) {
    if (Value == FSubMin || Value >= FSubMax) return;
    FSubMin = Value;
    SetSubPosition(FSubPosition);
}

void TprmProgressBar::SetSubMax(Integer Value) {
    if (Value == FSubMax || Value <= FSubMin) return;
    FSubMax = Value;
    SetSubPosition(FSubPosition);
}

void TprmProgressBar::SetPosition(Integer Value) {
    FPosition = std::clamp(Value, FMin, FMax);
    const Integer width = tkGraphics::MulDiv(ClientWidth(), FPosition - FMin, FMax - FMin);
    // Steps too small to move the bar cost no repaint: on a client 150 wide with a range of
    // 0..1000, positions 500 and 501 both give 75 pixels.
    if (width == FProgressWidth) return;
    // The area up to the longer of the old and new bars is repainted, so a shrinking bar is erased
    // as well.
    const Integer reach = std::max(width, FProgressWidth);
    FProgressWidth = width;
    const TRect client = ClientRect();
    InvalidateClientRect({client.Left, client.Top, client.Left + reach, client.Bottom});
    const TRect percent = TprmRectHelper(const_cast<TRect&>(client)).Center(32, client.Height());
    // The percentage sits in the middle and can change while the bar's end is elsewhere. On a
    // client 150 wide its rectangle is 59..91: a reach of 75 needs this extra repaint, a reach of
    // 100 already covers it.
    if (reach < percent.Right) InvalidateClientRect(percent);
}

void TprmProgressBar::SetSubPosition(Integer Value) {
    FSubPosition = std::clamp(Value, FSubMin, FSubMax);
    const Integer width = tkGraphics::MulDiv(ClientWidth(), FSubPosition - FSubMin, FSubMax - FSubMin);
    if (width == FSubProgressWidth) return;
    const Integer reach = std::max(width, FSubProgressWidth);
    FSubProgressWidth = width;
    const TRect client = ClientRect();
    // The secondary bar takes the bottom 30 percent, 6 pixels of a height of 20. Paint uses the
    // same formula, and the two must stay equal or parts of the strip would not be refreshed.
    InvalidateClientRect({client.Left, client.Bottom - tkGraphics::MulDiv(client.Height(), 30, 100),
                          client.Left + reach, client.Bottom});
}

void TprmProgressBar::SetProgressColor(TColor Value) {
    if (Value == FProgressColor) return;
    FProgressColor = Value;
    Invalidate();
}

void TprmProgressBar::SetSubProgressColor(TColor Value) {
    if (Value == FSubProgressColor) return;
    FSubProgressColor = Value;
    Invalidate();
}

void TprmProgressBar::SetShowProgress(bool Value) {
    if (Value == FShowProgress) return;
    FShowProgress = Value;
    Invalidate();
}

std::string TprmProgressBar::ProgressText() const {
    // Nothing is shown at the minimum itself, yet "0 %" can appear just above it: position 1 of
    // 0..1000 rounds to 0.
    if (!FShowProgress || FPosition == FMin) return {};
    return std::to_string(prmToggles::ProgressPercent(FPosition, FMin, FMax)) + " %";
}

// Setting the widths to -1, which no computed width equals, gets both setters past their early
// return, so the widths are recomputed even if the positions are unchanged.
void TprmProgressBar::Resize() {
    TprmCustomControl::Resize();
    // The painted widths follow the new size.
    FProgressWidth = -1;
    FSubProgressWidth = -1;
    SetPosition(FPosition);
    SetSubPosition(FSubPosition);
}

void TprmProgressBar::Paint() {
    TCanvas& canvas = *Canvas();
    const TRect client = ClientRect();
    canvas.Brush().SetColor(FProgressColor);
    canvas.FillRect({client.Left, client.Top, client.Left + FProgressWidth, client.Bottom});
    canvas.Brush().SetColor(Color());
    canvas.FillRect({client.Left + FProgressWidth, client.Top, client.Right, client.Bottom});
    // Painted over the lower part of the main bar, so it has to come after both main fills; the
    // text then goes over everything.
    canvas.Brush().SetColor(FSubProgressColor);
    canvas.FillRect({client.Left, client.Bottom - tkGraphics::MulDiv(client.Height(), 30, 100),
                     client.Left + FSubProgressWidth, client.Bottom});
    const std::string text = ProgressText();
    if (text.empty()) return;
    canvas.Font().Assign(Font());
    canvas.Brush().SetStyle(bsClear);
    prmTextUtils::DrawString(canvas, text, client, TTextFlags{txtCenter, txtMiddle, txtSingleLine});
    canvas.Brush().SetStyle(bsSolid);
}

// ---------------------------------------------------------------- type control

TprmTypeControl::TprmTypeControl() {
    SetBounds(0, 0, 180, 23);
    SetColor(clWindow);
    SetLabelStyle(elsLabel);
    SetLabelWidth(60);
}

// Defined here so that the header needs no Qt types. The destructor must stay below this point,
// because the unique_ptr can only delete a complete type.
struct TprmTypeControl::TFocusWatch {
    QMetaObject::Connection Connection;
};

TprmTypeControl::~TprmTypeControl() {
    // The connected lambda holds this object's pointer, so the connection ends with it. An editor
    // still open is freed without being read back.
    if (FFocusWatch) QObject::disconnect(FFocusWatch->Connection);
}

void TprmTypeControl::SetprmType(Integer Value) {
    if (Value == FprmType) return;
    FprmType = Value;
    Invalidate();
}

void TprmTypeControl::SetAsString(const std::string& Value) {
    if (Value == FValue) return;
    // The value is stored before the notice, so an override of DoValueChanged reads the new one.
    FValue = Value;
    Invalidate();
    DoValueChanged();
}

void TprmTypeControl::SetValue(const std::string& Value) {
    FValue = Value;
    Invalidate();
}

bool TprmTypeControl::AsBoolean() const {
    if (FValue.empty()) return false;
    bool value = false;
    // Empty or unreadable text counts as false.
    return rtl::TryStrToBool(FValue, value) && value;
}

std::unique_ptr<TWinControl> TprmTypeControl::DoCreateEdit() {
    if (ComponentState().Contains(csDesigning)) return nullptr;
    switch (FprmType) {
    case 0:
    case 2:
    case 3: {
        std::unique_ptr<TprmCustomEdit> edit;
        if (FprmType == 3)
            edit = std::make_unique<TprmDateEdit>();
        else
            edit = std::make_unique<TprmEdit>();
        // The cell has its own label, so the editor inside it gets neither a skin nor a label.
        edit->SetSkinStyle(sknNone);
        edit->SetLabelStyle(elsNone);
        edit->SetText(FValue);
        return edit;
    }
    case 1: {
        auto box = std::make_unique<TprmCheckBox>();
        box->SetChecked(AsBoolean());
        return box;
    }
    default:
        return nullptr;
    }
}

void TprmTypeControl::ShowEdit() {
    // An existing editor is kept and only placed, shown and focused again, so a press that also
    // brings the focus may call this twice. Design mode and types without an editor leave at the
    // null result.
    if (!FEditControl) {
        FEditControl = DoCreateEdit();
        if (!FEditControl) return;
        FEditControl->SetParent(this);
        FEditControl->SetBiDiMode(BiDiMode());
    }
    const TRect client = ClientRectInWindow();
    FEditControl->SetBounds(client.Left, client.Top, client.Width(), client.Height());
    FEditControl->SetVisible(true);
    FEditControl->SetFocus();
    WatchFocus();
}

void TprmTypeControl::WatchFocus() {
    // One connection serves the open editor, however often ShowEdit runs.
    if (FFocusWatch && FFocusWatch->Connection) return;
    if (!FFocusWatch) FFocusWatch = std::make_unique<TFocusWatch>();
    QMetaObject::Connection& watch = FFocusWatch->Connection;
    watch = QObject::connect(qApp, &QApplication::focusChanged, Widget(), [this](QWidget*, QWidget* now) {
        // A null widget means that the application has lost the focus; this goes on to the queued
        // check as well, so switching to another program can also close the editor.
        if (now && Widget() && (now == Widget() || Widget()->isAncestorOf(now))) return;
        // Not from inside the editor's own focus event: the editor is freed
        // once that event is done.
        QMetaObject::invokeMethod(
            Widget(),
            [this] {
                // Asked again because the focus may have come back before the queued call ran.
                // With Widget() as its context, Qt drops the call if that widget is destroyed
                // first.
                QWidget* focus = QApplication::focusWidget();
                if (focus && (focus == Widget() || Widget()->isAncestorOf(focus))) return;
                FreeEdit();
                Invalidate();
            },
            Qt::QueuedConnection);
    });
}

void TprmTypeControl::FreeEdit() {
    if (FFocusWatch) {
        // Disconnected before anything else, since freeing a focused editor moves the focus and
        // would set off the watch again. Clearing the connection lets WatchFocus connect for the
        // next editor.
        QObject::disconnect(FFocusWatch->Connection);
        FFocusWatch->Connection = {};
    }
    if (!FEditControl) return;
    if (FprmType == 1) {
        // The cast yields null if the editor is of another kind than the current type expects, and
        // the value then stays. An empty value comes back from an unchecked box as "False", which
        // counts as a change.
        if (auto* box = dynamic_cast<TprmCustomCheckBox*>(FEditControl.get())) SetAsBoolean(box->Checked());
    } else if (FprmType == 0 || FprmType == 2 || FprmType == 3) {
        if (auto* edit = dynamic_cast<TEdit*>(FEditControl.get())) SetAsString(edit->Text());
    }
    // Comes after the read-back, so DoValueChanged runs while EditControl still returns the
    // editor.
    FEditControl.reset();
}

void TprmTypeControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomControl::MouseDown(Button, Shift, X, Y);
    ShowEdit();
}

void TprmTypeControl::DoEnter() {
    TprmCustomControl::DoEnter();
    ShowEdit();
}

void TprmTypeControl::DoExit() {
    // The editor is not freed here, because the focus also leaves the cell when it moves into the
    // editor; the focus watch tells the two cases apart.
    TprmCustomControl::DoExit();
}

void TprmTypeControl::Paint() {
    TCanvas& canvas = *Canvas();
    const TRect client = ClientRect();
    canvas.Brush().SetColor(Color());
    canvas.FillRect(client);
    const bool rtl = UseRightToLeftAlignment();
    if (FprmType == 1) {
        // Uses the same column and margin as the check box at 96 pixels per inch, so the painted
        // box and the editor's box line up there.
        TRect box = BoxIn(Shrunk(ToggleLayout(client, 16, rtl).Check, 1, 1));
        prmGraphics::DrawCheckBox(canvas, box, AsBoolean() ? cbChecked : cbUnchecked, Enabled(), false);
        return;
    }
    TTextFlags flags{txtSingleLine, txtMiddle, txtClips, rtl ? txtRight : txtLeft};
    if (rtl) flags.Include(txtRtlReading);
    canvas.Font().Assign(Font());
    canvas.Brush().SetStyle(bsClear);
    prmTextUtils::DrawString(canvas, FValue, Shrunk(client, 2, 0), flags);
    canvas.Brush().SetStyle(bsSolid);
}
