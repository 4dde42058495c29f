// The installment payments screen.

#include "modules/accounting/plugin/InstPays.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/plugin/vqaVoucherScreens.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/controls/vqaDBCtrlsChoosers.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <vector>

using prmLangs::_;

// Members are initialized in the order of their declaration. FInstPayGrid is declared before the
// reference InstPayGrid, so the grid exists when the reference is bound to it.
TInstPaysForm::TInstPaysForm() : FInstPayGrid(rtl::New<TvqaInstPayItemsGrid>()), InstPayGrid(*FInstPayGrid) {
    vqaVoucherScreens::Frame(*this, "InstPaysForm", _(std::string(InstPays::Caption)));
    // The date the payments are written with. It is no part of the filter, so it gets no handler
    // below and changing it lists nothing again.
    vqaPlace::Labelled(DateEdit, this, "DateEdit", nullptr, "التاريخ", 0, 0);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", nullptr, "الحساب", 1, 0);
    AccEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(FromDateEdit, this, "FromDateEdit", nullptr, "من تاريخ", 0, 1);
    vqaPlace::Labelled(ToDateEdit, this, "ToDateEdit", nullptr, "الى تاريخ", 1, 1);
    vqaPlace::Labelled(PayMunimentEdit, this, "PayMunimentEdit", nullptr, "مستند الدفع", 0, 2);
    PayMunimentEdit.SetPayLeach(plDebit);
    vqaPlace::Labelled(ReceiptMunimentEdit, this, "ReceiptMunimentEdit", nullptr, "مستند القبض", 1, 2);
    ReceiptMunimentEdit.SetPayLeach(plCredit);
    vqaVoucherScreens::PlaceGrid(*this, InstPayGrid);
    InstPayGrid.SetName("InstPayGrid");
    InstPayGrid.SetHint(_("الاقساط"));
    // Its many columns keep their widths and scroll.
    InstPayGrid.SetFullWidth(false);
    // Any change of the filter lists the installments again.
    AccEdit.OnDataChanged = [this] { Reload(); };
    PayMunimentEdit.OnDataChanged = [this] { Reload(); };
    ReceiptMunimentEdit.OnDataChanged = [this] { Reload(); };
    FromDateEdit.OnExitChanged = [this] { Reload(); };
    ToDateEdit.OnExitChanged = [this] { Reload(); };
    FitToWidth();
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TInstPaysForm::~TInstPaysForm() {
    BeforeDestruction();
    // The handlers call Reload, which reads the edits and the grid, so they are dropped before
    // those controls are detached and destroyed.
    AccEdit.OnDataChanged = nullptr;
    PayMunimentEdit.OnDataChanged = nullptr;
    ReceiptMunimentEdit.OnDataChanged = nullptr;
    FromDateEdit.OnExitChanged = nullptr;
    ToDateEdit.OnExitChanged = nullptr;
    vqaPlace::Detach(
        {&DateEdit, &AccEdit, &FromDateEdit, &ToDateEdit, &PayMunimentEdit, &ReceiptMunimentEdit, &InstPayGrid});
}

void TInstPaysForm::ServerDate() {
    if (TvqeSession* session = vqeSession()) DateEdit.SetAsDate(session->ServerDate());
}

void TInstPaysForm::DoParamsChanged() {
    TvqrForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams>& params = Params();
    // Without parameters the kind is 0. A number whose item is not an installment-payment kind
    // stays in FMuniment, but the cast leaves FMunItem null and the two kind edits are not
    // touched.
    FMuniment = params ? prmClasses::ParamAsInteger(params->ItemOfName("Muniment")) : 0;
    TvqeSession* session = vqeSession();
    FMunItem = session != nullptr && FMuniment != 0
                   ? dynamic_cast<TInstPayMuniment*>(session->Muniments().GetMunItem(FMuniment))
                   : nullptr;
    InstPayGrid.SetMuniment(FMunItem);
    if (FMunItem != nullptr) {
        vqaVoucherScreens::SetElement(PayMunimentEdit, FMunItem->PayMuniment());
        vqaVoucherScreens::SetElement(ReceiptMunimentEdit, FMunItem->ReceiptMuniment());
    }
    ServerDate();
    BuildLinks();
}

void TInstPaysForm::Reload() {
    // The lines of a shown group do not come from the filter, so a change of the edits must not
    // replace them.
    if (!FPayGroup.empty()) return;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Account")->SetAsInteger(static_cast<Integer>(AccEdit.Data()));
    params->GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    params->GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
    params->GetParam("PayMun")->SetAsInteger(static_cast<Integer>(PayMunimentEdit.Data()));
    params->GetParam("ReceiptMun")->SetAsInteger(static_cast<Integer>(ReceiptMunimentEdit.Data()));
    InstPayGrid.ReadData(params);
}

void TInstPaysForm::SetPayGroup(const std::string& vGuid) {
    if (vGuid == FPayGroup) return;
    // Stored before the list is read, because Reload returns at once while FPayGroup is filled;
    // cleared any later, the group's lines would stay on the screen.
    FPayGroup = vGuid;
    if (FPayGroup.empty())
        Reload();
    else
        InstPayGrid.ReadPayGroup(FPayGroup);
    // The links take their state from FPayGroup at the moment they are built, so a switch has to
    // build them again.
    BuildLinks();
}

void TInstPaysForm::ShowGroupClick() {
    std::string guid;
    Integer dealer = 0;
    TDateTime date;
    // Declining the chooser leaves both the date and the list as they were.
    if (!vqaSelectPayGroup::DoSelectPayGroup({std::string(InstPays::GroupsGuid)}, guid, dealer, date)) return;
    DateEdit.SetAsDate(date);
    SetPayGroup(guid);
}

void TInstPaysForm::StopGroupClick() {
    // With no group shown this changes nothing, but the date still goes back to the server's.
    SetPayGroup({});
    ServerDate();
}

bool TInstPaysForm::WritePayments() {
    if (!FPayGroup.empty()) return false;
    // A date of 0 counts as missing. This check and the grid's own are registered first and
    // decided together by Validate, before the user is asked to confirm.
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, _("stocks->msgInvalidDate"), vkError, &DateEdit);
    InstPayGrid.InitWriteValidators();
    if (!prmEngines::Validator()->Validate()) return false;
    if (!prmClasses::MsgBox()->MsgYes(_("accounts->msgSaveData"))) return false;
    TManagedParams params;
    params.Force("MnpyMuniment").SetAsInteger(FMuniment);
    params.Force("MnpyDate").SetAsDateTime(DateEdit.AsDate());
    params.Force("MnpyDealer").SetAsString({});
    params.Force("SinglePrint").SetAsBoolean(false);
    InstPayGrid.WriteData(params);
    // Taken before Reload, so that the answer tells of this write and not of the list read after
    // it.
    const bool written = InstPayGrid.LastMunPays() != 0;
    Reload();
    return written;
}

void TInstPaysForm::DoBuildLinks() {
    TvqrForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    // Writing is enabled while FPayGroup is empty, stopping a group while it is not. WritePayments
    // tests the same condition itself, so a direct call is refused too.
    FWriteLink = RegisterToolLink(
        "تخزين الدفعات", [this](TToolLink*) { (void)WritePayments(); }, Int64(0), FPayGroup.empty());
    FShowGroupLink = RegisterToolLink(
        "عرض مجموعة", [this](TToolLink*) { ShowGroupClick(); }, Int64(0), true);
    FStopGroupLink = RegisterToolLink(
        "الغاء عرض مجموعة", [this](TToolLink*) { StopGroupClick(); }, Int64(0), !FPayGroup.empty());
}
