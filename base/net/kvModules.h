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
// last chunk, so the next request on the connection is read as it came. A
// body of known length is read through a TmodLengthReadProxy that stops at
// its end the same way; what a command leaves unread of it is read and
// dropped when short (64 KiB at most), else the connection closes. A kept
// connection serves kvModules::MaxKeptRequests requests at most.
//
// The stream a message works on must outlive it. The command classes of the
// module server own and drive the messages.
//
// The module server (sources kvModulesServer.cpp and kvModulesPool.cpp):
//
//   TmodModuleServer    a TCP server (kvServers) whose connection threads read
//                       request lines and hand each request to a module
//   TmodModules         its modules, sorted by Level at Start; a request goes
//                       to the first enabled module whose alias is the first
//                       path segment (case-sensitive), else to the last
//                       enabled module without an alias
//   TmodModule          answers one alias; keeps command classes by name (the
//                       HTTP method) and a fallback command
//   TwebCommand         made for one request: Prepare (WebSocket upgrade,
//                       keep-alive fields), RespondResult (its own work),
//                       Unprepare (whether the connection stays)
//   TkvPool             a queue of work objects that one worker processes in
//                       order
//
// Connection threads read the module list and the command tables without
// locks: both are frozen while the server runs (adding a module or a command
// then raises). A connection's first request must come within the server's
// FirstRequestTimeout, and every request's whole head within that time from
// its first byte (however slowly the bytes trickle in); a kept connection
// waits for its next request no longer than the module's KeepAliveTimeOut (a
// client may ask for less, not more); at most MaxConnections connection
// threads run. HTTP/1.1 connections stay unless a side says close, HTTP/1.0
// ones only when asked (RFC 9112 9.3); a response after which the connection
// closes says "Connection: close", and an answer to HEAD carries no body. A
// refused request is answered with its status (400, 413, 431) and the
// connection is closed.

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
#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlTypes.h"

#include "base/net/kvServers.h"

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

RTL_DECLARE_EXCEPTION(EmodModuleException, Exception);
// A resource that SendResource cannot find.
RTL_DECLARE_EXCEPTION(EResNotFound, Exception);
// A received body that passes the byte limit its reader set.
RTL_DECLARE_EXCEPTION(EmodBodyTooLarge, EkvStreamException);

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
    // A request body read into memory (ReadString); more is refused with
    // 413.
    Int64 MaxBodySize = 64 * 1024 * 1024;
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

// SameSiteLax keeps "SameSite=Lax" on a Secured cookie (which otherwise
// goes out with "SameSite=None").
enum class TkvwCookieOption : int { Secured, Stricted, HostOnly, HttpOnly, SameSiteLax };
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
class TwebResponse;

namespace kvModules {

// Files are sent with "Cache-Control: public, max-age=3600, must-revalidate"
// (else "public, no-cache"); set by the program at start.
inline bool ClientCacheMode = false;
// The limits every new message starts with; set by the program at start.
inline TmodLimits DefaultLimits;
// The requests one kept connection serves; the last is answered with
// "Connection: close".
inline constexpr Integer MaxKeptRequests = 100;
// The User-Agent a new TwebRequest sends.
inline constexpr std::string_view DefaultUserAgent = "kivoWebModule/1.1";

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
// kvParams::Have (an item of the field's text split at Separators equals
// Token ignoring case), answered at once where the token is nowhere in a
// text of ASCII: the common case of a header asked for a token it lacks.
bool HasToken(const TkvField* Field, std::string_view Token, const TCharSet& Separators);
// Whether a message of that protocol with that header lets the connection
// stay: not when its Connection field holds "close"; HTTP/1.1 otherwise,
// HTTP/1.0 only with "Keep-Alive" in it (tokens ignore case).
bool KeepsConnection(std::string_view Protocol, const TkvHeader& Header);

// Raw resources that SendResource sends, by name without extension (any case).
void RegisterResource(const std::string& Name, std::string Data);
// nullptr when none is registered under the name.
const std::string* FindResource(std::string_view Name);

} // namespace kvModules

// --- header and cookies ----------------------------------------------------------

// A field list whose Clear keeps the fields that leave for the ones added
// next, as a kept connection reads and writes one header (and one set of
// parameters) after another: a field made is as a new one, empty and unnamed.
template <std::derived_from<TkvFields> Base> class TmodRecycledFields : public Base {
public:
    void Clear() {
        // From the front: the first item is found at once.
        while (this->Count() > 0) {
            std::unique_ptr<TkvField> field = this->Extract(this->Items(0));
            if (FSpareFields.size() >= kMaxSpareFields) continue;
            field->SetName({});
            field->Empty();
            FSpareFields.push_back(std::move(field));
        }
    }
    std::unique_ptr<TkvField> CreateField() const override {
        if (FSpareFields.empty()) return Base::CreateField();
        std::unique_ptr<TkvField> field = std::move(FSpareFields.back());
        FSpareFields.pop_back();
        return field;
    }

private:
    static constexpr size_t kMaxSpareFields = 32;
    mutable std::vector<std::unique_ptr<TkvField>> FSpareFields;
};

class TmodHeader : public TmodRecycledFields<TkvHeader> {
public:
    std::string ClassName() const override { return "TmodHeader"; }

    TmodHeaderStates States;

    // Empties the fields (kept for the next ones) and the states.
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
    // The command that now owns the message (a server command takes over the
    // request it answers); not owned.
    void SetParent(TkvCustomCommand* Value) { FParent = Value; }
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
    // The message as its class makes a new one under AParent, keeping what
    // it allocated (the header's fields, the text buffers).
    void RenewMessage(TkvCustomCommand* AParent);

    virtual void DoPrepareHeader() {}
    virtual void DoSendHeader() {}
    virtual void DoSetCookies() {}
    virtual void DoHeaderSent() {}
    virtual void InitProtocol() {}
    virtual void DoHeaderReceived() {}
    virtual TkvBufferStream* GetStream() = 0;

    // SendHeader with Body written right after the empty line, in the same
    // write; the hooks that run once the header is sent (DoHeaderSent) come
    // after the body. False when the stream took less than all of it.
    [[nodiscard]] bool SendHeaderWithBody(std::string_view Body);
    // Writes the head line; raises "Head is sent" / "Head is not set".
    void SendHead();
    // A header line of the stream's text (UTF-8).
    void WriteHeaderLine(const std::string& Line);

private:
    friend class TmodCommunicateStreamControl;
    // While SendHeader runs, header lines gather here and leave in one write.
    std::string* FPendingHeader = nullptr;
    // The control's hook: sends the header before the first bytes of a body.
    void Writing();
    void ReadHeaderFields();

    std::string FHead;
    std::unique_ptr<TmodHeader> FHeader;
    std::unique_ptr<TkvwCookies> FCookies;
    // The texts SendHeaderWithBody makes (the field lines, then all it
    // writes), kept from one header to the next.
    std::string FFieldText;
    std::string FSendText;
    bool FWritingStarted = false;
    TkvCustomCommand* FParent; // not owned
    std::unique_ptr<TmodCommunicateStreamControl> FStreamControl;
};

// Reads a request body of known length: delivers at most its Left bytes, and
// after the last one marks the end of the fragment and switches itself off,
// so the bytes after the body are read as the next request. While it is on,
// the body has not been read to its end.
class TmodLengthReadProxy : public TkvStreamOverProxy {
public:
    std::string ClassName() const override { return "TmodLengthReadProxy"; }

    // Bytes of the body not read yet.
    Int64 Left() const { return FLeft; }
    // Switches on for a body of Length bytes; off for 0.
    void Start(Int64 Length);
    void CloseRead() override { FLeft = 0; }
    // Body bytes pass unchanged: a reader may take them from the buffer.
    Int64 PassThroughCount() const override { return FLeft; }
    void PassedThrough(Integer Count) override { Consumed(Count); }

protected:
    bool DoRead(void* Buffer, Integer Count, Integer& ResultCount, Integer& RealCount) override;

private:
    // Count body bytes were read; after the last one what follows on the
    // stream is the next message.
    void Consumed(Int64 Count);

    Int64 FLeft = 0;
};

// Drops what is written while it is on, reporting it as written: the body of
// an answer to HEAD goes nowhere, whichever way a command writes it.
class TmodDropWriteProxy : public TkvStreamOverProxy {
public:
    std::string ClassName() const override { return "TmodDropWriteProxy"; }

protected:
    bool DoWrite(const void* Buffer, Integer Count, Integer& ResultCount, Integer& RealCount) override;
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
    // The connection closes after this request: it is the last one a kept
    // connection serves (kvModules::MaxKeptRequests).
    bool LastOnConnection = false;
    TkvChunkStreamProxy* ChunkedProxy() const { return FChunkedProxy; }
    // On while a body of known length has bytes left to read; nullptr until
    // a request with a body came on the stream.
    TmodLengthReadProxy* LengthProxy() const { return FLengthProxy; }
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
    // last chunk. A body over Limits.MaxBodySize (or a Count over it) raises
    // EmodRequestRefused 413 instead of filling memory.
    bool ReadString(std::string& S);
    bool ReadString(std::string& S, Integer Count);
    // "/" Path, then "?" Query when there is one.
    std::string CollectURI() const;
    // Takes the first route segment off the path: CurrentPath loses it,
    // BasePath gains it with a "/". With CheckValue the segment must equal it
    // ignoring case ("PopSubPath dosnt match value"); an empty route gives ""
    // for an empty CheckValue and raises "Route Count=0" otherwise.
    std::string PopSubPath(const std::string& CheckValue = {});

    // Chunked: switches the chunked-body proxy on (the request's own, else
    // the one already on the stream's chain, else a new one pushed on it);
    // otherwise switches it off.
    void InitProxies(bool Chunked);
    // Length > 0: the body of that length is read through the length proxy
    // (found on the stream's chain or pushed on it); 0: it is switched off.
    void InitLengthProxy(Int64 Length);
    // Reads and drops what is left of a body of known length when that is at
    // most MaxCount bytes. False when more is left or the rest did not come
    // (the peer closed, the read time-out ran out): then the stream does not
    // stand at the next request.
    bool DiscardBody(Int64 MaxCount);
    // From now until the next request, nothing written to the stream goes
    // out (the body after the header of an answer to HEAD).
    void DropWrites();
    // Switches the chunked, length, write-dropping and protocol proxies off.
    virtual void ResetProxies();
    // Raises EmodModuleException "Chunked class is already set!" for a proxy
    // when one is stored.
    void SetChunkedProxy(TkvChunkStreamProxy* Value);
    void SetProtcolClass(TkvProtcolStreamProxyClass Value) { FProtcolClass = std::move(Value); }

    // Empties the request line information only.
    void Clear() override;
    // Empties the parameters (Params().Clear() with their fields kept for the
    // next ones).
    void ClearParams();

    // Whether Renew gives what a new request of its class would be: the
    // classes of this unit (a descendant may hold more than Renew resets).
    bool Renewable() const;
    // The request as a new one of its class on AStream without a parent,
    // keeping what it allocated, for the next request of a connection.
    void Renew(TkvBufferStream* AStream);
    // The request is done: what is written from now on goes out (a refusal
    // of the next request), and it lets go of its stream and the stream's
    // proxies, so that it may wait for Renew.
    void Finish();
    // The response a TwebCommand makes for this request: the one its last
    // command left (KeepResponse), renewed, else nullptr.
    std::unique_ptr<TwebResponse> TakeResponse();
    // Keeps a command's response to be renewed for the next command when it
    // is a plain TwebResponse; frees any other.
    void KeepResponse(std::unique_ptr<TmodResponse> Response);

protected:
    void InitProtocol() override;
    TkvBufferStream* GetStream() override { return FStream; }
    // Renew's part for the fields of a descendant.
    virtual void DoRenew() {}

private:
    // EmodRequestRefused 413 for a body of Size bytes over Limits.MaxBodySize.
    void CheckBodySize(Int64 Size) const;
    // A chunked body to its last chunk, within Limits.MaxBodySize.
    bool ReadChunkedString(std::string& S);

    std::unique_ptr<TmodRecycledFields<TkvFields>> FParams;
    TkvProtcolStreamProxyClass FProtcolClass;
    TkvChunkStreamProxy* FChunkedProxy = nullptr; // belongs to the stream's chain
    TmodLengthReadProxy* FLengthProxy = nullptr;  // belongs to the stream's chain
    TmodDropWriteProxy* FDropProxy = nullptr;     // belongs to the stream's chain
    TkvBufferStream* FStream;                     // not owned
    std::unique_ptr<TkvRoute> FRoute;
    std::unique_ptr<TwebResponse> FKeptResponse;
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
    // The received body into Stream (inflated when gzip-coded and accepted,
    // block by block as it arrives); returns the bytes written to it. Past
    // MaxReceived bytes off the connection (0: no limit) it raises
    // EmodBodyTooLarge, so a body of no declared length never grows past it.
    Int64 ReceiveStream(TStream& Target, Int64 MaxReceived = 0);
    Int64 ReceiveStream(IkvStreamPersist& Persist, Int64 Count);

    // The response as a new one of its class for ARequest (under the
    // request's parent), keeping what it allocated.
    void Renew(TmodRequest* ARequest);

protected:
    TkvBufferStream* GetStream() override;
    // After the header of an answer to HEAD, the body is dropped.
    void DoHeaderSent() override;
    // Renew's part for the fields of a descendant.
    virtual void DoRenew() {}

private:
    // The header for a body of Size bytes, unless it went out already.
    void SendBodyHeader(Int64 Size, bool Compressed);
    // Whether the body goes gzip-compressed.
    bool Compressing(TmodSendOptions Options) const;
    // Sends memory as a gzip-compressed body.
    bool SendCompressed(TMemoryStream& Compressed);
    // Size bytes of Source as the body (Compressed: gzip-coded), the first
    // block in the header's write; False when Source ends early or the
    // stream takes less.
    bool SendBody(TStream& Source, Int64 Size, bool Compressed);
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
    std::string UserAgent{kvModules::DefaultUserAgent};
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
    void DoRenew() override;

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
    void DoRenew() override;

private:
    void SendBody(std::string_view Body);
    bool FIsResponded = false;
};

// --- commands, modules and the module server -------------------------------------------

enum TmodeResult : int { mrSuccess, mrError, mrStayConnected };
using TmodeResults = TSet<TmodeResult, 8>;

// The outcome of one request. With mrStayConnected the connection waits up
// to Timout ms for the next request; otherwise it is closed.
struct TmodRespondResult {
    TmodeResults Status;
    Integer Timout = 0;
};

class TmodModule;
class TmodModules;
class TmodModuleServer;
class TwebCommand;

// A class reference: makes objects of one class and tells whether an object
// is of it. Make only constructs; Create also runs AfterConstruction (and so
// Created), as rtl::New does.
template <typename Base, typename... Args> class TmodClassRef {
public:
    TmodClassRef() = default;
    TmodClassRef(std::nullptr_t) {}

    template <std::derived_from<Base> T> static TmodClassRef Of() {
        TmodClassRef ref;
        ref.FType = &typeid(T);
        ref.FIsKindOf = [](const Base& Object) { return dynamic_cast<const T*>(&Object) != nullptr; };
        if constexpr (std::is_constructible_v<T, Args...>)
            ref.FMake = [](Args... args) -> std::unique_ptr<Base> { return std::make_unique<T>(args...); };
        return ref;
    }

    explicit operator bool() const { return FType != nullptr; }
    // Raises EmodModuleException "Class reference is empty" for an empty
    // reference or a class that cannot be made with these arguments.
    std::unique_ptr<Base> Make(Args... args) const {
        if (FMake == nullptr) throw EmodModuleException("Class reference is empty");
        return FMake(args...);
    }
    std::unique_ptr<Base> Create(Args... args) const {
        std::unique_ptr<Base> object = Make(args...);
        object->AfterConstruction();
        return object;
    }
    // The object is of exactly this class.
    bool IsClassOf(const Base& Object) const { return FType != nullptr && typeid(Object) == *FType; }
    // The object is of this class or a descendant.
    bool IsKindOf(const Base& Object) const { return FIsKindOf != nullptr && FIsKindOf(Object); }
    const std::type_info* Type() const { return FType; }

    friend bool operator==(const TmodClassRef& A, const TmodClassRef& B) {
        if (A.FType == nullptr || B.FType == nullptr) return A.FType == B.FType;
        return *A.FType == *B.FType;
    }

private:
    const std::type_info* FType = nullptr;
    bool (*FIsKindOf)(const Base&) = nullptr;
    std::unique_ptr<Base> (*FMake)(Args...) = nullptr;
};

using TwebCommandClass = TmodClassRef<TwebCommand, TmodModule*, TmodRequest*>;
using TmodModuleClass = TmodClassRef<TmodModule, TmodModuleServer*, const std::string&, const std::string&>;
using TmodModuleServerClass = TmodClassRef<TmodModuleServer>;

// A command of the server side: made for one request, it becomes the
// request's parent and makes its response, whose first write sends the
// header.
class TkvCustomServerCommand : public TkvCustomCommand {
public:
    explicit TkvCustomServerCommand(TmodRequest* ARequest) { FRequest = ARequest; }
    ~TkvCustomServerCommand() override;
    std::string ClassName() const override { return "TkvCustomServerCommand"; }

    // Takes the request over, makes the response (CreateResponse) and
    // attaches the response's stream control.
    void Created() override;
};

// A command of the client side, which makes its own request and response.
class TkvCustomClientCommand : public TkvCustomCommand {
public:
    std::string ClassName() const override { return "TkvCustomClientCommand"; }
};

// The command a module makes for one request (by the request's command
// name, the HTTP method). Descendants do their work in RespondResult.
class TwebCommand : public TkvCustomServerCommand {
public:
    TwebCommand(TmodModule* AModule, TmodRequest* ARequest) : TkvCustomServerCommand(ARequest), FModule(AModule) {}
    std::string ClassName() const override { return "TwebCommand"; }

    TmodModule* Module() const { return FModule; }
    virtual void SetModule(TmodModule* Value) { FModule = Value; }
    // The response as a TwebResponse; EInvalidCast when CreateResponse made
    // another kind.
    TwebResponse* Response() const;
    // The module is set and active.
    bool Active() const;

    // Prepare, RespondResult, the header when the answer is set and nothing
    // sent it, Unprepare (also after a failure). The result starts with the
    // request's KeepAliveTimeOut as Timout. A failure before the header went
    // out is logged and answered 500 (the connection kept or closed as for
    // any answer); after it, it passes on and the connection closes.
    TmodRespondResult Execute();
    // Hands the text to the module's Log.
    virtual void Log(const std::string& S);

    std::unique_ptr<TmodRequest> CreateRequest(TkvBufferStream* Stream) override;
    std::unique_ptr<TmodResponse> CreateResponse() override;
    // As the response's header goes out: a connection that cannot stay (the
    // body has no length, or the request's body is not read and too long to
    // drop) loses its keep-alive, and a response after which the connection
    // closes carries "Connection: close" (never "Keep-Alive").
    void DoPrepareHeader(TmodCommunicate& Communicate) override;

protected:
    // The WebSocket upgrade when the request asks for it and the module
    // allows it; the keep-alive fields when the request keeps the connection;
    // the request type of a form or JSON body.
    virtual void Prepare(TmodRespondResult& Result);
    virtual void RespondResult(TmodRespondResult& /*Result*/) {}
    // Decides whether the connection stays: only after a response with a
    // Content-Length, a request body read to its end and a request that keeps
    // the connection.
    virtual void Unprepare(TmodRespondResult& Result);

private:
    // The opening handshake of RFC 6455: 101, the accept value, the frame
    // proxy pushed on the stream.
    void UpgradeWebSocket(TmodRespondResult& Result);
    // "Connection" and "Keep-Alive" for a request that keeps its connection.
    void AddConnectionFields();
    // Answers a failure 500 on a fresh response; False when the header went
    // out already (or the connection is gone, or is a WebSocket).
    bool AnswerFailure(const std::exception& E);
    // The client can tell where the response ends: it has a length or no
    // body (HEAD, 204, 304).
    bool BodyFramed() const;
    // The request's body is read, or what is left of it is short enough to
    // be dropped.
    bool RequestBodyEnds() const;

    TmodModule* FModule; // not owned
};

class TmodCommandClassItem : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TmodCommandClassItem"; }
    TwebCommandClass CommandClass;
};

// Command classes by name (ignoring case); owns its items.
class TmodCommandClasses : public TkvNamedObjectList<TmodCommandClassItem> {
public:
    std::string ClassName() const override { return "TmodCommandClasses"; }
    using TkvNamedObjectList<TmodCommandClassItem>::Add;
    // Stores the name in upper case; returns the index.
    Integer Add(const std::string& Name, const TwebCommandClass& CommandClass);
};

// A module: answers one alias (the first path segment) with its commands.
// Made under a server through TmodModuleServer::Add, which lists it before
// its Init and InitItems run (where descendants register their commands);
// made alone with rtl::New it belongs to no list.
class TmodModule : public TkvNamedObject {
public:
    TmodModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName);
    std::string ClassName() const override { return "TmodModule"; }
    // Init, then InitItems.
    void Created() override;

    const std::string& AliasName() const { return FAliasName; }
    void SetAliasName(const std::string& Value) { FAliasName = Value; }
    TmodCommandClasses& Commands() const { return *FCommands; }
    // The sort key of the module list (ascending).
    Integer Level = 0;
    TmodModuleServer* Server() const { return FServer; }
    // When not empty, the request protocols the module accepts ("HTTP/1.1").
    const std::vector<std::string>& Protocols() const { return FProtocols; }
    // EmodModuleException "You can't change protocol while module is active".
    void SetProtocols(const std::vector<std::string>& Value);
    // Copied into every request the module runs (AcceptCompressing excepted).
    TmodCommunicateUsing Use;
    Integer KeepAliveTimeOut() const { return Use.KeepAliveTimeOut; }
    void SetKeepAliveTimeOut(Integer Value) { Use.KeepAliveTimeOut = Value; }
    TmodOptionValue UseKeepAlive() const { return Use.KeepAlive; }
    void SetUseKeepAlive(TmodOptionValue Value) { Use.KeepAlive = Value; }
    TmodOptionValue UseCompressing() const { return Use.Compressing; }
    void SetUseCompressing(TmodOptionValue Value) { Use.Compressing = Value; }
    bool UseWebSocket() const { return Use.WebSocket; }
    void SetUseWebSocket(bool Value) { Use.WebSocket = Value; }
    // A disabled module never matches.
    bool Enabled = true;
    // Runs when no command name matches; empty by default.
    TwebCommandClass FallbackCommand;
    // The module list is active (False without a server).
    bool Active() const { return GetActive(); }

    // Adds a command class under the name (stored in upper case); with
    // AFallback it also becomes the fallback. EmodModuleException "Command
    // already exists: <name>", or "You can't register a command while module
    // is active".
    Integer RegisterCommand(const std::string& Name, const TwebCommandClass& CommandClass, bool AFallback = false);
    template <std::derived_from<TwebCommand> T>
    Integer RegisterCommand(const std::string& Name, bool AFallback = false) {
        return RegisterCommand(Name, TwebCommandClass::Of<T>(), AFallback);
    }
    // False when Protocols are set and lack the request's protocol; else DoMatch.
    bool Match(TmodRequest& Request);
    // The query into Params, with "Module" (the alias) and "ModuleName";
    // then DoMatched.
    void Matched(TmodRequest& Request);
    // The command of that name (or the fallback) for the request, named;
    // nullptr when there is none.
    std::unique_ptr<TwebCommand> CreateCommand(const std::string& Name, TmodRequest& Request);
    // Copies the module's options into the request, receives its header and
    // runs its command. Without a command: InternalExecute, and when that
    // reports mrError and InternalError does not handle it, a warning
    // "Can not find command or fallback command: <command>" and 404.
    virtual TmodRespondResult Execute(TmodRequest& Request);

    virtual void Log(const std::string& /*S*/) {}
    virtual void Start() {}
    virtual void Started() {}
    virtual void Stop() {}
    virtual void Reload() {}
    // Once per module list, from the first connection's thread.
    virtual void Prepare() {}
    // On the server's idle tick (the main thread).
    virtual void Idle() {}
    // True: Execute does not receive the request header itself.
    virtual bool SkipHeader() { return false; }

protected:
    virtual bool GetActive() const;
    // The class registered under Name (which becomes the stored name), else
    // FallbackCommand (Name unchanged).
    virtual TwebCommandClass GetCommandClass(std::string& Name);
    virtual void Init() {}
    virtual void InitItems() {}
    // True when the alias is not empty and equals the first route segment
    // exactly.
    virtual void DoMatch(TmodRequest& Request, bool& Matched);
    // The request's Command becomes its Method; an aliased module pops its
    // alias off the path.
    virtual void DoMatched(TmodRequest& Request);
    virtual std::unique_ptr<TwebCommand> RequestCommand(TmodRequest& Request);
    virtual void InternalError(TmodRequest& /*Request*/, bool& /*Handled*/) {}
    // A result holding mrError.
    virtual TmodRespondResult InternalExecute(TmodRequest& Request);
    virtual void DoReceiveHeader(TmodRequest& /*Request*/) {}

private:
    friend class TmodModules;
    // ReceiveHeader(false) and DoReceiveHeader, once per request.
    void ReceiveRequestHeader(TmodRequest& Request);

    std::string FAliasName;
    std::unique_ptr<TmodCommandClasses> FCommands;
    TmodModuleServer* FServer; // not owned
    std::vector<std::string> FProtocols;
};

// The modules of a server, owned; a name index finds them ignoring case.
class TmodModules : public TkvNamedObjectList<TmodModule> {
public:
    explicit TmodModules(TmodModuleServer* AServer);
    ~TmodModules() override;
    std::string ClassName() const override { return "TmodModules"; }

    // True between Start and Stop: the list and the modules' command tables
    // are read by connection threads without locks and do not change.
    bool Active() const { return GetActive(); }
    // Stored for users: the first module made under the server, or a
    // registered default.
    TmodModule* Default() const { return FDefault; }
    void SetDefault(TmodModule* Value) { FDefault = Value; }
    TmodModuleServer* Server() const { return FServer; }
    // The list's number, unique in the process: requests made by its
    // CreateRequest are told apart from those of another list by it.
    uint64_t Serial() const { return FSerial; }

    using TkvNamedObjectList<TmodModule>::Find;
    // The first module of that class or a descendant; nullptr when none.
    TmodModule* Find(const TmodModuleClass& ModuleClass) const;
    // Names the module and appends it. Exception "Module <name> is already
    // exists" for a name taken; EmodModuleException while active.
    TmodModule* Add(const std::string& Name, const std::string& AliasName, std::unique_ptr<TmodModule> Module);

    // A plain request on the stream (its header is read but not interpreted).
    virtual std::unique_ptr<TmodRequest> CreateRequest(TkvBufferStream* Stream);
    // The request for the next request of a connection: Kept (the one the
    // connection's last request had, made by CreateRequest) renewed on the
    // stream when it can be, else CreateRequest's.
    std::unique_ptr<TmodRequest> RenewRequest(std::unique_ptr<TmodRequest> Kept, TkvBufferStream* Stream);
    // Method, URI, Protocol, Path, Query of the line; the route of the path.
    virtual void ParseHead(TmodRequest& Request, const std::string& Line);
    // The module for the request (see the unit comment), matched; nullptr
    // when none.
    virtual TmodModule* Match(TmodRequest& Request);

    // Sorts by Level, starts every module and becomes active.
    void Start();
    void Started();
    // Stops being active, then stops every module.
    void Stop();
    void Idle();
    // Every module's Prepare, once for the life of the list; concurrent
    // callers wait until it has run.
    void Prepare();

protected:
    virtual bool GetActive() const { return FActive.load(std::memory_order_acquire); }
    // Sets the module's server.
    void Added(TmodModule* Item) override;
    void Removing(TmodModule* Item) override;
    Integer Compare(TmodModule* Left, TmodModule* Right) override;

private:
    friend class TmodModuleServer;
    friend class TkvRegisteredModules;
    // Lists a module made (not yet Created) under the server; it becomes the
    // Default when there is none; then its Created runs.
    TmodModule* AddCreated(std::unique_ptr<TmodModule> Module);
    void CheckNotActive(const std::string& What) const;

    TmodModuleServer* FServer; // not owned
    const uint64_t FSerial;
    TmodModule* FDefault = nullptr;
    std::atomic<bool> FActive{false};
    std::mutex FPrepareLock;
    bool FPrepared = false; // under FPrepareLock
};

// An HTTP/1.1 server of modules. Make it with rtl::New (Created makes the
// module list). Modules and commands are added before Start. Its listener
// calls into it: a descendant calls StopForDestruction() in its own
// destructor.
class TmodModuleServer : public TkvEventServer {
public:
    TmodModuleServer();
    ~TmodModuleServer() override;
    std::string ClassName() const override { return "TmodModuleServer"; }
    // Makes the module list (CreateModules).
    void Created() override;

    TmodModules& Modules() const { return *FModules; }
    // The end of line of every connection stream ("\r\n").
    const std::string& EndOfLine() const { return FEndOfLine; }
    void SetEndOfLine(const std::string& Value) { FEndOfLine = Value; }
    // Stored for users.
    std::string DefaultProtocol;
    // Not consulted by the server itself (the web server registry starts
    // enabled servers only).
    bool Enabled = true;
    // The limits every request is read within.
    TmodLimits Limits = kvModules::DefaultLimits;

    // Makes a module of that class under the server and lists it.
    TmodModule* Add(const TmodModuleClass& ModuleClass, const std::string& Name, const std::string& AliasName);
    template <std::derived_from<TmodModule> T> T* Add(const std::string& Name, const std::string& AliasName) {
        return static_cast<T*>(Add(TmodModuleClass::Of<T>(), Name, AliasName));
    }
    // The first module of that class or a descendant; nullptr when none.
    TmodModule* Find(const TmodModuleClass& ModuleClass) const { return FModules->Find(ModuleClass); }

    // A new connection's stream: sets its end of line.
    virtual void StreamCreated(TkvConnectionStream& Stream);

protected:
    virtual std::unique_ptr<TmodModules> CreateModules();
    std::unique_ptr<TkvListener> DoCreateListener() override;
    // Creates the registered modules that are not there yet.
    void DoBeforeOpen() override;
    // Starts the modules before the listener accepts anything.
    void DoStart() override;
    void DoStop() override;
    void DoIdle() override;

private:
    std::unique_ptr<TmodModules> FModules;
    std::string FEndOfLine = "\r\n";
};

// The listener of a module server: connection streams wait for each read up
// to their read time-out and close when it runs out; a new connection's
// first request must come within FirstRequestTimeout.
class TmodModuleListener : public TkvListener {
public:
    std::string ClassName() const override { return "TmodModuleListener"; }
    TmodModuleServer* ModuleServer() const;

protected:
    std::unique_ptr<TkvConnectionStream> DoCreateStream(std::unique_ptr<TkvCustomSocket> ASocket) override;
    TkvServerConnection* DoCreateConnection(std::unique_ptr<TkvConnectionStream> Stream) override;
};

// One connection of a module server: reads request lines and serves them
// until the connection closes.
class TmodModuleConnection : public TkvServerConnection {
public:
    using TkvServerConnection::TkvServerConnection;
    ~TmodModuleConnection() override { TerminateAndWait(); }
    std::string ClassName() const override { return "TmodModuleConnection"; }

    TmodModuleServer* Server() const;

protected:
    // The connection's preparation (first bytes, TLS), then the modules'
    // Prepare once.
    void Prepare() override;
    // One request: its line, the module, the module's Execute; then the
    // connection stays (with the result's read time-out) or closes. A
    // refused request is answered with its status and the connection closed.
    // The first request is served on the connection's thread; a kept plain
    // connection then waits for the next ones in the listener's kept loops,
    // whose threads serve them (see TkvKeptConnections), until it closes.
    // A thread whose connection closed serves the next connection already
    // waiting at the listener, if any, instead of ending (see
    // TkvListener::RenewConnection).
    void Process() override;
    // Logs the message at lglError.
    void HandleException(const std::exception& E) override;
    // Also: no WebSocket was opened on it (that one keeps its thread).
    bool KeptFits() override;
    // The next request, on a kept loop's thread.
    void ServeKept() override;

private:
    void ProcessRequest();
    // Between requests of a kept connection: False when none came in time.
    // Bytes already read ahead (as a kept loop does) need no wait.
    bool AwaitNextRequest(TmodModuleServer& Server, TkvConnectionStream& Stream);
    void Serve(TmodModuleServer& Server, TkvConnectionStream& Stream, const std::string& Line);
    void Refuse(TkvConnectionStream& Stream, const EmodRequestRefused& E);

    // Requests served on the connection so far.
    Integer FServed = 0;
    // A request on it opened a WebSocket.
    bool FWebSocket = false;
};

// A module kind that every module server makes when it opens.
class TkvRegisteredModule : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TkvRegisteredModule"; }
    std::string Alias;
    // Only servers of this class (or descendants) get the module; empty: all.
    TmodModuleServerClass ServerClass;
    TmodModuleClass ModuleClass;
    bool IsDefault = false;
};

class TkvRegisteredModules : public TkvObjectList<TkvRegisteredModule> {
public:
    std::string ClassName() const override { return "TkvRegisteredModules"; }

    void RegisterModule(const std::string& Name, const std::string& Alias, const TmodModuleServerClass& ServerClass,
                        const TmodModuleClass& ModuleClass, bool AsDefault);
    void RegisterModule(const std::string& Name, const std::string& Alias, const TmodModuleClass& ModuleClass,
                        bool AsDefault);
    // Makes, under the server, each registered module meant for it whose name
    // the server does not have yet (so a server opened again gets no second
    // copies); a default one becomes the list's Default.
    void CreateModules(TmodModuleServer& Server);

private:
    mutable std::mutex FLock;
};

// --- WebSocket upgrade and the work pool --------------------------------------------

class TkvPool;

// A piece of work for a pool. Make it with rtl::New (Created runs DoPrepare)
// and hand it to the pool's Add; the pool unprepares (DoUnprepare) and frees
// it once it is processed or skipped.
class TkvPoolObject : public TkvObject {
public:
    TkvPoolObject(TkvPool* APool, const std::string& AName) : FPool(APool), FName(AName) {}
    std::string ClassName() const override { return "TkvPoolObject"; }
    // DoPrepare.
    void Created() override;

    TkvPool* Pool() const { return FPool; }
    const std::string& Name() const { return FName; }
    // Set by SkipClass for a queued item: it is freed without processing.
    bool Skipped() const { return FSkip.load(std::memory_order_acquire); }
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    // Asks a running DoProcess to stop (it reads Terminated).
    virtual void Terminate() { FTerminated.store(true, std::memory_order_release); }
    // DoProcess, then the object leaves its pool's TaskList.
    void Execute();

protected:
    virtual void DoPrepare() {}
    virtual void DoProcess() {}
    virtual void DoUnprepare() {}

private:
    friend class TkvPool;
    TkvPool* FPool; // not owned
    std::atomic<bool> FSkip{false};
    std::string FName;
    std::atomic<bool> FTerminated{false};
};

using TPoolObjectClass = TmodClassRef<TkvPoolObject, TkvPool*, const std::string&>;

class TPoolList : public TkvObjectList<TkvPoolObject> {
public:
    using TkvObjectList<TkvPoolObject>::TkvObjectList;
    std::string ClassName() const override { return "TPoolList"; }
};

// The worker thread of a pool: runs the pool's Execute; told to terminate, it
// ends the pool's loop.
class TkvPoolThread : public TkvThread {
public:
    explicit TkvPoolThread(TkvPool* APool) : FPool(APool) {}
    ~TkvPoolThread() override { TerminateAndWait(); }
    std::string ClassName() const override { return "TkvPoolThread"; }
    TkvPool* Pool() const { return FPool; }

protected:
    void Execute() override;
    void TerminatedSet() override;

private:
    TkvPool* FPool; // not owned
};

// A queue of work objects that one worker takes out and processes in the
// order they were added. Start (also run by Add) starts the pool's own worker
// thread once; the pool is built for that one worker. An exception of a
// DoProcess is logged (lglError) and the worker goes on with the next item.
// Destroying the pool asks the item being processed to terminate, ends the
// worker and frees what is still queued.
class TkvPool : public TObject {
public:
    TkvPool();
    ~TkvPool() override;
    std::string ClassName() const override { return "TkvPool"; }

    // Queues the item (the pool owns it from now on) and starts the pool.
    void Add(std::unique_ptr<TkvPoolObject> Item);
    // The worker loop: until the pool is terminated, takes the first queued
    // item, processes it unless it is skipped, unprepares and frees it; waits
    // while the queue is empty.
    void Execute();
    // A queued item (not the one being processed) of exactly that class and
    // name (case-sensitive).
    bool IsExists(const TPoolObjectClass& Class, const std::string& Name);
    // Marks every queued item of exactly that class skipped, asks the item
    // being processed to terminate when it is of that class, then waits until
    // the worker is between items. Not from inside a DoProcess.
    void SkipClass(const TPoolObjectClass& Class);
    // Marks the pool started and starts its worker thread, once.
    void Start();
    // Ends the worker loop (it wakes when it waits).
    virtual void TerminateSet();

    TPoolList& PoolList() { return *FPoolList; }
    // Borrowed items; an item's Execute removes it.
    TPoolList& TaskList() { return *FTaskList; }
    TMultiReadExclusiveWriteSynchronizer& Lock() { return FLock; }
    bool Started() const { return FStarted.load(std::memory_order_acquire); }
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }

private:
    // Unprepares the item and frees it.
    static void Release(std::unique_ptr<TkvPoolObject> Item);

    TkvPoolObject* FCurrent = nullptr; // under FLock
    TMultiReadExclusiveWriteSynchronizer FLock;
    TEvent FWakeUp{false, false};
    TEvent FWait{true, true};
    std::unique_ptr<TPoolList> FPoolList;
    std::unique_ptr<TPoolList> FTaskList;
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FTerminated{false};
    std::mutex FStartLock;
    std::unique_ptr<TkvPoolThread> FThread;
};

namespace kvModules {

// The Sec-WebSocket-Accept value of a client's Sec-WebSocket-Key: Base64 of
// the SHA-1 of the key followed by the GUID of RFC 6455.
std::string HashWebSocketKey(std::string_view Key);

// The first "/"-separated segment of Path, a leading "/" ignored.
std::string GetSubPath(std::string_view Path);
// Path without SubPath at its start (after a leading "/"); Exception "Can
// not DeleteSubPath subkey is not match <SubPath>" when it does not start so.
std::string DeleteSubPath(std::string_view SubPath, std::string_view Path);
// Path starts with SubPath; a SubPath that begins with "/" is compared with
// "/" + Path. Case-sensitive.
bool StartsSubPath(std::string_view Path, std::string_view SubPath);
// A ".." segment of the decoded Path ("/" and "\" both separate) climbs
// above "/": more of them than named segments before them.
bool ClimbsAboveRoot(std::string_view Path);
// The module kinds every module server makes when it opens; made on first use.
TkvRegisteredModules& RegisteredModules();

} // namespace kvModules
