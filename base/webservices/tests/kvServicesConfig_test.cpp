// The program's configuration file and working folder.

#include "base/webservices/kvServices.h"

#include "kvServicesTesting.h"

#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Each test gets a program folder and a home folder of its own inside one temporary folder, with
// HOME pointing to the latter. The service reads its paths from the global App, which the fixture
// sets and clears.
class kvServicesConfig : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(Program());
        FApp = rtl::New<TServiceApp>(std::vector<std::string>{"-silent", "name=arg"});
        FApp->Path = Program();
        FApp->NativeName = "svc";
        FApp->Organization = "Org";
        App = FApp.get();
    }
    // The fixture's members are destroyed only after TearDown, so App is cleared while the object
    // it points to still exists.
    void TearDown() override { App = nullptr; }

    std::string Program() const { return FTemp.File("prog") + "/"; }
    std::string Home() const { return FTemp.File("home"); }
    // Folder has to end with a slash, as the file name is appended directly. Binary mode keeps the
    // \r\n of the texts as written.
    void Write(const std::string& Folder, const std::string& Text) const {
        std::filesystem::create_directories(Folder);
        std::ofstream(Folder + "svc.conf", std::ios::binary) << Text;
    }

    kvtest::TempDir FTemp;
    // Declared after FTemp, because its initialiser already uses that folder.
    kvtest::ScopedEnvironment FHome{"HOME", FTemp.File("home")};
    std::unique_ptr<TServiceApp> FApp;
};

} // namespace

TEST_F(kvServicesConfig, WithoutFilesBothPlacesAreReported) {
    const kvtest::ServiceLog log;
    TServiceConfig config;
    config.LoadConfig();
    EXPECT_EQ(config.WorkPath(), Home() + "/Org/");
    EXPECT_EQ(config.FileName(), "");
    EXPECT_EQ(log.Count("File not found: " + Program() + "svc.conf"), 1u) << log.Text();
    EXPECT_EQ(log.Count("File not found: " + Home() + "/Org/svc.conf"), 1u) << log.Text();
}

// The last case shows that a backslash counts as a separator. No svc.conf exists in the data
// folder, yet nothing is reported as missing, and FileName stays with the file that was read.
TEST_F(kvServicesConfig, WorkPathMovesTheWorkingFolder) {
    struct Case {
        std::string WorkPath;
        std::string Expected;
    } cases[] = {
        {".", ""},
        {"./data", "data/"},
        {".\\data", "data/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.WorkPath);
        Write(Program(), "WorkPath=" + c.WorkPath + "\r\na=1\r\n");
        const kvtest::ServiceLog log;
        TServiceConfig config;
        config.LoadConfig();
        EXPECT_EQ(config.WorkPath(), Program() + c.Expected);
        EXPECT_EQ(config.FileName(), Program() + "svc.conf");
        EXPECT_EQ(log.Count("File not found: "), 0u) << log.Text();
    }
}

// The key a is in both files and takes the later value 3, while b survives from the first.
// FileName and WorkPath name the second place.
TEST_F(kvServicesConfig, TheSecondFileIsMergedOverTheFirst) {
    Write(Program(), "a=1\r\nb=2\r\n");
    Write(Home() + "/Org/", "a=3\r\nc=4\r\n");
    TServiceConfig config;
    config.LoadConfig();
    EXPECT_EQ(config.WorkPath(), Home() + "/Org/");
    EXPECT_EQ(config.FileName(), Home() + "/Org/svc.conf");
    EXPECT_EQ(config.ReadString("a"), "3");
    EXPECT_EQ(config.ReadString("b"), "2");
    EXPECT_EQ(config.ReadString("c"), "4");
}

TEST_F(kvServicesConfig, ArgumentsAreMergedLast) {
    Write(Program(), "WorkPath=./data\r\nname=file\r\n");
    // The assignment destroys the app made in SetUp, so App has to be set again below before the
    // configuration is loaded.
    FApp = rtl::New<TServiceApp>(std::vector<std::string>{"-silent", "name=arg", "WorkPath=/elsewhere"});
    FApp->Path = Program();
    FApp->NativeName = "svc";
    App = FApp.get();
    TServiceConfig config;
    config.LoadConfig();
    EXPECT_EQ(config.ReadString("name"), "arg");
    // The folder was settled before the arguments came.
    EXPECT_EQ(config.WorkPath(), Program() + "data/");
    EXPECT_EQ(config.ReadString("WorkPath"), "/elsewhere");
}

// With an empty Organization its whole path segment goes, so the result has one slash after the
// home folder and not two.
TEST_F(kvServicesConfig, WithoutOrganizationTheHomeFolderIsTheDefault) {
    FApp->Organization.clear();
    TServiceConfig config;
    config.LoadConfig();
    EXPECT_EQ(config.WorkPath(), Home() + "/");
}
