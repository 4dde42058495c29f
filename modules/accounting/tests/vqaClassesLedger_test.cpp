// The ledger builder on a firm database of the test PostgreSQL: entries of
// every shape (one against one, one against many, many against one, many
// against many, a line alone), faces within one voucher, opening rows per
// currency and the cross-account filter.
#include "modules/accounting/agent/vqaClassesLedger.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlScope.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using vqatest::Money;

// Accounts: 10 book "الصناديق" (parent NULL) with 20 "الصندوق الرئيسي" and
// 21 "صندوق الفرع"; 11 the customer with a long Arabic name; 30, 31, 32
// revenue accounts; 40 an account without lines. Currencies 1 (base) and 2.
class TvqaLedgerTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        Exec("delete from \"Currencies\"");
        // The rate 3.75 of currency 2 is repeated in the Voucher helper below, and the two have to
        // stay equal.
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
             "\"CurEqu\") values (1, 'ليرة', 'SYP', 'قرش', 2, 1), (2, 'دولار', 'USD', 'سنت', 2, 3.75)");
        // Kind 30 is the one every voucher and line of this fixture is written with.
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values (30, 'سند قيد', 0, "
             "'{\"Options\": {}}')");
        // Accounts 20 and 21 hang under book 10, which gives the cross-account test a sub-tree;
        // the other accounts stand outside it.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
             "(10, 'الصناديق', '1', true, null), (20, 'الصندوق الرئيسي', '11', false, 10), "
             "(21, 'صندوق الفرع', '12', false, 10), "
             "(11, 'شركة النور للتجارة والمقاولات العامة ذات المسؤولية المحدودة', '2', false, 0), "
             "(30, 'مبيعات المواد', '31', false, 0), (31, 'مبيعات الخدمات', '32', false, 0), "
             "(32, 'إيرادات أخرى', '33', false, 0), (40, 'حساب بلا حركة', '4', false, 0)");
    }

    // One voucher line. The amounts are texts that go into the SQL unquoted, so they have to be
    // valid numeric literals. The fields with defaults come last, which lets a plain base currency
    // line be written with just account, debit and credit.
    struct TLedgerLine {
        Integer Account;
        const char* Debit;
        const char* Credit;
        Integer Face = 0;
        const char* Note = "";
        Integer Cur = 1;
        const char* CurDebit = nullptr; // the base amounts when null
        const char* CurCredit = nullptr;
    };

    // Voucher 9100000000 + vNumber (journal 7100000000 + vNumber) with its lines numbered from 1.
    void Voucher(Integer vNumber, const std::string& vDate, const std::vector<TLedgerLine>& vLines,
                 const std::string& vNote = "قيد") {
        // The numbers lie beyond 32 bits, so a row or column that narrows an identifier shows up
        // in the comparisons. Number 1 gives voucher 9100000001 and journal 7100000001.
        const std::string id = std::to_string(9100000000LL + vNumber);
        const std::string journal = std::to_string(7100000000LL + vNumber);
        // Journal and voucher point at each other through JurRefID and VouJournal, which works
        // because both identifiers are computed beforehand. The plain number goes to JurMunNumber
        // and comes back in the ledger as VouMunNumber.
        Exec("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
             "values (" +
             journal + ", 30, " + id + ", '" + vDate + "', " + std::to_string(vNumber) + ")");
        Exec("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouNote\") values (" +
             id + ", " + journal + ", 30, '" + vDate + "', '" + vNote + "')");
        // The lines in one statement: the voucher balances when it is stored.
        Integer number = 0;
        std::string values;
        for (const TLedgerLine& line : vLines) {
            ++number;
            // The line {11, "0", "375", 0, "", 2, "0", "100"} becomes account 11, currency 2 at
            // 3.75, currency amounts 0 and 100, base amounts 0 and 375, face 0 and an empty note.
            // Without currency amounts the base amounts are written in their place.
            values += std::string(values.empty() ? "" : ", ") + "(" + id + ", " + std::to_string(number) + ", 30, " +
                      std::to_string(line.Account) + ", " + journal + ", '" + vDate + "', " + std::to_string(line.Cur) +
                      ", " + (line.Cur == 2 ? "3.75" : "1") + ", " +
                      (line.CurDebit != nullptr ? line.CurDebit : line.Debit) + ", " +
                      (line.CurCredit != nullptr ? line.CurCredit : line.Credit) + ", " + line.Debit + ", " +
                      line.Credit + ", " + std::to_string(line.Face) + ", '" + line.Note + "', false)";
        }
        // An insert without any row is not valid SQL, so a voucher without lines ends here with
        // just its journal and header.
        if (values.empty()) return;
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
             "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
             "\"ItmFace\", \"ItmNote\", \"ItmIsAuto\") values " +
             values);
    }

    // A manager over a bag of the given Boolean keys, logged in first.
    std::unique_ptr<TAccLedgerManager> Manager(const std::vector<std::string>& vOn,
                                               const std::shared_ptr<IMiscParams>& vParams = nullptr) {
        // The login happens once per test, so several managers in one test share the same session.
        if (Session == nullptr) LogIn();
        // A bag passed in is used itself, not copied: the keys in vOn are switched on in the
        // caller's object, and the manager gets that same bag.
        std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
        for (const std::string& name : vOn)
            params->GetParam(name)->SetAsBoolean(true);
        return std::make_unique<TAccLedgerManager>(params);
    }

    // The result rows as "account:debit/credit" joined by blanks.
    static std::string Rows(const TAccLedgerManager& vManager) {
        // Rows are read up to Count(), which is the manager's own statement of how many entries of
        // FAccArr belong to the last account. Account 0 in the text stands for a row that names no
        // single opposite account.
        std::string text;
        for (Integer i = 0; i < vManager.Count(); ++i) {
            const TLedgerCacheItem& row = vManager.FAccArr[static_cast<size_t>(i)];
            if (!text.empty()) text += ' ';
            text += std::to_string(row.ItmAccount) + ":" + rtl::CurrToStr(row.ItmDebit) + "/" +
                    rtl::CurrToStr(row.ItmCredit);
        }
        return text;
    }
};

TEST_F(TvqaLedgerTest, OneAgainstOneNamesTheOtherLineWithTheAmountOnTheAccountsSide) {
    Voucher(1, "2024-03-10", {{11, "100", "0"}, {20, "0", "100"}});
    auto manager = Manager({});
    // The row names account 20, yet the 100 stands in debit because account 11 was debited. Asking
    // the same manager for account 20 turns both around and replaces the earlier rows.
    ASSERT_TRUE(manager->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*manager), "20:100/0");
    const TLedgerCacheItem& row = manager->FAccArr[0];
    EXPECT_EQ(row.ItmMaster, 9100000001LL);
    EXPECT_EQ(row.Voucher->JurID, 7100000001LL);
    EXPECT_EQ(row.Voucher->VouMunNumber, "1");
    ASSERT_TRUE(manager->ProcessAccLedger(20));
    EXPECT_EQ(Rows(*manager), "11:0/100");
}

TEST_F(TvqaLedgerTest, TheLinesDescriptorTextsShowOnceTheFirmsVoucherLinesHaveAny) {
    Voucher(1, "2024-03-10", {{11, "100", "0"}, {20, "0", "100"}});
    auto without = Manager({});
    ASSERT_TRUE(without->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*without), "20:100/0");
    EXPECT_EQ(without->FAccArr[0].ItmDescriptors, "");

    // A value on the account's line (and one of another record, which no line shows).
    Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\") values (61, 'اللون', 0)");
    // Both values share the identifier 9100000001 and number 1 and differ only in DscdGuid, so a
    // read that matched identifier and number alone would also bring in the text meant for an
    // account.
    Exec("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
         "values ('VouItems', 9100000001, 1, 61, 'أزرق'), ('Accounts', 9100000001, 1, 61, 'ليس للسطر')");
    // A new manager is made once the values are stored, so the check does not depend on when a
    // manager finds out that there are any.
    auto with = Manager({});
    ASSERT_TRUE(with->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*with), "20:100/0");
    EXPECT_EQ(with->FAccArr[0].ItmDescriptors, "اللون=[أزرق]");
    // This is the same voucher seen from its second line. The text belongs to the asked account's
    // own line and not to the line the row names, which is why it was present for account 11 and
    // is empty here.
    ASSERT_TRUE(with->ProcessAccLedger(20));
    EXPECT_EQ(with->FAccArr[0].ItmDescriptors, "") << "the other line has none";
}

TEST_F(TvqaLedgerTest, EachRowCarriesItsOwnVouchersColumnsFromAccountToAccount) {
    // Voucher 3 has lines on two dates: two entries of one voucher.
    Voucher(1, "2024-03-10", {{11, "100", "0"}, {20, "0", "100"}}, "سند البيع الأول");
    Voucher(2, "2024-03-12", {{20, "40", "0"}, {30, "0", "40"}}, "سند الخدمة");
    Voucher(3, "2024-03-11", {{11, "0", "25"}, {30, "25", "0"}}, "سند مردود");
    Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
         "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
         "\"ItmFace\", \"ItmNote\", \"ItmIsAuto\") values (9100000003, 3, 30, 11, 7100000003, '2024-03-14', 1, 1, 5, 0, "
         "5, 0, 0, '', false), (9100000003, 4, 30, 20, 7100000003, '2024-03-14', 1, 1, 0, 5, 0, 5, 0, '', false)");
    auto manager = Manager({});
    // One manager goes from account 11 to 20 and back again, so voucher columns kept from the
    // previous account would appear on the wrong rows in the second pass.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(manager->ProcessAccLedger(11));
        ASSERT_EQ(Rows(*manager), "20:100/0 30:0/25 20:5/0");
        // Voucher 3 appears twice because it has two entries for account 11, on 11 and 14 March,
        // and both rows must carry its columns.
        const std::string notes[] = {"سند البيع الأول", "سند مردود", "سند مردود"};
        const Int64 journals[] = {7100000001LL, 7100000003LL, 7100000003LL};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(manager->FAccArr[i].Voucher->VouNote, notes[i]);
            EXPECT_EQ(manager->FAccArr[i].Voucher->JurID, journals[i]);
        }
        EXPECT_EQ(manager->FAccArr[2].Voucher->VouMunNumber, "3");
        ASSERT_TRUE(manager->ProcessAccLedger(20));
        // The rows follow the dates 10, 12 and 14 March, not the order in which the vouchers'
        // numbers were first met for account 11.
        ASSERT_EQ(Rows(*manager), "11:0/100 30:40/0 11:0/5");
        EXPECT_EQ(manager->FAccArr[1].Voucher->VouNote, "سند الخدمة");
        EXPECT_EQ(manager->FAccArr[1].Voucher->JurID, 7100000002LL);
        EXPECT_EQ(manager->FAccArr[2].Voucher->VouNote, "سند مردود");
    }
}

TEST_F(TvqaLedgerTest, ColumnsOnlyACellReadsAreLeftEmptyUnlessTheirLayoutIsShown) {
    Voucher(1, "2024-03-10", {{11, "300", "0", 0, "بيع"}, {30, "0", "100", 0, "دفعة"}, {31, "0", "200", 0, "خدمة"}},
            "سند 1");
    Voucher(2, "2024-03-11", {{11, "0", "75", 0, "رد"}, {20, "75", "0", 0, "صندوق"}}, "سند 2");
    // The managers in the loop are built directly and not through the helper, so the login has to
    // be done here.
    if (Session == nullptr) LogIn();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("ShowItemsDetail")->SetAsBoolean(true);
    struct TCase {
        const char* Shown;
        const char* Note;
        const char* VouNote;
    };
    // Each case answers yes to a single layout name, and the first to none of the named ones, so a
    // column filled without its layout is seen at once.
    for (const TCase& c : {TCase{"", "", ""}, TCase{"ItmNote", "دفعة", ""}, TCase{"VouNote", "", "سند 1"}}) {
        SCOPED_TRACE(c.Shown);
        const std::string shown = c.Shown;
        // The callback holds a reference to shown, which is declared before the manager and
        // therefore outlives it.
        TAccLedgerManager manager(params, [&](std::string_view vLayout) { return vLayout == shown; });
        ASSERT_TRUE(manager.ProcessAccLedger(11));
        // The rows, their amounts, journals and currencies do not depend on what is shown.
        EXPECT_EQ(Rows(manager), "30:100/0 31:200/0 20:0/75");
        const TLedgerCacheItem& row = manager.FAccArr[0];
        EXPECT_EQ(row.Voucher->JurID, 7100000001LL);
        EXPECT_EQ(row.ItmMaster, 9100000001LL);
        EXPECT_EQ(row.ItmCur, 1);
        // With detail on, the note is that of the opposite line on account 30, not the one account
        // 11 carries on its own line.
        EXPECT_EQ(row.ItmNote, c.Note);
        EXPECT_EQ(row.Voucher->VouNote, c.VouNote);
        EXPECT_EQ(row.Voucher->VouMunNumber, "") << "the journal's number has a layout of its own";
    }
    // Without the question every column is read, as before.
    auto all = Manager({"ShowItemsDetail"});
    ASSERT_TRUE(all->ProcessAccLedger(11));
    EXPECT_EQ(all->FAccArr[0].ItmNote, "دفعة");
    EXPECT_EQ(all->FAccArr[0].Voucher->VouMunNumber, "1");
}

TEST_F(TvqaLedgerTest, OneAgainstManyGivesARowPerOppositeLineOnlyWithDetail) {
    Voucher(1, "2024-03-10", {{11, "300", "0"}, {30, "0", "100"}, {31, "0", "100"}, {32, "0", "100"}});
    // The debit of 300 is split into the three credits of 100 that face it, and each amount is
    // turned to the debit side of account 11.
    auto detailed = Manager({"ShowItemsDetail"});
    ASSERT_TRUE(detailed->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*detailed), "30:100/0 31:100/0 32:100/0");
    // Without detail the entry stays one row with the full 300 and account 0, since no single
    // account stands opposite.
    auto summary = Manager({});
    ASSERT_TRUE(summary->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*summary), "0:300/0");
}

TEST_F(TvqaLedgerTest, ShrinkingMergesConsecutiveLinesOfOneAccountAndClearsNoteAndDocument) {
    Voucher(1, "2024-03-10",
            {{11, "300", "0", 0, "بيع"}, {30, "0", "100", 0, "دفعة أولى"}, {30, "0", "150", 0, "دفعة ثانية"},
             {31, "0", "50", 0, "خدمة"}});
    auto manager = Manager({"ShowItemsDetail"});
    manager->SetShrinkLeadAccounts(true);
    ASSERT_TRUE(manager->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*manager), "30:250/0 31:50/0");
    EXPECT_EQ(manager->FAccArr[0].ItmNote, "");
    EXPECT_EQ(manager->FAccArr[1].ItmNote, "خدمة");
    // The switch takes effect with the next ProcessAccLedger, so the same manager gives the
    // separate rows again without being rebuilt.
    manager->SetShrinkLeadAccounts(false);
    ASSERT_TRUE(manager->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*manager), "30:100/0 30:150/0 31:50/0");
}

TEST_F(TvqaLedgerTest, ManyAgainstOneNamesTheSingleOppositeLineWithTheAccountsOwnAmount) {
    Voucher(1, "2024-03-10",
            {{20, "100", "0", 0, "من الصندوق"}, {11, "100", "0", 0, "حصة العميل"}, {21, "100", "0", 0, "من الفرع"},
             {30, "0", "300", 0, "مبيعات آذار"}});
    auto manager = Manager({});
    // Account 11 is one of three debits against a single credit of 300. The row names account 30
    // but shows 100, the share of account 11, because showing 300 would count the other two shares
    // as well.
    ASSERT_TRUE(manager->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*manager), "30:100/0");
    EXPECT_EQ(manager->FAccArr[0].ItmNote, "حصة العميل");
    // The number is that of the opposite line, the fourth of the voucher, although the note beside
    // it is the account's own.
    EXPECT_EQ(manager->FAccArr[0].ItmNumber, 4);
    // With this option the note comes from the opposite line too; the account and the amount stay
    // as they were.
    auto lead = Manager({"ShowDescLeadAccount"});
    ASSERT_TRUE(lead->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*lead), "30:100/0");
    EXPECT_EQ(lead->FAccArr[0].ItmNote, "مبيعات آذار");
    // Seen from the single line the entry is one against many.
    ASSERT_TRUE(lead->ProcessAccLedger(30));
    EXPECT_EQ(Rows(*lead), "0:0/300");
}

TEST_F(TvqaLedgerTest, ManyAgainstManyAndLinesAloneShowTheLeadLine) {
    // Two debits of 100 and 50 face two credits of 120 and 30. No credit can be assigned to one
    // debit, so the row shows account 0 with the line's own 100, with detail or without it.
    Voucher(1, "2024-03-10", {{11, "100", "0"}, {20, "50", "0"}, {30, "0", "120"}, {31, "0", "30"}});
    // A line alone in its entry (its other side an entry of its own): a credit
    // is classified many to one with no opposite line.
    Voucher(2, "2024-03-11", {{11, "0", "40"}, {20, "40", "0", 1}});
    // The other face takes the balancing line away, so the debit stands alone and is classified
    // one to many. With detail such an entry gives one row per opposite line, which here means
    // none.
    Voucher(3, "2024-03-12", {{11, "25", "0"}, {20, "0", "25", 1}});
    // All lines of the entry on one side.
    Voucher(4, "2024-03-13", {{11, "0", "5"}, {20, "0", "6"}, {21, "0", "7"}, {30, "18", "0", 1}});
    auto detailed = Manager({"ShowItemsDetail"});
    ASSERT_TRUE(detailed->ProcessAccLedger(11));
    // Three rows for four vouchers: the lone debit of 25 from voucher 3 has no opposite line to
    // list and appears only in the summary below.
    EXPECT_EQ(Rows(*detailed), "0:100/0 0:0/40 0:0/5");
    auto summary = Manager({});
    ASSERT_TRUE(summary->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*summary), "0:100/0 0:0/40 0:25/0 0:0/5");
}

TEST_F(TvqaLedgerTest, FacesSplitOneVoucherIntoEntries) {
    // Taken as one entry these six lines would be many against many. Split by face, the first two
    // pairs are one against one, and the third gives no row because account 11 has no line in it.
    Voucher(1, "2024-03-10",
            {{11, "100", "0", 1},
             {20, "0", "100", 1},
             {11, "0", "60", 2},
             {30, "60", "0", 2},
             {31, "0", "10", 3},
             {32, "10", "0", 3}});
    auto manager = Manager({});
    ASSERT_TRUE(manager->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*manager), "20:100/0 30:0/60");
}

TEST_F(TvqaLedgerTest, CrossAccountKeepsOnlyEntriesTouchingItsSubTree) {
    Voucher(1, "2024-03-10", {{11, "100", "0"}, {20, "0", "100"}});
    Voucher(2, "2024-03-11", {{11, "70", "0"}, {30, "0", "70"}});
    Voucher(3, "2024-03-12", {{11, "0", "20"}, {21, "20", "0"}});
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // Account 10 is a book without lines of its own, so the entries can only be kept through its
    // children 20 and 21. Voucher 2 is left out because account 30 lies outside.
    params->GetParam("CrossAccount")->SetAsInteger(10);
    auto manager = Manager({}, params);
    ASSERT_TRUE(manager->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*manager), "20:100/0 21:0/20");
    // The sub-tree of the first account set is kept.
    manager->SetCrossAccount(30);
    ASSERT_TRUE(manager->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*manager), "20:100/0 21:0/20");
    // Zero switches the filter off, even though a sub-tree was set earlier, and voucher 2 takes
    // its place by date again.
    manager->SetCrossAccount(0);
    ASSERT_TRUE(manager->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*manager), "20:100/0 30:70/0 21:0/20");
}

TEST_F(TvqaLedgerTest, PriorBalanceOpensWithOneRowPerCurrencyDatedTheDayBefore) {
    Voucher(1, "2024-01-10", {{11, "1000", "0"}, {20, "0", "1000"}});
    // The customer's line is in currency 2, 100 at 3.75, so its base amount is 375, and the cash
    // line opposite is in the base currency.
    Voucher(2, "2024-02-20", {{11, "0", "375", 0, "", 2, "0", "100"}, {20, "375", "0"}});
    Voucher(3, "2024-03-01", {{11, "50", "0"}, {20, "0", "50"}});
    // Starting on 1 March 2024, the lines of January and February become two opening rows, one per
    // currency, dated 29 February. The voucher of 1 March itself belongs to the period. Starting a
    // year earlier nothing lies before the period, so all three vouchers are listed and Day 0
    // marks that there is no opening row to look at.
    struct TCase {
        Word Year;
        Word Month;
        const char* Rows;
        double Day;
    } cases[] = {
        {2024, 3, "0:1000/0 0:0/375 20:50/0", rtl::EncodeDate(2024, 2, 29)},
        {2023, 3, "20:1000/0 20:0/375 20:50/0", 0},
    };
    for (const TCase& c : cases) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("FromDate")->SetAsDateTime(rtl::EncodeDate(c.Year, c.Month, 1));
        auto manager = Manager({"PriorBalance"}, params);
        ASSERT_TRUE(manager->ProcessAccLedger(11));
        EXPECT_EQ(Rows(*manager), c.Rows);
        if (c.Day == 0) continue;
        // The base currency's opening row comes first and that of currency 2 second. The row text
        // above shows its base amount 375, while the amount in its own currency is the 100 checked
        // here.
        const TLedgerCacheItem& dollars = manager->FAccArr[1];
        EXPECT_EQ(dollars.ItmCur, 2);
        EXPECT_EQ(dollars.ItmCurCredit, Money("100"));
        EXPECT_EQ(dollars.ItmDate.Value, c.Day);
        EXPECT_EQ(dollars.Voucher->VouDate.Value, c.Day);
        EXPECT_EQ(dollars.ItmNote, prmLangs::_("accounts->msgAccLedgerPriorBalance"));
        // An opening row belongs to no voucher, so its master is 0, yet it still has a Voucher
        // object that carries the date.
        EXPECT_EQ(dollars.ItmMaster, 0);
    }
    // No opening row without the option, nor without a start.
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("FromDate")->SetAsDateTime(rtl::EncodeDate(2024, 3, 1));
    auto plain = Manager({}, params);
    ASSERT_TRUE(plain->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*plain), "20:50/0");
    // With the option on but no FromDate there is no "before", so every line is listed as an
    // ordinary row.
    auto noStart = Manager({"PriorBalance"});
    ASSERT_TRUE(noStart->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*noStart), "20:1000/0 20:0/375 20:50/0");
}

TEST_F(TvqaLedgerTest, AnAccountWithoutLinesGivesFalseAndAnOpeningRowAloneStaysCounted) {
    Voucher(1, "2024-01-10", {{11, "1000", "0"}, {20, "0", "1000"}});
    auto manager = Manager({});
    // False means that the account had no lines to list, and the count is back at zero.
    EXPECT_FALSE(manager->ProcessAccLedger(40));
    EXPECT_EQ(manager->Count(), 0);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("FromDate")->SetAsDateTime(rtl::EncodeDate(2024, 3, 1));
    auto prior = Manager({"PriorBalance"}, params);
    // The only voucher lies before the period, so the result is false although one opening row was
    // built. A caller that wants the opening balance has to look at Count() and not only at the
    // result.
    EXPECT_FALSE(prior->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*prior), "0:1000/0");
}

TEST_F(TvqaLedgerTest, HeldOnlyKeepsTheEntriesOfHeldVouchers) {
    Voucher(1, "2024-03-10", {{11, "100", "0"}, {20, "0", "100"}});
    Voucher(2, "2024-03-11", {{11, "0", "30"}, {30, "30", "0"}}, "سند معلق");
    // The voucher is marked after it is stored because the helper has no parameter for it.
    Exec("update \"Vouchers\" set \"VouIsHold\" = true where \"VouID\" = 9100000002");
    auto held = Manager({"OnlyIsHold"});
    ASSERT_TRUE(held->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*held), "30:0/30");
    EXPECT_TRUE(held->FAccArr[0].Voucher->VouIsHold);
    EXPECT_EQ(held->FAccArr[0].Voucher->VouNote, "سند معلق");
    // Account 20 occurs only in voucher 1, which is not held, so under this option it counts as an
    // account without lines.
    EXPECT_FALSE(held->ProcessAccLedger(20));
    // Without the option held vouchers are not left out; they are listed with the others.
    auto all = Manager({});
    ASSERT_TRUE(all->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*all), "20:100/0 30:0/30");
}

// The vouchers statement runs on a further connection beside the lines
// statement; inside an open transaction only the session's connection sees
// what the transaction wrote, so both run there.
TEST_F(TvqaLedgerTest, InsideAnOpenTransactionItsOwnVouchersShowWithTheirColumns) {
    // This voucher is stored before the transaction starts, so the result has to combine committed
    // rows with rows only the transaction can see.
    Voucher(1, "2024-03-10", {{11, "100", "0"}, {20, "0", "100"}}, "قيد مثبت");
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    agent->StartTransaction();
    TkvcSQLTransaction& transaction = *agent->Transaction();
    // The second voucher is written through the agent's own transaction. The Voucher helper would
    // write it through the fixture's Exec, and it would then not be an uncommitted row of this
    // session.
    transaction.Execute("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", "
                        "\"JurMunNumber\") values (7100000002, 30, 9100000002, '2024-03-11', 2)");
    transaction.Execute("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", "
                        "\"VouNote\") values (9100000002, 7100000002, 30, '2024-03-11', 'قيد لم يحفظ بعد')");
    transaction.Execute("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
                        "\"ItmJournal\", \"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", "
                        "\"ItmDebit\", \"ItmCredit\") values (9100000002, 1, 30, 11, 7100000002, '2024-03-11', 1, "
                        "1, 0, 45.5, 0, 45.5), (9100000002, 2, 30, 30, 7100000002, '2024-03-11', 1, 1, 45.5, 0, "
                        "45.5, 0)");
    // The manager is made while the transaction is open, and it then reports that it reads
    // vouchers on the session's connection only.
    auto manager = Manager({});
    EXPECT_FALSE(manager->ReadsVouchersBeside());
    ASSERT_TRUE(manager->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*manager), "20:100/0 30:0/45.5");
    ASSERT_EQ(manager->Count(), 2);
    EXPECT_EQ(manager->FAccArr[0].Voucher->VouNote, "قيد مثبت");
    // This note exists only inside the open transaction, so a vouchers statement run on another
    // connection could not have returned it.
    EXPECT_EQ(manager->FAccArr[1].Voucher->VouNote, "قيد لم يحفظ بعد");
    EXPECT_EQ(manager->FAccArr[1].Voucher->JurID, 7100000002LL);
    // The manager is released before the rollback, so it does not outlive the transaction it read
    // in.
    manager.reset();
    agent->RollbackTransaction();
}

// A further connection the server ends between two accounts: the vouchers
// are read again on the session's connection and the rows stay whole.
TEST_F(TvqaLedgerTest, AFurtherConnectionTheServerEndsLeavesTheRowsWhole) {
    Voucher(1, "2024-03-10", {{11, "100", "0"}, {20, "0", "100"}}, "قيد أول");
    Voucher(2, "2024-03-11", {{11, "0", "30"}, {30, "30", "0"}}, "قيد ثان");
    auto manager = Manager({});
    EXPECT_TRUE(manager->ReadsVouchersBeside());
    // This first run has the further connection in use before it is ended below.
    ASSERT_TRUE(manager->ProcessAccLedger(11));
    EXPECT_EQ(Rows(*manager), "20:100/0 30:0/30");
    // Every backend of the firm but the administrator's and the session's.
    std::unique_ptr<TkvcSQLCommand> own =
        vqaClasses::CurrentAccAgent().Transaction()->CreateCommand("select pg_backend_pid()");
    ASSERT_TRUE(own->Execute(true));
    const std::string session = own->Fields()->Items(0)->GetAsString();
    // The command is released at once so that it holds no open result on the session's connection
    // while the ledger reads there.
    own.reset();
    // pg_backend_pid() here is the connection running this statement, and the session's number is
    // spared as well. A result other than 0 shows that there was a further connection to end,
    // without which the rounds below would prove nothing.
    EXPECT_NE(Sql("select count(pg_terminate_backend(pid)) from pg_stat_activity where datname = "
                  "current_database() and pid <> pg_backend_pid() and pid <> " +
                  session),
              "0");
    // The first round meets the ended connection; the second shows that the manager goes on
    // working after it has fallen back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager->ProcessAccLedger(11));
        EXPECT_EQ(Rows(*manager), "20:100/0 30:0/30");
        ASSERT_EQ(manager->Count(), 2);
        EXPECT_EQ(manager->FAccArr[0].Voucher->VouNote, "قيد أول");
        EXPECT_EQ(manager->FAccArr[1].Voucher->VouNote, "قيد ثان");
    }
    // After the loss the manager no longer claims to read beside, so it stays on the session's
    // connection.
    EXPECT_FALSE(manager->ReadsVouchersBeside());
}

// An account of many lines reads them in parts by date, run at once: the
// rows, their order, vouchers and notes are those of one statement, with
// and without the entries' detail.
TEST_F(TvqaLedgerTest, AnAccountReadInPartsByDateGivesTheRowsOfOneStatement) {
    Voucher(1, "2024-01-10", {{11, "100", "0"}, {20, "0", "100"}}, "قيد أول");
    Voucher(2, "2024-03-01", {{11, "0", "30"}, {30, "30", "0"}}, "قيد ثان");
    Voucher(3, "2024-06-15", {{11, "50", "0"}, {20, "0", "20"}, {30, "0", "30"}}, "قيد لعدة حسابات");
    Voucher(4, "2024-09-20", {{11, "5", "0"}, {20, "0", "5"}}, "قيد رابع");
    // One voucher with two faces on the last date: its two entries must stay apart and in order
    // when the last part is read.
    Voucher(5, "2024-12-31", {{11, "0", "7"}, {21, "7", "0"}, {11, "0", "1", 1}, {31, "1", "0", 1}}, "وجهان");
    // The threshold is static and thus shared by all managers of the process. The scope guard puts
    // it back even when an ASSERT leaves the test early, so later tests do not run with a changed
    // value.
    const Integer saved = TAccLedgerManager::PartedLines;
    const rtl::TScopeExit restore([saved]() noexcept { TAccLedgerManager::PartedLines = saved; });
    // Adds voucher, journal and note to each row, so that a part whose rows were joined to the
    // wrong vouchers differs even where the amounts agree.
    const auto described = [](const TAccLedgerManager& vManager) {
        std::string text = Rows(vManager);
        for (Integer i = 0; i < vManager.Count(); ++i) {
            const TLedgerCacheItem& row = vManager.FAccArr[static_cast<size_t>(i)];
            text += " | " + std::to_string(row.ItmMaster) + " " + std::to_string(row.Voucher->JurID) + " " +
                    row.Voucher->VouNote;
        }
        return text;
    };
    for (const bool detail : {false, true}) {
        SCOPED_TRACE(detail ? "ShowItemsDetail" : "no detail");
        const std::vector<std::string> on =
            detail ? std::vector<std::string>{"ShowItemsDetail"} : std::vector<std::string>{};
        // A threshold of a million lines is far above the six lines of account 11, so this manager
        // reads them with one statement and serves as the reference.
        TAccLedgerManager::PartedLines = 1000000;
        auto whole = Manager(on);
        ASSERT_TRUE(whole->ProcessAccLedger(11));
        EXPECT_EQ(whole->PartedAccounts(), 0);
        // A threshold of 1 makes the same six lines enough to be read in parts.
        TAccLedgerManager::PartedLines = 1;
        auto parted = Manager(on);
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_TRUE(parted->ProcessAccLedger(11));
            EXPECT_EQ(described(*parted), described(*whole));
        }
        // The counter runs on over the manager's life: two passes over one account count as two.
        EXPECT_EQ(parted->PartedAccounts(), 2);
        // Only voucher 3 differs between the two: its debit of 50 is one row without detail and
        // splits into 20 and 30 with it.
        EXPECT_EQ(Rows(*parted), detail ? "20:100/0 30:0/30 20:20/0 30:30/0 20:5/0 21:0/7 31:0/1"
                                        : "20:100/0 30:0/30 0:50/0 20:5/0 21:0/7 31:0/1");
    }
}

// Further connections are opened at once, each on a backend of its own.
// When the server takes none, none is kept, and a ledger whose vouchers are
// read beside reads an account of many lines by one statement, with the same
// rows as before.
TEST_F(TvqaLedgerTest, FurtherConnectionsOpenAtOnceOrNoneIsKept) {
    Voucher(1, "2024-01-10", {{11, "100", "0"}, {20, "0", "100"}}, "قيد أول");
    Voucher(2, "2024-06-15", {{11, "0", "30"}, {30, "30", "0"}}, "قيد ثان");
    // The amount uses eleven digits before the point and four after it, so a reading path that
    // loses digits changes the row text.
    Voucher(3, "2024-12-31", {{11, "99999999999.9999", "0"}, {31, "0", "99999999999.9999"}}, "قيد كبير");
    LogIn();
    TAccAgent& agent = vqaClasses::CurrentAccAgent();
    // Asking for no connections is allowed and gives an empty list.
    EXPECT_TRUE(agent.CreateConnections(0).empty());
    const std::string backends = "select count(*) from pg_stat_activity where datname = current_database()";
    // The connection that runs the count may be included, but it is so both times, and only the
    // difference of three matters below.
    const Integer before = std::stoi(Sql(backends));
    {
        // The list lives in this block, so the three connections are released before the part of
        // the test that refuses new ones.
        std::vector<std::unique_ptr<TkvcSQLConnection>> links = agent.CreateConnections(3);
        ASSERT_EQ(links.size(), 3u);
        std::set<std::string> pids;
        for (const std::unique_ptr<TkvcSQLConnection>& link : links) {
            ASSERT_TRUE(link != nullptr && link->Connected());
            std::unique_ptr<TkvcSQLTransaction> transaction = link->CreateTransaction();
            std::unique_ptr<TkvcSQLCommand> pid = transaction->CreateCommand("select pg_backend_pid()");
            ASSERT_TRUE(pid->Execute(true));
            pids.insert(pid->Fields()->Items(0)->GetAsString());
        }
        // A set keeps equal numbers once, so three entries prove three separate backends and not
        // one connection handed out three times.
        EXPECT_EQ(pids.size(), 3u);
        EXPECT_EQ(std::stoi(Sql(backends)), before + 3);
    }
    const Integer saved = TAccLedgerManager::PartedLines;
    // The guard also lets connections in again. It is noexcept, so an exception leaving it would
    // end the whole test program; that is why a failure of the cluster statement is swallowed
    // here.
    const rtl::TScopeExit restore([this, saved]() noexcept {
        TAccLedgerManager::PartedLines = saved;
        try {
            kvtest::ExecOnCluster("alter database \"" + Firm.Name + "\" allow_connections true");
        } catch (...) {
        }
    });
    TAccLedgerManager::PartedLines = 1000000;
    auto whole = Manager({});
    ASSERT_TRUE(whole->ProcessAccLedger(11));
    const std::string rows = Rows(*whole);
    EXPECT_EQ(rows, "20:100/0 30:0/30 31:99999999999.9999/0");
    TAccLedgerManager::PartedLines = 1;
    // This manager has to be made while connections are still allowed, since it needs its
    // connection for reading vouchers beside.
    auto parted = Manager({});
    EXPECT_TRUE(parted->ReadsVouchersBeside());
    // The setting refuses new connections but leaves the open ones alone, so the session and the
    // manager's further connection go on working.
    kvtest::ExecOnCluster("alter database \"" + Firm.Name + "\" allow_connections false");
    EXPECT_THROW((void)agent.CreateConnections(3), std::exception);
    ASSERT_TRUE(parted->ProcessAccLedger(11));
    // The threshold of 1 asks for parts, but no part could get a connection, so the account is
    // read by one statement and not counted as parted.
    EXPECT_EQ(parted->PartedAccounts(), 0);
    EXPECT_EQ(Rows(*parted), rows);
    ASSERT_EQ(parted->Count(), 3);
    EXPECT_EQ(parted->FAccArr[2].Voucher->VouNote, "قيد كبير");
    EXPECT_EQ(parted->FAccArr[2].Voucher->JurID, 7100000003LL);
}

// A voucher another user commits while an account is read beside and in
// parts is in none of its statements: the prior balance, the vouchers and
// every part read the snapshot the session's connection took, and the rows
// are those of the data before the commit. The next account read sees it.
TEST_F(TvqaLedgerTest, AVoucherCommittedWhileThePartsAreReadIsInNoneOfThem) {
    Voucher(1, "2024-01-10", {{11, "100", "0"}, {20, "0", "100"}}, "قيد أول");
    Voucher(2, "2024-03-01", {{11, "0", "30"}, {30, "30", "0"}}, "قيد ثان");
    Voucher(3, "2024-06-15", {{11, "50", "0"}, {20, "0", "20"}, {30, "0", "30"}}, "قيد لعدة حسابات");
    Voucher(4, "2024-12-31", {{11, "0", "7"}, {21, "7", "0"}}, "قيد رابع");
    const Integer saved = TAccLedgerManager::PartedLines;
    // The hook is static and its closure refers to the local counter, so it has to be cleared
    // before another test exports a snapshot.
    const rtl::TScopeExit restore([saved]() noexcept {
        TAccLedgerManager::PartedLines = saved;
        vqaClasses::TAccSharedSnapshot::OnExported = nullptr;
    });
    // Each manager gets a bag of its own with the same content. The period starts on 1 February,
    // so voucher 1 goes into the prior balance.
    const auto params = [] {
        std::shared_ptr<IMiscParams> bag = prmClasses::MakeParams();
        bag->GetParam("PriorBalance")->SetAsBoolean(true);
        bag->GetParam("FromDate")->SetAsDateTime(rtl::EncodeDate(2024, 2, 1));
        return bag;
    };
    TAccLedgerManager::PartedLines = 1000000;
    auto whole = Manager({}, params());
    ASSERT_TRUE(whole->ProcessAccLedger(11));
    // The reference is 0:100/0 for the prior balance, then 30:0/30, 0:50/0 and 21:0/7.
    const std::string before = Rows(*whole);
    TAccLedgerManager::PartedLines = 1;
    auto parted = Manager({}, params());
    ASSERT_TRUE(parted->ReadsVouchersBeside());
    // Before the period (the prior balance), in the first part and in the
    // last, committed on a connection of their own.
    Integer commits = 0;
    // The hook is called when the snapshot has been exported, so the session's view is already
    // fixed while the other statements have yet to adopt it. Each of the three vouchers would
    // change a different statement: the opening row would become 109, and accounts 32 and 21 would
    // each gain a row.
    vqaClasses::TAccSharedSnapshot::OnExported = [this, &commits]() {
        // The second account read exports a snapshot again. Without this test the hook would then
        // try to write the same three voucher numbers once more.
        if (commits++ > 0) return;
        Voucher(5, "2024-01-20", {{11, "9", "0"}, {31, "0", "9"}}, "قبل الفترة");
        Voucher(6, "2024-03-01", {{11, "4", "0"}, {32, "0", "4"}}, "مع الأول");
        Voucher(7, "2024-12-31", {{11, "0", "2"}, {21, "2", "0"}}, "مع الأخير");
    };
    ASSERT_TRUE(parted->ProcessAccLedger(11));
    EXPECT_EQ(commits, 1);
    // Confirms that the account was really read in parts; otherwise equal rows would say nothing
    // about a shared snapshot.
    EXPECT_EQ(parted->PartedAccounts(), 1);
    EXPECT_EQ(Rows(*parted), before);
    ASSERT_TRUE(parted->ProcessAccLedger(11));
    EXPECT_NE(Rows(*parted), before);
    // Three vouchers of two lines each are stored, so the unchanged rows of the first read did not
    // come from writes that failed.
    EXPECT_EQ(Sql("select count(*) from \"VouItems\" where \"ItmMaster\" between 9100000005 and 9100000007"), "6");
}

// Classify works on counts alone, so this test needs neither fixture nor database. Two lines are
// one to one even when both are debits. With three lines the side of the lead decides: with two
// debits and one credit, a debit lead is many to one and a credit lead one to many. A line alone
// goes by its side as well, a credit as many to one and a debit as one to many.
TEST(vqaLedgerClassify, ShapesOfEntries) {
    struct TCase {
        Integer Lines, Debits, Credits;
        bool LeadDebit;
        TLedgerRelation Expected;
    } cases[] = {
        {2, 1, 1, true, lrOneToOne},     {2, 2, 0, false, lrOneToOne},    {4, 2, 2, true, lrManyToMany},
        {3, 2, 1, true, lrManyToOne},    {3, 2, 1, false, lrOneToMany},   {3, 1, 2, true, lrOneToMany},
        {3, 1, 2, false, lrManyToOne},   {1, 0, 1, false, lrManyToOne},   {1, 1, 0, true, lrOneToMany},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TAccLedgerManager::Classify(c.Lines, c.Debits, c.Credits, c.LeadDebit), c.Expected)
            << c.Lines << " " << c.Debits << " " << c.Credits << " " << c.LeadDebit;
}

} // namespace
