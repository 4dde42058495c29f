/*
 * Edits one row of MobileDevices in either of two modal forms, a short one for query devices and a
 * paged one for bill devices. Both share a base that reads and writes the row, while each form
 * turns its own controls into the JSON text of the MbdvData column and back. An editor call
 * creates the form, builds its links, loads the row, shows it and writes after OK. LoadRow keeps
 * the id that WriteRow later updates by, so loading has to come first. The bill form can also copy
 * its settings to the clipboard and paste them into another device's form.
 */
#include "modules/datasync/plugin/EditMobileDevice.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/os/osDesktop.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <initializer_list>

namespace {

// The layout's measures: rows stand 30 apart, and an edit's 330 include its label of 120.
constexpr Integer cmbdeLabelWidth = 120;
constexpr Integer cmbdeEditWidth = 330;
constexpr Integer cmbdeRowHeight = 30;

// The session's transaction, for both reading and writing the row. Without a login it raises, so
// callers never get a null to check.
TkvcSQLTransaction& mbdeTransaction() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr)
        throw Exception("Cannot edit the mobile device: no user is logged in");
    return *session->Transaction();
}

// The control on vParent at row vRow, labelled vLabel (a check box captioned).
template <class TControl>
void mbdePlace(TControl& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer vRow,
               Integer vLeft = 8) {
    vControl.SetName(vName);
    vControl.SetParent(vParent);
    // Decided at compile time by whether the control has SetLabelText. Either way row n starts at
    // 8 + 30 * n, so row 3 stands at 98.
    if constexpr (requires { vControl.SetLabelText(std::string()); }) {
        vControl.SetLabelStyle(elsLabel);
        vControl.SetLabelWidth(cmbdeLabelWidth);
        vControl.SetLabelText(vLabel);
        vControl.SetBounds(vLeft, 8 + cmbdeRowHeight * vRow, cmbdeEditWidth, 24);
    } else {
        vControl.SetCaption(prmLangs::_(vLabel));
        vControl.SetBounds(vLeft, 8 + cmbdeRowHeight * vRow, 200, 22);
    }
}

// A modal form the application owns, freed however the call ends.
template <class TForm> struct TmbdeModal {
    // The form exists as soon as the guard does, and the destructor frees it on cancel, on OK and
    // on an exception alike. The guard must not be copied, or the form would be freed twice.
    TForm* Form = TprmForm::CreateModal<TForm>();
    ~TmbdeModal() { Application()->FreeForm(Form); }
    TForm* operator->() const { return Form; }
};

// The chosen id as an Integer, the form in which the device settings take their references.
Integer mbdeData(const TprmDataEdit& vEdit) {
    return static_cast<Integer>(vEdit.Data());
}

// The course both editors share; the form type needs only Load and Write. An id of 0 answers false
// before any form is created, so this never adds a device. True means that OK was pressed and
// Write returned without raising.
template <class TForm> bool mbdeEdit(Integer vID) {
    if (vID == 0) return false;
    const TmbdeModal<TForm> form;
    form->UpdateParams(prmClasses::MakeParams());
    form->BuildLinks();
    form->Load(vID);
    if (form->ShowModal() != mrOk) return false;
    form->Write();
    return true;
}

} // namespace

bool EditMobileDevice::EditQueryDevice(Integer vID) {
    return mbdeEdit<TEditQueryDeviceForm>(vID);
}

bool EditMobileDevice::EditBillDevice(Integer vID) {
    return mbdeEdit<TEditBillDeviceForm>(vID);
}

// ---------------------------------------------------------------- shared

std::string TEditMobileDeviceForm::LoadRow(Integer vID) {
    // Kept before anything can return, because WriteRow names its row by it.
    FID = vID;
    if (vID == 0) return {};
    std::unique_ptr<TkvcSQLCommand> command = mbdeTransaction().CreateCommand(
        "select \"MbdvName\", \"MbdvSuspend\", \"MbdvDeviceID\", \"MbdvDeviceInfo\", \"MbdvDeviceUserName\", "
        "\"MbdvData\" from \"MobileDevices\" where \"MbdvID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("ID"), vID);
    // When the command fails or finds no row, the controls keep what they hold and the caller gets
    // an empty text.
    if (!command->Execute(true) || command->Done()) return {};
    NameEdit.SetText(kvFields::ReadAsString(command->Field("MbdvName")));
    SuspendChk.SetChecked(kvFields::ReadAsBoolean(command->Field("MbdvSuspend")));
    DeviceUserNameEdit.SetText(kvFields::ReadAsString(command->Field("MbdvDeviceUserName")));
    DeviceIDEdit.SetText(kvFields::ReadAsString(command->Field("MbdvDeviceID")));
    DeviceInfoEdit.SetText(kvFields::ReadAsString(command->Field("MbdvDeviceInfo")));
    // The settings text goes back unread: only the derived form knows which of its values it has
    // controls for.
    return kvFields::ReadAsString(command->Field("MbdvData"));
}

// Updates the name, the suspension and the settings of the row loaded last. The device's id, info
// and user name are shown but not part of the update, so editing cannot change them.
void TEditMobileDeviceForm::WriteRow(const std::string& vData) {
    TkvcSQLTransaction& transaction = mbdeTransaction();
    // The statement is prepared and run inside the callback, so that all of it belongs to the unit
    // of work TRExecute carries out.
    prmDB::TRExecute(transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command =
            transaction.CreateCommand("update \"MobileDevices\" set \"MbdvName\" = ?Name, \"MbdvSuspend\" = ?Suspend, "
                                      "\"MbdvData\" = ?Data where \"MbdvID\" = ?ID");
        kvFields::WriteAsInteger(command->Param("ID"), FID);
        kvFields::WriteAsString(command->Param("Name"), NameEdit.Text());
        kvFields::WriteAsBoolean(command->Param("Suspend"), SuspendChk.Checked());
        kvFields::WriteAsString(command->Param("Data"), vData);
        (void)command->Execute(false);
    });
}

// Called from each derived destructor, as the derived parts go first. These five controls belong
// to the base and outlive the derived form's own members.
void TEditMobileDeviceForm::DetachShared() {
    for (TControl* control :
         std::initializer_list<TControl*>{&NameEdit, &SuspendChk, &DeviceUserNameEdit, &DeviceIDEdit, &DeviceInfoEdit})
        control->SetParent(nullptr);
}

namespace {

// The name and suspension on top; the device's three fields read-only at
// rows vRow.. of vParent, typed left to right.
void mbdeShared(TEditMobileDeviceForm& vForm, TWinControl* vInfoParent, Integer vInfoRow) {
    // The name and the check box share row 0, the box starting at 350, just right of the edit.
    // Both stand on the form itself, even when the other fields go to a page.
    mbdePlace(vForm.NameEdit, &vForm, "NameEdit", "الاسم", 0);
    mbdePlace(vForm.SuspendChk, &vForm, "SuspendChk", "متوقفة", 0, cmbdeEditWidth + 20);
    const std::pair<TprmEdit*, std::pair<const char*, const char*>> fields[] = {
        {&vForm.DeviceUserNameEdit, {"DeviceUserNameEdit", "المستخدم"}},
        {&vForm.DeviceIDEdit, {"DeviceIDEdit", "معرف الجهاز"}},
        {&vForm.DeviceInfoEdit, {"DeviceInfoEdit", "معلومات الجهاز"}}};
    // Counts on from the caller's row: the query form passes 6 and fills rows 6 to 8, the bill
    // form passes 0 and fills rows 0 to 2 of its info page.
    Integer row = vInfoRow;
    for (const auto& [edit, names] : fields) {
        mbdePlace(*edit, vInfoParent, names.first, names.second, row++);
        // Read-only to match WriteRow, which does not save these fields.
        edit->SetReadOnly(true);
        edit->SetBiDiMode(bdLeftToRight);
    }
}

} // namespace

// ---------------------------------------------------------------- the query device editor

TEditQueryDeviceForm::TEditQueryDeviceForm() {
    // The height holds nine rows, 0 to 8: 8 + 30 * 9 = 278.
    vqeDialogControls::Frame(*this, "EditQueryDeviceForm", "الجهاز", 2 * cmbdeEditWidth - 100, 8 + cmbdeRowHeight * 9, true);
    // Takes rows 0 and 6 to 8, which leaves 1 to 4 for the four references below and row 5 as a
    // gap.
    mbdeShared(*this, this, 6);
    mbdePlace(DepartmentsEdit, this, "DepartmentsEdit", "مجموعه الاقسام", 1);
    mbdePlace(AccParentEdit, this, "AccParentEdit", "الدفتر", 2);
    AccParentEdit.SetLeach(lchParents);
    mbdePlace(DealerEdit, this, "DealerEdit", "المندوب", 3);
    mbdePlace(WarehouseEdit, this, "WarehouseEdit", "المستودع", 4);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// Takes the shared controls and then its own off the form before the members are destroyed. A
// control added to the constructor has to be added here too.
TEditQueryDeviceForm::~TEditQueryDeviceForm() {
    BeforeDestruction();
    DetachShared();
    for (TControl* control :
         std::initializer_list<TControl*>{&DepartmentsEdit, &AccParentEdit, &DealerEdit, &WarehouseEdit})
        control->SetParent(nullptr);
}

void TEditQueryDeviceForm::Load(Integer vID) {
    const std::string data = LoadRow(vID);
    // An id of 0 names no row, so the controls stay as they were constructed.
    if (vID == 0) return;
    TvqfxDeviceData settings;
    settings.SetJSONString(data);
    DepartmentsEdit.SetData(settings.Departments());
    AccParentEdit.SetData(settings.AccParent());
    DealerEdit.SetData(settings.Dealer());
    WarehouseEdit.SetData(settings.Warehouse());
}

// The counterpart of Load for the same four references. The text made here replaces the whole
// content of the settings column.
void TEditQueryDeviceForm::Write() {
    TvqfxDeviceData settings;
    settings.SetDepartments(mbdeData(DepartmentsEdit));
    settings.SetAccParent(mbdeData(AccParentEdit));
    settings.SetDealer(mbdeData(DealerEdit));
    settings.SetWarehouse(mbdeData(WarehouseEdit));
    WriteRow(settings.JSONString());
}

// ---------------------------------------------------------------- the bill device editor

TEditBillDeviceForm::TEditBillDeviceForm() : RulesListOwned(rtl::New<TprmListBox>()), RulesList(*RulesListOwned) {
    // The pages start at 38, below row 0, where the name and the suspension stay in view whichever
    // page is open.
    const Integer pagesTop = 8 + cmbdeRowHeight;
    const Integer pagesHeight = cmbdeRowHeight * 12 + 16;
    vqeDialogControls::Frame(*this, "EditBillDeviceForm", "الجهاز", 2 * cmbdeEditWidth + 150, pagesTop + pagesHeight + 8,
                             true);
    PageControl.SetName("PageControl");
    PageControl.SetParent(this);
    PageControl.SetTabsOnSide(true);
    PageControl.SetBounds(4, pagesTop, 2 * cmbdeEditWidth + 142, pagesHeight);
    PageControl.Items().BeginUpdate();
    for (const char* caption : {"عام", "الصلاحيات", "المستندات", "معلومات"}) {
        TprmPageItem* page = PageControl.Items().Add();
        page->SetCaption(caption);
        // The order of the captions gives the indexes used below: 0 general, 1 privileges, 2
        // documents, 3 information.
        FPages.push_back(page);
    }
    PageControl.Items().EndUpdate();

    TWinControl* general = FPages[0]->Page();
    general->SetName("GeneralPage");
    mbdePlace(DepartmentsEdit, general, "DepartmentsEdit", "مجموعه الاقسام", 0);
    mbdePlace(AccParentEdit, general, "AccParentEdit", "الدفتر", 1);
    AccParentEdit.SetLeach(lchParents);
    mbdePlace(DealerEdit, general, "DealerEdit", "المندوب", 2);
    mbdePlace(UserEdit, general, "UserEdit", "المستخدم", 3);
    mbdePlace(WarehouseEdit, general, "WarehouseEdit", "المستودع", 4);
    mbdePlace(DiscountRateEdit, general, "DiscountRateEdit", "نسبه الحسم", 5);
    mbdePlace(MbrGroupEdit, general, "MbrGroupEdit", "مجموعه الباركود", 6);
    const std::pair<TprmCheckBox*, std::pair<const char*, const char*>> checks[] = {
        {&PrintAfterPostChk, {"PrintAfterPostChk", "طباعه بعد التخزين"}},
        {&ShareAfterPostChk, {"ShareAfterPostChk", "مشاركه بعد التخزين"}},
        {&UseAccPriceChk, {"UseAccPriceChk", "استخدام سعر الحساب"}},
        {&UseAccDiscountChk, {"UseAccDiscountChk", "استخدام خصم الحساب"}},
        {&UseBilDocChk, {"UseBilDocChk", "فرض ادخال الوثيقه"}},
        {&FastBillsChk, {"FastBillsChk", "فاتوره سريعه"}},
        {&PrintFullSizeChk, {"PrintFullSizeChk", "طباعه حجم كامل"}},
        {&MaterialsExChk, {"MaterialsExChk", "اختيار مواد مطور"}}};
    Integer index = 0;
    for (const auto& [check, names] : checks) {
        // Two check boxes to a row, from row 7 on: index 0 stands at row 7, left 8; index 1 beside
        // it at left 228; index 7 at row 10, left 228. A ninth would open row 11.
        mbdePlace(*check, general, names.first, names.second, 7 + index / 2, 8 + (index % 2) * 220);
        ++index;
    }

    TWinControl* rules = FPages[1]->Page();
    rules->SetName("RulesPage");
    RulesList.SetName("RulesList");
    RulesList.SetParent(rules);
    // Only the empty list is made here; Load fills it with the privileges.
    RulesList.SetShowCheckBoxes(true);
    RulesList.SetBounds(8, 8, cmbdeEditWidth, cmbdeRowHeight * 11);

    TWinControl* muniments = FPages[2]->Page();
    muniments->SetName("MunimentsPage");
    mbdePlace(MunSaleEdit, muniments, "MunSaleEdit", "مستند البيع", 0);
    mbdePlace(MunRetSaleEdit, muniments, "MunRetSaleEdit", "مستند مرتجع البيع", 1);
    mbdePlace(MunBuyEdit, muniments, "MunBuyEdit", "مستند المشتريات", 2);
    mbdePlace(MunRetBuyEdit, muniments, "MunRetBuyEdit", "مستند مرتجع المشتريات", 3);
    mbdePlace(MunQuotationEdit, muniments, "MunQuotationEdit", "مستند عرض السعر", 4);
    // Names the two kinds of document this edit is about, as one list in braces.
    MunQuotationEdit.MunGuids = "{ordSaleQuotation,ordBillQuotation}";
    mbdePlace(MunDebitPaymentEdit, muniments, "MunDebitPaymentEdit", "اشعار الدفع", 5);
    MunDebitPaymentEdit.SetPayLeach(plDebit);
    // The payment and receipt edits are set up alike but for this side: debit here, credit for the
    // next.
    mbdePlace(MunCreditPaymentEdit, muniments, "MunCreditPaymentEdit", "اشعار القبض", 6);
    MunCreditPaymentEdit.SetPayLeach(plCredit);
    mbdePlace(MunBankPaymentEdit, muniments, "MunBankPaymentEdit", "اشعار البنك", 7);
    mbdePlace(AccCashEdit, muniments, "AccCashEdit", "حساب النقديه", 8);
    mbdePlace(AccDefaultEdit, muniments, "AccDefaultEdit", "الحساب الافتراضي", 9);

    TWinControl* info = FPages[3]->Page();
    info->SetName("InfoPage");
    // Just the three read-only fields land on this page; the name and the suspension go to the
    // form above the pages.
    mbdeShared(*this, info, 0);

    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // Done once all controls are placed, since flipping works on their present positions. Each
    // page is flipped by itself, besides the mirroring of the form.
    if (BiDiMode() == bdRightToLeft)
        for (TprmPageItem* page : FPages)
            tkFrames::FlipChildControls(*page->Page(), false);
    PageControl.SetPageIndex(0);
}

// Detaches the shared controls, then those on the pages, and the page control last, while all of
// them still exist.
TEditBillDeviceForm::~TEditBillDeviceForm() {
    BeforeDestruction();
    DetachShared();
    for (TControl* control : std::initializer_list<TControl*>{
             &DepartmentsEdit, &AccParentEdit, &DealerEdit, &UserEdit, &WarehouseEdit, &DiscountRateEdit,
             &MbrGroupEdit, &PrintAfterPostChk, &ShareAfterPostChk, &UseAccPriceChk, &UseAccDiscountChk, &UseBilDocChk,
             &FastBillsChk, &PrintFullSizeChk, &MaterialsExChk, &RulesList, &MunSaleEdit, &MunRetSaleEdit, &MunBuyEdit,
             &MunRetBuyEdit, &MunQuotationEdit, &MunDebitPaymentEdit, &MunCreditPaymentEdit, &MunBankPaymentEdit,
             &AccCashEdit, &AccDefaultEdit, &PageControl})
        control->SetParent(nullptr);
}

// The base's links come first, then a heading with the copy and paste links. Their handlers hold
// this form's address, so they are valid only as long as it lives.
void TEditBillDeviceForm::DoBuildLinks() {
    TEditMobileDeviceForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("نسخ الاعدادات", [this](TToolLink*) { CopyClick(); });
    (void)RegisterToolLink("لصق الاعدادات", [this](TToolLink*) { PasteClick(); });
}

// Lists the known privileges before reading the row, because TextToSettings can tick only items
// that are already there. Clearing first keeps a second call from listing them twice.
void TEditBillDeviceForm::Load(Integer vID) {
    RulesList.Items()->Clear();
    const std::unique_ptr<TvqfxPrivilegeList> privileges = TvqfxDeviceData::EnumPrivileges();
    for (Integer i = 0; i < static_cast<Integer>(privileges->Count()); ++i) {
        // The reference stays valid because the list that owns the name lives to the end of this
        // method. The translated name is shown; the plain one is kept as the item's name, which is
        // what gets saved and looked up.
        const std::string& name = privileges->Items(i)->Name();
        (void)RulesList.Items()->Add(prmLangs::_(name), name);
    }
    const std::string data = LoadRow(vID);
    // With an id of 0 the privileges are listed but all other controls stay as constructed.
    if (vID != 0) TextToSettings(data);
}

// Stores the same text that copying puts on the clipboard.
void TEditBillDeviceForm::Write() {
    WriteRow(SettingsToText());
}

// Turns the form's present state into the settings text, for saving and for copying. The name, the
// suspension and the device's own fields are not in it, so pasting it elsewhere leaves those of
// the other device alone.
std::string TEditBillDeviceForm::SettingsToText() {
    TvqfxDeviceData settings;
    std::string rules;
    for (Integer i = 0; i < RulesList.Items()->Count(); ++i) {
        const TprmListItem* item = RulesList.Items()->Items(i);
        if (!item->Checked()) continue;
        // The ticked names are joined by single blanks, with none in front: ticking the first and
        // third of A, B and C gives "A C", ticking nothing gives an empty text.
        if (!rules.empty()) rules += " ";
        rules += item->Name();
    }
    settings.SetRules(rules);
    settings.SetDepartments(mbdeData(DepartmentsEdit));
    settings.SetAccParent(mbdeData(AccParentEdit));
    settings.SetDealer(mbdeData(DealerEdit));
    settings.SetUser(mbdeData(UserEdit));
    settings.SetWarehouse(mbdeData(WarehouseEdit));
    settings.SetMbrGroup(mbdeData(MbrGroupEdit));
    // An amount rather than an id, so it is read as Currency and not through mbdeData.
    settings.SetDiscountRate(DiscountRateEdit.AsCurrency());
    settings.SetMunSale(mbdeData(MunSaleEdit));
    settings.SetMunRetSale(mbdeData(MunRetSaleEdit));
    settings.SetMunBuy(mbdeData(MunBuyEdit));
    settings.SetMunRetBuy(mbdeData(MunRetBuyEdit));
    settings.SetMunQuotation(mbdeData(MunQuotationEdit));
    settings.SetMunDebitPayment(mbdeData(MunDebitPaymentEdit));
    settings.SetMunCreditPayment(mbdeData(MunCreditPaymentEdit));
    settings.SetMunBankPayment(mbdeData(MunBankPaymentEdit));
    settings.SetAccCash(mbdeData(AccCashEdit));
    settings.SetAccDefault(mbdeData(AccDefaultEdit));
    settings.SetPrintAfterPost(PrintAfterPostChk.Checked());
    settings.SetShareAfterPost(ShareAfterPostChk.Checked());
    settings.SetUseAccPrice(UseAccPriceChk.Checked());
    settings.SetUseAccDiscount(UseAccDiscountChk.Checked());
    settings.SetUseBilDoc(UseBilDocChk.Checked());
    settings.SetFastBills(FastBillsChk.Checked());
    settings.SetPrintFullSize(PrintFullSizeChk.Checked());
    settings.SetMaterialsEx(MaterialsExChk.Checked());
    // No control: small receipts and direct printing stay off.
    settings.SetMiniBills(false);
    settings.SetDirectPrint(false);
    return settings.JSONString();
}

// The reverse of SettingsToText, used for a loaded row and for pasted text. It changes only the
// controls. A setting with a control has to be handled in both methods, or it would not survive
// opening and saving.
void TEditBillDeviceForm::TextToSettings(const std::string& vText) {
    TvqfxDeviceData settings;
    settings.SetJSONString(vText);
    DepartmentsEdit.SetData(settings.Departments());
    AccParentEdit.SetData(settings.AccParent());
    DealerEdit.SetData(settings.Dealer());
    UserEdit.SetData(settings.User());
    WarehouseEdit.SetData(settings.Warehouse());
    MbrGroupEdit.SetData(settings.MbrGroup());
    DiscountRateEdit.SetAsCurrency(settings.DiscountRate());
    MunSaleEdit.SetData(settings.MunSale());
    MunRetSaleEdit.SetData(settings.MunRetSale());
    MunBuyEdit.SetData(settings.MunBuy());
    MunRetBuyEdit.SetData(settings.MunRetBuy());
    MunQuotationEdit.SetData(settings.MunQuotation());
    MunDebitPaymentEdit.SetData(settings.MunDebitPayment());
    MunCreditPaymentEdit.SetData(settings.MunCreditPayment());
    MunBankPaymentEdit.SetData(settings.MunBankPayment());
    AccCashEdit.SetData(settings.AccCash());
    AccDefaultEdit.SetData(settings.AccDefault());
    PrintAfterPostChk.SetChecked(settings.PrintAfterPost());
    ShareAfterPostChk.SetChecked(settings.ShareAfterPost());
    UseAccPriceChk.SetChecked(settings.UseAccPrice());
    UseAccDiscountChk.SetChecked(settings.UseAccDiscount());
    UseBilDocChk.SetChecked(settings.UseBilDoc());
    FastBillsChk.SetChecked(settings.FastBills());
    PrintFullSizeChk.SetChecked(settings.PrintFullSize());
    MaterialsExChk.SetChecked(settings.MaterialsEx());
    for (Integer i = 0; i < RulesList.Items()->Count(); ++i) {
        TprmListItem* item = RulesList.Items()->Items(i);
        // Asks for each listed privilege by its untranslated name and sets the tick either way, so
        // pasting also removes ticks that the former settings had.
        item->SetChecked(settings.IsAllow(item->Name()));
    }
}

// Copies what the controls show now, changes not yet saved included, and under the JSON format,
// which is the one pasting looks for.
void TEditBillDeviceForm::CopyClick() {
    prmUtils::SetClipboardText(prmGrids::CF_textjson(), SettingsToText());
}

void TEditBillDeviceForm::PasteClick() {
    // Only settings copied as "text/json"; the clipboard's plain text is no settings.
    if (!osDesktop::Desktop().HasClipboardFormat(prmGrids::CF_textjson())) return;
    const std::string text = prmUtils::GetClipboardText(prmGrids::CF_textjson());
    // Empty text ends the paste without a question. With text the user is asked first, since
    // pasting overwrites every setting on the form.
    if (text.empty() || !prmEngines::MsgWarning(EditMobileDevice::PasteQuestion)) return;
    // Nothing is stored yet: the row changes only when the form is closed with OK, and cancelling
    // drops the pasted settings.
    TextToSettings(text);
}
