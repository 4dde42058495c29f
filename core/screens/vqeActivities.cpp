// Activities: the grid of one record's activities and its list and edit dialogs.

#include "core/screens/vqeActivities.h"
#include "core/screens/vqeScreensLayout.h"

#include "core/session/vqeElements.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkFrames.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <vector>

namespace {

// Both queries below select these columns, so a name passed to fields.Find in either of them has
// to stand in this list.
const char* const sFields[] = {"ActvUID", "ActvName", "ActvDate", "ActvNote", "ActvValue", "ActvCreateDate",
                               "ActvUserName", "ActvDID"};

// Gives "ActvUID", "ActvName" and so on with the quotes kept, because PostgreSQL folds unquoted
// names to lower case and would not find these mixed-case columns.
std::string SelectList() {
    std::string list;
    for (const char* field : sFields)
        list += std::string(list.empty() ? "" : ", ") + "\"" + field + "\"";
    return list;
}

// The typed text as a like pattern that matches it literally anywhere in a value.
std::string ContainsPattern(const std::string& vText) {
    std::string pattern = "%";
    for (const char c : vText) {
        // The backslash is escaped too, or a typed one would change the meaning of the character
        // after it. Typing 50%_a gives %50\%\_a%, where only the outer two percent signs are
        // wildcards.
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// The global session may be missing as well, so the code that uses the result still tests it for
// nullptr.
TvqeSession* SessionOr(TvqeSession* vSession) {
    return vSession != nullptr ? vSession : vqeSession();
}

// Without a session the "Session" item is left out rather than set to nullptr, which leaves the
// choice to the form's own fall-back.
std::shared_ptr<IMiscParams> FormParams(TvqeSession* vSession) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    if (vSession != nullptr) params->GetParam("Session")->SetAsObject(vSession);
    return params;
}

// The row of vUID from "viewActivities" as a bag of its fields; nullptr when there is none.
std::shared_ptr<IMiscParams> ReadActivity(TvqeSession* vSession, const std::string& vUID) {
    // Stays nullptr on each early exit and when the query gives no row. DoShowActivity relies on
    // that to open nothing, while LoadData turns it into an empty bag.
    std::shared_ptr<IMiscParams> row;
    if (vSession == nullptr || vUID.empty() || vSession->Transaction() == nullptr) return row;
    prmDB::TRExecute(
        *vSession->Transaction(),
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("select " + SelectList() + " from \"viewActivities\" where \"ActvUID\" = ?UID");
            kvFields::WriteAsString(Command.Param("UID"), vUID);
            if (!Command.Execute(true) || Command.Done()) return;
            row = prmClasses::MakeParams();
            TkvcFields& fields = *Command.Fields();
            row->AddValue("ActvUID", TValue::From(kvFields::ReadAsString(fields.Find("ActvUID"))));
            row->AddValue("ActvName", TValue::From(kvFields::ReadAsString(fields.Find("ActvName"))));
            row->AddValue("ActvDate", TValue::From(kvFields::ReadAsDateTime(fields.Find("ActvDate"))));
            row->AddValue("ActvValue", TValue::From(kvFields::ReadAsCurrency(fields.Find("ActvValue"))));
            row->AddValue("ActvNote", TValue::From(kvFields::ReadAsString(fields.Find("ActvNote"))));
        },
        false);
    return row;
}

// The params go in before the form is handed back, since loading its data already asks for the
// session and "ReadOnly". The caller puts the form into a TDialogScope at once.
template <class TForm> TForm* CreateDialog(TvqeSession* vSession) {
    TForm* form = TprmForm::CreateModal<TForm>();
    form->UpdateParams(FormParams(vSession));
    return form;
}

// Frees the dialog when the scope ends, also by an exception.
class TDialogScope {
public:
    explicit TDialogScope(TvqeForm* vForm) : FForm(vForm) {}
    ~TDialogScope() {
        // The form is freed only while the application still lists it. FForm is compared as an
        // address and not dereferenced here, so a form that was already freed elsewhere is not
        // freed twice.
        for (int i = 0; i < Application()->FormCount(); ++i)
            if (Application()->Forms(i) == FForm) {
                Application()->FreeForm(FForm);
                return;
            }
    }
    TDialogScope(const TDialogScope&) = delete;
    TDialogScope& operator=(const TDialogScope&) = delete;

private:
    TvqeForm* FForm;
};

Integer ShowDialog(TvqeForm& vForm) {
    // An empty std::function tests as false, so ShowModal runs until a hook is assigned.
    if (const vqeActivities::TShowDialog& hook = vqeActivities::ShowDialogHook()) return hook(vForm);
    return vForm.ShowModal();
}

using vqeScreensLayout::PlaceButton;

void MirrorForReading(TvqeForm& vForm) {
    vqeScreensLayout::MirrorForReading(vForm, vForm.BiDiMode());
}

// The constructor runs during static initialization, so the activities link gets its dialog
// without any caller having to name Register.
const struct TRegistrar {
    TRegistrar() { vqeActivities::Register(); }
} sRegistrar;

} // namespace

// ---------------------------------------------------------------- TvqeActivitiesGrid

TvqeSession* TvqeActivitiesGrid::Session() const {
    // FSession stays nullptr when none was set, so the global session is looked up again on each
    // call instead of being remembered.
    return SessionOr(FSession);
}

// The column pointers are nullptr until this has run, and ReadData writes through them without a
// test. That is why the grid has to be made with rtl::New.
void TvqeActivitiesGrid::CreateColumns() {
    TvqGrid::CreateColumns();
    // Cells are not typed into; changes go through the edit dialog and then a fresh read.
    SetReadOnly(true);
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "NameCol", prmLangs::_("الاسم"), 160, "");
    DateCol = TprmCustomColumn::AutoCreate<TprmDateColumn>(this, "DateCol", prmLangs::_("التاريخ"), 80, "");
    NoteCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "NoteCol", prmLangs::_("ملاحظات"), 260, "");
    ValueCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(this, "ValueCol", prmLangs::_("القيمه"), 80, "");
    UserCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "UserCol", prmLangs::_("المستخدم"), 80, "");
    CreateDateCol = TprmCustomColumn::AutoCreate<TprmDateColumn>(this, "CreateDateCol", prmLangs::_("تاريخ الانشاء"),
                                                                  80, "yy-mm-dd hh:nn");
}

// Reads at once, so a session meant for this grid must be set before. A name filter already in
// place stays and applies to the new record too.
void TvqeActivitiesGrid::InitFilter(const TvqeActivityData& vData) {
    FData = vData;
    ReadData();
}

void TvqeActivitiesGrid::SetFilterName(const std::string& Value) {
    if (Value == FFilterName) return;
    FFilterName = Value;
    ReadData();
}

void TvqeActivitiesGrid::ReadData() {
    // Lives until the function returns by whichever exit, so clearing and refilling fall into one
    // update of the grid.
    const prmGrids::TUpdateScope update(*this);
    // The old rows go before the checks below, so an invalid record or a missing session leaves an
    // empty grid, not the previous record's activities.
    Clear();
    SetActiveRow(-1);
    TvqeSession* session = Session();
    if (!FData.IsValid() || session == nullptr || session->Transaction() == nullptr) return;
    // The Guid is always compared, the other keys only when set. With ID 7, no UID and Number 0
    // the text becomes "ActvGuid" = ?Guid and "ActvRefID" = ?RefID; an unset key thus matches
    // whatever value its column holds.
    std::string where = "\"ActvGuid\" = ?Guid";
    if (!FData.UID.empty()) where += " and \"ActvRefUID\" = ?RefUID";
    if (FData.ID != 0) where += " and \"ActvRefID\" = ?RefID";
    if (FData.Number != 0) where += " and \"ActvRefNumber\" = ?RefNumber";
    if (!FFilterName.empty()) where += " and \"ActvName\" like ?Name";
    prmDB::TRExecute(
        *session->Transaction(),
        [&](TkvcSQLCommand& Command) {
            // ActvUID breaks ties between equal creation dates, so the rows keep their order from
            // one read to the next.
            Command.SetSQLText("select " + SelectList() + " from \"viewActivities\" where " + where +
                               " order by \"ActvCreateDate\", \"ActvUID\"");
            // The conditions on these bindings repeat those that built the where text. A new
            // filter needs both halves, or a placeholder and its value no longer match up.
            kvFields::WriteAsString(Command.Param("Guid"), FData.Guid);
            if (!FData.UID.empty()) kvFields::WriteAsString(Command.Param("RefUID"), FData.UID);
            if (FData.ID != 0) kvFields::WriteAsInt64(Command.Param("RefID"), FData.ID);
            if (FData.Number != 0) kvFields::WriteAsInteger(Command.Param("RefNumber"), FData.Number);
            if (!FFilterName.empty()) kvFields::WriteAsString(Command.Param("Name"), ContainsPattern(FFilterName));
            for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
                TkvcFields& fields = *Command.Fields();
                // The column setters write to the active row, so the row has to be added before
                // the first cell is filled.
                ActivateNextRow();
                NameCol->SetAsString(kvFields::ReadAsString(fields.Find("ActvName")));
                DateCol->SetAsDateTime(kvFields::ReadAsDateTime(fields.Find("ActvDate")));
                NoteCol->SetAsString(kvFields::ReadAsString(fields.Find("ActvNote")));
                ValueCol->SetAsCurrency(kvFields::ReadAsCurrency(fields.Find("ActvValue")));
                UserCol->SetAsString(kvFields::ReadAsString(fields.Find("ActvUserName")));
                CreateDateCol->SetAsDateTime(kvFields::ReadAsDateTime(fields.Find("ActvCreateDate")));
                if (TprmRow* gridRow = ActiveGridRow()) {
                    // The UID travels as the row's name; SelectedUID reads it back from there, and
                    // editing and deleting find their activity by it.
                    gridRow->SetName(kvFields::ReadAsString(fields.Find("ActvUID")));
                    // The cast drops the time of day: a value of 45000.75 gives the tag 45000.
                    gridRow->SetTag(static_cast<Int64>(kvFields::ReadAsDateTime(fields.Find("ActvDID")).Value));
                }
            }
        },
        false);
}

std::string TvqeActivitiesGrid::SelectedUID() const {
    // The cursor can stand outside the rows, for instance in an empty grid. The empty string
    // returned then is what EditSelected, DeleteSelected and DeleteClick take as no selection.
    if (CurRow() < 0 || CurRow() >= RowCount()) return {};
    const TprmRow* row = CurrGridRow();
    return row != nullptr ? row->Name() : std::string();
}

void TvqeActivitiesGrid::NewActivity() {
    // The empty UID asks for a new activity. FSession may be nullptr here, as DoEditActivity falls
    // back to the global session itself.
    if (!vqeActivities::DoEditActivity(FData, {}, FSession)) return;
    ReadData();
    // Rows are sorted by creation, so this is the latest of those the name filter lets through.
    if (RowCount() > 0) SetCurRow(RowCount() - 1);
}

bool TvqeActivitiesGrid::EditSelected() {
    // Held as a copy, because the re-read clears the row it came from.
    const std::string uid = SelectedUID();
    if (uid.empty()) return false;
    if (vqeActivities::DoEditActivity(FData, uid, FSession)) ReadData();
    // True says that there was a row to edit, also when the dialog was cancelled.
    return true;
}

bool TvqeActivitiesGrid::DeleteSelected() {
    const std::string uid = SelectedUID();
    TvqeSession* session = Session();
    if (uid.empty() || session == nullptr) return false;
    // When the session does not delete, the rows and the cursor stay as they were and the caller
    // gets false.
    if (!session->DeleteID("Activities", "ActvUID", uid)) return false;
    ReadData();
    return true;
}

void TvqeActivitiesGrid::DblClick() {
    TvqGrid::DblClick();
    (void)EditSelected();
}

// ---------------------------------------------------------------- TvqeEditActivityForm

TvqeEditActivityForm::TvqeEditActivityForm() {
    SetName("vqeEditActivityForm");
    SetCaption(vqeActivities::EditCaption);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // Set before MirrorForReading at the end, which lays the controls out by this mode.
    if (Application()) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(501, 384);
    struct TPlace {
        TprmCustomEdit* Edit;
        const char* Name;
        const char* Label;
        Integer Top;
    };
    // The order of the entries is also the tab order, 0 to 3. The tops step by 32, which leaves 8
    // between edits 24 high; another edit takes the next step.
    const TPlace places[] = {{&NameEdit, "NameEdit", "الاسم", 24},
                             {&DateEdit, "DateEdit", "التاريخ", 56},
                             {&ValueEdit, "ValueEdit", "القيمه", 88},
                             {&NoteEdit, "NoteEdit", "ملاحظات", 120}};
    Integer order = 0;
    for (const TPlace& place : places) {
        place.Edit->SetName(place.Name);
        place.Edit->SetParent(this);
        place.Edit->SetLabelStyle(elsLabel);
        place.Edit->SetLabelWidth(70);
        place.Edit->SetLabelText(place.Label);
        place.Edit->SetBounds(16, place.Top, 340, 24);
        place.Edit->SetTabOrder(order++);
    }
    // Comes last because it works on bounds that have already been set.
    MirrorForReading(*this);
}

TvqeEditActivityForm::~TvqeEditActivityForm() {
    // Called here, while the edits still exist; they are destroyed before the base class
    // destructor runs.
    BeforeDestruction();
    // The edits are members and not owned by their parent. Detaching them keeps the base
    // destructor from meeting children that are already gone.
    for (TControl* edit : std::initializer_list<TControl*>{&NameEdit, &DateEdit, &ValueEdit, &NoteEdit})
        edit->SetParent(nullptr);
}

void TvqeEditActivityForm::LoadData(const TvqeActivityData& vData, const std::string& vUID) {
    std::shared_ptr<IMiscParams> row = ReadActivity(GetSession(), vUID);
    // With the empty bag FUID becomes empty, so the form then stands for a new activity.
    LoadData(vData, row != nullptr ? row : prmClasses::MakeParams());
}

void TvqeEditActivityForm::LoadData(const TvqeActivityData& vData, const std::shared_ptr<IMiscParams>& vRow) {
    FData = vData;
    // The UID comes from the row, not from the caller, and decides below whether the activity is
    // new.
    FUID = prmClasses::ParamAsString(vRow->ItemOfName("ActvUID"));
    NameEdit.SetText(prmClasses::ParamAsString(vRow->ItemOfName("ActvName")));
    const TDateTime date = prmClasses::ParamAsDateTime(vRow->ItemOfName("ActvDate"));
    // A zero date means that none was stored and is shown as blank text; SaveData turns blank text
    // back into an empty date.
    if (date.Value != 0)
        DateEdit.SetAsDate(date);
    else
        DateEdit.SetText({});
    ValueEdit.SetAsCurrency(prmClasses::ParamAsCurrency(vRow->ItemOfName("ActvValue")));
    NoteEdit.SetText(prmClasses::ParamAsString(vRow->ItemOfName("ActvNote")));
    // Must follow the row's own date, which it replaces for a new activity. A stored activity
    // without a date stays blank.
    if (FUID.empty()) DateEdit.SetAsDate(rtl::Date());
    // Read while loading, so the params have to be in place before LoadData is called.
    const bool readOnly = Params() != nullptr && prmClasses::ParamAsBoolean(Params()->ItemOfName("ReadOnly"));
    for (TprmCustomEdit* edit : std::initializer_list<TprmCustomEdit*>{&NameEdit, &DateEdit, &ValueEdit, &NoteEdit}) {
        edit->SetEnabled(!readOnly);
        edit->SetColor(readOnly ? clBtnFace : clWindow);
    }
}

void TvqeEditActivityForm::SaveData() {
    TActivitiesRec rec;
    rec.UID = FUID;
    rec.Guid = FData.Guid;
    rec.RefUID = FData.UID;
    rec.RefID = FData.ID;
    rec.RefNumber = FData.Number;
    rec.Name = NameEdit.Text();
    rec.Date = DateEdit.Text().empty() ? TDateTime() : DateEdit.AsDate();
    rec.Note = NoteEdit.Text();
    rec.Value = ValueEdit.AsCurrency();
    // Without a session nothing is written.
    if (TvqeSession* session = GetSession()) session->WriteActivity(rec);
    // Taken back after the write, so a UID put into rec by the session is the one UID() gives and
    // a later SaveData uses.
    FUID = rec.UID;
}

void TvqeEditActivityForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqeForm::DoInitCloseValidators(vCloseMode);
    // Only closing with OK is checked, so the dialog can be cancelled with an empty name. The
    // first argument of Create is the failing condition: true reports the error at NameEdit.
    if (vCloseMode == mrOk)
        TprmValidateItem::Create(NameEdit.Text().empty(), prmLangs::_(vqeActivities::NameNeededText), vkError,
                                 &NameEdit);
}

// ---------------------------------------------------------------- TvqeManageActivitiesForm

TvqeManageActivitiesForm::TvqeManageActivitiesForm()
    : TextLbl(std::make_unique<TLabel>()), ActivitiesGridOwned(rtl::New<TvqeActivitiesGrid>()),
      ActivitiesGrid(*ActivitiesGridOwned) {
    SetName("vqeManageActivitiesForm");
    SetCaption(vqeActivities::ManageCaption);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    if (Application()) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(937, 506);

    TextLbl->SetName("_TextLbl");
    TextLbl->SetParent(this);
    // With automatic sizing the label would shrink to its text, and the centred layout would have
    // no spare height to work in.
    TextLbl->SetAutoSize(false);
    TextLbl->SetLayout(tlCenter);
    // Switched off so that the bold style is the label's own and is not replaced by the form's
    // font.
    TextLbl->SetParentFont(false);
    TextLbl->Font().SetStyle({fsBold});
    TextLbl->SetBounds(8, 4, 921, 26);

    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(155);
    FilterEdit.SetLabelText("تصفيه");
    FilterEdit.SetBounds(8, 34, 460, 24);
    // Each change of the text reads the rows again; SetFilterName skips the query when the text is
    // the same.
    FilterEdit.OnChange = [this] { ActivitiesGrid.SetFilterName(FilterEdit.Text()); };

    ActivitiesGrid.SetName("ActivitiesGrid");
    ActivitiesGrid.SetParent(this);
    ActivitiesGrid.SetRowHeight(21);
    ActivitiesGrid.SetRowSelect(true);
    ActivitiesGrid.SetBounds(8, 64, 921, 390);

    const Integer top = 464;
    PlaceButton(NewBtn, this, "NewBtn", "&جديد", {8, top, 108, top + 32});
    PlaceButton(EditBtn, this, "EditBtn", "&تعديل", {122, top, 230, top + 32});
    PlaceButton(DeleteBtn, this, "DeleteBtn", "ح&ذف", {236, top, 344, top + 32});
    PlaceButton(RefreshBtn, this, "RefreshBtn", "تحديث", {350, top, 458, top + 32});
    // This button and the next three share one rectangle, 464 to 572, and are hidden below.
    // Showing more than one of them needs separate places.
    PlaceButton(DesignBtn, this, "DesignBtn", "تصميم", {464, top, 572, top + 32});
    PlaceButton(BrowseBtn, this, "BrowseBtn", "استعراض", {464, top, 572, top + 32});
    PlaceButton(PrintBtn, this, "PrintBtn", "طباعه", {464, top, 572, top + 32});
    PlaceButton(AttachmentsBtn, this, "AttachmentsBtn", "المرفقات", {464, top, 572, top + 32});
    for (TButton* hidden : {&DesignBtn, &BrowseBtn, &PrintBtn, &AttachmentsBtn})
        hidden->SetVisible(false);
    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetCaption("اغلاق");
    CloseBtn.SetParent(this);
    // SetBounds takes a width, unlike the rectangles above: 821 + 108 = 929, the right edge of the
    // grid at 8 + 921.
    CloseBtn.SetBounds(821, top, 108, 32);

    NewBtn.OnClick = [this] { ActivitiesGrid.NewActivity(); };
    EditBtn.OnClick = [this] { (void)ActivitiesGrid.EditSelected(); };
    DeleteBtn.OnClick = [this] { DeleteClick(); };
    RefreshBtn.OnClick = [this] { ActivitiesGrid.ReadData(); };
    MirrorForReading(*this);
}

TvqeManageActivitiesForm::~TvqeManageActivitiesForm() {
    BeforeDestruction();
    // Cleared before the controls are detached, so that a change raised during the teardown starts
    // no query on the grid.
    FilterEdit.OnChange = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{
             &ActivitiesGrid, &FilterEdit, &NewBtn, &EditBtn, &DeleteBtn, &RefreshBtn, &CloseBtn, &DesignBtn,
             &BrowseBtn, &PrintBtn, &AttachmentsBtn, TextLbl.get()})
        control->SetParent(nullptr);
}

void TvqeManageActivitiesForm::InitData(const TvqeActivityData& vData, TvqeSession* vSession) {
    TextLbl->SetCaption(vData.Title());
    // The session goes in first, because InitFilter reads immediately.
    ActivitiesGrid.SetSession(vSession);
    ActivitiesGrid.InitFilter(vData);
}

void TvqeManageActivitiesForm::DeleteClick() {
    // Tested before the question, so the user is not asked to confirm when no row is selected.
    if (ActivitiesGrid.SelectedUID().empty()) return;
    if (!prmEngines::MsgYes("default->msgDeleteSelected")) return;
    (void)ActivitiesGrid.DeleteSelected();
}

// ---------------------------------------------------------------- entry points

namespace vqeActivities {

void Register() {
    vqeDBCtrls::ManageActivitiesProc() = [](TvqeSession& Session, const TvqeActivityData& Data) {
        (void)DoManageActivities(Data, &Session);
    };
}

TShowDialog& ShowDialogHook() {
    // A local static is built on the first call, so the hook can be used even during static
    // initialization. The reference lets a caller assign its own function, which stays in force
    // until it is replaced.
    static TShowDialog hook;
    return hook;
}

bool DoManageActivities(const TvqeActivityData& vData, TvqeSession* vSession) {
    if (!vData.IsValid()) return false;
    TvqeSession* session = SessionOr(vSession);
    auto* form = CreateDialog<TvqeManageActivitiesForm>(session);
    // Stands directly after the creation, so the form is freed also when InitData or the dialog
    // throws.
    const TDialogScope scope(form);
    form->InitData(vData, session);
    (void)ShowDialog(*form);
    // True means the dialog was shown, whatever its modal result.
    return true;
}

bool DoEditActivity(const TvqeActivityData& vData, const std::string& vUID, TvqeSession* vSession) {
    if (!vData.IsValid()) return false;
    auto* form = CreateDialog<TvqeEditActivityForm>(SessionOr(vSession));
    const TDialogScope scope(form);
    form->LoadData(vData, vUID);
    // Any other result drops the typed values together with the form.
    if (ShowDialog(*form) != mrOk) return false;
    // Runs while the scope still keeps the form alive, as the values are read from its edits.
    form->SaveData();
    return true;
}

bool DoShowActivity(const std::string& vUID, TvqeSession* vSession) {
    TvqeSession* session = SessionOr(vSession);
    // Read before a form exists, so an unknown UID returns without creating one.
    std::shared_ptr<IMiscParams> row = ReadActivity(session, vUID);
    if (row == nullptr) return false;
    // CreateDialog is not used here, because "ReadOnly" has to be among the params when they are
    // handed to the form.
    auto* form = TprmForm::CreateModal<TvqeEditActivityForm>();
    const TDialogScope scope(form);
    std::shared_ptr<IMiscParams> params = FormParams(session);
    params->AddValue("ReadOnly", TValue::From(true));
    form->UpdateParams(params);
    // An empty record is enough, since SaveData, which would need its keys, is not called on this
    // path.
    form->LoadData(TvqeActivityData(), row);
    (void)ShowDialog(*form);
    return true;
}

} // namespace vqeActivities
