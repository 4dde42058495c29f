// The bill audit-log dialog.

#include "modules/stock/forms/stcBilAudis.h"

#include "core/screens/vqeDialogControls.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlObjects.h"

#include <memory>

using prmLangs::_;

namespace stcBilAudis {

bool DoShowBilAudits(Int64 vBilID) {
    auto* form = TprmForm::CreateModal<TstcBilAudisForm>();
    form->Init(vBilID);
    return form->ShowModal() == mrOk;
}

} // namespace stcBilAudis

TstcBilAudisForm::TstcBilAudisForm() : FGrid(rtl::New<TstcBilAuditsGrid>()) {
    vqeDialogControls::Frame(*this, "stcBilAudisForm", _("العمليات"), 720, 360, false);
    FGrid->SetName("BilAuditsGrid");
    FGrid->SetParent(this);
    FGrid->SetAlign(alClient);
    FGrid->SetHint(_("سجل العمليات"));
    FGrid->SetReadOnly(true);
    FGrid->SetRowSelect(true);
}

TstcBilAudisForm::~TstcBilAudisForm() {
    BeforeDestruction();
    // The grid member is freed before the base class is, so it leaves the form first.
    FGrid->SetParent(nullptr);
}

// Passes the bill's id to the grid as the parameter ID. The defaults are loaded before the rows,
// and the width is fitted last, when the grid has been read.
void TstcBilAudisForm::Init(Int64 vBilID) {
    LoadDefaults(false);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("ID", TValue::From(vBilID));
    FGrid->ReadData(params);
    FitToWidth();
}
