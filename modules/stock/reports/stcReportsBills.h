#pragma once

// The bills report (part of the unit stcReports; include
// "modules/stock/reports/stcReports.h").
//
// TrepBills lists bills one per row: the bill's amounts, its payment state
// on its journal (paid, remaining, coloured by it), its e-invoice, its print
// count, the link to its uploaded copy and the QR text of a simplified tax
// invoice. The statement reads the user's filter rows, the user's document
// kinds, the bag's accounts, journal and descriptor selections, and for a
// user limited to his own sessions only the bills saved in them; every value
// is bound or quoted by the builder. The bill items, bill print and bill
// review reports derive from it and add to the statement in DoMakeSQL.

#include "modules/stock/reports/stcReports.h"

#include "core/session/vqeSessions.h"

#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/toolkit/tkTypes.h"

#include <map>
#include <string>
#include <utility>

class TvqaGather;

class TrepBills : public TCustomBillsReport {
public:
    using TCustomBillsReport::TCustomBillsReport;
    std::string ClassName() const override { return "TrepBills"; }

    bool prmShowNoValue = true;
    bool prmShowPaid = true;
    bool prmShowPartlyPaid = true;
    bool prmShowNotPaid = true;
    std::string prmNumber;

    // The bills statement with its bound values (DoMakeSQL has run); the
    // bill lines report replaces it with its own, which Start runs.
    virtual TvqaGather MakeGather();
    // Its text.
    std::string MakeSQL();

    // Loads the bill data of the detail command's row; whether the row
    // passes the payment-state filters.
    bool BilAccepted();
    // The row's colour by its payment state when "MunColors" is set, else clNone.
    TColor BilRowColor() const;

    const TrepBilData& BilData() const { return FBilData; }
    double BilEqu() const { return FBilData.Equ; }
    Currency BilTotal() const { return FBilData.Total; }
    Currency BilCurTotal() const { return FBilData.CurTotal; }
    Currency BilPaid() const { return FBilData.Paid; }
    Currency BilRemain() const { return FBilData.Remain; }
    Currency BilValue() const { return FBilData.Value(); }

    // The QR text of the current row: company name, tax number, creation
    // time in UTC, total and tax, packed as tag-length-value in Base64. A
    // value too long for its one-byte length leaves the text empty (logged).
    std::string BilQRText();
    // The seller a bill of that kind names: the firm options "aoptCompanyName"
    // and "aoptCompanyTaxNumber", each left empty taken from the settings of
    // the e-invoice agent the kind reports through ("CompanyName", "TaxNumber").
    std::pair<std::string, std::string> BilSeller(Integer vKind) const;

    // Rows: one per bill that passes the payment-state filters.
    void DetailFetch(TkvrFetch& Fetch) override;
    // TstcPrintDesignProfiler: the stored design, else the shipped one.
    TkvrProfilerClass DoGetProfilerClass() const override;

protected:
    // Adds to the statement before it is rendered; nothing here.
    virtual void DoMakeSQL(TvqaGather& /*vGather*/) {}

    // The base's start, the gateway settings read, the statement executed.
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    // WarehousesArr cleared for an internal report, then the stock fix-up.
    void FixupParams() override;
    void DoGatherReportParams() override;
    // A "Bills" descriptor: the statement's column of it; others the base's.
    void DoRequestDescriptor(TkvrCell* Cell) override;
    // The bills base's caches, users and kinds, currencies, dealers,
    // branches, regions and sub-accounts.
    void InitCache() override;

    // The detail command's column; nullptr at the end or without it.
    TkvcField* Field(const char* vName) const;

private:
    // The seller the e-invoice agent of each kind gives, read at the start.
    void LoadAgentSellers(TkvcSQLTransaction& vTransaction);

    TrepBilData FBilData;
    TvqFilerClient FFiler;
    std::map<Integer, std::pair<std::string, std::string>> FAgentSellers;
    TDateTime FServerDate = 0;
};
