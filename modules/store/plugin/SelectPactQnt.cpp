/*
 * Runs one modal dialog in two variants, choosing between them by which fields it hides, disables
 * or fills in before showing it. SelectProdQuantity and SelectScrapQuantity each create the form,
 * set the material, show it and read the fields back once ShowModal returns. An OK first has to
 * pass DoInitCloseValidators, which reads the numbers through the same ReadQnt as the callers.
 */
#include "modules/store/plugin/SelectPactQnt.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

using prmLangs::_;

TSelectPactQntForm::TSelectPactQntForm() {
    vqeDialogControls::Frame(*this, "SelectPactQntForm", _("اختيار"), 340, vqaPlace::FirstTop + vqaPlace::RowHeight * 4,
                             true);
    vqaPlace::Labelled(MatEdit, this, "MatEdit", nullptr, "الماده", 0, 0);
    vqaPlace::Labelled(QntEdit, this, "QntEdit", nullptr, "الكميه", 0, 1);
    vqaPlace::Labelled(DepreciationEdit, this, "DepreciationEdit", nullptr, "الهالك", 0, 2);
    vqaPlace::Labelled(DepNoteEdit, this, "DepNoteEdit", nullptr, "سبب الهالك", 0, 3);
    MatEdit.SetReadOnly(true);
    MatEdit.SetColor(clBtnFace);
    QntEdit.SetTabOrder(0);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TSelectPactQntForm::~TSelectPactQntForm() {
    BeforeDestruction();
    // The edits are members, so they are destroyed before the base form. Taking them off here
    // keeps the base from being left with children that are already gone.
    vqaPlace::Detach({&MatEdit, &QntEdit, &DepreciationEdit, &DepNoteEdit});
}

void TSelectPactQntForm::DoInitCloseValidators(Integer vCloseMode) {
    TstfForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // The sum is signed, and hidden or disabled fields count too. In the scrap variant the
    // untouched quantity field reads as 0, so the scrap alone decides; in the other, a quantity of
    // 3 with a balance of 2 gives 5 and passes.
    const Currency total =
        SelectPactQnt::ReadQnt(QntEdit.Text()) + SelectPactQnt::ReadQnt(DepreciationEdit.Text());
    TprmValidateItem::Create(total == Currency(), _("msgInvalidQnt"), vkError, &QntEdit);
}

namespace SelectPactQnt {

// Keeps the sign, so " -2.5 " gives -2.5; the callers apply Abs themselves.
Currency ReadQnt(std::string_view vText) {
    return rtl::StrToCurrDef(rtl::Trim(vText), Currency());
}

bool SelectProdQuantity(Integer vMaterial, Currency& vQnt, Currency vBalance) {
    auto* form = TprmForm::CreateModal<TSelectPactQntForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->MatEdit.SetData(vMaterial);
    // This text is also what the validator adds to the typed quantity.
    form->DepreciationEdit.SetText(rtl::CurrToStr(vBalance));
    form->DepreciationEdit.SetEnabled(false);
    form->DepreciationEdit.SetColor(clBtnFace);
    form->DepNoteEdit.SetVisible(false);
    const bool accepted = form->ShowModal() == mrOk;
    vQnt = accepted ? ReadQnt(form->QntEdit.Text()).Abs() : Currency();
    return accepted;
}

bool SelectScrapQuantity(Integer vMaterial, Currency& vQnt, std::string& vReason) {
    vQnt = Currency();
    vReason.clear();
    auto* form = TprmForm::CreateModal<TSelectPactQntForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->MatEdit.SetData(vMaterial);
    form->QntEdit.SetVisible(false);
    if (form->ShowModal() != mrOk) return false;
    vQnt = ReadQnt(form->DepreciationEdit.Text()).Abs();
    vReason = form->DepNoteEdit.Text();
    return true;
}

} // namespace SelectPactQnt
