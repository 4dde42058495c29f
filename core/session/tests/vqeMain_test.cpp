// The client's start-up: the application-initialise hook, the connection of
// the command line, RunVQE with the main seed and the main window, and the
// connection dialog; windows offscreen.
#include "core/session/vqeMain.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/tests/vqeUserHome.h"
#include "core/users/tests/vqUserPassTesting.h"
#include "core/users/vqDBCtrls.h"

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesInit.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkAppInit.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkModalLoops.h"
#include "platform/toolkit/tkToolbars.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QSize>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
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
        TSeedItem::Create<TSubMenuSeed>(vSeeds, "SalesReports", "تقارير المبيعات", "Sales", TSeedOptions{});
        TSeedItem* daily = TSeedItem::Create<TProcSeed>(vSeeds, "SalesByDay", TExecuteProc{});
        daily->SetCaption("مبيعات اليوم");
        daily->SetParent("SalesReports");
        TSeedItem::Create<TSubMenuSeed>(vSeeds, "Stock", "المخازن", "", TSeedOptions{});
        TSeedItem* transfer = TSeedItem::Create<TProcSeed>(vSeeds, "StockTransfer", TExecuteProc{});
        transfer->SetCaption("تحويل بين المخازن");
        transfer->SetParent("Stock");
    }
};

class TvqeMainTest : public ::testing::Test {
protected:
    // After a stop signal: no main window, the session logged out, and the
    // signal's default action back.
    void ExpectTheStopClosedAndLoggedOut() {
        EXPECT_EQ(Application()->MainForm(), nullptr);
        Application()->ProcessMessages();
        EXPECT_EQ(CoreSession(), nullptr);
        EXPECT_EQ(Scalar(*Admin, "select count(*) from \"Sessions\" where \"SesOutDate\" is null"), "0");
        struct sigaction after = {};
        ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, SIG_DFL);
    }
    void SetUp() override {
        tkForms::EnsureApplication();
        // What a test adds to the command line (a connection, its values)
        // goes with the test: a later start-up of the process would read it.
        KeptCommandLine.Assign(*prmEngines::CMDParams());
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
        // And the main seed a start-up made: the next start makes it again.
        if (TSeedItem* seed = prmEngines::SeedList()->Find("Main")) prmEngines::SeedList()->Remove(seed);
        kvcSQL::ReconnectProc = nullptr;
        vqeSessions::AgentClasses().Clear();
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        prmEngines::RecentItems()->Clear();
        // The language a start-up made current goes: later tests run without one.
        if (TprmLangs* langs = prmLangs::Langs()) langs->SetCurrent(nullptr);
        Application()->SetBiDiMode(bdLeftToRight);
        prmEngines::CMDParams()->Assign(KeptCommandLine);
    }
    TStringList KeptCommandLine;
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

TEST_F(TvqeMainTest, TheFingerprintDeviceIsChosenAmongTheRegisteredDevicesOrNone) {
    (void)vqeMain::LocalOptions();
    auto* option = dynamic_cast<TprmFingerPrintDevicesOption*>(prmEngines::OptionManager()->GetOption("FPDevice"));
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->Group(), "TerminalsGroup");
    auto* box = dynamic_cast<TvqFingerPrintDevicesBox*>(option->WinControl());
    ASSERT_NE(box, nullptr);
    box->CreateRuntimeItems();
    ASSERT_GE(box->Items()->Count(), 1);
    EXPECT_EQ(box->Items()->Items(0)->Name(), ""); // no device can be chosen
    option->Cancel();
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

// The local options' language, and the side the main window's menu bar
// starts at in it.
struct TStartCase {
    const char* Language;
    bool RightToLeft;
    const char* Picture;
};

// Names the case in test lists by its language, not by its bytes.
void PrintTo(const TStartCase& vCase, std::ostream* vOut) { *vOut << (*vCase.Language ? vCase.Language : "default"); }

class TvqeMainWindowTest : public TvqeMainTest, public ::testing::WithParamInterface<TStartCase> {};

// The first entry of the menu bar: its rectangle in the window, and how many
// of its pixels differ from the bar's own colour (its caption's).
struct TFirstEntry {
    QRect Rect;
    QRect Second;
    int Ink = 0;
};

TFirstEntry FirstMenuEntry(TvqeMainForm& vForm, const QImage& vPicture) {
    TFirstEntry entry;
    QToolBar* bar = vForm.MenuBar()->ToolBar();
    std::vector<QRect> rects;
    for (QAction* action : bar->actions())
        if (QWidget* widget = bar->widgetForAction(action);
            widget != nullptr && widget->isVisible() && !action->isSeparator())
            rects.emplace_back(widget->mapTo(vForm.Widget(), QPoint(0, 0)), widget->size());
    if (rects.empty()) return entry;
    entry.Rect = rects[0];
    if (rects.size() > 1) entry.Second = rects[1];
    const QRgb background = vPicture.pixel(entry.Rect.left() + 1, entry.Rect.top() + 1);
    for (int y = entry.Rect.top(); y <= entry.Rect.bottom(); ++y)
        for (int x = entry.Rect.left(); x <= entry.Rect.right(); ++x)
            if (vPicture.valid(x, y) && qGray(vPicture.pixel(x, y)) + 60 < qGray(background)) ++entry.Ink;
    return entry;
}

// The "Sales" menu of the main window's bar opened as a click opens it, and
// its submenu "SalesReports" opened from it: where each stands on the
// screen, and the submenu's arrow in the menu's picture (its ink columns in
// the entry's row, and whether its tip, the end with the shorter stroke, is
// on the left).
struct TMenuLook {
    QRect Button;
    QRect Menu;
    QRect Submenu;
    int ArrowLeft = -1;
    int ArrowRight = -1;
    int RowWidth = 0;
    bool TipOnTheLeft = false;
};

TMenuLook OpenSalesMenu(TvqeMainForm& vForm) {
    TMenuLook look;
    TTBCustomItem* sales = vForm.MenuBar()->Items().Find("_SalesMnu");
    QMenu* menu = sales != nullptr ? vForm.MenuBar()->MenuOf(sales) : nullptr;
    if (menu == nullptr) return look;
    QToolButton* button = nullptr;
    for (QToolButton* candidate : vForm.MenuBar()->ToolBar()->findChildren<QToolButton*>())
        if (candidate->menu() == menu) button = candidate;
    QAction* nested = nullptr;
    for (QAction* action : menu->actions())
        if (action->menu() != nullptr) nested = action;
    if (button == nullptr || nested == nullptr) return look;
    look.Button = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    QTimer::singleShot(200, menu, [&look, menu, nested] {
        look.Menu = menu->geometry();
        const QImage picture = menu->grab().toImage();
        const QRect row = menu->actionGeometry(nested);
        look.RowWidth = row.width();
        // The arrow stands alone at one end of the row; the caption's ink
        // starts past a gap.
        const auto inkIn = [&](int X) {
            int top = -1, bottom = -1;
            for (int y = row.top(); y <= row.bottom(); ++y)
                if (picture.valid(X, y) && qGray(picture.pixel(X, y)) < 110) {
                    if (top < 0) top = y;
                    bottom = y;
                }
            return top < 0 ? 0 : bottom - top + 1;
        };
        const bool rightToLeft = menu->layoutDirection() == Qt::RightToLeft;
        const int step = rightToLeft ? 1 : -1;
        int x = rightToLeft ? row.left() : row.right();
        while (x >= row.left() && x <= row.right() && inkIn(x) == 0)
            x += step;
        const int first = x;
        while (x >= row.left() && x <= row.right() && inkIn(x) > 0)
            x += step;
        const int last = x - step;
        if (first >= row.left() && first <= row.right()) {
            look.ArrowLeft = std::min(first, last) - row.left();
            look.ArrowRight = std::max(first, last) - row.left();
            look.TipOnTheLeft = inkIn(std::min(first, last)) < inkIn(std::max(first, last));
        }
        menu->setActiveAction(nested);
        QTimer::singleShot(300, menu, [&look, menu, nested] {
            if (nested->menu()->isVisible()) look.Submenu = nested->menu()->geometry();
            nested->menu()->close();
            menu->close();
        });
    });
    button->showMenu();
    return look;
}

TEST_P(TvqeMainWindowTest, TheStartUpOpensTheMainWindowWithTheSessionsMenusAndClosingItLogsOut) {
    KV_REQUIRE_PG();
    MakeFirm();
    vqeSessions::AgentClasses().Clear();
    RegisterAgents<TSalesAgent>("TSalesAgent");
    AddConnectSeed(false);
    const vqetest::TStartLanguage language(GetParam().Language);
    std::vector<std::string> entries;
    std::string caption;
    TBiDiMode direction = bdLeftToRight;
    TFirstEntry first;
    TMenuLook look;
    int width = 0;
    WhenReady([&] {
        auto* form = dynamic_cast<TvqeMainForm*>(Application()->MainForm());
        if (form == nullptr || form->MenuBar()->Items().Count() == 0) return false;
        for (Integer i = 0; i < form->MenuBar()->Items().Count(); ++i)
            entries.push_back(form->MenuBar()->Items().Items(i)->Name());
        caption = form->Caption();
        direction = Application()->BiDiMode();
        form->SetBounds(0, 0, 760, 300);
        Application()->ProcessMessages();
        const QImage picture = form->Grab();
        width = picture.width();
        first = FirstMenuEntry(*form, picture);
        SavePicture(picture, Dir, GetParam().Picture);
        look = OpenSalesMenu(*form);
        form->Close();
        return true;
    });
    TvqeAppInfo info{"Velqor ERP", "{6C7F3B5E-0D4B-4C6B-9E0A-2B1C9F4D7A11}", 7, "logo.png"};
    info.LanguagesFolder = vqetest::LanguagesFolder(Dir);
    EXPECT_EQ(RunVQE(info), 0);
    EXPECT_TRUE(GotSeeds);
    // The language's direction, and the menu bar starting on its side.
    EXPECT_EQ(direction, GetParam().RightToLeft ? bdRightToLeft : bdLeftToRight);
    ASSERT_FALSE(first.Rect.isEmpty());
    EXPECT_GT(first.Ink, 20) << "the first entry's caption is drawn";
    if (GetParam().RightToLeft) {
        EXPECT_GE(first.Rect.left(), width / 2) << "the menu bar starts at the right";
        EXPECT_GT(first.Rect.right(), width - 40) << first.Rect.right() << " of " << width;
        if (!first.Second.isEmpty()) {
            EXPECT_LT(first.Second.right(), first.Rect.left());
        }
    } else {
        EXPECT_LT(first.Rect.right(), width / 2) << "the menu bar starts at the left";
        EXPECT_LT(first.Rect.left(), 40);
        if (!first.Second.isEmpty()) {
            EXPECT_GT(first.Second.left(), first.Rect.right());
        }
    }
    // Its menus open towards the reading side, their submenu arrows pointing there.
    ASSERT_FALSE(look.Menu.isEmpty()) << "the Sales menu opened";
    ASSERT_FALSE(look.Submenu.isEmpty()) << "its submenu opened";
    ASSERT_GE(look.ArrowLeft, 0) << "the submenu entry's arrow is drawn";
    if (GetParam().RightToLeft) {
        EXPECT_LE(std::abs(look.Menu.right() - look.Button.right()), 2) << "the menu's right edge under its button's";
        EXPECT_LE(look.Submenu.center().x(), look.Menu.left()) << "the submenu opens to the left";
        EXPECT_LT(look.ArrowRight, look.RowWidth / 4) << "the arrow at the entry's left end";
        EXPECT_TRUE(look.TipOnTheLeft) << "the arrow points left";
    } else {
        EXPECT_LE(std::abs(look.Menu.left() - look.Button.left()), 2) << "the menu's left edge under its button's";
        EXPECT_GE(look.Submenu.center().x(), look.Menu.right()) << "the submenu opens to the right";
        EXPECT_GT(look.ArrowLeft, look.RowWidth * 3 / 4) << "the arrow at the entry's right end";
        EXPECT_FALSE(look.TipOnTheLeft) << "the arrow points right";
    }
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

// A stop signal while the client runs closes its main window as the user
// would: the loop ends, the session records its log-out, and the signal's
// own action is back once the loop is over.
TEST_F(TvqeMainTest, AStopSignalClosesTheMainWindowAndLogsOut) {
    KV_REQUIRE_PG();
    MakeFirm();
    vqeSessions::AgentClasses().Clear();
    RegisterAgents<TSalesAgent>("TSalesAgent");
    AddConnectSeed(false);
    bool opened = false;
    WhenReady([&] {
        if (Application()->MainForm() == nullptr) return false;
        opened = true;
        EXPECT_EQ(::kill(::getpid(), SIGTERM), 0);
        return true;
    });
    EXPECT_EQ(RunVQE({"Velqor ERP", "{6C7F3B5E-0D4B-4C6B-9E0A-2B1C9F4D7A11}", 7, "logo.png"}), 0);
    ASSERT_TRUE(opened);
    ExpectTheStopClosedAndLoggedOut();
}

// The dialogs open when the stop signal comes, the outermost first: a form's
// ShowModal, or a Qt dialog's own loop (a file chooser's).
enum class TDialogKind { Form, QtDialog };

struct TStopOverDialogsCase {
    const char* Name;
    std::vector<TDialogKind> Dialogs;
};

// Opens the dialog of vLevel from the loop that runs (the main window's or
// the dialog's below it); the innermost sends the stop signal from its own
// loop. Each dialog notes, once its loop returned, "level:result" and whether
// the main window was still open.
void OpenDialogsAndStop(const std::vector<TDialogKind>& vDialogs, size_t vLevel, std::vector<std::string>& vReturns) {
    QTimer::singleShot(0, qApp, [&vDialogs, vLevel, &vReturns] {
        if (vLevel == vDialogs.size()) {
            EXPECT_EQ(tkModalLoops::ModalForms().size(),
                      size_t(std::count(vDialogs.begin(), vDialogs.end(), TDialogKind::Form)));
            EXPECT_EQ(::kill(::getpid(), SIGTERM), 0);
            return;
        }
        OpenDialogsAndStop(vDialogs, vLevel + 1, vReturns);
        std::string result;
        if (vDialogs[vLevel] == TDialogKind::Form) {
            TCustomForm form;
            form.SetCaption("نافذة " + std::to_string(vLevel));
            const Integer answer = form.ShowModal();
            result = answer == mrCancel ? "Cancel" : std::to_string(answer);
        } else {
            QDialog dialog;
            dialog.setWindowTitle("dialog");
            result = dialog.exec() == QDialog::Rejected ? "Rejected" : "Accepted";
        }
        vReturns.push_back(std::to_string(vLevel) + ":" + result +
                           (Application()->MainForm() != nullptr ? " before the main window closed" : " late"));
    });
}

// A stop signal while dialogs are open ends each as Cancel, the innermost
// first and each after the one inside it returned, then closes the main
// window as the user would: the loop ends with 0 and the session logs out.
TEST_F(TvqeMainTest, AStopSignalEndsTheOpenDialogsAsCancelInnermostFirstAndThenClosesTheMainWindow) {
    KV_REQUIRE_PG();
    MakeFirm();
    vqeSessions::AgentClasses().Clear();
    RegisterAgents<TSalesAgent>("TSalesAgent");
    AddConnectSeed(false);
    const TStopOverDialogsCase cases[] = {
        {"a dialog", {TDialogKind::Form}},
        {"a dialog opened from a dialog", {TDialogKind::Form, TDialogKind::Form}},
        {"a Qt dialog over a dialog", {TDialogKind::Form, TDialogKind::QtDialog}},
    };
    for (const TStopOverDialogsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearTerminated();
        std::vector<std::string> returns;
        WhenReady([&] {
            if (Application()->MainForm() == nullptr) return false;
            OpenDialogsAndStop(c.Dialogs, 0, returns);
            return true;
        });
        EXPECT_EQ(RunVQE({"Velqor ERP", "{6C7F3B5E-0D4B-4C6B-9E0A-2B1C9F4D7A11}", 7, "logo.png"}), 0);
        std::vector<std::string> expected;
        for (size_t level = c.Dialogs.size(); level-- > 0;)
            expected.push_back(std::to_string(level) + ":" +
                               (c.Dialogs[level] == TDialogKind::Form ? "Cancel" : "Rejected") +
                               " before the main window closed");
        EXPECT_EQ(returns, expected);
        EXPECT_TRUE(tkModalLoops::ModalForms().empty());
        ExpectTheStopClosedAndLoggedOut();
    }
}

// A window that refuses to close when the stop signal comes: a dialog whose
// close is refused, a dialog whose close asks to save (the first signal
// ends the question as Cancel), or a screen of the main window whose close
// asks while the main window closes (no one answers).
enum class TRefusal { DialogRefuses, DialogAsksToSave, ScreenAsksToSave };

struct TRefusingWindowCase {
    const char* Name;
    TRefusal Refusal;
};

// Sends the second stop signal, once, from the loop that runs.
void SendTheSecondSignalOnce(bool& vSent) {
    if (vSent) return;
    vSent = true;
    QTimer::singleShot(0, qApp, [] { EXPECT_EQ(::kill(::getpid(), SIGTERM), 0); });
}

// A question whose answer is Cancel unless someone answers it.
bool AskToSave() {
    TCustomForm question;
    question.SetCaption("حفظ التغييرات؟");
    return question.ShowModal() != mrCancel;
}

// The first stop signal leaves a window open that refuses to close; the
// second ends the client all the same: the refusing dialog's loop returns
// Cancel, nothing asks again, the main window closes and the session logs out.
TEST_F(TvqeMainTest, ASecondStopSignalEndsTheClientWhileAWindowRefusesToClose) {
    KV_REQUIRE_PG();
    MakeFirm();
    vqeSessions::AgentClasses().Clear();
    RegisterAgents<TSalesAgent>("TSalesAgent");
    AddConnectSeed(false);
    const TRefusingWindowCase cases[] = {
        {"a dialog whose close is refused", TRefusal::DialogRefuses},
        {"a dialog whose close asks to save", TRefusal::DialogAsksToSave},
        {"a screen whose close asks to save while the main window closes", TRefusal::ScreenAsksToSave},
    };
    for (const TRefusingWindowCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearTerminated();
        bool secondSent = false;
        int asked = 0;
        std::string dialogResult = "not shown";
        TCustomForm* screen = nullptr;
        WhenReady([&] {
            if (Application()->MainForm() == nullptr) return false;
            if (c.Refusal == TRefusal::ScreenAsksToSave) {
                screen = Application()->AddForm(std::make_unique<TCustomForm>());
                screen->SetFormStyle(fsMDIChild);
                screen->OnCloseQuery = [&] {
                    ++asked;
                    SendTheSecondSignalOnce(secondSent);
                    return AskToSave();
                };
                screen->Show();
                EXPECT_EQ(::kill(::getpid(), SIGTERM), 0);
                return true;
            }
            QTimer::singleShot(0, qApp, [&] {
                TCustomForm dialog;
                dialog.OnCloseQuery = [&] {
                    ++asked;
                    const bool agreed = c.Refusal == TRefusal::DialogAsksToSave && AskToSave();
                    if (!agreed) SendTheSecondSignalOnce(secondSent);
                    return agreed;
                };
                QTimer::singleShot(0, qApp, [] { EXPECT_EQ(::kill(::getpid(), SIGTERM), 0); });
                dialogResult = dialog.ShowModal() == mrCancel ? "Cancel" : "another result";
            });
            return true;
        });
        EXPECT_EQ(RunVQE({"Velqor ERP", "{6C7F3B5E-0D4B-4C6B-9E0A-2B1C9F4D7A11}", 7, "logo.png"}), 0);
        EXPECT_TRUE(secondSent);
        EXPECT_EQ(asked, 1);
        if (c.Refusal == TRefusal::ScreenAsksToSave) {
            EXPECT_EQ(Application()->FormCount(), 0) << "the screen went with the main window";
        } else {
            EXPECT_EQ(dialogResult, "Cancel");
        }
        EXPECT_TRUE(tkModalLoops::ModalForms().empty());
        ExpectTheStopClosedAndLoggedOut();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TvqeMainWindowTest,
                         ::testing::Values(TStartCase{"", true, "erp-main-rtl.png"},
                                           TStartCase{"English", false, "erp-main-ltr.png"}));

// The language the client starts in is the local options' (by name or
// code), the store's default (Arabic) when they name none or one the store
// lacks; its direction is the application's. Without a store the client
// runs in Arabic unless the options say English.
TEST_F(TvqeMainTest, TheLanguageOfTheLocalOptionsGivesTheApplicationItsDirection) {
    const std::string store = vqetest::LanguagesFolder(Dir);
    const std::string none = Dir.File("no-languages") + "/";
    std::filesystem::create_directories(none);
    const std::string broken = Dir.File("broken-languages") + "/";
    std::filesystem::create_directories(broken);
    std::ofstream(broken + "langs.json") << R"([{"ID": 1033, "Name": "English"}])";
    struct TCase {
        const char* Option;
        const std::string& Folder;
        const char* Language;
        bool RightToLeft;
    } cases[] = {
        {"", store, "Arabic", true},           {"English", store, "English", false},
        {"en", store, "English", false},       {"ar", store, "Arabic", true},
        {"Klingon", store, "Arabic", true},    {"", none, "Arabic", true},
        {"English", none, "English", false},   {"", broken, "Arabic", true},
        {"English", broken, "English", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Option) + " in " + c.Folder);
        const vqetest::TStartLanguage language(c.Option);
        EXPECT_EQ(vqeMain::LoadLanguages(c.Folder), c.Language);
        EXPECT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
        EXPECT_EQ(QApplication::layoutDirection(), c.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        if (&c.Folder == &store) {
            ASSERT_NE(prmLangs::Langs()->Current(), nullptr);
            EXPECT_EQ(prmLangs::Langs()->Current()->LangName(), c.Language);
            EXPECT_EQ(prmLangs::LangIsRTL(), c.RightToLeft);
        }
    }
    EXPECT_EQ(Application()->BiDiMode(), bdLeftToRight) << "taken back";
}

TEST_F(TvqeMainTest, KVScreenshotNamesTheFileOfTheMainWindowsOwnPicture) {
    KV_REQUIRE_PG();
    MakeFirm();
    AddConnectSeed(false);
    const vqetest::TStartLanguage language("");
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
    TvqeAppInfo info{"Velqor ERP", "{6C7F3B5E-0D4B-4C6B-9E0A-2B1C9F4D7A11}", 7, "logo.png"};
    info.LanguagesFolder = vqetest::LanguagesFolder(Dir);
    EXPECT_EQ(RunVQE(info), 0);
    ::unsetenv(vqeMain::sScreenshotVariable);
    // The closed window and the session's log-out go once its close event is over.
    Application()->ProcessMessages();
    EXPECT_EQ(CoreSession(), nullptr);
    const QImage picture(QString::fromStdString(shot));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), size) << "the window itself, not the screen";
    SavePicture(picture, Dir, "erp-main-screenshot.png");
}

class TvqeConnectionDialogTest : public TvqeMainTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TvqeConnectionDialogTest, OKWritesTheEditedValuesAndCancelKeepsTheBag) {
    const vqetest::TStartLanguage language(GetParam());
    const bool rightToLeft = vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir)) == "Arabic";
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
    bool labelRight = false;
    bool okRight = false;
    WhenReady([&] {
        TvqeConnectionParamsForm* form = dialog();
        if (form == nullptr) return false;
        masked = form->Edit("DBPassword")->PasswordChar() != '\0';
        // Right to left the labels stand right of their edits and OK right of Cancel.
        labelRight = form->Edit("DBName")->Left() < form->Widget()->findChild<QWidget*>("DBNameLabel")->x();
        okRight = form->OKButton()->Left() > form->CancelButton()->Left();
        SavePicture(form->Grab(), Dir, rightToLeft ? "erp-dbparams-rtl.png" : "erp-dbparams-ltr.png");
        form->Edit("DBHost")->SetText("10.0.0.7");
        form->Edit("DBPassword")->SetText("كلمة-جديدة");
        form->OKButton()->Click();
        return true;
    });
    ASSERT_TRUE(DoGetConnectionParams(*params));
    EXPECT_TRUE(masked);
    EXPECT_EQ(labelRight, rightToLeft);
    EXPECT_EQ(okRight, rightToLeft);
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

INSTANTIATE_TEST_SUITE_P(Languages, TvqeConnectionDialogTest, ::testing::Values("English", "Arabic"));

} // namespace

// fontconfig keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
