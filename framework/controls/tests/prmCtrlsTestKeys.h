#pragma once

// Keys and clicks sent to an edit's line edit as the user's would arrive,
// shared by the tests of the edits.

#include "framework/controls/prmCtrlsEdit.h"

#include "testing/kvKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QString>

namespace prmCtrlsTest {

inline void PressKey(TprmCustomEdit& Edit, Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
                     const QString& Text = {}) {
    QKeyEvent press(QEvent::KeyPress, Key, Modifiers, Text);
    QApplication::sendEvent(Edit.LineEdit(), &press);
    kvtest::LetGoOfModifiers(Modifiers);
}

inline void TypeText(TprmCustomEdit& Edit, const QString& Text) {
    for (QChar c : Text)
        PressKey(Edit, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
}

inline void PressEnter(TprmCustomEdit& Edit) {
    PressKey(Edit, Qt::Key_Return, Qt::NoModifier, "\r");
}

// A press (or release, or both with ClickAt) of the left button at a window point.
inline void Mouse(TprmCustomEdit& Edit, QEvent::Type Type, TPoint P) {
    QMouseEvent event(Type, QPointF(P.X, P.Y), QPointF(P.X, P.Y), Qt::LeftButton,
                      Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Edit.LineEdit(), &event);
}

inline void ClickAt(TprmCustomEdit& Edit, TPoint P) {
    Mouse(Edit, QEvent::MouseButtonPress, P);
    Mouse(Edit, QEvent::MouseButtonRelease, P);
}

inline TPoint CenterOf(const TRect& R) {
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

} // namespace prmCtrlsTest
