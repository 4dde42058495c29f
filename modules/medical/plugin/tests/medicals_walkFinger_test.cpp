// A patient found by his finger, on a new firm in the client, in this
// process, with the client's finger reader on the simulated reader library
// (the local option "FPDevice" names the reader library's device, as a
// clinic's administrator sets it). The first administrator types a clinic,
// a doctor and two patients on their cards; on the patients card the link
// "تعديل البصمه" opens each patient's fingers, a finger is double-clicked
// and laid on the reader, and OK keeps what the reader read. At the
// reception the second patient lays his finger on the reader: the log-in
// dialog opens for him (not for the first patient, whose finger differs),
// the clinic and the doctor are picked, OK logs him in. psql reads back
// both fingers and the entry. Every dialog reads in the language's
// direction without a message key.
#include "modules/medical/medClasses.h"
#include "modules/medical/plugin/medPntDialogs.h"
#include "modules/medical/plugin/medReception.h"

#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/fingerprint/zkClasses.h"
#include "core/fingerprint/zkfpAPI.h"
#include "core/screens/vqeEditFinger.h"
#include "core/screens/vqeElmFingers.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrls.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmControls.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesEncoding.h"

#include "platform/toolkit/tkGraphics.h"

#include "testing/fakefp/fakefpTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

struct TMfwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

struct TMfwScreen {
    std::string Name;
    bool RightToLeft = false;
    std::vector<std::string> Keys;
    std::string Picture;
    // The column titles wider than their columns, which a user reads cut.
    std::vector<std::string> CutTitles;
};

std::vector<std::string> MfwCutTitles(TCustomForm& vForm) {
    std::vector<std::string> cut;
    prmCtrls::WalkControlsPostOrder(&vForm, [&cut](TControl* vControl) {
        auto* grid = dynamic_cast<TprmCustomGrid*>(vControl);
        if (grid == nullptr || !grid->Visible()) return;
        TFont header;
        header.Assign(grid->Font());
        header.SetStyle(header.Style() + TFontStyles{fsBold});
        TprmColumns* columns = grid->Columns();
        for (Integer i = 0; i < columns->Count(); ++i) {
            TprmCustomColumn* column = columns->Column(i);
            if (column->Visible() &&
                prmControls::GetTextExtent(column->Title(), header).cx + 4 > column->DisplayWidth())
                cut.push_back(column->Title());
        }
    });
    return cut;
}

// The bytes a finger's template holds: each patient's own.
TBytes MfwTemplate(size_t vSize, int vStep, int vStart) {
    TBytes bytes(vSize);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<int>(i) * vStep + vStart);
    return bytes;
}

// The client's reader for the test's life: the simulated library, no finger
// on it yet, the device named in the local option the start-up reads; short
// lights and beeps. Afterwards no device and the option empty again.
class TMfwReader {
public:
    TMfwReader() {
        zkfpAPI::SetLibraryFileName(KV_FAKEFP);
        fakefptest::Fake().Reset();
        fakefptest::Fake().SetInt("Fingers", 0);
        zkClasses::SetFeedbackScale(0.05);
        Option()->SetValue(cDevice);
    }
    ~TMfwReader() {
        Option()->SetValue("");
        vqClasses::FingerPrintDevices()->SetDeviceName("");
        zkClasses::SetFeedbackScale(1);
        fakefptest::Fake().Reset();
        fakefptest::Fake().SetInt("Fingers", 0);
    }
    TMfwReader(const TMfwReader&) = delete;
    TMfwReader& operator=(const TMfwReader&) = delete;

    // The finger vTemplate laid on the reader once.
    static void Lay(const TBytes& vTemplate) {
        fakefptest::Fake().SetTemplate(vTemplate.data(), static_cast<unsigned>(vTemplate.size()));
        fakefptest::Fake().SetInt("Fingers", 1);
    }

    static constexpr const char* cDevice = "ZKDLLFingerPrintDevice";

private:
    static TprmCustomOption* Option() {
        (void)vqeMain::LocalOptions();
        return prmEngines::OptionManager()->GetOption("FPDevice");
    }
};

// A mouse button event of vType at vAt on vWidget.
void MfwMouse(QWidget* vWidget, QEvent::Type vType, const QPoint& vAt) {
    QMouseEvent event(vType, QPointF(vAt), QPointF(vWidget->mapToGlobal(vAt)), Qt::LeftButton,
                      vType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vWidget, &event);
}

class TmedicalsFingerWalkTest : public ::testing::TestWithParam<TMfwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    void Look(TCustomForm& vForm, const std::string& vName) {
        TMfwScreen screen;
        screen.Name = vName;
        screen.RightToLeft = vForm.UseRightToLeftAlignment();
        screen.Keys = stpwtest::KeysShown(vForm);
        screen.CutTitles = MfwCutTitles(vForm);
        screen.Picture = stpwtest::Picture(vForm, "medicals-finger-" + vName + "-" + GetParam().Suffix);
        Screens.push_back(screen);
    }

    // Waits, the events running, until vDone holds or 20 seconds passed.
    static bool WaitFor(const std::function<bool()>& vDone) {
        QElapsedTimer waiting;
        waiting.start();
        while (!vDone() && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        return vDone();
    }

    // On the card's patient: "تعديل البصمه", finger vFinger clicked and
    // double-clicked in the fingers list, vTemplate laid on the reader in
    // the enrolment dialog, OK there once the reader's template came, OK on
    // the fingers. Whether the enrolment dialog got the template.
    bool EnrolFinger(TprmDBForm& vCard, Integer vFinger, const TBytes& vTemplate, const std::string& vName) {
        bool read = false;
        stpwtest::OnModal<TvqeElmFingersForm>("the fingers dialog", [&](TvqeElmFingersForm& Fingers) {
            stpwtest::OnModal<TvqeEditFingerForm>("the enrolment dialog", [&](TvqeEditFingerForm& Finger) {
                EXPECT_EQ(Finger.Finger, vFinger);
                TMfwReader::Lay(vTemplate);
                read = WaitFor([&Finger] { return !Finger.FMD().empty() && !Finger.Image().Empty(); });
                Look(Finger, "enrol-" + vName);
                Finger.OKBtn.Click();
            });
            TRect item;
            ASSERT_TRUE(Fingers.FingersListBox.GetItemRect(vFinger - 1, item)) << "the finger's row";
            QWidget* list = Fingers.FingersListBox.ClientWidget();
            const QPoint at((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2);
            MfwMouse(list, QEvent::MouseButtonPress, at);
            MfwMouse(list, QEvent::MouseButtonRelease, at);
            EXPECT_EQ(Fingers.Finger(), vFinger) << "the click chose the finger";
            MfwMouse(list, QEvent::MouseButtonDblClick, at);
            MfwMouse(list, QEvent::MouseButtonRelease, at);
            vqetest::WalkSettle();
            EXPECT_FALSE(Fingers.FingerImage.Picture().Empty()) << "the enrolled finger's picture";
            Look(Fingers, "fingers-" + vName);
            Fingers.OKBtn.Click();
        });
        TToolLink* link = stpwtest::ShownLink(vCard, "تعديل البصمه");
        EXPECT_NE(link, nullptr) << "the patients card's fingerprint link";
        if (link == nullptr) return false;
        link->Click();
        vqetest::WalkSettle();
        return read;
    }

    // A record named vName typed on the card vSeed opened from the menu and
    // saved; its id, 0 when it was not saved.
    static Integer TypeOnCard(TvqeMainForm& vMain, const std::string& vSeed, const std::string& vClass,
                              const std::string& vName) {
        TprmDBForm* card = stpwtest::OpenCard(vMain, vSeed, vClass);
        EXPECT_NE(card, nullptr) << vSeed;
        if (card == nullptr) return 0;
        stpwtest::NewCard(*card, vName);
        const Integer id = stpwtest::SaveCard(*card) ? static_cast<Integer>(card->ID()) : 0;
        stpwtest::CloseCard(*card);
        return id;
    }

    std::vector<TMfwScreen> Screens;
};

TEST_P(TmedicalsFingerWalkTest, AFingerEnrolledOnThePatientsCardLogsThePatientInAtTheReception) {
#ifndef KV_FAKEFP
    GTEST_SKIP() << "built without the simulated reader library";
#else
    const TMfwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const TMfwReader reader;
    const TBytes first = MfwTemplate(512, 13, 1), second = MfwTemplate(480, 5, 2);
    Integer clinic = 0, doctor = 0, sara = 0, mohammed = 0, loginFor = 0;
    bool active = false, enrolledFirst = false, enrolledSecond = false, loggedIn = false;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        ASSERT_NE(medClasses::medAgent(), nullptr) << "the medical agent opens after log-in";
        active = vqClasses::HasFingerPrintDevices() && vqClasses::FingerPrintDevices()->IsActive();
        ASSERT_TRUE(active) << "the start-up connected the reader of the local option";

        // ---- a clinic, a doctor and two patients typed on their cards
        clinic = TypeOnCard(main, "ClinicsCard", "TClinicsCardForm", "عيادة الباطنية");
        doctor = TypeOnCard(main, "DoctorsCard", "TDoctorsCardForm", "د. خالد الشهري");
        ASSERT_TRUE(clinic != 0 && doctor != 0) << "the clinic and the doctor";

        // ---- each patient's finger enrolled from his card: Sara's right index, Mohammed's left index
        TprmDBForm* patients = stpwtest::OpenCard(main, "PatientsCard", "TPatientsCardForm");
        ASSERT_NE(patients, nullptr);
        stpwtest::NewCard(*patients, "سارة بنت فهد القحطاني");
        ASSERT_TRUE(stpwtest::SaveCard(*patients)) << "the first patient";
        sara = static_cast<Integer>(patients->ID());
        enrolledFirst = EnrolFinger(*patients, 2, first, "first");
        stpwtest::NewCard(*patients, "محمد بن عبدالله العتيبي");
        ASSERT_TRUE(stpwtest::SaveCard(*patients)) << "the second patient";
        mohammed = static_cast<Integer>(patients->ID());
        enrolledSecond = EnrolFinger(*patients, 7, second, "second");
        stpwtest::CloseCard(*patients);

        // ---- the reception: Mohammed's finger on the reader logs him in
        TTBCustomItem* entry = stpwtest::KindEntry(main, "PatientEntry");
        ASSERT_NE(entry, nullptr) << "the reception kind is on the menu";
        entry->Click();
        vqetest::WalkSettle();
        auto* reception = dynamic_cast<TPatientEntriesForm*>(vqetest::WalkShown<TCustomForm>());
        ASSERT_NE(reception, nullptr) << "the reception shows";
        reception->Widget()->activateWindow();
        vqetest::WalkSettle();
        stpwtest::OnModal<TPntLoginForm>("the log-in dialog the finger opens", [&](TPntLoginForm& Login) {
            loginFor = static_cast<Integer>(Login.PatientsEdit.Data());
            stpwtest::ChooseIn(Login.ClinicsEdit, "عيادة الباطنية");
            stpwtest::ChooseIn(Login.DoctorsEdit, "د. خالد الشهري");
            EXPECT_EQ(Login.ClinicsEdit.Data(), clinic);
            EXPECT_EQ(Login.DoctorsEdit.Data(), doctor);
            vqetest::WalkSettle();
            Look(Login, "login");
            Login.OKBtn.Click();
        });
        TMfwReader::Lay(second);
        loggedIn = WaitFor([&] { return reception->CurrentPatient() == mohammed; });
        Look(*reception, "reception");
        EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{});
        reception->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    ASSERT_TRUE(active);
    EXPECT_TRUE(enrolledFirst) << "the enrolment dialog got the first finger";
    EXPECT_TRUE(enrolledSecond) << "the enrolment dialog got the second finger";
    EXPECT_EQ(loginFor, mohammed) << "the finger found its own patient";
    EXPECT_TRUE(loggedIn) << "the reception lists the patient";
    for (const TMfwScreen& screen : Screens) {
        SCOPED_TRACE(screen.Name);
        EXPECT_EQ(screen.RightToLeft, c.RightToLeft);
        EXPECT_EQ(screen.Keys, std::vector<std::string>{});
        EXPECT_EQ(screen.CutTitles, std::vector<std::string>{}) << "every column title reads whole";
        EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
    }
    EXPECT_EQ(Psql("select \"EmfElement\" || '|' || \"EmfFinger\" || '|' || \"EmfFMD\" || '|' || "
                   "(coalesce(\"EmfImage\", '') <> '') from \"ElmFingers\" order by \"EmfFinger\""),
              std::to_string(sara) + "|2|" + prmClasses::prmBase64Encode(first) + "|true\n" + std::to_string(mohammed) +
                  "|7|" + prmClasses::prmBase64Encode(second) + "|true\n")
        << "each patient's finger, its template as the reader read it, and its picture";
    EXPECT_EQ(Psql("select \"PteAccount\" || '|' || \"PteClinic\" || '|' || \"PteDoctor\" || '|' || \"PteAction\" || "
                   "'|' || (\"PteMuniment\" = (select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = "
                   "'PatientEntry')) from \"PntEntry\""),
              std::to_string(mohammed) + "|" + std::to_string(clinic) + "|" + std::to_string(doctor) + "|1|true\n")
        << "one log-in, of the patient whose finger was laid, at the clinic with the doctor";
#endif
}

INSTANTIATE_TEST_SUITE_P(Languages, TmedicalsFingerWalkTest,
                         ::testing::Values(TMfwCase{"", true, "rtl"}, TMfwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TMfwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
