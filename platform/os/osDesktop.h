#pragma once

// The desktop as the framework sees it: clipboard, keyboard state and input
// layouts, screen density and the main window's redraw switch. One interface,
// IDesktop, with an implementation installed by the UI toolkit when there is a
// display; until then (and in services and tests) the no-display default
// answers: a clipboard kept inside the process, 96 pixels per inch, no key
// down, no input layouts and no main window.
//
// Clipboard formats are 16-bit numbers as the framework's callers name them:
// CF_TEXT (1, 8-bit text, which on Linux is UTF-8), CF_UNICODETEXT (13,
// UTF-16LE), and formats registered by name (RegisterClipboardFormat), numbered
// from 0xC000 up. A toolkit implementation maps them onto MIME types.
//
// Main thread only, like the controls that use it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/rtlTypes.h"

namespace osDesktop {

using TClipFormat = uint16_t;

inline constexpr TClipFormat CF_TEXT = 1;
inline constexpr TClipFormat CF_UNICODETEXT = 13;

// The number of a format registered under that name, the same for every call
// with that name (case ignored); 0 for an empty name.
TClipFormat RegisterClipboardFormat(std::string_view Name);
// The name a format was registered under; "" for a predefined or unknown one.
std::string ClipboardFormatName(TClipFormat Format);
// Text of CF_UNICODETEXT-style data: its UTF-16LE units up to the first NUL unit.
std::string UnicodeTextOf(const TBytes& Data);
// The toolkit's picture format ("Picture"): its data is the picture as PNG file bytes.
TClipFormat CF_PICTURE();

class IDesktop {
public:
    virtual ~IDesktop() = default;

    // Clipboard.
    virtual bool HasClipboardFormat(TClipFormat Format) const = 0;
    // The bytes under the format; empty when it is not on the clipboard. For
    // CF_PICTURE() a toolkit draws the clipboard's picture into a new PNG
    // (RGB, 16 bits per sample, the picture's size) and gives the file bytes.
    virtual TBytes ClipboardData(TClipFormat Format) const = 0;
    // Puts the bytes under the format; the other formats on the clipboard stay.
    virtual void SetClipboardData(TClipFormat Format, const TBytes& Data) = 0;
    // The clipboard's ordinary text (UTF-8), "" when it holds none.
    virtual std::string ClipboardText() const = 0;
    // Takes every format off the clipboard.
    virtual void EmptyClipboard() = 0;

    // Keyboard, by the virtual-key numbers the framework's callers use.
    virtual bool IsKeyDown(int VirtualKey) const = 0;
    // The text the key types under the current state and layout; "" for none
    // or a dead key.
    virtual std::string CharFromVirtualKey(int VirtualKey) const = 0;
    // The language identifiers of the installed input layouts, in their order.
    virtual std::vector<uint16_t> KeyboardLayouts() const = 0;
    // The language identifier of the active layout; 0 when there is none.
    virtual uint16_t ActiveKeyboardLayout() const = 0;
    // Activates the layout at that index of KeyboardLayouts().
    virtual void ActivateKeyboardLayout(size_t Index) = 0;

    // Screen: logical pixels per inch.
    virtual int PixelsPerInch() const = 0;

    // Main window: whether it is a frame holding child windows (only such a
    // window is locked while a form opens), and switching its redraw off and
    // on; switching on repaints it with its frame and all children.
    virtual bool HasMdiMainWindow() const = 0;
    virtual void SetMainWindowRedraw(bool Enabled) = 0;

    // Lets the user pick a folder in the desktop's folder chooser, titled
    // Caption and opened at Folder when it exists. On OK Folder is the chosen
    // path and the answer true; on cancel Folder is "" and the answer false.
    // Without a display nothing can be chosen: "" and false.
    virtual bool SelectFolder(const std::string& Caption, std::string& Folder) {
        (void)Caption;
        Folder.clear();
        return false;
    }
};

// The no-display desktop.
class TDefaultDesktop : public IDesktop {
public:
    bool HasClipboardFormat(TClipFormat Format) const override;
    TBytes ClipboardData(TClipFormat Format) const override;
    void SetClipboardData(TClipFormat Format, const TBytes& Data) override;
    // CF_UNICODETEXT up to its first NUL, else CF_TEXT up to its first NUL.
    std::string ClipboardText() const override;
    void EmptyClipboard() override { FClipboard.clear(); }

    bool IsKeyDown(int) const override { return false; }
    std::string CharFromVirtualKey(int) const override { return {}; }
    std::vector<uint16_t> KeyboardLayouts() const override { return {}; }
    uint16_t ActiveKeyboardLayout() const override { return 0; }
    void ActivateKeyboardLayout(size_t) override {}

    int PixelsPerInch() const override { return 96; }

    bool HasMdiMainWindow() const override { return false; }
    void SetMainWindowRedraw(bool) override {}

private:
    std::vector<std::pair<TClipFormat, TBytes>> FClipboard; // in the order put
};

// The installed desktop; the no-display default when none is installed.
IDesktop& Desktop();
// Installs an implementation (nullptr goes back to the default) and answers
// the one installed before, nullptr for the default.
std::shared_ptr<IDesktop> SetDesktop(std::shared_ptr<IDesktop> Value);

} // namespace osDesktop
