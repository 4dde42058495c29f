#pragma once

// The payment notice ("الاشعارات"): money moved from one account to another
// outside a voucher, a row of "Payments" and the voucher that posts it,
// written in the save's one transaction. Its direction is the kind's: a
// debit payment stores value x rate as PayDebit, a credit one as PayCredit.
// After the save the kind's cash drawer may open and the balance notices of
// its voucher are queued. A payment another document wrote (its journal of
// another kind) keeps its accounts and branches and links back to that
// document; a payment with a link number is read-only and links to the
// other payments of its kind that share the number.
//
// TPaymentsScreen holds what the notice and its repeal share: their
// controls, binding and links. Main thread only.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/forms/vqaDBForms.h"
#include "modules/accounting/controls/vqaGridsDescriptors.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmLabelControl.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Payments {

inline constexpr std::string_view Caption = "الاشعارات";
inline constexpr std::string_view MsgNoValue = "القيمة غير محددة";
inline constexpr std::string_view MsgNoBranch = "يجب تحديد الفرع";
inline constexpr std::string_view MsgNoSubAccount = "الحساب الثانوي فارغ";
inline constexpr std::string_view LinksLabel = "روابط";
inline constexpr std::string_view ImportPaypalCaption = "استيراد Paypal";
inline constexpr std::string_view PaypalFilter = "Paypal Files|*.csv|All Files|*.*";

// The field privileges of the payment screens, in the order they are listed.
inline constexpr const char* FieldPrivileges[] = {"PayAccMove", "PayAccount",   "PayBranch",    "PayToBranch",
                                                  "PaySubAccount", "PayDate",   "PayDueDate",   "PayAccDealer",
                                                  "PayCur",     "PayEqu",       "PayValue",     "PayDoc",
                                                  "PayNote"};

} // namespace Payments

class TPaymentsScreen : public TvqaMunimentForm {
    std::unique_ptr<TpayDescriptorsGrid> FPayDescriptorsGrid;

public:
    TPaymentsScreen(const char* vName, std::string_view vCaption);
    ~TPaymentsScreen() override;
    std::string ClassName() const override { return "TPaymentsScreen"; }

    // The form's kind as a payment kind; nullptr when it is none.
    TPaymentMuniment* PayMunItem();
    // Of the payment read: its link number (0 for none), creation time and
    // stored amounts.
    Int64 PayLink() const { return FPayLink; }
    TDateTime PayCreateDate() const { return FPayCreateDate; }
    Currency PayDebit() const { return FPayDebit; }
    Currency PayCredit() const { return FPayCredit; }
    // Whether the payment's journal belongs to another kind than the form's.
    bool JournalOfOtherKind();
    // The other payments of the form's kind sharing the link number, by id.
    const std::vector<Int64>& LinkedPayments() const { return FLinked; }

    TLabel NameLbl;
    TvqaAccountsEdit AccBenefitEdit;
    TpayDescriptorsGrid& PayDescriptorsGrid;
    TvqeDBNumberEdit ValueEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqeDBNumberEdit EquEdit;
    TvqeDBEdit DocEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaBranchesEdit ToBranchEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    TvqaBatchesEdit BatchEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBDateEdit DueDateEdit;
    TvqaAccDealersEdit DealerEdit;
    TvqaAccountsEdit AccMoveEdit;
    TvqeDBEdit NoteEdit;
    TvqaAccountsEdit AccIncomeEdit;
    TvqeDBNumberEdit CutRateEdit;
    TvqaAccountsEdit AccCommissionEdit;
    TvqeDBNumberEdit CommissionRateEdit;
    TprmLabelControl LabelControl;

    // Opens the journal's document (the "روابط" link).
    void JournalLinkClick();

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void DoParamsChanged() override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    bool DoCheckHiddenItems() override { return false; }
    std::string AccountField() override { return "PayAccount"; }
    // The benefit account's sub-accounts in the sub-account edit.
    void AccBenefitEditDataChanged();
    // The report, archive and tool links the two screens share.
    void BuildCommonLinks(TprmDBState State);
    // "روابط" and the link to the journal's document; with vLinked, one link
    // per other payment of the link number.
    void BuildJournalLinks(bool vLinked);

    Int64 FPayLink = 0;
    TDateTime FPayCreateDate;
    Currency FPayDebit;
    Currency FPayCredit;
    std::vector<Int64> FLinked;
};

class TPaymentsForm : public TPaymentsScreen {
public:
    TPaymentsForm();
    std::string ClassName() const override { return "TPaymentsForm"; }

    // The payment service's export chosen in a file dialog, imported as
    // payments of the form's kind; on success the form moves to the last payment.
    void ImportPaypalClick();

protected:
    void DoParamsUpdated() override;
    void DoAcceptDBAction(TprmDBAction Action, bool& Accept) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoLoadID(Int64 vID) override;
    void InitPostValidators() override;
    void DoGatherSQL(TSQLGather& Gather) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoWriteCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoAfterPost(TprmDBState OldState) override;
    void DoBuildLinks(TprmDBState State) override;
    // The base's; a payment of a link number stays read-only.
    void DoStartUp() override;

private:
    // The kind's linkage: its payments are made from the document they belong to.
    bool KindLinked();
    void UpdateInfoPanel();
};
