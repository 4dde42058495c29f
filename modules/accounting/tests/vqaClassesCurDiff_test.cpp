// The cross rates and the rate history of the accounting schema, on a firm
// database of the test PostgreSQL: a rate of 0 leaves a pair without a rate
// rather than failing the statements that divide by it, and the history
// gives each day the last rate entered on or before it. Over vouchers of a
// logged-in session: the exchange differences both ways, a currency without
// a rate reported, the reconcilement line lists and the balances per
// account and currency.
#include "modules/accounting/agent/vqaClassesCurDiff.h"

#include "modules/accounting/tests/vqaTestFirm.h"
#include "modules/accounting/tests/vqaTestSession.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::CreateAccountingFirm;
using vqetest::Exec;
using vqetest::Scalar;

// Works on the database alone, without a session, since these tests only query a view and a
// function of the schema.
class vqaCurRatesSchema : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        ASSERT_TRUE(CreateAccountingFirm(Firm));
        Db = Firm.Connect();
        // Clears the table first, so that exactly the currencies 1, 2 and 3 exist and the number
        // of pairs can be counted.
        Exec(*Db, "delete from \"Currencies\"");
        Exec(*Db, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'دينار', 1), "
                  "(2, 'دولار', 3.8), (3, 'عملة بلا سعر', 0)");
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Db, vSQL); }

    // Declared before the connection, and members are destroyed in reverse order, so the
    // connection goes away before the firm database it belongs to.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Db;
};

} // namespace

TEST_F(vqaCurRatesSchema, CrossRatesDivideThroughNullifSoARateOfZeroGivesNoRate) {
    // The expected text holds the cross rate, the target's own rate as stored and the inverse.
    // From 2 to 1 that is 1 / 3.8 = 0.2632, then 1, then 3.8. A rate of 0 on either side empties
    // both quotients, while the stored 0 itself is still shown.
    struct TCase {
        int From;
        int To;
        const char* Rates; // CurEqu|CurToEqu|CurConv
    } cases[] = {
        {2, 1, "0.2632|1|3.8000"}, // to-rate over from-rate; a from-currency amount / CurEqu is the to-currency's
        {1, 2, "3.8000|3.8|0.2632"}, {2, 2, "1.0000|3.8|1.0000"}, {3, 1, "<none>|1|<none>"}, // from a rate of 0
        {1, 3, "<none>|0|<none>"},                                                           // to a rate of 0
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.From) + "->" + std::to_string(c.To));
        // Each quotient is given a placeholder before the texts are joined, because in SQL joining
        // with null makes the whole result null.
        EXPECT_EQ(Sql("select coalesce(round(\"CurEqu\"::numeric, 4)::text, '<none>') || '|' || \"CurToEqu\" || '|' "
                      "|| coalesce(round(\"CurConv\"::numeric, 4)::text, '<none>') from \"viewCurRates\" where "
                      "\"CurFromID\" = " +
                      std::to_string(c.From) + " and \"CurToID\" = " + std::to_string(c.To)),
                  c.Rates);
    }
    // Three currencies give 3 x 3 pairs. Those with the rate of 0 are still listed, only without a
    // cross rate.
    EXPECT_EQ(Sql("select count(*) from \"viewCurRates\""), "9") << "every pair, each way and with itself";
    EXPECT_EQ(Sql("select \"CurFromName\" || '>' || \"CurToName\" from \"viewCurRates\" where \"CurFromID\" = 2 and "
                  "\"CurToID\" = 1"),
              "دولار>دينار");
    // A statement dividing by the rate of a currency without one answers null, not a division error.
    EXPECT_EQ(Sql("select coalesce((100 / \"CurEqu\")::text, '<null>') from \"viewCurRates\" where \"CurFromID\" = 3 "
                  "and \"CurToID\" = 1"),
              "<null>");
}

TEST_F(vqaCurRatesSchema, TheHistoryGivesEachDayTheLastRateOnOrBeforeIt) {
    // The entry of 10:00 is inserted ahead of the one of 09:00, so the 3.75 expected for March 3
    // can come only from ordering by time and not from the order of insertion.
    Exec(*Db, "insert into \"CurHistory\" (\"CrhCur\", \"CrhDate\", \"CrhEqu\") values "
              "(2, '2024-03-01', 3.70), (2, '2024-03-03 10:00', 3.75), (2, '2024-03-03 09:00', 3.72), "
              "(2, '2024-03-05', 3.80), (3, '2024-03-04', 0.5)");
    struct TCase {
        int Cur;
        const char* Day;
        const char* Equ;
    } cases[] = {
        {2, "2024-02-29", "<no row>"},                                                      // before the first rate
        {2, "2024-03-01", "3.7"},      {2, "2024-03-02", "3.7"}, {2, "2024-03-03", "3.75"}, // the day's latest entry
        {2, "2024-03-04", "3.75"},     {2, "2024-03-05", "3.8"}, {3, "2024-03-03", "<no row>"},
        {3, "2024-03-09", "0.5"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Cur) + " " + c.Day);
        EXPECT_EQ(Sql("select \"Equ\" from fnCurHistory() where \"Cur\" = " + std::to_string(c.Cur) +
                      " and \"Date\" = '" + c.Day + "'"),
                  c.Equ);
    }
    EXPECT_EQ(Sql("select count(*) from fnCurHistory() where \"Cur\" = 1"), "0") << "no rates entered, no rows";
    // March 3 has two entries, and a join that kept both would give that day two rows and double
    // each line valued with it.
    EXPECT_EQ(Sql("select count(*) from (select \"Cur\", \"Date\" from fnCurHistory() group by 1, 2 having count(*) > "
                  "1) d"),
              "0")
        << "one row a currency and day";
    // The last rate was entered in March 2024, yet the days run on to today at least, each one
    // carrying that rate.
    EXPECT_EQ(Sql("select max(\"Date\")::date >= current_date from fnCurHistory() where \"Cur\" = 2"), "t");
    // The entries carry hours such as 10:00, so the function has to cut the days down to midnight
    // for an equality join on dates to match.
    EXPECT_EQ(Sql("select bool_and(\"Date\" = date_trunc('day', \"Date\")) from fnCurHistory()"), "t")
        << "days at midnight, as the lines' dates";
}

namespace {

using vqatest::Money;

TDateTime CdfDay(int vYear, int vMonth, int vDay) {
    return rtl::EncodeDate(static_cast<Word>(vYear), static_cast<Word>(vMonth), static_cast<Word>(vDay));
}

// The base currency 1, the dollar 2 (today 3.80) and a currency 3 without a
// rate; accounts in the dollar, of no currency and in currency 3; branches
// 31 and 32; the voucher kind 1 and the two reconcilement kinds.
class vqaCurDiffTest : public vqatest::TAccSessionTest {
protected:
    // The rows are entered before the login at the end, so the session starts with the whole data
    // set in place.
    void SetUp() override {
        vqatest::TAccSessionTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure()) return;
        Exec("delete from \"Currencies\"");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'دينار', 1), "
             "(2, 'دولار', 3.8), (3, 'عملة بلا سعر', 0)");
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (31, 'المركز'), (32, 'فرع البصرة')");
        // Account 720 has both a currency and a branch, 723 only a currency, and 721 neither, so
        // 721 can never be at odds with its own settings. 724 equals 720 in its settings but gets
        // a line in another currency and branch.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"AccCurID\", \"AccBrnID\") values "
             "(720, 'حساب الدولار', '1201', 2, 31), (721, 'الصندوق', '1101', null, null), "
             "(722, 'حساب بلا سعر', '1301', 3, null), (723, 'حساب مسوى', '1202', 2, null), "
             "(724, 'مورد بالدولار', '2201', 2, 31)");
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\") values "
             "(1, 'سند قيد', 0, 'Vouchers'), (5, 'تسوية عملات', 0, 'AccCurReconcilements'), "
             "(6, 'تسوية فروع', 0, 'AccBrnReconcilements')");
        // Deliberately differs from the current 3.8 in the currency table, so each test shows
        // which of the two rates was used: the differences take the current one, the reconcilement
        // list the one of the line's day.
        Exec("insert into \"CurHistory\" (\"CrhCur\", \"CrhDate\", \"CrhEqu\") values (2, '2024-03-01', 3.75)");
        Voucher("2024-03-01", {{720, 31, 2, 3.75, "100", "0", 375, 0},
                               {721, 31, 1, 1, "0", "375", 0, 375},
                               {723, 31, 2, 3.8, "100", "0", 380, 0},
                               {723, 31, 2, 3.775, "0", "100", 0, 377.5},
                               {721, 31, 1, 1, "0", "2.5", 0, 2.5},
                               {722, 31, 3, 1, "50", "0", 50, 0},
                               {721, 31, 1, 1, "0", "50", 0, 50},
                               {724, 32, 1, 1, "0", "380", 0, 380},
                               {721, 31, 1, 1, "380", "0", 380, 0}});
        // Lies after the end of March, so it tells a load with a closing date from one without: it
        // raises 720 to 110 in currency and 414 in the base.
        Voucher("2024-04-01", {{720, 31, 2, 3.9, "10", "0", 39, 0}, {721, 31, 1, 1, "0", "39", 0, 39}});
        ASSERT_NE(LogIn(), nullptr);
    }
    struct TLine {
        int Account;
        int Branch;
        int Cur;
        double Equ;
        const char* CurDebit;
        const char* CurCredit;
        double Debit;
        double Credit;
    };
    // A voucher of kind 1 with its lines, numbered from 0; its id.
    std::string Voucher(const std::string& vDate, const std::vector<TLine>& vLines) {
        // The id is generated by the database and handed back as text, which is also how it is
        // pasted into the next statement.
        const std::string id = Sql("insert into \"Vouchers\" (\"VouMuniment\", \"VouDate\") values (1, '" + vDate +
                                   "') returning \"VouID\"");
        std::string values;
        for (size_t i = 0; i < vLines.size(); ++i) {
            const TLine& l = vLines[i];
            // Builds one row of a VALUES list per line, with the loop index as line number. The
            // order in which a test writes its lines therefore decides the numbers it can refer to
            // later.
            values += (i == 0 ? "" : ", ") +
                      rtl::Format("(%d, %d, %d, %d, %s, %s::numeric, %s::numeric, %s, %s)",
                                  {static_cast<Integer>(i), l.Account, l.Branch, l.Cur, std::to_string(l.Equ),
                                   std::string(l.CurDebit), std::string(l.CurCredit), std::to_string(l.Debit),
                                   std::to_string(l.Credit)});
        }
        // Journal and date are read from the voucher itself rather than passed in again, so the
        // lines cannot disagree with their header.
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
             "\"ItmDate\", \"ItmBranch\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", "
             "\"ItmCredit\") select v.\"VouID\", l.n, 1, l.a, v.\"VouJournal\", v.\"VouDate\", l.b, l.c, l.e, l.cd, "
             "l.cc, l.d, l.k from \"Vouchers\" v, (values " +
             values + ") l(n, a, b, c, e, cd, cc, d, k) where v.\"VouID\" = " + id);
        return id;
    }
    // The defaults mean no restriction: account 0 stands for all accounts, and an empty TDateTime
    // as vTo takes in every line, as the cases below show.
    static std::shared_ptr<IMiscParams> Params(TDateTime vTo, bool vOnlyZero = false, Integer vAccount = 0) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("ToDate")->SetAsDateTime(vTo);
        params->GetParam("OnlyZeroBalance")->SetAsBoolean(vOnlyZero);
        params->GetParam("Account")->SetAsInteger(vAccount);
        return params;
    }
    // Each row as account:currency:debit diff:credit diff.
    static std::string Rows(const TCurDiffList& vList) {
        std::string text;
        for (Int64 i = 0; i < vList.Count(); ++i) {
            const TCurDiffItem* item = vList.Items(i);
            text += (text.empty() ? "" : ",") + std::to_string(item->Account()) + ":" + std::to_string(item->Cur()) +
                    ":" + rtl::FloatToStr(item->DebitDiff()) + ":" + rtl::FloatToStr(item->CreditDiff());
        }
        return text;
    }
};

} // namespace

// The difference is what the currency balance is worth at the current rate, less what was booked.
// Up to March, 720 holds 100 x 3.8 = 380 against 375, a debit of 5. With April it is 110 x 3.8 =
// 418 against 414, a debit of 4. Account 723 has no currency left but 2.5 in the base, so it needs
// a credit of 2.5.
TEST_F(vqaCurDiffTest, DifferencesGoEitherWayAndACurrencyWithoutARateIsReportedNotDivided) {
    struct TCase {
        const char* Name;
        TDateTime To;
        bool OnlyZero;
        Integer Account;
        const char* Rows;
    } cases[] = {
        {"to the end of March", CdfDay(2024, 3, 31), false, 0, "720:2:5:0,723:2:0:2.5"},
        {"every line", TDateTime(), false, 0, "720:2:4:0,723:2:0:2.5"},
        {"settled currency balances only", CdfDay(2024, 3, 31), true, 0, "723:2:0:2.5"},
        {"one account", TDateTime(), false, 720, "720:2:4:0"},
        {"an account without lines", TDateTime(), false, 702, ""},
    };
    // One list serves all the cases, so each Load has to replace the rows of the one before. The
    // last case would otherwise still show the row of account 720.
    TCurDiffList list;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        list.Load(Params(c.To, c.OnlyZero, c.Account));
        EXPECT_EQ(Rows(list), c.Rows);
    }
    list.Load(Params(CdfDay(2024, 3, 31)));
    // Fatal, because the next line takes the first row and reads through its pointer.
    ASSERT_EQ(list.Count(), 2);
    const TCurDiffItem* dollar = list.Items(0);
    // The sign is that of booked minus valued, so a needed debit of 5 shows as -5 here while
    // DebitDiff gives it as a positive 5.
    EXPECT_DOUBLE_EQ(dollar->Diff(), -5); // 375 booked against 100 x 3.80
    EXPECT_EQ(dollar->CurDebit(), Money("100"));
    EXPECT_EQ(dollar->CurCredit(), Money("0"));
    EXPECT_DOUBLE_EQ(dollar->Debit(), 375);
    EXPECT_EQ(dollar->CurName(), "دولار");
    // The current rate of the currency table, not the 3.75 that the history holds for the day of
    // the voucher.
    EXPECT_DOUBLE_EQ(dollar->Equ(), 3.8);
    EXPECT_EQ(dollar->BrnName(), "المركز");
    EXPECT_EQ(dollar->AccCodeName(), "1201 – حساب الدولار");
    // The row carries the closing date asked for, not the date of the voucher behind it.
    EXPECT_EQ(static_cast<double>(dollar->DateTime()), static_cast<double>(CdfDay(2024, 3, 31)));
    EXPECT_EQ(list.MissingRates(), std::vector<Integer>{3}) << "currency 3 is named, and no division failed";

    // Without a base currency nothing can be valued: every currency is named.
    Exec("update \"Currencies\" set \"CurEqu\" = 0 where \"CurID\" = 1");
    list.Load(Params(TDateTime()));
    EXPECT_EQ(Rows(list), "");
    // The second load must start this list afresh too, as currency 3 was already in it and may
    // appear only once.
    EXPECT_EQ(list.MissingRates(), (std::vector<Integer>{1, 2, 3}));
}

TEST_F(vqaCurDiffTest, ReconcilementListsOfferTheLinesOutsideTheirAccountsCurrencyOrBranchNotYetReconciled) {
    // Loads a list and renders each row as account/line number:tag:rate. It takes the common base
    // class, so the same text form serves both kinds of list.
    auto lines = [](TCustomVouItemList& vList, const std::shared_ptr<IMiscParams>& vParams) {
        vList.Load(vParams);
        std::string text;
        for (Int64 i = 0; i < vList.Count(); ++i) {
            const TVouItemData* item = vList.Items(i);
            text += (text.empty() ? "" : ",") + std::to_string(item->Account()) + "/" + std::to_string(item->Number()) +
                    ":" + std::to_string(item->_Tag()) + ":" + rtl::FloatToStr(item->CurEqu());
        }
        return text;
    };
    TAccrItmList currencies;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // The tag is the currency the line should have had, 2, taken from its account. The rate of
    // 3.75 is that of March 1 in the history, not the current 3.8. The lines of 720 and 723 are
    // already in their account's currency, and 721 has none to compare with.
    EXPECT_EQ(lines(currencies, params), "724/7:2:3.75") << "a base line of a dollar account, at the day's rate";
    const TVouItemData* line = currencies.Items(0);
    EXPECT_EQ(line->AccCodeName(), "2201 – مورد بالدولار");
    EXPECT_EQ(line->BrnName(), "فرع البصرة");
    EXPECT_EQ(line->CurCredit(), Money("380"));
    params->GetParam("Cur")->SetAsInteger(3);
    // The one line of account 722 is in currency 3 itself, so filtering by that currency leaves
    // nothing.
    EXPECT_EQ(lines(currencies, params), "") << "no account of currency 3 has such lines";

    TAcbnItmList branches;
    // In this list the tag is the account's branch, 31, and no rate is filled in. Account 723 has
    // no branch, so its lines do not qualify.
    EXPECT_EQ(lines(branches, prmClasses::MakeParams()), "724/7:31:0") << "a line of branch 32 of a branch-31 account";

    // Once taken into a reconcilement of its kind the line is offered no more.
    const std::string master = Sql("select \"ItmMaster\" from \"VouItems\" where \"ItmAccount\" = 724");
    // The kind of the reconcilement is 5, the currency one. This choice is what lets the last two
    // checks of the test tell the lists apart.
    const std::string reconcilement =
        Sql("insert into \"AccReconcilement\" (\"AccrMuniment\", \"AccrDate\") values (5, '2024-03-02') returning "
            "\"AccrID\"");
    // Refers to the line by its voucher and its number 7, the pair by which the list must
    // recognise it as taken.
    Exec("insert into \"AcrcItems\" (\"AcrtmMaster\", \"AcrtmNumber\", \"AcrtmRefMaster\", \"AcrtmRefNumber\") values "
         "(" +
         reconcilement + ", 0, " + master + ", 7)");
    // Lifts the filter on currency 3 set earlier. With it still in place the list would be empty
    // anyway, and the next check would prove nothing.
    params->GetParam("Cur")->SetAsInteger(0);
    EXPECT_EQ(lines(currencies, params), "");
    EXPECT_EQ(lines(branches, prmClasses::MakeParams()), "724/7:31:0") << "a currency reconcilement, not a branch one";
}

TEST_F(vqaCurDiffTest, TheBalanceTableHoldsEachAccountsCurrenciesAndTheirBaseSum) {
    TAccCurBalancesData data;
    // The helper works on the caller's array: Init is called on the helper, and the resulting size
    // is then read from data itself.
    TAccCurBalancesDataHelper table{data};
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("FromDate")->SetAsDateTime(CdfDay(2024, 3, 1));
    params->GetParam("ToDate")->SetAsDateTime(CdfDay(2024, 3, 31));
    table.Init(params);
    EXPECT_FALSE(params->GetParam("FilterCurrency")->GetAsBoolean()) << "the caller's bag is left alone";
    // The array is indexed by account id, so its size is the highest id plus one: 724 + 1. Ids
    // that belong to no account, such as 702, have an unused place in it.
    ASSERT_EQ(data.size(), 725u);
    // The highest currency id plus one. The extra place, index 0, holds the account's sum in the
    // base currency over all its currencies.
    EXPECT_EQ(table.Currencies, 4u);

    const TAccCurBalancesInfo dollar = table.LookupInfo(720, 2);
    EXPECT_EQ(dollar.Hit, 1);
    EXPECT_EQ(dollar.Tag, 2);
    EXPECT_EQ(dollar.CurDebit, Money("100"));
    EXPECT_EQ(dollar.Debit, Money("375"));
    // Movements after ToDate are kept apart from the balance: the 10 and 39 of April appear here
    // and leave the 375 above untouched.
    EXPECT_EQ(dollar.AfterCurDebit, Money("10"));
    EXPECT_EQ(dollar.AfterDebit, Money("39"));
    EXPECT_EQ(dollar.Balance(), Money("375"));
    // Account 721's lines in the base currency (one of them balancing 723's
    // difference) and account 723's two lines.
    const TAccCurBalancesInfo cash = table.LookupInfo(721, 0);
    EXPECT_EQ(cash.Debit, Money("380"));
    // The sum of the three March credits, 375 + 2.5 + 50. The 39 of April is not among them.
    EXPECT_EQ(cash.Credit, Money("427.5"));
    EXPECT_EQ(table.LookupInfo(723, 2).AbsBalance(), Money("2.5"));
    EXPECT_EQ(table.LookupInfo(723, 2).CurBalance(), Money("0"));

    // Covers both ends of each index: below zero, the first id past the end (725 and 4) and one
    // far beyond. The pair 702 and 1 lies inside the table but was never filled. All of them
    // answer an empty entry, so a caller tells them from real ones by Hit.
    struct TOutside {
        Integer Account;
        Integer Cur;
    } outside[] = {{-1, 2}, {725, 2}, {1099, 0}, {720, -1}, {720, 4}, {702, 1}};
    for (const TOutside& o : outside) {
        SCOPED_TRACE(std::to_string(o.Account) + "/" + std::to_string(o.Cur));
        const TAccCurBalancesInfo info = table.LookupInfo(o.Account, o.Cur);
        EXPECT_EQ(info.Hit, 0);
        EXPECT_EQ(info.Debit, Currency());
    }
    // A row of an account or currency made after the table was sized is skipped.
    TAccCurBalancesInfo row;
    row.Debit = Money("1");
    EXPECT_FALSE(table.Put(725, 1, row));
    EXPECT_FALSE(table.Put(720, 4, row));
    // Id 702 has no account but lies within the sized range, so the row is accepted: Put checks
    // the bounds and not the chart.
    EXPECT_TRUE(table.Put(702, 3, row));
    // The row was put under currency 3 and is read back under 0, so Put also adds each row to the
    // account's base sum.
    EXPECT_EQ(table.LookupInfo(702, 0).Debit, Money("1"));
}

// Entries count only when Hit is set, so the 999 of the second one is ignored. The balance is 380
// - 80 = 300. What is available leaves out the held amount: 380 - 38 - 80 = 262.
TEST(vqaClassesCurDiff, AvailableBalancesSumTheHitEntriesAndGiveTheirRate) {
    TAccCurBalanceArr entries(3);
    entries[0].Hit = 1;
    entries[0].Balance = TBalance(Money("380"), Money("0"));
    entries[0].HoldBalance = TBalance(Money("38"), Money("0"));
    entries[0].CurBalance = TBalance(Money("100"), Money("0"));
    entries[1].Balance = TBalance(Money("999"), Money("0")); // not filled
    entries[2].Hit = 1;
    entries[2].Balance = TBalance(Money("0"), Money("80"));
    const TAccCurBalanceArrHelper sums{entries};
    EXPECT_EQ(sums.Balance().GetValue(), Money("300"));
    EXPECT_EQ(sums.CurBalance().GetValue(), Money("100"));
    EXPECT_EQ(sums.AvailableBalance().GetValue(), Money("262"));

    TCurBalanceItem item;
    // With nothing in the currency there is no divisor, and the rate is 0. Once both balances are
    // set it is base over currency, 375 / 100 = 3.75.
    EXPECT_EQ(item.Equ(), 0) << "no currency balance, no rate";
    item.SetAvailableBalance(TBalance(Money("375"), Money("0")));
    item.SetAvailableBalanceCur(TBalance(Money("100"), Money("0")));
    EXPECT_DOUBLE_EQ(item.Equ(), 3.75);

    TAccCurBalancesInfo info;
    info.Tag = 2;
    info.Hit = 1;
    // Sets a field of the movements after the closing date, so that Clear is checked on more than
    // the hit mark.
    info.AfterCredit = Money("5");
    info.Clear();
    EXPECT_EQ(info.Hit, 0);
    EXPECT_EQ(info.AfterCredit, Currency());
}
