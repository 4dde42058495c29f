#include "framework/designers/pmrFormulaCellProps.h"

#include "framework/designers/pmrCellProps.h"

#include "framework/engines/prmLangs.h"
#include "framework/engines/prmEnginesFormulas.h"
#include "framework/reports/pmrNodes.h"

TpmrFormulaCellPropsForm::TpmrFormulaCellPropsForm() {
    using pmrCellProps::FrameWidth;
    SetName("pmrFormulaCellPropsForm");
    SetCaption(prmLangs::_("معادلة"));
    SetBounds(0, 0, FrameWidth, 60);
    pmrCellProps::TPropsLayout rows(this, FrameWidth);
    rows.Edit(FormulaEdit, "FormulaEdit", "المعادلة", 70);
    FormulaEdit.OnChange = [this] { WriteData(); };
}

bool TpmrFormulaCellPropsForm::Support(const TpmrLayout* Layout) {
    return dynamic_cast<const TpmrSysFormulaLayout*>(Layout) != nullptr;
}

void TpmrFormulaCellPropsForm::InitData() {
    FormulaEdit.OnCreateFormula = [this](TprmFormulaEdit*) -> std::unique_ptr<TprmFormula> {
        TpmrCustomReport* report = Cell() != nullptr ? Cell()->Report() : nullptr;
        return report != nullptr ? report->CreateFormula() : nullptr;
    };
}

void TpmrFormulaCellPropsForm::ReadData() {
    FormulaEdit.SetFormulaText(Cell()->GetFormula());
}

void TpmrFormulaCellPropsForm::WriteData() {
    if (Locked()) return;
    Cell()->SetFormula(FormulaEdit.FormulaText());
    pmrCellProps::UpdateView(Cell()->Report(), Cell());
}
