// The order reviews and materials, the order quantities in the stock reports
// (material balances, warehouse limits, production quantities) and the
// order-line movement, the day limits, the production dictates, the line
// taxes, the accounts by materials, the quotations followed and the orders'
// sections of the audit report and the statement of account, on the order
// writer's firm of the test PostgreSQL
// (ordReportsFirm.h): orders saved by the order writer, run headless
// through the report runner.
#include "modules/orders/reports/ordReports.h"
#include "modules/orders/tests/ordReportsFirm.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesBills.h"

#include "modules/accounting/agent/vqaClassesWriter.h"
#include "modules/accounting/reports/vqaReportsEntire.h"

#include "core/admin/vqdbaReports.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using ordtest::TordReportsFirmTest;

// The underlying type is Integer, so these values go straight into the order writer and, through
// std::to_string, into SQL text. The material ids 7 to 12 are repeated as literals in the insert
// of BeforeLogIn, so a changed id must change in both places.
enum : Integer {
    orsProdDictate = 58,
    orsBuyDeliver = 59,
    orsMdlTable = 801,
    orsMdlShelf = 802,
    orsMdlChair = 803,
    orsFlour = 7, // no order, 12 in stock
    orsTable = 8, // made of 2 boards
    orsShelf = 9, // two made of 3 nails
    orsBoard = 10,
    orsNail = 11,
    orsChair = 12, // made of 1 board, fully made
    orsTransDictate = 60,
};

// Turns the listed orders into letters by their place in vAmong: the first is A, the second B. The
// letters follow the order of the report's rows, not that of vAmong, so the text checks the
// sorting too. With four orders given, rows of the fourth and then the first read "D,A". A row of
// an order outside vAmong is skipped, and an order listed twice gives its letter twice.
std::string OrdrsIDs(const kvtest::TReportDump& vDump, const std::vector<Int64>& vAmong,
                     const std::string& vSection = "Detail") {
    std::string text;
    for (const kvtest::TReportDumpRow* row : vDump.Of({vSection}))
        for (size_t i = 0; i < vAmong.size(); ++i)
            if (row->ID == vAmong[i]) text += (text.empty() ? "" : ",") + std::string(1, static_cast<char>('A' + i));
    return text;
}

// The firm of the base fixture with a wider stock: three more order kinds, materials that
// production models make or use up, and helpers that save linked orders, store models and file
// production bills. The tests read the reports back as plain text rows and compare these whole, so
// a changed cell, order or count shows up.
class TordReportsStockTest : public TordReportsFirmTest {
public:
    void BeforeLogIn() override {
        // The base goes first, so the kinds and rows below are added to what it has set up.
        TordReportsFirmTest::BeforeLogIn();
        AddKind<TordProdDictatesMuniment>(orsProdDictate, "أمر إنتاج", "ordProdDictate", {});
        // This kind is given two accounts of its own, one for the order and one for the material,
        // while the two dictate kinds are added with an empty setup callback.
        AddKind<TordBuyDeliverMuniment>(orsBuyDeliver, "تسليم مشتريات", "ordBuyDeliver",
                                        [](TordBuyDeliverMuniment& vKind) {
                                            vKind.SetAccount(stctest::accTransfer);
                                            vKind.SetAccMaterial(stctest::accStock);
                                        });
        AddKind<TordTransDictatesMuniment>(orsTransDictate, "أمر مناقلة", "ordTransDictate", {});
        // The names are read back as cell text by the tests and also decide the sorted order of
        // the expected lists, so renaming a material means changing those lists.
        Run("insert into \"Materials\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"MatClass\") values (7, '07', 'دقيق', "
            "4), "
            "(8, '08', 'طاولة', 4), (9, '09', 'رف', 4), (10, '10', 'لوح خشب', 4), (11, '11', 'مسمار', 4), "
            "(12, '12', 'كرسي', 4)");
        // Flour gets a stock line but no order line. The balances test reads it as a material with
        // zero in the order columns and 12 in the balance.
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
            "\"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (900, 2, '2024-03-01', 101, "
            "7, "
            "12, 0, 120, 0, 1)");
    }
    void SetUp() override {
        TordReportsFirmTest::SetUp();
        // A skip or a failed ASSERT in the base ends the base's SetUp alone and then returns here,
        // so this method has to check for itself before it goes on.
        if (IsSkipped() || HasFatalFailure()) return;
        stcClasses::RegisterBilModels();
    }

    // An order of kind vKind of (material, quantity) lines at 10, each made
    // from order vRef when it is set, on day vDay of March 2024.
    Int64 Order(Integer vKind, const std::vector<std::pair<Integer, const char*>>& vLines, Int64 vRef = 0,
                Integer vDirection = -1, int vDay = 5, Integer vWarehouse = 101) {
        // Saves one order and returns its id. vDirection is -1 for goods going out and 1 for goods
        // coming in, and it sets the sign of the line's money: 5 at 10 with -1 is later read as
        // -50.
        std::unique_ptr<TOrdWriter> writer = OrdWriter(vKind);
        writer->SetDate(stctest::WriterDay(vDay));
        writer->SetWarehouse(vWarehouse);
        // The reference is set on the order here and on each line in the callback below. Zero
        // means no source order: the order's reference is left unset and the lines get 0.
        if (vRef != 0) writer->SetRefID(vRef);
        for (const auto& [material, qnt] : vLines)
            (void)OrdLine(
                *writer, material, qnt, 10, "0", 0, [vRef](TBtmBand& vBand) { vBand.RefID = vRef; }, vDirection);
        return SaveOrder(*writer);
    }
    // Stores a production model in the form the report reads. A positive quantity is what one run
    // makes and a negative one what it uses up: a shelf line of 2 and a nail line of -3 mean that
    // 3 nails make 2 shelves.
    void Model(Integer vID, const std::string& vName, const std::vector<std::pair<Integer, const char*>>& vLines) {
        std::unique_ptr<TProdBilModel> model = rtl::New<TProdBilModel>();
        for (const auto& [material, qnt] : vLines) {
            std::unique_ptr<TBilItemModel> line = rtl::New<TBilItemModel>();
            line->SetElement(material);
            line->SetQnt(ordtest::WriterMoney(qnt));
            line->SetSize(1);
            // The model takes ownership of the line, so the line must be filled in before this
            // call and not touched after it.
            model->Add(std::move(line));
        }
        // The model's text goes through SQLStr, which quotes it. The name is put between plain
        // quotes, so vName must hold no apostrophe.
        Run("insert into \"Models\" (\"MdlID\", \"MdlGuid\", \"MdlName\", \"MdlData\") values (" + std::to_string(vID) +
            ", 'ProdBill', '" + vName + "', " + prmSQL::SQLStr(model->VQLString()).str() + ")");
    }
    // What a production bill filed under the dictate's journal made of vMaterial.
    void Produced(Int64 vDictate, Int64 vBill, Integer vMaterial, const char* vQnt) {
        // Three inserts make one production bill: its head, a line with the made quantity as
        // debit, and a journal whose parent is the dictate's journal. That parent is the link
        // between bill and dictate. The dictate must be saved first, as the subselect would
        // otherwise yield null and leave the bill without a parent. vBill must be new in each
        // call.
        const std::string bill = std::to_string(vBill);
        Run("insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilDate\") values (" + bill + ", 35, '2024-03-06')");
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
            "\"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (" +
            bill + ", 0, '2024-03-06', 101, " + std::to_string(vMaterial) + ", " + vQnt + ", 0, 0, 0, 1)");
        Run("insert into \"Journals\" (\"JurRefID\", \"JurMuniment\", \"JurParent\") values (" + bill +
            ", 35, (select \"OrdJournal\" from \"Orders\" where \"OrdID\" = " + std::to_string(vDictate) + "))");
    }
    // The report run with the header-detail and detail cells: "H <cells>"
    // for a header row, "<cells>" for a detail row.
    template <typename R>
    std::vector<std::string> Rows(const ordtest::TRunParams& vParams, const std::vector<std::string>& vHeader,
                                  const std::vector<std::string>& vDetail, std::unique_ptr<R>* vKeep = nullptr) {
        // The header section is asked for only when the caller names header cells, so a test that
        // passes an empty list gets detail rows alone.
        ordtest::TRunCells cells;
        if (!vHeader.empty()) cells.push_back({"HeaderDetail", vHeader});
        cells.push_back({"Detail", vDetail});
        const kvtest::TReportDump dump = RunReport<R>(vParams, cells, vKeep);
        std::vector<std::string> rows;
        // Both sections are taken in one pass, so a header row stands before the detail rows it
        // heads, and the expected texts can check the grouping.
        for (const kvtest::TReportDumpRow* row : dump.Of({"HeaderDetail", "Detail"})) {
            std::string text = row->Section == "HeaderDetail" ? "H" : "";
            // A space goes before a cell once the text has begun. An empty cell in the middle or
            // at the end therefore leaves its space: a date, two empty cells and 4 read as the
            // date, three spaces and 4. An empty first cell of a detail row leaves no trace.
            for (const kvtest::TReportDumpCell& cell : row->Cells)
                text += (text.empty() ? "" : " ") + cell.Text;
            rows.push_back(text);
        }
        return rows;
    }
};

} // namespace

// ---- reviews and materials -----------------------------------------------------------------------

TEST_F(TordReportsStockTest, ReviewsAndMaterialsKeepTheRowsTheDeliveryFlagsAskFor) {
    // A fully delivered, B partly, C not at all.
    const Int64 a = Order(ordtest::kindRequest, {{3, "5"}});
    (void)Order(ordtest::kindDeliver, {{3, "5"}}, a);
    // One of the four is delivered, which makes B the partly delivered case.
    const Int64 b = Order(ordtest::kindRequest, {{4, "4"}});
    (void)Order(ordtest::kindDeliver, {{4, "1"}}, b);
    const Int64 c = Order(ordtest::kindRequest, {{3, "2"}});
    // The place in this list gives the letter, so cFarOrder, the order without lines, reads as D.
    const std::vector<Int64> among = {a, b, c, ordtest::cFarOrder};
    // The one row of the order is crossed with two names, which gives two attachments under the
    // journal's number, not under the order's own id.
    Run("insert into \"Attachments\" (\"AttGuid\", \"AttRefID\", \"AttName\") select 'Journals', \"OrdJournal\", n "
        "from \"Orders\", (values ('عقد.pdf'), ('صورة.png')) v(n) where \"OrdID\" = " +
        std::to_string(a));

    // One case holds the flags to set and the two texts they lead to. A flag that is not named
    // keeps its default, and the first case shows that the defaults let all three groups through.
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Flags;
        const char* Reviews;   // of A, B, C and the order without lines (D)
        const char* Materials; // headers and lines
    } const cases[] = {
        {"every flag (the default)", {}, "D,A,B,C", "H سكر|A 5 5|C 2 0|H ثلاجة|B 4 1"},
        {"delivered only: q = r, also 0 = 0",
         {{"ShowPartlyDelivered", "false"}, {"ShowNotDelivered", "false"}},
         "D,A",
         "H سكر|A 5 5"},
        {"partly only", {{"ShowDelivered", "false"}, {"ShowNotDelivered", "false"}}, "B", "H ثلاجة|B 4 1"},
        {"not delivered only: no header for the fridge",
         {{"ShowDelivered", "false"}, {"ShowPartlyDelivered", "false"}},
         "C",
         "H سكر|C 2 0"},
        {"no flag: nothing",
         {{"ShowDelivered", "false"}, {"ShowPartlyDelivered", "false"}, {"ShowNotDelivered", "false"}},
         "",
         ""},
    };
    // The same flags run through both reports, since they must agree on which orders count as
    // delivered. D shows in the reviews only: it has no lines, so the materials have nothing to
    // list for it.
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        const kvtest::TReportDump reviews = RunReport<TrepOrdReviews>(Bag(t.Flags), {{"Detail", {"OrdID"}}});
        EXPECT_EQ(OrdrsIDs(reviews, among), t.Reviews);
        std::unique_ptr<TrepOrdMaterials> kept;
        const kvtest::TReportDump materials = RunReport<TrepOrdMaterials>(
            Bag(t.Flags), {{"HeaderDetail", {"MatName"}}, {"Detail", {"OrdID", "OdtDebit", "OdtCredit"}}}, &kept);
        std::string text;
        for (const kvtest::TReportDumpRow* row : materials.Of({"HeaderDetail", "Detail"})) {
            // A header becomes "H" and the material's name. A header without rows would show up in
            // the text, so the cases also check that a material with no line left loses its
            // header.
            std::string line = row->Section == "HeaderDetail" ? "H " + row->Cells.at(0).Text : "";
            if (row->Section == "Detail") {
                // An order that is none of the three becomes "?", so an unexpected line fails the
                // comparison instead of being passed over.
                line = row->ID == a ? "A" : row->ID == b ? "B" : row->ID == c ? "C" : "?";
                // Cell 0 is the order's id, already shown as the letter. Cells 1 and 2 are the
                // requested and the delivered quantity, so B reads "B 4 1".
                line += " " + row->Cells.at(1).Text + " " + row->Cells.at(2).Text;
            }
            text += (text.empty() ? "" : "|") + line;
        }
        EXPECT_EQ(text, t.Materials) << "the deliveries are of no open-ended kind";
    }
    // A second run without flags reads the other cells of the review, as the loop above asked for
    // the id alone.
    const kvtest::TReportDump reviews =
        RunReport<TrepOrdReviews>(Bag(), {{"Detail", {"OrdID", "AttCount", "OdnfQnt", "OdnfRefQnt", "OrdPreTax"}}});
    for (const kvtest::TReportDumpRow* row : reviews.Of({"Detail"}))
        if (row->ID == a) {
            EXPECT_EQ(row->Cell("AttCount"), "2") << "the attachments of the order's journal";
            EXPECT_EQ(row->Cell("OdnfQnt"), "5");
            EXPECT_EQ(row->Cell("OdnfRefQnt"), "5");
            // Five units at 10 going out: -1 * 5 * 10 = -50.
            EXPECT_EQ(row->Cell("OrdPreTax"), "-50");
        } else if (row->ID == c) {
            // An order without attachments shows a zero, not an empty cell.
            EXPECT_EQ(row->Cell("AttCount"), "0");
        }
}

// Each listed order shows its own journal's attachments: not another
// journal's, nor another table's rows under the journal's number; the
// statement counts the listed journals' alone.
TEST_F(TordReportsStockTest, EachReviewedOrderCountsItsOwnJournalsAttachments) {
    // The three orders get 3, 0 and 1 attachments. Different counts make a swapped or summed count
    // visible.
    const Int64 three = Order(ordtest::kindRequest, {{3, "5"}});
    const Int64 none = Order(ordtest::kindRequest, {{4, "1"}});
    const Int64 one = Order(ordtest::kindRequest, {{3, "2"}});
    // Returns a subselect as text, not a number, so that it can be placed inside the insert that
    // attach builds.
    const auto journal = [](Int64 vOrder) {
        return "(select \"OrdJournal\" from \"Orders\" where \"OrdID\" = " + std::to_string(vOrder) + ")";
    };
    // vRef is placed in the statement as an SQL expression, so it may be a subselect or a plain
    // number. generate_series gives one row for each number from 1 to vCount, hence vCount
    // attachments.
    const auto attach = [this](const std::string& vGuid, const std::string& vRef, int vCount) {
        Run("insert into \"Attachments\" (\"AttGuid\", \"AttRefID\", \"AttName\") select '" + vGuid + "', " + vRef +
            ", 'مرفق ' || n || '.pdf' from generate_series(1, " + std::to_string(vCount) + ") n");
    };
    attach("Journals", journal(three), 3);
    attach("Journals", journal(one), 1);
    // The number is right but the table's name is not: these two rows carry the journal number of
    // the order without attachments, and that order must still show 0.
    attach("Elements", journal(none), 2);
    // A number that is the journal of none of the three orders. Its four rows must turn up in no
    // count.
    attach("Journals", "9007199254740993", 4);
    std::unique_ptr<TrepOrdReviews> report;
    const kvtest::TReportDump dump = RunReport<TrepOrdReviews>(Bag(), {{"Detail", {"OrdID", "AttCount"}}}, &report);
    // The comparison is made on the whole map, so an order missing from the report fails as well
    // as a wrong count. Other orders of the firm are filtered out below.
    std::map<Int64, std::string> shown;
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
        if (row->ID == three || row->ID == none || row->ID == one) shown[row->ID] = row->Cell("AttCount");
    EXPECT_EQ(shown, (std::map<Int64, std::string>{{three, "3"}, {none, "0"}, {one, "1"}}));
    // The counts alone would not tell how they were reached, so the statement's text is checked
    // too. The lateral subselect counts for one journal at a time, and an aggregate without
    // grouping yields a row even when nothing matches, which is where the 0 comes from.
    const std::string sql = report->MakeSQL();
    EXPECT_NE(sql.find("left join lateral (select count(*) as \"AttCount\" from \"Attachments\" where \"AttGuid\" = "
                       "'Journals' and \"AttRefID\" = \"OrdJournal\") \"JurAtt\" on true"),
              std::string::npos)
        << sql;
    // Grouping by the reference would mean counting the whole attachments table first and joining
    // after that.
    EXPECT_EQ(sql.find("group by \"AttRefID\""), std::string::npos) << sql;
}

// ---- the material balances with order quantities ------------------------------------------------

TEST_F(TordReportsStockTest, BalancesListTheMaterialsInOrdersOpenOnTheSidesAsked) {
    // Sugar: requested 8, delivered 3, repealed 1, taken back 2, returned 1:
    // open 8 + 2 - 3 - 1 = 6 (the returned sale changes nothing).
    const Int64 request = Order(ordtest::kindRequest, {{3, "8"}});
    (void)Order(ordtest::kindDeliver, {{3, "3"}}, request);
    (void)Order(ordtest::kindRepeal, {{3, "1"}}, request);
    (void)Order(ordtest::kindSaleBack, {{3, "2"}}, request, 1);
    (void)Order(ordtest::kindRetSale, {{3, "1"}}, 0, 1);
    // The fridge bought 4 and delivered 4; rice bought 3 and sold 1, both open.
    const Int64 fridge = Order(ordtest::kindBuyRequest, {{4, "4"}}, 0, 1);
    (void)Order(orsBuyDeliver, {{4, "4"}}, fridge, 1);
    (void)Order(ordtest::kindBuyRequest, {{6, "3"}}, 0, 1);
    (void)Order(ordtest::kindRequest, {{6, "1"}});

    const std::vector<std::string> cells = {"MatName",    "BuyRequest", "BuyDeliver", "SaleRequest", "SaleDeliver",
                                            "SaleRepeal", "SaleBack",   "RetSale",    "SaleBalance"};
    // Takes the flags by value because it adds two of its own. The names are sorted by their bytes
    // before they are joined, so the expected lists are in that order and say nothing about the
    // report's own sorting.
    const auto run = [&](std::vector<std::pair<std::string, std::string>> vFlags) {
        vFlags.push_back({"ShowBooks", "false"});
        vFlags.push_back({"ShowServices", "false"});
        std::vector<std::string> rows = Rows<TrepOrdBalances>(Bag(vFlags), {}, {"MatName"});
        std::sort(rows.begin(), rows.end());
        std::string text;
        for (const std::string& row : rows)
            text += (text.empty() ? "" : ",") + row;
        return text;
    };
    EXPECT_EQ(run({}), "أرز,ثلاجة,سكر") << "flour stands in no order";
    // The flag adds the materials that stand in no order: flour and the five production materials
    // join the three ordered ones, nine in all.
    EXPECT_EQ(run({{"NoneOrder", "true"}}), "أرز,ثلاجة,دقيق,رف,سكر,طاولة,كرسي,لوح خشب,مسمار");
    // Rice has 3 requested from the supplier and none delivered. The fridge has 4 - 4 = 0 open and
    // drops out.
    EXPECT_EQ(run({{"BuyOrder", "true"}}), "أرز") << "the fridge's request is fully delivered";
    // Sugar has 6 open and rice 1. The fridge was never requested for sale.
    EXPECT_EQ(run({{"SaleOrder", "true"}}), "أرز,سكر");
    // Two flags narrow the list instead of widening it: sugar is open for sale alone, so rice
    // remains as the one material open on both sides.
    EXPECT_EQ(run({{"BuyOrder", "true"}, {"SaleOrder", "true"}}), "أرز") << "open on both sides";
    EXPECT_EQ(run({{"TransOrder", "true"}}), "");

    std::unique_ptr<TrepOrdBalances> kept;
    std::vector<std::string> rows;
    // The search text ends in the space that follows the first cell, so it matches the whole name
    // and not a longer name that begins the same way.
    for (const std::string& row :
         Rows<TrepOrdBalances>(Bag({{"ShowBooks", "false"}, {"NoneOrder", "true"}}), {}, cells, &kept))
        if (row.starts_with("سكر ") || row.starts_with("دقيق ")) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    // The stock left after the 4 the requests keep open.
    const std::string left = Read("select trim_scale(sum(\"BtmDebit\" - \"BtmCredit\") - 4) from \"BilItems\" where "
                                  "\"BtmElement\" = 3");
    // After the name come the two purchase columns, then 8 requested, 3 delivered, 1 repealed, 2
    // taken back and 1 returned, and last the balance. trim_scale drops trailing zeros from the
    // database's number so that its text can equal the cell's.
    EXPECT_EQ(rows, (std::vector<std::string>{"دقيق 0 0 0 0 0 0 0 12", "سكر 0 0 8 3 1 2 1 " + left}))
        << "flour's record is cleared: no quantity of sugar's is left, and its plain stock";
    // The two figures count a sale-back differently: what remains here is 8 + 2 - 3 - 1 = 6, while
    // the balance above takes 8 - 3 - 1 = 4 from the stock.
    EXPECT_EQ(kept->Info(3).SaleRemain(), Currency(6)) << "a sale-back adds, a returned sale does not";

    // Only the orders linked to the request: its delivery, repeal and sale-back.
    std::unique_ptr<TrepOrdBalances> linked;
    (void)Rows<TrepOrdBalances>(Bag({{"RefID", std::to_string(request)}, {"NoneOrder", "true"}}), {}, {"MatName"},
                                &linked);
    const TOrderInfo info = linked->Info(3);
    // The request is the order the others refer to and has no reference to itself, so its own 8 is
    // not counted.
    EXPECT_EQ(info.SaleRequest, Currency());
    EXPECT_EQ(info.SaleDeliver, Currency(3));
    EXPECT_EQ(info.SaleRepeal, Currency(1));
    EXPECT_EQ(info.SaleBack, Currency(2));
    EXPECT_EQ(info.RetSale, Currency()) << "the returned sale was made from no order";
    EXPECT_EQ(linked->Info(6).BuyRequest, Currency());

    // A book is listed whatever the order flags say.
    Run("insert into \"Materials\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\") values (20, '20', "
        "'مواد غذائية', true)");
    // Sugar and flour move under the new book. Neither is open on the purchase side, so the book
    // is listed although nothing below it passes the flag.
    Run("update \"Materials\" set \"ElmParent\" = 20 where \"ElmID\" in (3, 7)");
    const std::vector<std::string> tree = Rows<TrepOrdBalances>(Bag({{"BuyOrder", "true"}}), {}, {"MatName"});
    EXPECT_NE(std::find(tree.begin(), tree.end(), "مواد غذائية"), tree.end()) << testing::PrintToString(tree);
}

// ---- warehouse limits and production quantities --------------------------------------------------

TEST_F(TordReportsStockTest, WarehouseLimitsShowTheOrdersOfTheRowsWarehouseAndProductionTheDictatesNeeds) {
    // Sugar has no limit in the main warehouse and a lower one in the branch's.
    Run("insert into \"MatWhrLimits\" (\"MwlElement\", \"MwlWarehouse\", \"MwlMin\") values (3, 102, 1)");
    (void)Order(ordtest::kindRequest, {{3, "3"}});
    (void)Order(ordtest::kindRequest, {{3, "4"}, {4, "5"}});
    (void)Order(ordtest::kindRetSale, {{3, "2"}}, 0, 1);
    // Sugar is the one material asked for, so each row is one of its warehouses. The orders above
    // are all in the main warehouse, Order's default.
    std::vector<std::string> limits =
        Rows<TrepOrdMatWhrLimits>(Bag({{"ShowNoLimits", "true"}, {"ShowUnderMinLimit", "true"}, {"Material", "3"}}), {},
                                  {"MatName", "WhrID", "SaleRequest", "RetSale", "SaleBalance"});
    ASSERT_EQ(limits.size(), 2u) << testing::PrintToString(limits);
    // The names of the two warehouses decide the order here, and the main warehouse comes first.
    std::sort(limits.begin(), limits.end());
    // 3 and 4 requested make 7, and the returned 2 has a column of its own. The balance is the
    // stock of this warehouse less the 7, with the returned quantity not added.
    EXPECT_EQ(limits[0],
              "سكر المستودع الرئيسي 7 2 " + Read("select trim_scale(sum(\"BtmDebit\" - \"BtmCredit\") - 7) from "
                                                 "\"BilItems\" where \"BtmElement\" = 3 and "
                                                 "\"BtmWarehouse\" = 101"))
        << "the two lines of the main warehouse; the fridge is no material of the report";
    EXPECT_EQ(limits[1], "سكر مستودع الفرع 0 0 0") << "nothing in the other warehouse, whose stock is none";

    // A table needs 2 boards, two shelves 3 nails, a chair 1 board.
    Model(orsMdlTable, "طاولة", {{orsTable, "1"}, {orsBoard, "-2"}});
    // One run makes two shelves, so the need has to be counted in runs: 10 asked less 4 made
    // leaves 6, which is 3 runs of 3 nails, or 9.
    Model(orsMdlShelf, "رفان", {{orsShelf, "2"}, {orsNail, "-3"}});
    // Chairs also use boards. As both chairs are made, they must add nothing to the 12 boards the
    // tables need.
    Model(orsMdlChair, "كرسي", {{orsChair, "1"}, {orsBoard, "-1"}});
    std::unique_ptr<TOrdWriter> writer = OrdWriter(orsProdDictate);
    // The fourth line is sugar with model 0, a dictated material without a recipe. It must lead to
    // no need and stop nothing.
    for (const auto& [material, qnt, model] : std::vector<std::tuple<Integer, const char*, Integer>>{
             {orsTable, "10", orsMdlTable}, {orsShelf, "10", orsMdlShelf}, {orsChair, "2", orsMdlChair}, {3, "5", 0}}) {
        TBtmBand band = TBtmBand::Create(material);
        band.Qnt = ordtest::WriterMoney(qnt);
        band.UntSize = 1;
        band.Model = model;
        // The class that the materials made here have in the table, set by hand because the band
        // is built directly and not through OrdLine.
        band.ElmClassID = 4;
        (void)band.Fixup(1);
        // The band is filled in and fixed up before it is registered.
        writer->RegisterBand(band);
    }
    // The dictate is saved without a voucher. Its id is needed next, as the production bills are
    // filed under its journal.
    const Int64 dictate = SaveOrder(*writer, false);
    // 10 tables asked and 4 made leave 6, and 6 * 2 boards = 12.
    Produced(dictate, 9001, orsTable, "4");
    Produced(dictate, 9002, orsShelf, "4");
    Produced(dictate, 9003, orsChair, "2");
    std::unique_ptr<TrepOrdProdQnt> kept;
    // The parameter named after the table's model carries a quantity of 50. If it were used, the
    // boards would not come to 12.
    const kvtest::TReportDump dump = RunReport<TrepOrdProdQnt>(
        Bag({{"ShowBooks", "false"}, {"ProdBill" + std::to_string(orsMdlTable), "50"}}),
        {{"InProdSection", {"MatName", "InProdQnt"}}, {"OutProdSection", {"MatName", "OutProdQnt"}}}, &kept);
    EXPECT_EQ(Lines(dump, "InProdSection"), (std::vector<std::string>{"لوح خشب|12", "مسمار|9"}))
        << "6 tables of 2 boards; 6 shelves, 3 runs of 3 nails; the chairs are all made; sugar has no model; the "
           "bag's 50 tables play no part";
    EXPECT_EQ(Lines(dump, "OutProdSection"), std::vector<std::string>{}) << "the products are no need";
    // Inside the report a need is negative, while the cell above shows it as a positive 12.
    EXPECT_EQ(kept->ProdQnt(orsBoard), Currency(-12));
    // The 6 tables still to be made are not a quantity of this report, so the product reads zero.
    EXPECT_EQ(kept->ProdQnt(orsTable), Currency());
}

// ---- the order-line movement ---------------------------------------------------------------------

TEST_F(TordReportsStockTest, MovementGroupsTheOrderLinesByTheFiltersTheDesignPlaces) {
    (void)Order(ordtest::kindRequest, {{3, "2"}, {6, "1"}});
    (void)Order(ordtest::kindRequest, {{3, "1"}});
    (void)Order(ordtest::kindRequest, {{3, "1"}, {3, "1"}, {3, "1"}}, 0, -1, 7);
    // Ends every row with a line break, the last one too, so the expected texts all end in one.
    const auto joined = [](const std::vector<std::string>& vRows) {
        std::string text;
        for (const std::string& row : vRows)
            text += row + "\n";
        return text;
    };
    std::unique_ptr<TrepOtmMovement> kept;
    // On the 5th sugar has 2 + 1 = 3 in two lines, on the 7th 1 + 1 + 1 = 3 in three lines. The
    // running total is 0 on the first row and -3 on the second, so the 3 of the 5th are not in it.
    EXPECT_EQ(
        joined(Rows<TrepOtmMovement>(Bag(), {"MatName"}, {"cmfDate", "Debit", "Credit", "Count", "MatTotal"}, &kept)),
        "H سكر\n2024-03-05 00:00:00 0 3 2 0\n2024-03-07 00:00:00 0 3 3 -3\nH أرز\n2024-03-05 00:00:00 0 1 1 0\n")
        << "the material opens a group; the first row of a pass adds nothing to the running total";
    // The placed cells choose the grouping: the material's name brings one filter and the date the
    // other. The material is the master because it stands in the header.
    ASSERT_EQ(kept->Movements().FiltersArr.size(), 2u);
    EXPECT_EQ(kept->Movements().MasterFilter, smvMaterial);

    // Each case places other cells and so gets other groups from the same orders. A cell with no
    // matching filter stays empty, which the expected text shows as extra spaces.
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Params;
        std::vector<std::string> Header;
        std::vector<std::string> Detail;
        const char* Rows;
    } const cases[] = {
        {"no days: nothing chosen", {}, {}, {"MatName", "Credit", "ChosenCredit"}, "سكر 6 0\nأرز 1 0\n"},
        {"a day back from the last voucher line (7 March)",
         {{"Days", "1"}},
         {},
         {"MatName", "Credit", "ChosenCredit"},
         "سكر 6 3\nأرز 1 0\n"},
        {"the month", {{"Period", "2"}}, {}, {"cmfDate", "Credit", "Count"}, "2024-03-01 00:00:00 7 6\n"},
        {"no material filter: no material cell",
         {},
         {},
         {"cmfDate", "MatBalance", "MatTotal", "Credit"},
         "2024-03-05 00:00:00   4\n2024-03-07 00:00:00   3\n"},
        {"the account's running total",
         {},
         {"AccName"},
         {"cmfDate", "Total", "AccTotal"},
         "H شركة النور للتجارة\n2024-03-05 00:00:00 -40 0\n2024-03-07 00:00:00 -30 -30\n"},
    };
    // The figures come from six lines with 7 units in all, 4 on the 5th and 3 on the 7th. At a
    // price of 10 they make the account's -40 and -30. One day back from the 7th leaves out the
    // 5th, so of sugar's 6 just 3 are chosen and of rice none.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(joined(Rows<TrepOtmMovement>(Bag(c.Params), c.Header, c.Detail)), c.Rows);
    }

    // The customers' book at depth 0 holds both customers.
    Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (500, 'العملاء')");
    // Both customers now hang under one book, so the depth decides whether they are counted
    // together or apart.
    Run("update \"Accounts\" set \"ElmParent\" = 500 where \"ElmID\" in (501, 502)");
    (void)Order(ordtest::kindRequest, {{4, "1"}}, 0, -1, 8);
    // The order saved just before is the one order of the 8th, so the date is enough to find it
    // and hand it to the second customer.
    Run("update \"Orders\" set \"OrdAccount\" = 502 where \"OrdDate\" = '2024-03-08'");
    // Six lines of the first customer and one of the second are counted as 7 under their book.
    EXPECT_EQ(joined(Rows<TrepOtmMovement>(Bag({{"AccDepth", "0"}}), {}, {"cmfAccParent", "Count"})), "العملاء 7\n");
    // One level deeper, the same seven lines split into 6 and 1.
    EXPECT_EQ(joined(Rows<TrepOtmMovement>(Bag({{"AccDepth", "1"}}), {}, {"cmfAccParent", "Count"})),
              "شركة النور للتجارة 6\nO'Hara Trading 1\n");

    // A line of unit size 0 adds no unit quantity and stops nothing.
    std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindRequest);
    // A day of its own, later than the others, keeps this line apart: its group is the last row
    // and holds no other line.
    writer->SetDate(stctest::WriterDay(9));
    (void)OrdLine(*writer, 3, "2", 10, "0");
    // The order is saved while the statement's text is being built, so it exists by the time the
    // update runs.
    Run("update \"OrdItems\" set \"OtmUntSize\" = 0 where \"OtmMaster\" = " + std::to_string(SaveOrder(*writer)));
    EXPECT_EQ(Rows<TrepOtmMovement>(Bag(), {}, {"cmfDate", "Count"}).back(), "2024-03-09 00:00:00 1");
    std::unique_ptr<TrepOtmMovement> report;
    (void)Rows<TrepOtmMovement>(Bag(), {}, {"cmfDate", "Count"}, &report);
    // The report's own statement is wrapped and its rows without a unit quantity are counted. The
    // line of size 0 is alone on its day, so that day's sum is null, while the other days have a
    // value. One such row is expected.
    EXPECT_EQ(Read("select count(*) from (" + report->MakeOtmSQL().MakeSelectSQL().str() +
                   ") m where \"UntCredit\" is null"),
              "1")
        << "the day of the line of size 0 sums no unit quantity";
}

// ---- day limits, production dictates, line taxes -------------------------------------------------

TEST_F(TordReportsStockTest, DayLimitsProductionDictatesAndLineTaxesListWhatTheirLinesHold) {
    Run("insert into \"OrdDayLimits\" (\"OdlElement\", \"OdlQnt\") values (3, 10)");
    // All these requests have the same delivery date, the 9th, so it is the kind, the material and
    // the limit that decide what the report keeps.
    const auto request = [&](Integer vKind, Integer vMaterial, const char* vQnt, Integer vDirection = -1) {
        std::unique_ptr<TOrdWriter> writer = OrdWriter(vKind);
        writer->SetDeliverDate(rtl::EncodeDate(2024, 3, 9));
        (void)OrdLine(*writer, vMaterial, vQnt, 10, "0", 0, {}, vDirection);
        return SaveOrder(*writer);
    };
    (void)request(ordtest::kindRequest, 3, "5");
    (void)request(ordtest::kindRequest, 3, "7");
    (void)request(ordtest::kindBuyRequest, 3, "20", 1);
    (void)request(ordtest::kindRequest, 4, "3");
    // 5 + 7 = 12 against a limit of 10 leaves -2: a day over its limit shows by how much and is
    // not cut off at zero.
    EXPECT_EQ(Rows<TrepOrdDayLimits>(Bag(), {}, {"OrdDeliverDate", "MatName", "OrdQnt", "LimitQnt", "RemainQnt"}),
              std::vector<std::string>{"2024-03-09 00:00:00 سكر 12 10 -2"})
        << "two requests of a day in one row; the purchase request and the fridge without a limit are left out";
    // The filter starts one day after the delivery date, so the row above has to go.
    EXPECT_EQ(Rows<TrepOrdDayLimits>(Bag({{"FromDeliverDate", "2024-03-10"}}), {}, {"MatName"}),
              std::vector<std::string>{});

    // Ten tables with no bill yet; ten shelves of which two bills made 4 and 7.
    std::unique_ptr<TOrdWriter> writer = OrdWriter(orsProdDictate);
    // The two lines have no model. This report compares what was asked with what was made and
    // needs no recipe.
    for (const Integer material : {orsTable, orsShelf}) {
        TBtmBand band = TBtmBand::Create(material);
        band.Qnt = ordtest::WriterMoney("10");
        band.UntSize = 1;
        band.ElmClassID = 4;
        (void)band.Fixup(1);
        writer->RegisterBand(band);
    }
    const Int64 dictate = SaveOrder(*writer, false);
    // Two bills for the same product under one dictate, to show that their quantities are added
    // up.
    Produced(dictate, 9101, orsShelf, "4");
    Produced(dictate, 9102, orsShelf, "7");
    // Tables without a bill read 0 made and 10 left. Shelves read 4 + 7 = 11 made, and 10 - 11 =
    // -1 shows that overproduction stays negative.
    EXPECT_EQ(Rows<TrepOrdProdDictates>(Bag(), {}, {"MatName", "ProdRequest", "ProdDeliver", "ProdRemain"}),
              (std::vector<std::string>{"طاولة 10 0 10", "رف 10 11 -1"}))
        << "the requests of the day are of no production kind";

    // A line of two taxes, one of a tax no material class holds, and one of none.
    std::unique_ptr<TOrdWriter> taxed = OrdWriter(ordtest::kindRequest);
    // OrdLine returns the line's number, which ties the second tax to the same line.
    const Integer first = OrdLine(*taxed, 3, "1", 100, "15");
    // No material class holds tax 77, so the report can find no name for it but must still list
    // its row.
    taxed->TaxBuffer().RegisterTax(first, 77, Currency(2), Currency(2));
    (void)OrdLine(*taxed, 4, "1", 50, "0");
    const Int64 order = SaveOrder(*taxed);
    const kvtest::TReportDump dump = RunReport<TrepOtmTaxes>(
        Bag({{"OrdID", std::to_string(order)}}), {{"Detail", {"MatName", "OtxTax", "OtxTaxRate", "OtxTaxValue"}}});
    std::vector<std::string> lines = Lines(dump, "Detail");
    // Both rows begin with sugar's name. The letter V sorts before the bar that follows an empty
    // name, so the known tax comes first.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"سكر|VAT-O – ضريبة القيمة المضافة|15|-15", "سكر||2|2"}))
        << "the fridge's line has no tax";
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
        if (row->Cell("OtxTax").empty()) {
            // The text is empty for want of a name, but the cell's data still holds the id, so the
            // tax can be identified.
            EXPECT_EQ(row->FindCell("OtxTax")->Data, 77) << "the unknown tax's id";
        }
    }
}

// ---- accounts by materials, quotations followed --------------------------------------------------

TEST_F(TordReportsStockTest, AccountsByMaterialsShowWhatEachAccountHasOpenOfEachMaterial) {
    // A group of materials is never a column.
    Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\", "
        "\"MatClass\") values (20, 'مواد البقالة', '20', true, 0, 4)");
    // The orders without their vouchers: only their lines count here.
    const auto order = [&](Integer vKind, Integer vMaterial, const char* vQnt, Integer vDirection) {
        // Each call saves one order with one line for the writer's default account, so all of them
        // meet in a single row of the report.
        std::unique_ptr<TOrdWriter> writer = OrdWriter(vKind);
        (void)OrdLine(*writer, vMaterial, vQnt, 10, "0", 0, {}, vDirection);
        (void)SaveOrder(*writer, false);
    };
    // The sales side of sugar is 8 + 2 - 3 = 7: the request and the sale-back add, the delivery
    // takes away.
    order(ordtest::kindRequest, 3, "8", -1);
    order(ordtest::kindSaleBack, 3, "2", 1);
    order(ordtest::kindDeliver, 3, "3", -1);
    // Rice is on the same side through other kinds: 5 dictated for transfer less 2 received leaves
    // 3.
    order(orsTransDictate, 6, "5", -1);
    order(ordtest::kindReceipt, 6, "2", 1);
    order(ordtest::kindBuyRequest, 4, "4", 1);
    // The supplier's request of flour was disabled: it counts nowhere.
    std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindRequest);
    // If this order counted, the supplier would get a row and flour a column, so the checks below
    // would notice it.
    writer->SetAccount(stctest::accSupplier);
    (void)OrdLine(*writer, orsFlour, "9", 10, "0");
    Run("insert into \"OrdStates\" (\"OdstOrder\", \"OdstState\") values (" + std::to_string(SaveOrder(*writer)) +
        ", '-1')");
    // Runs the report and writes each account as its name followed by one bracket for each
    // material column. An empty bracket is an empty cell, which is not the same as [0].
    const auto run = [&](const std::vector<std::pair<std::string, std::string>>& vParams,
                         std::vector<std::string>* vTitles = nullptr) {
        std::unique_ptr<TrepOrdAccMats> report;
        const kvtest::TReportDump dump =
            RunReport<TrepOrdAccMats>(Bag(vParams), {{"Detail", {"AccName", "Compare"}}}, &report);
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            std::string text = row->Cell("AccName") + ":";
            // One row holds several cells of this layout, one for each material, so they are
            // collected by layout and not fetched by name.
            for (const kvtest::TReportDumpCell& cell : row->Cells)
                if (cell.Layout == "Compare") text += "[" + cell.Text + "]";
            rows.push_back(text);
        }
        // The column titles belong to the design and not to the rows, so they are read from the
        // kept report after the run. The walk goes along the cells of the last design row, and the
        // titles come in the same order as the brackets. A cell may have no layout, hence the null
        // check.
        if (vTitles != nullptr)
            for (TkvrDesignCell* cell = report->Detail()->DesignRows()->Last()->First(); cell != nullptr;
                 cell = cell->Next())
                if (cell->Layout() != nullptr && cell->Layout()->Name() == "Compare")
                    vTitles->push_back(static_cast<TpmrDesignCell*>(cell)->Info().Title);
        return rows;
    };
    std::vector<std::string> titles;
    // In the material cache's order (rice, fridge, sugar): sugar 8 requested, 2 taken back, 3 delivered;
    // rice 5 dictated, 2 received; the fridge only on the purchase side.
    EXPECT_EQ(run({{"ShowID", "1"}}, &titles), std::vector<std::string>{"شركة النور للتجارة:[3][0][7]"});
    EXPECT_EQ(titles, (std::vector<std::string>{"أرز", "ثلاجة", "سكر"})) << "the materials' names, flour has none";
    // The purchase side has the fridge's 4 and nothing else, but the columns stay the same three.
    EXPECT_EQ(run({{"ShowID", "2"}}), std::vector<std::string>{"شركة النور للتجارة:[0][4][0]"});
    // With these two values the columns are still built, yet their cells stay empty.
    for (const char* show : {"0", "3"})
        EXPECT_EQ(run({{"ShowID", show}}), std::vector<std::string>{"شركة النور للتجارة:[][][]"}) << show;
    // run adds to the list it is given, so the titles of the first run have to go first.
    titles.clear();
    // The six materials that stand in no counted order now get a column with 0. Rice keeps its 3
    // and sugar its 7, in the fifth and seventh place.
    const std::vector<std::string> all = run({{"ShowID", "1"}, {"ShowEmptyMaterials", "true"}}, &titles);
    EXPECT_EQ(all, std::vector<std::string>{"شركة النور للتجارة:[0][0][0][0][3][0][7][0][0]"});
    EXPECT_EQ(titles.size(), 9u) << "every material of the cache, flour among them, the group none";
    // The group is in the Materials table like the others but is marked as a book, which keeps it
    // out of the columns.
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "مواد البقالة"), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "دقيق"), titles.end());
}

TEST_F(TordReportsStockTest, QuotationsFollowWhatTheOrdersMadeFromThemAsked) {
    // Builds the callback that puts a note on a line. The pointer is copied into it, so it needs a
    // text that outlives the call, such as a literal.
    const auto note = [](const char* vNote) { return [vNote](TBtmBand& vBand) { vBand.Note = vNote; }; };
    std::unique_ptr<TOrdWriter> quote = OrdWriter(ordtest::kindQuotation);
    (void)OrdLine(*quote, 3, "10", 10, "0", 0, note("أ"));
    (void)OrdLine(*quote, 4, "2", 50, "0");
    const Int64 quotation = SaveOrder(*quote, false);
    std::unique_ptr<TOrdWriter> asked = OrdWriter(ordtest::kindRequest);
    // The request names the quotation here, and its line names it again in the callback.
    asked->SetRefID(quotation);
    (void)OrdLine(*asked, 3, "6", 10, "0", 0, [quotation](TBtmBand& vBand) {
        vBand.RefID = quotation;
        // A different note from the quotation's, so the expected text can show both and their
        // order.
        vBand.Note = "ب";
    });
    // The delivery that follows is made from this request and not from the quotation, so its 4 can
    // reach the quotation's row only by way of the request.
    const Int64 request = SaveOrder(*asked);
    (void)Order(ordtest::kindDeliver, {{3, "4"}}, request);
    // Rice delivered straight from the quotation: nothing quoted nor requested.
    (void)Order(ordtest::kindDeliver, {{6, "1"}}, quotation);
    // A quotation never requested, a request of no quotation.
    const Int64 unasked = Order(ordtest::kindQuotation, {{6, "5"}});
    (void)Order(ordtest::kindRequest, {{6, "3"}});
    const std::vector<std::string> cells = {"MatName", "Quotation", "Request", "Deliver", "Repeal", "Notes"};
    const std::string q = std::to_string(quotation);
    const std::string u = std::to_string(unasked);
    const auto rows = [&](const std::vector<std::pair<std::string, std::string>>& vParams) {
        return Rows<TrepOrdQuotations>(Bag(vParams), {"OrdID"}, cells);
    };
    // Rows without notes end in the empty notes cell.
    const std::vector<std::string> shown = {"H " + q, "سكر 10 6 4 0 [أ]–[ب]", "ثلاجة 2 0 0 0 ", "H " + u,
                                            "أرز 5 0 0 0 "};
    // Sugar was quoted 10, asked 6 and delivered 4. The fridge was quoted 2 and never asked for.
    // The request of 3 rice made from no quotation appears nowhere.
    EXPECT_EQ(rows({}), shown) << "neither kind: both";
    EXPECT_EQ(rows({{"SaleQuotation", "true"}}), shown);
    EXPECT_EQ(rows({{"BuyQuotation", "true"}}), std::vector<std::string>{}) << "no purchase quotation";
    // The flag adds the rice delivered straight from the quotation, with 0 quoted, 0 requested and
    // 1 delivered. The second quotation's rows stay as they were.
    EXPECT_EQ(rows({{"ShowEmpty", "true"}}),
              (std::vector<std::string>{"H " + q, "سكر 10 6 4 0 [أ]–[ب]", "ثلاجة 2 0 0 0 ", "أرز 0 0 1 0 ",
                                        "H " + u, "أرز 5 0 0 0 "}));
}

// ---- the orders' sections of the audit report and the statement of account -------------------------

TEST_F(TordReportsStockTest, TheOrdersAuditRowsCarryTheNamesTheOrderNames) {
    const Int64 order = Order(ordtest::kindRequest, {{3, "2"}});
    const auto run = [&](const std::string& vProvider) {
        // All three kinds of change are asked for, so the section is not narrowed by action.
        ordtest::TRunParams params = Bag({{"Insert", "true"}, {"Update", "true"}, {"Delete", "true"}});
        // The parameter is left untouched for an empty name, which makes that run the one over all
        // sections.
        if (!vProvider.empty()) params->GetParam("Provider")->SetAsString(vProvider);
        return Lines(RunReport<TrepAudits>(params, {{"TOrdAuditsProvider",
                                                     {"AdtKey", "AdtAction", "OrdMuniment", "OaccName", "OwhrName",
                                                      "OwrtName", "OdlrName", "ObntName", "OsbaName"}}}),
                     "TOrdAuditsProvider");
    };
    const std::vector<std::string> rows = run("");
    // The request names its account and warehouse, no dealer, target warehouse or target branch.
    const std::string inserted = std::to_string(order) + "|I|طلب مبيعات|شركة النور للتجارة|المستودع الرئيسي||||";
    // Other orders of the firm may have rows of their own, so the test looks for exactly one
    // insert row of this order. The four empty cells at its end are the names the order does not
    // have.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), inserted), 1) << testing::PrintToString(rows);
    // Naming the orders' section gives the same rows as naming none, so the filter drops nothing
    // from the section it selects.
    EXPECT_EQ(run("TOrdAuditsProvider"), rows);
    EXPECT_TRUE(run("TBilAuditsProvider").empty()) << "asked for another section";
}

// A plain test without the firm: the lists are expected to be filled by loading the library, with
// no login or database rows set up here.
TEST(ordReportsRegister, LoadingTheLibraryRegistersTheOrdersSectionsOnceAfterTheStocks) {
    const TAccEntireProviders& providers = vqaReports::AccEntireProviders();
    std::vector<std::string> names;
    for (Integer i = 0; i < providers.Count(); ++i)
        names.push_back(providers.Items(i).Name());
    // A second registration would list the requests twice in the statement.
    EXPECT_EQ(std::count(names.begin(), names.end(), "TordAccEntireProvider"), 1);
    // find gives the end when a name is missing, so the comparison also fails if the stock's
    // provider is not there.
    EXPECT_LT(std::find(names.begin(), names.end(), "TstcAccEntireProvider") - names.begin(),
              std::find(names.begin(), names.end(), "TordAccEntireProvider") - names.begin());
    std::vector<std::string> audits;
    const TAuditsProviders& registered = vqdbaReports::AuditsProviders();
    for (Integer i = 0; i < registered.Count(); ++i)
        audits.push_back(registered.Items(i).Name());
    EXPECT_EQ(std::count(audits.begin(), audits.end(), "TOrdAuditsProvider"), 1);
}

TEST_F(TordReportsStockTest, TheStatementListsTheRequestLinesAmongTheVouchersByDateThenJournal) {
    // The voucher written below needs a kind of its own, because it is entered directly and comes
    // from no order.
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\", \"MunIsInternal\", "
        "\"MunCategory\") values (30, 'سند قيد', 0, '', false, '')");
    // The next journal the firm hands out is vJournal.
    const auto journal = [&](Int64 vJournal) {
        // The sequence's name is cut out of the column's default, so it need not be known here.
        // setval marks the given number as used, so vJournal - 1 makes vJournal the next one.
        Run("select setval((regexp_match(column_default, 'nextval\\(''(.*)''::regclass\\)'))[1]::regclass, " +
            std::to_string(vJournal - 1) +
            ") from information_schema.columns where table_name = 'Journals' and column_name = 'JurID'");
    };
    const auto day = [](int vDay) { return rtl::EncodeDate(2024, 3, static_cast<Word>(vDay)); };
    journal(40);
    // An entry of 500 on the customer and -500 on sales, which sum to zero. It gives the statement
    // a row that no order stands behind.
    TVouWriter voucher;
    voucher.SetMuniment(30);
    voucher.SetDate(day(1));
    voucher.SetCur(1);
    voucher.SetEqu(1);
    (void)voucher.RegisterBand(ordtest::WriterMoney("500"), stctest::accCustomer, day(1), 1, 1, "", "", false);
    (void)voucher.RegisterBand(ordtest::WriterMoney("-500"), stctest::accSales, day(1), 1, 1, "", "", false);
    // Write takes the caller's transaction, which is therefore started before it and committed
    // after it.
    Transaction().Start();
    (void)voucher.Write(Transaction(), 0);
    Transaction().Commit();
    const auto request = [&](Integer vKind, int vDay, Int64 vJournal, const std::function<void(TOrdWriter&)>& vLines,
                             Integer vDirection = -1) {
        // Zero leaves the sequence running. The purchase request saved after journal 60 thus gets
        // 61.
        if (vJournal != 0) journal(vJournal);
        std::unique_ptr<TOrdWriter> writer = OrdWriter(vKind);
        writer->SetDate(day(vDay));
        vLines(*writer);
        (void)vDirection;
        // A request of the kind without voucher is saved without one, so it can appear in the
        // statement only through its order line.
        return SaveOrder(*writer, vKind != ordtest::kindNoVoucher);
    };
    // The 3rd: a request without voucher in journal 47, one with its voucher in 52; the 5th after every voucher.
    (void)request(ordtest::kindNoVoucher, 3, 47, [&](TOrdWriter& w) { (void)OrdLine(w, 3, "2", 10, "0"); });
    (void)request(ordtest::kindRequest, 3, 52, [&](TOrdWriter& w) {
        const Integer line = OrdLine(w, 4, "2", 50, "0");
        // Two serials on one line must not double the line: they are expected in one cell, parted
        // by a carriage return.
        w.SerBuffer().RegisterSerial(line, "SN-1", 0);
        w.SerBuffer().RegisterSerial(line, "SN-2", 0);
    });
    (void)request(ordtest::kindRequest, 5, 60, [&](TOrdWriter& w) { (void)OrdLine(w, 6, "1", 7.25, "0"); });
    (void)request(ordtest::kindBuyRequest, 5, 0, [&](TOrdWriter& w) { (void)OrdLine(w, 3, "5", 8, "6", 0, {}, 1); });
    // Of another account, a request and a quotation never show.
    std::unique_ptr<TOrdWriter> other = OrdWriter(ordtest::kindRequest);
    other->SetAccount(stctest::accSupplier);
    (void)OrdLine(*other, 3, "1", 10, "0");
    (void)SaveOrder(*other);
    (void)Order(ordtest::kindQuotation, {{3, "1"}});

    // Runs the statement with cells of two sections and writes their rows in the order they come,
    // "V" for a voucher line and "O" for an order line. The mix of the two is what this test is
    // about.
    const auto statement = [&](const ordtest::TRunParams& vParams) {
        auto report = rtl::New<TrepAccEntire>(vParams);
        kvtest::TReportRunner runner(*report);
        runner.Show("ItmDetails", {"VouID", "ItmDebit", "ItmCredit"});
        runner.Show("TordAccEntireProvider",
                    {"OrdMuniment", "MatName", "OtmQnt", "OtmPrice", "OtmPreTotal", "OtmTotal",
                     "OtmRemain", "OtsSerial", "OdfID"});
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow& row : runner.Run().Rows) {
            if (row.Section == "ItmDetails") {
                // The voucher's id is handed out by the database and unknown to the test. Its
                // journal was chosen above, so the row is shown by the journal's number.
                const std::string journalOf = Read("select \"VouJournal\" from \"Vouchers\" where \"VouID\" = " +
                                                   row.Cell("VouID"));
                rows.push_back("V " + journalOf + " " + row.Cell("ItmDebit") + " " + row.Cell("ItmCredit"));
            }
            if (row.Section != "TordAccEntireProvider") continue;
            std::string text = "O";
            for (const kvtest::TReportDumpCell& cell : row.Cells)
                text += " " + cell.Text;
            rows.push_back(text);
        }
        return rows;
    };
    ordtest::TRunParams params = Bag();
    params->GetParam("Account")->SetAsInteger(stctest::accCustomer);
    const std::vector<std::string> admin = statement(params);
    // A request's own voucher (same journal) comes first; the 5th's requests after the 3rd's vouchers.
    const std::vector<std::string> expected = {
        "V 40 500 0",
        "O طلب بلا قيد سكر -2 10 -20 -20 2  ",
        "V 52 100 0",
        "O طلب مبيعات ثلاجة -2 50 -100 -100 2 SN-1\rSN-2 ",
        "V 60 7.25 0",
        "O طلب مبيعات أرز -1 7.25 -7.25 -7.25 1  ",
        "V 61 0 34",
        "O طلب شراء سكر 5 8 46 46 5  ",
    };
    // On the 3rd the request in journal 47 comes before the voucher of journal 52, so within a day
    // the journal decides. The line of 52 follows its own voucher. In the purchase, 5 at 8 with 6
    // of tax make the 46.
    EXPECT_EQ(admin, expected);

    // An account without requests adds no rows.
    params->GetParam("Account")->SetAsInteger(stctest::accSales);
    // rfind with position 0 tests the beginning of the text, so a row counts as an order line by
    // its prefix alone.
    for (const std::string& row : statement(params))
        EXPECT_EQ(row.rfind("O ", 0), std::string::npos) << row;

    // After the last process, on the 3rd in journal 52: only what follows it.
    Run("insert into \"AccProcs\" (\"AcpsID\", \"AcpsAccount\", \"AcpsDate\") values (52, " +
        std::to_string(stctest::accCustomer) + ", '2024-03-03')");
    // The check before this one left the sales account in the shared parameters, so the customer
    // is set again.
    params->GetParam("Account")->SetAsInteger(stctest::accCustomer);
    params->GetParam("FromLastProc")->SetAsBoolean(true);
    std::vector<std::string> orders;
    for (const std::string& row : statement(params))
        if (row.rfind("O ", 0) == 0) orders.push_back(row);
    // Both lines of the 3rd fall away: journal 47 lies before the process and 52 is the process's
    // own. The two lines of the 5th remain. Voucher rows are not compared here.
    EXPECT_EQ(orders, (std::vector<std::string>{expected[5], expected[7]}));

    // A clerk without the cost-prices right reads 0 as the purchase request's money, the sales' as they are.
    params->GetParam("FromLastProc")->SetAsBoolean(false);
    // The user is given an empty list of rights, so none has to be taken away.
    AddUser("clerk", "[]");
    LogInAlone("clerk");
    const std::vector<std::string> clerk = statement(params);
    // A fatal check, because the rows are picked by index next and a shorter list would be read
    // past its end.
    ASSERT_EQ(clerk.size(), expected.size());
    EXPECT_EQ(clerk[5], expected[5]);
    // Price and both totals become 0, while the quantity 5 and the remaining 5 stay: the right
    // covers the money and not the goods.
    EXPECT_EQ(clerk[7], "O طلب شراء سكر 5 0 0 0 5  ");
}
