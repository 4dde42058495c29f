// The money of orders worked on exact decimals, on the order writer's firm:
// a delivery against an entitlement order costs its lines as the stock
// bills' perpetual lines do (the stock on hand and its value the database
// keeps, one rounding), also where a unit cost rounded first to money was a
// cent off, near the most money a journal holds (numeric(18, 4)) and at the
// least money, and in the order's currency;
// what is open of a line takes the exact share of its tax, rounded once;
// and the exact products of money and a unit cost those figures rest on.
// psql reads the stored vouchers back.
#include "modules/orders/tests/ordWriterFirm.h"

#include "modules/stock/agent/stcClassesMoney.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using ordtest::kindDeliver;
using ordtest::kindRequest;
using stctest::WriterMoney;

class TordWriterMoneyTest : public ordtest::TordWriterFirmTest {
protected:
    // Material vElement of the ordinary class (4, no perpetual cost) with
    // vOnHand units worth vValue in warehouse 101 on 2024-03-01, from bill vBill.
    void Stock(Integer vElement, Int64 vBill, const char* vOnHand, const char* vValue) {
        const std::string element = std::to_string(vElement);
        const std::string bill = std::to_string(vBill);
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", \"MatCostWay\") values (" + element +
            ", 'مادة " + element + "', 4, 0)");
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\") values (" + bill + ", '2024-03-01')");
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
            "\"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (" +
            bill + ", 0, '2024-03-01', 101, " + element + ", " + vOnHand + ", 0, " + vValue + ", 0, 1)");
    }
};

// The products those costs are made of: money times a unit cost kept to 24
// decimals, exact and rounded once even where the product passes 128 bits.
TEST(TordMoneyProductTest, MoneyTimesAUnitCostOf24DecimalsIsExactPast128BitsAndRoundedOnce) {
    const struct {
        const char* Name;
        int64_t Money; // raw, in ten-thousandths
        const char* Factor;
        const char* HalfAway;
        const char* ToEven;
    } cases[] = {
        {"6,999 units at 99,999,999,999,999 / 7,000", 69990000, "14285714285.714142857142857142857143",
         "99985714285713.2859", "99985714285713.2859"},
        {"the largest money once", Currency::MaxRaw, "1", "922337203685477.5807", "922337203685477.5807"},
        {"a tie past 128 bits", 9000000000000000001, "0.5", "450000000000000.0001", "450000000000000"},
        {"a tie of the least money", 1, "0.5", "0.0001", "0"},
        {"a credit", -30000, "0.333333333333333333333333", "-1", "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // At 24 decimals, as the costing keeps a unit cost.
        stcClasses::TStcDecimal factor;
        ASSERT_TRUE(stcClasses::TryDecimalOfText(c.Factor, factor));
        for (; factor.Scale < 24; ++factor.Scale)
            factor.Units *= 10;
        const TFormatSettings& invariant = rtl::InvariantFormatSettings();
        const Currency money = Currency::FromRaw(c.Money);
        EXPECT_EQ(rtl::CurrToStr(stcClasses::MoneyProductHalfAway(money, factor), invariant), c.HalfAway);
        EXPECT_EQ(rtl::CurrToStr(stcClasses::MoneyProduct(money, factor), invariant), c.ToEven);
    }
    const stcClasses::TStcDecimal two{2, 0};
    EXPECT_THROW((void)stcClasses::MoneyProductHalfAway(Currency::MaxValue(), two), EOverflow);
}

TEST_F(TordWriterMoneyTest, ADeliveryAgainstEntitlementsCostsItsLinesExactlyAsTheStockBillsDo) {
    std::unique_ptr<TOrdWriter> entitled = OrdWriter(kindRequest);
    (void)OrdLine(*entitled, 3, "1", 10, "0");
    const Int64 entitlement = SaveOrder(*entitled, false);
    Run("update \"Orders\" set \"OrdUseEntitlement\" = true where \"OrdID\" = " + std::to_string(entitlement));

    const struct {
        const char* Name;
        Integer Element;
        const char* OnHand;
        const char* Value;
        const char* Delivered;
        Integer Cur;
        double Equ;
        const char* Voucher;
    } cases[] = {
        // A unit cost taken to money first (0.3333) made it 99.6567.
        {"299 of 300 units worth 100: the value over the stock, times the quantity, rounded once", 7, "300", "100",
         "299", 1, 1, "0:570+99.6667(99.6667) 0:511-99.6667(99.6667)"},
        {"all that is on hand costs its whole value", 8, "3", "100", "3", 1, 1,
         "0:570+100.0000(100.0000) 0:511-100.0000(100.0000)"},
        // The unit cost taken to money first (7142857.1427) made it ten cents
        // less, 49992857141.7573; kept to 24 decimals, times the quantity it
        // passes 128 bits.
        {"6,999 of 7,000 units worth 49,999,999,999", 9, "7000", "49999999999", "6999", 1, 1,
         "0:570+49992857141.8573(49992857141.8573) 0:511-49992857141.8573(49992857141.8573)"},
        {"the least money, half of it taken: halves away from zero, as the database rounds", 10, "2", "0.0001", "1",
         1, 1, "0:570+0.0001(0.0001) 0:511-0.0001(0.0001)"},
        {"in dollars at 3.75: the cost, in the base currency, comes to the order's at its rate", 11, "10", "60", "2",
         2, 3.75, "0:570+3.2000(12.0000) 0:511-3.2000(12.0000)"},
    };
    Int64 bill = 920;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Stock(c.Element, bill++, c.OnHand, c.Value);
        std::unique_ptr<TOrdWriter> writer = OrdWriter(kindDeliver);
        writer->SetRefID(entitlement);
        writer->SetCur(c.Cur);
        writer->SetEqu(c.Equ);
        (void)OrdLine(*writer, c.Element, c.Delivered, 1, "0");
        const Int64 id = SaveOrder(*writer);
        ASSERT_NE(id, 0);
        EXPECT_NE(writer->BilID(), 0) << "the delivery's bill, before which the stock is read";
        EXPECT_EQ(PsqlVoucher(kindDeliver, id), c.Voucher);
    }
}

TEST_F(TordWriterMoneyTest, WhatIsOpenOfALineTakesTheExactShareOfItsTaxRoundedOnce) {
    const struct {
        const char* Name;
        const char* Ordered;
        const char* Delivered;
        double Price;
        const char* Tax;
        const char* OpenTax; // of the sale's negative tax
    } cases[] = {
        // The ratio 1/6 as a double made it 0.000149999..., so 0.0001.
        {"a tie at the fifth decimal, 0.0009 x 1 / 6 = 0.00015, to even", "6", "5", 1, "0.0009", "-0.0002"},
        // The ratios 1/3 and 2/3 as doubles made them 4333333333333.3329
        // and 8666666666666.6658.
        {"a third of a line near the largest total the tables hold", "3", "2", 28888888888888, "13000000000000",
         "-4333333333333.3333"},
        {"two thirds of it", "3", "1", 28888888888888, "13000000000000", "-8666666666666.6667"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TOrdWriter> request = OrdWriter(kindRequest);
        (void)OrdLine(*request, 3, c.Ordered, c.Price, c.Tax, 0,
                      [](TBtmBand& vBand) { vBand.TaxRate = 15; });
        const Int64 id = SaveOrder(*request, false);
        std::unique_ptr<TOrdWriter> deliver = OrdWriter(kindDeliver);
        deliver->SetRefID(id);
        (void)OrdLine(*deliver, 3, c.Delivered, 1, "0");
        (void)SaveOrder(*deliver, false);

        const TotmItems items(id, Transaction());
        ASSERT_EQ(items.Count(), 1);
        const std::optional<TBtmBand> open = items.Items(0)->OdtBand(true);
        ASSERT_TRUE(open.has_value());
        EXPECT_EQ(rtl::CurrToStr(open->Tax, rtl::InvariantFormatSettings()), c.OpenTax);
    }
}

} // namespace
