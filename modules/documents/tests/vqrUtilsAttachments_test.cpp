// Files imported as attachments in one transaction, on the firm database's
// large objects and on Toolhost's file server, and attachments opened in a
// stub desktop editor (temporary XDG folders) with the changed copy written
// back once.
#include "modules/documents/vqrUtils.h"

#include "modules/documents/tests/vqrAttachmentFiles.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeFileServerPeer.h"
#include "core/session/vqeHosters.h"

#include "framework/dbcontrols/prmLocalOptions.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/rtl/rtlThreads.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvScopedUserFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vqrtest::FileBytes;
using vqrtest::WriteBytes;

// Whether vText is vBefore, eight upper-case hexadecimal digits, then vAfter.
bool IsCopyName(const std::string& vText, const std::string& vBefore, const std::string& vAfter) {
    // The length is compared first. It keeps the eight-digit range below inside the text and stops
    // the start and end from overlapping. For "a [" and "00000012].txt" the only accepted length
    // is 3 + 8 + 13 = 24.
    if (vText.size() != vBefore.size() + 8 + vAfter.size() || !vText.starts_with(vBefore) || !vText.ends_with(vAfter))
        return false;
    return std::all_of(vText.begin() + static_cast<std::ptrdiff_t>(vBefore.size()),
                       vText.begin() + static_cast<std::ptrdiff_t>(vBefore.size() + 8),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// The "AttImport" events delivered, by id.
class TvqrAttImportListener : public IEventer {
public:
    // Other events are ignored and Handled is left untouched. Ids keeps repeats in order of
    // delivery, so comparing it with a one-element list also proves that the event came just once.
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                      bool& /*Handled*/) override {
        if (EventName == "AttImport") Ids.push_back(prmClasses::ParamAsInt64(Params->ItemOfName("ID")));
    }
    std::vector<Int64> Ids;
};

class vqrUtilsAttachments : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        vqetest::TScreensDialogTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before going on.
        if (IsSkipped()) return;
        Target.Guid = "Documents";
        Target.RefMuniment = 3;
        Target.RefID = 2147483001;
        Target.RefNumber = 2147483002;
        Target.RefName = "عقد التوريد";
    }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    std::string Count() { return Sql("select count(*) from \"Attachments\""); }
    // The folder is made on demand, so a test can name a file without preparing anything. A file
    // of the same name is written anew.
    fs::path File(const std::string& vName, const std::string& vBytes) {
        const fs::path file = Dir.Path() / "files" / vName;
        fs::create_directories(file.parent_path());
        WriteBytes(file, vBytes);
        return file;
    }
    // The id is read back as the highest one in the table, which holds as long as a new row gets a
    // higher id than the rows before it and nothing else imports meanwhile.
    Int64 ImportOne(const std::string& vName, const std::string& vBytes) {
        vqrUtils::AttImportList(Target, {File(vName, vBytes).string()});
        return std::stoll(Sql("select max(\"AttID\") from \"Attachments\""));
    }
    // The column name is put between double quotes because PostgreSQL folds unquoted names to
    // lower case. It is pasted into the statement, so pass only fixed names.
    std::string Column(Int64 vID, const std::string& vColumn) {
        return Sql("select \"" + vColumn + "\" from \"Attachments\" where \"AttID\" = " + std::to_string(vID));
    }
    // The files the file server keeps for this firm database (not their hidden notes).
    size_t ServerFiles(const fs::path& vHome) {
        // The walk is recursive, so the depth of the database's folder does not matter; only files
        // lying directly in a folder of that name count. Another database's files on the same
        // server are left out.
        size_t count = 0;
        const std::string database = Session->DatabaseName();
        for (const auto& entry : fs::recursive_directory_iterator(vHome))
            if (entry.is_regular_file() && entry.path().parent_path().filename() == database &&
                !entry.path().filename().string().starts_with("."))
                ++count;
        return count;
    }
    TAttachmentsInfo Target;
};

TEST_F(vqrUtilsAttachments, AListIsStoredForItsTargetWithItsText) {
    const std::vector<std::string> files = {File("عقد.txt", "عقد توريد 2026").string(),
                                            File("notes.HTML", "<p>delivery notes</p>").string()};
    vqrUtils::AttImportList(Target, files);
    ASSERT_EQ(Count(), "2");
    const std::string rows =
        Sql("select string_agg(concat_ws('|', \"AttGuid\", \"AttRefMuniment\", \"AttRefID\", \"AttRefNumber\", "
            "\"AttType\", \"AttName\", \"AttCaption\", \"AttExtension\", \"AttSize\", \"AttData\"), ';' order by "
            "\"AttID\") from \"Attachments\"");
    // The sizes are bytes, not letters: the Arabic letters take two bytes each, so the first text
    // has 6 + 1 + 10 + 1 + 4 = 22. The extension keeps its case. The HTML row has no lexeme for
    // the tags, and "delivery" is stored as its English stem "deliveri".
    EXPECT_EQ(rows, "Documents|3|2147483001|2147483002|0|عقد.txt|عقد|.txt|22|'2026':3 'توريد':2 'عقد':1;"
                    "Documents|3|2147483001|2147483002|0|notes.HTML|notes|.HTML|21|'deliveri':1 'note':2");
    EXPECT_FALSE(Session->GetTransaction()->Active()) << "committed";
}

// An empty list is no error, and it must not leave a transaction open behind it.
TEST_F(vqrUtilsAttachments, AnEmptyListCommitsNothing) {
    EXPECT_NO_THROW(vqrUtils::AttImportList(Target, {}));
    EXPECT_EQ(Count(), "0");
    EXPECT_FALSE(Session->GetTransaction()->Active());
}

TEST_F(vqrUtilsAttachments, AFailingThirdFileLeavesNoneOfTheListInTheLargeObjects) {
    // The count is taken before the import, as pg_largeobject_metadata has one row for each large
    // object. Counting only the attachment rows would miss objects left without a row.
    const std::string objects = Sql("select count(*) from pg_largeobject_metadata");
    const std::vector<std::string> files = {File("a.txt", "first").string(), File("b.txt", "second").string(),
                                            (Dir.Path() / "files" / "missing.txt").string()};
    // The third path was never written, so the failure comes when two files have already been
    // handled. The message quotes the full path as it was passed in, not the bare file name.
    EXPECT_EQ(kvtest::MessageOf<EvqrAttachmentError>([&] { vqrUtils::AttImportList(Target, files); }),
              "Cannot store the attachment \"" + files[2] + "\"");
    EXPECT_EQ(Count(), "0");
    EXPECT_EQ(Sql("select count(*) from pg_largeobject_metadata"), objects);
    EXPECT_FALSE(Session->GetTransaction()->Active());
}

// A database rollback cannot reach files on a server, so the two stored first have to be deleted
// explicitly. The failing third entry is a folder: a path that exists but cannot be stored as a
// file.
TEST_F(vqrUtilsAttachments, AFailingThirdFileLeavesNoneOfTheListOnTheFileServer) {
    fs::create_directories(Dir.Path() / "server");
    vqetest::TFileServerPeer server(Dir.Path() / "server");
    // The server is started first because its URL and key go into the settings. Imports after this
    // line are stored there.
    vqeHosters::WriteSettings(*Session->Transaction(), {"vqeFilesHoster", server.URL() + "/fs", server.Key, ""});
    // This file belongs to an earlier, successful import. Its survival shows that the clean-up
    // removes only what the failing list stored, hence one file before and one after.
    vqrUtils::AttImportList(Target, {File("kept.txt", "kept").string()});
    ASSERT_EQ(ServerFiles(Dir.Path() / "server"), 1u);
    const std::vector<std::string> files = {File("a.txt", "first").string(), File("b.txt", "second").string(),
                                            (Dir.Path() / "files").string()};
    EXPECT_THROW(vqrUtils::AttImportList(Target, files), EvqrAttachmentError);
    EXPECT_EQ(Count(), "1");
    EXPECT_EQ(ServerFiles(Dir.Path() / "server"), 1u) << "the two files stored before the failure are deleted";
}

// A data folder holding only the system's MIME database, one for the whole
// program: the desktop's MIME database keeps the folders it read for a while.
std::string SharedMimeFolder() {
    // Both statics are set up once, on the first call, and folder must come first since the
    // initializer of share uses it. The link is made with an error code, so a failure there does
    // not throw.
    static const kvtest::TempDir folder;
    static const std::string share = [] {
        std::error_code error;
        fs::create_directory_symlink("/usr/share/mime", folder.Path() / "mime", error);
        return folder.Path().string();
    }();
    return share;
}

// A desktop of its own whose default program of plain text is a stub editor:
// it notes its arguments and the copy's mode, and appends to the copy what
// the file "append" beside it holds.
class vqrUtilsEditing : public vqrUtilsAttachments {
protected:
    void SetUp() override {
        vqrUtilsAttachments::SetUp();
        if (IsSkipped()) return;
        const fs::path bin = User.Dir.Path() / "bin";
        fs::create_directories(bin);
        Notes = User.Dir.Path() / "notes";
        Append = User.Dir.Path() / "append";
        Program = (bin / "stub-editor").string();
        // Each start adds one line "argument count|path|mode|working folder" to Notes. The copy is
        // changed only if the Append file exists, so a test decides by writing that file. The
        // stream is a temporary, closed at the end of the statement, so the script is complete
        // before anything runs it.
        std::ofstream(Program) << "#!/bin/sh\n"
                                  "printf '%s|%s|%s|%s\\n' \"$#\" \"$1\" \"$(stat -c %a \"$1\")\" \"$(pwd)\" >> '"
                               << Notes.string() << "'\n"
                               << "[ -f '" << Append.string() << "' ] && cat '" << Append.string()
                               << "' >> \"$1\"\nexit 0\n";
        // Without the execute permission the desktop could not start the stub.
        fs::permissions(Program, fs::perms::owner_all);
        const std::string applications = User.DataHome() + "/applications";
        fs::create_directories(applications);
        std::ofstream(applications + "/velqor-stub-editor.desktop")
            << "[Desktop Entry]\nType=Application\nName=محرر\nExec=" << Program << " %f\n";
        // Images and shell scripts are given to the stub too. A script that does not open is
        // therefore refused by the code under test, not for want of a program to open it with.
        std::ofstream(User.ConfigHome() + "/mimeapps.list")
            << "[Default Applications]\ntext/plain=velqor-stub-editor.desktop\n"
               "image/png=velqor-stub-editor.desktop\napplication/x-shellscript=velqor-stub-editor.desktop\n";
        // The listener is shared with the event engine, and TearDown takes it out again before the
        // base fixture is torn down, so no later test delivers events to it.
        prmEngines::Eventer()->Add(Listener);
    }
    void TearDown() override {
        prmEngines::Eventer()->Remove(Listener.get());
        vqrUtilsAttachments::TearDown();
    }
    // Opens the attachment and waits for its thread's end and the events.
    bool Edit(Int64 vID, bool vReadOnly = false) {
        const bool opened = vqrUtils::EditAttachment(vID, vReadOnly);
        // Pending work is processed while waiting, because the edits finish on threads of their
        // own. The wait has a limit, so a stuck edit fails the test instead of hanging it.
        EXPECT_TRUE(rtl::ProcessPendingUntil([] { return vqrUtils::RunningAttachmentEdits() == 0; }, 20000));
        // The count of running edits may reach zero with events still queued. They are delivered
        // here, so Listener->Ids is complete when Edit returns.
        prmdbformtest::Drain();
        return opened;
    }
    // The stub's notes: one line per start.
    std::vector<std::string> Started() {
        // If the stub never ran there is no notes file, the stream does not open and the list
        // comes back empty. The tests of refused files rely on this.
        std::vector<std::string> lines;
        std::ifstream in(Notes);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The order of these members matters: the environment guards below use User.Dir when they are
    // built, and they are undone before User removes its folder.
    kvtest::ScopedUserFolders User;
    // Made before TMPDIR points into the test's folder.
    kvtest::ScopedEnvironment FDataDirs{"XDG_DATA_DIRS", SharedMimeFolder()};
    kvtest::ScopedEnvironment FTemp{"TMPDIR", User.Dir.File("tmp")};
    // The name points at a folder that is not created here, so the system's own file associations
    // do not compete with the mimeapps.list written in SetUp. The empty desktop names below
    // likewise rule out a list specific to one desktop.
    kvtest::ScopedEnvironment FConfigDirs{"XDG_CONFIG_DIRS", User.Dir.File("none")};
    kvtest::ScopedEnvironment FDesktop{"XDG_CURRENT_DESKTOP", ""};
    kvtest::ScopedEnvironment FSession{"DESKTOP_SESSION", ""};
    std::shared_ptr<TvqrAttImportListener> Listener = std::make_shared<TvqrAttImportListener>();
    std::string Program;
    fs::path Notes, Append;
};

TEST_F(vqrUtilsEditing, AChangedCopyIsWrittenBackOnceWithItsTextAndTheEvent) {
    fs::create_directories(User.Dir.File("tmp"));
    const Int64 id = ImportOne("ملاحظات.txt", "first draft");
    // The storage key is noted before the edit, since a write-back is recognised by the row
    // getting another one.
    const std::string key = Column(id, "AttOID");
    // This has to be written before Edit, as the stub looks for the file when it starts.
    WriteBytes(Append, " appended");
    ASSERT_TRUE(Edit(id));
    const std::vector<std::string> started = Started();
    ASSERT_EQ(started.size(), 1u);
    // One argument, the private copy (0600, no exec bit), run in the copy's folder.
    const std::string folder = vqrUtils::AttachmentsTempFolder();
    // The id is padded to eight digits, so 12 reads 00000012, after eight random-looking digits
    // that IsCopyName checks only for their form. The working folder is compared without the last
    // slash because pwd prints none.
    EXPECT_TRUE(IsCopyName(started[0], "1|" + folder + "ملاحظات [",
                           rtl::Format("%.8d", {Integer(id)}) + "].txt|600|" + folder.substr(0, folder.size() - 1)))
        << started[0];
    EXPECT_NE(Column(id, "AttOID"), key) << "a new key";
    // "first draft" has 11 bytes and " appended" has 9.
    EXPECT_EQ(Column(id, "AttSize"), "20");
    EXPECT_EQ(Column(id, "AttData"), "'append':3 'draft':2 'first':1");
    TMemoryStream stored;
    // The row's new key is what is downloaded, so the bytes stored under it are checked and not
    // only the size and the search text.
    ASSERT_TRUE(Session->DownloadAttachment(Column(id, "AttOID"), stored));
    EXPECT_EQ(std::string(static_cast<const char*>(stored.Memory()), size_t(stored.Size())), "first draft appended");
    EXPECT_EQ(Listener->Ids, std::vector<Int64>{id});
    EXPECT_TRUE(fs::is_empty(folder)) << "the copy is deleted";
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Two separate reasons not to write back are covered. In the first edit there is no Append file,
// so the bytes stay equal; in the second the stub is told to append, but the attachment was opened
// read-only. Key, size and events all have to stay as they were.
TEST_F(vqrUtilsEditing, UnchangedBytesOrReadOnlyWriteNothingBack) {
    const Int64 id = ImportOne("report.txt", "stays");
    const std::string key = Column(id, "AttOID");
    ASSERT_TRUE(Edit(id)) << "opened, saved unchanged";
    WriteBytes(Append, " changed");
    ASSERT_TRUE(Edit(id, true)) << "read-only, changed";
    EXPECT_EQ(Started().size(), 2u);
    EXPECT_EQ(Column(id, "AttOID"), key);
    EXPECT_EQ(Column(id, "AttSize"), "5");
    EXPECT_TRUE(Listener->Ids.empty());
    EXPECT_TRUE(fs::is_empty(vqrUtils::AttachmentsTempFolder()));
}

// The mixed case of "run.BAT" and "run.Cmd" shows that the extension is compared without regard to
// case. "script" has no extension, so only its first bytes mark it as a program. Importing these
// files works; only opening them is refused.
TEST_F(vqrUtilsEditing, ProgramsScriptsAndEmptyFilesAreNotOpened) {
    const struct {
        const char* Name;
        const char* Bytes;
    } cases[] = {{"empty.txt", ""},
                 {"run.BAT", "echo hi"},
                 {"run.Cmd", "echo hi"},
                 {"setup.exe", "MZ"},
                 {"install.sh", "#!/bin/sh\necho hi\n"},
                 {"launcher.desktop", "[Desktop Entry]\nExec=/bin/true\n"},
                 {"script", "#!/bin/sh\necho hi\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(Edit(ImportOne(c.Name, c.Bytes)));
    }
    // An id of 0 and an id without a row both give false, not an exception.
    EXPECT_FALSE(Edit(0));
    EXPECT_FALSE(Edit(987654321)) << "no such row";
    EXPECT_TRUE(Started().empty());
    EXPECT_TRUE(fs::is_empty(vqrUtils::AttachmentsTempFolder()));
}

TEST_F(vqrUtilsEditing, TwoEditsOfOneAttachmentGetTwoCopies) {
    // The script written next replaces the one from SetUp; overwriting an existing file keeps its
    // execute permission. It notes its path, then waits for a second line, for at most 100 pauses
    // of 0.1 seconds, about ten seconds. Both copies are thus in use at the same moment.
    const Int64 id = ImportOne("a.txt", "one");
    // The stub waits until both copies are open.
    std::ofstream(Program) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << Notes.string() << "'\n"
                           << "for i in $(seq 100); do [ $(wc -l < '" << Notes.string()
                           << "') -ge 2 ] && exit 0; sleep 0.1; done\n";
    const size_t from = vqetest::LogSize();
    // EditAttachment is called directly, because the Edit helper would wait for the first one to
    // finish before starting the second.
    EXPECT_TRUE(vqrUtils::EditAttachment(id));
    EXPECT_TRUE(vqrUtils::EditAttachment(id));
    ASSERT_TRUE(rtl::ProcessPendingUntil([] { return vqrUtils::RunningAttachmentEdits() == 0; }, 20000));
    const std::vector<std::string> started = Started();
    ASSERT_EQ(started.size(), 2u) << vqetest::LogFrom(from);
    EXPECT_NE(started[0], started[1]);
    // Equal arguments must still give different names, so the name cannot be derived from the id
    // and the file name alone.
    EXPECT_NE(vqrUtils::NewDocTempFileName(7, "a", ".txt"), vqrUtils::NewDocTempFileName(7, "a", ".txt"));
}

// Slashes in the name become underscores, and a leading dot gets "attachment" put before it, so
// "../../etc/passwd" turns into "attachment.._.._etc_passwd". A name of only dots becomes plain
// "attachment". An extension with a slash is dropped whole, while ".PDF" is kept with its case.
TEST_F(vqrUtilsEditing, CopiesStayInTheirPrivateFolder) {
    const std::string folder = vqrUtils::AttachmentsTempFolder();
    const struct {
        const char* Name;
        const char* Extension;
        const char* Leaf;
        const char* After;
    } cases[] = {{"../../etc/passwd", ".txt", "attachment.._.._etc_passwd [", "00000012].txt"},
                 {"..", ".txt", "attachment [", "00000012].txt"},
                 {"a", "/x.sh", "a [", "00000012]"},
                 {"تقرير", ".PDF", "تقرير [", "00000012].PDF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path made = vqrUtils::NewDocTempFileName(12, c.Name, c.Extension);
        // The parent path must be the private folder itself; a deeper folder made from the name
        // would fail too.
        EXPECT_EQ(made.parent_path().string() + "/", folder);
        EXPECT_TRUE(IsCopyName(made.filename().string(), c.Leaf, c.After)) << made;
    }
    // A folder others may enter, or a link, is not used.
    fs::permissions(folder, fs::perms::all);
    EXPECT_THROW((void)vqrUtils::NewDocTempFileName(1, "a", ".txt"), EvqrAttachmentError);
    // This call removes a folder only when it is empty, so it also depends on the names made above
    // not having created files.
    fs::remove(folder);
    // The trailing slash is cut off, as the link itself has to be named. The link leads to a
    // folder of the test's own, and it is refused all the same: being a link is enough.
    fs::create_directory_symlink(User.Dir.Path(), folder.substr(0, folder.size() - 1));
    EXPECT_THROW((void)vqrUtils::NewDocTempFileName(1, "a", ".txt"), EvqrAttachmentError);
}

// The folder of the temporary copies that the user option names: one only
// the user enters holds them itself; a shared one (the temporary folder, the
// option's default) holds the user's private folder, made 0700, and never
// the copies themselves.
TEST(vqrUtilsAttachmentsFolder, AFolderOthersMayEnterHoldsTheUsersPrivateFolder) {
    const kvtest::TempDir dir;
    const kvtest::ScopedEnvironment temp{"TMPDIR", dir.File("tmp")};
    // The archives plug-in's option when it is loaded, else one of the test's own.
    TprmOptionManager* manager = prmEngines::OptionManager();
    TprmCustomOption* option = manager->GetOption("uoptTempPath");
    // An option is recognised by its name, since the lookup may answer with another one when the
    // name is not registered. The result also decides at the end whether the option is taken out
    // again.
    const bool registered = rtl::SameText(option->Name(), "uoptTempPath");
    if (!registered)
        option = TprmCustomOption::Create<TprmEditOption>(std::string("UserGroup"), std::string("uoptTempPath"),
                                                          std::string("الملفات المؤقتة"));
    const std::string kept = option->AsString();
    // The private folder carries the effective user id, so users sharing one temporary folder each
    // get their own.
    const std::string mine = "velqor-attachments-" + std::to_string(::geteuid());
    // Mode 0 marks a folder that does not exist beforehand, which the code under test has to
    // create with mode 0700. 01777 is the usual mode of a shared temporary folder; 0755 already
    // counts as open to others, though they cannot write there.
    const struct {
        const char* Folder;
        mode_t Mode;
        const char* Expected;
    } cases[] = {{"shared", 01777, "shared/velqor-attachments-"},
                 {"open", 0755, "open/velqor-attachments-"},
                 {"own", 0700, "own/"},
                 {"new/folder", 0, "new/folder/"}};
    // Its default, the temporary folder when it was registered, means the temporary folder of now.
    option->SetValue(option->Default());
    EXPECT_EQ(vqrUtils::AttachmentsTempFolder(), dir.File("tmp") + "/" + mine + "/");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folder);
        const std::string folder = dir.File(c.Folder);
        if (c.Mode != 0) {
            fs::create_directories(folder);
            // The mode is set by chmod because the one given at creation is reduced by the
            // process's umask.
            ASSERT_EQ(::chmod(folder.c_str(), c.Mode), 0);
        }
        option->SetValue(folder);
        const std::string used = vqrUtils::AttachmentsTempFolder();
        std::string expected = dir.File(c.Expected);
        // The user id is known only at run time, so the table holds the prefix and the full name
        // is completed here.
        if (expected.ends_with("velqor-attachments-")) expected = folder + "/" + mine + "/";
        EXPECT_EQ(used, expected);
        struct stat info {};
        ASSERT_EQ(::stat(used.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        if (c.Mode != 0) {
            struct stat outer {};
            ASSERT_EQ(::stat(folder.c_str(), &outer), 0);
            // The wider mask takes in the sticky bit, so 01777 is compared whole. Tightening the
            // shared folder itself would fail here.
            EXPECT_EQ(outer.st_mode & 07777, c.Mode) << "the named folder is left as it was";
        }
    }
    // The option outlives this test, so its value is put back first, and the option is extracted
    // only if the test registered it.
    option->SetValue(kept);
    if (!registered) (void)manager->Extract(option);
}

} // namespace
