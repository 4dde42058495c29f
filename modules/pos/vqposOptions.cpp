/*
 * Builds a paged settings dialog in code and carries a set of options between their saved string
 * and the controls. DoEditOptions drives it: it creates the form, Load fills the lists of choices,
 * reads the string into a TvqposOptions and copies the values to the controls, and after OK Save
 * copies the controls into a new TvqposOptions and returns its string. Load and Save mirror each
 * other, so an option has to be handled in both. FOwnControls lists the controls in the order they
 * were placed, for the destructor to detach.
 */
#include "modules/pos/vqposOptions.h"

#include "modules/pos/vqposSyncClasses.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlStrings.h"

#include <functional>
#include <memory>

namespace {

constexpr Integer cWidth = 820;
constexpr Integer cHeight = 470;
constexpr Integer cLabelWidth = 170;
// The distance from one row to the next: row n of a page starts at 8 + 30 * n, so the rows begin
// at 8, 38, 68 and so on.
constexpr Integer cRowHeight = 30;

// Selects the first item whose text (or name) equals vValue without regard
// to case; a value not offered is added and selected, so that a save keeps it.
void SelectOrKeep(TprmCustomComboBox& vBox, const std::string& vValue, bool vByName) {
    if (vValue.empty()) {
        // An empty value selects a leading blank item if the box has one, and otherwise nothing.
        // The count is tested first because an empty box has no item 0 to look at.
        vBox.SetItemIndex(vBox.Count() > 0 && vBox.Items()->Items(0)->Text().empty() ? 0 : -1);
        return;
    }
    const bool found = vByName ? vBox.SelectByName(vValue) : vBox.SelectByText(vValue);
    if (found) return;
    // Added as both text and name, so SelectedNameOf and SelectedTextOf each give it back. A saved
    // device that is not among the present ones, for instance, stays selected and is saved again
    // unchanged.
    vBox.Items()->Add(vValue, vValue);
    vBox.SetItemIndex(vBox.Count() - 1);
}

// For boxes that show one thing and save another, such as a device's title and its name. With
// nothing selected the index is -1, and the result is an empty string without asking the box for
// an item.
std::string SelectedNameOf(const TprmCustomComboBox& vBox) {
    return vBox.ItemIndex() < 0 ? std::string() : vBox.SelectedName();
}

// For boxes whose shown text is itself the saved value: the font and the report designs.
std::string SelectedTextOf(const TprmCustomComboBox& vBox) {
    return vBox.ItemIndex() < 0 ? std::string() : vBox.SelectedText();
}

} // namespace

// Places the controls page by page from left to right and turns them round at the end if the form
// reads from right to left. The lambdas share page and row, so newPage has to come before the
// first control of a page, and the order of the calls is the order on screen.
TvqposOptionsForm::TvqposOptionsForm() {
    vqeDialogControls::Frame(*this, "vqposOptionsForm", "خيارات", cWidth, cHeight, true);
    _NameLbl.SetName("_NameLbl");
    _NameLbl.SetParent(this);
    _NameLbl.SetBounds(8, 8, cWidth - 16, 22);
    FOwnControls.push_back(&_NameLbl);
    Pages.SetName("Pages");
    Pages.SetParent(this);
    Pages.SetBounds(0, 36, cWidth, cHeight - 36);
    Pages.SetTabsOnSide(true);
    Pages.SetShowButtons(false);
    Pages.SetStoreIndex(false);
    FOwnControls.push_back(&Pages);

    TWinControl* page = nullptr;
    Integer row = 0;
    // Starts a page and makes it the parent of what is placed next. It resets row but not
    // checkRow, which is declared further down; a page with check boxes resets that itself.
    const auto newPage = [&](const char* vName, const char* vCaption) {
        TprmPageItem* item = Pages.Items().Add();
        item->SetName(vName);
        item->SetCaption(vCaption);
        page = item->Page();
        row = 0;
    };
    const auto placeEdit = [&](TprmEdit& vEdit, const char* vName, const char* vLabel) {
        vEdit.SetName(vName);
        vEdit.SetParent(page);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(cLabelWidth);
        vEdit.SetLabelText(vLabel);
        // Takes the current row and moves on to the next. Edits and boxes use the same counter, so
        // they can be mixed in one column without overlapping.
        vEdit.SetBounds(8, 8 + cRowHeight * row++, 360, 24);
        FOwnControls.push_back(&vEdit);
    };
    const auto placeBox = [&](TprmCustomComboBox& vBox, const char* vName, const char* vLabel) {
        vBox.SetName(vName);
        vBox.SetParent(page);
        vBox.SetLabelStyle(elsLabel);
        vBox.SetLabelWidth(cLabelWidth);
        vBox.SetLabelText(vLabel);
        vBox.SetBounds(8, 8 + cRowHeight * row++, 360, 24);
        FOwnControls.push_back(&vBox);
    };
    // Check boxes fill a second column beside the edits.
    Integer checkRow = 0;
    const auto placeCheck = [&](TprmCheckBox& vCheck, const char* vName, const char* vCaption) {
        vCheck.SetName(vName);
        vCheck.SetParent(page);
        vCheck.SetCaption(vCaption);
        // The column starts at 380, just clear of the edits, which end at 8 + 360 = 368. Its rows
        // are 26 apart and not cRowHeight, so check boxes do not line up with the edits beside
        // them.
        vCheck.SetBounds(380, 8 + 26 * checkRow++, 250, 24);
        FOwnControls.push_back(&vCheck);
    };

    newPage("GeneralPage", "عام");
    checkRow = 0;
    placeEdit(CompanyNameEdit, "CompanyNameEdit", "اسم الشركه");
    placeEdit(WelcomeMsgEdit, "WelcomeMsgEdit", "رساله الترحيب");
    placeBox(FPDevicesBox, "FPDevicesBox", "جهاز البصمه");
    placeEdit(CurrCategoriesEdit, "CurrCategoriesEdit", "فئات العمله");
    placeEdit(NewsFormatEdit, "NewsFormatEdit", "تنسيق الاخبار");
    placeEdit(BranchEdit, "BranchEdit", "الفرع");
    placeEdit(AddressEdit, "AddressEdit", "العنوان");
    placeEdit(PhoneEdit, "PhoneEdit", "الهاتف");
    placeEdit(CustomerMonitorIndexEdit, "CustomerMonitorIndexEdit", "رقم شاشه الزبون");
    placeEdit(LanguageEdit, "LanguageEdit", "اللغه");
    placeCheck(AllowExitChk, "AllowExitChk", "السماح بالخروج");
    placeCheck(HideMaterialsChk, "HideMaterialsChk", "اخفاء المواد");
    placeCheck(UseGroupMaterialsChk, "UseGroupMaterialsChk", "استخدام مواد المجموعات");
    placeCheck(UseDealerChk, "UseDealerChk", "فرض المندوب");
    placeCheck(DeliverShowAccDeliverChk, "DeliverShowAccDeliverChk", "اظهار شاشه الزبون عند التوصيل");
    placeCheck(AutoModifiersChk, "AutoModifiersChk", "اظهار المتغيرات تلقائيا");
    placeCheck(UseCashTrayChk, "UseCashTrayChk", "استخدام الصندوق");
    placeCheck(UserCashTrayChk, "UserCashTrayChk", "لكل مستخدم صندوق");
    placeCheck(UseLastAccDeliverChk, "UseLastAccDeliverChk", "زبون توصيل افتراضي");

    newPage("BillsPage", "فواتير");
    checkRow = 0;
    placeEdit(RoundEdit, "RoundEdit", "التقريب");
    RoundEdit.SetAlignment(eaCenter);
    placeEdit(DebtPayCodeEdit, "DebtPayCodeEdit", "رمز اشعار الدفع");
    placeEdit(CreditPayCodeEdit, "CreditPayCodeEdit", "رمز اشعار القبض");
    placeEdit(FromNumberEdit, "FromNumberEdit", "من الرقم");
    placeEdit(ToNumberEdit, "ToNumberEdit", "الى الرقم");
    placeEdit(BillsCountEdit, "BillsCountEdit", "عدد الفواتير");
    placeEdit(ReturnDaysEdit, "ReturnDaysEdit", "ايام المرتجع");
    ReturnDaysEdit.SetAlignment(eaCenter);
    placeEdit(ReturnRoundEdit, "ReturnRoundEdit", "تقريب المردود");
    ReturnRoundEdit.SetAlignment(eaCenter);
    _BilMarksLbl.SetName("_BilMarksLbl");
    _BilMarksLbl.SetParent(page);
    _BilMarksLbl.SetCaption("علامات الفواتير");
    // Eight edits come before it, so the label is row 8, at 8 + 30 * 8 = 248, and the memo under
    // it starts at 278.
    _BilMarksLbl.SetBounds(8, 8 + cRowHeight * row++, 360, 20);
    FOwnControls.push_back(&_BilMarksLbl);
    BilMarksMemo.SetName("BilMarksMemo");
    BilMarksMemo.SetParent(page);
    // The memo is 90 high and does not advance row, so an edit placed on this page after it would
    // land on top of it.
    BilMarksMemo.SetBounds(8, 8 + cRowHeight * row, 360, 90);
    FOwnControls.push_back(&BilMarksMemo);
    placeCheck(TaxPriceChk, "TaxPriceChk", "السعر يشمل الضريبه");
    placeCheck(QntAfterMaterialChk, "QntAfterMaterialChk", "طلب الكميه بعد الماده");
    placeCheck(UseBillInReturnsChk, "UseBillInReturnsChk", "استخدام الفواتير في المرتجع");
    placeCheck(ReturnsNeedModeratorChk, "ReturnsNeedModeratorChk", "المرتجع يطلب مشرف");

    // This page has no check boxes and leaves checkRow as the page before left it. Adding one here
    // needs the same reset to 0 as on the other pages, or it would start four rows down.
    newPage("SizesPage", "ابعاد");
    placeEdit(ScaleEdit, "ScaleEdit", "تكبير");
    placeEdit(ScaleCustomerEdit, "ScaleCustomerEdit", "تكبير شاشه الزبون");
    placeEdit(GroupsSizeEdit, "GroupsSizeEdit", "حجم المجموعه");
    placeEdit(MaterialsSizeEdit, "MaterialsSizeEdit", "حجم المواد");
    placeEdit(FontSizeEdit, "FontSizeEdit", "حجم الخط");
    placeEdit(MatFontSizeEdit, "MatFontSizeEdit", "حجم خط المواد");
    placeBox(FontsBox, "FontsBox", "اسم الخط");

    newPage("PrintPage", "طباعه");
    checkRow = 0;
    placeBox(PrintReportBox, "PrintReportBox", "تصميم الطباعه");
    placeBox(PrepareReportBox, "PrepareReportBox", "تصميم التحضير");
    placeBox(UnPrepareReportBox, "UnPrepareReportBox", "تصميم الغاء التحضير");
    placeBox(DeliverReportBox, "DeliverReportBox", "تصميم التوصيل");
    placeBox(ReturnReportBox, "ReturnReportBox", "تصميم المردود");
    placeCheck(ConfirmPrintChk, "ConfirmPrintChk", "تاكيد الطباعه");
    placeCheck(DeliverPrintDeliveredChk, "DeliverPrintDeliveredChk", "طباعه عند تسليم التوصيل");
    Pages.SetPageIndex(0);
    // Laid out left to right above; each page's controls read in the form's direction.
    for (Integer i = 0; i < Pages.Items().Count(); ++i)
        if (TWinControl* each = Pages.Items().Items(i)->Page())
            if (BiDiMode() == bdRightToLeft) tkFrames::FlipChildControls(*each, false);
    // Stays last, when the controls have their parents and bounds. The loop above turns only the
    // children a page already has, so a control placed later would keep its left-to-right
    // position.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// Detaches the controls while they all still exist, since the form's members are destroyed only
// after this body has run. Going backwards takes the controls off their pages before Pages itself
// is detached, and _NameLbl comes last. A control left out of FOwnControls would still have its
// parent when it is destroyed.
TvqposOptionsForm::~TvqposOptionsForm() {
    BeforeDestruction();
    for (auto it = FOwnControls.rbegin(); it != FOwnControls.rend(); ++it)
        (*it)->SetParent(nullptr);
}

// Fills the lists first and selects afterwards, because a selection can only find items that are
// already there. The lists of reports and devices are cleared on each call, so loading again does
// not double them.
void TvqposOptionsForm::Load(const std::vector<std::string>& vReportNames, const std::string& vOptions) {
    for (TprmComboBox* box : {&PrintReportBox, &PrepareReportBox, &UnPrepareReportBox, &DeliverReportBox,
                              &ReturnReportBox}) {
        box->Items()->Clear();
        // The blank first item stands for no design. selectReport below relies on its being at
        // index 0.
        box->Items()->Add("");
        for (const std::string& name : vReportNames)
            box->Items()->Add(name, name);
    }
    FPDevicesBox.Items()->Clear();
    FPDevicesBox.Items()->Add("");
    // The device list may be null; the box then offers only its blank item, plus the saved device
    // if SelectOrKeep adds it.
    if (TFingerPrintDevices* devices = vqClasses::FingerPrintDevices())
        for (Integer i = 0; i < devices->Count(); ++i)
            FPDevicesBox.Items()->Add(devices->Items(i).Title(), devices->Items(i).Name());

    // The string is parsed into an object that lives only for this call; what the dialog remembers
    // afterwards is in its controls.
    auto options = rtl::New<TvqposOptions>();
    options->SetAsString(vOptions);
    const TvqposOptions& o = *options;
    CompanyNameEdit.SetText(o.CompanyName);
    WelcomeMsgEdit.SetText(o.WelcomeMsg);
    // Matched by name, because the list shows the device's title but the options hold its name.
    SelectOrKeep(FPDevicesBox, o.FPDevice, true);
    CurrCategoriesEdit.SetText(o.CurCategories);
    NewsFormatEdit.SetText(o.NewsFormat);
    BranchEdit.SetText(o.BranchName);
    AddressEdit.SetText(o.Address);
    PhoneEdit.SetText(o.Phone);
    CustomerMonitorIndexEdit.SetAsInteger(o.CustomerMonitorIndex);
    LanguageEdit.SetText(o.Language);
    AllowExitChk.SetChecked(o.AllowExit);
    HideMaterialsChk.SetChecked(o.HideMaterials);
    UseGroupMaterialsChk.SetChecked(o.UseGroupMaterials);
    UseDealerChk.SetChecked(o.UseDealer);
    DeliverShowAccDeliverChk.SetChecked(o.DeliverShowAccDeliver);
    AutoModifiersChk.SetChecked(o.AutoModifiers);
    UseCashTrayChk.SetChecked(o.UseCashTray);
    UserCashTrayChk.SetChecked(o.UserCashTray);
    UseLastAccDeliverChk.SetChecked(o.UseLastAccDeliver);

    // Both roundings travel as text and not as numbers, here and in Save, so what is typed is
    // stored as it stands.
    RoundEdit.SetText(o.RoundText);
    DebtPayCodeEdit.SetText(o.DebtPayCode);
    CreditPayCodeEdit.SetText(o.CreditPayCode);
    FromNumberEdit.SetAsInt64(o.FromNumber);
    ToNumberEdit.SetAsInt64(o.ToNumber);
    BillsCountEdit.SetAsInteger(o.BillsCount);
    ReturnDaysEdit.SetAsInteger(o.ReturnDays);
    ReturnRoundEdit.SetText(o.ReturnRoundText);
    BilMarksMemo.SetText(o.BilMarks);
    TaxPriceChk.SetChecked(o.TaxPrice);
    QntAfterMaterialChk.SetChecked(o.QntAfterMaterial);
    UseBillInReturnsChk.SetChecked(o.UseBillInReturns);
    ReturnsNeedModeratorChk.SetChecked(o.ReturnsNeedModerator);

    ScaleEdit.SetAsInteger(o.Scale);
    ScaleCustomerEdit.SetAsInteger(o.ScaleCustomer);
    GroupsSizeEdit.SetAsInteger(o.GroupsSize);
    MaterialsSizeEdit.SetAsInteger(o.MaterialsSize);
    FontSizeEdit.SetAsInteger(o.FontSize);
    MatFontSizeEdit.SetAsInteger(o.MatFontSize);
    // Matched by text. Load does not fill or clear this box, so a font name that SelectOrKeep adds
    // stays in its list.
    SelectOrKeep(FontsBox, o.FontName, false);

    ConfirmPrintChk.SetChecked(o.ConfirmPrint);
    DeliverPrintDeliveredChk.SetChecked(o.DeliverPrintDelivered);
    // A design no longer saved is not offered: its box opens unselected.
    const auto selectReport = [](TprmComboBox& vBox, const std::string& vName) {
        // An empty name skips the search and selects the blank item at index 0. A name that is not
        // found gives -1, and Save then stores an empty name for it unless another design is
        // picked. This differs from SelectOrKeep, which would put the missing name back in the
        // list.
        if (vName.empty() || !vBox.SelectByText(vName)) vBox.SetItemIndex(vName.empty() ? 0 : -1);
    };
    selectReport(PrintReportBox, o.PrintReportName);
    selectReport(PrepareReportBox, o.PrepareReportName);
    selectReport(UnPrepareReportBox, o.UnPrepareReportName);
    selectReport(DeliverReportBox, o.DeliverReportName);
    selectReport(ReturnReportBox, o.ReturnReportName);
}

// Starts from a new TvqposOptions and not from the string that was loaded, so an option without a
// line here comes back at its default even if Load showed it. The form itself is not changed.
std::string TvqposOptionsForm::Save() {
    auto options = rtl::New<TvqposOptions>();
    TvqposOptions& o = *options;
    o.CompanyName = CompanyNameEdit.Text();
    o.WelcomeMsg = WelcomeMsgEdit.Text();
    // The name and not the title shown, to match the search by name in Load; a box with nothing
    // selected gives an empty string.
    o.FPDevice = SelectedNameOf(FPDevicesBox);
    o.CurCategories = CurrCategoriesEdit.Text();
    o.NewsFormat = NewsFormatEdit.Text();
    o.BranchName = BranchEdit.Text();
    o.Address = AddressEdit.Text();
    o.Phone = PhoneEdit.Text();
    o.CustomerMonitorIndex = CustomerMonitorIndexEdit.AsInteger();
    o.Language = LanguageEdit.Text();
    o.AllowExit = AllowExitChk.Checked();
    o.HideMaterials = HideMaterialsChk.Checked();
    o.UseGroupMaterials = UseGroupMaterialsChk.Checked();
    o.UseDealer = UseDealerChk.Checked();
    o.DeliverShowAccDeliver = DeliverShowAccDeliverChk.Checked();
    o.AutoModifiers = AutoModifiersChk.Checked();
    o.UseCashTray = UseCashTrayChk.Checked();
    o.UserCashTray = UserCashTrayChk.Checked();
    o.UseLastAccDeliver = UseLastAccDeliverChk.Checked();

    o.RoundText = RoundEdit.Text();
    o.DebtPayCode = DebtPayCodeEdit.Text();
    o.CreditPayCode = CreditPayCodeEdit.Text();
    o.FromNumber = FromNumberEdit.AsInt64();
    o.ToNumber = ToNumberEdit.AsInt64();
    o.BillsCount = BillsCountEdit.AsInteger();
    o.ReturnDays = ReturnDaysEdit.AsInteger();
    o.ReturnRoundText = ReturnRoundEdit.Text();
    o.BilMarks = BilMarksMemo.Text();
    o.TaxPrice = TaxPriceChk.Checked();
    o.QntAfterMaterial = QntAfterMaterialChk.Checked();
    o.UseBillInReturns = UseBillInReturnsChk.Checked();
    o.ReturnsNeedModerator = ReturnsNeedModeratorChk.Checked();

    o.Scale = ScaleEdit.AsInteger();
    o.ScaleCustomer = ScaleCustomerEdit.AsInteger();
    o.GroupsSize = GroupsSizeEdit.AsInteger();
    o.MaterialsSize = MaterialsSizeEdit.AsInteger();
    o.FontSize = FontSizeEdit.AsInteger();
    o.MatFontSize = MatFontSizeEdit.AsInteger();
    o.FontName = SelectedTextOf(FontsBox);

    o.ConfirmPrint = ConfirmPrintChk.Checked();
    o.DeliverPrintDelivered = DeliverPrintDeliveredChk.Checked();
    // Both the blank item and no selection are saved as an empty name, so after loading again the
    // box opens on its blank item.
    o.PrintReportName = SelectedTextOf(PrintReportBox);
    o.PrepareReportName = SelectedTextOf(PrepareReportBox);
    o.UnPrepareReportName = SelectedTextOf(UnPrepareReportBox);
    o.DeliverReportName = SelectedTextOf(DeliverReportBox);
    o.ReturnReportName = SelectedTextOf(ReturnReportBox);
    return options->GetAsString();
}

namespace vqposOptions {

// Shows the dialog for the options in vOptions, with vName as its heading, and returns true only
// after OK. On any other ending vOptions is left untouched, so the caller can go on using it.
bool DoEditOptions(const std::string& vName, const std::vector<std::string>& vReportNames, std::string& vOptions) {
    TvqposOptionsForm* form = TprmForm::CreateModal<TvqposOptionsForm>();
    // The application owns the dialog; it is freed however the call ends.
    const std::unique_ptr<TvqposOptionsForm, void (*)(TvqposOptionsForm*)> owned(
        form, [](TvqposOptionsForm* vForm) { Application()->FreeForm(vForm); });
    form->_NameLbl.SetCaption(vName);
    form->Load(vReportNames, vOptions);
    if (form->ShowModal() != mrOk) return false;
    // Read while the form still exists: owned frees it on return, and the string taken from it
    // does not depend on the controls.
    vOptions = form->Save();
    return true;
}

} // namespace vqposOptions
