/*
 * Edits one settings profile through a table that ties each look-up control to its getter and
 * setter. The constructor lays the controls out on three pages, DoStartUp fills them from the
 * profile, and DoAcceptClose writes them back when the dialog is accepted with OK. WopLookups
 * serves loading, saving and teardown alike, while the two plain text fields are handled by name
 * beside it. Each load and each save works on its own TwebSettings object, so nothing of the
 * profile is kept in the form between them.
 */
#include "modules/store/plugin/WebOptions.h"

#include "modules/store/stfClasses.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <memory>
#include <vector>

using prmLangs::_;

namespace {

// Width given to each field's row; the dialog itself is 140 wider, 500 in all.
constexpr Integer cWopPageWidth = 360;
// Rows of the fullest page: the bills page has 13 fields, against 7 for the accounts and 2 for the
// options. A field added to the bills page needs this raised too.
constexpr Integer cWopRows = 13;

// A look-up of the dialog and the member of the profile it edits.
struct TWopLookup {
    TprmLookupEdit* Edit;
    // Pointers to member functions, so one loop can serve all the settings; they are called on a
    // TwebSettings object with the .* operator.
    const Integer& (TwebSettings::*Get)() const;
    void (TwebSettings::*Set)(const Integer&);
};

// The table is built anew on each call and points into vForm, so it must not outlive the form. A
// look-up missing here would be neither loaded, saved nor taken off its page in the destructor,
// even if it is placed in the constructor.
std::vector<TWopLookup> WopLookups(TWebOptionsForm& vForm) {
    using S = TwebSettings;
    return {{&vForm.AccParentEdit, &S::AccParent, &S::SetAccParent},
            {&vForm.DscAccEmailEdit, &S::DscAccEmail, &S::SetDscAccEmail},
            {&vForm.DscAccNameEdit, &S::DscAccName, &S::SetDscAccName},
            {&vForm.DscAccPhoneEdit, &S::DscAccPhone, &S::SetDscAccPhone},
            {&vForm.DscAccCountryEdit, &S::DscAccCountry, &S::SetDscAccCountry},
            {&vForm.DscAccCityEdit, &S::DscAccCity, &S::SetDscAccCity},
            {&vForm.DscAccBirthdayEdit, &S::DscAccBirthday, &S::SetDscAccBirthday},
            {&vForm.DscBilUserEdit, &S::DscBilUser, &S::SetDscBilUser},
            {&vForm.DscBilPhoneEdit, &S::DscBilPhone, &S::SetDscBilPhone},
            {&vForm.DscBilCountryEdit, &S::DscBilCountry, &S::SetDscBilCountry},
            {&vForm.DscBilStateEdit, &S::DscBilState, &S::SetDscBilState},
            {&vForm.DscBilCityEdit, &S::DscBilCity, &S::SetDscBilCity},
            {&vForm.DscBilDistrictEdit, &S::DscBilDistrict, &S::SetDscBilDistrict},
            {&vForm.DscBilAddressEdit, &S::DscBilAddress, &S::SetDscBilAddress},
            {&vForm.DscBilPostCodeEdit, &S::DscBilPostCode, &S::SetDscBilPostCode},
            {&vForm.DscBilCompanyEdit, &S::DscBilCompany, &S::SetDscBilCompany},
            {&vForm.DscBilTaxNumberEdit, &S::DscBilTaxNumber, &S::SetDscBilTaxNumber},
            {&vForm.DscBilTaxRegionEdit, &S::DscBilTaxRegion, &S::SetDscBilTaxRegion},
            {&vForm.DscBilIDNumberEdit, &S::DscBilIDNumber, &S::SetDscBilIDNumber},
            {&vForm.DscBilCouponEdit, &S::DscBilCoupon, &S::SetDscBilCoupon}};
}

// Adds a tab and returns its page, which the caller uses as the parent of that tab's fields.
TWinControl* WopPage(TprmPageControl& vPages, const char* vName, const char* vCaption) {
    TprmPageItem* item = vPages.Items().Add();
    item->SetName(vName);
    item->SetCaption(vCaption);
    return item->Page();
}

} // namespace

TWebOptionsForm::TWebOptionsForm() {
    vqeDialogControls::Frame(*this, "WebOptionsForm", _("خيارات"), cWopPageWidth + 140,
                             vqaPlace::FirstTop + vqaPlace::RowHeight * cWopRows + 16, true);
    PageControl.SetName("PageControl");
    PageControl.SetParent(this);
    PageControl.SetAlign(alClient);
    PageControl.SetTabsOnSide(true);
    PageControl.Items().BeginUpdate();
    TWinControl* accounts = WopPage(PageControl, "AccountsPage", "الحساب");
    TWinControl* bills = WopPage(PageControl, "BillsPage", "الفواتير");
    TWinControl* options = WopPage(PageControl, "OptionsPage", "خيارات");
    PageControl.Items().EndUpdate();
    // Layout only: which page a control sits on, its name and its label. The order of the entries
    // is the order of the rows on the page.
    const struct {
        TControl* Control;
        TWinControl* Page;
        const char* Name;
        const char* Label;
    } rows[] = {{&AccParentEdit, accounts, "AccParentEdit", "الدفتر"},
                {&DscAccEmailEdit, accounts, "DscAccEmailEdit", "البريد الاكتروني"},
                {&DscAccNameEdit, accounts, "DscAccNameEdit", "الاسم"},
                {&DscAccPhoneEdit, accounts, "DscAccPhoneEdit", "الهاتف"},
                {&DscAccCountryEdit, accounts, "DscAccCountryEdit", "البلد"},
                {&DscAccCityEdit, accounts, "DscAccCityEdit", "المدينه"},
                {&DscAccBirthdayEdit, accounts, "DscAccBirthdayEdit", "الميلاد"},
                {&DscBilUserEdit, bills, "DscBilUserEdit", "المستلم"},
                {&DscBilPhoneEdit, bills, "DscBilPhoneEdit", "الهاتف"},
                {&DscBilCountryEdit, bills, "DscBilCountryEdit", "البلد"},
                {&DscBilStateEdit, bills, "DscBilStateEdit", "المنطقه"},
                {&DscBilCityEdit, bills, "DscBilCityEdit", "المدينه"},
                {&DscBilDistrictEdit, bills, "DscBilDistrictEdit", "الحي"},
                {&DscBilAddressEdit, bills, "DscBilAddressEdit", "العنوان"},
                {&DscBilPostCodeEdit, bills, "DscBilPostCodeEdit", "الرمز البريدي"},
                {&DscBilCompanyEdit, bills, "DscBilCompanyEdit", "اسم الشركه"},
                {&DscBilTaxNumberEdit, bills, "DscBilTaxNumberEdit", "الرقم الضريبي"},
                {&DscBilTaxRegionEdit, bills, "DscBilTaxRegionEdit", "منطقه الضريبه"},
                {&DscBilIDNumberEdit, bills, "DscBilIDNumberEdit", "رقم الهويه"},
                {&DscBilCouponEdit, bills, "DscBilCouponEdit", "القسيمه"},
                {&WorldAPIURLEdit, options, "WorldAPIURLEdit", "عنوان طلب المناطق"},
                {&WorldAPIKeyEdit, options, "WorldAPIKeyEdit", "مفتاح طلب المناطق"}};
    const TWinControl* page = nullptr;
    Integer row = 0;
    for (const auto& entry : rows) {
        // Row numbers start again at 0 whenever the page changes: the accounts take rows 0 to 6,
        // then the first bill field is back at row 0. The entries of a page must therefore stay
        // together, or later ones would be placed over earlier ones.
        if (entry.Page != page) row = 0;
        page = entry.Page;
        // The result is used without a test, so each control in the table has to derive from
        // TprmCustomEdit.
        auto* edit = dynamic_cast<TprmCustomEdit*>(entry.Control);
        vqaPlace::Labelled(*edit, entry.Page, entry.Name, nullptr, entry.Label, 0, row++, cWopPageWidth);
    }
    AccParentEdit.SetLeach(lchParents);
    // Loaded and written back, never shown.
    WorldAPIKeyEdit.SetVisible(false);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TWebOptionsForm::~TWebOptionsForm() {
    BeforeDestruction();
    // The fields sit on the pages of PageControl, so they come off first, while the pages still
    // exist; PageControl leaves the form last. All of them are members and are destroyed before
    // the base form.
    for (const TWopLookup& lookup : WopLookups(*this))
        lookup.Edit->SetParent(nullptr);
    WorldAPIURLEdit.SetParent(nullptr);
    WorldAPIKeyEdit.SetParent(nullptr);
    PageControl.SetParent(nullptr);
}

void TWebOptionsForm::DoStartUp() {
    TstfForm::DoStartUp();
    LoadData();
}

// The base class is asked first and may refuse the close through vCanClose. The profile is written
// only if the close still stands and it was made with OK.
void TWebOptionsForm::DoAcceptClose(Integer vCloseMode, bool& vCanClose) {
    TstfForm::DoAcceptClose(vCloseMode, vCanClose);
    if (vCanClose && vCloseMode == mrOk) SaveData();
}

void TWebOptionsForm::LoadData() {
    const std::unique_ptr<TwebSettings> settings = rtl::New<TwebSettings>();
    // Reads each setting through its getter and hands the record id to the control.
    for (const TWopLookup& lookup : WopLookups(*this))
        lookup.Edit->SetData(((*settings).*lookup.Get)());
    WorldAPIURLEdit.SetText(settings->WorldAPIURL());
    WorldAPIKeyEdit.SetText(settings->WorldAPIKey());
}

void TWebOptionsForm::SaveData() {
    // Starts from a new settings object rather than the one LoadData used, so members without a
    // control go back with the values this object holds.
    const std::unique_ptr<TwebSettings> settings = rtl::New<TwebSettings>();
    // Data() is narrowed to Integer, the type the setters take.
    for (const TWopLookup& lookup : WopLookups(*this))
        ((*settings).*lookup.Set)(static_cast<Integer>(lookup.Edit->Data()));
    // The address loses spaces around it; the key below is written back exactly as the control
    // holds it.
    settings->SetWorldAPIURL(rtl::Trim(WorldAPIURLEdit.Text()));
    settings->SetWorldAPIKey(WorldAPIKeyEdit.Text());
    settings->Save();
}

namespace WebOptions {

bool DoWebOptions() {
    auto* form = TprmForm::CreateModal<TWebOptionsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    return form->ShowModal() == mrOk;
}

void RegisterSeed(TSeedItems* vSeeds) {
    // Does nothing without a seed list, and the look-up by name makes a second call harmless.
    if (vSeeds == nullptr || vSeeds->Find(SeedName) != nullptr) return;
    auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, SeedName, TprmFormSeed::FormClassOf<TWebOptionsForm>());
    seed->SetCaption("خيارات");
    seed->SetParent("WebStores");
    seed->SetSecurityLevel(slUser);
    seed->SetIsModal(true);
}

} // namespace WebOptions
