/*
 * Edits two flags of a design cell, whether its code part and its name part are shown, through a
 * pair of check boxes. A click on either box writes both flags and repaints that one cell.
 */
#include "framework/designers/pmrCodeNameCellProps.h"

#include "framework/designers/pmrCellProps.h"

#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrNodes.h"

TpmrCodeNameCellPropsForm::TpmrCodeNameCellPropsForm() {
    using pmrCellProps::FrameWidth;
    SetName("pmrCodeNameCellPropsForm");
    SetCaption(prmLangs::_("اسم رمز"));
    SetBounds(0, 0, FrameWidth, 60);
    pmrCellProps::TPropsLayout rows(this, FrameWidth);
    rows.Checks(
        {{&ShowCodePartChk, "ShowCodePartChk", "اظهار الرمز"}, {&ShowNamePartChk, "ShowNamePartChk", "اظهار الاسم"}});
    ShowCodePartChk.OnClick = [this] { WriteData(); };
    ShowNamePartChk.OnClick = [this] { WriteData(); };
}

bool TpmrCodeNameCellPropsForm::Support(const TpmrLayout* Layout) {
    // The cast also accepts descendants of the layout class, and a null layout answers false.
    return dynamic_cast<const TpmrCodeNameLayout*>(Layout) != nullptr;
}

void TpmrCodeNameCellPropsForm::ReadData() {
    ShowCodePartChk.SetChecked(Cell()->GetShowCodePart());
    ShowNamePartChk.SetChecked(Cell()->GetShowNamePart());
}

void TpmrCodeNameCellPropsForm::WriteData() {
    // Stops clicks raised while the boxes are being filled from writing back.
    if (Locked()) return;
    Cell()->SetShowCodePart(ShowCodePartChk.Checked());
    Cell()->SetShowNamePart(ShowNamePartChk.Checked());
    pmrCellProps::UpdateView(Cell()->Report(), Cell());
}
