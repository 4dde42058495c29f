#pragma once

// Standard dialogs. The save dialog asks its chooser for a file name; the
// chooser is Qt's file dialog unless another is installed (tests, scripted
// runs), so no window needs a person to answer it.

#include <functional>
#include <string>

class TSaveDialog {
public:
    std::string ClassName() const { return "TSaveDialog"; }

    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& Value) { FFileName = Value; }
    // Added (after a ".") to a chosen name that has no extension.
    const std::string& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const std::string& Value) { FDefaultExt = Value; }
    // "Description|*.ext|..." pairs.
    const std::string& Filter() const { return FFilter; }
    void SetFilter(const std::string& Value) { FFilter = Value; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }

    // Asks the chooser; true, with FileName set, when a name was chosen.
    bool Execute();

private:
    std::string FFileName;
    std::string FDefaultExt;
    std::string FFilter;
    std::string FTitle;
};

namespace tkDialogs {
// Answers the dialog: true and the chosen name in FileName, or false.
using TSaveChooser = std::function<bool(const TSaveDialog& Dialog, std::string& FileName)>;
// Installs a chooser (an empty one puts Qt's file dialog back); answers the previous one.
TSaveChooser SetSaveChooser(TSaveChooser Chooser);
} // namespace tkDialogs
