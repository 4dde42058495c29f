#pragma once

// The parameter forms of the financial statements, registered under the
// statement reports' names (RegisterReportForms), so that the statement
// seeds of the accounting menu open them:
//   TrepAccSheetsForm        a stored statement ("Sheet") with the statement
//                            parameters frame; no run without a statement
//   TrepAccFinalSheetsForm   a final account's statement ("AccFaced"); no run
//                            without a final account
//   TrepAccBudgetSheetsForm  the balance sheet: the frame alone
//   TrepBrnSheetsForm        a statement by branches: statement and period
//   TrepDateSheetsForm       a statement by dates: statement, branch, period
//                            and the length of its columns
// The last two do nothing, and say nothing, until a statement is chosen. A
// design needs no choice. The frame keeps its settings for no design (-1).
// Main thread only.

#include "modules/accounting/plugin/AccReportForms.h"

#include "modules/accounting/forms/SheetParamsFrames.h"
#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <memory>
#include <string>

namespace AccSheetForms {

// Each form under its report's name, unless one is registered there already.
void RegisterReportForms();

} // namespace AccSheetForms

enum TFormSheetStyle : int { shsSheet, shsFinal, shsBudget };

// A statement with the statement parameters frame below a header of the
// statement or final account and the account filters.
class TrepAccSheetsForm : public TAccFiltersReportForm {
public:
    TrepAccSheetsForm();
    ~TrepAccSheetsForm() override;
    std::string ClassName() const override { return "TrepAccSheetsForm"; }

    TFormSheetStyle FormSheetStyle() const { return FFormSheetStyle; }

    TPanel HeaderPanel;
    TvqaSheetsEdit SheetsEdit;
    TvqaAccFinalsEdit AccFinalEdit;
    TSheetParamsFrame SheetParamsFrame;

protected:
    TrepAccSheetsForm(const char* vName, const char* vCaption, TFormSheetStyle vStyle);
    // A statement, or a final account, for every action but a design.
    bool DoAcceptReportAction(TReportAction vAction) override;
    // The base's (the account filters), then "Sheet" or "AccFaced", then the frame's.
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;

private:
    TFormSheetStyle FFormSheetStyle = shsSheet;
};

class TrepAccFinalSheetsForm : public TrepAccSheetsForm {
public:
    TrepAccFinalSheetsForm();
    ~TrepAccFinalSheetsForm() override;
    std::string ClassName() const override { return "TrepAccFinalSheetsForm"; }
};

class TrepAccBudgetSheetsForm : public TrepAccSheetsForm {
public:
    TrepAccBudgetSheetsForm();
    ~TrepAccBudgetSheetsForm() override;
    std::string ClassName() const override { return "TrepAccBudgetSheetsForm"; }
};

// The statement by branches ("repBrnSheets"): no account filters.
class TrepBrnSheetsForm : public TAccFiltersReportForm {
public:
    TrepBrnSheetsForm();
    ~TrepBrnSheetsForm() override;
    std::string ClassName() const override { return "TrepBrnSheetsForm"; }

    TvqaSheetsEdit SheetsEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;

protected:
    // The statement's row only; the period's rows follow with PlacePeriod.
    TrepBrnSheetsForm(const char* vName, const char* vCaption);
    void PlacePeriod();
    // Nothing, and no message, without a statement (a design needs none).
    bool DoAcceptReportAction(TReportAction vAction) override;
    // "Sheet", then the period.
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The statement by dates ("repDateSheets"): the statement, a branch, the
// period and the length of each column (a month at first).
class TrepDateSheetsForm : public TrepBrnSheetsForm {
public:
    TrepDateSheetsForm();
    ~TrepDateSheetsForm() override;
    std::string ClassName() const override { return "TrepDateSheetsForm"; }

    TvqaBranchesEdit BranchEdit;
    TvqaPeriodBox PeriodBox;

protected:
    // "Sheet", "Branch", the period, "Period".
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
