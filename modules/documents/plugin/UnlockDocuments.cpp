// The unlock dialog.

#include "modules/documents/plugin/UnlockDocuments.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEngines.h"

#include <exception>

// Shows the checked-out records in a grid and releases the ticked ones when the dialog closes with
// OK. The constructor builds and places the controls, DoShow fills the grid, and DoAcceptClose
// does the release and can keep the dialog open. FDlgGrid owns the grid; DlgGrid is a reference to
// it, so FDlgGrid has to be declared first.
TUnlockDocumentsForm::TUnlockDocumentsForm() : FDlgGrid(rtl::New<TvqrMunLockedGrid>()), DlgGrid(*FDlgGrid) {
    vqeDialogControls::Frame(*this, "UnlockDocumentsForm", UnlockDocuments::Caption, 520, 360, true);
    GridLabel.SetName("GridLabel");
    GridLabel.SetParent(this);
    GridLabel.SetCaption("الوثائق المحجوزة");
    GridLabel.SetBounds(8, 8, 504, 20);
    DlgGrid.SetName("DlgGrid");
    DlgGrid.SetParent(this);
    DlgGrid.SetBounds(8, 30, 504, 278);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {8, 318, 104, 350});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {112, 318, 208, 350});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TUnlockDocumentsForm::~TUnlockDocumentsForm() {
    BeforeDestruction();
    // The controls are members, destroyed before the base form, so they are detached while both
    // sides still exist.
    for (TControl* control : {static_cast<TControl*>(&GridLabel), static_cast<TControl*>(&DlgGrid), static_cast<TControl*>(&OKBtn),
                              static_cast<TControl*>(&CancelBtn)})
        control->SetParent(nullptr);
}

void TUnlockDocumentsForm::DoShow() {
    TvqrForm::DoShow();
    // Read at each showing, so the rows are current.
    DlgGrid.ReadData();
}

void TUnlockDocumentsForm::DoAcceptClose(Integer vCloseMode, bool& vCanClose) {
    TvqrForm::DoAcceptClose(vCloseMode, vCanClose);
    // The button pressed decides, whatever the close was asked with.
    if (!vCanClose || ModalResult() != mrOk) return;
    try {
        // The count is stored only if the release returns; after an exception FReleased keeps its
        // earlier value.
        FReleased = DlgGrid.UnlockDocuments();
    } catch (const std::exception& error) {
        (void)prmEngines::MsgError(std::string(error.what()) + "{$t-}");
        vCanClose = false;
    }
}
