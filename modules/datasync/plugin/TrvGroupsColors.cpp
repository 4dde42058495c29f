/*
 * Passes the descriptor picked in the filter edit to the colour grid, which TtrvFilterGridForm
 * places below it and clears on closing.
 */
#include "modules/datasync/plugin/TrvGroupsColors.h"

#include "platform/rtl/rtlObjects.h"

TTrvGroupsColorsForm::TTrvGroupsColorsForm()
    : DataGridOwned(rtl::New<TtrvGroupsColorsGrid>()), DataGrid(*DataGridOwned) {
    DescriptorsEdit.SetName("DescriptorsEdit");
    Arrange("TrvGroupsColorsForm", "الوان المجموعات", DescriptorsEdit, "الواصفه", DataGrid);
    DescriptorsEdit.OnDataChanged = [this] { DescriptorsEditDataChanged(); };
}

TTrvGroupsColorsForm::~TTrvGroupsColorsForm() {
    BeforeDestruction();
    // Unhooked first: the lambda uses this form, which is being torn down.
    DescriptorsEdit.OnDataChanged = nullptr;
    Detach();
}

void TTrvGroupsColorsForm::DescriptorsEditDataChanged() {
    DataGrid.SetDescriptor(static_cast<Integer>(DescriptorsEdit.Data()));
}
