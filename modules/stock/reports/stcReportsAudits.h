#pragma once

// The bills section of the audit report (part of the unit stcReports;
// include stcReports.h itself or this header): the audit rows of bills with
// the bill's header as it stood at each change and the names of the
// accounts, warehouses, branches and sub-account it names. A bill that names
// no raw-material account, dealer, destination warehouse or branch keeps its
// rows, the names empty; so does a name whose element was deleted since.
// Opening a row opens the audited bill through its document kind.

#include "core/admin/vqdbaReports.h"

#include <string>

class TBilAuditsProvider : public TAuditsProvider {
public:
    using TAuditsProvider::TAuditsProvider;
    std::string ClassName() const override { return "TBilAuditsProvider"; }

protected:
    // Group "Bills": the kind, date, the names, amounts, line count, document and note.
    void DoInitLayouts(TpmrGroups* vGroups) override;
    void DoInitRequests() override;
    // "viewBilAudits" with the bill's columns and the names it names.
    void DoGatherSQL(TSQLGather& vGather) override;
    std::string DoGetMunimentFld() override { return "BilMuniment"; }
};
