/*
 * Fills a window with one categories grid that the form owns, and mirrors the layout for the
 * reading direction.
 */
#include "core/admin/plugin/UserCategoryTbl.h"

#include "core/screens/vqeScreensLayout.h"

#include "platform/toolkit/tkForms.h"

TUserCategoryTblForm::TUserCategoryTblForm()
    : UserCategoryGrid(*(FUserCategoryGrid = rtl::New<TvqeUserCategoryTable>())) {
    SetName("UserCategoryTblForm");
    SetCaption("فئات المستخدمين");
    if (Application()) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(420, 480);
    UserCategoryGrid.SetName("UserCategoryGrid");
    UserCategoryGrid.SetParent(this);
    UserCategoryGrid.SetAlign(alClient);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TUserCategoryTblForm::~TUserCategoryTblForm() {
    BeforeDestruction();
    // Detached while both still exist: the members are destroyed before the base form.
    UserCategoryGrid.SetParent(nullptr);
}
