/*
 * Keeps a tree of elements in step with its parameters, a find box and the element cards. The
 * parameters set the tree's table, chain and field names, then load it and select an element; a
 * refresh loads it again. Keys and the find text move the selection through Locate and ProcessKey,
 * and a changed selection goes out as two events carrying the element's id. In the other direction
 * an incoming ElmLoad event removes, loads, selects or renames a node. The form owns both
 * controls, whose callbacks capture it, so the destructor unhooks them before they go.
 */
#include "core/screens/ElementsTree.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <cstdlib>

namespace {

// The keys with which the tree moves and that type nothing into the find box.
bool IsTreeMoveKey(Word vKey) {
    // Relies on the key codes from page up to the down arrow being consecutive. Down, 0x28, is the
    // upper edge and still counts; the letter A, 0x41, lies outside.
    return vKey >= TprmCustomTree::VkPrior && vKey <= TprmCustomTree::VkDown;
}

std::string Text(const std::shared_ptr<IMiscParams>& vParams, const char* vName) {
    return prmClasses::ParamAsString(vParams->ItemOfName(vName));
}

} // namespace

TElementsTreeForm::TElementsTreeForm()
    : FElmTree(rtl::New<TvqeElementsTree>()), FFindEdit(std::make_unique<TprmEdit>()) {
    SetName("ElementsTreeForm");
    SetCaption(std::string(vqeElementsTree::Caption));
    SetFormStyle(fsStayOnTop);
    // Lets the form's KeyDown see a key before the focused find box does.
    SetKeyPreview(true);
    SetClientSize(320, 520);
    if (Application()) SetBiDiMode(Application()->BiDiMode());

    FFindEdit->SetName("FindEdit");
    FFindEdit->SetParent(this);
    FFindEdit->SetLabelStyle(elsNone);
    FFindEdit->SetHint(std::string(vqeElementsTree::FindHint));
    FFindEdit->SetBounds(0, 0, 320, 24);
    FFindEdit->SetAlign(alTop);
    FFindEdit->OnHitChange = [this] { FindTextChanged(); };

    FElmTree->SetName("ElmTree");
    FElmTree->SetParent(this);
    FElmTree->SetCaption(std::string(vqeElementsTree::TreeCaption));
    FElmTree->SetShowCaption(true);
    FElmTree->SetIsBookColor(clFuchsia);
    FElmTree->SetAlign(alClient);
    FElmTree->OnSelectChanged = [this](TprmCustomTree*, TprmTreeNode*, TprmTreeNode*) { SelectionChanged(); };
    for (TControl* control : std::initializer_list<TControl*>{FFindEdit.get(), FElmTree.get()})
        control->SetBiDiMode(BiDiMode());
}

TElementsTreeForm::~TElementsTreeForm() {
    BeforeDestruction();
    // The callbacks capture this form, and the controls are destroyed after this body but before
    // the base class. Clearing the callbacks and parents here keeps the controls from calling back
    // into, or staying listed in, a form that is going away.
    FFindEdit->OnHitChange = nullptr;
    FElmTree->OnSelectChanged = nullptr;
    FElmTree->SetParent(nullptr);
    FFindEdit->SetParent(nullptr);
}

std::string TElementsTreeForm::DefaultsProfileName() {
    return ClassName() + "." + FElmTree->TableName + ".Defaults";
}

void TElementsTreeForm::DoParamsChanged() {
    TvqeForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams>& params = Params();
    TvqeElementsTree& tree = *FElmTree;
    tree.TableName = Text(params, "TableName");
    tree.SetChainGuid(Text(params, "ChainGuid"));
    tree.ReportName = Text(params, "ReportName");
    tree.FieldDepartment = Text(params, "FieldDepartment");
    tree.FieldInUse = Text(params, "FieldInUse");
    tree.FieldBalance = Text(params, "FieldBalance");
    if (tree.TableName.empty()) return;
    tree.Reload();
    // Selecting comes after Reload because the node must be loaded to be found. An ID of 0 means
    // none was asked for.
    if (const Integer id = prmClasses::ParamAsInteger(params->ItemOfName("ID")); id != 0) (void)tree.SelectByID(id);
}

void TElementsTreeForm::DoRequestRefresh() {
    TvqeForm::DoRequestRefresh();
    FElmTree->Reload();
}

void TElementsTreeForm::FindTextChanged() {
    (void)FElmTree->Locate(FFindEdit->Text(), true);
}

void TElementsTreeForm::FindNext() {
    (void)FElmTree->Locate(FFindEdit->Text(), false);
}

void TElementsTreeForm::KeyDown(Word& Key, TShiftState Shift) {
    const bool ctrl = Shift.Contains(ssCtrl);
    if (Key == TprmCustomTree::VkReturn) {
        if (ctrl)
            FElmTree->ShowElmCard();
        else
            FindNext();
        // A zero key is a consumed one: Enter does not travel on to the find box.
        Key = 0;
        return;
    }
    if (Key == TprmCustomTree::VkEscape && Shift.Empty()) {
        Key = 0;
        Close();
        return;
    }
    TvqeForm::KeyDown(Key, Shift);
    // The base class goes first, and a key it has consumed must not move the tree as well.
    if (Key == 0) return;
    (void)FElmTree->ProcessKey(Key, Shift);
    // A moving key ends here; a typed character still reaches the find box.
    if (IsTreeMoveKey(Key)) Key = 0;
}

void TElementsTreeForm::ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                                     bool& Handled) {
    TvqeForm::ProcessEvent(EventName, Params, Handled);
    // Runs whatever Handled says and leaves it as it is.
    if (EventName == vqeElementsTree::ElmLoadEvent && Params) ElmLoad(Params);
}

void TElementsTreeForm::ElmLoad(const std::shared_ptr<IMiscParams>& vParams) {
    TvqeElementsTree& tree = *FElmTree;
    // Chains compare ignoring case, so "DEPARTMENTS" reaches a tree of "Departments". A tree
    // without a chain takes no events.
    if (tree.ChainGuid().empty() || !rtl::SameText(Text(vParams, "Guid"), tree.ChainGuid())) return;
    const Integer id = prmClasses::ParamAsInteger(vParams->ItemOfName("ID"));
    if (id == 0) return;
    TprmIDNode* shown = nullptr;
    {
        tree.BeginUpdate();
        // Ends the update on the early returns below as well, which a plain call at the end of the
        // block would miss.
        const prmDBCtrls::TScopeEnd end([&tree] { tree.EndUpdate(); });
        if (id < 0) {
            tree.Delete(std::abs(id));
            return;
        }
        if (!tree.SelectByID(id)) tree.LoadID(id, true);
        TprmIDNode* node = tree.SelectedIDNode();
        // Neither the selection nor the load is sure to find the id. Without this check the name
        // and code could land on the node that was selected before.
        if (node == nullptr || node->ID() != id) return;
        const std::string name = Text(vParams, "Name");
        if (!name.empty() && name != node->Text()) node->SetText(name);
        const std::string code = Text(vParams, "Code");
        if (!code.empty() && code != node->Code()) node->SetCode(code);
        shown = node;
    }
    // Outside the block, so the tree scrolls after its update has ended.
    tree.ShowNode(shown, false);
}

void TElementsTreeForm::SelectionChanged() {
    const Int64 id = FElmTree->ID();
    TprmEventer* eventer = prmEngines::Eventer();
    eventer->Process(std::string(vqeElementsTree::ShowInfoEvent), {"Name", "UID"},
                     {TValue::From(FElmTree->ChainGuid()), TValue::From(id)});
    eventer->Process(std::string(vqeElementsTree::ShowImagesEvent), {"Guid", "RefID"},
                     {TValue::From(std::string("Elements")), TValue::From(id)});
}
