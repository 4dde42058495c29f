// The template manager.

#include "modules/agenda/agnManageHTMLTemplates.h"

#include "core/screens/vqeDialogToolbar.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

// Keeps a loaded list of templates and shows part of it in a grid, with each row's tag leading
// back to its place in the list. The form's tag sets the class, which loads the list and then
// fills the grid. New and delete load the list again, while an edit only refills the grid from the
// objects already held. Each confirmed change sets one flag, and closing the form uses it to
// decide whether the session reloads.
TagnManageHTMLTemplatesForm::TagnManageHTMLTemplatesForm()
    : GridOwned(rtl::New<TagnHTMLTemplatesGrid>()), Grid(*GridOwned) {
    vqeDialogControls::Frame(*this, "agnManageHTMLTemplatesForm", agnManageHTMLTemplates::Caption, 420, 440, false);

    vqeDialogControls::BuildTopToolbar(
        Toolbar, *this, 420,
        {{NewItemMnu, "NewItemMnu", "New Item", "New", [this] { NewItemClick(); }},
         {EditItemMnu, "EditItemMnu", "Edit Item", "Edit", [this] { EditItemClick(); }},
         {DeleteItemMnu, "DeleteItemMnu", "Delete Item", "Delete", [this] { DeleteItemClick(); }}});

    Grid.SetName("Grid");
    Grid.SetParent(this);
    Grid.SetReadOnly(true);
    Grid.SetSolid(true);
    Grid.SetRowSelect(true);
    Grid.SetRowHeight(21);
    Grid.SetBounds(8, 38, 404, 394);
    IDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&Grid, "IDCol", prmLangs::_("المتسلسل"), 80, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&Grid, "NameCol", prmLangs::_("الاسم"), 280, "");
    Grid.OnDblClick = [this] { EditItemClick(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnManageHTMLTemplatesForm::~TagnManageHTMLTemplatesForm() {
    BeforeDestruction();
    // Cleared first so that no double click can reach the form while it is being taken apart.
    Grid.OnDblClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&Toolbar, &Grid})
        control->SetParent(nullptr);
}

void TagnManageHTMLTemplatesForm::DoParamsChanged() {
    TagnForm::DoParamsChanged();
    SetTemplateClass(static_cast<Integer>(Tag()));
}

void TagnManageHTMLTemplatesForm::SetTemplateClass(Integer Value) {
    FTemplateClass = Value;
    ReloadTemplates();
}

void TagnManageHTMLTemplatesForm::ReloadTemplates() {
    FTemplates.LoadClassTemplates(FTemplateClass);
    FillGrid();
}

void TagnManageHTMLTemplatesForm::FillGrid() {
    TvqeSession* session = GetSession();
    if (session != nullptr && session->Connected()) session->ReloadMuniments();
    // The tag is a list index, not a template ID, so after a reload the selection returns to the
    // same place in the list, which may now hold another template.
    const Int64 current = Grid.RowCount() > 0 ? Grid.CurTag() : -1;
    const Integer user = session != nullptr ? session->UserID() : 0;
    {
        const prmGrids::TUpdateScope update(Grid);
        Grid.Clear();
        // Starts before the first row, so the first ActivateNextRow lands on row 0.
        Grid.SetActiveRow(-1);
        for (Int64 i = 0; i < FTemplates.Count(); ++i) {
            const TagnHTMLTemplate* item = FTemplates.Items(i);
            // Other users' templates stay in the list without a row, so row numbers and list
            // indexes can differ. For user 5 and a list owned by 5, 7, 5, rows 0 and 1 carry tags
            // 0 and 2.
            if (item->User() != user) continue;
            Grid.ActivateNextRow();
            IDCol->SetAsInteger(item->ID());
            NameCol->SetAsString(item->Name());
            Grid.Columns()->SetActiveTag(i);
        }
    }
    if (Grid.RowCount() == 0) return;
    Grid.SetCurTag(current);
    // Falls back to the first row when the old tag leaves no valid current row, for instance on
    // the first fill, where it is -1.
    if (Grid.CurRow() < 0 || Grid.CurRow() >= Grid.RowCount()) Grid.SetCurRow(0);
}

TagnHTMLTemplate* TagnManageHTMLTemplatesForm::CurrentTemplate() const {
    const Integer row = Grid.CurRow();
    if (row < 0 || row >= Grid.RowCount()) return nullptr;
    const Int64 index = Grid.CurTag();
    // The tag is checked against the list as well as the row against the grid, so a stale tag
    // gives null and not an item out of range.
    return index >= 0 && index < FTemplates.Count() ? FTemplates.Items(index) : nullptr;
}

void TagnManageHTMLTemplatesForm::NewItemClick() {
    // This temporary object never joins the list; the reload brings in the saved template with its
    // own ID.
    TagnHTMLTemplate created(0, FTemplateClass, 0, {}, {});
    if (!created.Edit()) return;
    FModified = true;
    ReloadTemplates();
}

void TagnManageHTMLTemplatesForm::EditItemClick() {
    TagnHTMLTemplate* current = CurrentTemplate();
    if (current == nullptr || !current->Edit()) return;
    FModified = true;
    FillGrid();
}

void TagnManageHTMLTemplatesForm::DeleteItemClick() {
    TagnHTMLTemplate* current = CurrentTemplate();
    if (current == nullptr) return;
    if (!prmEngines::MsgWarning(prmLangs::_(agnManageHTMLTemplates::DeleteWarning) + current->Name() + "{$t-}")) return;
    TagnAgent* agent = agnAgent();
    if (agent == nullptr) throw Exception("The agenda is not open: log in to delete the template");
    // If this throws, the flag stays unset and the list is left as it was. The pointer from
    // CurrentTemplate is not used after the reload, which loads the list anew.
    agent->DeleteHTMLTemplate(current->ID());
    FModified = true;
    ReloadTemplates();
}

void TagnManageHTMLTemplatesForm::DoClose(TCloseAction& Action) {
    TagnForm::DoClose(Action);
    if (!FModified) return;
    // Cleared before the reload, so closing again without a new change does not reload the session
    // a second time.
    FModified = false;
    if (TvqeSession* session = GetSession(); session != nullptr && session->Connected()) session->Reload();
}
