#pragma once

// The early repayment of installments and the release of held vouchers
// (part of the unit vqaGrids). Neither grid stores rows of its own: each
// reads lines from the installment and voucher tables, lets the user tick
// some of them, and on writing acts on the ticked lines; writing deletes and
// inserts no row of its bound table.
//
// TvqaInstRepaymentsGrid lists the unpaid installments of one account under
// one installment kind from a date on, with what was paid on each (the
// account's lines on the installment's date in the plan's journal, on the
// other side). Writing posts, per plan journal with ticked values, one
// voucher of the early maturity and payment of their total, and one voucher
// per installment paid, dated on the installment's own date in the plan's
// journal, so that the next reading counts it as paid.
//
// TvqaHoldItemsGrid lists the held voucher lines of one account (through the
// ledger builder) and on writing releases the hold of every ticked line's
// voucher, once per ticked line, showing its progress on the shared gauge.
//
// Main thread only; every statement runs on the grid's transaction (the ERP
// session's), which the framework rolls back when a write fails.

#include "modules/accounting/controls/vqaGrids.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <memory>
#include <string>
#include <vector>

class TInstallmentMuniment;

namespace vqaGridsRepayments {

// The notes of the vouchers a repayment writes (translated when written).
inline constexpr const char* NoteAdvanceDue = "استحقاق اقساط مقدما";
inline constexpr const char* NoteAdvancePay = "تسديد اقساط مقدما";
inline constexpr const char* NoteRepayment = "تسديد الاقساط";
inline constexpr const char* NoteRepaid = "تسديد";
// The account text of a line whose voucher names several accounts.
inline constexpr const char* NoteManyAccounts = "المذكورين";

} // namespace vqaGridsRepayments

class TvqaInstRepaymentsGrid : public TvqaDBGrid {
public:
    TvqaInstRepaymentsGrid();
    ~TvqaInstRepaymentsGrid() override;
    std::string ClassName() const override { return "TvqaInstRepaymentsGrid"; }

    // The total of the value column: what is being paid.
    Currency TotalValue() const;
    // What is left to pay on row vRow: debit - paid for a debit installment,
    // paid - credit for a credit one (negative then).
    Currency Remainder(Integer vRow) const;
    // The plan journal of row vRow.
    Int64 RowJournal(Integer vRow) const;

    TprmDBSelectColumn* CheckedCol = nullptr;
    TprmDBDateColumn* DateCol = nullptr;
    TprmDBCurrencyColumn* DebitCol = nullptr;
    TprmDBCurrencyColumn* CreditCol = nullptr;
    TprmDBDataColumn* MunimentCol = nullptr;
    TprmDBStringColumn* NoteCol = nullptr;
    TprmDBCurrencyColumn* PayCol = nullptr;
    TprmDBCurrencyColumn* ValueCol = nullptr;

protected:
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    bool CanReadData(Int64 vID) override { return vID != 0; }
    // vID: the account; the parameters "Muniment" and "Date" (0: no date limit).
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // vID: the account.
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool ForceWriteGrid() override { return true; }
    // The stored installments are never the grid's to delete.
    void DoNeedDeleteItems(Int64 /*vID*/, bool& vNeed) override { vNeed = false; }
    void DoInitDBInfo() override;

private:
    TkvcSQLTransaction& Transaction(const char* vVerb);
    // The installment kind vID of the session; raises for another kind.
    const TInstallmentMuniment& InstKind(Integer vID) const;
    // Set while the grid writes cells itself (no cell rule then).
    bool FLock = false;
};

class TvqaHoldItemsGrid : public TvqaDBGrid {
public:
    TvqaHoldItemsGrid();
    ~TvqaHoldItemsGrid() override;
    std::string ClassName() const override { return "TvqaHoldItemsGrid"; }

    // The same rows as the reading by the ledger builder, by one select over
    // the account's selection (the account and those under it), every row
    // ticked. The parameters "Muniment" and "Date" (a first date), 0 for none.
    void DoReadGrid1(Integer vAccount, const std::shared_ptr<IMiscParams>& vParams);

    // The voucher of row vRow (its tag) and its journal.
    Int64 RowVoucher(Integer vRow) const;
    Int64 RowJournal(Integer vRow) const;
    bool RowChecked(Integer vRow) const;

    TprmDBSelectColumn* CheckedCol = nullptr;
    TprmDBDateColumn* DateCol = nullptr;
    TprmDBDataColumn* AccCol = nullptr;
    TprmDBDataColumn* MunimentCol = nullptr;
    TprmDBCurrencyColumn* DebitCol = nullptr;
    TprmDBCurrencyColumn* CreditCol = nullptr;
    TprmDBStringColumn* NoteCol = nullptr;
    TprmDBCurrencyColumn* ValueCol = nullptr;

protected:
    // The journal's vouchers ("ViewJurVoucher").
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    bool CanReadData(Int64 /*vID*/) override { return true; }
    // vID: the account; the parameters "Muniment" and "ToDate" go on to the
    // ledger builder, held vouchers only.
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // Releases the voucher of every ticked row.
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool CanWriteData(Int64 /*vID*/) override { return true; }
    bool ForceWriteGrid() override { return true; }
    void DoNeedDeleteItems(Int64 /*vID*/, bool& vNeed) override { vNeed = false; }
    void DoInitDBInfo() override;

private:
    // The journal of each row (64-bit, so not in the row's 32-bit number).
    std::vector<Int64> FJournals;
    bool FLock = false;
};
