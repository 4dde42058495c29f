#pragma once

// The currency page of a cell's properties: currency name, code and sign,
// balance wording, auto-hide, the currency format and its text, rounding.
// For the currency and double layouts and their descendants.

#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/prmCtrlsToggles.h"

class TpmrCurrencyCellPropsForm : public TpmrCellForm {
public:
    TpmrCurrencyCellPropsForm();
    std::string ClassName() const override { return "TpmrCurrencyCellPropsForm"; }
    static bool Support(const TpmrLayout* Layout);

    void ReadData() override;
    void WriteData() override;

    TprmCheckBox AddCurrNameChk;
    TprmCheckBox AddCurrCodeChk;
    TprmCheckBox AddCurrCharChk;
    TprmCheckBox BalanceFormChk;
    TprmCheckBox AutoHideChk;
    TprmCurrencyFormatComboBox CurrencyFormatComboBox;
    TprmCurrencyFormatStrComboBox CurrencyFormatStrComboBox;
    TprmEdit RoundTextEdit;
};
