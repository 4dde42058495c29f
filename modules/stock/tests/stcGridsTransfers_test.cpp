// The transfer, paired out/in and production grids on a firm database: a
// transfer row split into one pair per cost layer it takes (the rest beyond
// the layers one more pair), the incoming twin's warehouse, branch and
// account, one row read back per pair; the production pair saved in one
// writer, the raw materials' value spread over the products; production
// from a saved model by the agent.

#include "modules/stock/agent/stcClassesProduction.h"
#include "modules/stock/agent/stcClassesWriter.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Ids that the fixture gives to its production kind and its LIFO material. The unit row and the
// purchases write the 20 out in their SQL, so a change of gtLifo has to be made there too.
enum : Integer { gtProd = 44, gtLifo = 20 };

class TgtTransGrid : public TstcTransBilItemsGrid {};
class TgtOutGrid : public TstcProdOutBilItemsGrid {};
// The using-declaration makes DoLoComplete callable from the tests, which run the spreading of the
// raw value directly.
class TgtInGrid : public TstcProdInBilItemsGrid {
public:
    using TstcProdInBilItemsGrid::DoLoComplete;
};

// Types a product's share of the raw value. FactorCol writes to the active row, so the row has to
// be activated before the value is set.
void gtFactor(TstcBaseGrid& vGrid, Integer vRow, const char* vFactor) {
    vGrid.SetActiveRow(vRow);
    vGrid.BeginUpdate();
    vGrid.FactorCol->SetAsString(vFactor);
    vGrid.EndUpdate();
}

class TstcGridsTransfersTest : public stctest::TstcBgFirmTest {
public:
    // Adds what the transfer and production tests share: the target warehouse 102, two branches,
    // the LIFO material with its two cost layers and the production kind. The branches' current
    // accounts 530 and 510 appear in none of the expected lines, which carry 501 or 511.
    void BeforeLogIn() override {
        Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (102, 'مستودع الفرع الشمالي')");
        Run("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"BrnAccCurrent\") values (301, 'الفرع الرئيسي', 530), "
            "(302, 'فرع الشمال', 510)");
        // A LIFO material: 10 bought at 2 on the 1st, then 2 at 3 on the 2nd
        // (the newest layer, taken first).
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\", \"MatCostWay\") values (" +
            std::to_string(gtLifo) + ", 'زيت زيتون بكر ممتاز', '20', 4, 2)");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (20, 0, "
            "50, 1)");
        Buy(4000000001, 1, "10", "20");
        Buy(4000000002, 2, "2", "6");
        // The three accounts are all 511, so production lines show 511 on both sides. Raw
        // materials leave warehouse 101 and products enter 102.
        AddKind<TProdBillMuniment>(gtProd, "أمر إنتاج", "ProdBill", [](TProdBillMuniment& vKind) {
            vKind.SetAccMaterial(511);
            vKind.SetAccRaw(511);
            vKind.SetAccount(511);
            vKind.SetWarehouse(101);
            vKind.SetToWarehouse(102);
        });
    }
    // Stores a purchase of the LIFO material directly in the tables, as one cost layer. The
    // layer's unit cost is total by quantity: 20 / 10 = 2 and 6 / 2 = 3. The day is put after a
    // fixed 0 in the date, so it must be from 1 to 9.
    void Buy(Int64 vBill, int vDay, const char* vQnt, const char* vTotal) {
        const std::string bill = std::to_string(vBill);
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\") values (" + bill + ", '2024-03-0" + std::to_string(vDay) +
            "')");
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
            "\"BtmUnity\", \"BtmUntSize\", \"BtmQnt\", \"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmEqu\") "
            "values (" +
            bill + ", 0, '2024-03-0" + std::to_string(vDay) + "', 101, 20, 50, 1, " + vQnt + ", " + vQnt + ", 0, " +
            vTotal + ", 1)");
    }
    // Gives an empty grid with the header values that a bill form would hold: currency 1 at rate
    // 1, warehouse 101, day 5 and the kind. Day 5 lies after both purchases, so both layers can be
    // taken.
    template <typename TGrid> std::unique_ptr<TGrid> Lines(Integer vKind) {
        std::unique_ptr<TGrid> grid = rtl::New<TGrid>();
        TCurrencyInfo currency;
        currency.ID = 1;
        currency.Name = "ريال";
        currency.Equ = 1;
        grid->SetFCurInfo(currency);
        grid->SetBilWarehouse(101);
        grid->SetBilDate(stctest::WriterDay(5));
        grid->SetMuniment(vKind);
        return grid;
    }
    // Fills one row. Unit 50 has exchange 1 for the LIFO material, so its typed quantities are
    // also its base quantities. A price of 0 leaves it to the cost, or to the spreading, to set
    // one.
    void Line(TstcBaseGrid& vGrid, Integer vRow, Integer vMaterial, const char* vQnt, const char* vPrice) {
        Pick(vGrid, vGrid.BtmElementCol, vRow, vMaterial);
        Pick(vGrid, vGrid.UnityCol, vRow, 50, "Piece");
        Type(vGrid, vGrid.QntCol, vRow, vQnt);
        Type(vGrid, vGrid.PriceCol, vRow, vPrice);
    }
    // The bill's values as WriteGrid receives them, matching those that Lines sets on the grid.
    // The target branch and the account vary between tests; a target branch of 0 means that the
    // target has none.
    static std::shared_ptr<IMiscParams> Header(Int64 vBill, Integer vToBranch, Integer vAccount) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("ID", TValue::From(vBill));
        params->AddValue("BilDate", TValue::From(stctest::WriterDay(5)));
        params->AddValue("CurID", TValue::From(Integer{1}));
        params->AddValue("CurEqu", TValue::From(1.0));
        params->AddValue("BilAccount", TValue::From(vAccount));
        params->AddValue("BilWarehouse", TValue::From(Integer{101}));
        params->AddValue("BilToWarehouse", TValue::From(Integer{102}));
        params->AddValue("BilBranch", TValue::From(Integer{301}));
        params->AddValue("BilAccMaterial", TValue::From(Integer{511}));
        params->AddValue("BilAccRaw", TValue::From(Integer{511}));
        params->AddValue("BilToBranch", TValue::From(vToBranch));
        return params;
    }
    // Stores the bill's own row without lines; Save writes those later. The id comes back as text
    // for use in the queries.
    std::string NewBill(Int64 vBill, Integer vKind) {
        const std::string bill = std::to_string(vBill);
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\", \"BilAccount\", \"BilWarehouse\", "
            "\"BilToWarehouse\") values (" +
            bill + ", '2024-03-05', " + std::to_string(vKind) + ", 511, 101, 102)");
        return bill;
    }
    // The grids' saves in one transaction, in order.
    void Save(const std::vector<TstcBilItemsGrid*>& vGrids, Int64 vBill, Integer vToBranch = 0,
              Integer vAccount = 511) {
        // One transaction spans all the grids, so a failure in the second also undoes what the
        // first wrote. The order of the list matters for production: the out grid deletes the
        // lines of both sides, so it has to come before the in grid that writes them.
        TkvcSQLTransaction& transaction = Transaction();
        transaction.Start();
        try {
            for (TstcBilItemsGrid* grid : vGrids)
                grid->WriteGrid(vBill, Header(vBill, vToBranch, vAccount));
        } catch (...) {
            // The exception goes on to the test after the rollback, so a failed save is reported
            // and leaves no open transaction behind.
            transaction.Rollback();
            throw;
        }
        transaction.Commit();
    }
    void Read(TstcBilItemsGrid& vGrid, Int64 vBill) {
        Transaction().Start();
        vGrid.ReadGrid(vBill, prmClasses::MakeParams());
        Transaction().Commit();
    }
    // Each line as "number:qnt@warehouse/branch/account auto price".
    std::string Stored(const std::string& vBill) {
        // In SQL, joining text with null gives null, and string_agg leaves nulls out. Without the
        // coalesce calls a line with no branch or account would vanish from the result. trim_scale
        // turns -2.0000 into -2; it takes numeric values, hence the cast of the price.
        return Sql("select string_agg(\"BtmNumber\" || ':' || trim_scale(\"BtmQnt\") || '@' || \"BtmWarehouse\" || "
                   "'/' || coalesce(\"BtmBranch\", 0) || '/' || coalesce(\"BtmAccount\", 0) || case when "
                   "\"BtmIsAuto\" then ' auto' else '' end || ' ' || trim_scale(\"BtmPrice\"::numeric), ', ' order by "
                   "\"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = " +
                   vBill);
    }
    // Counts the rows that hold a material, so that blank rows in the grid do not matter.
    Integer FilledRows(TstcBaseGrid& vGrid) {
        Integer rows = 0;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            if (vGrid.RowMatData(row) != nullptr) ++rows;
        return rows;
    }
};

} // namespace

TEST_F(TstcGridsTransfersTest, ATransferRowIsOnePairPerCostLayerWithTheTwinInTheTargetWarehouse) {
    // The first switch splits a row by cost layers, the second replaces the typed price by the
    // layer's cost. The rows are typed with price 0, so the 3 and 2 expected below can come from
    // the layers alone.
    Kind(stctest::bgTrans)->SetUseCostQnt(true);
    Kind(stctest::bgTrans)->SetUseCostPrice(true);
    const Int64 id = 5000000701;
    const std::string bill = NewBill(id, stctest::bgTrans);
    auto grid = Lines<TgtTransGrid>(stctest::bgTrans);
    Line(*grid, 0, gtLifo, "5", "0");
    Line(*grid, 1, 3, "4", "0");
    // Branch 302 and account 501 differ from the bill's branch 301 and the kind's account 511, so
    // each side of a pair shows where its values came from: 301/501 going out, 302/511 coming in.
    ASSERT_NO_FATAL_FAILURE(Save({grid.get()}, id, 302, 501));
    // The newest layer (2 at 3) first, then 3 of the older one (at 2); sugar
    // has no layers: one pair at its average. Every line is priced at cost
    // once all lines are in, the twins at their outgoing line's price. The
    // twins take the target branch and the kind's material account.
    EXPECT_EQ(Stored(bill), "0:-2@101/301/501 3, 1:2@102/302/511 auto 3, 2:-3@101/301/501 2, "
                            "3:3@102/302/511 auto 2, 4:-4@101/301/501 0, 5:4@102/302/511 auto 0");

    auto read = Lines<TgtTransGrid>(stctest::bgTrans);
    ASSERT_NO_FATAL_FAILURE(Read(*read, id));
    // The six stored lines fold back into three rows, although just two were typed: the split of
    // the first row stays.
    EXPECT_EQ(FilledRows(*read), 3) << "one row per pair";
    // Lines are numbered in pairs, the outgoing one even and its twin odd: 0 and 1 are row 0, 2
    // and 3 row 1, 4 and 5 row 2.
    read->GoToNumber(5);
    EXPECT_EQ(read->CurRow(), 2) << "line 5 is the twin of row 2";
}

TEST_F(TstcGridsTransfersTest, WithoutLayersOrBeyondThemTheTransferKeepsItsWholeQuantity) {
    // Cost pricing is not switched on here, so the typed price 1 stays on each line, while the
    // quantity is still split by layers.
    Kind(stctest::bgTrans)->SetUseCostQnt(true);
    const Int64 id = 5000000702;
    const std::string bill = NewBill(id, stctest::bgTrans);
    auto grid = Lines<TgtTransGrid>(stctest::bgTrans);
    Line(*grid, 0, gtLifo, "15", "1");
    // Without the last two arguments the target branch is 0 and the account 511, so the twins show
    // the bill's branch 301.
    ASSERT_NO_FATAL_FAILURE(Save({grid.get()}, id));
    // 2 and 10 from the layers, the 3 they do not cover as one more pair;
    // the twin's branch is the bill's when the target has none.
    EXPECT_EQ(Stored(bill), "0:-2@101/301/511 1, 1:2@102/301/511 auto 1, 2:-10@101/301/511 1, "
                            "3:10@102/301/511 auto 1, 4:-3@101/301/511 1, 5:3@102/301/511 auto 1");
    // The outgoing lines hold their quantity as credit: 2 + 10 + 3 = 15. This query does not trim
    // the scale, so the four decimals show.
    EXPECT_EQ(Sql("select sum(\"BtmCredit\") from \"BilItems\" where \"BtmMaster\" = " + bill), "15.0000")
        << "nothing of the row is lost";
}

TEST_F(TstcGridsTransfersTest, TheProductionPairIsSavedByTheInGridAndTheRawValueIsSpreadByFactors) {
    const Int64 id = 5000000703;
    const std::string bill = NewBill(id, gtProd);
    auto out = Lines<TgtOutGrid>(gtProd);
    auto in = Lines<TgtInGrid>(gtProd);
    // The in grid has to know the out grid before the spreading, since the value it shares out is
    // the total of the raw lines there.
    in->SetOutItemsGrid(out.get());
    Line(*out, 0, 3, "10", "10");
    Line(*in, 0, 4, "1", "0");
    Line(*in, 1, 5, "1", "0");
    // The raw material is worth 10 * 10 = 100 and the factors add up to 4. The products get 100 *
    // 1 / 4 = 25 and 100 * 3 / 4 = 75, and with a quantity of 1 each these are also their prices.
    gtFactor(*in, 0, "1");
    gtFactor(*in, 1, "3");
    in->SetActiveRow(0);
    in->DoLoComplete();
    EXPECT_EQ(in->PriceCol->ReadRowValue<double>(0), 25);
    EXPECT_EQ(in->PriceCol->ReadRowValue<double>(1), 75);

    ASSERT_NO_FATAL_FAILURE(Save({out.get(), in.get()}, id));
    // The numbering runs on across the grids: the raw line is 0, the products are 1 and 2. The
    // sides balance at 100 against 25 + 75.
    EXPECT_EQ(Stored(bill), "0:-10@101/301/511 10, 1:1@102/301/511 25, 2:1@102/301/511 75")
        << "the raw materials leave the bill's warehouse, the products enter the target";
    // Saved again: the out grid deletes both sides, the in grid writes them.
    ASSERT_NO_FATAL_FAILURE(Save({out.get(), in.get()}, id));
    // A second save that only added lines would leave 6 here, and a second voucher below.
    EXPECT_EQ(Sql("select count(*) from \"BilItems\" where \"BtmMaster\" = " + bill), "3");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouRefID\" = " + bill), "1");

    auto outRead = Lines<TgtOutGrid>(gtProd);
    auto inRead = Lines<TgtInGrid>(gtProd);
    // The new pair is linked as well before it is read. Both grids read the same bill, and each
    // keeps the lines of its own side: one raw material and two products.
    inRead->SetOutItemsGrid(outRead.get());
    ASSERT_NO_FATAL_FAILURE(Read(*outRead, id));
    ASSERT_NO_FATAL_FAILURE(Read(*inRead, id));
    EXPECT_EQ(FilledRows(*outRead), 1);
    EXPECT_EQ(FilledRows(*inRead), 2);
}

TEST_F(TstcGridsTransfersTest, AModelFillsBothGridsOfTheProduction) {
    std::unique_ptr<TProdBilModel> model = rtl::New<TProdBilModel>();
    // The sign in a model decides the side: the positive quantity is the product for the in grid,
    // the negative ones are raw materials for the out grid.
    for (const auto& [element, qnt] : std::vector<std::pair<Integer, const char*>>{{4, "2"}, {3, "-6"}, {5, "-1"}}) {
        std::unique_ptr<TBilItemModel> item = rtl::New<TBilItemModel>();
        item->SetElement(element);
        item->SetUnity(50);
        item->SetSize(1);
        item->SetQnt(Currency::FromDouble(std::stod(qnt)));
        item->SetPrice(Currency(10));
        // The model takes the item over, so the pointer is empty afterwards and must not be used.
        model->Add(std::move(item));
    }
    auto out = Lines<TgtOutGrid>(gtProd);
    auto in = Lines<TgtInGrid>(gtProd);
    in->SetOutItemsGrid(out.get());
    Transaction().Start();
    in->LoadFromModel(*model);
    Transaction().Commit();
    EXPECT_EQ(FilledRows(*in), 1);
    EXPECT_EQ(FilledRows(*out), 2);
    ASSERT_NE(out->RowMatData(0), nullptr);
    EXPECT_EQ(out->RowMatData(0)->Info.ID, 3) << "the raw materials in the out grid";
    // The -1 of material 5 arrives as 1, because the out grid shows quantities without the model's
    // sign.
    EXPECT_EQ(out->QntCol->ReadRowValue<Currency>(1), Currency(1));
}

TEST_F(TstcGridsTransfersTest, MakeProductScalesTheModelToTheQuantityAskedFor) {
    // The models are registered before the first one is saved and before MakeProduct looks it up
    // by id.
    stcClasses::RegisterBilModels();
    std::unique_ptr<TProdBilModel> model = rtl::New<TProdBilModel>();
    model->SetName("نموذج إنتاج العصير");
    for (const auto& [element, qnt] : std::vector<std::pair<Integer, Integer>>{{4, 10}, {3, -20}, {5, -5}}) {
        std::unique_ptr<TBilItemModel> item = rtl::New<TBilItemModel>();
        item->SetElement(element);
        item->SetUnity(50);
        item->SetSize(1);
        item->SetQnt(Currency(qnt));
        item->SetPrice(Currency(2));
        model->Add(std::move(item));
    }
    Transaction().Start();
    // The save comes before the calls of MakeProduct, which get nothing but the model's id and
    // load its lines from the database.
    vqeModels().Save(Transaction(), *model);
    Transaction().Commit();
    const std::string parent = NewBill(5000000799, stctest::bgSale);
    // NewBill sets no journal, so its number is read back from the stored row. It is handed on as
    // the parent of the production's journal.
    const std::string journal = Sql("select \"BilJournal\" from \"Bills\" where \"BilID\" = " + parent);

    // A quantity scales the whole model by its ratio to the product's own: 25 / 10 = 2.5, so 20
    // becomes 50 and 5 becomes 12.5. With a quantity of 0, or a product that the model does not
    // hold, there is no ratio and the model's quantities stand.
    const struct {
        const char* Trace;
        Integer Element;
        Currency Qnt;
        const char* Lines;
    } cases[] = {
        {"25 of the product", 4, Currency(25), "25@102 -50@101 -12.5@101"},
        {"no quantity: the model's", 4, Currency(), "10@102 -20@101 -5@101"},
        {"a product not in the model: the model's", 9, Currency(7), "10@102 -20@101 -5@101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        // The 77 becomes the new bill's reference and the callback sets the note on the writer;
        // both are read back below. A result of 0 means that no bill was made.
        const Int64 id = stcClasses::MakeProduct(*Agent, gtProd, c.Element, model->ID(), 77, std::stoll(journal),
                                                 c.Qnt, [](TBilWriter& vWriter) { vWriter.SetNote("دفعة الصباح"); });
        ASSERT_NE(id, 0);
        const std::string bill = std::to_string(id);
        // The lines follow the model's order, with the product first, unlike the pair saved from
        // the grids, where the raw materials come first.
        EXPECT_EQ(Sql("select string_agg(trim_scale(\"BtmQnt\") || '@' || \"BtmWarehouse\", ' ' order by "
                      "\"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = " +
                      bill),
                  c.Lines);
        EXPECT_EQ(Sql("select \"BilNote\" || ' ' || \"BilRefID\" from \"Bills\" where \"BilID\" = " + bill),
                  "دفعة الصباح 77");
        EXPECT_EQ(Sql("select j.\"JurParent\" from \"Journals\" j join \"Bills\" b on b.\"BilJournal\" = j.\"JurID\" "
                      "where b.\"BilID\" = " +
                      bill),
                  journal);
        EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouRefID\" = " + bill), "1");
    }
    EXPECT_EQ(stcClasses::MakeProduct(*Agent, 99, 4, model->ID(), 0, 0, Currency(1)), 0) << "no such kind";
    EXPECT_EQ(stcClasses::MakeProduct(*Agent, gtProd, 4, 9999, 0, 0, Currency(1)), 0) << "no such model";
    // Counted just before the refused call, so that the comparison at the end shows that it left
    // no bill behind.
    const std::string bills = Sql("select count(*) from \"Bills\"");
    EXPECT_EQ(stcClasses::MakeProduct(*Agent, stctest::bgSale, 4, model->ID(), 0, 0, Currency(1)), 0);
    // This must hold before Kinds.back() is read, since back() on an empty container is undefined.
    ASSERT_FALSE(Messages->Shown.empty()) << "a sale kind is refused with a message";
    EXPECT_EQ(Messages->Kinds.back(), msgkError);
    EXPECT_EQ(Sql("select count(*) from \"Bills\""), bills);
}
