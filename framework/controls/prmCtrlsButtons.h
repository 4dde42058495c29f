#pragma once

// The button, number, spin and memo controls (unit prmCtrls,
// prmCtrlsButtons.cpp). TprmButton is an owner-drawn push button that is
// locked (drawn disabled, deaf to clicks) while its own click runs, and opens
// its popup menu when it has no click handler. TprmNumberEdit evaluates an
// arithmetic expression on Enter or exit; TprmSpinEdit steps an integer
// between bounds with up and down buttons in its frame (held: at once, after
// 1000 ms, then every 100 ms on timer 1001). TprmMemo is the toolkit memo
// with the framework's frame. Main thread only.

#include "framework/controls/prmCtrlsComplete.h"
#include "framework/graphics/prmGraphics.h"

#include "platform/toolkit/tkMemo.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class QObject;
class TCustomImageList;
class TPopupMenu;

inline constexpr Integer SpinRepeatTimerId = 1001;
inline constexpr Integer SpinRepeatFirstDelay = 1000;
inline constexpr Integer SpinRepeatDelay = 100;

class TprmButton : public TButton {
public:
    TprmButton();
    ~TprmButton() override;
    std::string ClassName() const override { return "TprmButton"; }

    TCustomImageList* ImageList() const { return FImageList; }
    void SetImages(TCustomImageList* Value);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    TColor HotColor() const { return FHotColor; }
    void SetHotColor(TColor Value);
    bool HotStyle() const { return FHotStyle; }
    void SetHotStyle(bool Value);
    TSignKind Sign() const { return FSign; }
    void SetSign(TSignKind Value);
    // Opened under the button by a click when no OnClick is set (not owned).
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value) { FPopupMenu = Value; }

    // True while the lock count is above 0; each true adds one, each false
    // takes one away.
    bool Locked() const { return FLockedCount > 0; }
    void SetLocked(bool Value);
    // Enabled and not locked.
    bool GetEnabled() const { return Enabled() && !Locked(); }
    bool IsOver() const { return FIsOver; }

    // Nothing while locked; else locked for its length: the popup menu when
    // there is no OnClick, the inherited click, then DoClick.
    void Click() override;
    // Paints the button on the canvas over its client rectangle.
    void PaintButton(TCanvas& Canvas, bool Pressed, bool HasFocus);
    void SetMouseOver(bool Value);

protected:
    virtual void DoClick() {}

private:
    bool IsFocusedLook() const;
    void PaintImage(TCanvas& Canvas, TRect& R, TColor Brush);

    bool FIsOver = false;
    TCustomImageList* FImageList = nullptr;
    Integer FImageIndex = -1;
    Integer FLockedCount = 0;
    TColor FHotColor = clHighlight;
    bool FHotStyle = true;
    TSignKind FSign = sinNone;
    TPopupMenu* FPopupMenu = nullptr;
    std::unique_ptr<QObject> FPainter;
};

class TprmNumberEdit : public TprmCompleteEdit {
public:
    std::string ClassName() const override { return "TprmNumberEdit"; }
    // The expression evaluated and written in the number format (an empty
    // text for zero in the framework format). A plain amount is rewritten
    // digit for digit and keeps its sign, also when it is shown in
    // parentheses: correcting twice changes nothing.
    void Correct();
    // The number shown as an exact decimal ("-1234.5"): a plain amount digit
    // for digit, an expression by its value; "0" for no number.
    std::string AsDecimal() const;
    // The base parameters, then <Name> holds AsCurrency.
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;
    // Digits and "*+,-./" pass (a comma as a point), Ctrl+C, V and X too;
    // Enter corrects and selects the text; other characters are dropped.
    void KeyPress(std::string& Text) override;

protected:
    void ValidateEdit() override;
};

enum TActiveButtonDown : int { abdNone, abdUp, abdDown };

class TprmSpinEdit : public TprmCustomEdit {
public:
    TprmSpinEdit();
    ~TprmSpinEdit() override;
    std::string ClassName() const override { return "TprmSpinEdit"; }

    Integer Max() const { return FMax; }
    // A value above the new bound comes down to it.
    void SetMax(Integer Value);
    Integer Min() const { return FMin; }
    void SetMin(Integer Value);
    Integer Increment() const { return FIncrement; }
    void SetIncrement(Integer Value) { FIncrement = Value; }
    Integer Position() const { return CorrectValue(AsInteger()); }
    void SetPosition(Integer Value) { SetAsInteger(CorrectValue(Value)); }
    Integer CorrectValue(Integer Value) const;
    // AsInteger moved by Direction (0 counts as 1) times Increment, clamped.
    void DoStep(Integer Direction);
    TRect UpButtonRect() const;
    TRect DownButtonRect() const;
    TActiveButtonDown ActiveButton() const { return FActiveButton; }
    void KillRepeater();

    void Loaded() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(std::string& Text) override;
    Integer NCHitTest(Integer X, Integer Y) override;
    void NCMouseDown(TMouseButton Button, Integer HitCode, Integer X, Integer Y) override;
    void NCMouseUp(TMouseButton Button, Integer HitCode, Integer X, Integer Y) override;
    void NCDblClick(Integer HitCode, Integer X, Integer Y) override;
    void MouseLeave() override;

protected:
    virtual void DoUpButtonClick() { DoStep(1); }
    virtual void DoDownButtonClick() { DoStep(-1); }
    void ValidateEdit() override { SetAsInteger(CorrectValue(AsInteger())); }
    void DoAdjustNCInsets(TRect& Insets) override;
    void DoRedrawBorder(TNCBorderInfo& Info) override;

private:
    void Repeat();
    // The strip of the two buttons, just outside the client area.
    TRect ButtonColumn() const;

    bool FTimed = false;
    TActiveButtonDown FActiveButton = abdNone;
    Integer FIncrement = 1;
    Integer FMax = 100;
    Integer FMin = 0;
};

class TprmMemo : public TMemo {
public:
    TprmMemo();
    std::string ClassName() const override { return "TprmMemo"; }
    TColor BorderColor() const { return FBorderInfo.BorderColor; }
    void SetBorderColor(TColor Value) { FBorderInfo.BorderColor = Value; }
    const TNCBorderInfo& BorderInfo() const { return FBorderInfo; }

protected:
    void PaintNC(TCanvas& WindowCanvas) override;
    TNCBorderInfo FBorderInfo;
};
