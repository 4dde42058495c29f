#pragma once

// The date page of a cell's properties: the corresponding date and the date
// format (free text). For the date-time layouts and their descendants.

#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/prmCtrlsToggles.h"

class TpmrDateCellPropsForm : public TpmrCellForm {
public:
    TpmrDateCellPropsForm();
    std::string ClassName() const override { return "TpmrDateCellPropsForm"; }
    static bool Support(const TpmrLayout* Layout);

    void ReadData() override;
    void WriteData() override;

    TprmCheckBox AlterDateChk;
    TprmDateFormatsCombobox DateFormatsBox;
};
