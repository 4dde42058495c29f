#pragma once

// A report for the designer windows' tests: the engine's test report with a
// second layout group "Dates" (Arabic titles) after its "Lines" group, and a
// designer that records what the windows hand it.

#include "framework/reports/tests/pmrTestReport.h"

#include <memory>
#include <string>
#include <vector>

class TDesignTestReport : public TTestReport {
public:
    using TTestReport::TTestReport;
    std::string ClassName() const override { return "TDesignTestReport"; }

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override {
        TTestReport::DoInitLayouts(AGroups);
        using kvrClasses::LayoutClassOf;
        AGroups->CreateLayout("Dates", LayoutClassOf<TpmrDateTimeLayout>(), "Issued", nullptr, 0, 0, nullptr, {}, {},
                              "", "تاريخ الإصدار");
        AGroups->CreateLayout("Dates", LayoutClassOf<TpmrDateTimeLayout>(), "Due", nullptr, 0, 0, nullptr, {}, {}, "",
                              "تاريخ الاستحقاق");
    }
};

// A prepared design test report.
inline std::unique_ptr<TDesignTestReport> MakeDesignReport(std::vector<TTestLine> Lines = {}) {
    auto report = rtl::New<TDesignTestReport>();
    report->Lines = std::move(Lines);
    report->Prepare();
    return report;
}

// Records the layouts dropped on it and the views it was asked to repaint.
class TRecordingDesigner : public IkvrReportDesigner {
public:
    std::vector<TkvrLayout*> Dropped;
    void DesignReport(std::unique_ptr<TkvrCustomReport>) override {}
    void UpdateView(TkvrDesignCell*) override {}
    void ProcessDrop(TkvrLayout* Layout) override { Dropped.push_back(Layout); }
};
