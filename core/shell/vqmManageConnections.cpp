// The connection manager and its seed.

#include "core/shell/vqmManageConnections.h"

#include "core/shell/EditConnection.h"
#include "core/shell/vqmClasses.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesSession.h"
#include "framework/objects/prmClassesParams.h"

#include <algorithm>

// ---- TManageConnectionsForm --------------------------------------------------------------

TManageConnectionsForm::TManageConnectionsForm()
    : FConnectionsList(rtl::New<TprmListBox>()), FNewBtn(std::make_unique<TButton>()),
      FEditBtn(std::make_unique<TButton>()), FCloseBtn(std::make_unique<TButton>()),
      FCreateDBBtn(std::make_unique<TButton>()), FRebuildDBBtn(std::make_unique<TButton>()) {
    SetName("ManageConnectionsForm");
    SetCaption("الاتصالات");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetColor(clBtnFace);
    SetClientSize(420, 240);
    // Without an application object the form falls back to left to right. The same mode is used
    // again for the mirroring at the end.
    const TBiDiMode mode = Application() ? Application()->BiDiMode() : bdLeftToRight;
    SetBiDiMode(mode);

    FConnectionsList->SetName("ConnectionsList");
    FConnectionsList->SetParent(this);
    FConnectionsList->SetBounds(4, 4, 296, 232);
    vqeScreensLayout::PlaceButton(*FNewBtn, this, "NewBtn", "جديد", {308, 4, 416, 34});
    FNewBtn->OnClick = [this] { NewConnection(); };
    vqeScreensLayout::PlaceButton(*FEditBtn, this, "EditBtn", "تعديل", {308, 40, 416, 70});
    FEditBtn->SetDefault(true);
    FEditBtn->OnClick = [this] { EditSelected(); };
    vqeScreensLayout::PlaceButton(*FCreateDBBtn, this, "CreateDBBtn", "قاعدة بيانات جديدة", {308, 88, 416, 118});
    FCreateDBBtn->OnClick = [this] { RunDBAction("CreateDB"); };
    // Looked up once, while the form is built: an action registered or taken back while the
    // manager is open does not change the button.
    FCreateDBBtn->SetVisible(vqmClasses::DBSeeds()->Find("CreateDB") != nullptr);
    vqeScreensLayout::PlaceButton(*FRebuildDBBtn, this, "RebuildDBBtn", "اعادة بناء البيانات", {308, 124, 416, 154});
    FRebuildDBBtn->OnClick = [this] { RunDBAction("RebuildDB"); };
    FRebuildDBBtn->SetVisible(vqmClasses::DBSeeds()->Find("RebuildDB") != nullptr);
    vqeScreensLayout::PlaceButton(*FCloseBtn, this, "CloseBtn", "اغلاق", {308, 206, 416, 236});
    FCloseBtn->SetCancel(true);
    FCloseBtn->SetModalResult(mrCancel);

    // Needs the list box and the edit button in place, since it fills the one and enables or
    // disables the other. Mirroring comes last, when every control has its bounds.
    RefreshList(0);
    vqeScreensLayout::MirrorForReading(*this, mode);
}

TManageConnectionsForm::~TManageConnectionsForm() {
    // Called here because the controls still exist in this body; they are destroyed right after
    // it, before the base class's destructor runs.
    BeforeDestruction();
}

// Rebuilds the rows in the order of the recent connections, so a row's index is also its entry's
// index, which EditSelected relies on.
void TManageConnectionsForm::RefreshList(Integer vIndex) {
    TprmRecentItems* recents = prmEngines::RecentItems();
    FConnectionsList->Clear();
    for (Integer i = 0; i < recents->Count(); ++i) {
        const TprmRecentItem* entry = recents->Items(i);
        const std::string text =
            entry->Note().empty() ? entry->DisplayName() : entry->DisplayName() + " - " + entry->Note();
        FConnectionsList->Items()->Add(text, {}, i);
    }
    // With three entries, 5 chooses row 2 and -1 chooses row 0. The empty list is handled first,
    // because clamping to an upper bound of -1 below the lower bound 0 is undefined.
    FConnectionsList->SetItemIndex(recents->Count() == 0 ? -1 : std::clamp(vIndex, 0, recents->Count() - 1));
    FEditBtn->SetEnabled(recents->Count() > 0);
}

// A cancelled editor leaves the rows and the chosen one as they were.
void TManageConnectionsForm::NewConnection() {
    // The newest connection, if any, serves as the template.
    if (EditConnection::DoEditConnection(-1)) RefreshList(0);
}

void TManageConnectionsForm::EditSelected() {
    // Read before the editor opens, so the same row can be chosen again afterwards. The range
    // check covers -1, when no row is chosen, and an index past the end of the recent connections.
    const Integer index = FConnectionsList->ItemIndex();
    if (index < 0 || index >= prmEngines::RecentItems()->Count()) return;
    if (EditConnection::DoEditConnection(index)) RefreshList(index);
}

// "Internal" is true only when a session exists and is connected. An action that is not registered
// does nothing, and the list is still refreshed.
void TManageConnectionsForm::RunDBAction(const char* vKey) {
    const TprmSession* session = prmEngines::prmSession();
    // A user logged in already stays in his database; before log-in the
    // new database is the one logged in to.
    std::shared_ptr<IMiscParams> params =
        prmClasses::MakeParams({"Internal"}, {TValue::From(session != nullptr && session->Connected())});
    try {
        vqmClasses::DBSeeds()->ExecuteAction(vKey, params);
    } catch (const EAbort&) {
        // Ended silently: nothing to show.
    } catch (const std::exception& error) {
        prmEngines::MsgError(error.what());
    }
    // Reached after success, a silent abort and a reported error alike, so the rows match the
    // recent connections even if the action changed them before it failed. The first row becomes
    // the chosen one.
    RefreshList(0);
}

// ---- TManageConnectionsSeed --------------------------------------------------------------

TManageConnectionsSeed::TManageConnectionsSeed(std::string vName) : TSeedItem(std::move(vName)) {
    SetCaption("الاتصالات");
    SetSecurityLevel(slNone);
    SetOptions({doStayOnClose});
}

// Blocks until the manager closes. How it was closed is ignored and vResult keeps the caller's
// value.
void TManageConnectionsSeed::DoExecute(const std::shared_ptr<IMiscParams>& /*vParams*/, bool& /*vResult*/) {
    auto* form = TprmForm::CreateAs<TManageConnectionsForm>();
    (void)form->ShowModal();
}

// ---- the unit's routines -----------------------------------------------------------------

namespace vqmManageConnections {

// The name decides: when vSeeds already holds a seed called SeedName, nothing is added, so
// repeated calls leave one entry.
void RegisterSeed(TSeedItems* vSeeds) {
    if (vSeeds->Find(SeedName) == nullptr) TSeedItem::Create<TManageConnectionsSeed>(vSeeds, SeedName);
}

// Matches by class, not by name. It goes from the end because a deletion shifts the later items
// down: with matches at 1 and 2, deleting 2 first leaves 1 where it was.
void UnregisterSeed(TSeedItems* vSeeds) {
    for (Int64 i = vSeeds->Count() - 1; i >= 0; --i)
        if (dynamic_cast<TManageConnectionsSeed*>(vSeeds->Items(i)) != nullptr) vSeeds->Delete(i);
}

} // namespace vqmManageConnections
