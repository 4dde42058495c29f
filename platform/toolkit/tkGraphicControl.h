#pragma once

// A control without a window of its own: it never
// takes the focus or keys, paints itself on a canvas (Paint) and reports
// clicks. Labels derive from it.

#include "platform/toolkit/tkControls.h"

#include <functional>
#include <string>

class TGraphicControl : public TControl {
public:
    TGraphicControl();
    ~TGraphicControl() override;
    std::string ClassName() const override { return "TGraphicControl"; }

    const std::string& Caption() const { return FCaption; }
    // Stores the text, then TextChanged.
    void SetCaption(const std::string& Value);
    // The canvas while Paint runs; nullptr otherwise.
    TCanvas* Canvas() const { return FCanvas; }

    virtual void Paint() {}
    // A left press and release inside the control; OnClick in the base.
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}
    virtual void MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}

    // Paints the control on the painter (its widget's paint event calls it).
    void PaintOn(QPainter& Painter);

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;

protected:
    virtual void TextChanged() { Invalidate(); }

private:
    std::string FCaption;
    TCanvas* FCanvas = nullptr;
};
