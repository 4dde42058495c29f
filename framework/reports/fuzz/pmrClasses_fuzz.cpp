// libFuzzer target: the report design reader over arbitrary text. A report
// with a detail section and a few layouts reads the text as its stored
// design, then writes it back; a refused text raises, which is an answer; a
// crash, a sanitizer report or a leak is a fault.

#include "framework/reports/pmrNodes.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace {

class TFuzzReport : public TpmrCustomReport {
public:
    std::string ClassName() const override { return "TFuzzReport"; }

protected:
    void DoInitSections(TkvrSections* ASections) override {
        TkvrSection* header = ASections->RegisterSection("Header", "Header", sciHeaderDetails);
        header->Sections()->RegisterSection("Detail", "Detail", sciDetails);
    }
    void DoInitLayouts(TpmrGroups* AGroups) override {
        using kvrClasses::LayoutClassOf;
        AGroups->CreateLayout("Lines", LayoutClassOf<TpmrTextLayout>(), "Name", nullptr, 0, 0, nullptr, {}, {}, "", "");
        AGroups->CreateLayout("Lines", LayoutClassOf<TpmrMoneyLayout>(), "Amount", nullptr, 0, 0, nullptr, {}, {}, "",
                              "");
        AGroups->CreateLayout("Lines", LayoutClassOf<TpmrJsonLayout>(), "Data", nullptr, 0, 0, nullptr, {}, {}, "", "");
        AGroups->CreateLayout("System", LayoutClassOf<TpmrSysTextFormulaLayout>(), "", nullptr, 0, 0, nullptr, {}, {},
                              "", "");
    }
};
const TpmrReportTable FuzzReportTable("TFuzzReport");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string text(reinterpret_cast<const char*>(Data), Size);
    try {
        auto report = rtl::New<TFuzzReport>();
        report->DataProfiler()->SetReportData(text);
        report->Prepare();
        report->DataProfiler()->SaveReport();
    } catch (const std::exception&) {
    }
    return 0;
}
