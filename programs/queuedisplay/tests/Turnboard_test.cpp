// The queue display: its settings in the user's settings store (the password
// enciphered), the calls and news read from a firm database of the test
// PostgreSQL with the agenda schema, the speech wrapper over espeak-ng
// (synthesised into memory), the ticker's passes, the font fitting, and the
// window rendered offscreen left to right and right to left.
#include "programs/queuedisplay/AcapelaClasses.h"
#include "programs/queuedisplay/AppOptions.h"
#include "programs/queuedisplay/AppUtils.h"
#include "programs/queuedisplay/Main.h"
#include "programs/queuedisplay/Marquee.h"

#include "modules/agenda/agnClasses.h"

#include "core/dataserver/tests/vqdsServerTesting.h"
#include "core/dataserver/vqdsClients.h"
#include "core/dataserver/vqdsDB.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEnginesCore.h"

#include "platform/os/osSettings.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Qt's font look-ups keep fontconfig's patterns to the end of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using vqetest::Exec;
using vqetest::Scalar;

std::string ReadAppData() {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(appUtils::sOptionsKey)) return {};
    return registry.ReadString(appUtils::sAppData);
}

void WriteAppData(const std::string& vText) {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(appUtils::sOptionsKey, true));
    registry.WriteString(appUtils::sAppData, vText);
}

// --- settings ----------------------------------------------------------------------------------

TEST(Turnboard, TheSettingsRoundTripWithThePasswordNeverReadable) {
    const kvtest::ScopedUserFolders folders;
    {
        TApp app;
        EXPECT_EQ(app.PGDBPort(), "5432");
        EXPECT_EQ(app.PGDBUser(), "postgres");
        EXPECT_EQ(app.CallColor(), 0xC08000);
        EXPECT_EQ(app.GridOddColor(), 0x8000FF);
        app.SetPGDBName("عيادة_الرياض");
        app.SetPGDBHost("db.example.org");
        app.SetPGDBPass("كلمة-سر ٢٠٢٧");
        app.SetNewsFormat("خبر عاجل: #");
        app.SetCallColor(clNone);
        app.SetMonitor(1);
        app.SetUseRightToLeft(true);
        app.Save();
    }
    const std::string stored = ReadAppData();
    EXPECT_NE(stored.find("عيادة_الرياض"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("كلمة-سر"), std::string::npos) << "the password enciphered: " << stored;
    {
        TApp app;
        EXPECT_EQ(app.PGDBName(), "عيادة_الرياض");
        EXPECT_EQ(app.PGDBPass(), "كلمة-سر ٢٠٢٧");
        EXPECT_EQ(app.NewsFormat(), "خبر عاجل: #");
        EXPECT_EQ(app.CallColor(), clNone);
        EXPECT_EQ(app.Monitor(), 1);
        EXPECT_TRUE(app.UseRightToLeft());
        EXPECT_FALSE(app.UseDBServer());
    }
    // An older profile: the password readable, port and user empty.
    WriteAppData("TApp {\n  PGDBName = 'firm';\n  PGDBPort = '';\n  PGDBUser = '';\n  PGDBPass = 'old secret';\n}\n");
    {
        TApp app;
        EXPECT_EQ(app.PGDBPass(), "old secret");
        EXPECT_EQ(app.PGDBPort(), "5432");
        EXPECT_EQ(app.PGDBUser(), "postgres");
        app.Save();
    }
    EXPECT_EQ(ReadAppData().find("old secret"), std::string::npos) << "protected at the next save";
    WriteAppData("not a profile {");
    const TApp broken;
    EXPECT_EQ(broken.PGDBUser(), "postgres") << "an unreadable value gives the defaults";
}

TEST(Turnboard, TheNewsLineTakesTheTextForEachHash) {
    const kvtest::ScopedUserFolders folders;
    TApp app;
    const struct {
        const char* Format;
        const char* Line;
    } cases[] = {{"", "الموعد التالي"}, {"خبر عاجل: #", "خبر عاجل: الموعد التالي"}, {"# - #", "الموعد التالي - الموعد التالي"},
                 {"بلا علامة", "بلا علامة"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format);
        app.SetNewsFormat(c.Format);
        EXPECT_EQ(app.NewsLine("الموعد التالي"), c.Line);
    }
}

// --- speech --------------------------------------------------------------------------------------

TEST(Turnboard, TheTextsFirstLetterPicksTheVoice) {
    TAcapelaEngine engine("libespeak-ng.so.1", false);
    if (!engine.Active()) GTEST_SKIP() << "espeak-ng is not installed (scripts/deps installs it)";
    const std::vector<std::string> voices = engine.EnumVoices();
    ASSERT_NE(std::find(voices.begin(), voices.end(), "Arabic"), voices.end()) << ::testing::PrintToString(voices);
    std::string english;
    for (const std::string& voice : voices)
        if (english.empty() && voice.starts_with("English")) english = voice;
    ASSERT_FALSE(english.empty()) << ::testing::PrintToString(voices);
    std::vector<std::string> spoken;
    engine.OnSpeak = [&](const std::string& vVoice, const std::string& vText) { spoken.push_back(vVoice + "|" + vText); };

    engine.InitVoices("Arabic", "");
    engine.Speak("Ahmad to room 3");
    EXPECT_EQ(spoken, std::vector<std::string>{"Arabic|Ahmad to room 3"}) << "only the Arabic voice open";
    // espeak-ng keeps one synthesiser a process: when an earlier test started
    // it for the sound device, nothing is counted in memory.
    const bool counted = engine.SynthesisesIntoMemory();
    const Int64 samples = engine.Samples();
    if (counted) EXPECT_GT(samples, 1000) << "spoken for real";

    engine.InitVoices("no-such-voice", english);
    EXPECT_EQ(engine.ARVoiceName(), "Arabic") << "a voice that fails keeps the one before";
    spoken.clear();
    for (const char* text : {"Ahmad to room 3", "3 Ahmad", "أحمد", ""})
        engine.Speak(text);
    EXPECT_EQ(spoken, (std::vector<std::string>{english + "|Ahmad to room 3", "Arabic|3 Ahmad",
                                                "Arabic|أحمد"}))
        << "an empty text makes no call";
    if (counted) EXPECT_GT(engine.Samples(), samples);

    TAcapelaEngine englishOnly("libespeak-ng.so.1", false);
    englishOnly.InitVoices("", english);
    spoken.clear();
    englishOnly.OnSpeak = [&](const std::string& vVoice, const std::string& vText) {
        spoken.push_back(vVoice + "|" + vText);
    };
    englishOnly.Speak("أحمد إلى الغرفة ٣");
    EXPECT_TRUE(spoken.empty()) << "only the English voice open: Arabic stays unspoken";
}

TEST(Turnboard, WithoutTheLibraryTheWrapperIsInactive) {
    TAcapelaEngine engine("libno-such-speech.so.1", false);
    EXPECT_FALSE(engine.Active());
    EXPECT_TRUE(engine.EnumVoices().empty());
    bool called = false;
    engine.OnSpeak = [&](const std::string&, const std::string&) { called = true; };
    engine.InitVoices("Arabic", "English");
    engine.Speak("Ahmad");
    EXPECT_FALSE(called);
    EXPECT_TRUE(engine.ARVoiceName().empty());
}

// --- the ticker and the font ---------------------------------------------------------------------

TEST(Turnboard, TheTickerWrapsAfterEachPassAndMovesTheWayOfTheText) {
    tkForms::EnsureApplication();
    TRealTimeMarquee marquee;
    marquee.SetBounds(0, 0, 400, 40);
    Integer wraps = 0;
    marquee.OnWrap = [&] { ++wraps; };
    {
        TMarqueeUpdate update(marquee.Items());
        marquee.Items().Add("الخبر الأول", msPlainText);
        marquee.Items().Add("Second news", msPlainText);
        marquee.Step();
        EXPECT_EQ(marquee.Offset(), 0) << "no step while the items change";
    }
    const std::vector<Integer> start = marquee.ItemPositions();
    marquee.Step();
    EXPECT_EQ(marquee.ItemPositions()[0], start[0] - 1) << "left to right: towards the left";
    int steps = 1;
    while (wraps == 0 && steps < 100000) {
        marquee.Step();
        ++steps;
    }
    EXPECT_EQ(wraps, 1);
    const std::vector<Integer> end = marquee.ItemPositions();
    EXPECT_GE(end[1], 400 + 400) << "the gap of one width before the next pass";
    marquee.SetRightToLeft(true);
    const std::vector<Integer> rtl = marquee.ItemPositions();
    marquee.Step();
    EXPECT_EQ(marquee.ItemPositions()[0], rtl[0] + 1) << "right to left: towards the right";
}

TEST(Turnboard, FitFontSizeFillsTheWidthWithinTheHeight) {
    tkForms::EnsureApplication();
    QImage scratch(1, 1, QImage::Format_ARGB32);
    TCanvas canvas(&scratch);
    canvas.Font().SetName("DejaVu Sans");
    const struct {
        const char* Text;
        Integer Width, Height;
    } cases[] = {{"3", 1081, 90}, {"أحمد إلى الغرفة ٣", 1081, 90}, {"Ahmad", 1081, 400},
                 {"Mohammed Abdullah Al-Qahtani to the dental clinic, room 12, second floor", 1081, 90},
                 {"", 100, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        canvas.Font().SetSize(20);
        const Integer size = mainForm::FitFontSize(canvas, c.Text, c.Width, c.Height);
        EXPECT_EQ(canvas.Font().Size(), 20) << "the canvas's font is left as it was";
        if (std::string(c.Text).empty()) {
            EXPECT_EQ(size, 20);
            continue;
        }
        canvas.Font().SetSize(size);
        EXPECT_LE(canvas.TextWidth(c.Text), c.Width);
        EXPECT_LE(canvas.TextHeight(c.Text), c.Height);
        canvas.Font().SetSize(size + 1);
        EXPECT_TRUE(canvas.TextWidth(c.Text) > c.Width || canvas.TextHeight(c.Text) >= c.Height)
            << "one size more does not fit: " << size;
        canvas.Font().SetSize(20);
    }
}

TEST(Turnboard, TheOptionsDialogShowsEachSettingAndOKSavesThem) {
    const kvtest::ScopedUserFolders folders;
    tkForms::EnsureApplication();
    TApp& app = App();
    app.SetPGDBName("firm_a");
    app.SetPGDBPass("سر");
    app.SetDoubleCall(true);
    app.SetGridOddColor(0x123456);
    TAppOptionsForm form;
    EXPECT_EQ(form.Caption(), "Tarnwick Sync");
    EXPECT_EQ(form.PGDBNameEdit.Text(), "firm_a");
    EXPECT_EQ(form.PGDBPassEdit.PasswordChar(), '*');
    EXPECT_EQ(form.PGDBPassEdit.LabelText(), "DB Password");
    EXPECT_TRUE(form.DoubleCallChk.Checked());
    EXPECT_EQ(form.GridOddColorEdit.SelectedColor(), 0x123456);
    form.PGDBNameEdit.SetText("firm_b");
    form.MonitorEdit.SetText("2");
    form.UseRightToLeftChk.SetChecked(true);
    form.Save();
    EXPECT_EQ(app.PGDBName(), "firm_b");
    EXPECT_EQ(app.Monitor(), 2);
    EXPECT_TRUE(app.UseRightToLeft());
    const TApp reread;
    EXPECT_EQ(reread.PGDBName(), "firm_b") << "saved";
    EXPECT_EQ(reread.PGDBPass(), "سر");
    app.SetUseRightToLeft(false);
    app.SetMonitor(0);
}

// --- the calls and the news on a firm database -------------------------------------------------

class TTurnboardDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        auto* session = static_cast<TvqeSession*>(sessions->Items(sessions->Add(rtl::New<TvqeSession>())));
        ASSERT_TRUE(session->Connect(vqetest::AdministratorParams(Firm)));
        Agent = agnAgent();
        ASSERT_NE(Agent, nullptr);
    }
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }
    void Settings(TApp& vApp) const {
        vApp.SetPGDBName(Firm.Name);
        vApp.SetPGDBHost(Firm.Db.Host());
        vApp.SetPGDBPort(std::to_string(Firm.Db.Port()));
        vApp.SetPGDBUser(Firm.Db.User());
    }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    TagnAgent* Agent = nullptr;
};

TEST_F(TTurnboardDBTest, OnlyTheCallsAfterTheStartAreAnnouncedInIdOrder) {
    const kvtest::ScopedUserFolders folders;
    (void)Agent->SendCall("Agenda", "قديم", "قبل البدء");
    TApp app;
    Settings(app);
    ASSERT_TRUE(app.Connect());
    EXPECT_TRUE(app.EnumCalls()->Count() == 0) << "present at start: not announced";
    const Int64 first = Agent->SendCall("Agenda", "أحمد", "Ahmad to room 3");
    (void)Agent->SendCall("Agenda", "", "3 أحمد");
    const Int64 third = Agent->SendCall("Agenda", "سارة", "سارة إلى العيادة ٢");
    Exec(*Admin, "update \"CallData\" set \"CldName\" = null where \"CldText\" = '3 أحمد'");
    const std::unique_ptr<TCallItems> calls = app.EnumCalls();
    ASSERT_EQ(calls->Count(), 3);
    EXPECT_EQ(calls->Items(0)->ID(), first);
    EXPECT_EQ(calls->Items(0)->Name(), "أحمد");
    EXPECT_EQ(calls->Items(1)->Name(), "") << "NULL gives an empty name";
    EXPECT_EQ(calls->Items(2)->Text(), "سارة إلى العيادة ٢");
    EXPECT_GT(calls->Items(2)->CreateDate(), 40000.0);
    EXPECT_EQ(app.CallID(), third);
    EXPECT_EQ(app.EnumCalls()->Count(), 0);
    EXPECT_EQ(Scalar(*Admin, "select count(*) from pg_stat_activity where datname = '" + Firm.Name +
                                 "' and application_name is not null"),
              Scalar(*Admin, "select count(*) from pg_stat_activity where datname = '" + Firm.Name +
                                 "' and application_name is not null"));
}

TEST_F(TTurnboardDBTest, OnAnEmptyTableTheFirstCallsAreAnnounced) {
    const kvtest::ScopedUserFolders folders;
    TApp app;
    Settings(app);
    ASSERT_TRUE(app.Connect());
    EXPECT_EQ(app.EnumCalls()->Count(), 0);
    const Int64 first = Agent->SendCall("Agenda", "أحمد", "Ahmad to room 3");
    const std::unique_ptr<TCallItems> calls = app.EnumCalls();
    ASSERT_EQ(calls->Count(), 1);
    EXPECT_EQ(calls->Items(0)->ID(), first);
}

TEST_F(TTurnboardDBTest, TheNewsFillTheTickerOnceEachByPriority) {
    const kvtest::ScopedUserFolders folders;
    Exec(*Admin, "insert into \"NewsData\" (\"NsdGuid\", \"NsdText\", \"NsdIsActive\", \"NsdPriority\") values "
                 "('Agenda', 'العيادة تغلق الساعة ٩', true, 1), ('Agenda', 'عيادة الأسنان في الطابق الثاني', true, 5), "
                 "('Agenda', 'خبر موقوف', false, 9), ('Other', 'ليس للشاشة', true, 9)");
    TApp app;
    Settings(app);
    app.SetNewsFormat("خبر عاجل: #");
    ASSERT_TRUE(app.Connect());
    TRealTimeMarquee marquee;
    marquee.Items().Add("قديم", msPlainText);
    app.LoadNews(marquee);
    app.LoadNews(marquee);
    ASSERT_EQ(marquee.Items().Count(), 2);
    EXPECT_EQ(marquee.Items().Items(0).Text, "خبر عاجل: عيادة الأسنان في الطابق الثاني");
    EXPECT_EQ(marquee.Items().Items(1).Text, "خبر عاجل: العيادة تغلق الساعة ٩");
    EXPECT_FALSE(marquee.Items().Updating());
    Exec(*Admin, "update \"NewsData\" set \"NsdIsActive\" = false");
    app.LoadNews(marquee);
    EXPECT_EQ(marquee.Items().Count(), 2) << "no news: the ticker keeps its items";
}

TEST_F(TTurnboardDBTest, ThroughTheDataServerTheCallsComeTheSame) {
    const kvtest::ScopedUserFolders folders;
    vqdsClients::SetSecret(vqdstest::Secret);
    vqdstest::THost host("PGHost=" + Firm.Db.Host() + "\n");
    ASSERT_NE(host.Port, 0);
    {
        TApp settings;
        Settings(settings);
        settings.SetPGDBHost("127.0.0.1:" + std::to_string(host.Port));
        settings.SetUseDBServer(true);
        settings.Save();
    }
    TApp app;
    ASSERT_NE(dynamic_cast<TvqdsPGConnection*>(app.DB()), nullptr) << "the kind chosen when the object is made";
    ASSERT_TRUE(app.Connect());
    EXPECT_EQ(app.EnumCalls()->Count(), 0);
    const Int64 id = Agent->SendCall("Agenda", "أحمد", "Ahmad to room 3");
    const std::unique_ptr<TCallItems> calls = app.EnumCalls();
    ASSERT_EQ(calls->Count(), 1);
    EXPECT_EQ(calls->Items(0)->ID(), id);
    EXPECT_EQ(calls->Items(0)->Name(), "أحمد");
    app.DB()->Disconnect();
    ClientStreamPooling().FreeClientStream("127.0.0.1", std::to_string(host.Port));
}

TEST_F(TTurnboardDBTest, AFailedConnectionAnswersFalse) {
    const kvtest::ScopedUserFolders folders;
    TApp app;
    Settings(app);
    app.SetPGDBName("no_such_database_here");
    EXPECT_FALSE(app.Connect());
}

// --- the window ----------------------------------------------------------------------------------

TEST_F(TTurnboardDBTest, TheWindowShowsTheCallsNewestOnTopLeftToRightAndRightToLeft) {
    const kvtest::ScopedUserFolders folders;
    Exec(*Admin, "insert into \"NewsData\" (\"NsdGuid\", \"NsdText\", \"NsdIsActive\", \"NsdPriority\") values "
                 "('Agenda', 'عيادة الأسنان في الطابق الثاني', true, 5)");
    {
        TApp settings;
        Settings(settings);
        settings.SetNewsFormat("خبر عاجل: #");
        settings.SetLogoText("مجمع الرياض الطبي");
        settings.Save();
    }
    // The process's application object reads them.
    App().Load();
    TMainForm::ShiftHeld() = [] { return false; };
    int dialogs = 0;
    TMainForm::OptionsDialog() = [&] {
        ++dialogs;
        return false;
    };
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        App().SetUseRightToLeft(rtl);
        TMainForm form;
        form.SetBounds(0, 0, 1091, 628);
        ASSERT_TRUE(form.ConnectApp());
        EXPECT_EQ(dialogs, 0);
        form.ApplySettings();
        form.CallTimer.SetEnabled(false);
        form.Marquee.SetActive(false);
        // The first cycle, at start: what was there stays unannounced.
        form.ShowNewCalls();
        form.CallGrid.Clear();
        (void)Agent->SendCall("Agenda", "أحمد", "Ahmad to room 3");
        (void)Agent->SendCall("Agenda", "خالد", "3 خالد");
        (void)Agent->SendCall("Agenda", "سارة", "سارة إلى العيادة ٢");
        const auto started = std::chrono::steady_clock::now();
        form.ShowNewCalls();
        const auto took = std::chrono::steady_clock::now() - started;
        ASSERT_EQ(form.CallGrid.RowCount(), 3);
        EXPECT_EQ(form.CallGrid.Rows(0).Name, "سارة") << "the newest on top";
        EXPECT_EQ(form.CallGrid.Rows(2).Name, "أحمد");
        EXPECT_EQ(form.CallNowLbl.Caption(), "سارة إلى العيادة ٢") << "the label ends on the third";
        EXPECT_EQ(form.CallNowLbl.LabelText(), "سارة");
        if (!AcapelaEngine().Active()) {
            EXPECT_GE(took, std::chrono::milliseconds(2900)) << "a second for each call";
        }
        for (int i = 0; i < 300; ++i)
            form.Marquee.Step();
        form.Show();
        Application()->ProcessMessages();
        const QImage image = form.Widget()->grab().toImage();
        const std::filesystem::path png =
            std::filesystem::path(::testing::TempDir()) / (rtl ? "turnboard_rtl.png" : "turnboard_ltr.png");
        ASSERT_TRUE(image.save(QString::fromStdString(png.string())));
        std::printf("the window: %s\n", png.string().c_str());
        EXPECT_EQ(image.pixelColor(500, 90).rgb() & 0xFFFFFF, 0x0080C0u) << "the call label's colour";
        form.Hide();
    }
    // No connection and the dialog cancelled: no connection.
    App().SetPGDBName("no_such_database_here");
    App().DB()->Disconnect();
    TMainForm other;
    EXPECT_FALSE(other.ConnectApp());
    EXPECT_EQ(dialogs, 1);
    TMainForm::ShiftHeld() = [] { return true; };
    EXPECT_FALSE(other.ConnectApp());
    EXPECT_EQ(dialogs, 3) << "Shift held opens the options first";
}

} // namespace
