#pragma once

// Touch edits beyond the toolkit's own, most opening a touch dialog when
// touched: a find box, a text edit (the keyboard), a number edit that takes
// digits and one decimal point (the number pad), the pay edit that shows the
// amount due and the change below the amount typed, and a select box whose
// button opens the picker. A read-only edit opens nothing.

#include "framework/params/pmpClassesBalance.h"
#include "modules/pos/tillcore/posCtrls.h"
#include "platform/rtl/rtlCurrency.h"

#include <string>

// A distinct class for find boxes.
class TposFindEdit : public TposEdit {
public:
    std::string ClassName() const override { return "TposFindEdit"; }
};

// Touched: the text keyboard edits its text.
class TposTextEdit : public TposEdit {
public:
    std::string ClassName() const override { return "TposTextEdit"; }

protected:
    bool DoShowInput() override;
};

// Touched: the number pad edits its number.
class TposNumberEdit : public TposEdit {
public:
    std::string ClassName() const override { return "TposNumberEdit"; }
    bool Percent() const { return FPercent; }
    void SetPercent(bool Value) { FPercent = Value; }

protected:
    // Backspace, Enter, 24, the digits, and "." once.
    bool DoAcceptChar(char16_t Ch) override;
    bool DoShowInput() override;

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

// Its button opens the picker over its items; the text chosen becomes the
// selected item, and a cancelled picker keeps the item.
class TposTextSelectBox : public TposSelectBox {
public:
    std::string ClassName() const override { return "TposTextSelectBox"; }

protected:
    bool DoShowInput() override;
};
