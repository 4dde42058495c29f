#pragma once

// Layout steps the core dialogs share: placing a button, and turning a
// dialog laid out left to right to the reading direction.

#include "framework/controls/prmCtrls.h"

#include "platform/toolkit/tkFrames.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <string>

namespace vqeScreensLayout {

inline void PlaceButton(TButton& vButton, TWinControl* vParent, const char* vName, const std::string& vCaption,
                        const TRect& vBounds) {
    vButton.SetName(vName);
    vButton.SetParent(vParent);
    vButton.SetCaption(vCaption);
    vButton.SetBounds(vBounds.Left, vBounds.Top, vBounds.Width(), vBounds.Height());
}

// Gives every control of the form vMode and, right to left, mirrors the
// controls, which the dialog placed left to right.
inline void MirrorForReading(TCustomForm& vForm, TBiDiMode vMode) {
    prmCtrls::WalkControlsPostOrder(&vForm, [&vForm, vMode](TControl* Control) {
        if (Control != &vForm) Control->SetBiDiMode(vMode);
    });
    if (vMode == bdRightToLeft) tkFrames::FlipChildControls(vForm, false);
}

} // namespace vqeScreensLayout
