#pragma once

// The entitlement reports (part of the unit stcReports; include
// "modules/stock/reports/stcReportsEntitlements.h").
//
// An entitlement is a document's instalment plan: a top-level row (parent 0)
// and its dated dues (parent = the plan's id). TenttReport lists every row
// of "viewEntitlements" in id order, TrepEnttDues only the dues in date
// order, TrepEntitlements each plan as a header with its dues as detail rows
// and the count and value of the dues whose document was made. They compute
// nothing of their own: the flags and amounts come from the stored rows.
//
// Parameters: "EnttWay" (0: every way), "HideCreatedDues" (leave out the
// rows whose due document was made), "HideDroped" (leave out dropped rows:
// a dropped plan and its dues), the report's accounts and dates. A row opens
// the due document made from it (fetch id and kind 0 without one).

#include "modules/stock/reports/stcReports.h"

#include <string>

class TvqaGather;

class TenttReport : public TstcDetailReport {
public:
    using TstcDetailReport::TstcDetailReport;
    std::string ClassName() const override { return "TenttReport"; }

    Integer prmWay = 0;
    bool prmHideCreatedDues = false;
    bool prmHideDroped = false;

    void DetailFetch(TkvrFetch& Fetch) override;
    // The statement, its values bound on the gather.
    TvqaGather MakeSQL();

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    void InitCache() override;
    // Where a derived report changes the statement; nothing here.
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}
};

class TrepEnttDues : public TenttReport {
public:
    using TenttReport::TenttReport;
    std::string ClassName() const override { return "TrepEnttDues"; }

protected:
    void DoGatherSQL(TvqaGather& vGather) override;
};

class TrepEntitlements : public TenttReport {
public:
    using TenttReport::TenttReport;
    std::string ClassName() const override { return "TrepEntitlements"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherSQL(TvqaGather& vGather) override;

private:
    Int64 FID = 0; // the plan of the current header
};
