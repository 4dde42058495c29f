// The reception's dialogs on a firm of the test PostgreSQL, driven as a user
// drives them (typed, picked, OK or Cancel), then read back with SQL: the
// log-in with the patient's balance and the clinic's check-up, its checks,
// its one transaction (a refused payment leaves nothing), the log-out and
// the transfer, a new patient (a refused cash dialog keeps it open, a fixed
// book, the book remembered), and the settling of a patient's bills.

#include "modules/medical/medClassesBills.h"
#include "modules/medical/medClassesEntries.h"
#include "modules/medical/medConsts.h"
#include "modules/medical/plugin/medPntDialogs.h"
#include "modules/medical/plugin/medBillsCard.h"
#include "modules/medical/plugin/medCards.h"
#include "modules/medical/plugin/medReception.h"
#include "modules/medical/plugin/medReceptionProps.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/forms/stcSimplePayInternal.h"

#include "core/model/tests/vqeRecordRows.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/session/vqeMuniments.h"
#include "core/shell/tests/vqmShownTexts.h"
#include "core/users/tests/vqUserPassTesting.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include "framework/controls/prmCtrls.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>


namespace {

using namespace medtest;
using prmLangs::_;

// Drives the dialogs against the firm that the base fixture sets up. A refused OK leaves its
// messages in Checks through the validator's handler, while message boxes land in Boxer, so a test
// can tell a field check from a question or an error box.
class TmedPntDialogsTest : public TmedVisitTest {
protected:
    // A return from the base SetUp does not stop this one. When the base skipped the test or
    // failed fatally, the firm may not be there, so the method leaves before it uses Firm.
    void SetUp() override {
        TmedVisitTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // The dental clinic's check-up is the general examination.
        Firm->Run("update \"Clinics\" set \"ClncSrvCheckup\" = 100 where \"ClncID\" = 11");
        // The validator is reached through prmEngines and is not owned by the fixture, while the
        // handler captures this. TearDown therefore has to take the handler off again, or a later
        // check would write into a destroyed Checks. Setting vResponse answers the message at
        // once, so no box waits for a user.
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind, const std::string& vText, bool& vResponse) {
                Checks.push_back(vText);
                vResponse = true;
            });
    }
    // The forms go first, while the session and the handler they may still use exist. Then pending
    // events are run, then the handler is removed, and only then does the base take down its part.
    // The loop frees index 0 again and again because a freed form leaves the list and the next one
    // moves up.
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        TmedVisitTest::TearDown();
    }
    // Formats with four decimals and invariant separators, so that 115 reads "115.0000". That is
    // the text PostgreSQL gives for a numeric(19, 4), and it does not change with the language, so
    // amounts from a form and from SQL can be compared as strings.
    static std::string Money(Currency vValue) {
        return rtl::FormatCurr("0.0000", vValue, rtl::InvariantFormatSettings());
    }
    // A receipt kind paying into the cash box 900.
    Integer CashReceiptKind() {
        // The account set here decides where the money lands: tests that pay through this kind
        // look for the debit on account 900.
        return NewKind<TPaymentMuniment>("CreditPayments", "سند قبض نقدي",
                                         [](TPaymentMuniment& vKind) { vKind.SetAccMove(900); });
    }
    // Gives the count as text, so it is compared with "0" or "2" and not with numbers. The table
    // name is quoted because PostgreSQL folds unquoted names to lower case and would not find
    // "PntEntry".
    std::string Count(const char* vTable) { return Sql(std::string("select count(*) from \"") + vTable + "\""); }

    // Keeps the texts of the message boxes in Boxer->Messages, in the order shown. Tests that
    // expect an exact list clear it right before the step they check.
    vqusertest::TBoxerScope Boxer;
    // The checks' messages a refused OK showed.
    std::vector<std::string> Checks;
};

// Seeds two billed check-ups and one payment, opens the log-in, switches an open course on and off
// in it, then accepts. What the form showed is compared with the ledger, and the rows written are
// compared with the seeded ones plus one more of each.
TEST_F(TmedPntDialogsTest, TheLogInShowsTheBalanceAndTheCheckUpAndWritesEntryBillAndPaymentOnOK) {
    TmedAgent& agent = LogIn();
    const Integer kind = BillingEntryKind();
    // The receipt kind is read from the reception kind itself, so the seeded payment uses the same
    // kind the dialog is later expected to offer in ReceiptMunimentEdit.
    const Integer receipt = agent.LookupPteMun(kind)->ReceiptMuniment();
    // Fatima owes 230.0000 for two check-ups and paid 115.0000 of it.
    (void)medClasses::WriteMedService(agent, kEntryBillKind, receipt, kFatima, kEntryCheckup, "");
    (void)medClasses::WriteMedService(agent, kEntryBillKind, 0, kFatima, kEntryCheckup, "");
    // Opened with 0 for its entry, as the patient has no visit yet. The dialog must still offer
    // this course, which is checked through seen.CourseOffered.
    const Int64 course = medClasses::PntOpenTreatment(agent, 0, kFatima, kDentist, kDentalClinic, "تقويم", Afternoon(),
                                                      "", "");
    Commit();
    // What the ledger holds for her (read before the log-in bills again).
    const std::string ledger = Sql("select concat_ws('|', coalesce(sum(\"ItmDebit\"), 0)::numeric(19, 4), "
                                   "coalesce(sum(\"ItmCredit\"), 0)::numeric(19, 4), coalesce(sum(\"ItmDebit\" - "
                                   "\"ItmCredit\"), 0)::numeric(19, 4)) from \"VouItems\" where \"ItmAccount\" = 31");
    // Filled while the dialog is up and checked after it closed. The two fields that start at -1
    // are expected to become 0, so a handler that never ran cannot pass for one that read an empty
    // check-up or receipt.
    struct {
        std::string Debit, Credit, Balance, Value;
        Int64 Checkup = 0, Receipt = 0, CourseOffered = 0;
        Int64 CheckupInCourse = -1, ValueClearedReceipt = -1, CheckupBack = 0;
    } seen;
    // The handler has to be registered before DoPntLogin is called, since that call shows the
    // dialog and returns only once it is closed. Nothing after the call could reach the open form.
    vqetest::OnDialog<TPntLoginForm>([&](TPntLoginForm& vForm) {
        seen.Debit = Money(vForm.DebitEdit.AsCurrency());
        seen.Credit = Money(vForm.CreditEdit.AsCurrency());
        seen.Balance = Money(vForm.BalanceEdit.AsCurrency());
        seen.CourseOffered = vForm.TreatmentsEdit.Data();
        // An open course pays no check-up; without it the check-up is back.
        vForm.TreatmentsEdit.SetData(course);
        // Read directly after the course was set, with no events run in between: choosing a course
        // must empty the check-up and the receipt kind at once, as part of the change itself.
        seen.CheckupInCourse = vForm.SrvCheckupEdit.Data();
        seen.ValueClearedReceipt = vForm.ReceiptMunimentEdit.Data();
        vForm.TreatmentsEdit.SetData(0);
        seen.CheckupBack = vForm.SrvCheckupEdit.Data();
        // Taken after the course was removed again, so it also shows that the price came back with
        // the check-up: 100 plus 15 % tax gives 115.0000.
        seen.Value = Money(vForm.ValueEdit.AsCurrency());
        seen.Checkup = vForm.SrvCheckupEdit.Data();
        seen.Receipt = vForm.ReceiptMunimentEdit.Data();
        vForm.DocEdit.SetText("ملف 7");
        vForm.OKBtn.Click();
    });
    // The last argument, 0, stands where no further value is given. The result is the number of
    // the entry written, and 0 when the dialog is cancelled, as the next test shows.
    const Int64 entry = medPntDialogs::DoPntLogin(kind, kFatima, kDentalClinic, kDentist, 0);
    ASSERT_GT(entry, 0);
    // Two check-ups at 115 are 230 owed, one payment of 115 is credited, and 230 - 115 leaves a
    // balance of 115.
    EXPECT_EQ(seen.Debit + "|" + seen.Credit + "|" + seen.Balance, "230.0000|115.0000|115.0000")
        << "two check-ups owed, the paid one credited";
    EXPECT_EQ(ledger, "230.0000|115.0000|115.0000") << "as the ledger holds them";
    EXPECT_EQ(seen.CourseOffered, course) << "the patient's earliest open course";
    EXPECT_EQ(seen.CheckupInCourse, 0);
    EXPECT_EQ(seen.ValueClearedReceipt, 0);
    EXPECT_EQ(seen.CheckupBack, kEntryCheckup);
    EXPECT_EQ(seen.Value, "115.0000") << "the price with the patient's tax";
    EXPECT_EQ(seen.Checkup, kEntryCheckup);
    EXPECT_EQ(seen.Receipt, receipt);
    // The values are action 1 (a log-in), patient 31, doctor 21, clinic 11 and the typed document.
    // concat_ws leaves out nulls, so a column that was not written would shorten the text and fail
    // the comparison instead of passing unseen.
    EXPECT_EQ(Sql("select concat_ws('|', \"PteAction\", \"PteAccount\", \"PteDoctor\", \"PteClinic\", \"PteDoc\") "
                  "from \"PntEntry\" where \"PteID\" = " + Id(entry)),
              "1|31|21|11|ملف 7");
    // Two seeded bills and the one from the log-in make three, and 3 x 115 is 345.
    EXPECT_EQ(Sql("select count(*) || '|' || sum(\"SbilTotal\") from \"SrvBills\" where \"SbilAccount\" = 31"),
              "3|345.0000") << "the check-up billed with the log-in";
    // The seeded payment and the one made with the log-in: 2 x 115 is 230. The second seeded
    // check-up stays unpaid.
    EXPECT_EQ(Sql("select count(*) || '|' || sum(\"PayValue\") from \"Payments\" where \"PayAccount\" = 31"),
              "2|230.0000") << "and paid";
    // The paid check-up leaves her balance as it was; the cash box took both payments.
    EXPECT_EQ(Sql("select concat_ws('|', sum(\"ItmCurDebit\"), sum(\"ItmCurCredit\")) from \"VouItems\" "
                  "where \"ItmAccount\" = 31"),
              "345.0000|230.0000");
    // The other side of the two payments: what account 31 was credited, 230, is debited to the
    // cash box, and nothing is credited there.
    EXPECT_EQ(Sql("select concat_ws('|', sum(\"ItmCurDebit\"), sum(\"ItmCurCredit\")) from \"VouItems\" "
                  "where \"ItmAccount\" = 900"),
              "230.0000|0.0000");
    EXPECT_TRUE(Boxer.Boxer->Messages.empty());
}

// Presses OK three times with one more field filled in before each press after the first, and
// cancels at the end. After a refusal the same dialog is handled again, so the steps are nested
// handlers and not a plain sequence of clicks.
TEST_F(TmedPntDialogsTest, TheLogInChecksPatientClinicAndDoctorInTurnAndCancelWritesNothing) {
    (void)LogIn();
    const Integer kind = BillingEntryKind();
    std::vector<std::vector<std::string>> shown;
    bool stayed = true;
    // Each OK is checked once the click left the dialog's loop; the next step
    // runs when the refused dialog shows again.
    const auto press = [&](TPntLoginForm& vForm, std::function<void(TPntLoginForm&)> vNext) {
        // Emptied before the click, so the list copied by the next handler holds only the messages
        // of this one OK and not those of earlier steps.
        Checks.clear();
        // Registered before the click, because the refused dialog shows again without returning to
        // the test. vNext is captured by value, since it is a parameter of press and is gone when
        // the handler runs; shown and stayed are locals of the test and live on, so references are
        // enough.
        vqetest::OnDialog<TPntLoginForm>(
            [&shown, &stayed, this, vNext](TPntLoginForm& vAgain) {
                shown.push_back(Checks);
                stayed = stayed && vAgain.Visible();
                vNext(vAgain);
            },
            100);
        vForm.OKBtn.Click();
    };
    // First OK: nothing chosen. Second OK: a patient but no clinic. Third OK: patient and clinic
    // but no doctor. Then Cancel. The inner lambdas use press by reference, which holds because
    // the test body does not end before the dialog does.
    vqetest::OnDialog<TPntLoginForm>([&](TPntLoginForm& vForm) {
        press(vForm, [&](TPntLoginForm& vSecond) {
            vSecond.PatientsEdit.SetData(kKhalid);
            press(vSecond, [&](TPntLoginForm& vThird) {
                vThird.ClinicsEdit.SetData(kInternalClinic);
                press(vThird, [](TPntLoginForm& vLast) { vLast.CancelBtn.Click(); });
            });
        });
    });
    // Called with 0 for patient, clinic and doctor so that the form opens empty. The cancelled
    // dialog answers 0, which is no entry number.
    EXPECT_EQ(medPntDialogs::DoPntLogin(kind, 0, 0, 0, 0), 0);
    // Fatal on purpose: the checks below index shown[0] to shown[2] and would read past the end if
    // a step had not run.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(stayed) << "every check keeps the dialog open";
    // Looks for the translated text inside a message and does not ask for equality, so a message
    // may carry more words around the key's text.
    const auto has = [](const std::vector<std::string>& vMessages, const char* vKey) {
        for (const std::string& message : vMessages)
            if (message.find(_(vKey)) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(shown[0], medPntDialogs::MsgInvalidPatient));
    EXPECT_TRUE(has(shown[1], medPntDialogs::MsgInvalidClinic));
    // The negative checks show the order: once the patient is chosen, only the next field is
    // complained about. A dialog that repeated the earlier message would fail here.
    EXPECT_FALSE(has(shown[1], medPntDialogs::MsgInvalidPatient));
    EXPECT_TRUE(has(shown[2], medPntDialogs::MsgInvalidDoctor));
    EXPECT_FALSE(has(shown[2], medPntDialogs::MsgInvalidClinic));
    EXPECT_EQ(Count("PntEntry"), "0");
    EXPECT_EQ(Count("SrvBills"), "0");
}

// Lets the database refuse the payment after the user accepted, and then looks for remains. Four
// empty tables show that entry, bill, payment and voucher stand or fall together in one
// transaction.
TEST_F(TmedPntDialogsTest, APaymentRefusedByTheDatabaseLeavesNoEntryBillOrPayment) {
    (void)LogIn();
    const Integer kind = BillingEntryKind();
    // The function raises an exception, and as a trigger before insert it makes PostgreSQL reject
    // the payment row and abort the transaction around it. The other tables have no such trigger,
    // so an entry or a bill could only be absent because it was rolled back.
    Firm->Run("create function refuse_payment() returns trigger language plpgsql as $$ begin "
              "raise exception 'الدفعات مقفلة'; end $$");
    Firm->Run("create trigger refuse_payment before insert on \"Payments\" for each row execute function "
              "refuse_payment()");
    // OK is enough here: patient, clinic and doctor come filled in from the arguments of
    // DoPntLogin, so the field checks pass and the writing starts.
    vqetest::OnDialog<TPntLoginForm>([&](TPntLoginForm& vForm) { vForm.OKBtn.Click(); });
    // The database's error leaves the dialog function as an exception. It is not turned into a
    // result of 0, so a caller has to be ready to catch it.
    EXPECT_THROW((void)medPntDialogs::DoPntLogin(kind, kKhalid, kDentalClinic, kDentist, 0), std::exception);
    EXPECT_EQ(Count("PntEntry"), "0");
    EXPECT_EQ(Count("SrvBills"), "0");
    EXPECT_EQ(Count("Payments"), "0");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "0");
}

// Follows one visit through three entries: a log-in written directly, a transfer whose first OK is
// refused, and a log-out that starts from the transfer's entry.
TEST_F(TmedPntDialogsTest, TheLogOutAndTheTransferWriteTheirEntriesFromTheVisit) {
    TmedAgent& agent = LogIn();
    const Integer kind = PlainEntryKind();
    const TmedLoginWritten in =
        medClasses::PntLogin(agent, kind, kAbdulrahman, kDentist, kDentalClinic, 0, Afternoon(), "", "", 0);
    Commit();
    EXPECT_EQ(medPntDialogs::DoPntTransfer(0, kind, 0), 0) << "no entry: no dialog";
    std::vector<std::string> refused;
    vqetest::OnDialog<TPntTransferForm>([&](TPntTransferForm& vForm) {
        // The form is given only the entry's number, so patient and present clinic must have been
        // read from that entry.
        EXPECT_EQ(vForm.PatientsEdit.Data(), kAbdulrahman);
        EXPECT_EQ(vForm.ClinicsEdit.Data(), kDentalClinic);
        // The next click is meant to be refused, as no target is chosen. Its messages are copied
        // inside the second handler, before the second OK is pressed.
        Checks.clear();
        vqetest::OnDialog<TPntTransferForm>(
            [&](TPntTransferForm& vAgain) {
                refused = Checks;
                vAgain.ToClinicsEdit.SetData(kInternalClinic);
                vAgain.ToDoctorsEdit.SetData(kInternist);
                vAgain.NoteEdit.SetText("إلى الباطنية");
                vAgain.OKBtn.Click();
            },
            100);
        vForm.OKBtn.Click();
    });
    const Int64 moved = medPntDialogs::DoPntTransfer(in.Entry, kind, 0);
    ASSERT_GT(moved, 0);
    // Fatal because the next line takes the first element, and front() on an empty vector is
    // undefined.
    ASSERT_FALSE(refused.empty()) << "no target clinic nor doctor";
    EXPECT_NE(refused.front().find(_(medPntDialogs::MsgInvalidClinic)), std::string::npos);
    // Action 2 is a transfer. Doctor 22 and clinic 12 are the targets chosen in the second try,
    // while patient 33 is taken over from the visit.
    EXPECT_EQ(Sql("select concat_ws('|', \"PteAction\", \"PteAccount\", \"PteDoctor\", \"PteClinic\", \"PteNote\") "
                  "from \"PntEntry\" where \"PteID\" = " + Id(moved)),
              "2|33|22|12|إلى الباطنية");
    // This form is opened from the transfer's entry, so it must show the clinic the patient was
    // moved to and not the one he was logged in at.
    vqetest::OnDialog<TPntLogoutForm>([&](TPntLogoutForm& vForm) {
        EXPECT_EQ(vForm.ClinicsEdit.Data(), kInternalClinic) << "the visit's present clinic";
        EXPECT_TRUE(vForm.PatientsEdit.ReadOnly());
        vForm.OKBtn.Click();
    });
    const Int64 out = medPntDialogs::DoPntLogout(moved, kind, 0);
    ASSERT_GT(out, 0);
    // Action -1 closes the visit, again with the clinic of the transfer. A log-in writes 1 and a
    // transfer 2 in the same column.
    EXPECT_EQ(Sql("select concat_ws('|', \"PteAction\", \"PteAccount\", \"PteClinic\") from \"PntEntry\" where "
                  "\"PteID\" = " + Id(out)),
              "-1|33|12");
    EXPECT_FALSE(medClasses::PntIsLogged(agent, kAbdulrahman));
}

// Four dialogs follow one another: the patient's card, the cash dialog (cancelled), the card
// again, and the cash dialog again with 115 paid. Each handler registers the next one before it
// clicks, because the click opens it.
TEST_F(TmedPntDialogsTest, ANewPatientStaysWhileTheCashIsRefusedAndIsWrittenWithItsFileFee) {
    TmedAgent& agent = LogIn();
    // A book of patients needs a row in both tables: the account that is a book, and the patient
    // row that carries tax class 1. From that class the file fee gets its tax, 100 + 15 = 115.
    Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (50, 'مرضى العيادات', true)");
    Firm->Run("insert into \"Patients\" (\"PntID\", \"PntMtsClass\") values (50, 1)");
    const Integer receipt = ReceiptKind();
    // The last setting, the parent book 50, locks the book's field in the dialog. The others
    // decide what is written besides the patient: the kind of the bill, the kind of the receipt,
    // and the service charged as the file fee.
    const Integer kind = NewKind<TmedPatientEntryMuniment>("PatientEntry", "استقبال", [&](TmedPatientEntryMuniment& k) {
        k.SetmsrvBills(kEntryBillKind);
        k.SetReceiptMuniment(receipt);
        k.SetNewPatientService(kEntryCheckup);
        k.SetPntParent(50);
    });
    struct {
        bool BookLocked = false, StayedOpen = false;
        std::string Value, Age;
        int CashDialogs = 0;
    } seen;
    vqetest::OnDialog<TNewPatientsCardForm>([&](TNewPatientsCardForm& vForm) {
        seen.BookLocked = !vForm.ParentEdit.Enabled() && vForm.ParentEdit.Data() == 50;
        seen.Value = Money(vForm.ValueEdit.AsCurrency());
        vForm.BirthdayEdit.SetAsDate(rtl::EncodeDate(2000, 3, 15));
        // The age appears in the status bar as soon as the birthday is set. It depends on the day
        // the test runs, so only its shape is checked below and not its numbers.
        seen.Age = vForm.StatusBar.Text(1);
        // The cash dialog refused: the new patient's dialog stays; then accepted.
        vqetest::OnDialog<TstcSimplePayInternal>(
            [&](TstcSimplePayInternal& vCash) {
                ++seen.CashDialogs;
                // Must be in place before the cash dialog is cancelled, as the patient's card
                // comes back right after that and this handler has to find it.
                vqetest::OnDialog<TNewPatientsCardForm>(
                    [&](TNewPatientsCardForm& vAgain) {
                        seen.StayedOpen = vAgain.Visible();
                        vqetest::OnDialog<TstcSimplePayInternal>(
                            [&](TstcSimplePayInternal& vPaid) {
                                ++seen.CashDialogs;
                                vPaid.PayValueEdit.SetText("115");
                                vPaid.OKBtn.Click();
                            },
                            100);
                        vAgain.OKBtn.Click();
                    },
                    100);
                vCash.CancelBtn.Click();
            },
            100);
        vForm.OKBtn.Click();
    });
    const TmedNewPatientResult made = medPntDialogs::DoNewPatient(kind, "محمد العتيبي");
    // Fatal, since the rest reads rows by this number. On failure it prints the refused checks,
    // which tell which field kept the dialog open.
    ASSERT_GT(made.ID, 0) << ::testing::PrintToString(Checks);
    EXPECT_TRUE(seen.BookLocked) << "the kind's book, shown and fixed";
    EXPECT_EQ(seen.Value, "115.0000") << "the fee with the book's tax";
    // rfind with 6 only accepts a " Y " that begins within the first seven characters, so the
    // years stand in front; a text such as "25 Y 3 M 4 D" passes. The && order matters as well:
    // back() is reached only after two finds succeeded, so never on an empty string.
    EXPECT_EQ(seen.Age.rfind(" Y ", 6) != std::string::npos && seen.Age.find(" M ") != std::string::npos &&
                  seen.Age.back() == 'D',
              true)
        << seen.Age;
    EXPECT_EQ(seen.CashDialogs, 2);
    EXPECT_TRUE(seen.StayedOpen);
    EXPECT_GT(made.Bill, 0);
    EXPECT_GT(made.Payment, 0);
    EXPECT_EQ(made.Link, receipt);
    // Read through the view, which joins the account's name and book with the patient's birthday.
    // This shows that both halves of the record were written.
    EXPECT_EQ(Sql("select concat_ws('|', \"ElmName\", \"ElmParent\", \"PntBirthday\"::date) from \"viewPatients\" "
                  "where \"ElmID\" = " + std::to_string(made.ID)),
              "محمد العتيبي|50|2000-03-15");
    // The fee's bill is marked as one for a new patient: its note is the translated text of
    // MsgNewPatient and not the key.
    EXPECT_EQ(Sql("select \"SbilTotal\" || '|' || \"SbilNote\" from \"SrvBills\" where \"SbilID\" = " + Id(made.Bill)),
              "115.0000|" + _(medPntDialogs::MsgNewPatient));
    // The book used is stored as a user option, so a later dialog can start with it.
    EXPECT_EQ(Session->UserOptions().GetAsInteger(medPntDialogs::LastParentOption), 50);
    (void)agent;
}

// Covers the answers of DoPntServicesPay: false without a kind, true when nothing is owed, true
// after paying, and false after a cancel. True therefore does not mean that a payment was written.
TEST_F(TmedPntDialogsTest, TheSettlingIsSkippedAtBalanceZeroAndElseSpreadsAPaymentOverTheOpenBills) {
    TmedAgent& agent = LogIn();
    const Integer receipt = CashReceiptKind();
    const Integer pays = NewKind<TMedSrvPayMuniment>("MsrvPay", "تسديد خدمات", [&](TMedSrvPayMuniment& k) {
        k.SetReceiptMuniment(receipt);
    });
    EXPECT_FALSE(medPntDialogs::DoPntServicesPay(0, kFatima));
    EXPECT_TRUE(medPntDialogs::DoPntServicesPay(pays, kKhalid)) << "balance 0: no screen";
    // Two open bills: 115.0000 and 57.5000 (half a check-up's price).
    (void)medClasses::WriteMedService(agent, kEntryBillKind, 0, kFatima, kEntryCheckup, "");
    // A copy of the service's data with another price, so only this bill costs 50 and the stored
    // service keeps its own price. With 15 % tax the bill comes to 57.5000.
    TmsrvInfo half = medClasses::LookupServiceInfo(agent, kEntryCheckup);
    half.Price = Currency(50);
    (void)medClasses::WriteMedService(agent, kEntryBillKind, 0, kFatima, half, "");
    Commit();
    struct {
        Integer Rows = 0;
        std::string Required;
    } seen;
    vqetest::OnDialog<TmedPntServicesPayForm>([&](TmedPntServicesPayForm& vForm) {
        seen.Rows = vForm.srvPayBillsGrid.RowCount();
        // The payment button opens the cash dialog from within the settling form, so this handler
        // is registered before that click. It sees the sum to pay, 115 + 57.5 = 172.5, and types
        // less than that.
        vqetest::OnDialog<TstcSimplePayInternal>([&](TstcSimplePayInternal& vCash) {
            seen.Required = vCash.RequireValueLbl.Caption();
            vCash.PayValueEdit.SetText("150");
            vCash.OKBtn.Click();
        });
        // The order counts: the payment button takes the amount through the cash dialog, and OK
        // then accepts the settling form with it.
        vForm.PaymentBtn.Click();
        vForm.OKBtn.Click();
    });
    EXPECT_TRUE(medPntDialogs::DoPntServicesPay(pays, kFatima));
    EXPECT_EQ(seen.Rows, 2);
    EXPECT_NE(seen.Required.find("172.5"), std::string::npos) << seen.Required;
    // 150 is spread over the bills: the first takes its full 115, and the remaining 35 go towards
    // the second, which is 57.5. Two payment rows arise from one amount typed.
    EXPECT_EQ(Sql("select string_agg(\"PayValue\"::text, ' ' order by \"PayValue\" desc) from \"Payments\" where "
                  "\"PayAccount\" = 31"),
              "115.0000 35.0000");
    EXPECT_EQ(Sql("select concat_ws('|', sum(\"ItmCurDebit\"), sum(\"ItmCurCredit\")) from \"VouItems\" "
                  "where \"ItmAccount\" = 31"),
              "172.5000|150.0000")
        << "the payments credit her: 22.5 still owed";
    EXPECT_EQ(Sql("select \"MnpyMuniment\" from \"MunPays\""), std::to_string(pays));

    // Cancel writes nothing and answers false (the log-out stops).
    vqetest::OnDialog<TmedPntServicesPayForm>([&](TmedPntServicesPayForm& vForm) { vForm.CloseBtn.Click(); });
    // 22.5 is still owed, so the form does open this time. With a balance of 0 the call would
    // answer true without showing it and the handler would not run.
    EXPECT_FALSE(medPntDialogs::DoPntServicesPay(pays, kFatima));
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "2");
}

// The reception reads the patients of the selected room (a group: its
// clinics'), gives the log-in dialog only a clinic (never a group), and
// refuses a patient who is present with its one message.
TEST_F(TmedPntDialogsTest, TheReceptionPassesOnlyAClinicToTheLogInAndRefusesAPatientPresent) {
    // Two patients are present in two clinics, one of them under a group. Selecting nothing, the
    // group or the clinic changes both the list and the clinic handed to the log-in dialog.
    TmedAgent& agent = LogIn();
    // The group is a book among the sub-accounts and also has a row among the clinics, which is
    // what makes it show up as a room. The dental clinic is then put under it, while the internal
    // one stays outside.
    Firm->Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (10, 'عيادات الأسنان', true)");
    Firm->Run("insert into \"Clinics\" (\"ClncID\") values (10)");
    Firm->Run("update \"SubAccounts\" set \"ElmParent\" = 10 where \"ElmID\" = 11");
    const Integer kind = PlainEntryKind();
    (void)medClasses::PntLogin(agent, kind, kFatima, kDentist, kDentalClinic, 0, Afternoon(), "", "", 0);
    (void)medClasses::PntLogin(agent, kind, kKhalid, kInternist, kInternalClinic, 0, Afternoon(), "", "", 0);
    Commit();
    auto* form = TprmForm::CreateAs<TPatientEntriesForm>();
    form->UpdateParams({"Muniment"}, {TValue::From<Integer>(kind)});
    form->Reload();
    EXPECT_EQ(form->SelectedRoom(), 0);
    EXPECT_EQ(form->PatientEntryGrid.RowCount(), 2) << "no room: every patient present";
    TCustomRoom* group = nullptr;
    TCustomRoom* dental = nullptr;
    // The rooms are found by their number and not by their position, so the order in which the
    // screen lists them does not matter here.
    for (Integer i = 0; i < form->Clinics.Items().Count(); ++i) {
        TCustomRoom* room = form->Clinics.Items().Items(i);
        if (room->ID == 10) group = room;
        if (room->ID == kDentalClinic) dental = room;
    }
    ASSERT_NE(group, nullptr);
    ASSERT_NE(dental, nullptr);
    form->Clinics.SetSelectedItem(group);
    form->Reload();
    EXPECT_EQ(form->SelectedRoom(), 10);
    EXPECT_EQ(form->SelectedClinic(), 0) << "a group is no clinic";
    // Of the two present, only Fatima is at clinic 11, which lies under group 10. Khalid is at
    // clinic 12 and drops out of the list.
    EXPECT_EQ(form->PatientEntryGrid.RowCount(), 1) << "the group's clinics only";
    // Starts at -1 because 0 is an expected answer: a dialog that never opened stays different
    // from one that got no clinic.
    Integer clinicGiven = -1;
    vqetest::OnDialog<TPntLoginForm>([&](TPntLoginForm& vForm) {
        clinicGiven = static_cast<Integer>(vForm.ClinicsEdit.Data());
        vForm.CancelBtn.Click();
    });
    // Uses a patient who is not present, so the log-in dialog opens. The selected group must reach
    // it as 0.
    form->LoginPatient(kAbdulrahman);
    EXPECT_EQ(clinicGiven, 0);
    form->Clinics.SetSelectedItem(dental);
    vqetest::OnDialog<TPntLoginForm>([&](TPntLoginForm& vForm) {
        clinicGiven = static_cast<Integer>(vForm.ClinicsEdit.Data());
        vForm.CancelBtn.Click();
    });
    form->LoginPatient(kAbdulrahman);
    EXPECT_EQ(clinicGiven, kDentalClinic);
    // Cleared so that the comparison below can ask for exactly one message. No dialog handler is
    // registered for the call that follows, since the refusal must come before the log-in dialog.
    Boxer.Boxer->Messages.clear();
    form->LoginPatient(kFatima);
    EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{_("medicals->msgAlreadyLoggedIn")});
    EXPECT_FALSE(form->BuildDoctorsMenu(0)) << "no menu over a group or nothing";
    EXPECT_TRUE(form->BuildDoctorsMenu(kDentalClinic));
    EXPECT_EQ(form->GridPanel.Height(), 225);
    // Still the two entries written at the start: the two cancelled dialogs and the refused
    // patient added none.
    EXPECT_EQ(Count("PntEntry"), "2");
}

// A finger on the reader (the simulated one: no reader hardware here) logs
// in the patient whose stored template it matches, at the clinic selected.
TEST_F(TmedPntDialogsTest, AFingerOnTheReaderLogsItsPatientIn) {
    (void)LogIn();
    const Integer kind = PlainEntryKind();
    // Two templates are stored and the second one is presented, so taking the first row without
    // comparing would log in patient 31 and fail.
    Firm->Run("insert into \"ElmFingers\" (\"EmfElement\", \"EmfFinger\", \"EmfFMD\") values "
              "(31, 1, 'finger-of-31'), (32, 1, 'finger-of-32')");
    // This list of readers comes from vqClasses and outlives the test. The active form and the
    // device name set here are therefore both taken back at the end.
    TFingerPrintDevices* devices = vqClasses::FingerPrintDevices();
    devices->Add(TFingerPrintDeviceClass::Of<vqusertest::TSimulatedFingerReader>());
    // Adding the class only makes the reader known; naming it selects it. Only then is the list
    // active and Device() gives the reader object used below.
    devices->SetDeviceName("SimulatedFingerReader");
    ASSERT_TRUE(devices->IsActive());
    auto* form = TprmForm::CreateAs<TPatientEntriesForm>();
    form->UpdateParams({"Muniment"}, {TValue::From<Integer>(kind)});
    form->Reload();
    // Tells the readers which form gets the finger. The lambda holds a plain pointer to the form,
    // which TearDown frees, so it must be reset before the test ends.
    devices->ActiveForm = [form] { return static_cast<TCustomForm*>(form); };
    Integer patient = 0;
    // No room is selected, so the dialog opens without a clinic, and doctor and clinic are chosen
    // here. Only the patient has to come from the finger.
    vqetest::OnDialog<TPntLoginForm>([&](TPntLoginForm& vForm) {
        patient = static_cast<Integer>(vForm.PatientsEdit.Data());
        vForm.DoctorsEdit.SetData(kInternist);
        vForm.ClinicsEdit.SetData(kInternalClinic);
        vForm.OKBtn.Click();
    });
    auto* reader = dynamic_cast<vqusertest::TSimulatedFingerReader*>(devices->Device());
    ASSERT_NE(reader, nullptr);
    // Presents the stored template of patient 32. The events it causes are run by the Drain that
    // follows, so the entry is looked for only after that.
    reader->PutFinger("finger-of-32");
    prmdbformtest::Drain();
    // Reset in this order before the form is freed: first no form listens any more, then no reader
    // is selected.
    devices->ActiveForm = nullptr;
    devices->SetDeviceName("");
    EXPECT_EQ(patient, kKhalid) << "the log-in dialog of the finger's patient";
    EXPECT_EQ(Sql("select concat_ws('|', \"PteAccount\", \"PteAction\", \"PteClinic\") from \"PntEntry\""),
              "32|1|12");
}

// The users' options keep a user only with his doctor (a row with a clinic
// and a cash account but no doctor goes), and no cash account is null.
TEST_F(TmedPntDialogsTest, TheUsersOptionsKeepAUserOnlyWithHisDoctorAndNoCashAccountIsNull) {
    (void)LogIn();
    auto* form = TprmForm::CreateAs<TmedUserOptionsForm>();
    TmedUserOptionsGrid& grid = form->UserOptionsGrid;
    grid.ReadData(nullptr);
    // The administrator's row is searched by his stored cash account 900, as the order of users in
    // the grid is not given. A value of -1 left over means that nothing was read, which the fatal
    // check below catches.
    Integer manager = -1;
    for (Integer row = 0; row < grid.RowCount(); ++row) {
        grid.SetActiveRow(row);
        if (grid.AccCashCol->AsData64() == 900) manager = row;
    }
    ASSERT_GE(manager, 0) << "the administrator's stored cash account is read";
    const std::string user = Sql("select \"UmoUser\" from \"UsrMedOptions\"");
    // The columns read and write the active row. The search above left the last row active, so the
    // administrator's row has to be activated again before anything is set.
    grid.SetActiveRow(manager);
    grid.DoctorCol->SetDataInfo(kDentist, "د. سامي الحربي");
    grid.ClinicCol->SetDataInfo(kDentalClinic, "عيادة الأسنان");
    grid.AccCashCol->SetDataInfo(0, "");
    grid.WriteData(nullptr);
    // coalesce turns the null account into the word 'null'. Without it concat_ws would skip the
    // column, and the text would not show whether the account was null or dropped.
    EXPECT_EQ(Sql("select concat_ws('|', \"UmoUser\", \"UmoDoctor\", \"UmoClinic\", coalesce(\"UmoAccCash\"::text, "
                  "'null')) from \"UsrMedOptions\""),
              user + "|21|11|null");
    // The clinic of the first write is still in the row and a cash account is set again, so only
    // the doctor is absent. This is the case where the whole row has to go from the table.
    grid.SetActiveRow(manager);
    grid.DoctorCol->SetDataInfo(0, "");
    grid.AccCashCol->SetDataInfo(900, "الصندوق");
    grid.WriteData(nullptr);
    EXPECT_EQ(Count("UsrMedOptions"), "0") << "no doctor: not stored";
    grid.ReadData(nullptr);
    grid.SetActiveRow(manager);
    EXPECT_EQ(grid.ClinicCol->AsData64(), 0) << "read again, the user shows no options";
}

// A user who is no administrator is refused the users' options: the write
// raises the administrators' message and the stored options stay.
TEST_F(TmedPntDialogsTest, AUserWhoIsNoAdministratorIsRefusedTheUsersOptions) {
    // The password is stored as a hash made by the same function the sessions use, so the normal
    // log-in below can accept the plain one.
    Firm->Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") values "
              "('موظف الاستقبال', 'clerk', false, '" +
              vqeSessions::HashPassword("pw-استقبال") + "')");
    // The session must be held in a raw pointer before the unique_ptr is moved into the session
    // list. After the move the list owns the session and owned is empty.
    std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
    Session = owned.get();
    prmEngines::Core()->Sessions()->Add(std::move(owned));
    // The administrator's parameters are reused for the same firm, and only name and password are
    // replaced. Everything else about the connection stays as it is for the administrator.
    std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm->Firm);
    params->GetParam("UserName")->SetAsString("clerk");
    params->GetParam("Password")->SetAsString("pw-استقبال");
    ASSERT_TRUE(Session->Connect(params));
    ASSERT_NE(Session->LoginUser(), nullptr);
    EXPECT_FALSE(Session->LoginUser()->IsAdmin);
    // Taken before the attempt, so that the check at the end compares with what was really stored
    // and does not rely on fixed values.
    const std::string before = Sql("select concat_ws('|', \"UmoUser\", \"UmoAccCash\") from \"UsrMedOptions\"");
    auto* form = TprmForm::CreateAs<TmedUserOptionsForm>();
    TmedUserOptionsGrid& grid = form->UserOptionsGrid;
    grid.ReadData(nullptr);
    ASSERT_GT(grid.RowCount(), 0);
    grid.SetActiveRow(0);
    grid.DoctorCol->SetDataInfo(kDentist, "د. سامي الحربي");
    // Caught by hand and not with EXPECT_THROW, because the text of the message matters too: any
    // other exception would also stop the write. The failure line after WriteData is reached only
    // if nothing was raised.
    try {
        grid.WriteData(nullptr);
        ADD_FAILURE() << "the clerk wrote the users' options";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), _("medicals->msgAdminOnly"));
    }
    EXPECT_EQ(Sql("select concat_ws('|', \"UmoUser\", \"UmoAccCash\") from \"UsrMedOptions\""), before)
        << "the stored options stay";
}

// The entries register reads what the dialogs wrote: the action's name and
// the descriptors of the kind's group for that action (log-out, log-in,
// transfer); it makes no entry of its own.
TEST_F(TmedPntDialogsTest, TheEntriesRegisterShowsEachEntrysActionGroupAndMakesNoEntry) {
    TmedAgent& agent = LogIn();
    // Three different groups are set for the three actions, so a mix-up between log-in, log-out
    // and transfer shows as a wrong number.
    const Integer kind = NewKind<TmedPatientEntryMuniment>("PatientEntry", "دخول العيادات",
                                                           [](TmedPatientEntryMuniment& vKind) {
                                                               vKind.SetInDscGroup(701);
                                                               vKind.SetOutDscGroup(702);
                                                               vKind.SetTransDscGroup(703);
                                                           });
    const Int64 in =
        medClasses::PntLogin(agent, kind, kKhalid, kDentist, kDentalClinic, 0, Afternoon(), "", "", 0).Entry;
    const Int64 moved =
        medClasses::PntTransfer(agent, kind, kKhalid, kInternist, kInternalClinic, Afternoon(), "", "");
    const Int64 out =
        medClasses::PntLogout(agent, kind, kKhalid, kInternist, kInternalClinic, NextEvening(), "ملف 9", "");
    Commit();
    auto* form = TprmForm::CreateAs<TPntLoginCardForm>();
    form->UpdateParams(prmClasses::MakeParams());
    prmdbformtest::Drain();
    // The expected pairs: action 1 gives the log-in group 701, action 2 the transfer group 703,
    // and action -1 the log-out group 702.
    const struct {
        Int64 Entry;
        Integer Action, Group;
    } entries[] = {{in, 1, 701}, {moved, 2, 703}, {out, -1, 702}};
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.Action);
        // Moving to another entry is finished by the events that follow, so they are run before
        // the caption, the group and the patient are read.
        form->SetID(entry.Entry);
        prmdbformtest::Drain();
        EXPECT_EQ(form->ActionLabel.Caption(), pteActionStr(entry.Action));
        EXPECT_EQ(form->DescriptorsGrid.DscGroup(), entry.Group);
        EXPECT_EQ(form->PatientEdit.Data(), kKhalid);
        EXPECT_NE(form->EntryJournal(), 0) << "the entry's journal, for its voucher link";
    }
    // For a kind that is not a reception kind there is no group to give, and the answer is -1
    // rather than 0.
    EXPECT_EQ(TPntLoginCardForm::DscGroupOf(kEntryBillKind, 1), -1) << "a kind that is no reception kind";
    // New must have no effect here. The form stays in browse state, and the count below still
    // shows only the three entries written above.
    form->New();
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsBrowse) << "entries come only from the reception's dialogs";
    EXPECT_EQ(Count("PntEntry"), "3");
}

// A new medicine under a book takes the book's department, category and
// class where it left them at 0, and is written through its view with its
// usage; a treatment is written through its view as a medical service of
// the services' class 150, its tax class and category the stock's
// ("MatServices"), and is billed in that tax class.
TEST_F(TmedPntDialogsTest, ANewMedicineTakesWhatItsBookHoldsWhereLeftEmptyAndATreatmentIsWrittenThroughItsView) {
    // Two departments are needed: the book holds 1001 and the test types 1002, so a typed value
    // can be told from one taken over from the book.
    Firm->Run("insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (1001, 'الصيدلية', 0), "
              "(1002, 'العيادات الخارجية', 0)");
    Firm->Run("insert into \"Categories\" (\"ElmID\", \"ElmName\") values (81, 'مسكنات')");
    Firm->Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (5, 'قرص')");
    // The book carries department 1001, category 81 and class 1. Category and class are left empty
    // in the new medicine below and have to come from here.
    Firm->Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"ElmDepartment\", \"MatCategory\", "
              "\"MatClass\") values (70, 'الأدوية', true, 1001, 81, 1)");
    TmedAgent& agent = LogIn();
    auto* medicines = TprmForm::CreateAs<TMedicinesCardForm>();
    medicines->UpdateParams(prmClasses::MakeParams());
    prmdbformtest::Drain();
    medicines->New();
    prmdbformtest::Drain();
    // Only the book, name, usage and department are filled in. The department is typed although
    // the book has one, to show that taking over does not overwrite what was entered.
    medicines->ParentEdit.SetData(70);
    medicines->NameEdit.SetText("باراسيتامول 500 ملغ");
    medicines->UsingEdit.SetText("قرص كل ثماني ساعات بعد الأكل");
    medicines->DepartmentEdit.SetData(1002);
    // The base unit, with an exchange of 1, goes in the first row. Without a unit the medicine is
    // refused, as a later test shows.
    medicines->UnitsGrid.SetActiveRow(0);
    medicines->UnitsGrid.UnityCol->SetDataInfo(5, "قرص");
    medicines->UnitsGrid.ExchangeCol->SetAsCurrency(Currency(1));
    medicines->UnitsGrid.SetModified(true);
    medicines->Post();
    prmdbformtest::Drain();
    // Browse state means the record was written; a refusal would leave the form in its editing
    // state. The last box message is printed then, with a guard because back() on an empty list is
    // undefined.
    ASSERT_EQ(medicines->DBState(), dbsBrowse) << (Boxer.Boxer->Messages.empty() ? "" : Boxer.Boxer->Messages.back());
    EXPECT_EQ(Sql("select concat_ws('|', \"ElmName\", \"ElmParent\", \"ElmDepartment\", \"MatCategory\", \"MatClass\", "
                  "\"MedcUsing\") from \"viewMedicines\" where \"ElmID\" = " +
                  Id(medicines->ID())),
              "باراسيتامول 500 ملغ|70|1002|81|1|قرص كل ثماني ساعات بعد الأكل")
        << "the department typed kept, the book's category and class taken";
    medicines->New();
    prmdbformtest::Drain();
    EXPECT_EQ(medicines->ParentEdit.Data(), 70) << "the next medicine starts under the same book";
    EXPECT_EQ(medicines->NameEdit.Text(), "");

    auto* treatments = TprmForm::CreateAs<TMedServicesCardForm>();
    treatments->UpdateParams(prmClasses::MakeParams());
    prmdbformtest::Drain();
    treatments->New();
    prmdbformtest::Drain();
    treatments->NameEdit.SetText("تنظيف الأسنان وإزالة الجير");
    treatments->SrvAccEdit.SetData(40);
    treatments->PriceEdit.SetText("150");
    // The service's direction is picked from its box: income, then expense.
    ASSERT_EQ(treatments->DirectionBox.Items()->Count(), 2);
    // The first choice is income, which is stored as SrvDirection 1, as the query below shows. The
    // index in the box and the stored value are different numbers.
    treatments->DirectionBox.SetItemIndex(0);
    EXPECT_EQ(treatments->DirectionBox.Text(), prmLangs::_("ايراد"));
    treatments->ClassEdit.SetData(1);
    treatments->CategoryEdit.SetData(81);
    treatments->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(treatments->DBState(), dbsBrowse) << (Boxer.Boxer->Messages.empty() ? "" : Boxer.Boxer->Messages.back());
    const Integer cleaning = static_cast<Integer>(treatments->ID());
    // Read in the order of the columns: account 40, price 150.0000, direction 1, service class
    // 150, tax class 1, category 81, the colour and a false flag. The second 150 is the services'
    // class and has nothing to do with the price.
    EXPECT_EQ(Sql("select concat_ws('|', \"ElmName\", \"SrvAccount\", \"SrvPrice\", \"SrvDirection\", \"SrvClass\", "
                  "\"MtsClass\", \"MtsCategory\", \"MdsvColor\", \"MdsvHideExpenses\") from \"viewMedServices\" "
                  "where \"ElmID\" = " + Id(cleaning)),
              "تنظيف الأسنان وإزالة الجير|40|150.0000|1|150|1|81|536870911|f")
        << "no colour chosen is the colours' none";
    EXPECT_EQ(Sql("select concat_ws('|', \"MtsClass\", \"MtsCategory\") from \"MatServices\" where \"MtsID\" = " +
                  Id(cleaning)),
              "1|81");
    // Its class taken off again: the bill then taxes by the patient's class (none here).
    treatments->Edit();
    // Setting the class to 0 and posting must take it off the stock's row too. The check below
    // accepts null as well as 0, since both mean no class.
    treatments->ClassEdit.SetData(0);
    treatments->Post();
    prmdbformtest::Drain();
    EXPECT_EQ(Sql("select coalesce(\"MtsClass\", 0) from \"MatServices\" where \"MtsID\" = " + Id(cleaning)), "0");
    treatments->Edit();
    // The class is put back because the bill below is taxed by it; left at 0, the tax would depend
    // on the patient.
    treatments->ClassEdit.SetData(1);
    treatments->Post();
    prmdbformtest::Drain();

    // Billed as the log-in bills a check-up: in its tax class "VAT 15", 150 + 22.5.
    const TmedServiceWritten bill = medClasses::WriteMedService(agent, kEntryBillKind, 0, kFatima, cleaning, "");
    Commit();
    ASSERT_NE(bill.Bill, 0);
    // The first column compares the service number in SQL, so a match prints as t. The tax is 15 %
    // of 150, which is 22.5, and the total is 172.5.
    EXPECT_EQ(Sql("select concat_ws('|', b.\"SbilService\" = " + Id(cleaning) + ", b.\"SbilTax\", b.\"SbilTotal\", "
                  "m.\"MdblMtsClass\") from \"SrvBills\" b join \"MedBills\" m on m.\"MdblID\" = b.\"SbilID\" "
                  "where b.\"SbilID\" = " + Id(bill.Bill)),
              "t|22.5000|172.5000|1")
        << "the bill's class is the treatment's tax class";
}

// A medicine's units are written with it, one base unit needed; the
// medicines card links a material that is no medicine yet and cancels a
// medicine, the clinics card likewise a sub-account and a clinic: the browse
// of a link offers only leaves without a medical row, the card moves to the
// linked element and on after a cancel as after a delete.
TEST_F(TmedPntDialogsTest, AMedicineKeepsItsUnitsAndTheMedicinesAndClinicsCardsLinkAndCancel) {
    Firm->Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (5, 'شريط'), (6, 'علبة')");
    // One case for each rule of the browse: 75 is a leaf without a medicine row and may be
    // offered, 76 becomes a medicine in the next statement, and 77 is a book.
    Firm->Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (75, 'أموكسيسيلين 500 ملغ', "
              "false), (76, 'شاش معقم', false), (77, 'المضادات الحيوية', true)");
    Firm->Run("insert into \"Medicines\" (\"MedcID\") values (76)");
    Firm->Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (13, 'عيادة العيون')");
    (void)LogIn();
    auto* medicines = TprmForm::CreateAs<TMedicinesCardForm>();
    medicines->UpdateParams(prmClasses::MakeParams());
    prmdbformtest::Drain();
    medicines->New();
    prmdbformtest::Drain();
    medicines->NameEdit.SetText("إيبوبروفين 400 ملغ");
    // Posted without a unit. The refusal leaves the form in its new state with the typed name, so
    // the units can be added and the same record posted again.
    medicines->Post();
    prmdbformtest::Drain();
    EXPECT_EQ(medicines->DBState(), dbsNew) << "a medicine needs its base unit";
    EXPECT_EQ(Checks.size(), 1u);
    TMatUnityGrid& units = medicines->UnitsGrid;
    const struct {
        Integer Unit;
        const char* Name;
        Integer Size;
    } typed[] = {{5, "شريط", 1}, {6, "علبة", 3}};
    // The first row gets exchange 1 and the second 3, meaning that one box holds three strips.
    for (Integer row = 0; row < 2; ++row) {
        units.SetActiveRow(row);
        units.UnityCol->SetDataInfo(typed[row].Unit, typed[row].Name);
        units.ExchangeCol->SetAsCurrency(Currency(typed[row].Size));
    }
    units.SetModified(true);
    medicines->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(medicines->DBState(), dbsBrowse) << (Checks.empty() ? "" : Checks.back());
    const std::string medicine = Id(medicines->ID());
    // Rows are numbered from 0, and the row with exchange 1 is stored as the base unit:
    // "0:5:1.0000:t" is the strip, "1:6:3.0000:f" the box.
    EXPECT_EQ(Sql("select string_agg(concat_ws(':', \"MtuNumber\", \"MtuUnity\", \"MtuExchange\", \"MtuIsBase\"), ' ' "
                  "order by \"MtuNumber\") from \"MatUnits\" where \"MtuElement\" = " + medicine),
              "0:5:1.0000:t 1:6:3.0000:f");

    // The link offers the one leaf material that is no medicine; linked, it leaves the next browse.
    std::vector<std::string> offered;
    // Prepares the answer to the next browse and so must be called before the click that opens it.
    // The number is captured by value because the handler runs after pick has returned; offered
    // belongs to the test and is filled through a reference.
    const auto pick = [&offered](Int64 vChoose) {
        stpwtest::OnModal<TvqBrowseForm>("the link's browse", [&offered, vChoose](TvqBrowseForm& Browser) {
            QElapsedTimer waiting;
            waiting.start();
            // (Its rows come with the events that follow its showing.)
            while (Browser.Grid()->RowCount() == 0 && waiting.elapsed() < 500)
                prmdbformtest::Drain();
            offered.clear();
            bool chosen = false;
            for (Integer i = 0; i < Browser.Grid()->RowCount(); ++i) {
                offered.push_back(Browser.NameCol()->ReadRowValue<std::string>(i));
                // A row's Tag holds the number of its element. Names of all rows are collected,
                // but only the row with the wanted number is made current.
                if (Browser.Grid()->Columns()->GetRows(i)->Tag() != vChoose) continue;
                Browser.Grid()->SetCurCell(i, Browser.NameCol()->VisibleIndex(), false, false);
                Browser.Grid()->SetActiveRow(i);
                chosen = true;
            }
            // If the wanted element was not offered, the browse is cancelled, so the click that
            // opened it answers false.
            Browser.SetModalResult(chosen ? mrOk : mrCancel);
        });
    };
    pick(75);
    EXPECT_TRUE(medicines->LinkMaterialClick());
    EXPECT_EQ(offered, std::vector<std::string>{"أموكسيسيلين 500 ملغ"});
    EXPECT_EQ(medicines->ID(), 75) << "the card moves to the new medicine";
    EXPECT_EQ(Sql("select count(*) from \"Medicines\" where \"MedcID\" = 75"), "1");
    // The same number is asked for again. It is a medicine now, so the browse is empty, the
    // handler cancels, and the card has nothing to link.
    pick(75);
    EXPECT_FALSE(medicines->LinkMaterialClick()) << "nothing left to link";
    EXPECT_EQ(offered, std::vector<std::string>{});
    // Cancels the medicine the card has just moved to, number 75. Only its medical row goes; the
    // material it was linked to is kept, as the two counts "0|1" show.
    EXPECT_TRUE(medicines->CancelClick());
    prmdbformtest::Drain();
    EXPECT_NE(medicines->ID(), 75) << "moved on as after a delete";
    EXPECT_EQ(Sql("select count(*) from \"Medicines\" where \"MedcID\" = 75") + "|" +
                  Sql("select count(*) from \"Materials\" where \"ElmID\" = 75"),
              "0|1")
        << "the material stays";

    auto* clinics = TprmForm::CreateAs<TClinicsCardForm>();
    clinics->UpdateParams(prmClasses::MakeParams());
    prmdbformtest::Drain();
    // The clinics card works the same way with sub-account 13, the only one without a row among
    // the clinics.
    pick(13);
    EXPECT_TRUE(clinics->LinkSubAccountClick());
    EXPECT_EQ(offered, std::vector<std::string>{"عيادة العيون"}) << "the two clinics are not offered";
    EXPECT_EQ(clinics->ID(), 13);
    EXPECT_EQ(clinics->NameEdit.Text(), "عيادة العيون");
    EXPECT_TRUE(clinics->CancelClick());
    prmdbformtest::Drain();
    EXPECT_NE(clinics->ID(), 13);
    EXPECT_EQ(Sql("select count(*) from \"Clinics\" where \"ClncID\" = 13") + "|" +
                  Sql("select count(*) from \"SubAccounts\" where \"ElmID\" = 13"),
              "0|1")
        << "the sub-account stays";
    // Five clicks gave four boxes: two links and two cancels asked, while the browse with nothing
    // to offer did not. The refused Post at the start is a field check and went to Checks.
    EXPECT_EQ(Boxer.Boxer->Messages.size(), 4u) << "each link and cancel asked first";
}

// A copy of a treatment (a new record started with Ctrl held, the controls
// kept) takes a code of its own and saves the expense split again for itself.
TEST_F(TmedPntDialogsTest, ACopiedTreatmentClearsItsCodeAndKeepsItsExpenseSplit) {
    // The source gets a code and an expense split, the two things a copy treats differently: the
    // code must be emptied, the split taken along.
    Firm->Run("update \"Services\" set \"ElmCode\" = 'FX-100' where \"ElmID\" = 100");
    Firm->Run("insert into \"SrvAccExpense\" (\"SaceMaster\", \"SaceNumber\", \"SaceAccount\", \"SaceAccBenefit\", "
              "\"SaceRate\") values (100, 1, 22, 40, 30)");
    (void)LogIn();
    auto* card = TprmForm::CreateAs<TMedServicesCardForm>();
    card->UpdateParams(prmClasses::MakeParams());
    prmdbformtest::Drain();
    card->SetID(100);
    prmdbformtest::Drain();
    ASSERT_EQ(card->CodeEdit.Text(), "FX-100");
    {
        // Reports Ctrl (virtual key 0x11) as held and other keys as up, so New takes its copying
        // path without a real keyboard.
        struct TCtrlHeld : osDesktop::TDefaultDesktop {
            bool IsKeyDown(int vKey) const override { return vKey == 0x11; }
        };
        // SetDesktop hands back the desktop it replaces. That one is restored after the events of
        // New were run, so key states are read normally again by the Post below.
        const std::shared_ptr<osDesktop::IDesktop> before = osDesktop::SetDesktop(std::make_shared<TCtrlHeld>());
        card->New();
        prmdbformtest::Drain();
        (void)osDesktop::SetDesktop(before);
    }
    EXPECT_EQ(card->CodeEdit.Text(), "") << "a copy has a code of its own";
    EXPECT_EQ(card->NameEdit.Text(), "فحص عام");
    card->NameEdit.SetText("فحص عام — نسخة المساء");
    card->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(card->DBState(), dbsBrowse) << (Boxer.Boxer->Messages.empty() ? "" : Boxer.Boxer->Messages.back());
    // The copy must be a record of its own. If the number were still 100, the split query below
    // would find the source's row and prove nothing.
    ASSERT_NE(card->ID(), 100);
    EXPECT_EQ(Sql("select string_agg(concat_ws(':', \"SaceAccount\", \"SaceAccBenefit\", \"SaceRate\"), ' ') from "
                  "\"SrvAccExpense\" where \"SaceMaster\" = " +
                  Id(card->ID())),
              "22:40:30.0000")
        << "the copy's split, saved again for it";
    // The source keeps its one row: the split was written a second time for the copy and was not
    // moved to it.
    EXPECT_EQ(Sql("select count(*) from \"SrvAccExpense\" where \"SaceMaster\" = 100"), "1");
}

// The price limits: doctor 0 locks the grid, a switch of doctors saves the
// rows shown numbered from 0, and a minimum above its maximum is refused.
TEST_F(TmedPntDialogsTest, ThePriceLimitsSaveOnASwitchNumberedFromZeroAndRefuseAMinimumAboveTheMaximum) {
    (void)LogIn();
    auto* form = TprmForm::CreateAs<TDrSrvLimitsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    TDrSrvLimitsGrid& grid = form->DrSrvLimitsGrid;
    EXPECT_TRUE(grid.IsReadOnly()) << "no doctor: locked";
    // Choosing a doctor in the field passes him on to the grid, which is unlocked by it.
    form->DoctorsEdit.SetData(kDentist);
    EXPECT_EQ(grid.Doctor(), kDentist);
    EXPECT_FALSE(grid.IsReadOnly());
    // The third pair has the same minimum and maximum, which is allowed; only a minimum above the
    // maximum is refused. The three rows also use the same service, so a repeated service is
    // accepted.
    const char* limits[][2] = {{"80", "120"}, {"90", "150"}, {"100", "100"}};
    for (Integer row = 0; row < 3; ++row) {
        grid.SetActiveRow(row);
        grid.ServiceCol->SetDataInfo(kEntryCheckup, "فحص عام");
        grid.MinCol->SetAsCurrency(rtl::StrToCurr(limits[row][0], rtl::InvariantFormatSettings()));
        grid.MaxCol->SetAsCurrency(rtl::StrToCurr(limits[row][1], rtl::InvariantFormatSettings()));
    }
    // A chosen service shows its list price as it is now; the limits keep no price.
    Sql("update \"Services\" set \"SrvPrice\" = 120.5 where \"ElmID\" = 100");
    grid.SetActiveRow(0);
    // Called directly because the cells were set from code. It does what a user's change of the
    // service does, and the price column then shows the new list price 120.5 and not the 100 from
    // before the update.
    grid.CellChanged(grid.ServiceCol, grid.ServiceCol->ActiveCell());
    EXPECT_EQ(vqetest::MoneyText(grid.PriceCol->AsCurrency()), "120.5000");
    // Looks in the database's own catalogue, ignoring case, to show that the table has no column
    // for a price. What the grid displays can therefore only come from the service.
    EXPECT_EQ(Sql("select count(*) from information_schema.columns where table_name = 'DrSrvLimits' and "
                  "column_name ilike '%price%'"),
              "0");
    grid.SetModified(true);
    // The switch itself saves the dentist's rows before the internist's are read. No Post or other
    // save is called in between.
    form->DoctorsEdit.SetData(kInternist);
    EXPECT_EQ(Sql("select string_agg(concat_ws(':', \"DslNumber\", \"DslService\", \"DslMin\", \"DslMax\"), ' ' order "
                  "by \"DslNumber\") from \"DrSrvLimits\" where \"DslDoctor\" = 21"),
              "0:100:80.0000:120.0000 1:100:90.0000:150.0000 2:100:100.0000:100.0000")
        << "saved on the switch, numbered from 0";
    EXPECT_EQ(grid.RowCount(), 0) << "the other doctor has none";
    grid.SetActiveRow(0);
    grid.ServiceCol->SetDataInfo(kEntryCheckup, "فحص عام");
    grid.MinCol->SetAsCurrency(Currency(50));
    grid.MaxCol->SetAsCurrency(Currency(40));
    grid.SetModified(true);
    // Called on the grid directly with 50 as minimum and 40 as maximum. Leaving the doctor would
    // save the row, so the exception comes from the switch, and nothing is stored for doctor 22.
    EXPECT_THROW(grid.SetDoctor(0), std::exception);
    EXPECT_EQ(Sql("select count(*) from \"DrSrvLimits\" where \"DslDoctor\" = 22"), "0");
    // The refused row would otherwise stay in the grid as an unsaved change when the form is
    // freed. The handler is detached first, so a change in the doctor's field no longer reaches
    // the grid.
    form->DoctorsEdit.OnDataChanged = nullptr;
    grid.ClearData();
}

// The language chosen by the local option, from the build's store; the
// direction follows.
struct TmpdLanguage {
    // The language is chosen in the initialiser and the store is loaded in the body, which runs
    // after User, Dir and Start exist. The folder for the store is the temporary Dir, so it must
    // be built by then.
    explicit TmpdLanguage(const char* vLanguage) : Start(vLanguage) {
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    }
    // Runs before the members are destroyed, so the languages are finalised while the folder they
    // were loaded from and the user's folders still exist.
    ~TmpdLanguage() { prmLangs::FinalizeLanguages(); }
    // The order of these members matters: they are built from top to bottom, so the user's own
    // folders are in place before the start language is chosen, and they are released last.
    kvtest::ScopedUserFolders User;
    kvtest::TempDir Dir;
    vqetest::TStartLanguage Start;
};

// Each dialog as the reception opens it, filled, in Arabic right to left and
// English left to right: pictured, no message key shown.
TEST_F(TmedPntDialogsTest, TheDialogsArePicturedInBothReadingDirections) {
    TmedAgent& agent = LogIn();
    const Integer kind = BillingEntryKind();
    // Khalid gets the visit that the transfer and log-out dialogs open on. Fatima stays logged out
    // for the log-in dialog and owes a bill, since the settling shows no screen at balance 0.
    const TmedLoginWritten in =
        medClasses::PntLogin(agent, kind, kKhalid, kDentist, kDentalClinic, 0, Afternoon(), "", "", kEntryCheckup);
    // An open bill of Fatima's for the settling.
    (void)medClasses::WriteMedService(agent, kEntryBillKind, 0, kFatima, kEntryCheckup, "");
    Commit();
    const Integer pays = NewKind<TMedSrvPayMuniment>("MsrvPay", "تسديد خدمات");
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const TmpdLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        const std::string suffix = arabic ? "-rtl.png" : "-ltr.png";
        // Ends with mrCancel, so the dialog closes without writing. The same visit and the same
        // open bill therefore serve the second language as well.
        const auto look = [&](TCustomForm& vForm, const char* vName) {
            EXPECT_EQ(vForm.UseRightToLeftAlignment(), arabic) << vName;
            kvtest::ExpectLaidOut(*vForm.Widget(), arabic);
            kvtest::ExpectShownCaption(*vForm.Widget());
            std::vector<std::string> keys;
            for (const std::string& text : vqmtest::ShownTexts(vForm))
                if (vqmtest::IsMessageID(text) || text.rfind("ID_", 0) == 0) keys.push_back(text);
            EXPECT_EQ(keys, std::vector<std::string>{}) << vName;
            vqetest::SavePicture(vForm.Widget()->grab().toImage(), pictures, std::string("medicals-") + vName + suffix);
            vForm.SetModalResult(mrCancel);
        };
        vqetest::OnDialog<TPntLoginForm>([&](TPntLoginForm& vForm) { look(vForm, "login"); });
        (void)medPntDialogs::DoPntLogin(kind, kFatima, kDentalClinic, kDentist, 0);
        vqetest::OnDialog<TPntTransferForm>([&](TPntTransferForm& vForm) { look(vForm, "transfer"); });
        (void)medPntDialogs::DoPntTransfer(in.Entry, kind, 0);
        vqetest::OnDialog<TPntLogoutForm>([&](TPntLogoutForm& vForm) { look(vForm, "logout"); });
        (void)medPntDialogs::DoPntLogout(in.Entry, kind, 0);
        vqetest::OnDialog<TNewPatientsCardForm>([&](TNewPatientsCardForm& vForm) {
            vForm.BirthdayEdit.SetAsDate(rtl::EncodeDate(1990, 6, 1));
            look(vForm, "newpatient");
        });
        (void)medPntDialogs::DoNewPatient(kind, "محمد العتيبي");
        vqetest::OnDialog<TmedPntServicesPayForm>([&](TmedPntServicesPayForm& vForm) { look(vForm, "servicespay"); });
        (void)medPntDialogs::DoPntServicesPay(pays, kFatima);
        // Runs what the closed dialogs left pending while the language store of this pass still
        // exists; it ends with the loop's body.
        prmdbformtest::Drain();
    }
}

// The cards of the medical tables and the two tool cards, each opened on a
// record, in Arabic right to left and English left to right: laid out in the
// direction, captioned, no message key and no message shown.
TEST_F(TmedPntDialogsTest, TheTablesCardsArePicturedInBothReadingDirections) {
    TmedAgent& agent = LogIn();
    const Integer kind = PlainEntryKind();
    // The register of entries is pictured on this entry, and the course opened next belongs to the
    // same visit.
    const Int64 entry =
        medClasses::PntLogin(agent, kind, kKhalid, kDentist, kDentalClinic, 0, Afternoon(), "ملف 12", "", 0).Entry;
    const Int64 course = medClasses::PntOpenTreatment(agent, entry, kKhalid, kDentist, kDentalClinic,
                                                      "تقويم الأسنان العلوي", Afternoon(), "", "");
    Commit();
    Firm->Run("insert into \"Organs\" (\"ElmID\", \"ElmName\") values (61, 'الضرس الأول العلوي الأيمن')");
    Firm->Run("insert into \"MdsvClasses\" (\"MvcName\") values ('حشوات')");
    Firm->Run("insert into \"MedStates\" (\"MdstName\") values ('بانتظار الموافقة')");
    Firm->Run("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (71, 'أموكسيسيلين 500 ملغ')");
    Firm->Run("insert into \"Medicines\" (\"MedcID\", \"MedcUsing\") values (71, 'كبسولة كل ثماني ساعات')");
    Firm->Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (5, 'كبسولة'), (6, 'علبة')");
    Firm->Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\", \"MtuIsBase\") "
              "values (71, 0, 5, 1, true), (71, 1, 6, 21, false)");
    // These two rows got their numbers from the database, so the numbers are read back. They come
    // as text and are converted before SetID.
    const std::string kindID = Sql("select min(\"MvcID\") from \"MdsvClasses\"");
    const std::string stateID = Sql("select min(\"MdstID\") from \"MedStates\"");
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const TmpdLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        const auto look = [&](TprmDBForm& vForm, Int64 vID, const char* vName) {
            SCOPED_TRACE(vName);
            // Cleared for this card, so the check for shown messages below speaks only of the card
            // just opened and not of the one before.
            Boxer.Boxer->Messages.clear();
            vForm.UpdateParams(prmClasses::MakeParams());
            vForm.SetID(vID);
            vForm.Show();
            // Loading the record and showing the form finish in the event queue. Without this, ID
            // and texts could be read before the record is there.
            prmdbformtest::Drain();
            EXPECT_EQ(vForm.ID(), vID);
            EXPECT_EQ(vForm.UseRightToLeftAlignment(), arabic);
            kvtest::ExpectLaidOut(*vForm.Widget(), arabic);
            kvtest::ExpectShownCaption(*vForm.Widget());
            std::vector<std::string> keys;
            for (const std::string& text : vqmtest::ShownTexts(vForm))
                if (vqmtest::IsMessageID(text) || text.rfind("ID_", 0) == 0) keys.push_back(text);
            EXPECT_EQ(keys, std::vector<std::string>{});
            EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{});
            vqetest::SavePicture(vForm.Widget()->grab().toImage(), pictures,
                                 std::string("medicals-") + vName + (arabic ? "-rtl.png" : "-ltr.png"));
            vForm.Close();
            prmdbformtest::Drain();
        };
        look(*TprmForm::CreateAs<TOrgansCardForm>(), 61, "organs");
        look(*TprmForm::CreateAs<TMdsvClassesCardForm>(), std::stoll(kindID), "treatment-kinds");
        look(*TprmForm::CreateAs<TMedStatesCardForm>(), std::stoll(stateID), "bill-states");
        look(*TprmForm::CreateAs<TMedicinesCardForm>(), 71, "medicines");
        look(*TprmForm::CreateAs<TMedServicesCardForm>(), kEntryCheckup, "treatments");
        look(*TprmForm::CreateAs<TPntLoginCardForm>(), entry, "entries");
        look(*TprmForm::CreateAs<TTreatmentsCardForm>(), course, "courses");
        // The cards of this pass are freed while its language is still loaded, so the next pass
        // creates new ones in its own language and direction.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

// The reception in Arabic right to left and English left to right: its side
// column's buttons, the close button among them, lie whole inside the form,
// each direction the mirror of the other; pictured.
TEST_F(TmedPntDialogsTest, TheReceptionsButtonsLieWholeInsideItInBothReadingDirections) {
    TmedAgent& agent = LogIn();
    const Integer kind = PlainEntryKind();
    (void)medClasses::PntLogin(agent, kind, kFatima, kDentist, kDentalClinic, 0, Afternoon(), "", "", 0);
    Commit();
    const kvtest::TempDir pictures;
    std::map<std::string, TRect> ltr;
    // English comes first, unlike in the other picture tests: its rectangles are kept in ltr and
    // are what the Arabic pass is measured against.
    for (const char* language : {"English", "Arabic"}) {
        SCOPED_TRACE(language);
        const TmpdLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        auto* form = TprmForm::CreateAs<TPatientEntriesForm>();
        form->UpdateParams({"Muniment"}, {TValue::From<Integer>(kind)});
        form->Show();
        prmdbformtest::Drain();
        form->Reload();
        prmdbformtest::Drain();
        EXPECT_EQ(form->UseRightToLeftAlignment(), arabic);
        ASSERT_NE(form->CloseBtn(), nullptr);
        const QRect whole = form->Widget()->rect();
        Integer buttons = 0;
        // The walk also reaches buttons that lie inside panels. Hidden ones and those without a
        // widget are passed over, as they have no place on the screen to check.
        prmCtrls::WalkControlsPostOrder(form, [&](TControl* vControl) {
            auto* button = dynamic_cast<TButton*>(vControl);
            if (button == nullptr || !button->Visible() || button->Widget() == nullptr) return;
            ++buttons;
            // A button's own position is relative to its parent, so it is mapped to the form. Only
            // then can it be compared with the form's edges and with the other direction.
            const QPoint at = button->Widget()->mapTo(form->Widget(), QPoint(0, 0));
            // Right and Bottom are position plus size, so they lie just past the button and may
            // equal the form's width or height. QRect counts differently: its right() is one less.
            const TRect shown{at.x(), at.y(), at.x() + button->Width(), at.y() + button->Height()};
            SCOPED_TRACE(button->Name());
            EXPECT_TRUE(shown.Left >= 0 && shown.Top >= 0 && shown.Right <= whole.width() && shown.Bottom <= whole.height())
                << "inside the form's " << whole.width() << "x" << whole.height() << ": " << shown.Left << ","
                << shown.Top << "-" << shown.Right << "," << shown.Bottom;
            if (!arabic) {
                ltr[button->Name()] = shown;
            } else if (const auto found = ltr.find(button->Name()); found != ltr.end()) {
                // The distance to the right edge must equal the former distance to the left one.
                // In a form 800 wide, a button from 700 to 790 in English must lie from 10 to 100
                // in Arabic, as 800 - 100 is 700. Top and width do not change.
                EXPECT_EQ(whole.width() - shown.Right, found->second.Left) << "the mirror of left to right";
                EXPECT_EQ(shown.Top, found->second.Top);
                EXPECT_EQ(shown.Width(), found->second.Width());
            }
        });
        // Without a button the walk would check nothing and pass, so at least one must have been
        // seen.
        EXPECT_GT(buttons, 0);
        // The log-in date as wide as the visit's date, which shows whole in
        // the list's bold font (at 80 pixels it read "###"; pictured).
        TmedPatientEntryGrid& entries = form->PatientEntryGrid;
        // Fatal, since the next line reads the text of row 0.
        ASSERT_EQ(entries.RowCount(), 1);
        EXPECT_FALSE(entries.LoginDateCol->GetText(0).empty());
        EXPECT_GE(entries.LoginDateCol->Width(), entries.DateCol->Width());
        vqetest::SavePicture(form->Widget()->grab().toImage(), pictures,
                             std::string("medicals-reception") + (arabic ? "-rtl.png" : "-ltr.png"));
        form->Close();
        prmdbformtest::Drain();
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

// A reception kind's and a settling kind's properties dialogs show their
// settings pages, which read the kind's settings and, accepted, store what
// was picked on them.
TEST_F(TmedPntDialogsTest, TheReceptionAndSettlingKindsSettingsPagesReadAndStoreTheirSettings) {
    (void)LogIn();
    // The settings pages have to be registered before a properties dialog is created, because the
    // dialog collects its pages from what is registered.
    medReceptionProps::Register();
    const Integer receipt = CashReceiptKind();
    const Integer kind = NewKind<TmedPatientEntryMuniment>("PatientEntry", "استقبال العيادات",
                                                           [](TmedPatientEntryMuniment& vKind) { vKind.SetRoomSize(96); });
    auto* entries = dynamic_cast<TmedPatientEntryMuniment*>(Session->Muniments().GetMunItem(kind));
    ASSERT_NE(entries, nullptr);
    auto dialog = TvqAutoForm::CreateNew<TvqeMunPropsForm>(entries);
    TPatientEntriesMunPropsForm* page = nullptr;
    // The page is searched by its type among the dialog's pages, so its position there does not
    // matter.
    for (TCustomMunForm* shown : dialog->Pages())
        if (auto* found = dynamic_cast<TPatientEntriesMunPropsForm*>(shown)) page = found;
    ASSERT_NE(page, nullptr) << "the reception kind's page is in its dialog";
    EXPECT_EQ(page->Caption(), _("عام"));
    EXPECT_EQ(page->RoomSizeEdit.Position(), 96);
    page->ReceiptMunimentEdit.SetData(receipt);
    page->msrvBillsMunimentsEdit.SetData(kEntryBillKind);
    page->NewPatientServiceEdit.SetData(kEntryCheckup);
    // Deliberately above the upper limit: 500 is typed and 400 must be stored.
    page->RoomSizeEdit.SetPosition(500);
    page->QueRepExtEdit.SetText("تذكرة-أ5");
    // Apply writes the settings, and the dialog is destroyed before the kinds are read again. The
    // kind is then looked up anew, so the check sees what was stored and not the object the page
    // has changed.
    dialog->Apply();
    dialog.reset();
    Session->ReloadMuniments();
    const auto* saved = dynamic_cast<TmedPatientEntryMuniment*>(Session->Muniments().GetMunItem(kind));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->ReceiptMuniment(), receipt);
    EXPECT_EQ(saved->msrvBills(), kEntryBillKind);
    EXPECT_EQ(saved->NewPatientService(), kEntryCheckup);
    EXPECT_EQ(saved->RoomSize(), 400) << "the room size is kept between 5 and 400";
    EXPECT_EQ(saved->QueRepExt(), "تذكرة-أ5");

    // The settling kind's page, which the library names for "MsrvPay".
    const Integer settling = NewKind<TMedSrvPayMuniment>("MsrvPay", "تسديد خدمات العيادات",
                                                         [](TMedSrvPayMuniment& vKind) {
                                                             vKind.SetDefCur(1);
                                                             vKind.SetAccCash(900);
                                                         });
    auto payDialog = TvqAutoForm::CreateNew<TvqeMunPropsForm>(Session->Muniments().GetMunItem(settling));
    TServicesPayMunPropsForm* payPage = nullptr;
    for (TCustomMunForm* shown : payDialog->Pages())
        if (auto* found = dynamic_cast<TServicesPayMunPropsForm*>(shown)) payPage = found;
    ASSERT_NE(payPage, nullptr) << "the settling kind's page is in its dialog";
    EXPECT_EQ(payDialog->Pages().size(), 2u) << "its page and the printing page, each once";
    EXPECT_EQ(payPage->Caption(), _("حسابات"));
    EXPECT_EQ(payPage->CurrenciesEdit.Data(), 1);
    EXPECT_EQ(payPage->AccCashEdit.Data(), 900);
    // One setting is added, one is emptied and one is picked, so storing is shown for a new value
    // as well as for a 0. The currency is left alone and must survive.
    payPage->AccBrokerEdit.SetData(41);
    payPage->AccCashEdit.SetData(0);
    payPage->ReceiptMunimentEdit.SetData(receipt);
    payDialog->Apply();
    payDialog.reset();
    Session->ReloadMuniments();
    const auto* pays = dynamic_cast<TMedSrvPayMuniment*>(Session->Muniments().GetMunItem(settling));
    ASSERT_NE(pays, nullptr);
    // Currency 1 is unchanged, broker account 41 is new, the cash account went from 900 to 0, the
    // payment kind was never set, and the receipt kind is the picked one.
    EXPECT_EQ(std::to_string(pays->DefCur()) + "|" + std::to_string(pays->AccBroker()) + "|" +
                  std::to_string(pays->AccCash()) + "|" + std::to_string(pays->PayMuniment()) + "|" +
                  std::to_string(pays->ReceiptMuniment()),
              "1|41|0|0|" + std::to_string(receipt));

    // The dialog in Arabic, right to left, as the kinds' screen shows it.
    const TmpdLanguage store("Arabic");
    // Declared after the language store, so it is destroyed before it and the dialog does not
    // outlive its texts.
    auto shown = TvqAutoForm::CreateNew<TvqeMunPropsForm>(Session->Muniments().GetMunItem(kind));
    shown->Show();
    prmdbformtest::Drain();
    kvtest::ExpectLaidOut(*shown->Widget(), true);
    const kvtest::TempDir pictures;
    vqetest::SavePicture(shown->Widget()->grab().toImage(), pictures, "medicals-reception-kind-rtl.png");
}

// The reception kind's services group is offered as links, its services only
// (a book of it is no link); a link bills the service on the current visit
// in the bill card, and the screen reads again.
TEST_F(TmedPntDialogsTest, TheServiceLinksBillTheGroupsServicesOnTheCurrentVisit) {
    TmedAgent& agent = LogIn();
    // A book of services is put into the group next to a real service. It has rows in both tables,
    // as a treatment has, so only its being a book can keep it out of the links.
    Firm->Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (99, 'خدمات الأسنان', true)");
    Firm->Run("insert into \"MedServices\" (\"MdsvID\") values (99)");
    Firm->Run("update \"Services\" set \"ElmParent\" = 99 where \"ElmID\" = 100");
    // The group's number is fixed so that the kind can name it. "overriding system value" is
    // needed for that, as PostgreSQL otherwise refuses a number given for a column it always
    // generates itself.
    Firm->Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") overriding system "
              "value values (5, 'خدمات الاستقبال', 'viewMedServices', '{99,100}')");
    const Integer receipt = CashReceiptKind();
    const Integer kind = NewKind<TmedPatientEntryMuniment>("PatientEntry", "استقبال العيادات",
                                                           [receipt](TmedPatientEntryMuniment& vKind) {
                                                               vKind.SetmsrvGroup(5);
                                                               vKind.SetmsrvBills(kEntryBillKind);
                                                               vKind.SetReceiptMuniment(receipt);
                                                           });
    const Int64 entry =
        medClasses::PntLogin(agent, kind, kKhalid, kDentist, kDentalClinic, 0, Afternoon(), "", "", 0).Entry;
    Commit();
    auto* form = TprmForm::CreateAs<TPatientEntriesForm>();
    form->UpdateParams({"Muniment"}, {TValue::From<Integer>(kind)});
    form->Reload();
    std::vector<std::string> links;
    // Labels and links are written into one list in the order shown, with a prefix for their sort.
    // This way the test can ask which link stands under which heading.
    for (TControl* control : form->Links()) {
        if (const auto* label = dynamic_cast<const TTBXLabel*>(control)) links.push_back("label:" + label->Caption());
        if (const auto* link = dynamic_cast<const TToolLink*>(control)) links.push_back("link:" + link->Caption());
    }
    const auto at = std::find(links.begin(), links.end(), "label:" + _("خدمات"));
    // Fatal, because the next line reads the element after the one found.
    ASSERT_NE(at, links.end());
    EXPECT_EQ(*(at + 1), "link:فحص عام") << "the group's service, not its book";
    EXPECT_EQ(std::count(links.begin(), links.end(), "link:خدمات الأسنان"), 0);
    Integer billed = 0, patient = 0;
    // Takes what the bill card was opened with and accepts it as it stands, so service and patient
    // must have been filled in by the screen.
    vqetest::OnDialog<TmedBillsCardForm>([&](TmedBillsCardForm& vForm) {
        billed = static_cast<Integer>(vForm.ServicesEdit.Data());
        patient = static_cast<Integer>(vForm.AccEdit.Data());
        vForm.SetModalResult(mrOk);
    });
    // Only the service is passed. Patient and visit come from the current row, and Khalid's is the
    // only visit in the list.
    EXPECT_TRUE(form->BillService(kEntryCheckup));
    EXPECT_EQ(billed, kEntryCheckup);
    EXPECT_EQ(patient, kKhalid);
    // The view has one bill: service 100 for patient 32. The last column compares the bill's entry
    // with the visit in SQL and prints t when they are the same.
    EXPECT_EQ(Sql("select concat_ws('|', \"SbilService\", \"MdblPatient\", \"MdblEntry\" = " + Id(entry) +
                  ") from \"viewMedBills\""),
              "100|32|t")
        << "the bill of the visit";
}

} // namespace
