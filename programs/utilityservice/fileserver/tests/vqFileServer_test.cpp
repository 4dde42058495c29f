#include "programs/utilityservice/fileserver/vqFileServer.h"
#include "programs/utilityservice/fileserver/vqFileServerModule.h"
#include "programs/utilityservice/vqCore.h"
#include "programs/utilityservice/vqUtilsService.h"

#include "programs/utilityservice/tests/vqTesting.h"

#include "base/commons/kvUtils.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string Field(const std::string& Json, const std::string& Path) {
    return kvtest::RunTool({"/usr/bin/python3", "-c",
                            "import json,sys\nv=json.loads(sys.argv[1])\nfor k in sys.argv[2].split('.'):\n"
                            "  v=v[int(k)] if isinstance(v,list) else v.get(k)\n"
                            "print(json.dumps(v) if isinstance(v,(dict,list)) else v, end='')",
                            Json, Path});
}

class vqFileServerTest : public vqtest::TCoreFixture {
protected:
    void StartServer(std::map<std::string, std::string> Values = {}) {
        Values.emplace("adminpassword", "pw");
        Values.emplace("port", "0");
        TCore& core = Start(Values);
        ASSERT_TRUE(core.AddUser("bob", "bobpw"));
        Server = rtl::New<TutilsServer>();
        Server->SetBind("127.0.0.1");
        Server->Start(true);
        std::string id;
        ASSERT_TRUE(core.LoginUser("bob", vqCore::HashPasswordClient("bobpw"), id, Token));
        Root = Work() / "uploads" / "bob";
    }
    void TearDown() override {
        if (Server) Server->Stop();
        Server.reset();
        vqtest::TCoreFixture::TearDown();
    }
    std::string URL(const std::string& Path) const { return "http://127.0.0.1:" + Server->UsedPort() + "/fs" + Path; }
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
    std::string Upload(const std::string& Name, const std::string& Content, std::vector<std::string> Fields = {},
                       const std::string& Path = "/files") {
        const std::string local = (Dir.Path() / Name).string();
        std::ofstream(local, std::ios::binary) << Content;
        std::vector<std::string> args{"-F", "file=@" + local};
        for (const std::string& f : Fields) {
            args.push_back("-F");
            args.push_back(f);
        }
        return Curl(args, Path);
    }
    bool TempIsEmpty() const { return fs::is_empty(Work() / "temp"); }

    std::unique_ptr<TutilsServer> Server;
    std::string Token;
    fs::path Root;
};

} // namespace

TEST(vqFileServerRules, UserFolderNames) {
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
    const struct {
        const char* Text;
        bool Valid;
        const char* Normalized;
    } cases[] = {{"/a\\b/c/", true, "a/b/c"}, {"", true, ""},        {"///", true, ""},   {"a//b", false, ""},
                 {"a/../b", false, ""},       {"a/.x", false, ""},   {"a/b.", false, ""}, {"a/nul", false, ""},
                 {"a/b ", true, "a/b"},       {"a/b /c", false, ""}, {"a:b", false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        std::string normalized = "x";
        EXPECT_EQ(vqFileServer::NormalizeFolder(c.Text, normalized), c.Valid);
        if (c.Valid) {
            EXPECT_EQ(normalized, c.Normalized);
        }
    }
}

TEST(vqFileServerRules, RecordsFallBackToTheDisk) {
    kvtest::TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    std::ofstream(folder + "report.pdf") << "12345";
    std::ofstream(folder + ".report.pdf.json") << "[1,2]";
    fs::create_directories(folder + "old");
    std::ofstream(folder + "b.txt") << "1";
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
    ASSERT_EQ(files.size(), 2u);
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
    EXPECT_EQ(Field(Curl({"-H", "Authorization: bearer " + token}, "/auth", false), "state"), "authorized");
    const std::string refused =
        Curl({"-d", R"({"username":"bob","password":"x"})", "-H", "Content-Type: application/json"}, "/auth", false);
    EXPECT_EQ(Field(refused, "type") + " " + Field(refused, "state") + " " + Field(refused, "message"),
              "error 401 invalid username or password");
    EXPECT_LT(refused.find("\"type\""), refused.find("\"state\""));
    EXPECT_EQ(Field(Curl({"-d", "{}", "-H", "Content-Type: application/json"}, "/auth", false), "message"),
              "username and password are required");
    EXPECT_EQ(Field(Curl({}, "/auth", false), "state"), "unauthorized");
    // Query parameters carry no token.
    EXPECT_EQ(Field(Curl({}, "/auth?session=" + token + "&api_key=" + token, false), "state"), "unauthorized");

    std::string key;
    ASSERT_TRUE(Core().CreateAPIKey("bob", "k", {true, true, false, false}, key));
    const std::string status = Curl({"-H", "Authorization: Basic abc", "-H", "X-API-Key: " + key}, "/auth", false);
    EXPECT_EQ(Field(status, "api_key"), "true");
    EXPECT_EQ(Field(status, "can_upload") + Field(status, "can_delete") + Field(status, "can_overwrite"),
              "TrueFalseFalse");
    EXPECT_EQ(Field(Curl({}, "/files", false), "state"), "401");
}

TEST_F(vqFileServerTest, UploadListAndMeta) {
    StartServer();
    const std::string first =
        Upload("report.pdf", "%PDF-1", {"note=first", "folder=/a\\b/c/", R"(data={"n":1,"l":[1,2]})"});
    EXPECT_EQ(Field(first, "state"), "ok") << first;
    EXPECT_EQ(Field(first, "mime"), "application/pdf");
    EXPECT_EQ(Field(first, "uid").size(), 32u);
    EXPECT_TRUE(fs::exists(Root / "a" / "b" / "c" / "report.pdf"));
    EXPECT_TRUE(fs::exists(Root / "a" / "b" / "c" / ".report.pdf.json"));
    EXPECT_TRUE(TempIsEmpty());

    const std::string again = Upload("report.pdf", "other", {"overwrite=0", "folder=a/b/c"});
    EXPECT_EQ(Field(again, "state"), "409");
    EXPECT_EQ(Field(again, "message"), "file already exists");
    EXPECT_EQ(Field(again, "note"), "first") << "the existing file's keys";
    EXPECT_TRUE(TempIsEmpty());

    const std::string uuid = Upload("photo.png", "png", {"useuuid=1"});
    EXPECT_EQ(Field(uuid, "name"), Field(uuid, "uid"));
    EXPECT_EQ(Field(uuid, "original"), "photo.png");

    const std::string meta = Curl({}, "/meta/report.pdf?folder=a/b/c");
    EXPECT_EQ(Field(meta, "data"), R"({"n": 1, "l": [1, 2]})");
    EXPECT_GT(meta.find("\"data\""), meta.find("\"hash\""));
    const std::string changed =
        Curl({"-H", "Content-Type: application/json", "-d", R"({"note":"second","name":"evil","o":{"x":1}})"},
             "/meta/report.pdf?folder=a/b/c");
    EXPECT_EQ(Field(changed, "note"), "second");
    EXPECT_EQ(Field(changed, "name"), "report.pdf");
    EXPECT_EQ(Field(changed, "o"), "None");

    EXPECT_EQ(Field(Upload("x.txt", "1", {"data=[1]"}), "message"), "data must be a JSON object");
    EXPECT_EQ(Field(Curl({"-d", "a=1"}, "/files"), "message"), "expected multipart/form-data upload");
    EXPECT_EQ(Field(Curl({"-F", "file=text"}, "/files"), "message"), "empty file field");
    EXPECT_EQ(Field(Curl({"-F", "x=1"}, "/files"), "message"), "file field is required");
    EXPECT_EQ(Field(Curl({}, "/files?folder=a/../b"), "message"), "invalid folder");
    EXPECT_EQ(Field(Curl({}, "/meta/.report.pdf.json?folder=a/b/c"), "message"), "invalid file name");
    EXPECT_EQ(Field(Curl({"-X", "PATCH"}, "/files"), "state"), "405");
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(vqFileServerTest, Paging) {
    StartServer();
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        ASSERT_EQ(Field(Upload(name, name), "state"), "ok");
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
    const std::string etag = head.substr(tag + 6, head.find('\r', tag) - tag - 6);
    EXPECT_EQ(Curl({"-o", "/dev/null", "-w", "%{http_code}", "-H", "If-None-Match: " + etag}, "/file/a.pdf"), "304");
    EXPECT_EQ(Field(Curl({}, "/file/none.pdf"), "state"), "404");

    // A page uploaded as HTML is never shown as a page of this site.
    ASSERT_EQ(Field(Upload("p.html", "<script>alert(1)</script>", {"mime=text/html"}), "state"), "ok");
    const std::string page = Curl({"-D", "-", "-o", "/dev/null"}, "/file/p.html?inline=1");
    EXPECT_NE(page.find("attachment"), std::string::npos) << page;
    EXPECT_NE(page.find("X-Content-Type-Options: nosniff"), std::string::npos);
    EXPECT_NE(page.find("sandbox"), std::string::npos);

    const std::string copy = Curl({"-X", "COPY"}, "/file/a.pdf");
    EXPECT_EQ(Field(copy, "state"), "ok");
    EXPECT_EQ(Field(copy, "name").size(), 32u);
    EXPECT_EQ(Field(copy, "hash"), vqCore::SHA256Hex("pdf bytes"));
    EXPECT_EQ(Field(Curl({"-X", "COPY"}, "/file/a.pdf?to=a.pdf&overwrite=1"), "state"), "409");
    EXPECT_TRUE(fs::exists(Root / "a.pdf")) << "a copy onto itself leaves the file";
    EXPECT_EQ(Field(Curl({"-X", "POST"}, "/file/a.pdf?to=p.html"), "state"), "409");
    EXPECT_EQ(Field(Curl({"-X", "PUT"}, "/file/a.pdf?to=b.pdf"), "name"), "b.pdf");

    std::string key;
    ASSERT_TRUE(Core().CreateAPIKey("bob", "", {true, true, false, false}, key));
    const auto withKey = [&](const std::string& Method, const std::string& Path) {
        return Curl({"-X", Method, "-H", "X-API-Key: " + key}, Path, false);
    };
    EXPECT_EQ(Field(withKey("DELETE", "/file/..."), "message"), "delete not allowed");
    std::string readOnly;
    ASSERT_TRUE(Core().CreateAPIKey("bob", "", {}, readOnly));
    EXPECT_EQ(Field(Curl({"-H", "X-API-Key: " + readOnly, "-F", "file=@/dev/null"}, "/files", false), "message"),
              "upload not allowed");
    EXPECT_EQ(Field(withKey("COPY", "/file/a.pdf?to=b.pdf&overwrite=1"), "message"), "overwrite not allowed");
    EXPECT_EQ(Curl({"-X", "OPTIONS", "-o", "/dev/null", "-w", "%{http_code}"}, "/file/a.pdf", false), "204");

    const std::string deleted = Curl({"-X", "DELETE"}, "/file/b.pdf");
    EXPECT_EQ(Field(deleted, "state"), "ok");
    EXPECT_FALSE(fs::exists(Root / "b.pdf"));
    EXPECT_FALSE(fs::exists(Root / ".b.pdf.json"));
}

TEST_F(vqFileServerTest, AFolderLinkedOutOfTheStorageIsRefused) {
    StartServer();
    ASSERT_EQ(Field(Upload("a.txt", "a"), "state"), "ok");
    fs::create_directories(Dir.Path() / "outside");
    std::ofstream(Dir.Path() / "outside" / "secret.txt") << "secret";
    fs::create_directory_symlink(Dir.Path() / "outside", Root / "link");
    EXPECT_EQ(Field(Curl({}, "/file/secret.txt?folder=link"), "message"), "invalid folder");
}

TEST_F(vqFileServerTest, AliasAndKeepAliveComeFromTheConfiguration) {
    StartServer({{"fileserver.alias", "files"}, {"keepalive", "yes"}});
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
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 100000; ++i)
            out << static_cast<char>(i * 7919 % 251);
    }
    const std::string expected = kvtest::RunTool({"sha256sum", file}).substr(0, 64);
    EXPECT_EQ(vqFileServer::FileHash(file), expected);
    std::ofstream(dir.File("empty.bin"), std::ios::binary);
    EXPECT_EQ(vqFileServer::FileHash(dir.File("empty.bin")), vqCore::SHA256Hex(""));
}

TEST_F(vqFileServerTest, StorageOnAnotherFileSystem) {
    // The temporary folder lies in the work folder; a storage on tmpfs
    // takes uploads by copy.
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
    const fs::path storage = fs::path("/dev/shm") / ("vq-storage-" + vqFileServer::NewFileID());
    StartServer({{"fileserver.storage", storage.string()}});
    const std::string answer = Upload("a.txt", "on tmpfs");
    EXPECT_EQ(Field(answer, "state"), "ok") << answer;
    EXPECT_TRUE(fs::exists(storage / "bob" / "a.txt"));
    EXPECT_EQ(Curl({}, "/file/a.txt"), "on tmpfs");
    EXPECT_TRUE(TempIsEmpty());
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
    EXPECT_EQ(kvtest::RunTool({"/usr/bin/python3", "-c", script, URL("/files"), Token, Dir.Path().string()}), "1");
    const std::string meta = Curl({}, "/meta/x.bin");
    EXPECT_EQ(Field(meta, "size"), std::to_string(fs::file_size(Root / "x.bin")));
    EXPECT_EQ(Field(meta, "hash"), vqFileServer::FileHash((Root / "x.bin").string()));
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(vqFileServerTest, WithoutPerUserFoldersAllShareTheRoot) {
    StartServer({{"fileserver.peruser", "no"}});
    ASSERT_EQ(Field(Upload("shared.txt", "s"), "state"), "ok");
    EXPECT_TRUE(fs::exists(Work() / "uploads" / "shared.txt"));
    EXPECT_FALSE(fs::exists(Root));
}
