// The service bill writer on a firm database of the test PostgreSQL: how a
// bill is completed from its service, the row, expense lines and voucher it
// writes (read back with SQL), a rewrite, the refusals of a bill that would
// post to no account, and the agent's whole-bill write and bill payment.
#include "modules/services/srvClasses.h"
#include "modules/services/srvClassesWriter.h"
#include "modules/services/tests/srvFirmDatabase.h"

#include "modules/accounting/vqaClasses.h"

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

using vqetest::Exec;
using vqetest::Scalar;

Currency WrMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// An income (1) or expense (-1) service of these accounts and price.
TsrvInfo WrService(Integer vAccount, Integer vDirection, Integer vAccTax, const char* vPrice) {
    TsrvInfo info;
    info.ID = 31;
    info.Name = "صيانة";
    info.Account = vAccount;
    info.Direction = vDirection;
    info.AccTax = vAccTax;
    info.Price = WrMoney(vPrice);
    return info;
}

// A services firm logged in as its administrator, with riyal (base) and
// dollar at 3.75; customer 901, income 902, tax 903, expense accounts 904
// and 905; income service 31 at 25.0000 with tax account 903 and a split of
// two lines (904 -> 905 at 10 %, 905 -> the bill's account at 2.5 a unit);
// the service bill kind 41.
class TSrvWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create(srvtest::ServicesResourceFolder()));
        Admin = Firm.Connect();
        {
            std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), "
                     "(2, 'دولار', 3.75)");
        Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (901, 'شركة الأفق للتجارة'), "
                     "(902, 'إيرادات الصيانة'), (903, 'ضريبة القيمة المضافة'), (904, 'مصروف قطع الغيار'), "
                     "(905, 'مخزون قطع الغيار')");
        Exec(*Admin, "insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", "
                     "\"SrvAccTax\", \"SrvTaxRate\", \"SrvPrice\") values "
                     "(31, 'صيانة المكيفات المركزية', 902, 1, 903, 15, 25), "
                     "(32, 'خدمة بلا حساب', null, 1, null, 0, 40), (33, 'خدمة بلا اتجاه', 902, 0, 903, 0, 40)");
        Exec(*Admin, "insert into \"SrvAccExpense\" (\"SaceMaster\", \"SaceNumber\", \"SaceAccount\", "
                     "\"SaceAccBenefit\", \"SaceRate\", \"SaceValue\", \"SacePrice\") values "
                     "(31, 1, 904, 905, 10, 0, 0), (31, 2, 905, null, 0, 0, 2.5)");
        Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values "
                     "(41, 'فاتورة خدمة', 'srvBill')");
        RegisterAgents<TsrvAgent>("TsrvAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(session->Connect(vqetest::AdministratorParams(Firm)));
        Agent = session->Agents().Find<TsrvAgent>();
        ASSERT_NE(Agent, nullptr);
    }
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    // What this session wrote, seen from another connection.
    void Commit() {
        TkvcSQLTransaction* transaction = Agent->GetTransaction();
        if (transaction != nullptr && transaction->Active()) transaction->Commit();
    }
    // The voucher lines of bill vID as "account:debit/credit" in line order.
    std::string VoucherLines(Int64 vID) {
        return Sql("select coalesce(string_agg(concat(\"ItmAccount\", ':', \"ItmDebit\", '/', \"ItmCredit\"), ' ' "
                   "order by \"ItmNumber\"), '') from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = "
                   "i.\"ItmMaster\" where v.\"VouMuniment\" = 41 and v.\"VouRefID\" = " +
                   std::to_string(vID));
    }
    // A bill of kind 41 for customer 901 of service vService on 15 December 2026.
    static TSrvBillsRec Bill(Integer vService = 31) {
        TSrvBillsRec bill;
        bill.Muniment = 41;
        bill.Account = 901;
        bill.Service = vService;
        bill.Date = rtl::EncodeDate(2026, 12, 15);
        bill.Note = "صيانة الفرع الرئيسي";
        return bill;
    }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TsrvAgent* Agent = nullptr;
};

TEST_F(TSrvWriterTest, ABillIsCompletedFromItsServiceOnce) {
    TsrvData writer(31);
    ASSERT_EQ(writer.Count(), 2) << "the service's split";
    EXPECT_EQ(writer.Items(0)->Total(), Currency()) << "loaded lines carry no total";

    TSrvBillsRec bill = Bill();
    writer.FixupInfo(bill);
    EXPECT_EQ(bill.Qnt, WrMoney("1"));
    EXPECT_EQ(bill.Price, WrMoney("25"));
    EXPECT_EQ(bill.Total, WrMoney("25"));
    EXPECT_EQ(bill.Cur, 1) << "the base currency";
    EXPECT_EQ(bill.Equ, 1.0);
    EXPECT_EQ(bill.SrvAccount, 902);

    // Tax on the total before discount; a completed record is left alone.
    TSrvBillsRec priced = Bill();
    priced.Qnt = WrMoney("4");
    priced.Price = WrMoney("25");
    priced.DiscountRate = WrMoney("10");
    priced.TaxRate = WrMoney("15");
    writer.FixupInfo(priced);
    EXPECT_EQ(priced.Total, WrMoney("100"));
    EXPECT_EQ(priced.Discount, WrMoney("10"));
    EXPECT_EQ(priced.Tax, WrMoney("15"));
    priced.Qnt = WrMoney("8");
    writer.FixupInfo(priced);
    EXPECT_EQ(priced.Total, WrMoney("100")) << "completed once";

    // A bill's own discount and tax are kept, its rates unchanged.
    TSrvBillsRec own = Bill();
    own.Discount = WrMoney("3");
    own.DiscountRate = WrMoney("50");
    own.Tax = WrMoney("1.25");
    writer.FixupInfo(own);
    EXPECT_EQ(own.Discount, WrMoney("3"));
    EXPECT_EQ(own.DiscountRate, WrMoney("50"));
    EXPECT_EQ(own.Tax, WrMoney("1.25"));

    // The line total rule: value, else quantity x price, else rate of the pre-total.
    writer.RegisterExpenses(904, 0, WrMoney("5"), WrMoney("7"), WrMoney("3"), Currency(), "");
    writer.RegisterExpenses(904, 0, WrMoney("33.33335"), Currency(), Currency(), Currency(), "");
    writer.UpdateTotals(WrMoney("4"), WrMoney("100"));
    EXPECT_EQ(writer.Items(0)->Total(), WrMoney("10"));
    EXPECT_EQ(writer.Items(1)->Total(), WrMoney("10"));
    EXPECT_EQ(writer.Items(2)->Total(), WrMoney("7"));
    EXPECT_EQ(writer.Items(3)->Total(), WrMoney("33.3334")) << "rounded once to four decimals";
}

// Total 100, discount 10 %, tax 15 %: the row, the lines and the voucher, all
// read back; the voucher balances on the bill's account.
TEST_F(TSrvWriterTest, ABillIsWrittenWithItsLinesAndABalancedVoucher) {
    TsrvData writer(31);
    TSrvBillsRec bill = Bill();
    bill.Qnt = WrMoney("4");
    bill.DiscountRate = WrMoney("10");
    bill.TaxRate = WrMoney("15");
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
    edited.Qnt = WrMoney("2");
    edited.Price = WrMoney("25");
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
    writer.RegisterExpenses(0, 0, Currency(), WrMoney("8"), Currency(), WrMoney("8"), "بلا حساب");
    writer.RegisterExpenses(904, 905, Currency(), Currency(), Currency(), Currency(), "بلا مبلغ");
    writer.RegisterExpenses(0, 905, Currency(), WrMoney("6"), Currency(), WrMoney("6"), "حساب واحد");
    TSrvBillsRec bill = Bill();
    bill.Discount = WrMoney("25");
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
    bill.TaxRate = WrMoney("15");
    bill.Discount = WrMoney("10");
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
        bill.TaxRate = WrMoney(c.TaxRate);
        EXPECT_THROW(writer.WriteBill(bill, true), EprmException);
        EXPECT_EQ(bill.ID, 0);
    }
    TsrvData noTax(WrService(902, 1, 0, "100"));
    TSrvBillsRec taxed = Bill();
    taxed.TaxRate = WrMoney("15");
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
    bill.Qnt = WrMoney("4");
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
    TCustomMunimentItem* receipt = vqClasses::MunClasses()->CreateItem("DebitPayments", session->Muniments());
    ASSERT_NE(receipt, nullptr);
    receipt->SetName("سند قبض");
    receipt->Save();
    const Integer pay = receipt->ID();
    session->ReloadMuniments();
    const Int64 id = Agent->WriteSrvBill(Bill());
    const TSrvBillsRec bill = Agent->LookupsrvBill(id);
    const Int64 payment = Agent->WriteSrvPayment(id, pay, 900, rtl::EncodeDate(2026, 12, 20), WrMoney("28.75"));
    ASSERT_GT(payment, 0);
    EXPECT_EQ(Sql("select concat_ws('|', \"PayJournal\", \"PayRefID\", \"PayAccount\", \"PayAccMove\", \"PayValue\", "
                  "\"PayDate\"::date) from \"Payments\" where \"PayID\" = " +
                  std::to_string(payment)),
              std::to_string(bill.Journal) + "|" + std::to_string(id) + "|901|900|28.7500|2026-12-20")
        << "committed: read from another connection";
}

} // namespace
