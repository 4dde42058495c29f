#pragma once

// The firm the order report tests share: the order writer's firm
// (ordWriterFirm.h) with the accounting agent open and the firm options the
// QR text reads, orders saved by the order writer, and helpers that run a
// report headless and read its rows.

#include "modules/orders/reports/ordReports.h"
#include "modules/orders/tests/ordWriterFirm.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ordtest {

using TRunParams = std::shared_ptr<IMiscParams>;
using TRunCells = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The firm options the QR reads, registered once for the process.
inline void RegisterQROptions() {
    static const bool registered = [] {
        for (const char* name : {"aoptCompanyName", "aoptCompanyTaxNumber"})
            (void)prmEngines::OptionManager()->RegisterOption<TprmInternalOption>(
                "AdminGroup", name, "", "", TValue::From(std::string()), true, 0);
        return true;
    }();
    (void)registered;
}

class TordReportsFirmTest : public TordWriterFirmTest {
public:
    void SetUp() override {
        RegisterAgents<TAccAgent>("TAccAgent");
        TordWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterQROptions();
    }

    static TRunParams Bag(const std::vector<std::pair<std::string, std::string>>& vValues = {}) {
        TRunParams params = prmClasses::MakeParams();
        for (const auto& [name, value] : vValues)
            if (value == "true" || value == "false")
                params->GetParam(name)->SetAsBoolean(value == "true");
            else
                params->GetParam(name)->SetAsString(value);
        return params;
    }

    // The rows of a report of class R showing vCells per section; the report
    // is kept in *vKeep when asked.
    template <typename R>
    kvtest::TReportDump RunReport(const TRunParams& vParams, const TRunCells& vCells,
                                  std::unique_ptr<R>* vKeep = nullptr) {
        std::unique_ptr<R> report = rtl::New<R>(vParams);
        kvtest::TReportRunner runner(*report);
        for (const auto& [section, layouts] : vCells)
            runner.Show(section, layouts);
        kvtest::TReportDump dump = runner.Run();
        if (vKeep != nullptr) *vKeep = std::move(report);
        return dump;
    }

    // "<cell text>|<cell text> ..." per row of the section.
    static std::vector<std::string> Lines(const kvtest::TReportDump& vDump, const std::string& vSection) {
        std::vector<std::string> lines;
        for (const kvtest::TReportDumpRow* row : vDump.Of({vSection})) {
            std::string line;
            for (const kvtest::TReportDumpCell& cell : row->Cells)
                line += (line.empty() ? "" : "|") + cell.Text;
            lines.push_back(line);
        }
        return lines;
    }

    // A sale request of the lines (material, quantity, price, tax), saved
    // with its voucher; vSet changes the writer first.
    Int64 Request(const std::vector<std::tuple<Integer, const char*, double, const char*>>& vLines,
                  Integer vKind = kindRequest, const std::function<void(TOrdWriter&)>& vSet = {},
                  Integer vDirection = -1) {
        std::unique_ptr<TOrdWriter> writer = OrdWriter(vKind);
        if (vSet) vSet(*writer);
        for (const auto& [material, qnt, price, tax] : vLines)
            (void)OrdLine(*writer, material, qnt, price, tax, 0, {}, vDirection);
        return SaveOrder(*writer);
    }
};

} // namespace ordtest
