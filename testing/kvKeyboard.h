#pragma once

// The keyboard's modifiers let go after a test's key press, as the user's
// fingers leave Shift or Ctrl.
//
// Qt takes the modifiers of a key press sent to a widget (a QKeyEvent of an
// ordinary key with Ctrl, Shift ... through QApplication::sendEvent) as the
// keyboard's state: QGuiApplication::keyboardModifiers() and, on the offscreen
// platform, queryKeyboardModifiers() answer them from then on. A release sent
// the same way leaves that state as it is; only a release that comes as the
// window system's does changes it. Without one, a single Ctrl+Shift+V kept
// Shift held for every later test of the process (a kind's menu entry then
// opened the kind's properties, as a Shift+click does, and waited for them).

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <utility>

namespace kvtest {

// Shift, Ctrl, Alt and Meta of vHeld released one after the other, each
// release carrying the modifiers still down, as a keyboard sends them: after
// the last one Qt holds no modifier. The releases go to a widget of their own,
// so no control under test sees them.
inline void LetGoOfModifiers(Qt::KeyboardModifiers vHeld) {
    constexpr std::pair<Qt::Key, Qt::KeyboardModifier> modifiers[] = {{Qt::Key_Meta, Qt::MetaModifier},
                                                                      {Qt::Key_Alt, Qt::AltModifier},
                                                                      {Qt::Key_Control, Qt::ControlModifier},
                                                                      {Qt::Key_Shift, Qt::ShiftModifier}};
    Qt::KeyboardModifiers down = vHeld & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (down == Qt::NoModifier) return;
    QWidget receiver;
    for (const auto& [key, modifier] : modifiers) {
        if (!down.testFlag(modifier)) continue;
        down &= ~Qt::KeyboardModifiers(modifier);
        QKeyEvent release(QEvent::KeyRelease, key, down);
        // As Qt's own test library marks the events it makes: QApplication
        // records the keyboard's state from these only.
        QSpontaneKeyEvent::setSpontaneous(&release);
        QApplication::instance()->notify(&receiver, &release);
    }
}

} // namespace kvtest
