#pragma once

// The code-and-name page of a cell's properties: which parts are shown.

#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsToggles.h"

class TpmrCodeNameCellPropsForm : public TpmrCellForm {
public:
    TpmrCodeNameCellPropsForm();
    std::string ClassName() const override { return "TpmrCodeNameCellPropsForm"; }
    static bool Support(const TpmrLayout* Layout);

    void ReadData() override;
    void WriteData() override;

    TprmCheckBox ShowCodePartChk;
    TprmCheckBox ShowNamePartChk;
};
