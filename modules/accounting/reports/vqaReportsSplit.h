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

#include "modules/accounting/reports/vqaReportsCompare.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class TrepAccBalanceSplit : public TrepAccColumnsReport {
public:
    using TrepAccColumnsReport::TrepAccColumnsReport;
    std::string ClassName() const override { return "TrepAccBalanceSplit"; }

    // The report currency: "ReportCur", else the base currency.
    Integer ReportCurrency() const;
    TvqaGather MakeSQL();

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoCellExploded(TpmrDesignCell* DesignCell) override;
    bool FillBalances() override;

private:
    void RequestColumn(TkvrCell* Cell, bool vPair);
    void RequestReportCur(TkvrCell* Cell, Integer vWhat);

    std::set<Integer> FRateMissing; // accounts with a line lacking the report currency's rate
};
