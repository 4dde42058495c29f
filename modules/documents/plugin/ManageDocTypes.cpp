/*
 * Lists the document types in a grid and lets the user add, edit and delete them, narrowed by a
 * search text and by a class picked from a side list. The manager form reads the types through the
 * session's transaction on each reload and draws the rows itself. The free functions at the end
 * run the two smaller dialogs, the class chooser and the type editor, and report whether something
 * was chosen or saved. The manager reloads its grid only when they report a save, or after a
 * delete. Class lists and grid rows carry tags, and it is by tag, not by row position, that a
 * selection is turned back into a class or a type.
 */
#include "modules/documents/plugin/ManageDocTypes.h"

#include "modules/documents/plugin/vqrPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace {

constexpr Word cManageTypesReturn = 0x0D;
constexpr Word cManageTypesEscape = 0x1B;

// The reading direction is taken from the application here, because the form constructors end by
// passing BiDiMode() to MirrorForReading.
void ManageTypesFrame(TCustomForm& vForm, const char* vName, const char* vCaption, Integer vWidth, Integer vHeight) {
    vForm.SetName(vName);
    vForm.SetCaption(vCaption);
    if (Application() != nullptr) vForm.SetBiDiMode(Application()->BiDiMode());
    vForm.SetClientSize(vWidth, vHeight);
}

void ManageTypesButton(TButton& vButton, TWinControl* vParent, const char* vName, const char* vCaption,
                       Integer vResult, Integer vLeft, Integer vTop) {
    vqeScreensLayout::PlaceButton(vButton, vParent, vName, vCaption, {vLeft, vTop, vLeft + 90, vTop + 28});
    vButton.SetModalResult(vResult);
}

// The registered classes whose caption holds vFind (with its case), in
// registration order; each item's tag is its index in the registry plus one.
void FillDocTypeClasses(TprmCustomListBox& vList, const std::string& vFind) {
    // The tag comes from the registry index, not from the row, so it stays valid under any filter.
    // If only registry entries 2 and 5 match, they land in adjacent rows but carry tags 3 and 6.
    for (Integer i = 0; i < DocTypeClasses().Count(); ++i) {
        const TDocTypeClass* each = DocTypeClasses().Items(i);
        const std::string caption = each->Caption();
        if (!vFind.empty() && caption.find(vFind) == std::string::npos) continue;
        (void)vList.Items()->Add(caption, each->Guid(), i + 1);
    }
}

// Reverses the numbering of FillDocTypeClasses: tag 3 gives registry entry 2. Tag 0 belongs to the
// manager's row for all classes and gives null, as does a tag beyond the registry's count.
TDocTypeClass* DocTypeClassOfTag(Int64 vTag) {
    if (vTag <= 0 || vTag > DocTypeClasses().Count()) return nullptr;
    return DocTypeClasses().Items(static_cast<Integer>(vTag - 1));
}

// The toolbar takes ownership of the item, and the returned pointer is a plain reference to it.
// Without application resources the item is still added, just with no image index set.
TTBXItem* ManageTypesToolItem(TTBXToolbar& vBar, const char* vName, const char* vCaption, const char* vIcon,
                              std::function<void()> vClick) {
    auto item = std::make_unique<TTBXItem>();
    item->SetName(vName);
    item->SetCaption(prmLangs::_(vCaption));
    if (prmEngines::AppRes() != nullptr) item->SetImageIndex(prmEngines::AppRes()->FindIconIndex(vIcon, ""));
    item->OnClick = [click = std::move(vClick)](TTBCustomItem*) { click(); };
    return vBar.Items().Add(std::move(item));
}

} // namespace

// The handler sees the key before the edit does and can consume it by setting it to 0, in which
// case the edit's own handling is skipped.
void TManageDocTypesFindEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKey) OnKey(Key, Shift);
    if (Key != 0) TprmEdit::KeyDown(Key, Shift);
}

void TManageDocTypesList::DblClick() {
    TprmListBox::DblClick();
    if (OnDblClickProc) OnDblClickProc();
}

// ---------------------------------------------------------------- class chooser

TSelectDocTypeClassForm::TSelectDocTypeClassForm()
    : FClassesList(rtl::New<TManageDocTypesList>()), ClassesList(*FClassesList) {
    ManageTypesFrame(*this, "SelectDocTypeClassForm", "تحديد", 300, 360);
    SetBorderStyle(bsDialog);
    vqrPlace::Labelled(FindEdit, this, "FindEdit", nullptr, "بحث", 8, 0, 284);
    ClassesList.SetName("ClassesList");
    ClassesList.SetParent(this);
    ClassesList.SetBounds(8, 40, 284, 270);
    ManageTypesButton(OKBtn, this, "OKBtn", "موافق", mrOk, 104, 322);
    OKBtn.SetDefault(true);
    ManageTypesButton(CancelBtn, this, "CancelBtn", "إلغاء", mrCancel, 202, 322);
    CancelBtn.SetCancel(true);
    FindEdit.OnChange = [this] { Reload(); };
    FindEdit.OnKey = [this](Word& Key, TShiftState Shift) { FindKey(Key, Shift); };
    // Gives the same modal result as the OK button, so SelectDocTypeClass treats a double click
    // and OK alike.
    ClassesList.OnDblClickProc = [this] { SetModalResult(mrOk); };
    Reload();
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The callbacks capture this form, so they are cleared before the controls are detached; a late
// change or key event would otherwise reach a form that is being destroyed.
TSelectDocTypeClassForm::~TSelectDocTypeClassForm() {
    BeforeDestruction();
    FindEdit.OnChange = nullptr;
    FindEdit.OnKey = nullptr;
    ClassesList.OnDblClickProc = nullptr;
    vqrPlace::Detach({&FindEdit, &ClassesList, &OKBtn, &CancelBtn});
}

// The inner block ends the list's update scope before a row is selected.
void TSelectDocTypeClassForm::Reload() {
    {
        const prmGrids::TUpdateScope update(ClassesList);
        ClassesList.Items()->Clear();
        FillDocTypeClasses(ClassesList, FindEdit.Text());
    }
    // Selecting the first match lets the user type a few letters and press Enter. With no match
    // the index is -1, and Selected() gives null.
    ClassesList.SetItemIndex(ClassesList.Count() > 0 ? 0 : -1);
}

TDocTypeClass* TSelectDocTypeClassForm::Selected() const {
    return ClassesList.ItemIndex() >= 0 ? DocTypeClassOfTag(ClassesList.SelectedTag()) : nullptr;
}

// Gets the keys typed in the search edit, so the user can move through the list without leaving
// the edit. A key that the list has processed is set to 0 to keep the edit from acting on it too.
void TSelectDocTypeClassForm::FindKey(Word& Key, TShiftState Shift) {
    if (Key == cManageTypesReturn) {
        Key = 0;
        SetModalResult(mrOk);
    } else if (Key == cManageTypesEscape) {
        Key = 0;
        SetModalResult(mrCancel);
    } else if (ClassesList.ProcessKey(Key, Shift)) {
        Key = 0;
    }
}

// ---------------------------------------------------------------- type dialog

TEditDocTypesForm::TEditDocTypesForm() {
    ManageTypesFrame(*this, "EditDocTypesForm", "انواع الوثائق", 420, 170);
    SetBorderStyle(bsDialog);
    vqrPlace::Labelled(NameEdit, this, "NameEdit", nullptr, "الاسم", 8, 0, 404);
    vqrPlace::Labelled(DctGroupsEdit, this, "DctGroupsEdit", nullptr, "المجموعة", 8, 1, 404);
    vqrPlace::Labelled(DepartmentsEdit, this, "DepartmentsEdit", nullptr, "القسم", 8, 2, 404);
    ManageTypesButton(OKBtn, this, "OKBtn", "موافق", mrOk, 226, 104);
    OKBtn.SetDefault(true);
    ManageTypesButton(CancelBtn, this, "CancelBtn", "إلغاء", mrCancel, 322, 104);
    CancelBtn.SetCancel(true);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 150, 420, 20);
    StatusBar.SetAlign(alBottom);
    StatusBar.AddPanel().Width = 140;
    StatusBar.AddPanel().Width = 260;
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditDocTypesForm::~TEditDocTypesForm() {
    BeforeDestruction();
    vqrPlace::Detach({&NameEdit, &DctGroupsEdit, &DepartmentsEdit, &OKBtn, &CancelBtn, &StatusBar});
}

// The Guid is shown in the status bar only and WriteItem does not write it back, so a type's class
// cannot change in this dialog; NewDocType sets it beforehand.
void TEditDocTypesForm::ReadItem(const TvqeDocTypeItem& vItem) {
    NameEdit.SetText(vItem.Name);
    DctGroupsEdit.SetData(vItem.Group);
    DepartmentsEdit.SetData(vItem.Department);
    StatusBar.SetText(0, vItem.Guid);
    StatusBar.SetText(1, vItem.GuidCaption());
}

void TEditDocTypesForm::WriteItem(TvqeDocTypeItem& vItem) const {
    vItem.Name = NameEdit.Text();
    vItem.Group = static_cast<Integer>(DctGroupsEdit.Data());
    vItem.Department = static_cast<Integer>(DepartmentsEdit.Data());
}

// ---------------------------------------------------------------- manager

void TManageDocTypesGrid::CreateColumns() {
    TvqGrid::CreateColumns();
    // Changes go through the type dialog, not through the cells.
    SetReadOnly(true);
    IDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(this, "IDCol", prmLangs::_("المتسلسل"), 70, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "NameCol", prmLangs::_("الاسم"), 220, "");
    GroupCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "GroupCol", prmLangs::_("المجموعة"), 150, "");
    ClassCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "ClassCol", prmLangs::_("النوع"), 150, "");
}

void TManageDocTypesGrid::DblClick() {
    TvqGrid::DblClick();
    if (OnDblClickProc) OnDblClickProc();
}

void TManageDocTypesGrid::KeyDown(Word& Key, TShiftState Shift) {
    // Enter is consumed and kept from the base grid only while a handler is set; otherwise it gets
    // the grid's normal treatment.
    if (Key == cManageTypesReturn && OnEnterProc) {
        Key = 0;
        OnEnterProc();
        return;
    }
    TvqGrid::KeyDown(Key, Shift);
}

TManageDocTypesForm::TManageDocTypesForm()
    : FGrid(rtl::New<TManageDocTypesGrid>()), FClassesList(rtl::New<TManageDocTypesList>()), Grid(*FGrid),
      ClassesList(*FClassesList) {
    ManageTypesFrame(*this, "ManageDocTypesForm", "ادارة انواع الوثائق", 820, 480);
    Toolbar.SetName("Toolbar");
    Toolbar.SetParent(this);
    Toolbar.SetBounds(0, 0, 820, 26);
    if (prmEngines::AppRes() != nullptr) Toolbar.SetImages(prmEngines::AppRes()->Icons16());
    NewItemMnu = ManageTypesToolItem(Toolbar, "NewItemMnu", "New Item", "New", [this] { NewItem(); });
    EditItemMnu = ManageTypesToolItem(Toolbar, "EditItemMnu", "Edit Item", "Edit", [this] { EditItem(); });
    DeleteItemMnu = ManageTypesToolItem(Toolbar, "DeleteItemMnu", "Delete Item", "Delete", [this] { DeleteItem(); });
    Grid.SetName("Grid");
    Grid.SetParent(this);
    Grid.SetRowSelect(true);
    Grid.SetBounds(0, 28, 610, 392);
    Grid.OnDblClickProc = [this] { EditItem(); };
    Grid.OnEnterProc = [this] { EditItem(); };
    ClassesList.SetName("ClassesList");
    ClassesList.SetParent(this);
    ClassesList.SetBounds(614, 28, 206, 392);
    ClassesList.OnChanged = [this](TprmCustomListBox*) { Reload(); };
    // On a class row this starts a new type of that class; on the row for all classes NewItem
    // first asks for one.
    ClassesList.OnDblClickProc = [this] { NewItem(); };
    vqrPlace::Labelled(FindEdit, this, "FindEdit", nullptr, "بحث", 8, 14, 400);
    FindEdit.OnChange = [this] {
        // The class list goes first, because Reload filters by the selected class and
        // ReloadClasses may change that selection. ReloadClasses keeps OnChanged silent, so the
        // grid has to be reloaded explicitly.
        ReloadClasses();
        Reload();
    };
    ReloadClasses();
    Reload();
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TManageDocTypesForm::~TManageDocTypesForm() {
    BeforeDestruction();
    Grid.OnDblClickProc = nullptr;
    Grid.OnEnterProc = nullptr;
    ClassesList.OnChanged = nullptr;
    ClassesList.OnDblClickProc = nullptr;
    FindEdit.OnChange = nullptr;
    vqrPlace::Detach({&Toolbar, &Grid, &ClassesList, &FindEdit});
}

void TManageDocTypesForm::ReloadClasses() {
    // The selection is remembered by tag because filtering moves rows. Unfiltered, the class with
    // tag 3 is in row 3, below the row for all classes; if it is the only match, it is in row 1.
    const Int64 selected = ClassesList.ItemIndex() >= 0 ? ClassesList.SelectedTag() : 0;
    // With the handler left in place, changing the selection below could reload the grid in the
    // middle of the refill. It is also set to null explicitly, since a moved-from function object
    // is not guaranteed to be empty.
    const TprmListBoxNotify changed = std::move(ClassesList.OnChanged);
    ClassesList.OnChanged = nullptr;
    {
        const prmGrids::TUpdateScope update(ClassesList);
        ClassesList.Items()->Clear();
        (void)ClassesList.Items()->Add(prmLangs::_("الكل"), {}, 0);
        FillDocTypeClasses(ClassesList, FindEdit.Text());
    }
    ClassesList.SetItemIndex(0);
    if (selected != 0) ClassesList.SetSelectedTag(selected);
    ClassesList.OnChanged = changed;
}

// Null means that no class filter applies, which is the case on the row for all classes.
TDocTypeClass* TManageDocTypesForm::SelectedClass() const {
    return ClassesList.ItemIndex() >= 0 ? DocTypeClassOfTag(ClassesList.SelectedTag()) : nullptr;
}

void TManageDocTypesForm::Reload() {
    const prmGrids::TUpdateScope update(Grid);
    // Cleared before the session check, so that without a session or transaction the grid is empty
    // and not left with old rows.
    Grid.Clear();
    Grid.SetActiveRow(-1);
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr) return;
    // Read again on every call, so a type that was just saved or deleted shows its new state.
    FDocTypes.ReLoad(*session->Transaction());
    const TDocTypeClass* docClass = SelectedClass();
    const std::string find = FindEdit.Text();
    for (Integer i = 0; i < FDocTypes.Count(); ++i) {
        const TvqeDocTypeItem& item = FDocTypes.Items(i);
        // The search text and the class filter must both match. The name is compared with its
        // case, the Guid without.
        if (!find.empty() && item.Name.find(find) == std::string::npos) continue;
        if (docClass != nullptr && !rtl::SameText(item.Guid, docClass->Guid())) continue;
        Grid.ActivateNextRow();
        Grid.IDCol->SetAsInteger(item.ID);
        Grid.NameCol->SetAsString(item.Name);
        Grid.GroupCol->SetAsString(item.GroupName);
        Grid.ClassCol->SetAsString(item.GuidCaption());
        // The tag here is the type's ID, not an index plus one as in the class lists; Shown and
        // CurrentItem look the type up by it.
        if (TprmRow* row = Grid.ActiveGridRow()) row->SetTag(item.ID);
    }
    Grid.SetModified(false);
}

// Gives one text per grid row in display order, such as "12:Contract" for ID 12. A row whose ID is
// not among the loaded types is left out.
std::vector<std::string> TManageDocTypesForm::Shown() const {
    std::vector<std::string> rows;
    for (Integer i = 0; i < Grid.RowCount(); ++i) {
        const Int64 id = Grid.Columns()->GetRowsTag(i);
        if (const TvqeDocTypeItem* item = FDocTypes.Find(static_cast<Integer>(id)))
            rows.push_back(std::to_string(id) + ":" + item->Name);
    }
    return rows;
}

// The item belongs to FDocTypes, which Reload reads anew, so don't keep the pointer across a
// reload.
TvqeDocTypeItem* TManageDocTypesForm::CurrentItem() const {
    const Int64 id = Grid.CurTag();
    return id != 0 ? FDocTypes.Find(static_cast<Integer>(id)) : nullptr;
}

void TManageDocTypesForm::NewItem() {
    const TDocTypeClass* docClass = SelectedClass();
    // Cancelling the chooser leaves the class null; NewDocType then returns false and the grid is
    // not reloaded.
    if (docClass == nullptr) docClass = ManageDocTypes::SelectDocTypeClass();
    if (ManageDocTypes::NewDocType(docClass)) Reload();
}

void TManageDocTypesForm::EditItem() {
    if (TvqeDocTypeItem* item = CurrentItem(); item != nullptr && ManageDocTypes::EditDocType(*item)) Reload();
}

void TManageDocTypesForm::DeleteItem() {
    TvqeDocTypeItem* item = CurrentItem();
    if (item == nullptr || !prmEngines::MsgWarning("Delete " + item->Name)) return;
    // The item is not used after this call, because the reload that follows refreshes the list it
    // came from.
    item->Delete();
    Reload();
}

namespace ManageDocTypes {

namespace {

// Frees a modal form however its run ends.
struct TManageTypesFree {
    // Declared right after the form is created, so the early returns on cancel and an exception
    // from Save also release the form.
    TCustomForm* Form;
    ~TManageTypesFree() {
        if (Application() != nullptr) Application()->FreeForm(Form);
    }
};

} // namespace

TDocTypeClass* SelectDocTypeClass() {
    auto* form = TprmForm::CreateModal<TSelectDocTypeClassForm>();
    const TManageTypesFree freeing{form};
    if (form->ShowModal() != mrOk) return nullptr;
    // The result is evaluated before the guard frees the form, and it points to a class of the
    // registry, not to anything the form owns.
    return form->Selected();
}

bool EditDocType(TvqeDocTypeItem& vItem) {
    auto* form = TprmForm::CreateModal<TEditDocTypesForm>();
    const TManageTypesFree freeing{form};
    form->ReadItem(vItem);
    if (form->ShowModal() != mrOk) return false;
    // Reached only after OK, so cancelling leaves the caller's item untouched.
    form->WriteItem(vItem);
    vItem.Save();
    return true;
}

bool NewDocType(const TDocTypeClass* vClass) {
    if (vClass == nullptr) return false;
    TvqeDocTypeItem item;
    // Set before the dialog opens, so that it shows the class in its status bar and the saved type
    // carries it.
    item.Guid = vClass->Guid();
    return EditDocType(item);
}

} // namespace ManageDocTypes
