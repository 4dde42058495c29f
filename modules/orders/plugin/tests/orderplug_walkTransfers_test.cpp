// A transfer delivered from its dictate and received, in the client as a
// new firm's administrator meets it, in Arabic right to left and English
// left to right. The firm's first sale data and a second warehouse are
// typed through the cards, and a transfer dictate kind, a transfer delivery
// kind priced with the retail price list and a transfer receipt kind added
// and set on the order kinds' screen, which the menu lists from the next
// start. There a dictate of 4 of "101"
// to the second warehouse is typed and saved from the orders menu; the
// transfer delivery's entry opens its screen, the dictate chosen in the
// source look-up proposes 4 at the retail price 115, 3 is typed and saved;
// the receipt's screen, given the delivery, proposes the 3 sent and is
// saved. psql reads the lines each wrote, the stock bill the receipt moved
// and its voucher. The screens are pictured and show no message key.
#include "modules/orders/plugin/tests/orderplugWalkTesting.h"

#include "modules/orders/records/ordClasses.h"
#include "modules/orders/controls/ordGridsDelivers.h"

#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class TorderplugTransfersWalkTest : public orderplugtest::TOrdersWalk {};

struct TotwSaved {
    Int64 ID = 0;
    std::vector<std::string> Proposed, Prices, Messages, Keys;
};

TEST_P(TorderplugTransfersWalkTest, ATransferDeliveryMadeFromItsDictateIsPricedSentAndReceived) {
    const orderplugtest::TWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    stpwtest::TFirstSaleData data;
    Int64 second = 0;
    Integer customer = 0, dictateKind = 0, deliverKind = 0, receiptKind = 0;
    const bool prepared = RunClient([&](TvqeMainForm& main) {
        data = orderplugtest::TypeSaleData(main, &customer, false);
        ASSERT_TRUE(data.Complete());
        if (TprmDBForm* card = stpwtest::OpenCard(main, "WarehousesCard", "TWarehousesCardForm")) {
            stpwtest::NewCard(*card, "مستودع فرع الدمام");
            EXPECT_TRUE(stpwtest::SaveCard(*card));
            second = card->ID();
            stpwtest::CloseCard(*card);
        }
        dictateKind = orderplugtest::AddOrderKind(main, "ordTransDictate", "أمر تحويل مخزني", "", {});
        // A transfer delivery books no voucher: its settings name the price list only.
        deliverKind = orderplugtest::AddOrderKind(main, "ordTransDeliver", "ارسال تحويل", "",
                                                  {nullptr, nullptr, "سعر التجزئة"});
        receiptKind =
            orderplugtest::AddOrderKind(main, "ordTransReceipt", "استلام تحويل", "", {"إيرادات المبيعات", "المخزون"});
        const auto* deliver = stpwtest::FirstKind("ordTransDeliver");
        const auto* receive = stpwtest::FirstKind("ordTransReceipt");
        ASSERT_TRUE(deliver != nullptr && receive != nullptr);
        EXPECT_EQ(deliver->Price(), data.Retail) << "the price list chosen in the settings";
        EXPECT_EQ(receive->Account(), data.SalesAccount);
        EXPECT_EQ(receive->AccMaterial(), data.StockAccount);
    });
    ASSERT_TRUE(prepared) << "the main window never showed its menu";
    ASSERT_NE(second, 0) << "the second warehouse saved";
    ASSERT_NE(dictateKind, 0);
    ASSERT_NE(deliverKind, 0);
    ASSERT_NE(receiptKind, 0);

    Int64 dictate = 0;
    std::vector<std::string> dictateMessages;
    TotwSaved delivery, receipt;
    std::string dictateTotals;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TCustomOrdersForm* form = orderplugtest::TypeNewOrder(main, "ordTransDictate", "TorderplugDictatesForm",
                                                              data.Warehouse, {{"101", "4", "0"}});
        ASSERT_NE(form, nullptr);
        stpwtest::ChooseIn(*form, "ToWarehouseEdit", "مستودع فرع الدمام");
        vqetest::WalkSettle();
        EXPECT_EQ(stpwtest::DocumentEdit(*form, "ToWarehouseEdit").Data(), second) << "the second warehouse chosen";
        dictateMessages = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        dictate = form->DBState() == dbsBrowse ? form->ID() : 0;
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
        ASSERT_NE(dictate, 0);

        // The screen of kind vGuid's entry, class vClass, in a new order
        // whose source is numbered vNumber; vQuantity typed into its first
        // line and saved; pictured as vPicture.
        const auto sourced = [&](const char* vGuid, const char* vClass, const char* vQuantity,
                                 const std::string& vPicture, TotwSaved& vSaved) {
            TTBCustomItem* entry = stpwtest::KindEntry(main, vGuid);
            ASSERT_NE(entry, nullptr) << "the entry of " << vGuid;
            entry->Click();
            vqetest::WalkSettle();
            auto* shown = dynamic_cast<TCustomOrdersForm*>(stpwtest::ShownDocument(vClass));
            ASSERT_NE(shown, nullptr) << "the entry opened " << vClass;
            shown->New();
            vqetest::WalkSettle();
            stpwtest::ChooseIn(*shown, "SourceEdit", "1");
            auto* grid = dynamic_cast<TordDeliverGrid*>(shown->ItemsGrid());
            ASSERT_NE(grid, nullptr);
            for (Integer row = 0; row < grid->RowCount(); ++row) {
                vSaved.Proposed.push_back(
                    rtl::CurrToStr(grid->dvQntCol->ReadRowValue<Currency>(row), rtl::InvariantFormatSettings()));
                vSaved.Prices.push_back(rtl::CurrToStr(grid->PriceCol->ReadRowValue<Currency>(row),
                                                       rtl::InvariantFormatSettings()));
            }
            (void)Picture(*shown, vPicture + "-proposed");
            if (vQuantity != nullptr) stpwtest::TypeCell(*grid, 0, *grid->dvQntCol, vQuantity);
            vSaved.Messages = stpwtest::SaveDocument(*shown, *Boxer.Boxer);
            vSaved.ID = shown->DBState() == dbsBrowse ? shown->ID() : 0;
            vSaved.Keys = orderplugtest::KeysShown(*shown);
            (void)Picture(*shown, vPicture + "-saved");
            if (shown->DBState() != dbsBrowse) stpwtest::DropDocument(*shown);
            shown->Close();
            vqetest::WalkSettle();
        };
        sourced("ordTransDeliver", "TorderplugTransDeliversForm", "3", "transfer-delivery", delivery);
        dictateTotals = Psql("select string_agg(concat_ws('|', \"OdtNumber\", \"OdtDebit\", \"OdtCredit\"), ' ' "
                             "order by \"OdtNumber\") from \"OrdTotals\" where \"OdtMaster\" = " +
                             std::to_string(dictate));
        sourced("ordTransReceipt", "TorderplugTransReceiptsForm", nullptr, "transfer-receipt", receipt);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu the second time";
    EXPECT_EQ(dictateMessages, std::vector<std::string>{});

    EXPECT_EQ(delivery.Proposed, std::vector<std::string>{"4"});
    EXPECT_EQ(delivery.Prices, std::vector<std::string>{"115"}) << "the kind's retail price list";
    EXPECT_EQ(delivery.Messages, std::vector<std::string>{}) << "the delivery saved without a message";
    ASSERT_NE(delivery.ID, 0);
    EXPECT_EQ(delivery.Keys, std::vector<std::string>{});
    const std::string sent = std::to_string(delivery.ID);
    EXPECT_EQ(Psql("select concat_ws('|', \"OrdMuniment\", \"OrdRefID\", \"OrdWarehouse\", \"OrdToWarehouse\") from "
                   "\"Orders\" where \"OrdID\" = " + sent),
              std::to_string(deliverKind) + "|" + std::to_string(dictate) + "|" + std::to_string(data.Warehouse) +
                  "|" + std::to_string(second) + "\n");
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"OtmNumber\", \"OtmElement\", \"OtmQnt\", \"OtmPrice\", "
                   "\"OtmRefID\"), ' ' order by \"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = " +
                   sent),
              "0|" + std::to_string(data.Material) + "|3.0000|115|" + std::to_string(dictate) + "\n");
    EXPECT_EQ(dictateTotals, "0|4.0000|3.0000\n") << "the dictate counts what was sent";
    // The stock bills the delivery and the receipt moved.
    const auto bills = [&](const std::string& vOrder) {
        return Psql("select string_agg(concat_ws('|', b.\"BilWarehouse\", coalesce(b.\"BilToWarehouse\", 0), "
                    "i.\"BtmElement\", i.\"BtmDebit\", i.\"BtmCredit\"), ' ' order by i.\"BtmNumber\") from "
                    "\"BilItems\" i join \"Bills\" b on b.\"BilID\" = i.\"BtmMaster\" where b.\"BilRefID\" = " +
                    vOrder);
    };
    EXPECT_EQ(bills(sent), "\n") << "without a warehouse on the way, the goods move when received";


    EXPECT_EQ(receipt.Proposed, std::vector<std::string>{"3"}) << "what was sent";
    EXPECT_EQ(receipt.Prices, std::vector<std::string>{"115"});
    EXPECT_EQ(receipt.Messages, std::vector<std::string>{}) << "the receipt saved without a message";
    ASSERT_NE(receipt.ID, 0);
    EXPECT_EQ(receipt.Keys, std::vector<std::string>{});
    const std::string got = std::to_string(receipt.ID);
    EXPECT_EQ(Psql("select concat_ws('|', \"OrdMuniment\", \"OrdRefID\", \"OrdWarehouse\", \"OrdToWarehouse\") from "
                   "\"Orders\" where \"OrdID\" = " + got),
              std::to_string(receiptKind) + "|" + sent + "|" + std::to_string(data.Warehouse) + "|" +
                  std::to_string(second) + "\n");
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"OtmNumber\", \"OtmElement\", \"OtmQnt\", \"OtmPrice\", "
                   "\"OtmRefID\"), ' ' order by \"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = " +
                   got),
              "0|" + std::to_string(data.Material) + "|-3.0000|115|" + sent + "\n")
        << "a receipt's lines are credit lines";
    const std::string move = std::to_string(data.Warehouse) + "|" + std::to_string(second) + "|" +
                             std::to_string(data.Material);
    EXPECT_EQ(bills(got), move + "|0.0000|3.0000 " + move + "|3.0000|0.0000\n")
        << "the receipt's bill takes the 3 out of the first warehouse and into the second";
    // 3 x 115 = 345 between the account the orders carried from the dictate
    // and the kind's materials account.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', i.\"ItmAccount\", i.\"ItmCurDebit\", i.\"ItmCurCredit\"), ' ' "
                   "order by i.\"ItmCurDebit\" desc) from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" "
                   "where v.\"VouRefID\" = " + got + " and v.\"VouMuniment\" = " + std::to_string(receiptKind)),
              std::to_string(customer) + "|345.0000|0.0000 " + std::to_string(data.StockAccount) +
                  "|0.0000|345.0000\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TorderplugTransfersWalkTest,
                         ::testing::Values(orderplugtest::cArabic, orderplugtest::cEnglish),
                         orderplugtest::WalkCaseName);

} // namespace
