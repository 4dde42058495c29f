// Fingerprint devices and their list: part of the unit vqClasses.

#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlFormat.h"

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
