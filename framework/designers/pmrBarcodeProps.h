#pragma once

// The barcode page of a cell's properties, shown for every cell.

#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsToggles.h"

class TpmrBarcodePropsForm : public TpmrCellForm {
public:
    TpmrBarcodePropsForm();
    std::string ClassName() const override { return "TpmrBarcodePropsForm"; }

    void ReadData() override;
    void WriteData() override;

    // The 15 barcode types (BarcodeTypeNames), each item's tag its ordinal.
    TprmComboBox BarcodeTypeBox;
    TprmSpinEdit BarWidthEdit;
    TprmCheckBox ShowCodeChk;
    TprmCheckBox CenterChk;
    TprmCheckBox TallBarsAboveChk;
    TprmCheckBox TallBarsBelowChk;
    TprmCheckBox AddCheckCharChk;
};
