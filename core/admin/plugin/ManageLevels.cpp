#include "core/admin/plugin/ManageLevels.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

// ---------------------------------------------------------------- TManageLevelsGrid

void TManageLevelsGrid::CreateColumns() {
    TvqGrid::CreateColumns();
    SetReadOnly(true);
    SetAllowMoveRows(true);
    IDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(this, "IDCol", prmLangs::_("المتسلسل"), 70, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "NameCol", prmLangs::_("الاسم"), 260, "");
}

void TManageLevelsGrid::DblClick() {
    TvqGrid::DblClick();
    if (OnDblClickProc) OnDblClickProc();
}

// ---------------------------------------------------------------- TManageLevelsForm

namespace {

TTBXItem* AddToolItem(TTBXToolbar& vBar, const char* vName, const char* vCaption, const char* vIcon,
                      std::function<void()> vClick) {
    auto item = std::make_unique<TTBXItem>();
    item->SetName(vName);
    item->SetCaption(prmLangs::_(vCaption));
    if (prmEngines::AppRes() != nullptr) item->SetImageIndex(prmEngines::AppRes()->FindIconIndex(vIcon, ""));
    item->OnClick = [click = std::move(vClick)](TTBCustomItem*) { click(); };
    return vBar.Items().Add(std::move(item));
}

} // namespace

namespace {

const char* const sManageLevelsCaption = "ادارة المستويات";

} // namespace

TManageLevelsForm::TManageLevelsForm() : FGrid(rtl::New<TManageLevelsGrid>()), Grid(*FGrid) {
    SetName("ManageLevelsForm");
    SetCaption(sManageLevelsCaption);
    SetClientSize(380, 420);
    Toolbar.SetName("Toolbar");
    Toolbar.SetParent(this);
    Toolbar.SetBounds(0, 0, 380, 26);
    if (prmEngines::AppRes() != nullptr) Toolbar.SetImages(prmEngines::AppRes()->Icons16());
    NewItemMnu = AddToolItem(Toolbar, "NewItemMnu", "New Item", "New", [this] { NewItem(); });
    EditItemMnu = AddToolItem(Toolbar, "EditItemMnu", "Edit Item", "Edit", [this] { EditItem(); });
    DeleteItemMnu = AddToolItem(Toolbar, "DeleteItemMnu", "Delete Item", "Delete", [this] { DeleteItem(); });
    Grid.SetName("Grid");
    Grid.SetParent(this);
    Grid.SetRowSelect(true);
    Grid.SetBounds(0, 28, 380, 392);
    Grid.OnDblClickProc = [this] { EditItem(); };
    if (Application()) vqeScreensLayout::MirrorForReading(*this, Application()->BiDiMode());
    Reload();
}

TManageLevelsForm::~TManageLevelsForm() {
    BeforeDestruction();
    Grid.OnDblClickProc = nullptr;
    Grid.SetParent(nullptr);
    Toolbar.SetParent(nullptr);
}

void TManageLevelsForm::DoParamsUpdated() {
    TvqeForm::DoParamsUpdated();
    SetCaption(sManageLevelsCaption);
}

void TManageLevelsForm::Reload() {
    const prmGrids::TUpdateScope update(Grid);
    Grid.Clear();
    Grid.SetActiveRow(-1);
    TvqeSession* session = GetSession();
    if (session == nullptr || !session->Connected()) return;
    session->ReloadLevels();
    for (TLevelItem* level : session->Levels()) {
        Grid.ActivateNextRow();
        Grid.IDCol->SetAsInteger(level->ID());
        Grid.NameCol->SetAsString(level->Name());
        if (TprmRow* row = Grid.ActiveGridRow()) row->SetTag(level->ID());
    }
    Grid.SetModified(false);
}

void TManageLevelsForm::NewItem() {
    std::string name;
    if (!prmEngines::MsgInput(name, "messages->msgEnterName") || !UpdateLevelName(0, name)) return;
    Reload();
    FModified = true;
}

void TManageLevelsForm::EditItem() {
    TvqeSession* session = GetSession();
    const auto id = static_cast<Integer>(Grid.CurTag());
    if (session == nullptr || id == 0) return;
    std::string name = Grid.NameCol->AsString();
    if (!prmEngines::MsgInput(name, "messages->msgEditLevel") || !UpdateLevelName(id, name)) return;
    if (TLevelItem* level = session->Levels().Find(id)) level->SetName(name);
    const bool modified = Grid.Modified();
    Grid.NameCol->SetAsString(name);
    Grid.SetModified(modified);
}

void TManageLevelsForm::DeleteItem() {
    TvqeSession* session = GetSession();
    const Int64 id = Grid.CurTag();
    if (session == nullptr || id == 0) return;
    if (!session->DeleteID("Levels", "LvlID", id)) return;
    Reload();
    FModified = true;
}

bool TManageLevelsForm::UpdateLevelName(Integer vID, const std::string& vName) {
    TvqeSession* session = GetSession();
    if (session == nullptr || session->Transaction() == nullptr) return false;
    prmDB::TRExecute(
        *session->Transaction(),
        [&](TkvcSQLCommand& Command) {
            if (vID != 0) {
                Command.SetSQLText("update \"Levels\" set \"LvlName\" = ?Name where \"LvlID\" = ?ID");
                kvFields::WriteAsInteger(Command.Param("ID"), vID);
            } else {
                Command.SetSQLText("insert into \"Levels\" (\"LvlName\") values (?Name)");
            }
            kvFields::WriteAsString(Command.Param("Name"), vName);
            (void)Command.Execute(false);
        },
        false);
    return true;
}

void TManageLevelsForm::UpdateNumbers() {
    TvqeSession* session = GetSession();
    if (session == nullptr || session->Transaction() == nullptr) return;
    prmDB::TRExecute(
        *session->Transaction(),
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("update \"Levels\" set \"LvlNumber\" = ?Number where \"LvlID\" = ?ID");
            for (Integer row = 0; row < Grid.RowCount(); ++row) {
                kvFields::WriteAsInteger(Command.Param("Number"), row + 1);
                kvFields::WriteAsInt64(Command.Param("ID"), Grid.Columns()->GetRowsTag(row));
                (void)Command.Execute(false);
            }
        },
        false);
    session->ReloadLevels();
}

bool TManageLevelsForm::CloseQuery() {
    if (!TvqeForm::CloseQuery()) return false;
    if (FModified || Grid.Modified()) UpdateNumbers();
    return true;
}
