// The bill items grid on a firm database: lines written with their taxes,
// serials and voucher in the caller's transaction and rewritten in place,
// read back unsigned; the drawn columns; the production lines of a sale.

#include "modules/stock/stcGridsCols.h"
#include "modules/stock/stcGridsItems.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "modules/stock/stcClassesWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The grid with the fixture's input helpers' protected hooks opened.
class Tbi140Grid : public TstcBilItemsGrid {
public:
    using TstcBaseGrid::RowQnt;
};

class Tbi140AutoGrid : public TstcSaleAutoProdGrid {};

// Adds a tax that no line carries: the voucher cannot balance.
class Tbi140UnbalancedGrid : public Tbi140Grid {
protected:
    void DoBuildWriter(TBilWriter& vWriter, const TBilInfo&) override {
        vWriter.TaxBuffer().RegisterTax(0, 9, Currency(15), Currency(-15));
    }
};

class TstcBi140Test : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\", \"MatIsSerial\") values "
            "(10, 'هاتف ذكي', '10', 4, true)");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (10, 0, "
            "50, 1)");
        Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (102, 'مستودع الإنتاج')");
    }
    template <typename TGrid = Tbi140Grid>
    std::unique_ptr<TGrid> ItemsGrid(Integer vKind) {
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
    void Line(TstcBaseGrid& vGrid, Integer vRow, Integer vMaterial, const char* vQnt, const char* vPrice) {
        Pick(vGrid, vGrid.BtmElementCol, vRow, vMaterial);
        Pick(vGrid, vGrid.UnityCol, vRow, 50, "Piece");
        Type(vGrid, vGrid.QntCol, vRow, vQnt);
        Type(vGrid, vGrid.PriceCol, vRow, vPrice);
    }
    // The header the bill form would gather.
    static std::shared_ptr<IMiscParams> Header(Int64 vBill) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("ID", TValue::From(vBill));
        params->AddValue("BilDate", TValue::From(stctest::WriterDay(5)));
        params->AddValue("CurID", TValue::From(Integer{1}));
        params->AddValue("CurEqu", TValue::From(1.0));
        params->AddValue("BilAccount", TValue::From(Integer{501}));
        params->AddValue("BilWarehouse", TValue::From(Integer{101}));
        return params;
    }
    std::string NewBill(Int64 vBill, Integer vKind) {
        const std::string bill = std::to_string(vBill);
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\", \"BilAccount\", \"BilWarehouse\") values "
            "(" + bill + ", '2024-03-05', " + std::to_string(vKind) + ", 501, 101)");
        return bill;
    }
    // Lines, taxes, serials, line descriptors, and voucher lines of the bill.
    std::string Counts(const std::string& vBill) {
        return Sql("select (select count(*) from \"BilItems\" where \"BtmMaster\" = " + vBill +
                   ") || ' ' || (select count(*) from \"BtmTaxes\" where \"BtxMaster\" = " + vBill +
                   ") || ' ' || (select count(*) from \"BtmSerials\" where \"BtsMaster\" = " + vBill +
                   ") || ' ' || (select count(*) from \"DscData\" where \"DscdGuid\" = 'BilItems' and \"DscdID\" = " +
                   vBill + ") || ' ' || (select count(*) from \"Vouchers\" where \"VouRefID\" = " + vBill + ")");
    }
    void Write(TstcBilItemsGrid& vGrid, Int64 vBill) {
        TkvcSQLTransaction& transaction = Transaction();
        transaction.Start();
        try {
            vGrid.WriteGrid(vBill, Header(vBill));
        } catch (...) {
            transaction.Rollback();
            throw;
        }
        transaction.Commit();
    }
};

// Cells set as a read would set them, without the engine.
void bi140Cells(TstcBaseGrid& vGrid, Integer vRow, const char* vQnt, const char* vPreTax, const char* vFactor,
                const char* vTotal) {
    vGrid.SetActiveRow(vRow);
    vGrid.BeginUpdate();
    vGrid.QntCol->SetAsString(vQnt);
    vGrid.PreTaxCol->SetAsString(vPreTax);
    vGrid.FactorCol->SetAsString(vFactor);
    vGrid.TotalCol->SetAsString(vTotal);
    vGrid.EndUpdate();
}

} // namespace

TEST_F(TstcBi140Test, DrawnColumnsShowTheLinesShareOfTheBillCostTheCostPriceAndTheUnitPrice) {
    struct TCase {
        const char* Name;
        Currency Cost;
        std::vector<std::array<const char*, 4>> Lines; // quantity, pre-tax, factor, total
        std::vector<std::string> Shares, CostPrices, UnitPrices;
    } cases[] = {
        {"by factors", Currency(100), {{"1", "40", "1", "40"}, {"1", "60", "3", "60"}}, {"25.0000", "75.0000"},
         {"65.0000", "135.0000"}, {"40.0000", "60.0000"}},
        {"by totals", Currency(100), {{"1", "40", "0", "40"}, {"2", "60", "0", "60"}}, {"40.0000", "60.0000"},
         {"80.0000", "60.0000"}, {"40.0000", "30.0000"}},
        {"one line", Currency(10), {{"2", "50", "0", "57.5"}}, {"10.0000"}, {"30.0000"}, {"28.7500"}},
        {"no quantity", Currency(10), {{"0", "50", "0", "50"}}, {"10.0000"}, {""}, {""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto grid = ItemsGrid(stctest::bgSale);
        ASSERT_NE(grid->MatExtCostCol, nullptr);
        grid->SetBilCost(c.Cost);
        for (size_t i = 0; i < c.Lines.size(); ++i)
            bi140Cells(*grid, static_cast<Integer>(i), c.Lines[i][0], c.Lines[i][1], c.Lines[i][2], c.Lines[i][3]);
        auto* share = dynamic_cast<TstcMatExtCostColumn*>(grid->MatExtCostCol);
        auto* costPrice = dynamic_cast<TstcMatCostPriceColumn*>(grid->MatCostPriceCol);
        auto* unitPrice = dynamic_cast<TstcBtmTotalPriceColumn*>(grid->BtmTotalPriceCol);
        ASSERT_TRUE(share != nullptr && costPrice != nullptr && unitPrice != nullptr);
        for (size_t i = 0; i < c.Lines.size(); ++i) {
            const Integer row = static_cast<Integer>(i);
            EXPECT_EQ(share->RowText(row), c.Shares[i]) << i;
            EXPECT_EQ(costPrice->RowText(row), c.CostPrices[i]) << i;
            EXPECT_EQ(unitPrice->RowText(row), c.UnitPrices[i]) << i;
        }
        EXPECT_EQ(share->Total(), c.Cost) << "the footer shows the bill's cost";
        EXPECT_EQ(share->RowText(7), "") << "a row without cells";
    }
    // Shown as the captions of the language store.
    auto grid = ItemsGrid(stctest::bgSale);
    EXPECT_EQ(grid->MatExtCostCol->Name(), "_ExtCostCol");
    EXPECT_EQ(grid->MatCostPriceCol->Name(), "_MatCostPriceCol");
    EXPECT_EQ(grid->BtmTotalPriceCol->Name(), "_BtmTotalPrice");
    EXPECT_FALSE(grid->MatExtCostCol->Visible());
}

TEST_F(TstcBi140Test, ASaleIsWrittenWithItsVoucherRewrittenInPlaceReadBackUnsignedAndAnEmptyGridDeletesIt) {
    const Int64 id = 5000000123;
    const std::string bill = NewBill(id, stctest::bgSale);
    auto grid = ItemsGrid(stctest::bgSale);
    Line(*grid, 0, 10, "2", "1500");
    grid->RowMatData(0)->RegisterSerial("IMEI-356938035643809");
    grid->RowMatData(0)->RegisterSerial("IMEI-356938035643810");
    Line(*grid, 1, 4, "3", "115");
    Line(*grid, 2, 3, "1", "10");
    ASSERT_NO_FATAL_FAILURE(Write(*grid, id));
    EXPECT_EQ(Counts(bill), "3 3 2 0 1");
    EXPECT_EQ(Sql("select string_agg(trim_scale(\"BtmQnt\")::text, ' ' order by \"BtmNumber\") from \"BilItems\" "
                  "where \"BtmMaster\" = " + bill),
              "-2 -3 -1")
        << "a sale's lines go out";
    EXPECT_EQ(Sql("select sum(\"ItmDebit\") = sum(\"ItmCredit\") from \"VouItems\" join \"Vouchers\" on \"VouID\" = "
                  "\"ItmMaster\" where \"VouRefID\" = " + bill),
              "t");
    const std::string voucher = Sql("select \"VouID\" from \"Vouchers\" where \"VouRefID\" = " + bill);

    // Saved again: the same rows, the same voucher.
    ASSERT_NO_FATAL_FAILURE(Write(*grid, id));
    EXPECT_EQ(Counts(bill), "3 3 2 0 1");
    EXPECT_EQ(Sql("select \"VouID\" from \"Vouchers\" where \"VouRefID\" = " + bill), voucher);

    // Read back without sign, with the serial numbers.
    auto read = ItemsGrid(stctest::bgSale);
    Transaction().Start();
    read->ReadGrid(id, prmClasses::MakeParams());
    Transaction().Commit();
    ASSERT_EQ(read->RowCount() >= 3, true);
    const std::pair<const char*, const char*> expected[] = {{"2", "3450"}, {"3", "396.75"}, {"1", "11.5"}};
    for (Integer row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(read->RowQnt(row), Currency::FromDouble(std::stod(expected[row].first)));
        EXPECT_EQ(read->TotalCol->ReadRowValue<Currency>(row), Currency::FromDouble(std::stod(expected[row].second)));
        EXPECT_GE(read->TaxCol->ReadRowValue<Currency>(row), Currency());
    }
    EXPECT_EQ(read->TaxCol->ReadRowValue<Currency>(0), Currency(450));
    ASSERT_NE(read->RowMatData(0), nullptr);
    EXPECT_EQ(read->RowMatData(0)->Serials().Count(), 2);
    EXPECT_EQ(read->RowMatData(0)->Info.Balance.Credit, Currency(2)) << "the line's warehouse balance";
    ASSERT_NE(read->SerialsCol, nullptr);
    EXPECT_FALSE(read->SerialsCol->Visible());

    // "NoSerials": the lists stay empty.
    std::shared_ptr<IMiscParams> noSerials = prmClasses::MakeParams();
    noSerials->AddValue("NoSerials", TValue::From(true));
    Transaction().Start();
    read->ReadGrid(id, noSerials);
    Transaction().Commit();
    ASSERT_NE(read->RowMatData(0), nullptr);
    EXPECT_EQ(read->RowMatData(0)->Serials().Count(), 0);

    // The last prices, list 0 stored as none.
    Transaction().Start();
    read->UpdateLastPrices(stctest::WriterDay(6), 0);
    Transaction().Commit();
    EXPECT_EQ(Sql("select count(*) || ' ' || count(\"MtpPrice\") || ' ' || string_agg(trim_scale(\"MtpValue\")::text, "
                  "' ' order by \"MtpElement\") from \"MatPrices\" where \"MtpDate\" is not null"),
              "3 0 10 115 1500");

    // An empty grid deletes the lines, their side rows and the voucher.
    auto empty = ItemsGrid(stctest::bgSale);
    ASSERT_NO_FATAL_FAILURE(Write(*empty, id));
    EXPECT_EQ(Counts(bill), "0 0 0 0 0");
}

TEST_F(TstcBi140Test, ASoldItemWithAProductionModelConsumesItsMaterialsFromTheProductionWarehouse) {
    struct TCase {
        const char* Qnt;
    } cases[] = {{"3"}, {"-3"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Qnt);
        auto grid = ItemsGrid<Tbi140AutoGrid>(stctest::bgSale);
        Line(*grid, 0, 4, c.Qnt, "115");
        // One of material 4 is made from two of material 3.
        TAutoProdModel model;
        model.SetWarehouse(102);
        for (const auto& [material, qnt] : {std::pair{4, 1}, std::pair{3, -2}}) {
            std::unique_ptr<TBilItemModel> item = rtl::New<TBilItemModel>();
            item->SetElement(material);
            item->SetUnity(50);
            item->SetQnt(Currency(qnt));
            item->SetSize(1);
            model.Add(std::move(item));
        }
        std::string text;
        model.SaveToString(text);
        grid->RowMatData(0)->Info.MdlData = text;
        TBilInfo info;
        info.Account = 501;
        info.Warehouse = 101;
        info.Date = stctest::WriterDay(5);
        info.Cur.ID = 1;
        info.Cur.Equ = 1;
        std::unique_ptr<TBilWriter> writer = grid->BuildWriter(0, info);
        ASSERT_EQ(writer->Count(), 3);
        const TBtmBand* consumed = writer->Items(1);
        EXPECT_EQ(consumed->Element, 3);
        EXPECT_EQ(consumed->Qnt, Currency(-6));
        EXPECT_TRUE(consumed->Auto);
        EXPECT_EQ(consumed->Kind, 100);
        EXPECT_EQ(consumed->Warehouse, 102) << "the model's warehouse without a production warehouse";
        EXPECT_EQ(writer->Items(0)->Warehouse, 101);
        EXPECT_EQ(writer->Items(0)->Qnt, Currency(3)) << "the produced line";
        EXPECT_EQ(consumed->Face, writer->Items(2)->Face) << "in the sold line's group";
        EXPECT_EQ(writer->Items(2)->Element, 4);
    }
}

TEST_F(TstcBi140Test, AnUnbalancedSaveLeavesNothingOfItselfAndFixTaxTakesTheClassRates) {
    const Int64 id = 5000000124;
    const std::string bill = NewBill(id, stctest::bgSale);
    auto grid = ItemsGrid(stctest::bgSale);
    Line(*grid, 0, 3, "2", "10");
    Line(*grid, 1, 4, "1", "115");
    ASSERT_NO_FATAL_FAILURE(Write(*grid, id));
    const std::string saved = Counts(bill);
    EXPECT_EQ(saved, "2 2 0 0 1");

    auto unbalanced = ItemsGrid<Tbi140UnbalancedGrid>(stctest::bgSale);
    Line(*unbalanced, 0, 3, "5", "10");
    try {
        Write(*unbalanced, id);
        ADD_FAILURE() << "an unbalanced voucher was written";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind(prmLangs::_("accounts->msgErrorUnbalanced"), 0), 0U) << e.what();
    }
    EXPECT_EQ(Counts(bill), saved);
    EXPECT_EQ(Sql("select string_agg(trim_scale(\"BtmQnt\")::text, ' ' order by \"BtmNumber\") from \"BilItems\" "
                  "where \"BtmMaster\" = " + bill),
              "-2 -1");

    // The class now taxes at 5 %: "FixTax" shows the new rate, a plain read the stored one.
    Run("update \"MtcsTaxes\" set \"MstxRate\" = 5 where \"MstxMaster\" = 4 and \"MstxTax\" = 8");
    for (const bool fix : {false, true}) {
        SCOPED_TRACE(fix);
        auto read = ItemsGrid(stctest::bgSale);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("FixTax", TValue::From(fix));
        Transaction().Start();
        read->ReadGrid(id, params);
        Transaction().Commit();
        ASSERT_NE(read->TaxRateColOf(8), nullptr);
        read->SetActiveRow(0);
        EXPECT_EQ(read->TaxRateColOf(8)->ReadRowValue<Currency>(0), Currency(fix ? 5 : 15));
    }
}
