#pragma once

// The editor of one calculated column: its caption and its formula, which
// the formula edit shows as readable text and opens in the formula designer
// over the grid's columns. Confirming needs a caption that no other item
// uses and a formula.

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPathEdits.h"
#include "framework/grids/prmDesignColumns.h"
#include "framework/grids/prmGrids.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TprmEditCalcItemForm : public TprmGridDialog {
public:
    TprmEditCalcItemForm();
    ~TprmEditCalcItemForm() override;
    std::string ClassName() const override { return "TprmEditCalcItemForm"; }

    // The grid whose columns the formula offers; not owned.
    TprmCustomGrid* Grid() const { return FGrid; }
    void SetGrid(TprmCustomGrid* Value) { FGrid = Value; }
    // The captions of the grid's other items (compared ignoring case).
    void SetTakenCaptions(std::vector<std::string> Value) { FTakenCaptions = std::move(Value); }

    TprmEdit* CaptionEdit = nullptr;
    TprmFormulaEdit* FormulaEdit = nullptr;

protected:
    std::vector<std::pair<TControl*, TRect>> Places() override;
    // Closing with OK: "الاسم فارغ" at the caption field for an empty caption,
    // "الاسم مستخدم" for a caption of another item, "المعادلة فارغة" at the
    // formula field for no formula.
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    bool CaptionTaken(const std::string& Caption) const;

    TprmCustomGrid* FGrid = nullptr;
    std::vector<std::string> FTakenCaptions;
};

namespace prmEditCalcItem {
// Shows the editor with the caption and formula; on OK they take the edited
// values and the answer is true. Taken lists the other items' captions.
bool DoEditCalcItem(TprmCustomGrid* Grid, std::string& Caption, std::string& Formula,
                    const std::vector<std::string>& Taken = {});
} // namespace prmEditCalcItem
