/*
 * Runs the tool's main window inside the test process: settings files are written into temporary
 * folders, the form is built on them, its widgets are worked by code, and the resulting texts,
 * files and databases are checked. Questions the window asks go through the shared message box
 * registry, where a scripted prompt answers from queues and records each text. The folders and the
 * prompt must be ready before the form is built. Restores and backups run on after the click that
 * starts them, so tests wait until the tool is no longer busy before they look at results. The
 * tests built on the fixture need its PostgreSQL cluster and its fixed clock.
 */
#include "programs/backup/Main.h"

#include "programs/backup/GUIMsgBox.h"
#include "programs/backup/kvMsgBox.h"
#include "programs/backup/tests/PGToolFixture.h"

#include "platform/rtl/rtlIniFiles.h"
#include "platform/toolkit/tkForms.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <sys/stat.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace pgktest;

namespace {

// Folder for the window pictures the tests save; KV_TEST_PICTURES overrides /tmp.
std::string MainPictureFolder() {
    const char* dir = std::getenv("KV_TEST_PICTURES");
    return dir ? dir : "/tmp";
}

// Answers the window's questions from a script and keeps what was asked.
class TScriptPrompt : public TMsgPrompt {
public:
    // The three queues are used up from the front, one entry per question, so an answer no
    // question took stays for the next question of that kind. Tests assign a whole new queue just
    // before the click it is meant for.
    std::deque<TmsgChoice> Choices;    // for Choose; the default when empty
    std::deque<std::string> Inputs;    // for Input; Cancel when empty
    std::deque<int> Picks;             // for Select; Cancel when empty
    std::vector<std::string> Asked;    // every text shown or asked
    std::vector<std::vector<std::string>> Lists;

    // The result is a position in selects, not the choice itself: with Yes at 0 and No at 1, a
    // queued msgcNo returns 1. A queued choice that is not offered is still used up, and the
    // default is returned.
    int Choose(const std::string& text, const TmsgSelects& selects, int defaultIndex, int, TmsgKind) override {
        Asked.push_back(text);
        if (Choices.empty()) return defaultIndex;
        const TmsgChoice wanted = Choices.front();
        Choices.pop_front();
        for (size_t i = 0; i < selects.size(); ++i)
            if (selects[i].Choice == wanted) return int(i);
        return defaultIndex;
    }
    int Input(std::string& value, const std::string& prompt, const TmsgSelects&, int defaultIndex, int cancelIndex,
              TmsgKind) override {
        // Recorded before value is overwritten, so the brackets hold the name the window proposed,
        // which tests check, and not the scripted answer.
        Asked.push_back(prompt + " [" + value + "]");
        // On Cancel value keeps the proposal; the caller learns of it only by the returned index.
        if (Inputs.empty()) return cancelIndex;
        value = Inputs.front();
        Inputs.pop_front();
        return defaultIndex;
    }
    int Select(int& index, const std::string& text, const std::vector<std::string>& items, const TmsgSelects&,
               int defaultIndex, int cancelIndex, TmsgKind) override {
        Asked.push_back(text);
        // The items are kept even when the answer is Cancel, so a test can check a list without
        // picking from it.
        Lists.push_back(items);
        if (Picks.empty()) return cancelIndex;
        // index is the zero-based entry picked, while the returned number is the button pressed;
        // the two must not be mixed up.
        index = Picks.front();
        Picks.pop_front();
        return defaultIndex;
    }
    void ShowStatus(const std::string& text, const void*) override { Asked.push_back("status: " + text); }
    void HideStatus(const void*) override {}
    TInfo GetInfo() const override { return {"SCRIPT", "Script"}; }
    // Compares whole texts; part of a message does not match. Status texts need their "status: "
    // prefix, and inputs their bracketed proposal.
    bool WasAsked(const std::string& text) const {
        return std::find(Asked.begin(), Asked.end(), text) != Asked.end();
    }
};

// The window's files in folders of the test: the program folder (with its
// own pgkeeper.ini) and the user's local folder, which is the work folder.
struct TPlaces {
    TPlaces() {
        // Widgets cannot be made without an application object, so it has to exist before the
        // first form.
        tkForms::EnsureApplication();
        fs::create_directories(Program.Path());
        Places.ProgramFolder = Program.Path().string();
        // Only a path here; the folder itself is not created by this constructor. WriteFile makes
        // it when a test puts a settings file there.
        Places.LocalFolder = Local.Path().string() + "/pgkeeper";
        // The translations the program ships, beside the test program.
        Places.LangFolder = TMainFormPlaces::Defaults().LangFolder;
    }
    // Ends in a slash, so tests append file and folder names directly.
    std::string Work() const { return Places.LocalFolder + "/"; }
    std::string Ini() const { return Work() + "pgkeeper.ini"; }
    // The temporary folders must outlive the form that works in them. Tests declare TPlaces before
    // the form, so the form is destroyed first.
    kvtest::TempDir Program, Local;
    TMainFormPlaces Places;
};

TScriptPrompt& Script() {
    // Drops the prompts of an earlier test, so that none of its queued answers or recorded texts
    // reach this one. The returned reference is good only until the next Clear, as the prompt was
    // handed over to the registry.
    MsgBox().Clear();
    return *static_cast<TScriptPrompt*>(MsgBox().Register(std::make_unique<TScriptPrompt>(), true));
}

void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack
    // and its effect can be checked on the next line. Only the press is sent, no release.
    QApplication::sendEvent(widget, &press);
}

std::vector<std::string> Entries(QListWidget* list) {
    std::vector<std::string> entries;
    for (int i = 0; i < list->count(); ++i)
        entries.push_back(list->item(i)->text().toStdString());
    return entries;
}

// A click of the mouse on an entry of the list.
void ClickEntry(QListWidget* list, int row) {
    // visualItemRect is in viewport coordinates, which is why the events below go to the viewport
    // and not to the list. The list should be shown first, so that its rows are laid out.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The two button arguments differ on release: the left button caused the event, but no
        // button is held down any more.
        QMouseEvent event(type, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
}

// Creates the missing folders and replaces an existing file. The temporary stream closes at the
// end of the statement, so the text is on disk when this returns.
void WriteFile(const std::string& file, const std::string& text) {
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file) << text;
}

} // namespace

// Each form lives in its own block, because the file checks that follow expect the settings to be
// written by the time the form is gone; no test step here calls SaveSettings.
TEST(PgkeeperMain, SettingsSurviveARestartAndThePasswordNeverStaysInTheSettingsFile) {
    TPlaces places;
    Script();
    // An older settings file: a clear password, a list with a gap.
    WriteFile(places.Ini(), "[options]\nsavepassword=1\nusername=postgres\npassword=old'clear\nport=\n"
                            "RestoreFileOverwrite=1\n[data]\ndata0=firm\ndata1=\ndata2=شركة_النور\ndata3=o'brien\"x\n");
    {
        TMainForm form(places.Places);
        EXPECT_EQ(form.WorkFolder(), places.Work());
        EXPECT_EQ(form.UserNameEdit->text(), "postgres");
        EXPECT_EQ(form.PasswordEdit->text(), "old'clear") << "a clear value of an older file is still read";
        EXPECT_TRUE(form.RestoreFileOverwriteChk->isChecked());
        // The empty data1 is skipped and the later entries close up: three entries from data0,
        // data2 and data3.
        EXPECT_EQ(Entries(form.BackupDatabasesList), (std::vector<std::string>{"firm", "شركة_النور", "o'brien\"x"}));
        EXPECT_EQ(form.Selected(), "firm");
        EXPECT_EQ(form.DirectoryEdit->text(), "./");
        // An empty port is 5432; "./" is the work folder.
        form.UpdateTool();
        EXPECT_EQ(form.PGTool().Port, "5432");
        EXPECT_EQ(form.PGTool().BackupFolder, places.Work());
        EXPECT_EQ(form.PGTool().DatabaseFolder("firm"), places.Work() + "firm/");
        // A relative folder without a slash is taken below the work folder and gets its closing
        // slash: "backups" becomes the work folder plus "backups/".
        form.DirectoryEdit->setText("backups");
        form.UpdateTool();
        EXPECT_EQ(form.PGTool().BackupFolder, places.Work() + "backups/");
        form.DirectoryEdit->setText("./");
        // Set after the last UpdateTool, so it can reach the disk only through the saving at the
        // form's end. The colon and the backslash must come back unchanged in the next form.
        form.PasswordEdit->setText("s3cr:et\\x");
    }
    {
        TMemIniFile ini(places.Ini());
        EXPECT_FALSE(ini.ValueExists("options", "password")) << "the clear value is gone";
        EXPECT_EQ(ini.ReadString("options", "username", ""), "postgres");
        EXPECT_EQ(ini.ReadString("options", "version", ""), "2");
        // Saving numbers the entries anew without the gap: the name read from data2 is now data1,
        // and the key data3 has to go or it would be read as a further entry.
        EXPECT_EQ(ini.ReadString("data", "data1", ""), "شركة_النور");
        EXPECT_FALSE(ini.ValueExists("data", "data3"));
        struct stat st {};
        ASSERT_EQ(::stat((places.Work() + "pgkeeper.password").c_str(), &st), 0);
        // The mask drops the file type bits of st_mode; 0600 lets only the owner read and write
        // the password file.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // Searches the raw text of the file, so the password would be found under whatever key it
        // had been stored.
        std::ifstream in(places.Ini());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("s3cr"), std::string::npos);
    }
    {
        TMainForm form(places.Places);
        EXPECT_EQ(form.PasswordEdit->text(), "s3cr:et\\x");
        EXPECT_TRUE(form.RestoreFileOverwriteChk->isChecked());
        // Without "savepassword" neither the name nor the password is kept.
        form.SavePasswordChk->setChecked(false);
        form.RestoreFileOverwriteChk->setChecked(false);
    }
    {
        TMemIniFile ini(places.Ini());
        EXPECT_FALSE(ini.ValueExists("options", "username"));
        EXPECT_FALSE(ini.ValueExists("options", "password"));
        EXPECT_FALSE(fs::exists(places.Work() + "pgkeeper.password"));
        // The default given is true, so a false result proves that the key was written; a missing
        // key would fail here.
        EXPECT_FALSE(ini.ReadBool("options", "RestoreFileOverwrite", true));
    }
    TMainForm form(places.Places);
    EXPECT_TRUE(form.UserNameEdit->text().isEmpty());
    EXPECT_TRUE(form.PasswordEdit->text().isEmpty());
    EXPECT_FALSE(form.RestoreFileOverwriteChk->isChecked());
    EXPECT_TRUE(form.LogEdit->toPlainText().contains("This Device: "));
}

TEST(PgkeeperMain, ThePortableCopyWorksInItsOwnFolderAndTheExpertSeesEveryCommand) {
    TPlaces places;
    Script();
    WriteFile(places.Places.ProgramFolder + "/pgkeeper.ini", "[options]\nportable=1\nVQProducts=1\n");
    {
        // Adds to the file just written, keeping its portable key. The values stay in memory until
        // UpdateFile writes them, and the form must find them on disk.
        TMemIniFile ini(places.Places.ProgramFolder + "/pgkeeper.ini");
        ini.WriteBool("options", "expert", true);
        ini.WriteString("options", "lib", "pg/bin");
        ini.UpdateFile();
    }
    TMainForm form(places.Places);
    EXPECT_TRUE(form.Portable());
    // With portable=1 in the program folder's settings the work folder is the program folder; the
    // local folder of the test is not used.
    EXPECT_EQ(form.WorkFolder(), places.Places.ProgramFolder + "/");
    EXPECT_TRUE(form.VQProductsChk->isChecked());
    EXPECT_TRUE(form.Expert());
    // A relative "lib" is resolved against the program folder.
    EXPECT_EQ(form.PGTool().PGPath, places.Places.ProgramFolder + "/pg/bin");
    // isVisible is true only when the widget and all its parents are shown, so the checks on the
    // panel and buttons mean something only after this.
    form.show();
    EXPECT_TRUE(form.AdminPanel->isVisible());
    EXPECT_TRUE(form.RestoreByDateBtn->isVisible());
    EXPECT_TRUE(form.RestoreFilePageControl->isTabVisible(form.RestoreFilePageControl->indexOf(form.ExportTab)));
    EXPECT_TRUE(form.RestoreFilePageControl->isTabVisible(form.RestoreFilePageControl->indexOf(form.AdminTab)));
    EXPECT_FALSE(form.QuickBackupChk->isVisible());
}

TEST(PgkeeperMain, CtrlUpAndDownMoveTheSelectedEntryWithinTheList) {
    TPlaces places;
    Script();
    WriteFile(places.Ini(), "[data]\ndata0=firm\ndata1=شركة_النور\ndata2=goldshop\n");
    TMainForm form(places.Places);
    QListWidget* list = form.BackupDatabasesList;
    // The cases share one list and build on each other, so their order matters. The first two hit
    // the ends and change nothing. The third moves firm from row 0 to 1; the fourth starts from
    // that order and moves goldshop from row 2 to 1, which leaves firm last.
    const struct {
        int Row, Key;
        std::vector<std::string> Order;
        int Selected;
    } cases[] = {
        {0, Qt::Key_Up, {"firm", "شركة_النور", "goldshop"}, 0},
        {2, Qt::Key_Down, {"firm", "شركة_النور", "goldshop"}, 2},
        {0, Qt::Key_Down, {"شركة_النور", "firm", "goldshop"}, 1},
        {2, Qt::Key_Up, {"شركة_النور", "goldshop", "firm"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        list->setCurrentRow(c.Row);
        Key(list, c.Key, Qt::ControlModifier);
        EXPECT_EQ(Entries(list), c.Order);
        // The selection must follow the moved entry, so that repeated presses keep moving the same
        // one.
        EXPECT_EQ(list->currentRow(), c.Selected);
    }
    // Without Ctrl the arrows only move the selection.
    list->setCurrentRow(0);
    Key(list, Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"شركة_النور", "goldshop", "firm"}));
    // The plain arrow has just selected row 1, goldshop, so that is the entry removed. The two
    // left are saved as data0 and data1.
    form.RemoveDatabaseBtn->click();
    form.SaveSettings();
    TMemIniFile ini(places.Ini());
    EXPECT_EQ(ini.ReadString("data", "data0", ""), "شركة_النور");
    EXPECT_EQ(ini.ReadString("data", "data1", ""), "firm");
}

TEST(PgkeeperMain, ArabicTurnsTheWindowRightToLeftAndTheLogLinesAreTrimmed) {
    TPlaces places;
    TScriptPrompt& script = Script();
    WriteFile(places.Ini(), "[data]\ndata0=firm\ndata1=شركة_النور\n");
    TMainForm form(places.Places);
    EXPECT_EQ(form.LangListCbo->currentText(), "English");
    EXPECT_EQ(form.windowTitle(), "Velqor PG backup tool");
    EXPECT_EQ(form.QuickBackupChk->text(), "Quick backup (exclude huge tables)") << "the English file's wording";
    // The leading spaces and the line end go; the log then shows "Backuping: firm".
    form.Log("  Backuping: firm\r\n", lgStatus);
    form.Log("Backuping: firm Done", lgDone);
    form.Log("Finished", lgMessage);
    // The later "Finished" does not replace the Done text in the panel; as an lgMessage it goes to
    // the prompt, which is checked below.
    EXPECT_EQ(form.InfoPanel->text(), "Backuping: firm Done");
    EXPECT_TRUE(form.StatusTimer->isActive());
    EXPECT_EQ(form.StatusTimer->interval(), 5000);
    // One empty line stands between the status and the Done entry, and none before "Finished".
    EXPECT_TRUE(form.LogEdit->toPlainText().endsWith("Backuping: firm\n\nBackuping: firm Done\nFinished"));
    EXPECT_TRUE(script.WasAsked("Finished"));
    // Cuts the five second wait to nothing. The loop below then runs the event loop until the
    // timer has emptied the panel, with 100 passes as its limit, so a timer that never fires fails
    // the test instead of hanging it.
    form.StatusTimer->setInterval(0);
    form.StatusTimer->start();
    for (int i = 0; i < 100 && !form.InfoPanel->text().isEmpty(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(form.InfoPanel->text().isEmpty());
    EXPECT_FALSE(form.StatusTimer->isActive());
    form.InfoPanel->setText("Velqor PG backup tool");

    form.resize(900, 560);
    form.show();
    // Lets the pending layout and paint events run, so that the picture shows the finished window.
    QApplication::processEvents();
    form.grab().save(QString::fromStdString(MainPictureFolder() + "/pgkeeper_main_ltr.png"));
    form.LangListCbo->setCurrentIndex(form.LangListCbo->findText("Arabic"));
    EXPECT_EQ(form.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(form.BackupBtn1->text(), "&نسخ احتياطي");
    EXPECT_EQ(form.RestoreFilePageControl->tabText(1), "استعادة ملف");
    // The window's direction must not carry over to the log and the folder field, which stay left
    // to right.
    EXPECT_EQ(form.LogEdit->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(form.DirectoryEdit->layoutDirection(), Qt::LeftToRight) << "a path reads left to right";
    QApplication::processEvents();
    form.grab().save(QString::fromStdString(MainPictureFolder() + "/pgkeeper_main_rtl.png"));
    form.SaveSettings();
    // The setting holds the language's name as listed in the combo box, not its position.
    EXPECT_EQ(TMemIniFile(places.Ini()).ReadString("options", "Language", ""), "Arabic");
    form.LangListCbo->setCurrentIndex(0);
    EXPECT_EQ(form.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(form.BackupBtn1->text(), "&Backup");
    form.ClearLogMnu->trigger();
    EXPECT_TRUE(form.LogEdit->toPlainText().isEmpty());
}

TEST(PgkeeperMain, StampsReadAsDatesAndShortOnesLeaveEmptyParts) {
    // The stamp is cut at fixed places into 4, 2, 2, 2, 2 and 2 digits, while the separators are
    // always put in. With 12 digits the seconds are empty and the caption ends in a colon; "2024"
    // gives "2024-- ::".
    const struct {
        const char* Stamp;
        const char* Caption;
    } cases[] = {
        {"20240131235958", "2024-01-31 23:59:58"},
        {"202401312359", "2024-01-31 23:59:"},
        {"2024", "2024-- ::"},
        {"", "-- ::"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stamp);
        EXPECT_EQ(TMainForm::StampCaption(c.Stamp), c.Caption);
    }
}

// The window on the firm databases: list, add, back up, restore last, by date,
// from a file and a save point, copy, rename, drop, the product dates.
TEST_F(PGToolTest, TheWindowBacksUpAndRestoresWhatItLooksAfter) {
    TPlaces places;
    TScriptPrompt& script = Script();
    // Names this test makes that the fixture's own cleaning does not cover; one left by a stopped
    // run would make the copy or rename fail.
    for (const std::string& left : {std::string("نسخة.copy"), kQuoted + "2"})
        kvtest::ExecOnCluster("drop database if exists " + PGTool::QuoteIdent(left));
    TMainForm form(places.Places);
    form.UserNameEdit->setText(QString::fromStdString(Details.User()));
    form.PortEdit->setText(QString::number(Details.Port()));
    // Waits for the running job and then handles what is still pending. The job reports through
    // the event loop, so a plain sleep would never see it end. An ASSERT in a lambda leaves only
    // the lambda, and the test body goes on.
    auto drain = [&] {
        ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return !form.PGTool().Busy(); }, 120000));
        rtl::ProcessPending(50);
    };
    auto add = [&](const std::string& name) {
        form.DatabasesCbo->setCurrentIndex(form.DatabasesCbo->findText(QString::fromStdString(name)));
        form.AddDatabaseBtn->click();
    };

    form.ListDatabasesBtn->click();
    ASSERT_GE(form.DatabasesCbo->findText(QString::fromStdString(kArabic)), 0);
    EXPECT_GE(form.DatabasesCbo->findText("goldshop"), 0);
    EXPECT_EQ(form.DatabasesCbo->currentIndex(), 0);
    // kFirm is added a second time and must not appear twice.
    for (const std::string& name : {kFirm, kQuoted, kFirm})
        add(name);
    EXPECT_EQ(Entries(form.BackupDatabasesList), (std::vector<std::string>{kFirm, kQuoted})) << "added once";
    EXPECT_EQ(form.Selected(), kQuoted) << "the added entry is selected";
    form.BackupDatabasesList->setCurrentRow(0);

    // Backup all as product databases writes the dates; both go below the work folder.
    form.VQProductsChk->setChecked(true);
    form.BackupAllBtn->click();
    drain();
    // The fixture's fixed clock as a stamp; backup files and set-aside databases carry it in their
    // names.
    const std::string stamp = "20240131235958";
    const std::string firmFolder = places.Work() + "firm/";
    EXPECT_TRUE(fs::exists(firmFolder + "firm." + stamp + ".backup"));
    EXPECT_TRUE(fs::exists(places.Work() + kQuoted + "/" + kQuoted + "." + stamp + ".backup"));
    EXPECT_TRUE(script.WasAsked("Finished"));
    {
        // The block closes this connection before the restores below, as PostgreSQL refuses to
        // rename or drop a database that other sessions are using.
        auto connection = Open(kFirm);
        EXPECT_EQ(Rows(*connection, "select count(*) from \"System\" where \"SysValue\" = '2024-01-31 23:59:58 at " +
                                        PGTool::DeviceID() + "'"),
                  (std::vector<std::vector<std::string>>{{"2"}}));
    }
    form.resize(900, 560);
    form.show();
    // Clicks the already current row with the mouse, which fills the labels for that database.
    ClickEntry(form.BackupDatabasesList, 0);
    EXPECT_EQ(form.BackupDeviceIDLbl->text().toStdString(), PGTool::DeviceID());
    form.InfoBtn->click();
    EXPECT_TRUE(form.LogEdit->toPlainText().contains("LastBackupDate: 2024-01-31 23:59:58 at "));
    EXPECT_TRUE(form.LogEdit->toPlainText().contains("PQLib Version: "));

    // A save point, then restore it.
    script.Inputs = {"before-upgrade"};
    form.SavePointBtn->click();
    drain();
    EXPECT_TRUE(fs::exists(firmFolder + "points/before-upgrade.backup"));
    script.Inputs = {"../outside"};
    form.SavePointBtn->click();
    // Checked without draining: a refused name must not have started a job at all.
    EXPECT_FALSE(form.PGTool().Busy()) << "a point name that is no file name is refused";

    // Restore last needs a Yes; No does nothing.
    script.Choices = {msgcNo};
    form.RestoreLastBtn->click();
    EXPECT_FALSE(form.PGTool().Busy());
    script.Choices = {msgcYes};
    form.RestoreLastBtn->click();
    drain();
    EXPECT_TRUE(Exists("firm.old_" + stamp));
    // The clock stands still, so the next restore of firm sets the old database aside under this
    // very name; it must be free again.
    kvtest::ExecOnCluster("drop database \"firm.old_" + stamp + "\"");

    // Restore by date: newest first, then "Last Backup"; the older one is picked.
    WriteFile(firmFolder + "firm.20230105080910.backup", "");
    // The empty file is replaced by a real backup under an older stamp, so picking that date gives
    // the tool something it can restore.
    fs::copy_file(firmFolder + "firm." + stamp + ".backup", firmFolder + "firm.20230105080910.backup",
                  fs::copy_options::overwrite_existing);
    // Entry 1 is the 2023 backup, as the list runs from newest to oldest.
    script.Picks = {1};
    form.RestoreByDateBtn->click();
    // back() on an empty vector is undefined, so the test stops here if no list was shown.
    ASSERT_FALSE(script.Lists.empty());
    EXPECT_EQ(script.Lists.back(),
              (std::vector<std::string>{"2024-01-31 23:59:58", "2023-01-05 08:09:10", "Last Backup"}));
    EXPECT_TRUE(form.PGTool().Busy());
    drain();
    EXPECT_TRUE(Exists("firm.old_" + stamp));
    kvtest::ExecOnCluster("drop database \"firm.old_" + stamp + "\"");

    // Restore point lists the points by name.
    script.Picks = {0};
    form.RestorePointBtn->click();
    // The points appear by name only, without their folder or the ".backup" ending.
    EXPECT_EQ(script.Lists.back(), (std::vector<std::string>{"before-upgrade"}));
    drain();
    kvtest::ExecOnCluster("drop database \"firm.old_" + stamp + "\"");

    // A file into a new database: the name proposed from the file.
    form.OnChooseFile = [&](const std::string& filter) {
        // The hook takes the place of the file dialog; the filter it receives shows that this
        // button offers only ".backup" files.
        EXPECT_EQ(filter, "*.backup");
        return firmFolder + "firm." + stamp + ".backup";
    };
    form.BrowseBackupBtn->click();
    script.Inputs = {"نسخة"};
    form.RestoreNewFromFileBtn->click();
    // The proposal is the file's name without ".backup", so it still carries the stamp.
    EXPECT_TRUE(script.WasAsked("Enter then name of new Database to restore [firm." + stamp + "]"));
    drain();
    EXPECT_TRUE(Exists("نسخة"));

    // Restore from a file must name the selected database.
    form.OnChooseFile = [&](const std::string& filter) {
        EXPECT_EQ(filter, "*.backup; *.sql");
        return places.Work() + kQuoted + "/" + kQuoted + "." + stamp + ".backup";
    };
    // Row 0 is firm while the chosen file belongs to kQuoted, so the restore is refused. With row
    // 1 selected the same file matches and goes ahead after a Yes.
    form.BackupDatabasesList->setCurrentRow(0);
    form.RestoreFromFileBtn->click();
    EXPECT_TRUE(script.WasAsked("Please select backup file with same name of database selected"));
    form.BackupDatabasesList->setCurrentRow(1);
    script.Choices = {msgcYes};
    form.RestoreFromFileBtn->click();
    drain();
    EXPECT_TRUE(Exists(kQuoted + ".old_" + stamp));

    // The server list's copy, rename and drop, with quotes and Arabic.
    form.ListDatabasesBtn->click();
    form.DatabasesCbo->setCurrentIndex(form.DatabasesCbo->findText(QString::fromStdString(kQuoted)));
    script.Inputs = {kQuoted};
    form.CopyBtn->click();
    EXPECT_TRUE(script.WasAsked("you cant copy on same database"));
    script.Inputs = {"نسخة.copy"};
    form.CopyBtn->click();
    EXPECT_TRUE(script.WasAsked("status: Coping " + kQuoted + " to نسخة.copy"));
    // Copy, rename and drop are checked right after the click, with no drain.
    EXPECT_TRUE(Exists("نسخة.copy"));
    // The copy becomes the current entry, so the rename that follows acts on it and not on
    // kQuoted.
    EXPECT_EQ(form.DatabasesCbo->currentText().toStdString(), "نسخة.copy");
    script.Inputs = {kQuoted + "2"};
    form.RenameBtn->click();
    EXPECT_TRUE(Exists(kQuoted + "2"));
    // Makes the current entry carry the new name, since Drop asks about and drops the entry's
    // text.
    form.DatabasesCbo->setItemText(form.DatabasesCbo->currentIndex(), QString::fromStdString(kQuoted + "2"));
    script.Choices = {msgcYes};
    form.DropBtn->click();
    EXPECT_TRUE(script.WasAsked("Are you sure you want to drop: " + kQuoted + "2?"));
    EXPECT_FALSE(Exists(kQuoted + "2"));
    EXPECT_LT(form.DatabasesCbo->findText(QString::fromStdString(kQuoted + "2")), 0);
    kvtest::ExecOnCluster("drop database \"نسخة\"");

    // Ctrl held on List shows only the tool's temporary and old databases.
    form.ListDatabasesClick(Qt::ControlModifier);
    // Collects only names with this test's stamp, so set-aside databases of other origin on the
    // cluster do not matter. firm's were dropped along the way, which leaves the one of kQuoted.
    std::vector<std::string> temps;
    for (int i = 0; i < form.DatabasesCbo->count(); ++i)
        if (form.DatabasesCbo->itemText(i).contains(QString::fromStdString(stamp)))
            temps.push_back(form.DatabasesCbo->itemText(i).toStdString());
    EXPECT_EQ(temps, (std::vector<std::string>{kQuoted + ".old_" + stamp}));

    form.DropAllTempsBtn->click();
    EXPECT_FALSE(Exists(kQuoted + ".old_" + stamp));
    // Databases without the tool's marks must survive the clearing.
    EXPECT_TRUE(Exists(kGold));

    // Restore last into a new name looks the backup up under that name.
    script.Inputs = {"نسخة2"};
    form.RestoreLastBtn1->click();
    EXPECT_TRUE(script.WasAsked("Enter then name of new Database to restore [" + kQuoted + "]"));
    EXPECT_TRUE(script.WasAsked("There is no last file to restore"));

    // Open Folder hands the database's folder to the desktop.
    {
        kvtest::TempDir bin;
        const std::string opened = bin.File("opened");
        // The script, named like the desktop's opener, writes its argument to a ".part" file and
        // then renames it. The rename happens in one step, so once "opened" exists its line is
        // complete.
        WriteFile(bin.File("xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + opened + ".part' && mv '" + opened +
                                            ".part' '" + opened + "'\n");
        fs::permissions(bin.File("xdg-open"), fs::perms::owner_all);
        // Copied into a string, because the pointer from getenv may not stay valid after setenv.
        // The script's folder goes in front of the search path only for the click, and the old
        // value is put back at once.
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (bin.Path().string() + ":" + path).c_str(), 1);
        form.OpenFolderBtn->click();
        ::setenv("PATH", path.c_str(), 1);
        // The opener runs as a process of its own, so the test polls for its file, for 250 passes
        // at most.
        for (int i = 0; i < 250 && !fs::exists(opened); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::ifstream in(opened);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, places.Work() + kQuoted + "/");
    }

    // A failing command shows why and the window goes on.
    form.DatabasesCbo->setCurrentIndex(0);
    // Gives the entry a name the server does not have, so that the drop fails there.
    form.DatabasesCbo->setItemText(0, "no such database");
    script.Choices = {msgcYes};
    form.DropBtn->click();
    EXPECT_TRUE(form.LogEdit->toPlainText().contains("no such database"));
}

// The list dialog of Restore by date, as the user sees it.
TEST_F(PGToolTest, RestoreByDateAsksWithTheDialogBoxInTheWindowsDirection) {
    TPlaces places;
    Script();
    WriteFile(places.Ini(), "[options]\nexpert=1\n[data]\ndata0=firm\n");
    TMainForm form(places.Places);
    // Empty files are enough: the list is built from the file names, and the dialog is cancelled
    // before one is read.
    for (const char* stamp : {"20231231120000", "20240131235958"})
        WriteFile(places.Work() + "firm/firm." + stamp + ".backup", "");
    // Removes the scripted prompt, so that the click opens the real dialog.
    MsgBox().Clear();
    MsgBox().Register(std::make_unique<TMsgConsole>(), false);
    MsgBox().Register(std::make_unique<TGUIMsgBox>(), true);
    for (const char* language : {"English", "Arabic"}) {
        SCOPED_TRACE(language);
        form.SetLanguage(language);
        // The click below does not return while the modal dialog is open, so the checks are queued
        // first and run inside the dialog's own event loop. Capturing by reference works because
        // they are over before the click returns.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* list = dialog->findChild<QListWidget*>("List");
            ASSERT_NE(list, nullptr);
            // The user role keeps the English caption in both languages, so one expected text
            // serves both. Two dates come first, which puts "Last Backup" at row 2.
            EXPECT_EQ(list->item(0)->data(Qt::UserRole).toString(), "2024-01-31 23:59:58");
            EXPECT_EQ(list->item(2)->data(Qt::UserRole).toString(), "Last Backup");
            EXPECT_EQ(dialog->layoutDirection(), std::string(language) == "Arabic" ? Qt::RightToLeft : Qt::LeftToRight);
            dialog->grab().save(QString::fromStdString(MainPictureFolder() + "/pgkeeper_restoredate_" +
                                                       (std::string(language) == "Arabic" ? "rtl" : "ltr") + ".png"));
            // Closes the dialog; without it the outer click would wait for ever. As the answer is
            // Cancel, no restore may start.
            dialog->findChild<QPushButton*>("Button1")->click(); // Cancel
        });
        form.RestoreByDateBtn->click();
        EXPECT_FALSE(form.PGTool().Busy());
    }
    form.SetLanguage("English");
    // Leaves no dialog-based prompt registered, which could block a later test that nobody
    // answers.
    MsgBox().Clear();
}
