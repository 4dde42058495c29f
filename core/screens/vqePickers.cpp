/*
 * Runs the core's small modal dialogs: naming a new row from a look-up edit, picking a record or a
 * day, and setting or clearing the lock date. The entry points at the end build a form through
 * MakeDialog, load it, show it and turn its modal result into a return value. TvqeAddNewForm is
 * instead opened through a seed registered at start-up, gets its look-up edit from the params and
 * inserts the row while closing. Child controls are members of their forms, so each destructor
 * detaches them before they are destroyed.
 */
#include "core/screens/vqePickers.h"
#include "core/screens/vqeScreensLayout.h"

#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrls.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <cmath>

namespace {

// Each button is 90 by 28: in the add-new form OK spans 162 to 252 and Cancel 258 to 348, which is
// also the right edge of NameEdit (12 + 336).
void PlaceButton(TButton& vButton, TWinControl* vParent, const char* vName, const std::string& vCaption,
                 Integer vModalResult, Integer vLeft, Integer vTop) {
    vqeScreensLayout::PlaceButton(vButton, vParent, vName, vCaption, {vLeft, vTop, vLeft + 90, vTop + 28});
    vButton.SetModalResult(vModalResult);
}

void PlaceDateGrid(TprmDateGrid& vGrid, TWinControl* vParent, Integer vColWidth, Integer vRowHeight) {
    vGrid.SetName("DateGrid");
    vGrid.SetParent(vParent);
    vGrid.SetColWidth(vColWidth);
    vGrid.SetRowHeight(vRowHeight);
}

// The form's controls read the application's direction; a right-to-left
// form mirrors their places (they are laid out left to right).
void MirrorForReading(TCustomForm& vForm) {
    // Without an application the form keeps its own direction and the left-to-right places.
    if (Application() == nullptr) return;
    const TBiDiMode mode = Application()->BiDiMode();
    vForm.SetBiDiMode(mode);
    vqeScreensLayout::MirrorForReading(vForm, mode);
}

// A whole day: the grid's dates carry no time.
TDateTime DayOf(TDateTime vDate) {
    // The fraction of a date is its time of day, so 45000.75 becomes 45000.
    return TDateTime(std::floor(static_cast<double>(vDate)));
}

// The form gets fresh params here, before the entry point loads it and shows it.
template <class TForm> TForm* MakeDialog() {
    TForm* form = TprmForm::CreateModal<TForm>();
    form->UpdateParams(prmClasses::MakeParams());
    return form;
}

// The walk goes on after a match, so the null test on found is what keeps the first one. A control
// with the right name but another type leaves found null and the search continues.
TprmLookupEdit* FindIn(TControl* vRoot, const std::string& vName) {
    TprmLookupEdit* found = nullptr;
    prmCtrls::WalkControlsPostOrder(vRoot, [&found, &vName](TControl* Control) {
        if (found == nullptr && Control->Name() == vName) found = dynamic_cast<TprmLookupEdit*>(Control);
    });
    return found;
}

} // namespace

namespace vqePickers {

TSeedItem* RegisterSeeds(TSeedItems* vItems) {
    if (vItems == nullptr) return nullptr;
    // Looking for the name first makes repeated calls harmless: the second returns the seed made
    // by the first.
    if (TSeedItem* seed = vItems->Find(std::string(AddNewSeed))) return seed;
    auto* seed = TSeedItem::Create<TFormSeed>(vItems, std::string(AddNewSeed), TFormClass::Of<TvqeAddNewForm>());
    seed->SetIsModal(true);
    seed->SetCaption(std::string(AddNewCaption));
    // CanInsert asks the session for this same pair of seed and privilege names, so the two must
    // change together.
    seed->SetPrivilege(std::string(AddNewPrivilege));
    // A look-up's helper: no menu lists it, the look-ups run it.
    seed->SetOptions({doInternal});
    return seed;
}

TprmLookupEdit* FindLookupEdit(const std::string& vName) {
    if (vName.empty() || Application() == nullptr) return nullptr;
    if (TCustomForm* active = Application()->ActiveForm())
        if (TprmLookupEdit* edit = FindIn(active, vName)) return edit;
    // Forms are searched from the last listed to the first: if forms 0 and 2 both hold the name,
    // the edit on form 2 wins.
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (TprmLookupEdit* edit = FindIn(Application()->Forms(i), vName)) return edit;
    return nullptr;
}

} // namespace vqePickers

// ---------------------------------------------------------------- TvqeAddNewForm

TvqeAddNewForm::TvqeAddNewForm() {
    SetName("vqeAddNewForm");
    SetCaption(std::string(vqePickers::AddNewCaption));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(360, 96);
    NameEdit.SetName("NameEdit");
    NameEdit.SetParent(this);
    NameEdit.SetLabelStyle(elsLabel);
    NameEdit.SetLabelWidth(60);
    NameEdit.SetLabelText("الاسم");
    NameEdit.SetBounds(12, 16, 336, 24);
    NameEdit.SetTabOrder(0);
    PlaceButton(OKBtn, this, "OKBtn", "موافق", mrOk, 162, 56);
    OKBtn.SetDefault(true);
    PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", mrCancel, 258, 56);
    CancelBtn.SetCancel(true);
    // With no edit yet, this disables the name and OK until DoParamsChanged supplies one. It comes
    // after the controls are set up, and mirroring follows once every place is final.
    SetEditControl(nullptr);
    MirrorForReading(*this);
}

TvqeAddNewForm::~TvqeAddNewForm() {
    BeforeDestruction();
    // Members are destroyed after this body but before the base form, so a control still parented
    // here would leave the base with a dangling child.
    for (TControl* control : std::initializer_list<TControl*>{&NameEdit, &OKBtn, &CancelBtn}) control->SetParent(nullptr);
}

// The text is taken over only when the edit holds no key: " Box " then gives "Box", while an edit
// with data leaves NameEdit as it was.
void TvqeAddNewForm::SetEditControl(TprmLookupEdit* vEdit, const std::string& vText) {
    FEditControl = vEdit;
    const bool enabled = vEdit != nullptr && CanInsert();
    NameEdit.SetEnabled(enabled);
    OKBtn.SetEnabled(enabled);
    if (vEdit != nullptr && vEdit->Data() == 0) NameEdit.SetText(rtl::Trim(vText));
}

// The tests run in this order because IsAllow needs a session that exists and is connected.
bool TvqeAddNewForm::CanInsert() {
    TvqeSession* session = vqeSession();
    return session != nullptr && session->Connected() &&
           session->IsAllow(std::string(vqePickers::AddNewSeed), std::string(vqePickers::AddNewPrivilege));
}

void TvqeAddNewForm::DoParamsChanged() {
    TvqForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams>& params = Params();
    if (!params) return;
    const IParamItem* item = params->ItemOfName("EditControl");
    auto* edit = dynamic_cast<TprmLookupEdit*>(prmClasses::ParamAsObject(item));
    // The object slot wins; only without a look-up edit there is the item's text tried as a
    // control name. If that fails too, SetEditControl gets nullptr and the form stays disabled.
    if (edit == nullptr && item != nullptr) edit = vqePickers::FindLookupEdit(item->GetAsString());
    const IParamItem* text = params->ItemOfName("EditText");
    SetEditControl(edit, text != nullptr ? text->GetAsString() : std::string());
}

void TvqeAddNewForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqForm::DoInitCloseValidators(vCloseMode);
    // Cancel needs no checks, and once a row exists a repeated OK must not be held back by them.
    if (vCloseMode != mrOk || FNewID != 0) return;
    // The first argument is the failing condition: true raises the message on NameEdit. The right
    // is checked again here because it may have changed since the edit was set.
    TprmValidateItem::Create(FEditControl == nullptr || !CanInsert(), std::string(vqePickers::NoInsertRightMsg),
                             vkError, &NameEdit);
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), std::string(vqePickers::EmptyNameMsg), vkError,
                             &NameEdit);
}

// The insert waits for the inherited checks, so a refused close leaves no row behind.
bool TvqeAddNewForm::CloseQuery() {
    if (!TvqForm::CloseQuery()) return false;
    if (ModalResult() == mrOk) InsertName();
    return true;
}

void TvqeAddNewForm::InsertName() {
    // A second OK (the close asked again) keeps the row already made.
    if (FNewID != 0 || FEditControl == nullptr || !CanInsert()) return;
    const std::string name = rtl::Trim(NameEdit.Text());
    if (name.empty()) return;
    TvqeSession* session = vqeSession();
    FNewID = session->SpeedInsert(name, FEditControl->TableName(), FEditControl->KeyField, FEditControl->NameField);
    // A key of 0 means no row was made: the edit keeps its data and FNewID stays 0, so a later OK
    // can try again.
    if (FNewID != 0) FEditControl->SetData(FNewID);
}

// ---------------------------------------------------------------- TvqeSelectParamIDForm

TvqeSelectParamIDForm::TvqeSelectParamIDForm()
    : FTagsControl(rtl::New<TTagsControl>()), ElementsTagControl(*FTagsControl) {
    SetName("vqeSelectParamIDForm");
    SetCaption(std::string(vqePickers::SelectParamCaption));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(480, 300);
    ElementsTagControl.SetName("ElementsTagControl");
    ElementsTagControl.SetParent(this);
    ElementsTagControl.SetTagSize(140);
    ElementsTagControl.SetAlign(alClient);
    ElementsTagControl.OnTagClick = [this](TCustomTagsControl*, TCustomTag* Tag) { TagClick(Tag); };
    MirrorForReading(*this);
}

TvqeSelectParamIDForm::~TvqeSelectParamIDForm() {
    BeforeDestruction();
    // The handler captures this, so it is dropped before the form's parts go.
    ElementsTagControl.OnTagClick = nullptr;
    ElementsTagControl.SetParent(nullptr);
}

void TvqeSelectParamIDForm::LoadTags(std::vector<TManagedParams>& vParams, const std::string& vIDField,
                                     const std::string& vNameField, const std::string& vCodeField) {
    for (TManagedParams& params : vParams) {
        TCustomTag* tag = ElementsTagControl.Items()->AddTag();
        tag->SetID(params.Find(vIDField).AsInteger());
        tag->SetName(params.Find(vNameField).AsString());
        tag->SetCode(params.Find(vCodeField).AsString());
    }
    // This only marks a tag; FID is set in TagClick and stays 0 until then.
    ElementsTagControl.SelectFirst();
}

// The click itself confirms: the id must be stored before the modal result ends the dialog, as
// DoSelectParam reads it afterwards.
void TvqeSelectParamIDForm::TagClick(TCustomTag* vTag) {
    if (vTag == nullptr) return;
    FID = vTag->ID();
    SetModalResult(mrOk);
}

// ---------------------------------------------------------------- TvqeSelectDateForm

TvqeSelectDateForm::TvqeSelectDateForm() {
    SetName("vqeSelectDateForm");
    SetCaption(std::string(vqePickers::SelectDateCaption));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(300, 200);
    PlaceDateGrid(DateGrid, this, 40, 25);
    // The grid fills the form, which places no buttons of its own and asks for the scsModal side
    // controls instead.
    DateGrid.SetAlign(alClient);
    MirrorForReading(*this);
}

TvqeSelectDateForm::~TvqeSelectDateForm() {
    BeforeDestruction();
    DateGrid.SetParent(nullptr);
}

// ---------------------------------------------------------------- TvqeEditLockDateForm

TvqeEditLockDateForm::TvqeEditLockDateForm() {
    SetName("vqeEditLockDateForm");
    SetCaption(std::string(vqePickers::LockDateCaption));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(300, 220);
    PlaceDateGrid(DateGrid, this, 30, 21);
    DateGrid.SetBounds(8, 8, 284, 164);
    PlaceButton(OKBtn, this, "OKBtn", "موافق", mrOk, 8, 182);
    OKBtn.SetDefault(true);
    PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", mrCancel, 105, 182);
    CancelBtn.SetCancel(true);
    // mrNone keeps the click from closing the dialog by itself; ClearClick decides after the
    // question.
    PlaceButton(ClearBtn, this, "ClearBtn", "مسح", mrNone, 202, 182);
    ClearBtn.OnClick = [this] { ClearClick(); };
    MirrorForReading(*this);
}

TvqeEditLockDateForm::~TvqeEditLockDateForm() {
    BeforeDestruction();
    ClearBtn.OnClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&DateGrid, &OKBtn, &CancelBtn, &ClearBtn})
        control->SetParent(nullptr);
}

void TvqeEditLockDateForm::ClearClick() {
    // Any answer but yes leaves the dialog open with the date still shown.
    if (prmEngines::MsgYes(std::string(vqePickers::ConfirmDeleteMsg))) SetModalResult(vqePickers::mrClearLockDate);
}

// ---------------------------------------------------------------- entry points

bool DoSelectParam(std::vector<TManagedParams>& vParams, const std::string& vIDField, const std::string& vNameField,
                   const std::string& vCodeField, Integer& vID) {
    auto* form = MakeDialog<TvqeSelectParamIDForm>();
    form->LoadTags(vParams, vIDField, vNameField, vCodeField);
    const bool picked = form->ShowModal() == mrOk;
    vID = picked ? form->ID() : 0;
    // An id of 0 counts as no choice, so a picked record whose id is 0 also returns false.
    return vID != 0;
}

bool DoSelectDate(TDateTime& vDate) {
    auto* form = MakeDialog<TvqeSelectDateForm>();
    // A date of 0 stands for none and opens on today; any other loses its time first.
    form->DateGrid.SetCurDate(static_cast<double>(vDate) == 0 ? rtl::Date() : DayOf(vDate));
    if (form->ShowModal() != mrOk) return false;
    vDate = form->DateGrid.CurDate();
    return true;
}

bool DoEditLockDate() {
    TvqeSession* session = vqeSession();
    if (session == nullptr) return false;
    const TDateTime stored = session->ReadLockDate();
    auto* form = MakeDialog<TvqeEditLockDateForm>();
    form->DateGrid.SetCurDate(static_cast<double>(stored) == 0 ? rtl::Date() : DayOf(stored));
    // The stored date is touched only after the dialog has closed, so Cancel, or any result other
    // than the two below, changes nothing.
    const Integer result = form->ShowModal();
    if (result == mrOk) {
        session->WriteLockDate(form->DateGrid.CurDate());
        return true;
    }
    if (result == vqePickers::mrClearLockDate) {
        session->DeleteLockDate();
        return true;
    }
    return false;
}

namespace {

// The look-ups' add-new seed is there as soon as the library is.
const struct TRegistrar {
    // Runs during static initialisation; RegisterSeeds accepts a null list and then registers
    // nothing.
    TRegistrar() { (void)vqePickers::RegisterSeeds(prmEngines::SeedList()); }
} sRegistrar;

} // namespace
