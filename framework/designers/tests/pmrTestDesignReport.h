#pragma once

// A designable report for the designer library's tests: the report mode is
// chosen before Prepare, the group "Lines" holds the fields "Name" (Arabic
// text) and "Amount" (the largest amount money can hold).

#include "framework/designers/pmrReports.h"

#include "framework/reports/pmrNodes.h"

#include <memory>
#include <string>

// A designable report of a chosen mode with two fields, "Name" and "Amount".
class TModeReport : public TpmrDesignReport {
public:
    using TpmrDesignReport::TpmrDesignReport;
    std::string ClassName() const override { return "TModeReport"; }
    using TpmrDesignReport::DoUpdateDesignLayouts;

    TpmrReportMode Mode = rmCustom;
    TpmrReportMode ReportMode() const override { return Mode; }

    TpmrSection* Section(const char* Name) const { return static_cast<TpmrSection*>(Sections()->Find(Name)); }
    TpmrDesignCell* AddCell(TpmrSection* InSection, const std::string& LayoutName) {
        auto* rows = static_cast<TpmrDesignRows*>(InSection->DesignRows());
        if (rows->Count() == 0) rows->Add();
        auto* layout = Groups()->FindLayout(LayoutName);
        return static_cast<TpmrDesignCell*>(layout->CreateDesignCell(rows->First(), true));
    }
    // The generated rows of a section.
    Integer RowsOf(const TkvrSection* Of) const {
        Integer count = 0;
        for (TkvrRow* row = Items()->First(); row != nullptr; row = row->Next())
            if (row->Section() == Of) ++count;
        return count;
    }

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override {
        using kvrClasses::LayoutClassOf;
        AGroups->CreateLayout(
            "Lines", LayoutClassOf<TpmrTextLayout>(), "Name",
            [](TkvrCell* Cell) { Cell->SetAsString("مؤسسة النور للتجارة"); }, 0, 0, nullptr, {}, {}, "", "الاسم");
        AGroups->CreateLayout(
            "Lines", LayoutClassOf<TpmrCurrencyLayout>(), "Amount",
            [](TkvrCell* Cell) { Cell->SetAsCurrency(Currency::MaxValue()); }, 0, 0, nullptr, {}, {}, "", "المبلغ");
    }
};
// The design filers find the class by its name.
inline const TpmrReportTable ModeReportTable("TModeReport", &TpmrCustomReport::Table);

inline std::unique_ptr<TModeReport> MakeReport(TpmrReportMode Mode, std::shared_ptr<IMiscParams> Params = nullptr) {
    auto report = rtl::New<TModeReport>(std::move(Params));
    report->Mode = Mode;
    report->Prepare();
    return report;
}
