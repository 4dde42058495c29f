#pragma once

// The parameters' form of the mobile customers' report (unit
// repmobCustomers, "دليل الحسابات"), registered for "repmobCustomers": the
// customer, the region, the sales representative, the creation days, a
// filter text and the interested customers alone. A look-up left empty
// gives 0.

#include "modules/store/stfDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <memory>
#include <string>

class IMiscParams;

class TrepmobCustomersForm : public TvqaReportForm {
public:
    TrepmobCustomersForm();
    ~TrepmobCustomersForm() override;
    std::string ClassName() const override { return "TrepmobCustomersForm"; }

    TMobCustomersEdit MobCustomersEdit;
    TvqaRegionsEdit RgnEdit;
    TvqaAccDealersEdit AccDealerEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TvqeFilterEdit FilterEdit;
    TprmCheckBox OnlyInterestedChk;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
