#pragma once

// The lines grid of the settlement of dues (part of the unit vqaGrids).
//
// TvqaPayItemsGrid settles, in one document, the balances of many accounts
// against one main account. Each row names an account, its balance and its
// available balance (held amounts left out) in the document's currency, and
// the amount settled. The row's side is kept in the row's tag: 1 when the
// available balance is a debit (the account pays), -1 when it is a credit
// (the account is paid), 0 when there is none; the row is tinted green or
// red by its side.
//
// Writing (inside the document form's transaction, after the framework has
// deleted the stored lines): one "AccpItems" row per checked row with a
// value, and one voucher through TVouWriter holding, per row with a side,
// the pair of lines between the row's account and the main account. The
// voucher's base amounts follow the row's implied rate, the stored line's
// AptmDebit/AptmCredit the document rate. No written row deletes the
// document's voucher.
//
// Reading gives back each stored row checked and with the side its
// amounts were written on (AptmCurDebit: 1, AptmCurCredit: -1), so that a
// stored document saved again unchanged writes the same lines and voucher.
//
// Main thread only.

#include "modules/accounting/agent/vqaClassesCurDiff.h"
#include "modules/accounting/controls/vqaGrids.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include <memory>
#include <string>
#include <string_view>

class TAccBuffer;
class TAccPayMuniment;

namespace vqaGridsPayments {

// The refusal of a document that settles nothing.
inline constexpr std::string_view MsgNoValue = "لم يتم تحديد اي قيمة";

// The tints of the sides: red and green lightened by 240.
TColor SideColor(Integer vSide);

} // namespace vqaGridsPayments

class TvqaPayItemsGrid : public TvqaDBGrid {
public:
    TvqaPayItemsGrid();
    ~TvqaPayItemsGrid() override;
    std::string ClassName() const override { return "TvqaPayItemsGrid"; }

    // The grid's kind as a settlement kind; nullptr for another kind or none.
    TAccPayMuniment* AccPayMun();
    Integer Branch() const { return FBranch; }
    void SetBranch(Integer Value) { FBranch = Value; }
    const TCurrencyInfo& DefCur() const { return FDefCur; }

    // Every account of the selection of vParent with lines, in the order of
    // the balance look-up, unchecked, with its code and name and balances.
    void Fill(Integer vParent);
    // Checks (unchecks) every non-empty row.
    void SetChecked(bool Value);
    // Whether a cached account is to be settled under the kind's filter.
    bool Accepted(const TAccBuffer& vBuffer);
    // The balances of the item into the active row, its side and colour.
    void LoadActiveFromBuffer(const TCurBalanceItem& vItem);

    // The side of a row (its tag): 1, -1 or 0.
    Integer RowSide(Integer vRow) const;
    bool RowChecked(Integer vRow) const;

    TprmDBSelectColumn* CheckedCol = nullptr;
    TvqaAccountCol* AccCol = nullptr;
    TprmDBCurrencyColumn* DebitBalanceCol = nullptr;
    TprmDBCurrencyColumn* CreditBalanceCol = nullptr;
    TprmDBCurrencyColumn* DebitAvailableBalanceCol = nullptr;
    TprmDBCurrencyColumn* CreditAvailableBalanceCol = nullptr;
    TprmDBDoubleColumn* EquCol = nullptr;
    TprmDBCurrencyColumn* ValueCol = nullptr;
    TprmDBStringColumn* DocCol = nullptr;
    TprmDBStringColumn* NoteCol = nullptr;

protected:
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    bool CanReadData(Int64 /*vID*/) override { return true; }
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool ForceWriteGrid() override { return true; }
    void DoInitPostValidators() override;
    void DoInitDBInfo() override;
    void DoMunimentChanged() override;

private:
    TAccAgent* Agent() const;
    // The first non-zero of the active row's debit and credit available.
    Currency ActiveAvailable() const;
    void SetActiveSide(Integer vSide);

    TCurrencyInfo FDefCur;
    Integer FBranch = 0;
    // Set while the grid writes a cell itself (no cell rule then).
    bool FLock = false;
};
