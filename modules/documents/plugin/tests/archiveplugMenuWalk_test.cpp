// The client's menu as a new user meets it, in this process: the firm
// database made as the client's first start makes it (the schema project
// beside the program, then its first administrator "admin" with a generated
// password), the client's whole start-up with the plug-ins beside the program
// (bin/plugins), the log-in dialog and the main window. Then every entry of
// the main window's menu is clicked, and every form or report seed of the
// session that no entry shows is run; the seeds that only act are listed, and
// run only when they are harmless. No entry may raise or show an error;
// modal windows are closed as they come, and the pictures of the windows
// opened go to $KV_PNG_DIR when it is set.
#include "core/model/tests/vqeFirmDatabase.h"
#include "core/model/vqeReports.h"
#include "core/screens/tests/vqePictureChecks.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeMain.h"
#include "core/users/tests/vqUserPassTesting.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/engines/prmLangs.h"
#include "framework/designers/pmrBrowser.h"
#include "framework/reports/pmrForms.h"

#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life; SANE's
// test backend (kept loaded, archiveplugScanner_test.cpp) now and then leaves
// a block of its own at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libsane-test.so\n";
}

namespace {

// Answers every question with its default choice.
class TArchiveplugWalkAgreeingBoxer : public IMsgBoxer {
public:
    Integer OutMsg(const std::string&, TMsgChoices, TMsgChoice vDefault, TMsgChoice, TMsgKind, Integer) override {
        return ModalResultOf(vDefault);
    }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice vDefault, TMsgChoice,
                     TMsgKind) override {
        return ModalResultOf(vDefault);
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
};

constexpr const char* cAdministrator = "admin";

// What one seed opened, and what went wrong on the way.
struct TWalkedSeed {
    std::string Name;
    std::string Caption;
    std::string How;   // "menu", "seed" (not on the menu), "listed"
    bool Form = false; // a form or report seed, which opens a window
    std::vector<std::string> Windows;
    std::vector<std::string> Errors;
    std::string Notice; // what it said in place of a window, when that is expected
};

// What a seed says in place of its window on the database a first start
// makes, which holds nothing yet for it to open.
const std::map<std::string, std::string> cFirstStartNotices = {
    {"agnCRMs", "لا توجد علامة متابعة يمكنك إنشاء بطاقة بها"}, // no follow-up marks yet
};

// The report forms whose Browse waits for a choice the first start's
// database cannot offer yet or the walk does not make (no statement stored,
// no final account, the ids of a breakdown left unticked), with what each
// says when it refuses; "" when it refuses without a word.
const std::map<std::string, std::string> cChoiceFirst = {
    {"repAccBalanceCompare", ""},
    {"repAccBalanceSplit", ""},
    {"repAccSheets", "يجب تحديد قائمة"},
    {"repAccFinalSheets", "يجب تحديد الحساب الختامي"},
    {"repBrnSheets", ""},
    {"repDateSheets", ""},
};

// A language-store key shown in place of its text: a message id, or dotted
// words of Latin letters only ("Muniment.Vouchers").
bool ArchiveplugWalkLooksLikeAKey(const std::string& vCaption) {
    static const std::regex cDotted(R"([A-Za-z_]+(\.[A-Za-z_]+)+)");
    for (const char* prefix : {"msg", "wrn", "err", "ID_"})
        if (vCaption.starts_with(prefix)) return true;
    return std::regex_match(vCaption, cDotted);
}

std::string Describe(const std::vector<TWalkedSeed>& vWalked) {
    std::string text;
    for (const TWalkedSeed& seed : vWalked) {
        text += seed.How + " " + seed.Name + " \"" + seed.Caption + "\":";
        for (const std::string& window : seed.Windows)
            text += " [" + window + "]";
        if (!seed.Notice.empty()) text += " said: " + seed.Notice;
        for (const std::string& error : seed.Errors)
            text += "\n    error: " + error;
        text += "\n";
    }
    return text;
}

void KeepPicture(TCustomForm& vForm, const std::string& vName) {
    const char* folder = std::getenv("KV_PNG_DIR");
    if (folder == nullptr || *folder == '\0') return;
    (void)vForm.Grab().save(QString::fromStdString(std::string(folder) + "/walk-" + vName + ".png"));
}

// The client started on a fresh firm database and logged in as its first
// administrator; Body runs inside the client's loop once the main window
// shows its menu, and the window is closed after it.
class TClientRun {
public:
    TClientRun() {
        tkForms::EnsureApplication();
        EXPECT_TRUE(Firm.Create());
        std::unique_ptr<TprmPGConnection> connection = Firm.Connect();
        std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
        Password = vqeSessions::CreateFirstAdministrator(*transaction, cAdministrator);
        // An earlier test's log-in leaves its connection at the head of the
        // recent list, which the start-up would offer (a database gone since).
        prmEngines::RecentItems()->Clear();
        TprmRecentItem::Create(Firm.Name, Firm.Db.Host(), std::to_string(Firm.Db.Port()), Firm.Db.User(), "",
                               cAdministrator, "", false, false, false, false);
    }
    ~TClientRun() {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmEngines::Core()->Sessions()->Clear();
        prmEngines::RecentItems()->Clear();
    }
    TClientRun(const TClientRun&) = delete;
    TClientRun& operator=(const TClientRun&) = delete;

    // False when the main window never showed.
    bool Run(const std::function<void(TvqeMainForm& Main)>& vBody) {
        vqusertest::TDialogDriver driver({vqusertest::TypeAndOK(cAdministrator, Password)});
        bool ran = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* main = dynamic_cast<TvqeMainForm*>(Application()->MainForm());
            if (main == nullptr || !main->Visible() || main->MenuBar()->Items().Count() == 0) return;
            timer.stop();
            ran = true;
            vBody(*main);
            main->Close();
        });
        timer.start(20);
        // An earlier start-up of this process ended the application's loop,
        // which this one would take as asked again: one empty turn clears it.
        if (Application()->Terminated()) {
            QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
            Application()->Run();
        }
        // The program's own identity; the firm database is the test cluster's, not an embedded one.
        TvqeAppInfo info;
        info.Title = "Velqor";
        info.AppGuid = "{3E6B1C2A-8F4D-4B7E-9A51-6D0C2F8B4E17}";
        info.AppID = 1;
        info.LogoName = "logo.png";
        EXPECT_EQ(RunVQE(info), 0);
        EXPECT_EQ(driver.Played(), 1u) << "the log-in dialog was shown once";
        Application()->ProcessMessages();
        return ran;
    }

    // The plug-ins beside the program, loaded once for the process as the
    // start-up loads them (a loaded plug-in is not loaded again), and their
    // agents registered for this run whichever test of the process loaded
    // them first (one that takes back what they registered leaves a later
    // start-up without their menus).
    // The application comes first: the archives plug-in makes a form when it loads.
    struct TPlugins {
        TApplication& Application = tkForms::EnsureApplication();
        vqetest::TPluginAgents Agents;
    } Plugins;
    // The user's folders, the messages shown and what the start-up registers are the test's own.
    kvtest::ScopedUserFolders User;
    vqusertest::TBoxerScope Boxer;
    vqetest::TRegisteredTakenBack Registered;
    vqetest::TFirmDatabase Firm;
    std::string Password;
};

// Lets the loop run: posted events, queued calls and the idle step (the forms' start-up).
void Settle() {
    for (int i = 0; i < 5; ++i) {
        Application()->ProcessMessages();
        tkAppEvents::Idle();
    }
}

std::vector<TCustomForm*> VisibleForms() {
    std::vector<TCustomForm*> forms;
    for (int i = 0; i < Application()->FormCount(); ++i)
        if (Application()->Forms(i)->Visible()) forms.push_back(Application()->Forms(i));
    return forms;
}

template <class TForm> TForm* NewestShown() {
    std::vector<TCustomForm*> forms = VisibleForms();
    for (auto form = forms.rbegin(); form != forms.rend(); ++form)
        if (auto* found = dynamic_cast<TForm*>(*form)) return found;
    return nullptr;
}

bool OpensAWindow(const TSeedItem& vSeed) {
    return dynamic_cast<const TFormSeed*>(&vSeed) != nullptr || dynamic_cast<const TvqReportSeed*>(&vSeed) != nullptr;
}

// Opens seeds one at a time and records what each showed: every window that
// appeared (a modal one is pictured and cancelled as soon as it is active),
// every message shown and every exception that escaped.
class TSeedOpener {
public:
    TSeedOpener(TvqeMainForm& vMain, vqusertest::TRecordingBoxer& vBoxer) : FMain(vMain), FBoxer(vBoxer) {
        QObject::connect(&FModalCloser, &QTimer::timeout, [this] { CloseModal(); });
        FModalCloser.start(10);
    }

    TWalkedSeed Open(TSeedItem& vSeed, const std::string& vHow, const std::function<void()>& vAction) {
        TWalkedSeed walked{vSeed.Name(), vSeed.Caption(), vHow, OpensAWindow(vSeed), {}, {}, {}};
        FCurrent = &walked;
        // Said as it starts, so that a walk that hangs names the entry it hung on.
        std::cout << "opening " << vSeed.Name() << " (" << vHow << ")" << std::endl;
        const size_t messages = FBoxer.Messages.size();
        std::set<TCustomForm*> before;
        for (TCustomForm* form : VisibleForms())
            before.insert(form);
        try {
            vAction();
            Settle();
        } catch (const std::exception& error) {
            walked.Errors.push_back(std::string("raised: ") + error.what());
        } catch (...) {
            walked.Errors.push_back("raised an unknown exception");
        }
        // A report form browses its report as its first button does.
        for (TCustomForm* form : VisibleForms()) {
            auto* report = dynamic_cast<TpmrReportForm*>(form);
            if (report == nullptr || before.contains(form)) continue;
            try {
                report->BrowseBtn()->Click();
                Settle();
            } catch (const std::exception& error) {
                walked.Errors.push_back(std::string("browsing raised: ") + error.what());
            }
            if (NewestShown<TpmrBrowserForm>() == nullptr && !cChoiceFirst.contains(vSeed.Name()))
                walked.Errors.push_back("Browse opened no browser window");
            break;
        }
        for (TCustomForm* form : VisibleForms()) {
            if (before.contains(form)) continue;
            walked.Windows.push_back(form->ClassName() + " \"" + form->Caption() + "\"");
            KeepPicture(*form, vSeed.Name() + (dynamic_cast<TpmrBrowserForm*>(form) != nullptr ? "-browse" : ""));
            for (const std::string& grid : vqetest::GridsReadingOtherWay(*form))
                walked.Errors.push_back(form->ClassName() + "'s grid " + grid + " reads the other way");
        }
        const auto notice = cFirstStartNotices.find(vSeed.Name());
        const auto choice = cChoiceFirst.find(vSeed.Name());
        for (size_t i = messages; i < FBoxer.Messages.size(); ++i) {
            if (notice != cFirstStartNotices.end() && FBoxer.Messages[i] == notice->second && walked.Windows.empty())
                walked.Notice = notice->second;
            else if (choice != cChoiceFirst.end() && !choice->second.empty() && FBoxer.Messages[i] == choice->second)
                walked.Notice = choice->second;
            else
                walked.Errors.push_back("shown: " + FBoxer.Messages[i]);
        }
        // The next seed meets only the main window.
        for (TCustomForm* form : VisibleForms())
            if (form != &FMain && !before.contains(form)) Application()->FreeForm(form);
        Settle();
        FCurrent = nullptr;
        return walked;
    }

private:
    void CloseModal() {
        if (FCurrent == nullptr) return;
        std::vector<TCustomForm*> forms = VisibleForms();
        // Also a dialog its caller owns rather than the application.
        if (TCustomForm* owned = TCustomForm::FormOfWidget(QApplication::activeModalWidget())) forms.push_back(owned);
        for (TCustomForm* form : forms) {
            if (!form->Modal() || form->ModalResult() != 0) continue;
            if (!form->Widget()->isActiveWindow() && ++FWaited < 100) return;
            FWaited = 0;
            FCurrent->Windows.push_back(form->ClassName() + " \"" + form->Caption() + "\" (modal)");
            KeepPicture(*form, FCurrent->Name);
            for (const std::string& grid : vqetest::GridsReadingOtherWay(*form))
                FCurrent->Errors.push_back(form->ClassName() + "'s grid " + grid + " reads the other way");
            DropNewRecord(*form);
            form->SetModalResult(mrCancel);
            return;
        }
    }

    // A card opened on a new record asks before it lets the record go, as it
    // asks a user; the walk says yes, so that the card closes.
    static void DropNewRecord(TCustomForm& vForm) {
        auto* card = dynamic_cast<TprmDBForm*>(&vForm);
        if (card == nullptr || !TprmDBStateHelper::IsEditing(card->DBState())) return;
        const std::shared_ptr<IMsgBoxer> walking = prmClasses::MsgBox()->MsgBoxer();
        const auto agreeing = std::make_shared<TArchiveplugWalkAgreeingBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(agreeing);
        const bool dropped = card->Cancel();
        prmClasses::MsgBox()->SetMsgBoxer(walking);
        EXPECT_TRUE(dropped) << vForm.ClassName();
    }

    TvqeMainForm& FMain;
    vqusertest::TRecordingBoxer& FBoxer;
    TWalkedSeed* FCurrent = nullptr;
    int FWaited = 0;
    QTimer FModalCloser;
};

// The menu's entries that run a seed, in the menu's order.
void CollectEntries(TTBCustomItem& vItem, std::vector<TTBCustomItem*>& vEntries) {
    for (Integer i = 0; i < vItem.Count(); ++i) {
        TTBCustomItem* item = vItem.Items(i);
        auto* seed = dynamic_cast<TSeedItem*>(item->TagObject());
        if (item->Count() > 0 || (seed != nullptr && seed->SubMenu()))
            CollectEntries(*item, vEntries);
        else if (seed != nullptr)
            vEntries.push_back(item);
    }
}

// Seeds that only act and whose run changes nothing and opens nothing
// that waits for a user; the other acting seeds are listed only.
bool Harmless(const TSeedItem& vSeed) {
    static const std::set<std::string> cHarmless = {"Recents", "Favorites"};
    return cHarmless.contains(vSeed.Name());
}

TEST(archiveplugMenuWalk, EveryMenuEntryAndFormSeedOpensOnTheDatabaseTheFirstStartMade) {
    KV_REQUIRE_PG();
    TClientRun client;
    std::vector<TWalkedSeed> walked;
    std::vector<std::string> entryNames;
    const bool ran = client.Run([&](TvqeMainForm& main) {
        KeepPicture(main, "main");
        TvqeSession* session = main.VQESession();
        ASSERT_NE(session, nullptr);
        TSeedOpener opener(main, *client.Boxer.Boxer);
        std::set<std::string> done;
        std::vector<TTBCustomItem*> entries;
        CollectEntries(main.MenuBar()->Items(), entries);
        // Names first: running a seed may rebuild the menu.
        for (TTBCustomItem* entry : entries)
            entryNames.push_back(entry->Name());
        for (const std::string& name : entryNames) {
            std::vector<TTBCustomItem*> now;
            CollectEntries(main.MenuBar()->Items(), now);
            TTBCustomItem* entry = nullptr;
            for (TTBCustomItem* item : now)
                if (item->Name() == name) entry = item;
            if (entry == nullptr) {
                walked.push_back({name, "", "menu", false, {}, {"the entry went from the menu"}, {}});
                continue;
            }
            auto* seed = dynamic_cast<TSeedItem*>(entry->TagObject());
            done.insert(seed->Name());
            if (!OpensAWindow(*seed) && !Harmless(*seed)) {
                walked.push_back({seed->Name(), seed->Caption(), "listed", false, {}, {}, {}});
                continue;
            }
            walked.push_back(opener.Open(*seed, "menu", [entry] { entry->Click(); }));
        }
        // The session's seeds that no entry shows.
        std::vector<std::string> names;
        for (TSeedItem* seed : *session->Capsules())
            names.push_back(seed->Name());
        for (const std::string& name : names) {
            TSeedItem* seed = session->Capsules()->Find(name);
            if (seed == nullptr || done.contains(name) || seed->SubMenu()) continue;
            done.insert(name);
            if (!OpensAWindow(*seed) && !Harmless(*seed)) {
                walked.push_back({name, seed->Caption(), "listed", false, {}, {}, {}});
                continue;
            }
            walked.push_back(opener.Open(*seed, "seed", [seed] { (void)seed->Execute(nullptr); }));
        }
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    const std::string report = Describe(walked);
    std::cout << report;
    ::testing::Test::RecordProperty("walked", report);
    EXPECT_FALSE(entryNames.empty());
    for (const TWalkedSeed& seed : walked) {
        SCOPED_TRACE(seed.How + " " + seed.Name + " \"" + seed.Caption + "\"");
        EXPECT_TRUE(seed.Errors.empty()) << ::testing::PrintToString(seed.Errors);
        EXPECT_FALSE(ArchiveplugWalkLooksLikeAKey(seed.Caption)) << "a key in place of the caption";
        if (seed.Form) {
            EXPECT_FALSE(seed.Windows.empty() && seed.Notice.empty()) << "no window opened, nothing said";
        }
    }
}

} // namespace

namespace {

// The report form of a menu entry, opened as the entry opens it.
TpmrReportForm* OpenReportForm(TvqeSession& vSession, const std::string& vSeed) {
    EXPECT_TRUE(vSession.Capsules()->Execute(vSeed));
    Settle();
    for (TCustomForm* shown : VisibleForms())
        if (auto* form = dynamic_cast<TpmrReportForm*>(shown)) return form;
    return nullptr;
}

TEST(archiveplugReportForms, BrowseAndPreviewOfTheUsersReportShowTheSessionsOfTheFirmDatabase) {
    KV_REQUIRE_PG();
    TClientRun client;
    const bool ran = client.Run([&](TvqeMainForm& main) {
        TvqeSession* session = main.VQESession();
        ASSERT_NE(session, nullptr);
        TpmrReportForm* form = OpenReportForm(*session, "repUsers");
        ASSERT_NE(form, nullptr);
        form->BrowseBtn()->Click();
        Settle();
        auto* browser = NewestShown<TpmrBrowserForm>();
        ASSERT_NE(browser, nullptr) << "Browse opened no browser window";
        browser->SetBounds(0, 0, 900, 420);
        Settle();
        KeepPicture(*browser, "repUsers-browse");
        // The log-in's own session row, under the administrator's name.
        EXPECT_GE(browser->BrowseGrid.GetVCount(), 1);
        browser->FindEdit.SetText(cAdministrator);
        EXPECT_EQ(browser->FindEdit.Color(), clWindow) << "no row holds \"admin\"";
        // With no stored design the columns are titled in the client's
        // language, the log-in time shows with its time and yes-or-no in words.
        TpmrCustomReport* report = browser->Report();
        ASSERT_NE(report, nullptr);
        const auto cellTexts = [](const TkvrRow* Row) {
            std::map<std::string, std::string> texts;
            for (TkvrCell* cell = Row != nullptr ? Row->First() : nullptr; cell != nullptr; cell = cell->Next())
                if (const TkvrDesignCell* design = cell->DesignCell(); design != nullptr && design->Layout() != nullptr)
                    texts[design->Layout()->Name()] = cell->DisplayText();
            return texts;
        };
        // The titles lead the rows; the session follows them.
        const TkvrRow* titleRow = report->Items()->First();
        ASSERT_NE(titleRow, nullptr);
        std::map<std::string, std::string> titles = cellTexts(titleRow);
        std::map<std::string, std::string> values = cellTexts(titleRow->Next());
        EXPECT_EQ(browser->StatusBar.Text(pmrBrowser::spRows), prmLangs::_("%d [Rows]", {report->Items()->Count() - 1}))
            << "the titles are counted as a row";
        EXPECT_EQ(titles["SesUser"], "المستخدم");
        EXPECT_EQ(titles["SesInDate"], "وقت الدخول");
        EXPECT_EQ(titles["SesIsAuto"], "تلقائي");
        EXPECT_EQ(values["SesUser"], cAdministrator);
        EXPECT_EQ(values["SesIsAuto"], "لا");
        EXPECT_TRUE(std::regex_match(values["SesInDate"], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d)")))
            << values["SesInDate"];
        const std::vector<std::string> noMessages;
        EXPECT_EQ(client.Boxer.Boxer->Messages, noMessages);

        // Preview: the print options are confirmed as they come, then the pages show.
        std::vector<std::string> dialogs;
        QTimer confirm;
        QObject::connect(&confirm, &QTimer::timeout, [&] {
            if (TCustomForm* modal = TCustomForm::FormOfWidget(QApplication::activeModalWidget());
                modal != nullptr && modal->ModalResult() == 0) {
                dialogs.push_back(modal->ClassName());
                modal->SetModalResult(mrOk);
            }
        });
        confirm.start(20);
        const std::vector<TCustomForm*> before = VisibleForms();
        form->PreviewBtn()->Click();
        Settle();
        confirm.stop();
        TCustomForm* preview = nullptr;
        for (TCustomForm* shown : VisibleForms())
            if (std::find(before.begin(), before.end(), shown) == before.end()) preview = shown;
        ASSERT_NE(preview, nullptr) << "Preview opened no window; dialogs " << ::testing::PrintToString(dialogs);
        KeepPicture(*preview, "repUsers-preview");
        EXPECT_EQ(client.Boxer.Boxer->Messages, noMessages);
    });
    ASSERT_TRUE(ran);
}

TEST(archiveplugReportForms, AReportThatFailsSaysWhyOverItsForm) {
    KV_REQUIRE_PG();
    TClientRun client;
    const bool ran = client.Run([&](TvqeMainForm& main) {
        TvqeSession* session = main.VQESession();
        ASSERT_NE(session, nullptr);
        TpmrReportForm* form = OpenReportForm(*session, "repUsers");
        ASSERT_NE(form, nullptr);
        // The report's source is gone from the database.
        vqetest::Exec(*client.Firm.Connect(), "drop view \"viewSessions\" cascade");
        form->BrowseBtn()->Click();
        Settle();
        ASSERT_EQ(client.Boxer.Boxer->Messages.size(), 1u);
        const std::string& message = client.Boxer.Boxer->Messages[0];
        EXPECT_EQ(message.rfind("Cannot view the report \"المستخدمين\": ", 0), 0u) << message;
        EXPECT_NE(message.find("viewSessions"), std::string::npos) << message;
        EXPECT_TRUE(form->Visible()) << "the form stays for another try";
    });
    ASSERT_TRUE(ran);
}

} // namespace
