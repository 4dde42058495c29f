#include "framework/designers/pmrIntegerCellProps.h"

#include "framework/designers/pmrCellProps.h"

#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrNodes.h"

TpmrIntegerCellPropsForm::TpmrIntegerCellPropsForm() {
    using pmrCellProps::FrameWidth;
    SetName("pmrIntegerCellPropsForm");
    SetCaption(prmLangs::_("رقم"));
    SetBounds(0, 0, FrameWidth, 200);
    pmrCellProps::TPropsLayout rows(this, FrameWidth);
    rows.Checks(
        {{&AppendTotalsChk, "AppendTotalsChk", "تجميع قيمة الخلية"}, {&IsAbsoluteChk, "IsAbsoluteChk", "مطلقة"}});
    rows.Checks({{&IsSizeChk, "IsSizeChk", "حجم"}, {&IsInverseChk, "IsInverseChk", "عكس القيمة"}});
    rows.Checks({{&IsPercentChk, "IsPercentChk", "نسبة من الاجمالي"}});
    rows.Edit(PositiveColorBox, "PositiveColorBox", "لون القيمة الموجبة", 120);
    pmrCellProps::PrepareColorBox(PositiveColorBox);
    rows.Edit(NegativeColorBox, "NegativeColorBox", "لون القيمة السالبة", 120);
    pmrCellProps::PrepareColorBox(NegativeColorBox);

    const auto write = [this] { WriteData(); };
    for (TprmCheckBox* check : {&AppendTotalsChk, &IsAbsoluteChk, &IsSizeChk, &IsInverseChk, &IsPercentChk})
        check->OnClick = write;
    PositiveColorBox.OnClick = write;
    NegativeColorBox.OnClick = write;
}

bool TpmrIntegerCellPropsForm::Support(const TpmrLayout* Layout) {
    return dynamic_cast<const TpmrIntegerLayout*>(Layout) != nullptr;
}

void TpmrIntegerCellPropsForm::ReadData() {
    const TpmrDesignCell& cell = *Cell();
    AppendTotalsChk.SetChecked(cell.AppendTotals());
    IsAbsoluteChk.SetChecked(cell.GetIsAbsolute());
    IsSizeChk.SetChecked(cell.GetIsSize());
    IsInverseChk.SetChecked(cell.GetIsInverse());
    IsPercentChk.SetChecked(cell.GetIsPercent());
    PositiveColorBox.SetSelectedColor(cell.GetPositiveColor());
    NegativeColorBox.SetSelectedColor(cell.GetNegativeColor());
}

void TpmrIntegerCellPropsForm::WriteData() {
    if (Locked()) return;
    TpmrDesignCell& cell = *Cell();
    cell.SetAppendTotals(AppendTotalsChk.Checked());
    cell.SetIsAbsolute(IsAbsoluteChk.Checked());
    cell.SetIsSize(IsSizeChk.Checked());
    cell.SetIsInverse(IsInverseChk.Checked());
    cell.SetIsPercent(IsPercentChk.Checked());
    cell.SetPositiveColor(PositiveColorBox.SelectedColor());
    cell.SetNegativeColor(NegativeColorBox.SelectedColor());
    pmrCellProps::UpdateView(cell.Report(), &cell);
}
