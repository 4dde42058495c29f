/*
 * Runs osTrash::MoveToTrash on real files and checks what it leaves on disk: the moved file under
 * files, its record under info, and the path it returns. Each test points XDG_DATA_HOME into a
 * temp folder before the first call, so the home trash starts empty and the user's own is left
 * alone. The /dev/shm test trashes outside that folder and has to clean up by hand. The last test
 * asks gio to list the trash, as an outside check of the layout.
 */
#include "platform/os/osTrash.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

namespace {

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened gives an empty string rather than an exception, so a missing record
// shows up as a failed comparison in the test.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What gio lists of the trash ("trash:///name<TAB>original path" lines). Listing
// goes through the gvfs daemon, so it runs on a private session bus.
bool CanListWithGio() {
    // gio can be installed without the gvfs trash daemon, so the daemon is looked for as well;
    // where it lives under another path the test is skipped.
    return kvtest::HaveTool("gio") && kvtest::HaveTool("dbus-run-session") &&
           std::filesystem::exists("/usr/libexec/gvfsd-trash");
}

std::string GioTrashList() {
    int status = 0;
    const std::string list = kvtest::RunTool({"dbus-run-session", "--", "gio", "trash", "--list"}, status);
    EXPECT_EQ(status, 0);
    return list;
}

} // namespace

TEST(osTrash, MovesIntoFilesWithAnInfoRecord) {
    kvtest::TempDir temp;
    kvtest::ScopedEnvironment data("XDG_DATA_HOME", temp.File("data"));
    const std::string file = temp.File("report.pdf");
    WriteFile(file, "pdf");

    const std::string trashed = osTrash::MoveToTrash(file);
    const std::string trash = temp.File("data") + "/Trash";
    EXPECT_EQ(osTrash::HomeTrash(), trash);
    EXPECT_EQ(trashed, trash + "/files/report.pdf");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(ReadFile(trashed), "pdf");

    const std::string info = ReadFile(trash + "/info/report.pdf.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + file + "\nDeletionDate=", 0), 0u) << info;
    // The sample date only supplies the length, as the time stamp has a fixed width. The sum holds
    // because the path has nothing to escape; a time zone or an extra line would break it.
    EXPECT_EQ(info.size(), std::string("[Trash Info]\nPath=\nDeletionDate=2026-12-18T04:59:37\n").size() + file.size());
    struct stat status {};
    ASSERT_EQ(::stat(trash.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(osTrash, SecondFileOfTheSameNameGetsANumber) {
    kvtest::TempDir temp;
    kvtest::ScopedEnvironment data("XDG_DATA_HOME", temp.File("data"));
    std::filesystem::create_directory(temp.File("a"));
    std::filesystem::create_directory(temp.File("b"));
    WriteFile(temp.File("a/report.pdf"), "first");
    WriteFile(temp.File("b/report.pdf"), "second");
    WriteFile(temp.File("b/.profile"), "third");

    EXPECT_EQ(osTrash::MoveToTrash(temp.File("a/report.pdf")), osTrash::HomeTrash() + "/files/report.pdf");
    // The number goes before the extension, and the record takes the same numbered name while its
    // Path keeps the original one.
    EXPECT_EQ(osTrash::MoveToTrash(temp.File("b/report.pdf")), osTrash::HomeTrash() + "/files/report.2.pdf");
    EXPECT_EQ(osTrash::MoveToTrash(temp.File("b/.profile")), osTrash::HomeTrash() + "/files/.profile");
    EXPECT_EQ(ReadFile(osTrash::HomeTrash() + "/files/report.2.pdf"), "second");
    EXPECT_NE(ReadFile(osTrash::HomeTrash() + "/info/report.2.pdf.trashinfo").find("Path=" + temp.File("b/report.pdf")),
              std::string::npos);
}

TEST(osTrash, PathsAreEscapedAsUrls) {
    kvtest::TempDir temp;
    kvtest::ScopedEnvironment data("XDG_DATA_HOME", temp.File("data"));
    const std::string file = temp.File("تقرير 1%.txt");
    WriteFile(file, "x");
    osTrash::MoveToTrash(file);
    const std::string info = ReadFile(osTrash::HomeTrash() + "/info/تقرير 1%.txt.trashinfo");
    // Letters outside ASCII are escaped byte by byte in UTF-8: the first one is the bytes D8 AA
    // and becomes %D8%AA. The space turns into %20 and the percent sign into %25, while the slash
    // stays. The record's own file name is not escaped.
    EXPECT_NE(info.find("/%D8%AA%D9%82%D8%B1%D9%8A%D8%B1%201%25.txt\n"), std::string::npos) << info;
}

TEST(osTrash, FoldersAndRelativeNamesMoveToo) {
    kvtest::TempDir temp;
    kvtest::ScopedEnvironment data("XDG_DATA_HOME", temp.File("data"));
    std::filesystem::create_directories(temp.File("logs/old"));
    WriteFile(temp.File("logs/old/a.log"), "a");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(temp.Path());
    std::string trashed;
    // The working folder belongs to the whole process, so an exception here must not skip the line
    // that restores it. The trailing slash must not leave an empty name.
    EXPECT_NO_THROW(trashed = osTrash::MoveToTrash("logs/"));
    std::filesystem::current_path(previous);
    EXPECT_EQ(trashed, osTrash::HomeTrash() + "/files/logs");
    EXPECT_EQ(ReadFile(trashed + "/old/a.log"), "a");
    EXPECT_FALSE(std::filesystem::exists(temp.File("logs")));
}

TEST(osTrash, MissingFileRaisesAndLeavesNoRecord) {
    kvtest::TempDir temp;
    kvtest::ScopedEnvironment data("XDG_DATA_HOME", temp.File("data"));
    EXPECT_THROW(osTrash::MoveToTrash(temp.File("missing.txt")), EOSError);
    EXPECT_FALSE(std::filesystem::exists(osTrash::HomeTrash() + "/info/missing.txt.trashinfo"));
}

TEST(osTrash, FileOnAnotherFileSystemGoesToItsOwnTrash) {
    kvtest::TempDir temp;
    kvtest::ScopedEnvironment data("XDG_DATA_HOME", temp.File("data"));
    struct stat home {}, shm {};
    // A rename cannot cross file systems, so the case needs /dev/shm on a device other than the
    // temp folder's.
    if (::stat(temp.Path().c_str(), &home) != 0 || ::stat("/dev/shm", &shm) != 0 || home.st_dev == shm.st_dev ||
        ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no writable second file system at /dev/shm";
    const std::string name = "osTrash-" + std::to_string(::getpid()) + ".txt";
    const std::string file = "/dev/shm/" + name;
    WriteFile(file, "x");
    const std::string trashed = osTrash::MoveToTrash(file);
    const std::string trash = "/dev/shm/.Trash-" + std::to_string(::getuid());
    EXPECT_EQ(trashed, trash + "/files/" + name);
    const std::string info = ReadFile(trash + "/info/" + name + ".trashinfo");
    EXPECT_NE(info.find("\nPath=" + name + "\n"), std::string::npos) << info; // relative to its top folder
    std::filesystem::remove(trashed);
    std::filesystem::remove(trash + "/info/" + name + ".trashinfo");
    std::error_code error; // the trash folders go only when nothing else is in them
    // Inner folders come first, because remove takes a folder only when it is empty; with the
    // error code a folder still in use does not throw.
    for (const std::string& folder : {trash + "/files", trash + "/info", trash})
        std::filesystem::remove(folder, error);
}

TEST(osTrash, GioListsWhatWasTrashed) {
    if (!CanListWithGio()) GTEST_SKIP() << "gio, dbus-run-session or gvfs missing";
    kvtest::TempDir temp;
    kvtest::ScopedEnvironment data("XDG_DATA_HOME", temp.File("data"));
    const std::string first = temp.File("report.pdf");
    const std::string second = temp.File("b report.pdf");
    WriteFile(first, "1");
    WriteFile(second, "2");
    osTrash::MoveToTrash(first);
    osTrash::MoveToTrash(second);

    const std::string list = GioTrashList();
    EXPECT_NE(list.find("trash:///report.pdf\t" + first + "\n"), std::string::npos) << list;
    // Only the original path is checked here, so the test does not depend on how gio writes the
    // space in the trash name.
    EXPECT_NE(list.find("\t" + second + "\n"), std::string::npos) << list;
}
