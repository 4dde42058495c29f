// The scanner import wizards and their dialogs.

#include "modules/documents/plugin/ScannerImportWizard.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/params/pmpUtils.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <exception>
#include <initializer_list>
#include <memory>

namespace {

// Frees a modal form however its run ends.
struct TScanWizardFree {
    TCustomForm* Form;
    ~TScanWizardFree() {
        if (Application() != nullptr) Application()->FreeForm(Form);
    }
};

// Turns a control off while a run lasts.
struct TScanWizardBusy {
    std::vector<TControl*> Controls;
    explicit TScanWizardBusy(std::vector<TControl*> vControls) : Controls(std::move(vControls)) {
        for (TControl* control : Controls)
            control->SetEnabled(false);
    }
    ~TScanWizardBusy() {
        for (TControl* control : Controls)
            control->SetEnabled(true);
    }
};

TvqeSession& ScanWizardSession() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->GetTransaction() == nullptr)
        throw EprmException("Cannot import: the session is not connected");
    return *session;
}

// The WIA dialog's choice lists: caption and value.
struct TScanChoice {
    const char* Caption;
    Integer Value;
};
constexpr TScanChoice cScanIntents[] = {{"الافتراضي", 0}, {"ملون", 1}, {"تدرج رمادي", 2}, {"ابيض و اسود", 4}};
constexpr Integer cScanDPIs[] = {75, 100, 150, 200, 300, 600, 1200};

} // namespace

// ---------------------------------------------------------------- wizards

std::vector<vqrScanners::TScanDevice> TTwainSourceManager::Sources() const {
    const vqrScanners::TScanLibrary library;
    return library.Sources();
}

TTwainImportWizard::TTwainImportWizard() : FTwain(std::make_unique<TTwainSourceManager>()) {}
TTwainImportWizard::~TTwainImportWizard() = default;

void TTwainImportWizard::DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode vMode, bool& vResult) {
    auto* form = TprmForm::CreateModal<TTwainImportWizardForm>();
    const TScanWizardFree freeing{form};
    form->SetTwain(FTwain.get());
    form->SetImportMode(vMode);
    form->SetJurInfo(vInfo);
    vResult = form->ShowModal() == mrOk;
}

bool TWIAImportWizard::Enabled() const {
    try {
        const vqrScanners::TScanLibrary library;
        return library.Ready() && !library.Devices().empty();
    } catch (...) {
        return false;
    }
}

void TWIAImportWizard::DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode vMode, bool& vResult) {
    auto* form = TprmForm::CreateModal<TWIAImportWizardForm>();
    const TScanWizardFree freeing{form};
    form->SetImportMode(vMode);
    form->SetJurInfo(vInfo);
    vResult = form->ShowModal() == mrOk;
}

// ---------------------------------------------------------------- TWIA

std::function<bool(const std::vector<vqrScanners::TScanDevice>&, Integer&)>& TWIA::Picker() {
    static std::function<bool(const std::vector<vqrScanners::TScanDevice>&, Integer&)> picker =
        [](const std::vector<vqrScanners::TScanDevice>& vDevices, Integer& vIndex) {
            TprmListItems items;
            for (const vqrScanners::TScanDevice& device : vDevices)
                (void)items.Add(device.Caption(), device.Key());
            return prmPickListItem::Pick(items, {}, vIndex);
        };
    return picker;
}

bool TWIA::Select() {
    std::vector<vqrScanners::TScanDevice> devices;
    {
        const vqrScanners::TScanLibrary library;
        devices = library.Sources();
    }
    if (devices.empty() || !Picker()) return false;
    Integer index = -1;
    if (!Picker()(devices, index) || index < 0 || index >= static_cast<Integer>(devices.size())) return false;
    FDeviceID = devices[static_cast<size_t>(index)].Key();
    return true;
}

bool TWIA::Scan(Integer vDPI, Integer vIntent, Integer vBrightness, const TWIAOnImage& vOnImage) {
    if (!vOnImage) return false;
    if (FDeviceID.empty() && !Select()) return false;
    const vqrScanners::TScanLibrary library;
    if (!library.Ready()) throw EprmException("Cannot start the scanners: " + library.Failure());
    // The stored device among those connected now, its case ignored.
    const auto [wanted, source] = vqrScanners::TScanDevice::Split(FDeviceID);
    std::string connected;
    for (const vqrScanners::TScanDevice& device : library.Devices())
        if (rtl::SameText(device.Name, wanted)) {
            connected = device.Name;
            break;
        }
    if (connected.empty())
        throw EprmException("Cannot scan from \"" + wanted + "\": the scanner is not connected");
    vqrScanners::TScanner scanner(library, connected);
    if (!source.empty()) (void)scanner.SelectSource(source);
    (void)scanner.SetIntent(static_cast<vqrScanners::TScanIntent>(vIntent));
    (void)scanner.SetResolution(vDPI);
    (void)scanner.SetBrightness(vBrightness);
    TMemoryStream page;
    do {
        page.Clear();
        if (!scanner.ScanPage(page, vqrScanners::sfPNG)) break;
        page.SetPosition(0);
        vOnImage(*this, std::string(ScannerImportWizard::FormatPNG), page);
    } while (scanner.FeederSelected());
    return true;
}

// ---------------------------------------------------------------- the dialogs' base

TvqrScanImportForm::TvqrScanImportForm() {
    vqeDialogControls::Frame(*this, "ScanImportWizardForm", ScannerImportWizard::Caption, 420, 250, true);
    Integer top = 8;
    top = PlaceEdit(MunEdit, "MunEdit", "المستند", top);
    top = PlaceEdit(UsersEdit, "UsersEdit", "المستخدم", top);
    top = PlaceEdit(DocumentsEdit, "DocumentsEdit", "الوثيقة", top);
    top = PlaceEdit(ScannerComboBox, "ScannerComboBox", "الماسح", top);
    top = PlaceEdit(FileDocTypeEdit, "FileDocTypeEdit", "نوع وثيقة الملف", top);
    FileDocTypeEdit.FilterGuid = "Documents";
    MunEdit.SetReadOnly(true);
    UsersEdit.SetReadOnly(true);
    DocumentsEdit.SetReadOnly(true);
    CompressImgChk.SetName("CompressImgChk");
    CompressImgChk.SetParent(this);
    CompressImgChk.SetCaption("ضغط الصورة");
    CompressImgChk.SetBounds(108, top, 304, 22);
    vqeScreensLayout::PlaceButton(ImportBtn, this, "ImportBtn", "استيراد", {8, top + 30, 104, top + 62});
    ImportBtn.SetDefault(true);
    ImportBtn.OnClick = [this] { ImportBtnClick(); };
    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetCaption("اغلاق");
    CloseBtn.SetParent(this);
    CloseBtn.SetBounds(316, top + 30, 96, 32);
}

TvqrScanImportForm::~TvqrScanImportForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&MunEdit, &UsersEdit, &DocumentsEdit, &ScannerComboBox,
                                                              &FileDocTypeEdit, &CompressImgChk, &ImportBtn, &CloseBtn})
        control->SetParent(nullptr);
}

Integer TvqrScanImportForm::PlaceEdit(TprmCustomEdit& vEdit, const char* vName, const char* vLabel, Integer vTop) {
    vEdit.SetName(vName);
    vEdit.SetParent(this);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(100);
    vEdit.SetLabelText(vLabel);
    vEdit.SetBounds(8, vTop, 404, 24);
    return vTop + 30;
}

void TvqrScanImportForm::ShowTarget(const TAttachmentsInfo& vInfo) {
    FInfo = vInfo;
    MunEdit.SetData(FInfo.RefMuniment);
    DocumentsEdit.SetText(FInfo.RefName);
    if (TvqeSession* session = vqeSession()) UsersEdit.SetData(session->UserID());
}

void TvqrScanImportForm::InitCommands() {
    if (FImportMode != iwmDocuments) return;
    TvqeSession& session = ScanWizardSession();
    FDocCMD = session.GetTransaction()->CreateCommand(
        "insert into \"Documents\" (\"DocID\", \"DocMuniment\", \"DocType\", \"DocParent\", \"DocName\", "
        "\"DocFullName\", \"DocExt\") values (nextval(cast('SeqDocID' as regclass)), ?DocMuniment, ?DocType, "
        "?DocParent, ?DocName, ?DocFullName, ?DocExt) returning \"DocID\"");
    kvFields::WriteAsInteger(FDocCMD->Param("DocMuniment"), FInfo.RefMuniment);
}

void TvqrScanImportForm::FreeCommands() { FDocCMD.reset(); }

void TvqrScanImportForm::StorePage(TStream& vStream, const std::string& vName, const std::string& vExtension,
                                   const std::string& vCaption) {
    TvqeSession& session = ScanWizardSession();
    TAttachmentsRec rec;
    rec.Guid = FInfo.Guid;
    rec.RefMuniment = FInfo.RefMuniment;
    if (FImportMode == iwmDocuments && FDocCMD != nullptr) {
        kvFields::WriteAsString(FDocCMD->Param("DocName"), vName);
        kvFields::WriteAsString(FDocCMD->Param("DocFullName"), vName);
        kvFields::WriteAsInt64(FDocCMD->Param("DocParent"), FInfo.RefNumber);
        kvFields::WriteAsString(FDocCMD->Param("DocExt"), vExtension);
        kvFields::WriteAsForeign(FDocCMD->Param("DocType"), FileDocTypeEdit.Data());
        if (!FDocCMD->Execute(true) || FDocCMD->Done())
            throw EprmException("Cannot create the document \"" + vName + "\"");
        rec.RefID = kvFields::ReadAsInt64(FDocCMD->Fields()->Items(0));
        FDocCMD->Close();
        rec.RefNumber = 0;
    } else {
        rec.RefID = FInfo.RefID;
        rec.RefNumber = FInfo.RefNumber;
    }
    rec.Name = vName;
    rec.Caption = vCaption;
    rec.Size = vStream.Size();
    rec.Extension = vExtension;
    rec.TypeFld = 0;
    vStream.SetPosition(0);
    if (session.InsertAttachemnt(rec, vStream) == 0)
        throw EprmException("Cannot store the scanned page \"" + vName + "\"");
}

void TvqrScanImportForm::RunInTransaction(const std::function<void()>& vRun) {
    TvqeSession& session = ScanWizardSession();
    TkvcSQLTransaction* transaction = session.GetTransaction();
    const TScanWizardBusy busy({&ImportBtn, &CloseBtn, &ScannerComboBox});
    InitCommands();
    const bool started = !transaction->Active();
    if (started) transaction->Start();
    try {
        vRun();
        FreeCommands();
        if (started && transaction->Active()) transaction->Commit();
    } catch (...) {
        FreeCommands();
        if (transaction->Active()) transaction->Rollback();
        throw;
    }
}

void TvqrScanImportForm::ImportBtnClick() {
    if (FImportMode != iwmDocuments && FInfo.RefID == 0) {
        (void)prmEngines::MsgError(ScannerImportWizard::NoTargetMsg, &DocumentsEdit);
        return;
    }
    try {
        Import();
    } catch (const std::exception& error) {
        // The dialog stays open for another try.
        (void)prmEngines::MsgError(std::string(error.what()) + "{$t-}");
        return;
    }
    SetModalResult(mrOk);
}

// ---------------------------------------------------------------- TWAIN

TTwainImportWizardForm::TTwainImportWizardForm() {
    SetName("TwainImportWizardForm");
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

void TTwainImportWizardForm::SetJurInfo(const TAttachmentsInfo& vInfo) {
    ShowTarget(vInfo);
    ScannerComboBox.Items()->Clear();
    if (FTwain != nullptr)
        for (const vqrScanners::TScanDevice& source : FTwain->Sources())
            (void)ScannerComboBox.Items()->Add(source.Caption(), source.Key());
    ScannerComboBox.SetItemIndex(ScannerComboBox.Count() > 0 ? 0 : -1);
}

void TTwainImportWizardForm::Import() {
    const std::string key = ScannerComboBox.ItemIndex() >= 0 ? ScannerComboBox.SelectedName() : std::string();
    if (key.empty()) throw EprmException(prmLangs::_(std::string(ScannerImportWizard::NoScannerMsg)));
    RunInTransaction([&] {
        const auto [device, source] = vqrScanners::TScanDevice::Split(key);
        const vqrScanners::TScanLibrary library;
        vqrScanners::TScanner scanner(library, device);
        if (!source.empty()) (void)scanner.SelectSource(source);
        const bool jpeg = CompressImgChk.Checked();
        TMemoryStream page;
        // Every page the source sends, stored once the transfer has ended.
        do {
            page.Clear();
            if (!scanner.ScanPage(page, jpeg ? vqrScanners::sfJPEG : vqrScanners::sfPNG)) break;
            DoAcquire(page, jpeg ? ".jpg" : ".png");
        } while (scanner.FeederSelected());
    });
}

void TTwainImportWizardForm::DoAcquire(TStream& vStream, const std::string& vExtension) {
    const Integer number = ScanWizardSession().GetNextIDField("AttID");
    StorePage(vStream, rtl::Format("Scan%.6d", {number}), vExtension, {});
}

// ---------------------------------------------------------------- WIA

TWIAImportWizardForm::TWIAImportWizardForm() {
    SetName("WIAImportWizardForm");
    Integer top = CompressImgChk.Top();
    top = PlaceEdit(IntentBox, "IntentBox", "اللون", top);
    top = PlaceEdit(DPIBox, "DPIBox", "الدقة", top);
    top = PlaceEdit(BrightnessEdit, "BrightnessEdit", "تفتيح", top);
    top = PlaceEdit(NameEdit, "NameEdit", "الاسم", top);
    BrightnessEdit.SetText("0");
    for (TControl* control : std::initializer_list<TControl*>{&CompressImgChk, &ImportBtn, &CloseBtn})
        control->SetBounds(control->Left(), control == &CompressImgChk ? top : top + 30, control->Width(),
                           control->Height());
    CompressImgChk.SetChecked(true);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, top + 70, 420, 22);
    StatusBar.SetAlign(alBottom);
    for (const Integer width : {100, 100, 100, 500})
        StatusBar.AddPanel().Width = width;
    SetClientSize(420, top + 92);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    ScannerComboBox.SetTabOrder(0);
}

TWIAImportWizardForm::~TWIAImportWizardForm() {
    if (TvqeSession* session = vqeSession(); session != nullptr && FStored) {
        try {
            TvqeUserOptions& options = session->UserOptions();
            options.SetAsInteger(std::string(ScannerImportWizard::LastScannerOption), ScannerComboBox.ItemIndex());
            options.SetAsInteger(std::string(ScannerImportWizard::LastIntentOption), IntentBox.ItemIndex());
            options.SetAsInteger(std::string(ScannerImportWizard::LastDPIOption), DPIBox.ItemIndex());
            options.SetAsInteger(std::string(ScannerImportWizard::LastBrightnessOption),
                                 rtl::StrToIntDef(rtl::Trim(BrightnessEdit.Text()), 0));
            options.SetAsString(std::string(ScannerImportWizard::LastNameOption), NameEdit.Text());
        } catch (const std::exception&) {
            // A dialog going away keeps what it can; the options are a convenience.
        }
    }
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&IntentBox, &DPIBox, &BrightnessEdit, &NameEdit, &StatusBar})
        control->SetParent(nullptr);
}

void TWIAImportWizardForm::SetJurInfo(const TAttachmentsInfo& vInfo) {
    ShowTarget(vInfo);
    StatusBar.SetText(0, FInfo.RefName);
    ScannerComboBox.Items()->Clear();
    (void)ScannerComboBox.Items()->Add(std::string(), {}, 0);
    {
        const vqrScanners::TScanLibrary library;
        Integer position = 0;
        for (const vqrScanners::TScanDevice& device : library.Sources())
            (void)ScannerComboBox.Items()->Add(device.Caption(), device.Key(), ++position);
    }
    IntentBox.Items()->Clear();
    for (const TScanChoice& intent : cScanIntents)
        (void)IntentBox.Items()->Add(prmLangs::_(intent.Caption), {}, intent.Value);
    DPIBox.Items()->Clear();
    for (const Integer dpi : cScanDPIs)
        (void)DPIBox.Items()->Add(std::to_string(dpi), {}, dpi);
    ScannerComboBox.SetItemIndex(0);
    IntentBox.SetItemIndex(3);
    DPIBox.SetItemIndex(1);
    BrightnessEdit.SetText("300");
    if (TvqeSession* session = vqeSession()) {
        TvqeUserOptions& options = session->UserOptions();
        NameEdit.SetText(options.GetAsString(std::string(ScannerImportWizard::LastNameOption)));
        const auto restore = [&](TprmComboBox& vBox, std::string_view vOption) {
            const Integer stored = options.GetAsIntegerDef(std::string(vOption), -1);
            if (stored >= 0 && stored < vBox.Count()) vBox.SetItemIndex(stored);
        };
        restore(ScannerComboBox, ScannerImportWizard::LastScannerOption);
        restore(IntentBox, ScannerImportWizard::LastIntentOption);
        restore(DPIBox, ScannerImportWizard::LastDPIOption);
        BrightnessEdit.SetText(
            std::to_string(options.GetAsIntegerDef(std::string(ScannerImportWizard::LastBrightnessOption), 300)));
    }
    FStored = true;
}

std::string TWIAImportWizardForm::SelectedDevice() const {
    return ScannerComboBox.ItemIndex() >= 0 ? ScannerComboBox.SelectedName() : std::string();
}

Integer TWIAImportWizardForm::SelectedDPI() const {
    return DPIBox.ItemIndex() >= 0 ? DPIBox.SelectedTag() : 100;
}

Integer TWIAImportWizardForm::SelectedIntent() const {
    return IntentBox.ItemIndex() >= 0 ? IntentBox.SelectedTag() : 0;
}

void TWIAImportWizardForm::Import() {
    RunInTransaction([&] {
        TWIA wia(SelectedDevice());
        const bool scanned =
            wia.Scan(SelectedDPI(), SelectedIntent(), rtl::StrToIntDef(rtl::Trim(BrightnessEdit.Text()), 0),
                     [this](TWIA& vSender, const std::string& vFormatID, TStream& vImage) {
                         OnImage(vSender, vFormatID, vImage);
                     });
        if (!scanned) throw EprmException(prmLangs::_(std::string(ScannerImportWizard::NoScannerMsg)));
    });
}

void TWIAImportWizardForm::OnImage(TWIA& /*vSender*/, const std::string& vFormatID, TStream& vImage) {
    TMemoryStream page;
    page.LoadFromStream(vImage);
    page.SetPosition(0);
    const std::string extension = vFormatID == ScannerImportWizard::FormatJPEG ? ".jpg" : ".png";
    const std::string name = "Scan-" + pmu::CurrentEpochText();
    std::string caption;
    if (!NameEdit.Text().empty()) {
        caption = NameEdit.Text();
        if (FCounter > 0) caption += std::to_string(FCounter);
        ++FCounter;
    }
    StorePage(page, name, extension, caption);
}
