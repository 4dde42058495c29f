/*
 * Checks that source-folder helpers work from any current folder and report failures as intended.
 * Expected failures are caught with EXPECT_NONFATAL_FAILURE, which passes only if the statement
 * raises exactly one non-fatal failure containing the given text. Golden files live in a temporary
 * folder, so the checkout is never written.
 */
#include "testing/kvScopedEnvironment.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// The current folder for a scope.
class ScopedCurrentFolder {
public:
    // FOld is initialised before the body changes the folder, so it holds the folder to return to.
    explicit ScopedCurrentFolder(const fs::path& Folder) : FOld(fs::current_path()) { fs::current_path(Folder); }
    ~ScopedCurrentFolder() { fs::current_path(FOld); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    fs::path FOld;
};

// The way from the source folder to a file of a temporary folder, as the
// helpers take it.
std::string FromSourceFolder(const fs::path& File) {
    // The helpers put the source folder in front of what they get, so an absolute path would not
    // work. From /a/b, /tmp/x/page.html becomes "../../tmp/x/page.html".
    return fs::relative(File, kvtest::SourceFolder).string();
}

std::string Contents(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(kvSourceFolder, DataFilesAreReadFromTheSourceFolderWhateverTheCurrentFolder) {
    EXPECT_TRUE(fs::path(kvtest::SourceFolder).is_absolute()) << kvtest::SourceFolder;
    kvtest::TempDir elsewhere;
    // Declared after elsewhere, so the old current folder is restored before the temporary one is
    // deleted.
    ScopedCurrentFolder current(elsewhere.Path());
    // The test reads its own source, a file sure to hold the test name searched for below.
    const std::string text = kvtest::ReadSourceFile("tests/kvSourceFolder_test.cpp");
    EXPECT_NE(text.find("DataFilesAreReadFromTheSourceFolderWhateverTheCurrentFolder"), std::string::npos);
    EXPECT_EQ(text, Contents(kvtest::SourcePath("tests/kvSourceFolder_test.cpp")));
}

TEST(kvSourceFolder, AMissingDataFileFailsTheTestNamingItsPath) {
    // A non-empty start value shows that the helper really returned an empty text.
    std::string text = "unchanged";
    EXPECT_NONFATAL_FAILURE(text = kvtest::ReadSourceFile("tests/no such fixture.txt"),
                            "missing test data file " + kvtest::SourcePath("tests/no such fixture.txt"));
    EXPECT_EQ(text, "");
    // A folder is no data file either.
    EXPECT_NONFATAL_FAILURE((void)kvtest::ReadSourceFile("tests"), "test data file");
}

TEST(kvSourceFolder, GoldenFilesAreComparedAndRewrittenInTheSourceFolder) {
    kvtest::TempDir dir;
    const fs::path golden = dir.Path() / "page.html";
    const std::string relative = FromSourceFolder(golden);
    {
        // Any value other than "1" means comparing, so the absent file must be reported, not
        // created.
        kvtest::ScopedEnvironment compare("KV_UPDATE_GOLDEN", "0");
        EXPECT_NONFATAL_FAILURE(kvtest::ExpectGoldenFile("<p>صفحة</p>", relative), "missing golden file");
    }
    {
        kvtest::ScopedEnvironment update("KV_UPDATE_GOLDEN", "1");
        kvtest::TempDir elsewhere;
        ScopedCurrentFolder current(elsewhere.Path());
        kvtest::ExpectGoldenFile("<p>صفحة</p>", relative);
        EXPECT_TRUE(fs::is_empty(elsewhere.Path())); // nothing written in the current folder
    }
    EXPECT_EQ(Contents(golden), "<p>صفحة</p>");
    kvtest::ScopedEnvironment compare("KV_UPDATE_GOLDEN", "");
    kvtest::ExpectGoldenFile("<p>صفحة</p>", relative);
    // The failure must name the full path, so that a reader can find the differing file.
    EXPECT_NONFATAL_FAILURE(kvtest::ExpectGoldenFile("<p>other</p>", relative),
                            "golden file " + kvtest::SourcePath(relative));
    EXPECT_EQ(Contents(golden), "<p>صفحة</p>"); // a comparison never writes
}
