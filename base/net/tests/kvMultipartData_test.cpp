/*
 * Builds multipart/form-data bodies by hand, runs them through TkvMultipartData and checks the
 * parsed items and the files the uploads leave on disk. Part and Closing assemble a body,
 * TMemoryTransport feeds it to Read in pieces of a chosen size, and FileText and Entries look at
 * the result independently of the form. Outcomes come in three kinds: Read returns true for a
 * whole body, false for one that is cut or starts wrongly, and throws EmodRequestRefused when a
 * limit is passed. Two tests go further, one writing a body and reading it back, the other taking
 * a real post from curl.
 */
#include "base/net/kvMultipartData.h"

#include "base/commons/kvUtils.h"
#include "base/commons/tests/kvStreamsTesting.h"
#include "base/net/tests/kvHttpTesting.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using kvtest::TMemoryTransport;

namespace {

// The four leading dashes belong to the boundary itself, so a delimiter line, which puts "--" in
// front, starts with six.
const std::string kBoundary = "----kvBoundary7MA4YWxk";

// Disposition and Content go in verbatim: the caller supplies the quotes and any filename, and
// nothing is escaped. The last CRLF belongs to the delimiter that follows, so a reader must strip
// it from the value. With an empty Type the part has no Content-Type line at all.
std::string Part(const std::string& Disposition, const std::string& Content, const std::string& Type = {}) {
    std::string part = "--" + kBoundary + "\r\nContent-Disposition: form-data; " + Disposition + "\r\n";
    if (!Type.empty()) part += "Content-Type: " + Type + "\r\n";
    return part + "\r\n" + Content + "\r\n";
}

// The trailing "--" marks the end of the body. A body built without this counts as cut short.
std::string Closing() {
    return "--" + kBoundary + "--\r\n";
}

// Binary mode keeps CRLF pairs and control bytes as stored. A file that can't be opened yields an
// empty string, so a missing file and an empty one look alike here.
std::string FileText(const std::string& Path) {
    std::ifstream file(Path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every entry under Root, recursively, as paths relative to it.
std::vector<std::string> Entries(const std::filesystem::path& Root) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Root))
        names.push_back(std::filesystem::relative(entry.path(), Root).string());
    // Directory iteration has no defined order, so the list is sorted before it is compared.
    // Folders are listed too, and each comes before its contents: "in", "in/uploads",
    // "in/uploads/x".
    std::sort(names.begin(), names.end());
    return names;
}

// 32 lower-case hex digits.
bool IsUUIDName(const std::string& Name) {
    // The whole name must match, so a UUID written with hyphens (36 characters) fails, and so does
    // one that kept the client's extension.
    return Name.size() == 32 && std::all_of(Name.begin(), Name.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

TEST(kvMultipartData, ReadsTextAndFilePartsInOrderWithTheFileOnDisk) {
    kvtest::TempDir dir;
    const std::string uploads = dir.File("uploads");
    // The explicit length is needed because the embedded NUL would otherwise end the string after
    // "binary". 37 covers the 36 written characters plus the literal's own terminator, giving 5037
    // bytes with the padding. The CRLF followed by "--" looks like the start of a delimiter and
    // must come through as content.
    const std::string content =
        std::string("binary\0\x01\xff data\r\n--not the boundary\r\n", 37) + std::string(5000, 'x');
    TMemoryTransport stream(Part("name=\"title\"", "Hello, world") +
                            Part("name=\"doc\"; filename=\"report.txt\"", content, "text/plain") + Closing());

    TkvMultipartData form(kBoundary, uploads, false);
    ASSERT_TRUE(form.Read(stream));
    ASSERT_EQ(form.Count(), 2);

    auto* title = dynamic_cast<TMPDString*>(form.Items(0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Name(), "title");
    EXPECT_EQ(kvFields::ReadAsString(title->Value()), "Hello, world");
    // The string type is what tells a plain text value from a path: "string" here, "filename" for
    // the upload below.
    EXPECT_EQ(dynamic_cast<TDON_String*>(title->Value())->StringType().Name, "string");

    auto* doc = dynamic_cast<TMPDFile*>(form.Find("doc"));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(form.Items(1), doc);
    EXPECT_EQ(doc->FileName(), "report.txt");
    EXPECT_EQ(kvFields::ReadAsString(doc->Value()), uploads + "/report.txt");
    EXPECT_EQ(dynamic_cast<TDON_String*>(doc->Value())->StringType().Name, "filename");
    EXPECT_EQ(doc->Header().Values("Content-Type"), "text/plain");
    EXPECT_EQ(FileText(uploads + "/report.txt"), content);
}

TEST(kvMultipartData, TextValueCollectsEveryPieceInOrder) {
    // One byte per transport read, and a value longer than the reader's blocks.
    std::string text;
    // Adds up to 13190 bytes. Each piece holds four two-byte UTF-8 characters, which single-byte
    // reads split in the middle, so the pieces must be joined as raw bytes.
    for (int i = 0; i < 700; ++i)
        text += "piece " + std::to_string(i) + " \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 ";
    TMemoryTransport stream(Part("name=\"t\"", text) + Closing(), 1);
    TkvMultipartData form(kBoundary, "", false);
    ASSERT_TRUE(form.Read(stream));
    EXPECT_EQ(kvFields::ReadAsString(form.Find("t")->Value()), text);
}

// The stored name is the last component of the client's name, with both slash and backslash as
// separators: "..\\..\\windows\\evil.txt" becomes "evil.txt". A UUID replaces it when that
// component is empty, is "." or "..", starts with a dot, or holds a colon or a tab.
TEST(kvMultipartData, UploadNamesNeverLeaveTheUploadFolder) {
    struct Case {
        const char* ClientName;
        const char* Stored; // nullptr: a UUID
    };
    const Case cases[] = {
        {"../../etc/passwd", "passwd"},
        {"..\\..\\windows\\evil.txt", "evil.txt"},
        {"C:\\Users\\me\\Desktop\\photo.png", "photo.png"},
        {"/absolute/path/data.csv", "data.csv"},
        {"..", nullptr},
        {".", nullptr},
        {"", nullptr},
        {"folder/", nullptr},
        {".bashrc", nullptr},
        {"../.ssh", nullptr},
        {"C:evil.txt", nullptr},
        {"tab\there.txt", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ClientName);
        kvtest::TempDir dir;
        // Two levels deep and not created by the test, so the read has to make both folders, as
        // the final listing confirms.
        const std::string uploads = dir.File("in/uploads");
        TMemoryTransport stream(Part(std::string("name=\"f\"; filename=\"") + c.ClientName + "\"", "DATA") + Closing());
        TkvMultipartData form(kBoundary, uploads, false);
        ASSERT_TRUE(form.Read(stream));
        auto* file = dynamic_cast<TMPDFile*>(form.Find("f"));
        ASSERT_NE(file, nullptr);
        // FileName keeps the client's text unchanged, path parts included. Only the stored path is
        // cleaned up, so FileName must not be used to open a file.
        EXPECT_EQ(file->FileName(), c.ClientName);

        const std::string path = kvFields::ReadAsString(file->Value());
        const std::string stored = std::filesystem::path(path).filename().string();
        if (c.Stored)
            EXPECT_EQ(stored, c.Stored);
        else
            EXPECT_TRUE(IsUUIDName(stored)) << stored;
        EXPECT_EQ(path, uploads + "/" + stored);
        EXPECT_TRUE(kvUtils::IsPathInside(path, uploads));
        EXPECT_EQ(FileText(path), "DATA");
        // Nothing else was made anywhere under the temporary folder.
        EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"in", "in/uploads", "in/uploads/" + stored}));
    }
}

// A taken name sends the upload to a UUID name instead of failing the read. Both parts ask for
// report.txt, so the second must avoid the existing file as well as the first upload.
TEST(kvMultipartData, AnExistingFileIsNeverOverwritten) {
    kvtest::TempDir dir;
    const std::string uploads = dir.File("uploads");
    std::filesystem::create_directories(uploads);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the read begins.
    std::ofstream(uploads + "/report.txt") << "keep me";

    TMemoryTransport stream(Part("name=\"a\"; filename=\"report.txt\"", "first upload") +
                            Part("name=\"b\"; filename=\"report.txt\"", "second upload") + Closing());
    TkvMultipartData form(kBoundary, uploads, false);
    ASSERT_TRUE(form.Read(stream));
    EXPECT_EQ(FileText(uploads + "/report.txt"), "keep me");

    auto* a = dynamic_cast<TMPDFile*>(form.Find("a"));
    auto* b = dynamic_cast<TMPDFile*>(form.Find("b"));
    ASSERT_TRUE(a && b);
    const std::string pathA = kvFields::ReadAsString(a->Value());
    const std::string pathB = kvFields::ReadAsString(b->Value());
    EXPECT_NE(pathA, pathB);
    EXPECT_TRUE(IsUUIDName(std::filesystem::path(pathA).filename().string()));
    EXPECT_EQ(FileText(pathA), "first upload");
    EXPECT_EQ(FileText(pathB), "second upload");
}

// The constructor's third argument forces a UUID even for a usable name such as photo.png. With
// ShortFileNames the value is the bare stored name, so StoredPath is the way to the file on disk.
TEST(kvMultipartData, UUIDAndShortFileNames) {
    kvtest::TempDir dir;
    const std::string uploads = dir.File("u");
    TMemoryTransport stream(Part("name=\"f\"; filename=\"photo.png\"", "PNG") + Closing());
    TkvMultipartData form(kBoundary, uploads, true);
    form.ShortFileNames = true;
    ASSERT_TRUE(form.Read(stream));
    auto* file = dynamic_cast<TMPDFile*>(form.Find("f"));
    ASSERT_NE(file, nullptr);
    const std::string value = kvFields::ReadAsString(file->Value());
    EXPECT_TRUE(IsUUIDName(value)) << value;
    EXPECT_EQ(file->FileName(), "photo.png");
    EXPECT_EQ(file->StoredPath(), uploads + "/" + value);
    EXPECT_EQ(FileText(file->StoredPath()), "PNG");
}

TEST(kvMultipartData, ABodyCutShortKeepsTheWholePartsAndDropsTheCutUpload) {
    kvtest::TempDir dir;
    const std::string uploads = dir.File("u");
    TMemoryTransport stream(Part("name=\"title\"", "complete") + "--" + kBoundary +
                            "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"cut.bin\"\r\n\r\nhalf of it");
    TkvMultipartData form(kBoundary, uploads, false);
    // A cut body is reported by the return value, not by an exception, and the parts finished
    // before the cut stay usable. The unfinished upload is not counted.
    EXPECT_FALSE(form.Read(stream));
    ASSERT_EQ(form.Count(), 1);
    EXPECT_EQ(kvFields::ReadAsString(form.Find("title")->Value()), "complete");
    // The form is still alive here and TemporaryFiles was not set, so it is the failed read itself
    // that must have left no file.
    EXPECT_FALSE(std::filesystem::exists(uploads + "/cut.bin"));
}

TEST(kvMultipartData, ABodyWithoutTheBoundaryLineReadsNothing) {
    // The right boundary does appear, on the second line with a complete part after it. Reading
    // must give up at the wrong first line and not search further.
    TMemoryTransport stream("--otherBoundary\r\n" + Part("name=\"a\"", "x") + Closing());
    TkvMultipartData form(kBoundary, "", false);
    EXPECT_FALSE(form.Read(stream));
    EXPECT_EQ(form.Count(), 0);
}

// Unlike a cut body, an oversized part header throws. The form is declared outside the try block
// so that the part read before the refusal can still be counted.
TEST(kvMultipartData, APartHeaderOverTheLimitsIsRefused) {
    TMemoryTransport stream(Part("name=\"a\"", "x") + "--" + kBoundary + "\r\nX-Long: " + std::string(9000, 'h') +
                            "\r\n\r\nvalue\r\n" + Closing());
    TkvMultipartData form(kBoundary, "", false);
    try {
        form.Read(stream);
        FAIL() << "read past the limits";
    } catch (const EmodRequestRefused& E) {
        EXPECT_EQ(E.Status(), 400);
    }
    EXPECT_EQ(form.Count(), 1);
}

// Covers the three kinds of item: text, a file named by its path, and bytes held in memory. The
// exact output is compared first, so a mistake shared by writer and reader can't hide in the round
// trip.
TEST(kvMultipartData, WritesPreparedPartsThatReadBack) {
    kvtest::TempDir dir;
    const std::string source = dir.File("out/notes.txt");
    std::filesystem::create_directories(dir.File("out"));
    std::ofstream(source, std::ios::binary) << "file body\r\nline 2";

    TkvMultipartData body(kBoundary, dir.File("out"), false);
    auto text = std::make_unique<TMPDString>(&body);
    text->SetName("comment");
    text->SetValueObject(std::make_unique<TDON_String>(nullptr, "say \"hi\""));
    auto file = std::make_unique<TMPDFile>(&body);
    file->SetName("attachment");
    // For an outgoing file the value is the path to read from. Only its last component, notes.txt,
    // is sent as the filename.
    file->SetValueObject(std::make_unique<TDON_String>(nullptr, source));
    auto memory = std::make_unique<TMPDMemoy>(&body);
    memory->SetName("blob");
    memory->ContentType = "application/octet-stream";
    memory->Memory.Write("\x00\x01\x02", 3);
    // Prepare has to run before the items are added, since std::move leaves the three local
    // pointers null. The casts give the list a single element type.
    for (TMPDItem* item :
         {static_cast<TMPDItem*>(text.get()), static_cast<TMPDItem*>(file.get()), static_cast<TMPDItem*>(memory.get())})
        item->Prepare();
    body.Add(std::move(text));
    body.Add(std::move(file));
    body.Add(std::move(memory));

    TMemoryTransport out;
    ASSERT_TRUE(body.Write(out));
    const std::string expected = "--" + kBoundary +
                                 "\r\n"
                                 "Content-Disposition: form-data; name=\"comment\"\r\n"
                                 "Content-Type: text/plain\r\n"
                                 "\r\n"
                                 "say \"hi\"\r\n"
                                 "--" +
                                 kBoundary +
                                 "\r\n"
                                 "Content-Disposition: form-data; name=\"attachment\"; filename=\"notes.txt\"\r\n"
                                 "Content-Type: text/plain\r\n"
                                 "\r\n"
                                 "file body\r\nline 2\r\n"
                                 "--" +
                                 kBoundary +
                                 "\r\n"
                                 "Content-Disposition: form-data; name=\"blob\"\r\n"
                                 "Content-Type: application/octet-stream\r\n"
                                 "\r\n" +
                                 std::string("\x00\x01\x02", 3) + "\r\n--" + kBoundary + "--\r\n";
    EXPECT_EQ(out.Written(), expected);

    TMemoryTransport back(out.Written());
    // Reads into a folder other than "out", where notes.txt already exists and would push the
    // upload to a UUID name.
    TkvMultipartData read(kBoundary, dir.File("in"), false);
    ASSERT_TRUE(read.Read(back));
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(kvFields::ReadAsString(read.Find("comment")->Value()), "say \"hi\"");
    auto* attachment = dynamic_cast<TMPDFile*>(read.Find("attachment"));
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->FileName(), "notes.txt");
    EXPECT_EQ(FileText(attachment->StoredPath()), "file body\r\nline 2");
    // The blob was written without a filename, so it comes back as a plain value with its NUL byte
    // intact and makes no file.
    EXPECT_EQ(kvFields::ReadAsString(read.Find("blob")->Value()), std::string("\x00\x01\x02", 3));
}

TEST(kvMultipartData, ReadsWhatCurlPostsWithSafeNames) {
    kvtest::TempDir dir;
    const std::string uploads = dir.File("uploads");
    const std::string upload = dir.File("local.bin");
    std::string bytes;
    // 7 and 256 share no factor, so every run of 256 steps goes through all byte values, CR, LF
    // and NUL included; i = 37 gives 259 % 256 = 3.
    for (int i = 0; i < 200000; ++i)
        bytes.push_back(static_cast<char>(i * 7 % 256));
    std::ofstream(upload, std::ios::binary) << bytes;

    // Declared after the folder and the path it captures by reference, so the server is destroyed
    // before them.
    kvtest::THttpTestServer server([&](TwebRequest& Request, TwebResponse& Response) {
        // curl picks its own boundary for each post, so it has to be taken from the request
        // header.
        const std::string boundary = kvParams::SubValue(Request.Header().FindField("Content-Type"), "boundary");
        TkvMultipartData form(boundary, uploads, false);
        std::string summary = form.Read(*Request.Stream()) ? "complete\n" : "cut\n";
        for (TDON_Pair* pair : form) {
            summary += std::string(pair->Name()) + "=" + kvFields::ReadAsString(pair->Value());
            if (auto* file = dynamic_cast<TMPDFile*>(pair)) summary += " from " + file->FileName();
            summary += "\n";
        }
        Response.RespondText(summary);
    });

    // The empty Expect header stops curl from sending "Expect: 100-continue" and waiting for an
    // interim answer before the body.
    const std::string answer =
        kvtest::Curl({"-H", "Expect:", "-F", "title=Hello world", "-F", "doc=@" + upload + ";filename=../../evil.bin",
                      "-F", "hidden=@" + upload + ";filename=.profile", server.URL("/upload")});
    std::istringstream lines(answer);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "complete");
    std::getline(lines, line);
    EXPECT_EQ(line, "title=Hello world");
    std::getline(lines, line);
    EXPECT_EQ(line, "doc=" + uploads + "/evil.bin from ../../evil.bin");
    std::getline(lines, line);
    const std::string hiddenPrefix = "hidden=" + uploads + "/";
    // Must be an ASSERT: substr below throws if the line is shorter than the prefix.
    ASSERT_TRUE(line.starts_with(hiddenPrefix) && line.ends_with(" from .profile")) << line;
    EXPECT_TRUE(IsUUIDName(line.substr(hiddenPrefix.size(), 32))) << line;

    // The form went away when the handler returned, yet the files are still there, because
    // TemporaryFiles was not set.
    EXPECT_EQ(FileText(uploads + "/evil.bin"), bytes);
    // This is where the client's name would have led: "../../evil.bin" taken from uploads climbs
    // past the temporary folder into its parent.
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "evil.bin"));
    EXPECT_EQ(Entries(uploads).size(), 2u);
}

// With TemporaryFiles set, destroying the form deletes its uploads, so the inner block ends before
// the folder is checked. Removal can't go by path alone: by then moved.bin names a different file,
// which has to survive.
TEST(kvMultipartData, TemporaryUploadsGoWithTheBodyUnlessKeptOrMovedAway) {
    kvtest::TempDir dir;
    const std::string uploads = dir.File("temp");
    const std::string elsewhere = dir.File("moved.bin");
    {
        TMemoryTransport stream(Part("name=\"left\"; filename=\"left.bin\"", "ignored") +
                                Part("name=\"kept\"; filename=\"kept.bin\"", "kept") +
                                Part("name=\"moved\"; filename=\"moved.bin\"", "moved") + Part("name=\"t\"", "text") +
                                Closing());
        TkvMultipartData form(kBoundary, uploads, false);
        form.TemporaryFiles = true;
        ASSERT_TRUE(form.Read(stream));
        dynamic_cast<TMPDFile*>(form.Find("kept"))->Keep();
        // Moved away without a word, and its old name taken by a file of
        // someone else: neither is touched.
        std::filesystem::rename(uploads + "/moved.bin", elsewhere);
        std::ofstream(uploads + "/moved.bin") << "another upload";
    }
    EXPECT_EQ(Entries(uploads), (std::vector<std::string>{"kept.bin", "moved.bin"}));
    EXPECT_EQ(FileText(uploads + "/kept.bin"), "kept");
    EXPECT_EQ(FileText(uploads + "/moved.bin"), "another upload");
    EXPECT_EQ(FileText(elsewhere), "moved");
}

TEST(kvMultipartData, ABodyPastItsCapIsRefusedWithNothingLeftOnDisk) {
    struct Case {
        const char* Label;
        std::string Body;
        bool Refused;
    };
    std::string manyParts;
    // The values come to just 200 bytes, but with about 75 bytes a part the body exceeds 15000.
    // The cap of 4000 must therefore count headers and delimiters as well as content.
    for (int i = 0; i < 200; ++i)
        manyParts += Part("name=\"f" + std::to_string(i) + "\"", "x");
    const Case cases[] = {
        {"one upload past the cap", Part("name=\"a\"; filename=\"big.bin\"", std::string(5000, 'b')) + Closing(), true},
        {"small parts adding up", manyParts + Closing(), true},
        {"under the cap", Part("name=\"a\"; filename=\"small.bin\"", std::string(500, 's')) + Closing(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        kvtest::TempDir dir;
        const std::string uploads = dir.File("temp");
        // Created up front because Entries throws on a folder that doesn't exist, and a refused
        // read may not have made it.
        std::filesystem::create_directories(uploads);
        {
            // At 100 bytes per read, 4000 is passed only after some 40 reads, so the total has to
            // be carried from one read to the next.
            TMemoryTransport stream(c.Body, 100);
            TkvMultipartData form(kBoundary, uploads, false);
            form.TemporaryFiles = true;
            form.MaxSize = 4000;
            if (c.Refused) {
                try {
                    form.Read(stream);
                    // ADD_FAILURE records the error and goes on, where FAIL would leave the test
                    // and skip the remaining cases.
                    ADD_FAILURE() << "read past the cap";
                } catch (const EmodRequestRefused& E) {
                    EXPECT_EQ(E.Status(), 413);
                }
                // Never more than the cap reached the disk.
                EXPECT_TRUE(Entries(uploads).empty());
            } else {
                EXPECT_TRUE(form.Read(stream));
                EXPECT_EQ(FileText(uploads + "/small.bin"), std::string(500, 's'));
            }
        }
        // For the accepted body this checks the cleanup: small.bin was there inside the block and
        // went with the form.
        EXPECT_TRUE(Entries(uploads).empty());
    }
}
