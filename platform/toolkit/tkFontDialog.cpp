/*
 * Runs the font dialog on a copy of the font, through the installed chooser or, when that is
 * empty, through Qt's dialog.
 */
#include "platform/toolkit/tkFontDialog.h"

#include "platform/toolkit/tkForms.h"

#include <QFontDialog>

namespace {

tkFontDialog::TFontChooser& Chooser() {
    static tkFontDialog::TFontChooser chooser;
    return chooser;
}

bool QtChooser(TFont& Font) {
    QWidget* parent = Application() && Application()->MainForm() ? Application()->MainForm()->Widget() : nullptr;
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, Font.ToQFont(), parent);
    if (!ok) return false;
    Font.SetName(chosen.family().toStdString());
    // A QFont sized in pixels reports a point size of -1; the old size then stays.
    if (chosen.pointSize() > 0) Font.SetSize(chosen.pointSize());
    TFontStyles style;
    if (chosen.bold()) style.Include(fsBold);
    if (chosen.italic()) style.Include(fsItalic);
    if (chosen.underline()) style.Include(fsUnderline);
    if (chosen.strikeOut()) style.Include(fsStrikeOut);
    Font.SetStyle(style);
    return true;
}

} // namespace

bool TFontDialog::Execute() {
    TFont chosen;
    // The chooser works on this copy, so FFont is untouched when it answers false, even if it
    // changed the font before.
    chosen.Assign(FFont);
    const bool ok = Chooser() ? Chooser()(chosen) : QtChooser(chosen);
    if (ok) FFont.Assign(chosen);
    return ok;
}

namespace tkFontDialog {

TFontChooser SetFontChooser(TFontChooser Value) {
    TFontChooser previous = std::move(Chooser());
    Chooser() = std::move(Value);
    return previous;
}

} // namespace tkFontDialog
