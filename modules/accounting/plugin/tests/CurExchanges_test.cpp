// The currency exchange screens on a firm database of the test PostgreSQL:
// the exchange voucher's rates and values following what the user types, a
// saved voucher of 100 dollars at 3.75 against 375 riyals balancing to the
// ten-thousandth through viewVouCurExchange, the view refusing a pair of
// different values and values or rates of 0, the desk's buy and sell links
// without the kind's default currency, and both screens pictured in either
// reading direction.
#include "modules/accounting/plugin/CurExchanges.h"

#include "modules/accounting/plugin/tests/ledgerplugPaymentsTesting.h"

#include "modules/accounting/kinds/vqaClassesCurExchanges.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "framework/dbcontrols/prmExtend.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Kinds 85 and 86 are repeated as plain digits in SQL text further down: InsertPair writes 86, the
// picture test's insert writes 85 and the saved voucher's header expects 86. A new number here has
// to go there too.
constexpr Integer cCeDesk = 85;
constexpr Integer cCeVoucher = 86;

// The riyal (1, the base), the dollar (2) at 3.75, the euro (3) at 4.1; the
// desk's cash 60 and a customer 41; the desk kind 85 on 60 and the voucher kind 86.
class TCurExchangesTest : public lpptest::TPaymentsTest {
protected:
    void SetUp() override {
        TPaymentsTest::SetUp();
        // A skip or fatal failure in the parent's SetUp ends only that function, so without this
        // return the inserts below would still run.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'ريال سعودي', 'SAR', 2, 1), (2, 'دولار أمريكي', 'USD', 2, 3.75), (3, 'يورو', 'EUR', 2, 4.1)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(60, 'صندوق الصرافة الرئيسي', '1101', false), (41, 'مؤسسة عبد الله بن محمد للصرافة والتحويل', "
             "'1201', false)");
        auto desk = rtl::New<TCurExchangeMuniment>();
        // The cash account is put on the kind object before AddKind receives it. The label checks
        // rely on this account, since the desk shows the balances of 60.
        desk->SetAccount(60);
        AddKind(cCeDesk, "صرافة", "CurExchanges", *desk);
        auto voucher = rtl::New<TVouCurExchangeMuniment>();
        AddKind(cCeVoucher, "سند صرف العملات", "VouCurExchanges", *voucher);
        // The log-in comes last, with the currencies, accounts and kinds already in the database.
        LogIn();
    }
    // A new exchange voucher: from 41 in dollars, to 60 in riyals at 1.
    TVouCurExchangeForm* NewVoucher() {
        // Opens the form, starts a new record and fills accounts and currencies only; rates and
        // values are left to the caller, because typing them is what the tests examine. The state
        // check is an EXPECT since an ASSERT cannot be used in a function that returns a value.
        auto* form = Open<TVouCurExchangeForm>(cCeVoucher);
        form->New();
        prmdbformtest::Drain();
        EXPECT_EQ(form->DBState(), dbsNew);
        form->FromAccEdit.SetData(41);
        form->FromCurEdit.SetData(2);
        form->ToAccEdit.SetData(60);
        form->ToCurEdit.SetData(1);
        return form;
    }
    // The voucher's lines: "account:cur debit/credit:debit/credit".
    std::string Lines(Int64 vID) {
        // One string for all lines of a voucher, in ItmNumber order, so a surplus or leftover line
        // changes the result. Base amounts are rounded to four places. A null in any joined column
        // would make that line null, and string_agg would leave it out.
        return Sql("select string_agg(\"ItmAccount\" || ':' || \"ItmCurDebit\" || '/' || \"ItmCurCredit\" || ':' || "
                   "round(\"ItmDebit\"::numeric, 4) || '/' || round(\"ItmCredit\"::numeric, 4), ' ' order by "
                   "\"ItmNumber\") from \"VouItems\" where \"ItmMaster\" = " +
                   std::to_string(vID));
    }
    // An insert into the view of the pair; the error text, empty when it was taken.
    std::string InsertPair(const std::string& vFrom, const std::string& vFromEqu, const std::string& vTo,
                           const std::string& vToEqu) {
        // An exception from Exec becomes the return value, so a refusal can be compared instead of
        // ending the test.
        try {
            // The insert goes straight to the view, past the form and its recalculation, so the
            // database's own rule is what answers. The parameters come as value then rate, while
            // the column list wants the rate first; the joined text swaps them.
            Exec("insert into \"viewVouCurExchange\" (\"VouMuniment\", \"VouDate\", \"FromAccount\", \"FromCur\", "
                 "\"FromEqu\", \"FromValue\", \"ToAccount\", \"ToCur\", \"ToEqu\", \"ToValue\") values (86, "
                 "'2026-04-01', 41, 2, " +
                 vFromEqu + ", " + vFrom + ", 60, 1, " + vToEqu + ", " + vTo + ")");
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(TCurExchangesTest, TheVoucherKeepsItsRatesAndValuesConsistent) {
    struct TStep {
        // A pointer to member names an edit before any form exists; it is bound to the case's own
        // form when the step is played.
        TvqeDBNumberEdit TVouCurExchangeForm::*Edit;
        const char* Text;
    };
    using F = TVouCurExchangeForm;
    // The order of the steps belongs to the case: each typed number may recalculate another field,
    // so the same numbers in another order can end differently.
    const struct {
        const char* Name;
        std::vector<TStep> Steps;
        // The state after the last step. First case: 100 * 3.75 / 1 = 375. Second: typing 26.6667
        // turns the to-rate into 100 * 1 / 26.6667, about 3.749995. Third: 10 is first carried to
        // the to-value, then the typed 50 is carried back to the from-value. Fourth: a rate of 0
        // cannot divide 375, so the typed 20 stays.
        double FromValue, FromEqu, ToValue, ToEqu;
    } cases[] = {
        {"into the base at 1",
         {{&F::ToEquEdit, "1"}, {&F::FromEquEdit, "3.75"}, {&F::FromValueEdit, "100"}},
         100,
         3.75,
         375,
         1},
        {"the to-rate follows a typed to-value",
         {{&F::FromValueEdit, "100"},
          {&F::FromEquEdit, "1"},
          {&F::ToEquEdit, "3.75"},
          {&F::ToValueEdit, "26"},
          {&F::ToValueEdit, "26.6667"}},
         100,
         1,
         26.6667,
         100 / 26.6667},
        {"both rates 1: the from-value follows",
         {{&F::FromEquEdit, "1"}, {&F::ToEquEdit, "1"}, {&F::FromValueEdit, "10"}, {&F::ToValueEdit, "50"}},
         50,
         1,
         50,
         1},
        {"a to-rate of 0 leaves the to-value",
         {{&F::FromEquEdit, "3.75"}, {&F::ToEquEdit, "0"}, {&F::ToValueEdit, "20"}, {&F::FromValueEdit, "100"}},
         100,
         3.75,
         20,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own new voucher, so no rate or value of the case before reaches it.
        TVouCurExchangeForm* form = NewVoucher();
        ASSERT_NE(form, nullptr);
        for (const TStep& step : c.Steps)
            (form->*step.Edit).SetText(step.Text);
        EXPECT_DOUBLE_EQ(form->FromValueEdit.AsDouble(), c.FromValue);
        // Rates get a tolerance, since a derived one such as 100 / 26.6667 has no finite decimal
        // form; the values are compared as doubles without one.
        EXPECT_NEAR(form->FromEquEdit.AsDouble(), c.FromEqu, 1e-9);
        EXPECT_DOUBLE_EQ(form->ToValueEdit.AsDouble(), c.ToValue);
        EXPECT_NEAR(form->ToEquEdit.AsDouble(), c.ToEqu, 1e-9);
        (void)form->Cancel();
        form->Close();
        prmdbformtest::Drain();
    }
}

TEST_F(TCurExchangesTest, ASavedVoucherBalancesToTheTenThousandth) {
    TVouCurExchangeForm* form = NewVoucher();
    ASSERT_NE(form, nullptr);
    // A date value of 0 is an empty date; nothing in the test sets the date, so New has to fill
    // it.
    EXPECT_NE(form->DateEdit.AsDate().Value, 0) << "the server's date";
    // Both rates are in place before the value, so the last step alone yields 100 * 3.75 / 1 =
    // 375.
    form->ToEquEdit.SetText("1");
    form->FromEquEdit.SetText("3.75");
    form->FromValueEdit.SetText("100");
    EXPECT_DOUBLE_EQ(form->ToValueEdit.AsDouble(), 375);
    form->DocEdit.SetText("حوالة 12");
    form->Post();
    prmdbformtest::Drain();
    // Fatal, because the id read next means nothing unless the record was posted; the text of any
    // message box is printed as the reason.
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->Shown;
    const Int64 id = form->ID();
    ASSERT_NE(id, 0);
    // The from side is the debit line and the to side the credit line: 41 holds 100 dollars worth
    // 375, 60 holds 375 riyals at 1, and the base amounts match.
    EXPECT_EQ(Lines(id), "41:100.0000/0.0000:375.0000/0.0000 60:0.0000/375.0000:0.0000/375.0000");
    // The header's totals, its line count of 2, its kind and the presence of a journal must agree
    // with the lines just checked.
    EXPECT_EQ(Sql("select \"VouDebit\" || '/' || \"VouCredit\" || '/' || \"VouCount\" || '/' || \"VouMuniment\" || '/' "
                  "|| (\"VouJournal\" is not null) from \"Vouchers\" where \"VouID\" = " +
                  std::to_string(id)),
              "375.0000/375.0000/2/86/true");
    EXPECT_EQ(Sql("select \"FromValue\" || '/' || \"ToValue\" || '/' || \"VouDoc\" from \"viewVouCurExchange\" where "
                  "\"VouID\" = " +
                  std::to_string(id)),
              "100.0000/375.0000/حوالة 12");
    // An edit through the form rewrites the same two lines.
    form->Edit();
    // Only the from-value is retyped; the to-value follows at the kept rates, 200 * 3.75 = 750.
    // The same id is read again, so lines left over from the first post would show up.
    form->FromValueEdit.SetText("200");
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->Shown;
    EXPECT_EQ(Lines(id), "41:200.0000/0.0000:750.0000/0.0000 60:0.0000/750.0000:0.0000/750.0000");
}

TEST_F(TCurExchangesTest, TheViewPostsBalancedPairsAndRefusesTheRest) {
    // 26.6667 at 100 / 26.6667 against 100: one base for both lines.
    EXPECT_EQ(InsertPair("26.6667", "3.7499953125", "100", "1"), "");
    // 26.6667 * 3.7499953125 falls short of 100 by less than a billionth, so at four places both
    // totals are exactly 100.
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouDebit\" = \"VouCredit\" and \"VouDebit\" = 100"), "1");
    const struct {
        const char* From;
        const char* FromEqu;
        const char* To;
        const char* ToEqu;
        // A fragment of the expected error text. The rows with 0 and 0 or -100 and -375 have equal
        // sides, so comparing the values would let them through. The row with a rate of 0 also
        // differs in value, 0 against 375, yet must be refused as not above 0.
        const char* Refusal;
    } refused[] = {
        {"100", "3.75", "370", "1", "differ in value"},
        {"0", "3.75", "0", "1", "above 0"},
        {"100", "0", "375", "1", "above 0"},
        {"-100", "3.75", "-375", "1", "above 0"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.From) + " at " + c.FromEqu);
        // An insert that was wrongly taken returns an empty text, in which the fragment is not
        // found, so this check fails for it as well.
        EXPECT_NE(InsertPair(c.From, c.FromEqu, c.To, c.ToEqu).find(c.Refusal), std::string::npos);
    }
    // The one voucher and its two lines come from the accepted pair above; a refusal that left a
    // header or a single line behind would raise these counts.
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "1") << "nothing of the refused pairs";
    EXPECT_EQ(Sql("select count(*) from \"VouItems\""), "2");
}

TEST_F(TCurExchangesTest, TheDeskOffersEveryCurrencyButItsDefaultToBuyAndSell) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Session")->SetAsObject(Session);
    // The kind and the seed name travel in the parameters and are expected to arrive at the grid,
    // which is checked below.
    params->AddValue("Muniment", TValue::From(cCeDesk));
    params->AddValue("SeedName", TValue::From(std::string("CurExchange")));
    auto* desk = vqetest::OpenForm<TCurExchangeForm>(params);
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->DefCurID(), 1) << "the base currency";
    std::vector<Int64> tags;
    // A currency link carries the currency's id in its tag, with the sign telling the two
    // directions apart; links with tag 0 are something else and are passed over.
    for (TControl* control : desk->Links())
        if (auto* link = dynamic_cast<TToolLink*>(control); link != nullptr && link->Tag() != 0)
            tags.push_back(link->Tag());
    // Sorted, so the order of the links on the screen does not matter.
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<Int64>{-3, -2, 2, 3})) << "buy and sell the dollar and the euro, never the riyal";
    EXPECT_EQ(desk->CurExchangesGrid.Muniment(), cCeDesk);
    EXPECT_EQ(desk->CurExchangesGrid.SeedName(), "CurExchange");

    // The cash account's balance per currency after buying 100 dollars for 375 riyals.
    TCurExchangesRec rec;
    rec.Muniment = cCeDesk;
    rec.Direction = 1;
    rec.Date = TDateTime(46113);
    rec.Account = 60;
    rec.BuyCur = 2;
    // Both sides carry one value: 100 * 3.75 = 375 * 1.
    rec.BuyEqu = 3.75;
    rec.BuyValue = Currency::FromDouble(100);
    rec.SaleCur = 1;
    rec.SaleEqu = 1;
    rec.SaleValue = Currency::FromDouble(375);
    (void)TCurExchangesRecHelper::Write(rec, *Session->Transaction());
    // The record was written behind the form's back, so the grid and the labels know of it only
    // after a reload.
    desk->Reload();
    EXPECT_EQ(desk->CurExchangesGrid.RowCount(), 1);
    std::vector<std::string> shown;
    for (Integer i = 0; i < desk->LabelControl.Items().Count(); ++i) {
        const TLabelItem* item = desk->LabelControl.Items().Items(i);
        // Each label becomes "name=amount@row", with rows counted from 0.
        shown.push_back(item->LabelText() + "=" + item->Caption() + "@" + std::to_string(item->Row()));
    }
    // Fatal, as the elements are indexed next. There is one label for each currency that moved and
    // none for the euro.
    ASSERT_EQ(shown.size(), 2u) << ::testing::PrintToString(shown);
    EXPECT_NE(shown[0].find("ريال سعودي"), std::string::npos) << shown[0];
    // Only the digits are looked for, so neither the sign nor the formatting of the amount is
    // pinned down.
    EXPECT_NE(shown[0].find("375"), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("دولار أمريكي"), std::string::npos) << shown[1];
    EXPECT_NE(shown[1].find("100"), std::string::npos) << shown[1];
    EXPECT_NE(shown[1].find("@1"), std::string::npos) << "the second label on the second row";
}

TEST_F(TCurExchangesTest, BothScreensArePicturedInBothReadingDirections) {
    kvtest::TempDir pictures;
    // A purchase of 100 dollars for 375 riyals and a sale of 100 euros for 100 * 4.1 = 410 riyals,
    // so both directions appear in the grid.
    Exec("insert into \"CurExchanges\" (\"CexgMuniment\", \"CexgDirection\", \"CexgDate\", \"CexgAccount\", "
         "\"CexgBuyCur\", \"CexgBuyEqu\", \"CexgBuyValue\", \"CexgSaleCur\", \"CexgSaleEqu\", \"CexgSaleValue\", "
         "\"CexgNote\") values (85, 1, '2026-04-01', 60, 2, 3.75, 100, 1, 1, 375, 'شراء دولارات'), "
         "(85, -1, '2026-04-02', 60, 1, 1, 410, 3, 4.1, 100, 'بيع يورو')");
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const bool rtl = std::string(language) == "Arabic";
        // The object needs a name: an unnamed temporary would be gone at the end of its statement,
        // before any screen opens.
        const lpptest::TLanguage store(language);
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        // Part of the picture names, so the second pass does not overwrite the pictures of the
        // first in the shared folder.
        const std::string suffix = rtl ? "rtl" : "ltr";
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(cCeDesk));
        auto* desk = vqetest::OpenForm<TCurExchangeForm>(params);
        ASSERT_NE(desk, nullptr);
        EXPECT_EQ(desk->CurExchangesGrid.RowCount(), 2);
        vqetest::SaveShownPicture(*desk, pictures, "ledger-curexchangeform-" + suffix + ".png");
        EXPECT_EQ(desk->UseRightToLeftAlignment(), rtl);
        vqetest::ExpectShownCaption(*desk);
        desk->Close();
        TVouCurExchangeForm* form = NewVoucher();
        ASSERT_NE(form, nullptr);
        form->ToEquEdit.SetText("1");
        form->FromEquEdit.SetText("3.75");
        form->FromValueEdit.SetText("100");
        vqetest::SaveShownPicture(*form, pictures, "ledger-voucurexchangeform-" + suffix + ".png");
        EXPECT_EQ(form->UseRightToLeftAlignment(), rtl);
        vqetest::ExpectShownCaption(*form);
        (void)form->Cancel();
        form->Close();
        prmdbformtest::Drain();
    }
}

} // namespace
