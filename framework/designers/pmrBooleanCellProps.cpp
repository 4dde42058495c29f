/*
 * Edits the two texts of a Boolean cell: ReadData loads them, WriteData stores both and refreshes
 * the report's view. No control event is wired here, so a write has to be started from outside the
 * page.
 */
#include "framework/designers/pmrBooleanCellProps.h"

#include "framework/designers/pmrCellProps.h"

#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrNodes.h"

TpmrBooleanCellPropsForm::TpmrBooleanCellPropsForm() {
    using pmrCellProps::FrameWidth;
    SetName("pmrBooleanCellPropsForm");
    SetCaption(prmLangs::_("منطقي"));
    SetBounds(0, 0, FrameWidth, 80);
    pmrCellProps::TPropsLayout rows(this, FrameWidth);
    rows.Edit(TrueTextEdit, "TrueTextEdit", "نص الصحيح");
    rows.Edit(FalseTextEdit, "FalseTextEdit", "نص الخطأ");
}

// Accepts TpmrBooleanLayout and classes derived from it; a null Layout gives false.
bool TpmrBooleanCellPropsForm::Support(const TpmrLayout* Layout) {
    return dynamic_cast<const TpmrBooleanLayout*>(Layout) != nullptr;
}

void TpmrBooleanCellPropsForm::ReadData() {
    TrueTextEdit.SetText(Cell()->GetTrueText());
    FalseTextEdit.SetText(Cell()->GetFalseText());
}

void TpmrBooleanCellPropsForm::WriteData() {
    if (Locked()) return;
    Cell()->SetTrueText(TrueTextEdit.Text());
    Cell()->SetFalseText(FalseTextEdit.Text());
    pmrCellProps::UpdateView(Cell()->Report(), Cell());
}
