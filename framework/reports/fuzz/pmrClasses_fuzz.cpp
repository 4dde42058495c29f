// libFuzzer target: the report design reader over arbitrary text. A report
// with a detail section and a few layouts reads the text as its stored
// design, generates a few rows, paints them on one recorded page at the
// design's paper and margins, and writes the design back; a refused text
// raises, which is an answer; a crash, a sanitizer report or a leak is a
// fault.

#include "framework/reports/pmrNodes.h"
#include "framework/reports/pmrPreview.h"

#include "platform/toolkit/tkForms.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

class TFuzzReport : public TpmrCustomReport {
public:
    std::string ClassName() const override { return "TFuzzReport"; }

protected:
    void DoInitSections(TkvrSections* ASections) override {
        ASections->RegisterSection("Detail", "Detail", sciDetails, 0,
                                   [this](TkvrFetch& Fetch) { (void)Fetch.Step(FLine, 3); });
    }
    void DoInitLayouts(TpmrGroups* AGroups) override {
        using kvrClasses::LayoutClassOf;
        AGroups->CreateLayout(
            "Lines", LayoutClassOf<TpmrTextLayout>(), "Name",
            [this](TkvrCell* Cell) { Cell->SetAsString("\u0628\u0646\u062F " + std::to_string(FLine) + " Item"); }, 0,
            0, nullptr, {}, {}, "", "");
        AGroups->CreateLayout(
            "Lines", LayoutClassOf<TpmrMoneyLayout>(), "Amount",
            [this](TkvrCell* Cell) { Cell->SetAsCurrency(Currency::FromRaw(Int64{922337203685477} * (FLine + 1))); }, 0,
            0, nullptr, {}, {}, "", "");
        AGroups->CreateLayout("Lines", LayoutClassOf<TpmrJsonLayout>(), "Data", nullptr, 0, 0, nullptr, {}, {}, "", "");
        AGroups->CreateLayout("System", LayoutClassOf<TpmrSysTextFormulaLayout>(), "", nullptr, 0, 0, nullptr, {}, {},
                              "", "");
    }

private:
    Integer FLine = 0;
};
const TpmrReportTable FuzzReportTable("TFuzzReport");

// The generated rows top to bottom on one page, each as high as it measures,
// until the page is full.
void PaintOnePage(TpmrCustomReport& Report) {
    TpmrPager pager;
    pager.PrintInfo = Report.PrintInfo();
    TpmrMetaPage* page = pager.NewPage();
    TCanvas& canvas = page->Canvas();
    TPaintInfo info;
    info.Options = {pntPrint};
    info.PixelsPerInch = pager.PageDPI();
    info.PageNumber = 1;
    const Integer left = pager.MarginLeft();
    const Integer right = pager.PageWidth() - pager.MarginRight();
    const Integer bottom = pager.PageHeight() - pager.MarginBottom();
    Integer top = pager.MarginTop();
    Integer index = 0;
    for (TpmrRow* row = Report.Items()->First(); row != nullptr && top < bottom; row = row->Next(), ++index) {
        info.RowIndex = index;
        const Integer height = row->MaxHeight(canvas, TRect{left, top, right, top}, pager.PageDPI(), info);
        const TRect r{left, top, right, top + height};
        row->Paint(canvas, r, r, info);
        top += height;
    }
    page->EndPage();
}

} // namespace

// Fontconfig keeps what it matches for the rest of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tkForms::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string text(reinterpret_cast<const char*>(Data), Size);
    try {
        auto report = rtl::New<TFuzzReport>();
        report->DataProfiler()->SetReportData(text);
        report->Prepare();
        report->Generate();
        PaintOnePage(*report);
        report->DataProfiler()->SaveReport();
    } catch (const std::exception&) {
    }
    return 0;
}
