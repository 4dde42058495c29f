#pragma once

// The reconciliation and settlement grids (part of the unit vqaGrids).
//
// TvqaAccProcsGrid lists the reconciliation records ("AccProcs") of the
// accounts the user's departments reach, filtered by a text the account's
// name contains; it opens the reconciliation editor (EditAccProc) for a new
// record or the current one and re-reads after OK, deletes the ticked
// records in one transaction, and opens an account's card from the row
// indicator.
//
// TAccReconcilementItemsGrid holds the lines of a settlement: open voucher
// lines (a TCustomVouItemList) moved into another currency (TAccrItemsGrid)
// or another branch (TAcbnItemsGrid). Each row carries its source line in
// its Tag (voucher id) and Number (line number). Saving writes the ticked
// rows to "AcrcItems" and the settlement's voucher in the data grid's one
// transaction, on every save (ForceWriteGrid):
//
// - every value reaches the database bound (the lines in one multi-row
//   insert per thousand rows), never as SQL text;
// - the two legs of a currency settlement line share one base amount, the
//   first leg's rounded to money, so that rounding never unbalances the
//   voucher;
// - a rate is recomputed only from a divisor that is not 0; rows whose rate
//   is 0 or whose target debit equals their credit are refused at save
//   with their row number, as is a branch without a current account.
//
// Main thread only; every statement runs on the grid's transaction (the ERP
// session's).

#include "modules/accounting/agent/vqaClassesCurDiff.h"
#include "modules/accounting/agent/vqaClassesWriter.h"
#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaGrids.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/grids/prmColumns.h"

#include "platform/rtl/rtlCurrency.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vqaGridsReconcile {

inline constexpr std::string_view MsgEmptyEqu = "accounts->msgEmptyEqu";
inline constexpr std::string_view MsgEmptyValue = "accounts->msgEmptyValue";
inline constexpr std::string_view MsgNoCurrentAccount = "لم يتم تحديد الحساب الجاري للفرع";
inline constexpr const char* AccountsCardSeed = "AccountsCard";
// Rows of one insert statement of "AcrcItems" (23 bound values each).
inline constexpr Integer InsertChunk = 1000;

// The rate that carries a local value over a converted amount:
// (vLocalDebit - vLocalCredit) / (vToDebit - vToCredit); vKeep when the
// converted amounts cancel out.
double CarryRate(double vLocalDebit, double vLocalCredit, Currency vToDebit, Currency vToCredit, double vKeep);

} // namespace vqaGridsReconcile

// ---------------------------------------------------------------- reconciliation records

class TvqaAccProcsGrid : public TvqaGrid {
public:
    TvqaAccProcsGrid();
    ~TvqaAccProcsGrid() override;
    std::string ClassName() const override { return "TvqaAccProcsGrid"; }

    // Every record (of the filter), read again.
    void ReadData();
    const std::string& FilterName() const { return FFilterName; }
    // Another text is kept and the records read again; the same one does nothing.
    void SetFilterName(const std::string& Value);
    // Only the records of that account (0: of every account); another
    // account is kept and the records read again.
    Integer Account() const { return FAccount; }
    void SetAccount(Integer Value);
    // Whether EditSelected (and so a double click) opens the editor: a
    // screen sets it from the user's right to update.
    bool AllowEdit() const { return FAllowEdit; }
    void SetAllowEdit(bool Value) { FAllowEdit = Value; }
    // Deletes the ticked records in one transaction, then reads again.
    void DeleteSelected();
    // The editor on the current row's record; read again after OK.
    void EditSelected();
    // The editor on a new record of vAccount (0: the user chooses); read again after OK.
    void NewAccProc(Integer vAccount);

    TprmSelectColumn* CheckedCol = nullptr;
    TprmDataColumn* AccountCol = nullptr;
    TprmDataColumn* BranchCol = nullptr;
    TprmDataColumn* CurCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TprmStringColumn* DocCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;
    TprmCurrencyColumn* DebitCol = nullptr;
    TprmCurrencyColumn* CreditCol = nullptr;
    TprmCurrencyColumn* BalanceCol = nullptr;

    void DblClick() override;

protected:
    void CreateColumns() override;
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;

private:
    std::string FFilterName;
    Integer FAccount = 0;
    bool FAllowEdit = true;
};

// ---------------------------------------------------------------- settlement lines

class TAccReconcilementItemsGrid : public TvqaDBGrid {
public:
    TAccReconcilementItemsGrid();
    ~TAccReconcilementItemsGrid() override;
    std::string ClassName() const override { return "TAccReconcilementItemsGrid"; }

    // Writes the settlement's voucher (vParams: "Muniment", "Journal",
    // "AccrDate", "AccrDoc", "AccrNote", "AccrBranch") over the one written
    // before for the settlement; the end of every save of the lines.
    void WriteVoucher(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);
    // The row whose source line number is vNumber becomes the active one.
    void GoToNumber(Integer vNumber);
    bool RowTicked(Integer vRow) const;

    TprmDBSelectColumn* SelectCol = nullptr;
    TvqaAccountCol* AccountCol = nullptr;
    TprmDBDataColumn* MunimentCol = nullptr;
    TprmDBDateColumn* DateCol = nullptr;
    TvqaDealerCol* AccDealerCol = nullptr;
    TvqaSubAccountCol* SubAccountCol = nullptr;
    TvqaBranchCol* FromBranchCol = nullptr;
    TvqaItmCurrCol* FromCurrCol = nullptr;
    TprmDBDoubleColumn* FromEquCol = nullptr;
    TprmDBCurrencyColumn* FromDebitCol = nullptr;
    TprmDBCurrencyColumn* FromCreditCol = nullptr;
    TprmDBStringColumn* FromDocCol = nullptr;
    TprmDBStringColumn* FromNoteCol = nullptr;
    TprmDBDoubleColumn* LocalDebitCol = nullptr;
    TprmDBDoubleColumn* LocalCreditCol = nullptr;
    TvqaBranchCol* ToBranchCol = nullptr;
    TvqaItmCurrCol* ToCurrCol = nullptr;
    TprmDBDoubleColumn* ToEquCol = nullptr;
    TprmDBCurrencyColumn* ToDebitCol = nullptr;
    TprmDBCurrencyColumn* ToCreditCol = nullptr;
    TprmDBStringColumn* DocCol = nullptr;
    TprmDBStringColumn* NoteCol = nullptr;

protected:
    bool CanEdit(Integer Row, Integer Col) override;
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    bool CanReadData(Int64 vID) override { return vID != 0; }
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool ForceWriteGrid() override { return true; }
    void DoInitPostValidators() override;
    void DoInitDBInfo() override;
    // Adds the lines of the ticked rows; nothing in the base.
    virtual void DoWriteVoucher(Int64 /*vID*/, TVouWriter& /*vWriter*/,
                                const std::shared_ptr<IMiscParams>& /*vParams*/) {}

    TAccAgent* Agent() const;
    // The base currency's id (0 without an agent).
    Integer BaseCurID() const;
    // Whether the active row's target currency is not the base currency.
    bool IsForeign(Integer vRow) const;
    // The first non-empty of the row's own and its source line's text.
    std::string RowDoc() const;
    std::string RowNote() const;
    // Names by id of a table's elements (for the rows a list loads).
    std::string CurName(Integer vCur);
    // The active row from one open line; the "to" columns left to the caller.
    void LoadItem(const TVouItemData& vItem, const TKeyArray& vKinds);
    void LoadKinds(TKeyArray& vKinds);

    // Set while the grid writes cells itself: no cell rule then.
    bool FLock = false;

private:
    TCurInfArray FCurrencies;
    bool FCurrenciesLoaded = false;
};

// Into another currency: the target currency is the account's own.
class TAccrItemsGrid : public TAccReconcilementItemsGrid {
public:
    std::string ClassName() const override { return "TAccrItemsGrid"; }
    // The rows replaced by the open lines of the list, each converted into
    // its target currency at the target's rate on the line's day.
    void LoadList(const TAccrItmList& vList);

protected:
    void DoInitDBInfo() override;
    void DoWriteVoucher(Int64 vID, TVouWriter& vWriter, const std::shared_ptr<IMiscParams>& vParams) override;
};

// Into another branch: the target branch is the account's own.
class TAcbnItemsGrid : public TAccReconcilementItemsGrid {
public:
    std::string ClassName() const override { return "TAcbnItemsGrid"; }
    // The rows replaced by the open lines of the list, each moved whole.
    void LoadList(const TAcbnItmList& vList);
    // The branch's current account; 0 when it has none.
    Integer CurrentAccount(Integer vBranch);

protected:
    void DoInitDBInfo() override;
    void DoInitPostValidators() override;
    void DoWriteVoucher(Int64 vID, TVouWriter& vWriter, const std::shared_ptr<IMiscParams>& vParams) override;

private:
    void LoadBranches();
    std::map<Integer, Integer> FCurrentAccounts;
    bool FBranchesLoaded = false;
};
