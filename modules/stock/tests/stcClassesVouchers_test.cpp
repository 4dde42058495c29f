// The vouchers stock bills post, on a firm database of the test PostgreSQL:
// the lines each kind of bill makes (sales and purchases with their taxes,
// rounding, discount, commission, the perpetual cost of sales and returns,
// a service's expense split, a transfer between branches), a refusal where
// an account is missing, the rewrite of a bill's voucher in place and its
// delete, and an unbalanced voucher that leaves no part of the bill.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using stctest::TstcWriterFirmTest;
using stctest::WriterMoney;

// Posts bills through the writer in three ways: a table of cases rolled back one by one, a bill
// saved three times over, and a save that fails. Voucher lines read as face, account and signed
// amount, with + for a debit and - for a credit, as in "0:501+100 0:510-100".
class TstcVouchersTest : public TstcWriterFirmTest {
public:
    // A service line of service 60 worth vPrice, fixed up for vDirection.
    void Service(TBilWriter& vWriter, double vPrice, Integer vDirection) {
        // A quantity of 1 with a unit size of 1 makes the line worth exactly vPrice.
        TBtmBand band = TBtmBand::Create(60);
        band.Qnt = Currency(1);
        band.UntSize = 1;
        band.Price = vPrice;
        band.IsService = true;
        // The service brings its own account, so its sale is credited there, at 590, and not to a
        // material class's sales account.
        band.ElmAccount = stctest::accServices;
        band.ElmDirection = 1;
        band.ElmName = "صيانة";
        (void)band.Fixup(vDirection);
        vWriter.RegisterBand(band);
    }
};

// Fills, writes and posts one bill per row, then compares the voucher or the refusal with the
// expected text.
TEST_F(TstcVouchersTest, EachKindOfBillPostsItsLines) {
    using namespace stctest;
    struct TVouchersCase {
        const char* Name;
        Integer Kind;
        Integer Account;
        std::function<void(TBilWriter&)> Fill;
        std::string Expected; // the voucher's lines, or "!" and a part of the refusal
    };
    // Goods go to face 0, while tax, rounding and cost make pairs of their own at face 1, and
    // discount and commission at face 2. Material 4 costs 6 a unit, so 10 sold at 20 post 200 at
    // face 0 and 60 of cost at face 1.
    const TVouchersCase cases[] = {
        {"a sale of 100 and its tax of 15", kindSale, accCustomer,
         [&](TBilWriter& w) {
             // Line returns the line's number, which ties the tax registered next to that line.
             const Integer n = Line(w, 3, 4, "1", 100, "15", -1);
             // The last amount carries the direction: -15 for a sale, where the tax is credited to
             // 520, and +15 for the purchase below, where it is debited to 521.
             w.TaxBuffer().RegisterTax(n, 8, Currency(15), Currency(-15));
         },
         "0:501+100 0:510-100 1:501+15 1:520-15"},
        {"the same as a purchase", kindBuy, accSupplier,
         [&](TBilWriter& w) {
             const Integer n = Line(w, 3, 4, "1", 100, "15", 1);
             w.TaxBuffer().RegisterTax(n, 9, Currency(15), Currency(15));
         },
         "0:511+100 0:502-100 1:521+15 1:502-15"},
        {"99.97 rounded to whole units", kindRoundSale, accCustomer,
         [&](TBilWriter& w) { (void)Line(w, 3, 4, "1", 99.97, "0", -1); },
         "0:501+99.97 0:510-99.97 1:501+0.03 1:531-0.03"},
        {"a purchase's discount of 10", kindBuy, accSupplier,
         [&](TBilWriter& w) {
             // The discount does not lower the goods' lines. They stay at 100, and a pair of 10 at
             // face 2 takes the discount off the supplier's side.
             w.SetDiscount(Currency(10));
             (void)Line(w, 3, 4, "10", 10, "0", 1);
         },
         "0:511+100 0:502-100 2:502+10 2:530-10"},
        {"a commission of -5", kindSale, accCustomer,
         [&](TBilWriter& w) {
             w.SetAccDealer(accDealer);
             // The sign chooses the sides: -5 debits 533 and credits 532, and +5 in the next case
             // swaps them. The posted amount is 5 in both.
             w.SetCommission(Currency(-5));
             (void)Line(w, 3, 4, "1", 100, "0", -1);
         },
         "0:501+100 0:510-100 2:533+5 2:532-5"},
        {"a commission of +5", kindSale, accCustomer,
         [&](TBilWriter& w) {
             w.SetAccDealer(accDealer);
             w.SetCommission(Currency(5));
             (void)Line(w, 3, 4, "1", 100, "0", -1);
         },
         "0:501+100 0:510-100 2:532+5 2:533-5"},
        {"a sale kept in perpetual inventory costs its stock", kindSale, accCustomer,
         [&](TBilWriter& w) { (void)Line(w, 4, 5, "10", 20, "0", -1); }, "0:501+200 0:510-200 1:540+60 1:511-60"},
        {"its return puts the cost back", kindRetSale, accCustomer,
         [&](TBilWriter& w) { (void)Line(w, 4, 5, "10", 20, "0", 1); }, "0:512+200 0:501-200 1:511+60 1:540-60"},
        {"a return whose class got its account after the screen read the classes posts to it", kindRetSale,
         accCustomer,
         [&](TBilWriter& w) {
             // The loaded classes hold a null account while the database holds 512 again. Posting
             // to 512 shows that the save does not rely on the loaded copy. Without the Reload
             // between the two updates, the copy could still hold the account and the case would
             // prove nothing.
             Run("update \"MatClasses\" set \"MtcsAccRejectSale\" = null where \"MtcsID\" = 4");
             Classes->Reload(Transaction());
             Run("update \"MatClasses\" set \"MtcsAccRejectSale\" = 512 where \"MtcsID\" = 4");
             (void)Line(w, 3, 4, "1", 100, "0", 1);
         },
         "0:512+100 0:501-100"},
        {"a purchase makes no cost lines", kindBuy, accSupplier,
         [&](TBilWriter& w) { (void)Line(w, 4, 5, "10", 20, "0", 1); }, "0:511+200 0:502-200"},
        {"a service's expense split of 10 %", kindSale, accCustomer, [&](TBilWriter& w) { Service(w, 200, -1); },
         "0:501+200 0:590-200 1:550+20 1:551-20"},
        {"the same at a rate of 3.75", kindSale, accCustomer,
         [&](TBilWriter& w) {
             // This text shows amounts in the bill's currency, so the rate changes nothing in it:
             // 200, and 10 % of it as 20, read as they do at rate 1.
             w.SetCur(2);
             w.SetEqu(3.75);
             Service(w, 200, -1);
         },
         "0:501+200 0:590-200 1:550+20 1:551-20"},
        {"a transfer between branches", kindTrans, accTransfer,
         [&](TBilWriter& w) {
             w.SetBranch(71);
             w.SetToBranch(72);
             w.SetToWarehouse(102);
             (void)Line(w, 3, 4, "10", 5, "0", -1);
             // A copy of the sent line becomes the received one: the other warehouse, marked
             // automatic and fixed up for the opposite direction. The voucher still moves 50 and
             // not 100, so the twin adds no amount of its own.
             TBtmBand twin = *w.Items(0);
             twin.Warehouse = 102;
             twin.Auto = true;
             (void)twin.Fixup(1);
             w.RegisterBand(twin, false);
         },
         "0:570@72+50 0:560@72-50 1:561@71+50 1:511@71-50"},
        {"a production moves the consumed cost to what it made", kindProd, accTransfer,
         [&](TBilWriter& w) {
             (void)Line(w, 3, 4, "30", 10, "0", -1);
             (void)Line(w, 6, 4, "10", 10, "0", 1);
             (void)Line(w, 4, 5, "20", 10, "0", 1);
         },
         "0:581+300 0:570-300 1:570+300 2:580-300"},
        {"a material without an account refuses the save", kindSale, accCustomer,
         [&](TBilWriter& w) { (void)Line(w, 3, 0, "1", 100, "0", -1); },
         "!" + prmLangs::_("stocks->msgEmptyAccount") + " [1] مادة 3"},
        {"a tax without an account refuses the save", kindSale, accCustomer,
         [&](TBilWriter& w) {
             // The account is taken out of the row and, by the Reload, out of the loaded classes
             // too. Classes is shared by the cases and keeps the gap, so a case that posts tax 8
             // belongs before this one.
             Run("update \"MatTaxes\" set \"MtxAccount\" = null where \"MtxID\" = 8");
             Classes->Reload(Transaction());
             const Integer n = Line(w, 3, 4, "1", 100, "15", -1);
             w.TaxBuffer().RegisterTax(n, 8, Currency(15), Currency(-15));
         },
         "!" + prmLangs::_("stocks->msgEmptyAccount") + " [ضريبة القيمة المضافة]"},
    };
    for (const TVouchersCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TBilWriter> writer = Writer(c.Kind, c.Account);
        // Fill runs before the transaction starts, so a case that changes rows by itself has to
        // leave them fit for the cases after it.
        c.Fill(*writer);
        TkvcSQLTransaction& transaction = Transaction();
        transaction.Start();
        std::string got;
        try {
            const Int64 id = writer->Write(transaction);
            writer->WriteVoucher(transaction, id, *Classes, Expenses);
            // Read while the transaction is still open, as the rollback removes the voucher.
            got = Voucher(c.Kind, id);
        } catch (const Exception& e) {
            // Refusals and vouchers share one string, told apart by the leading "!".
            got = std::string("!") + e.what();
        }
        transaction.Rollback();
        EXPECT_EQ(got, c.Expected);
    }
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "0");
}

// Saves the same bill three times: new, with another quantity, and with no lines. The voucher is
// created, changed in place and then deleted.
TEST_F(TstcVouchersTest, ARewriteUpdatesTheBillsVoucherAndABillWithoutLinesDeletesIt) {
    std::unique_ptr<TBilWriter> first = Writer(stctest::kindSale, stctest::accCustomer);
    (void)Line(*first, 3, 4, "1", 100, "0", -1);
    const Int64 id = Save(*first);
    const std::string bill = std::to_string(id);
    // The voucher's own id is kept, because the second save has to be shown to reuse it.
    const std::string voucher = Sql("select \"VouID\" from \"Vouchers\" where \"VouRefID\" = " + bill);
    // A fatal check, since the id is spliced into the next statement and an empty one would break
    // it.
    ASSERT_NE(voucher, "");
    // The voucher carries the bill's journal, kind and the kind's name as its note.
    EXPECT_EQ(Sql("select concat_ws('|', \"VouMuniment\", \"VouJournal\" = " + std::to_string(first->Journal()) +
                  ", \"VouNote\") from \"Vouchers\" where \"VouID\" = " + voucher),
              "32|t|فاتورة مبيعات");

    std::unique_ptr<TBilWriter> second = Writer(stctest::kindSale, stctest::accCustomer, id);
    // The second writer is a new object for the same bill, so the first one's journal is handed to
    // it.
    second->SetJournal(first->Journal());
    (void)Line(*second, 3, 4, "2", 100, "0", -1);
    EXPECT_EQ(Save(*second), id);
    // The ids are joined into one text, so a second voucher beside the old one fails here just as
    // a replaced one does.
    EXPECT_EQ(Sql("select string_agg(\"VouID\"::text, ',') from \"Vouchers\" where \"VouRefID\" = " + bill), voucher);
    // The lines are replaced, not added to: 2 x 100 reads as 200, with nothing left of the earlier
    // 100.
    EXPECT_EQ(Voucher(stctest::kindSale, id), "0:501+200 0:510-200");

    // No line is registered on this writer. The save still returns the bill's id, but leaves
    // neither a voucher nor items under it.
    std::unique_ptr<TBilWriter> third = Writer(stctest::kindSale, stctest::accCustomer, id);
    EXPECT_EQ(Save(*third), id);
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouRefID\" = " + bill), "0");
    EXPECT_EQ(Sql("select count(*) from \"BilItems\" where \"BtmMaster\" = " + bill), "0");
}

// Makes the voucher fail after the bill has been given a line, a tax and a serial, then looks for
// remains in the tables of each step.
TEST_F(TstcVouchersTest, AnUnbalancedVoucherRaisesAndNoPartOfTheBillStays) {
    std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
    // A tax the line does not carry: the customer owes 100, the accounts get 115.
    const Integer n = Line(*writer, 3, 4, "1", 100, "0", -1);
    // The line was made with a tax of 0, so the customer's debit stays 100 while the credits are
    // 100 and 15.
    writer->TaxBuffer().RegisterTax(n, 8, Currency(15), Currency(-15));
    // The serial is there so that the check on BtmSerials below has something to catch.
    writer->SerBuffer().RegisterSerial(n, "S-1", 0);
    const std::string before = Sql("select count(*) from \"Bills\"");
    try {
        (void)Save(*writer);
        // Reached when Save does not raise. ADD_FAILURE records the failure and goes on, so the
        // checks below still run.
        ADD_FAILURE() << "an unbalanced voucher was written";
    } catch (const Exception& e) {
        // The message ends with the two sides of the voucher, debit first, written with four
        // decimals.
        EXPECT_EQ(std::string(e.what()), prmLangs::_("accounts->msgErrorUnbalanced") + " [100.0000] [115.0000]");
    }
    EXPECT_EQ(Sql("select count(*) from \"Bills\""), before);
    // Items of bill 900 are left out of the count, as they do not come from this test.
    EXPECT_EQ(Sql("select count(*) from \"BilItems\" where \"BtmMaster\" <> 900"), "0");
    EXPECT_EQ(Sql("select count(*) from \"BtmSerials\""), "0");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "0");
}
