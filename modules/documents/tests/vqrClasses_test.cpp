// The log-in seed on a firm database of the test PostgreSQL: where its
// connection comes from, the log-in loop with the real ERP session, a finger
// log-in, and what stays unchanged when the user cancels.
#include "modules/documents/vqrClasses.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/vqeEmbeddedPG.h"
#include "core/session/vqeSessions.h"
#include "core/users/tests/vqUserPassTesting.h"
#include "core/users/vqUserPass.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using vqusertest::PressCancel;
using vqusertest::TDialogDriver;
using vqusertest::TypeAndOK;

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its plain name, hence extern "C". Each line of the
    // returned text is one suppression, and this one drops leaks whose call stack passes through
    // the fontconfig library.
    return "leak:libfontconfig.so\n";
}

namespace {

// Both passwords mix ASCII with Arabic-Indic digits, so a conversion that loses characters on the
// way would show as a refused log-in or a failed comparison.
const char* const sPassword = "Pa$$w0rd-١٢٣";
const char* const sDBPassword = "db-secret-٢٠٢٦";

// The real ERP session, noting the bag of every connect (without the password's text).
class TNotingSession : public TvqeSession {
public:
    // Notes first and connects afterwards, so refused attempts are recorded as well. The tests
    // read the number of entries as the number of times the seed tried to connect.
    std::string ClassName() const override { return "TNotingSession"; }
    struct TSeen {
        std::string Host, Port, DBUser, DBPassword, DBName, User;
        bool HasPassword = false;
        bool IgnoreVersion = false;
    };
    // Grows by one entry per attempt and is not emptied by a connect; a test that reuses the
    // session clears it itself.
    std::vector<TSeen> Seen;

protected:
    bool DoConnect(const std::shared_ptr<IMiscParams>& vParams) override {
        auto text = [&](const char* Name) { return vParams->GetParam(Name)->GetAsString(); };
        // The values are given by position and must follow the order of the fields in TSeen. For
        // the log-in password only its presence is noted.
        Seen.push_back({text("DBHost"), text("DBPort"), text("DBUserName"), text("DBPassword"), text("DBName"),
                        text("UserName"), vParams->IsExist("Password"),
                        vParams->GetParam("IgnoreVersion")->GetAsBoolean()});
        return TvqeSession::DoConnect(vParams);
    }
};

// What a dialog showed: server, database and the prefilled user name.
struct TShown {
    std::string Host, DBName, User;
    // Lets whole lists of dialogs be compared in a single EXPECT_EQ.
    bool operator==(const TShown&) const = default;
};
// Keeps a reference to the caller's list, which must therefore outlive the driver that plays the
// step. The cast is to a reference, so a dialog of another type throws instead of being noted as
// blank.
vqusertest::TDialogStep NoteAndCancel(std::vector<TShown>& vShown) {
    return [&vShown](TvqCustomUserPassForm& Form) {
        auto& form = dynamic_cast<TvqUserPassForm&>(Form);
        vShown.push_back({form.StatusText(0), form.StatusText(1), form.UserNameEdit()->Text()});
        Form.CancelButton()->Click();
    };
}

// Each test gets its own firm database with one administrator, "Manager", and a session that is
// not yet connected. Recent connections, options and the finger reader are shared by the process,
// so SetUp and TearDown put them back to a known state.
class vqrConnectSeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        // Qt needs its application object before the first widget exists, and every dialog here is
        // made of widgets.
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create());
        Admin = Firm.Connect();
        {
            // The block ends the transaction's life before the rest of the test uses the
            // connection.
            std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
            EXPECT_EQ(vqeSessions::CreateFirstAdministrator(*transaction, "Manager", sPassword), sPassword);
        }
        prmEngines::RecentItems()->Clear();
        prmEngines::OptionManager()->GetOption("LastUser")->SetValue("");
        // The client registers both options with its option groups.
        for (const char* name : {"IgnoreVersion", "LastUser"})
            if (prmEngines::OptionManager()->GetOption(name) == prmEngines::OptionManager()->GetOption("NoSuchOption"))
                TprmCustomOption::Create<TprmInternalOption>("TestGroup", name, "");
        IgnoreVersionOption(false);
        Session = rtl::New<TNotingSession>();
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped early, so the session may not exist yet. A
        // connected one is disconnected before it is destroyed, and both happen before the fixture
        // drops the database.
        if (Session && Session->Connected()) {
            EXPECT_TRUE(Session->Disconnect());
        }
        Session.reset();
        prmEngines::RecentItems()->Clear();
        vqClasses::FingerPrintDevices()->SetDeviceName("");
        // Lets events still queued by the closed dialogs run now instead of during the next test.
        if (Application()) Application()->ProcessMessages();
    }
    static void IgnoreVersionOption(bool vOn) {
        prmEngines::OptionManager()->GetOption("IgnoreVersion")->SetValue(vOn ? "True" : "False");
    }
    // Three recent connections: two elsewhere, the firm's database last.
    void ThreeRecents(bool vFirmIgnoresVersion = false) {
        const std::string port = std::to_string(Firm.Db.Port());
        TprmRecentItem::Create("archive_2019", "10.20.30.40", "6543", "archivist", "old-secret", "ahmad", "", true,
                               false, false, false);
        TprmRecentItem::Create("branch_aleppo", "branch.example.test", "5433", "branch", "b-secret", "سامر", "", false,
                               false, false, false);
        TprmRecentItem::Create(Firm.Name, Firm.Db.Host(), port, Firm.Db.User(), sDBPassword, "Manager", "",
                               vFirmIgnoresVersion, false, false, false);
    }
    // Runs "Connect" from the process-wide list with the session and these values.
    void RunConnect(const std::vector<std::string>& vNames = {}, const std::vector<TValue>& vValues = {},
                    std::shared_ptr<IMiscParams>* vBag = nullptr) {
        std::shared_ptr<IMiscParams> bag = prmClasses::MakeParams(vNames, vValues);
        bag->GetParam("Session")->SetAsObject(Session.get());
        if (vBag) *vBag = bag;
        ASSERT_TRUE(prmEngines::SeedList()->Execute(vqrClasses::ConnectSeedName, bag));
    }
    std::string LastUser() { return prmEngines::OptionManager()->GetOption("LastUser")->AsString(); }
    // The recent entries' values, one line each (the text form enciphers anew on every write).
    static std::vector<std::string> Recents() {
        // Includes the passwords and follows the order of the list, so comparing two results shows
        // a changed entry as well as a moved one.
        std::vector<std::string> lines;
        const TprmRecentItems& recents = *prmEngines::RecentItems();
        for (Int64 i = 0; i < recents.Count(); ++i) {
            const TprmRecentItem& r = *recents.Items(i);
            lines.push_back(r.Data() + "|" + r.Host() + "|" + r.Port() + "|" + r.User() + "|" + r.Pass() + "|" +
                            r.LoginUser() + "|" + (r.IgnoreVersion() ? "1" : "0"));
        }
        return lines;
    }

    // The recent connections' passwords are enciphered with the user's local
    // key, kept with the local options in the user's folders: the test's own.
    kvtest::ScopedUserFolders User;
    // Members are destroyed in reverse order: the session and the connection go before the
    // database, and the user's folders go last.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::unique_ptr<TNotingSession> Session;
    vqusertest::TBoxerScope Boxer;
};

} // namespace

// The seed is looked up in lower case although it is listed as "Connect", so the search must
// ignore case. The test uses no fixture: the seed and its name are in place without any set-up.
TEST(vqrConnectSeed, TheLibraryListsTheSeedAsConnectAndNamesItToTheRecentList) {
    TSeedItem* seed = prmEngines::SeedList()->Find("connect");
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->ClassName(), "TvqrConnectSeed");
    EXPECT_EQ(prmEngines::RecentItems()->ConnectSeed(), "Connect");
}

TEST_F(vqrConnectSeedTest, WithoutRecentConnectionsTheConnectionManagerRunsAndNoDialogShows) {
    TSeedItems seeds;
    std::vector<std::string> runs;
    // Stands for the connection manager under the name the seed looks for, and records the text of
    // the parameters it is run with.
    TSeedItem::Create<TProcSeed>(&seeds, "ManageConnectionsMnu",
                                 [&runs](TSeedItem*, const auto& Params) { runs.push_back(Params->GetText()); });
    // A cancel step waits in case a dialog does open. Played() then being 0 shows that none did,
    // and the test would not hang if one had.
    TDialogDriver driver({PressCancel()});
    RunConnect({"Seeds", "Note"}, {TValue::From<TObject*>(&seeds), TValue::From(std::string("caller's"))});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].find("Note="), std::string::npos) << "run without the caller's parameters: " << runs[0];
    RunConnect(); // the seed's own list holds no connection manager: nothing runs, no error
    EXPECT_EQ(runs.size(), 1u);
    // Handles pending events first, so that a dialog step still queued would be counted.
    Application()->ProcessMessages();
    EXPECT_EQ(driver.Played(), 0u);
    EXPECT_TRUE(Session->Seen.empty());
}

TEST_F(vqrConnectSeedTest, TheRecentIndexChoosesTheConnectionAndACallersHostTakesNone) {
    ThreeRecents();
    std::vector<TShown> shown;
    // One step for each of the six runs below, in the same order. The seed reads the index from
    // "Recent", counting from 0.
    TDialogDriver driver({NoteAndCancel(shown), NoteAndCancel(shown), NoteAndCancel(shown), NoteAndCancel(shown),
                          NoteAndCancel(shown), NoteAndCancel(shown)});
    RunConnect();                                          // missing: 0
    RunConnect({"Recent"}, {TValue::From(std::string())}); // empty: 0
    RunConnect({"Recent"}, {TValue::From(2)});             // the third
    RunConnect({"Recent"}, {TValue::From(3)});             // out of range
    RunConnect({"Recent"}, {TValue::From(-1)});            // out of range
    // The index is valid here, yet the caller's own host wins and nothing is taken from the entry:
    // database and user stay blank.
    RunConnect({"Recent", "DBHost"}, {TValue::From(2), TValue::From(std::string("db.elsewhere.test"))});
    // Missing and empty both mean the first entry. An index out of range, 3 or -1 with three
    // entries, takes no entry at all and does not fall back to the first. The dialog shows the
    // database name in capitals.
    const std::vector<TShown> expected = {{"10.20.30.40", "ARCHIVE_2019", "ahmad"},
                                          {"10.20.30.40", "ARCHIVE_2019", "ahmad"},
                                          {Firm.Db.Host(), rtl::AnsiUpperCase(Firm.Name), "Manager"},
                                          {"", "", ""},
                                          {"", "", ""},
                                          {"db.elsewhere.test", "", ""}};
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(Session->Seen.empty()) << "cancelled every time";
    EXPECT_FALSE(Session->Connected());
}

// The seed asks again after each refusal until the log-in succeeds. The connection's values must
// be the same in all three attempts, while the user name follows what was typed.
TEST_F(vqrConnectSeedTest, TwoFailedAttemptsShowTwoMessagesThenTheThirdConnectsWithTheRecentsValues) {
    ThreeRecents();
    // The first attempt has a wrong password, the second a user that does not exist. The third
    // spells the name in capitals and is accepted, so the log-in ignores its case.
    TDialogDriver driver(
        {TypeAndOK("Manager", "wrong-1"), TypeAndOK("مدير", sPassword), TypeAndOK("MANAGER", sPassword)});
    std::shared_ptr<IMiscParams> bag;
    RunConnect({"Recent"}, {TValue::From(2)}, &bag);
    EXPECT_EQ(driver.Played(), 3u);
    ASSERT_TRUE(Session->Connected());
    EXPECT_EQ(Session->GetLoginUser()->LoginName, "Manager");
    const std::string refused = prmLangs::_(vqeSessions::sLoginRefused);
    // A wrong password and an unknown user give the same message, so the text does not tell which
    // of the two was wrong.
    EXPECT_EQ(Boxer.Boxer->Messages, (std::vector<std::string>{refused, refused}));
    // The option keeps the name as it was typed, "MANAGER", whereas the session reports the stored
    // spelling, "Manager".
    EXPECT_EQ(LastUser(), "MANAGER");
    ASSERT_EQ(Session->Seen.size(), 3u);
    const std::string users[] = {"Manager", "مدير", "MANAGER"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TNotingSession::TSeen& seen = Session->Seen[i];
        EXPECT_EQ(seen.Host, Firm.Db.Host());
        EXPECT_EQ(seen.Port, std::to_string(Firm.Db.Port()));
        EXPECT_EQ(seen.DBUser, Firm.Db.User());
        EXPECT_EQ(seen.DBPassword, sDBPassword);
        EXPECT_EQ(seen.DBName, Firm.Name);
        EXPECT_EQ(seen.User, users[i]);
        EXPECT_TRUE(seen.HasPassword);
    }
    // The caller's bag is as it came; the connection leads the recent list,
    // whose text keeps no password in the clear.
    EXPECT_FALSE(bag->IsExist("Password"));
    EXPECT_FALSE(bag->IsExist("UserName"));
    // The firm's entry has moved from index 2 to the front and carries the name typed at the
    // log-in.
    EXPECT_EQ(prmEngines::RecentItems()->Items(0)->Data(), Firm.Name);
    EXPECT_EQ(prmEngines::RecentItems()->Items(0)->LoginUser(), "MANAGER");
    const std::string text = prmVQL::vqlWriteObject(prmEngines::RecentItems());
    // Shows that the text really holds this entry; without that, the absence of the passwords
    // below would prove nothing.
    EXPECT_NE(text.find(Firm.Name), std::string::npos);
    EXPECT_EQ(text.find(sDBPassword), std::string::npos);
    EXPECT_EQ(text.find(sPassword), std::string::npos);
}

// The flag sent is the entry's flag or the option: an option that is off leaves an entry's true as
// it is, as in the case true/false, which sends true.
TEST_F(vqrConnectSeedTest, IgnoreVersionIsTurnedOnByTheOptionAndNeverOff) {
    struct TCase {
        bool Recent;
        bool Option;
        bool Sent;
    };
    const TCase cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Recent) + "/" + std::to_string(c.Option));
        // The list is built anew for each case, because a successful log-in moves the firm's entry
        // to the front and index 2 would then name another connection.
        prmEngines::RecentItems()->Clear();
        ThreeRecents(c.Recent);
        IgnoreVersionOption(c.Option);
        // The same session serves all four cases, so the earlier attempts are dropped to leave the
        // one of this case.
        Session->Seen.clear();
        TDialogDriver driver({TypeAndOK("Manager", sPassword)});
        RunConnect({"Recent"}, {TValue::From(2)});
        ASSERT_EQ(Session->Seen.size(), 1u);
        EXPECT_EQ(Session->Seen[0].IgnoreVersion, c.Sent);
        EXPECT_TRUE(Session->Connected());
    }
    IgnoreVersionOption(false);
}

TEST_F(vqrConnectSeedTest, AnEmptyUserNameKeepsTheDialogAndCancelLeavesEverythingAsItWas) {
    ThreeRecents();
    const std::vector<std::string> recentsBefore = Recents();
    // The first step presses OK without a name, which gives the message and leaves the dialog
    // open; the second cancels it. Two steps played show that the dialog did stay.
    TDialogDriver driver({TypeAndOK("", sPassword), PressCancel()});
    std::shared_ptr<IMiscParams> bag;
    RunConnect({"Recent", "Note"}, {TValue::From(2), TValue::From(std::string("ملاحظة"))}, &bag);
    const std::string bagAfter = bag->GetText();
    EXPECT_EQ(driver.Played(), 2u);
    EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{"يجب ادخال اسم المستخدم"});
    EXPECT_FALSE(Session->Connected());
    EXPECT_TRUE(Session->Seen.empty());
    EXPECT_EQ(LastUser(), "");
    EXPECT_EQ(Recents(), recentsBefore);
    // Built with the same names in the same order as RunConnect builds its bag, the session added
    // last, so that the two texts can be equal.
    std::shared_ptr<IMiscParams> expected =
        prmClasses::MakeParams({"Recent", "Note"}, {TValue::From(2), TValue::From(std::string("ملاحظة"))});
    expected->GetParam("Session")->SetAsObject(Session.get());
    EXPECT_EQ(bagAfter, expected->GetText());
}

// No name or password is typed. A finger without a match is refused with the usual message and the
// dialog stays open; the next finger logs in as the user its template belongs to.
TEST_F(vqrConnectSeedTest, AFingerOnTheSimulatedReaderLogsInOnlyTheUserWhoseTemplateItMatches) {
    ThreeRecents();
    // The template is enrolled before the dialog opens. The user's id is taken from the login
    // name, because the database assigned it.
    prmDB::TRExecute(*Admin, [](TkvcSQLCommand& Command) {
        Command.SetSQLText("insert into \"ElmFingers\" (\"EmfElement\", \"EmfFinger\", \"EmfFMD\") "
                           "select \"ElmID\", 3, 'FMD-manager-3' from \"Users\" where \"UsrLoginName\" = 'Manager'");
        (void)Command.Execute(false);
    });
    TFingerPrintDevices* devices = vqClasses::FingerPrintDevices();
    // The list of devices lives as long as the process, so the simulated reader is added once. It
    // is chosen by name before Device() is asked for, which is what makes the cast below valid.
    if (devices->Find("SimulatedFingerReader") == nullptr)
        devices->Add(TFingerPrintDeviceClass::Of<vqusertest::TSimulatedFingerReader>());
    devices->SetDeviceName("SimulatedFingerReader");
    auto* reader = static_cast<vqusertest::TSimulatedFingerReader*>(devices->Device());
    TDialogDriver driver({[reader](TvqCustomUserPassForm&) { reader->PutFinger("FMD-someone-else"); },
                          [reader](TvqCustomUserPassForm&) { reader->PutFinger("FMD-manager-3"); }});
    RunConnect({"Recent"}, {TValue::From(2)});
    EXPECT_EQ(driver.Played(), 2u);
    EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{prmLangs::_(vqeSessions::sLoginRefused)});
    ASSERT_TRUE(Session->Connected());
    EXPECT_EQ(Session->GetLoginUser()->LoginName, "Manager");
}

// Here no session is handed over in a bag: the menu item finds the application's session by
// itself. The fixture's own session stays unused.
TEST_F(vqrConnectSeedTest, ARecentMenuItemLogsInToItsOwnConnectionInTheApplicationsSession) {
    ThreeRecents();
    TprmSessions* sessions = prmEngines::Core()->Sessions();
    // A session left by another test would be the one returned here, so the test insists on
    // starting without any.
    ASSERT_EQ(prmEngines::prmSession(), nullptr);
    sessions->Add(prmEngines::SessionClass<TNotingSession>());
    auto* session = dynamic_cast<TNotingSession*>(prmEngines::prmSession());
    ASSERT_NE(session, nullptr);
    TSeedListItems* seeds = prmEngines::SeedList();
    prmEngines::RecentItems()->RegisterSeeds("Recents", seeds);
    TDialogDriver driver({TypeAndOK("Manager", sPassword)});
    // The items are named by their index in the list, so "_Recent2" is the firm's connection.
    TSeedItem* third = seeds->Find("_Recent2");
    ASSERT_NE(third, nullptr);
    EXPECT_THROW(third->Execute(), EAbort) << "the menu item's action ends silently";
    EXPECT_EQ(driver.Played(), 1u);
    EXPECT_TRUE(session->Connected());
    ASSERT_EQ(session->Seen.size(), 1u);
    EXPECT_EQ(session->Seen[0].DBName, Firm.Name);
    // Goes backwards because a deletion moves the later items down by one. The list is shared by
    // the process, so the items must go before the next test.
    for (Int64 i = seeds->Count() - 1; i >= 0; --i)
        if (seeds->Items(i)->ClassName() == "TRecentSeed") seeds->Delete(i);
    // Destroys the session; the raw pointer above must not be used after this.
    sessions->Clear();
}

namespace {

// The dialog's picture in the test's folder, and under KV_PNG_DIR when set.
void SavePicture(TCustomForm& vForm, const kvtest::TempDir& vDir, const std::string& vName) {
    // The picture in the test's folder must be saved or the test fails. The copy under KV_PNG_DIR
    // is a convenience whose result is not looked at, and that folder has to exist already.
    const QImage image = vForm.Widget()->grab().toImage();
    EXPECT_TRUE(image.save(QString::fromStdString(vDir.File(vName))));
    if (const char* keep = std::getenv("KV_PNG_DIR"))
        image.save(QString::fromStdString(std::string(keep) + "/" + vName));
}

// The control of that name on the form; nullptr when none.
TControl* ControlNamed(TWinControl& vForm, const std::string& vName) {
    // Looks at the form's direct children and not inside panels, and compares the name exactly,
    // case included.
    for (int i = 0; i < vForm.ControlCount(); ++i)
        if (vForm.Controls(i)->Name() == vName) return vForm.Controls(i);
    return nullptr;
}

} // namespace

// Beside another server's connection the dialog offers the client's own
// database; choosing it starts the cluster, and a cluster that cannot start
// says why and leaves the dialog on the connection it had.
TEST_F(vqrConnectSeedTest, BesideAnotherServerTheDialogOffersTheLocalDatabase) {
    // A cluster made before (its folder holds one) whose start fails here: no superuser password is kept.
    std::filesystem::create_directories(TvqeEmbeddedPG::DataFolder());
    std::ofstream(TvqeEmbeddedPG::DataFolder() + "/PG_VERSION") << "15\n";
    // Becomes the current cluster by being constructed, so it must exist before the dialog opens.
    // It finds the folder prepared above and treats it as a cluster already made.
    TvqeEmbeddedPG cluster;
    ASSERT_EQ(TvqeEmbeddedPG::Current(), &cluster);
    ThreeRecents();
    struct TSeenDialog {
        std::string Host;
        bool Offered = false;
        TRect Button, OK, Cancel;
    };
    std::vector<TSeenDialog> seen;
    // Records the dialog as it is before anything is pressed. A missing button counts as not
    // offered, with an empty rectangle, and is returned as nullptr for the caller to check.
    const auto note = [&seen](TvqCustomUserPassForm& Form) {
        auto& form = dynamic_cast<TvqUserPassForm&>(Form);
        TControl* button = ControlNamed(form, "LocalDatabaseBtn");
        seen.push_back({form.StatusText(0), button != nullptr && button->Visible() && button->Enabled(),
                        button != nullptr ? button->BoundsRect() : TRect{}, form.OKButton()->BoundsRect(),
                        form.CancelButton()->BoundsRect()});
        return button;
    };
    kvtest::TempDir dir;
    // The first step takes the picture and presses the local database button, whose start fails.
    // The dialog remains, so the second step notes its state again and cancels.
    TDialogDriver driver({[&](TvqCustomUserPassForm& Form) {
                              SavePicture(Form, dir, "LogInLocalDatabase.png");
                              if (auto* button = dynamic_cast<TButton*>(note(Form))) button->Click();
                          },
                          [&](TvqCustomUserPassForm& Form) {
                              (void)note(Form);
                              Form.CancelButton()->Click();
                          }});
    RunConnect();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Host, "10.20.30.40");
    EXPECT_TRUE(seen[0].Offered);
    // In the buttons' row, clear of OK and Cancel.
    EXPECT_EQ(seen[0].Button.Top, seen[0].Cancel.Top);
    // Clear of another button means lying wholly to its right or wholly to its left, so the check
    // holds whichever side the button is placed on.
    EXPECT_TRUE(seen[0].Button.Left >= seen[0].Cancel.Right || seen[0].Button.Right <= seen[0].Cancel.Left);
    EXPECT_TRUE(seen[0].Button.Left >= seen[0].OK.Right || seen[0].Button.Right <= seen[0].OK.Left);
    ASSERT_EQ(Boxer.Boxer->Messages.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this tests the
    // beginning of the message and leaves the reason after it open.
    EXPECT_EQ(Boxer.Boxer->Messages[0].rfind("Cannot ", 0), 0u) << Boxer.Boxer->Messages[0];
    EXPECT_EQ(seen[1].Host, "10.20.30.40") << "the connection it had";
    EXPECT_TRUE(Session->Seen.empty());

    // The dialog of the local database itself offers nothing more.
    prmEngines::RecentItems()->Clear();
    // The list now has a single entry, and RunConnect without an index takes it as the first. Its
    // address is the local database's own, which must withdraw the offer.
    TprmRecentItem::Create("velqor", "127.0.0.1", "54329", "postgres", "s", "admin", "", false, false, false, false);
    seen.clear();
    // A new driver with one step, since both steps of the first have been played. The button is
    // noted and not pressed.
    TDialogDriver local({[&](TvqCustomUserPassForm& Form) {
        (void)note(Form);
        Form.CancelButton()->Click();
    }});
    RunConnect();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].Offered);
}
