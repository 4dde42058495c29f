// The reconciliation editor on a firm database of the test PostgreSQL: a
// stale id opens nothing, a new record takes the server's day and the
// ledger's balance, a given account is locked, a stored record shows what was
// recorded until the currency changes, and Cancel writes nothing.
#include "modules/accounting/dialogs/EditAccProc.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using vqatest::Money;

// Remembers what it showed; answers OK.
struct TEapBoxer : IMsgBoxer {
    // Answering at once keeps a message from waiting for a user in the middle of a test. The texts
    // are collected one per line, so a test can search them for the message it expects.
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Shown += Msg + "\n";
        return mrOk;
    }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::string Shown;
};

// Currencies 1 riyal (the base) and 2 dollar; account 41 with, on
// 2026-02-01, 100 dollars (375 riyals) debit and 20 riyals credit, and on
// 2026-03-10 50 riyals debit; record cEapStored of 41 as it stood on
// 2026-01-31.
constexpr Int64 cEapStored = 8000000000001;

// Each test starts from the same ledger and one stored record, logged in, with messages going to
// Boxer. The tests compare the whole AccProcs table before and after, so a row added to SetUp
// changes their expected texts.
class TEapTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // inserts below would run with no database prepared.
        if (IsSkipped()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), "
             "(2, 'دولار', 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(41, 'شركة النور للتجارة العامة والمقاولات', '1201', false), (60, 'الصندوق', '1101', false)");
        // 100 dollars at 3.75 make the 375 riyals of the base columns. The next two lines are in
        // riyals at rate 1, so both pairs of amounts agree there.
        Line(5000000001, "2026-02-01", 2, "3.75", "100", "0", "375", "0");
        Line(5000000002, "2026-02-01", 1, "1", "0", "20", "0", "20");
        Line(5000000003, "2026-03-10", 1, "1", "50", "0", "50", "0");
        // The recorded 12.5 and 2.5 match no ledger line on purpose: account 41 has no movement up
        // to 2026-01-31, so a dialog that recalculated on opening would show zero instead. The
        // doubled quote stores O'Hara, which checks quoting on the way back.
        Exec("insert into \"AccProcs\" (\"AcpsID\", \"AcpsAccount\", \"AcpsBranch\", \"AcpsCur\", \"AcpsDate\", "
             "\"AcpsDebit\", \"AcpsCredit\", \"AcpsDoc\", \"AcpsNote\") values (8000000000001, 41, null, null, "
             "'2026-01-31', 12.5, 2.5, 'كشف البنك', 'O''Hara')");
        ASSERT_NE(LogIn(), nullptr);
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    void TearDown() override {
        // Freeing a form takes it out of the list, so the first one is freed until none is left.
        // This and the drain come before the base TearDown, while the session the forms were using
        // still exists.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        prmClasses::FinalizeMsgBox();
        TAccSessionTest::TearDown();
    }
    // Adds one balanced voucher of two items. The amounts are passed as text and go into the SQL
    // unchanged, so no rounding through floating point can creep in.
    void Line(Int64 vID, const char* vDate, Integer vCur, const char* vEqu, const char* vCurDebit,
              const char* vCurCredit, const char* vDebit, const char* vCredit) {
        // The database assigns the voucher's journal, and both items need that number, so it is
        // read back from the insert before they are written.
        const std::string journal = Sql("insert into \"Vouchers\" (\"VouID\", \"VouDate\") values (" +
                                        std::to_string(vID) + ", '" + vDate + "') returning \"VouJournal\"");
        // The line on account 41 and its other side in the cash box, so the voucher balances.
        const std::string head = "(" + std::to_string(vID) + ", ";
        const std::string tail = ", " + journal + ", '" + vDate + "', " + std::to_string(vCur) + ", " + vEqu + ", ";
        // Item 1 repeats item 0 with debit and credit exchanged. The first call gives account 41 a
        // debit of 100 (375 in the base) and account 60 a credit of 100 (375).
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmJournal\", \"ItmDate\", "
             "\"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") values " +
             head + "0, 41" + tail + vCurDebit + ", " + vCurCredit + ", " + vDebit + ", " + vCredit + "), " + head +
             "1, 60" + tail + vCurCredit + ", " + vCurDebit + ", " + vCredit + ", " + vDebit + ")");
    }
    // One text for the whole table, ordered by date. A null currency is written as 0 because
    // concat_ws would otherwise drop it and move the later fields one place to the left. An empty
    // table gives an empty text.
    std::string Records() {
        return Sql("select coalesce(string_agg(concat_ws(':', \"AcpsAccount\", coalesce(\"AcpsCur\", 0), "
                   "to_char(\"AcpsDate\", 'YYYY-MM-DD'), \"AcpsDebit\", \"AcpsCredit\", \"AcpsDoc\", \"AcpsNote\"), "
                   "' | ' order by \"AcpsDate\"), '') from \"AccProcs\"");
    }
    std::shared_ptr<TEapBoxer> Boxer = std::make_shared<TEapBoxer>();
};

TEST_F(TEapTest, AnIdNoRecordHasOpensNoDialog) {
    // An id with no row and the id 0 both answer false. No dialog handler is registered, as no
    // form may open.
    EXPECT_FALSE(EditAccProc::DoEditAccProc(8000000000999));
    EXPECT_FALSE(EditAccProc::DoEditAccProc(0));
    EXPECT_EQ(Application()->FormCount(), 0);
}

TEST_F(TEapTest, ANewRecordOfNoAccountLetsTheUserChooseAndShowsTheLedgerOnTheDay) {
    const std::string before = Records();
    std::string shown;
    vqetest::OnDialog<TEditAccProcForm>([&](TEditAccProcForm& Form) {
        EXPECT_TRUE(Form.AccEdit.Enabled());
        EXPECT_EQ(Form.ID(), 0);
        EXPECT_NE(Form.DateEdit.AsDate().Value, 0) << "the server's day";
        // With no currency chosen the balance covers both currencies in riyals: up to 28 February
        // that is 375 debit and 20 credit.
        Form.AccEdit.SetData(41);
        Form.DateEdit.SetAsDate(rtl::EncodeDate(2026, 2, 28));
        Form.UpdateBalance();
        shown = Form.DebitEdit.Text() + "|" + Form.CreditEdit.Text() + "|" + Form.BalanceEdit.Text();
        EXPECT_EQ(Form.BalanceEdit.AsCurrency(), Money("355")) << "375 less 20; March's line comes later";
        Form.CurEdit.SetData(2);
        // The edits are set from code, so the balance is asked for again after the change. With
        // currency 2 just the dollar line counts, in its own currency, and the 20 riyals of credit
        // drop out.
        Form.UpdateBalance();
        EXPECT_EQ(Form.DebitEdit.AsCurrency(), Money("100")) << "in dollars";
        EXPECT_EQ(Form.CreditEdit.AsCurrency(), Currency());
        Form.DocEdit.SetText("كشف 2");
        Form.NoteEdit.SetText("O'Hara");
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(EditAccProc::DoNewAccProc(0));
    EXPECT_FALSE(shown.empty());
    // The new date is later than that of the stored record, so the new row comes last in the text.
    // The amounts recorded are the dollars shown at the end, not their value in riyals.
    EXPECT_EQ(Records(), before + " | 41:2:2026-02-28:100.0000:0.0000:كشف 2:O'Hara");
}

TEST_F(TEapTest, AGivenAccountIsLockedAndCancelWritesNothing) {
    const std::string before = Records();
    vqetest::OnDialog<TEditAccProcForm>([&](TEditAccProcForm& Form) {
        // The account passed to DoNewAccProc is already chosen and cannot be changed in the
        // dialog, unlike with account 0 in the test before.
        EXPECT_EQ(Form.AccEdit.Data(), 41);
        EXPECT_FALSE(Form.AccEdit.Enabled());
        Form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(EditAccProc::DoNewAccProc(41));
    EXPECT_EQ(Records(), before);
}

TEST_F(TEapTest, OkWithoutAnAccountIsRefusedAndTheDialogStays) {
    const std::string before = Records();
    bool refused = false;
    vqetest::OnDialog<TEditAccProcForm>([&](TEditAccProcForm& Form) {
        // The close check is asked directly with the result set to OK, as if the user had
        // confirmed. The result is then turned to cancel, because the check would refuse again and
        // the dialog could not end.
        Form.SetModalResult(mrOk);
        refused = !Form.CloseQuery();
        Form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(EditAccProc::DoNewAccProc(0));
    EXPECT_TRUE(refused);
    EXPECT_NE(Boxer->Shown.find(EditAccProc::MsgNoAccount), std::string::npos) << Boxer->Shown;
    EXPECT_EQ(Records(), before);
}

TEST_F(TEapTest, AStoredRecordShowsWhatWasRecordedUntilTheCurrencyChanges) {
    vqetest::OnDialog<TEditAccProcForm>([&](TEditAccProcForm& Form) {
        EXPECT_EQ(Form.ID(), cEapStored);
        EXPECT_EQ(Form.AccEdit.Data(), 41);
        EXPECT_EQ(Form.DocEdit.Text(), "كشف البنك");
        EXPECT_EQ(Form.NoteEdit.Text(), "O'Hara");
        EXPECT_EQ(Form.DebitEdit.AsCurrency(), Money("12.5")) << "as recorded";
        EXPECT_EQ(Form.BalanceEdit.AsCurrency(), Money("10"));
        // The end of March takes in the three ledger lines, but currency 1 leaves out the dollars:
        // 50 debit from March and 20 credit from February replace the recorded 12.5 and 2.5.
        Form.DateEdit.SetAsDate(rtl::EncodeDate(2026, 3, 31));
        Form.CurEdit.SetData(1);
        Form.UpdateBalance();
        EXPECT_EQ(Form.DebitEdit.AsCurrency(), Money("50")) << "the ledger's riyal lines";
        EXPECT_EQ(Form.CreditEdit.AsCurrency(), Money("20"));
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(EditAccProc::DoEditAccProc(cEapStored));
    // The table still holds a single row, so the record was updated and not added a second time.
    // Document and note come through unchanged.
    EXPECT_EQ(Records(), "41:1:2026-03-31:50.0000:20.0000:كشف البنك:O'Hara") << "written under the same id";
}

} // namespace
