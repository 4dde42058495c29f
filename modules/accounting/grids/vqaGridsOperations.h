#pragma once

// The account operations' grids (unit vqaGrids).
//
// TApvuItemsGrid holds the lines of an operation voucher ("ApvuItems"): each
// line applies an operation (its own, else the header's AccOperation) to an
// account with an amount in the line's currency. While the user types it
// keeps currency amount x rate = base amount, as the voucher lines grid does;
// the base amounts are shown, never stored. Before the save it checks every
// line against its operation's flags. It writes the lines numbered from 0
// with their descriptor values in "DscData", then one accounting voucher
// built from the operations' templates (WriteVoucher). A save first deletes
// the voucher's stored lines and their descriptor values, in the same
// transaction. A line's account and sub-account look-ups offer only the
// members of its operation's account group and sub-account group (every
// one when the operation names no group), as the payment entry does; a
// code typed outside the group finds nothing.
//
// TAcopItemsGrid edits the template lines of one operation ("AcopItems"):
// a line has either a percentage or a fixed amount.
// TAcopPaymentsGrid lists, read-only, the operation payments of one day and
// document kind; a user limited to his own work sees only his sessions'.
// TauoGrid edits every user's cash account and currency (user options
// "User.AccCash" and "User.Currency"); it lists users, never categories, and
// writing deletes nothing.
//
// Main thread only; every statement runs on the ERP session's transaction
// with its values bound.

#include "modules/accounting/kinds/vqaClassesOperations.h"
#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaGrids.h"

#include "framework/objects/prmClassesEntities.h"

#include <memory>
#include <string>

// The account of an operation voucher line: its look-up is limited to the
// account group of the active line's operation.
class TApvuAccountCol : public TvqaAccountCol {
public:
    std::string ClassName() const override { return "TApvuAccountCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

// The sub-account of an operation voucher line: its look-up is limited to
// the sub-account group of the active line's operation.
class TApvuSubAccountCol : public TvqaSubAccountCol {
public:
    std::string ClassName() const override { return "TApvuSubAccountCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

class TApvuItemsGrid : public TvqaDscDBGrid {
public:
    TApvuItemsGrid();
    ~TApvuItemsGrid() override;
    std::string ClassName() const override { return "TApvuItemsGrid"; }

    // The header's operation, used by every line that names none.
    Integer AccOperation() const { return FAccOperation; }
    void SetAccOperation(Integer Value) { FAccOperation = Value; }

    // The columns, in their order (made by the data binding).
    TprmCustomColumn* CurDebtCol = nullptr;
    TprmCustomColumn* CurDebitCol = nullptr;
    TprmCustomColumn* CurCreditCol = nullptr;
    TvqaAccOprationCol* AccOperationCol = nullptr;
    TApvuAccountCol* AccountCol = nullptr;
    TvqaDealerCol* AccDealerCol = nullptr;
    TvqaAccountCol* AccOppositeCol = nullptr;
    TApvuSubAccountCol* SubAccountCol = nullptr;
    TvqaItmCurrCol* CurrCol = nullptr;
    TprmCustomColumn* EquCol = nullptr;
    TprmCustomColumn* DocCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;
    TprmCustomColumn* DebitCol = nullptr;
    TprmCustomColumn* CreditCol = nullptr;

    // Where "Muniment", "Journal", "ApvuDate", "ApvuDoc", "ApvuNote" and
    // "ApvuBranch" are read when the grid sits on no data form (a test).
    std::shared_ptr<IMiscParams> ContextParams;

    // The operations the checks and the voucher use; loaded on first need.
    TAccOperations& Operations();
    // The totals of the base debit and credit columns.
    Currency TotalDebit() const;
    Currency TotalCredit() const;
    // The operation of a row: its own, else AccOperation.
    Integer RowOperation(Integer vRow) const;
    // The account group and the sub-account group of the row's operation;
    // 0 each for none, for an unknown operation, or without a session.
    Integer RowAccGroup(Integer vRow);
    Integer RowSbaGroup(Integer vRow);

    // The accounting voucher of operation voucher vID built from the lines'
    // operations (rows whose operation is unknown are skipped): updated in
    // place, inserted, or deleted when no line was registered.
    virtual void WriteVoucher(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);

    static constexpr const char* AccountsCardSeed = "AccountsCard";

protected:
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoCloseEdit(TprmCustomColumn* Column, bool Accept, TGridMove Move) override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool ForceWriteGrid() override { return true; }
    // The stored lines of the voucher and their descriptor values.
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoInitPostValidators() override;
    void DoInitDBInfo() override;

private:
    // Currency to base on the active row.
    void Recompute();
    // Base to currency (or the rate) on the active row.
    void Derive();
    std::shared_ptr<IMiscParams> Context(const std::shared_ptr<IMiscParams>& vParams);
    bool RowIsEmpty(Integer vRow) const;

    Integer FAccOperation = 0;
    std::unique_ptr<TAccOperations> FOperations;
};

class TAcopItemsGrid : public TvqaDBGrid {
public:
    TAcopItemsGrid();
    std::string ClassName() const override { return "TAcopItemsGrid"; }

    TvqaAccountCol* AccountCol = nullptr;
    TvqaAccountCol* AccBenefitCol = nullptr;
    TprmCustomColumn* RateCol = nullptr;
    TprmCustomColumn* ValueCol = nullptr;
    TprmCustomColumn* IsPrintedCol = nullptr;
    TprmCustomColumn* AccUseLocalCol = nullptr;
    TprmCustomColumn* AcbUseLocalCol = nullptr;

protected:
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoInitDBInfo() override;
};

class TAcopPaymentsGrid : public TvqaGrid {
public:
    TAcopPaymentsGrid();
    std::string ClassName() const override { return "TAcopPaymentsGrid"; }

    TprmDataColumn* AccountCol = nullptr;
    TprmDataColumn* AccDealerCol = nullptr;
    TprmDataColumn* SubAccountCol = nullptr;
    TprmDataColumn* OperationCol = nullptr;
    TprmStringColumn* CurCol = nullptr;
    TprmCurrencyColumn* ValueCol = nullptr;
    TprmStringColumn* DocCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;
    TprmStringColumn* UserCol = nullptr;

    // The payments of day vDate (and of kind vMuniment unless 0), newest first.
    virtual void ReadData(TDateTime vDate, Integer vMuniment);
    // The current row's payment id and journal; 0 without a current row.
    Int64 CurrID() const;
    Int64 CurrJur() const;
    // Indexed by operation id (up to the largest one): Hit 1 for an
    // operation with payments, Data their number, Value their total.
    TDataKeyArray BuildOpArray();

    static constexpr const char* OperationsCardSeed = "AccOperationsCard";

protected:
    using TvqaGrid::ReadData;
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void CreateColumns() override;
};

class TauoGrid : public TvqaDBGrid {
public:
    TauoGrid();
    std::string ClassName() const override { return "TauoGrid"; }

    TprmCustomColumn* UserCol = nullptr;
    TvqaAccountCol* AccCashCol = nullptr;
    TvqaCurrencyCol* CurrencyCol = nullptr;

    // Every user's options into the grid; the grid's options into the users'.
    void LoadData();
    void SaveData();

    static constexpr const char* AccCashOption = "User.AccCash";
    static constexpr const char* CurrencyOption = "User.Currency";

protected:
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // Nothing: the options of users left out of the grid stay.
    void DeleteItems(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) override {}
    void DoNeedDeleteItems(Int64 /*vID*/, bool& vNeed) override { vNeed = false; }
    bool CanReadData(Int64 /*vID*/) override { return true; }
    bool CanWriteData(Int64 /*vID*/) override { return true; }
    void DoInitDBInfo() override;
};
