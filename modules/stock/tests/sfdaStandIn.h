#pragma once

// The stand-in of the track-and-trace service for the tests of stockwell_tests:
// tests/sfdaSOAPPeer.py in its stand-in mode, an HTTPS server on loopback that
// serves the 29 endpoints, checks each request (envelope, headers, the request
// element by its service's schema through xmllint, the Basic credentials),
// records it and answers in the service's shapes as the test sets.
//
//   sfdaTest::TsfdaStandIn standIn;        // test CA, server, hosts, trust
//   if (!standIn.Usable()) GTEST_SKIP() << standIn.Why();
//   ASSERT_TRUE(standIn.Started());
//   standIn.AddLogin("6281100000009user", "p@ss", "6281100000009");
//   standIn.SetCode("06281100000010", "10204");   // that GTIN's packs refused
//   standIn.Fault("TransferService", "10204");   // or Drop, NoNotificationId,
//                                                // Status, Answer(raw JSON)
//   ... calls through TsfdaApp ...
//   const auto sent = standIn.Requests();          // in order
//   sent[0].Service == "TransferService"; sent[0].User; sent[0].Valid;
//   sent[0].Value("request.PRODUCTLIST[0].GTIN"); sent[0].Count("request.PRODUCTLIST")
//
// While the object lives the service host is "localhost:<port>", the
// namespace host kNamespaceHost, and OpenSSL's default trust (SSL_CERT_FILE)
// is the test CA, so the client's transports verify the stand-in as they
// verify the authority: by the trust store and the host name. All three are
// put back by the destructor, which also stops the server. The CA, its key
// and the leaf are made in a temp folder at start and deleted with it.
//
// Without logins (AddLogin) the stand-in takes any credentials, or none; with
// them, other credentials get 401. Unless a test sets an answer, a movement
// notification gets a new NOTIFICATIONID and one PRODUCT per pack sent, with
// the pack's values and its GTIN's code ("00000" by default); a dispatch is
// remembered for AcceptDispatch and DispatchDetail; an upload gets a new
// 64-bit TRANSFERID (past 2^53) and the MD5 of its file, and is listed by
// PackageQuery and given back by PackageDownload; the look-ups answer small
// Arabic lists. The keys of the answers file are told in sfdaSOAPPeer.py.

#include "base/net/tests/kvTlsTesting.h"
#include "framework/params/pmpClasses.h"
#include "modules/stock/sfda/sfdaSOAP.h"
#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace sfdaTest {

inline constexpr const char* kNamespaceHost = "tt.example.test";

// One request the stand-in received.
struct TsfdaStandInRequest {
    Integer Seq = 0;
    std::string Method, Path;
    // "TransferService"; "" for a path that is no service.
    std::string Service;
    // The Basic credentials sent (empty when none).
    std::string User, Password;
    bool HasCredentials = false;
    bool Authorized = false;
    // Every check passed; Errors tells why not.
    bool Valid = false;
    std::string Errors;
    std::string Body;
    // How it was answered: "normal", "fault", "drop", "status", "raw",
    // "refused" (401), "invalid" (a fault for a request that failed a check).
    std::string Answer;
    // The whole record as JSON.
    std::shared_ptr<TJSONValue> Record;

    // A value of the record at a JSON path ("request.TOGLN",
    // "request.PRODUCTLIST[1].SN"); "" when there is none.
    std::string Value(std::string_view vPath) const { return TJSONValueHelper::GetAsString(Record.get(), vPath); }
    bool Has(std::string_view vPath) const { return TJSONValueHelper::IsExists(Record.get(), vPath); }
    // The entries of the array at the path (0 for none).
    Int64 Count(std::string_view vPath) const {
        const TJSONArray* array = TJSONValueHelper::GetAsJsonArray(Record.get(), vPath);
        return array ? array->Count() : 0;
    }
    // A header sent, by name in any case; "" when not sent.
    std::string Header(std::string_view vName) const {
        const TJSONArray* headers = TJSONValueHelper::GetAsJsonArray(Record.get(), "headers");
        for (Int64 i = 0; headers && i < headers->Count(); ++i)
            if (rtl::SameText(TJSONValueHelper::GetAsString(headers->Item(i), "[0]"), std::string(vName)))
                return TJSONValueHelper::GetAsString(headers->Item(i), "[1]");
        return {};
    }
};

class TsfdaStandIn {
public:
    TsfdaStandIn() {
        if (::access("/usr/bin/python3", X_OK) != 0) {
            FWhy = "python3 is not installed";
            return;
        }
        if (!kvtest::HaveTool("openssl") || !kvtest::HaveTool("xmllint")) {
            FWhy = "openssl or xmllint is not installed";
            return;
        }
        FChain = kvtest::MakeChain(FDir);
        WriteAnswers();
        Start();
        if (!Started()) return;
        FServiceHost = sfdaSOAP::ServiceHost();
        FNamespaceHost = sfdaSOAP::NamespaceHost();
        sfdaSOAP::SetServiceHost(Host());
        sfdaSOAP::SetNamespaceHost(kNamespaceHost);
        if (const char* trust = std::getenv("SSL_CERT_FILE")) FTrust = trust;
        ::setenv("SSL_CERT_FILE", FChain.CA.Cert.c_str(), 1);
        FPlaced = true;
    }
    ~TsfdaStandIn() {
        if (FPlaced) {
            sfdaSOAP::SetServiceHost(FServiceHost);
            sfdaSOAP::SetNamespaceHost(FNamespaceHost);
            if (FTrust)
                ::setenv("SSL_CERT_FILE", FTrust->c_str(), 1);
            else
                ::unsetenv("SSL_CERT_FILE");
        }
        if (FPid > 0) {
            ::kill(FPid, SIGTERM);
            int status = 0;
            ::waitpid(FPid, &status, 0);
        }
        if (FOut >= 0) ::close(FOut);
    }
    TsfdaStandIn(const TsfdaStandIn&) = delete;
    TsfdaStandIn& operator=(const TsfdaStandIn&) = delete;

    // False when the tools it needs are missing (Why says which).
    bool Usable() const { return FWhy.empty(); }
    const std::string& Why() const { return FWhy; }
    bool Started() const { return FPort > 0; }
    int Port() const { return FPort; }
    // "localhost:<port>", the service host while the object lives.
    std::string Host() const { return "localhost:" + std::to_string(FPort); }
    // The test CA's certificate (PEM), which the trust store holds meanwhile.
    const std::string& CAFile() const { return FChain.CA.Cert; }
    const std::string& Folder() const { return FFolder; }

    // --- answers ----------------------------------------------------------------------------

    // Credentials the stand-in takes; the GLN is the sender of the login's
    // uploads and dispatches.
    void AddLogin(const std::string& vUser, const std::string& vPass, const std::string& vGLN = {}) {
        FLogins.push_back("{\"user\":" + Quoted(vUser) + ",\"pass\":" + Quoted(vPass) + ",\"gln\":" + Quoted(vGLN) +
                          "}");
        WriteAnswers();
    }
    // Any credentials again.
    void ClearLogins() {
        FLogins.clear();
        WriteAnswers();
    }
    // The result code of the packs of a GTIN ("*": of every other GTIN).
    void SetCode(const std::string& vGTIN, const std::string& vRC) {
        FCodes[vGTIN] = vRC;
        WriteAnswers();
    }
    // How a service ("TransferService", or "*" for all) answers: a JSON
    // object as sfdaSOAPPeer.py tells ({"answer": "fault", "fault": "10204",
    // "times": 1} ...); "" for the normal answer.
    void Answer(const std::string& vService, const std::string& vJson) {
        if (vJson.empty())
            FServices.erase(vService);
        else
            FServices[vService] = vJson;
        WriteAnswers();
    }
    void Normal(const std::string& vService) { Answer(vService, ""); }
    // A SOAP fault whose string and ServiceError/FC are the code.
    void Fault(const std::string& vService, const std::string& vCode) {
        Answer(vService, "{\"answer\":\"fault\",\"fault\":" + Quoted(vCode) + "}");
    }
    // The connection closed without an answer.
    void Drop(const std::string& vService) { Answer(vService, "{\"answer\":\"drop\"}"); }
    // A movement answered without NOTIFICATIONID (the packs' results kept).
    void NoNotificationId(const std::string& vService) { Answer(vService, "{\"answer\":\"noNotificationId\"}"); }
    // An HTTP status with an empty body.
    void Status(const std::string& vService, Integer vStatus) {
        Answer(vService, "{\"answer\":\"status\",\"status\":" + std::to_string(vStatus) + "}");
    }
    // The response element's XML as the test writes it, in an envelope.
    void Raw(const std::string& vService, const std::string& vResponseXml) {
        Answer(vService, "{\"answer\":\"raw\",\"body\":" + Quoted(vResponseXml) + "}");
    }
    // Data of the look-ups and the packages ("countries", "regions",
    // "errorCodes", "drugs", "stakeholders", "packages", "dispatches"), as
    // JSON text; "" for the stand-in's own.
    void SetData(const std::string& vName, const std::string& vJson) {
        if (vJson.empty())
            FData.erase(vName);
        else
            FData[vName] = vJson;
        WriteAnswers();
    }

    // --- what was sent ----------------------------------------------------------------------

    std::vector<TsfdaStandInRequest> Requests() const {
        std::vector<TsfdaStandInRequest> requests;
        std::ifstream file(FFolder + "/requests.jsonl");
        for (std::string line; std::getline(file, line);) {
            std::shared_ptr<TJSONValue> record(pmpClasses::ParseJSONValue(line));
            if (!record) continue;
            TsfdaStandInRequest request;
            request.Seq = TJSONValueHelper::GetAsInteger(record.get(), "seq");
            request.Method = TJSONValueHelper::GetAsString(record.get(), "method");
            request.Path = TJSONValueHelper::GetAsString(record.get(), "path");
            request.Service = TJSONValueHelper::GetAsString(record.get(), "service");
            request.HasCredentials = !TJSONValueHelper::GetIsNull(record.get(), "user");
            request.User = TJSONValueHelper::GetAsString(record.get(), "user");
            request.Password = TJSONValueHelper::GetAsString(record.get(), "password");
            request.Authorized = TJSONValueHelper::GetAsBoolean(record.get(), "authorized");
            request.Valid = TJSONValueHelper::GetAsBoolean(record.get(), "valid");
            request.Errors = TJSONValueHelper::GetAsString(record.get(), "errors");
            request.Body = TJSONValueHelper::GetAsString(record.get(), "body");
            request.Answer = TJSONValueHelper::GetAsString(record.get(), "answer");
            request.Record = std::move(record);
            requests.push_back(std::move(request));
        }
        return requests;
    }
    // The requests of one service, in order.
    std::vector<TsfdaStandInRequest> Requests(const std::string& vService) const {
        std::vector<TsfdaStandInRequest> requests;
        for (TsfdaStandInRequest& request : Requests())
            if (request.Service == vService) requests.push_back(std::move(request));
        return requests;
    }
    // Forgets what was sent so far.
    void ClearRequests() const { std::ofstream(FFolder + "/requests.jsonl", std::ios::out | std::ios::trunc); }

    // A JSON string of the text.
    static std::string Quoted(std::string_view vText) {
        std::string out = "\"";
        for (const char c : vText) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
        return out + "\"";
    }

private:
    void WriteAnswers() const {
        std::string json = "{\"namespaceHost\":" + Quoted(kNamespaceHost) + ",\"logins\":[";
        for (size_t i = 0; i < FLogins.size(); ++i)
            json += (i ? "," : "") + FLogins[i];
        json += "],\"codes\":{";
        bool first = true;
        for (const auto& [gtin, rc] : FCodes) {
            json += (first ? "" : ",") + Quoted(gtin) + ":" + Quoted(rc);
            first = false;
        }
        json += "},\"services\":{";
        first = true;
        for (const auto& [service, answer] : FServices) {
            json += (first ? "" : ",") + Quoted(service) + ":" + answer;
            first = false;
        }
        json += "}";
        for (const auto& [name, data] : FData)
            json += "," + Quoted(name) + ":" + data;
        json += "}";
        // Whole or not at all: the stand-in reads the file at each request.
        const std::string temp = FFolder + "/answers.json.new";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << json;
        }
        std::filesystem::rename(temp, FFolder + "/answers.json");
    }

    void Start() {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) return;
        kvtest::Fd childOut(pipe[1]);
        FOut = pipe[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, childOut.Get(), 1);
        std::vector<std::string> args{"/usr/bin/python3", kvtest::SourcePath("tests/sfdaSOAPPeer.py"),
                                      "--stand-in",       FChain.Leaf.Cert,
                                      FChain.Leaf.Key,    FFolder};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            FWhy = "Cannot start \"sfdaSOAPPeer.py\": " + std::string(std::strerror(failed));
            return;
        }
        FPid = pid;
        childOut.Reset();
        // "<port> <pid>", within ten seconds.
        std::string line;
        pollfd wait{FOut, POLLIN, 0};
        while (line.find('\n') == std::string::npos && ::poll(&wait, 1, 10000) > 0) {
            char buffer[64];
            const ssize_t got = ::read(FOut, buffer, sizeof buffer);
            if (got <= 0) break;
            line.append(buffer, static_cast<size_t>(got));
        }
        int port = 0, childPid = 0;
        if (std::sscanf(line.c_str(), "%d %d", &port, &childPid) == 2) FPort = port;
    }

    kvtest::TempDir FDir;
    std::string FFolder = FDir.Path().string();
    kvtest::ChainFiles FChain;
    std::string FWhy;
    pid_t FPid = 0;
    int FOut = -1;
    int FPort = 0;
    bool FPlaced = false;
    std::string FServiceHost, FNamespaceHost;
    std::optional<std::string> FTrust;
    std::vector<std::string> FLogins;
    std::map<std::string, std::string> FCodes, FServices, FData;
};

} // namespace sfdaTest
