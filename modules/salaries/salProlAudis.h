#pragma once

// The audit log of one payroll ("العمليات", unit salProlAudis): every recorded
// action on it with its header as it stood then, read-only. Main thread only.

#include "modules/salaries/salDBCtrls.h"
#include "modules/salaries/salGrids.h"

#include <memory>
#include <string>

namespace salProlAudis {

// Shows the audit log of the payroll vID; true for OK.
bool DoShowProlAudits(Int64 vID);

} // namespace salProlAudis

class TProlAuditsGrid : public TsalForm {
public:
    TProlAuditsGrid();
    ~TProlAuditsGrid() override;
    std::string ClassName() const override { return "TProlAuditsGrid"; }

    // Reads the rows of the payroll vID and widens the dialog to the grid.
    void Init(Int64 vID);
    TsalProlAuditsGrid& ProlAuditsGrid() { return *FGrid; }

private:
    std::unique_ptr<TsalProlAuditsGrid> FGrid;
};
