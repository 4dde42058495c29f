// The file-type icons and open commands of the desktop: the extension cache,
// the system image list, the enumeration of the MIME database's suffixes (on
// a worker thread, as the archives screens run it) and the default program of
// a type, found through a stub desktop entry in temporary XDG folders.
#include "modules/documents/vqrUtils.h"

#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkFileTypes.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedEnvironment.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class TvqrUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    void TearDown() override { vqrUtils::ExtHashItems().Clear(); }
};

// The lines logged since vFrom.
std::string LoggedSince(size_t vFrom) {
    std::string text;
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    for (size_t i = vFrom; i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}

TEST_F(TvqrUtilsTest, TheCacheFindsAnExtensionWhateverItsCase) {
    TExtHashItems& cache = vqrUtils::ExtHashItems();
    (void)TExtHashItem::Create(".pdf", 7);
    (void)TExtHashItem::Create(".DOCX", 9);
    const struct {
        const char* Key;
        Integer Index;
    } cases[] = {
        {".pdf", 7}, {".PDF", 7}, {".Pdf", 7}, {".docx", 9}, {".DOCX", 9}, {".nosuchext", -1}, {"pdf", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(cache.GetExtIconIndex(c.Key), c.Index);
        EXPECT_EQ(cache.Find(c.Key) != nullptr, c.Index != -1);
    }
    EXPECT_EQ(cache.Find(".PDF")->Ext(), ".pdf") << "the entry keeps its spelling";
    EXPECT_EQ(cache.GetFileIconIndex("/srv/أرشيف/تقرير.العام.PDF"), 7);
    EXPECT_EQ(cache.GetFileIconIndex("/srv/reports.d/README"), -1) << "a dot of the folder is no extension";
    EXPECT_EQ(cache.GetExtIcon(".nosuchext"), nullptr);
    EXPECT_EQ(cache.GetFileIcon("notes.nosuchext"), nullptr);
    EXPECT_EQ(cache.Size(), 1023u);
}

TEST_F(TvqrUtilsTest, FileExtensionsKeepTheirDotAndCase) {
    const struct {
        const char* File;
        const char* Ext;
    } cases[] = {
        {"a.txt", ".txt"}, {"a/b.tar.GZ", ".GZ"},  {"dir.d/file", ""}, {"dir.d\\file", ""}, {"file.", "."},
        {"", ""},          {".bashrc", ".bashrc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(vqrUtils::FileExt(c.File), c.Ext);
    }
}

TEST_F(TvqrUtilsTest, TheSystemListLooksAtTheFile) {
    const kvtest::TempDir dir;
    const std::string text = dir.File("ملاحظات.txt");
    std::ofstream(text) << "نص عادي\n";
    TSystemImageList& list = vqrUtils::SystemImageList();
    EXPECT_EQ(list.IconType(), itSmallIcon);
    EXPECT_EQ(list.Width(), 16);
    ASSERT_GE(list.Count(), 2) << "the generic file and the folder come first";
    EXPECT_EQ(list.GetImageIndex(dir.File("missing.txt")), 0);
    EXPECT_EQ(list.GetImageIndex(dir.Path().string()), 1) << "a folder";
    const Integer index = list.GetImageIndex(text);
    EXPECT_GE(index, 0);
    EXPECT_LT(index, list.Count());
    EXPECT_EQ(list.GetImageIndex(text), index) << "one image per type";

    // Another list of the same size shares the images; a large one has its own.
    TSystemImageList other;
    EXPECT_EQ(other.Count(), list.Count());
    other.SetIconType(itLargeIcon);
    EXPECT_EQ(other.Width(), 32);
    EXPECT_EQ(other.GetImage(0).width(), 32);

    std::unique_ptr<QIcon> icon;
    EXPECT_FALSE(list.GetFileIcon(dir.File("missing.pdf"), icon));
    ASSERT_NE(icon, nullptr) << "a new icon even for a missing file";
    EXPECT_TRUE(icon->isNull());
    EXPECT_TRUE(list.GetFileIcon(text, true, itLargeIcon, icon));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->isNull());
    const std::string link = dir.File("link.txt");
    std::filesystem::create_symlink(text, link);
    EXPECT_TRUE(list.GetFileIcon(link, true, icon));
    EXPECT_FALSE(icon->pixmap(16, 16).isNull());
}

// The enumeration runs on a worker while the main thread waits for it, as
// the archives screens run it: its icons are made on the main thread.
class TIconsWorker : public TThread {
public:
    TIconsWorker() : TThread(true) {}
    ~TIconsWorker() override { TerminateAndWait(); }
    std::vector<TprmIconInfo> Icons;

protected:
    void Execute() override { Icons = vqrUtils::EnumSystemIcons(); }
};

TEST_F(TvqrUtilsTest, EveryKnownSuffixGetsAnIconAndFillsTheCache) {
    const size_t logged = prmClasses::Log()->PendingLines().size();
    TIconsWorker worker;
    worker.Start();
    worker.WaitFor();
    ASSERT_FALSE(worker.FatalException()) << worker.FatalExceptionMessage();
    const std::vector<TprmIconInfo>& icons = worker.Icons;
    const std::vector<std::string> suffixes = tkFileTypes::Suffixes();
    ASSERT_FALSE(suffixes.empty());
    EXPECT_EQ(icons.size(), suffixes.size()) << "the generic icon where the theme has none";
    const auto pdf =
        std::find_if(icons.begin(), icons.end(), [](const TprmIconInfo& Info) { return Info.Ext == ".pdf"; });
    ASSERT_NE(pdf, icons.end());
    EXPECT_EQ(pdf->Handle.width(), 16);
    for (const TprmIconInfo& info : icons) {
        ASSERT_FALSE(info.Handle.isNull()) << info.Ext;
        ASSERT_EQ(info.Ext, rtl::LowerCase(info.Ext));
    }
    const std::string log = LoggedSince(logged);
    EXPECT_NE(log.find("Caching " + std::to_string(suffixes.size()) + " System Images ...."), std::string::npos) << log;
    EXPECT_NE(log.find("Loading System Images[" + std::to_string(icons.size()) + "]"), std::string::npos) << log;

    TImageList& cache = vqrUtils::CacheSysImages();
    const Integer before = cache.Count();
    vqrUtils::CacheSystemIcons(icons);
    EXPECT_EQ(cache.Count(), before + 2 + Integer(icons.size()));
    TExtHashItems& items = vqrUtils::ExtHashItems();
    EXPECT_EQ(items.Count(), Integer(icons.size()));
    const Integer index = items.GetExtIconIndex(".PDF");
    EXPECT_EQ(index, before + 2 + Integer(pdf - icons.begin()));
    EXPECT_EQ(cache.GetImage(index), pdf->Handle.convertToFormat(QImage::Format_ARGB32));
    std::unique_ptr<QIcon> icon = items.GetFileIcon("عقد الإيجار.pdf");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->isNull());

    items.RegisterDefaultIcons();
    EXPECT_EQ(items.GetExtIconIndex("folder"), cache.Count() - 1);
    EXPECT_EQ(cache.GetImage(cache.Count() - 1), vqrUtils::SystemImageList().GetImage(1)) << "the folder icon";
}

// A desktop of its own: a stub program's entry as the default of plain text.
class TvqrAssociationTest : public TvqrUtilsTest {
protected:
    void SetUp() override {
        TvqrUtilsTest::SetUp();
        // xdg-mime takes an entry whose program exists.
        std::filesystem::create_directories(User.Dir.File("bin"));
        Program = User.Dir.File("bin/stub-editor");
        std::ofstream(Program) << "#!/bin/sh\nexit 0\n";
        std::filesystem::permissions(Program, std::filesystem::perms::owner_all);
        Exec = Program + " --new-window %F";
        const std::string applications = User.DataHome() + "/applications";
        std::filesystem::create_directories(applications + "/velqor");
        std::ofstream(applications + "/velqor-stub-editor.desktop")
            << "[Desktop Entry]\nType=Application\nName=محرر النصوص\nExec=" << Exec
            << "\n\n[Desktop Action Print]\nExec=" << Program << " --print %F\n";
        std::ofstream(applications + "/velqor/viewer.desktop") << "[Desktop Entry]\nExec=" << Program << " --view\n";
        // The system's MIME database stays; its programs do not.
        std::filesystem::create_directories(User.Dir.File("share"));
        std::error_code error;
        std::filesystem::create_directory_symlink("/usr/share/mime", User.Dir.File("share/mime"), error);
        std::ofstream(User.ConfigHome() + "/mimeapps.list")
            << "[Default Applications]\ntext/plain=velqor-stub-editor.desktop\n";
    }

    std::string Program, Exec;
    kvtest::ScopedUserFolders User;
    // Only the test's folders, and no desktop session that would ask its own tools.
    kvtest::ScopedEnvironment FDataDirs{"XDG_DATA_DIRS", User.Dir.File("share")};
    kvtest::ScopedEnvironment FConfigDirs{"XDG_CONFIG_DIRS", User.Dir.File("none")};
    kvtest::ScopedEnvironment FDesktop{"XDG_CURRENT_DESKTOP", ""};
    kvtest::ScopedEnvironment FSession{"DESKTOP_SESSION", ""};
    kvtest::ScopedEnvironment FKde{"KDE_FULL_SESSION", ""};
    kvtest::ScopedEnvironment FGnome{"GNOME_DESKTOP_SESSION_ID", ""};
};

TEST_F(TvqrAssociationTest, ATypesOpenCommandIsItsDefaultEntrysExecLine) {
    const std::string& exec = Exec;
    const struct {
        const char* Text;
        const char* Command;
    } cases[] = {
        {".txt", exec.c_str()},
        {".TXT", exec.c_str()},
        {"/srv/أرشيف/ملاحظات.txt", exec.c_str()},
        {"README", ""},
        {".nosuchext", ""},
        {".pdf", ""}, // no default program
        {"", ""},
        {".", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(vqrUtils::GetAssociation(c.Text), c.Command);
    }
}

} // namespace
