// Attachments through the firm's store (large objects of the firm database,
// and Toolhost's file server on loopback), their text search, element
// imports and exports, and the fingerprints of elements.
#include "core/session/vqeHosters.h"
#include "core/session/vqeSessions.h"

#include "core/model/vqeClasses.h"
#include "core/model/vqeReports.h"
#include "core/session/tests/vqeFileServerPeer.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmUtilsImages.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using vqetest::Bytes;
using vqetest::Exec;
using vqetest::TFileServerPeer;
using vqetest::Scalar;
using vqetest::TFirmDatabase;

// Takes the whole buffer whatever the stream's position, so a stream that was just written or
// downloaded into needs no rewind before it is compared.
std::string Content(TMemoryStream& vStream) {
    return std::string(static_cast<const char*>(vStream.Memory()), static_cast<size_t>(vStream.Size()));
}

std::unique_ptr<TMemoryStream> StreamOf(const std::string& vBytes) {
    auto stream = std::make_unique<TMemoryStream>();
    // An empty string skips the write and gives a stream of size 0, which is how the tests store
    // an empty attachment.
    if (!vBytes.empty()) stream->WriteBuffer(vBytes.data(), static_cast<int64_t>(vBytes.size()));
    // Writing leaves the position at the end; without this a reader that starts at the current
    // position would find nothing.
    stream->SetPosition(0);
    return stream;
}

std::string FileText(const fs::path& vFile) {
    // A file that cannot be opened reads as an empty string, so a comparison with expected text
    // also fails when the file is absent.
    std::ifstream in(vFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A PNG of a black and white checkerboard of 8-pixel cells.
std::string CheckerboardPNG(int vSize) {
    // The colour follows the parity of the cell's column plus row: (8, 0) gives 1 and is white,
    // (8, 8) gives 2 and is black. Tests pick different sizes so that the width or the bytes tell
    // one picture from another.
    QImage image(vSize, vSize, QImage::Format_ARGB32);
    for (int y = 0; y < vSize; ++y)
        for (int x = 0; x < vSize; ++x)
            image.setPixel(x, y, ((x / 8 + y / 8) % 2) != 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    TPicture picture;
    picture.Assign(image);
    const TBytes bytes = picture.SaveToBytes("PNG");
    return std::string(bytes.begin(), bytes.end());
}

// Reads the stream as UTF-8 text: the extractor of plain text files.
class TPlainTextIndexer : public TvqrIndexer {
public:
    using TvqrIndexer::TvqrIndexer;
    std::string ExtractText(const std::string& /*vName*/, TStream& vStream) override {
        // Takes as many bytes as the whole stream holds, so the stream has to stand at its start.
        // An empty stream is not read at all and gives an empty text.
        std::string text(static_cast<size_t>(vStream.Size()), '\0');
        if (!text.empty()) vStream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
        return text;
    }
};

// Raises for every file, so that a test can see what becomes of an attachment whose text cannot be
// had.
class TBrokenIndexer : public TvqrIndexer {
public:
    using TvqrIndexer::TvqrIndexer;
    std::string ExtractText(const std::string&, TStream&) override { throw std::runtime_error("unreadable"); }
};

// Whether a log line holds vText, and how many do.
size_t LogLinesWith(const std::string& vText) {
    // Counts lines, not occurrences: a line that holds the text twice adds one. The log belongs to
    // the process rather than to a test, so callers either look for a text with a key of their own
    // in it or compare with a count taken before.
    size_t count = 0;
    for (const std::string& line : prmClasses::Log()->PendingLines())
        count += line.find(vText) != std::string::npos ? 1 : 0;
    return count;
}

// A "VmRSS"-style value of /proc/<pid>/status in bytes; -1 when absent.
int64_t StatusBytes(int vPid, const std::string& vField) {
    // Process 0 stands for the test's own process, read through /proc/self.
    std::ifstream status("/proc/" + (vPid == 0 ? std::string("self") : std::to_string(vPid)) + "/status");
    // A line reads like "VmRSS:    2048 kB". The part after the colon goes to stoll, which skips
    // the blanks and stops at " kB", and the 2048 kB become 2097152 bytes. The colon in the prefix
    // keeps a longer field name from matching.
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(vField + ":")) return std::stoll(line.substr(vField.size() + 1)) * 1024;
    return -1;
}

// The growth of a process's peak resident memory from now on: the peak
// (VmHWM) is reset to the memory resident now, and Growth is the new peak
// less that.
class TPeakMemory {
public:
    explicit TPeakMemory(int vPid = 0) : FPid(vPid) {
        // The kernel resets the peak when "5" is written to clear_refs. The stream is a temporary,
        // so it is flushed and closed at the end of this statement, before the starting value is
        // read below.
        std::ofstream("/proc/" + (vPid == 0 ? std::string("self") : std::to_string(vPid)) + "/clear_refs") << "5";
        FStart = StatusBytes(FPid, "VmRSS");
    }
    // Reads the peak afresh on each call, so call it right after the measured work: memory that
    // later steps take would count as well.
    int64_t Growth() const { return StatusBytes(FPid, "VmHWM") - FStart; }

private:
    // 0 means the test's own process, as StatusBytes takes it.
    int FPid;
    int64_t FStart = 0;
};

// Of 64 bits, so products such as 200 * MiB are computed without overflow of int.
constexpr int64_t MiB = 1 << 20;

// A file of vSize bytes that differ from one MiB to the next.
void WriteLargeFile(const fs::path& vFile, int64_t vSize) {
    // One block is reused for the whole file, so writing a large file takes a single MiB of
    // memory.
    std::string block = Bytes(MiB);
    std::ofstream out(vFile, std::ios::binary);
    for (int64_t done = 0; done < vSize; done += MiB) {
        // The first byte carries the block's number, so blocks stored twice, left out or in the
        // wrong order make the files differ. The number is distinct for up to 256 blocks; the 200
        // used here fit.
        block[0] = static_cast<char>(done / MiB);
        // The last write is cut to what remains when the size is no multiple of a MiB.
        out.write(block.data(), static_cast<std::streamsize>(std::min<int64_t>(MiB, vSize - done)));
    }
}

bool SameFiles(const fs::path& vOne, const fs::path& vOther) {
    // The sizes go first, so files of different length are told apart without reading them.
    if (fs::file_size(vOne) != fs::file_size(vOther)) return false;
    std::ifstream one(vOne, std::ios::binary), other(vOther, std::ios::binary);
    std::string a(MiB, '\0'), b(MiB, '\0');
    // Both files are read a MiB at a time. The last read comes up short and ends the loop, but
    // gcount still tells how many bytes it gave, and only these are compared; at an exact multiple
    // of a MiB the last read gives none on either side, which counts as equal.
    while (one && other) {
        one.read(a.data(), MiB);
        other.read(b.data(), MiB);
        if (one.gcount() != other.gcount() ||
            a.compare(0, static_cast<size_t>(one.gcount()), b, 0, static_cast<size_t>(other.gcount())) != 0)
            return false;
    }
    return true;
}

// The transaction that TrepPictures answers with. It is borrowed from the session, so a test sets
// it just for the call that needs it and puts null back before the session goes.
TkvcSQLTransaction* gReportTransaction = nullptr;

// A report showing stored pictures, reading on the test's session.
class TrepPictures : public TvqeReport {
public:
    using TvqeReport::TvqeReport;
    std::string ClassName() const override { return "TrepPictures"; }
    // Null until a test sets the variable, which is how the report is tried without a transaction.
    TkvcSQLTransaction* Transaction() override { return gReportTransaction; }
};
const TpmrReportTable PicturesTable("TrepPictures", &TpmrCustomReport::Table);

// A firm database with its administrator logged in on Session.
class TvqeAttachmentsTest : public ::testing::Test {
protected:
    // Two connections reach the same database: Session, which is under test, and Admin, which
    // checks it from outside. As Admin is outside the session's transactions, it sees what they
    // committed and nothing else.
    void SetUp() override {
        KV_REQUIRE_PG();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        Session = rtl::New<TvqeSession>();
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        // The folder is a setting of the process. Pointing it into the test's temporary folder
        // keeps pictures cached by one test from answering in another.
        vqeHosters::SetImageCacheFolder((Dir.Path() / "cache").string());
    }
    void TearDown() override {
        vqeHosters::SetImageCacheFolder({});
        // GoogleTest calls TearDown also when SetUp stopped early, so Session may still be null or
        // never have connected.
        if (Session != nullptr && Session->GetDB() != nullptr && Session->GetDB()->Connected())
            (void)Session->Disconnect();
    }
    // Runs on the administrator's connection, so a value it returns is committed, not merely
    // pending in the session.
    std::string Sql(const std::string& SQL) { return Scalar(*Admin, SQL); }
    void UseStore(const std::string& vKind, const std::string& vHost = {}, const std::string& vUser = {}) {
        // An empty kind selects the database's large objects, and the host and user then stay
        // empty. The password mixes signs and Arabic letters, so reading it back shows that
        // enciphering keeps UTF-8 text whole.
        vqeHosters::WriteSettings(*Session->Transaction(), {vKind, vHost, vUser, "Pa$$-كلمة"});
    }
    Integer AddDepartment(const std::string& vCode, Int64 vImage = 0) {
        // The values are joined into the SQL as they are, so codes must hold no single quote. An
        // image of 0 means that the element has no picture yet, which the import test relies on;
        // the new element's key comes back through "returning".
        return static_cast<Integer>(std::stoll(Sql("insert into \"Departments\" (\"ElmCode\", \"ElmName\", \"ElmImage\") "
                                                   "values ('" + vCode + "', 'قسم " + vCode + "', " +
                                                   std::to_string(vImage) + ") returning \"ElmID\"")));
    }
    // Round trips of every length through the store in use; the keys.
    std::vector<std::string> RoundTrips() {
        std::vector<std::string> keys;
        // The lengths run from an empty attachment to 10 MiB. The empty one has to get a key and
        // come back as well, so an empty download that succeeds is not the same as a failed one.
        for (const size_t length : {size_t(0), size_t(1), size_t(2048), size_t(2049), size_t(10) << 20}) {
            SCOPED_TRACE(length);
            const std::string bytes = Bytes(length);
            const std::string key = Session->UploadAttachment(*StreamOf(bytes), "سجل " + std::to_string(length));
            EXPECT_FALSE(key.empty());
            TMemoryStream read;
            EXPECT_TRUE(Session->DownloadAttachment(key, read));
            EXPECT_EQ(read.Size(), static_cast<int64_t>(length));
            // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both strings on a failure,
            // up to 10 MiB each.
            EXPECT_TRUE(Content(read) == bytes);
            keys.push_back(key);
        }
        return keys;
    }

    // Members are destroyed in reverse order: the session and the administrator's connection go
    // before the database they use, and the temporary folder goes last.
    kvtest::TempDir Dir;
    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::unique_ptr<TvqeSession> Session;
};

} // namespace

// The kind is written to the firm's settings as this text. A changed id would leave stored
// settings naming a store that CreateHoster refuses, as the last check shows for an unknown one.
TEST(TvqeHosters, TheStoredIdsOfTheStoreKindsAreFixed) {
    EXPECT_EQ(vqeHosters::DBHosterID, "vqeDBHoster");
    EXPECT_EQ(vqeHosters::FilesHosterID, "vqeFilesHoster");
    // Asserted rather than expected, because the lookups by index below need both entries.
    ASSERT_EQ(vqeHosters::Hosters().Count(), 2);
    EXPECT_EQ(vqeHosters::Hosters().Guids(0), "vqeDBHoster");
    EXPECT_EQ(vqeHosters::Hosters().Guids(1), "vqeFilesHoster");
    // An empty kind, which is what ReadSettings gives for a firm that never chose, means the large
    // objects. The lookup ignores letter case, and the store answers with its registered spelling.
    EXPECT_EQ(vqeHosters::Hosters().CreateHoster("")->Guid(), "vqeDBHoster");
    EXPECT_EQ(vqeHosters::Hosters().CreateHoster("VQEFILESHOSTER")->Guid(), "vqeFilesHoster");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { (void)vqeHosters::Hosters().CreateHoster("S3Hoster"); }),
              "Unknown attachment store \"S3Hoster\"");
}

TEST(TvqeHosters, SafeFileNamesLeaveNoSeparatorsOrControlCharacters) {
    // Each separator or control character becomes one underscore, so "..\x" gives ".._x" and
    // "tab", a tab, "here" and a line feed give "tab_here_". A name that is just "." or ".." gives
    // the empty string, which means no usable name: the export leaves such an attachment out.
    // Blanks and Arabic letters stay.
    const struct {
        const char* Name;
        const char* Safe;
    } cases[] = {{"a/b", "a_b"},     {"..\\x", ".._x"},   {"../x", ".._x"},           {"..", ""},
                 {".", ""},         {"", ""},           {"tab\there\n", "tab_here_"}, {"صورة 1.png", "صورة 1.png"},
                 {"/", "_"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        EXPECT_EQ(vqeHosters::SafeFileName(item.Name), item.Safe);
    }
}

TEST_F(TvqeAttachmentsTest, BytesRoundTripThroughTheFirmsLargeObjects) {
    for (const std::string& key : RoundTrips()) {
        SCOPED_TRACE(key);
        // A key of this store is the object's oid in decimal. The next line joins it into SQL,
        // where it has to be a plain number.
        EXPECT_EQ(key.find_first_not_of("0123456789"), std::string::npos);
        EXPECT_EQ(Sql("select count(*) from pg_largeobject_metadata where oid = " + key), "1");
    }
    // No settings were written in this test, so this is also the state in which the round trips
    // ran.
    EXPECT_EQ(vqeHosters::ReadSettings(*Session->Transaction()).Kind, "");
}

TEST_F(TvqeAttachmentsTest, BytesRoundTripThroughTheFileServerAndTheSettingSwitchesTheStore) {
    TFileServerPeer server(Dir.Path());
    // The server's key takes the place of the user name; a later test passes a key of narrower
    // rights the same way.
    UseStore("vqeFilesHoster", server.URL() + "/fs", server.Key);
    // The key and the password are kept enciphered.
    const std::string user = Sql("select \"SysValue\" from \"System\" where \"SysSection\" = 'System' and "
                                 "\"SysIdent\" = 'AttHoster.User'");
    // The text must be of the enciphered form and must not contain the key in the clear, while
    // ReadSettings below has to give back the original values.
    EXPECT_TRUE(prmClasses::prmIsEncryptedText(user)) << user;
    EXPECT_EQ(user.find(server.Key), std::string::npos);
    EXPECT_TRUE(prmClasses::prmIsEncryptedText(
        Sql("select \"SysValue\" from \"System\" where \"SysIdent\" = 'AttHoster.Pass'")));
    const vqeHosters::THosterSettings read = vqeHosters::ReadSettings(*Session->Transaction());
    EXPECT_EQ(read.Kind, "vqeFilesHoster");
    EXPECT_EQ(read.User, server.Key);
    EXPECT_EQ(read.Pass, "Pa$$-كلمة");

    // Counted before and after the uploads: equal counts show that none of the bytes went into the
    // database as well.
    const std::string before = Sql("select count(*) from pg_largeobject_metadata");
    for (const std::string& key : RoundTrips()) {
        SCOPED_TRACE(key);
        EXPECT_EQ(server.FolderOf(key), Firm.Name) << "the database's folder holds it";
    }
    EXPECT_EQ(Sql("select count(*) from pg_largeobject_metadata"), before);

    // Back to the large objects: the next upload is an object of the database.
    UseStore("");
    const std::string key = Session->UploadAttachment(*StreamOf("x"), "x.bin");
    // The choice is read from the settings at each upload, so the session needs no new login after
    // the switch.
    EXPECT_EQ(Sql("select count(*) from pg_largeobject_metadata where oid = " + key), "1");
}

TEST_F(TvqeAttachmentsTest, AFailedStoreInsertsNothingAndAnswersZero) {
    // Nothing is expected to listen on port 1 of loopback, so the connection is refused and the
    // store fails without a server to set up.
    UseStore("vqeFilesHoster", "http://127.0.0.1:1/fs", "vq_none");
    TAttachmentsRec rec;
    rec.Name = "a.bin";
    // A store that cannot be reached is answered with 0 and an empty key, not raised. The bytes go
    // to the store before the row is inserted, so the table stays empty.
    EXPECT_EQ(Session->InsertAttachemnt(rec, *StreamOf("abc")), 0);
    EXPECT_EQ(rec.OID, "");
    EXPECT_EQ(Session->UploadAttachment(*StreamOf("abc"), "a.bin"), "");
    EXPECT_EQ(Sql("select count(*) from \"Attachments\""), "0");

    UseStore("");
    // What libpq answers for an object it did not make (0) is no object, nor
    // is -1.
    for (const auto& [oid, made] : {std::pair{Cardinal(0), false}, std::pair{Cardinal(0xFFFFFFFF), false},
                                    std::pair{Cardinal(1), true}, std::pair{Cardinal(0xFFFFFFFE), true}}) {
        SCOPED_TRACE(oid);
        EXPECT_EQ(vqeHosters::IsLargeObject(oid), made);
    }
    // Keys that name no object: 0, -1 (as it would read unsigned) and others.
    for (const char* key : {"", "0", "-1", "4294967295", "12x", "999999"}) {
        SCOPED_TRACE(key);
        TMemoryStream read;
        EXPECT_FALSE(Session->DownloadAttachment(key, read));
        // The target stream must stay empty: a failed download leaves no partial bytes in it.
        EXPECT_EQ(read.Size(), 0);
    }
    // Asking for a missing object inside a transaction leaves it usable.
    prmDB::TRExecute(*Session->Transaction(), [&](TkvcSQLTransaction&) {
        TAttachmentsRec kept;
        kept.Name = "kept.bin";
        EXPECT_NE(Session->InsertAttachemnt(kept, *StreamOf("kept")), 0);
        TMemoryStream read;
        // PostgreSQL aborts the whole transaction when a statement in it fails, unless a savepoint
        // guards it. If the download let such an error through, the row inserted above would be
        // lost; the count after the block, read on the other connection, shows that it was
        // committed.
        EXPECT_FALSE(Session->DownloadAttachment("999999", read));
    }, false);
    EXPECT_EQ(Sql("select count(*) from \"Attachments\""), "1");
    // A download into a file that fails leaves no file.
    const fs::path file = Dir.Path() / "never.bin";
    // The bytes go first to the name with ".part" added, so both names have to be absent after a
    // failure.
    EXPECT_FALSE(Session->DownloadAttachment("999999", file.string()));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
}

namespace {

// The database refuses every attachment row whose name starts with "مرفوض"
// ("refused"), inserted or updated.
void RefuseNamedRows(TprmPGConnection& vAdmin) {
    // The exception's text begins with the same word, so a test can find it in what the session
    // raises. The trigger fires when the row is written, after the bytes have reached the store,
    // and that leaves a file to take back.
    Exec(vAdmin, "create function refuse_named() returns trigger as $$ begin if new.\"AttName\" like 'مرفوض%' then "
                 "raise exception 'مرفوض: %', new.\"AttName\"; end if; return new; end $$ language plpgsql");
    Exec(vAdmin, "create trigger refuse_named before insert or update on \"Attachments\" for each row execute "
                 "function refuse_named()");
}

} // namespace

TEST_F(TvqeAttachmentsTest, AFileStoredByATransactionThatRollsBackLeavesTheFileServer) {
    // The server gets a folder of its own, so its files do not mix with the source files that the
    // test writes beside it.
    fs::create_directories(Dir.Path() / "server");
    TFileServerPeer server(Dir.Path() / "server");
    UseStore("vqeFilesHoster", server.URL() + "/fs", server.Key);
    // Writes a file to import from and returns its path, so that a case can do both in one
    // expression.
    const auto file = [&](const std::string& vName, const std::string& vBytes) {
        std::ofstream(Dir.Path() / vName, std::ios::binary) << vBytes;
        return (Dir.Path() / vName).string();
    };
    // Stored before the database refuses anything: an empty file and one
    // whose update is refused later.
    TAttachmentsRec empty;
    empty.Name = "فارغ.bin";
    ASSERT_NE(Session->InsertAttachemnt(empty, *StreamOf("")), 0);
    TAttachmentsRec old;
    // The row's name already starts with the refused word, and it can be stored because the
    // trigger does not exist yet. The later update is refused although its new file is called
    // otherwise, so the row must keep its stored name through an update.
    const Int64 oldID = Session->InsertAttachemnt(old, file("مرفوض قديم.txt", "النص القديم"), false);
    ASSERT_NE(oldID, 0);
    const std::string element = std::to_string(AddDepartment("D2"));
    // This has to follow the two inserts above, or the second of them would be refused.
    RefuseNamedRows(*Admin);
    // The files present before the cases. Each case must leave exactly this list: one file more
    // would be left over from a rollback, one less would be a file that a row still names.
    const std::vector<std::string> kept = server.Listed(Firm.Name);
    ASSERT_EQ(kept.size(), 2u) << ::testing::PrintToString(kept);

    fs::create_directories(Dir.Path() / "import" / "D2");
    // The import runs in one transaction, so the refusal of one file also takes back the other,
    // both its row and its file on the server.
    std::ofstream(Dir.Path() / "import" / "D2" / "a.txt", std::ios::binary) << "stored first";
    std::ofstream(Dir.Path() / "import" / "D2" / "مرفوض.txt", std::ios::binary) << "refused second";
    const struct {
        const char* Name;
        std::function<void()> Run;
    } cases[] = {
        {"an insert of a stream",
         [&] {
             TAttachmentsRec rec;
             rec.Name = "مرفوض.pdf";
             (void)Session->InsertAttachemnt(rec, *StreamOf(Bytes(3000)));
         }},
        {"an insert of an empty file",
         [&] {
             // The record has no name here, so the name comes from the file, and that is what the
             // trigger refuses.
             TAttachmentsRec rec;
             (void)Session->InsertAttachemnt(rec, file("مرفوض فارغ.bin", ""), false);
         }},
        {"an update", [&] { (void)Session->UpdateAttachemnt(oldID, file("جديد.txt", "النص الجديد"), false); }},
        {"a copy",
         [&] {
             // The source is the empty file stored earlier. Its bytes can be read and stored
             // again, so it is the new row that fails; the source itself must survive the removal.
             TAttachmentsRec rec;
             rec.Name = "مرفوض نسخة.bin";
             (void)Session->CopyAttachemnt(rec, empty.OID);
         }},
        {"an import whose second file is refused",
         [&] { (void)Session->ImportElmAttachments("Departments", (Dir.Path() / "import").string()); }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        // The database's own error has to reach the caller: removing the file must neither hide
        // nor replace it.
        EXPECT_NE(kvtest::MessageOf<Exception>(item.Run).find("مرفوض"), std::string::npos);
        EXPECT_EQ(server.Listed(Firm.Name), kept);
    }
    EXPECT_EQ(Sql("select count(*) from \"Attachments\""), "2");
    EXPECT_EQ(Sql("select count(*) from \"Attachments\" where \"AttRefID\" = " + element), "0");
    // The update left the old file and the row naming it.
    EXPECT_EQ(Sql("select \"AttOID\" from \"Attachments\" where \"AttID\" = " + std::to_string(oldID)), old.OID);
    EXPECT_EQ(server.Read(Firm.Name, old.OID), "النص القديم");
    EXPECT_EQ(server.Read(Firm.Name, empty.OID), "");

    // A transaction that commits keeps its file.
    TAttachmentsRec stored;
    stored.Name = "مقبول.pdf";
    ASSERT_NE(Session->InsertAttachemnt(stored, *StreamOf(Bytes(3000))), 0);
    // The two files kept from before and the new one.
    EXPECT_EQ(server.Listed(Firm.Name).size(), 3u);
    EXPECT_TRUE(server.Read(Firm.Name, stored.OID) == Bytes(3000));
}

TEST_F(TvqeAttachmentsTest, ABodyRunTwiceLeavesOnlyTheFileOfTheRunThatCommitted) {
    fs::create_directories(Dir.Path() / "server");
    TFileServerPeer server(Dir.Path() / "server");
    UseStore("vqeFilesHoster", server.URL() + "/fs", server.Key);
    std::vector<std::string> keys;
    // The same body runs twice on one transaction object, as a retry would run it: the first run
    // fails after its insert and the second commits.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        try {
            // The insert's own level commits inside the run's: only the run's end counts.
            prmDB::TRExecute(
                *Session->Transaction(),
                [&](TkvcSQLTransaction&) {
                    TAttachmentsRec rec;
                    rec.Name = "محاولة " + std::to_string(run + 1) + ".bin";
                    // ASSERT_NE returns from the lambda alone, not from the test, so the number of
                    // keys is checked again after the loop. The lengths differ, 100 bytes in the
                    // first run and 101 in the second, so the bytes read at the end tell which
                    // run's file stayed.
                    ASSERT_NE(Session->InsertAttachemnt(rec, *StreamOf(Bytes(100 + run))), 0);
                    keys.push_back(rec.OID);
                    // The first run's file went with its rollback.
                    EXPECT_EQ(server.Listed(Firm.Name), std::vector<std::string>{rec.OID});
                    // Thrown after the insert's own level has ended, so the rollback of the outer
                    // level must still remember the file and remove it.
                    if (run == 0) throw std::runtime_error("the first run fails");
                },
                false);
        } catch (const std::runtime_error&) {
        }
    }
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(server.Listed(Firm.Name), std::vector<std::string>{keys[1]});
    EXPECT_TRUE(server.Read(Firm.Name, keys[1]) == Bytes(101));
    EXPECT_EQ(Sql("select \"AttOID\" from \"Attachments\""), keys[1]);
}

TEST_F(TvqeAttachmentsTest, ARemovalTheServerRefusesIsLoggedAndTheRefusalOfTheRowStillRaised) {
    fs::create_directories(Dir.Path() / "server");
    TFileServerPeer server(Dir.Path() / "server");
    // This key may store files but not delete them, so the upload succeeds and the removal after
    // the rollback is refused.
    const std::string uploadOnly = server.MakeKey("upload");
    UseStore("vqeFilesHoster", server.URL() + "/fs", uploadOnly);
    RefuseNamedRows(*Admin);
    TAttachmentsRec rec;
    rec.Name = "مرفوض عقد.pdf";
    // The caller must get the database's refusal, not the server's, as the failed removal is a
    // second error that goes to the log.
    EXPECT_NE(kvtest::MessageOf<Exception>([&] {
                  (void)Session->InsertAttachemnt(rec, *StreamOf("%PDF"));
              }).find("مرفوض: مرفوض عقد.pdf"),
              std::string::npos);
    const std::vector<std::string> left = server.Listed(Firm.Name);
    ASSERT_EQ(left.size(), 1u) << "the key may not delete";
    // The line names both the file and the attachment, so someone can find and delete by hand what
    // stayed behind.
    EXPECT_EQ(LogLinesWith("Cannot remove the file \"" + left[0] +
                           "\" of the attachment \"مرفوض عقد.pdf\" from the file server after its transaction rolled "
                           "back: delete not allowed"),
              1u);
    // The server's key must not appear in the log.
    EXPECT_EQ(LogLinesWith(uploadOnly), 0u);
    EXPECT_EQ(Sql("select count(*) from \"Attachments\""), "0");
}

TEST_F(TvqeAttachmentsTest, IndexedTextIsFoundAndAFailedUpdateKeepsTheOldBytes) {
    // Registered in capitals, used for a ".txt" file and removed in small letters: extensions are
    // matched without regard to case. The registry is shared by the process, so the test takes
    // both indexers out again at its end.
    vqrIndexing().RegisterIndexer<TPlainTextIndexer>(".TXT");
    vqrIndexing().RegisterIndexer<TBrokenIndexer>(".bad");
    const fs::path file = Dir.Path() / "تقرير الربع.txt";
    std::ofstream(file, std::ios::binary) << "Quarterly revenues were growing in Riyadh";
    TAttachmentsRec rec;
    rec.Guid = "Elements";
    // 2^53 + 1, the first whole number that a double cannot hold: it would come back as
    // 9007199254740992 if the value passed through floating point anywhere on its way to the row.
    rec.RefID = 9007199254740993LL;
    const Int64 id = Session->InsertAttachemnt(rec, file.string(), true);
    ASSERT_NE(id, 0);
    EXPECT_EQ(rec.ID, id);
    // The record gave neither name, caption, extension nor size, so all are taken from the file:
    // the caption is the name without ".txt", and the text is 41 bytes long.
    EXPECT_EQ(Sql("select \"AttName\" || '|' || \"AttCaption\" || '|' || \"AttExtension\" || '|' || \"AttSize\" || "
                  "'|' || \"AttRefID\" from \"Attachments\" where \"AttID\" = " + std::to_string(id)),
              "تقرير الربع.txt|تقرير الربع|.txt|41|9007199254740993");
    // The English configuration reduces words to their stems, so "revenue" finds "revenues" and
    // "grow" finds "growing".
    EXPECT_EQ(Sql("select count(*) from \"Attachments\" where \"AttData\" @@ to_tsquery('english', 'revenue & grow')"),
              "1");
    EXPECT_EQ(Sql("select count(*) from \"Attachments\" where \"AttData\" @@ to_tsquery('english', 'loss')"), "0");
    // Kept to show later that an update stores the new bytes under a new key instead of writing
    // over the old object.
    const std::string oldKey = rec.OID;

    // An extractor that raises leaves the text empty; the attachment is stored.
    const fs::path bad = Dir.Path() / "scan.bad";
    std::ofstream(bad, std::ios::binary) << "anything";
    TAttachmentsRec scan;
    EXPECT_NE(Session->InsertAttachemnt(scan, bad.string(), true), 0);
    EXPECT_EQ(scan.Data, "");
    EXPECT_EQ(Sql("select coalesce(length(\"AttData\"), 0) from \"Attachments\" where \"AttName\" = 'scan.bad'"),
              "0");

    // An update whose upload fails changes nothing and answers 0.
    const fs::path newer = Dir.Path() / "newer.txt";
    std::ofstream(newer, std::ios::binary) << "annual losses";
    UseStore("vqeFilesHoster", "http://127.0.0.1:1/fs", "vq_none");
    // The new bytes have to be in the store before the row changes, so a failed upload leaves the
    // row with the old key.
    EXPECT_EQ(Session->UpdateAttachemnt(id, newer.string()), 0);
    UseStore("");
    EXPECT_EQ(Sql("select \"AttOID\" from \"Attachments\" where \"AttID\" = " + std::to_string(id)), oldKey);
    // A file that does not exist and a row that does not exist are both answered with 0, while a
    // successful update answers with the row's id.
    EXPECT_EQ(Session->UpdateAttachemnt(id, (Dir.Path() / "missing.txt").string()), 0);
    EXPECT_EQ(Session->UpdateAttachemnt(id + 1000, newer.string()), 0);

    EXPECT_EQ(Session->UpdateAttachemnt(id, newer.string()), id);
    const std::string newKey = Sql("select \"AttOID\" from \"Attachments\" where \"AttID\" = " + std::to_string(id));
    EXPECT_NE(newKey, oldKey);
    EXPECT_EQ(Sql("select \"AttSize\" from \"Attachments\" where \"AttID\" = " + std::to_string(id)), "13");
    EXPECT_EQ(Sql("select count(*) from \"Attachments\" where \"AttData\" @@ to_tsquery('english', 'loss')"), "1");
    // The old bytes are not deleted.
    TMemoryStream old;
    EXPECT_TRUE(Session->DownloadAttachment(oldKey, old));
    EXPECT_EQ(Content(old), "Quarterly revenues were growing in Riyadh");
    vqrIndexing().UnregisterIndexer(".txt");
    vqrIndexing().UnregisterIndexer(".bad");
}

TEST_F(TvqeAttachmentsTest, AttachmentsAreCopiedWithinAndAcrossFirmDatabases) {
    const std::string bytes = Bytes(5000);
    const std::string key = Session->UploadAttachment(*StreamOf(bytes), "a.bin");
    ASSERT_FALSE(key.empty());

    // A second firm database with a connection of its own, so the copy has to read through one
    // transaction and write through the other.
    TFirmDatabase other;
    ASSERT_TRUE(other.Create());
    std::unique_ptr<TprmPGConnection> connection = other.Connect();
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    const std::string copied = Session->CopyAttachemnt(*Session->Transaction(), *transaction, "a.bin", key);
    ASSERT_FALSE(copied.empty());
    TMemoryStream read;
    // Read through the target's transaction: oids belong to one database, so the source's key
    // would say nothing there.
    EXPECT_TRUE(vqeHosters::Download(*transaction, copied, read));
    EXPECT_TRUE(Content(read) == bytes);
    EXPECT_EQ(Scalar(*connection, "select count(*) from pg_largeobject_metadata where oid = " + copied), "1");
    // A source that cannot be read gives an empty key.
    EXPECT_EQ(Session->CopyAttachemnt(*Session->Transaction(), *transaction, "a.bin", "999999"), "");

    TAttachmentsRec rec;
    rec.Name = "a.bin";
    // This overload copies within the session's firm and inserts a row for the copy as well. For a
    // missing source it answers false and inserts none, so the count at the end stays 1.
    EXPECT_TRUE(Session->CopyAttachemnt(rec, key));
    EXPECT_NE(rec.OID, key);
    EXPECT_EQ(Sql("select \"AttOID\" from \"Attachments\" where \"AttID\" = " + std::to_string(rec.ID)), rec.OID);
    TAttachmentsRec none;
    EXPECT_FALSE(Session->CopyAttachemnt(none, "999999"));
    EXPECT_EQ(Sql("select count(*) from \"Attachments\""), "1");
}

TEST_F(TvqeAttachmentsTest, ElementAttachmentsImportInOneTransactionAndExportUnderTheirRoot) {
    const Integer plain = AddDepartment("D2");
    // This element already has a picture, number 77, which the import must not replace; D2 starts
    // with 0 and takes one from its files.
    const Integer pictured = AddDepartment("D3", 77);
    const Integer escaping = AddDepartment("../x");
    const fs::path in = Dir.Path() / "in";
    fs::create_directories(in / "D2");
    // A folder named for an element's code gives that element all its files. A file directly in
    // the import folder belongs to the element whose code is its name without the extension, so
    // D2.txt goes to D2. A file that matches no element, like nobody.txt, is passed over and does
    // not fail the import.
    fs::create_directories(in / "D3");
    std::ofstream(in / "D2" / "notes.txt", std::ios::binary) << "notes";
    std::ofstream(in / "D2" / "photo.png", std::ios::binary) << CheckerboardPNG(16);
    std::ofstream(in / "D2" / "second.png", std::ios::binary) << CheckerboardPNG(24);
    std::ofstream(in / "D3" / "photo.png", std::ios::binary) << CheckerboardPNG(16);
    std::ofstream(in / "D2.txt", std::ios::binary) << "by its own name";
    std::ofstream(in / "nobody.txt", std::ios::binary) << "no such element";

    // A store that fails keeps nothing of the import.
    UseStore("vqeFilesHoster", "http://127.0.0.1:1/fs", "vq_none");
    // The failure is answered with false and no row remains.
    EXPECT_FALSE(Session->ImportElmAttachments("Departments", in.string()));
    EXPECT_EQ(Sql("select count(*) from \"Attachments\""), "0");
    UseStore("");

    ASSERT_TRUE(Session->ImportElmAttachments("Departments", in.string()));
    EXPECT_EQ(Sql("select string_agg(\"AttName\", ',' order by \"AttName\") from \"Attachments\" where \"AttGuid\" = "
                  "'Elements' and \"AttRefID\" = " + std::to_string(plain)),
              "D2.txt,notes.txt,photo.png,second.png");
    // D2 has two pictures, and photo.png rather than second.png becomes the element's image, held
    // as the id of the attachment's row.
    EXPECT_EQ(Sql("select \"ElmImage\" = (select \"AttID\" from \"Attachments\" where \"AttName\" = 'photo.png' "
                  "and \"AttRefID\" = " + std::to_string(plain) + ") from \"Departments\" where \"ElmID\" = " +
                  std::to_string(plain)),
              "t");
    EXPECT_EQ(Sql("select \"ElmImage\" from \"Departments\" where \"ElmID\" = " + std::to_string(pictured)), "77");
    // The table's name becomes part of the SQL text and cannot be passed as a parameter, so
    // anything that is not a plain name is refused before a statement is built.
    EXPECT_EQ(kvtest::MessageOf<Exception>(
                  [&] { (void)Session->ImportElmAttachments("Departments\"; drop table \"Users", in.string()); }),
              "Cannot use the table \"Departments\"; drop table \"Users\": not a name");

    // Code "../x" and name "a/b" stay inside the export folder.
    TAttachmentsRec rec;
    rec.Guid = "Elements";
    rec.RefID = escaping;
    rec.Name = "a/b";
    ASSERT_NE(Session->InsertAttachemnt(rec, *StreamOf("escaping bytes")), 0);
    TAttachmentsRec dots;
    dots.Guid = "Elements";
    dots.RefID = escaping;
    dots.Name = "..";
    ASSERT_NE(Session->InsertAttachemnt(dots, *StreamOf("dots")), 0);
    const fs::path root = Dir.Path() / "documents";
    const std::string folder = Session->ExportElmAttachments("Departments", root.string(), false);
    EXPECT_EQ(fs::path(folder), root / Firm.Name / "images" / "Departments");
    // Both the element's code and the attachment's name pass through the replacement of
    // separators: "../x" becomes the folder ".._x" and "a/b" the file "a_b".
    EXPECT_EQ(FileText(fs::path(folder) / ".._x" / "a_b"), "escaping bytes");
    EXPECT_EQ(FileText(fs::path(folder) / "D2" / "photo.png"), CheckerboardPNG(16));
    Integer files = 0;
    // Walks everything below the root, not just the returned folder. A code "../x" used unchanged
    // would land in "images/x", beside "Departments", and the prefix check would catch it there.
    for (const auto& entry : fs::recursive_directory_iterator(Dir.Path() / "documents")) {
        SCOPED_TRACE(entry.path().string());
        if (!entry.is_regular_file()) continue;
        EXPECT_EQ(entry.path().string().rfind(folder + "/", 0), 0u);
        ++files;
    }
    EXPECT_EQ(files, 6) << "four of D2, one of D3, a_b; the attachment named \"..\" is left out";
    EXPECT_FALSE(fs::exists(Dir.Path() / "x"));
}

TEST_F(TvqeAttachmentsTest, StoredPicturesAreReadOnceAndKeptAsLocalCopies) {
    const std::string png = CheckerboardPNG(32);
    const std::string key = Session->UploadAttachment(*StreamOf(png), "صورة.png");
    // The first read fetches the bytes from the store and leaves a copy in the cache folder that
    // SetUp chose.
    std::unique_ptr<TPicture> picture = Session->CreateOIDGraphic(key, "صورة.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 32);
    EXPECT_EQ(picture->Format(), "PNG");
    // The local copy answers once the object is gone.
    Exec(*Admin, "select lo_unlink(" + key + ")");
    picture = Session->CreateOIDGraphic(key, "صورة.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Height(), 32);
    // The local copy is found by key and name together. Under another name the store is asked
    // again, and the object is gone by now.
    EXPECT_EQ(Session->CreateOIDGraphic(key, "other.png"), nullptr) << "another name is no copy of it";
    EXPECT_EQ(Session->CreateOIDGraphic("", "x.png"), nullptr);
    const std::string text = Session->UploadAttachment(*StreamOf("not a picture"), "a.txt");
    // Bytes that do not decode as a picture give null, the same answer as for a missing object or
    // an empty key.
    EXPECT_EQ(Session->CreateOIDGraphic(text, "a.txt"), nullptr);

    // A report reads them through its transaction.
    const std::string jpeg = Session->UploadAttachment(*StreamOf(CheckerboardPNG(20)), "m.png");
    auto report = rtl::New<TrepPictures>(nullptr);
    EXPECT_EQ(report->CreateOIDImage(jpeg, "m.png"), nullptr) << "without a transaction";
    // Set for this one call and cleared before the assertion below, which may leave the test early
    // and would otherwise keep a pointer to a session that is about to be destroyed.
    gReportTransaction = Session->Transaction();
    std::unique_ptr<TPicture> shown = report->CreateOIDImage(jpeg, "m.png");
    gReportTransaction = nullptr;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Width(), 20);
}

TEST_F(TvqeAttachmentsTest, FingerprintsNeedBothIdsAndShowBlurredWithOK) {
    // Drawing the text "OK" needs Qt's fonts, and those need an application object.
    tkForms::EnsureApplication();
    const Integer element = AddDepartment("F1");
    QImage board(96, 96, QImage::Format_ARGB32);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            board.setPixel(x, y, ((x / 8 + y / 8) % 2) != 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    TPicture stored;
    stored.Assign(board);
    const std::string image = prmUtils::ImageToText(&stored, "png");

    // With either id at 0 nothing is inserted and nothing is raised; the count below proves both
    // calls.
    Session->InsertElmFinger(0, 2, image, "fmd");
    Session->InsertElmFinger(element, 0, image, "fmd");
    EXPECT_EQ(Sql("select count(*) from \"ElmFingers\""), "0");
    Session->InsertElmFinger(element, 2, image, "fmd-٢");
    EXPECT_EQ(Sql("select \"EmfFMD\" from \"ElmFingers\" where \"EmfElement\" = " + std::to_string(element) +
                  " and \"EmfFinger\" = 2"),
              "fmd-٢");
    EXPECT_EQ(Session->LookupElmFingerBlur(element, 3), nullptr);

    // The temporary folder has no images/fp.png yet, so the picture is blurred from the given one.
    // Further down the file is put there and the same call answers with it.
    std::unique_ptr<TPicture> shown = TvqeSession::FingerBlur(&stored, Dir.Path().string());
    ASSERT_NE(shown, nullptr);
    const QImage pixels = shown->Image().convertToFormat(QImage::Format_ARGB32);
    shown->SaveToFile((Dir.Path() / "finger.png").string());
    // Set this environment variable to a path to keep the picture and look at it by eye.
    if (const char* keep = std::getenv("KV_KEEP_PNG")) shown->SaveToFile(keep);
    ASSERT_EQ(pixels.size(), QSize(96, 96));
    // No sharp cell edge is left near the corners, which the text does not reach.
    for (const QPoint at : {QPoint(7, 3), QPoint(8, 3), QPoint(3, 7), QPoint(88, 90)}) {
        SCOPED_TRACE(at.x() * 1000 + at.y());
        const int grey = qGray(pixels.pixel(at));
        EXPECT_GT(grey, 40);
        EXPECT_LT(grey, 215);
    }
    // "OK" in green in the middle.
    int green = 0;
    for (int y = 24; y < 72; ++y)
        for (int x = 16; x < 80; ++x) {
            const QColor c = pixels.pixelColor(x, y);
            green += (c.green() > 120 && c.red() < 60 && c.blue() < 60) ? 1 : 0;
        }
    EXPECT_GT(green, 100);
    // The same result by way of the database: the stored text is decoded and then blurred, and the
    // size stays that of the original.
    std::unique_ptr<TPicture> fromSession = Session->LookupElmFingerBlur(element, 2);
    ASSERT_NE(fromSession, nullptr);
    EXPECT_EQ(fromSession->Width(), 96);

    // The program's own picture wins when it is there.
    fs::create_directories(Dir.Path() / "images");
    // A size unlike the 96 by 96 board shows which picture was returned.
    QImage own(10, 12, QImage::Format_ARGB32);
    own.fill(qRgb(200, 0, 0));
    TPicture ownPicture;
    ownPicture.Assign(own);
    ownPicture.SaveToFile((Dir.Path() / "images" / "fp.png").string());
    shown = TvqeSession::FingerBlur(&stored, Dir.Path().string());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Width(), 10);
    EXPECT_EQ(shown->Height(), 12);
    // Without a fingerprint the answer is null even though the program's own picture is there.
    EXPECT_EQ(TvqeSession::FingerBlur(nullptr, Dir.Path().string()), nullptr);

    Session->DeleteElmFinger(element, 2);
    EXPECT_EQ(Sql("select count(*) from \"ElmFingers\""), "0");
    EXPECT_EQ(Session->LookupElmFingerBlur(element, 2), nullptr);
}

TEST_F(TvqeAttachmentsTest, AFileStoreUploadHoldsOneBlockOfTheFileInMemory) {
    fs::create_directories(Dir.Path() / "server");
    TFileServerPeer server(Dir.Path() / "server");
    UseStore("vqeFilesHoster", server.URL() + "/fs", server.Key);
    const fs::path file = Dir.Path() / "أرشيف كبير.bin";
    // Larger than both block sizes below, so an upload that read the whole file would exceed
    // either upper bound.
    WriteLargeFile(file, 200 * MiB);
    // A first small upload, so that what the first of any upload loads is
    // not counted.
    ASSERT_FALSE(Session->UploadAttachment(*StreamOf("warm"), "warm.bin").empty());

    // The growth of the peak: a block of 96 MiB shows as most of it, not all,
    // where earlier tests of the process left freed pages resident that the
    // block reuses.
    const struct {
        // The limits are for the growth of the test's own process. The lower one shows that the
        // block size really takes effect: were the setting ignored, the 96 MiB case would stay
        // under 64 MiB.
        Integer Block;
        int64_t AtLeast, Below;
    } cases[] = {{Integer(MiB), 0, 32 * MiB}, {Integer(96 * MiB), 64 * MiB, 128 * MiB}};
    std::string key;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Block);
        // A setting of the process, so it is put back to one MiB after the loop, before the copy
        // below is measured.
        vqeHosters::SetUploadBlockSize(item.Block);
        int64_t ours = 0, theirs = 0;
        {
            TFileStream stream(file.string(), fmOpenRead | fmShareDenyNone);
            // Both measurements start after the file is open and just before the upload, and both
            // are read right after it, so the comparison of the files further down is not counted.
            const TPeakMemory peak;
            const TPeakMemory serverPeak(server.Pid());
            key = Session->UploadAttachment(stream, file.filename().string());
            ours = peak.Growth();
            theirs = serverPeak.Growth();
        }
        ASSERT_FALSE(key.empty());
        // The small block's peak may even fall below the start, where the upload frees what came before.
        if (item.AtLeast > 0) EXPECT_GE(ours, item.AtLeast);
        EXPECT_LT(ours, item.Below) << "the upload's peak is bounded by its block";
        EXPECT_LT(theirs, 32 * MiB) << "the server writes the upload to disk as it comes";
        // Compares the source with the file as the server has it on disk, so no download is
        // needed.
        EXPECT_TRUE(SameFiles(file, server.PathOf(key)));
    }
    vqeHosters::SetUploadBlockSize(Integer(MiB));

    // A copy reads the bytes back and stores them again, holding a block.
    TAttachmentsRec copy;
    copy.Name = "نسخة.bin";
    {
        const TPeakMemory peak;
        ASSERT_TRUE(Session->CopyAttachemnt(copy, key));
        EXPECT_LT(peak.Growth(), 32 * MiB);
    }
    EXPECT_NE(copy.OID, key);
    EXPECT_TRUE(SameFiles(file, server.PathOf(copy.OID)));
}

TEST_F(TvqeAttachmentsTest, ExportGoesOnPastANameTheFileSystemRefuses) {
    const Integer element = AddDepartment("D9");
    // "a", 250 bytes of Arabic and ".txt": the longest name a file may have
    // here (a download's ".part" would not fit after it); 296 bytes and
    // ".txt": longer than any.
    std::string longest, tooLong;
    // Each of these letters takes two bytes in UTF-8. 125 of them and ".txt" are 254 bytes, and
    // the "a" makes 255, the longest name common Linux file systems allow; 148 of them and ".txt"
    // are 300.
    for (int i = 0; i < 125; ++i)
        longest += "ب";
    for (int i = 0; i < 148; ++i)
        tooLong += "ت";
    longest += ".txt";
    tooLong += ".txt";
    ASSERT_EQ(longest.size(), 254u);
    longest = "a" + longest;
    ASSERT_EQ(longest.size(), 255u);
    ASSERT_EQ(tooLong.size(), 300u);
    // The database takes all three names, as the limit is one of the file system and shows itself
    // at the export.
    for (const auto& [name, bytes] :
         {std::pair{tooLong, std::string("too long")}, {longest, "longest"}, {std::string("next.txt"), "next"}}) {
        TAttachmentsRec rec;
        rec.Guid = "Elements";
        rec.RefID = element;
        rec.Name = name;
        ASSERT_NE(Session->InsertAttachemnt(rec, *StreamOf(bytes)), 0) << name;
    }
    // Counted before the export, so a line logged earlier with this name does not pass for the
    // export's own.
    const size_t refused = LogLinesWith(tooLong);
    const fs::path root = Dir.Path() / "documents";
    const std::string folder = Session->ExportElmAttachments("Departments", root.string(), false);
    ASSERT_FALSE(folder.empty());
    // With ".part" added this name would have 260 bytes, so the download has to manage without
    // that temporary name here.
    EXPECT_EQ(FileText(fs::path(folder) / "D9" / longest), "longest");
    EXPECT_EQ(FileText(fs::path(folder) / "D9" / "next.txt"), "next");
    EXPECT_GT(LogLinesWith(tooLong), refused) << "the refused name is logged";
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(fs::path(folder) / "D9"))
        written.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{longest, "next.txt"})) << "no partial file is left";

    // The download itself answers false for such a name, and leaves nothing.
    const std::string key = Sql("select \"AttOID\" from \"Attachments\" where \"AttName\" = 'next.txt'");
    EXPECT_FALSE(Session->DownloadAttachment(key, (Dir.Path() / tooLong).string()));
    EXPECT_TRUE(Session->DownloadAttachment(key, (Dir.Path() / longest).string()));
    EXPECT_EQ(FileText(Dir.Path() / longest), "next");
    // A download does not create the folder it is to write into; it answers false.
    EXPECT_FALSE(Session->DownloadAttachment(key, (Dir.Path() / "no such folder" / "a.txt").string()));
}

namespace {

// Text of vBytes bytes or more: words of six to nine letters that seldom repeat.
std::string ManyWords(size_t vBytes) {
    std::string text;
    // The loop may pass vBytes by up to nine letters and a blank, which the extra 16 bytes hold.
    text.reserve(vBytes + 16);
    // A fixed start gives the same text in every run. It must not be 0, as the shifts and xors
    // below would then give 0 for ever.
    uint32_t state = 88172645u;
    while (text.size() < vBytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The remainder by 4 is 0 to 3, which gives six to nine letters.
        const int letters = 6 + static_cast<int>(state % 4);
        // The letters are the number's digits in base 26, lowest first: 27 gives "b", "b" and then
        // "a" for every further letter. Different numbers therefore seldom give the same word, and
        // the search vector grows with nearly each of them.
        uint32_t word = state;
        for (int i = 0; i < letters; ++i, word /= 26)
            text += static_cast<char>('a' + word % 26);
        text += ' ';
    }
    return text;
}

} // namespace

TEST_F(TvqeAttachmentsTest, ATextPastTheSearchVectorsRoomIsCutAndTheAttachmentStored) {
    vqrIndexing().RegisterIndexer<TPlainTextIndexer>(".txt");
    // The first and last words mark the two ends, so a search for each shows whether the text was
    // cut and that it was cut at the end. The words between come to 2764800 bytes, well past the 1
    // MiB that a tsvector can hold.
    const std::string text = "openingword " + ManyWords(2700 << 10) + " closingword";
    // PostgreSQL itself refuses the vector of the whole text.
    const std::string refusal = kvtest::MessageOf<Exception>([&] {
        std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("select length(to_tsvector('english', ?Text))");
        kvFields::WriteAsString(command->Param("Text"), text);
        (void)command->Execute(true);
    });
    EXPECT_NE(refusal.find("too long for tsvector"), std::string::npos) << refusal;

    const fs::path file = Dir.Path() / "كلمات كثيرة.txt";
    std::ofstream(file, std::ios::binary) << text;
    // Taken before the insert, because the insert and the later update must each log exactly one
    // line more.
    const size_t logged = LogLinesWith("كلمات كثيرة.txt\" is longer than a search vector holds");
    TAttachmentsRec rec;
    const Int64 id = Session->InsertAttachemnt(rec, file.string(), true);
    ASSERT_NE(id, 0);
    // The cut concerns the search vector alone; the record's text, the stored size and the bytes
    // in the store stay whole.
    EXPECT_EQ(rec.Data.size(), text.size()) << "the record keeps the whole text";
    EXPECT_EQ(LogLinesWith("كلمات كثيرة.txt\" is longer than a search vector holds"), logged + 1);
    const std::string row = " from \"Attachments\" where \"AttID\" = " + std::to_string(id);
    EXPECT_EQ(Sql("select \"AttSize\"" + row), std::to_string(text.size()));
    EXPECT_EQ(Sql("select \"AttData\" @@ to_tsquery('english', 'openingword')" + row), "t");
    EXPECT_EQ(Sql("select \"AttData\" @@ to_tsquery('english', 'closingword')" + row), "f");
    // The vector holds most of what fits.
    EXPECT_GT(std::stoll(Sql("select pg_column_size(\"AttData\")" + row)), 900 << 10);
    TMemoryStream read;
    EXPECT_TRUE(Session->DownloadAttachment(rec.OID, read));
    EXPECT_EQ(read.Size(), static_cast<int64_t>(text.size()));

    // An update with it is cut the same way; a text that fits is not.
    EXPECT_EQ(Session->UpdateAttachemnt(id, file.string()), id);
    EXPECT_EQ(LogLinesWith("كلمات كثيرة.txt\" is longer than a search vector holds"), logged + 2);
    EXPECT_EQ(Sql("select \"AttData\" @@ to_tsquery('english', 'openingword')" + row), "t");
    const fs::path fits = Dir.Path() / "fits.txt";
    // A word too long to index among them, cut in pieces where no blank is.
    std::ofstream(fits, std::ios::binary)
        << "openingword " + std::string(300 << 10, 'x') + " " + ManyWords(200 << 10) + " closingword";
    // The text has over 500 KB, but its vector fits: PostgreSQL leaves words longer than 2047
    // bytes out of the index. Finding the last word again, which the cut text had lost, shows that
    // nothing was cut here.
    EXPECT_EQ(Session->UpdateAttachemnt(id, fits.string()), id);
    EXPECT_EQ(Sql("select \"AttData\" @@ to_tsquery('english', 'closingword')" + row), "t");
    vqrIndexing().UnregisterIndexer(".txt");
}

TEST_F(TvqeAttachmentsTest, AnArabicWordIsFoundWithAndWithoutItsArticle) {
    vqrIndexing().RegisterIndexer<TPlainTextIndexer>(".txt");
    // The words carry the article alone or joined to other prefixes, such as "وبالقلم", "للطلاب",
    // "فالدرس" and "كالبحر", so each of these nouns has to be found by its bare form as well.
    const std::string text = "قرأت الكتاب في المكتبة، وبالقلم كتبت للطلاب والمعلمين. ثم فالدرس كالبحر";
    const fs::path file = Dir.Path() / "درس.txt";
    std::ofstream(file, std::ios::binary) << text;
    TAttachmentsRec rec;
    // The same text goes into the note, so that ILIKE can be asked the same questions as the
    // search vector.
    rec.Note = text;
    const Int64 id = Session->InsertAttachemnt(rec, file.string(), true);
    ASSERT_NE(id, 0);
    // Each search word as the search of the documents asks (a prefix), beside
    // ILIKE over the same text.
    const struct {
        const char* Word;
        bool Found;
    } cases[] = {{"كتاب", true},    {"الكتاب", true}, {"كتا", true},  {"مكتب", true},   {"المكتبة", true},
                 {"قلم", true},     {"القلم", true},  {"طلاب", true}, {"للطلاب", true}, {"معلمين", true},
                 {"درس", true},     {"بحر", true},    {"قرأت", true}, {"كتبت", true},   {"دفتر", false},
                 {"الدفتر", false}, {"تاب", false}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Word);
        const std::string word = item.Word;
        // The ":*" asks for words that begin with the given letters: "كتا" finds "كتاب", and
        // "مكتب" finds "مكتبة". A bare noun is found because the index also holds the word without
        // its prefixes.
        const std::string found = Sql("select \"AttData\" @@ to_tsquery('english', '" + word +
                                      ":*') from "
                                      "\"Attachments\" where \"AttID\" = " +
                                      std::to_string(id));
        EXPECT_EQ(found, item.Found ? "t" : "f");
        // The letters "تاب" stand inside "كتاب" but begin no word. ILIKE finds them and the prefix
        // search does not, so this one word is left out of the comparison.
        if (word != "تاب") {
            EXPECT_EQ(Sql("select \"AttNote\" ilike '%" + word +
                          "%' from \"Attachments\" where \"AttID\" = " + std::to_string(id)),
                      found)
                << "as ILIKE finds it";
        }
    }
    // Without ":*" the whole word has to match, so the index must hold "كتاب" itself and not just
    // the form with the article that stands in the text.
    EXPECT_EQ(Sql("select count(*) from \"Attachments\" where \"AttData\" @@ to_tsquery('english', 'كتاب')"), "1");
    vqrIndexing().UnregisterIndexer(".txt");
}
