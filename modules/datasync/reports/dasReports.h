#pragma once

// The data-sync reports (unit dasReports), on the stock report base: each
// declares its parameters and its layouts, builds one statement of the
// staged point documents from the parameters when it starts (every value of
// the user bound) and walks its rows.
//
// TreptrvEntiers: the entries staged from the outside Firebird points, one
// row per entry line with its till's row; TreptrvPrintEntiers each entry as
// a header with its lines beneath.
// TrepvqposBills: the bills staged from the own points, one row per bill; a
// category or variety asks for the bills having a line of it.
// TrepvqposPrintBills each bill as a header with its lines (of that category
// or variety) beneath.
// TrepvqposBookings: the bookings sent to the points with their creator,
// material and the reserved share of their resource.
//
// "IDs" is one id or a range: "100-200", "100-" (from 100), "-200" (up to
// 200); a text that is no number gives no id filter.

#include "modules/stock/reports/stcReports.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "framework/objects/prmClassesLists.h"

#include <string>

class TkvcField;

enum TdasCacheItem : int { ccdTrvPoses, ccdvqePoses };
// How a layout shows its column.
enum TdasColumnKind : int { dckText, dckInteger, dckDateTime, dckFlag, dckMoney };
using TdasCacheItems = TSet<TdasCacheItem>;

class TdasReport : public TstcReport {
public:
    using TstcReport::TstcReport;
    std::string ClassName() const override { return "TdasReport"; }

    // The outside Firebird points (TrvPoses) and the own points (VqePoses)
    // by id.
    TKeyArray TrvPosesArr;
    TKeyArray vqePosesArr;

    using TstcReport::InitCacheArrays;
    void InitCacheArrays(TdasCacheItems vItems);

protected:
    // The firm's stored design, else, for a report the client's menu runs,
    // the one shipped beside the program (resource/designs/<report>.rtl or
    // .ltr by the reading direction).
    TkvrProfilerClass DoGetProfilerClass() const override;
    // The detail command's column on its current row; nullptr at the end or
    // without it.
    TkvcField* Field(const char* vName) const;
    // Text, integer, date-time, flag and money layouts of vGroup, each
    // showing its own column of the current row; a key layout ("data")
    // shows its id's name from vNames (an element cache or key array).
    void AddColumnLayouts(TpmrGroups* vGroups, const std::string& vGroup, TdasColumnKind vKind,
                          std::initializer_list<const char*> vNames);
    void AddElementLayouts(TpmrGroups* vGroups, const std::string& vGroup, std::initializer_list<const char*> vNames);
    void AddKeyLayouts(TpmrGroups* vGroups, const std::string& vGroup, const TKeyArray& vArray,
                       std::initializer_list<const char*> vNames);
    // The common filters: the equality filters of the values not 0, the
    // id range, the accounts' and the materials' restrictions.
    void FilterIDs(TvqaGather& vGather, const char* vField, const std::string& vIDs) const;
    void FilterAccounts(TvqaGather& vGather, const char* vField) const;
    void FilterMaterials(TvqaGather& vGather, const char* vField) const;
    // The report's parameter IgnoreAuto false, so that the accounts'
    // balances count the automatic lines.
    void KeepAutoLines();
    // Runs the statement on the detail command.
    void OpenDetail(const TvqaGather& vGather);
    // The next row of the detail command (not on the first fetch); end of
    // rows at its end.
    void StepDetail(TkvrFetch& Fetch);
};

class TdasHeaderDetailReport : public TdasReport {
public:
    using TdasReport::TdasReport;
    std::string ClassName() const override { return "TdasHeaderDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }
};

class TdasDetailReport : public TdasReport {
public:
    using TdasReport::TdasReport;
    std::string ClassName() const override { return "TdasDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }
};

class TreptrvEntiers : public TdasDetailReport {
public:
    using TdasDetailReport::TdasDetailReport;
    std::string ClassName() const override { return "TreptrvEntiers"; }

    Integer prmTrvPos = 0;
    Integer prmTrvPoint = 0;
    Integer prmTrvKind = 0;
    std::string prmIDs;

    virtual TvqaGather MakeSQL();
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}
    void InitCache() override;
    void Start() override;
    void DoGatherReportParams() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
};

class TreptrvPrintEntiers : public TreptrvEntiers {
public:
    using TreptrvEntiers::TreptrvEntiers;
    std::string ClassName() const override { return "TreptrvPrintEntiers"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;

private:
    Integer FID = 0;
};

class TrepvqposBills : public TdasDetailReport {
public:
    using TdasDetailReport::TdasDetailReport;
    std::string ClassName() const override { return "TrepvqposBills"; }

    Integer prmvqePos = 0;
    Integer prmvqposMun = 0;
    std::string prmIDs;
    bool prmHideCash = false;
    bool prmHideDebt = false;
    bool prmHideBank = false;
    bool prmNotUploaded = false;

    TvqaGather MakeSQL();
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}
    // The statement holds the bills' lines: a category or variety filters
    // them; else it asks for bills having such a line.
    virtual bool HasLines() const { return false; }
    void InitCache() override;
    void Start() override;
    void DoGatherReportParams() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
};

class TrepvqposPrintBills : public TrepvqposBills {
public:
    using TrepvqposBills::TrepvqposBills;
    std::string ClassName() const override { return "TrepvqposPrintBills"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    bool HasLines() const override { return true; }
    void DoGatherSQL(TvqaGather& vGather) override;
    void DoInitLayouts(TpmrGroups* AGroups) override;

private:
    Int64 FID = 0;
};

class TrepvqposBookings : public TdasDetailReport {
public:
    using TdasDetailReport::TdasDetailReport;
    std::string ClassName() const override { return "TrepvqposBookings"; }

    bool prmHideFinished = false;
    std::string prmText;

    TvqaGather MakeSQL();
    void DetailFetch(TkvrFetch& Fetch) override;
    // The share of the resource's items that vReserved ("{3,4,7}", "[..]",
    // or items joined by commas) holds, in percent; empty for a resource of
    // no items.
    static std::string Ratio(const std::string& vReserved, Integer vCount);

protected:
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}
    void Start() override;
    void DoGatherReportParams() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
};
