// The batch balances and price list reports on the bill writer's firm of the
// test PostgreSQL, run headless: batch lines, prices per kind and unit as the
// material card keeps them, quantity steps and account prices beside the
// prices of the account's last sale bills.
#include "modules/stock/reports/stcReportsPrices.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using stctest::TstcWriterFirmTest;
using StcPrcBag = std::vector<std::pair<std::string, std::string>>;
using StcPrcTexts = std::vector<std::string>;

// Each test fills the price, unit or batch tables by SQL, runs one report through a report runner
// and compares the shown cells as text. SetUp leaves a new session with both agents in place, and
// the rows have to be inserted before the report runs. Bag turns name and value pairs into report
// parameters, and Rows flattens a dump so that whole results can be compared at once. The cases of
// a table share the same data and differ only in their filters.
class TstcReportsPricesTest : public TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        // Stops here when the base SetUp has skipped or failed, since a return there does not end
        // this method.
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterAgents<TAccAgent>("TAccAgent");
        // Released before the sessions are cleared, because it was made on a transaction pointer;
        // the last line of SetUp makes it again for the new session.
        Classes.reset();
        prmEngines::Core()->Sessions()->Clear();
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        // Ownership passes to the session list here, while Session keeps the plain pointer taken
        // one line earlier.
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
        Classes = std::make_unique<TMatClassesItems>(&Transaction());
    }

    // Numbers and flags are passed as text too, such as "50" for a unit or "true" for
    // OnlyMultiUnits.
    static std::shared_ptr<IMiscParams> Bag(const StcPrcBag& vValues) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (const auto& [name, value] : vValues)
            params->GetParam(name)->SetAsString(value);
        return params;
    }
    // One text per row showing any of vLayouts: "<section>:" then its cells of vLayouts joined by "/".
    static StcPrcTexts Rows(const kvtest::TReportDump& vDump, const std::vector<std::string>& vLayouts) {
        // A layout that the row's section does not have is passed over, while a cell that exists
        // but is empty keeps its slash. "سكر/سعر الجملة///9" therefore has two empty cells, the
        // unit and its factor.
        StcPrcTexts rows;
        for (const kvtest::TReportDumpRow& row : vDump.Rows) {
            std::string text = row.Section + ":";
            bool first = true;
            for (const std::string& layout : vLayouts)
                if (const kvtest::TReportDumpCell* cell = row.FindCell(layout)) {
                    text += (first ? "" : "/") + cell->Text;
                    first = false;
                }
            // Rows of other sections (totals) show none of the cells.
            if (!first) rows.push_back(text);
        }
        return rows;
    }
};

TEST_F(TstcReportsPricesTest, BatchRowsAddUpToTheirMaterial) {
    // Two batches of one material give two rows. Batch 6 has two lines that must be summed: debit
    // 4, credit 1, balance 3, total 8 - 2 = 6.
    Run("insert into \"Batches\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (5, 'تشغيلة آذار', 'B-5'), (6, "
        "'تشغيلة نيسان', 'B-6')");
    // The firm's line of material 3 (30, no batch) is left out.
    Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
        "\"BtmBatch\", \"BtmDebit\", \"BtmCredit\", \"BtmTotal\", \"BtmEqu\") values (900, 2, '2024-03-02', 101, 3, 5, "
        "10, 0, 20, 1), (900, 3, '2024-03-02', 101, 3, 6, 4, 0, 8, 1), (900, 4, '2024-03-03', 101, 3, 6, 0, 1, -2, "
        "1)");
    const std::vector<std::string> layouts{"MatName", "BatName", "BtmDebit", "BtmCredit", "MatBalance", "BtmTotal"};
    std::unique_ptr<TrepBatBalances> report = rtl::New<TrepBatBalances>(Bag({}));
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", layouts);
    // The second pass fills the same report object again. Sums left over from the first pass would
    // show up as 28, 2 and 52 in the material's buffer instead of 14, 1 and 26.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "the same report again");
        kvtest::TReportDump dump;
        if (run == 0) {
            dump = runner.Run();
        } else {
            // The refill does the work of a run here, so the dump is only read and the runner is
            // not started again.
            report->RefillReport();
            dump = kvtest::TReportRunner::Read(*report);
        }
        EXPECT_EQ(Rows(dump, layouts),
                  (StcPrcTexts{"Detail:سكر/تشغيلة آذار/10/0/10/20", "Detail:سكر/تشغيلة نيسان/4/1/3/6"}));
        // The buffer holds the material's sums over both batches: debit 10 + 4, credit 0 + 1,
        // total 20 + 6.
        const TMatBuffer* sugar = report->GetMatBuffers()->Find(3);
        ASSERT_NE(sugar, nullptr);
        EXPECT_EQ(sugar->Balance.Debit, Currency(14));
        EXPECT_EQ(sugar->Balance.Credit, Currency(1));
        EXPECT_EQ(sugar->Total.GetValue(), Currency(26));
    }
}

TEST_F(TstcReportsPricesTest, PricesPerKindAndUnitWithTheUnitFactor) {
    Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (20, 'سعر الجملة')");
    Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة'), (51, 'كرتون'), (52, 'علبة')");
    // Material 3 has two units, with 12 as the factor of the second, and material 6 has one. This
    // is what OnlyMultiUnits tells apart.
    Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\", \"MtuIsBase\") values "
        "(3, 0, 50, 1, true), (3, 1, 51, 12, false), (6, 0, 50, 1, true)");
    // Unit 52 was taken off material 3 after its price was kept.
    Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (3, 20, 50, 2.5), "
        "(3, 20, 51, 922337203685.4775), (3, 20, 52, 9), (6, 20, 50, 4)");
    const std::vector<std::string> layouts{"MatName", "MtpPrice", "MtpUnity", "MtpExchange", "MtpValue"};
    // Unit 52 has a name in Units but no MatUnits row for material 3, so its price of 9 prints
    // with an empty unit and factor rather than being dropped. The large price checks that four
    // decimals survive at that size.
    const struct {
        const char* Trace;
        StcPrcBag Params;
        StcPrcTexts Rows;
    } cases[] = {
        {"every material",
         {},
         {"Detail:سكر/سعر الجملة/حبة/1/2.5", "Detail:سكر/سعر الجملة/كرتون/12/922337203685.4775",
          "Detail:سكر/سعر الجملة///9", "Detail:أرز/سعر الجملة/حبة/1/4"}},
        {"only materials of several units",
         {{"OnlyMultiUnits", "true"}},
         {"Detail:سكر/سعر الجملة/حبة/1/2.5", "Detail:سكر/سعر الجملة/كرتون/12/922337203685.4775",
          "Detail:سكر/سعر الجملة///9"}},
        {"one unit", {{"Unity", "50"}}, {"Detail:سكر/سعر الجملة/حبة/1/2.5", "Detail:أرز/سعر الجملة/حبة/1/4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        // A new report is made for each case, so nothing read under one filter can reach the next.
        std::unique_ptr<TrepMatPrices> report = rtl::New<TrepMatPrices>(Bag(c.Params));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", layouts);
        EXPECT_EQ(Rows(runner.Run(), layouts), c.Rows);
    }
}

TEST_F(TstcReportsPricesTest, QuantityStepsUnderTheirMaterial) {
    Run("insert into \"Categories\" (\"ElmID\", \"ElmName\") values (91, 'عملاء الجملة')");
    // The steps are inserted out of order, 100, 10, 50, and must print as 10, 50, 100. Those of
    // material 3 have no category, so their rows begin with an empty cell, as in "Detail:/10/2".
    Run("insert into \"MatQntPrices\" (\"MqpElement\", \"MqpNumber\", \"MqpCategory\", \"MqpQnt\", \"MqpPrice\") "
        "values "
        "(3, 2, null, 100, 1.75), (3, 0, null, 10, 2), (3, 1, null, 50, 1.9), (6, 0, 91, 5, 3.5)");
    const std::vector<std::string> layouts{"MatName", "MqpCategory", "MqpQnt", "MqpPrice"};
    // With category 91 the steps without a category drop out, and the header of material 3 goes
    // with them, since none of its steps is left.
    const struct {
        const char* Trace;
        StcPrcBag Params;
        StcPrcTexts Rows;
    } cases[] = {
        {"every step",
         {},
         {"HeaderDetail:سكر", "Detail:/10/2", "Detail:/50/1.9", "Detail:/100/1.75", "HeaderDetail:أرز",
          "Detail:عملاء الجملة/5/3.5"}},
        {"one category", {{"Category", "91"}}, {"HeaderDetail:أرز", "Detail:عملاء الجملة/5/3.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        std::unique_ptr<TrepMatQntPrices> report = rtl::New<TrepMatQntPrices>(Bag(c.Params));
        kvtest::TReportRunner runner(*report);
        runner.Show("HeaderDetail", {"MatName"});
        runner.Show("Detail", {"MqpCategory", "MqpQnt", "MqpPrice"});
        // The layouts of both sections are passed together; each row yields only the cells its own
        // section has.
        const StcPrcTexts rows = Rows(runner.Run(), layouts);
        StcPrcTexts shown;
        // A row ending in ":" had its cell but no text in it, such as a header with a blank name,
        // and is not compared.
        for (const std::string& row : rows)
            if (!row.ends_with(":")) shown.push_back(row);
        EXPECT_EQ(shown, c.Rows);
    }
}

TEST_F(TstcReportsPricesTest, AccountPricesBesideTheLastBillPrice) {
    Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة'), (51, 'كرتون')");
    // Two bills of the same kind, account and currency, two days apart, so that the later one can
    // be told from the earlier. Their ids do not fit 32 bits.
    Run("insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilAccount\", \"BilCur\", \"BilDate\") values "
        "(5000000001, 32, 501, 1, '2024-03-04'), (5000000002, 32, 501, 1, '2024-03-06')");
    // Unit 50 is priced 2.6 on 4 March and 2.75 on 6 March, and the later price is the expected
    // one. Unit 51 appears only on the second bill, at 33, so the last price is found for each
    // unit separately.
    Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
        "\"BtmUnity\", \"BtmCredit\", \"BtmPrice\", \"BtmEqu\") values (5000000001, 0, '2024-03-04', 101, 3, 50, 1, "
        "2.6, 1), (5000000002, 0, '2024-03-06', 101, 3, 50, 1, 2.75, 1), (5000000002, 1, '2024-03-06', 101, 3, 51, "
        "1, 33, 1)");
    // Material 6 has no bill price; class 1 is no account price of this list.
    Run("insert into \"AccMatPrices\" (\"AmpClass\", \"AmpAccount\", \"AmpElement\", \"AmpUnity\", \"AmpCur\", "
        "\"AmpValue\") values (0, 501, 3, 51, 1, 31), (0, 501, 3, 50, 1, 2.5), (0, 501, 6, 50, 1, 4), (1, 501, 3, "
        "50, 1, 99)");
    // No filter is set, so the report itself must leave out the row of material 6 and the class 1
    // price of 99.
    std::unique_ptr<TrepAccMatPrices> report = rtl::New<TrepAccMatPrices>(Bag({}));
    kvtest::TReportRunner runner(*report);
    runner.Show("HeaderDetail", {"AccName"});
    runner.Show("Detail", {"MatName", "AmpCur", "AmpValue", "BtmAutoPrice"});
    StcPrcTexts shown;
    for (const std::string& row : Rows(runner.Run(), {"AccName", "MatName", "AmpCur", "AmpValue", "BtmAutoPrice"}))
        if (!row.ends_with(":")) shown.push_back(row);
    // Each row sets the account's price beside the last billed one: 2.5 against 2.75 for unit 50,
    // 31 against 33 for unit 51. Unit 50 comes first although its price was inserted second.
    EXPECT_EQ(shown,
              (StcPrcTexts{"HeaderDetail:شركة النور للتجارة", "Detail:سكر/ريال/2.5/2.75", "Detail:سكر/ريال/31/33"}));
}

} // namespace
