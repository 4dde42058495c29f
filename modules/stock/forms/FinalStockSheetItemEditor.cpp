/*
 * Edits two flags of a statement item on top of what the shared TSheetEditor edits. DoReload
 * copies the item's flags into the check boxes and DoUpdateItem copies them back; both let the
 * base go first and do nothing more without an item. A static registrar ties the form to two item
 * class names while the library loads.
 */
#include "modules/stock/forms/FinalStockSheetItemEditor.h"

#include "framework/engines/prmLangs.h"

TFinalStockSheetItemEditorForm::TFinalStockSheetItemEditorForm() {
    SetName("FinalStockSheetItemEditorForm");
    SetCaption(prmLangs::_("عنصر قائمة مالية"));
    PlaceCheck(HideValueChk, "HideValueChk", "اخفاء القيمه");
    PlaceCheck(ExpandedChk, "ExpandedChk", "إظهار عناصر القائمة");
    Finish();
}

TFinalStockSheetItemEditorForm::~TFinalStockSheetItemEditorForm() {
    // Members are destroyed before the base class, so the boxes leave their parent first and it
    // keeps no pointer to them.
    HideValueChk.SetParent(nullptr);
    ExpandedChk.SetParent(nullptr);
}

void TFinalStockSheetItemEditorForm::DoReload() {
    TSheetEditor::DoReload();
    const TCustomSheetItem* item = Item();
    if (item == nullptr) return;
    ExpandedChk.SetChecked(item->Expanded());
    HideValueChk.SetChecked(item->HideValue());
}

void TFinalStockSheetItemEditorForm::DoUpdateItem() {
    TSheetEditor::DoUpdateItem();
    TCustomSheetItem* item = Item();
    if (item == nullptr) return;
    item->SetExpanded(ExpandedChk.Checked());
    item->SetHideValue(HideValueChk.Checked());
}

namespace {

struct TFinalStockEditorRegistrar {
    TFinalStockEditorRegistrar() {
        SheetItemEditor::Register<TFinalStockSheetItemEditorForm>("TOpenStockSheetItem");
        SheetItemEditor::Register<TFinalStockSheetItemEditorForm>("TFinalStockSheetItem");
    }
};
const TFinalStockEditorRegistrar finalStockEditorRegistrar;

} // namespace
