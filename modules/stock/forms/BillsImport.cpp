#include "modules/stock/forms/BillsImport.h"

#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsBase.h"
#include "modules/stock/grids/stcGridsCounts.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeManageParsers.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesParsers.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <system_error>

using prmLangs::_;

namespace {

constexpr Integer cBimWidth = 601;
constexpr Integer cBimLabelWidth = 90;
constexpr Integer cBimParserClass = 43;

} // namespace

namespace BillsImport {

void ImportBilFile(TstcBaseGrid& vGrid, const std::string& vFile, const std::string& vParser) {
    if (vParser.empty()) throw EprmException(_("Choose the layout of the file"));
    std::error_code error;
    if (vFile.empty() || !std::filesystem::is_regular_file(vFile, error))
        throw EprmException(_("The file to import was not found") + ": " + vFile);
    std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(cBimParserClass);
    if (parser == nullptr) throw EprmException("Cannot import the bill lines: no parser of class 43 is registered");
    auto* stock = dynamic_cast<TstcCustomParser*>(parser.get());
    if (stock == nullptr) throw EprmException("Cannot import the bill lines: parser class 43 is no stock parser");
    stock->SetGrid(&vGrid);
    parser->Load(vParser);
    if (parser->Count() == 0) throw EprmException(_("The layout was not found") + ": " + vParser);
    bool read = false;
    {
        // The lines come after the rows present, in one update of the grid.
        const prmGrids::TUpdateScope<TstcBaseGrid> update(vGrid);
        vGrid.SetActiveRow(vGrid.RowCount() - 1);
        read = parser->Process(vFile);
    }
    vGrid.SetModified(true);
    if (!read) throw EprmException(_("The file to import was not found") + ": " + vFile);
}

bool DoBilImport(TstcBaseGrid* vGrid) {
    auto* form = TprmForm::CreateModal<TBillsImportForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetInfo(vGrid);
    return form->ShowModal() == mrOk;
}

void InstallBillsImportDialog() {
    stcDBForms::Dialogs().ImportBill = [](TstcBaseGrid& Grid) { return DoBilImport(&Grid); };
}

} // namespace BillsImport

TBillsImportForm::TBillsImportForm() {
    vqeDialogControls::Frame(*this, "BillsImportForm", _(std::string(BillsImport::Caption)), cBimWidth,
                             8 + 2 * 30 + 8 + 34, true);
    SetBiDiMode(bdRightToLeft);
    const auto place = [&](auto& vControl, const char* vName, const char* vLabel, Integer vRow) {
        vControl.SetName(vName);
        vControl.SetParent(this);
        vControl.SetLabelStyle(elsLabel);
        vControl.SetLabelWidth(cBimLabelWidth);
        vControl.SetLabelText(_(vLabel));
        vControl.SetBounds(8, 8 + vRow * 30, cBimWidth - 16, 24);
    };
    place(FileEdit, "FileEdit", "الملف", 0);
    place(ParsersEdit, "ParsersEdit", "التنسيق", 1);
    ParsersEdit.Classing = cBimParserClass;
    const Integer top = 8 + 2 * 30 + 8;
    const auto button = [&](TButton& vButton, const char* vName, const char* vCaption, Integer vLeft) {
        vButton.SetName(vName);
        vButton.SetParent(this);
        vButton.SetCaption(_(vCaption));
        vButton.SetBounds(vLeft, top, 90, 26);
    };
    button(ManageParserBtn, "ManageParserBtn", "التنسيقات", 8);
    button(ImportBtn, "ImportBtn", "استيراد", cBimWidth - 2 * 96 - 8);
    button(CloseBtn, "CloseBtn", "اغلاق", cBimWidth - 96 - 8 + 6);
    CloseBtn.SetModalResult(mrCancel);
    CloseBtn.SetCancel(true);
    ImportBtn.SetDefault(true);
    ImportBtn.OnClick = [this] { ImportClick(); };
    ManageParserBtn.OnClick = [this] { ManageParserClick(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TBillsImportForm::~TBillsImportForm() {
    BeforeDestruction();
    ImportBtn.OnClick = nullptr;
    ManageParserBtn.OnClick = nullptr;
    for (TControl* control :
         std::initializer_list<TControl*>{&FileEdit, &ParsersEdit, &ImportBtn, &ManageParserBtn, &CloseBtn})
        control->SetParent(nullptr);
}

void TBillsImportForm::SetInfo(TstcBaseGrid* vGrid) {
    FGrid = vGrid;
    if (TvqeSession* session = vqeSession()) {
        FileEdit.SetText(session->UserOptions().GetAsString("LastImportBilFile"));
        ParsersEdit.SetText(session->UserOptions().GetAsString("LastImportBilParser"));
    }
}

void TBillsImportForm::DoClose(TCloseAction& Action) {
    if (TvqeSession* session = vqeSession()) {
        session->UserOptions().SetAsString("LastImportBilFile", FileEdit.Text());
        session->UserOptions().SetAsString("LastImportBilParser", ParsersEdit.Text());
    }
    TstcForm::DoClose(Action);
}

void TBillsImportForm::ImportClick() {
    if (FGrid == nullptr) return;
    try {
        BillsImport::ImportBilFile(*FGrid, FileEdit.Text(), ParsersEdit.Text());
    } catch (const Exception& error) {
        // The dialog stays open with what was chosen, so the user can mend it.
        (void)prmEngines::MsgError(std::string(error.what()) + "{$t-}");
        return;
    }
    SetModalResult(mrOk);
}

void TBillsImportForm::ManageParserClick() {
    (void)vqeManageParsers::ManageChopParsers(cBimParserClass, false);
}
