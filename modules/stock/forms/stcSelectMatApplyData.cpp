// The apply-data dialog (stcSelectMatApplyData.h).

#include "modules/stock/forms/stcSelectMatApplyData.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace {

// A template because the three edits have different types that share only the setters called here.
// Rows are 24 high and start 30 apart (8, 38, 68), and a width of 304 from left 8 ends at 312,
// leaving 8 in the 320 wide form.
template <class TEdit>
void smaPlaceRow(TEdit& vEdit, TWinControl* vParent, const char* vName, const char* vLabel, Integer vTop,
                 Integer vTabOrder) {
    vEdit.SetName(vName);
    vEdit.SetParent(vParent);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(80);
    vEdit.SetLabelText(prmLangs::_(vLabel));
    vEdit.SetBounds(8, vTop, 304, 24);
    vEdit.SetTabOrder(vTabOrder);
}

} // namespace

TstcSelectMatApplyDataForm::TstcSelectMatApplyDataForm() {
    vqeDialogControls::Frame(*this, "stcSelectMatApplyDataForm", prmLangs::_(stcSelectMatApplyData::Caption), 320,
                             146, true);
    smaPlaceRow(CategoryEdit, this, "CategoryEdit", "الصنف", 8, 0);
    CategoryEdit.SetLeach(lchParents);
    smaPlaceRow(MatClassesEdit, this, "MatClassesEdit", "الفئة", 38, 1);
    smaPlaceRow(DepartmentsEdit, this, "DepartmentsEdit", "القسم", 68, 2);
    // The four figures are left, top, right and bottom: 96 by 28 here, with Cancel starting 6
    // further right.
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", prmLangs::_("موافق"), {116, 108, 212, 136});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    OKBtn.SetTabOrder(3);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", prmLangs::_("إلغاء"), {218, 108, 314, 136});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    CancelBtn.SetTabOrder(4);
    // Must stay last: it mirrors positions that were set left to right above.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The controls are members and die before the base form does, so they leave their parent here;
// otherwise the base would still hold them as children.
TstcSelectMatApplyDataForm::~TstcSelectMatApplyDataForm() {
    BeforeDestruction();
    for (TControl* control :
         std::initializer_list<TControl*>{&CategoryEdit, &MatClassesEdit, &DepartmentsEdit, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

// The edits are read after ShowModal, while the form still exists.
bool DoSelectMatApplyData(TMatApplyData& vData) {
    auto* form = TprmForm::CreateModal<TstcSelectMatApplyDataForm>();
    if (form->ShowModal() != mrOk) return false;
    vData.Category = static_cast<Integer>(form->CategoryEdit.Data());
    vData.MatClass = static_cast<Integer>(form->MatClassesEdit.Data());
    vData.Department = static_cast<Integer>(form->DepartmentsEdit.Data());
    return true;
}
