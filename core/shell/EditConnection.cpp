// The connection editor.

#include "core/shell/EditConnection.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

namespace {

// The port stays text all the way: the edit, the connection bag and the recent entry hold it as a
// string, so no conversion can fail between them.
const char* const cDefaultPort = "5432";
const char* const cDefaultUser = "postgres";
// English (United States): server names, users and passwords are typed in Latin letters.
constexpr Word cLatinLangID = 0x0409;
// Pixel sizes of the layout. A row of edits takes 24 + 4 + 2 = 30, so the six rows start at 4, 34,
// 64, 94, 124 and 154 and the last ends at 178, level with the foot of the buttons in a dialog 186
// high. Changing one size means redoing this sum.
constexpr Integer cMargin = 4;
constexpr Integer cEditHeight = 24;
constexpr Integer cEditWidth = 300;
constexpr Integer cLabelWidth = 109;
constexpr Integer cButtonWidth = 18;

// Turns an index outside the list, negative ones included, into nullptr, so callers test the
// pointer and need no range check of their own. The entry stays in the recent list; writing
// through the pointer changes the list itself.
TprmRecentItem* RecentEntry(Integer vIndex) {
    TprmRecentItems* recents = prmEngines::RecentItems();
    return vIndex >= 0 && vIndex < recents->Count() ? recents->Items(vIndex) : nullptr;
}

} // namespace

// The form's unique_ptr members own the controls, and all of them exist before the body runs, so
// the tables below can hold plain pointers.
TEditConnectionForm::TEditConnectionForm()
    : FOkBtn(std::make_unique<TButton>()), FCloseBtn(std::make_unique<TButton>()),
      FServerDataEdit(std::make_unique<TprmEdit>()), FServerHostEdit(std::make_unique<TprmEdit>()),
      FServerPortEdit(std::make_unique<TprmEdit>()), FServerUserEdit(std::make_unique<TprmEdit>()),
      FServerPassEdit(std::make_unique<TprmEdit>()), FIgnoreVersionChk(std::make_unique<TprmCheckBox>()),
      FUseSSLChk(std::make_unique<TprmCheckBox>()), FSimpleConnectionChk(std::make_unique<TprmCheckBox>()),
      FDBServiceChk(std::make_unique<TprmCheckBox>()), FNoteEdit(std::make_unique<TprmEdit>()) {
    SetName("EditConnectionForm");
    SetCaption("البيانات");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetColor(clBtnFace);
    SetClientSize(548, 186);
    // Without an application object the dialog falls back to left to right. The value is kept for
    // the mirroring at the end, so both steps use the same direction.
    const TBiDiMode mode = Application() ? Application()->BiDiMode() : bdLeftToRight;
    SetBiDiMode(mode);

    // Laid out left to right: the edits in a column, the boxes and the
    // buttons beside them; mirrored below when the dialog reads right to left.
    const Integer boxLeft = cMargin + cEditWidth + 3 * cMargin;
    // With the margins above, boxLeft is 4 + 300 + 12 = 316 and the width 548 - 316 - 4 = 228. The
    // buttons share this column: OK spans 316 to 426, Close 434 to 544, which leaves the same
    // margin of 4 on the right.
    const Integer boxWidth = 548 - boxLeft - cMargin;
    vqeScreensLayout::PlaceButton(*FOkBtn, this, "OkBtn", "موافق", {boxLeft, 148, boxLeft + 110, 178});
    FOkBtn->SetDefault(true);
    // This result ends ShowModal and is also the close mode that DoInitCloseValidators looks at; a
    // button with another result would skip the checks for empty edits.
    FOkBtn->SetModalResult(mrOk);
    vqeScreensLayout::PlaceButton(*FCloseBtn, this, "CloseBtn", "اغلاق",
                                  {boxLeft + 110 + 2 * cMargin, 148, boxLeft + 220 + 2 * cMargin, 178});
    FCloseBtn->SetCancel(true);
    FCloseBtn->SetModalResult(mrCancel);

    // The order of this table is the order of the rows from top to bottom. It does not set the tab
    // order, which has its own list below.
    const struct {
        TprmEdit* Edit;
        const char* Name;
        const char* Label;
    } edits[] = {{FServerDataEdit.get(), "ServerDataEdit", "اسم البيانات"},
                 {FServerHostEdit.get(), "ServerHostEdit", "عنوان المخدم"},
                 {FServerPortEdit.get(), "ServerPortEdit", "المنفذ"},
                 {FServerUserEdit.get(), "ServerUserEdit", "اسم المستخدم"},
                 {FServerPassEdit.get(), "ServerPassEdit", "كلمة المرور"},
                 {FNoteEdit.get(), "NoteEdit", "ملاحظات"}};
    Integer top = cMargin;
    for (const auto& [edit, name, label] : edits) {
        edit->SetName(name);
        edit->SetParent(this);
        edit->SetLabelStyle(elsLabel);
        edit->SetLabelWidth(cLabelWidth);
        edit->SetLabelText(label);
        edit->SetButtonWidth(cButtonWidth);
        edit->SetLangID(cLatinLangID);
        edit->SetAlignment(eaLeftJustify);
        edit->SetBounds(cMargin, top, cEditWidth, cEditHeight);
        top += cEditHeight + cMargin + 2;
    }
    // The ellipsis has no action of its own.
    FServerDataEdit->SetButtonStyle(ebsEllipsis);
    // Only the display is masked; Text() still gives the real password to ConnectionParams and
    // WriteTo.
    FServerPassEdit->SetPasswordChar('*');

    const struct {
        TprmCheckBox* Box;
        const char* Name;
        const char* Caption;
    } boxes[] = {{FIgnoreVersionChk.get(), "IgnoreVersionChk", "تجاهل صدار البيانات"},
                 {FUseSSLChk.get(), "UseSSLChk", "استخدام SSL"},
                 {FSimpleConnectionChk.get(), "SimpleConnectionChk", "اتصال قياسي"},
                 {FDBServiceChk.get(), "DBServiceChk", "استخدام مخدم البيانات"}};
    top = cMargin;
    for (const auto& [box, name, caption] : boxes) {
        box->SetName(name);
        box->SetParent(this);
        box->SetCaption(caption);
        box->SetBounds(boxLeft, top, boxWidth, 22);
        // A step of 28 puts the boxes at 4, 32, 60 and 88; the last ends at 110, clear of the
        // buttons at 148.
        top += 22 + cMargin + 2;
    }
    // Hidden, yet still loaded by SetRecentIndex and written by WriteTo, so an entry's flag
    // survives an edit although the user never sees it.
    FDBServiceChk->SetVisible(false);

    // The tab order of declaration.
    TWinControl* const order[] = {FOkBtn.get(),          FCloseBtn.get(),
                                  FServerDataEdit.get(), FServerHostEdit.get(),
                                  FServerPortEdit.get(), FServerUserEdit.get(),
                                  FServerPassEdit.get(), FIgnoreVersionChk.get(),
                                  FUseSSLChk.get(),      FSimpleConnectionChk.get(),
                                  FDBServiceChk.get(),   FNoteEdit.get()};
    for (size_t i = 0; i < std::size(order); ++i)
        order[i]->SetTabOrder(static_cast<int>(i));

    SetDefaults();
    // Comes last because it works on the positions set above; a control placed after it would stay
    // on the left-to-right side.
    vqeScreensLayout::MirrorForReading(*this, mode);
}

TEditConnectionForm::~TEditConnectionForm() {
    // The framework form's closing work while this form's operations are still reached.
    BeforeDestruction();
}

// Sets just the port and the user. The other edits and the boxes keep what they hold, so calling
// this does not clear the dialog.
void TEditConnectionForm::SetDefaults() {
    FServerPortEdit->SetText(cDefaultPort);
    FServerUserEdit->SetText(cDefaultUser);
}

void TEditConnectionForm::SetRecentIndex(Integer Value) {
    FRecentIndex = Value;
    SetDefaults();
    // Zero already means "edit entry 0", so copies are shifted by one: -1 gives 1 - 1 = 0, the
    // first entry, and -2 gives the second.
    const TprmRecentItem* entry = RecentEntry(Value >= 0 ? Value : -Value - 1);
    if (entry == nullptr) return;
    // A copy gets no name, and OK refuses an empty one, so the user has to type a name before the
    // copy can be added.
    if (Value >= 0) FServerDataEdit->SetText(entry->Data());
    FServerHostEdit->SetText(entry->Host());
    FServerPortEdit->SetText(entry->Port());
    FServerUserEdit->SetText(entry->User());
    FServerPassEdit->SetText(entry->Pass());
    FNoteEdit->SetText(entry->Note());
    FIgnoreVersionChk->SetChecked(entry->IgnoreVersion());
    FUseSSLChk->SetChecked(entry->UseSSL());
    FDBServiceChk->SetChecked(entry->DBService());
    FSimpleConnectionChk->SetChecked(entry->SimpleConnection());
}

std::shared_ptr<IMiscParams> TEditConnectionForm::ConnectionParams() const {
    // Names and values are paired by position, so a new one must go into both lists at the same
    // place. The data-server flag is left out; DoEditConnection reads it from its box.
    return prmClasses::MakeParams({"DBName", "DBHost", "DBPort", "DBUserName", "DBPassword", "IgnoreVersion", "UseSSL",
                                   "Note", "SimpleConnection"},
                                  {TValue::From(FServerDataEdit->Text()), TValue::From(FServerHostEdit->Text()),
                                   TValue::From(FServerPortEdit->Text()), TValue::From(FServerUserEdit->Text()),
                                   TValue::From(FServerPassEdit->Text()), TValue::From(FIgnoreVersionChk->Checked()),
                                   TValue::From(FUseSSLChk->Checked()), TValue::From(FNoteEdit->Text()),
                                   TValue::From(FSimpleConnectionChk->Checked())});
}

void TEditConnectionForm::WriteTo(TprmRecentItem& vItem) const {
    vItem.SetData(FServerDataEdit->Text());
    vItem.SetHost(FServerHostEdit->Text());
    vItem.SetPort(FServerPortEdit->Text());
    vItem.SetUser(FServerUserEdit->Text());
    vItem.SetPass(FServerPassEdit->Text());
    vItem.SetNote(FNoteEdit->Text());
    vItem.SetIgnoreVersion(FIgnoreVersionChk->Checked());
    vItem.SetUseSSL(FUseSSLChk->Checked());
    vItem.SetDBService(FDBServiceChk->Checked());
    vItem.SetSimpleConnection(FSimpleConnectionChk->Checked());
}

void TEditConnectionForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqForm::DoInitCloseValidators(vCloseMode);
    // Cancelling must work with empty edits, so the checks apply to OK alone.
    if (vCloseMode != mrOk) return;
    const struct {
        TprmEdit* Edit;
        const char* Message;
    } checks[] = {{FServerDataEdit.get(), "يجب تحديد اسم البيانات"},
                  {FServerPortEdit.get(), "يجب تحديد المنفذ"},
                  {FServerUserEdit.get(), "يجب تحديد المستخد للمخدم"},
                  {FServerPassEdit.get(), "يجب تحديد كلمة المرور للمخدم"}};
    // An item is made for every row with its own condition, so several empty edits are reported
    // together. The host has no row because it may be empty.
    for (const auto& [edit, message] : checks)
        TprmValidateItem::Create(edit->Text().empty(), prmLangs::_(message), vkError, edit);
}

void TEditConnectionForm::DoShow() {
    TvqForm::DoShow();
    // OK holds tab position 0, so the focus is moved to the first edit explicitly.
    FServerDataEdit->SetFocus();
}

namespace EditConnection {

std::shared_ptr<IMiscParams> DoNewConnection() {
    auto* form = TprmForm::CreateAs<TEditConnectionForm>();
    // The flag is still in the returned bag, with the box's unchecked state.
    form->IgnoreVersionChk()->SetVisible(false);
    if (form->ShowModal() != mrOk) return nullptr;
    return form->ConnectionParams();
}

bool DoEditConnection(Integer vIndex) {
    auto* form = TprmForm::CreateAs<TEditConnectionForm>();
    form->SetRecentIndex(vIndex);
    if (form->ShowModal() != mrOk) return false;
    // Looked up by index only after the dialog has closed, so no entry pointer is held while it
    // runs. A negative index finds nothing here, even if SetRecentIndex copied from an entry, so
    // the template itself is never overwritten.
    if (TprmRecentItem* entry = RecentEntry(vIndex)) {
        form->WriteTo(*entry);
        // Called once, after all fields are written, so the list is told about a complete entry.
        prmEngines::RecentItems()->Changed();
        return true;
    }
    const std::shared_ptr<IMiscParams> connection = form->ConnectionParams();
    auto text = [&](const char* Name) { return connection->GetParam(Name)->GetAsString(); };
    auto flag = [&](const char* Name) { return connection->GetParam(Name)->GetAsBoolean(); };
    (void)prmEngines::RecentItems()->MakeRecent(
        text("DBName"), text("DBHost"), text("DBPort"), text("DBUserName"), text("DBPassword"), {}, text("Note"),
        flag("IgnoreVersion"), flag("UseSSL"), flag("SimpleConnection"), form->DBServiceChk()->Checked());
    // Also true when MakeRecent found the same database, host and port and refreshed that entry
    // instead of adding one.
    return true;
}

} // namespace EditConnection
