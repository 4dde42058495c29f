#pragma once

// The client of the utility service's file server: one object talks to one
// base address ("http://host:port/fs"), optionally inside one folder, with an
// API key (sent as X-API-Key, which wins) or the token of its last Login
// (sent as a bearer token). Every operation opens its own connection, sends
// one request and reads the whole answer; success and failure are told by
// the answer's JSON, never by HTTP status codes, and no failure of the
// server or the network leaves an operation as an exception: each is
// reported through the result and LastError.
//
//   TvqFilesClient client("http://localhost:10905/fs", key);
//   client.SetFolder("firm1");
//   TvqFileInfo info = client.UploadFile("a.pdf", "", "", "", {upUseUUID});
//   if (info.IsSuccess()) keep(info.Name);

#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlTypes.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TContext;
class TDON_Value;
class TkvHttpClient;

enum TvqFileState : int { ftsSuccess, ftsErrOverwrite, ftsErrFail };

struct TvqFileInfo {
    TvqFileState State = ftsSuccess;
    std::string Name;
    std::string Original;
    std::string UID;
    Int64 Size = 0;
    Int64 Created = 0;
    Int64 Updated = 0;
    std::string Note;
    std::string Mime;
    std::string Hash;
    std::string Raw;

    bool IsSuccess() const { return State == ftsSuccess; }
};
using TvqFileInfos = std::vector<TvqFileInfo>;

enum TvqUploadOption : int { upOverwrite, upUseUUID };
using TvqUploadOptions = TSet<TvqUploadOption, 2>;

class TvqFilesClient {
public:
    // The salt of the client step of a password hash; the service's own.
    static inline std::string PasswordSalt = "MOLEBRIX-TU";

    TvqFilesClient(const std::string& ABaseURL, const std::string& AAPIKey);
    virtual ~TvqFilesClient() = default;

    const std::string& BaseURL() const { return FBaseURL; }
    void SetBaseURL(const std::string& Value) { FBaseURL = Value; }
    const std::string& APIKey() const { return FAPIKey; }
    void SetAPIKey(const std::string& Value) { FAPIKey = Value; }
    const std::string& Token() const { return FToken; }
    void SetToken(const std::string& Value) { FToken = Value; }
    const std::string& Folder() const { return FFolder; }
    void SetFolder(const std::string& Value) { FFolder = Value; }
    const std::string& User() const { return FUser; }
    const std::string& LastError() const { return FLastError; }
    const std::string& LastState() const { return FLastState; }
    const std::string& ResponseText() const { return FRespondText; }
    Integer ConnectTimeout() const { return FConnectTimeout; }
    void SetConnectTimeout(Integer Value) { FConnectTimeout = Value; }
    Integer ReadTimeout() const { return FReadTimeout; }
    void SetReadTimeout(Integer Value) { FReadTimeout = Value; }
    Integer WriteTimeout() const { return FWriteTimeout; }
    void SetWriteTimeout(Integer Value) { FWriteTimeout = Value; }
    // The bytes of an upload read from its stream and sent at a time: what an
    // upload holds in memory, whatever the size of the file (1 MiB by default).
    Integer UploadBlockSize() const { return FUploadBlockSize; }
    void SetUploadBlockSize(Integer Value) { FUploadBlockSize = std::max<Integer>(Value, 4096); }
    // Over https the server's certificate is checked against the system's
    // authorities and, once set, this PEM file's certificates too (a
    // service's own self-signed certificate); raises when it cannot be read.
    void SetTrustFile(const std::string& ACertificateFile);

    // The password goes as its client-step hash; it is never sent or kept.
    [[nodiscard]] bool Login(const std::string& AUserName, const std::string& APassword);
    [[nodiscard]] bool AuthStatus();
    [[nodiscard]] bool List(TvqFileInfos& AFiles);
    // The remote name "." is the file's own name, "-" the file's name with
    // upUseUUID, "*" a new id; CustomFields are name, value pairs.
    virtual TvqFileInfo UploadFile(const std::string& AFileName, const std::string& ARemoteName,
                                   const std::string& ANote, const std::string& AMimeType, TvqUploadOptions AOptions,
                                   const std::vector<std::string>& ACustomFields);
    TvqFileInfo UploadFile(const std::string& AFileName, const std::string& ARemoteName, const std::string& ANote,
                           const std::string& AMimeType, TvqUploadOptions AOptions) {
        return UploadFile(AFileName, ARemoteName, ANote, AMimeType, AOptions, {});
    }
    virtual TvqFileInfo UploadStream(TStream* AStream, const std::string& ASourceName, const std::string& ARemoteName,
                                     const std::string& ANote, const std::string& AMimeType, TvqUploadOptions AOptions,
                                     const std::vector<std::string>& ACustomFields);
    TvqFileInfo DownloadStream(const std::string& ARemoteName, TStream& AStream);
    // Written beside the local file and renamed over it once the whole file
    // arrived: a failed download leaves no new file and an older one as it was.
    TvqFileInfo DownloadFile(const std::string& ARemoteName, const std::string& ALocalFileName);
    TvqFileInfo Delete(const std::string& ARemoteName);
    TvqFileInfo GetMeta(const std::string& ARemoteName);
    TvqFileInfo GetMeta(const std::string& ARemoteName, std::string& AJSON);
    [[nodiscard]] bool SetMeta(const std::string& ARemoteName, const std::string& AJSON);
    TvqFileInfo Copy(const std::string& ARemoteName, const std::string& ANewName, bool AOverwrite);

    // The multipart boundary of the next upload (counts up).
    std::string NextBoundary();

private:
    // One request; false when it could not be made (LastError says why).
    bool Send(const std::string& AMethod, const std::string& APath, const std::string& AContentType,
              std::string_view ABody);
    // A POST whose body is read from ABody while it is sent.
    bool SendStream(const std::string& APath, const std::string& AContentType, TStream& ABody);
    std::string FolderQuery() const;
    std::string URLOf(const std::string& APath) const;
    // The answer of a file operation.
    TvqFileInfo ReadFileAnswer(const std::string& ADefaultError);
    bool ReadError(const TDON_Value* Answer);
    // Whether the request to URL was answered; else LastError says why (a
    // read that timed out, or a connection closed without an answer).
    bool Answered(TkvHttpClient& AClient, const std::string& AURL);
    // LastError for a request to URL that raised: what failed (the
    // connection, the TLS handshake, a time-out) and where.
    void SetFailure(const std::string& AURL, const std::exception& E);

    std::string FBaseURL;
    std::string FAPIKey;
    std::string FToken;
    std::string FUser;
    std::string FFolder;
    std::string FLastError;
    std::string FLastState;
    std::string FRespondText;
    Integer FConnectTimeout = 5000;
    Integer FReadTimeout = 30000;
    Integer FWriteTimeout = 5000;
    Integer FUploadBlockSize = 1 << 20;
    Cardinal FBoundaryCounter = 0;
    std::shared_ptr<TContext> FContext;
};

namespace vqFilesClient {

// Every UTF-8 byte but A-Z a-z 0-9 - . _ ~ as "%" and two upper-case hex digits.
std::string vqURLEncodeSegment(std::string_view S);
// The LastError of a request to URL that raised with Reason: a failed
// connection with the system's reason ("cannot connect to <url>: connection
// timed out"), a failed TLS handshake, else the reason as it was given.
std::string FailureText(const std::string& AURL, std::string_view AReason);
[[nodiscard]] bool vqFindFileInfo(const TvqFileInfos& AFiles, const std::string& AName, TvqFileInfo& AInfo);

} // namespace vqFilesClient
