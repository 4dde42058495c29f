/*
 * Checks the file server in two ways: the vqFileServerRules tests call its helper functions
 * directly on strings and temporary folders, while the vqFileServerTest ones run the service on
 * loopback and ask it with curl. A fixture test has to call StartServer before any request,
 * because that creates the server, signs bob in and sets the token and root folder which the other
 * helpers use. Answers are JSON and are picked apart by Field. Many tests then compare the answer
 * with the disk: the stored file, its hidden ".<name>.json" record beside it, and the temporary
 * folder, which must be empty once a request is over.
 */
#include "programs/utilityservice/fileserver/vqFileServer.h"
#include "programs/utilityservice/fileserver/vqFileServerModule.h"
#include "programs/utilityservice/vqCore.h"
#include "programs/utilityservice/vqUtilsService.h"

#include "programs/utilityservice/tests/vqTesting.h"

#include "core/users/vqFilesClient.h"

#include "base/commons/kvUtils.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Follows a dotted path through the JSON, where a number indexes a list, as in "files.0.name".
// Python prints the result, so a JSON false reads "False" and a missing key or null reads "None",
// while objects and lists come back as JSON with Python's spacing. Expected values in the tests
// have to be written that way.
std::string Field(const std::string& Json, const std::string& Path) {
    return kvtest::RunTool({"/usr/bin/python3", "-c",
                            "import json,sys\nv=json.loads(sys.argv[1])\nfor k in sys.argv[2].split('.'):\n"
                            "  v=v[int(k)] if isinstance(v,list) else v.get(k)\n"
                            "print(json.dumps(v) if isinstance(v,(dict,list)) else v, end='')",
                            Json, Path});
}

// There is no SetUp here, because the tests start the server with different settings.
class vqFileServerTest : public vqtest::TCoreFixture {
protected:
    void StartServer(std::map<std::string, std::string> Values = {}) {
        // A call to emplace doesn't replace a key that is already there, so a test may pass its
        // own password or port.
        Values.emplace("adminpassword", "pw");
        Values.emplace("port", "0");
        TCore& core = Start(Values);
        ASSERT_TRUE(core.AddUser("bob", "bobpw"));
        Server = rtl::New<TutilsServer>();
        Server->SetBind("127.0.0.1");
        Server->Start(true);
        std::string id;
        ASSERT_TRUE(core.LoginUser("bob", vqCore::HashPasswordClient("bobpw"), id, Token));
        // This is only a path. Nothing here creates the folder, so a test that puts something into
        // it by hand uploads a file first.
        Root = Work() / "uploads" / "bob";
    }
    void TearDown() override {
        // Server is null when a test was skipped before it called StartServer.
        if (Server) Server->Stop();
        Server.reset();
        vqtest::TCoreFixture::TearDown();
    }
    std::string URL(const std::string& Path) const { return "http://127.0.0.1:" + Server->UsedPort() + "/fs" + Path; }
    // WithToken is false for requests that sign in by key, sign in by a header of their own, or
    // don't sign in. Otherwise bob's token would be sent along and could hide the result under
    // test.
    std::string Curl(std::vector<std::string> Args, const std::string& Path, bool WithToken = true) {
        std::vector<std::string> args{"curl", "-s", "--max-time", "10"};
        if (WithToken) {
            args.push_back("-H");
            args.push_back("Authorization: Bearer " + Token);
        }
        args.insert(args.end(), Args.begin(), Args.end());
        args.push_back(URL(Path));
        return kvtest::RunTool(args);
    }
    // Each entry of Fields is one form field written as "name=value". Path can name another route
    // that takes an upload.
    std::string Upload(const std::string& Name, const std::string& Content, std::vector<std::string> Fields = {},
                       const std::string& Path = "/files") {
        // The file is first written to the test's own folder under Name, because curl sends the
        // last part of the local path as the file name. It stays there afterwards, and a second
        // upload of the same name replaces it.
        const std::string local = (Dir.Path() / Name).string();
        std::ofstream(local, std::ios::binary) << Content;
        std::vector<std::string> args{"-F", "file=@" + local};
        for (const std::string& f : Fields) {
            args.push_back("-F");
            args.push_back(f);
        }
        return Curl(args, Path);
    }
    // A request's uploads go when the request ends, just after its answer
    // went out: the folder is given a moment (5 s at most) to empty.
    bool TempIsEmpty() const {
        for (int i = 0; i < 100 && !fs::is_empty(Work() / "temp"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return fs::is_empty(Work() / "temp");
    }

    std::unique_ptr<TutilsServer> Server;
    std::string Token;
    fs::path Root;
};

} // namespace

TEST(vqFileServerRules, UserFolderNames) {
    // A name that can't serve as a folder is replaced by this prefix and 64 characters, 70 in all.
    // That applies to names over 64 characters, an empty name, one ending in a dot, one with a
    // slash, and device names in any case, even with an extension. Exactly 64 letters are still
    // used as they are.
    const std::string hashed = "_user_";
    for (const std::string& name : {std::string(65, 'a'), std::string(), std::string("bob."), std::string("con"),
                                    std::string("Com1.txt"), std::string("a/b")}) {
        SCOPED_TRACE(name);
        const std::string folder = vqFileServer::UserFolderName(name);
        EXPECT_TRUE(folder.starts_with(hashed));
        EXPECT_EQ(folder.size(), hashed.size() + 64);
    }
    EXPECT_EQ(vqFileServer::UserFolderName("alice"), "alice");
    EXPECT_EQ(vqFileServer::UserFolderName(std::string(64, 'a')), std::string(64, 'a'));
}

TEST(vqFileServerRules, FolderTexts) {
    // Backslashes count as slashes, and slashes and spaces around the whole text are stripped, in
    // any mixture: "/ /a" gives "a". Inside the text the rules are stricter. An empty part, one
    // that starts or ends with a dot, one that ends in a space, a device name, a colon or a
    // control byte makes it invalid. So "a/ b" passes unchanged, but "a/b /c" doesn't, and "/
    // LPT1" is refused for what is left after stripping.
    const struct {
        const char* Text;
        bool Valid;
        const char* Normalized;
    } cases[] = {{"/a\\b/c/", true, "a/b/c"},
                 {"", true, ""},
                 {"///", true, ""},
                 {"a//b", false, ""},
                 {"a/../b", false, ""},
                 {"a/.x", false, ""},
                 {"a/b.", false, ""},
                 {"a/nul", false, ""},
                 {"a/b ", true, "a/b"},
                 {"a/b /c", false, ""},
                 {"a:b", false, ""},
                 {"/ LPT1", false, ""},
                 {" / a/b", true, "a/b"},
                 {"/ /a", true, "a"},
                 {"a/ b", true, "a/ b"},
                 {"\\ \\x", true, "x"},
                 {"a/\x01"
                  "b",
                  false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Starts as "x" so that a call which returns true without writing its result fails where
        // the empty text is expected.
        std::string normalized = "x";
        EXPECT_EQ(vqFileServer::NormalizeFolder(c.Text, normalized), c.Valid);
        if (c.Valid) {
            EXPECT_EQ(normalized, c.Normalized);
            // What was normalised normalises to itself.
            std::string again;
            EXPECT_TRUE(vqFileServer::NormalizeFolder(normalized, again));
            EXPECT_EQ(again, normalized);
        }
    }
}

TEST(vqFileServerRules, DownloadNamesHoldNoControlBytes) {
    // The original name is cut to its last path part and loses control bytes, quotes and outer
    // spaces. If nothing is left, the stored name is used and cleaned in the same way. The s
    // suffix on the literals keeps the zero byte inside the string; without it the text would end
    // there.
    const struct {
        std::string Original;
        const char* Stored;
        const char* Expected;
    } cases[] = {
        {"C:\\Users\\me\\report.pdf", "id", "report.pdf"},
        {"ev\0il\"\r\nX-Injected: 1\x01\x1f\x7f.txt"s, "id", "evilX-Injected: 1.txt"},
        {"\0\r\n\t"s, "stored.txt", "stored.txt"},
        {" \xd8\xaa\xd9\x82\xd8\xb1\xd9\x8a\xd8\xb1.pdf ", "id", "\xd8\xaa\xd9\x82\xd8\xb1\xd9\x8a\xd8\xb1.pdf"},
        {"",
         "st\x7f"
         "ored",
         "stored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(vqFileServer::DownloadName(c.Stored, c.Original), c.Expected);
    }
}

TEST(vqFileServerRules, RecordsFallBackToTheDisk) {
    kvtest::TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    std::ofstream(folder + "report.pdf") << "12345";
    // Valid JSON, but not an object, so it counts as no record: size, type and date must come from
    // the file itself, and the uid stays empty.
    std::ofstream(folder + ".report.pdf.json") << "[1,2]";
    fs::create_directories(folder + "old");
    std::ofstream(folder + "b.txt") << "1";
    // Here the record is an object with two values of the wrong type. Each key is judged on its
    // own: the size falls back to the disk, the date to zero, and the uid is still taken.
    std::ofstream(folder + ".b.txt.json") << R"({"size":"many","created":"soon","uid":"u1","note":"N"})";

    const TFSFileInfo report = vqFileServer::LoadFileInfo(folder, "report.pdf");
    EXPECT_EQ(report.Size, 5);
    EXPECT_EQ(report.Mime, "application/pdf");
    EXPECT_TRUE(report.UID.empty());
    EXPECT_GT(double(report.Created), 1.0);
    const TFSFileInfo b = vqFileServer::LoadFileInfo(folder, "b.txt");
    EXPECT_EQ(b.Size, 1);
    EXPECT_EQ(vqFileServer::TimeToSeconds(b.Created), 0) << "a created that is no number is 1970-01-01";
    EXPECT_EQ(b.UID, "u1");

    const TFSFileInfos files = vqFileServer::ListFolder(folder);
    // The subfolder "old" and the two hidden records are not listed, which leaves two files.
    ASSERT_EQ(files.size(), 2u);
    // The sort key is accepted in any case, and so is the search text further down. An unknown key
    // isn't an error; it gives b.txt first.
    const TFSFileInfos bySize = vqFileServer::FilterAndSort(files, "", "SIZE", "desc");
    EXPECT_EQ(bySize[0].Name, "report.pdf");
    EXPECT_EQ(vqFileServer::FilterAndSort(files, "", "nonsense", "")[0].Name, "b.txt");
    EXPECT_EQ(vqFileServer::FilterAndSort(files, "PDF", "", "").size(), 1u);
    EXPECT_TRUE(vqFileServer::ListFolder(folder + "missing/").empty());
}

TEST_F(vqFileServerTest, LogInAndTokens) {
    StartServer();
    const std::string client = vqCore::HashPasswordClient("bobpw");
    const std::string login =
        Curl({"-H", "Content-Type: application/json", "-d", R"({"username":"bob","password":")" + client + "\"}"},
             "/auth", false);
    EXPECT_EQ(Field(login, "state"), "ok");
    EXPECT_EQ(Field(login, "admin"), "False");
    EXPECT_EQ(Field(login, "user.username"), "bob");
    const std::string token = Field(login, "token");
    // The word "bearer" in the header is accepted in small letters too.
    EXPECT_EQ(Field(Curl({"-H", "Authorization: bearer " + token}, "/auth", false), "state"), "authorized");
    const std::string refused =
        Curl({"-d", R"({"username":"bob","password":"x"})", "-H", "Content-Type: application/json"}, "/auth", false);
    EXPECT_EQ(Field(refused, "type") + " " + Field(refused, "state") + " " + Field(refused, "message"),
              "error 401 invalid username or password");
    // The order of the keys in the raw text matters here, and Field can't show that, so the
    // positions are compared.
    EXPECT_LT(refused.find("\"type\""), refused.find("\"state\""));
    EXPECT_EQ(Field(Curl({"-d", "{}", "-H", "Content-Type: application/json"}, "/auth", false), "message"),
              "username and password are required");
    EXPECT_EQ(Field(Curl({}, "/auth", false), "state"), "unauthorized");
    // Query parameters carry no token.
    EXPECT_EQ(Field(Curl({}, "/auth?session=" + token + "&api_key=" + token, false), "state"), "unauthorized");

    std::string key;
    ASSERT_TRUE(Core().CreateAPIKey("bob", "k", {true, true, false, false}, key));
    // An Authorization header of another scheme must not keep the server from looking at the key.
    const std::string status = Curl({"-H", "Authorization: Basic abc", "-H", "X-API-Key: " + key}, "/auth", false);
    // The small "true" means that the answer holds a string. A JSON boolean would come out of
    // Field as "True", as the permission flags below do.
    EXPECT_EQ(Field(status, "api_key"), "true");
    EXPECT_EQ(Field(status, "can_upload") + Field(status, "can_delete") + Field(status, "can_overwrite"),
              "TrueFalseFalse");
    // Without a sign-in the file routes refuse with state "401", while a status request to /auth
    // reports "unauthorized" as an ordinary answer.
    EXPECT_EQ(Field(Curl({}, "/files", false), "state"), "401");
}

TEST_F(vqFileServerTest, UploadListAndMeta) {
    StartServer();
    // The folder is sent with mixed and surplus separators and is stored as a/b/c, so the later
    // requests can name it in the plain form.
    const std::string first =
        Upload("report.pdf", "%PDF-1", {"note=first", "folder=/a\\b/c/", R"(data={"n":1,"l":[1,2]})"});
    EXPECT_EQ(Field(first, "state"), "ok") << first;
    EXPECT_EQ(Field(first, "mime"), "application/pdf");
    EXPECT_EQ(Field(first, "uid").size(), 32u);
    EXPECT_TRUE(fs::exists(Root / "a" / "b" / "c" / "report.pdf"));
    EXPECT_TRUE(fs::exists(Root / "a" / "b" / "c" / ".report.pdf.json"));
    EXPECT_TRUE(TempIsEmpty());

    // Without overwrite a second upload is refused, and the answer describes the file already
    // there: its note is "first", though this upload sent none.
    const std::string again = Upload("report.pdf", "other", {"overwrite=0", "folder=a/b/c"});
    EXPECT_EQ(Field(again, "state"), "409");
    EXPECT_EQ(Field(again, "message"), "file already exists");
    EXPECT_EQ(Field(again, "note"), "first") << "the existing file's keys";
    EXPECT_TRUE(TempIsEmpty());

    // With useuuid the file is stored under its uid, and the client's name survives only as
    // "original".
    const std::string uuid = Upload("photo.png", "png", {"useuuid=1"});
    EXPECT_EQ(Field(uuid, "name"), Field(uuid, "uid"));
    EXPECT_EQ(Field(uuid, "original"), "photo.png");

    const std::string meta = Curl({}, "/meta/report.pdf?folder=a/b/c");
    EXPECT_EQ(Field(meta, "data"), R"({"n": 1, "l": [1, 2]})");
    // Compares positions in the raw text: the client's data must come after the server's own keys.
    EXPECT_GT(meta.find("\"data\""), meta.find("\"hash\""));
    // Only known, changeable keys are taken from the body. The name stays as it was, and the
    // unknown "o" is dropped, which Field reports as "None".
    const std::string changed =
        Curl({"-H", "Content-Type: application/json", "-d", R"({"note":"second","name":"evil","o":{"x":1}})"},
             "/meta/report.pdf?folder=a/b/c");
    EXPECT_EQ(Field(changed, "note"), "second");
    EXPECT_EQ(Field(changed, "name"), "report.pdf");
    EXPECT_EQ(Field(changed, "o"), "None");

    EXPECT_EQ(Field(Upload("x.txt", "1", {"data=[1]"}), "message"), "data must be a JSON object");
    // Sent with -d the body is an ordinary form, not multipart, which is refused before any field
    // is looked at.
    EXPECT_EQ(Field(Curl({"-d", "a=1"}, "/files"), "message"), "expected multipart/form-data upload");
    // A part without a file name is a plain text field, so "file" is present but holds no file.
    // That gives another message than a request without the field.
    EXPECT_EQ(Field(Curl({"-F", "file=text"}, "/files"), "message"), "empty file field");
    EXPECT_EQ(Field(Curl({"-F", "x=1"}, "/files"), "message"), "file field is required");
    EXPECT_EQ(Field(Curl({}, "/files?folder=a/../b"), "message"), "invalid folder");
    // The hidden record of a stored file can't be addressed as a file itself.
    EXPECT_EQ(Field(Curl({}, "/meta/.report.pdf.json?folder=a/b/c"), "message"), "invalid file name");
    EXPECT_EQ(Field(Curl({"-X", "PATCH"}, "/files"), "state"), "405");
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(vqFileServerTest, Paging) {
    StartServer();
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        ASSERT_EQ(Field(Upload(name, name), "state"), "ok");
    // Limit 0 falls back to 50, and 900 is cut to 500. Three files at 2 a page make 2 pages, so
    // page 7 becomes page 2 with one file on it. A folder without files has 0 pages, and there the
    // requested page 3 is reported back unchanged.
    const struct {
        const char* Query;
        const char* Expected; // page limit pages count
    } cases[] = {{"?limit=0", "1 50 1 3"},
                 {"?limit=900", "1 500 1 3"},
                 {"?page=7&limit=2", "2 2 2 1"},
                 {"?page=x", "1 50 1 3"},
                 {"?folder=none&page=3", "3 50 0 0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Query);
        const std::string list = Curl({}, std::string("/files") + c.Query);
        EXPECT_EQ(Field(list, "page") + " " + Field(list, "limit") + " " + Field(list, "pages") + " " +
                      kvtest::RunTool({"/usr/bin/python3", "-c",
                                       "import json,sys; print(len(json.loads(sys.argv[1])['files']), end='')", list}),
                  c.Expected);
    }
    EXPECT_EQ(Field(Curl({}, "/files?sort=name&order=desc"), "files.0.name"), "c.txt");
}

TEST_F(vqFileServerTest, DownloadCopyDelete) {
    StartServer();
    ASSERT_EQ(Field(Upload("a.pdf", "pdf bytes"), "state"), "ok");
    EXPECT_EQ(Curl({}, "/file/a.pdf"), "pdf bytes");
    const std::string head = Curl({"-D", "-", "-o", "/dev/null"}, "/file/a.pdf?download=1");
    EXPECT_NE(head.find("attachment"), std::string::npos) << head;
    const size_t tag = head.find("ETag: ");
    ASSERT_NE(tag, std::string::npos);
    // Takes the text between "ETag: ", which is 6 characters long, and the end of the header line.
    // Any quotes stay in, as If-None-Match has to repeat the tag exactly.
    const std::string etag = head.substr(tag + 6, head.find('\r', tag) - tag - 6);
    EXPECT_EQ(Curl({"-o", "/dev/null", "-w", "%{http_code}", "-H", "If-None-Match: " + etag}, "/file/a.pdf"), "304");
    EXPECT_EQ(Field(Curl({}, "/file/none.pdf"), "state"), "404");

    // A page uploaded as HTML is never shown as a page of this site.
    ASSERT_EQ(Field(Upload("p.html", "<script>alert(1)</script>", {"mime=text/html"}), "state"), "ok");
    const std::string page = Curl({"-D", "-", "-o", "/dev/null"}, "/file/p.html?inline=1");
    EXPECT_NE(page.find("attachment"), std::string::npos) << page;
    EXPECT_NE(page.find("X-Content-Type-Options: nosniff"), std::string::npos);
    EXPECT_NE(page.find("sandbox"), std::string::npos);

    // Without a target the copy gets a new name of 32 characters.
    const std::string copy = Curl({"-X", "COPY"}, "/file/a.pdf");
    EXPECT_EQ(Field(copy, "state"), "ok");
    EXPECT_EQ(Field(copy, "name").size(), 32u);
    EXPECT_EQ(Field(copy, "hash"), vqCore::SHA256Hex("pdf bytes"));
    // Even with overwrite a file can't be copied onto itself; replacing the target would destroy
    // the source.
    EXPECT_EQ(Field(Curl({"-X", "COPY"}, "/file/a.pdf?to=a.pdf&overwrite=1"), "state"), "409");
    EXPECT_TRUE(fs::exists(Root / "a.pdf")) << "a copy onto itself leaves the file";
    // POST and PUT copy just as COPY does. The b.pdf made by the PUT is the target of the later
    // overwrite and delete requests.
    EXPECT_EQ(Field(Curl({"-X", "POST"}, "/file/a.pdf?to=p.html"), "state"), "409");
    EXPECT_EQ(Field(Curl({"-X", "PUT"}, "/file/a.pdf?to=b.pdf"), "name"), "b.pdf");

    std::string key;
    ASSERT_TRUE(Core().CreateAPIKey("bob", "", {true, true, false, false}, key));
    // Leaves out bob's token, so the key alone decides what is allowed.
    const auto withKey = [&](const std::string& Method, const std::string& Path) {
        return Curl({"-X", Method, "-H", "X-API-Key: " + key}, Path, false);
    };
    // No file of that name was stored, yet the answer is about the permission: it is checked
    // before the file is looked for.
    EXPECT_EQ(Field(withKey("DELETE", "/file/..."), "message"), "delete not allowed");
    std::string readOnly;
    ASSERT_TRUE(Core().CreateAPIKey("bob", "", {}, readOnly));
    EXPECT_EQ(Field(Curl({"-H", "X-API-Key: " + readOnly, "-F", "file=@/dev/null"}, "/files", false), "message"),
              "upload not allowed");
    EXPECT_EQ(Field(withKey("COPY", "/file/a.pdf?to=b.pdf&overwrite=1"), "message"), "overwrite not allowed");
    // OPTIONS is answered without any sign-in and without a body.
    EXPECT_EQ(Curl({"-X", "OPTIONS", "-o", "/dev/null", "-w", "%{http_code}"}, "/file/a.pdf", false), "204");

    // Deleting removes the metadata record together with the file. A record left behind would
    // describe whatever was stored under that name next.
    const std::string deleted = Curl({"-X", "DELETE"}, "/file/b.pdf");
    EXPECT_EQ(Field(deleted, "state"), "ok");
    EXPECT_FALSE(fs::exists(Root / "b.pdf"));
    EXPECT_FALSE(fs::exists(Root / ".b.pdf.json"));
}

TEST_F(vqFileServerTest, AFolderLinkedOutOfTheStorageIsRefused) {
    StartServer();
    // Creates bob's folder, which the link below needs as its parent.
    ASSERT_EQ(Field(Upload("a.txt", "a"), "state"), "ok");
    fs::create_directories(Dir.Path() / "outside");
    std::ofstream(Dir.Path() / "outside" / "secret.txt") << "secret";
    // "link" is a valid folder name as text, so checking the text isn't enough: the server has to
    // resolve the path to see that it leaves the storage.
    fs::create_directory_symlink(Dir.Path() / "outside", Root / "link");
    EXPECT_EQ(Field(Curl({}, "/file/secret.txt?folder=link"), "message"), "invalid folder");
}

TEST_F(vqFileServerTest, AliasAndKeepAliveComeFromTheConfiguration) {
    StartServer({{"fileserver.alias", "files"}, {"keepalive", "yes"}});
    // Built by hand, as URL() has the default alias /fs in it. The same helper serves below to
    // show that /fs no longer answers.
    const std::string url = "http://127.0.0.1:" + Server->UsedPort() + "/files/auth";
    const std::string answer = kvtest::RunTool({"curl", "-s", "-D", "-", "-H", "Authorization: Bearer " + Token, url});
    EXPECT_NE(answer.find("\"authorized\""), std::string::npos) << answer;
    EXPECT_NE(answer.find("Connection: Keep-Alive"), std::string::npos);
    const std::string old = Curl({"-D", "-"}, "/auth");
    EXPECT_TRUE(old.starts_with("HTTP/1.1 404 Not Found\r\n")) << "no module answers the old alias: " << old;
}

TEST_F(vqFileServerTest, WithoutKeepAliveEveryAnswerCloses) {
    StartServer();
    EXPECT_NE(Curl({"-D", "-"}, "/auth").find("Connection: close"), std::string::npos);
}

TEST(vqFileServerRules, FileHashMatchesSha256sum) {
    kvtest::TempDir dir;
    const std::string file = dir.File("big.bin");
    {
        // The inner block closes the stream, so that the whole file is on disk before sha256sum
        // reads it. The largest product is about 792 million and fits an int.
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 100000; ++i)
            out << static_cast<char>(i * 7919 % 251);
    }
    // The tool prints the hash and then the file name; the first 64 characters are the hash.
    const std::string expected = kvtest::RunTool({"sha256sum", file}).substr(0, 64);
    EXPECT_EQ(vqFileServer::FileHash(file), expected);
    // Creates the file without writing to it. An empty file must hash like empty text and not
    // count as a failure.
    std::ofstream(dir.File("empty.bin"), std::ios::binary);
    EXPECT_EQ(vqFileServer::FileHash(dir.File("empty.bin")), vqCore::SHA256Hex(""));
}

TEST_F(vqFileServerTest, StorageOnAnotherFileSystem) {
    // The temporary folder lies in the work folder; a storage on tmpfs
    // takes uploads by copy.
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
    // The random part keeps runs at the same time out of each other's storage.
    const fs::path storage = fs::path("/dev/shm") / ("vq-storage-" + vqFileServer::NewFileID());
    StartServer({{"fileserver.storage", storage.string()}});
    const std::string answer = Upload("a.txt", "on tmpfs");
    EXPECT_EQ(Field(answer, "state"), "ok") << answer;
    EXPECT_TRUE(fs::exists(storage / "bob" / "a.txt"));
    EXPECT_EQ(Curl({}, "/file/a.txt"), "on tmpfs");
    EXPECT_TRUE(TempIsEmpty());
    // The folder lies outside the test's work folder, so it is removed here.
    fs::remove_all(storage);
}

TEST_F(vqFileServerTest, UploadsOfOneNameAtOnceStoreOneFile) {
    StartServer();
    // Twelve clients upload x.bin at the same moment: one stores it, the
    // others are told it exists, and the file and its metadata agree.
    const std::string script = R"(
import subprocess, sys, threading
url, token, folder = sys.argv[1], sys.argv[2], sys.argv[3]
results = []
def send(i):
    path = f"{folder}/p{i}/x.bin"
    subprocess.run(["mkdir", "-p", f"{folder}/p{i}"])
    open(path, "wb").write(bytes([i]) * (1000 + i))
    out = subprocess.run(["curl", "-s", "-H", "Authorization: Bearer " + token, "-F", "file=@" + path, url],
                         capture_output=True, text=True).stdout
    results.append('"state": "ok"' in out)
threads = [threading.Thread(target=send, args=(i,)) for i in range(12)]
[t.start() for t in threads]
[t.join() for t in threads]
print(sum(results), end="")
)";
    // The script prints how many of the twelve uploads were answered with "ok".
    EXPECT_EQ(kvtest::RunTool({"/usr/bin/python3", "-c", script, URL("/files"), Token, Dir.Path().string()}), "1");
    const std::string meta = Curl({}, "/meta/x.bin");
    // Upload number i sends 1000 + i bytes of value i, so size and hash are different for each
    // client. A record written by one client beside the file of another would show here.
    EXPECT_EQ(Field(meta, "size"), std::to_string(fs::file_size(Root / "x.bin")));
    EXPECT_EQ(Field(meta, "hash"), vqFileServer::FileHash((Root / "x.bin").string()));
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(vqFileServerTest, WithoutPerUserFoldersAllShareTheRoot) {
    StartServer({{"fileserver.peruser", "no"}});
    ASSERT_EQ(Field(Upload("shared.txt", "s"), "state"), "ok");
    // The file lies directly in the uploads folder, and no folder for bob is made.
    EXPECT_TRUE(fs::exists(Work() / "uploads" / "shared.txt"));
    EXPECT_FALSE(fs::exists(Root));
}

namespace {

// A name of exactly Bytes bytes ending in ".txt": ASCII letters, or Arabic
// letters (two bytes each) with an "x" to make up an odd count.
std::string NameOfBytes(size_t Bytes, bool Arabic) {
    std::string name;
    // The 4 is the length of ".txt", and a two-byte letter is added only while it still fits. For
    // 213 bytes with Arabic, 104 letters make 208, an "x" makes 209, and ".txt" completes 213.
    // Bytes must be at least 4.
    while (name.size() + 4 < Bytes)
        name += Arabic && name.size() + 6 <= Bytes ? "\xd8\xaa" : "x";
    return name + ".txt";
}

} // namespace

TEST_F(vqFileServerTest, EveryRefusalOfAnUploadLeavesTheTemporaryFolderEmpty) {
    StartServer();
    std::string readOnly;
    ASSERT_TRUE(Core().CreateAPIKey("bob", "", {}, readOnly));
    ASSERT_EQ(Field(Upload("taken.txt", "first"), "state"), "ok");
    const std::string local = (Dir.Path() / "up.txt").string();
    std::ofstream(local) << "upload body";
    const std::string file = "file=@" + local;
    // Each case brings its own sign-in among its arguments, so the Curl helper with its fixed
    // token isn't used.
    const std::string bearer = "Authorization: Bearer " + Token;
    // Every case sends a file, and each is turned away at another point: sign-in, permission,
    // folder, name, data, route or method. The last two don't refuse but ignore the file, and must
    // drop it just the same. A ";filename=" after the path sets the name that the client claims.
    const struct {
        const char* Label;
        std::vector<std::string> Args;
        const char* Path;
        const char* State;
    } cases[] = {
        {"no token", {"-F", file}, "/files", "401"},
        {"a key that may not upload", {"-H", "X-API-Key: " + readOnly, "-F", file}, "/files", "403"},
        {"an invalid folder", {"-H", bearer, "-F", file}, "/files?folder=a/../b", "400"},
        {"an invalid folder field", {"-H", bearer, "-F", file, "-F", "folder=/ LPT1"}, "/files", "400"},
        {"a device name", {"-H", bearer, "-F", "file=@" + local + ";filename=con.txt"}, "/files", "400"},
        {"data that is no object", {"-H", bearer, "-F", file, "-F", "data=[1]"}, "/files", "400"},
        {"a name that is taken", {"-H", bearer, "-F", "file=@" + local + ";filename=taken.txt"}, "/files", "409"},
        {"a copy of a missing file", {"-H", bearer, "-F", file}, "/file/none.txt", "404"},
        {"a method the route has not", {"-H", bearer, "-X", "PATCH", "-F", file}, "/files", "405"},
        {"a log-in that fails", {"-F", file, "-F", "username=bob", "-F", "password=x"}, "/auth", "401"},
        {"a status that ignores the body", {"-X", "GET", "-F", file}, "/auth", "unauthorized"},
        {"metadata that ignores the file", {"-H", bearer, "-F", file, "-F", "note=n"}, "/meta/taken.txt", "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        std::vector<std::string> args{"curl", "-s", "--max-time", "10"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        args.push_back(URL(c.Path));
        EXPECT_EQ(Field(kvtest::RunTool(args), "state"), c.State);
        EXPECT_TRUE(TempIsEmpty());
    }
    // The refused upload under this name must not have touched the stored file.
    EXPECT_EQ(Curl({}, "/file/taken.txt"), "first");
}

TEST_F(vqFileServerTest, AnUploadPastMaxUploadIsRefusedWith413) {
    // The limit is given in bytes: the body of 60000 is over it, and the one of 10000 at the end
    // fits, including the form's own overhead.
    StartServer({{"fileserver.maxupload", "20000"}});
    const std::string status = "%{http_code}";
    const std::string local = (Dir.Path() / "big.bin").string();
    std::ofstream(local, std::ios::binary) << std::string(60000, 'b');
    EXPECT_EQ(Curl({"-o", "/dev/null", "-w", status, "-F", "file=@" + local}, "/files"), "413");
    EXPECT_TRUE(TempIsEmpty());
    // A chunked request doesn't announce its length, so the limit can only be noticed while the
    // body arrives. The request above states its length up front.
    EXPECT_EQ(
        Curl({"-o", "/dev/null", "-w", status, "-H", "Transfer-Encoding: chunked", "-F", "file=@" + local}, "/files"),
        "413");
    EXPECT_TRUE(TempIsEmpty());
    EXPECT_FALSE(fs::exists(Root / "big.bin"));
    EXPECT_EQ(Field(Upload("small.bin", std::string(10000, 's')), "state"), "ok");
}

TEST_F(vqFileServerTest, TheTemporaryFolderIsEmptiedAtStart) {
    StartServer();
    // The same server object is stopped and started again, since it is the start that clears the
    // folder. The leftovers are a nested folder, a plain file and a hidden one, so that none of
    // these kinds is overlooked.
    Server->Stop();
    fs::create_directories(Work() / "temp" / "left" / "over");
    std::ofstream(Work() / "temp" / "0123456789abcdef0123456789abcdef") << "a crashed run's upload";
    std::ofstream(Work() / "temp" / ".hidden") << "x";
    Server->Start(true);
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(vqFileServerTest, NamesTooLongForTheirMetadataAreRefusedAndOthersStored) {
    StartServer();
    const std::string local = (Dir.Path() / "body.txt").string();
    std::ofstream(local) << "long named";
    // The record's name ".<name>.json" is 6 bytes longer than the file's, and a file name may have
    // 255 bytes. So 249 is the longest name accepted (249 + 6 = 255), and 250 is refused although
    // the file alone would fit. Bytes count, not letters, as the Arabic cases show.
    const struct {
        size_t Bytes;
        bool Arabic;
        bool Stored;
    } cases[] = {{212, false, true},  {213, false, true}, {249, false, true}, {250, false, false},
                 {255, false, false}, {213, true, true},  {249, true, true},  {251, true, false}};
    for (const auto& c : cases) {
        const std::string name = NameOfBytes(c.Bytes, c.Arabic);
        ASSERT_EQ(name.size(), c.Bytes);
        SCOPED_TRACE(std::to_string(c.Bytes) + (c.Arabic ? " Arabic" : ""));
        const std::string answer = Curl({"-F", "file=@" + local + ";filename=" + name}, "/files");
        if (c.Stored) {
            EXPECT_EQ(Field(answer, "state"), "ok") << answer;
            EXPECT_EQ(Field(answer, "name"), name);
            EXPECT_TRUE(fs::is_regular_file(Root / ("." + name + ".json")));
            // The name may hold bytes outside ASCII, which have to be percent-encoded in the
            // address.
            const std::string encoded = vqFilesClient::vqURLEncodeSegment(name);
            EXPECT_EQ(Curl({}, "/file/" + encoded), "long named");
            EXPECT_EQ(Field(Curl({}, "/meta/" + encoded), "hash"), vqCore::SHA256Hex("long named"));
            // A conflict is expected, not a complaint about the length: the longest accepted names
            // must work as copy targets too.
            EXPECT_EQ(Field(Curl({"-X", "COPY"}, "/file/" + encoded + "?to=" + encoded + "&overwrite=1"), "state"),
                      "409");
        } else {
            EXPECT_EQ(Field(answer, "message"), "file name too long") << answer;
            EXPECT_FALSE(fs::exists(Root / name));
            // A copy under that name is refused the same way.
            ASSERT_EQ(Field(Upload("short.txt", "s", {"overwrite=1"}), "state"), "ok");
            EXPECT_EQ(
                Field(Curl({"-X", "COPY"}, "/file/short.txt?to=" + vqFilesClient::vqURLEncodeSegment(name)), "message"),
                "file name too long");
            EXPECT_FALSE(fs::exists(Root / name));
        }
        EXPECT_TRUE(TempIsEmpty());
    }
    // Stray hidden files of the metadata writes: none.
    for (const fs::directory_entry& entry : fs::directory_iterator(Root))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
}

TEST_F(vqFileServerTest, AFileWithoutRoomForMetadataIsListedServedAndDeleted) {
    StartServer();
    ASSERT_EQ(Field(Upload("a.txt", "a"), "state"), "ok");
    // Put there by hand: its ".<name>.json" would pass the name limit.
    const std::string name = NameOfBytes(253, true);
    // At 253 bytes the file can exist, but its record would need 259. The server therefore has to
    // do without metadata and take what it needs from the file.
    std::ofstream(Root / name) << "by hand";
    const std::string list = Curl({}, "/files");
    // The file put there by hand is counted along with the uploaded one.
    EXPECT_EQ(Field(list, "total"), "2") << list;
    const std::string encoded = vqFilesClient::vqURLEncodeSegment(name);
    EXPECT_EQ(Curl({}, "/file/" + encoded), "by hand");
    EXPECT_EQ(Field(Curl({"-X", "DELETE"}, "/file/" + encoded), "state"), "ok");
    EXPECT_EQ(Field(Curl({}, "/files"), "total"), "1");
}

TEST_F(vqFileServerTest, OverwritesNeverShowADownloadAGapOrHalfAFile) {
    StartServer();
    // Two versions of different sizes; uploads and copies replace t.bin
    // while four clients download it.
    std::string one(700000, '\0');
    std::string two(1100000, '\0');
    // The two versions differ in length and in pattern, so a download that mixes them or breaks
    // off has a hash that matches neither.
    for (size_t i = 0; i < one.size(); ++i)
        one[i] = static_cast<char>(i * 31 % 251);
    for (size_t i = 0; i < two.size(); ++i)
        two[i] = static_cast<char>(i * 17 % 241);
    ASSERT_EQ(Field(Upload("one.bin", one), "state"), "ok");
    ASSERT_EQ(Field(Upload("two.bin", two), "state"), "ok");
    // The target must exist before the downloads begin, because the script's readers treat a 404
    // as an error.
    ASSERT_EQ(Field(Upload("t.bin", one), "state"), "ok");
    // Four threads download until both writers are done, and each body is hashed and compared with
    // the two known versions. One writer uploads and the other copies, 12 times each and in
    // opposite order, so the content really changes under the readers.
    const std::string script = R"(
import hashlib, subprocess, sys, threading, urllib.request
base, token, folder = sys.argv[1], sys.argv[2], sys.argv[3]
files = [folder + "/one.bin", folder + "/two.bin"]
known = {hashlib.sha256(open(f, "rb").read()).hexdigest() for f in files}
done = threading.Event()
answers, bad, writes = [], [], []
def download():
    while not done.is_set():
        request = urllib.request.Request(base + "/file/t.bin", headers={"Authorization": "Bearer " + token})
        with urllib.request.urlopen(request, timeout=30) as answer:
            body = answer.read()
        digest = hashlib.sha256(body).hexdigest()
        answers.append(digest)
        if digest not in known:
            bad.append(body[:80])
def upload():
    for i in range(12):
        out = subprocess.run(["curl", "-s", "-H", "Authorization: Bearer " + token, "-F",
                              "file=@" + files[i % 2] + ";filename=t.bin", "-F", "overwrite=1", base + "/files"],
                             capture_output=True, text=True).stdout
        writes.append('"state": "ok"' in out)
def copy():
    for i in range(12):
        out = subprocess.run(["curl", "-s", "-X", "COPY", "-H", "Authorization: Bearer " + token,
                              base + "/file/" + ["two.bin", "one.bin"][i % 2] + "?to=t.bin&overwrite=1"],
                             capture_output=True, text=True).stdout
        writes.append('"state": "ok"' in out)
readers = [threading.Thread(target=download) for _ in range(4)]
writers = [threading.Thread(target=upload), threading.Thread(target=copy)]
[t.start() for t in readers + writers]
[t.join() for t in writers]
done.set()
[t.join() for t in readers]
print(len(bad), sum(writes), len(answers) > 0, bad[:1], end="")
)";
    std::ofstream(Dir.Path() / "one.bin", std::ios::binary) << one;
    std::ofstream(Dir.Path() / "two.bin", std::ios::binary) << two;
    // Expected are no bad downloads, all 12 + 12 = 24 writes accepted, at least one download made,
    // and an empty sample of bad content. If a body is wrong, its first 80 bytes show up in the
    // failure message.
    EXPECT_EQ(kvtest::RunTool({"/usr/bin/python3", "-c", script, URL(""), Token, Dir.Path().string()}), "0 24 True []");
    EXPECT_TRUE(TempIsEmpty());
    for (const fs::directory_entry& entry : fs::directory_iterator(Root))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
}

TEST_F(vqFileServerTest, ACopyOntoItselfIsRefusedAndTheSourceKept) {
    StartServer();
    // The note is there to show that the record survives the refused copies as well as the file.
    ASSERT_EQ(Field(Upload("a.pdf", "pdf bytes", {"note=keep me"}), "state"), "ok");
    // The target may be given as "to" or "name", in the query or in a JSON body, and overwrite as
    // 1, true or yes. Each form must lead to the same refusal.
    const struct {
        const char* Label;
        std::vector<std::string> Args;
        const char* Path;
    } cases[] = {
        {"query", {"-X", "COPY"}, "/file/a.pdf?to=a.pdf&overwrite=1"},
        {"name", {"-X", "PUT"}, "/file/a.pdf?name=a.pdf&overwrite=true"},
        {"JSON body",
         {"-H", "Content-Type: application/json", "-d", R"({"to":"a.pdf","overwrite":"yes"})"},
         "/file/a.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const std::string answer = Curl(c.Args, c.Path);
        EXPECT_EQ(Field(answer, "state"), "409") << answer;
        EXPECT_EQ(Field(answer, "message"), "file already exists");
        EXPECT_EQ(Curl({}, "/file/a.pdf"), "pdf bytes");
        EXPECT_EQ(Field(Curl({}, "/meta/a.pdf"), "note"), "keep me");
    }
}

TEST_F(vqFileServerTest, NoControlByteReachesTheContentDisposition) {
    StartServer();
    ASSERT_EQ(Field(Upload("a.txt", "text"), "state"), "ok");
    // JSON lets a client store any byte in "original".
    ASSERT_EQ(Field(Curl({"-H", "Content-Type: application/json", "-d",
                          R"({"original":"ev\u0000il\"\r\nX-Injected: 1\u0001\u007f.txt"})"},
                         "/meta/a.txt"),
                    "state"),
              "ok");
    // The zero byte, the quote, the line break and the bytes 01 and 7F are dropped and the rest is
    // joined, which gives "evilX-Injected: 1.txt". With the line break kept, the second half would
    // become a header of its own.
    const std::string head = Curl({"-D", "-", "-o", "/dev/null"}, "/file/a.txt?download=1");
    EXPECT_NE(head.find("Content-Disposition: attachment; filename=\"evilX-Injected: 1.txt\"\r\n"), std::string::npos)
        << head;
    EXPECT_EQ(head.find("\r\nX-Injected"), std::string::npos);
    for (size_t i = 0; i < head.size(); ++i) {
        // As a plain char, a byte from 0x80 up could be negative and would wrongly fail the
        // comparison with 0x20.
        const auto c = static_cast<unsigned char>(head[i]);
        // Carriage returns and line feeds end the header lines themselves, so they are passed over
        // here; the search above has already ruled out one inside the name.
        if (c == '\r' || c == '\n') continue;
        EXPECT_TRUE(c >= 0x20 && c != 0x7f) << "byte " << int(c) << " at " << i;
    }
    // Decoded, this is "/ LPT1", the same text that FolderTexts refuses, sent here through a real
    // request.
    EXPECT_EQ(Field(Curl({}, "/files?folder=%2F%20LPT1"), "message"), "invalid folder");
}
