/*
 * Shows a one-line notice in place of a screen and ties the open notice to the seed it came from.
 * The form takes its caption from the seed's parameters, and the seed accepts an open form by
 * comparing names.
 */
#include "modules/medical/plugin/medPlugScreens.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

TmedPendingForm::TmedPendingForm() {
    SetName("medPendingForm");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(520, 160);
    NoticeLabel.SetName("NoticeLabel");
    NoticeLabel.SetParent(this);
    NoticeLabel.SetBounds(16, 40, 480, 24);
    NoticeLabel.SetCaption(prmLangs::_("هذه الشاشة لم تكتمل بعد"));
    NoticeLabel.Font().SetSize(12);
    NoticeLabel.Font().SetStyle(TFontStyles{fsBold});
    NoticeLabel.Font().SetColor(clMaroon);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TmedPendingForm::~TmedPendingForm() {
    BeforeDestruction();
    NoticeLabel.SetParent(nullptr);
}

// Runs on a change of parameters; a missing or empty "Seed.Caption" leaves the caption as it was.
void TmedPendingForm::DoParamsChanged() {
    TmedForm::DoParamsChanged();
    if (const std::shared_ptr<IMiscParams> params = Params())
        if (const std::string caption = prmClasses::ParamAsString(params->ItemOfName("Seed.Caption")); !caption.empty())
            SetCaption(caption);
}

TmedPendingSeed::TmedPendingSeed(std::string vName)
    : TprmSingleFormSeed(std::move(vName), TprmFormSeed::FormClassOf<TmedPendingForm>()) {}

// The forms of these seeds share one class, so the class alone can't tell them apart: the seed's
// name decides, letter case ignored. A form of another class is refused.
bool TmedPendingSeed::DoAcceptSingleForm(TCustomForm* vForm, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    auto* form = dynamic_cast<TmedPendingForm*>(vForm);
    return form != nullptr && rtl::SameText(form->GetSeedName(), Name());
}
