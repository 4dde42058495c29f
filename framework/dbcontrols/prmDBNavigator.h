#pragma once

// The record navigator: the ID of a data form's record in bold, and below it,
// outside the client area, five buttons that move the form (first, prior,
// next, last, go to a number). Typing an ID and Enter moves the form there;
// a double click copies the ID. It drives the TprmDBForm that holds it and
// does nothing on another form.

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/graphics/prmControlsCustom.h"

enum TprmDBNavigatorBtn : int { dnbFirst, dnbPrior, dnbNext, dnbLast, dnbGoto };
inline constexpr Integer BtnCount = 5;
// The hit code of button dnbFirst; the others follow.
inline constexpr Integer HTDBNAVIGATORBTN = 2010;

class TprmDBNavigator : public TprmCustomControl {
public:
    TprmDBNavigator();
    std::string ClassName() const override { return "TprmDBNavigator"; }

    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value);
    // The shown text as a number; 0 when it is none. 64-bit, as the form's ids.
    Int64 AsInteger() const;
    // Shows the value and repaints at once, unless it is shown already.
    void SetAsInteger(Int64 Value);
    // The data form that holds the navigator, found once and kept.
    TprmDBForm* ParentDBForm();

    // Runs the button's action on the data form, then DoDBBtnClick.
    void DBBtnClick(TprmDBNavigatorBtn Button);
    // Button i in client coordinates: a fifth of the client width each, the
    // last to the right edge, in the strip below the client area, inset by one.
    TRect ButtonRect(Integer Index) const;
    // The strip's height in pixels (14 points).
    Integer StripHeight() const;

    Integer NCHitTest(Integer X, Integer Y) override;
    void NCMouseUp(TMouseButton Button, Integer HitCode, Integer X, Integer Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(std::string& Text) override;
    void DblClick() override;
    void DoEnter() override;
    void DoExit() override;

protected:
    virtual void DoDBBtnClick(TprmDBNavigatorBtn /*Button*/) {}
    void DoAdjustNCInsets(TRect& Insets) override;
    void Paint() override;
    void DoRedrawBorder(TNCBorderInfo& Info) override;

private:
    TprmDBForm* FParentDBForm = nullptr;
    std::string FText;
};
