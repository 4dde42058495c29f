// The connection manager seed: registered for the log-in seed, it adds a
// first connection and edits it through the connection editor, with the
// newest entry as the template of the next.
#include "core/shell/vqmManageConnections.h"

#include "core/shell/EditConnection.h"
#include "core/shell/tests/vqmShellTesting.h"
#include "core/shell/vqmClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesSession.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vqmtest::TDialogDriver;

// Collects the captions as the list shows them, top to bottom, so the tests can check order and
// wording together. The strings are copies, which lets a dialog step store them in a local and the
// test compare them once the form has closed. An empty list gives an empty vector.
std::vector<std::string> ListTexts(const TManageConnectionsForm& vForm) {
    std::vector<std::string> texts;
    for (Integer i = 0; i < vForm.ConnectionsList()->Count(); ++i)
        texts.push_back(vForm.ConnectionsList()->Items()->Items(i)->Text());
    return texts;
}

// Adds nothing to the shared shell fixture; deriving an empty class gives these tests a suite name
// of their own.
class vqmManageConnectionsTest : public vqmtest::TShellTest {};

// What the manager's database actions were run with, in order.
std::vector<std::string> gManagerRuns;

// A database action that records its bag; the new database heads the list.
class TManagerCreateDB : public TCustomDBSeed {
public:
    // Answers with TCreateDB rather than the C++ class name; the test counts on the manager's
    // create button running this seed.
    std::string ClassName() const override { return "TCreateDB"; }

protected:
    // Leaves two traces: a line in gManagerRuns telling how Internal was set, and a recent entry
    // that the open manager is expected to show without being reopened. No database is created.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams) override {
        gManagerRuns.push_back(std::string("CreateDB Internal=") +
                               (vParams->GetParam("Internal")->GetAsBoolean() ? "true" : "false"));
        (void)prmEngines::RecentItems()->MakeRecent("شركة_جديدة_2026", "127.0.0.1", "54329", "postgres", "s", "admin",
                                                    "", false, false, false, false);
    }
};

class TManagerRebuildDB : public TCustomDBSeed {
public:
    std::string ClassName() const override { return "TRebuildDB"; }

protected:
    // Records the run before throwing, so the test can tell a button that did nothing from an
    // action that ran and failed. The exception text is what the message box is later searched
    // for.
    void DoExecute(const std::shared_ptr<IMiscParams>&) override {
        gManagerRuns.push_back("RebuildDB");
        throw EprmException("Cannot rebuild: the test refuses");
    }
};

// A session that says it is connected, as after a log-in.
class TConnectedSession : public TprmSession {
public:
    std::string ClassName() const override { return "TConnectedSession"; }
    // Constant, so no server is needed: adding one such session is enough to make the manager pass
    // Internal=true.
    bool Connected() const override { return true; }
};

} // namespace

TEST_F(vqmManageConnectionsTest, TheDatabaseActionsAreOfferedWhenRegistered) {
    // The registry is shared by the whole program, so it is emptied first; an action left in it
    // would make the buttons visible in the first part.
    vqmClasses::DBSeeds()->Clear();
    gManagerRuns.clear();
    // None registered: no buttons.
    bool shownWithout = true;
    {
        TDialogDriver driver({TDialogDriver::On<TManageConnectionsForm>([&](TManageConnectionsForm& Form) {
            // Either button being visible counts as a failure here, while the second part requires
            // both. The flags start at the failing value, so a step that never ran cannot pass.
            shownWithout = Form.CreateDBBtn()->Visible() || Form.RebuildDBBtn()->Visible();
            Form.CloseBtn()->Click();
        })});
        EXPECT_TRUE(prmEngines::SeedList()->Execute("ManageConnectionsMnu", prmClasses::MakeParams()));
    }
    EXPECT_FALSE(shownWithout);

    vqmClasses::RegisterDBSeed(
        {vqmClasses::DBSeedClassOf<TManagerCreateDB>(), vqmClasses::DBSeedClassOf<TManagerRebuildDB>()});
    AddRecent("Firm_2026", "db.example.test", "5433", "erp_owner", "db-secret", "", false);
    bool shown = false;
    std::vector<std::string> after;
    TDialogDriver driver({TDialogDriver::On<TManageConnectionsForm>([&](TManageConnectionsForm& Form) {
        // Read before any click, since the clicks below change the list and bring up a message.
        shown = Form.CreateDBBtn()->Visible() && Form.RebuildDBBtn()->Visible();
        // The picture is kept only when KV_PNG_DIR is set; it is taken before the create action
        // adds its entry.
        if (const char* keep = std::getenv("KV_PNG_DIR"))
            Form.Widget()->grab().toImage().save(
                QString::fromStdString(std::string(keep) + "/ManageConnections_actions.png"));
        // The order matters: creating comes first and the list is read straight after it, then the
        // failing rebuild runs. Close must still work after that failure, or Execute would not
        // return to the checks.
        Form.CreateDBBtn()->Click();
        after = ListTexts(Form);
        Form.RebuildDBBtn()->Click();
        Form.CloseBtn()->Click();
    })});
    EXPECT_TRUE(prmEngines::SeedList()->Execute("ManageConnectionsMnu", prmClasses::MakeParams()));
    EXPECT_TRUE(shown);
    // Before anyone logs in, the new database is the one logged in to.
    EXPECT_EQ(gManagerRuns, (std::vector<std::string>{"CreateDB Internal=false", "RebuildDB"}));
    // MakeRecent puts its entry ahead of the one from AddRecent. Each caption is name@host:port,
    // and with an empty note nothing follows the port.
    EXPECT_EQ(after, (std::vector<std::string>{"شركة_جديدة_2026@127.0.0.1:54329", "Firm_2026@db.example.test:5433"}));
    // Stops the test when no message was shown, because back() on an empty list is undefined.
    ASSERT_FALSE(Boxer.Boxer->Messages.empty());
    EXPECT_NE(Boxer.Boxer->Messages.back().find("Cannot rebuild: the test refuses"), std::string::npos)
        << "a failed action says why";

    // A user logged in already stays in his database.
    prmEngines::Core()->Sessions()->Add(rtl::New<TConnectedSession>());
    // Drops the two runs of the first part, so the comparison below sees just the run made with a
    // connected session.
    gManagerRuns.clear();
    TDialogDriver logged({TDialogDriver::On<TManageConnectionsForm>([](TManageConnectionsForm& Form) {
        Form.CreateDBBtn()->Click();
        Form.CloseBtn()->Click();
    })});
    EXPECT_TRUE(prmEngines::SeedList()->Execute("ManageConnectionsMnu", prmClasses::MakeParams()));
    EXPECT_EQ(gManagerRuns, (std::vector<std::string>{"CreateDB Internal=true"}));
    // Sessions and database actions outlive this test, so both are cleared for the tests that
    // follow.
    prmEngines::Core()->Sessions()->Clear();
    vqmClasses::DBSeeds()->Clear();
}

TEST_F(vqmManageConnectionsTest, TheSeedIsListedForTheLogInSeedAndNeedsNoRights) {
    TSeedItem* seed = prmEngines::SeedList()->Find("ManageConnectionsMnu");
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->ClassName(), "TManageConnectionsSeed");
    EXPECT_EQ(seed->SecurityLevel(), slNone);
    EXPECT_TRUE(seed->Options().Contains(doStayOnClose)) << "offered before anyone logs in";
    EXPECT_FALSE(seed->Options().Contains(doMain));
    // Registering again adds no second one; unregistering takes it back.
    TSeedItems seeds;
    // A local list takes the double registration, leaving the program's own seed list untouched.
    vqmManageConnections::RegisterSeed(&seeds);
    vqmManageConnections::RegisterSeed(&seeds);
    EXPECT_EQ(seeds.Count(), 1);
    vqmManageConnections::UnregisterSeed(&seeds);
    EXPECT_EQ(seeds.Count(), 0);
}

TEST_F(vqmManageConnectionsTest, TheManagerAddsAFirstConnectionAndEditsIt) {
    std::vector<std::string> seenEmpty, seenAdded, seenEdited;
    bool editEnabledWhenEmpty = true, passwordShown = true;
    std::string editedName;
    // The steps alternate between manager and editor: empty list, new entry, list with one entry,
    // edit, final list. Each manager step sees what the editor before it saved, and the Played
    // check demands that all five ran.
    TDialogDriver driver({
        TDialogDriver::On<TManageConnectionsForm>([&](TManageConnectionsForm& Form) {
            seenEmpty = ListTexts(Form);
            editEnabledWhenEmpty = Form.EditBtn()->Enabled();
            Form.NewBtn()->Click();
        }),
        TDialogDriver::On<TEditConnectionForm>([](TEditConnectionForm& Form) {
            Form.ServerDataEdit()->SetText("Firm_2026");
            Form.ServerHostEdit()->SetText("db.example.test");
            Form.ServerPassEdit()->SetText("db-secret-٢٠٢٦");
            Form.OkBtn()->Click();
        }),
        TDialogDriver::On<TManageConnectionsForm>([&](TManageConnectionsForm& Form) {
            seenAdded = ListTexts(Form);
            // The flag starts true and turns false once a caption lacks the password, so an empty
            // list would also fail the check.
            for (const std::string& text : seenAdded)
                passwordShown = passwordShown && text.find("db-secret") != std::string::npos;
            Form.EditBtn()->Click();
        }),
        TDialogDriver::On<TEditConnectionForm>([&](TEditConnectionForm& Form) {
            editedName = Form.ServerDataEdit()->Text();
            Form.NoteEdit()->SetText("الفرع الرئيسي");
            Form.OkBtn()->Click();
        }),
        TDialogDriver::On<TManageConnectionsForm>([&](TManageConnectionsForm& Form) {
            seenEdited = ListTexts(Form);
            Form.CloseBtn()->Click();
        }),
    });
    EXPECT_TRUE(prmEngines::SeedList()->Execute("ManageConnectionsMnu", prmClasses::MakeParams()));
    EXPECT_EQ(driver.Played(), 5u);
    EXPECT_TRUE(seenEmpty.empty());
    EXPECT_FALSE(editEnabledWhenEmpty);
    // The step never typed a port; 5432 was already in the editor, as was the user postgres
    // checked below.
    EXPECT_EQ(seenAdded, (std::vector<std::string>{"Firm_2026@db.example.test:5432"}));
    EXPECT_FALSE(passwordShown);
    EXPECT_EQ(editedName, "Firm_2026");
    EXPECT_EQ(seenEdited, (std::vector<std::string>{"Firm_2026@db.example.test:5432 - الفرع الرئيسي"}));
    // One entry after two saves shows that editing replaced the connection instead of adding
    // another. It is an ASSERT because the next line reads entry 0.
    ASSERT_EQ(prmEngines::RecentItems()->Count(), 1);
    const TprmRecentItem& entry = *prmEngines::RecentItems()->Items(0);
    EXPECT_EQ(entry.User(), "postgres");
    // The second editor step changed just the note, so this also proves that editing keeps the
    // password.
    EXPECT_EQ(entry.Pass(), "db-secret-٢٠٢٦");
    EXPECT_EQ(entry.Note(), "الفرع الرئيسي");
}

TEST_F(vqmManageConnectionsTest, ANewConnectionStartsFromTheNewestAndHeadsTheList) {
    AddRecent("Firm_2026", "db.example.test", "5433", "erp_owner", "db-secret", "الفرع الرئيسي", true);
    std::string name, host, port, user;
    std::vector<std::string> after;
    Integer chosen = -1;
    TDialogDriver driver({
        TDialogDriver::On<TManageConnectionsForm>([](TManageConnectionsForm& Form) { Form.NewBtn()->Click(); }),
        TDialogDriver::On<TEditConnectionForm>([&](TEditConnectionForm& Form) {
            // The fields are read before the new name is typed, so they show what the editor was
            // opened with.
            name = Form.ServerDataEdit()->Text();
            host = Form.ServerHostEdit()->Text();
            port = Form.ServerPortEdit()->Text();
            user = Form.ServerUserEdit()->Text();
            Form.ServerDataEdit()->SetText("Firm_2027");
            Form.OkBtn()->Click();
        }),
        TDialogDriver::On<TManageConnectionsForm>([&](TManageConnectionsForm& Form) {
            after = ListTexts(Form);
            chosen = Form.ConnectionsList()->ItemIndex();
            Form.CloseBtn()->Click();
        }),
    });
    EXPECT_TRUE(prmEngines::SeedList()->Execute("ManageConnectionsMnu", prmClasses::MakeParams()));
    // Host, port and user come from the newest entry but the name starts blank. The note is
    // carried over too: no step types it, yet the caption of Firm_2027 ends with it.
    EXPECT_EQ(name, "");
    EXPECT_EQ(host, "db.example.test");
    EXPECT_EQ(port, "5433");
    EXPECT_EQ(user, "erp_owner");
    EXPECT_EQ(after, (std::vector<std::string>{"Firm_2027@db.example.test:5433 - الفرع الرئيسي",
                                               "Firm_2026@db.example.test:5433 - الفرع الرئيسي"}));
    // The new entry is also the selected one; -1 would mean the last step never read the index.
    EXPECT_EQ(chosen, 0);
}

TEST_F(vqmManageConnectionsTest, TheManagerIsDrawnInBothDirections) {
    kvtest::TempDir dir;
    AddRecent("شركة_النور", "db.example.test", "5432", "postgres", "db-secret", "الفرع الرئيسي - حلب", false);
    // With its empty host and note and a Latin name, this entry gives the drawing a short row
    // beside the long Arabic one.
    AddRecent("Archive_2019", "", "5432", "postgres", "db-secret", "", false);
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        // Set before the seed runs, so the manager is opened in the direction under test.
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        QImage image;
        TRect list, close;
        TDialogDriver driver({TDialogDriver::On<TManageConnectionsForm>([&](TManageConnectionsForm& Form) {
            image = Form.Widget()->grab().toImage();
            kvtest::ExpectNotBlank(image);
            kvtest::ExpectShownCaption(*Form.Widget());
            // Positions are copied while the form is open, for the comparison made after it
            // closes.
            list = Form.ConnectionsList()->BoundsRect();
            close = Form.CloseBtn()->BoundsRect();
            Form.CloseBtn()->Click();
        })});
        EXPECT_TRUE(prmEngines::SeedList()->Execute("ManageConnectionsMnu", prmClasses::MakeParams()));
        ASSERT_FALSE(image.isNull());
        const std::string file = std::string("ManageConnections_") + (rtl ? "rtl" : "ltr") + ".png";
        EXPECT_TRUE(image.save(QString::fromStdString(dir.File(file))));
        if (const char* keep = std::getenv("KV_PNG_DIR"))
            image.save(QString::fromStdString(std::string(keep) + "/" + file));
        // Left to right, the list has the smaller Left, so the comparison is false and equals
        // rtl=false; right to left, it stands beyond the button and both are true.
        EXPECT_EQ(list.Left > close.Left, rtl) << "the list stands on the reading side";
    }
}
