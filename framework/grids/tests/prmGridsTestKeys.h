#pragma once

// Keys sent to a grid as the keyboard gives them, shared by the tests that
// type into grid cells: each key goes to the widget that has the focus inside
// the grid (the cell's editor once one is open), else to the grid itself, and
// the events it queued are run before the next key.

#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <string>

namespace prmGridsTest {

inline QWidget* KeyTarget(TprmCustomGrid& vGrid) {
    QWidget* grid = vGrid.Widget();
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && grid != nullptr && (focus == grid || grid->isAncestorOf(focus))) return focus;
    // A window that is not the active one gives no focus: the open editor's
    // line still takes what the user types.
    if (vGrid.Editing())
        if (const auto* column = dynamic_cast<const TprmControlColumn*>(vGrid.CurColumn()))
            if (const auto* edit = dynamic_cast<const TEdit*>(column->EditControl());
                edit != nullptr && edit->LineEdit() != nullptr)
                return edit->LineEdit();
    return grid;
}

// One key pressed and let go.
inline void Key(TprmCustomGrid& vGrid, int vKey, const QString& vText = {}) {
    QKeyEvent press(QEvent::KeyPress, vKey, Qt::NoModifier, vText);
    QApplication::sendEvent(KeyTarget(vGrid), &press);
    QKeyEvent release(QEvent::KeyRelease, vKey, Qt::NoModifier, vText);
    QApplication::sendEvent(KeyTarget(vGrid), &release);
    Application()->ProcessMessages();
}

// vText typed, a key per character.
inline void Type(TprmCustomGrid& vGrid, const std::string& vText) {
    for (const QChar c : QString::fromStdString(vText)) {
        const int key = c.isDigit()        ? int(Qt::Key_0) + c.digitValue()
                        : c == QChar(u'.') ? int(Qt::Key_Period)
                        : c == QChar(u' ') ? int(Qt::Key_Space)
                                           : int(c.toUpper().unicode());
        Key(vGrid, key, QString(c));
    }
}

// The cell (vRow, vColumn) made current, vText typed into it and taken with
// Enter.
inline void TypeCell(TprmCustomGrid& vGrid, Integer vRow, TprmCustomColumn& vColumn, const std::string& vText) {
    vGrid.SetCurCell(vRow, vColumn.VisibleIndex(), false, false);
    Application()->ProcessMessages();
    Type(vGrid, vText);
    Key(vGrid, Qt::Key_Return, "\r");
}

} // namespace prmGridsTest
