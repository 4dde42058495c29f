#pragma once

// The bill screen of the client's walk tests, worked as a user works it: found
// among the forms, its controls by name, keys typed into its lines grid.

#include "modules/stock/forms/stcDBForms.h"

#include "core/session/tests/vqeClientWalk.h"

#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkForms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <string>

namespace stpwtest {

// The bill screen the plug-in shows (known here by its class name: the tests
// link the libraries, not the plug-in's units).
inline TstcBilMunimentForm* BillScreen() {
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TstcBilMunimentForm*>(Application()->Forms(i));
            form != nullptr && form->Visible() && form->ClassName() == "TstockplugBillsForm")
            return form;
    return nullptr;
}

// The control named vName inside vParent, or nullptr.
inline TControl* Named(const TWinControl& vParent, const std::string& vName) {
    for (int i = 0; i < vParent.ControlCount(); ++i) {
        TControl* control = vParent.Controls(i);
        if (control->Name() == vName) return control;
        if (const auto* inner = dynamic_cast<const TWinControl*>(control))
            if (TControl* found = Named(*inner, vName)) return found;
    }
    return nullptr;
}

// The widget a key goes to: the one with the focus inside the grid (its cell
// editor once one is open), else the grid itself.
inline QWidget* KeyTarget(TprmCustomGrid& vGrid) {
    QWidget* grid = vGrid.Widget();
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && grid != nullptr && (focus == grid || grid->isAncestorOf(focus))) return focus;
    return grid;
}

// One key pressed and let go on the grid, as the keyboard gives it.
inline void Key(TprmCustomGrid& vGrid, int vKey, const QString& vText = {}) {
    QKeyEvent press(QEvent::KeyPress, vKey, Qt::NoModifier, vText);
    QApplication::sendEvent(KeyTarget(vGrid), &press);
    QKeyEvent release(QEvent::KeyRelease, vKey, Qt::NoModifier, vText);
    QApplication::sendEvent(KeyTarget(vGrid), &release);
    vqetest::WalkSettle();
}

// vText typed into the cell (vRow, vColumn), ended by Return.
inline void TypeCell(TprmCustomGrid& vGrid, Integer vRow, TprmCustomColumn& vColumn, const std::string& vText) {
    vGrid.SetCurCell(vRow, vColumn.VisibleIndex(), false, false);
    vqetest::WalkSettle();
    for (const QChar c : QString::fromStdString(vText)) {
        const int key = c.isDigit()        ? int(Qt::Key_0) + c.digitValue()
                        : c == QChar(u'.') ? int(Qt::Key_Period)
                                           : int(c.unicode());
        Key(vGrid, key, QString(c));
    }
    Key(vGrid, Qt::Key_Return);
}

} // namespace stpwtest
