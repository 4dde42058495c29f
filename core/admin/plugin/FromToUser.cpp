#include "core/admin/plugin/FromToUser.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

namespace {

void PlaceUserEdit(TvqeUsersEdit& vEdit, TWinControl* vParent, const char* vName, const std::string& vLabel,
                   Integer vTop) {
    vEdit.SetName(vName);
    vEdit.SetParent(vParent);
    vEdit.SetLeach(lchChilds);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(90);
    vEdit.SetLabelText(vLabel);
    vEdit.SetBounds(12, vTop, 336, 24);
}

} // namespace

TFromToUserForm::TFromToUserForm() {
    SetName("FromToUserForm");
    SetCaption("المستخدم");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(360, 124);
    PlaceUserEdit(FromUserEdit, this, "FromUserEdit", "من المستخدم", 16);
    // The caption's leading blank is the form's own.
    PlaceUserEdit(ToUserEdit, this, "ToUserEdit", " الى المستخدم", 48);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {162, 86, 252, 114});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {258, 86, 348, 114});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    (void)FUser;
    if (Application() != nullptr) {
        SetBiDiMode(Application()->BiDiMode());
        vqeScreensLayout::MirrorForReading(*this, Application()->BiDiMode());
    }
}

TFromToUserForm::~TFromToUserForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&FromUserEdit, &ToUserEdit, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

bool DoSelectFromToUser(Integer& vFrom, Integer& vTo) {
    vFrom = vTo = 0;
    auto* form = TprmForm::CreateModal<TFromToUserForm>();
    form->UpdateParams(prmClasses::MakeParams());
    if (form->ShowModal() != mrOk) return false;
    const auto from = static_cast<Integer>(form->FromUserEdit.Data());
    const auto to = static_cast<Integer>(form->ToUserEdit.Data());
    if (from == 0 || to == 0) return false;
    vFrom = from;
    vTo = to;
    return true;
}
