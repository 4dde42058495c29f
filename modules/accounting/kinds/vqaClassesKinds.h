#pragma once

// The accounting document kinds and archive managers (part of the unit
// vqaClasses).
//
// A kind class describes once, for every kind a user makes from it, its
// static data (DoFillMunData: Guid, group "Accounting", table, kind number,
// browser seed, print report) and its options (DoEnumOptions); its published
// settings are kept with each kind row by the core (the property tables
// below, each naming its parent's). RegisterAccKinds registers the twenty
// classes in their three groups; RegisterAccArchiveManagers the two managers
// that attach archived documents to accounts and to draft accounts.

#include "core/session/vqeMuniments.h"

#include "modules/documents/vqrClasses.h"

#include "platform/rtl/rtlPropTables.h"

#include <string>

#define VQA_KIND_TEXT_SETTING(Name)                                                                                    \
public:                                                                                                                \
    const std::string& Name() const {                                                                                  \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(const std::string& Value) {                                                                         \
        F##Name = Value;                                                                                               \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    std::string F##Name;                                                                                               \
                                                                                                                       \
public:

// ---- the accounting kind and its descriptor-group kind ------------------------------------------

class TvqaMunimentItem : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TvqaMunimentItem"; }
    static const TPropTable Props;
    // The kind's default currency.
    VQE_KIND_SETTING(Integer, DefCur)
};

class TvqaDscMuniment : public TvqaMunimentItem {
public:
    std::string ClassName() const override { return "TvqaDscMuniment"; }
    static const TPropTable Props;
    // The descriptor group of its lines.
    VQE_KIND_SETTING(Integer, DscGroup)
};

// ---- vouchers --------------------------------------------------------------------------------

// "Vouchers": the general voucher.
class TVoucherMuniment : public TvqaDscMuniment {
public:
    std::string ClassName() const override { return "TVoucherMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, HoldState)
    VQE_KIND_SETTING(Integer, EmailAccount)
    VQE_KIND_SETTING(Integer, EmailTemplate)
    VQE_KIND_SETTING(Integer, SMSTemplate)
    VQE_KIND_SETTING(Integer, Branch)
    VQE_KIND_SETTING(bool, UseBranch)
    VQE_KIND_SETTING(bool, UseDealer)

protected:
    void DoFillMunData(TMunData& vData) const override;
    // "MnoIsVoucher".
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// "OpenVouchers": opening balances (kind 1).
class TOpenVoucherMuniment : public TVoucherMuniment {
public:
    std::string ClassName() const override { return "TOpenVoucherMuniment"; }
    static const TPropTable Props;

protected:
    void DoFillMunData(TMunData& vData) const override;
    // Then "MnoIsOpen".
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// "CloseVouchers": the year's closing (kind 9).
class TCloseVoucherMuniment : public TVoucherMuniment {
public:
    std::string ClassName() const override { return "TCloseVoucherMuniment"; }
    static const TPropTable Props;

protected:
    void DoFillMunData(TMunData& vData) const override;
    // Then "MnoIsClose" and "MnoItemKind" = the integer -100.
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// "Installments" (table Installments).
class TInstallmentMuniment : public TVoucherMuniment {
public:
    std::string ClassName() const override { return "TInstallmentMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, AccBroker)
    VQE_KIND_SETTING(Integer, AccCash)
    VQE_KIND_SETTING(Integer, PayMuniment)
    VQE_KIND_SETTING(Integer, ReceiptMuniment)

protected:
    void DoFillMunData(TMunData& vData) const override;
    // Then "MnoIsInstallment".
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// "CashVouchers" (kind 3).
class TCashVoucherMuniment : public TVoucherMuniment {
public:
    std::string ClassName() const override { return "TCashVoucherMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, AccBalance)
    VQE_KIND_SETTING(bool, Short)

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "CurDiffVouchers": currency differences (kind 2).
class TCurDiffVoucherMuniment : public TVoucherMuniment {
public:
    std::string ClassName() const override { return "TCurDiffVoucherMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, AccBalance)

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "BranchVoucher": between branches.
class TBranchVoucherMuniment : public TVoucherMuniment {
public:
    std::string ClassName() const override { return "TBranchVoucherMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, AccBroker)

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "AcopVouchers": operation vouchers (no table of their own).
class TAcopVouchersMuniment : public TvqaDscMuniment {
public:
    std::string ClassName() const override { return "TAcopVouchersMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, Operation)
    VQE_KIND_SETTING(Integer, Branch)
    VQE_KIND_SETTING(bool, UseBranch)

protected:
    void DoFillMunData(TMunData& vData) const override;
    // "MnoIsVoucher".
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// ---- currency exchanges ----------------------------------------------------------------------

// "VouCurExchanges": an exchange written as a voucher; listed among the vouchers.
class TVouCurExchangeMuniment : public TvqaMunimentItem {
public:
    std::string ClassName() const override { return "TVouCurExchangeMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, Account)
    VQE_KIND_SETTING(Integer, Branch)
    VQE_KIND_SETTING(bool, UseBranch)

protected:
    void DoFillMunData(TMunData& vData) const override;
    // "MnoIsVoucher", "MnoIsCurExchange".
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// "CurExchanges" (table CurExchanges); not listed among the vouchers.
class TCurExchangeMuniment : public TvqaMunimentItem {
public:
    std::string ClassName() const override { return "TCurExchangeMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, Account)
    VQE_KIND_SETTING(Integer, AccBroker)
    VQE_KIND_SETTING(Integer, Branch)
    VQE_KIND_SETTING(bool, UseBranch)

    // DefCur when set, else the open accounting agent's base currency; 0
    // when neither is set or no agent is open.
    Integer DefCurID() const;

protected:
    void DoFillMunData(TMunData& vData) const override;
    // "MnoIscher", "MnoIsCurExchange".
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// ---- account payments ------------------------------------------------------------------------

// "AccPay" (table AccPays).
class TAccPayMuniment : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TAccPayMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, DefCur)
    VQE_KIND_SETTING(Integer, AccBalance)
    VQE_KIND_SETTING(Integer, AccParent)
    VQE_KIND_SETTING(Integer, Branch)
    VQE_KIND_SETTING(Integer, BalanceFilter)
    VQE_KIND_SETTING(bool, IgnoreBalanced)
    VQE_KIND_SETTING(bool, UseBranch)
    VQE_KIND_SETTING(bool, AllowExceedBalance)

protected:
    void DoFillMunData(TMunData& vData) const override;
    // "MnoIsVoucher".
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// "InstPay": installment payments; no table and no option.
class TInstPayMuniment : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TInstPayMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, DefCur)
    VQE_KIND_SETTING(Integer, AccBroker)
    VQE_KIND_SETTING(Integer, AccCash)
    VQE_KIND_SETTING(Integer, PayMuniment)
    VQE_KIND_SETTING(Integer, ReceiptMuniment)

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "AcopPayments": operation payments (no table of their own).
class TAcopPaymentsMuniment : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TAcopPaymentsMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, DefCur)
    VQE_KIND_SETTING(Integer, AccDealer)
    VQE_KIND_SETTING(Integer, Operation)
    VQE_KIND_SETTING(Integer, Branch)
    VQE_KIND_SETTING(Integer, SubAccount)
    VQE_KIND_SETTING(bool, UseLastAcc)

protected:
    void DoFillMunData(TMunData& vData) const override;
    // "MnoIsVoucher".
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// ---- payments --------------------------------------------------------------------------------

// "Payments" (table Payments): its virtual values name its direction and nature.
class TPaymentMuniment : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TPaymentMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, DefCur)
    VQE_KIND_SETTING(Integer, AccMove)
    VQE_KIND_SETTING(Integer, AccBenefit)
    VQE_KIND_SETTING(Integer, AccDealer)
    VQE_KIND_SETTING(Integer, AccBroker)
    VQE_KIND_SETTING(Integer, AccIncome)
    VQE_KIND_SETTING(Integer, AccCommission)
    VQE_KIND_SETTING(Integer, Branch)
    VQE_KIND_SETTING(Integer, ToBranch)
    VQE_KIND_SETTING(Integer, EmailAccount)
    VQE_KIND_SETTING(Integer, EmailTemplate)
    VQE_KIND_SETTING(Integer, SMSTemplate)
    VQE_KIND_SETTING(Integer, NewEmailTemplate)
    VQE_KIND_SETTING(Integer, NewSMSTemplate)
    VQE_KIND_SETTING(Integer, EditEmailTemplate)
    VQE_KIND_SETTING(Integer, EditSMSTemplate)
    VQE_KIND_SETTING(Integer, CurExchangeMun)
    VQE_KIND_SETTING(double, CutRate)
    VQE_KIND_SETTING(double, CommissionRate)
    VQE_KIND_SETTING(bool, UseBranch)
    VQE_KIND_SETTING(bool, UseSubAccount)
    VQE_KIND_SETTING(bool, EditCashDrawer)
    VQA_KIND_TEXT_SETTING(CashDrawer)

    // 1 debit (receipt), -1 credit (payment), 0 either.
    Integer Direction() const { return GetDirection(); }
    bool Editable() const { return GetEditable(); }
    bool IsRepeal() const { return GetIsRepeal(); }
    virtual Integer GetDirection() const { return 0; }
    virtual bool GetIsCosting() const { return false; }
    virtual bool GetIsCashing() const { return true; }
    virtual bool GetEditable() const { return true; }
    virtual bool GetIsRepeal() const { return false; }

    // Imports the payment service's activity export File as payments of this
    // kind on the transaction of the kind's session (TPaypalPaymentsImporter);
    // true when at least one payment was written. The importer's errors pass
    // through (nothing of the file kept); raises outside a session.
    bool ImportPaypal(const std::string& vFile);

    // A payment of this kind for journal vJournal, made by DoNewPayment in
    // one level of the session's transaction (rolled back and raised again
    // on a failure). vID gets the new payment's id, 0 when none was made;
    // true after a payment was made and committed, which is then printed
    // when the kind prints automatically (vqaClasses::PrintPayment).
    // Raises outside a session.
    bool NewPayment(Int64 vJournal, Int64 vRefID, Integer vAccount, Integer vDealer, Integer vBranch,
                    Integer vSubAccount, Integer vCur, double vEqu, Integer vAccMove, Int64& vID);

protected:
    // The step of NewPayment that makes the payment; makes none here.
    virtual void DoNewPayment(Int64 vJournal, Int64 vRefID, Integer vAccount, Integer vDealer, Integer vBranch,
                              Integer vSubAccount, Integer vCur, double vEqu, Integer vAccMove, Int64& vID);
    void DoFillMunData(TMunData& vData) const override;
    // "MnoIsVoucher", "MnoIsPayment", "MnoIsCashPayment", "MnoIsCostPayment",
    // "MnoDirection" (integer), "MnoIsRepeal", "MnoEditable".
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// A payment of a journal.
class TJurPaymentMuniment : public TPaymentMuniment {
public:
    std::string ClassName() const override { return "TJurPaymentMuniment"; }
    static const TPropTable Props;

protected:
    // The journal payment dialog (PayUtils::DoPayJournal); the account is
    // not passed on.
    void DoNewPayment(Int64 vJournal, Int64 vRefID, Integer vAccount, Integer vDealer, Integer vBranch,
                      Integer vSubAccount, Integer vCur, double vEqu, Integer vAccMove, Int64& vID) override;
};

// "DebitPayments": receipts (direction 1).
class TDebitPaymentMuniment : public TJurPaymentMuniment {
public:
    std::string ClassName() const override { return "TDebitPaymentMuniment"; }
    static const TPropTable Props;
    Integer GetDirection() const override { return 1; }

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "CreditPayments": payments out (direction -1).
class TCreditPaymentMuniment : public TJurPaymentMuniment {
public:
    std::string ClassName() const override { return "TCreditPaymentMuniment"; }
    static const TPropTable Props;
    Integer GetDirection() const override { return -1; }

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "RepealDebitPayments": a repeal, in the direction opposite to its name.
class TRepealDebitPaymentMuniment : public TDebitPaymentMuniment {
public:
    std::string ClassName() const override { return "TRepealDebitPaymentMuniment"; }
    static const TPropTable Props;
    Integer GetDirection() const override { return -1; }
    bool GetIsRepeal() const override { return true; }

protected:
    // A repeal is made from the payment it repeals: none here (vID 0).
    void DoNewPayment(Int64, Int64, Integer, Integer, Integer, Integer, Integer, double, Integer,
                      Int64& vID) override {
        vID = 0;
    }
    void DoFillMunData(TMunData& vData) const override;
};

// "RepealCreditPayments".
class TRepealCreditPaymentMuniment : public TDebitPaymentMuniment {
public:
    std::string ClassName() const override { return "TRepealCreditPaymentMuniment"; }
    static const TPropTable Props;
    Integer GetDirection() const override { return 1; }
    bool GetIsRepeal() const override { return true; }

protected:
    // A repeal is made from the payment it repeals: none here (vID 0).
    void DoNewPayment(Int64, Int64, Integer, Integer, Integer, Integer, Integer, double, Integer,
                      Int64& vID) override {
        vID = 0;
    }
    void DoFillMunData(TMunData& vData) const override;
};

// ---- reconcilements --------------------------------------------------------------------------

class TCustomAccReconcilementMuniment : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TCustomAccReconcilementMuniment"; }
    static const TPropTable Props;
    // The account reconciled (published by the two kinds).
    VQE_KIND_SETTING(Integer, Account)

protected:
    // Table "AccReconcilement".
    void DoFillMunData(TMunData& vData) const override;
    // "MnoIsVoucher".
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// "AccCurReconcilements": by currency.
class TAccCurReconcilementMuniment : public TCustomAccReconcilementMuniment {
public:
    std::string ClassName() const override { return "TAccCurReconcilementMuniment"; }
    static const TPropTable Props;

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "AccBrnReconcilements": by branch.
class TAccBrnReconcilementMuniment : public TCustomAccReconcilementMuniment {
public:
    std::string ClassName() const override { return "TAccBrnReconcilementMuniment"; }
    static const TPropTable Props;

protected:
    void DoFillMunData(TMunData& vData) const override;
};

#undef VQA_KIND_TEXT_SETTING

// ---- archive managers ------------------------------------------------------------------------

// The archives of accounts ("Accounts", listed by viewAccDocuments).
class TAccArchiveManager : public TCustomArchiveManageItem {
public:
    std::string ClassName() const override { return "TAccArchiveManager"; }

protected:
    void InitInfo(TArchiveManageInfo& vInfo) override;
};

// The archives of draft accounts ("DraftAccounts", in Documents).
class TDaccArchiveManager : public TCustomArchiveManageItem {
public:
    std::string ClassName() const override { return "TDaccArchiveManager"; }

protected:
    void InitInfo(TArchiveManageInfo& vInfo) override;
};

namespace vqaClasses {

// Registers the twenty kind classes, with their property tables, in three
// groups: vouchers, payments, then reconcilements, operations and exchanges.
void RegisterAccKinds();
// Registers TAccArchiveManager, then TDaccArchiveManager.
void RegisterAccArchiveManagers();

} // namespace vqaClasses
