#pragma once

// The list of a grid's calculated columns: one row per item (caption, the
// formula's readable text, and hidden, the formula's object text), reordered
// by moving rows, added and edited through the item editor, deleted with the
// close sign. The rows are a copy: OK rebuilds the grid's items from them in
// row order; Close discards them.

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmDesignColumns.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The item rows: a double click edits.
class TprmGridCalcItemsGrid : public TprmGrid {
public:
    std::string ClassName() const override { return "TprmGridCalcItemsGrid"; }
    std::function<void()> OnDblClick;
    void DblClick() override;
};

class TprmGridCalcItemsForm : public TprmGridDialog {
public:
    TprmGridCalcItemsForm();
    ~TprmGridCalcItemsForm() override;
    std::string ClassName() const override { return "TprmGridCalcItemsForm"; }

    TprmCustomGrid* Grid() const { return FGrid; }
    void SetGrid(TprmCustomGrid* Value) { FGrid = Value; }

    // The grid's items, in order.
    void Revert();
    // Writes the row at Position (made when new).
    void RegisterItem(Integer Position, const std::string& Caption, const std::string& Formula);
    // The item editor for a new item, appended on OK.
    void NewItem();
    // The item editor for the cursor row (a new item when there are none).
    void EditItem();
    // Deletes the cursor row; nothing without rows.
    void DeleteItem();
    // The grid's items again from the rows, in row order (its columns are not
    // made here).
    void Apply();

    TprmGridCalcItemsGrid* ItemsGrid = nullptr;
    TprmStdColumn* CaptionCol = nullptr;
    TprmStdColumn* FormulaCol = nullptr;
    TprmStringColumn* FormulaNameCol = nullptr;
    TprmButton* DeleteItemBtn = nullptr;   // adds an item (the plus sign)
    TprmButton* prmImageButton1 = nullptr; // deletes one (the close sign)

protected:
    std::vector<std::pair<TControl*, TRect>> Places() override;

private:
    // The captions of every row but Except.
    std::vector<std::string> CaptionsBut(Integer Except);

    TprmCustomGrid* FGrid = nullptr;
};

namespace prmGridCalcItems {
// Revert, shown modally, Apply on OK; whether it closed with OK (the caller
// then makes the grid's calculated columns again). The grid designer opens it
// (installed when the library loads).
bool EditCalcItems(TprmCustomGrid* Grid);
} // namespace prmGridCalcItems
