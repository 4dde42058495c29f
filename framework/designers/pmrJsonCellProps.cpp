#include "framework/designers/pmrJsonCellProps.h"

#include "framework/designers/pmrCellProps.h"

#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrNodes.h"

TpmrJsonCellPropsForm::TpmrJsonCellPropsForm() {
    using pmrCellProps::FrameWidth;
    SetName("pmrJsonCellPropsForm");
    SetCaption(prmLangs::_("بيانات"));
    SetBounds(0, 0, FrameWidth, 100);
    pmrCellProps::TPropsLayout rows(this, FrameWidth);
    rows.Edit(FieldNameEdit, "FieldNameEdit", "اسم الحقل");
    rows.Checks(
        {{&JsonValuesChk, "JsonValuesChk", "اظهار القيم"}, {&JsonSingleLineChk, "JsonSingleLineChk", "سطر واحد"}});
    const auto write = [this] { WriteData(); };
    FieldNameEdit.OnChange = write;
    JsonValuesChk.OnClick = write;
    JsonSingleLineChk.OnClick = write;
}

bool TpmrJsonCellPropsForm::Support(const TpmrLayout* Layout) {
    return dynamic_cast<const TpmrJsonLayout*>(Layout) != nullptr;
}

void TpmrJsonCellPropsForm::ReadData() {
    const TpmrDesignCell& cell = *Cell();
    FieldNameEdit.SetText(cell.GetFieldName());
    JsonValuesChk.SetChecked(cell.GetJsonValues());
    JsonSingleLineChk.SetChecked(cell.GetJsonSingleLine());
}

void TpmrJsonCellPropsForm::WriteData() {
    if (Locked()) return;
    TpmrDesignCell& cell = *Cell();
    cell.SetFieldName(FieldNameEdit.Text());
    cell.SetJsonValues(JsonValuesChk.Checked());
    cell.SetJsonSingleLine(JsonSingleLineChk.Checked());
    pmrCellProps::UpdateView(cell.Report(), &cell);
}
