#include "platform/toolkit/tkDialogs.h"

#include "platform/toolkit/tkForms.h"

#include <QFileDialog>
#include <QStringList>

#include <filesystem>

namespace {

tkDialogs::TSaveChooser& Chooser() {
    static tkDialogs::TSaveChooser chooser;
    return chooser;
}

// "Text|*.txt|All|*" as Qt's "Text (*.txt);;All (*)".
QString QtFilterOf(const std::string& Filter) {
    const QStringList parts = QString::fromStdString(Filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return out.join(";;");
}

bool QtChooser(const TSaveDialog& Dialog, std::string& FileName) {
    QWidget* parent = Application() && Application()->MainForm() ? Application()->MainForm()->Widget() : nullptr;
    const QString name =
        QFileDialog::getSaveFileName(parent, QString::fromStdString(Dialog.Title()),
                                     QString::fromStdString(Dialog.FileName()), QtFilterOf(Dialog.Filter()));
    if (name.isEmpty()) return false;
    FileName = name.toStdString();
    return true;
}

} // namespace

bool TSaveDialog::Execute() {
    std::string chosen;
    const bool ok = Chooser() ? Chooser()(*this, chosen) : QtChooser(*this, chosen);
    if (!ok || chosen.empty()) return false;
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
