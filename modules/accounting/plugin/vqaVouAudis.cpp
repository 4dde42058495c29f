// The voucher audit-log dialog and the audit dialogs' frame.

#include "modules/accounting/plugin/vqaVouAudis.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

namespace vqaVouAudis {

void FrameAudits(TvqrForm& vForm, TvqaAuditsGrid& vGrid, const char* vFormName, const char* vGridName) {
    vqeDialogControls::Frame(vForm, vFormName, prmLangs::_("سجل العمليات"), 720, 360, false);
    vGrid.SetName(vGridName);
    vGrid.SetParent(&vForm);
    vGrid.SetAlign(alClient);
    vGrid.SetReadOnly(true);
    vGrid.SetRowSelect(true);
    // Each column as wide as it is made, the grid scrolling sideways where the
    // screen is narrower: spread over the dialog, dates and amounts read "###".
    vGrid.SetFullWidth(false);
    // The grid reads in the dialog's direction: right to left its columns start on the right.
    vqeScreensLayout::MirrorForReading(vForm, vForm.BiDiMode());
}

bool DoShowVouAudits(Int64 vID) {
    auto* form = TprmForm::CreateModal<TvqaVouAudisForm>();
    form->LoadDefaults(false);
    form->Init(vID);
    return form->ShowModal() == mrOk;
}

} // namespace vqaVouAudis
