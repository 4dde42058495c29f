// What is left of a sale request repealed, and a returned sale taking back
// part of a delivery, in the client as a new firm's administrator meets
// them, in Arabic right to left and English left to right. The firm's
// first sale data and a second material are typed through the cards, and a
// returned sale kind and a sale repeal kind made, which the menu lists from
// the next start; the kinds are added and given their accounts on the order
// kinds' screen. There a sale request of 10 of "101" at 25 and 3 of "102"
// at 100 is typed and saved from the orders menu, and 6 and 3 of it
// delivered; the repeal's entry opens the repeal screen, the request chosen
// in the source look-up proposes the 4 left and 0 of the line delivered in
// full, which it locks, and the repeal is saved. A second request of 5 of
// "101" is delivered 4, and the returned sale's screen, given the second
// request, proposes the 4 delivered; 1 is typed and saved. The returned
// sale takes goods back without opening the request again, so a repeal of
// it then proposes the 1 never delivered. psql reads the lines each wrote,
// what the requests count as served, and the returned sale's stock bill. The screens are pictured and show no message key.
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

struct TorwSaved {
    Int64 ID = 0;
    std::vector<std::string> Proposed, Messages, Keys;
    bool FirstLocked = true, SecondLocked = false;
};

class TorderplugReturnsWalkTest : public orderplugtest::TOrdersWalk {};

// The proposed quantities of a sourced screen's rows, as "n" texts.
std::vector<std::string> orwProposed(TordDeliverGrid& vGrid) {
    std::vector<std::string> shown;
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        shown.push_back(rtl::CurrToStr(vGrid.dvQntCol->ReadRowValue<Currency>(row), rtl::InvariantFormatSettings()));
    return shown;
}

// The settings of the kinds the walk books with: the sale data's sales and stock accounts.
const orderplugtest::TKindSettings cBooked{"إيرادات المبيعات", "المخزون"};

TEST_P(TorderplugReturnsWalkTest, ARepealTakesWhatIsLeftOfARequestAndAReturnedSaleWhatWasDelivered) {
    const orderplugtest::TWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    stpwtest::TFirstSaleData data;
    Int64 sugar = 0;
    Integer customer = 0, repealKind = 0, retKind = 0;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = orderplugtest::TypeSaleData(main, &customer);
        ASSERT_TRUE(data.Complete());
        sugar = stpwtest::TypeMaterial(
            main, {"سكر ناعم", "102", "مواد غذائية", "حبة", "سعر التجزئة", "100", "6281000000026"});
        ASSERT_NE(sugar, 0);
        EXPECT_TRUE(orderplugtest::SetOrderKind(main, "ordSaleDeliver", cBooked));
        repealKind = orderplugtest::AddOrderKind(main, "ordSaleRepeal", "الغاء طلب مبيعات", "31", cBooked);
        retKind = orderplugtest::AddOrderKind(main, "ordRetSale", "مردود مبيعات", "32", cBooked);
        for (const char* guid : {"ordSaleDeliver", "ordSaleRepeal", "ordRetSale"}) {
            SCOPED_TRACE(guid);
            const TstcBaseBillMuniment* kind = stpwtest::FirstKind(guid);
            ASSERT_NE(kind, nullptr);
            EXPECT_EQ(kind->Account(), data.SalesAccount) << "the account chosen in the settings";
            EXPECT_EQ(kind->AccMaterial(), data.StockAccount) << "the materials account chosen in the settings";
        }
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    ASSERT_NE(repealKind, 0);
    ASSERT_NE(retKind, 0);

    Int64 first = 0, second = 0;
    std::vector<std::string> requestMessages, deliveryMessages;
    TorwSaved repeal, ret, repeal2;
    std::string firstTotals, returnedTotals, secondTotals;
    const bool walked = RunClient([&](TvqeMainForm& main) {
        const auto saveRequest = [&](const std::vector<std::array<const char*, 3>>& vLines) -> Int64 {
            TCustomOrdersForm* request = orderplugtest::TypeNewOrder(main, "ordSaleRequest", "TorderplugRequestsForm",
                                                                     data.Warehouse, vLines);
            if (request == nullptr) return 0;
            for (const std::string& m : stpwtest::SaveDocument(*request, *Boxer.Boxer)) requestMessages.push_back(m);
            const Int64 id = request->DBState() == dbsBrowse ? request->ID() : 0;
            if (request->DBState() != dbsBrowse) stpwtest::DropDocument(*request);
            request->Close();
            vqetest::WalkSettle();
            return id;
        };
        // The screen kind vGuid's entry opens, class vClass, in a new order
        // whose source is the request numbered vNumber.
        const auto openSourced = [&](const char* vGuid, const char* vClass,
                                     const char* vNumber) -> TCustomOrdersForm* {
            TTBCustomItem* entry = stpwtest::KindEntry(main, vGuid);
            EXPECT_NE(entry, nullptr) << "the entry of " << vGuid;
            if (entry == nullptr) return nullptr;
            entry->Click();
            vqetest::WalkSettle();
            auto* form = dynamic_cast<TCustomOrdersForm*>(stpwtest::ShownDocument(vClass));
            EXPECT_NE(form, nullptr) << "the entry opened " << vClass;
            if (form == nullptr) return nullptr;
            form->New();
            vqetest::WalkSettle();
            stpwtest::ChooseIn(*form, "SourceEdit", vNumber);
            return form;
        };
        // Types vQuantities into the source's proposal and saves it.
        const auto saveSourced = [&](TCustomOrdersForm& vForm, const std::vector<const char*>& vQuantities,
                                     const std::string& vPicture, TorwSaved& vSaved) {
            auto* grid = dynamic_cast<TordDeliverGrid*>(vForm.ItemsGrid());
            ASSERT_NE(grid, nullptr) << "the screen's lines are taken from the source";
            vSaved.Proposed = orwProposed(*grid);
            if (grid->RowCount() > 1) {
                vSaved.FirstLocked = grid->Columns()->GetIsLocked(0);
                vSaved.SecondLocked = grid->Columns()->GetIsLocked(1);
            }
            if (!vPicture.empty()) (void)Picture(vForm, vPicture + "-proposed");
            for (size_t i = 0; i < vQuantities.size(); ++i)
                if (vQuantities[i] != nullptr)
                    stpwtest::TypeCell(*grid, static_cast<Integer>(i), *grid->dvQntCol, vQuantities[i]);
            vSaved.Messages = stpwtest::SaveDocument(vForm, *Boxer.Boxer);
            vSaved.ID = vForm.DBState() == dbsBrowse ? vForm.ID() : 0;
            vSaved.Keys = orderplugtest::KeysShown(vForm);
            if (!vPicture.empty()) (void)Picture(vForm, vPicture + "-saved");
        };
        const auto close = [](TCustomOrdersForm& vForm) {
            if (vForm.DBState() != dbsBrowse) stpwtest::DropDocument(vForm);
            vForm.Close();
            vqetest::WalkSettle();
        };

        first = saveRequest({{"101", "10", "25"}, {"102", "3", "100"}});
        ASSERT_NE(first, 0);
        TorwSaved delivered;
        TCustomOrdersForm* delivery = openSourced("ordSaleDeliver", "TorderplugDeliversForm", "1");
        ASSERT_NE(delivery, nullptr);
        saveSourced(*delivery, {"6"}, "", delivered);
        for (const std::string& m : delivered.Messages) deliveryMessages.push_back(m);
        EXPECT_NE(delivered.ID, 0);
        close(*delivery);

        // The repeal of what is left of the first request.
        TCustomOrdersForm* repealForm = openSourced("ordSaleRepeal", "TorderplugRepealsForm", "1");
        ASSERT_NE(repealForm, nullptr);
        saveSourced(*repealForm, {}, "sale-repeal", repeal);
        close(*repealForm);
        firstTotals = Psql("select string_agg(concat_ws('|', \"OdtNumber\", \"OdtDebit\", \"OdtCredit\"), ' ' "
                           "order by \"OdtNumber\") from \"OrdTotals\" where \"OdtMaster\" = " +
                           std::to_string(first));

        // A second request, delivered 4 of 5, and a returned sale of it.
        second = saveRequest({{"101", "5", "25"}});
        ASSERT_NE(second, 0);
        TorwSaved delivered2;
        TCustomOrdersForm* delivery2 = openSourced("ordSaleDeliver", "TorderplugDeliversForm", "2");
        ASSERT_NE(delivery2, nullptr);
        saveSourced(*delivery2, {"4"}, "", delivered2);
        for (const std::string& m : delivered2.Messages) deliveryMessages.push_back(m);
        EXPECT_NE(delivered2.ID, 0);
        close(*delivery2);
        TCustomOrdersForm* retForm = openSourced("ordRetSale", "TorderplugRetSalesForm", "2");
        ASSERT_NE(retForm, nullptr);
        EXPECT_EQ(stpwtest::DocumentEdit(*retForm, "AccEdit").Data(), customer) << "the request's customer";
        saveSourced(*retForm, {"1"}, "returned-sale", ret);
        close(*retForm);
        returnedTotals = Psql("select string_agg(concat_ws('|', \"OdtNumber\", \"OdtDebit\", \"OdtCredit\"), ' ' "
                              "order by \"OdtNumber\") from \"OrdTotals\" where \"OdtMaster\" = " +
                              std::to_string(second));
        // What the returned sale left open of the request is repealed.
        TCustomOrdersForm* repealForm2 = openSourced("ordSaleRepeal", "TorderplugRepealsForm", "2");
        ASSERT_NE(repealForm2, nullptr);
        saveSourced(*repealForm2, {}, "", repeal2);
        close(*repealForm2);
        secondTotals = Psql("select string_agg(concat_ws('|', \"OdtNumber\", \"OdtDebit\", \"OdtCredit\"), ' ' "
                            "order by \"OdtNumber\") from \"OrdTotals\" where \"OdtMaster\" = " +
                            std::to_string(second));
    });
    ASSERT_TRUE(walked) << "the main window never showed its menu the second time";
    EXPECT_EQ(requestMessages, std::vector<std::string>{});
    EXPECT_EQ(deliveryMessages, std::vector<std::string>{});

    // The repeal proposes what is left and locks the line served in full.
    EXPECT_EQ(repeal.Proposed, (std::vector<std::string>{"4", "0"}));
    EXPECT_FALSE(repeal.FirstLocked);
    EXPECT_TRUE(repeal.SecondLocked) << "a line delivered in full is not repealed";
    EXPECT_EQ(repeal.Messages, std::vector<std::string>{}) << "the repeal saved without a message";
    ASSERT_NE(repeal.ID, 0);
    EXPECT_EQ(repeal.Keys, std::vector<std::string>{});
    EXPECT_EQ(Psql("select concat_ws('|', \"OrdMuniment\", \"OrdRefID\", \"OrdAccount\") from \"Orders\" where "
                   "\"OrdID\" = " + std::to_string(repeal.ID)),
              std::to_string(repealKind) + "|" + std::to_string(first) + "|" + std::to_string(customer) + "\n");
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"OtmNumber\", \"OtmElement\", \"OtmQnt\", \"OtmRefID\"), ' ' "
                   "order by \"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = " +
                   std::to_string(repeal.ID)),
              "0|" + std::to_string(data.Material) + "|4.0000|" + std::to_string(first) + " 1|" +
                  std::to_string(sugar) + "|0.0000|" + std::to_string(first) + "\n")
        << "the line left open is repealed, the line served in full keeps its place with nothing";
    EXPECT_EQ(firstTotals, "0|10.0000|10.0000 1|3.0000|3.0000\n") << "the request is served in full";

    // The returned sale proposes what was delivered and books its goods back.
    EXPECT_EQ(ret.Proposed, (std::vector<std::string>{"4"}));
    EXPECT_EQ(ret.Messages, std::vector<std::string>{}) << "the returned sale saved without a message";
    ASSERT_NE(ret.ID, 0);
    EXPECT_EQ(ret.Keys, std::vector<std::string>{});
    const std::string id = std::to_string(ret.ID);
    EXPECT_EQ(Psql("select concat_ws('|', \"OrdMuniment\", \"OrdRefID\", \"OrdAccount\") from \"Orders\" where "
                   "\"OrdID\" = " + id),
              std::to_string(retKind) + "|" + std::to_string(second) + "|" + std::to_string(customer) + "\n");
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"OtmNumber\", \"OtmElement\", \"OtmQnt\", \"OtmPrice\", "
                   "\"OtmRefID\"), ' ' order by \"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = " +
                   id),
              "0|" + std::to_string(data.Material) + "|1.0000|25|" + std::to_string(second) + "\n")
        << "the goods come back: a debit line";
    EXPECT_EQ(returnedTotals, "0|5.0000|4.0000\n")
        << "a returned sale takes back goods sold and leaves what the request still has to deliver";
    // The repeal after the return proposes the 1 never delivered, and the request is then closed.
    EXPECT_EQ(repeal2.Proposed, (std::vector<std::string>{"1"}));
    EXPECT_EQ(repeal2.Messages, std::vector<std::string>{});
    EXPECT_NE(repeal2.ID, 0);
    EXPECT_EQ(secondTotals, "0|5.0000|5.0000\n");
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', i.\"BtmElement\", i.\"BtmDebit\", i.\"BtmCredit\"), ' ' order by "
                   "i.\"BtmNumber\") from \"BilItems\" i join \"Bills\" b on b.\"BilID\" = i.\"BtmMaster\" where "
                   "b.\"BilRefID\" = " + id),
              std::to_string(data.Material) + "|1.0000|0.0000\n")
        << "the returned sale's stock bill takes the goods in";
    // 6 + 4 delivered, 1 back.
    EXPECT_EQ(Psql("select concat_ws('|', \"MhtDebit\", \"MhtCredit\") from \"MatWhrTotals\" where \"MhtWarehouse\" = " +
                   std::to_string(data.Warehouse) + " and \"MhtElement\" = " + std::to_string(data.Material)),
              "1.0000|10.0000\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TorderplugReturnsWalkTest,
                         ::testing::Values(orderplugtest::cArabic, orderplugtest::cEnglish),
                         orderplugtest::WalkCaseName);

} // namespace
