/*
 * Exercises the process-wide objects behind prmEngines: the core's folders and scaling, the
 * command-line connection, date formats, fonts, plug-in loading, the text cipher key and the order
 * of freeing. Most tests fetch an object through its accessor, act on it and compare its state.
 * The plug-in and key tests also read the application log back from disk, which a worker writes,
 * so the helpers poll for a marker line before anything is compared. Since the objects outlive a
 * single test, the fixture finalises them after each one, and tests that change the environment or
 * the cipher key do so for a limited stretch.
 */
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesPlugins.h"
#include "framework/objects/prmUtilsVersion.h"

#include "framework/params/pmpUtils.h"
#include "platform/os/osModuleVersion.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlUnicode.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The test plug-in, built beside the libraries (framework/CMakeLists.txt).
fs::path TestPlugin() {
    // Two steps up from the program and down again: a program at build/bin/tests gives
    // build/lib/testplugins/libprmTestPlugin.so. The path follows the executable, so the working
    // directory does not matter.
    return fs::path(osModuleVersion::RunningProgram()).parent_path().parent_path() / "lib" / "testplugins" /
           "libprmTestPlugin.so";
}

std::string ReadAll(const std::string& FileName) {
    // A file that does not exist yet yields an empty string rather than an error, which lets
    // WaitForLog poll before the worker has created the log. Binary mode keeps the bytes as they
    // are, as the library images need.
    std::ifstream file(FileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The day's application log as text, once it holds Marker (the log is written by a worker).
std::string WaitForLog(const std::string& Marker) {
    // The name is worked out once, before the loop, so each pass reads the same file.
    const std::string file = pmpUtils::AppLogFolder() + pmpUtils::AppLogName("", rtl::Now());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string text;
    do {
        const std::string bytes = ReadAll(file);
        // The log is UTF-16LE and may be read in the middle of a write. Masking the lowest bit
        // drops an odd last byte: 7 bytes are decoded as 6, and the next pass reads the whole file
        // again.
        text = rtl::Utf16LEBytesToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() & ~size_t{1});
        if (text.find(Marker) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    // A time-out is not reported here: the caller gets whatever text was read last, and its own
    // comparisons fail on it.
    return text;
}

// The build word of the version note, changed in a copy of the file.
void StampBuild(const std::string& FileName, uint32_t Build) {
    // The ASSERT below leaves this function only, not the calling test, so a caller that depends
    // on the stamp has to check the result itself.
    std::string bytes = ReadAll(FileName);
    // The explicit length of 7 keeps the closing NUL in the search key, so a longer word that
    // merely begins with the same letters does not match.
    const std::string owner("Velqor\0", 7);
    const size_t at = bytes.find(owner);
    ASSERT_NE(at, std::string::npos);
    const size_t build = at + 8 + 12; // name padded to 8, then major, minor, release
    // Lowest byte first: 838 is 0x346 and is stored as 46 03 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[build + i] = static_cast<char>((Build >> (8 * i)) & 0xFF);
    // The same number of bytes goes back, so no offset in the library moves, and rewriting an
    // existing file keeps the mode CopyPlugin gave it.
    std::ofstream(FileName, std::ios::binary | std::ios::trunc) << bytes;
}

// The mode is set explicitly after the copy because the loading checks it; a mode inherited from
// the build tree would make the result depend on the builder's umask.
void CopyPlugin(const fs::path& To, fs::perms Mode = fs::perms(0644)) {
    fs::copy_file(TestPlugin(), To, fs::copy_options::overwrite_existing);
    fs::permissions(To, Mode);
}

// Lines of the log from the plug-in folder's first line to the count line,
// without their time stamps.
std::vector<std::string> PluginLogLines(const std::string& Log, const std::string& Folder) {
    std::vector<std::string> all;
    std::istringstream stream(Log);
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Everything up to the first semicolon is the time stamp. A line without one is left out
        // altogether.
        const size_t mark = line.find(';');
        if (mark != std::string::npos) all.push_back(line.substr(mark + 1));
    }
    std::vector<std::string> lines;
    // Searching from the end finds the latest load, since the day's log can hold earlier loads of
    // the same folder. The whole line must match, so the folder /tmp/a is not found in a line
    // about /tmp/ab.
    const auto first = std::find(all.rbegin(), all.rend(), "loading plugins: " + Folder);
    if (first == all.rend()) return lines;
    // The base of a reverse iterator lies one past the element it refers to, so one step back
    // lands on the heading itself.
    for (auto it = first.base() - 1; it != all.end(); ++it) {
        lines.push_back(*it);
        // The count line is included as the last element. When it has not been written yet, the
        // list ends on some other line, which is how WaitForPluginLines recognises an unfinished
        // load.
        if (it->starts_with("Plugins loaded count = ")) break;
    }
    return lines;
}

// The plug-in lines of the folder's last load, once its count line is written.
std::vector<std::string> WaitForPluginLines(const std::string& Folder) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<std::string> lines;
    do {
        // The marker is the folder's heading and not the count line, because a count line from
        // another load may already be in the log. The check below then looks for the count that
        // belongs to this heading.
        lines = PluginLogLines(WaitForLog("loading plugins: " + Folder), Folder);
        if (!lines.empty() && lines.back().starts_with("Plugins loaded count = ")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return lines;
}

// Each test ends by freeing the process-wide objects, so a scale, seed list or parameter list
// changed by one test is not handed on to the next.
class prmEnginesCore : public ::testing::Test {
protected:
    void TearDown() override { prmEngines::Finalize(); }
};

// Callers join file names to these folders without adding a separator, so each must end in a
// slash. The folders under the program and those under the roaming folder are checked against
// their own base.
TEST_F(prmEnginesCore, FoldersEndWithADelimiter) {
    TFrameheart* core = prmEngines::Core();
    const std::string app = core->AppPath();
    ASSERT_FALSE(app.empty());
    EXPECT_EQ(app.back(), '/');
    EXPECT_EQ(core->PluginsPath(), app + "plugins/");
    EXPECT_EQ(core->ReportPath(), app + "reports/");
    EXPECT_EQ(core->FontsPath(), app + "fonts/");
    EXPECT_EQ(core->ResourcePath(), app + "resource/");
    EXPECT_EQ(core->LoggingPath(), core->RoamingPath() + "logs/");
    EXPECT_EQ(core->TemplatesPath(), core->RoamingPath() + "templates/");
    core->SetLogoName("logo.png");
    EXPECT_EQ(core->AppLogo(), app + "images/logo.png");
}

TEST_F(prmEnginesCore, WorkPathDefaultsToTheRoamingFolder) {
    kvtest::TempDir dir;
    // Set before the first path is asked for, so that the folder created by the call below lands
    // in the temporary directory. Locals are destroyed in reverse, so this object goes before the
    // directory it names.
    const kvtest::ScopedEnvironment data("XDG_DATA_HOME", dir.Path().string());
    TFrameheart* core = prmEngines::Core();
    const std::string path = core->GetAppWorkPath();
    EXPECT_EQ(path, core->RoamingPath() + "frameheart_engines_tests/");
    // Asking for the default path also creates it. A path set by hand comes back exactly as given.
    EXPECT_TRUE(fs::is_directory(path));
    core->SetAppWorkPath("/srv/work/");
    EXPECT_EQ(core->GetAppWorkPath(), "/srv/work/");
}

// At scale 125 the value 10 becomes 12.5 and must give 13, and -10 must give -13; rounding half to
// even would give 12 and -12. A scale of 0 means unscaled, so 10 stays 10.
TEST_F(prmEnginesCore, ScaleRoundsHalfAwayFromZero) {
    struct Case {
        Integer Scale, Value, Scaled;
    } cases[] = {{150, 10, 15}, {125, 10, 13}, {0, 10, 10}, {100, 10, 10}, {125, -10, -13}, {-50, 10, -5}};
    TFrameheart* core = prmEngines::Core();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Scale);
        core->SetScale(c.Scale);
        Integer value = c.Value;
        core->ScaleValue(value);
        EXPECT_EQ(value, c.Scaled);
    }
    // Descaling is the inverse: 15 * 100 / 150 = 10. The Int64 variable below checks the wider
    // type in the same way.
    core->SetScale(150);
    Integer value = 15;
    core->DescaleValue(value);
    EXPECT_EQ(value, 10);
    Int64 big = 15;
    core->DescaleValue(big);
    EXPECT_EQ(big, 10);
    core->SetScale(0);
    core->DescaleValue(value); // no division by zero
    EXPECT_EQ(value, 10);
}

TEST_F(prmEnginesCore, CommandLineNamesIgnoreCase) {
    TStringList* params = prmEngines::CMDParams();
    // The list is process-wide and may hold the test program's real arguments, so it is emptied
    // before each set of lines.
    params->Clear();
    // A name with nothing after the equals sign, or a bare flag, does not count as a connection.
    params->Add("ConnectionString=");
    params->Add("Flag");
    EXPECT_FALSE(prmEngines::IsCMDConnection());
    params->Clear();
    params->Add("connectionstring=QQA=");
    params->Add("ConnectionString=second");
    EXPECT_TRUE(prmEngines::IsCMDConnection());
    EXPECT_EQ(params->Values("CONNECTIONSTRING"), "QQA="); // the first line wins
}

TEST_F(prmEnginesCore, ConnectionRecordFromAnOwnerOnlyFile) {
    TprmConnectionInfo record;
    record.DBName = "firm";
    record.DBHost = "db.local";
    record.UserName = "admin";
    kvtest::TempDir dir;
    const std::string file = dir.File("connection");
    // The temporary stream is closed at the end of this statement, so the record is on disk before
    // the mode is set and the file is loaded. The trailing newline checks that the decoding
    // tolerates one.
    std::ofstream(file) << record.GeAsBase64() << "\n";
    ::chmod(file.c_str(), 0600);
    TStringList* params = prmEngines::CMDParams();
    params->Clear();
    params->Add("ConnectionFile=" + file);
    // A ConnectionFile line counts as a connection just as a ConnectionString line does, even
    // before the file is read.
    EXPECT_TRUE(prmEngines::IsCMDConnection());
    prmEngines::LoadCMDConnection();
    EXPECT_EQ(prmEngines::CMDConnectionInfo().DBName, "firm");
    EXPECT_EQ(prmEngines::CMDConnectionInfo().UserName, "admin");
    EXPECT_FALSE(fs::exists(file)); // it held a password
}

TEST_F(prmEnginesCore, ConnectionFileOthersCanReadIsRefused) {
    TprmConnectionInfo record;
    record.DBName = "firm";
    kvtest::TempDir dir;
    const std::string file = dir.File("connection");
    std::ofstream(file) << record.GeAsBase64();
    ::chmod(file.c_str(), 0644);
    TStringList* params = prmEngines::CMDParams();
    params->Clear();
    params->Add("ConnectionFile=" + file);
    prmEngines::LoadCMDConnection();
    // The refusal raises nothing: the record simply stays empty. This also shows that no record
    // loaded by an earlier test in the same process is left over.
    EXPECT_EQ(prmEngines::CMDConnectionInfo().DBName, "");
}

TEST_F(prmEnginesCore, ConnectionRecordFromAnInheritedDescriptor) {
    TprmConnectionInfo record;
    record.DBName = "piped";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string text = record.GeAsBase64();
    // The text is far smaller than a pipe's buffer, so this write finishes although nobody is
    // reading yet. The write end must then be closed, or a reader that reads to the end of the
    // file would wait for ever.
    ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fds[1]);
    TStringList* params = prmEngines::CMDParams();
    params->Clear();
    params->Add("ConnectionFD=" + std::to_string(fds[0]));
    prmEngines::LoadCMDConnection();
    EXPECT_EQ(prmEngines::CMDConnectionInfo().DBName, "piped");
    // Asking for the flags of a closed descriptor fails with -1. The loading owns the descriptor
    // it was given, so the test does not close it.
    EXPECT_EQ(::fcntl(fds[0], F_GETFD), -1); // read and closed
}

TEST_F(prmEnginesCore, DateFormatsFromThePosixLocale) {
    // LC_ALL overrides LANG and the other LC_ variables, so the result does not depend on the
    // machine's locale.
    const kvtest::ScopedEnvironment all("LC_ALL", "C");
    TStringList list;
    prmEngines::FillDateFormats(list);
    // The number beside each format is 1 when it contains a date and 0 when it is time only. The
    // am/pm format appears twice, so duplicates are kept rather than merged.
    const std::vector<std::pair<std::string, Integer>> expected = {
        {"mm/dd/yy", 1}, {"yyyy-mm-dd hh:mm:ss", 1}, {"hh:mm:ss yyyy-mm-dd", 1}, {"hh:mm:ss dd/mm/yyyy", 1},
        {"hh:mm:ss", 0}, {"hh:mm:ss am/pm", 0},      {"hh:mm:ss am/pm", 0}};
    ASSERT_EQ(list.Count(), static_cast<Integer>(expected.size()));
    for (Integer i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i], expected[i].first);
        // The object slot carries a plain number instead of a pointer, so it is cast back and must
        // not be dereferenced.
        EXPECT_EQ(static_cast<Integer>(reinterpret_cast<uintptr_t>(list.Objects(i))), expected[i].second);
    }
    EXPECT_EQ(prmEngines::DateFormats()->Count(), static_cast<Integer>(expected.size()));
}

TEST_F(prmEnginesCore, PosixFormatsTurnIntoDayMonthLetters) {
    // Months and minutes both turn into mm, so %m and %M differ only by their place in the format.
    // The E and O modifiers are dropped (%Ey gives yy), %T expands to hours, minutes and seconds,
    // and a doubled percent sign gives one.
    struct Case {
        const char* Posix;
        const char* Format;
    } cases[] = {
        {"%d.%m.%Y", "dd.mm.yyyy"}, {"%e/%b/%y", "d/mmm/yy"}, {"%A %B", "dddd mmmm"}, {"%I:%M:%S %p", "hh:mm:ss am/pm"},
        {"%Ey %Od", "yy dd"},       {"%T", "hh:mm:ss"},       {"100%%", "100%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Posix);
        EXPECT_EQ(prmEngines::PosixToDateFormat(c.Posix), c.Format);
    }
}

TEST_F(prmEnginesCore, LoadFontsMakesAFontVisibleThroughFontconfig) {
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(dejavu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    kvtest::TempDir dir;
    fs::copy_file(dejavu, dir.Path() / "AppFont.ttf");
    // A file that is no font must not keep the one beside it from being registered.
    std::ofstream(dir.File("notes.txt")) << "not a font";
    prmEngines::Core()->LoadFonts(dir.Path().string());

    // The application set holds fonts added at run time, apart from the system's own. It belongs
    // to the configuration and is not freed here.
    FcFontSet* fonts = ::FcConfigGetFonts(::FcConfigGetCurrent(), FcSetApplication);
    ASSERT_NE(fonts, nullptr);
    bool found = false;
    for (int i = 0; i < fonts->nfont && !found; ++i) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        // Both strings point into the pattern and are not freed either. The path is compared as
        // well as the family, so an installed DejaVu Sans cannot be mistaken for the copy.
        if (::FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            ::FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            found = reinterpret_cast<const char*>(file) == dir.File("AppFont.ttf") &&
                    std::string(reinterpret_cast<const char*>(family)) == "DejaVu Sans";
    }
    EXPECT_TRUE(found);
    // fontconfig keeps its tables as offsets that the leak checker cannot
    // follow; the test releases them (a program keeps its fonts to the end).
    ::FcFini();
}

// Seven libraries and a text file go into one folder, each meant to take a different path: three
// load, one is built for another version, one is open to others, one lacks a dependency and one is
// cut short. The log, the failure list and the plug-in list are then compared entry by entry.
TEST_F(prmEnginesCore, PluginsLoadInNameOrderWithTheProgramsVersion) {
    ASSERT_TRUE(fs::exists(TestPlugin())) << TestPlugin();
    kvtest::TempDir data;
    const kvtest::ScopedEnvironment home("XDG_DATA_HOME", data.Path().string());
    kvtest::TempDir dir;
    const fs::path folder = dir.Path() / "plugins";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms(0755));
    // The copies are made out of order and in mixed case, and the expected order ignores case:
    // aBroken comes before AModule, which byte order would reverse. They are separate files
    // because the loader treats one inode as one library and would run its registrar once.
    CopyPlugin(folder / "bModule.so");
    CopyPlugin(folder / "AModule.so");
    CopyPlugin(folder / "cModule.so");
    CopyPlugin(folder / "bNewer.so");
    StampBuild((folder / "bNewer.so").string(), 838);
    std::ofstream(folder / "readme.txt") << "not a plug-in";
    // A library that needs a library nobody has: its version reads, the loader refuses it.
    {
        std::string bytes = ReadAll(TestPlugin().string());
        // The dependency's name is changed in place, f to X at offset 3, giving libXrameheart.so.
        // The length stays the same, so the rest of the file is unmoved and still readable.
        const size_t needed = bytes.find("libframeheart.so");
        ASSERT_NE(needed, std::string::npos);
        bytes[needed + 3] = 'X';
        std::ofstream(folder / "aBroken.so", std::ios::binary) << bytes;
        fs::permissions(folder / "aBroken.so", fs::perms(0644));
        // A copy cut short: mapping it would end the process, so it is not handed to the loader.
        std::ofstream(folder / "eCut.so", std::ios::binary) << bytes.substr(0, 4096);
        fs::permissions(folder / "eCut.so", fs::perms(0644));
    }
    CopyPlugin(folder / "dShared.so", fs::perms(0666)); // others could replace its code

    // Taken before the load and compared as a difference, since libraries already in the process
    // may have registered seeds of their own.
    const Int64 seedsBefore = prmEngines::SeedList()->Count();
    TFrameheart* core = prmEngines::Core();
    core->LoadPlugins(folder.string());
    const std::string version = core->Version();
    // The literal version in the lines below depends on this, so the test stops here if it
    // differs.
    ASSERT_EQ(version, "1.0.0.0");

    const std::vector<std::string> lines = PluginLogLines(WaitForLog("Plugins loaded count = 3"), folder.string());
    // The heading and the count make 2, the three good modules 3, aBroken and eCut 2 each, bNewer
    // and dShared 1 each: 11 in all. The last two have no "loading" line because they are turned
    // down before the loader is tried. The text file leaves no line.
    ASSERT_EQ(lines.size(), 11u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "loading plugins: " + folder.string());
    EXPECT_EQ(lines[1], "loading " + (folder / "aBroken.so").string() + " " + version);
    // The loader's reason in the brackets, and no error number: the loader sets none.
    EXPECT_TRUE(lines[2].starts_with("Error : aBroken.so 1.0.0.0 fail to load![libXrameheart.so: cannot open"))
        << lines[2];
    EXPECT_TRUE(lines[2].ends_with("]")) << lines[2];
    EXPECT_EQ(lines[3], "loading " + (folder / "AModule.so").string() + " " + version);
    EXPECT_EQ(lines[4], "loading " + (folder / "bModule.so").string() + " " + version);
    // bNewer.so, built for another version, is skipped and says so; dShared.so is refused.
    const std::string newer = prmUtils::GetFileVersion((folder / "bNewer.so").string());
    // Guards against a stamp that changed nothing, which would make bNewer an ordinary plug-in.
    ASSERT_NE(newer, version);
    EXPECT_EQ(lines[5], "Error : bNewer.so " + newer + " skipped: built for version " + newer +
                            ", the program is " + version);
    EXPECT_EQ(lines[6], "loading " + (folder / "cModule.so").string() + " " + version);
    EXPECT_EQ(lines[7], "Error : dShared.so 1.0.0.0 refused: writable by other users");
    EXPECT_EQ(lines[8], "loading " + (folder / "eCut.so").string() + " " + version);
    EXPECT_EQ(lines[9], "Error : eCut.so 1.0.0.0 fail to load![file is shorter than its segments]");
    EXPECT_EQ(lines[10], "Plugins loaded count = 3");
    // Every file not loaded, with its reason, for the main window to show.
    const std::vector<std::string>& failures = prmEngines::PluginFailures();
    // Same order as the log, with the bare file name and the reason. The three loaded modules and
    // the text file do not appear.
    ASSERT_EQ(failures.size(), 4u) << testing::PrintToString(failures);
    EXPECT_TRUE(failures[0].starts_with("aBroken.so: libXrameheart.so: cannot open")) << failures[0];
    EXPECT_EQ(failures[1], "bNewer.so: built for version " + newer + ", the program is " + version);
    EXPECT_EQ(failures[2], "dShared.so: writable by other users");
    EXPECT_EQ(failures[3], "eCut.so: file is shorter than its segments");

    ASSERT_EQ(core->Plugins().Count(), 3);
    EXPECT_EQ(core->Plugins()[0], "AModule.so");
    EXPECT_NE(core->Plugins().Objects(0), nullptr);
    // Each plug-in's registrar added its seed to the one process-wide list.
    EXPECT_EQ(prmEngines::SeedList()->Count(), seedsBefore + 3);
    EXPECT_NE(prmEngines::SeedList()->Find("TestPluginSeed"), nullptr);
}

// The start-up takes the deployment's key from an owner-only file and says,
// once, when the shipped key stays in force.
TEST_F(prmEnginesCore, StartUpTakesTheDeploymentKey) {
    kvtest::TempDir dir;
    {
        // The inner block ends the changed environment before the key files are tried; those are
        // passed by full path.
        kvtest::ScopedEnvironment config("XDG_CONFIG_HOME", dir.File("config"));
        EXPECT_EQ(prmEngines::TextCipherKeyFile(), dir.File("config") + "/Velqor/text.key");
    }
    TprmCipherKey deployed;
    for (uint8_t i = 0; i < 16; ++i)
        deployed[i] = i;
    // A null Error means that no error line is expected. A missing file is such a case: it leaves
    // the shipped key in force and brings the warning, but it is not an error.
    struct Case {
        const char* Name;
        const char* Content; // no file when null
        fs::perms Mode;
        bool Loaded;
        const char* Error;
    };
    // Each faulty case breaks one rule only: the file others can read holds a full key, and the
    // short one has the right mode.
    const Case cases[] = {
        {"missing", nullptr, fs::perms::none, false, nullptr},
        {"owner-only", "000102030405060708090A0B0C0D0E0F\n", fs::perms(0600), true, nullptr},
        {"readable by others", "000102030405060708090A0B0C0D0E0F\n", fs::perms(0644), false,
         "must be readable by its owner only"},
        {"short", "0001\n", fs::perms(0600), false, "must hold 32 hexadecimal digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = dir.File(std::string(c.Name) + ".key");
        if (c.Content != nullptr) {
            std::ofstream(file) << c.Content;
            fs::permissions(file, c.Mode);
        }
        // The key is process-wide, so it goes back to the shipped one before each case. Otherwise
        // the key loaded by "owner-only" would still be in force for "readable by others" and look
        // as if that file had been accepted.
        prmClasses::SetTextCipherKey(prmClasses::DefaultTextCipherKey());
        prmEngines::LoadTextCipherKey(file);
        EXPECT_EQ(prmClasses::TextCipherKey() == deployed, c.Loaded);
        // Logged after the load, so the test can take its arrival as the sign that earlier lines
        // are written too. Without it, a count of zero warnings could merely mean that the worker
        // was late.
        const std::string marker = "after the key of " + file;
        pmpUtils::LogAppMsg(marker);
        const std::string log = WaitForLog(marker);
        const std::string warning = "Warning : the shipped text cipher key is in force";
        Integer warnings = 0;
        bool error = false;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            // All cases write to the same log, so a line counts only if it also names this case's
            // file. The marker names the file too, but contains neither the warning nor an error
            // prefix.
            if (line.find(warning) != std::string::npos && line.find(file) != std::string::npos) ++warnings;
            if (c.Error && line.find("Error : ") != std::string::npos && line.find(file) != std::string::npos &&
                line.find(c.Error) != std::string::npos)
                error = true;
        }
        EXPECT_EQ(warnings, c.Loaded ? 0 : 1);
        EXPECT_EQ(error, c.Error != nullptr);
    }
    prmClasses::SetTextCipherKey(prmClasses::DefaultTextCipherKey());
}

TEST_F(prmEnginesCore, PluginFolderOthersCanWriteIsRefused) {
    kvtest::TempDir data;
    const kvtest::ScopedEnvironment home("XDG_DATA_HOME", data.Path().string());
    kvtest::TempDir dir;
    const fs::path folder = dir.Path() / "shared";
    fs::create_directory(folder);
    CopyPlugin(folder / "module.so");
    // The module keeps its mode of 0644, so the folder's own mode is the one reason for the
    // refusal. It is opened up last, after the copy is in place.
    fs::permissions(folder, fs::perms(0777));
    prmEngines::Core()->LoadPlugins(folder.string());
    const std::vector<std::string> lines = WaitForPluginLines(folder.string());
    // Heading, refusal and count: the folder is turned down as a whole, and its files are not
    // mentioned one by one.
    ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[1], "Error : " + folder.string() + " refused: writable by other users");
    EXPECT_EQ(lines[2], "Plugins loaded count = 0");
    EXPECT_EQ(prmEngines::PluginFailures(),
              std::vector<std::string>{folder.string() + ": writable by other users"});
}

TEST_F(prmEnginesCore, PluginFolderUnderAParentOthersCanWriteIsRefused) {
    kvtest::TempDir data;
    const kvtest::ScopedEnvironment home("XDG_DATA_HOME", data.Path().string());
    kvtest::TempDir dir;
    const fs::path open = dir.Path() / "open";
    const fs::path folder = open / "plugins";
    fs::create_directories(folder);
    // The plug-in folder itself is in order; only its parent is opened further down, so the check
    // has to climb the path.
    fs::permissions(folder, fs::perms(0755));
    CopyPlugin(folder / "module.so");
    fs::permissions(open, fs::perms(0777)); // anyone may rename "plugins" and put another in its place
    prmEngines::Core()->LoadPlugins(folder.string());
    const std::vector<std::string> lines = WaitForPluginLines(folder.string());
    ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
    // The refusal names the plug-in folder as it was passed in but the parent by its resolved
    // path, hence canonical, which matters when the temporary directory is reached through a
    // symbolic link.
    EXPECT_EQ(lines[1], "Error : " + folder.string() + " refused: folder " + fs::canonical(open).string() +
                            " is open to other users");
    EXPECT_EQ(lines[2], "Plugins loaded count = 0");
}

TEST_F(prmEnginesCore, MissingPluginFolderLogsOnlyTheCount) {
    kvtest::TempDir data;
    const kvtest::ScopedEnvironment home("XDG_DATA_HOME", data.Path().string());
    const std::string folder = data.File("none");
    prmEngines::Core()->LoadPlugins(folder);
    const std::vector<std::string> lines = PluginLogLines(WaitForLog("Plugins loaded count = 0"), folder);
    EXPECT_EQ(lines, (std::vector<std::string>{"loading plugins: " + folder, "Plugins loaded count = 0"}));
    EXPECT_TRUE(prmEngines::PluginFailures().empty()) << "no folder, nothing failed; the last load's list is gone";
}

// Records the order in which the registries are freed.
std::vector<int>& FreedSlots() {
    // A function's static, so that the destructors, which run inside Finalize, and the test body
    // reach the same list.
    static std::vector<int> freed;
    return freed;
}

// Reports its slot number when destroyed, or -1 if the slot still holds an object, so a wrong
// order and a slot emptied too late both show up in one comparison. It peeks because looking must
// not create a new object in the middle of freeing.
class TRecordingRegistry : public TObject {
public:
    explicit TRecordingRegistry(TEngineRegistry Slot) : FSlot(Slot) {}
    ~TRecordingRegistry() override {
        // The slot is already empty while the object goes.
        FreedSlots().push_back(prmEngines::PeekRegistry(FSlot) == nullptr ? static_cast<int>(FSlot) : -1);
    }

private:
    TEngineRegistry FSlot;
};

TEST_F(prmEnginesCore, FinalisationFreesInTheEnginesOrder) {
    // Empties the slots first, so that each RegistryObject call below fills its slot with a
    // recording object. The list is cleared afterwards so that it starts empty.
    prmEngines::Finalize();
    FreedSlots().clear();
    std::vector<int> expected;
    // Made in reverse, so that the order of making cannot be what is checked.
    for (int slot = static_cast<int>(TEngineRegistry::Count) - 1; slot >= 0; --slot) {
        const auto which = static_cast<TEngineRegistry>(slot);
        prmEngines::RegistryObject(which, [which] { return std::make_unique<TRecordingRegistry>(which); });
    }
    // Freeing must follow the enumeration from 0 to Count - 1, the exact opposite of the order of
    // making.
    for (int slot = 0; slot < static_cast<int>(TEngineRegistry::Count); ++slot)
        expected.push_back(slot);
    prmEngines::Finalize();
    EXPECT_EQ(FreedSlots(), expected);
}

TEST_F(prmEnginesCore, AnAccessorAfterFinalisationMakesANewObject) {
    prmEngines::Core()->SetScale(150);
    prmEngines::SeedList()->Open();
    prmEngines::Finalize();
    // Must come before the next Core() call, which fills the slot again.
    EXPECT_EQ(prmEngines::PeekRegistry(TEngineRegistry::Core), nullptr);
    // The scale of 150 and the opened list went with the old objects; the new ones start at 0 and
    // closed.
    EXPECT_EQ(prmEngines::Core()->Scale(), 0);
    EXPECT_TRUE(prmEngines::SeedList()->Closed());
}

} // namespace
