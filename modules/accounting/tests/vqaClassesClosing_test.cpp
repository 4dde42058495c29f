// The year closing on a firm database of the test PostgreSQL: the closing
// ledger up a chain of final accounts, the closing and carry-forward vouchers
// with their faces, the ids the period keeps, and the refusals (a cycle of
// final accounts, an entry naming an unloaded account, a user who is not an
// administrator, a period closed already, two closings at once).
#include "modules/accounting/agent/vqaClassesClosing.h"

#include "modules/accounting/tests/vqaTestFirm.h"
#include "modules/accounting/tests/vqaBalancedLines.h"
#include "modules/accounting/tests/vqaTestSession.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using vqatest::Money;

// A balance alterer naming an account the chart does not hold.
class TClosingUnknownAlter : public TAccBalanceAlter {
public:
    std::string ClassName() const override { return "TClosingUnknownAlter"; }

protected:
    // Pushes an item for the existing account 90 whose detail names account 777777. The item
    // itself can be resolved and only the detail cannot, so the refusal has to come from checking
    // the details as well.
    void DoAlter(TkvcSQLTransaction& /*vTR*/, TAccBalanceItems& vBalances, TManagedParams& /*vParams*/) override {
        TAccBalanceItem item = TAccBalanceItem::Create(90);
        TBalanceDetail detail = TBalanceDetail::Create(777777, 1, 1);
        // The same 5 goes into the base and the currency debit, since the detail is in the base
        // currency.
        detail.FDebit = detail.FCurDebit = Money("5");
        item.AddDetail(detail);
        vBalances.FArr.push_back(item);
    }
};

// The chart: 100 the balance sheet (a top final account), 90 profit and loss
// (final, closing into 100), 10 sales and 11 purchases (closing into 90), 20
// the cash (no final account), 300 the carried profits. Currencies 1 (base)
// and 2 (3.75); branches 1 and 2; kind 9 closing vouchers; period 1 of 2024.
class TvqaClosingTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        // A skip inside the base SetUp returns only from that function. Without this check the
        // inserts below would run although the test has been skipped.
        if (IsSkipped()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, 'دولار', 3.75)");
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (1, 'الرياض'), (2, 'جدة')");
        // The codes decide the order among accounts at the same level, and AccFinal decides the
        // nesting. That is why 100 with code 9 comes before 90 with code 8 in the tree, as 90 lies
        // under 100, while 10 and 11 follow in code order under 90.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"AccIsFinal\", "
             "\"AccFinal\") values (100, 'الميزانية العمومية', '9', false, true, null), "
             "(90, 'الأرباح والخسائر', '8', false, true, 100), (10, 'المبيعات', '4', false, false, 90), "
             "(11, 'المشتريات', '5', false, false, 90), (20, 'الصندوق', '1', false, false, null), "
             "(300, 'الأرباح المدورة', '3', false, false, null)");
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\") values (9, 'قيد اقفال', 'CloseVouchers', false, 0, ''), "
             "(12, 'قيد يومية', 'Vouchers', false, 0, '')");
        Exec("insert into \"AccCycles\" (\"AccyID\", \"AccyName\", \"AccyCode\", \"AccyDate\", \"AccyAccRound\") "
             "values (1, 'سنة 2024', '2024', '2024-01-01', 300), (2, 'سنة 2025', '2025', '2025-01-01', 300)");
    }
    // The alterers are registered in a list shared by the whole process. Emptying it after each
    // test keeps TClosingUnknownAlter from disturbing the closings of the tests that run later.
    void TearDown() override {
        vqaClasses::AccBalanceAlters().Clear();
        TAccSessionTest::TearDown();
    }
    // One voucher of kind 12 with its lines: (account, branch, currency,
    // currency debit, currency credit, rate), base = currency x rate.
    using TLine = vqatest::TBranchLine;
    // The ids passed here lie above the 32-bit limit of 2,147,483,647, so a voucher id narrowed
    // anywhere on its way would no longer match.
    void Voucher(Int64 vID, const char* vDate, const std::vector<TLine>& vLines) {
        for (const std::string& statement : vqatest::BranchVoucherSQL(vID, vDate, vLines))
            Exec(statement);
    }
    // The year 2024: sales of 1,000 in the base and 100 at 3.75 in branch 1,
    // purchases of 400 in branch 2, all against the cash; a sale of 2025.
    void Year() {
        Voucher(5000000001, "2024-03-01", {{20, 1, 1, "1000", "0", "1"}, {10, 1, 1, "0", "1000", "1"}});
        Voucher(5000000002, "2024-06-30", {{20, 1, 2, "100", "0", "3.75"}, {10, 1, 2, "0", "100", "3.75"}});
        // Dated on the last day of the period, so the 400 reaches the ledger only if ToDate is
        // inclusive. The next voucher is one day later, and its 50 must stay out of every 2024
        // figure.
        Voucher(5000000003, "2024-12-31", {{11, 2, 1, "400", "0", "1"}, {20, 2, 1, "0", "400", "1"}});
        Voucher(5000000004, "2025-01-01", {{20, 1, 1, "50", "0", "1"}, {10, 1, 1, "0", "50", "1"}});
    }
    // Both bounds are midnight values. The tests that reuse one bag for several computations rely
    // on it still holding these dates after the first.
    TManagedParams Params2024() {
        TManagedParams params;
        params.Force("FromDate").SetAsDateTime(rtl::EncodeDate(2024, 1, 1));
        params.Force("ToDate").SetAsDateTime(rtl::EncodeDate(2024, 12, 31));
        return params;
    }
};

} // namespace

// Writing gives bare ids between braces, and an empty list gives empty text rather than an empty
// pair of braces. Reading is more lenient: braces, square brackets or none, blanks around a
// number, and parts that are no number are dropped, so "{ 5 , x, 6}" yields 5 and 6.
TEST(vqaClassesClosing, TheStoredVoucherListReadsAndWritesAsTheSpecSays) {
    EXPECT_EQ(vqaClasses::CloseVouchersText({12, 13, 20}), "{12,13,20}");
    EXPECT_EQ(vqaClasses::CloseVouchersText({}), "");
    EXPECT_EQ(vqaClasses::CloseVouchersText({5000000000123}), "{5000000000123}");
    struct TCase {
        const char* Text;
        std::vector<Int64> IDs;
    } cases[] = {
        {"", {}}, {"{}", {}}, {"[]", {}}, {"{120,121}", {120, 121}}, {"[7]", {7}}, {"3,4", {3, 4}},
        {"{ 5 , x, 6}", {5, 6}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(vqaClasses::ReadCloseVouchers(c.Text), c.IDs);
    }
}

// The two details are equal in account, branch and currency and differ only in their note. With
// the flag false they become two entries. With it true the second goes into the first entry that
// matches otherwise, so ledger[0] holds 100 + 100 in currency and 375 + 375 = 750 in the base, and
// the size stays 2.
TEST(vqaClassesClosing, MergingKeepsNotesApartUnlessIgnored) {
    TBalanceDetailArray ledger;
    TBalanceDetail a = TBalanceDetail::Create(10, 1, 2);
    a.FCurDebit = Money("100");
    a.FDebit = Money("375");
    a.FNote = "x";
    TBalanceDetail b = a;
    b.FNote = "y";
    TAccLedgerItemsHelper::Merge(ledger, 10, 90, a, false);
    TAccLedgerItemsHelper::Merge(ledger, 10, 90, b, false);
    ASSERT_EQ(ledger.size(), 2u);
    TAccLedgerItemsHelper::Merge(ledger, 10, 90, b, true);
    ASSERT_EQ(ledger.size(), 2u);
    EXPECT_EQ(ledger[0].FCurDebit, Money("200"));
    EXPECT_EQ(ledger[0].FFace, 90);
    EXPECT_DOUBLE_EQ(ledger[0].Equ(), 3.75);
    // Closing swaps the sides: the debit of 750 comes back as a credit of 750, which brings the
    // account to zero when both are booked.
    const TBalanceDetail closed = ledger[0].CloseDetail();
    EXPECT_EQ(closed.FCredit, Money("750"));
    EXPECT_EQ(closed.FNote, "Closing");
    // An empty detail has no currency amount to divide by, and its rate is 0 rather than a
    // division result.
    EXPECT_DOUBLE_EQ(TBalanceDetail().Equ(), 0);
}

TEST_F(TvqaClosingTest, TheLedgerClimbsTheChainOfFinalAccountsAndSkipsAccountsWithoutOne) {
    Year();
    // The ledger notes are translated texts, so the language is fixed before the login and stays
    // in force for as long as this object lives.
    const vqatest::TClientLanguage english("English");
    ASSERT_NE(LogIn(), nullptr);
    TAccItems items(*Session->Transaction(), true);
    // Tree order: the top final account before the final under it.
    ASSERT_NE(items.GetTree(0), nullptr);
    std::vector<Integer> order;
    // GetTree answers null past the last account, which is what ends the loop.
    for (Integer i = 0; items.GetTree(i) != nullptr; ++i) order.push_back(items.GetTree(i)->FID);
    EXPECT_EQ(order, (std::vector<Integer>{20, 300, 100, 90, 10, 11}));
    EXPECT_EQ(items.Find(90)->CodeName(), "8 – الأرباح والخسائر");

    TManagedParams params = Params2024();
    items.ComputeFinals(params);
    struct TEntry {
        Integer ID, Face, Branch, Cur;
        const char* CurBalance;
        const char* Balance;
        std::string Note;
    };
    const std::string closing = prmLangs::_("accounts->msgCloseAccount");
    const std::string carried = prmLangs::_("accounts->msgAccRounding");
    // Pins one translated text. The expected notes come from the same lookup as the real ones, so
    // without this line a missing translation would go unnoticed on both sides.
    EXPECT_EQ(closing, "Account closing");
    // Entries come in pairs. The balance of an account goes to its final account, then the same
    // amount climbs on from 90 to 100, where the chain ends because 100 has no final account.
    // Balances are debit minus credit, so sales are negative: 100 in currency 2 at 3.75 give -100
    // and -375. Accounts 20 and 300 have no final account and do not appear.
    const std::vector<TEntry> expected = {
        {10, 90, 1, 1, "-1000", "-1000", closing}, {90, 100, 1, 1, "-1000", "-1000", carried},
        {10, 90, 1, 2, "-100", "-375", closing},   {90, 100, 1, 2, "-100", "-375", carried},
        {11, 90, 2, 1, "400", "400", closing},     {90, 100, 2, 1, "400", "400", carried},
    };
    // A fatal check, because the loop indexes the ledger by the expected size.
    ASSERT_EQ(items.Ledger().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const TBalanceDetail& entry = items.Ledger()[i];
        EXPECT_EQ(entry.FID, expected[i].ID);
        EXPECT_EQ(entry.FFace, expected[i].Face);
        EXPECT_EQ(entry.FBranch, expected[i].Branch);
        EXPECT_EQ(entry.FCur, expected[i].Cur);
        EXPECT_EQ(entry.CurBalance(), Money(expected[i].CurBalance));
        EXPECT_EQ(entry.Balance(), Money(expected[i].Balance));
        EXPECT_EQ(entry.FNote, expected[i].Note);
        ASSERT_NE(entry.FAccount, nullptr);
        EXPECT_EQ(entry.FAccount->FID, entry.FID);
        ASSERT_NE(entry.FFaceAccount, nullptr);
    }
    // Lists the final accounts top first. The three entries closing into 100 add up to -1000 - 375
    // + 400 = -975.
    const TAccFinalArray finals = items.FinalAccounts();
    ASSERT_EQ(finals.size(), 2u);
    EXPECT_EQ(finals[0].ID, 100);
    EXPECT_EQ(finals[0].Count, 3);
    EXPECT_EQ(finals[0].Balance(), Money("-975"));
    EXPECT_EQ(finals[1].ID, 90);
    EXPECT_EQ(finals[1].Count, 3);
}

TEST_F(TvqaClosingTest, TheVouchersCloseFinalsLastToFirstInFacesAndCarryTheTopTotalForward) {
    Year();
    // A base-only remainder: no currency balance, so no line.
    Voucher(5000000005, "2024-07-01", {{10, 2, 2, "0", "0", "0"}, {20, 2, 1, "0", "0", "1"}});
    // Writes base amounts without touching the currency amounts. Line number 0 gets a debit of 0.5
    // and no credit, line number 1 the reverse, so the voucher still balances in the base
    // currency.
    Exec("update \"VouItems\" set \"ItmDebit\" = 0.5 * (1 - \"ItmNumber\"), \"ItmCredit\" = 0.5 * \"ItmNumber\" "
         "where \"ItmMaster\" = 5000000005");
    ASSERT_NE(LogIn(), nullptr);
    TAccItems items(*Session->Transaction(), true);
    TManagedParams params = Params2024();
    items.ComputeFinals(params);

    const std::vector<Int64> ids = items.WriteCloseVouchers(1, 300, 9, rtl::EncodeDate(2024, 12, 31));
    // One voucher for final account 90, one for 100 and one that carries the total of 100 into
    // 300, in the order they were written.
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(Sql("select \"AccyVouchers\" from \"AccCycles\" where \"AccyID\" = 1"),
              "{" + std::to_string(ids[0]) + "," + std::to_string(ids[1]) + "," + std::to_string(ids[2]) + "}");
    // Flattens a voucher into one comparable text: account, branch, currency, currency balance,
    // base balance and line kind, ordered by line number. The casts to two decimals fix the form
    // of the amounts, so 375 always reads 375.00. Within each pair the debit line comes first,
    // which is why the purchases of branch 2 start with the final account and the sales end with
    // it.
    const auto lines = [&](Int64 vID) {
        return Sql("select string_agg(concat_ws(':', \"ItmAccount\", \"ItmBranch\", \"ItmCur\", "
                   "(\"ItmCurDebit\" - \"ItmCurCredit\")::numeric(19,2), (\"ItmDebit\" - \"ItmCredit\")::numeric(19,2), "
                   "\"ItmKind\"), ' ' order by \"ItmNumber\") from \"VouItems\" where \"ItmMaster\" = " +
                   std::to_string(vID));
    };
    // F (90) first: one face per branch and currency, the remainder on 10 left out.
    EXPECT_EQ(lines(ids[0]), "10:1:1:1000.00:1000.00:-100 90:1:1:-1000.00:-1000.00:-100 "
                             "10:1:2:100.00:375.00:-100 90:1:2:-100.00:-375.00:-100 "
                             "90:2:1:400.00:400.00:-100 11:2:1:-400.00:-400.00:-100");
    // Six lines share three face values, so each debit line has exactly one credit line as its
    // counterpart.
    EXPECT_EQ(Sql("select count(distinct \"ItmFace\") from \"VouItems\" where \"ItmMaster\" = " +
                  std::to_string(ids[0])),
              "3");
    EXPECT_EQ(Sql("select concat_ws('|', \"VouMuniment\", \"VouDate\"::date, \"VouNote\") from \"Vouchers\" where "
                  "\"VouID\" = " +
                  std::to_string(ids[0])),
              "9|2024-12-31|الأرباح والخسائر");
    // Then G (100) against F, and the carry-forward of G's total into 300.
    EXPECT_EQ(lines(ids[1]), "90:1:1:1000.00:1000.00:-100 100:1:1:-1000.00:-1000.00:-100 "
                             "90:1:2:100.00:375.00:-100 100:1:2:-100.00:-375.00:-100 "
                             "100:2:1:400.00:400.00:-100 90:2:1:-400.00:-400.00:-100");
    // The amounts keep their branch and currency on the way into 300. They are not netted to the
    // single figure of -975.
    EXPECT_EQ(lines(ids[2]), "100:1:1:1000.00:1000.00:-100 300:1:1:-1000.00:-1000.00:-100 "
                             "100:1:2:100.00:375.00:-100 300:1:2:-100.00:-375.00:-100 "
                             "300:2:1:400.00:400.00:-100 100:2:1:-400.00:-400.00:-100");
}

TEST_F(TvqaClosingTest, CyclesAndUnloadedAccountsStopTheClosingAndNothingIsWritten) {
    Year();
    // 90 already closes into 100, so this closes the loop and a walk up the chain would never
    // reach a top.
    Exec("update \"Accounts\" set \"AccFinal\" = 90 where \"ElmID\" = 100");
    const vqatest::TClientLanguage english("English");
    ASSERT_NE(LogIn(), nullptr);
    {
        TAccItems items(*Session->Transaction(), true);
        TManagedParams params = Params2024();
        EXPECT_THROW(items.ComputeFinals(params), EprmException);
        EXPECT_TRUE(items.Ledger().empty()) << "a refused computation leaves nothing behind";
        // With the ledger left empty by the refusal, writing returns no ids instead of raising,
        // and the counts below confirm that neither a voucher nor a stored list came of it.
        EXPECT_TRUE(items.WriteCloseVouchers(1, 300, 9, rtl::EncodeDate(2024, 12, 31)).empty());
    }
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouMuniment\" = 9"), "0");
    EXPECT_EQ(Sql("select coalesce(\"AccyVouchers\", '') from \"AccCycles\" where \"AccyID\" = 1"), "");

    // Removes the loop again, so that the second refusal can only come from the alterer registered
    // next. The new TAccItems is created after this change so that it works on the corrected
    // chart.
    Exec("update \"Accounts\" set \"AccFinal\" = null where \"ElmID\" = 100");
    vqaClasses::AccBalanceAlters().RegisterClass<TClosingUnknownAlter>();
    TAccItems items(*Session->Transaction(), true);
    TManagedParams params = Params2024();
    try {
        items.ComputeFinals(params);
        ADD_FAILURE() << "an alterer's entry for an unknown account was taken";
    } catch (const EprmException& error) {
        // Checks that the message names the offending id, which a plain EXPECT_THROW could not do.
        EXPECT_NE(std::string(error.what()).find("777777"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(items.Ledger().empty());
}

// No vouchers are entered here, so both runs have nothing to close. An object built with false
// leaves the period's column null, as if no closing had been tried. One built with true stores
// empty text, which records a closing without vouchers. The null check has to come before the
// second write.
TEST_F(TvqaClosingTest, AnEmptyResultIsStoredAsEmptyTextAndTheAccountTreeAloneWritesNothing) {
    ASSERT_NE(LogIn(), nullptr);
    TAccItems plain(*Session->Transaction(), false);
    TManagedParams params = Params2024();
    plain.ComputeFinals(params);
    EXPECT_TRUE(plain.WriteCloseVouchers(1, 300, 9, rtl::EncodeDate(2024, 12, 31)).empty());
    EXPECT_EQ(Sql("select \"AccyVouchers\" is null from \"AccCycles\" where \"AccyID\" = 1"), "t");
    TAccItems finals(*Session->Transaction(), true);
    finals.ComputeFinals(params);
    EXPECT_TRUE(finals.WriteCloseVouchers(1, 300, 9, rtl::EncodeDate(2024, 12, 31)).empty());
    EXPECT_EQ(Sql("select \"AccyVouchers\" from \"AccCycles\" where \"AccyID\" = 1"), "");
}

TEST_F(TvqaClosingTest, AUserWhoIsNoAdministratorCannotWriteTheClosing) {
    Year();
    Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", \"UsrRules\") "
         "values ('clerk', 'clerk', false, '" +
         vqeSessions::HashPassword("pw") + "', '[]')");
    // Starts from the administrator's login for the same firm and replaces only the name and
    // password, so the user is the only difference from a login that may close.
    std::shared_ptr<IMiscParams> login = vqetest::AdministratorParams(Firm);
    login->GetParam("UserName")->SetAsString("clerk");
    login->GetParam("Password")->SetAsString("pw");
    std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
    // The plain pointer is taken before the move, because the session list owns the object
    // afterwards and the local owner is left empty.
    Session = owned.get();
    prmEngines::Core()->Sessions()->Add(std::move(owned));
    ASSERT_TRUE(Session->Connect(login));
    TAccItems items(*Session->Transaction(), true);
    TManagedParams params = Params2024();
    // Computing is expected to succeed for this user. Only the writing below is refused.
    items.ComputeFinals(params);
    EXPECT_THROW(items.WriteCloseVouchers(1, 300, 9, rtl::EncodeDate(2024, 12, 31)), EprmException);
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouMuniment\" = 9"), "0");
}

// Two closings of one period on two connections: the second waits for the
// first's row lock, then finds the vouchers and is refused.
TEST_F(TvqaClosingTest, TwoConcurrentClosingsOfOnePeriodWriteOneSetOfVouchers) {
    Year();
    ASSERT_NE(LogIn(), nullptr);
    // A row lock is held by a transaction, so the second closing needs a connection of its own to
    // be blocked by the first.
    std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    std::unique_ptr<TkvcSQLTransaction> otherTR = other->CreateTransaction();
    TAccItems first(*Session->Transaction(), true);
    TAccItems second(*otherTR, true);
    TManagedParams params = Params2024();
    first.ComputeFinals(params);
    // Both ledgers are computed before either side writes. The second closing is thus complete and
    // ready, and only the state of the period can stop it.
    second.ComputeFinals(params);

    // An open transaction around the first writing keeps its lock and its vouchers uncommitted
    // until the Commit further down.
    Session->Transaction()->Start();
    ASSERT_EQ(first.WriteCloseVouchers(1, 300, 9, rtl::EncodeDate(2024, 12, 31)).size(), 3u);
    std::atomic<bool> refused = false;
    std::atomic<bool> finished = false;
    std::thread racer([&] {
        // An exception leaving the thread function would end the whole process, so the refusal is
        // caught here and passed on as a flag.
        try {
            (void)second.WriteCloseVouchers(1, 300, 9, rtl::EncodeDate(2024, 12, 31));
        } catch (const EprmException&) {
            refused = true;
        }
        finished = true;
    });
    // Gives the racer time to reach the lock. If the flag is still false afterwards, the call has
    // not returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // This must not be a fatal check: returning before the join would destroy a running
    // std::thread, which terminates the program.
    EXPECT_FALSE(finished) << "the second closing did not wait for the period's row";
    // Has to come before the join. The racer waits for the lock that this commit releases, so
    // joining first would wait forever.
    Session->Transaction()->Commit();
    racer.join();
    EXPECT_TRUE(refused);
    // Three, not six: the refused closing added no vouchers of its own.
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouMuniment\" = 9"), "3");
}
