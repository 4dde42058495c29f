/*
 * Passes the material picked in the edit on to the grid, which shows that material's components.
 */
#include "modules/datasync/plugin/TrvSubMaterialsTbl.h"

#include "platform/rtl/rtlObjects.h"

TTrvSubMaterialsTblForm::TTrvSubMaterialsTblForm()
    : DataGridOwned(rtl::New<TtrvSubMaterialsGrid>()), DataGrid(*DataGridOwned) {
    MaterialEdit.SetName("MaterialEdit");
    Arrange("TrvSubMaterialsTblForm", "المواد الفرعيه", MaterialEdit, "الماده", DataGrid);
    MaterialEdit.OnDataChanged = [this] { MaterialEditDataChanged(); };
}

TTrvSubMaterialsTblForm::~TTrvSubMaterialsTblForm() {
    BeforeDestruction();
    // The handler uses the grid through this, so it is cleared before Detach takes the controls
    // apart.
    MaterialEdit.OnDataChanged = nullptr;
    Detach();
}

void TTrvSubMaterialsTblForm::MaterialEditDataChanged() {
    DataGrid.SetMaterial(static_cast<Integer>(MaterialEdit.Data()));
}
