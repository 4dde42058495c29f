#pragma once

// The hint window: a frameless top-level window that shows a short text over
// the other windows without taking the activation or the focus. Descendants
// paint it (Paint) and size it (CalcHintRect).

#include "platform/toolkit/tkControls.h"

#include <memory>
#include <string>

class THintWindow : public TCustomControl {
public:
    THintWindow();
    ~THintWindow() override;
    std::string ClassName() const override { return "THintWindow"; }

    const std::string& Caption() const { return FCaption; }
    // Repaints, then TextChanged.
    void SetCaption(const std::string& Value);
    // Shows the window at Rect (screen coordinates) with the text, without
    // activating it.
    virtual void ActivateHint(const TRect& Rect, const std::string& Hint);
    // The window's rectangle for the text at (0, 0); the text's extent plus
    // a margin in the base.
    virtual TRect CalcHintRect(Integer MaxWidth, const std::string& Hint, void* Data);
    // Hides the window.
    virtual void ReleaseHandle();
    bool Showing() const;
    // A canvas with the window's font for measuring, outside the paint too.
    TCanvas& MeasureCanvas();

    void Paint() override;

protected:
    virtual void TextChanged() { Invalidate(); }

private:
    std::string FCaption;
    std::unique_ptr<QImage> FScratchImage;
    std::unique_ptr<TCanvas> FScratchCanvas;
};
