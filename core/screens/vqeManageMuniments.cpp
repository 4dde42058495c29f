/*
 * Lists the document kinds of the session, lets the user add, rename, set up and delete them, and
 * can create a starting set of kinds for a firm. The list keeps only ids as tags; Selected looks
 * the kind up in the session each time an action needs it. Adding and renaming share one modal
 * dialog, filled by LoadClasses or by LoadKind, whose CloseQuery checks the input before the
 * caller reads the fields. After adding, renaming or deleting, KindsChanged reloads the session's
 * kinds first and then rebuilds the list from them.
 */
#include "core/screens/vqeManageMuniments.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeMuniments.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <algorithm>
#include <initializer_list>

using prmLangs::_;

namespace {

constexpr Integer cKindsWidth = 560;
constexpr Integer cKindsHeight = 380;
constexpr Integer cKindsButtonWidth = 120;
constexpr Integer cKindEditWidth = 420;

// Laid out left to right; right to left the places are mirrored.
void kindsMirror(TCustomForm& vForm) {
    // Without an application object the form is taken as left to right, and the controls keep the
    // places they were given.
    const TBiDiMode mode = Application() != nullptr ? Application()->BiDiMode() : bdLeftToRight;
    vForm.SetBiDiMode(mode);
    vqeScreensLayout::MirrorForReading(vForm, mode);
}

// Translates the caption itself, so callers pass the untranslated text. PlaceButton takes the
// right and bottom edges, not a size, hence the sums.
void kindsButton(TButton& vButton, TWinControl* vParent, const char* vName, const char* vCaption, Integer vLeft,
                 Integer vTop, Integer vWidth) {
    vqeScreensLayout::PlaceButton(vButton, vParent, vName, _(vCaption), {vLeft, vTop, vLeft + vWidth, vTop + 28});
}

// vRow counts rows of 32 pixels from 0: row 0 starts at 14, where the dialog puts ClassBox, and
// row 2 at 78.
void kindsLabelled(TprmEdit& vEdit, TWinControl* vParent, const char* vName, const char* vLabel, Integer vRow) {
    vEdit.SetName(vName);
    vEdit.SetParent(vParent);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(90);
    vEdit.SetLabelText(_(vLabel));
    vEdit.SetBounds(12, 14 + vRow * 32, cKindEditWidth - 24, 24);
}

// An empty list of groups lets every kind through; otherwise one match is enough, and letter case
// does not count.
bool kindsInGroups(const std::string& vGroup, const std::vector<std::string>& vGroups) {
    return vGroups.empty() || std::any_of(vGroups.begin(), vGroups.end(),
                                          [&vGroup](const std::string& Group) { return rtl::SameText(Group, vGroup); });
}

// A number text of the dialog: empty is 0; anything but digits is none (-1).
Integer kindsNumber(const std::string& vText) {
    const std::string text = rtl::Trim(vText);
    if (text.empty()) return 0;
    // A sign is not a digit, so "-5" gives -1 just as "12a" does. The limit of nine digits keeps
    // the value at 999999999 or less, within 32 bits. It counts leading zeros too, so "0000000001"
    // is refused.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) || text.size() > 9)
        return -1;
    return rtl::StrToIntDef(text, -1);
}

} // namespace

namespace vqeManageMuniments {

Int64 KindDocuments(Integer vID) {
    TvqeSession* session = vqeSession();
    if (session == nullptr || vID == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command = session->CreateCMD();
    command->SetSQLText("select count(*) from \"Journals\" where \"JurMuniment\" = ?ID");
    kvFields::WriteAsInteger(command->Param("ID"), vID);
    Int64 count = 0;
    // A count(*) without grouping answers one row with one column, so the first field of the first
    // row is the whole result.
    if (command->Execute(true) && !command->Done()) count = kvFields::ReadAsInt64(command->Fields()->Items(0));
    return count;
}

bool MakeFirstKinds(TvqeSession& vSession, const std::string& vSection, const std::vector<TFirstKind>& vKinds) {
    const TUserItem* user = vSession.LoginUser();
    // Returning before the registry is touched leaves the stored version as it was, so the new
    // kinds are still due when an administrator logs in later.
    if (user == nullptr || !user->IsAdmin) return false;
    // A missing or non-numeric value reads as 0, which makes every kind with Since 1 or higher new
    // to the firm.
    const Integer given = rtl::StrToIntDef(rtl::Trim(vSession.ReadRegistry(vSection, 0, FirstKindsName)), 0);
    Integer version = given;
    bool made = false;
    for (const TFirstKind& first : vKinds) {
        // Raised before the skip below, so kinds that are passed over count as well. With 1 stored
        // and kinds of Since 1, 2 and 2, one of the latter already present, the first two are
        // skipped, one is made and 2 is stored.
        version = std::max(version, first.Since);
        if (first.Since <= given || vSession.Muniments().EnumGuid(first.Guid).Count() > 0) continue;
        TCustomMunimentItem* kind = vqClasses::MunClasses()->CreateItem(first.Guid, vSession.Muniments());
        if (kind == nullptr) continue;
        kind->SetName(kind->MunData().Title());
        kind->Save();
        made = true;
    }
    // Stored even when nothing was made. Otherwise a kind the firm already had, and deleted later,
    // would be created at the next call. Starting from the given value means the version never
    // goes down.
    if (version != given) vSession.WriteRegistry(vSection, 0, FirstKindsName, std::to_string(version));
    // One reload after the loop covers all the kinds made, and none is spent when there were none.
    if (made) vSession.ReloadMuniments();
    return made;
}

} // namespace vqeManageMuniments

// ---------------------------------------------------------------- the kind's dialog

TvqeKindEditForm::TvqeKindEditForm() {
    SetName("vqeKindEditForm");
    SetCaption(_("نوع المستند"));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    // Four rows of 32 plus 64 give a height of 192. The buttons start at 150 and are 28 high,
    // which leaves 14 below them. Another field needs both this sum and the one for top changed.
    SetClientSize(cKindEditWidth, 4 * 32 + 64);
    ClassBox.SetName("ClassBox");
    ClassBox.SetParent(this);
    ClassBox.SetLabelStyle(elsLabel);
    ClassBox.SetLabelWidth(90);
    ClassBox.SetLabelText(_("صنف المستند"));
    ClassBox.SetBounds(12, 14, cKindEditWidth - 24, 24);
    kindsLabelled(NameEdit, this, "NameEdit", "الاسم", 1);
    kindsLabelled(NumberEdit, this, "NumberEdit", "الرقم", 2);
    kindsLabelled(CategoryEdit, this, "CategoryEdit", "المجموعة", 3);
    const Integer top = 14 + 4 * 32 + 8;
    kindsButton(OKBtn, this, "OKBtn", "موافق", cKindEditWidth - 204, top, 90);
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    kindsButton(CancelBtn, this, "CancelBtn", "الغاء", cKindEditWidth - 108, top, 90);
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    kindsMirror(*this);
}

TvqeKindEditForm::~TvqeKindEditForm() {
    BeforeDestruction();
    // The controls are members and go before the base class does, so they leave the form's child
    // list while they still exist.
    for (TControl* control : std::initializer_list<TControl*>{&ClassBox, &NameEdit, &NumberEdit, &CategoryEdit,
                                                              &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TvqeKindEditForm::LoadClasses(const std::vector<std::string>& vGroups) {
    TMunClasses* classes = vqClasses::MunClasses();
    ClassBox.Items()->Clear();
    for (Integer i = 0; i < classes->Count(); ++i) {
        // The Guid, group and title are read from an instance, so one is made per registered class
        // and freed at the end of the pass.
        const std::unique_ptr<TCustomMunimentItem> sample = classes->Items(i).Create();
        const TMunData data = sample->MunData();
        // A class without a Guid could not be created from the dialog, since NewKind hands only
        // the Guid to CreateItem.
        if (data.Guid.empty() || !kindsInGroups(data.Group, vGroups)) continue;
        // The Guid is stored as the entry's name, which is what Guid() reads back. The tag is the
        // index in the class registry, not the place in this box, as skipped classes leave gaps.
        ClassBox.Items()->Add(data.Title(), data.Guid, i);
    }
    ClassBox.SetItemIndex(ClassBox.Items()->Count() > 0 ? 0 : -1);
    ClassBox.SetEnabled(true);
}

// The class of an existing kind is fixed, so the box gets that single entry and is disabled. The
// entry is still needed: without it Guid() would be empty and CloseQuery would refuse OK.
void TvqeKindEditForm::LoadKind(const TCustomMunimentItem& vKind) {
    ClassBox.Items()->Clear();
    ClassBox.Items()->Add(vKind.Title(), vKind.Guid(), 0);
    ClassBox.SetItemIndex(0);
    ClassBox.SetEnabled(false);
    NameEdit.SetText(vKind.Name());
    NumberEdit.SetText(vKind.Number());
    CategoryEdit.SetText(vKind.Category());
}

bool TvqeKindEditForm::CloseQuery() {
    if (!TvqForm::CloseQuery()) return false;
    // Only OK is checked, so the dialog can be cancelled with any input in it.
    if (ModalResult() != mrOk) return true;
    if (Guid().empty() || rtl::Trim(NameEdit.Text()).empty()) {
        (void)prmEngines::MsgError(vqeManageMuniments::MsgNameRequired, &NameEdit);
        return false;
    }
    // A blank number passes, because kindsNumber reads it as 0; only -1 is refused.
    if (kindsNumber(NumberEdit.Text()) < 0) {
        (void)prmEngines::MsgError(vqeManageMuniments::MsgBadNumber, &NumberEdit);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the kinds screen

TvqeKindsForm::TvqeKindsForm() : FKindsList(rtl::New<TprmListBox>()), KindsList(*FKindsList) {
    SetName("vqeKindsForm");
    SetCaption(_(std::string(vqeManageMuniments::Caption)));
    SetClientSize(cKindsWidth, cKindsHeight);
    const Integer listWidth = cKindsWidth - cKindsButtonWidth - 36;
    KindsList.SetName("KindsList");
    KindsList.SetParent(this);
    KindsList.SetBounds(12, 12, listWidth, cKindsHeight - 24);
    KindsList.SetAlwaysSelect(true);
    const Integer left = listWidth + 24;
    const std::pair<TButton*, std::pair<const char*, const char*>> buttons[] = {
        {&NewBtn, {"NewBtn", "جديد"}},
        {&PropsBtn, {"PropsBtn", "خصائص"}},
        {&EditBtn, {"EditBtn", "تعديل الاسم والرقم"}},
        {&DeleteBtn, {"DeleteBtn", "حذف"}},
    };
    // The four buttons start at 12, 48, 84 and 120. CloseBtn stands apart at 340 and ends at 368,
    // level with the bottom of the list.
    Integer top = 12;
    for (const auto& [button, texts] : buttons) {
        kindsButton(*button, this, texts.first, texts.second, left, top, cKindsButtonWidth);
        top += 36;
    }
    kindsButton(CloseBtn, this, "CloseBtn", "اغلاق", left, cKindsHeight - 40, cKindsButtonWidth);
    NewBtn.OnClick = [this] { (void)NewKind(); };
    PropsBtn.OnClick = [this] { EditProperties(); };
    EditBtn.OnClick = [this] { EditKind(); };
    DeleteBtn.OnClick = [this] { DeleteKind(); };
    CloseBtn.OnClick = [this] { Close(); };
    kindsMirror(*this);
}

TvqeKindsForm::~TvqeKindsForm() {
    BeforeDestruction();
    for (TControl* control :
         std::initializer_list<TControl*>{&KindsList, &NewBtn, &PropsBtn, &EditBtn, &DeleteBtn, &CloseBtn})
        control->SetParent(nullptr);
}

// The list is filled here and not in the constructor, because Groups() calls the virtual
// DoGetGroups. During construction that call would reach this class's own version, and a derived
// screen would show every group.
void TvqeKindsForm::DoStartUp() {
    TvqeForm::DoStartUp();
    Reload();
}

void TvqeKindsForm::Reload(Integer vSelect) {
    KindsList.Items()->Clear();
    TvqeSession* session = GetSession();
    if (session == nullptr) return;
    const std::vector<std::string> groups = Groups();
    for (TCustomMunimentItem* kind : session->Muniments()) {
        if (kind->Internal() || !kindsInGroups(kind->Group(), groups)) continue;
        const std::string number = kind->Number().empty() ? "0" : kind->Number();
        // A kind named "Sales" with the title "Invoice" and no number shows as "Sales (0) -
        // Invoice". The id in the tag is what Selected and vSelect work with.
        KindsList.Items()->Add(kind->Name() + " (" + number + ") - " + kind->Title(), kind->Guid(), kind->ID());
    }
    if (vSelect != 0) KindsList.SetSelectedTag(vSelect);
    // Falls back to the first kind when nothing is selected, as can happen after a deletion, which
    // passes 0 for vSelect.
    if (KindsList.ItemIndex() < 0 && KindsList.Items()->Count() > 0) KindsList.SetItemIndex(0);
    const bool any = KindsList.Items()->Count() > 0;
    PropsBtn.SetEnabled(any);
    EditBtn.SetEnabled(any);
    DeleteBtn.SetEnabled(any);
}

// Looks the kind up anew at each call, so no pointer is kept across a reload. The button methods
// test the result for nullptr before they use it.
TCustomMunimentItem* TvqeKindsForm::Selected() const {
    TvqeSession* session = vqeSession();
    if (session == nullptr || KindsList.ItemIndex() < 0) return nullptr;
    return session->Muniments().GetMunItem(KindsList.SelectedTag());
}

void TvqeKindsForm::KindsChanged(Integer vSelect) {
    // The session comes first, since Reload builds the list from the session's kinds; the other
    // way round it would show the state before the change.
    if (TvqeSession* session = GetSession()) session->ReloadMuniments();
    Reload(vSelect);
}

Integer TvqeKindsForm::NewKind() {
    TvqeSession* session = GetSession();
    if (session == nullptr) return 0;
    auto* dialog = TprmForm::CreateModal<TvqeKindEditForm>();
    dialog->UpdateParams(prmClasses::MakeParams());
    dialog->LoadClasses(Groups());
    // Nothing is created until the dialog ends with OK, so cancelling leaves no half-made kind
    // behind.
    if (dialog->ShowModal() != mrOk) return 0;
    TCustomMunimentItem* kind = vqClasses::MunClasses()->CreateItem(dialog->Guid(), session->Muniments());
    if (kind == nullptr) return 0;
    kind->SetName(rtl::Trim(dialog->NameEdit.Text()));
    kind->SetCategory(rtl::Trim(dialog->CategoryEdit.Text()));
    kind->Save();
    // Passing the text through kindsNumber normalises it: "007" becomes "7" and a blank becomes
    // "0". CloseQuery has already refused input that would give -1 here.
    kind->ChangeNumber(std::to_string(kindsNumber(dialog->NumberEdit.Text())));
    const Integer id = kind->ID();
    KindsChanged(id);
    return id;
}

void TvqeKindsForm::EditProperties() {
    TCustomMunimentItem* kind = Selected();
    if (kind == nullptr) return;
    auto dialog = TvqAutoForm::CreateNew<TvqeMunPropsForm>(kind);
    if (dialog->ShowNow() != mrOk) return;
    // Reached only after OK; any other way out of the dialog returns above.
    dialog->Apply();
}

void TvqeKindsForm::EditKind() {
    TCustomMunimentItem* kind = Selected();
    if (kind == nullptr) return;
    auto* dialog = TprmForm::CreateModal<TvqeKindEditForm>();
    dialog->UpdateParams(prmClasses::MakeParams());
    dialog->LoadKind(*kind);
    if (dialog->ShowModal() != mrOk) return;
    kind->SetName(rtl::Trim(dialog->NameEdit.Text()));
    kind->SetCategory(rtl::Trim(dialog->CategoryEdit.Text()));
    kind->Save();
    kind->ChangeNumber(std::to_string(kindsNumber(dialog->NumberEdit.Text())));
    KindsChanged(kind->ID());
}

void TvqeKindsForm::DeleteKind() {
    TCustomMunimentItem* kind = Selected();
    if (kind == nullptr) return;
    // Asked before the database: the documents would lose their kind.
    if (const Int64 documents = vqeManageMuniments::KindDocuments(kind->ID()); documents > 0) {
        (void)prmEngines::MsgError(vqeManageMuniments::MsgHasDocuments, "%s (%d)", {kind->Name(), documents});
        return;
    }
    // Asked only once the kind is known to have no documents, so the user does not confirm a
    // deletion that is then refused.
    if (!prmEngines::MsgYes(vqeManageMuniments::MsgConfirmDelete)) return;
    kind->Delete();
    KindsChanged(0);
}
