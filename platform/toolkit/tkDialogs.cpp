/*
 * Runs the save dialog through a replaceable chooser held in one program-wide slot, and completes
 * the chosen name with the default extension.
 */
#include "platform/toolkit/tkDialogs.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkOpenDialog.h"

#include <QFileDialog>

#include <filesystem>

namespace {

// Empty until SetSaveChooser fills it; an empty slot sends Execute to QtChooser.
tkDialogs::TSaveChooser& Chooser() {
    static tkDialogs::TSaveChooser chooser;
    return chooser;
}

bool QtChooser(const TSaveDialog& Dialog, std::string& FileName) {
    QWidget* parent = Application() && Application()->MainForm() ? Application()->MainForm()->Widget() : nullptr;
    const QString name = QFileDialog::getSaveFileName(
        parent, QString::fromStdString(Dialog.Title()), QString::fromStdString(Dialog.FileName()),
        QString::fromStdString(tkOpenDialog::QtFilterOf(Dialog.Filter())));
    if (name.isEmpty()) return false;
    FileName = name.toStdString();
    return true;
}

} // namespace

bool TSaveDialog::Execute() {
    std::string chosen;
    const bool ok = Chooser() ? Chooser()(*this, chosen) : QtChooser(*this, chosen);
    // Returning here leaves the earlier FileName untouched.
    if (!ok || chosen.empty()) return false;
    // With "txt" as default, "report" becomes "report.txt", while "report.v2" stays as it is
    // because ".v2" counts as an extension.
    if (!FDefaultExt.empty() && std::filesystem::path(chosen).extension().empty()) chosen += "." + FDefaultExt;
    FFileName = chosen;
    return true;
}

namespace tkDialogs {

TSaveChooser SetSaveChooser(TSaveChooser Value) {
    TSaveChooser previous = std::move(Chooser());
    Chooser() = std::move(Value);
    return previous;
}

} // namespace tkDialogs
