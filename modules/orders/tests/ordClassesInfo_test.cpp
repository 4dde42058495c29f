// The orders' section of a material's information panel, on the order
// writer's firm: open purchase and sale requests written by the order writer
// beside a stock balance, and a material on no order line.
#include "modules/orders/tests/ordWriterFirm.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlCurrency.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TordTestInfoProvider : public TOrdInfoProvider {
public:
    using TOrdInfoProvider::DoFillMatInfo;
};

class TordInfoTest : public ordtest::TordWriterFirmTest {};

TEST_F(TordInfoTest, OpenRequestsShowBesideTheBalanceAndAMaterialOnNoOrderShowsNothing) {
    std::unique_ptr<TOrdWriter> buy = OrdWriter(ordtest::kindBuyRequest);
    (void)OrdLine(*buy, 3, "30", 5, "0", 0, {}, 1);
    (void)SaveOrder(*buy, false);
    std::unique_ptr<TOrdWriter> sale = OrdWriter(ordtest::kindRequest);
    (void)OrdLine(*sale, 3, "25", 5, "0");
    (void)OrdLine(*sale, 3, "15", 5, "0");
    (void)SaveOrder(*sale, false);

    TordTestInfoProvider provider;
    EXPECT_EQ(provider.Name(), "Orders");
    TManagedParams params;
    TInfoItems items;
    provider.DoFillMatInfo(3, params, Currency(100), items);
    ASSERT_EQ(items.Count(), 5);
    EXPECT_TRUE(items.Items(0).IsCaption);
    EXPECT_EQ(items.Items(0).Value, prmLangs::_("Orders"));
    EXPECT_EQ(items.Items(0).Color, 0xDEC4B0);
    const struct {
        const char* Name;
        Integer Amount;
    } shown[] = {{"ordBuy", 30}, {"ordSale", 40}, {"ordSaleBalance", 60}, {"ordBalance", 90}};
    for (Integer i = 0; i < 4; ++i) {
        SCOPED_TRACE(shown[i].Name);
        EXPECT_EQ(items.Items(i + 1).Name, prmLangs::_(shown[i].Name));
        EXPECT_EQ(items.Items(i + 1).Value, rtl::CurrToStr(Currency(shown[i].Amount)));
    }

    TInfoItems none;
    provider.DoFillMatInfo(6, params, Currency(100), none);
    EXPECT_EQ(none.Count(), 0) << "a material on no order line";
}

} // namespace
