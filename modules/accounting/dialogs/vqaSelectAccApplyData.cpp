// The apply-data dialog of the chart-of-accounts tools.

#include "modules/accounting/dialogs/vqaSelectAccApplyData.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

// Collects the account attributes to apply in bulk. DoSelectAccApplyData shows the form modally
// and, only after OK, has Choice read the controls into a fresh TAccApplyData that replaces the
// caller's. Zero in an integer and grey in the contact state stand for no change, so a single
// non-zero integer, or a checked or unchecked contact, makes the data count as not empty.
bool TAccApplyData::Empty() const {
    for (Integer value : {AccType, AccFinal, Region, Dealer, Level, Department, SbaGroup, CurID, BrnID})
        if (value != 0) return false;
    return IsContact == cbGrayed;
}

std::string TAccApplyData::IsContactText() const {
    switch (IsContact) {
    case cbChecked:
        return "true";
    case cbUnchecked:
        return "false";
    default:
        return {};
    }
}

TvqaSelectAccApplyDataForm::TvqaSelectAccApplyDataForm() {
    vqeDialogControls::Frame(*this, "vqaSelectAccApplyDataForm", vqaSelectAccApplyData::Caption, 380, 372, true);
    Integer row = 0;
    // The shared row counter sets both place and tab order, so the order of the calls is the order
    // on screen. Row n starts at 8 + 32 * n: the ninth edit is row 8 at 264, and the check box
    // follows at 296.
    const auto place = [this, &row](auto& vEdit, const char* vName, const char* vLabel) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(100);
        vEdit.SetLabelText(vLabel);
        vEdit.SetBounds(8, 8 + 32 * row, 364, 24);
        vEdit.SetTabOrder(row++);
    };
    place(AccTypeBox, "AccTypeBox", "طبيعة الحساب");
    place(AccFinalsEdit, "AccFinalsEdit", "حـ . الختامي");
    place(AccDealersEdit, "AccDealersEdit", "المندوب");
    place(AccRegion, "AccRegion", "المنطقة");
    place(LevelsBox, "LevelsBox", "المستوى");
    place(DepartmentsEdit, "DepartmentsEdit", "القسم");
    place(SbaGroupsEdit, "SbaGroupsEdit", "مجموعه الثانوي");
    place(AccCurIDEdit, "AccCurIDEdit", "عمله الحساب");
    place(AccBrnIDEdit, "AccBrnIDEdit", "فرع الحساب");
    AccBrnIDEdit.SetLeach(lchChilds);
    IsContactChk.SetName("IsContactChk");
    IsContactChk.SetParent(this);
    IsContactChk.SetCaption(prmLangs::_("جهة اتصال"));
    // Grey has to stay reachable by the user, since it is the only state that leaves the contact
    // flag of the accounts alone.
    IsContactChk.SetAllowGrayed(true);
    IsContactChk.SetState(cbGrayed);
    IsContactChk.SetBounds(108, 8 + 32 * row, 264, 24);
    IsContactChk.SetTabOrder(row++);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {8, 336, 104, 364});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    OKBtn.SetTabOrder(row++);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {110, 336, 206, 364});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    CancelBtn.SetTabOrder(row++);
    // Comes last because it works on the bounds set above.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TvqaSelectAccApplyDataForm::~TvqaSelectAccApplyDataForm() {
    BeforeDestruction();
    // The controls are members and end before the base form does, so they are detached first and
    // the form keeps no pointer to an ended child.
    for (TControl* control : std::initializer_list<TControl*>{
             &AccTypeBox, &AccFinalsEdit, &AccDealersEdit, &AccRegion, &LevelsBox, &DepartmentsEdit, &SbaGroupsEdit,
             &AccCurIDEdit, &AccBrnIDEdit, &IsContactChk, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

TAccApplyData TvqaSelectAccApplyDataForm::Choice() const {
    const auto id = [](const TprmDataEdit& vEdit) { return static_cast<Integer>(vEdit.GetData()); };
    TAccApplyData data;
    data.AccType = AccTypeBox.SelectedTag();
    data.AccFinal = id(AccFinalsEdit);
    data.Region = id(AccRegion);
    data.Dealer = id(AccDealersEdit);
    data.Level = LevelsBox.SelectedTag();
    data.Department = id(DepartmentsEdit);
    data.SbaGroup = id(SbaGroupsEdit);
    data.CurID = id(AccCurIDEdit);
    data.BrnID = id(AccBrnIDEdit);
    // The full three-way state is kept; a bool would turn grey into unchecked and so into a
    // change.
    data.IsContact = IsContactChk.State();
    return data;
}

namespace vqaSelectAccApplyData {

bool DoSelectAccApplyData(TAccApplyData& vData) {
    auto* form = TprmForm::CreateModal<TvqaSelectAccApplyDataForm>();
    form->UpdateParams(prmClasses::MakeParams());
    if (form->ShowModal() != mrOk) return false;
    vData = form->Choice();
    return true;
}

} // namespace vqaSelectAccApplyData
