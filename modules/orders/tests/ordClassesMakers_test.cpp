// Orders made from an order, on the order writer's firm with 64-bit order
// ids: a request from a quotation (once, also for a second connection that
// made it first), deliveries and repeals of what is open of a request, the
// production dictate of the modelled materials, the rights the makers ask
// and a failure rolled back and raised; an order taking more than is left
// of its source line refused (also when two connections deliver the same
// line at once); an order's bills removed and the order activated.
#include "modules/orders/tests/ordWriterFirm.h"

#include "modules/stock/agent/stcClassesBills.h"

#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using stctest::WriterMoney;

// The number 58 also stands as a literal in the SQL of several tests, in the "OrdMatModels" rows
// and the "OrdMuniment" conditions. Changing it here alone would make those rows belong to another
// kind.
enum : Integer {
    kindProdDictate = 58, // a production dictate
    kindTaxedDeliver = 59 // a sale delivery with a tax account
};

// Order ids start past 2^40.
constexpr const char* cFirstOrderID = "1099511628000";

// Adds to the order writer's firm what the makers need beyond it: a production dictate kind, a
// delivery kind that posts tax, a second tax on one material class, and order ids too large for 32
// bits. Tests write their source orders with Order(), call a maker through Orders() and read the
// stored rows back as text with Lines() and Taxes().
class TordMakersTest : public ordtest::TordWriterFirmTest {
public:
    // The base's setup runs first and this one builds on it: the tax added below is attached to a
    // material class that is expected to exist already. The kinds are added before the login,
    // under which the tests then make their orders.
    void BeforeLogIn() override {
        TordWriterFirmTest::BeforeLogIn();
        AddKind<TordProdDictatesMuniment>(kindProdDictate, "أمر إنتاج", "ordProdDictate", {});
        // The same class and guid as the firm's ordinary sale delivery, but with a tax account.
        // That account makes the difference in the tests: a delivery made as kindDeliver stores no
        // tax rows, one made as this kind stores two.
        AddKind<TordSaleDeliverMuniment>(kindTaxedDeliver, "تسليم بضريبة", "ordSaleDeliver",
                                         [](TordSaleDeliverMuniment& vKind) {
                                             vKind.SetAccount(stctest::accTransfer);
                                             vKind.SetAccMaterial(stctest::accStock);
                                             vKind.SetAccTax(stctest::accOutputTax);
                                         });
        // A second output tax of the ordinary class: its materials' sales carry two taxes.
        Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
            "\"MtxAccount\") values (10, -1, 'FEE', 'رسم البلدية', 5, 520)");
        // The rate 0 in the class's row does not mean free of tax. The tests expect tax 10 to be
        // stored at 5 %, the rate of the tax itself.
        Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (4, 10, 0)");
        // The sequence the ids' column default draws from.
        Run("select setval(substring(column_default from 'nextval\\(''([^'']+)''')::regclass, " +
            std::string(cFirstOrderID) +
            ") from information_schema.columns where table_name = 'Orders' and column_name = 'OrdID'");
    }

protected:
    // The agent is asked for anew on each call and never kept, so a test that logs in as another
    // user does not hold on to an earlier pointer. Throwing turns a missing agent into an ordinary
    // test failure instead of a null dereference.
    TordAgent& Orders() {
        TordAgent* agent = ordClasses::ordAgent();
        if (agent == nullptr) throw std::runtime_error("the orders agent is not open");
        return *agent;
    }
    // A committed order of kind vKind with its voucher, of (material,
    // quantity, price, discount) lines with vIncrement each, taxed at 15 %.
    Int64 Order(Integer vKind, const std::vector<std::tuple<Integer, const char*, double, double>>& vLines,
                Int64 vRefID = 0, double vIncrement = 0) {
        // vRefID ties the new order to its source, and 0 means it has none. The lines are matched
        // to the source's by position, so a caller who wants to leave a source line alone passes
        // it with quantity "0" instead of leaving it out.
        std::unique_ptr<TOrdWriter> writer = OrdWriter(vKind);
        writer->SetRefID(vRefID);
        for (const auto& [material, qnt, price, discount] : vLines) {
            // The tax is taken on the line's value after discount and increment. For 10 at 25 with
            // discount 10 and increment 1 that is 250 - 10 + 1 = 241, and 15 % of it is 36.15. The
            // amounts are given as positive numbers here; sales come back from the tables as
            // negatives.
            const Currency tax = (WriterMoney(qnt) * Currency(price) - Currency(discount) + Currency(vIncrement)) *
                                 WriterMoney("0.15");
            (void)OrdLine(*writer, material, qnt, price, rtl::CurrToStr(tax, rtl::InvariantFormatSettings()).c_str(),
                          discount, [&](TBtmBand& vBand) { vBand.Increment = vIncrement; });
        }
        return SaveOrder(*writer);
    }
    // vWhere goes into the statement as it is, so "true" counts every order. The tests take that
    // count before and after a call to show that nothing was written. The result is text and is
    // compared with strings such as "1".
    std::string Count(const std::string& vWhere) { return Psql("select count(*) from \"Orders\" where " + vWhere); }
    // The made order's lines as psql reads them: quantity|discount|increment|tax|reference.
    std::string Lines(Int64 vOrder) {
        // trim_scale drops trailing zeros, so -2.4000 reads as -2.4. It takes only numeric values,
        // hence the casts on discount and increment. Lines are joined by ";" in the order of their
        // numbers. concat_ws leaves out nulls, so a line without a reference would show four
        // fields instead of five.
        return Psql("select string_agg(concat_ws('|', trim_scale(\"OtmQnt\"), trim_scale(\"OtmDiscount\"::numeric), "
                    "trim_scale(\"OtmIncrement\"::numeric), trim_scale(\"OtmTax\"), \"OtmRefID\"), ';' order by "
                    "\"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = " +
                    std::to_string(vOrder));
    }
    // One entry per line and tax, as line number|tax|rate|value, sorted by line and then tax, so
    // the text is the same on every run. An order without tax rows has nothing to aggregate and
    // reads as empty, which the untaxed delivery relies on.
    std::string Taxes(Int64 vOrder) {
        return Psql("select string_agg(concat_ws('|', \"OtxNumber\", \"OtxTax\", trim_scale(\"OtxTaxRate\"), "
                    "trim_scale(\"OtxTaxValue\")), ';' order by \"OtxNumber\", \"OtxTax\") from \"OtmTaxes\" where "
                    "\"OtxMaster\" = " +
                    std::to_string(vOrder));
    }
    // A saved production model of (material, quantity) lines in units of size 1; its id.
    Integer Model(Integer vID, const std::vector<std::pair<Integer, const char*>>& vLines) {
        // The sign of a quantity tells what is made from what is used: the callers pass the
        // product as "1" and its inputs as negatives, for example "-2". vID must not have been
        // used in the test before.
        std::unique_ptr<TProdBilModel> model = rtl::New<TProdBilModel>();
        for (const auto& [material, qnt] : vLines) {
            std::unique_ptr<TBilItemModel> line = rtl::New<TBilItemModel>();
            line->SetElement(material);
            line->SetQnt(WriterMoney(qnt));
            line->SetSize(1);
            // A price other than 0, so that a dictate stored at price 0 shows that the model's
            // price was not taken over.
            line->SetPrice(Currency(7));
            // The model takes ownership of the line; the pointer is empty afterwards.
            model->Add(std::move(line));
        }
        // The model is stored as its VQL text. SQLStr quotes it, since that text may hold
        // characters that would end a plain SQL literal.
        Run("insert into \"Models\" (\"MdlID\", \"MdlGuid\", \"MdlName\", \"MdlData\") values (" +
            std::to_string(vID) + ", 'ProdBill', 'نموذج " + std::to_string(vID) + "', " +
            prmSQL::SQLStr(model->VQLString()).str() + ")");
        return vID;
    }
    // The message a refused making raises; "" when it made its order.
    template <typename TMake> std::string Refusal(TMake vMake) {
        // Catching the exception here lets a table of cases compare the message and go on to the
        // next row. The value made is dropped, so a caller who needs the new order's id has to
        // store it inside the callable.
        try {
            (void)vMake();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

// Runs vWork while another connection's transaction holds order rows,
// committing it once vWork waits on one of them (or after 30 s); whether
// vWork waited.
template <typename TWork>
bool WaitsForOther(TkvcSQLTransaction& vOther, TWork vWork,
                   const std::function<std::string(const std::string&)>& vPsql) {
    // launch::async is needed: a deferred task would start only at get(), after vWork, while vWork
    // is itself waiting for the commit made in here. The task commits vOther from its own thread,
    // so the caller must leave that transaction alone until this function returns. vWork stays on
    // the calling thread, with the session it uses.
    std::future<bool> released = std::async(std::launch::async, [&] {
        // Any lock: the kind's number counter is one too (a second new
        // order of one kind waits on it before it reaches the source rows).
        const std::string waiting = "select count(*) from pg_stat_activity where datname = current_database() and "
                                    "wait_event_type = 'Lock'";
        // A bound on the polling, so that work which never waits ends as a failed expectation and
        // not as a hanging run. The steady clock does not jump when the system time is changed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool waits = false;
        while (!waits && std::chrono::steady_clock::now() < deadline) {
            // Exactly one connection of this database may be waiting on a lock. Further waiters
            // would keep this from becoming true, so nothing else should be working in the firm's
            // database at the same time.
            waits = vPsql(waiting) == "1";
            if (!waits) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The commit is made whether or not a wait was seen, because vWork could otherwise stay
        // blocked for good. In that case false is returned.
        vOther.Commit();
        return waits;
    });
    vWork();
    // The 60 s are more than the 30 s of polling, which leaves time for the commit itself. If
    // vWork comes back without having waited, the poll still runs to its deadline, so a failing
    // case takes about 30 s.
    if (released.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return false;
    return released.get();
}


} // namespace

// Follows one quotation through MakeRequest: the calls that make nothing, the first making with
// its header, lines, taxes, journal and voucher, and a second call that finds the request already
// there.
TEST_F(TordMakersTest, ARequestTakesTheQuotationsLinesWithItsKindsTaxesOnceUnderTheQuotationsJournal) {
    const Int64 quotation = Order(ordtest::kindQuotation, {{3, "2", 50, 0}, {6, "3", 4.5, 1.5}, {4, "1", 120, 0}});
    // The fixture sets the id sequence to 1099511628000, and 2^40 is 1099511627776, so each id
    // drawn after that passes this check. The cast comes first because shifting a plain int by 40
    // bits is undefined.
    ASSERT_GT(quotation, Int64(1) << 40) << "the ids are 64-bit";
    // An unknown kind or order is answered with 0, without an exception. A kind that exists but
    // does not fit is refused with a message, as a later test shows.
    EXPECT_EQ(Orders().MakeRequest(quotation, 0), 0) << "kind 0";
    EXPECT_EQ(Orders().MakeRequest(0, ordtest::kindRequest), 0) << "order 0";
    EXPECT_EQ(Orders().MakeRequest(quotation + 1000, ordtest::kindRequest), 0) << "no such order";

    const Int64 request = Orders().MakeRequest(quotation, ordtest::kindRequest);
    ASSERT_NE(request, 0);
    // Both ids come from the same rising sequence, so the order made later has the larger one.
    EXPECT_GT(request, quotation);
    const std::string q = std::to_string(quotation);
    EXPECT_EQ(Psql("select concat_ws('|', \"OrdMuniment\", \"OrdRefID\", \"OrdAccount\", \"OrdWarehouse\") from "
                   "\"Orders\" where \"OrdID\" = " +
                   std::to_string(request)),
              "41|" + q + "|501|101");
    // Sales store their amounts negative; the request kind taxes them anew:
    // sugar and rice of the ordinary class 15 % and 5 %, the fridge 15 %.
    EXPECT_EQ(Lines(request), "-2|0|0|-20|" + q + ";-3|-1.5|0|-2.4|" + q + ";-1|0|0|-18|" + q);
    EXPECT_EQ(Taxes(request), "0|8|15|-15;0|10|5|-5;1|8|15|-1.8;1|10|5|-0.6;2|8|15|-18");
    EXPECT_EQ(Psql("select j.\"JurParent\" = q.\"OrdJournal\" and j.\"JurID\" <> q.\"OrdJournal\" from \"Orders\" r "
                   "join \"Journals\" j on j.\"JurID\" = r.\"OrdJournal\" join \"Orders\" q on q.\"OrdID\" = " +
                   q + " where r.\"OrdID\" = " + std::to_string(request)),
              "t")
        << "the request has a journal of its own under the quotation's";
    EXPECT_NE(OrdVoucher(ordtest::kindRequest, request), "") << "the request's voucher";

    // The quotation itself decides: once a request of this kind refers to it, the maker returns
    // that request's id. Callers may repeat the call without making a second one.
    EXPECT_EQ(Orders().MakeRequest(quotation, ordtest::kindRequest), request) << "asked again";
    EXPECT_EQ(Count("\"OrdRefID\" = " + q), "1") << "written once";
}

// A line whose tax rounds away from its rate: 0.3333 at 15 % is 0.05 of
// tax, 15.0015 % of it worked back. The request taxes it anew at its
// class's 15 % and 5 % and stores their sum, not a rate worked back from
// the rounded 0.0667 of tax, nor the quotation's worked-back one.
TEST_F(TordMakersTest, AnOrderMadeFromAnotherStoresItsTaxesRateNeverOneWorkedBackFromRoundedAmounts) {
    // The second line shows the effect more strongly: 3 x 0.0007 = 0.0021, whose 15 % is rounded
    // to 0.0003, and that worked back would be about 14.29 %. Amounts this small make a rate taken
    // from rounded values stand out.
    const Int64 quotation = Order(ordtest::kindQuotation, {{3, "1", 0.3333, 0}, {6, "3", 0.0007, 0}});
    const auto rates = [&](Int64 vOrder) {
        return Psql("select string_agg(concat_ws('|', trim_scale(\"OtmTax\"), trim_scale(\"OtmTaxRate\")), ';' "
                    "order by \"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = " +
                    std::to_string(vOrder));
    };
    // The expected line rate is 15 + 5 = 20 on both lines, although the stored amounts are
    // rounded.
    const Int64 request = Orders().MakeRequest(quotation, ordtest::kindRequest);
    ASSERT_NE(request, 0);
    // 0.3333 x 20 % = 0.06666 and 0.0021 x 20 % = 0.00042, to four decimals.
    EXPECT_EQ(rates(request), "-0.0667|20;-0.0004|20");
    // Each tax is rounded on its own: 0.3333 gives 0.049995 and 0.016665, stored as 0.05 and
    // 0.0167; 0.0021 gives 0.000315 and 0.000105, stored as 0.0003 and 0.0001. The rounded parts
    // add up to the line taxes 0.0667 and 0.0004.
    EXPECT_EQ(Taxes(request), "0|8|15|-0.05;0|10|5|-0.0167;1|8|15|-0.0003;1|10|5|-0.0001");
}

TEST_F(TordMakersTest, ADeliveryOrRepealTakesWhatIsOpenScaledLeavesAServedLineAtNoneAndAllServedWritesNothing) {
    // Line 0: 4 of 10 sugar at 25 less 10 delivered; line 1: all 3 rice.
    const auto request = [&] { return Order(ordtest::kindRequest, {{3, "10", 25, 10}, {6, "3", 5, 0}}, 0, 1); };
    const auto deliverPart = [&](Int64 vRequest) {
        (void)Order(ordtest::kindDeliver, {{3, "4", 25, 4}, {6, "3", 5, 0}}, vRequest);
    };
    // Each of the two cases uses up what is open of its request, so each gets a request of its
    // own, prepared in the same way.
    const Int64 first = request();
    deliverPart(first);
    const Int64 second = request();
    deliverPart(second);
    const std::string a = std::to_string(first);
    const std::string b = std::to_string(second);

    // The rows can be built only now, as their expected texts contain the request ids. With 6 of
    // 10 open, the discount becomes 10 x 6/10 = 6 and the increment 1 x 6/10 = 0.6. For the taxed
    // kind, 15 % and 5 % of 144.6 are 21.69 and 7.23, together 28.92. The rice, delivered in full,
    // keeps its place as a line of zeros.
    const struct {
        const char* Name;
        std::function<Int64()> Make;
        Integer Kind;
        std::string Lines;
        std::string Taxes;
    } cases[] = {
        {"a delivery of a kind without a tax account: no tax",
         [&] { return Orders().MakeDeliver(first, ordtest::kindDeliver); }, ordtest::kindDeliver,
         "-6|-6|-0.6|0|" + a + ";0|0|0|0|" + a, ""},
        {"a delivery of a taxed kind: two taxes of the pre-tax 150 - 6 + 0.6",
         [&] { return Orders().MakeDeliver(second, kindTaxedDeliver); }, kindTaxedDeliver,
         "-6|-6|-0.6|-28.92|" + b + ";0|0|0|0|" + b, "0|8|15|-21.69;0|10|5|-7.23"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Int64 made = c.Make();
        ASSERT_NE(made, 0);
        EXPECT_EQ(Lines(made), c.Lines);
        EXPECT_EQ(Taxes(made), c.Taxes);
        // The stock bill is found through BilRefID, which holds the id of the order it was written
        // for. Aggregating its lines to "6" shows that there is one line and not a second one of
        // 0.
        EXPECT_EQ(Psql("select string_agg(trim_scale(\"BtmCredit\")::text, ',' order by \"BtmNumber\") from "
                       "\"BilItems\" b join \"Bills\" on \"BilID\" = b.\"BtmMaster\" where \"BilRefID\" = " +
                       std::to_string(made)),
                  "6")
            << "the delivery's stock bill takes the 6 out, the empty line stays out";
        EXPECT_NE(PsqlVoucher(c.Kind, made), "");
    }
    // OdtDebit is the quantity ordered and OdtCredit what later orders took: 4 + 6 = 10 of sugar
    // and 3 + 0 = 3 of rice. The totals therefore count the order written by hand and the one from
    // the maker alike.
    EXPECT_EQ(Psql("select string_agg(concat(trim_scale(\"OdtDebit\"), '/', trim_scale(\"OdtCredit\")), ',' order "
                   "by \"OdtNumber\") from \"OrdTotals\" where \"OdtMaster\" = " +
                   a),
              "10/10,3/3")
        << "the request is served";
    // Served in full is not an error: both makers answer 0, and the unchanged count shows that no
    // empty order was saved.
    const std::string before = Count("true");
    EXPECT_EQ(Orders().MakeDeliver(first, ordtest::kindDeliver), 0) << "served in full";
    EXPECT_EQ(Orders().MakeRepeal(first, ordtest::kindRepeal), 0) << "nothing left to repeal";
    EXPECT_EQ(Count("true"), before) << "nothing written";

    // What is open of a third request is repealed.
    const Int64 third = request();
    deliverPart(third);
    // A repeal takes the same open part as a delivery would, 6 with discount 6 and increment 0.6,
    // but with positive signs. It uses up the request too, so the delivery tried afterwards finds
    // nothing open.
    const Int64 repeal = Orders().MakeRepeal(third, ordtest::kindRepeal);
    ASSERT_NE(repeal, 0);
    const std::string t = std::to_string(third);
    EXPECT_EQ(Lines(repeal), "6|6|0.6|0|" + t + ";0|0|0|0|" + t) << "a sale's repeal comes back in";
    EXPECT_EQ(Orders().MakeDeliver(third, ordtest::kindDeliver), 0) << "repealed";
}

TEST_F(TordMakersTest, AProductionDictateTakesTheModelledMaterialsAtNoPriceAndTheirModelledInputsOneLevelDeep) {
    // The fridge (4) is made of 2 sugar (3) and 1 rice (6); sugar has a model
    // of its own (of rice), rice none, and so its line is not dictated.
    const Integer fridge = Model(801, {{4, "1"}, {3, "-2"}, {6, "-1"}});
    const Integer sugar = Model(802, {{3, "1"}, {6, "-4"}});
    // These rows tie a material to its model for one dictate kind, here 58. Rice gets no row,
    // which is how a material without a model is expressed.
    Run("insert into \"OrdMatModels\" (\"OmmElement\", \"OmmModel\", \"OmmMuniment\") values (4, " +
        std::to_string(fridge) + ", 58), (3, " + std::to_string(sugar) + ", 58)");
    // Has to come before the first MakeProdDictate below, which works from the models saved above.
    stcClasses::RegisterBilModels();
    // The fridge has a model and the rice has none, so a dictate of this request must drop one of
    // its two lines. The second request holds rice alone and gives no dictate.
    const Int64 request = Order(ordtest::kindRequest, {{4, "5", 120, 0}, {6, "2", 5, 0}});
    const Int64 rice = Order(ordtest::kindRequest, {{6, "2", 5, 0}});

    EXPECT_EQ(Orders().MakeProdDictate(rice, kindProdDictate, true), 0) << "no material with a model";
    EXPECT_EQ(Count("\"OrdMuniment\" = 58"), "0");

    // With false, only the request's own materials are dictated. The line comes out with the
    // ordered 5 as a positive quantity and debit, price 0 although the request asked 120, and
    // model 801. The coalesce is needed because concat_ws would skip a null reference and shorten
    // the line.
    const Int64 plain = Orders().MakeProdDictate(request, kindProdDictate, false);
    ASSERT_NE(plain, 0);
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"OtmElement\", trim_scale(\"OtmQnt\"), \"OtmPrice\", "
                   "trim_scale(\"OtmDebit\"), \"OtmModel\", coalesce(\"OtmRefID\", 0)), ';' order by \"OtmNumber\") "
                   "from \"OrdItems\" where \"OtmMaster\" = " +
                   std::to_string(plain)),
              "4|5|0|5|801|0");
    // The flag for the inputs plays no part once a dictate of the kind exists: the first one is
    // returned as it was made, without the sugar that true would have added.
    EXPECT_EQ(Orders().MakeProdDictate(request, kindProdDictate, true), plain) << "the kind's dictate made before";
    // The link to the request is held by the order's header alone; the dictate's lines refer to
    // nothing.
    EXPECT_EQ(Psql("select \"OrdRefID\" from \"Orders\" where \"OrdID\" = " + std::to_string(plain)),
              std::to_string(request));

    // A fresh request is needed, because asking again for the first one would just return the
    // dictate already made.
    const Int64 other = Order(ordtest::kindRequest, {{4, "5", 120, 0}});
    // With true, the inputs of each dictated model are added: 5 fridges x 2 sugar = 10, dictated
    // with sugar's own model 802. The 5 x 1 rice is left out for want of a model.
    const Int64 expanded = Orders().MakeProdDictate(other, kindProdDictate, true);
    ASSERT_NE(expanded, 0);
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"OtmElement\", trim_scale(\"OtmQnt\"), \"OtmPrice\", "
                   "trim_scale(\"OtmDebit\"), \"OtmModel\"), ';' order by \"OtmNumber\") from \"OrdItems\" where "
                   "\"OtmMaster\" = " +
                   std::to_string(expanded)),
              "4|5|0|5|801;3|10|0|10|802")
        << "5 fridges need 10 sugar, which has a model; rice has none and sugar's own inputs are not expanded";
    // A dictate serves none of the order's lines: all of it is still to deliver.
    const Int64 delivery = Orders().MakeDeliver(other, ordtest::kindDeliver);
    ASSERT_NE(delivery, 0);
    // The full 5 are still open although a dictate refers to the order, because only lines with a
    // reference count as taken from it.
    EXPECT_EQ(Psql("select trim_scale(\"OtmQnt\") from \"OrdItems\" where \"OtmMaster\" = " +
                   std::to_string(delivery)),
              "-5");
}

// Shows the refusals and the order in which they are met: first a target kind that does not fit,
// then the rights of four users who differ by single rules. Each refusal must leave the orders as
// they were.
TEST_F(TordMakersTest, TheMakersRefuseAKindOrRightTheUserDoesNotHoldAndAWrongTargetAndWriteNothing) {
    const Int64 request = Order(ordtest::kindRequest, {{3, "10", 25, 0}});
    const std::string requests = Session->FindSeedName(ordtest::kindRequest);
    const std::string deliveries = Session->FindSeedName(ordtest::kindDeliver);
    // The rules below are built from these names. With an empty one they would grant something
    // else, and the cases would no longer test what they say, so the test stops here.
    ASSERT_FALSE(requests.empty());
    ASSERT_FALSE(deliveries.empty());
    EXPECT_EQ(Refusal([&] { return Orders().MakeDeliver(request, ordtest::kindRequest); }),
              rtl::Format(prmLangs::_("orders->msgOrdMakeWrongKind"), {"طلب مبيعات"}))
        << "a request is no delivery";
    EXPECT_EQ(Refusal([&] { return Orders().MakeRequest(request, stctest::kindSale); }),
              rtl::Format(prmLangs::_("orders->msgOrdMakeWrongKind"), {"فاتورة مبيعات"}))
        << "a bill kind is no order kind";

    // The name is put into the JSON as it is, so it must not contain quotes or backslashes.
    const auto rule = [](const std::string& vName) { return "{\"Name\":\"" + vName + "\",\"Security\":2}"; };
    // Making a delivery takes three rules: one for the request's kind, one for the delivery's
    // kind, and one for the request's MakeDeliver action. The clerk has none, the viewer lacks the
    // action, the sender lacks the delivery kind and the keeper has all three.
    AddUser("clerk", "[]");
    AddUser("viewer", "[" + rule(requests) + "," + rule(deliveries) + "]");
    AddUser("keeper", "[" + rule(requests) + "," + rule(deliveries) + "," + rule(requests + ".MakeDeliver") + "]");
    AddUser("sender", "[" + rule(requests) + "," + rule(requests + ".MakeDeliver") + "]");
    // The expected messages also fix the order of the checks. The clerk lacks everything and is
    // told about the request's kind, so that comes first; the sender gets past it and is told
    // about the delivery's kind. The viewer's message names the target kind first and then the
    // source.
    const struct {
        const char* Login;
        std::string Refusal;
    } cases[] = {
        {"clerk", rtl::Format(prmLangs::_("orders->msgOrdMakeNoKindRight"), {"طلب مبيعات"})},
        {"sender", rtl::Format(prmLangs::_("orders->msgOrdMakeNoKindRight"), {"تسليم مبيعات"})},
        {"viewer", rtl::Format(prmLangs::_("orders->msgOrdMakeNoRight"), {"تسليم مبيعات", "طلب مبيعات"})},
        {"keeper", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Login);
        // A fatal failure inside the helper only leaves the helper. Without this wrapper the loop
        // would go on under the user of the previous row and blame the wrong rights.
        ASSERT_NO_FATAL_FAILURE(LogInAlone(c.Login));
        const std::string before = Count("true");
        EXPECT_EQ(Refusal([&] { return Orders().MakeDeliver(request, ordtest::kindDeliver); }), c.Refusal);
        if (!c.Refusal.empty()) {
            EXPECT_EQ(Count("true"), before) << "nothing written";
        }
    }
    // One delivery over all logins: the three refused users added none, and the keeper made
    // exactly one.
    EXPECT_EQ(Count("\"OrdMuniment\" = " + std::to_string(ordtest::kindDeliver)), "1") << "the keeper's";
}

TEST_F(TordMakersTest, AFailureWhileMakingIsRolledBackAndRaisedNotAnsweredAsNothingMade) {
    // The sources are saved before the trigger exists. They would pass it anyway, as they refer to
    // no other order.
    const Int64 quotation = Order(ordtest::kindQuotation, {{3, "2", 50, 0}});
    const Int64 request = Order(ordtest::kindRequest, {{3, "2", 50, 0}});
    const Integer model = Model(801, {{3, "1"}});
    // Sugar needs a model here, or MakeProdDictate would answer 0 before it tried to write
    // anything and the failure would never happen.
    Run("insert into \"OrdMatModels\" (\"OmmElement\", \"OmmModel\", \"OmmMuniment\") values (3, " +
        std::to_string(model) + ", 58)");
    // The database refuses every order made from another.
    Run("create function test_refuse() returns trigger as $$ begin raise exception 'refused by the test'; end; $$ "
        "language plpgsql");
    // The condition lets orders without a source through and stops those made from one. It fires
    // at the insert into "Orders", so the makers fail in the middle of their work and not at a
    // check of their own.
    Run("create trigger test_refuse before insert on \"Orders\" for each row when (new.\"OrdRefID\" is not null "
        "and new.\"OrdRefID\" <> 0) execute function test_refuse()");
    const struct {
        const char* Name;
        std::function<Int64()> Make;
    } cases[] = {
        {"request", [&] { return Orders().MakeRequest(quotation, ordtest::kindRequest); }},
        {"delivery", [&] { return Orders().MakeDeliver(request, ordtest::kindDeliver); }},
        {"repeal", [&] { return Orders().MakeRepeal(request, ordtest::kindRepeal); }},
        {"production dictate", [&] { return Orders().MakeProdDictate(request, kindProdDictate, false); }},
    };
    const std::string before = Count("true");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Only a part of the message is looked for, because the database's error text may come
        // with more around it. Finding it also shows that the cause reaches the caller and is not
        // turned into the answer 0.
        EXPECT_NE(Refusal(c.Make).find("refused by the test"), std::string::npos);
        EXPECT_EQ(Count("true"), before) << "no order left behind";
    }
}

// The row lock on the quotation is what keeps two sessions from both finding no request and each
// making one. The maker must look for an existing request after it has the lock, otherwise it
// would miss the one committed while it waited.
TEST_F(TordMakersTest, ASecondSessionMakingARequestFromTheSameQuotationWaitsAndGetsTheFirstOnesRequest) {
    const Int64 quotation = Order(ordtest::kindQuotation, {{3, "2", 50, 0}});
    const std::string q = std::to_string(quotation);
    // Another connection holds the quotation's row and makes a request of it.
    std::unique_ptr<TprmPGConnection> connection = Firm.Connect();
    std::unique_ptr<TkvcSQLTransaction> other = connection->CreateTransaction();
    other->Start();
    std::unique_ptr<TkvcSQLCommand> lock =
        other->CreateCommand("select \"OrdID\" from \"Orders\" where \"OrdID\" = " + q + " for update");
    (void)lock->Execute(true);
    std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindRequest);
    writer->SetRefID(quotation);
    (void)OrdLine(*writer, 3, "2", 50, "-15");
    // Written inside the other transaction and not yet committed, so the maker cannot see this
    // request when it starts.
    const Int64 first = writer->Write(*other);
    ASSERT_NE(first, 0);

    // It commits once the maker waits on the row (or after 30 s).
    Int64 got = 0;
    EXPECT_TRUE(WaitsForOther(*other, [&] { got = Orders().MakeRequest(quotation, ordtest::kindRequest); },
                              [&](const std::string& vSQL) { return Psql(vSQL); }))
        << "the maker did not wait on the quotation's row within 30 s";
    // The maker returns the id the other connection made, the same answer as when it is asked
    // twice in one session.
    EXPECT_EQ(got, first);
    EXPECT_EQ(Count("\"OrdRefID\" = " + q), "1") << "one request";
}

// Two limits are at work. Deliveries and repeals are held to what is still open of the request's
// line, returns to what has been delivered of it. Taking exactly the limit is allowed, as the last
// two rows show.
TEST_F(TordMakersTest, AnOrderTakingMoreThanIsLeftOfItsSourceLineIsRefusedNamingTheLineAndNothingStays) {
    // Each case on a request of 10 sugar and 3 rice whose delivery took 4 sugar.
    const auto request = [&] {
        const Int64 id = Order(ordtest::kindRequest, {{3, "10", 25, 0}, {6, "3", 5, 0}});
        (void)Order(ordtest::kindDeliver, {{3, "4", 25, 0}, {6, "0", 5, 0}}, id);
        return id;
    };
    // The message names the material, so its stored name is read instead of being repeated here.
    const std::string sugar = Psql("select \"ElmName\" from \"Elements\" where \"ElmID\" = 3");
    const std::string rice = Psql("select \"ElmName\" from \"Elements\" where \"ElmID\" = 6");
    const auto over = [](Integer vLine, const std::string& vName, const char* vLeft) {
        return rtl::Format(prmLangs::_("orders->msgOrdOverRemainder"), {vLine, vName, std::string(vLeft)});
    };
    // The sugar has 10 - 4 = 6 open, so 7 is one too many; of the rice nothing was delivered and
    // all 3 are open. Returns may take back the 4 delivered, so 5 is refused. The line not being
    // tested has quantity "0" to keep the positions matched.
    const struct {
        const char* Name;
        Integer Kind;
        std::vector<std::tuple<Integer, const char*, double, double>> Lines;
        std::string Refusal;
    } cases[] = {
        {"a delivery of 7 where 6 are left", ordtest::kindDeliver, {{3, "7", 25, 0}, {6, "0", 5, 0}},
         over(1, sugar, "6")},
        {"a repeal of 4 rice where 3 are left", ordtest::kindRepeal, {{3, "0", 25, 0}, {6, "4", 5, 0}},
         over(2, rice, "3")},
        {"a returned sale of 5 where 4 were delivered", ordtest::kindRetSale, {{3, "5", 25, 0}, {6, "0", 5, 0}},
         over(1, sugar, "4")},
        {"a sale-back of 5 where 4 were delivered", ordtest::kindSaleBack, {{3, "5", 25, 0}, {6, "0", 5, 0}},
         over(1, sugar, "4")},
        {"a delivery of what is left", ordtest::kindDeliver, {{3, "6", 25, 0}, {6, "3", 5, 0}}, ""},
        {"a sale-back of what was delivered", ordtest::kindSaleBack, {{3, "4", 25, 0}, {6, "0", 5, 0}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row works on a new request, so quantities taken by an earlier row do not shift the
        // limits. The count is taken after it, because preparing the source writes two orders
        // itself.
        const Int64 source = request();
        const std::string before = Count("true");
        EXPECT_EQ(Refusal([&] { return Order(c.Kind, c.Lines, source); }), c.Refusal);
        if (!c.Refusal.empty()) {
            EXPECT_EQ(Count("true"), before) << "nothing of the refused order stays";
            // A bill points to its order through BilRefID. One whose order is not there would mean
            // that the order was rolled back but its bill was kept.
            EXPECT_EQ(Psql("select count(*) from \"Bills\" where \"BilRefID\" not in (select \"OrdID\" from \"Orders\")"),
                      "0")
                << "nor its bill";
        }
    }
}

// The remainder has to be read after the wait for the request's row. Read before it, the other
// connection's 6 would not be visible and both sessions together could take more than the 10
// ordered.
TEST_F(TordMakersTest, TwoSessionsDeliveringTheSameLineDeliverAtMostItsRemainder) {
    // Another connection delivers 6 of a request line of 10 and holds its
    // transaction open: the maker waits, then delivers the 4 left.
    const Int64 request = Order(ordtest::kindRequest, {{3, "10", 25, 0}});
    std::unique_ptr<TprmPGConnection> connection = Firm.Connect();
    std::unique_ptr<TkvcSQLTransaction> other = connection->CreateTransaction();
    other->Start();
    std::unique_ptr<TOrdWriter> first = OrdWriter(ordtest::kindDeliver);
    first->SetRefID(request);
    (void)OrdLine(*first, 3, "6", 25, "0");
    // The delivery of 6 is written but not committed, so the other connection now holds the
    // request's row.
    ASSERT_NE(first->Write(*other), 0);
    Int64 made = 0;
    EXPECT_TRUE(WaitsForOther(*other, [&] { made = Orders().MakeDeliver(request, ordtest::kindDeliver); },
                              [&](const std::string& vSQL) { return Psql(vSQL); }))
        << "the maker did not wait on the request's row";
    ASSERT_NE(made, 0);
    // 10 - 6 = 4: the maker fits its delivery to what the other one left. An order written with a
    // fixed quantity is refused instead, as the second half shows.
    EXPECT_EQ(Lines(made), "-4|0|0|0|" + std::to_string(request)) << "only what the other left";
    EXPECT_EQ(Psql("select concat(trim_scale(\"OdtDebit\"), '/', trim_scale(\"OdtCredit\")) from \"OrdTotals\" where "
                   "\"OdtMaster\" = " +
                   std::to_string(request)),
              "10/10");

    // A repeal and a delivery written at once: the delivery waits on the
    // request's row, counts the repeal's 6 and is refused its own 6.
    const Int64 second = Order(ordtest::kindRequest, {{3, "10", 25, 0}});
    // The same transaction object is used again. It was committed inside WaitsForOther, so it has
    // to be started anew before the next write.
    other->Start();
    std::unique_ptr<TOrdWriter> held = OrdWriter(ordtest::kindRepeal);
    held->SetRefID(second);
    (void)OrdLine(*held, 3, "6", 25, "0");
    ASSERT_NE(held->Write(*other), 0);
    std::string refusal;
    EXPECT_TRUE(WaitsForOther(
        *other,
        [&] {
            // The delivery asks for 6, which would have fitted the request's 10 before the repeal
            // took its part. The exception is caught inside the work, so it returns normally and
            // WaitsForOther can still collect its answer.
            std::unique_ptr<TOrdWriter> mine = OrdWriter(ordtest::kindDeliver);
            mine->SetRefID(second);
            (void)OrdLine(*mine, 3, "6", 25, "0");
            refusal = Refusal([&] { return SaveOrder(*mine); });
        },
        [&](const std::string& vSQL) { return Psql(vSQL); }));
    const std::string sugar = Psql("select \"ElmName\" from \"Elements\" where \"ElmID\" = 3");
    // 10 - 6 = 4 are left, and that number in the message shows that the repeal was counted
    // although it was committed only during the wait.
    EXPECT_EQ(refusal, rtl::Format(prmLangs::_("orders->msgOrdOverRemainder"), {1, sugar, std::string("4")}));
    // The absolute value is needed because a repeal stores positive quantities and a delivery
    // negative ones, so a plain sum could cancel out. If the refused delivery had stayed, this
    // would be 12. Without trim_scale the four decimals remain in the text.
    EXPECT_EQ(Psql("select sum(abs(\"OtmQnt\")) from \"OrdItems\" where \"OtmRefID\" = " + std::to_string(second)),
              "6.0000")
        << "the repeal's 6 alone";
}

TEST_F(TordMakersTest, AnOrdersBillsAreRemovedWithTheirVouchersUntilItIsActivatedWhichLocksItsJournal) {
    const Int64 request = Order(ordtest::kindRequest, {{3, "10", 25, 0}});
    const Int64 delivery = Order(ordtest::kindDeliver, {{3, "4", 25, 0}}, request);
    const std::string d = std::to_string(delivery);
    const std::string bills = "select count(*) from \"Bills\" where \"BilRefID\" = " + d;
    ASSERT_EQ(Psql(bills), "1");
    // Order 0 and an unknown order are answered with 0, as in the makers, and nothing is raised.
    EXPECT_EQ(Orders().DeleteOrderBills(0), 0);
    EXPECT_EQ(Orders().ActivateOrder(0), 0);
    EXPECT_EQ(Orders().ActivateOrder(987654321987), 0) << "no such order";

    // The return value is the number of bills removed, so a second call answers 0.
    EXPECT_EQ(Orders().DeleteOrderBills(delivery), 1);
    EXPECT_EQ(Psql(bills), "0") << "committed";
    EXPECT_EQ(Orders().DeleteOrderBills(delivery), 0) << "none left";
    // What a request has left depends on the delivery order, not on its bill: the 4 stay taken
    // after the bill is gone.
    EXPECT_EQ(Psql("select concat(trim_scale(\"OdtDebit\"), '/', trim_scale(\"OdtCredit\")) from \"OrdTotals\" where "
                   "\"OdtMaster\" = " +
                   std::to_string(request)),
              "10/4")
        << "the delivery still serves its request";

    // A bill quotation's sale bill goes with its voucher and the order's link to it.
    std::unique_ptr<TOrdWriter> quotation = OrdWriter(ordtest::kindBillQuotation);
    (void)OrdLine(*quotation, 3, "2", 50, "0");
    const Int64 q = SaveOrder(*quotation, false);
    // The sale bill is written in a step of its own after the order is saved, which gives the
    // order a link to the bill as well as the bill itself.
    const Int64 sale = quotation->WriteSaleBill(Transaction(), *Classes, Expenses);
    ASSERT_NE(sale, 0);
    const std::string s = std::to_string(sale);
    // Makes sure there is a voucher to remove; otherwise the count of 0 further down would prove
    // nothing.
    ASSERT_NE(Psql("select count(*) from \"Vouchers\" where \"VouRefID\" = " + s), "0");
    EXPECT_EQ(Orders().DeleteOrderBills(q), 1);
    EXPECT_EQ(Psql("select count(*) from \"Bills\" where \"BilID\" = " + s), "0");
    // VouRefID is a plain number that orders and bills of other kinds could share, so the
    // voucher's kind is part of the condition.
    EXPECT_EQ(Psql("select count(*) from \"Vouchers\" where \"VouMuniment\" = " + std::to_string(stctest::kindSale) +
                   " and \"VouRefID\" = " + s),
              "0");
    // The link must be cleared together with the bill, or the order would point to one that is
    // gone. The coalesce lets both null and 0 count as no link.
    EXPECT_EQ(Psql("select coalesce(\"OrdBill\", 0) from \"Orders\" where \"OrdID\" = " + std::to_string(q)), "0");

    // Activated, the delivery's journal is locked and its bills stay.
    const std::string journal = Psql("select \"OrdJournal\" from \"Orders\" where \"OrdID\" = " + d);
    // ActivateOrder answers with the id of the journal it locked, not with the order's id.
    EXPECT_EQ(std::to_string(Orders().ActivateOrder(delivery)), journal);
    EXPECT_EQ(Psql("select \"JurIsLocked\" from \"Journals\" where \"JurID\" = " + journal), "t");
    // From here on the bills belong to a locked journal, and the agent raises an error instead of
    // answering 0. A caller can so tell "locked" from "nothing to remove".
    EXPECT_EQ(Refusal([&] { return Orders().DeleteOrderBills(delivery); }),
              prmLangs::_("orders->msgOrdBillsLocked"));
    int status = 0;
    // Calls the database function directly, past the agent's own check. psql ends with a non-zero
    // status when its -c command fails, and its output is kept for the failure message. -X keeps a
    // psqlrc on the machine from changing the run.
    const std::string out = kvtest::RunTool({"psql", "-X", "-q", "-At", "-h", Firm.Db.Host(), "-p",
                                             std::to_string(Firm.Db.Port()), "-U", Firm.Db.User(), "-d", Firm.Name,
                                             "-c", "select \"procDeleteOrderBills\"(" + d + ")"},
                                            status);
    EXPECT_NE(status, 0) << "the database refuses it too: " << out;
}
