#pragma once

// Touch edits beyond the toolkit's own: a find box, a number edit that takes
// digits and one decimal point, and the pay edit that shows the amount due
// and the change below the amount typed.

#include "framework/params/pmpClassesBalance.h"
#include "modules/pos/tillcore/posCtrls.h"
#include "platform/rtl/rtlCurrency.h"

#include <string>

// A distinct class for find boxes.
class TposFindEdit : public TposEdit {
public:
    std::string ClassName() const override { return "TposFindEdit"; }
};

class TposNumberEdit : public TposEdit {
public:
    std::string ClassName() const override { return "TposNumberEdit"; }
    bool Percent() const { return FPercent; }
    void SetPercent(bool Value) { FPercent = Value; }

protected:
    // Backspace, Enter, 24, the digits, and "." once.
    bool DoAcceptChar(char16_t Ch) override;

private:
    bool FPercent = false;
};

class TposPayEditEdit : public TposNumberEdit {
public:
    std::string ClassName() const override { return "TposPayEditEdit"; }
    Currency Value() const { return FValue; }
    void SetValue(Currency V);
    const TCurInf* CurInf() const { return FCurInf; }
    // Not owned.
    void SetCurInf(const TCurInf* V);
    // The amount typed less Value when it is more, else 0: the change.
    Currency Remain() const;

protected:
    void PaintSubText(TCanvas& Canvas, TRect& R, TColor Color) override;

private:
    Currency FValue;
    const TCurInf* FCurInf = nullptr;
};
