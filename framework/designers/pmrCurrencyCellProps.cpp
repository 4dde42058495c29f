/*
 * Shows a cell's money settings as check boxes, two format boxes and a rounding text, and writes
 * them back as one group. ReadData copies the cell into the controls, and any click or change
 * afterwards runs WriteData, which stores all eight values and repaints that cell.
 */
#include "framework/designers/pmrCurrencyCellProps.h"

#include "framework/designers/pmrCellProps.h"

#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrNodes.h"

TpmrCurrencyCellPropsForm::TpmrCurrencyCellPropsForm() {
    using pmrCellProps::FrameWidth;
    SetName("pmrCurrencyCellPropsForm");
    SetCaption(prmLangs::_("عملة"));
    SetBounds(0, 0, FrameWidth, 200);
    pmrCellProps::TPropsLayout rows(this, FrameWidth);
    rows.Checks({{&AddCurrNameChk, "AddCurrNameChk", "اضافة اسم العملة"},
                 {&AddCurrCodeChk, "AddCurrCodeChk", "اضافة رمز العملة"}});
    rows.Checks(
        {{&AddCurrCharChk, "AddCurrCharChk", "اضافة محرف العملة"}, {&BalanceFormChk, "BalanceFormChk", "عبارة رصيد"}});
    // A single box gets the whole row, 234 pixels of the 250. The three check rows take 24 each
    // and the three edits 26 each, so the content ends at 8 + 72 + 78 = 158 of the frame's 200.
    rows.Checks({{&AutoHideChk, "AutoHideChk", "اخفاء تلقائي"}});
    rows.Edit(CurrencyFormatComboBox, "CurrencyFormatComboBox", "التنسيق");
    rows.Edit(CurrencyFormatStrComboBox, "CurrencyFormatStrComboBox", "نص التنسيق");
    rows.Edit(RoundTextEdit, "RoundTextEdit", "التقريب");

    const auto write = [this] { WriteData(); };
    for (TprmCheckBox* check : {&AddCurrNameChk, &AddCurrCodeChk, &AddCurrCharChk, &BalanceFormChk, &AutoHideChk})
        check->OnClick = write;
    CurrencyFormatComboBox.OnClick = write;
    CurrencyFormatStrComboBox.OnClick = write;
    // This box takes typed text as well as a picked item, so it writes on both events.
    CurrencyFormatStrComboBox.OnChange = write;
    RoundTextEdit.OnChange = write;
}

bool TpmrCurrencyCellPropsForm::Support(const TpmrLayout* Layout) {
    // Either cast is enough, descendants included; a null layout fails both and gets no page.
    return dynamic_cast<const TpmrCurrencyLayout*>(Layout) != nullptr ||
           dynamic_cast<const TpmrDoubleLayout*>(Layout) != nullptr;
}

void TpmrCurrencyCellPropsForm::ReadData() {
    const TpmrDesignCell& cell = *Cell();
    AddCurrNameChk.SetChecked(cell.GetAddCurrName());
    AddCurrCodeChk.SetChecked(cell.GetAddCurrCode());
    AddCurrCharChk.SetChecked(cell.GetAddCurrChar());
    BalanceFormChk.SetChecked(cell.GetBalanceForm());
    AutoHideChk.SetChecked(cell.GetAutoHide());
    CurrencyFormatComboBox.SetCurrencyFormat(cell.GetCurrencyFormat());
    CurrencyFormatStrComboBox.SetText(cell.GetCurrencyFormatStr());
    RoundTextEdit.SetText(cell.GetRoundText());
}

void TpmrCurrencyCellPropsForm::WriteData() {
    // While the page is locked the controls may be half filled, and writing then would store old
    // values for those not yet read.
    if (Locked()) return;
    TpmrDesignCell& cell = *Cell();
    cell.SetAddCurrName(AddCurrNameChk.Checked());
    cell.SetAddCurrCode(AddCurrCodeChk.Checked());
    cell.SetAddCurrChar(AddCurrCharChk.Checked());
    cell.SetBalanceForm(BalanceFormChk.Checked());
    cell.SetAutoHide(AutoHideChk.Checked());
    cell.SetCurrencyFormat(CurrencyFormatComboBox.CurrencyFormat());
    cell.SetCurrencyFormatStr(CurrencyFormatStrComboBox.Text());
    cell.SetRoundText(RoundTextEdit.Text());
    pmrCellProps::UpdateView(cell.Report(), &cell);
}
