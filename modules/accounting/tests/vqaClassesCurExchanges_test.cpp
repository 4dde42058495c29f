// Currency exchange writing on a firm database of the test PostgreSQL with
// the accounting schema: the derived rates, the two-line exchange voucher
// balanced to the ten-thousandth, refusals, and the exchange documents with
// their vouchers rewritten in place.
#include "modules/accounting/kinds/vqaClassesCurExchanges.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vqatest::Money;

// Accounts 31 cash SAR, 32 cash USD, 33 cash EUR, 34 broker; currencies 1
// base, 2 at 3.75, 3 at 4.1; kinds 50 (exchange vouchers) and 51 (exchange
// documents).
class TvqaCurExchangesTest : public vqatest::TAccSessionTest {
protected:
    // A skip raised in the base SetUp only returns from that method, so it is asked for again here
    // before any SQL is sent.
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        // The table is emptied first so that currencies 1 to 3 carry exactly the rates the
        // expected amounts are worked out from.
        Exec("delete from \"Currencies\"");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
             "\"CurEqu\") values (1, 'ريال', 'SAR', 'هللة', 2, 1), (2, 'دولار', 'USD', 'سنت', 2, 3.75), "
             "(3, 'يورو', 'EUR', 'سنت', 2, 4.1)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (31, 'صندوق الريال'), (32, 'صندوق الدولار'), "
             "(33, 'صندوق اليورو'), (34, 'الصراف')");
        // The two kinds differ in MunGuid, which is what the refusal of kind 51 by
        // WriteCurExchange is tested with further down.
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\") values "
             "(50, 'مصارفة', 0, 'VouCurExchanges'), (51, 'صرف عملة', 0, 'CurExchanges')");
    }

    // Builds a request whose first side is fixed to account 32 in currency 2. The target account
    // follows the target currency: 31 for the base, 33 for any other value, so a test using a
    // further currency would need its own account here.
    TVouCurExchangeInfo Exchange(double vFrom, double vFromEqu, Integer vToCur, double vTo, double vToEqu) {
        TVouCurExchangeInfo info = TVouCurExchangeInfo::Create(0);
        info.Mun = 50;
        info.Date = rtl::EncodeDate(2024, 8, 1);
        info.Doc = "مصارفة 1";
        info.FromAcc = 32;
        info.FromCur = 2;
        info.FromEqu = vFromEqu;
        info.FromValue = Currency(vFrom);
        info.ToAcc = vToCur == 1 ? 31 : 33;
        info.ToCur = vToCur;
        info.ToEqu = vToEqu;
        info.ToValue = Currency(vTo);
        return info;
    }
    // "face:account cur curDebit/curCredit debit/credit" per line.
    std::string Lines(Int64 vVoucher) {
        // The cast to numeric(19,4) gives each amount four decimals, so the texts compare exactly.
        // The order by ItmNumber makes the result independent of the order in which the rows are
        // stored.
        return Sql("select string_agg(\"ItmFace\" || ':' || \"ItmAccount\" || ' ' || \"ItmCur\" || ' ' || "
                   "\"ItmCurDebit\"::numeric(19,4) || '/' || \"ItmCurCredit\"::numeric(19,4) || ' ' || "
                   "\"ItmDebit\"::numeric(19,4) || '/' || \"ItmCredit\"::numeric(19,4), ', ' order by \"ItmNumber\") "
                   "from \"VouItems\" where \"ItmMaster\" = " +
                   std::to_string(vVoucher));
    }
};

TEST_F(TvqaCurExchangesTest, AnExchangeVoucherBalancesWithTheDerivedRate) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The derived rate replaces the given one on the foreign side. Into the base, 125.9222 /
    // 33.3333 is used instead of 3.7777, so both lines carry 125.9222. Between two foreign
    // currencies the first side sets the base amount: 33.3333 * 3.7777 gives 125.9232, and
    // dividing it by 30 gives the second rate. Negative amounts swap debit and credit, while -375
    // / -100 still gives 3.75.
    struct TCase {
        const char* Name;
        double From, FromEqu;
        Integer ToCur;
        double To, ToEqu;
        double FromEquEx, ToEquEx;
        const char* Lines;
    } const cases[] = {
        {"into the base", 100, 3.75, 1, 375, 1, 3.75, 1,
         "0:32 2 100.0000/0.0000 375.0000/0.0000, 0:31 1 0.0000/375.0000 0.0000/375.0000"},
        {"into another currency", 100, 3.75, 3, 90, 4.1, 3.75, 375.0 / 90,
         "0:32 2 100.0000/0.0000 375.0000/0.0000, 0:33 3 0.0000/90.0000 0.0000/375.0000"},
        {"odd amounts into the base", 33.3333, 3.7777, 1, 125.9222, 1, 125.9222 / 33.3333, 1,
         "0:32 2 33.3333/0.0000 125.9222/0.0000, 0:31 1 0.0000/125.9222 0.0000/125.9222"},
        {"unrounded amounts", 33.33333, 3.7777, 3, 30.00004, 4.1, 3.75, 33.3333 * 3.7777 / 30,
         "0:32 2 33.3333/0.0000 125.9232/0.0000, 0:33 3 0.0000/30.0000 0.0000/125.9232"},
        {"backwards", -100, 3.75, 1, -375, 1, 3.75, 1,
         "0:32 2 0.0000/100.0000 0.0000/375.0000, 0:31 1 375.0000/0.0000 375.0000/0.0000"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TVouCurExchangeInfo info = Exchange(c.From, c.FromEqu, c.ToCur, c.To, c.ToEqu);
        EXPECT_TRUE(info.IsValid());
        // Only the rate that is derived for the case is compared: the first side's when the target
        // is the base, the second side's otherwise.
        if (c.ToCur == 1)
            EXPECT_DOUBLE_EQ(info.FromEquEx(), c.FromEquEx);
        else
            EXPECT_DOUBLE_EQ(info.ToEquEx(), c.ToEquEx);
        const Int64 voucher = vqaClasses::WriteCurExchange(*agent, info);
        // Zero is the refusal value, so the lines are read only for a voucher that was really
        // written.
        ASSERT_NE(voucher, 0);
        EXPECT_EQ(Lines(voucher), c.Lines);
    }
    EXPECT_DOUBLE_EQ(Exchange(100, 3.75, 1, 375, 1).ToEquEx(), 1) << "into the base the second rate stays";

    // The same unchanged request is written twice, so a lookup of an equal earlier voucher would
    // show as two equal numbers.
    const TVouCurExchangeInfo info = Exchange(100, 3.75, 1, 375, 1);
    const Int64 first = vqaClasses::WriteCurExchange(*agent, info);
    const Int64 second = vqaClasses::WriteCurExchange(*agent, info);
    EXPECT_NE(first, second) << "every call writes a new voucher";
    EXPECT_NE(second, 0);
}

TEST_F(TvqaCurExchangesTest, AnyOfTheEightValuesZeroWritesNothing) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Each call starts from a complete, valid request and clears a single field, so a refusal can
    // only come from that field. The default branch stands for field 7, which ties the switch to
    // the loop's upper bound of 8.
    const auto zeroed = [&](int vField) {
        TVouCurExchangeInfo info = Exchange(100, 3.75, 1, 375, 1);
        switch (vField) {
        case 0: info.FromAcc = 0; break;
        case 1: info.FromCur = 0; break;
        case 2: info.FromEqu = 0; break;
        case 3: info.FromValue = Currency(); break;
        case 4: info.ToAcc = 0; break;
        case 5: info.ToCur = 0; break;
        case 6: info.ToEqu = 0; break;
        default: info.ToValue = Currency(); break;
        }
        return info;
    };
    for (int field = 0; field < 8; ++field) {
        SCOPED_TRACE(field);
        EXPECT_FALSE(zeroed(field).IsValid());
        EXPECT_EQ(vqaClasses::WriteCurExchange(*agent, zeroed(field)), 0);
    }
    // All eight values are filled here, so the kind alone causes the refusal.
    TVouCurExchangeInfo otherKind = Exchange(100, 3.75, 1, 375, 1);
    otherKind.Mun = 51;
    EXPECT_EQ(vqaClasses::WriteCurExchange(*agent, otherKind), 0) << "an exchange document kind";
    // Counts after nine refused calls, which shows that a refusal leaves no voucher header behind
    // either.
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "0");
}

TEST_F(TvqaCurExchangesTest, ExchangeDocumentsPostByTheirBaseSide) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Both sides are booked on account 34, and AccBroker is not set. The base lines of a
    // two-currency exchange therefore fall on account 34 as well until the update below names a
    // broker.
    const auto document = [](Integer vBuyCur, const char* vBuy, double vBuyEqu, Integer vSaleCur, const char* vSale,
                             double vSaleEqu) {
        TCurExchangesRec rec;
        rec.Muniment = 51;
        rec.Direction = 1;
        rec.Date = rtl::EncodeDate(2024, 8, 2);
        rec.Account = 34;
        rec.BuyCur = vBuyCur;
        rec.BuyValue = Money(vBuy);
        rec.BuyEqu = vBuyEqu;
        rec.SaleCur = vSaleCur;
        rec.SaleValue = Money(vSale);
        rec.SaleEqu = vSaleEqu;
        rec.Doc = "صرف";
        return rec;
    };
    // The voucher is found through the UID of its document. The coalesce turns "no voucher" into
    // 0, which the conversion to a number can take and the assertions can test.
    const auto voucherOf = [&](const std::string& vUID) {
        return std::stoll(Sql("select coalesce(max(\"VouID\"), 0) from \"Vouchers\" where \"VouRefUID\" = '" + vUID + "'"));
    };
    // With two foreign currencies each currency gets a face of its own, balanced against the base:
    // 100 * 3.75 = 375 in face 0 and 90 * 4.1 = 369 in face 1. The difference of 6 stays on the
    // account that holds the base lines.
    struct TCase {
        const char* Name;
        TCurExchangesRec Rec;
        const char* Lines;
    } cases[] = {
        {"selling the base", document(2, "100", 3.75, 1, "375", 1),
         "0:34 2 100.0000/0.0000 375.0000/0.0000, 0:34 1 0.0000/375.0000 0.0000/375.0000"},
        {"buying with the base", document(1, "410", 1, 3, "100", 4.1),
         "0:34 1 410.0000/0.0000 410.0000/0.0000, 0:34 3 0.0000/100.0000 0.0000/410.0000"},
        {"two foreign currencies, no broker", document(2, "100", 3.75, 3, "90", 4.1),
         "0:34 2 100.0000/0.0000 375.0000/0.0000, 0:34 1 0.0000/375.0000 0.0000/375.0000, "
         "1:34 1 369.0000/0.0000 369.0000/0.0000, 1:34 3 0.0000/90.0000 0.0000/369.0000"},
    };
    // The records are taken by reference because Write fills in UID, ID and Journal, and the third
    // record is written again after the loop.
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string uid = TCurExchangesRecHelper::Write(c.Rec, *Session->Transaction());
        ASSERT_FALSE(uid.empty()) << "the database gives the UID";
        EXPECT_EQ(c.Rec.UID, uid);
        EXPECT_NE(c.Rec.ID, 0);
        EXPECT_NE(c.Rec.Journal, 0);
        const Int64 voucher = voucherOf(uid);
        ASSERT_NE(voucher, 0);
        EXPECT_EQ(Lines(voucher), c.Lines);
        EXPECT_EQ(Sql("select \"VouRefID\" from \"Vouchers\" where \"VouID\" = " + std::to_string(voucher)),
                  std::to_string(c.Rec.ID));
    }

    // This record already has its UID, so the next Write updates the stored document instead of
    // adding one.
    TCurExchangesRec& saved = cases[2].Rec;
    const Int64 voucher = voucherOf(saved.UID);
    saved.AccBroker = 35;
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (35, 'وسيط الصرف')");
    // Kind and direction are changed in memory only to show that the update ignores them, while
    // the sale value and the broker are taken over.
    saved.Muniment = 50;
    saved.Direction = 2;
    saved.SaleValue = Money("91");
    EXPECT_EQ(TCurExchangesRecHelper::Write(saved, *Session->Transaction()), cases[2].Rec.UID);
    EXPECT_EQ(Sql("select \"CexgMuniment\" || ' ' || \"CexgDirection\" || ' ' || \"CexgSaleValue\"::numeric(19,2) "
                  "|| ' ' || \"CexgAccBroker\" from \"CurExchanges\" where \"CexgUID\" = '" + saved.UID + "'"),
              "51 1 91.00 35")
        << "an update keeps the kind and direction";
    EXPECT_EQ(voucherOf(saved.UID), voucher) << "the voucher is rewritten in place";
    // The broker 35 now takes both base lines, 375 credit and 91 * 4.1 = 373.10 debit, and account
    // 34 keeps only the foreign ones.
    EXPECT_EQ(Lines(voucher), "0:34 2 100.0000/0.0000 375.0000/0.0000, 0:35 1 0.0000/375.0000 0.0000/375.0000, "
                              "1:35 1 373.1000/0.0000 373.1000/0.0000, 1:34 3 0.0000/91.0000 0.0000/373.1000");
    // Three documents and four writes leave three vouchers, so the rewrite added none.
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "3");
    // concat_ws leaves out nulls, so the absent branch name shortens the text to four parts
    // instead of making the whole result null.
    EXPECT_EQ(Sql("select concat_ws('|', \"MunName\", \"CexgBuyCurName\", \"CexgSaleCurName\", \"CexgBrnName\", "
                  "\"CexgSaleValue\"::numeric(19,2)) from \"viewCurExchanges\" where \"CexgUID\" = '" + saved.UID + "'"),
              "صرف عملة|دولار|يورو|91.00")
        << "the exchanges' view names the kind and currencies";
}

} // namespace
