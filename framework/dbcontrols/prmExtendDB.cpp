// The data form with side column and record buttons, of unit prmExtend.

#include "framework/dbcontrols/prmExtend.h"

#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/rtl/rtlThreads.h"

namespace {

constexpr Word VK_F3 = 0x72;
// Pixels, unlike the side widths, which are given in points.
constexpr Integer RecordButtonHeight = 26;

// Null when the application has no resource object; the buttons are then given a null image list.
TCustomImageList* AppIcons() {
    TprmAppResources* res = prmEngines::AppRes();
    return res ? res->Icons() : nullptr;
}

// The look the record buttons and the Close button share.
void SetRecordButton(TprmButton& vButton, const std::string& vIcon) {
    // Only the height changes here; position and width are passed back as they were, since docking
    // decides them later.
    vButton.SetBounds(vButton.Left(), vButton.Top(), vButton.Width(), RecordButtonHeight);
    vButton.SetHotColor(clHighlight);
    vButton.SetImages(AppIcons());
    if (TprmAppResources* res = prmEngines::AppRes()) vButton.SetImageIndex(res->GetIconIndex(vIcon));
}

} // namespace

// The excess replaces the default margin of 2, it is not added to it. If 100 points come to 133
// pixels, a column of 150 has an excess of 17: left to right gives {2, 1, 17, 1} and a button 131
// pixels wide. A column of 133 or less keeps 2 on both sides.
TTBXMargins prmExtend::RecordButtonMargins(Integer vPanelWidth, bool vRightToLeft) {
    const Integer excess = vPanelWidth - prmUtils::PointsToPixels(100);
    TTBXMargins margins{2, 1, 2, 1};
    if (excess >= 1) {
        if (vRightToLeft)
            margins.Left = excess;
        else
            margins.Right = excess;
    }
    return margins;
}

// ============================================================================
// Record buttons
// ============================================================================

void TprmDBButton::SetLook(std::string_view vMsgID, const std::string& vIcon) {
    SetCaption(prmLangs::_(vMsgID, true));
    // Sets the index alone: it points into the image list that SetRecordButton gave the button, so
    // that has to run first for the icon to show.
    if (TprmAppResources* res = prmEngines::AppRes()) SetImageIndex(res->GetIconIndex(vIcon));
}

void TprmDBButton::FollowReadOnly() {
    TprmDBForm* form = ParentDBForm();
    // Works one way: a button already hidden stays hidden, even if the form is no longer
    // read-only. To show it again, SetVisible must be called elsewhere.
    SetVisible(Visible() && !(form && form->ReadOnly()));
}

void TprmNewBtn::DoClick() {
    // The button changes no record itself; it hands the command to the form, and does nothing
    // outside a data form.
    if (TprmDBForm* form = ParentDBForm()) form->PostDBMessage(TprmDBForm::CM_DBNEW);
}

void TprmNewBtn::DoDBStateChanged(TprmDBState State) {
    FollowReadOnly();
    SetLook("prim->msgDBNew", "New");
    // A new record can be started only from browse, so a record being entered or edited is not
    // left by this button.
    SetEnabled(State == dbsBrowse);
}

void TprmEditBtn::DoClick() {
    TprmDBForm* form = ParentDBForm();
    if (!form) return;
    // The command is chosen from the form's state at the moment of the click, not from the caption
    // shown.
    form->PostDBMessage(form->DBState() == dbsBrowse ? TprmDBForm::CM_DBEDIT : TprmDBForm::CM_DBPOST);
}

void TprmEditBtn::DoDBStateChanged(TprmDBState State) {
    FollowReadOnly();
    if (State == dbsNew)
        SetLook("prim->msgDBPost", "Save");
    else
        SetLook("prim->msgDBEdit", "Edit");
    SetEnabled(State != dbsBrowse);
}

void TprmDeleteBtn::DoClick() {
    if (TprmDBForm* form = ParentDBForm()) form->PostDBMessage(TprmDBForm::CM_DBDELETE);
}

void TprmDeleteBtn::DoDBStateChanged(TprmDBState State) {
    FollowReadOnly();
    SetLook("prim->msgDBDelete", "Delete");
    SetEnabled(State == dbsBrowse);
}

// While a record is being edited, a click cancels the record and leaves the form open; leaving the
// form takes another click. A modal form gets a modal result instead of Close, so its caller
// receives mrCancel.
void TprmDBCloseBtn::DoClick() {
    TprmDBForm* form = ParentDBForm();
    if (!form) return;
    if (TprmDBStateHelper::IsEditing(form->DBState()))
        form->PostDBMessage(TprmDBForm::CM_DBCANCEL);
    else if (form->Modal())
        form->SetModalResult(mrCancel);
    else
        form->Close();
}

void TprmDBCloseBtn::DoDBStateChanged(TprmDBState State) {
    if (State == dbsBrowse)
        SetLook("prim->msgClose", "Close");
    else
        SetLook("prim->msgDBCancel", "Cancel");
}

// ============================================================================
// TExDBForm
// ============================================================================

TExDBForm::TExDBForm() = default;

TExDBForm::~TExDBForm() {
    // RebuildLinks queues a repaint under this form as owner; one still waiting would otherwise
    // run on a destroyed form.
    TThread::RemoveQueuedEvents(this);
    // Links go before their container, the buttons with their panel.
    FreeLinks(FLinksPage);
}

// Needs FAlignmentPanel to be set. The panel owns the button after Adopt, so the returned pointer
// is valid only until the panel frees its controls.
template <class T> T* TExDBForm::AddRecordButton(TTBXMargins vMargins, int vTabOrder, const std::string& vIcon) {
    const bool top = TopSidesControls();
    auto owned = std::make_unique<T>();
    T* button = owned.get();
    SetRecordButton(*button, vIcon);
    button->SetBiDiMode(FAlignmentPanel->BiDiMode());
    button->SetVisible(!ReadOnly());
    FAlignmentPanel->Adopt(std::move(owned), top ? alRight : alTop, vMargins);
    button->SetTabOrder(vTabOrder);
    return button;
}

void TExDBForm::DoCreateSidesControls(TprmPanel* vPanel) {
    TprmDBForm::DoCreateSidesControls(vPanel);
    const bool rtl = vPanel->UseRightToLeftAlignment();
    // Worked out once from the panel's width at this moment and shared by the three record
    // buttons.
    const TTBXMargins margins = prmExtend::RecordButtonMargins(vPanel->Width(), rtl);
    const bool top = TopSidesControls();
    const TAlign blockAlign = top ? alRight : alTop;

    FAlignmentPanelOwned = prmExtend::MakeAlignmentPanel(vPanel, blockAlign);
    FAlignmentPanel = FAlignmentPanelOwned.get();

    auto navigator = std::make_unique<TprmDBNavigator>();
    FDBNavigator = navigator.get();
    FDBNavigator->SetName("DBNavigator");
    FDBNavigator->SetCaption("");
    // Added before the buttons, so it takes the outermost place: topmost in a column, rightmost
    // when the controls lie along the top.
    FAlignmentPanel->Adopt(std::move(navigator), blockAlign, {1, 1, 1, 5});
    FDBNavigator->SetTabOrder(0);

    FNewBtn = AddRecordButton<TprmNewBtn>(margins, 1, "New");
    FNewBtn->SetName("_NewBtn");
    FEditBtn = AddRecordButton<TprmEditBtn>(margins, 2, "Edit");
    FEditBtn->SetName("_EditBtn");
    FDeleteBtn = AddRecordButton<TprmDeleteBtn>(margins, 3, "Delete");
    FDeleteBtn->SetName("_DeleteBtn");

    FLinksPageOwned = prmExtend::MakeLinksPage(vPanel, 4);
    FLinksPage = FLinksPageOwned.get();

    // Owned by the form and parented straight to vPanel, outside the stacking block, so it is
    // placed by SetAlign and not by a dock entry.
    FCloseBtn = std::make_unique<TprmDBCloseBtn>();
    FCloseBtn->SetName("_CloseBtn");
    SetRecordButton(*FCloseBtn, "Close");
    FCloseBtn->SetBiDiMode(vPanel->BiDiMode());
    FCloseBtn->SetVisible(!ReadOnly());
    FCloseBtn->SetParent(vPanel);
    FCloseBtn->SetTabOrder(10);
    FCloseBtn->SetAlign(top ? alLeft : alBottom);

    // The captions of browsing until the first state change.
    for (TprmDBButton* button : std::initializer_list<TprmDBButton*>{FNewBtn, FEditBtn, FDeleteBtn, FCloseBtn.get()})
        button->DBStateChanged(dbsBrowse);
}

TToolLink* TExDBForm::RegisterToolLink(const std::string& vCaption, TLinkClick vOnClick, Int64 vTag, bool vEnabled,
                                       const std::string& vImage, const std::string& vHint, TColor vColor) {
    // The link lasts until the next BuildLinks, which frees the links of this page. Links meant to
    // stay must therefore be registered from DoBuildLinks.
    return prmExtend::RegisterToolLink(*this, FLinksPage, vCaption, std::move(vOnClick), vTag, vEnabled, vImage, vHint,
                                       vColor);
}

TToolLink* TExDBForm::RegisterToolLink(const std::string& vCaption, TLinkClick vOnClick, TObject* vData, bool vEnabled,
                                       const std::string& vImage, const std::string& vHint, TColor vColor) {
    return prmExtend::RegisterToolLink(*this, FLinksPage, vCaption, std::move(vOnClick), vData, vEnabled, vImage, vHint,
                                       vColor);
}

TToolLink* TExDBForm::RegisterToolLink(const std::string& vCaption, TPopupMenu* vPopupMenu, Int64 vTag, bool vEnabled,
                                       const std::string& vImage, const std::string& vHint, TColor vColor) {
    return prmExtend::RegisterPopupLink(*this, FLinksPage, vCaption, vPopupMenu, vTag, vEnabled, vImage, vHint, vColor);
}

TTBXLabel* TExDBForm::RegisterToolLabel(const std::string& vCaption, bool vCheck) {
    // Callers that pass a condition must expect null.
    if (!vCheck) return nullptr;
    return prmExtend::RegisterToolLabel(*this, FLinksPage, vCaption);
}

// Calls made during start-up or before the links page exists are dropped; DoStartUp makes the call
// that fills the page. State is passed in so that the links match the state being entered.
void TExDBForm::BuildLinks(TprmDBState State) {
    if (Starting() || !DoUseDBControls() || FLinksPage == nullptr) return;
    prmExtend::RebuildLinks(*this, FLinksPage, this, [this, State] {
        // The find link is disabled, not left out, outside browse, so the links below it keep
        // their places.
        if (DBInfo().FindEditClass) {
            RegisterToolLabel(std::string(OptionsLabelCaption));
            RegisterToolLink(
                std::string(FindLinkCaption), [this](TToolLink*) { FindRecord(); }, Int64(0), State == dbsBrowse);
        }
        DoBuildLinks(State);
    });
}

void TExDBForm::FindRecord() {
    const Int64 id = DoFind();
    // An id of 0 means nothing was found, and the current record stays.
    if (id != 0) SetID(id);
}

void TExDBForm::KeyDown(Word& Key, TShiftState Shift) {
    // Shift, Ctrl or Alt with F3 goes to the base class, as does F3 without a find class.
    if (Key == VK_F3 && Shift.Empty() && DBInfo().FindEditClass) {
        FindRecord();
        // Zero marks the key as handled.
        Key = 0;
        return;
    }
    TprmDBForm::KeyDown(Key, Shift);
}

void TExDBForm::DoUpdateDBNavigator(Int64 vID) {
    if (!FDBNavigator) return;
    // No record shows as an empty field, not as the number 0.
    if (vID == 0)
        FDBNavigator->SetText("");
    else
        FDBNavigator->SetAsInteger(vID);
}

void TExDBForm::DoParamsUpdated() {
    TprmDBForm::DoParamsUpdated();
    BuildLinks(DBState());
}

void TExDBForm::DoLanguageChanged(const TprmLanguageInfo& Info) {
    TprmDBForm::DoLanguageChanged(Info);
    // Buttons take their captions in their state handlers and links when they are built, so both
    // are run again for the unchanged state to pick up the new language.
    HitDBControlsState(DBState());
    BuildLinks(DBState());
}

void TExDBForm::DoStartUp() {
    TprmDBForm::DoStartUp();
    BuildLinks(DBState());
}

void TExDBForm::DoUpdateSecurity(TPrivileges* vPrivileges) {
    TprmDBForm::DoUpdateSecurity(vPrivileges);
    if (FDBNavigator) FDBNavigator->SetEnabled(CanNavigate());
}

void TExDBForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TprmDBForm::DoDBStateChanged(OldState, NewState);
    BuildLinks(NewState);
}

void TExDBForm::DoLoadID(Int64 vID) {
    TprmDBForm::DoLoadID(vID);
    // Runs after the base has loaded the record, and also for id 0, which clears the navigator's
    // text.
    DoUpdateDBNavigator(vID);
}
