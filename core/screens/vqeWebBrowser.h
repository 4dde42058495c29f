#pragma once

// The embedded browser of the ERP core's screens: a control that shows HTML
// handed to it from memory (also before its view exists), appends to the
// page, finds elements by id, runs scripts, reports the page's console
// messages, and a URL scheme that serves the files of one folder.
//
// The engine is Qt WebEngine when the build found it (vqeWebBrowserEngine.cpp);
// without it the control shows "the embedded browser is not available in this
// build" and every call that needs a page raises that text. What has no page
// (the console receiver, the scheme's file serving, the version mapping) lives
// in vqeWebBrowser.cpp and works in either build. Main thread only.
//
// Schemes served by the engine must be declared before the application
// object is made: the library declares the file scheme "vqe" (and the private
// one the control loads its HTML through) when it loads; DeclareScheme adds
// others from a program's start-up.

#include "platform/toolkit/tkControls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TvqeCustomWebBrowser;

namespace vqeWebBrowser {

// Result codes of the scheme's protocol object, the values the callers of
// such objects know.
using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
inline constexpr HRESULT INET_E_DOWNLOAD_FAILURE = HRESULT(0x800C0008u);
inline constexpr HRESULT INET_E_INVALID_REQUEST = HRESULT(0x800C000Du);

// The text of a build without the engine.
inline constexpr std::string_view UnavailableText = "the embedded browser is not available in this build";
// The text shown in place of a page for a user the engine's sandbox refuses.
inline constexpr std::string_view SandboxRefusedText = "the embedded browser does not run for the root user";
// The file scheme the library declares.
inline constexpr std::string_view FileScheme = "vqe";
// The MIME type of a served file whose name tells none.
inline constexpr std::string_view DefaultMimeType = "image/jpeg";
// How long WaitComplete waits at most by default, in milliseconds.
inline constexpr std::int32_t DefaultWaitTimeout = 30000;

// Whether this build has the engine.
bool Available();
// Declares a scheme (lower case letters, digits, "+", "-", ".") that
// TIeEmbeddedProtocolRegistration may serve later. Only before the
// application object exists; false afterwards, for a bad name, or without
// the engine.
bool DeclareScheme(const std::string& vScheme);
// The engine's version text ("108.0.5359.220"); "" without the engine.
std::string GetVersion();
// The number before the first "." of GetVersion; 0 when there is none.
std::int32_t GetMajorVersion();
// The compatibility level of a major version: 8 gives 8000, 9 9000, 10
// 10000, 11 or more 11000, anything else 7000.
std::int32_t GetEmuVersion(std::int32_t vMajor);
// The level name of a console message: "INFO" 0, "WARN" 1, "ERROR" 2, ""
// for any other level.
std::string ConsoleLevelName(std::int32_t vLevel);
// The scheme of an address as a browser reads it, in lower case: leading
// and trailing spaces and control characters dropped, tabs and line breaks
// anywhere ignored ("java\tscript:" is "javascript"); "" when the address
// has no scheme.
std::string AddressScheme(const std::string& vURL);
// Whether an address runs a script in the page or opens a local file:
// "javascript:", "file:", or either behind "view-source:".
bool ScriptOrFileAddress(const std::string& vURL);

} // namespace vqeWebBrowser

// One console message of a page.
struct TvqeConsoleMessage {
    std::string Source;
    std::int32_t Level = 0; // 0 information, 1 warning, 2 error
    std::int32_t MessageID = 0;
    std::string MessageText;
    std::string FileUrl;
    std::uint32_t Line = 0;
    std::uint32_t Column = 0;
};
using TOnConsoleMessage = std::function<void(TvqeCustomWebBrowser* Sender, const TvqeConsoleMessage& Message)>;

// The console receiver of a browser: each entry point writes one log line
// and passes the message on to the browser (none: only the line).
class TConsoleHandler {
public:
    explicit TConsoleHandler(TvqeCustomWebBrowser* vBrowser) : FBrowser(vBrowser) {}
    // "<level>: code <id> - <text>"
    void Write(const std::string& vSource, std::int32_t vLevel, std::int32_t vMessageID, const std::string& vText);
    // "<level>Code <id> - <text>> at <url>"
    void WriteWithUrl(const std::string& vSource, std::int32_t vLevel, std::int32_t vMessageID,
                      const std::string& vText, const std::string& vFileUrl);
    // "<level>Code <id> - <text>> at <url>> in Line <line>"
    void WriteWithUrlAndLine(const std::string& vSource, std::int32_t vLevel, std::int32_t vMessageID,
                             const std::string& vText, const std::string& vFileUrl, std::uint32_t vLine);
    // "<level>Code <id> - <text>> at <url>> in Line <line>, Column <column>"
    void WriteWithUrlLineAndColumn(const std::string& vSource, std::int32_t vLevel, std::int32_t vMessageID,
                                   const std::string& vText, const std::string& vFileUrl, std::uint32_t vLine,
                                   std::uint32_t vColumn);

private:
    void Pass(const TvqeConsoleMessage& vMessage);
    TvqeCustomWebBrowser* FBrowser;
};

// An element of the page, found by its place among the body's descendants in
// document order (the place holds while the page is not changed in between).
class TvqeHtmlElement {
public:
    TvqeHtmlElement(TvqeCustomWebBrowser* vBrowser, std::int32_t vIndex, std::string vId, std::string vTagName)
        : FBrowser(vBrowser), FIndex(vIndex), FId(std::move(vId)), FTagName(std::move(vTagName)) {}
    // -1: the body itself.
    std::int32_t Index() const { return FIndex; }
    const std::string& Id() const { return FId; }
    // Upper case, as the page names it ("DIV", "BODY").
    const std::string& TagName() const { return FTagName; }
    // The element with its content.
    std::string OuterHTML() const;
    std::string InnerHTML() const;
    void SetInnerHTML(const std::string& vHtml);

private:
    std::string Target() const;
    TvqeCustomWebBrowser* FBrowser;
    std::int32_t FIndex;
    std::string FId;
    std::string FTagName;
};

// The browser control. Its view (the "window") is made when the control is
// first shown or HandleNeeded asks for it; it starts on "about:blank".
class TvqeCustomWebBrowser : public TWinControl {
public:
    TvqeCustomWebBrowser();
    ~TvqeCustomWebBrowser() override;
    std::string ClassName() const override { return "TvqeCustomWebBrowser"; }

    // Keeps the text; with a view, queues its load (a later text replaces a
    // waiting one, so only the last is loaded); without one, the text waits
    // for the view. An empty text queues nothing.
    void LoadHTML(const std::string& vHtml);
    // The text waiting to be loaded; "" when none.
    const std::string& PendingHtml() const { return FHtml; }
    // The bytes of the last text handed to the engine (its UTF-8, as it is),
    // and how many texts were handed.
    const std::string& LoadedHtml() const { return FLoadedHtml; }
    std::int32_t LoadCount() const { return FLoadCount; }
    // Loads the waiting text now (what the queued load runs).
    void LoadPendingHtml();

    // Inserts the HTML at the end of the document's body.
    void Append(const std::string& vHtml);
    // The first element of the body, in document order, whose id equals vId
    // ignoring letter case; none when no element has it.
    std::optional<TvqeHtmlElement> GetElementById(const std::string& vId);
    // The document's body; none without a document.
    std::optional<TvqeHtmlElement> HtmlElement2();
    // Runs a script in the page and waits for it (WaitTimeout at most).
    void ExecJS(const std::string& vScript);
    // Runs a script in the page and answers its value as text ("" for
    // undefined and null). Raises when the page answers nothing in time.
    std::string EvalJS(const std::string& vScript);
    // Navigates without a history entry or the cache and waits until the
    // page is complete; raises when it is not within WaitTimeout. A
    // "javascript:" or "file:" address is refused (raises, nothing is
    // navigated) unless AllowScriptAndFileURLs.
    void GoAddress(const std::string& vURL);
    void GoAboutBlank() { GoAddress("about:blank"); }
    // The address of the page shown; "" without a view.
    std::string URL() const;

    // Lets the application run its pending events until the page has loaded,
    // sleeping 5 ms between rounds, for WaitTimeout milliseconds at most;
    // false when the time ran out.
    [[nodiscard]] bool WaitComplete();
    std::int32_t WaitTimeout() const { return FWaitTimeout; }
    void SetWaitTimeout(std::int32_t Value) { FWaitTimeout = Value; }
    // Whether the page is loading.
    bool Busy() const;

    // Whether a page loaded from memory (LoadHTML) may reach beyond itself:
    // navigate the browser elsewhere (links, forms, refreshes, scripts) and
    // load from other origins (http, https, ws and wss to any host, local
    // files). Off by default: such a page loads only from memory, "data:",
    // "blob:" and the schemes the browser serves itself, and the calls of the
    // control (LoadHTML, GoAddress) alone navigate it. Each refused request
    // writes a log line.
    bool AllowRemoteContent() const { return FAllowRemoteContent; }
    void SetAllowRemoteContent(bool Value) { FAllowRemoteContent = Value; }
    // Whether GoAddress opens "javascript:" and "file:" addresses; off by
    // default.
    bool AllowScriptAndFileURLs() const { return FAllowScriptAndFileURLs; }
    void SetAllowScriptAndFileURLs(bool Value) { FAllowScriptAndFileURLs = Value; }

    // Console messages reach DoConsoleMessage and OnConsoleMessage while on.
    bool Console() const { return FConsole; }
    void SetConsole(bool Value);
    // The receiver, made on first use and owned by the control.
    TConsoleHandler& ConsoleHandler();
    // DoConsoleMessage, then OnConsoleMessage when assigned.
    void ConsoleMessage(const TvqeConsoleMessage& vMessage);
    TOnConsoleMessage OnConsoleMessage;

    bool HandleAllocated() const;
    // Makes the view when there is none.
    void HandleNeeded();

protected:
    virtual void DoConsoleMessage(const TvqeConsoleMessage& /*vMessage*/) {}
    // Makes the view, navigates it to "about:blank" and queues the load of a
    // waiting text.
    virtual void CreateWnd();

private:
    struct TEngine;
    friend struct TEngine;
    void QueueLoad();
    // Raises UnavailableText without the engine, or when there is no view.
    TEngine& Engine();

    std::unique_ptr<TEngine> FEngine;
    bool FConsole = false;
    bool FAllowRemoteContent = false;
    bool FAllowScriptAndFileURLs = false;
    std::unique_ptr<TConsoleHandler> FConsoleHandler;
    std::string FHtml;
    std::string FLoadedHtml;
    std::int32_t FLoadCount = 0;
    std::int32_t FWaitTimeout = vqeWebBrowser::DefaultWaitTimeout;
};

// A request of the file scheme: its URL names a file under the root folder,
// which is read whole into memory and handed out in pieces.
class TIeEmbeddedProtocol {
public:
    // Where the data goes: its MIME type, then the data's size once loaded,
    // then the result.
    struct TSink {
        std::function<void(const std::string& vMimeType)> MimeType;
        std::function<void(std::uint64_t vProgress, std::uint64_t vMax)> Data;
        std::function<void(vqeWebBrowser::HRESULT vResult, std::int32_t vStatus)> Result;
    };

    explicit TIeEmbeddedProtocol(std::string vRoot) : FRoot(std::move(vRoot)) {}
    // E_INVALIDARG without a URL or a sink; INET_E_DOWNLOAD_FAILURE when the
    // file cannot be served; else S_OK after telling the sink.
    vqeWebBrowser::HRESULT Start(const std::string& vURL, const TSink* vSink);
    // S_FALSE at the end of the data; else up to vSize bytes and S_OK.
    vqeWebBrowser::HRESULT Read(void* vBuffer, std::uint32_t vSize, std::uint32_t& vRead);
    vqeWebBrowser::HRESULT Seek() { return vqeWebBrowser::E_FAIL; }
    vqeWebBrowser::HRESULT Abort() { return vqeWebBrowser::INET_E_INVALID_REQUEST; }
    vqeWebBrowser::HRESULT Continue() { return vqeWebBrowser::INET_E_INVALID_REQUEST; }
    vqeWebBrowser::HRESULT Suspend() { return vqeWebBrowser::INET_E_INVALID_REQUEST; }
    vqeWebBrowser::HRESULT Resume() { return vqeWebBrowser::INET_E_INVALID_REQUEST; }
    vqeWebBrowser::HRESULT LockRequest() { return vqeWebBrowser::S_OK; }
    vqeWebBrowser::HRESULT UnlockRequest() { return vqeWebBrowser::S_OK; }
    // Lets the sink go.
    vqeWebBrowser::HRESULT Terminate();

    const std::string& MimeType() const { return FMimeType; }
    std::uint64_t Size() const { return FData.size(); }

    // The file a URL names under vRoot: the URL's text after "<scheme>:"
    // (and any "/" that follows) as a path relative to the root, resolved
    // through every symbolic link. Raises (our wording) for a name that
    // leaves the root ("..", an absolute path, a link out of it), for a
    // missing file and for what is not a regular file.
    static std::string ResolveFile(const std::string& vRoot, const std::string& vURL);

private:
    std::string FRoot;
    std::string FData;
    std::size_t FPosition = 0;
    std::string FMimeType;
    const TSink* FSink = nullptr;
};

// Makes the protocol objects of one root folder.
class TIeEmbeddedProtocolFactory {
public:
    explicit TIeEmbeddedProtocolFactory(std::string vRoot) : FRoot(std::move(vRoot)) {}
    std::unique_ptr<TIeEmbeddedProtocol> CreateInstance() const { return std::make_unique<TIeEmbeddedProtocol>(FRoot); }
    const std::string& Root() const { return FRoot; }

private:
    std::string FRoot;
};

// Serves a declared scheme from the files under one root folder in every
// browser of the process while it lives. RegStatus: S_OK when serving;
// E_NOINTERFACE without the engine or the application object; E_INVALIDARG
// for a scheme not declared before the application was made, or a root that
// is not a folder; E_FAIL while another registration serves the scheme. The
// destructor stops serving when the registration held.
class TIeEmbeddedProtocolRegistration {
public:
    TIeEmbeddedProtocolRegistration(const std::string& vProtocol, const std::string& vRoot);
    ~TIeEmbeddedProtocolRegistration();
    TIeEmbeddedProtocolRegistration(const TIeEmbeddedProtocolRegistration&) = delete;
    TIeEmbeddedProtocolRegistration& operator=(const TIeEmbeddedProtocolRegistration&) = delete;

    const std::string& Protocol() const { return FProtocol; }
    vqeWebBrowser::HRESULT RegStatus() const { return FRegStatus; }

private:
    struct THandler;
    std::string FProtocol;
    std::unique_ptr<TIeEmbeddedProtocolFactory> FFactory;
    std::unique_ptr<THandler> FHandler;
    vqeWebBrowser::HRESULT FRegStatus = vqeWebBrowser::E_NOINTERFACE;
};
