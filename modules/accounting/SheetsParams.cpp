// The statement parameters dialog.

#include "modules/accounting/SheetsParams.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <initializer_list>

// Shows the parameters frame of one design in a modal dialog and returns what the user chose. The
// constructor sizes the form from the frame and adds a strip of 44 for the buttons: 8 above, 28 of
// button, 8 below. DoCreateSheetParams picks the design, runs the dialog, has the frame save its
// settings and then gathers the parameters.
TSheetsParamsForm::TSheetsParamsForm() {
    constexpr Integer buttonsHeight = 44;
    vqeDialogControls::Frame(*this, "SheetsParamsForm", SheetsParams::Caption, SheetParamsFrame.Width(),
                             SheetParamsFrame.Height() + buttonsHeight, true);
    SetPosition(poScreenCenter);
    ButtonsPanel.SetName("ButtonsPanel");
    ButtonsPanel.SetBevelOuter(bvNone);
    ButtonsPanel.SetParent(this);
    ButtonsPanel.SetAlign(alBottom);
    ButtonsPanel.SetBounds(0, 0, SheetParamsFrame.Width(), buttonsHeight);
    vqeScreensLayout::PlaceButton(OKBtn, &ButtonsPanel, "OKBtn", "موافق", {8, 8, 104, 36});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, &ButtonsPanel, "CancelBtn", "إلغاء", {110, 8, 206, 36});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    SheetParamsFrame.SetParent(this);
    SheetParamsFrame.SetVisible(true);
    SheetParamsFrame.SetAlign(alClient);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    if (BiDiMode() == bdRightToLeft) SheetParamsFrame.FlipChildren(false);
}

TSheetsParamsForm::~TSheetsParamsForm() {
    BeforeDestruction();
    // The buttons leave the panel before the panel leaves the form, and all of them do so before
    // the members are destroyed.
    for (TControl* control : std::initializer_list<TControl*>{&OKBtn, &CancelBtn, &ButtonsPanel, &SheetParamsFrame})
        control->SetParent(nullptr);
}

namespace SheetsParams {

// A null result means the dialog was not confirmed, so callers must test for it. The frame is read
// after ShowModal returns, so the form must still exist then.
std::shared_ptr<IMiscParams> DoCreateSheetParams(Integer vID) {
    auto* form = TprmForm::CreateModal<TSheetsParamsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SheetParamsFrame.SetID(vID);
    const bool confirmed = form->ShowModal() == mrOk;
    // The design's settings are kept whether the user confirmed or not.
    form->SheetParamsFrame.SaveSettings();
    if (!confirmed) return nullptr;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    form->SheetParamsFrame.GatherParams(*params);
    return params;
}

} // namespace SheetsParams
