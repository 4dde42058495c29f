// Tree nodes: links and counts, the display-order walk, the check cascade and
// the searches.

#include "framework/grids/prmTrees.h"

#include "platform/rtl/rtlUnicode.h"

namespace {

// The check-change lock of nodes that belong to no tree.
Integer TreelessCheckLock = 0;

// Holds a tree's update for the life of a scope (nothing without a tree).
class TTreeUpdate {
public:
    // The tree is kept from the start, so the update ends on the same tree even if the node is
    // detached in between.
    explicit TTreeUpdate(TprmCustomTree* Tree) : FTree(Tree) {
        if (FTree) FTree->BeginUpdate();
    }
    ~TTreeUpdate() {
        if (FTree) FTree->EndUpdate();
    }
    // A copy would end the same update twice.
    TTreeUpdate(const TTreeUpdate&) = delete;
    TTreeUpdate& operator=(const TTreeUpdate&) = delete;

private:
    TprmCustomTree* FTree;
};

// Holds a check-change lock counter for the life of a scope.
class TCheckLock {
public:
    // Nodes in a tree share that tree's counter, and all nodes without one share
    // TreelessCheckLock. Holding the pointer makes the destructor release the counter that was
    // taken.
    explicit TCheckLock(TprmCustomTree* Tree) : FTree(Tree) {
        if (FTree)
            FTree->LockCheckChanged();
        else
            ++TreelessCheckLock;
    }
    ~TCheckLock() {
        if (FTree)
            FTree->UnLockCheckChanged();
        else
            --TreelessCheckLock;
    }
    TCheckLock(const TCheckLock&) = delete;
    TCheckLock& operator=(const TCheckLock&) = delete;

private:
    TprmCustomTree* FTree;
};

} // namespace

// ---------------------------------------------------------------- TprmTreeNode

TprmTreeNode::TprmTreeNode(TprmTreeNode* vParent) : TprmPaintNode(vParent, {}, {}, nullptr, -1, false, 0) {}

TprmTreeNode::TprmTreeNode(TprmTreeNode* vParent, std::string vText, std::string vName, TObject* vData,
                           Integer vImageIndex, bool vChecked, Int64 vTag)
    : TprmPaintNode(vParent, std::move(vText), std::move(vName), vData, vImageIndex, vChecked, 0) {
    SetTag(vTag);
}

TprmTreeNode::~TprmTreeNode() {
    // Asked while the node is still linked; after Detach the way up to the tree is gone.
    TTreeUpdate update(Tree());
    // Leaving first: the tree moves its selection out of the whole subtree at
    // once, and the children below no longer reach it.
    if (Nodes() != nullptr) Detach();
    Clear();
}

// Takes ownership of Node, which must not be used afterwards; null is ignored.
void TprmTreeNode::Free(TprmTreeNode* Node) {
    if (Node == nullptr) return;
    TTreeUpdate update(Node->Tree());
    // Detached while the whole object exists, so that what the tree is told
    // about it (selection events included) meets a complete node.
    if (Node->Nodes() != nullptr) Node->Detach();
    // Declared after the update and so destroyed before it ends: the tree leaves its update only
    // when the node and its children are gone.
    std::unique_ptr<TprmTreeNode> freed(Node);
}

TprmTreeNode* TprmTreeNode::AddChild(const std::string& vText, const std::string& vName, TObject* vData,
                                     Integer vImageIndex, bool vChecked, Int64 vTag) {
    // The child belongs to this node, whose Clear frees it, so the result is borrowed.
    return Create<TprmTreeNode>(this, vText, vName, vData, vImageIndex, vChecked, vTag);
}

void TprmTreeNode::Clear() {
    // Ends because Free unlinks the child, which gives a new Last each time. The counts of the
    // nodes above are lowered by each UnLink on the way.
    while (TprmTreeNode* child = Last())
        Free(child);
    FChildCount = 0;
    FVisibleCount = 0;
}

// Climbs to the topmost node. In a detached branch that is an ordinary node, the cast gives null,
// and so Tree gives null as well.
TprmRootNode* TprmTreeNode::Root() const {
    const TkvrNode* node = this;
    while (node->Nodes() != nullptr)
        node = node->Nodes();
    return const_cast<TprmRootNode*>(dynamic_cast<const TprmRootNode*>(node));
}

TprmCustomTree* TprmTreeNode::Tree() const {
    const TprmRootNode* root = Root();
    return root ? root->Tree() : nullptr;
}

bool TprmTreeNode::Visible() const {
    TprmCustomTree* tree = Tree();
    TRect rect;
    // False during an update even for a node on screen, so DoInvalidate asks for nothing then.
    return tree && !tree->IsUpdating() && tree->GetNodeRect(this, rect);
}

void TprmTreeNode::ExpandParents() {
    std::vector<TprmTreeNode*> parents;
    for (TprmTreeNode* p = Parent(); p != nullptr; p = p->Parent())
        parents.push_back(p);
    // The list was gathered from the inside out; going backwards opens the outermost parent first.
    for (auto it = parents.rbegin(); it != parents.rend(); ++it)
        (*it)->Expand();
}

void TprmTreeNode::ToggleCheck() {
    if (ShowCheckBoxes()) SetChecked(!Checked());
}

// ---- counts

void TprmTreeNode::IncCount(Integer Value) {
    FCount += Value;
    if (TprmTreeNode* parent = Parent()) parent->IncCount(Value);
}

void TprmTreeNode::DecCount(Integer Value) {
    FCount -= Value;
    if (TprmTreeNode* parent = Parent()) parent->DecCount(Value);
}

// FVisibleCount holds the rows that show below this node when it is open, and it is kept up to
// date while the node is closed. If 3 rows are added under a collapsed node, its count becomes 3
// and its parent's stays; expanding it passes the 3 on through DoNodeStateChanged.
void TprmTreeNode::IncVisibleCount(Integer Value) {
    FVisibleCount += Value;
    // Rows below a collapsed node are not shown above it.
    if (TprmTreeNode* parent = Parent(); parent && Expanded()) parent->IncVisibleCount(Value);
}

void TprmTreeNode::DecVisibleCount(Integer Value) {
    FVisibleCount -= Value;
    if (TprmTreeNode* parent = Parent(); parent && Expanded()) parent->DecVisibleCount(Value);
}

void TprmTreeNode::Link(TkvrNode* Node) {
    TprmPaintNode::Link(Node);
    auto* child = static_cast<TprmTreeNode*>(Node);
    ++FChildCount;
    // Counts the rows the child brings at this moment. Later changes below it arrive through the
    // count methods, so UnLink can subtract what ShownRows answers then.
    IncVisibleCount(child->ShownRows());
    if (TprmCustomTree* tree = Tree()) tree->DoNodeAttach(child);
}

void TprmTreeNode::UnLink(TkvrNode* Node) {
    auto* child = static_cast<TprmTreeNode*>(Node);
    // Fetched before unlinking and used again for the repaint at the end.
    TprmCustomTree* tree = Tree();
    // The tree moves its selection while the node is still in place.
    if (tree) tree->DoNodeDetach(child);
    TprmPaintNode::UnLink(Node);
    --FChildCount;
    DecVisibleCount(child->ShownRows());
    if (tree) tree->DoInvalidate();
}

// Starts at the parent, because this node's own count doesn't depend on whether it is open. The
// parent passes the change on only as far as the nodes above are expanded.
void TprmTreeNode::DoNodeStateChanged(TNodeState State) {
    if (TprmTreeNode* parent = Parent()) {
        if (State == nsExpanded)
            parent->IncVisibleCount(FVisibleCount);
        else
            parent->DecVisibleCount(FVisibleCount);
    }
    // The rows below move, so the whole tree is repainted and not just this row.
    Invalidate(true);
}

// ---- walks

TprmTreeNode* TprmTreeNode::NextAfterSubtree() const {
    for (const TprmTreeNode* node = this; node != nullptr; node = node->Parent())
        if (node->Next() != nullptr) return node->Next();
    return nullptr;
}

// One step in display order: first child, next sibling, then the next sibling of a parent. With
// Visible set, children of a collapsed node are passed over.
TprmTreeNode* TprmTreeNode::NextInOrder(const TprmTreeNode* Node, bool Visible) {
    if (Node->First() != nullptr && (!Visible || Node->Expanded())) return Node->First();
    return Node->NextAfterSubtree();
}

TprmTreeNode* TprmTreeNode::NextNode(bool Visible) const {
    const TprmRootNode* root = Root();
    return root ? root->NextOf(this, Visible) : nullptr;
}

TprmTreeNode* TprmTreeNode::PriorNode() const {
    const TprmRootNode* root = Root();
    return root ? root->PriorOf(this) : nullptr;
}

// The last descendant at any depth, in collapsed branches too; null without children.
TprmTreeNode* TprmTreeNode::LastNode() const {
    TprmTreeNode* node = Last();
    while (node != nullptr && node->Last() != nullptr)
        node = node->Last();
    return node;
}

Integer TprmTreeNode::IndexOfChild(const TprmTreeNode* vNode) const {
    Integer index = 0;
    for (const TprmTreeNode* child = First(); child != nullptr; child = child->Next(), ++index)
        if (child == vNode) return index;
    return -1;
}

// Row number among the rows shown, found by walking from the top, so it costs more the further
// down the node is. With A open over A1 and A2, followed by B, B has index 3. With A collapsed B
// has 1, and A1 gets -1.
Integer TprmTreeNode::GetIndex() const {
    const TprmRootNode* root = Root();
    if (root == nullptr) return -1;
    Integer index = 0;
    for (const TprmTreeNode* node = root->First(); node != nullptr; node = NextInOrder(node, true), ++index)
        if (node == this) return index;
    return -1;
}

Integer TprmTreeNode::GetLevel() const {
    Integer level = 0;
    const TprmTreeNode* node = Parent();
    // Nodes directly under the root have level 0 and their children 1. The loop stops at the
    // topmost node without counting it.
    for (; node != nullptr && node->Parent() != nullptr; node = node->Parent())
        ++level;
    // A detached top counts as a level of its own.
    if (node != nullptr && dynamic_cast<const TprmRootNode*>(node) == nullptr) ++level;
    return level;
}

// Joins the texts of the parents from the outside in, each followed by a backslash. This node and
// the topmost node are left out, so a node directly under the root gets an empty path.
std::string TprmTreeNode::Path() const {
    std::vector<const TprmTreeNode*> parents;
    for (const TprmTreeNode* p = Parent(); p != nullptr && p->Parent() != nullptr; p = p->Parent())
        parents.push_back(p);
    std::string path;
    for (auto it = parents.rbegin(); it != parents.rend(); ++it)
        path += (*it)->Text() + "\\";
    return path;
}

TprmTreeNode* TprmTreeNode::FirstChecked() const {
    for (TprmTreeNode* node = First(); node != nullptr; node = NextInOrder(node, false))
        if (node->Checked()) return node;
    return nullptr;
}

// ---- search

TprmTreeNode* TprmTreeNode::Find(const TprmTreeFindProc& vFindProc, const Variant& Value,
                                 const TprmTreeNode* vFrom) const {
    // The walk begins with this node, enters collapsed branches and runs on to the end of the
    // tree, not just of this subtree. With vFrom it begins behind that node; if nothing follows
    // vFrom, it starts again at this node.
    const TprmTreeNode* start = this;
    if (vFrom != nullptr)
        if (const TprmTreeNode* next = NextInOrder(vFrom, false)) start = next;
    for (const TprmTreeNode* node = start; node != nullptr; node = NextInOrder(node, false)) {
        auto* candidate = const_cast<TprmTreeNode*>(node);
        // The root is never a match: it is no row.
        if (dynamic_cast<const TprmRootNode*>(node) == nullptr && vFindProc(candidate, Value)) return candidate;
    }
    return nullptr;
}

// Matches part of the displayed text, ignoring case. An empty text is found in any node, so the
// first candidate is returned.
TprmTreeNode* TprmTreeNode::FindText(const std::string& vText, const TprmTreeNode* vFrom) const {
    const std::string lowered = rtl::AnsiLowerCase(vText);
    return Find(
        [&lowered](TprmTreeNode* Node, const Variant&) {
            return rtl::AnsiLowerCase(Node->DisplayText()).find(lowered) != std::string::npos;
        },
        Variant(), vFrom);
}

// Unlike FindText it compares the whole name, again ignoring case.
TprmTreeNode* TprmTreeNode::FindName(const std::string& vName) const {
    const std::string lowered = rtl::AnsiLowerCase(vName);
    return Find([&lowered](TprmTreeNode* Node, const Variant&) { return rtl::AnsiLowerCase(Node->Name()) == lowered; },
                Variant(), nullptr);
}

// Compares addresses, not contents; null finds the first node without data.
TprmTreeNode* TprmTreeNode::FindData(const TObject* vData) const {
    return Find([vData](TprmTreeNode* Node, const Variant&) { return Node->Data() == vData; }, Variant(), nullptr);
}

TprmTreeNode* TprmTreeNode::FindTag(Int64 vTag) const {
    return Find([vTag](TprmTreeNode* Node, const Variant&) { return Node->Tag() == vTag; }, Variant(), nullptr);
}

// ---- check cascade

void TprmTreeNode::DoCheckedChanged() {
    TprmCustomTree* tree = Tree();
    // The SetChecked calls below lead back here for each node they change. The lock makes those
    // calls return at once, so one change causes one cascade.
    if ((tree ? tree->CheckChangedLock() : TreelessCheckLock) > 0) return;
    TCheckLock lock(tree);
    const bool checked = Checked();
    // Unchecking clears all parents, while checking leaves them alone. If a parent and its
    // children a and b are checked, unchecking a unchecks the parent and keeps b.
    if (!checked)
        for (TprmTreeNode* p = Parent(); p != nullptr; p = p->Parent())
            p->SetChecked(false);
    // Inside an update (or without a tree) only the expanded branches follow.
    const bool visibleOnly = tree == nullptr || tree->IsUpdating();
    // The first node behind this subtree ends the walk. It is null when the subtree is the last
    // one, and then the walk runs out by itself.
    const TprmTreeNode* end = NextAfterSubtree();
    for (TprmTreeNode* node = First(); node != nullptr && node != end; node = NextInOrder(node, visibleOnly))
        node->SetChecked(checked);
    if (tree) tree->DoInvalidate();
}

// ---- values from the tree

bool TprmTreeNode::IsUpdating() const {
    TprmCustomTree* tree = Tree();
    // A node without a tree answers as if an update were running.
    return tree == nullptr || tree->IsUpdating();
}

bool TprmTreeNode::UseRightToLeft() const {
    TprmCustomTree* tree = Tree();
    return tree != nullptr && tree->UseRightToLeftAlignment();
}

TCustomImageList* TprmTreeNode::DoGetImageList() const {
    // A list set on the node itself goes before the tree's.
    if (FImageList != nullptr) return FImageList;
    TprmCustomTree* tree = Tree();
    return tree ? tree->ImageList() : nullptr;
}

bool TprmTreeNode::ShowCheckBoxes() const {
    TprmCustomTree* tree = Tree();
    return tree != nullptr && tree->ShowCheckBoxes();
}

bool TprmTreeNode::ShowSign() const {
    TprmCustomTree* tree = Tree();
    return tree == nullptr || tree->ShowSign();
}

TColor TprmTreeNode::Color() const {
    TprmCustomTree* tree = Tree();
    return tree ? tree->Color() : clWhite;
}

Integer TprmTreeNode::Height() const {
    TprmCustomTree* tree = Tree();
    // The fixed height serves nodes without a tree.
    return tree ? tree->ItemHeight() : 23;
}

Integer TprmTreeNode::GetImageIndex() const {
    const Integer own = TprmPaintNode::GetImageIndex();
    // -1 means the node has no image of its own, and the tree is then asked for one.
    if (own != -1) return own;
    TprmCustomTree* tree = Tree();
    return tree ? tree->DoGetImageIndex(const_cast<TprmTreeNode*>(this)) : own;
}

void TprmTreeNode::Click() {
    if (TprmCustomTree* tree = Tree()) tree->NodeClick(this);
}

void TprmTreeNode::DblClick() {
    if (TprmCustomTree* tree = Tree()) tree->NodeDblClick(this);
}

void TprmTreeNode::DoInvalidate(bool Flag) {
    // Visible is true only for a node with a tree, so the pointer needs no test below.
    if (!Visible()) return;
    TprmCustomTree* tree = Tree();
    if (Flag)
        tree->DoInvalidate();
    else
        tree->InvalidateNode(this);
}

// ---------------------------------------------------------------- TprmRootNode

TprmRootNode::TprmRootNode(TprmCustomTree* vTree) : TprmTreeNode(nullptr), FTree(vTree) {
    // The root is no row and does not count itself, only the nodes below it.
    FCount = 0;
}

// Only changes that affect rows on show get this far, since a collapsed node stops them. The base
// call comes first, so the tree finds the new count when it is told.
void TprmRootNode::IncVisibleCount(Integer Value) {
    TprmTreeNode::IncVisibleCount(Value);
    if (FTree) FTree->NodesChanged();
}

void TprmRootNode::DecVisibleCount(Integer Value) {
    TprmTreeNode::DecVisibleCount(Value);
    if (FTree) FTree->NodesChanged();
}

TprmTreeNode* TprmRootNode::NextOf(const TprmTreeNode* vNode, bool Visible) const {
    return vNode ? NextInOrder(vNode, Visible) : nullptr;
}

// Steps back over the rows on show. With a prior sibling it goes down to that sibling's last open
// descendant, otherwise up to the parent. With A open over A1 and A2, followed by B, the row
// before B is A2, and A itself if A is collapsed.
TprmTreeNode* TprmRootNode::PriorOf(const TprmTreeNode* vNode) const {
    if (vNode == nullptr) return nullptr;
    TprmTreeNode* result = vNode->Prior();
    if (result != nullptr) {
        while (!result->Collapsed() && result->Last() != nullptr)
            result = result->Last();
    } else {
        result = vNode->Parent();
    }
    // The root is no row, so the first row has nothing before it.
    return result == this ? nullptr : result;
}
