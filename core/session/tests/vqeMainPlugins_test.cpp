// A plug-in that cannot be loaded is never passed over in silence: the
// loader lists it with its reason, and the main window's status line says so
// in the user's language (Arabic right to left, English left to right),
// pictured; a start without such a plug-in shows no status line.
#include "core/session/vqeMain.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesPlugins.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct TMpCase {
    const char* Language;
    bool RightToLeft;
    const char* Opening; // the status line's first words in that language
};

class TvqeMainPluginsTest : public ::testing::TestWithParam<TMpCase> {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        // The next load starts from an empty list.
        prmEngines::Core()->LoadPlugins(Dir.File("none"));
    }

    // A folder holding a copy of this program cut short as "libbroken.so":
    // its version note is the program's, its segments are not all there.
    std::string BrokenFolder() {
        const fs::path folder = fs::path(Dir.File("plugins"));
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms(0755));
        std::ifstream self("/proc/self/exe", std::ios::binary);
        std::string bytes(16384, '\0');
        self.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(folder / "libbroken.so", std::ios::binary) << bytes;
        fs::permissions(folder / "libbroken.so", fs::perms(0644));
        return folder.string();
    }

    // The main window made and started up as the main seed makes it (without a session).
    TvqeMainForm* ShowMain() {
        TvqeMainForm* main = TprmForm::CreateAs<TvqeMainForm>();
        main->UpdateParams(prmClasses::MakeParams());
        main->Show();
        Application()->ProcessMessages();
        tkAppEvents::Idle();
        Application()->ProcessMessages();
        return main;
    }

    kvtest::ScopedUserFolders User;
    const kvtest::TempDir& Dir = User.Dir;
};

TEST_P(TvqeMainPluginsTest, TheMainWindowSaysWhichPluginsWereNotLoaded) {
    const TMpCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    ASSERT_EQ(Application()->BiDiMode() == bdRightToLeft, c.RightToLeft);

    prmEngines::Core()->LoadPlugins(BrokenFolder());
    ASSERT_EQ(prmEngines::PluginFailures().size(), 1u);
    EXPECT_EQ(prmEngines::PluginFailures()[0], "libbroken.so: file is shorter than its segments");
    EXPECT_EQ(prmEngines::Core()->Plugins().IndexOf("libbroken.so"), -1) << "not loaded";

    TvqeMainForm* main = ShowMain();
    TPanel* status = main->StatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->Visible());
    EXPECT_EQ(status->Caption(), std::string(c.Opening) + " libbroken.so: file is shorter than its segments");
    EXPECT_EQ(status->Caption().find("msg"), std::string::npos) << "no message key";
    EXPECT_EQ(main->UseRightToLeftAlignment(), c.RightToLeft);
    const QImage picture = main->Grab();
    ASSERT_FALSE(picture.isNull());
    const fs::path file = fs::path(Dir.File(std::string("mainstage-plugin-failed-") + c.Language + ".png"));
    EXPECT_TRUE(picture.save(QString::fromStdString(file.string())));
    // The status line sits at the foot of the window, across it.
    const TRect bounds = status->BoundsRect();
    EXPECT_EQ(bounds.Bottom, main->ClientHeight());
    EXPECT_EQ(bounds.Width(), main->ClientWidth());
    Application()->FreeForm(main);

    // Loaded from a folder without a broken plug-in, the window says nothing.
    prmEngines::Core()->LoadPlugins(Dir.File("none"));
    EXPECT_TRUE(prmEngines::PluginFailures().empty());
    EXPECT_FALSE(ShowMain()->StatusBar()->Visible());
}

INSTANTIATE_TEST_SUITE_P(Languages, TvqeMainPluginsTest,
                         ::testing::Values(TMpCase{"", true, "لم تحمل هذه الاضافات:"},
                                           TMpCase{"English", false, "These plug-ins were not loaded:"}),
                         [](const ::testing::TestParamInfo<TMpCase>& vInfo) {
                             return std::string(vInfo.param.RightToLeft ? "rtl" : "ltr");
                         });

} // namespace
