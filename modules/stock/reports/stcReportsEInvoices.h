#pragma once

// The e-invoice reports (part of the unit stcReports; include
// "modules/stock/reports/stcReportsEInvoices.h").
//
// TrepEinvoices lists the stored "EInvoices" rows with their session's user
// (an attempted e-invoice has "EinvValidate" false, a validated one
// "EinvValidate" and "EinvReported" true): one bill's rows with "RefID" and
// "RefMun", all with 0; opening a row opens its document. It computes no
// state of its own. Values reach the statement bound.
//
// TrepEinvLogs is the application-log report kept to the e-invoice entries
// (GUID "EInvoice": "Reported" and "Report.Error" per reply). Its design is
// the firm's own, else the one shipped under its name (TstcPrintDesignProfiler).

#include "modules/stock/reports/stcReports.h"

#include "core/admin/vqdbaReports.h"

#include <string>

class TvqaGather;

class TrepEinvoices : public TstcDetailReport {
public:
    using TstcDetailReport::TstcDetailReport;
    std::string ClassName() const override { return "TrepEinvoices"; }

    Int64 prmRefID = 0;
    Integer prmMuniment = 0;

    void DetailFetch(TkvrFetch& Fetch) override;
    // The statement of the rows, its values bound on vGather.
    void MakeSQL(TvqaGather& vGather);

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    void InitCache() override;
    // Changes the statement's description; nothing here.
    virtual void DoMakeSQL(TvqaGather& /*vGather*/) {}

private:
    TkvcField* Field(const char* vName) const;
};

class TrepEinvLogs : public TrepAppLogs {
public:
    using TrepAppLogs::TrepAppLogs;
    std::string ClassName() const override { return "TrepEinvLogs"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    TkvrProfilerClass DoGetProfilerClass() const override;
};
