// The journal payment dialog and what it writes (PayUtils::DoPayJournal),
// and the payment kinds' NewPayment, over a firm database with the
// accounting schema and the administrator logged in.
#include "modules/accounting/dialogs/PayJournal.h"
#include "modules/accounting/dialogs/PayUtils.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkFrames.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using vqatest::Money;

// Ties the journal row, the bill's voucher items and the payments together. It is larger than 32
// bits can hold, so it has to stay an Int64 on the way through.
constexpr Int64 cPjJournal = 7000000001;

// Currencies 1 dinar (the base) and 2 dollar at 2. Accounts 41 a customer,
// 60 the cash, 70 the sales. A bill's journal cPjJournal on 41 with element
// totals 0 and a debit of 100 of 41 in it, against the sales. Kinds: 80 receipt (debit payment, counter
// account 60), 81 its repeal, 82 a receipt that exchanges through the
// exchange kind 83, 90 the bill kind.
class TPjTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'دينار', 1), (2, 'دولار', 2)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(41, 'شركة النور', '1201', false), (60, 'الصندوق', '1101', false), (70, 'المبيعات', '4101', false)");
        // The kinds' settings are stored as the text that VQLString makes of a configured object,
        // so the dialog reads them in the form the program itself writes.
        auto receipt = rtl::New<TDebitPaymentMuniment>();
        receipt->SetAccMove(60);
        AddKind(80, "قبض", "DebitPayments", receipt->VQLString());
        auto repeal = rtl::New<TRepealDebitPaymentMuniment>();
        AddKind(81, "الغاء قبض", "RepealDebitPayments", repeal->VQLString());
        // The same object goes on to describe kind 82, so 82 keeps the counter account 60 and
        // gains the exchange kind. Kind 80 was stored before this call and has no exchange; moving
        // the call up would give it one.
        receipt->SetCurExchangeMun(83);
        AddKind(82, "قبض مع تصريف", "DebitPayments", receipt->VQLString());
        auto exchange = rtl::New<TVouCurExchangeMuniment>();
        AddKind(83, "تصريف", "VouCurExchanges", exchange->VQLString());
        AddKind(90, "فاتورة مبيعات", "Bills", "");
        // Both element totals are 0, which makes the dialog take the balance of account 41 in this
        // journal instead. The reference 12 is expected later on the payment.
        Exec("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurElement\", "
             "\"JurElmDebit\", \"JurElmCredit\") values (" +
             std::to_string(cPjJournal) + ", 90, 12, '2026-03-01', 41, 0, 0)");
        Exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouJournal\") values "
             "(5000000001, null, '2026-03-01', " +
             std::to_string(cPjJournal) + ")");
        // Account 41 is debited 100 and account 70 credited 100 in the base currency, so the
        // customer owes 100 dinars, or 50 dollars at rate 2.
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmJournal\", \"ItmDate\", "
             "\"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") values "
             "(5000000001, 0, 41, " +
             std::to_string(cPjJournal) + ", '2026-03-01', 1, 1, 100, 0, 100, 0), (5000000001, 1, 70, " +
             std::to_string(cPjJournal) + ", '2026-03-01', 1, 1, 0, 100, 0, 100)");
        Agent = LogIn();
        ASSERT_NE(Agent, nullptr);
        // The validator is reached through a global function and outlives a single test, so it is
        // cleared before and after each one to keep leftovers from reaching the next.
        prmEngines::Validator()->Clear();
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmEngines::Validator()->Clear();
        TAccSessionTest::TearDown();
    }
    // The name and the guid are put between quotes as they are and must not contain an apostrophe.
    // The options can hold arbitrary text and go through SQLStr.
    void AddKind(Integer vID, const std::string& vName, const std::string& vGuid, const std::string& vOptions) {
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (" +
             std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
             prmSQL::SQLStr(vOptions).str() + ")");
    }
    // Each payment reads kind:account:counter account:value:debit/credit, in id order. The ||
    // operator gives null as soon as one part is null and string_agg skips nulls, so a payment
    // lacking one of these columns would be missing from the text.
    std::string Payments() {
        return Sql("select coalesce(string_agg(\"PayMuniment\" || ':' || \"PayAccount\" || ':' || \"PayAccMove\" || "
                   "':' || \"PayValue\" || ':' || \"PayDebit\" || '/' || \"PayCredit\", ' ' order by \"PayID\"), '') "
                   "from \"Payments\"");
    }
    TAccAgent* Agent = nullptr;
};

TEST_F(TPjTest, AJournalWithoutElementTotalsShowsItsAccountsBalanceAtTheRate) {
    // Starts at -1 so that the 0 expected after cancelling must have been written by the call.
    Int64 id = -1;
    // False is also the answer for a journal that does not exist, so this flag proves that the
    // dialog really opened and its checks ran.
    bool seen = false;
    vqetest::OnDialog<TPayJournalForm>([&](TPayJournalForm& Form) {
        seen = true;
        EXPECT_EQ(Form.AccEdit.Data(), 41) << "the journal's element";
        EXPECT_EQ(Form.AccCashEdit.Data(), 60) << "the kind's counter account";
        EXPECT_EQ(Form.DebitEdit.AsCurrency(), Money("50")) << "100 at rate 2";
        EXPECT_EQ(Form.CreditEdit.AsCurrency(), Currency());
        EXPECT_EQ(Form.RequireValueEdit.AsCurrency(), Money("50"));
        EXPECT_FALSE(Form.CexValueEdit.Visible()) << "no exchange kind";
        Form.PayValueEdit.SetAsCurrency(Money("20"));
        // The remainder follows the value at once: 50 less 20 leaves 30. The local text shows the
        // same 20 dollars as 40 dinars.
        EXPECT_EQ(Form.RemainValueEdit.AsCurrency(), Money("30"));
        EXPECT_NE(Form.LocalValueEdit.Text().find("40.0000"), std::string::npos) << Form.LocalValueEdit.Text();
        Form.SetModalResult(mrCancel);
    });
    // Account and counter account are passed as 0, so the dialog has to find 41 in the journal and
    // 60 in the kind. The last two values are the dollar and its rate.
    EXPECT_FALSE(PayUtils::DoPayJournal(cPjJournal, 80, 0, 0, 0, 0, 0, 2, 2.0, id));
    EXPECT_TRUE(seen);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Payments(), "") << "cancel writes nothing";
}

TEST_F(TPjTest, CtrlEnterPaysTheRequiredAmountAndClosesWithoutAnExchange) {
    Int64 id = 0;
    vqetest::OnDialog<TPayJournalForm>([](TPayJournalForm& Form) {
        Word key = tkKeys::VkReturn;
        // The handler sets no modal result, so the key alone must fill in the required 50 and
        // close the dialog with OK.
        EXPECT_TRUE(Form.PreviewKeyDown(key, {ssCtrl}));
    });
    ASSERT_TRUE(PayUtils::DoPayJournal(cPjJournal, 80, 0, 0, 0, 0, 0, 2, 2.0, id));
    EXPECT_NE(id, 0);
    // The value is kept in the payment's currency while debit and credit are in the base: 50
    // dollars at 2 are 100 dinars of debit.
    EXPECT_EQ(Payments(), "80:41:60:50.0000:100.0000/0.0000") << "debit payment of 50 dollars at 2";
    EXPECT_EQ(Sql("select \"PayJournal\" from \"Payments\""), std::to_string(cPjJournal));
    EXPECT_EQ(Sql("select \"PayRefID\" from \"Payments\""), "12") << "the journal's reference";
}

TEST_F(TPjTest, ARepealsRemainderGrowsWithTheValue) {
    Int64 id = 0;
    vqetest::OnDialog<TPayJournalForm>([](TPayJournalForm& Form) {
        Form.PayValueEdit.SetAsCurrency(Money("10"));
        // A repeal takes a payment back, so its value is added to what is owed: 100 and 10 make
        // 110. A receipt of 10 would have left 90.
        EXPECT_EQ(Form.RemainValueEdit.AsCurrency(), Money("110"));
        Form.SetModalResult(mrCancel);
    });
    // The request is filled in directly here. Kind 81 was stored without a counter account, so the
    // 60 has to come from the request.
    TPayJournal request(cPjJournal);
    request.Mun = 81;
    request.Acc = 41;
    request.AccMove = 60;
    request.Cur = 1;
    request.Equ = 1;
    EXPECT_FALSE(request.Execute(id));
}

TEST_F(TPjTest, WithAnExchangeCtrlEnterOnlyFillsAndTheTwoAmountsFollowEachOther) {
    Int64 id = 0;
    vqetest::OnDialog<TPayJournalForm>([](TPayJournalForm& Form) {
        EXPECT_TRUE(Form.CexValueEdit.Visible());
        // The exchange currency and rate are set before the key is pressed, since the exchanged
        // amount is worked out from them when the payment value is filled in.
        Form.CexCurEdit.SetData(1);
        Form.CexEquEdit.SetAsDouble(1);
        Word key = tkKeys::VkReturn;
        (void)Form.PreviewKeyDown(key, {ssCtrl});
        EXPECT_EQ(Form.PayValueEdit.AsCurrency(), Money("50"));
        EXPECT_EQ(Form.ModalResult(), 0) << "the dialog stays open to check the exchange";
        // The amount passes through the base currency: 50 dollars at 2 are 100, divided by the
        // dinar's rate 1.
        EXPECT_EQ(Form.CexValueEdit.AsCurrency(), Money("100")) << "50 dollars are 100 dinars";
        Form.CexValueEdit.SetAsCurrency(Money("60"));
        // The same calculation backwards: 60 dinars at 1, divided by the dollar's rate 2, are 30
        // dollars. The local text follows to 60.
        EXPECT_EQ(Form.PayValueEdit.AsCurrency(), Money("30"));
        EXPECT_NE(Form.LocalValueEdit.Text().find("60.0000"), std::string::npos);
        Form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(PayUtils::DoPayJournal(cPjJournal, 82, 0, 0, 0, 0, 0, 2, 2.0, id));
}

TEST_F(TPjTest, APaymentWhoseExchangeFailsLeavesNeitherRow) {
    Int64 id = 0;
    // The input is complete and valid, so the dialog closes with OK and the failure comes from the
    // database while the rows are being written.
    vqetest::OnDialog<TPayJournalForm>([](TPayJournalForm& Form) {
        Form.CexCurEdit.SetData(1);
        Form.CexEquEdit.SetAsDouble(1);
        Form.PayValueEdit.SetAsCurrency(Money("50"));
        Form.SetModalResult(mrOk);
    });
    // The exchange's voucher cannot be written.
    Exec("create function pjRefuse() returns trigger language plpgsql as $$ begin if new.\"VouMuniment\" = 83 then "
         "raise exception 'refused'; end if; return new; end $$");
    // The function raises an error for vouchers of kind 83 and lets others through, so the failure
    // hits the exchange and not the payment's own voucher.
    Exec("create trigger pjRefuseTrg before insert on \"Vouchers\" for each row execute procedure pjRefuse()");
    // The error has to reach the caller; an answer of false would look the same as a cancelled
    // dialog.
    EXPECT_ANY_THROW((void)PayUtils::DoPayJournal(cPjJournal, 82, 0, 0, 0, 0, 0, 2, 2.0, id));
    EXPECT_EQ(Payments(), "");
    // The payment's voucher must be gone together with the payment, which holds if payment and
    // exchange are undone as one.
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "1") << "only the bill's";
}

TEST_F(TPjTest, NewPaymentAnswersWhetherAPaymentWasMade) {
    TPaymentMuniment* repeal = vqaClasses::FindPayMuniment(*Agent, 81);
    ASSERT_NE(repeal, nullptr);
    // Again a start value that shows the call writes the id: the repeal has to set it to 0
    // although it makes no payment.
    Int64 id = -1;
    EXPECT_FALSE(repeal->NewPayment(cPjJournal, 0, 41, 0, 0, 0, 1, 1, 60, id)) << "a repeal makes none";
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Application()->FormCount(), 0) << "no dialog, nothing printed";

    TPaymentMuniment* receipt = vqaClasses::FindPayMuniment(*Agent, 80);
    ASSERT_NE(receipt, nullptr);
    // This opening and the next each get their own handler: the first cancels, the second pays.
    // The two calls have the same arguments, so the answer depends on the user alone.
    vqetest::OnDialog<TPayJournalForm>([](TPayJournalForm& Form) { Form.SetModalResult(mrCancel); });
    EXPECT_FALSE(receipt->NewPayment(cPjJournal, 0, 41, 0, 0, 0, 1, 1, 60, id));
    EXPECT_EQ(id, 0);

    vqetest::OnDialog<TPayJournalForm>([](TPayJournalForm& Form) {
        Form.PayValueEdit.SetAsCurrency(Money("100"));
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(receipt->NewPayment(cPjJournal, 0, 41, 0, 0, 0, 1, 1, 60, id));
    EXPECT_NE(id, 0);
    // There is one payment in the table, so the repeal and the cancelled receipt before it left no
    // row. At rate 1 the value and the debit are both 100.
    EXPECT_EQ(Payments(), "80:41:60:100.0000:100.0000/0.0000");
}

// Messages shown, in order.
struct TPjBoxer : IMsgBoxer {
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Shown += Msg + "\n";
        return mrOk;
    }
    // The question is recorded like a message, and the answer is cancel with the text passed in
    // left as it was.
    Integer InputMsg(std::string&, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        Shown += Msg + "\n";
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::string Shown;
};

TEST_F(TPjTest, TheCloseChecksRefuseAPaymentWithoutValue) {
    auto boxer = std::make_shared<TPjBoxer>();
    // This must come before the dialog opens, so that the refusal goes to the recorder and does
    // not wait for an answer.
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    bool refused = false;
    bool accepted = false;
    vqetest::OnDialog<TPayJournalForm>([&](TPayJournalForm& Form) {
        // The close check is called twice on the open form, with no value and then with 1, without
        // closing it in between. The final cancel keeps the accepted value from being written.
        refused = !Form.ValidateClose(mrOk);
        Form.PayValueEdit.SetAsCurrency(Money("1"));
        accepted = Form.ValidateClose(mrOk);
        Form.SetModalResult(mrCancel);
    });
    Int64 id = 0;
    EXPECT_FALSE(PayUtils::DoPayJournal(cPjJournal, 80, 0, 0, 0, 0, 0, 1, 1.0, id));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(accepted) << boxer->Shown << "the hidden exchange currency is no error";
    // The fixture's TearDown does not touch the message box, so the test ends its own use of the
    // recorder here.
    prmClasses::FinalizeMsgBox();
}

TEST_F(TPjTest, TheDialogIsPicturedInBothReadingDirections) {
    // The pictures are saved to a folder when this variable names one. Unset gives a null pointer
    // and set but empty gives an empty text, so both are tested before use.
    const char* folder = std::getenv("KV_PNG_DIR");
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        vqetest::OnDialog<TPayJournalForm>([&](TPayJournalForm& Form) {
            if (!rtl) { // laid out right to left; a left-to-right screen mirrors it
                Form.SetBiDiMode(bdLeftToRight);
                // Changing the reading direction does not by itself move controls placed at fixed
                // positions, so they are mirrored as a separate step before the picture is taken.
                tkFrames::FlipChildControls(Form, true);
            }
            Form.PayValueEdit.SetAsCurrency(Money("20"));
            // The widget draws itself into the image, so the picture does not depend on what
            // covers the window on the screen.
            const QImage image = Form.Widget()->grab().toImage();
            EXPECT_EQ(Form.Widget()->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
            // An image filled with one background colour would still not be null, so the number of
            // colours is what shows that controls were drawn.
            EXPECT_GE(vqetest::PictureColours(image), 3u) << "the picture is blank";
            vqetest::ExpectShownCaption(Form);
            EXPECT_FALSE(image.isNull());
            if (folder != nullptr && *folder != '\0')
                (void)image.save(QString::fromStdString(std::string(folder) + "/ledger-payjournal-" +
                                                        (rtl ? "rtl" : "ltr") + ".png"));
            Form.SetModalResult(mrCancel);
        });
        Int64 id = 0;
        EXPECT_FALSE(PayUtils::DoPayJournal(cPjJournal, 80, 0, 0, 0, 0, 0, 2, 2.0, id));
    }
}

TEST_F(TPjTest, AnUnknownJournalAnswersFalseWithoutADialog) {
    Int64 id = 0;
    // No journal has this id. No handler is registered, so a dialog opened here would have nobody
    // to close it, and the form count confirms that none was left.
    EXPECT_FALSE(PayUtils::DoPayJournal(9999999999, 80, 0, 0, 0, 0, 0, 1, 1.0, id));
    EXPECT_EQ(Application()->FormCount(), 0);
}

} // namespace
