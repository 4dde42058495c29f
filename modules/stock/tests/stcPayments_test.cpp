// The stock payment dialogs over a firm database with the administrator
// logged in: the plain payment of a journal, the settlement of two journals
// as two linked payments, and the payment with a membership's points; what
// each refuses, how the amounts follow the rate, that currency, rate and
// date stay locked without the kind's rights, and the dialogs pictured in
// both reading directions.
#include "modules/stock/forms/stcBalancePayments.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/forms/stcPayments.h"
#include "modules/stock/forms/stcPointPayments.h"
#include "modules/stock/tests/stcLogLines.h"

#include "modules/accounting/tests/vqaTestSession.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkFrames.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using vqatest::Money;

// Both IDs lie above 4294967295, so one that passed through 32 bits on its way would no longer
// find its journal.
constexpr Int64 cStpJournal = 7000000101;
constexpr Int64 cStpOther = 7000000102;

// Currencies 1 (the base) and 2 at 2; accounts 41 a customer and 60 the
// broker. Journals of 41: cStpJournal owes 300 (a voucher debit of 100
// too), cStpOther 200 the other way. Kinds: 80 the stock payment moving to
// 60, 81 a settlement through 60, 82 a point payment through 60, 90 bills.
// (The journals' own totals, JurDebit and JurCredit, are 100 and 200.)
class TstcPaymentsTest : public vqatest::TAccSessionTest {
protected:
    // The rows are written before the log-in, and the dialogs are installed last. The order inside
    // matters too: the journals' figures are put right after the voucher lines, which change them.
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, 'دولار', 2)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(41, 'مؤسسة الأفق الجديد للتجارة والمقاولات العامة', '1201', false), (60, 'الوسيط', '1101', false), "
             "(42, 'عميل بلا عضوية', '1202', false), (70, 'المبيعات', '4101', false)");
        // Each kind is stored with the options its own class writes. All three move through
        // account 60, which the dialogs must then show without being told.
        auto pay = rtl::New<TstcPaymentMuniment>();
        pay->SetAccMove(60);
        AddKind(80, "تسديد مخزني", "stcPayments", pay->VQLString());
        auto balance = rtl::New<TDebitBalancePaymentMuniment>();
        balance->SetAccMove(60);
        AddKind(81, "مقاصة", "DebitBalancePayments", balance->VQLString());
        auto points = rtl::New<TstcPointPaymentMuniment>();
        points->SetAccMove(60);
        AddKind(82, "تسديد بالنقاط", "PointPayments", points->VQLString());
        AddKind(90, "فاتورة مبيعات", "Bills", "");
        Exec("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurElement\", "
             "\"JurElmDebit\", \"JurElmCredit\", \"JurDebit\", \"JurCredit\") values (" +
             std::to_string(cStpJournal) + ", 90, 12, '2026-03-01', 41, 300, 0, 100, 0), (" +
             std::to_string(cStpOther) + ", 90, 13, '2026-03-02', 41, 0, 200, 0, 200)");
        Exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouJournal\") values "
             "(5000000101, null, '2026-03-01', " +
             std::to_string(cStpJournal) + ")");
        // The two lines balance: 100 in debit of account 41 and 100 in credit of account 70, both
        // on the first journal.
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmJournal\", \"ItmDate\", "
             "\"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") values "
             "(5000000101, 0, 41, " +
             std::to_string(cStpJournal) + ", '2026-03-01', 1, 1, 100, 0, 100, 0), (5000000101, 1, 70, " +
             std::to_string(cStpJournal) + ", '2026-03-01', 1, 1, 0, 100, 0, 100)");
        // The lines above moved the journal's figures to what they hold; the
        // journal owes 300 here, as its bill's other lines would make it.
        Exec("update \"Journals\" set \"JurElmDebit\" = 300, \"JurElmCredit\" = 0 where \"JurID\" = " +
             std::to_string(cStpJournal));
        Agent = LogIn();
        // A fatal failure in SetUp keeps the test body from running, while TearDown still runs.
        // The bodies can therefore use the session without checking it.
        ASSERT_NE(Agent, nullptr);
        prmEngines::Validator()->Clear();
        // The fixture keeps its own reference to the logger, so a test can count the lines after
        // the code under test has written them.
        Log = std::make_shared<stctest::TstcLogLines>();
        prmClasses::Log()->SetLogger(Log);
        stcPayments::InstallPaymentDialogs();
    }
    void TearDown() override {
        // The table of dialogs and the logger belong to the process and not to the test. Both are
        // put back so that the next test does not meet handlers or a log from this one.
        stcClasses::Dialogs() = TstcDialogs();
        prmClasses::Log()->SetLogger(nullptr);
        // The forms are freed before the base class takes down the session they were opened with.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmEngines::Validator()->Clear();
        TAccSessionTest::TearDown();
    }
    void AddKind(Integer vID, const std::string& vName, const std::string& vGuid, const std::string& vOptions) {
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (" +
             std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
             prmSQL::SQLStr(vOptions).str() + ")");
    }
    // All payments as one text in the order of their IDs: kind, journal, account, movement
    // account, value and link, with colons between. concat_ws leaves out nulls, so a payment
    // without a link has five fields, as in 80:7000000101:41:60:20. With no payments the text is
    // empty and not null.
    std::string Payments() {
        return Sql("select coalesce(string_agg(concat_ws(':', \"PayMuniment\", \"PayJournal\", \"PayAccount\", "
                   "\"PayAccMove\", trim_scale(\"PayValue\"), \"PayLink\"), ' ' order by \"PayID\"), '') from "
                   "\"Payments\"");
    }
    static void Picture(TprmForm& vForm, bool vRTL, const std::string& vName, const std::string& vCaption) {
        if (!vRTL) { // laid out right to left; a left-to-right screen mirrors it
            vForm.SetBiDiMode(bdLeftToRight);
            tkFrames::FlipChildControls(vForm, true);
        }
        // One grab serves both the check and the saved file, so the picture on disk is the very
        // one that was checked.
        const QImage image = vForm.Widget()->grab().toImage();
        vqetest::ExpectPictured(vForm, image, vRTL ? bdRightToLeft : bdLeftToRight, vCaption);
        // Without KV_PNG_DIR, or with an empty one, the picture is checked but not kept. The
        // result of the save is ignored, so a folder that cannot be written does not fail the
        // test.
        const char* folder = std::getenv("KV_PNG_DIR");
        if (folder != nullptr && *folder != '\0')
            (void)image.save(QString::fromStdString(std::string(folder) + "/stock-" + vName + "-" +
                                                    (vRTL ? "rtl" : "ltr") + ".png"));
    }
    // The currency is always 1 here, whatever the rate; a test that pays in another currency sets
    // Cur on the result.
    TstcPaymentRequest Request(Int64 vJournal, Integer vKind, Integer vAccount = 41, double vEqu = 1) {
        TstcPaymentRequest request;
        request.Journal = vJournal;
        request.Account = vAccount;
        request.Cur = 1;
        request.Equ = vEqu;
        request.PaymentKind = vKind;
        return request;
    }

    TAccAgent* Agent = nullptr;
    std::shared_ptr<stctest::TstcLogLines> Log;
};

} // namespace

TEST_F(TstcPaymentsTest, AMissingJournalIsLoggedAndNothingShown) {
    // Starts at -1, so the 0 below shows that the call itself reset it.
    Int64 id = -1;
    EXPECT_FALSE(stcClasses::Dialogs().DostcPayments(Request(9999999999, 80), id));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Log->CountOf("Journal Not Found 9999999999"), 1);
    EXPECT_EQ(vqetest::ShownDialog<TstcPaymentsForm>(), nullptr);
}

TEST_F(TstcPaymentsTest, ThePlainDialogKeepsTheKindsAccountAndWritesThePayment) {
    bool seen = false;
    vqetest::OnDialog<TstcPaymentsForm>([&](TstcPaymentsForm& Form) {
        seen = true;
        EXPECT_EQ(Form.AccMoveEdit.Data(), 60);
        EXPECT_FALSE(Form.AccMoveEdit.Enabled()) << "the kind fixes the movement account";
        EXPECT_TRUE(Form.AccBenefitEdit.Enabled());
        EXPECT_TRUE(Form.CurEdit.Enabled() && Form.EquEdit.Enabled() && Form.DateEdit.Enabled())
            << "the administrator holds PayCur, PayEqu and PayDate in the kind's seed";
        // Called again on the open dialog, now without a kind. The three edits are locked but keep
        // their values, so the payment is still written in the currency and at the rate of the
        // request.
        stcPayments::ApplyPayRights(Session, nullptr, &Form.CurEdit, &Form.EquEdit, &Form.DateEdit);
        EXPECT_FALSE(Form.CurEdit.Enabled() || Form.EquEdit.Enabled() || Form.DateEdit.Enabled())
            << "without a kind and its seed nothing is granted";
        EXPECT_EQ(Form.RefValueEdit.AsCurrency(), Money("50")) << "100 at the rate 2";
        EXPECT_NE(Form.Caption().find("تسديد مخزني - "), std::string::npos) << Form.Caption();
        // Tried while the beneficiary and the value are still empty. The three lines that follow
        // supply what was wanting, and the same close is then accepted.
        EXPECT_FALSE(Form.ValidateClose(mrOk)) << "no beneficiary, no value";
        Form.AccBenefitEdit.SetData(41);
        Form.ValueEdit.SetAsCurrency(Money("20"));
        Form.DocEdit.SetText("إيصال ٧");
        EXPECT_TRUE(Form.ValidateClose(mrOk));
        Form.SetModalResult(mrOk);
    });
    Int64 id = 0;
    TstcPaymentRequest request = Request(cStpJournal, 80, 41, 2);
    request.Cur = 2;
    ASSERT_TRUE(stcClasses::Dialogs().DostcPayments(request, id));
    EXPECT_TRUE(seen);
    EXPECT_NE(id, 0);
    // The value is stored as typed, 20 in the currency of the payment, and not turned into 40 by
    // the rate of 2. There is no sixth field because a plain payment has no link.
    EXPECT_EQ(Payments(), "80:" + std::to_string(cStpJournal) + ":41:60:20");
    EXPECT_EQ(Sql("select \"PayRefID\" || '|' || \"PayDoc\" from \"Payments\""), "12|إيصال ٧")
        << "the journal's reference";
}

TEST_F(TstcPaymentsTest, ASettlementIsTwoLinkedPaymentsWithinWhatBothJournalsOwe) {
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    const TJurInfo other = Session->LookupJurInfo(cStpOther);
    vqetest::OnDialog<TstcBalancePaymentsForm>([&](TstcBalancePaymentsForm& Form) {
        EXPECT_EQ(Form.AccBrokerEdit.Data(), 60);
        EXPECT_EQ(Form.AccountEdit.Data(), 41);
        EXPECT_EQ(Form.RefValueEdit.AsCurrency(), Money("150")) << "300 at the rate 2";
        EXPECT_EQ(Form.BalanceEdit.AsCurrency(), Money("100")) << "200 at the rate 2";
        Form.ValueEdit.SetAsCurrency(Money("80"));
        // The value keeps its worth when the rate changes: 80 at 2 is 160, which is 40 at 4. The
        // two remainders follow in the same way: 300 / 4 = 75 and 200 / 4 = 50.
        Form.EquEdit.SetAsDouble(4);
        EXPECT_EQ(Form.ValueEdit.AsCurrency(), Money("40")) << "the value follows the rate";
        EXPECT_EQ(Form.RefValueEdit.AsCurrency(), Money("75"));
        EXPECT_EQ(Form.BalanceEdit.AsCurrency(), Money("50"));
        // 50.0001 at the rate 4 is 200.0004, just over the 200 of the other journal, although the
        // first journal would still bear it. 50 gives exactly 200 and passes.
        Form.ValueEdit.SetAsCurrency(Money("50.0001"));
        EXPECT_FALSE(Form.AcceptValue()) << "above the smaller remainder, 200";
        Form.ValueEdit.SetAsCurrency(Money("50"));
        EXPECT_TRUE(Form.AcceptValue()) << "exactly the smaller remainder";
        EXPECT_TRUE(Form.ValidateClose(mrOk));
        Form.SetModalResult(mrOk);
    });
    Int64 id = 0;
    ASSERT_TRUE(stcClasses::Dialogs().DoBalancePayments(Request(cStpJournal, 81, 41, 2), other, id));
    ASSERT_NE(id, 0);
    const std::string first = std::to_string(id);
    // Both payments carry the first one's ID as their link, the first one included, which ties the
    // pair together. The second has the accounts the other way round, 60 to 41.
    EXPECT_EQ(Payments(), "81:" + std::to_string(cStpJournal) + ":41:60:50:" + first +
                              " 81:" + std::to_string(cStpOther) + ":60:41:50:" + first)
        << "one payment on each journal, accounts swapped, linked to the first";
    // The second payment refers to the first and not to the 13 that its journal has as its
    // reference.
    EXPECT_EQ(Sql("select \"PayRefID\" from \"Payments\" where \"PayJournal\" = " + std::to_string(cStpOther)), first);
    prmClasses::FinalizeMsgBox();
}

TEST_F(TstcPaymentsTest, PointsPayWhatTheBalanceCoversAndNoMembershipShowsNothing) {
    // Filled by hand and not looked up. The 500 owed is well above what the points can pay, so the
    // points are the limit in every check below.
    TJurInfo journal;
    journal.ID = cStpJournal;
    journal.RefID = 12;
    journal.ElmDebit = 500;
    TAccPointData data;
    data.MshpID = 3;
    // Ten points make one unit of money, so the balance of 1,000 points is worth 100.
    data.MshpPointDebit = Money("10");
    data.PntdCredit = Money("1000");
    for (const double rate : {1.0, 0.0}) {
        SCOPED_TRACE(rate);
        auto* made = TprmForm::CreateModal<TstcPointPaymentsForm>();
        TstcPointPaymentsForm& form = *made;
        // The points are handed over before Init, which already shows the balance and offers the
        // value it covers.
        form.SetAccPointData(data);
        form.Init(41, journal, stcPayments::PayMuniment(82), 1, rate);
        EXPECT_EQ(form.EquEdit.AsDouble(), 1) << "a rate of 0 shows 1";
        // Either way of locking will do: a disabled edit or a read-only one.
        EXPECT_FALSE(form.CurEdit.Enabled() && !form.CurEdit.ReadOnly());
        EXPECT_EQ(form.PointBalanceEdit.AsCurrency(), Money("1000"));
        EXPECT_EQ(form.ValueEdit.AsCurrency(), Money("100")) << "1,000 points at 10 a unit";
        form.ValueEdit.SetAsCurrency(Money("50"));
        EXPECT_EQ(form.PointsEdit.AsCurrency(), Money("500"));
        EXPECT_EQ(form.NoteEdit.Text(), "[500] " + prmLangs::_("stocks->msgPoints"));
        EXPECT_TRUE(form.AcceptPoints());
        // 150 needs 1,500 points and only 1,000 are there. The journal owes 500, so the debt is
        // not the reason for the refusal.
        form.ValueEdit.SetAsCurrency(Money("150"));
        EXPECT_EQ(form.PointsEdit.AsCurrency(), Money("1500"));
        EXPECT_FALSE(form.AcceptPoints()) << "above the point balance";
        // The two edits drive each other. Here the points are typed and the value follows, 250 /
        // 10 = 25.
        form.PointsEdit.SetAsCurrency(Money("250"));
        EXPECT_EQ(form.ValueEdit.AsCurrency(), Money("25")) << "the points give the value";
        Application()->FreeForm(made);
    }
    Int64 id = -1;
    // Account 42 has no membership. The call must answer false and reset the ID without opening
    // the dialog, and the log must name the account.
    EXPECT_FALSE(stcClasses::Dialogs().DoPointPayments(Request(cStpJournal, 82, 42), id));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Log->CountOf("[42]"), 1) << "the log names the account";
    EXPECT_EQ(vqetest::ShownDialog<TstcPointPaymentsForm>(), nullptr);
    // The forms of the loop were freed without a save, and the refused call wrote nothing either.
    EXPECT_EQ(Payments(), "");
}

TEST_F(TstcPaymentsTest, TheDialogsArePicturedInBothReadingDirections) {
    const TJurInfo journal = Session->LookupJurInfo(cStpJournal);
    const TJurInfo other = Session->LookupJurInfo(cStpOther);
    TAccPointData data;
    data.MshpID = 3;
    data.MshpPointDebit = Money("10");
    data.PntdCredit = Money("1000");
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        {
            auto* form = TprmForm::CreateModal<TstcPaymentsForm>();
            form->Init(journal, stcPayments::PayMuniment(80), 1, 1);
            // The value is set and the form shown before the picture is taken, so the picture
            // holds a filled dialog that has been laid out.
            form->ValueEdit.SetAsCurrency(Money("20"));
            form->Show();
            // The expected caption is the payment kind's name, the name of the journal's bill kind
            // and the journal's reference, 12, in brackets.
            Picture(*form, rtl, "payments", "تسديد مخزني - فاتورة مبيعات [12]");
            Application()->FreeForm(form);
        }
        {
            auto* form = TprmForm::CreateModal<TstcBalancePaymentsForm>();
            // The settlement needs both journals. At the rate 2 they leave 150 and 100, so the 40
            // entered below is within both.
            form->Init(41, journal, other, stcPayments::PayMuniment(81), 1, 2);
            form->ValueEdit.SetAsCurrency(Money("40"));
            form->Show();
            Picture(*form, rtl, "balance-payments", "مقاصة - فاتورة مبيعات [12]");
            Application()->FreeForm(form);
        }
        {
            auto* form = TprmForm::CreateModal<TstcPointPaymentsForm>();
            form->SetAccPointData(data);
            form->Init(41, journal, stcPayments::PayMuniment(82), 1, 1);
            form->Show();
            Picture(*form, rtl, "point-payments", "تسديد بالنقاط - فاتورة مبيعات [12]");
            Application()->FreeForm(form);
        }
    }
}
