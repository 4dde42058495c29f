/*
 * Builds the settings forms of the web payment methods and moves their values to and from an
 * IMiscParams list. The text-only methods share TstfTextPayForm: a derived constructor passes its
 * edits, keys and labels to PlaceFields, and the kept list then drives reading, writing, masking
 * and teardown. Instalments need numbers and a choice, so that form does its own reading and
 * writing. RegisterForms ties each form's factory to the GUID of its method.
 */
#include "modules/store/plugin/WebPaymentForms.h"

#include "modules/store/stfWebPays.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <memory>
#include <utility>

using prmLangs::_;

namespace {

// Client width of all these forms; the fields get this less FirstLeft on both sides.
constexpr Integer cWpfWidth = 420;

// Sets name, reading direction and size only. The height grows with the rows, so a form with 4
// fields is FirstTop plus 4 times RowHeight high.
void wpfFrame(TCustomForm& vForm, const char* vName, Integer vRows) {
    vForm.SetName(vName);
    if (Application() != nullptr) vForm.SetBiDiMode(Application()->BiDiMode());
    vForm.SetClientSize(cWpfWidth, vqaPlace::FirstTop + vqaPlace::RowHeight * vRows);
}

// Text that is empty or no whole number gives 0; " 12 " gives 12.
Integer wpfInteger(const std::string& vText) {
    return rtl::StrToIntDef(rtl::Trim(vText), 0);
}

} // namespace

// ============================================================================
// TstfTextPayForm
// ============================================================================

TstfTextPayForm::~TstfTextPayForm() { BeforeDestruction(); }

// The edits belong to the derived class and are destroyed before ~TstfTextPayForm runs, so that
// destructor would be too late to touch them. Clearing the list also leaves no pointers to them
// behind.
void TstfTextPayForm::DetachFields() {
    BeforeDestruction();
    for (const TPayField& field : FFields)
        field.Edit->SetParent(nullptr);
    FFields.clear();
}

// Called from the derived constructor's body, when its edits already exist. vLabels is read at the
// index of each field, so it needs at least as many entries as vFields, in the same order; the
// first of a pair names the control and the second is its label.
void TstfTextPayForm::PlaceFields(const char* vName, const std::vector<std::pair<const char*, const char*>>& vLabels,
                                  std::vector<TPayField> vFields) {
    wpfFrame(*this, vName, static_cast<Integer>(vFields.size()));
    FFields = std::move(vFields);
    for (size_t i = 0; i < FFields.size(); ++i) {
        vqaPlace::Labelled(*FFields[i].Edit, this, vLabels[i].first, nullptr, vLabels[i].second, 0,
                           static_cast<Integer>(i), cWpfWidth - 2 * vqaPlace::FirstLeft);
        // Masks the display only; Text() is still what gets stored.
        if (FFields[i].Secret) FFields[i].Edit->SetPasswordChar('*');
    }
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// Acts on the secret fields alone and works in both directions, so it can be called again when the
// right changes. It goes through FFields and so has an effect only after PlaceFields.
void TstfTextPayForm::SetSecretsAllowed(bool vAllowed) {
    for (const TPayField& field : FFields)
        if (field.Secret) {
            field.Edit->SetReadOnly(!vAllowed);
            field.Edit->SetColor(vAllowed ? clWindow : clBtnFace);
        }
}

void TstfTextPayForm::DoReadPayData(IMiscParams& vParams) {
    // Each key is looked up by name, so the order of the parameters does not matter.
    for (const TPayField& field : FFields)
        field.Edit->SetText(prmClasses::ParamAsString(vParams.ItemOfName(field.Key)));
}

void TstfTextPayForm::DoWritePayData(IMiscParams& vParams) {
    // Writes every field, including secrets that are read-only, so an untouched password is stored
    // again with the text that was read.
    for (const TPayField& field : FFields)
        vParams.GetParam(field.Key)->SetAsString(field.Edit->Text());
}

// ============================================================================
// The four text forms
// ============================================================================

TKuveytTurkWebPaymentForm::TKuveytTurkWebPaymentForm() {
    // The two lists run in parallel: the first entry of one labels the first entry of the other.
    // The true flag marks the password as secret.
    PlaceFields("KuveytTurkWebPaymentForm",
                {{"MerchantIDEdit", "Merchant ID"},
                 {"CustomerIDEdit", "Customer ID"},
                 {"UserNameEdit", "User Name"},
                 {"PasswordEdit", "Password"}},
                {{&MerchantIDEdit, "MerchantID", false},
                 {&CustomerIDEdit, "CustomerID", false},
                 {&UserNameEdit, "UserName", false},
                 {&PasswordEdit, "Password", true}});
}

// The same GUID that RegisterForms uses for this form.
std::string TKuveytTurkWebPaymentForm::DoGetGuid() const { return stfClasses::GuidKuveytTurkWepPayment; }

TBankTransferWebPaymentForm::TBankTransferWebPaymentForm() {
    PlaceFields("BankTransferWebPaymentForm",
                {{"DescriptionEdit", "Description"},
                 {"InstructionsEdit", "Instructions"},
                 {"BankNameEdit", "Bank Name"},
                 {"AccNumberEdit", "Acc. Number"},
                 {"SortCodeEdit", "Sort Code"},
                 {"IBANEdit", "IBAN"},
                 {"SwiftCodeEdit", "Swift Code"}},
                {{&DescriptionEdit, "Description", false},
                 {&InstructionsEdit, "Instructions", false},
                 {&BankNameEdit, "BankName", false},
                 {&AccNumberEdit, "AccName", false},
                 {&SortCodeEdit, "SortCode", false},
                 {&IBANEdit, "IBAN", false},
                 {&SwiftCodeEdit, "SwiftCode", false}});
}

std::string TBankTransferWebPaymentForm::DoGetGuid() const { return stfClasses::GuidBankTransferPayment; }

TMyFatoorahWebPaymentForm::TMyFatoorahWebPaymentForm() {
    // The single field is a secret, so without the right to it the whole form is read-only.
    PlaceFields("MyFatoorahWebPaymentForm", {{"TokenEdit", "Token ID"}}, {{&TokenEdit, "Token", true}});
}

std::string TMyFatoorahWebPaymentForm::DoGetGuid() const { return stfClasses::GuidMyFatoorahWepPayment; }

TPaypalWebPaymentForm::TPaypalWebPaymentForm() {
    PlaceFields("PaypalWebPaymentForm",
                {{"DescriptionEdit", "Description"}, {"ClientIDEdit", "Client ID"}, {"ClientSecretEdit", "Client Secret"}},
                {{&DescriptionEdit, "Description", false},
                 {&ClientIDEdit, "ClientID", false},
                 {&ClientSecretEdit, "ClientSecret", true}});
}

std::string TPaypalWebPaymentForm::DoGetGuid() const { return stfClasses::GuidPaypalWepPayment; }

// ============================================================================
// TInstallmentWebPaymentForm
// ============================================================================

TInstallmentWebPaymentForm::TInstallmentWebPaymentForm() {
    wpfFrame(*this, "InstallmentWebPaymentForm", 3);
    const Integer width = cWpfWidth - 2 * vqaPlace::FirstLeft;
    vqaPlace::Labelled(DistCountEdit, this, "DistCountEdit", nullptr, "العدد", 0, 0, width);
    vqaPlace::Labelled(DistIntervalEdit, this, "DistIntervalEdit", nullptr, "المده", 0, 1, width);
    vqaPlace::Labelled(DistKindBox, this, "DistKindBox", nullptr, "الفتره", 0, 2, width);
    (void)DistKindBox.Items()->Add(_("msgDay"), "dkDay", 0);
    (void)DistKindBox.Items()->Add(_("msgWeek"), "dkWeek", 1);
    (void)DistKindBox.Items()->Add(_("msgMonth"), "dkMonth", 2);
    // Day is the choice until DoReadPayData finds another.
    DistKindBox.SetItemIndex(0);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TInstallmentWebPaymentForm::~TInstallmentWebPaymentForm() {
    BeforeDestruction();
    // The controls are members and go before the base form, so they are taken off while both still
    // exist.
    vqaPlace::Detach({&DistCountEdit, &DistIntervalEdit, &DistKindBox});
}

std::string TInstallmentWebPaymentForm::DoGetGuid() const { return stfClasses::GuidInstallmentWepPayment; }

// The numbers pass through wpfInteger and back to text, so an empty or unreadable count is shown
// as 0.
void TInstallmentWebPaymentForm::DoReadPayData(IMiscParams& vParams) {
    DistCountEdit.SetText(std::to_string(wpfInteger(prmClasses::ParamAsString(vParams.ItemOfName("DistCount")))));
    DistIntervalEdit.SetText(
        std::to_string(wpfInteger(prmClasses::ParamAsString(vParams.ItemOfName("DistInterval")))));
    // The stored value is the item's tag, not its position: 2 finds the month. A value such as 7
    // matches no item, gives a negative index and leaves the selection as it was.
    const Integer kind = DistKindBox.Items()->IndexOfTag(
        wpfInteger(prmClasses::ParamAsString(vParams.ItemOfName("DistKind"))));
    if (kind >= 0) DistKindBox.SetItemIndex(kind);
}

void TInstallmentWebPaymentForm::DoWritePayData(IMiscParams& vParams) {
    vParams.GetParam("DistCount")->SetAsInteger(wpfInteger(DistCountEdit.Text()));
    vParams.GetParam("DistInterval")->SetAsInteger(wpfInteger(DistIntervalEdit.Text()));
    // With nothing selected 0 is stored, the tag of the day.
    vParams.GetParam("DistKind")->SetAsInteger(DistKindBox.ItemIndex() < 0 ? 0 : DistKindBox.SelectedTag());
}

namespace WebPaymentForms {

void RegisterForms() {
    // The initializer of a static local runs on the first call only, so later calls register
    // nothing again.
    static const bool registered = [] {
        // The factory is kept instead of a form; a new form is made each time it is called.
        EditWebPayment::RegisterWebPayForm(stfClasses::GuidKuveytTurkWepPayment,
                                           [] { return std::make_unique<TKuveytTurkWebPaymentForm>(); });
        EditWebPayment::RegisterWebPayForm(stfClasses::GuidBankTransferPayment,
                                           [] { return std::make_unique<TBankTransferWebPaymentForm>(); });
        EditWebPayment::RegisterWebPayForm(stfClasses::GuidMyFatoorahWepPayment,
                                           [] { return std::make_unique<TMyFatoorahWebPaymentForm>(); });
        EditWebPayment::RegisterWebPayForm(stfClasses::GuidPaypalWepPayment,
                                           [] { return std::make_unique<TPaypalWebPaymentForm>(); });
        EditWebPayment::RegisterWebPayForm(stfClasses::GuidInstallmentWepPayment,
                                           [] { return std::make_unique<TInstallmentWebPaymentForm>(); });
        return true;
    }();
    (void)registered;
}

} // namespace WebPaymentForms
