// The quotations' order-line grid on the order writer's firm: a bonus typed
// on a line is written as a bonus line after it and read back folded into
// its main line, so the stored bonus line is never a row; and a reference
// order locks the lines' material and quantity, not their price; the menu
// "تطبيق سعر" offers the price kinds the user holds and re-prices the lines;
// and a bill quotation's grid writes its sale bill once, under the order
// row's lock, so a save of another session holding that row is waited for.

#include "modules/orders/controls/ordGridsQuotations.h"

#include "modules/orders/tests/ordWriterFirm.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/controls/prmCtrls.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkMenus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ordtest::kindQuotation;

// The seed of the quotation screen the grid sits on.
constexpr const char* cOgqSeed = "ordOgqQuotation";

// The quotation screen as far as the grid asks it: its seed decides the privileges.
class TordOgqForm : public TprmForm {
public:
    std::string ClassName() const override { return "TordOgqForm"; }
};

// The menu holder makes real toolkit items while it lives.
struct TordOgqMenus {
    TordOgqMenus() : Previous(prmEngines::PopupMenuClass) {
        prmEngines::PopupMenuClass = prmEngines::ToolkitPopupMenuClass();
        prmEngines::MenuHolder()->Clear();
        prmEngines::MenuHolder()->SetOnAddMenuItem(prmEngines::AddToolkitMenuItem);
    }
    ~TordOgqMenus() {
        prmEngines::MenuHolder()->SetOnAddMenuItem(nullptr);
        prmEngines::MenuHolder()->Clear();
        prmEngines::PopupMenuClass = Previous;
    }
    TPopupMenuClass Previous;
};

class TordGridsQuotationsTest : public ordtest::TordWriterFirmTest {
public:
    void BeforeLogIn() override {
        ordtest::TordWriterFirmTest::BeforeLogIn();
        Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (1, 'سعر الجملة'), (2, 'سعر التجزئة')");
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (51, 'قطعة')");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (3, 0, 51, 1)");
        Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (3, 2, 51, "
            "12.5)");
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        ordtest::TordWriterFirmTest::TearDown();
    }
    // The session becomes vLogin's, with the screen's seed among its seeds.
    void LogInAs(const std::string& vLogin) {
        LogInAlone(vLogin);
        if (Session->Capsules()->Find(cOgqSeed) == nullptr)
            Session->Capsules()->AddNew(rtl::New<TProcSeed>(cOgqSeed, TExecuteProc()));
    }
    // A screen of the seed; the application owns it.
    TordOgqForm* Form() {
        auto* form = TprmForm::CreateAs<TordOgqForm>();
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("SeedName", TValue::From(std::string(cOgqSeed)));
        form->UpdateParams(params);
        return form;
    }
    std::unique_ptr<TordQuotationsGrid> Grid(Integer vKind = kindQuotation) {
        return OrdGrid<TordQuotationsGrid>(vKind);
    }
    static std::shared_ptr<IMiscParams> Header() {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("OrdDate", TValue::From(stctest::WriterDay(5)));
        params->AddValue("CurID", TValue::From(Integer{1}));
        params->AddValue("CurEqu", TValue::From(1.0));
        params->AddValue("OrdAccount", TValue::From(Integer{stctest::accCustomer}));
        params->AddValue("OrdWarehouse", TValue::From(Integer{101}));
        return params;
    }
    void ReadOrder(TordBaseGrid& vGrid, Int64 vOrder) {
        Transaction().Start();
        vGrid.ReadGrid(vOrder, prmClasses::MakeParams());
        Transaction().Commit();
    }
    void WriteOrder(TordBaseGrid& vGrid, Int64 vOrder) {
        TkvcSQLTransaction& transaction = Transaction();
        transaction.Start();
        try {
            vGrid.WriteGrid(vOrder, Header());
        } catch (...) {
            transaction.Rollback();
            throw;
        }
        transaction.Commit();
    }
    // A quotation of two lines stored by the writer: 2 of material 3 at 10,
    // 1 of material 4 at 100.
    Int64 Quotation() {
        std::unique_ptr<TOrdWriter> writer = OrdWriter(kindQuotation);
        (void)OrdLine(*writer, 3, "2", 10, "0");
        (void)OrdLine(*writer, 4, "1", 100, "0");
        return SaveOrder(*writer, false);
    }
};

} // namespace

TEST_F(TordGridsQuotationsTest, ABonusIsStoredAsItsOwnLineAndReadBackOnItsMainLine) {
    const Int64 order = Quotation();
    auto grid = Grid();
    ReadOrder(*grid, order);
    ASSERT_EQ(grid->RowCount(), 2);
    ASSERT_NE(grid->BonusCol, nullptr) << "the quotations grid has bonus quantities";
    EXPECT_EQ(grid->BonusRowCount(), 0);
    grid->SetActiveRow(0);
    grid->BeginUpdate();
    grid->BonusCol->SetAsString("5");
    grid->EndUpdate();
    EXPECT_EQ(grid->BonusRowCount(), 1);
    WriteOrder(*grid, order);
    EXPECT_EQ(OrdLines(order, "\"OtmNumber\", \"OtmElement\", \"OtmKind\", \"OtmFace\", abs(\"OtmQnt\")"),
              "0|3|0|0|2.0000;1|3|100|0|5.0000;2|4|0|0|1.0000")
        << "the bonus line follows its main line";

    auto again = Grid();
    ReadOrder(*again, order);
    ASSERT_EQ(again->RowCount(), 2) << "the bonus line is no row of its own";
    EXPECT_EQ(again->BonusCol->ReadRowValue<Currency>(0), Currency(5));
    EXPECT_EQ(again->BonusCol->ReadRowValue<Currency>(1), Currency());
    EXPECT_EQ(again->BonusRowCount(), 1);
    EXPECT_EQ(again->QntCol->ReadRowValue<Currency>(1), Currency(1)) << "the second main line keeps its place";
}

TEST_F(TordGridsQuotationsTest, AReferenceLocksTheMaterialAndQuantityButNotThePrice) {
    auto grid = Grid();
    ReadOrder(*grid, Quotation());
    grid->SetRefID(ordtest::cFarOrder);
    EXPECT_EQ(grid->RefID(), ordtest::cFarOrder);
    for (TprmCustomColumn* column : {static_cast<TprmCustomColumn*>(grid->BtmElementCol), grid->QntCol, grid->SizeCol})
        EXPECT_TRUE(column->ReadOnly()) << column->Name();
    EXPECT_FALSE(grid->PriceCol->ReadOnly());
    grid->SetRefID(0);
    for (TprmCustomColumn* column : {static_cast<TprmCustomColumn*>(grid->BtmElementCol), grid->QntCol})
        EXPECT_FALSE(column->ReadOnly()) << column->Name();
}

namespace {

// The sub-menu "ApplyPrice" of the grid's menu; nullptr without it.
TMenuItem* ogqApplyPrice(TordQuotationsGrid& vGrid) {
    prmEngines::MenuHolder()->Clear();
    vGrid.BuildGridMenu();
    auto* popup = dynamic_cast<TPopupMenu*>(prmEngines::MenuHolder()->PopupMenu());
    return popup != nullptr ? popup->Items().Find("ApplyPrice") : nullptr;
}

// Its entries as "tag:caption".
std::vector<std::string> ogqEntries(const TMenuItem& vMenu) {
    std::vector<std::string> entries;
    for (int i = 0; i < vMenu.Count(); ++i)
        entries.push_back(std::to_string(vMenu.Items(i)->Tag()) + ":" + vMenu.Items(i)->Caption());
    return entries;
}

} // namespace

TEST_F(TordGridsQuotationsTest, TheRePricingMenuListsOnlyThePriceKindsTheUserHoldsAndAnEntryRePricesTheLines) {
    AddUser("clerk", R"([{"Name":"ordOgqQuotation.PriceAccount","Security":2},)"
                     R"({"Name":"ordOgqQuotation.سعر التجزئة","Security":2}])");
    AddUser("chief", R"([{"Name":"ordOgqQuotation.PriceCost","Security":2},)"
                     R"({"Name":"ordOgqQuotation.Supervisor","Security":2}])");
    AddUser("porter", "[]");
    const TordOgqMenus menus;
    const std::string cost = "-1:" + prmLangs::_("stocks->msgPriceCost");
    const std::string account = "-2:" + prmLangs::_("stocks->msgPriceAccount");
    const std::string wholesale = "1:سعر الجملة";
    const std::string retail = "2:سعر التجزئة";
    const struct {
        const char* Login;
        bool OnForm;
        std::vector<std::string> Entries;
    } cases[] = {
        {"clerk", true, {account, retail}},
        {"chief", true, {cost, wholesale, retail}},
        {"porter", true, {}},
        {"porter", false, {cost, account, wholesale, retail}}, // no screen to ask: every entry
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Login) + (c.OnForm ? " on the screen" : " without a screen"));
        ASSERT_NO_FATAL_FAILURE(LogInAs(c.Login));
        std::unique_ptr<TOrdWriter> writer = OrdWriter(kindQuotation);
        (void)OrdLine(*writer, 3, "2", 7, "0", 0, [](TBtmBand& vBand) { vBand.Unity = 51; });
        const Int64 order = SaveOrder(*writer, false);
        TordOgqForm* form = c.OnForm ? Form() : nullptr;
        auto grid = Grid();
        if (form != nullptr) grid->SetParent(form);
        ReadOrder(*grid, order);
        ASSERT_EQ(grid->RowCount(), 1);
        TMenuItem* menu = ogqApplyPrice(*grid);
        ASSERT_NE(menu, nullptr) << "the quotations grid offers re-pricing";
        EXPECT_EQ(menu->Caption(), prmLangs::_("تطبيق سعر"));
        EXPECT_EQ(ogqEntries(*menu), c.Entries);

        // The retail list re-prices the line of sugar, where it is offered.
        for (int i = 0; i < menu->Count(); ++i)
            if (menu->Items(i)->Tag() == 2) menu->Items(i)->Click();
        const bool offered = std::find(c.Entries.begin(), c.Entries.end(), retail) != c.Entries.end();
        EXPECT_EQ(grid->PriceCol->ReadRowValue<double>(0), offered ? 12.5 : 7.0);
        grid->SetParent(nullptr);
        grid.reset();
        if (form != nullptr) Application()->FreeForm(form);
    }
}

TEST_F(TordGridsQuotationsTest, ABillQuotationsGridWritesItsSaleBillWithItsBonusLineAndVoucherOnce) {
    std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindBillQuotation);
    (void)OrdLine(*writer, 3, "2", 50, "0");
    (void)OrdLine(*writer, 4, "1", 100, "0");
    const Int64 order = SaveOrder(*writer, false);
    auto grid = Grid(ordtest::kindBillQuotation);
    ReadOrder(*grid, order);
    ASSERT_EQ(grid->RowCount(), 2);
    grid->SetActiveRow(0);
    grid->BeginUpdate();
    grid->BonusCol->SetAsString("1");
    grid->EndUpdate();

    const Integer levels = Transaction().StartCount();
    const Int64 bill = grid->WriteSaleBill(order, Header());
    ASSERT_NE(bill, 0);
    EXPECT_EQ(Transaction().StartCount(), levels) << "the grid's level ended";
    const std::string id = std::to_string(bill);
    EXPECT_EQ(Psql("select concat_ws('|', \"BilMuniment\", \"BilAccount\") from \"Bills\" where \"BilID\" = " + id),
              "32|" + std::to_string(stctest::accCustomer))
        << "committed: psql reads the bill";
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"BtmElement\", \"BtmQnt\", \"BtmPrice\"), ';' order by "
                   "\"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = " + id),
              "3|-2.0000|50;3|-1.0000|0;4|-1.0000|100")
        << "the grid's rows with the bonus line after its main line";
    EXPECT_EQ(Psql("select \"OrdBill\" from \"Orders\" where \"OrdID\" = " + std::to_string(order)), id);
    EXPECT_NE(Psql("select count(*) from \"Vouchers\" where \"VouRefID\" = " + id + " and \"VouMuniment\" = 32"),
              "0");
    EXPECT_EQ(grid->RowCount(), 2) << "the rows stay";
    EXPECT_EQ(grid->WriteSaleBill(order, Header()), bill) << "asked again, the order gives the bill it has";
    EXPECT_EQ(Psql("select count(*) from \"Bills\" where \"BilMuniment\" = 32"), "1");

    // A quotation whose kind makes no sale bill, and an order of id 0, give none.
    auto plain = Grid();
    ReadOrder(*plain, Quotation());
    EXPECT_EQ(plain->WriteSaleBill(0, Header()), 0);
}

TEST_F(TordGridsQuotationsTest, TheGridWaitsForAnotherSessionHoldingTheOrdersRowAndThenGetsItsBill) {
    std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindBillQuotation);
    (void)OrdLine(*writer, 3, "2", 50, "0");
    const Int64 order = SaveOrder(*writer, false);
    auto grid = Grid(ordtest::kindBillQuotation);
    ReadOrder(*grid, order);

    // Another session writes the sale bill in a level that stays open,
    // holding the order's row.
    std::unique_ptr<TprmPGConnection> connection = Firm.Connect();
    std::unique_ptr<TkvcSQLTransaction> other = connection->CreateTransaction();
    other->Start();
    std::unique_ptr<TOrdWriter> again = OrdWriter(ordtest::kindBillQuotation, order);
    (void)OrdLine(*again, 3, "2", 50, "0");
    const Int64 first = again->WriteSaleBill(*other, *Classes, Expenses);
    ASSERT_NE(first, 0);

    // It commits once the grid's lock waits on its row (or after 30 s).
    std::future<bool> released = std::async(std::launch::async, [&] {
        const std::string waiting = "select count(*) from pg_stat_activity where datname = current_database() and "
                                    "wait_event_type = 'Lock' and query like '%for update%'";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool waits = false;
        while (!waits && std::chrono::steady_clock::now() < deadline) {
            waits = Psql(waiting) == "1";
            if (!waits) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        other->Commit();
        return waits;
    });
    const Int64 got = grid->WriteSaleBill(order, Header());
    ASSERT_EQ(released.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the other session did not end within 60 s";
    EXPECT_TRUE(released.get()) << "the grid did not wait on the order's row within 30 s";
    EXPECT_EQ(got, first) << "the bill the other session wrote";
    EXPECT_EQ(Psql("select count(*) from \"Bills\" where \"BilMuniment\" = 32"), "1") << "written once";
}
