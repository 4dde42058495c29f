#pragma once

// The options viewer: a tree of the enabled option groups (a group under a
// disabled parent is not shown), the editors of the selected group's options
// beside it (made and kept by the option manager), and a save-or-discard
// decision when the dialog closes. Main thread only.

#include "framework/controls/prmCtrls.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/grids/prmGrids.h"
#include "framework/grids/prmTrees.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

class TOptionsViewerForm : public TprmForm {
public:
    TOptionsViewerForm();
    ~TOptionsViewerForm() override;
    std::string ClassName() const override { return "TOptionsViewerForm"; }

    static constexpr std::string_view MsgSaveChanges = "حفظ التغييرات ؟";

    TprmOptionManager* Options() const { return FOptions; }
    void SetOptions(TprmOptionManager* Value) { FOptions = Value; }
    TControl* OverControl() const { return FOverControl; }

    TPanel OptionsInfoLbl;
    std::unique_ptr<TprmTree> TreeOwned;
    TprmTree& Tree;
    TPanel ControlsPnl;
    TButton OKBtn;
    TButton CancelBtn;

    // The enabled top groups, each with its enabled sub-groups (names
    // compared ignoring case), in the groups' order; then the selected node's editors.
    void LoadOptions();
    void TreeSelectChanged(TprmTreeNode* vOldNode, TprmTreeNode* vNewNode);
    // The group's path above the editors, and its editors in ControlsPnl.
    void CreateOptionsControls(const std::string& vGroup);
    // Hides the editors (the option manager keeps them).
    void ClearControls();
    void FocuseFirstControl();

protected:
    void DoStartUp() override;
    void DoAppIdleEvent() override;
    // No change: discards and closes; OK: saves; else asks "حفظ التغييرات ؟":
    // Yes saves, No discards, Cancel keeps the dialog with the edits.
    bool ValidateClose(Integer vCloseMode) override;
    TColor DefaultColor() override { return clWindow; }

private:
    void AddGroups(TprmTreeNode* vNode, const std::string& vParent);
    void PlaceButtons();
    TPanel FButtons;
    TprmOptionManager* FOptions = nullptr;
    TControl* FOverControl = nullptr;
};

namespace OptionsViewer {

// Shows the viewer modally on the manager; true when it closed with OK.
bool EditOptions(TprmOptionManager* vOptions);

} // namespace OptionsViewer
