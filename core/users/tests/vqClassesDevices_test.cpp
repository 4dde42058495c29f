// The two fingerprint devices: the reader of the reader library on the
// simulated library (testing/fakefp) with the process's capture thread, and
// the reader behind the engine control on a simulated engine.
#include "core/users/vqClasses.h"

#include "core/fingerprint/zkClasses.h"
#include "core/fingerprint/zkfpAPI.h"

#include "framework/engines/tests/prmShippedLanguage.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include "testing/fakefp/fakefpTesting.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using fakefptest::Fake;

namespace {

// A screen that sees the device's events and accepts a sample when told to;
// at each check it notes how many calls the library had seen.
class TFingerScreen : public TvqForm {
public:
    // Notes vAccept as it arrives, before the base class or this screen touches it, so "/open" is
    // what the device passed in. The base handler's answer is then overwritten by Accept, which
    // leaves the decision to the test alone.
    void FPCheck(TObject* Sender, const std::string& vData, Integer vQuality, bool& vAccept) override {
        Seen.push_back("check:" + vData + "/" + std::to_string(vQuality) + (vAccept ? "/accepted" : "/open"));
        // Taken inside the check, so it is also the index of the first library call made after the
        // screen was asked. FeedbackAfter uses it to separate the lights that answer the decision
        // from earlier calls.
        CallsAtCheck = Fake().Calls().size();
        TvqForm::FPCheck(Sender, vData, vQuality, vAccept);
        vAccept = Accept;
    }
    std::vector<std::string> Seen;
    size_t CallsAtCheck = 0;
    bool Accept = false;
    Integer ImageWidth = 0;
    bool ImageGrey = false;

protected:
    // One sampled pixel stands for the whole picture: the format must be 8-bit grey and the pixel
    // at column 7, row 3 must have the value 10. The result is kept in ImageGrey because the
    // picture itself is not stored.
    void DoFPImage(TCustomFingerPrintDevice*, TPicture* Image, Integer Quality) override {
        Seen.push_back("image:" + std::to_string(Quality));
        ImageWidth = Image->Width();
        ImageGrey = Image->Image().format() == QImage::Format_Grayscale8 && qGray(Image->Image().pixel(7, 3)) == 10;
    }
    void DoFPInfo(TCustomFingerPrintDevice*, const std::string& Info) override { Seen.push_back("info:" + Info); }
};

// The lines logged since vFrom.
std::vector<std::string> LoggedSince(size_t vFrom) {
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    // The clamp keeps the start iterator inside the vector when fewer lines are pending than at
    // the mark; the result is then empty. With a mark of 5 and 7 pending lines, the last two come
    // back.
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(vFrom, lines.size())), lines.end()};
}

// Looks for a substring, so whatever else stands in a logged line does not matter. An empty list
// holds nothing.
bool Holds(const std::vector<std::string>& vLines, const std::string& vText) {
    return std::any_of(vLines.begin(), vLines.end(),
                       [&](const std::string& Line) { return Line.find(vText) != std::string::npos; });
}

// The simulated library, its file name, the feedback scale and the capture thread are shared by
// the whole process, so each test here starts from a reset and must leave them as it found them.
class TZKDLLDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        Screen = std::make_unique<TFingerScreen>();
        // A fatal failure here skips the test body, since nothing below works without the
        // simulated library; TearDown still runs.
        ASSERT_NE(Fake().Handle, nullptr) << ::dlerror();
        zkfpAPI::SetLibraryFileName(KV_FAKEFP);
        Fake().Reset();
        zkClasses::SetFeedbackScale(0.05);
        // Reads Screen at each call instead of keeping a pointer, so the list sees whichever
        // screen the fixture holds at that moment.
        Devices.ActiveForm = [this] { return Screen.get(); };
    }
    void TearDown() override {
        // The device is deselected and the thread stopped while Screen and Devices are both alive.
        // Members are destroyed in reverse order, so Screen goes before Devices, whose ActiveForm
        // still reads it.
        Devices.SetDeviceName("");
        ZKStopThread();
        zkClasses::SetFeedbackScale(1);
        zkfpAPI::SetLibraryFileName(KV_FAKEFP);
    }
    // The device the client would choose, connected through the list.
    TCustomFingerPrintDevice* Choose() {
        // The result of Find is dereferenced at once, so the class must be registered under
        // exactly this name. It has to be in the list before SetDeviceName can select it.
        Devices.Add(*vqClasses::FingerPrintDevices()->Find("ZKDLLFingerPrintDevice"));
        Devices.SetDeviceName("ZKDLLFingerPrintDevice");
        return Devices.Device();
    }
    // What the capture thread reports reaches the screen through calls pending for this thread, so
    // a test has to process them rather than sleep. The limit ends the wait if the condition never
    // comes true.
    static bool DrainUntil(const std::function<bool()>& vDone) {
        return rtl::ProcessPendingUntil(vDone, 5000);
    }
    // The feedback calls of the library after the nth call.
    static std::vector<std::string> FeedbackAfter(size_t vFrom) {
        const std::vector<std::string> calls = Fake().Calls();
        std::vector<std::string> feedback;
        // A count taken earlier is the index of the next call, so the loop starts there; a count
        // at or past the end gives an empty list. Searching backwards from position 0 can match
        // only at the start, which makes it a prefix test that drops the other calls.
        for (size_t i = vFrom; i < calls.size(); ++i)
            if (calls[i].rfind("SetParameters", 0) == 0) feedback.push_back(calls[i]);
        return feedback;
    }

    TFingerPrintDevices Devices;
    std::unique_ptr<TFingerScreen> Screen;
};

// Builds the eight expected calls: parameter 104 on and off once, then vCode on and off three
// times. For "103" that is (104,1), (104,0), followed by (103,1), (103,0) three times over.
std::vector<std::string> BeepThen(const char* vCode) {
    const std::string on = std::string("SetParameters(") + vCode + ",1)", off = std::string("SetParameters(") + vCode + ",0)";
    return {"SetParameters(104,1)", "SetParameters(104,0)", on, off, on, off, on, off};
}

} // namespace

// Runs Connect through four failures, each with a fresh device, then through a success. Nothing is
// drained after Connect, so its answer and both messages must be there when it returns.
TEST_F(TZKDLLDeviceTest, ConnectAnswersWhetherTheReaderOpenedAndLogsWhyNot) {
    // Value names a setting of the simulation and Set is what it gets; an empty Value leaves the
    // simulation at its defaults. Cause is only the start of the expected message.
    struct TCase {
        const char* Why;
        const char* Library;
        const char* Value;
        int Set;
        const char* Cause;
    };
    // Each row lets Connect get one stage further before it fails: loading the library, counting
    // the readers, opening one, initialising the matcher.
    const TCase cases[] = {
        {"no library", "", "", 0, "لم تحدد مكتبة قارئ البصمة: يحددها الإعداد \"ReaderLibrary\""},
        {"no reader", KV_FAKEFP, "DeviceCount", 0, "No fingerprint reader is attached"},
        {"a failed open", KV_FAKEFP, "OpenFails", 1, "Can not open device (-6)"},
        {"a failed initialisation", KV_FAKEFP, "InitCode", -3, "Init ZKFPM fail -3 (-3)"},
    };
    // The client's language store, in Arabic: the missing setting is named in the user's words.
    const prmlangtest::TShippedLanguage arabic("Arabic");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // Releasing the library and resetting the simulation keeps the rows independent; otherwise
        // the DeviceCount of 0 from one row would still fail the next.
        zkfpAPI::ReleaseLibrary();
        zkfpAPI::SetLibraryFileName(c.Library);
        Fake().Reset();
        if (*c.Value != '\0') Fake().SetInt(c.Value, c.Set);
        auto device = rtl::New<TZKDLLFingerPrintDevice>();
        // This device is not in the fixture's list, so its messages are collected through its own
        // event; Screen->Seen merely serves as the store.
        device->OnInfo = [&](TObject*, const std::string& Info) { Screen->Seen.push_back(Info); };
        Screen->Seen.clear();
        EXPECT_FALSE(device->Connect());
        // The cause goes where the reader's state is shown (a log-in dialog's status), then the failure.
        ASSERT_EQ(Screen->Seen.size(), 2u) << ::testing::PrintToString(Screen->Seen);
        EXPECT_TRUE(Screen->Seen[0].starts_with(std::string("[ZKDLLFingerPrintDevice] ") + c.Cause)) << Screen->Seen[0];
        EXPECT_EQ(Screen->Seen[1], "[ZKDLLFingerPrintDevice] .... Fail");
        EXPECT_FALSE(device->IsActive()) << "the thread is gone once Connect answered";
        // Both texts are valid and equal, so the refusal comes from the missing thread and not
        // from the data.
        EXPECT_FALSE(device->Verify(prmClasses::prmBase64Encode(TBytes(8, 1)), prmClasses::prmBase64Encode(TBytes(8, 1))));
    }
    zkfpAPI::SetLibraryFileName(KV_FAKEFP);
    Fake().Reset();
    // With no finger on the simulated reader, Connect is tested without a capture running
    // alongside.
    Fake().SetInt("Fingers", 0);
    auto device = rtl::New<TZKDLLFingerPrintDevice>();
    EXPECT_TRUE(device->Connect());
    EXPECT_TRUE(device->IsActive());
    // Read straight after Connect, without waiting: finding DBInit here shows that Connect held
    // its answer until the thread had initialised the library.
    const std::vector<std::string> calls = Fake().Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "DBInit"), calls.end()) << "opened before it said so";
    // A second device reports the running thread; its Disconnect stops it.
    auto second = rtl::New<TZKDLLFingerPrintDevice>();
    EXPECT_TRUE(second->Connect());
    second->Disconnect();
    EXPECT_FALSE(device->IsActive());
}

TEST_F(TZKDLLDeviceTest, ACaptureShowsItsPictureOffersItsTextAndLightsAsTheScreenDecides) {
    // The expected text of the first capture. No template is set before it, so these 512 bytes are
    // what the simulation delivers after a reset.
    const TBytes first(512, 0x5A);
    // Differs from the first template in content and in length, so the two captures cannot be
    // confused and the lengths in the MatchFinger calls tell which argument went where. The bytes
    // wrap at 256: index 37 gives 259, stored as 3.
    TBytes second(300, 0);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = static_cast<uint8_t>(i * 7);
    // Set before the device is chosen, because the capture thread starts with the connection and
    // may take the finger at once.
    Fake().SetInt("Fingers", 1);
    TCustomFingerPrintDevice* device = Choose();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->RegisterData(), "") << "nothing before a capture";
    ASSERT_TRUE(Devices.IsActive());
    // The first capture: no screen accepts it.
    ASSERT_TRUE(DrainUntil([&] { return Screen->Seen.size() >= 3; }));
    EXPECT_EQ(Screen->Seen, (std::vector<std::string>{"info:[ZKDLLFingerPrintDevice] .... Connected", "image:80",
                                                     "check:" + prmClasses::prmBase64Encode(first) + "/80/open"}));
    EXPECT_EQ(Screen->ImageWidth, 300);
    EXPECT_TRUE(Screen->ImageGrey) << "an 8-bit grey picture of the reader's pixels";
    // Only calls from the check onwards are compared, so the expected list holds exactly the
    // answer to a refused sample.
    EXPECT_EQ(FeedbackAfter(Screen->CallsAtCheck), BeepThen("103")) << "a beep, then three red flashes";
    EXPECT_EQ(device->RegisterData(), prmClasses::prmBase64Encode(first));

    // The second capture, of another finger, which the screen accepts.
    Screen->Seen.clear();
    // The answer and the new template are in place before Fingers is raised. The thread is already
    // running, so a finger offered earlier could be captured with the old 512 bytes or be refused.
    Screen->Accept = true;
    Fake().SetTemplate(second.data(), static_cast<unsigned>(second.size()));
    Fake().SetInt("Fingers", 1);
    ASSERT_TRUE(DrainUntil([&] { return Screen->Seen.size() >= 2; }));
    // Still "/open" although the screen accepts, since the screen notes the value it was handed
    // before it gives its answer. There is no connection message this time, hence two entries.
    EXPECT_EQ(Screen->Seen, (std::vector<std::string>{"image:80", "check:" + prmClasses::prmBase64Encode(second) + "/80/open"}));
    EXPECT_EQ(FeedbackAfter(Screen->CallsAtCheck), BeepThen("102")) << "a beep, then three green flashes";
    EXPECT_EQ(device->RegisterData(), prmClasses::prmBase64Encode(second)) << "the last capture is the enrolment data";

    // Matching goes through the library (which gets the sample first).
    EXPECT_TRUE(device->Verify(prmClasses::prmBase64Encode(second), prmClasses::prmBase64Encode(second)));
    EXPECT_FALSE(device->Verify(prmClasses::prmBase64Encode(first), prmClasses::prmBase64Encode(second)));
    const std::vector<std::string> calls = Fake().Calls();
    // Verify takes the enrolled text first, while the library gets the sample first. Verify(first,
    // second) therefore appears as MatchFinger(300,512): the 300-byte sample, then the 512-byte
    // enrolled template.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MatchFinger(300,300)"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MatchFinger(300,512)"), 1);
    // An empty sample, or no thread: false, and the library is not asked.
    const size_t before = Fake().Calls().size();
    EXPECT_FALSE(device->Verify(prmClasses::prmBase64Encode(second), ""));
    device->Disconnect();
    EXPECT_FALSE(device->Verify(prmClasses::prmBase64Encode(second), prmClasses::prmBase64Encode(second)));
    const std::vector<std::string> after = Fake().Calls();
    // Counts only calls made since the mark, because the two matches above are still in the list.
    // Both refusals must add none.
    EXPECT_EQ(std::count_if(after.begin() + static_cast<std::ptrdiff_t>(before), after.end(),
                            [](const std::string& Call) { return Call.rfind("MatchFinger", 0) == 0; }),
              0);
}

// ---- the reader behind the engine control ------------------------------------------------

namespace {

// A simulated engine: its enrolment templates, its match and its calls are the test's.
class TSimulatedEngine : public IZKFPEngX {
public:
    // Calls belongs to the fixture and is held by reference, so what the engine notes, its
    // EndEngine included, can still be read when the engine is gone.
    explicit TSimulatedEngine(std::vector<std::string>& vCalls) : Calls(vCalls) {}
    // The comma operator notes the call and then yields InitCode. The tests use 0 for an engine
    // that starts and -2 for one that does not.
    Integer InitEngine() override { return Note("InitEngine"), InitCode; }
    void EndEngine() override { Note("EndEngine"); }
    void SetFPEngineVersion(const std::string& Value) override { Note("FPEngineVersion=" + Value); }
    std::string SensorSN() override { return "SN-7781"; }
    Integer SensorIndex() override { return 0; }
    Integer SensorCount() override { return 1; }
    uint64_t CreateFPCacheDBEx() override { return 0x1122334455667788ULL; }
    void FreeFPCacheDB(uint64_t Handle) override { Note("FreeFPCacheDB=" + std::to_string(Handle)); }
    bool IsRegister() override { return Registering; }
    void SetEnrollCount(Integer Value) override { Note("EnrollCount=" + std::to_string(Value)); }
    Integer EnrollIndex() override { return Presses; }
    void CancelEnroll() override {
        Note("CancelEnroll");
        Registering = false;
    }
    void BeginEnroll() override {
        Note("BeginEnroll");
        Registering = true;
    }
    // Indexing the map adds an empty text for an unknown version, so a template the test did not
    // supply reads as "".
    std::string GetTemplateAsStringEx(const std::string& Version) override { return Templates[Version]; }
    std::string GetTemplateAsString() override { return Templates["9"]; }
    void AddRegTemplateStrToFPCacheDBEx(uint64_t, Integer ID, const std::string&, const std::string&) override {
        Note("AddToCache=" + std::to_string(ID));
    }
    void EncodeTemplate(const TBytes& Template, std::string& Text) override { Text = prmClasses::prmBase64Encode(Template); }
    // Equal texts match and nothing else does. The last argument is left untouched.
    bool VerFingerFromStr(std::string& RegTemplate, const std::string& Sample, bool, bool&) override {
        Note("VerFingerFromStr");
        return RegTemplate == Sample;
    }
    Integer LastQuality() override { return 74; }
    Integer ImageWidth() override { return Width; }
    Integer ImageHeight() override { return Height; }
    void PrintImageAt(TCanvas& Canvas, Integer X, Integer Y, Integer W, Integer H) override {
        // All three channels are 0x40, so the grey value is 64 whichever order the channels are
        // read in.
        Canvas.Brush().SetColor(0x404040);
        Canvas.FillRect(TRect{X, Y, X + W, Y + H});
    }
    void ControlSensor(Integer Code, Integer Value) override {
        Note("ControlSensor=" + std::to_string(Code) + "," + std::to_string(Value));
    }
    void SetName(const std::string& Value) override { Note("Name=" + Value); }
    void SetTag(Integer Value) override { Note("Tag=" + std::to_string(Value)); }

    // The user's three presses, then the engine's end of the enrolment.
    void Enrol() {
        // Presses counts down 2, 1, 0 and is what EnrollIndex returns, so the reports say how many
        // presses remain. Registering must still be true during the loop, because outside an
        // enrolment a report tells only the quality.
        for (Presses = 2; Presses >= 0; --Presses)
            OnFeatureInfo(0);
        Registering = false;
        // These four bytes are not what the enrolment returns: the tests expect the texts from
        // Templates, which must be filled before this runs.
        OnEnroll(true, TBytes(4, 9));
    }

    std::vector<std::string>& Calls;
    Integer InitCode = 0;
    Integer Width = 0, Height = 0;
    bool Registering = false;
    Integer Presses = 3;
    std::map<std::string, std::string> Templates;

private:
    void Note(const std::string& vCall) { Calls.push_back(vCall); }
};

// The engine factory and SignalWait are static members of the device class, so they outlast a test
// and TearDown has to restore them.
class TZKEngineDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        TZKFingerPrintDevice::SignalWait = 1;
        // Runs when the device asks for an engine. InitCode is copied at that moment, so a test
        // must set it before Connect.
        TZKFingerPrintDevice::EngineFactory() = [this] {
            auto engine = std::make_unique<TSimulatedEngine>(Calls);
            engine->InitCode = InitCode;
            // The device owns the engine; this plain pointer only lets the test play the engine's
            // part and must not be used after the device has let go of it.
            Engine = engine.get();
            return std::unique_ptr<IZKFPEngX>(std::move(engine));
        };
        Device = rtl::New<TZKFingerPrintDevice>();
        Device->OnInfo = [this](TObject*, const std::string& Info) { Shown.push_back(Info); };
    }
    void TearDown() override {
        // The device goes first, while Calls and Shown still exist for anything its shutdown
        // reports.
        Device.reset();
        TZKFingerPrintDevice::EngineFactory() = nullptr;
        TZKFingerPrintDevice::SignalWait = 100;
    }
    std::vector<std::string> Calls, Shown;
    TSimulatedEngine* Engine = nullptr;
    Integer InitCode = 0;
    std::unique_ptr<TZKFingerPrintDevice> Device;
};

} // namespace

TEST_F(TZKEngineDeviceTest, WithoutAnEngineOrWithOneThatDoesNotStartConnectFailsAndLogsWhy) {
    struct TCase {
        const char* Why;
        bool Installed;
        Integer Code;
        const char* Cause;
    };
    const TCase cases[] = {{"no engine", false, 0, "No fingerprint engine control is installed"},
                           {"an engine that does not start", true, -2, "The fingerprint engine did not start (-2)"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // An empty factory stands for a machine without the engine control.
        if (!c.Installed) TZKFingerPrintDevice::EngineFactory() = nullptr;
        InitCode = c.Code;
        Shown.clear();
        // The log may already hold lines from earlier work, so only what is added after this mark
        // counts.
        const size_t logged = prmClasses::Log()->PendingLines().size();
        EXPECT_FALSE(Device->Connect());
        EXPECT_FALSE(Device->IsActive());
        // The screen gets only the failure line; the cause goes to the log. The reader-library
        // device differs, since it shows both.
        EXPECT_EQ(Shown, (std::vector<std::string>{"[ZKFingerPrintDevice] .... Fail"}));
        EXPECT_TRUE(Holds(LoggedSince(logged), std::string("[ZKFingerPrintDevice] ") + c.Cause));
        EXPECT_EQ(Device->RegisterData(), "");
        // Puts back the factory that the first row removed and makes a new device. Without it the
        // second row would fail for want of an engine and never reach its start code.
        SetUp();
    }
}

// Enrols two fingers, one without and one with a version 10 template, then drives the image,
// quality and matching paths on the same connection.
TEST_F(TZKEngineDeviceTest, AnEnrolmentShowsThePressesAndEnrolsWithoutItsVersionTenTemplate) {
    ASSERT_TRUE(Device->Connect());
    EXPECT_EQ(Calls, (std::vector<std::string>{"InitEngine", "FPEngineVersion=10", "Name=TZKFingerPrintDevice",
                                               "Tag=99999"}));
    EXPECT_EQ(Device->Serial(), "SN-7781");
    EXPECT_EQ(Device->PID(), 1);
    Engine->Templates = {{"9", "T9-السبابة"}, {"10", ""}};
    Shown.clear();
    // The presses arrive through the main thread's loop while RegisterData waits.
    TThread::Queue(nullptr, [this] { Engine->Enrol(); });
    // The version 9 text is the result, and an empty version 10 template does not spoil it. The
    // enrolment was queued beforehand because RegisterData does not return until it ends.
    EXPECT_EQ(Device->RegisterData(), "T9-السبابة");
    // Each press gives two lines, the presses left and the quality. The missing version 10
    // template is reported before the success, not instead of it.
    EXPECT_EQ(Shown, (std::vector<std::string>{"Start Register",
                                               "Register Status: still press finger [2] times",
                                               "Fingerprint quality [74] good",
                                               "Register Status: still press finger [1] times",
                                               "Fingerprint quality [74] good",
                                               "Register Status: still press finger [0] times",
                                               "Fingerprint quality [74] good",
                                               "Register 10.0 failed, template length is zero", "Register Succeed"}));
    // The id moves from 1 to 2 even though nothing was cached, so the next finger does not reuse
    // it.
    EXPECT_EQ(Device->PID(), 2);
    EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "AddToCache=1"), 0) << "no version 10 template to cache";

    // With both templates the finger joins the cache under the next id.
    Engine->Templates = {{"9", "T9-الإبهام"}, {"10", "T10-الإبهام"}};
    TThread::Queue(nullptr, [this] { Engine->Enrol(); });
    EXPECT_EQ(Device->RegisterData(), "T9-الإبهام");
    // The finger is cached under the id that PID showed before this enrolment, 2; PID then moves
    // on to 3.
    EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "AddToCache=2"), 1);
    EXPECT_EQ(Device->PID(), 3);

    // A finger's image: a grey picture of the engine's size, after a beep and a green light.
    Engine->Width = 8;
    Engine->Height = 4;
    Calls.clear();
    std::vector<std::string> images;
    Device->OnImage = [&](TObject*, TPicture* Image, Integer Quality) {
        // Packs size, quality and one pixel into a single text: 8x4 from the engine's size, 74
        // from LastQuality and 64 from the 0x40 grey that PrintImageAt paints.
        images.push_back(std::to_string(Image->Width()) + "x" + std::to_string(Image->Height()) + "/" +
                         std::to_string(Quality) + "/" + std::to_string(qGray(Image->Image().pixel(3, 2))));
    };
    bool valid = true;
    Engine->OnImageReceived(valid);
    EXPECT_EQ(images, (std::vector<std::string>{"8x4/74/64"}));
    EXPECT_EQ(Calls, (std::vector<std::string>{"ControlSensor=13,1", "ControlSensor=13,0", "ControlSensor=11,1",
                                               "ControlSensor=11,0"}));

    // A feature report outside an enrolment tells the quality only.
    Shown.clear();
    // Registering is false by now, so no press count appears. The value 1 reads as "not good",
    // where the presses above reported 0 as "good".
    Engine->OnFeatureInfo(1);
    EXPECT_EQ(Shown, (std::vector<std::string>{"Fingerprint quality [74] not good"}));

    // Verify: the engine's one-to-one check; an empty text asks nothing.
    Calls.clear();
    EXPECT_FALSE(Device->Verify("", "T9-الإبهام"));
    EXPECT_FALSE(Device->Verify("T9-الإبهام", ""));
    // Checked before the two real comparisons, which do reach the engine and add to Calls.
    EXPECT_TRUE(Calls.empty());
    EXPECT_TRUE(Device->Verify("T9-الإبهام", "T9-الإبهام"));
    EXPECT_FALSE(Device->Verify("T9-الإبهام", "T9-السبابة"));
    Device->Disconnect();
    EXPECT_EQ(Calls.back(), "EndEngine");
    EXPECT_FALSE(Device->IsActive());
    EXPECT_EQ(Device->Serial(), "");
}

// Covers the two ways RegisterData ends without a finger, by time and by cancel, and then captures
// outside an enrolment. Both templates are filled, so an empty result cannot come from a missing
// one.
TEST_F(TZKEngineDeviceTest, AnEnrolmentThatNeverEndsStopsAtItsTimeOrOnCancelWithNothing) {
    ASSERT_TRUE(Device->Connect());
    // Nothing is queued for this first call, so only the timeout can end the wait.
    Device->RegisterTimeout = 150;
    Engine->Templates = {{"9", "T9"}, {"10", "T10"}};
    Shown.clear();
    EXPECT_EQ(Device->RegisterData(), "");
    EXPECT_EQ(Shown, (std::vector<std::string>{"Start Register", "Register timed out"}));
    EXPECT_FALSE(Engine->IsRegister()) << "the engine's enrolment was cancelled";

    // Long enough that the timeout cannot be what ends the second wait; the cancel has to.
    Device->RegisterTimeout = 60000;
    Shown.clear();
    // Queued because RegisterData occupies this thread; the cancel runs when its waiting loop
    // processes pending calls.
    TThread::Queue(nullptr, [this] { Device->CancelRegister(); });
    EXPECT_EQ(Device->RegisterData(), "");
    EXPECT_EQ(Shown, (std::vector<std::string>{"Start Register", "Register cancelled"}));

    // A capture offers the engine's text of its template, with the engine's quality.
    std::vector<std::string> checks;
    Device->OnCheck = [&](TObject*, const std::string& Data, Integer Quality, bool& Accept) {
        checks.push_back(Data + "/" + std::to_string(Quality) + (Accept ? "/accepted" : "/open"));
    };
    // A capture reported as failed must not reach OnCheck. Both captures carry the same bytes, so
    // the single entry expected below comes from the second one.
    Engine->OnCapture(false, TBytes(3, 1));
    Engine->OnCapture(true, TBytes(3, 1));
    EXPECT_EQ(checks, (std::vector<std::string>{prmClasses::prmBase64Encode(TBytes(3, 1)) + "/74/open"}));
}
