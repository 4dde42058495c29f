/*
 * Runs the file functions of prmUtils against real files and folders and checks the results
 * through the file system, through expected strings or through a second program. Tests that need
 * files build them in a temporary folder, and those that depend on HOME, TMPDIR or the XDG
 * variables redirect them before calling anything. Small helpers move whole files as raw bytes and
 * turn string lists into vectors, so that one comparison covers content, count and order. The
 * folder walking and deleting tests share a fixture that builds the same tree, links included, for
 * each of them. Checks that need an outside tool are skipped or left out when it is missing.
 */
#include "framework/objects/prmUtils.h"

#include "base/commons/kvUtils.h"
#include "framework/objects/prmClasses.h"

#include "testing/kvPythonHttpServer.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

extern char** environ;

using namespace prmUtils;

namespace {

// The length travels beside the pointer, so content with zero bytes is written whole, as the hex
// test needs. The name tests also rely on an empty string still creating a file.
void WriteFile(const std::string& path, const std::string& content) {
    kvUtils::SaveFileBytes(content.data(), content.size(), path);
}

std::string ReadFile(const std::string& path) {
    const TBytes bytes = kvUtils::LoadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A non-zero exit is reported with the tool's name but does not stop the test, so the output still
// goes back to the caller, which may be another Tool call taking it as input. args must hold at
// least the tool's name.
std::string Tool(const std::vector<std::string>& args, const std::string& input) {
    int status = 0;
    std::string output = kvtest::RunTool(args, input, status);
    EXPECT_EQ(status, 0) << args[0];
    return output;
}

// Copies the list into a vector so that a single EXPECT_EQ compares number, order and text and
// prints both sides on failure.
std::vector<std::string> Lines(const TStrings& list) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < list.Count(); ++i)
        lines.push_back(list[i]);
    return lines;
}

} // namespace

TEST(prmUtilsFiles, UniqeFileNameCountsUpFromOne) {
    kvtest::TempDir temp;
    const std::string report = temp.File("report.pdf");
    EXPECT_EQ(UniqeFileName(report), report);
    WriteFile(report, "1");
    EXPECT_EQ(UniqeFileName(report), temp.File("report_1.pdf"));
    // With report.pdf and report_1.pdf both taken the count moves on to 2. The number is put on
    // the original stem, so the result is not report_1_1.pdf.
    WriteFile(temp.File("report_1.pdf"), "2");
    EXPECT_EQ(UniqeFileName(report), temp.File("report_2.pdf"));

    WriteFile(temp.File("notes"), "");
    EXPECT_EQ(UniqeFileName(temp.File("notes")), temp.File("notes_1"));
    // Only the last extension is split off, so the number lands between "b.tar" and ".gz".
    WriteFile(temp.File("b.tar.gz"), "");
    EXPECT_EQ(UniqeFileName(temp.File("b.tar.gz")), temp.File("b.tar_1.gz"));
}

// Both kinds of slash end the folder part, and a dot inside a folder name does not count. The
// extension starts at the last dot that has something after it: "name." has none and stays whole,
// while "a.b." is cut before "b." and leaves "a". A leading dot counts too, so ".profile" has an
// empty pure name.
TEST(prmUtilsFiles, ExtractFilePureNameTable) {
    struct Case {
        std::string_view name;
        std::string_view pure;
    };
    const Case cases[] = {
        {"C:\\a\\b.tar.gz", "b.tar"}, {".profile", ""},    {"name.", "name."}, {"/srv/x/readme", "readme"},
        {"a/b.c/d", "d"},             {"report.pdf", "report"}, {"x", "x"},  {"", ""},
        {"a.b.", "a"},                {"folder/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExtractFilePureName(c.name), c.pure);
    }
}

TEST(prmUtilsFiles, TemporaryNamesAreFreshAndRandom) {
    kvtest::TempDir temp;
    kvtest::ScopedEnvironment tmp("TMPDIR", temp.Path().string());
    EXPECT_EQ(GetTempFolder(), temp.Path().string() + "/");

    const std::string file = GetTempFileName();
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(file.rfind(GetTempFolder(), 0), 0u);
    // The name is 14 random characters followed by the 4 of ".tmp".
    EXPECT_EQ(file.size(), GetTempFolder().size() + 14 + 4);
    EXPECT_TRUE(file.ends_with(".tmp"));
    EXPECT_TRUE(GetTempFileName(".pdf").ends_with(".pdf"));

    const std::string first = GetTempFolderName();
    const std::string second = GetTempFolderName();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.ends_with("/"));
    // The function only makes up a name. Creating the folder is left to the caller.
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
    // Cuts out the 14 random characters, leaving the temporary folder before them and the closing
    // slash after them.
    const std::string name = first.substr(GetTempFolder().size(), 14);
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
              std::string::npos);
}

TEST(prmUtilsFiles, ShellFoldersAreXdgFolders) {
    kvtest::TempDir temp;
    kvtest::ScopedEnvironment home("HOME", temp.Path().string());
    kvtest::ScopedEnvironment config("XDG_CONFIG_HOME", temp.File("cfg"));
    kvtest::ScopedEnvironment data("XDG_DATA_HOME", temp.File("data"));
    std::filesystem::create_directories(temp.File("cfg"));
    // $HOME inside the setting has to be expanded with the redirected HOME, which gives Docs in
    // the temporary folder. The test does not create Docs, so the answer comes from the setting
    // and not from what is on disk.
    WriteFile(temp.File("cfg/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");

    EXPECT_EQ(GetMyDocumentsFolder(), temp.File("Docs") + "/");
    EXPECT_EQ(GetSpecialFolder(CSIDL_PERSONAL), GetMyDocumentsFolder());
    EXPECT_EQ(GetVQMyDocumentsFolder(), temp.File("Docs") + "/VQ/");
    EXPECT_EQ(GetRoamingFolder(), temp.File("data") + "/");
    EXPECT_EQ(GetSpecialFolderLocation(CSIDL_APPDATA), GetRoamingFolder());
    EXPECT_EQ(GetVQRoamingFolder(), temp.File("data") + "/Velqor/");
    // This folder is a fixed path and does not follow the variables set above.
    EXPECT_EQ(GetProgramDataFolder(), "/var/lib/");
    EXPECT_EQ(GetVQProgramDataFolder(), "/var/lib/Velqor/");
    EXPECT_EQ(GetSpecialFolder(CSIDL_COMMON_APPDATA), GetProgramDataFolder());
    // An id with no folder behind it gives an empty string, not an exception.
    EXPECT_EQ(GetSpecialFolder(36), "");
    EXPECT_EQ(VQEERRLogName(), "vqe.err");

    // The skip stands after the other checks so that they count even without the tool.
    // xdg-user-dir prints the folder without a closing slash and with a line end, hence the
    // different expected text.
    if (!kvtest::HaveTool("xdg-user-dir")) GTEST_SKIP() << "xdg-user-dir missing";
    EXPECT_EQ(kvtest::RunTool({"xdg-user-dir", "DOCUMENTS"}), temp.File("Docs") + "\n");
}

TEST(prmUtilsFiles, ItemListsFreeAndGiveTheirFolder) {
    auto pidl = std::make_unique<TItemIDList>(TItemIDList{"/srv/data"});
    EXPECT_EQ(PidlToPath(pidl.get()), "/srv/data/");
    // PidlFree takes the owning pointer itself and leaves it null. Freeing it again still reports
    // success, so callers need no check of their own.
    EXPECT_TRUE(PidlFree(pidl));
    EXPECT_EQ(pidl, nullptr);
    EXPECT_TRUE(PidlFree(pidl));
    EXPECT_EQ(PidlToPath(nullptr), "");
}

TEST(prmUtilsFiles, ShortNameIsTheRealPath) {
    kvtest::TempDir temp;
    std::filesystem::create_directory(temp.File("real"));
    std::filesystem::create_directory_symlink(temp.File("real"), temp.File("link"));
    // The expected path is resolved as well, because the temporary folder may itself lie behind a
    // link.
    const std::string real = std::filesystem::canonical(temp.File("real")).string();
    EXPECT_EQ(GetPathShortName(temp.File("link")), real);
    EXPECT_EQ(GetPathShortName(temp.File("real/../real")), real);
    EXPECT_EQ(GetPathShortName(temp.File("missing")), "");
}

// Root ends with a slash, so names are appended to it directly. The tree mixes plain, hidden and
// nested entries with two folder links.
class prmUtilsFilesTree : public testing::Test {
protected:
    void SetUp() override {
        Root = temp.File("root") + "/";
        for (const char* folder : {"sub1/deep", "sub2", ".hidden", "outside"})
            std::filesystem::create_directories(Root + folder);
        // The .txt files outside .hidden have five different lengths, from 1 to 5 bytes, so a size
        // tells which file it belongs to.
        WriteFile(Root + "b.txt", "bb");
        WriteFile(Root + ".h.txt", "h");
        WriteFile(Root + "c.log", "c");
        WriteFile(Root + "sub1/x.txt", "xxx");
        WriteFile(Root + "sub1/deep/y.txt", "yyyy");
        WriteFile(Root + "sub2/z.txt", "zzzzz");
        WriteFile(Root + ".hidden/w.txt", "w");
        // Entering sub1link would list x.txt and y.txt a second time, and sub2/loop leads back to
        // Root, so a walk that followed it would go round in circles.
        std::filesystem::create_directory_symlink(Root + "sub1", Root + "sub1link");
        std::filesystem::create_directory_symlink(Root, Root + "sub2/loop");
        // If this folder stayed it would match "*e*" and raise that count from 2 to 3, and it
        // would also show up in the flat folder list.
        std::filesystem::remove(Root + "outside");
    }

    kvtest::TempDir temp;
    std::string Root;
};

// A folder's subfolders are finished before its own files are listed, so y.txt from sub1/deep
// comes before x.txt from sub1, and Root's files come last. The hidden file .h.txt is listed, but
// w.txt is not, because the walk does not enter .hidden.
TEST_F(prmUtilsFilesTree, TreeListsSubFoldersFirst) {
    TStringList names;
    EnumFilesTree(Root, "*.txt", &names, false);
    EXPECT_EQ(Lines(names), (std::vector<std::string>{"y.txt", "x.txt", "z.txt", ".h.txt", "b.txt"}));

    TStringList paths;
    EnumFilesTree(Root, "*.txt", &paths, true);
    const std::vector<std::string> full = {Root + "sub1/deep/y.txt", Root + "sub1/x.txt", Root + "sub2/z.txt",
                                           Root + ".h.txt", Root + "b.txt"};
    EXPECT_EQ(Lines(paths), full);
    const Cardinal sizes[] = {4, 3, 5, 1, 2};
    for (int32_t i = 0; i < paths.Count(); ++i)
        EXPECT_EQ(FileSizeOfLine(&paths, i), sizes[i]) << paths[i];
}

TEST_F(prmUtilsFilesTree, TreeArrayTakesMatchingFoldersToo) {
    // The old entry must be gone after the call: the result replaces the content and is not
    // appended to it.
    std::vector<std::string> files = {"left over"};
    // Every kind of entry counts, a hidden folder too; folders reached through a
    // link (sub1link, sub2/loop) are never entered.
    EXPECT_EQ(EnumFilesTree(Root, "*e*", files), 2);
    EXPECT_EQ(files, (std::vector<std::string>{Root + "sub1/deep", Root + ".hidden"}));
    // The link sub1link counts as a match by its own name even though the walk does not go through
    // it.
    EXPECT_EQ(EnumFilesTree(Root, "sub*", files), 3);
    EXPECT_EQ(files, (std::vector<std::string>{Root + "sub1", Root + "sub1link", Root + "sub2"}));
}

TEST_F(prmUtilsFilesTree, FlatListsSkipHiddenEntries) {
    TStringList folders;
    EnumDirList(Root, &folders);
    EXPECT_EQ(Lines(folders), (std::vector<std::string>{"sub1", "sub1link", "sub2"}));

    TStringList files;
    // Root is passed without its closing slash here and with it below, and both forms must work.
    // "*.*" would also fit .h.txt, which is left out because it is hidden.
    EnumFileList(Root.substr(0, Root.size() - 1), "*.*", &files, false);
    EXPECT_EQ(Lines(files), (std::vector<std::string>{"b.txt", "c.log"}));
    TStringList withPath;
    EnumFileList(Root, "*.txt", &withPath, true);
    EXPECT_EQ(Lines(withPath), (std::vector<std::string>{Root + "b.txt"}));

    // A missing folder leaves the list empty and raises nothing.
    TStringList none;
    EnumFileList(Root + "missing", "*", &none, false);
    EnumFilesTree(Root + "missing", "*", &none, false);
    EXPECT_EQ(none.Count(), 0);
}

// keep lies beside Root and is reached from inside it through sub2/keep. The link has to be
// removed as an entry of its own, since deleting through it would take precious.txt along.
TEST_F(prmUtilsFilesTree, DeleteDirectoryNeverFollowsLinks) {
    std::filesystem::create_directories(temp.File("keep"));
    WriteFile(temp.File("keep/precious.txt"), "p");
    std::filesystem::create_directory_symlink(temp.File("keep"), Root + "sub2/keep");
    DeleteDirectory(Root);
    EXPECT_FALSE(std::filesystem::exists(Root));
    EXPECT_EQ(ReadFile(temp.File("keep/precious.txt")), "p");
    DeleteDirectory(Root); // a missing folder is quietly nothing
}

TEST(prmUtilsFiles, SizesOfASparseFiveGiBFile) {
    kvtest::TempDir temp;
    const std::string big = temp.File("big.bin");
    {
        // The block closes the stream, so the file exists before resize_file, which does not
        // create one.
        std::ofstream create(big);
    }
    // 5 x 1073741824 bytes is more than 32 bits can hold, and a size cut to 32 bits would read
    // 1073741824. Growing the file this way writes no data.
    std::filesystem::resize_file(big, 5368709120ULL);
    Int64 size = 0;
    EXPECT_TRUE(prmGetFileSize(big, size));
    EXPECT_EQ(size, 5368709120LL);
    EXPECT_EQ(prmGetFileSize(big), 5368709120LL);
    EXPECT_EQ(SizeOfFile(big), 5368709120LL);

    // The 7 shows that a failed call sets the size to 0. SizeOfFile answers -1 instead, which
    // keeps a missing file apart from an empty one.
    size = 7;
    EXPECT_FALSE(prmGetFileSize(temp.File("missing"), size));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(SizeOfFile(temp.File("missing")), -1);
}

TEST(prmUtilsFiles, FileBase64TextIsZlibThatToolsUndo) {
    kvtest::TempDir temp;
    std::string content;
    // 7919 is odd, so each run of 256 steps passes through all byte values, zero included.
    for (int i = 0; i < 5000; ++i)
        content += static_cast<char>((i * 7919) % 256);
    const std::string source = temp.File("client.so");
    WriteFile(source, content);

    const std::string text = prmFileBase64Text(source);
    EXPECT_EQ(prmFileBase64Text(temp.File("missing")), "");
    if (kvtest::HaveTool("base64") && kvtest::HaveTool("zlib-flate")) {
        EXPECT_EQ(Tool({"zlib-flate", "-uncompress"}, Tool({"base64", "-d"}, text)), content);
    }

    const std::string copy = temp.File("copy.so");
    prmBase64TextToFile(text, copy);
    EXPECT_EQ(ReadFile(copy), content);

    // Bad text raises and leaves the file as it was.
    EXPECT_THROW(prmBase64TextToFile("bm90IHpsaWI=", copy), EZDecompressionError);
    EXPECT_EQ(ReadFile(copy), content);
    // Half of the text begins like good data and then breaks off. The old content in copy shows
    // that a partly decoded result does not reach the file.
    EXPECT_THROW(prmBase64TextToFile(text.substr(0, text.size() / 2), copy), EZDecompressionError);
    EXPECT_EQ(ReadFile(copy), content);
}

// This function writes gzip, while prmFileBase64Text gives zlib. The Arabic letters and the mixed
// line ends would reveal any change of encoding or line ending on the way.
TEST(prmUtilsFiles, CompressedTextFileIsGzipThatToolsUndo) {
    if (!kvtest::HaveTool("base64") || !kvtest::HaveTool("gzip")) GTEST_SKIP() << "base64 or gzip missing";
    kvtest::TempDir temp;
    const std::string text = "فاتورة رقم 15\r\nInvoice 15\n";
    const std::string file = temp.File("text.b64");
    TextCompressBase64ToFile(text, file);
    const std::string stored = ReadFile(file);
    EXPECT_EQ(stored.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(Tool({"gzip", "-d"}, Tool({"base64", "-d"}, stored)), text);
}

TEST(prmUtilsFiles, HexAndUtf16Files) {
    kvtest::TempDir temp;
    // The length is given because the literal starts with a zero byte and would otherwise make an
    // empty string.
    WriteFile(temp.File("bytes"), std::string("\x00\xAB\x7F\x10", 4));
    EXPECT_EQ(GetFileHexText(temp.File("bytes")), "00AB7F10");
    WriteFile(temp.File("empty"), "");
    EXPECT_EQ(GetFileHexText(temp.File("empty")), "");
    EXPECT_EQ(GetFileHexText(temp.File("missing")), "");

    TextToFile("Aب", temp.File("utf16"));
    // UTF-16 with the low byte first: "A" is 41 00 and the Arabic letter U+0628 is 28 06. Exactly
    // four bytes means no byte order mark is written.
    EXPECT_EQ(ReadFile(temp.File("utf16")), std::string("A\x00\x28\x06", 4));
}

TEST(prmUtilsFiles, RecycleFileMovesToTheTrash) {
    kvtest::TempDir temp;
    // The trash lies under XDG_DATA_HOME, so this keeps the test out of the user's own trash.
    kvtest::ScopedEnvironment data("XDG_DATA_HOME", temp.File("data"));
    EXPECT_TRUE(RecycleFile(temp.File("missing.pdf")));
    EXPECT_FALSE(std::filesystem::exists(temp.File("data/Trash"))); // nothing touched

    const std::string file = temp.File("report.pdf");
    WriteFile(file, "pdf");
    EXPECT_TRUE(RecycleFile(file));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(ReadFile(temp.File("data/Trash/files/report.pdf")), "pdf");

    if (!kvtest::HaveTool("gio") || !kvtest::HaveTool("dbus-run-session") ||
        !std::filesystem::exists("/usr/libexec/gvfsd-trash"))
        GTEST_SKIP() << "gio, dbus-run-session or gvfs missing";
    int status = 0;
    // The session gets a bus of its own, so the trash service starts with this test's environment.
    // The listing shows the original path, which checks the stored record as well as the moved
    // file.
    const std::string list = kvtest::RunTool({"dbus-run-session", "--", "gio", "trash", "--list"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(list, "trash:///report.pdf\t" + file + "\n");
}

TEST(prmUtilsFiles, DownloadsOverLoopback) {
    if (!kvtest::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    kvtest::TempDir temp;
    std::filesystem::create_directory(temp.File("www"));
    // 70000 bytes is more than 65536, so the content does not fit one 64 KiB buffer and its size
    // does not fit 16 bits.
    std::string content(70000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 31);
    WriteFile(temp.File("www/update.bin"), content);
    kvtest::TPythonHttpServer server(temp.File("www"));
    ASSERT_TRUE(server.Running());

    const std::string local = temp.File("update.bin");
    EXPECT_TRUE(prmInternetDownloadFile(server.BaseURL(), "update.bin", local));
    EXPECT_EQ(ReadFile(local), content);
    // The base address works with or without a closing slash.
    EXPECT_TRUE(prmInternetDownloadFile(server.BaseURL() + "/", "update.bin", temp.File("again.bin")));
    // On a 404 the call fails and the server's error page is not saved under the local name.
    EXPECT_FALSE(prmInternetDownloadFile(server.BaseURL(), "missing.bin", temp.File("missing.bin")));
    EXPECT_FALSE(std::filesystem::exists(temp.File("missing.bin")));

    Int64 size = 0;
    EXPECT_TRUE(prmInternetGetFileSize(server.BaseURL(), "update.bin", size));
    EXPECT_EQ(size, 70000);
    // The server's 404 page has a length of its own: no size.
    EXPECT_FALSE(prmInternetGetFileSize(server.BaseURL(), "missing.bin", size));
    // size still held 70000 from the call before, so this shows that a failure resets it.
    EXPECT_EQ(size, 0);
}
