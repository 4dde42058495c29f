#include "modules/store/EditWebPayment.h"

#include "modules/accounting/vqaEditMembership.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmJson.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <array>
#include <initializer_list>

using prmLangs::_;

namespace {

constexpr std::array sDialogItems{"Guid", "WbcnGroups", "WbusGroups", "OrderText", "WCurrency"};

// The method data's items; none for text that does not load.
std::unique_ptr<TJsonDataItems> ReadItems(const std::string& vData) {
    std::unique_ptr<TJsonDataItems> items = rtl::New<TJsonDataItems>();
    if (vData.empty()) return items;
    try {
        items->SetJSONString(vData);
    } catch (const std::exception&) {
        items->Clear();
    }
    return items;
}

std::string ItemText(const TJsonDataItems& vItems, const char* vName) {
    const TJsonDataItem* item = vItems.Find(vName);
    return item == nullptr ? std::string() : item->Text();
}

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

} // namespace

TEditWebPaymentForm::TEditWebPaymentForm() {
    vqeDialogControls::Frame(*this, "EditWebPaymentForm", _("اختيار"), 566, 452, true);
    Integer row = 0;
    vqaEditMembership::PlaceRow(NameEdit, this, "NameEdit", "الاسم", row++);
    vqaEditMembership::PlaceRow(WbcnGroupsEdit, this, "WbcnGroupsEdit", "مجموعه البلدان", row++);
    vqaEditMembership::PlaceRow(OrderTextEdit, this, "OrderTextEdit", "نص الطلبيه", row++);
    vqaEditMembership::PlaceRow(WbusGroupsEdit, this, "WbusGroupsEdit", "مجموعه المستخدمين", row++);

    PageControl.SetName("PageControl");
    PageControl.SetParent(this);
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
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditWebPaymentForm::~TEditWebPaymentForm() {
    BeforeDestruction();
    WCurrencyGrid->SetParent(nullptr);
    PropLbl.SetParent(nullptr);
    for (TControl* control :
         std::initializer_list<TControl*>{&NameEdit, &WbcnGroupsEdit, &OrderTextEdit, &WbusGroupsEdit, &PageControl})
        control->SetParent(nullptr);
}

void TEditWebPaymentForm::LoadData(const std::string& vGuid, const std::string& vName, const std::string& vData) {
    FGuid = vGuid;
    FData = vData;
    const std::unique_ptr<TJsonDataItems> items = ReadItems(vData);
    NameEdit.SetText(vName);
    WbcnGroupsEdit.SetData(ItemID(*items, "WbcnGroups"));
    WbusGroupsEdit.SetData(ItemID(*items, "WbusGroups"));
    OrderTextEdit.SetText(ItemText(*items, "OrderText"));
    WCurrencyGrid->InitGridData();
    WCurrencyGrid->SetAsJsonArray(ItemText(*items, "WCurrency"));
}

void TEditWebPaymentForm::SaveData(std::string& vName, std::string& vData) const {
    const std::unique_ptr<TJsonDataItems> saved = rtl::New<TJsonDataItems>();
    saved->RegisterItem("Guid", FGuid, 0);
    saved->RegisterItem("WbcnGroups", IDText(WbcnGroupsEdit.Data()), 0);
    saved->RegisterItem("WbusGroups", IDText(WbusGroupsEdit.Data()), 0);
    saved->RegisterItem("OrderText", OrderTextEdit.Text(), 0);
    const std::string currencies = WCurrencyGrid->AsJsonArray();
    saved->RegisterItem("WCurrency", currencies == "[]" ? std::string() : currencies, 0);
    // No settings form is embedded here: the method's own items are kept.
    const std::unique_ptr<TJsonDataItems> loaded = ReadItems(FData);
    for (Integer i = 0; i < loaded->Count(); ++i) {
        const TJsonDataItem* item = loaded->GetItem(i);
        if (!IsDialogItem(item->Name())) saved->RegisterItem(item->Name(), item->Text(), item->Data());
    }
    vName = NameEdit.Text();
    vData = saved->JSONString();
}

namespace EditWebPayment {

bool DoEditWebPayment(const std::string& vGuid, std::string& vName, std::string& vData) {
    if (vGuid.empty()) return false;
    auto* form = TprmForm::CreateModal<TEditWebPaymentForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadData(vGuid, vName, vData);
    if (form->ShowModal() != mrOk) return false;
    form->SaveData(vName, vData);
    return true;
}

bool DoEditWebPayment(std::string& vName, std::string& vData) {
    return DoEditWebPayment(ItemText(*ReadItems(vData), "Guid"), vName, vData);
}

} // namespace EditWebPayment
