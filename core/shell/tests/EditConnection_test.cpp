// The connection editor: what a new dialog starts with, what OK hands back,
// the close checks, editing and adding recent connections, where the
// password goes, and how the dialog looks in both directions.
#include "core/shell/EditConnection.h"

#include "core/shell/tests/vqmShellTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life (for
// the whole test program).
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this hook by name and reads one rule per line. A leak is ignored when a
    // frame of its allocation stack matches the pattern, here any frame inside the fontconfig
    // library.
    return "leak:libfontconfig.so\n";
}

namespace {

using vqmtest::TDialogDriver;
using TStep = vqmtest::TStep<TEditConnectionForm>;

// Shared by the table row for the password and the check with everything empty, so both expect the
// same text.
const char* const sPasswordNeeded = "يجب تحديد كلمة المرور للمخدم";
// Plain ASCII at the head and Arabic-Indic digits at the end: the round trips cover non-ASCII
// text, while the searches for the head alone still find the password if the digits were written
// in another form.
const char* const sDBPassword = "db-secret-٢٠٢٦";

// The tests fill this by position, so the order of the fields matters; flags left out are false.
// The data-server box is missing because the user cannot see it, and Fill leaves it as loaded.
struct TFill {
    std::string Data, Host, Port, User, Pass, Note;
    bool IgnoreVersion = false, UseSSL = false, Simple = false;
};

// Makes a step for the driver to play later, while ShowModal runs. The values are captured by copy
// because the caller's temporary is gone by then.
TStep Fill(const TFill& vFill, bool vPressOK = true) {
    return [vFill, vPressOK](TEditConnectionForm& Form) {
        Form.ServerDataEdit()->SetText(vFill.Data);
        Form.ServerHostEdit()->SetText(vFill.Host);
        Form.ServerPortEdit()->SetText(vFill.Port);
        Form.ServerUserEdit()->SetText(vFill.User);
        Form.ServerPassEdit()->SetText(vFill.Pass);
        Form.NoteEdit()->SetText(vFill.Note);
        Form.IgnoreVersionChk()->SetChecked(vFill.IgnoreVersion);
        Form.UseSSLChk()->SetChecked(vFill.UseSSL);
        Form.SimpleConnectionChk()->SetChecked(vFill.Simple);
        // Pressed last, since OK checks and hands back what the edits hold at that moment.
        if (vPressOK) Form.OkBtn()->Click();
    };
}

// What a dialog showed when it opened.
struct TShown {
    // The defaulted comparison covers all ten fields, so a single EXPECT_EQ checks the whole
    // opening state of a dialog.
    std::string Data, Host, Port, User, Pass, Note;
    bool IgnoreVersion, UseSSL, Simple, DBService;
    bool operator==(const TShown&) const = default;
};
// Records into the caller's variable by reference, so that variable must outlive the dialog. With
// vCancel false the dialog stays open for a further action in the same step.
TStep NoteShown(TShown& vShown, bool vCancel = true) {
    return [&vShown, vCancel](TEditConnectionForm& Form) {
        vShown = {Form.ServerDataEdit()->Text(),         Form.ServerHostEdit()->Text(),
                  Form.ServerPortEdit()->Text(),         Form.ServerUserEdit()->Text(),
                  Form.ServerPassEdit()->Text(),         Form.NoteEdit()->Text(),
                  Form.IgnoreVersionChk()->Checked(),    Form.UseSSLChk()->Checked(),
                  Form.SimpleConnectionChk()->Checked(), Form.DBServiceChk()->Checked()};
        if (vCancel) Form.CloseBtn()->Click();
    };
}

// Reads the names in order from the bag's text, one "name=value" per line. From
// "DBName=Firm_2026\r\nDBHost=\r\n" it takes DBName, finds the line end at 16, goes on at 18 and
// takes DBHost, whose empty value does not matter. A value containing a line break would add a
// false name.
std::vector<std::string> Names(const IMiscParams& vParams) {
    std::vector<std::string> names;
    const std::string text = vParams.GetText();
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        names.push_back(text.substr(at, text.find('=', at) - at));
        // A last line without a line break ends the loop by moving to the end of the text.
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return names;
}

// Adds nothing; it gives the suite its name, while AddRecent and Boxer come from the base fixture.
class EditConnectionTest : public vqmtest::TShellTest {};

} // namespace

TEST_F(EditConnectionTest, ANewConnectionStartsWithThePortAndUserOfPostgreSQLAndNoPassword) {
    TShown shown{};
    // Each flag starts at the opposite of what is expected, so the test fails if the step never
    // runs.
    bool ignoreShown = true, serviceShown = true, dataFocused = false, masked = false, keepsDefaults = true;
    std::string caption;
    // The driver has to exist before the dialog is opened: DoNewConnection blocks in ShowModal
    // until a step closes it.
    TDialogDriver driver({TDialogDriver::On<TEditConnectionForm>([&](TEditConnectionForm& Form) {
        ignoreShown = Form.IgnoreVersionChk()->Visible();
        serviceShown = Form.DBServiceChk()->Visible();
        dataFocused = Form.ServerDataEdit()->Focused();
        masked = Form.ServerPassEdit()->PasswordChar() == '*';
        keepsDefaults = Form.UseDefaults();
        caption = Form.Caption();
        // Runs last because it also presses Close; everything above is read while the dialog is
        // still open.
        NoteShown(shown)(Form);
    })});
    EXPECT_EQ(EditConnection::DoNewConnection(), nullptr) << "cancelled";
    // A nullptr alone could also come from a dialog that never ran its step, so the count is
    // checked too.
    EXPECT_EQ(driver.Played(), 1u);
    EXPECT_EQ(shown, (TShown{"", "", "5432", "postgres", "", "", false, false, false, false}));
    EXPECT_FALSE(ignoreShown);
    EXPECT_FALSE(serviceShown);
    EXPECT_TRUE(dataFocused);
    EXPECT_TRUE(masked);
    EXPECT_FALSE(keepsDefaults) << "saved defaults would keep the password";
    EXPECT_EQ(caption, "البيانات");
    EXPECT_EQ(prmEngines::RecentItems()->Count(), 0) << "a new connection touches no recent entry";
}

TEST_F(EditConnectionTest, OKHandsBackTheConnectionInItsOrderWithoutTheDataServerFlag) {
    // Port and user differ from the defaults, so the values that come back must be the typed ones.
    TDialogDriver driver({TDialogDriver::On<TEditConnectionForm>(
        Fill({"Firm_2026", "", "5433", "erp_owner", sDBPassword, "الفرع الرئيسي - حلب", false, true, true}))});
    std::shared_ptr<IMiscParams> connection = EditConnection::DoNewConnection();
    ASSERT_NE(connection, nullptr);
    // Comparing the whole list fixes the order and also shows that no data-server flag is in the
    // bag.
    EXPECT_EQ(Names(*connection), (std::vector<std::string>{"DBName", "DBHost", "DBPort", "DBUserName", "DBPassword",
                                                            "IgnoreVersion", "UseSSL", "Note", "SimpleConnection"}));
    EXPECT_EQ(connection->GetParam("DBName")->GetAsString(), "Firm_2026");
    EXPECT_EQ(connection->GetParam("DBHost")->GetAsString(), "") << "an empty host is the local machine";
    EXPECT_EQ(connection->GetParam("DBPort")->GetAsString(), "5433");
    EXPECT_EQ(connection->GetParam("DBUserName")->GetAsString(), "erp_owner");
    EXPECT_EQ(connection->GetParam("DBPassword")->GetAsString(), sDBPassword);
    EXPECT_FALSE(connection->GetParam("IgnoreVersion")->GetAsBoolean());
    EXPECT_TRUE(connection->GetParam("UseSSL")->GetAsBoolean());
    EXPECT_EQ(connection->GetParam("Note")->GetAsString(), "الفرع الرئيسي - حلب");
    EXPECT_TRUE(connection->GetParam("SimpleConnection")->GetAsBoolean());
    // No message means that no check refused the empty host.
    EXPECT_TRUE(Boxer.Boxer->Messages.empty());
    EXPECT_EQ(prmEngines::RecentItems()->Count(), 0);
}

TEST_F(EditConnectionTest, OKIsRefusedOnTheEmptyEditWithItsMessageAndAnEmptyHostPasses) {
    // The member pointer names the edit that must have the focus after the refusal, so one loop
    // body serves every row.
    struct TCase {
        const char* Name;
        TFill Fill;
        const char* Message;
        TprmEdit* (TEditConnectionForm::*Edit)() const;
    };
    // Each row leaves exactly one required edit empty, so its message can only come from that
    // edit's check.
    const TCase cases[] = {
        {"name",
         {"", "db.example.test", "5432", "postgres", "pw", ""},
         "يجب تحديد اسم البيانات",
         &TEditConnectionForm::ServerDataEdit},
        {"port",
         {"Firm", "db.example.test", "", "postgres", "pw", ""},
         "يجب تحديد المنفذ",
         &TEditConnectionForm::ServerPortEdit},
        {"user",
         {"Firm", "db.example.test", "5432", "", "pw", ""},
         "يجب تحديد المستخد للمخدم",
         &TEditConnectionForm::ServerUserEdit},
        {"password",
         {"Firm", "db.example.test", "5432", "postgres", "", ""},
         sPasswordNeeded,
         &TEditConnectionForm::ServerPassEdit},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The message list belongs to the fixture and lives through all rows; without clearing, a
        // row would also see the messages of the rows before it.
        Boxer.Boxer->Messages.clear();
        bool stillOpen = false, focused = false;
        // The first step fills the dialog and presses OK, which is refused. The second then meets
        // the same dialog still open, looks at it and cancels; without that cancel ShowModal would
        // not return.
        TDialogDriver driver({TDialogDriver::On<TEditConnectionForm>(Fill(c.Fill)),
                              TDialogDriver::On<TEditConnectionForm>([&](TEditConnectionForm& Form) {
                                  stillOpen = Form.Visible();
                                  focused = (Form.*c.Edit)()->Focused();
                                  Form.CloseBtn()->Click();
                              })});
        EXPECT_EQ(EditConnection::DoNewConnection(), nullptr);
        // Had OK been accepted, the dialog would have closed and the second step would not have
        // played.
        EXPECT_EQ(driver.Played(), 2u);
        EXPECT_TRUE(stillOpen);
        EXPECT_TRUE(focused) << "the refused edit takes the focus";
        EXPECT_EQ(Boxer.Boxer->Messages, (std::vector<std::string>{c.Message}));
    }
    // Everything empty: all four messages at once.
    Boxer.Boxer->Messages.clear();
    // The empty fill also wipes the default port and user, so all four checks fail at once.
    TDialogDriver empty(
        {TDialogDriver::On<TEditConnectionForm>(Fill({})),
         TDialogDriver::On<TEditConnectionForm>([](TEditConnectionForm& Form) { Form.CloseBtn()->Click(); })});
    EXPECT_EQ(EditConnection::DoNewConnection(), nullptr);
    // The four errors arrive in a single message, so each text is searched for inside it instead
    // of compared with the whole.
    ASSERT_EQ(Boxer.Boxer->Messages.size(), 1u);
    for (const char* message :
         {"يجب تحديد اسم البيانات", "يجب تحديد المنفذ", "يجب تحديد المستخد للمخدم", sPasswordNeeded})
        EXPECT_NE(Boxer.Boxer->Messages[0].find(message), std::string::npos) << message;
}

TEST_F(EditConnectionTest, MinusOneWithoutEntriesOpensTheDefaultsAndOKAddsANewEntry) {
    TShown shown{};
    TDialogDriver driver({TDialogDriver::On<TEditConnectionForm>([&](TEditConnectionForm& Form) {
        // Notes the opening state without cancelling, then fills and presses OK in the same step.
        // In the other order it would record the typed values.
        NoteShown(shown, false)(Form);
        Fill({"Archive_2019", "10.20.30.40", "5432", "postgres", sDBPassword, "الأرشيف"})(Form);
    })});
    // Index -1 asks for entry 0 as a template, which an empty list does not have, so the defaults
    // stay. OK then takes the adding path, as the index is negative.
    EXPECT_TRUE(EditConnection::DoEditConnection(-1));
    EXPECT_EQ(shown, (TShown{"", "", "5432", "postgres", "", "", false, false, false, false}));
    ASSERT_EQ(prmEngines::RecentItems()->Count(), 1);
    const TprmRecentItem& added = *prmEngines::RecentItems()->Items(0);
    EXPECT_EQ(added.Data(), "Archive_2019");
    EXPECT_EQ(added.Host(), "10.20.30.40");
    EXPECT_EQ(added.Pass(), sDBPassword);
    EXPECT_EQ(added.Note(), "الأرشيف");
    // DoEditConnection hands MakeRecent an empty log-in user.
    EXPECT_EQ(added.LoginUser(), "") << "added with no log-in user";
}

TEST_F(EditConnectionTest, ANegativeIndexCopiesEverythingButTheNameFromItsEntry) {
    // The first entry added is entry 0. The last argument switches the flags together, as the
    // expected rows for -1 and -2 show, the data-server flag included.
    AddRecent("Firm_2026", "db.example.test", "5433", "erp_owner", sDBPassword, "الفرع الرئيسي", true);
    AddRecent("Archive_2019", "10.20.30.40", "6432", "archivist", "other-secret", "", false);
    struct TCase {
        Integer Index;
        TShown Expected;
    };
    // Index -1 copies entry 0 and -2 entry 1, both without the name; 1 opens entry 1 itself, name
    // included. Index -3 asks for entry 2 and 2 lies one past the end, so both show the defaults.
    const TCase cases[] = {
        {-1, {"", "db.example.test", "5433", "erp_owner", sDBPassword, "الفرع الرئيسي", true, true, true, true}},
        {-2, {"", "10.20.30.40", "6432", "archivist", "other-secret", "", false, false, false, false}},
        {1, {"Archive_2019", "10.20.30.40", "6432", "archivist", "other-secret", "", false, false, false, false}},
        {-3, {"", "", "5432", "postgres", "", "", false, false, false, false}},
        {2, {"", "", "5432", "postgres", "", "", false, false, false, false}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Index);
        TShown shown{};
        TDialogDriver driver({TDialogDriver::On<TEditConnectionForm>(NoteShown(shown))});
        // Every row cancels, so the result is false, and the count after the loop shows that
        // nothing was added.
        EXPECT_FALSE(EditConnection::DoEditConnection(c.Index));
        EXPECT_EQ(shown, c.Expected);
    }
    EXPECT_EQ(prmEngines::RecentItems()->Count(), 2) << "cancelling changes no entry";
    EXPECT_EQ(prmEngines::RecentItems()->Items(0)->Data(), "Firm_2026");
}

TEST_F(EditConnectionTest, EditingAnEntryWritesItBackInItsPlaceWithItsLogInUser) {
    AddRecent("Firm_2026", "db.example.test", "5433", "erp_owner", sDBPassword, "", false);
    AddRecent("Archive_2019", "10.20.30.40", "6432", "archivist", "other-secret", "", true);
    // Fill replaces every value the user can see or tick but not the data-server box, so that flag
    // can only come from the entry loaded before.
    TDialogDriver driver({TDialogDriver::On<TEditConnectionForm>(Fill(
        {"Archive_2020", "archive.example.test", "5432", "archivist", "new-secret", "بعد النقل", true, false, true}))});
    EXPECT_TRUE(EditConnection::DoEditConnection(1));
    ASSERT_EQ(prmEngines::RecentItems()->Count(), 2);
    EXPECT_EQ(prmEngines::RecentItems()->Items(0)->Data(), "Firm_2026") << "the list keeps its order";
    const TprmRecentItem& edited = *prmEngines::RecentItems()->Items(1);
    EXPECT_EQ(edited.Data(), "Archive_2020");
    EXPECT_EQ(edited.Host(), "archive.example.test");
    EXPECT_EQ(edited.Port(), "5432");
    EXPECT_EQ(edited.Pass(), "new-secret");
    EXPECT_EQ(edited.Note(), "بعد النقل");
    EXPECT_TRUE(edited.IgnoreVersion());
    EXPECT_FALSE(edited.UseSSL());
    EXPECT_TRUE(edited.SimpleConnection());
    EXPECT_TRUE(edited.DBService()) << "the hidden data-server flag is kept";
    // The name was given by AddRecent. WriteTo does not touch it, so an edit in place keeps it,
    // unlike adding through MakeRecent.
    EXPECT_EQ(edited.LoginUser(), "مدير النظام");
}

TEST_F(EditConnectionTest, AddingAKnownDatabaseHostAndPortRefreshesOnlyUserAndPassword) {
    AddRecent("Firm_2026", "db.example.test", "5433", "erp_owner", sDBPassword, "", false);
    AddRecent("Archive_2019", "10.20.30.40", "6432", "archivist", "other-secret", "الأرشيف", true);
    // A template copy of entry 1 under the same name, other user and password and flags.
    TDialogDriver driver({TDialogDriver::On<TEditConnectionForm>(
        Fill({"ARCHIVE_2019", "10.20.30.40", "6432", "reader", "read-secret", "ملاحظة أخرى", false, false, false}))});
    // Index -2 opens a copy of entry 1, and the step types the same name in capitals. The count
    // stays at 2, so the database is recognised whatever the case of its name.
    EXPECT_TRUE(EditConnection::DoEditConnection(-2));
    ASSERT_EQ(prmEngines::RecentItems()->Count(), 2);
    const TprmRecentItem& moved = *prmEngines::RecentItems()->Items(0);
    EXPECT_EQ(moved.Data(), "Archive_2019") << "the entry moved to the top";
    EXPECT_EQ(moved.User(), "reader");
    EXPECT_EQ(moved.Pass(), "read-secret");
    // The note and the flags below keep the entry's old values although the dialog sent others;
    // only user and password were taken over.
    EXPECT_EQ(moved.Note(), "الأرشيف");
    EXPECT_TRUE(moved.IgnoreVersion());
    EXPECT_TRUE(moved.UseSSL());
    EXPECT_TRUE(moved.SimpleConnection());
    // Emptied, because adding passes no log-in user.
    EXPECT_EQ(moved.LoginUser(), "");
}

TEST_F(EditConnectionTest, ThePasswordReachesTheRecentListsTextOnlyEncipheredAndNeverTheLog) {
    TDialogDriver driver({TDialogDriver::On<TEditConnectionForm>(
        Fill({"Firm_2026", "db.example.test", "5432", "postgres", sDBPassword, ""}))});
    ASSERT_TRUE(EditConnection::DoEditConnection(-1));
    // A refused OK and an edit of the entry write nothing of it to the log either.
    TDialogDriver again({TDialogDriver::On<TEditConnectionForm>([](TEditConnectionForm& Form) {
                             Form.ServerPortEdit()->SetText("");
                             Form.OkBtn()->Click();
                         }),
                         TDialogDriver::On<TEditConnectionForm>(
                             Fill({"Firm_2026", "db.example.test", "5432", "postgres", sDBPassword, "ثانية"}))});
    // Index 0 is the entry that the first dialog has just added.
    ASSERT_TRUE(EditConnection::DoEditConnection(0));
    // Looks for the ASCII head only, so a line holding just part of the password is found as well.
    for (const std::string& line : prmClasses::Log()->PendingLines())
        EXPECT_EQ(line.find("db-secret"), std::string::npos) << line;
    const std::string text = prmEngines::RecentItems()->VQLString();
    // Makes sure the text really holds the entry; an empty text would pass the two searches below
    // without proving anything.
    EXPECT_NE(text.find("Firm_2026"), std::string::npos);
    EXPECT_EQ(text.find(sDBPassword), std::string::npos) << text;
    EXPECT_EQ(text.find("db-secret"), std::string::npos);
    // And back from the text form.
    auto read = rtl::New<TprmRecentItems>();
    // Reading into a fresh list shows that the password is in the text in a form that can be read
    // back, not simply left out.
    read->SetVQLString(text);
    ASSERT_EQ(read->Count(), 1);
    EXPECT_EQ(read->Items(0)->Pass(), sDBPassword);
    EXPECT_EQ(read->Items(0)->Note(), "ثانية");
}

TEST_F(EditConnectionTest, TheDialogIsDrawnInBothDirections) {
    kvtest::TempDir dir;
    AddRecent("شركة_النور", "db.example.test", "5432", "postgres", sDBPassword, "الفرع الرئيسي - حلب", true);
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        // Set before the dialog is made, since its constructor reads the direction once and lays
        // itself out by it.
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        QImage image;
        TRect ok, close, data, ssl;
        TDialogDriver driver({TDialogDriver::On<TEditConnectionForm>([&](TEditConnectionForm& Form) {
            // The picture and the rectangles are taken while the dialog is open and copied out,
            // because the checks after DoEditConnection run once it has closed.
            image = Form.Widget()->grab().toImage();
            kvtest::ExpectNotBlank(image);
            kvtest::ExpectShownCaption(*Form.Widget());
            ok = Form.OkBtn()->BoundsRect();
            close = Form.CloseBtn()->BoundsRect();
            data = Form.ServerDataEdit()->BoundsRect();
            ssl = Form.UseSSLChk()->BoundsRect();
            Form.CloseBtn()->Click();
        })});
        EXPECT_FALSE(EditConnection::DoEditConnection(0));
        ASSERT_FALSE(image.isNull());
        const std::string name = std::string("EditConnection_") + (rtl ? "rtl" : "ltr") + ".png";
        EXPECT_TRUE(image.save(QString::fromStdString(dir.File(name))));
        // With this variable set, a copy is kept outside the temporary directory for looking at;
        // its result is not checked, so a bad path does not fail the test.
        if (const char* keep = std::getenv("KV_PNG_DIR"))
            image.save(QString::fromStdString(std::string(keep) + "/" + name));
        // Left to right, OK starts at 316 and Close at 434, so the comparison is false, just as
        // rtl is. Mirrored, OK must lie further right and both sides turn true.
        EXPECT_EQ(ok.Left > close.Left, rtl) << "OK stands first on the reading side";
        EXPECT_EQ(data.Left > ssl.Left, rtl) << "the edits stand on the reading side";
        // The client size set in the constructor. The picture has the same number of pixels only
        // at a screen scale of 1.
        EXPECT_EQ(image.width(), 548);
        EXPECT_EQ(image.height(), 186);
    }
}
