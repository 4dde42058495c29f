// The installments screen on a logged-in session of a firm database of the
// test PostgreSQL: the document's voucher by the value's sign, kept while the
// lines are untouched, the plan dialog filling the lines, the value converted
// once, the balance proposed, the checks, a paid plan refused on save, and
// the screen pictured right to left and left to right.
#include "modules/accounting/plugin/Installments.h"
#include "modules/accounting/plugin/tests/ledgerplugPaymentsTesting.h"

#include "modules/accounting/dialogs/SelectInstWay.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>

namespace {

// Drives the installments form by setting its editors and calling their exit handlers, then reads
// the saved rows back with SQL and compares them as text. TInsScreenTest seeds accounts, one
// earlier voucher and the kinds 75 and 76 before it logs in, and its helper Entered fills a new
// document and splits it in three. Saved rows are followed through journals: a document and its
// installments hold the journal number that their voucher carries in VouJournal. Drain is called
// after form actions such as New, Edit and Post, before their results are compared. Money parses
// with invariant format settings, so amounts in the tests do not depend on the machine's locale.
Currency Money(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// Currencies 1 dinar (the base) and 2 dollar at 3.75; the client 41 with a
// debit of 750 dinars, the kind's intermediate account 60 and another, 61.
// Kind 75 of installments through 60; kind 76 without an intermediate
// account and with branches required.
class TInsScreenTest : public lpptest::TPaymentsTest {
protected:
    // The rows and kinds are written before LogIn, so the session starts with all of them in
    // place.
    void SetUp() override {
        TPaymentsTest::SetUp();
        // A return inside the base SetUp leaves only that function, so a skip or a fatal failure
        // there has to be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'دينار', 'IQD', 2, 1), (2, 'دولار', 'USD', 2, 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
             "(41, 'شركة الفرات للتجارة العامة والمقاولات والاستيراد المحدودة', '1201', false, null), "
             "(60, 'أقساط مؤجلة', '1301', false, null), (61, 'حساب وسيط', '1302', false, null), "
             "(62, 'الصندوق', '1101', false, null)");
        // The database supplies the journal number. It is read back with returning because both
        // voucher lines below must carry the same one.
        const std::string journal =
            Sql("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\") values (5000000001, null, "
                "current_date - 3) returning \"VouJournal\"");
        // The two lines balance: 750 debit on 41 against 750 credit on 62. The debit is the
        // balance that the form later proposes for client 41.
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmJournal\", \"ItmDate\", "
             "\"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") values "
             "(5000000001, 0, 41, " +
             journal + ", current_date - 3, 1, 1, 750, 0, 750, 0), (5000000001, 1, 62, " + journal +
             ", current_date - 3, 1, 1, 0, 750, 0, 750)");
        auto kind = rtl::New<TInstallmentMuniment>();
        kind->SetAccBroker(60);
        AddKind(75, "تقسيط السيارات", "Installments", *kind);
        // This kind gets no SetAccBroker call, so a form opened on 76 has no intermediate account
        // to start from. The test of the checks depends on that.
        auto strict = rtl::New<TInstallmentMuniment>();
        strict->SetUseBranch(true);
        AddKind(76, "تقسيط الفروع", "Installments", *strict);
        ASSERT_NO_FATAL_FAILURE(LogIn());
    }
    // A new installment of vValue dinars on 41 through vBroker (0: the
    // kind's), split in three by the plan dialog.
    TInstallmentsForm* Entered(const char* vValue, Integer vBroker = 0) {
        auto* form = Open<TInstallmentsForm>(75);
        form->New();
        prmdbformtest::Drain();
        // EXPECT and not ASSERT, because this function returns a value and a fatal assertion
        // compiles only in a function returning void. A caller therefore gets the form even when
        // this line fails.
        EXPECT_EQ(form->DBState(), dbsNew) << Boxer->Shown;
        form->AccEdit.SetData(41);
        // With vBroker 0 the editor is left as New filled it, which for kind 75 is account 60.
        if (vBroker != 0) form->AccBrokerEdit.SetData(vBroker);
        form->ValueEdit.SetAsCurrency(Money(vValue));
        // Called by hand, since the value is set from code and no focus change takes place.
        form->CurEditExit();
        // The handler has to be set before PlanClick, which opens the dialog it answers.
        vqetest::OnDialog<TSelectInstWayForm>([](TSelectInstWayForm& Dialog) {
            Dialog.PayCountEdit.SetAsInteger(3);
            Dialog.OKBtn.Click();
        });
        form->PlanClick();
        return form;
    }
    // Returns the lines of the document's own voucher as account:debit/credit in line order, such
    // as "61:1200/0 41:0/1200". The document is matched to its voucher by journal number. Without
    // lines string_agg gives null, which coalesce turns into an empty string.
    std::string DocumentVoucher(Int64 vID) {
        return Sql("select coalesce(string_agg(\"ItmAccount\" || ':' || \"ItmDebit\" || '/' || \"ItmCredit\", ' ' "
                   "order by \"ItmNumber\"), '') from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = "
                   "i.\"ItmMaster\" join \"Installments\" d on d.\"InstJournal\" = v.\"VouJournal\" where d.\"InstID\" "
                   "= " +
                   std::to_string(vID));
    }
};

TEST_F(TInsScreenTest, TheDocumentsVoucherMovesTheValueBetweenTheClientAndTheIntermediateAccount) {
    // The sign picks the sides. 1200 debits the intermediate account 61 and credits client 41,
    // with three installments of 400 on the debit side. -500 debits 41 and credits 60, the kind's
    // account, with installments on the credit side. 500 does not divide by three at four
    // decimals, so the last one takes the difference: 166.6667 + 166.6667 + 166.6666 = 500.0000.
    const struct {
        const char* Value;
        Integer Broker;
        const char* Voucher;
        const char* Items;
    } cases[] = {
        {"1200", 61, "61:1200/0 41:0/1200", "400.0000/0.0000 400.0000/0.0000 400.0000/0.0000"},
        {"-500", 0, "41:500/0 60:0/500", "0.0000/166.6667 0.0000/166.6667 0.0000/166.6666"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        auto* form = Entered(c.Value, c.Broker);
        // Three rows before the save show that the plan dialog filled the grid, so a wrong count
        // further down points at the save.
        ASSERT_EQ(form->InstItemsGrid.RowCount(), 3);
        form->Post();
        prmdbformtest::Drain();
        ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->Shown;
        const std::string id = std::to_string(form->ID());
        EXPECT_EQ(DocumentVoucher(form->ID()), c.Voucher);
        // The value is stored with its sign and four decimals, as in "75:-500.0000:1", while the
        // voucher and the installments carry positive amounts on one side or the other.
        EXPECT_EQ(Sql("select \"InstMuniment\" || ':' || \"InstValue\" || ':' || \"InstCur\" from \"Installments\" "
                      "where \"InstID\" = " +
                      id),
                  "75:" + std::string(c.Value) + ".0000:1");
        EXPECT_EQ(Sql("select string_agg(\"IntmCurDebit\" || '/' || \"IntmCurCredit\", ' ' order by \"IntmNumber\") "
                      "from \"InstItems\" where \"IntmMaster\" = " +
                      id),
                  c.Items);
        // The join gives a row for each pair of installment and voucher sharing a journal, so
        // three installments with one voucher each count 3.
        EXPECT_EQ(
            Sql("select count(*) from \"Vouchers\" v join \"InstItems\" i on i.\"IntmJournal\" = v.\"VouJournal\" "
                "where i.\"IntmMaster\" = " +
                id),
            "3")
            << "one voucher per installment";
        EXPECT_NE(form->StatusText(1), "") << "the document number";
        form->Close();
        prmdbformtest::Drain();
    }
}

TEST_F(TInsScreenTest, SavingWithoutTouchingTheLinesKeepsTheVoucher) {
    auto* form = Entered("1200");
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->Shown;
    const std::string id = std::to_string(form->ID());
    // The voucher's id is taken before the edit. A voucher deleted and written again would show up
    // as another id.
    const std::string voucher = Sql("select v.\"VouID\" from \"Vouchers\" v join \"Installments\" d on "
                                    "d.\"InstJournal\" = v.\"VouJournal\" where d.\"InstID\" = " +
                                    id);
    form->Edit();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsEdit);
    // Loading the saved lines for editing must not mark the grid as modified, since this save
    // counts as one that leaves the lines alone.
    EXPECT_FALSE(form->InstItemsGrid.Modified());
    form->NoteEdit.SetText("سيارة بيضاء");
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->Shown;
    EXPECT_EQ(Sql("select v.\"VouID\" from \"Vouchers\" v join \"Installments\" d on d.\"InstJournal\" = "
                  "v.\"VouJournal\" where d.\"InstID\" = " +
                  id),
              voucher);
    EXPECT_EQ(Sql("select count(*) from \"InstItems\" where \"IntmMaster\" = " + id), "3");
    // One from SetUp, one of the document and three of the installments make 5. A voucher written
    // anew without removing the old one would raise the count.
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "5") << "one old voucher, the document's and three";

    // Paid: a later save would replace a paid installment and is refused.
    const std::string paid = Sql("select \"IntmJournal\" from \"InstItems\" where \"IntmNumber\" = 0 and "
                                 "\"IntmMaster\" = " +
                                 id);
    // The payment is written by SQL on the journal of installment 0. A part payment, 50 of 400, is
    // enough for the installment to count as paid.
    Exec("insert into \"Payments\" (\"PayJournal\", \"PayMuniment\", \"PayAccount\", \"PayDate\", \"PayCur\", "
         "\"PayEqu\", \"PayValue\", \"PayDebit\", \"PayCredit\") values (" +
         paid + ", null, 41, current_date, 1, 1, 50, 50, 0)");
    form->Edit();
    prmdbformtest::Drain();
    form->NoteEdit.SetText("مدفوع");
    std::string refusal;
    // The refusal may arrive as an exception out of Post or as a message in the boxer. Both texts
    // are joined below, so the check holds for either way.
    try {
        form->Post();
        prmdbformtest::Drain();
    } catch (const std::exception& e) {
        refusal = e.what();
    }
    prmdbformtest::Drain();
    // The message is looked up through prmLangs::_ so that it is compared in the language the
    // screen shows.
    EXPECT_NE((refusal + Boxer->Shown).find(prmLangs::_(std::string(vqaGridsInstallments::MsgInstItemsPaid))),
              std::string::npos)
        << refusal << Boxer->Shown;
    // An unchanged journal number shows that the paid installment was not replaced, and the
    // payment still points at it.
    EXPECT_EQ(Sql("select \"IntmJournal\" from \"InstItems\" where \"IntmNumber\" = 0 and \"IntmMaster\" = " + id),
              paid);
    EXPECT_EQ(Sql("select coalesce(\"InstNote\", '') from \"Installments\" where \"InstID\" = " + id), "سيارة بيضاء")
        << "nothing of the refused save is kept";
}

TEST_F(TInsScreenTest, TheValueIsConvertedOnceAndAnEmptyValueTakesTheBalance) {
    auto* form = Open<TInstallmentsForm>(75);
    form->New();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsNew);
    EXPECT_EQ(form->AccBrokerEdit.Data(), 60) << "the kind's intermediate account";
    form->AccEdit.SetData(41);
    form->ValueEdit.SetAsCurrency(Money("375"));
    form->CurEdit.SetData(2);
    form->EquEdit.SetAsDouble(3.75);
    // Both exit handlers run twice. 375 / 3.75 gives 100, and a second conversion of that result
    // would give 26.6667, so the form has to divide the kept base value and not the number shown.
    for (int i = 0; i < 2; ++i) {
        form->CurEditExit();
        form->EquEditExit();
    }
    EXPECT_EQ(form->ValueEdit.AsCurrency(), Money("100")) << "converted once";
    // Leaving the rate empty: a rate of 1, the kept value again.
    form->EquEdit.DoEnter();
    // The exit is driven through DoEnter and DoExit here, around the change of text. The empty
    // rate becomes 1, and 375 / 1 shows the base value again.
    form->EquEdit.SetText("");
    form->EquEdit.DoExit();
    EXPECT_DOUBLE_EQ(form->EquEdit.AsDouble(), 1.0);
    EXPECT_EQ(form->ValueEdit.AsCurrency(), Money("375"));
    // A typed value is the new base value.
    form->ValueEdit.SetAsCurrency(Money("30"));
    // The base value is now 30, so 30 / 3 gives 10. Had the earlier 375 been kept, the result
    // would be 125.
    form->EquEdit.SetAsDouble(3);
    form->EquEditExit();
    EXPECT_EQ(form->ValueEdit.AsCurrency(), Money("10"));

    // No value: leaving the date proposes the balance in the chosen currency.
    form->ValueEdit.SetAsCurrency(Currency());
    form->EquEdit.SetAsDouble(3.75);
    // With a zero value, leaving the date reads the client's balance of 750 from the seeded
    // voucher and converts it at the chosen rate: 750 / 3.75 = 200.
    form->DateEditExit();
    EXPECT_EQ(form->BalanceEdit.AsCurrency(), Money("750"));
    EXPECT_EQ(form->DebitEdit.AsCurrency(), Money("750"));
    EXPECT_EQ(form->ValueEdit.AsCurrency(), Money("200"));
    // No currency: the base currency and its rate.
    form->CurEdit.SetData(0);
    form->EquEdit.SetText("");
    // Currency 0 and an empty rate fall back to currency 1 at rate 1, so the proposed 200 dollars
    // turn back into 750 dinars.
    form->CurEditExit();
    EXPECT_EQ(form->CurEdit.Data(), 1);
    EXPECT_EQ(form->ValueEdit.AsCurrency(), Money("750"));

    // The plan is taken from the editors as they stand after the steps above, so it must hold the
    // converted value and the base currency.
    const TvqaInstWay plan = form->CurrentPlan();
    EXPECT_EQ(plan.Value, Money("750"));
    EXPECT_EQ(plan.Acc, 41);
    EXPECT_EQ(plan.AccBroker, 60);
    EXPECT_EQ(plan.Cur.ID, 1);
}

TEST_F(TInsScreenTest, TheChecksRefuseAnIncompleteInstallment) {
    auto* form = Open<TInstallmentsForm>(76);
    form->New();
    prmdbformtest::Drain();
    // Only the value is given. The account, the intermediate account, the plan and the branch stay
    // empty, one for each message expected below.
    form->ValueEdit.SetAsCurrency(Money("90"));
    form->Post();
    prmdbformtest::Drain();
    // After a refused save the form stays in the new state, so the entry is still open for
    // completion.
    EXPECT_EQ(form->DBState(), dbsNew);
    // The four messages are looked for after a single Post, so the checks must go on after the
    // first one that fails.
    for (std::string_view message : {Installments::MsgNoAccount, Installments::MsgNoBroker,
                                     Installments::MsgValueNotPays, Installments::MsgNoBranch}) {
        SCOPED_TRACE(std::string(message));
        EXPECT_NE(Boxer->Shown.find(prmLangs::_(std::string(message))), std::string::npos) << Boxer->Shown;
    }
    EXPECT_EQ(Sql("select count(*) from \"Installments\""), "0");
}

TEST_F(TInsScreenTest, TheScreenIsPicturedInBothReadingDirections) {
    // Pictures are written when this variable holds a folder. The checks on the picture run in
    // either case.
    const char* folder = std::getenv("KV_PNG_DIR");
    Int64 id = 0;
    {
        // The document is saved once and its form closed. Both languages then open the same id, so
        // the two pictures show the same data.
        auto* form = Entered("1200", 61);
        form->Post();
        prmdbformtest::Drain();
        ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->Shown;
        id = form->ID();
        form->Close();
        prmdbformtest::Drain();
    }
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // Lives for one pass of the loop, and is created before the form opens so that the form's
        // texts come from this language.
        const lpptest::TLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        // The direction is set on the application before the form is opened, and the form is then
        // expected to follow it.
        Application()->SetBiDiMode(arabic ? bdRightToLeft : bdLeftToRight);
        auto* form = Open<TInstallmentsForm>(75, id);
        form->Show();
        prmdbformtest::Drain();
        ASSERT_EQ(form->ID(), id);
        EXPECT_EQ(form->InstItemsGrid.RowCount(), 3);
        EXPECT_EQ(form->UseRightToLeftAlignment(), arabic);
        const QImage image = form->Grab();
        // A form that failed to paint would give one flat colour or two, so three colours are the
        // least accepted.
        EXPECT_GE(vqetest::PictureColours(image), 3u) << "the picture is blank";
        vqetest::ExpectShownCaption(*form);
        EXPECT_FALSE(image.isNull());
        if (folder != nullptr && *folder != '\0')
            (void)image.save(QString::fromStdString(std::string(folder) + "/ledger-installments-" +
                                                    (arabic ? "rtl" : "ltr") + ".png"));
        // FormCount is read again on each turn because freeing a form shrinks the list. The next
        // language then starts with no form left from this one.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

} // namespace
