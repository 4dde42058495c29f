// The bill model and automatic-production reports on the bill writer's firm
// of the test PostgreSQL, run headless: models saved through the model
// registry, sales saved by the bill writer, the raw-material columns made
// from the models whose product sold.
#include "modules/stock/reports/stcReportsModels.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "core/model/vqeClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using stctest::TstcWriterFirmTest;

// Each test builds its own data on a freshly connected session, runs a report through a report
// runner and compares the dumped cells with exact text. SetUp replaces the session the base
// fixture opened, and the helpers then use the new one through Transaction(). Models go in through
// AutoProd or SaveModel, which commit before a report is made; sales and purchases go through the
// inherited Writer, Line and Save. Bag carries the report's filters, and an empty bag means no
// filter.
class TstcReportsModelsTest : public TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        // A skip or fatal failure raised in the base SetUp only leaves that method, so it has to
        // be tested here before the session is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterAgents<TAccAgent>("TAccAgent");
        // Classes is built on the pointer Transaction() gives, so the old object is dropped before
        // the sessions are cleared, and a new one is made only once the new session is connected.
        Classes.reset();
        prmEngines::Core()->Sessions()->Clear();
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The raw pointer is taken before the move below: the session list owns the session from
        // then on, and Session only refers to it.
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        // The agent is registered after the base SetUp, so it is looked for in a session connected
        // after that registration. A failed assertion here ends SetUp, and the test body does not
        // run.
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
        Classes = std::make_unique<TMatClassesItems>(&Transaction());
        stcClasses::RegisterBilModels();
    }

    // (element, quantity, size, price, total) per line.
    using Lines = std::vector<std::tuple<Integer, const char*, double, const char*, const char*>>;

    // Appends the lines to the model and saves both in one transaction. The ID is read after the
    // save, which is what the tests filter and compare by. It works for each model type whose Add
    // takes a TBilItemModel.
    template <typename TModel> Integer SaveModel(TModel& vModel, const Lines& vLines) {
        for (const auto& [element, qnt, size, price, total] : vLines) {
            std::unique_ptr<TBilItemModel> item = rtl::New<TBilItemModel>();
            item->SetElement(element);
            // Money travels as text because a double is too coarse for it: 922337203685.4775 in
            // ten-thousandths is 9223372036854775, beyond 2^53, where odd integers can no longer
            // be held.
            item->SetQnt(stctest::WriterMoney(qnt));
            item->SetSize(size);
            item->SetPrice(stctest::WriterMoney(price));
            // The total is stored as given, not computed from quantity and price: a line of -2 at
            // 5 is saved with the total 10.
            item->SetTotal(stctest::WriterMoney(total));
            vModel.Add(std::move(item));
        }
        Transaction().Start();
        vqeModels().Save(Transaction(), vModel);
        Transaction().Commit();
        return vModel.ID();
    }
    // The product is named twice: here as the model's material and again by the caller as the line
    // with a positive quantity. The raw materials are the lines with negative quantities.
    Integer AutoProd(const std::string& vName, Integer vProduct, const Lines& vLines) {
        std::unique_ptr<TAutoProdModel> model = rtl::New<TAutoProdModel>();
        model->SetName(vName);
        model->SetMaterial(vProduct);
        return SaveModel(*model, vLines);
    }

    static std::shared_ptr<IMiscParams> Bag(const std::vector<std::pair<std::string, std::string>>& vValues) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (const auto& [name, value] : vValues)
            params->GetParam(name)->SetAsString(value);
        return params;
    }

    // The texts of a row's cells of that layout, in order, joined by " ".
    static std::string Cells(const kvtest::TReportDumpRow& vRow, const std::string& vLayout) {
        // An empty cell becomes "-" so that it keeps its place: "2 8 40 - - -" says that the
        // second raw material's three cells are there but blank.
        std::string text;
        for (const kvtest::TReportDumpCell& cell : vRow.Cells)
            if (cell.Layout == vLayout) text += (text.empty() ? "" : " ") + (cell.Text.empty() ? "-" : cell.Text);
        return text;
    }
};

TEST_F(TstcReportsModelsTest, ModelsOfAKindPrintTheirHeaderAndLines) {
    {
        // This run has to come before the first SaveModel, while the firm holds no models.
        std::unique_ptr<TrepBilModels> report = rtl::New<TrepBilModels>(Bag({}));
        kvtest::TReportRunner runner(*report);
        runner.Show("HeaderDetail", {"BilNote"});
        EXPECT_TRUE(runner.Run().Rows.empty()) << "a kind without models prints nothing";
    }
    // This model exists only to be left out: the expected text below holds nothing of it, which
    // shows that ModelID narrows the report.
    std::unique_ptr<TBilModel> first = rtl::New<TBilModel>();
    first->SetName("نموذج البقالة");
    first->SetAccount(stctest::accCustomer);
    (void)SaveModel(*first, {{3, "2", 1, "5", "10"}});
    std::unique_ptr<TBilModel> second = rtl::New<TBilModel>();
    second->SetName("نموذج الأجهزة الكهربائية المنزلية للفروع الرئيسية");
    second->SetAccount(stctest::accCustomer);
    second->SetWarehouse(101);
    second->SetNote("تسليم خلال أسبوع");
    // The line totals add up to the expected BilTotal without rounding: 922337203685.4775 + 21.75
    // = 922337203707.2275.
    const Integer id =
        SaveModel(*second, {{4, "1", 1, "922337203685.4775", "922337203685.4775"}, {6, "3", 2.5, "7.25", "21.75"}});

    std::unique_ptr<TrepBilModels> report =
        rtl::New<TrepBilModels>(Bag({{"ModelID", std::to_string(id)}, {"MdlGuid", "Bill"}}));
    kvtest::TReportRunner runner(*report);
    runner.Show("HeaderDetail", {"AccName", "BilWarehouse", "BilTotal", "BilNote"});
    runner.Show("Detail", {"MatName", "BtmQnt", "BtmUntSize", "BtmPrice", "BtmTotal"});
    const kvtest::TReportDump dump = runner.Run();
    // The whole dump is compared, so an extra row or a changed order fails too. Header and lines
    // all carry the model's id after "#", and the name cells carry the id of their account or
    // material after "@".
    EXPECT_EQ(dump.Text({"HeaderDetail", "Detail"}, {}),
              "HeaderDetail #" + std::to_string(id) +
                  " | AccName=شركة النور للتجارة@501 | BilWarehouse=المستودع الرئيسي | BilTotal=922337203707.2275 | "
                  "BilNote=تسليم خلال أسبوع\n"
                  "Detail #" +
                  std::to_string(id) +
                  " | MatName=ثلاجة@4 | BtmQnt=1 | BtmUntSize=1 | BtmPrice=922337203685.4775 | "
                  "BtmTotal=922337203685.4775\n"
                  "Detail #" +
                  std::to_string(id) +
                  " | MatName=أرز@6 | BtmQnt=3 | BtmUntSize=2.5 | BtmPrice=7.25 | BtmTotal=21.75\n");
}

TEST_F(TstcReportsModelsTest, AutomaticProductionSetsTheModelsAgainstTheSales) {
    // Four of material 4 sold for 40; material 6 only bought (no credit).
    {
        std::unique_ptr<TBilWriter> sale = Writer(stctest::kindSale, stctest::accCustomer);
        (void)Line(*sale, 4, 5, "4", 10, "0", -1);
        (void)Save(*sale, false);
        std::unique_ptr<TBilWriter> buy = Writer(stctest::kindBuy, stctest::accSupplier);
        (void)Line(*buy, 6, 4, "5", 3, "0", 1);
        (void)Save(*buy, false);
    }
    // One unit of material 4, worth 10, takes 2 of material 3 at 5. With 4 sold this gives the
    // expected cells "2 8 40": 2 per model, 2 x 4 = 8, and 8 x 5 = 40.
    const Integer a = AutoProd("ثلاجة من السكر", 4, {{4, "1", 1, "10", "10"}, {3, "-2", 1, "5", "10"}});
    // Material 6 has a purchase but no sale, so this model must not appear; the row count of 2
    // below checks that.
    const Integer unsold = AutoProd("أرز", 6, {{6, "1", 1, "3", "3"}, {3, "-1", 1, "5", "5"}});
    const Integer d =
        AutoProd("ثلاجة كبيرة", 4, {{4, "2", 1, "15", "30"}, {6, "-1", 1, "3", "3"}, {3, "-4", 1, "5", "20"}});
    // A product made after the arrays were sized counts as unsold.
    const Integer beyond = AutoProd("مادة لاحقة", 2000000, {{2000000, "1", 1, "1", "1"}, {3, "-1", 1, "5", "5"}});
    (void)unsold;
    (void)beyond;

    // Columns counts cells, three for each raw material: materials 3 and 6 give 6, the scope of
    // material 3 alone gives 3. The scope cuts columns, not rows.
    const struct {
        const char* Trace;
        std::vector<std::pair<std::string, std::string>> Params;
        Integer Columns;
        std::vector<std::string> RawCells; // per listed model, in order
    } cases[] = {
        {"every raw material", {}, 6, {"2 8 40 - - -", "4 16 80 1 4 12"}},
        {"raw scope of material 3", {{"RawMaterial", "3"}}, 3, {"2 8 40", "4 16 80"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        std::unique_ptr<TrepAutoProduct> report = rtl::New<TrepAutoProduct>(Bag(c.Params));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail",
                    {"MatName", "InTotal", "OutTotal", "InCost", "SaleQnt", "SaleTotal", "SaleCost", "RawMaterials"});
        const kvtest::TReportDump dump = runner.Run();
        EXPECT_EQ(report->ColumnCount() * 3, c.Columns);
        const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
        // Four models are saved and two are listed, both for material 4. The assertion also guards
        // the indexing of rows below.
        ASSERT_EQ(rows.size(), 2u) << dump.Text();
        EXPECT_EQ(rows[0]->Cell("MatName"), "ثلاجة");
        EXPECT_EQ(rows[0]->Cell("InCost"), "10");
        EXPECT_EQ(rows[0]->Cell("SaleQnt"), "4");
        EXPECT_EQ(rows[0]->Cell("SaleTotal"), "40");
        // The unit cost times the quantity sold: 10 x 4 = 40.
        EXPECT_EQ(rows[0]->Cell("SaleCost"), "40");
        EXPECT_EQ(rows[1]->Cell("InTotal"), "30");
        // The raw lines of the second model, 3 + 20. It stays 23 under the scope of material 3 as
        // well, so the scope does not touch the totals.
        EXPECT_EQ(rows[1]->Cell("OutTotal"), "23");
        // The product line's total over its quantity, 30 / 2 = 15, and so a sale cost of 15 x 4 =
        // 60.
        EXPECT_EQ(rows[1]->Cell("InCost"), "15");
        EXPECT_EQ(rows[1]->Cell("SaleCost"), "60");
        for (size_t i = 0; i < rows.size() && i < c.RawCells.size(); ++i)
            EXPECT_EQ(Cells(*rows[i], "RawMaterials"), c.RawCells[i]) << "row " << i;
        EXPECT_EQ(rows[0]->ID, 0);

        // The titles: the raw material's name, a carriage return, the cell's kind.
        std::vector<std::string> titles;
        auto* section = dynamic_cast<TpmrSection*>(report->Sections()->Find("Detail"));
        ASSERT_NE(section, nullptr);
        // The titles are read from the report's design cells, not from the dump. Cells of another
        // type or without a layout are passed over before the name is compared.
        for (TkvrDesignRow* row = section->DesignRows()->First(); row != nullptr; row = row->Next())
            for (TkvrDesignCell* cell = row->First(); cell != nullptr; cell = cell->Next())
                if (auto* own = dynamic_cast<TpmrDesignCell*>(cell);
                    own != nullptr && own->Layout() != nullptr && own->Layout()->Name() == "RawMaterials")
                    titles.push_back(own->Info().Title);
        // Has to be fatal, since titles[0] to titles[2] are read next; titles[3] exists only in
        // the case with 6 columns.
        ASSERT_EQ(static_cast<Integer>(titles.size()), c.Columns);
        EXPECT_EQ(titles[0], "سكر\r" + prmLangs::_("stocks->msgDefQnt"));
        EXPECT_EQ(titles[1], "سكر\r" + prmLangs::_("stocks->msgQnt"));
        EXPECT_EQ(titles[2], "سكر\r" + prmLangs::_("stocks->msgTotal"));
        if (c.Columns == 6) {
            EXPECT_EQ(titles[3], "أرز\r" + prmLangs::_("stocks->msgDefQnt"));
        }
    }
    (void)a;
    (void)d;
}

} // namespace
