// A sale delivered from its request in the client, as a new firm's
// administrator meets it, in Arabic right to left and English left to
// right: the firm's first sale data and a second material typed through
// the cards, a sale request of two lines (10 of "101" at 25, 3 of "102" at
// 100) typed and saved from the orders menu; then the sale delivery kind's
// entry opens the delivery screen, whose save is refused while the kind
// has no accounts, which are then chosen on the order kinds' screen; the
// delivery screen opens again, where the request is chosen by its
// number in the source look-up: the screen takes the request's customer and
// warehouse and proposes what is left of each line (10 and 3), the first is
// lowered to 6 and the delivery saved. psql reads the delivery's lines
// (the request's numbers, the delivered quantities, the request as their
// reference), what the request now counts as delivered, the stock bill and
// the warehouse's totals the delivery moved, and its voucher. A second
// delivery from the same request proposes the 4 left and 0 of the line
// delivered in full, which it locks. In a second start a sale-back (its
// kind added on the order kinds' screen) takes back 2 and 3 of what was
// delivered, which the request is then to deliver again. The screens are
// pictured and show no message key.
#include "modules/orders/plugin/tests/orderplugWalkTesting.h"

#include "modules/orders/records/ordClasses.h"
#include "modules/orders/forms/ordDialogsForms.h"
#include "modules/orders/controls/ordGridsDelivers.h"
#include "modules/orders/controls/ordGridsRequests.h"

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

struct TodwSeen {
    Int64 Request = 0, Delivery = 0;
    Integer DeliverKind = 0;
    std::string Account, Warehouse, SecondRate, RequestTotals, BackTotals;
    std::vector<std::string> Proposed, Second, RequestMessages, Messages, Keys, DeliveryKeys;
    bool SecondLocked = false, FirstLocked = true;
    Int64 Back = 0;
    Integer BackKind = 0;
    std::vector<std::string> BackProposed, BackMessages, BackKeys;
    std::vector<std::string> Refusal, RefusedKeys;
    TprmDBState RefusedState = dbsBrowse;
    std::string RefusedOrders, DeliverKindName;
};

class TorderplugDeliversWalkTest : public orderplugtest::TOrdersWalk {};

// The proposed quantities of the delivery screen's rows, as "n" texts.
std::vector<std::string> odwProposed(TordDeliverGrid& vGrid) {
    std::vector<std::string> shown;
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        shown.push_back(rtl::CurrToStr(vGrid.dvQntCol->ReadRowValue<Currency>(row), rtl::InvariantFormatSettings()));
    return shown;
}

TEST_P(TorderplugDeliversWalkTest, ASaleDeliveryMadeFromItsRequestProposesWhatIsLeftAndSavesWhatWasTyped) {
    const orderplugtest::TWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    TodwSeen seen;
    stpwtest::TFirstSaleData data;
    Int64 sugar = 0;
    Integer customer = 0;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = orderplugtest::TypeSaleData(main, &customer);
        ASSERT_TRUE(data.Complete());
        sugar = stpwtest::TypeMaterial(
            main, {"سكر ناعم", "102", "مواد غذائية", "حبة", "سعر التجزئة", "100", "6281000000026"});
        ASSERT_NE(sugar, 0);
        // The request.
        TCustomOrdersForm* request =
            orderplugtest::TypeNewOrder(main, "ordSaleRequest", "TorderplugRequestsForm", data.Warehouse,
                                        {{"101", "10", "25"}, {"102", "3", "100"}});
        ASSERT_NE(request, nullptr);
        seen.RequestMessages = stpwtest::SaveDocument(*request, *Boxer.Boxer);
        seen.Request = request->DBState() == dbsBrowse ? request->ID() : 0;
        if (request->DBState() != dbsBrowse) stpwtest::DropDocument(*request);
        request->Close();
        vqetest::WalkSettle();
        ASSERT_NE(seen.Request, 0);

        TstcBaseBillMuniment* kind = stpwtest::FirstKind("ordSaleDeliver");
        ASSERT_NE(kind, nullptr) << "the first log-in made the sale delivery kind";
        seen.DeliverKind = kind->ID();
        seen.DeliverKindName = kind->Name();
        const auto openDelivery = [&]() -> TCustomOrdersForm* {
            TTBCustomItem* entry = stpwtest::KindEntry(main, "ordSaleDeliver");
            EXPECT_NE(entry, nullptr) << "the sale delivery kind's entry";
            if (entry == nullptr) return nullptr;
            entry->Click();
            vqetest::WalkSettle();
            auto* form = dynamic_cast<TCustomOrdersForm*>(stpwtest::ShownDocument("TorderplugDeliversForm"));
            EXPECT_NE(form, nullptr) << "the entry opened the delivery screen";
            if (form == nullptr) return nullptr;
            form->New();
            vqetest::WalkSettle();
            // The first request of its kind is number 1.
            stpwtest::ChooseIn(*form, "SourceEdit", "1");
            return form;
        };
        // The first log-in's delivery kind has no accounts yet: its delivery
        // is refused, naming the kind, and nothing is written.
        TCustomOrdersForm* bare = openDelivery();
        ASSERT_NE(bare, nullptr);
        if (auto* grid = dynamic_cast<TordDeliverGrid*>(bare->ItemsGrid()))
            stpwtest::TypeCell(*grid, 0, *grid->dvQntCol, "6");
        seen.Refusal = stpwtest::SaveDocument(*bare, *Boxer.Boxer);
        seen.RefusedState = bare->DBState();
        seen.RefusedKeys = orderplugtest::KeysShown(*bare);
        (void)Picture(*bare, "sale-delivery-refused");
        seen.RefusedOrders = Psql("select count(*) from \"Orders\" where \"OrdMuniment\" = " +
                                  std::to_string(seen.DeliverKind));
        stpwtest::DropDocument(*bare);
        bare->Close();
        vqetest::WalkSettle();

        // The kind is given the sales and stock accounts on the kinds' screen.
        EXPECT_TRUE(orderplugtest::SetOrderKind(main, "ordSaleDeliver", {"إيرادات المبيعات", "المخزون"}));
        EXPECT_EQ(kind->Account(), data.SalesAccount) << "the account chosen on the kinds' screen";

        TCustomOrdersForm* form = openDelivery();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(stpwtest::DocumentEdit(*form, "SourceEdit").Data(), seen.Request) << "the request is the source";
        seen.Account = std::to_string(stpwtest::DocumentEdit(*form, "AccEdit").Data());
        seen.Warehouse = std::to_string(stpwtest::DocumentEdit(*form, "WarehouseEdit").Data());
        auto* lines = dynamic_cast<TordDeliverGrid*>(form->ItemsGrid());
        ASSERT_NE(lines, nullptr) << "the delivery screen's lines are a delivery's";
        TordDeliverGrid& grid = *lines;
        seen.Proposed = odwProposed(grid);
        (void)Picture(*form, "sale-delivery-proposed");
        stpwtest::TypeCell(grid, 0, *grid.dvQntCol, "6");
        seen.Messages = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        seen.Delivery = form->DBState() == dbsBrowse ? form->ID() : 0;
        seen.RequestTotals = Psql("select string_agg(concat_ws('|', \"OdtNumber\", \"OdtDebit\", \"OdtCredit\"), ' ' "
                                  "order by \"OdtNumber\") from \"OrdTotals\" where \"OdtMaster\" = " +
                                  std::to_string(seen.Request));
        seen.DeliveryKeys = orderplugtest::KeysShown(*form);
        (void)Picture(*form, "sale-delivery-saved");
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();

        // A second delivery of what is left.
        TCustomOrdersForm* second = openDelivery();
        ASSERT_NE(second, nullptr);
        auto* again = dynamic_cast<TordDeliverGrid*>(second->ItemsGrid());
        ASSERT_NE(again, nullptr);
        seen.Second = odwProposed(*again);
        seen.FirstLocked = again->Columns()->GetIsLocked(0);
        seen.SecondLocked = again->Columns()->GetIsLocked(1);
        if (auto* rate = dynamic_cast<TCustomEdit*>(stpwtest::Named(*second, "EquEdit"))) seen.SecondRate = rate->Text();
        seen.Keys = orderplugtest::KeysShown(*second);
        (void)Picture(*second, "sale-delivery-second");
        stpwtest::DropDocument(*second);
        second->Close();
        vqetest::WalkSettle();

        // A sale-back kind, which the menu lists from the next start.
        seen.BackKind =
            orderplugtest::AddOrderKind(main, "ordSaleBack", "استرجاع مبيعات", "33", {"إيرادات المبيعات", "المخزون"});
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    // The sale-back takes back part of what was delivered of the request.
    const bool backed = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = stpwtest::KindEntry(main, "ordSaleBack");
        ASSERT_NE(entry, nullptr) << "the sale-back kind's entry";
        entry->Click();
        vqetest::WalkSettle();
        auto* form = dynamic_cast<TCustomOrdersForm*>(stpwtest::ShownDocument("TorderplugSaleBacksForm"));
        ASSERT_NE(form, nullptr) << "the entry opened the sale-back screen";
        form->New();
        vqetest::WalkSettle();
        stpwtest::ChooseIn(*form, "SourceEdit", "1");
        auto* grid = dynamic_cast<TordDeliverGrid*>(form->ItemsGrid());
        ASSERT_NE(grid, nullptr);
        seen.BackProposed = odwProposed(*grid);
        (void)Picture(*form, "sale-back-proposed");
        stpwtest::TypeCell(*grid, 0, *grid->dvQntCol, "2");
        seen.BackMessages = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        seen.Back = form->DBState() == dbsBrowse ? form->ID() : 0;
        seen.BackKeys = orderplugtest::KeysShown(*form);
        (void)Picture(*form, "sale-back-saved");
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
        seen.BackTotals = Psql("select string_agg(concat_ws('|', \"OdtNumber\", \"OdtDebit\", \"OdtCredit\"), ' ' "
                               "order by \"OdtNumber\") from \"OrdTotals\" where \"OdtMaster\" = " +
                               std::to_string(seen.Request));
    });
    ASSERT_TRUE(backed) << "the main window never showed its menu the second time";
    EXPECT_EQ(seen.RequestMessages, std::vector<std::string>{});
    EXPECT_EQ(seen.Account, std::to_string(customer)) << "the request's customer";
    EXPECT_EQ(seen.Warehouse, std::to_string(data.Warehouse));
    EXPECT_EQ(seen.Refusal,
              (std::vector<std::string>{prmLangs::_("stocks->msgEmptyAccount") + " [" + seen.DeliverKindName + "]"}))
        << "the delivery of a kind without an account is refused, naming the kind";
    EXPECT_NE(seen.RefusedState, dbsBrowse) << "the screen stays editing the delivery";
    EXPECT_EQ(seen.RefusedKeys, std::vector<std::string>{});
    EXPECT_EQ(seen.RefusedOrders, "0\n") << "nothing of the refused delivery was written";
    EXPECT_EQ(seen.Proposed, (std::vector<std::string>{"10", "3"})) << "nothing was delivered yet";
    EXPECT_EQ(seen.Messages, std::vector<std::string>{}) << "saved without a message";
    ASSERT_NE(seen.Delivery, 0) << "the delivery was saved";
    EXPECT_EQ(seen.DeliveryKeys, std::vector<std::string>{});
    EXPECT_EQ(seen.Second, (std::vector<std::string>{"4", "0"})) << "what the first delivery left";
    EXPECT_FALSE(seen.FirstLocked);
    EXPECT_TRUE(seen.SecondLocked) << "a line delivered in full";
    EXPECT_EQ(seen.SecondRate, "1") << "the screen used again takes the currency's rate";
    EXPECT_EQ(seen.Keys, std::vector<std::string>{});

    const std::string id = std::to_string(seen.Delivery);
    const std::string request = std::to_string(seen.Request);
    EXPECT_EQ(Psql("select concat_ws('|', \"OrdMuniment\", \"OrdRefID\", \"OrdAccount\") from \"Orders\" where "
                   "\"OrdID\" = " + id),
              std::to_string(seen.DeliverKind) + "|" + request + "|" + std::to_string(customer) + "\n");
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"OtmNumber\", \"OtmElement\", \"OtmQnt\", \"OtmPrice\", "
                   "\"OtmRefID\"), ' ' order by \"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = " +
                   id),
              "0|" + std::to_string(data.Material) + "|-6.0000|25|" + request + " 1|" + std::to_string(sugar) +
                  "|-3.0000|100|" + request + "\n");
    EXPECT_EQ(seen.RequestTotals, "0|10.0000|6.0000 1|3.0000|3.0000\n")
        << "the request counts what was delivered of it";
    // The stock bill the delivery moved, and the warehouse's totals.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', i.\"BtmElement\", i.\"BtmCredit\"), ' ' order by i.\"BtmNumber\") "
                   "from \"BilItems\" i join \"Bills\" b on b.\"BilID\" = i.\"BtmMaster\" where b.\"BilRefID\" = " +
                   id),
              std::to_string(data.Material) + "|6.0000 " + std::to_string(sugar) + "|3.0000\n");
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"MhtElement\", \"MhtCredit\"), ' ' order by \"MhtElement\") "
                   "from \"MatWhrTotals\" where \"MhtWarehouse\" = " +
                   std::to_string(data.Warehouse)),
              std::to_string(data.Material) + "|6.0000 " + std::to_string(sugar) + "|3.0000\n");
    // 6 x 25 + 3 x 100 = 450 against the sales account.
    EXPECT_EQ(Psql("select concat_ws('|', sum(i.\"ItmCurDebit\"), sum(i.\"ItmCurCredit\"), bool_or(i.\"ItmAccount\" = " +
                   std::to_string(data.SalesAccount) +
                   ")) from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouRefID\" = " +
                   id + " and v.\"VouMuniment\" = " + std::to_string(seen.DeliverKind)),
              "450.0000|450.0000|t\n");
    // The same voucher line by line, with its currency and local amounts:
    // one line a side, the sales account debited, the stock credited.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', i.\"ItmAccount\", i.\"ItmCur\", i.\"ItmCurDebit\", "
                   "i.\"ItmCurCredit\", i.\"ItmDebit\"::numeric(19, 4), i.\"ItmCredit\"::numeric(19, 4)), ' ' order "
                   "by i.\"ItmNumber\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" "
                   "where v.\"VouRefID\" = " +
                   id + " and v.\"VouMuniment\" = " + std::to_string(seen.DeliverKind)),
              std::to_string(data.SalesAccount) + "|" + std::to_string(data.Currency) + "|450.0000|0.0000|450.0000|0.0000 " +
                  std::to_string(data.StockAccount) + "|" + std::to_string(data.Currency) +
                  "|0.0000|450.0000|0.0000|450.0000\n");
    // What was delivered of each line is what may come back: 6 and 3.
    EXPECT_EQ(seen.BackProposed, (std::vector<std::string>{"6", "3"}));
    EXPECT_EQ(seen.BackMessages, std::vector<std::string>{}) << "the sale-back saved without a message";
    ASSERT_NE(seen.Back, 0);
    EXPECT_EQ(seen.BackKeys, std::vector<std::string>{});
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"OtmNumber\", \"OtmQnt\", \"OtmRefID\"), ' ' order by "
                   "\"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = " +
                   std::to_string(seen.Back)),
              "0|2.0000|" + request + " 1|3.0000|" + request + "\n")
        << "the goods come back: debit lines";
    EXPECT_EQ(seen.BackTotals, "0|10.0000|4.0000 1|3.0000|0.0000\n")
        << "what came back is to be delivered again: 6 less 2, and 3 less 3";
}


struct TodwQuoted {
    Int64 Quotation = 0, Request = 0, Delivery = 0;
    Integer Listed = 0;
    Int64 Picked = 0;
    std::vector<std::string> QuotationMessages, RequestMessages, Refusal, Messages, Keys;
    TprmDBState RefusedState = dbsBrowse;
    std::string RequestLines, RefusedOrders;
};

// A sale quotation of 10 of "101" at 25 typed and saved from the orders
// menu; a new request takes it from the request screen's link "ادراج من عرض
// سعر" (the quotation picked in the picker by Enter) and is saved; a
// delivery of the request refuses 12 of the line, naming it, and saves 6.
// psql reads the request's line (the quotation as its reference), what the
// quotation and the request count as taken, the delivery's stock bill line
// by line and its voucher line by line.
TEST_P(TorderplugDeliversWalkTest, AQuotationTakenIntoARequestIsDeliveredInPartAndNeverBeyondWhatWasOrdered) {
    const orderplugtest::TWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    TodwQuoted seen;
    stpwtest::TFirstSaleData data;
    Integer customer = 0;
    Integer deliverKind = 0;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = orderplugtest::TypeSaleData(main, &customer);
        ASSERT_TRUE(data.Complete());
        EXPECT_TRUE(orderplugtest::SetOrderKind(main, "ordSaleDeliver", {"إيرادات المبيعات", "المخزون"}));
        TstcBaseBillMuniment* kind = stpwtest::FirstKind("ordSaleDeliver");
        ASSERT_NE(kind, nullptr);
        deliverKind = kind->ID();

        TCustomOrdersForm* quotation = orderplugtest::TypeNewOrder(main, "ordSaleQuotation", "TorderplugQuotationsForm",
                                                                   data.Warehouse, {{"101", "10", "25"}});
        ASSERT_NE(quotation, nullptr);
        seen.QuotationMessages = stpwtest::SaveDocument(*quotation, *Boxer.Boxer);
        seen.Quotation = quotation->DBState() == dbsBrowse ? quotation->ID() : 0;
        if (quotation->DBState() != dbsBrowse) stpwtest::DropDocument(*quotation);
        quotation->Close();
        vqetest::WalkSettle();
        ASSERT_NE(seen.Quotation, 0);

        // The request, from the quotation the picker offers.
        TTBCustomItem* entry = stpwtest::KindEntry(main, "ordSaleRequest");
        ASSERT_NE(entry, nullptr);
        entry->Click();
        vqetest::WalkSettle();
        auto* request = dynamic_cast<TCustomOrdersForm*>(stpwtest::ShownDocument("TorderplugRequestsForm"));
        ASSERT_NE(request, nullptr);
        request->New();
        vqetest::WalkSettle();
        stpwtest::ChooseIn(*request, "AccEdit", orderplugtest::cCustomer);
        vqetest::WalkSettle();
        vqetest::OnDialog<TSelectOrdQuotationsForm>([&](TSelectOrdQuotationsForm& Dialog) {
            seen.Listed = Dialog.Grid().RowCount();
            (void)stpwtest::Picture(Dialog, std::string("orderplug-quotation-picker-") + GetParam().Suffix);
            Word enter = 13;
            if (!Dialog.PreviewKeyDown(enter, TShiftState{}) || Dialog.ModalResult() != mrOk) {
                ADD_FAILURE() << "Enter did not take the quotation";
                Dialog.SetModalResult(mrCancel);
            }
        });
        TToolLink* link = stpwtest::ShownLink(*request, "ادراج من عرض سعر");
        ASSERT_NE(link, nullptr) << ::testing::PrintToString(orderplugtest::PanelShown(*request));
        link->Click();
        vqetest::WalkSettle();
        (void)Picture(*request, "sale-request-from-quotation");
        seen.RequestMessages = stpwtest::SaveDocument(*request, *Boxer.Boxer);
        seen.Request = request->DBState() == dbsBrowse ? request->ID() : 0;
        if (request->DBState() != dbsBrowse) stpwtest::DropDocument(*request);
        request->Close();
        vqetest::WalkSettle();
        ASSERT_NE(seen.Request, 0);

        // The delivery: more than the line holds is refused, then 6 saved.
        TTBCustomItem* deliver = stpwtest::KindEntry(main, "ordSaleDeliver");
        ASSERT_NE(deliver, nullptr);
        deliver->Click();
        vqetest::WalkSettle();
        auto* form = dynamic_cast<TCustomOrdersForm*>(stpwtest::ShownDocument("TorderplugDeliversForm"));
        ASSERT_NE(form, nullptr);
        form->New();
        vqetest::WalkSettle();
        stpwtest::ChooseIn(*form, "SourceEdit", "1");
        auto* grid = dynamic_cast<TordDeliverGrid*>(form->ItemsGrid());
        ASSERT_NE(grid, nullptr);
        stpwtest::TypeCell(*grid, 0, *grid->dvQntCol, "12");
        seen.Refusal = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        seen.RefusedState = form->DBState();
        seen.RefusedOrders = Psql("select count(*) from \"Orders\" where \"OrdMuniment\" = " +
                                  std::to_string(deliverKind));
        (void)Picture(*form, "sale-delivery-over");
        stpwtest::TypeCell(*grid, 0, *grid->dvQntCol, "6");
        seen.Messages = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        seen.Delivery = form->DBState() == dbsBrowse ? form->ID() : 0;
        seen.Keys = orderplugtest::KeysShown(*form);
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(seen.QuotationMessages, std::vector<std::string>{});
    EXPECT_GE(seen.Listed, 1) << "the picker lists the customer's quotation";
    EXPECT_EQ(seen.RequestMessages, std::vector<std::string>{});
    const std::string q = std::to_string(seen.Quotation);
    const std::string r = std::to_string(seen.Request);
    const std::string material = std::to_string(data.Material);
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"OtmNumber\", \"OtmElement\", \"OtmQnt\", \"OtmPrice\", "
                   "\"OtmRefID\"), ' ' order by \"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = " + r),
              "0|" + material + "|-10.0000|25|" + q + "\n")
        << "the request's line names the quotation";
    EXPECT_EQ(Psql("select concat_ws('|', \"OdtDebit\", \"OdtCredit\") from \"OrdTotals\" where \"OdtMaster\" = " + q),
              "10.0000|10.0000\n")
        << "the quotation is taken in full";
    const std::string sugar = Psql("select \"ElmName\" from \"Elements\" where \"ElmID\" = " + material);
    ASSERT_EQ(seen.Refusal.size(), 1u) << ::testing::PrintToString(seen.Refusal);
    EXPECT_EQ(seen.Refusal[0], rtl::Format(prmLangs::_("orders->msgOrdOverRemainder"),
                                           {1, sugar.substr(0, sugar.size() - 1), std::string("10")}))
        << "12 where 10 are left, the line named";
    EXPECT_NE(seen.RefusedState, dbsBrowse);
    EXPECT_EQ(seen.RefusedOrders, "0\n") << "nothing of the refused delivery was written";
    EXPECT_EQ(seen.Messages, std::vector<std::string>{});
    ASSERT_NE(seen.Delivery, 0);
    EXPECT_EQ(seen.Keys, std::vector<std::string>{});
    const std::string d = std::to_string(seen.Delivery);
    EXPECT_EQ(Psql("select concat_ws('|', \"OdtDebit\", \"OdtCredit\") from \"OrdTotals\" where \"OdtMaster\" = " + r),
              "10.0000|6.0000\n")
        << "4 left to deliver";
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', i.\"BtmNumber\", i.\"BtmElement\", i.\"BtmWarehouse\", "
                   "i.\"BtmCredit\", i.\"BtmPrice\"), ' ' order by i.\"BtmNumber\") from \"BilItems\" i join \"Bills\" b "
                   "on b.\"BilID\" = i.\"BtmMaster\" where b.\"BilMuniment\" = " +
                   std::to_string(deliverKind) + " and b.\"BilRefID\" = " + d),
              "0|" + material + "|" + std::to_string(data.Warehouse) + "|6.0000|25\n")
        << "the delivery's stock bill takes the 6 out";
    // The voucher, line by line: 6 x 25 = 150 on each side.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', i.\"ItmAccount\", i.\"ItmCurDebit\", i.\"ItmCurCredit\"), ' ' "
                   "order by i.\"ItmNumber\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" "
                   "where v.\"VouRefID\" = " +
                   d + " and v.\"VouMuniment\" = " + std::to_string(deliverKind)),
              std::to_string(data.SalesAccount) + "|150.0000|0.0000 " + std::to_string(data.StockAccount) +
                  "|0.0000|150.0000\n");
}


INSTANTIATE_TEST_SUITE_P(Languages, TorderplugDeliversWalkTest,
                         ::testing::Values(orderplugtest::cArabic, orderplugtest::cEnglish),
                         orderplugtest::WalkCaseName);

} // namespace
