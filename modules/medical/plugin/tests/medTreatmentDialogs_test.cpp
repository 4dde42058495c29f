// The doctor's dialogs of a visit on a firm of the test PostgreSQL, driven as
// a doctor drives them (typed, OK or Cancel), then read back with SQL: the
// course opened, edited and closed, a prescription with and without lines
// (a refused line leaving nothing), an examination written, edited and shown
// read-only; each pictured in both reading directions.

#include "modules/medical/medClassesEntries.h"
#include "modules/medical/medClassesKinds.h"
#include "modules/medical/plugin/medPntDialogs.h"
#include "modules/medical/plugin/medTreatmentDialogs.h"
#include "modules/medical/plugin/tests/medPicturesTesting.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "core/model/tests/vqeRecordRows.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/shell/tests/vqmShownTexts.h"
#include "core/users/tests/vqUserPassTesting.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace medtest;
using prmLangs::_;

// Adds to the visit fixture a record of the validation messages, so that a test can read what a
// dialog refused, and frees whatever forms a test left open.
class TmedTreatmentDialogsTest : public TmedVisitTest {
protected:
    void SetUp() override {
        TmedVisitTest::SetUp();
        // A fatal failure or a skip inside the base SetUp only returns from that function, so it
        // has to be asked for here before going on.
        if (HasFatalFailure() || IsSkipped()) return;
        // The handler captures this fixture, so it may not outlive it; TearDown takes it out
        // again.
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind, const std::string& vText, bool& vResponse) {
                Checks.push_back(vText);
                vResponse = true;
            });
    }
    void TearDown() override {
        // The first form is taken each time because the list shrinks as forms are freed; counting
        // an index upwards would pass over every second one.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        // Events left by the freed forms are run while the handler and the base fixture are still
        // in place.
        prmdbformtest::Drain();
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        TmedVisitTest::TearDown();
    }
    // Khalid's log-in at the dental clinic with the dentist, committed.
    Int64 Visit(TmedAgent& vAgent) {
        // Returns the number of the visit entry, which the dialogs take as the visit they belong
        // to. Once committed, the visit survives a later rollback, such as the one of the refused
        // prescription.
        const Int64 entry =
            medClasses::PntLogin(vAgent, PlainEntryKind(), kKhalid, kDentist, kDentalClinic, 0, Afternoon(), "", "", 0)
                .Entry;
        Commit();
        return entry;
    }
    // Asks the database rather than this machine's clock. The text has the form 2026-12-31, the
    // same as the "yyyy-mm-dd" the dialogs' dates are formatted with.
    std::string Today() { return Sql("select current_date::text"); }

    vqusertest::TBoxerScope Boxer;
    // Message texts, oldest first. GoogleTest builds a new fixture for each test, so the list
    // starts empty; back() is the latest message, quoted when a dialog unexpectedly wrote nothing.
    std::vector<std::string> Checks;
};

// A course's checks come in the order patient, clinic, doctor, name, date;
// an opened course keeps what was typed, an edited one shows its stored note
// and writes it back, and the close proposes the server's day and keeps its
// note apart from the course's.
TEST_F(TmedTreatmentDialogsTest, ACourseIsCheckedOpenedEditedAndClosedWithItsOwnNote) {
    TmedAgent& agent = LogIn();
    const Int64 entry = Visit(agent);
    {
        // The OK is checked once the click left the dialog's loop; the refused
        // dialog, still shown, is then cancelled.
        auto* empty = TprmForm::CreateModal<TmedOpenTreatmentForm>();
        // Empty parameters leave the dialog without patient, clinic, doctor, name or date, so that
        // a single OK meets all five checks.
        empty->UpdateParams(prmClasses::MakeParams());
        std::string shown;
        bool stayed = false;
        // Set up before ShowModal, which does not return until the dialog is closed. The inner
        // callback is likewise set up before the OK click, to meet the same dialog a second time.
        vqetest::OnDialog<TmedOpenTreatmentForm>([&](TmedOpenTreatmentForm& vForm) {
            vqetest::OnDialog<TmedOpenTreatmentForm>(
                [&](TmedOpenTreatmentForm& vAgain) {
                    for (const std::string& check : Checks)
                        shown += check + "\n";
                    // Read before the Cancel click below, which closes the dialog.
                    stayed = vAgain.Visible();
                    vAgain.CancelBtn.Click();
                },
                100);
            vForm.OKBtn.Click();
        });
        // Blocks until the inner callback has cancelled, so shown and stayed are filled only after
        // this line. The mrCancel answer also shows that the OK was not accepted.
        EXPECT_EQ(empty->ShowModal(), mrCancel);
        EXPECT_TRUE(stayed) << "the checks keep the dialog open";
        // Each search starts where the previous message was found, so a message that came too
        // early is not found. A missing one leaves the position alone, and the remaining messages
        // are still looked for.
        size_t at = 0;
        for (const char* key :
             {medPntDialogs::MsgInvalidPatient, medPntDialogs::MsgInvalidClinic, medPntDialogs::MsgInvalidDoctor,
              medTreatmentDialogs::MsgInvalidName, medPntDialogs::MsgInvalidDate}) {
            const size_t found = shown.find(_(key), at);
            EXPECT_NE(found, std::string::npos) << key << " after the one before, in: " << shown;
            if (found != std::string::npos) at = found;
        }
        // The five refusals are dropped so that what the list holds later comes from later
        // dialogs.
        Checks.clear();
    }
    // Khalid owes the check-up of 115.0000.
    (void)medClasses::WriteMedService(agent, kEntryBillKind, 0, kKhalid, kEntryCheckup, "");
    Commit();
    std::string balance, date;
    vqetest::OnDialog<TmedOpenTreatmentForm>([&](TmedOpenTreatmentForm& vForm) {
        // Debit, credit and balance in one text with four decimals: 115 owed and nothing paid
        // leaves 115, so "115.0000|0.0000|115.0000" is expected. They are read before OK closes
        // the dialog.
        balance = vqetest::MoneyText(vForm.DebitEdit.AsCurrency()) + "|" +
                  vqetest::MoneyText(vForm.CreditEdit.AsCurrency()) + "|" +
                  vqetest::MoneyText(vForm.BalanceEdit.AsCurrency());
        date = rtl::FormatDateTime("yyyy-mm-dd", vForm.DateEdit.AsDate());
        vForm.NameEdit.SetText("تقويم الأسنان العلوي");
        vForm.DocEdit.SetText("خطة 3");
        vForm.NoteEdit.SetText("جلسة كل أسبوعين");
        vForm.OKBtn.Click();
    });
    const Int64 course = medTreatmentDialogs::DoOpenTreatment(entry, kKhalid, kDentist, kDentalClinic);
    // Fatal, because every query and dialog below works on this course.
    ASSERT_GT(course, 0);
    EXPECT_EQ(balance, "115.0000|0.0000|115.0000");
    EXPECT_EQ(date, Today()) << "the server's day";
    const std::string c = Id(course);
    // The entry is compared inside the query and comes back as "t". PostgreSQL's concat_ws leaves
    // out null arguments together with their separator, so an unsaved field would shorten the text
    // and fail the comparison.
    EXPECT_EQ(Sql("select concat_ws('|', \"TrtEntry\" = " + Id(entry) +
                  ", \"TrtName\", \"TrtAccount\", \"TrtDoctor\", "
                  "\"TrtClinic\", \"TrtDoc\", \"TrtNote\") from \"Treatments\" where \"TrtID\" = " +
                  c),
              "t|تقويم الأسنان العلوي|32|21|11|خطة 3|جلسة كل أسبوعين");

    std::string shownNote;
    // The stored note is noted down before it is overwritten. DocEdit is left untouched on
    // purpose: the query below expects its old text next to the new name and note.
    vqetest::OnDialog<TmedOpenTreatmentForm>([&](TmedOpenTreatmentForm& vForm) {
        shownNote = vForm.NoteEdit.Text();
        vForm.NameEdit.SetText("تقويم الفكين");
        vForm.NoteEdit.SetText("جلسة كل شهر");
        vForm.OKBtn.Click();
    });
    // Answering the same number shows that the course was updated in place and not stored as a
    // second one.
    EXPECT_EQ(medTreatmentDialogs::DoEditTreatment(course), course);
    EXPECT_EQ(shownNote, "جلسة كل أسبوعين");
    EXPECT_EQ(
        Sql("select concat_ws('|', \"TrtName\", \"TrtDoc\", \"TrtNote\") from \"Treatments\" where \"TrtID\" = " + c),
        "تقويم الفكين|خطة 3|جلسة كل شهر");

    // Starts false, so a closing dialog that never appeared fails the test as surely as an
    // unlocked one.
    bool nameLocked = false;
    vqetest::OnDialog<TmedCloseTreatmentForm>([&](TmedCloseTreatmentForm& vForm) {
        // Name and document must both refuse typing, and the name must also be out of the tab
        // order.
        nameLocked = vForm.NameEdit.ReadOnly() && vForm.DocEdit.ReadOnly() && !vForm.NameEdit.TabStop();
        date = rtl::FormatDateTime("yyyy-mm-dd", vForm.DateEdit.AsDate());
        shownNote = vForm.NoteEdit.Text();
        vForm.NoteEdit.SetText("اكتمل العلاج");
        vForm.OKBtn.Click();
    });
    EXPECT_EQ(medTreatmentDialogs::DoCloseTreatment(course, entry), course);
    EXPECT_TRUE(nameLocked);
    EXPECT_EQ(date, Today()) << "the closing day proposed is the server's";
    EXPECT_EQ(shownNote, "") << "the closing note starts empty";
    // Reads both notes side by side: the course's own keeps its last edit while the closing text
    // goes to TrtCloseNote. The last "t" says that the visit handed to DoCloseTreatment was stored
    // as the closing one.
    EXPECT_EQ(Sql("select concat_ws('|', \"TrtNote\", \"TrtCloseNote\", \"TrtCloseDate\"::date::text, "
                  "\"TrtCloseEntry\" = " +
                  Id(entry) + ") from \"Treatments\" where \"TrtID\" = " + c),
              "جلسة كل شهر|اكتمل العلاج|" + Today() + "|t");

    vqetest::OnDialog<TmedOpenTreatmentForm>([](TmedOpenTreatmentForm& vForm) { vForm.CancelBtn.Click(); });
    EXPECT_EQ(medTreatmentDialogs::DoEditTreatment(course), 0) << "cancelled";
    // No callback waits for a dialog here, so the call has to come back by itself.
    EXPECT_EQ(medTreatmentDialogs::DoEditTreatment(987654321), 0) << "no such course, no dialog";
}

// A prescription is written with its lines, or with none when the grid
// allows it; no prescription kind writes nothing; a line the database
// refuses rolls the whole prescription back.
TEST_F(TmedTreatmentDialogsTest, APrescriptionIsWrittenWithItsLinesOrWithoutAndARefusedLineLeavesNothing) {
    Firm->Run("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (71, 'أموكسيسيلين 500 ملغ'), "
              "(72, 'باراسيتامول 500 ملغ')");
    // Both medicines carry a usage of their own. The one of 72 matters below: it must not slip
    // into a line whose usage was left empty.
    Firm->Run("insert into \"Medicines\" (\"MedcID\", \"MedcUsing\") values (71, 'كبسولة كل ثماني ساعات'), "
              "(72, 'قرص عند الحاجة')");
    TmedAgent& agent = LogIn();
    const Int64 entry = Visit(agent);
    const Integer kind = NewKind<TmedPrescriptionsMuniment>("medPrescription", "وصفة طبية");
    // Refused before any dialog: no callback is set up to close one.
    EXPECT_EQ(medTreatmentDialogs::DoPntPrescription(kEntryBillKind, entry, kKhalid, kDentist, kDentalClinic), 0)
        << "a bill kind is no prescription kind";

    // Fills two lines, the first with a usage and the second without; used for the prescription
    // that is kept and again for the one that is refused.
    const auto type = [](TPntPrescriptionsForm& vForm) {
        TmedPrescriptionsGrid& grid = vForm.PrescriptionsGrid;
        const struct {
            Integer Medicine;
            const char* Name;
            const char* Using;
        } lines[] = {{71, "أموكسيسيلين 500 ملغ", "كبسولة كل ثماني ساعات لمدة أسبوع"}, {72, "باراسيتامول 500 ملغ", ""}};
        for (Integer row = 0; row < 2; ++row) {
            // The column setters take no row and write to the active one, so the row has to be
            // chosen first; otherwise the second medicine would overwrite the first.
            grid.SetActiveRow(row);
            grid.MedicineCol->SetDataInfo(lines[row].Medicine, lines[row].Name);
            grid.UsingCol->SetAsString(lines[row].Using);
        }
        // The cells were filled by code and not by typing, so the grid is told that it holds
        // changes.
        grid.SetModified(true);
    };
    bool dateLocked = false;
    vqetest::OnDialog<TPntPrescriptionsForm>([&](TPntPrescriptionsForm& vForm) {
        dateLocked = vForm.DateEdit.ReadOnly();
        type(vForm);
        vForm.OKBtn.Click();
    });
    const Int64 prescription = medTreatmentDialogs::DoPntPrescription(kind, entry, kKhalid, kDentist, kDentalClinic);
    ASSERT_GT(prescription, 0);
    EXPECT_TRUE(dateLocked);
    EXPECT_EQ(Sql("select concat_ws('|', \"PrscAccount\", \"PrscDoctor\", \"PrscClinic\", \"PrscDate\"::date::text) "
                  "from \"Prescriptions\" where \"PrscID\" = " +
                  Id(prescription)),
              "32|21|11|" + Today());
    // Lines are numbered from 0 in grid order. The second reads "1:72" with no colon after it,
    // because concat_ws leaves out a null; a usage stored as an empty string would give "1:72:".
    // So the empty usage must be stored as null.
    EXPECT_EQ(Sql("select string_agg(concat_ws(':', \"PctmNumber\", \"PctmElement\", \"PctmUsing\"), ' ' order by "
                  "\"PctmNumber\") from \"PrscItems\" where \"PctmMaster\" = " +
                  Id(prescription)),
              "0:71:كبسولة كل ثماني ساعات لمدة أسبوع 1:72")
        << "the usage typed kept, an empty one none";

    // OK without touching the grid: a header alone is a valid prescription.
    vqetest::OnDialog<TPntPrescriptionsForm>([](TPntPrescriptionsForm& vForm) { vForm.OKBtn.Click(); });
    const Int64 bare = medTreatmentDialogs::DoPntPrescription(kind, entry, kKhalid, kDentist, kDentalClinic);
    ASSERT_GT(bare, 0) << (Checks.empty() ? "" : Checks.back());
    EXPECT_EQ(Sql("select count(*) from \"PrscItems\" where \"PctmMaster\" = " + Id(bare)), "0");

    // From here on the database refuses every prescription line, so this comes after the two
    // prescriptions that must succeed.
    Firm->Run("create function refuse_line() returns trigger as $$ begin raise exception 'سطر مرفوض'; end $$ "
              "language plpgsql");
    Firm->Run("create trigger refuse_line before insert on \"PrscItems\" for each row execute procedure refuse_line()");
    // Counted after the two good prescriptions, so that only the refused one can make a
    // difference.
    const std::string before = Sql("select count(*) from \"Prescriptions\"");
    vqetest::OnDialog<TPntPrescriptionsForm>([&](TPntPrescriptionsForm& vForm) {
        type(vForm);
        vForm.OKBtn.Click();
    });
    // The database's error must reach the caller as an exception; an answer of 0 would look the
    // same as a cancelled dialog.
    EXPECT_THROW((void)medTreatmentDialogs::DoPntPrescription(kind, entry, kKhalid, kDentist, kDentalClinic),
                 std::exception);
    EXPECT_EQ(Sql("select count(*) from \"Prescriptions\""), before) << "the header rolled back with its line";
}

// A new examination needs no title; its text is kept whole; another
// doctor's shown read-only changes nothing and answers 0; an edit writes
// back title and text.
TEST_F(TmedTreatmentDialogsTest, AnExaminationIsWrittenWithoutATitleAndAReadOnlyOneChangesNothing) {
    TmedAgent& agent = LogIn();
    const Int64 entry = Visit(agent);
    EXPECT_EQ(medTreatmentDialogs::DoNewMedPreview(0, kKhalid, kDentist, kDentalClinic), 0) << "no visit, no dialog";
    // Two lines with Arabic punctuation, so a text cut at the line break would be noticed.
    const std::string text = "ألم في الضرس 36 منذ أسبوع.\nحساسية للبارد، لا تورم.";
    // NameEdit is left alone; together with the empty Checks below this shows that a missing title
    // raises no message.
    vqetest::OnDialog<TPntMedPreviewsForm>([&](TPntMedPreviewsForm& vForm) {
        vForm.TextEdit.SetText(text);
        vForm.OKBtn.Click();
    });
    const Int64 preview = medTreatmentDialogs::DoNewMedPreview(entry, kKhalid, kDentist, kDentalClinic);
    ASSERT_GT(preview, 0) << (Checks.empty() ? "" : Checks.back());
    EXPECT_EQ(Checks, std::vector<std::string>{});
    const std::string p = Id(preview);
    // Without coalesce a null title would vanish along with its separator, giving "32|21|11"; with
    // it the leading bar stays whether the title is null or empty.
    EXPECT_EQ(Sql("select concat_ws('|', coalesce(\"MprvName\", ''), \"MprvAccount\", \"MprvDoctor\", \"MprvClinic\") "
                  "from \"MedPreviews\" where \"MprvID\" = " +
                  p),
              "|32|21|11");
    // The comparison is made by the database, so the line break inside the text counts too, and
    // the answer is a single "t".
    EXPECT_EQ(Sql("select \"MprvText\" = '" + text + "' from \"MedPreviews\" where \"MprvID\" = " + p), "t");

    bool locked = false;
    // OK is clicked rather than Cancel, so the 0 answered below comes from the read-only mode and
    // not from a cancelled dialog.
    vqetest::OnDialog<TPntMedPreviewsForm>([&](TPntMedPreviewsForm& vForm) {
        locked = vForm.NameEdit.ReadOnly() && vForm.TextEdit.ReadOnly();
        vForm.OKBtn.Click();
    });
    EXPECT_EQ(medTreatmentDialogs::DoEditMedPreview(preview, true), 0);
    EXPECT_TRUE(locked);

    vqetest::OnDialog<TPntMedPreviewsForm>([](TPntMedPreviewsForm& vForm) {
        vForm.NameEdit.SetText("معاينة الضرس 36");
        vForm.TextEdit.SetText("تسوس عميق؛ يلزم علاج عصب.");
        vForm.OKBtn.Click();
    });
    // The same dialog with the read-only flag off: OK now stores the changes and answers the
    // examination's own number.
    EXPECT_EQ(medTreatmentDialogs::DoEditMedPreview(preview, false), preview);
    EXPECT_EQ(Sql("select concat_ws('|', \"MprvName\", \"MprvText\") from \"MedPreviews\" where \"MprvID\" = " + p),
              "معاينة الضرس 36|تسوس عميق؛ يلزم علاج عصب.");
    EXPECT_EQ(medTreatmentDialogs::DoEditMedPreview(987654321, false), 0);
}

// Each dialog as a doctor opens it, in Arabic right to left and English
// left to right: pictured, no message key shown.
TEST_F(TmedTreatmentDialogsTest, TheDialogsArePicturedInBothReadingDirections) {
    TmedAgent& agent = LogIn();
    const Int64 entry = Visit(agent);
    // Course and examination are written directly through medClasses, so the dialogs have stored
    // data to show without being driven first.
    const Int64 course =
        medClasses::PntOpenTreatment(agent, entry, kKhalid, kDentist, kDentalClinic, "تقويم", Afternoon(), "", "");
    const Int64 preview = medClasses::NewMedPreview(agent, entry, kKhalid, kDentist, kDentalClinic, Afternoon(),
                                                    "معاينة أولى", "لا شكوى");
    Commit();
    const Integer kind = NewKind<TmedPrescriptionsMuniment>("medPrescription", "وصفة طبية");
    medtest::InBothDirections([&](const medtest::TPictureLook& vLook) {
        // Runs inside the open dialog: checks layout and caption, takes the picture, then ends the
        // dialog.
        const auto look = [&](TCustomForm& vForm, const char* vName) {
            kvtest::ExpectLaidOut(*vForm.Widget(), vLook.Arabic());
            kvtest::ExpectShownCaption(*vForm.Widget());
            vLook(vForm, vName);
            // Ending with mrCancel stores nothing, so the course stays open and the same course
            // and examination serve the second direction as well.
            vForm.SetModalResult(mrCancel);
        };
        // Each callback is set up just before the call that opens its dialog, because that call
        // does not return until the callback has ended it.
        vqetest::OnDialog<TmedOpenTreatmentForm>([&](TmedOpenTreatmentForm& vForm) { look(vForm, "course"); });
        (void)medTreatmentDialogs::DoEditTreatment(course);
        vqetest::OnDialog<TmedCloseTreatmentForm>([&](TmedCloseTreatmentForm& vForm) { look(vForm, "course-close"); });
        (void)medTreatmentDialogs::DoCloseTreatment(course, entry);
        vqetest::OnDialog<TPntPrescriptionsForm>([&](TPntPrescriptionsForm& vForm) { look(vForm, "prescription"); });
        (void)medTreatmentDialogs::DoPntPrescription(kind, entry, kKhalid, kDentist, kDentalClinic);
        vqetest::OnDialog<TPntMedPreviewsForm>([&](TPntMedPreviewsForm& vForm) { look(vForm, "examination"); });
        (void)medTreatmentDialogs::DoEditMedPreview(preview, true);
        // Events left by the four closed dialogs are run before the next direction begins.
        prmdbformtest::Drain();
    });
}

} // namespace
