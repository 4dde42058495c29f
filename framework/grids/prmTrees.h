#pragma once

// The framework's owner-drawn tree: the nodes (TprmTreeNode under one
// invisible TprmRootNode), the tree control (TprmCustomTree, TprmTree) and the
// id tree that builds its hierarchy from flat records (TprmIDNode, TprmIDTree).
//
// Nodes. A node owns its children: make a node under a parent with
// TprmTreeNode::Create<T>(parent, ...) (or AddChild), which answers it
// borrowed; a node made with no parent is held by the caller
// (rtl::New<TprmTreeNode>(nullptr)). TprmTreeNode::Free frees a node and its
// subtree. Every node keeps counts so that the tree never walks the hierarchy
// to size itself:
//   - Count: the node itself and all its descendants (the root: all nodes);
//   - ChildCount: its direct children;
//   - VisibleCount: the rows shown below it while it is expanded.
// A change of a node's VisibleCount reaches its parent only while the node
// itself is expanded, so a child added (or a state changed) below a collapsed
// node leaves the rows above alone until the node is expanded; the root's
// VisibleCount is therefore always the number of rows the tree shows.
//
// Main (user-interface) thread only.

#include "framework/graphics/prmControls.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TprmRootNode;
class TprmCustomTree;
class TprmTreeNode;
class TprmIDTree;

// True: this node matches.
using TprmTreeFindProc = std::function<bool(TprmTreeNode* Node, const Variant& Value)>;

class TprmTreeNode : public TprmPaintNode {
public:
    // Under vParent as its last child; nullptr: detached (the caller holds
    // it). Made through Create or rtl::New, so that Created runs.
    explicit TprmTreeNode(TprmTreeNode* vParent);
    TprmTreeNode(TprmTreeNode* vParent, std::string vText, std::string vName, TObject* vData, Integer vImageIndex,
                 bool vChecked, Int64 vTag);
    // Within an update of the tree: leaves the parent, then frees the children.
    ~TprmTreeNode() override;
    std::string ClassName() const override { return "TprmTreeNode"; }

    // A node of class T under vParent, which owns it; answers it borrowed.
    template <typename T = TprmTreeNode, typename... Args> static T* Create(TprmTreeNode* vParent, Args&&... args) {
        auto node = std::make_unique<T>(vParent, std::forward<Args>(args)...);
        if (vParent != nullptr) TkvrNodes::MadeForOwner(*node);
        node->AfterConstruction();
        return node.release();
    }
    // Frees a node made under a parent, with its subtree.
    static void Free(TprmTreeNode* Node);

    TprmTreeNode* AddChild(const std::string& vText, const std::string& vName = {}, TObject* vData = nullptr,
                           Integer vImageIndex = -1, bool vChecked = false, Int64 vTag = 0);

    bool OwnsNodes() const override { return true; }
    // Frees every child in order; the counts below the node become 0.
    virtual void Clear();

    // ---- structure
    TprmTreeNode* Parent() const { return static_cast<TprmTreeNode*>(Nodes()); }
    // Re-parents: leaves the old parent's chain and becomes the last child of Value.
    void SetParent(TprmTreeNode* Value) { SetNodes(Value); }
    TprmTreeNode* Next() const { return static_cast<TprmTreeNode*>(TkvrNode::Next()); }
    TprmTreeNode* Prior() const { return static_cast<TprmTreeNode*>(TkvrNode::Prior()); }
    TprmTreeNode* First() const { return static_cast<TprmTreeNode*>(TkvrNode::First()); }
    TprmTreeNode* Last() const { return static_cast<TprmTreeNode*>(TkvrNode::Last()); }
    Integer ChildCount() const { return FChildCount; }
    Integer VisibleCount() const { return FVisibleCount; }
    // The topmost ancestor when it is a root node, else nullptr.
    TprmRootNode* Root() const;
    TprmCustomTree* Tree() const;
    TCustomImageList* ImageList() const { return FImageList; }
    void SetImageList(TCustomImageList* Value) { FImageList = Value; }
    // The tree is not updating and the node's row is among the rows shown.
    bool Visible() const;

    // ---- state
    virtual bool Expanded() const { return State() == nsExpanded; }
    virtual bool Collapsed() const { return State() == nsCollapsed; }
    virtual void Expand() { SetState(nsExpanded); }
    virtual void Collapse() { SetState(nsCollapsed); }
    void ToggleState() { SetState(Expanded() ? nsCollapsed : nsExpanded); }
    // Expands every ancestor, from the root down to the parent.
    void ExpandParents();
    // Inverts the check mark when the node shows check boxes.
    void ToggleCheck();

    // ---- navigation (display order)
    // With Visible the children of collapsed nodes are skipped; nullptr at the
    // end or without a root.
    TprmTreeNode* NextNode(bool Visible = true) const;
    // Always skips the children of collapsed nodes; never the root.
    TprmTreeNode* PriorNode() const;
    // The deepest last descendant through Last, collapsed or not.
    TprmTreeNode* LastNode() const;
    Integer IndexOfChild(const TprmTreeNode* vNode) const;
    // Ancestors' texts below the root, each followed by "\".
    std::string Path() const;
    TprmTreeNode* FirstChecked() const;

    // ---- search (tree order, collapsed branches included, to the end of the tree)
    TprmTreeNode* Find(const TprmTreeFindProc& vFindProc, const Variant& Value, const TprmTreeNode* vFrom) const;
    TprmTreeNode* FindText(const std::string& vText, const TprmTreeNode* vFrom = nullptr) const;
    TprmTreeNode* FindName(const std::string& vName) const;
    TprmTreeNode* FindData(const TObject* vData) const;
    TprmTreeNode* FindTag(Int64 vTag) const;

    // ---- values taken from the tree
    bool IsUpdating() const override;
    bool UseRightToLeft() const override;
    TCustomImageList* DoGetImageList() const override;
    bool ShowCheckBoxes() const override;
    bool ShowSign() const override;
    TColor Color() const override;
    Integer GetLevel() const override;
    Integer Height() const override;
    Integer GetImageIndex() const override;
    void Click() override;
    void DblClick() override;

    // The rows a node adds to its parent's VisibleCount.
    Integer ShownRows() const { return 1 + (Expanded() ? FVisibleCount : 0); }

    // The node after the last node of this one's subtree in tree order.
    TprmTreeNode* NextAfterSubtree() const;
    // The node after Node in tree order, without asking for the root.
    static TprmTreeNode* NextInOrder(const TprmTreeNode* Node, bool Visible);

protected:
    virtual void IncVisibleCount(Integer Value);
    virtual void DecVisibleCount(Integer Value);

    void Link(TkvrNode* Node) override;
    void UnLink(TkvrNode* Node) override;
    Integer GetIndex() const override;
    Integer GetCount() const override { return FCount; }
    void IncCount(Integer Value) override;
    void DecCount(Integer Value) override;
    void DoNodeStateChanged(TNodeState State) override;
    void DoCheckedChanged() override;
    void DoInvalidate(bool Flag) override;

    Integer FCount = 1;

private:
    friend class TprmRootNode;

    Integer FChildCount = 0;
    Integer FVisibleCount = 0;
    TCustomImageList* FImageList = nullptr;
};

// The invisible root of one tree.
class TprmRootNode : public TprmTreeNode {
public:
    explicit TprmRootNode(TprmCustomTree* vTree);
    std::string ClassName() const override { return "TprmRootNode"; }

    TprmCustomTree* Tree() const { return FTree; }
    // The tree is going away: the nodes stop telling it.
    void UnbindTree() { FTree = nullptr; }

    bool Expanded() const override { return true; }
    bool Collapsed() const override { return false; }

    TprmTreeNode* NextOf(const TprmTreeNode* vNode, bool Visible) const;
    TprmTreeNode* PriorOf(const TprmTreeNode* vNode) const;

protected:
    void IncVisibleCount(Integer Value) override;
    void DecVisibleCount(Integer Value) override;

private:
    TprmCustomTree* FTree;
};

using TNodeEvent = std::function<void(TprmCustomTree* Sender, TprmTreeNode* vNode)>;
using TOnCanSelectChange =
    std::function<void(TprmCustomTree* Sender, TprmTreeNode* vOldNode, TprmTreeNode* vNewNode, bool& vAccept)>;
using TOnSelectChanged = std::function<void(TprmCustomTree* Sender, TprmTreeNode* vOldNode, TprmTreeNode* vNewNode)>;
using TOnGetImageIndex = std::function<Integer(TprmCustomTree* Sender, TprmTreeNode* vNode)>;
using TOnNodeBeforeExpanded = std::function<void(TprmCustomTree* Sender, TprmTreeNode* vNode, bool& Accept)>;
using TOnTreeNotify = std::function<void(TprmCustomTree* Sender)>;
using TNodeCompareProc = std::function<Integer(TprmTreeNode* Node1, TprmTreeNode* Node2)>;

class TprmCustomTree : public TprmCustomScrollControl {
public:
    // Virtual-key numbers the tree answers.
    static constexpr Word VkBack = 0x08, VkReturn = 0x0D, VkEscape = 0x1B, VkSpace = 0x20, VkPrior = 0x21,
                          VkNext = 0x22, VkEnd = 0x23, VkHome = 0x24, VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27,
                          VkDown = 0x28, VkMultiply = 0x6A, VkAdd = 0x6B, VkSubtract = 0x6D, VkDivide = 0x6F,
                          VkF5 = 0x74;
    // The distance a Ctrl+drag must travel before a drag starts.
    static constexpr Integer DragThreshold = 8;

    TprmCustomTree();
    ~TprmCustomTree() override;
    std::string ClassName() const override { return "TprmCustomTree"; }

    // ---- properties
    TprmRootNode* Root() const { return FRoot.get(); }
    Integer ItemHeight() const { return FItemHeight; }
    void SetItemHeight(Integer Value);
    TprmTreeNode* TopNode() const { return FTopNode; }
    void SetTopNode(TprmTreeNode* Value);
    TprmTreeNode* SelectedNode() const { return FSelectedNode; }
    void SetSelectedNode(TprmTreeNode* Value);
    bool AlwaysSelect() const { return FAlwaysSelect; }
    void SetAlwaysSelect(bool Value);
    bool ShowCheckBoxes() const { return FShowCheckBoxes; }
    void SetShowCheckBoxes(bool Value);
    TCustomImageList* ImageList() const { return FImageList; }
    void SetImageList(TCustomImageList* Value);
    bool ShowHeader() const { return FShowHeader; }
    void SetShowHeader(bool Value);
    bool ShowSign() const { return FShowSign; }
    void SetShowSign(bool Value);
    bool SingleMode() const { return FSingleMode; }
    void SetSingleMode(bool Value);
    const std::string& FindStr() const { return FFindStr; }
    void SetFindStr(const std::string& Value);
    bool Dragging() const { return FDraging; }
    Integer CheckChangedLock() const { return FLockCheckChanged; }

    TOnSelectChanged OnSelectChanged;
    TOnGetImageIndex OnGetImageIndex;
    TNodeEvent OnNodeChecked;
    TNodeEvent OnNodeExpanded;
    TOnNodeBeforeExpanded OnNodeBeforeExpanded;
    TNodeEvent OnNodeClick;
    TNodeEvent OnNodeDblClick;
    TOnCanSelectChange OnCanSelectChange;
    TOnTreeNotify OnFindStr;
    TOnTreeNotify OnClick;

    // ---- public operations
    // The keyboard handling of the tree; answers false.
    bool ProcessKey(Word& Key, TShiftState Shift);
    void ShowNode(TprmTreeNode* vNode, bool vDown);
    // The node of the row under the position; nullptr below the last row.
    virtual TprmTreeNode* YToNode(Integer Y);
    bool Locate(const std::string& vText, bool vFromFirst);
    void LockCheckChanged() { ++FLockCheckChanged; }
    void UnLockCheckChanged() { --FLockCheckChanged; }
    void Clear();
    void SetNodesState(TNodeState vState) { SetNodesState(FRoot.get(), vState, true); }
    void SetNodesState(TprmTreeNode* vFromNode, TNodeState vState, bool vProcessNext);
    void ExpandAll();
    void CollapseAll();
    TprmTreeNode* FindText(const std::string& vText) const;
    TprmTreeNode* FindFirstText(const std::string& vText) const { return FindText(vText); }
    TprmTreeNode* FindNextText(const std::string& vText) const;
    TprmTreeNode* FindName(const std::string& vName) const;
    TprmTreeNode* FindData(const TObject* vData) const;
    void SelectByData(const TObject* vData);
    void SelectByName(const std::string& vName);

    // ---- used by the nodes and by descendants
    void NodeClick(TprmTreeNode* vNode);
    void NodeChecked(TprmTreeNode* vNode);
    void NodeDblClick(TprmTreeNode* vNode);
    bool CanSelectChanged(TprmTreeNode* vOldNode, TprmTreeNode* vNewNode);
    virtual Integer DoGetImageIndex(TprmTreeNode* vNode);
    void InvalidateNode(TprmTreeNode* vNode);
    void NodesChanged();
    virtual void DoNodeDetach(TprmTreeNode* vNode);
    virtual void DoNodeAttach(TprmTreeNode* vNode);
    virtual bool GetNodeRect(const TprmTreeNode* vNode, TRect& vRect);
    virtual bool GetNodeRect(Integer Y, TRect& vRect);
    virtual Integer GetHeaderHeight() { return FItemHeight; }
    virtual TRect GetHeaderRect();
    virtual TRect GetItemsRect();
    // The rows that fit the items area: whole rows, and any part of one.
    Integer CompleteRows();
    Integer VisibleRows();

    // ---- scroll control and toolkit events
    Integer GetVCompletedItems(Integer Height) override;
    using TprmCustomScrollControl::GetVCompletedItems;
    Integer GetVCount() override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(std::string& Text) override;
    void DblClick() override;
    virtual void Click();
    void ChangeScale(Integer M, Integer D, bool DpiChange) override;
    void DoEnter() override { InvalidateNode(FSelectedNode); }
    void DoExit() override { InvalidateNode(FSelectedNode); }

    // The context-menu commands.
    virtual void CollapseClick();
    virtual void ExpandClick();
    virtual void CollapseAllClick();
    virtual void ExpandAllClick();

protected:
    virtual void PaintRest(TCanvas& Canvas, const TRect& Rect);
    virtual void PaintHeader(TCanvas& Canvas, const TRect& Rect);
    virtual void DoHitNode(TprmTreeNode* /*vOldNode*/, TprmTreeNode* /*vNode*/, TPaintNodeHitTest /*vHit*/) {}
    virtual void DoNodeBeforeExpanded(TprmTreeNode* vNode, bool& Accept);
    virtual void DoNodeExpanded(TprmTreeNode* vNode);
    virtual void DoCanSelectChanged(TprmTreeNode* /*vOldNode*/, TprmTreeNode* /*vNewNode*/, bool& /*vAccept*/) {}
    virtual void DoSelectChange(TprmTreeNode* vOldNode, TprmTreeNode* vNewNode);
    virtual void DoClear() {}
    virtual void DoNodeClick(TprmTreeNode* /*vNode*/) {}
    virtual void DoNodeChecked(TprmTreeNode* /*vNode*/) {}
    virtual void DoNodeDblClick(TprmTreeNode* /*vNode*/) {}
    // A Ctrl+drag passed the threshold; the mouse is captured.
    virtual void DoStartDrag() {}
    // The control's beep (a search that found nothing, or wrapped round).
    virtual void Beep();

    void HitNode(TprmTreeNode* vNode, TPaintNodeHitTest vHit);
    // Stores the selection without events or repaints (a rebuild in an update).
    void SetSelectedNodeQuietly(TprmTreeNode* Value) { FSelectedNode = Value; }
    void DoBuildMenu(TPoint& MousePos, bool& Handled) override;
    void ShowBuildMenu(TPoint MousePos) override;
    void SetUpdateState(bool Updating) override;
    void VMove(Integer Delta) override;

private:
    void MoveUp(Integer Rows);
    void MoveDown(Integer Rows);
    void FixTopIndex();
    void StopDrag();
    // Whether Node is Ancestor or lies below it.
    static bool IsWithin(const TprmTreeNode* Node, const TprmTreeNode* Ancestor);
    template <typename T> void SetAndRepaint(T& Field, const T& Value) {
        if (Field == Value) return;
        Field = Value;
        DoInvalidate();
    }

    Integer FClkX = 0;
    Integer FClkY = 0;
    std::unique_ptr<TprmRootNode> FRoot;
    Integer FItemHeight = 23;
    TprmTreeNode* FTopNode = nullptr;
    TprmTreeNode* FSelectedNode = nullptr;
    bool FAlwaysSelect = true;
    bool FShowCheckBoxes = false;
    TCustomImageList* FImageList = nullptr;
    bool FShowHeader = false;
    bool FDraging = false;
    bool FShowSign = true;
    Integer FLockCheckChanged = 0;
    bool FSingleMode = false;
    std::string FFindStr;
    bool FLeftPressed = false;
    // The top index follows the top node: VMove leaves the node alone.
    bool FFixingTop = false;
};

// The tree for form design; the same control.
class TprmTree : public TprmCustomTree {
public:
    std::string ClassName() const override { return "TprmTree"; }
};

// ---------------------------------------------------------------- id tree

// One flat record: id, parent id, code, text and the group flag.
class TprmIDNode : public TprmTreeNode {
public:
    TprmIDNode(TprmTreeNode* vParent, const std::string& vText);
    std::string ClassName() const override { return "TprmIDNode"; }

    // An id node under the tree's root, or under vNode.
    static TprmIDNode* AutoCreate(TprmCustomTree* vTree, const std::string& vText, const std::string& vCode,
                                  Integer vID, Integer vParent, bool vIsBook, TObject* vData = nullptr);
    static TprmIDNode* AutoCreate(TprmTreeNode* vNode, const std::string& vText, const std::string& vCode, Integer vID,
                                  Integer vParent, bool vIsBook, TObject* vData = nullptr);

    Integer ParentID() const { return FParentID; }
    void SetParentID(Integer Value) { FParentID = Value; }
    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    const std::string& Code() const { return FCode; }
    void SetCode(const std::string& Value) { FCode = Value; }
    bool IsBook() const { return FIsBook; }
    void SetIsBook(bool Value) { FIsBook = Value; }
    Currency Number() const { return FNumber; }
    void SetNumber(Currency Value) { FNumber = Value; }

    TprmIDTree* IDTree() const;
    // The code, " – " and the text; the text alone without a code.
    std::string DisplayText() const override;
    TColor GetFontColor() const override;

private:
    Integer FParentID = 0;
    Integer FID = 0;
    std::string FCode;
    bool FIsBook = false;
    Currency FNumber;
};

using TIDNodesArr = std::vector<TprmIDNode*>;

class TprmIDTree : public TprmTree {
public:
    TprmIDTree();
    std::string ClassName() const override { return "TprmIDTree"; }

    Integer MaxID() const { return FMaxID; }
    TColor IsBookColor() const { return FIsBookColor; }
    void SetIsBookColor(TColor Value);
    TprmIDNode* SelectedIDNode() const { return dynamic_cast<TprmIDNode*>(SelectedNode()); }

    // Sorts the root's nodes and moves each under its parent record.
    void BuildTree();
    TprmIDNode* FindID(Integer vID) const;
    bool SelectByID(Integer vID);
    Integer ID() const;
    void SetID(Integer Value);
    // Frees the node with that id and its subtree.
    void Delete(Integer vID);
    std::unique_ptr<TprmIntegerList> CheckedIDs() const;
    std::vector<Integer> CheckedIDsArr() const;
    void SetCheckedIDsArr(const std::vector<Integer>& Value);

    void DoNodeAttach(TprmTreeNode* vNode) override;
    void ExpandAllClick() override;
    void CollapseAllClick() override;

protected:
    // The loader reloads.
    virtual void DoRefresh() {}
    void DoClear() override { FMaxID = 0; }
    void DoBuildMenu(TPoint& MousePos, bool& Handled) override;

private:
    Integer FMaxID = 0;
    TColor FIsBookColor = clNone;
};
