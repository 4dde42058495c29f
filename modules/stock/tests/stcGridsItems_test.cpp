// The bill items grid on a firm database: lines written with their taxes,
// serials and voucher in the caller's transaction and rewritten in place,
// read back unsigned; the drawn columns; the production lines of a sale;
// the re-pricing menu by the user's privileges; a limited user's reads; the
// serials, GS1 and price columns of the lines.

#include "modules/stock/grids/stcGridsBonds.h"
#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/grids/stcGridsItems.h"
#include "modules/stock/grids/stcGridsSerials.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/controls/prmCtrls.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "modules/stock/agent/stcClassesWriter.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The grid with the fixture's input helpers' protected hooks opened.
class Tbi140Grid : public TstcBilItemsGrid {
public:
    using TstcBaseGrid::DoBeforeEdit;
    using TstcBaseGrid::RowQnt;
    using TstcBilItemsGrid::BuildGridMenu;
    // A read onto the rows present, as a model's lines are read.
    void DoReadGridOf(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) { DoReadGrid(vID, vParams); }
};

// A grid that offers no re-pricing.
class Tbi140FixedGrid : public Tbi140Grid {
protected:
    // With false the menu is built without the "ApplyPrice" entry, and bi140ApplyPrice returns
    // nullptr.
    bool DoGetUseApplyPrice() override { return false; }
};

// The bill form as far as the grid asks it: its seed decides the privileges.
class Tbi140Form : public TprmForm {
public:
    std::string ClassName() const override { return "Tbi140Form"; }
};

// The seed of the form, in the session's seeds.
constexpr const char* bi140Seed = "stcBi140Sale";

class Tbi140AutoGrid : public TstcSaleAutoProdGrid {};

// Adds a tax that no line carries: the voucher cannot balance.
class Tbi140UnbalancedGrid : public Tbi140Grid {
protected:
    void DoBuildWriter(TBilWriter& vWriter, const TBilInfo&) override {
        // Tax 9 is on none of the lines, whose tax is 8. Its -15 enters the tax buffer without a
        // matching amount in the line totals, so debit and credit differ when the voucher is made.
        vWriter.TaxBuffer().RegisterTax(0, 9, Currency(15), Currency(-15));
    }
};

// Gives the tests a bill header, lines, a log-in under other users and transactions around reading
// and writing. Session and Agent of the base class are replaced by LogInAs, so a pointer taken
// from them before does not hold after it.
class TstcBi140Test : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\", \"MatIsSerial\") values "
            "(10, 'هاتف ذكي', '10', 4, true)");
        // A second list beside the fixture's "سعر الجملة" (1).
        Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (2, 'سعر التجزئة')");
        // List 2 has a price for material 3 in pieces only. The 12.5 shows in the menu test that
        // this list was applied, since the line there is typed with 7.
        Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (3, 2, 50, "
            "12.5)");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (10, 0, "
            "50, 1)");
        // The warehouse that the production model names, distinct from the bill's warehouse 101.
        Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (102, 'مستودع الإنتاج')");
    }
    // Each FreeForm takes a form off the application's list, so the loop always frees the first
    // one until none is left.
    void TearDown() override {
        // A form a failed step left behind goes before its session.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        stctest::TstcBgFirmTest::TearDown();
    }
    template <typename TGrid = Tbi140Grid>
    std::unique_ptr<TGrid> ItemsGrid(Integer vKind) {
        // The currency has a rate of 1 and the kind is set after currency, warehouse and date. A
        // test that needs another currency sets it afterwards, as the price cell test does.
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
    // The order matters. Picking a material fills in its default unit and price, and picking the
    // unit changes the price again: material 3 comes as a box at 120 and as a piece at 10. Only a
    // price typed last stays.
    void Line(TstcBaseGrid& vGrid, Integer vRow, Integer vMaterial, const char* vQnt, const char* vPrice) {
        Pick(vGrid, vGrid.BtmElementCol, vRow, vMaterial);
        Pick(vGrid, vGrid.UnityCol, vRow, 50, "Piece");
        Type(vGrid, vGrid.QntCol, vRow, vQnt);
        Type(vGrid, vGrid.PriceCol, vRow, vPrice);
    }
    // The header the bill form would gather.
    static std::shared_ptr<IMiscParams> Header(Int64 vBill) {
        // Account 501, warehouse 101 and the date are the ones NewBill stores in the bill row, so
        // header and lines agree.
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("ID", TValue::From(vBill));
        params->AddValue("BilDate", TValue::From(stctest::WriterDay(5)));
        params->AddValue("CurID", TValue::From(Integer{1}));
        params->AddValue("CurEqu", TValue::From(1.0));
        params->AddValue("BilAccount", TValue::From(Integer{501}));
        params->AddValue("BilWarehouse", TValue::From(Integer{101}));
        return params;
    }
    // Inserts the bill's own row and nothing else; lines, taxes, serials and voucher come from
    // Write. The id is returned as text for use in the queries.
    std::string NewBill(Int64 vBill, Integer vKind) {
        const std::string bill = std::to_string(vBill);
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\", \"BilAccount\", \"BilWarehouse\") values "
            "(" + bill + ", '2024-03-05', " + std::to_string(vKind) + ", 501, 101)");
        return bill;
    }
    // Lines, taxes, serials, line descriptors, and voucher lines of the bill.
    std::string Counts(const std::string& vBill) {
        // One string for the whole state of a bill, so that a single comparison covers all five
        // tables. "3 3 2 0 1" is three lines, a tax row for each, two serials, no descriptor and
        // one voucher. The last number counts rows of Vouchers, not their items.
        return Sql("select (select count(*) from \"BilItems\" where \"BtmMaster\" = " + vBill +
                   ") || ' ' || (select count(*) from \"BtmTaxes\" where \"BtxMaster\" = " + vBill +
                   ") || ' ' || (select count(*) from \"BtmSerials\" where \"BtsMaster\" = " + vBill +
                   ") || ' ' || (select count(*) from \"DscData\" where \"DscdGuid\" = 'BilItems' and \"DscdID\" = " +
                   vBill + ") || ' ' || (select count(*) from \"Vouchers\" where \"VouRefID\" = " + vBill + ")");
    }
    // A user who is no administrator, password "pw", with these rules.
    Integer AddUser(const std::string& vLogin, const std::string& vRules, bool vShowLimited = false) {
        // The password is stored as HashPassword gives it, because LogInAs later connects with the
        // plain "pw".
        Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
            "\"UsrShowLimited\", \"UsrRules\") values ('" +
            vLogin + "', '" + vLogin + "', false, '" + vqeSessions::HashPassword("pw") + "', " +
            (vShowLimited ? "true" : "false") + ", '" + vRules + "')");
        // The database gives the id, so it is read back by the login name, which therefore has to
        // be unique within a test.
        return std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" + vLogin + "'"));
    }
    // The session of the core's list becomes vLogin's (the administrator's
    // for an empty name), with the form's seed among its seeds.
    void LogInAs(const std::string& vLogin) {
        // Clearing the list ends the session before it. Grids and forms that still refer to that
        // session have to be gone by now.
        prmEngines::Core()->Sessions()->Clear();
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        if (!vLogin.empty()) {
            params->GetParam("UserName")->SetAsString(vLogin);
            params->GetParam("Password")->SetAsString("pw");
        }
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The raw pointer is taken before the list becomes the owner; after the move the local
        // variable is empty.
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        // A failed assertion leaves only this function, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(Session->Connect(params));
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
        // The seed belongs to the session's own list, so each new session needs it again, and it
        // is added only if it is not there yet.
        if (Session->Capsules()->Find(bi140Seed) == nullptr)
            Session->Capsules()->AddNew(rtl::New<TProcSeed>(bi140Seed, TExecuteProc()));
    }
    // A bill form of the seed; the application owns it.
    Tbi140Form* Form() {
        // Call it after LogInAs: the form gets the current session and the seed's name through its
        // parameters. The caller frees it with FreeForm, after the grid on it was detached.
        auto* form = TprmForm::CreateAs<Tbi140Form>();
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("SeedName", TValue::From(std::string(bi140Seed)));
        form->UpdateParams(params);
        return form;
    }
    void Read(TstcBilItemsGrid& vGrid, Int64 vBill, const std::shared_ptr<IMiscParams>& vParams = nullptr) {
        // The grid does not open a transaction itself; the caller starts one and commits it, for
        // reading too.
        Transaction().Start();
        vGrid.ReadGrid(vBill, vParams ? vParams : prmClasses::MakeParams());
        Transaction().Commit();
    }
    // WriteGrid works in the transaction started here. On an exception everything it wrote is
    // rolled back and the exception goes on to the test, which can then query the database again.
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
    // The cells belong to the active row, so it is set first. Inside the update nothing is
    // computed, and a case may hold a pre-tax amount and a total that the engine would not have
    // produced together.
    vGrid.SetActiveRow(vRow);
    vGrid.BeginUpdate();
    vGrid.QntCol->SetAsString(vQnt);
    vGrid.PreTaxCol->SetAsString(vPreTax);
    vGrid.FactorCol->SetAsString(vFactor);
    vGrid.TotalCol->SetAsString(vTotal);
    vGrid.EndUpdate();
}

// The menu holder makes real toolkit items while it lives.
struct Tbi140Menus {
    // Keeps the former menu class before replacing it. The class is a global, so without the
    // restore in the destructor later tests would get toolkit menus as well.
    Tbi140Menus() : Previous(prmEngines::PopupMenuClass) {
        prmEngines::PopupMenuClass = prmEngines::ToolkitPopupMenuClass();
        prmEngines::MenuHolder()->Clear();
        prmEngines::MenuHolder()->SetOnAddMenuItem(prmEngines::AddToolkitMenuItem);
    }
    ~Tbi140Menus() {
        // The callback is taken off before the holder is cleared and the former class returns, the
        // reverse of the setting up.
        prmEngines::MenuHolder()->SetOnAddMenuItem(nullptr);
        prmEngines::MenuHolder()->Clear();
        prmEngines::PopupMenuClass = Previous;
    }
    // The menu class found at the start, put back at the end.
    TPopupMenuClass Previous;
};

// The sub-menu "ApplyPrice" of the grid's menu; nullptr without it.
TMenuItem* bi140ApplyPrice(Tbi140Grid& vGrid) {
    // Entries of an earlier grid would otherwise stand beside the new ones. For the same reason a
    // returned item must not be used after the next call.
    prmEngines::MenuHolder()->Clear();
    vGrid.BuildGridMenu();
    // The holder's menu is of the toolkit class only while a Tbi140Menus lives. With another
    // class, or with no menu, the cast gives null and the function returns nullptr.
    auto* popup = dynamic_cast<TPopupMenu*>(prmEngines::MenuHolder()->PopupMenu());
    return popup != nullptr ? popup->Items().Find("ApplyPrice") : nullptr;
}

// Its entries as "tag:caption".
std::vector<std::string> bi140Entries(const TMenuItem& vMenu) {
    // Keeps the order of the menu, so comparing the lists also checks the order. The tags are -1
    // for the cost price, -2 for the account's price and the list's id for a price list.
    std::vector<std::string> entries;
    for (int i = 0; i < vMenu.Count(); ++i)
        entries.push_back(std::to_string(vMenu.Items(i)->Tag()) + ":" + vMenu.Items(i)->Caption());
    return entries;
}

} // namespace

TEST_F(TstcBi140Test, DrawnColumnsShowTheLinesShareOfTheBillCostTheCostPriceAndTheUnitPrice) {
    // By factors 1 and 3 the cost of 100 is split into 25 and 75, and the cost prices are (40 +
    // 25) / 1 = 65 and (60 + 75) / 1 = 135. With both factors zero the totals 40 and 60 decide,
    // and the quantities 1 and 2 play no part in the split.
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
        // Cost price and unit price divide by the quantity: (50 + 10) / 2 = 30 and 57.5 / 2 =
        // 28.75 in the one-line case. With a quantity of zero both cells stay blank, while the
        // share is still shown.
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
    // The cost columns are hidden until someone shows them.
    EXPECT_FALSE(grid->MatExtCostCol->Visible());
}

TEST_F(TstcBi140Test, ASaleIsWrittenWithItsVoucherRewrittenInPlaceReadBackUnsignedAndAnEmptyGridDeletesIt) {
    // The id does not fit into 32 bits, so a narrowing anywhere between grid, writer and SQL would
    // show as missing rows.
    const Int64 id = 5000000123;
    const std::string bill = NewBill(id, stctest::bgSale);
    auto grid = ItemsGrid(stctest::bgSale);
    Line(*grid, 0, 10, "2", "1500");
    // Two serials for a quantity of two, kept in the line's context and written to BtmSerials with
    // the line.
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
    // Compares the sums in the database, so the voucher is checked as stored: its debit must equal
    // its credit.
    EXPECT_EQ(Sql("select sum(\"ItmDebit\") = sum(\"ItmCredit\") from \"VouItems\" join \"Vouchers\" on \"VouID\" = "
                  "\"ItmMaster\" where \"VouRefID\" = " + bill),
              "t");
    // Remembered to show that the second save keeps the voucher's id and does not delete the
    // voucher and make another.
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
    // Quantity times price with 15 % tax: 2 x 1500 gives 3450, 3 x 115 gives 396.75 and 1 x 10
    // gives 11.5, all positive although the quantities are stored negative.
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
    // The two phones just sold are the credit side of the balance that the read loads for the
    // line.
    EXPECT_EQ(read->RowMatData(0)->Info.Balance.Credit, Currency(2)) << "the line's warehouse balance";
    ASSERT_NE(read->SerialsCol, nullptr);
    EXPECT_FALSE(read->SerialsCol->Visible());

    // "NoSerials": the lists stay empty.
    std::shared_ptr<IMiscParams> noSerials = prmClasses::MakeParams();
    // The same grid is read again, so the two serials of the first read must also be dropped, not
    // merely left unread.
    noSerials->AddValue("NoSerials", TValue::From(true));
    Transaction().Start();
    read->ReadGrid(id, noSerials);
    Transaction().Commit();
    ASSERT_NE(read->RowMatData(0), nullptr);
    EXPECT_EQ(read->RowMatData(0)->Serials().Count(), 0);

    // The last prices, list 0 stored as none.
    Transaction().Start();
    // Stores the lines' unit prices before tax, one row for each material.
    read->UpdateLastPrices(stctest::WriterDay(6), 0);
    Transaction().Commit();
    // count over MtpPrice skips nulls, so the second number 0 says that all three rows have no
    // list. The prices follow in the order of materials 3, 4 and 10.
    EXPECT_EQ(Sql("select count(*) || ' ' || count(\"MtpPrice\") || ' ' || string_agg(trim_scale(\"MtpValue\")::text, "
                  "' ' order by \"MtpElement\") from \"MatPrices\" where \"MtpDate\" is not null"),
              "3 0 10 115 1500");

    // An empty grid deletes the lines, their side rows and the voucher.
    auto empty = ItemsGrid(stctest::bgSale);
    // The grid has no lines, and writing it to the same bill removes what the earlier saves
    // stored.
    ASSERT_NO_FATAL_FAILURE(Write(*empty, id));
    EXPECT_EQ(Counts(bill), "0 0 0 0 0");
}

TEST_F(TstcBi140Test, ASoldItemWithAProductionModelConsumesItsMaterialsFromTheProductionWarehouse) {
    // The sign typed by the user does not matter: 3 and -3 must lead to the same produced and
    // consumed quantities.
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
        // The positive item is what the model makes, the negative one what it uses up. For 3 sold
        // pieces the use is 3 x -2 = -6.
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
        // The line's context carries the model as text, so it has to be saved to a string before
        // the writer is built.
        grid->RowMatData(0)->Info.MdlData = text;
        TBilInfo info;
        info.Account = 501;
        info.Warehouse = 101;
        info.Date = stctest::WriterDay(5);
        info.Cur.ID = 1;
        info.Cur.Equ = 1;
        std::unique_ptr<TBilWriter> writer = grid->BuildWriter(0, info);
        // One typed line becomes three: the produced material first, then the consumed one, then
        // the sold line. The checks below rely on these positions.
        ASSERT_EQ(writer->Count(), 3);
        const TBtmBand* consumed = writer->Items(1);
        EXPECT_EQ(consumed->Element, 3);
        EXPECT_EQ(consumed->Qnt, Currency(-6));
        EXPECT_TRUE(consumed->Auto);
        EXPECT_EQ(consumed->Kind, 100);
        EXPECT_EQ(consumed->Warehouse, 102) << "the model's warehouse without a production warehouse";
        // Only the consumption leaves the production warehouse; the finished goods come into the
        // bill's own.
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
    // Written out with try and catch because the message matters too: rfind with position 0
    // returns 0 only if the text begins with the caption for an unbalanced voucher. More may
    // follow it.
    try {
        Write(*unbalanced, id);
        ADD_FAILURE() << "an unbalanced voucher was written";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind(prmLangs::_("accounts->msgErrorUnbalanced"), 0), 0U) << e.what();
    }
    // Write rolled the transaction back, so the rows and quantities of the first save are
    // unchanged and the 5 typed here appears nowhere.
    EXPECT_EQ(Counts(bill), saved);
    EXPECT_EQ(Sql("select string_agg(trim_scale(\"BtmQnt\")::text, ' ' order by \"BtmNumber\") from \"BilItems\" "
                  "where \"BtmMaster\" = " + bill),
              "-2 -1");

    // The class now taxes at 5 %: "FixTax" shows the new rate, a plain read the stored one.
    Run("update \"MtcsTaxes\" set \"MstxRate\" = 5 where \"MstxMaster\" = 4 and \"MstxTax\" = 8");
    // Both passes read the same stored bill. Without the flag the rate is 15 as saved, with it 5
    // as the material class has it now.
    for (const bool fix : {false, true}) {
        SCOPED_TRACE(fix);
        auto read = ItemsGrid(stctest::bgSale);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("FixTax", TValue::From(fix));
        Transaction().Start();
        read->ReadGrid(id, params);
        Transaction().Commit();
        // Each tax has its own rate column, looked up by the tax's id; nullptr means the grid has
        // none for it.
        ASSERT_NE(read->TaxRateColOf(8), nullptr);
        read->SetActiveRow(0);
        EXPECT_EQ(read->TaxRateColOf(8)->ReadRowValue<Currency>(0), Currency(fix ? 5 : 15));
    }
}

TEST_F(TstcBi140Test, TheRePricingMenuOffersWhatTheUserHoldsAndItsEntriesRePriceTheLines) {
    (void)AddUser("clerk", R"([{"Name":"stcBi140Sale.PriceAccount","Security":2},)"
                           R"({"Name":"stcBi140Sale.سعر الجملة","Security":2}])");
    (void)AddUser("chief", R"([{"Name":"stcBi140Sale.PriceCost","Security":2},)"
                           R"({"Name":"stcBi140Sale.Supervisor","Security":2}])");
    // Lives through the whole test, since the menu items are toolkit objects only while it does.
    const Tbi140Menus menus;
    const std::string cost = "-1:" + prmLangs::_("stocks->msgPriceCost");
    const std::string account = "-2:" + prmLangs::_("stocks->msgPriceAccount");
    const std::string wholesale = "1:سعر الجملة";
    const std::string retail = "2:سعر التجزئة";
    // A rule is named by the seed, a point and the privilege or the price list. The chief has no
    // rule for either list yet sees both through Supervisor, which does not open the account's
    // price for him. The empty login is the administrator.
    const struct {
        const char* Login;
        bool OnForm;
        std::vector<std::string> Entries;
    } cases[] = {
        {"", true, {cost, account, wholesale, retail}},
        {"clerk", true, {account, wholesale}},
        {"chief", true, {cost, wholesale, retail}},
        {"clerk", false, {cost, account, wholesale, retail}}, // no form asked: every entry
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Login) + (c.OnForm ? " on the form" : " without a form"));
        // Before Form, because the form is given the session that this call makes.
        ASSERT_NO_FATAL_FAILURE(LogInAs(c.Login));
        Tbi140Form* form = c.OnForm ? Form() : nullptr;
        auto grid = ItemsGrid(stctest::bgSale);
        // The grid finds the form, and through it the user's privileges, by its parent, so this
        // comes before the menu is built.
        if (form != nullptr) grid->SetParent(form);
        TMenuItem* menu = bi140ApplyPrice(*grid);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->Caption(), prmLangs::_("تطبيق سعر"));
        EXPECT_EQ(bi140Entries(*menu), c.Entries);

        // The retail list re-prices the line of sugar; the clerk is not offered it.
        Line(*grid, 0, 3, "2", "7");
        // The menu was built while the grid was empty; a click works on the lines present at that
        // moment. Where the entry is not offered nothing is clicked and the typed 7 remains.
        for (int i = 0; i < menu->Count(); ++i)
            if (menu->Items(i)->Tag() == 2) menu->Items(i)->Click();
        const bool retailShown = std::find(c.Entries.begin(), c.Entries.end(), retail) != c.Entries.end();
        EXPECT_EQ(grid->PriceCol->ReadRowValue<double>(0), retailShown ? 12.5 : 7.0);
        // The grid is owned here and the form by the application. Detaching and destroying the
        // grid first keeps either from being left with a pointer to the other.
        grid->SetParent(nullptr);
        grid.reset();
        if (form != nullptr) Application()->FreeForm(form);
    }

    // A grid that does not re-price has no such sub-menu.
    auto fixed = ItemsGrid<Tbi140FixedGrid>(stctest::bgSale);
    EXPECT_EQ(bi140ApplyPrice(*fixed), nullptr);
}

TEST_F(TstcBi140Test, ALimitedUserReadsOnlyTheLinesOfTheBillsListedForHim) {
    const Int64 own = 5000000201;
    const Int64 other = 5000000202;
    (void)NewBill(own, stctest::bgSale);
    (void)NewBill(other, stctest::bgSale);
    auto grid = ItemsGrid(stctest::bgSale);
    Line(*grid, 0, 3, "2", "10");
    Line(*grid, 1, 4, "1", "115");
    // One grid serves for both bills, because the bill's id comes with the call. Each gets the
    // same two lines.
    ASSERT_NO_FATAL_FAILURE(Write(*grid, own));
    ASSERT_NO_FATAL_FAILURE(Write(*grid, other));
    // Only UsrShowLimited separates this user from the next one; neither has any rules.
    const Integer limited = AddUser("limited", "[]", true);
    (void)AddUser("open", "[]", false);
    // The limited user's session saved the first bill.
    ASSERT_NO_FATAL_FAILURE(LogInAs("limited"));
    // The log-in above has made the session row; the highest id is the user's latest.
    const std::string session =
        Sql("select max(\"SesID\") from \"Sessions\" where \"SesUser\" = " + std::to_string(limited));
    ASSERT_FALSE(session.empty());
    // This links the first bill to the limited user. The loop logs him in afresh, and the bill
    // must still count as his.
    Run("update \"Bills\" set \"BilSession\" = " + session + " where \"BilID\" = " + std::to_string(own));

    const struct {
        const char* Login;
        Int64 Bill;
        Integer Lines;
    } cases[] = {{"limited", own, 2}, {"limited", other, 0}, {"open", other, 2}, {"", other, 2}};
    // The limited user gets no lines and no exception for the other bill, while the unlimited user
    // and the administrator read both of its lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Login) + " " + std::to_string(c.Bill));
        ASSERT_NO_FATAL_FAILURE(LogInAs(c.Login));
        auto read = ItemsGrid(stctest::bgSale);
        ASSERT_NO_FATAL_FAILURE(Read(*read, c.Bill));
        Integer lines = 0;
        // Rows without a context or with material 0 are blank and do not count, so a grid that
        // read nothing gives 0.
        for (Integer row = 0; row < read->RowCount(); ++row)
            if (const TMatData* data = read->RowMatData(row); data != nullptr && data->ID() != 0) ++lines;
        EXPECT_EQ(lines, c.Lines);
    }
}

TEST_F(TstcBi140Test, TheSerialsColumnFollowsTheCurrentLineAndTheGS1ColumnsReadItsBarcode) {
    const Int64 id = 5000000301;
    (void)NewBill(id, stctest::bgSale);
    // A drug pack's code: GTIN, expiry, batch, a group separator, the serial.
    const std::string pack = "0106281100000012" "17261231" "10B-7\x1D" "21SN-0001";
    auto grid = ItemsGrid(stctest::bgSale);
    Line(*grid, 0, 10, "3", "1500");
    // As many serials as pieces; their order here is the order in which the column shows them.
    for (const char* serial : {"IMEI-356938035643809", "IMEI-356938035643810", "IMEI-356938035643811"})
        grid->RowMatData(0)->RegisterSerial(serial);
    Line(*grid, 1, 3, "1", "10");
    grid->SetActiveRow(1);
    grid->BeginUpdate(); // the code as scanned, without the barcode look-up
    grid->BarcodeCol->SetAsString(pack);
    grid->EndUpdate();
    ASSERT_NO_FATAL_FAILURE(Write(*grid, id));

    auto read = ItemsGrid(stctest::bgSale);
    ASSERT_NO_FATAL_FAILURE(Read(*read, id));
    auto* serials = dynamic_cast<TstcMatSerialsColumn*>(read->SerialsCol);
    ASSERT_NE(serials, nullptr);
    ASSERT_EQ(read->CurRow(), 0);
    EXPECT_EQ(serials->MatData(), read->RowMatData(0)) << "bound when the read's update ended";
    EXPECT_EQ(serials->RowText(0), "IMEI-356938035643809");
    EXPECT_EQ(serials->RowText(2), "IMEI-356938035643811");
    EXPECT_EQ(serials->RowText(3), "");
    EXPECT_EQ(serials->Total(), Currency(3));
    EXPECT_EQ(serials->DisplayText(), "SN [هاتف ذكي]");

    // Sugar has no serials, so the column's total is zero, and its title names the new material.
    read->SetCurRow(1);
    EXPECT_EQ(serials->MatData(), read->RowMatData(1)) << "a row change binds the new line";
    EXPECT_EQ(serials->Total(), Currency());
    EXPECT_EQ(serials->DisplayText(), "SN [سكر]");

    // While the user is in the serials column it keeps its line.
    read->SerialsCol->SetVisible(true);
    // Brings the visible positions up to date after the column was shown; VisibleIndex is used
    // right after it.
    read->HitVisibleColumns();
    read->SetCurCell(1, read->SerialsCol->VisibleIndex(), false, false);
    read->SetCurCol(read->SerialsCol->VisibleIndex());
    ASSERT_EQ(read->CurColumn(), read->SerialsCol);
    read->SetCurRow(0);
    EXPECT_EQ(serials->MatData(), read->RowMatData(1));

    // Clearing destroys the line contexts. The column has to let go of its context at once, even
    // with the cursor in it, or it would point to freed memory.
    read->ClearData();
    EXPECT_EQ(serials->MatData(), nullptr);
    EXPECT_EQ(serials->DisplayText(), "SN");

    // The four GS1 columns follow the drawn columns and decode the line's code.
    ASSERT_NO_FATAL_FAILURE(Read(*read, id));
    // The number in each column's name is the GS1 application identifier it reads: 01 GTIN, 17
    // expiry, 10 batch, 21 serial.
    const struct {
        TprmCustomColumn* Column;
        const char* Name;
        const char* Value;
    } gs1[] = {{read->sfdaGTINCol, "_SFDACol1", "06281100000012"},
               {read->sfdaXDCol, "_SFDACol17", "261231"},
               {read->sfdaBNCol, "_SFDACol10", "B-7"},
               {read->sfdaSNCol, "_SFDACol21", "SN-0001"}};
    // Start of the chain: each of the four columns must stand directly after the one before it,
    // with no other column between.
    Integer previous = read->BtmTotalPriceCol->GetIndex();
    for (const auto& g : gs1) {
        SCOPED_TRACE(g.Name);
        auto* column = dynamic_cast<TstcBtmSFDAColumn*>(g.Column);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->Name(), g.Name);
        EXPECT_EQ(column->GetIndex(), previous + 1);
        previous = column->GetIndex();
        EXPECT_EQ(column->RowText(1), g.Value);
        EXPECT_EQ(column->RowText(0), "") << "a line without a code";
    }
    EXPECT_EQ(read->BarcodeCol->GetCells(1)->GetAsString(), pack) << "stored with its separator";
    EXPECT_EQ(read->BarcodeCol->ClassName(), "TMatBarcodesCol");
    EXPECT_EQ(read->BarcodeCol->GetCells(1)->DisplayText(), "0106281100000012" "17261231" "10B-7" "21SN-0001")
        << "shown without it";
}

TEST_F(TstcBi140Test, ThePriceCellsEditListsTheLinesPricesInTheBillsCurrencyUnderTheFormsSeed) {
    // The session made here has the form's seed; without it GetSeedItem would have nothing to
    // return.
    ASSERT_NO_FATAL_FAILURE(LogInAs(""));
    Tbi140Form* form = Form();
    ASSERT_NE(form->GetSeedItem(), nullptr);
    auto grid = ItemsGrid(stctest::bgSale);
    auto* prices = dynamic_cast<TMatPricesCol*>(grid->PriceCol);
    ASSERT_NE(prices, nullptr);
    TCurrencyInfo dollar;
    dollar.ID = 2;
    dollar.Name = "دولار";
    dollar.Equ = 3.75;
    // Replaces the riyal the grid was made with. The price column must take over the rate at once,
    // before any edit is opened.
    grid->SetFCurInfo(dollar);
    EXPECT_EQ(prices->FEqu, 3.75) << "the price column takes the new rate";
    Line(*grid, 0, 3, "2", "32");
    // Changed after the line was entered, so the edit must be given the current unit 51 and not
    // the 50 that Line picked.
    Pick(*grid, grid->UnityCol, 0, 51, "Box");
    grid->SetParent(form);
    grid->SetBounds(0, 0, 900, 200);
    prices->SetVisible(true);
    grid->HitVisibleColumns();
    // The edit opens on the current cell, so the price column has to be visible and have its
    // position before the cursor is put there.
    grid->SetCurCell(0, prices->VisibleIndex(), false, false);
    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    auto* edit = dynamic_cast<TMatPricesEdit*>(prices->EditControl());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Element, 3);
    EXPECT_EQ(edit->Unity, 51) << "the line's unit";
    EXPECT_EQ(edit->Cur, 2);
    EXPECT_EQ(edit->Equ, 3.75);
    EXPECT_EQ(edit->SeedItem, form->GetSeedItem()) << "the form's privileges decide the prices listed";
    (void)grid->CloseEdit(false, gmNone);

    // A line without a material gives the popup nothing to list.
    grid->SetCurRow(4);
    // Calls the hook directly, without an editor. The column still holds the values of row 0, and
    // all four must go back to zero.
    grid->DoBeforeEdit(eaReturn, 0);
    EXPECT_EQ(prices->FElement, 0);
    EXPECT_EQ(prices->FUnity, 0);
    EXPECT_EQ(prices->FCur, 0);
    EXPECT_EQ(prices->FEqu, 0);
    grid->SetParent(nullptr);
    grid.reset();
    Application()->FreeForm(form);
}

TEST_F(TstcBi140Test, LinesReadFromAnotherTableFollowTheRowsPresent) {
    const Int64 id = 5000000401;
    (void)NewBill(id, stctest::bgSale);
    auto grid = ItemsGrid(stctest::bgSale);
    Line(*grid, 0, 3, "2", "10");
    Line(*grid, 1, 4, "1", "115");
    ASSERT_NO_FATAL_FAILURE(Write(*grid, id));
    // A plain copy of the rows as stored, with the sale's negative quantities, so the read has to
    // take the sign off here too.
    Run("create table \"Bi140Model\" as select * from \"BilItems\" where \"BtmMaster\" = " + std::to_string(id));

    auto read = ItemsGrid(stctest::bgSale);
    Line(*read, 0, 5, "4", "3");
    // The address is kept to show later that the row has the very same context object, not an
    // equal one made anew.
    TMatData* kept = read->RowMatData(0);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("TableName", TValue::From(std::string("Bi140Model")));
    Transaction().Start();
    // The copied rows carry the bill's id and are read although -1 is passed: with a table name
    // the whole table is taken.
    read->DoReadGridOf(-1, params);
    Transaction().Commit();
    ASSERT_EQ(read->RowMatData(0), kept) << "the rows present keep their contexts";
    ASSERT_NE(read->RowMatData(1), nullptr);
    EXPECT_EQ(read->RowMatData(1)->ID(), 3);
    ASSERT_NE(read->RowMatData(2), nullptr);
    EXPECT_EQ(read->RowMatData(2)->ID(), 4);
    EXPECT_EQ(read->RowQnt(1), Currency(2)) << "unsigned";

    // A table name is a name, never SQL.
    params->GetParam("TableName")->SetAsString("Bi140Model\" ; drop table \"Bi140Model");
    Transaction().Start();
    EXPECT_THROW(read->DoReadGridOf(-1, params), Exception);
    // Ends the transaction of the refused read before the next query. The table is still there
    // with both rows.
    Transaction().Rollback();
    EXPECT_EQ(Sql("select count(*) from \"Bi140Model\""), "2");
}

// A bill of a phone with three serials and a drug pack with its GS1 code,
// read as the client shows it in the language of the local option: the
// serials column beside the current line's material, the GS1 columns decoded.
TEST_F(TstcBi140Test, TheLinesInTheLanguagesDirections) {
    const Int64 id = 5000000501;
    (void)NewBill(id, stctest::bgSale);
    auto grid = ItemsGrid(stctest::bgSale);
    Line(*grid, 0, 10, "3", "1500");
    for (const char* serial : {"IMEI-356938035643809", "IMEI-356938035643810", "IMEI-356938035643811"})
        grid->RowMatData(0)->RegisterSerial(serial);
    Line(*grid, 1, 4, "2", "115");
    grid->SetActiveRow(1);
    grid->BeginUpdate();
    // The literal is split after \x1D on purpose: a hexadecimal escape takes every hex digit that
    // follows, so an unbroken "\x1D21" would not be the separator and then 21.
    grid->BarcodeCol->SetAsString("0106281100000012" "17261231" "10B-7\x1D" "21SN-0001");
    grid->EndUpdate();
    ASSERT_NO_FATAL_FAILURE(Write(*grid, id));
    // The rest of the test works from the stored bill alone, read anew for each language.
    grid.reset();

    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Name;
    } cases[] = {{"", true, "stc-bill-items-rtl.png"}, {"English", false, "stc-bill-items-ltr.png"}};
    // With no language chosen the start-up gives right to left, so the first case covers the
    // default as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        // On the bill form; its windows open in the application's direction,
        // the one the language gave.
        Tbi140Form* form = Form();
        form->SetBiDiMode(Application()->BiDiMode());
        auto read = ItemsGrid(stctest::bgSale);
        // Done before the read, so the lines are loaded into a grid that already stands on its
        // form in the right direction.
        read->SetParent(form);
        read->SetBiDiMode(form->BiDiMode());
        ASSERT_NO_FATAL_FAILURE(Read(*read, id));
        EXPECT_EQ(read->BiDiMode() == bdRightToLeft, c.RightToLeft);
        read->SerialsCol->SetVisible(true);
        read->BarcodeCol->SetVisible(true);
        // Needed after showing the two columns, because GetCellRect is asked by visible position.
        read->HitVisibleColumns();
        read->SetBounds(0, 0, 1500, 190);
        const TRect material = read->GetCellRect(0, read->BtmElementCol->VisibleIndex());
        const TRect serial = read->GetCellRect(0, read->SerialsCol->VisibleIndex());
        EXPECT_EQ(material.Left > serial.Left, c.RightToLeft) << "the material on the reading side";
        vqetest::SavePicture(read->Grab().convertToFormat(QImage::Format_RGB32), pictures, c.Name);
        // Detached and destroyed before its form, which the next pass makes anew.
        read->SetParent(nullptr);
        read.reset();
        Application()->FreeForm(form);
    }
}
