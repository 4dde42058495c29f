#pragma once

// The property pages of the accounting document kinds: one small page per
// group of kinds, shown by the kind properties dialog for the kinds' GUIDs,
// each binding its controls one to one to the kind's published settings. A
// page keeps nothing of its own: ReadData sets the controls from the kind,
// WriteData stores them back, and the dialog saves the kind.
//
// Look-up edits hold the id of the chosen row (0 for none); rates are shown
// and read with four decimals. Main thread only.

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/agenda/agnDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDscEdits.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string>

namespace vqaMunProps {

// The rate as the page's edit shows it: four decimals.
void SetRate(TprmEdit& vEdit, double vRate);
double ReadRate(const TprmEdit& vEdit);

// Every page with the GUIDs of its kinds; once, later calls do nothing.
void Register();

} // namespace vqaMunProps

// "حسابات" of the payment kinds.
class TPaymentsMunPropsForm : public TMunForm<TPaymentMuniment> {
public:
    TPaymentsMunPropsForm();
    ~TPaymentsMunPropsForm() override;
    std::string ClassName() const override { return "TPaymentsMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaCurrenciesEdit CurrenciesEdit;
    TvqaAccountsEdit AccMoveEdit;
    TvqaAccountsEdit AccBenefitEdit;
    TvqaAccDealersEdit AccDealerEdit;
    TvqaAccountsEdit AccBrokerEdit;
    TvqeMunimentsEdit CurExchangeMunEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaBranchesEdit ToBranchEdit;
    TvqaAccountsEdit AccIncomeEdit;
    TprmEdit CutRateEdit;
    TvqaAccountsEdit AccCommissionEdit;
    TprmEdit CommissionRateEdit;
    TprmCheckBox NewAfterOpenChk;
    TprmCheckBox NewAfterPostChk;
    TprmCheckBox UseBranchChk;
    TprmCheckBox UseSubAccountChk;
};

// "السند" of the voucher kinds.
class TVouchersMunPropsForm : public TMunForm<TVoucherMuniment> {
public:
    TVouchersMunPropsForm();
    ~TVouchersMunPropsForm() override;
    std::string ClassName() const override { return "TVouchersMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaCurrenciesEdit CurrenciesEdit;
    TvqaVouHoldBox VouHoldStateBox;
    TvqaBranchesEdit BranchEdit;
    TvqeDscGroupsEdit DscGroupsEdit;
    TprmCheckBox NewAfterOpenChk;
    TprmCheckBox NewAfterPostChk;
    TprmCheckBox UseBranchChk;
    TprmCheckBox UseDealerChk;
};

// "سند نقدي".
class TCashVouchersMunPropsForm : public TMunForm<TCashVoucherMuniment> {
public:
    TCashVouchersMunPropsForm();
    ~TCashVouchersMunPropsForm() override;
    std::string ClassName() const override { return "TCashVouchersMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaAccountsEdit AccBalanceEdit;
    TagnEmailAccountsEdit EmailAccountsEdit;
    TvqaHTMLTemplatesEdit EmailTemplatesEdit;
    TvqaTEXTTemplatesEdit SMSTemplatesEdit;
};

// "تسويه" of the exchange-difference kinds.
class TCurDiffVouchersMunPropsForm : public TMunForm<TCurDiffVoucherMuniment> {
public:
    TCurDiffVouchersMunPropsForm();
    ~TCurDiffVouchersMunPropsForm() override;
    std::string ClassName() const override { return "TCurDiffVouchersMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaAccountsEdit AccBalanceEdit;
};

// "حسابات" of the branch voucher kinds.
class TBranchVouchersMunPropsForm : public TMunForm<TBranchVoucherMuniment> {
public:
    TBranchVouchersMunPropsForm();
    ~TBranchVouchersMunPropsForm() override;
    std::string ClassName() const override { return "TBranchVouchersMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaAccountsEdit AccBrokerEdit;
};

// "حسابات" of the installment kinds and of the installment-payment kinds:
// the broker and cash accounts, the payment and receipt kinds.
template <class TKind> class TInstAccountsMunPropsForm : public TMunForm<TKind> {
public:
    TInstAccountsMunPropsForm(const char* vName);
    ~TInstAccountsMunPropsForm() override;
    void ReadData() override;
    void WriteData() override;

    TvqaAccountsEdit AccBrokerEdit;
    TvqaAccountsEdit AccCashEdit;
    TvqaPayMunimentsEdit PayMunimentEdit;
    TvqaPayMunimentsEdit ReceiptMunimentEdit;
};

class TInstallmentsMunPropsForm : public TInstAccountsMunPropsForm<TInstallmentMuniment> {
public:
    TInstallmentsMunPropsForm() : TInstAccountsMunPropsForm("_InstallmentsMunPropsForm") {}
    std::string ClassName() const override { return "TInstallmentsMunPropsForm"; }
};

class TInstPaysMunPropsForm : public TInstAccountsMunPropsForm<TInstPayMuniment> {
public:
    TInstPaysMunPropsForm() : TInstAccountsMunPropsForm("_InstPaysMunPropsForm") {}
    std::string ClassName() const override { return "TInstPaysMunPropsForm"; }
};

// "تسديد الذمم".
class TAccPaysMunPropsForm : public TMunForm<TAccPayMuniment> {
public:
    TAccPaysMunPropsForm();
    ~TAccPaysMunPropsForm() override;
    std::string ClassName() const override { return "TAccPaysMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaAccountsEdit AccBalanceEdit;
    TvqaAccountsEdit AccParentEdit;
    TprmComboBox BalanceFilterBox;
    TvqaCurrenciesEdit CurrenciesEdit;
    TvqaBranchesEdit BranchEdit;
    TprmCheckBox NewAfterOpenChk;
    TprmCheckBox IgnoreBalancedChk;
    TprmCheckBox AllowExceedBalanceChk;
    TprmCheckBox UseBranchChk;
};

// "طرفيات": the cash drawer a payment opens.
class TPayTerminalsMunPropsForm : public TMunForm<TPaymentMuniment> {
public:
    TPayTerminalsMunPropsForm();
    ~TPayTerminalsMunPropsForm() override;
    std::string ClassName() const override { return "TPayTerminalsMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;
    // Opens the drawer chosen in the box, saving nothing.
    void TestClick();

    TCashdrawerComboBox CashdrawerComboBox;
    TprmCheckBox EditCashdrawerChk;
    TButton TestBtn;

private:
    std::string FReadDrawer;
    Integer FReadIndex = -1;
};

// "جدول الاعمال": the notices of new and edited payments.
class TPayAgendaMunPropsForm : public TMunForm<TPaymentMuniment> {
public:
    TPayAgendaMunPropsForm();
    ~TPayAgendaMunPropsForm() override;
    std::string ClassName() const override { return "TPayAgendaMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TagnEmailAccountsEdit EmailAccountsEdit;
    TLabel NewLbl;
    TvqaHTMLTemplatesEdit NewEmailTemplatesEdit;
    TvqaTEXTTemplatesEdit NewSMSTemplatesEdit;
    TLabel EditLbl;
    TvqaHTMLTemplatesEdit EditEmailTemplatesEdit;
    TvqaTEXTTemplatesEdit EditSMSTemplatesEdit;
};

// "خيارات" of the currency-exchange kinds.
class TCurExchangeMunPropsForm : public TMunForm<TCurExchangeMuniment> {
public:
    TCurExchangeMunPropsForm();
    ~TCurExchangeMunPropsForm() override;
    std::string ClassName() const override { return "TCurExchangeMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaAccountsEdit AccEdit;
    TvqaAccountsEdit AccBrokerEdit;
    TvqaCurrenciesEdit CurrenciesEdit;
    TvqaBranchesEdit BranchEdit;
    TprmCheckBox UseBranchChk;
    TprmCheckBox NewAfterOpenChk;
    TprmCheckBox NewAfterPostChk;
};

// "خيارات" of the voucher currency-exchange kinds.
class TVouCurExchangeMunPropsForm : public TMunForm<TVouCurExchangeMuniment> {
public:
    TVouCurExchangeMunPropsForm();
    ~TVouCurExchangeMunPropsForm() override;
    std::string ClassName() const override { return "TVouCurExchangeMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaAccountsEdit AccEdit;
    TvqaBranchesEdit BranchEdit;
    TprmCheckBox UseBranchChk;
    TprmCheckBox NewAfterOpenChk;
    TprmCheckBox NewAfterPostChk;
};

// "عام" of the operation voucher kinds.
class TAcopVouchersMunPropsForm : public TMunForm<TAcopVouchersMuniment> {
public:
    TAcopVouchersMunPropsForm();
    ~TAcopVouchersMunPropsForm() override;
    std::string ClassName() const override { return "TAcopVouchersMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaCurrenciesEdit CurrenciesEdit;
    TvqaAccOperationsEdit AccOperationsEdit;
    TvqaBranchesEdit BranchEdit;
    TvqeDscGroupsEdit DscGroupsEdit;
    TprmCheckBox UseBranchChk;
    TprmCheckBox NewAfterOpenChk;
    TprmCheckBox NewAfterPostChk;
};

// "عام" of the operation payment kinds.
class TAcopPaymentsMunPropsForm : public TMunForm<TAcopPaymentsMuniment> {
public:
    TAcopPaymentsMunPropsForm();
    ~TAcopPaymentsMunPropsForm() override;
    std::string ClassName() const override { return "TAcopPaymentsMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaCurrenciesEdit CurrenciesEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    TvqaAccDealersEdit AccDealerEdit;
    TvqaAccOperationsEdit AccOperationsEdit;
    TprmCheckBox NewAfterPostChk;
    TprmCheckBox UseLastAccChk;
};
