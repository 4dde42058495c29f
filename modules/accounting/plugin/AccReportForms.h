#pragma once

// The parameter forms of the accounting reports, registered under the
// reports' names when the plug-in loads (RegisterReportForms), so that the
// report seed of that name opens its form: the trial balance (also of the
// per-currency balances, which shows the report currency in place of the
// level and final-account filters), the sub-account balances, the balance
// breakdown (which asks for the ids to break down by before it runs), the
// voucher lines (the statement by voucher lines offers "from the last
// reconciliation"), the general ledger, the held vouchers (the typed serials reach the report as
// whole numbers only), the debt and drawing ages (the debt ages refuse to
// run without periods and days) and the statement of account. Each asks
// first for the accounts (an account, a region, an account group, an account
// dealer); a filter left empty sends 0. Main thread only.

#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/model/vqeFilterIDs.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/reports/pmrClasses.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TControl;

namespace AccReportForms {

// Each form under its reports' names, unless one is registered there already.
void RegisterReportForms();

// The leading whole number, or range of two ("12-20", "12-", "-20"), of a
// typed serial; what follows is dropped; "" when it starts with neither.
std::string IDsRange(std::string_view vText);

// The dialog that picks the ids a breakdown or a split runs by: true with
// vInfo.ResultItems filled on OK. Tests put a stand-in here.
using TSelectFilterIDs = std::function<bool(TvqeFilterIDsInfo& vInfo)>;
TSelectFilterIDs& SelectFilterIDs();

} // namespace AccReportForms

// The rows every form shares: the account filters first, then the form's own.
class TAccFiltersReportForm : public TvqaReportForm {
public:
    ~TAccFiltersReportForm() override;
    std::string ClassName() const override { return "TAccFiltersReportForm"; }

    TvqaAccountsEdit AccEdit;
    TvqaRegionsEdit RgnEdit;
    TvqaAccGroupsEdit AcgEdit;
    TvqaAccDealersEdit AccDealerEdit;

    // The rows' geometry: the form's width before the filters grid, the labels' width.
    static constexpr Integer FormWidth = 460;
    static constexpr Integer LabelWidth = 130;

protected:
    // vAccounts: the four account filters on the first rows.
    TAccFiltersReportForm(const char* vName, std::string_view vCaption, bool vAccounts = true);
    std::string SupportLangSource() override { return "Accounts"; }
    // The base's, then "Account", "AccRegion", "AccGroup", "AccDealer".
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
    // The rows anchored to the reading side, then the base's (the filters grid).
    void DoParamsChanged() override;

    // vControl on the next row, labelled (a check box: captioned).
    template <class TControlClass> void Place(TControlClass& vControl, const char* vName, const char* vLabel) {
        vControl.SetName(vName);
        vControl.SetParent(this);
        vControl.SetLabelStyle(elsLabel);
        vControl.SetLabelWidth(LabelWidth);
        vControl.SetLabelText(vLabel);
        PlaceRow(vControl, 8, FormWidth - 16);
    }
    // vControl on the next row, vLeft from the form's edge, vWidth wide.
    void PlaceRow(TControl& vControl, Integer vLeft, Integer vWidth);
    void PlaceCheck(TprmCheckBox& vCheck, const char* vName, const char* vCaption, bool vChecked);
    // The form sized to its rows and turned to the reading direction.
    void Finish();
    // Lays the rows out again, the hidden ones left out.
    void Relayout();
    // The rows taken off the form; each destructor calls it while all its
    // controls still live.
    void ReleaseRows();

    bool FAccounts = true;

private:
    std::vector<TControl*> FRows;
};

// The six "Show*" choices and the balance by account type, shared by the
// balance forms.
class TAccShowReportForm : public TAccFiltersReportForm {
public:
    ~TAccShowReportForm() override;
    std::string ClassName() const override { return "TAccShowReportForm"; }

    TprmCheckBox ShowBooksChk;
    TprmCheckBox ShowEmptyChk;
    TprmCheckBox ShowZeroChk;
    TprmCheckBox ShowDebitChk;
    TprmCheckBox ShowCreditChk;
    TprmCheckBox ShowHasBalanceChk;
    TprmCheckBox BalanceByTypeChk;

protected:
    using TAccFiltersReportForm::TAccFiltersReportForm;
    // vHasBalance: the "current balance" choice; vByType: the account type choice.
    void PlaceShows(bool vEmptyChecked, bool vHasBalance, bool vByType);
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;

private:
    bool FHasBalance = true;
    bool FByType = true;
};

// The trial balance ("repAccBalances", "repAccCurBalances").
class TrepAccBalancesForm : public TAccShowReportForm {
public:
    TrepAccBalancesForm();
    ~TrepAccBalancesForm() override;
    std::string ClassName() const override { return "TrepAccBalancesForm"; }

    TprmSpinEdit AccLevelEdit;
    TvqaAccFinalsEdit AccFinalsEdit;
    TvqaCurrenciesEdit ReportCurEdit;

protected:
    // The level and final account for a seed of Tag 0, the report currency otherwise.
    void DoParamsUpdated() override;
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The sub-account balances ("repSbaBalances", "repSbaAccBalances").
class TrepSbaBalancesForm : public TAccShowReportForm {
public:
    TrepSbaBalancesForm();
    ~TrepSbaBalancesForm() override;
    std::string ClassName() const override { return "TrepSbaBalancesForm"; }

    TaccDescriptorsEdit AccDscEdit;
    TvqaCurrenciesEdit ReportCurEdit;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The breakdown kinds of TrepAccBalanceCompareForm, with the value sent as "FilterID".
class TvqaBreakdownBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TvqaBreakdownBox"; }
    void RebuildItems() { CreateRuntimeItems(); }

protected:
    void DoCreateRuntimeItems() override;
};

// The balance breakdown ("repAccBalanceCompare").
class TrepAccBalanceCompareForm : public TAccShowReportForm {
public:
    TrepAccBalanceCompareForm();
    ~TrepAccBalanceCompareForm() override;
    std::string ClassName() const override { return "TrepAccBalanceCompareForm"; }

    TprmSpinEdit AccLevelEdit;
    TprmCheckBox ShowDebitCreditChk;
    TvqaBreakdownBox FilterBox;

    // The choice the ids are asked over, for the breakdown kind.
    static TvqeFilterIDsInfo BreakdownInfo(Integer vFilterID);

protected:
    // Browse, preview and print ask for the ids; no id, no run.
    bool DoAcceptReportAction(TReportAction vAction) override;
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;

private:
    std::string FIDs;
};

// The voucher lines ("repVouItems", "repAccVouItems", "repVouPrint").
class TrepVouItemsForm : public TAccFiltersReportForm {
public:
    TrepVouItemsForm();
    ~TrepVouItemsForm() override;
    std::string ClassName() const override { return "TrepVouItemsForm"; }

    TvqaVouHoldBox VouHoldBox;
    TvqaCurrenciesEdit ReportCurEdit;
    TprmCheckBox MunColorsChk;
    TprmCheckBox FromLastProcChk;

protected:
    // "From the last reconciliation" for the seed of Tag 100 only.
    void DoParamsUpdated() override;
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The held vouchers ("repVouHolds").
class TrepVouHoldsForm : public TAccFiltersReportForm {
public:
    TrepVouHoldsForm();
    ~TrepVouHoldsForm() override;
    std::string ClassName() const override { return "TrepVouHoldsForm"; }

    TvqaBranchesEdit BranchEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TprmEdit IDsEdit;

protected:
    // "IDs": the typed serials as whole numbers (AccReportForms::IDsRange).
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The statement of account ("repAccEntire").
class TrepAccEntiersForm : public TAccFiltersReportForm {
public:
    TrepAccEntiersForm();
    ~TrepAccEntiersForm() override;
    std::string ClassName() const override { return "TrepAccEntiersForm"; }

    TvqaVouHoldBox VouHoldBox;
    TprmCheckBox FromLastProcChk;
    TprmCheckBox PriorBalanceChk;
    TprmCheckBox GroupAccountChk;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The general ledger ("repAccLedger").
class TrepAccLedgerForm : public TAccFiltersReportForm {
public:
    TrepAccLedgerForm();
    ~TrepAccLedgerForm() override;
    std::string ClassName() const override { return "TrepAccLedgerForm"; }

    TvqaVouHoldBox VouHoldBox;
    TprmCheckBox MunColorsChk;
    TprmCheckBox PriorBalanceChk;
    TvqaAccountsEdit CrossAccountEdit;
    TprmCheckBox UseSummaryAccParentChk;
    TprmCheckBox ShowItemsDetailChk;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The drawing ages ("repAccDrawAges").
class TrepAccDrawAgesForm : public TAccFiltersReportForm {
public:
    TrepAccDrawAgesForm();
    ~TrepAccDrawAgesForm() override;
    std::string ClassName() const override { return "TrepAccDrawAgesForm"; }

    TprmDateEdit ToDateEdit;
    TprmCheckBox ShowEmptyChk;
    TprmCheckBox ShowZeroChk;
    TprmCheckBox ShowDebitChk;
    TprmCheckBox ShowCreditChk;
    TprmCheckBox HidePaidChk;

protected:
    TrepAccDrawAgesForm(const char* vName, bool vHidePaid);
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;

private:
    bool FHidePaid = true;
};

// The debt ages ("repAccDebtAges").
class TrepAccDebtAgesForm : public TrepAccDrawAgesForm {
public:
    TrepAccDebtAgesForm();
    ~TrepAccDebtAgesForm() override;
    std::string ClassName() const override { return "TrepAccDebtAgesForm"; }

    TprmSpinEdit PeriodCountEdit;
    TprmSpinEdit PeriodDaysEdit;

protected:
    // Refused, with the message on its edit, while the periods or the days are 0.
    bool DoAcceptReportAction(TReportAction vAction) override;
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
