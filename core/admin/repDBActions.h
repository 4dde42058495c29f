#pragma once

// The parameters form of the users' database-actions report ("repDBActions").

#include "core/admin/repAppLogs.h"

// "عمليات المستخدمين": the user, the period, the log row's reference and the
// kinds of actions, all checked when the form opens.
class TrepDBActionsForm : public TvqdbaPeriodForm {
public:
    TrepDBActionsForm();
    ~TrepDBActionsForm() override;
    std::string ClassName() const override { return "TrepDBActionsForm"; }

    TprmEdit RefIDEdit;
    TprmCheckBox DBOpenChk;
    TprmCheckBox DBLoadChk;
    TprmCheckBox DBPostChk;
    TprmCheckBox DBDeleteChk;
    TprmCheckBox DBInfoChk;
    TprmCheckBox DBErrorChk;

protected:
    // The base, then "RefID" and the six kinds "DBOpen" ... "DBError".
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
