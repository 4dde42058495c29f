// The web-order synchroniser on the bill writer's firm with the store
// project (tests/stfSyncFirm.h): paid orders become sale bills with their
// voucher, payment and delivery descriptors in one transaction; orders it
// cannot bill (or bill right) are refused and wait or, for an unknown
// barcode, undo the whole run, naming the order; and
// a run that meets another run's locked orders bills none of them again.
#include "modules/store/tests/stfSyncFirm.h"

#include "base/db/kvcSQL.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using TwebSyncerTest = stftest::TstfSyncFirmTest;
// The id is above 4294967295, so a step that cut order ids to 32 bits would miss the order or name
// a wrong one in the log texts.
constexpr Int64 kOrder = 5000000001LL;

} // namespace

// Follows one order through every table the run writes. Two pieces at 57.50 make 115, the tax of
// 17.25 is 15% of that, and together they give the order's total of 132.25, so the bill and the
// payment must agree.
TEST_F(TwebSyncerTest, APaidAcceptedOrderBecomesABillWithItsVoucherPaymentAndDeliveryData) {
    Order(kOrder, stftest::siteRiyadh, stftest::buyerNoor, 2, "132.25", "2", "3.75", "11");
    Line(kOrder, 0, stftest::kBarcode, "2", "57.50", "SN-0001");
    TwebSyncer syncer;
    syncer.Execute();

    // Bill 900 belongs to the firm before the run. If the run made no bill the text is empty, and
    // the assertion stops the test before the id is pasted into the statements below.
    const std::string bill = Sql("select \"BilID\" from \"Bills\" where \"BilID\" <> 900");
    ASSERT_FALSE(bill.empty()) << "one bill";
    EXPECT_EQ(Sql("select concat_ws('|', \"BilMuniment\", \"BilAccount\", \"BilWarehouse\", \"BilCur\", \"BilEqu\", "
                  "\"BilDate\"::date, \"BilNote\") from \"Bills\" where \"BilID\" = " + bill),
              "32|501|101|2|3.75|2026-03-05|طلب من المتجر[متجر الرياض-W-5000000001]");
    // Goods that leave the warehouse are written with a minus: quantity and tax are negative while
    // the price stays positive.
    EXPECT_EQ(Sql("select concat_ws('|', \"BtmElement\", \"BtmQnt\", \"BtmPrice\", \"BtmTax\") from \"BilItems\" "
                  "where \"BtmMaster\" = " + bill),
              "3|-2.0000|57.5|-17.2500");
    // The values are joined rather than summed, so a tax row written twice would show up as
    // "-17.2500,-17.2500".
    EXPECT_EQ(Sql("select string_agg(\"BtxTaxValue\"::text, ',') from \"BtmTaxes\" where \"BtxMaster\" = " + bill),
              "-17.2500")
        << "the line's tax once";
    EXPECT_EQ(Sql("select string_agg(\"BtsSerial\", ',') from \"BtmSerials\" where \"BtsMaster\" = " + bill),
              "SN-0001");
    // The bill's journal leads to its voucher. Credit less debit on the tax account gives 17.25
    // once; a tax posted both by line and by bill would give 34.50.
    EXPECT_EQ(Sql("select sum(\"ItmCurCredit\") - sum(\"ItmCurDebit\") from \"VouItems\" i join \"Vouchers\" v on "
                  "v.\"VouID\" = i.\"ItmMaster\" where v.\"VouJournal\" = (select \"BilJournal\" from \"Bills\" "
                  "where \"BilID\" = " + bill + ") and \"ItmAccount\" = 520"),
              "17.2500")
        << "VAT once in the voucher";
    // The numbers 0, 1, 4 and 12 have gaps because a descriptor keeps its own number when others
    // before it are left out.
    EXPECT_EQ(Sql("select string_agg(\"DscdNumber\" || '=' || \"DscdDescriptor\" || '=' || \"DscdValue\", ' ' "
                  "order by \"DscdNumber\") from \"DscData\" where \"DscdGuid\" = 'Bills' and \"DscdID\" = " + bill),
              "0=81=نورة العتيبي 1=82=0501234567 4=84=الرياض 12=93=WEB10 – خصم الربيع [10%]")
        << "only descriptors that are set and values that are not empty";
    // The payment's PayRefID is compared with the bill's id inside the statement, so the "t" says
    // that the payment points to this bill. The missing where clause also matters: a second
    // payment would be reported by a different result.
    EXPECT_EQ(Sql("select concat_ws('|', \"PayMuniment\", \"PayRefID\" = " + bill +
                  ", \"PayCur\", \"PayEqu\", \"PayValue\") from \"Payments\""),
              "45|t|2|3.75|132.2500")
        << "the order's total in its currency by the site's kind for the method";
    // Each line reads account, sign, amount in the order's currency, then the amount at the rate:
    // 132.25 × 3.75 = 495.9375. Sorting by "debit = 0" puts the debit line first, since false
    // sorts before true.
    EXPECT_EQ(Sql("select string_agg(case when \"ItmCurDebit\" <> 0 then \"ItmAccount\" || '+' || \"ItmCurDebit\" || '=' "
                  "|| \"ItmDebit\" else \"ItmAccount\" || '-' || \"ItmCurCredit\" || '=' || \"ItmCredit\" end, ' ' order by "
                  "\"ItmCurDebit\" = 0) from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where "
                  "v.\"VouMuniment\" = 45"),
              "600+132.2500=495.9375 501-132.2500=495.9375")
        << "the payment comes into the cash box from the customer, at the order's rate";
    // The sum runs over all vouchers, so the bill's debits and the payment's credit on the
    // customer's account must cancel exactly, also after conversion at the rate.
    EXPECT_EQ(Sql("select trim_scale(sum(\"ItmDebit\") - sum(\"ItmCredit\")) from \"VouItems\" where "
                  "\"ItmAccount\" = 501"),
              "0")
        << "the customer owes nothing for a paid order";
    EXPECT_EQ(Journals(), "5000000001=js");
    EXPECT_EQ(Sql("select \"WordJournal\" = (select \"BilJournal\" from \"Bills\" where \"BilID\" = " + bill +
                  ") from \"WebOrders\""),
              "t");

    // The same object is run again: the order now has its journal and must not be picked. The
    // count of 2 is the opening bill plus the one from the first run.
    syncer.Execute();
    EXPECT_EQ(Sql("select count(*) from \"Bills\""), "2") << "a second run bills nothing";
}

TEST_F(TwebSyncerTest, AnOrderOfNoAccountIsSkippedAndAGivenNewOrderIsAcceptedFirst) {
    // Without the e-mail descriptor the guest gets no account before the run.
    const std::unique_ptr<TwebSettings> settings = rtl::New<TwebSettings>();
    // The setting is saved before the synchroniser is created, so the run works with the changed
    // value.
    settings->SetDscAccEmail(0);
    settings->Save();
    // Four orders differ in one point each: the first has a buyer without an account, the second
    // comes from the other site, the third is still in state 1, and the fourth is marked deleted.
    // Otherwise they are alike, with 57.50 plus 15% tax making 66.125, so a different outcome has
    // a single cause.
    Order(kOrder, stftest::siteRiyadh, stftest::buyerNone, 2, "66.125", "1", "1");
    Line(kOrder, 0, stftest::kBarcode, "1", "57.50");
    Order(kOrder + 1, stftest::siteJeddah, stftest::buyerNoor, 2, "66.125", "1", "1");
    Line(kOrder + 1, 0, stftest::kBarcode, "1", "57.50");
    Order(kOrder + 2, stftest::siteRiyadh, stftest::buyerNoor, 1, "66.125", "1", "1");
    Line(kOrder + 2, 0, stftest::kBarcode, "1", "57.50");
    Order(kOrder + 3, stftest::siteRiyadh, stftest::buyerNoor, 2, "66.125", "1", "1");
    Line(kOrder + 3, 0, stftest::kBarcode, "1", "57.50");
    Run("update \"WebOrders\" set \"WordIsDeleted\" = true where \"WordID\" = " + std::to_string(kOrder + 3));

    TwebSyncer syncer;
    syncer.Execute();
    // The missing account is logged once and skips only that order; the run goes on and bills the
    // next one.
    EXPECT_EQ(Log->CountOf("Invalid account for [متجر الرياض-5000000001]"), 1)
        << "a guest without an account on a kind without one";
    EXPECT_EQ(Journals(), "5000000001=- 5000000002=js 5000000003=- 5000000004=-")
        << "the other site's order is billed; a new order waits; a deleted one is never billed";
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "0") << "the Jeddah site maps no payment kind";
    // No payment was made, so the one voucher joined through the order's journal can only be the
    // bill's own.
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" v join \"WebOrders\" o on o.\"WordJournal\" = v.\"VouJournal\""),
              "1")
        << "its bill has its voucher";

    // Given an order's id, Execute first moves that order from state 1 to 2 and then bills it in
    // the same call. Without an id the run above left it waiting.
    syncer.Execute(kOrder + 2);
    EXPECT_EQ(Journals(), "5000000001=- 5000000002=js 5000000003=js 5000000004=-");
    // The acceptance leaves a log row that holds the new state 2 in WorlgData, the user's name in
    // the note and the session that accepted it, so the shop's order history shows who did it.
    EXPECT_EQ(Sql("select concat_ws('|', \"WorlgClass\", \"WorlgData\", \"WorlgGUID\", \"WorlgNote\", "
                  "\"WorlgAppSession\" = " + std::to_string(Session->LoginUser()->SessionID) +
                  ") from \"WordLogs\" where \"WorlgOrder\" = " + std::to_string(kOrder + 2)),
              "100|2|ORVIK|ERP Accept [" + std::string(vqetest::sAdminName) + "]|t");
    EXPECT_EQ(Sql("select \"WordState\" from \"WebOrders\" where \"WordID\" = " + std::to_string(kOrder + 2)), "2");
}

// An unknown barcode raises instead of refusing one order, and the run's single transaction takes
// the orders before it back as well.
TEST_F(TwebSyncerTest, OneUnknownBarcodeLeavesEveryOrderOfTheRunUnbilled) {
    // The first order could be billed on its own. It is here to show that work already done for it
    // is undone too.
    Order(kOrder, stftest::siteRiyadh, stftest::buyerNoor, 2, "66.125", "1", "1");
    Line(kOrder, 0, stftest::kBarcode, "1", "57.50");
    Order(kOrder + 1, stftest::siteRiyadh, stftest::buyerNoor, 2, "66.125", "1", "1");
    Line(kOrder + 1, 0, stftest::kBarcode, "1", "57.50");
    // The bad barcode stands on the second line, after a good one, so the error strikes while the
    // order is partly worked through.
    Line(kOrder + 1, 1, "6281000000017", "1", "10");
    TwebSyncer syncer;
    // The exception is caught by hand because its whole text is checked: it must name both the
    // barcode and the order, so that a user can find the line to correct.
    try {
        syncer.Execute();
        ADD_FAILURE() << "the run raised nothing";
    } catch (const std::exception& E) {
        EXPECT_STREQ(E.what(), "ErrBarcode[6281000000017] [متجر الرياض-5000000002]");
    }
    EXPECT_EQ(Log->CountOf("SyncMobileBills [ErrBarcode[6281000000017] [متجر الرياض-5000000002]] ................. Error"),
              1);
    // Every kind of row the run writes is checked, since a bill removed without its descriptors or
    // payment would leave rows that belong to nothing.
    EXPECT_EQ(Journals(), "5000000001=- 5000000002=-");
    EXPECT_EQ(Sql("select count(*) from \"Bills\""), "1") << "only the opening bill 900";
    EXPECT_EQ(Sql("select count(*) from \"DscData\" where \"DscdGuid\" = 'Bills'"), "0");
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "0");
}

// Unlike an unknown barcode, these faults are found per order: the order is logged with its reason
// and waits, and the run carries on.
TEST_F(TwebSyncerTest, AnOrderWithoutRateCurrencyOrDateOrWithALineOfNoBarcodeOrNoQuantityIsRefusedAndTheOthersBill) {
    struct TCase {
        std::string Reason;
        const char* Cur;
        const char* Equ;
        const char* Barcode;
        const char* Qnt;
    };
    // Each case spoils one value and leaves the others valid, so the reason in the log can only
    // come from that value. A rate of 0 and a null rate give the same reason, and quantities of 0
    // and below are refused with the number in the text.
    const TCase cases[] = {
        {"no rate", "2", "0", stftest::kBarcode, "1"},
        {"no rate", "2", "null", stftest::kBarcode, "1"},
        {"no currency", "null", "3.75", stftest::kBarcode, "1"},
        {std::string("a quantity of 0 for ") + stftest::kBarcode, "2", "3.75", stftest::kBarcode, "0"},
        {std::string("a quantity of -1 for ") + stftest::kBarcode, "2", "3.75", stftest::kBarcode, "-1"},
        {"an empty barcode", "2", "3.75", "", "1"},
    };
    // The six cases take the ids 5000000001 to 5000000006 in order, and the good order follows as
    // 5000000007. It comes last to show that the refusals before it did not end the run.
    Int64 id = kOrder;
    for (const TCase& item : cases) {
        Order(id, stftest::siteRiyadh, stftest::buyerNoor, 2, "66.125", item.Cur, item.Equ);
        Line(id, 0, item.Barcode, item.Qnt, "57.50");
        ++id;
    }
    const Int64 good = id;
    Order(good, stftest::siteRiyadh, stftest::buyerNoor, 2, "66.125", "2", "3.75");
    Line(good, 0, stftest::kBarcode, "1", "57.50");
    TwebSyncer().Execute();

    // The index rebuilds the id each case was given, so the message is matched to its own order,
    // and the count of 1 rules out a repeated refusal.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Reason);
        EXPECT_EQ(Log->CountOf("Refused [متجر الرياض-" + std::to_string(kOrder + static_cast<Int64>(i)) + "]: " +
                               cases[i].Reason),
                  1);
    }
    EXPECT_EQ(Journals(), "5000000001=- 5000000002=- 5000000003=- 5000000004=- 5000000005=- 5000000006=- 5000000007=js")
        << "the refused orders wait";
    const std::string bill = Sql("select \"BilID\" from \"Bills\" where \"BilJournal\" = (select \"WordJournal\" from "
                                 "\"WebOrders\" where \"WordID\" = " + std::to_string(good) + ")");
    // The tax is 15% of 57.50, which is 8.625, and it carries the same minus as the quantity.
    // Opposite signs would turn the tax into an incoming amount.
    EXPECT_EQ(Sql("select concat_ws('|', \"BtmQnt\", \"BtmTax\") from \"BilItems\" where \"BtmMaster\" = " + bill),
              "-1.0000|-8.6250")
        << "a sale's line and tax both go out";
    // At the rate of 3.75 the line gives 57.50 × 3.75 = 215.625 and the tax 8.625 × 3.75 =
    // 32.34375. Their sum of 247.96875 is exactly the payment's credit of 66.125 × 3.75, so no
    // rounding difference is left on the customer.
    EXPECT_EQ(Sql("select string_agg(concat_ws(':', \"ItmAccount\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", "
                  "\"ItmCredit\"), ' ' order by \"ItmAccount\", \"ItmDebit\") from \"VouItems\" i join \"Vouchers\" v on "
                  "v.\"VouID\" = i.\"ItmMaster\" where v.\"VouJournal\" = (select \"BilJournal\" from \"Bills\" where "
                  "\"BilID\" = " + bill + ") and \"ItmAccount\" in (501, 520)"),
              "501:0.0000:66.1250:0:247.96875 501:8.6250:0.0000:32.34375:0 501:57.5000:0.0000:215.625:0 "
              "520:0.0000:8.6250:0:32.34375")
        << "the customer owes the line and its tax at the order's rate and pays them; the VAT is credited";
    EXPECT_EQ(Sql("select concat_ws('|', \"PayCur\", \"PayEqu\", \"PayValue\") from \"Payments\""), "2|3.75|66.1250");

    // An order the shop sent without its date is refused as well.
    TwordData undated;
    // OrderFault is called directly and needs no database row. Currency and rate are filled first
    // so that the date is the only fault left to report; with the date set the result is empty,
    // which means that the order has no such fault.
    undated.Cur = 2;
    undated.Equ = 3.75;
    EXPECT_EQ(TwebSyncer::OrderFault(undated), "no date");
    undated.Date = TDateTime(46086);
    EXPECT_EQ(TwebSyncer::OrderFault(undated), "");
}

// Two runs at once: the second's pick waits on the orders the first locked
// and, once the first committed their journals, finds none left to bill.
TEST_F(TwebSyncerTest, ARunThatMeetsAnotherRunsLockedOrdersBillsNoneOfThemAgain) {
    Order(kOrder, stftest::siteRiyadh, stftest::buyerNoor, 2, "66.125", "1", "1");
    Line(kOrder, 0, stftest::kBarcode, "1", "57.50");
    // The first run needs a connection of its own, because PostgreSQL row locks belong to a
    // transaction and would not hold back statements of the same one.
    std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    std::unique_ptr<TkvcSQLTransaction> first = other->CreateTransaction();
    first->Start();
    {
        // The pick uses the synchroniser's own statement, so both runs compete for the same rows.
        // The block ends the command, but the locks stay until the transaction commits.
        std::unique_ptr<TkvcSQLCommand> pick = first->CreateCommand(TwebSyncer::PickSQL(0));
        ASSERT_TRUE(pick->Execute(true));
        ASSERT_FALSE(pick->Done()) << "the first run picked the order";
    }
    // The first run's backend is left out of the count below, so that only another session's
    // waiting pick is seen.
    const std::string firstPid = vqetest::Scalar(*other, "select pg_backend_pid()");
    // The first run, on its own thread, waits until the second run's pick
    // waits on its lock, then writes the order's journal as its bill did
    // and commits.
    std::string waited;
    std::thread firstRun([&] {
        // The deadline keeps the test from hanging: if no wait is seen within 60 seconds, the
        // thread still commits and frees the second run, and the check of the waited count then
        // fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::unique_ptr<TprmPGConnection> watch = Firm.Connect();
        while (std::chrono::steady_clock::now() < deadline) {
            // The polling statement itself contains the words "for update", but it is running and
            // not waiting for a lock, so it does not count itself.
            waited = vqetest::Scalar(*watch, "select count(*) from pg_stat_activity where wait_event_type = 'Lock' "
                                             "and query like '%for update%' and pid <> " + firstPid);
            if (waited != "0") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The journal is written only after the second pick is seen waiting. Written earlier, the
        // second run would simply find the order billed and the test would say nothing about
        // locks.
        std::unique_ptr<TkvcSQLCommand> write = first->CreateCommand(
            "update \"WebOrders\" set \"WordJournal\" = 7000000001 where \"WordID\" = " + std::to_string(kOrder));
        write->Execute(false);
        first->Commit();
    });
    TwebSyncer second;
    // This call blocks the main thread until the other thread commits, which is why the first run
    // has to finish on a thread of its own.
    second.Execute();
    // The join comes before the checks because the thread writes the waited text; reading it
    // earlier would be a data race.
    firstRun.join();
    EXPECT_EQ(waited, "1") << "the second run's pick waited on the first run's lock";
    EXPECT_EQ(Sql("select count(*) from \"Bills\""), "1") << "the second run made no bill";
    // The journal is still the first run's number, so the second run did not overwrite it. The
    // first run's update names only the journal, yet the order must also end up marked as synced.
    EXPECT_EQ(Sql("select \"WordJournal\" || '|' || \"WordIsSynced\" from \"WebOrders\""), "7000000001|true");
}

// A sale of an automatic-production kind makes the line's material from its
// saved model first: the model's lines scaled to the 3 units sold, in the
// web line's face.
TEST_F(TwebSyncerTest, AnAutomaticProductionSaleWritesTheModelsLinesScaledBeforeTheWebLineInOneFace) {
    // The kind has two warehouses, 101 for the sale and 102 for production, so the expected lines
    // below show which of them each line was given.
    std::unique_ptr<TSaleAutoProdBillMuniment> kind = rtl::New<TSaleAutoProdBillMuniment>();
    kind->SetAccDiscount(stctest::accDiscount);
    kind->SetAccRound(stctest::accRound);
    kind->SetAccCommission(stctest::accCommission);
    kind->SetAccTax(stctest::accOutputTax);
    kind->SetWarehouse(101);
    kind->SetProdWarehouse(102);
    kind->SetProdAccount(stctest::accProduct);
    kind->SetProdAccMaterial(stctest::accStock);
    kind->SetProdAccRaw(stctest::accRaw);
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
        "\"MunCategory\", \"MunOptions\") values (37, 'مبيعات بالتصنيع', 'SaleAutoProdBill', false, 0, '', " +
        prmSQL::SQLStr(kind->VQLString()).str() + ")");
    // The kind was inserted by a plain statement, so the session has to reload its kinds before a
    // site can sell by number 37.
    Session->ReloadMuniments();
    const std::unique_ptr<TAutoProdModel> model = rtl::New<TAutoProdModel>();
    model->SetMaterial(3);
    // Builds one model line from text amounts and hands its ownership to the model; the item must
    // not be used after the move.
    const auto modelLine = [&](Integer vElement, const char* vQnt, const char* vPrice) {
        std::unique_ptr<TBilItemModel> item = rtl::New<TBilItemModel>();
        item->SetElement(vElement);
        item->SetQnt(stctest::WriterMoney(vQnt));
        item->SetSize(1);
        item->SetPrice(stctest::WriterMoney(vPrice));
        model->Add(std::move(item));
    };
    // One unit of element 3 is made from two units of element 6: the product comes in with a plus,
    // the raw material goes out with a minus.
    modelLine(3, "1", "20");
    modelLine(6, "-2", "4");
    Run("insert into \"Models\" (\"MdlGuid\", \"MdlName\", \"MdlElement\", \"MdlData\") values ('AutoProd', 'سكر "
        "معبأ', 3, " + prmSQL::SQLStr(model->VQLString()).str() + ")");
    // The site's settings are stored as JSON in its row and name kind 37 for sales, which is how
    // the order reaches the production kind. The site's id 5 is the one the order below gives.
    const std::unique_ptr<TwebSitesData> data = rtl::New<TwebSitesData>();
    data->SetName("متجر المصنع");
    data->SetSaleMuniment(37);
    Run("insert into \"WebSites\" (\"WsitID\", \"WsitName\", \"WsitCode\", \"WsitData\") values (5, 'متجر المصنع', "
        "'FAC', " + prmSQL::SQLStr(data->JSONString()).str() + ")");
    // Three pieces at 57.50 are 172.50, and with 15% tax 198.375. The quantity of 3 also makes the
    // scaling visible, as a quantity of 1 would not.
    Order(kOrder, 5, stftest::buyerNoor, 2, "198.375", "1", "1");
    Line(kOrder, 0, stftest::kBarcode, "3", "57.50");

    TwebSyncer syncer;
    syncer.Execute();
    EXPECT_EQ(Journals(), "5000000001=js");
    // The model's quantities 1 and -2 become 3 and -6, and the web line then takes the 3 pieces
    // out again. Production has to come first so that the goods exist before they are sold, and
    // the shared face 0 ties the three lines together.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"BtmNumber\", \"BtmFace\", \"BtmElement\", \"BtmWarehouse\", "
                  "\"BtmQnt\", \"BtmKind\", \"BtmIsAuto\"), ' ' order by \"BtmNumber\") from \"BilItems\" i join "
                  "\"Bills\" b on b.\"BilID\" = i.\"BtmMaster\" where b.\"BilMuniment\" = 37"),
              "0|0|3|101|3.0000|100|t 1|0|6|102|-6.0000|100|t 2|0|3|101|-3.0000|0|f")
        << "the model's lines times 3 before the web line, one face";
}
