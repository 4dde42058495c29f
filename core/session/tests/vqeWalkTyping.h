#pragma once

// What a client walk does to a screen as its user does: find a control by
// its name, click a control, type keys into a control as the keyboard gives them, wait for
// the screen of a class to show, and open the screen a menu entry runs
// (screens are known by their class names: the walks link the libraries,
// not the plug-ins' units). The plug-ins' walks share these.

#include "core/session/tests/vqeClientWalk.h"
#include "core/session/vqeMain.h"

#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <string>

namespace vqetest {

// The control named vName anywhere on vParent; nullptr when none.
inline TControl* Named(const TWinControl& vParent, const std::string& vName) {
    for (int i = 0; i < vParent.ControlCount(); ++i) {
        TControl* control = vParent.Controls(i);
        if (control->Name() == vName) return control;
        if (const auto* inner = dynamic_cast<const TWinControl*>(control))
            if (TControl* found = Named(*inner, vName)) return found;
    }
    return nullptr;
}

// Where the keyboard's keys for vControl go: the widget inside it that holds
// the focus, else its own widget.
inline QWidget* KeyTarget(TWinControl& vControl) {
    QWidget* focused = QApplication::focusWidget();
    QWidget* own = vControl.Widget();
    return focused != nullptr && (focused == own || own->isAncestorOf(focused)) ? focused : own;
}

// A left click in the middle of the control, as the mouse gives it.
inline void ClickOn(TControl& vControl) {
    QWidget* widget = vControl.Widget();
    ASSERT_NE(widget, nullptr);
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    WalkSettle();
}

// The control's window made the one that holds the keyboard, as a user's
// click on it would, unless a modal window other than it is up. A dialog just
// shown is activated only after its first events: a focus given before then
// is taken by its activation, and the keys (or a Return) typed next reach
// another of its controls.
inline void ActivateWindowOf(TWinControl& vControl) {
    QWidget* window = vControl.Widget()->window();
    if (QApplication::activeWindow() == window || !window->isVisible()) return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != window) return;
    window->activateWindow();
    QElapsedTimer waiting;
    waiting.start();
    while (QApplication::activeWindow() != window && waiting.elapsed() < 2000)
        WalkSettle();
}

// vText typed into the control key by key, as the keyboard gives it.
inline void TypeKeys(TWinControl& vControl, const std::string& vText) {
    ActivateWindowOf(vControl);
    vControl.SetFocus();
    WalkSettle();
    QWidget* target = KeyTarget(vControl);
    for (const QChar c : QString::fromStdString(vText)) {
        const int key = c.isDigit() ? int(Qt::Key_0) + c.digitValue() : c == QChar(u'.') ? int(Qt::Key_Period)
                                                                                           : int(c.unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
    WalkSettle();
}

// The shown form of class vClass; nullptr after 20 seconds.
inline TCustomForm* WaitForm(const std::string& vClass) {
    QElapsedTimer waiting;
    waiting.start();
    while (waiting.elapsed() < 20000) {
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (TCustomForm* form = Application()->Forms(i); form->Visible() && form->ClassName() == vClass)
                return form;
        WalkSettle();
    }
    return nullptr;
}

// The screen the menu entry of vSeed opens, as a click on it opens it.
inline TCustomForm* OpenScreen(TvqeMainForm& vMain, const std::string& vSeed, const std::string& vClass) {
    TTBCustomItem* entry = WalkEntry(vMain.MenuBar()->Items(), vSeed);
    if (entry == nullptr) {
        ADD_FAILURE() << "no menu entry runs " << vSeed;
        return nullptr;
    }
    entry->Click();
    WalkSettle();
    TCustomForm* form = WaitForm(vClass);
    EXPECT_NE(form, nullptr) << vSeed << " opened no " << vClass;
    return form;
}

} // namespace vqetest
