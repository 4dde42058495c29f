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

bool QtChooser(const TOpenDialog& Dialog, std::string& FileName) {
    QWidget* parent = Application() && Application()->MainForm() ? Application()->MainForm()->Widget() : nullptr;
    const QString name = QFileDialog::getOpenFileName(
        parent, QString::fromStdString(Dialog.Title()), QString::fromStdString(Dialog.InitialDir()),
        QString::fromStdString(tkOpenDialog::QtFilterOf(Dialog.Filter())));
    if (name.isEmpty()) return false;
    FileName = name.toStdString();
    return true;
}

} // namespace

bool TOpenDialog::Execute() {
    std::string chosen;
    const bool ok = Chooser() ? Chooser()(*this, chosen) : QtChooser(*this, chosen);
    std::error_code error;
    if (!ok || chosen.empty() || !std::filesystem::is_regular_file(chosen, error)) return false;
    FFileName = chosen;
    return true;
}

namespace tkOpenDialog {

TOpenChooser SetOpenChooser(TOpenChooser Value) {
    TOpenChooser previous = std::move(Chooser());
    Chooser() = std::move(Value);
    return previous;
}

std::string QtFilterOf(const std::string& Filter) {
    const QStringList parts = QString::fromStdString(Filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return out.join(";;").toStdString();
}

} // namespace tkOpenDialog
