#pragma once

// More parameter forms of the accounting reports, on the rows of
// AccReportForms.h and registered the same way under the reports' names
// (RegisterReportForms), so that the report seed of that name opens its
// form: the movement analyses (down and across), the currency split of the
// balances (which asks for the currencies before it runs), the currency
// exchanges, the reconciliations, the loyalty points, the payments and the
// printed chart of accounts. Each asks first for the accounts (an account, a
// region, an account group, an account dealer); a filter left empty sends 0.
// Main thread only.

#include "modules/accounting/plugin/AccReportForms.h"

#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <memory>
#include <string>

namespace AccParamForms {

// Each form under its reports' names, unless one is registered there already.
void RegisterReportForms();

} // namespace AccParamForms

// The movement analyses ("repItmMovement", "repItmMovementHorizontal").
class TrepItmMovementForm : public TAccFiltersReportForm {
public:
    TrepItmMovementForm();
    ~TrepItmMovementForm() override;
    std::string ClassName() const override { return "TrepItmMovementForm"; }

    TprmSpinEdit AccDepthEdit;
    TprmSpinEdit SbaDepthEdit;
    TprmSpinEdit DaysEdit;
    TvqaPeriodBox PeriodBox;
    TvqaAccSortBox AccSortBox;
    TprmCheckBox ShowZeroChk;
    TprmCheckBox ShowDebitChk;
    TprmCheckBox ShowCreditChk;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The currency split of the balances ("repAccBalanceSplit").
class TrepAccBalanceSplitForm : public TAccShowReportForm {
public:
    TrepAccBalanceSplitForm();
    ~TrepAccBalanceSplitForm() override;
    std::string ClassName() const override { return "TrepAccBalanceSplitForm"; }

    TprmSpinEdit AccLevelEdit;
    TvqaCurrenciesEdit ReportCurEdit;

protected:
    // Browse, preview and print ask for the currencies; none chosen, no run.
    bool DoAcceptReportAction(TReportAction vAction) override;
    // The base's, then "AccLevel", "ReportCur", "FilterID" 4 and "IDs".
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;

private:
    std::string FIDs;
};

// The currency exchanges ("repCurExchanges").
class TrepCurExchangesForm : public TAccFiltersReportForm {
public:
    TrepCurExchangesForm();
    ~TrepCurExchangesForm() override;
    std::string ClassName() const override { return "TrepCurExchangesForm"; }

    TvqaCurrenciesEdit CexgBuyCurEdit;
    TvqaCurrenciesEdit CexgSaleCurEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The reconciliations ("repAccProcs").
class TrepAccProcsForm : public TAccFiltersReportForm {
public:
    TrepAccProcsForm();
    ~TrepAccProcsForm() override;
    std::string ClassName() const override { return "TrepAccProcsForm"; }

    TvqaBranchesEdit BranchEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TprmCheckBox ShowMatchedChk;
    TprmCheckBox ShowNotMatchedChk;
    TprmCheckBox ShowLastProcChk;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The loyalty points ("repAccPoints").
class TrepAccPointsForm : public TAccFiltersReportForm {
public:
    TrepAccPointsForm();
    ~TrepAccPointsForm() override;
    std::string ClassName() const override { return "TrepAccPointsForm"; }

    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The payments ("repPayments").
class TrepPaymentsForm : public TAccFiltersReportForm {
public:
    TrepPaymentsForm();
    ~TrepPaymentsForm() override;
    std::string ClassName() const override { return "TrepPaymentsForm"; }

    TvqaAccountsEdit AccMoveEdit;
    TvqaVouHoldBox VouHoldBox;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The printed chart of accounts ("repAccTree").
class TrepAccTreeForm : public TAccFiltersReportForm {
public:
    TrepAccTreeForm();
    ~TrepAccTreeForm() override;
    std::string ClassName() const override { return "TrepAccTreeForm"; }

    TprmCheckBox IsContactChk;
    TvqeDepartmentsEdit DepartmentEdit;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
