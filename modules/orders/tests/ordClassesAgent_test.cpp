// The orders agent on a firm database of the test PostgreSQL, its
// administrator logged in with the accounting, stock, services and orders
// agents registered as their plug-ins register them: the order in which the
// session opens and closes them, ordAgent() while it is open, the look-ups
// (64-bit ids, 0 without a query), the production models, the e-sign hash
// kept for the signatures stored before, the kinds that may be sent, the
// information panel's events and an order that is not there.
#include "modules/orders/tests/ordSessionTesting.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

namespace {
using TordAgentTest = ordtest::TordSessionTest;
using ordtest::OrdAgentSteps;
using ordtest::TOrdEventsListener;
} // namespace

TEST_F(TordAgentTest, ItOpensAfterTheOtherAgentsAndClosesBeforeThem) {
    // Has to come before LogIn, because the agent it expects to be absent exists from then on.
    EXPECT_EQ(ordClasses::ordAgent(), nullptr) << "none outside a session";
    TordAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(ordClasses::ordAgent(), agent);
    EXPECT_EQ(TordAgent::Priority(), 200);
    // Clearing the sessions is what closes the agents, so the step list has to be read after it;
    // read earlier, it would lack the four close entries.
    prmEngines::Core()->Sessions()->Clear();
    EXPECT_EQ(ordClasses::ordAgent(), nullptr) << "none after the log-out";
    EXPECT_EQ(OrdAgentSteps(),
              (std::vector<std::string>{"open TAccAgent", "open TstcAgent", "open TsrvAgent", "open TordAgent",
                                        "close TordAgent", "close TsrvAgent", "close TstcAgent", "close TAccAgent"}));
}

TEST_F(TordAgentTest, TheLookUpsReadTheOrdersByTheir64BitIds) {
    // Both kinds go in before the log-in, so the session finds them when it loads its kinds; rows
    // added later need ReloadMuniments.
    Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (61, 'طلب مبيعات', "
         "'ordSaleRequest'), (62, 'تسليم مبيعات', 'ordSaleDeliver')");
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (104, 'شركة النور للتجارة')");
    // 1099511627777 is 2^40 + 1: cut to 32 bits it would become 1, an id no order has here, so a
    // narrowed id makes the look-ups miss.
    Exec("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdAccount\", \"OrdDate\", \"OrdDebit\") values "
         "(15, 61, 104, '2024-03-02', 1500), (1099511627777, 61, 104, '2024-03-02 10:30', 12.5)");
    // The higher id goes in first, so the results expected below follow the ids and not the order
    // of insertion.
    Exec("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdRefID\") values (1099511627790, 62, "
         "1099511627777), (1099511627780, 62, 1099511627777)");
    // Order 1099511627790 refers to the source on two lines, so three lines must come back from
    // EnumOrdRefs as two orders.
    Exec("insert into \"OrdItems\" (\"OtmMaster\", \"OtmNumber\", \"OtmMuniment\", \"OtmRefID\", \"OtmQnt\") values "
         "(1099511627790, 0, 62, 1099511627777, 1), (1099511627790, 1, 62, 1099511627777, 1), "
         "(1099511627780, 0, 62, 1099511627777, 1)");
    TordAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);

    EXPECT_EQ(agent->LookupOrderMuniment(1099511627777LL), 61);
    EXPECT_EQ(agent->LookupOrderAccount(1099511627777LL), 104);
    EXPECT_EQ(agent->LookupOrderInfo(1099511627777LL).Debit, Currency(12.5));
    EXPECT_EQ(agent->LookupOrderRefID(1099511627777LL, 62), 1099511627780LL) << "the first of two";
    // Only orders of kind 62 refer to this one, so asking for kind 61 gives 0 although references
    // exist.
    EXPECT_EQ(agent->LookupOrderRefID(1099511627777LL, 61), 0);
    EXPECT_EQ(agent->EnumOrdRefs(1099511627777LL),
              (std::vector<TordOrderRef>{{1099511627780LL, "تسليم مبيعات"}, {1099511627790LL, "تسليم مبيعات"}}));
    EXPECT_TRUE(agent->EnumOrdRefs(0).empty());
    ASSERT_NE(agent->FindOrdMuniment(61), nullptr) << "the session loads the row as its order kind";
    EXPECT_TRUE(agent->FindOrdMuniment(61)->IsOrdRequests());
    EXPECT_EQ(agent->FindOrdMuniment(0), nullptr);

    // The literal pins the hashed text: the date carries no time and the amount no decimals. Any
    // other formatting gives a different hash, which no longer matches the ones already stored.
    EXPECT_EQ(agent->LookupOrdEsignHash(15), "db1aa0c4075d85f7ea3c4175e578c785")
        << "the MD5 of the UTF-16LE text 15.104.2024-03-02.1500";
    EXPECT_EQ(agent->LookupOrdEsignHash(16), "") << "no order";
    EXPECT_EQ(agent->LookupOrdEsignHash(0), "");

    // 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992, so a bill id passed
    // through floating point would fail the next check.
    agent->UpdateOrdBill(1099511627777LL, 9007199254740993LL);
    EXPECT_EQ(agent->LookupOrderInfo(1099511627777LL).Bill, 9007199254740993LL) << "on the session's transaction";

    // With the tables gone every query fails: id 0 still answers, so it sent none.
    Exec("drop table \"OrdItems\", \"Orders\", \"OrdMatModels\" cascade");
    EXPECT_EQ(agent->LookupOrderMuniment(0), 0);
    EXPECT_EQ(agent->LookupOrderRefID(0, 62), 0);
    EXPECT_EQ(agent->LookupElmProdModel(0), 0);
    EXPECT_EQ(agent->LookupOrderInfo(0), TOrdersRec());
    // A real id must throw here; this shows that the zeros above came without a query and not from
    // a swallowed error.
    EXPECT_THROW((void)agent->LookupOrderMuniment(15), Exception);
}

TEST_F(TordAgentTest, ProductionModelsAreIndexedByMaterial) {
    Exec("insert into \"OrdMatModels\" values (3, 70, 61)");
    TordAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->MatModels().empty()) << "no material, no models even with model rows";
    Exec("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (3, 'سكر'), (8, 'أرز')");
    // Material 25 has a model but no row in Materials. The largest material id, 8, gives 8 + 10 =
    // 18 slots, too few for index 25, so the array grows to 25 + 10 = 35.
    Exec("insert into \"OrdMatModels\" values (8, 71, 61), (25, 72, 61)");
    const std::vector<Integer> models = agent->MatModels();
    ASSERT_EQ(models.size(), 35u) << "the largest material id and 10, grown for the model of material 25";
    EXPECT_EQ(models[25], 72) << "a material made after the count still finds its model";
    EXPECT_EQ(models[3], 70);
    EXPECT_EQ(models[8], 71);
    // A slot whose material has no model holds 0.
    EXPECT_EQ(models[4], 0);
    EXPECT_EQ(agent->LookupElmProdModel(8), 71);
    EXPECT_EQ(agent->LookupProdMuniment(8), 61);
}

TEST_F(TordAgentTest, OnlyOrderKindsWithASendReportAreSent) {
    TordAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The list starts with 0, so it is not empty even when no kind qualifies.
    EXPECT_EQ(agent->SendMuniments(), "0");
    // Of the four kinds made here, the delivery drops out for its empty report name and the bill
    // for not being an order kind, though it has a report.
    const Integer request = NewKind("ordSaleRequest", "طلب مبيعات", "تقرير الطلب");
    (void)NewKind("ordSaleDeliver", "تسليم بلا تقرير", "");
    (void)NewKind("SaleBill", "فاتورة مبيعات", "تقرير الفاتورة");
    const Integer quotation = NewKind("ordSaleQuotation", "عرض سعر", "تقرير العرض");
    ASSERT_GT(request, 0);
    // The expected text lists the ids in ascending order, which holds only if the quotation got
    // the higher one.
    ASSERT_GT(quotation, request);
    // The kinds were written after the log-in, so the session does not know them until it reloads.
    Session->ReloadMuniments();
    EXPECT_EQ(agent->SendMuniments(), "0," + std::to_string(request) + "," + std::to_string(quotation));
    EXPECT_NE(agent->FindOrdMuniment(request), nullptr);
}

TEST_F(TordAgentTest, TheInformationPanelAndAMissingOrder) {
    TordAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    auto listener = std::make_shared<TOrdEventsListener>();
    prmEngines::Eventer()->Add(listener);
    TordAgent::ShowInfo(2147483607);
    TordAgent::ShowInfo(8, Currency(2.5));
    // The events are queued, so the queue is run until nothing is left before the listener is
    // removed; otherwise its list would stay incomplete.
    while (rtl::ProcessPending()) {
    }
    prmEngines::Eventer()->Remove(listener.get());
    // Each call sends an information event, then an images event with the same id. The first id
    // travels as UID without a quantity, the second as ID with Qnt=2.5.
    EXPECT_EQ(listener->Events, (std::vector<std::string>{"evntShowInfo Name=Orders\r\nUID=2147483607\r\n",
                                                          "evntShowImages Guid=Elements\r\nRefID=2147483607\r\n",
                                                          "evntShowInfo Name=Orders\r\nID=8\r\nQnt=2.5\r\n",
                                                          "evntShowImages Guid=Elements\r\nRefID=8\r\n"}));

    agent->RunOrder(0);
    agent->RunOrder(1099511627777LL);
    // Counting after both calls shows that id 0 returns silently and that just the missing order
    // raises a box; the assertion also guards the index below.
    ASSERT_EQ(Boxes->Shown.size(), 1u) << "nothing for 0";
    EXPECT_EQ(Boxes->Shown[0].Msg, prmLangs::_("msgNotFound"));
}
