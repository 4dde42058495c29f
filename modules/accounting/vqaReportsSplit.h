#pragma once

// The balance split (part of the unit vqaReports; include it itself).
//
// TrepAccBalanceSplit is a trial balance whose balance is split by one
// dimension of the voucher lines, mostly by currency: "Value" is exploded
// into one cell per chosen key and "Balance" into its debit and credit,
// beside the whole base balance ("LocalBalance"), the sum of the columns
// and the columns in the report currency at the rates of the line days. A
// line without that rate leaves the report-currency cells empty. The account
// group and region dimensions, a dimension beyond them and an empty "IDs"
// are refused with a message.

#include "modules/accounting/vqaReportsCompare.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class TrepAccBalanceSplit : public TCustomVoucherReport {
public:
    using TCustomVoucherReport::TCustomVoucherReport;
    std::string ClassName() const override { return "TrepAccBalanceSplit"; }

    bool prmShowBooks = false;
    bool prmShowEmpty = false;
    bool prmShowZero = false;
    bool prmShowDebit = false;
    bool prmShowCredit = false;
    Integer prmAccLevel = 0;
    std::string prmIDs;
    Integer FilterID = bfMuniment;

    Integer KeyToIndex(Int64 vID) const;
    Int64 IndexToKey(Integer vColumn) const;
    Integer ColumnCount() const { return static_cast<Integer>(FColumns.size()); }
    std::string KeyName(Int64 vID) const;
    // The report currency: "ReportCur", else the base currency.
    Integer ReportCurrency() const;
    TvqaGather MakeSQL();
    bool AccAccepted();

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    void DoCellExploded(TpmrDesignCell* DesignCell) override;

private:
    void InitKeyArray();
    bool FillBalances();
    void RequestColumn(TkvrCell* Cell, bool vPair);
    void RequestReportCur(TkvrCell* Cell, Integer vWhat);

    TTreeIndexer* FIndex = nullptr;
    std::map<Int64, std::string> FKeyNames;
    std::vector<Int64> FColumns;
    std::map<Int64, Integer> FPicked;
    std::map<Integer, std::vector<TBalance>> FBalances;
    std::set<Integer> FFlagged;
    std::set<Integer> FRateMissing; // accounts with a line lacking the report currency's rate
    bool FFilled = false;
};
