// The bills made from orders, on the order writer's firm: the kinds that
// move stock write a bill of their kind referring to the order (rewritten
// under its id), the others none; lines of no quantity stay out and each
// bill line takes the taxes and serials of the order line it came from; a
// transfer delivery through a broker warehouse gives an out line and an
// automatic in line; a bill quotation becomes one sale bill with its voucher,
// whatever number of times it is asked, also by a second connection, which
// waits on the order's row until the first commits and then writes nothing.
#include "modules/orders/tests/ordWriterFirm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

namespace {

using stctest::WriterMoney;

class TordBillsTest : public ordtest::TordWriterFirmTest {
protected:
    // The bill lines of bill vBill, one "|"-joined text per line.
    std::string BillLines(Int64 vBill, const std::string& vColumns) {
        return Read("select string_agg(concat_ws('|', " + vColumns +
                    "), ';' order by \"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = " + std::to_string(vBill));
    }
};

TEST_F(TordBillsTest, ADeliveryWritesABillOfItsKindReferringToItAndTheKindsThatMoveNoStockWriteNone) {
    for (const Integer kind : {ordtest::kindQuotation, ordtest::kindRequest, ordtest::kindTransOut}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<TOrdWriter> writer = OrdWriter(kind);
        (void)OrdLine(*writer, 3, "4", 10, "0");
        const Int64 id = SaveOrder(*writer, false);
        ASSERT_NE(id, 0);
        EXPECT_EQ(writer->BilID(), 0);
        EXPECT_EQ(Read("select count(*) from \"Bills\" where \"BilRefID\" = " + std::to_string(id)), "0");
    }

    std::unique_ptr<TOrdWriter> deliver = OrdWriter(ordtest::kindDeliver);
    (void)OrdLine(*deliver, 3, "4", 10, "6");
    (void)OrdLine(*deliver, 3, "0", 10, "0");
    const Integer third = OrdLine(*deliver, 3, "3", 10, "4.5");
    deliver->SerBuffer().RegisterSerial(third, "SN-3", 0);
    const Int64 order = SaveOrder(*deliver, false);
    const Int64 bill = deliver->BilID();
    ASSERT_NE(bill, 0);
    EXPECT_EQ(Read("select concat_ws('|', \"BilMuniment\", \"BilRefID\", \"BilAccount\", \"BilWarehouse\", "
                   "\"BilJournal\" = " +
                   std::to_string(deliver->Journal()) + ") from \"Bills\" where \"BilID\" = " + std::to_string(bill)),
              "47|" + std::to_string(order) + "|501|101|t");
    // The line of no quantity stays out; the third order line's tax and
    // serial go with the bill line made from it.
    EXPECT_EQ(BillLines(bill, "\"BtmNumber\", \"BtmCredit\", \"BtmTax\""), "0|4.0000|-6.0000;1|3.0000|-4.5000");
    EXPECT_EQ(Read("select string_agg(concat_ws('|', \"BtxNumber\", \"BtxTaxValue\"), ';' order by \"BtxNumber\") "
                   "from \"BtmTaxes\" where \"BtxMaster\" = " +
                   std::to_string(bill)),
              "0|-6.0000;1|-4.5000");
    EXPECT_EQ(Read("select concat_ws('|', \"BtsNumber\", \"BtsSerial\") from \"BtmSerials\" where \"BtsMaster\" = " +
                   std::to_string(bill)),
              "1|SN-3");
    EXPECT_EQ(Read("select trim_scale(sum(\"MhtCredit\")) from \"MatWhrTotals\" where \"MhtElement\" = 3 and "
                   "\"MhtWarehouse\" = 101"),
              "7");

    // Saved again, the order rewrites the same bill.
    std::unique_ptr<TOrdWriter> again = OrdWriter(ordtest::kindDeliver, order);
    (void)OrdLine(*again, 3, "5", 10, "0");
    EXPECT_EQ(SaveOrder(*again, false), order);
    EXPECT_EQ(again->BilID(), bill);
    EXPECT_EQ(BillLines(bill, "\"BtmNumber\", \"BtmCredit\""), "0|5.0000");
    EXPECT_EQ(Read("select count(*) from \"Bills\" where \"BilRefID\" = " + std::to_string(order)), "1");
    EXPECT_EQ(Read("select trim_scale(sum(\"MhtCredit\")) from \"MatWhrTotals\" where \"MhtElement\" = 3 and "
                   "\"MhtWarehouse\" = 101"),
              "5");
}

TEST_F(TordBillsTest, ATransferThroughABrokerWarehouseGivesAnOutLineAndAnAutomaticInLineForEachLine) {
    std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindTransBroker);
    writer->SetBranch(71);
    (void)OrdLine(*writer, 3, "0", 10, "0", 0, {}, 1);
    const Integer line = OrdLine(*writer, 3, "2", 10, "0", 0, {}, 1);
    writer->SerBuffer().RegisterSerial(line, "SN-7", 0);
    const Int64 order = SaveOrder(*writer, false);
    const Int64 bill = writer->BilID();
    ASSERT_NE(bill, 0);
    EXPECT_EQ(Read("select concat_ws('|', \"BilWarehouse\", \"BilToWarehouse\", \"BilToBranch\", \"BilRefID\") from "
                   "\"Bills\" where \"BilID\" = " +
                   std::to_string(bill)),
              "101|102|71|" + std::to_string(order));
    // The order's line of the kind's direction taken out (a transfer
    // delivery's sides swapped), and its mirror into the broker warehouse on
    // the kind's material account.
    EXPECT_EQ(BillLines(bill, "\"BtmNumber\", \"BtmWarehouse\", \"BtmDebit\", \"BtmCredit\", \"BtmIsAuto\", "
                              "\"BtmAccount\""),
              "0|101|0.0000|2.0000|f|501;1|102|2.0000|0.0000|t|570");
    EXPECT_EQ(Read("select string_agg(concat_ws('|', \"BtsNumber\", \"BtsSerial\"), ';' order by \"BtsNumber\") from "
                   "\"BtmSerials\" where \"BtsMaster\" = " +
                   std::to_string(bill)),
              "0|SN-7;1|SN-7")
        << "both lines made from the order line take its serial";
}

TEST_F(TordBillsTest, ABillQuotationBecomesOneSaleBillWithItsVoucherHoweverOftenItIsAsked) {
    std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindBillQuotation);
    (void)OrdLine(*writer, 3, "2", 50, "0");
    (void)OrdLine(*writer, 6, "0", 10, "0");
    (void)OrdLine(*writer, 4, "1", 5, "0", 0, [](TBtmBand& vBand) { vBand.Auto = true; });
    const Int64 order = SaveOrder(*writer, false);
    ASSERT_NE(order, 0);
    EXPECT_EQ(writer->BilID(), 0) << "a quotation moves no stock";

    TkvcSQLTransaction& transaction = Transaction();
    const Int64 bill = writer->WriteSaleBill(transaction, *Classes, Expenses);
    ASSERT_NE(bill, 0);
    EXPECT_EQ(Read("select concat_ws('|', \"BilMuniment\", coalesce(\"BilRefID\"::text, 'null'), \"BilAccount\", "
                   "\"BilDoc\") from \"Bills\" where \"BilID\" = " +
                   std::to_string(bill)),
              "32|null|501|عرض سعر فاتورة[" + std::to_string(order) + "]");
    EXPECT_EQ(BillLines(bill, "\"BtmNumber\", \"BtmElement\", \"BtmQnt\", \"BtmIsAuto\""),
              "0|3|-2.0000|f;1|6|0.0000|f;2|4|-1.0000|f")
        << "every line, none automatic";
    EXPECT_EQ(Read("select \"OrdBill\" from \"Orders\" where \"OrdID\" = " + std::to_string(order)),
              std::to_string(bill));
    EXPECT_EQ(Read("select j.\"JurParent\" = " + std::to_string(writer->Journal()) +
                   " from \"Journals\" j join \"Bills\" b on b.\"BilJournal\" = j.\"JurID\" where b.\"BilID\" = " +
                   std::to_string(bill)),
              "t");
    EXPECT_NE(Read("select count(*) from \"Vouchers\" where \"VouRefID\" = " + std::to_string(bill) +
                   " and \"VouMuniment\" = 32"),
              "0");
    // Asked again, the order gives the bill it has.
    EXPECT_EQ(writer->WriteSaleBill(transaction, *Classes, Expenses), bill);
    EXPECT_EQ(Read("select count(*) from \"Bills\" where \"BilMuniment\" = 32"), "1");

    // A quotation whose kind has no sale kind writes none.
    std::unique_ptr<TOrdWriter> plain = OrdWriter(ordtest::kindQuotation);
    (void)OrdLine(*plain, 3, "1", 5, "0");
    (void)SaveOrder(*plain, false);
    EXPECT_EQ(plain->WriteSaleBill(transaction, *Classes, Expenses), 0);
}

TEST_F(TordBillsTest, AConvertingReceiptTakesItsLinesInAsTheTargetMaterialNamingTheSource) {
    // Sugar (3) in boxes of 12 comes in as rice (6) in boxes of 24.
    Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (51, 'كرتون')");
    Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (3, 0, 51, "
        "12), (6, 0, 51, 24)");
    Run("insert into \"OrdMatConvert\" (\"OmcFromElement\", \"OmcToElement\", \"OmcIndex\") values (3, 6, 0)");
    std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindConvertReceipt);
    writer->SetToWarehouse(102);
    (void)OrdLine(*writer, 3, "2", 10, "0", 0, [](TBtmBand& vBand) {
        vBand.Unity = 51;
        vBand.UntSize = 12;
        vBand.Note = "دفعة آذار";
    });
    (void)SaveOrder(*writer, false);
    const Int64 bill = writer->BilID();
    ASSERT_NE(bill, 0);
    EXPECT_EQ(BillLines(bill, "\"BtmNumber\", \"BtmWarehouse\", \"BtmElement\", \"BtmUntSize\", \"BtmDebit\", "
                              "\"BtmCredit\", \"BtmIsAuto\", \"BtmNote\""),
              "0|101|3|12|0.0000|24.0000|f|دفعة آذار;1|102|6|24|48.0000|0.0000|t|[سكر]دفعة آذار");
}

TEST_F(TordBillsTest, ASecondConnectionAskingForTheSaleBillWaitsForTheFirstToCommitThenReturnsItsBill) {
    std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindBillQuotation);
    (void)OrdLine(*writer, 3, "2", 50, "0");
    const Int64 order = SaveOrder(*writer, false);
    ASSERT_NE(order, 0);

    // The first connection, the session's, writes the sale bill in a level
    // of its transaction that stays open, holding the order's row.
    TkvcSQLTransaction& first = Transaction();
    first.Start();
    const Int64 bill = writer->WriteSaleBill(first, *Classes, Expenses);
    ASSERT_NE(bill, 0);

    // A second connection asks the same order for its sale bill.
    std::unique_ptr<TprmPGConnection> connection = Firm.Connect();
    std::unique_ptr<TkvcSQLTransaction> second = connection->CreateTransaction();
    TOrdWriter again(order);
    again.SetMuniment(ordtest::kindBillQuotation);
    ASSERT_NE(again.OrdMunItem(), nullptr);
    std::future<Int64> asked =
        std::async(std::launch::async, [&] { return again.WriteSaleBill(*second, *Classes, Expenses); });

    // It waits on the row lock: the database says so, and it has not answered.
    const std::string waiting = "select count(*) from pg_stat_activity where datname = current_database() and "
                                "wait_event_type = 'Lock' and query like '%for update%'";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool waits = false;
    while (!waits && std::chrono::steady_clock::now() < deadline &&
           asked.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout)
        waits = Sql(waiting) == "1";
    EXPECT_TRUE(waits) << "the second connection did not wait on the order's row within 30 s";
    EXPECT_EQ(asked.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout)
        << "the second connection answered before the first committed";

    first.Commit();
    if (asked.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) {
        ADD_FAILURE() << "the second connection still waits 60 s after the first committed";
        (void)Sql("select pg_terminate_backend(pid) from pg_stat_activity where datname = current_database() and "
                  "wait_event_type = 'Lock'");
    }
    Int64 answered = 0;
    EXPECT_NO_THROW(answered = asked.get());
    EXPECT_EQ(answered, bill) << "the bill the first connection wrote";
    EXPECT_EQ(Psql("select count(*) from \"Bills\" where \"BilMuniment\" = 32"), "1") << "written once";
    EXPECT_EQ(Psql("select \"OrdBill\" from \"Orders\" where \"OrdID\" = " + std::to_string(order)),
              std::to_string(bill));
}

} // namespace
