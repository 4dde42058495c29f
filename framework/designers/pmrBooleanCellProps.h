#pragma once

// The Boolean page of a cell's properties: the texts of true and false.
// The edits have no change event: the texts are written when the properties
// window hides.

#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsEdit.h"

class TpmrBooleanCellPropsForm : public TpmrCellForm {
public:
    TpmrBooleanCellPropsForm();
    std::string ClassName() const override { return "TpmrBooleanCellPropsForm"; }
    static bool Support(const TpmrLayout* Layout);

    void ReadData() override;
    void WriteData() override;

    TprmEdit TrueTextEdit;
    TprmEdit FalseTextEdit;
};
