#pragma once

// The bill lines report (part of the unit stcReports; include
// "modules/stock/reports/stcReportsLines.h").
//
// TrepBilItems lists bill lines one per row: the bill's columns of the
// bills report, the line's quantities in its own unit and in the material's
// base unit, its prices, discounts, taxes and totals, its material, unit and
// batch made current, its serials, one pair of columns per tax, and per
// material a running quantity and value that follow the statement's order
// (date, bill, line) and start from zero at every run.
//
// A user without the right "stcReportCostPrices" reads 0 as price, discount,
// increment, tax and totals of opening, purchase and purchase-return lines;
// the statement masks them, so no figure leaves the server. A bill id range
// in "BilID" pre-selects the lines of those bills in a common table
// expression before the joins. Derived reports change the statement through
// three hooks; the bill print, the bill line prints and the cost line
// reports derive from it.

#include "modules/stock/reports/stcReports.h"
#include "modules/stock/sfda/sfdaClasses.h"

#include "platform/rtl/rtlCurrency.h"

#include <string>
#include <string_view>
#include <vector>

class TrepBilItems : public TrepBills {
public:
    using TrepBills::TrepBills;
    std::string ClassName() const override { return "TrepBilItems"; }

    Integer prmMatPrinter = 0;
    bool prmUseBtmBarcode = false;

    // The bill-line statement with its bound values (the three hooks have run).
    TvqaGather MakeGather() override;

    // The line's share of its bill's extra cost: BtmTotal x BilCost / the
    // bill total, 0 for a bill total of 0, to four decimals.
    Currency BtmExtrCost();
    // (BtmTotal + the extra cost - BtmTax x BtmEqu) / BtmQnt and BtmTotal /
    // BtmQnt, to four decimals; 0 for a quantity of 0.
    Currency BtmCostPrice();
    Currency BtmTotalPrice();

    // The GS1 data of the current row's pack; empty in this report.
    TGS1Data& GS1() { return FGS1; }
    // The first row's document number, "-" and its account's name.
    const std::string& DefExportName() const { return FDefExportFileName; }

    // Rows: one per line of a bill that passes the payment-state filters;
    // the line's material, unit and batch current, its quantities and value
    // added to its material's running figures.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // The e-invoice of the bill, or of the bill it refers to.
    virtual void DoGatherEInvoiceSQL(TvqaGather& vGather);
    // The serials of the line, separated by carriage returns.
    virtual void DoGatherSerialsSQL(TvqaGather& vGather);
    // The last change before the text is made; nothing here.
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}
    // Whether the per-tax columns, joins and layouts are added.
    virtual bool UseTaxLayouts() const { return true; }
    // The lines are read a chunk at a time: a year of lines is never held whole.
    bool DoStreamDetail() const override { return true; }
    // Whether a column that only cells read is selected only when one of
    // its cells is shown (so the server sorts and sends narrow rows); a
    // report whose own code reads the line's columns by name selects them all.
    virtual bool DoSelectShownColumnsOnly() const { return true; }
    // Whether the statement selects a column that the cells of vLayouts alone read.
    bool SelectsFor(const std::vector<std::string_view>& vLayouts);

    // The bills report's start (the statement run), then from the first row
    // the current user and account, the running figures of every material
    // zeroed (quantities and values) and the default export name.
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    // A "BilItems" descriptor: the statement's column of it; others the base's.
    void DoRequestDescriptor(TkvrCell* Cell) override;
    std::string DoGetDefExportFileName() const override { return FDefExportFileName; }

    // The current row's money, number and text columns (0 or "" at the end).
    Currency MoneyOf(const char* vName) const;
    double DoubleOf(const char* vName) const;
    Int64 Int64Of(const char* vName) const;
    Integer IntOf(const char* vName) const;
    bool HasRow() const;

    // The current row's material, unit and batch made current.
    void BindLineElements();

private:
    void RequestSFDA(TkvrCell* Cell);

    TGS1Data FGS1;
    std::string FDefExportFileName;
};
