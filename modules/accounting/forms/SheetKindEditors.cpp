// The editors of the statement item kinds.

#include "modules/accounting/forms/SheetKindEditors.h"

#include "framework/engines/prmLangs.h"

namespace {

// Each entry pairs a caption and an entry name with the tag that an item stores. The captions are
// translated only when TSheetTagBox builds its list. The tag, not the position, is what DoReload
// and DoUpdateItem exchange with the item, so entries can be reordered, but a changed tag gives
// stored items another meaning. Tag 3 has no entry in this table.
const TSheetTagBox::TEntries skeAccountValueTypes = {
    {"رصيد", "ValueTypeNormal", 0},           {"مدين", "ValueTypeDebit", 1},
    {"دائن", "ValueTypeCredit", 2},           {"الفترة", "ValueTypePeriod", 4},
    {"العملة", "ValueTypePeriodCurrency", 5}, {"المتوسط", "ValueTypePrior", 6}};
const TSheetTagBox::TEntries skeValuePhases = {{"بعد الاغلاق", "ValuePhaseAfter", 0},
                                               {"قبل الاغلاق", "ValuePhaseBefore", 1},
                                               {"قيمة المقابلة", "ValuePhaseClosedOrFaced", 2},
                                               {"قيمة الاغلاق", "ValuePhaseClosedOrFaced", 3}};
// Debit 1 and credit 2 have no entry here, so a final account item that holds 1 or 2 opens with
// nothing chosen and keeps its value on OK.
const TSheetTagBox::TEntries skeFinalValueTypes = {{"رصيد", "ValueTypeNormal", 0},
                                                   {"الفترة", "ValueTypePeriod", 4},
                                                   {"الفترة بالعملة", "ValueTypePeriodCurrency", 5},
                                                   {"المتوسط", "ValueTypeAverage", 6}};
const TSheetTagBox::TEntries skeLedgerValueTypes = {
    {"رصيد", "ValueTypeNormal", 0}, {"مدين", "ValueTypeDebit", 1}, {"دائن", "ValueTypeCredit", 2}};

// The cast to the Integer that the id setters are given is made in this one place; the
// DoUpdateItem methods use it for their account, group and region ids.
Integer skeID(const TprmDataEdit& vEdit) {
    return static_cast<Integer>(vEdit.GetData());
}

} // namespace

// FEntries must be filled before the rebuild, because DoCreateRuntimeItems reads it. The list
// comes in by value and is moved on, so the constant tables above are copied and stay whole.
void TSheetTagBox::SetEntries(TEntries vEntries) {
    FEntries = std::move(vEntries);
    CreateRuntimeItems();
}

void TSheetTagBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    for (const auto& [caption, name, tag] : FEntries)
        Items()->Add(prmLangs::_(caption), name, tag);
    // A fresh list starts with its first entry chosen; an empty one gets -1.
    SetItemIndex(Count() > 0 ? 0 : -1);
}

// A tag without an entry has to clear the choice. Otherwise the entry chosen before, such as the
// first one set by the build, would stay, and OK would write it to the item as if the user had
// picked it. With the account table, ChooseTag(4) picks the fourth entry, while ChooseTag(3) finds
// none and leaves index -1.
void TSheetTagBox::ChooseTag(Integer vTag) {
    if (!SelectByTag(vTag)) SetItemIndex(-1);
}

// ---------------------------------------------------------------- value and subtotal

TValueSheetItemEditorForm::TValueSheetItemEditorForm() {
    SetName("ValueSheetItemEditorForm");
    Place(ValueEdit, "ValueEdit", "القيمة");
    // Each of the six constructors here ends with Finish, after its controls are placed and their
    // lists filled; new controls go above it.
    Finish();
}

void TValueSheetItemEditorForm::DoReload() {
    TSheetEditor::DoReload();
    // Item() can be null, and then the edit keeps what it shows.
    if (TValueSheetItem* item = Item()) ValueEdit.SetAsCurrency(item->ItemValue());
}

void TValueSheetItemEditorForm::DoUpdateItem() {
    TSheetEditor::DoUpdateItem();
    if (TValueSheetItem* item = Item()) item->SetItemValue(ValueEdit.AsCurrency());
}

// This form adds no controls and overrides neither DoReload nor DoUpdateItem, so loading and
// storing are left wholly to TSheetEditor. OperationBox is only hidden.
TSubTotalSheetItemEditorForm::TSubTotalSheetItemEditorForm() {
    SetName("SubTotalSheetItemEditorForm");
    SetCaption(prmLangs::_("عنصر الاجمالي قائمة مالية"));
    Hide({&OperationBox});
    Finish();
}

// ---------------------------------------------------------------- accounts

TAccountSheetItemEditorForm::TAccountSheetItemEditorForm() {
    SetName("AccountSheetItemEditorForm");
    Place(AccEdit, "AccEdit", "الحساب");
    Place(AccTypeBox, "AccTypeBox", "طبيعة الحساب");
    // The list has to exist before DoReload selects a tag in it.
    AccTypeBox.RebuildItems();
    Place(BackColorBox, "BackColorBox", "الخلفية");
    // Set before the list is built, so that the build already sees it; BooksBackColorBox below
    // keeps the same order.
    BackColorBox.SetShowNone(true);
    BackColorBox.CreateRuntimeItems();
    Place(BooksBackColorBox, "BooksBackColorBox", "خلفية الدفاتر");
    BooksBackColorBox.SetShowNone(true);
    BooksBackColorBox.CreateRuntimeItems();
    Place(LevelEdit, "LevelEdit", "المستوى");
    LevelEdit.SetMin(0);
    LevelEdit.SetMax(99);
    Place(RgnEdit, "RgnEdit", "المنطقة");
    Place(AcgEdit, "AcgEdit", "مجموعة الحساب");
    Place(AccDealerEdit, "AccDealerEdit", "موزع الحساب");
    Place(AccFinalEdit, "AccFinalEdit", "الختامي");
    Place(AccClosedInEdit, "AccClosedInEdit", "يغلق في");
    AccClosedInEdit.SetHint(prmLangs::_("قيمة الاغلاق"));
    Place(ValueTypeCbo, "ValueTypeCbo", "القيمة");
    ValueTypeCbo.SetEntries(skeAccountValueTypes);
    Place(PhaseValueCbo, "PhaseValueCbo", "مصدر القيمة");
    PhaseValueCbo.SetEntries(skeValuePhases);
    PlaceCheck(ShowTotalChk, "ShowTotalChk", "اظهار الاجمالي");
    PlaceCheck(ExpandedChk, "ExpandedChk", "إظهار عناصر القائمة");
    PlaceCheck(ShowEmptyChk, "ShowEmptyChk", "إظهار الفارغ");
    PlaceCheck(ShowBooksChk, "ShowBooksChk", "إظهار الآباء");
    PlaceCheck(ShowAllBooksChk, "ShowAllBooksChk", "كل الآباء");
    PlaceCheck(HideValueChk, "HideValueChk", "اخفاء القيمه");
    PlaceCheck(InvertValuesChk, "InvertValuesChk", "عكس القيم");
    PlaceCheck(UseNameOnlyChk, "UseNameOnlyChk", "إظهار الاسم فقط");
    PlaceCheck(InheriteAccTypeChk, "InheriteAccTypeChk", "الطبيعة موروثة من الحساب الأب");
    PlaceCheck(UseAccountsFacedChk, "UseAccountsFacedChk", "استخدم تصفية الحسابات كحسابات المقابلة");
    // The box is hidden but still loaded and stored like the others, so the item's flag comes
    // through an OK unchanged.
    UseAccountsFacedChk.SetVisible(false);
    Finish();
}

// This list and the one in DoUpdateItem mirror each other, and a new setting needs a line in both.
// If it were only stored, OK would overwrite the item's value with whatever the control held at
// first. Without an item the form's own controls keep their initial state.
void TAccountSheetItemEditorForm::DoReload() {
    TSheetEditor::DoReload();
    TAccountSheetItem* item = Item();
    if (item == nullptr) return;
    AccEdit.SetData(item->Account());
    AccTypeBox.SetSelectedTag(item->AccType());
    BackColorBox.SetSelectedColor(item->BackColor());
    BooksBackColorBox.SetSelectedColor(item->HeaderBackColor());
    LevelEdit.SetAsInteger(item->ShowLevel());
    RgnEdit.SetData(item->AccRegion());
    AcgEdit.SetData(item->AccGroup());
    AccDealerEdit.SetData(item->AccDealer());
    AccFinalEdit.SetData(item->AccFinal());
    // The control's name differs from the item's here, as it does for BooksBackColorBox and
    // HeaderBackColor above; DoUpdateItem uses the same pairs.
    AccClosedInEdit.SetData(item->AccFaced());
    // A stored value outside the table must show as no choice, so that DoUpdateItem can tell it
    // from a real one.
    ValueTypeCbo.ChooseTag(item->ValueType());
    PhaseValueCbo.ChooseTag(item->ValuePhase());
    ShowTotalChk.SetChecked(item->ShowTotal());
    ExpandedChk.SetChecked(item->Expanded());
    ShowEmptyChk.SetChecked(item->ShowEmpty());
    ShowBooksChk.SetChecked(item->ShowBooks());
    ShowAllBooksChk.SetChecked(item->ShowAllBooks());
    HideValueChk.SetChecked(item->HideValue());
    InvertValuesChk.SetChecked(item->InvertValue());
    UseNameOnlyChk.SetChecked(item->UseNameOnly());
    InheriteAccTypeChk.SetChecked(item->InheriteAccType());
    UseAccountsFacedChk.SetChecked(item->AccAccountsFaced());
}

void TAccountSheetItemEditorForm::DoUpdateItem() {
    TSheetEditor::DoUpdateItem();
    TAccountSheetItem* item = Item();
    if (item == nullptr) return;
    item->SetAccount(skeID(AccEdit));
    item->SetAccType(AccTypeBox.SelectedTag());
    item->SetBackColor(BackColorBox.SelectedColor());
    item->SetHeaderBackColor(BooksBackColorBox.SelectedColor());
    item->SetShowLevel(LevelEdit.Position());
    item->SetAccRegion(skeID(RgnEdit));
    item->SetAccGroup(skeID(AcgEdit));
    item->SetAccDealer(skeID(AccDealerEdit));
    item->SetAccFinal(skeID(AccFinalEdit));
    item->SetAccFaced(skeID(AccClosedInEdit));
    // With nothing chosen the item keeps its stored value. An item with value type 3 opens with no
    // entry chosen and OK leaves the 3; once the user picks the entry with tag 4, OK writes 4. The
    // value phase below follows the same rule.
    if (ValueTypeCbo.Selected() != nullptr) item->SetValueType(ValueTypeCbo.SelectedTag());
    if (PhaseValueCbo.Selected() != nullptr) item->SetValuePhase(PhaseValueCbo.SelectedTag());
    item->SetShowTotal(ShowTotalChk.Checked());
    item->SetExpanded(ExpandedChk.Checked());
    item->SetShowEmpty(ShowEmptyChk.Checked());
    item->SetShowBooks(ShowBooksChk.Checked());
    item->SetShowAllBooks(ShowAllBooksChk.Checked());
    item->SetHideValue(HideValueChk.Checked());
    item->SetInvertValue(InvertValuesChk.Checked());
    item->SetUseNameOnly(UseNameOnlyChk.Checked());
    item->SetInheriteAccType(InheriteAccTypeChk.Checked());
    item->SetAccAccountsFaced(UseAccountsFacedChk.Checked());
}

// ---------------------------------------------------------------- final account

TFinalAccountSheetItemEditorForm::TFinalAccountSheetItemEditorForm() {
    SetName("FinalAccountSheetItemEditorForm");
    Place(AccEdit, "AccEdit", "الحساب");
    Place(AccTypeBox, "AccTypeBox", "طبيعة الحساب");
    AccTypeBox.RebuildItems();
    Place(AccFinalEdit, "AccFinalEdit", "الختامي");
    Place(ValueTypeBox, "ValueTypeBox", "القيمة");
    ValueTypeBox.SetEntries(skeFinalValueTypes);
    PlaceCheck(ShowTotalChk, "ShowTotalChk", "اظهار الاجمالي");
    PlaceCheck(ExpandedChk, "ExpandedChk", "إظهار عناصر القائمة");
    PlaceCheck(ShowEmptyChk, "ShowEmptyChk", "إظهار الفارغ");
    Finish();
}

void TFinalAccountSheetItemEditorForm::DoReload() {
    TSheetEditor::DoReload();
    TFinalAccountSheetItem* item = Item();
    if (item == nullptr) return;
    AccEdit.SetData(item->Account());
    AccTypeBox.SetSelectedTag(item->AccType());
    // Here the control pairs with FinalAccount, whereas the AccFinalEdit of the account editor
    // pairs with AccFinal.
    AccFinalEdit.SetData(item->FinalAccount());
    ValueTypeBox.ChooseTag(item->ValueType());
    ShowTotalChk.SetChecked(item->ShowTotal());
    ExpandedChk.SetChecked(item->Expanded());
    ShowEmptyChk.SetChecked(item->ShowEmpty());
}

void TFinalAccountSheetItemEditorForm::DoUpdateItem() {
    TSheetEditor::DoUpdateItem();
    TFinalAccountSheetItem* item = Item();
    if (item == nullptr) return;
    item->SetAccount(skeID(AccEdit));
    item->SetAccType(AccTypeBox.SelectedTag());
    item->SetFinalAccount(skeID(AccFinalEdit));
    if (ValueTypeBox.Selected() != nullptr) item->SetValueType(ValueTypeBox.SelectedTag());
    item->SetShowTotal(ShowTotalChk.Checked());
    item->SetExpanded(ExpandedChk.Checked());
    item->SetShowEmpty(ShowEmptyChk.Checked());
}

// ---------------------------------------------------------------- ledger

TLedgerAccountSheetItemEditorForm::TLedgerAccountSheetItemEditorForm() {
    SetName("LedgerAccountSheetItemEditorForm");
    Place(AccEdit, "AccEdit", "الحساب");
    Place(AccTypeBox, "AccTypeBox", "طبيعة الحساب");
    AccTypeBox.RebuildItems();
    Place(CrossAccountEdit, "CrossAccountEdit", "الحساب المقابل");
    Place(AccFinalsEdit, "AccFinalsEdit", "حـ . الختامي");
    Place(ValueTypeBox, "ValueTypeBox", "القيمة");
    // This list has only the tags 0, 1 and 2. A ledger item that holds 4 opens with nothing
    // chosen, and the test in DoUpdateItem leaves the 4 in place.
    ValueTypeBox.SetEntries(skeLedgerValueTypes);
    PlaceCheck(UseAccParentChk, "UseAccParentChk", "استخدام الدفتر");
    PlaceCheck(ShowTotalChk, "ShowTotalChk", "اظهار الاجمالي");
    PlaceCheck(ExpandedChk, "ExpandedChk", "إظهار عناصر القائمة");
    PlaceCheck(ShowEmptyChk, "ShowEmptyChk", "إظهار الفارغ");
    Finish();
}

void TLedgerAccountSheetItemEditorForm::DoReload() {
    TSheetEditor::DoReload();
    TLedgerAccountSheetItem* item = Item();
    if (item == nullptr) return;
    AccEdit.SetData(item->Account());
    AccTypeBox.SetSelectedTag(item->AccType());
    CrossAccountEdit.SetData(item->CrossAccount());
    ValueTypeBox.ChooseTag(item->ValueType());
    UseAccParentChk.SetChecked(item->UseAccParent());
    ShowTotalChk.SetChecked(item->ShowTotal());
    ExpandedChk.SetChecked(item->Expanded());
    ShowEmptyChk.SetChecked(item->ShowEmpty());
}

void TLedgerAccountSheetItemEditorForm::DoUpdateItem() {
    TSheetEditor::DoUpdateItem();
    TLedgerAccountSheetItem* item = Item();
    if (item == nullptr) return;
    item->SetAccount(skeID(AccEdit));
    item->SetAccType(AccTypeBox.SelectedTag());
    item->SetCrossAccount(skeID(CrossAccountEdit));
    if (ValueTypeBox.Selected() != nullptr) item->SetValueType(ValueTypeBox.SelectedTag());
    item->SetUseAccParent(UseAccParentChk.Checked());
    item->SetShowTotal(ShowTotalChk.Checked());
    item->SetExpanded(ExpandedChk.Checked());
    item->SetShowEmpty(ShowEmptyChk.Checked());
}

// ---------------------------------------------------------------- account balances

TAccBalanceSheetItemEditorForm::TAccBalanceSheetItemEditorForm() {
    SetName("AccBalanceSheetItemEditorForm");
    Place(AccEdit, "AccEdit", "الحساب");
    Place(AccTypeBox, "AccTypeBox", "طبيعة الحساب");
    AccTypeBox.RebuildItems();
    Place(AcgEdit, "AcgEdit", "مجموعة الحساب");
    Place(MunGroupsEdit, "MunGroupsEdit", "مجموعه المستندات");
    PlaceCheck(ShowTotalChk, "ShowTotalChk", "اظهار الاجمالي");
    PlaceCheck(ExpandedChk, "ExpandedChk", "إظهار عناصر القائمة");
    Finish();
}

void TAccBalanceSheetItemEditorForm::DoReload() {
    TSheetEditor::DoReload();
    TAccBakanceSheetItem* item = Item();
    if (item == nullptr) return;
    AccEdit.SetData(item->Account());
    AccTypeBox.SetSelectedTag(item->AccType());
    AcgEdit.SetData(item->AccGroup());
    // MunGroup is held as text and not as an id, so it goes through SetText and Text instead of
    // SetData and skeID.
    MunGroupsEdit.SetText(item->MunGroup());
    ShowTotalChk.SetChecked(item->ShowTotal());
    ExpandedChk.SetChecked(item->Expanded());
}

// The form has no TSheetTagBox, so once there is an item all six controls are written without a
// further test.
void TAccBalanceSheetItemEditorForm::DoUpdateItem() {
    TSheetEditor::DoUpdateItem();
    TAccBakanceSheetItem* item = Item();
    if (item == nullptr) return;
    item->SetAccount(skeID(AccEdit));
    item->SetAccType(AccTypeBox.SelectedTag());
    item->SetAccGroup(skeID(AcgEdit));
    item->SetMunGroup(MunGroupsEdit.Text());
    item->SetShowTotal(ShowTotalChk.Checked());
    item->SetExpanded(ExpandedChk.Checked());
}

namespace {

// The one object of this type is built during static initialization, and its constructor hands
// each form type to SheetItemEditor under the name of the item class that the form edits. A new
// kind needs a form derived from TSheetEditor for its item and one more line here.
struct TSheetKindEditorsRegistrar {
    TSheetKindEditorsRegistrar() {
        SheetItemEditor::Register<TValueSheetItemEditorForm>("TValueSheetItem");
        SheetItemEditor::Register<TSubTotalSheetItemEditorForm>("TSubTotalSheetItem");
        SheetItemEditor::Register<TAccountSheetItemEditorForm>("TAccountSheetItem");
        SheetItemEditor::Register<TFinalAccountSheetItemEditorForm>("TFinalAccountSheetItem");
        SheetItemEditor::Register<TLedgerAccountSheetItemEditorForm>("TLedgerAccountSheetItem");
        // The key follows the spelling of the item class, which differs by one letter from the
        // form's name, so it must not be changed to match the form alone.
        SheetItemEditor::Register<TAccBalanceSheetItemEditorForm>("TAccBakanceSheetItem");
    }
} sheetKindEditorsRegistrar;

} // namespace
