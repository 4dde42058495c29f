#pragma once

// The serial balances report (part of the unit stcReports; include
// "modules/stock/reports/stcReportsSerials.h").
//
// TrepSerBalances lists each serial number of a material with the count of
// bill lines that brought it in and took it out, and their difference: 1 in
// stock, 0 gone, negative oversold. Every line of the serial counts (no date
// or warehouse restriction); the report's materials restrict, and "Serial"
// keeps the serials that contain its text as written ("%", "_" and the
// backslash match themselves, the text is bound). "ShowZero", "ShowDebit"
// and "ShowCredit" choose the balances listed; with none set nothing is.

#include "modules/stock/reports/stcReports.h"

#include "platform/rtl/rtlCurrency.h"

#include <string>

class TvqaGather;

class TrepSerBalances : public TCustomBillsReport {
public:
    using TCustomBillsReport::TCustomBillsReport;
    std::string ClassName() const override { return "TrepSerBalances"; }

    std::string prmSerial;
    bool prmShowZero = false;
    bool prmShowDebit = false;
    bool prmShowCredit = false;

    // The statement over "BtmSerials" with its bound values.
    TvqaGather MakeGather();
    // Its text.
    std::string MakeSQL();
    // "BtsDebit" - "BtsCredit" of the current row.
    Currency BtsBalance() const;
    // Whether the current row's balance is one the flags list.
    bool SerAccepted() const;

    // Rows: one per material and serial whose balance is listed, the material current.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // The bills base's start, then the statement run.
    void Start() override;
    // The serials are read a chunk at a time: their rows are never held whole.
    bool DoStreamDetail() const override { return true; }
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
};
