/*
 * A modal window shows the rate history of one currency and imports more of it from a file.
 * DoEditCurHistory creates the form, gives it parameters, then the currency, and shows it. An
 * import runs in two stages: the button handler collects a format and a file name, and ImportFile
 * runs the parser inside the session's transaction and reads the grid again. Cancelling either
 * choice ends the import without a message.
 */
#include "modules/accounting/plugin/EditCurHistory.h"

#include "modules/accounting/agent/vqaClassesParsers.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeManageParsers.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesParsers.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkOpenDialog.h"

#include <filesystem>
#include <initializer_list>
#include <system_error>

namespace {

constexpr Integer cCrhWidth = 460;
constexpr Integer cCrhHeight = 380;
constexpr Integer cCrhButtonsTop = cCrhHeight - 36;

} // namespace

TEditCurHistoryForm::TEditCurHistoryForm()
    : CurHistoryOwned(rtl::New<TvqaCurHistoryTable>()), CurHistory(*CurHistoryOwned) {
    vqeDialogControls::Frame(*this, "EditCurHistoryForm", EditCurHistory::Caption, cCrhWidth, cCrhHeight, true);
    CurrenciesEdit.SetName("CurrenciesEdit");
    CurrenciesEdit.SetParent(this);
    CurrenciesEdit.SetLabelStyle(elsLabel);
    CurrenciesEdit.SetLabelWidth(70);
    CurrenciesEdit.SetLabelText("العملة");
    CurrenciesEdit.SetBounds(8, 8, 300, 24);
    CurrenciesEdit.SetReadOnly(true);
    CurHistory.SetName("CurHistory");
    CurHistory.SetParent(this);
    // The buttons start at 380 - 36 = 344, so the grid is 344 - 48 = 296 high and ends at 336, 8
    // above them.
    CurHistory.SetBounds(8, 40, cCrhWidth - 16, cCrhButtonsTop - 48);
    vqeScreensLayout::PlaceButton(ImportCSVBtn, this, "ImportCSVBtn", "استيراد", {8, cCrhButtonsTop, 104, cCrhButtonsTop + 28});
    ImportCSVBtn.OnClick = [this] { ImportCSVBtnClick(); };
    vqeScreensLayout::PlaceButton(ManageParserBtn, this, "ManageParserBtn", "التنسيقات",
                                  {110, cCrhButtonsTop, 206, cCrhButtonsTop + 28});
    ManageParserBtn.OnClick = [this] { ManageParserBtnClick(); };
    vqeScreensLayout::PlaceButton(CloseBtn, this, "CloseBtn", "اغلق",
                                  {cCrhWidth - 104, cCrhButtonsTop, cCrhWidth - 8, cCrhButtonsTop + 28});
    // The modal result closes the window, so this button needs no click handler and none is
    // cleared in the destructor.
    CloseBtn.SetModalResult(mrCancel);
    CloseBtn.SetCancel(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditCurHistoryForm::~TEditCurHistoryForm() {
    BeforeDestruction();
    ImportCSVBtn.OnClick = nullptr;
    ManageParserBtn.OnClick = nullptr;
    for (TControl* control :
         std::initializer_list<TControl*>{&CurrenciesEdit, &CurHistory, &ImportCSVBtn, &ManageParserBtn, &CloseBtn})
        control->SetParent(nullptr);
}

// Edit and grid must change together, or the caption would name one currency while the grid lists
// another.
void TEditCurHistoryForm::SetCurrency(Integer vCur) {
    CurrenciesEdit.SetData(vCur);
    CurHistory.SetCurr(vCur);
}

void TEditCurHistoryForm::ManageParserBtnClick() {
    (void)vqeManageParsers::ManageChopParsers(TCurHistoryParser::sClassing, false);
}

void TEditCurHistoryForm::ImportCSVBtnClick() {
    std::string format;
    // The same dialog serves both buttons; here it also hands back the chosen format, and an empty
    // one counts as cancelled.
    if (!vqeManageParsers::ManageChopParsers(TCurHistoryParser::sClassing, true, format) || format.empty()) return;
    TOpenDialog dialog;
    dialog.SetFilter(std::string(EditCurHistory::Filter));
    if (!dialog.Execute()) return;
    (void)ImportFile(format, dialog.FileName());
}

// Returns false for an empty name or a path that is not a regular file, and throws when the
// session, the parser or the import itself fails.
bool TEditCurHistoryForm::ImportFile(const std::string& vFormat, const std::string& vFile) {
    std::error_code error;
    // The error_code overload reports an unreadable path as false instead of throwing.
    if (vFormat.empty() || vFile.empty() || !std::filesystem::is_regular_file(vFile, error)) return false;
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr)
        throw Exception("Cannot import the rate history: no database session");
    std::unique_ptr<TprmCustomParser> parser =
        prmEngines::ParserClasses()->CreateParser(TCurHistoryParser::sClassing);
    if (!parser) throw Exception("Cannot import the rate history: no import of kind 31 is registered");
    // The form's parameters go in first, so the currency set next is the one that stands if they
    // carry one too.
    if (std::shared_ptr<IMiscParams> own = Params()) parser->Params()->Merge(own.get());
    parser->Params()->GetParam("Currency")->SetAsInteger(Currency());
    parser->Load(vFormat);
    prmDB::TRExecute(*session->Transaction(), [&] {
        // Process reports failure by its result; throwing turns that into an exception, so
        // TRExecute does not take the work as finished normally.
        if (!parser->Process(vFile)) throw Exception("Cannot open file \"" + vFile + "\"");
    });
    // Reached only after a successful import, so a failed one leaves the grid as it was.
    CurHistory.ReadGrid();
    return true;
}

namespace EditCurHistory {

void DoEditCurHistory(Integer vCur) {
    // 0 stands for no currency, so no window is opened.
    if (vCur == 0) return;
    auto* form = TprmForm::CreateModal<TEditCurHistoryForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetCurrency(vCur);
    (void)form->ShowModal();
}

} // namespace EditCurHistory
