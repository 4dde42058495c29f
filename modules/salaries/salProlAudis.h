#pragma once

// The audit log of one payroll ("العمليات", unit salProlAudis): every recorded
// action on it with its header as it stood then, read-only. Main thread only.

#include "modules/salaries/salDBCtrls.h"
#include "modules/salaries/salGrids.h"

#include <string>

namespace salProlAudis {

// Shows the audit log of the payroll vID; true for OK.
bool DoShowProlAudits(Int64 vID);

} // namespace salProlAudis

class TProlAuditsGrid : public TsalAuditsForm<TsalProlAuditsGrid> {
public:
    TProlAuditsGrid() : TsalAuditsForm("salProlAudisForm", "ProlAuditsGrid") {}
    std::string ClassName() const override { return "TProlAuditsGrid"; }

    TsalProlAuditsGrid& ProlAuditsGrid() { return Grid(); }
};
