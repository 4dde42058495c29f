// The client's start-up: the application-initialise hook, the connection of
// the command line, RunVQE with the main seed and the main window, and the
// connection dialog; windows offscreen.
#include "core/session/vqeMain.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeUserHome.h"
#include "core/users/tests/vqUserPassTesting.h"

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesInit.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkAppInit.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

// Saves a picture where the test's own folder is, and also into
// $KV_PNG_DIR when that is set (for looking at it).
void SavePicture(const QImage& vImage, const kvtest::TempDir& vDir, const std::string& vName) {
    ASSERT_FALSE(vImage.isNull());
    EXPECT_TRUE(vImage.save(QString::fromStdString(vDir.File(vName))));
    if (const char* keep = std::getenv("KV_PNG_DIR")) vImage.save(QString::fromStdString(std::string(keep) + "/" + vName));
}

using vqusertest::TRecordingBoxer;

// A module whose agent brings a sales menu.
class TSalesAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    std::string ClassName() const override { return "TSalesAgent"; }
    static Integer Priority() { return 25; }
    static void InitSeeds(TSeedItems* vSeeds) {
        TSeedItem::Create<TSubMenuSeed>(vSeeds, "Sales", "المبيعات", "", TSeedOptions{});
        TSeedItem* invoice = TSeedItem::Create<TProcSeed>(vSeeds, "SalesInvoice", TExecuteProc{});
        invoice->SetCaption("فاتورة مبيعات");
        invoice->SetParent("Sales");
        TSeedItem::Create<TSubMenuSeed>(vSeeds, "Stock", "المخازن", "", TSeedOptions{});
        TSeedItem* transfer = TSeedItem::Create<TProcSeed>(vSeeds, "StockTransfer", TExecuteProc{});
        transfer->SetCaption("تحويل بين المخازن");
        transfer->SetParent("Stock");
    }
};

class TvqeMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        vqetest::LoadPluginsBesideTheProgram();
        ClearTerminated();
    }
    // An earlier start-up of this process ended the application's loop,
    // which the next start would take as asked again: one empty turn of
    // the loop clears that, as a fresh process has it.
    static void ClearTerminated() {
        if (Application()->Terminated()) {
            QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
            Application()->Run();
        }
    }
    void TearDown() override {
        // Windows and sessions go before their database does.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmEngines::Core()->Sessions()->Clear();
        // The test's "Connect" seed holds this fixture: it goes with it.
        if (TSeedItem* seed = prmEngines::SeedList()->Find("Connect")) prmEngines::SeedList()->Remove(seed);
        kvcSQL::ReconnectProc = nullptr;
        vqeSessions::AgentClasses().Clear();
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        prmEngines::RecentItems()->Clear();
    }
    void MakeFirm() {
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
    }
    std::shared_ptr<IMiscParams> Params() const { return vqetest::AdministratorParams(Firm); }
    // A log-in seed "Connect" that connects the session it is given, unless Cancel.
    void AddConnectSeed(bool Cancel) {
        TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), "Connect",
                                     [this, Cancel](TSeedItem*, const std::shared_ptr<IMiscParams>& Bag) {
                                         GotSeeds = prmClasses::ParamAsObject(Bag->ItemOfName("Seeds")) != nullptr;
                                         auto* session = dynamic_cast<TvqeSession*>(
                                             prmClasses::ParamAsObject(Bag->ItemOfName("Session")));
                                         if (session != nullptr && !Cancel) (void)session->Connect(Params());
                                     });
    }
    // Calls Check on the loop every 20 ms until it answers true (or 10 s passed).
    static void WhenReady(const std::function<bool()>& Check) {
        auto* timer = new QTimer(qApp);
        auto started = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, Check, started] {
            if (Check() || ++*started > 500) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(20);
    }
    static TvqeSession* CoreSession() { return vqeSession(); }

    std::shared_ptr<TRecordingBoxer> Boxer = std::make_shared<TRecordingBoxer>();
    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    bool GotSeeds = false;
    // The local options and secret key of each start-up are the test's own.
    kvtest::ScopedUserFolders User;
    const kvtest::TempDir& Dir = User.Dir;
};

TEST_F(TvqeMainTest, TheApplicationsInitialisationRunsTheHooksInTheirOrder) {
    std::vector<std::string> calls;
    const std::function<void()> saved = prmEngines::InitAppProc();
    prmEngines::InitAppProc() = [&calls, saved] {
        calls.push_back("program");
        if (saved) saved(); // the core's step: nothing while AppID is 0
    };
    prmEngines::Core()->SetAppID(0);
    tkForms::InitializeApplication();
    prmEngines::InitAppProc() = saved;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(prmEngines::Core()->Sessions()->Count(), 0) << "no session while the program has no AppID";
    EXPECT_EQ(prmEngines::SeedList()->Find("Main"), nullptr);
}

TEST_F(TvqeMainTest, TheEncipheredConnectionOfTheCommandLineJoinsIt) {
    const std::string lines = "DBHost=db.example.test\nDBName=شركة_التجربة\nDBPassword=سر-9007199254740993\n";
    prmEngines::CMDParams()->Add("vqeConnection=" + prmClasses::prmTextEncrypt(lines));
    vqeMain::LoadCMDConnection();
    EXPECT_EQ(prmEngines::CMDParams()->Values("DBHost"), "db.example.test");
    EXPECT_EQ(prmEngines::CMDParams()->Values("DBName"), "شركة_التجربة");
    EXPECT_EQ(prmEngines::CMDParams()->Values("DBPassword"), "سر-9007199254740993");
}

TEST_F(TvqeMainTest, TheConnectionFileIsReadOnlyWhenPrivateAndThenRemoved) {
    struct TCase {
        mode_t Mode;
        bool Accepted;
    };
    const TCase cases[] = {{0644, false}, {0600, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        const std::string path = Dir.File("connection-" + std::to_string(c.Mode));
        std::ofstream(path) << prmClasses::prmTextEncrypt("DBPort=" + std::to_string(5000 + c.Mode) + "\n");
        ::chmod(path.c_str(), c.Mode);
        prmEngines::CMDParams()->Clear();
        prmEngines::CMDParams()->Add("vqeConnection=@" + path);
        if (c.Accepted) {
            vqeMain::LoadCMDConnection();
            EXPECT_EQ(prmEngines::CMDParams()->Values("DBPort"), std::to_string(5000 + c.Mode));
            EXPECT_FALSE(std::filesystem::exists(path)) << "read once, then gone";
            EXPECT_EQ(prmEngines::CMDParams()->IndexOfName("vqeConnection"), -1) << "and no longer named";
            EXPECT_NO_THROW(vqeMain::LoadCMDConnection()) << "a second start does not look for it";
        } else {
            EXPECT_THROW(vqeMain::LoadCMDConnection(), Exception);
            EXPECT_EQ(prmEngines::CMDParams()->Values("DBPort"), "");
            EXPECT_TRUE(std::filesystem::exists(path)) << "a refused file is left alone";
        }
    }
}

TEST_F(TvqeMainTest, WithoutAConnectSeedTheStartUpShowsAnErrorAndEnds) {
    TvqeAppInfo info{"Velqor ERP", "{6C7F3B5E-0D4B-4C6B-9E0A-2B1C9F4D7A11}", 7, "logo.png"};
    EXPECT_EQ(RunVQE(info), 1) << "a client that cannot start says so in its exit code";
    ASSERT_EQ(Boxer->Messages.size(), 1u);
    EXPECT_EQ(Boxer->Messages[0], vqeMain::sNoConnectSeed);
    EXPECT_EQ(Application()->MainForm(), nullptr);
    EXPECT_TRUE(Application()->Terminated());
}

TEST_F(TvqeMainTest, AStartUpStepThatRaisesIsShownAndEndsWithAFailure) {
    // A connection file others may read is refused by the start-up.
    const std::string path = Dir.File("connection");
    std::ofstream(path) << prmClasses::prmTextEncrypt("DBPort=5433\n");
    ::chmod(path.c_str(), 0644);
    prmEngines::CMDParams()->Add("vqeConnection=@" + path);
    const int code = RunVQE({"Velqor ERP", "{6C7F3B5E-0D4B-4C6B-9E0A-2B1C9F4D7A11}", 7, "logo.png"});
    prmEngines::CMDParams()->Delete(prmEngines::CMDParams()->IndexOfName("vqeConnection"));
    EXPECT_EQ(code, 1);
    ASSERT_EQ(Boxer->Messages.size(), 1u);
    EXPECT_NE(Boxer->Messages[0].find(path), std::string::npos) << Boxer->Messages[0];
    EXPECT_EQ(Application()->MainForm(), nullptr);
}

TEST_F(TvqeMainTest, ACancelledLogInLeavesNoMainWindow) {
    KV_REQUIRE_PG();
    MakeFirm();
    AddConnectSeed(true);
    EXPECT_EQ(RunVQE({"Velqor ERP", "{6C7F3B5E-0D4B-4C6B-9E0A-2B1C9F4D7A11}", 7, "logo.png"}), 0)
        << "a cancelled log-in is no failure";
    EXPECT_TRUE(GotSeeds);
    EXPECT_EQ(Application()->MainForm(), nullptr);
    ASSERT_NE(CoreSession(), nullptr);
    EXPECT_FALSE(CoreSession()->Connected());
    EXPECT_TRUE(Boxer->Messages.empty());
}

// The recent connections as the next start reads them from the options file.
std::unique_ptr<TprmRecentItems> StoredRecents(const std::string& vFile) {
    auto recents = rtl::New<TprmRecentItems>();
    recents->SetAsString(vqetest::StoredRecentsText(vFile));
    return recents;
}

TEST_F(TvqeMainTest, ALogInPutsItsConnectionFirstInTheLocalOptionsAndTheNextStartReadsThemBack) {
    KV_REQUIRE_PG();
    MakeFirm();
    const std::string password = "Db-Pa$$-9007199254740993";
    TSeedItem::Create<TProcSeed>(
        prmEngines::SeedList(), "Connect", [this, password](TSeedItem*, const std::shared_ptr<IMiscParams>& Bag) {
            auto* session = dynamic_cast<TvqeSession*>(prmClasses::ParamAsObject(Bag->ItemOfName("Session")));
            std::shared_ptr<IMiscParams> params = Params();
            params->AddValue("DBPassword", TValue::From(password));
            if (session != nullptr) (void)session->Connect(params);
        });
    // A connection of an earlier run, already in the list.
    (void)prmEngines::RecentItems()->MakeRecent("شركة_الأمل", "db.example.test", "5433", "u", "older-pass", "علي", "",
                                                false, false, false, false);
    const std::string file = vqeMain::LocalOptions()->FileName();
    bool connected = false;
    const auto closeMainWindow = [&] {
        TCustomForm* form = Application()->MainForm();
        if (form == nullptr) return false;
        connected = CoreSession() != nullptr && CoreSession()->Connected();
        form->Close();
        return true;
    };
    WhenReady(closeMainWindow);
    EXPECT_EQ(RunVQE({"Velqor ERP", "{6C7F3B5E-0D4B-4C6B-9E0A-2B1C9F4D7A11}", 7, "logo.png"}), 0);
    Application()->ProcessMessages();
    ASSERT_TRUE(connected);
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string text = vqetest::ReadFile(file);
    for (const std::string& secret : {password, std::string("older-pass"), Firm.Name})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;

    const std::unique_ptr<TprmRecentItems> stored = StoredRecents(file);
    ASSERT_EQ(stored->Count(), 2);
    EXPECT_EQ(stored->Items(0)->Data(), Firm.Name);
    EXPECT_EQ(stored->Items(0)->LoginUser(), vqetest::sAdminName);
    EXPECT_EQ(stored->Items(0)->Pass(), password);
    EXPECT_EQ(stored->Items(1)->DisplayName(), "شركة_الأمل@db.example.test:5433");
    EXPECT_EQ(stored->Items(1)->Pass(), "older-pass");

    // A fresh read of the local options brings the same list back, in order.
    prmEngines::RecentItems()->Clear();
    prmEngines::OptionManager()->LoadGroup("LocalGroup");
    ASSERT_EQ(prmEngines::RecentItems()->Count(), 2);
    EXPECT_EQ(prmEngines::RecentItems()->Items(0)->Data(), Firm.Name);
    EXPECT_EQ(prmEngines::RecentItems()->Items(1)->Data(), "شركة_الأمل");
    EXPECT_EQ(prmEngines::RecentItems()->OnChange, nullptr) << "the client is gone: no more saves";

    // A log-in with the launcher's connection record is not remembered: the stored list stays as it was.
    prmEngines::CMDParams()->Add("ConnectionFile=/nonexistent/record");
    connected = false;
    ClearTerminated();
    WhenReady(closeMainWindow);
    EXPECT_EQ(RunVQE({"Velqor ERP", "{6C7F3B5E-0D4B-4C6B-9E0A-2B1C9F4D7A11}", 7, "logo.png"}), 0);
    Application()->ProcessMessages();
    prmEngines::CMDParams()->Delete(prmEngines::CMDParams()->IndexOfName("ConnectionFile"));
    EXPECT_TRUE(connected);
    EXPECT_EQ(vqetest::ReadFile(file), text);
}

class TvqeMainWindowTest : public TvqeMainTest, public ::testing::WithParamInterface<TBiDiMode> {};

TEST_P(TvqeMainWindowTest, TheStartUpOpensTheMainWindowWithTheSessionsMenusAndClosingItLogsOut) {
    KV_REQUIRE_PG();
    MakeFirm();
    vqeSessions::AgentClasses().Clear();
    RegisterAgents<TSalesAgent>("TSalesAgent");
    AddConnectSeed(false);
    Application()->SetBiDiMode(GetParam());
    std::vector<std::string> entries;
    std::string caption;
    WhenReady([&] {
        auto* form = dynamic_cast<TvqeMainForm*>(Application()->MainForm());
        if (form == nullptr || form->MenuBar()->Items().Count() == 0) return false;
        for (Integer i = 0; i < form->MenuBar()->Items().Count(); ++i)
            entries.push_back(form->MenuBar()->Items().Items(i)->Name());
        caption = form->Caption();
        form->SetBounds(0, 0, 760, 300);
        SavePicture(form->Grab(), Dir, GetParam() == bdRightToLeft ? "erp-main-rtl.png" : "erp-main-ltr.png");
        form->Close();
        return true;
    });
    EXPECT_EQ(RunVQE({"Velqor ERP", "{6C7F3B5E-0D4B-4C6B-9E0A-2B1C9F4D7A11}", 7, "logo.png"}), 0);
    EXPECT_TRUE(GotSeeds);
    TvqeSession* session = CoreSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, ".");
    EXPECT_EQ(rtl::FormatSettings().ThousandSeparator, ",");
    EXPECT_EQ(Application()->Font().Name(), "Rubik Medium");
    EXPECT_EQ(prmEngines::Core()->AppID(), 7);
    TSeedItem* mainSeed = prmEngines::SeedList()->Find("Main");
    ASSERT_NE(mainSeed, nullptr);
    EXPECT_TRUE(mainSeed->Options().Contains(doMain));
    EXPECT_EQ(mainSeed->SecurityLevel(), slNone);
    ASSERT_NE(prmEngines::SeedList()->Find("SalesInvoice"), nullptr);
    EXPECT_EQ(prmEngines::SeedList()->Find("SalesInvoice")->ModuleName(), "SalesAgent");
    EXPECT_NE(std::find(entries.begin(), entries.end(), "_SalesMnu"), entries.end()) << ::testing::PrintToString(entries);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "_StockMnu"), entries.end());
    EXPECT_NE(caption.find("Manager"), std::string::npos) << caption;
    ASSERT_TRUE(session->Connected());
    EXPECT_EQ(session->Agents().Count(), 1);
    // The closed main window goes once its close event is over, and with it the session's log-in.
    EXPECT_EQ(Application()->MainForm(), nullptr);
    Application()->ProcessMessages();
    EXPECT_EQ(CoreSession(), nullptr);
    EXPECT_EQ(Scalar(*Admin, "select count(*) from \"Sessions\" where \"SesOutDate\" is null"), "0");
    EXPECT_EQ(Scalar(*Admin, "select count(*) from \"Registry\" where \"RegName\" = 'ShortCuts'"), "1");
}

INSTANTIATE_TEST_SUITE_P(Directions, TvqeMainWindowTest, ::testing::Values(bdLeftToRight, bdRightToLeft));

TEST_F(TvqeMainTest, KVScreenshotNamesTheFileOfTheMainWindowsOwnPicture) {
    KV_REQUIRE_PG();
    MakeFirm();
    AddConnectSeed(false);
    Application()->SetBiDiMode(bdRightToLeft);
    const std::string shot = Dir.File("main-window.png");
    ::setenv(vqeMain::sScreenshotVariable, shot.c_str(), 1);
    QSize size;
    WhenReady([&] {
        auto* form = dynamic_cast<TvqeMainForm*>(Application()->MainForm());
        if (form == nullptr || !std::filesystem::exists(shot)) return false;
        size = form->Widget()->size();
        form->Close();
        return true;
    });
    EXPECT_EQ(RunVQE({"Velqor ERP", "{6C7F3B5E-0D4B-4C6B-9E0A-2B1C9F4D7A11}", 7, "logo.png"}), 0);
    ::unsetenv(vqeMain::sScreenshotVariable);
    // The closed window and the session's log-out go once its close event is over.
    Application()->ProcessMessages();
    EXPECT_EQ(CoreSession(), nullptr);
    const QImage picture(QString::fromStdString(shot));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), size) << "the window itself, not the screen";
    SavePicture(picture, Dir, "erp-main-screenshot.png");
}

class TvqeConnectionDialogTest : public TvqeMainTest, public ::testing::WithParamInterface<TBiDiMode> {};

TEST_P(TvqeConnectionDialogTest, OKWritesTheEditedValuesAndCancelKeepsTheBag) {
    Application()->SetBiDiMode(GetParam());
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("DBName", TValue::From(std::string("شركة_الأمل")));
    params->AddValue("DBHost", TValue::From(std::string("db.example.test")));
    params->AddValue("DBPort", TValue::From(std::string("5432")));
    params->AddValue("DBUserName", TValue::From(std::string("postgres")));
    params->AddValue("DBPassword", TValue::From(std::string("سر")));
    const auto dialog = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<TvqeConnectionParamsForm*>(TCustomForm::FormOfWidget(widget));
                form != nullptr && widget->isVisible())
                return form;
        return static_cast<TvqeConnectionParamsForm*>(nullptr);
    };
    bool masked = false;
    WhenReady([&] {
        TvqeConnectionParamsForm* form = dialog();
        if (form == nullptr) return false;
        masked = form->Edit("DBPassword")->PasswordChar() != '\0';
        SavePicture(form->Grab(), Dir, GetParam() == bdRightToLeft ? "erp-dbparams-rtl.png" : "erp-dbparams-ltr.png");
        form->Edit("DBHost")->SetText("10.0.0.7");
        form->Edit("DBPassword")->SetText("كلمة-جديدة");
        form->OKButton()->Click();
        return true;
    });
    ASSERT_TRUE(DoGetConnectionParams(*params));
    EXPECT_TRUE(masked);
    EXPECT_EQ(prmSessions::ParamText(*params, "DBHost"), "10.0.0.7");
    EXPECT_EQ(prmSessions::ParamText(*params, "DBPassword"), "كلمة-جديدة");
    EXPECT_EQ(prmSessions::ParamText(*params, "DBName"), "شركة_الأمل");

    WhenReady([&] {
        TvqeConnectionParamsForm* form = dialog();
        if (form == nullptr) return false;
        form->Edit("DBHost")->SetText("elsewhere");
        form->CancelButton()->Click();
        return true;
    });
    EXPECT_FALSE(DoGetConnectionParams(*params));
    EXPECT_EQ(prmSessions::ParamText(*params, "DBHost"), "10.0.0.7");
}

INSTANTIATE_TEST_SUITE_P(Directions, TvqeConnectionDialogTest, ::testing::Values(bdLeftToRight, bdRightToLeft));

} // namespace

// fontconfig keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
