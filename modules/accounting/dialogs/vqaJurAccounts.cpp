// The journal-account chooser.

#include "modules/accounting/dialogs/vqaJurAccounts.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/screens/vqeDialogControls.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"

#include "platform/toolkit/tkForms.h"

namespace {

template <class TColumn>
TColumn* jurColumn(TprmCustomGrid& vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<TColumn>(&vGrid, vName, prmLangs::_(vTitle), vWidth, "");
}

} // namespace

TvqaJurAccountsForm::TvqaJurAccountsForm()
    : JurAccountsGridOwned(rtl::New<TvqBrowseGrid>()), JurAccountsGrid(*JurAccountsGridOwned) {
    vqeDialogControls::Frame(*this, "vqaJurAccountsForm", vqaJurAccounts::Caption, 780, 334, false);
    SetKeyPreview(true);
    JurAccountsGrid.Dress(*this, 26);
    JurAccountsGrid.SetParent(this);
    JurAccountsGrid.SetName("JurAccountsGrid");
    JurAccountsGrid.SetAlign(alClient);
    NameCol = jurColumn<TprmStringColumn>(JurAccountsGrid, "NameCol", "Name", 320);
    DebitCol = jurColumn<TprmCurrencyColumn>(JurAccountsGrid, "DebitCol", "Debit", 140);
    CreditCol = jurColumn<TprmCurrencyColumn>(JurAccountsGrid, "CreditCol", "Credit", 140);
    BalanceCol = jurColumn<TprmCurrencyColumn>(JurAccountsGrid, "BalanceCol", "Balance", 140);
    JurAccountsGrid.SetBiDiMode(BiDiMode());
}

TvqaJurAccountsForm::~TvqaJurAccountsForm() {
    BeforeDestruction();
    JurAccountsGrid.SetParent(nullptr);
}

void TvqaJurAccountsForm::Reload() {
    const prmGrids::TUpdateScope update(JurAccountsGrid);
    JurAccountsGrid.Clear();
    JurAccountsGrid.SetActiveRow(-1);
    TAccAgent* agent = vqaClasses::AccAgent();
    TvqeSession* session = vqeSession();
    if (agent == nullptr || session == nullptr || session->Transaction() == nullptr) return;
    for (TManagedParams row :
         vqaClasses::LookupJurAccounts(*agent, *session->Transaction(), FInfo.Journal, FInfo.Parent)) {
        JurAccountsGrid.ActivateNextRow();
        const Currency debit = row.Find("ItmDebit").AsCurrency();
        const Currency credit = row.Find("ItmCredit").AsCurrency();
        JurAccountsGrid.Columns()->SetActiveTag(row.Find("ItmAccount").AsInteger());
        NameCol->SetAsString(prmStrings::MergeCode(row.Find("ElmCode").AsString(), row.Find("ElmName").AsString()));
        DebitCol->SetAsCurrency(debit);
        CreditCol->SetAsCurrency(credit);
        BalanceCol->SetAsCurrency(debit - credit);
    }
    if (JurAccountsGrid.RowCount() > 0) JurAccountsGrid.SetCurRow(0);
}

Integer TvqaJurAccountsForm::CurrentAccount() const {
    return JurAccountsGrid.CurRow() >= 0 && JurAccountsGrid.RowCount() > 0
               ? static_cast<Integer>(JurAccountsGrid.CurrentTag())
               : 0;
}

bool TvqaJurAccountsForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    if (JurAccountsGrid.FormKeyDown(*this, Key, Shift)) return true;
    return TvqrForm::PreviewKeyDown(Key, Shift);
}

namespace vqaJurAccounts {

bool DoSelectJurAccount(TSelectJurAccountInfo& vInfo) {
    vInfo.ID = 0;
    auto* form = TprmForm::CreateModal<TvqaJurAccountsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetInfo(vInfo);
    form->Reload();
    if (form->ShowModal() != mrOk) return false;
    vInfo.ID = form->CurrentAccount();
    return vInfo.ID != 0;
}

} // namespace vqaJurAccounts
