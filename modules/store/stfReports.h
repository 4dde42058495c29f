#pragma once

// The store's reports (unit stfReports), each known by its class name less
// the leading "T": "repProdCycles", "repProdActivities",
// "repStuffProdDictates", "repWsitCoupons", "repmobCustomers".
//
// TstfReport is the stock report base with the store's queries; its two
// shapes fix the section mode. TrepStuffProd is the production base: the
// dictate, device, model, employee and filter parameters, one statement
// (MakeSQL) on the detail command at the start, one row per fetch.
//   - TrepProdCycles: the cycles with their activity, narrowed by device,
//     model, employee, material and the instants FromDate / ToDate (each
//     alone bounds one side); the dictate and the filter do not narrow it.
//   - TrepProdActivities: the activities with their counters and
//     effectiveness (TOEEData of the row), the descriptor columns of
//     "ProdActivities", and the filter over the dictate's name, the notes
//     and the descriptor text.
// TrepStuffProdDictates: the production dictates' lines (the order lines of
// the kinds "ordProdDictate", with what the bills under the dictate's
// journal produced) with the effectiveness of all the line's activities
// together: their spans, counts and times summed, the idle time between
// them inside the whole span counted as down time, and the standard time
// that makes the line's standard production the sum of its activities'.
// TrepWsitCoupons: a site's coupons with how often they were taken.
// TrepmobCustomers: the mobile customers; a location cell opens the web map.
//
// Every value from outside is bound or a number; database errors propagate
// out of Start and the fetches. Main thread only.

#include "modules/store/stfcross.h"

#include "modules/orders/reports/ordReports.h"
#include "modules/stock/reports/stcReports.h"

#include "platform/rtl/rtlTypes.h"

#include <string>
#include <string_view>

class TkvcField;

class TstfReport : public TstcReport {
public:
    using TstcReport::TstcReport;
    std::string ClassName() const override { return "TstfReport"; }

protected:
    // The firm's design, else, for a report the client's menu runs, the one
    // shipped beside the program.
    TkvrProfilerClass DoGetProfilerClass() const override;
};

class TstfDetailReport : public TstfReport {
public:
    using TstfReport::TstfReport;
    std::string ClassName() const override { return "TstfDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }
};

class TstfHeaderDetailReport : public TstfReport {
public:
    using TstfReport::TstfReport;
    std::string ClassName() const override { return "TstfHeaderDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }
};

class TrepStuffProd : public TstfDetailReport {
public:
    using TstfDetailReport::TstfDetailReport;
    std::string ClassName() const override { return "TrepStuffProd"; }

    Int64 prmDictate = 0; // "Dictate": a production dictate's id (64-bit as the orders')
    Integer prmDevice = 0;
    Integer prmModel = 0;
    Integer prmEmployee = 0;
    std::string prmFilter;

    // The report's statement with its bound values; nothing in the base.
    virtual TvqaGather MakeSQL();
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoGatherReportParams() override;
    // vColumn between FromDate and ToDate as instants, each alone one side.
    void FilterInstants(TvqaGather& vGather, const char* vColumn) const;
};

class TrepProdCycles : public TrepStuffProd {
public:
    using TrepStuffProd::TrepStuffProd;
    std::string ClassName() const override { return "TrepProdCycles"; }

    TvqaGather MakeSQL() override;

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
};

class TrepProdActivities : public TrepStuffProd {
public:
    using TrepStuffProd::TrepStuffProd;
    std::string ClassName() const override { return "TrepProdActivities"; }

    TvqaGather MakeSQL() override;
    // The row's material made current and its effectiveness record filled.
    void DetailFetch(TkvrFetch& Fetch) override;
    const TOEEData& Data() const { return FData; }

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // "ProdActivities" descriptors from the row's column; others the base's.
    void DoRequestDescriptor(TkvrCell* Cell) override;

private:
    TOEEData FData;
};

class TrepStuffProdDictates : public TrepOrdProdDictates {
public:
    using TrepOrdProdDictates::TrepOrdProdDictates;
    std::string ClassName() const override { return "TrepStuffProdDictates"; }

    // The order line's row, then its activities summed into Data().
    void DetailFetch(TkvrFetch& Fetch) override;
    const TOEEData& Data() const { return FData; }
    // The activities of a line (the JSON array of "PactDevice") summed: the
    // names joined by " - ", the earliest start and latest end, the times,
    // counts (x cavities) and scrap added, the idle time inside the span
    // added to the down time, cavities 1 and the standard time that gives
    // the line the sum of its activities' standard production. A text that
    // is no array gives the zero record.
    static TOEEData SumActivities(std::string_view vActivities);

protected:
    // The production dictates' lines with what their bills produced (the
    // orders' report), and the line's activities ("viewPcycDictate") with
    // their employees' names.
    void DoGatherSQL(TvqaGather& vGather) override;
    void DoInitLayouts(TpmrGroups* AGroups) override;

private:
    TOEEData FData;
};

class TrepWsitCoupons : public TstfDetailReport {
public:
    using TstfDetailReport::TstfDetailReport;
    std::string ClassName() const override { return "TrepWsitCoupons"; }

    Integer prmWebSite = 0;
    Integer prmDepartments = 0; // an element group of departments
    std::string prmCode;
    std::string prmFilter;
    bool prmIsUsed = false;
    bool prmIsActive = false;

    TvqaGather MakeSQL();
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoGatherReportParams() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
};

class TrepmobCustomers : public TstfDetailReport {
public:
    using TstfDetailReport::TstfDetailReport;
    std::string ClassName() const override { return "TrepmobCustomers"; }

    Integer prmMobCustomer = 0;
    Integer prmMobRegion = 0;
    Integer prmMobDealer = 0;
    std::string prmFilter;
    bool prmOnlyInterested = false;

    TvqaGather MakeSQL();
    // The row's id is its customer.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoGatherReportParams() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // A location cell opens the web map at it (nothing for a text that is
    // no location); any other cell the stock report's action.
    void DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) override;
};

namespace stfReports {
// The report class of a report name ("repProdCycles"); an empty reference
// for a name the unit has no report of.
TvqReportClass FindReport(const std::string& vName);
} // namespace stfReports
