#pragma once

// The report script editor: the report's three Lua scripts ("Details" for
// each new detail row, "Start" and "Finish" around the run) in a code editor
// with the script keywords coloured, completion of the script objects, the
// colours and the report's cell names, and a list of ready snippets. OK
// compiles every script of the report (without running it) and keeps the
// window open with the first compile error shown.
//
// The text of a script is stored in the report when the user switches to
// another script and on OK (Save); Cancel does not undo what switching stored.
//
// Main thread only.

#include "framework/designers/pmrLayouts.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/reports/pmrClasses.h"

#include "platform/toolkit/tkCodeEdit.h"
#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkSplitter.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCodeEditForm : public TprmForm {
public:
    // One snippet of KeyList.
    struct TSnippet {
        std::string Text;
        std::string Description;
    };

    TCodeEditForm();
    ~TCodeEditForm() override;
    std::string ClassName() const override { return "TCodeEditForm"; }

    // The name of the script shown ("Details" at first).
    const std::string& CurName() const { return FCurName; }
    TpmrCustomReport* Report() const { return FReport; }
    // Stores the report, fills the completion and the snippets
    // (UpdateAutoComplete) and shows the current script (Load).
    void SetReport(TpmrCustomReport* Value);

    // The editor shows the code of the script CurName (added empty when missing).
    void Load();
    // The script CurName := the editor's text without leading and trailing blanks.
    void Save();
    // Saves the shown script and shows the one named AName.
    void SelectScript(const std::string& AName);
    // The keywords, the completion entries and the snippets from the fixed
    // entries and the report's design cells.
    void UpdateAutoComplete();
    // Inserts the snippet in place of the selection: the caret goes to the
    // place of its "|" (which is left out), else before its last character.
    void InsertSnippet(const std::string& Snippet);
    // Inserts the selected snippet of KeyList; nothing without a selection.
    void InsertSelectedSnippet();
    const std::vector<TSnippet>& Snippets() const { return FSnippets; }
    // OK: saves, compiles every script of the report in order and closes with
    // the OK result when all compile; else shows the first error and stays.
    void OkClick();
    // The first compile error of the report's scripts; empty when all compile.
    std::string CompileErrors() const;

    std::string GetHelpFileName() override { return "CodeEdit"; }

    TCodeEdit SynEdit;
    TPanel SidePanel;
    // Between the editor and the side panel: dragging it widens one and narrows the other.
    TSplitter Splitter;
    TPanel BottomPanel;
    TLabel DescLabel;
    TprmCheckBox CodeActiveChk;
    TButton CloseBtn;
    TButton OkBtn;
    TpmrClickListBox& SectionList() const { return *FSectionList; }
    TpmrClickListBox& KeyList() const { return *FKeyList; }

protected:
    void BiDiModeChanged() override;

private:
    void AddCompletion(const std::string& Keyword, const std::string& Insert, const std::string& Kind,
                       const std::string& Description);
    void KeyChanged();

    std::string FCurName;
    TpmrCustomReport* FReport = nullptr;
    std::vector<TSnippet> FSnippets;
    std::unique_ptr<TpmrClickListBox> FSectionList;
    std::unique_ptr<TpmrClickListBox> FKeyList;
};
