/*
 * A window is built around the users grid, with a status line below it that shows the grid's row
 * count. UpdateStatus writes that count once when construction ends and again each time the grid
 * reports a modification.
 */
#include "core/admin/plugin/UsersTbl.h"

#include "core/screens/vqeScreensLayout.h"

#include "platform/toolkit/tkForms.h"

TUsersTblForm::TUsersTblForm() : UsersGrid(*(FUsersGrid = rtl::New<TvqeUsersTable>())) {
    SetName("UsersTblForm");
    SetCaption("المستخدمين");
    if (Application()) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(420, 480);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetAlign(alBottom);
    StatusBar.SetBounds(0, 0, 420, 22);
    UsersGrid.SetName("UsersGrid");
    UsersGrid.SetParent(this);
    UsersGrid.SetAlign(alClient);
    UsersGrid.OnModified = [this](TprmCustomGrid*) { UpdateStatus(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    UpdateStatus();
}

TUsersTblForm::~TUsersTblForm() {
    BeforeDestruction();
    // The handler captures this form and writes to StatusBar, which is destroyed before FUsersGrid
    // because it is declared later, so it is cleared before teardown goes on.
    UsersGrid.OnModified = nullptr;
    UsersGrid.SetParent(nullptr);
    StatusBar.SetParent(nullptr);
}

void TUsersTblForm::UpdateStatus() {
    StatusBar.SetCaption(std::to_string(UsersGrid.RowCount()));
}
