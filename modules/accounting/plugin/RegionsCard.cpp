/*
 * Builds the card for one row of Regions: the constructor places the edits and names the column
 * behind each, and InitDBInfo gives the base form the table, its key and the edits for name and
 * parent. Reading and saving stay with TvqrDBForm.
 */
#include "modules/accounting/plugin/RegionsCard.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "platform/toolkit/tkForms.h"

#include <memory>

namespace {

constexpr Integer cRgnCardWidth = 640;

} // namespace

TRegionsCardForm::TRegionsCardForm() {
    SetName("RegionsCardForm");
    SetCaption(std::string(RegionsCard::Caption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    vqaPlace::Labelled(RgnParentEdit, this, "RgnParentEdit", "ElmParent", "الدفتر", 1, 0);
    RgnParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(AccCodeEdit, this, "AccCodeEdit", "ElmCode", "الرمز", 0, 1);
    vqaPlace::Labelled(IsBookChk, this, "IsBookChk", "ElmIsBook", "دفتر", 1, 1);
    vqaPlace::Labelled(BarcodeEdit, this, "BarcodeEdit", "ElmBarcode", "الباركود", 0, 2);
    // Tall enough for the side column's buttons and links.
    SetClientSize(cRgnCardWidth, vqaPlace::SmallCardHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The edits are members, destroyed before the base form's destructor runs, so the shutdown step
// and the detaching happen here while they still exist.
TRegionsCardForm::~TRegionsCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &RgnParentEdit, &AccCodeEdit, &IsBookChk, &BarcodeEdit});
}

void TRegionsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TvqrDBForm::InitDBInfo(Info);
    Info.TableName = "Regions";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TvqaRegionsEdit>()); };
    Info.NameEdit = &NameEdit;
    Info.ParentEdit = &RgnParentEdit;
}

// Set again on each load, so the exclusion on the parent edit follows the record shown.
void TRegionsCardForm::DoLoadID(Int64 vID) {
    TvqrDBForm::DoLoadID(vID);
    RgnParentEdit.Element = static_cast<Integer>(vID);
}
