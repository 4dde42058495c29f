#pragma once

// The desktop of osDesktop over Qt: the system clipboard (QClipboard), the
// keyboard state the application sees, the screen's density and the main
// form's redraw switch. The application object installs it when it is made
// and puts the no-display default back when it goes.
//
// Clipboard formats map onto MIME types: CF_TEXT and CF_UNICODETEXT onto the
// clipboard's text, the picture format onto its image, a format registered
// under a name with a "/" onto that MIME type and any other registered name
// onto "application/x-velqor-clip-<name>".

#include "platform/os/osDesktop.h"

#include <QString>

#include <memory>
#include <set>

class QObject;

class TQtDesktop : public osDesktop::IDesktop {
public:
    TQtDesktop();
    ~TQtDesktop() override;

    bool HasClipboardFormat(osDesktop::TClipFormat Format) const override;
    TBytes ClipboardData(osDesktop::TClipFormat Format) const override;
    void SetClipboardData(osDesktop::TClipFormat Format, const TBytes& Data) override;
    std::string ClipboardText() const override;
    void EmptyClipboard() override;

    // Shift, Ctrl and Alt from the modifiers, the mouse buttons from the
    // buttons held, any other key from the presses the application saw.
    bool IsKeyDown(int VirtualKey) const override;
    // Letters (upper case while Shift is down), digits and the space bar.
    std::string CharFromVirtualKey(int VirtualKey) const override;
    // Qt offers no list of input layouts: none.
    std::vector<uint16_t> KeyboardLayouts() const override { return {}; }
    uint16_t ActiveKeyboardLayout() const override { return 0; }
    void ActivateKeyboardLayout(size_t) override {}

    int PixelsPerInch() const override;

    // A main form whose style is fsMDIForm.
    bool HasMdiMainWindow() const override;
    // Switches the main form's updates; on again repaints it with its children.
    void SetMainWindowRedraw(bool Enabled) override;

    // Qt's folder chooser (directories only), owned by the main form.
    bool SelectFolder(const std::string& Caption, std::string& Folder) override;

    // The MIME type of a format; empty for the text and picture formats.
    static QString MimeTypeOf(osDesktop::TClipFormat Format);

private:
    std::unique_ptr<QObject> FKeyWatcher;
    std::shared_ptr<std::set<int>> FKeysDown;
};

namespace tkDesktop {
// Installs a TQtDesktop (the application object does it).
void Install();
// Puts the no-display default back when a TQtDesktop is installed.
void Uninstall();
} // namespace tkDesktop
