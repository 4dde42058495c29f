#pragma once

// Owner-drawn button controls: the toolkit draws no check box or radio
// button of its own, so TButtonControl handles the press (mouse or space,
// completed where it began) and leaves every pixel to DrawItem of the
// descendant. TCustomCheckBox keeps the three-state check and toggles on a
// press. Main thread only.

#include "platform/toolkit/tkControls.h"

#include <functional>
#include <string>

class TButtonControl : public TCustomControl {
public:
    TButtonControl();
    std::string ClassName() const override { return "TButtonControl"; }

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    virtual bool GetChecked() const { return false; }
    virtual void SetChecked(bool /*Value*/) {}
    bool Checked() const { return GetChecked(); }
    // While set, state changes do not run Click.
    bool ClicksDisabled() const { return FClicksDisabled; }
    void SetClicksDisabled(bool Value) { FClicksDisabled = Value; }
    // Fires OnClick.
    virtual void Click();

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;

    // ---- toolkit events
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void DblClick() override;
    void DoEnter() override { Invalidate(); }
    void DoExit() override { Invalidate(); }

protected:
    // A press completed on the control (mouse released over it, or space).
    virtual void Pressed() {}
    // Paints the whole client area.
    virtual void DrawItem(TCanvas& /*Canvas*/) {}

private:
    std::string FCaption;
    bool FWordWrap = false;
    bool FClicksDisabled = false;
    bool FPressedInside = false;
};

class TCustomCheckBox : public TButtonControl {
public:
    TCustomCheckBox();
    std::string ClassName() const override { return "TCustomCheckBox"; }

    TCheckBoxState State() const { return FState; }
    // A change repaints and runs Click.
    void SetState(TCheckBoxState Value);
    bool GetChecked() const override { return FState == cbChecked; }
    void SetChecked(bool Value) override { SetState(Value ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    // Where the caption stands beside the box: right (the default) or left.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // Unchecked, checked, then grayed when allowed, and round again.
    virtual void Toggle();

protected:
    void Pressed() override { Toggle(); }

private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TAlignment FAlignment = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
public:
    std::string ClassName() const override { return "TCheckBox"; }
};
