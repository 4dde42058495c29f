#pragma once

// The installment lines grid (part of the unit vqaGrids).
//
// An installment document divides an amount owed by (or to) an account into
// dated installments. TvqaInstItemsGrid makes the schedule from a plan
// (MakeInstallments), lets the user adjust amounts and dates, shows for a
// saved document what is still open of each installment, and on save writes
// each installment as a row of "InstItems" (the database gives every row a
// journal of its own) with one two-line voucher per installment on that
// journal: debit the account and credit the broker for a debit plan, the
// reverse for a credit plan. An installment falling after today is written
// on hold and released on its date.
//
// The schedule never holds a negative installment: when rounding up leaves
// nothing for the later installments the schedule ends there. The first
// payment keeps its mark (IntmIsPay), in the row's number while on screen.
//
// Saving again replaces the document's installments: in the same
// transaction the earlier installments' vouchers and journals are deleted
// with their rows. Once any installment was paid (a payment or a voucher of
// another document on its journal) the save is refused before anything is
// deleted, with MsgInstItemsPaid.
//
// Main thread only; every statement runs on the grid's transaction (the ERP
// session's, nested by count inside the document form's save).

#include "modules/accounting/controls/vqaGrids.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TInstallmentMuniment;

// One installment of a schedule.
struct TInstItem {
    Currency Value;
    bool IsPay = false; // the first payment
    TDateTime Date;
};
using TInstItemArr = std::vector<TInstItem>;

namespace vqaGridsInstallments {

// The refusal of a save that would replace paid installments.
inline constexpr std::string_view MsgInstItemsPaid = "accounts->msgInstItemsPaid";
// The refusal of a plan with neither a payment value nor a payment count.
inline constexpr std::string_view MsgNoPays = "accounts->msgInstNoPays";
// The word of every installment's note.
inline constexpr const char* DueWord = "استحقاق";
// The voucher line kind of an installment.
inline constexpr Integer InstItemKind = 10;

// The plan's installments in order: the first payment (when there is one),
// then the regular ones, every Count periods from PayStartDate (a day past
// the end of a month becomes its last day), each the plan's InstValue
// rounded up to RoundFactor, the last one whatever remains. An installment
// is never more than what remains, and the schedule ends when nothing does.
// Raises MsgNoPays (translated) for a plan with neither PayValue nor PayCount.
TInstItemArr MakeSchedule(const TvqaInstWay& vPlan);

// v rounded up (away from zero) to a multiple of vFactor; v for a factor of 0.
Currency RoundUp(Currency vValue, Currency vFactor);

} // namespace vqaGridsInstallments

class TvqaInstItemsGrid : public TvqaDBGrid {
public:
    TvqaInstItemsGrid();
    ~TvqaInstItemsGrid() override;
    std::string ClassName() const override { return "TvqaInstItemsGrid"; }

    // The signed plan total: above 0 a debit plan, below 0 a credit plan.
    Currency Value() const { return FValue; }

    // The rows replaced by the plan's schedule; the grid is left modified.
    void MakeInstallments(const TvqaInstWay& vPlan);

    // The totals of the currency debit and credit columns.
    Currency TotalCurDebit() const;
    Currency TotalCurCredit() const;
    // Whether row vRow is the first payment.
    bool RowIsPay(Integer vRow) const;

    TprmDBCurrencyColumn* CurDebitCol = nullptr;
    TprmDBCurrencyColumn* CurCreditCol = nullptr;
    TvqaItmAccountCol* AccountCol = nullptr;
    TprmDBDateColumn* DateCol = nullptr;
    TvqaItmCurrCol* CurrCol = nullptr;
    TprmDBDoubleColumn* EquCol = nullptr;
    TprmDBCurrencyColumn* DebitCol = nullptr;
    TprmDBCurrencyColumn* CreditCol = nullptr;
    TprmDBCurrencyColumn* RemainCol = nullptr;
    // Never made: the installments' notes are written by the grid itself.
    TprmCustomColumn* NoteCol = nullptr;

protected:
    // The vouchers of the row's journal (a row read from storage).
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    // The current row takes what makes the rows total the plan's value.
    void DoLoComplete() override;
    bool CanReadData(Int64 vID) override { return vID != 0; }
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool ForceWriteGrid() override { return true; }
    // Refuses paid installments; then deletes the stored installments with
    // their vouchers and journals.
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoInitDBInfo() override;

private:
    // The editable side follows the sign of FValue.
    void UpdateSides();
    // Base debit and credit from the active row's currency amounts and rate.
    void Recompute();
    TkvcSQLTransaction& Transaction(const char* vVerb);

    Currency FValue;
    // Set while the grid writes cells itself (no cell rule then).
    bool FLock = false;
};
