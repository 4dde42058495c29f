// The item-kind chooser.

#include "modules/accounting/forms/SheetChoose.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

// Lets the user pick one kind of statement item and creates an item of it. The list is filled from
// SheetsEngine in index order, so a list position is also an engine index, and DoSheetChoose
// relies on that to create the item; sorting or filtering the list would break it. OK and a double
// click both end with mrOk.
TSheetChooseForms::TSheetChooseForms() {
    vqeDialogControls::Frame(*this, "SheetChooseForms", SheetChoose::Caption, 300, 320, true);
    SheetItemList.SetName("SheetItemList");
    SheetItemList.SetParent(this);
    SheetItemList.SetBounds(8, 8, 284, 268);
    for (Integer i = 0; i < SheetsEngine().Count(); ++i)
        SheetItemList.Items()->Add(SheetsEngine().Items(i).Caption(), SheetsEngine().Items(i).ItemClassName(), i);
    SheetItemList.OnDblClick = [this] {
        // A double click with no entry selected does nothing.
        if (SheetItemList.ItemIndex() >= 0) SetModalResult(mrOk);
    };
    vqeScreensLayout::PlaceButton(OkBtn, this, "OkBtn", "&موافق", {8, 284, 104, 312});
    OkBtn.SetModalResult(mrOk);
    OkBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CloseBtn, this, "CloseBtn", "اغلاق", {110, 284, 206, 312});
    CloseBtn.SetModalResult(mrCancel);
    CloseBtn.SetCancel(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TSheetChooseForms::~TSheetChooseForms() {
    BeforeDestruction();
    // The handler captures this form, so it is dropped before the controls go.
    SheetItemList.OnDblClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&SheetItemList, &OkBtn, &CloseBtn})
        control->SetParent(nullptr);
}

void TSheetChooseForms::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    // Only OK needs a selection; cancelling must work without one.
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(SheetItemList.ItemIndex() < 0, prmLangs::_("accounts->msgSelectItem"), vkError,
                             &SheetItemList);
}

namespace SheetChoose {

bool DoSheetChoose(std::unique_ptr<TCustomSheetItem>& vItem) {
    auto* form = TprmForm::CreateModal<TSheetChooseForms>();
    form->UpdateParams(prmClasses::MakeParams());
    if (form->ShowModal() != mrOk) return false;
    const Integer index = form->SheetItemList.ItemIndex();
    // Checks the index again before the engine is asked: with 5 kinds only 0 to 4 pass. Up to here
    // vItem is untouched.
    if (index < 0 || index >= SheetsEngine().Count()) return false;
    vItem = SheetsEngine().Items(index).Create();
    // A kind that creates nothing gives false, and vItem is then null.
    return vItem != nullptr;
}

} // namespace SheetChoose
