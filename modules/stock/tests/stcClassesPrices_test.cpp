// Material prices on a firm database of the test PostgreSQL: the cache of
// fnMatPrices (its calls counted on the server), prices in a bill currency,
// the account price's sources in order, quantity breaks, account discounts,
// the recomputation of a last-price kind with its right, the carrying of
// last account prices into a second database and the price formula.
#include "modules/stock/agent/stcClassesPrices.h"
#include "modules/stock/tests/stcMaterialsFirm.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "framework/engines/prmEnginesFormulas.h"
#include "framework/sql/prmSQL.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using stctest::MatMoney;

// The expected values are compared as text, so the invariant settings fix the decimal point
// whatever the machine's locale is. Text also shows the rounding: 10 / 3.75 has to read 2.6667.
std::string PricesText(Currency vValue) {
    return rtl::CurrToStr(vValue, rtl::InvariantFormatSettings());
}

// The firm with the price kinds 1 "سعر الجملة" and 2 "سعر التجزئة" (by hand)
// and 3 "سعر محسوب" (a formula), the accounts 501 and 502, a sale kind 32
// and a production kind 35, and fnMatPrices counting its calls in the
// sequence "PricesCalls", which no transaction takes back.
class TstcPricesTest : public stctest::TstcMaterialsFirmTest {
public:
    // Order matters here: the real fnMatPrices is renamed first, which frees its name for the
    // counting wrapper that hands the call on. SQL that asks for fnMatPrices by name then passes
    // through the counter. Both bill kinds added at the end name price kind 7 as their last price;
    // the tests that recompute it insert that kind themselves.
    void BeforeLogIn() override {
        Run("insert into \"Prices\" (\"SelmID\", \"SelmName\", \"PrcFormula\") values (1, 'سعر الجملة', null), (2, "
            "'سعر التجزئة', ''), (3, 'سعر محسوب', 'prc1*1.1')");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (501, 'شركة النور للتجارة'), (502, 'O''Hara "
            "Trading')");
        Run("create sequence \"PricesCalls\"");
        Run("alter function fnMatPrices(integer) rename to \"fnMatPricesCounted\"");
        // The column list has to match the renamed function's rows in number, order and type,
        // because return query passes them on by position. nextval runs once per call and not per
        // row, so a material with many prices still counts once.
        Run("create function fnMatPrices(vElement integer) returns table (\"MtpElement\" integer, \"MtpPrice\" "
            "integer, \"MtpUnity\" integer, \"MtpValue\" numeric(18,4), \"MtpCur\" integer, \"MtpCurValue\" "
            "numeric(18,4)) as $$ begin perform nextval('\"PricesCalls\"'); return query select * from "
            "\"fnMatPricesCounted\"(vElement); end $$ language plpgsql");
        AddKind<TSaleBillMuniment>(32, "فاتورة مبيعات", "SaleBill", 0, 7);
        AddKind<TProdBillMuniment>(35, "إنتاج", "ProdBill", 15, 7);
    }
    template <typename TKind>
    void AddKind(Integer vID, const std::string& vName, const std::string& vGuid, Integer vKind, Integer vLastPrice) {
        // The kind object serves only to write the options text with the last price, which SQLStr
        // quotes. vName and vGuid are put between quotes as they are, so they must not contain an
        // apostrophe.
        std::unique_ptr<TKind> kind = rtl::New<TKind>();
        kind->SetLastPrice(vLastPrice);
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunKind\", \"MunIsInternal\", "
            "\"MunNumber\", \"MunCategory\", \"MunOptions\") values (" +
            std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', " + std::to_string(vKind) + ", false, 0, '', " +
            prmSQL::SQLStr(kind->VQLString()).str() + ")");
    }
    // last_value alone cannot tell an unused sequence from one used once, since both show 1;
    // is_called decides. Unused: 1 - 1 + 0 = 0; after the first call 1 - 1 + 1 = 1; after the
    // second 2 - 1 + 1 = 2.
    Integer Calls() { return std::stoi(Sql("select last_value - 1 + (case when is_called then 1 else 0 end) from \"PricesCalls\"")); }
    // A line of bill vBill (kind vKind, account vAccount) of material 3 in unit vUnit.
    void SaleLine(Int64 vBill, Integer vKind, Integer vAccount, int vNumber, const char* vDate, const char* vQnt,
                  const char* vPrice, Integer vUnit = 50, Integer vCur = 1, const char* vEqu = "1",
                  const char* vDiscount = "0") {
        // Lines may share a bill: a later call finds the header there and leaves it as the first
        // call wrote it.
        Run("insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilDate\", \"BilAccount\") values (" +
            std::to_string(vBill) + ", " + std::to_string(vKind) + ", '" + vDate + "', " + std::to_string(vAccount) +
            ") on conflict do nothing");
        // The sign of vQnt gives the direction: -1 is a piece sold or consumed, 4 is goods
        // produced. vCur 0 is written as null, a line without a currency.
        Run(std::string("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmMuniment\", \"BtmDate\", ") +
            "\"BtmAccount\", \"BtmElement\", \"BtmUnity\", \"BtmQnt\", \"BtmPrice\", \"BtmCur\", \"BtmEqu\", "
            "\"BtmDiscountRate\", \"BtmTax\") values (" +
            std::to_string(vBill) + ", " + std::to_string(vNumber) + ", " + std::to_string(vKind) + ", '" + vDate +
            "', " + std::to_string(vAccount) + ", 3, " + std::to_string(vUnit) + ", " + vQnt + ", " + vPrice + ", " +
            (vCur == 0 ? std::string("null") : std::to_string(vCur)) + ", " + vEqu + ", " + vDiscount + ", 0)");
    }
};

} // namespace

// A right price says nothing about how often it was fetched, so the server's calls are counted
// too. Relative to the start they reach 1 for material 4, 2 for material 3, 3 for the full load, 4
// for the load through material 0 and 5 after Clear.
TEST_F(TstcPricesTest, TheCacheReadsAMaterialOnceAndEveryMaterialInOneQuery) {
    Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (3, 1, 50, 5), "
        "(3, 1, 51, 55)");
    const Integer before = Calls();
    TMatPriceItems prices(Transaction());
    // Material 4 has no prices: one query, then none for it.
    EXPECT_EQ(prices.GetValues(4, 1, 50), Currency());
    EXPECT_EQ(Calls(), before + 1);
    // Another kind and the cost are answered from the same load: the empty answer is remembered
    // for the material as a whole, not for one kind and unit.
    EXPECT_EQ(prices.GetValues(4, 2, 50), Currency());
    EXPECT_EQ(prices.GetCosts(4, 50), Currency());
    EXPECT_EQ(Calls(), before + 1);
    EXPECT_EQ(PricesText(prices.GetValues(3, 1, 51)), "55");
    EXPECT_EQ(Calls(), before + 2);
    EXPECT_EQ(PricesText(prices.GetValues(3, 1, 50)), "5");
    EXPECT_EQ(Calls(), before + 2);

    // After LoadPrices no material costs a query.
    TMatPriceItems all(Transaction());
    all.LoadPrices();
    EXPECT_EQ(Calls(), before + 3);
    EXPECT_EQ(PricesText(all.GetValues(3, 1, 51)), "55");
    EXPECT_EQ(all.GetValues(4, 1, 50), Currency());
    EXPECT_EQ(all.GetValues(99, 1, 50), Currency());
    EXPECT_EQ(Calls(), before + 3);
    // Material 0 is LoadPrices.
    TMatPriceItems zero(Transaction());
    // The lookup itself gives zero but fills the whole cache, so material 3 on the next line needs
    // no call of its own.
    EXPECT_EQ(zero.GetValues(0, 1, 50), Currency());
    EXPECT_EQ(PricesText(zero.GetValues(3, 1, 50)), "5");
    EXPECT_EQ(Calls(), before + 4);
    // Clear forgets the markers too.
    all.Clear();
    // If the prices went but the marker of a full load stayed, the next lookup would take the
    // empty cache as complete and return 0 instead of 5.
    EXPECT_EQ(all.CachedCount(), 0);
    EXPECT_EQ(PricesText(all.GetValues(3, 1, 50)), "5");
    EXPECT_EQ(Calls(), before + 5);
}

// Two rows of the same material, kind and unit differ by date and value, and the lookup must end
// on the later one, 6. The row with null kind and unit is found under kind 0 and unit 0.
TEST_F(TstcPricesTest, ALaterPriceAndTheCostRowsOfEachUnitAreKept) {
    Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\", \"MtpDate\") values "
        "(3, 1, 50, 5, '2024-01-01'), (3, 1, 50, 6, '2024-02-01'), (3, null, null, 2, null)");
    // Ten pieces worth 60 on hand: 6 a piece, 72 a box.
    Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (101, 'المستودع الرئيسي')");
    Run("insert into \"Bills\" (\"BilID\", \"BilDate\") values (900, '2024-03-01')");
    Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
        "\"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (900, 0, '2024-03-01', 101, 3, 10, "
        "0, 60, 0, 1)");
    TMatPriceItems prices(Transaction());
    EXPECT_EQ(PricesText(prices.GetValues(3, 1, 50)), "6");
    EXPECT_EQ(PricesText(prices.GetValues(3, 0, 0)), "2");
    // The cost comes from the goods on hand and not from MatPrices, so the 2 stored under kind 0
    // must not show up here.
    EXPECT_EQ(PricesText(prices.GetCosts(3, 50)), "6");
    EXPECT_EQ(PricesText(prices.GetCosts(3, 51)), "72");
}

TEST_F(TstcPricesTest, APriceInABillCurrencyIsTheFixedOneElseTheBaseOverTheRate) {
    Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\", \"MtpCur\", "
        "\"MtpCurValue\") values (3, 1, 50, 37.5, 2, 10), (3, 2, 50, 10, null, null)");
    TMatPriceItems prices(Transaction());
    struct TCurCase {
        Integer Price;
        Integer Cur;
        double Equ;
        const char* Value;
    };
    // Kind 1 has a fixed 10 in currency 2, which wins over 37.5 / 3.7 = 10.1351. Currency 3 has no
    // fixed value and a rate of 0, so the base 37.5 is returned undivided. Kind 2 has only a base
    // price: 10 / 3.75 becomes 2.6667 and 10 / 3 becomes 3.3333. Kind 9 has no price and gives 0.
    const TCurCase cases[] = {
        {1, 2, 3.7, "10"},       {1, 1, 1, "37.5"},   {1, 3, 0, "37.5"}, {2, 2, 3.75, "2.6667"},
        {2, 0, 0, "10"},         {2, 2, 3, "3.3333"}, {9, 2, 3.75, "0"},
    };
    for (const TCurCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Price) + " in " + std::to_string(c.Cur));
        EXPECT_EQ(PricesText(prices.GetCurValues(3, c.Price, 50, c.Cur, c.Equ)), c.Value);
    }
}

// Each source yields a different number, so the result names its source: 10 for the account's
// kind, 11 agreed, 12 last sold, 13 carried over. They are taken away from the front one at a
// time, and the next must answer. One prices object serves the whole sequence, so changes to the
// account's rows have to be seen although the material's prices are cached.
TEST_F(TstcPricesTest, AnAccountsPriceComesFromTheFirstSourceThatHasOne) {
    // Account 501 buys at kind 1, which prices material 3 at 37.5 in the base currency.
    Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (3, 1, 50, "
        "37.5)");
    Run("insert into \"AccPrices\" (\"AcprAccount\", \"AcprPrice\", \"AcprBtmDiscountRate\") values (501, 1, 0)");
    // AmpClass separates the two rows: 0 is a price agreed with the account, 100 one carried over
    // from another database.
    Run("insert into \"AccMatPrices\" (\"AmpClass\", \"AmpAccount\", \"AmpElement\", \"AmpUnity\", \"AmpCur\", "
        "\"AmpValue\") values (0, 501, 3, 50, 2, 11), (100, 501, 3, 50, 2, 13)");
    SaleLine(40, 32, 501, 0, "2024-03-01", "-1", "12", 50, 2, "3.75");
    TCurrencyInfo dollar;
    dollar.ID = 2;
    dollar.Equ = 3.75;
    TMatPriceItems prices(Transaction());
    // The account's kind first, over the rate.
    EXPECT_DOUBLE_EQ(prices.LookupAccPrice(3, 501, 50, dollar), 10);
    // 37.5 / 3.75 gives the 10 above; with a rate of 0 there is nothing to divide by and the base
    // price is returned as it is.
    TCurrencyInfo noRate = dollar;
    noRate.Equ = 0;
    EXPECT_DOUBLE_EQ(prices.LookupAccPrice(3, 501, 50, noRate), 37.5);
    // A kind without a price for the material gives way to the agreed price.
    Run("update \"AccPrices\" set \"AcprPrice\" = 2");
    EXPECT_DOUBLE_EQ(prices.LookupAccPrice(3, 501, 50, dollar), 11);
    Run("delete from \"AccMatPrices\" where \"AmpClass\" = 0");
    EXPECT_DOUBLE_EQ(prices.LookupAccPrice(3, 501, 50, dollar), 12) << "the last price sold";
    Run("delete from \"BilItems\"");
    EXPECT_DOUBLE_EQ(prices.LookupAccPrice(3, 501, 50, dollar), 13) << "carried over";
    Run("delete from \"AccMatPrices\"");
    EXPECT_DOUBLE_EQ(prices.LookupAccPrice(3, 501, 50, dollar), 0);
    EXPECT_DOUBLE_EQ(prices.LookupAccPrice(3, 502, 50, dollar), 0);
    EXPECT_NE(prmSQL::SQLRecent().GetAsString().find("viewBtmAccPrices"), std::string::npos);
}

TEST_F(TstcPricesTest, AQuantityTakesThePriceOfItsBreak) {
    Run("insert into \"Categories\" (\"ElmID\", \"ElmName\") values (7, 'جملة')");
    Run("insert into \"MatQntPrices\" (\"MqpElement\", \"MqpNumber\", \"MqpCategory\", \"MqpQnt\", \"MqpPrice\") "
        "values (3, 0, null, 10, 9.5), (3, 1, null, 50, 9), (3, 2, 7, 1, 4)");
    TMatPriceItems prices(Transaction());
    struct TBreakCase {
        const char* Qnt;
        Integer Category;
        const char* Price;
    };
    // A break holds from its quantity up to the next one: 49.9999 still takes 9.5, 50 takes 9, and
    // 9 lies below the first break and gives 0. Category 7 has its own break, so even 9999999
    // stays at 4 and does not move to the general 9. The last quantity has 18 digits, more than a
    // double holds exactly, and still has to find the break of 50.
    const TBreakCase cases[] = {{"10", 0, "9.5"},      {"49.9999", 0, "9.5"}, {"50", 0, "9"},
                                {"1000000", 0, "9"},   {"9", 0, "0"},         {"9999999", 7, "4"},
                                {"99999999999999.9998", 0, "9"}};
    for (const TBreakCase& c : cases) {
        SCOPED_TRACE(c.Qnt);
        EXPECT_EQ(PricesText(prices.LookupQntPrice(3, c.Category, MatMoney(c.Qnt))), c.Price);
    }
    EXPECT_EQ(PricesText(prices.LookupQntPrice(4, 0, MatMoney("10"))), "0");
}

TEST_F(TstcPricesTest, AnAccountsDiscountIsItsDefaultElseTheLastSold) {
    SaleLine(40, 32, 501, 0, "2024-03-01", "-1", "12", 50, 1, "1", "3");
    SaleLine(41, 32, 501, 0, "2024-03-02", "-1", "12", 50, 1, "1", "5");
    TkvcSQLTransaction& transaction = Transaction();
    EXPECT_EQ(PricesText(stc::LookupAccDiscount(transaction, 3, 501, 50, 1)), "5") << "no default: the last sold";
    // A rate of 0 is no default: the search goes on to the last sale and still finds 5. The lookup
    // by account alone has no sale to fall back on and returns 0.
    Run("insert into \"AccPrices\" (\"AcprAccount\", \"AcprPrice\", \"AcprBtmDiscountRate\") values (501, null, 0)");
    EXPECT_EQ(PricesText(stc::LookupAccDiscount(transaction, 3, 501, 50, 1)), "5");
    EXPECT_EQ(PricesText(TMatPriceItems::LookupAccDiscount(transaction, 501)), "0");
    Run("update \"AccPrices\" set \"AcprBtmDiscountRate\" = 2.5");
    EXPECT_EQ(PricesText(stc::LookupAccDiscount(transaction, 3, 501, 50, 1)), "2.5");
    EXPECT_EQ(PricesText(stc::LookupAccDiscount(transaction, 501)), "2.5");
    EXPECT_EQ(PricesText(stc::LookupAccDiscount(transaction, 3, 502, 50, 1)), "0");
    EXPECT_EQ(PricesText(stc::LookupAccDiscount(transaction, 0)), "0");
}

TEST_F(TstcPricesTest, RecalcAutoPriceKeepsTheNewestLineOfEachMaterial) {
    Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (7, 'آخر سعر بيع')");
    // Material 4 has no bill line, so its row of kind 7 must disappear while its row of kind 1
    // survives. A recomputation that only overwrote what it found would leave the stale 1 behind.
    Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (4, 7, 50, 1), "
        "(4, 1, 50, 2)");
    // Same day: the later bill wins; same bill: the higher line.
    SaleLine(40, 32, 501, 0, "2024-03-01", "-1", "10");
    // This line has another unit and currency, yet one row is kept per material and not per unit:
    // the result below has no entry for unit 51.
    SaleLine(41, 32, 501, 0, "2024-03-02", "-1", "11", 51, 2, "3.75");
    SaleLine(42, 32, 501, 0, "2024-03-02", "-1", "12");
    SaleLine(42, 32, 501, 1, "2024-03-02", "-1", "13");
    // A production line that consumes does not count, even when newer.
    SaleLine(43, 35, 501, 0, "2024-03-05", "-1", "99");
    EXPECT_NO_THROW(stcClasses::RecalcAutoPrice(*Agent, 0));
    stcClasses::RecalcAutoPrice(*Agent, 7);
    EXPECT_EQ(Read("select string_agg(\"MtpElement\" || ':' || \"MtpUnity\" || ':' || \"MtpValue\" || ':' || "
                   "coalesce(\"MtpCur\", 0), ',') from \"MatPrices\" where \"MtpPrice\" = 7"),
              "3:50:13.0000:1");
    EXPECT_EQ(Read("select count(*) from \"MatPrices\" where \"MtpPrice\" = 1"), "1") << "other kinds stay";
    // A produced line does.
    SaleLine(44, 35, 501, 0, "2024-03-06", "4", "8.5");
    // The bill kind is that of the line ignored above, but the quantity is 4 instead of -1. The
    // line counts and, being the newest, replaces 13 by 8.5.
    stcClasses::RecalcAutoPrice(*Agent, 7);
    EXPECT_EQ(Read("select \"MtpValue\" from \"MatPrices\" where \"MtpPrice\" = 7"), "8.5000");
    // A kind no bill kind uses as its last price leaves the prices alone.
    stcClasses::RecalcAutoPrice(*Agent, 1);
    // Emptying the kind before finding out that no bill kind feeds it would lose this price
    // entered by hand.
    EXPECT_EQ(Read("select count(*) from \"MatPrices\" where \"MtpPrice\" = 1"), "1");
}

TEST_F(TstcPricesTest, RecalcAutoPriceNeedsTheRightOfThePriceKind) {
    Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (7, 'آخر سعر بيع')");
    Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (4, 7, 50, 1)");
    SaleLine(40, 32, 501, 0, "2024-03-01", "-1", "10");
    // The user without rules goes first and must leave material 4's row in place; the same row
    // then shows that the user with the right replaced it by material 3. The second character of
    // the rules tells the two apart: ']' is the empty list, '{' a list with an entry.
    for (const char* rules : {"[]", "[{\"Name\":\"آخر سعر بيع\",\"Security\":2}]"}) {
        SCOPED_TRACE(rules);
        const std::string login = std::string("clerk") + (rules[1] == ']' ? "1" : "2");
        Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", \"UsrRules\") "
            "values ('" + login + "', '" + login + "', false, '" + vqeSessions::HashPassword("pw") + "', '" + rules +
            "')");
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString(login);
        params->GetParam("Password")->SetAsString("pw");
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The raw pointer is taken before the move: from Add on the session list owns the session,
        // and the test goes on using it through this pointer.
        TvqeSession* clerk = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(clerk->Connect(params));
        // Rights belong to the user of a session, so the call needs this clerk's agent and not the
        // fixture's.
        TstcAgent* agent = clerk->Agents().Find<TstcAgent>();
        ASSERT_NE(agent, nullptr);
        if (rules[1] == ']') {
            // The refusal has to be an exception that leaves no trace: the old row is still there
            // afterwards.
            EXPECT_THROW(stcClasses::RecalcAutoPrice(*agent, 7), EprmException);
            EXPECT_EQ(Sql("select \"MtpElement\" from \"MatPrices\" where \"MtpPrice\" = 7"), "4");
        } else {
            stcClasses::RecalcAutoPrice(*agent, 7);
            EXPECT_EQ(Sql("select \"MtpElement\" from \"MatPrices\" where \"MtpPrice\" = 7"), "3");
        }
    }
}

TEST_F(TstcPricesTest, TheLastAccountPricesReachASecondDatabaseAsCarriedOver) {
    SaleLine(40, 32, 501, 0, "2024-03-01", "-1", "10");
    SaleLine(41, 32, 501, 0, "2024-03-02", "-1", "11.25", 51, 2, "3.75");
    SaleLine(42, 32, 502, 0, "2024-03-02", "-1", "12", 50, 0);
    vqetest::TFirmDatabase next;
    ASSERT_TRUE(next.Create(stctest::StockResourceFolder()));
    std::unique_ptr<TprmPGConnection> nextAdmin = next.Connect();
    // The new database has the accounts, the material, its units and the currencies already.
    for (const char* sql : {"insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (501, 'شركة النور'), (502, 'O''Hara')",
                            "insert into \"Materials\" (\"ElmID\", \"ElmName\") values (3, 'سكر'), (9, 'ملح')",
                            "insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'Piece'), (51, 'Box')",
                            "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, "
                            "'دولار', 3.75)"})
        vqetest::Exec(*nextAdmin, sql);
    // The class 100 row stands for an earlier carrying and is gone afterwards; the class 0 row is
    // an agreed price and stays.
    vqetest::Exec(*nextAdmin, "insert into \"AccMatPrices\" (\"AmpClass\", \"AmpAccount\", \"AmpElement\", "
                              "\"AmpValue\") values (100, 501, 9, 1), (0, 501, 3, 7)");
    {
        std::unique_ptr<TkvcSQLTransaction> target = nextAdmin->CreateTransaction();
        target->Start();
        stcClasses::RoundAccMatPrices(Transaction(), *target);
        target->Commit();
    }
    // coalesce shows null as 0, so the last field says whether the currency is really null: the
    // line of account 502, sold without one, ends in 0:12:true. The order by keeps the joined text
    // the same from run to run.
    EXPECT_EQ(vqetest::Scalar(*nextAdmin,
                              "select string_agg(\"AmpClass\" || ':' || \"AmpAccount\" || ':' || \"AmpElement\" || ':' "
                              "|| coalesce(\"AmpUnity\", 0) || ':' || coalesce(\"AmpCur\", 0) || ':' || \"AmpValue\" "
                              "|| ':' || (\"AmpCur\" is null), ' ' order by \"AmpClass\", \"AmpAccount\", "
                              "\"AmpUnity\") from \"AccMatPrices\""),
              "0:501:3:0:0:7:true 100:501:3:50:1:10:false 100:501:3:51:2:11.25:false 100:502:3:50:0:12:true");
}

TEST_F(TstcPricesTest, ThePriceFormulaHasTheCostAndTheKindsEnteredByHand) {
    std::unique_ptr<TprmFormula> formula = stcClasses::CreatePricesFormula(*Agent);
    TprmFormulaVarItems& variables = formula->Variables();
    ASSERT_NE(variables.Find("prcCost"), nullptr);
    ASSERT_NE(variables.Find("prc1"), nullptr);
    EXPECT_EQ(variables.Find("prc1")->Caption(), "سعر الجملة");
    EXPECT_NE(variables.Find("prc2"), nullptr);
    // A computed kind is no variable, so the formula of kind 3 cannot refer to itself.
    EXPECT_EQ(variables.Find("prc3"), nullptr) << "a kind with a formula";
    EXPECT_EQ(variables.Count(), 3);

    TPrices kinds(Transaction());
    ASSERT_EQ(kinds.Count(), 3);
    EXPECT_EQ(kinds.Find(3)->Formula, "prc1*1.1");
    EXPECT_EQ(kinds.Find(3)->Prices, &kinds);
    EXPECT_EQ(kinds.Find("سعر التجزئة")->ID, 2);
    EXPECT_EQ(kinds.Find(9), nullptr);
    // The price list of a material names its kinds.
    Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (3, 2, 50, 4)");
    // The generated select is wrapped as a subquery, so it has to stand alone and expose SelmName
    // and MtpValue under these names.
    const std::string sql = stc::GatherPricesSQL(3).MakeSelectSQL().str();
    EXPECT_EQ(Read("select string_agg(\"SelmName\" || '=' || \"MtpValue\", ',') from (" + sql + ") x"),
              "سعر التجزئة=4.0000");
}

TEST_F(TstcPricesTest, AnAutomaticProductionPricesItsConsumedLinesFromKind0InUnit0) {
    // Kind 0 in unit 0 is a price written without a kind or unit.
    Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (3, null, null, "
        "2.5), (4, null, null, 1.3333)");
    std::unique_ptr<TAutoProdModel> model = rtl::New<TAutoProdModel>();
    // The model owns the item after Add; the returned pointer is usable as long as the model keeps
    // the item.
    const auto line = [&](Integer vElement, const char* vQnt, double vSize, const char* vPrice) {
        std::unique_ptr<TBilItemModel> item = rtl::New<TBilItemModel>();
        item->SetElement(vElement);
        item->SetQnt(MatMoney(vQnt));
        item->SetSize(vSize);
        item->SetPrice(MatMoney(vPrice));
        TBilItemModel* added = item.get();
        model->Add(std::move(item));
        return added;
    };
    // The new price is size x stored price, and the quantity plays no part: 12 x 2.5 = 30 for
    // sugar, not 60. For rice 0.5 x 1.3333 = 0.66665 lies halfway between two money values, and
    // the lower, even 0.6666 is expected. The third line has a positive quantity, which makes it
    // the produced one.
    TBilItemModel* sugar = line(3, "-2", 12, "9");
    TBilItemModel* rice = line(4, "-1", 0.5, "9");
    TBilItemModel* made = line(4, "1", 1, "9");
    TMatPriceItems prices(Transaction());
    prices.UpdateAutoProd(*model, false);
    EXPECT_EQ(PricesText(sugar->Price()), "9") << "without the cost nothing changes";
    prices.UpdateAutoProd(*model, true);
    EXPECT_EQ(PricesText(sugar->Price()), "30");
    EXPECT_EQ(PricesText(rice->Price()), "0.6666") << "0.5 x 1.3333 rounded to money";
    EXPECT_EQ(PricesText(made->Price()), "9") << "a produced line keeps its price";
}
