#pragma once

// The balance comparison (part of the unit vqaReports; include it itself).
//
// TrepAccColumnsReport is what the comparison and the balance split
// (vqaReportsSplit.h) share. TrepAccBalanceCompare lays the accounts out as
// rows and the picked values of one dimension of the voucher lines (document
// kind, branch, dealer, sub-account or currency) as columns: "Compare" is
// exploded into one cell per picked value (two, debit and credit, with
// "ShowDebitCredit"), in the order of "IDs". "Balance" is the account's
// balance over every value, "SumColumns" over the picked ones. The
// dimensions by account group and region have no voucher-line column and are
// refused with a message, as is a dimension beyond them.

#include "modules/accounting/reports/vqaReports.h"

#include <map>
#include <set>
#include <string>
#include <vector>

enum TAccBalanceFilter : int {
    bfMuniment,
    bfBranch,
    bfDealer,
    bfSubAccount,
    bfCurrency,
    bfAccGroup,
    bfAccRegion
};

// What the comparison and the split share: the accounts as rows and the
// picked values ("IDs") of one dimension ("FilterID") of the voucher lines
// as columns, filled by the report from one grouped query (FillBalances);
// the account filters; the rows in tree order.
class TrepAccColumnsReport : public TCustomVoucherReport {
public:
    using TCustomVoucherReport::TCustomVoucherReport;

    bool prmShowBooks = false;
    bool prmShowEmpty = false;
    bool prmShowZero = false;
    bool prmShowDebit = false;
    bool prmShowCredit = false;
    Integer prmAccLevel = 0;
    std::string prmIDs;            // "IDs": the picked values, an integer array text
    Integer FilterID = bfMuniment; // "FilterID"

    // The voucher-line column of a dimension; "" for one without a column.
    static std::string FilterFieldOf(Integer vFilter);
    // The column of a value; -1 when it is not picked.
    Integer KeyToIndex(Int64 vID) const;
    // The value shown in a column; 0 outside the columns.
    Int64 IndexToKey(Integer vColumn) const;
    Integer ColumnCount() const { return static_cast<Integer>(FColumns.size()); }
    // The caption of a value: its name, "بدون" translated for 0, the id
    // itself for one not in the dimension's table.
    std::string KeyName(Int64 vID) const;
    // A book with "ShowBooks" (and a balance or "ShowEmpty"); an account by
    // its columns: none filled with "ShowEmpty", all zero with "ShowZero",
    // one in debit or in credit with "ShowDebit" or "ShowCredit"; above
    // "AccLevel" never.
    bool AccAccepted();

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoGatherReportParams() override;
    // Forgets the last run's rows and refuses the dimensions without a
    // voucher-line column with a message.
    void CheckFilter();
    // The base's start, then the tree index, the dimension's values and
    // the columns filled.
    void StartColumns();
    // The lines grouped by account and the dimension's column: "CurDebit"
    // and "CurCredit" (in the line's currency for the currency dimension),
    // "Debit" and "Credit"; the report's filters not applied yet.
    TvqaGather ColumnsGather() const;
    // Fills FBalances (and the accounts' balances) from the report's query;
    // false when there is nothing to show.
    virtual bool FillBalances() = 0;

    TTreeIndexer* FIndex = nullptr;
    std::map<Int64, std::string> FKeyNames;             // the dimension's values
    std::vector<Int64> FColumns;                        // column -> value id
    std::map<Int64, Integer> FPicked;                   // value id -> its first column
    std::map<Integer, std::vector<TBalance>> FBalances; // account -> its columns
    std::set<Integer> FFlagged;                         // accounts with picked-value lines
    bool FFilled = false;

private:
    void InitKeyArray();
};

class TrepAccBalanceCompare : public TrepAccColumnsReport {
public:
    using TrepAccColumnsReport::TrepAccColumnsReport;
    std::string ClassName() const override { return "TrepAccBalanceCompare"; }

    bool ShowDebitCredit = false; // "ShowDebitCredit"

    TvqaGather MakeSQL();

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    void DoCellExploded(TpmrDesignCell* DesignCell) override;
    bool FillBalances() override;

private:
    Integer CellColumn(const TkvrCell* vCell, bool& vCredit) const;
    void RequestCompare(TkvrCell* Cell);
};
