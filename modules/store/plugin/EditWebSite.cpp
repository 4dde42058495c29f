/*
 * Edits one row of the "WebSites" table in a tabbed dialog, with a small second dialog for picking
 * a payment method and naming its entry. DoEditWebSite creates, loads and shows the main dialog:
 * Load spreads the row's JSON over the controls, EditorData collects it again, and Write stores it
 * while the dialog closes with OK. Load and EditorData name the fields by hand, so a new field has
 * to be added to both. Payment entries and their documents change only in the controls until Write
 * stores them with the rest.
 */
#include "modules/store/plugin/EditWebSite.h"

#include "modules/store/EditWebPayment.h"
#include "modules/store/stfClasses.h"
#include "modules/store/stfWebPays.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmJson.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <exception>
#include <initializer_list>
#include <tuple>
#include <vector>

using prmLangs::_;

namespace {

constexpr Integer cEwsWidth = 760;
constexpr Integer cEwsHeight = 520;
constexpr Integer cEwsPageWidth = 600;
constexpr TColor cEwsDefaultColor = 536870912;
// Compared with ClassName() as text, so the match is exact: a kind whose class reports another
// name is not offered in the menu, even if it derives from this one.
constexpr const char* cEwsCreditKind = "TCreditPaymentMuniment";

// Starts the session's transaction level; rolls it back unless committed.
struct TEwsTransaction {
    TkvcSQLTransaction& Transaction;
    // Stays false on each early exit and exception, which is what makes the destructor roll back.
    bool Done = false;
    explicit TEwsTransaction(TkvcSQLTransaction& vTransaction) : Transaction(vTransaction) { Transaction.Start(); }
    ~TEwsTransaction() {
        if (!Done) Transaction.Rollback();
    }
    void Commit() {
        // Done is set only after Commit returns, so a commit that throws still ends in a rollback.
        Transaction.Commit();
        Done = true;
    }
};

// Blank or non-numeric text counts as 0; surrounding blanks are ignored, so " 7 " gives 7.
Integer ewsInteger(const std::string& vText) { return rtl::StrToIntDef(rtl::Trim(vText), 0); }

std::string ewsMunName(Integer vKind) {
    TvqeSession* session = vqeSession();
    // Kind 0 stands for no document and shows as blank, as does any kind while there is no
    // session.
    return session == nullptr || vKind == 0 ? std::string() : session->Muniments().GetMunName(vKind);
}

} // namespace

// ============================================================================
// TEditWebSiteForm
// ============================================================================

TEditWebSiteForm::TEditWebSiteForm() : FPayMunGrid(rtl::New<TstfPayMunGrid>()), PayMunGrid(*FPayMunGrid) {
    // Builds the whole dialog in code: first the tab pages, then page by page the controls, last
    // the OK and Cancel buttons. MirrorForReading runs at the end because it works on the finished
    // layout; a control added after it would miss the mirroring.
    vqeDialogControls::Frame(*this, "EditWebSiteForm", "\\", cEwsWidth, cEwsHeight, true);
    PageControl.SetName("PageControl");
    PageControl.SetParent(this);
    PageControl.SetHint("خيارات");
    PageControl.SetBounds(8, 8, cEwsWidth - 16, cEwsHeight - 56);
    PageControl.SetTabsOnSide(true);
    PageControl.Items().BeginUpdate();
    std::vector<TprmPageItem*> items;
    for (const char* caption : {"عام", "المواد", "البلدان", "عملات", "الوان", "طرق الدفع", "المستندات", "العملاء"}) {
        items.push_back(PageControl.Items().Add());
        items.back()->SetCaption(caption);
    }
    PageControl.Items().EndUpdate();
    // Holds the pages in the order of the captions above, and the code below picks them by index:
    // pages[0] is "عام", pages[5] is "طرق الدفع". Inserting a caption in the middle shifts each
    // later index.
    std::vector<TWinControl*> pages;
    for (TprmPageItem* item : items)
        pages.push_back(item->Page());

    const auto place = [this](auto& vControl, TWinControl* vPage, const char* vName, const char* vLabel,
                              Integer vRow) {
        vqaPlace::Labelled(vControl, vPage, vName, nullptr, vLabel, 0, vRow, cEwsPageWidth - 40);
        // The longest captions ("ايام عرض المواد", "Materials offer days") in full.
        if constexpr (requires { vControl.SetLabelWidth(1); }) vControl.SetLabelWidth(150);
        // The destructor walks this list to detach the controls, so a control placed without the
        // lambda has to be recorded by hand, as WebPaysList and its buttons are, or detached by
        // name.
        FPlaced.push_back(&vControl);
    };
    Integer row = 0;
    place(NameEdit, pages[0], "NameEdit", "الاسم", row++);
    place(CodeEdit, pages[0], "CodeEdit", "الرمز", row++);
    place(WarehouseEdit, pages[0], "WarehouseEdit", "المستودع", row++);
    place(FooterTextEdit, pages[0], "FooterTextEdit", "نص الفوتر", row++);
    place(NewsFormatEdit, pages[0], "NewsFormatEdit", "تنسيق الاخبار", row++);
    place(NewsGroupEdit, pages[0], "NewsGroupEdit", "مجموعه الاخبار", row++);
    place(WbcnGroupsEdit, pages[0], "WbcnGroupsEdit", "البلدان", row++);
    place(GoogleAPIEdit, pages[0], "GoogleAPIEdit", "مفتاح غوغل", row++);
    place(SnapchatApiEdit, pages[0], "SnapchatApiEdit", "مفتاح سناب", row++);
    place(SiteDescriptionEdit, pages[0], "SiteDescriptionEdit", "الوصف", row++);
    place(MbrDiscountTextEdit, pages[0], "MbrDiscountTextEdit", "نص عرض المواد", row++);
    place(MbrDiscountDaysEdit, pages[0], "MbrDiscountDaysEdit", "ايام عرض المواد", row++);
    row = 0;
    place(MatGroupsEdit, pages[1], "MatGroupsEdit", "المواد", row++);
    place(DscDescEdit, pages[1], "DscDescEdit", "واصفه التبويب", row++);
    place(DscLimitEdit, pages[1], "DscLimitEdit", "واصفه الحد", row++);
    place(DscPrivateEdit, pages[1], "DscPrivateEdit", "واصفه الخصوصيه", row++);
    place(DscRecommendedEdit, pages[1], "DscRecommendedEdit", "واصفه المقترحه", row++);
    place(MatDscGroupsEdit, pages[1], "MatDscGroupsEdit", "مجموعه الواصفات", row++);
    place(MatDscFiltersEdit, pages[1], "MatDscFiltersEdit", "مجموعه الفلاتر", row++);
    MatDscGroupsEdit.DcgGuid = "Materials";
    MatDscFiltersEdit.DcgGuid = "Materials";
    row = 0;
    place(DefCountryEdit, pages[2], "DefCountryEdit", "البلد الافتراضي", row++);
    place(FreeShippingLimitEdit, pages[2], "FreeShippingLimitEdit", "حد الشحن المجاني", row++);
    place(FreeShippingChk, pages[2], "FreeShippingChk", "شحن مجاني", row++);
    WebCountriesGrid = rtl::New<TstfWebCountriesGrid>();
    WebCountriesGrid->SetName("WebCountriesGrid");
    WebCountriesGrid->SetHint("البلدان");
    WebCountriesGrid->SetParent(pages[2]);
    // Starts at the first free row: row is 3 here after the three edits above, so the grid lies
    // three row heights below FirstTop. Another edit placed before it pushes it down by itself.
    WebCountriesGrid->SetBounds(8, vqaPlace::FirstTop + vqaPlace::RowHeight * row, cEwsPageWidth - 40, 300);
    row = 0;
    place(DefCurrEdit, pages[3], "DefCurrEdit", "العمله الافتراضيه", row++);
    place(DefEquEdit, pages[3], "DefEquEdit", "التحويل", row++);
    place(AllowCurrencyChk, pages[3], "AllowCurrencyChk", "تعديل العمله", row++);
    WcurgpGrid = rtl::New<TstfWcurgpGrid>();
    WcurgpGrid->SetName("WcurgpGrid");
    WcurgpGrid->SetHint("العملات");
    WcurgpGrid->SetParent(pages[3]);
    WcurgpGrid->SetBounds(8, vqaPlace::FirstTop + vqaPlace::RowHeight * row, cEwsPageWidth - 40, 300);
    row = 0;
    place(SiteColorBox, pages[4], "SiteColorBox", "لون الموقع", row++);
    place(MatColorEdit, pages[4], "MatColorEdit", "لون المواد", row++);
    place(NewsColorEdit, pages[4], "NewsColorEdit", "لون الاخبار", row++);
    place(MbrDiscountColorBox, pages[4], "MbrDiscountColorBox", "لون عرض المواد", row++);
    // Any stored colour shows, as the custom entry when it is none of the list's.
    for (TprmColorCombobox* box : {&SiteColorBox, &MatColorEdit, &NewsColorEdit, &MbrDiscountColorBox}) {
        // The discount colour alone has no default entry, so it is not given the default colour
        // below and starts on the first item of its list instead. These settings come before
        // CreateRuntimeItems, which builds the lists.
        box->SetShowDefault(box != &MbrDiscountColorBox);
        box->SetDefaultColor(cEwsDefaultColor);
        box->SetShowCustom(true);
        box->CreateRuntimeItems();
        if (box != &MbrDiscountColorBox) box->SetSelectedColor(cEwsDefaultColor);
    }
    MbrDiscountColorBox.SetItemIndex(0);
    // "طرق الدفع": the list and its three buttons under it.
    WebPaysList.AfterConstruction();
    WebPaysList.SetName("WebPaysList");
    WebPaysList.SetParent(pages[5]);
    WebPaysList.SetHint("طرق الدفع");
    WebPaysList.SetBounds(8, 8, cEwsPageWidth - 40, 360);
    FPlaced.push_back(&WebPaysList);
    // Each button is 96 wide with a gap of 8, hence the step of 104: the three start at 8, 112 and
    // 216.
    Integer left = 8;
    for (auto [button, name, caption] : {std::tuple{&AddWebPayBtn, "AddWebPayBtn", "اضافه"},
                                         std::tuple{&EditWebPayBtn, "EditWebPayBtn", "تعديل"},
                                         std::tuple{&DeleteWebPayBtn, "DeleteWebPayBtn", "حذف"}}) {
        button->SetName(name);
        button->SetParent(pages[5]);
        button->SetCaption(caption);
        button->SetBounds(left, 376, 96, 28);
        left += 104;
        FPlaced.push_back(button);
    }
    AddWebPayBtn.OnClick = [this] { AddWebPayBtnClick(); };
    EditWebPayBtn.OnClick = [this] { EditSelectedWebPay(); };
    DeleteWebPayBtn.OnClick = [this] { DeleteWebPayBtnClick(); };
    WebPaysList.OnDblClick = [this] { EditSelectedWebPay(); };
    row = 0;
    place(SaleMunimentsEdit, pages[6], "SaleMunimentsEdit", "مستند البيع", row++);
    place(AccCashEdit, pages[6], "AccCashEdit", "حساب النقديه", row++);
    AccCashEdit.SetLeach(lchChilds);
    PayMunGrid.SetName("PayMunGrid");
    PayMunGrid.SetParent(pages[6]);
    PayMunGrid.SetHint("مستندات القبض");
    PayMunGrid.SetRowSelect(true);
    PayMunGrid.SetReadOnly(true);
    PayMunGrid.SetBounds(8, vqaPlace::FirstTop + vqaPlace::RowHeight * row, cEwsPageWidth - 40, 300);
    // The hidden column carries the method's GUID, which EditorData uses as the key of the row's
    // document. The title is what the user sees, and the document's kind is kept as the row's tag
    // rather than in a column.
    PayNameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&PayMunGrid, "PayNameCol", "الاسم", 100, "");
    PayNameCol->SetVisible(false);
    PayTitleCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&PayMunGrid, "PayTitleCol", "العنوان", 200, "");
    PayMunCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&PayMunGrid, "PayMunCol", "المستند", 120, "");
    PayMunGrid.OnDblClick = [this] {
        // The menu is built anew for each double click, so it follows the session's current
        // document kinds. It opens at the middle of the dialog, not at the mouse.
        TPopupMenu& menu = PayMunGridBuildMenu();
        menu.Popup(Left() + Width() / 2, Top() + Height() / 2);
    };
    row = 0;
    place(ClientsGroupEdit, pages[7], "ClientsGroupEdit", "المجموعه", row++);
    place(ClientsDscNameEdit, pages[7], "ClientsDscNameEdit", "الاسم", row++);
    place(ClientsDscCityEdit, pages[7], "ClientsDscCityEdit", "المدينه", row++);
    place(ClientsDscJobEdit, pages[7], "ClientsDscJobEdit", "النشاط", row++);

    // Leaves room for two steps of 104 and a margin of 8: 760 - 8 - 208 = 544 for OK, then 648 for
    // Cancel, which ends at 744.
    left = cEwsWidth - 8 - 2 * 104;
    for (auto [button, name, caption, result] : {std::tuple{&OkBtn, "OkBtn", "موافق", mrOk},
                                                 std::tuple{&CancelBtn, "CancelBtn", "إلغاء", mrCancel}}) {
        button->SetName(name);
        button->SetParent(this);
        button->SetCaption(caption);
        button->SetModalResult(result);
        button->SetBounds(left, cEwsHeight - 40, 96, 30);
        left += 104;
    }
    OkBtn.SetDefault(true);
    CancelBtn.SetCancel(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditWebSiteForm::~TEditWebSiteForm() {
    BeforeDestruction();
    // The handlers capture this dialog, so they are cleared before the controls are taken apart;
    // an event raised during the teardown then finds nothing to call.
    AddWebPayBtn.OnClick = nullptr;
    EditWebPayBtn.OnClick = nullptr;
    DeleteWebPayBtn.OnClick = nullptr;
    WebPaysList.OnDblClick = nullptr;
    PayMunGrid.OnDblClick = nullptr;
    // The controls are members or owned by members and are freed after this body. Detaching them
    // first keeps a page from reaching a child that has already been destroyed. The page control
    // itself comes after everything that sits on its pages.
    for (TControl* control : FPlaced)
        control->SetParent(nullptr);
    WebCountriesGrid->SetParent(nullptr);
    WcurgpGrid->SetParent(nullptr);
    PayMunGrid.SetParent(nullptr);
    vqaPlace::Detach({&OkBtn, &CancelBtn, &PageControl});
}

// Without the right the two key edits show asterisks, are read-only and turn grey. Their text is
// still the real key, so EditorData writes it back unchanged when such a user saves other fields.
void TEditWebSiteForm::SetSecretsAllowed(bool vAllowed) {
    for (TvqeDBEdit* edit : {&GoogleAPIEdit, &SnapchatApiEdit}) {
        edit->SetPasswordChar(vAllowed ? '\0' : '*');
        edit->SetReadOnly(!vAllowed);
        edit->SetColor(vAllowed ? clWindow : clBtnFace);
    }
}

void TEditWebSiteForm::Load(Integer vID) {
    // Remembered before anything can return early, since Write chooses between update and insert
    // by it: 0 means a new site.
    FID = vID;
    // Both grids are initialised before the early returns, so a new site gets them ready as well.
    WebCountriesGrid->InitGridData();
    WcurgpGrid->InitGridData();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (vID == 0 || transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select * from \"WebSites\" where \"WsitID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("ID"), vID);
    // When the row is not found the controls keep what the constructor gave them.
    if (!command->Execute(true) || command->Done()) return;
    NameEdit.SetText(kvFields::ReadAsString(command->Field("WsitName")));
    CodeEdit.SetText(kvFields::ReadAsString(command->Field("WsitCode")));
    const std::unique_ptr<TwebSitesData> data = rtl::New<TwebSitesData>();
    data->SetJSONString(kvFields::ReadAsString(command->Field("WsitData")));
    // The names inside the JSON win over the columns as soon as one of the two is filled, and then
    // both are taken. With columns "Shop" and "S1" and JSON holding "Store" and an empty code, the
    // dialog shows "Store" and no code. Only when both are empty do the column values stay.
    if (!data->Name().empty() || !data->Code().empty()) {
        NameEdit.SetText(data->Name());
        CodeEdit.SetText(data->Code());
    }
    WarehouseEdit.SetData(data->Warehouse());
    FooterTextEdit.SetText(data->FooterText());
    NewsFormatEdit.SetText(data->NewsFormat());
    NewsGroupEdit.SetText(data->NewsGroup());
    WbcnGroupsEdit.SetData(data->CntGroup());
    GoogleAPIEdit.SetText(data->GoogleAPI());
    SnapchatApiEdit.SetText(data->SnapchatAPI());
    SiteDescriptionEdit.SetText(data->SiteDescription());
    MbrDiscountTextEdit.SetText(data->MbrDiscountText());
    MbrDiscountDaysEdit.SetText(std::to_string(data->MbrDiscountDays()));
    MatGroupsEdit.SetData(data->MatGroups());
    DscDescEdit.SetData(data->DscDesc());
    DscLimitEdit.SetData(data->DscLimit());
    DscPrivateEdit.SetData(data->DscPrivate());
    DscRecommendedEdit.SetData(data->DscRecommended());
    MatDscGroupsEdit.SetData(data->MatDscGroup());
    MatDscFiltersEdit.SetData(data->MatDscFilter());
    DefCountryEdit.SetData(data->DefCountry());
    FreeShippingLimitEdit.SetText(data->FreeShippingLimit());
    FreeShippingChk.SetChecked(data->FreeShipping());
    WebCountriesGrid->SetAsJsonArray(data->Countries());
    DefCurrEdit.SetData(data->DefCurr());
    DefEquEdit.SetText(rtl::CurrToStr(data->DefEqu()));
    AllowCurrencyChk.SetChecked(data->AllowCurrency());
    WcurgpGrid->SetAsJsonArray(data->Currencies());
    SiteColorBox.SetSelectedColor(data->SiteColor());
    MatColorEdit.SetSelectedColor(data->MatColor());
    NewsColorEdit.SetSelectedColor(data->NewsColor());
    MbrDiscountColorBox.SetSelectedColor(data->MbrDiscountColor());
    SaleMunimentsEdit.SetData(data->SaleMuniment());
    AccCashEdit.SetData(data->AccCash());
    ClientsGroupEdit.SetData(data->ClientsGroup());
    ClientsDscNameEdit.SetData(data->ClientsDscName());
    ClientsDscCityEdit.SetData(data->ClientsDscCity());
    ClientsDscJobEdit.SetData(data->ClientsDscJob());
    // The entries, and one documents row per registered method.
    WebPaysList.Items()->Clear();
    // In the JSON an entry's key is its display name and its text is the method data. In the list
    // the display name becomes the item's Text and the method data its Name, so Name here is not
    // something to show.
    for (Integer i = 0; i < data->Pays().Count(); ++i) {
        const TJsonDataItem* pay = data->Pays().GetItem(i);
        (void)WebPaysList.Items()->Add(pay->Name(), pay->Text());
    }
    // Lives to the end of the method and so covers the clearing and all the row writes below.
    const prmGrids::TUpdateScope update(PayMunGrid);
    PayMunGrid.Clear();
    const TstfWebPayManager& manager = stfClasses::WebPayManager();
    for (Integer i = 0; i < manager.Count(); ++i) {
        const TstfWebPay& pay = manager.Items(i);
        // Rows follow the registered methods, and the stored documents are looked up by GUID. A
        // method without a stored document gets kind 0 and therefore a blank name.
        const TJsonDataItem* stored = data->PayMuns().Find(pay.Guid);
        const Integer kind = stored == nullptr ? 0 : stored->Data();
        // The tag and the three column writes below go to the active row, so the row has to be
        // made active first.
        PayMunGrid.SetActiveRow(i);
        PayMunGrid.Columns()->SetActiveTag(kind);
        PayNameCol->SetAsString(pay.Guid);
        PayTitleCol->SetAsString(pay.Title());
        PayMunCol->SetAsString(ewsMunName(kind));
    }
}

Integer TEditWebSiteForm::PayMunOf(Integer vRow) const {
    // A row outside the grid reads as 0, the same answer as a method without a document.
    if (vRow < 0 || vRow >= PayMunGrid.RowCount()) return 0;
    return static_cast<Integer>(PayMunGrid.Columns()->GetRowsTag(vRow));
}

std::unique_ptr<TwebSitesData> TEditWebSiteForm::EditorData() {
    // The counterpart of Load: a fresh object is filled from the controls, and nothing is carried
    // over from the data that was loaded. The ids come from the controls wider than TwebSitesData
    // takes them, so they are narrowed to Integer and have to fit it.
    std::unique_ptr<TwebSitesData> data = rtl::New<TwebSitesData>();
    data->SetName(NameEdit.Text());
    data->SetCode(CodeEdit.Text());
    data->SetWarehouse(static_cast<Integer>(WarehouseEdit.Data()));
    data->SetFooterText(FooterTextEdit.Text());
    data->SetNewsFormat(NewsFormatEdit.Text());
    data->SetNewsGroup(NewsGroupEdit.Text());
    data->SetCntGroup(static_cast<Integer>(WbcnGroupsEdit.Data()));
    data->SetGoogleAPI(GoogleAPIEdit.Text());
    data->SetSnapchatAPI(SnapchatApiEdit.Text());
    data->SetSiteDescription(SiteDescriptionEdit.Text());
    data->SetMbrDiscountText(MbrDiscountTextEdit.Text());
    // A blank or unreadable day count is stored as 0.
    data->SetMbrDiscountDays(ewsInteger(MbrDiscountDaysEdit.Text()));
    data->SetMatGroups(static_cast<Integer>(MatGroupsEdit.Data()));
    data->SetDscDesc(static_cast<Integer>(DscDescEdit.Data()));
    data->SetDscLimit(static_cast<Integer>(DscLimitEdit.Data()));
    data->SetDscPrivate(static_cast<Integer>(DscPrivateEdit.Data()));
    data->SetDscRecommended(static_cast<Integer>(DscRecommendedEdit.Data()));
    data->SetMatDscGroup(static_cast<Integer>(MatDscGroupsEdit.Data()));
    data->SetMatDscFilter(static_cast<Integer>(MatDscFiltersEdit.Data()));
    data->SetDefCountry(static_cast<Integer>(DefCountryEdit.Data()));
    data->SetFreeShippingLimit(FreeShippingLimitEdit.Text());
    data->SetFreeShipping(FreeShippingChk.Checked());
    data->SetCountries(WebCountriesGrid->AsJsonArray());
    data->SetDefCurr(static_cast<Integer>(DefCurrEdit.Data()));
    // Text that is no number falls back to a default-constructed Currency instead of raising an
    // error.
    data->SetDefEqu(rtl::StrToCurrDef(DefEquEdit.AsDecimal(), Currency()));
    data->SetAllowCurrency(AllowCurrencyChk.Checked());
    data->SetCurrencies(WcurgpGrid->AsJsonArray());
    data->SetSiteColor(static_cast<Integer>(SiteColorBox.SelectedColor()));
    data->SetMatColor(static_cast<Integer>(MatColorEdit.SelectedColor()));
    data->SetNewsColor(static_cast<Integer>(NewsColorEdit.SelectedColor()));
    data->SetMbrDiscountColor(static_cast<Integer>(MbrDiscountColorBox.SelectedColor()));
    data->SetSaleMuniment(static_cast<Integer>(SaleMunimentsEdit.Data()));
    data->SetAccCash(static_cast<Integer>(AccCashEdit.Data()));
    data->SetClientsGroup(static_cast<Integer>(ClientsGroupEdit.Data()));
    data->SetClientsDscName(static_cast<Integer>(ClientsDscNameEdit.Data()));
    data->SetClientsDscCity(static_cast<Integer>(ClientsDscCityEdit.Data()));
    data->SetClientsDscJob(static_cast<Integer>(ClientsDscJobEdit.Data()));
    for (Integer i = 0; i < WebPaysList.Items()->Count(); ++i) {
        const TprmListItem* item = WebPaysList.Items()->Items(i);
        // Swaps the roles back: the item's Text, the display name, becomes the key, and its Name,
        // the method data, becomes the value.
        data->Pays().RegisterItem(item->Text(), item->Name(), 0);
    }
    // One item per row: the GUID as key, the title as text and the kind from the row's tag as the
    // data, which is the part Load reads back.
    for (Integer row = 0; row < PayMunGrid.RowCount(); ++row)
        data->PayMuns().RegisterItem(PayNameCol->ReadRowValue<std::string>(row),
                                     PayTitleCol->ReadRowValue<std::string>(row), PayMunOf(row));
    return data;
}

// Stores the dialog's content and returns the row's id, or 0 when there is no transaction or no
// row came back. Database errors are left to the caller as exceptions; the level is then rolled
// back on the way out.
Integer TEditWebSiteForm::Write() {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return 0;
    // Collected before the transaction level starts, so a failure while reading the controls has
    // nothing to roll back.
    const std::string text = EditorData()->JSONString();
    TEwsTransaction level(*transaction);
    // Both statements end in "returning", so an update and an insert hand back the id in the same
    // way and one piece of code below can read it.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        FID != 0 ? "update \"WebSites\" set \"WsitName\" = ?WsitName, \"WsitCode\" = ?WsitCode, \"WsitData\" = "
                   "?WsitData where \"WsitID\" = ?ID returning \"WsitID\""
                 : "insert into \"WebSites\" (\"WsitName\", \"WsitCode\", \"WsitData\") values (?WsitName, "
                   "?WsitCode, ?WsitData) returning \"WsitID\"");
    // Only the update statement has an ID parameter; the insert leaves the id to the database.
    if (FID != 0) kvFields::WriteAsInteger(command->Param("ID"), FID);
    // The name and the code are stored twice, in their own columns and inside the JSON, from the
    // same controls, which keeps the two copies equal after a save.
    kvFields::WriteAsString(command->Param("WsitName"), NameEdit.Text());
    kvFields::WriteAsString(command->Param("WsitCode"), CodeEdit.Text());
    kvFields::WriteAsString(command->Param("WsitData"), text);
    Integer id = 0;
    if (command->Execute(true) && !command->Done()) id = kvFields::ReadAsInteger(command->Fields()->Items(0));
    level.Commit();
    // After an insert the dialog takes over the new id, so a further Write updates that row
    // instead of inserting a second one. An id of 0 never replaces the one already known.
    if (id != 0) FID = id;
    return id;
}

void TEditWebSiteForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqeForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // The first argument is the condition for failing: a name made only of blanks is refused.
    // Closing with anything but OK has returned before this, so Cancel needs no name.
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), _("يجب ادخال اسم"), vkError, &NameEdit);
}

bool TEditWebSiteForm::ValidateClose(Integer vCloseMode) {
    // The base check comes first, so nothing is written for a dialog it refuses to close. Other
    // results than OK close without writing.
    if (!TvqeForm::ValidateClose(vCloseMode)) return false;
    if (vCloseMode != mrOk) return true;
    // Written now, so that a refused write leaves the dialog and its edits.
    try {
        (void)Write();
    } catch (const std::exception& error) {
        (void)prmClasses::MsgBox()->MsgError(error.what());
        return false;
    }
    return true;
}

void TEditWebSiteForm::AddWebPayBtnClick() {
    std::string guid;
    std::string name;
    // Two dialogs in a row: the first yields the method's GUID and a name, the second the
    // settings. Cancelling either one returns before the list is touched.
    if (!EditWebSite::DoSelectWebPay(guid, name)) return;
    std::string data;
    // The entry has no data yet, so the GUID cannot be read from it and is passed separately. The
    // dialog opens with empty settings and fills data on OK.
    if (!EditWebPayment::DoEditWebPayment(guid, name, data)) return;
    (void)WebPaysList.Items()->Add(name, data);
    // The new entry was added at the end, so the last index selects it: with three entries now in
    // the list that is 2.
    WebPaysList.SetItemIndex(WebPaysList.Items()->Count() - 1);
}

void TEditWebSiteForm::EditSelectedWebPay() {
    TprmListItem* item = WebPaysList.Selected();
    // Name holds the method data, whose "Guid" tells the payment dialog which method it is; an
    // entry without data cannot be opened.
    if (item == nullptr || item->Name().empty()) return;
    // Works on copies and writes them back only after OK, so a cancelled edit leaves the item as
    // it was.
    std::string name = item->Text();
    std::string data = item->Name();
    if (!EditWebPayment::DoEditWebPayment(name, data)) return;
    item->SetText(name);
    item->SetName(data);
}

void TEditWebSiteForm::DeleteWebPayBtnClick() {
    const Integer index = WebPaysList.ItemIndex();
    // With nothing selected the index is negative; the test comes before the question, so the user
    // is not asked about an entry that is not there.
    if (index < 0 || index >= WebPaysList.Items()->Count()) return;
    if (!prmClasses::MsgBox()->MsgWarning(_("msgDelete"))) return;
    WebPaysList.Items()->Delete(index);
}

TPopupMenu& TEditWebSiteForm::PayMunGridBuildMenu() {
    // Replacing the pointer destroys the previous menu, so the returned reference is good only
    // until the next call. The dialog keeps the menu because its items must outlive this method to
    // be clicked.
    FPayMunMenu = std::make_unique<TPopupMenu>();
    const auto add = [this](const std::string& vCaption, Int64 vTag) {
        auto item = std::make_unique<TMenuItem>();
        item->SetCaption(vCaption);
        item->SetTag(vTag);
        // The item hands itself over when clicked, so the choice travels in its tag and one
        // handler serves every item.
        item->OnClick = [this](TMenuItem* vSender) { PayMunClick(vSender->Tag()); };
        FPayMunMenu->Items().Add(std::move(item));
    };
    add("-", 0);
    // Tag 0 takes the document away from the method.
    add(_("msgNone"), 0);
    // Without a session the menu still opens, with just the entries added above.
    if (TvqeSession* session = vqeSession()) {
        const TMuniments& kinds = session->Muniments();
        for (Int64 i = 0; i < kinds.Count(); ++i) {
            const TCustomMunimentItem* kind = kinds.Items(i);
            // A menu shows its caption as given: the kind's own name, no marker.
            if (kind->ClassName() == cEwsCreditKind) add(kind->Name(), kind->ID());
        }
    }
    return *FPayMunMenu;
}

void TEditWebSiteForm::PayMunClick(Int64 vTag) {
    const Integer row = PayMunGrid.CurRow();
    // The grid may have no current row, for instance when it is empty; the click then changes
    // nothing.
    if (row < 0 || row >= PayMunGrid.RowCount()) return;
    PayMunGrid.SetActiveRow(row);
    // The tag is what gets saved, the text below only what is shown, so the two have to change
    // together. Both act on the row made active just before.
    PayMunGrid.Columns()->SetActiveTag(vTag);
    PayMunCol->SetAsString(ewsMunName(static_cast<Integer>(vTag)));
    PayMunGrid.Invalidate();
}

// ============================================================================
// TSelectWebPayForm
// ============================================================================

TSelectWebPayForm::TSelectWebPayForm() {
    vqeDialogControls::Frame(*this, "SelectWebPayForm", _("اختيار"), 340, 300, true);
    NameEdit.SetName("NameEdit");
    NameEdit.SetParent(this);
    NameEdit.SetHint(_("Name"));
    NameEdit.SetBounds(8, 8, 324, 24);
    PaysList.AfterConstruction();
    PaysList.SetName("PaysList");
    PaysList.SetParent(this);
    PaysList.SetHint(_("طرق الدفع"));
    PaysList.SetBounds(8, 40, 324, 252);
    const TstfWebPayManager& manager = stfClasses::WebPayManager();
    // The title is shown and the GUID travels as the item's Name, from where DoSelectWebPay reads
    // it.
    for (Integer i = 0; i < manager.Count(); ++i)
        (void)PaysList.Items()->Add(manager.Items(i).Title(), manager.Items(i).Guid);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TSelectWebPayForm::~TSelectWebPayForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &PaysList});
}

void TSelectWebPayForm::DoInitCloseValidators(Integer vCloseMode) {
    TstfForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // Tests the trimmed name, the same form that DoSelectWebPay hands out, so what was checked is
    // what the caller gets.
    TprmValidateItem::Create(!EditWebSite::IsValidPayName(rtl::Trim(NameEdit.Text())), _("msgInvalidName"), vkError,
                             &NameEdit);
    // A method has to be selected as well, since its GUID is read from the selection after OK.
    TprmValidateItem::Create(PaysList.Selected() == nullptr, _("msgInvalidWebPay"), vkError, &PaysList);
}

// ============================================================================

namespace EditWebSite {

// Does no trimming, so callers pass trimmed text: "Card" is accepted, "_Card" and "" are not. The
// empty test must precede front(), which is undefined on an empty string.
bool IsValidPayName(const std::string& vName) { return !vName.empty() && vName.front() != '_'; }

bool DoEditWebSite(Integer vID, bool vSecrets) {
    auto* form = TprmForm::CreateModal<TEditWebSiteForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetSecretsAllowed(vSecrets);
    form->Load(vID);
    // The payment dialogs opened from inside this one read the switch when they load, so it has to
    // be set before ShowModal. It is global, hence the return to the default of true once the
    // dialog has closed.
    EditWebPayment::SetSecretsAllowed(vSecrets);
    // OK already means stored: ValidateClose has written the site before ShowModal returns, so no
    // further save is needed here.
    const bool saved = form->ShowModal() == mrOk;
    EditWebPayment::SetSecretsAllowed(true);
    return saved;
}

bool DoSelectWebPay(std::string& vGuid, std::string& vName) {
    // Cleared before the dialog opens, so a cancelled choice leaves both empty whatever the caller
    // passed in.
    vGuid.clear();
    vName.clear();
    auto* form = TprmForm::CreateModal<TSelectWebPayForm>();
    form->UpdateParams(prmClasses::MakeParams());
    if (form->ShowModal() != mrOk) return false;
    vGuid = form->PaysList.SelectedName();
    vName = rtl::Trim(form->NameEdit.Text());
    return true;
}

} // namespace EditWebSite
