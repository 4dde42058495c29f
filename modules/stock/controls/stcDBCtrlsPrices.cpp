// The material price popup of a bill line's price cell (part of the unit
// stcDBCtrls).

#include "modules/stock/controls/stcDBCtrls.h"

#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkKeys.h"

#include <QWidget>

#include <memory>
#include <string>

using prmLangs::_;

// ---------------------------------------------------------------- the price list

TDBPricesGrid::TDBPricesGrid() {
    // The price source is bound to the transaction found here. With no session or transaction
    // FPrices stays null, and LoadPrices then leaves the list empty.
    if (TvqeSession* session = vqeSession())
        if (TkvcSQLTransaction* transaction = session->GetTransaction())
            FPrices = std::make_unique<TMatPriceItems>(*transaction);
}

TDBPricesGrid::~TDBPricesGrid() = default;

void TDBPricesGrid::Created() {
    TprmGrid::Created();
}

void TDBPricesGrid::CreateColumns() {
    TprmGrid::CreateColumns();
    FPrcNameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "PrcName", "PrcName", 110, "");
    FPrcValueCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(this, "PrcValue", "PrcValue", 80, "");
}

bool TDBPricesGrid::AcceptPrice(const std::string& vPrivilege) {
    TvqeSession* session = vqeSession();
    // No session counts as no right, so the price stays hidden.
    if (session == nullptr) return false;
    return SeedItem != nullptr ? session->IsAllow(SeedItem, vPrivilege) : session->IsAllow(vPrivilege);
}

Currency TDBPricesGrid::RowPrice(Integer vRow) const {
    // Row -1, meaning no row chosen, also ends here and gives zero.
    if (FPrcValueCol == nullptr || vRow < 0 || vRow >= RowCount()) return Currency();
    const TprmGridCell* cell = FPrcValueCol->GetCells(vRow);
    return cell != nullptr ? cell->GetAsCurrency() : Currency();
}

void TDBPricesGrid::LoadPrices(Integer vElement, Integer vUnity, Integer vCur, double vEqu) {
    const prmGrids::TUpdateScope<TDBPricesGrid> update(*this);
    Clear();
    // Drops the old position, so it can't carry over to the new rows.
    SetActiveRow(-1);
    if (FPrices == nullptr || FPrcNameCol == nullptr) return;
    // Used as the divisor of the cost below, so a rate of 0 must become 1.
    const double rate = vEqu == 0 ? 1.0 : vEqu;
    TPrices& kinds = FPrices->Prices();
    for (Integer i = 0; i < kinds.Count(); ++i) {
        const TPriceItem* kind = kinds.Items(i);
        // A kind's name doubles as the name of its privilege. A refused kind takes no row, so the
        // list has no gaps.
        if (!AcceptPrice(kind->Name)) continue;
        // Read once before the cells are made: GetForceCells adds the row, and both cells must
        // land in the same one.
        const Integer row = RowCount();
        FPrcNameCol->GetForceCells(row)->SetAsString(kind->Name);
        FPrcValueCol->GetForceCells(row)->SetAsCurrency(
            FPrices->GetCurValues(vElement, kind->ID, vUnity, vCur, vEqu));
    }
    if (AcceptPrice(stcDBCtrls::sPriceCostPrivilege)) {
        const Integer row = RowCount();
        FPrcNameCol->GetForceCells(row)->SetAsString(_("stocks->msgPriceCost"));
        // GetValues is given no currency, so the cost (kind -1) is converted here: a cost of 150
        // at rate 3.75 shows as 40.
        FPrcValueCol->GetForceCells(row)->SetAsCurrency(
            Currency::FromDouble(FPrices->GetValues(vElement, -1, vUnity).ToDouble() / rate));
    }
}

// ---------------------------------------------------------------- the drop-down

void TPopupDBPricesGrid::Created() {
    TDBPricesGrid::Created();
    SetReadOnly(true);
    SetSolid(true);
    SetRowSelect(true);
    SetShowIndicator(false);
    SetShowHeader(false);
    SetShowFooter(false);
    SetOddColor(clWindow);
    SetTabStop(false);
    // The focus stays in the edit while the list is open; keys reach the list through
    // DropperKeyDown.
    if (QWidget* widget = Widget()) widget->setFocusPolicy(Qt::NoFocus);
}

void TPopupDBPricesGrid::DoRowChanged(Integer OldRow, Integer NewRow) {
    TDBPricesGrid::DoRowChanged(OldRow, NewRow);
    // A move to row -1 writes nothing, so the typed price survives until a real row is reached.
    if (FEdit != nullptr && NewRow >= 0 && NewRow < RowCount()) FEdit->SetAsCurrency(RowPrice(NewRow));
}

void TPopupDBPricesGrid::DoResetCurrentPos(Integer& Row, Integer& Col) {
    TDBPricesGrid::DoResetCurrentPos(Row, Col);
    // Overrides the base's choice: the list starts on no row, so opening it does not replace the
    // typed price.
    Row = -1;
    Col = -1;
}

void TPopupDBPricesGrid::DoApply() {
    if (FEdit != nullptr) FEdit->CloseUp(true);
}

void TPopupDBPricesGrid::DoCancel() {
    if (FEdit != nullptr) FEdit->CloseUp(false);
}

void TPopupDBPricesGrid::DropperKeyDown(Word& Key, TShiftState Shift) {
    // One range test is enough because the codes from Page Up to Down are consecutive.
    if (Key < tkKeys::VkPageUp || Key > tkKeys::VkDown) return;
    (void)ProcessKey(Key, Shift);
    // Zero marks the key as consumed, so the edit does not act on it too.
    Key = 0;
}

bool TPopupDBPricesGrid::IsDropped(const TControl* Control) {
    return prmDropDowns::IsWithin(Control, this);
}

void TPopupDBPricesGrid::CloseUp(bool Accept) {
    ActivateCurrentRow();
    if (!Accept || FEdit == nullptr) return;
    const Integer row = CurRow();
    // Accepting with no current row keeps the edit's text as it is.
    if (row >= 0 && row < RowCount()) FEdit->SetAsCurrency(RowPrice(row));
    // Only an edit working inside a grid cell has an inplacer to tell of the acceptance.
    if (FEdit->Inplacer() != nullptr) FEdit->SendInplaceMove(imovAccept);
}

void TPopupDBPricesGrid::Release() {
    // Cleared before the release, so a late row change can't write into the edit.
    FEdit = nullptr;
    prmDropDowns::Release(this);
}

void TPopupDBPricesGrid::DblClick() {
    TDBPricesGrid::DblClick();
    DoApply();
}

// ---------------------------------------------------------------- the edit

void TMatPricesEdit::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmNumberEdit::GatherParams(Params);
}

void TMatPricesEdit::DoDropDown() {
    // Without both a material and a unit no list is built, but the base still runs below.
    if (Element != 0 && Unity != 0) {
        Edit();
        Correct();
        std::unique_ptr<TPopupDBPricesGrid> made = rtl::New<TPopupDBPricesGrid>();
        // Must be set before LoadPrices, which checks each price's privilege against it.
        made->SeedItem = SeedItem;
        made->SetEdit(this);
        made->SetBiDiMode(BiDiMode());
        // Ownership passes to Adopt and made is empty afterwards; FPopupGrid is only a plain
        // pointer to the list.
        TPopupDBPricesGrid* grid = prmPopups::Adopt(std::move(made));
        FPopupGrid = grid;
        SetDroopyControl(grid);
        grid->SetRowHeight(Height());
        grid->Font().Assign(Font());
        grid->SetBounds(0, 0, DroopyWidth(), 320);
        // Filled before AutoFit, which needs the names in place to size their column.
        grid->LoadPrices(Element, Unity, Cur, Equ);
        grid->PrcNameCol()->AutoFit();
        // The place depends on the grid's size, so the bounds are set earlier.
        const TRect place = prmPopups::PopupRect(*this, grid->GetSize());
        grid->ShowDropDown(place.Left, place.Top);
    }
    TprmNumberEdit::DoDropDown();
}

void TMatPricesEdit::DoCloseUp(bool Accept) {
    TprmNumberEdit::DoCloseUp(Accept);
    if (Accept) Edit();
    // Forgets the list without deleting it, as the edit does not own it; PopupGrid() then reports
    // none.
    FPopupGrid = nullptr;
}
