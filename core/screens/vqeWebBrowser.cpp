// The parts of the embedded browser that need no page: the console receiver,
// the version mapping, the scheme's file serving, and the control's calls
// that are built on its scripts (vqeWebBrowserEngine.cpp runs them).
#include "core/screens/vqeWebBrowser.h"

#include "framework/objects/prmClasses.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlExceptions.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace vqeWebBrowser {

// "108.0.5359.220" has its dot at index 3, so the loop builds 1, 10, 108. Without the engine the
// version text is empty, no dot is found and the answer is 0.
std::int32_t GetMajorVersion() {
    const std::string version = GetVersion();
    const std::size_t dot = version.find('.');
    if (dot == std::string::npos || dot == 0) return 0;
    std::int32_t major = 0;
    for (std::size_t i = 0; i < dot; ++i) {
        // One character that is no digit makes the whole answer 0, not a partial number. The size
        // test runs before the multiplication, so the value stays at 1000009 or less and cannot
        // overflow.
        if (version[i] < '0' || version[i] > '9' || major > 100000) return 0;
        major = major * 10 + (version[i] - '0');
    }
    return major;
}

std::int32_t GetEmuVersion(std::int32_t vMajor) {
    switch (vMajor) {
    case 8:
        return 8000;
    case 9:
        return 9000;
    case 10:
        return 10000;
    default:
        // The 0 that GetMajorVersion gives for an unreadable version lands on 7000; 108 gives
        // 11000.
        return vMajor >= 11 ? 11000 : 7000;
    }
}

std::string ConsoleLevelName(std::int32_t vLevel) {
    switch (vLevel) {
    case 0:
        return "INFO";
    case 1:
        return "WARN";
    case 2:
        return "ERROR";
    default:
        return {};
    }
}

namespace {

// The address as a browser's parser takes it: no leading or trailing
// spaces and control characters, no tabs or line breaks at all.
std::string BrowserParsedAddress(const std::string& vURL) {
    std::size_t first = 0, last = vURL.size();
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative there and be
    // dropped as if they were control characters.
    while (first < last && static_cast<unsigned char>(vURL[first]) <= 0x20)
        ++first;
    while (last > first && static_cast<unsigned char>(vURL[last - 1]) <= 0x20)
        --last;
    std::string address;
    address.reserve(last - first);
    for (std::size_t i = first; i < last; ++i)
        if (vURL[i] != '\t' && vURL[i] != '\n' && vURL[i] != '\r') address += vURL[i];
    return address;
}

// Any character a scheme cannot hold before the first ":" means there is no scheme: "File:x" gives
// "file", but "a/b:c" and "/a:b" give "".
std::string BrowserSchemeOfParsed(const std::string& vAddress) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (vAddress.empty() || !letter(vAddress[0])) return {};
    std::string scheme;
    for (const char c : vAddress) {
        if (c == ':') return scheme;
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
        scheme += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return {};
}

} // namespace

std::string AddressScheme(const std::string& vURL) {
    return BrowserSchemeOfParsed(BrowserParsedAddress(vURL));
}

bool ScriptOrFileAddress(const std::string& vURL) {
    std::string address = BrowserParsedAddress(vURL);
    for (;;) {
        const std::string scheme = BrowserSchemeOfParsed(address);
        if (scheme == "javascript" || scheme == "file") return true;
        if (scheme != "view-source") return false;
        address = BrowserParsedAddress(address.substr(scheme.size() + 1));
    }
}

} // namespace vqeWebBrowser

namespace {

[[noreturn]] void Refuse(const std::string& vName, const std::string& vReason) {
    throw Exception("Cannot serve \"" + vName + "\": " + vReason);
}

// The text as a script's string literal.
std::string ScriptString(const std::string& vText) {
    // The quotes are added here, so SetInnerHTML, Append and GetElementById pass bare text.
    return "\"" + kvUtils::EscapeJSONString(vText) + "\"";
}

} // namespace

// ---- Console receiver ----

void TConsoleHandler::Pass(const TvqeConsoleMessage& vMessage) {
    if (FBrowser) FBrowser->ConsoleMessage(vMessage);
}

void TConsoleHandler::Write(const std::string& vSource, std::int32_t vLevel, std::int32_t vMessageID,
                            const std::string& vText) {
    prmClasses::LogWriteln("%s: code %d - %s", {vqeWebBrowser::ConsoleLevelName(vLevel), vMessageID, vText});
    // An empty address and a zero line or column stand for what the caller was not told.
    Pass({vSource, vLevel, vMessageID, vText, {}, 0, 0});
}

void TConsoleHandler::WriteWithUrl(const std::string& vSource, std::int32_t vLevel, std::int32_t vMessageID,
                                   const std::string& vText, const std::string& vFileUrl) {
    prmClasses::LogWriteln("%sCode %d - %s> at %s",
                           {vqeWebBrowser::ConsoleLevelName(vLevel), vMessageID, vText, vFileUrl});
    Pass({vSource, vLevel, vMessageID, vText, vFileUrl, 0, 0});
}

void TConsoleHandler::WriteWithUrlAndLine(const std::string& vSource, std::int32_t vLevel, std::int32_t vMessageID,
                                          const std::string& vText, const std::string& vFileUrl, std::uint32_t vLine) {
    prmClasses::LogWriteln("%sCode %d - %s> at %s> in Line %d",
                           {vqeWebBrowser::ConsoleLevelName(vLevel), vMessageID, vText, vFileUrl, Int64(vLine)});
    Pass({vSource, vLevel, vMessageID, vText, vFileUrl, vLine, 0});
}

void TConsoleHandler::WriteWithUrlLineAndColumn(const std::string& vSource, std::int32_t vLevel,
                                                std::int32_t vMessageID, const std::string& vText,
                                                const std::string& vFileUrl, std::uint32_t vLine,
                                                std::uint32_t vColumn) {
    prmClasses::LogWriteln(
        "%sCode %d - %s> at %s> in Line %d, Column %d",
        {vqeWebBrowser::ConsoleLevelName(vLevel), vMessageID, vText, vFileUrl, Int64(vLine), Int64(vColumn)});
    Pass({vSource, vLevel, vMessageID, vText, vFileUrl, vLine, vColumn});
}

// ---- Elements ----

std::string TvqeHtmlElement::Target() const {
    if (FIndex < 0) return "document.body";
    return "document.body.getElementsByTagName('*')[" + std::to_string(FIndex) + "]";
}

// The place is looked up in the page anew at each call, and an element no longer there gives "".
// FBrowser is a plain pointer, so the element must not outlive its control.
std::string TvqeHtmlElement::OuterHTML() const {
    return FBrowser->EvalJS("(function(e){return e ? e.outerHTML : '';})(" + Target() + ")");
}

std::string TvqeHtmlElement::InnerHTML() const {
    return FBrowser->EvalJS("(function(e){return e ? e.innerHTML : '';})(" + Target() + ")");
}

// New content can shift the places of later elements: if element 2 had one descendant and gets
// three, what was at 5 is now at 7. Elements found earlier must then be looked up again.
void TvqeHtmlElement::SetInnerHTML(const std::string& vHtml) {
    FBrowser->ExecJS("(function(e){if (e) e.innerHTML = " + ScriptString(vHtml) + ";})(" + Target() + ")");
}

// ---- The control's calls built on scripts ----

void TvqeCustomWebBrowser::LoadHTML(const std::string& vHtml) {
    // Two texts set in a row queue two loads, but the first run takes the last text and empties
    // FHtml, so the second finds nothing to do. An empty text thus also cancels a waiting one.
    FHtml = vHtml;
    if (!FHtml.empty() && HandleAllocated()) QueueLoad();
}

void TvqeCustomWebBrowser::Append(const std::string& vHtml) {
    // ExecJS makes the view when there is none and waits for a loading page before the script
    // runs.
    ExecJS("document.body.insertAdjacentHTML('beforeend', " + ScriptString(vHtml) + ")");
}

std::optional<TvqeHtmlElement> TvqeCustomWebBrowser::GetElementById(const std::string& vId) {
    // An element without an id has the id "": an empty id names none.
    if (vId.empty()) return std::nullopt;
    // EvalJS answers text only, so the three values travel as JSON, such as [3,"Main","DIV"]. The
    // index counts through the same list that Target uses; the two expressions must stay alike.
    // The body's own id is not searched.
    const std::string found = EvalJS("(function(id){var b = document.body; if (!b) return '';"
                                     "var l = b.getElementsByTagName('*'); id = id.toLowerCase();"
                                     "for (var i = 0; i < l.length; i++)"
                                     "  if (String(l[i].id).toLowerCase() === id)"
                                     "    return JSON.stringify([i, l[i].id, l[i].tagName]);"
                                     "return '';})(" +
                                     ScriptString(vId) + ")");
    if (found.empty()) return std::nullopt;
    const QJsonArray item = QJsonDocument::fromJson(QByteArray::fromStdString(found)).array();
    // An answer that is not a JSON array parses to an empty one and ends here as not found.
    if (item.size() != 3) return std::nullopt;
    return TvqeHtmlElement(this, item.at(0).toInt(), item.at(1).toString().toStdString(),
                           item.at(2).toString().toStdString());
}

std::optional<TvqeHtmlElement> TvqeCustomWebBrowser::HtmlElement2() {
    // Checked first because EvalJS would make the view, or raise in a build without the engine.
    if (!HandleAllocated()) return std::nullopt;
    const std::string tag = EvalJS("document.body ? document.body.tagName : ''");
    if (tag.empty()) return std::nullopt;
    return TvqeHtmlElement(this, -1, EvalJS("document.body.id"), tag);
}

void TvqeCustomWebBrowser::SetConsole(bool Value) {
    if (Value == FConsole) return;
    FConsole = Value;
    // The page's messages reach the receiver only while the console is on:
    // attaching makes it.
    if (FConsole) ConsoleHandler();
}

// Switching the console off keeps the receiver. TvqePage tests Console() before each message;
// nothing here does.
TConsoleHandler& TvqeCustomWebBrowser::ConsoleHandler() {
    if (!FConsoleHandler) FConsoleHandler = std::make_unique<TConsoleHandler>(this);
    return *FConsoleHandler;
}

void TvqeCustomWebBrowser::ConsoleMessage(const TvqeConsoleMessage& vMessage) {
    DoConsoleMessage(vMessage);
    if (OnConsoleMessage) OnConsoleMessage(this, vMessage);
}

// ---- The scheme's files ----

std::string TIeEmbeddedProtocol::ResolveFile(const std::string& vRoot, const std::string& vURL) {
    std::string rest = vURL;
    const std::size_t colon = rest.find(':');
    // A colon ends a scheme only when it comes before the first "/": "vqe:a.png" becomes "a.png",
    // while "img/a:b.png" stays whole.
    if (colon != std::string::npos && rest.find('/') > colon) rest.erase(0, colon + 1);
    // Cut before decoding, so a "%3F" in a file name stays part of the name. The min turns "not
    // found" into the text's end, since erase throws for a position beyond it.
    rest.erase(std::min(rest.find_first_of("?#"), rest.size()));
    // Decoded before the checks below, so that "%2e%2e" is seen as ".." and "%5C" as a separator.
    rest = QUrl::fromPercentEncoding(QByteArray::fromStdString(rest)).toStdString();
    std::replace(rest.begin(), rest.end(), '\\', '/');
    rest.erase(0, std::min(rest.find_first_not_of('/'), rest.size()));
    if (rest.empty()) Refuse(rest, "no file named");
    if (rest.find('\0') != std::string::npos) Refuse(rest, "the name holds a null character");
    const fs::path relative(rest);
    if (relative.is_absolute() || relative.has_root_name()) Refuse(rest, "the name leaves the served folder");
    // Whole parts are compared: "a..b" passes, while "a/../b" is refused although it stays inside.
    for (const fs::path& part : relative)
        if (part == "..") Refuse(rest, "the name leaves the served folder");

    std::error_code error;
    // The root is resolved too; otherwise a root reached through a link would not match its own
    // resolved files.
    const fs::path root = fs::canonical(fs::path(vRoot), error);
    if (error) Refuse(rest, "the served folder is missing");
    const fs::path file = fs::canonical(root / relative, error);
    if (error) Refuse(rest, "no such file");
    // A symbolic link may lead out of the root: compare the resolved paths.
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    // The comparison goes part by part, not by characters: with the root "/srv/www", the file
    // "/srv/www2/a" differs at the third part and is refused.
    if (rootEnd != root.end()) Refuse(rest, "the name leaves the served folder");
    // This also refuses folders, the root itself (".") included.
    if (!fs::is_regular_file(file, error)) Refuse(rest, "not a file");
    return file.string();
}

vqeWebBrowser::HRESULT TIeEmbeddedProtocol::Start(const std::string& vURL, const TSink* vSink) {
    if (vURL.empty() || !vSink) return vqeWebBrowser::E_INVALIDARG;
    // The sink is kept by pointer, not copied, so it must stay alive while this object holds it.
    FSink = vSink;
    FData.clear();
    FPosition = 0;
    try {
        const std::string file = ResolveFile(FRoot, vURL);
        std::ifstream in(file, std::ios::binary);
        if (!in) throw Exception("Cannot open file \"" + file + "\"");
        FData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) throw Exception("Cannot read file \"" + file + "\"");
        // The type its name tells; a name that tells none is served as a picture.
        const QMimeType type =
            QMimeDatabase().mimeTypeForFile(QString::fromStdString(file), QMimeDatabase::MatchExtension);
        // "a.html" gives "text/html"; a name without an extension, such as "scan", gets the
        // default.
        FMimeType = type.isDefault() ? std::string(vqeWebBrowser::DefaultMimeType) : type.name().toStdString();
        if (FSink->MimeType) FSink->MimeType(FMimeType);
    } catch (const std::exception& e) {
        prmClasses::DebugWriteln(e.what());
        // With the data gone, Size is 0 and Read ends at once. The sink's Result is not called;
        // only the return code tells of the failure.
        FData.clear();
        return vqeWebBrowser::INET_E_DOWNLOAD_FAILURE;
    }
    if (FSink->Data) FSink->Data(0, FData.size());
    if (FSink->Result) FSink->Result(vqeWebBrowser::S_OK, 200);
    return vqeWebBrowser::S_OK;
}

vqeWebBrowser::HRESULT TIeEmbeddedProtocol::Read(void* vBuffer, std::uint32_t vSize, std::uint32_t& vRead) {
    vRead = 0;
    if (FPosition >= FData.size()) return vqeWebBrowser::S_FALSE;
    // Compared as size_t, so data beyond 4 GB is not cut short by the narrowing. Ten bytes read
    // with vSize 4 come as 4, 4 and 2, then S_FALSE. A vSize of 0 gives S_OK without advancing.
    vRead = std::uint32_t(std::min<std::size_t>(vSize, FData.size() - FPosition));
    std::memcpy(vBuffer, FData.data() + FPosition, vRead);
    FPosition += vRead;
    return vqeWebBrowser::S_OK;
}

vqeWebBrowser::HRESULT TIeEmbeddedProtocol::Terminate() {
    // Data and position stay, so Read still works until the next Start.
    FSink = nullptr;
    return vqeWebBrowser::S_OK;
}
