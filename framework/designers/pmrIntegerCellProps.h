#pragma once

// The number page of a cell's properties: totals, absolute, size, inverse and
// percentage of the value, and the colours of positive and negative values.
// For the integer layouts and their descendants.

#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/prmCtrlsToggles.h"

class TpmrIntegerCellPropsForm : public TpmrCellForm {
public:
    TpmrIntegerCellPropsForm();
    std::string ClassName() const override { return "TpmrIntegerCellPropsForm"; }
    static bool Support(const TpmrLayout* Layout);

    void ReadData() override;
    void WriteData() override;

    TprmCheckBox AppendTotalsChk;
    TprmCheckBox IsAbsoluteChk;
    TprmCheckBox IsSizeChk;
    TprmCheckBox IsInverseChk;
    TprmCheckBox IsPercentChk;
    TprmColorCombobox PositiveColorBox;
    TprmColorCombobox NegativeColorBox;
};
