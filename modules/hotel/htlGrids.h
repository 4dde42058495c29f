#pragma once

// The hotel's grids (unit htlGrids).
//
// ThtlEscortsGrid: the escorts of a booking as a JSON grid document, one
// column per descriptor of the hotel options' escorts group (DcgEscorts),
// in ascending descriptor id, bound "_DSC<id>" and titled with the
// descriptor's name; no columns without a group. The columns are made once,
// when the grid makes its columns, on the session's transaction.

#include "core/model/vqeClasses.h"
#include "core/screens/vqeDBCtrls.h"

#include <memory>
#include <string>
#include <vector>

class ThtlEscortsGrid : public TvqeJsonGrid {
public:
    ~ThtlEscortsGrid() override;
    std::string ClassName() const override { return "ThtlEscortsGrid"; }
    // The descriptor columns by descriptor id (nullptr outside the group).
    const std::vector<TprmCustomColumn*>& DscCols() const { return FDscCols; }

protected:
    void InitDBInfo() override;

    std::unique_ptr<TvqeDescriptorsList> FDscList;
    std::vector<TprmCustomColumn*> FDscCols;
};
