// The books keep themselves: a firm database made by the schema projects has
// its base currency before any log-in, named at the first log-in in its
// language and giving way to the first currency typed at rate 1; and the
// books check lists every voucher that does not balance, every summary and
// every journal that differs from its lines.
#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::Money;
using vqetest::Scalar;

const char* const kCurrencyRow = "select string_agg(\"CurID\" || '|' || \"CurName\" || '|' || \"CurEqu\" || '|' || "
                                 "\"CurPartValue\", ';' order by \"CurID\") from \"Currencies\"";

// Leaves the check of the vouchers' balance at commit out for the transaction.
const char* const kUnchecked = "select set_config('kv.vou_balance_unchecked', 'on', true)";

// Runs statements on one transaction, committed.
void ExecAll(TkvcSQLConnection& vConnection, const std::vector<std::string>& vStatements) {
    std::unique_ptr<TkvcSQLTransaction> transaction = vConnection.CreateTransaction();
    transaction->Start();
    for (const std::string& statement : vStatements) {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(statement);
        (void)command->Execute(false);
    }
    transaction->Commit();
}

// A voucher of kind 1 on 5 January 2026 with the lines given as SQL values
// (account, currency, currency debit, currency credit, rate, debit, credit);
// the statements run on one transaction, committed at the end.
void WriteVoucher(TkvcSQLConnection& vConnection, const std::string& vLines) {
    std::unique_ptr<TkvcSQLTransaction> transaction = vConnection.CreateTransaction();
    transaction->Start();
    {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "with v as (insert into \"Vouchers\" (\"VouMuniment\", \"VouAccount\", \"VouDate\") values (1, 3, "
            "'2026-01-05') returning \"VouID\", \"VouJournal\") "
            "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmCur\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmEqu\", \"ItmDebit\", \"ItmCredit\") "
            "select v.\"VouID\", l.n, 1, l.a, v.\"VouJournal\", '2026-01-05', l.cur, l.cd, l.cc, l.e, l.d, l.c "
            "from v, (values " +
            vLines + ") l(n, a, cur, cd, cc, e, d, c)");
        (void)command->Execute(false);
    }
    transaction->Commit();
}

class TBooksBalanceTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        vqatest::TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (3, 'الصندوق'), (4, 'المبيعات')");
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\") values (1, 'سند قيد', 0)");
    }
    std::string Faults() {
        return Sql("select coalesce(string_agg(\"Fault\" || ' ' || coalesce(\"Voucher\"::text, '-') || ' ' || "
                   "\"Debit\" || ' ' || \"Credit\", ';' order by \"Fault\", \"Voucher\"), '') from fnAccBooksFaults()");
    }
    vqatest::TClientLanguage Language{"English"};
};

} // namespace

// Before any log-in the firm has its base currency, rated 1 with two decimals;
// the first log-in names it in the client's language and values vouchers in it.
TEST_F(TBooksBalanceTest, ANewFirmHasItsBaseCurrencyNamedAtTheFirstLogIn) {
    EXPECT_EQ(Sql(kCurrencyRow), "1|العملة المحلية|1|2") << "made with the firm";
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(Sql(kCurrencyRow), "1|Local currency|1|2") << "named in the language of the log-in";
    EXPECT_EQ(agent->BaseCur().ID, 1);
    EXPECT_EQ(agent->BaseCur().Equ, 1.0);
    EXPECT_EQ(agent->BaseCur().Name, "Local currency");

    TVouWriter writer;
    writer.SetMuniment(1);
    writer.SetDate(rtl::EncodeDate(2026, 1, 5));
    writer.SetAccount(3);
    writer.SetCur(agent->BaseCur().ID);
    writer.SetEqu(agent->BaseCur().Equ);
    (void)writer.RegisterBand(Money("2580"), 3, rtl::EncodeDate(2026, 1, 5), agent->BaseCur().ID, agent->BaseCur().Equ,
                              "", "", false);
    (void)writer.RegisterBand(Money("-2580"), 4, rtl::EncodeDate(2026, 1, 5), agent->BaseCur().ID, agent->BaseCur().Equ,
                              "", "", false);
    Session->TRExecute([&](TkvcSQLTransaction& Transaction) { (void)writer.Write(Transaction, 0); });
    EXPECT_EQ(Sql("select string_agg(\"ItmAccount\" || ':' || \"ItmCur\" || ':' || \"ItmCurDebit\" || ':' || "
                  "\"ItmCurCredit\" || ':' || \"ItmDebit\" || ':' || \"ItmCredit\", ';' order by \"ItmNumber\") "
                  "from \"VouItems\""),
              "3:1:2580.0000:0.0000:2580:0;4:1:0.0000:2580.0000:0:2580");
    EXPECT_EQ(Faults(), "");
}

// The local currency gives way to the first currency typed at rate 1, or under
// its id, while no line uses it; once used it stays, and a currency typed beside it stays too.
TEST_F(TBooksBalanceTest, TheLocalCurrencyGivesWayToTheFirstCurrencyTypedAtRateOne) {
    Exec("insert into \"Currencies\" (\"CurName\", \"CurEqu\") values ('دولار', 3.75)");
    EXPECT_EQ(Sql(kCurrencyRow), "1|العملة المحلية|1|2;2|دولار|3.75|2") << "another rate leaves it";
    Exec("insert into \"Currencies\" (\"CurName\", \"CurEqu\") values ('ريال', 1)");
    EXPECT_EQ(Sql(kCurrencyRow), "2|دولار|3.75|2;3|ريال|1|2");

    Exec("delete from \"Currencies\"");
    Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\", \"CurPartValue\") values "
         "(1, 'العملة المحلية', 1, 2)");
    Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\", \"CurPartValue\") values (1, 'دينار', 0.377, "
         "3)");
    EXPECT_EQ(Sql(kCurrencyRow), "1|دينار|0.377|3") << "typed under its id";

    Exec("update \"Currencies\" set \"CurName\" = 'Local currency', \"CurEqu\" = 1, \"CurPartValue\" = 2");
    WriteVoucher(*Admin, "(0, 3, 1, 5::numeric, 0::numeric, 1, 5, 0), (1, 4, 1, 0, 5, 1, 0, 5)");
    Exec("insert into \"Currencies\" (\"CurName\", \"CurEqu\") values ('ريال', 1)");
    EXPECT_EQ(Sql("select string_agg(\"CurName\", ';' order by \"CurID\") from \"Currencies\""), "Local currency;ريال")
        << "a currency in use stays";
}

// A currency typed after the log-in values the next voucher, without a new log-in.
TEST_F(TBooksBalanceTest, ACurrencyTypedAfterTheLogInIsTheBaseAtOnce) {
    Exec("delete from \"Currencies\"");
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (6, 'ريال', 1)");
    EXPECT_EQ(agent->BaseCur().ID, 6);
    EXPECT_EQ(agent->BaseCur().Equ, 1.0);
    EXPECT_EQ(agent->BaseCur().Name, "ريال");
}

// The books check, run by the schema check too, lists an unbalanced voucher,
// also after a rebuild that keeps it as it was, and what a summary or a
// journal says against its lines.
TEST_F(TBooksBalanceTest, TheBooksCheckListsEveryVoucherAndJournalThatDoesNotBalance) {
    // Stored as an older firm holds it, past the check at commit.
    ExecAll(*Admin, {std::string(kUnchecked),
                     "with v as (insert into \"Vouchers\" (\"VouMuniment\", \"VouAccount\", \"VouDate\") values (1, 3, "
                     "'2026-01-05') returning \"VouID\") "
                     "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmCur\", "
                     "\"ItmCurDebit\", \"ItmCurCredit\", \"ItmEqu\", \"ItmDebit\", \"ItmCredit\") "
                     "select v.\"VouID\", 0, 3, 1, 10, 0, 1, 10, 0 from v"});
    const std::string voucher = Sql("select \"VouID\" from \"Vouchers\"");
    EXPECT_EQ(Faults(), "unbalanced " + voucher + " 10.0000 0.0000;unbalanced currency " + voucher + " 10.0000 0.0000");

    Admin.reset();
    std::unique_ptr<TPGScriptor> scriptor = Firm.Scriptor();
    ASSERT_TRUE(scriptor->RebuildDB(Firm.Name));
    Admin = Firm.Connect();
    EXPECT_EQ(Sql("select count(*) from \"VouItems\""), "1") << "the rebuild keeps every row";
    EXPECT_EQ(Sql(kCurrencyRow), "1|العملة المحلية|1|2");

    ExecAll(*Admin, {std::string(kUnchecked), "update \"VouInfo\" set \"VonfDebit\" = 11",
                     "update \"Journals\" set \"JurElement\" = 3, \"JurElmDebit\" = 12 where \"JurID\" = "
                     "(select \"VouJournal\" from \"Vouchers\")"});
    EXPECT_EQ(Faults(), "journal - 12.0000 0.0000;summary " + voucher + " 11.0000 0.0000;unbalanced " + voucher +
                            " 10.0000 0.0000;unbalanced currency " + voucher + " 10.0000 0.0000");
    const std::unique_ptr<TDatabaseInfoList> check = Firm.Scriptor()->Check(Firm.Name);
    ASSERT_EQ(check->Problems().size(), 4u);
    EXPECT_EQ(check->Problems()[0].rfind("\"VouItems\": ", 0), 0u) << check->Problems()[0];
}

namespace {

// What the transaction of the statements on the session's connection raised,
// at a statement or at its commit; empty when it committed.
std::string Refusal(TvqeSession& vSession, const std::vector<std::string>& vStatements) {
    try {
        vSession.TRExecute([&](TkvcSQLTransaction& Transaction) {
            for (const std::string& statement : vStatements) {
                std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(statement);
                (void)command->Execute(false);
            }
        });
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// The header of voucher vID, of kind 1 on account 3.
std::string HeaderOf(const std::string& vID) {
    return "insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouAccount\", \"VouDate\") values (" + vID +
           ", 1, 3, '2026-01-05')";
}

// Lines of voucher vID as SQL values (number, account, currency, currency
// debit, currency credit, base debit, base credit).
std::string LinesOf(const std::string& vID, const std::string& vValues) {
    return "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmDate\", "
           "\"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") select " +
           vID + ", l.n, 1, l.a, '2026-01-05', l.cur, 1, l.cd, l.cc, l.d, l.c from (values " + vValues +
           ") l(n, a, cur, cd, cc, d, c)";
}

} // namespace

// A voucher is stored only when its sides agree at the commit: in the base
// amounts (each side summed and rounded to money) and, with all its lines in
// one currency, in that currency's. A refusal names both sides after the
// log-in's words, and nothing of the voucher is stored.
TEST_F(TBooksBalanceTest, AVoucherIsStoredOnlyBalancedAndARefusalSaysSoInTheUsersWords) {
    Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (2, 'دولار', 3.7515)");
    ASSERT_NE(LogIn(), nullptr);
    const std::string words = prmLangs::_("accounts->msgUnbalancedRefused");
    ASSERT_EQ(words, "The document was not saved: its voucher does not balance, debit and credit");
    const struct {
        const char* Name;
        std::vector<std::string> Lines; // each its own statement
        const char* Sides;              // the refusal's, or nullptr when stored
    } cases[] = {
        {"one side a statement, the other before the commit",
         {"(0, 3, 1, 10::numeric, 0::numeric, 10::numeric, 0::numeric)",
          "(1, 4, 1, 0::numeric, 10::numeric, 0::numeric, 10::numeric)"},
         nullptr},
        {"a dollar line at 3.7515 against its base amount",
         {"(0, 3, 2, 100::numeric, 0::numeric, 375.15::numeric, 0::numeric), (1, 4, 1, 0, 375.15, 0, 375.15)"},
         nullptr},
        {"sides apart below the rounding to money",
         {"(0, 3, 1, 10::numeric, 0::numeric, 10.00004::numeric, 0::numeric), (1, 4, 1, 0, 10, 0, 10)"},
         nullptr},
        {"a base side short by 0.0001",
         {"(0, 3, 1, 10::numeric, 0::numeric, 10::numeric, 0::numeric), (1, 4, 1, 0, 9.9999, 0, 9.9999)"},
         "[10.0000] [9.9999]"},
        {"one currency, its amounts apart",
         {"(0, 3, 2, 100::numeric, 0::numeric, 375.15::numeric, 0::numeric), (1, 4, 2, 0, 99, 0, 375.15)"},
         "[100.0000] [99.0000]"},
        {"a line left without its other side",
         {"(0, 3, 1, 5::numeric, 0::numeric, 5::numeric, 0::numeric)"},
         "[5.0000] [0.0000]"},
    };
    Int64 id = 5000000100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string voucher = std::to_string(++id);
        std::vector<std::string> statements{HeaderOf(voucher)};
        for (const std::string& lines : c.Lines)
            statements.push_back(LinesOf(voucher, lines));
        const std::string refusal = Refusal(*Session, statements);
        const std::string stored = Sql("select count(*) from \"Vouchers\" where \"VouID\" = " + voucher) + "/" +
                                   Sql("select count(*) from \"VouItems\" where \"ItmMaster\" = " + voucher);
        if (c.Sides == nullptr) {
            EXPECT_EQ(refusal, "");
            EXPECT_NE(stored, "0/0");
            continue;
        }
        EXPECT_NE(refusal.find(words + " " + c.Sides), std::string::npos) << refusal;
        EXPECT_EQ(stored, "0/0") << "nothing of the voucher is stored";
    }
    EXPECT_EQ(Faults(), "");
}

// A stored voucher stays balanced: an edit or a delete of one of its lines
// that leaves its sides apart is refused, the voucher as it was; the voucher
// itself goes with all its lines. A transaction that sets the check aside
// (a rebuild carrying an older firm's books) stores what it writes.
TEST_F(TBooksBalanceTest, AnEditOfAStoredVouchersLinesCannotUnbalanceIt) {
    ASSERT_NE(LogIn(), nullptr);
    const std::string voucher = "5000000200";
    ASSERT_EQ(Refusal(*Session, {HeaderOf(voucher), LinesOf(voucher, "(0, 3, 1, 2580::numeric, 0::numeric, "
                                                                     "2580::numeric, 0::numeric), "
                                                                     "(1, 4, 1, 0, 2580, 0, 2580)")}),
              "");
    const std::string lines = "select string_agg(\"ItmDebit\" || '/' || \"ItmCredit\", ' ' order by \"ItmNumber\") "
                              "from \"VouItems\" where \"ItmMaster\" = " +
                              voucher;
    EXPECT_NE(Refusal(*Session, {"update \"VouItems\" set \"ItmDebit\" = 2500, \"ItmCurDebit\" = 2500 where "
                                 "\"ItmNumber\" = 0 and \"ItmMaster\" = " +
                                 voucher})
                  .find("[2500.0000] [2580.0000]"),
              std::string::npos);
    EXPECT_NE(Refusal(*Session, {"delete from \"VouItems\" where \"ItmNumber\" = 1 and \"ItmMaster\" = " + voucher})
                  .find("[2580.0000] [0.0000]"),
              std::string::npos);
    EXPECT_EQ(Sql(lines), "2580/0 0/2580") << "the voucher as it was";
    EXPECT_EQ(Refusal(*Session, {"update \"VouItems\" set \"ItmDebit\" = 2500 * (1 - \"ItmNumber\"), \"ItmCurDebit\" = "
                                 "2500 * (1 - \"ItmNumber\"), \"ItmCredit\" = 2500 * \"ItmNumber\", \"ItmCurCredit\" = "
                                 "2500 * \"ItmNumber\" where \"ItmMaster\" = " +
                                 voucher}),
              "")
        << "both sides at once";
    EXPECT_EQ(Sql(lines), "2500/0 0/2500");

    EXPECT_EQ(Refusal(*Session,
                      {kUnchecked, "delete from \"VouItems\" where \"ItmNumber\" = 1 and \"ItmMaster\" = " + voucher}),
              "");
    EXPECT_EQ(Sql(lines), "2500/0");
    EXPECT_EQ(Faults(),
              "unbalanced " + voucher + " 2500.0000 0.0000;unbalanced currency " + voucher + " 2500.0000 0.0000");
    EXPECT_EQ(Refusal(*Session, {"delete from \"Vouchers\" where \"VouID\" = " + voucher}), "");
    EXPECT_EQ(Sql("select count(*) from \"VouItems\""), "0");
}

// The refusal is in the language of the log-in: Arabic here.
TEST_F(TBooksBalanceTest, TheRefusalIsInTheLanguageOfTheLogIn) {
    const vqatest::TClientLanguage arabic{"Arabic"};
    ASSERT_NE(LogIn(), nullptr);
    const std::string voucher = "5000000300";
    const std::string refusal =
        Refusal(*Session, {HeaderOf(voucher), LinesOf(voucher, "(0, 3, 1, 5::numeric, 0::numeric, 5::numeric, "
                                                               "0::numeric)")});
    EXPECT_NE(refusal.find("لم يُحفظ المستند: قيده غير متوازن، المدين والدائن [5.0000] [0.0000]"), std::string::npos)
        << refusal;
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "0");
}
