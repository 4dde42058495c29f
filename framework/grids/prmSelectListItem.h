#pragma once

// The pick dialog over a list of choices (TprmListItems): the items in a grid
// numbered from 1 by their position in the list, a find field below that
// filters them word by word as the user types (a leading Arabic article of a
// word ignored), Enter or a double click picks the highlighted row. Page Up,
// Page Down, Up and Down move the highlight while the focus stays in the find
// field. The combo box and the list edit browse through DoSelectListItem.

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/grids/prmColumns.h"

#include <memory>
#include <string>

// The dialog's grid: a double click confirms.
class TprmSelectListItemGrid : public TprmBasicGrid {
public:
    std::string ClassName() const override { return "TprmSelectListItemGrid"; }
    std::function<void()> OnDblClick;
    void DblClick() override;
};

class TprmSelectListItemForm : public TprmForm {
public:
    TprmSelectListItemForm();
    ~TprmSelectListItemForm() override;
    std::string ClassName() const override { return "TprmSelectListItemForm"; }

    // The list to choose from; read, never changed, not owned.
    void SetItems(const TprmListItems* Items) { FItems = Items; }
    TprmSelectListItemGrid& ItemsGrid() const { return *FItemsGrid; }
    TprmEdit& FindEdit() const { return *FFindEdit; }
    TprmIntegerColumn& IDCol() const { return *FIDCol; }
    TprmDataColumn& NameCol() const { return *FNameCol; }

    // The rows again: every item whose text holds each word of the find text.
    void Reload();
    // The highlighted row's position in the list (0-based); -1 with no rows.
    Integer DataIndex();
    // Enter confirms, Escape cancels; the four row keys move the grid.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

private:
    const TprmListItems* FItems = nullptr;
    std::unique_ptr<TprmSelectListItemGrid> FItemsGrid;
    std::unique_ptr<TprmEdit> FFindEdit;
    TprmIntegerColumn* FIDCol = nullptr;
    TprmDataColumn* FNameCol = nullptr;
};

namespace prmSelectListItem {
// Shows the dialog over Items, filtered by Text when it is not empty. On OK,
// Index becomes the chosen item's position (-1 when nothing was listed) and
// the answer is true; on cancel Index is left as it was.
bool DoSelectListItem(const TprmListItems& Items, const std::string& Text, Integer& Index);
} // namespace prmSelectListItem
