#pragma once

// The settings forms of five web payment methods (unit WebPaymentForms),
// each shown inside the payment entry dialog (EditWebPayment) for its
// method: KuveytTurk (merchant, customer, user name, password), bank
// transfer (description, instructions, bank, account number under
// "AccName", sort code, IBAN, swift code), MyFatoorah (token), PayPal
// (description, client id and secret) and instalments (count, interval and
// the period: day 0, week 1, month 2). Passwords, tokens and secrets are
// shown masked; without the right to see them they are also read-only. The
// payment on the door has no form. Main thread only.

#include "modules/store/EditWebPayment.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"

#include <string>
#include <vector>

namespace WebPaymentForms {

// Registers the five forms with the payment dialog, once.
void RegisterForms();

} // namespace WebPaymentForms

// A form of one-line text fields, each stored under its key.
class TstfTextPayForm : public TstfWebPayForm {
public:
    ~TstfTextPayForm() override;
    std::string ClassName() const override { return "TstfTextPayForm"; }
    void SetSecretsAllowed(bool vAllowed) override;

protected:
    struct TPayField {
        TprmEdit* Edit;
        const char* Key;
        bool Secret;
    };
    // The fields placed in their order, each under its label.
    void PlaceFields(const char* vName, const std::vector<std::pair<const char*, const char*>>& vLabels,
                     std::vector<TPayField> vFields);
    void DoReadPayData(IMiscParams& vParams) override;
    void DoWritePayData(IMiscParams& vParams) override;
    // The fields off the form; the owning form's destructor calls it, while
    // its edits are still there.
    void DetachFields();

private:
    std::vector<TPayField> FFields;
};

class TKuveytTurkWebPaymentForm : public TstfTextPayForm {
public:
    TKuveytTurkWebPaymentForm();
    ~TKuveytTurkWebPaymentForm() override { DetachFields(); }
    std::string ClassName() const override { return "TKuveytTurkWebPaymentForm"; }
    TprmEdit MerchantIDEdit;
    TprmEdit CustomerIDEdit;
    TprmEdit UserNameEdit;
    TprmEdit PasswordEdit;

protected:
    std::string DoGetGuid() const override;
};

class TBankTransferWebPaymentForm : public TstfTextPayForm {
public:
    TBankTransferWebPaymentForm();
    ~TBankTransferWebPaymentForm() override { DetachFields(); }
    std::string ClassName() const override { return "TBankTransferWebPaymentForm"; }
    TprmEdit DescriptionEdit;
    TprmEdit InstructionsEdit;
    TprmEdit BankNameEdit;
    TprmEdit AccNumberEdit;
    TprmEdit SortCodeEdit;
    TprmEdit IBANEdit;
    TprmEdit SwiftCodeEdit;

protected:
    std::string DoGetGuid() const override;
};

class TMyFatoorahWebPaymentForm : public TstfTextPayForm {
public:
    TMyFatoorahWebPaymentForm();
    ~TMyFatoorahWebPaymentForm() override { DetachFields(); }
    std::string ClassName() const override { return "TMyFatoorahWebPaymentForm"; }
    TprmEdit TokenEdit;

protected:
    std::string DoGetGuid() const override;
};

class TPaypalWebPaymentForm : public TstfTextPayForm {
public:
    TPaypalWebPaymentForm();
    ~TPaypalWebPaymentForm() override { DetachFields(); }
    std::string ClassName() const override { return "TPaypalWebPaymentForm"; }
    TprmEdit DescriptionEdit;
    TprmEdit ClientIDEdit;
    TprmEdit ClientSecretEdit;

protected:
    std::string DoGetGuid() const override;
};

class TInstallmentWebPaymentForm : public TstfWebPayForm {
public:
    TInstallmentWebPaymentForm();
    ~TInstallmentWebPaymentForm() override;
    std::string ClassName() const override { return "TInstallmentWebPaymentForm"; }
    TprmEdit DistCountEdit;
    TprmEdit DistIntervalEdit;
    TprmComboBox DistKindBox;

protected:
    std::string DoGetGuid() const override;
    void DoReadPayData(IMiscParams& vParams) override;
    void DoWritePayData(IMiscParams& vParams) override;
};
