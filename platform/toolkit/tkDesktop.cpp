/*
 * Answers osDesktop's questions about clipboard, keyboard, screen and main form from Qt's
 * application-wide objects. Clipboard calls first sort the format into text, picture or other, and
 * use a MIME type only for the last. Writing one format rebuilds the whole clipboard content
 * around it, because Qt replaces the content as a unit. Key state comes partly from Qt and partly
 * from a set that TKeyWatcher fills as events pass through the application, shared between the
 * watcher and TQtDesktop. Install and Uninstall put the object in place and take it away.
 */
#include "platform/toolkit/tkDesktop.h"

#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkForms.h"

#include "platform/rtl/rtlUnicode.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// The codes IsKeyDown treats specially; any other code is looked up in the set of watched keys.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;

// The application no longer has the keyboard: the window system sends the
// releases of the keys held to whichever application has it now.
bool LosesTheKeyboard(const QEvent& Event) {
    if (Event.type() == QEvent::ApplicationDeactivate) return true;
    return Event.type() == QEvent::ApplicationStateChange &&
           static_cast<const QApplicationStateChangeEvent&>(Event).applicationState() != Qt::ApplicationActive;
}

// Notes the keys pressed and released anywhere in the application, and
// forgets them all when the application loses the keyboard (a key let go
// while another application had the focus sends its release there).
class TKeyWatcher : public QObject {
public:
    explicit TKeyWatcher(std::shared_ptr<std::set<int>> Keys) : FKeys(std::move(Keys)) {}

protected:
    // Installed on the application object, so it sees events bound for any object. One key press
    // can pass several times, to the window object and then to a widget and its parents; only
    // widget deliveries count, and repeats among them do no harm because a set insert or erase can
    // be repeated.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (LosesTheKeyboard(*Event)) {
            FKeys->clear();
        } else if ((Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease) &&
                   Watched->isWidgetType()) {
            auto* key = static_cast<QKeyEvent*>(Event);
            // A held key may arrive as a stream of repeated releases and presses; skipping them
            // keeps it marked as down until the real release.
            if (!key->isAutoRepeat())
                if (const int vk = tkControls::VirtualKeyOf(key->key()); vk != 0) {
                    if (Event->type() == QEvent::KeyPress)
                        FKeys->insert(vk);
                    else
                        FKeys->erase(vk);
                }
        }
        // False lets the event go on to its receiver: the filter only watches.
        return false;
    }

private:
    std::shared_ptr<std::set<int>> FKeys;
};

QClipboard* Clipboard() {
    return QGuiApplication::clipboard();
}

TBytes BytesOf(const QByteArray& Data) {
    return TBytes(Data.begin(), Data.end());
}

// A copy of what the clipboard holds, so that one format can change while the
// others stay.
std::unique_ptr<QMimeData> CopyOfClipboard() {
    auto copy = std::make_unique<QMimeData>();
    if (const QMimeData* current = Clipboard()->mimeData()) {
        for (const QString& format : current->formats())
            copy->setData(format, current->data(format));
        // Image data is carried over separately from the byte formats, so that hasImage still
        // holds for the copy.
        if (current->hasImage()) copy->setImageData(current->imageData());
    }
    return copy;
}

// Data without a NUL is taken whole; the bytes "ab", 0, "c" give "ab".
std::string TextUpToNul(const TBytes& Data) {
    return std::string(Data.begin(), std::find(Data.begin(), Data.end(), uint8_t{0}));
}

// The picture as a PNG of 16 bits per RGB sample.
TBytes PngOf(const QImage& Image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    Image.convertToFormat(QImage::Format_RGBX64).save(&buffer, "PNG");
    return BytesOf(png);
}

TCustomForm* MainForm() {
    return Application() ? Application()->MainForm() : nullptr;
}

} // namespace

// The set must exist before the watcher, which takes a share of it. Without an application object
// no filter is installed, and the set stays empty.
TQtDesktop::TQtDesktop() : FKeysDown(std::make_shared<std::set<int>>()) {
    FKeyWatcher = std::make_unique<TKeyWatcher>(FKeysDown);
    if (qApp) qApp->installEventFilter(FKeyWatcher.get());
}

TQtDesktop::~TQtDesktop() {
    if (qApp) qApp->removeEventFilter(FKeyWatcher.get());
}

// The empty answer for text and pictures is not a usable type, so callers must deal with those
// formats first, as the clipboard methods here do. A format without a registered name gets a type
// ending in its number.
QString TQtDesktop::MimeTypeOf(osDesktop::TClipFormat Format) {
    if (Format == osDesktop::CF_TEXT || Format == osDesktop::CF_UNICODETEXT || Format == osDesktop::CF_PICTURE())
        return {};
    const std::string name = osDesktop::ClipboardFormatName(Format);
    if (name.empty()) return QStringLiteral("application/x-velqor-clip-%1").arg(Format);
    if (name.find('/') != std::string::npos) return QString::fromStdString(name);
    return "application/x-velqor-clip-" + QString::fromStdString(name);
}

bool TQtDesktop::HasClipboardFormat(osDesktop::TClipFormat Format) const {
    const QMimeData* data = Clipboard()->mimeData();
    if (!data) return false;
    if (Format == osDesktop::CF_TEXT || Format == osDesktop::CF_UNICODETEXT) return data->hasText();
    if (Format == osDesktop::CF_PICTURE()) return data->hasImage();
    return data->hasFormat(MimeTypeOf(Format));
}

// A format the clipboard lacks gives empty bytes, whereas empty text still gives its terminator.
// "ab" becomes 61 00 62 00 00 00 as CF_UNICODETEXT (little-endian UTF-16) and 61 62 00 as CF_TEXT
// (UTF-8).
TBytes TQtDesktop::ClipboardData(osDesktop::TClipFormat Format) const {
    if (!HasClipboardFormat(Format)) return {};
    const QMimeData* data = Clipboard()->mimeData();
    if (Format == osDesktop::CF_UNICODETEXT) {
        TBytes units = rtl::Utf8ToUtf16LEBytes(data->text().toStdString());
        units.push_back(0);
        units.push_back(0);
        return units;
    }
    if (Format == osDesktop::CF_TEXT) {
        const QByteArray text = data->text().toUtf8();
        TBytes bytes = BytesOf(text);
        bytes.push_back(0);
        return bytes;
    }
    if (Format == osDesktop::CF_PICTURE()) return PngOf(Clipboard()->image());
    return BytesOf(data->data(MimeTypeOf(Format)));
}

// Starts from a copy of the current content, since setMimeData would otherwise drop the other
// formats. Both text formats write the same clipboard text, so setting one changes what the other
// reads.
void TQtDesktop::SetClipboardData(osDesktop::TClipFormat Format, const TBytes& Data) {
    std::unique_ptr<QMimeData> content = CopyOfClipboard();
    if (Format == osDesktop::CF_UNICODETEXT)
        content->setText(QString::fromStdString(osDesktop::UnicodeTextOf(Data)));
    else if (Format == osDesktop::CF_TEXT)
        content->setText(QString::fromStdString(TextUpToNul(Data)));
    else if (Format == osDesktop::CF_PICTURE())
        content->setImageData(QImage::fromData(Data.data(), int(Data.size())));
    else
        content->setData(MimeTypeOf(Format),
                         QByteArray(reinterpret_cast<const char*>(Data.data()), qsizetype(Data.size())));
    // The clipboard takes ownership of the object, hence release() rather than get().
    Clipboard()->setMimeData(content.release());
}

std::string TQtDesktop::ClipboardText() const {
    return Clipboard()->text().toStdString();
}

void TQtDesktop::EmptyClipboard() {
    Clipboard()->clear();
}

// For Shift, Ctrl and Alt either source is enough: the modifiers Qt queries at this moment, or a
// press the watcher noted. Mouse buttons never enter the watched set.
bool TQtDesktop::IsKeyDown(int VirtualKey) const {
    switch (VirtualKey) {
    case VK_SHIFT:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier) || FKeysDown->count(VirtualKey);
    case VK_CONTROL:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier) || FKeysDown->count(VirtualKey);
    case VK_MENU:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier) || FKeysDown->count(VirtualKey);
    case VK_LBUTTON:
        return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    case VK_RBUTTON:
        return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
    case VK_MBUTTON:
        return QGuiApplication::mouseButtons().testFlag(Qt::MiddleButton);
    default:
        return FKeysDown->count(VirtualKey) > 0;
    }
}

std::string TQtDesktop::CharFromVirtualKey(int VirtualKey) const {
    // Letter key codes equal the upper-case ASCII codes, so without Shift 'Q' gives 81 - 65 + 97 =
    // 113, which is 'q'.
    if (VirtualKey >= 'A' && VirtualKey <= 'Z')
        return std::string(1, char(IsKeyDown(VK_SHIFT) ? VirtualKey : VirtualKey - 'A' + 'a'));
    if ((VirtualKey >= '0' && VirtualKey <= '9') || VirtualKey == ' ') return std::string(1, char(VirtualKey));
    return {};
}

int TQtDesktop::PixelsPerInch() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Rounded rather than cut off, so 95.6 gives 96; 96 is also the answer when there is no
    // screen.
    return screen ? int(std::lround(screen->logicalDotsPerInch())) : 96;
}

bool TQtDesktop::HasMdiMainWindow() const {
    const TCustomForm* main = MainForm();
    return main && main->FormStyle() == fsMDIForm;
}

// The calls do not nest: a single true ends any number of earlier falses. The repaint happens
// before the call returns, not at the next pass of the event loop.
void TQtDesktop::SetMainWindowRedraw(bool Enabled) {
    TCustomForm* main = MainForm();
    QWidget* widget = main ? main->Widget() : nullptr;
    if (!widget) return;
    widget->setUpdatesEnabled(Enabled);
    if (Enabled) widget->repaint();
}

// Folder is both input and output: it names the starting directory if that exists, and is cleared
// on cancel, so a caller that needs the old value must keep its own copy.
bool TQtDesktop::SelectFolder(const std::string& Caption, std::string& Folder) {
    TCustomForm* main = MainForm();
    QFileDialog dialog(main ? main->Widget() : nullptr, QString::fromStdString(Caption));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setObjectName("SelectFolder");
    if (!Folder.empty() && QDir(QString::fromStdString(Folder)).exists())
        dialog.setDirectory(QString::fromStdString(Folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        Folder.clear();
        return false;
    }
    Folder = dialog.selectedFiles().first().toStdString();
    return true;
}

namespace tkDesktop {

// The application object must already exist, or the new desktop's key watcher is not attached.
void Install() {
    osDesktop::SetDesktop(std::make_shared<TQtDesktop>());
}

void Uninstall() {
    // The current desktop can only be learnt by replacing it, so it is taken out first, then put
    // back if it is of another type.
    std::shared_ptr<osDesktop::IDesktop> previous = osDesktop::SetDesktop(nullptr);
    // Another implementation stays where it was.
    if (previous && !dynamic_cast<TQtDesktop*>(previous.get())) osDesktop::SetDesktop(previous);
}

} // namespace tkDesktop
