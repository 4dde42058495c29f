#pragma once

// The open dialog: asks its chooser for an existing file. The chooser is Qt's
// file dialog unless another is installed (tests, scripted runs), so no
// window needs a person to answer it.

#include <functional>
#include <string>

class TOpenDialog {
public:
    std::string ClassName() const { return "TOpenDialog"; }

    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& Value) { FFileName = Value; }
    // The folder the dialog opens in.
    const std::string& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const std::string& Value) { FInitialDir = Value; }
    // "Description|*.ext|..." pairs.
    const std::string& Filter() const { return FFilter; }
    void SetFilter(const std::string& Value) { FFilter = Value; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }

    // Asks the chooser; true, with FileName set, when an existing file was
    // chosen. A chosen name that is no existing file counts as a cancel.
    bool Execute();

private:
    std::string FFileName;
    std::string FInitialDir;
    std::string FFilter;
    std::string FTitle;
};

namespace tkOpenDialog {
// Answers the dialog: true and the chosen name in FileName, or false.
using TOpenChooser = std::function<bool(const TOpenDialog& Dialog, std::string& FileName)>;
// Installs a chooser (an empty one puts Qt's file dialog back); answers the previous one.
TOpenChooser SetOpenChooser(TOpenChooser Chooser);
// "Text|*.txt|All|*" as Qt writes it: "Text (*.txt);;All (*)".
std::string QtFilterOf(const std::string& Filter);
} // namespace tkOpenDialog
