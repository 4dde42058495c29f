// The voucher viewer.

#include "modules/accounting/plugin/ViewVouchers.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"

namespace ViewVouchers {

// Does nothing without a session or with kind 0, so ShowRefClick can pass its fields on unchecked,
// even before a voucher has been read. A document id takes precedence over the voucher id.
void ShowRef(Integer vKind, Int64 vRefID, Int64 vVoucher) {
    TvqeSession* session = vqeSession();
    if (session == nullptr || vKind == 0) return;
    // With kind 12 and document 77 the form gets ID = 77 and FixRefID as the text "True", not a
    // boolean. With kind 12, document 0 and voucher 5000000001 it is run on 5000000001 instead.
    if (vRefID != 0)
        session->RunMuniment(vKind, std::vector<std::string>{"ID", "FixRefID"},
                             std::vector<TValue>{TValue::From(vRefID), TValue::From(std::string("True"))});
    else
        session->RunMuniment(vKind, vVoucher);
}

// The edits stay members of the calling form; only their parent is set here. A form that calls
// this therefore has to detach the same controls in its destructor.
void PlaceHeader(TWinControl* vParent, vqaVoucherScreens::TVoucherHeader& vHeader, TvqaAccountsEdit& vAccEdit,
                 TvqaAccDealersEdit& vAccDealerEdit, TvqaBranchesEdit& vBranchEdit) {
    vHeader.Place(vParent, 1, 1, 3);
    vqaPlace::Labelled(vAccEdit, vParent, "AccEdit", "VouAccount", "الحساب", 0, 0);
    vqaPlace::Labelled(vAccDealerEdit, vParent, "AccDealerEdit", "VouAccDealer", "المندوب", 1, 0);
    vqaPlace::Labelled(vBranchEdit, vParent, "BranchEdit", "VouBranch", "الفرع", 0, 2);
}

} // namespace ViewVouchers

// FVouItemsGrid is declared ahead of VouItemsGrid in the class, so the grid exists by the time the
// reference binds to it. Swapping the two declarations would dereference an empty pointer.
TViewVouchersForm::TViewVouchersForm() : FVouItemsGrid(rtl::New<TvqaVouItemsGrid>()), VouItemsGrid(*FVouItemsGrid) {
    vqaVoucherScreens::Frame(*this, "ViewVouchersForm", std::string(ViewVouchers::Caption));
    ViewVouchers::PlaceHeader(this, Header, AccEdit, AccDealerEdit, BranchEdit);
    vqaVoucherScreens::PlaceGrid(*this, VouItemsGrid);
    VouItemsGrid.SetSolid(true);
    // Comes after all placing, so the header, the edits and the grid already belong to the form
    // when it is mirrored.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    SetItemsGrid(&VouItemsGrid);
}

// The controls are members, destroyed after this body but before the base form. They are detached
// first, so that the form's own teardown finds no children that are already gone.
TViewVouchersForm::~TViewVouchersForm() {
    BeforeDestruction();
    Header.Detach();
    vqaPlace::Detach({&AccEdit, &AccDealerEdit, &BranchEdit, &VouItemsGrid});
}

// Gives "TViewVouchersForm.Defaults"; renaming the class in ClassName() would change the profile
// name too.
std::string TViewVouchersForm::DefaultsProfileName() {
    return rtl::Format("%s.%s", {ClassName(), std::string("Defaults")});
}

// DoReadCustomData looks up VouMuniment and VouRefID by name in the result, so both have to be
// registered here; without them it would read 0 for each.
void TViewVouchersForm::DoGatherSQL(TSQLGather& Gather) {
    TvqaVouchersForm::DoGatherSQL(Gather);
    for (const char* field : {"VouMuniment", "VouRefID", "VouIsHold"})
        Gather.RegisterField(TSQLName(field));
}

// Both fields are overwritten on each read, with 0 for a column that is not found, so no kind or
// document of the previous voucher lingers.
void TViewVouchersForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TvqaVouchersForm::DoReadCustomData(vID, Command);
    TkvcField* kind = Command.Fields()->Find("VouMuniment");
    TkvcField* ref = Command.Fields()->Find("VouRefID");
    FVouMuniment = kind != nullptr ? kvFields::ReadAsInteger(kind) : 0;
    FVouRefID = ref != nullptr ? kvFields::ReadAsInt64(ref) : 0;
    // Has to follow the two assignments: DoBuildLinks decides from FVouMuniment whether there is a
    // link and how it is captioned.
    BuildLinks(DBState());
}

void TViewVouchersForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqaVouchersForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges != nullptr) TPrivilege::Create(vPrivileges, "Navigate");
}

// The activity is recorded on the document where there is one: document 77 gives ID 77, document 0
// gives the voucher's own id. Number and Text describe the kind in both cases.
void TViewVouchersForm::DoGetActivityData(TvqeActivityData& vData) {
    TvqaVouchersForm::DoGetActivityData(vData);
    vData.ID = FVouRefID != 0 ? FVouRefID : ID();
    vData.Number = FVouMuniment;
    TvqeSession* session = ERPSession();
    vData.Text = session != nullptr ? session->Muniments().GetMunName(FVouMuniment) : std::string();
}

// FRefLink is cleared before the early return, so RefLink() gives nullptr rather than the link of
// an earlier build when the voucher has no kind.
void TViewVouchersForm::DoBuildLinks(TprmDBState State) {
    TvqaVouchersForm::DoBuildLinks(State);
    FRefLink = nullptr;
    TvqeSession* session = ERPSession();
    if (session == nullptr || FVouMuniment == 0) return;
    FRefLink = RegisterToolLink(
        session->Muniments().GetMunName(FVouMuniment) + "{$t-}", [this](TToolLink*) { ShowRefClick(); }, Int64(0),
        true);
}

void TViewVouchersForm::ShowRefClick() {
    ViewVouchers::ShowRef(FVouMuniment, FVouRefID, ID());
}
