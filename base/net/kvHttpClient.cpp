#include "base/net/kvHttpClient.h"

#include "base/commons/kvStreams.h"
#include "base/commons/kvParams.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr Integer kCopyBlock = 65536;

// Closes a file descriptor and, unless kept, removes its file.
class TTempFile {
public:
    // A new file beside Target, readable as a file made there would be.
    explicit TTempFile(const std::string& Target) {
        std::string pattern = Target + ".XXXXXX";
        FHandle = ::mkstemp(pattern.data());
        if (FHandle < 0) rtl::RaiseCannot<EFCreateError>("create file", pattern);
        FName = pattern;
        struct stat existing {};
        ::fchmod(FHandle, ::stat(Target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
    }
    ~TTempFile() {
        if (FHandle >= 0) ::close(FHandle);
        if (!FKept) ::unlink(FName.c_str());
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    int Handle() const { return FHandle; }
    // Puts the file in Target's place in one step.
    void RenameTo(const std::string& Target) {
        ::close(FHandle);
        FHandle = -1;
        if (std::rename(FName.c_str(), Target.c_str()) != 0) rtl::RaiseCannot<EFCreateError>("create file", Target);
        FKept = true;
    }

private:
    int FHandle = -1;
    std::string FName;
    bool FKept = false;
};

} // namespace

// --- URLs -------------------------------------------------------------------------------------

namespace kvHttpClient {

bool IsSecureProtocol(std::string_view Protocol) {
    return rtl::SameText(Protocol, "https") || rtl::SameText(Protocol, "wss");
}

THttpURLParts SplitURL(std::string_view URL) {
    THttpURLParts parts;
    size_t position = 0;
    for (size_t i = 0; i < URL.size(); ++i) {
        if (URL[i] == '.') break;
        if (URL.substr(i, 3) == "://") {
            parts.Protocol = std::string(URL.substr(0, i));
            position = i + 3;
            break;
        }
    }
    std::string_view rest = URL.substr(position);
    if (rest.starts_with('[')) {
        const size_t close = rest.find(']');
        const size_t hostEnd = close == std::string_view::npos ? rest.size() : close;
        parts.Host = std::string(rest.substr(1, hostEnd - 1));
        rest = rest.substr(std::min(rest.size(), hostEnd + 1));
        if (rest.starts_with(':')) {
            const size_t slash = rest.find('/');
            parts.Port =
                std::string(rest.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1));
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        }
    } else {
        const size_t slash = rest.find('/');
        const size_t colon = rest.find(':');
        if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
            parts.Host = std::string(rest.substr(0, colon));
            parts.Port = std::string(
                rest.substr(colon + 1, slash == std::string_view::npos ? std::string_view::npos : slash - colon - 1));
        } else {
            parts.Host = std::string(rest.substr(0, slash));
        }
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    parts.Path = rest.starts_with('/') ? std::string(rest) : "/" + std::string(rest);
    if (parts.Port.empty()) parts.Port = IsSecureProtocol(parts.Protocol) ? "443" : "80";
    return parts;
}

} // namespace kvHttpClient

// --- streams ----------------------------------------------------------------------------------

void TkvHttpStream::Connect() {
    // A socket the peer or a failure closed is dropped, so that the stream can
    // connect again for its address.
    if (Socket() && !Connected()) FreeSocket();
    TkvClientSocket::Connect();
}

bool TkvHttpStream::PeerClosed() {
    TkvCustomSocket* socket = Socket();
    if (!socket || !socket->Connected()) return true;
    pollfd check{socket->Handle(), POLLRDHUP, 0};
    return ::poll(&check, 1, 0) > 0 && (check.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

std::unique_ptr<TkvCustomSocket> TkvHttpStream::CreateSocket(Integer& Err) {
    std::unique_ptr<TkvCustomSocket> socket = TkvClientSocket::CreateSocket(Err);
    // Set before Prepare starts TLS on it.
    if (socket && Context) socket->Context = Context;
    return socket;
}

TkvBIOHttpStream::TkvBIOHttpStream() = default;
TkvBIOHttpStream::~TkvBIOHttpStream() = default;

void TkvBIOHttpStream::Connect() {
    TkvConnectionStream::Connect();
    FSSL = std::make_unique<TBIOStreamSSL>(Context);
    FSSL->SetHost(Address, Port);
    FSSL->Connect();
    Prepare();
}

void TkvBIOHttpStream::Disconnect() {
    if (FSSL) FSSL->Disconnect();
    TkvConnectionStream::Disconnect();
}

bool TkvBIOHttpStream::GetConnected() {
    return FSSL && FSSL->Connected();
}

Integer TkvBIOHttpStream::DoRead(void* Buffer, Integer Count) {
    if (!GetConnected() || Count <= 0) return 0;
    const Integer count = FSSL->Read(Buffer, Count);
    if (count > 0) return count;
    FSSL->Disconnect();
    return 0;
}

Integer TkvBIOHttpStream::DoWrite(const void* Buffer, Integer Count) {
    if (!GetConnected() || Count <= 0) return 0;
    const Integer count = FSSL->Write(Buffer, Count);
    if (count > 0) return count;
    FSSL->Disconnect();
    return 0;
}

TkvConnectionError TkvBIOHttpStream::WaitToRead(Integer /*Timeout*/) {
    // The BIO blocks on its own; a read after this call waits for the bytes.
    return cerSuccess;
}

TkvConnectionError TkvBIOHttpStream::WaitToWrite(Integer /*Timeout*/) {
    return cerSuccess;
}

TProgressWriteStream::TProgressWriteStream(std::string AFileName, TStream& ATarget, Int64 ATotal)
    : FTarget(ATarget), FTotal(ATotal), FFileName(std::move(AFileName)) {}

int32_t TProgressWriteStream::Write(const void* Buffer, int32_t Count) {
    if (FCancel) throw EHttpDownloadCanceled("Download canceled");
    const int32_t written = FTarget.Write(Buffer, Count);
    if (written > 0) FWritten += written;
    if (OnProgress) OnProgress(this, FFileName, FTotal, FWritten, FCancel);
    if (FCancel) throw EHttpDownloadCanceled("Download canceled");
    return written;
}

// --- TkvCustomHttpClient ------------------------------------------------------------------

TkvCustomHttpClient::TkvCustomHttpClient() = default;

TkvCustomHttpClient::~TkvCustomHttpClient() {
    FResponse.reset();
    FRequest = nullptr;
    FWebRequest.reset();
    FStream.reset();
}

void TkvCustomHttpClient::Created() {
    TkvCustomClientCommand::Created();
    std::unique_ptr<TmodRequest> request = CreateRequest(nullptr);
    FWebRequest.reset(static_cast<TwebRequest*>(request.release()));
    FRequest = FWebRequest.get();
    FResponse = CreateResponse();
}

std::unique_ptr<TmodRequest> TkvCustomHttpClient::CreateRequest(TkvBufferStream* Stream) {
    auto request = rtl::New<TwebRequest>(this, Stream);
    // Only gzip is asked for (and inflated).
    request->Use.AcceptCompressing = ovYes;
    return request;
}

std::unique_ptr<TmodResponse> TkvCustomHttpClient::CreateResponse() {
    return rtl::New<TwebResponse>(FRequest);
}

void TkvCustomHttpClient::CreateStream(const std::string& URL) {
    FLastURL = URL;
    const THttpURLParts parts = kvHttpClient::SplitURL(URL);
    FStream = DoCreateStream(parts);
    FProtocol = parts.Protocol;
    FPort = parts.Port;
    FPath = parts.Path;
    // The Host header names a port other than the scheme's default (RFC 9110
    // section 7.2): servers build the URLs they return from it.
    const std::string defaultPort = kvHttpClient::IsSecureProtocol(parts.Protocol) ? "443" : "80";
    Request()->Host = kvSockets::JoinHostPort(parts.Host, parts.Port == defaultPort ? "" : parts.Port);
    Request()->SetStream(FStream.get(), true);
}

bool TkvCustomHttpClient::Connect(const std::string& URL) {
    if (!FStream)
        CreateStream(URL);
    else if (FStream->Connected() && KeptConnectionEnded())
        FStream->Disconnect();
    FStream->Connect();
    FAnswered = false;
    Request()->Reset();
    return Connected();
}

bool TkvCustomHttpClient::Reconnect(const std::string& URL) {
    // A connection that is up is dropped with its stream, so URL is used; a
    // stream already disconnected is kept and connects again for its own URL.
    if (Connected()) Disconnect();
    return Connect(URL);
}

bool TkvCustomHttpClient::RenewConnection() {
    if (FStream->Connected()) FStream->Disconnect();
    return Connect(FLastURL);
}

bool TkvCustomHttpClient::Connected() {
    return FStream && FStream->Connected();
}

void TkvCustomHttpClient::FreeStream() {
    Request()->SetStream(nullptr, false);
    Request()->SetChunkedProxy(nullptr);
    Request()->ProtcolProxy = nullptr;
    FStream.reset();
}

void TkvCustomHttpClient::Disconnect() {
    if (FStream) FStream->Disconnect();
    FreeStream();
    if (AutoClearHeaders) Request()->Header().Clear();
    Response()->Header().Clear();
}

bool TkvCustomHttpClient::Open(const std::string& URL) {
    if (!Connected() && !Connect(URL)) return false;
    return Get();
}

bool TkvCustomHttpClient::Reopen(const std::string& URL) {
    if (Connected()) Disconnect();
    return Open(URL);
}

void TkvCustomHttpClient::Clear() {
    Request()->Clear();
    Response()->Header().Clear();
}

void TkvCustomHttpClient::SendHead(const std::string& Method, Int64 Length) {
    TwebRequest& request = *Request();
    FLastMethod = Method;
    request.SetHead(Method + " " + FPath + " HTTP/1.1");
    request.ContentLength = request.Use.Compressing == ovYes ? 0 : Length;
    // The header stays from request to request: the length of an earlier body
    // would make the server wait for one that never comes.
    if (request.ContentLength <= 0) request.Header().RemoveByName("Content-Length");
    request.Reset();
    request.SendHeader(true);
}

void TkvCustomHttpClient::SendCommand(const std::string& Method, std::string_view Data) {
    SendHead(Method, static_cast<Int64>(Data.size()));
    if (!Data.empty()) FStream->WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
    FStream->Flush();
}

bool TkvCustomHttpClient::ExecuteStream(const std::string& Method, TStream& Body, Int64 Length, Integer BlockSize) {
    if (KeptConnectionEnded()) RenewConnection();
    if (!Connected()) throw EkvStreamException("Not connected yet");
    FAnswered = false;
    SendHead(Method, std::max<Int64>(Length, 0));
    std::vector<char> block(static_cast<size_t>(std::clamp<Int64>(std::min<Int64>(BlockSize, Length), 1, 1 << 30)));
    for (Int64 left = Length; left > 0;) {
        const auto count = static_cast<int32_t>(std::min<Int64>(left, static_cast<Int64>(block.size())));
        Body.ReadBuffer(block.data(), count);
        FStream->WriteBuffer(block.data(), count);
        left -= count;
    }
    FStream->Flush();
    if (!Connected()) return false;
    ReceiveHeader();
    FAnswered = !Response()->Head().empty();
    return Connected();
}

void TkvCustomHttpClient::ReceiveHeader() {
    TwebResponse& response = *Response();
    // A kept connection reuses the response: nothing of the last one counts.
    response.ContentLength = 0;
    response.KeepAlive = true;
    response.ReceiveHeader(true);
}

namespace {

// Methods that may be sent twice with the effect of once (RFC 9110 section 9.2.2).
bool IsIdempotent(std::string_view Method) {
    for (const char* idempotent : {"GET", "HEAD", "PUT", "DELETE", "OPTIONS", "TRACE"})
        if (Method == idempotent) return true;
    return false;
}

} // namespace

bool TkvCustomHttpClient::KeptConnectionEnded() {
    if (!FStream || !FAnswered) return false;
    if (!FStream->Connected() || !Response()->KeepAlive) return true;
    auto* socketStream = dynamic_cast<TkvHttpStream*>(FStream.get());
    return socketStream && socketStream->PeerClosed();
}

bool TkvCustomHttpClient::Exchange(const std::string& Method, std::string_view Body, bool MayRepeat) {
    FAnswered = false;
    try {
        SendCommand(Method, Body);
    } catch (const EStreamError&) {
        // A kept connection the peer has just reset fails the write.
        if (!MayRepeat || Connected()) throw;
        return false;
    }
    if (!Connected()) return false;
    ReceiveHeader();
    FAnswered = !Response()->Head().empty();
    return FAnswered;
}

bool TkvCustomHttpClient::RunRequest(const std::string& Method, std::string_view Body) {
    // A kept connection the peer has ended since its last answer is made anew
    // for the same address.
    if (KeptConnectionEnded()) RenewConnection();
    if (!Connected()) throw EkvStreamException("Not connected yet");
    const bool mayRepeat = FAnswered && IsIdempotent(Method);
    if (!Exchange(Method, Body, mayRepeat) && mayRepeat) {
        // The peer closed the kept connection while the request was on its
        // way, and nothing of it was answered: it goes once more on a new one.
        RenewConnection();
        Exchange(Method, Body, false);
    }
    return Connected();
}

bool TkvCustomHttpClient::Get() {
    return RunRequest("GET", {});
}
bool TkvCustomHttpClient::Head() {
    return RunRequest("HEAD", {});
}
bool TkvCustomHttpClient::Post(std::string_view Body) {
    return RunRequest("POST", Body);
}
bool TkvCustomHttpClient::Patch(std::string_view Body) {
    return RunRequest("PATCH", Body);
}
bool TkvCustomHttpClient::Delete(std::string_view Body) {
    return RunRequest("DELETE", Body);
}
bool TkvCustomHttpClient::Execute(const std::string& Method, std::string_view Body) {
    return RunRequest(Method, Body);
}

bool TkvCustomHttpClient::Get(const std::string& URL) {
    Connect(URL);
    return Get();
}
bool TkvCustomHttpClient::Post(const std::string& URL, std::string_view Body) {
    Connect(URL);
    return Post(Body);
}
bool TkvCustomHttpClient::Patch(const std::string& URL, std::string_view Body) {
    Connect(URL);
    return Patch(Body);
}
bool TkvCustomHttpClient::Delete(const std::string& URL, std::string_view Body) {
    Connect(URL);
    return Delete(Body);
}
bool TkvCustomHttpClient::Execute(const std::string& URL, const std::string& Method, std::string_view Body) {
    Connect(URL);
    return Execute(Method, Body);
}

bool TkvCustomHttpClient::AnswerHasNoBody() const {
    // RFC 9112 section 6.3: no body after HEAD, with 1xx, 204 and 304, and a
    // length of 0 is an empty body, not one that lasts until the close.
    const TwebResponse& response = *Response();
    const Integer status = response.StatusCode();
    if (FLastMethod == "HEAD" || (status >= 100 && status < 200) || status == 204 || status == 304) return true;
    const TkvChunkStreamProxy* chunked = Request()->ChunkedProxy();
    return !(chunked && chunked->Enabled()) && response.ContentLength == 0 &&
           response.Header().FindField("Content-Length") != nullptr;
}

Int64 TkvCustomHttpClient::ReceiveStream(TStream& Target, Int64 MaxReceived) {
    if (AnswerHasNoBody()) return 0;
    return Response()->ReceiveStream(Target, MaxReceived);
}

Int64 TkvCustomHttpClient::ReceiveMemoryStream(TMemoryStream& Target) {
    const Int64 count = ReceiveStream(Target);
    Target.SetPosition(0);
    return count;
}

Int64 TkvCustomHttpClient::ReadStream(TStream& Target, Int64 Count) {
    if (!FStream || (Count <= 0 && AnswerHasNoBody())) return 0;
    const TwebResponse& response = *Response();
    const TkvChunkStreamProxy* chunked = Request()->ChunkedProxy();
    if (Count <= 0 && !(chunked && chunked->Enabled()) && response.ContentLength > 0 && response.KeepAlive)
        Count = response.ContentLength;
    std::vector<uint8_t> block(kCopyBlock);
    Int64 copied = 0;
    while (Count <= 0 || copied < Count) {
        const Integer want = static_cast<Integer>(Count > 0 ? std::min<Int64>(Count - copied, kCopyBlock) : kCopyBlock);
        const Integer got = FStream->Read(block.data(), want);
        if (got <= 0) break;
        Target.WriteBuffer(block.data(), got);
        copied += got;
        if (!FStream->CanRead()) break;
    }
    return copied;
}

Int64 TkvCustomHttpClient::ReadToFile(const std::string& FileName, Int64 Count) {
    TFileStream file(FileName, fmCreate);
    return ReadStream(file, Count);
}

Int64 TkvCustomHttpClient::GetStream(const std::string& URL, TStream& Target) {
    if (!Open(URL)) return 0;
    return ReceiveStream(Target);
}

Int64 TkvCustomHttpClient::GetString(const std::string& URL, std::string& Text) {
    TMemoryStream memory;
    const Int64 count = GetStream(URL, memory);
    Text.assign(static_cast<const char*>(memory.Memory()), static_cast<size_t>(memory.Size()));
    return count;
}

Int64 TkvCustomHttpClient::GetMemoryStream(const std::string& URL, TMemoryStream& Target) {
    const Int64 count = GetStream(URL, Target);
    Target.SetPosition(0);
    return count;
}

bool TkvCustomHttpClient::BodyComplete(Int64 Received) const {
    const TwebResponse& response = *Response();
    const TkvChunkStreamProxy* chunked = Request()->ChunkedProxy();
    // The chunk proxy switches itself off at the last chunk only.
    if (chunked && chunked->Enabled()) return false;
    const bool gzip = kvParams::Have(response.Header().FindField("Content-Encoding"), "gzip", TCharSet{U','});
    // A gzip body that ends early does not inflate (it raises).
    if (response.ContentLength > 0 && !gzip) return Received == response.ContentLength;
    return true;
}

Int64 TkvCustomHttpClient::DownloadToFile(const std::string& URL, const std::string& FileName, bool WithProgress) {
    if (!Open(URL)) return 0;
    const Integer status = Response()->StatusCode();
    if (status < 200 || status > 299) return 0;
    TTempFile temp(FileName);
    THandleStream file(temp.Handle());
    Int64 count = 0;
    bool complete = false;
    try {
        if (WithProgress) {
            TProgressWriteStream progress(std::filesystem::path(FileName).filename().string(), file,
                                          Response()->ContentLength);
            progress.OnProgress = [this](TObject*, const std::string& Name, Int64 Total, Int64 Done, bool& Cancel) {
                DoProgress(Name, Total, Done, Cancel);
            };
            count = ReceiveStream(progress);
        } else {
            count = ReceiveStream(file);
        }
        complete = BodyComplete(count);
    } catch (const EHttpDownloadCanceled&) {
        complete = false;
    } catch (const EZDecompressionError&) {
        complete = false;
    }
    if (!complete) {
        // What is left of the body would be read as the next answer.
        Disconnect();
        return 0;
    }
    temp.RenameTo(FileName);
    if (WithProgress) Disconnect();
    return count;
}

Int64 TkvCustomHttpClient::GetFile(const std::string& URL, const std::string& FileName) {
    return DownloadToFile(URL, FileName, false);
}

Int64 TkvCustomHttpClient::GetFileEx(const std::string& URL, const std::string& FileName) {
    return DownloadToFile(URL, FileName, static_cast<bool>(OnProgress));
}

bool TkvCustomHttpClient::GetFileSize(const std::string& URL, Int64& Size) {
    Size = 0;
    bool found = false;
    if (Connect(URL)) {
        SendCommand("HEAD", {});
        if (Connected()) {
            ReceiveHeader();
            // The length of an error page or a redirect is no size of the file.
            const Integer status = Response()->StatusCode();
            found = status >= 200 && status < 300;
            if (found) Size = std::max<Int64>(0, rtl::StrToInt64Def(Response()->Header().Values("Content-Length"), 0));
        }
    }
    Disconnect();
    return found;
}

void TkvCustomHttpClient::SendFile(const std::string& /*URL*/, const std::string& /*FileName*/) {
    throw EkvStreamException("SendFile not implemented");
}

void TkvCustomHttpClient::DoProgress(const std::string& Name, Int64 Total, Int64 Position, bool& Cancel) {
    if (OnProgress) OnProgress(this, Name, Total, Position, Cancel);
}

// --- the clients --------------------------------------------------------------------------

namespace {

template <typename TStreamKind> void SetStreamTimes(TStreamKind& Stream, const TkvCustomHttpClient& Client) {
    Stream.SetEndOfLine("\r\n");
    Stream.SetConnectTimeout(Client.ConnectTimeout);
    Stream.SetReadTimeout(Client.ReadTimeout);
    Stream.SetWriteTimeout(Client.WriteTimeout);
}

} // namespace

std::unique_ptr<TkvConnectionStream> TkvHttpClient::DoCreateStream(const THttpURLParts& Parts) {
    TkvsoOptions options{soWaitBeforeRead};
    if (kvHttpClient::IsSecureProtocol(Parts.Protocol)) options.Include(soSSL);
    auto stream = rtl::New<TkvHttpStream>(kvSockets::JoinHostPort(Parts.Host, ""), Parts.Port, options);
    SetStreamTimes(*stream, *this);
    stream->Context = Context();
    return stream;
}

std::unique_ptr<TkvConnectionStream> TkvBIOHttpClient::DoCreateStream(const THttpURLParts& Parts) {
    if (!kvHttpClient::IsSecureProtocol(Parts.Protocol)) return TkvHttpClient::DoCreateStream(Parts);
    auto stream = rtl::New<TkvBIOHttpStream>();
    SetStreamTimes(*stream, *this);
    stream->Address = Parts.Host;
    stream->Port = Parts.Port;
    stream->Context = Context();
    return stream;
}

// --- one-call routines ----------------------------------------------------------------------

namespace kvHttpClient {

Int64 HttpDownloadFile(const std::string& URL, const std::string& FileName) {
    auto client = rtl::New<TkvHttpClient>();
    return client->GetFile(URL, FileName);
}

Int64 HttpDownloadFileEx(const std::string& URL, const std::string& FileName, TOnHttpDownloadProgress Progress) {
    auto client = rtl::New<TkvHttpClient>();
    client->OnProgress = std::move(Progress);
    return client->GetFileEx(URL, FileName);
}

Int64 BIO_HttpDownloadFile(const std::string& URL, const std::string& FileName) {
    auto client = rtl::New<TkvBIOHttpClient>();
    return client->GetFile(URL, FileName);
}

bool HttpGetFileSize(const std::string& URL, Int64& FileSize) {
    auto client = rtl::New<TkvHttpClient>();
    return client->GetFileSize(URL, FileSize);
}

} // namespace kvHttpClient
