#pragma once

// Clipboard, keyboard, screen units, drop-down positions, paint lock, machine and session information.
// The desktop behind them is osDesktop's: the UI toolkit installs the real one; without a display the
// clipboard stays inside the process, the screen has 96 pixels per inch and no key is ever down.

#include <memory>
#include <string>
#include <vector>

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlGeometry.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"

class TControl;

namespace prmUtils {

using osDesktop::TClipFormat;

// Clipboard formats registered under "PNG" and "image/png".
TClipFormat CF_PNG();
TClipFormat CF_IMAGEPNG();

// Nothing for empty text. Otherwise puts the text's UTF-16LE units and a NUL
// unit under the format (other formats stay), then pauses 100 ms.
void SetClipboardText(TClipFormat vFormat, const std::string& vText);
// The format's text up to its first NUL unit when the clipboard holds the
// format; else the clipboard's ordinary text.
std::string GetClipboardText(TClipFormat vFormat);
// A new stream at position 0 with the data of the first format in the list
// that the clipboard holds; when it holds none, the last format's (empty);
// with an empty list, CF_TEXT's. The picture format gives its PNG file bytes.
std::unique_ptr<TMemoryStream> GetClipboardStream(const std::vector<TClipFormat>& vFormats);
// The whole content of the stream under the format and under CF_TEXT.
void CopyStreamToClipboard(TClipFormat vFormat, TStream& vStream);

// Activates the first of the installed input layouts (at most 5 looked at)
// whose primary language (low 10 bits) is the language's, and answers the
// primary language of the layout active before; 0 when none matches.
uint16_t SetKeyboardLayout(uint16_t vLanguage);
// Whether the key is down.
bool IsKeyState(int vKey);
// The characters the key types now; "" for none or a dead key.
std::string GetCharFromVirtualKey(int vKey);

Integer PixelsPerInch();
// Pixels per inch div 72.
Integer PixelsPerPoint();
// Points x pixels per inch div 72.
Integer PointsToPixels(Integer vPoints);
// The popup moved next to the control: below it when it fits there or when
// there is less room above than both its height and the room below, else
// above; its right edge on the control's when right aligned, else its left
// edge on the control's left; then shifted back inside the desktop's width.
TRect GetPopupRect(const TRect& vControl, const TRect& vPopup, const TRect& vDesktop, bool vRightAligned);
// The popup placed by GetPopupRect next to vArea (given in the coordinates of
// the control's parent, turned into screen ones) on the desktop from (0, 0),
// right aligned when the control reads right to left; then its top raised by
// 1, widened by 1 on both sides, and its far edge (left for right to left,
// else right) moved 2 further out.
TRect GetPopupRectControl(const TControl* vControl, const TRect& vArea, const TRect& vPopup);

// Counts locks of the main window's painting while a form opens. The first
// lock switches redraw of a main window that holds child windows off; the
// unlock that brings the count back to 0 switches it on and repaints it. An
// unlock without a lock does nothing.
void LockMainFormPaint();
void UnLockMainFormPaint();
Integer MainFormPaintLocks();

std::string GetCurrentComputerName();
std::string GetCurrentUserName();
std::string GetCurrentIP();
// True for "", "localhost" and "127.0.0.1", case ignored.
bool IsLocalHost(const std::string& vHost);
bool IsRemoteSession();
uint32_t RemoteSessionID();
// "<computer>@<user>" and, in a remote session, the session number after it.
std::string RemoteSessionName();
// Whether the system has what the framework's callers test this for; always.
bool IsWindowsXP();
// Appends the serial ports' device paths, sorted.
void EnumComPorts(TStrings& vList);
// A new sorted list of them.
std::unique_ptr<TStringList> EnumComPorts();
// The face (family) names in a font file, at most 16.
std::vector<std::string> GetFontNames(const std::string& vFontFile);
// Writes "<tag>[<thread id>]: <text>" to the system log at debug level.
void DebugMsg(const std::string& vTag, const std::string& vText);

std::string prmCreateGUID();
std::string prmCreateUUID();
std::string prmCreateUUIDText();

} // namespace prmUtils
