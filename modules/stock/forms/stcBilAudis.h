#pragma once

// The audit log of one bill ("العمليات", unit stcBilAudis): every recorded
// action on the bill with the bill's header as it stood then, read-only.
// Main thread only.

#include "modules/stock/controls/stcCtrls.h"
#include "modules/stock/grids/stcGridsBilAudits.h"

#include <memory>
#include <string>

namespace stcBilAudis {

// Shows the audit log of bill vBilID; true for OK.
bool DoShowBilAudits(Int64 vBilID);

} // namespace stcBilAudis

class TstcBilAudisForm : public TstcForm {
public:
    TstcBilAudisForm();
    ~TstcBilAudisForm() override;
    std::string ClassName() const override { return "TstcBilAudisForm"; }

    // Reads the rows of bill vBilID and widens the dialog to the grid.
    void Init(Int64 vBilID);
    TstcBilAuditsGrid& BilAuditsGrid() { return *FGrid; }

private:
    std::unique_ptr<TstcBilAuditsGrid> FGrid;
};
