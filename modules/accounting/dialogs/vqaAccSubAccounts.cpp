// The sub-accounts of one account.

#include "modules/accounting/dialogs/vqaAccSubAccounts.h"

#include "modules/accounting/dialogs/AddNewAccount.h"
#include "modules/accounting/dialogs/AddNewSubAccount.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

using prmLangs::_;

// Lists the sub-accounts of one account and hands the user on to a card or to the creation dialog.
// DoViewAccSubAccounts sets FAcc and calls Reload, which stores each sub-account's id as its row's
// tag; OpenRow later reads that tag to open the card. Both OpenRow and NewBtnClick start a seed
// with Async set and then close the form with OK, so the list is not refreshed after them.
// SubAccountsGridOwned must be initialized before the reference SubAccountsGrid that is bound to
// it.
TvqaAccSubAccountsForm::TvqaAccSubAccountsForm()
    : SubAccountsGridOwned(rtl::New<TvqBrowseGrid>()), SubAccountsGrid(*SubAccountsGridOwned) {
    vqeDialogControls::Frame(*this, "vqaAccSubAccountsForm", vqaAccSubAccounts::Caption, 420, 320, true);
    SubAccountsGrid.Dress(*this, 22);
    SubAccountsGrid.SetName("SubAccountsGrid");
    SubAccountsGrid.SetHint(_(std::string(vqaAccSubAccounts::GridCaption)));
    // The indicator is what the user clicks to open a card, so hiding it would leave the rows
    // without a way in.
    SubAccountsGrid.SetShowIndicator(true);
    SubAccountsGrid.SetBounds(8, 8, 404, 264);
    CodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&SubAccountsGrid, "CodeCol", "Code", 100, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(&SubAccountsGrid, "NameCol", "Name", 200, "");
    SubAccountsGrid.OnClickRowIndicator = [this](TprmCustomGrid*, Integer Row, TprmRow*) { OpenRow(Row); };
    vqeScreensLayout::PlaceButton(NewBtn, this, "NewBtn", _("جديد"), {8, 284, 104, 312});
    NewBtn.OnClick = [this] { NewBtnClick(); };
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", _("إلغاء"), {316, 284, 412, 312});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    // The right is read once, when the form is built; NewBtnClick asks again at the click.
    NewBtn.SetEnabled(AddNewAccount::MayInsert("SubAccountsCard"));
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// Handlers that capture this are dropped first. The grid and buttons are then detached, since they
// belong to the members of this class and not to the form as parent.
TvqaAccSubAccountsForm::~TvqaAccSubAccountsForm() {
    BeforeDestruction();
    SubAccountsGrid.OnClickRowIndicator = nullptr;
    NewBtn.OnClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&SubAccountsGrid, &NewBtn, &CancelBtn})
        control->SetParent(nullptr);
}

// Replaces the rows, so it may run again. It needs FAcc, and without a session or transaction it
// leaves the list empty.
void TvqaAccSubAccountsForm::Reload() {
    const prmGrids::TUpdateScope update(SubAccountsGrid);
    SubAccountsGrid.Clear();
    // With the cursor before the first row, ActivateNextRow fills from the top.
    SubAccountsGrid.SetActiveRow(-1);
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr) return;
    TkvcSQLTransaction& transaction = *session->Transaction();
    const TprmLookupStatement statement{
        TSQLText("select \"ElmID\", \"ElmName\", \"ElmCode\" from \"SubAccounts\" where \"SbaAccount\" = "
                 "cast(?Account as integer) order by \"ElmID\""),
        {{"Account", std::to_string(FAcc)}}};
    prmDBSQLHelper::Reading(transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(transaction);
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
            SubAccountsGrid.ActivateNextRow();
            const Integer id = kvFields::ReadAsInteger(command->Field("ElmID"));
            // OpenRow takes the id from this tag, not from the cells.
            SubAccountsGrid.Columns()->SetActiveTag(id);
            CodeCol->SetDataInfo(id, kvFields::ReadAsString(command->Field("ElmCode")));
            NameCol->SetDataInfo(id, kvFields::ReadAsString(command->Field("ElmName")));
        }
    });
    if (SubAccountsGrid.RowCount() > 0) SubAccountsGrid.SetCurRow(0);
}

void TvqaAccSubAccountsForm::NewBtnClick() {
    // The add-new seed is internal: the right is asked here, not by the seed.
    if (!AddNewAccount::MayInsert("SubAccountsCard")) return;
    (void)prmEngines::SeedList()->Execute(std::string(AddNewSubAccount::Seed), {"SbaAccount", "Async"},
                                          {TValue::From(FAcc), TValue::From(true)});
    // Closes with OK whatever the seed returned, as its result is discarded.
    SetModalResult(mrOk);
}

void TvqaAccSubAccountsForm::OpenRow(Integer vRow) {
    // The index comes from the grid's click event and is checked before the tag is read: with
    // three rows, 0 to 2 pass, while -1 and 3 are ignored.
    if (vRow < 0 || vRow >= SubAccountsGrid.RowCount()) return;
    const Int64 id = SubAccountsGrid.Columns()->GetRowsTag(vRow);
    // A row without an id has no card to open, and the list then stays open.
    if (id == 0) return;
    (void)prmEngines::SeedList()->Execute(vqaAccSubAccounts::SubAccountsCardSeed, {"ID", "Async"},
                                          {TValue::From(id), TValue::From(true)});
    SetModalResult(mrOk);
}

namespace vqaAccSubAccounts {

bool DoViewAccSubAccounts(Integer vAccount) {
    if (vAccount == 0) return false;
    auto* form = TprmForm::CreateModal<TvqaAccSubAccountsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->FAcc = vAccount;
    form->Reload();
    // True means that a card or the creation dialog was asked for; Cancel gives false.
    return form->ShowModal() == mrOk;
}

} // namespace vqaAccSubAccounts
