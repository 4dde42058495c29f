/*
 * Exercises path, file, listing and URL helpers against a real folder tree on disk and pins the
 * exact result for each input, so these expectations act as the helpers' contract. The fixture
 * builds the tree before each test, with links that lead both inside and outside root, and R()
 * turns a name below root into the string the helpers take. Many tests walk a table of rows, with
 * SCOPED_TRACE telling which row failed. Tests that need another current folder, time zone, number
 * format or PATH change that process-wide state through scoped objects, so where these are
 * declared decides which checks see the change.
 */
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvScopedFormatSettings.h"
#include "testing/kvScopedTimeZone.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace kvUtils;
namespace fs = std::filesystem;

namespace {

// Creates the file or empties an existing one. The stream is a temporary that closes at the end of
// the statement, so the content can be read back as soon as this returns.
void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A file that can't be opened reads as an empty string, so a missing file and an empty one look
// alike here.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs the test from another current folder and returns to the old one.
class ScopedCurrentFolder {
public:
    // The old folder is read in the initializer, before the body changes it; the other way round
    // the destructor would have nothing to go back to.
    explicit ScopedCurrentFolder(const fs::path& folder) : FOld(fs::current_path()) { fs::current_path(folder); }
    ~ScopedCurrentFolder() { fs::current_path(FOld); }

private:
    fs::path FOld;
};

// Every test gets a fresh folder tree (used by IsPathInside and the listings):
//   root/a.txt, root/b.txt, root/c.log, root/.hidden.txt, root/sub/inner.txt,
//   root/out -> outside, root/up -> .., root/self -> sub; outside/secret.txt
class kvUtilsPaths : public ::testing::Test {
protected:
    void SetUp() override {
        Root = Temp.Path() / "root";
        Outside = Temp.Path() / "outside";
        // The folders have to exist before the files, because opening a stream for writing doesn't
        // create them. The sizes of a.txt, b.txt and c.log are 1, 2 and 3 bytes, which lets a size
        // check tell which entry was matched.
        fs::create_directories(Root / "sub");
        fs::create_directories(Outside);
        WriteFile(Root / "a.txt", "a");
        WriteFile(Root / "b.txt", "bb");
        WriteFile(Root / "c.log", "ccc");
        WriteFile(Root / ".hidden.txt", "");
        WriteFile(Root / "sub" / "inner.txt", "inner");
        WriteFile(Outside / "secret.txt", "secret");
        fs::create_directory_symlink(Outside, Root / "out");
        // A relative link target is resolved from the folder that holds the link, so root/up leads
        // to the parent of root, and root/up/outside reaches the outside folder.
        fs::create_directory_symlink("..", Root / "up");
        fs::create_directory_symlink("sub", Root / "self");
    }

    // An empty rest is handled apart because joining an empty path would append a slash to root.
    // Backslashes in rest are ordinary characters to fs::path here, so they reach the tested
    // helper unchanged.
    std::string R(const std::string& rest = {}) const { return rest.empty() ? Root.string() : (Root / rest).string(); }

    kvtest::TempDir Temp;
    fs::path Root, Outside;
};

// Starts from a new list on each call, so the result holds just the entries of this one listing,
// in the order they were added.
std::vector<std::string> Listed(std::string_view path, std::string_view mask, TEnumFilesOptions options) {
    TStringList list;
    EnumFiles(list, path, mask, options);
    return list.ToStringArray();
}

} // namespace

// --- delimiters ---------------------------------------------------------------------------------------------------

TEST_F(kvUtilsPaths, DelimitersAreAddedAndRemoved) {
    // An empty path stays empty unless the flag asks for a delimiter; otherwise "" would turn into
    // "/", which is the root folder.
    EXPECT_EQ(IncludePathDelimiter(""), "");
    EXPECT_EQ(IncludePathDelimiter("", true), "/");
    EXPECT_EQ(IncludePathDelimiter("a"), "a/");
    EXPECT_EQ(IncludePathDelimiter("a/"), "a/");
    EXPECT_EQ(IncludePathDelimiter("a\\"), "a\\");
    EXPECT_EQ(ExcludePathDelimiter("a/"), "a");
    EXPECT_EQ(ExcludePathDelimiter("a\\"), "a");
    // One delimiter is removed per call, not the whole run: "a//" becomes "a/".
    EXPECT_EQ(ExcludePathDelimiter("a//"), "a/");
    EXPECT_EQ(ExcludePathDelimiter(""), "");
    // Unlike IncludePathDelimiter, the URL form adds the slash to an empty string without being
    // asked.
    EXPECT_EQ(IncludeURLDelimiter(""), "/");
    EXPECT_EQ(IncludeURLDelimiter("x"), "x/");
    EXPECT_EQ(IncludeURLDelimiter("x/"), "x/");
    EXPECT_EQ(CorrectPath("a\\b/c\\"), "a/b/c/");
    // Backslashes are replaced one for one, so the leading pair stays a pair and is not merged
    // into one slash.
    EXPECT_EQ(ToUnixPathDelimiter("\\\\srv\\x"), "//srv/x");

    EXPECT_TRUE(StartsDelimiter("/a"));
    EXPECT_TRUE(StartsDelimiter("\\a"));
    EXPECT_FALSE(StartsDelimiter("a/"));
    EXPECT_TRUE(EndsDelimiter("a\\"));
    EXPECT_FALSE(EndsDelimiter(""));
    EXPECT_TRUE(IsURLDelimiter("/"));
    EXPECT_TRUE(IsURLDelimiter("\\"));
    EXPECT_FALSE(IsURLDelimiter("//"));

    EXPECT_EQ(AddStartDelimiter("", '#'), "");
    EXPECT_EQ(AddStartDelimiter("", '#', true), "#");
    EXPECT_EQ(AddStartDelimiter("#a", '#'), "#a");
    EXPECT_EQ(AddStartDelimiter("a", '#'), "#a");
    EXPECT_EQ(AddEndDelimiter("a", '#'), "a#");
    EXPECT_EQ(AddEndDelimiter("", '#', true), "#");
    EXPECT_EQ(RemoveStartDelimiter("##a", '#'), "#a");
    EXPECT_EQ(RemoveEndDelimiter("a#", '#'), "a");
    EXPECT_EQ(RemoveEndDelimiter("a", '#'), "a");
    EXPECT_EQ(AddStartURL("x"), "/x");
    EXPECT_EQ(AddEndURL("x"), "x/");
    EXPECT_EQ(AddEndURL("", true), "/");
    EXPECT_EQ(RemoveStartURL("\\x"), "x");
    EXPECT_EQ(RemoveEndURL("x/"), "x");
    EXPECT_EQ(RemoveEndURL("x"), "x");
}

// --- splitting ---------------------------------------------------------------------------------------------------

TEST_F(kvUtilsPaths, SplitPathCutsAfterTheCountedDelimiter) {
    // A positive Count puts that many components on the left, a negative one puts that many on the
    // right, and zero leaves it all on the left. A delimiter at the very start or end doesn't make
    // a component of its own: "/a/b" with 1 gives "/a/" and "b", and "a/b/" with -1 gives "a/" and
    // "b/". A Count beyond the number of components moves the whole string to one side. Left and
    // right joined give the input again, as the delimiter stays with the left part.
    struct Case {
        const char* S;
        int32_t Count;
        const char* Left;
        const char* Right;
    } cases[] = {
        {"a/b/c", 1, "a/", "b/c"}, {"a/b/c", -1, "a/b/", "c"},  {"/a/b", 1, "/a/", "b"},    {"a/b/c", -3, "", "a/b/c"},
        {"a/b/c", 5, "a/b/c", ""}, {"a/b/c", 2, "a/b/", "c"},   {"a/b/c", -2, "a/", "b/c"}, {"abc", 1, "abc", ""},
        {"abc", -1, "", "abc"},    {"a\\b/c", 2, "a\\b/", "c"}, {"a/b/", -1, "a/", "b/"},   {"a/b/c", 0, "a/b/c", ""},
        {"", 1, "", ""},           {"/", 1, "/", ""},           {"/", -1, "", "/"},         {"ä/ö/ü", -1, "ä/ö/", "ü"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.S) + " " + std::to_string(c.Count));
        std::string left, right;
        SplitPath(c.S, left, right, c.Count);
        EXPECT_EQ(left, c.Left);
        EXPECT_EQ(right, c.Right);
        // The overloads that return the left part have to agree with the one that fills both, for
        // the same Count.
        EXPECT_EQ(SplitPath(c.S, right, c.Count), c.Left);
        EXPECT_EQ(right, c.Right);
        EXPECT_EQ(TruncPath(c.S, c.Count), c.Left);
        EXPECT_EQ(SplitPath(c.S, c.Count), c.Left);
    }
    // Any set of delimiter characters.
    std::string left, right;
    // The first character from the set is the "=" after "k1", so the cut falls there and the later
    // ";" stays in the right part.
    SplitStr("k1=v;k2=v", 1, TCharSet{U';', U'='}, left, right);
    EXPECT_EQ(left, "k1=");
    EXPECT_EQ(right, "v;k2=v");
}

TEST_F(kvUtilsPaths, SubPathPicksAComponent) {
    EXPECT_EQ(SubPath("a/b\\c", 0), "a");
    EXPECT_EQ(SubPath("a/b\\c", 1), "b");
    EXPECT_EQ(SubPath("a/b\\c", -1), "c");
    EXPECT_EQ(SubPath("a/b\\c", 5), "");
    // A leading delimiter does count here, unlike in SplitPath: component 0 of "/a/b" is the empty
    // text before the first slash. An index out of range also gives an empty string.
    EXPECT_EQ(SubPath("/a/b", 0), "");
}

// --- expanding -----------------------------------------------------------------------------------------------------

TEST_F(kvUtilsPaths, ExpandFileGivesFullLinuxPaths) {
    kvtest::TempDir temp;
    // The system reports the current folder with links resolved, so the expected strings need the
    // canonical form; they would differ if the temp folder was reached through a link.
    const std::string cwd = fs::canonical(temp.Path()).string();
    // Declared after temp, so it is destroyed first and the process leaves the folder before temp
    // goes away.
    ScopedCurrentFolder inTemp(cwd);
    struct Case {
        const char* S;
        std::string Expected;
    } cases[] = {
        {"/a/b/../c", "/a/c"},
        {"\\a\\.\\b\\", "/a/b/"},
        {"/a//b/", "/a/b/"},
        {"/..", "/"},
        {"x/y", cwd + "/x/y"},
        {"x\\..\\..\\y", fs::path(cwd).parent_path().string() + "/y"},
        {".", cwd},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.S);
        // The ".." parts are folded after the current folder is put in front, so "x\..\..\y" ends
        // up beside that folder. At "/" a further ".." has no effect, and a trailing delimiter is
        // kept.
        EXPECT_EQ(ExpandFile(c.S), c.Expected);
    }
}

TEST_F(kvUtilsPaths, ExpandToPathResolvesAgainstRootAndPath) {
    // A relative name is joined as Root, Path, FileName and then folded. Root is a starting point
    // and not a limit: "..\..\f.txt" from "/r/p" climbs to "/f.txt". Callers who need a limit have
    // to ask IsPathInside as well.
    struct Case {
        const char* FileName;
        const char* Path;
        const char* Root;
        const char* Expected;
    } cases[] = {
        {"", "p", "/r", ""},
        {"f.txt", "p", "/r", "/r/p/f.txt"},
        {"f.txt", "p\\q\\", "/r/", "/r/p/q/f.txt"},
        {"f.txt", "", "/r", "/r/f.txt"},
        {"../f.txt", "p", "/r", "/r/f.txt"},
        {"..\\..\\f.txt", "p", "/r", "/f.txt"},
        {"a/../../../x", "p", "/r", "/x"},
        // "./" keeps the rest as written.
        {"./x/../y", "p", "/r", "/r/p/x/../y"},
        {".\\y", "", "/r", "/r/y"},
        // Absolute names stand alone; there are no drives.
        {"/abs/f", "p", "/r", "/abs/f"},
        {"\\abs\\f", "p", "/r", "/abs/f"},
        {"\\\\srv\\share", "p", "/r", "//srv/share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.FileName);
        EXPECT_EQ(ExpandToPath(c.FileName, c.Path, c.Root), c.Expected);
    }
}

TEST_F(kvUtilsPaths, IsPathInsideRefusesEveryWayOut) {
    // The answer depends on where a path really leads, after links and ".." are resolved, not on
    // its text. So "self/inner.txt" is inside, while "out/secret.txt" is not although it begins
    // with root. A path needn't exist to be judged, and root doesn't count as being inside itself.
    // A name such as root + "2/x" shows that a match of the leading text must end at a delimiter.
    struct Case {
        std::string Path;
        bool Inside;
    } cases[] = {
        {R("a.txt"), true},
        {R("sub/inner.txt"), true},
        {R("sub/../sub/inner.txt"), true},
        {R("sub\\inner.txt"), true},
        {R("self/inner.txt"), true},      // a link that stays inside
        {R("new/folder/file.txt"), true}, // not there yet
        {R("sub"), true},
        {R(), false}, // the root itself
        {R() + "/", false},
        {R() + "/.", false},
        {R("sub/.."), false},
        {R("../outside/secret.txt"), false},
        {R("sub/../../outside"), false},
        {R("new/../../outside/x"), false}, // climbs out through a missing folder
        {R("out/secret.txt"), false},      // a link to a folder outside
        {R("out"), false},
        {R("up/outside/secret.txt"), false},
        {R("sub/inner.txt/../../.."), false},
        {"/etc/passwd", false},
        {Root.parent_path().string(), false},
        {R() + "2/x", false}, // a sibling whose name starts like the root
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(IsPathInside(c.Path, R()), c.Inside);
    }
    // The root may be given with a trailing delimiter, "\" delimiters, or as a link.
    EXPECT_TRUE(IsPathInside(R("a.txt"), R() + "/"));
    EXPECT_TRUE(IsPathInside(R("a.txt"), ToUnixPathDelimiter(R()) + "\\"));
    EXPECT_TRUE(IsPathInside(R("out/secret.txt"), R("out")));
    // Root is resolved like the path, so a file named by its real location counts as inside when
    // root is given as a link to that folder.
    EXPECT_TRUE(IsPathInside((Outside / "secret.txt").string(), R("out")));
    // An empty root contains nothing; it doesn't stand for the current folder, which has to be
    // written as ".".
    EXPECT_FALSE(IsPathInside(R("a.txt"), ""));
    // Relative paths are taken from the current folder.
    ScopedCurrentFolder inRoot(Root);
    EXPECT_TRUE(IsPathInside("sub/inner.txt", R()));
    EXPECT_FALSE(IsPathInside("../outside/secret.txt", R()));
    EXPECT_TRUE(IsPathInside("a.txt", "."));
    EXPECT_FALSE(IsPathInside("out/secret.txt", "."));
}

// --- file facts
// -------------------------------------------------------------------------------------------------------

TEST_F(kvUtilsPaths, FileFactsOfTheFirstMatchingEntry) {
    EXPECT_EQ(GetSizeOfFile(R("b.txt")), 2);
    EXPECT_EQ(GetSizeOfFile(R("*.log")), 3);
    // "?" stands for exactly one character, so .hidden.txt is left out and the choice is between
    // a.txt and b.txt.
    EXPECT_EQ(GetSizeOfFile(R("?.txt")), 1); // a.txt comes first
    EXPECT_EQ(GetSizeOfFile(R("sub\\inner.txt")), 5);
    // A missing file gives -1, which keeps it apart from an empty file of size 0. GetFileInfo
    // reports size 0 for a missing file, so there Exists has to be checked.
    EXPECT_EQ(GetSizeOfFile(R("missing.txt")), -1);
    EXPECT_EQ(GetSizeOfFile(R("*.none")), -1);
    EXPECT_EQ(GetSizeOfFile(R("missing/*.txt")), -1);

    TFileInfo info;
    EXPECT_FALSE(GetFileInfo(R("missing.txt"), info));
    EXPECT_FALSE(info.Exists);
    EXPECT_EQ(info.Size, 0);
    EXPECT_EQ(static_cast<double>(info.TimeStamp), 0.0);

    // The time stamp is the last write in local time.
    kvtest::ScopedTimeZone zone(kvtest::kCentralEuropeanZone);
    // sys_days counts in UTC, so this is 10:20:30 UTC. In May the zone is two hours ahead, which
    // gives the 12:20:30 expected below.
    const auto written = std::chrono::sys_days{std::chrono::year{2024} / 5 / 6} + std::chrono::hours{10} +
                         std::chrono::minutes{20} + std::chrono::seconds{30};
    // The first entry is the access time and the second the last write. The 250 milliseconds are
    // set on the write time alone, so reading the wrong one would show up in the comparison.
    const timespec times[2] = {{std::chrono::system_clock::to_time_t(written), 0},
                               {std::chrono::system_clock::to_time_t(written), 250000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, R("c.log").c_str(), times, 0), 0);
    info = GetFileInfo(R("c.log"));
    EXPECT_TRUE(info.Exists);
    EXPECT_EQ(info.Size, 3);
    EXPECT_TRUE(rtl::SameDateTime(info.TimeStamp, rtl::EncodeDateTime(2024, 5, 6, 12, 20, 30, 250)));
    EXPECT_TRUE(GetFileInfo(R("sub"), info));
}

TEST_F(kvUtilsPaths, FileSizeToStrUsesBinaryUnits) {
    // The unit is chosen from the size before rounding: 1048575 is still below 1 MB, is divided by
    // 1024 to 1023.999 and rounds to "1024 KB". Up to two decimals are shown, without trailing
    // zeros: 1100 / 1024 = 1.074 gives "1.07". TB is the largest unit, so 1536 TB is not carried
    // further.
    struct Case {
        int64_t Size;
        const char* Expected;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "1.5 KB"},
        {1100, "1.07 KB"},
        {1048575, "1024 KB"},
        {1048576, "1 MB"},
        {int64_t{5} << 30, "5 GB"},
        {int64_t{3} << 40, "3 TB"},
        {int64_t{1536} << 40, "1536 TB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(FileSizeToStr(c.Size), c.Expected);
    }
    // The process's decimal separator.
    TFormatSettings comma = rtl::FormatSettings();
    // The settings are a copy of the current ones, so the decimal separator is the one thing that
    // differs.
    comma.DecimalSeparator = ",";
    const kvtest::ScopedFormatSettings settings(comma);
    EXPECT_EQ(FileSizeToStr(1536), "1,5 KB");
}

TEST_F(kvUtilsPaths, FileNameChecks) {
    // The two checks are independent: "con.txt" is a valid name and also a reserved one. Reserved
    // names are compared without regard to case, using the part before the first dot, so
    // "lpt9.log.txt" matches as "lpt9". That part has to match in full, which leaves "CONSOLE" and
    // "com10" free.
    struct Case {
        const char* Name;
        bool Valid;
        bool Reserved;
    } cases[] = {
        {"report.pdf", true, false}, {"a:b", false, false},      {"", false, false},           {".", false, false},
        {"..", false, false},        {"..x", true, false},       {"a/b", false, false},        {"a\\b", false, false},
        {"a\tb", false, false},      {"q?.txt", false, false},   {"\"x\"", false, false},      {"con.txt", true, true},
        {"COM1", true, true},        {"CONSOLE", true, false},   {"lpt9.log.txt", true, true}, {"com10", true, false},
        {"nul", true, true},         {"تقرير.txt", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IsValidFileName(c.Name), c.Valid);
        EXPECT_EQ(IsReservedFileName(c.Name), c.Reserved);
    }
}

// --- listings
// ------------------------------------------------------------------------------------------------------------

TEST_F(kvUtilsPaths, EnumFilesListsMatchingEntriesInNameOrder) {
    using V = std::vector<std::string>;
    // Names that start with a dot are listed like others, and come first because "." sorts before
    // the letters.
    EXPECT_EQ(Listed(R(), "*.txt", {efFile}), (V{".hidden.txt", "a.txt", "b.txt"}));
    EXPECT_EQ(Listed(R(), "*.*", {efFile}), (V{".hidden.txt", "a.txt", "b.txt", "c.log"}));
    // Links to folders are listed as directories, while the entries "." and ".." are left out.
    EXPECT_EQ(Listed(R(), "*", {efDirectory}), (V{"out", "self", "sub", "up"}));
    EXPECT_EQ(Listed(R() + "\\", "?.log", {efFile, efFullPath}), (V{R() + "/c.log"}));
    // The mask may itself name a subfolder, and the full path then includes it.
    EXPECT_EQ(Listed(R(), "sub/*", {efFile, efFullPath}), (V{R() + "/sub/inner.txt"}));
    EXPECT_EQ(Listed(R(), "*.TXT", {efFile}), V{});
    EXPECT_EQ(Listed(R("missing"), "*", {efFile, efDirectory}), V{});
    EXPECT_EQ(Listed(R(), "", {efFile}), V{});

    std::vector<std::pair<int32_t, std::string>> seen;
    // The callback decides after each entry whether to go on. Index 0 sets resume to true and
    // index 1 to false, so b.txt is not visited. The returned count of 2 includes the entry that
    // stopped the run.
    auto firstTwo = [&seen](TObject*, const std::string& name, int32_t index, bool isDirectory, bool& resume) {
        EXPECT_FALSE(isDirectory);
        seen.emplace_back(index, name);
        resume = index < 1;
    };
    EXPECT_EQ(EnumFiles(firstTwo, nullptr, R(), "*.txt", {efFile}), 2);
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, std::string>>{{0, ".hidden.txt"}, {1, "a.txt"}}));
}

TEST_F(kvUtilsPaths, DeleteFilesAndFirstFile) {
    EXPECT_EQ(FirstFile(R(), "*.txt"), R() + "/.hidden.txt");
    EXPECT_EQ(FirstFile(R(), "*.none"), "");
    EXPECT_EQ(FirstFile(R("missing"), "*"), "");

    // The three files are .hidden.txt, a.txt and b.txt. Deleting stays in the given folder:
    // inner.txt in sub and secret.txt behind the link also match the mask but must survive.
    EXPECT_EQ(DeleteFiles(R(), "*.txt"), 3);
    EXPECT_FALSE(fs::exists(Root / "a.txt"));
    EXPECT_TRUE(fs::exists(Root / "c.log"));
    EXPECT_TRUE(fs::exists(Root / "sub" / "inner.txt"));
    EXPECT_TRUE(fs::exists(Outside / "secret.txt"));
    EXPECT_EQ(DeleteFiles(R(), "*.txt"), 0);
    EXPECT_EQ(DeleteFiles(R("missing"), "*"), 0);
}

// --- whole files
// -----------------------------------------------------------------------------------------------------------

TEST_F(kvUtilsPaths, WholeFileReadsAndWrites) {
    kvtest::TempDir temp;
    const std::string file = temp.File("data.bin");
    // Zero bytes, a CR LF pair, 0x1A and bytes above 0x7F show that the content is neither
    // translated nor cut short at a special value.
    const TBytes bytes{0x00, 0xFF, 0x0D, 0x0A, 0x1A, 0x80, 0x00};
    SaveFileBytes(bytes, file);
    EXPECT_EQ(LoadFileBytes(file), bytes);
    // The length argument wins over the literal, so one byte is written, and nothing of the seven
    // earlier bytes may remain.
    SaveFileBytes("ab", 1, file); // empties the file first
    EXPECT_EQ(ReadFile(file), "a");
    SaveFileBytes(TBytes{}, file);
    EXPECT_EQ(LoadFileBytes(file), TBytes{});

    const std::string text = "سلام\r\nwörld\n";
    SaveFileUTF8String(file, text);
    // Equality with the raw file content shows that no byte order mark is written and that line
    // ends are kept.
    EXPECT_EQ(ReadFile(file), text);
    EXPECT_EQ(LoadFileString(file), text);

    // Both delimiters are accepted on input.
    fs::create_directory(temp.Path() / "sub");
    SaveFileUTF8String(temp.Path().string() + "\\sub\\x.txt", "x");
    EXPECT_EQ(ReadFile(temp.Path() / "sub" / "x.txt"), "x");
    EXPECT_EQ(LoadFileString(temp.Path().string() + "\\sub\\x.txt"), "x");

    // LoadFileBytes gives empty bytes for a missing file or a folder, so its callers can't tell
    // these from an empty file. LoadFileString throws for a missing file.
    EXPECT_EQ(LoadFileBytes(temp.File("missing")), TBytes{});
    EXPECT_EQ(LoadFileBytes(temp.Path().string()), TBytes{});
    EXPECT_THROW(LoadFileString(temp.File("missing")), EFOpenError);
    // Missing parent folders are not created; saving fails with an exception.
    EXPECT_THROW(SaveFileBytes(bytes, temp.File("no/such/folder")), EFCreateError);
    EXPECT_THROW(SaveFileUTF8String(temp.File("no/such/folder"), "x"), EFCreateError);
}

TEST_F(kvUtilsPaths, LoadFileStringSkipsTheByteOrderMark) {
    kvtest::TempDir temp;
    // One byte order mark is skipped at the start, so a second one stays as text. The "A" stands
    // in a literal of its own because a hex escape takes in every hex digit that follows, and
    // "\xBFA" would be read as one value.
    struct Case {
        std::string Content;
        std::string Expected;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "A",
         "A"},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF"},
        {"", ""},
        {"plain", "plain"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"}, // not UTF-8: U+FFFD
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        WriteFile(temp.File("t.txt"), c.Content);
        EXPECT_EQ(LoadFileString(temp.File("t.txt")), c.Expected);
    }
}

// --- other
// ---------------------------------------------------------------------------------------------------------------------

TEST_F(kvUtilsPaths, OpenURLPassesTheURLAsOneArgument) {
    kvtest::TempDir temp;
    const fs::path output = temp.Path() / "args.txt";
    const fs::path handler = temp.Path() / "xdg-open";
    WriteFile(handler, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + output.string() + ".part\"\nmv \"" +
                           output.string() + ".part\" \"" + output.string() + "\"\n");
    fs::permissions(handler, fs::perms::owner_all);

    const char* oldPath = std::getenv("PATH");
    // The temp folder goes first in PATH so that this handler is found ahead of an installed
    // xdg-open; the old entries stay because the script needs mv.
    kvtest::ScopedEnvironment path("PATH", temp.Path().string() + ":" + (oldPath ? oldPath : ""));
    // The space, quotes, "$(...)" and backquotes would be split or run if a shell parsed the URL.
    // Passed as one argument, they arrive unchanged.
    const std::string url = "https://example.test/a b?x=1&y=$(touch pwned);'\"`id`";
    OpenURL(url);
    path.Restore();

    // The handler runs as a separate process and may finish after OpenURL returns, so the wait
    // goes on for up to 500 * 10 ms, about five seconds. If the file doesn't appear, ReadFile
    // gives an empty string and the comparison fails.
    for (int i = 0; i < 500 && !fs::exists(output); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(output), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(temp.Path() / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(kvUtilsPaths, IPToBytesReadsDottedAddresses) {
    EXPECT_EQ(IPToBytes("10.0.0.1"), (TBytes{10, 0, 0, 1}));
    EXPECT_EQ(IPToBytes("192.168.255.254"), (TBytes{192, 168, 255, 254}));
    // A number above 255 is not refused: 256 comes out as 0.
    EXPECT_EQ(IPToBytes("256.1.1.1"), (TBytes{0, 1, 1, 1}));
    // A wrong number of parts is reported as a plain Exception with a fixed message. EConvertError
    // is caught ahead of the general handler so that it counts as a failure instead of passing as
    // an Exception.
    for (const char* bad : {"10.0.1", "10.0.0.1.5", "", "10"}) {
        SCOPED_TRACE(bad);
        try {
            IPToBytes(bad);
            FAIL() << "no exception";
        } catch (const EConvertError&) {
            FAIL() << "wrong exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Invalid IPv4 address format");
        }
    }
    // With four parts in place, a part that isn't a number raises EConvertError, and the empty
    // part in "10..0.1" is treated the same way.
    EXPECT_THROW(IPToBytes("10.0.x.1"), EConvertError);
    EXPECT_THROW(IPToBytes("10..0.1"), EConvertError);
}
