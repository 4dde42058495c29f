#pragma once

// What the touch toolkit's tests share: a theme put in use for one test, a
// touch form shown and made the active window, keys typed into it as the
// window system delivers them, and pictures kept where KV_PNG_DIR says.

#include "modules/pos/tillcore/posClasses.h"
#include "platform/toolkit/tkGraphics.h"
#include "testing/kvKeyboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace postest {

// The theme of that name in use for the test, "Default" again after it.
struct TUseTheme {
    explicit TUseTheme(const std::string& Name) { posThemes::Themes().SetThemeName(Name); }
    ~TUseTheme() { posThemes::Themes().SetThemeName("Default"); }
    TUseTheme(const TUseTheme&) = delete;
    TUseTheme& operator=(const TUseTheme&) = delete;
};

inline void ShowActive(TCustomForm& Form) {
    Form.Show();
    Form.Widget()->activateWindow();
    QApplication::setActiveWindow(Form.Widget());
    QApplication::processEvents();
}

// A key press sent to the form's window with the text it types, then the
// modifiers let go.
inline void Type(TCustomForm& Form, Qt::Key Key, const QString& Text = {},
                 Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, Key, Modifiers, Text);
    QApplication::sendEvent(Form.Widget(), &press);
    kvtest::LetGoOfModifiers(Modifiers);
}

inline TColor Pixel(const QImage& Image, int X, int Y) {
    return tkGraphics::FromQColor(Image.pixelColor(X, Y));
}

// The control's widget as drawn now.
inline QImage Grab(TControl& Control) {
    QApplication::processEvents();
    return Control.Grab().convertToFormat(QImage::Format_RGB32);
}

// Saves the picture under KV_PNG_DIR (when set) and answers its path.
inline std::string Keep(const QImage& Image, const std::string& Name) {
    const char* folder = std::getenv("KV_PNG_DIR");
    if (folder == nullptr || *folder == 0) return {};
    std::filesystem::create_directories(folder);
    const std::string path = (std::filesystem::path(folder) / Name).string();
    Image.save(QString::fromStdString(path));
    return path;
}

} // namespace postest
