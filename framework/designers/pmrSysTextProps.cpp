/*
 * Edits a system text cell through one memo: ReadData fills it from the cell, and each change goes
 * back through WriteData, which also updates the report's view.
 */
#include "framework/designers/pmrSysTextProps.h"

#include "framework/designers/pmrCellProps.h"

#include "framework/reports/pmrNodes.h"

TpmrSysTextPropsForm::TpmrSysTextPropsForm() {
    SetName("pmrSysTextPropsForm");
    SetBounds(0, 0, pmrCellProps::FrameWidth, 200);
    pmrCellProps::Place(TextEdit, this, "TextEdit", 0, 0, pmrCellProps::FrameWidth, 200);
    TextEdit.SetAlign(alClient);
    TextEdit.OnChange = [this] { WriteData(); };
}

bool TpmrSysTextPropsForm::Support(const TpmrLayout* Layout) {
    return dynamic_cast<const TpmrSysTextLayout*>(Layout) != nullptr;
}

void TpmrSysTextPropsForm::ReadData() {
    TextEdit.SetText(Cell()->GetText());
}

void TpmrSysTextPropsForm::WriteData() {
    // Filling the memo under the lock therefore writes nothing back.
    if (Locked()) return;
    Cell()->SetText(TextEdit.Text());
    pmrCellProps::UpdateView(Cell()->Report(), Cell());
}
