/*
 * Builds the barcode page of a cell's properties and moves values between its controls and the
 * current design cell. The constructor lays out the rows and points the controls' events at
 * WriteData; ReadData loads the controls from the cell. There is no apply step: one change writes
 * the whole page back and refreshes the report's view.
 */
#include "framework/designers/pmrBarcodeProps.h"

#include "framework/designers/pmrCellProps.h"

#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmBarcodes.h"

TpmrBarcodePropsForm::TpmrBarcodePropsForm() {
    using pmrCellProps::FrameWidth;
    SetName("pmrBarcodePropsForm");
    SetCaption(prmLangs::_("باركود"));
    SetBounds(0, 0, FrameWidth, 240);
    pmrCellProps::TPropsLayout rows(this, FrameWidth);
    rows.Edit(BarcodeTypeBox, "BarcodeTypeBox", "نوع الباركود");
    // The tag is the position in BarcodeTypeNames, and WriteData casts it straight to
    // TBarCodeType, so names and enum must keep one order: the item at index 3 is stored as
    // TBarCodeType(3).
    for (size_t i = 0; i < BarcodeTypeNames.size(); ++i) {
        const std::string name(BarcodeTypeNames[i]);
        BarcodeTypeBox.Items()->Add(name, name, Int64(i));
    }
    rows.Edit(BarWidthEdit, "BarWidthEdit", "عرض البار");
    BarWidthEdit.SetMax(1000);
    rows.Checks({{&ShowCodeChk, "ShowCodeChk", "إظهار النص"}, {&CenterChk, "CenterChk", "توسيط"}});
    rows.Checks({{&TallBarsAboveChk, "TallBarsAboveChk", "إطالة الأعمدة من الاعلى"}});
    rows.Checks({{&TallBarsBelowChk, "TallBarsBelowChk", "إطالة الأعمدة من الاسفل"}});
    rows.Checks({{&AddCheckCharChk, "AddCheckCharChk", "إضافة محرف التحقق"}});

    // Set after the list and the maximum, so building the page cannot call WriteData.
    const auto write = [this] { WriteData(); };
    BarcodeTypeBox.OnClick = write;
    BarWidthEdit.OnChange = write;
    for (TprmCheckBox* check : {&ShowCodeChk, &CenterChk, &TallBarsAboveChk, &TallBarsBelowChk, &AddCheckCharChk})
        check->OnClick = write;
}

void TpmrBarcodePropsForm::ReadData() {
    const TpmrDesignCell& cell = *Cell();
    BarcodeTypeBox.SetSelectedTag(Int64(cell.GetBarType()));
    BarWidthEdit.SetPosition(cell.GetBarWidth());
    ShowCodeChk.SetChecked(cell.GetBarShowCode());
    CenterChk.SetChecked(cell.GetBarCenter());
    TallBarsAboveChk.SetChecked(cell.GetBarTallBarsAbove());
    TallBarsBelowChk.SetChecked(cell.GetBarTallBarsBelow());
    AddCheckCharChk.SetChecked(cell.GetAddCheckChar());
}

void TpmrBarcodePropsForm::WriteData() {
    // A write stores all seven values, so one let through while the controls are half loaded would
    // put stale ones into the cell.
    if (Locked()) return;
    TpmrDesignCell& cell = *Cell();
    // With no type selected the index is negative and the cell keeps its type.
    if (BarcodeTypeBox.ItemIndex() >= 0) cell.SetBarType(TBarCodeType(BarcodeTypeBox.SelectedTag()));
    cell.SetBarWidth(BarWidthEdit.Position());
    cell.SetBarShowCode(ShowCodeChk.Checked());
    cell.SetBarCenter(CenterChk.Checked());
    cell.SetBarTallBarsAbove(TallBarsAboveChk.Checked());
    cell.SetBarTallBarsBelow(TallBarsBelowChk.Checked());
    cell.SetAddCheckChar(AddCheckCharChk.Checked());
    pmrCellProps::UpdateView(cell.Report(), &cell);
}
