// The service bill writer on a firm database of the test PostgreSQL: how a
// bill is completed from its service, the row, expense lines and voucher it
// writes (read back with SQL), a rewrite, the refusals of a bill that would
// post to no account, and the agent's whole-bill write and bill payment.
#include "modules/services/srvClasses.h"
#include "modules/services/srvClassesWriter.h"
#include "modules/services/tests/srvSessionFirm.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using srvtest::Money;
using vqetest::Exec;
using vqetest::Scalar;

// An income (1) or expense (-1) service of these accounts and price.
TsrvInfo WrService(Integer vAccount, Integer vDirection, Integer vAccTax, const char* vPrice) {
    TsrvInfo info;
    info.ID = 31;
    info.Name = "صيانة";
    info.Account = vAccount;
    info.Direction = vDirection;
    info.AccTax = vAccTax;
    info.Price = Money(vPrice);
    return info;
}

class TSrvWriterTest : public srvtest::TSrvSessionTest {};

TEST_F(TSrvWriterTest, ABillIsCompletedFromItsServiceOnce) {
    TsrvData writer(31);
    ASSERT_EQ(writer.Count(), 2) << "the service's split";
    EXPECT_EQ(writer.Items(0)->Total(), Currency()) << "loaded lines carry no total";

    TSrvBillsRec bill = Bill();
    writer.FixupInfo(bill);
    EXPECT_EQ(bill.Qnt, Money("1"));
    EXPECT_EQ(bill.Price, Money("25"));
    EXPECT_EQ(bill.Total, Money("25"));
    EXPECT_EQ(bill.Cur, 1) << "the base currency";
    EXPECT_EQ(bill.Equ, 1.0);
    EXPECT_EQ(bill.SrvAccount, 902);

    // Tax on the total before discount; a completed record is left alone.
    TSrvBillsRec priced = Bill();
    priced.Qnt = Money("4");
    priced.Price = Money("25");
    priced.DiscountRate = Money("10");
    priced.TaxRate = Money("15");
    writer.FixupInfo(priced);
    EXPECT_EQ(priced.Total, Money("100"));
    EXPECT_EQ(priced.Discount, Money("10"));
    EXPECT_EQ(priced.Tax, Money("15"));
    priced.Qnt = Money("8");
    writer.FixupInfo(priced);
    EXPECT_EQ(priced.Total, Money("100")) << "completed once";

    // A bill's own discount and tax are kept, its rates unchanged.
    TSrvBillsRec own = Bill();
    own.Discount = Money("3");
    own.DiscountRate = Money("50");
    own.Tax = Money("1.25");
    writer.FixupInfo(own);
    EXPECT_EQ(own.Discount, Money("3"));
    EXPECT_EQ(own.DiscountRate, Money("50"));
    EXPECT_EQ(own.Tax, Money("1.25"));

    // The line total rule: value, else quantity x price, else rate of the pre-total.
    writer.RegisterExpenses(904, 0, Money("5"), Money("7"), Money("3"), Currency(), "");
    writer.RegisterExpenses(904, 0, Money("33.33335"), Currency(), Currency(), Currency(), "");
    writer.UpdateTotals(Money("4"), Money("100"));
    EXPECT_EQ(writer.Items(0)->Total(), Money("10"));
    EXPECT_EQ(writer.Items(1)->Total(), Money("10"));
    EXPECT_EQ(writer.Items(2)->Total(), Money("7"));
    EXPECT_EQ(writer.Items(3)->Total(), Money("33.3334")) << "rounded once to four decimals";
}

// Total 100, discount 10 %, tax 15 %: the row, the lines and the voucher, all
// read back; the voucher balances on the bill's account.
TEST_F(TSrvWriterTest, ABillIsWrittenWithItsLinesAndABalancedVoucher) {
    TsrvData writer(31);
    TSrvBillsRec bill = Bill();
    bill.Qnt = Money("4");
    bill.DiscountRate = Money("10");
    bill.TaxRate = Money("15");
    bill.Journal = 0;
    writer.FixupInfo(bill);
    writer.UpdateTotals(bill.Qnt, bill.Total);
    const Int64 id = writer.WriteBill(bill, true);
    Commit();
    ASSERT_GT(id, 0);
    EXPECT_EQ(bill.ID, id);
    EXPECT_NE(bill.Journal, 0);
    EXPECT_EQ(Sql("select concat_ws('|', \"SbilService\", \"SbilSrvAccount\", \"SbilCur\", \"SbilQnt\", "
                  "\"SbilPrice\", \"SbilDiscount\", \"SbilAccTax\", \"SbilTax\", \"SbilPreTotal\", \"SbilTotal\", "
                  "\"SbilJournal\", \"SbilDate\"::date, \"SbilNote\") from \"SrvBills\" where \"SbilID\" = " +
                  std::to_string(id)),
              "31|902|1|4.0000|25.0000|10.0000|903|15.0000|100.0000|105.0000|" + std::to_string(bill.Journal) +
                  "|2026-12-15|صيانة الفرع الرئيسي");
    EXPECT_EQ(Sql("select string_agg(concat_ws(':', \"SlaeNumber\", \"SlaeAccount\", coalesce(\"SlaeAccBenefit\", 0), "
                  "\"SlaeTotal\"), ' ' order by \"SlaeNumber\") from \"SbilAccExpense\" where \"SlaeMaster\" = " +
                  std::to_string(id)),
              "0:904:905:10.0000 1:905:0:10.0000");
    EXPECT_EQ(VoucherLines(id), "901:90/0 902:0/90 901:15/0 903:0/15 "
                                "904:10/0 905:0/10 905:10/0 901:0/10");
    EXPECT_EQ(Sql("select string_agg(distinct \"ItmFace\"::text, ',') from \"VouItems\""), "0,1,2,3");

    // A rewrite keeps the journal and its voucher; the lines are replaced.
    const Int64 journal = bill.Journal;
    const std::string voucher = Sql("select \"VouID\" from \"Vouchers\" where \"VouRefID\" = " + std::to_string(id));
    TsrvData again(31);
    TSrvBillsRec edited = Agent->LookupsrvBill(id);
    edited.Qnt = Money("2");
    edited.Price = Money("25");
    edited.Discount = Currency();
    edited.Tax = Currency();
    edited.TaxRate = Currency();
    edited.DiscountRate = Currency();
    again.FixupInfo(edited);
    again.UpdateTotals(edited.Qnt, edited.Total);
    EXPECT_EQ(again.WriteBill(edited, true), id);
    Commit();
    EXPECT_EQ(edited.Journal, journal);
    EXPECT_EQ(Sql("select \"VouID\" from \"Vouchers\" where \"VouRefID\" = " + std::to_string(id)), voucher);
    EXPECT_EQ(VoucherLines(id), "901:50/0 902:0/50 904:5/0 905:0/5 "
                                "905:5/0 901:0/5");
    EXPECT_EQ(Sql("select count(*) from \"SbilAccExpense\" where \"SlaeMaster\" = " + std::to_string(id)), "2");
}

// A new bill's journal is filed under the journal it carried; a rewrite
// leaves the journal's parent alone.
TEST_F(TSrvWriterTest, ANewBillsJournalIsFiledUnderTheGivenParent) {
    Exec(*Admin, "insert into \"Journals\" (\"JurID\") values (7000000001)");
    TsrvData writer(31);
    TSrvBillsRec bill = Bill();
    bill.Journal = 7000000001LL;
    const Int64 id = writer.WriteBill(bill, true);
    Commit();
    EXPECT_EQ(Sql("select \"JurParent\" from \"Journals\" where \"JurID\" = " + std::to_string(bill.Journal)),
              "7000000001");
    Exec(*Admin, "update \"Journals\" set \"JurParent\" = null where \"JurID\" = " + std::to_string(bill.Journal));
    const std::string parent = "select coalesce(\"JurParent\"::text, 'none') from \"Journals\" where \"JurID\" = " +
                               std::to_string(bill.Journal);
    const std::string before = Sql(parent);
    ASSERT_NE(before, "7000000001");
    TsrvData again(31);
    TSrvBillsRec edited = Agent->LookupsrvBill(id);
    edited.Journal = 7000000001LL;
    (void)again.WriteBill(edited, true);
    Commit();
    EXPECT_EQ(edited.Journal, bill.Journal);
    EXPECT_EQ(Sql(parent), before) << "a rewrite leaves the parent alone";
}

// The main amount and the tax are posted only when not 0, an expense line
// only with an account and a total; one account given, the other side is the
// bill's account.
TEST_F(TSrvWriterTest, OnlyLinesWithAnAmountAndAnAccountArePosted) {
    TsrvData writer(WrService(902, 1, 903, "25"));
    writer.RegisterExpenses(0, 0, Currency(), Money("8"), Currency(), Money("8"), "بلا حساب");
    writer.RegisterExpenses(904, 905, Currency(), Currency(), Currency(), Currency(), "بلا مبلغ");
    writer.RegisterExpenses(0, 905, Currency(), Money("6"), Currency(), Money("6"), "حساب واحد");
    TSrvBillsRec bill = Bill();
    bill.Discount = Money("25");
    const Int64 id = writer.WriteBill(bill, true);
    Commit();
    EXPECT_EQ(VoucherLines(id), "901:6/0 905:0/6") << "total equal to discount: expenses only";
    EXPECT_EQ(Sql("select \"ItmNote\" from \"VouItems\" where \"ItmAccount\" = 905"), "حساب واحد");
}

// A foreign bill stores every amount in its own currency and posts the base.
TEST_F(TSrvWriterTest, AForeignBillKeepsItsCurrencyInEveryColumn) {
    TsrvData writer(WrService(902, -1, 903, "100"));
    TSrvBillsRec bill = Bill();
    bill.Cur = 2;
    bill.Equ = 3.75;
    bill.TaxRate = Money("15");
    bill.Discount = Money("10");
    const Int64 id = writer.WriteBill(bill, true);
    Commit();
    EXPECT_EQ(Sql("select concat_ws('|', \"SbilCur\", \"SbilEqu\", \"SbilDiscount\", \"SbilTax\", "
                  "\"SbilPreTotal\", \"SbilTotal\") from \"SrvBills\" where \"SbilID\" = " +
                  std::to_string(id)),
              "2|3.75|10.0000|15.0000|100.0000|105.0000");
    EXPECT_EQ(VoucherLines(id), "902:337.5/0 901:0/337.5 903:56.25/0 901:0/56.25")
        << "an expense service debits its account and the tax account";
}

// A bill that would post to no account is refused before anything is
// written; one that posts nothing needs no account.
TEST_F(TSrvWriterTest, ABillThatWouldPostToNoAccountIsRefused) {
    struct TCase {
        const char* Name;
        Integer Service;
        Integer Account;
        const char* TaxRate;
    };
    for (const TCase& c : {TCase{"no service account", 32, 901, "0"}, TCase{"no direction", 33, 901, "0"},
                           TCase{"no bill account", 31, 0, "0"}}) {
        SCOPED_TRACE(c.Name);
        TsrvData writer(c.Service);
        TSrvBillsRec bill = Bill(c.Service);
        bill.Account = c.Account;
        bill.TaxRate = Money(c.TaxRate);
        EXPECT_THROW(writer.WriteBill(bill, true), EprmException);
        EXPECT_EQ(bill.ID, 0);
    }
    TsrvData noTax(WrService(902, 1, 0, "100"));
    TSrvBillsRec taxed = Bill();
    taxed.TaxRate = Money("15");
    EXPECT_THROW(noTax.WriteBill(taxed, true), EprmException) << "a tax without a tax account";
    TkvcSQLTransaction* transaction = Agent->GetTransaction();
    if (transaction->Active()) transaction->Rollback();
    EXPECT_EQ(Sql("select count(*) from \"SrvBills\""), "0");

    // Without a voucher the row alone is written, whatever the accounts.
    TsrvData rowOnly(32);
    TSrvBillsRec bill = Bill(32);
    EXPECT_GT(rowOnly.WriteBill(bill, false), 0);
}

// The agent writes a whole bill in one transaction: the split's totals are
// worked out, so its pairs are posted; a voucher that fails rolls the bill
// back.
TEST_F(TSrvWriterTest, TheAgentWritesAWholeBillOrNothing) {
    TSrvBillsRec bill = Bill();
    bill.Qnt = Money("4");
    const Int64 id = Agent->WriteSrvBill(bill);
    ASSERT_GT(id, 0);
    EXPECT_EQ(bill.ID, 0) << "the caller's record is not changed";
    EXPECT_EQ(VoucherLines(id), "901:100/0 902:0/100 904:10/0 905:0/10 "
                                "905:10/0 901:0/10")
        << "committed: read from another connection";

    Exec(*Admin, "create function srv_refuse() returns trigger language plpgsql as $$ begin "
                 "raise exception 'refused'; end $$");
    Exec(*Admin, "create trigger srv_refuse before insert on \"VouItems\" for each row execute function srv_refuse()");
    EXPECT_ANY_THROW(Agent->WriteSrvBill(Bill()));
    EXPECT_EQ(Sql("select count(*) from \"SrvBills\""), "1") << "the second bill rolled back";
}

// A bill is paid through the payment writer: one payment on the bill's
// journal with the bill's account as beneficiary and the caller's cash
// account for a kind without one.
TEST_F(TSrvWriterTest, ABillIsPaidByAPaymentOnItsJournal) {
    Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (900, 'الصندوق')");
    TvqeSession* session = Agent->Session();
    TCustomMunimentItem* receipt = vqClasses::MunClasses()->CreateItem("CreditPayments", session->Muniments());
    ASSERT_NE(receipt, nullptr);
    receipt->SetName("سند قبض");
    receipt->Save();
    const Integer pay = receipt->ID();
    session->ReloadMuniments();
    const Int64 id = Agent->WriteSrvBill(Bill());
    const TSrvBillsRec bill = Agent->LookupsrvBill(id);
    const Int64 payment = Agent->WriteSrvPayment(id, pay, 900, rtl::EncodeDate(2026, 12, 20), Money("28.75"));
    ASSERT_GT(payment, 0);
    EXPECT_EQ(Sql("select concat_ws('|', \"PayJournal\", \"PayRefID\", \"PayAccount\", \"PayAccMove\", \"PayValue\", "
                  "\"PayDate\"::date) from \"Payments\" where \"PayID\" = " +
                  std::to_string(payment)),
              std::to_string(bill.Journal) + "|" + std::to_string(id) + "|901|900|28.7500|2026-12-20")
        << "committed: read from another connection";
}

// A receipt credits the customer and debits the cash: a bill of 115.0000
// paid in full leaves the customer at balance 0, read from the vouchers.
TEST_F(TSrvWriterTest, ABillPaidInFullByAReceiptLeavesTheCustomerAtBalanceZero) {
    Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (900, 'الصندوق')");
    Exec(*Admin, "insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", "
                 "\"SrvTaxRate\", \"SrvPrice\") values (34, 'فحص دوري', 902, 1, 0, 115)");
    TvqeSession* session = Agent->Session();
    TCustomMunimentItem* receipt = vqClasses::MunClasses()->CreateItem("CreditPayments", session->Muniments());
    ASSERT_NE(receipt, nullptr);
    receipt->SetName("سند قبض");
    receipt->Save();
    const Integer pay = receipt->ID();
    session->ReloadMuniments();
    const Int64 id = Agent->WriteSrvBill(Bill(34));
    ASSERT_GT(id, 0);
    EXPECT_EQ(Agent->LookupsrvBill(id).Total, Money("115"));
    ASSERT_GT(Agent->WriteSrvPayment(id, pay, 900, rtl::EncodeDate(2026, 12, 20), Money("115")), 0);
    const auto sums = [this](Integer vAccount) {
        return Sql("select concat_ws('|', sum(\"ItmCurDebit\"), sum(\"ItmCurCredit\"), "
                   "sum(\"ItmCurDebit\" - \"ItmCurCredit\")) from \"VouItems\" where \"ItmAccount\" = " +
                   std::to_string(vAccount));
    };
    EXPECT_EQ(sums(901), "115.0000|115.0000|0.0000") << "the customer owes nothing";
    EXPECT_EQ(sums(900), "115.0000|0.0000|115.0000") << "the cash took the payment";
    EXPECT_EQ(sums(902), "0.0000|115.0000|-115.0000") << "the service's income";
}

} // namespace
