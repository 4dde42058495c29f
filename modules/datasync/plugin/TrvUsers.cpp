/*
 * Passes the account group picked in the edit on to the grid, which lists that group's users.
 */
#include "modules/datasync/plugin/TrvUsers.h"

#include "platform/rtl/rtlObjects.h"

TTrvUsersForm::TTrvUsersForm() : DataGridOwned(rtl::New<TtrvUsersGrid>()), DataGrid(*DataGridOwned) {
    AccGroupsEdit.SetName("AccGroupsEdit");
    Arrange("TrvUsersForm", "المستخدمين", AccGroupsEdit, "المجموعه", DataGrid);
    AccGroupsEdit.OnDataChanged = [this] { AccGroupsEditDataChanged(); };
}

TTrvUsersForm::~TTrvUsersForm() {
    BeforeDestruction();
    // Cleared before Detach, so that no late change reaches the grid.
    AccGroupsEdit.OnDataChanged = nullptr;
    Detach();
}

void TTrvUsersForm::AccGroupsEditDataChanged() {
    DataGrid.SetGroup(static_cast<Integer>(AccGroupsEdit.Data()));
}
