/*
 * Lets the user edit one payment entry in a modal dialog and turns the controls back into the
 * entry's name and JSON text. DoEditWebPayment creates the dialog, LoadData fills it, and after OK
 * SaveData merges the dialog's own items with those of the embedded settings form or of the loaded
 * text. Settings forms come from a registry in a function-local static, so a form has to be
 * registered before LoadData asks for its GUID. A second static holds the secrets switch, which
 * LoadData passes to each settings form it makes.
 */
#include "modules/store/EditWebPayment.h"

#include "modules/accounting/dialogs/vqaEditMembership.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmJson.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

using prmLangs::_;

namespace {

// The items the dialog itself writes. SaveData skips these names when it copies a method's own
// settings, so a settings form that also writes "OrderText" cannot replace the dialog's value. A
// new dialog control needs its item name here as well as in LoadData and SaveData.
constexpr std::array sDialogItems{"Guid", "WbcnGroups", "WbusGroups", "OrderText", "WCurrency"};

// The method data's items; none for text that does not load.
std::unique_ptr<TJsonDataItems> ReadItems(const std::string& vData) {
    std::unique_ptr<TJsonDataItems> items = rtl::New<TJsonDataItems>();
    if (vData.empty()) return items;
    try {
        items->SetJSONString(vData);
    } catch (const std::exception&) {
        // Drops whatever a failed parse had added, so bad text gives the same empty set as empty
        // text.
        items->Clear();
    }
    return items;
}

std::string ItemText(const TJsonDataItems& vItems, const char* vName) {
    const TJsonDataItem* item = vItems.Find(vName);
    return item == nullptr ? std::string() : item->Text();
}

// An absent, empty or non-numeric item makes stoll throw and yields 0, as does a number too large
// for it. Trailing characters are ignored: "12" and "12x" both give 12.
Int64 ItemID(const TJsonDataItems& vItems, const char* vName) {
    try {
        return std::stoll(ItemText(vItems, vName));
    } catch (const std::exception&) {
        return 0;
    }
}

bool IsDialogItem(const std::string& vName) {
    for (const char* name : sDialogItems)
        if (rtl::SameText(vName, name)) return true;
    return false;
}

std::string IDText(Int64 vID) { return vID == 0 ? std::string() : std::to_string(vID); }

// A function-local static is built on first use, so a form can be registered from another file's
// global initialiser without depending on initialisation order.
std::vector<std::pair<std::string, EditWebPayment::TWebPayFormClass>>& PayForms() {
    static std::vector<std::pair<std::string, EditWebPayment::TWebPayFormClass>> forms;
    return forms;
}

bool& PaySecretsAllowed() {
    static bool allowed = true;
    return allowed;
}

} // namespace

std::string TstfWebPayForm::PayData() {
    const std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    WritePayData(*params);
    // Set after WritePayData, so the form's own GUID stands even if WritePayData wrote an item of
    // that name.
    params->GetParam("Guid")->SetAsString(Guid());
    return prmEngines::JsonOfMiscParams(params, false);
}

void TstfWebPayForm::SetPayData(const std::string& vData) {
    const std::shared_ptr<IMiscParams> params = prmEngines::JsonToMiscParams(vData);
    ReadPayData(*params);
}

TEditWebPaymentForm::TEditWebPaymentForm() {
    vqeDialogControls::Frame(*this, "EditWebPaymentForm", _("اختيار"), 566, 452, true);
    Integer row = 0;
    vqaEditMembership::PlaceRow(NameEdit, this, "NameEdit", "الاسم", row++);
    vqaEditMembership::PlaceRow(WbcnGroupsEdit, this, "WbcnGroupsEdit", "مجموعه البلدان", row++);
    vqaEditMembership::PlaceRow(OrderTextEdit, this, "OrderTextEdit", "نص الطلبيه", row++);
    vqaEditMembership::PlaceRow(WbusGroupsEdit, this, "WbusGroupsEdit", "مجموعه المستخدمين", row++);

    PageControl.SetName("PageControl");
    PageControl.SetParent(this);
    // Four rows of 32 below a margin of 8 put the top at 8 + 32 * 4 = 136; with a height of 260
    // the pages end at 396, inside the 452 high frame.
    PageControl.SetBounds(8, 8 + 32 * row, 540, 260);
    PageControl.SetTabsOnSide(true);
    PageControl.Items().BeginUpdate();
    TprmPageItem* currencies = PageControl.Items().Add();
    currencies->SetCaption("العملات");
    TprmPageItem* options = PageControl.Items().Add();
    options->SetCaption("خيارات");
    PageControl.Items().EndUpdate();

    WCurrencyGrid = rtl::New<TstfWCurrencyGrid>();
    WCurrencyGrid->SetName("WCurrencyGrid");
    WCurrencyGrid->SetParent(currencies->Page());
    WCurrencyGrid->SetAlign(alClient);
    PropLbl.SetName("PropLbl");
    PropLbl.SetParent(options->Page());
    PropLbl.SetCaption("خيارات");
    PropLbl.SetAlign(alTop);
    PropPnl.SetName("PropPnl");
    PropPnl.SetParent(options->Page());
    PropPnl.SetBevelOuter(bvNone);
    PropPnl.SetAlign(alClient);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditWebPaymentForm::~TEditWebPaymentForm() {
    BeforeDestruction();
    // The settings form sits in PropPnl, so it is detached and destroyed before the panel. The
    // other controls are members freed after this body; clearing their parents first keeps a
    // parent from holding a child that is already gone.
    if (FPayForm) FPayForm->SetParent(nullptr);
    FPayForm.reset();
    WCurrencyGrid->SetParent(nullptr);
    PropLbl.SetParent(nullptr);
    PropPnl.SetParent(nullptr);
    for (TControl* control :
         std::initializer_list<TControl*>{&NameEdit, &WbcnGroupsEdit, &OrderTextEdit, &WbusGroupsEdit, &PageControl})
        control->SetParent(nullptr);
}

void TEditWebPaymentForm::LoadData(const std::string& vGuid, const std::string& vName, const std::string& vData) {
    // Both are kept for SaveData: the GUID is written back as given here, not as the text names
    // it, and the raw text supplies the method's settings when there is no settings form.
    FGuid = vGuid;
    FData = vData;
    const std::unique_ptr<TJsonDataItems> items = ReadItems(vData);
    NameEdit.SetText(vName);
    WbcnGroupsEdit.SetData(ItemID(*items, "WbcnGroups"));
    WbusGroupsEdit.SetData(ItemID(*items, "WbusGroups"));
    OrderTextEdit.SetText(ItemText(*items, "OrderText"));
    WCurrencyGrid->InitGridData();
    WCurrencyGrid->SetAsJsonArray(ItemText(*items, "WCurrency"));
    // Loading again replaces the settings form, so the old one leaves PropPnl before the
    // assignment below destroys it.
    if (FPayForm) FPayForm->SetParent(nullptr);
    FPayForm = EditWebPayment::CreateWebPayForm(vGuid);
    if (FPayForm) {
        FPayForm->SetBorderStyle(bsNone);
        // Hidden while it is filled and placed, then shown with its values in. The secrets switch
        // is read once per load; changing it later does not reach a form already made.
        FPayForm->SetVisible(false);
        FPayForm->SetSecretsAllowed(EditWebPayment::SecretsAllowed());
        FPayForm->ReadPayData(*prmEngines::JsonToMiscParams(vData));
        FPayForm->SetParent(&PropPnl);
        FPayForm->SetAlign(alClient);
        FPayForm->SetVisible(true);
    }
}

void TEditWebPaymentForm::DoInitCloseValidators(Integer vCloseMode) {
    TstfForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // Blanks are trimmed before the test: "  " counts as empty and " _a" as beginning with "_".
    // The empty test must come first, as front() on an empty string is undefined.
    const std::string name = rtl::Trim(NameEdit.Text());
    TprmValidateItem::Create(name.empty() || name.front() == '_', _("msgInvalidName"), vkError, &NameEdit);
}

void TEditWebPaymentForm::SaveData(std::string& vName, std::string& vData) const {
    // The set is built from nothing, so a setting that its form no longer writes disappears from
    // the entry.
    const std::unique_ptr<TJsonDataItems> saved = rtl::New<TJsonDataItems>();
    saved->RegisterItem("Guid", FGuid, 0);
    saved->RegisterItem("WbcnGroups", IDText(WbcnGroupsEdit.Data()), 0);
    saved->RegisterItem("WbusGroups", IDText(WbusGroupsEdit.Data()), 0);
    saved->RegisterItem("OrderText", OrderTextEdit.Text(), 0);
    // A grid without rows yields "[]", which is stored as empty text so that the item counts as
    // empty like the others.
    const std::string currencies = WCurrencyGrid->AsJsonArray();
    saved->RegisterItem("WCurrency", currencies == "[]" ? std::string() : currencies, 0);
    if (FPayForm) {
        // The method's settings are what its form writes.
        const std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        FPayForm->WritePayData(*params);
        const std::unique_ptr<TJsonDataItems> own = ReadItems(prmEngines::JsonOfMiscParams(params, false));
        for (Integer i = 0; i < own->Count(); ++i) {
            const TJsonDataItem* item = own->GetItem(i);
            if (!IsDialogItem(item->Name())) saved->RegisterItem(item->Name(), item->Text(), item->Data());
        }
    } else {
        // No settings form: the method's own items are kept.
        const std::unique_ptr<TJsonDataItems> loaded = ReadItems(FData);
        for (Integer i = 0; i < loaded->Count(); ++i) {
            const TJsonDataItem* item = loaded->GetItem(i);
            if (!IsDialogItem(item->Name())) saved->RegisterItem(item->Name(), item->Text(), item->Data());
        }
    }
    vName = NameEdit.Text();
    vData = saved->JSONString();
}

namespace EditWebPayment {

void RegisterWebPayForm(const std::string& vGuid, TWebPayFormClass vClass) {
    PayForms().emplace_back(vGuid, std::move(vClass));
}

std::unique_ptr<TstfWebPayForm> CreateWebPayForm(const std::string& vGuid) {
    // Searched in registration order, comparing the GUID text exactly, so letter case has to match
    // the registered text.
    for (const auto& [guid, make] : PayForms())
        if (guid == vGuid) return make();
    return nullptr;
}

void SetSecretsAllowed(bool vAllowed) { PaySecretsAllowed() = vAllowed; }

bool SecretsAllowed() { return PaySecretsAllowed(); }

bool DoEditWebPayment(const std::string& vGuid, std::string& vName, std::string& vData) {
    if (vGuid.empty()) return false;
    auto* form = TprmForm::CreateModal<TEditWebPaymentForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadData(vGuid, vName, vData);
    // Any result but OK returns before SaveData and leaves both strings untouched. SaveData reads
    // the controls, so the form has to be still alive after ShowModal.
    if (form->ShowModal() != mrOk) return false;
    form->SaveData(vName, vData);
    return true;
}

bool DoEditWebPayment(std::string& vName, std::string& vData) {
    // Text that does not load, or holds no "Guid", gives an empty GUID, and the other overload
    // then answers false without showing a dialog.
    return DoEditWebPayment(ItemText(*ReadItems(vData), "Guid"), vName, vData);
}

} // namespace EditWebPayment
