/*
 * Turns a click on an ellipsis button into a choice whose confirmed result is written back as the
 * edit's text, and lets formula operands be changed from a list. The formula edit keeps only the
 * serialized formula as its state and builds a short-lived formula object from it whenever it has
 * to show or edit one. The designer is reached through one process-wide function slot, which has
 * to be filled before a click on a formula edit can change anything.
 */
#include "framework/controls/prmCtrlsPathEdits.h"

#include "framework/engines/prmEnginesFormulas.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/objects/prmUtilsFiles.h"

#include "platform/toolkit/tkOpenDialog.h"

#include <filesystem>
#include <utility>

namespace {

prmFormulaEditor::TEditor& InstalledEditor() {
    // Built on the first call, so another unit's static initializer may install an editor whatever
    // the initialization order.
    static prmFormulaEditor::TEditor editor;
    return editor;
}

// The browse edits' common start: an ellipsis button, 145 x 18.
void SetUpBrowseEdit(TprmCustomEdit& Edit, TEditAlignment Alignment) {
    Edit.SetButtonStyle(ebsEllipsis);
    Edit.SetAlignment(Alignment);
    Edit.SetBounds(Edit.Left(), Edit.Top(), 145, 18);
}

} // namespace

namespace prmFormulaEditor {

TEditor SetEditor(TEditor Editor) {
    return std::exchange(InstalledEditor(), std::move(Editor));
}

bool Edit(TprmFormula& Formula) {
    // The copy is what runs, so an editor that calls SetEditor meanwhile does not destroy the
    // function being executed.
    const TEditor editor = InstalledEditor();
    return editor && editor(Formula);
}

} // namespace prmFormulaEditor

// ---------------------------------------------------------------- file and folder

TprmFileEdit::TprmFileEdit() {
    SetUpBrowseEdit(*this, eaLeftJustify);
}

void TprmFileEdit::DoButtonClick() {
    TprmCustomEdit::DoButtonClick();
    TOpenDialog dialog;
    // "/data/in/a.txt" starts the dialog in "/data/in"; a bare file name or an empty text gives an
    // empty directory.
    dialog.SetInitialDir(std::filesystem::path(Text()).parent_path().string());
    dialog.SetFilter(FFilter);
    if (!dialog.Execute()) return;
    SetText(dialog.FileName());
    DoFileChanged();
}

TprmDirEdit::TprmDirEdit() {
    SetUpBrowseEdit(*this, eaLeftJustify);
}

void TprmDirEdit::DoButtonClick() {
    TprmCustomEdit::DoButtonClick();
    std::string folder = Text();
    if (prmUtils::SelectFolder(LabelText(), folder)) SetText(folder);
}

// ---------------------------------------------------------------- formula edit

TprmFormulaEdit::TprmFormulaEdit() {
    SetUpBrowseEdit(*this, eaCenter);
    SetButtonWidth(16);
    SetReadOnly(true);
}

void TprmFormulaEdit::SetFormulaText(const std::string& Value) {
    // Setting the same text again does not rebuild the display; after changing OnCreateFormula,
    // call UpdateText.
    if (Value == FFormulaText) return;
    FFormulaText = Value;
    UpdateText();
}

std::unique_ptr<TprmFormula> TprmFormulaEdit::DoCreateFormula(const std::string& Text) {
    // An unset handler and one that answers null both end in a plain formula, so callers may
    // dereference the result unchecked.
    std::unique_ptr<TprmFormula> formula = OnCreateFormula ? OnCreateFormula(this) : nullptr;
    if (!formula) formula = rtl::New<TprmFormula>();
    if (!Text.empty()) formula->SetAsString(Text);
    return formula;
}

void TprmFormulaEdit::UpdateText() {
    SetText(DoCreateFormula(FFormulaText)->DisplayText());
}

void TprmFormulaEdit::DoButtonClick() {
    TprmCustomEdit::DoButtonClick();
    const std::unique_ptr<TprmFormula> formula = DoCreateFormula(FFormulaText);
    if (!prmFormulaEditor::Edit(*formula)) return;
    // No operands are stored as an empty string, the form for which DoCreateFormula skips loading.
    FFormulaText = formula->Count() > 0 ? formula->GetAsString() : std::string();
    SetText(formula->DisplayText());
    DoEdit();
}

// ---------------------------------------------------------------- formula list

TprmFormulaItem* TprmFormulaListItem::FormulaItem() const {
    return dynamic_cast<TprmFormulaItem*>(Data());
}

Integer TprmFormulaListItem::GetLevel() const {
    const TprmFormulaItem* item = FormulaItem();
    return item ? item->Level() : TprmListItem::GetLevel();
}

void TprmFormulaListItem::DblClick() {
    TprmListItem::DblClick();
    TprmFormulaItem* item = FormulaItem();
    if (!item || item->Value().empty()) return;
    // Works on a copy, so a cancelled or emptied answer leaves the operand as it was.
    std::string value = item->Value();
    if (!prmEngines::MsgInput(value, "\u0627\u062f\u062e\u0644 \u0627\u0644\u0642\u064a\u0645\u0629") || value.empty())
        return;
    item->SetValue(value);
    item->Changed();
}

TprmFormulaItem* TprmFormulaListBox::SelectedData() const {
    return dynamic_cast<TprmFormulaItem*>(TprmListBox::SelectedData());
}

std::unique_ptr<TprmListItems> TprmFormulaListBox::CreateItems() {
    std::unique_ptr<TprmListItems> items = TprmListBox::CreateItems();
    // The item class has to be set before lines are added, or they would lack the operand's level
    // and double-click editing.
    items->SetItemClass(ListItemClassOf<TprmFormulaListItem>());
    return items;
}
