#pragma once

// The HTTP/1.1 client: one object holds one connection at a time and sends
// requests on it with the module server's messages (TwebRequest out,
// TwebResponse in), so headers, chunked bodies and gzip bodies are handled as
// on the server side.
//
//   TkvHttpClient client;
//   std::string text;
//   client.GetString("http://127.0.0.1:8080/a?b=1", text);
//   if (client.Response()->StatusCode() == 302) ... // redirects are returned
//
// TkvHttpClient talks over a socket stream (TLS on the socket for "https" and
// "wss"); TkvBIOHttpClient over an OpenSSL BIO connection for those schemes.
// SetContext gives both a caller's TLS client context (SetVerifyFile ...).
//
// Only gzip bodies are asked for and inflated. Redirects are never followed.
// GetFile and GetFileEx write into a temporary file beside the target and
// rename it over the target only when a whole 2xx body arrived: a failed or
// cancelled download leaves the target as it was. A progress procedure that
// sets its cancel flag stops the transfer (the connection is dropped).

#include "base/net/kvClients.h"
#include "base/net/kvModules.h"
#include "base/net/kvOpenSSL.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Sender, file name (without folder), total size (0 when unknown), bytes so
// far; setting ACancel stops the download.
using TOnHttpDownloadProgress =
    std::function<void(TObject* Sender, const std::string& AFileName, Int64 ATotal, Int64 ADownloaded, bool& ACancel)>;

enum THttpClientOpen : int { coSendAndReceive };

// A download stopped by its progress procedure.
RTL_DECLARE_EXCEPTION(EHttpDownloadCanceled, Exception);

// The parts of a URL as the client uses them.
struct THttpURLParts {
    std::string Protocol, Host, Port, Path;
};

namespace kvHttpClient {
// Protocol before "://" (none when a "." comes first), host (an IPv6 literal
// without its brackets), port ("443" for https and wss, "80" otherwise when
// none is given) and path with query ("/" at least).
THttpURLParts SplitURL(std::string_view URL);
// The protocol is https or wss (any case).
bool IsSecureProtocol(std::string_view Protocol);
} // namespace kvHttpClient

// The socket stream of TkvHttpClient; it cannot seek.
class TkvHttpStream : public TkvClientSocket {
public:
    using TkvClientSocket::TkvClientSocket;
    std::string ClassName() const override { return "TkvHttpStream"; }
    Int64 Seek(Int64 /*Offset*/, TSeekOrigin /*Origin*/) override { return 0; }
    // Connects again also after the peer closed the last connection.
    void Connect() override;
    // The socket is gone or the peer has shut its side of it.
    bool PeerClosed();
    // The TLS client context of the socket (not owned); its own when null.
    TContext* Context = nullptr;

protected:
    std::unique_ptr<TkvCustomSocket> CreateSocket(Integer& Err) override;
};

// A connection stream over a TLS BIO connection, made anew at each Connect.
class TkvBIOHttpStream : public TkvConnectionStream {
public:
    TkvBIOHttpStream();
    ~TkvBIOHttpStream() override;
    std::string ClassName() const override { return "TkvBIOHttpStream"; }

    std::string Address, BindAddress, Port;
    TContext* Context = nullptr; // not owned; the stream's own when null

    // A new TLS connection to Address and Port; raises EkvOpenSSLException.
    void Connect() override;
    void Disconnect() override;
    TkvConnectionError WaitToRead(Integer Timeout) override;
    TkvConnectionError WaitToWrite(Integer Timeout) override;

protected:
    bool GetConnected() override;
    Integer DoRead(void* Buffer, Integer Count) override;
    Integer DoWrite(const void* Buffer, Integer Count) override;

private:
    std::unique_ptr<TBIOStreamSSL> FSSL;
};

// Writes to Target, counting and reporting each write to OnProgress; a set
// cancel flag raises EHttpDownloadCanceled before the next bytes go out.
class TProgressWriteStream : public TStream {
public:
    TProgressWriteStream(std::string AFileName, TStream& ATarget, Int64 ATotal);
    std::string ClassName() const override { return "TProgressWriteStream"; }

    using TStream::Read;
    using TStream::Write;
    int32_t Read(void* /*Buffer*/, int32_t /*Count*/) override { return 0; }
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return FTarget.Seek(Offset, Origin); }
    int64_t Size() override { return FTotal; }

    TOnHttpDownloadProgress OnProgress;
    Int64 Written() const { return FWritten; }
    bool Canceled() const { return FCancel; }

private:
    TStream& FTarget; // not owned
    Int64 FTotal;
    Int64 FWritten = 0;
    std::string FFileName;
    bool FCancel = false;
};

class TkvCustomHttpClient : public TkvCustomClientCommand {
public:
    TkvCustomHttpClient();
    ~TkvCustomHttpClient() override;
    std::string ClassName() const override { return "TkvCustomHttpClient"; }
    void Created() override;

    TwebRequest* Request() const { return FWebRequest.get(); }
    TwebResponse* Response() const { return static_cast<TwebResponse*>(FResponse.get()); }
    TkvConnectionStream* Stream() const { return FStream.get(); }
    const std::string& Protocol() const { return FProtocol; }
    const std::string& Port() const { return FPort; }
    const std::string& Path() const { return FPath; }

    bool AutoClearHeaders = false;
    Integer ConnectTimeout = 5000;
    Integer ReadTimeout = 30000;
    Integer WriteTimeout = 5000;
    TOnHttpDownloadProgress OnProgress;
    // The TLS client context of new streams (not owned; null: their own).
    void SetContext(TContext* Value) { FContext = Value; }

    bool Connect(const std::string& URL);
    bool Reconnect(const std::string& URL);
    bool Connected();
    void Disconnect();
    bool Open(const std::string& URL);
    bool Reopen(const std::string& URL);
    void Clear();

    // On the connected stream; EkvStreamException "Not connected yet" without one.
    bool Get();
    bool Head();
    bool Post(std::string_view Body);
    bool Patch(std::string_view Body);
    bool Delete(std::string_view Body);
    bool Execute(const std::string& Method, std::string_view Body);
    // Connect, then the same.
    bool Get(const std::string& URL);
    bool Post(const std::string& URL, std::string_view Body);
    bool Patch(const std::string& URL, std::string_view Body);
    bool Delete(const std::string& URL, std::string_view Body);
    bool Execute(const std::string& URL, const std::string& Method, std::string_view Body);
    // Method with a body of Length bytes read from Body at its position and
    // sent in blocks of at most BlockSize bytes: the body is never held whole
    // (a large upload costs one block of memory). A body that ends before
    // Length bytes raises EStreamError; such a request is never sent again.
    bool ExecuteStream(const std::string& Method, TStream& Body, Int64 Length, Integer BlockSize);

    // The response body (inflated when gzip-coded, as it arrives) into Target;
    // past MaxReceived bytes off the connection (0: no limit) EmodBodyTooLarge.
    Int64 ReceiveStream(TStream& Target, Int64 MaxReceived = 0);
    Int64 ReceiveMemoryStream(TMemoryStream& Target);
    // Raw bytes after chunk decoding, no inflating: Count bytes, or (Count <= 0)
    // the body as framed by its length or chunks, else to the end.
    Int64 ReadStream(TStream& Target, Int64 Count = 0);
    Int64 ReadToFile(const std::string& FileName, Int64 Count);

    Int64 GetStream(const std::string& URL, TStream& Target);
    Int64 GetString(const std::string& URL, std::string& Text);
    Int64 GetMemoryStream(const std::string& URL, TMemoryStream& Target);
    // The body of a 2xx answer into FileName, through a temporary file renamed
    // over it when the whole body arrived; 0 and FileName untouched otherwise.
    Int64 GetFile(const std::string& URL, const std::string& FileName);
    // The same reporting to OnProgress, which may cancel.
    Int64 GetFileEx(const std::string& URL, const std::string& FileName);
    // Content-Length of a HEAD answer (0 when absent); True only when the
    // server answered with a 2xx status (else Size stays 0).
    bool GetFileSize(const std::string& URL, Int64& Size);
    // Raises EkvStreamException "SendFile not implemented".
    void SendFile(const std::string& URL, const std::string& FileName);

    std::unique_ptr<TmodRequest> CreateRequest(TkvBufferStream* Stream) override;
    std::unique_ptr<TmodResponse> CreateResponse() override;

protected:
    virtual std::unique_ptr<TkvConnectionStream> DoCreateStream(const THttpURLParts& Parts) = 0;
    virtual void FreeStream();
    virtual void ReceiveHeader();
    virtual void DoProgress(const std::string& Name, Int64 Total, Int64 Position, bool& Cancel);
    TContext* Context() const { return FContext; }

private:
    void CreateStream(const std::string& URL);
    void SendCommand(const std::string& Method, std::string_view Data);
    // The request's head for a body of Length bytes.
    void SendHead(const std::string& Method, Int64 Length);
    bool RunRequest(const std::string& Method, std::string_view Body);
    // Sends and reads the answer's head; whether an answer came. A failed
    // write on a connection the peer closed gives False when MayRepeat.
    bool Exchange(const std::string& Method, std::string_view Body, bool MayRepeat);
    // An answer came on the connection and since then the peer closed it or
    // said it would.
    bool KeptConnectionEnded();
    // The stream connects again for its URL; request header fields stay.
    bool RenewConnection();
    // The last answer has no body, by its method, status or length.
    bool AnswerHasNoBody() const;
    // Whether the body just received was whole.
    bool BodyComplete(Int64 Received) const;
    Int64 DownloadToFile(const std::string& URL, const std::string& FileName, bool WithProgress);

    std::unique_ptr<TwebRequest> FWebRequest;
    std::unique_ptr<TkvConnectionStream> FStream;
    std::string FProtocol, FPort, FPath, FLastURL;
    TContext* FContext = nullptr;
    // An answer's head was read on the current connection.
    bool FAnswered = false;
    // The method of the request sent last.
    std::string FLastMethod;
};

class TkvHttpClient : public TkvCustomHttpClient {
public:
    std::string ClassName() const override { return "TkvHttpClient"; }

protected:
    std::unique_ptr<TkvConnectionStream> DoCreateStream(const THttpURLParts& Parts) override;
};

class TkvBIOHttpClient : public TkvHttpClient {
public:
    std::string ClassName() const override { return "TkvBIOHttpClient"; }

protected:
    std::unique_ptr<TkvConnectionStream> DoCreateStream(const THttpURLParts& Parts) override;
};

namespace kvHttpClient {
// One call on a temporary client; the byte count (0 when nothing was saved).
Int64 HttpDownloadFile(const std::string& URL, const std::string& FileName);
Int64 HttpDownloadFileEx(const std::string& URL, const std::string& FileName, TOnHttpDownloadProgress Progress);
Int64 BIO_HttpDownloadFile(const std::string& URL, const std::string& FileName);
bool HttpGetFileSize(const std::string& URL, Int64& FileSize);
} // namespace kvHttpClient
