/*
 * Builds the card for one row of the "Branches" table: name, parent book, code, book flag, two
 * accounts and a department, with a two-panel status bar at the bottom. InitDBInfo names the
 * table, the key and the edits that hold the record's name and parent, which the base form works
 * from. After a load, DoLoadID passes the record's ID on to the parent chooser.
 */
#include "modules/accounting/plugin/BranchesCard.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "platform/toolkit/tkForms.h"

#include <algorithm>
#include <memory>

namespace {

constexpr Integer cBrnCardWidth = 640;
// Counts the field rows 0 to 3 placed by the constructor; the card's height is computed from it,
// so a new row has to be counted here.
constexpr Integer cBrnRows = 4;
constexpr Integer cBrnStatusHeight = 19;

} // namespace

TBranchesCardForm::TBranchesCardForm() {
    SetName("BranchesCardForm");
    SetCaption(std::string(BranchesCard::Caption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    vqaPlace::Labelled(BrnParentEdit, this, "BrnParentEdit", "ElmParent", "الدفتر", 1, 0);
    // The parent chooser uses lchParents, while the two account choosers below use lchChilds.
    BrnParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(BrnCodeEdit, this, "BrnCodeEdit", "ElmCode", "الرمز", 0, 1);
    vqaPlace::Labelled(IsBookChk, this, "IsBookChk", "ElmIsBook", "دفتر", 1, 1);
    vqaPlace::Labelled(AccCurrentEdit, this, "AccCurrentEdit", "BrnAccCurrent", "حـ.. جاري", 0, 2);
    AccCurrentEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(AccCashEdit, this, "AccCashEdit", "BrnAccCash", "حـ.. النقدية", 1, 2);
    AccCashEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(DepartmentsEdit, this, "DepartmentsEdit", "ElmDepartment", "القسم", 0, 3);
    // Tall enough for the side column's buttons and links.
    const Integer height = std::max(vqaPlace::FirstTop + vqaPlace::RowHeight * cBrnRows + 8 + cBrnStatusHeight,
                                    vqaPlace::SmallCardHeight);
    SetClientSize(cBrnCardWidth, height);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    // Placed from the same height as the client area, so the bar's lower edge meets the form's
    // before the alignment takes over.
    StatusBar.SetBounds(0, height - cBrnStatusHeight, cBrnCardWidth, cBrnStatusHeight);
    StatusBar.SetAlign(alBottom);
    StatusBar.AddPanel().Width = 150;
    StatusBar.AddPanel().Width = 300;
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TBranchesCardForm::~TBranchesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &BrnParentEdit, &BrnCodeEdit, &IsBookChk, &AccCurrentEdit, &AccCashEdit,
                      &DepartmentsEdit, &StatusBar});
}

void TBranchesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TvqrDBForm::InitDBInfo(Info);
    Info.TableName = "Branches";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    // Each call makes a new lookup edit and hands its ownership to the caller.
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TvqaBranchesEdit>()); };
    Info.NameEdit = &NameEdit;
    Info.ParentEdit = &BrnParentEdit;
}

void TBranchesCardForm::DoLoadID(Int64 vID) {
    TvqrDBForm::DoLoadID(vID);
    // Set after the base has loaded the record, and again on each load, so the chooser leaves out
    // the branch now on the card and not the one shown before.
    BrnParentEdit.Element = static_cast<Integer>(vID);
}
