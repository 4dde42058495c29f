/*
 * Turns mouse and space presses into Pressed, and for check boxes into state changes. A left press
 * arms the control and a release inside it completes the press; Toggle, SetState and Click follow.
 * The setters here ignore an unchanged value, so repaints come from real changes.
 */
#include "platform/toolkit/tkCheckBoxes.h"

#include "platform/toolkit/tkKeys.h"

using namespace tkKeys;

TButtonControl::TButtonControl() {
    SetTabStop(true);
}

void TButtonControl::SetCaption(const std::string& Value) {
    if (Value == FCaption) return;
    FCaption = Value;
    Invalidate();
}

void TButtonControl::SetWordWrap(bool Value) {
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    Invalidate();
}

void TButtonControl::Click() {
    if (OnClick) OnClick();
}

void TButtonControl::Paint() {
    if (TCanvas* canvas = Canvas()) DrawItem(*canvas);
}

void TButtonControl::MouseDown(TMouseButton Button, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {
    if (Button != mbLeft || !Enabled()) return;
    FPressedInside = true;
    if (TabStop()) SetFocus();
}

void TButtonControl::MouseUp(TMouseButton Button, TShiftState /*Shift*/, Integer X, Integer Y) {
    if (Button != mbLeft || !FPressedInside) return;
    FPressedInside = false;
    const TRect r = ClientRect();
    // Right and Bottom are exclusive: a control 20 wide accepts X from 0 to 19. A release outside
    // drops the press.
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) Pressed();
}

void TButtonControl::KeyUp(Word& Key, TShiftState /*Shift*/) {
    if (Key == VkSpace && Enabled()) Pressed();
}

void TButtonControl::DblClick() {
    if (OnDblClick) OnDblClick();
}

TCustomCheckBox::TCustomCheckBox() = default;

void TCustomCheckBox::SetState(TCheckBoxState Value) {
    if (Value == FState) return;
    // Stored before Click, so an OnClick handler reads the new state.
    FState = Value;
    Invalidate();
    if (!ClicksDisabled()) Click();
}

void TCustomCheckBox::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Invalidate();
}

void TCustomCheckBox::Toggle() {
    switch (FState) {
    case cbUnchecked:
        SetState(cbChecked);
        break;
    case cbChecked:
        SetState(FAllowGrayed ? cbGrayed : cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbUnchecked);
        break;
    }
}
