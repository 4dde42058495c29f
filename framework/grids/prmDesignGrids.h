#pragma once

// The grid designer: the grid's columns that are not Hidden, one row each
// (title, visible mark, caption, width), which the user reorders by moving
// rows and marks visible with a click or the space bar, and the grid's row
// count, return columns, grid lines, colours, column fitting and vertical
// movement. The rows are a working copy: Apply (or OK) writes them into the
// grid, Revert reloads them. The column dialog and the calculated-column
// list write to the grid at once when they close with OK, and the designer
// reloads after them.

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmDesignColumns.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The designer's list of columns: a double click and the keys are handed to
// the form.
class TDesignGridsGrid : public TprmGrid {
public:
    std::string ClassName() const override { return "TDesignGridsGrid"; }
    std::function<void()> OnDblClick;
    std::function<void(Word& Key, TShiftState Shift)> OnKeyDown;
    void DblClick() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
};

class TDesignGridsForm : public TprmGridDialog {
public:
    TDesignGridsForm();
    ~TDesignGridsForm() override;
    std::string ClassName() const override { return "TDesignGridsForm"; }

    // The grid designed; not owned.
    TprmCustomGrid* Grid() const { return FGrid; }
    void SetGrid(TprmCustomGrid* Value) { FGrid = Value; }
    // The designed grid's columns in the order of the rows at the last Revert.
    const TprmColumnsList& ListedColumns() const { return *FColumns; }

    void Revert();
    // Row count and return columns that are no number keep the grid's values.
    void Apply();
    // The column dialog for the cursor row's column; on OK the grid's
    // calculated columns are made again and the designer reloads.
    void ColumnsProperty();
    // The calculated-column list; on OK as ColumnsProperty.
    void CalcColumnsBtnClick();
    // Inverts the visible mark of a row (directly on its cell).
    void ToggleVisible(Integer Row);

    TDesignGridsGrid* ColumnsGrid = nullptr;
    TprmStdColumn* ColumnCol = nullptr;
    TprmBooleanColumn* IsVisibleCol = nullptr;
    TprmStdColumn* CaptionCol = nullptr;
    TprmStdColumn* WidthCol = nullptr;
    TprmColorCombobox* OddColorBox = nullptr;
    TprmColorCombobox* EvenColorBox = nullptr;
    TprmEdit* RowsEdit = nullptr;
    TprmEdit* ReturnColumnsEdit = nullptr;
    TprmComboBox* GridLinesBox = nullptr;
    TprmCheckBox* FullWidthChk = nullptr;
    TprmCheckBox* MoveVerticalChk = nullptr;
    TprmButton* CalcColumnsBtn = nullptr;
    TprmButton* ColumnPropertyBtn = nullptr;
    TprmButton* ApplyBtn = nullptr;
    TprmButton* RevertBtn = nullptr;

protected:
    std::vector<std::pair<TControl*, TRect>> Places() override;
    void DoLanguageChanged(const TprmLanguageInfo& Info) override;

private:
    TprmButton* AddButton(const std::string& Name, const std::string& Caption, std::function<void()> Click);
    void LoadGridLines();
    TprmCustomColumn* RowColumn(Integer Row);

    TprmCustomGrid* FGrid = nullptr;
    std::unique_ptr<TprmColumnsList> FColumns;
};

namespace prmDesignGrids {
// Revert, shown modally, Apply on OK; whether it closed with OK. A grid's
// ShowProperty opens it (installed when the library loads).
bool DesignGrid(TprmCustomGrid* Grid);
// The calculated-column list the designer opens (installed by its unit);
// without one the button does nothing.
using TEditCalcItems = std::function<bool(TprmCustomGrid* Grid)>;
void SetEditCalcItems(TEditCalcItems Handler);
} // namespace prmDesignGrids
