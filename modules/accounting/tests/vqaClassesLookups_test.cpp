// The account and voucher look-ups on a firm database of the test
// PostgreSQL with the accounting schema, read through the administrator's
// session: balances by day and journal, per currency and available after
// held vouchers, currency rates, the lines' date range and months, the last
// process of an account, vouchers by reference, and the balance caches.
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "modules/accounting/tests/vqaBalancedLines.h"
#include "modules/accounting/tests/vqaTestSession.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/params/pmpClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::Money;

// The arguments are narrowed to Word without a range check, so callers pass plain calendar
// numbers. The result carries no time of day, which lets the tests compare it by EXPECT_EQ with
// the dates the look-ups return.
TDateTime LkpDay(int vYear, int vMonth, int vDay) {
    return rtl::EncodeDate(static_cast<Word>(vYear), static_cast<Word>(vMonth), static_cast<Word>(vDay));
}

// Puts the four amounts into one string so that a single comparison covers debit, credit and both
// held amounts. With debit 640 and held debit 40 it gives "640/0 held 40/0". The invariant format
// settings keep the text the same whatever the locale of the machine, which the fixed expected
// strings rely on.
std::string LkpBalanceText(const TBalance& vBalance) {
    return rtl::CurrToStr(vBalance.Debit, rtl::InvariantFormatSettings()) + "/" +
           rtl::CurrToStr(vBalance.Credit, rtl::InvariantFormatSettings()) + " held " +
           rtl::CurrToStr(vBalance.HoldDebit, rtl::InvariantFormatSettings()) + "/" +
           rtl::CurrToStr(vBalance.HoldCredit, rtl::InvariantFormatSettings());
}

// A text as an SQL literal.
std::string LkpQuoted(const std::string& vText) {
    // A quote is doubled, so a'b% becomes 'a''b%'. Nothing else is changed: backslashes stay as
    // they are, which fits PostgreSQL's standard literals, where a backslash is an ordinary
    // character.
    std::string text = "'";
    for (const char c : vText)
        text += c == '\'' ? std::string("''") : std::string(1, c);
    return text + "'";
}

// The lines the log holds while no sink is installed; the sink comes back after.
class TLookupsLog {
public:
    // The installed sink is taken into FSink before it is removed; in the other order there would
    // be nothing to put back. The count is taken last, so that it covers the lines already waiting
    // at the moment the sink is gone.
    TLookupsLog() : FSink(prmClasses::Log()->Logger()) {
        prmClasses::Log()->SetLogger(nullptr);
        FBefore = prmClasses::Log()->PendingLines().size();
    }
    // Restoring in the destructor also covers a test that leaves early through an ASSERT, so a
    // failed test does not leave the process-wide log without its sink.
    ~TLookupsLog() { prmClasses::Log()->SetLogger(FSink); }
    // Returns the lines added since construction, each ended by a line feed, or an empty text when
    // none came. It can be asked repeatedly, since it works on a copy of the pending lines and
    // removes nothing.
    std::string Text() const {
        const std::vector<std::string> pending = prmClasses::Log()->PendingLines();
        std::string text;
        for (size_t i = std::min(FBefore, pending.size()); i < pending.size(); ++i)
            text += pending[i] + "\n";
        return text;
    }

private:
    // Shared ownership keeps the sink alive while the log itself no longer refers to it.
    std::shared_ptr<ILogger> FSink;
    // The number of pending lines at construction; Text() starts at this index and so skips what
    // earlier code logged.
    size_t FBefore = 0;
};

// The account the vouchers' other sides are written on, outside the book.
constexpr int kLkpCounter = 11;

// Accounts 12 "الصندوق الرئيسي" and 13 "حساب الدولار" (a book 10 above both),
// 11 the account of the vouchers' other sides (below 13: look-ups size their
// tables by the highest account id);
// currencies 1 base, 2 "دولار" at 4, 3 without a rate; kind 30.
class TvqaLookupsTest : public vqatest::TAccSessionTest {
protected:
    // The base's SetUp must run first, because Exec needs the session it prepares. A skip there
    // ends only the base's own function, so it has to be asked for here, or the inserts would run
    // without a usable session.
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        // The rows below use the fixed ids 1 to 3, so existing currencies are removed first;
        // otherwise an id could collide, or a further currency could change the per-currency
        // results.
        Exec("delete from \"Currencies\"");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
             "\"CurEqu\") values (1, 'ليرة', 'SYP', 'قرش', 2, 1), (2, 'دولار', 'USD', 'سنت', 2, 4), "
             "(3, 'عملة بلا سعر', 'XXX', '', 2, 0)");
        // Account 11 has no parent, which keeps it out of the selections below book 10: those
        // tests count exactly the two accounts 12 and 13.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
             "(10, 'الأصول المتداولة', '1', true, null), (12, 'الصندوق الرئيسي', '11', false, 10), "
             "(13, 'حساب الدولار', '12', false, 10), (11, 'حساب مقابل', '9', false, null)");
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values "
             "(30, 'سند قيد', 0, '{\"Options\": {}}')");
    }

    // The amounts are SQL number texts, pasted into the statement without quotes. There is no
    // separate credit in the line's currency: Voucher writes Credit to both the currency and the
    // base column, so a line in a foreign currency should carry its amount on the debit side.
    struct TLkpLine {
        Integer Account;
        const char* Debit;
        const char* Credit;
        Integer Cur = 1;
        const char* CurDebit = nullptr; // the base amounts when null
    };
    // A voucher of vID with its lines at vDate (a timestamp text); its journal.
    Int64 Voucher(Int64 vID, const std::string& vDate, const std::vector<TLkpLine>& vLines, bool vHeld = false,
                  const std::string& vRefUID = {}) {
        // The insert names no journal; the database supplies it and "returning" brings it back. It
        // is needed before the lines are built, because each of them repeats the journal beside
        // the voucher id.
        const std::string journal =
            Sql("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouIsHold\", \"VouRefUID\") "
                "values (" +
                std::to_string(vID) + ", 30, '" + vDate + "', " + (vHeld ? "true" : "false") + ", " +
                (vRefUID.empty() ? std::string("null") : LkpQuoted(vRefUID)) + ") returning \"VouJournal\"");
        // Lines are numbered from 0 within their voucher, in the order of vLines.
        Integer number = 0;
        std::string values;
        for (const TLkpLine& line : vLines) {
            // For {13, "400", "0", 2, "100"} the line gets currency 2, currency debit 100 and base
            // debit 400. The rate column is written as 1 for every line, whatever the currency's
            // own rate is; the test of LookupAccJurBalance depends on that, as it gets 300 and not
            // 600.
            const std::string curDebit = line.CurDebit != nullptr ? line.CurDebit : line.Debit;
            values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(vID) + ", " +
                      std::to_string(number++) + ", 30, " + std::to_string(line.Account) + ", " + journal + ", '" +
                      vDate + "', " + std::to_string(line.Cur) + ", 1, " + curDebit + ", " + line.Credit + ", " +
                      line.Debit + ", " + line.Credit + ", false)";
        }
        // This column list and the value tuples built above must keep the same order and number.
        // The counter account goes along so that callers can give one-sided lines, as AddLines
        // does.
        Exec(vqatest::BalancedLinesSQL("\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
                                       "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", "
                                       "\"ItmDebit\", \"ItmCredit\", \"ItmIsAuto\"",
                                       values, kLkpCounter));
        return std::stoll(journal);
    }

    // Account 12, base currency: 15 Jan 2024 debit 1; 10 Feb debit 2; on
    // 11 Feb debit 4 (14:30), 8 and 16 in three journals in that order; 12
    // Feb debit 32; 3 Mar debit 64. Account 13: debit 100 dollars (base 400)
    // and debit 200 base on 20 Feb, and a held voucher of debit 40 base.
    void AddLines() {
        // The amounts on account 12 are powers of two, so a sum tells exactly which lines went
        // into it: 7 is 1 + 2 + 4, and 127 is all seven. Keep new amounts distinct in the same
        // way, or a wrong selection could give the right total.
        Voucher(5000000001LL, "2024-01-15", {{12, "1", "0"}});
        Voucher(5000000002LL, "2024-02-10", {{12, "2", "0"}});
        // The first of the three journals has the latest time of day. A look-up that ordered by
        // the full timestamp would put it after journals 2 and 3, while the expected answers count
        // it before them. The three calls must stay in this order, since the tests rely on the
        // journals rising.
        Journal1 = Voucher(5000000003LL, "2024-02-11 14:30", {{12, "4", "0"}});
        Journal2 = Voucher(5000000004LL, "2024-02-11", {{12, "8", "0"}});
        Journal3 = Voucher(5000000005LL, "2024-02-11", {{12, "16", "0"}});
        Voucher(5000000006LL, "2024-02-12", {{12, "32", "0"}});
        Voucher(5000000007LL, "2024-03-03", {{12, "64", "0"}});
        // Two lines in one voucher: 100 dollars worth 400 base, and 200 in the base currency. The
        // held 40 is a voucher of its own, because the held mark belongs to the voucher and not to
        // the line.
        Voucher(5000000008LL, "2024-02-20", {{13, "400", "0", 2, "100"}, {13, "200", "0"}});
        Voucher(5000000009LL, "2024-02-20", {{13, "40", "0"}}, true);
    }

    // The three journals are 0 until AddLines has run, and 0 means "the whole day" to
    // LookupAccBalance, so a test that passes them must call AddLines first.
    Int64 Journal1 = 0;
    Int64 Journal2 = 0;
    Int64 Journal3 = 0;
};

// A look-up's answer as text beside the one expected.
struct TLookupCase {
    const char* What;
    // Held as a function rather than a finished text, so that the look-up runs inside the loop,
    // under the trace that names its case.
    std::function<std::string(TAccAgent&)> Actual;
    std::string Expected;
};

TEST_F(TvqaLookupsTest, AnswersEachLookup) {
    TAccAgent* agent = LogIn();
    // An ASSERT, since the agent is dereferenced below; a failed login ends the test here instead
    // of crashing it.
    ASSERT_NE(agent, nullptr);
    AddLines();
    const auto balance = [](TAccAgent& vAgent, Integer vAccount, TDateTime vDay, Int64 vJournal) {
        return LkpBalanceText(vqaClasses::LookupAccBalance(vAgent, vAccount, 0, 0, vDay, vJournal)->Balance());
    };
    // The sums follow from AddLines: up to 11 February the earlier days give 1 + 2 = 3, journal 1
    // adds 4, journal 2 adds 8 and journal 3 adds 16. Passing a journal leaves that journal itself
    // out, hence 7 for journal 2 and 15 for journal 3. Account 13 gives 400 + 200 + 40 = 640, so
    // the held 40 is part of the debit as well as being shown apart. The capturing lambdas refer
    // to locals and fixture fields, and are run before these go out of scope.
    const TLookupCase cases[] = {
        {"a day and journal 2: earlier days and that day's journal 1 (at 14:30)",
         [&](TAccAgent& A) { return balance(A, 12, LkpDay(2024, 2, 11), Journal2); }, "7/0 held 0/0"},
        {"a day and journal 3: journals 1 and 2 of that day",
         [&](TAccAgent& A) { return balance(A, 12, LkpDay(2024, 2, 11), Journal3); }, "15/0 held 0/0"},
        {"a day and journal 0: the whole day", [&](TAccAgent& A) { return balance(A, 12, LkpDay(2024, 2, 11), 0); },
         "31/0 held 0/0"},
        {"no day: every line", [&](TAccAgent& A) { return balance(A, 12, 0, 0); }, "127/0 held 0/0"},
        {"the held voucher in the held amounts", [&](TAccAgent& A) { return balance(A, 13, 0, 0); }, "640/0 held 40/0"},
        {"account 0: an empty buffer", [&](TAccAgent& A) { return balance(A, 0, 0, 0); }, "0/0 held 0/0"},
        {"LookupEqu of a rate", [](TAccAgent& A) { return std::to_string(vqaClasses::LookupEqu(A, 2)); },
         std::to_string(4.0)},
        {"LookupEqu of a rate of 0", [](TAccAgent& A) { return std::to_string(vqaClasses::LookupEqu(A, 3)); },
         std::to_string(1.0)},
        {"LookupEqu of a missing currency", [](TAccAgent& A) { return std::to_string(vqaClasses::LookupEqu(A, 99)); },
         std::to_string(1.0)},
        {"LookupCurInfo of 0: the base",
         [](TAccAgent& A) {
             // Id 0 is answered with the record of currency 1, so the id that comes back differs
             // from the one asked for.
             const TCurrencyInfo cur = vqaClasses::LookupCurInfo(A, 0);
             return std::to_string(cur.ID) + " " + cur.Name;
         },
         "1 ليرة"},
        {"LookupCurInfo of a missing currency",
         [](TAccAgent& A) {
             // Unlike LookupEqu, which answers 1 for the same missing id, the record keeps a rate
             // of 0. Code that divides by the rate must therefore not take it from here unchecked.
             const TCurrencyInfo cur = vqaClasses::LookupCurInfo(A, 99);
             return std::to_string(cur.ID) + " [" + cur.Name + "] " + std::to_string(cur.Equ);
         },
         "0 [] " + std::to_string(0.0)},
        {"VouExistsID of a voucher id above 2^31",
         [](TAccAgent& A) { return std::to_string(vqaClasses::VouExistsID(A, Int64(5000000008LL))); }, "5000000008"},
        {"VouExistsID of a missing voucher id",
         [](TAccAgent& A) { return std::to_string(vqaClasses::VouExistsID(A, Int64(5000000099LL))); }, "0"},
    };
    for (const TLookupCase& item : cases) {
        SCOPED_TRACE(item.What);
        // EXPECT lets the remaining cases run after a mismatch, and the trace tells which row
        // failed.
        EXPECT_EQ(item.Actual(*agent), item.Expected);
    }
}

TEST_F(TvqaLookupsTest, AvailableBalanceInACurrency) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    AddLines();
    // Dollars at 4: 100 dollars, and (200 + 40 held - 40 held) base / 4.
    const std::unique_ptr<TCurBalanceItems> items = vqaClasses::LookupAccBalanceEqu(*agent, 13, 2);
    // Stops the test before Items(0) is asked of an empty list.
    ASSERT_EQ(items->Count(), 1);
    const TCurBalanceItem* item = items->Items(0);
    EXPECT_EQ(item->Account(), 13);
    EXPECT_EQ(item->AvailableBalanceCur().Debit, Money("150"));
    EXPECT_EQ(item->AvailableBalanceCur().Credit, Money("0"));
    // Balance counts the held voucher, 400 + 200 + 40, while the available balance below takes it
    // off again: 640 - 40 = 600. Both are in the base currency, whatever currency was asked for.
    EXPECT_EQ(item->Balance().Debit, Money("640"));
    EXPECT_EQ(item->AvailableBalance().Debit, Money("600"));

    // The book selects both accounts below it.
    const std::unique_ptr<TCurBalanceItems> book = vqaClasses::LookupAccBalanceEqu(*agent, 10, 2);
    // Accounts 12 and 13; the book itself gives no entry of its own.
    EXPECT_EQ(book->Count(), 2);
    // Currency 0 is the base, whose id differs: nothing; so is an unknown one.
    EXPECT_EQ(vqaClasses::LookupAccBalanceEqu(*agent, 13, 0)->Count(), 0);
    EXPECT_EQ(vqaClasses::LookupAccBalanceEqu(*agent, 13, 99)->Count(), 0);

    // Per currency: the held 40 is in HoldBalance and lowers the available
    // balance; Balance's own held amounts stay 0.
    const TAccCurBalanceArr perCur = vqaClasses::LookupAccCurBalances(*agent, 13);
    ASSERT_GE(perCur.size(), 3U);
    // The array is indexed by currency id, so entry 1 is the base currency. Its balance is 200 +
    // 40 = 240, held voucher included.
    EXPECT_EQ(perCur[1].Hit, 1);
    EXPECT_EQ(LkpBalanceText(perCur[1].Balance), "240/0 held 0/0");
    EXPECT_EQ(LkpBalanceText(perCur[1].HoldBalance), "40/0 held 0/0");
    EXPECT_EQ(LkpBalanceText(perCur[1].AvailableBalance()), "200/0 held 0/0");
    EXPECT_EQ(perCur[2].Hit, 1);
    EXPECT_EQ(perCur[2].CurName, "دولار");
    // CurBalance is in the currency itself: 100 dollars, not the 400 they are worth in base.
    EXPECT_EQ(LkpBalanceText(perCur[2].CurBalance), "100/0 held 0/0");
    EXPECT_EQ(perCur[3].Hit, 0);

    // A currency array that does not reach id 2: that currency's lines have no entry.
    TCurInfArray shortArray(2);
    // Two entries reach ids 0 and 1; entry 0 stays as constructed. The answer has the size of the
    // array passed in, and the dollar line is dropped without an error, which leaves a debit of
    // 240 for the base currency rather than 640 for the account.
    shortArray[1].ID = 1;
    shortArray[1].Name = "ليرة";
    shortArray[1].Equ = 1;
    const TAccCurBalanceArr cut = vqaClasses::LookupAccCurBalances(*agent, 13, shortArray);
    ASSERT_EQ(cut.size(), 2U);
    EXPECT_EQ(cut[1].Hit, 1);
    EXPECT_EQ(cut[1].Balance.Debit, Money("240"));
    EXPECT_TRUE(vqaClasses::LookupAccCurBalances(*agent, 0).empty());
}

TEST_F(TvqaLookupsTest, KeysOfZeroRunNoStatement) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // With the tables gone by their names, any statement would fail.
    Exec("alter table \"VouItems\" rename to \"VouItemsAway\"");
    // LookupEqu must answer 1 for key 0 without reading this table.
    Exec("alter table \"Currencies\" rename to \"CurrenciesAway\"");
    EXPECT_EQ(vqaClasses::LookupAccBalance(*agent, 0)->Balance().Debit, Money("0"));
    EXPECT_TRUE(vqaClasses::LookupAccCurBalances(*agent, 0).empty());
    EXPECT_DOUBLE_EQ(vqaClasses::LookupEqu(*agent, 0), 1.0);
    EXPECT_EQ(vqaClasses::VouExistsID(*agent, std::string()), 0);
    // The counter-check: a real account does need the renamed table and must throw. Without it,
    // the checks above would also pass if the renaming had no effect.
    EXPECT_THROW((void)vqaClasses::LookupAccBalance(*agent, 12), Exception);
    // The checks before this are EXPECTs, so a mismatch still reaches the renames and the tables
    // get their names back.
    Exec("alter table \"VouItemsAway\" rename to \"VouItems\"");
    Exec("alter table \"CurrenciesAway\" rename to \"Currencies\"");
}

TEST_F(TvqaLookupsTest, VoucherByReferenceUID) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // 2147483655, just above what a signed 32-bit integer holds, so an id cut to that width on its
    // way back would show. The shift is done on an Int64, since 1 << 31 does not fit a plain int.
    const Int64 big = (Int64(1) << 31) + 7;
    // The first two references differ where one has a percent sign. Used as a LIKE pattern, a'b%
    // would match a'bc too; the look-up has to compare for equality, and each text must find its
    // own voucher.
    Voucher(big, "2024-02-01", {{12, "5", "0"}}, false, "a'b%");
    Voucher(big + 1, "2024-02-01", {{12, "5", "0"}}, false, "a'bc");
    // The quotes, the semicolon and the SQL words are plain data here and must be found again as
    // one unbroken text.
    Voucher(big + 2, "2024-02-01", {{12, "5", "0"}}, false, "عقد \"٧\"; drop table x");
    EXPECT_EQ(vqaClasses::VouExistsID(*agent, std::string("a'b%")), big);
    EXPECT_EQ(vqaClasses::VouExistsID(*agent, std::string("a'bc")), big + 1);
    EXPECT_EQ(vqaClasses::VouExistsID(*agent, std::string("عقد \"٧\"; drop table x")), big + 2);
    // Neither a mere beginning of a reference nor one in other letter case counts as a match; both
    // give 0.
    EXPECT_EQ(vqaClasses::VouExistsID(*agent, std::string("a'b")), 0);
    EXPECT_EQ(vqaClasses::VouExistsID(*agent, std::string("A'B%")), 0);
}

TEST_F(TvqaLookupsTest, DateRangeAndMonths) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The array comes in with four entries and entry 0 named by the caller. FillMonthDateKeyArr
    // keeps entry 0 and sets the size anew: down to 1 without lines, then up to 4 on the second
    // call, for entry 0 and the three months.
    TKeyArray months(4);
    months[0].Name = "بدون";
    vqaClasses::FillMonthDateKeyArr(*agent, months);
    ASSERT_EQ(months.size(), 1U) << "no lines: entry 0 alone";
    EXPECT_EQ(months[0].Name, "بدون");

    AddLines();
    TDateTime first;
    TDateTime last;
    vqaClasses::LookupMinMaxDate(*agent, first, last);
    EXPECT_EQ(first, LkpDay(2024, 1, 15));
    EXPECT_EQ(last, LkpDay(2024, 3, 3));
    vqaClasses::FillMonthDateKeyArr(*agent, months);
    ASSERT_EQ(months.size(), 4U);
    // The month and year are joined by an en dash, not a hyphen, so a search by a typed hyphen
    // would not match these names.
    const char* names[] = {"01\u20132024", "02\u20132024", "03\u20132024"};
    const TDateTime days[] = {LkpDay(2024, 1, 1), LkpDay(2024, 2, 1), LkpDay(2024, 3, 1)};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(months[i + 1].Name, names[i]);
        // The tag is the day number of the first of the month, cut to an integer, and not that of
        // the month's first line: January gives the 1st although its line is of the 15th.
        EXPECT_EQ(months[i + 1].Tag, static_cast<Integer>(static_cast<double>(days[i])));
        EXPECT_EQ(months[i + 1].Hit, 1);
    }

    // A line of 1900 beside those of 2024: more than 131400 hours apart.
    Voucher(5000000100LL, "1900-01-02", {{12, "1", "0"}});
    // Created after the voucher is written, so that Text() holds what the look-up logs and not
    // what the insert might. The sink returns at the end of the test.
    const TLookupsLog log;
    vqaClasses::LookupMinMaxDate(*agent, first, last);
    // Both variables still hold January and March 2024 from the earlier call, so this also shows
    // that a range too wide clears them instead of leaving them untouched.
    EXPECT_EQ(first, TDateTime());
    EXPECT_EQ(last, TDateTime());
    EXPECT_NE(log.Text().find("Over Days ["), std::string::npos) << log.Text();
}

TEST_F(TvqaLookupsTest, LastProcessIsTheLatestThenTheHighestID) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // 2 to the power of 32, so the ids need more than 32 bits; cut to that width, the expected id
    // would come back as 9.
    const Int64 base = Int64(1) << 32;
    // Written out of order: the higher id of the latest date first.
    Exec("insert into \"AccProcs\" (\"AcpsID\", \"AcpsAccount\", \"AcpsBranch\", \"AcpsDate\") values (" +
         std::to_string(base + 9) + ", 12, null, '2024-03-01'), (" + std::to_string(base + 3) +
         ", 12, null, '2024-03-01'), (" + std::to_string(base + 20) + ", 12, null, '2024-02-01')");
    Int64 id = -1;
    TDateTime date = 1;
    // The date decides first: base + 20 is the highest id but is of February, so it loses. Of the
    // two rows of 1 March the higher id wins, base + 9 over base + 3.
    vqaClasses::LookupAccLastProc(*agent, 12, 0, id, date);
    EXPECT_EQ(id, base + 9);
    EXPECT_EQ(date, LkpDay(2024, 3, 1));
    // The variables hold the previous answer, so an account without a process must have both
    // overwritten with zeros.
    vqaClasses::LookupAccLastProc(*agent, 13, 0, id, date);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(date, TDateTime());
}

TEST_F(TvqaLookupsTest, BalanceCacheReadsOncePerAccount) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    AddLines();
    TAccBalanceCache cache;
    cache.LoadBalance(12);
    EXPECT_EQ(cache.Balance.Debit, Money("127"));
    // Written behind the cache's back: the stored 127 must stay until Refresh, which reads the
    // account loaded last again and gives 127 + 1000 = 1127.
    Voucher(5000000200LL, "2024-03-01", {{12, "1000", "0"}});
    cache.LoadBalance(12);
    EXPECT_EQ(cache.Balance.Debit, Money("127")) << "the same account is not read again";
    cache.Refresh();
    EXPECT_EQ(cache.Balance.Debit, Money("1127"));
    cache.LoadBalance(13);
    EXPECT_EQ(LkpBalanceText(cache.Balance), "640/0 held 40/0");
    // Account 0 clears the amounts left from account 13 rather than keeping them.
    cache.LoadBalance(0);
    EXPECT_EQ(LkpBalanceText(cache.Balance), "0/0 held 0/0");

    TActBalanceCache totals;
    totals.LoadBalance(12);
    // The expected amounts come from the direct look-up and not from fixed numbers; the cache has
    // to agree with it on both sides.
    const TBalance stored = vqaClasses::LookupAccTotalBalance(*agent, 12);
    EXPECT_EQ(totals.Balance.Debit, stored.Debit);
    EXPECT_EQ(totals.Balance.Credit, stored.Credit);
    totals.LoadBalance(0);
    EXPECT_EQ(totals.Balance.Debit, Money("0"));
}

TEST_F(TvqaLookupsTest, AverageBalanceWeighsEachLineByItsDays) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // April 2024, 30 days: +300 all of it, -300 from the 16th, 15 days.
    Voucher(5000000301LL, "2024-04-01", {{12, "300", "0"}});
    // Its time of 09:00 must not shorten the weight. The 16th counts as a whole day: 300 - 300 *
    // 15 / 30 = 150. Counted from the hour, it would be 14.625 days and the average 153.75.
    Voucher(5000000302LL, "2024-04-16 09:00", {{12, "0", "300"}});
    // Before the period: all of it; after it: nothing.
    Voucher(5000000303LL, "2024-03-20", {{13, "60", "0"}});
    Voucher(5000000304LL, "2024-05-01", {{13, "30", "0"}});
    const TDataKeyArray averages =
        vqaClasses::LookupAccAverageBalances(*agent, LkpDay(2024, 4, 1), LkpDay(2024, 4, 30), nullptr);
    // Checked before the entries are read by account id, the highest of which is 13.
    ASSERT_EQ(averages.size(), 14U) << "highest account id + 1";
    EXPECT_EQ(averages[12].Hit, 1);
    // Four decimals are written out so that a small error in the weighing shows, which a shorter
    // text would hide.
    EXPECT_EQ(rtl::CurrToStrF(averages[12].Value, ffFixed, 4), "150.0000");
    // The 60 from before the period weighs in full and the 30 from after it not at all; counting
    // both in full would give 90.
    EXPECT_EQ(averages[13].Value, Money("60"));
    EXPECT_EQ(averages[10].Hit, 0);

    // The period from the bag's dates, which do not drop earlier lines.
    vqaClasses::TParamsPtr params = prmClasses::MakeParams();
    params->GetParam("FromDate")->SetAsDateTime(LkpDay(2024, 4, 1));
    params->GetParam("ToDate")->SetAsDateTime(LkpDay(2024, 4, 30));
    const TDataKeyArray byBag = vqaClasses::LookupAccAverageBalances(*agent, params);
    EXPECT_EQ(byBag[12].Value, Money("150"));
    EXPECT_EQ(byBag[13].Value, Money("60"));

    // Without dates, the lines' own range (1 Mar to 1 May, 62 days).
    TDateTime first;
    TDateTime last;
    vqaClasses::FindMinMaxDate(*agent, first, last, prmClasses::MakeParams());
    // The date of the earliest line itself, account 13's of 20 March, and not the first day of its
    // month.
    EXPECT_EQ(first, LkpDay(2024, 3, 20));
    EXPECT_EQ(last, LkpDay(2024, 5, 1));
}

TEST_F(TvqaLookupsTest, JournalAccountsAndSubAccounts) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\", "
         "\"AccSbaGroup\") values (20, 'المبيعات', '4', false, 0, 77)");
    // The second sub-account lies below the first, not directly below the top, yet the count is 2:
    // nested ones of the account are counted as well.
    Exec("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmParent\", \"SbaAccount\") values "
         "(800, 'مشروع البناء', 0, 20), (801, 'المرحلة الأولى', 800, 20)");
    Integer group = -1;
    Integer count = -1;
    vqaClasses::LookupAccSbaInfo(*agent, 20, group, count);
    EXPECT_EQ(group, 77);
    EXPECT_EQ(count, 2);
    vqaClasses::LookupAccSbaInfo(*agent, 0, group, count);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(count, 0);

    // The lines balance by themselves, 25 + 10 + 5 against 40. Account 12 appears twice, so that
    // the look-up has two lines to sum into one entry of 15. Account 20 is outside book 10, which
    // makes the difference between three accounts in all and two under the book.
    const Int64 journal =
        Voucher(5000000401LL, "2024-04-01", {{13, "25", "0"}, {12, "10", "0"}, {12, "5", "0"}, {20, "0", "40"}});
    EXPECT_TRUE(vqaClasses::LookupJurAccounts(*agent, *Session->Transaction(), 0, 0).empty());
    const TManagedParamsArray all = vqaClasses::LookupJurAccounts(*agent, *Session->Transaction(), journal, 0);
    ASSERT_EQ(all.size(), 3U);
    const TManagedParamsArray under = vqaClasses::LookupJurAccounts(*agent, *Session->Transaction(), journal, 10);
    ASSERT_EQ(under.size(), 2U);
    TManagedParams first = under[0];
    TManagedParams second = under[1];
    // The values are joined by blanks in the order of the names: account 12, debit 10 + 5 = 15,
    // credit 0, code 11. The last is the account's code and not the counter account, whose id is
    // also 11.
    EXPECT_EQ(first.Concat({"ItmAccount", "ItmDebit", "ItmCredit", "ElmCode"}), "12 15 0 11");
    EXPECT_EQ(second.Concat({"ItmAccount", "ItmDebit", "ItmCredit", "ElmCode"}), "13 25 0 12");
    EXPECT_EQ(second.Concat({"ElmName"}), "حساب الدولار");
    // Account 12 is no book, so nothing lies below it; the account itself is not returned although
    // it has lines in the journal.
    EXPECT_TRUE(vqaClasses::LookupJurAccounts(*agent, *Session->Transaction(), journal, 12).empty());

    // A journal being written on another transaction: only that one sees it.
    prmDB::TRExecute(*Admin, [&](TkvcSQLCommand& Command) {
        Command.SetSQLText("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\") values "
                           "(5000000402, 30, '2024-04-02') returning \"VouJournal\"");
        // An ASSERT inside the lambda leaves the lambda alone, not the test.
        ASSERT_TRUE(Command.Execute(true));
        // Taken into a local before the same command gets its next statement, since the fields
        // belong to the result of this one.
        const Int64 open = kvFields::ReadAsInt64(Command.Fields()->Items(0));
        Command.SetSQLText(vqatest::BalancedLinesSQL(
            "\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", \"ItmDate\", \"ItmCur\", "
            "\"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", \"ItmIsAuto\"",
            "(5000000402, 0, 30, 12, " + std::to_string(open) + ", '2024-04-02', 1, 1, 9, 0, 9, 0, false)",
            kLkpCounter));
        (void)Command.Execute(false);
        // Both calls must stay inside the lambda, while the transaction is still open. PostgreSQL
        // shows uncommitted rows to their own transaction and to no other, so the same journal has
        // one account here and none on the session's transaction.
        EXPECT_EQ(vqaClasses::LookupJurAccounts(*agent, *Command.Transaction(), open, 0).size(), 1U);
        EXPECT_TRUE(vqaClasses::LookupJurAccounts(*agent, *Session->Transaction(), open, 0).empty());
    });
}

TEST_F(TvqaLookupsTest, PointsBetweenMemberships) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    Exec("insert into \"Memberships\" (\"MshpID\", \"MshpName\", \"MshpCode\", \"MshpIndex\", \"MshpPoints\") "
         "values (3, 'ذهبية', 'G', 2, 500), (1, 'فضية', 'S', 1, 100.5), (7, 'ماسية', 'D', 3, 1000)");
    struct TMshpCase {
        Integer From;
        Integer To;
        const char* Points;
    };
    // The answer adds the points of the levels above the lower one up to and including the higher,
    // and is negative on the way down: 1 to 7 gives 500 + 1000 = 1500, and 3 to 1 gives -500. An
    // unknown start gives 0. An unknown target acts as a place below the first level, so leaving 1
    // for it costs that level's own 100.5.
    const TMshpCase cases[] = {{1, 3, "500"}, {3, 1, "-500"}, {1, 7, "1500"},
                               {3, 3, "0"},   {0, 7, "0"},    {1, 99, "-100.5"}};
    for (const TMshpCase& item : cases) {
        SCOPED_TRACE(std::to_string(item.From) + " to " + std::to_string(item.To));
        EXPECT_EQ(vqaClasses::LookupMshpPoints(*agent, item.From, item.To), Money(item.Points));
    }
}

TEST_F(TvqaLookupsTest, AccountFlagsAndSubAccountSums) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    Exec("update \"Accounts\" set \"AccType\" = 2, \"AccFinal\" = 10, \"AccSubAccounts\" = true, "
         "\"AccUseSubAccount\" = true where \"ElmID\" = 13");
    Exec("insert into \"DraftAccounts\" (\"ElmID\", \"ElmName\") values (40, 'حساب مؤقت')");
    Exec("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (800, 'مشروع', 0)");
    Voucher(5000000501LL, "2024-04-01", {{13, "25", "0"}, {12, "0", "25"}});
    // Voucher has no column for a sub-account, so it is set afterwards, and on the line of account
    // 13 alone. The line of account 12 stays without one.
    Exec("update \"VouItems\" set \"ItmSubAccount\" = 800 where \"ItmMaster\" = 5000000501 and \"ItmAccount\" = 13");
    EXPECT_EQ(vqaClasses::LookupAccType(*agent, 13), 2);
    EXPECT_EQ(vqaClasses::LookupAccType(*agent, 12), 0);
    EXPECT_EQ(vqaClasses::LookupAccFinal(*agent, 13), 10);
    EXPECT_TRUE(vqaClasses::LookupSubAccounts(*agent, 13));
    EXPECT_TRUE(vqaClasses::LookupUseSubAccount(*agent, 13));
    EXPECT_FALSE(vqaClasses::LookupUseSubAccount(*agent, 99));
    EXPECT_TRUE(vqaClasses::LookupAccIsDraft(*agent, 40));
    EXPECT_FALSE(vqaClasses::LookupAccIsDraft(*agent, 13));
    EXPECT_FALSE(vqaClasses::LookupAccIsContact(*agent, 13));
    EXPECT_FALSE(vqaClasses::LookupAccIsContact(*agent, 0));
    // A 0 leaves that filter out, and two given keys must both match: account 12 has a credit of
    // 25, but none of it on sub-account 800. With both keys 0 the answer is zero and not the sum
    // of the whole table.
    EXPECT_EQ(vqaClasses::LookupSbaBalance(*agent, 0, 800).Debit, Money("25"));
    EXPECT_EQ(vqaClasses::LookupSbaBalance(*agent, 12, 0).Credit, Money("25"));
    EXPECT_EQ(vqaClasses::LookupSbaBalance(*agent, 12, 800).Credit, Money("0"));
    EXPECT_EQ(vqaClasses::LookupSbaBalance(*agent, 0, 0).Debit, Money("0"));
    EXPECT_EQ(vqaClasses::LookupJurElmRemain(*Session->Transaction(), 0), Money("0"));
}

} // namespace

namespace {

// The record look-ups: an account, a voucher with its journal and kind, a
// journal's payments per kind, the lines' sums by filters and by journal,
// the operation templates' default accounts, the newest financial year and
// the kinds of the accounting classes.
TEST_F(TvqaLookupsTest, RecordsOfAccountsVouchersPaymentsAndTemplates) {
    Exec("update \"Muniments\" set \"MunGuid\" = 'Vouchers' where \"MunID\" = 30");
    Exec("update \"Accounts\" set \"AccType\" = 2, \"AccSbaGroup\" = 7, \"AccUseSubAccount\" = true where \"ElmID\" = 13");
    // The MunGuid texts are what sorts the kinds into classes; the Find...Muniment checks at the
    // end of the test rest on them and on the one set for kind 30 above.
    Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\") values "
         "(31, 'سند قبض', 0, 'DebitPayments'), (32, 'سند صرف', 0, 'CreditPayments'), (33, 'قسط', 0, 'Installments')");
    Exec("insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopIsBook\", \"AcopDefAcc\") values "
         "(4, 'عمولة', false, 12), (5, 'مجموعة', true, null)");
    Exec("insert into \"AccCycles\" (\"AccyID\", \"AccyName\") values (1, '2023'), (2, '2024')");
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    AddLines();
    // AddLines does not keep the journal of this voucher, so it is read back by the voucher's id.
    const Int64 journal = std::stoll(Sql("select \"VouJournal\" from \"Vouchers\" where \"VouID\" = 5000000008"));
    // Kind 31 gets 10.5 + 4 = 14.5 and kind 32 gets 7. The second payment is on account 12 but
    // moves to 13, so asking for account 13 still gives 14.5, while the third has nothing to do
    // with 13 and drops out.
    Exec("insert into \"Payments\" (\"PayID\", \"PayJournal\", \"PayMuniment\", \"PayAccount\", \"PayAccMove\", "
         "\"PayDate\", \"PayValue\") values (6000000001, " +
         std::to_string(journal) + ", 31, 13, null, '2024-02-20', 10.5), (6000000002, " + std::to_string(journal) +
         ", 31, 12, 13, '2024-02-20', 4), (6000000003, " + std::to_string(journal) +
         ", 32, 12, null, '2024-02-20', 7)");

    const TAccInfo info = vqaClasses::LookupAccInfo(*agent, 13);
    EXPECT_EQ(info.ID, 13);
    EXPECT_EQ(info.Name, "حساب الدولار");
    EXPECT_EQ(info.Parent, 10);
    EXPECT_EQ(info.AccType, 2);
    EXPECT_EQ(info.AccSbaGroup, 7);
    EXPECT_TRUE(info.AccUseSubAccount);
    EXPECT_EQ(vqaClasses::LookupAccInfo(*agent, 99), TAccInfo()) << "no row: the cleared record";
    EXPECT_EQ(vqaClasses::LookupName(*agent, 12), "الصندوق الرئيسي");
    EXPECT_EQ(vqaClasses::LookupName(*agent, 0), "");

    const TVoucherItem voucher = vqaClasses::LookupVouInfo(*agent, 5000000008LL);
    EXPECT_EQ(voucher.JurID, journal);
    EXPECT_EQ(voucher.JurMuniment, 30);
    EXPECT_EQ(voucher.JurRefID, 5000000008LL) << "the journal refers to its voucher";
    EXPECT_EQ(voucher.MunName, "سند قيد");
    EXPECT_FALSE(voucher.VouIsHold);
    EXPECT_TRUE(vqaClasses::LookupVouInfo(*agent, 5000000009LL).VouIsHold);
    EXPECT_EQ(vqaClasses::LookupVouInfo(*agent, 1), TVoucherItem());

    EXPECT_EQ(vqaClasses::LookupJurPayments(*agent, journal, 0), "سند قبض [ 14.5 ]\rسند صرف [ 7 ]")
        << "one line per kind, joined by a carriage return alone";
    EXPECT_EQ(vqaClasses::LookupJurPayments(*agent, journal, 13), "سند قبض [ 14.5 ]") << "as account or moving account";
    EXPECT_EQ(vqaClasses::LookupJurPayments(*agent, 0, 0), "");
    EXPECT_EQ(vqaClasses::LookupPayment(*agent, 6000000002LL).AccMove, 13);
    EXPECT_EQ(vqaClasses::LookupPayment(*agent, 6000000002LL).ID, 6000000002LL);
    EXPECT_EQ(vqaClasses::LookupPayment(*agent, 0).ID, 0);

    // Names and values are matched by position. The held amounts stay 0 here even though the held
    // 40 is in the debit, unlike in LookupAccBalance.
    EXPECT_EQ(LkpBalanceText(vqaClasses::LookupBalance(*agent, {"Account"}, {TValue::From(Integer(13))})),
              "640/0 held 0/0")
        << "every line of the account, the held voucher's too";
    // The value 1 for VouHold selects the vouchers that are not held: 640 - 40 = 600.
    EXPECT_EQ(LkpBalanceText(vqaClasses::LookupBalance(*agent, {"Account", "VouHold"},
                                                       {TValue::From(Integer(13)), TValue::From(Integer(1))})),
              "600/0 held 0/0");
    const TDoubleBalance revalued = vqaClasses::LookupAccJurBalance(*agent, 13, journal);
    EXPECT_DOUBLE_EQ(revalued.Debit, 300.0) << "100 dollars and 200 base at their line rates of 1";
    EXPECT_DOUBLE_EQ(vqaClasses::LookupAccJurBalance(*agent, 13, 1).Debit, 0.0);

    const std::unique_ptr<TAccBuffer> buffer = vqaClasses::LookupAccBuffer(*agent, 13, true);
    EXPECT_EQ(buffer->Name, "حساب الدولار");
    EXPECT_EQ(LkpBalanceText(buffer->Balance()), "640/0 held 40/0");
    // With the last argument false the buffer comes without its balance being read, so zeros here
    // do not mean that the account has no lines.
    EXPECT_EQ(LkpBalanceText(vqaClasses::LookupAccBuffer(*agent, 13, false)->Balance()), "0/0 held 0/0");
    // A missing account still gives a buffer, with an empty name; callers cannot tell it by a null
    // pointer.
    EXPECT_EQ(vqaClasses::LookupAccBuffer(*agent, 99, true)->Name, "");

    EXPECT_EQ(vqaClasses::LookupAcopDefAcc(*agent, 4), 12);
    const TKeyRec defAcc = vqaClasses::LookupAcopDefAccRec(*agent, 4);
    EXPECT_EQ(defAcc.Tag, 12);
    EXPECT_EQ(defAcc.Name, "الصندوق الرئيسي");
    EXPECT_EQ(defAcc.Code, "11");
    EXPECT_EQ(defAcc.Hit, 1);
    EXPECT_EQ(vqaClasses::LookupAcopDefAccRec(*agent, 5).Hit, 0) << "a template without a default account";
    EXPECT_TRUE(vqaClasses::LookupAcopIsBook(*agent, 5));
    EXPECT_FALSE(vqaClasses::LookupAcopIsBook(*agent, 4));
    // Look-ups that find no row answer with a record whose id is 0, so callers test the id.
    EXPECT_EQ(vqaClasses::LookupAcopPayments(*agent, 7).ID, 0);
    EXPECT_EQ(vqaClasses::LookupAccProc(*agent, 0).ID, 0);
    EXPECT_EQ(vqaClasses::LookupAccMembership(*agent, 0).ID, 0);
    EXPECT_EQ(vqaClasses::LookupAccPointData(*agent, 12).AcmpID, 0);

    TManagedParams year = vqaClasses::LookupAccyCurrent(*agent);
    // An ASSERT, so that the value is not asked for when no year was found.
    ASSERT_TRUE(year.Exists("AccyName"));
    EXPECT_EQ(year.Find("AccyName").AsString(), "2024") << "the newest year";

    EXPECT_NE(vqaClasses::FindVouMuniment(*agent, 30), nullptr);
    EXPECT_NE(vqaClasses::FindVouMuniment(*agent, 33), nullptr) << "an installment kind is a voucher kind";
    EXPECT_NE(vqaClasses::FindInstMuniment(*agent, 33), nullptr);
    EXPECT_EQ(vqaClasses::FindInstMuniment(*agent, 30), nullptr);
    EXPECT_NE(vqaClasses::FindPayMuniment(*agent, 32), nullptr);
    EXPECT_EQ(vqaClasses::FindPayMuniment(*agent, 30), nullptr);
    // Key 0 gives no kind, and a kind of another class is refused the same way, by a null pointer.
    EXPECT_EQ(vqaClasses::FindPayMuniment(*agent, 0), nullptr);
    EXPECT_EQ(vqaClasses::FindCexMuniment(*agent, 31), nullptr);
}

} // namespace
