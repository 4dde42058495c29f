// The archives plug-in's import wizards and the CSV wizard's dialog.

#include "modules/documents/plugin/CSVImportWizard.h"

#include "modules/documents/plugin/vqrPlace.h"
#include "modules/documents/plugin/ArchiveImportWizard.h"
#include "modules/documents/plugin/FilesImportWizard.h"
#include "modules/documents/plugin/ScannerImportWizard.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeManageParsers.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "base/db/kvcSQL.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesParsers.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <exception>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <system_error>

namespace {

// The documents import's kind among the framework's parsers.
constexpr Integer cDocumentsParserKind = 1;

// Frees a modal form however its run ends.
struct TCSVWizardFree {
    // Borrowed from CreateModal. The guard must be declared right after that call, so that a throw
    // while the dialog is filled or shown still releases it.
    TCustomForm* Form;
    ~TCSVWizardFree() {
        // The release goes through the application object, so nothing is freed here when there is
        // none.
        if (Application() != nullptr) Application()->FreeForm(Form);
    }
};

// A regular file of that name (a folder or nothing is no file).
bool CSVFileExists(const std::string& vName) {
    // The overload taking an error code returns false for a missing or unreachable path instead of
    // throwing, so Import can raise its own translated message.
    std::error_code error;
    return !vName.empty() && std::filesystem::is_regular_file(std::filesystem::path(vName), error);
}

} // namespace

namespace CSVImportWizard {

// Looks up only the CSV wizard, under its class name without the leading "T". It is the first one
// added below, so finding it stands for all eight being there.
void Register() {
    // Once per process: a second load of the units adds nothing.
    if (vqrImportWizards().Find("CSVImportWizard") != nullptr) return;
    // The order of these calls is the order in which the registry receives the wizards. Keep the
    // CSV wizard first, because the check above relies on it.
    RegisterImportWizard<TCSVImportWizard>();
    RegisterImportWizard<TFilesImportWizard>();
    RegisterImportWizard<TAttachmentsImportWizard>();
    RegisterImportWizard<TArchiveImportWizard>();
    RegisterImportWizard<TTwainImportWizard>();
    RegisterImportWizard<TWIAImportWizard>();
    RegisterImportWizard<TAttImportWizard>();
    RegisterImportWizard<TClipImportWizard>();
}

} // namespace CSVImportWizard

namespace {
// Its constructor runs during static initialization, so the wizards are registered without any
// explicit call. Register may still be called again later, since it returns early once the CSV
// wizard is found.
struct TCSVImportWizardRegistrar {
    TCSVImportWizardRegistrar() { CSVImportWizard::Register(); }
} csvImportWizardRegistrar;
} // namespace

// ---------------------------------------------------------------- the wizard

void TCSVImportWizard::DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode /*vMode*/, bool& vResult) {
    // The target goes in before the dialog is shown, because Import reads it from the form's own
    // copy.
    auto* form = TprmForm::CreateModal<TCSVImportWizardForm>();
    const TCSVWizardFree freeing{form};
    form->SeTAttachmentsInfo(vInfo);
    // Only a successful import sets mrOk, so closing the dialog in another way gives false. The
    // comparison is done before the guard above releases the form.
    vResult = form->ShowModal() == mrOk;
}

// ---------------------------------------------------------------- the dialog

TCSVImportWizardForm::TCSVImportWizardForm() {
    // The two sizes match the layout below: the status bar is 420 wide and ends at 156 + 22 = 178.
    // Change them together.
    vqeDialogControls::Frame(*this, "CSVImportWizardForm", CSVImportWizard::Caption, 420, 178, true);

    // The rows are 32 apart, at 8, 40 and 72, which leaves the button row free to start at 112.
    vqrPlace::EditColumn(this,
                         {{&FileEdit, "FileEdit", "الملف", 8},
                          {&ParsersEdit, "ParsersEdit", "التنسيق", 40},
                          {&DocTypesEdit, "DocTypesEdit", "النوع", 72}},
                         8, 404, 70);
    FileEdit.SetFilter("CSV Files|*.csv|All Files|*.*");

    // The braces hold left, top, right and bottom, so this button is 104 - 8 = 96 wide and 144 -
    // 112 = 32 high, the same size that CloseBtn gets below as a width and a height.
    vqeScreensLayout::PlaceButton(ImportBtn, this, "ImportBtn", "استيراد", {8, 112, 104, 144});
    ImportBtn.SetDefault(true);
    ImportBtn.OnClick = [this] { ImportBtnClick(); };
    vqeScreensLayout::PlaceButton(ManageParserBtn, this, "ManageParserBtn", "التنسيقات", {112, 112, 208, 144});
    ManageParserBtn.OnClick = [this] { ManageParserBtnClick(); };
    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetCaption("اغلاق");
    CloseBtn.SetParent(this);
    CloseBtn.SetBounds(316, 112, 96, 32);

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 156, 420, 22);
    StatusBar.SetAlign(alBottom);
    StatusBar.AddPanel().Width = 100;
    StatusBar.Panels(0).Alignment = taCenter;
    StatusBar.AddPanel().Width = 100;
    StatusBar.AddPanel().Width = 100;
    StatusBar.AddPanel().Width = 500;
    // Stays last, once all controls have their parent and bounds, since it works on the finished
    // layout.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The controls are members, so they are destroyed after this body but before the base class. They
// leave their parent here, while the form and the controls are both still whole.
TCSVImportWizardForm::~TCSVImportWizardForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&FileEdit, &ParsersEdit, &DocTypesEdit, &ImportBtn,
                                                              &ManageParserBtn, &CloseBtn, &StatusBar})
        control->SetParent(nullptr);
}

// Call this before the dialog is shown: Import takes its target identifiers from FInfo. Without a
// session the two names are left as they are and only the target is kept.
void TCSVImportWizardForm::SeTAttachmentsInfo(const TAttachmentsInfo& vInfo) {
    FInfo = vInfo;
    StatusBar.SetText(0, FInfo.RefName);
    if (TvqeSession* session = vqeSession()) {
        // These are the two options that DoClose writes, so the dialog proposes what it held when
        // it was last closed.
        FileEdit.SetText(session->UserOptions().GetAsString(std::string(CSVImportWizard::FileOption)));
        ParsersEdit.SetText(session->UserOptions().GetAsString(std::string(CSVImportWizard::ParserOption)));
    }
}

// The checks run from the cheapest to the dearest, and all of them come before the transaction
// starts, so a refused import has nothing to undo. The layout name is trimmed, while the file name
// is used exactly as typed.
void TCSVImportWizardForm::Import() {
    const std::string parserName = rtl::Trim(ParsersEdit.Text());
    if (parserName.empty()) throw EprmException(prmLangs::_(std::string(CSVImportWizard::NoParserNameMsg)));
    const std::string fileName = FileEdit.Text();
    if (!CSVFileExists(fileName))
        throw EprmException(prmLangs::_(std::string(CSVImportWizard::NoFileMsg)) + " " + fileName);
    std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(cDocumentsParserKind);
    if (parser == nullptr) throw EprmException(prmLangs::_(std::string(CSVImportWizard::NoParserClassMsg)));

    const std::shared_ptr<IMiscParams>& params = parser->Params();
    // The form's own parameters are merged first, so the target values set below replace any that
    // have the same name.
    if (Params() != nullptr) params->Merge(Params());
    // The parameter names differ from the target's fields: "Journal" takes RefID, "Document" takes
    // RefNumber and "Element" takes RefData. "DocType" alone comes from the dialog.
    params->GetParam("Journal")->SetAsInteger(FInfo.RefID);
    params->GetParam("Document")->SetAsInteger(FInfo.RefNumber);
    params->GetParam("DocType")->SetAsInteger(static_cast<Integer>(DocTypesEdit.Data()));
    params->GetParam("Element")->SetAsInteger(FInfo.RefData);
    params->GetParam("Muniment")->SetAsInteger(FInfo.RefMuniment);

    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    if (transaction == nullptr) throw EprmException("Cannot import: the session is not connected");
    // The layout is loaded before the transaction starts, so a failure to load it leaves through
    // the exception without a rollback.
    parser->Load(parserName);
    // The parser's own begin and end nest inside this transaction: the whole
    // file is committed or rolled back as one.
    const bool started = !transaction->Active();
    // A transaction that is already open is joined rather than started again, and its commit is
    // then left to whoever opened it.
    if (started) transaction->Start();
    try {
        // A false result is turned into an exception so that it takes the same rollback path as an
        // error raised by the parser.
        if (!parser->Process(FileEdit.Text()))
            throw EprmException(prmLangs::_(std::string(CSVImportWizard::NoFileMsg)) + " " + fileName);
        if (started && transaction->Active()) transaction->Commit();
    } catch (...) {
        // The check keeps a failure that has already ended the transaction from causing a second
        // rollback. The exception goes on to ImportBtnClick, which shows it.
        if (transaction->Active()) transaction->Rollback();
        throw;
    }
}

void TCSVImportWizardForm::ImportBtnClick() {
    try {
        Import();
    } catch (const std::exception& error) {
        // The dialog stays open for another try.
        (void)prmEngines::MsgError(std::string(error.what()) + "{$t-}");
        return;
    }
    // Reached only when Import did not raise. This result closes the dialog and becomes true in
    // DoExecute.
    SetModalResult(mrOk);
}

// Passes the same parser kind that Import uses, so the layouts managed here are the ones whose
// names can be loaded there.
void TCSVImportWizardForm::ManageParserBtnClick() {
    (void)vqeManageParsers::ManageChopParsers(cDocumentsParserKind, false);
}

// Saves both names however the dialog closes, cancelled or after a failed try, so a long path need
// not be typed again. Without a session nothing is saved.
void TCSVImportWizardForm::DoClose(TCloseAction& Action) {
    if (TvqeSession* session = vqeSession()) {
        session->UserOptions().SetAsString(std::string(CSVImportWizard::FileOption), FileEdit.Text());
        session->UserOptions().SetAsString(std::string(CSVImportWizard::ParserOption), ParsersEdit.Text());
    }
    TvqrForm::DoClose(Action);
}
