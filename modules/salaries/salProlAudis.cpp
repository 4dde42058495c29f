// The payroll audit-log dialog.

#include "modules/salaries/salProlAudis.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"

#include <memory>

namespace salProlAudis {

bool DoShowProlAudits(Int64 vID) {
    auto* form = TprmForm::CreateModal<TProlAuditsGrid>();
    form->Init(vID);
    return form->ShowModal() == mrOk;
}

} // namespace salProlAudis

TProlAuditsGrid::TProlAuditsGrid() : FGrid(rtl::New<TsalProlAuditsGrid>()) {
    vqeDialogControls::Frame(*this, "salProlAudisForm", prmLangs::_("العمليات"), 885, 206, true);
    SetPosition(poScreenCenter);
    FGrid->SetName("ProlAuditsGrid");
    FGrid->SetParent(this);
    FGrid->SetAlign(alClient);
    FGrid->SetHint(prmLangs::_("سجل العمليات"));
    FGrid->SetReadOnly(true);
    FGrid->SetRowSelect(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TProlAuditsGrid::~TProlAuditsGrid() {
    BeforeDestruction();
    FGrid->SetParent(nullptr);
}

void TProlAuditsGrid::Init(Int64 vID) {
    LoadDefaults(false);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("ID", TValue::From(vID));
    FGrid->ReadData(params);
    FitToWidth();
}
