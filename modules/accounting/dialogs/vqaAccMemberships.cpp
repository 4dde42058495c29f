// An account's memberships.

#include "modules/accounting/dialogs/vqaAccMemberships.h"

#include "modules/accounting/dialogs/vqaChangeMembership.h"
#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/dialogs/vqaEditMembership.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

using prmLangs::_;

// Shows one account's point totals and membership history, and starts the dialogs that change
// them. DoViewAccMemberships sets FAcc, after which Reload fills the read-only edits from the
// accounting agent and the grid from a query on the session's transaction. A side link or a double
// click leads to a click method, which checks the privilege, runs its dialog and calls Reload only
// when that dialog reports a change. The grid is owned through AcmpGridOwned and used through the
// reference AcmpGrid, so the owner must be declared, and thus initialized, before the reference.
TvqaAccMembershipsForm::TvqaAccMembershipsForm() : AcmpGridOwned(rtl::New<TvqBrowseGrid>()), AcmpGrid(*AcmpGridOwned) {
    vqeDialogControls::Frame(*this, "vqaAccMembershipsForm", _(std::string(vqaAccMemberships::Caption)), 658, 430,
                             true);
    const auto place = [this](auto& vEdit, const char* vName, const char* vLabel, Integer vLeft, Integer vTop,
                              Integer vWidth) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(90);
        vEdit.SetLabelText(vLabel);
        vEdit.SetBounds(vLeft, vTop, vWidth, 24);
        // The edits only display; changes go through the separate dialogs.
        vEdit.SetReadOnly(true);
    };
    place(AccEdit, "AccEdit", "الحساب", 8, 8, 520);
    place(MembershipsEdit, "MembershipsEdit", "العضويه", 8, 38, 520);
    place(PntCreditEdit, "PntCreditEdit", "نقاط مكتسبه", 8, 68, 256);
    place(PntDebitEdit, "PntDebitEdit", "نقاط مصروفه", 272, 68, 256);
    place(PntBalanceEdit, "PntBalanceEdit", "رصيد النقاط", 8, 98, 256);
    AcmpGrid.Dress(*this, 22);
    AcmpGrid.SetName("AcmpGrid");
    AcmpGrid.SetHint(_(std::string(vqaAccMemberships::Caption)));
    // The side column widens the form afterwards: the grid keeps its size.
    AcmpGrid.SetAnchors({akLeft, akTop});
    AcmpGrid.SetBounds(8, 130, 520, 292);
    CodeCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(&AcmpGrid, "CodeCol", _("الرمز"), 80, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(&AcmpGrid, "NameCol", _("الاسم"), 160, "");
    CreateDateCol =
        TprmCustomColumn::AutoCreate<TprmDateColumn>(&AcmpGrid, "CreateDateCol", _("تاريخ الانشاء"), 150, "");
    CreateDateCol->SetFormat(vqaAccMemberships::DateFormat);
    PointsCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&AcmpGrid, "PointsCol", _("النقاط"), 100, "");
    // A double click takes the same path as the edit link, but exists for users without that link
    // too, so EditRowClick has to ask for the privilege itself.
    AcmpGrid.OnDblClick = [this] { EditRowClick(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The double-click handler captures this and is dropped before the controls go. The member
// controls and the grid are then taken off the form, because they are destroyed by their own
// owners and not as its children.
TvqaAccMembershipsForm::~TvqaAccMembershipsForm() {
    BeforeDestruction();
    AcmpGrid.OnDblClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&AccEdit, &MembershipsEdit, &PntCreditEdit, &PntDebitEdit,
                                                              &PntBalanceEdit, &AcmpGrid})
        control->SetParent(nullptr);
}

// Can be called repeatedly: edits and rows are replaced, not added to. FAcc must be set before.
void TvqaAccMembershipsForm::Reload() {
    TAccAgent* agent = vqaClasses::AccAgent();
    TvqeSession* session = vqeSession();
    // Without an agent an empty record is used, so the edits do not keep the figures of an earlier
    // load.
    const TAccPointData info = agent != nullptr ? vqaClasses::LookupAccPointData(*agent, FAcc) : TAccPointData();
    AccEdit.SetData(FAcc);
    MembershipsEdit.SetData(info.MshpID);
    PntDebitEdit.SetAsCurrency(info.PntdDebit);
    PntCreditEdit.SetAsCurrency(info.PntdCredit);
    PntBalanceEdit.SetAsCurrency(info.PointBalance());

    // Holds grid updates together until the method returns, early return included.
    const prmGrids::TUpdateScope update(AcmpGrid);
    AcmpGrid.Clear();
    // The row cursor goes back to before the first row, so that ActivateNextRow fills from the top
    // again.
    AcmpGrid.SetActiveRow(-1);
    // The grid is already cleared here, so without a session or transaction the history is empty
    // rather than stale.
    if (session == nullptr || session->Transaction() == nullptr) return;
    TkvcSQLTransaction& transaction = *session->Transaction();
    // The left join keeps a history row even when its membership no longer exists. The account is
    // passed as a text parameter and cast in the statement.
    const TprmLookupStatement statement{
        TSQLText("select \"AcmpID\", \"AcmpPntDebit\", \"AcmpPntCredit\", \"AcmpCreateDate\", \"MshpID\", "
                 "\"MshpCode\", \"MshpName\" from \"AccMemberships\" left join \"Memberships\" on \"MshpID\" = "
                 "\"AcmpMembership\" where \"AcmpAccount\" = cast(?Account as integer) order by \"AcmpID\" desc"),
        {{"Account", std::to_string(FAcc)}}};
    prmDBSQLHelper::Reading(transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(transaction);
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
            AcmpGrid.ActivateNextRow();
            const Integer membership = kvFields::ReadAsInteger(command->Field("MshpID"));
            // Two ids are in play: the row's tag is the history row's AcmpID, while the code and
            // name cells carry the membership's MshpID. Editing relies on the tag, since one
            // membership can occur in several rows.
            AcmpGrid.Columns()->SetActiveTag(kvFields::ReadAsInt64(command->Field("AcmpID")));
            CodeCol->SetDataInfo(membership, kvFields::ReadAsString(command->Field("MshpCode")));
            NameCol->SetDataInfo(membership, kvFields::ReadAsString(command->Field("MshpName")));
            CreateDateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("AcmpCreateDate")));
            PointsCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("AcmpPntDebit")) -
                                     kvFields::ReadAsCurrency(command->Field("AcmpPntCredit")));
        }
    });
    // Puts the user on the newest row, so the edit link has a target at once.
    if (AcmpGrid.RowCount() > 0) AcmpGrid.SetCurRow(0);
}

Int64 TvqaAccMembershipsForm::CurrentRow() const {
    return AcmpGrid.CurrentTag();
}

// Links are left out, not disabled, when the privilege is missing. The click methods ask again
// because they are public and can be reached without a link.
void TvqaAccMembershipsForm::DoBuildLinks() {
    TvqrForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    if (vqaChangeMembership::IsAllow("MshpChange"))
        (void)RegisterToolLink("تغيير العضويه", [this](TToolLink*) { ChangeMembershipClick(); });
    if (vqaChangeMembership::IsAllow("MshpPoints"))
        (void)RegisterToolLink("تعديل النقاط", [this](TToolLink*) { EditPointsClick(); });
    (void)RegisterToolLabel("");
    if (vqaChangeMembership::IsAllow("MshpEdit"))
        (void)RegisterToolLink("تعديل", [this](TToolLink*) { EditRowClick(); });
}

void TvqaAccMembershipsForm::ChangeMembershipClick() {
    if (vqaChangeMembership::IsAllow("MshpChange") && vqaChangeMembership::DoChangeMembership(FAcc)) Reload();
}

void TvqaAccMembershipsForm::EditPointsClick() {
    if (vqaChangeMembership::IsAllow("MshpPoints") && vqaChangeMembership::DoEditMshpPoints(FAcc)) Reload();
}

void TvqaAccMembershipsForm::EditRowClick() {
    const Int64 row = CurrentRow();
    // Tag 0 means no current row, as with an empty history.
    if (row == 0 || !vqaChangeMembership::IsAllow("MshpEdit")) return;
    if (vqaEditMembership::DoEditMembership(row, FAcc)) Reload();
}

namespace vqaAccMemberships {

bool DoViewAccMemberships(Integer vAccount) {
    if (vAccount == 0) return false;
    auto* form = TprmForm::CreateModal<TvqaAccMembershipsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // The account has to be set before Reload, which reads it for the edits and the query.
    form->FAcc = vAccount;
    form->Reload();
    form->BuildLinks();
    return form->ShowModal() == mrOk;
}

} // namespace vqaAccMemberships
