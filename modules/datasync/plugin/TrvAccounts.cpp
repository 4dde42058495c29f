/*
 * Hands the chosen account group to the grid as its key, inside the filter-above-grid screen that
 * TtrvFilterGridForm lays out.
 */
#include "modules/datasync/plugin/TrvAccounts.h"

#include "platform/rtl/rtlObjects.h"

TTrvAccountsForm::TTrvAccountsForm() : DataGridOwned(rtl::New<TtrvAccountsGrid>()), DataGrid(*DataGridOwned) {
    AccGroupsEdit.SetName("AccGroupsEdit");
    Arrange("TrvAccountsForm", "العملاء", AccGroupsEdit, "المجموعه", DataGrid);
    AccGroupsEdit.OnDataChanged = [this] { AccGroupsEditDataChanged(); };
}

TTrvAccountsForm::~TTrvAccountsForm() {
    BeforeDestruction();
    // The handler captures this, so it goes before the edit is detached.
    AccGroupsEdit.OnDataChanged = nullptr;
    Detach();
}

void TTrvAccountsForm::AccGroupsEditDataChanged() {
    DataGrid.SetGroup(static_cast<Integer>(AccGroupsEdit.Data()));
}
