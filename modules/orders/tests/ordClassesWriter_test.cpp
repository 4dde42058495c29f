// The order writer on a firm database of the test PostgreSQL with the orders
// project, logged in as its administrator with the stock and orders agents
// open: a sale request in dollars with its lines, taxes and voucher, written
// in the caller's transaction (and nothing of it left when the voucher is
// refused); what the writer stores of automatic lines, empty texts and ids,
// quotes, journals and 64-bit references (of the order and of its lines); a
// rewrite that replaces the lines and their side rows and stores the new
// discount; the voucher rules of the request kinds, one table of cases.
#include "modules/orders/tests/ordWriterFirm.h"

#include "modules/accounting/agent/vqaClassesWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using ordtest::cFarOrder;
using ordtest::kindDebitCredit;
using ordtest::kindDeliver;
using ordtest::kindReceipt;
using ordtest::kindRetSale;
using ordtest::kindNoVoucher;
using ordtest::kindQuotation;
using ordtest::kindRepeal;
using ordtest::kindRequest;
using ordtest::kindRoundRequest;
using stctest::WriterMoney;

// Checks what saving an order leaves in the database by comparing stored rows, joined into one
// text, with literal texts. A test usually takes a TOrdWriter for a kind from OrdWriter, sets
// header values, adds lines through OrdLine and hands it to SaveOrder, whose second argument false
// saves without a voucher. The rows are then read back with SQL, and OrdVoucher gives the voucher
// of a kind and order id as text. Passing a stored id to OrdWriter makes the next save a rewrite
// of that order. Cost pricing is the exception: it is checked on the writer's lines in memory,
// with no save.
class TordWriterTest : public ordtest::TordWriterFirmTest {};

TEST_F(TordWriterTest, ASaleRequestInDollarsStoresItsLinesTaxesAndVoucherOrNothingWhenTheVoucherIsRefused) {
    std::unique_ptr<TOrdWriter> writer = OrdWriter(kindRequest);
    writer->SetCur(2);
    // The rate turns the order's currency into the second set of amounts. The lines come to 100 +
    // 15 and 30 - 3 + 4.05, together 146.05, and 146.05 x 3.75 = 547.6875, which are the two
    // credits read below.
    writer->SetEqu(3.75);
    (void)OrdLine(*writer, 3, "4", 25, "15");
    (void)OrdLine(*writer, 6, "3", 10, "4.05", 3);
    const Int64 id = SaveOrder(*writer);
    ASSERT_NE(id, 0);
    EXPECT_EQ(writer->ID(), id);
    EXPECT_NE(writer->Journal(), 0) << "the journal the database gave";
    EXPECT_EQ(Read("select concat_ws('|', \"OrdCurCredit\", \"OrdCredit\", \"OrdCurDebit\", \"OrdCount\", \"OrdCur\", "
                   "\"OrdEqu\", \"OrdJournal\" = " +
                   std::to_string(writer->Journal()) + ") from \"Orders\" where \"OrdID\" = " + std::to_string(id)),
              "146.0500|547.6875|0.0000|2|2|3.75|t");
    // A sale's lines are stored with the sign turned: quantity 4 becomes -4 with 4 in credit and 0
    // in debit, and tax 15 becomes -15. The OtmTaxes rows repeat that negative sign.
    EXPECT_EQ(OrdLines(id, "\"OtmNumber\", \"OtmQnt\", \"OtmCredit\", \"OtmDebit\", \"OtmTax\", \"OtmMuniment\", "
                           "\"OtmIsAuto\""),
              "0|-4.0000|4.0000|0.0000|-15.0000|41|f;1|-3.0000|3.0000|0.0000|-4.0500|41|f");
    EXPECT_EQ(Read("select string_agg(concat_ws('|', \"OtxNumber\", \"OtxTax\", \"OtxTaxValue\"), ';' order by "
                   "\"OtxNumber\") from \"OtmTaxes\" where \"OtxMaster\" = " +
                   std::to_string(id)),
              "0|8|-15.0000;1|8|-4.0500");
    // An entry reads as pair number, account, signed amount in the order's currency and, in
    // brackets, the amount at the rate. Goods and taxes are booked as separate pairs: 100 + 27 =
    // 127 (x 3.75 = 476.25) and 15 + 4.05 = 19.05 (x 3.75 = 71.4375).
    EXPECT_EQ(OrdVoucher(kindRequest, id), "0:501+127.0000(476.2500) 0:510-127.0000(476.2500) "
                                           "1:501+19.0500(71.4375) 1:520-19.0500(71.4375)");

    // A voucher the database refuses takes the order and its lines with it.
    const std::string before = Sql("select count(*) from \"Orders\"") + "|" + Sql("select count(*) from \"OrdItems\"") +
                               "|" + Sql("select count(*) from \"Vouchers\"");
    Run("create function test_refuse_voucher() returns trigger language plpgsql as $$ begin raise exception "
        "'vouchers are closed'; end $$");
    // Installed only after the first save, because it raises on every insert into "Vouchers" and
    // would have refused that order's voucher too.
    Run("create trigger test_refuse_voucher before insert on \"Vouchers\" for each row execute function "
        "test_refuse_voucher()");
    std::unique_ptr<TOrdWriter> refused = OrdWriter(kindRequest);
    (void)OrdLine(*refused, 3, "1", 25, "3.75");
    EXPECT_THROW((void)SaveOrder(*refused), Exception);
    // Comparing counts catches a partial write: if the header and line were committed ahead of the
    // voucher, the first two counts would each be one higher than before.
    EXPECT_EQ(Sql("select count(*) from \"Orders\"") + "|" + Sql("select count(*) from \"OrdItems\"") + "|" +
                  Sql("select count(*) from \"Vouchers\""),
              before);
}

TEST_F(TordWriterTest, AutoLinesEmptyTextsQuotesJournalsAndReferencesAreStoredAsTheyAre) {
    std::unique_ptr<TOrdWriter> writer = OrdWriter(kindQuotation);
    // The note mixes a single quote, a backslash, double quotes and an SQL comment mark, so it
    // comes back unchanged only if the writer quotes it correctly.
    writer->SetNote("O'Hara \\ \"Trading\"; --");
    writer->SetRefID(12);
    EXPECT_EQ(writer->Journal(), 0);
    (void)OrdLine(*writer, 3, "2", 10, "0", 0, [](TBtmBand& vBand) {
        vBand.Barcode = "O'Hara\\٠١";
        vBand.Note = "ملاحظة 'x'";
        vBand.Factor = WriterMoney("1.25");
    });
    (void)OrdLine(*writer, 6, "1", 10, "0", 0, [](TBtmBand& vBand) {
        vBand.RefID = 77;
        vBand.Factor = WriterMoney("1.75");
    });
    (void)OrdLine(*writer, 4, "1", 5, "0", 0, [](TBtmBand& vBand) {
        // An automatic line is stored, but kept out of the sums. The credit is 2 x 10 + 1 x 10 =
        // 30 without its 5, and OtmSumFactor is 1.25 + 1.75 = 3 without its factor 5, though its
        // own row carries that 3 as well.
        vBand.Auto = true;
        vBand.Factor = Currency(5);
    });
    EXPECT_EQ(writer->AutoCount(), 1);
    const Int64 id = SaveOrder(*writer, false);
    ASSERT_NE(id, 0);
    EXPECT_NE(writer->Journal(), 0) << "a null journal comes back filled";
    EXPECT_EQ(Read("select concat_ws('|', \"OrdCount\", \"OrdCurCredit\", \"OrdRefID\", \"OrdNote\", \"OrdJournal\" = " +
                   std::to_string(writer->Journal()) + ", \"OrdWarehouse\", \"OrdBranch\" is null) from \"Orders\" "
                                                       "where \"OrdID\" = " +
                   std::to_string(id)),
              "2|30.0000|12|O'Hara \\ \"Trading\"; --|t|101|t")
        << "the automatic line is neither counted nor totalled";
    // A barcode or note left empty must arrive as null, not as an empty text; coalesce prints the
    // word null so that the two can be told apart.
    EXPECT_EQ(OrdLines(id, "\"OtmNumber\", \"OtmIsAuto\", \"OtmSumFactor\", coalesce(\"OtmBarcode\", 'null'), "
                           "coalesce(\"OtmNote\", 'null'), coalesce(\"OtmBatch\"::text, 'null'), "
                           "coalesce(\"OtmModel\"::text, 'null'), \"OtmElement\""),
              "0|f|3.0000|O'Hara\\٠١|ملاحظة 'x'|null|null|3;1|f|3.0000|null|null|null|null|6;"
              "2|t|3.0000|null|null|null|null|4");
    // A line's own reference survives the writer's; the writer's fills the others.
    EXPECT_EQ(OrdLines(id, "\"OtmRefID\""), "12;77;12");

    // A reference to an order of a 64-bit id is stored exact, in the header
    // and in the lines that take it; a line's own reference past 2^31 too.
    std::unique_ptr<TOrdWriter> far = OrdWriter(kindQuotation);
    far->SetRefID(cFarOrder);
    (void)OrdLine(*far, 3, "1", 10, "0");
    (void)OrdLine(*far, 6, "1", 10, "0", 0, [](TBtmBand& vBand) { vBand.RefID = 3000000000; });
    // The line holds the header's reference before any save, so a value cut to 32 bits in memory
    // would show here, apart from one cut on its way to the database.
    EXPECT_EQ(far->Items(0)->RefID, cFarOrder);
    const Int64 header = SaveOrder(*far, false);
    EXPECT_EQ(Read("select concat_ws('|', \"OrdRefID\", \"OrdCount\") from \"Orders\" where \"OrdID\" = " +
                   std::to_string(header)),
              std::to_string(cFarOrder) + "|2");
    EXPECT_EQ(OrdLines(header, "\"OtmRefID\""), std::to_string(cFarOrder) + ";3000000000");
}

TEST_F(TordWriterTest, ARewriteReplacesTheLinesWithTheirSideRowsAndStoresTheNewDiscount) {
    std::unique_ptr<TOrdWriter> first = OrdWriter(kindQuotation);
    first->SetDiscount(Currency(5));
    // The number OrdLine returns ties serials and descriptors to their line. The line between a
    // and b gets none, so the stored line numbers 0, 0 and 2 show that side rows follow their own
    // line and not a running count.
    const Integer a = OrdLine(*first, 3, "2", 10, "3");
    (void)OrdLine(*first, 4, "1", 10, "0");
    const Integer b = OrdLine(*first, 6, "1", 10, "1.5");
    first->SerBuffer().RegisterSerial(a, "S-1", 0);
    first->SerBuffer().RegisterSerial(a, "S-2", 0);
    first->SerBuffer().RegisterSerial(b, "S-3", 123);
    // The descriptor goes to "DscData", where the rows of order lines are found by the guid
    // 'OrdItems' and the order's id. The rewrite below must clear that table too, although its new
    // line registers no descriptor.
    first->DscBuffer().RegisterDescriptor(b, 1, TValue::From(std::string("أحمر")));
    const Int64 id = SaveOrder(*first, false);
    ASSERT_NE(id, 0);
    // Serials on lines 0, 0 and 2: indexes 0, 1 and 0, a serial id of 0 as null.
    EXPECT_EQ(Read("select string_agg(concat_ws('|', \"OtsNumber\", \"OtsIndex\", \"OtsSerial\", "
                   "coalesce(\"OtsSerialID\"::text, 'null')), ';' order by \"OtsNumber\", \"OtsIndex\") from "
                   "\"OtmSerials\" where \"OtsMaster\" = " +
                   std::to_string(id)),
              "0|0|S-1|null;0|1|S-2|null;2|0|S-3|123");
    EXPECT_EQ(Read("select count(*) from \"DscData\" where \"DscdGuid\" = 'OrdItems' and \"DscdID\" = " +
                   std::to_string(id)),
              "1");

    // Opened on the stored id, the writer starts with no lines of the first version: only what is
    // added here remains after the save, and the id stays the same.
    std::unique_ptr<TOrdWriter> second = OrdWriter(kindQuotation, id);
    second->SetDiscount(Currency(2));
    const Integer c = OrdLine(*second, 4, "1", 7, "1.05");
    second->SerBuffer().RegisterSerial(c, "S-9", 0);
    EXPECT_EQ(SaveOrder(*second, false), id);
    EXPECT_EQ(OrdLines(id, "\"OtmNumber\", \"OtmElement\""), "0|4");
    EXPECT_EQ(Read("select string_agg(\"OtsSerial\", ';') from \"OtmSerials\" where \"OtsMaster\" = " +
                   std::to_string(id)),
              "S-9");
    // One row of -1.05 is left; the first version's taxes of 3 and 1.5 would raise both the count
    // and the sum if they survived.
    EXPECT_EQ(Read("select concat_ws('|', count(*), sum(\"OtxTaxValue\")) from \"OtmTaxes\" where \"OtxMaster\" = " +
                   std::to_string(id)),
              "1|-1.0500");
    EXPECT_EQ(Read("select count(*) from \"DscData\" where \"DscdGuid\" = 'OrdItems' and \"DscdID\" = " +
                   std::to_string(id)),
              "0");
    // The credit 7 is the one line's 1 x 7; neither the discount of 2 nor the tax of 1.05 enters
    // it for this quotation.
    EXPECT_EQ(Read("select concat_ws('|', \"OrdDiscount\", \"OrdCount\", \"OrdCurCredit\") from \"Orders\" where "
                   "\"OrdID\" = " +
                   std::to_string(id)),
              "2.0000|1|7.0000");
}

TEST_F(TordWriterTest, TheRequestKindsBookTheirVouchersByTheirOptions) {
    // The request of kind 42, which a repeal then undoes.
    std::unique_ptr<TOrdWriter> request = OrdWriter(kindDebitCredit);
    (void)OrdLine(*request, 3, "4", 25, "15");
    (void)OrdLine(*request, 6, "3", 10, "4.05", 3);
    // Saved before the table runs, since the repeal case needs the id of a stored request whose
    // accounts it can swap.
    const Int64 requested = SaveOrder(*request);

    const struct {
        const char* Name;
        Integer Kind;
        const char* Qnt;
        double Price;
        const char* Tax;
        bool Refers;
        // In the rounding case 146.95 is booked in full, then a second pair adds the missing 0.05
        // to account 501, which ends at 147.00. The repeal case has the accounts 570 and 560 of
        // the request on opposite sides.
        const char* Voucher;
    } cases[] = {
        {"debit and credit accounts", kindDebitCredit, "1", 146.05, "0", false, "0:570+146.0500(146.0500) "
                                                                                 "0:560-146.0500(146.0500)"},
        {"the repeal's mirror, by the request's kind", kindRepeal, "1", 146.05, "0", true,
         "0:560+146.0500(146.0500) 0:570-146.0500(146.0500)"},
        {"no voucher", kindNoVoucher, "1", 146.05, "0", false, ""},
        {"a quotation", kindQuotation, "1", 146.05, "0", false, ""},
        {"a rounding of -0.05", kindRoundRequest, "1", 146.95, "0", false,
         "0:501+146.9500(146.9500) 0:510-146.9500(146.9500) 1:501+0.0500(0.0500) 1:531-0.0500(0.0500)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TOrdWriter> writer = OrdWriter(c.Kind);
        if (c.Refers) writer->SetRefID(requested);
        (void)OrdLine(*writer, 3, c.Qnt, c.Price, c.Tax);
        const Int64 id = SaveOrder(*writer);
        ASSERT_NE(id, 0);
        EXPECT_EQ(OrdVoucher(c.Kind, id), c.Voucher);
    }
    // The repeal books its own voucher under its own kind and id; the request's voucher must still
    // stand as first written.
    EXPECT_EQ(OrdVoucher(kindDebitCredit, requested), "0:570+146.0500(146.0500) 0:560-146.0500(146.0500)");
}

TEST_F(TordWriterTest, DeliveriesReturnsAndReceiptsBookTheirVouchersByTheirKinds) {
    // The requests the deliveries are made from; the second one is against entitlements.
    std::unique_ptr<TOrdWriter> plain = OrdWriter(kindRequest);
    (void)OrdLine(*plain, 3, "1", 10, "0");
    const Int64 request = SaveOrder(*plain, false);
    std::unique_ptr<TOrdWriter> entitled = OrdWriter(kindRequest);
    (void)OrdLine(*entitled, 4, "2", 10, "0");
    const Int64 entitlement = SaveOrder(*entitled, false);
    // Set directly on the stored row, and before the deliveries are written, because the delivery
    // case is given nothing of this order but its id.
    Run("update \"Orders\" set \"OrdUseEntitlement\" = true where \"OrdID\" = " + std::to_string(entitlement));

    const auto service = [](TBtmBand& vBand) {
        vBand.IsService = true;
        vBand.ElmAccount = 590;
        vBand.ElmDirection = 1;
        vBand.ElmClassID = 0;
    };
    // This case books cost, not price: 2 at 10 would be 20, but both pairs carry 12, or 6 a unit.
    // Account 511 is credited twice, once against 570 and once against 540.
    const auto perpetual = [](TBtmBand& vBand) { vBand.ElmClassID = 5; };
    const struct {
        const char* Name;
        Integer Kind;
        Int64 RefID;
        Integer Element;
        const char* Qnt;
        double Price;
        // May be empty, as for the returned sale, so OrdLine has to test it first: calling an
        // empty std::function throws.
        std::function<void(TBtmBand&)> Set;
        Integer Direction;
        const char* Voucher;
    } cases[] = {
        {"a delivered service and its expense split of 2.5 %", kindDeliver, request, 61, "1", 200, service, -1,
         "0:570+200.0000(200.0000) 0:590-200.0000(200.0000) 1:550+5.0000(5.0000) 1:551-5.0000(5.0000)"},
        {"a delivery against entitlements: the average cost and the perpetual cost", kindDeliver, entitlement, 4, "2",
         10, perpetual, -1,
         "0:570+12.0000(12.0000) 0:511-12.0000(12.0000) 0:540+12.0000(12.0000) 0:511-12.0000(12.0000)"},
        {"a returned sale", kindRetSale, 0, 3, "1", 100, {}, 1, "0:512+100.0000(100.0000) 0:501-100.0000(100.0000)"},
        {"a transfer receipt through both branches' current accounts", kindReceipt, 0, 3, "2", 10,
         [](TBtmBand&) {}, -1,
         "0:570@72+20.0000(20.0000) 0:560@72-20.0000(20.0000) 1:561@71+20.0000(20.0000) 1:511@71-20.0000(20.0000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TOrdWriter> writer = OrdWriter(c.Kind);
        writer->SetRefID(c.RefID);
        // Only the receipt moves goods between two branches, so it alone needs both ends. Its 2 x
        // 10 = 20 is booked as one pair in branch 72 and one in branch 71.
        if (c.Kind == kindReceipt) {
            writer->SetAccount(stctest::accTransfer);
            writer->SetBranch(71);
            writer->SetToBranch(72);
            writer->SetToWarehouse(102);
        }
        (void)OrdLine(*writer, c.Element, c.Qnt, c.Price, "0", 0, c.Set, c.Direction);
        const Int64 id = SaveOrder(*writer);
        ASSERT_NE(id, 0);
        EXPECT_EQ(OrdVoucher(c.Kind, id), c.Voucher);
    }
}

TEST_F(TordWriterTest, AQuotationSavedAgainDropsTheVoucherItHad) {
    std::unique_ptr<TOrdWriter> writer = OrdWriter(kindQuotation);
    (void)OrdLine(*writer, 3, "1", 10, "0");
    const Int64 id = SaveOrder(*writer, false);
    // A voucher the quotation was given earlier, as the voucher writer writes one.
    TkvcSQLTransaction& transaction = Transaction();
    // This voucher is written outside SaveOrder, so the test must start and commit the transaction
    // itself.
    transaction.Start();
    TVouWriter earlier;
    earlier.SetRefID(id);
    // Kind and order id together are what OrdVoucher looks a voucher up by, so both must match the
    // quotation for the planted voucher to count as its own.
    earlier.SetMuniment(kindQuotation);
    earlier.SetAccount(stctest::accCustomer);
    earlier.SetDate(stctest::WriterDay(5));
    earlier.SetCur(1);
    earlier.SetEqu(1);
    (void)earlier.RegisterBand(Currency(10), stctest::accCustomer, stctest::WriterDay(5), 0, 0, {}, {}, false);
    (void)earlier.RegisterBand(Currency(-10), stctest::accSales, stctest::WriterDay(5), 0, 0, {}, {}, false);
    (void)earlier.Write(transaction, 0);
    transaction.Commit();
    // Proves the voucher exists first; without this the checks after the second save would pass
    // even if nothing had been removed.
    ASSERT_NE(OrdVoucher(kindQuotation, id), "");

    std::unique_ptr<TOrdWriter> again = OrdWriter(kindQuotation, id);
    (void)OrdLine(*again, 3, "2", 10, "0");
    // Saved with vouchers on this time, so the writer reaches the voucher step and, as a quotation
    // books none, removes the old one.
    EXPECT_EQ(SaveOrder(*again), id);
    EXPECT_EQ(OrdVoucher(kindQuotation, id), "");
    // Counts by order id alone, so a voucher left under another kind would be found as well.
    EXPECT_EQ(Read("select count(*) from \"Vouchers\" where \"VouRefID\" = " + std::to_string(id)), "0");
}

TEST_F(TordWriterTest, ATransferPricesItsLinesAtCostFromSuccessiveLayersAndNoOtherKindDoes) {
    // Material 6 is costed from its layers: 5 at 4, then 5 at 6.
    Run("insert into \"Bills\" (\"BilID\", \"BilDate\") values (901, '2024-03-01'), (902, '2024-03-02')");
    // The unit cost of a layer is its total over its quantity, 20 / 5 = 4 and 30 / 5 = 6, and the
    // earlier date makes the first bill the first layer used.
    Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
        "\"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (901, 0, '2024-03-01', 101, "
        "6, 5, 0, 20, 0, 1), (902, 0, '2024-03-02', 101, 6, 5, 0, 30, 0, 1)");
    const struct {
        const char* Name;
        Integer Kind;
        // The first line takes 3 from the layer at 4. The second takes the 2 left there and 2 at
        // 6, so (8 + 12) / 4 = 5; a line priced without regard to the one before it would get (16
        // + 0) / 4 = 4. The quotation keeps the price of 10 it was given.
        double First, Second;
    } cases[] = {{"a transfer", ordtest::kindTransOut, 4, 5}, {"a quotation", kindQuotation, 10, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TOrdWriter> writer = OrdWriter(c.Kind);
        (void)OrdLine(*writer, 6, "3", 10, "0", 0, {}, 1);
        (void)OrdLine(*writer, 6, "4", 10, "0", 0, {}, 1);
        writer->LoadCostPrice();
        EXPECT_DOUBLE_EQ(writer->Items(0)->Price, c.First);
        EXPECT_DOUBLE_EQ(writer->Items(1)->Price, c.Second);
    }
}

} // namespace
