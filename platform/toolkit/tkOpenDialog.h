#pragma once

// The open dialog: asks its chooser for an existing file, or for several
// with MultiSelect. The chooser is Qt's
// file dialog unless another is installed (tests, scripted runs), so no
// window needs a person to answer it.

#include <functional>
#include <string>
#include <vector>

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

    // Whether several files may be chosen at once (off by default).
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value) { FMultiSelect = Value; }
    // The chosen files in the chooser's order: one name without MultiSelect.
    const std::vector<std::string>& Files() const { return FFiles; }

    // Asks the chooser; true, with FileName (the first) and Files set, when
    // an existing file was chosen. Chosen names that are no existing file
    // are left out; none left counts as a cancel.
    bool Execute();

private:
    std::string FFileName;
    std::string FInitialDir;
    std::string FFilter;
    std::string FTitle;
    std::vector<std::string> FFiles;
    bool FMultiSelect = false;
};

namespace tkOpenDialog {
// Answers the dialog: true and the chosen name in FileName, or false.
using TOpenChooser = std::function<bool(const TOpenDialog& Dialog, std::string& FileName)>;
// Installs a chooser (an empty one puts Qt's file dialog back); answers the previous one.
TOpenChooser SetOpenChooser(TOpenChooser Chooser);
// Answers a dialog with MultiSelect: true and the chosen names in order, or
// false. Without one installed, an installed TOpenChooser answers with one
// name, else Qt's file dialog for several files does.
using TOpenFilesChooser = std::function<bool(const TOpenDialog& Dialog, std::vector<std::string>& FileNames)>;
TOpenFilesChooser SetOpenFilesChooser(TOpenFilesChooser Chooser);
// "Text|*.txt|All|*" as Qt writes it: "Text (*.txt);;All (*)".
std::string QtFilterOf(const std::string& Filter);
} // namespace tkOpenDialog
