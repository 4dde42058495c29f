#pragma once

// The group-by dialog: the design cells of the section of the cell a user
// runs the group-by command on, one grid row each with a box to tick; the
// rows can be moved to set the order. DoGetGroupByList shows it and answers
// the ticked cells in the rows' order, by which the report merges its rows
// (TpmrCustomReport::GroupBy).
//
// Main thread only.

#include "framework/reports/pmrForms.h"

#include "framework/grids/prmColumns.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>

// The design cells the dialog answers, borrowed from the report.
using TpmrDesignCellList = TkvrDesignCellList;

class TpmrGroupByForm : public TpmrForm {
public:
    TpmrGroupByForm();
    ~TpmrGroupByForm() override;
    std::string ClassName() const override { return "TpmrGroupByForm"; }

    TkvrCell* Cell() const { return FCell; }
    // The cell's design cell, its section and its report; nullptr where missing.
    TpmrDesignCell* DesignCell() const;
    TpmrSection* Section() const;
    TpmrCustomReport* Report() const;

    // Stores the cell and writes one row per design cell of its section, in
    // order: the design cell as the row's data, its display text as the
    // caption, unticked.
    void LoadFromCell(TkvrCell* ACell);
    // A new list of the ticked rows' design cells in the grid's row order.
    std::unique_ptr<TpmrDesignCellList> GroupByList() const;

    TprmBasicGrid& CellsGrid() const { return *FCellsGrid; }
    TprmBooleanColumn& SelectCol() const { return *FSelectCol; }
    TprmStringColumn& CaptionCol() const { return *FCaptionCol; }
    TButton OkBtn;
    TButton CloseBtn;

protected:
    // OK takes the focus.
    void DoShow() override;

private:
    TkvrCell* FCell = nullptr;
    std::unique_ptr<TprmBasicGrid> FCellsGrid;
    TprmBooleanColumn* FSelectCol = nullptr;
    TprmStringColumn* FCaptionCol = nullptr;
};

namespace pmrGroupBy {
// nullptr for a null cell and when the dialog is cancelled; else the ticked
// design cells (an empty list when none is ticked). The caller owns the list,
// not its cells.
std::unique_ptr<TpmrDesignCellList> DoGetGroupByList(TkvrCell* Cell);
// Tests and scripted runs answer the dialog in place of a user: the hook gets
// the loaded dialog and returns its modal result. Empty: the dialog is shown
// modally. Answers the hook installed before.
using TGroupByAnswer = std::function<Integer(TpmrGroupByForm& Form)>;
TGroupByAnswer SetGroupByAnswer(TGroupByAnswer Hook);
} // namespace pmrGroupBy
