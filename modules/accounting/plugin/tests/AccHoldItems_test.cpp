// The release of held vouchers, the early repayment dialog and the two
// voucher viewers on a logged-in session of a firm database of the test
// PostgreSQL: the held lines of the chosen account, released only once the
// warning is confirmed, the account kept for the user; the repayment's total
// and its vouchers on OK; the journal viewer showing the journal's first
// voucher for an id outside it, its links and its hold link for
// administrators only; the voucher viewer opening the document that wrote a
// voucher; the dialogs pictured in both reading directions.
#include "modules/accounting/plugin/AccHoldItems.h"
#include "modules/accounting/plugin/InstRepayment.h"
#include "modules/accounting/plugin/ViewJurVouchers.h"
#include "modules/accounting/plugin/ViewVouchers.h"
#include "modules/accounting/plugin/tests/ledgerplugScreensTesting.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The base currency 1; client 41 (a long Arabic name), broker 50, cash 60.
// Kind 80 installments on 50 and 60, kind 12 general vouchers. Voucher
// 8000000001 of kind 12 is held with two lines on 41, 8000000002 held on
// 41 too, 8000000003 free; plan 7000000001 owes 100 and 150 on 41.
class TAccHoldItemsTest : public lpptest::TScreensTest<vqetest::TScriptedBoxer> {
protected:
    // The rows go in before LogIn, so the session starts on a database that already holds its
    // kinds, vouchers and plan. A test that needs other conditions logs in again itself, as the
    // tests of the north user and of the kind's form do.
    void SetUp() override {
        TScreensTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns only from that function, so it
        // has to be asked for here. Without the check the inserts would run against a database
        // that may not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'ريال سعودي', 'SAR', 2, 1)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(41, 'شركة الرافدين للتجارة العامة والمقاولات والاستيراد والتصدير المحدودة', '1201', false), "
             "(50, 'اقساط غير مستحقة', '13', false), (60, 'الصندوق', '1101', false)");
        // The kind reaches the database only as the text that VQLString makes of it for
        // MunOptions. The broker and cash accounts must therefore be set before that insert; a
        // later change to inst would not be stored.
        auto inst = rtl::New<TInstallmentMuniment>();
        inst->SetAccBroker(50);
        inst->SetAccCash(60);
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (12, 'قيد يومية', 'Vouchers', false, 0, '', " +
             prmSQL::SQLStr(rtl::New<TVoucherMuniment>()->VQLString()).str() +
             "), (80, 'تقسيط', 'Installments', "
             "false, 0, '', " +
             prmSQL::SQLStr(inst->VQLString()).str() + ")");
        // The empty journal goes in as null and the database's own number comes back. It is kept
        // because the viewer tests open this journal and one of them adds a second voucher to it.
        // The lines balance: 30 and 20 debit on 41 against 50 credit on 60.
        Journal = Voucher(8000000001LL, true, "", {{41, "30", "0"}, {41, "20", "0"}, {60, "0", "50"}});
        (void)Voucher(8000000002LL, true, "", {{41, "0", "70"}, {60, "70", "0"}});
        (void)Voucher(8000000003LL, false, "", {{41, "10", "0"}, {60, "0", "10"}});
        // Plan holds the journal the database gave the installment plan, not the plan's id
        // 7000000001. The items below point to it as their parent journal, and the repayment test
        // finds the vouchers written by that number.
        Plan = Sql("insert into \"Installments\" (\"InstID\", \"InstMuniment\", \"InstAccount\", \"InstDate\") "
                   "values (7000000001, 80, 41, '2026-01-01') returning \"InstJournal\"");
        // The order matters to the repayment test: the item of 1 February (100) is its grid row 0
        // and the item of 1 March (150) its row 1.
        const std::pair<const char*, const char*> items[] = {{"2026-02-01", "100"}, {"2026-03-01", "150"}};
        Integer number = 0;
        for (const auto& [date, value] : items) {
            const std::string index = std::to_string(number++);
            Exec("insert into \"InstItems\" (\"IntmMaster\", \"IntmNumber\", \"IntmMuniment\", \"IntmParentJournal\", "
                 "\"IntmAccount\", \"IntmDate\", \"IntmCur\", \"IntmEqu\", \"IntmCurDebit\", \"IntmDebit\", "
                 "\"IntmIsPay\", \"IntmNote\") values (7000000001, " +
                 index + ", 80, " + Plan + ", 41, '" + date + "', 1, 1, " + value + ", " + value +
                 ", false, 'قسط شهري')");
        }
        LogIn();
    }
    // The amounts are SQL text pasted into the statement as they stand. The vouchers here fill one
    // side of a line and give "0" for the other.
    struct TLine {
        Integer Account;
        const char* Debit;
        const char* Credit;
    };
    // A voucher of kind 12 of 1 April; its journal (vJournal, or a new one).
    std::string Voucher(Int64 vID, bool vHeld, const std::string& vJournal, const std::vector<TLine>& vLines,
                        const char* vRefID = "null") {
        // An empty vJournal becomes null, and the returning clause yields the journal in both
        // cases, so the lines below can name it without asking which case it was. vRefID is raw
        // SQL as well, which is why its default is the word null and not an empty string.
        const std::string journal =
            Sql("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouIsHold\", \"VouJournal\", "
                "\"VouRefID\", \"VouNote\") values (" +
                std::to_string(vID) + ", 12, '2026-04-01', " + (vHeld ? "true" : "false") + ", " +
                (vJournal.empty() ? "null" : vJournal) + ", " + vRefID + ", 'سند محول') returning \"VouJournal\"");
        // The lines in one statement: the voucher balances when it is stored.
        Integer number = 0;
        // One tuple is built per line, numbered from 0. The first line of voucher 8000000001 gives
        // (8000000001, 0, 12, 41, journal, '2026-04-01', 1, 1, 30, 0, 30, 0, ...). Each amount
        // appears twice because currency 1 at rate 1 makes the currency amount and the base amount
        // equal.
        std::string values;
        for (const TLine& line : vLines)
            values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(vID) + ", " +
                      std::to_string(number++) + ", 12, " + std::to_string(line.Account) + ", " + journal +
                      ", '2026-04-01', 1, 1, " + line.Debit + ", " + line.Credit + ", " + line.Debit + ", " +
                      line.Credit + ", 'بند السند')";
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
             "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
             "\"ItmNote\") values " +
             values);
        return journal;
    }
    // Each call makes a new parameter object, so a test can add "Journal" or "ID" for one form
    // without the next form seeing them. Session must already be the connected one, so call this
    // after any new log-in.
    std::shared_ptr<IMiscParams> Params() {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        return params;
    }
    // string_agg gives null when no row matches, and coalesce turns that into an empty string. The
    // order by makes the list comparable as text, as in "8000000001,8000000002".
    std::string Held() {
        return Sql("select coalesce(string_agg(\"VouID\"::text, ',' order by \"VouID\"), '') from \"Vouchers\" "
                   "where \"VouIsHold\"");
    }
    // The form at index 0 is freed again and again because the list shrinks with each one;
    // counting an index upwards would skip forms. The Drain afterwards runs what the closing forms
    // left in the queue.
    void FreeForms() {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
    std::string Journal;
    std::string Plan;
};

TEST_F(TAccHoldItemsTest, TheHeldLinesAreReleasedOnlyOnceTheWarningIsConfirmed) {
    // The warning is compared word for word further down, so the language is fixed before the form
    // is made.
    const lpptest::TStartedLanguage store("English");
    auto* form = vqetest::OpenForm<TAccHoldItemsForm>(Params());
    EXPECT_EQ(form->AccHoldItemsGrid.RowCount(), 0) << "no account chosen yet";
    form->AccEdit.SetData(41);
    prmdbformtest::Drain();
    // Lines are listed, not vouchers: 30 and 20 of 8000000001 and 70 of 8000000002. The lines on
    // 60 belong to another account and 8000000003 is not held, so neither adds a row.
    ASSERT_EQ(form->AccHoldItemsGrid.RowCount(), 3) << "the held voucher of two lines twice, the other once";
    form->AccHoldItemsGrid.SetActiveRow(0);
    // Only one of the two lines of 8000000001 is ticked. A release works on the whole voucher, so
    // after the confirmed run both of its lines are gone and the count falls from 3 to 1.
    form->AccHoldItemsGrid.CheckedCol->SetAsBoolean(true);
    Boxer->Answer = false;
    EXPECT_FALSE(form->ApplyBtnClick());
    EXPECT_EQ(Held(), "8000000001,8000000002") << "declined: nothing released";
    ASSERT_EQ(Boxer->Messages.size(), 1u);
    EXPECT_EQ(Boxer->Messages[0], "The vouchers of the ticked lines will be released. Do you want to go on?");
    Boxer->Answer = true;
    EXPECT_TRUE(form->ApplyBtnClick());
    EXPECT_EQ(Held(), "8000000002");
    EXPECT_EQ(form->AccHoldItemsGrid.RowCount(), 1) << "read again";
    // The first form is closed and freed before the second opens, so the account 41 found there
    // can only come from what was kept for the user. No SetData follows, which also shows that the
    // kept account loads its held lines.
    form->Close();
    prmdbformtest::Drain();
    FreeForms();
    // The account comes back for the user.
    auto* again = vqetest::OpenForm<TAccHoldItemsForm>(Params());
    EXPECT_EQ(again->AccEdit.Data(), 41);
    EXPECT_EQ(again->AccHoldItemsGrid.RowCount(), 1);
}

TEST_F(TAccHoldItemsTest, TheRepaymentShowsItsTotalAndWritesOnOKOnly) {
    // The dialog on 41 and kind 80 from 1 January: 150 ticked, 40 of 100 typed.
    const auto open = [this] {
        // The dialog is created without being shown, so it can be filled and checked here first;
        // the caller runs ShowModal when it is ready.
        auto* form = TprmForm::CreateModal<TInstRepaymentForm>();
        form->UpdateParams(Params());
        form->LoadInfo(41, 80);
        EXPECT_EQ(form->InstRepaymentGrid.RowCount(), 0) << "from today on, the installments of 2026 are past";
        // Setting the date back to 1 January puts both installments, due on 1 February and 1
        // March, within reach. Reload then reads the grid for the new date, and the rows can be
        // addressed only after it.
        form->DateEdit.SetAsDate(rtl::EncodeDate(2026, 1, 1));
        form->Reload();
        EXPECT_EQ(form->InstRepaymentGrid.RowCount(), 2);
        // Row 1 is ticked and so counts in full, 150, while row 0 gets a typed part of 40 out of
        // its 100. Together they make the 190 checked below, both in the total and in the cash
        // received.
        form->InstRepaymentGrid.SetActiveRow(1);
        form->InstRepaymentGrid.CheckedCol->SetAsBoolean(true);
        form->InstRepaymentGrid.SetActiveRow(0);
        form->InstRepaymentGrid.ValueCol->SetAsCurrency(Currency(40));
        return form;
    };
    auto* form = open();
    EXPECT_EQ(form->CurEdit.Data(), 1) << "the base currency";
    EXPECT_TRUE(form->ValueEdit.ReadOnly());
    EXPECT_EQ(form->ValueEdit.AsCurrency(), Currency(190));
    const std::string before = Sql("select count(*) from \"Vouchers\"");
    // ShowModal does not return until the dialog closes, so what is to happen inside it must be
    // handed to OnDialog beforehand. The same holds for the OK run below.
    vqetest::OnDialog<TInstRepaymentForm>([](TInstRepaymentForm& vForm) { vForm.CancelBtn.Click(); });
    EXPECT_NE(form->ShowModal(), mrOk);
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), before) << "cancelled: nothing written";
    FreeForms();
    form = open();
    vqetest::OnDialog<TInstRepaymentForm>([](TInstRepaymentForm& vForm) { vForm.OKBtn.Click(); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouJournal\" = " + Plan), "3")
        << "the advance voucher and one per installment";
    // Account 60 is the cash account stored in kind 80, and its debit must equal what was repaid:
    // 150 + 40 = 190. The sum runs over all vouchers of the plan's journal, so it does not depend
    // on how the amount is spread over them.
    EXPECT_EQ(Sql("select sum(\"ItmDebit\") from \"VouItems\" join \"Vouchers\" on \"VouID\" = \"ItmMaster\" where "
                  "\"VouJournal\" = " +
                  Plan + " and \"ItmAccount\" = 60"),
              "190")
        << "the cash received";
}

TEST_F(TAccHoldItemsTest, TheJournalViewerShowsTheFirstVoucherForAnIDOutsideTheJournal) {
    (void)Voucher(8000000005LL, false, Journal, {{41, "5", "0"}, {60, "0", "5"}});
    std::shared_ptr<IMiscParams> params = Params();
    // Journal is text read from SQL, while the parameter carries an Int64, hence the conversion.
    // The id given next does exist in the database but was stored with a journal of its own.
    params->AddValue("Journal", TValue::From(static_cast<Int64>(std::stoll(Journal))));
    params->AddValue("ID", TValue::From(Int64(8000000003LL)));
    auto* form = vqetest::OpenForm<TViewJurVouchersForm>(params);
    EXPECT_EQ(form->Vouchers(), (std::vector<Int64>{8000000001LL, 8000000005LL}));
    EXPECT_EQ(form->ID(), 8000000001LL) << "8000000003 is of another journal";
    EXPECT_EQ(Boxer->Messages, std::vector<std::string>{}) << "no \"not found\" for the id asked";
    EXPECT_TRUE(form->ReadOnly());
    ASSERT_EQ(form->VoucherLinks().size(), 2u);
    // The links follow the order of Vouchers(), so index 0 is 8000000001 and index 1 is
    // 8000000005. The colour is what marks the voucher on show.
    EXPECT_EQ(form->VoucherLinks()[0]->FontColor(), ViewJurVouchers::ShownColor) << "the voucher shown";
    EXPECT_NE(form->VoucherLinks()[1]->FontColor(), ViewJurVouchers::ShownColor);
    EXPECT_EQ(form->VoucherLinks()[1]->Caption(), "8000000005");
    form->VoucherLinks()[1]->Click();
    EXPECT_EQ(form->ID(), 8000000001LL) << "the switch waits for the click to end";
    prmdbformtest::Drain();
    EXPECT_EQ(form->ID(), 8000000005LL);
    // The administrator holds the voucher shown through its link.
    ASSERT_NE(form->HoldLink(), nullptr);
    Boxer->Answer = true;
    // Voucher 8000000005 was stored as not held, so the "t" read from the database proves that
    // this click changed it. The answer true set above stands for the confirmed question.
    form->HoldVoucherClick();
    EXPECT_EQ(Sql("select \"VouIsHold\" from \"Vouchers\" where \"VouID\" = 8000000005"), "t");
    EXPECT_TRUE(form->VouIsHold()) << "read again";
    ASSERT_NE(form->RefLink(), nullptr);
    EXPECT_EQ(form->RefLink()->Caption(), "قيد يومية");
}

TEST_F(TAccHoldItemsTest, AUserWhoIsNoAdministratorSeesNoHoldLink) {
    Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values "
         "('محاسب الفرع الشمالي', 'north', false)");
    // The id is assigned by the database and so has to be looked up by login name. The password is
    // set through the administrator's session, which must happen before that session is
    // disconnected.
    Session->ChangeUserPass(std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'north'")),
                            "north-pass");
    ASSERT_TRUE(Session->Disconnect());
    std::shared_ptr<IMiscParams> login = vqetest::AdministratorParams(Firm);
    login->GetParam("UserName")->SetAsString("north");
    login->GetParam("Password")->SetAsString("north-pass");
    ASSERT_TRUE(Session->Connect(login));
    // The missing link below proves something only if the new login really is no administrator, so
    // the test stops here otherwise.
    ASSERT_FALSE(Session->GetLoginUser()->IsAdmin);
    std::shared_ptr<IMiscParams> params = Params();
    params->AddValue("Journal", TValue::From(static_cast<Int64>(std::stoll(Journal))));
    auto* form = vqetest::OpenForm<TViewJurVouchersForm>(params);
    // The link is not made at all for such a user, as opposed to being hidden, so callers of
    // HoldLink must allow for null. The journal's voucher link is still there.
    EXPECT_EQ(form->HoldLink(), nullptr);
    EXPECT_EQ(form->VoucherLinks().size(), 1u);
}

TEST_F(TAccHoldItemsTest, AVoucherWithoutDocumentOpensItsKindsFormOnItself) {
    // The agents' seeds in the program's list before the log-in, as the
    // client puts them, so that the kind's seed opens its screen.
    vqeSessions::AgentClasses().InitSeeds();
    // The fixture has logged in already, but before the seeds were put in the list, so a second
    // log-in is needed for the session to have them. The macro ends the test if LogIn fails, which
    // a plain call would not do.
    ASSERT_NO_FATAL_FAILURE(LogIn());
    std::shared_ptr<IMiscParams> params = Params();
    params->AddValue("ID", TValue::From(Int64(8000000003LL)));
    auto* form = vqetest::OpenForm<TViewVouchersForm>(params);
    ASSERT_EQ(form->ID(), 8000000003LL);
    EXPECT_TRUE(form->ReadOnly());
    EXPECT_EQ(form->VouMuniment(), 12);
    // The voucher was inserted with a null reference, which the form reads as 0. The link then
    // carries the name of kind 12 in place of a document's.
    EXPECT_EQ(form->VouRefID(), 0);
    ASSERT_NE(form->RefLink(), nullptr);
    EXPECT_EQ(form->RefLink()->Caption(), "قيد يومية");
    form->ShowRefClick();
    prmdbformtest::Drain();
    tkAppEvents::Idle();
    prmdbformtest::Drain();
    TvqaVouchersForm* opened = nullptr;
    // ShowRefClick hands back no form, so the new one is searched for among the open forms. The
    // viewer itself can pass the cast too, hence the comparison with form.
    for (int i = 0; i < Application()->FormCount(); ++i)
        if (auto* voucher = dynamic_cast<TvqaVouchersForm*>(Application()->Forms(i));
            voucher != nullptr && voucher != form)
            opened = voucher;
    ASSERT_NE(opened, nullptr) << "the general voucher screen of kind 12";
    EXPECT_EQ(opened->ID(), 8000000003LL) << "on the voucher itself";
}

TEST_F(TAccHoldItemsTest, TheDialogsArePicturedInBothReadingDirections) {
    // One directory serves both languages, so the suffix rtl or ltr keeps the second round from
    // overwriting the pictures of the first.
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // The language lasts for one round of the loop. The forms are made after it is set and
        // freed at the end of the round, so none of them lives on into the other language.
        const lpptest::TStartedLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        const std::string suffix = arabic ? "rtl" : "ltr";
        auto* hold = vqetest::OpenForm<TAccHoldItemsForm>(Params());
        hold->AccEdit.SetData(41);
        hold->Show();
        prmdbformtest::Drain();
        hold->AccHoldItemsGrid.SetActiveRow(1);
        hold->AccHoldItemsGrid.CheckedCol->SetAsBoolean(true);
        EXPECT_EQ(hold->UseRightToLeftAlignment(), arabic);
        vqetest::SavePicture(hold->Grab(), pictures, "ledger-accholditems-" + suffix + ".png");
        vqetest::ExpectShownCaption(*hold);
        // Here the dialog is opened like an ordinary form, because a modal run would hold up the
        // test before the picture could be taken. Drain comes before each Grab so that the picture
        // shows the finished form.
        auto* repay = vqetest::OpenForm<TInstRepaymentForm>(Params());
        repay->LoadInfo(41, 80);
        repay->DateEdit.SetAsDate(rtl::EncodeDate(2026, 1, 1));
        repay->Reload();
        repay->InstRepaymentGrid.SetActiveRow(0);
        repay->InstRepaymentGrid.CheckedCol->SetAsBoolean(true);
        repay->Show();
        prmdbformtest::Drain();
        EXPECT_EQ(repay->UseRightToLeftAlignment(), arabic);
        vqetest::SavePicture(repay->Grab(), pictures, "ledger-instrepayment-" + suffix + ".png");
        vqetest::ExpectShownCaption(*repay);
        std::shared_ptr<IMiscParams> params = Params();
        params->AddValue("Journal", TValue::From(static_cast<Int64>(std::stoll(Journal))));
        auto* viewer = vqetest::OpenForm<TViewJurVouchersForm>(params);
        viewer->Show();
        prmdbformtest::Drain();
        vqetest::SavePicture(viewer->Grab(), pictures, "ledger-viewjurvouchers-" + suffix + ".png");
        vqetest::ExpectShownCaption(*viewer);
        FreeForms();
    }
}

} // namespace
