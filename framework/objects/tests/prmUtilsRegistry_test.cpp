#include "framework/objects/prmUtilsRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "testing/kvRaisedMessage.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

using namespace prmUtils;

namespace {

const std::string kKey = "Software\\Velqor\\vqpos";

// Both stores in a temporary folder.
class prmUtilsRegistry : public ::testing::Test {
protected:
    kvtest::TempDir FTemp;
    kvtest::ScopedEnvironment FUser{"XDG_CONFIG_HOME", FTemp.File("user")};
    kvtest::ScopedEnvironment FMachine{"XDG_CONFIG_DIRS", FTemp.File("machine")};
};

bool SystemdIsInit() {
    return std::filesystem::is_directory("/run/systemd/system");
}

} // namespace

TEST_F(prmUtilsRegistry, EveryKindRoundTripsInBothRoots) {
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        SCOPED_TRACE(root == HKEY_CURRENT_USER ? "user" : "machine");
        RegWriteBool(root, kKey, "Sync", true);
        RegWriteBool(root, kKey, "Quiet", false);
        RegWriteInteger(root, kKey, "Port", -2147483647 - 1);
        RegWriteDate(root, kKey, "Last", TDateTime(-1.25));
        RegWriteString(root, kKey, "Host", "خادم 1");
        EXPECT_TRUE(RegReadBool(root, kKey, "Sync"));
        EXPECT_FALSE(RegReadBool(root, kKey, "Quiet"));
        EXPECT_EQ(RegReadInteger(root, kKey, "Port"), -2147483647 - 1);
        EXPECT_EQ(RegReadDate(root, kKey, "Last").Value, -1.25);
        EXPECT_EQ(RegReadString(root, kKey, "Host"), "خادم 1");
        EXPECT_FALSE(RegReadBoolDef(root, kKey, "Quiet", true));
        EXPECT_EQ(RegReadIntegerDef(root, kKey, "Port", 5), -2147483647 - 1);
        EXPECT_EQ(RegReadDateDef(root, kKey, "Last", TDateTime(3)).Value, -1.25);
        EXPECT_EQ(RegReadStringDef(root, kKey, "Host", "x"), "خادم 1");
    }
    // The roots are two stores.
    RegWriteString(HKEY_CURRENT_USER, kKey, "Only", "user");
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, "Only"));
}

TEST_F(prmUtilsRegistry, ReadingAnotherKindRaisesAndTheDefaultFormsGiveTheDefault) {
    RegWriteBool(HKEY_CURRENT_USER, kKey, "Bool", true);
    RegWriteDate(HKEY_CURRENT_USER, kKey, "Date", TDateTime(45000));
    RegWriteString(HKEY_CURRENT_USER, kKey, "String", "1");
    const struct {
        const char* read;
        const char* name;
        std::function<void()> raising;
        std::function<bool()> givesDefault;
    } cases[] = {
        {"Bool", "String", [] { (void)RegReadBool(HKEY_CURRENT_USER, kKey, "String"); },
         [] { return RegReadBoolDef(HKEY_CURRENT_USER, kKey, "String", false) == false; }},
        {"Integer", "Date", [] { (void)RegReadInteger(HKEY_CURRENT_USER, kKey, "Date"); },
         [] { return RegReadIntegerDef(HKEY_CURRENT_USER, kKey, "Date", 7) == 7; }},
        {"Date", "Bool", [] { (void)RegReadDate(HKEY_CURRENT_USER, kKey, "Bool"); },
         [] { return RegReadDateDef(HKEY_CURRENT_USER, kKey, "Bool", TDateTime(9)).Value == 9; }},
        {"String", "Bool", [] { (void)RegReadString(HKEY_CURRENT_USER, kKey, "Bool"); },
         [] { return RegReadStringDef(HKEY_CURRENT_USER, kKey, "Bool", "d") == "d"; }},
        {"Bool", "Missing", [] { (void)RegReadBool(HKEY_CURRENT_USER, kKey, "Missing"); },
         [] { return RegReadBoolDef(HKEY_CURRENT_USER, kKey, "Missing", true); }},
        {"Integer", "no key", [] { (void)RegReadInteger(HKEY_CURRENT_USER, "No\\Such\\Key", "Bool"); },
         [] { return RegReadIntegerDef(HKEY_CURRENT_USER, "No\\Such\\Key", "Bool", 4) == 4; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.read) + " of " + c.name);
        EXPECT_THROW(c.raising(), ERegistryException);
        EXPECT_TRUE(c.givesDefault());
    }
    // A Boolean is an integer.
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, kKey, "Bool"), 1);
}

TEST_F(prmUtilsRegistry, MissingStringsAreEmptyAndEmptyStringsTakeTheDefault) {
    RegWriteString(HKEY_CURRENT_USER, kKey, "Empty", "");
    EXPECT_EQ(RegReadStringDef(HKEY_CURRENT_USER, kKey, "Empty", "default"), "default");
    EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, kKey, "Empty"));
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, kKey, "Missing"), "");
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "No\\Such\\Key", "Missing"), "");
    EXPECT_EQ(RegReadStringDef(HKEY_CURRENT_USER, "No\\Such\\Key", "Missing", "d"), "d");
}

TEST_F(prmUtilsRegistry, DeletingAValueOfAMissingKeyCreatesTheKey) {
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, "Software\\New"));
    RegDeleteValue(HKEY_CURRENT_USER, "Software\\New", "Nothing");
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, "Software\\New"));
    EXPECT_EQ(RegGetValueNames(HKEY_CURRENT_USER, "Software\\New")->Count(), 0);

    RegWriteInteger(HKEY_CURRENT_USER, "Software\\New", "Gone", 1);
    RegDeleteValue(HKEY_CURRENT_USER, "software\\NEW", "GONE");
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, "Software\\New", "Gone"));
}

TEST_F(prmUtilsRegistry, NamesIgnoreCase) {
    RegWriteString(HKEY_CURRENT_USER, "Software\\Velqor\\Queue", "DisplayName", "Hall");
    RegWriteString(HKEY_CURRENT_USER, "SOFTWARE\\VELQOR\\QUEUE", "DISPLAYNAME", "Hall 2");
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "software\\velqor\\queue", "displayname"), "Hall 2");
    EXPECT_EQ(RegGetValueNames(HKEY_CURRENT_USER, "Software\\Velqor\\Queue")->ToStringArray(),
              std::vector<std::string>{"DisplayName"});
    EXPECT_EQ(RegGetKeyNames(HKEY_CURRENT_USER, "software\\velqor")->ToStringArray(),
              std::vector<std::string>{"Queue"});
}

TEST_F(prmUtilsRegistry, KeysAndTheirListsOfNamesAndValues) {
    RegCreateKey(HKEY_CURRENT_USER, "Software\\Velqor\\b");
    RegWriteString(HKEY_CURRENT_USER, "Software\\Velqor\\A\\Deep", "x", "1");
    RegWriteString(HKEY_CURRENT_USER, "Software\\Velqor", "Second", "two");
    RegWriteString(HKEY_CURRENT_USER, "Software\\Velqor", "First", "one");
    EXPECT_EQ(RegGetKeyNames(HKEY_CURRENT_USER, "Software\\Velqor")->ToStringArray(),
              (std::vector<std::string>{"A", "b"}));
    EXPECT_EQ(RegGetValueNames(HKEY_CURRENT_USER, "Software\\Velqor")->ToStringArray(),
              (std::vector<std::string>{"Second", "First"}));
    EXPECT_EQ(RegGetKeyValues(HKEY_CURRENT_USER, "Software\\Velqor")->ToStringArray(),
              (std::vector<std::string>{"two", "one"}));
    EXPECT_EQ(RegGetKeyNames(HKEY_CURRENT_USER, "Missing")->Count(), 0);

    RegWriteInteger(HKEY_CURRENT_USER, "Software\\Velqor", "Number", 3);
    EXPECT_THROW((void)RegGetKeyValues(HKEY_CURRENT_USER, "Software\\Velqor"), ERegistryException);

    RegDeleteKey(HKEY_CURRENT_USER, "software\\velqor\\a");
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, "Software\\Velqor\\A\\Deep"));
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, "Software\\Velqor\\B"));
    RegDeleteKey(HKEY_CURRENT_USER, "Not\\There");
}

TEST_F(prmUtilsRegistry, RegOpenHandsOverTheObjectAndClearsItWhenOpeningRaises) {
    std::unique_ptr<TRegistry> registry;
    EXPECT_FALSE(RegOpen(HKEY_CURRENT_USER, kKey, true, registry));
    ASSERT_NE(registry, nullptr);
    EXPECT_FALSE(registry->HasCurrentKey());
    EXPECT_TRUE(RegOpen(HKEY_CURRENT_USER, kKey, false, registry));
    EXPECT_EQ(registry->CurrentPath(), kKey);
    EXPECT_TRUE(RegOpen(HKEY_CURRENT_USER, kKey, true)->HasCurrentKey());
    EXPECT_NE(RegOpen(HKEY_CURRENT_USER, "Missing", true), nullptr);

    std::ofstream(osSettings::StoreFile(HKEY_CURRENT_USER), std::ios::trunc) << "not a store\n";
    EXPECT_THROW((void)RegOpen(HKEY_CURRENT_USER, kKey, true, registry), ERegistryException);
    EXPECT_EQ(registry, nullptr);
    EXPECT_EQ(RegReadStringDef(HKEY_CURRENT_USER, kKey, "x", "d"), "d");
    EXPECT_THROW(RegWriteString(HKEY_CURRENT_USER, kKey, "x", "1"), ERegistryException);
}

TEST_F(prmUtilsRegistry, RegSaveKeyWritesTheKeyOrRaises) {
    RegWriteString(HKEY_CURRENT_USER, kKey, "Host", "db1");
    const std::string file = FTemp.File("saved.reg");
    RegSaveKey(HKEY_CURRENT_USER, "Software\\Velqor", file);
    std::ifstream saved(file);
    std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Software\\Velqor\\vqpos]\n\"Host\"=\"db1\"\n"), std::string::npos) << text;
    EXPECT_THROW(RegSaveKey(HKEY_CURRENT_USER, kKey, FTemp.File("no/such/folder/saved.reg")), EOSError);
}

// --- services

TEST_F(prmUtilsRegistry, InstallServiceWritesAUnitThatSystemdAccepts) {
    TStringList dependencies;
    dependencies.Add("A");
    dependencies.Add("B");
    const osServices::TServiceUnit unit =
        ServiceUnit("\"/usr/bin/true\" --service \"name=with blank\"", "kvtasks", "Tasks", "Runs the queued tasks",
                    SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, &dependencies);
    EXPECT_EQ(unit.Command, (std::vector<std::string>{"/usr/bin/true", "--service", "name=with blank"}));
    EXPECT_EQ(unit.Requires, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(unit.Enable);
    kvtest::TempDir folder;
    for (const char* name : {"A", "B"})
        (void)osServices::WriteUnitFile({name, name, {"/usr/bin/true"}, {}, false}, folder.Path().string());
    const std::string path = osServices::WriteUnitFile(unit, folder.Path().string());
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Description=Runs the queued tasks\nRequires=A.service B.service\nAfter=A.service B.service\n"),
              std::string::npos)
        << text;
    if (!kvtest::HaveTool("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
    int status = -1;
    (void)kvtest::RunTool({"systemd-analyze", "verify", "--man=no", path}, status);
    EXPECT_EQ(status, 0) << text;
}

TEST_F(prmUtilsRegistry, ServiceUnitsFollowTheStartAndServiceTypes) {
    const struct {
        uint32_t start;
        bool enabled;
    } cases[] = {{SERVICE_BOOT_START, true},
                 {SERVICE_SYSTEM_START, true},
                 {SERVICE_AUTO_START, true},
                 {SERVICE_DEMAND_START, false},
                 {SERVICE_DISABLED, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(ServiceUnit("/bin/kv", "kv", "KV", "", SERVICE_WIN32_SHARE_PROCESS, c.start, nullptr).Enable,
                  c.enabled);
    }
    EXPECT_EQ(ServiceUnit("/bin/kv", "kv", "Display name", "", SERVICE_WIN32_OWN_PROCESS, 2, nullptr).Description,
              "Display name");
    EXPECT_THROW((void)ServiceUnit("/bin/kv", "kv", "KV", "", SERVICE_KERNEL_DRIVER, 2, nullptr),
                 ENotSupportedException);
}

TEST_F(prmUtilsRegistry, WithoutSystemdAsInitEveryServiceCallRaises) {
    if (SystemdIsInit()) GTEST_SKIP() << "systemd is the init system here";
    EXPECT_FALSE(IsServiceManagerAvailable(""));
    const std::function<void()> calls[] = {
        [] { (void)IsServiceInstalled("kvtasks"); },
        [] {
            (void)InstallService("/usr/bin/true", "kvtasks", "Tasks", "", SERVICE_WIN32_OWN_PROCESS,
                                 SERVICE_AUTO_START);
        },
        [] { (void)RemoveService("kvtasks"); },
        [] { (void)StartService("kvtasks"); },
        [] { (void)StopService("kvtasks"); },
        [] { (void)IsServiceRunning("kvtasks"); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kvtest::MessageOf<EOSError>(calls[i]), "the servicemanager is not available");
    }
}

TEST_F(prmUtilsRegistry, AnotherMachineHasNoServiceManager) {
    EXPECT_FALSE(IsServiceManagerAvailable("\\\\PC-ELSEWHERE"));
    EXPECT_EQ(kvtest::MessageOf<EOSError>([] { (void)StartService("kvtasks", "PC-ELSEWHERE"); }),
              "the servicemanager is not available");
}

// With systemd as init and the rights to install units: the whole life of a
// service; starting it while it runs gives false.
TEST_F(prmUtilsRegistry, AServiceInstallsStartsOnceStopsAndGoes) {
    if (!SystemdIsInit() || ::geteuid() != 0) GTEST_SKIP() << "needs systemd as init and root";
    const std::string name = "kvtest-" + std::to_string(::getpid());
    ASSERT_TRUE(
        InstallService("/usr/bin/sleep 600", name, "KV test", "", SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START));
    EXPECT_TRUE(IsServiceInstalled(name));
    EXPECT_THROW((void)InstallService("/usr/bin/sleep 600", name, "KV test", "", SERVICE_WIN32_OWN_PROCESS,
                                      SERVICE_DEMAND_START),
                 EOSError);
    EXPECT_TRUE(StartService(name));
    for (int i = 0; i < 100 && !IsServiceRunning(name); ++i)
        ::usleep(50000);
    EXPECT_TRUE(IsServiceRunning(name));
    EXPECT_FALSE(StartService(name));
    EXPECT_TRUE(StopService(name));
    for (int i = 0; i < 100 && IsServiceRunning(name); ++i)
        ::usleep(50000);
    EXPECT_TRUE(RemoveService(name));
    EXPECT_FALSE(IsServiceInstalled(name));
    EXPECT_FALSE(RemoveService(name));
    EXPECT_FALSE(StartService(name));
}
