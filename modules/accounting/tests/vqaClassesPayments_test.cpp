// Payment writing on a firm database of the test PostgreSQL with the
// accounting schema: the payment row and its voucher's faces (main,
// inter-branch, broker, commission), held vouchers, rewrites in place and
// deletion at 0, the kind's branch, operation payments, account processes
// and memberships.
#include "modules/accounting/kinds/vqaClassesPayments.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/tests/vqaTestSession.h"

#include "framework/database/PGScriptor.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using vqatest::Money;

// Accounts 21 cash, 22 customer, 23 income, 24 broker, 25 commission, 26 and
// 27 the current accounts of branches 1 and 2 (branch 3 has none);
// currencies 1 base, 2 at 3.75; kinds 13 receipts (direction 1), 14
// payments out (-1), 40 operation payments; operations 1 (direction 0) and
// 2 (direction 2), each one item 21 -> 22.
class TvqaPaymentsTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        // The base may skip the test in its SetUp, and that leaves only the base's function. The
        // inserts must not follow then.
        if (IsSkipped()) return;
        Exec("delete from \"Currencies\"");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
             "\"CurEqu\") values (1, 'ريال', 'SAR', 'هللة', 2, 1), (2, 'دولار', 'USD', 'سنت', 2, 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (21, 'الصندوق'), (22, 'العميل'), "
             "(23, 'الإيراد'), (24, 'الوسيط'), (25, 'العمولة'), (26, 'جاري الفرع الأول'), (27, 'جاري الفرع الثاني')");
        // The current account of a branch is the account that other branches post against. Branch
        // 3 has none, which gives the tests a transfer that cannot be posted.
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"BrnAccCurrent\") values (1, 'الرياض', 26), "
             "(2, 'جدة', 27), (3, 'الدمام', null)");
        // The counters start at 0, and every new journal of a kind takes the next number. The
        // tests of numbering set the counter to 41 first, so that numbers running on from it can
        // be told from ones starting at 1.
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\") values "
             "(13, 'سند قبض', 0, 'DebitPayments'), (14, 'سند صرف', 0, 'CreditPayments'), "
             "(40, 'دفعة عملية', 0, 'AcopPayments')");
        Exec("insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopDirection\", \"AcopIsBook\") values "
             "(1, 'تحصيل', 0, false), (2, 'سداد', 2, false)");
        Exec("insert into \"AcopItems\" (\"AcptmMaster\", \"AcptmNumber\", \"AcptmAccount\", \"AcptmAccBenefit\", "
             "\"AcptmRate\", \"AcptmValue\") values (1, 0, 21, 22, 0, 0), (2, 0, 21, 22, 0, 0)");
    }

    // This is the base record that the tests change field by field. Its rate of 3.75 turns a value
    // of 1000 into 3750 in the base currency.
    TPaymentInfo Receipt(const char* vValue) {
        TPaymentInfo info = TPaymentInfo::Create(13);
        // This account is stored as PayAccount and the next one as PayAccMove. A receipt debits
        // this account and credits the moving one, and a payment out does the reverse.
        info.AccBenefit = 21;
        info.AccMove = 22;
        info.Date = rtl::EncodeDate(2024, 6, 1);
        info.Cur = 2;
        info.Equ = 3.75;
        info.Value = Money(vValue);
        info.Doc = "إيصال 7";
        return info;
    }
    // The voucher's lines: "face:account branch curDebit/curCredit debit/credit".
    std::string Lines(Int64 vVoucher) {
        // The casts fix four decimals, so the expected texts do not depend on how an amount is
        // stored. A line without a branch shows a dash, as a null would otherwise blank out the
        // whole line.
        return Sql("select string_agg(\"ItmFace\" || ':' || \"ItmAccount\" || ' ' || coalesce(\"ItmBranch\"::text, "
                   "'-') || ' ' || \"ItmCurDebit\"::numeric(19,4) || '/' || \"ItmCurCredit\"::numeric(19,4) || ' ' "
                   "|| \"ItmDebit\"::numeric(19,4) || '/' || \"ItmCredit\"::numeric(19,4), ', ' order by "
                   "\"ItmNumber\") from \"VouItems\" where \"ItmMaster\" = " +
                   std::to_string(vVoucher));
    }
    Int64 VoucherOf(Int64 vPayment, Integer vKind = 13) {
        // A voucher is found by its kind and the payment it refers to. The result is 0 once no
        // such voucher exists, which the deletion test relies on.
        return vqaClasses::VouExistsID(*Session->Transaction(), vKind, vPayment);
    }
};

TEST_F(TvqaPaymentsTest, AReceiptIsOneRowAndOneBalancedFace) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    Int64 id = 0;
    Int64 journal = 0;
    // The last two arguments hand back the ids of the payment and of its journal.
    vqaClasses::WritePayment(*agent, Receipt("1000"), id, journal);
    ASSERT_NE(id, 0);
    EXPECT_NE(journal, 0) << "the database gives the journal";
    // The debit is in the base currency, 1000 at 3.75, while PayValue stays in the payment's own
    // currency.
    EXPECT_EQ(Sql("select concat_ws('|', \"PayMuniment\", \"PayAccount\", \"PayAccMove\", \"PayCur\", \"PayEqu\", "
                  "\"PayValue\"::numeric(19,4), \"PayDebit\"::numeric(19,4), \"PayCredit\"::numeric(19,4), \"PayDoc\", "
                  "\"PayJournal\") from \"Payments\" where \"PayID\" = " +
                  std::to_string(id)),
              "13|21|22|2|3.75|1000.0000|3750.0000|0.0000|إيصال 7|" + std::to_string(journal));
    const Int64 voucher = VoucherOf(id);
    ASSERT_NE(voucher, 0);
    // Both lines belong to face 0 and cancel each other out in the currency as well as in the base
    // currency.
    EXPECT_EQ(Lines(voucher), "0:21 - 1000.0000/0.0000 3750.0000/0.0000, 0:22 - 0.0000/1000.0000 0.0000/3750.0000");
    // concat_ws writes a boolean as f or t, while the operator || used in other queries writes
    // false or true. The expected texts differ for that reason.
    EXPECT_EQ(Sql("select concat_ws('|', \"VouJournal\", \"VouRefID\", \"VouIsHold\") from \"Vouchers\" where "
                  "\"VouID\" = " + std::to_string(voucher)),
              std::to_string(journal) + "|" + std::to_string(id) + "|f");

    TPaymentInfo out = Receipt("1000");
    // The same record becomes a payment out through its kind. Currency 0 and rate 0 stand for the
    // base currency, so 1000 remains 1000.
    out.Mun = 14;
    out.Cur = 0;
    out.Equ = 0;
    const Int64 paid = vqaClasses::WritePayment(*agent, out);
    EXPECT_EQ(Sql("select \"PayDebit\"::numeric(19,2) || '/' || \"PayCredit\"::numeric(19,2) || ' ' || \"PayCur\" "
                  "from \"Payments\" where \"PayID\" = " + std::to_string(paid)),
              "0.00/1000.00 1")
        << "a payment out is a credit, in the base currency by default";
    EXPECT_EQ(Lines(VoucherOf(paid, 14)), "0:22 - 1000.0000/0.0000 1000.0000/0.0000, 0:21 - 0.0000/1000.0000 "
                                          "0.0000/1000.0000")
        << "the moved account is debited";

    // Both variables still hold the ids of the first payment, so the zeros show that they are
    // overwritten. The count at the end proves that the first payment itself was not deleted.
    vqaClasses::WritePayment(*agent, Receipt("0"), id, journal);
    EXPECT_EQ(id, 0) << "a value of 0 writes nothing";
    EXPECT_EQ(journal, 0);
    TPaymentInfo unknown = Receipt("5");
    // Kind 40 exists but holds operation payments. The call answers with 0 and does not throw.
    unknown.Mun = 40;
    EXPECT_EQ(vqaClasses::WritePayment(*agent, unknown), 0) << "not a payment kind";
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "2");
}

// A payment whose moving account (the cash box) or account is not set would
// post one side of its voucher only. It is refused, in the user's language
// and naming its kind, and leaves nothing written; a rewrite of a stored
// payment that lost an account leaves the stored voucher as it was.
TEST_F(TvqaPaymentsTest, APaymentWithoutEitherAccountIsRefusedInTheUsersLanguageAndWritesNothing) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // A good payment is stored first, so the refusals can also be tried as rewrites of something
    // that exists.
    const Int64 stored = vqaClasses::WritePayment(*agent, Receipt("1000"));
    ASSERT_NE(stored, 0);
    // One text holds the counts of all three tables, so a single comparison shows whether a row
    // was added to or lost from any of them.
    const std::string counts = "select (select count(*) from \"Payments\") || ' ' || (select count(*) from "
                               "\"Vouchers\") || ' ' || (select count(*) from \"VouItems\")";
    const std::string before = Sql(counts);
    const std::string storedLines = Lines(VoucherOf(stored));
    struct TCase {
        const char* Name;
        Integer AccMove, AccBenefit;
        const char *Language, *Message;
    } const cases[] = {
        {"no moving account", 0, 21, "Arabic",
         "لا يمكن حفظ الدفعة \"سند قبض\": لم يحدد حساب الحركة (الصندوق)، حدده في حسابات نوع الدفع أو نوع الفاتورة"},
        {"no moving account", 0, 21, "English",
         "Cannot save the payment \"سند قبض\": it has no moving account (the cash box); choose one among the "
         "accounts of the payment kind or of the bill kind"},
        {"no account", 22, 0, "Arabic", "لا يمكن حفظ الدفعة \"سند قبض\": لم يحدد حسابها"},
        {"no account", 22, 0, "English", "Cannot save the payment \"سند قبض\": it has no account"},
        {"neither", 0, 0, "English",
         "Cannot save the payment \"سند قبض\": it has no moving account (the cash box); choose one among the "
         "accounts of the payment kind or of the bill kind"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + ", " + c.Language);
        // The language holds for one round of the loop, as the object is destroyed at the end of
        // it.
        const vqatest::TClientLanguage language(c.Language);
        TPaymentInfo info = Receipt("27.37");
        info.AccMove = c.AccMove;
        info.AccBenefit = c.AccBenefit;
        // This turns a write into text: the message of the refusal, or the word written when
        // nothing was thrown. Exceptions of other types are not caught and fail the test.
        const auto refusal = [&](const std::function<void()>& vWrite) {
            try {
                vWrite();
            } catch (const EprmException& error) {
                return std::string(error.what());
            }
            return std::string("written");
        };
        EXPECT_EQ(refusal([&] { (void)vqaClasses::WritePayment(*agent, info); }), c.Message);
        // The rewrite goes straight to the voucher and past the payment row, so the check of the
        // accounts must hold on this path too.
        EXPECT_EQ(refusal([&] { (void)vqaClasses::WritePayVoucher(*agent, stored, 0, info); }), c.Message)
            << "the stored payment rewritten without the account";
        EXPECT_EQ(Sql(counts), before) << "nothing written";
        EXPECT_EQ(Lines(VoucherOf(stored)), storedLines) << "the stored voucher as it was";
    }
}

TEST_F(TvqaPaymentsTest, FacesForBranchesBrokerAndCommission) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // This is the object the agent works with, so a broker set on it changes what the next
    // WritePayment does. That is why it is set in each round and cleared after the loop.
    TPaymentMuniment* kind = vqaClasses::FindPayMuniment(*agent, 13);
    ASSERT_NE(kind, nullptr);
    struct TCase {
        const char* Name;
        Integer Branch, ToBranch, Commission, Broker, Income;
        double CommissionRate, CutRate;
        const char* Lines;
    } const cases[] = {
        {"between branches", 1, 2, 0, 0, 0, 0, 0,
         "0:21 1 1000.0000/0.0000 3750.0000/0.0000, 0:27 1 0.0000/1000.0000 0.0000/3750.0000, "
         "1:26 2 1000.0000/0.0000 3750.0000/0.0000, 1:22 2 0.0000/1000.0000 0.0000/3750.0000"},
        {"one branch", 1, 1, 0, 0, 0, 0, 0,
         "0:21 1 1000.0000/0.0000 3750.0000/0.0000, 0:22 1 0.0000/1000.0000 0.0000/3750.0000"},
        {"commission", 0, 0, 25, 0, 0, 2.5, 0,
         "0:21 - 1000.0000/0.0000 3750.0000/0.0000, 0:22 - 0.0000/1000.0000 0.0000/3750.0000, "
         "1:22 - 25.0000/0.0000 93.7500/0.0000, 1:25 - 0.0000/25.0000 0.0000/93.7500"},
        {"a rate without a commission account", 0, 0, 0, 0, 0, 2.5, 0,
         "0:21 - 1000.0000/0.0000 3750.0000/0.0000, 0:22 - 0.0000/1000.0000 0.0000/3750.0000"},
        {"broker and commission", 0, 0, 25, 24, 23, 2.5, 2.5,
         "0:21 - 1000.0000/0.0000 3750.0000/0.0000, 0:22 - 0.0000/1000.0000 0.0000/3750.0000, "
         "1:23 - 951.2195/0.0000 3567.0731/0.0000, 1:24 - 0.0000/951.2195 0.0000/3567.0731, "
         "2:22 - 25.0000/0.0000 93.7500/0.0000, 2:25 - 0.0000/25.0000 0.0000/93.7500"},
        {"a broker kind without an income account", 0, 0, 0, 24, 0, 0, 2.5,
         "0:21 - 1000.0000/0.0000 3750.0000/0.0000, 0:22 - 0.0000/1000.0000 0.0000/3750.0000"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A broker of 0 also clears the one left by an earlier case.
        kind->SetAccBroker(c.Broker);
        TPaymentInfo info = Receipt("1000");
        info.Branch = c.Branch;
        info.ToBranch = c.ToBranch;
        info.AccCommission = c.Commission;
        info.AccIncome = c.Income;
        info.CommissionRate = c.CommissionRate;
        info.CutRate = c.CutRate;
        // Each round stores a new payment, so the voucher found by its id is the one of this case.
        const Int64 id = vqaClasses::WritePayment(*agent, info);
        ASSERT_NE(id, 0);
        EXPECT_EQ(Lines(VoucherOf(id)), c.Lines);
    }
    // The broker must be gone before the next check, which is about the branches alone.
    kind->SetAccBroker(0);

    // The receiving branch 3 has no current account, so the counterpart of the line in branch 1
    // cannot be posted.
    TPaymentInfo noAccount = Receipt("10");
    noAccount.Branch = 1;
    noAccount.ToBranch = 3;
    const std::string before = Sql("select count(*) from \"Vouchers\"");
    try {
        (void)vqaClasses::WritePayment(*agent, noAccount);
        // Reaching this line means that nothing was thrown, which the catch below could not
        // notice.
        ADD_FAILURE() << "a branch without a current account was posted";
    } catch (const EprmException& error) {
        EXPECT_NE(std::string(error.what()).find("branch 3 has no current account"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), before);
}

// A new payment and its voucher are one statement: a voucher the database
// refuses (its broker line's account does not exist) takes the payment and
// its journal along, though the caller opened no transaction around them.
TEST_F(TvqaPaymentsTest, APaymentWhoseVoucherTheDatabaseRefusesIsNotStoredEither) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TPaymentMuniment* kind = vqaClasses::FindPayMuniment(*agent, 13);
    ASSERT_NE(kind, nullptr);
    // A stored payment makes the counts start above 0, so a clean-up that removed too much would
    // show as well.
    const Int64 kept = vqaClasses::WritePayment(*agent, Receipt("10"));
    ASSERT_NE(kept, 0);
    // The journals are counted along with the others, as a journal left without its payment would
    // be the trace of a half-undone write.
    const auto counts = [&] {
        return Sql("select (select count(*) from \"Payments\") || '/' || (select count(*) from \"Vouchers\") || '/' "
                   "|| (select count(*) from \"Journals\")");
    };
    const std::string before = counts();
    // Account 98 does not exist. The kind accepts it in memory, and the database is the one to
    // refuse the line.
    kind->SetAccBroker(98);
    TPaymentInfo info = Receipt("1000");
    // The income account is needed for this test: without it the broker's face is left out,
    // account 98 would not be written and nothing would fail.
    info.AccIncome = 23;
    info.CutRate = 2.5;
    EXPECT_ANY_THROW((void)vqaClasses::WritePayment(*agent, info));
    kind->SetAccBroker(0);
    EXPECT_EQ(counts(), before);
    // A further payment through the same agent shows that the refused statement left the session
    // usable and not inside an aborted transaction.
    const Int64 next = vqaClasses::WritePayment(*agent, Receipt("20"));
    ASSERT_NE(next, 0) << "the next payment after a refused one";
    EXPECT_EQ(Lines(VoucherOf(next)), "0:21 - 20.0000/0.0000 75.0000/0.0000, 0:22 - 0.0000/20.0000 0.0000/75.0000");
    // The payment and its voucher must name the same journal, though the refused write came
    // between them and the payment before.
    EXPECT_EQ(Sql("select \"VouJournal\" = (select \"PayJournal\" from \"Payments\" where \"PayID\" = " +
                  std::to_string(next) + ") from \"Vouchers\" where \"VouID\" = " + std::to_string(VoucherOf(next))),
              "t");
}

TEST_F(TvqaPaymentsTest, TheKindsBranchHeldVouchersRewritesAndDeletion) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TPaymentMuniment* kind = vqaClasses::FindPayMuniment(*agent, 13);
    ASSERT_NE(kind, nullptr);
    // The kind's branch is set on the agent's object and takes part in the record's answers right
    // away.
    kind->SetBranch(2);
    TPaymentInfo info = Receipt("300");
    info.Branch = 1;
    EXPECT_EQ(info.PayBranch(), 2) << "the kind's branch wins";
    // ToBranch is still 0 here, so the record falls back to its own branch 1 and would post a
    // transfer from 2 to 1. Setting ToBranch to 2 below makes both sides equal.
    EXPECT_EQ(info.PayToBranch(), 1) << "the record's own branch before the kind's";
    info.ToBranch = 2;
    info.DueDate = rtl::EncodeDate(2024, 7, 1);
    Int64 id = 0;
    Int64 journal = 0;
    vqaClasses::WritePayment(*agent, info, id, journal);
    const Int64 voucher = VoucherOf(id);
    ASSERT_NE(voucher, 0);
    // The operator || writes the boolean as true here, not as t.
    EXPECT_EQ(Sql("select \"VouIsHold\" || ' ' || \"VouBranch\" from \"Vouchers\" where \"VouID\" = " +
                  std::to_string(voucher)),
              "true 2")
        << "a due date holds the voucher; branch 2 to branch 2 is no transfer";
    EXPECT_EQ(Sql("select \"PayBranch\" || ' ' || \"PayToBranch\" from \"Payments\" where \"PayID\" = " +
                  std::to_string(id)),
              "2 2");
    // The branch is cleared before the rewrite. Otherwise the lines would carry branch 2 again and
    // the dash expected below would not appear.
    kind->SetBranch(0);

    info.Branch = 0;
    info.ToBranch = 0;
    info.Value = Money("450.5");
    // The voucher's id stays the same while its lines are replaced: 450.5 at 3.75 gives 1689.375
    // in the base currency.
    EXPECT_EQ(vqaClasses::WritePayVoucher(*agent, id, journal, info), voucher) << "rewritten in place";
    EXPECT_EQ(Lines(voucher), "0:21 - 450.5000/0.0000 1689.3750/0.0000, 0:22 - 0.0000/450.5000 0.0000/1689.3750");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "1");
    // A default amount is 0. For a stored voucher that means deletion, and the lines must go with
    // it.
    info.Value = Currency();
    EXPECT_EQ(vqaClasses::WritePayVoucher(*agent, id, journal, info), 0);
    EXPECT_EQ(VoucherOf(id), 0) << "a value of 0 deletes the voucher";
    EXPECT_EQ(Sql("select count(*) from \"VouItems\""), "0");
}

TEST_F(TvqaPaymentsTest, OperationPaymentsProcessesAndMemberships) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    const TDateTime day = rtl::EncodeDate(2024, 6, 2);
    // The leading 0 asks for a new row. Operation 1 stores its 100 at 3.75 as a debit of 375.
    const Int64 debit =
        vqaClasses::WriteAcopPayment(*agent, 0, 40, 23, 1, 0, 0, 0, day, 2, 3.75, Money("100"), "ع-1", "");
    // Currency 0 and rate 0 again stand for the base currency, so the 100 stays 100. Apart from
    // that and its number, it is the operation that differs from the call above.
    const Int64 credit =
        vqaClasses::WriteAcopPayment(*agent, 0, 40, 23, 2, 0, 0, 0, day, 0, 0, Money("100"), "ع-2", "");
    ASSERT_NE(debit, 0);
    ASSERT_NE(credit, 0);
    const auto row = [&](Int64 vID) {
        return Sql("select concat_ws('|', \"AppyMuniment\", \"AppyOperation\", \"AppyCur\", \"AppyDebit\"::numeric(19,2), "
                   "\"AppyCredit\"::numeric(19,2)) from \"AcopPayments\" where \"AppyID\" = " +
                   std::to_string(vID));
    };
    EXPECT_EQ(row(debit), "40|1|2|375.00|0.00");
    EXPECT_EQ(row(credit), "40|2|1|0.00|100.00") << "direction 2 stores a credit";
    EXPECT_NE(VoucherOf(debit, 40), 0);
    // The id given in place of 0 selects the row to change and is returned. The amount and the
    // currency both change, so an unchanged row could not pass.
    EXPECT_EQ(vqaClasses::WriteAcopPayment(*agent, debit, 40, 23, 1, 0, 0, 0, day, 1, 1, Money("50"), "", ""), debit);
    EXPECT_EQ(row(debit), "40|1|1|50.00|0.00") << "updated in place";
    // Operation 77 does not exist. Like the amount of 0 in the next call, this gives 0 as the id
    // and no exception.
    EXPECT_EQ(vqaClasses::WriteAcopPayment(*agent, 0, 40, 23, 77, 0, 0, 0, day, 0, 0, Money("5"), "", ""), 0);
    EXPECT_EQ(vqaClasses::WriteAcopPayment(*agent, 0, 40, 23, 1, 0, 0, 0, day, 0, 0, Currency(), "", ""), 0);

    const Int64 process = vqaClasses::WriteAccProc(*agent, 0, 22, 1, 1, day, Money("10"), Currency(), "م", "");
    ASSERT_NE(process, 0);
    // The same process is written again with branch 0, a new amount and a note.
    EXPECT_EQ(vqaClasses::WriteAccProc(*agent, process, 22, 0, 1, day, Money("12"), Currency(), "م", "ب"), process);
    // concat_ws leaves nulls out together with their separator. The branch is therefore missing
    // between the account and the amount, and a stored 0 would have shown as a fourth part.
    EXPECT_EQ(Sql("select concat_ws('|', \"AcpsAccount\", \"AcpsBranch\", \"AcpsDebit\"::numeric(19,2), \"AcpsNote\") "
                  "from \"AccProcs\""),
              "22|12.00|ب")
        << "a branch of 0 is written as null";

    TAccMembershipsRec membership;
    membership.Account = 22;
    membership.PntDebit = Money("5");
    membership.Note = "نقاط";
    // The record's id is still unset, so this inserts a row. The id kept here turns the next call
    // into an update.
    membership.ID = vqaClasses::WriteAccMembership(*agent, membership);
    ASSERT_NE(membership.ID, 0);
    // The update changes the account and the credit. Only the credit arrives in the row, and the
    // debit of 5 from the first write stays.
    membership.Account = 21;
    membership.PntCredit = Money("2");
    EXPECT_EQ(vqaClasses::WriteAccMembership(*agent, membership), membership.ID);
    EXPECT_EQ(Sql("select concat_ws('|', \"AcmpAccount\", \"AcmpPntDebit\"::numeric(19,2), "
                  "\"AcmpPntCredit\"::numeric(19,2)) from \"AccMemberships\""),
              "22|5.00|2.00")
        << "the account of a membership stays";
}

} // namespace

namespace {

// Every stored value of the payments, their journals, vouchers and lines in
// the order of the payments, the ids left out and their links told as
// true or false.
const char* const kStoredPayments =
        "select string_agg(concat_ws(' | ', (to_jsonb(p) - '{PayID,PayJournal,PayCreateDate,PaySession}'::text[])::text, "
        "(select concat_ws(',', j.\"JurMuniment\", j.\"JurMunNumber\", j.\"JurDate\", j.\"JurRefID\" = p.\"PayID\") "
        "from \"Journals\" j where j.\"JurID\" = p.\"PayJournal\"), "
        "(select (to_jsonb(v) - '{VouID,VouJournal,VouRefID,VouCreateDate,VouSession}'::text[])::text || "
        "(v.\"VouJournal\" = p.\"PayJournal\")::text from \"Vouchers\" v where v.\"VouMuniment\" = p.\"PayMuniment\" "
        "and v.\"VouRefID\" = p.\"PayID\"), "
        "(select string_agg((to_jsonb(i) - '{ItmMaster,ItmJournal}'::text[])::text || (i.\"ItmJournal\" = "
        "p.\"PayJournal\")::text, '; ' order by i.\"ItmNumber\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" "
        "= i.\"ItmMaster\" where v.\"VouMuniment\" = p.\"PayMuniment\" and v.\"VouRefID\" = p.\"PayID\")), E'\\n' "
        "order by p.\"PayID\") from \"Payments\" p";

} // namespace

// Payments written together store what each written alone stores: the same
// payments, journals numbered alike from each kind's counter (left where
// the payments alone leave it), vouchers and lines, for every face of a
// voucher; a payment written under a journal of its own keeps it; a value of
// 0 and a kind that is no payment kind give 0 in their place.
TEST_F(TvqaPaymentsTest, PaymentsWrittenTogetherStoreWhatEachWrittenAloneStores) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TPaymentMuniment* kind = vqaClasses::FindPayMuniment(*agent, 13);
    ASSERT_NE(kind, nullptr);
    // The broker alone adds no face. It takes effect in the one payment below that also has an
    // income account and a cut rate.
    kind->SetAccBroker(24);
    std::vector<TPaymentInfo> infos;
    // Each payment starts as the same receipt and is then changed by its function. The position in
    // the list matters, as later checks refer to the entries by index.
    const auto add = [&](const char* vValue, const std::function<void(TPaymentInfo&)>& vSet) {
        TPaymentInfo info = Receipt(vValue);
        vSet(info);
        infos.push_back(info);
    };
    add("1000", [](TPaymentInfo&) {});
    add("0", [](TPaymentInfo&) {});
    // The note holds quotes, a backslash, brackets and Arabic letters, so a text that was escaped
    // differently when many are written in one go would be stored differently.
    add("2500.1234", [](TPaymentInfo& v) {
        v.Branch = 1;
        v.ToBranch = 2;
        v.Note = "[INV-2026-7]: دفعة \"عاجلة\" \\ مقدمة";
    });
    // This entry covers commission and broker faces on a very large amount, where a calculation
    // with less precision would change the last decimals. It also has a document text of 300
    // characters.
    add("99999999999.9999", [](TPaymentInfo& v) {
        v.AccCommission = 25;
        v.AccIncome = 23;
        v.CommissionRate = 2.5;
        v.CutRate = 2.5;
        v.Doc = std::string(300, 'x');
    });
    // Kind 40 is no payment kind, so this entry must keep its place in the result with the id 0.
    add("5", [](TPaymentInfo& v) { v.Mun = 40; });
    // This one brings another kind with its own counter, the default currency, a time of day, a
    // held voucher and a group id.
    add("75.5", [](TPaymentInfo& v) {
        v.Mun = 14;
        v.Cur = 0;
        v.Equ = 0;
        v.Date = rtl::EncodeDate(2024, 6, 2) + rtl::EncodeTime(13, 45, 10, 0);
        v.DueDate = rtl::EncodeDate(2024, 7, 1);
        v.GroupGuid = "0cc175b9c0f1b6a831c399e269772661";
    });
    // The journal is given, so this entry takes no number from the kind's counter. The row with
    // this id is inserted by the clean-up below.
    add("12.75", [](TPaymentInfo& v) { v.Jur = 7000000001; });
    add("3000000000.5", [](TPaymentInfo& v) { v.Date = rtl::EncodeDate(2024, 6, 3); });
    // Both ways of writing must start from the same state. The rows go in the order lines,
    // vouchers, payments, journals, so that those that refer to others are deleted first.
    const auto clear = [&] {
        for (const char* table : {"VouItems", "Vouchers", "Payments", "Journals"})
            Exec(std::string("delete from \"") + table + "\"");
        // Kind 13 starts at 41 and the others at 0, so numbering that ignored the stored counter
        // would show.
        Exec("update \"Muniments\" set \"MunNumber\" = case \"MunID\" when 13 then 41 else 0 end");
        Exec("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurDate\", \"JurMunNumber\") values "
             "(7000000001, 13, '2024-05-30', 7)");
    };
    // The counters are part of the comparison: equal payments with a counter left at another
    // number would give the next document a wrong one.
    const auto stored = [&] {
        return Sql(kStoredPayments) + "\n" +
               Sql("select string_agg(\"MunID\" || '=' || \"MunNumber\", ',' order by \"MunID\") from \"Muniments\"");
    };
    clear();
    // These ids cannot be compared with those of the second run, as deleting rows does not set the
    // sequences back. The stored text leaves the ids out for the same reason.
    std::vector<Int64> alone;
    for (const TPaymentInfo& info : infos)
        alone.push_back(vqaClasses::WritePayment(*agent, info));
    const std::string expected = stored();
    // Five payments of kind 13 are stored, and four of them need a new journal, so the counter
    // goes from 41 to 45. This guards against comparing two results that are equal but empty.
    ASSERT_NE(expected.find("13=45"), std::string::npos) << expected;
    clear();
    const std::vector<Int64> together = vqaClasses::WritePayments(*agent, infos);
    ASSERT_EQ(together.size(), infos.size());
    // The results can be matched only by being 0 or not, entry by entry.
    for (size_t i = 0; i < infos.size(); ++i)
        EXPECT_EQ(together[i] == 0, alone[i] == 0) << i;
    EXPECT_EQ(together[1], 0);
    EXPECT_EQ(together[4], 0);
    // The payments get rising ids in the order of the list, and the numbering query below sorts by
    // them.
    EXPECT_LT(together[0], together[2]);
    EXPECT_LT(together[2], together[7]);
    // Eight entries less the one of value 0 and the one of kind 40.
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "6");
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(Sql("select \"PayJournal\" || ' ' || \"PayMunNumber\" from \"Payments\" where \"PayID\" = " +
                  std::to_string(together[6])),
              "7000000001 7")
        << "a payment under a journal of its own keeps it and shows its number";
    // The join also asks that the journal refers back to the payment. That leaves out the payment
    // under the journal given beforehand and lists the four with new journals.
    EXPECT_EQ(Sql("select string_agg(p.\"PayMunNumber\" || '/' || j.\"JurMunNumber\", ',' order by p.\"PayID\") from "
                  "\"Payments\" p join \"Journals\" j on j.\"JurID\" = p.\"PayJournal\" and j.\"JurRefID\" = "
                  "p.\"PayID\" where p.\"PayMuniment\" = 13"),
              "42/42,43/43,44/44,45/45")
        << "the kind's new journals numbered on from its counter in the payments' order";
    kind->SetAccBroker(0);

    // One payment without its account takes nothing written.
    clear();
    // The third entry loses its account while the entries before it are valid. None of them may be
    // stored, which tells a refusal of the whole list from one at the faulty entry.
    infos[2].AccBenefit = 0;
    EXPECT_THROW((void)vqaClasses::WritePayments(*agent, infos), EprmException);
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "0");
}

// A firm made by the previous accounting version has the journal function of
// one document only: its next start brings the journals of many in one
// statement, which the payments written together then take, numbered on from
// the kind's counter as before.
TEST_F(TvqaPaymentsTest, AFirmOfThePreviousVersionGetsTheJournalsOfManyDocumentsAtItsStart) {
    // The function is dropped with its full list of argument types, as PostgreSQL tells functions
    // of one name apart by them.
    Exec("drop function fnAccNewJournals(integer[], bigint[], timestamp[], text[], bigint[])");
    // This form numbers one document per call. An empty number raises the kind's counter by one
    // and takes the result, so 41 gives 42. A number of one to nine digits is taken as it is and
    // lifts the counter to at least that value.
    Exec(R"(create or replace function fnAccNewJournal(vMuniment integer, vRefID bigint, vDate timestamp,
              vNumber text, vParent bigint) returns bigint as $$
            declare
              aNumber integer;
              aID bigint;
            begin
              if coalesce(trim(vNumber), '') ~ '^[0-9]{1,9}$' then
                aNumber = trim(vNumber)::integer;
                update "Muniments" set "MunNumber" = greatest(coalesce("MunNumber", 0), aNumber) where "MunID" = vMuniment;
              elseif coalesce(trim(vNumber), '') = '' and vMuniment is not null then
                update "Muniments" set "MunNumber" = coalesce("MunNumber", 0) + 1 where "MunID" = vMuniment
                returning "MunNumber" into aNumber;
              end if;
              insert into "Journals" ("JurMuniment", "JurRefID", "JurDate", "JurMunNumber", "JurParent")
              values (vMuniment, vRefID, coalesce(vDate, date_trunc('day', now())), aNumber, coalesce(vParent, 0))
              returning "JurID" into aID;
              return aID;
            end;
            $$ language plpgsql)");
    // The helper that reads a number from text goes as well, so both functions must come back for
    // the count further down to be 2.
    Exec("drop function fnAccJournalNumber(text)");
    // The version is read from the database and not written as a constant, so the test still holds
    // after the schema's version has risen.
    const int version = std::stoi(Sql("select \"GudVersion\" from \"Guids\" where \"GudClassGuid\" = 'Database' "
                                      "and \"GudName\" = 'Ledgerwise'"));
    // One version less than the current one is what makes the check below report that the database
    // needs a rebuild.
    Exec("update \"Guids\" set \"GudVersion\" = " + std::to_string(version - 1) +
         " where \"GudClassGuid\" = 'Database' and \"GudName\" = 'Ledgerwise'");
    Exec("update \"Muniments\" set \"MunNumber\" = 41 where \"MunID\" = 13");
    // The administrator's connection is closed before the scriptor works on the database, and a
    // new one is opened afterwards.
    Admin.reset();

    std::unique_ptr<TPGScriptor> scriptor = Firm.Scriptor();
    // The state must hold exactly this one flag. After AutoDB the same check has to come back
    // empty.
    EXPECT_EQ(scriptor->Check(Firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild});
    ASSERT_TRUE(scriptor->AutoDB(Firm.Name, true));
    EXPECT_TRUE(scriptor->Check(Firm.Name)->State().Empty());
    Admin = Firm.Connect();
    // PostgreSQL folds unquoted names to lower case, so the functions are listed in this spelling
    // whatever letters they were created with.
    EXPECT_EQ(Sql("select count(*) from pg_proc where proname in ('fnaccnewjournals', 'fnaccjournalnumber')"), "2");

    // The agent logs in after the rebuild, so its session meets the new functions from the start.
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // An ordinary amount stands between a very large one and 0.0001, the smallest with four
    // decimals. The last must still count as a payment and not as 0.
    std::vector<TPaymentInfo> infos{Receipt("1000"), Receipt("99999999999.9999"), Receipt("0.0001")};
    const std::vector<Int64> ids = vqaClasses::WritePayments(*agent, infos);
    ASSERT_EQ(ids.size(), 3U);
    // Each payment and its journal must show the same number, running on from 41, and the same
    // date. The comparison of dates is joined with ||, so it reads true.
    EXPECT_EQ(Sql("select string_agg(p.\"PayMunNumber\" || '/' || j.\"JurMunNumber\" || '/' || (j.\"JurDate\" = "
                  "coalesce(p.\"PayDate\", date_trunc('day', now()))), ',' order by p.\"PayID\") from \"Payments\" p "
                  "join \"Journals\" j on j.\"JurID\" = p.\"PayJournal\" and j.\"JurRefID\" = p.\"PayID\""),
              "42/42/true,43/43/true,44/44/true");
    // Three journals were numbered, so the counter ends at 41 + 3.
    EXPECT_EQ(Sql("select \"MunNumber\" from \"Muniments\" where \"MunID\" = 13"), "44");
}
