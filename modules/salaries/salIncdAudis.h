#pragma once

// The audit log of one incidents document ("العمليات", unit salIncdAudis): every recorded
// action on it with its header as it stood then, read-only. Main thread only.

#include "modules/salaries/salDBCtrls.h"
#include "modules/salaries/salGrids.h"

#include <memory>
#include <string>

namespace salIncdAudis {

// Shows the audit log of the incidents document vID; true for OK.
bool DoShowIncdAudits(Int64 vID);

} // namespace salIncdAudis

class TsalIncdAudisForm : public TsalForm {
public:
    TsalIncdAudisForm();
    ~TsalIncdAudisForm() override;
    std::string ClassName() const override { return "TsalIncdAudisForm"; }

    // Reads the rows of the incidents document vID and widens the dialog to the grid.
    void Init(Int64 vID);
    TsalIncdAuditsGrid& IncdAuditsGrid() { return *FGrid; }

private:
    std::unique_ptr<TsalIncdAuditsGrid> FGrid;
};
