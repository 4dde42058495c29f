/*
 * Builds the resources' card at fixed places in its constructor, names the table, key and lookup
 * it works with in InitDBInfo, and takes its controls off the form again in the destructor.
 */
#include "modules/datasync/plugin/CbokResourcesCard.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

// ItemsGrid only refers to the grid that ItemsGridOwned holds, so the owner has to stay declared
// before the reference.
TCbokResourcesCardForm::TCbokResourcesCardForm()
    : ItemsGridOwned(rtl::New<TdasCkrsGrid>()), ItemsGrid(*ItemsGridOwned) {
    SetName("CbokResourcesCardForm");
    SetCaption("الموارد");
    // Set before the controls are mirrored at the end, which takes this direction. Without an
    // application the form keeps its own.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetBorderStyle(bsSingle);
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "CkrsName", "الاسم", 0, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "CkrsCode", "الرمز", 1, 0);
    ItemsLbl.SetName("ItemsLbl");
    ItemsLbl.SetParent(this);
    ItemsLbl.SetCaption(prmLangs::_("العناصر"));
    ItemsLbl.SetBounds(vqaPlace::FirstLeft, vqaPlace::FirstTop + vqaPlace::RowHeight, 200, 20);
    ItemsGrid.SetName("ItemsGrid");
    ItemsGrid.SetParent(this);
    ItemsGrid.SetAllowMoveRows(true);
    // Starts 22 below the label's top, since the label is 20 high.
    ItemsGrid.SetBounds(vqaPlace::FirstLeft, vqaPlace::FirstTop + vqaPlace::RowHeight + 22,
                        2 * vqaPlace::ColumnWidth + 16, 240);
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16,
                  vqaPlace::FirstTop + vqaPlace::RowHeight + 22 + 240 + 8);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The controls are members and are destroyed before the base form, so they leave it first.
TCbokResourcesCardForm::~TCbokResourcesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &CodeEdit, &ItemsLbl, &ItemsGrid});
}

void TCbokResourcesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TdasDBForm::InitDBInfo(Info);
    Info.TableName = "CbokResources";
    Info.IDField = "CkrsID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TCbokResourcesEdit>()); };
}
