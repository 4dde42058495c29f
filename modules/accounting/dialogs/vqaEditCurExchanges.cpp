// The currency rates dialog.

#include "modules/accounting/dialogs/vqaEditCurExchanges.h"

#include "modules/accounting/records/vqaElements.h"
#include "modules/accounting/agent/vqaUtils.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

using prmLangs::_;

TvqaCurExchangesEditGrid::TvqaCurExchangesEditGrid() {
    SetSolid(true);
    SetShowFooter(false);
}

void TvqaCurExchangesEditGrid::CreateColumns() {
    TvqaGrid::CreateColumns();
    CurCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "CurCol", _("Cur"), 200, "");
    CurCol->SetReadOnly(true);
    EquCol = TprmCustomColumn::AutoCreate<TprmEquColumn>(this, "EquCol", _("Equ"), 100, "");
    BuyCol = TprmCustomColumn::AutoCreate<TprmEquColumn>(this, "BuyCol", _("Buy"), 100, "");
    SaleCol = TprmCustomColumn::AutoCreate<TprmEquColumn>(this, "SaleCol", _("Sale"), 100, "");
}

TvqaEditCurExchangesForm::TvqaEditCurExchangesForm()
    : FCurGrid(rtl::New<TvqaCurExchangesEditGrid>()), CurGrid(*FCurGrid) {
    vqeDialogControls::Frame(*this, "vqaEditCurExchangesForm", _(std::string(vqaEditCurExchanges::Caption)), 566, 326,
                             true);
    CurGrid.SetName("CurGrid");
    CurGrid.SetParent(this);
    CurGrid.SetAlign(alClient);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TvqaEditCurExchangesForm::~TvqaEditCurExchangesForm() {
    BeforeDestruction();
    CurGrid.SetParent(nullptr);
}

void TvqaEditCurExchangesForm::LoadData() {
    TvqeSession* session = vqeSession();
    FData.clear();
    const prmGrids::TUpdateScope update(CurGrid);
    CurGrid.Clear();
    if (session == nullptr || session->Transaction() == nullptr) return;
    FData = prmDB::LookupRows(*session->Transaction(), TSQLName("Currencies"),
                              {TSQLName("CurID"), TSQLName("CurName"), TSQLName("CurCode"), TSQLName("CurPartName"),
                               TSQLName("CurPartValue"), TSQLName("CurEqu"), TSQLName("CurBuy"), TSQLName("CurSale")},
                              TSQLName("CurID"));
    Integer row = 0;
    for (TManagedParams& currency : FData) {
        CurGrid.SetActiveRow(row);
        CurGrid.Columns()->GetForceRows(row)->SetTag(currency.Find("CurID").AsInteger());
        CurGrid.CurCol->SetDataInfo(currency.Find("CurID").AsInteger(), currency.Find("CurName").AsString());
        CurGrid.EquCol->SetAsDouble(currency.Find("CurEqu").AsDouble());
        CurGrid.BuyCol->SetAsDouble(currency.Find("CurBuy").AsDouble());
        CurGrid.SaleCol->SetAsDouble(currency.Find("CurSale").AsDouble());
        ++row;
    }
}

Integer TvqaEditCurExchangesForm::SaveData() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr) return 0;
    Integer written = 0;
    prmDB::TRExecute(
        *session->Transaction(),
        [&](TkvcSQLTransaction& vTR) {
            for (Integer row = 0; row < CurGrid.RowCount(); ++row) {
                const TprmRow* rowObject = CurGrid.Columns()->GetRows(row);
                if (rowObject == nullptr) continue;
                TManagedParams* currency = FData.Find("CurID", rowObject->Tag());
                if (currency == nullptr) continue;
                CurGrid.SetActiveRow(row);
                TCurHistoryRec history;
                history.Cur = static_cast<Integer>(rowObject->Tag());
                history.Equ = CurGrid.EquCol->AsDouble();
                history.Buy = CurGrid.BuyCol->AsDouble();
                history.Sale = CurGrid.SaleCol->AsDouble();
                if (history.Equ == currency->Find("CurEqu").AsDouble() &&
                    history.Buy == currency->Find("CurBuy").AsDouble() &&
                    history.Sale == currency->Find("CurSale").AsDouble())
                    continue;
                WriteCurrencyRates(history, vTR);
                vqaUtils::WriteCurHistory(history, vTR);
                ++written;
            }
        },
        false);
    // What is stored now is what a second save compares with.
    LoadData();
    return written;
}

void TvqaEditCurExchangesForm::WriteCurrencyRates(const TCurHistoryRec& vRates, TkvcSQLTransaction& vTR) {
    std::unique_ptr<TkvcSQLCommand> command =
        vTR.CreateCommand(prmSQL::ForUpdate("Currencies", {"CurEqu", "CurBuy", "CurSale"}, {"CurID"}).str());
    kvFields::WriteAsDouble(command->Param("CurEqu"), vRates.Equ);
    kvFields::WriteAsDouble(command->Param("CurBuy"), vRates.Buy);
    kvFields::WriteAsDouble(command->Param("CurSale"), vRates.Sale);
    kvFields::WriteAsInteger(command->Param("CurID"), vRates.Cur);
    (void)command->Execute(false);
    // A currency another user deleted meanwhile takes the whole save back.
    if (command->GetRowsChanged() != 1)
        throw Exception(prmLangs::_(std::string(vqaEditCurExchanges::MsgCurrencyGone)) + " " +
                        CurrencyName(vRates.Cur));
}

std::string TvqaEditCurExchangesForm::CurrencyName(Integer vCur) {
    TManagedParams* currency = FData.Find("CurID", vCur);
    return currency != nullptr ? currency->Find("CurName").AsString() : std::to_string(vCur);
}

bool TvqaEditCurExchangesForm::CloseQuery() {
    if (!TvqrForm::CloseQuery()) return false;
    if (ModalResult() != mrOk) return true;
    // A failed save is told and keeps the dialog open on what the user typed.
    try {
        (void)SaveData();
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        prmClasses::MsgBox()->MsgError(e.what());
        return false;
    }
    return true;
}

namespace vqaEditCurExchanges {

bool DoEditCurExchanges() {
    auto* form = TprmForm::CreateModal<TvqaEditCurExchangesForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadData();
    return form->ShowModal() == mrOk;
}

} // namespace vqaEditCurExchanges
