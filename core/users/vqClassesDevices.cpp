// Fingerprint devices and their list: part of the unit vqClasses.

#include "core/users/vqClasses.h"

#include "core/fingerprint/zkClasses.h"
#include "core/fingerprint/zkfpAPI.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include <QImage>

#include <chrono>

TCustomFingerPrintDevice::~TCustomFingerPrintDevice() {
    Disconnect();
}

bool TCustomFingerPrintDevice::Connect() {
    bool connected = false;
    DoConnect(connected);
    ShowInfo(connected ? "[%s] .... Connected" : "[%s] .... Fail", {Name()});
    return connected;
}

bool TCustomFingerPrintDevice::Verify(const std::string& vTemplate, const std::string& vData) {
    if (vTemplate.empty() || vData.empty()) return false;
    bool result = false;
    DoVerify(vTemplate, vData, result);
    return result;
}

std::string TCustomFingerPrintDevice::RegisterData() {
    std::string data;
    DoGetRegisterData(data);
    return data;
}

std::string TCustomFingerPrintDevice::Name() const {
    const std::string name = ClassName();
    return name.empty() ? name : name.substr(1);
}

std::string TCustomFingerPrintDevice::Title() const {
    return prmLangs::_(Name());
}

std::string TFingerPrintDeviceClass::Title() const {
    return prmLangs::_(Name());
}

void TCustomFingerPrintDevice::ImageReceived(TPicture* vImage, Integer vQuality) {
    if (OnImage) OnImage(this, vImage, vQuality);
}

void TCustomFingerPrintDevice::ShowInfo(const std::string& vText) {
    if (OnInfo) OnInfo(this, vText);
}

void TCustomFingerPrintDevice::ShowInfo(std::string_view vFormat, std::initializer_list<FormatArg> vArgs) {
    ShowInfo(rtl::Format(vFormat, vArgs));
}

void TCustomFingerPrintDevice::Check(const std::string& vData, Integer vQuality, bool& vAccept) {
    if (OnCheck) OnCheck(this, vData, vQuality, vAccept);
}

// ---- the reader of the reader library --------------------------------------------------

namespace {

// The quality this reader gives every picture and sample.
constexpr Integer cZKQuality = 80;

} // namespace

TZKDLLFingerPrintDevice::~TZKDLLFingerPrintDevice() {
    Disconnect();
}

bool TZKDLLFingerPrintDevice::DoGetIsActive() {
    return ZKIsActive();
}

void TZKDLLFingerPrintDevice::DoConnect(bool& vResult) {
    ZKStartThread(
        TZKFP::Class(),
        [this](TZKFinger* Reader, std::unique_ptr<TBitmap>& Image, const TBytes& Template) {
            DataAvailable(Reader, Image.get(), Template);
        },
        {});
    // The thread exists at once; the reader may still fail to open in it.
    const TZKOpenResult open = ZKWaitOpen(OpenTimeout);
    vResult = open.Opened;
    if (vResult) return;
    // Why, where the user sees the reader's state (a log-in dialog's status),
    // else in the log.
    const std::string cause =
        open.Cause == zkfpAPI::NoLibraryText ? prmLangs::_("messages->msgFingerNoLibrary") : open.Cause;
    if (OnInfo)
        ShowInfo("[" + Name() + "] " + cause);
    else
        prmClasses::LogWriteln("[" + Name() + "] " + cause, Integer{0x1FFFFFFF});
    ZKStopThread();
    // A thread that ends by itself frees itself: wait for it, so that IsActive answers false now.
    (void)rtl::ProcessPendingUntil([] { return !ZKIsActive(); }, OpenTimeout);
}

void TZKDLLFingerPrintDevice::DoDisconnect() {
    ZKStopThread();
}

void TZKDLLFingerPrintDevice::DoVerify(const std::string& vTemplate, const std::string& vData, bool& vResult) {
    vResult = ZKMatchTemplate(prmClasses::prmBase64Decode(vTemplate), prmClasses::prmBase64Decode(vData));
}

void TZKDLLFingerPrintDevice::DataAvailable(TZKFinger* vReader, TBitmap* vImage, const TBytes& vTemplate) {
    TPicture picture;
    if (vImage != nullptr) picture.Assign(vImage->Image().convertToFormat(QImage::Format_Grayscale8));
    ImageReceived(&picture, cZKQuality);
    FData = prmClasses::prmBase64Encode(vTemplate);
    bool accept = false;
    Check(FData, cZKQuality, accept);
    if (vReader == nullptr) return;
    // The feedback holds the driver lock, so that no capture talks to the reader meanwhile.
    std::lock_guard lock(ZKDriverLock());
    vReader->Light(accept ? zlGreen : zlRed, 3);
}

// ---- the reader behind the engine control ----------------------------------------------

std::function<std::unique_ptr<IZKFPEngX>()>& TZKFingerPrintDevice::EngineFactory() {
    static std::function<std::unique_ptr<IZKFPEngX>()> factory;
    return factory;
}

TZKFingerPrintDevice::~TZKFingerPrintDevice() {
    Disconnect();
}

void TZKFingerPrintDevice::DoConnect(bool& vResult) {
    vResult = false;
    const std::string prefix = "[" + Name() + "] ";
    if (!EngineFactory()) {
        prmClasses::LogWriteln(prefix + "No fingerprint engine control is installed", Integer{0x1FFFFFFF});
        return;
    }
    try {
        std::unique_ptr<IZKFPEngX> api = EngineFactory()();
        if (api == nullptr) {
            prmClasses::LogWriteln(prefix + "The fingerprint engine control could not be made", Integer{0x1FFFFFFF});
            return;
        }
        if (const Integer code = api->InitEngine(); code != 0) {
            prmClasses::LogWriteln(prefix + "The fingerprint engine did not start (" + std::to_string(code) + ")",
                                   Integer{0x1FFFFFFF});
            return;
        }
        api->SetFPEngineVersion("10");
        api->OnImageReceived = [this](bool& AImageValid) { ImageReceivedEvent(AImageValid); };
        api->OnFeatureInfo = [this](Integer AQuality) { FeatureInfoEvent(AQuality); };
        api->OnEnroll = [this](bool ActionResult, const TBytes& ATemplate) { EnrollEvent(ActionResult, ATemplate); };
        api->OnCapture = [this](bool ActionResult, const TBytes& ATemplate) { CaptureEvent(ActionResult, ATemplate); };
        api->SetName(ClassName());
        api->SetTag(99999);
        FpcHandle = api->CreateFPCacheDBEx();
        FSerial = api->SensorSN();
        FIndex = api->SensorIndex();
        FCount = api->SensorCount();
        FPID = 1;
        FAPI = std::move(api);
        vResult = true;
    } catch (const std::exception& error) {
        prmClasses::LogWriteln(prefix + error.what(), Integer{0x1FFFFFFF});
        FSerial.clear();
        FIndex = 0;
        FCount = 0;
    }
}

void TZKFingerPrintDevice::DoDisconnect() {
    if (FAPI != nullptr) {
        FAPI->FreeFPCacheDB(FpcHandle);
        FAPI->EndEngine();
    }
    FSerial.clear();
    FIndex = 0;
    FCount = 0;
    FAPI.reset();
}

void TZKFingerPrintDevice::DoVerify(const std::string& vTemplate, const std::string& vData, bool& vResult) {
    if (FAPI == nullptr) return;
    std::string registered = vTemplate;
    bool changed = false;
    vResult = FAPI->VerFingerFromStr(registered, vData, false, changed);
}

void TZKFingerPrintDevice::DoGetRegisterData(std::string& vData) {
    if (FAPI == nullptr) return;
    StartRegister();
    FCancelled = false;
    // The enrolment's events come through the main thread's loop, which runs
    // here until the engine ends it, the user cancels or the time is up.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(RegisterTimeout);
    while (FAPI != nullptr && FAPI->IsRegister() && !FCancelled && std::chrono::steady_clock::now() < end) {
        if (Application() != nullptr) Application()->ProcessMessages();
        (void)rtl::CheckSynchronize(10);
    }
    if (FAPI != nullptr && FAPI->IsRegister()) {
        FAPI->CancelEnroll();
        FData.clear();
        ShowInfo(FCancelled ? "Register cancelled" : "Register timed out");
    }
    FCancelled = false;
    vData = FData;
}

void TZKFingerPrintDevice::StartRegister() {
    if (FAPI == nullptr) return;
    FAPI->CancelEnroll();
    FAPI->SetEnrollCount(3);
    FAPI->BeginEnroll();
    FData.clear();
    ShowInfo("Start Register");
}

void TZKFingerPrintDevice::Signal(Integer vCode) {
    if (FAPI == nullptr) return;
    FAPI->ControlSensor(vCode, 1);
    TThread::Sleep(SignalWait);
    FAPI->ControlSensor(vCode, 0);
}

void TZKFingerPrintDevice::ImageReceivedEvent(bool& /*AImageValid*/) {
    const Integer width = FAPI->ImageWidth(), height = FAPI->ImageHeight();
    TPicture picture;
    if (width > 0 && height > 0) {
        TBitmap bitmap(width, height, pf8bit);
        FAPI->PrintImageAt(bitmap.Canvas(), 0, 0, width, height);
        picture.Assign(bitmap.Image().convertToFormat(QImage::Format_Grayscale8));
    }
    FPBeep();
    FPGreen();
    ImageReceived(&picture, FAPI->LastQuality());
}

void TZKFingerPrintDevice::FeatureInfoEvent(Integer AQuality) {
    if (FAPI->IsRegister()) ShowInfo("Register Status: still press finger [%d] times", {FAPI->EnrollIndex()});
    ShowInfo(AQuality == 0 ? "Fingerprint quality [%d] good" : "Fingerprint quality [%d] not good",
             {FAPI->LastQuality()});
}

void TZKFingerPrintDevice::EnrollEvent(bool ActionResult, const TBytes& /*ATemplate*/) {
    if (!ActionResult) {
        ShowInfo("Register Failed");
        return;
    }
    const std::string t9 = FAPI->GetTemplateAsStringEx("9");
    const std::string t10 = FAPI->GetTemplateAsStringEx("10");
    if (t9.empty()) {
        ShowInfo("Register Failed, template length is zero");
        return;
    }
    if (t10.empty())
        ShowInfo("Register 10.0 failed, template length is zero");
    else
        FAPI->AddRegTemplateStrToFPCacheDBEx(FpcHandle, FPID, t9, t10);
    FData = FAPI->GetTemplateAsString();
    ++FPID;
    ShowInfo("Register Succeed");
}

void TZKFingerPrintDevice::CaptureEvent(bool ActionResult, const TBytes& ATemplate) {
    if (!ActionResult) return;
    std::string text;
    FAPI->EncodeTemplate(ATemplate, text);
    bool accept = false;
    Check(text, FAPI->LastQuality(), accept);
}

// ---- the list --------------------------------------------------------------------------

TFingerPrintDevices::~TFingerPrintDevices() = default;

const TFingerPrintDeviceClass* TFingerPrintDevices::Find(const std::string& vName) const {
    if (vName.empty()) return nullptr;
    for (const TFingerPrintDeviceClass& deviceClass : FItems)
        if (deviceClass.Name() == vName || deviceClass.Title() == vName) return &deviceClass;
    return nullptr;
}

std::unique_ptr<TCustomFingerPrintDevice> TFingerPrintDevices::CreateDevice(const std::string& vName) const {
    const TFingerPrintDeviceClass* deviceClass = Find(vName);
    return deviceClass ? deviceClass->Create() : nullptr;
}

IFingerPrintSupport* TFingerPrintDevices::ActiveSupport() const {
    TCustomForm* form = ActiveForm ? ActiveForm() : (Application() ? Application()->ActiveForm() : nullptr);
    return dynamic_cast<IFingerPrintSupport*>(form);
}

void TFingerPrintDevices::SetDeviceName(const std::string& vName) {
    if (vName == DeviceName()) return;
    FDevice.reset();
    FDevice = CreateDevice(vName);
    if (!FDevice) return;
    FDevice->OnImage = [this](TObject* Sender, TPicture* Image, Integer Quality) {
        if (IFingerPrintSupport* support = ActiveSupport()) support->FPImage(Sender, Image, Quality);
    };
    FDevice->OnInfo = [this](TObject* Sender, const std::string& Info) {
        if (IFingerPrintSupport* support = ActiveSupport()) support->FPInfo(Sender, Info);
        prmClasses::LogWriteln(Info, Integer{0x1FFFFFFF});
    };
    FDevice->OnCheck = [this](TObject* Sender, const std::string& Data, Integer Quality, bool& Accept) {
        if (IFingerPrintSupport* support = ActiveSupport()) support->FPCheck(Sender, Data, Quality, Accept);
    };
    FDevice->Connect();
}

namespace vqClasses {

std::string FingerName(Integer vFinger) {
    static const char* const ids[] = {"messages->msgFingerRTHUMB",  "messages->msgFingerRINDEX",
                                      "messages->msgFingerRMIDDLE", "messages->msgFingerRRING",
                                      "messages->msgFingerRLITTLE", "messages->msgFingerLTHUMB",
                                      "messages->msgFingerLINDEX",  "messages->msgFingerLMIDDLE",
                                      "messages->msgFingerLRING",   "messages->msgFingerLLITTLE"};
    if (vFinger < 1 || vFinger > 10) return prmLangs::_("messages->msgFingerNone");
    return prmLangs::_(ids[vFinger - 1]);
}

} // namespace vqClasses
