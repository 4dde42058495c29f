#pragma once

// The framework's flat toggles and bars (unit prmCtrls, prmCtrlsToggles.cpp):
// TprmCheckBox (read-only mode, OnChange, parameter export), TprmRadioButton
// (clears the other buttons of its group and parent), TprmProgressBar (a
// main bar, a thin secondary bar and an optional percentage) and
// TprmTypeControl (a labelled value cell whose editor, chosen by the value's
// type, exists only while the cell has the focus). Main thread only.

#include "framework/graphics/prmControlsCustom.h"
#include "framework/objects/prmInterfaces.h"

#include "platform/toolkit/tkCheckBoxes.h"

#include <functional>
#include <memory>
#include <string>

namespace prmToggles {
// The three values a toggle gives a parameter bag: Name (the state),
// Name_Text ("True" or "False") and Name_Caption.
void GatherToggle(IMiscParams& Params, const std::string& Name, bool Checked, const std::string& Caption);
// The percentage a bar shows, rounded half to even; Max is above Min.
Integer ProgressPercent(Integer Position, Integer Min, Integer Max);
} // namespace prmToggles

class TprmCustomCheckBox : public TCustomCheckBox, public IGatherParams {
public:
    TprmCustomCheckBox();
    std::string ClassName() const override { return "TprmCustomCheckBox"; }

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    virtual bool IsReadOnly() const { return FReadOnly; }
    // The pressed look.
    bool Marked() const { return FMarked; }

    // Read-only: only OnClick, the state stays.
    void Toggle() override;
    // OnClick, a repaint, then OnChange.
    void Click() override;
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;

    std::function<void()> OnChange;

    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void DoExit() override;

protected:
    void DrawItem(TCanvas& Canvas) override;

private:
    void SetMarked(bool Value);

    bool FMarked = false;
    bool FReadOnly = false;
    bool FLeftHeld = false;
};

class TprmCheckBox : public TprmCustomCheckBox {
public:
    std::string ClassName() const override { return "TprmCheckBox"; }
};

class TprmCustomRadioButton : public TButtonControl, public IGatherParams {
public:
    TprmCustomRadioButton();
    std::string ClassName() const override { return "TprmCustomRadioButton"; }

    bool GetChecked() const override { return FChecked; }
    // Checking clears the other radio buttons of the same parent and group.
    void SetChecked(bool Value) override;
    Integer GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Integer Value) { FGroupIndex = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;

protected:
    void Pressed() override { SetChecked(true); }
    void DrawItem(TCanvas& Canvas) override;

private:
    TAlignment FAlignment = taRightJustify;
    bool FChecked = false;
    bool FMarked = false;
    Integer FGroupIndex = 0;
};

class TprmRadioButton : public TprmCustomRadioButton {
public:
    std::string ClassName() const override { return "TprmRadioButton"; }
};

class TprmProgressBar : public TprmCustomControl {
public:
    TprmProgressBar();
    std::string ClassName() const override { return "TprmProgressBar"; }

    Integer Min() const { return FMin; }
    // Kept only below Max.
    void SetMin(Integer Value);
    Integer Max() const { return FMax; }
    // Kept only above Min.
    void SetMax(Integer Value);
    Integer Position() const { return FPosition; }
    // Clamped into Min..Max.
    void SetPosition(Integer Value);
    Integer Step() const { return FStep; }
    void SetStep(Integer Value) { FStep = Value; }
    Integer SubMin() const { return FSubMin; }
    void SetSubMin(Integer Value);
    Integer SubMax() const { return FSubMax; }
    void SetSubMax(Integer Value);
    Integer SubPosition() const { return FSubPosition; }
    void SetSubPosition(Integer Value);
    Integer SubStep() const { return FSubStep; }
    void SetSubStep(Integer Value) { FSubStep = Value; }
    TColor ProgressColor() const { return FProgressColor; }
    void SetProgressColor(TColor Value);
    TColor SubProgressColor() const { return FSubProgressColor; }
    void SetSubProgressColor(TColor Value);
    bool ShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool Value);
    bool SmoothProgress() const { return FSmoothProgress; }
    void SetSmoothProgress(bool Value) { FSmoothProgress = Value; }
    Integer ProgressWidth() const { return FProgressWidth; }
    Integer SubProgressWidth() const { return FSubProgressWidth; }
    // The text drawn over the bar; empty when none is.
    std::string ProgressText() const;

    void StepIt() { SetPosition(FPosition + FStep); }
    void StepBy(Integer Delta) { SetPosition(FPosition + Delta); }
    void Reset() { SetPosition(0); }

    void Paint() override;
    void Resize() override;

private:
    Integer FMin = 0;
    Integer FMax = 100;
    Integer FPosition = 0;
    Integer FProgressWidth = 0;
    TColor FProgressColor = 0x800000;
    Integer FStep = 1;
    bool FShowProgress = false;
    bool FSmoothProgress = false;
    Integer FSubPosition = 0;
    Integer FSubMin = 0;
    Integer FSubStep = 1;
    Integer FSubMax = 100;
    Integer FSubProgressWidth = 0;
    TColor FSubProgressColor = 0x0000FF;
};

class TprmTypeControl : public TprmCustomControl {
public:
    TprmTypeControl();
    ~TprmTypeControl() override;
    std::string ClassName() const override { return "TprmTypeControl"; }

    // 0 or 2 text, 1 Boolean, 3 date; other types have no editor.
    Integer prmType() const { return FprmType; }
    void SetprmType(Integer Value);
    const std::string& AsString() const { return FValue; }
    // A change repaints and runs DoValueChanged.
    void SetAsString(const std::string& Value);
    // Stores and repaints without the change notice (loading a value).
    void SetValue(const std::string& Value);
    bool AsBoolean() const;
    void SetAsBoolean(bool Value) { SetAsString(Value ? "True" : "False"); }
    TWinControl* EditControl() const { return FEditControl.get(); }

    void ShowEdit();
    // Reads the editor back and frees it.
    void FreeEdit();

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DoEnter() override;
    void DoExit() override;

protected:
    virtual std::unique_ptr<TWinControl> DoCreateEdit();
    virtual void DoValueChanged() {}

private:
    // Frees the editor once the focus has left both the cell and the editor.
    void WatchFocus();

    Integer FprmType = 0;
    std::string FValue;
    std::unique_ptr<TWinControl> FEditControl;
    // The application's focus changes, watched while the editor is up.
    struct TFocusWatch;
    std::unique_ptr<TFocusWatch> FFocusWatch;
};
