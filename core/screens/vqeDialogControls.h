#pragma once

// Small pieces the core dialogs share: their frame, and a control whose
// double click reaches its dialog through OnDblClick.

#include "platform/toolkit/tkForms.h"

#include <functional>
#include <string>
#include <string_view>

namespace vqeDialogControls {

// The dialog's name, caption and client size, centred on the main window,
// in the application's reading direction; a fixed dialog frame when vFixed.
inline void Frame(TCustomForm& vForm, const char* vName, std::string_view vCaption, Integer vWidth, Integer vHeight,
                  bool vFixed) {
    vForm.SetName(vName);
    vForm.SetCaption(std::string(vCaption));
    if (vFixed) vForm.SetBorderStyle(bsDialog);
    vForm.SetPosition(poMainFormCenter);
    if (Application()) vForm.SetBiDiMode(Application()->BiDiMode());
    vForm.SetClientSize(vWidth, vHeight);
}

} // namespace vqeDialogControls

template <class TBase> class TvqeDblClickable : public TBase {
public:
    std::function<void()> OnDblClick;
    void DblClick() override {
        TBase::DblClick();
        if (OnDblClick) OnDblClick();
    }
};
