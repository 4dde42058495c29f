// The payment side of the accounting plug-in on a logged-in session of a
// firm database of the test PostgreSQL: the kinds' property pages inside
// the kind properties dialog, and the settlement of dues screen saving its
// lines and voucher, each pictured right to left and left to right.
#include "modules/accounting/plugin/AccPays.h"
#include "modules/accounting/plugin/vqaMunProps.h"
#include "modules/accounting/plugin/vqaSeeds.h"
#include "modules/accounting/plugin/tests/ledgerplugPaymentsTesting.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeMuniments.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// Currencies 1 dinar (the base) and 2 dollar at 3.75. Book 40 "الذمم" with
// 41 owed 250 dollars and 42 owing 100 dollars; 60 the cash. Kinds: 70
// settlement of book 40 in dollars against 60, 80 a receipt without any
// account, 13 a cash voucher kind.
class TLppPaymentsTest : public lpptest::TPaymentsTest {
protected:
    // Every row goes in before LogIn, the last step, so the session starts on a firm that already
    // holds the kinds Kind() looks up. The check after the base SetUp is needed because a skip or
    // fatal failure there only returns from that function, and the inserts below would otherwise
    // run without a usable database.
    void SetUp() override {
        TPaymentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'دينار', 'IQD', 2, 1), (2, 'دولار', 'USD', 2, 3.75)");
        // Only 41 and 42 have book 40 as parent, so a settlement of that book lists two rows.
        // Account 60 stands outside it and serves as the balancing side.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
             "(40, 'الذمم', '12', true, null), (41, 'شركة النور للتجارة العامة والمقاولات', '1201', false, 40), "
             "(42, 'مؤسسة الرافدين', '1202', false, 40), (60, 'الصندوق', '1101', false, null)");
        // The database fills VouJournal itself, so the value is read back here and repeated on
        // each of the voucher's lines.
        const std::string journal = Sql("insert into \"Vouchers\" (\"VouID\", \"VouDate\") values (5000000001, "
                                        "'2026-02-01') returning \"VouJournal\"");
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmJournal\", \"ItmDate\", "
             "\"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") values "
             "(5000000001, 0, 41, " +
             journal +
             ", '2026-02-01', 2, 3.75, 0, 250, 0, 937.5), "
             "(5000000001, 1, 60, " +
             journal +
             ", '2026-02-01', 1, 1, 937.5, 0, 937.5, 0), "
             "(5000000001, 2, 42, " +
             journal +
             ", '2026-02-01', 2, 3.75, 100, 0, 375, 0), "
             "(5000000001, 3, 60, " +
             journal + ", '2026-02-01', 1, 1, 0, 375, 0, 375)");
        // These objects only supply the text of the MunOptions column. AddKind takes VQLString()
        // as it stands at the call, so a setter called after it would not reach the database.
        auto settle = rtl::New<TAccPayMuniment>();
        settle->SetAccParent(40);
        settle->SetDefCur(2);
        settle->SetAccBalance(60);
        AddKind(70, "تسديد الذمم", "AccPay", *settle);
        auto receipt = rtl::New<TDebitPaymentMuniment>();
        AddKind(80, "سند قبض", "DebitPayments", *receipt);
        auto cash = rtl::New<TCashVoucherMuniment>();
        cash->SetAccBalance(60);
        AddKind(13, "سند نقدي", "CashVouchers", *cash);
        ASSERT_NO_FATAL_FAILURE(LogIn());
    }
    // Works only after LogIn, since it asks the session. It returns the base class, so tests that
    // need payment settings cast the result and assert that it is not null.
    TCustomMunimentItem* Kind(Integer vID) { return Session->Muniments().GetMunItem(vID); }
    // The saved settlement lines as one text, "account:currency debit/currency
    // credit:debit/credit", ordered by account so that comparison is stable. For example, 42 with
    // 100 dollars gives "42:100.0000/0.0000:375.0000/0.0000". string_agg yields null over no rows,
    // which coalesce turns into an empty text.
    std::string Items(Int64 vID) {
        return Sql("select coalesce(string_agg(\"AptmAccount\" || ':' || \"AptmCurDebit\" || '/' || \"AptmCurCredit\" "
                   "|| ':' || \"AptmDebit\" || '/' || \"AptmCredit\", ' ' order by \"AptmAccount\"), '') from "
                   "\"AccpItems\" where \"AptmMaster\" = " +
                   std::to_string(vID));
    }
    // Finds the voucher through its kind, 70, and the document's ID in VouRefID, so the voucher
    // inserted by SetUp is left out. The order is by line number, so lines that change places also
    // change the text. If several vouchers referred to the document, the lines of all of them
    // would appear.
    std::string VoucherLines(Int64 vID) {
        return Sql("select coalesce(string_agg(\"ItmAccount\" || ':' || \"ItmDebit\" || '/' || \"ItmCredit\", ' ' "
                   "order by \"ItmNumber\"), '') from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = "
                   "i.\"ItmMaster\" where v.\"VouMuniment\" = 70 and v.\"VouRefID\" = " +
                   std::to_string(vID));
    }
};

TEST_F(TLppPaymentsTest, AKindWithoutAccountsShowsEmptyLookupsAndWritesZeroBack) {
    auto* kind = dynamic_cast<TPaymentMuniment*>(Kind(80));
    ASSERT_NE(kind, nullptr);
    kind->SetAccMove(60);
    TPaymentsMunPropsForm page;
    kind->SetAccMove(0);
    page.SetMunimentItem(kind);
    for (const TprmDataEdit* edit : std::initializer_list<const TprmDataEdit*>{
             &page.AccMoveEdit, &page.AccBenefitEdit, &page.AccBrokerEdit, &page.AccIncomeEdit, &page.AccCommissionEdit,
             &page.BranchEdit, &page.CurExchangeMunEdit})
        EXPECT_EQ(edit->Data(), 0) << edit->Name();
    // The kind is moved away from what the page shows, so the zero expected below can only come
    // from WriteData. A page that skipped its empty lookups would leave 60 here.
    kind->SetAccMove(60);
    page.WriteData();
    EXPECT_EQ(kind->AccMove(), 0);
    EXPECT_EQ(kind->AccBenefit(), 0);
}

TEST_F(TLppPaymentsTest, RatesRoundTripWithFourDecimals) {
    auto* kind = dynamic_cast<TPaymentMuniment*>(Kind(80));
    ASSERT_NE(kind, nullptr);
    struct TCase {
        double Rate;
        double Back;
    };
    // The middle case tells rounding from cutting off: 2.123456 must come back as 2.1235, where
    // cutting after four decimals would give 2.1234. Each pass builds a new page, so nothing typed
    // or shown for the previous rate carries over.
    for (const TCase& c : {TCase{2.5, 2.5}, TCase{2.123456, 2.1235}, TCase{0, 0}}) {
        SCOPED_TRACE(c.Rate);
        kind->SetCutRate(c.Rate);
        kind->SetCommissionRate(c.Rate);
        TPaymentsMunPropsForm page;
        page.SetMunimentItem(kind);
        page.WriteData();
        EXPECT_DOUBLE_EQ(kind->CutRate(), c.Back);
        EXPECT_DOUBLE_EQ(kind->CommissionRate(), c.Back);
    }
}

TEST_F(TLppPaymentsTest, TheTerminalsPageOpenedAndClosedKeepsTheDrawerSettings) {
    auto* kind = dynamic_cast<TPaymentMuniment*>(Kind(80));
    ASSERT_NE(kind, nullptr);
    kind->SetEditCashDrawer(true);
    // The name is one that no drawer list should offer, so the page cannot simply find it and
    // select it. Writing back an untouched page must still keep it.
    kind->SetCashDrawer("درج غير موجود");
    TPayTerminalsMunPropsForm page;
    page.SetMunimentItem(kind);
    EXPECT_TRUE(page.EditCashdrawerChk.Checked());
    page.WriteData();
    EXPECT_TRUE(kind->EditCashDrawer());
    EXPECT_EQ(kind->CashDrawer(), "درج غير موجود") << "a drawer this computer lacks stays the kind's";
}

TEST_F(TLppPaymentsTest, TheDialogOfACashVoucherKindShowsBothVoucherPagesAndThePrintPage) {
    // The captions compared below are Arabic, so the language has to be loaded before the dialogs
    // are made and stay loaded while they are read.
    const lpptest::TLanguage store("Arabic");
    TCustomMunimentItem* cash = Kind(13);
    ASSERT_NE(cash, nullptr);
    auto dialog = TvqAutoForm::CreateNew<TvqeMunPropsForm>(cash);
    std::string shown;
    for (TCustomMunForm* page : dialog->Pages())
        shown += page->ClassName() + " ";
    // The count relies on the fixture keeping each registered pair once. It is asserted rather
    // than expected because the lines below index tabs 0 and 1 and page 1.
    ASSERT_EQ(dialog->PageControl()->Items().Count(), 3) << shown;
    EXPECT_EQ(dialog->PageControl()->Items().Items(0)->Caption(), "السند");
    EXPECT_EQ(dialog->PageControl()->Items().Items(1)->Caption(), "سند نقدي");
    EXPECT_NE(dynamic_cast<TvqePrintMunPropsForm*>(dialog->Pages().back()), nullptr) << "the print page last";
    auto* cashPage = dynamic_cast<TCashVouchersMunPropsForm*>(dialog->Pages()[1]);
    ASSERT_NE(cashPage, nullptr);
    EXPECT_EQ(cashPage->AccBalanceEdit.Data(), 60);

    TCustomMunimentItem* receipt = Kind(80);
    auto payment = TvqAutoForm::CreateNew<TvqeMunPropsForm>(receipt);
    std::vector<std::string> pages;
    for (TCustomMunForm* page : payment->Pages())
        pages.push_back(page->ClassName());
    // For the receipt kind only the presence of these three pages matters, not their order or
    // number.
    EXPECT_NE(std::find(pages.begin(), pages.end(), "TPaymentsMunPropsForm"), pages.end());
    EXPECT_NE(std::find(pages.begin(), pages.end(), "TPayTerminalsMunPropsForm"), pages.end());
    EXPECT_NE(std::find(pages.begin(), pages.end(), "TPayAgendaMunPropsForm"), pages.end());
}

TEST_F(TLppPaymentsTest, ASettlementListsTheBooksAccountsAndSavesAndSavesAgainUnchanged) {
    auto* form = Open<TAccPaysForm>(70);
    form->New();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsNew) << Boxer->Shown;
    // The new document takes its account and currency from the kind's options, 60 and 2, without
    // any input.
    EXPECT_EQ(form->AccEdit.Data(), 60);
    EXPECT_EQ(form->CurEdit.Data(), 2);
    ASSERT_EQ(form->AccPaysGrid.RowCount(), 2);
    EXPECT_TRUE(form->AccPaysGrid.AccCol->ReadOnly());
    // A month after the voucher from SetUp, so the settlement is dated later than the debts it
    // settles.
    form->DateEdit.SetAsDate(rtl::EncodeDate(2026, 3, 1));
    form->AccPaysGrid.SetChecked(true);
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->Shown;
    const Int64 id = form->ID();
    // Each line keeps the side on which the account's balance stands: 41 has 250 in credit, 937.5
    // at 3.75, and 42 has 100 in debit, 375.
    EXPECT_EQ(Items(id), "41:0.0000/250.0000:0.0000/937.5000 42:100.0000/0.0000:375.0000/0.0000");
    // The text is kept for comparison after the second save; here it only has to be non-empty,
    // since an empty text means no voucher line was found.
    const std::string lines = VoucherLines(id);
    EXPECT_NE(lines, "");

    // The second save must replace or keep the lines, not add to them: duplicates would show up in
    // both texts, as the queries gather every row of the document.
    form->Edit();
    prmdbformtest::Drain();
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->Shown;
    EXPECT_EQ(Items(id), "41:0.0000/250.0000:0.0000/937.5000 42:100.0000/0.0000:375.0000/0.0000");
    EXPECT_EQ(VoucherLines(id), lines) << "saved again unchanged: the same lines and voucher";
}

TEST_F(TLppPaymentsTest, TheSettlementAndAPaymentKindsPagesArePicturedInBothReadingDirections) {
    const char* folder = std::getenv("KV_PNG_DIR");
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // Lives for one pass, so the second language starts from a fresh load. Language and
        // direction are both set before any form is created.
        const lpptest::TLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        Application()->SetBiDiMode(arabic ? bdRightToLeft : bdLeftToRight);
        // The checks run with or without a folder; KV_PNG_DIR only decides whether a file is
        // written, such as "ledger-accpays-rtl.png". The result of writing it does not affect the
        // test.
        const auto save = [&](const QImage& vImage, const std::string& vName) {
            EXPECT_FALSE(vImage.isNull());
            EXPECT_GE(vqetest::PictureColours(vImage), 3u) << vName << ": the picture is blank";
            if (folder != nullptr && *folder != '\0')
                (void)vImage.save(QString::fromStdString(std::string(folder) + "/ledger-" + vName + "-" +
                                                         (arabic ? "rtl" : "ltr") + ".png"));
        };
        auto* form = Open<TAccPaysForm>(70);
        form->New();
        prmdbformtest::Drain();
        // The row is made active first because the column's value is set on the active row. With
        // one of the two rows checked, the picture shows both states. The document is never
        // posted, so the second pass finds the same balances.
        form->AccPaysGrid.SetActiveRow(0);
        form->AccPaysGrid.CheckedCol->SetAsBoolean(true);
        form->Show();
        prmdbformtest::Drain();
        save(form->Grab(), "accpays");
        EXPECT_EQ(form->BiDiMode(), arabic ? bdRightToLeft : bdLeftToRight);
        vqetest::ExpectShownCaption(*form);
        form->Hide();
        auto dialog = TvqAutoForm::CreateNew<TvqeMunPropsForm>(Kind(80));
        EXPECT_EQ(dialog->BiDiMode(), arabic ? bdRightToLeft : bdLeftToRight) << "the language's direction";
        // Comparing with the flag covers both directions: OK lies to the right of the close button
        // in Arabic and must not in English.
        EXPECT_EQ(dialog->OkBtn()->Left() > dialog->CloseButton()->Left(), arabic) << "OK first on the reading side";
        dialog->Show();
        for (size_t i = 0; i < dialog->Pages().size(); ++i) {
            dialog->PageControl()->SetPageIndex(static_cast<Integer>(i));
            prmdbformtest::Drain();
            save(dialog->Widget()->grab().toImage(), "payment-kind-page" + std::to_string(i));
        }
        vqetest::ExpectShownCaption(*dialog);
        // A one-column page keeps its edits and headings whole, on the reading side.
        for (const TCustomMunForm* page : dialog->Pages())
            if (const auto* agenda = dynamic_cast<const TPayAgendaMunPropsForm*>(page))
                for (const TControl* control :
                     std::initializer_list<const TControl*>{&agenda->EmailAccountsEdit, &agenda->NewLbl,
                                                            &agenda->EditLbl, &agenda->EditSMSTemplatesEdit}) {
                    SCOPED_TRACE(control->Name());
                    EXPECT_GE(control->Left(), 0);
                    EXPECT_LE(control->Left() + control->Width(), agenda->ClientWidth());
                    // Compares the control's centre with the page's. On a page 400 wide, a control
                    // 100 wide at 300 has its centre at 350, beyond 200, which is right for Arabic
                    // and wrong for English.
                    EXPECT_EQ(control->Left() + control->Width() / 2 > agenda->ClientWidth() / 2, arabic);
                }
        dialog->Hide();
        // Freeing a form shortens the list, so index 0 is always the next one. The next pass then
        // starts without forms built in the previous language.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

} // namespace
