// The bill writer on a firm database of the test PostgreSQL: the header and
// lines it stores (totals, base amounts at a rate, the bill discount's
// shares, texts exactly as given, the line count), a rewrite that replaces
// the lines and their side rows and keeps what the header keeps, the
// single-line form storing the same rows, and the pricing of lines at cost
// from the stock the database holds.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlRtti.h"

#include <gtest/gtest.h>

#include <string>

using stctest::TstcWriterFirmTest;
using stctest::WriterMoney;

namespace {

// The stored lines of bill vBill, one "|"-joined text per line.
std::string WriterLines(TstcWriterFirmTest& vTest, Int64 vBill, const std::string& vColumns) {
    // The column list is pasted into the query as it stands, so callers quote the names themselves
    // and may pass expressions such as char_length. concat_ws leaves out a null instead of
    // printing an empty field, so a null column shortens a line's text and shifts what follows it.
    // Sorting by BtmNumber fixes an order that SQL would otherwise leave open.
    return vTest.Read("select string_agg(concat_ws('|', " + vColumns +
                      "), ';' order by \"BtmNumber\") from "
                      "\"BilItems\" where \"BtmMaster\" = " +
                      std::to_string(vBill));
}

} // namespace

// Adds nothing to the shared firm fixture; the derived name groups these tests under a suite of
// their own.
class TstcWriterTest : public TstcWriterFirmTest {};

// The discount of 15 is split by line amount: 100 of 150 takes 10 and 50 of 150 takes 5. The
// shares go to BtmBilDiscount; the line totals and the header's 150 stay as they were before the
// discount, with the 15 kept apart in BilDiscount.
TEST_F(TstcWriterTest, APurchaseStoresItsTotalsAndSpreadsItsDiscountOverTheLines) {
    std::unique_ptr<TBilWriter> writer = Writer(stctest::kindBuy, stctest::accSupplier);
    writer->SetDiscount(Currency(15));
    (void)Line(*writer, 3, 4, "10", 10, "0", 1);
    (void)Line(*writer, 6, 4, "5", 10, "0", 1);
    const Int64 id = Save(*writer, false);
    // Stops the test when no bill was stored, since the queries below would look for rows of a
    // bill that does not exist.
    ASSERT_NE(id, 0);
    EXPECT_EQ(writer->ID(), id);
    EXPECT_NE(writer->Journal(), 0);
    // The journal is compared inside the query, so its generated number need not be known
    // beforehand; the boolean comes out of concat_ws as t.
    EXPECT_EQ(Read("select concat_ws('|', \"BilCurDebit\", \"BilCurCredit\", \"BilDebit\", \"BilDiscount\", "
                   "\"BilCount\", \"BilMuniment\", \"BilJournal\" = " +
                   std::to_string(writer->Journal()) + ") from \"Bills\" where \"BilID\" = " + std::to_string(id)),
              "150.0000|0.0000|150.0000|15.0000|2|31|t");
    // BtmDebit is a quantity here, the 10 and 5 units brought in; that it equals the discount
    // shares is a coincidence of the numbers.
    EXPECT_EQ(WriterLines(*this, id, "\"BtmNumber\", \"BtmCurTotal\", \"BtmBilDiscount\", \"BtmDebit\""),
              "0|100.0000|10.0000|10.0000;1|50.0000|5.0000|5.0000");
}

// The line of a sale is registered with sign -1. 2 at 5 plus 1.5 tax is stored as -11.5 in the
// bill's currency and, at 3.75, as -43.125 in base. BtmQnt keeps the 2 as entered, while BtmCredit
// holds 2 times the unit size 12, 24, without a sign.
TEST_F(TstcWriterTest, ASaleInAnotherCurrencyStoresNegativeLinesAndBaseAmounts) {
    std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
    writer->SetCur(2);
    writer->SetEqu(3.75);
    (void)Line(*writer, 3, 4, "2", 5, "1.5", -1, 12);
    const Int64 id = Save(*writer, false);
    EXPECT_EQ(WriterLines(*this, id,
                          "\"BtmQnt\", \"BtmCredit\", \"BtmDebit\", \"BtmTax\", \"BtmCurTotal\", \"BtmTotal\", "
                          "\"BtmEqu\", \"BtmCur\", \"BtmWarehouse\", \"BtmAccount\""),
              "-2.0000|24.0000|0.0000|-1.5000|-11.5000|-43.1250|3.75|2|101|501");
    // The header carries the same amounts as positive figures on its credit side: there the column
    // tells the direction, not the sign.
    EXPECT_EQ(Read("select concat_ws('|', \"BilCurCredit\", \"BilCredit\", \"BilEqu\") from \"Bills\" where "
                   "\"BilID\" = " +
                   std::to_string(id)),
              "11.5000|43.1250|3.75");
}

TEST_F(TstcWriterTest, TextsAreStoredAsGivenAndALineNoteKeeps255Characters) {
    std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
    // The quotes, the bracket and the dashes would end or alter a statement that had this text
    // pasted in unescaped, so reading it back unchanged shows it was handled as data.
    const std::string quoted = "O'Hara \"Trading\", 1); --";
    writer->SetNote(quoted);
    writer->SetDoc("\\x'; drop table \"Bills\"; --");
    writer->SetRefUID("{e5c1}");
    // The Arabic letter takes two bytes in UTF-8 and the x one, so these 300 characters are 450
    // bytes, and a cut by bytes would end elsewhere than a cut by characters.
    const std::string longNote = [] {
        std::string text;
        for (int i = 0; i < 300; ++i)
            text += i % 2 == 0 ? "ع" : "x";
        return text;
    }();
    // Built by hand to carry a barcode and a note. Fixup, with the sale's sign, comes after the
    // fields are set and before the writer takes the band.
    TBtmBand band = TBtmBand::Create(3);
    band.Qnt = Currency(1);
    band.UntSize = 1;
    band.Price = 3;
    band.Barcode = "O'Hara-٠١";
    band.Note = longNote;
    (void)band.Fixup(-1);
    writer->RegisterBand(band);
    const Int64 id = Save(*writer, false);
    EXPECT_EQ(Read("select concat_ws('|', \"BilNote\", \"BilDoc\", \"BilRefUID\") from \"Bills\" where \"BilID\" = " +
                   std::to_string(id)),
              quoted + "|\\x'; drop table \"Bills\"; --|{e5c1}");
    EXPECT_EQ(WriterLines(*this, id, "\"BtmBarcode\", char_length(\"BtmNote\")"), "O'Hara-٠١|255");
    // substr counts bytes: 255 characters are 127 pairs of 3 bytes and one more two-byte letter,
    // 127 * 3 + 2 = 383. The division must stay an integer one and come first.
    EXPECT_EQ(WriterLines(*this, id, "\"BtmNote\""), longNote.substr(0, 255 / 2 * 3 + 2));
}

// The Auto flag sets the third line apart: BilCount leaves it out and AutoCount takes it up, yet
// it is stored like the others, so the header says 2 while BilItems holds 3 rows. A writer without
// lines still returns an id and stores zeros in its header.
TEST_F(TstcWriterTest, AutoLinesAreNotCountedAndABillWithoutLinesWritesItsHeaderAlone) {
    std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
    (void)Line(*writer, 3, 4, "1", 10, "0", -1);
    (void)Line(*writer, 6, 4, "1", 10, "0", -1);
    TBtmBand automatic = TBtmBand::Create(3);
    automatic.Qnt = Currency(1);
    automatic.UntSize = 1;
    automatic.Auto = true;
    (void)automatic.Fixup(1);
    writer->RegisterBand(automatic);
    EXPECT_EQ(writer->BilCount(), 2);
    EXPECT_EQ(writer->AutoCount(), 1);
    const Int64 id = Save(*writer, false);
    EXPECT_EQ(Read("select \"BilCount\" from \"Bills\" where \"BilID\" = " + std::to_string(id)), "2");
    EXPECT_EQ(Read("select count(*) from \"BilItems\" where \"BtmMaster\" = " + std::to_string(id)), "3");

    std::unique_ptr<TBilWriter> empty = Writer(stctest::kindSale, stctest::accCustomer);
    const Int64 headerOnly = Save(*empty, false);
    ASSERT_NE(headerOnly, 0);
    EXPECT_EQ(Read("select count(*) from \"BilItems\" where \"BtmMaster\" = " + std::to_string(headerOnly)), "0");
    EXPECT_EQ(Read("select concat_ws('|', \"BilCount\", \"BilCurDebit\") from \"Bills\" where \"BilID\" = " +
                   std::to_string(headerOnly)),
              "0|0.0000");
}

// The first save leaves two lines with serials, taxes and a descriptor; the second writes one line
// under the same id. An old side row that survived would show in the aggregates below, for
// instance as "S-1,S-2,S-3" in place of "S-3".
TEST_F(TstcWriterTest, ARewriteReplacesTheLinesAndSideRowsAndStoresTheNewDiscount) {
    std::unique_ptr<TBilWriter> first = Writer(stctest::kindBuy, stctest::accSupplier);
    first->SetRefID(77);
    first->SetDiscount(Currency(5));
    // Line hands back the number of the line it registered, and the serial, tax and descriptor
    // buffers are keyed by it; a wrong number would hang a side row on another line.
    const Integer a = Line(*first, 3, 4, "2", 10, "3", 1);
    const Integer b = Line(*first, 6, 4, "1", 10, "1.5", 1);
    first->SerBuffer().RegisterSerial(a, "S-1", 0);
    first->SerBuffer().RegisterSerial(b, "S-2", 0);
    first->TaxBuffer().RegisterTax(a, 9, Currency(15), Currency(3));
    first->TaxBuffer().RegisterTax(b, 9, Currency(15), WriterMoney("1.5"));
    first->DscBuffer().RegisterDescriptor(a, 1, TValue::From(std::string("أحمر")));
    const Int64 id = Save(*first);
    // Journal and voucher are read before the rewrite, because afterwards a row kept could not be
    // told from one deleted and created again.
    const std::string journal = Read("select \"BilJournal\" from \"Bills\" where \"BilID\" = " + std::to_string(id));
    const std::string voucher = Read("select \"VouID\" from \"Vouchers\" where \"VouRefID\" = " + std::to_string(id));
    ASSERT_NE(voucher, "");

    // The id passed here makes the save a rewrite. No reference is set on this writer, so the 77
    // read back below comes from the stored header.
    std::unique_ptr<TBilWriter> second = Writer(stctest::kindBuy, stctest::accSupplier, id);
    second->SetDiscount(Currency(2));
    second->SetNote("تعديل");
    const Integer c = Line(*second, 3, 4, "4", 10, "6", 1);
    second->SerBuffer().RegisterSerial(c, "S-3", 0);
    second->TaxBuffer().RegisterTax(c, 9, Currency(15), Currency(6));
    EXPECT_EQ(Save(*second), id);
    const std::string bill = std::to_string(id);
    // The discount lowers what the line is taxed on: 15 % of 38.
    EXPECT_EQ(WriterLines(*this, id, "\"BtmNumber\", \"BtmCurTotal\", \"BtmBilDiscount\""), "0|45.7000|2.0000");
    EXPECT_EQ(Read("select string_agg(\"BtsSerial\", ',') from \"BtmSerials\" where \"BtsMaster\" = " + bill), "S-3");
    // The tax was registered as 6, 15 % of 40, and is stored as 5.7, so the tax rows are
    // recomputed along with the line. The line's total is 40 + 5.7 = 45.7, without the discount
    // share of 2 taken off.
    EXPECT_EQ(Read("select string_agg(\"BtxTaxValue\"::text, ',') from \"BtmTaxes\" where \"BtxMaster\" = " + bill),
              "5.7000");
    // The second writer registers no descriptor, so the old one has to go even with nothing to
    // take its place.
    EXPECT_EQ(Read("select count(*) from \"DscData\" where \"DscdGuid\" = 'BilItems' and \"DscdID\" = " + bill), "0");
    // The header keeps its journal, kind and reference and takes the new discount and note.
    EXPECT_EQ(Read("select concat_ws('|', \"BilJournal\", \"BilMuniment\", \"BilRefID\", \"BilDiscount\", "
                   "\"BilNote\", \"BilCurDebit\") from \"Bills\" where \"BilID\" = " +
                   bill),
              journal + "|31|77|2.0000|تعديل|45.7000");
    // One voucher, rewritten in place.
    EXPECT_EQ(Read("select string_agg(\"VouID\"::text, ',') from \"Vouchers\" where \"VouRefID\" = " + bill), voucher);
}

// A new bill with a discount of its own: whether its lines come taxed on
// their amounts before the discount or already on what is left after their
// shares, the bill stores the same header totals, lines and tax rows, the
// taxes on the amounts after the shares, its header written once (one audit,
// of its insert).
TEST_F(TstcWriterTest, ADiscountedBillStoresTheSameRowsWhetherItsLinesComeTaxedBeforeOrAfterTheirShares) {
    struct TCase {
        const char* Name;
        const char* TaxA;
        const char* TaxB;
    };
    // The lines are 20 and 10, so the discount of 5 falls on them as 3.3333 and 1.6667. Before it,
    // 15 % gives 3 and 1.5; after it, 15 % of 16.6667 and 8.3333 gives 2.5 and 1.25.
    const TCase cases[] = {
        {"taxed before the discount", "3", "1.5"},
        {"taxed after the discount", "2.5", "1.25"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
        // On this sale the discount goes in negative, like the line amounts, and its shares are
        // stored negative too.
        writer->SetDiscount(Currency(-5));
        writer->SetNote("خصم الفاتورة على البنود");
        const Integer a = Line(*writer, 3, 4, "2", 10, c.TaxA, -1);
        const Integer b = Line(*writer, 6, 4, "1", 10, c.TaxB, -1);
        // Line gets the tax unsigned with the sign -1 beside it; RegisterTax is given no sign, so
        // the value is negated here to agree with the line.
        writer->TaxBuffer().RegisterTax(a, 9, Currency(15), -WriterMoney(c.TaxA));
        writer->TaxBuffer().RegisterTax(b, 9, Currency(15), -WriterMoney(c.TaxB));
        const Int64 id = Save(*writer, false);
        ASSERT_NE(id, 0);
        const std::string bill = std::to_string(id);
        // Header, lines and tax rows are joined so that both cases are held against one expected
        // text. In it 20 + 2.5 = 22.5 and 10 + 1.25 = 11.25 add up to the header's 33.75.
        const std::string rows =
            Read("select concat_ws('|', \"BilCurDebit\", \"BilCurCredit\", \"BilCredit\", \"BilDiscount\", "
                 "\"BilCount\", \"BilNote\") from \"Bills\" where \"BilID\" = " +
                 bill) +
            " / " + WriterLines(*this, id, "\"BtmNumber\", \"BtmCurTotal\", \"BtmBilDiscount\", \"BtmTax\"") + " / " +
            Read("select string_agg(concat_ws('|', \"BtxNumber\", \"BtxTaxValue\"), ';' order by \"BtxNumber\") "
                 "from \"BtmTaxes\" where \"BtxMaster\" = " +
                 bill);
        EXPECT_EQ(rows, "0.0000|33.7500|33.7500|-5.0000|2|خصم الفاتورة على البنود / "
                        "0|-22.5000|-3.3333|-2.5000;1|-11.2500|-1.6667|-1.2500 / 0|-2.5000;1|-1.2500");
        // Lists the header's audits in the order of their ids with the total each recorded, so the
        // exact text catches an additional write as well as a first write with a wrong total.
        EXPECT_EQ(Read("select string_agg(d.\"AdtAction\" || ' ' || (a.\"AcadData\" ->> 'BilCurCredit'), ', ' order by "
                       "d.\"AdtID\") from \"Audits\" d join "
                       "\"AccAudits\" a on a.\"AcadID\" = d.\"AdtID\" where a.\"AcadTable\" = 'Bills' and "
                       "d.\"AdtKey\" = '" +
                       bill + "'"),
                  "I 33.7500");
    }
}

// One writer stores header and lines together; the other posts its lines through PostBands2 under
// a header stored by a third. The same lambda fills both, so a difference in the rows comes from
// the path taken.
TEST_F(TstcWriterTest, TheSingleLineFormStoresTheSameRows) {
    const auto fill = [&](TBilWriter& vWriter) {
        // These figures leave fractions to round: 3 times 10.125 is 30.375, and 3.3333 does not
        // divide evenly over the lines. A path rounding at another step could store other digits.
        vWriter.SetDiscount(WriterMoney("3.3333"));
        (void)Line(vWriter, 3, 4, "3", 10.125, "4.2", 1);
        TBtmBand service = TBtmBand::Create(60);
        service.Qnt = Currency(1);
        service.UntSize = 1;
        service.Price = 20;
        service.IsService = true;
        service.Barcode = "O'Hara";
        service.Note = "صيانة دورية";
        service.Factor = Currency(2);
        service.DiscountRate = 2.5;
        // Agrees with the rate above: 2.5 % of the price 20 is 0.5.
        service.Discount = 0.5;
        (void)service.Fixup(1);
        vWriter.RegisterBand(service);
        vWriter.SerBuffer().RegisterSerial(0, "S-9", 0);
    };
    std::unique_ptr<TBilWriter> bulk = Writer(stctest::kindBuy, stctest::accSupplier);
    fill(*bulk);
    const Int64 one = Save(*bulk, false);
    std::unique_ptr<TBilWriter> single = Writer(stctest::kindBuy, stctest::accSupplier);
    fill(*single);
    TkvcSQLTransaction& transaction = Transaction();
    transaction.Start();
    // The header alone, then the lines one by one.
    std::unique_ptr<TBilWriter> header = Writer(stctest::kindBuy, stctest::accSupplier);
    const Int64 two = header->Write(transaction);
    // Must precede PostBands2: this writer has saved no header of its own, and its lines need the
    // id of the bill they belong to.
    single->SetID(two);
    single->PostBands2(transaction);
    transaction.Commit();
    // BtmMaster is left out, since the two bills necessarily differ in it.
    const std::string columns =
        "\"BtmNumber\", \"BtmFace\", \"BtmMuniment\", \"BtmDate\", \"BtmWarehouse\", \"BtmAccount\", \"BtmQnt\", "
        "\"BtmDebit\", \"BtmPrice\", \"BtmTaxRate\", \"BtmTax\", \"BtmDiscount\", \"BtmCurTotal\", \"BtmTotal\", "
        "\"BtmBarcode\", \"BtmNote\", \"BtmIsService\", \"BtmIsAuto\", \"BtmBilDiscount\", \"BtmFactor\", "
        "\"BtmSumFactor\", \"BtmElement\"";
    const std::string rows = WriterLines(*this, one, columns);
    EXPECT_EQ(rows.find("|true|"), rows.rfind("|true|")) << rows;
    EXPECT_EQ(WriterLines(*this, two, columns), rows);
    EXPECT_EQ(Read("select count(*) from \"BtmSerials\" where \"BtsMaster\" = " + std::to_string(two)), "1");
}

// The 30 units are worth 300, so one costs 10. The price of 1 given on the first line is replaced:
// its total becomes -300, not -30. The produced lines come in at price 0 and share the 300 by
// quantity, 10 of 30 taking 100 and 20 of 30 taking 200.
TEST_F(TstcWriterTest, LinesArePricedAtTheCostTheDatabaseHolds) {
    // Production consuming all 30 units of material 3 (300) into 10 and 20 units.
    std::unique_ptr<TBilWriter> writer = Writer(stctest::kindProd, 0);
    // A rate of 0 counts as 1.
    writer->SetEqu(0);
    (void)Line(*writer, 3, 4, "30", 1, "0", -1);
    (void)Line(*writer, 6, 4, "10", 0, "0", 1);
    (void)Line(*writer, 4, 5, "20", 0, "0", 1);
    TkvcSQLTransaction& transaction = Transaction();
    transaction.Start();
    writer->LoadCostPrice();
    transaction.Commit();
    EXPECT_EQ(rtl::CurrToStr(writer->Items(0)->CurTotal()), "-300");
    EXPECT_EQ(rtl::CurrToStr(writer->Items(1)->CurTotal()), "100");
    EXPECT_EQ(rtl::CurrToStr(writer->Items(2)->CurTotal()), "200");
    EXPECT_EQ(writer->InCurTotal(), Currency(300));
    EXPECT_EQ(writer->OutCurTotal(), Currency(300));
    // Three lines are registered but the count is 2, as many as the lines produced, so BilCount
    // must not be used as the number of lines.
    EXPECT_EQ(writer->BilCount(), 2);
    const TBalance totals = writer->GetBandsCurTotal();
    EXPECT_EQ(totals.Debit, Currency(300));
    EXPECT_EQ(totals.Credit, Currency());

    // Work factors 1 and 2 share the cost 100 and 200.
    writer->Items(1)->Factor = Currency(1);
    writer->Items(2)->Factor = Currency(2);
    // With both quantities at 10, a split by quantity alone would give 150 each; the factors 1 and
    // 2 turn it into 100 and 200.
    writer->Items(2)->Qnt = Currency(10);
    writer->ProdLoComplete();
    EXPECT_EQ(rtl::CurrToStr(writer->Items(1)->CurTotal()), "100");
    EXPECT_EQ(rtl::CurrToStr(writer->Items(2)->CurTotal()), "200");
}

TEST_F(TstcWriterTest, TheWriterKnowsItsKindAndClasses) {
    std::unique_ptr<TBilWriter> writer = Writer(stctest::kindTrans, stctest::accTransfer);
    ASSERT_NE(writer->BilMunItem(), nullptr);
    EXPECT_EQ(writer->BilMunItem()->Guid(), "TransBill");
    EXPECT_EQ(writer->MunAccMaterial(), stctest::accStock);
    writer->SetAccMaterial(stctest::accRaw);
    // The account set on the writer takes precedence over the stock account its kind supplied
    // before.
    EXPECT_EQ(writer->MunAccMaterial(), stctest::accRaw);
    EXPECT_EQ(writer->MunAccRaw(), 0);
    (void)Line(*writer, 3, 4, "1", 1, "0", -1);
    (void)Line(*writer, 4, 5, "1", 1, "0", -1);
    (void)Line(*writer, 6, 4, "1", 1, "0", -1);
    (void)Line(*writer, 60, 0, "1", 1, "0", -1);
    // The lines have classes 4, 5, 4 and 0: the repeated 4 is listed once and the 0 is left out.
    EXPECT_EQ(writer->EnumMatClasses(), (std::vector<Integer>{4, 5}));
    EXPECT_EQ(writer->TaxesNote(12), prmLangs::_("stocks->msgTaxes") + " [مناقلة - 12]");
    // Numbers run in registration order, the writer's header stamped on each line.
    EXPECT_EQ(writer->Items(3)->Number, 3);
    EXPECT_EQ(writer->Items(3)->Account, stctest::accTransfer);
    EXPECT_EQ(writer->Items(3)->Warehouse, 101);
    // Clear drops the id together with the lines; an id left behind would tie what is registered
    // next to the old bill.
    writer->Clear();
    EXPECT_EQ(writer->Count(), 0);
    EXPECT_EQ(writer->ID(), 0);
    // A writer can be made for a kind the firm does not have, so callers must be ready for a null
    // kind item.
    EXPECT_EQ(Writer(99, 0)->BilMunItem(), nullptr);
}
