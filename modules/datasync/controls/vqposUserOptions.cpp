/*
 * Turns a profile text into control values and back again in a modal dialog. DoEditUserOptions
 * makes the form, calls Load, and calls Save only after OK. Load remembers the text in FLoaded and
 * the password as displayed in FShownPassword; Save parses FLoaded again, overwrites the fields
 * that have a control and compares the password with FShownPassword, so it relies on Load having
 * run on the same form.
 */
#include "modules/datasync/controls/vqposUserOptions.h"

#include "modules/pos/vqposSyncClasses.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <memory>

namespace {

constexpr Integer cWidth = 360;
constexpr Integer cHeight = 500;
constexpr Integer cLabelWidth = 120;

// The stored password in the clear; empty for none, a digest, or a value
// that cannot be deciphered.
std::string vqpuoDecipher(const std::string& vStored) {
    // A digest cannot be turned back into a password, so the edit starts blank for it and Save
    // leaves it alone until something is typed.
    if (vStored.empty() || vqposSyncClasses::IsPasswordDigest(vStored)) return {};
    try {
        return prmClasses::prmTextDecrypt(vStored, prmClasses::TextCipherKey());
    } catch (const std::exception&) {
        // Swallowing the failure lets the dialog open all the same; the stored value survives as
        // long as the edit stays blank.
        return {};
    }
}

} // namespace

TUserOptionsForm::TUserOptionsForm() {
    vqeDialogControls::Frame(*this, "UserOptionsForm", vqposUserOptions::Caption, cWidth, cHeight, true);
    SetColor(clWhite);
    SetKeyPreview(true);
    // Laid out left to right, each place the mirror of the right-to-left
    // form's (x from the right edge), and mirrored once for reading below.
    const auto place = [this](TControl& vControl, const char* vName, Integer vLeft, Integer vTop, Integer vWidth,
                              Integer vHeight) {
        vControl.SetName(vName);
        vControl.SetParent(this);
        // Turns a distance from the right edge into a left position: PasswordEdit with 16 and
        // width 343 lands at 360 - 16 - 343 = 1, and LanguageEdit with 149 and 210 also at 1, so
        // their left edges line up.
        vControl.SetBounds(cWidth - vLeft - vWidth, vTop, vWidth, vHeight);
    };
    // Takes the edit as auto because the password, rule and document controls are of different
    // classes that share the label setters.
    const auto labelled = [&](auto& vEdit, const char* vName, const char* vLabel, Integer vLeft, Integer vTop,
                              Integer vWidth) {
        place(vEdit, vName, vLeft, vTop, vWidth, 23);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(cLabelWidth);
        vEdit.SetLabelText(vLabel);
    };
    labelled(PasswordEdit, "PasswordEdit", "كلمه المرور", 16, 6, 343);
    PasswordEdit.SetPasswordChar('*');
    labelled(RulesEdit, "RulesEdit", "الفئه", 16, 30, 343);
    labelled(DefMunimentBox, "DefMunimentBox", "المستند الافتراضي", 16, 54, 343);
    labelled(LanguageEdit, "LanguageEdit", "اللغه", 149, 79, 210);
    labelled(DiscountRateEdit, "DiscountRateEdit", "نسبه الحسم", 149, 103, 210);
    const auto check = [&](TprmCheckBox& vCheck, const char* vName, const char* vCaption, Integer vTop) {
        place(vCheck, vName, 16, vTop, 343, 19);
        vCheck.SetCaption(vCaption);
    };
    check(AdminChk, "AdminChk", "مدير", 312);
    check(ModeratorChk, "ModeratorChk", "مشرف", 335);
    check(AllowExitChk, "AllowExitChk", "السماح بالخروج", 358);
    check(LeftHandedChk, "LeftHandedChk", "استخدام اليد اليسرى", 382);
    check(UseForeignNameChk, "UseForeignNameChk", "استخدام الاسم اللاتيني", 404);
    // The numbers come to 1, 478, 91, 498: 90 wide, 20 high and 2 above the bottom. Cancel starts
    // at 93, which leaves a gap of 2 between the buttons.
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق",
                                  {cWidth - 269 - 90, cHeight - 22, cWidth - 269, cHeight - 2});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء",
                                  {cWidth - 177 - 90, cHeight - 22, cWidth - 177, cHeight - 2});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    // The document list has to be filled before Load runs, since Load selects in it by tag.
    FormCreate();
    // Stays last, when all the controls have their parent and bounds; a control placed after it
    // would miss the mirroring.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TUserOptionsForm::~TUserOptionsForm() {
    BeforeDestruction();
    // The controls are members, destroyed after this body but before the base form. Detaching them
    // first keeps the form from holding children that no longer exist. A control added to the
    // class belongs in this list too.
    for (TControl* control : std::initializer_list<TControl*>{
             &PasswordEdit, &RulesEdit, &DefMunimentBox, &LanguageEdit, &DiscountRateEdit, &AdminChk, &ModeratorChk,
             &AllowExitChk, &LeftHandedChk, &UseForeignNameChk, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TUserOptionsForm::FormCreate() {
    DefMunimentBox.Items()->Clear();
    // The empty item must stay first: Load falls back to index 0 and expects "no document" there.
    DefMunimentBox.Items()->Add(std::string(), std::string(), 0);
    // The POS document kinds by their translated names.
    for (const Integer kind : {vqposSyncClasses::munSale, vqposSyncClasses::munRetSale, vqposSyncClasses::munBuy,
                               vqposSyncClasses::munRetBuy, vqposSyncClasses::munDeliver})
        DefMunimentBox.Items()->Add(vqposSyncClasses::MunCaption(kind), std::string(), kind);
}

void TUserOptionsForm::Load(const std::string& vOptions) {
    FLoaded = vOptions;
    TvqposUserOptions options;
    // With an empty text the controls show the values of a freshly constructed TvqposUserOptions.
    if (!vOptions.empty()) options.SetAsString(vOptions);
    // Kept exactly as handed to the edit, because Save detects a change by comparing the two
    // texts.
    FShownPassword = vqpuoDecipher(options.Password);
    PasswordEdit.SetText(FShownPassword);
    LanguageEdit.SetText(options.Language);
    RulesEdit.SetData(options.Rule);
    AdminChk.SetChecked(options.Admin);
    ModeratorChk.SetChecked(options.Moderator);
    AllowExitChk.SetChecked(options.AllowExit);
    LeftHandedChk.SetChecked(options.LeftHanded);
    UseForeignNameChk.SetChecked(options.UseForeignName);
    DiscountRateEdit.SetAsCurrency(options.DiscountRate);
    // A stored kind that the list lacks shows as the empty item, and OK then saves it as 0.
    if (!DefMunimentBox.SelectByTag(options.DefMuniment)) DefMunimentBox.SetItemIndex(0);
}

std::string TUserOptionsForm::Save() {
    TvqposUserOptions options;
    if (!FLoaded.empty()) options.SetAsString(FLoaded);
    // An unchanged password stays as stored (enciphered, or a digest).
    const std::string password = PasswordEdit.Text();
    // For a stored digest the edit is blank and FShownPassword is empty, so leaving it blank keeps
    // the digest, while typing "1234" replaces it with the enciphered text. Clearing a password
    // that was shown stores an empty one.
    if (password != FShownPassword)
        options.Password =
            password.empty() ? std::string() : prmClasses::prmTextEncrypt(password, prmClasses::TextCipherKey());
    options.Language = LanguageEdit.Text();
    options.Rule = static_cast<Integer>(RulesEdit.Data());
    // The tag is read only when an item is selected; no selection counts as 0, the tag of the
    // empty item.
    options.DefMuniment =
        static_cast<TvqposMuniment>(DefMunimentBox.ItemIndex() < 0 ? 0 : DefMunimentBox.SelectedTag());
    options.Admin = AdminChk.Checked();
    options.Moderator = ModeratorChk.Checked();
    options.AllowExit = AllowExitChk.Checked();
    options.LeftHanded = LeftHandedChk.Checked();
    options.UseForeignName = UseForeignNameChk.Checked();
    options.DiscountRate = DiscountRateEdit.AsCurrency();
    return options.AsString();
}

namespace vqposUserOptions {

bool DoEditUserOptions(std::string& vOptions) {
    TUserOptionsForm* form = TprmForm::CreateModal<TUserOptionsForm>();
    // The application owns the dialog; it is freed however the call ends.
    const std::unique_ptr<TUserOptionsForm, void (*)(TUserOptionsForm*)> owned(
        form, [](TUserOptionsForm* vForm) { Application()->FreeForm(vForm); });
    form->UpdateParams(prmClasses::MakeParams());
    form->Load(vOptions);
    if (form->ShowModal() != mrOk) return false;
    // Save finishes before the assignment, so an exception in it leaves the caller's text
    // untouched.
    vOptions = form->Save();
    return true;
}

} // namespace vqposUserOptions
