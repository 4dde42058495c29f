#pragma once

// The page of a system text cell: its text in a memo filling the page.

#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsButtons.h"

class TpmrSysTextPropsForm : public TpmrCellForm {
public:
    TpmrSysTextPropsForm();
    std::string ClassName() const override { return "TpmrSysTextPropsForm"; }
    static bool Support(const TpmrLayout* Layout);

    void ReadData() override;
    void WriteData() override;

    TprmMemo TextEdit;
};
