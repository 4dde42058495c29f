#pragma once

// The parameters forms of the application-log report ("repAppLogs") and the
// bases the administration reports' forms share: a form that places its
// controls one under the other, left to right, and turns to the reading
// direction once they are all placed; and one that starts with the user and
// the two dates.

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeReportForm.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <memory>
#include <string>

class TvqdbaReportForm : public TvqeReportForm {
public:
    std::string ClassName() const override { return "TvqdbaReportForm"; }

protected:
    TvqdbaReportForm(const std::string& vName, const std::string& vCaption);
    // vEdit on the next line, labelled vLabel.
    void PlaceEdit(TprmCustomEdit& vEdit, const char* vName, const std::string& vLabel);
    // vCheck on the check boxes' line vRow, column vColumn (three to a line).
    void PlaceCheck(TprmCheckBox& vCheck, const char* vName, const std::string& vCaption, Integer vRow,
                    Integer vColumn);
    // The client's height below the last line, then the reading direction of
    // the application (right to left: the controls mirrored).
    void FinishLayout();
    // The next line below the check boxes placed so far.
    void SkipCheckLines(Integer vLines);

private:
    Integer FTop = 12;
};

// The user (with the members of a category) and the period of a report.
class TvqdbaPeriodForm : public TvqdbaReportForm {
public:
    std::string ClassName() const override { return "TvqdbaPeriodForm"; }

    TvqeUsersEdit UsersEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;

protected:
    TvqdbaPeriodForm(const std::string& vName, const std::string& vCaption);
    // The base, then "User", "FromDate" and "ToDate".
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// "سجل البرنامج": the user, the period and the log row's reference.
class TrepAppLogsForm : public TvqdbaPeriodForm {
public:
    TrepAppLogsForm();
    ~TrepAppLogsForm() override;
    std::string ClassName() const override { return "TrepAppLogsForm"; }

    TprmEdit RefIDEdit;

protected:
    // The base, then "RefID" (the reference as a whole number, 0 when none).
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
