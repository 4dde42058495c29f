#pragma once

// The parameter forms of the account operations' reports, registered under
// the reports' names when the plug-in loads (RegisterReportForms), so that
// the report seed of that name opens its form: the operation voucher lines
// ("repApvuItems", "عمليات محاسبيه") and the operation payments
// ("repAcopPayments", "الاشعارات"). Both ask for the accounts (an account,
// a region, an account group, an account dealer), an operation and the
// period; the payments form also for the branch. The reports bind what they
// read and keep the user's levels and departments whatever the form says.
// Main thread only.

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"

#include <memory>
#include <string>
#include <string_view>

namespace AccOperationsReports {

inline constexpr std::string_view ApvuItemsReport = "repApvuItems";
inline constexpr std::string_view ApvuItemsCaption = "عمليات محاسبيه";
inline constexpr std::string_view AcopPaymentsReport = "repAcopPayments";
inline constexpr std::string_view AcopPaymentsCaption = "الاشعارات";

// Each form under its report's name, unless one is registered there already.
void RegisterReportForms();

} // namespace AccOperationsReports

// What both forms ask first (the accounts) and last (the period); each form
// places its own edits between them.
class TAcopReportForm : public TvqaReportForm {
public:
    ~TAcopReportForm() override;
    std::string ClassName() const override { return "TAcopReportForm"; }

    TvqaAccountsEdit AccountEdit;
    TvqaRegionsEdit AccRegionEdit;
    TvqaAccGroupsEdit AccGroupEdit;
    TvqaAccDealersEdit AccDealerEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;

protected:
    TAcopReportForm(const char* vName, std::string_view vCaption);
    std::string SupportLangSource() override { return "Accounts"; }
    // The base's, then "Account", "AccRegion", "AccGroup", "AccDealer",
    // "FromDate" and "ToDate" (0 for an empty date).
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;

    // vEdit on the next row, labelled.
    template <class TEditControl> void Place(TEditControl& vEdit, const char* vName, const char* vLabel);
    // The period on the last rows, the form sized to its rows and turned to
    // the reading direction.
    void Finish();

private:
    Integer FRow = 0;
};

class TrepApvuItemsForm : public TAcopReportForm {
public:
    TrepApvuItemsForm();
    ~TrepApvuItemsForm() override;
    std::string ClassName() const override { return "TrepApvuItemsForm"; }

    // Operations only, never their books.
    TvqaAccOperationsEdit AccOperationEdit;

protected:
    // The base's, then "AccOperation".
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

class TrepAcopPaymentsForm : public TAcopReportForm {
public:
    TrepAcopPaymentsForm();
    ~TrepAcopPaymentsForm() override;
    std::string ClassName() const override { return "TrepAcopPaymentsForm"; }

    // An operation, or a book for all of its operations.
    TvqaAccOperationsEdit OperationEdit;
    TvqaBranchesEdit BranchEdit;

protected:
    // The base's, then "Operation" and "Branch".
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
