#pragma once

// The formula page of a system formula cell: the formula shown read-only and
// edited in the formula designer over the report's layouts.

#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsPathEdits.h"

class TpmrFormulaCellPropsForm : public TpmrCellForm {
public:
    TpmrFormulaCellPropsForm();
    std::string ClassName() const override { return "TpmrFormulaCellPropsForm"; }
    static bool Support(const TpmrLayout* Layout);

    // The designer's formula is the report's (its variables are the layouts).
    void InitData() override;
    void ReadData() override;
    void WriteData() override;

    TprmFormulaEdit FormulaEdit;
};
