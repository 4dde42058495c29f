/*
 * Lets the user edit the devices' report layout in a modal form and keeps it as one JSON text in
 * the registry. The constructor builds three side-tabbed pages and leaves their values empty. The
 * call at the end creates the form, has Load fill the controls from the stored text, shows it, and
 * has Write store them only after OK. Load and Write use the same dotted keys, so a setting has to
 * be added to both. The printed columns travel as one space-separated list of names, which Write
 * joins and Load looks up word by word.
 */
#include "modules/datasync/plugin/EditDeviceReport.h"

#include "modules/datasync/records/vqfxSyncConsts.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqPlatformUtils.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsImages.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"
#include "platform/toolkit/tkOpenDialog.h"

#include <initializer_list>
#include <sstream>

namespace {

// The layout's measures, in the units of SetBounds. Labels take their width from within the edit's
// width.
constexpr Integer cmbdrLabelWidth = 110;
constexpr Integer cmbdrEditWidth = 360;
constexpr Integer cmbdrRowHeight = 30;
// The highest column number Load tries, itself included: 0 to 20, so 21 numbers.
constexpr Integer cmbdrColumns = 20;

// The session the registry is read and written through. It raises rather than answering null, so
// callers use the reference without a check.
TvqeSession& mbdrSession() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr)
        throw Exception("Cannot edit the device report: no user is logged in");
    return *session;
}

// The firm option as the option manager holds it, else as the firm stored it.
std::string mbdrOption(const char* vName) {
    TprmOptionManager* options = prmEngines::OptionManager();
    TprmCustomOption* option = options != nullptr ? options->GetOption(vName) : nullptr;
    std::string value = option != nullptr ? option->AsString() : std::string();
    // An empty value counts as missing: an option the manager lacks and one it holds as empty text
    // both fall back to the stored value.
    if (value.empty()) value = mbdrSession().ReadRegistry("AdminGroup", 0, vName);
    return value;
}

// Names, parents and places a control in one step. A control with SetLabelText gets a label of its
// own inside its width; the others, here the check boxes, get a translated caption. The choice is
// made at compile time because the branch not taken need not compile for that control's type.
template <class TControl>
void mbdrPlace(TControl& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer vTop,
               Integer vLeft = 8) {
    vControl.SetName(vName);
    vControl.SetParent(vParent);
    if constexpr (requires { vControl.SetLabelText(std::string()); }) {
        vControl.SetLabelStyle(elsLabel);
        vControl.SetLabelWidth(cmbdrLabelWidth);
        vControl.SetLabelText(vLabel);
        vControl.SetBounds(vLeft, vTop, cmbdrEditWidth, 24);
    } else {
        vControl.SetCaption(prmLangs::_(vLabel));
        vControl.SetBounds(vLeft, vTop, 220, 22);
    }
}

// Unlike mbdrPlace it takes the caption as it is to be shown, so the caller translates it, or
// passes an empty one to be filled later.
void mbdrLabel(TLabel& vLabel, TWinControl* vParent, const char* vName, const std::string& vCaption, Integer vTop,
               Integer vLeft = 8) {
    vLabel.SetName(vName);
    vLabel.SetParent(vParent);
    vLabel.SetCaption(vCaption);
    vLabel.SetBounds(vLeft, vTop, cmbdrEditWidth, 20);
}

// Whether the space-separated vList holds vWord whole, letter case kept.
bool mbdrHoldsWord(const std::string& vList, const std::string& vWord) {
    // Reading by words skips repeated blanks and compares whole names: in "Qnt2 Total" the word
    // "Qnt" is not found, though a plain text search would find it. An empty list holds nothing.
    std::istringstream words(vList);
    for (std::string word; words >> word;)
        if (word == vWord) return true;
    return false;
}

// A modal form the application owns, freed however the call ends.
template <class TForm> struct TmbdrModal {
    // Created together with the guard and freed by its destructor, so an exception from loading,
    // showing or writing frees the form too. Copying the guard would free the same form twice.
    TForm* Form = TprmForm::CreateModal<TForm>();
    ~TmbdrModal() { Application()->FreeForm(Form); }
    TForm* operator->() const { return Form; }
};

} // namespace

// Pages come first because each control needs its page as parent, and mirroring comes after all of
// them are placed, since it works on the positions they have by then.
TEditDeviceReportForm::TEditDeviceReportForm()
    : ColumnsListOwned(rtl::New<TprmListBox>()), ColumnsList(*ColumnsListOwned) {
    // Thirteen rows of 30 make 390; the frame adds 16 for the margins above and below the pages.
    const Integer pagesHeight = cmbdrRowHeight * 13;
    vqeDialogControls::Frame(*this, "EditDeviceReportForm", "الجهاز", cmbdrEditWidth + 260, pagesHeight + 16, true);
    PageControl.SetName("PageControl");
    PageControl.SetParent(this);
    PageControl.SetTabsOnSide(true);
    PageControl.SetBounds(4, 8, cmbdrEditWidth + 252, pagesHeight);
    PageControl.Items().BeginUpdate();
    for (const char* caption : {"عام", "الفواتير", "الاشعارات"}) {
        TprmPageItem* page = PageControl.Items().Add();
        page->SetCaption(caption);
        // The pages are reached by this order below: 0 general, 1 bills, 2 notices. Reordering the
        // captions moves the controls to other pages.
        FPages.push_back(page);
    }
    PageControl.Items().EndUpdate();

    TWinControl* general = FPages[0]->Page();
    general->SetName("GeneralPage");
    mbdrLabel(HeaderLbl, general, "HeaderLbl", prmLangs::_("الترويسه"), 8);
    HeaderMemo.SetName("HeaderMemo");
    HeaderMemo.SetParent(general);
    HeaderMemo.SetBounds(8, 30, cmbdrEditWidth, 90);
    mbdrLabel(LogoLbl, general, "LogoLbl", prmLangs::_("الشعار"), 128);
    LogoImage.SetName("LogoImage");
    LogoImage.SetParent(general);
    LogoImage.SetBounds(8, 150, 120, 90);
    LogoImage.SetStretch(true);
    LoadLogoBtn.SetName("LoadLogoBtn");
    LoadLogoBtn.SetParent(general);
    LoadLogoBtn.SetCaption(prmLangs::_("تحميل"));
    LoadLogoBtn.SetBounds(140, 150, 90, 26);
    LoadLogoBtn.OnClick = [this] { LoadLogoBtnClick(); };
    ClearLogoBtn.SetName("ClearLogoBtn");
    ClearLogoBtn.SetParent(general);
    ClearLogoBtn.SetCaption(prmLangs::_("مسح"));
    ClearLogoBtn.SetBounds(140, 182, 90, 26);
    ClearLogoBtn.OnClick = [this] { ClearLogoBtnClick(); };
    mbdrPlace(BilPrintQRChk, general, "BilPrintQRChk", "طباعه QR الفاتوره", 250);
    mbdrPlace(PayPrintQRChk, general, "PayPrintQRChk", "طباعه QR الاشعار", 276);
    // This label and the next stay empty here; Load gives them the company's name and tax number
    // for display.
    mbdrLabel(CompanyNameLbl, general, "CompanyNameLbl", {}, 310);
    mbdrLabel(CompanyTaxNumberLbl, general, "CompanyTaxNumberLbl", {}, 334);

    TWinControl* bills = FPages[1]->Page();
    bills->SetName("BillsPage");
    mbdrPlace(DscTaxNameEdit, bills, "DscTaxNameEdit", "الاسم الضريبي", 8);
    mbdrPlace(DscTaxNumberEdit, bills, "DscTaxNumberEdit", "الرقم الضريبي", 8 + cmbdrRowHeight);
    mbdrPlace(DscAddressEdit, bills, "DscAddressEdit", "العنوان", 8 + 2 * cmbdrRowHeight);
    mbdrPlace(DealerTextEdit, bills, "DealerTextEdit", "نص المندوب", 8 + 3 * cmbdrRowHeight);
    ColumnsList.SetName("ColumnsList");
    ColumnsList.SetParent(bills);
    ColumnsList.SetShowCheckBoxes(true);
    // Starts at 128 and is 180 high, ending at 308. The footer's text beside it starts 22 lower,
    // under its label, and is 22 shorter, so both end level.
    ColumnsList.SetBounds(8, 8 + 4 * cmbdrRowHeight, 170, 6 * cmbdrRowHeight);
    mbdrLabel(FooterLbl, bills, "FooterLbl", prmLangs::_("التذييل"), 8 + 4 * cmbdrRowHeight, 190);
    FooterMemo.SetName("FooterMemo");
    FooterMemo.SetParent(bills);
    FooterMemo.SetBounds(190, 30 + 4 * cmbdrRowHeight, cmbdrEditWidth - 182, 6 * cmbdrRowHeight - 22);

    TWinControl* notices = FPages[2]->Page();
    notices->SetName("NoticesPage");
    mbdrPlace(DebitTextEdit, notices, "DebitTextEdit", "نص الصرف", 8);
    mbdrPlace(CreditTextEdit, notices, "CreditTextEdit", "نص القبض", 8 + cmbdrRowHeight);
    InfoControl.SetName("InfoControl");
    InfoControl.SetParent(notices);
    InfoControl.SetCaption("معلومات");
    // Room for seven lines of 24, one for each placeholder listed below. A further placeholder
    // needs more height.
    InfoControl.SetBounds(8, 16 + 2 * cmbdrRowHeight, cmbdrEditWidth, 7 * 24 + 8);

    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // In right-to-left reading the controls on each page are flipped as well, page by page,
    // besides the mirroring of the form itself.
    if (BiDiMode() == bdRightToLeft)
        for (TprmPageItem* page : FPages)
            tkFrames::FlipChildControls(*page->Page(), false);
    PageControl.SetPageIndex(0);

    // The placeholders the notices' texts may hold.
    const std::pair<const char*, const char*> placeholders[] = {
        {"##0", "سطر جديد"}, {"##1", "القيمه"},    {"##2", "اسم الحساب"}, {"##3", "الثانوي"},
        {"##4", "التاريخ"},  {"##5", "الوثيقه"}, {"##6", "الملاحظات"}};
    // Each line pairs the code typed into a notice's text with its translated meaning. The list is
    // only shown to the user; no text is replaced here.
    InfoControl.Fill([&](TLabelItems& Items) {
        for (const auto& [code, meaning] : placeholders)
            Items.CreateLabel(code, prmLangs::_(meaning));
    });
}

// The controls are members, destroyed before the base form, so they are taken off their parents
// while everything still exists.
TEditDeviceReportForm::~TEditDeviceReportForm() {
    BeforeDestruction();
    // Both handlers hold this form's address, so they are dropped before the form goes away.
    LoadLogoBtn.OnClick = nullptr;
    ClearLogoBtn.OnClick = nullptr;
    // The page control comes last, after the controls that stand on its pages. A control added to
    // the form belongs in this list too.
    for (TControl* control : std::initializer_list<TControl*>{
             &HeaderLbl, &HeaderMemo, &LogoLbl, &LogoImage, &LoadLogoBtn, &ClearLogoBtn, &BilPrintQRChk,
             &PayPrintQRChk, &CompanyNameLbl, &CompanyTaxNumberLbl, &DscTaxNameEdit, &DscTaxNumberEdit,
             &DscAddressEdit, &DealerTextEdit, &ColumnsList, &FooterLbl, &FooterMemo, &DebitTextEdit,
             &CreditTextEdit, &InfoControl, &PageControl})
        control->SetParent(nullptr);
}

// Fills every control from the stored settings. The column list is built first, because its items
// must exist before the saved names can tick them.
void TEditDeviceReportForm::Load() {
    ColumnsList.Items()->Clear();
    for (Integer column = 0; column <= cmbdrColumns; ++column) {
        const std::string title = vqfxSyncConsts::vqfxColTitle(column);
        // A number without a title is left out, so a row's place in the list is not its column
        // number. The item keeps the untranslated column name, which is what gets saved; the
        // translated title is only shown.
        if (!title.empty()) (void)ColumnsList.Items()->Add(prmLangs::_(title), vqfxSyncConsts::vqfxColName(column));
    }
    CompanyNameLbl.SetCaption(prmLangs::_("اسم الشركه") + ": " + mbdrOption("aoptCompanyName"));
    CompanyTaxNumberLbl.SetCaption(prmLangs::_("الرقم الضريبي") + ": " + mbdrOption("aoptCompanyTaxNumber"));
    TprmExSettings settings;
    settings.SetAsJson(mbdrSession().ReadRegistry(EditDeviceReport::RegistrySection, 0, EditDeviceReport::RegistryName));
    HeaderMemo.SetText(settings.GetData("Header.Text").AsString());
    BilPrintQRChk.SetChecked(settings.GetData("Report.BilPrintQR").AsBoolean());
    PayPrintQRChk.SetChecked(settings.GetData("Report.PayPrintQR").AsBoolean());
    // The three account descriptors are kept as whole-number ids, not as texts.
    DscTaxNameEdit.SetData(settings.GetData("Account.DscTaxName").AsInteger());
    DscTaxNumberEdit.SetData(settings.GetData("Account.DscTaxNumber").AsInteger());
    DscAddressEdit.SetData(settings.GetData("Account.DscAddress").AsInteger());
    DealerTextEdit.SetText(settings.GetData("Account.DealerText").AsString());
    DebitTextEdit.SetText(settings.GetData("Payment.DebitText").AsString());
    CreditTextEdit.SetText(settings.GetData("Payment.CreditText").AsString());
    FooterMemo.SetText(settings.GetData("Bill.Footer").AsString());
    const std::string columns = settings.GetData("Bill.Columns").AsString();
    for (Integer i = 0; i < ColumnsList.Items()->Count(); ++i) {
        TprmListItem* item = ColumnsList.Items()->Items(i);
        // Each item is set either way, so one that is not in the saved list ends up unticked. A
        // saved name that no item bears is passed over.
        item->SetChecked(mbdrHoldsWord(columns, item->Name()));
    }
    // The logo lives inside the settings text as base64, so it needs no file of its own.
    TImageHelper(LogoImage).SetAsBase64(settings.GetData("Image.Logo").AsString());
}

// Builds the settings anew from the controls and stores them as a whole, so the stored text holds
// just what is set here.
void TEditDeviceReportForm::Write() {
    std::string columns;
    for (Integer i = 0; i < ColumnsList.Items()->Count(); ++i) {
        const TprmListItem* item = ColumnsList.Items()->Items(i);
        if (!item->Checked()) continue;
        // Puts a blank between names but none in front: ticking the first and third of the columns
        // A, B and C gives "A C". A column name with a blank in it would be read back as two
        // words.
        if (!columns.empty()) columns += " ";
        columns += item->Name();
    }
    TprmExSettings settings;
    settings.GetData("Header.Text").SetAsString(HeaderMemo.Text());
    settings.GetData("Report.BilPrintQR").SetAsBoolean(BilPrintQRChk.Checked());
    settings.GetData("Report.PayPrintQR").SetAsBoolean(PayPrintQRChk.Checked());
    settings.GetData("Image.Logo").SetAsString(TImageHelper(LogoImage).AsBase64());
    settings.GetData("Account.DscTaxName").SetAsInteger(static_cast<Integer>(DscTaxNameEdit.Data()));
    settings.GetData("Account.DscTaxNumber").SetAsInteger(static_cast<Integer>(DscTaxNumberEdit.Data()));
    settings.GetData("Account.DscAddress").SetAsInteger(static_cast<Integer>(DscAddressEdit.Data()));
    settings.GetData("Account.DealerText").SetAsString(DealerTextEdit.Text());
    settings.GetData("Payment.DebitText").SetAsString(DebitTextEdit.Text());
    settings.GetData("Payment.CreditText").SetAsString(CreditTextEdit.Text());
    settings.GetData("Bill.Footer").SetAsString(FooterMemo.Text());
    settings.GetData("Bill.Columns").SetAsString(columns);
    // The company as the options hold it now, not when the editor opened.
    settings.GetData("Options.CompanyName").SetAsString(mbdrOption("aoptCompanyName"));
    settings.GetData("Options.CompanyTaxNumber").SetAsString(mbdrOption("aoptCompanyTaxNumber"));
    // Written under the same section, id and name that Load reads; all settings go into this one
    // value.
    mbdrSession().WriteRegistry(EditDeviceReport::RegistrySection, 0, EditDeviceReport::RegistryName,
                                Variant(settings.GetAsJson()));
}

void TEditDeviceReportForm::LoadLogo(const std::string& vFileName) {
    TPicture picture;
    // Loaded into a local picture first: when this raises, the assignment to the logo is not
    // reached.
    picture.LoadFromFile(vFileName);
    LogoImage.SetPicture(picture);
}

void TEditDeviceReportForm::LoadLogoBtnClick() {
    TOpenDialog dialog;
    dialog.SetFilter("All|*.png;*.jpg");
    // Cancelling the dialog leaves the logo alone. A chosen picture is only shown until Write
    // stores it.
    if (dialog.Execute()) LoadLogo(dialog.FileName());
}

void TEditDeviceReportForm::ClearLogoBtnClick() {
    // An empty picture takes the logo's place in the form; the stored logo stays until the form is
    // confirmed.
    LogoImage.SetPicture(TPicture());
}

// Load runs before the form is shown and Write after it closes, while the guard still keeps the
// controls alive. Any answer but OK returns before Write and leaves the stored settings untouched.
bool EditDeviceReport::EditDeviceReport() {
    const TmbdrModal<TEditDeviceReportForm> form;
    form->UpdateParams(prmClasses::MakeParams());
    form->BuildLinks();
    form->Load();
    if (form->ShowModal() != mrOk) return false;
    form->Write();
    return true;
}
