#pragma once

// The hotel's grids (unit htlGrids).
//
// ThtlDueItemsGrid: the unbilled due days of a stay, the ticked ones written
// as the due entries of a due document with their bills; ThtlDuesGrid: the
// booking entries as a read-only list.
//
// ThtlEscortsGrid: the escorts of a booking as a JSON grid document, one
// column per descriptor of the hotel options' escorts group (DcgEscorts),
// in ascending descriptor id, bound "_DSC<id>" and titled with the
// descriptor's name; no columns without a group. The columns are made once,
// when the grid makes its columns, on the session's transaction.

#include "modules/hotel/controls/htlCtrls.h"
#include "modules/hotel/controls/htlDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/model/vqeClasses.h"
#include "core/screens/vqeDBCtrls.h"

#include "framework/params/pmpClassesParams.h"

#include "platform/rtl/rtlCurrency.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ThtlEscortsGrid : public TvqeJsonGrid {
public:
    ~ThtlEscortsGrid() override;
    std::string ClassName() const override { return "ThtlEscortsGrid"; }
    // The descriptor columns by descriptor id (nullptr outside the group).
    const std::vector<TprmCustomColumn*>& DscCols() const { return FDscCols; }

protected:
    void InitDBInfo() override;

    std::unique_ptr<TvqeDescriptorsList> FDscList;
    std::vector<TprmCustomColumn*> FDscCols;
};

// The hotel's data grids bound to a table: the documents module's as it is.
class ThtlDBGrid : public TvqrDBGrid {
public:
    std::string ClassName() const override { return "ThtlDBGrid"; }
};

// The due days of a stay still to be billed, ticked by the user and written
// as the due entries (BokEntries "Due") of a due document (BokDues), whose
// bills the hotel agent then writes. The entries' parent key is the
// document's id in UUID form (htlUtils::DueParent). Only the ticks and the
// discount rates take input.
//
// A document whose dues were billed or cancelled is not written again: the
// write replaces a document's entries, which would drop the billed dues and
// leave their bills behind; such a save raises before anything is deleted.
class ThtlDueItemsGrid : public ThtlDBGrid {
public:
    std::string ClassName() const override { return "ThtlDueItemsGrid"; }

    TprmCustomColumn* CheckedCol = nullptr;
    TprmCustomColumn* DateCol = nullptr;
    TprmCustomColumn* GuestCol = nullptr;
    TprmCustomColumn* AccountCol = nullptr;
    TprmCustomColumn* RoomCol = nullptr;
    TprmCustomColumn* ServiceCol = nullptr;
    TprmCustomColumn* CurCol = nullptr;
    TprmCustomColumn* EquCol = nullptr;
    TprmCustomColumn* DiscountRateCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;
    TprmCustomColumn* PriceCol = nullptr;

    // The unbilled due days of booking "BkstUID" (every booking for "")
    // whose day lies from "BkstFromDate" to "BkstToDate" (either 0: no
    // bound), by day, all ticked.
    void LoadDues(TManagedParams& vParams);
    // What the ticked lines charge in the local currency: each line's price
    // less its discount, times its rate, to four places. The due document
    // stores it as its debit, the sum of what its bills charge.
    Currency Total();
    // The vouchers of the row's bill in the booking's journal (the cursor
    // row for -1); nothing for a row without one.
    void ShowJurVouchers(Integer vRow = -1);
    // The row parameter as text; "" for a row that does not exist.
    std::string RowParam(Integer vRow, const std::string& vName) const;
    // The row parameter as a number; 0 for none.
    Int64 RowParamInt64(Integer vRow, const std::string& vName) const;
    // A due entry of the row's night on no due document, on the grid's
    // transaction, so that the night can be cancelled; its "BkenUID" ("" for
    // a row that does not exist). Nothing is billed.
    std::string WriteNightEntry(Integer vRow);

protected:
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // The base's, then the document's id in UUID form into "BkenParent".
    void DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) override;
    // Refuses a document with billed or cancelled dues, then the base's delete.
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // One due entry per ticked row, then the document's bills.
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool ForceWriteGrid() override { return true; }
    // Opens the row's bill ("BkenRefMuniment", "BkenRefID"); nothing for a
    // row that has none.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;

private:
    // The cells of the active row from a row of viewBesvBokDues (vDues) or
    // of viewBokEntries.
    void FillRow(TkvcSQLCommand& vCmd, bool vDues);
    // The values of row vRow's due entry into the insert's parameters, but
    // for "BkenGuid" and "BkenParent".
    void WriteEntryParams(TkvcSQLCommand& vCommand, Integer vRow);
};

// The older form of the due lines grid: the lines are kept as a JSON grid
// document in the due document's "BkduItems" in place of due entries. The
// eleven columns of ThtlDueItemsGrid (the date a date cell of the due day);
// only the ticked lines are stored, without their tick. A line's discount
// rate must lie from 0 to 100, and, for a user whose discounts the stock
// options limit, not above his rate (a warning or an error as the session
// gives for the user).
class TxxhtlDueItemsGrid : public TvqeJsonGrid {
public:
    TxxhtlDueItemsGrid();
    std::string ClassName() const override { return "TxxhtlDueItemsGrid"; }

    TprmCustomColumn* CheckedCol = nullptr;
    TprmCustomColumn* DateCol = nullptr;
    TprmCustomColumn* GuestCol = nullptr;
    TprmCustomColumn* AccountCol = nullptr;
    TprmCustomColumn* RoomCol = nullptr;
    TprmCustomColumn* ServiceCol = nullptr;
    TprmCustomColumn* CurCol = nullptr;
    TprmCustomColumn* EquCol = nullptr;
    TprmCustomColumn* DiscountRateCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;
    TprmCustomColumn* PriceCol = nullptr;

    // The due days of booking "BkstUID" (every booking for "") whose day
    // lies from "BkstFromDate" to "BkstToDate" (either 0: no bound), with
    // their entries, by day, all ticked.
    void Reload(TManagedParams& vParams);
    // What the ticked lines charge in the local currency, as ThtlDueItemsGrid's.
    Currency Total();
    // The vouchers of the row's entry (by its UID) in the booking's journal;
    // nothing for a row that does not exist.
    void ShowJurVouchers(Integer vRow);
    // The cursor row's.
    void ShowJurVouchers();
    // The row parameter as text; "" for a row that does not exist.
    std::string RowParam(Integer vRow, const std::string& vName) const;

    bool ActiveRowIsEmpty() const override;

protected:
    void CreateColumns() override;
    // The booking of the new cursor row in the information panel.
    void DoRowChanged(Integer OldRow, Integer NewRow) override;
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoInitPostValidators() override;
    bool ExcludeColumn(TprmCustomColumn* vColumn) override { return vColumn == CheckedCol; }
};

// The booking entries, newest first, with their debit, credit and note; read only.
class ThtlDuesGrid : public ThtlDBGrid {
public:
    ThtlDuesGrid();
    std::string ClassName() const override { return "ThtlDuesGrid"; }

    TprmCustomColumn* DateCol = nullptr;
    TprmCustomColumn* DebitCol = nullptr;
    TprmCustomColumn* CreditCol = nullptr;
    TprmCustomColumn* CountCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;

    // Every entry; the parameters are not used.
    void Reload(TManagedParams& vParams);

protected:
    void CreateColumns() override;
};

// The bookings list (the bookings picker's): the bookings with their current
// state, guest, account, room, dates, classes and the journal's balance,
// 120 rows a page as the cursor reaches the "Load More >>>" row. Reload's
// filters: "BkstAccount", "BkstGuest", "BkstRoom" (0 none, -1024 any, -2048
// none set, else that one), "BkstStates" (an array text), "Active" (the
// states in the house), "Backward" (newest first) and "Text" (a part of the
// booking's or group's code, upper-cased, or of the guest's or account's
// name, as typed), every value bound. A row's name is the booking's UID; a
// double click opens the booking.
class ThtlBookingsGrid : public ThtlGrid {
public:
    ThtlBookingsGrid();
    std::string ClassName() const override { return "ThtlBookingsGrid"; }

    // Keeps the filters and loads the first page again.
    void Reload(const TManagedParams& vParams);
    using ThtlGrid::LazyLoad;
    Int64 LazyLoad(Int64 vFirstRow, Int64 vCount) override;

    TprmDataColumn* CodeCol = nullptr;
    TprmDataColumn* GroupCol = nullptr;
    TprmDataColumn* GuestCol = nullptr;
    TprmDataColumn* AccountCol = nullptr;
    TprmDataColumn* RoomCol = nullptr;
    TprmDateColumn* FromDateCol = nullptr;
    TprmDateColumn* ToDateCol = nullptr;
    TprmDataColumn* RomClassCol = nullptr;
    TprmDataColumn* BokClassCol = nullptr;
    TprmDataColumn* NoteCol = nullptr;
    TprmCurrencyColumn* BalanceCol = nullptr;
    TprmDataColumn* StateCol = nullptr;

    // A double click: the host's reaction first, then the booking's view.
    std::function<void()> OnDblClick;
    std::function<void(const std::string&)> OnViewBooking;

    void DblClick() override;

protected:
    void CreateColumns() override;

    TManagedParams FParams;
};

// The entries list (the entries picker's): the booking entries by creation,
// 120 rows a page. Reload's filters: "BokUID" (one booking's), "BkenGuid"
// (one kind), "BkstState" and "BkenState" (applied only when given, 0
// included) and "Text" (a part of the guest's or account's name). A row's
// name is the entry's UID.
class ThtlEntriesGrid : public ThtlGrid {
public:
    ThtlEntriesGrid();
    std::string ClassName() const override { return "ThtlEntriesGrid"; }

    void Reload(const TManagedParams& vParams);
    using ThtlGrid::LazyLoad;
    Int64 LazyLoad(Int64 vFirstRow, Int64 vCount) override;

    TprmDataColumn* GuidCol = nullptr;
    TprmDataColumn* GuestCol = nullptr;
    TprmDataColumn* AccountCol = nullptr;
    TprmDataColumn* RoomCol = nullptr;
    TprmDataColumn* ElementCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TprmDataColumn* NoteCol = nullptr;
    TprmCurrencyColumn* ValueCol = nullptr;
    TprmDataColumn* StateCol = nullptr;
    std::function<void()> OnDblClick;
    void DblClick() override;

protected:
    void CreateColumns() override;

    TManagedParams FParams;
};

// ---- what a stay costs (htlGridsPrices.cpp) ----------------------------------------------------------

// The price contracts with accounts, newest first; an inactive one (cancelled
// or out of its days) in maroon. Reload's filters: "BkcntIsActive" (the
// active ones only) and "Text" (a part of the code, upper-cased, or of the
// account's name, as typed), bound. A row's name is the contract's UID.
class TBokContractsGrid : public ThtlGrid {
public:
    TBokContractsGrid();
    std::string ClassName() const override { return "TBokContractsGrid"; }

    // Keeps the filters, then Reload.
    void UpdateParams(const TManagedParams& vParams);
    void Reload();
    // The cursor row's contract; "" without one.
    std::string Current() const;
    // The contract editor on the cursor row's contract; reloads when it saved.
    void EditCurrent();
    // The editor on a new contract, a copy of the cursor row's (its account,
    // currency, dates and note, no prices) while Ctrl is held; reloads when it saved.
    void NewContract();
    void NewContract(bool vCopy);
    // Asks "msgCancelContract", then cancels the cursor row's contract in a
    // transaction of its own and reloads; false when nothing was cancelled.
    bool CancelCurrent();

    std::function<void()> OnDblClick;
    void DblClick() override {
        ThtlGrid::DblClick();
        if (OnDblClick) OnDblClick();
    }

    TprmDataColumn* CodeCol = nullptr;
    TprmDataColumn* AccountCol = nullptr;
    TprmDataColumn* CurCol = nullptr;
    TprmDateColumn* FromDateCol = nullptr;
    TprmDateColumn* ToDateCol = nullptr;
    TprmDataColumn* NoteCol = nullptr;
    TprmBooleanColumn* IsActiveCol = nullptr;

protected:
    void CreateColumns() override;

    TManagedParams FParams;
};

// The price lines of one contract: every room class with every booking
// class, by room class then booking class, with the contract's price of the
// pair (0 for a new contract). Stored as the contract's grid document
// (cells "RomClass", "BokClass" with the class ids, "Price").
class TBkcntItemsGrid : public TvqeJsonGrid {
public:
    TBkcntItemsGrid();
    std::string ClassName() const override { return "TBkcntItemsGrid"; }
    // The lines of contract vUID ("" for a new one).
    void Load(const std::string& vUID);

    TprmCustomColumn* RomClassCol = nullptr;
    TprmCustomColumn* BokClassCol = nullptr;
    TprmCustomColumn* PriceCol = nullptr;

protected:
    void CreateColumns() override;
};

// Accounts with their benefit account, rate and value, kept as a grid
// document of the booking classes: its columns are made from the fields of
// "BokClasses" ("colAccount" ... titled by the field), so the document names
// its cells "Account", "Benefit" (account ids), "Rate" and "Value".
class TBkcsAccountsGrid : public TvqeJsonGrid {
public:
    std::string ClassName() const override { return "TBkcsAccountsGrid"; }

    TprmCustomColumn* AccountCol = nullptr;
    TprmCustomColumn* AccBenefitCol = nullptr;
    TprmCustomColumn* RateCol = nullptr;
    TprmCustomColumn* ValueCol = nullptr;

protected:
    void InitDBInfo() override;
};

// The price list of one booking class: a line per room class and currency
// with its price and the accounts' price. Changing the class shown first
// saves the one shown: its rows of BokPrices replaced by the lines priced
// (a line of price 0 is not kept), in one transaction.
class ThtlBkprGrid : public ThtlGrid {
public:
    ThtlBkprGrid();
    std::string ClassName() const override { return "ThtlBkprGrid"; }
    Integer BokClass() const { return FBokClass; }
    // Saves the class shown, then shows vValue's lines.
    void SetBokClass(Integer vValue);
    // The lines of the class shown written; nothing for class 0.
    void Save();

    TprmDataColumn* RomClassCol = nullptr;
    TprmDataColumn* CurCol = nullptr;
    TprmDoubleColumn* EquCol = nullptr;
    TprmCurrencyColumn* PriceCol = nullptr;
    TprmCurrencyColumn* AccPriceCol = nullptr;

protected:
    void CreateColumns() override;

private:
    void Load();
    Integer FBokClass = 0;
};

// ---- group bookings (htlGridsGroups.cpp) -------------------------------------------------------------

// A room class picked in a cell (ThtlRomClassesEdit); a booking class (ThtlBokClassesEdit).
class TRomClassesCol : public TvqeLookupColumn<ThtlRomClassesEdit> {
public:
    std::string ClassName() const override { return "TRomClassesCol"; }
};
class TBokClassesCol : public TvqeLookupColumn<ThtlBokClassesEdit> {
public:
    std::string ClassName() const override { return "TBokClassesCol"; }
};

// The group bookings, newest first, each in its state's colour, 120 rows a
// page. Reload's filters: "BkgAccount" (0 none, -1024 any, -2048 none set,
// else that one) and "Text" (a part of the code, upper-cased, or of the
// account's name, as typed), bound. A row's name is the group's UID.
class ThtlBokGroupsGrid : public ThtlGrid {
public:
    ThtlBokGroupsGrid();
    std::string ClassName() const override { return "ThtlBokGroupsGrid"; }

    void Reload(const TManagedParams& vParams);
    void Reload();
    using ThtlGrid::LazyLoad;
    Int64 LazyLoad(Int64 vFirstRow, Int64 vCount) override;
    // The cursor row's group; "" without one.
    std::string Current() const;
    // The group editor on a new group of document kind vMuniment; reloads when it saved.
    void NewBokGroup(Integer vMuniment);
    // The group editor on the cursor row's group; reloads when it saved.
    void UpdateCurrent();
    // A temporary group (state 1) voided after "msgVoidItem": its state -1
    // and an "AppLogs" row "DBAction"/the seed/"Void"; nothing for another state.
    bool VoidCurrent(const std::string& vSeedName);
    // A temporary group's bookings made after "msgCreateBookings": the group
    // turned to 100 and a "Register" for every room of every line, in line
    // order, all in one transaction. A group another session turned first,
    // or whose lines cannot be read, is refused and nothing is written.
    bool CreateCurrentBookings();

    std::function<void()> OnDblClick;
    void DblClick() override {
        ThtlGrid::DblClick();
        if (OnDblClick) OnDblClick();
    }

    TprmDataColumn* CodeCol = nullptr;
    TprmDataColumn* MunimentCol = nullptr;
    TprmDataColumn* AccountCol = nullptr;
    TprmDateColumn* FromDateCol = nullptr;
    TprmDateColumn* ToDateCol = nullptr;
    TprmCurrencyColumn* RomCountCol = nullptr;
    TprmDataColumn* NoteCol = nullptr;
    TprmCurrencyColumn* BalanceCol = nullptr;
    TprmDateColumn* CreateDateCol = nullptr;

protected:
    void CreateColumns() override;

    TManagedParams FParams;
};

// The room lines of a group: how many rooms of which room class and booking
// class at the price the hotel agent looks up for the group's account and
// currency, with the line's total (price × count, a count a whole number).
// Stored as the group's grid document (cells "RomClass", "BokClass" with
// the class ids, "Count", "Price", "Total"). A complete line at price 0
// stops the save with "msgInvalidPrice".
class TBkgItemsGrid : public TvqeJsonGrid {
public:
    TBkgItemsGrid();
    std::string ClassName() const override { return "TBkgItemsGrid"; }

    Integer Acc() const { return FAcc; }
    void SetAcc(Integer vValue);
    Integer Cur() const { return FCur; }
    void SetCur(Integer vValue);
    // Each complete line priced again; nothing while the account or currency is 0.
    void UpdatePrices();
    // The rooms of every line (the counts' sum, its fraction cut).
    Integer RomCount();

    TprmCustomColumn* RomClassCol = nullptr;
    TprmCustomColumn* BokClassCol = nullptr;
    TprmCustomColumn* CountCol = nullptr;
    TprmCustomColumn* PriceCol = nullptr;
    TprmCustomColumn* TotalCol = nullptr;

protected:
    void CreateColumns() override;
    void DoCellChanged(TprmCustomColumn* vColumn, TprmGridCell* vCell) override;
    void DoInitPostValidators() override;

private:
    Currency Price(Integer vRomClass, Integer vBokClass) const;
    void SetTotal();
    Integer FAcc = 0;
    Integer FCur = 0;
};
