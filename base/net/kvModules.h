#pragma once

// The module server's messages: one HTTP/1.1 request or response read from or
// written to a buffered connection stream. The server reads requests and
// writes responses with them, the HTTP client writes requests and reads
// responses with the same classes.
//
//   TmodCommunicate   first line (Head), header, cookies, content length, stream
//   TmodRequest       request line parts, query parameters, body reading,
//                     the chunked-body proxy
//   TmodResponse      status, body sending (whole, gzip-compressed when the
//                     client accepts it and the module allows it), files with
//                     entity tags and 304 answers
//   TwebRequest       the HTTP header conventions of a request (host, origin,
//                     keep-alive, chunked, gzip, cookies)
//   TwebResponse      those of a response (banner, date, content type, entity
//                     tag, location, Set-Cookie) and the answer shortcuts
//   TkvwCookie(s)     cookies of a request (Cookie) and a response (Set-Cookie)
//
// Requests from outside are read within limits (TmodLimits): a request line,
// a header line, the whole header and the number of header lines that go over
// them are refused with EmodRequestRefused, which carries the status to
// answer (400 for the request line, 431 for the header) before the
// connection is closed; SendRefusal writes that answer. A path holding NUL
// (%00) is refused the same way.
//
// The request line is split before anything is decoded: URI and Query keep
// the text as it was sent (percent-encoded), Path is decoded, and the query's
// names and values are decoded one by one after the query is cut at "&" and
// "=", so "y=%26" keeps its value "&".
//
// A chunked request body is read through a TmodChunkReadProxy: it decodes
// what is read, passes what is written unchanged (responses are never sent
// chunked) and switches itself off, writing nothing, when it has read the
// last chunk, so the next request on the connection is read as it came.
//
// The stream a message works on must outlive it. The command classes of the
// module server (TkvCustomCommand here; servers, modules and routing in the
// same unit) own and drive the messages.

#include "base/commons/kvClasses.h"
#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/commons/kvParams.h"
#include "base/commons/kvStreamUtils.h"
#include "base/commons/kvStreams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

RTL_DECLARE_EXCEPTION(EmodModuleException, Exception);
// A resource that SendResource cannot find.
RTL_DECLARE_EXCEPTION(EResNotFound, Exception);

// A request refused while it was read: Status is the answer to give (400 or
// 431) before the connection is closed.
class EmodRequestRefused : public EmodModuleException {
public:
    EmodRequestRefused(Integer AStatus, std::string AMessage)
        : EmodModuleException(std::move(AMessage)), FStatus(AStatus) {}
    const char* ClassName() const noexcept override { return "EmodRequestRefused"; }
    Integer Status() const { return FStatus; }

private:
    Integer FStatus;
};

// How much of a message from outside is read before it is refused.
struct TmodLimits {
    // The request line, a status line or one header line, in bytes without
    // the end of line.
    Integer MaxLineLength = 8192;
    // All header lines together, ends of line included.
    Integer MaxHeaderSize = 65536;
    // The number of header lines.
    Integer MaxHeaderCount = 100;
};

enum TmodHeaderState : int { resHeaderSending, resHeadSent, resHeaderSent, resHeadReceived, resHeaderReceived, resEnd };
using TmodHeaderStates = TSet<TmodHeaderState, 8>;

// A three-state option: undefined counts as yes where a Boolean is read.
enum TmodOptionValue : int { ovUndefined, ovNo, ovYes };

// The protocol options of one request (copied from the module that runs it).
struct TmodCommunicateUsing {
    Integer KeepAliveTimeOut = 0;
    TmodOptionValue KeepAlive = ovUndefined;
    TmodOptionValue AcceptCompressing = ovUndefined;
    TmodOptionValue Compressing = ovUndefined;
    bool WebSocket = false;
};

// smRequestCompress: the request body is gzip-encoded (nothing decodes it);
// smAllowCompress: the response body may be gzip-compressed.
enum TStreamModeItem : int { smRequestCompress, smAllowCompress };
using TStreamMode = TSet<TStreamModeItem, 8>;

enum TRequestType : int { rtNormal, rtWebSocket, rtFormData, rtJSONData };

// The parsed request line. URI and Query are as sent (percent-encoded); Path
// is decoded.
struct TmodRequestInfo {
    std::string Raw;
    std::string Method;
    std::string Protocol;
    std::string URI;
    std::string Path;
    std::string Query;
    std::string Command;
    std::string Client;
    bool IsSecure = false;
};

// fdResend sends even when the client's entity tag matches; the others choose
// the Content-Disposition.
enum TmodFileDisposition : int { fdResend, fdAttachment, fdInline };
using TmodFileDispositions = TSet<TmodFileDisposition, 8>;

// sndoAlreadyCompressed: the body is not gzip-compressed again.
enum TmodSendOption : int { sndoAlreadyCompressed };
using TmodSendOptions = TSet<TmodSendOption, 8>;

enum class TkvwCookieOption : int { Secured, Stricted, HostOnly, HttpOnly };
using TkvwCookieOptions = TSet<TkvwCookieOption, 8>;

// The status of a response.
enum TmodAnswer : int {
    hrNone,
    hrOK,
    hrNoContent,
    hrUnauthorized,
    hrForbidden,
    hrError,
    hrRedirect,
    hrNotModified,
    hrMovedTemporarily,
    hrPermanentRedirect,
    hrMovedPermanently,
    hrNotFound,
    hrSwitchingProtocols,
    hrServiceUnavailable,
    hrCustom
};

class TmodCommunicate;
class TmodRequest;
class TmodResponse;
class TwebRequest;

namespace kvModules {

// Files are sent with "Cache-Control: public, max-age=3600, must-revalidate"
// (else "public, no-cache"); set by the program at start.
inline bool ClientCacheMode = false;
// The limits every new message starts with; set by the program at start.
inline TmodLimits DefaultLimits;

// TmodOptionValue: True unless ovNo; "Undefined", "No", "Yes".
bool AsBoolean(TmodOptionValue Value);
std::string AsString(TmodOptionValue Value);
// True only for ovYes.
bool OptionValue(TmodOptionValue Value);
TmodOptionValue OptionValue(bool Value);

// TStreamMode membership.
inline bool RequestCompress(TStreamMode Mode) {
    return Mode.Contains(smRequestCompress);
}
inline bool AllowCompress(TStreamMode Mode) {
    return Mode.Contains(smAllowCompress);
}

// "HTTP/1.1 200 OK" ...; empty for hrNone and hrCustom.
std::string ToString(TmodAnswer Answer);
// The status number (0 for hrNone and hrCustom).
Integer ToNumber(TmodAnswer Answer);
// The answer of a status number; hrCustom for a number not listed.
TmodAnswer FromNumber(Integer Number);

// Protocol "://" Host [":" Port] ["/" Path]: the port only when it is not the
// default of http (80) or https (443); other protocols never get one.
std::string ComposeHttpURL(std::string_view Protocol, std::string_view Host, std::string_view Port,
                           std::string_view Path);
std::string ComposeHttpURL(bool Secure, std::string_view Host, std::string_view Port, std::string_view Path);
// "+" becomes a blank, "%" and two hexadecimal digits the byte they give;
// any other "%" stays.
std::string URIDecode(std::string_view S);
// Method, URI (as sent, not decoded) and Protocol: the words of the line at
// single blanks; missing words are empty. Always True.
bool ParseHttpHead(std::string_view Line, std::string& Method, std::string& URI, std::string& Protocol);
bool ParseHttpHead(std::string_view Line, std::string& Method, std::string& URI);
// Version, Code (0 when not a number) and the rest of the line. Always True.
bool ParseAnswerHead(std::string_view Line, Integer& Code, std::string& Version, std::string& Message);
// The same with the answer of the code; Version is not used.
bool ParseAnswerHead(std::string_view Line, TmodAnswer& Answer, std::string Version, std::string& Message);
// Path: the decoded text before the first "?"; Query: the text after it as
// sent. A path holding NUL raises EmodRequestRefused (400).
bool ParseURI(std::string_view URI, std::string& Path, std::string& Query);
// Adds one field per item of a query as sent ("&" between items, blanks at
// item starts skipped, empty items skipped): the name before the first "=",
// the value after it without surrounding quotes, each decoded after the
// split. Duplicates are all added.
void ParseQuery(std::string_view Query, TkvFields& Params);
// The same with "/" between items (not inside quotes) and nothing decoded.
void ParseParamsEx(std::string_view S, TkvParams& Params);
// The RFC 2822 date of a local date-time, in GMT ("Sun, 05 Jan 2025 11:30:45 GMT").
std::string FormatHTTPDate(TDateTime DateTime);
// The host of a URL: after "http://" or "https://" (any case) up to ":" or "/".
std::string ExtractDomain(std::string_view URL);

// One line of a message from outside, without its end of line (the stream's).
// False at the end of the stream with nothing read. A line longer than
// MaxLength raises EmodRequestRefused with Status.
bool ReadLimitedLine(TkvBufferStream& Stream, std::string& Line, Integer MaxLength, Integer Status);
// The request line, refused (400) past Limits.MaxLineLength.
bool ReadRequestLine(TkvBufferStream& Stream, std::string& Line, const TmodLimits& Limits = DefaultLimits);
// "Name: value" lines up to the empty line (or the end of the stream) into
// Header, each split at its first ":" and trimmed; a line longer than
// Limits.MaxLineLength, a header larger than MaxHeaderSize or with more than
// MaxHeaderCount lines raises EmodRequestRefused with Status.
void ReadLimitedHeader(TkvBufferStream& Stream, TkvHeader& Header, const TmodLimits& Limits, Integer Status);
// Answers a refused request: "HTTP/1.1 <status> <text>", "Content-Length: 0"
// and "Connection: close".
void SendRefusal(TkvBufferStream& Stream, Integer Status);

// Raw resources that SendResource sends, by name without extension (any case).
void RegisterResource(const std::string& Name, std::string Data);
// nullptr when none is registered under the name.
const std::string* FindResource(std::string_view Name);

} // namespace kvModules

// --- header and cookies ----------------------------------------------------------

class TmodHeader : public TkvHeader {
public:
    std::string ClassName() const override { return "TmodHeader"; }

    TmodHeaderStates States;

    // Empties the fields and the states.
    void Clear();
    // The "Host" value, "localhost" when empty.
    std::string Host() const;
    // The "Origin" value, "*" when empty.
    std::string Origin() const;
    // The origin's domain; "" when the origin is "*".
    std::string Domain() const;
};

class TkvwCookie : public TkvNameValueObject {
public:
    std::string ClassName() const override { return "TkvwCookie"; }

    // Setting a text that differs (ignoring case) marks the cookie changed.
    void SetValue(const std::string& AValue) override;
    const std::string& Domain() const { return FDomain; }
    void SetDomain(const std::string& Value);
    const std::string& Path() const { return FPath; }
    void SetPath(const std::string& Value);
    // Seconds; -1: no max-age is written.
    Integer Age() const { return FAge; }
    void SetAge(Integer Value);
    TkvwCookieOptions Options() const { return FOptions; }
    void SetOptions(TkvwCookieOptions Value);
    bool Changed() const { return FChanged; }
    bool Deleting() const { return FDeleting; }

    // Marks the cookie for deletion (max-age=0) and changed.
    void Delete();
    void SetChanged() { FChanged = true; }
    void ResetChanged() { FChanged = false; }

    // The value and its attributes, as Set-Cookie carries them after "name=".
    std::string GenerateValue() const;
    // Name "=" GenerateValue: what follows "Set-Cookie: ".
    std::string GetText() const;

private:
    std::string FDomain;
    std::string FPath;
    Integer FAge = -1;
    TkvwCookieOptions FOptions;
    bool FDeleting = false;
    bool FChanged = false;
};

// Cookies by name (ignoring case, first match); owns them.
class TkvwCookies : public TkvNameValueObjectList<TkvwCookie> {
public:
    std::string ClassName() const override { return "TkvwCookies"; }

    // Reads a "Cookie" value: the list is emptied first; items at ";" (quotes
    // respected), name before the first "=", the value dequoted.
    void SetRequestText(std::string_view S);
    // "name=value; name2=value2" in list order.
    std::string GetRequestText() const;
    // Adds the cookie or sets its value; assigns Domain, Path, Age and
    // Options and marks it changed.
    TkvwCookie* SetCookie(const std::string& Domain, const std::string& Path, const std::string& Name,
                          const std::string& Value, TkvwCookieOptions Options, Integer Age);
};

// --- commands and routes -----------------------------------------------------------

// The path segments of a request ("/" between them).
class TkvRoute : public TStringList {
public:
    std::string ClassName() const override { return "TkvRoute"; }

    // The path began with "/" or "\".
    bool IsRooted = false;
    // The segment at Index; "" past the end.
    std::string GetRoute(int32_t Index) const;
    // The segments joined by "/", with "/" in front when IsRooted.
    std::string ToPath() const;
};

// The command that owns a request's messages; its hooks run inside the
// header sending of its messages.
class TkvCustomCommand : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TkvCustomCommand"; }

    bool RaiseExceptions = false;
    TmodResponse* Response() const { return FResponse.get(); }
    TmodRequest* Request() const { return FRequest; }

    virtual void DoPrepareHeader(TmodCommunicate& /*Communicate*/) {}
    virtual void DoSendHeader(TmodCommunicate& /*Communicate*/) {}
    virtual void DoHeaderSent(TmodCommunicate& /*Communicate*/) {}
    // A new request on Stream with this command as parent.
    virtual std::unique_ptr<TmodRequest> CreateRequest(TkvBufferStream* Stream);
    // A new response for Request.
    virtual std::unique_ptr<TmodResponse> CreateResponse();
    virtual bool SkipHeader() { return false; }

protected:
    std::unique_ptr<TmodResponse> FResponse; // owned: freed with the command
    TmodRequest* FRequest = nullptr;         // not owned
};

// --- messages --------------------------------------------------------------------------

// Reads the chunked body of a message: what is read is decoded, what is
// written passes unchanged, and at the last chunk the proxy switches itself
// off without writing anything (a plain chunk proxy, switched off, writes the
// last chunk "0\r\n\r\n" of a body it never sent).
class TmodChunkReadProxy : public TkvChunkStreamProxy {
public:
    std::string ClassName() const override { return "TmodChunkReadProxy"; }

    void CloseWrite() override {}
    void CloseFragment() override;

protected:
    bool DoRead(void* Buffer, Integer Count, Integer& ResultCount, Integer& RealCount) override;
    bool DoWrite(const void* Buffer, Integer Count, Integer& ResultCount, Integer& RealCount) override;

private:
    bool FReading = false;
    bool FBodyEnded = false;
};

// Tells its message when bytes are about to be written to the stream.
class TmodCommunicateStreamControl : public TkvStreamControl {
public:
    explicit TmodCommunicateStreamControl(TmodCommunicate* ACommunicate) : Communicate(ACommunicate) {}
    std::string ClassName() const override { return "TmodCommunicateStreamControl"; }

    TmodCommunicate* Communicate; // not owned

    void Writing(Integer Count) override;
    void Reading(Integer Count) override;
};

class TmodCommunicate : public TkvObject {
public:
    explicit TmodCommunicate(TkvCustomCommand* AParent);
    ~TmodCommunicate() override;
    std::string ClassName() const override { return "TmodCommunicate"; }

    // The request or status line, without its end of line.
    const std::string& Head() const { return FHead; }
    virtual void SetHead(const std::string& Value) { FHead = Value; }
    TmodHeader& Header() const { return *FHeader; }
    bool KeepAlive = false;
    TkvwCookies& Cookies() const { return *FCookies; }
    // 0 when there is none.
    Int64 ContentLength = 0;
    TkvCustomCommand* Parent() const { return FParent; }
    // The entity tag without quotes.
    std::string Stamp;
    TmodLimits Limits = kvModules::DefaultLimits;

    TkvBufferStream* Stream() { return GetStream(); }

    // Reads the header (with the head line first when WithHead) up to its
    // empty line, within Limits.
    virtual void ReceiveHeader(bool WithHead);
    // Writes head, fields, the hooks' lines and the empty line. Raises
    // EmodModuleException "Header is sent" when it went out already.
    virtual void SendHeader(bool WithHead);
    bool IsHeaderSent() const { return FHeader->States.Contains(resHeaderSent); }
    // Clears the writing-started flag and the header states.
    void Reset();
    virtual void Clear();

    // Appends a field (also when the name exists); EmodModuleException
    // "Header is already sent: " + Head once sent.
    virtual void AddHeader(const std::string& Name, const std::string& Value);
    void AddHeader(const std::string& Name, TDateTime Value);
    void AddHeader(const std::string& Name, const std::vector<std::string>& Values);
    // Replaces the first field of the name or appends one; EmodModuleException
    // "Header is sent" once sent.
    void PutHeader(const std::string& Name, const std::string& Value);

    // A cookie without domain, path or options for a year (31536000 s).
    TkvwCookie* SetCookie(const std::string& Name, const std::string& Value);
    // The value of NameSpace.Name (Name alone for an empty NameSpace); "".
    std::string GetCookie(const std::string& NameSpace, const std::string& Name) const;

    // Attaches (True) or detaches the message's stream control, through which
    // the first write to the stream sends the header.
    virtual void SetTrigger(bool TriggerHeader);

protected:
    virtual void DoPrepareHeader() {}
    virtual void DoSendHeader() {}
    virtual void DoSetCookies() {}
    virtual void DoHeaderSent() {}
    virtual void InitProtocol() {}
    virtual void DoHeaderReceived() {}
    virtual TkvBufferStream* GetStream() = 0;

    // Writes the head line; raises "Head is sent" / "Head is not set".
    void SendHead();
    // A header line of the stream's text (UTF-8).
    void WriteHeaderLine(const std::string& Line);

private:
    friend class TmodCommunicateStreamControl;
    // The control's hook: sends the header before the first bytes of a body.
    void Writing();
    void ReadHeaderFields();

    std::string FHead;
    std::unique_ptr<TmodHeader> FHeader;
    std::unique_ptr<TkvwCookies> FCookies;
    bool FWritingStarted = false;
    TkvCustomCommand* FParent; // not owned
    std::unique_ptr<TmodCommunicateStreamControl> FStreamControl;
};

class TmodRequest : public TmodCommunicate {
public:
    TmodRequest(TkvCustomCommand* AParent, TkvBufferStream* AStream);
    ~TmodRequest() override;
    std::string ClassName() const override { return "TmodRequest"; }

    TkvFields& Params() const { return *FParams; }
    // The parameter of that name; nullptr when absent.
    TkvField* Param(std::string_view Name) const { return FParams->FindField(Name); }
    TRequestType RequestType = rtNormal;
    TkvProtcolStreamProxyClass ProtcolClass() const { return FProtcolClass; }
    TkvProtcolStreamProxy* ProtcolProxy = nullptr; // belongs to the stream's chain
    TkvChunkStreamProxy* ChunkedProxy() const { return FChunkedProxy; }
    TStreamMode Mode;
    std::string NameSpace;
    TkvRoute& Route() const { return *FRoute; }
    std::string Charset;
    std::string ContentType;
    std::string CurrentPath;
    std::string BasePath;
    TmodRequestInfo Info;
    TmodCommunicateUsing Use;

    const std::string& Raw() const { return Info.Raw; }
    const std::string& Method() const { return Info.Method; }
    const std::string& URI() const { return Info.URI; }
    const std::string& Protocol() const { return Info.Protocol; }
    const std::string& Path() const { return Info.Path; }
    const std::string& Query() const { return Info.Query; }
    const std::string& Command() const { return Info.Command; }
    void SetCommand(const std::string& Value) { Info.Command = Value; }
    const std::string& Client() const { return Info.Client; }
    void SetClient(const std::string& Value) { Info.Client = Value; }
    bool IsSecure() const { return Info.IsSecure; }
    void SetIsSecure(bool Value) { Info.IsSecure = Value; }

    // The stream exists and is connected.
    bool Connected();
    // Replaces the stream (not owned); with TriggerHeader the message's
    // control is attached to it.
    void SetStream(TkvBufferStream* AStream, bool TriggerHeader);
    // One UTF-8 line of the body.
    bool ReadLine(std::string& S);
    // The body as UTF-8 text: ContentLength bytes, or a chunked body to its
    // last chunk.
    bool ReadString(std::string& S);
    bool ReadString(std::string& S, Integer Count);
    // "/" Path, then "?" Query when there is one.
    std::string CollectURI() const;

    // Chunked: switches the chunked-body proxy on (the request's own, else
    // the one already on the stream's chain, else a new one pushed on it);
    // otherwise switches it off.
    void InitProxies(bool Chunked);
    // Switches the chunked and protocol proxies off.
    virtual void ResetProxies();
    // Raises EmodModuleException "Chunked class is already set!" for a proxy
    // when one is stored.
    void SetChunkedProxy(TkvChunkStreamProxy* Value);
    void SetProtcolClass(TkvProtcolStreamProxyClass Value) { FProtcolClass = std::move(Value); }

    // Empties the request line information only.
    void Clear() override;

protected:
    void InitProtocol() override;
    TkvBufferStream* GetStream() override { return FStream; }

private:
    std::unique_ptr<TkvFields> FParams;
    TkvProtcolStreamProxyClass FProtcolClass;
    TkvChunkStreamProxy* FChunkedProxy = nullptr; // belongs to the stream's chain
    TkvBufferStream* FStream;                     // not owned
    std::unique_ptr<TkvRoute> FRoute;
};

class TmodResponse : public TmodCommunicate {
public:
    explicit TmodResponse(TmodRequest* ARequest);
    std::string ClassName() const override { return "TmodResponse"; }

    TmodAnswer Answer() const { return FAnswer; }
    // Stores the answer and sets Head to its text; EmodModuleException
    // "Header is already sent" once sent.
    virtual void SetAnswer(TmodAnswer Value);
    // Stores the line and sets Answer to hrCustom.
    void SetHead(const std::string& Value) override;
    std::string ContentType;
    std::string DispositionFile;
    std::string Charset = "utf-8";
    TmodRequest* Request() const { return FRequest; }

    // UTF-8 text (a line) straight to the stream; True when a byte was written.
    bool WriteString(std::string_view S);
    bool WriteLine(std::string_view S);
    // The bytes as the body (SendStream).
    bool SendUTF8String(std::string_view S);
    bool SendString(std::string_view S);
    // Size bytes of Stream as the body, gzip-compressed when the request
    // allows it and Options do not forbid it. Size 0 sends the header alone.
    bool SendStream(TStream& Stream, Int64 Size, TmodSendOptions Options = {});
    // The same with an object that saves Count bytes of itself.
    bool SendStream(IkvStreamPersist& Persist, Int64 Count, TmodSendOptions Options = {});
    // A stream with file facts: entity tag, 304 for a matching If-None-Match
    // (unless DeveloperMode or fdResend), Last-Modified, Content-Disposition,
    // content type from ContentType or Alias, Cache-Control. False without a
    // body (304, Size 0).
    bool SendStream(TStream& Stream, const std::string& Alias, Int64 Size, TDateTime FileDate,
                    TmodFileDispositions Dispositions, const std::string& AContentType = {});
    // A file (hrNotFound and False when it does not exist).
    bool SendFile(const std::string& FileName, const std::string& Alias = {}, TmodFileDispositions Dispositions = {},
                  const std::string& AContentType = {});
    // A registered resource (kvModules::RegisterResource) by its name
    // without extension, dated InstanceDate; EResNotFound when missing.
    bool SendResource(const std::string& ResName, const std::string& Alias = {});
    // The received body into Stream (inflated when gzip-coded and accepted);
    // returns the bytes written to it.
    Int64 ReceiveStream(TStream& Target);
    Int64 ReceiveStream(IkvStreamPersist& Persist, Int64 Count);

protected:
    TkvBufferStream* GetStream() override;

private:
    // The header for a body of Size bytes, unless it went out already.
    void SendBodyHeader(Int64 Size, bool Compressed);
    // Whether the body goes gzip-compressed.
    bool Compressing(TmodSendOptions Options) const;
    // Sends memory as a gzip-compressed body.
    bool SendCompressed(TMemoryStream& Compressed);
    // True when the header of a received gzip body is to be inflated.
    bool InflateReceived() const;

    TmodAnswer FAnswer = hrNone;
    TmodRequest* FRequest; // not owned
};

class TwebRequest : public TmodRequest {
public:
    TwebRequest(TkvCustomCommand* AParent, TkvBufferStream* AStream) : TmodRequest(AParent, AStream) {}
    std::string ClassName() const override { return "TwebRequest"; }

    std::string Accept;
    std::string Host;
    std::string Origin;
    std::string UserAgent = "kivoWebModule/1.1";
    const std::string& Domain() const { return FDomain; }
    const std::string& Port() const { return FPort; }

protected:
    // A received request: host, origin, entity tag, length, content type,
    // cookies, keep-alive, chunked body, compression.
    void DoHeaderReceived() override;
    // A request to send (the client): Host, Content-Length, Accept,
    // Connection, Accept-Encoding, User-Agent.
    void DoPrepareHeader() override;
    // The Cookie line of a request to send.
    void DoSendHeader() override;

private:
    std::string FDomain;
    std::string FPort;
};

class TwebResponse : public TmodResponse {
public:
    explicit TwebResponse(TmodRequest* ARequest) : TmodResponse(ARequest) {}
    std::string ClassName() const override { return "TwebResponse"; }

    // The "Location" to send.
    std::string Redirect;
    std::string PublicPath;
    bool IsResponded() const { return FIsResponded; }
    // True calls Responded when it was False.
    void SetIsResponded(bool Value);
    virtual void Responded() { FIsResponded = true; }
    // The request as a TwebRequest; EInvalidCast for a plain request.
    TwebRequest* Request() const;

    void Respond(TmodAnswer AAnswer);
    void Respond(TmodAnswer AAnswer, const std::string& AContentType);
    void RespondText(std::string_view S, TmodAnswer AAnswer = hrOK);
    void RespondHTML(std::string_view S);
    void RespondJSON(std::string_view S, TmodAnswer AAnswer = hrOK);
    void RespondJSON(const TDON_Object& Object, TmodAnswer AAnswer = hrOK);
    // {"type": "...", "state": "...", "message": "..."} as one line.
    void RespondJSON(std::string_view ResultType, std::string_view State, std::string_view Message, TmodAnswer AAnswer);
    // The same with "redirect" last.
    void RespondJSON(std::string_view ResultType, std::string_view State, std::string_view Message,
                     std::string_view ARedirect, TmodAnswer AAnswer);
    void RespondCSV(std::string_view S, TmodAnswer AAnswer = hrOK);
    void RespondNoContent();
    void RespondNotFound();
    void RespondForbidden();
    void RespondUnauthorized();
    // hrRedirect to NewURL (with "?" and the request's query when WithQuery),
    // the header sent.
    void RespondRedirectTo(const std::string& NewURL, bool WithQuery);
    // To the request's "Referer", or FallbackURL (with the query when
    // WithQuery) when there is none.
    void RespondRedirectBack(const std::string& FallbackURL, bool WithQuery);

    // The words of a received status line.
    Integer StatusCode() const;
    std::string StatusResult() const;
    std::string StatusVersion() const;

protected:
    // A response to send (the server): server, Date, Content-Length,
    // Content-Type, ETag, Location.
    void DoPrepareHeader() override;
    // The Set-Cookie lines.
    void DoSendHeader() override;
    // A received response (the client).
    void DoHeaderReceived() override;

private:
    void SendBody(std::string_view Body);
    bool FIsResponded = false;
};
