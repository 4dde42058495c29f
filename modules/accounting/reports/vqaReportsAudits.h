#pragma once

// The accounting sections of the audit report (part of the unit vqaReports;
// include it itself): the audit rows of payments and of vouchers, each row
// with the record's values as they stood at that change and the names of
// the accounts, branch and sub-account it named. A name whose element has
// been deleted since shows empty; the row still shows. Opening a row opens
// the audited payment or voucher through its document kind.
//
// The unit registers both providers with the audit report when it loads,
// payments first.

#include "core/admin/vqdbaReports.h"

#include <string>

class TPayAuditsProvider : public TAuditsProvider {
public:
    using TAuditsProvider::TAuditsProvider;
    std::string ClassName() const override { return "TPayAuditsProvider"; }

protected:
    // Group "Payments": the kind, date, account names, amounts, document and note.
    void DoInitLayouts(TpmrGroups* vGroups) override;
    void DoInitRequests() override;
    // "viewPayAudits" with the payment's columns and the names of its
    // account, moved account, broker, dealer, branch and sub-account.
    void DoGatherSQL(TSQLGather& vGather) override;
    std::string DoGetMunimentFld() override { return "PayMuniment"; }
};

class TVouAuditsProvider : public TAuditsProvider {
public:
    using TAuditsProvider::TAuditsProvider;
    std::string ClassName() const override { return "TVouAuditsProvider"; }

protected:
    // Group "Vouchers": the kind, date, account, branch and sub-account
    // names, totals, line count, document and note.
    void DoInitLayouts(TpmrGroups* vGroups) override;
    void DoInitRequests() override;
    void DoGatherSQL(TSQLGather& vGather) override;
    std::string DoGetMunimentFld() override { return "VouMuniment"; }
};
