// The account inquiry on a logged-in session of a firm database of the test
// PostgreSQL: the four amounts and the available balance, the keys that do
// nothing without an account, the converted balance hidden at 0, the last
// account and place kept for the user, the line a Shift+Enter appends to an
// open general voucher, and the panel pictured in both reading directions.
#include "modules/accounting/plugin/AccInquiry.h"
#include "modules/accounting/plugin/GeneralVouchers.h"
#include "modules/accounting/plugin/vqaSeeds.h"
#include "modules/accounting/plugin/tests/ledgerplugScreensTesting.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/forms/vqaDBForms.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the lines sent to vouchers.
class TAiSent : public IEventer {
public:
    // Other events and events without parameters are passed over. A line is noted as id, name and
    // value joined by bars, so a test can compare all three at once, for instance 41, the
    // account's text and 60. The last argument is left untouched.
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params, bool&) override {
        if (EventName != vqaDBForms::EventInsertAccount || !Params) return;
        Sent.push_back(prmClasses::ParamAsString(Params->ItemOfName("ID")) + "|" +
                       prmClasses::ParamAsString(Params->ItemOfName("Name")) + "|" +
                       rtl::CurrToStr(prmClasses::ParamAsCurrency(Params->ItemOfName("Value"))));
    }
    std::vector<std::string> Sent;
};

// Currencies 1 dinar (the base) and 2 dollar at 1460; account 41 with
// debit 90 and credit 40 posted and a held debit of 10; account 42 whose
// lines settle to 0; 60 the cash, the vouchers' other side; kind 12 general
// vouchers.
class TAccInquiryTest : public lpptest::TScreensTest<vqetest::TScriptedBoxer> {
protected:
    void SetUp() override {
        TScreensTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'دينار عراقي', 'IQD', 2, 1), (2, 'دولار', 'USD', 2, 1460)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(41, 'شركة الرافدين للتجارة العامة والمقاولات والاستيراد والتصدير المحدودة', '1201', false), "
             "(42, 'حساب مسدد', '1202', false), (60, 'الصندوق', '1101', false)");
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (12, 'قيد يومية', 'Vouchers', false, 0, '', " +
             prmSQL::SQLStr(rtl::New<TVoucherMuniment>()->VQLString()).str() + ")");
        // The amounts give the tests their numbers. Account 41 gets 90 debit and 40 credit posted,
        // plus 10 debit held by the third voucher; account 42 gets 25 on each side and settles to
        // 0. Account 60 balances every voucher: 90 + 25 = 115 and 40 + 25 = 65.
        Voucher(5000000001LL, false, {{41, "90", "0"}, {42, "25", "0"}, {60, "0", "115"}});
        Voucher(5000000002LL, false, {{41, "0", "40"}, {42, "0", "25"}, {60, "65", "0"}});
        Voucher(5000000003LL, true, {{41, "10", "0"}, {60, "0", "10"}});
        LogIn();
        // LogIn can fail fatally as well, and that ends only LogIn itself. The listener is added
        // to the eventer only when there is a session to listen to.
        if (HasFatalFailure()) return;
        prmEngines::Eventer()->Add(Sent);
    }
    // The listener is taken off before the base class undoes its own set-up, so no event of the
    // closing session or its forms reaches it. The fixture still owns the object through Sent.
    void TearDown() override {
        prmEngines::Eventer()->Remove(Sent.get());
        TScreensTest::TearDown();
    }
    struct TAiLine {
        Integer Account;
        const char* Debit;
        const char* Credit;
    };
    // No journal is passed in, so the database assigns one to each voucher and the returned number
    // goes into its lines. Lines are numbered from 0 in the order given.
    void Voucher(Int64 vID, bool vHeld, const std::vector<TAiLine>& vLines) {
        const std::string journal =
            Sql("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouIsHold\") values (" +
                std::to_string(vID) + ", 12, '2026-03-01', " + (vHeld ? "true" : "false") + ") returning \"VouJournal\"");
        // The lines in one statement: the voucher balances when it is stored.
        Integer number = 0;
        std::string values;
        for (const TAiLine& line : vLines)
            values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(vID) + ", " +
                      std::to_string(number++) + ", 12, " + std::to_string(line.Account) + ", " + journal +
                      ", '2026-03-01', 1, 1, " + line.Debit + ", " + line.Credit + ", " + line.Debit + ", " +
                      line.Credit + ", false)";
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
             "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
             "\"ItmIsAuto\") values " +
             values);
    }
    // Kind 0 means that no "Muniment" parameter is added, which is how the inquiry is opened. The
    // voucher screen needs its kind and passes 12.
    std::shared_ptr<IMiscParams> Params(Integer vKind = 0) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        if (vKind != 0) params->AddValue("Muniment", TValue::From(vKind));
        return params;
    }
    TAccInquiryForm* Open() { return vqetest::OpenForm<TAccInquiryForm>(Params()); }

    std::shared_ptr<TAiSent> Sent = std::make_shared<TAiSent>();
};

TEST_F(TAccInquiryTest, TheAvailableBalanceIsDebitAndHeldCreditLessCreditAndHeldDebit) {
    // The debit shown takes in the held amount: 90 posted + 10 held = 100 for account 41. The
    // available balance then takes the held debit off again: 100 + 0 - 40 - 10 = 50. For account
    // 42 it is 25 - 25 = 0, and the label is expected to be hidden.
    const struct {
        Integer Account;
        Integer Debit, Credit, HoldDebit;
        bool Shown;
        Currency Available;
    } cases[] = {
        {41, 100, 40, 10, true, Currency(50)},
        {42, 25, 25, 0, false, Currency()},
    };
    auto* form = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Account);
        form->AccEdit.SetData(c.Account);
        prmdbformtest::Drain();
        ASSERT_EQ(form->AccID(), c.Account);
        EXPECT_EQ(form->DebitEdit.AsCurrency(), Currency(c.Debit));
        EXPECT_EQ(form->CreditEdit.AsCurrency(), Currency(c.Credit));
        EXPECT_EQ(form->HoldDebit.AsCurrency(), Currency(c.HoldDebit));
        EXPECT_EQ(form->HoldCredit.AsCurrency(), Currency());
        EXPECT_EQ(form->BalanceLbl.Visible(), c.Shown);
        if (c.Shown) {
            EXPECT_EQ(form->BalanceLbl.Caption(), prmUtils::MoneyToStr(c.Available));
        }
        // Both currencies get a row although the vouchers use currency 1 alone, so the count of 2
        // holds for both accounts.
        EXPECT_EQ(form->CurrGrid.RowCount(), 2) << "one row per named currency";
    }
    // The calculation is checked on its own as well, for a balance built from debit and credit
    // only: 100 - 40 = 60.
    EXPECT_EQ(AccInquiry::AvailableBalance(TBalance(Currency(100), Currency(40))), Currency(60));
}

TEST_F(TAccInquiryTest, WithoutAnAccountRefreshAndSendDoNothing) {
    auto* form = Open();
    // Nothing has been kept for the user yet in this test's database, so the form opens without an
    // account, which is the state the test needs.
    ASSERT_EQ(form->AccID(), 0);
    // The two rounds pair each modifier with its key: no modifier goes with the refresh key, Shift
    // with Return. The checks come after both rounds, so either key reading a balance or sending a
    // line would show.
    for (const TShiftState shift : {TShiftState{}, TShiftState{ssShift}}) {
        Word key = shift.Empty() ? Word(0x74) : tkKeys::VkReturn; // F5, Enter
        form->KeyDown(key, shift);
        prmdbformtest::Drain();
    }
    // An empty text, and not a written zero, tells that no balance was read at all.
    EXPECT_EQ(form->DebitEdit.Text(), "");
    EXPECT_EQ(form->CurrGrid.RowCount(), 0);
    EXPECT_EQ(Sent->Sent, std::vector<std::string>{});
}

TEST_F(TAccInquiryTest, AConvertedBalanceOfZeroHidesItsLabel) {
    auto* form = Open();
    form->AccEdit.SetData(41);
    prmdbformtest::Drain();
    EXPECT_TRUE(form->CurBalanceLbl.Visible()) << "in the first currency listed";
    // At 1460 to the dollar the balance of 41 is small, 50 / 1460 being about 0.03, but it is not
    // zero, so the label stays. Only the currency's code in the caption is checked.
    form->ShowCurBalance(2);
    EXPECT_TRUE(form->CurBalanceLbl.Visible());
    EXPECT_NE(form->CurBalanceLbl.Caption().find(" [USD]"), std::string::npos) << form->CurBalanceLbl.Caption();
    form->AccEdit.SetData(42);
    prmdbformtest::Drain();
    // Account 42 settles to 0, so the label must go both for the foreign currency and, in the next
    // call, for the base currency.
    form->ShowCurBalance(2);
    EXPECT_FALSE(form->CurBalanceLbl.Visible());
    form->ShowCurBalance(1);
    EXPECT_FALSE(form->CurBalanceLbl.Visible());
}

TEST_F(TAccInquiryTest, ReopeningShowsTheUsersLastAccountAndPlace) {
    auto* form = Open();
    form->AccEdit.SetData(41);
    form->SetBounds(123, 77, form->Width(), form->Height());
    form->SetStateMore(true);
    prmdbformtest::Drain();
    // The account, the place and the opened state are changed first and the form closed
    // afterwards. The registry row is read once Drain has run, and it holds the account as text.
    form->Close();
    prmdbformtest::Drain();
    EXPECT_EQ(Sql("select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'UserOption' and \"RegName\" = "
                  "'AccInquiry'"),
              "41");
    auto* again = Open();
    EXPECT_EQ(again->AccID(), 41);
    EXPECT_EQ(again->AccEdit.Data(), 41);
    EXPECT_EQ(again->Left(), 123);
    EXPECT_EQ(again->Top(), 77);
    EXPECT_TRUE(again->StateMore());
    EXPECT_TRUE(again->AccDescriptorsGrid.Visible());
    EXPECT_EQ(again->DebitEdit.AsCurrency(), Currency(100)) << "and its balance read";
}

TEST_F(TAccInquiryTest, ShiftEnterAppendsALineSettlingTheAccountToTheOpenVoucher) {
    // The voucher is opened and put into its new state before the inquiry sends anything, because
    // the line goes to a voucher that is open at that moment.
    auto* voucher = vqetest::OpenForm<TGeneralVouchersForm>(Params(12));
    voucher->New();
    prmdbformtest::Drain();
    ASSERT_EQ(voucher->DBState(), dbsNew) << ::testing::PrintToString(Boxer->Messages);
    auto* form = Open();
    form->AccEdit.SetData(41);
    prmdbformtest::Drain();
    Word key = tkKeys::VkReturn;
    form->KeyDown(key, {ssShift});
    prmdbformtest::Drain();
    ASSERT_EQ(Sent->Sent.size(), 1u);
    // The value sent is debit less credit, 100 - 40 = 60, and not the available balance of 50: the
    // held debit of 10 stays in. The size is asserted first because an empty list could not be
    // indexed.
    EXPECT_EQ(Sent->Sent[0], "41|" + form->AccEdit.Text() + "|60");
    TvqaVouItemsGrid& grid = voucher->VouItemsGrid;
    grid.SetActiveRow(0);
    EXPECT_EQ(grid.AccountCol->AsData64(), 41);
    // Account 41 has a debit balance, so the settling line stands on the credit side: 40 + 60 =
    // 100. The debit column of the same line stays at zero.
    EXPECT_EQ(grid.CurCreditCol->AsCurrency(), Currency(60)) << "debit 100 less credit 40 settled by a credit";
    EXPECT_EQ(grid.CurDebitCol->AsCurrency(), Currency());
}

TEST_F(TAccInquiryTest, ThePanelIsPicturedInBothReadingDirections) {
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const lpptest::TStartedLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        EXPECT_EQ(Application()->BiDiMode(), arabic ? bdRightToLeft : bdLeftToRight) << "from the language";
        auto* form = Open();
        form->AccEdit.SetData(41);
        form->Show();
        prmdbformtest::Drain();
        EXPECT_EQ(form->UseRightToLeftAlignment(), arabic);
        vqetest::SavePicture(form->Grab(), pictures, std::string("ledger-accinquiry-") + (arabic ? "rtl" : "ltr") + ".png");
        vqetest::ExpectShownCaption(*form);
        // Each language gives two pictures, the short panel and then the opened one, so the short
        // one has to be taken before the state changes.
        form->SetStateMore(true);
        prmdbformtest::Drain();
        vqetest::SavePicture(form->Grab(), pictures,
                             std::string("ledger-accinquiry-more-") + (arabic ? "rtl" : "ltr") + ".png");
        vqetest::ExpectShownCaption(*form);
        // The forms go before the round ends, since the language set at its top ends with it and
        // the next round must build its form anew.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

} // namespace
