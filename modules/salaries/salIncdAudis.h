#pragma once

// The audit log of one incidents document ("العمليات", unit salIncdAudis): every recorded
// action on it with its header as it stood then, read-only. Main thread only.

#include "modules/salaries/salDBCtrls.h"
#include "modules/salaries/salGrids.h"

#include <string>

namespace salIncdAudis {

// Shows the audit log of the incidents document vID; true for OK.
bool DoShowIncdAudits(Int64 vID);

} // namespace salIncdAudis

class TsalIncdAudisForm : public TsalAuditsForm<TsalIncdAuditsGrid> {
public:
    TsalIncdAudisForm() : TsalAuditsForm("salIncdAudisForm", "IncdAuditsGrid") {}
    std::string ClassName() const override { return "TsalIncdAudisForm"; }

    TsalIncdAuditsGrid& IncdAuditsGrid() { return Grid(); }
};
