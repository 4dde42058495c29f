// The list of one kind's saved import parsers.

#include "core/screens/vqeManageParsers.h"
#include "core/screens/vqeDialogToolbar.h"
#include "core/screens/vqeEditParser.h"
#include "core/screens/vqeScreensLayout.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

TManageParsersForm::TManageParsersForm() : GridOwned(rtl::New<TvqeParsersGrid>()), Grid(*GridOwned) {
    vqeDialogControls::Frame(*this, "ManageParsersForm", vqeManageParsers::Caption, 380, 420, false);

    vqeDialogControls::BuildTopToolbar(
        Toolbar, *this, 380,
        {{NewItemMnu, "NewItemMnu", "New Item", "New", [this] { NewItemClick(); }},
         {EditItemMnu, "EditItemMnu", "Edit Item", "Edit", [this] { EditItemClick(); }},
         {DeleteItemMnu, "DeleteItemMnu", "Delete Item", "Delete", [this] { DeleteItemClick(); }}});

    Grid.SetName("Grid");
    Grid.SetParent(this);
    Grid.SetReadOnly(true);
    Grid.SetSolid(true);
    Grid.SetRowSelect(true);
    Grid.SetRowHeight(21);
    Grid.SetBounds(8, 38, 364, 334);
    // The column shows the name, which the class also uses as the key of a parser: CurrentName
    // reads it back for loading and deleting.
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&Grid, "NameCol", prmLangs::_("Name"), 300, "");
    // A double click means "take this one" when the window was opened to choose a parser, and
    // "edit it" otherwise.
    Grid.OnDblClick = [this] {
        if (FForSelect)
            SetModalResult(mrOk);
        else
            EditItemClick();
    };

    vqeScreensLayout::PlaceButton(OkBtn, this, "OkBtn", "موافق", {8, 380, 104, 412});
    OkBtn.SetModalResult(mrOk);
    OkBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {110, 380, 206, 412});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    CancelBtn.SetVisible(false);
    UpdateItems();
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TManageParsersForm::~TManageParsersForm() {
    // BeforeDestruction runs while the controls are still attached. The handler is cleared next
    // because it captures this, and the member controls are detached before they are destroyed.
    BeforeDestruction();
    Grid.OnDblClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&Toolbar, &Grid, &OkBtn, &CancelBtn})
        control->SetParent(nullptr);
}

// Finds out whether the kind has a parser class by making a parser and dropping it at once.
bool TManageParsersForm::KindKnown() const {
    return prmEngines::ParserClasses()->CreateParser(FClassing) != nullptr;
}

void TManageParsersForm::UpdateItems() {
    const bool known = KindKnown();
    for (TTBXItem* item : {NewItemMnu, EditItemMnu, DeleteItemMnu})
        item->SetEnabled(known);
}

void TManageParsersForm::SetForSelect(bool Value) {
    FForSelect = Value;
    // OK stays visible in both modes, as it is also the way to close the window when only
    // managing; Cancel makes sense only for a choice.
    OkBtn.SetVisible(true);
    CancelBtn.SetVisible(Value);
}

// The kind is stored first, because both calls below read FClassing.
void TManageParsersForm::SetClassing(Integer Value) {
    FClassing = Value;
    UpdateItems();
    LoadData();
}

void TManageParsersForm::LoadData() {
    // Remembers the id of the current parser before the grid is cleared, so the same row can be
    // found again afterwards; 0 stands for none.
    const Int64 current = Grid.RowCount() > 0 ? Grid.CurTag() : 0;
    {
        // The scope closes at the end of this block, so the current row is set below on a finished
        // grid. It also closes on the early return without a transaction, which leaves the grid
        // empty.
        const prmGrids::TUpdateScope update(Grid);
        Grid.Clear();
        // Puts the active row before the first one, so that the first ActivateNextRow of the loop
        // lands on row 0.
        Grid.SetActiveRow(-1);
        TvqeSession* session = GetSession();
        TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
        if (transaction == nullptr) return;
        prmDB::TRExecute(
            *transaction,
            [&](TkvcSQLCommand& Command) {
                Command.SetSQLText("select \"PrsID\", \"PrsName\" from \"Parsers\" where \"PrsClassing\" = ?Classing "
                                   "order by \"PrsID\"");
                kvFields::WriteAsInteger(Command.Param("Classing"), FClassing);
                for (bool row = Command.Execute(true); row && !Command.Done(); row = Command.Next()) {
                    Grid.ActivateNextRow();
                    NameCol->SetAsString(kvFields::ReadAsString(Command.Fields()->Items(1)));
                    // The id goes into the tag of the active row, so it must follow
                    // ActivateNextRow. SetCurTag looks for this value after a reload.
                    Grid.Columns()->SetActiveTag(kvFields::ReadAsInt64(Command.Fields()->Items(0)));
                }
            },
            false);
    }
    if (Grid.RowCount() == 0) return;
    Grid.SetCurTag(current);
    // The remembered parser may have been deleted; if no valid row is current, the first one is
    // taken.
    if (Grid.CurRow() < 0 || Grid.CurRow() >= Grid.RowCount()) Grid.SetCurRow(0);
}

std::string TManageParsersForm::CurrentName() const {
    const Integer row = Grid.CurRow();
    return row >= 0 && row < Grid.RowCount() ? NameCol->ReadRowValue<std::string>(row) : std::string();
}

void TManageParsersForm::NewItemClick() {
    std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(FClassing);
    // An unknown kind and a dialog that was not confirmed both end here, before anything is saved.
    if (!parser || !vqeEditParser::DoEditParser(parser.get())) return;
    parser->Save();
    LoadData();
}

// Gives an unloaded parser of the current kind and puts the row's name in vName. nullptr means no
// current name or an unknown kind, and both callers then do nothing.
std::unique_ptr<TprmCustomParser> TManageParsersForm::CurrentParser(std::string& vName) const {
    vName = CurrentName();
    return vName.empty() ? nullptr : prmEngines::ParserClasses()->CreateParser(FClassing);
}

void TManageParsersForm::EditItemClick() {
    std::string name;
    std::unique_ptr<TprmCustomParser> parser = CurrentParser(name);
    if (!parser) return;
    // The saved settings must be loaded before the dialog opens, or it would start from a blank
    // parser and Save would write that.
    parser->Load(name);
    if (!vqeEditParser::DoEditParser(parser.get())) return;
    parser->Save();
    LoadData();
}

void TManageParsersForm::DeleteItemClick() {
    std::string name;
    std::unique_ptr<TprmCustomParser> parser = CurrentParser(name);
    if (!parser) return;
    if (!prmEngines::MsgWarning(prmLangs::_(vqeManageParsers::DeleteWarning) + name + "{$t-}")) return;
    // The parser is not loaded for a deletion; its name is all it is given before Delete.
    parser->SetName(name);
    parser->Delete();
    LoadData();
}

namespace vqeManageParsers {

bool ManageChopParsers(Integer vClassing, bool vForSelect, std::string& vName) {
    // Cleared first, so a cancelled dialog never leaves the caller's old name in place.
    vName.clear();
    auto* form = TprmForm::CreateModal<TManageParsersForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetForSelect(vForSelect);
    // Fills the grid and enables the toolbar items for the kind, so it has to come before
    // ShowModal.
    form->SetClassing(vClassing);
    if (form->ShowModal() != mrOk) return false;
    // OK on an empty list gives true with an empty name, so a caller that needs a parser has to
    // test vName as well.
    vName = form->CurrentName();
    return true;
}

bool ManageChopParsers(Integer vClassing, bool vForSelect) {
    std::string name;
    return ManageChopParsers(vClassing, vForSelect, name);
}

bool DoManageParsers(Integer vClassing, bool vForSelect) {
    return ManageChopParsers(vClassing, vForSelect);
}

} // namespace vqeManageParsers
