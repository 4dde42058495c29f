#pragma once

// How the first-day walk drives the client as its user does: a screen opened
// from the main window's menu bar by the captions the README names (the top
// caption's button clicked, each caption below reached with the Down arrow
// in its menu and entered with Return), keys typed into the widget that has
// the focus, F9 to add and to save, and buttons pressed by the mouse.

#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeWalkTyping.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include "testing/kvKeyboard.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <string>
#include <vector>

namespace fdwalk {

// A caption as it reads, without its accelerator marks.
inline QString Plain(QString vText) {
    return vText.remove(QChar(u'&'));
}

// The path as the README writes it ("المخزون > بطاقات > الضرائب").
inline std::string PathText(const std::vector<std::string>& vPath) {
    std::string text;
    for (const std::string& caption : vPath)
        text += (text.empty() ? "" : " > ") + caption;
    return text;
}

// The menu bar's button of the caption vCaption; nullptr when none shows it.
inline QToolButton* BarButton(TvqeMainForm& vMain, const QString& vCaption) {
    QToolBar* bar = vMain.MenuBar()->ToolBar();
    if (bar == nullptr) return nullptr;
    for (QToolButton* button : bar->findChildren<QToolButton*>())
        if (button->isVisible() && button->menu() != nullptr && Plain(button->text()) == vCaption) return button;
    return nullptr;
}

// The captions of the menu bar's buttons, in their order.
inline std::vector<std::string> BarCaptions(TvqeMainForm& vMain) {
    std::vector<std::string> captions;
    if (QToolBar* bar = vMain.MenuBar()->ToolBar())
        for (QAction* action : bar->actions())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
                button != nullptr && button->isVisible() && button->menu() != nullptr)
                captions.push_back(Plain(button->text()).toStdString());
    return captions;
}

// One key pressed and let go on vTarget.
inline void SendKey(QWidget* vTarget, int vKey) {
    QKeyEvent press(QEvent::KeyPress, vKey, Qt::NoModifier);
    QApplication::sendEvent(vTarget, &press);
    QKeyEvent release(QEvent::KeyRelease, vKey, Qt::NoModifier);
    QApplication::sendEvent(vTarget, &release);
}

// The entry at vPath opened from the menu bar: the first caption's button
// clicked; in each menu the Down arrow pressed until the next caption is the
// active entry, then Return (which opens a submenu, or runs the entry). A
// screen the entry opens modally runs inside this call: its answers are set
// up before. False, the menus closed, when a caption does not show.
inline bool OpenPath(TvqeMainForm& vMain, const std::vector<std::string>& vPath) {
    if (vPath.size() < 2) return false;
    QToolButton* button = BarButton(vMain, QString::fromStdString(vPath[0]));
    EXPECT_NE(button, nullptr) << "the menu bar shows \"" << vPath[0] << "\" (" << PathText(vPath) << ")";
    if (button == nullptr) return false;
    bool opened = false;
    size_t level = 1;
    QPointer<QMenu> expected = button->menu();
    QElapsedTimer waiting;
    waiting.start();
    QTimer step;
    const auto closeAll = [&] {
        step.stop();
        for (int i = 0; i < 10 && QApplication::activePopupWidget() != nullptr; ++i)
            SendKey(QApplication::activePopupWidget(), Qt::Key_Escape);
    };
    QObject::connect(&step, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || menu != expected) {
            if (waiting.elapsed() > 10000) {
                ADD_FAILURE() << "the menu of \"" << vPath[level - 1] << "\" did not open (" << PathText(vPath) << ")";
                closeAll();
            }
            return;
        }
        const QString wanted = QString::fromStdString(vPath[level]);
        QAction* target = nullptr;
        std::vector<std::string> shown;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible()) continue;
            shown.push_back(Plain(action->text()).toStdString());
            if (target == nullptr && action->isEnabled() && Plain(action->text()) == wanted) target = action;
        }
        if (target == nullptr) {
            ADD_FAILURE() << "the menu \"" << vPath[level - 1] << "\" has no entry \"" << vPath[level] << "\" ("
                          << PathText(vPath) << "); it shows: " << ::testing::PrintToString(shown);
            closeAll();
            return;
        }
        for (size_t presses = 0; menu->activeAction() != target && presses <= shown.size() + 1; ++presses)
            SendKey(menu, Qt::Key_Down);
        EXPECT_EQ(menu->activeAction(), target) << "the Down arrow reached \"" << vPath[level] << "\"";
        const bool last = level + 1 == vPath.size();
        EXPECT_EQ(target->menu() == nullptr, last) << "\"" << vPath[level] << "\" is an entry, not a menu, only last";
        if (last) {
            step.stop();
            opened = true;
            SendKey(menu, Qt::Key_Return);
            return;
        }
        expected = target->menu();
        ++level;
        waiting.restart();
        SendKey(menu, Qt::Key_Return);
    });
    step.start(20);
    // The button opens its menu as the mouse's press comes (its loop may run
    // until the menus close); the menus are walked until the entry runs.
    const QPointer<QToolButton> pressed = button;
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    if (pressed != nullptr) QApplication::sendEvent(pressed, &release);
    while (step.isActive())
        vqetest::WalkSettle();
    vqetest::WalkSettle();
    return opened;
}

// The shown form of class vClass once the entry at vPath opened it; nullptr
// (failing) when it did not show in 20 seconds.
inline TCustomForm* OpenScreen(TvqeMainForm& vMain, const std::vector<std::string>& vPath, const std::string& vClass) {
    if (!OpenPath(vMain, vPath)) return nullptr;
    TCustomForm* form = vqetest::WaitForm(vClass);
    EXPECT_NE(form, nullptr) << PathText(vPath) << " opened no " << vClass;
    return form;
}

// The widget that has the keyboard's focus, else vForm's own.
inline QWidget* Focused(TCustomForm& vForm) {
    QWidget* focused = QApplication::focusWidget();
    return focused != nullptr ? focused : vForm.Widget();
}

// A key pressed on the widget that has the focus, as the keyboard gives it.
inline void PressKey(TCustomForm& vForm, int vKey) {
    SendKey(Focused(vForm), vKey);
    kvtest::LetGoOfModifiers(QGuiApplication::keyboardModifiers());
    vqetest::WalkSettle();
}

// F9: on a record shown, a new one; on one being typed, saved.
inline void F9(TCustomForm& vForm) {
    PressKey(vForm, Qt::Key_F9);
}

// A button (or any control) pressed and let go by the mouse in its middle.
inline void Press(TControl& vControl) {
    vqetest::ClickOn(vControl);
}

} // namespace fdwalk
