// The production bill print on the bill writer's firm of the test
// PostgreSQL (stcReportsRunFirm.h): production bills saved by the bill
// writer under ids past 32 bits, beside sales that the print leaves out.
#include "modules/stock/reports/stcReportsProduction.h"

#include "modules/stock/tests/stcReportsRunFirm.h"

#include "modules/stock/agent/stcClassesBills.h"

#include "framework/sql/prmSQL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using stctest::TstcReportsRunTest;

// Bills go in through the bill writer and models by direct insert; both reports are then read back
// as flat text rows, one string per printed row, so a whole print is compared as one list.
class TstcReportsProductionTest : public TstcReportsRunTest {
public:
    void SetUp() override {
        TstcReportsRunTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, and a skip does not stop
        // this one either, so both are checked before more is built on the firm.
        if (IsSkipped() || HasFatalFailure()) return;
        // The model kinds, as the stock plug-in's seeds register them.
        stcClasses::RegisterBilModels();
    }

    // A production bill consuming 2 of sugar and 3 of rice and making 1 fridge
    // (the consumed lines first).
    Int64 Production() {
        // The last argument of each line is its direction: -1 takes stock out (consumed), 1 brings
        // it in (produced). The values balance: 2 at 10 plus 3 at 5 is 35, the price of the one
        // fridge.
        std::unique_ptr<TBilWriter> writer = Writer(stctest::kindProd, stctest::accRaw);
        (void)Line(*writer, 3, 4, "2", 10, "0", -1);
        (void)Line(*writer, 6, 4, "3", 5, "0", -1);
        (void)Line(*writer, 4, 5, "1", 35, "0", 1);
        // With false the bill is saved without a voucher; the production reports are read here for
        // their quantities alone.
        return Save(*writer, false);
    }

    // A saved production model of (material, quantity) lines; its id.
    Integer Model(Integer vID, const std::string& vName, const std::vector<std::pair<Integer, const char*>>& vLines) {
        // The lines are built as objects and serialised, so the stored text has the form the model
        // class itself writes. The sign of a quantity carries the direction: negative is consumed,
        // positive is made.
        std::unique_ptr<TProdBilModel> model = rtl::New<TProdBilModel>();
        for (const auto& [material, qnt] : vLines) {
            std::unique_ptr<TBilItemModel> line = rtl::New<TBilItemModel>();
            line->SetElement(material);
            line->SetQnt(stctest::WriterMoney(qnt));
            // The model takes ownership of the line, which is empty after the move, so element and
            // quantity are set before it.
            model->Add(std::move(line));
        }
        // The name and the serialised model pass through SQLStr, which quotes them as SQL
        // literals. The id is chosen by the caller and must differ between the models of one test.
        Run("insert into \"Models\" (\"MdlID\", \"MdlGuid\", \"MdlName\", \"MdlData\") values (" +
            std::to_string(vID) + ", 'ProdBill', " + prmSQL::SQLStr(vName).str() + ", " +
            prmSQL::SQLStr(model->VQLString()).str() + ")");
        return vID;
    }

    // "<section> <material> <in> <short> <out>" per row of the plan.
    std::vector<std::string> Plan(const std::vector<std::pair<std::string, std::string>>& vParams) {
        // Both sections show the same four cells, so a consumed and a produced row read alike and
        // the quantity that does not apply shows as 0.
        const std::vector<std::string> cells = {"MatName", "InProdQnt", "ShortQnt", "OutProdQnt"};
        const kvtest::TReportDump dump =
            RunReport<TrepProdModelQnt>(Bag(vParams), {{"InProdSection", cells}, {"OutProdSection", cells}});
        return Lines(dump, {"InProdSection", "OutProdSection"});
    }
};

} // namespace

TEST_F(TstcReportsProductionTest, ConsumedLinesAreTheDetailAndProducedLinesTheirOwnSection) {
    // Saved first, so the case without a bill id has a sale it could wrongly list ahead of the
    // production bills.
    const Int64 sale = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "1", 10, "0"}});
    const Int64 first = Production();
    const Int64 second = Production();
    const std::vector<std::pair<std::string, std::vector<std::string>>> cells = {
        {"HeaderDetail", {"BilID"}}, {"Detail", {"MatName", "BtmQnt"}}, {"ProdMaterials", {"MatName", "BtmQnt"}}};
    const std::string a = std::to_string(first);
    const std::string b = std::to_string(second);
    struct TCase {
        std::string Name;
        std::string BilID;
        std::vector<std::string> Lines;
    } const cases[] = {
        {"one bill", a,
         {"HeaderDetail " + a, "Detail سكر -2", "Detail أرز -3", "ProdMaterials ثلاجة 1"}},
        {"every bill: the sale is left out", "",
         {"HeaderDetail " + a, "Detail سكر -2", "Detail أرز -3", "ProdMaterials ثلاجة 1", "HeaderDetail " + b,
          "Detail سكر -2", "Detail أرز -3", "ProdMaterials ثلاجة 1"}},
        {"the sale alone prints nothing", std::to_string(sale), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // An empty BilID sets no bill filter, so that case expects both production bills, in the
        // order they were saved.
        const kvtest::TReportDump dump = RunReport<TrepProdBilPrint>(Bag({{"BilID", c.BilID}}), cells);
        // The complete list is compared, so order counts as well: each header is followed by its
        // own consumed lines, then its produced ones, before the next header begins.
        EXPECT_EQ(Lines(dump, {"HeaderDetail", "Detail", "ProdMaterials"}), c.Lines) << dump.Text();
    }
    // The section sits in the bill's block, with its id and caption.
    std::unique_ptr<TrepProdBilPrint> report = rtl::New<TrepProdBilPrint>(Bag());
    report->Prepare();
    // Looked up in two steps because the produced section is nested in the header's block; each
    // result is asserted non-null before it is used.
    TkvrSection* header = report->Sections()->Find("HeaderDetail");
    ASSERT_NE(header, nullptr);
    TkvrSection* produced = header->Sections()->Find("ProdMaterials");
    ASSERT_NE(produced, nullptr);
    EXPECT_EQ(produced->ID(), 10006);
}

TEST_F(TstcReportsProductionTest, ABillsTotalsCountItsProducedLinesToo) {
    const Int64 bill = Production();
    const kvtest::TReportDump dump = RunReport<TrepProdBilPrint>(
        Bag({{"BilID", std::to_string(bill)}}),
        {{"Detail", {"BtmQnt"}}, {"ProdMaterials", {"BtmQnt"}}, {"MatBalancesDetails", {"MatName", "sumMatDebit", "sumMatCredit"}}});
    // The rows are sorted as text so that the check does not depend on the order of the totals;
    // the expected list below must therefore stay in byte order.
    std::vector<std::string> lines = Lines(dump, {"MatBalancesDetails"});
    std::sort(lines.begin(), lines.end());
    // Stock coming in is the debit and stock going out the credit: the fridge reads 1 0, while the
    // 2 of sugar read 0 2.
    EXPECT_EQ(lines, (std::vector<std::string>{"MatBalancesDetails أرز 0 3", "MatBalancesDetails ثلاجة 1 0",
                                               "MatBalancesDetails سكر 0 2"}))
        << dump.Text();
}

TEST_F(TstcReportsProductionTest, ThePlanAddsTheChosenModelsAndListsWhatTheyConsumeAndMake) {
    // Model A consumes 2 of sugar and makes 1 fridge; model B makes 1 of rice
    // from 4 of sugar; model C makes the sugar A consumes from 2 rice.
    const Integer a = Model(1, "ثلاجة من السكر", {{3, "-2"}, {4, "1"}});
    const Integer b = Model(2, "أرز من السكر", {{3, "-4"}, {6, "1"}});
    const Integer c = Model(3, "سكر من الأرز", {{6, "-2"}, {3, "2"}});
    // A plan parameter is named by the model's stored guid followed by its id, as in ProdBill1,
    // and its value is how many times the model is made.
    const auto name = [](Integer vID) { return "ProdBill" + std::to_string(vID); };
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Params;
        std::vector<std::string> Lines;
    } const cases[] = {
        {"A three times", {{name(a), "3"}}, {"InProdSection سكر 6 6 0", "OutProdSection ثلاجة 0 0 3"}},
        {"A and C net the sugar out", {{name(a), "1"}, {name(c), "1"}},
         {"InProdSection أرز 2 2 0", "OutProdSection ثلاجة 0 0 1"}},
        {"A and B", {{name(a), "1"}, {name(b), "2"}},
         {"InProdSection سكر 10 10 0", "OutProdSection ثلاجة 0 0 1", "OutProdSection أرز 0 0 2"}},
        {"a count of 0 adds nothing", {{name(a), "0"}, {name(b), "1"}},
         {"InProdSection سكر 4 4 0", "OutProdSection أرز 0 0 1"}},
        {"no model chosen", {}, {}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        // Quantities are summed per material over all chosen models before the rows are split. A
        // once and B twice need 2 + 2 × 4 = 10 of sugar; A with C gives -2 + 2 = 0, so sugar has
        // no row. Nothing is in stock here, so the shortage equals the need.
        EXPECT_EQ(Plan(t.Params), t.Lines);
    }
}

TEST_F(TstcReportsProductionTest, InadequateMaterialsKeepsOnlyANeedTheBalanceDoesNotCover) {
    // Making this model three times needs 6 of sugar, the figure each balance below is set
    // against: 10 drops the row, 4 leaves 2 short, and exactly 6 still lists it with a shortage of
    // 0.
    const Integer a = Model(1, "ثلاجة من السكر", {{3, "-2"}, {4, "1"}});
    const std::string model = "ProdBill" + std::to_string(a);
    struct TCase {
        const char* Balance;
        std::vector<std::string> Lines;
    } const cases[] = {
        {"10", {"OutProdSection ثلاجة 0 0 3"}},
        {"4", {"InProdSection سكر 6 2 0", "OutProdSection ثلاجة 0 0 3"}},
        {"6", {"InProdSection سكر 6 0 0", "OutProdSection ثلاجة 0 0 3"}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(std::string("a balance of ") + t.Balance);
        // Each case must start from an empty stock. Without these deletes the purchases would add
        // up, and the second case would see 14 instead of 4. The model is kept, as it is stored in
        // another table.
        Run("delete from \"BilItems\"");
        Run("delete from \"Bills\"");
        (void)Bill(stctest::kindBuy, stctest::accSupplier, 1, {{3, t.Balance, 10, "0"}});
        EXPECT_EQ(Plan({{model, "3"}, {"InadequateMaterials", "True"}}), t.Lines);
        const std::vector<std::string> all = Plan({{model, "3"}});
        ASSERT_FALSE(all.empty());
        // Only the start of the row is matched, because the shortage after it changes with the
        // balance of the case.
        EXPECT_EQ(all.front().rfind("InProdSection سكر 6 ", 0), 0u) << "without the flag it is listed";
    }
}

