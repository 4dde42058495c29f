#pragma once

// The formula designer (unit prmDesignFormula): formulas are built, not
// typed. The user picks variables from a filtered list, adds literal
// values, chooses the operator in front of each operand and raises or
// lowers an operand's nesting level (its parentheses). The dialog edits a
// private copy; EditFormula copies it back only when the user applies it.
// EditFormula is installed as the framework formula edit's designer
// (prmFormulaEditor) when the library loads.

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/controls/prmCtrlsPathEdits.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TprmFormula;
class TprmFormulaItem;

namespace prmDesignFormula {
// The caption centred in a list box's header strip.
void PaintCaption(TCanvas& Canvas, const TRect& Rect, const std::string& Caption);
} // namespace prmDesignFormula

// A list box of the designer: its caption shows in its header strip.
template <typename TListBox> class TDesignFormulaCaptionedList : public TListBox {
public:
    TDesignFormulaCaptionedList() { this->SetShowHeader(true); }
    std::string Caption;

protected:
    void PaintHeader(const TRect& Rect) override { prmDesignFormula::PaintCaption(*this->Canvas(), Rect, Caption); }
};

// The variables: a double click or the space bar adds the selected one.
class TDesignFormulaVarList : public TDesignFormulaCaptionedList<TprmListBox> {
public:
    std::string ClassName() const override { return "TDesignFormulaVarList"; }
    std::function<void()> OnAddVariable;
    void DblClick() override;
    void KeyPress(std::string& Text) override;
};

// The operands: Delete without a shift key deletes the selected one.
class TDesignFormulaItemList : public TDesignFormulaCaptionedList<TprmFormulaListBox> {
public:
    std::string ClassName() const override { return "TDesignFormulaItemList"; }
    std::function<void()> OnDeleteItem;
    void KeyDown(Word& Key, TShiftState Shift) override;
};

class TDesignFormulaForm : public TprmForm {
public:
    // Right to left, centred, keys previewed; the formula made empty.
    TDesignFormulaForm();
    ~TDesignFormulaForm() override;
    std::string ClassName() const override { return "TDesignFormulaForm"; }

    // The form's own formula (owned by the form).
    TprmFormula* GetFormula() const { return FFormula.get(); }

    // The variables whose caption holds the filter text (case counts).
    void LoadVariables();
    // The formula's operands, one line each at their level; the selection
    // kept, else the last line; then ShowFormula.
    void LoadData();
    // The readable text into FormulaEdit.
    void ShowFormula();
    // The selected variable appended as an operand.
    void RegisterSelectedVariable();
    // Asks for a literal ("ادخل القيمة", from "0"); a confirmed non-empty one is appended.
    void AddValueBtnClick();
    // The operator in the button's Tag for the selected operand.
    void opAddBtnClick(TprmButton* Sender);
    void opAddLevelBtnClick();
    void opSubLevelBtnClick();
    void ExchangeUpBtnClick();
    void ExchangeDownBtnClick();
    // Deletes the selected operand and selects the line before it.
    void DeleteItem();

    // Outside List: Enter adds the selected variable (and goes on), Up and
    // Down move through the variables.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

    TprmEdit* FilterEdit = nullptr;
    TDesignFormulaVarList* VarListBox = nullptr;
    TDesignFormulaItemList* List = nullptr;
    TprmButton* opAddBtn = nullptr;
    TprmButton* opSubBtn = nullptr;
    TprmButton* opMulBtn = nullptr;
    TprmButton* opDivBtn = nullptr;
    TprmButton* opModBtn = nullptr;
    TprmButton* opAddLevelBtn = nullptr;
    TprmButton* opSubLevelBtn = nullptr;
    TprmButton* AddValueBtn = nullptr;
    TprmButton* ExchangeUpBtn = nullptr;
    TprmButton* ExchangeDownBtn = nullptr;
    TprmButton* DeleteItemBtn = nullptr;
    TprmEdit* FormulaEdit = nullptr;
    TprmImageButton* ApplyBtn = nullptr;
    TprmCloseBtn* CloseBtn = nullptr;

protected:
    // LoadVariables, once the form shows.
    void DoShow() override;
    // The controls mirror with the form's direction.
    void BiDiModeChanged() override;

private:
    template <typename T> T* Own(std::unique_ptr<T> Control, const std::string& Name);
    TprmButton* AddButton(const std::string& Name, TSignKind Sign, const std::string& Caption,
                          std::function<void()> Click);
    void Arrange();
    TprmFormulaItem* SelectedItem() const;

    std::unique_ptr<TprmFormula> FFormula;
    std::vector<std::unique_ptr<TControl>> FControls;
};

namespace prmDesignFormula {
// Edits a copy of Formula in the designer, shown modally; when applied the
// copy goes back into Formula and the answer is true.
bool EditFormula(TprmFormula& Formula);
} // namespace prmDesignFormula
