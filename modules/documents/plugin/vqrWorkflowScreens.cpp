/*
 * Builds the workflow screens: the cards for stages and signs, the stages table, the routes of a
 * document type with their two dialogs, the tracking list and the list of finished documents. On
 * the routes screen the selected type drives the rest: selecting it reads its routes, and the edit
 * dialogs are followed by a fresh read. The two document lists gather their filters into
 * parameters for the grid, and pass a row's state to the shared state manager with a callback that
 * reloads the list. The tracking list also runs timers and keeps some filters in the user's
 * options, so the order of steps in its constructor and destructor matters.
 */
#include "modules/documents/plugin/vqrWorkflowScreens.h"

#include "modules/documents/plugin/vqrPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include <cmath>

namespace {

constexpr Word cWorkflowReturnKey = 0x0D;
constexpr Word cWorkflowRefreshKey = 0x74; // F5

void WorkflowFrame(TCustomForm& vForm, const char* vName, const char* vCaption, Integer vWidth, Integer vHeight) {
    vForm.SetName(vName);
    vForm.SetCaption(vCaption);
    // Set before the constructors hand BiDiMode() to MirrorForReading; without an application
    // object the form keeps its own direction.
    if (Application() != nullptr) vForm.SetBiDiMode(Application()->BiDiMode());
    vForm.SetClientSize(vWidth, vHeight);
}

void PlaceWorkflowGrid(TvqrDocWorkflowGrid& vGrid, TWinControl* vParent, Integer vTop, Integer vWidth,
                       Integer vHeight) {
    vGrid.SetName("DwfGrid");
    vGrid.SetParent(vParent);
    vGrid.SetCaption("الوثائق");
    // The callers pass a top and height that add up to the form's client height: 130 + 470 = 600
    // for the tracking list and 40 + 520 = 560 for the finished one. A change to one of these
    // numbers needs the others changed with it.
    vGrid.SetBounds(0, vTop, vWidth, vHeight);
    vGrid.SetAlign(alBottom);
}

// Shared by both document lists, so that they declare the same two privilege names. A null list is
// accepted and left alone.
void DeclareWorkflowPrivileges(TCustomPrivileges* vPrivileges) {
    if (vPrivileges == nullptr) return;
    (void)vPrivileges->ForceName("Supervisor");
    (void)vPrivileges->ForceName("Properties");
}

// The row's state to the state manager, with a callback that reads the list again.
void ManageRowState(TvqrDocWorkflowGrid& vGrid, const std::function<void()>& vReload) {
    const TDocStateInfo info = vGrid.ActiveStateInfo();
    // A RefID of 0 is taken as no document, so Enter or a double click without one does nothing.
    // Past this point the reload is left to the manager through the callback; this function does
    // not read the list itself.
    if (info.RefID == 0) return;
    (void)vqrManageStates().Manage(info, vReload);
}


} // namespace

// ---------------------------------------------------------------- stages card

TArcStagesCardForm::TArcStagesCardForm() {
    WorkflowFrame(*this, "ArcStagesCardForm", "المراحل", 440, 110);
    vqrPlace::Labelled(NameEdit, this, "NameEdit", "AcsName", "الاسم", 8, 0, 420);
    vqrPlace::Labelled(IsFinalStageChk, this, "IsFinalStageChk", "AcsIsFinal", "مرحلة نهائية", 8, 1, 420);
    vqrPlace::Labelled(ColorComboBox, this, "ColorComboBox", "AcsColor", "اللون", 8, 2, 420);
    // Both the default and the custom colour start as black, so the box has a defined colour
    // before a record is shown.
    ColorComboBox.SetDefaultColor(clBlack);
    ColorComboBox.SetCustomColor(clBlack);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TArcStagesCardForm::~TArcStagesCardForm() {
    BeforeDestruction();
    vqrPlace::Detach({&NameEdit, &IsFinalStageChk, &ColorComboBox});
}

void TArcStagesCardForm::InitDBInfo(TprmDBInfo& Info) {
    Info.TableName = "ArcStages";
    Info.IDField = "AcsID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    // The factory captures nothing and makes a new lookup edit at each call, while the two control
    // pointers above point into this form and live no longer than it does.
    Info.FindEditClass = []() -> std::unique_ptr<TprmLookupEdit> { return std::make_unique<TvqrArcStagesEdit>(); };
}

// ---------------------------------------------------------------- stages table

TArcStagesTblForm::TArcStagesTblForm()
    : FArcStagesGrid(rtl::New<TvqrArcStagesTable>()), ArcStagesGrid(*FArcStagesGrid) {
    WorkflowFrame(*this, "ArcStagesTblForm", "مراحل الوثائق", 420, 480);
    // The grid is owned by FArcStagesGrid, and the public reference is bound to that same object.
    ArcStagesGrid.SetName("ArcStagesGrid");
    ArcStagesGrid.SetParent(this);
    ArcStagesGrid.SetAlign(alClient);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TArcStagesTblForm::~TArcStagesTblForm() {
    BeforeDestruction();
    // The grid is this form's single control, so clearing its parent does the work that Detach
    // does elsewhere: the grid is destroyed before the base form, which must not keep it as a
    // child.
    ArcStagesGrid.SetParent(nullptr);
}

void TArcStagesTblForm::DoStartUp() {
    TvqeForm::DoStartUp();
    // The rows are read after the base has started up; the constructor only places the grid.
    ArcStagesGrid.ReadGrid();
}

// ---------------------------------------------------------------- signs card

TAcsSignsForm::TAcsSignsForm() {
    WorkflowFrame(*this, "AcsSignsForm", "علامات المراحل", 440, 140);
    vqrPlace::Labelled(NameEdit, this, "NameEdit", "AcssName", "الاسم", 8, 0, 420);
    vqrPlace::Labelled(ColorComboBox, this, "ColorComboBox", "AcssColor", "اللون", 8, 1, 420);
    // The two check boxes share row 2: the first covers 8 to 208, and the second starts at 228
    // after a gap of 20.
    vqrPlace::Labelled(AcssIsCancelChk, this, "AcssIsCancelChk", "AcssIsDeny", "علامة رفض", 8, 2, 200);
    vqrPlace::Labelled(AcssIsApproveChk, this, "AcssIsApproveChk", "AcssIsApprove", "علامة قبول", 228, 2, 200);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TAcsSignsForm::~TAcsSignsForm() {
    BeforeDestruction();
    vqrPlace::Detach({&NameEdit, &ColorComboBox, &AcssIsCancelChk, &AcssIsApproveChk});
}

void TAcsSignsForm::InitDBInfo(TprmDBInfo& Info) {
    Info.TableName = "AcsSigns";
    Info.IDField = "AcssID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.FindEditClass = []() -> std::unique_ptr<TprmLookupEdit> { return std::make_unique<TvqrAcsSignsEdit>(); };
}

// A sign may deny, approve or do neither, but not both. The first argument is the failing
// condition, so with both boxes ticked the post gets an error tied to the deny box; with one or
// none ticked this check passes.
void TAcsSignsForm::InitPostValidators() {
    TvqrDBForm::InitPostValidators();
    (void)TprmValidateItem::Create(AcssIsCancelChk.Checked() && AcssIsApproveChk.Checked(),
                                   prmLangs::_(std::string(MsgDenyOrApprove)), vkError, &AcssIsCancelChk);
}

// ---------------------------------------------------------------- document type routes

namespace {

// Opens another screen by its seed name, so the name given must match a registered seed. Without a
// session or its capsules the click does nothing, and the result of the call is not used.
void RunWorkflowSeed(const char* vName) {
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Capsules() != nullptr)
        (void)session->Capsules()->Execute(vName);
}

} // namespace

TEditDocTypeStagesForm::TEditDocTypeStagesForm() : FDtsGrid(rtl::New<TvqrDctStagesGrid>()), DtsGrid(*FDtsGrid) {
    WorkflowFrame(*this, "EditDocTypeStagesForm", "تعديل المراحل", 420, 420);
    vqrPlace::Labelled(DocTypeEdit, this, "DocTypeEdit", nullptr, "النوع", 8, 0, 400);
    // The type is shown for information; the dialog edits the stages of the type it was opened
    // for.
    DocTypeEdit.SetReadOnly(true);
    DtsGrid.SetName("DtsGrid");
    DtsGrid.SetParent(this);
    DtsGrid.SetCaption("المراحل");
    DtsGrid.SetBounds(0, 40, 420, 340);
    vqrPlace::Labelled(OKBtn, this, "OKBtn", nullptr, "موافق", 220, 13, 90);
    // The button only closes the dialog with mrOk. EditDocTypeStages writes the grid after that,
    // so cancelling leaves the stored stages untouched.
    OKBtn.SetModalResult(mrOk);
    vqrPlace::Labelled(CloseBtn, this, "CloseBtn", nullptr, "إلغاء", 320, 13, 90);
    CloseBtn.SetModalResult(mrCancel);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditDocTypeStagesForm::~TEditDocTypeStagesForm() {
    BeforeDestruction();
    vqrPlace::Detach({&DocTypeEdit, &DtsGrid, &OKBtn, &CloseBtn});
}

TDocTypeRoutesForm::TDocTypeRoutesForm()
    : FDtrGrid(rtl::New<TWkfDblClick<TvqrDctRoutesGrid>>()),
      FDocTypesListBox(rtl::New<TWkfDblClick<TvqrDocTypesListBox>>()),
      DtrGrid(*FDtrGrid), DocTypesListBox(*FDocTypesListBox) {
    WorkflowFrame(*this, "DocTypeRoutesForm", "مسارات الوثائق", 980, 560);
    DocTypesListBox.SetName("DocTypesListBox");
    DocTypesListBox.SetParent(this);
    DocTypesListBox.SetCaption("انواع الوثائق");
    DocTypesListBox.SetBounds(760, 0, 220, 470);
    vqrPlace::Labelled(FindEdit, this, "FindEdit", nullptr, "بحث", 760, 16, 220);
    DtrGrid.SetName("DtrGrid");
    DtrGrid.SetParent(this);
    DtrGrid.SetCaption("المسار");
    // Routes are not edited in the cells. The grid selects whole rows, and a change goes through
    // the route dialog.
    DtrGrid.SetReadOnly(true);
    DtrGrid.SetRowSelect(true);
    DtrGrid.SetBounds(0, 0, 750, 500);
    vqrPlace::Labelled(EditDtsBtn, this, "EditDtsBtn", nullptr, "تعديل المراحل", 8, 17, 120);
    vqrPlace::Labelled(EditDtrBtn, this, "EditDtrBtn", nullptr, "تعديل المسار", 134, 17, 120);
    vqrPlace::Labelled(ManageDocTypesBtn, this, "ManageDocTypesBtn", nullptr, "انواع الوثائق", 260, 17, 120);
    vqrPlace::Labelled(ArcStagesTblBtn, this, "ArcStagesTblBtn", nullptr, "جدول المراحل", 386, 17, 120);
    vqrPlace::Labelled(AcsSignsBtn, this, "AcsSignsBtn", nullptr, "العلامات", 512, 17, 120);
    // Selecting a type is what fills the routes grid, so code that changes the selection need not
    // read the routes itself.
    DocTypesListBox.OnChanged = [this](TprmCustomListBox*) { ReadRoutes(); };
    FindEdit.OnChange = [this] { DocTypesListBox.SetFindText(FindEdit.Text()); };
    EditDtsBtn.OnClick = [this] { EditStages(); };
    EditDtrBtn.OnClick = [this] { EditRoute(); };
    // The double-click hook is set through the owning pointers, because it belongs to the
    // TWkfDblClick type they were created with. Both hooks end in the same methods as the buttons.
    FDocTypesListBox->OnDblClickProc = [this] { EditStages(); };
    FDtrGrid->OnDblClickProc = [this] { EditRoute(); };
    // These three handlers capture nothing of the form, so they have no reference to it that could
    // go stale.
    ManageDocTypesBtn.OnClick = [] { RunWorkflowSeed("ManageDocTypes"); };
    ArcStagesTblBtn.OnClick = [] { RunWorkflowSeed("ArcStagesTbl"); };
    AcsSignsBtn.OnClick = [] { RunWorkflowSeed("AcsSigns"); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TDocTypeRoutesForm::~TDocTypeRoutesForm() {
    BeforeDestruction();
    // Cleared before Detach, so that taking the list and the search edit off the form cannot call
    // ReadRoutes or SetFindText on a form that is going away.
    DocTypesListBox.OnChanged = nullptr;
    FindEdit.OnChange = nullptr;
    FDocTypesListBox->OnDblClickProc = nullptr;
    FDtrGrid->OnDblClickProc = nullptr;
    vqrPlace::Detach({&DocTypesListBox, &FindEdit, &DtrGrid, &EditDtsBtn, &EditDtrBtn, &ManageDocTypesBtn,
                      &ArcStagesTblBtn, &AcsSignsBtn});
}

void TDocTypeRoutesForm::DoStartUp() {
    TvqrForm::DoStartUp();
    // Hiding the buttons is not the whole protection: a double click or Enter reaches EditStages
    // and EditRoute without them, so both methods test the privilege again.
    EditDtsBtn.SetVisible(IsAllow("Update"));
    EditDtrBtn.SetVisible(IsAllow("Update"));
    DocTypesListBox.Reload();
}

void TDocTypeRoutesForm::DoParamsChanged() {
    TvqrForm::DoParamsChanged();
    DocTypesListBox.Reload();
}

Integer TDocTypeRoutesForm::DocType() const {
    // With nothing selected the index is negative and the type is 0, the value that EditStages and
    // EditRoute take as no type.
    return DocTypesListBox.ItemIndex() >= 0 ? DocTypesListBox.SelectedTag() : 0;
}

void TDocTypeRoutesForm::ReadRoutes() {
    const Integer type = DocType();
    // The name is read only for a valid index; otherwise it stays empty and the caption shows no
    // type.
    const std::string name =
        DocTypesListBox.ItemIndex() >= 0 ? DocTypesListBox.Items()->Items(DocTypesListBox.ItemIndex())->Name() : "";
    // For a type named Letters the part in brackets becomes "Letters{$t-}": the suffix is joined
    // to the name and not to the translated title.
    DtrGrid.SetCaption(rtl::Format("%s [ %s ]", {prmLangs::_(std::string(MsgDocRouter)), name + "{$t-}"}));
    // Called even without a selection, then with type 0, so that the grid does not stay on the
    // type selected before.
    DtrGrid.ReadGrid(type, nullptr);
}

void TDocTypeRoutesForm::EditStages() {
    if (!IsAllow("Update") || DocType() == 0) return;
    // The routes are read again only when the stages were written; a cancelled dialog leaves the
    // grid as it was.
    if (EditDocTypeStages(DocType())) ReadRoutes();
}

bool TDocTypeRoutesForm::EditDocTypeStages(Integer vDocType) {
    TEditDocTypeStagesForm* form = TprmForm::CreateModal<TEditDocTypeStagesForm>();
    // Frees the dialog on every way out, also when reading or writing the grid throws.
    struct TFree {
        TCustomForm* Form;
        ~TFree() {
            if (Application() != nullptr) Application()->FreeForm(Form);
        }
    } free{form};
    form->DocTypeEdit.SetText(std::to_string(vDocType));
    // Filled before the dialog is shown, with the stages of the same type that the write below
    // uses.
    form->DtsGrid.ReadGrid(vDocType, nullptr);
    if (form->ShowModal() != mrOk) return false;
    // The write happens after the dialog has closed but before the guard frees it, while the grid
    // still holds the user's rows.
    form->DtsGrid.WriteGrid(vDocType, nullptr);
    return true;
}

void TDocTypeRoutesForm::EditRoute() {
    if (!IsAllow("Update")) return;
    // Must come before the columns are read: ActiveNumber and ActiveTag answer for the active row,
    // which this call sets to the one under the cursor.
    DtrGrid.ActivateCurrentRow();
    const Integer type = DocType();
    const Integer stage = DtrGrid.Columns()->ActiveNumber();
    // A stage of 0 means there is no row to edit. The row's tag, passed on as the route's ID, is
    // not tested, so a stage whose tag is 0 still opens the dialog.
    if (type == 0 || stage == 0) return;
    (void)EditDocTypeRoutes(type, stage, DtrGrid.Columns()->ActiveTag());
    // Read again however the dialog was closed. The dialog is a card that posts its own record, so
    // its modal result does not tell whether something changed.
    ReadRoutes();
}

void TDocTypeRoutesForm::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == cWorkflowReturnKey) {
        // Zeroing the key marks it as handled, and the base form does not get it. No focus test is
        // made here, unlike in the two document lists.
        Key = 0;
        EditRoute();
        return;
    }
    TvqrForm::KeyDown(Key, Shift);
}

bool TDocTypeRoutesForm::EditDocTypeRoutes(Integer vDocType, Integer vStage, Int64 vRoute) {
    TEditDocTypeRoutesForm* form = TprmForm::CreateModal<TEditDocTypeRoutesForm>();
    struct TFree {
        TCustomForm* Form;
        ~TFree() {
            if (Application() != nullptr) Application()->FreeForm(Form);
        }
    } free{form};
    // Names and values pair up by position. They have to be set before ShowModal, because the
    // dialog takes its type and stage from them in DoParamsChanged.
    form->UpdateParams({"ID", "DocType", "Stage"},
                       {TValue::From<Int64>(vRoute), TValue::From<Integer>(vDocType), TValue::From<Integer>(vStage)});
    (void)form->ShowModal();
    // True says that the dialog was shown, not that a route was saved.
    return true;
}

// ---------------------------------------------------------------- route dialog

TEditDocTypeRoutesForm::TEditDocTypeRoutesForm() : FDraGrid(rtl::New<TvqrDurStatesGrid>()), DraGrid(*FDraGrid) {
    WorkflowFrame(*this, "EditDocTypeRoutesForm", "تعديل مرحلة", 560, 440);
    vqrPlace::Labelled(DocTypeEdit, this, "DocTypeEdit", "DtrType", "النوع", 8, 0, 540);
    // Type and stage identify the route and come from the caller, so neither can be changed here.
    // A new record gets them in DoDBStateChanged.
    DocTypeEdit.SetReadOnly(true);
    vqrPlace::Labelled(StageEdit, this, "StageEdit", "DtrStage", "مرحلة", 8, 1, 540);
    StageEdit.SetReadOnly(true);
    vqrPlace::Labelled(StageUserEdit, this, "StageUserEdit", "DtrUsers", "تظهر عند", 8, 2, 540);
    vqrPlace::Labelled(DscGroupsEdit, this, "DscGroupsEdit", "DtrDscGroup", "الواصفات", 8, 3, 540);
    // The two boxes share row 4 and together span the width of the edits: 8 + 270 = 278, a gap of
    // 8, then 286 + 262 = 548, the same right edge as 8 + 540.
    vqrPlace::Labelled(UserDocsChk, this, "UserDocsChk", "DtrIsUserDocs", "لكل مستخدم وثائقه الخاصة", 8, 4, 270);
    vqrPlace::Labelled(UseDepartmentChk, this, "UseDepartmentChk", "DtrUseDepartment", "استخدام القسم", 286, 4, 262);
    DraGrid.SetName("DraGrid");
    DraGrid.SetParent(this);
    DraGrid.SetCaption("العمليات");
    DraGrid.SetAllowMoveRows(true);
    // 160 + 280 = 440, the client height, so the bounds agree with the bottom alignment.
    DraGrid.SetBounds(0, 160, 560, 280);
    DraGrid.SetAlign(alBottom);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditDocTypeRoutesForm::~TEditDocTypeRoutesForm() {
    BeforeDestruction();
    vqrPlace::Detach({&DocTypeEdit, &StageEdit, &StageUserEdit, &DscGroupsEdit, &UserDocsChk, &UseDepartmentChk,
                      &DraGrid});
}

void TEditDocTypeRoutesForm::InitDBInfo(TprmDBInfo& Info) {
    Info.TableName = "DctRoutes";
    Info.IDField = "DtrID";
    // The first field the user can change, since the two above it are read-only. No name edit or
    // find class is set, as a route is reached through its type and stage.
    Info.DefaultControl = &StageUserEdit;
}

// Keeps the type and stage that the rest of the card works with: the select, the navigation and
// the filling of a new record all read FDocType and FStage.
void TEditDocTypeRoutesForm::DoParamsChanged() {
    TvqrDBForm::DoParamsChanged();
    FDocType = static_cast<Integer>(prmClasses::ParamAsInt64(Params()->ItemOfName("DocType")));
    FStage = static_cast<Integer>(prmClasses::ParamAsInt64(Params()->ItemOfName("Stage")));
    // The type goes in before the stage, so that the edit knows which type's stages it works on
    // when it gets the value.
    StageEdit.DocType = FDocType;
    StageEdit.SetData(FStage);
    // The two columns are reached through pointers that may be null, hence the tests. They get the
    // type so that the states and actions offered match the route being edited.
    if (DraGrid.DrsStateCol != nullptr) DraGrid.DrsStateCol->DocType = FDocType;
    if (DraGrid.DrsActionGuidCol != nullptr) DraGrid.DrsActionGuidCol->SetDocType(FDocType);
}

// Adds the type and stage to the base's conditions, on a copy because the gather is const. For
// type 3 and stage 5 the card selects rows with DtrType = 3 and DtrStage = 5, whatever else the
// gather asks for.
TSQLText TEditDocTypeRoutesForm::MakeSelectSQL(const TSQLGather& Gather) {
    TSQLGather gather = Gather;
    gather.FilterNumber(TSQLName("DtrType"), Int64(FDocType), "=");
    gather.FilterNumber(TSQLName("DtrStage"), Int64(FStage), "=");
    return TvqrDBForm::MakeSelectSQL(gather);
}

// Navigation gets the same two conditions as the select. If they differed, it could step to
// another type's route, which the select would then not return.
void TEditDocTypeRoutesForm::DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) {
    TvqrDBForm::DoGatherIDSQL(Gather, Way);
    Gather.FilterNumber(TSQLName("DtrType"), Int64(FDocType), "=");
    Gather.FilterNumber(TSQLName("DtrStage"), Int64(FStage), "=");
}

void TEditDocTypeRoutesForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqrDBForm::DoDBStateChanged(OldState, NewState);
    // Only a new record needs this. Both edits are read-only, so the user could not fill them, and
    // without these values the route would belong to no type or stage. It follows the base's own
    // handling of the state change.
    if (NewState != dbsNew) return;
    DocTypeEdit.SetData(FDocType);
    StageEdit.SetData(FStage);
}

// A route without a stage is refused with an error tied to the stage edit. The grid then adds the
// checks for its own rows, so one post validates the route and its operations together.
void TEditDocTypeRoutesForm::InitPostValidators() {
    TvqrDBForm::InitPostValidators();
    (void)TprmValidateItem::Create(StageEdit.Data() == 0, prmLangs::_(std::string(MsgNoStage)), vkError, &StageEdit);
    DraGrid.InitPostValidators();
}

// ---------------------------------------------------------------- tracking list

TDocWorkflowForm::TDocWorkflowForm()
    : FDwfGrid(rtl::New<TWkfDblClick<TvqrDocWorkflowGrid>>()), DwfGrid(*FDwfGrid), FReloadWait(ReloadTimer),
      FAutoRefreshWait(AutoRefreshTimer), FTimers(FReloadWait, FAutoRefreshWait) {
    WorkflowFrame(*this, "DocWorkflowForm", "تتبع الوثائق", 980, 600);
    // Locked while the form is built: setting defaults and restoring options changes the controls,
    // and Reload returns at once as long as the lock is on.
    FTimers.Locked = true;
    ReloadTimer.SetEnabled(false);
    AutoRefreshTimer.SetEnabled(false);
    // The timers only report that they fired. FTimers decides what follows and gets back to this
    // form through OnReload and AutoRefreshText.
    ReloadTimer.OnTimer = [this] { FTimers.ReloadFired(); };
    AutoRefreshTimer.OnTimer = [this] { FTimers.AutoRefreshFired(); };
    FTimers.OnReload = [this] { Reload(); };
    FTimers.AutoRefreshText = [this] { return AutoRefreshEdit.Text(); };

    constexpr Integer width = 310;
    vqrPlace::Labelled(DocTypesEdit, this, "DocTypesEdit", nullptr, "النوع", 8, 0, width);
    vqrPlace::Labelled(UsersEdit, this, "UsersEdit", nullptr, "المستخدم", 8, 1, width);
    vqrPlace::Labelled(MunEdit, this, "MunEdit", nullptr, "المستند", 8, 2, width);
    vqrPlace::Labelled(ArcStageEdit, this, "ArcStageEdit", nullptr, "المرحلة", 330, 0, width);
    vqrPlace::Labelled(FromDateEdit, this, "FromDateEdit", nullptr, "من تاريخ", 330, 1, width);
    vqrPlace::Labelled(ToDateEdit, this, "ToDateEdit", nullptr, "الى تاريخ", 330, 2, width);
    vqrPlace::Labelled(NoFinalStagesChk, this, "NoFinalStagesChk", nullptr, "عدم اظهار الوثائق المنتهية", 652, 0, 320);
    // The default for a list without a logged-in user; otherwise RestoreOptions replaces it with
    // the stored choice.
    NoFinalStagesChk.SetChecked(true);
    vqrPlace::Labelled(TodayStagesChk, this, "TodayStagesChk", nullptr, "فقط مراحل اليوم", 652, 1, 320);
    vqrPlace::Labelled(FindEdit, this, "FindEdit", nullptr, "بحث", 652, 2, 320);
    vqrPlace::Labelled(AutoRefreshEdit, this, "AutoRefreshEdit", nullptr, "تحديث تلقائي(د)", 652, 3, 200);
    vqrPlace::Labelled(RefreshLbl, this, "RefreshLbl", nullptr, "تحديث F5", 8, 3, 150);
    vqrPlace::Labelled(FinalDocWorkflowLbl, this, "FinalDocWorkflowLbl", nullptr, "الوثائق المنتهيه", 170, 3, 150);
    PlaceWorkflowGrid(DwfGrid, this, 130, 980, 470);
    FDwfGrid->OnDblClickProc = [this] { ManageState(); };

    // The lookup edits report through OnDataChanged, and the text and date edits below through
    // OnChange, hence two loops. The casts give each list one common pointer type. A filter change
    // calls HitTimer and does not read the list directly, unlike the refresh label and F5.
    for (TprmDataEdit* edit : {static_cast<TprmDataEdit*>(&DocTypesEdit), static_cast<TprmDataEdit*>(&UsersEdit),
                               static_cast<TprmDataEdit*>(&MunEdit), static_cast<TprmDataEdit*>(&ArcStageEdit)})
        edit->OnDataChanged = [this] { HitTimer(); };
    for (TEdit* edit : {static_cast<TEdit*>(&FromDateEdit), static_cast<TEdit*>(&ToDateEdit),
                        static_cast<TEdit*>(&FindEdit), static_cast<TEdit*>(&AutoRefreshEdit)})
        edit->OnChange = [this] { HitTimer(); };
    NoFinalStagesChk.OnChange = [this] { HitTimer(); };
    TodayStagesChk.OnChange = [this] { HitTimer(); };
    RefreshLbl.OnClick = [this] { Reload(); };
    FinalDocWorkflowLbl.OnClick = [] {
        if (TvqeSession* session = vqeSession(); session != nullptr && session->Capsules() != nullptr)
            (void)session->Capsules()->Execute("FinalDocWorkflow");
    };

    // The order matters: the options are restored under the lock, the lock is then released, and
    // one HitTimer asks for the first load with the restored filters. Unlocking earlier would let
    // the restored values start loads of their own.
    RestoreOptions();
    FTimers.Locked = false;
    HitTimer();
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TDocWorkflowForm::~TDocWorkflowForm() {
    BeforeDestruction();
    // The timers stop first and lose their handlers, so that no tick can reach the form while it
    // is being taken apart.
    ReloadTimer.SetEnabled(false);
    AutoRefreshTimer.SetEnabled(false);
    ReloadTimer.OnTimer = nullptr;
    AutoRefreshTimer.OnTimer = nullptr;
    FDwfGrid->OnDblClickProc = nullptr;
    // Saved before the controls are detached, while they still hold the user's values. An
    // exception leaving a destructor would end the program, so a failed save is logged and the
    // teardown goes on.
    try {
        SaveOptions();
    } catch (const std::exception& error) {
        prmClasses::LogErr(std::string("Cannot save the workflow list's options: ") + error.what());
    }
    // The same two groups as in the constructor. A filter added there needs its handler cleared
    // here and its place in the Detach list.
    for (TprmDataEdit* edit : {static_cast<TprmDataEdit*>(&DocTypesEdit), static_cast<TprmDataEdit*>(&UsersEdit),
                               static_cast<TprmDataEdit*>(&MunEdit), static_cast<TprmDataEdit*>(&ArcStageEdit)})
        edit->OnDataChanged = nullptr;
    for (TEdit* edit : {static_cast<TEdit*>(&FromDateEdit), static_cast<TEdit*>(&ToDateEdit),
                        static_cast<TEdit*>(&FindEdit), static_cast<TEdit*>(&AutoRefreshEdit)})
        edit->OnChange = nullptr;
    NoFinalStagesChk.OnChange = nullptr;
    TodayStagesChk.OnChange = nullptr;
    vqrPlace::Detach({&DocTypesEdit, &UsersEdit, &MunEdit, &ArcStageEdit, &FromDateEdit, &ToDateEdit,
                      &NoFinalStagesChk, &TodayStagesChk, &FindEdit, &AutoRefreshEdit, &RefreshLbl,
                      &FinalDocWorkflowLbl, &DwfGrid});
}

// Runs once, from the constructor, under the timer lock. Without a logged-in user the
// constructor's defaults stay in force.
void TDocWorkflowForm::RestoreOptions() {
    TvqeSession* session = vqeSession();
    const TUserItem* user = session != nullptr ? session->LoginUser() : nullptr;
    // Only an administrator sees the user filter; for others, and without a user, it is hidden.
    UsersEdit.SetVisible(user != nullptr && user->IsAdmin);
    if (user == nullptr) return;
    TvqeUserOptions& options = session->UserOptions();
    // An option that was never stored counts as true here, so finished documents stay hidden until
    // the user chooses otherwise.
    NoFinalStagesChk.SetChecked(options.GetAsBooleanDef(OptNoFinalStages, true));
    TodayStagesChk.SetChecked(options.GetAsBoolean(OptTodayStages));
    AutoRefreshEdit.SetText(options.GetAsString(OptAutoRefresh));
    // The date is stored as a whole number of days, with 0 standing for no date; the edit is then
    // left as it is.
    if (const Integer day = options.GetAsInteger(OptFromDate); day != 0) FromDateEdit.SetAsDate(TDateTime(day));
}

// Stores the same four options that RestoreOptions reads. The other filters, such as the end date
// and the search text, are not kept.
void TDocWorkflowForm::SaveOptions() {
    TvqeSession* session = vqeSession();
    // This runs from the destructor, when the session may already be gone or logged out; without a
    // user or a transaction nothing is saved.
    if (session == nullptr || session->LoginUser() == nullptr || session->Transaction() == nullptr) return;
    TvqeUserOptions& options = session->UserOptions();
    options.SetAsBoolean(OptNoFinalStages, NoFinalStagesChk.Checked());
    options.SetAsBoolean(OptTodayStages, TodayStagesChk.Checked());
    options.SetAsString(OptAutoRefresh, AutoRefreshEdit.Text());
    // The time of day is dropped by rounding down: 45000.75 is stored as 45000. Unlike a plain
    // cast, floor also gives the right day for negative values, -1.25 becoming -2.
    options.SetAsInteger(OptFromDate, static_cast<Integer>(std::floor(FromDateEdit.AsDate().Value)));
}

// Reached from the timers, the refresh label, F5 and the state manager's callback, so the lock and
// the session are tested here and not by the callers.
void TDocWorkflowForm::Reload() {
    if (FTimers.Locked || vqeSession() == nullptr) return;
    TManagedParams params;
    params.Force("Muniment").SetAsInteger(static_cast<Integer>(MunEdit.Data()));
    params.Force("Type").SetAsInteger(static_cast<Integer>(DocTypesEdit.Data()));
    params.Force("User").SetAsInteger(static_cast<Integer>(UsersEdit.Data()));
    params.Force("Stage").SetAsInteger(static_cast<Integer>(ArcStageEdit.Data()));
    params.Force("FromDate").SetAsDateTime(FromDateEdit.AsDate());
    params.Force("ToDate").SetAsDateTime(ToDateEdit.AsDate());
    params.Force("NoFinalStages").SetAsBoolean(NoFinalStagesChk.Checked());
    params.Force("TodayStages").SetAsBoolean(TodayStagesChk.Checked());
    params.Force("FindText").SetAsString(FindEdit.Text());
    // The parameters are moved into the grid, so params must not be used after this line and the
    // lambda can serve for one call only.
    prmClasses::LogTick("Load Workflow", [&] { DwfGrid.ReadData(std::move(params)); });
}

void TDocWorkflowForm::ManageState() {
    ManageRowState(DwfGrid, [this] { Reload(); });
}

void TDocWorkflowForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqrForm::EnumPrivileges(vSeedItem, vPrivileges);
    DeclareWorkflowPrivileges(vPrivileges);
}

void TDocWorkflowForm::KeyDown(Word& Key, TShiftState Shift) {
    // Enter acts on the row only while the grid has the focus; in the filter edits it goes on to
    // the base form.
    if (Key == cWorkflowReturnKey && DwfGrid.Focused()) {
        Key = 0;
        ManageState();
        return;
    }
    // F5 has no focus test and reads the list at once, without going through HitTimer.
    if (Key == cWorkflowRefreshKey) {
        Key = 0;
        Reload();
        return;
    }
    TvqrForm::KeyDown(Key, Shift);
}

// ---------------------------------------------------------------- finished documents

TFinalDocWorkflowForm::TFinalDocWorkflowForm()
    : FDwfGrid(rtl::New<TWkfDblClick<TvqrDocWorkflowGrid>>()), DwfGrid(*FDwfGrid) {
    WorkflowFrame(*this, "FinalDocWorkflowForm", "الوثائق المنتهيه", 900, 560);
    vqrPlace::Labelled(FindEdit, this, "FindEdit", nullptr, "بحث", 250, 0, 400);
    // This list has no timers: a change of the search text reads the list straight away.
    FindEdit.OnChange = [this] { Reload(); };
    PlaceWorkflowGrid(DwfGrid, this, 40, 900, 520);
    FDwfGrid->OnDblClickProc = [this] { ManageState(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TFinalDocWorkflowForm::~TFinalDocWorkflowForm() {
    BeforeDestruction();
    // Cleared before Detach, so that removing the edit cannot start a read on a form that is being
    // destroyed.
    FindEdit.OnChange = nullptr;
    FDwfGrid->OnDblClickProc = nullptr;
    vqrPlace::Detach({&FindEdit, &DwfGrid});
}

void TFinalDocWorkflowForm::DoStartUp() {
    TvqrForm::DoStartUp();
    // The first read, since the constructor does not load the list.
    Reload();
}

void TFinalDocWorkflowForm::Reload() {
    if (vqeSession() == nullptr) return;
    TManagedParams params;
    // The opposite choice to the tracking list's NoFinalStages: here finished documents are what
    // is asked for, and the search text is the single filter the user has.
    params.Force("OnlyFinalStages").SetAsBoolean(true);
    params.Force("FindText").SetAsString(FindEdit.Text());
    prmClasses::LogTick("Load Workflow", [&] { DwfGrid.ReadData(std::move(params)); });
}

void TFinalDocWorkflowForm::ManageState() {
    ManageRowState(DwfGrid, [this] { Reload(); });
}

void TFinalDocWorkflowForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqrForm::EnumPrivileges(vSeedItem, vPrivileges);
    DeclareWorkflowPrivileges(vPrivileges);
}

void TFinalDocWorkflowForm::KeyDown(Word& Key, TShiftState Shift) {
    // As in the tracking list, Enter opens the state only from the grid, so it keeps its usual
    // meaning in the search edit. The key is zeroed so that it is not handled twice.
    if (Key == cWorkflowReturnKey && DwfGrid.Focused()) {
        Key = 0;
        ManageState();
        return;
    }
    TvqrForm::KeyDown(Key, Shift);
}
