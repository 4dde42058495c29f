// The options viewer.
#include "core/users/OptionsViewer.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/toolkit/tkForms.h"

// TreeOwned is declared before Tree in the header, so it is initialised first and Tree can be
// bound to the object it holds; swapping the two declarations would bind the reference through an
// empty pointer. The body builds the frame alone, since no option manager is set yet.
TOptionsViewerForm::TOptionsViewerForm() : TreeOwned(rtl::New<TprmTree>()), Tree(*TreeOwned) {
    SetName("OptionsViewerForm");
    SetCaption("خيارات");
    SetBiDiMode(Application() ? Application()->BiDiMode() : bdRightToLeft);
    SetPosition(poScreenCenter);
    SetClientSize(640, 440);
    SetKeyPreview(true);

    OptionsInfoLbl.SetName("OptionsInfoLbl");
    OptionsInfoLbl.SetParent(this);
    OptionsInfoLbl.SetAlign(alTop);
    OptionsInfoLbl.SetBounds(0, 0, 640, 26);
    OptionsInfoLbl.SetBevelOuter(bvNone);
    OptionsInfoLbl.SetColor(clGray);
    OptionsInfoLbl.Font().SetColor(clWhite);
    OptionsInfoLbl.Font().SetStyle({fsBold});

    TPanel& buttons = FButtons;
    buttons.SetName("ButtonsPnl");
    buttons.SetParent(this);
    buttons.SetAlign(alBottom);
    buttons.SetBounds(0, 400, 640, 40);
    buttons.SetBevelOuter(bvNone);
    OKBtn.SetName("OKBtn");
    OKBtn.SetParent(&buttons);
    OKBtn.SetCaption("موافق");
    OKBtn.SetDefault(true);
    OKBtn.SetModalResult(mrOk);
    CancelBtn.SetName("CancelBtn");
    CancelBtn.SetParent(&buttons);
    CancelBtn.SetCaption("إلغاء");
    CancelBtn.SetCancel(true);
    CancelBtn.SetModalResult(mrCancel);

    Tree.SetName("Tree");
    Tree.SetParent(this);
    Tree.SetBiDiMode(BiDiMode());
    // The tree stands at the side where reading starts: right when the form reads right to left,
    // otherwise left. The editors' panel takes what remains.
    Tree.SetAlign(UseRightToLeftAlignment() ? alRight : alLeft);
    Tree.SetBounds(0, 26, 200, 374);
    Tree.SetItemHeight(24);
    Tree.OnSelectChanged = [this](TprmCustomTree*, TprmTreeNode* vOld, TprmTreeNode* vNew) {
        TreeSelectChanged(vOld, vNew);
    };

    ControlsPnl.SetName("ControlsPnl");
    ControlsPnl.SetParent(this);
    ControlsPnl.SetAlign(alClient);
    ControlsPnl.SetBevelOuter(bvNone);
    // The option editors take the panel's direction as they are placed on it.
    ControlsPnl.SetBiDiMode(BiDiMode());
    // Needs the width given to FButtons above, from which the left-to-right places are counted.
    PlaceButtons();
}

TOptionsViewerForm::~TOptionsViewerForm() {
    // Called while the tree, the panels and the buttons still exist; as members they are destroyed
    // once this body ends.
    BeforeDestruction();
    ClearControls();
    // The option manager owns the editors: they leave the panel, not the manager.
    while (ControlsPnl.ControlCount() > 0)
        ControlsPnl.Controls(ControlsPnl.ControlCount() - 1)->SetParent(nullptr);
    // The handler captures this, so it is dropped before the controls are taken apart; a selection
    // change from here on can no longer ask for editors.
    Tree.OnSelectChanged = nullptr;
    Tree.SetParent(nullptr);
    ControlsPnl.SetParent(nullptr);
    // FButtons is declared after the two buttons and is therefore destroyed before them, so they
    // leave it first.
    OKBtn.SetParent(nullptr);
    CancelBtn.SetParent(nullptr);
    FButtons.SetParent(nullptr);
    OptionsInfoLbl.SetParent(nullptr);
}

void TOptionsViewerForm::PlaceButtons() {
    // From the reading side's far end: OK, then Cancel.
    const bool rtl = UseRightToLeftReading();
    const Integer width = FButtons.Width();
    // With a width of 640, left to right puts OK at 450 to 535 and Cancel at 540 to 625; right to
    // left puts them at 10 to 95 and 100 to 185.
    const Integer okLeft = rtl ? 10 : width - 190, cancelLeft = rtl ? 100 : width - 100;
    OKBtn.SetBounds(okLeft, 8, 85, 26);
    CancelBtn.SetBounds(cancelLeft, 8, 85, 26);
}

// Scans the manager's whole flat list once per level and recurses into each group it adds. A
// skipped group is not recursed into, which is what hides the enabled groups below a disabled one.
void TOptionsViewerForm::AddGroups(TprmTreeNode* vNode, const std::string& vParent) {
    for (TprmOptionsGroup* group : FOptions->Groups()) {
        if (!group->Enabled() || !rtl::SameText(group->Parent(), vParent)) continue;
        if (vParent.empty() && !group->Parent().empty()) continue;
        // The caption is translated for display, but the node's name stays the raw group name: it
        // is the key that CreateOptionsControls later receives.
        TprmTreeNode* node = vNode != nullptr ? vNode->AddChild(prmLangs::_(group->Caption()), group->Name())
                                              : Tree.Root()->AddChild(prmLangs::_(group->Caption()), group->Name());
        AddGroups(node, group->Name());
    }
}

void TOptionsViewerForm::LoadOptions() {
    if (FOptions == nullptr) return;
    const prmGrids::TUpdateScope update(Tree);
    AddGroups(nullptr, "");
    // A selection that exists already is kept. With no enabled group the tree has no first node,
    // so nothing is selected and no editors are made.
    if (Tree.SelectedNode() == nullptr && Tree.Root()->First() != nullptr) Tree.SetSelectedNode(Tree.Root()->First());
    if (TprmTreeNode* selected = Tree.SelectedNode()) CreateOptionsControls(selected->Name());
}

void TOptionsViewerForm::TreeSelectChanged(TprmTreeNode* /*vOldNode*/, TprmTreeNode* vNewNode) {
    // Losing the selection leaves the last group's editors and path in place.
    if (vNewNode != nullptr) CreateOptionsControls(vNewNode->Name());
}

void TOptionsViewerForm::CreateOptionsControls(const std::string& vGroup) {
    if (vGroup.empty()) return;
    // The path in the user's language: each group's caption translated, as the tree shows them.
    const std::string path = prmEngines::OptionManager()->Path(vGroup);
    std::string shown;
    // "A -> B" takes two passes: the first finds the separator at 1, translates "A" and moves on
    // to 5; the second finds none, translates the rest and ends. A path without a separator is
    // translated whole.
    for (size_t from = 0;;) {
        const size_t at = path.find(" -> ", from);
        shown += prmLangs::_(path.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        shown += " -> ";
        from = at + 4;
    }
    OptionsInfoLbl.SetCaption(shown);
    // Editors of groups visited earlier remain on the panel, so they are hidden before the new
    // group's are placed.
    ClearControls();
    prmEngines::OptionManager()->CreateControls(&ControlsPnl, vGroup);
}

void TOptionsViewerForm::ClearControls() {
    for (Integer i = 0; i < ControlsPnl.ControlCount(); ++i)
        ControlsPnl.Controls(i)->SetVisible(false);
}

// The visibility test matters because hidden editors of other groups may come first on the panel.
// If nothing fits, the focus stays where it is.
void TOptionsViewerForm::FocuseFirstControl() {
    for (Integer i = 0; i < ControlsPnl.ControlCount(); ++i)
        if (auto* control = dynamic_cast<TWinControl*>(ControlsPnl.Controls(i)); control && control->Visible()) {
            control->SetFocus();
            return;
        }
}

// EditOptions hands over the manager after construction, so the tree is filled here and not in the
// constructor.
void TOptionsViewerForm::DoStartUp() {
    TprmForm::DoStartUp();
    LoadOptions();
}

void TOptionsViewerForm::DoAppIdleEvent() {
    TprmForm::DoAppIdleEvent();
}

bool TOptionsViewerForm::ValidateClose(Integer vCloseMode) {
    if (!TprmForm::ValidateClose(vCloseMode)) return false;
    if (FOptions == nullptr) return true;
    // Comes before the test for OK, so closing an unedited dialog with OK also cancels and does
    // not save.
    if (!FOptions->Changed()) {
        ClearControls();
        FOptions->Cancel();
        return true;
    }
    if (vCloseMode == mrOk) {
        ClearControls();
        FOptions->Save();
        return true;
    }
    const Integer answer =
        prmEngines::MsgCustom(MsgSaveChanges, TMsgChoices{mcYes, mcNo, mcCancel}, mcYes, mcNo, msgkConfirmation);
    if (answer == mrYes) {
        ClearControls();
        FOptions->Save();
        return true;
    }
    if (answer == mrNo) {
        ClearControls();
        FOptions->Cancel();
        return true;
    }
    // The editors were not hidden on this path, so the user goes on with the edits as they were.
    return false;
}

namespace OptionsViewer {

// The result tells how the dialog closed, not whether anything was saved: closing by the close box
// and answering Yes saves and still returns false.
bool EditOptions(TprmOptionManager* vOptions) {
    auto* form = TprmForm::CreateModal<TOptionsViewerForm>();
    form->SetOptions(vOptions);
    return form->ShowModal() == mrOk;
}

} // namespace OptionsViewer
