#pragma once

// Buttons that find their own icon (unit prmCtrlsImageButtons).
// TprmImageButton takes, once loaded, the application's icon named after the
// button (SaveBtn shows the icon Save); a name that begins with "_" keeps the
// images set by hand. TprmCloseBtn closes its form after its click. Main
// thread only.

#include "framework/controls/prmCtrlsButtons.h"

#include <string>

class TprmImageButton : public TprmButton {
public:
    std::string ClassName() const override { return "TprmImageButton"; }

    // The name without a final "Btn" (in any case).
    virtual std::string GetIconName() const;
    // Unless designed or named "_...": the application's icons as the images
    // and the icon named GetIconName as the image index (-1 when unknown).
    void Loaded() override;
};

class TprmCloseBtn : public TprmImageButton {
public:
    std::string ClassName() const override { return "TprmCloseBtn"; }
    // The button's click, then the form the button sits on is closed.
    void Click() override;
};
