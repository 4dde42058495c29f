// The fingerprint reader driver on the simulated reader library
// (testing/fakefp): the binding, the reader's calls, feedback and pictures,
// and the capture thread.
#include "core/fingerprint/zkClasses.h"

#include "core/fingerprint/zkfpAPI.h"

#include "testing/fakefp/fakefpTesting.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using fakefptest::Fake;

struct TLogLine {
    Integer Code;
    std::string Text;
    bool operator==(const TLogLine&) const = default;
};

class ZKFingerTest : public ::testing::Test {
protected:
    // The library's name is set before any Init, because binding happens in the first Init that
    // finds no library loaded. At a scale of 0.05 a beep takes 5 ms instead of 100 and a flash 10
    // ms instead of 200.
    void SetUp() override {
        tkForms::EnsureApplication();
        zkfpAPI::SetLibraryFileName(KV_FAKEFP);
        ASSERT_NE(Fake().Handle, nullptr) << ::dlerror();
        Fake().Reset();
        zkClasses::SetFeedbackScale(0.05);
    }
    // The capture thread and the scale belong to the process, not to the fixture, so what one test
    // left behind would run on into the next.
    void TearDown() override {
        ZKStopThread();
        zkClasses::SetFeedbackScale(1);
    }
    std::unique_ptr<TZKFP> Reader() {
        auto reader = rtl::New<TZKFP>();
        reader->OnLog = [this](Integer Code, const std::string& Text) { Logs.push_back({Code, Text}); };
        return reader;
    }
    // Runs the main thread's queue until vDone or 5 s.
    static bool DrainUntil(const std::function<bool()>& vDone) {
        // The test body is the main thread, so steps queued by the capture thread get their turn
        // while this loop calls CheckSynchronize; a plain sleep would wait for them in vain.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!vDone() && std::chrono::steady_clock::now() < end)
            (void)rtl::CheckSynchronize(10);
        return vDone();
    }
    std::vector<TLogLine> Logs;
};

} // namespace

TEST_F(ZKFingerTest, TheLibraryMustBeConfiguredAndHaveEveryEntryPoint) {
    struct Case {
        const char* File;
        const char* Error;
    } const cases[] = {
        {"", zkfpAPI::NoLibraryText},
        {"/nonexistent/libzkfp.so", "Can not load library \"/nonexistent/libzkfp.so\". Check your installation."},
        {KV_FAKEFP_PARTIAL, "ZKFPM_GetCaptureParamsEx not found in " KV_FAKEFP_PARTIAL},
    };
    // Another test of the process may have bound the library already.
    zkfpAPI::ReleaseLibrary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        zkfpAPI::SetLibraryFileName(c.File);
        auto reader = Reader();
        try {
            (void)reader->Init();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), c.Error);
        }
        // A failed load must leave no entry point bound, even with the third file, where the error
        // names a single missing function.
        EXPECT_EQ(zkfpAPI::ZKFPM_Init, nullptr);
    }
    EXPECT_EQ(std::string(TzkfpLibrary::EntryNames[35]), "ZKFPM_GetCaptureParamsEx");
    zkfpAPI::SetLibraryFileName(KV_FAKEFP);
    // A failure is not final: IsLoaded is still false, so with a usable file set the next Init
    // loads the library anew.
    EXPECT_TRUE(Reader()->Init());
    EXPECT_NE(zkfpAPI::ZKFPM_MatchFinger, nullptr);
}

TEST_F(ZKFingerTest, TheReaderInitialisesOnceOpensReaderZeroAndCutsTheTemplate) {
    Fake().SetInt("InitCode", -3);
    auto reader = Reader();
    EXPECT_FALSE(reader->Init());
    EXPECT_TRUE(reader->Init()); // once per reader, whatever the first outcome
    EXPECT_EQ(Logs, (std::vector<TLogLine>{{-3, "Init ZKFPM fail -3"}}));
    EXPECT_TRUE(reader->Connect(5));
    EXPECT_TRUE(reader->Connected());
    TBytes image, tmpl;
    // The image holds 300 x 400 = 120000 bytes. The template buffer goes in with 2048 bytes and
    // comes out cut to the 512 the library reports.
    ASSERT_TRUE(reader->AcquireImage(image, tmpl));
    EXPECT_EQ(image.size(), 300u * 400u);
    EXPECT_EQ(tmpl.size(), 512u);
    EXPECT_EQ(tmpl[0], 0x5A);
    reader->Disconnect();
    EXPECT_FALSE(reader->Connected());
    // One "Init" stands for two calls of the method, the second of which did not reach the
    // library. Width (1) and height (2) are read before the capture because they size its buffer,
    // and the device is closed before the cache.
    EXPECT_EQ(Fake().Calls(),
              (std::vector<std::string>{"Init", "OpenDevice(0)", "DBInit", "GetParameters(1)", "GetParameters(2)",
                                        "AcquireFingerprint(120000,2048)", "CloseDevice", "CloseDBCache"}));
    // The capture's picture: 8-bit grey of the reader's size.
    const std::unique_ptr<TBitmap> picture = reader->CreateImage(image);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->PixelFormat(), pf8bit);
    EXPECT_EQ(picture->Width(), 300);
    EXPECT_EQ(picture->Height(), 400);
    const QImage shown = picture->ToImage();
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {17, 3}, {299, 399}}) {
        // The expected values follow the simulated picture's pattern: 17 + 3 gives 20, and 299 +
        // 399 = 698 wraps to 186. The last point is the last byte of the data, so a wrong row
        // length would show there.
        const int grey = (x + y) & 0xFF;
        EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFF, QRgb(grey << 16 | grey << 8 | grey)) << x << "," << y;
    }
    shown.save(QString::fromStdString((std::filesystem::temp_directory_path() / "zkCapture.png").string()));
}

TEST_F(ZKFingerTest, EachFailureOfTheLibraryIsLoggedAndAnswersFalse) {
    struct Case {
        const char* Value;
        int Set;
        TLogLine Line;
        bool Fails; // a size that cannot be read keeps the last one and the capture goes on
    } const cases[] = {
        {"OpenFails", 1, {-6, "Can not open device"}, true},
        {"DBInitFails", 1, {-6, "Can not open DBCache"}, true},
        {"WidthCode", -4, {-4, "Error GetImage Width"}, false},
        {"HeightCode", -5, {-5, "Error GetImage Height"}, false},
        {"AcquireCode", -8, {-8, "Error -8 in AcquireFingerprintImage"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        Fake().Reset();
        Fake().SetInt(c.Value, c.Set);
        Logs.clear();
        auto reader = Reader();
        ASSERT_TRUE(reader->Init());
        const bool opened = reader->Connect(0);
        TBytes image, tmpl;
        // The short circuit keeps AcquireImage away from a reader that did not open. With an
        // unread width or height the new reader's size is still 0, so the capture is asked for
        // with an empty image buffer and yet succeeds.
        const bool taken = opened && reader->AcquireImage(image, tmpl);
        EXPECT_EQ(opened && taken, !c.Fails);
        ASSERT_FALSE(Logs.empty());
        EXPECT_EQ(Logs.front(), c.Line);
    }
}

TEST_F(ZKFingerTest, AScoreAboveSixtyMatchesAndTheLightsFlashAsAsked) {
    auto reader = Reader();
    ASSERT_TRUE(reader->Init());
    ASSERT_TRUE(reader->Connect(0));
    const TBytes a(300, 1), b(200, 2);
    // The limit is exclusive: 61 matches and logs nothing, 60 fails and is logged with the score
    // as its code.
    Fake().SetInt("Score", 61);
    EXPECT_TRUE(reader->MatchTemplate(a, b));
    Fake().SetInt("Score", 60);
    EXPECT_FALSE(reader->MatchTemplate(a, b));
    EXPECT_EQ(Logs, (std::vector<TLogLine>{{60, "Error in Match"}}));
    Fake().Reset();
    reader->Light(zlGreen, 0);
    EXPECT_EQ(Fake().Calls(), (std::vector<std::string>{"SetParameters(104,1)", "SetParameters(104,0)",
                                                        "SetParameters(102,1)", "SetParameters(102,0)"}));
    Fake().Reset();
    zkClasses::SetFeedbackScale(1);
    reader->Light(zlRed, 3);
    const std::vector<std::string> calls = Fake().Calls();
    ASSERT_EQ(calls.size(), 8u);
    for (size_t i = 2; i < 8; i += 2)
        EXPECT_EQ(calls[i] + calls[i + 1], "SetParameters(103,1)SetParameters(103,0)");
    // 100 ms of beep, then three times 100 ms and a flash of 200 ms: about a second.
    const int spent = Fake().Times.back() - Fake().Times[Fake().Times.size() - 8];
    EXPECT_GE(spent, 850);
    EXPECT_LT(spent, 1500);
    reader->Disconnect();
}

TEST_F(ZKFingerTest, OneCaptureThreadDeliversToItsFirstHandlerAndStopsWithoutLateDeliveries) {
    EXPECT_FALSE(ZKMatchTemplate(TBytes(4), TBytes(4)));
    EXPECT_TRUE(Fake().Calls().empty()) << "nothing asked without a thread";
    Fake().SetInt("Fingers", 1);
    std::vector<std::string> delivered;
    std::unique_ptr<TBitmap> kept;
    // The handler runs on the main thread, inside DrainUntil, so delivered and kept need no lock.
    ZKStartThread(TZKFP::Class(), [&](TZKFinger*, std::unique_ptr<TBitmap>& vImage, const TBytes& vTemplate) {
        delivered.push_back("first " + std::to_string(vTemplate.size()));
        kept = std::move(vImage); // the handler takes the picture over
    });
    EXPECT_TRUE(ZKIsActive());
    // This works although the main thread runs no queue here: the capture thread publishes the
    // result before its first step that waits for the main thread.
    EXPECT_TRUE(ZKWaitOpen(5000).Opened);
    ZKStartThread(TZKFP::Class(),
                  [&](TZKFinger*, std::unique_ptr<TBitmap>&, const TBytes&) { delivered.push_back("second"); });
    ASSERT_TRUE(DrainUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered, (std::vector<std::string>{"first 512"}));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Width(), 300);
    const TBytes sample(512, 0x5A);
    EXPECT_TRUE(ZKMatchTemplate(sample, sample));
    // A capture taken just before the stop is never delivered.
    Fake().SetInt("Fingers", -1);
    // The queue must keep running here, since the capture thread waits for its status steps before
    // it pauses and captures again. The pause is about a second, well within the 5 s limit.
    ASSERT_TRUE(DrainUntil([&] {
        const std::vector<std::string> calls = Fake().Calls();
        return std::count(calls.begin(), calls.end(), "AcquireFingerprint(120000,2048)") >= 2;
    }));
    const size_t before = delivered.size();
    ZKStopThread();
    EXPECT_FALSE(ZKIsActive());
    // Gives any step still queued the chance to run, so that a late delivery would be counted.
    for (int i = 0; i < 5; ++i)
        (void)rtl::CheckSynchronize(10);
    EXPECT_EQ(delivered.size(), before);
    EXPECT_FALSE(ZKMatchTemplate(sample, sample));
}

TEST_F(ZKFingerTest, AThreadWhoseReaderDoesNotOpenEndsByItselfAndAStopNeverBlocks) {
    Fake().SetInt("OpenFails", 1);
    ZKStartThread(TZKFP::Class(), nullptr);
    EXPECT_TRUE(ZKIsActive()); // at once, before the reader is opened
    EXPECT_FALSE(ZKWaitOpen(5000).Opened);
    // The thread leaves its loop because its reader is not connected, and its destructor clears
    // the pointer that ZKIsActive looks at. The queue has to run for that, as the thread first
    // waits for its zksInitialized step.
    EXPECT_TRUE(DrainUntil([] { return !ZKIsActive(); }));
    // A stop while the thread waits for its status step on the main thread.
    Fake().Reset();
    ZKStartThread(TZKFP::Class(), nullptr);
    ZKStopThread();
    EXPECT_FALSE(ZKIsActive());
    ZKStopThread(); // nothing runs: nothing happens
    EXPECT_EQ(ZKWaitOpen(0).Cause, "No capture thread runs");
}
