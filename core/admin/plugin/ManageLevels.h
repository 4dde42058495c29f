#pragma once

// The levels manager: the access levels ("Levels") users and records carry,
// added, renamed, deleted and put in order (the order is written when the
// window closes).

#include "core/screens/vqeDBCtrls.h"
#include "core/users/vqCtrls.h"

#include "framework/grids/prmTypedColumns.h"

#include "platform/toolkit/tkToolbars.h"

#include <functional>
#include <memory>
#include <string>

class TManageLevelsGrid : public TvqGrid {
public:
    std::string ClassName() const override { return "TManageLevelsGrid"; }
    std::function<void()> OnDblClickProc;

    TprmIntegerColumn* IDCol = nullptr;
    TprmStringColumn* NameCol = nullptr;

protected:
    void CreateColumns() override;
    void DblClick() override;
};

class TManageLevelsForm : public TvqeForm {
public:
    TManageLevelsForm();
    ~TManageLevelsForm() override;
    std::string ClassName() const override { return "TManageLevelsForm"; }

    bool Modified() const { return FModified; }

    // The rows again from the session's levels, reloaded.
    void Reload();
    void FindEditChange() { Reload(); }
    // Asks a name ("messages->msgEnterName") and adds the level.
    void NewItem();
    // Asks the current row's new name ("messages->msgEditLevel"); nothing for id 0.
    void EditItem();
    // Deletes the current row's level at once; nothing for id 0.
    void DeleteItem();
    // Stores vName as the name of level vID, or as a new level for 0, in
    // one transaction; true when stored. Errors are rolled back and raised.
    bool UpdateLevelName(Integer vID, const std::string& vName);
    // Numbers every level 1, 2, 3 ... in the grid's order; then the session's
    // levels are read again.
    void UpdateNumbers();
    // Writes the order when levels were added or deleted or rows moved.
    bool CloseQuery() override;

protected:
    // The window keeps its own caption over the menu entry's.
    void DoParamsUpdated() override;

private:
    std::unique_ptr<TManageLevelsGrid> FGrid;

public:
    TManageLevelsGrid& Grid;
    TTBXToolbar Toolbar;
    TTBXItem* NewItemMnu = nullptr;
    TTBXItem* EditItemMnu = nullptr;
    TTBXItem* DeleteItemMnu = nullptr;

private:
    bool FModified = false;
};
