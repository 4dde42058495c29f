#pragma once

// The table that gives material groups their descriptor group (unit
// stcGrids): rows of (material group, descriptor group) kept in the
// Registry under section "ElmDscGroups", data 0, one entry per material
// group named by its id in decimal and valued by the group's id. The
// accounting module keeps its book accounts' groups in the same section:
// this grid shows and replaces the entries of material groups only.
//
// Main thread only; the statements run on the session's transaction.

#include "modules/stock/controls/stcCtrls.h"
#include "modules/stock/grids/stcGridsCols.h"

#include "core/screens/vqeDscControls.h"

#include <string>

class TvqeSession;

class TstcMatDscGroupsGrid : public TstcGrid {
public:
    std::string ClassName() const override { return "TstcMatDscGroupsGrid"; }

    // The rows again from the Registry: one per entry whose name is a
    // material group, in the entries' order, with the group's code and name
    // and the descriptor group's name (empty for a group that is gone).
    void ReadData();
    // The entries of material groups deleted, then one per row holding both
    // a material group and a descriptor group, in row order; all in one
    // transaction of the session (a failure rolls it back and raises).
    void WriteData();

    // The session the grid reads and writes; the current one when not set.
    TvqeSession* Session() const;
    void SetSession(TvqeSession* Value) { FSession = Value; }

    TMaterialsCol* MaterialCol = nullptr;
    TvqeDscGroupsCol* DscGroupCol = nullptr;

protected:
    void CreateColumns() override;

private:
    TvqeSession* FSession = nullptr;
};
