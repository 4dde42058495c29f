// The attachment grids on a firm database made as the client's first start
// makes it, the ERP session logged in and the documents agent registered as
// the archives plug-in registers it: one document's list, the browser's
// filters, its bulk export into a folder and its re-encoding of large
// images, with a store of the test's own where an upload must fail; and both
// grids painted in the language store's two languages.
#include "modules/documents/vqrGrids.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeHosters.h"
#include "core/session/vqeMain.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The archives plug-in's agent, as it derives it.
class TvqrAttGridsTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    // The same text as SetUp passes to RegisterAgents; change the two together.
    std::string ClassName() const override { return "TvqrAttGridsTestAgent"; }
};

// A store in the process's memory whose uploads can be made to fail: keys
// "mem-1", "mem-2", ...
struct TvqrAttMemStore {
    // One store for the whole process, built on first use. Nothing here empties it, so its files
    // and its counter carry over from test to test, and a test that sets FailUploads has to set it
    // back.
    static TvqrAttMemStore& Get() {
        static TvqrAttMemStore store;
        return store;
    }
    // The bytes by key, held as strings that may contain zero bytes. A new upload adds an entry
    // and never replaces an older one.
    std::map<std::string, std::string> Files;
    // Read at the start of each Upload; Download pays it no heed, so bytes stored earlier stay
    // readable while uploads fail.
    bool FailUploads = false;
    Integer Next = 0;
};

class TvqrAttMemData : public THosterData {
public:
    using THosterData::THosterData;
    // An unknown key gives false and leaves the stream untouched. A stored empty file gives true
    // with nothing written, so emptiness and absence stay distinct.
    bool Download() override {
        const auto found = TvqrAttMemStore::Get().Files.find(FReference);
        if (found == TvqrAttMemStore::Get().Files.end()) return false;
        if (!found->second.empty()) FStream.WriteBuffer(found->second.data(), Int64(found->second.size()));
        return true;
    }
    // A refused upload returns before FReference or the store is touched, so the caller is left
    // with the reference it had.
    bool Upload() override {
        TvqrAttMemStore& store = TvqrAttMemStore::Get();
        if (store.FailUploads) return false;
        std::string bytes(size_t(FStream.Size()), '\0');
        // The caller may leave the stream at its end after filling it. Reading has to start at 0
        // to fetch the Size() bytes the buffer was made for.
        FStream.SetPosition(0);
        if (!bytes.empty()) FStream.ReadBuffer(bytes.data(), Int64(bytes.size()));
        // The counter is raised before use, so the first key is "mem-1". The key goes back to the
        // caller through FReference, and the bytes under an earlier key stay where they are.
        FReference = "mem-" + std::to_string(++store.Next);
        store.Files[FReference] = bytes;
        return true;
    }
};

class TvqrAttMemHoster : public TvqeHoster {
public:
    std::string ClassName() const override { return "TvqrAttMemHoster"; }
    // The name by which AFailedUploadKeepsTheStoredKey selects this hoster in WriteSettings; the
    // two texts must agree.
    std::string Guid() const override { return "vqrAttMemHoster"; }
    // Each transfer gets its own data object. The bytes outlive it because they sit in
    // TvqrAttMemStore and not in the object.
    std::unique_ptr<THosterData> CreateData(TkvcSQLTransaction& vTransaction, TStream& vStream,
                                            const std::string& vReference) override {
        return std::make_unique<TvqrAttMemData>(*this, vTransaction, vStream, vReference);
    }
};

// A picture file's bytes: a bitmap of a photograph-like gradient.
std::string BitmapBytes(int vSide) {
    // The picture is vSide by vSide. With 160 the last column's red is 159 * 255 / 160 = 253, so
    // the channels stay within a byte. Even at three bytes a pixel the file holds over 76800
    // bytes, far above the 16384 the re-encoding test needs.
    QImage image(vSide, vSide, QImage::Format_RGB32);
    for (int y = 0; y < vSide; ++y)
        for (int x = 0; x < vSide; ++x)
            image.setPixel(x, y, qRgb((x * 255) / vSide, (y * 255) / vSide, ((x + y) * 127) / vSide));
    QByteArray bytes;
    // The buffer writes into bytes without owning it, so bytes is declared first and outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    // Copies by length, so the zero bytes of a bitmap survive.
    return bytes.toStdString();
}

std::string ReadFileBytes(const fs::path& vFile) {
    // A file that cannot be opened reads as an empty string. Comparing the result with non-empty
    // text therefore also proves that the file exists.
    std::ifstream in(vFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The JPEG quality "identify" reads from the file.
std::string JpegQuality(const fs::path& vFile) {
    // The format ends without a line break, so the answer can be compared with "75" directly. If
    // the tool is not installed the result is empty and the comparison fails; the test is not
    // skipped.
    const std::string command = "identify -format %Q '" + vFile.string() + "' 2>/dev/null";
    // The pointer's deleter closes the pipe on either return below. It is not called when popen
    // gave null.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    char line[64] = {};
    return fgets(line, sizeof line, pipe.get()) != nullptr ? std::string(line) : std::string();
}

// These ids do not fit in 32 bits (the largest there is 4294967295), so an id cut short on its way
// through a grid or a query would no longer match its row.
constexpr Int64 cAttLease = 7000000001;
constexpr Int64 cAttPermit = 7000000002;

class TvqrAttGridsTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        // The base sets up the database that Run and LogInManager work on, so it comes first.
        vqetest::TScreensTest::SetUp();
        // A skip inside the base's SetUp only leaves that function. Without this line the rest
        // would run on a set-up that was never finished.
        if (IsSkipped()) return;
        // Registered before the login, so the agent class is known by the time the session starts
        // and vqrAgent() is asked for below.
        RegisterAgents<TvqrAttGridsTestAgent>("TvqrAttGridsTestAgent");
        Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocParent\", \"DocVersion\") values (" +
            std::to_string(cAttLease) + ", 'عقد إيجار المستودع', 0, 1), (" + std::to_string(cAttPermit) +
            ", 'رخصة البلدية', 0, 1)");
        // A failed assertion here keeps the test body from running, so the tests use Session
        // without checking it again. The fixture only holds the pointer and does not delete it.
        Session = LogInManager();
        ASSERT_NE(Session, nullptr);
        ASSERT_NE(vqrAgent(), nullptr);
    }
    void TearDown() override {
        // The boxer is set on an object shared by the process and would otherwise still answer
        // questions in the next test. The same goes for the recent items cleared below.
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        vqetest::TScreensTest::TearDown();
        prmEngines::RecentItems()->Clear();
    }

    // An attachment row of the bytes stored in the firm's store; its id.
    Int64 AddAttachment(Int64 vID, const std::string& vGuid, Int64 vRefID, const std::string& vName,
                        const std::string& vExtension, const std::string& vBytes, const std::string& vCaption = {},
                        const std::string& vSize = {}) {
        // The bytes go to the store first because the row needs the key that the upload returns.
        // The store is whichever one the firm's settings name at that moment, which lets a test
        // switch hosters before calling this.
        TBytesStream stream(TBytes(vBytes.begin(), vBytes.end()));
        const std::string key = Session->UploadAttachment(stream, vName + vExtension);
        // An ASSERT cannot stand here, since it returns without a value and this function returns
        // an id.
        EXPECT_FALSE(key.empty());
        // vSize is put in as SQL text: "null" stores no size, "16383" stores a size that differs
        // from the real one, and an empty string stores the byte count. An empty vCaption becomes
        // a SQL null, not an empty caption.
        Run("insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttExtension\", "
            "\"AttSize\", \"AttOID\", \"AttCaption\", \"AttType\", \"AttCreateDate\") values (" +
            std::to_string(vID) + ", '" + vGuid + "', " + std::to_string(vRefID) + ", '" + vName + "', '" + vExtension +
            "', " + (vSize.empty() ? std::to_string(vBytes.size()) : vSize) + ", '" + key + "', " +
            (vCaption.empty() ? std::string("null") : "'" + vCaption + "'") + ", 0, '2024-05-01 09:30:41')");
        return vID;
    }
    std::string Column(Int64 vID, const std::string& vColumn) {
        // Reads the database and not the grid, so a check through it shows what was really
        // written. A SQL null comes back as the text "null".
        return Sql("select coalesce(\"" + vColumn +
                   "\"::text, 'null') from \"Attachments\" where \"AttID\" = " + std::to_string(vID));
    }
    // The ids the browser lists, in its order.
    static std::vector<Int64> Listed(const TvqrAttachmentsGrid& vGrid) {
        // The row tag holds the AttID. The order is kept, so comparing the result with a list also
        // checks the sorting.
        std::vector<Int64> ids;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            ids.push_back(vGrid.Columns()->GetRowsTag(row));
        return ids;
    }

    // Set in SetUp, after the agent is registered and the documents are inserted.
    TvqeSession* Session = nullptr;
    // As a member it exists before SetUp registers anything and is destroyed only after TearDown
    // has finished.
    vqetest::TRegisteredTakenBack TakenBack;
};

// Needs no fixture: both functions work on their arguments alone, without a database or a session.
// The export names are only computed, and no file is written.
TEST(vqrGridsAttachments, NamesAndDates) {
    // The 41 seconds are dropped, not rounded up to 09:31.
    EXPECT_EQ(vqrGrids::AttDateText(rtl::EncodeDateTime(2024, 5, 1, 9, 30, 41, 0)), "2024–05–01 09:30")
        << "en dashes between the date's parts";
    // A date that was never set gives an empty text and not the calendar's zero day.
    EXPECT_EQ(vqrGrids::AttDateText(TDateTime()), "");
    // Both kinds of slash end a folder part, and only the last part of a name is kept. A name with
    // nothing usable left becomes "attachment-" and the id. Name and extension are cut separately:
    // "x" with "/../../y.pdf" gives "x" + "y.pdf" = "xy.pdf", while joining them first would leave
    // just "y.pdf".
    const struct {
        const char* Name;
        const char* Extension;
        const char* File;
    } cases[] = {
        {"report.v2", ".pdf", "/out/report.v2.pdf"},       {"../escape", ".pdf", "/out/escape.pdf"},
        {"..\\..\\etc\\passwd", "", "/out/passwd"},        {"/etc/cron.d/job", ".sh", "/out/job.sh"},
        {"..", "", "/out/attachment-7000000009"},          {"", ".png", "/out/attachment-7000000009.png"},
        {"عقد الإيجار", ".docx", "/out/عقد الإيجار.docx"}, {"x", "/../../y.pdf", "/out/xy.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(vqrGrids::AttExportFileName("/out", c.Name, c.Extension, 7000000009), c.File);
        // The folder is given with a trailing slash this time, and the file must still lie
        // directly in it.
        EXPECT_EQ(fs::path(vqrGrids::AttExportFileName("/out/", c.Name, c.Extension, 7000000009)).parent_path(),
                  "/out");
    }
}

TEST_F(TvqrAttGridsTest, ADocumentListsItsOwnAttachmentsWithCaptionsAndDates) {
    // Two rows belong to the lease. The third differs only in its document and the fourth only in
    // its kind, so a list that matched on just one of the two would show three rows.
    const Int64 scan =
        AddAttachment(7100000001, "Documents", cAttLease, "scan-001", ".pdf", std::string(2048, 'p'), "العقد الموقع");
    const Int64 photo = AddAttachment(7100000002, "Documents", cAttLease, "photo", ".jpg", "jpeg bytes");
    (void)AddAttachment(7100000003, "Documents", cAttPermit, "permit", ".pdf", "other document");
    (void)AddAttachment(7100000004, "Contacts", cAttLease, "card", ".vcf", "another kind, same id");

    // The grid is read-only in its cells. Captions change only through RenameRow, which asks for
    // the text in an input box.
    auto grid = rtl::New<TvqrDocAttachmentsGrid>();
    EXPECT_TRUE(grid->IsReadOnly());
    EXPECT_TRUE(grid->Solid());
    grid->ReadGrid(cAttLease, prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), scan);
    EXPECT_EQ(grid->Columns()->GetRowsTag(1), photo);
    EXPECT_EQ(grid->AttNameCol()->ReadRowValue<std::string>(0), "العقد الموقع") << "the caption when there is one";
    EXPECT_EQ(grid->AttNameCol()->ReadRowValue<std::string>(1), "photo");
    EXPECT_EQ(grid->AttSizeCol()->ReadRowValue<std::string>(0), prmUtils::FormatFileSize(2048));
    EXPECT_EQ(grid->AttExtCol()->ReadRowValue<std::string>(0), ".pdf");
    EXPECT_EQ(grid->AttCreateDateCol()->ReadRowValue<std::string>(1), "2024–05–01 09:30");
    // The cell's value is the bare date, while its display text is wrapped in U+2066 and U+2069,
    // the marks that isolate a left-to-right run. Without them a right-to-left cell could reorder
    // the groups of digits.
    ASSERT_NE(grid->AttCreateDateCol()->GetCells(1), nullptr);
    EXPECT_EQ(grid->AttCreateDateCol()->GetCells(1)->DisplayText(), "\u2066"
                                                                    "2024–05–01 09:30"
                                                                    "\u2069")
        << "painted left to right in either direction";

    // Renaming to an empty name clears the caption: the stored name shows again.
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    // The test keeps its own pointer to the boxer, so it can change the scripted answers between
    // calls.
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    boxer->NoteOk = true;
    boxer->Note = "";
    // Clearing stores a null, not an empty text, and the cell goes back to AttName at once,
    // without a new ReadGrid.
    grid->RenameRow(0);
    EXPECT_EQ(Column(scan, "AttCaption"), "null");
    EXPECT_EQ(grid->AttNameCol()->ReadRowValue<std::string>(0), "scan-001");
    boxer->Note = "نسخة نهائية";
    grid->RenameRow(1);
    EXPECT_EQ(Column(photo, "AttCaption"), "نسخة نهائية");
    boxer->NoteOk = false;
    // The text differs from the stored caption, so a write despite the cancel would show in the
    // next check.
    boxer->Note = "ignored";
    grid->RenameRow(1);
    EXPECT_EQ(Column(photo, "AttCaption"), "نسخة نهائية") << "a cancelled input changes nothing";

    // A row re-read after its attachment changed elsewhere.
    Run("update \"Attachments\" set \"AttCaption\" = 'صورة الموقع', \"AttSize\" = 4096 where \"AttID\" = " +
        std::to_string(photo));
    // Takes the document's id along with the row and re-reads that row only. Row 0 is checked
    // afterwards to be as it was.
    grid->RefreshRow(cAttLease, 1);
    EXPECT_EQ(grid->AttNameCol()->ReadRowValue<std::string>(1), "صورة الموقع");
    EXPECT_EQ(grid->AttSizeCol()->ReadRowValue<std::string>(1), prmUtils::FormatFileSize(4096));
    EXPECT_EQ(grid->AttNameCol()->ReadRowValue<std::string>(0), "scan-001");

    // Deleting asks first.
    boxer->Answer = false;
    // A refused question must leave both the grid's row and the database row in place.
    grid->DeleteRow(0);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(Column(scan, "AttName"), "scan-001");
    boxer->Answer = true;
    grid->DeleteRow(0);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(Sql("select count(*) from \"Attachments\" where \"AttID\" = " + std::to_string(scan)), "0");
    ASSERT_FALSE(boxer->Messages.empty());
    // The question names the attachment as the list shows it, and that is the stored name now that
    // its caption has been cleared.
    EXPECT_NE(boxer->Messages.back().find("scan-001"), std::string::npos) << boxer->Messages.back();

    // Here id 0 empties the list. TvqrAttachmentsTable differs: it takes 0 as a value to look for.
    grid->ReadGrid(0, prmClasses::MakeParams());
    EXPECT_EQ(grid->RowCount(), 0);
}

TEST_F(TvqrAttGridsTest, ARecordsTableListsItsOwnAndWritesWhatTheUserEdits) {
    // The new row's id comes back as text and is spliced into the update below, so it is never
    // converted.
    const std::string munID =
        Sql("insert into \"Muniments\" (\"MunName\", \"MunGuid\", \"MunSubGuid\", \"MunIsInternal\") "
            "values ('قيود اليومية', 'Archives', 'Journals', true) returning \"MunID\"");
    // Both the kind and the record id must match. Of the rows that follow, one shares only the id
    // 42, one only the kind "Journals", and one is stored with record 0.
    const Int64 own = AddAttachment(7100000061, "Journals", 42, "scan", ".pdf", "own bytes", "المستند الأصلي");
    const Int64 second = AddAttachment(7100000062, "Journals", 42, "photo", ".jpg", std::string(3000, 'j'));
    (void)AddAttachment(7100000063, "Elements", 42, "same id, other kind", ".pdf", "x");
    (void)AddAttachment(7100000064, "Journals", 43, "other record", ".pdf", "x");
    const Int64 unset = AddAttachment(7100000065, "Journals", 0, "no record", ".pdf", "x");
    // Only the first row gets a muniment, so the second row's cell shows how a null reference
    // reads: as an empty text.
    Run("update \"Attachments\" set \"AttRefMuniment\" = " + munID + " where \"AttID\" = " + std::to_string(own));

    auto table = rtl::New<TvqrAttachmentsTable>();
    // Kind and record are set before ReadGrid, which takes no arguments and filters by them.
    table->SetGuid("Journals");
    table->SetRefID(42);
    table->ReadGrid();
    ASSERT_EQ(table->RowCount(), 2);
    EXPECT_EQ(table->Columns()->GetRowsTag(0), own);
    EXPECT_EQ(table->Columns()->GetRowsTag(1), second);
    EXPECT_EQ(table->AttNameCol->ReadRowValue<std::string>(0), "scan");
    EXPECT_EQ(table->AttCaptionCol->ReadRowValue<std::string>(0), "المستند الأصلي");
    // This table keeps the size as a number, where the document's list shows a formatted text.
    EXPECT_EQ(table->AttSizeCol->ReadRowValue<Int64>(1), 3000);
    EXPECT_EQ(table->AttCreateDateCol->ReadRowValue<std::string>(1), "2024–05–01 09:30");
    EXPECT_EQ(table->MunimentCol->ReadRowValue<std::string>(0), "قيود اليومية") << "the kind it was added from";
    EXPECT_EQ(table->MunimentCol->ReadRowValue<std::string>(1), "");

    // The caption, number and note written in place.
    table->SetActiveRow(1);
    // SetAsString takes no row and writes to the active one, so SetActiveRow has to come first.
    // The database is checked only after PostRow has saved the row.
    table->AttCaptionCol->SetAsString("صورة الموقع");
    table->AttNoteCol->SetAsString("الواجهة الشمالية");
    table->PostRow(1);
    EXPECT_EQ(Column(second, "AttCaption"), "صورة الموقع");
    EXPECT_EQ(Column(second, "AttNote"), "الواجهة الشمالية");
    EXPECT_EQ(Column(second, "AttName"), "photo") << "the stored name is only shown";

    // A table whose record was not set lists the attachments stored with 0.
    auto bare = rtl::New<TvqrAttachmentsTable>();
    bare->SetGuid("Journals");
    bare->ReadGrid();
    ASSERT_EQ(bare->RowCount(), 1);
    EXPECT_EQ(bare->Columns()->GetRowsTag(0), unset);
    // The kind is left unset, so id 42 matches the two "Journals" rows and the "Elements" one,
    // which makes three.
    auto anyKind = rtl::New<TvqrAttachmentsTable>();
    anyKind->SetRefID(42);
    anyKind->ReadGrid();
    EXPECT_EQ(anyKind->RowCount(), 3) << "without a kind, every kind's attachments of the id";
}

TEST_F(TvqrAttGridsTest, TheBrowserFiltersAndOrders) {
    // The sizes 1000, 3000, none and 2100 are chosen for the filters: two kilobytes let 3000 and
    // 2100 through and keep 1000 out.
    const Int64 small = AddAttachment(7100000011, "Documents", cAttLease, "invoice-small", ".pdf", std::string(1000, 'a'));
    const Int64 large = AddAttachment(7100000012, "Elements", 5, "plan", ".dwg.pdf", std::string(3000, 'b'));
    const Int64 sizeless = AddAttachment(7100000013, "Contacts", 9, "invoice-none", ".txt", "c", "", "null");
    const Int64 middle = AddAttachment(7100000014, "Journals", 7, "invoice-mid", ".PDF", std::string(2100, 'd'));

    auto grid = rtl::New<TvqrAttachmentsGrid>();
    TManagedParams params;
    // Even a threshold of 0 is compared with the column, so the row without a size drops out. For
    // the same reason "invoice-none" is absent below although its name contains "invoice".
    params.Force("AttSize").SetAsInt64(0);
    grid->Reload(params);
    EXPECT_EQ(Listed(*grid), (std::vector<Int64>{small, large, middle})) << "a null size never matches";
    ASSERT_EQ(grid->RowCount(), 3);
    // Besides its cells, a row carries the raw values as parameters: AttSize is the number 3000
    // here, while the size cell holds its formatted text.
    TprmRow* row = grid->Columns()->GetRows(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetParams("AttID").AsInt64(), large);
    EXPECT_EQ(row->GetParams("AttSize").AsInt64(), 3000);
    EXPECT_EQ(row->GetParams("AttOID").AsString(), Column(large, "AttOID"));
    EXPECT_EQ(grid->SizeCol->ReadRowValue<std::string>(1), prmUtils::FormatFileSize(3000));
    EXPECT_EQ(grid->IDCol->ReadRowValue<std::string>(1), "7100000012");

    // The words "pdf dwg" match ".dwg.pdf" in either order, but not ".pdf", which lacks the
    // second. "PDF" finds only the upper-case ".PDF". "%" finds nothing, since no name contains
    // that character; taken as a pattern it would match every name.
    const struct {
        const char* Why;
        const char* Name;
        Int64 KiloBytes;
        const char* Extension;
        bool OrderSize;
        std::vector<Int64> Ids;
    } cases[] = {
        {"largest first", "", 0, "", true, {large, middle, small}},
        {"two kilobytes and more", "", 2, "", false, {large, middle}},
        {"the name contains", "invoice", 0, "", false, {small, middle}},
        {"every word of the extensions", "", 0, "pdf dwg", false, {large}},
        {"case kept", "", 0, "PDF", false, {middle}},
        {"wildcards are text", "%", 0, "", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // A fresh set with all four values for each case, so no filter is left over from the case
        // before.
        TManagedParams filter;
        filter.Force("AttName").SetAsString(c.Name);
        filter.Force("AttSize").SetAsInt64(c.KiloBytes);
        filter.Force("AttExtension").SetAsString(c.Extension);
        filter.Force("OrderSize").SetAsBoolean(c.OrderSize);
        grid->Reload(filter);
        EXPECT_EQ(Listed(*grid), c.Ids);
    }
    (void)sizeless;
}

TEST_F(TvqrAttGridsTest, BulkExportKeepsNamesInsideTheFolderAndGoesOnPastAFailure) {
    // Here the caption and not the stored name decides the file name. Row 7100000022 is stored as
    // "plain", like the last one, yet the two do not collide because its caption yields "escape".
    const Int64 report = AddAttachment(7100000021, "Documents", cAttLease, "report", ".pdf", "report bytes", "report.v2");
    const Int64 escape = AddAttachment(7100000022, "Documents", cAttLease, "plain", ".txt", "escape bytes", "../escape");
    const Int64 lost = AddAttachment(7100000023, "Documents", cAttLease, "lost", ".txt", "lost bytes");
    const Int64 plain = AddAttachment(7100000024, "Documents", cAttLease, "plain", ".txt", "plain bytes");
    // The row now points to a key the store does not have, so fetching its bytes fails. The same
    // key is searched for in the log afterwards.
    Run("update \"Attachments\" set \"AttOID\" = '999999999' where \"AttID\" = " + std::to_string(lost));

    const kvtest::TempDir dir;
    // One level below the temporary folder, so that a file escaping through "../" would land in
    // dir, where the test looks for it.
    const fs::path folder = dir.Path() / "out";
    fs::create_directories(folder);
    auto grid = rtl::New<TvqrAttachmentsGrid>();
    TManagedParams params;
    grid->Reload(params);
    ASSERT_EQ(grid->RowCount(), 4);
    // Marks the log's present end, so that only what the export writes is searched.
    const size_t logged = vqetest::LogSize();
    grid->Export(folder.string());
    EXPECT_EQ(ReadFileBytes(folder / "report.v2.pdf"), "report bytes") << "the caption's extension kept";
    EXPECT_EQ(ReadFileBytes(folder / "escape.txt"), "escape bytes") << "a bare name inside the folder";
    EXPECT_FALSE(fs::exists(dir.Path() / "escape.txt"));
    // This row comes after the broken one, so its file shows that the loop went on.
    EXPECT_EQ(ReadFileBytes(folder / "plain.txt"), "plain bytes") << "the row after the failure";
    EXPECT_FALSE(fs::exists(folder / "lost.txt"));
    EXPECT_NE(vqetest::LogFrom(logged).find("999999999"), std::string::npos) << vqetest::LogFrom(logged);

    // The single export strips the extension of caption or name.
    const fs::path single = dir.Path() / "single";
    fs::create_directories(single);
    // Only the last extension goes: "report.v2" becomes "report" and then takes the stored ".pdf".
    // The bulk export above kept ".v2" for the same row.
    EXPECT_EQ(vqrGrids::ExportAttachmentTo(report, single.string()), (single / "report.pdf").string());
    EXPECT_EQ(ReadFileBytes(single / "report.pdf"), "report bytes");
    EXPECT_EQ(vqrGrids::ExportAttachmentTo(escape, single.string()), (single / "escape.txt").string());
    // An unknown id gives an empty path, whereas a known row whose bytes cannot be fetched throws.
    // The bulk export turns that second case into a log entry and continues.
    EXPECT_EQ(vqrGrids::ExportAttachmentTo(7100000099, single.string()), "") << "no such attachment";
    EXPECT_THROW((void)vqrGrids::ExportAttachmentTo(lost, single.string()), std::exception);
    (void)plain;
}

TEST_F(TvqrAttGridsTest, LargeImagesAreReencodedAndTheRestKeepTheirKeys) {
    const std::string bitmap = BitmapBytes(160);
    // The last row below stores the bitmap's true size, so the bitmap itself has to exceed the
    // threshold for that row to count as large.
    ASSERT_GT(bitmap.size(), size_t(16384));
    // The threshold reads the stored size.
    const Int64 below = AddAttachment(7100000031, "Documents", cAttLease, "below", ".bmp", bitmap, "", "16383");
    // The bytes are the same as in the row before and only the stored size differs. 16383 is left
    // alone and 16384 is re-encoded, so the limit itself is included.
    const Int64 at = AddAttachment(7100000032, "Documents", cAttLease, "at", ".bmp", bitmap, "", "16384");
    // Large enough, but its extension is not a picture's.
    const Int64 text = AddAttachment(7100000033, "Documents", cAttLease, "notes", ".txt", std::string(20000, 't'));
    // The stored size passes the threshold though there are no bytes to decode; such a row must
    // come through unchanged.
    const Int64 empty = AddAttachment(7100000034, "Documents", cAttLease, "empty", ".png", "", "", "20000");
    const Int64 broken = AddAttachment(7100000035, "Documents", cAttLease, "broken", ".png", "not a picture", "", "20000");
    // The extension is matched without regard to case here, unlike in the browser's filter.
    const Int64 large = AddAttachment(7100000036, "Documents", cAttLease, "large", ".BMP", bitmap);
    struct TKept {
        Int64 ID;
        std::string Key, Size, Extension;
    };
    // Taken before CompressImages runs, so the later comparison is with the state as inserted.
    std::vector<TKept> kept;
    for (const Int64 id : {below, text, empty, broken})
        kept.push_back({id, Column(id, "AttOID"), Column(id, "AttSize"), Column(id, "AttExtension")});

    auto grid = rtl::New<TvqrAttachmentsGrid>();
    TManagedParams params;
    grid->Reload(params);
    ASSERT_EQ(grid->RowCount(), 6);
    const size_t logged = vqetest::LogSize();
    grid->CompressImages();
    for (const TKept& k : kept) {
        SCOPED_TRACE(k.ID);
        EXPECT_EQ(Column(k.ID, "AttOID"), k.Key);
        EXPECT_EQ(Column(k.ID, "AttSize"), k.Size);
        EXPECT_EQ(Column(k.ID, "AttExtension"), k.Extension);
    }
    // The broken row kept its key, so the key read now is the one the log entry names.
    EXPECT_NE(vqetest::LogFrom(logged).find(Column(broken, "AttOID")), std::string::npos)
        << "the picture that does not load is logged, the next rows follow";
    const kvtest::TempDir dir;
    // The key is read again because re-encoding stores the picture anew. The size must be that of
    // the new bytes, which also replaces the made-up 16384 of the first row.
    for (const Int64 id : {at, large}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Column(id, "AttExtension"), ".jpg");
        TMemoryStream stored;
        ASSERT_TRUE(Session->DownloadAttachment(Column(id, "AttOID"), stored));
        EXPECT_EQ(Column(id, "AttSize"), std::to_string(stored.Size()));
        EXPECT_LT(stored.Size(), Int64(bitmap.size()));
        const fs::path file = dir.Path() / (std::to_string(id) + ".jpg");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when identify reads it.
        std::ofstream(file, std::ios::binary)
            .write(static_cast<const char*>(stored.Memory()), std::streamsize(stored.Size()));
        EXPECT_EQ(JpegQuality(file), "75");
    }
    // Row 1 is the attachment "at". The database already says ".jpg", but the cell shows ".bmp"
    // until the grid is reloaded.
    EXPECT_EQ(grid->ExtensionCol->ReadRowValue<std::string>(1), ".bmp") << "the cells are the caller's to reload";
}

TEST_F(TvqrAttGridsTest, AFailedUploadKeepsTheStoredKey) {
    // The class is registered before the settings name it. Every AddAttachment after the two calls
    // then stores into memory, which the "mem-" check confirms.
    vqeHosters::Hosters().Register<TvqrAttMemHoster>();
    vqeHosters::WriteSettings(*Session->Transaction(), {"vqrAttMemHoster", "", "", ""});
    const std::string bitmap = BitmapBytes(160);
    const Int64 first = AddAttachment(7100000041, "Documents", cAttLease, "first", ".bmp", bitmap);
    const Int64 second = AddAttachment(7100000042, "Documents", cAttLease, "second", ".bmp", bitmap);
    ASSERT_TRUE(Column(first, "AttOID").starts_with("mem-"));
    const std::string firstKey = Column(first, "AttOID");

    auto grid = rtl::New<TvqrAttachmentsGrid>();
    TManagedParams params;
    grid->Reload(params);
    // Switched on only after both attachments are stored, and off again right after the run, since
    // the flag outlives this test.
    TvqrAttMemStore::Get().FailUploads = true;
    const size_t logged = vqetest::LogSize();
    grid->CompressImages();
    TvqrAttMemStore::Get().FailUploads = false;
    // Key, extension and size must stay together: a row saying ".jpg" while its key still leads to
    // the bitmap would describe the wrong bytes.
    EXPECT_EQ(Column(first, "AttOID"), firstKey);
    EXPECT_EQ(Column(first, "AttExtension"), ".bmp");
    EXPECT_EQ(Column(first, "AttSize"), std::to_string(bitmap.size()));
    EXPECT_NE(vqetest::LogFrom(logged).find(firstKey), std::string::npos) << vqetest::LogFrom(logged);

    // The grid is not reloaded in between. The failed run changed no key, so the rows it lists
    // still point to stored bytes.
    grid->CompressImages();
    EXPECT_EQ(Column(second, "AttExtension"), ".jpg") << "once the store takes it";
    // Takes the memory hoster out of the firm's settings again.
    vqeHosters::WriteSettings(*Session->Transaction(), {"", "", "", ""});
}

// Both grids as the client shows them, in the language the local option
// gives, the store of the build loaded.
TEST_F(TvqrAttGridsTest, PicturesInTheLanguagesDirections) {
    (void)AddAttachment(7100000051, "Documents", cAttLease, "scan-001", ".pdf", std::string(2048, 'p'), "العقد الموقع");
    (void)AddAttachment(7100000052, "Documents", cAttLease, "site-photo", ".jpg", std::string(150000, 'j'));
    // Declared before the loop, so the folder that LoadLanguages reads from stays in place for
    // both languages.
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    // Each case pairs a language with the direction expected of it and with its own picture names,
    // so the second turn does not overwrite the first one's pictures.
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* List;
        const char* Browser;
    } cases[] = {{"", true, "vqr-doc-attachments-rtl.png", "vqr-attachments-browser-rtl.png"},
                 {"English", false, "vqr-doc-attachments-ltr.png", "vqr-attachments-browser-ltr.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.List);
        // Lives for one turn of the loop and is made before LoadLanguages. The grids are created
        // after both, so they are built in the language being tested.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        // Checked on the application before any grid exists, which tells a language that failed to
        // load from a grid that did not follow it.
        EXPECT_EQ(Application()->BiDiMode() == bdRightToLeft, c.RightToLeft);
        auto list = rtl::New<TvqrDocAttachmentsGrid>();
        list->SetName("vqrDocAttachmentsGrid");
        list->SetBounds(0, 0, 520, 120);
        list->ReadGrid(cAttLease, prmClasses::MakeParams());
        ASSERT_EQ(list->RowCount(), 2);
        EXPECT_EQ(list->BiDiMode() == bdRightToLeft, c.RightToLeft);
        // The cell is looked up by the column's visible index, and the two left edges are
        // compared. Right to left, the name lies to the right of the size, so its edge is the
        // larger; left to right it is the smaller.
        const TRect name = list->GetCellRect(0, list->AttNameCol()->VisibleIndex());
        const TRect size = list->GetCellRect(0, list->AttSizeCol()->VisibleIndex());
        EXPECT_EQ(name.Left > size.Left, c.RightToLeft) << "the name on the reading side";
        // RGB32 carries no alpha channel, so the saved picture is opaque.
        vqetest::SavePicture(list->Grab().convertToFormat(QImage::Format_RGB32), pictures, c.List);
        vqetest::ExpectShownHeadings(*list);

        auto browser = rtl::New<TvqrAttachmentsGrid>();
        browser->SetName("vqrAttachmentsGrid");
        browser->SetBounds(0, 0, 720, 120);
        TManagedParams params;
        browser->Reload(params);
        ASSERT_EQ(browser->RowCount(), 2);
        EXPECT_EQ(browser->BiDiMode() == bdRightToLeft, c.RightToLeft);
        vqetest::SavePicture(browser->Grab().convertToFormat(QImage::Format_RGB32), pictures, c.Browser);
    }
}

} // namespace
