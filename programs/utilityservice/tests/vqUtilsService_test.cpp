/*
 * Tests the built program from outside: the TToolhost helper starts it in a temporary HOME, and
 * curl, sqlite3 and openssl then look at its answers and at what it leaves on disk. Other tests
 * run its one-shot console commands or the script scripts/run-utility. The caption test starts no
 * process; it scans the C++ sources of the pages for literal caption ids, adds the ids built at
 * run time and looks each up in the Arabic file. The last test calls CertificateHosts directly.
 * TOOLHOST_PROGRAM and TOOLHOST_SOURCE_ROOT must name the built program and the source tree.
 */
#include "programs/utilityservice/vqUtilsService.h"
#include "programs/utilityservice/tests/vqToolhost.h"
#include "programs/utilityservice/tasks/vqTasks.h"

#include "base/commons/kvDON.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

namespace fs = std::filesystem;

using namespace vqtest;

namespace {

// GoogleTest builds a new fixture object for each test, so the tests share no HOME and no store. A
// TToolhost is a local of the test body and so has ended its process before Dir is destroyed.
class vqToolhostProgram : public ::testing::Test {
protected:
    fs::path Home() const { return Dir.Path(); }
    fs::path Work() const { return Dir.Path() / "Velqor"; }
    kvtest::TempDir Dir;
};

} // namespace

TEST_F(vqToolhostProgram, ANewUserSignsInMakesAKeyAndFindsEverythingPrivate) {
    TToolhost host(Home(), {});
    // The constructor has already polled /fs/auth until something answered or its 200 tries ran
    // out, so start-up text is looked for here without another wait.
    const std::string output = host.Output();
    const std::string marker = "the password of admin is: ";
    ASSERT_NE(output.find(marker), std::string::npos) << output;
    // The generated password is 12 random bytes written as hex, hence 24 characters after the
    // marker; see CreateDatabase in vqCore.cpp.
    const std::string password = output.substr(output.find(marker) + marker.size(), 24);

    // The log-in of the README: the password's client hash as JSON.
    const std::string answer = LogIn(host, "admin", ClientHash(password));
    EXPECT_EQ(Member(answer, "state"), "ok") << answer;
    const std::string token = Member(answer, "token");
    ASSERT_FALSE(token.empty()) << answer;
    EXPECT_NE(TToolhost::Curl({host.URL() + "/fs/auth", "-H", "Authorization: Bearer " + token}).find("authorized"),
              std::string::npos);

    // A key made at the console while the server runs, shown once.
    const std::string made = host.Command({"MakeKey", "admin", "all", "first", "key"});
    const size_t start = made.find("vq_");
    ASSERT_NE(start, std::string::npos) << made;
    // A key is "vq_" and the 64 hex digits of a SHA-256, 3 + 64 = 67 characters.
    const std::string key = made.substr(start, 67);
    EXPECT_TRUE(made.starts_with("API key of admin (upload, delete, overwrite):\n" + key + "\n")) << made;
    // The sqlite3 tool reads the store while the server still runs. A count of 0 for the clear
    // key, together with the note found next, shows that the row exists but holds something other
    // than the key itself.
    EXPECT_EQ(kvtest::RunTool({"sqlite3", (Work() / "data" / "utils.sqlite").string(),
                               "select count(*) from api_keys where api_key = '" + key + "'"}),
              "0\n")
        << "the store keeps its hash only";
    // The words after "all" on the command line, "first" and "key", arrive as one note joined with
    // a blank.
    EXPECT_EQ(kvtest::RunTool({"sqlite3", (Work() / "data" / "utils.sqlite").string(), "select note from api_keys"}),
              "first key\n");
    EXPECT_EQ(host.Command({"MakeKey", "nobody"}), "Cannot make an API key for \"nobody\": no such user\n");

    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before curl reads it.
    std::ofstream(Home() / "report.txt") << "private";
    const std::string uploaded = TToolhost::Curl({"-X", "POST", host.URL() + "/fs/files", "-H", "X-API-Key: " + key,
                                                  "-F", "file=@" + (Home() / "report.txt").string()});
    EXPECT_EQ(Member(uploaded, "state"), "ok") << uploaded;

    // The work folder, the store, the keys and the uploads are the owner's alone.
    const fs::perms folder = fs::perms::owner_all;
    const fs::perms file = fs::perms::owner_read | fs::perms::owner_write;
    EXPECT_EQ(ModeOf(Work()), folder);
    EXPECT_EQ(ModeOf(Work() / "data"), folder);
    EXPECT_EQ(ModeOf(Work() / "files"), folder);
    EXPECT_EQ(ModeOf(Work() / "data" / "utils.sqlite"), file);
    EXPECT_EQ(ModeOf(Work() / "data" / "jwt.secret"), file);
    std::set<std::string> uploads;
    // The walk covers the whole work folder, so a file or folder that a later change adds there
    // with wider access fails here without being named in the test.
    for (const auto& entry : fs::recursive_directory_iterator(Work())) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(ModeOf(entry.path()), entry.is_directory() ? folder : file);
        // Going up two parents picks files exactly one folder below uploads, such as
        // uploads/<folder>/report.txt, whatever that folder is called.
        if (entry.is_regular_file() && entry.path().parent_path().parent_path() == Work() / "uploads")
            uploads.insert(entry.path().filename().string());
    }
    // An upload leaves two files: the content under its own name and a JSON file beside it, named
    // with a leading dot and ".json" at the end.
    EXPECT_EQ(uploads, (std::set<std::string>{"report.txt", ".report.txt.json"})) << uploaded;
}

TEST_F(vqToolhostProgram, WrongPasswordsInARowAreLockedOut) {
    // With the password set, the store is created with "right" and none is generated.
    TToolhost host(Home(), {"adminpassword=right"});
    const std::string wrong = ClientHash("wrong");
    // Five failures are still answered with 401; the sixth attempt, after the loop, is the first
    // to get 429.
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Member(LogIn(host, "admin", wrong), "state"), "401");
    }
    const std::string locked = LogIn(host, "admin", wrong);
    EXPECT_EQ(Member(locked, "state"), "429") << locked;
    // The text after "try again in " depends on the time left, so the test compares the fixed part
    // alone.
    EXPECT_NE(Member(locked, "message").find("too many failed log-ins: try again in "), std::string::npos);
    // Locked means the right password is not even checked, and a name the
    // store does not hold is counted the same way.
    EXPECT_EQ(Member(LogIn(host, "admin", ClientHash("right")), "state"), "429");
    // "nobody" gets its own five 401 answers although "admin" is locked from the same address, so
    // the lock is not kept by address alone.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(Member(LogIn(host, "nobody", wrong), "state"), "401");
    EXPECT_EQ(Member(LogIn(host, "nobody", wrong), "state"), "429");
}

TEST_F(vqToolhostProgram, MakeCertNamesTheHostSoCurlAndTheOwnCommandsVerifyIt) {
    // The program has not run yet in this HOME, so the test makes the work folder itself to have a
    // place for the configuration.
    fs::create_directories(Work());
    std::ofstream(Work() / "Toolhost.conf") << "adminpassword=x\n";
    EXPECT_EQ(TToolhost::RunCommand(Home(), {"MakeCert"}),
              "Certificate files generated in " + Work().string() + "/\n  for the hosts localhost, 127.0.0.1\n");
    const std::string certificate = (Work() / "certificate.pem").string();
    const std::string text = kvtest::RunTool({"openssl", "x509", "-in", certificate, "-noout", "-text"});
    // This is how openssl prints the extension: a blank ends the heading line and the names follow
    // on the next line after 16 blanks. Both names must stand there in this order.
    EXPECT_NE(text.find("X509v3 Subject Alternative Name: \n                DNS:localhost, IP Address:127.0.0.1"),
              std::string::npos)
        << text;
    const std::string made = TToolhost::RunCommand(Home(), {"MakeKey", "admin"});
    // As in the first test, 67 characters from "vq_" on are the key.
    const std::string key = made.substr(made.find("vq_"), 67);
    // Opening the stream empties the old file, so adminpassword is written again with the new
    // lines. The console commands run later as separate processes and learn from this file to use
    // https and which key to send.
    std::ofstream(Work() / "Toolhost.conf") << "adminpassword=x\nssl=yes\napikey=" << key << "\n";

    // The setting is given here as well as in the file, because the TToolhost constructor looks
    // for "ssl=yes" in its arguments to choose between http and https while it waits for the
    // server.
    TToolhost host(Home(), {"ssl=yes"});
    // curl checks the chain and the name against the certificate alone.
    for (const char* name : {"localhost", "127.0.0.1"}) {
        SCOPED_TRACE(name);
        // Starts at -1, so a status that was never filled in cannot pass for success.
        int status = -1;
        const std::string answer = kvtest::RunTool({"curl", "-sS", "--max-time", "20", "--cacert", certificate,
                                                    std::string("https://") + name + ":" + host.Port + "/fs/auth"},
                                                   status);
        EXPECT_EQ(status, 0) << answer;
        // The request carries no credentials, so "unauthorized" is the wanted answer: it proves
        // that the TLS handshake passed and the server replied.
        EXPECT_NE(answer.find("unauthorized"), std::string::npos) << answer;
    }
    int status = -1;
    // The same request without --cacert: curl then goes by the system's authorities, which do not
    // include the one just made.
    kvtest::RunTool({"curl", "-sS", "--max-time", "20", "https://localhost:" + host.Port + "/fs/auth"}, status);
    EXPECT_NE(status, 0) << "an unknown authority is refused";
    // The program's own file commands trust the certificate it made.
    EXPECT_EQ(host.Command({"List"}),
              "Files in the storage root (https://localhost:" + host.Port + "/fs):\n\n  (empty)\nTotal: 0 file(s)\n");
}

TEST_F(vqToolhostProgram, ARestartServesAtOnceOnThePortItJustLeft) {
    std::string port;
    {
        TToolhost host(Home(), {"adminpassword=x"});
        // The port outlives the first host in this copy; a second FreePort() would most likely
        // choose another one and the test would prove nothing.
        port = host.Port;
        // Connections the server closes wait out TIME_WAIT on its port.
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(TToolhost::Curl({host.URL() + "/fs/auth"}).find("unauthorized"), std::string::npos);
    }
    // The inner scope has ended the first process, so the second starts on the port right after
    // it. The constructor does not throw when the server never answers; a failed bind shows in the
    // checks below.
    TToolhost again(Home(), {"adminpassword=x"}, port);
    EXPECT_NE(TToolhost::Curl({again.URL() + "/fs/auth"}).find("unauthorized"), std::string::npos) << again.Output();
    EXPECT_NE(again.Output().find("Server Utils started at port: " + port), std::string::npos) << again.Output();
}

// scripts/run-utility with VELQOR_BUILD runs that tree's program as it is,
// as scripts/run-client does; a relative tree is taken from the caller's folder.
TEST_F(vqToolhostProgram, RunUtilityTakesTheBuildTreeItIsGiven) {
    // The program lies in <tree>/bin/toolhost, so two steps up give the build tree.
    const fs::path build = fs::path(TOOLHOST_PROGRAM).parent_path().parent_path();
    const std::string script = std::string(TOOLHOST_SOURCE_ROOT) + "/scripts/run-utility";
    // The first case gives the tree as TOOLHOST_PROGRAM yields it and calls from HOME; the second
    // calls from the tree's parent and gives just the tree's folder name.
    const struct {
        std::string Folder; // where it is called
        std::string Tree;   // VELQOR_BUILD as given
    } cases[] = {
        {Home().string(), build.string()},
        {build.parent_path().string(), build.filename().string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tree);
        const std::string port = FreePort();
        int status = -1;
        // "Exit" is passed as the program's input, so its console ends the run and the call
        // returns with a status.
        const std::string output =
            kvtest::RunTool({"env", "-C", c.Folder, "HOME=" + Home().string(), "VELQOR_BUILD=" + c.Tree, script,
                             "port=" + port, "adminpassword=x"},
                            "Exit\n", status);
        EXPECT_EQ(status, 0) << output;
        // Both cases expect the same full path, so the short name of the second must have been
        // resolved against the calling folder.
        EXPECT_NE(output.find("Starting the utility service " + (build / "bin" / "toolhost").string() + "\n"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("Server Utils started at port: " + port), std::string::npos) << output;
    }
    // A tree that does not exist must end the script with status 1 before it prints anything.
    int status = -1;
    const std::string output = kvtest::RunTool(
        {"env", "HOME=" + Home().string(), "VELQOR_BUILD=" + (Home() / "no-tree").string(), script}, "", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, "") << "nothing is built or started";
}

namespace {

// A file that cannot be opened gives an empty text, in which the scan finds nothing.
std::string CaptionSourceText(const fs::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every caption id the pages' sources ask the translation for with a
// literal id and default: _T("id", "Default"), T(Ctx, "id", "Default"),
// _T("id", language, "Default").
class TCaptionScan {
public:
    // Keeps a reference, not a copy: the text must outlive the scanner, so do not pass a temporary
    // to an object that is kept.
    explicit TCaptionScan(const std::string& AText) : FText(AText) {}

    // Looks at each "T(" in turn. The search goes on from just behind the last "T(" and not from
    // FPos, so a call nested in another call's arguments is found too.
    void Collect(std::set<std::string>& IDs) {
        for (size_t at = FText.find("T("); at != std::string::npos; at = FText.find("T(", at + 2)) {
            size_t begin = at;
            if (begin > 0 && FText[begin - 1] == '_') --begin;
            // A letter, digit or underscore before the name means that it is the tail of a longer
            // one: "FORMAT(" is skipped at its "T(", while "_T(" and "T(" pass.
            if (begin > 0 && (std::isalnum(static_cast<unsigned char>(FText[begin - 1])) || FText[begin - 1] == '_'))
                continue;
            FPos = at + 2;
            std::string id, text;
            Word(); // the context before the id
            // For T(Ctx, "id", "Default"), Word() takes "Ctx,", Literal() takes "id", Comma() the
            // next comma; the second Word() finds no word and leaves FPos alone. An id put
            // together from parts has no comma right after its literal and is passed over; the
            // test adds such ids by hand.
            if (!Literal(id) || id.empty() || !Comma()) continue;
            Word(); // the language between the id and the default
            // Without a literal default the call does not count, so other functions whose names
            // end the same way seldom get in.
            if (Literal(text)) IDs.insert(id);
        }
    }

private:
    void Blanks() {
        while (FPos < FText.size() && std::isspace(static_cast<unsigned char>(FText[FPos])))
            ++FPos;
    }
    // An identifier or a member chain ("Ctx", "Ctx.Language") and the comma after it.
    bool Word() {
        Blanks();
        const size_t start = FPos;
        while (FPos < FText.size() &&
               (std::isalnum(static_cast<unsigned char>(FText[FPos])) || FText[FPos] == '_' || FText[FPos] == '.'))
            ++FPos;
        if (FPos > start && Comma()) return true;
        // A word without a comma behind it is given back, so that the next Literal() starts at the
        // same place.
        FPos = start;
        return false;
    }
    bool Comma() {
        Blanks();
        if (FPos < FText.size() && FText[FPos] == ',') {
            ++FPos;
            return true;
        }
        return false;
    }
    // Changes Value and FPos on success alone. A literal that never closes gives false.
    bool Literal(std::string& Value) {
        Blanks();
        if (FPos >= FText.size() || FText[FPos] != '"') return false;
        std::string value;
        for (size_t i = FPos + 1; i < FText.size(); ++i) {
            // The character after a backslash is taken as it is, so \" does not end the literal;
            // \n becomes a plain n, which is enough as the default is not compared.
            if (FText[i] == '\\' && i + 1 < FText.size()) {
                value += FText[++i];
            } else if (FText[i] == '"') {
                FPos = i + 1;
                Value = value;
                return true;
            } else {
                value += FText[i];
            }
        }
        return false;
    }

    const std::string& FText;
    size_t FPos = 0;
};

std::set<std::string> CaptionIDs(const fs::path& Folder) {
    std::set<std::string> ids;
    for (const auto& entry : fs::recursive_directory_iterator(Folder)) {
        const std::string path = entry.path().string();
        // Test folders are left out because the scan does not skip comments: the samples above the
        // scanner in this file would count as captions.
        if (!entry.is_regular_file() || path.find("/tests/") != std::string::npos) continue;
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
        const std::string text = CaptionSourceText(entry.path());
        TCaptionScan(text).Collect(ids);
    }
    return ids;
}

} // namespace

// The Arabic caption file beside the program has a text for every caption the
// pages ask for, so that a page in Arabic shows no English default.
TEST(vqCaptions, EveryCaptionOfThePagesHasItsArabicText) {
    const fs::path file = fs::path(TOOLHOST_PROGRAM).parent_path() / "languages" / "ar.json";
    ASSERT_TRUE(fs::exists(file)) << file;
    const std::unique_ptr<TDON_Value> captions = kvDON::JsonParseValueString(CaptionSourceText(file), {});
    ASSERT_TRUE(captions);
    const fs::path root(TOOLHOST_SOURCE_ROOT);
    std::set<std::string> ids = CaptionIDs(root / "programs" / "utilityservice");
    const std::set<std::string> web = CaptionIDs(root / "base" / "web");
    ids.insert(web.begin(), web.end());
    // Guards against an empty pass: with few or no ids found, the loop below would succeed without
    // having checked much.
    ASSERT_GT(ids.size(), 200U) << "the sources were not found";
    // Ids the pages build: the navigation of each module, the task kinds,
    // frequencies and week days, the note states and their actions, the
    // preview's texts.
    for (const char* module : {"home", "notes", "fileserver", "tasks"})
        ids.insert(std::string("nav.") + module);
    for (const char* kind : {"PGBackup", "Universal", "Script", "Mail"})
        ids.insert(kind);
    // Runs over the enumeration's values, so a new frequency placed before tsfUnknown is checked
    // without a change here.
    for (int frequency = tsfMinutely; frequency < tsfUnknown; ++frequency)
        ids.insert("freq." + vqTasks::FrequencyName(static_cast<TScheduleFrequency>(frequency)));
    for (int day = 1; day <= 7; ++day)
        ids.insert("days." + std::to_string(day));
    for (const char* state : {"active", "resolved", "rejected", "done", "archived", "restore", "reopen", "resolve",
                              "reject", "done_action", "archive"})
        ids.insert(std::string("notes.state.") + state);
    for (const char* text : {"close", "download", "open", "loading", "unsupported", "failed"})
        ids.insert(std::string("kvw.preview.") + text);
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        // SCOPED_TRACE names the id in a failure. The ASSERT leaves the test at the first missing
        // caption, so further gaps show one run at a time.
        const TDON_Value* caption = captions->FindItem(id);
        ASSERT_NE(caption, nullptr) << "no Arabic text";
        const std::string text = caption->GetAsString();
        // Arabic letters take two bytes in UTF-8, starting with 0xD8 to 0xDB.
        EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](char c) {
            // The cast matters where char is signed: 0xD8 would be -40 there and never reach the
            // lower bound. One Arabic letter is enough, so a text may also hold Latin names or
            // digits.
            return static_cast<unsigned char>(c) >= 0xD8 && static_cast<unsigned char>(c) <= 0xDB;
        })) << text;
    }
}

// An empty host and the loopback names give the same pair, blanks around the host are dropped, and
// another host stands alone without the loopback names.
TEST(vqUtilsServiceHosts, CertificateHosts) {
    const struct {
        std::string Host;
        std::vector<std::string> Names;
    } cases[] = {
        {"", {"localhost", "127.0.0.1"}},
        {"localhost", {"localhost", "127.0.0.1"}},
        {" 127.0.0.1 ", {"localhost", "127.0.0.1"}},
        {"files.example.org", {"files.example.org"}},
        {"192.0.2.10", {"192.0.2.10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Host);
        EXPECT_EQ(vqUtilsService::CertificateHosts(c.Host), c.Names);
    }
}
