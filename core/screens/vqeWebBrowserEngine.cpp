// The embedded browser's engine: Qt WebEngine when the build found it
// (KV_HAVE_WEBENGINE), else a control that says the browser is not there.
//
// HTML from memory goes through the private scheme "vqe-html": the control
// keeps the bytes and navigates to "vqe-html:<control>/<load>", whose handler
// serves them as "text/html;charset=utf-8" (a data address would cap the page
// at 2 MB).
//
// A page of the control's own (HTML from memory, "about:blank" with what was
// appended to it) is held in: unless the control allows remote content, the
// page's own navigations are refused (acceptNavigationRequest) and its
// requests for anything but the schemes served here, "data:" and "blob:"
// are blocked before they leave (the page's request interceptor).
#include "core/screens/vqeWebBrowser.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlExceptions.h"

#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace {

// A centred line in place of the page, in the control's layout.
QLabel* AddBrowserNotice(QWidget* vWidget, std::string_view vText) {
    auto* label = new QLabel(QString::fromUtf8(vText.data(), qsizetype(vText.size())), vWidget);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    vWidget->layout()->addWidget(label);
    return label;
}

} // namespace

#if KV_HAVE_WEBENGINE
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>

#include <unistd.h>

namespace {

constexpr const char* sHtmlScheme = "vqe-html";

// Waits, letting the application run its events, until vDone holds or
// vTimeout milliseconds have passed; answers vDone.
bool WaitFor(const std::function<bool()>& vDone, std::int32_t vTimeout) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (vDone()) return true;
        if (timer.elapsed() >= vTimeout) return false;
        QThread::msleep(5);
    }
}

bool ValidSchemeName(const std::string& vScheme) {
    if (vScheme.empty() || !(vScheme[0] >= 'a' && vScheme[0] <= 'z')) return false;
    for (const char c : vScheme)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return false;
    return true;
}

QWebEngineUrlScheme MakeScheme(const std::string& vName) {
    QWebEngineUrlScheme scheme(QByteArray::fromStdString(vName));
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    return scheme;
}

// Whether a page held in may load from the address: the schemes served by
// this library and the program (declared schemes), and what a page makes
// of its own data.
bool InnerAddress(const QUrl& vURL) {
    const QString scheme = vURL.scheme().toLower();
    if (scheme == "data" || scheme == "blob" || scheme == "about") return true;
    return !QWebEngineUrlScheme::schemeByName(scheme.toLatin1()).name().isEmpty();
}

// Whether the address is a page of the control's own.
bool OwnPageAddress(const QUrl& vURL) {
    const QString scheme = vURL.scheme().toLower();
    return scheme == sHtmlScheme || scheme == "about";
}

} // namespace

// What the page and its interceptor know of the control: whether the page
// the control last navigated to is its own, and whether it may reach out.
struct TvqePageGuard {
    TvqeCustomWebBrowser* Browser = nullptr;
    bool OwnPage = true;

    bool HoldsIn() const { return !Browser->AllowRemoteContent(); }
    void Refused(const char* vWhat, const QUrl& vURL) const {
        prmClasses::LogWriteln("The browser refused %s \"%s\" of a page loaded from memory",
                               {std::string(vWhat), vURL.toString().toStdString()});
    }
};

// Blocks the requests of a page held in that go beyond it.
class TvqePageInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    TvqePageInterceptor(const TvqePageGuard* vGuard, QObject* vParent)
        : QWebEngineUrlRequestInterceptor(vParent), FGuard(vGuard) {}

    void interceptRequest(QWebEngineUrlRequestInfo& Info) override {
        // The main frame's navigations are the page's to accept or refuse.
        if (Info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) return;
        if (!FGuard->HoldsIn() || InnerAddress(Info.requestUrl())) return;
        // The control's own page, also while it is being left for another.
        if (!FGuard->OwnPage && !OwnPageAddress(Info.firstPartyUrl())) return;
        Info.block(true);
        FGuard->Refused("the request for", Info.requestUrl());
    }

private:
    const TvqePageGuard* FGuard;
};

namespace {

// The texts the controls handed to the engine, by control.
std::map<std::uint64_t, QByteArray>& LoadedTexts() {
    static std::map<std::uint64_t, QByteArray> texts;
    return texts;
}

class THtmlSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    void requestStarted(QWebEngineUrlRequestJob* Job) override {
        // "vqe-html:<control>/<load>"
        const QString path = Job->requestUrl().path();
        const std::uint64_t control = path.section('/', 0, 0).toULongLong();
        const auto found = LoadedTexts().find(control);
        // Only the control navigates there, never a page's content.
        if (found == LoadedTexts().end() || !Job->initiator().isEmpty()) {
            Job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer(Job);
        buffer->setData(found->second);
        buffer->open(QIODevice::ReadOnly);
        Job->reply("text/html;charset=utf-8", buffer);
    }
};

// Installs the handler of the memory scheme on the default profile, once.
void EnsureHtmlScheme() {
    static QPointer<THtmlSchemeHandler> handler;
    if (handler) return;
    handler = new THtmlSchemeHandler;
    handler->setParent(QCoreApplication::instance());
    QWebEngineProfile::defaultProfile()->installUrlSchemeHandler(sHtmlScheme, handler);
}

// The library's schemes are declared when it loads, before any application
// object: the engine reads them when it starts.
const bool sSchemesDeclared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QWebEngineUrlScheme::registerScheme(MakeScheme(sHtmlScheme));
    QWebEngineUrlScheme::registerScheme(MakeScheme(std::string(vqeWebBrowser::FileScheme)));
    return true;
}();

} // namespace

namespace vqeWebBrowser {

// Chromium starts no sandboxed process for root and ends the whole program
// instead; for root the engine runs only where its sandbox was turned off.
static bool SandboxRefusesTheUser() {
    if (geteuid() != 0) return false;
    const char* disabled = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (disabled != nullptr && *disabled != '\0' && std::string_view(disabled) != "0") return false;
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    return flags == nullptr || std::string_view(flags).find("--no-sandbox") == std::string_view::npos;
}

bool Available() {
    return !SandboxRefusesTheUser();
}

bool DeclareScheme(const std::string& vScheme) {
    if (QCoreApplication::instance() || !ValidSchemeName(vScheme) || vScheme == sHtmlScheme) return false;
    if (!QWebEngineUrlScheme::schemeByName(QByteArray::fromStdString(vScheme)).name().isEmpty()) return true;
    QWebEngineUrlScheme::registerScheme(MakeScheme(vScheme));
    return true;
}

std::string GetVersion() {
    return qWebEngineChromiumVersion();
}

} // namespace vqeWebBrowser

// The page: its console messages go to the control's receiver while the
// console is on.
class TvqePage : public QWebEnginePage {
public:
    TvqePage(TvqeCustomWebBrowser* vBrowser, const TvqePageGuard* vGuard, QObject* vParent)
        : QWebEnginePage(vParent), FBrowser(vBrowser), FGuard(vGuard) {
        setUrlRequestInterceptor(new TvqePageInterceptor(vGuard, this));
    }

protected:
    // Only the control navigates a page held in: its loads are the typed
    // ones, which no page's content can start.
    bool acceptNavigationRequest(const QUrl& vURL, NavigationType Type, bool IsMainFrame) override {
        if (IsMainFrame && Type == NavigationTypeTyped) return true;
        if (!FGuard->OwnPage || !FGuard->HoldsIn()) return true;
        if (!IsMainFrame && InnerAddress(vURL)) return true;
        FGuard->Refused("the navigation to", vURL);
        return false;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel Level, const QString& Message, int LineNumber,
                                  const QString& SourceID) override {
        if (!FBrowser->Console()) return;
        TConsoleHandler& handler = FBrowser->ConsoleHandler();
        const std::int32_t level = std::int32_t(Level);
        if (SourceID.isEmpty())
            handler.Write({}, level, 0, Message.toStdString());
        else if (LineNumber <= 0)
            handler.WriteWithUrl({}, level, 0, Message.toStdString(), SourceID.toStdString());
        else
            handler.WriteWithUrlAndLine({}, level, 0, Message.toStdString(), SourceID.toStdString(),
                                        std::uint32_t(LineNumber));
    }

private:
    TvqeCustomWebBrowser* FBrowser;
    const TvqePageGuard* FGuard;
};

struct TvqeCustomWebBrowser::TEngine : public QObject {
    explicit TEngine(TvqeCustomWebBrowser* vBrowser) : Browser(vBrowser) {
        static std::uint64_t serial = 0;
        Serial = ++serial;
        Guard.Browser = vBrowser;
    }
    ~TEngine() override { LoadedTexts().erase(Serial); }

    // Makes the view on the first show of the control; keeps it the
    // control's size.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Show && !View) Browser->CreateWnd();
        return QObject::eventFilter(Watched, Event);
    }

    void Navigate(const QUrl& vURL) {
        Guard.OwnPage = OwnPageAddress(vURL);
        Loading = true;
        View->page()->load(vURL);
    }

    TvqeCustomWebBrowser* Browser;
    std::uint64_t Serial = 0;
    TvqePageGuard Guard;
    QPointer<QWebEngineView> View;
    QPointer<QLabel> Refusal;
    bool Loading = false;
};

TvqeCustomWebBrowser::TvqeCustomWebBrowser() : FEngine(std::make_unique<TEngine>(this)) {
    auto* layout = new QVBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    Widget()->installEventFilter(FEngine.get());
}

TvqeCustomWebBrowser::~TvqeCustomWebBrowser() {
    MarkDestroying();
    if (Widget()) Widget()->removeEventFilter(FEngine.get());
    // The view goes with the widget; the page is the view's child.
    if (FEngine->View) delete FEngine->View.data();
}

void TvqeCustomWebBrowser::CreateWnd() {
    if (FEngine->View || !Widget()) return;
    if (!vqeWebBrowser::Available()) {
        if (!FEngine->Refusal) FEngine->Refusal = AddBrowserNotice(Widget(), prmLangs::_(vqeWebBrowser::SandboxRefusedText));
        return;
    }
    EnsureHtmlScheme();
    auto* view = new QWebEngineView(Widget());
    auto* page = new TvqePage(this, &FEngine->Guard, view);
    view->setPage(page);
    QObject::connect(page, &QWebEnginePage::loadStarted, FEngine.get(),
                     [engine = FEngine.get()] { engine->Loading = true; });
    QObject::connect(page, &QWebEnginePage::loadFinished, FEngine.get(),
                     [engine = FEngine.get()](bool) { engine->Loading = false; });
    Widget()->layout()->addWidget(view);
    FEngine->View = view;
    FEngine->Navigate(QUrl("about:blank"));
    if (!FHtml.empty()) QueueLoad();
}

bool TvqeCustomWebBrowser::HandleAllocated() const {
    return FEngine->View;
}

void TvqeCustomWebBrowser::HandleNeeded() {
    if (!HandleAllocated()) CreateWnd();
}

void TvqeCustomWebBrowser::QueueLoad() {
    QTimer::singleShot(0, FEngine.get(), [this] { LoadPendingHtml(); });
}

TvqeCustomWebBrowser::TEngine& TvqeCustomWebBrowser::Engine() {
    HandleNeeded();
    if (!FEngine->View) throw Exception("Cannot show a page: the browser control has no window");
    return *FEngine;
}

void TvqeCustomWebBrowser::LoadPendingHtml() {
    if (FHtml.empty() || !HandleAllocated()) return;
    // Taken first: a text handed in while this one loads queues its own load.
    std::string html = std::move(FHtml);
    FHtml.clear();
    // Loaded as it is: UTF-8 without a byte-order mark.
    LoadedTexts()[FEngine->Serial] = QByteArray::fromStdString(html);
    FLoadedHtml = std::move(html);
    ++FLoadCount;
    FEngine->Navigate(QUrl(QString("%1:%2/%3").arg(sHtmlScheme).arg(FEngine->Serial).arg(FLoadCount)));
    if (!WaitComplete())
        prmClasses::LogWriteln("The browser's page did not finish loading within %d ms", {FWaitTimeout});
}

bool TvqeCustomWebBrowser::Busy() const {
    return FEngine->View && FEngine->Loading;
}

bool TvqeCustomWebBrowser::WaitComplete() {
    if (!FEngine->View) return true;
    QPointer<QWebEngineView> view = FEngine->View;
    TEngine* engine = FEngine.get();
    return WaitFor([&] { return !view || !engine->Loading; }, FWaitTimeout);
}

void TvqeCustomWebBrowser::GoAddress(const std::string& vURL) {
    if (!FAllowScriptAndFileURLs && vqeWebBrowser::ScriptOrFileAddress(vURL))
        throw Exception("Cannot open \"" + vURL + "\": the browser does not open script or file addresses");
    TEngine& engine = Engine();
    engine.Navigate(QUrl(QString::fromStdString(vURL)));
    if (!WaitComplete())
        throw Exception("Cannot load \"" + vURL + "\": no answer within " + std::to_string(FWaitTimeout) + " ms");
    // No history entry.
    engine.View->page()->history()->clear();
}

std::string TvqeCustomWebBrowser::URL() const {
    return FEngine->View ? FEngine->View->page()->url().toString().toStdString() : std::string();
}

std::string TvqeCustomWebBrowser::EvalJS(const std::string& vScript) {
    TEngine& engine = Engine();
    if (!WaitComplete()) throw Exception("Cannot run the script: the page is still loading");
    struct TAnswer {
        bool Done = false;
        QVariant Value;
    };
    auto answer = std::make_shared<TAnswer>();
    engine.View->page()->runJavaScript(QString::fromStdString(vScript), [answer](const QVariant& Value) {
        answer->Value = Value;
        answer->Done = true;
    });
    if (!WaitFor([&] { return answer->Done; }, FWaitTimeout))
        throw Exception("Cannot run the script: the page did not answer within " + std::to_string(FWaitTimeout) +
                        " ms");
    const QVariant& value = answer->Value;
    if (!value.isValid() || value.isNull()) return {};
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? "true" : "false";
    return value.toString().toStdString();
}

void TvqeCustomWebBrowser::ExecJS(const std::string& vScript) {
    (void)EvalJS(vScript + "\n;undefined");
}

// ---- Serving files through a scheme ----

struct TIeEmbeddedProtocolRegistration::THandler : public QWebEngineUrlSchemeHandler {
    explicit THandler(const TIeEmbeddedProtocolFactory& vFactory) : Factory(vFactory) {}

    void requestStarted(QWebEngineUrlRequestJob* Job) override {
        std::unique_ptr<TIeEmbeddedProtocol> protocol = Factory.CreateInstance();
        TIeEmbeddedProtocol::TSink sink;
        const std::string url = Job->requestUrl().toString(QUrl::FullyEncoded).toStdString();
        if (protocol->Start(url, &sink) != vqeWebBrowser::S_OK) {
            Job->fail(QWebEngineUrlRequestJob::RequestFailed);
            return;
        }
        QByteArray data;
        data.resize(qsizetype(protocol->Size()));
        std::uint32_t read = 0;
        qsizetype at = 0;
        while (at < data.size() &&
               protocol->Read(data.data() + at, std::uint32_t(data.size() - at), read) == vqeWebBrowser::S_OK)
            at += read;
        (void)protocol->Terminate();
        auto* buffer = new QBuffer(Job);
        buffer->setData(data);
        buffer->open(QIODevice::ReadOnly);
        Job->reply(QByteArray::fromStdString(protocol->MimeType()), buffer);
    }

    const TIeEmbeddedProtocolFactory& Factory;
};

TIeEmbeddedProtocolRegistration::TIeEmbeddedProtocolRegistration(const std::string& vProtocol, const std::string& vRoot)
    : FProtocol(vProtocol) {
    if (!QCoreApplication::instance()) return; // E_NOINTERFACE: no engine to serve in
    std::error_code error;
    if (!ValidSchemeName(vProtocol) || vProtocol == sHtmlScheme ||
        QWebEngineUrlScheme::schemeByName(QByteArray::fromStdString(vProtocol)).name().isEmpty() ||
        !std::filesystem::is_directory(vRoot, error)) {
        FRegStatus = vqeWebBrowser::E_INVALIDARG;
        return;
    }
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    if (profile->urlSchemeHandler(QByteArray::fromStdString(vProtocol))) {
        FRegStatus = vqeWebBrowser::E_FAIL; // another registration serves it
        return;
    }
    FFactory = std::make_unique<TIeEmbeddedProtocolFactory>(vRoot);
    FHandler = std::make_unique<THandler>(*FFactory);
    profile->installUrlSchemeHandler(QByteArray::fromStdString(vProtocol), FHandler.get());
    FRegStatus = vqeWebBrowser::S_OK;
}

TIeEmbeddedProtocolRegistration::~TIeEmbeddedProtocolRegistration() {
    if (FRegStatus == vqeWebBrowser::S_OK && QCoreApplication::instance())
        QWebEngineProfile::defaultProfile()->removeUrlSchemeHandler(FHandler.get());
    FHandler.reset();
    FFactory.reset();
}

#else // no engine in this build

namespace vqeWebBrowser {

bool Available() {
    return false;
}
bool DeclareScheme(const std::string&) {
    return false;
}
std::string GetVersion() {
    return {};
}

} // namespace vqeWebBrowser

struct TvqeCustomWebBrowser::TEngine {};

TvqeCustomWebBrowser::TvqeCustomWebBrowser() {
    auto* layout = new QVBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    (void)AddBrowserNotice(Widget(), vqeWebBrowser::UnavailableText);
}

TvqeCustomWebBrowser::~TvqeCustomWebBrowser() {
    MarkDestroying();
}

void TvqeCustomWebBrowser::CreateWnd() {}
bool TvqeCustomWebBrowser::HandleAllocated() const {
    return false;
}
void TvqeCustomWebBrowser::HandleNeeded() {}
void TvqeCustomWebBrowser::QueueLoad() {}
void TvqeCustomWebBrowser::LoadPendingHtml() {}
bool TvqeCustomWebBrowser::Busy() const {
    return false;
}
bool TvqeCustomWebBrowser::WaitComplete() {
    return true;
}

TvqeCustomWebBrowser::TEngine& TvqeCustomWebBrowser::Engine() {
    throw Exception(std::string(vqeWebBrowser::UnavailableText));
}

void TvqeCustomWebBrowser::GoAddress(const std::string&) {
    (void)Engine();
}
std::string TvqeCustomWebBrowser::URL() const {
    return {};
}
std::string TvqeCustomWebBrowser::EvalJS(const std::string&) {
    (void)Engine();
    return {};
}
void TvqeCustomWebBrowser::ExecJS(const std::string&) {
    (void)Engine();
}

struct TIeEmbeddedProtocolRegistration::THandler {};

TIeEmbeddedProtocolRegistration::TIeEmbeddedProtocolRegistration(const std::string& vProtocol, const std::string&)
    : FProtocol(vProtocol) {} // E_NOINTERFACE: no engine to serve in

TIeEmbeddedProtocolRegistration::~TIeEmbeddedProtocolRegistration() = default;

#endif
