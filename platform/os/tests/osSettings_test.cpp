/*
 * Tests a settings store that keeps each root, user and machine, in a text file of its own.
 * TRegistry works on one open key with typed reads and writes; below it, Read gives a TStore of
 * the whole file and Change runs a callback on one. The fixture sends both files into a temporary
 * folder, so tests neither see nor touch the real settings. Values are mostly read back through a
 * second object or a new Read, which shows that they went through the file. The last test forks,
 * so that two processes write the same file at once.
 */
#include "platform/os/osSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/kvRaisedMessage.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

namespace {

// Points both stores into a temporary folder.
class osSettingsStore : public ::testing::Test {
protected:
    // Must stay the first member: the two below use its path when they are built, and as members
    // are destroyed in reverse order, the folder outlives them.
    kvtest::TempDir FTemp;
    kvtest::ScopedEnvironment FUser{"XDG_CONFIG_HOME", FTemp.File("user")};
    // XDG_CONFIG_DIRS is a list separated by colons. The second folder is there to show that the
    // store takes the first one.
    kvtest::ScopedEnvironment FMachine{"XDG_CONFIG_DIRS", FTemp.File("machine") + ":/etc/xdg"};

    static std::string FileText(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // The mask keeps the set-user-ID, set-group-ID and sticky bits, so a comparison with 0600 also
    // demands that these are off. If stat fails, the zeroed struct gives mode 0.
    static unsigned ModeOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }
};

TBytes Bytes(std::initializer_list<uint8_t> list) {
    return TBytes(list);
}

} // namespace

TEST_F(osSettingsStore, StoreFilesFollowTheXdgFolders) {
    EXPECT_EQ(osSettings::StoreFile(osSettings::TRoot::CurrentUser), FTemp.File("user") + "/Velqor/settings.reg");
    EXPECT_EQ(osSettings::StoreFile(osSettings::TRoot::LocalMachine), FTemp.File("machine") + "/Velqor/settings.reg");
}

TEST_F(osSettingsStore, EveryKindRoundTripsAndIsWrittenAsDocumented) {
    TRegistry registry;
    // Backslashes at either end of the path are dropped, as the check of CurrentPath shows.
    ASSERT_TRUE(registry.OpenKey("\\Software\\Velqor\\vqpos\\", true));
    EXPECT_EQ(registry.CurrentPath(), "Software\\Velqor\\vqpos");
    registry.WriteBool("Sync", true);
    registry.WriteBool("Quiet", false);
    registry.WriteInteger("Port", -2);
    registry.WriteDateTime("Last", TDateTime(45000.75));
    registry.WriteString("Host", "server \"1\"\\a");
    registry.WriteBinaryData("Empty", {});

    TRegistry reader;
    // A different object and different letter case: the key is found by its folded name, and the
    // values must come from what the first object stored.
    ASSERT_TRUE(reader.OpenKeyReadOnly("software\\velqor\\VQPOS"));
    EXPECT_TRUE(reader.ReadBool("Sync"));
    EXPECT_FALSE(reader.ReadBool("Quiet"));
    EXPECT_EQ(reader.ReadInteger("Port"), -2);
    // Exact comparison is right here, because all 64 bits of the double are stored.
    EXPECT_EQ(reader.ReadDateTime("Last").Value, 45000.75);
    EXPECT_EQ(reader.ReadString("Host"), "server \"1\"\\a");
    EXPECT_EQ(reader.ReadBinaryData("Empty"), TBytes());
    // A Boolean is an integer, so any integer reads as one.
    EXPECT_EQ(reader.ReadInteger("Sync"), 1);

    // Values stand in the order they were written. -2 is stored as its 32-bit two's complement,
    // fffffffe. The date-time is the eight bytes of the double, lowest first: 45000.75 is
    // 0x40E5F91800000000, which gives 00,00,00,00,18,f9,e5,40.
    EXPECT_EQ(FileText(osSettings::StoreFile(HKEY_CURRENT_USER)),
              "; settings store (UTF-8): [key path], then \"name\"=value lines\n"
              "\n"
              "[Software\\Velqor\\vqpos]\n"
              "\"Sync\"=dword:00000001\n"
              "\"Quiet\"=dword:00000000\n"
              "\"Port\"=dword:fffffffe\n"
              "\"Last\"=hex:00,00,00,00,18,f9,e5,40\n"
              "\"Host\"=\"server \\\"1\\\"\\\\a\"\n"
              "\"Empty\"=hex:\n");
}

TEST_F(osSettingsStore, ReadingAnotherKindRaises) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Kinds", true));
    registry.WriteInteger("Integer", 7);
    registry.WriteString("String", "7");
    registry.WriteBinaryData("Three", Bytes({1, 2, 3}));
    // Kinds are not converted, so the string "7" does not read as an integer. ReadBool reports
    // errors as an integer read. ReadDateTime reads binary data first and checks the length after
    // that, so an integer fails on its kind but three bytes fail on their size.
    const struct {
        const char* read;
        const char* name;
        std::string message;
    } cases[] = {
        {"Bool", "String", "Cannot read value \"String\" as an integer: it holds a string"},
        {"Integer", "Three", "Cannot read value \"Three\" as an integer: it holds binary data"},
        {"Date", "Integer", "Cannot read value \"Integer\" as binary data: it holds an integer"},
        {"Date", "Three", "Cannot read value \"Three\" as a date-time: it holds 3 bytes, not 8"},
        {"String", "Integer", "Cannot read value \"Integer\" as a string: it holds an integer"},
        {"Binary", "String", "Cannot read value \"String\" as binary data: it holds a string"},
        {"Bool", "Missing", "Cannot read value \"Missing\": it does not exist"},
        {"Date", "Missing", "Cannot read value \"Missing\": it does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.read) + " " + c.name);
        const std::string read = c.read;
        // Just one of the conditions holds for each row, so the message comes from the read that
        // the row names.
        EXPECT_EQ(kvtest::MessageOf<ERegistryException>([&] {
                      if (read == "Bool") (void)registry.ReadBool(c.name);
                      if (read == "Integer") (void)registry.ReadInteger(c.name);
                      if (read == "Date") (void)registry.ReadDateTime(c.name);
                      if (read == "String") (void)registry.ReadString(c.name);
                      if (read == "Binary") (void)registry.ReadBinaryData(c.name);
                  }),
                  c.message);
    }
    // A missing string is empty, not an error.
    EXPECT_EQ(registry.ReadString("Missing"), "");
}

TEST_F(osSettingsStore, NamesIgnoreCaseInEveryAlphabetAndKeepTheirSpelling) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Ärzte\\ΣΟΦΙΑ", true));
    // The third write differs from this one only in case, so it replaces the value and keeps the
    // first spelling, leaving two names instead of three. Folding goes letter by letter: ß matches
    // ß but not SS.
    registry.WriteString("Größe", "1");
    registry.WriteString("GRÖSSE", "separate: ß does not fold to SS");
    registry.WriteString("größe", "2");

    TRegistry reader;
    ASSERT_TRUE(reader.OpenKeyReadOnly("SOFTWARE\\ärzte\\σοφια"));
    EXPECT_EQ(reader.ReadString("GRÖßE"), "2");
    TStringList names;
    reader.GetValueNames(names);
    EXPECT_EQ(names.ToStringArray(), (std::vector<std::string>{"Größe", "GRÖSSE"}));

    // The path counts from the root and not from the key opened before, which is simply replaced.
    ASSERT_TRUE(reader.OpenKeyReadOnly("software"));
    // The list still holds the value names from above; the result shows that GetKeyNames replaces
    // them.
    reader.GetKeyNames(names);
    EXPECT_EQ(names.ToStringArray(), (std::vector<std::string>{"Ärzte"}));
}

TEST_F(osSettingsStore, KeysBelowMakeTheirParentsExistAndGoWithThem) {
    osSettings::Change(HKEY_CURRENT_USER, [](osSettings::TStore& store) {
        // Creating the deepest key makes A and A\b exist as well. The write below creates its key
        // in the same way, and its lower-case a lands in the existing A.
        store.CreateKey("A\\b\\C");
        store.Write("a\\Beta", "x", osSettings::TValue::OfInteger(1));
        store.CreateKey("A\\alpha");
        store.CreateKey("AB");
        return true;
    });
    const osSettings::TStore store = osSettings::Read(HKEY_CURRENT_USER);
    EXPECT_TRUE(store.KeyExists("a"));
    EXPECT_TRUE(store.KeyExists("A\\B"));
    // C lies under A\b, so it must not be found one level higher.
    EXPECT_FALSE(store.KeyExists("A\\C"));
    EXPECT_TRUE(store.KeyExists(""));
    // Only direct children are listed, sorted without regard to case. By bytes Beta would come
    // first, and by order of creation alpha would come last.
    EXPECT_EQ(store.KeyNames("A"), (std::vector<std::string>{"alpha", "b", "Beta"}));
    EXPECT_EQ(store.KeyNames(""), (std::vector<std::string>{"A", "AB"}));

    osSettings::Change(HKEY_CURRENT_USER, [](osSettings::TStore& store) { return store.DeleteKey("a"); });
    // The store read earlier is a copy in memory and does not follow later changes, so the file is
    // read anew.
    const osSettings::TStore after = osSettings::Read(HKEY_CURRENT_USER);
    EXPECT_FALSE(after.KeyExists("A\\b\\C"));
    EXPECT_FALSE(after.KeyExists("A"));
    // AB starts with the same letter but is no child of A. Deleting by a plain prefix, without the
    // separator, would remove it too.
    EXPECT_TRUE(after.KeyExists("AB"));
}

TEST_F(osSettingsStore, AnyNameAndTextSurviveTheFile) {
    // Names and texts hold the characters that the file format itself uses: quotes, backslashes,
    // equals signs, brackets and semicolons. The NUL text needs its length, as it would otherwise
    // end after the a.
    const struct {
        std::string name;
        std::string text;
    } cases[] = {
        {"", "the key's default value"},
        {"a=b", "x=y"},
        {"\"quoted\" \\ name", "line 1\nline 2\r\n\ttab"},
        {"[not a key]", "; not a comment"},
        {"nul", std::string("a\0b\x01\x7f", 5)},
        {"عربي", "نص عربي"},
        {" spaces ", "  kept  "},
    };
    osSettings::Change(HKEY_CURRENT_USER, [&](osSettings::TStore& store) {
        for (const auto& c : cases)
            store.Write("Texts", c.name, osSettings::TValue::OfString(c.text));
        return true;
    });
    // The raw text is kept for counting lines: the comment, the empty line and the key line make
    // 3, and the seven values bring it to 10.
    const std::string text = FileText(osSettings::StoreFile(HKEY_CURRENT_USER));
    const osSettings::TStore store = osSettings::Read(HKEY_CURRENT_USER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const osSettings::TValue* value = store.Find("Texts", c.name);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->Text, c.text);
    }
    // One line per value: a line break of a text never reaches the file raw.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + std::ssize(cases));
}

TEST_F(osSettingsStore, AMalformedFileRaisesAndIsNeverRewritten) {
    const std::string path = osSettings::StoreFile(HKEY_CURRENT_USER);
    // Nothing has been saved yet in this test, so the folder for the handwritten file has to be
    // made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const struct {
        std::string text;
        int line;
    } cases[] = {
        {"\"before\"=dword:1\n", 1},
        {"[Key]\nName=\"bare name\"\n", 2},
        {"[Key]\n\"x\"=dword:123456789\n", 2},
        {"[Key]\n\"x\"=hex:1,2\n", 2},
        {"[Key]\n\"x\"=\"open\n", 2},
        {"; fine\n\n[Key\n", 3},
        {"[Key]\n\"x\"=\"bad \\q escape\"\n", 2},
        {"[Key]\n\"x\"=qword:1\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before it is read.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(kvtest::MessageOf<ERegistryException>([] { (void)osSettings::Read(HKEY_CURRENT_USER); }),
                  "Cannot read settings file \"" + path + "\": line " + std::to_string(c.line) +
                      " is not a comment, a [key] or a \"name\"=value line");
        TRegistry registry;
        // Opening with permission to create would write the file. It must raise instead, because
        // saving a store that was only partly understood would lose the rest of the user's
        // settings.
        EXPECT_THROW((void)registry.OpenKey("Other", true), ERegistryException);
        EXPECT_EQ(FileText(path), c.text);
    }
}

TEST_F(osSettingsStore, TheFileReadsCrLfLinesAndAByteOrderMark) {
    const std::string path = osSettings::StoreFile(HKEY_CURRENT_USER);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Numbers may be shorter than the eight digits the store writes, and in capitals: 2A is 2 * 16
    // + 10 = 42. If the byte order mark or the CRs were not removed, the key line and the values
    // would not parse.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF[Key]\r\n\"x\"=dword:2A\r\n\"y\"=\"t\"\r\n";
    const osSettings::TStore store = osSettings::Read(HKEY_CURRENT_USER);
    EXPECT_EQ(store.Find("key", "X")->Number, 42);
    EXPECT_EQ(store.Find("key", "y")->Text, "t");
}

TEST_F(osSettingsStore, TheUserStoreIsOwnerOnlyAndTheMachineStoreReadableByAll) {
    // With the mask at 0, the modes below are those the store itself asks for. Under a usual mask
    // of 022, a file created with 0666 would also show 0644 and hide a mistake.
    const mode_t previous = ::umask(0);
    TRegistry user;
    ASSERT_TRUE(user.OpenKey("Software\\Velqor\\Test", true));
    user.WriteString("Password", "only mine");
    TRegistry machine;
    // A new TRegistry works on the user's root, so the machine root must be chosen before the key
    // is opened.
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machine.OpenKey("Software\\Velqor\\Test", true));
    machine.WriteString("Server", "db1");
    ::umask(previous);

    EXPECT_EQ(ModeOf(osSettings::StoreFile(HKEY_CURRENT_USER)), 0600u);
    EXPECT_EQ(ModeOf(FTemp.File("user/Velqor")), 0700u);
    EXPECT_EQ(ModeOf(osSettings::StoreFile(HKEY_LOCAL_MACHINE)), 0644u);
    // The same key path exists in both roots, so these checks show that neither file takes in the
    // other's values.
    EXPECT_EQ(osSettings::Read(HKEY_LOCAL_MACHINE).Find("Software\\Velqor\\Test", "Password"), nullptr);
    EXPECT_EQ(osSettings::Read(HKEY_CURRENT_USER).Find("Software\\Velqor\\Test", "Server"), nullptr);
}

TEST_F(osSettingsStore, OpeningReadOnlyOrNotAtAllLeavesNothingToWrite) {
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKeyReadOnly("Missing"));
    EXPECT_FALSE(registry.OpenKey("Missing", false));
    // A failed open leaves no key. Reading a string then gives an empty one, but writing raises,
    // so that no setting is lost unnoticed.
    EXPECT_FALSE(registry.HasCurrentKey());
    EXPECT_EQ(registry.ReadString("x"), "");
    EXPECT_EQ(kvtest::MessageOf<ERegistryException>([&] { registry.WriteString("x", "1"); }),
              "Cannot write value \"x\": no key is open");
    ASSERT_TRUE(registry.OpenKey("Present", true));
    // The second open replaces the first, and with it the right to write.
    ASSERT_TRUE(registry.OpenKeyReadOnly("Present"));
    EXPECT_EQ(kvtest::MessageOf<ERegistryException>([&] { registry.WriteInteger("x", 1); }),
              "Cannot write value \"x\": the key is open read-only");
    EXPECT_FALSE(std::filesystem::exists(osSettings::StoreFile(HKEY_LOCAL_MACHINE)));
}

TEST_F(osSettingsStore, KeyNamesHoldNoControlCharacters) {
    TRegistry registry;
    // A key path stands unescaped on a line of its own, so a line break in it would split that
    // line. The message shows the name as it was given.
    EXPECT_EQ(kvtest::MessageOf<ERegistryException>([&] { (void)registry.OpenKey("A\\b\nc", true); }),
              "Invalid key name \"A\\b\nc\": a key name holds no control character");
}

TEST_F(osSettingsStore, SaveKeyWritesTheKeyAndItsSubKeysAsAStoreFile) {
    osSettings::Change(HKEY_CURRENT_USER, [](osSettings::TStore& store) {
        store.Write("Software\\Velqor\\A", "x", osSettings::TValue::OfString("1"));
        store.Write("Software\\Velqor\\A\\B", "y", osSettings::TValue::OfInteger(2));
        store.Write("Software\\Velqor\\AB", "z", osSettings::TValue::OfString("not below A"));
        return true;
    });
    TRegistry registry;
    const std::string saved = FTemp.File("saved.reg");
    // The key is found without regard to case but written in its stored spelling.
    registry.SaveKey("software\\velqor\\a", saved);
    EXPECT_EQ(ModeOf(saved), 0600u);
    // Paths stay complete from the root, so the saved text has the same form as a store file. The
    // key AB is left out although its name begins with A.
    EXPECT_EQ(FileText(saved), "; settings store (UTF-8): [key path], then \"name\"=value lines\n"
                               "\n"
                               "[Software\\Velqor\\A]\n"
                               "\"x\"=\"1\"\n"
                               "\n"
                               "[Software\\Velqor\\A\\B]\n"
                               "\"y\"=dword:00000002\n");
}

// Writers in two processes, each adding values to one shared key and to a key
// of its own, while the other process also reads: every value arrives and no
// read ever sees half a file.
TEST_F(osSettingsStore, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kWrites = 100;
    // Reports by its result and uses no test assertions, since a failure recorded in the child
    // would be lost with that process. Both processes write to the one file, so an unlocked cycle
    // of read, change and write would drop values the other had just added.
    const auto work = [](const std::string& who) {
        TRegistry shared;
        TRegistry own;
        if (!shared.OpenKey("Software\\Velqor\\Shared", true) || !own.OpenKey("Software\\Velqor\\" + who, true))
            return false;
        for (int i = 0; i < kWrites; ++i) {
            // The name starts with the writer, so the two never overwrite each other in the shared
            // key and a missing value can be traced to its process.
            shared.WriteInteger(who + std::to_string(i), i);
            own.WriteString("v" + std::to_string(i), who);
            (void)osSettings::Read(HKEY_CURRENT_USER);
        }
        return true;
    };
    // The fixture has set the environment by now, so both processes use the same store file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must end inside this block. If it went on or let an exception out, it would run
    // the rest of the test and the fixture's cleanup a second time, while the parent still needs
    // the folder.
    if (child == 0) {
        bool done = false;
        try {
            done = work("Child");
        } catch (...) {
        }
        ::_exit(done ? 0 : 1);
    }
    // Only kept for now and checked after waitpid, so that a failure here does not leave the child
    // behind, still writing.
    const bool parentDone = work("Parent");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(parentDone);
    // The exit code means something only after a normal exit, so a child ended by a signal fails
    // here as well.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const osSettings::TStore store = osSettings::Read(HKEY_CURRENT_USER);
    // 100 writes from each of two processes make 200 values. Fewer would mean that one process
    // saved over the other's work.
    EXPECT_EQ(store.ValueNames("Software\\Velqor\\Shared").size(), 2u * kWrites);
    EXPECT_EQ(store.ValueNames("Software\\Velqor\\Parent").size(), size_t{kWrites});
    EXPECT_EQ(store.ValueNames("Software\\Velqor\\Child").size(), size_t{kWrites});
    for (int i = 0; i < kWrites; ++i) {
        ASSERT_NE(store.Find("Software\\Velqor\\Shared", "Child" + std::to_string(i)), nullptr) << i;
        EXPECT_EQ(store.Find("Software\\Velqor\\Shared", "Parent" + std::to_string(i))->Number, i);
    }
}
