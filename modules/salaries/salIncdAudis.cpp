// The incidents document audit-log dialog.

#include "modules/salaries/salIncdAudis.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"

#include <memory>

namespace salIncdAudis {

bool DoShowIncdAudits(Int64 vID) {
    auto* form = TprmForm::CreateModal<TsalIncdAudisForm>();
    form->Init(vID);
    return form->ShowModal() == mrOk;
}

} // namespace salIncdAudis

TsalIncdAudisForm::TsalIncdAudisForm() : FGrid(rtl::New<TsalIncdAuditsGrid>()) {
    vqeDialogControls::Frame(*this, "salIncdAudisForm", prmLangs::_("العمليات"), 885, 206, true);
    SetPosition(poScreenCenter);
    FGrid->SetName("IncdAuditsGrid");
    FGrid->SetParent(this);
    FGrid->SetAlign(alClient);
    FGrid->SetHint(prmLangs::_("سجل العمليات"));
    FGrid->SetReadOnly(true);
    FGrid->SetRowSelect(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TsalIncdAudisForm::~TsalIncdAudisForm() {
    BeforeDestruction();
    FGrid->SetParent(nullptr);
}

void TsalIncdAudisForm::Init(Int64 vID) {
    LoadDefaults(false);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("ID", TValue::From(vID));
    FGrid->ReadData(params);
    FitToWidth();
}
