// The code dialog.

#include "modules/accounting/dialogs/SelectCode.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>

TSelectCodeForm::TSelectCodeForm() {
    vqeDialogControls::Frame(*this, "SelectCodeForm", SelectCode::Caption, 320, 75, true);
    CodeEdit.SetName("CodeEdit");
    CodeEdit.SetParent(this);
    CodeEdit.SetLabelStyle(elsLabel);
    CodeEdit.SetLabelWidth(50);
    CodeEdit.SetLabelText("الرمز");
    CodeEdit.SetBounds(8, 8, 150, 24);
    CodeEdit.SetTabOrder(0);
    CodeLengthEdit.SetName("CodeLengthEdit");
    CodeLengthEdit.SetParent(this);
    CodeLengthEdit.SetLabelStyle(elsLabel);
    CodeLengthEdit.SetLabelWidth(70);
    CodeLengthEdit.SetLabelText("طول الترميز");
    CodeLengthEdit.SetBounds(166, 8, 146, 24);
    CodeLengthEdit.SetMin(2);
    CodeLengthEdit.SetMax(10);
    CodeLengthEdit.SetAsInteger(2);
    CodeLengthEdit.SetTabOrder(1);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {8, 42, 104, 70});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    OKBtn.SetTabOrder(2);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {110, 42, 206, 70});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    CancelBtn.SetTabOrder(3);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TSelectCodeForm::~TSelectCodeForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&CodeEdit, &CodeLengthEdit, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TSelectCodeForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(rtl::Trim(CodeEdit.Text()).empty(), prmLangs::_(SelectCode::EmptyCodeMsg), vkError,
                             &CodeEdit);
}

namespace SelectCode {

bool DoSelectCode(std::string& vCode, Integer& vLength) {
    vCode.clear();
    vLength = 0;
    auto* form = TprmForm::CreateModal<TSelectCodeForm>();
    form->UpdateParams(prmClasses::MakeParams());
    if (form->ShowModal() != mrOk) return false;
    vCode = rtl::Trim(form->CodeEdit.Text());
    vLength = form->CodeLengthEdit.Position();
    return true;
}

} // namespace SelectCode
