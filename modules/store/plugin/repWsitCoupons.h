#pragma once

// The parameters' form of the coupons' report (unit repWsitCoupons,
// "قسائم الخصم"), registered for "repWsitCoupons": the site, a part of the
// code, one department and a group of departments (both together: the
// department must be in the group), a filter text, and the coupons taken at
// least once or the active ones alone. A look-up left empty gives 0.

#include "modules/store/stfDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <memory>
#include <string>

class IMiscParams;

class TrepWsitCouponsForm : public TvqaReportForm {
public:
    TrepWsitCouponsForm();
    ~TrepWsitCouponsForm() override;
    std::string ClassName() const override { return "TrepWsitCouponsForm"; }

    TWebSitesEdit WebSitesEdit;
    TprmEdit CodeEdit;
    TvqeDepartmentsEdit DepartmentsEdit;
    TvqeDepGroupsEdit DepGroupsEdit;
    TvqeFilterEdit FilterEdit;
    TprmCheckBox IsUsedChk;
    TprmCheckBox IsActiveChk;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
