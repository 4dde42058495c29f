// Clipboard, keyboard, screen and session information: routines of the unit prmUtils.

#include "framework/objects/prmUtilsDesktop.h"

#include <sys/syslog.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "framework/params/pmpUtils.h"
#include "platform/os/osMachine.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkControls.h"

#include <QGuiApplication>
#include <QScreen>

namespace prmUtils {

namespace {

constexpr int MaxLayoutsLooked = 5;
constexpr uint16_t PrimaryLanguageMask = 0x03FF;
constexpr auto ClipboardSettle = std::chrono::milliseconds(100);

// The process-wide count of main-window paint locks (main thread only).
Integer PaintLocks = 0;

} // namespace

TClipFormat CF_PNG() {
    static const TClipFormat format = osDesktop::RegisterClipboardFormat("PNG");
    return format;
}

TClipFormat CF_IMAGEPNG() {
    static const TClipFormat format = osDesktop::RegisterClipboardFormat("image/png");
    return format;
}

namespace {
// Both are registered when the unit starts, so they keep their numbers
// whoever asks first.
const bool pngFormatsRegistered = (CF_PNG(), CF_IMAGEPNG(), true);
} // namespace

void SetClipboardText(TClipFormat vFormat, const std::string& vText) {
    if (vText.empty()) return;
    TBytes units = rtl::Utf8ToUtf16LEBytes(vText);
    units.push_back(0);
    units.push_back(0);
    osDesktop::Desktop().SetClipboardData(vFormat, units);
    // Gives clipboard viewers and managers time to take the new content.
    std::this_thread::sleep_for(ClipboardSettle);
}

std::string GetClipboardText(TClipFormat vFormat) {
    osDesktop::IDesktop& desktop = osDesktop::Desktop();
    if (!desktop.HasClipboardFormat(vFormat)) return desktop.ClipboardText();
    return osDesktop::UnicodeTextOf(desktop.ClipboardData(vFormat));
}

std::unique_ptr<TMemoryStream> GetClipboardStream(const std::vector<TClipFormat>& vFormats) {
    osDesktop::IDesktop& desktop = osDesktop::Desktop();
    TClipFormat chosen = vFormats.empty() ? osDesktop::CF_TEXT : vFormats.back();
    for (const TClipFormat format : vFormats)
        if (desktop.HasClipboardFormat(format)) {
            chosen = format;
            break;
        }
    const TBytes data = desktop.ClipboardData(chosen);
    auto stream = std::make_unique<TMemoryStream>();
    if (!data.empty()) stream->WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    stream->SetPosition(0);
    return stream;
}

void CopyStreamToClipboard(TClipFormat vFormat, TStream& vStream) {
    TBytes data(static_cast<size_t>(vStream.Size()));
    vStream.SetPosition(0);
    if (!data.empty()) vStream.ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
    osDesktop::IDesktop& desktop = osDesktop::Desktop();
    desktop.SetClipboardData(vFormat, data);
    desktop.SetClipboardData(osDesktop::CF_TEXT, data);
}

uint16_t SetKeyboardLayout(uint16_t vLanguage) {
    osDesktop::IDesktop& desktop = osDesktop::Desktop();
    const std::vector<uint16_t> layouts = desktop.KeyboardLayouts();
    const size_t looked = std::min(layouts.size(), static_cast<size_t>(MaxLayoutsLooked));
    for (size_t i = 0; i < looked; ++i)
        if ((layouts[i] & PrimaryLanguageMask) == (vLanguage & PrimaryLanguageMask)) {
            const uint16_t before = desktop.ActiveKeyboardLayout() & PrimaryLanguageMask;
            desktop.ActivateKeyboardLayout(i);
            return before;
        }
    return 0;
}

bool IsKeyState(int vKey) {
    return osDesktop::Desktop().IsKeyDown(vKey);
}

std::string GetCharFromVirtualKey(int vKey) {
    return osDesktop::Desktop().CharFromVirtualKey(vKey);
}

Integer PixelsPerInch() {
    return osDesktop::Desktop().PixelsPerInch();
}

Integer PixelsPerPoint() {
    return PixelsPerInch() / 72;
}

Integer PointsToPixels(Integer vPoints) {
    return vPoints * PixelsPerInch() / 72;
}

TRect GetPopupRect(const TRect& vControl, const TRect& vPopup, const TRect& vDesktop, bool vRightAligned) {
    TRect popup = vPopup;
    const Integer height = popup.Height();
    const Integer roomBelow = vDesktop.Bottom - vControl.Bottom;
    const Integer roomAbove = vControl.Top - vDesktop.Top;
    if (height < roomBelow || (roomAbove < height && roomAbove < roomBelow))
        popup.Offset(0, vControl.Bottom - popup.Top);
    else
        popup.Offset(0, vControl.Top - popup.Bottom);
    if (vRightAligned)
        popup.Offset(vControl.Right - popup.Right, 0);
    else
        popup.Offset(vControl.Left - popup.Left, 0);
    if (popup.Right > vDesktop.Right)
        popup.Offset(vDesktop.Right - popup.Right, 0);
    else if (popup.Left < vDesktop.Left)
        popup.Offset(vDesktop.Left - popup.Left, 0);
    return popup;
}

TRect GetPopupRectControl(const TControl* vControl, const TRect& vArea, const TRect& vPopup) {
    QPoint origin;
    if (vControl->Parent() && vControl->Parent()->Widget())
        origin = vControl->Parent()->Widget()->mapToGlobal(QPoint(0, 0));
    TRect area = vArea;
    area.Offset(origin.x(), origin.y());
    TRect desktop;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect whole = screen->virtualGeometry();
        desktop = {0, 0, whole.width(), whole.height()};
    }
    const bool rightToLeft = vControl->UseRightToLeftAlignment();
    TRect popup = GetPopupRect(area, vPopup, desktop, rightToLeft);
    popup.Top -= 1;
    popup.Left -= 1;
    popup.Right += 1;
    if (rightToLeft)
        popup.Left -= 2;
    else
        popup.Right += 2;
    return popup;
}

void LockMainFormPaint() {
    if (++PaintLocks != 1) return;
    osDesktop::IDesktop& desktop = osDesktop::Desktop();
    if (desktop.HasMdiMainWindow()) desktop.SetMainWindowRedraw(false);
}

void UnLockMainFormPaint() {
    if (PaintLocks <= 0) return;
    if (--PaintLocks != 0) return;
    osDesktop::IDesktop& desktop = osDesktop::Desktop();
    if (desktop.HasMdiMainWindow()) desktop.SetMainWindowRedraw(true);
}

Integer MainFormPaintLocks() {
    return PaintLocks;
}

std::string GetCurrentComputerName() {
    return osMachine::ComputerName();
}

std::string GetCurrentUserName() {
    return osMachine::UserName();
}

std::string GetCurrentIP() {
    return osMachine::CurrentIP();
}

bool IsLocalHost(const std::string& vHost) {
    return vHost.empty() || rtl::SameText(vHost, "localhost") || vHost == "127.0.0.1";
}

bool IsRemoteSession() {
    return osMachine::IsRemoteSession();
}

uint32_t RemoteSessionID() {
    return osMachine::RemoteSessionID();
}

std::string RemoteSessionName() {
    std::string name = GetCurrentComputerName() + "@" + GetCurrentUserName();
    if (IsRemoteSession()) name += std::to_string(RemoteSessionID());
    return name;
}

bool IsWindowsXP() {
    return true;
}

void EnumComPorts(TStrings& vList) {
    for (const std::string& port : osMachine::SerialPorts())
        vList.Add(port);
}

std::unique_ptr<TStringList> EnumComPorts() {
    auto list = std::make_unique<TStringList>();
    list->SetSorted(true);
    EnumComPorts(*list);
    return list;
}

std::vector<std::string> GetFontNames(const std::string& vFontFile) {
    return osMachine::FontNames(vFontFile);
}

void DebugMsg(const std::string& vTag, const std::string& vText) {
    const std::string line = vTag + "[" + std::to_string(::gettid()) + "]: " + vText;
    ::syslog(LOG_USER | LOG_DEBUG, "%s", line.c_str());
}

std::string prmCreateGUID() {
    return pmu::CreateGuid();
}

std::string prmCreateUUID() {
    return pmu::CreateUUID();
}

std::string prmCreateUUIDText() {
    return pmu::CreateUUIDText();
}

} // namespace prmUtils
