/*
 * Runs the file server, its client class and the command-line program against each other over real
 * loopback connections and compares their answers and messages with exact text. The fixture starts
 * a server inside the test process, and the program runs as a child process that finds the server
 * through a configuration file written just before each run. Client timeouts are tested without
 * the server, against a small scripted peer that stalls on purpose. The last tests cover a failing
 * program start, and HTTPS with a certificate the program makes itself. Steps inside a test build
 * on the files and names left by earlier steps, so their order matters.
 */
#include "programs/utilityservice/vqFileCommands.h"
#include "programs/utilityservice/vqUtilsService.h"

#include "programs/utilityservice/tests/vqTesting.h"

#include "core/users/vqFilesClient.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlUnicode.h"

#include "platform/os/osProcess.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A server on a free port over a test core, an API key of bob's, and the
// program run as a client of it on the same work folder.
class vqFileCommandsTest : public vqtest::TCoreFixture {
protected:
    void SetUp() override {
        vqtest::TCoreFixture::SetUp();
        // Port 0 lets the system pick a free port. The configured value stays 0, so the real port
        // is known only from UsedPort() once the server has started.
        Start({{"adminpassword", "pw"}, {"port", "0"}});
        ASSERT_TRUE(Core().AddUser("bob", "bobpw"));
        ASSERT_TRUE(Core().CreateAPIKey("bob", "", {true, true, true, true}, Key));
        // Only the first of the four permissions is set. ConsoleCommands uses this key to see a
        // delete refused.
        ASSERT_TRUE(Core().CreateAPIKey("bob", "", {true, false, false, false}, UploadOnly));
        Server = rtl::New<TutilsServer>();
        Server->SetBind("127.0.0.1");
        Server->Start(true);
        Base = "http://127.0.0.1:" + Server->UsedPort() + "/fs";
    }
    void TearDown() override {
        // The server stops before the base class takes away the process's core, which the server
        // works on.
        Server->Stop();
        Server.reset();
        vqtest::TCoreFixture::TearDown();
    }
    // Runs the program with Args and returns what it printed. It overwrites the Toolhost.conf that
    // Start() wrote, now with the port really in use, and leaves the apikey line out when ApiKey
    // is empty. The stream is a temporary, so the file is closed before the child starts.
    std::string Program(std::vector<std::string> Args, const std::string& ApiKey) {
        std::ofstream(Work() / "Toolhost.conf") << "port=" << Server->UsedPort() << "\nhost=127.0.0.1\n"
                                                << (ApiKey.empty() ? "" : "apikey=" + ApiKey + "\n");
        // "env -C" makes the test folder the child's working directory, so a relative name such as
        // r.txt is found there. HOME points to the same folder, which keeps the real home
        // directory out of the run.
        std::vector<std::string> args{"env",
                                      "-C",
                                      Dir.Path().string(),
                                      "HOME=" + Dir.Path().string(),
                                      TOOLHOST_PROGRAM,
                                      "WorkPath=" + Work().string(),
                                      "-silent"};
        args.insert(args.end(), Args.begin(), Args.end());
        return kvtest::RunTool(args);
    }

    std::unique_ptr<TutilsServer> Server;
    std::string Key;
    std::string UploadOnly;
    std::string Base;
};

} // namespace

TEST(vqFilesClientUnit, EncodingAndBaseAddress) {
    // A name is a single path segment, so its slash becomes %2F. The tilde stays as it is, and the
    // two UTF-8 bytes c3 a4 are encoded one by one.
    EXPECT_EQ(vqFilesClient::vqURLEncodeSegment("a/b c~\xc3\xa4.txt"), "a%2Fb%20c~%C3%A4.txt");
    // Outer blanks and all trailing slashes go, so that "/files" can be appended without doubling
    // a slash.
    EXPECT_EQ(TvqFilesClient("  http://h:1/fs///  ", "").BaseURL(), "http://h:1/fs");
    // Nothing is expected to listen on port 1, so the connection is refused at once instead of
    // timing out.
    TvqFilesClient client("http://127.0.0.1:1/fs", "");
    TvqFileInfos files;
    EXPECT_FALSE(client.List(files));
    EXPECT_EQ(client.LastError(), "cannot connect to http://127.0.0.1:1/fs/files: connection refused");
}

namespace {

// A TCP peer on loopback that takes connections and then stalls: "silent"
// answers nothing, "short" sends the head of a 100-byte answer and 10 bytes.
class TStallingPeer {
public:
    explicit TStallingPeer(const std::string& Mode) {
        osProcess::TCommand command;
        // The script flushes the port line because its output is a pipe and would otherwise stay
        // in the buffer. It keeps accepted sockets in a list: a dropped one would be closed, and
        // the client would see the end of the connection instead of a timeout.
        command.Args = {"/usr/bin/python3", "-c",
                        "import socket,sys,time\n"
                        "s=socket.socket(); s.bind(('127.0.0.1',0)); s.listen(8)\n"
                        "print(s.getsockname()[1], flush=True)\n"
                        "kept=[]\n"
                        "while True:\n"
                        "    c,_=s.accept(); kept.append(c)\n"
                        "    if sys.argv[1]=='short':\n"
                        "        c.recv(65536)\n"
                        "        c.sendall(b'HTTP/1.1 200 OK\\r\\nContent-Type: application/octet-stream\\r\\n'\n"
                        "                  b'Content-Length: 100\\r\\n\\r\\n0123456789')\n",
                        Mode};
        command.StdErr = osProcess::TOutput::Discard;
        if (!FChild.Start(command)) throw std::runtime_error("the peer did not start");
        char c = 0;
        pollfd waiting{FChild.StdOutFd(), POLLIN, 0};
        // Reads byte by byte up to the line end, so "40123\n" gives the port "40123". The wait is
        // at most 20 seconds for each byte, and the loop also ends when the child closes its
        // output.
        while (poll(&waiting, 1, 20000) > 0 && read(FChild.StdOutFd(), &c, 1) == 1 && c != '\n')
            Port += c;
    }
    ~TStallingPeer() {
        // The script loops forever, so it has to be killed; waiting afterwards collects the ended
        // process.
        FChild.Kill(SIGKILL);
        (void)FChild.WaitFor(10000);
    }
    std::string Port;

private:
    osProcess::TChild FChild;
};

} // namespace

TEST(vqFilesClientUnit, LastErrorNamesTimeOutsAndAFailedDownloadKeepsTheOlderFile) {
    kvtest::TempDir dir;
    const std::string target = (dir.Path() / "kept.bin").string();
    // The temporary stream closes at the end of the statement, so "older" is on disk before the
    // first download starts.
    std::ofstream(target) << "older";
    {
        TStallingPeer peer("silent");
        TvqFilesClient client("http://127.0.0.1:" + peer.Port + "/fs", "key");
        // The value is in milliseconds, as the expected messages show.
        client.SetReadTimeout(300);
        EXPECT_FALSE(client.DownloadFile("a.bin", target).IsSuccess());
        EXPECT_EQ(client.LastError(),
                  "no answer from " + client.BaseURL() + "/file/a.bin within 300 ms: the read timed out");
        TvqFileInfos files;
        EXPECT_FALSE(client.List(files));
        EXPECT_EQ(client.LastError(),
                  "no answer from " + client.BaseURL() + "/files within 300 ms: the read timed out");
    }
    {
        // Here the answer has begun, so the message differs: the head announces 100 bytes, 10
        // arrive, and the text reports both numbers.
        TStallingPeer peer("short");
        TvqFilesClient client("http://127.0.0.1:" + peer.Port + "/fs", "key");
        client.SetReadTimeout(300);
        EXPECT_FALSE(client.DownloadFile("a.bin", target).IsSuccess());
        EXPECT_EQ(client.LastError(), "the download of " + client.BaseURL() +
                                          "/file/a.bin stopped after 10 of 100 bytes: the read timed out after 300 ms");
    }
    // The number in brackets selects the reason: 110 is the Linux error number for a timed-out
    // connection, and -2 is the resolver's code for an unknown name.
    EXPECT_EQ(vqFilesClient::FailureText("http://h/fs", "Connect failed [#110]"),
              "cannot connect to http://h/fs: connection timed out");
    EXPECT_EQ(vqFilesClient::FailureText("http://h/fs", "Connect failed [#-2]"),
              "cannot connect to http://h/fs: name or service not known");
    // Checked after both failures, the silent one and the one that had already received 10 bytes.
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "older");
}

TEST_F(vqFileCommandsTest, ClientOperations) {
    TvqFilesClient client(Base, Key);
    // The key wins over a token.
    client.SetToken("not-a-token");
    ASSERT_TRUE(client.AuthStatus()) << client.ResponseText();
    EXPECT_EQ(client.User(), "bob");
    const std::string local = (Dir.Path() / "a b.txt").string();
    std::ofstream(local) << "content";
    // Set once on the client; the calls below pass no folder of their own.
    client.SetFolder("firm/one");
    // With upUseUUID the server names the file: 32 characters, the length of a UUID in hex without
    // dashes. The local name survives in Original.
    const TvqFileInfo up = client.UploadFile(local, "", "n", "", {upUseUUID});
    ASSERT_TRUE(up.IsSuccess()) << client.LastError();
    EXPECT_EQ(up.Name.size(), 32u);
    EXPECT_EQ(up.Original, "a b.txt");
    // The remote name "." stands for the local file's own name. Sending it again without flags is
    // refused rather than replacing the file, so the list below holds two files, not three.
    EXPECT_EQ(client.UploadFile(local, ".", "", "", {}).State, ftsSuccess);
    EXPECT_EQ(client.UploadFile(local, ".", "", "", {}).State, ftsErrOverwrite);
    TvqFileInfos files;
    ASSERT_TRUE(client.List(files));
    EXPECT_EQ(files.size(), 2u);
    TvqFileInfo found;
    // The lookup ignores case: "A B.TXT" finds "a b.txt".
    EXPECT_TRUE(vqFilesClient::vqFindFileInfo(files, "A B.TXT", found));

    const std::string target = (Dir.Path() / "got.txt").string();
    ASSERT_TRUE(client.DownloadFile("a b.txt", target).IsSuccess()) << client.LastError();
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "content");
    EXPECT_FALSE(client.DownloadFile("none.txt", target).IsSuccess());
    EXPECT_EQ(client.LastError(), "file not found");
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "content")
        << "a failed download leaves the older file as it was";
    const std::string fresh = (Dir.Path() / "fresh.txt").string();
    EXPECT_FALSE(client.DownloadFile("none.txt", fresh).IsSuccess());
    EXPECT_FALSE(fs::exists(fresh)) << "and makes no new one";
    // Looks for names that go on after ".txt.", such as got.txt.part, which a download written
    // beside its target could leave behind.
    for (const auto& entry : fs::directory_iterator(Dir.Path()))
        EXPECT_EQ(entry.path().string().find(".txt."), std::string::npos) << "no temporary file is left";

    EXPECT_TRUE(client.SetMeta("a b.txt", R"({"note":"x"})"));
    EXPECT_EQ(client.GetMeta("a b.txt").Note, "x");
    // An empty new name lets the server choose one, which must differ from the source. Copying
    // onto the existing "a b.txt" is refused instead.
    const TvqFileInfo copy = client.Copy(up.Name, "", false);
    EXPECT_TRUE(copy.IsSuccess());
    EXPECT_NE(copy.Name, up.Name);
    EXPECT_EQ(client.Copy(up.Name, "a b.txt", false).State, ftsErrOverwrite);
    EXPECT_TRUE(client.Delete(copy.Name).IsSuccess());
    // The second delete of the same name must report a failure, not pass as already done.
    EXPECT_FALSE(client.Delete(copy.Name).IsSuccess());

    // This client has no key, so AuthStatus() can succeed only through the token that Login()
    // obtained.
    TvqFilesClient login(Base, "");
    EXPECT_FALSE(login.Login("bob", "wrong"));
    EXPECT_EQ(login.LastError(), "invalid username or password");
    ASSERT_TRUE(login.Login("bob", "bobpw"));
    EXPECT_FALSE(login.Token().empty());
    EXPECT_TRUE(login.AuthStatus());
}

TEST_F(vqFileCommandsTest, ConsoleCommands) {
    const std::string help = Program({"Help"}, Key);
    EXPECT_NE(help.find("Open : Open a web page: open [tasks|files|notes|admin]"), std::string::npos) << help;
    EXPECT_NE(help.find("Copy : Copy a server file: copy <remotename> [newname]"), std::string::npos);
    // The empty key leaves the configuration without an apikey line, and every command in this
    // list must then print the hint instead of acting on x and y.
    for (const char* command : {"Upload", "Download", "List", "Meta", "Delete", "Copy"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Program({command, "x", "y"}, ""), "No API key configured. Set \"apikey\" in Toolhost.conf\n");
    }
    EXPECT_EQ(Program({"Meta"}, Key), "Usage: met <remotename>\n  remotename - name of the file on the server\n");
    // Has to run before the first upload, while the storage is still empty.
    EXPECT_EQ(Program({"List"}, Key), "Files in the storage root (http://127.0.0.1:" + Server->UsedPort() +
                                          "/fs):\n\n  (empty)\nTotal: 0 file(s)\n");
    EXPECT_EQ(Program({"Upload", "no-such"}, Key), "Local file not found: no-such\n");
    // Absolute paths read as switches on the program's command line: the
    // program runs in the test's folder.
    const std::string local = "r.txt";
    std::ofstream(Dir.Path() / local) << "r";
    // The JSON arrives split over two arguments, as a shell would pass it unquoted. The program
    // has to join them again to get {"a": 1}, which the Meta call below then shows as data.
    const std::string up = Program({"Upload", local, "r.txt", "{\"a\":", "1}"}, Key);
    EXPECT_TRUE(up.starts_with("Uploaded: " + local + " -> r.txt\nInfo.Hash = ")) << up;
    EXPECT_NE(Program({"Meta", "r.txt"}, Key).find("\"data\": {"), std::string::npos);
    const std::string list = Program({"List"}, Key);
    EXPECT_NE(list.find("  name                                       size created    mime"), std::string::npos)
        << list;
    EXPECT_NE(list.find("Total: 1 file(s)"), std::string::npos);
    // The refused delete leaves r.txt in place for the copy and the permitted delete that follow.
    EXPECT_EQ(Program({"Delete", "r.txt"}, UploadOnly), "Delete failed: delete not allowed\n");
    EXPECT_TRUE(Program({"Copy", "r.txt", "-"}, Key).starts_with("Copied: r.txt -> "));
    EXPECT_TRUE(Program({"Delete", "r.txt"}, Key).starts_with("Deleted: r.txt\n"));

    // A failed download leaves the local file of that name alone.
    std::ofstream(Dir.Path() / "keep.txt") << "mine";
    EXPECT_TRUE(Program({"Download", "none.txt", "keep.txt"}, Key).starts_with("Download failed: file not found\n"));
    std::ifstream kept(Dir.Path() / "keep.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
}

TEST_F(vqFileCommandsTest, ListLinesUpArabicNamesByCharacters) {
    // The nine Arabic letters take two bytes each, so this name has 14 characters but 23 bytes.
    // Padding counted in bytes would shift its row by nine columns.
    const std::string arabic =
        "\xd8\xaa\xd9\x82\xd8\xb1\xd9\x8a\xd8\xb1 \xd8\xb4\xd9\x87\xd8\xb1\xd9\x8a.txt"; // 5+1+4 letters
    std::ofstream(Dir.Path() / "plain.txt") << "p";
    TvqFilesClient client(Base, Key);
    ASSERT_TRUE(client.UploadFile((Dir.Path() / "plain.txt").string(), ".", "", "", {}).IsSuccess());
    ASSERT_TRUE(client
                    .UploadFile((Dir.Path() / "plain.txt").string(), arabic,
                                "\xd9\x85\xd9\x84\xd8\xa7\xd8\xad\xd8\xb8\xd8\xa9", "", {})
                    .IsSuccess())
        << client.LastError();
    const std::string list = Program({"List"}, Key);
    // The created column starts at the same character in every row.
    size_t rows = 0;
    for (const std::string& line : kvUtils::SplitAt(list, '\n')) {
        if (line.find("plain.txt") == std::string::npos && line.find(arabic) == std::string::npos) continue;
        SCOPED_TRACE(line);
        // In UTF-16 each of these letters is one unit, so the positions below count characters.
        const std::u16string wide = rtl::Utf8ToUtf16(line);
        // Stops here on a short line, because substr throws when its start lies beyond the end.
        ASSERT_GT(wide.size(), 60u);
        EXPECT_EQ(wide.substr(38, 1), u" ");
        EXPECT_EQ(wide.substr(49, 1), u" ") << "the size ends at column 48";
        EXPECT_EQ(wide.substr(50, 2), u"20") << "the date starts at column 50";
        ++rows;
    }
    EXPECT_EQ(rows, 2u) << list;
    // The heading follows the same layout: name starts at column 2 and created 48 further on, at
    // column 50, where the dates start.
    EXPECT_EQ(rtl::Utf8ToUtf16(list).find(u"created"), rtl::Utf8ToUtf16(list).find(u"name") + 48);
}

// The unsupported database type makes the start fail. The whole output must be that one line, the
// exit code 2, and no store file may have been created.
TEST(vqUtilsServiceProgram, AnUnhandledErrorEndsWithItsLineAndCode2) {
    kvtest::TempDir dir;
    std::ofstream(dir.Path() / "Toolhost.conf") << "adminpassword=x\n[type]\ndb=Oracle\n";
    int status = 0;
    const std::string out = kvtest::RunTool({"env", "HOME=" + dir.Path().string(), TOOLHOST_PROGRAM,
                                             "WorkPath=" + dir.Path().string(), "-silent", "-console"},
                                            status);
    EXPECT_EQ(out, "UNHANDLED Exception: Database type \"Oracle\" is not supported: the store is SQLite\n");
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(fs::exists(dir.Path() / "data" / "utils.sqlite"));
}

namespace {
// A separate fixture without a server in SetUp, since the certificate must exist before the HTTPS
// server starts.
class vqUtilsServiceTLS : public vqtest::TCoreFixture {};
} // namespace

TEST_F(vqUtilsServiceTLS, MakeCertThenHTTPS) {
    // Start() has not run yet, so the work folder and the configuration are made by hand for the
    // program.
    fs::create_directories(Work());
    std::ofstream(Work() / "Toolhost.conf") << "adminpassword=x\n";
    const std::string made = kvtest::RunTool(
        {"env", "HOME=" + Dir.Path().string(), TOOLHOST_PROGRAM, "WorkPath=" + Work().string(), "-silent", "MakeCert"});
    EXPECT_EQ(made, "Certificate files generated in " + Work().string() + "/\n  for the hosts localhost, 127.0.0.1\n");
    const std::string certificate = (Work() / "certificate.pem").string();
    const std::string text = kvtest::RunTool({"openssl", "x509", "-in", certificate, "-noout", "-subject", "-text"});
    EXPECT_NE(text.find("subject=CN = Velqor Utils, O = Utils, C = SY"), std::string::npos) << text;
    EXPECT_NE(text.find("Public-Key: (2048 bit)"), std::string::npos);
    int status = -1;
    // With -checkend, openssl exits with 0 if the certificate is still valid after that many
    // seconds, and with 1 if not. Passing at 1023 days and failing at 1025 pins the lifetime to
    // about 1024 days, with room for the time the test takes.
    kvtest::RunTool({"openssl", "x509", "-in", certificate, "-noout", "-checkend", std::to_string(1023 * 86400)},
                    status);
    EXPECT_EQ(status, 0) << "valid for 1023 days";
    kvtest::RunTool({"openssl", "x509", "-in", certificate, "-noout", "-checkend", std::to_string(1025 * 86400)},
                    status);
    EXPECT_EQ(status, 1) << "but not 1025";
    // Compares all nine permission bits, so any access for group or others fails the test.
    EXPECT_EQ(fs::status(Work() / "privatekey.pem").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    Start({{"adminpassword", "x"}, {"ssl", "yes"}, {"port", "0"}});
    // Built from the configuration alone: ssl gives https, the host defaults to localhost, and the
    // port is the configured 0, not the one a server later uses.
    EXPECT_EQ(vqFileCommands::BaseURL(), "https://localhost:0/fs");
    auto server = rtl::New<TutilsServer>();
    server->SetBind("127.0.0.1");
    server->Start(true);
    // The -k switch makes curl accept the self-made certificate, and without a key the server
    // answers that the caller is unauthorized.
    EXPECT_EQ(
        kvtest::RunTool({"curl", "-sk", "--max-time", "10", "https://127.0.0.1:" + server->UsedPort() + "/fs/auth"}),
        "{\r\n  \"state\": \"unauthorized\"\r\n}\r\n");
    // The client checks the certificate: refused until it is trusted.
    std::string key;
    // The admin user is there without an AddUser call.
    ASSERT_TRUE(Core().CreateAPIKey("admin", "", {true, false, false, false}, key));
    TvqFilesClient client("https://localhost:" + server->UsedPort() + "/fs", key);
    TvqFileInfos files;
    EXPECT_FALSE(client.List(files));
    EXPECT_EQ(client.LastError(), "TLS handshake with " + client.BaseURL() +
                                      "/files failed: the server's certificate is not trusted or not made for this "
                                      "host, or it speaks no TLS");
    client.SetTrustFile(certificate);
    EXPECT_TRUE(client.List(files)) << client.LastError();
    client.SetBaseURL("https://127.0.0.1:" + server->UsedPort() + "/fs");
    EXPECT_TRUE(client.List(files)) << client.LastError();
    server->Stop();
    // Start() replaces the core, so the server was stopped first. The new values replace the old
    // ones entirely: without ssl and port, the address falls back to http and 10905, and only the
    // alias changes the path.
    Start({{"adminpassword", "x"}, {"host", "files.example"}, {"fileserver.alias", "files"}});
    EXPECT_EQ(vqFileCommands::BaseURL(), "http://files.example:10905/files");
}
