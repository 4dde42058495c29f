// The statement item editors: the base and the design and group editor.

#include "modules/accounting/forms/SheetItemEditor.h"

#include "modules/accounting/forms/SheetChoose.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkForms.h"

#include <utility>

// ============================================================================
// TCustomSheetEditor
// ============================================================================

TCustomSheetEditor::TCustomSheetEditor() {
    // The height is provisional; Finish sets the real one once the derived editor has placed its
    // rows.
    vqeDialogControls::Frame(*this, "SheetEditorForm", "عنصر قائمة مالية", 396, 200, true);
    // Each Place takes the next value of FRow. The base uses rows 0 to 3, so the first control of
    // a derived editor lands on row 4, at 8 + 30 * 4 = 128.
    Place(NameEdit, "NameEdit", "الاسم");
    Place(NoteEdit, "NoteEdit", "ملاحظات");
    Place(ColorBox, "ColorBox", "اللون");
    // Set before the items are built, so that they are built with the choice of no colour.
    ColorBox.SetShowNone(true);
    ColorBox.CreateRuntimeItems();
    Place(OperationBox, "OperationBox", "العملية");
    OperationBox.RebuildItems();
}

TCustomSheetEditor::~TCustomSheetEditor() {
    BeforeDestruction();
    prmCtrls::WalkControlsPostOrder(this, [this](TControl* Control) {
        // Detaches direct children only; a control nested in another one stays with its own
        // parent.
        if (Control != this && Control->Parent() == this) Control->SetParent(nullptr);
    });
}

void TCustomSheetEditor::PlaceCheck(TprmCheckBox& vCheck, const char* vName, const char* vCaption) {
    vCheck.SetName(vName);
    vCheck.SetParent(this);
    vCheck.SetCaption(prmLangs::_(vCaption));
    // Uses the same row counter as Place, so checks and edits can be mixed. The left edge clears
    // the label column, and the right edge, 122 + 266 = 388, matches that of the edits.
    vCheck.SetBounds(122, 8 + 30 * FRow++, 266, 24);
}

void TCustomSheetEditor::Finish(Integer vWidth) {
    // A derived constructor calls this once, after its last row, because the top depends on the
    // final FRow. With 11 rows the top is 8 + 330 + 4 = 342, the buttons end at 370 and the client
    // height is 378.
    const Integer top = 8 + 30 * FRow + 4;
    vqeScreensLayout::PlaceButton(OkBtn, this, "OkBtn", "&موافق", {8, top, 104, top + 28});
    OkBtn.SetModalResult(mrOk);
    OkBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CloseBtn, this, "CloseBtn", "الغاء", {110, top, 206, top + 28});
    CloseBtn.SetModalResult(mrCancel);
    CloseBtn.SetCancel(true);
    SetClientSize(vWidth, top + 36);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

void TCustomSheetEditor::Hide(std::initializer_list<TControl*> vControls) {
    for (TControl* control : vControls)
        control->SetVisible(false);
}

void TCustomSheetEditor::DesignItem(TCustomSheetItem* vItem, Integer vLevel) {
    // Item and level are stored first because Init and Reload may read them. The pointer is only
    // borrowed, so the item must outlive the editor's modal show.
    FItem = vItem;
    FLevel = vLevel;
    // Nested editors cascade.
    SetPosition(poDesigned);
    // The shift grows with the level: level 0 stays in place, level 2 moves 40 pixels right and
    // down.
    SetBounds(Left() + 20 * vLevel, Top() + 20 * vLevel, Width(), Height());
    Init();
    Reload();
}

void TCustomSheetEditor::DoReload() {
    if (FItem == nullptr) return;
    NameEdit.SetText(FItem->Name());
    NoteEdit.SetText(FItem->Note());
    ColorBox.SetSelectedColor(FItem->Color());
    OperationBox.SetSelectedTag(FItem->Operation());
}

void TCustomSheetEditor::DoUpdateItem() {
    if (FItem == nullptr) return;
    FItem->SetName(NameEdit.Text());
    FItem->SetNote(NoteEdit.Text());
    FItem->SetColor(ColorBox.SelectedColor());
    // A hidden box means the kind shows no operation, and a box without a selection has none to
    // give; in both cases the item keeps the operation it had.
    if (OperationBox.Visible() && OperationBox.Selected() != nullptr)
        FItem->SetOperation(static_cast<TSheetOperation>(OperationBox.SelectedTag()));
}

void TCustomSheetEditor::DoShow() {
    TvqrForm::DoShow();
    if (FItem == nullptr) return;
    // The kind is known only after DesignItem, so the caption cannot be set in the constructor. An
    // empty one leaves the constructor's caption.
    const std::string caption = SheetsEngine().ItemCaption(*FItem);
    if (!caption.empty()) SetCaption(caption);
}

void TCustomSheetEditor::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // The first argument is the condition that refuses the close. A name made of blanks alone
    // counts as empty.
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), prmLangs::_("accounts->msgEmptyName"), vkError,
                             &NameEdit);
}

// ============================================================================
// TSheetItemsGrid
// ============================================================================

void TSheetItemsGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // Remembers the row where a drag may start. The second press of a double click and the other
    // buttons store -1, so opening a child by double click never turns into a move.
    FDragRow = Button == mbLeft && !Shift.Contains(ssDouble) ? YToRow(Y) : -1;
    TvqeDblClickable<TprmGrid>::MouseDown(Button, Shift, X, Y);
}

void TSheetItemsGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TvqeDblClickable<TprmGrid>::MouseUp(Button, Shift, X, Y);
    const Integer from = FDragRow;
    // Reset before the handler is called, so each press can give at most one move.
    FDragRow = -1;
    if (Button != mbLeft || from < 0) return;
    const Integer to = YToRow(Y);
    // Letting go on the same row or outside the rows is a plain click and moves nothing.
    if (to >= 0 && to != from && OnRowMoved) OnRowMoved(from, to);
}

// ============================================================================
// TSheetItemEditorForm
// ============================================================================

TSheetItemEditorForm::TSheetItemEditorForm()
    : ItemsGridOwned(rtl::New<TSheetItemsGrid>()), ItemsGrid(*ItemsGridOwned) {
    // The base constructor has already run, so this name and caption replace the ones it gave.
    SetName("SheetItemEditorForm");
    SetCaption(prmLangs::_(SheetItemEditor::Caption));
    Place(DebitTextEdit, "DebitTextEdit", "نص المدين");
    Place(CreditTextEdit, "CreditTextEdit", "نص الدائن");
    Place(BackColorBox, "BackColorBox", "الخلفية");
    BackColorBox.SetShowNone(true);
    BackColorBox.CreateRuntimeItems();
    PlaceCheck(ExpandedChk, "ExpandedChk", "إظهار عناصر القائمة");
    PlaceCheck(ShowColumnsChk, "ShowColumnsChk", "إظهار على اعمدة");
    PlaceCheck(ShowTotalChk, "ShowTotalChk", "اظهار الاجمالي");
    PlaceCheck(HideValueChk, "HideValueChk", "اخفاء القيمه");

    // The children at the side, with their commands below them.
    ItemsGrid.SetName("ItemsGrid");
    ItemsGrid.SetParent(this);
    // The height follows the rows on the left: with FRow at 11 it is 8 + 330 - 44 = 294, so the
    // grid ends at 302 and the command buttons start at 308. Place any further row above this
    // point, or the two sides no longer line up.
    ItemsGrid.SetBounds(404, 8, 380, 8 + 30 * FRow - 44);
    ItemsGrid.SetRowSelect(true);
    OperationCol =
        TprmCustomColumn::AutoCreate<TprmStringColumn>(&ItemsGrid, "OperationCol", prmLangs::_("Operation"), 70, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&ItemsGrid, "NameCol", prmLangs::_("Name"), 180, "");
    KindCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&ItemsGrid, "KindCol", prmLangs::_("Kind"), 120, "");
    ItemsGrid.OnDblClick = [this] { ModifyItem(); };
    ItemsGrid.OnRowMoved = [this](Integer From, Integer To) { MoveRow(From, To); };
    Integer left = 404;
    const Integer top = 8 + 30 * FRow - 30;
    const auto button = [this, &left, top](TButton& vButton, const char* vName, const char* vCaption,
                                           std::function<void()> vClick) {
        vButton.SetName(vName);
        vButton.SetParent(this);
        vButton.SetCaption(prmLangs::_(vCaption));
        vButton.SetBounds(left, top, 52, 26);
        // Buttons are 52 wide with a gap of 2. Seven of them run from 404 to 780, just inside the
        // grid's right edge at 784.
        left += 54;
        vButton.OnClick = std::move(vClick);
    };
    button(NewBtn, "NewBtn", "&جديد", [this] { NewItem(); });
    button(ModifyBtn, "ModifyBtn", "&تعديل", [this] { ModifyItem(); });
    button(DeleteBtn, "DeleteBtn", "ح&ذف", [this] { DeleteItem(); });
    button(CopyBtn, "CopyBtn", "نسخ", [this] { CopyItem(); });
    button(PasteBtn, "PasteBtn", "لصق", [this] { PasteItem(); });
    button(MoveUpBtn, "MoveUpBtn", "تحريك للأعلى", [this] { MoveUp(); });
    button(MoveDownBtn, "MoveDownBtn", "تحريك للأسفل", [this] { MoveDown(); });
    // Must stay last, since it mirrors the grid and the command buttons along with the rest.
    Finish(792);
}

TSheetItemEditorForm::~TSheetItemEditorForm() {
    // These handlers capture this form; they are cleared before the grid and buttons are
    // destroyed.
    ItemsGrid.OnDblClick = nullptr;
    ItemsGrid.OnRowMoved = nullptr;
    for (TButton* button : {&NewBtn, &ModifyBtn, &DeleteBtn, &CopyBtn, &PasteBtn, &MoveUpBtn, &MoveDownBtn})
        button->OnClick = nullptr;
}

void TSheetItemEditorForm::DoReload() {
    TSheetEditor::DoReload();
    // Named with its class because TSheetEditor hides Item with a typed version that casts; the
    // stored pointer is enough here.
    TCustomSheetItem* item = TCustomSheetEditor::Item();
    if (item == nullptr) return;
    DebitTextEdit.SetText(item->DebitText());
    CreditTextEdit.SetText(item->CreditText());
    BackColorBox.SetSelectedColor(item->BackColor());
    ExpandedChk.SetChecked(item->Expanded());
    ShowColumnsChk.SetChecked(item->ShowColumns());
    ShowTotalChk.SetChecked(item->ShowTotal());
    HideValueChk.SetChecked(item->HideValue());
    ReloadItems();
}

void TSheetItemEditorForm::DoUpdateItem() {
    // The base writes the common fields. The children are not written here, since the commands
    // have already changed them in the item.
    TSheetEditor::DoUpdateItem();
    TCustomSheetItem* item = TCustomSheetEditor::Item();
    if (item == nullptr) return;
    item->SetDebitText(DebitTextEdit.Text());
    item->SetCreditText(CreditTextEdit.Text());
    item->SetBackColor(BackColorBox.SelectedColor());
    item->SetExpanded(ExpandedChk.Checked());
    item->SetShowColumns(ShowColumnsChk.Checked());
    item->SetShowTotal(ShowTotalChk.Checked());
    item->SetHideValue(HideValueChk.Checked());
}

void TSheetItemEditorForm::ReloadItems() {
    // Read before Clear, which drops the rows and with them the current one.
    const Integer current = ItemsGrid.CurRow();
    TCustomSheetItem* item = TCustomSheetEditor::Item();
    {
        const prmGrids::TUpdateScope update(ItemsGrid);
        ItemsGrid.Clear();
        ItemsGrid.SetActiveRow(-1);
        if (item != nullptr)
            for (Integer i = 0; i < item->ItemCount(); ++i) {
                const TCustomSheetItem* child = item->GetItem(i);
                ItemsGrid.ActivateNextRow();
                // The row's tag is the child's index in the item. CurrentIndex and MoveRow
                // translate rows back through it, so a reload must follow every change to the
                // children.
                ItemsGrid.Columns()->SetActiveTag(i);
                OperationCol->SetAsString(vqaSheetClasses::OperationToText(child->ItemOperation()));
                NameCol->SetAsString(child->Name());
                KindCol->SetAsString(SheetsEngine().ItemCaption(*child));
            }
    }
    // Keeps the row number, not the child. After the last of 5 children is deleted, row 4 becomes
    // row 3; with no current row before, row 0 is taken. The check for rows also keeps the upper
    // bound of the clamp from falling below 0.
    if (ItemsGrid.RowCount() > 0) ItemsGrid.SetCurRow(std::clamp(current, 0, ItemsGrid.RowCount() - 1));
}

Integer TSheetItemEditorForm::CurrentIndex() const {
    TCustomSheetItem* item = TCustomSheetEditor::Item();
    const Integer row = ItemsGrid.CurRow();
    if (item == nullptr || ItemsGrid.RowCount() == 0 || row < 0 || row >= ItemsGrid.RowCount()) return -1;
    const auto index = static_cast<Integer>(ItemsGrid.Columns()->GetRowsTag(row));
    // The tag is checked against the item's present count, so a tag that no longer fits gives -1
    // instead of a wrong child.
    return index >= 0 && index < item->ItemCount() ? index : -1;
}

TCustomSheetItem* TSheetItemEditorForm::CurrentChild() const {
    const Integer index = CurrentIndex();
    return index >= 0 ? TCustomSheetEditor::Item()->GetItem(index) : nullptr;
}

void TSheetItemEditorForm::NewItem() {
    TCustomSheetItem* item = TCustomSheetEditor::Item();
    if (item == nullptr) return;
    std::unique_ptr<TCustomSheetItem> child;
    // The kind is chosen first, then the new child is edited. Cancelling either step leaves the
    // item as it was, and the unique_ptr frees the child.
    if (!SheetChoose::DoSheetChoose(child) || !child->Edit(0)) return;
    item->AddItem(std::move(child));
    ReloadItems();
    ItemsGrid.SetCurRow(ItemsGrid.RowCount() - 1);
}

void TSheetItemEditorForm::ModifyItem() {
    TCustomSheetItem* child = CurrentChild();
    // The child is already part of the item and is edited in place; the reload only refreshes its
    // row.
    if (child != nullptr && child->Edit(Level() + 1)) ReloadItems();
}

void TSheetItemEditorForm::DeleteItem() {
    const Integer index = CurrentIndex();
    if (index < 0) return;
    TCustomSheetEditor::Item()->Delete(index);
    ReloadItems();
}

void TSheetItemEditorForm::CopyItem() {
    if (TCustomSheetItem* child = CurrentChild()) child->CopyToClipboard();
}

void TSheetItemEditorForm::PasteItem() {
    TCustomSheetItem* item = TCustomSheetEditor::Item();
    if (item == nullptr) return;
    std::unique_ptr<TCustomSheetItem> pasted = SheetsEngine().PasteFromClipboard();
    if (!pasted) return;
    // The copy starts without a name, and the editors here refuse OK on an empty one, so the user
    // has to name it before it is added.
    pasted->SetName("");
    if (!pasted->Edit(0)) return;
    item->AddItem(std::move(pasted));
    ReloadItems();
}

void TSheetItemEditorForm::MoveItem(Integer vFrom, Integer vTo) {
    TCustomSheetItem* item = TCustomSheetEditor::Item();
    // Also catches the -1 that MoveUp and MoveDown pass on when no row is current; the grid is
    // then only refreshed.
    if (item == nullptr || vFrom < 0 || vTo < 0 || vFrom >= item->ItemCount() || vTo >= item->ItemCount()) {
        ReloadItems();
        return;
    }
    if (vFrom != vTo) item->Move(vFrom, vTo);
    // The current row goes with the child.
    ItemsGrid.SetCurRow(vTo);
    // Must follow SetCurRow, because ReloadItems takes over whatever row is current at its start.
    ReloadItems();
}

void TSheetItemEditorForm::MoveRow(Integer vFrom, Integer vTo) {
    const Integer rows = ItemsGrid.RowCount();
    if (vFrom < 0 || vTo < 0 || vFrom >= rows || vTo >= rows) return;
    const auto tag = [this](Integer vRow) { return static_cast<Integer>(ItemsGrid.Columns()->GetRowsTag(vRow)); };
    // A drag reports grid rows while MoveItem wants child indexes, so both rows go through their
    // tags.
    MoveItem(tag(vFrom), tag(vTo));
}

void TSheetItemEditorForm::MoveUp() {
    const Integer index = CurrentIndex();
    // The first child is sent to its own index, which moves nothing.
    MoveItem(index, index > 0 ? index - 1 : index);
}

void TSheetItemEditorForm::MoveDown() {
    const Integer index = CurrentIndex();
    TCustomSheetItem* item = TCustomSheetEditor::Item();
    // The last child stays where it is: with 3 children, index 1 goes to 2, and index 2 keeps 2.
    MoveItem(index, item != nullptr && index + 1 < item->ItemCount() ? index + 1 : index);
}

namespace {

// Its constructor runs during static initialisation and ties both item class names to the same
// editor, so SheetsEngine() must already be usable then.
struct TSheetItemEditorRegistrar {
    TSheetItemEditorRegistrar() {
        SheetItemEditor::Register<TSheetItemEditorForm>("TSheetItem");
        SheetItemEditor::Register<TSheetItemEditorForm>("TGroupSheetItem");
    }
} sheetItemEditorRegistrar;

} // namespace
