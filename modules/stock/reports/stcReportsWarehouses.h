#pragma once

// The stock count lines, warehouse limits and warehouse totals reports (part
// of the unit stcReports; include "modules/stock/reports/stcReportsWarehouses.h").
//
// TrepSrecMaterials lists the lines of stock counts ("SrecMaterials") with
// their count's header ("StcReconcilement", left joined: a line without one
// shows empty header cells): the book, counted and difference quantities,
// limited to a range of counts ("ScrID": "5", "5-", "-5", "5-9"; read as
// whole numbers, anything else restricts nothing) and to the differences
// asked for ("ShowQntMatch", "ShowQntOver", "ShowQntLess"; all or none: every
// line). A row is tinted by the sign of its difference and opens the count
// at the line.
//
// TrepMatWhrLimits reads "viewMatWhrLimits" (one row per material and
// warehouse with its all-time quantity and its limit state) for the states
// asked for ("ShowNoLimits", "ShowUnderMinLimit", "ShowOverMaxLimit",
// "ShowNormalLimits"; none: no rows), each row tinted by its state.
//
// TrepMatWhrTotals lists every pair of the chosen warehouse (with the
// warehouses below it) and the chosen materials with the all-time quantity
// in and out, keeping the pairs "ShowEmpty", "ShowZero", "ShowDebit" and
// "ShowCredit" ask for while fetching. The database returns the whole cross
// product of the selections: narrowing them keeps it small.
//
// Every value reaches the statements bound or as a number read first.

#include "modules/stock/reports/stcReports.h"

#include "framework/params/pmpClassesBalance.h"

#include <string>

class TvqaGather;

class TrepSrecMaterials : public TCustomBillsReport {
public:
    using TCustomBillsReport::TCustomBillsReport;
    std::string ClassName() const override { return "TrepSrecMaterials"; }

    std::string prmIDs;
    bool prmShowQntMatch = true;
    bool prmShowQntOver = true;
    bool prmShowQntLess = true;

    void DetailFetch(TkvrFetch& Fetch) override;
    TvqaGather MakeSQL();

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    void InitCache() override;
};

class TrepMatWhrLimits : public TCustomBillsReport {
public:
    using TCustomBillsReport::TCustomBillsReport;
    std::string ClassName() const override { return "TrepMatWhrLimits"; }

    bool prmShowNoLimits = false;
    bool prmShowUnderMinLimit = false;
    bool prmShowOverMaxLimit = false;
    bool prmShowNormalLimits = false;

    void DetailFetch(TkvrFetch& Fetch) override;
    TvqaGather MakeSQL();
    // The text of a limit state, translated once per run.
    const std::string& StateName(int vState) const;

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    void InitCache() override;

private:
    std::string FStateNames[4]; // -1, 0, 1, 2
};

class TrepMatWhrTotals : public TCustomBillsReport {
public:
    using TCustomBillsReport::TCustomBillsReport;
    std::string ClassName() const override { return "TrepMatWhrTotals"; }

    bool prmShowEmpty = true;
    bool prmShowZero = true;
    bool prmShowDebit = true;
    bool prmShowCredit = true;

    void DetailFetch(TkvrFetch& Fetch) override;
    TvqaGather MakeSQL();
    // The current row's quantities in (debit) and out (credit); a pair
    // without lines reads empty.
    TBalance CurrentQnt() const;
    // Whether the show flags keep the current row.
    bool MatWhrAccepted() const;

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    void InitCache() override;
};
