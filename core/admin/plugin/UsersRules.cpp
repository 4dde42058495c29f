/*
 * Lets a user with rights edit those of others: picking a name in the list calls SetID, which
 * fetches that user's grants and hands them to both grids, then rebuilds the toolbar of seeds
 * coloured by what is allowed. The grants are created on the first visit and kept in FGrants by
 * user ID, so edits to several users wait together until the window closes. SaveRules then passes
 * them to SaveGrants, which writes them in one transaction after undoing whatever the logged-in
 * user may not grant. The grids only borrow the grants, so they must let go of them before FGrants
 * is destroyed.
 */
#include "core/admin/plugin/UsersRules.h"

#include "core/model/vqeReports.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesSession.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include <set>
#include <string>
#include <vector>

// ---- the rules -------------------------------------------------------------------------

namespace UsersRules {

// Used for the toolbar and as the filter for a privilege's seeds, so both offer the same set; null
// is refused.
bool AcceptSeed(const TSeedItem* vSeed) {
    return vSeed != nullptr && !vSeed->Options().Contains(doMain) && !vSeed->Options().Contains(doInternal);
}

// Only slUser depends on the grants, and missing grants count as denied. An slAdmin seed has its
// own colour even when the user was granted it by name, and submenus stay neutral.
TColor SeedColor(const TSeedItem* vSeed, const TGrants* vGrants) {
    if (vSeed == nullptr || vSeed->SubMenu()) return NoRuleColor;
    switch (vSeed->SecurityLevel()) {
    case slAdmin:
        return AdminSeedColor;
    case slUser:
        return vGrants != nullptr && vGrants->IsAllow(vSeed) ? AllowedSeedColor : DeniedSeedColor;
    case slNone:
        break;
    }
    return NoRuleColor;
}

// Puts back each right the grantor does not hold. If the grantor holds only A, the stored rights
// are B and the edited ones A and C, then A stays, B is restored and C is removed, which leaves A
// and B.
void LimitToGrantor(TGrants& vEdited, const TGrants& vStored, const TGrants& vGrantor) {
    if (vGrantor.IsAdmin()) return;
    // The names are collected first because the loop below changes vEdited. Both sets are needed:
    // a right removed in the edit is found only in the stored one.
    std::set<std::string> names;
    for (const TGrantItem* item : vEdited)
        names.insert(item->Name());
    for (const TGrantItem* item : vStored)
        names.insert(item->Name());
    vEdited.BeginUpdate();
    for (const std::string& name : names) {
        if (vGrantor.IsAllow(name)) continue;
        const TGrantItem* stored = vStored.Find(name);
        // A stored right returns with its stored security, whether the edit changed it or dropped
        // it; one that was not stored is taken out.
        if (stored != nullptr) {
            vEdited.SetSecurity(name, stored->Security());
        } else if (TGrantItem* edited = vEdited.Find(name)) {
            (void)vEdited.Remove(edited);
        }
    }
    vEdited.EndUpdate();
}

// All users are saved in one transaction, so a failure on one of them keeps none of the changes.
// Null entries and ID 0 are passed over.
void SaveGrants(TvqeSession& vSession, const std::vector<TvqeGrants*>& vGrants, const TGrants& vGrantor) {
    vSession.TRExecute([&](TkvcSQLTransaction& /*Transaction*/) {
        for (TvqeGrants* grants : vGrants) {
            if (grants == nullptr || grants->ID() == 0) continue;
            if (!vGrantor.IsAdmin()) {
                // What the user holds now, read inside the saving transaction.
                auto stored = rtl::New<TvqeGrants>(&vSession);
                stored->SetID(grants->ID());
                // The corrections are not the user's edits: with the handler in place they would
                // recolour the toolbar and mark the form as unsaved in the middle of the save.
                const TNotifyEvent changed = grants->OnChanged();
                grants->SetOnChanged(nullptr);
                LimitToGrantor(*grants, *stored, vGrantor);
                grants->SetOnChanged(changed);
            }
            grants->Save();
        }
    });
    // Comes after the transaction, so a failed save leaves the cache as it was and a successful
    // one makes the next reader load the new rights.
    prmEngines::prmCaches()->DeleteGroup("Privileges");
}

} // namespace UsersRules

// ---- TUsersRulesForm -------------------------------------------------------------------

namespace {

using vqeScreensLayout::PlaceButton;

// vBounds holds edges, not a size: {236, 8, 972, 32} gives a label 736 wide and 24 high. Automatic
// sizing is off so that captions set later do not change it.
void PlaceLabel(TLabel& vLabel, TWinControl* vParent, const char* vName, const std::string& vCaption,
                const TRect& vBounds, bool vBold) {
    vLabel.SetName(vName);
    vLabel.SetParent(vParent);
    vLabel.SetAutoSize(false);
    vLabel.SetLayout(tlCenter);
    vLabel.SetCaption(vCaption);
    if (vBold) {
        vLabel.SetParentFont(false);
        vLabel.Font().SetStyle({fsBold});
    }
    vLabel.SetBounds(vBounds.Left, vBounds.Top, vBounds.Width(), vBounds.Height());
}

// Every entry of the toolbar below vItem, depth first.
template <class TProc> void WalkItems(TTBCustomItem& vItem, const TProc& vProc) {
    for (Integer i = 0; i < vItem.Count(); ++i) {
        TTBCustomItem* child = vItem.Items(i);
        vProc(*child);
        WalkItems(*child, vProc);
    }
}

// Reload names the entries with this and also finds parents by it, so both must use the same form:
// "UsersTree" becomes "_UsersTreeMnu".
std::string EntryName(const std::string& vSeedName) {
    return "_" + vSeedName + "Mnu";
}

// Every seed of the process, then those the logged-in session adds of its
// own (the document kinds' entries and their groups), which the process's
// list does not hold: a kind's entry is granted as any other.
std::vector<TSeedItem*> OfferedSeeds() {
    std::vector<TSeedItem*> seeds;
    // The first seed of a name wins, so the process's seed is kept when the session has one of the
    // same name; two entries with one name could not be told apart by Find.
    std::set<std::string> names;
    if (TSeedListItems* all = prmEngines::SeedList())
        for (TSeedItem* seed : *all)
            if (names.insert(seed->Name()).second) seeds.push_back(seed);
    if (TprmSession* session = prmEngines::prmSession(); session != nullptr && session->Capsules() != nullptr)
        for (TSeedItem* seed : *session->Capsules())
            if (names.insert(seed->Name()).second) seeds.push_back(seed);
    return seeds;
}

} // namespace

// Each initializer creates a control, stores it in its owner and binds the reference to it. The
// owners must be declared before the references, as members are initialized in the order of
// declaration.
TUsersRulesForm::TUsersRulesForm()
    : UsersListBox(*(FUsersListBox = rtl::New<TvqeUsersListBox>())),
      PermissionsGrid(*(FPermissionsGrid = rtl::New<TSeedPermissionsGrid>())),
      PrivilegesGrid(*(FPrivilegesGrid = rtl::New<TPrivilegesGrid>())) {
    SetName("UsersRulesForm");
    SetCaption("صلاحيات المستخدمين");
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    if (Application()) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(980, 600);

    UsersListBox.SetName("UsersListBox");
    UsersListBox.SetParent(this);
    UsersListBox.SetBounds(8, 8, 220, 548);
    UsersListBox.OnIndexChanged = [this](TprmCustomListBox*, Integer, Integer) { UsersListBoxIndexChanged(); };

    FindEdit.SetName("FindEdit");
    FindEdit.SetParent(this);
    FindEdit.SetBounds(8, 564, 220, 24);
    FindEdit.OnChange = [this] { FindEditChange(); };
    FindEdit.OnKeyDown = [this](Word& Key) { FindEditKeyDown(Key); };

    PlaceLabel(UserLbl, this, "_UserLbl", "", {236, 8, 972, 32}, true);
    Toolbar.SetName("Toolbar");
    Toolbar.SetParent(this);
    Toolbar.SetBounds(236, 36, 736, 30);
    PlaceLabel(SelectedRuleLbl, this, "SelectedRuleLbl", "", {236, 70, 972, 94}, true);

    PlaceLabel(PermissionsLbl, this, "PermissionsLbl", "الصلاحيات", {236, 98, 596, 118}, false);
    PermissionsGrid.SetName("PermissionsGrid");
    PermissionsGrid.SetParent(this);
    PermissionsGrid.SetBounds(236, 120, 360, 436);

    PlaceLabel(PrivilegesLbl, this, "PrivilegesLbl", "عام", {602, 98, 972, 118}, false);
    PrivilegesGrid.SetName("PrivilegesGrid");
    PrivilegesGrid.SetParent(this);
    // Margins of 3 on either side.
    PrivilegesGrid.SetBounds(602 + 3, 120, 370 - 6, 436);
    PrivilegesGrid.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer NewRow) {
        PrivilegesGridRowChanged(NewRow);
    };

    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetCaption("أغلق");
    CloseBtn.SetParent(this);
    CloseBtn.SetDefault(true);
    CloseBtn.SetBounds(864, 562, 108, 30);
    PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {750, 562, 858, 592});
    CancelBtn.SetVisible(false);

    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TUsersRulesForm::~TUsersRulesForm() {
    BeforeDestruction();
    // A form freed without closing still keeps what was edited; the
    // failure cannot leave a destructor, so it goes to the log.
    if (!FSaved) try {
            SaveRules();
        } catch (const std::exception& e) {
            prmClasses::LogWriteln("Cannot save the users' rights: %s", {std::string(e.what())});
        }
    // The handlers capture this form, so they are cleared before the controls are taken apart and
    // can no longer call into it.
    UsersListBox.OnIndexChanged = nullptr;
    PrivilegesGrid.OnRowChanged = nullptr;
    FindEdit.OnChange = nullptr;
    FindEdit.OnKeyDown = nullptr;
    // The grids point at grants that FGrants owns; they are released here, after the last save and
    // before the members go.
    PermissionsGrid.SetGrants(nullptr);
    PrivilegesGrid.SetGrants(nullptr);
    // Each control parented in the constructor is listed, since the members are destroyed before
    // the base form.
    for (TControl* control : std::initializer_list<TControl*>{&UsersListBox, &FindEdit, &UserLbl, &Toolbar,
                                                              &SelectedRuleLbl, &PermissionsLbl, &PrivilegesLbl,
                                                              &PermissionsGrid, &PrivilegesGrid, &CloseBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TUsersRulesForm::DoParamsUpdated() {
    TvqeForm::DoParamsUpdated();
    TvqeSession* session = GetSession();
    if (session == nullptr) return;
    // The logged-in user's own grants go to both grids before a user is chosen, so they are in
    // place when the first rights are shown.
    TGrants* own = session->GetUserGrants();
    PermissionsGrid.SetAdminGrants(own);
    PrivilegesGrid.SetAdminGrants(own);
    UsersListBox.LoadUsers(true);
    (void)TvqeReportsCacheItem::Ensure("Privileges");
    // Stays 0 when the window is opened without "UsrID", and then the first user in the list is
    // taken, as it is when the wanted one is not listed.
    const Integer wanted =
        Params() && Params()->IsExist("UsrID") ? Params()->GetParam("UsrID")->GetAsInteger() : Integer(0);
    Integer index = wanted != 0 ? UsersListBox.Items()->IndexOfTag(wanted) : -1;
    if (index < 0) {
        // The first entry that is a user, not a category's header.
        for (Integer i = 0; i < UsersListBox.Count() && index < 0; ++i)
            if (dynamic_cast<THeaderListItem*>(UsersListBox.Items()->Items(i)) == nullptr) index = i;
    }
    if (index >= 0) {
        UsersListBox.SetItemIndex(index);
        // Called directly so that the user is loaded even if setting the index raises no event; if
        // it does, SetID ignores the second call for the same ID.
        UsersListBoxIndexChanged();
    }
}

void TUsersRulesForm::UsersListBoxIndexChanged() {
    const TprmListItem* item = UsersListBox.Selected();
    // A category's header has no rights to edit here, so clicking it leaves the current user in
    // place.
    if (item == nullptr || dynamic_cast<const THeaderListItem*>(item) != nullptr) return;
    SetID(static_cast<Integer>(item->Tag()));
}

void TUsersRulesForm::SetID(Integer vID) {
    // Returning early for the same ID spares a rebuild of the toolbar.
    if (vID == 0 || vID == FID) return;
    FID = vID;
    const TprmListItem* item = UsersListBox.Items()->ByTag(vID);
    UserLbl.SetCaption(item != nullptr ? item->Text() : std::string());
    // Must come before Reload: the colouring there only looks into FGrants, and with no grants
    // created yet it would show the user's entries as denied.
    TvqeGrants* grants = Grants();
    PermissionsGrid.SetGrants(grants);
    PrivilegesGrid.SetGrants(grants);
    Reload();
}

// Returns the current user's grants, creating them on the first call; null without a user or a
// session. Later calls return the same object with its unsaved edits.
TvqeGrants* TUsersRulesForm::Grants() {
    if (FID <= 0) return nullptr;
    TvqeSession* session = GetSession();
    if (session == nullptr) return nullptr;
    const size_t index = static_cast<size_t>(FID);
    // The slot number is the user ID itself. For ID 12 with a highest ID of 40 the vector grows to
    // 41 slots at once. Growing moves only the owners, so the pointers the grids hold stay valid.
    if (FGrants.size() <= index) FGrants.resize(std::max<size_t>(index + 1, size_t(UsersListBox.MaxID()) + 1));
    std::unique_ptr<TvqeGrants>& slot = FGrants[index];
    if (!slot) {
        slot = rtl::New<TvqeGrants>(session);
        slot->SetID(FID);
        (void)slot->LoadSessionFutures();
        // Set after the first loading, so that reading the rights does not count as an edit.
        slot->SetOnChanged([this](TObject*) {
            FSaved = false; // a change after a save is saved again
            if (TvqeGrants* current = Grants()) (void)current->LoadSessionFutures();
            UpdateMenuColors();
        });
    }
    return slot.get();
}

void TUsersRulesForm::SaveRules() {
    TvqeSession* session = GetSession();
    if (session == nullptr || session->GetUserGrants() == nullptr) return;
    std::vector<TvqeGrants*> grants;
    // Only users visited in this window have an entry; the other slots are empty and their rights
    // are not touched.
    for (const std::unique_ptr<TvqeGrants>& item : FGrants)
        if (item) grants.push_back(item.get());
    UsersRules::SaveGrants(*session, grants, *session->GetUserGrants());
    // Not reached when the save raises, so the form stays marked as it was and a later close or
    // the destructor tries again.
    FSaved = true;
}

// The base form may refuse first, and then nothing is saved. When saving fails, the error is shown
// and the window stays open with the edits still in memory.
bool TUsersRulesForm::CloseQuery() {
    if (!TvqeForm::CloseQuery()) return false;
    try {
        SaveRules();
    } catch (const std::exception& e) {
        (void)prmEngines::MsgError(e.what());
        return false;
    }
    return true;
}

// Rebuilds the toolbar from the seeds. An entry without a caption is left out unless it is a
// submenu, which may still be needed as a parent.
void TUsersRulesForm::Reload() {
    Toolbar.BeginUpdate();
    TTBRootItem& root = Toolbar.Items();
    root.Clear();
    for (TSeedItem* seed : OfferedSeeds()) {
        if (!UsersRules::AcceptSeed(seed)) continue;
        std::unique_ptr<TTBCustomItem> item;
        if (seed->SubMenu())
            item = std::make_unique<TTBXSubmenuItem>();
        else if (seed->Caption().empty())
            continue;
        else
            item = std::make_unique<TTBXItem>();
        item->SetName(EntryName(seed->Name()));
        item->SetCaption(prmLangs::_(seed->Caption()));
        // The link back to the seed, which OnSeedClick and UpdateMenuColors read.
        item->SetTagObject(seed);
        item->OnClick = [this](TTBCustomItem* Sender) { OnSeedClick(Sender); };
        // A parent is found only if it was added earlier, so parents have to come before their
        // children in the seeds' order; an entry whose parent is not found goes to the top level.
        TTBCustomItem* parent = seed->Parent().empty() ? nullptr : root.Find(EntryName(seed->Parent()));
        (parent != nullptr ? parent : static_cast<TTBCustomItem*>(&root))->Add(std::move(item));
    }
    // Done before EndUpdate, while the toolbar is still updating, so the colouring does not
    // trigger a rebuild of its own.
    UpdateMenuColors();
    Toolbar.EndUpdate();
}

void TUsersRulesForm::UpdateMenuColors() {
    // Reads the slot directly instead of calling Grants(), so colouring never creates an entry;
    // the size test covers an ID whose slot does not exist yet.
    const TvqeGrants* grants = FID > 0 && size_t(FID) < FGrants.size() ? FGrants[size_t(FID)].get() : nullptr;
    WalkItems(Toolbar.Items(), [grants](TTBCustomItem& Item) {
        if (const auto* seed = dynamic_cast<const TSeedItem*>(Item.TagObject()))
            Item.SetFontColor(UsersRules::SeedColor(seed, grants));
    });
    if (!Toolbar.Updating()) Toolbar.Rebuild();
}

TTBCustomItem* TUsersRulesForm::SeedEntry(const std::string& vSeedName) {
    return Toolbar.Items().Find(EntryName(vSeedName));
}

void TUsersRulesForm::OnSeedClick(TTBCustomItem* vItem) {
    auto* seed = vItem != nullptr ? dynamic_cast<TSeedItem*>(vItem->TagObject()) : nullptr;
    if (seed == nullptr) return;
    SelectedRuleLbl.SetCaption(prmLangs::_(seed->Caption()));
    // Only slUser seeds are decided by a user's grants, so for the others just the caption
    // changes.
    if (seed->SecurityLevel() == slUser) PermissionsGrid.LoadSeed(seed);
}

void TUsersRulesForm::PrivilegesGridRowChanged(Integer vRow) {
    // The row can be out of range, for example when the grid is empty or has no current row.
    if (vRow < 0 || vRow >= PrivilegesGrid.RowCount()) return;
    SelectedRuleLbl.SetCaption(PrivilegesGrid.TitleCol->ReadRowValue<std::string>(vRow));
    const std::string name = PrivilegesGrid.NameCol->ReadRowValue<std::string>(vRow);
    if (name.empty()) return;
    // The session's entries too: the document kinds' entries ask "Cards".
    PermissionsGrid.LoadPrivilege(name, OfferedSeeds(), [](TSeedPermissionsGrid*, TSeedItem* Seed) {
        return UsersRules::AcceptSeed(Seed);
    });
}

void TUsersRulesForm::FindEditChange() {
    if (!FindEdit.Text().empty()) (void)UsersListBox.Locate(FindEdit.Text(), true);
}

void TUsersRulesForm::FindEditKeyDown(Word& vKey) {
    // Enter moves the search on: it looks with false first and falls back to true, the way typing
    // looks, when that finds nothing.
    if (vKey != 13) return;
    if (!FindEdit.Text().empty() && !UsersListBox.Locate(FindEdit.Text(), false))
        (void)UsersListBox.Locate(FindEdit.Text(), true);
    // Zero marks the key as handled, so Enter in the search edit is not processed further.
    vKey = 0;
}
