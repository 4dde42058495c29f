/*
 * Edits whether a cell shows the corresponding date and which date format it uses. Both controls
 * share one handler that stores the two values together and repaints the cell.
 */
#include "framework/designers/pmrDateCellProps.h"

#include "framework/designers/pmrCellProps.h"

#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrNodes.h"

TpmrDateCellPropsForm::TpmrDateCellPropsForm() {
    using pmrCellProps::FrameWidth;
    SetName("pmrDateCellPropsForm");
    SetCaption(prmLangs::_("تاريخ"));
    SetBounds(0, 0, FrameWidth, 100);
    pmrCellProps::TPropsLayout rows(this, FrameWidth);
    rows.Checks({{&AlterDateChk, "AlterDateChk", "التاريخ الموافق"}});
    rows.Edit(DateFormatsBox, "DateFormatsBox", "التنسيق");
    const auto write = [this] { WriteData(); };
    AlterDateChk.OnClick = write;
    DateFormatsBox.OnClick = write;
    // The format can be picked or typed, so the box reports both clicks and changes.
    DateFormatsBox.OnChange = write;
}

bool TpmrDateCellPropsForm::Support(const TpmrLayout* Layout) {
    // Descendants of the date-time layout pass as well; null does not.
    return dynamic_cast<const TpmrDateTimeLayout*>(Layout) != nullptr;
}

void TpmrDateCellPropsForm::ReadData() {
    AlterDateChk.SetChecked(Cell()->GetAlterDate());
    DateFormatsBox.SetText(Cell()->DateFormat());
}

void TpmrDateCellPropsForm::WriteData() {
    // Keeps ReadData's own filling of the box from storing a half-read page.
    if (Locked()) return;
    TpmrDesignCell& cell = *Cell();
    cell.SetAlterDate(AlterDateChk.Checked());
    cell.SetDateFormat(DateFormatsBox.Text());
    pmrCellProps::UpdateView(cell.Report(), &cell);
}
