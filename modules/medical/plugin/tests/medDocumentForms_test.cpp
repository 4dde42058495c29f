// The prescription and examination document forms on a firm of the test
// PostgreSQL, opened as their seeds open them, typed and saved, then read
// back with SQL; the prescription kind's settings page; both forms pictured
// in both reading directions.

#include "modules/medical/medClassesEntries.h"
#include "modules/medical/medClassesKinds.h"
#include "modules/medical/plugin/medDocumentForms.h"
#include "modules/medical/plugin/medPntDialogs.h"
#include "modules/medical/plugin/medReceptionProps.h"
#include "modules/medical/plugin/tests/medPicturesTesting.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/session/vqeMuniments.h"
#include "core/shell/tests/vqmShownTexts.h"
#include "core/users/tests/vqUserPassTesting.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include "framework/controls/prmCtrlsToggles.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace medtest;
using prmLangs::_;

// Adds two medicines to the visit tests' firm and listens to the validator, so that a refused save
// leaves its message in Checks for the test to read.
class TmedDocumentFormsTest : public TmedVisitTest {
protected:
    void SetUp() override {
        TmedVisitTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Firm->Run("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (71, 'أموكسيسيلين 500 ملغ'), "
                  "(72, 'باراسيتامول 500 ملغ')");
        // A medicine is a material with a row here under the same id, so the materials 71 and 72
        // are inserted first.
        Firm->Run("insert into \"Medicines\" (\"MedcID\") values (71), (72)");
        // The handler keeps the message's text and answers with true. It captures this fixture, so
        // it must not outlive it: TearDown takes it off again.
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind, const std::string& vText, bool& vResponse) {
                Checks.push_back(vText);
                vResponse = true;
            });
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        // Taken off after the forms are freed, so a message raised while they close still lands in
        // Checks, and before the fixture is gone.
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        TmedVisitTest::TearDown();
    }
    // Opens a form with the parameters its seed would give. A kind or id of 0 is left out
    // altogether, not passed as 0. The number uses -1 for "not given", because lines are counted
    // from 0 and 0 is a real one.
    template <class TForm> TForm* Open(Integer vKind, Int64 vID = 0, Integer vNumber = -1) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        if (vKind != 0) params->AddValue("Muniment", TValue::From(vKind));
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        if (vNumber >= 0) params->AddValue("Number", TValue::From(vNumber));
        return vqetest::OpenForm<TForm>(params);
    }
    static bool Enabled(TWinControl& vForm, const char* vCaption) {
        bool enabled = false;
        // The caption is translated before it is compared, as the link shows the translated text.
        // A link that is not found also gives false, so a check for false means something only
        // beside one that finds the same caption enabled, as the prescription test has.
        prmCtrls::WalkControlsPostOrder(&vForm, [&](TControl* Control) {
            if (auto* link = dynamic_cast<TToolLink*>(Control); link && link->Caption() == _(vCaption))
                enabled = link->Enabled();
        });
        return enabled;
    }
    // The day by the database server's clock, which is the one the forms are expected to take, not
    // this machine's.
    std::string Today() { return Sql("select current_date::text"); }

    vqusertest::TBoxerScope Boxer;
    std::vector<std::string> Checks;
};

// A new prescription takes the server's date and the doctor and clinic its
// kind presets; without a doctor it is refused with the doctor's message
// only; saved, it has its journal and its lines; "Number" picks a line while
// browsing and is ignored while editing; the report links wait for the
// browse.
TEST_F(TmedDocumentFormsTest, APrescriptionIsPresetCheckedSavedAndItsLinePickedByNumber) {
    (void)LogIn();
    // Presets the clinic and leaves the doctor out, so that the first Post has something to
    // refuse.
    const Integer kind = NewKind<TmedPrescriptionsMuniment>(
        "medPrescription", "وصفة طبية", [](TmedPrescriptionsMuniment& vKind) { vKind.SetClinic(kDentalClinic); });
    auto* form = Open<TmedPrescriptionsForm>(kind);
    form->New();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsNew);
    // The format matches the way PostgreSQL writes a date as text in its ISO style, so the two can
    // be compared as strings.
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", form->DateEdit.AsDate()), Today()) << "the server's day";
    EXPECT_EQ(form->ClinicsEdit.Data(), kDentalClinic) << "the kind's clinic";
    EXPECT_EQ(form->DoctorsEdit.Data(), 0) << "the kind names no doctor";
    EXPECT_FALSE(Enabled(*form, "معاينة")) << "no report while editing";
    // With the patient filled in, the doctor is the one thing missing. Comparing the whole list
    // below then proves that a single message was given, and given once.
    form->PatientsEdit.SetData(kKhalid);
    form->Post();
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsNew);
    EXPECT_EQ(Checks, std::vector<std::string>{_(medPntDialogs::MsgInvalidDoctor)});
    form->DoctorsEdit.SetData(kDentist);
    TmedPrescriptionsGrid& grid = form->PrescriptionsGrid;
    // Row 0 takes medicine 71 and row 1 medicine 72, each with the text that goes with its id.
    for (Integer row = 0; row < 2; ++row) {
        grid.SetActiveRow(row);
        grid.MedicineCol->SetDataInfo(71 + row, row == 0 ? "أموكسيسيلين 500 ملغ" : "باراسيتامول 500 ملغ");
        grid.UsingCol->SetAsString(row == 0 ? "كبسولة كل ثماني ساعات" : "قرص عند الحاجة");
    }
    // The cells were filled by calls and not by typing, so the grid is marked as modified before
    // the save.
    grid.SetModified(true);
    form->NoteEdit.SetText("بعد الأكل");
    form->Post();
    prmdbformtest::Drain();
    // The last validation message is shown if the save was refused. The empty case is split off
    // because back() on an empty vector is undefined.
    ASSERT_EQ(form->DBState(), dbsBrowse) << (Checks.empty() ? "" : Checks.back());
    const Int64 id = form->ID();
    // concat_ws leaves out nulls, so an empty column shortens the line and fails the comparison.
    // The ids 32, 21 and 11 are the patient, the doctor and the clinic; the last "t" says that the
    // prescription has a journal.
    EXPECT_EQ(Sql("select concat_ws('|', \"PrscMuniment\", \"PrscAccount\", \"PrscDoctor\", \"PrscClinic\", "
                  "\"PrscDate\"::date::text, \"PrscNote\", \"PrscJournal\" is not null) from \"Prescriptions\" where "
                  "\"PrscID\" = " +
                  Id(id)),
              std::to_string(kind) + "|32|21|11|" + Today() + "|بعد الأكل|t");
    // Lines are numbered from 0 in the order of the grid's rows, so "Number" 1 below means the
    // second line, medicine 72.
    EXPECT_EQ(Sql("select string_agg(concat_ws(':', \"PctmNumber\", \"PctmElement\"), ' ' order by \"PctmNumber\") "
                  "from \"PrscItems\" where \"PctmMaster\" = " +
                  Id(id)),
              "0:71 1:72");
    EXPECT_TRUE(Enabled(*form, "معاينة"));
    form->Close();
    prmdbformtest::Drain();

    // A second form is opened on the saved id, so what it shows was read back from the database
    // and is not left over from typing.
    auto* again = Open<TmedPrescriptionsForm>(kind, id, 1);
    EXPECT_EQ(again->ID(), id);
    EXPECT_EQ(again->PrescriptionsGrid.CurRow(), 1) << "the line numbered 1 while browsing";
    again->Edit();
    prmdbformtest::Drain();
    std::shared_ptr<IMiscParams> editing = prmClasses::MakeParams();
    editing->AddValue("Number", TValue::From(Integer{0}));
    again->PrescriptionsGrid.SetCurRow(1);
    again->UpdateParams(editing);
    prmdbformtest::Drain();
    EXPECT_EQ(again->PrescriptionsGrid.CurRow(), 1) << "ignored while editing";
    (void)again->Cancel();
}

// With "جديد عند الفتح" on its kind the form opened without a document
// starts a new one with the doctor and clinic the kind's page presets; the
// kind's dialog reads and stores the four settings.
TEST_F(TmedDocumentFormsTest, TheKindsPageStoresItsSettingsAndNewOnOpeningStartsANewPrescription) {
    (void)LogIn();
    // Comes before the dialog is made, since the dialog puts its pages together from what is
    // registered by then.
    medReceptionProps::Register();
    const Integer kind = NewKind<TmedPrescriptionsMuniment>("medPrescription", "وصفات العيادة");
    auto dialog = TvqAutoForm::CreateNew<TvqeMunPropsForm>(Session->Muniments().GetMunItem(kind));
    TPrscMunPropsForm* page = nullptr;
    for (TCustomMunForm* shown : dialog->Pages())
        if (auto* found = dynamic_cast<TPrscMunPropsForm*>(shown)) page = found;
    ASSERT_NE(page, nullptr) << "the prescription kind's page is in its dialog";
    EXPECT_EQ(page->Caption(), _("عام"));
    page->DoctorsEdit.SetData(kInternist);
    page->ClinicsEdit.SetData(kInternalClinic);
    // The two switches are the printing page's of the same dialog.
    Integer switches = 0;
    // The switches are looked for by control name over all the pages, not on the prescription page
    // alone. A switch shown on two pages would bring the count above 2.
    for (TCustomMunForm* shown : dialog->Pages())
        prmCtrls::WalkControlsPostOrder(shown, [&](TControl* Control) {
            auto* check = dynamic_cast<TprmCheckBox*>(Control);
            if (check == nullptr || (check->Name() != "NewAfterOpenChk" && check->Name() != "NewAfterPostChk")) return;
            check->SetChecked(true);
            ++switches;
        });
    EXPECT_EQ(switches, 2) << "each switch shown once in the dialog";
    dialog->Apply();
    // The dialog was made on the kind's item, so it is let go before the kinds are read again. The
    // item is then fetched anew, and the settings compared are those that were stored.
    dialog.reset();
    Session->ReloadMuniments();
    const auto* saved = dynamic_cast<TmedPrescriptionsMuniment*>(Session->Muniments().GetMunItem(kind));
    ASSERT_NE(saved, nullptr);
    // The doctor 22, the clinic 12 and both switches on; to_string writes a true switch as 1.
    EXPECT_EQ(std::to_string(saved->Doctor()) + "|" + std::to_string(saved->Clinic()) + "|" +
                  std::to_string(saved->NewAfterOpen()) + "|" + std::to_string(saved->NewAfterPost()),
              "22|12|1|1");

    // Opened with a kind but no id, and New is not called: the new document has to come from the
    // setting alone.
    auto* form = Open<TmedPrescriptionsForm>(kind);
    EXPECT_EQ(form->DBState(), dbsNew) << "new on opening";
    EXPECT_EQ(form->DoctorsEdit.Data(), kInternist);
    EXPECT_EQ(form->ClinicsEdit.Data(), kInternalClinic);
    (void)form->Cancel();
}

// A new examination takes the server's date and is saved with its title and
// text; opened by its seed without a kind, its report links do nothing.
TEST_F(TmedDocumentFormsTest, AnExaminationIsSavedWithItsTitleAndTextAndHasNoReportWithoutAKind) {
    (void)LogIn();
    // Kind 0 leaves "Muniment" out of the parameters, which is how this form comes to have no
    // kind.
    auto* form = Open<TmedPreviewsForm>(0);
    form->New();
    prmdbformtest::Drain();
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", form->DateEdit.AsDate()), Today());
    form->PatientsEdit.SetData(kFatima);
    form->DoctorsEdit.SetData(kInternist);
    form->ClinicsEdit.SetData(kInternalClinic);
    form->NameEdit.SetText("معاينة الباطنية");
    form->TextEdit.SetText("ضغط الدم 120/80.\nلا حرارة.");
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << (Checks.empty() ? "" : Checks.back());
    // The text is compared inside the query, with \n in the E'' literal standing for the line
    // break typed in the form. This keeps a line break out of the joined line, which ends in "t"
    // when the texts are equal.
    EXPECT_EQ(Sql("select concat_ws('|', \"MprvAccount\", \"MprvDoctor\", \"MprvClinic\", \"MprvName\", "
                  "\"MprvDate\"::date::text, \"MprvText\" = E'ضغط الدم 120/80.\\nلا حرارة.') from \"MedPreviews\" "
                  "where \"MprvID\" = " +
                  Id(form->ID())),
              "31|22|12|معاينة الباطنية|" + Today() + "|t");
    // Cleared so that the list below holds just what the two clicks bring.
    Boxer.Boxer->Messages.clear();
    form->PreviewClick();
    form->PrintClick();
    prmdbformtest::Drain();
    EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{}) << "no kind, no report, nothing said";
}

// Both forms on a document, in Arabic right to left and English left to
// right: pictured, no message key shown.
TEST_F(TmedDocumentFormsTest, TheFormsArePicturedInBothReadingDirections) {
    TmedAgent& agent = LogIn();
    const Integer kind = NewKind<TmedPrescriptionsMuniment>("medPrescription", "وصفة طبية");
    // The visit's entry is made first, because both the examination and the prescription are
    // attached to its id.
    const Int64 entry =
        medClasses::PntLogin(agent, PlainEntryKind(), kKhalid, kDentist, kDentalClinic, 0, Afternoon(), "", "", 0)
            .Entry;
    const Int64 preview = medClasses::NewMedPreview(agent, entry, kKhalid, kDentist, kDentalClinic, Afternoon(),
                                                    "معاينة أولى", "لا شكوى");
    const Int64 prescription =
        medClasses::PntPrescriptio(agent, kind, entry, kKhalid, kDentist, kDentalClinic, Afternoon(), "", "");
    // The prescription is made without lines, so one is added directly, numbered 0 as the form
    // itself numbers its first.
    Firm->Run("insert into \"PrscItems\" (\"PctmMaster\", \"PctmNumber\", \"PctmElement\", \"PctmUsing\") values (" +
              Id(prescription) + ", 0, 71, 'كبسولة كل ثماني ساعات')");
    Commit();
    // The documents are made once, outside, and both passes open the same two; the kind's name and
    // the patient's data stay Arabic in the English pass.
    medtest::InBothDirections([&](const medtest::TPictureLook& vLook) {
        const auto look = [&](TprmDBForm& vForm, Int64 vID, const char* vName) {
            // Shows that the form stands on the document asked for. A form that opened empty would
            // otherwise still give a tidy picture.
            EXPECT_EQ(vForm.ID(), vID) << vName;
            vForm.Show();
            prmdbformtest::Drain();
            kvtest::ExpectLaidOut(*vForm.Widget(), vLook.Arabic());
            vLook(vForm, vName);
            vForm.Close();
            prmdbformtest::Drain();
        };
        look(*Open<TmedPrescriptionsForm>(kind, prescription), prescription, "prescription-form");
        look(*Open<TmedPreviewsForm>(0, preview), preview, "examination-form");
        // The forms are freed within the pass, after being closed, so that the next direction
        // starts with none left from this one.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    });
}

} // namespace
