// The lines of a stored order with what later orders used of them, on the
// order writer's firm: a sale request written with the order writer and a
// delivery of part of it, the request's lines loaded back as whole lines and
// as what is open of them; and the material conversions, one per unit both
// materials have.
#include "modules/orders/tests/ordWriterFirm.h"

#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using stctest::WriterMoney;

class TordItemsTest : public ordtest::TordWriterFirmTest {
protected:
    // A sale request of lines of 10 (a tax each), then a delivery taking
    // vDelivered[i] of line i; the request's id.
    Int64 RequestAndDeliver(const std::vector<const char*>& vTaxes, const std::vector<const char*>& vDelivered) {
        std::unique_ptr<TOrdWriter> request = OrdWriter(ordtest::kindRequest);
        for (const char* tax : vTaxes)
            (void)OrdLine(*request, 3, "10", 5, tax, 2, [](TBtmBand& vBand) { vBand.Increment = 1; });
        const Int64 id = SaveOrder(*request, false);
        std::unique_ptr<TOrdWriter> deliver = OrdWriter(ordtest::kindDeliver);
        deliver->SetRefID(id);
        for (const char* qnt : vDelivered)
            (void)OrdLine(*deliver, 3, qnt, 5, "0");
        (void)SaveOrder(*deliver, false);
        return id;
    }
    static std::string Shown(const std::optional<TBtmBand>& vBand) {
        if (!vBand) return "none";
        const TFormatSettings& invariant = rtl::InvariantFormatSettings();
        return rtl::CurrToStr(vBand->Qnt, invariant) + "|" + rtl::FloatToStr(vBand->Discount, invariant) + "|" +
               rtl::FloatToStr(vBand->Increment, invariant) + "|" + rtl::CurrToStr(vBand->Tax, invariant);
    }
};

TEST_F(TordItemsTest, WhatIsOpenOfALineIsItsRemainderScaledAndAUsedUpLineGivesNothingToWhatIsOpen) {
    // Line 0: 4 of 10 delivered; line 1: 5 of 10, its tax a tie at the fifth
    // decimal (-0.75005 to -0.7500, halves to even); line 2: all 10; line 3:
    // none. A sale's stored discount, increment and tax are negative.
    const Int64 id = RequestAndDeliver({"1.2345", "1.5001", "2", "3"}, {"4", "5", "10", "0"});
    const TotmItems items(id, Transaction());
    ASSERT_EQ(items.Count(), 4);
    EXPECT_TRUE(items.HasRemain());
    const struct {
        Integer Line;
        const char* Debit;
        const char* Credit;
        const char* Remain;  // OdtBand(true)
        const char* Ordered; // OdtBand(false)
    } cases[] = {
        {0, "10", "4", "6|-1.2|-0.6|-0.7407", "6|-1.2|-0.6|-0.7407"},
        {1, "10", "5", "5|-1|-0.5|-0.75", "5|-1|-0.5|-0.75"},
        {2, "10", "10", "none", "10|-2|-1|-2"},
        {3, "10", "0", "10|-2|-1|-3", "0|0|0|0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const TotmItem& item = *items.Items(c.Line);
        EXPECT_EQ(item.OdtDebit, WriterMoney(c.Debit));
        EXPECT_EQ(item.OdtCredit, WriterMoney(c.Credit));
        EXPECT_EQ(item.OtmBand().Qnt, Currency(10)) << "a sale's line is positive";
        EXPECT_EQ(item.OtmBand().Element, 3);
        EXPECT_EQ(Shown(item.OdtBand(true)), c.Remain);
        EXPECT_EQ(Shown(item.OdtBand(false)), c.Ordered);
    }
}

TEST_F(TordItemsTest, AnOrderNothingWasMadeFromIsAllOpenAndAnOrderAllUsedHasNoRemain) {
    // Nothing made from it yet: what is open is the whole line, and an order
    // made of the ordered lines takes it with no quantity.
    std::unique_ptr<TOrdWriter> quotation = OrdWriter(ordtest::kindQuotation);
    (void)OrdLine(*quotation, 3, "7", 5, "0");
    const Int64 quoted = SaveOrder(*quotation, false);
    const TotmItems whole(quoted, Transaction());
    ASSERT_EQ(whole.Count(), 1);
    EXPECT_TRUE(whole.HasRemain());
    EXPECT_EQ(Shown(whole.Items(0)->OdtBand(true)), "7|0|0|0");
    EXPECT_EQ(Shown(whole.Items(0)->OdtBand(false)), "0|0|0|0");

    const Int64 used = RequestAndDeliver({"0"}, {"10"});
    EXPECT_FALSE(TotmItems(used, Transaction()).HasRemain());
    EXPECT_FALSE(TotmItems(0, Transaction()).HasRemain()) << "no lines";
}

TEST_F(TordItemsTest, AConversionGivesOneItemPerUnitBothMaterialsHave) {
    Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة'), (51, 'كرتون'), (52, 'كيس')");
    Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (3, 0, 50, 1), "
        "(3, 1, 51, 12), (6, 0, 50, 1), (6, 1, 51, 24), (6, 2, 52, 5)");
    Run("insert into \"OrdMatConvert\" (\"OmcFromElement\", \"OmcToElement\", \"OmcIndex\") values (3, 6, 0)");
    TordMatCoverts conversions;
    conversions.Load(Transaction());
    EXPECT_EQ(conversions.Count(), 2);
    const TordMatCovertItem* box = conversions.Find(3, 51);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ToElement(), 6);
    EXPECT_EQ(box->FromExchange(), Currency(12));
    EXPECT_EQ(box->ToExchange(), Currency(24));
    EXPECT_EQ(box->FromName(), "سكر");
    EXPECT_EQ(box->ToName(), "أرز");
    EXPECT_EQ(conversions.Find(3, 52), nullptr) << "a unit only the target has";
    EXPECT_EQ(conversions.Find(6, 50), nullptr);
}

} // namespace
