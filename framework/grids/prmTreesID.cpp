// The id tree: nodes of flat records arranged under their parent records in
// one sort and one pass, and the operations by id.

#include "framework/grids/prmTrees.h"

#include "framework/engines/prmEnginesMenus.h"
#include "framework/objects/prmStrings.h"

#include <algorithm>
#include <unordered_map>

// ---------------------------------------------------------------- TprmIDNode

TprmIDNode::TprmIDNode(TprmTreeNode* vParent, const std::string& vText)
    : TprmTreeNode(vParent, vText, {}, nullptr, -1, false, 0) {}

TprmIDNode* TprmIDNode::AutoCreate(TprmCustomTree* vTree, const std::string& vText, const std::string& vCode,
                                   Integer vID, Integer vParent, bool vIsBook, TObject* vData) {
    return AutoCreate(vTree->Root(), vText, vCode, vID, vParent, vIsBook, vData);
}

TprmIDNode* TprmIDNode::AutoCreate(TprmTreeNode* vNode, const std::string& vText, const std::string& vCode, Integer vID,
                                   Integer vParent, bool vIsBook, TObject* vData) {
    auto node = std::make_unique<TprmIDNode>(vNode, vText);
    // The record's values are there before the node is linked, so that the
    // tree's attach step sees its id.
    node->SetData(vData);
    node->FID = vID;
    node->FParentID = vParent;
    node->FCode = vCode;
    node->FIsBook = vIsBook;
    TkvrNodes::MadeForOwner(*node);
    node->AfterConstruction();
    return node.release();
}

TprmIDTree* TprmIDNode::IDTree() const {
    return dynamic_cast<TprmIDTree*>(Tree());
}

std::string TprmIDNode::DisplayText() const {
    return prmStrings::MergeCode(FCode, Text());
}

TColor TprmIDNode::GetFontColor() const {
    if (FIsBook)
        if (const TprmIDTree* tree = IDTree(); tree && tree->IsBookColor() != clNone) return tree->IsBookColor();
    return TprmTreeNode::GetFontColor();
}

// ---------------------------------------------------------------- TprmIDTree

namespace {

// Group records first, then by parent id, then by code (ordinal).
bool BuildOrder(const TprmIDNode* A, const TprmIDNode* B) {
    if (A->IsBook() != B->IsBook()) return A->IsBook();
    if (A->ParentID() != B->ParentID()) return A->ParentID() < B->ParentID();
    return A->Code() < B->Code();
}

// Whether Node lies on the way from Parent up to the root (moving Node under
// Parent would then cut a loop out of the tree). A node without children
// can only be its own ancestor.
bool IsAncestorOrSelf(const TprmTreeNode* Node, const TprmTreeNode* Parent) {
    if (Node->First() == nullptr) return Node == Parent;
    for (const TprmTreeNode* p = Parent; p != nullptr; p = p->Parent())
        if (p == Node) return true;
    return false;
}

} // namespace

TprmIDTree::TprmIDTree() = default;

void TprmIDTree::SetIsBookColor(TColor Value) {
    if (FIsBookColor == Value) return;
    FIsBookColor = Value;
    DoInvalidate();
}

void TprmIDTree::BuildTree() {
    BeginUpdate();
    struct TEnd {
        TprmIDTree& Tree;
        ~TEnd() { Tree.EndUpdate(); }
    } end{*this};

    FMaxID = 0;
    TprmRootNode* root = Root();
    if (root->ChildCount() == 0) return;
    TIDNodesArr nodes;
    nodes.reserve(size_t(root->ChildCount()));
    Integer smallest = 0;
    // Nodes of other classes keep their places after the records.
    std::vector<TprmTreeNode*> others;
    for (TprmTreeNode* node = root->First(); node != nullptr; node = node->Next()) {
        auto* id = dynamic_cast<TprmIDNode*>(node);
        if (id == nullptr) {
            others.push_back(node);
            continue;
        }
        nodes.push_back(id);
        FMaxID = std::max(FMaxID, id->ID());
        smallest = std::min(smallest, id->ID());
    }
    std::stable_sort(nodes.begin(), nodes.end(), BuildOrder);

    // Indexed by a hash map, so that the index costs memory by the number of
    // records, not by the size of the ids; a later duplicate wins.
    if (smallest < 0) prmClasses::LogWriteln("using negative in %s", {ClassName()});
    std::unordered_map<Integer, TprmIDNode*> index;
    index.reserve(nodes.size());
    for (TprmIDNode* node : nodes)
        index[node->ID()] = node;

    // The root's chain in sorted order.
    std::vector<TprmTreeNode*> chain(nodes.begin(), nodes.end());
    chain.insert(chain.end(), others.begin(), others.end());
    for (size_t i = 0; i < chain.size(); ++i) {
        chain[i]->SetPrior(i > 0 ? chain[i - 1] : nullptr);
        chain[i]->SetNext(i + 1 < chain.size() ? chain[i + 1] : nullptr);
    }
    root->SetFirst(chain.front());
    root->SetLast(chain.back());

    // Each node under its parent, in sorted order, so that every node's
    // children end up sorted too. A parent that is the node itself or lies
    // below it (a loop of parent ids) leaves the node where it is: nothing is
    // lost and every walk ends.
    for (TprmIDNode* node : nodes) {
        if (node->ParentID() == 0) continue;
        const auto found = index.find(node->ParentID());
        if (found == index.end()) continue;
        TprmIDNode* parent = found->second;
        if (IsAncestorOrSelf(node, parent)) continue;
        node->SetParent(parent);
    }
    SetTopNode(root->First());
    // No selection event: the end of the update selects the first node.
    SetSelectedNodeQuietly(nullptr);
}

TprmIDNode* TprmIDTree::FindID(Integer vID) const {
    if (vID == 0) return nullptr;
    for (TprmTreeNode* node = Root()->First(); node != nullptr; node = TprmTreeNode::NextInOrder(node, false))
        if (auto* id = dynamic_cast<TprmIDNode*>(node); id && id->ID() == vID) return id;
    return nullptr;
}

bool TprmIDTree::SelectByID(Integer vID) {
    TprmIDNode* node = FindID(vID);
    if (node) SetSelectedNode(node);
    return node != nullptr;
}

Integer TprmIDTree::ID() const {
    const TprmIDNode* node = SelectedIDNode();
    return node ? node->ID() : 0;
}

void TprmIDTree::SetID(Integer Value) {
    if (Value != ID()) (void)SelectByID(Value);
}

void TprmIDTree::Delete(Integer vID) {
    if (TprmIDNode* node = FindID(vID)) TprmTreeNode::Free(node);
}

std::vector<Integer> TprmIDTree::CheckedIDsArr() const {
    std::vector<Integer> ids;
    for (TprmTreeNode* node = Root()->First(); node != nullptr; node = TprmTreeNode::NextInOrder(node, false))
        if (auto* id = dynamic_cast<TprmIDNode*>(node); id && id->Checked()) ids.push_back(id->ID());
    return ids;
}

std::unique_ptr<TprmIntegerList> TprmIDTree::CheckedIDs() const {
    auto list = std::make_unique<TprmIntegerList>();
    (void)list->Add(CheckedIDsArr());
    return list;
}

void TprmIDTree::SetCheckedIDsArr(const std::vector<Integer>& Value) {
    BeginUpdate();
    struct TEnd {
        TprmIDTree& Tree;
        ~TEnd() { Tree.EndUpdate(); }
    } end{*this};
    std::vector<Integer> sorted = Value;
    std::sort(sorted.begin(), sorted.end());
    for (TprmTreeNode* node = Root()->First(); node != nullptr; node = TprmTreeNode::NextInOrder(node, false))
        if (auto* id = dynamic_cast<TprmIDNode*>(node))
            id->SetChecked(std::binary_search(sorted.begin(), sorted.end(), id->ID()));
}

void TprmIDTree::DoNodeAttach(TprmTreeNode* vNode) {
    TprmTree::DoNodeAttach(vNode);
    if (auto* id = dynamic_cast<TprmIDNode*>(vNode)) FMaxID = std::max(FMaxID, id->ID());
}

void TprmIDTree::ExpandAllClick() {
    TprmTree::ExpandAllClick();
    if (SelectedNode()) ShowNode(SelectedNode(), true);
}

void TprmIDTree::CollapseAllClick() {
    TprmTree::CollapseAllClick();
    if (SelectedNode()) ShowNode(SelectedNode(), true);
}

void TprmIDTree::DoBuildMenu(TPoint& MousePos, bool& Handled) {
    TprmTree::DoBuildMenu(MousePos, Handled);
    prmEngines::MenuHolder()->AddMenuItem(
        "انعاش", [this](TObject*) { DoRefresh(); }, "", "", false, 0, VkF5);
    Handled = true;
}
