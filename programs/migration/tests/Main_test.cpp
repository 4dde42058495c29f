/*
 * Drives the migration window through its own widgets against a real PostgreSQL database and a
 * file server peer, then checks the outcome from outside the window. The fixture makes a firm,
 * opens a session on it and swaps the message boxer for a recorder, so a click on Convert returns
 * without a user and its last message can be read. Attachments go in through the session and their
 * bytes are remembered by id; after a run they are read back and compared, while settings,
 * references and log rows are checked by SQL. The first test needs no database and checks the
 * generated statement and the JSON text alone.
 */
#include "programs/migration/Main.h"

#include "core/session/tests/vqeFileServerPeer.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeHosters.h"
#include "core/session/vqeSessions.h"
#include "framework/objects/prmClasses.h"
#include "platform/os/osSettings.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkForms.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its C name and drops leaks whose stack passes through a
    // matching module. Without the sanitizer nothing calls it.
    return "leak:libfontconfig.so\n";
}

namespace {

using vqetest::Scalar;

// Keeps every box the window shows.
class TRecordingBoxer : public IMsgBoxer {
public:
    // Records the text and answers at once with the default choice, so code waiting for a box goes
    // on as if the user had pressed the default button.
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice DefaultChoice, TMsgChoice, TMsgKind,
                   Integer) override {
        Shown.push_back(Msg);
        return ModalResultOf(DefaultChoice);
    }
    // Leaves the text passed in unchanged, returns 0 and records nothing.
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return 0;
    }
    // Status texts are dropped, so Shown holds the OutMsg texts alone and Shown.back() is the last
    // real box.
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::vector<std::string> Shown;
};

// A variable of the environment for the test's life.
class TEnvironment {
public:
    TEnvironment(const char* name, const std::string& value) : FName(name) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) FOld = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~TEnvironment() {
        // An empty old value counts as unset, so the variable is removed again.
        if (FOld.empty())
            ::unsetenv(FName);
        else
            ::setenv(FName, FOld.c_str(), 1);
    }

private:
    // Not a copy: the name must outlive the object. The fixture passes literals.
    const char* FName;
    std::string FOld;
};

// Copies by size, not up to a zero byte, and regardless of the stream's position, so binary
// contents compare correctly.
std::string Content(TMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// A firm with its administrator's session, the user's own settings folder and
// the window's boxes recorded.
class TStoremoverTest : public ::testing::Test {
protected:
    // The order matters: the Qt application must exist before a test builds a widget, and the
    // session can connect only once the firm is there. A skip or a failed assertion here still
    // leads to TearDown, which is why that method checks Session and its database first.
    void SetUp() override {
        if (kvtest::ClusterConnInfo().empty()) GTEST_SKIP() << "no test PostgreSQL: set KV_TEST_PG";
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        Session = rtl::New<TvqeSession>();
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    void TearDown() override {
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        if (Session != nullptr && Session->GetDB() != nullptr && Session->GetDB()->Connected())
            (void)Session->Disconnect();
    }
    // Uses the administrator's connection, not the window's, so what it sees of a run has been
    // committed.
    std::string Sql(const std::string& sql) { return Scalar(*Admin, sql); }
    // An attachment of the firm, stored where the firm stores now.
    Int64 Attach(const std::string& name, const std::string& bytes) {
        TAttachmentsRec rec;
        rec.Name = name;
        TMemoryStream stream;
        if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        // Back to the first byte after the write. Empty contents skip the write and leave a stream
        // of size 0.
        stream.SetPosition(0);
        const Int64 id = Session->InsertAttachemnt(rec, stream);
        // An ASSERT cannot be used here, because it returns without a value and this method
        // returns the id.
        EXPECT_NE(id, 0) << name;
        Bytes[id] = bytes;
        return id;
    }
    // Queried anew at each call, since a move changes AttOID. A test that needs the old reference
    // must keep a copy from before the run.
    std::string Key(Int64 id) { return Sql("select \"AttOID\" from \"Attachments\" where \"AttID\" = " + std::to_string(id)); }
    // Every attachment reads back byte for byte through the firm's store.
    void ReadBack(const std::vector<Int64>& skip = {}) {
        for (const auto& [id, bytes] : Bytes) {
            if (std::find(skip.begin(), skip.end(), id) != skip.end()) continue;
            SCOPED_TRACE(id);
            TMemoryStream read;
            // A failed ASSERT leaves this method but not the calling test, which goes on with its
            // next line.
            ASSERT_TRUE(Session->DownloadAttachment(Key(id), read));
            // Compared as a bool so that a mismatch does not print both contents, which can be 20
            // MiB each.
            EXPECT_TRUE(Content(read) == bytes);
        }
    }
    void Type(TMainForm& form, const std::string& database) {
        form.PGDBPortEdit->setText(QString::number(Firm.Db.Port()));
        form.PGDBUserEdit->setText(QString::fromStdString(Firm.Db.User()));
        // Empties what the constructor filled in from the settings or the default. The first test
        // later expects this empty password back in a new window.
        form.PGDBPassEdit->clear();
        form.PGDBNameEdit->setText(QString::fromStdString(database));
    }
    void Pick(TMainForm& form, const char* kind, const std::string& host = {}, const std::string& user = {}) {
        // The kind must match an item's text: findText gives -1 for an unknown one, and index -1
        // leaves the box with no selection.
        form.DstHosterBox->setCurrentIndex(form.DstHosterBox->findText(kind));
        form.DstHostEdit->setText(QString::fromStdString(host));
        form.DstUserEdit->setText(QString::fromStdString(user));
        form.DstPassEdit->setText("Pa$$-كلمة");
    }
    // A missing row and a null value both come back as an empty string.
    std::string Setting(const char* ident) {
        return Sql(std::string("select coalesce((select \"SysValue\" from \"System\" where \"SysSection\" = 'System' "
                               "and \"SysIdent\" = '") + ident + "'), '')");
    }

    // Declaration order is relied on. Both variables are built from Dir, so it comes first;
    // members are destroyed in reverse, so the session goes before the administrator's connection,
    // that before the firm, and the folder last, after the environment is restored.
    kvtest::TempDir Dir;
    TEnvironment Config{"XDG_CONFIG_HOME", (Dir.Path() / "config").string()};
    TEnvironment Data{"XDG_DATA_HOME", (Dir.Path() / "data").string()};
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::unique_ptr<TvqeSession> Session;
    std::shared_ptr<TRecordingBoxer> Boxer = std::make_shared<TRecordingBoxer>();
    // Expected contents by AttID, filled by Attach. A row whose bytes are lost on purpose must be
    // erased here before ReadBack, or the download fails the test.
    std::map<Int64, std::string> Bytes;
};

} // namespace

TEST(Storemover, TheSwitchIsOneStatementWithQuotesDoubledAndEmptyReferencesNull) {
    std::vector<TMigrateRow> rows(4);
    rows[0].AttID = 7;
    rows[0].Moved = true;
    rows[0].AttDstOID = "o'brien.pdf";
    rows[1].AttID = 9; // failed: left out
    // Larger than 2147483647, so the id has to stay 64 bits wide all the way into the statement.
    // Its reference is left empty and must come out as null.
    rows[2].AttID = 9000000000;
    rows[2].Moved = true;
    rows[3].AttID = 12;
    rows[3].Moved = true;
    rows[3].AttDstOID = "سند.png";
    EXPECT_EQ(StoreMover::UpdateStatement(rows), "update \"Attachments\" set \"AttOID\" = \"OID\" from (values\n"
                                                 "  (7, 'o''brien.pdf'),\n"
                                                 "  (9000000000, null),\n"
                                                 "  (12, 'سند.png')\n"
                                                 ")as x(\"ID\", \"OID\") where \"ID\" = \"AttID\"");
    rows[0].Moved = rows[2].Moved = rows[3].Moved = false;
    EXPECT_EQ(StoreMover::UpdateStatement(rows), "");
    TMigrateRow row;
    row.AttID = 5;
    row.AttName = "تقرير \"أ\".pdf";
    // Moved and AttDstOID are not part of the JSON. Empty fields stay as empty strings, quotes are
    // escaped and Arabic text is kept as it is.
    EXPECT_EQ(row.Json(), "{\"AttID\":5,\"AttName\":\"تقرير \\\"أ\\\".pdf\",\"AttOID\":\"\",\"AttRefMuniment\":\"\","
                          "\"AttRefID\":\"\",\"AttCreateDate\":\"\"}");
}

TEST_F(TStoremoverTest, EveryAttachmentMovesToTheFileServerAndBackAndTheFirmSwitchesWithIt) {
    std::filesystem::create_directories(Dir.Path() / "toolhost");
    vqetest::TFileServerPeer server(Dir.Path() / "toolhost");
    // The sizes cover the edges: 3000 bytes, a single byte, 20 << 20 = 20971520 bytes and none at
    // all. The names add Arabic letters and both kinds of quote.
    const std::vector<Int64> ids = {Attach("صورة الفاتورة.png", vqetest::Bytes(3000)),
                                    Attach("o'brien \"x\".pdf", vqetest::Bytes(1)),
                                    Attach("كبير.bin", vqetest::Bytes(size_t(20) << 20)), Attach("empty.txt", "")};
    {
        TMainForm form;
        EXPECT_EQ(form.PGDBPassEdit->text(), "quillbore") << "the default database password setting";
        EXPECT_EQ(form.DstHosterBox->itemText(0), "vqeDBHoster");
        EXPECT_EQ(form.DstHosterBox->itemText(1), "vqeFilesHoster");
        EXPECT_FALSE(form.ConvertBtn->isEnabled());
        Type(form, Firm.Name);
        form.ConnectBtn->click();
        ASSERT_TRUE(form.Connected()) << (Boxer->Shown.empty() ? "" : Boxer->Shown.back());
        EXPECT_FALSE(form.ConnectBtn->isEnabled());
        EXPECT_TRUE(form.ConvertBtn->isEnabled());
        // A firm that never switched shows no kind, yet it counts as vqeDBHoster: picking that
        // kind below does nothing, and the first real run logs it as the source.
        EXPECT_EQ(form.SrcHosterEdit->text(), "");

        // The kind in use already does nothing.
        Pick(form, "vqeDBHoster");
        form.ConvertBtn->click();
        EXPECT_EQ(Sql("select count(*) from \"AppLogs\" where \"AplgGuid\" = 'Storemover'"), "0");

        Pick(form, "vqeFilesHoster", server.URL() + "/fs", server.Key);
        form.ConvertBtn->click();
        ASSERT_FALSE(Boxer->Shown.empty());
        EXPECT_EQ(Boxer->Shown.back(), "Done");
        EXPECT_EQ(form.SrcHosterEdit->text(), "vqeFilesHoster");
        EXPECT_EQ(form.SrcPassEdit->echoMode(), QLineEdit::Password);
        form.show();
        const char* pictures = std::getenv("KV_TEST_PICTURES");
        form.grab().save(QString::fromStdString(std::string(pictures ? pictures : "/tmp") + "/storemover.png"));
        // One step for each of the four attachments, the empty one included.
        EXPECT_EQ(form.ProgressBar->value(), 4);
        EXPECT_EQ(Setting("AttHoster"), "vqeFilesHoster");
        EXPECT_EQ(Setting("AttHoster.Host"), server.URL() + "/fs");
        EXPECT_TRUE(prmClasses::prmIsEncryptedText(Setting("AttHoster.User"))) << "the key stays enciphered";
        EXPECT_TRUE(prmClasses::prmIsEncryptedText(Setting("AttHoster.Pass")));
        // The raw rows above are enciphered; read through ReadSettings the same values come back
        // in clear.
        const vqeHosters::THosterSettings settings = vqeHosters::ReadSettings(*Session->Transaction());
        EXPECT_EQ(settings.User, server.Key);
        EXPECT_EQ(settings.Pass, "Pa$$-كلمة");
        for (const Int64 id : ids) {
            SCOPED_TRACE(id);
            EXPECT_EQ(server.FolderOf(Key(id)), Firm.Name) << "the file server holds it in the firm's folder";
        }
        ReadBack();
        EXPECT_EQ(Sql("select count(*) from \"AppLogs\" where \"AplgGuid\" = 'Storemover'"), "1");
        EXPECT_EQ(Sql("select \"AplgName\" from \"AppLogs\" where \"AplgGuid\" = 'Storemover'"), "vqeDBHoster");
        EXPECT_EQ(Sql("select jsonb_array_length(\"AplgParams\"::jsonb) from \"AppLogs\" where \"AplgGuid\" = "
                      "'Storemover'"),
                  "4");
        // Element 0 is the attachment made first, so the log has to keep the rows in that order.
        EXPECT_EQ(Sql("select \"AplgParams\"::jsonb -> 0 ->> 'AttName' from \"AppLogs\" where \"AplgGuid\" = "
                      "'Storemover'"),
                  "صورة الفاتورة.png");

        // Back to the large objects.
        Pick(form, "vqeDBHoster");
        form.ConvertBtn->click();
        EXPECT_EQ(Boxer->Shown.back(), "Done");
        EXPECT_EQ(Setting("AttHoster"), "vqeDBHoster");
        // In this store AttOID is the number of a large object. The empty attachment must have one
        // too.
        for (const Int64 id : ids)
            EXPECT_EQ(Sql("select count(*) from pg_largeobject_metadata where oid = " + Key(id)), "1") << id;
        ReadBack();

        // A large object that is gone: without "Ignore Errors" nothing switches.
        const Int64 lost = Attach("lost.bin", "gone");
        // Deletes the large object but leaves the attachment row pointing at it, so reading its
        // bytes fails during the run.
        Sql("select lo_unlink(" + Key(lost) + ")");
        const std::string lostKey = Key(lost);
        const std::string firstKey = Key(ids[0]);
        // Otherwise the "Done" of the previous run could pass for this run's message.
        Boxer->Shown.clear();
        Pick(form, "vqeFilesHoster", server.URL() + "/fs", server.Key);
        form.ConvertBtn->click();
        ASSERT_FALSE(Boxer->Shown.empty());
        EXPECT_NE(Boxer->Shown.back().find("Error [" + std::to_string(lost) + "]: {\"AttID\":" + std::to_string(lost) +
                                          ",\"AttName\":\"lost.bin\""),
                  std::string::npos)
            << Boxer->Shown.back();
        EXPECT_EQ(Setting("AttHoster"), "vqeDBHoster");
        // An unchanged reference on a row that could be copied shows that one failure holds back
        // the switch for all rows.
        EXPECT_EQ(Key(ids[0]), firstKey);
        // With it, the others switch and the lost one keeps its reference.
        form.IgnoreErrorsChk->setChecked(true);
        // The destination picked before the failed run still stands; just the check box differs.
        form.ConvertBtn->click();
        EXPECT_EQ(Setting("AttHoster"), "vqeFilesHoster");
        EXPECT_NE(Key(ids[0]), firstKey);
        EXPECT_EQ(server.FolderOf(Key(ids[0])), Firm.Name);
        EXPECT_EQ(Key(lost), lostKey);
        Bytes.erase(lost);
        ReadBack();
        // Typed after the last run, so the next window can find it only if it is saved apart from
        // a run, by the time this window is destroyed.
        form.DstPassEdit->setText("dst'secret");
    }
    // The settings keep both passwords enciphered, and the next window reads them.
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKeyReadOnly(StoreMover::OptionsKey));
    EXPECT_TRUE(prmClasses::prmIsEncryptedText(registry.ReadString("Hoster.Pass")));
    EXPECT_EQ(registry.ReadString("PGData"), Firm.Name);
    EXPECT_EQ(registry.ReadString("Hoster"), "vqeFilesHoster");
    registry.CloseKey();
    TMainForm again;
    EXPECT_EQ(again.DstPassEdit->text(), "dst'secret");
    // A stored empty password must be told apart from a missing one, which would bring back the
    // default seen in the first window.
    EXPECT_EQ(again.PGDBPassEdit->text(), "") << "the password typed last, not the default";
    EXPECT_EQ(again.DstHosterBox->currentText(), "vqeFilesHoster");
}

TEST_F(TStoremoverTest, RowsAddedWhileTheCopiesRunAreMovedAtTheSwitchAndTheRowsLeftBehindAreListed) {
    std::filesystem::create_directories(Dir.Path() / "toolhost");
    vqetest::TFileServerPeer server(Dir.Path() / "toolhost");
    const std::vector<Int64> ids = {Attach("أول.txt", "one"), Attach("ثان.txt", "two")};
    TMainForm form;
    Type(form, Firm.Name);
    form.ConnectBtn->click();
    ASSERT_TRUE(form.Connected());
    // A user attaches a file while the first rows are copied (the run lets
    // the window's events through as its progress moves).
    Int64 added = 0;
    // A zero timer fires when events are next processed, here inside the click below. It runs on
    // the same thread, so added needs no lock, and the firm has not switched yet, so the file
    // lands in the old store.
    QTimer::singleShot(0, [&] { added = Attach("جديد.txt", "added meanwhile"); });
    Pick(form, "vqeFilesHoster", server.URL() + "/fs", server.Key);
    form.ConvertBtn->click();
    ASSERT_NE(added, 0) << "the attachment was added during the run";
    EXPECT_EQ(Boxer->Shown.back(), "Done");
    EXPECT_EQ(Setting("AttHoster"), "vqeFilesHoster");
    for (const Int64 id : {ids[0], ids[1], added}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(server.FolderOf(Key(id)), Firm.Name) << "in the new store";
    }
    ReadBack();

    // Back to the large objects with one file gone from the server and
    // "Ignore Errors" on: the message names the row left behind.
    const std::filesystem::path lostFile = server.PathOf(Key(ids[1]));
    // An empty path would mean the server does not hold the file, and removing it would prove
    // nothing.
    ASSERT_FALSE(lostFile.empty());
    std::filesystem::remove(lostFile);
    form.IgnoreErrorsChk->setChecked(true);
    Pick(form, "vqeDBHoster");
    form.ConvertBtn->click();
    EXPECT_EQ(Setting("AttHoster"), "vqeDBHoster");
    ASSERT_FALSE(Boxer->Shown.empty());
    // Three rows are in the firm by now: two move back, and the one whose file was removed is
    // counted and named by id.
    EXPECT_NE(Boxer->Shown.back().find("Left on the old store (1): " + std::to_string(ids[1])), std::string::npos)
        << Boxer->Shown.back();
}

TEST_F(TStoremoverTest, AFirmWithoutAttachmentsStillSwitchesAndAnOlderClearPasswordIsRead) {
    {
        // Written before the window is built, because its constructor reads the settings.
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey(StoreMover::OptionsKey, true));
        registry.WriteString("PGPass", "clear'old");
        registry.WriteString("Hoster.Pass", "older");
    }
    TMainForm form;
    EXPECT_EQ(form.PGDBPassEdit->text(), "clear'old");
    EXPECT_EQ(form.DstPassEdit->text(), "older");
    Type(form, Firm.Name);
    form.ConnectBtn->click();
    ASSERT_TRUE(form.Connected());
    // The test starts no server for this address. With no attachments there is nothing to send,
    // and the run still ends with "Done".
    Pick(form, "vqeFilesHoster", "http://127.0.0.1:1/fs", "vq_none");
    form.ConvertBtn->click();
    EXPECT_EQ(Boxer->Shown.back(), "Done");
    EXPECT_EQ(Setting("AttHoster"), "vqeFilesHoster");
    EXPECT_EQ(Setting("AttHoster.Host"), "http://127.0.0.1:1/fs");

    // A database that is not there: the reason is shown and nothing is open.
    TMainForm missing;
    Type(missing, Firm.Name + "_none");
    missing.ConnectBtn->click();
    EXPECT_FALSE(missing.Connected());
    // After a failed attempt the button stays usable for another try, whereas a successful
    // connection disables it.
    EXPECT_TRUE(missing.ConnectBtn->isEnabled());
    EXPECT_NE(Boxer->Shown.back().find(Firm.Name + "_none"), std::string::npos) << Boxer->Shown.back();
}
