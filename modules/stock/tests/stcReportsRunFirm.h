#pragma once

// The firm the label, production, batch and serial report tests share: the
// bill writer's firm (stcWriterFirm.h) without its opening bill, the
// accounting agent registered, bills saved by the writer under ids past 32
// bits, and helpers that run a report headless and read its rows.

#include "modules/stock/tests/stcWriterFirm.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace stctest {

using TRunParams = std::shared_ptr<IMiscParams>;

// One bill line: material, quantity, price, tax.
using TRunLine = std::tuple<Integer, const char*, double, const char*>;

class TstcReportsRunTest : public TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterAgents<TAccAgent>("TAccAgent");
        Run("delete from \"BilItems\" where \"BtmMaster\" = 900");
        Run("delete from \"Bills\" where \"BilID\" = 900");
        Run("select setval((regexp_match(column_default, 'nextval\\(''(.*)''::regclass\\)'))[1]::regclass, "
            "5000000000) from information_schema.columns where table_name = 'Bills' and column_name = 'BilID'");
        LogInAgain();
    }

    // The administrator logged in again as the only session (after kinds or agents were added).
    void LogInAgain() {
        Classes.reset();
        prmEngines::Core()->Sessions()->Clear();
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
        Classes = std::make_unique<TMatClassesItems>(&Transaction());
        Expenses = Agent->BuildAccExpenses();
    }

    // A bill of kind vKind for vAccount, one line per entry; vEdit changes
    // each band before it is registered.
    Int64 Bill(Integer vKind, Integer vAccount, Integer vDirection, const std::vector<TRunLine>& vLines,
               const std::function<void(TBtmBand&, size_t)>& vEdit = {}) {
        std::unique_ptr<TBilWriter> writer = Writer(vKind, vAccount);
        size_t index = 0;
        for (const auto& [material, qnt, price, tax] : vLines) {
            TBtmBand band = TBtmBand::Create(material);
            band.Qnt = WriterMoney(qnt);
            band.UntSize = 1;
            band.Price = price;
            band.Tax = WriterMoney(tax);
            band.ElmClassID = material == 4 ? 5 : 4;
            band.ElmName = "مادة " + std::to_string(material);
            if (vEdit) vEdit(band, index);
            ++index;
            (void)band.Fixup(vDirection);
            writer->RegisterBand(band);
        }
        return Save(*writer, false);
    }

    static TRunParams Bag(const std::vector<std::pair<std::string, std::string>>& vValues = {}) {
        TRunParams params = prmClasses::MakeParams();
        for (const auto& [name, value] : vValues)
            params->GetParam(name)->SetAsString(value);
        return params;
    }

    // The rows of a report of class R showing vCells per section; the report
    // is kept in *vKeep when asked.
    template <typename R>
    kvtest::TReportDump RunReport(const TRunParams& vParams,
                                  const std::vector<std::pair<std::string, std::vector<std::string>>>& vCells,
                                  std::unique_ptr<R>* vKeep = nullptr) {
        std::unique_ptr<R> report = rtl::New<R>(vParams);
        kvtest::TReportRunner runner(*report);
        for (const auto& [section, layouts] : vCells)
            runner.Show(section, layouts);
        kvtest::TReportDump dump = runner.Run();
        if (vKeep != nullptr) *vKeep = std::move(report);
        return dump;
    }

    // "<section> <cell text> ..." per row of those sections.
    static std::vector<std::string> Lines(const kvtest::TReportDump& vDump, const std::vector<std::string>& vSections) {
        std::vector<std::string> lines;
        for (const kvtest::TReportDumpRow* row : vDump.Of(vSections)) {
            std::string line = row->Section;
            for (const kvtest::TReportDumpCell& cell : row->Cells)
                line += " " + cell.Text;
            lines.push_back(line);
        }
        return lines;
    }
};

} // namespace stctest
