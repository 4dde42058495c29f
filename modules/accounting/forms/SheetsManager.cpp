// The statements manager.

#include "modules/accounting/forms/SheetsManager.h"

#include "modules/accounting/forms/SheetsParams.h"
#include "modules/accounting/statements/vqaSheetClasses.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkDialogs.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkOpenDialog.h"

#include <functional>
#include <utility>

// Members are initialized in the order of their declaration, so the class has to declare
// SheetsGridOwned before SheetsGrid, which refers to the grid it owns. The constructor only builds
// the window; the rows arrive in DoShow. Editing, pasting, importing and the two templates all end
// in EditSheet, which edits, posts and reloads.
TSheetsManagerForm::TSheetsManagerForm()
    : SheetsGridOwned(rtl::New<TvqeDblClickable<TprmGrid>>()), SheetsGrid(*SheetsGridOwned) {
    vqeDialogControls::Frame(*this, "SheetsManagerForm", SheetsManager::Caption, 640, 420, false);
    // The form has to see keys before the focused control does, or PreviewKeyDown would miss F11.
    SetKeyPreview(true);
    ButtonsPanel.SetName("ButtonsPanel");
    ButtonsPanel.SetBevelOuter(bvNone);
    ButtonsPanel.SetParent(this);
    ButtonsPanel.SetAlign(alRight);
    ButtonsPanel.SetBounds(524, 0, 116, 420);
    Integer top = 8;
    // Each call moves top down by 34, so the order of the calls is the order on screen: ApplyBtn
    // at 8, NewBtn at 42 and CloseBtn, the tenth, at 314. The buttons keep handlers that capture
    // this, which is why the destructor clears them.
    const auto button = [this, &top](TButton& vButton, const char* vName, const char* vCaption,
                                     std::function<void()> vClick) {
        vButton.SetName(vName);
        vButton.SetParent(&ButtonsPanel);
        vButton.SetCaption(prmLangs::_(vCaption));
        vButton.SetBounds(8, top, 100, 28);
        top += 34;
        vButton.OnClick = std::move(vClick);
    };
    button(ApplyBtn, "ApplyBtn", "تطبيق", [this] { RunReport(); });
    ApplyBtn.SetDefault(true);
    button(NewBtn, "NewBtn", "&جديد", [this] { NewSheet(); });
    button(EditBtn, "EditBtn", "&تعديل", [this] { EditCurrent(); });
    button(DeleteBtn, "DeleteBtn", "ح&ذف", [this] { DeleteCurrent(); });
    button(CopyBtn, "CopyBtn", "نسخ", [this] { CopyCurrent(); });
    button(PasteBtn, "PasteBtn", "لصق", [this] { Paste(); });
    button(ExportBtn, "ExportBtn", "تصدير", [this] {
        // Without a current row no file name is asked for; ExportTo makes the same test for
        // itself.
        if (CurrentID() == 0) return;
        TSaveDialog dialog;
        dialog.SetDefaultExt(".sheet");
        dialog.SetFileName("*.sheet");
        dialog.SetFilter(SheetsManager::FileFilter);
        if (dialog.Execute()) ExportTo(dialog.FileName());
    });
    button(ImportBtn, "ImportBtn", "استيراد", [this] {
        TOpenDialog dialog;
        dialog.SetFileName("*.sheet");
        dialog.SetFilter(SheetsManager::FileFilter);
        if (dialog.Execute()) ImportFrom(dialog.FileName());
    });
    button(SheetTemplateBtn, "SheetTemplateBtn", "نموذج", [this] {
        TemplatePopupMenu.Popup(Left() + SheetTemplateBtn.Left(),
                                Top() + SheetTemplateBtn.Top() + SheetTemplateBtn.Height());
    });
    auto budget = std::make_unique<TMenuItem>();
    budget->SetName("SheetBudgetMnu");
    budget->SetCaption(prmLangs::_("ميزانية"));
    budget->OnClick = [this](TMenuItem*) { TemplateBudget(); };
    // The move hands the item to the menu and leaves budget empty, so the item must be fully set
    // up before this line.
    TemplatePopupMenu.Items().Add(std::move(budget));
    auto final = std::make_unique<TMenuItem>();
    final->SetName("SheetFinalMnu");
    final->SetCaption(prmLangs::_("حساب ختامي"));
    final->OnClick = [this](TMenuItem*) { TemplateFinal(); };
    TemplatePopupMenu.Items().Add(std::move(final));
    button(CloseBtn, "CloseBtn", "اغلاق", [this] { Close(); });
    CloseBtn.SetCancel(true);

    SheetsGrid.SetName("SheetsGrid");
    SheetsGrid.SetParent(this);
    SheetsGrid.SetAlign(alClient);
    SheetsGrid.SetRowSelect(true);
    NameCol =
        TprmCustomColumn::AutoCreate<TprmStringColumn>(&SheetsGrid, "NameCol", prmLangs::_("اسم القائمة"), 260, "");
    NoteCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&SheetsGrid, "NoteCol", prmLangs::_("ملاحظات"), 240, "");
    SheetsGrid.OnDblClick = [this] { EditCurrent(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The handlers capture this, so they are cleared before the controls are detached and cannot call
// into a form that is being destroyed. The buttons leave the panel before the panel leaves the
// form.
TSheetsManagerForm::~TSheetsManagerForm() {
    BeforeDestruction();
    SheetsGrid.OnDblClick = nullptr;
    for (TButton* button : {&ApplyBtn, &NewBtn, &EditBtn, &DeleteBtn, &CopyBtn, &PasteBtn, &ExportBtn, &ImportBtn,
                            &SheetTemplateBtn, &CloseBtn}) {
        button->OnClick = nullptr;
        button->SetParent(nullptr);
    }
    SheetsGrid.SetParent(nullptr);
    ButtonsPanel.SetParent(nullptr);
}

void TSheetsManagerForm::DoShow() {
    TvqrForm::DoShow();
    Int64 id = 0;
    if (Params() && Params()->IsExist("ID")) id = Params()->ItemOfName("ID")->GetAsInt64();
    // A successful EditSheet has already reloaded the list at the saved design, so the Reload
    // below serves an opening without an id and a cancelled edit.
    if (id > 0 && EditSheet(id)) return;
    Reload(id);
}

void TSheetsManagerForm::Reload(Int64 vID) {
    // Read before Clear, because it is the fallback position at the end.
    const Integer current = SheetsGrid.CurRow();
    {
        const prmGrids::TUpdateScope update(SheetsGrid);
        SheetsGrid.Clear();
        SheetsGrid.SetActiveRow(-1);
        // Without a session transaction the grid stays empty.
        if (TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction()) {
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
                "select \"AcshID\", \"AcshName\", \"AcshNote\" from \"AccSheets\" order by \"AcshID\"");
            for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
                SheetsGrid.ActivateNextRow();
                // The design id travels as the row's tag and no column shows it; CurrentID and the
                // search below read it back from there.
                SheetsGrid.Columns()->SetActiveTag(kvFields::ReadAsInt64(command->Fields()->Items(0)));
                NameCol->SetAsString(kvFields::ReadAsString(command->Fields()->Items(1)));
                NoteCol->SetAsString(kvFields::ReadAsString(command->Fields()->Items(2)));
            }
        }
    }
    // std::clamp below needs an upper bound that is not under the lower one; with no rows it would
    // get -1 against 0, which is undefined.
    if (SheetsGrid.RowCount() == 0) return;
    if (vID > 0)
        for (Integer row = 0; row < SheetsGrid.RowCount(); ++row)
            if (SheetsGrid.Columns()->GetRowsTag(row) == vID) {
                SheetsGrid.SetCurRow(row);
                return;
            }
    // Reached when no id was asked for or the id is not in the list. After the last of five rows
    // is deleted, the old row 4 is held to the range 0 to 3 and becomes 3.
    SheetsGrid.SetCurRow(std::clamp(current, 0, SheetsGrid.RowCount() - 1));
}

Int64 TSheetsManagerForm::CurrentID() const {
    const Integer row = SheetsGrid.CurRow();
    // An id of 0 stands for no row; EditCurrent, DeleteCurrent, CopyCurrent and ExportTo test for
    // it and then do nothing.
    if (SheetsGrid.RowCount() == 0 || row < 0 || row >= SheetsGrid.RowCount()) return 0;
    return SheetsGrid.Columns()->GetRowsTag(row);
}

// Nothing is posted unless Edit returns true, so a cancelled paste, import or template leaves no
// design behind. The id for Reload is read only after PostSheet, since a new design comes in with
// 0.
bool TSheetsManagerForm::EditSheet(TSheetItem& vSheet) {
    if (!SheetsEngine().Edit(vSheet, 0)) return false;
    SheetsEngine().PostSheet(&vSheet);
    Reload(vSheet.ID());
    return true;
}

bool TSheetsManagerForm::EditSheet(Int64 vID) {
    std::unique_ptr<TSheetItem> sheet = SheetsEngine().LoadSheet(vID);
    return EditSheet(*sheet);
}

void TSheetsManagerForm::EditCurrent() {
    if (const Int64 id = CurrentID(); id != 0) (void)EditSheet(id);
}

void TSheetsManagerForm::DeleteCurrent() {
    const Int64 id = CurrentID();
    if (id == 0 || !prmClasses::MsgBox()->MsgYes(prmLangs::_("accounts->msgDeleteSheet"))) return;
    SheetsEngine().DeleteSheet(id);
    Reload();
}

void TSheetsManagerForm::CopyCurrent() {
    const Int64 id = CurrentID();
    if (id == 0) return;
    SheetsEngine().LoadSheet(id)->CopyToClipboard();
}

void TSheetsManagerForm::Paste() {
    std::unique_ptr<TCustomSheetItem> pasted = SheetsEngine().PasteFromClipboard();
    // The cast gives null both when nothing was pasted and when the item is not a whole sheet, so
    // the next line covers both. pasted remains the owner.
    auto* sheet = dynamic_cast<TSheetItem*>(pasted.get());
    if (sheet == nullptr) return;
    // Saved as a new design whichever row it was copied from.
    sheet->SetName("");
    sheet->SetID(0);
    (void)EditSheet(*sheet);
}

void TSheetsManagerForm::ExportTo(const std::string& vFile) {
    const Int64 id = CurrentID();
    if (id == 0 || vFile.empty()) return;
    SheetsEngine().LoadSheet(id)->SaveToFile(vFile);
}

void TSheetsManagerForm::ImportFrom(const std::string& vFile) {
    if (vFile.empty()) return;
    auto sheet = rtl::New<TSheetItem>();
    sheet->LoadFromFile(vFile);
    // The id is cleared after loading, so one read from the file cannot remain and the import is
    // posted as a new design. Unlike Paste, the name is kept.
    sheet->SetID(0);
    (void)EditSheet(*sheet);
}

void TSheetsManagerForm::TemplateBudget() {
    std::unique_ptr<TSheetItem> sheet = TSheetsEngine::CreateSheetBudget();
    (void)EditSheet(*sheet);
}

void TSheetsManagerForm::TemplateFinal() {
    if (!prmClasses::MsgBox()->MsgOk(prmLangs::_(SheetsManager::FinalTemplateMsg))) return;
    std::unique_ptr<TSheetItem> sheet = TSheetsEngine::CreateSheetFinal(0);
    (void)EditSheet(*sheet);
}

void TSheetsManagerForm::RunReport() {
    const Int64 id = CurrentID();
    std::shared_ptr<IMiscParams> params = SheetsParams::DoCreateSheetParams(static_cast<Integer>(id));
    if (!params) return;
    params->GetParam("Run")->SetAsBoolean(true);
    params->GetParam("Sheet")->SetAsInteger(static_cast<Integer>(id));
    // The report is looked up by name at run time; if the list has no such seed, nothing runs.
    if (TSeedItem* seed = prmEngines::SeedList()->Find("repAccSheets")) (void)seed->Execute(params);
}

bool TSheetsManagerForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    constexpr Word smF11 = 0x7A;
    // Only F11 without modifiers runs the report, so Shift+F11 goes on to TvqrForm. Setting Key to
    // 0 and returning true mark the key as used.
    if (Key == smF11 && Shift.Empty()) {
        Key = 0;
        RunReport();
        return true;
    }
    return TvqrForm::PreviewKeyDown(Key, Shift);
}
