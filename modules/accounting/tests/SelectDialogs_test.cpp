// The code, installment-plan and journal-account dialogs on a firm database
// of the test PostgreSQL: what confirming and cancelling answer, the checks
// that keep a dialog open, and the plan edits that clear each other.
#include "modules/accounting/dialogs/SelectCode.h"
#include "modules/accounting/dialogs/SelectInstWay.h"
#include "modules/accounting/dialogs/vqaJurAccounts.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqatest::Money;

// Refusals collects the validator's messages in order, so a test can compare the whole list and
// notice a message too many as well as a missing one.
class SelectDialogsTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_NE(LogIn(), nullptr);
        // The handler keeps a pointer to this fixture and takes the place of a message on the
        // screen. It is set after the skip check and has to be removed before the fixture goes.
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind, const std::string& Text, bool& Response) {
                Refusals.push_back(Text);
                Response = false;
            });
    }
    void TearDown() override {
        // Removed first, so that nothing the forms do while they are freed can still call into the
        // fixture.
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        TAccSessionTest::TearDown();
    }
    std::vector<std::string> Refusals;
};

// A debit plan of 1200 over months, as the installments screen fills it.
TvqaInstWay SdgPlan() {
    // The value is negative as for a debit, while the payment value is positive. The tests rely on
    // this difference in sign and on the 100 a month.
    TvqaInstWay plan;
    plan.Value = Money("-1200");
    plan.Count = 1;
    plan.Period = cpMonth;
    plan.PayValue = Money("100");
    plan.PayStartDate = rtl::EncodeDate(2026, 1, 31);
    return plan;
}

} // namespace

TEST_F(SelectDialogsTest, TheCodeDialogAnswersTheCodeAndLengthOrNothing) {
    // Both variables start with leftovers, so the empty code and the 0 expected after cancelling
    // show that the call clears them.
    std::string code = "left";
    Integer length = 7;
    vqetest::OnDialog<TSelectCodeForm>([](TSelectCodeForm& Form) {
        EXPECT_EQ(Form.CodeLengthEdit.AsInteger(), 2);
        // A code is typed before Cancel to show that the typed text is dropped and not handed
        // back.
        Form.CodeEdit.SetText("11");
        Form.CancelBtn.Click();
    });
    EXPECT_FALSE(SelectCode::DoSelectCode(code, length));
    EXPECT_EQ(code, "");
    EXPECT_EQ(length, 0);

    vqetest::OnDialog<TSelectCodeForm>([this](TSelectCodeForm& Form) {
        // Spaces alone must be refused like an empty code.
        Form.CodeEdit.SetText("  ");
        // Once the dialog answered the close: still open, the refusal shown.
        vqetest::OnDialog<TSelectCodeForm>(
            [this](TSelectCodeForm& Again) {
                EXPECT_EQ(Refusals, (std::vector<std::string>{prmLangs::_(SelectCode::EmptyCodeMsg)}));
                Again.CodeEdit.SetText("19");
                Again.CodeLengthEdit.SetAsInteger(3);
                Again.OKBtn.Click();
            },
            50);
        // OK is clicked after the second handler is in place. That handler corrects the code to 19
        // and the length to 3 on the same form, and its own OK is the one that ends the dialog.
        Form.OKBtn.Click();
    });
    EXPECT_TRUE(SelectCode::DoSelectCode(code, length));
    EXPECT_EQ(code, "19");
    EXPECT_EQ(length, 3);
}

TEST_F(SelectDialogsTest, APlanShowsItsValuesMagnitudeAndKeepsTheCallersValue) {
    TvqaInstWay plan = SdgPlan();
    vqetest::OnDialog<TSelectInstWayForm>([](TSelectInstWayForm& Form) {
        EXPECT_EQ(Form.ValueEdit.AsCurrency(), Money("1200"));
        EXPECT_EQ(Form.PeriodBox.SelectedTag(), cpMonth);
        Form.CountEdit.SetAsInteger(3);
        // The value is edited to 5 to show that the change goes nowhere: the form works with the
        // magnitude, and writing it back would lose the minus sign of the caller's -1200. The
        // count of 3 is taken over.
        Form.ValueEdit.SetAsCurrency(Money("5"));
        Form.OKBtn.Click();
    });
    EXPECT_TRUE(SelectInstWay::DoSelectInstWay(plan));
    EXPECT_EQ(plan.Value, Money("-1200")) << "the value is not written back";
    EXPECT_EQ(plan.Count, 3);
    EXPECT_EQ(plan.PayValue, Money("100"));
}

TEST_F(SelectDialogsTest, ACountTypedAfterAValueClearsTheValueAndTheOtherWayRound) {
    // The form is used without being shown as a dialog. The test does not delete it; TearDown
    // frees the forms still listed by the application.
    TSelectInstWayForm& form = *TprmForm::CreateAs<TSelectInstWayForm>();
    form.LoadPlan(SdgPlan());
    // Entering and leaving are called by hand because no real focus moves here. The form reacts on
    // leaving, when the text differs from what it was on entering, so the order enter, type, leave
    // matters.
    form.PayCountEdit.DoEnter();
    form.PayCountEdit.SetText("12");
    form.PayCountEdit.DoExit();
    EXPECT_EQ(form.PayValueEdit.AsCurrency(), Currency()) << "a count clears the value";
    EXPECT_EQ(form.PayCountEdit.AsInteger(), 12);
    form.PayValueEdit.DoEnter();
    form.PayValueEdit.SetText("250");
    form.PayValueEdit.DoExit();
    EXPECT_EQ(form.PayCountEdit.AsInteger(), 0) << "a value clears the count";
    // The count is entered and left at 0. Reacting to the leaving alone would clear the 250 that
    // was just typed.
    form.PayCountEdit.DoEnter();
    form.PayCountEdit.DoExit();
    EXPECT_EQ(form.PayValueEdit.AsCurrency(), Money("250")) << "left without a change";
    form.FirstPayEdit.DoEnter();
    form.FirstPayEdit.SetText("300");
    form.FirstPayEdit.DoExit();
    // Typing a first payment fills in its date with the server's day. The dates are compared as
    // numbers.
    EXPECT_EQ(double(form.FirstPayDateEdit.AsDate()), double(Session->ServerDate()));
}

TEST_F(SelectDialogsTest, APlanWithoutValueStartOrPaymentsIsRefused) {
    // Each case breaks one condition and keeps the other two valid, so the expected message cannot
    // come from another check. A start of 0 stands for no date, and the last case needs both value
    // and count at 0, since either one is enough.
    const struct {
        const char* Name;
        const char* Value;
        TDateTime Start;
        const char* PayValue;
        Integer PayCount;
        const char* Refusal;
    } cases[] = {
        {"no value", "0", rtl::EncodeDate(2026, 1, 31), "100", 0, SelectInstWay::EmptyValueMsg},
        {"no start", "1200", 0, "100", 0, SelectInstWay::EmptyStartMsg},
        {"neither a payment value nor a count", "1200", rtl::EncodeDate(2026, 1, 31), "0", 0,
         SelectInstWay::EmptyPaysMsg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The check below compares the whole list, so messages from the case before must not
        // remain in it.
        Refusals.clear();
        TvqaInstWay plan = SdgPlan();
        vqetest::OnDialog<TSelectInstWayForm>([&c, this](TSelectInstWayForm& Form) {
            Form.ValueEdit.SetAsCurrency(Money(c.Value));
            Form.PayStartDateEdit.SetAsDate(c.Start);
            Form.PayValueEdit.SetAsCurrency(Money(c.PayValue));
            Form.PayCountEdit.SetAsInteger(c.PayCount);
            vqetest::OnDialog<TSelectInstWayForm>(
                [&c, this](TSelectInstWayForm& Again) {
                    EXPECT_TRUE(Again.Visible());
                    EXPECT_EQ(Refusals, (std::vector<std::string>{prmLangs::_(c.Refusal)}));
                    Again.CancelBtn.Click();
                },
                50);
            Form.OKBtn.Click();
        });
        EXPECT_FALSE(SelectInstWay::DoSelectInstWay(plan));
        // The last case typed 0 as the payment value, so the 100 still in the plan shows that a
        // refused and cancelled dialog copies nothing.
        EXPECT_EQ(plan.PayValue, Money("100")) << "nothing written back";
    }
}

TEST_F(SelectDialogsTest, OkOnAnEmptyJournalAnswersFalseAndOnARowItsAccount) {
    TSelectJurAccountInfo info(7400000001LL);
    // A leftover account that must be replaced by 0: confirming an empty list selects nothing and
    // answers false, as cancelling would.
    info.ID = 5;
    vqetest::OnDialog<TvqaJurAccountsForm>([](TvqaJurAccountsForm& Form) {
        EXPECT_EQ(Form.JurAccountsGrid.RowCount(), 0);
        Form.SetModalResult(mrOk);
    });
    EXPECT_FALSE(vqaJurAccounts::DoSelectJurAccount(info));
    EXPECT_EQ(info.ID, 0);

    // The rows are added after the first call and the same info is used again, so the second
    // dialog has to read the journal anew.
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
         "(61, 'الصندوق الرئيسي', '61', false), (62, 'المصرف الأهلي', '62', false)");
    Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values (30, 'سند قيد', 0, "
         "'{\"Options\": {}}')");
    Exec("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurDate\") values (7400000001, 30, '2026-01-31')");
    Exec("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\") values "
         "(9400000001, 7400000001, 30, '2026-01-31')");
    // One item debits account 61 and the other credits account 62 with the same amount, so the
    // voucher balances and the journal offers two accounts.
    Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
         "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
         "\"ItmIsAuto\") values (9400000001, 0, 30, 61, 7400000001, '2026-01-31', 1, 1, 922337203685.4775, 0, "
         "922337203685.4775, 0, false), (9400000001, 1, 30, 62, 7400000001, '2026-01-31', 1, 1, 0, 922337203685.4775, "
         "0, 922337203685.4775, false)");
    vqetest::OnDialog<TvqaJurAccountsForm>([](TvqaJurAccountsForm& Form) {
        ASSERT_EQ(Form.JurAccountsGrid.RowCount(), 2);
        // Rows count from 0, so this is the second one, account 62. The double click confirms
        // without the OK button.
        Form.JurAccountsGrid.SetCurRow(1);
        Form.JurAccountsGrid.DblClick();
    });
    EXPECT_TRUE(vqaJurAccounts::DoSelectJurAccount(info));
    EXPECT_EQ(info.ID, 62);
}
