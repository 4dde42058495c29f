// The rights grids: rows from the privileges and seeds the grantor holds,
// marks written into the edited user's grants.

#include "framework/grids/prmPermissionGrids.h"

#include "framework/engines/prmLangs.h"
#include "platform/rtl/rtlUnicode.h"

namespace {
// The seed row's back colour (light sky blue).
constexpr TColor SeedRowColor = 0xFACE87;

// Grants.BeginUpdate now, EndUpdate (one change notice) when the scope ends.
class TGrantsUpdate {
public:
    explicit TGrantsUpdate(TGrants& Grants) : FGrants(Grants) { FGrants.BeginUpdate(); }
    ~TGrantsUpdate() { FGrants.EndUpdate(); }
    // Not copyable, because a copy would call EndUpdate a second time for a single BeginUpdate.
    TGrantsUpdate(const TGrantsUpdate&) = delete;
    TGrantsUpdate& operator=(const TGrantsUpdate&) = delete;

private:
    TGrants& FGrants;
};
} // namespace

// --- TCustomPermissionsGrid ------------------------------------------------------------------

TCustomPermissionsGrid::TCustomPermissionsGrid() {
    SetSolid(true);
    SetFullWidth(true);
    SetRowSelect(true);
    SetReadOnly(true);
    SetAllowResize(false);
    SetShowFooter(false);
    SetSkinStyle(sknNone);
    SetShowCaption(true);
    SetAllowProperties(false);
    SetShowIndicator(false);
}

void TCustomPermissionsGrid::Created() {
    TprmBasicGrid::Created();
    SetScrollBars(ssNone);
}

void TCustomPermissionsGrid::CreateColumns() {
    TprmBasicGrid::CreateColumns();
    AllowCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(this, "AllowCol", prmLangs::_("سماح"), 60, "");
    DeneyCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(this, "DenyCol", prmLangs::_("منع"), 60, "");
    DeneyCol->SetSign(sinClose);
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "NameCol", prmLangs::_("الاسم"), 60, "");
    // The hidden cell holds the securable name that ShowGrants and WriteRow read back to reach
    // Grants. The title is for display and cannot stand in for it.
    NameCol->SetHidden(true);
    TitleCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "TitleCol", prmLangs::_("العنوان"), 240, "");
}

void TCustomPermissionsGrid::SetGrants(TGrants* Value) {
    // The same pointer again refreshes nothing. To show rights that changed inside the same
    // object, pass null first and then the object.
    if (Value == FGrants) return;
    FGrants = Value;
    if (FGrants != nullptr) UpdateSecurity();
}

void TCustomPermissionsGrid::SetAdminGrants(TGrants* Value) {
    if (Value == FAdminGrants) return;
    FAdminGrants = Value;
    if (FAdminGrants == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    // TSeedPermissionsGrid and TUserPrivilegesGrid do not override DoLoadGrants, so for them this
    // leaves an empty grid until one of their load methods runs. Those methods ask CanGrant, so
    // AdminGrants has to be set before them.
    Clear();
    DoLoadGrants();
}

bool TCustomPermissionsGrid::CanGrant(const std::string& vName) const {
    return FAdminGrants != nullptr && FAdminGrants->IsAllow(vName);
}

TGrantSecurity TCustomPermissionsGrid::RowSecurity(Integer Row) const {
    // A row inside the range may still have no row object, so both are checked before a cell is
    // read.
    if (Row < 0 || Row >= RowCount() || Columns()->GetRows(Row) == nullptr) return gsDeny;
    // Allow is read first and would win if both marks were set.
    if (AllowCol->ReadRowValue<bool>(Row)) return gsAllow;
    return DeneyCol->ReadRowValue<bool>(Row) ? gsDeny : gsNone;
}

TGrantSecurity TCustomPermissionsGrid::GrantsSecurity(const std::string& vName) const {
    return FGrants != nullptr ? FGrants->Security(vName) : gsDeny;
}

void TCustomPermissionsGrid::ShowSecurity(TGrantSecurity Security) {
    // At most one mark ends up set; gsNone clears both.
    DeneyCol->SetAsBoolean(Security == gsDeny);
    AllowCol->SetAsBoolean(Security == gsAllow);
}

void TCustomPermissionsGrid::StartFill() {
    Clear();
    // With -1 as the active row, the first ActivateNextRow in AddRow lands on row 0.
    SetActiveRow(-1);
}

void TCustomPermissionsGrid::AddRow(const std::string& vName, const std::string& vTitle, TGrantSecurity Security) {
    // Moving on comes first, since the setters below write into the active row. Rows are appended
    // only while the last one is active, so a fill must not move the active row between calls.
    ActivateNextRow();
    ShowSecurity(Security);
    NameCol->SetAsString(vName);
    TitleCol->SetAsString(vTitle);
}

// The rows start as gsDeny whatever Grants holds. Their real marks come from ShowGrants, which
// SetGrants runs when it receives a different object.
void TCustomPermissionsGrid::AddGroupHeads(const TCustomPrivileges& vPrivileges) {
    for (const TPrivilege* privilege : vPrivileges)
        if (privilege->IsGroup() && CanGrant(privilege->Name())) AddRow(privilege->Name(), privilege->Title(), gsDeny);
}

void TCustomPermissionsGrid::ShowGrants() {
    const prmGrids::TUpdateScope update(*this);
    for (Integer row = 0; row < RowCount(); ++row) {
        // AsString and ShowSecurity work on the active row, so each row is activated in turn; the
        // last one stays active afterwards.
        SetActiveRow(row);
        ShowSecurity(GrantsSecurity(NameCol->AsString()));
    }
}

// Does not test Grants itself: DoCellChanged and UpdateAllowDeny check for null before they call
// it. A row with neither mark is written as gsNone.
void TCustomPermissionsGrid::WriteRow(Integer Row) {
    const TprmGridCell* name = NameCol->GetCells(Row);
    if (name == nullptr || name->GetAsString().empty() || !CanGrant(name->GetAsString())) return;
    FGrants->SetSecurity(name->GetAsString(), RowSecurity(Row));
}

void TCustomPermissionsGrid::DoNormalClick(Integer Row, TprmRow* RowObject, Integer Col, TprmCustomColumn* Column,
                                           TPoint Point) {
    TprmBasicGrid::DoNormalClick(Row, RowObject, Col, Column, Point);
    // A click below the rows makes none.
    if (Column == TitleCol || RowObject == nullptr || CurRow() >= RowCount()) return;
    // The toggle below reads and writes the active row, so the clicked row has to become active
    // first.
    ActivateCurrentRow();
    TprmCustomColumn* current = CurColumn();
    if (current == AllowCol || current == DeneyCol) current->SetAsBoolean(!current->AsBoolean());
}

void TCustomPermissionsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TprmBasicGrid::DoCellChanged(Column, Cell);
    // Ticking Allow on a denied row clears Deny, so the row goes from gsDeny to gsAllow; unticking
    // it leaves gsNone. Both tests need a true mark, so clearing one mark never triggers the
    // opposite rule. This has to happen before the rows are written, because WriteRow reads both
    // marks.
    if (Column == DeneyCol && DeneyCol->AsBoolean()) AllowCol->SetAsBoolean(false);
    if (Column == AllowCol && AllowCol->AsBoolean()) DeneyCol->SetAsBoolean(false);
    if (FGrants == nullptr) return;
    // The loop writes all rows and not just the changed one, so the scope gathers the writes into
    // one notice.
    const TGrantsUpdate update(*FGrants);
    for (Integer row = 0; row < RowCount(); ++row)
        WriteRow(row);
}

void TCustomPermissionsGrid::UpdateAllowDeny(TUpdateRule Rule) {
    const prmGrids::TUpdateScope update(*this);
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        // urClear is the remaining case and gives gsNone. Without Grants the marks still change
        // but are written nowhere.
        ShowSecurity(Rule == urAllow ? gsAllow : Rule == urDeny ? gsDeny : gsNone);
        if (FGrants != nullptr) WriteRow(row);
    }
}

void TCustomPermissionsGrid::BuildGridMenu() {
    TMenuHolder* holder = prmEngines::MenuHolder();
    const auto add = [&](const char* Caption, const char* Name, void (TCustomPermissionsGrid::*Handler)(TObject*)) {
        // The stored lambda runs at a later click, after add has returned, so it holds its own
        // copies of this and Handler. The grid must still exist when the item is clicked.
        holder->AddMenuItem(
            Caption, [this, Handler](TObject* Sender) { (this->*Handler)(Sender); }, Name, {}, false, 0, 0);
    };
    add("سماح الكل", "AllowAllMnu", &TCustomPermissionsGrid::AllowAllClick);
    add("منع الكل", "DenyAllMnu", &TCustomPermissionsGrid::DenyAllClick);
    add("مسح الكل", "ClearAllMnu", &TCustomPermissionsGrid::ClearAllClick);
    holder->AddMenuItem("-", "");
    TprmBasicGrid::BuildGridMenu();
}

// --- TPrivilegesGrid -------------------------------------------------------------------------

void TPrivilegesGrid::Created() {
    TCustomPermissionsGrid::Created();
    // While AdminGrants is null, CanGrant refuses every name and this makes no rows;
    // SetAdminGrants fills them later through DoLoadGrants.
    if (!ComponentState().Contains(csDesigning)) Load();
}

void TPrivilegesGrid::Load() {
    const prmGrids::TUpdateScope update(*this);
    StartFill();
    AddGroupHeads(*prmEngines::Privileges());
    if (TprmSession* session = prmEngines::prmSession()) {
        // The enumerated list belongs to this scope and is freed when it ends.
        const std::unique_ptr<TCustomPrivileges> own = session->EnumPrivilege();
        AddGroupHeads(*own);
    }
}

// --- TSeedPermissionsGrid --------------------------------------------------------------------

void TSeedPermissionsGrid::LoadSeed(TSeedItem* vSeed) {
    const prmGrids::TUpdateScope update(*this);
    // Clearing comes before RegisterSeed's own checks, so a null or unsuitable seed leaves an
    // empty grid and not the previous seed's rows.
    StartFill();
    RegisterSeed(vSeed);
}

void TSeedPermissionsGrid::RegisterSeed(TSeedItem* vSeed) {
    if (vSeed == nullptr || vSeed->SecurityLevel() != slUser || Grants() == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    if (CanGrant(vSeed->Name())) {
        AddRow(vSeed->Name(), prmLangs::_(vSeed->Caption()), GrantsSecurity(vSeed->Name()));
        // Colours the active row, which is the one AddRow just made. Outside this block it could
        // colour a row of an earlier seed.
        Columns()->SetActiveColor(SeedRowColor);
    }
    for (const TPrivilege* privilege : *vSeed->PrivilegeList()) {
        // Seed "Cards" with privilege "Edit" gives "Cards.Edit". Each such name is tested by
        // itself, so it can be listed even when the seed's own row is not.
        const std::string name = vSeed->Name() + "." + privilege->Name();
        if (CanGrant(name)) AddRow(name, privilege->Title(), GrantsSecurity(name));
    }
}

void TSeedPermissionsGrid::LoadPrivilege(const std::string& vPrivilege, const TSeedItems& vSeeds,
                                         const TAcceptSeedProc& vAcceptProc) {
    // Gathers pointers only, to share the other overload; the seeds stay with their owner.
    std::vector<TSeedItem*> seeds;
    for (TSeedItem* seed : vSeeds)
        seeds.push_back(seed);
    LoadPrivilege(vPrivilege, seeds, vAcceptProc);
}

void TSeedPermissionsGrid::LoadPrivilege(const std::string& vPrivilege, const std::vector<TSeedItem*>& vSeeds,
                                         const TAcceptSeedProc& vAcceptProc) {
    const prmGrids::TUpdateScope update(*this);
    StartFill();
    if (Grants() == nullptr) return;
    // A privilege only the session lists ("Cards" of the menu entries that
    // no module registered) is found in the session's list, as Load shows it.
    std::unique_ptr<TCustomPrivileges> sessions;
    const TPrivilege* privilege = prmEngines::Privileges()->Find(vPrivilege);
    if (privilege == nullptr)
        if (TprmSession* session = prmEngines::prmSession()) {
            // privilege may point into this list and its title is read in the loop below, so
            // sessions is declared outside the if to keep the list alive until then.
            sessions = session->EnumPrivilege();
            privilege = sessions->Find(vPrivilege);
        }
    if (privilege == nullptr) return;
    for (TSeedItem* seed : vSeeds) {
        // An empty vAcceptProc accepts every seed.
        if (vAcceptProc && !vAcceptProc(this, seed)) continue;
        // A seed gives at most one row. When the privilege is its own, the list is not tried, even
        // if the grantor may not grant the seed.
        if (rtl::SameText(seed->Privilege(), vPrivilege)) {
            if (CanGrant(seed->Name())) AddRow(seed->Name(), seed->Caption(), GrantsSecurity(seed->Name()));
        } else if (seed->PrivilegeList()->Find(vPrivilege) != nullptr) {
            const std::string name = seed->Name() + "." + vPrivilege;
            // With privilege title "Edit" and seed caption "Cards" the row reads "[Edit] Cards".
            if (CanGrant(name)) AddRow(name, "[" + privilege->Title() + "] " + seed->Caption(), GrantsSecurity(name));
        }
    }
}

// --- TUserPrivilegesGrid ---------------------------------------------------------------------

void TUserPrivilegesGrid::Load(const TCustomPrivileges* vPrivileges) {
    const prmGrids::TUpdateScope update(*this);
    // Runs before the null test, so a null list empties the grid.
    StartFill();
    if (vPrivileges != nullptr) AddGroupHeads(*vPrivileges);
}
