// The bill descriptors dialog.

#include "modules/stock/forms/stcEditBilDescriptors.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesKinds.h"

#include "core/screens/vqeDialogControls.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlObjects.h"

#include <memory>

using prmLangs::_;

namespace stcEditBilDescriptors {

// Shows the descriptor values of one saved bill in a modal dialog and writes them back after OK.
// The overload with only an id finds the kind and its seed and calls the one with a kind number,
// which finds the kind object and calls this one; each returns false when its input is missing.
// Init has to run before ShowModal, because it stores the bill, the group and the rights that the
// OK button, the close validators and Save then use.
bool DoEditBilDescriptors(Int64 vBilID, const std::string& vSeed, TstcBaseBillMuniment* vKind) {
    if (vBilID == 0 || vKind == nullptr || vKind->BilDscGroup() == 0) return false;
    auto* form = TprmForm::CreateModal<TEditBilDescriptorsForm>();
    form->Init(vBilID, vSeed, vKind->BilDscGroup());
    if (form->ShowModal() != mrOk) return false;
    form->Save();
    return true;
}

bool DoEditBilDescriptors(Int64 vBilID, const std::string& vSeed, Integer vKind) {
    TstcAgent* agent = stcClasses::stcAgent();
    if (vBilID == 0 || vKind == 0 || agent == nullptr) return false;
    return DoEditBilDescriptors(vBilID, vSeed, agent->FindBilMuniment(vKind));
}

bool DoEditBilDescriptors(Int64 vBilID) {
    TstcAgent* agent = stcClasses::stcAgent();
    TvqeSession* session = vqeSession();
    if (vBilID == 0 || agent == nullptr || session == nullptr) return false;
    const Integer kind = agent->LookupBilMuniment(vBilID);
    return DoEditBilDescriptors(vBilID, session->FindSeedName(kind), kind);
}

} // namespace stcEditBilDescriptors

TEditBilDescriptorsForm::TEditBilDescriptorsForm() : FGrid(rtl::New<TstcBilDescriptorsGrid>()) {
    vqeDialogControls::Frame(*this, "EditBilDescriptorsForm", _("واصفات الفواتير"), 560, 320, false);
    FGrid->SetName("BilDescriptorsGrid");
    FGrid->SetParent(this);
    FGrid->SetAlign(alClient);
    FGrid->SetHint(_("الواصفات"));
}

TEditBilDescriptorsForm::~TEditBilDescriptorsForm() {
    BeforeDestruction();
    // Members are destroyed before the base class, so the grid leaves the form while both still
    // exist.
    FGrid->SetParent(nullptr);
}

std::shared_ptr<IMiscParams> TEditBilDescriptorsForm::GridParams() const {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("DscGroup", TValue::From(FDscGroup));
    return params;
}

void TEditBilDescriptorsForm::Init(Int64 vBilID, const std::string& vSeed, Integer vDscGroup) {
    LoadDefaults(false);
    FBilID = vBilID;
    FDscGroup = vDscGroup;
    TvqeSession* session = vqeSession();
    // Without a session both rights are false: OK is disabled and Save writes nothing.
    FCanEdit = session != nullptr && session->IsAllow(vSeed, "EditBilDescriptors");
    FCanCancel = session != nullptr && session->IsAllow(vSeed, "CancelBilDescriptors");
    if (TprmButton* ok = OKBtn()) ok->SetEnabled(FCanEdit);
    // GridParams reads FDscGroup, so the group has to be stored before this call.
    FGrid->ReadGrid(vBilID, GridParams());
    FGrid->SetCurCol(1); // the value column
    // A plain OK writes what was read.
    FGrid->SetModified(true);
}

void TEditBilDescriptorsForm::Save() {
    if (!FCanEdit) return;
    FGrid->SetModified(true);
    FGrid->WriteGrid(FBilID, GridParams());
}

void TEditBilDescriptorsForm::DoInitCloseValidators(Integer vCloseMode) {
    TstcForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode == mrOk) {
        FGrid->InitPostValidators();
        return;
    }
    // Reached for close modes other than mrOk. A user without the cancel right is held in the
    // dialog while HasDscNotEmpty is true; with the right the first operand is false and the grid
    // is not asked.
    TprmValidateItem::Create(!FCanCancel && FGrid->HasDscNotEmpty(),
                             _(std::string(stcEditBilDescriptors::MsgErrDscEmpty)), vkError, FGrid.get());
}
