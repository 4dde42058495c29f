#pragma once

// The parameters form of the audit report ("repAudits"): the user, the
// dates, the provider, the record keys and the kinds of action shown.

#include "core/admin/vqdbaDBCtrls.h"
#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeReportForm.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <memory>
#include <string>

class TrepAuditsForm : public TvqeReportForm {
public:
    TrepAuditsForm();
    ~TrepAuditsForm() override;
    std::string ClassName() const override { return "TrepAuditsForm"; }

    TvqeUsersEdit UsersEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TvqeAdtProvidersBox AdtProvidersBox;
    TprmEdit AdtKeysEdit;
    TprmCheckBox InsertChk;
    TprmCheckBox UpdateChk;
    TprmCheckBox DeleteChk;

protected:
    // The base, then "User", "FromDate", "ToDate", "Provider", "Keys",
    // "Insert", "Update" and "Delete", in this order.
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
