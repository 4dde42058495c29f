// The embedded browser on a real engine: HTML from memory before and after
// the view exists, the bytes the page gets, elements by id, console messages,
// the bounded wait, the data-aware variant, and the file scheme confined to
// its folder. The engine needs a display: ctest runs this program under
// xvfb-run; without a display (or without the engine in the build) the tests
// of a page are skipped and the rest run.
#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeWebBrowser.h"

#include "framework/objects/prmClasses.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// The engine, the font library and the desktop bus keep caches and
// connections until the process ends, which the leak checker would report.
extern "C" const char* __lsan_default_suppressions() {
    // The sanitizer's runtime calls this function itself. Every line is one pattern matched
    // against the allocation stack of a leak, so a leak that passes through one of these three
    // libraries is not reported, while others still are.
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libQt6WebEngineCore.so\n";
}

// The engine's network service runs in this process and frees some of its
// objects through a base of another size (Chromium's own code, not built with
// the sanitizer's checks in mind); that one check is off for this program.
extern "C" const char* __asan_default_options() {
    // These are defaults: the ASAN_OPTIONS variable is read later and can still override them.
    return "new_delete_type_mismatch=0";
}

// Declared weak: present only in a sanitized build.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {

// The leak check runs once the tests are done, while the engine's threads
// wait idle; at the process's end they are being torn down, and the checker,
// which stops every thread, can trip over one that goes away under it.
class TLeakCheckFirst : public ::testing::Environment {
public:
    void TearDown() override {
        if (!__lsan_do_leak_check) return;
        QElapsedTimer timer;
        timer.start();
        // Runs events for 300 ms so that deletions and replies still queued by the last test are
        // dealt with before memory is examined.
        while (timer.elapsed() < 300) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        // If it finds a leak, this call ends the process with an error. Once it has run, the
        // sanitizer skips its usual check at exit.
        __lsan_do_leak_check(); // and none at the end
    }
};
::testing::Environment* const sLeakCheck = ::testing::AddGlobalTestEnvironment(new TLeakCheckFirst);

// Before the application exists: the engine's processes run without the
// kernel sandbox (the tests may run as root, which it refuses) and on the X
// display xvfb-run gives. The renderer is the engine's own unsanitized
// process; only this one is sanitized.
const bool sEnvironment = [] {
    // The last argument of setenv decides who wins: 1 replaces a value already set, 0 keeps it.
    // The sandbox switch and the platform are therefore forced, while the engine flags and the bus
    // address can be given from outside.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
    if (std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Without a session bus the desktop bus library would fork a launcher from
    // this many-threaded process (and the child can hang on a lock another
    // thread held); a bus address that cannot connect makes it give up.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kv-no-session-bus", 0);
    (void)vqeWebBrowser::DeclareScheme("vqx");
    // The value itself carries nothing; initializing this constant is what runs the lambda before
    // main, and so before a test can create the application.
    return true;
}();

// Long Arabic text that is compared for equality throughout, so a wrong encoding or a cut anywhere
// on the way to the page and back shows up.
const std::string sArabic = "مرحبا بكم في شركة الأمل للتجارة العامة والمقاولات المحدودة";

bool HasPage() {
    return vqeWebBrowser::Available() && std::getenv("DISPLAY");
}

// GTEST_SKIP returns from the function it stands in, so the macro belongs directly in a test body,
// ahead of anything that needs a page; inside a helper it would leave just the helper.
#define KV_REQUIRE_PAGE()                                                                                              \
    if (!HasPage()) GTEST_SKIP() << "no display or no engine in this build"

// Runs the application's events until vDone or 20 s.
bool Until(const std::function<bool()>& vDone) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tried before the first event is run, so one that already holds returns at
    // once. It is called again about every 5 ms and must bear repeating. The 20 s are checked
    // between calls, so a condition that blocks is not cut short.
    while (!vDone()) {
        if (timer.elapsed() > 20000) return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// Ends every pending line with a newline, which lets the console test compare the tail of the text
// with exactly one whole line.
std::string PendingLog() {
    std::string text;
    for (const std::string& line : prmClasses::Log()->PendingLines())
        text += line + "\n";
    return text;
}

// Reads the text into the data-aware browser as its column's value.
void ReadText(TvqeDBWebBrowser& vBrowser, const std::string& vText) {
    // ReadText and Written call ReadData and WriteData directly with a field and a parameter made
    // on the spot, so the data-aware tests need no database.
    TkvcVariantField field(nullptr);
    field.SetAsString(vText);
    vBrowser.ReadData(5, nullptr, &field);
}

// What the data-aware browser writes into its column.
std::string Written(TvqeDBWebBrowser& vBrowser) {
    TkvcVariantParam param;
    vBrowser.WriteData(5, nullptr, &param, nullptr);
    return param.GetAsString();
}

// Binary mode writes the bytes unchanged, and the stream closes on return, so the file is complete
// when the caller goes on to use it.
void WriteFile(const fs::path& vPath, const std::string& vData) {
    std::ofstream out(vPath, std::ios::binary);
    out << vData;
}

class TWebBrowserTest : public ::testing::Test {
protected:
    // Widgets cannot be made without an application object, so it is ensured before any test body
    // runs.
    void SetUp() override { tkForms::EnsureApplication(); }
    kvtest::TempDir Dir;

    // A shown browser with its page loaded.
    std::unique_ptr<TvqeWebBrowser> Shown(Integer vWidth = 480, Integer vHeight = 240) {
        auto browser = std::make_unique<TvqeWebBrowser>();
        browser->SetBounds(0, 0, vWidth, vHeight);
        // Showing the widget is what creates the engine's view, so the two checks must follow it.
        // They are EXPECTs because an ASSERT cannot be used in a function that returns a value.
        browser->Widget()->show();
        EXPECT_TRUE(browser->HandleAllocated());
        EXPECT_TRUE(browser->WaitComplete());
        return browser;
    }
    // Loads the text and waits until the page shows it.
    static void Load(TvqeCustomWebBrowser& vBrowser, const std::string& vHtml) {
        // The count is taken before the text is handed over, so the load cannot slip in unnoticed.
        // Waiting for the count to rise comes before WaitComplete, which might otherwise be
        // satisfied by the page that was there before. A failed assertion leaves Load, not the
        // calling test.
        const std::int32_t count = vBrowser.LoadCount();
        vBrowser.LoadHTML(vHtml);
        ASSERT_TRUE(Until([&] { return vBrowser.LoadCount() > count; }));
        ASSERT_TRUE(vBrowser.WaitComplete());
    }
};

} // namespace

// ---- HTML from memory ----

TEST_F(TWebBrowserTest, TextGivenBeforeTheViewLoadsOnceItExistsAndTheLastTextWins) {
    KV_REQUIRE_PAGE();
    TvqeWebBrowser browser;
    browser.SetBounds(0, 0, 400, 200);
    browser.LoadHTML("<p id=\"t\">first</p>");
    browser.LoadHTML("<p id=\"t\">" + sArabic + "</p>");
    EXPECT_FALSE(browser.HandleAllocated());
    // The second text has replaced the first one; they are not queued behind each other.
    EXPECT_EQ(browser.PendingHtml(), "<p id=\"t\">" + sArabic + "</p>");
    QCoreApplication::processEvents();
    EXPECT_EQ(browser.LoadCount(), 0) << "nothing loads without a view";

    browser.Widget()->show(); // makes the view
    ASSERT_TRUE(browser.HandleAllocated());
    // Two texts were given but one load is expected, because the view takes just the text still
    // pending when it is created.
    ASSERT_TRUE(Until([&] { return browser.LoadCount() == 1; }));
    ASSERT_TRUE(browser.WaitComplete());
    EXPECT_EQ(browser.EvalJS("document.body.textContent"), sArabic);
    EXPECT_EQ(browser.PendingHtml(), "");
    // Another round of events gives a late second load the chance to appear before the count is
    // checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(browser.LoadCount(), 1) << "the first text is never loaded";

    // With the view, each text loads; an empty one loads nothing.
    Load(browser, "<p>second</p>");
    EXPECT_EQ(browser.EvalJS("document.body.textContent"), "second");
    browser.LoadHTML("");
    QCoreApplication::processEvents();
    // One load at creation and one for "second" make 2; the empty text adds nothing.
    EXPECT_EQ(browser.LoadCount(), 2);
}

TEST_F(TWebBrowserTest, ThePageGetsTheTextAsUtf8WithoutAByteOrderMark) {
    KV_REQUIRE_PAGE();
    auto browser = Shown();
    // The markup names no character set, so the UTF-8 the page reports further down must come from
    // how the bytes are handed over. Arabic letters, the euro sign and an escaped ampersand would
    // each come out wrong under another reading.
    const std::string html = "<html><body dir=\"rtl\"><h1>" + sArabic + "</h1><p>1,234.5678 &amp; €</p></body></html>";
    Load(*browser, html);
    EXPECT_EQ(browser->LoadedHtml(), html) << "the bytes handed over are the text's UTF-8 as it is";
    // These three bytes are the UTF-8 byte order mark.
    EXPECT_NE(browser->LoadedHtml().substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(browser->EvalJS("document.characterSet"), "UTF-8");
    EXPECT_EQ(browser->EvalJS("document.querySelector('h1').textContent"), sArabic);
    EXPECT_EQ(browser->EvalJS("document.querySelector('p').textContent"), "1,234.5678 & €");
}

TEST_F(TWebBrowserTest, AppendAddsToTheEndOfTheBody) {
    KV_REQUIRE_PAGE();
    auto browser = Shown();
    Load(*browser, "<p>one</p>");
    // The text holds double quotes, single quotes and a backslash, which would end or change a
    // script string if the HTML were placed in one without escaping.
    browser->Append("<p id=\"two\">\"two\" \\ 'two'</p>");
    EXPECT_EQ(browser->EvalJS("document.body.lastElementChild.id"), "two");
    EXPECT_EQ(browser->EvalJS("document.body.lastElementChild.textContent"), "\"two\" \\ 'two'");
}

// ---- Elements ----

TEST_F(TWebBrowserTest, GetElementByIdIgnoresLetterCaseAndTakesTheFirstInDocumentOrder) {
    KV_REQUIRE_PAGE();
    auto browser = Shown();
    // Two ids differ in letter case alone, one id is Arabic, and the last element has none, so
    // that a search for an empty id has something it could wrongly match.
    Load(*browser, "<div id=\"Main\"><span id=\"TOTAL\">1</span><span id=\"total\">2</span></div>"
                   "<b id=\"اسم\">x</b><i>no id</i>");
    struct TCase {
        std::string Id;
        bool Found;
        std::string FoundId, Tag, Inner;
    };
    // "total" is the exact id of the second span, yet the first span, "TOTAL", is expected:
    // document order counts for more than an exact match. The id reported back is the page's own
    // spelling, not the one asked for.
    const TCase cases[] = {
        {"main", true, "Main", "DIV", "<span id=\"TOTAL\">1</span><span id=\"total\">2</span>"},
        {"Total", true, "TOTAL", "SPAN", "1"},
        {"total", true, "TOTAL", "SPAN", "1"},
        {"اسم", true, "اسم", "B", "x"},
        {"missing", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        const std::optional<TvqeHtmlElement> element = browser->GetElementById(c.Id);
        ASSERT_EQ(element.has_value(), c.Found);
        if (!element) continue;
        EXPECT_EQ(element->Id(), c.FoundId);
        EXPECT_EQ(element->TagName(), c.Tag);
        EXPECT_EQ(element->InnerHTML(), c.Inner);
    }
    // The change is made through one element object and read through another, found anew with
    // different letter case, which shows that it reached the page itself.
    browser->GetElementById("TOTAL")->SetInnerHTML("٣");
    EXPECT_EQ(browser->GetElementById("total")->OuterHTML(), "<span id=\"TOTAL\">٣</span>");
    EXPECT_EQ(browser->HtmlElement2()->TagName(), "BODY");
}

// ---- Versions ----

TEST(vqeWebBrowser, TheEmulationLevelFollowsTheMajorVersion) {
    // Between 7 and 11 the level is the major version times 1000, so 9 gives 9000. Lower numbers,
    // 0 and -1 included, are raised to 7000, and higher ones such as 108 are held at 11000.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 7000}, {-1, 7000},  {7, 7000},   {8, 8000},
                                                           {9, 9000}, {10, 10000}, {11, 11000}, {108, 11000}};
    for (const auto& [major, level] : cases)
        EXPECT_EQ(vqeWebBrowser::GetEmuVersion(major), level) << major;
    const std::string version = vqeWebBrowser::GetVersion();
    // Returns instead of skipping, so that in a build without the engine the table above still
    // counts as a test that ran.
    if (!vqeWebBrowser::Available()) return;
    ASSERT_NE(version.find('.'), std::string::npos) << version;
    // The major version must be the number before the first dot: a version starting with "108."
    // has to give 108.
    EXPECT_EQ(vqeWebBrowser::GetMajorVersion(), std::stoi(version.substr(0, version.find('.'))));
}

// ---- Console ----

TEST(TConsoleHandler, EachEntryPointLogsOneLineWithTheLevelsName) {
    struct TCase {
        int Entry;
        std::int32_t Level;
        std::string Line;
    };
    // Entry picks the handler's method in the switch below. Entry 0 writes "NAME: code", the
    // others "NAMECode", adding address, line and column as they receive them. Level 3 has no
    // name, so its line starts at the colon or at "Code"; level -1, outside the named range, is
    // treated the same way.
    const TCase cases[] = {
        {0, 0, "INFO: code 7 - نص"},
        {0, 3, ": code 7 - نص"},
        {1, 1, "WARNCode 7 - نص> at vqe:a.html"},
        {2, 2, "ERRORCode 7 - نص> at vqe:a.html> in Line 12"},
        {3, 3, "Code 7 - نص> at vqe:a.html> in Line 12, Column 4"},
        {3, -1, "Code 7 - نص> at vqe:a.html> in Line 12, Column 4"},
    };
    // This test has no fixture to make the application. The control is never shown, so the handler
    // is tested without a page.
    tkForms::EnsureApplication();
    TvqeWebBrowser browser;
    std::vector<TvqeConsoleMessage> passed;
    browser.OnConsoleMessage = [&](TvqeCustomWebBrowser* Sender, const TvqeConsoleMessage& Message) {
        EXPECT_EQ(Sender, &browser);
        passed.push_back(Message);
    };
    TConsoleHandler& handler = browser.ConsoleHandler();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        const std::string before = PendingLog();
        switch (c.Entry) {
        case 0:
            handler.Write("src", c.Level, 7, "نص");
            break;
        case 1:
            handler.WriteWithUrl("src", c.Level, 7, "نص", "vqe:a.html");
            break;
        case 2:
            handler.WriteWithUrlAndLine("src", c.Level, 7, "نص", "vqe:a.html", 12);
            break;
        default:
            handler.WriteWithUrlLineAndColumn("src", c.Level, 7, "نص", "vqe:a.html", 12, 4);
        }
        const std::string after = PendingLog();
        ASSERT_GT(after.size(), before.size());
        // Compares the last bytes of the log, one more than the expected line for its newline. For
        // ": code 7 - نص" that is 11 bytes of ASCII, 4 for the two Arabic letters and 1 newline,
        // 16 in all.
        EXPECT_EQ(after.substr(after.size() - c.Line.size() - 1), c.Line + "\n");
        ASSERT_FALSE(passed.empty());
        EXPECT_EQ(passed.back().Level, c.Level);
        EXPECT_EQ(passed.back().Source, "src");
        EXPECT_EQ(passed.back().MessageText, "نص");
    }
    // Every call passes on exactly one message, including those whose level has no name.
    EXPECT_EQ(passed.size(), std::size(cases));
    EXPECT_EQ(passed.back().Line, 12u);
    EXPECT_EQ(passed.back().Column, 4u);
}

TEST_F(TWebBrowserTest, ThePagesConsoleReachesTheControlOnlyWhileTheConsoleIsOn) {
    KV_REQUIRE_PAGE();
    auto browser = Shown();
    std::vector<TvqeConsoleMessage> seen;
    browser->OnConsoleMessage = [&](TvqeCustomWebBrowser*, const TvqeConsoleMessage& Message) {
        seen.push_back(Message);
    };
    browser->ExecJS("console.log('off')");
    QCoreApplication::processEvents();
    EXPECT_FALSE(browser->Console());
    browser->SetConsole(true);
    browser->SetConsole(true); // the same value: nothing changes
    EXPECT_TRUE(browser->Console());
    browser->ExecJS("console.warn('تحذير')");
    browser->ExecJS("console.error('bad', 2)");
    // Console messages arrive through the event loop, so the test waits for two. As the first one
    // seen is the warning, the text logged while the console was off was not delivered late
    // either.
    ASSERT_TRUE(Until([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen[0].Level, 1);
    EXPECT_EQ(seen[0].MessageText, "تحذير");
    EXPECT_EQ(seen[1].Level, 2);
    // The two arguments of console.error arrive as one text joined by a blank.
    EXPECT_EQ(seen[1].MessageText, "bad 2");
    browser->SetConsole(false);
    browser->ExecJS("console.log('off again')");
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 2u);
}

// ---- The bounded wait ----

TEST_F(TWebBrowserTest, APageThatNeverAnswersEndsTheWaitAtItsBound) {
    KV_REQUIRE_PAGE();
    // A server that takes the connection and never answers.
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    // The port is left at zero, so the system picks a free one, and getsockname reads it back.
    // Tests running side by side therefore cannot collide on a fixed port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening is enough: the system completes connections by itself while they wait to be
    // accepted. The browser thus gets connected and then waits for an answer that does not come.
    ASSERT_EQ(::listen(server, 8), 0);
    socklen_t size = sizeof address;
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    auto browser = Shown();
    // Shortened only after the first page is up, so that starting the engine is not held to 400
    // ms.
    browser->SetWaitTimeout(400);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { browser->GoAddress(url); }),
              "Cannot load \"" + url + "\": no answer within 400 ms");
    // Leaves ample room above the 400 ms for a slow machine and still catches a wait that ignores
    // its bound.
    EXPECT_LT(timer.elapsed(), 5000);
    ::close(server);
    // The usual bound is put back before the next load, which shows that the control still works
    // after a wait that ran out.
    browser->SetWaitTimeout(vqeWebBrowser::DefaultWaitTimeout);
    browser->GoAboutBlank();
    EXPECT_EQ(browser->URL(), "about:blank");
}

// ---- Pages loaded from memory are held in ----

namespace {

// A loopback HTTP server that counts what reaches it: the connections made
// to it and the requests sent on them (each answered with a small page and
// the connection closed).
class TCountingServer {
public:
    TCountingServer() {
        FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(FListener, 64) != 0 || ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("Cannot start the counting server");
        FPort = ntohs(address.sin_port);
        // The thread starts last, when the listener and the port are set, because Run reads
        // FListener without a lock.
        FThread = std::thread([this] { Run(); });
    }
    // The order is stop, join, close. Closing the listener first would take the descriptor away
    // while Run may still be polling it. Run notices the flag when its poll returns, which takes
    // at most about 50 ms.
    ~TCountingServer() {
        FStop = true;
        FThread.join();
        ::close(FListener);
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(FPort); }
    int Connections() const { return FConnections; }
    // The first lines of the requests ("GET /x HTTP/1.1").
    std::vector<std::string> Requests() const {
        // Returns a copy made under the lock, so a test can go through the lines while the server
        // thread adds more.
        std::lock_guard lock(FMutex);
        return FRequests;
    }
    // The blanks around the path make it match as a whole: "/again" is not found in "GET
    // /again-location HTTP/1.1".
    bool Saw(const std::string& vPath) const {
        for (const std::string& line : Requests())
            if (line.find(" " + vPath + " ") != std::string::npos) return true;
        return false;
    }

private:
    // An accepted connection with what it has sent so far, since a request may arrive in several
    // pieces.
    struct TClient {
        int Socket;
        std::string Received;
    };

    void Run() {
        std::vector<TClient> clients;
        while (!FStop) {
            // Rebuilt on every round: entry 0 is the listener, and entry i belongs to clients[i -
            // 1].
            std::vector<pollfd> polled{{FListener, POLLIN, 0}};
            for (const TClient& client : clients)
                polled.push_back({client.Socket, POLLIN, 0});
            // The 50 ms limit brings the loop back to FStop even when nothing happens on the
            // sockets.
            if (::poll(polled.data(), polled.size(), 50) <= 0) continue;
            if (polled[0].revents & POLLIN) {
                const int socket = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
                if (socket >= 0) {
                    // Counted on accepting, before anything is read, so a connection that never
                    // sends a readable request, such as an attempt at TLS, is noticed as well.
                    ++FConnections;
                    // The new client goes to the end and has no entry in this round's poll list,
                    // so the pairing of entries and clients still holds; it is polled from the
                    // next round on.
                    clients.push_back({socket, {}});
                }
            }
            // Runs from the last client to the first because clients are erased on the way:
            // removing one moves just those already visited. With no clients at the poll, the list
            // has one entry, i starts at 0 and the body is not entered.
            for (std::size_t i = polled.size() - 1; i >= 1; --i) {
                if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                TClient& client = clients[i - 1];
                char buffer[4096];
                const ssize_t read = ::recv(client.Socket, buffer, sizeof buffer, 0);
                if (read > 0) client.Received.append(buffer, std::size_t(read));
                // An empty line ends the headers, and the request counts as whole there; a body
                // that follows, as with the form, is not waited for.
                const bool whole = client.Received.find("\r\n\r\n") != std::string::npos;
                if (whole) {
                    {
                        std::lock_guard lock(FMutex);
                        FRequests.push_back(client.Received.substr(0, client.Received.find("\r\n")));
                    }
                    const std::string body = "<p id=\"remote\">remote</p>";
                    const std::string answer =
                        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\n\r\n" + body;
                    (void)::send(client.Socket, answer.data(), answer.size(), MSG_NOSIGNAL);
                }
                // A connection ends once it is answered, or when the other side has closed it (0)
                // or the read failed (-1). An unfinished request stays in the list for the next
                // round.
                if (whole || read <= 0) {
                    ::close(client.Socket);
                    clients.erase(clients.begin() + std::ptrdiff_t(i - 1));
                }
            }
        }
        // Connections still open when the server is stopped are closed here, by the thread that
        // owns them.
        for (const TClient& client : clients)
            ::close(client.Socket);
    }

    int FListener = -1;
    std::uint16_t FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnections{0};
    // Mutable, so that the const Requests can lock it; it guards FRequests, which both threads
    // use.
    mutable std::mutex FMutex;
    std::vector<std::string> FRequests;
    std::thread FThread;
};

// Runs the application's events for vMilliseconds.
void Settle(int vMilliseconds) {
    // Unlike Until, this waits out its whole time, because it serves checks that something does
    // not happen and there is no event to wait for.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < vMilliseconds) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

// A text shorter than the start compares as different, so an empty address gives false and no
// error.
bool StartsWith(const std::string& vText, const std::string& vStart) {
    return vText.compare(0, vStart.size(), vStart) == 0;
}

// Pages that try every way out: "{S}" stands for the server's address,
// "{P}" for its port.
struct TWayOut {
    const char* Name;
    std::string Html;
    const char* Path; // what the server sees when the way is open; "" none checked
};

std::string WithServer(std::string vText, const std::string& vBase) {
    const std::string port = vBase.substr(vBase.rfind(':') + 1);
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{S}", vBase}, {"{P}", port}})
        for (std::size_t at = vText.find(mark); at != std::string::npos; at = vText.find(mark, at + value.size()))
            vText.replace(at, mark.size(), value);
    return vText;
}

const std::vector<TWayOut>& WaysOut() {
    // Non-empty paths are all different, so the server's record tells which way was taken. The
    // delayed change of location runs after 50 ms and needs a wait longer than that to be caught.
    // Entries with an empty path take part in the blocked test only.
    static const std::vector<TWayOut> ways = {
        {"picture", "<img src=\"{S}/img\">", "/img"},
        {"refresh", "<meta http-equiv=\"refresh\" content=\"0;url={S}/refresh\">", "/refresh"},
        {"location", "<script>location = '{S}/location';</script>", "/location"},
        {"location later", "<script>setTimeout(function(){ location.href = '{S}/later'; }, 50);</script>", "/later"},
        {"fetch", "<script>fetch('{S}/fetch', {mode: 'no-cors'});</script>", "/fetch"},
        {"request", "<script>var r = new XMLHttpRequest(); r.open('GET', '{S}/xhr'); r.send();</script>", "/xhr"},
        {"frame", "<iframe src=\"{S}/frame\"></iframe>", "/frame"},
        {"style", "<link rel=\"stylesheet\" href=\"{S}/style\">", "/style"},
        {"script", "<script src=\"{S}/script\"></script>", "/script"},
        {"form",
         "<form method=\"post\" action=\"{S}/form\"><input name=\"a\" value=\"ب\"></form>"
         "<script>document.forms[0].submit();</script>",
         "/form"},
        {"link", "<a id=\"a\" href=\"{S}/link\">a</a><script>document.getElementById('a').click();</script>", "/link"},
        {"download",
         "<a id=\"a\" href=\"{S}/download\" download>a</a><script>document.getElementById('a').click();</script>", ""},
        {"beacon", "<script>navigator.sendBeacon('{S}/beacon', 'x');</script>", "/beacon"},
        {"web socket", "<script>new WebSocket('{S}/ws'.replace('http', 'ws'));</script>", "/ws"},
        {"new window", "<script>window.open('{S}/window');</script>", ""},
        {"background", "<div style=\"width:20px;height:20px;background:url('{S}/background')\"></div>", "/background"},
        {"font", "<style>@font-face{font-family:f;src:url('{S}/font')}</style><p style=\"font-family:f\">x</p>",
         "/font"},
        {"other host name", "<img src=\"http://localhost:{P}/localhost\">", ""},
        {"secure", "<img src=\"https://127.0.0.1:{P}/secure\">", ""},
        {"local file", "<img src=\"file:///etc/hostname\"><iframe src=\"file:///etc/hostname\"></iframe>", ""},
    };
    return ways;
}

} // namespace

TEST_F(TWebBrowserTest, APageFromMemoryStartsNoNavigationAndNoRequestBeyondItself) {
    KV_REQUIRE_PAGE();
    // Declared before the browser and so destroyed after it: the server outlives everything the
    // page might still send.
    TCountingServer server;
    auto browser = Shown();
    EXPECT_FALSE(browser->AllowRemoteContent());
    for (const TWayOut& way : WaysOut()) {
        SCOPED_TRACE(way.Name);
        // The page's own paragraph comes first, so its text can be read afterwards to show that
        // the page is still there and was not replaced or left empty.
        Load(*browser, WithServer("<p id=\"own\">" + sArabic + "</p>" + way.Html, server.Base()));
        // Long enough for the entry that changes its location after 50 ms.
        Settle(400);
        EXPECT_TRUE(StartsWith(browser->URL(), "vqe-html:")) << browser->URL();
        EXPECT_EQ(browser->EvalJS("document.getElementById('own').textContent"), sArabic);
    }
    // The same on a blank page with the HTML appended to it.
    browser->GoAboutBlank();
    browser->Append(
        WithServer("<img src=\"{S}/appended\"><iframe src=\"{S}/appended-frame\"></iframe>", server.Base()));
    browser->ExecJS(WithServer("location = '{S}/appended-location'", server.Base()));
    Settle(600);
    EXPECT_EQ(browser->URL(), "about:blank");
    // The first request is named in the message only on failure: the macro evaluates what is
    // streamed into it just then, so front() is not called on an empty list.
    EXPECT_TRUE(server.Requests().empty()) << server.Requests().front();
    // Stricter than the check before it: not even a connection without a request may have been
    // opened, over all the pages above.
    EXPECT_EQ(server.Connections(), 0);

    // The caller's own address goes out, and the server counts it.
    browser->GoAddress(server.Base() + "/direct");
    // Read without a further wait, because GoAddress returns once the page has loaded.
    EXPECT_EQ(browser->URL(), server.Base() + "/direct");
    EXPECT_EQ(browser->EvalJS("document.getElementById('remote').textContent"), "remote");
    EXPECT_TRUE(server.Saw("/direct"));
    // A page from memory is held in again (the remote page's own requests,
    // as its icon, may still come).
    Load(*browser,
         WithServer("<img src=\"{S}/again\"><script>location = '{S}/again-location';</script>", server.Base()));
    Settle(400);
    EXPECT_FALSE(server.Saw("/again"));
    EXPECT_FALSE(server.Saw("/again-location"));
    EXPECT_TRUE(StartsWith(browser->URL(), "vqe-html:"));
    // Checks the whole record, so a request on a path nobody thought of fails too, not just the
    // two paths looked for above.
    for (const std::string& line : server.Requests())
        EXPECT_TRUE(line == "GET /direct HTTP/1.1" || line == "GET /favicon.ico HTTP/1.1") << line;
}

TEST_F(TWebBrowserTest, APageFromMemoryReachesOutWhenTheCallerAllowsIt) {
    KV_REQUIRE_PAGE();
    TCountingServer server;
    auto browser = Shown();
    // Set before the first load, so every page below is loaded with remote content allowed.
    browser->SetAllowRemoteContent(true);
    for (const TWayOut& way : WaysOut()) {
        if (*way.Path == '\0') continue;
        SCOPED_TRACE(way.Name);
        Load(*browser, WithServer(way.Html, server.Base()));
        // The request is recorded on the server's thread some time after the page loads, so the
        // test keeps asking instead of looking once.
        EXPECT_TRUE(Until([&] { return server.Saw(way.Path); }));
    }
    // The page the refresh led to is shown.
    Load(*browser, WithServer("<meta http-equiv=\"refresh\" content=\"0;url={S}/shown\">", server.Base()));
    ASSERT_TRUE(Until([&] { return browser->URL() == server.Base() + "/shown"; }));
    // The address can change before the new document is complete, so the script that looks for its
    // element waits for both.
    ASSERT_TRUE(Until([&] { return !browser->Busy(); }));
    EXPECT_EQ(browser->EvalJS("document.getElementById('remote').textContent"), "remote");
}

TEST(vqeWebBrowser, AnAddressIsReadAsABrowserReadsIt) {
    struct TCase {
        std::string URL;
        std::string Scheme;
        bool ScriptOrFile;
    };
    // The scheme is what stands before the first colon, in lower case, after leading blanks and
    // control characters and any tabs or line breaks are dropped: "java\tscr\nipt:" reads as
    // "javascript". A blank inside, a leading digit or slash, or a missing colon gives no scheme.
    // For view-source, the address behind it decides the flag, so the http one is false.
    const TCase cases[] = {
        {"javascript:alert(1)", "javascript", true},
        {"JavaScript:alert(1)", "javascript", true},
        {"  \x01javascript:alert(1)", "javascript", true},
        {"java\tscr\nipt:alert(1)", "javascript", true},
        {"java\r\nscript:alert(1)\n", "javascript", true},
        {"file:///etc/passwd", "file", true},
        {"FILE:/etc/passwd", "file", true},
        {"view-source:file:///etc/passwd", "view-source", true},
        {"view-source: javascript:1", "view-source", true},
        {"view-source:http://127.0.0.1/", "view-source", false},
        {"http://127.0.0.1/javascript:x", "http", false},
        {"about:blank", "about", false},
        {"vqe:pic.png", "vqe", false},
        {"java script:1", "", false},
        {"1javascript:1", "", false},
        {"/file:x", "", false},
        {"javascript", "", false},
        {"", "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.URL);
        EXPECT_EQ(vqeWebBrowser::AddressScheme(c.URL), c.Scheme);
        EXPECT_EQ(vqeWebBrowser::ScriptOrFileAddress(c.URL), c.ScriptOrFile);
    }
}

TEST_F(TWebBrowserTest, GoAddressRefusesScriptAndFileAddressesUnlessAllowed) {
    KV_REQUIRE_PAGE();
    WriteFile(Dir.Path() / "local.html", "<p id=\"local\">" + sArabic + "</p>");
    const std::string file = "file://" + (Dir.Path() / "local.html").string();
    auto browser = Shown();
    Load(*browser, "<p id=\"own\">own</p>");
    // Kept so that each refusal can be checked against the page that was showing.
    const std::string shown = browser->URL();
    EXPECT_FALSE(browser->AllowScriptAndFileURLs());
    // The same two kinds of address in several spellings: a leading blank, mixed case, a tab
    // inside the scheme, a file address with one slash, and one behind view-source.
    const std::string refused[] = {
        "javascript:document.body.textContent = 'changed'",   " JavaScript:document.body.textContent = 'changed'",
        "java\tscript:document.body.textContent = 'changed'", file,
        "FILE:" + (Dir.Path() / "local.html").string(),       "view-source:" + file};
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        // The message repeats the address exactly as given, with its tab or blank, not in the form
        // it was judged by.
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { browser->GoAddress(url); }),
                  "Cannot open \"" + url + "\": the browser does not open script or file addresses");
        Settle(100);
        // The unchanged address shows that no file was opened, and the unchanged text that no
        // script ran, since a script can alter the page and leave the address alone.
        EXPECT_EQ(browser->URL(), shown);
        EXPECT_EQ(browser->EvalJS("document.body.textContent"), "own");
    }

    browser->SetAllowScriptAndFileURLs(true);
    browser->GoAddress(file);
    EXPECT_EQ(browser->URL(), file);
    EXPECT_EQ(browser->EvalJS("document.getElementById('local').textContent"), sArabic);
}

// ---- The data-aware browser ----

TEST_F(TWebBrowserTest, TheDataAwareBrowserWritesTheBodyElementItself) {
    KV_REQUIRE_PAGE();
    TvqeDBWebBrowser browser;
    browser.SetFieldText("MsgBody");
    EXPECT_EQ(browser.GetDBField(), "MsgBody");
    ReadText(browser, "<p>" + sArabic + "</p>");
    // Before the control has a page the text read goes back as it came.
    EXPECT_EQ(Written(browser), "<p>" + sArabic + "</p>");

    browser.SetBounds(0, 0, 300, 200);
    browser.Widget()->show();
    // The text read before the control was shown is loaded by itself once the view exists.
    ASSERT_TRUE(Until([&] { return browser.LoadCount() == 1; }));
    ASSERT_TRUE(browser.WaitComplete());
    // With a page the value comes from the document, so the column gets the body element with its
    // own tags around the text that was read.
    EXPECT_EQ(Written(browser), "<body><p>" + sArabic + "</p></body>");

    browser.ClearData();
    EXPECT_EQ(browser.URL(), "about:blank");
    // Clearing leaves a blank page, and what is written back is then an empty body element, not an
    // empty text.
    EXPECT_EQ(Written(browser), "<body></body>");
    EXPECT_EQ(browser.GetParentDBForm(), nullptr);
}

// ---- The file scheme ----

namespace {

class TSchemeTest : public TWebBrowserTest {
protected:
    void SetUp() override {
        TWebBrowserTest::SetUp();
        Root = Dir.Path() / "served";
        fs::create_directories(Root / "sub");
        // The width of 12 is what the page test later reads back as proof that the picture was
        // decoded.
        QImage picture(12, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(QString::fromStdString((Root / "pic.png").string()));
        picture.save(QString::fromStdString((Root / "sub" / "صورة.png").string()));
        // This file has no extension and is expected as image/jpeg. Its 70000 bytes exceed the
        // 4096-byte read buffer, so it takes at least 18 reads: 17 full ones make 69632 and 368
        // bytes remain.
        WriteFile(Root / "photo", std::string(70000, 'x'));
        WriteFile(Dir.Path() / "secret.png", "outside");
        // Both links have names inside the root but lead out of it, one to a file and one to the
        // parent folder, so a check of the address text alone would let them through.
        fs::create_symlink(Dir.Path() / "secret.png", Root / "link.png");
        fs::create_directory_symlink(Dir.Path(), Root / "up");
    }

    fs::path Root;
};

} // namespace

TEST_F(TSchemeTest, AFileIsServedOnlyFromUnderTheRootFolder) {
    struct TCase {
        std::string URL;
        vqeWebBrowser::HRESULT Result;
        std::string Mime;
    };
    // Query and fragment are cut off and percent codes decoded, so the third address finds the
    // Arabic file name, and %2e%2e is refused like plain dots. The address with backslashes fails
    // although it would lead back to pic.png if they parted folders. A folder, an empty name and
    // an absolute path fail as well, and a failure reports no type.
    const TCase cases[] = {
        {"vqe:pic.png", vqeWebBrowser::S_OK, "image/png"},
        {"vqe://pic.png", vqeWebBrowser::S_OK, "image/png"},
        {"vqe:sub/%D8%B5%D9%88%D8%B1%D8%A9.png?x=1#y", vqeWebBrowser::S_OK, "image/png"},
        {"vqe:sub\\..\\pic.png", vqeWebBrowser::INET_E_DOWNLOAD_FAILURE, ""},
        {"vqe:photo", vqeWebBrowser::S_OK, "image/jpeg"},
        {"vqe:missing.png", vqeWebBrowser::INET_E_DOWNLOAD_FAILURE, ""},
        {"vqe:../secret.png", vqeWebBrowser::INET_E_DOWNLOAD_FAILURE, ""},
        {"vqe:sub/../../secret.png", vqeWebBrowser::INET_E_DOWNLOAD_FAILURE, ""},
        {"vqe:%2e%2e/secret.png", vqeWebBrowser::INET_E_DOWNLOAD_FAILURE, ""},
        {"vqe:link.png", vqeWebBrowser::INET_E_DOWNLOAD_FAILURE, ""},
        {"vqe:up/secret.png", vqeWebBrowser::INET_E_DOWNLOAD_FAILURE, ""},
        {"vqe:" + (Dir.Path() / "secret.png").string(), vqeWebBrowser::INET_E_DOWNLOAD_FAILURE, ""},
        {"vqe:sub", vqeWebBrowser::INET_E_DOWNLOAD_FAILURE, ""},
        {"vqe:", vqeWebBrowser::INET_E_DOWNLOAD_FAILURE, ""},
        {"", vqeWebBrowser::E_INVALIDARG, ""},
    };
    TIeEmbeddedProtocolFactory factory(Root.string());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.URL);
        // Every address gets a protocol object of its own, so no reading position or state carries
        // over from the case before.
        std::unique_ptr<TIeEmbeddedProtocol> protocol = factory.CreateInstance();
        std::string mime;
        std::vector<vqeWebBrowser::HRESULT> results;
        std::uint64_t max = 0;
        TIeEmbeddedProtocol::TSink sink;
        sink.MimeType = [&](const std::string& vType) { mime = vType; };
        // The last value reported is kept as the announced total and compared with the bytes
        // actually read.
        sink.Data = [&](std::uint64_t, std::uint64_t vMax) { max = vMax; };
        sink.Result = [&](vqeWebBrowser::HRESULT vResult, std::int32_t vStatus) {
            results.push_back(vResult);
            EXPECT_EQ(vStatus, 200);
        };
        EXPECT_EQ(protocol->Start(c.URL, &sink), c.Result);
        EXPECT_EQ(mime, c.Mime);
        // A successful start reports its result exactly once, with status 200. A failed one does
        // not call the sink's Result and tells the caller through the return value alone.
        EXPECT_EQ(results.size(), c.Result == vqeWebBrowser::S_OK ? 1u : 0u);
        if (c.Result != vqeWebBrowser::S_OK) continue;
        // Read in pieces up to the end, then S_FALSE.
        std::string data;
        char buffer[4096];
        std::uint32_t read = 0;
        // The loop ends at the first value other than S_OK; by then the count must be 0, so the
        // last piece is not added twice.
        while (protocol->Read(buffer, sizeof buffer, read) == vqeWebBrowser::S_OK)
            data.append(buffer, read);
        EXPECT_EQ(read, 0u);
        EXPECT_EQ(data.size(), max);
        EXPECT_EQ(data.size(), protocol->Size());
        EXPECT_EQ(protocol->Seek(), vqeWebBrowser::E_FAIL);
        EXPECT_EQ(protocol->Abort(), vqeWebBrowser::INET_E_INVALID_REQUEST);
        EXPECT_EQ(protocol->Terminate(), vqeWebBrowser::S_OK);
    }
    // Even for a file that exists, a missing sink is an invalid argument.
    EXPECT_EQ(factory.CreateInstance()->Start("vqe:pic.png", nullptr), vqeWebBrowser::E_INVALIDARG);
}

TEST_F(TSchemeTest, APageLoadsTheRootsPicturesAndAMissingOrOutsideFileFails) {
    KV_REQUIRE_PAGE();
    // Made before the browser, and therefore still in place until the browser is gone.
    TIeEmbeddedProtocolRegistration registration("vqe", Root.string());
    ASSERT_EQ(registration.RegStatus(), vqeWebBrowser::S_OK);
    {
        // The refused second registration ends with this block. The picture loaded further down
        // shows that its end does not take the first one with it.
        TIeEmbeddedProtocolRegistration again("vqe", Root.string());
        EXPECT_EQ(again.RegStatus(), vqeWebBrowser::E_FAIL) << "one registration serves a scheme";
    }
    EXPECT_EQ(TIeEmbeddedProtocolRegistration("vqy", Root.string()).RegStatus(), vqeWebBrowser::E_INVALIDARG)
        << "a scheme declared after the application";
    EXPECT_EQ(TIeEmbeddedProtocolRegistration("vqx", (Root / "pic.png").string()).RegStatus(),
              vqeWebBrowser::E_INVALIDARG)
        << "a root that is no folder";
    EXPECT_FALSE(vqeWebBrowser::DeclareScheme("vqz")) << "the application exists";

    auto browser = Shown();
    Load(*browser, "<img id=\"a\" src=\"vqe:pic.png\"><img id=\"b\" src=\"vqe:missing.png\">"
                   "<img id=\"c\" src=\"vqe:../secret.png\"><img id=\"d\" src=\"vqe:link.png\">");
    // A finished image reports its natural width, which is 0 when loading failed, and one still
    // under way reports "loading". The number is turned into a string so that both answers have
    // the same type.
    const auto state = [&](const std::string& vId) {
        return browser->EvalJS("(function(i){return i.complete ? String(i.naturalWidth) : 'loading';})"
                               "(document.getElementById('" +
                               vId + "'))");
    };
    // Waits for all four images, failed ones included, since a width of 0 means something only
    // once loading is over.
    ASSERT_TRUE(Until([&] {
        for (const char* id : {"a", "b", "c", "d"})
            if (state(id) == "loading") return false;
        return true;
    }));
    EXPECT_EQ(state("a"), "12");
    EXPECT_EQ(state("b"), "0");
    EXPECT_EQ(state("c"), "0");
    EXPECT_EQ(state("d"), "0");
}

// ---- A build without the engine ----

TEST_F(TWebBrowserTest, WithoutTheEngineTheControlSaysSoAndKeepsItsText) {
    // The reverse of the other guards: this test runs only in a build without the engine.
    if (vqeWebBrowser::Available()) GTEST_SKIP() << "this build has the engine";
    TvqeDBWebBrowser browser;
    browser.SetBounds(0, 0, 300, 100);
    browser.Widget()->show();
    EXPECT_FALSE(browser.HandleAllocated());
    EXPECT_EQ(vqeWebBrowser::GetVersion(), "");
    EXPECT_EQ(vqeWebBrowser::GetMajorVersion(), 0);
    // Each call that needs a page must raise the same text, and none may pass silently.
    for (const std::function<void()>& call :
         std::vector<std::function<void()>>{[&] { browser.ExecJS("1"); }, [&] { (void)browser.EvalJS("1"); },
                                            [&] { browser.GoAboutBlank(); }, [&] { browser.Append("<p></p>"); }}) {
        EXPECT_EQ(kvtest::MessageOf<Exception>(call), vqeWebBrowser::UnavailableText);
    }
    // The field's text is kept and written back unchanged.
    ReadText(browser, "<p>" + sArabic + "</p>");
    EXPECT_EQ(Written(browser), "<p>" + sArabic + "</p>");
    // Folder and scheme are in order here, so this code reports the absent engine and differs from
    // the ones for a bad root or scheme.
    EXPECT_EQ(TIeEmbeddedProtocolRegistration("vqe", Dir.Path().string()).RegStatus(), vqeWebBrowser::E_NOINTERFACE);
}

// ---- What a page looks like ----

TEST_F(TWebBrowserTest, AnArabicPageIsShownRightToLeft) {
    KV_REQUIRE_PAGE();
    auto browser = Shown(480, 200);
    Load(*browser, "<html dir=\"rtl\" lang=\"ar\"><body style=\"margin:12px;font-family:'Noto Sans Arabic',"
                   "'Noto Naskh Arabic',sans-serif;background:#fff\"><h2 style=\"color:#800000\">"
                   "الفواتير</h2><p id=\"p\" style=\"font-size:18px\">الرصيد: ١٬٢٣٤٫٥٦ ريال</p><p>" +
                       sArabic + "</p></body></html>");
    EXPECT_EQ(browser->EvalJS("getComputedStyle(document.body).direction"), "rtl");
    // The paragraph's text ends at the right edge.
    const std::string right = browser->EvalJS("(function(){var r = document.createRange();"
                                              "r.selectNodeContents(document.getElementById('p'));"
                                              "var b = r.getBoundingClientRect();"
                                              "return String(Math.round(innerWidth - b.right));})()");
    // A range around the contents measures the text itself; the paragraph's box would span the
    // page in either direction and prove nothing. With a body margin of 12 the distance should be
    // near 12, and 30 leaves some room.
    EXPECT_LE(std::stoi(right), 30);
    // Give the compositor a moment to paint the frame.
    QElapsedTimer timer;
    // The full 3 s are always spent, because no condition tells here when the frame has been
    // painted.
    timer.start();
    QImage image;
    while (timer.elapsed() < 3000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    image = browser->Widget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    image.save(QString::fromStdString(Dir.File("browser-rtl.png")));
    // The copy in the test's temporary folder is joined by one in KV_PNG_DIR when that variable is
    // set, for looking at the result by eye.
    if (const char* keep = std::getenv("KV_PNG_DIR")) image.save(QString(keep) + "/browser-rtl.png");
    // The short dark red heading sits at the right: its pixels are in the
    // right half only.
    int rightHalf = 0, leftHalf = 0;
    // Looks at no more than the top 70 rows, where the heading stands; the bound on the height
    // covers a smaller image.
    for (int y = 0; y < 70 && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The heading's #800000 is red 128 with green and blue 0, so it passes with room for
            // softened edges. The white background fails on green and blue, and black text fails
            // on red.
            if (c.red() > 90 && c.green() < 60 && c.blue() < 60) ++(x >= image.width() / 2 ? rightHalf : leftHalf);
        }
    EXPECT_GT(rightHalf, 20);
    // A heading laid out from left to right would begin in this half, so a single such pixel fails
    // the test.
    EXPECT_EQ(leftHalf, 0);
}
