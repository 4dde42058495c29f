#pragma once

// The delivery grids (unit ordGrids; include "modules/orders/controls/ordGrids.h"
// beside it): the lines of an order made against a source order (a sale or
// purchase delivery, a repeal, a returned sale, a sale-back, a transfer
// delivery, its repeal and a transfer receipt). The grid shows the source
// order's lines ("OrdRefID" of the read's parameters) with the quantity
// ordered, the quantity delivered so far and a quantity of its own
// ("dvQnt", with its note "dvNote"), which is what the order's lines are
// written with: the source lines, their numbers and serials, the delivered
// quantity and note in place of the ordered ones. The grid offers only the
// source's lines: none is added, none deleted but by force.
//
// A new document ("NewDeliver" of the parameters true) proposes what is
// open of each line; a stored one shows its own quantities, prices and
// notes ("viewOrgOrders"). A line served in full is locked in a new
// document and shows in ordDeliverGrids::FullColor. Amounts follow the
// delivered quantity: pre-total, the discount and increment of their rates,
// pre-tax, and the line's taxes on it when the kind computes taxes.

#include "modules/orders/controls/ordGridsQuotations.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include "platform/toolkit/tkTypes.h"

#include <memory>
#include <string>
#include <vector>

class TVouWriter;

namespace ordDeliverGrids {
// The colour of a line the source has delivered in full.
inline constexpr TColor FullColor = tkGraphics::RGB(250, 240, 230);
// The errors of a save.
inline constexpr const char* MsgNoQuantity =
    "\xD9\x84\xD9\x85 \xD9\x8A\xD8\xAA\xD9\x85 \xD8\xAA\xD8\xAD\xD8\xAF\xD9\x8A\xD8\xAF \xD8\xA7\xD9\x8A "
    "\xD9\x82\xD9\x8A\xD9\x85\xD8\xA9"; // "لم يتم تحديد اي قيمة"
} // namespace ordDeliverGrids

class TordDeliverGrid : public TordQuotationsGrid {
public:
    std::string ClassName() const override { return "TordDeliverGrid"; }

    TprmDBCurrencyColumn* dvTotalCol = nullptr; // what the source line has delivered so far
    TprmDBQntColumn* dvQntCol = nullptr;        // what this order delivers of it
    TprmDBStringColumn* dvNoteCol = nullptr;    // this order's note of the line

    void ClearData() override;
    // The row's delivered quantity; 0 without a cell.
    Currency RowQnt(Integer vRow) const override;
    // What this order may take of the row's source line: what was ordered
    // and not yet served, this order's stored quantity counted as open.
    virtual Currency RowRemainder(Integer vRow) const;

protected:
    // The delivered quantity, note and lock of the active row (the read's
    // row in vCommand, its material context vData).
    virtual void DoReaddvQnt(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                             TkvcSQLCommand& vCommand);
    // The pre-total, discount, increment, pre-tax, taxes and total of the
    // active row from its delivered quantity.
    void RecalcDelivered();
    // The kind delivers no services and vData is one.
    bool ServiceNotDelivered(const TMatData* vData);
    // The read is of a new document.
    static bool NewDeliver(const std::shared_ptr<IMiscParams>& vParams);

    bool DoUseBonus() override { return false; }
    bool DoGetAllowEmptyQnt() override { return true; }
    bool DoCheckDiscountRate() override { return false; }
    bool DoGetUseApplyPrice() override { return false; }
    bool DscColsReadOnly() override;
    void SetUpdateState(bool Updating) override;
    bool CanEdit(Integer Row, Integer Col) override;
    void DoRowChanged(Integer OldRow, Integer NewRow) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoInitPostValidators() override;
    void ActiveToBand(TBtmBand& vBand) override;
    void DoInitColumns() override;
    void DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                       TkvcSQLCommand& vCommand) override;
    Int64 DoGetReadID(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoGatherOrdSQL(TSQLGather& vGather, Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

    // Marks the active row when its line is delivered in full: locked when
    // vLock, unlocked otherwise, in FullColor either way.
    void MarkFullLine(bool vLock);
    // The serials column on the current row's material.
    void BindSerials();
    // This order's stored quantity of row vRow as it was read (0 for a new
    // document or a row not read).
    Currency RowOwnQnt(Integer vRow) const;

private:
    // The stored quantity of each row read, by row.
    std::vector<Currency> FOwnQnt;
};

// A sale-back and a returned sale propose what was delivered, which is what
// may come back; the returned sale leaves the rows' lock and colour alone.
class TordSaleBackGrid : public TordDeliverGrid {
public:
    std::string ClassName() const override { return "TordSaleBackGrid"; }
    // What was delivered and not yet taken back, this order's part counted
    // as not taken back.
    Currency RowRemainder(Integer vRow) const override;

protected:
    void DoReaddvQnt(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                     TkvcSQLCommand& vCommand) override;
    // Steps shared with the returned sale: the proposal (new) or the stored
    // values.
    void ReadReturned(const std::shared_ptr<IMiscParams>& vParams, TMatData& vData, TkvcSQLCommand& vCommand);
};

class TordRetSaleGrid : public TordSaleBackGrid {
public:
    std::string ClassName() const override { return "TordRetSaleGrid"; }
    // What was delivered: a returned sale leaves the delivered total alone.
    Currency RowRemainder(Integer vRow) const override;

protected:
    void DoReaddvQnt(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                     TkvcSQLCommand& vCommand) override;
};

class TordRepealGrid : public TordDeliverGrid {
public:
    std::string ClassName() const override { return "TordRepealGrid"; }
};

// A transfer delivery: re-priced, its price and pre-total editable, and a
// new one priced with the kind's price list when read.
class TordTransDeliverGrid : public TordDeliverGrid {
public:
    std::string ClassName() const override { return "TordTransDeliverGrid"; }

protected:
    bool DoGetUseApplyPrice() override { return true; }
    void DoInitColumns() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};

// The repeal of a transfer delivery takes back: its lines are credit lines.
class TordTransDeliverRepealGrid : public TordDeliverGrid {
public:
    std::string ClassName() const override { return "TordTransDeliverRepealGrid"; }

protected:
    Integer BtmDirection() override { return -1; }
};

// A transfer receipt: credit lines; a kind converting materials notes each
// converted line's target material first ("[name]" before the note) in a
// new receipt.
class TordTransReceiptGrid : public TordDeliverGrid {
public:
    std::string ClassName() const override { return "TordTransReceiptGrid"; }

    // The voucher lines of receipt vID with header vInfo added to vWriter:
    // T = the sum of delivered quantity x price over the rows. With branch,
    // target branch, account and materials account, two faces through the
    // branches' current accounts ("BrnAccCurrent"); with only the account
    // and the materials account two lines; nothing otherwise or for T 0.
    void ProcessVoucher(Int64 vID, const TBilInfo& vInfo, TVouWriter& vWriter);

protected:
    Integer BtmDirection() override { return -1; }
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};
