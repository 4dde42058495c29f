#pragma once

// The picture control: shows its picture at the top-left corner of its client
// area (stretched to the client area when Stretch is set).

#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkGraphics.h"

class TImage : public TCustomControl {
public:
    TImage();
    std::string ClassName() const override { return "TImage"; }

    const TPicture& Picture() const { return FPicture; }
    // Copies the picture and repaints.
    void SetPicture(const TPicture& Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);

    void Paint() override;

private:
    TPicture FPicture;
    bool FStretch = false;
};
