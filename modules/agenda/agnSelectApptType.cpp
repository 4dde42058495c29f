// The appointment type chooser.

#include "modules/agenda/agnSelectApptType.h"
#include "modules/agenda/agnClasses.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

namespace {

// The keys the search field hands on.
constexpr Word sAgnTypeKeyReturn = 0x0D;
constexpr Word sAgnTypeKeyEscape = 0x1B;

} // namespace

TagnSelectApptTypeForm::TagnSelectApptTypeForm()
    : ListBoxOwned(rtl::New<TvqeDblClickable<TprmListBox>>()), ListBox(*ListBoxOwned) {
    vqeDialogControls::Frame(*this, "agnSelectApptTypeForm", agnSelectApptType::Caption, 320, 380, true);
    agnDBForms::PlaceEdit(FindEdit, this, "FindEdit", "بحث", 8, 8, 304, 50);
    agnDBForms::PlaceControl(ListBox, this, "ListBox", {8, 40, 312, 372});
    ListBox.Font().SetStyle(TFontStyles{fsBold});
    FindEdit.OnChange = [this] { Reload(); };
    ListBox.OnDblClick = [this] { ListBoxDblClick(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnSelectApptTypeForm::~TagnSelectApptTypeForm() {
    BeforeDestruction();
    FindEdit.OnChange = nullptr;
    ListBox.OnDblClick = nullptr;
    agnDBForms::Detach({&FindEdit, &ListBox});
}

void TagnSelectApptTypeForm::DoStartUp() {
    TagnForm::DoStartUp();
    FindEdit.SetFocus();
}

void TagnSelectApptTypeForm::Reload() {
    TprmListItems* items = ListBox.Items();
    if (items == nullptr) return;
    items->Clear();
    const std::string find = FindEdit.Text();
    for (Integer id = 0; id < TKeyArrayHelper::Length(FTypes); ++id) {
        if (!TKeyArrayHelper::IsExists(FTypes, id)) continue;
        const std::string& name = FTypes[static_cast<size_t>(id)].Name;
        if (!find.empty() && name.find(find) == std::string::npos) continue;
        TprmListItem::Create(*items, name, id);
    }
    ListBox.SetItemIndex(items->Count() > 0 ? 0 : -1);
}

void TagnSelectApptTypeForm::ListBoxDblClick() {
    SetModalResult(mrOk);
}

Integer TagnSelectApptTypeForm::ApptType() const {
    return ListBox.ItemIndex() >= 0 ? ListBox.SelectedTag() : 0;
}

bool TagnSelectApptTypeForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    if (FindEdit.Focused()) {
        if (Key == sAgnTypeKeyReturn) {
            SetModalResult(mrOk);
            Key = 0;
            return true;
        }
        if (Key == sAgnTypeKeyEscape) {
            SetModalResult(mrCancel);
            Key = 0;
            return true;
        }
        // The list's keys move its selection while the user types.
        ListBox.KeyDown(Key, Shift);
        if (Key == 0) return true;
    }
    return TagnForm::PreviewKeyDown(Key, Shift);
}

namespace agnSelectApptType {

Integer DoSelectApptType() {
    auto* form = TprmForm::CreateModal<TagnSelectApptTypeForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->FTypes = agnDBForms::Agent().BuildApptTypesArr();
    form->Reload();
    if (form->ShowModal() != mrOk) return 0;
    return form->ApptType();
}

} // namespace agnSelectApptType
