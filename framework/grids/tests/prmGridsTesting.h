#pragma once

// A grid for the tests: rows area of a chosen width, and a record of the
// hooks it was called through.

#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkForms.h"

#include <memory>
#include <string>
#include <vector>

namespace prmGridsTesting {

class TTestGrid : public TprmCustomGrid {
public:
    Integer RowsWidth = 800;
    std::vector<Integer> PastedRows;
    std::vector<std::string> Calls;

    TRect RowsRect() override { return {0, 0, RowsWidth, 200}; }

protected:
    void DoPasteRows(const std::vector<Integer>& Rows) override { PastedRows = Rows; }
    void DoRowChanged(Integer OldRow, Integer NewRow) override {
        Calls.push_back("RowChanged " + std::to_string(OldRow) + ">" + std::to_string(NewRow));
    }
    void DoModified() override { Calls.push_back("Modified"); }
};

// A grid with string columns "Code", "Name" and "Amount" (titles as names).
inline std::unique_ptr<TTestGrid> MakeGrid(Integer Columns = 3) {
    tkForms::EnsureApplication();
    auto grid = rtl::New<TTestGrid>();
    const char* names[] = {"Code", "Name", "Amount", "Note", "Extra", "More", "Last", "Eighth"};
    for (Integer i = 0; i < Columns; ++i)
        TprmCustomColumn::AutoCreate<TprmStdColumn>(grid.get(), names[i], names[i], 100, "");
    return grid;
}

// Writes the texts into rows from 0 on, one text per visible column, inside an update.
inline void Fill(TprmCustomGrid& Grid, const std::vector<std::vector<std::string>>& Rows) {
    Grid.BeginUpdate();
    for (size_t i = 0; i < Rows.size(); ++i) {
        Grid.SetActiveRow(static_cast<Integer>(i));
        for (size_t col = 0; col < Rows[i].size(); ++col)
            Grid.GetVisibleColumns().Column(static_cast<Integer>(col))->SetAsString(Rows[i][col]);
    }
    Grid.EndUpdate();
}

} // namespace prmGridsTesting
