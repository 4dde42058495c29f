// The desktop's file types: suffixes and types of the MIME database, the
// icons of the icon theme, and desktop entries in temporary XDG folders.
#include "platform/toolkit/tkFileTypes.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(tkFileTypes, SuffixesAreLowerCaseWithTheirDotAndNameTheirTypes) {
    const std::vector<std::string> suffixes = tkFileTypes::Suffixes();
    // Order is asserted first because adjacent_find sees only neighbouring duplicates and
    // binary_search needs a sorted range.
    ASSERT_TRUE(std::is_sorted(suffixes.begin(), suffixes.end()));
    EXPECT_TRUE(std::adjacent_find(suffixes.begin(), suffixes.end()) == suffixes.end());
    EXPECT_TRUE(std::binary_search(suffixes.begin(), suffixes.end(), ".pdf"));
    for (const std::string& suffix : suffixes) {
        ASSERT_EQ(suffix.front(), '.');
        ASSERT_EQ(suffix.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << suffix;
    }
    // The lookup ignores case and takes a suffix without its dot, as .PDF and txt show. An unknown
    // suffix, an empty one and a lone dot give an empty type.
    const struct {
        const char* Suffix;
        const char* Type;
    } cases[] = {{".pdf", "application/pdf"},
                 {".PDF", "application/pdf"},
                 {"txt", "text/plain"},
                 {".nosuchext", ""},
                 {"", ""},
                 {".", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suffix);
        EXPECT_EQ(tkFileTypes::MimeTypeOfSuffix(c.Suffix), c.Type);
    }
}

TEST(tkFileTypes, AnExistingFileIsTypedByItsContent) {
    tkForms::EnsureApplication();
    const kvtest::TempDir dir;
    // The name has no suffix, so only the leading %PDF can lead to application/pdf. The temporary
    // stream closes at the end of the statement, so the bytes are written before the lookup.
    std::ofstream(dir.File("تقرير")) << "%PDF-1.4\n";
    EXPECT_EQ(tkFileTypes::MimeTypeOfFile(dir.File("تقرير")), "application/pdf");
    EXPECT_EQ(tkFileTypes::MimeTypeOfFile(dir.Path().string()), "inode/directory");
    // A missing file has no type, even though its suffix alone would name one.
    EXPECT_EQ(tkFileTypes::MimeTypeOfFile(dir.File("missing.pdf")), "");
    EXPECT_FALSE(tkFileTypes::GenericFileIcon().isNull()) << "the theme's or the style's";
    EXPECT_FALSE(tkFileTypes::FolderIcon().isNull());
    EXPECT_TRUE(tkFileTypes::TypeIcon("").isNull());
    EXPECT_TRUE(tkFileTypes::TypeIcon("application/x-no-such-type").isNull());
}

TEST(tkFileTypes, DesktopEntriesAreFoundOnlyUnderTheApplicationsFolders) {
    const kvtest::TempDir dir;
    // Both variables are redirected so that entries installed on the machine cannot match. No step
    // here creates the "system" folder, so the search also has to pass over a missing one.
    const kvtest::ScopedEnvironment data("XDG_DATA_HOME", dir.File("data"));
    const kvtest::ScopedEnvironment dirs("XDG_DATA_DIRS", dir.File("system") + ":" + dir.File("other"));
    const std::string applications = dir.File("data/applications/");
    std::filesystem::create_directories(applications + "velqor");
    std::filesystem::create_directories(dir.File("other/applications"));
    std::ofstream(applications + "velqor-editor.desktop") << "[Desktop Entry]\nExec=editor %F\n";
    std::ofstream(applications + "velqor/viewer.desktop") << "[Desktop Entry]\nExec=viewer --view\n";
    // The Exec of the Print action stands first, so the reader must pick the one under [Desktop
    // Entry]. It must also accept spaces round the equals sign, drop the carriage return and undo
    // the escapes: tool\sname \\x reads as tool name \x.
    std::ofstream(dir.File("other/applications/system-tool.desktop"))
        << "# a comment\n[Desktop Action Print]\nExec=tool --print\n[Desktop Entry]\nName=أداة\nExec = tool\\sname "
           "\\\\x\r\n";
    // This entry lies exactly where ../../outside.desktop leads from data/applications, so an
    // empty answer means the ID was refused and not that the file was missing.
    std::ofstream(dir.File("outside.desktop")) << "[Desktop Entry]\nExec=/bin/false\n";
    // A dash in an ID may stand for a subfolder: velqor-viewer.desktop is found as
    // velqor/viewer.desktop, while velqor-editor.desktop matches a file of that very name. An ID
    // written with the slash is refused.
    const struct {
        const char* ID;
        std::string File;
        const char* Exec;
    } cases[] = {
        {"velqor-editor.desktop", applications + "velqor-editor.desktop", "editor %F"},
        {"velqor-viewer.desktop", applications + "velqor/viewer.desktop", "viewer --view"},
        {"system-tool.desktop", dir.File("other/applications/system-tool.desktop"), "tool name \\x"},
        {"../../outside.desktop", "", ""},
        {"velqor/viewer.desktop", "", ""},
        {"", "", ""},
        {"missing.desktop", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ID);
        const std::string file = tkFileTypes::DesktopEntryFile(c.ID);
        EXPECT_EQ(file, c.File);
        // For an ID that was not found, the empty path goes on to DesktopEntryExec, which must
        // answer with an empty string as well.
        EXPECT_EQ(tkFileTypes::DesktopEntryExec(file), c.Exec);
    }
    EXPECT_EQ(tkFileTypes::DefaultApplication(""), "");
}

} // namespace
