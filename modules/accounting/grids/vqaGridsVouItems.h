#pragma once

// The voucher lines grid (unit vqaGrids): the lines editor of the accounting
// vouchers. Each row is one line of table "VouItems": an account, optionally
// a branch, sub-account, batch and dealer, a currency and its rate, a debit
// or a credit in that currency, the same amount in the base currency, a
// date, a document, a note, and the descriptor values of the voucher kind.
//
// While the user types, the grid keeps currency amount x rate = base amount
// (rounded to four decimals, halves to even), one side per line; it fills a
// line from its account's card; the complete key actions balance the voucher
// on the current row. Before the save it checks every line and that the
// lines balance in base currency for each date and each branch they use. It
// writes the lines with the base amounts it shows and checked (so stored
// lines sum to the voucher's totals), numbered from 0, their descriptor
// values in "DscData"; a save first deletes the voucher's stored lines and
// their descriptor values, in the same transaction.
//
// Voucher models: SaveToModel keeps the lines in a TVouModel; LoadFromModel
// reads a model's lines back through the lines query, from a temporary table
// made under a savepoint that is rolled back, so neither the table nor a
// failed step outlives the call, and the caller's transaction stays usable.
//
// Main thread only; everything runs on the ERP session's transaction
// (nested by count: a write inside the form's save joins it).

#include "modules/accounting/controls/vqaGrids.h"

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/agent/vqaClassesParsers.h"

#include "framework/params/pmpClassesBalance.h"

#include <memory>
#include <string>
#include <vector>

// The base balance of one date or one branch of a voucher's lines.
struct TBandCheckInfo {
    Currency Value;
    TDateTime Date;
    Integer Branch = 0;
};
using TBandCheckArr = std::vector<TBandCheckInfo>;

class TvqaVouItemsGrid : public TvqaDscDBGrid {
public:
    TvqaVouItemsGrid();
    ~TvqaVouItemsGrid() override;
    std::string ClassName() const override { return "TvqaVouItemsGrid"; }

    // The columns, in their order (made by the data binding).
    TprmCustomColumn* CurDebitCol = nullptr;
    TprmCustomColumn* CurCreditCol = nullptr;
    TvqaItmAccountCol* AccountCol = nullptr;
    TvqaItmBranchCol* BranchCol = nullptr;
    TvqaSubAccountCol* SubAccountCol = nullptr;
    TvqaBatchesCol* BatchCol = nullptr;
    TvqaDealerCol* AccDealerCol = nullptr;
    TprmCustomColumn* DateCol = nullptr;
    TprmCustomColumn* DocCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;
    TvqaItmCurrCol* CurrCol = nullptr;
    TprmCustomColumn* EquCol = nullptr;
    TprmCustomColumn* DebitCol = nullptr;
    TprmCustomColumn* CreditCol = nullptr;

    // Where the voucher context is read when the grid sits on no data form
    // (a dialog, a test): "VouDate", "CurID", "CurName", "CurEqu",
    // "VouAccount", "VouBranch", "Journal", "VouAccDealer".
    std::shared_ptr<IMiscParams> ContextParams;
    // The context: the data form's gathered parameters, else ContextParams.
    TVouInfo VouInfo();

    // The grid's document kind when it is a voucher kind; nullptr otherwise.
    TVoucherMuniment* VouMunItem();
    // The base debit and credit of the lines on the voucher's own account.
    TBalance VouAccountDebitCredit();
    // The totals of the base debit and credit columns.
    Currency TotalDebit() const;
    Currency TotalCredit() const;
    // The number of non-empty rows.
    Integer EditedCount() const;

    // The model's lines replaced by the non-empty rows (no batch, no descriptors).
    void SaveToModel(TVouModel& vModel);
    // The rows replaced by the model's lines, read as stored lines are.
    void LoadFromModel(const TVouModel& vModel);

    void ClearData() override { TprmDBGrid::ClearData(); }

    // The seed a click on the row indicator runs with the row's account.
    static constexpr const char* AccountsCardSeed = "AccountsCard";

protected:
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoLoComplete() override;
    void DoHiComplete() override;
    void DoCloseEdit(TprmCustomColumn* Column, bool Accept, TGridMove Move) override;
    void DoActiveRowChanged() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool ForceWriteGrid() override { return true; }
    // The stored lines of the voucher and their descriptor values.
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoInitPostValidators() override;
    void DoInitDBInfo() override;

    virtual void InitPostDateValidators(const TBandCheckArr& vDates);
    virtual void InitPostBranchValidators(const TBandCheckArr& vBranches);
    // The active row as a line.
    virtual TItmBand ActiveBand();
    virtual void DoReadBand(TkvcSQLCommand& /*vCommand*/) {}
    // Adds the line vBand as line vNumber of face vFace to the write under
    // way (DoWriteGrid sends them all in one statement at its end); vCommand,
    // the write's lines command, is not run.
    virtual void PostBand(TkvcSQLCommand& vCommand, const TItmBand& vBand, Integer vNumber, Integer vFace);
    virtual void WriteBand(TkvcSQLCommand& vLines, TkvcSQLCommand& vDescriptors, TItmBand& vBand,
                           const TVouInfo& vInfo, Integer& vNumber, Integer& vFace);

    // CurArr, loaded on first need.
    void EnsureCurArr();
    // The row's currency and rate become the voucher's while it has none.
    void CurrencyOfEmptyLine(const TVouInfo& vInfo);
    bool RowIsEmpty(Integer vRow) const;

private:
    // The lines of the write under way, collected by PostBand.
    struct TWrittenLines;
    TWrittenLines* FWritten = nullptr;

    // Currency to base on the active row.
    void Recompute();
    // Base to currency and rate on the active row.
    void Derive();
    void AccountChanged();
    TAccAgent* Agent() const;
    TVouInfo ReadVouInfo(const std::shared_ptr<IMiscParams>& vParams) const;
};
