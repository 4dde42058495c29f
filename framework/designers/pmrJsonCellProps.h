#pragma once

// The data page of a cell's properties: the field shown of a JSON value and
// how it is shown. For the JSON layouts.

#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

class TpmrJsonCellPropsForm : public TpmrCellForm {
public:
    TpmrJsonCellPropsForm();
    std::string ClassName() const override { return "TpmrJsonCellPropsForm"; }
    static bool Support(const TpmrLayout* Layout);

    void ReadData() override;
    void WriteData() override;

    TprmEdit FieldNameEdit;
    TprmCheckBox JsonValuesChk;
    TprmCheckBox JsonSingleLineChk;
};
