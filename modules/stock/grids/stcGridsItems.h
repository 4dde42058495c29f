#pragma once

// The bill items grid (unit stcGrids): the lines of a stock bill bound to
// "BilItems", on the line grids' shared base TstcLinesBaseGrid (stcGridsLines.h,
// which the order-line grids stand on too). It makes the line columns
// TstcBaseGrid declares, reads a saved bill's lines with their material,
// stock balance in the line's warehouse, descriptors, taxes and serial
// numbers in one select, and on save hands every line to a TBilWriter,
// which writes the lines, their side rows and the bill's voucher in the
// caller's transaction. The old lines' taxes, serials, descriptors and
// production rows go with the deleted lines (the schema cascades them).
//
// Every value the select text holds is an integer id or a name the grid
// itself owns; the statement's values are otherwise bound. Main thread only.

#include "modules/stock/grids/stcGridsLines.h"
#include "modules/stock/agent/stccross.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TDON_Array;

class TBilModel;
class TSQLGather;

class TstcBilItemsGrid : public TstcLinesBaseGrid {
public:
    TstcBilItemsGrid();
    ~TstcBilItemsGrid() override;
    std::string ClassName() const override { return "TstcBilItemsGrid"; }

    // A new writer for bill vID loaded with every line; the caller owns it.
    std::unique_ptr<TBilWriter> BuildWriter(Int64 vID, const TBilInfo& vInfo);
    // Every line of this grid registered with vWriter.
    void BuildWriter(TBilWriter& vWriter, const TBilInfo& vInfo);
    // The lines appended to vModel.
    void SaveToModel(TBilModel& vModel);
    // Each line's price recorded as a price of its material (list vPrice,
    // none for 0) on vDate, on the grid's transaction.
    void UpdateLastPrices(TDateTime vDate, Integer vPrice);
    // The serial numbers of bill vID into the lines' contexts.
    void ReadSerials(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) { DoReadSerials(vID, vParams); }

    // The serials column no longer shows a context (the contexts may go).
    void ClearData() override;

protected:
    // The active row's taxes as [{"ID", "Rate", "Tax"}] and their sum, as the
    // return and note grids hand a line to the note writer.
    std::unique_ptr<TDON_Array> ActiveTaxesJson(Currency& vSum);
    // ---- the taxes of a line of another bill (returns and notes)
    // The taxes the active row was read with (its rate cells marked), kept
    // under its line number in the order of its material's class.
    void KeepLineTaxes();
    // The kept taxes of the active line on vAmount (which includes them when
    // vIsTotal) into its tax cells, computed exactly: every tax but the last
    // its rate's part of the net amount, the last the rest of the total; the
    // line's tax (0 for a line that was read without taxes).
    Currency ApplyLineTaxes(Currency vAmount, bool vIsTotal);
    // The amounts vAmounts of the taxes vTaxes (one each) into the active
    // row's tax cells, their rates marked, and the row's tax rate and tax.
    void PutActiveTaxes(const TTaxRatePairs& vTaxes, const std::vector<Currency>& vAmounts);
    // The active row's tax rate and amount cells emptied and unmarked.
    void ClearActiveTaxes();
    std::map<Integer, TTaxRatePairs> FLineTaxes;
    // A line read back of a kind of prices with their taxes (vKind's
    // TaxPrice) stores its price without them: the price typed is worked
    // back from it (TaxIncludedPrice) and kept on the row again, so that the
    // line worked out anew totals quantity x that price as when it was typed.
    void KeepReadTaxPrice(const TstcBaseBillMuniment* vKind);
    // ---- hooks of the bill items grids
    virtual void DoReadBtmRow(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/,
                              TkvcSQLCommand& /*vCommand*/) {}
    virtual void DoReadSerials(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);
    // Only the lines that are not automatic.
    virtual void DoGatherReadSQL(TSQLGather& vGather, const std::shared_ptr<IMiscParams>& vParams);
    virtual void DoBuildWriter(TBilWriter& /*vWriter*/, const TBilInfo& /*vInfo*/) {}
    virtual void DoInitWriter(TBilWriter& /*vWriter*/, const TBilInfo& /*vInfo*/) {}
    virtual void DoSaveToModel(TBilModel& /*vModel*/) {}

    // ---- the bases' hooks
    // The inherited menu, a separator, then (when the grid re-prices) the
    // sub-menu "ApplyPrice": the cost price with the privilege "PriceCost",
    // the account price with "PriceAccount", and each price list the user
    // holds "Supervisor" or the list's own privilege for.
    void BuildGridMenu() override;
    // At the end of an update block the serials column shows the current
    // line's serial numbers.
    void SetUpdateState(bool Updating) override;
    void DoInitDBInfo() override;
    void DoMunimentChanged() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void ActiveToBand(TBtmBand& vBand) override;
};

// ---- variants for transfers, paired out and in lines and production
// (stcGridsTransfers.cpp)

// A transfer between warehouses: every row is written as an outgoing line
// of the bill's warehouse and an automatic incoming twin in the target
// warehouse (and branch); reading skips the twins, so row r holds the lines
// 2r and 2r + 1. With the kind's UseCostQnt a row is split into one pair per
// cost layer it takes off the source warehouse's stack; what the layers do
// not cover is one more pair (costed at the average).
class TstcTransBilItemsGrid : public TstcBilItemsGrid {
public:
    std::string ClassName() const override { return "TstcTransBilItemsGrid"; }
    // The row of line vNumber: vNumber / 2.
    void GoToNumber(Integer vNumber) override;
    void RegisterBand(TBilWriter& vWriter, TBtmBand& vBand, const TBilInfo& vInfo) override;

protected:
    Integer BtmDirection() override { return -1; }
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoReadSerials(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // The outgoing line and its incoming twin.
    void RegisterPair(TBilWriter& vWriter, TBtmBand& vBand, const TBilInfo& vInfo);
    void RegisterTransBand(TBilWriter& vWriter, const TBtmBand& vBand, const TBilInfo& vInfo);
};

// The outgoing side of a bill whose lines are split into two grids: reads
// the lines of negative quantity; its save only deletes the bill's old lines
// (both sides), the paired in grid writes them.
class TstcOutBilItemsGrid : public TstcBilItemsGrid {
public:
    std::string ClassName() const override { return "TstcOutBilItemsGrid"; }

protected:
    Integer BtmDirection() override { return -1; }
    void DoGatherReadSQL(TSQLGather& vGather, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoMunimentChanged() override;
    void DoWriteGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) override {}

    friend class TstcInBilItemsGrid;
    friend class TstcProdInBilItemsGrid;
};

// The raw materials of a production bill.
class TstcProdOutBilItemsGrid : public TstcOutBilItemsGrid {
public:
    std::string ClassName() const override { return "TstcProdOutBilItemsGrid"; }
};

// The incoming side: reads the lines of positive quantity and writes both
// sides in one writer, deleting nothing. The screen links the out grid
// (OutItemsGrid, not owned) before the grid is used; the save, the model
// load and the scaling need it, the checks and the change of kind skip it
// when absent.
class TstcInBilItemsGrid : public TstcBilItemsGrid {
public:
    std::string ClassName() const override { return "TstcInBilItemsGrid"; }
    TstcOutBilItemsGrid* OutItemsGrid() const { return FOutItemsGrid; }
    void SetOutItemsGrid(TstcOutBilItemsGrid* Value) { FOutItemsGrid = Value; }

protected:
    Integer BtmDirection() override { return 1; }
    void DoGatherReadSQL(TSQLGather& vGather, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoNeedDeleteItems(Int64 vID, bool& vNeed) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoInitPostValidators() override;
    void DoMultiple(Currency vValue, bool vIsPercent) override;
    void DoMunimentChanged() override;
    // The out grid, or an error naming the grid.
    TstcOutBilItemsGrid& RequireOutGrid() const;
    // After the pair's lines were written: the out grid reads its side again.
    void RefreshOutGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);

    TstcOutBilItemsGrid* FOutItemsGrid = nullptr;
};

// The products of a production bill: they enter the bill's target
// warehouse; a model fills both grids; the completion command spreads the
// raw materials' value over the products by their factors.
class TstcProdInBilItemsGrid : public TstcInBilItemsGrid {
public:
    std::string ClassName() const override { return "TstcProdInBilItemsGrid"; }

protected:
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoLoadFromModel(const std::string& vTable, const TBilModel& vModel) override;
    void DoSaveToModel(TBilModel& vModel) override;
    void DoLoComplete() override;
};

// ---- sales returns and bill notes (stcGridsReturns.cpp)

class TDON_Object;

// The lines of a saved sale and, per line, what a return takes back (its
// quantity, value and note), stored as the alteration's JSON ("BaltData")
// and read back into the same columns. Rows are numbered by the sold line
// ("BtmNumber"); a row returns at most what no stored return has taken yet
// (its context's TagBalance), plus what this return already holds. A
// returned part carries the taxes and rates the sold line was taxed at,
// whatever its material's class says now.
class TstcSalesBackGrid : public TstcBilItemsGrid {
public:
    TstcSalesBackGrid();
    std::string ClassName() const override { return "TstcSalesBackGrid"; }

    TprmCustomColumn* BakRemainQntCol = nullptr; // "BtmBackRemain": not yet returned
    TprmCustomColumn* BakQntCol = nullptr;       // "BtmBakQnt": returned by this return
    TprmCustomColumn* BakTotalCol = nullptr;     // "BtmBakTotal": its value, tax included
    TprmCustomColumn* BakNoteCol = nullptr;      // "BtmBakNote"

    // The alteration's JSON for bill vBilID of kind vMun: "items" (the rows
    // with a returned quantity), "links", "count" 1 and "icount".
    std::unique_ptr<TDON_Object> DataAsJson(Integer vMun, Int64 vBilID);
    std::string DataAsJsonStr(Integer vMun, Int64 vBilID);
    // The return written as a bill (vID 0: a new one) on the grid's
    // transaction with its voucher; its id. The bill refers to the sold bill
    // the grid read ("BilRefID"), where its credit note finds the invoice it
    // corrects. The voucher goes under the return bill's own id, where
    // deleting or rewriting that bill finds it (under the alteration's id
    // vRefID, a bill of the kind whose id met it would rewrite or delete the
    // return's voucher, and deleting the return would leave it posted).
    Int64 WriteBill(Int64 vID, Int64 vRefID, const std::shared_ptr<IMiscParams>& vParams);
    // Inside the save's transaction: locks the lines of the sold bill the
    // grid read (row locks held to the commit, so that two returns of one
    // bill save one after the other and the second sees the first) and
    // refuses, with EprmException naming the material, a row that returns
    // more than was sold less what the stored returns other than vOwnAlter
    // (the alteration this return was read from; 0 for a new one) took.
    void LockAndCheckReturnable(Int64 vOwnAlter);
    // The bill the grid read; 0 before a read.
    Int64 SoldBill() const { return FSoldBill; }
    bool ActiveRowIsEmpty() const override;

protected:
    Currency RowQnt(Integer vRow) const override;
    bool DoGetAllowEmptyQnt() override { return true; }
    // A return is taxed as the sale it returns.
    Integer TaxColsDirection() override;
    void DoInitDBInfo() override;
    // The sold lines with their share of the bill's discount.
    void DoGatherReadSQL(TSQLGather& vGather, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoReadBtmRow(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TkvcSQLCommand& vCommand) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoInitPostValidators() override;
    void ActiveToBand(TBtmBand& vBand) override;
    // The returned quantities of the stored returns of bill vID.
    void ReadSaleBacks(Int64 vID);
    void ApplyJson(const std::string& vText);

private:
    // What a sold line was sold for, as stored (amounts without sign).
    struct TSoldLine {
        Currency Qnt;
        Currency Discount;    // the line's own discount
        Currency Increment;
        Currency BilDiscount; // its share of the bill's discount
        Currency Tax;         // after the bill's discount
        std::vector<Currency> Taxes; // each of FLineTaxes' taxes of the line, in its order
    };
    // The active row's returned part of its sold line in money, for vQnt
    // returned after what the other returns took.
    void PriceActiveReturn(Currency vQnt);

    Int64 FSoldBill = 0; // the bill the grid read
    std::map<Integer, TSoldLine> FSoldLines; // by line number
};

// The lines of a saved sale and, per line, the amount of a debit or credit
// note (tax included) with the tax it contains and a note, stored as the
// note's JSON. A credit note ("SaleCreditNote") never exceeds a line's total.
// The tax contained is the sold line's taxes at their rates.
class TstcBilNotesGrid : public TstcBilItemsGrid {
public:
    TstcBilNotesGrid();
    std::string ClassName() const override { return "TstcBilNotesGrid"; }

    TprmCustomColumn* ntTaxCol = nullptr;   // "ntTax"
    TprmCustomColumn* ntTotalCol = nullptr; // "ntTotal"
    TprmCustomColumn* ntNoteCol = nullptr;  // "ntNote"

    std::unique_ptr<TDON_Object> DataAsJson(Integer vMun, Int64 vBilID);
    std::string DataAsJsonStr(Integer vMun, Int64 vBilID);
    // A note writes no voucher of its own here.
    void WriteVoucher(Int64 /*vID*/, Int64 /*vRefID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) {}
    bool ActiveRowIsEmpty() const override;

protected:
    bool DoGetAllowEmptyQnt() override { return true; }
    Integer BtmDirection() override;
    // A note is taxed as the sale it is issued against, of either direction.
    Integer TaxColsDirection() override;
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoReadBtmRow(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TkvcSQLCommand& vCommand) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoInitPostValidators() override;
    void ApplyJson(const std::string& vText);
};

// ---- discount notes over several sale bills (stcGridsNotes.cpp)

class TDON_Array;
class TprmEquColumn;

// The grid of a discount note: the customer's sale bills, the ones the note
// covers ticked, the note's value spread over them by their credit and, on
// save, over each bill's lines and taxes. It stores everything as one JSON
// object in the host record's "BaltData":
//   {"items": [line, ...], "links": [{"ID", "Muniment", "Value"}, ...],
//    "count": <links>, "icount": <lines>}
// A bill that other notes already link is shown locked and cannot be
// ticked; one this note links (alone or with others) stays free.
class TstcBilDiscountNotesGrid : public TstcDBGrid {
public:
    TstcBilDiscountNotesGrid();
    std::string ClassName() const override { return "TstcBilDiscountNotesGrid"; }

    TprmCustomColumn* SelectCol = nullptr;
    TprmCustomColumn* IDCol = nullptr;
    TprmCustomColumn* MunimentCol = nullptr;
    TprmCustomColumn* DateCol = nullptr;
    TprmCustomColumn* SubAccountCol = nullptr;
    TprmCustomColumn* BranchCol = nullptr;
    TprmCustomColumn* DealerCol = nullptr;
    TprmCustomColumn* WarehouseCol = nullptr;
    TprmCustomColumn* ElementsCol = nullptr;
    TprmCustomColumn* DebitCol = nullptr;
    TprmCustomColumn* CreditCol = nullptr;
    TprmCustomColumn* DocCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;
    TprmCustomColumn* CurCol = nullptr;
    TprmCustomColumn* EquCol = nullptr;
    TprmCustomColumn* BaltIDCol = nullptr;
    TprmCustomColumn* EinvNumberCol = nullptr;
    TprmCustomColumn* ValueCol = nullptr;

    // Every sale bill of account vAccount, for note vID.
    void Load(Int64 vID, Integer vAccount);
    // The bills vGather selects, for note vID.
    void Load(Int64 vID, TSQLGather& vGather);
    // The bills of a stored note's links ticked (unless locked) with their values.
    void Load(const TJSONArray& vLinks);
    void LoadJsonData(Int64 vID, const TDON_Object& vData);
    // The bills query: the sale bills, with the account's or the ids' filter.
    TSQLGather& GatherBillsSQL(TSQLGather& vGather);
    TSQLGather& GatherBillsSQL(TSQLGather& vGather, Integer vAccount);
    TSQLGather& GatherBillsSQL(TSQLGather& vGather, const std::vector<Int64>& vIDs);
    // The "items" of those bills: each ticked bill's value spread over its
    // lines of a non-zero total, and each line's share over its taxes.
    std::unique_ptr<TDON_Array> EnumBilItems(const std::vector<Int64>& vIDs);
    // The object to store, from what the grid shows.
    std::unique_ptr<TDON_Object> GetJsonData();
    // The part of each ticked bill's credit the note gives: vRate / 100 for
    // a rate, else vValue over the ticked credit (1 when equal); 0 outside
    // 0..1, and for a value above the ticked credit, which the save checks
    // refuse.
    double DiscountRate(Currency vRate, Currency vValue);
    // ValueCol of every row: the ticked ones' credit times the fraction;
    // the rate and value are kept for the save checks.
    void UpdateValue(Currency vRate, Currency vValue);
    // The sum of CreditCol over the ticked rows.
    Currency TickedCredit() const;
    // Whether the notes vBaltIDs ("5,9") that link a bill lock it for note
    // vID: some note links it and vID is not among them.
    static bool LockedBy(const std::string& vBaltIDs, Int64 vID);

    std::string GetDBField() override { return "BaltData"; }
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;

protected:
    void DoInitDBInfo() override;
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    // The error "stocks->msgNoteAboveCredit" for a value above the ticked credit.
    void DoInitPostValidators() override;

private:
    Currency FRate;
    Currency FValue;
    // The bill's "BilRefID" by bill id.
    std::map<Int64, Int64> FRefIDs;
    // Whether the last lines query ran (what a test of "no query" reads).
    Integer FItemsQueries = 0;

public:
    Integer ItemsQueries() const { return FItemsQueries; }
};
