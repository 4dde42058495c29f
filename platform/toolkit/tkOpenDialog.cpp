/*
 * Runs an open dialog through a replaceable chooser and keeps only the answers that name existing
 * files. Execute hands the dialog to AskChooser, which picks an installed chooser or Qt's file
 * dialog, and then filters what comes back. The two choosers are process-wide state, so installing
 * one affects each TOpenDialog executed afterwards.
 */
#include "platform/toolkit/tkOpenDialog.h"

#include "platform/toolkit/tkForms.h"

#include <QFileDialog>
#include <QStringList>

#include <filesystem>

namespace {

tkOpenDialog::TOpenChooser& Chooser() {
    static tkOpenDialog::TOpenChooser chooser;
    return chooser;
}

tkOpenDialog::TOpenFilesChooser& FilesChooser() {
    static tkOpenDialog::TOpenFilesChooser chooser;
    return chooser;
}

// Blocks until the user answers. An empty name is Qt's sign for a cancel, and FileName is then
// left as it was.
bool QtChooser(const TOpenDialog& Dialog, std::string& FileName) {
    QWidget* parent = Application() && Application()->MainForm() ? Application()->MainForm()->Widget() : nullptr;
    const QString name = QFileDialog::getOpenFileName(
        parent, QString::fromStdString(Dialog.Title()), QString::fromStdString(Dialog.InitialDir()),
        QString::fromStdString(tkOpenDialog::QtFilterOf(Dialog.Filter())));
    if (name.isEmpty()) return false;
    FileName = name.toStdString();
    return true;
}

// Appends to FileNames, so the answer means a choice was made only because Execute passes in an
// empty list.
bool QtFilesChooser(const TOpenDialog& Dialog, std::vector<std::string>& FileNames) {
    QWidget* parent = Application() && Application()->MainForm() ? Application()->MainForm()->Widget() : nullptr;
    const QStringList names = QFileDialog::getOpenFileNames(
        parent, QString::fromStdString(Dialog.Title()), QString::fromStdString(Dialog.InitialDir()),
        QString::fromStdString(tkOpenDialog::QtFilterOf(Dialog.Filter())));
    for (const QString& name : names) FileNames.push_back(name.toStdString());
    return !FileNames.empty();
}

// With MultiSelect the order is the installed files chooser, then an installed single chooser,
// then Qt's dialog for several files. Without MultiSelect the files chooser is not asked.
bool AskChooser(const TOpenDialog& Dialog, std::vector<std::string>& FileNames) {
    if (Dialog.MultiSelect() && FilesChooser()) return FilesChooser()(Dialog, FileNames);
    if (Dialog.MultiSelect() && !Chooser()) return QtFilesChooser(Dialog, FileNames);
    std::string chosen;
    const bool ok = Chooser() ? Chooser()(Dialog, chosen) : QtChooser(Dialog, chosen);
    if (ok) FileNames.push_back(chosen);
    return ok;
}

} // namespace

// Both fields are written only on success, so after a cancel FileName and Files still hold their
// earlier values.
bool TOpenDialog::Execute() {
    std::vector<std::string> chosen;
    if (!AskChooser(*this, chosen)) return false;
    std::vector<std::string> files;
    for (const std::string& name : chosen) {
        std::error_code error;
        // The overload with an error code answers false for a path that cannot be examined, where
        // the other one would throw. Folders are dropped too.
        if (!name.empty() && std::filesystem::is_regular_file(name, error)) files.push_back(name);
    }
    if (files.empty()) return false;
    // Copied before the list is moved away on the next line.
    FFileName = files.front();
    FFiles = std::move(files);
    return true;
}

namespace tkOpenDialog {

// Handing back the previous chooser lets a caller install one for a while and restore it
// afterwards.
TOpenChooser SetOpenChooser(TOpenChooser Value) {
    TOpenChooser previous = std::move(Chooser());
    Chooser() = std::move(Value);
    return previous;
}

TOpenFilesChooser SetOpenFilesChooser(TOpenFilesChooser Value) {
    TOpenFilesChooser previous = std::move(FilesChooser());
    FilesChooser() = std::move(Value);
    return previous;
}

// Takes the parts two at a time: "Images|*.png;*.jpg" becomes "Images (*.png *.jpg)", since Qt
// separates patterns by spaces. A last part without a partner is dropped, so an empty filter gives
// "".
std::string QtFilterOf(const std::string& Filter) {
    const QStringList parts = QString::fromStdString(Filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return out.join(";;").toStdString();
}

} // namespace tkOpenDialog
