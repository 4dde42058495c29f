#include "modules/store/plugin/ProdDepreciationsCard.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/stock/agent/stcClassesAgent.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

using prmLangs::_;

namespace {

constexpr Integer cPdcCardWidth = 900;

} // namespace

TProdDepreciationsCardForm::TProdDepreciationsCardForm()
    : TProdPagedCardForm("ProdDepreciationsCardForm", "الهالك", cPdcCardWidth, "PtdpGrid"), PtdpGrid(PagedGrid()) {
    PlaceFilter(ActivityEdit, "ActivityEdit", "الفعاليه", 1);
    IDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&PtdpGrid, "IDCol", "#", 90, "");
    DebitCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&PtdpGrid, "DebitCol", "Debit", 80, "");
    CreditCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&PtdpGrid, "CreditCol", "Credit", 80, "");
    ProdQntCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&PtdpGrid, "ProdQntCol", "ProdQnt", 80, "");
    NoteCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&PtdpGrid, "NoteCol", "Note", 200, "");
    PactIDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&PtdpGrid, "PactIDCol", "PactID", 110, "");
    BilIDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&PtdpGrid, "BilIDCol", "BilID", 110, "");
    CreateDateCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&PtdpGrid, "CreateDateCol", "CreateDate", 150, "");
    PtdpGrid.MoreColumn = NoteCol;
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TProdDepreciationsCardForm::~TProdDepreciationsCardForm() {
    // While the card is still the scrap card: its defaults go by its class.
    BeforeDestruction();
}

Integer TProdDepreciationsCardForm::LoadPage(Integer vOffset, Integer vLimit) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return 0;
    const Int64 activity = ActivityFilter();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        std::string("select \"PtdpID\", \"PtdpActivity\", \"PtdpBill\", \"PtdpDebit\", \"PtdpCredit\", "
                    "\"PtdpProdQnt\", \"PtdpNote\", \"PtdpSession\", \"PtdpCreateDate\" from \"PactDepreciations\"") +
        (activity != 0 ? " where \"PtdpActivity\" = ?Activity" : "") +
        " order by \"PtdpID\" desc limit ?Limit offset ?Offset");
    if (activity != 0) kvFields::WriteAsInt64(command->Param("Activity"), activity);
    kvFields::WriteAsInteger(command->Param("Limit"), vLimit);
    kvFields::WriteAsInteger(command->Param("Offset"), vOffset);
    Integer read = 0;
    Integer row = vOffset;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        ++read;
        PtdpGrid.SetActiveRow(row++);
        const Int64 id = kvFields::ReadAsInt64(command->Field("PtdpID"));
        const Int64 bill = kvFields::ReadAsInt64(command->Field("PtdpBill"));
        PtdpGrid.Columns()->SetActiveTag(id);
        PtdpGrid.Columns()->SetActiveNumber(static_cast<Integer>(bill));
        if (TprmRow* gridRow = PtdpGrid.Columns()->ActiveGridRow()) gridRow->GetParams("PtdpBill").SetAsInt64(bill);
        IDCol->SetAsInt64(id);
        DebitCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("PtdpDebit")));
        CreditCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("PtdpCredit")));
        ProdQntCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("PtdpProdQnt")));
        NoteCol->SetAsString(kvFields::ReadAsString(command->Field("PtdpNote")));
        PactIDCol->SetAsInt64(kvFields::ReadAsInt64(command->Field("PtdpActivity")));
        if (bill != 0) BilIDCol->SetAsInt64(bill);
        CreateDateCol->SetAsString(
            rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", kvFields::ReadAsDateTime(command->Field("PtdpCreateDate"))));
    }
    return read;
}

void TProdDepreciationsCardForm::DoBuildLinks() {
    TstfForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("تحديث", [this](TToolLink*) { ReloadClick(); });
    (void)RegisterToolLink("حذف", [this](TToolLink*) { DeleteClick(); });
    (void)RegisterToolLabel("روابط");
    (void)RegisterToolLink("الفاتوره", [this](TToolLink*) { BillClick(); });
}

void TProdDepreciationsCardForm::DeleteClick() {
    const Int64 id = CurrentID();
    TprmRow* row = PtdpGrid.Columns()->GetRows(PtdpGrid.CurRow());
    if (id == 0 || row == nullptr) return;
    // A credit a production bill took in stands with its bill: deleting it
    // would hand the same scrap to the next production again.
    if (row->GetParams("PtdpBill").AsInt64() != 0) {
        (void)prmClasses::MsgBox()->MsgError(_(ProdDepreciationsCard::MsgBilledScrap));
        return;
    }
    if (!prmClasses::MsgBox()->MsgWarning(_("msgDelete"))) return;
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "delete from \"PactDepreciations\" where \"PtdpID\" = ?ID and \"PtdpBill\" is null");
    kvFields::WriteAsInt64(command->Param("ID"), id);
    (void)command->Execute(false);
    ReloadClick();
}

void TProdDepreciationsCardForm::BillClick() {
    TprmRow* row = PtdpGrid.Columns()->GetRows(PtdpGrid.CurRow());
    if (row == nullptr) return;
    if (TstcAgent* stock = stcClasses::stcAgent()) stock->RunBill(row->GetParams("PtdpBill").AsInt64());
}
