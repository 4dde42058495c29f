// The accounts import.

#include "modules/accounting/plugin/AccImport.h"

#include "modules/accounting/agent/vqaClassesParsers.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeManageParsers.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesParsers.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

#include <filesystem>
#include <initializer_list>
#include <system_error>

TAccImportForm::TAccImportForm() {
    vqeDialogControls::Frame(*this, "AccImportForm", AccImport::Caption, 440, 170, true);
    Integer row = 0;
    const auto place = [this, &row](auto& vEdit, const char* vName, const char* vLabel) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(70);
        vEdit.SetLabelText(vLabel);
        vEdit.SetBounds(8, 8 + 32 * row, 424, 24);
        vEdit.SetTabOrder(row++);
    };
    place(FileEdit, "FileEdit", "الملف");
    FileEdit.SetFilter("CSV Files|*.csv|All Files|*.*");
    place(ParsersEdit, "ParsersEdit", "التنسيق");
    ParsersEdit.Classing = TAccountsParser::sClassing;
    place(AccParentEdit, "AccParentEdit", "الدفتر");
    AccParentEdit.SetLeach(lchParents);
    vqeScreensLayout::PlaceButton(ImportBtn, this, "ImportBtn", "استيراد", {8, 106, 104, 134});
    ImportBtn.SetDefault(true);
    ImportBtn.OnClick = [this] {
        Import();
        SetModalResult(mrOk);
    };
    vqeScreensLayout::PlaceButton(ManageParserBtn, this, "ManageParserBtn", "التنسيقات", {110, 106, 206, 134});
    ManageParserBtn.OnClick = [] { (void)vqeManageParsers::ManageChopParsers(TAccountsParser::sClassing, false); };
    vqeScreensLayout::PlaceButton(CloseBtn, this, "CloseBtn", "اغلاق", {212, 106, 308, 134});
    CloseBtn.SetModalResult(mrCancel);
    CloseBtn.SetCancel(true);
    StatusPanel.SetName("StatusPanel");
    StatusPanel.SetParent(this);
    StatusPanel.SetBevelOuter(bvLowered);
    StatusPanel.SetAlign(alBottom);
    StatusPanel.SetBounds(0, 146, 440, 24);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TAccImportForm::~TAccImportForm() {
    BeforeDestruction();
    ImportBtn.OnClick = nullptr;
    ManageParserBtn.OnClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&FileEdit, &ParsersEdit, &AccParentEdit, &ImportBtn,
                                                              &ManageParserBtn, &CloseBtn, &StatusPanel})
        control->SetParent(nullptr);
}

void TAccImportForm::SetInfo(Integer vParent) {
    AccParentEdit.SetData(vParent);
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->LoginUser() == nullptr) return;
    TvqeUserOptions& options = session->UserOptions();
    FileEdit.SetText(options.GetAsString(AccImport::OptFile));
    ParsersEdit.SetText(options.GetAsString(AccImport::OptParser));
}

void TAccImportForm::SaveOptions() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->LoginUser() == nullptr || session->Transaction() == nullptr) return;
    TvqeUserOptions& options = session->UserOptions();
    options.SetAsString(AccImport::OptFile, FileEdit.Text());
    options.SetAsString(AccImport::OptParser, ParsersEdit.Text());
}

void TAccImportForm::Import() {
    const std::string format = ParsersEdit.Text();
    const std::string file = FileEdit.Text();
    std::error_code error;
    if (format.empty() || file.empty() || !std::filesystem::is_regular_file(file, error)) return;
    std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(TAccountsParser::sClassing);
    if (!parser) throw Exception("Cannot import accounts: no import of kind 20 is registered");
    if (std::shared_ptr<IMiscParams> own = Params()) parser->Params()->Merge(own.get());
    parser->Params()->GetParam("Parent")->SetAsInteger(static_cast<Integer>(AccParentEdit.GetData()));
    parser->Load(format);
    // The parser writes the whole file in one transaction: committed at the
    // end, rolled back when a line fails.
    if (!parser->Process(file)) throw Exception("Cannot open file \"" + file + "\"");
    StatusPanel.SetCaption(file);
}

void TAccImportForm::DoClose(TCloseAction& Action) {
    SaveOptions();
    TvqrForm::DoClose(Action);
}

namespace AccImport {

bool DoImportAccounts(Integer vParent) {
    auto* form = TprmForm::CreateModal<TAccImportForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetInfo(vParent);
    return form->ShowModal() == mrOk;
}

} // namespace AccImport
