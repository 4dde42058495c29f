#pragma once

// The payment groups grids (part of the unit vqaGrids).
//
// A payment group settles several open documents of one account at once:
// each paid row becomes one payment, all written in one transaction and all
// carrying one new group GUID, plus one multi-payment record ("MunPays")
// that totals the group in the local currency and keeps its rows as JSON
// ("MnpyItems", read back through the view "viewMnpyItems").
//
// - TvqaCustomJurItemsGrid: rows that are journal items (documents) of
//   accounts, with the common columns. Other modules derive document lists
//   of their own from it.
// - TvqaCustomPayGroupsGrid: the payment columns, the loading of a stored
//   group (from its payments or its multi-payment record), the cell rules,
//   the distribution of one amount over the rows and the write. Other
//   modules derive their pay grids from it and override DoReadData and
//   DoUpdatePayment.
// - TvqaInstPayItemsGrid: the open installments of an account.
//
// Row identity: Tag holds a journal (the installment's in open mode, the
// paid document's in group mode) and Number the record a click on the row
// indicator opens (the installment document, or the payment). Because ids
// may pass 32 bits, the full id is also kept in the row ("RecordID") and
// read through RowRecordID.
//
// Amounts are money of four decimals in the row's currency; the rate is the
// local value of one unit. A rate of 0 divides nothing: such a row shows no
// remainder (so the cell rules keep its amount at 0) and, should an amount
// reach it, the write is refused ("accounts->msgPayZeroRate").
//
// Main thread only; every statement runs on the ERP session's transaction
// with its values bound.

#include "modules/accounting/kinds/vqaClassesPayments.h"
#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaGrids.h"

#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlCurrency.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TInstPayMuniment;
class TkvcSQLCommand;

namespace vqaGridsPayGroups {

// The refusal of a paid row whose rate is 0, formatted with the row number.
inline constexpr std::string_view MsgZeroRate = "accounts->msgPayZeroRate";

// |vLocal| / vRate rounded to four decimals, ties to even; 0 for a rate of 0.
Currency LocalToCur(Currency vLocal, double vRate);

} // namespace vqaGridsPayGroups

class TvqaCustomJurItemsGrid : public TvqaGrid {
public:
    std::string ClassName() const override { return "TvqaCustomJurItemsGrid"; }

    // The full id of the record behind a row (see the unit's notes).
    Int64 RowRecordID(Integer vRow) const;

    TprmSelectColumn* CheckedCol = nullptr;
    TprmIntegerColumn* IDCol = nullptr;
    TvqaAccountCol* AccountCol = nullptr;
    TprmDataColumn* BranchCol = nullptr;
    TprmDataColumn* DealerCol = nullptr;
    TprmDataColumn* SubAccountCol = nullptr;
    TprmDataColumn* MunimentCol = nullptr;
    TprmDataColumn* MunNumberCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TprmStringColumn* DocCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;

protected:
    void CreateColumns() override;
    // Whether the grid has its check column; true here.
    virtual bool DoNeedCheckCol() { return true; }
    // The active row's Number, Tag and RecordID.
    void SetActiveIdentity(Int64 vJournal, Int64 vRecord);
};

class TvqaCustomPayGroupsGrid : public TvqaCustomJurItemsGrid {
public:
    TvqaCustomPayGroupsGrid();
    ~TvqaCustomPayGroupsGrid() override;
    std::string ClassName() const override { return "TvqaCustomPayGroupsGrid"; }

    // True while the grid shows a stored group.
    bool IsGroupMode() const { return FIsGroupMode; }

    // Open mode: the grid cleared, then DoReadData with vParams.
    void ReadData(const std::shared_ptr<IMiscParams>& vParams);
    // The payments whose PayGroupGuid is vGroupGuid, by PayID; group mode
    // unless the text is empty (then the grid stays cleared, in open mode).
    void ReadPayGroup(const std::string& vGroupGuid);
    // The items of multi-payment record vID, by MptmNumber; group mode
    // unless vID is 0 (then the grid stays cleared, in open mode).
    void ReadMunPays(Int64 vID);
    // Spreads vAmount over the rows in grid order, each taking at most its
    // remainder; rows after the amount is used up get 0. Nothing for an
    // amount of 0 or less.
    void DistributePayment(Currency vAmount);
    // Registers the grid's checks of a write: one error per paid row whose
    // rate is 0.
    virtual void InitWriteValidators();
    // Writes the group (one payment per row with a payment kind and an
    // amount, and the multi-payment record) in one transaction of the
    // session, prints what prints automatically, then clears the grid.
    // Names read: "MnpyMuniment", "MnpyDate", "MnpyDealer", "SinglePrint"
    // and the rest of the record's "Mnpy..." fields. Nothing is written when
    // no row qualifies. A failure rolls everything back and raises, the rows
    // kept.
    void WriteData(const TManagedParams& vParams);

    // The pay items of the rows to pay, in grid order, as WriteData collects
    // them (before the write: "MptmPayID" 0).
    TManagedParamsArray CollectPayItems();
    // The id of the multi-payment record the last WriteData inserted; 0 when
    // it wrote nothing.
    Int64 LastMunPays() const { return FLastMunPays; }

    TprmDataColumn* CurCol = nullptr;
    TprmDoubleColumn* EquCol = nullptr;
    TvqaPayMunimentsCol* PayMunimentCol = nullptr;
    TprmCurrencyColumn* ValueCol = nullptr;
    TprmCurrencyColumn* RemainCol = nullptr;
    TprmCurrencyColumn* PayCol = nullptr;
    TprmStringColumn* PayDocCol = nullptr;
    TprmStringColumn* PayNoteCol = nullptr;
    TprmCurrencyColumn* BalanceCol = nullptr;
    TprmCurrencyColumn* AvailableBalanceCol = nullptr;

protected:
    void Created() override;
    void DoEditCreated(TprmCustomColumn* Column, TWinControl* Editor) override;
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void CreateColumns() override;
    void DoPasteRows(const std::vector<Integer>& Rows) override;

    // Fills the rows of an open-mode load; nothing here.
    virtual void DoReadData(const std::shared_ptr<IMiscParams>& /*vParams*/) {}
    // Whether an id typed into the ID column names a record the row may
    // stand for; false here.
    virtual bool DoAcceptID(Int64 /*vID*/) { return false; }
    // Called for each payment just before it is written; may change any field.
    virtual void DoUpdatePayment(TPaymentInfo& /*vInfo*/) {}

    // The active row's remainder and value from the row's local amounts.
    void SetActiveAmounts(Currency vLocalValue, Currency vLocalRemain);

private:
    // Rule 3 on the active row's amount.
    void ApplyPayRule();
    // The group's shared columns of a load from Payments or viewMnpyItems.
    void ReadGroupRows(TkvcSQLCommand& vCommand, bool vFromItems);

    bool FIsGroupMode = false;
    Int64 FLastMunPays = 0;
};

class TvqaInstPayItemsGrid : public TvqaCustomPayGroupsGrid {
public:
    std::string ClassName() const override { return "TvqaInstPayItemsGrid"; }

    // The installment-payment kind of the screen; the grid does not read it.
    TInstPayMuniment* Muniment() const { return FMuniment; }
    void SetMuniment(TInstPayMuniment* Value) { FMuniment = Value; }

protected:
    // The open installments: "Account", "Branch" (each when not 0),
    // "FromDate", "ToDate" (either may be 0), proposing "ReceiptMun" for a
    // debit installment and "PayMun" otherwise.
    void DoReadData(const std::shared_ptr<IMiscParams>& vParams) override;

private:
    TInstPayMuniment* FMuniment = nullptr;
};
