// The tree control: rows from the top node, painting, mouse, keys, the
// incremental search, selection and scrolling by node, the context menu.

#include "framework/grids/prmTrees.h"

#include "framework/grids/prmGrids.h"

#include "framework/engines/prmEnginesMenus.h"

#include <QApplication>
#include <QChar>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

bool Meets(TRect A, const TRect& B) {
    // A is a by-value copy, so whatever the helper does to its rectangle never reaches the
    // caller's.
    return TprmRectHelper(A).Intersect(B);
}

// Whether the text's first character is a letter (of any script).
bool IsLetter(const std::string& Text) {
    const QString text = QString::fromUtf8(Text.data(), qsizetype(Text.size()));
    // The empty test has to come first, because at(0) needs at least one character.
    return !text.isEmpty() && text.at(0).isLetter();
}

// The last character (code point) of a UTF-8 text removed.
std::string WithoutLastChar(std::string Text) {
    if (Text.empty()) return Text;
    size_t at = Text.size() - 1;
    // In UTF-8 a continuation byte has the top bits 10, so the loop steps back over those to the
    // lead byte. For "aé" (61 C3 A9) it starts at 2, skips A9, stops at 1, and the erase leaves
    // "a".
    while (at > 0 && (static_cast<unsigned char>(Text[at]) & 0xC0) == 0x80)
        --at;
    Text.erase(at);
    return Text;
}

} // namespace

TprmCustomTree::TprmCustomTree() : FRoot(std::make_unique<TprmRootNode>(this)) {
    // The root comes from make_unique and not from TprmTreeNode::Create, so this step, which
    // Create performs for other nodes, has to be called by hand.
    FRoot->AfterConstruction();
    SetScrollBars(ssVertical);
    SetColor(clWhite);
}

// Order matters: both node pointers are dropped and the root is unbound before the nodes are
// freed, so that nodes leaving the hierarchy do not call back into a tree that is being destroyed.
TprmCustomTree::~TprmCustomTree() {
    FTopNode = nullptr;
    FSelectedNode = nullptr;
    FRoot->UnbindTree();
    FRoot.reset();
}

// ---- properties

void TprmCustomTree::SetItemHeight(Integer Value) {
    // The item height divides pixel heights in all the row arithmetic below, so zero and negative
    // values are refused.
    if (Value <= 0 || Value == FItemHeight) return;
    FItemHeight = Value;
    UpdateScrollBars();
    DoInvalidate();
}

void TprmCustomTree::SetAlwaysSelect(bool Value) {
    SetAndRepaint(FAlwaysSelect, Value);
}
void TprmCustomTree::SetShowCheckBoxes(bool Value) {
    SetAndRepaint(FShowCheckBoxes, Value);
}
void TprmCustomTree::SetImageList(TCustomImageList* Value) {
    SetAndRepaint(FImageList, Value);
}
void TprmCustomTree::SetShowSign(bool Value) {
    SetAndRepaint(FShowSign, Value);
}

void TprmCustomTree::SetShowHeader(bool Value) {
    if (FShowHeader == Value) return;
    FShowHeader = Value;
    // The header takes its height from the rows area, so the number of rows in a page changes with
    // it and the scroll bars must follow.
    UpdateScrollBars();
    DoInvalidate();
}

void TprmCustomTree::SetSingleMode(bool Value) {
    if (FSingleMode == Value) return;
    FSingleMode = Value;
    // Switching the mode either way folds the whole tree; the selected node is then brought back
    // into view, which opens its ancestors again.
    CollapseAll();
    ShowNode(FSelectedNode, true);
}

// Only stores the node and repaints; the scroll position is not touched. A caller outside an
// update follows with FixTopIndex, while inside one SetUpdateState does that at the end.
void TprmCustomTree::SetTopNode(TprmTreeNode* Value) {
    if (FTopNode == Value) return;
    FTopNode = Value;
    if (Value && Value->Visible()) DoInvalidate();
}

// Brings the scroll control's top index into line with FTopNode, which is the leading value here.
// FFixingTop tells VMove that the move comes from the node, so that it does not shift the node a
// second time.
void TprmCustomTree::FixTopIndex() {
    const Integer index = FTopNode ? FTopNode->Index() : 0;
    const Integer old = TopIndex();
    FFixingTop = true;
    // The index may come back smaller than asked. With 10 rows, 6 to a page and a top node at
    // index 7, the control settles on 4, so the loop below walks the top node back 3 rows.
    SetTopIndex(std::max(index, 0));
    FFixingTop = false;
    // The scroll control keeps the last page full: the top node follows it.
    for (Integer rows = std::max(index, 0) - TopIndex(); FTopNode && rows > 0; --rows)
        if (TprmTreeNode* prior = FTopNode->PriorNode()) FTopNode = prior;
    if (TopIndex() != old) {
        UpdateScrollBars();
        DoInvalidate();
    }
}

// ---- selection

bool TprmCustomTree::CanSelectChanged(TprmTreeNode* vOldNode, TprmTreeNode* vNewNode) {
    bool accept = true;
    // The descendant's hook is asked first and the event only if the hook agreed, so a handler can
    // refuse a change but cannot overturn the hook's refusal.
    DoCanSelectChanged(vOldNode, vNewNode, accept);
    if (accept && OnCanSelectChange) OnCanSelectChange(this, vOldNode, vNewNode, accept);
    return accept;
}

void TprmCustomTree::DoSelectChange(TprmTreeNode* vOldNode, TprmTreeNode* vNewNode) {
    if (OnSelectChanged) OnSelectChanged(this, vOldNode, vNewNode);
}

void TprmCustomTree::SetSelectedNode(TprmTreeNode* Value) {
    // A refused change leaves the selection, the view and the events exactly as they were.
    if (FSelectedNode == Value || !CanSelectChanged(FSelectedNode, Value)) return;
    TprmTreeNode* old = FSelectedNode;
    FSelectedNode = Value;
    if (FSingleMode) {
        // In single mode during an update the new selection is only stored: nothing is folded or
        // scrolled and no change event is raised.
        if (IsUpdating()) return;
        prmGrids::TUpdateScope<TprmCustomControl> update(*this);
        // Everything is folded first; ShowNode then opens the ancestors of the new selection, and
        // Expand opens the node itself, so just its own branch ends up open.
        CollapseAll();
        if (FSelectedNode) {
            ShowNode(FSelectedNode, true);
            FSelectedNode->Expand();
        }
        DoSelectChange(old, FSelectedNode);
        return;
    }
    ShowNode(FSelectedNode, true);
    // ShowNode may not have scrolled, so the old and the new row are repainted one by one; a node
    // that is null or off the page is ignored.
    InvalidateNode(old);
    InvalidateNode(FSelectedNode);
    DoSelectChange(old, FSelectedNode);
}

void TprmCustomTree::SelectByData(const TObject* vData) {
    if (TprmTreeNode* node = FindData(vData)) SetSelectedNode(node);
}

void TprmCustomTree::SelectByName(const std::string& vName) {
    if (TprmTreeNode* node = FindName(vName)) SetSelectedNode(node);
}

// ---- geometry

TRect TprmCustomTree::GetHeaderRect() {
    if (!FShowHeader) return {};
    TRect r = VirtualRect();
    // Cut to the control's own height, in case the header is taller than the control.
    r.Bottom = std::min(r.Bottom, r.Top + GetHeaderHeight());
    return r;
}

TRect TprmCustomTree::GetItemsRect() {
    TRect r = VirtualRect();
    if (FShowHeader) r.Top += GetHeaderHeight();
    return r;
}

Integer TprmCustomTree::GetVCompletedItems(Integer Height) {
    // The height passed in covers the header too, so it is taken off before dividing: 200 pixels
    // with a 23 pixel header and 23 pixel rows give 177 / 23 = 7 whole rows.
    if (FShowHeader) Height -= GetHeaderHeight();
    return std::max(0, Height / FItemHeight);
}

Integer TprmCustomTree::GetVCount() {
    // The root is always expanded, so its count is the number of rows shown and the scroll range
    // needs no walk through the nodes.
    return FRoot->VisibleCount();
}

Integer TprmCustomTree::CompleteRows() {
    return std::max(0, GetItemsRect().Height() / FItemHeight);
}

Integer TprmCustomTree::VisibleRows() {
    // Rounds up so that a row cut off at the bottom counts: an area of 177 pixels with 23 pixel
    // rows gives (177 + 22) / 23 = 8, where CompleteRows gives 7.
    return std::max(0, (GetItemsRect().Height() + FItemHeight - 1) / FItemHeight);
}

// Walks the shown rows from the top node and stops at the bottom edge, so the cost is one page at
// most. False for a node above the page, below it or inside a collapsed branch. The last rectangle
// may reach past the items area.
bool TprmCustomTree::GetNodeRect(const TprmTreeNode* vNode, TRect& vRect) {
    if (vNode == nullptr) return false;
    const TRect items = GetItemsRect();
    Integer top = items.Top;
    for (TprmTreeNode* node = FTopNode; node != nullptr && top < items.Bottom;
         node = TprmTreeNode::NextInOrder(node, true), top += FItemHeight)
        if (node == vNode) {
            vRect = {items.Left, top, items.Right, top + FItemHeight};
            return true;
        }
    return false;
}

bool TprmCustomTree::GetNodeRect(Integer Y, TRect& vRect) {
    const TRect items = GetItemsRect();
    if (Y < items.Top || Y >= items.Bottom) return false;
    // Rounds Y down to the start of its row. With items from 23 and rows of 23, Y = 80 gives 57 /
    // 23 = 2 and a top of 69. No node is looked up, so a slot below the last row gets a rectangle
    // as well.
    const Integer top = items.Top + (Y - items.Top) / FItemHeight * FItemHeight;
    vRect = {items.Left, top, items.Right, top + FItemHeight};
    return true;
}

TprmTreeNode* TprmCustomTree::YToNode(Integer Y) {
    const TRect items = GetItemsRect();
    // A position in the header belongs to no node.
    if (Y < items.Top) return nullptr;
    TprmTreeNode* node = FTopNode;
    for (Integer row = (Y - items.Top) / FItemHeight; node != nullptr && row > 0; --row)
        node = TprmTreeNode::NextInOrder(node, true);
    return node;
}

void TprmCustomTree::InvalidateNode(TprmTreeNode* vNode) {
    TRect r;
    if (vNode && !IsUpdating() && GetNodeRect(vNode, r)) DoInvalidate(r);
}

void TprmCustomTree::NodesChanged() {
    if (IsUpdating()) return;
    // The scroll range is taken from the node counts through GetVCount, so the bars are refreshed
    // together with the picture.
    UpdateScrollBars();
    DoInvalidate();
}

// ---- showing and scrolling

void TprmCustomTree::ShowNode(TprmTreeNode* vNode, bool vDown) {
    if (vNode == nullptr) return;
    TRect r;
    // A node whose row is wholly on the page is only repainted. The bottom is compared because
    // GetNodeRect also finds a row that is partly cut off.
    if (GetNodeRect(vNode, r) && r.Bottom <= GetItemsRect().Bottom) {
        InvalidateNode(vNode);
        return;
    }
    // The ancestors must be open before the walk below and before FixTopIndex, since both work on
    // shown rows.
    vNode->ExpandParents();
    TprmTreeNode* top = vNode;
    // With vDown the node lands on the last whole row: for 7 whole rows the top moves 6 rows back
    // from it, or fewer near the start of the tree. Without vDown the node itself becomes the top
    // row.
    if (vDown)
        for (Integer steps = CompleteRows() - 1; steps > 0; --steps) {
            TprmTreeNode* prior = top->PriorNode();
            if (prior == nullptr) break;
            top = prior;
        }
    SetTopNode(top);
    FixTopIndex();
}

// Moves the top node along when the scroll position changes: a positive Delta goes towards the
// start of the tree, a negative one towards its end. During FixTopIndex the node is already right
// and only the repaint is done.
void TprmCustomTree::VMove(Integer Delta) {
    if (!FFixingTop) {
        TprmTreeNode* node = FTopNode ? FTopNode : FRoot->First();
        for (; Delta > 0 && node; --Delta) {
            TprmTreeNode* prior = node->PriorNode();
            // Running past the first row stops there instead of leaving the tree without a top
            // node.
            if (prior == nullptr) {
                node = FRoot->First();
                break;
            }
            node = prior;
        }
        for (; Delta < 0 && node; ++Delta) {
            TprmTreeNode* next = TprmTreeNode::NextInOrder(node, true);
            if (next == nullptr) {
                node = FRoot->Last();
                break;
            }
            node = next;
        }
        FTopNode = node;
    }
    DoInvalidate();
}

void TprmCustomTree::MoveUp(Integer Rows) {
    TprmTreeNode* node = FSelectedNode ? FSelectedNode : FRoot->First();
    for (; node && Rows > 0; --Rows) {
        TprmTreeNode* prior = node->PriorNode();
        if (prior == nullptr) break;
        node = prior;
    }
    if (node && node != FSelectedNode) {
        // Showing comes before selecting so that a node above the page lands on the top row.
        // SetSelectedNode would show it at the bottom, but outside single mode it finds the row
        // already whole and does not scroll.
        ShowNode(node, false);
        SetSelectedNode(node);
    }
}

void TprmCustomTree::MoveDown(Integer Rows) {
    TprmTreeNode* node = FSelectedNode ? FSelectedNode : FRoot->First();
    for (; node && Rows > 0; --Rows) {
        TprmTreeNode* next = node->NextNode(true);
        if (next == nullptr) break;
        node = next;
    }
    if (node && node != FSelectedNode) {
        // The counterpart of MoveUp: a node below the page is shown on the last whole row, so the
        // view advances no further than needed.
        ShowNode(node, true);
        SetSelectedNode(node);
    }
}

// ---- states

void TprmCustomTree::SetNodesState(TprmTreeNode* vFromNode, TNodeState vState, bool vProcessNext) {
    // The context-menu commands pass the selected node, which may be null.
    if (vFromNode == nullptr) return;
    prmGrids::TUpdateScope<TprmCustomControl> update(*this);
    if (vState == nsCollapsed) {
        // Deepest first, so that every count step meets expanded ancestors.
        for (TprmTreeNode* node = vFromNode->LastNode(); node != nullptr && node != vFromNode; node = node->PriorNode())
            node->Collapse();
        if (vFromNode == FRoot.get()) {
            // After folding everything only the root's children have rows, so the first of them
            // becomes the top; the scroll index follows when the update ends.
            SetTopNode(FRoot->First());
        } else {
            vFromNode->Collapse();
            TRect r;
            if (!GetNodeRect(vFromNode, r)) ShowNode(vFromNode, true);
        }
        return;
    }
    vFromNode->Expand();
    // A null stop lets the loop run to the end of the tree; otherwise it ends at the first node
    // behind the subtree, fixed before any node is opened.
    const TprmTreeNode* stop = vProcessNext ? nullptr : vFromNode->NextAfterSubtree();
    // Each node is expanded in the body before the step to the next one. NextInOrder with true
    // skips the children of collapsed nodes, so without that order the walk would never go deeper.
    for (TprmTreeNode* node = vFromNode->First(); node != nullptr && node != stop;
         node = TprmTreeNode::NextInOrder(node, true))
        node->Expand();
}

void TprmCustomTree::ExpandAll() {
    prmGrids::TUpdateScope<TprmCustomControl> update(*this);
    SetNodesState(nsExpanded);
}

void TprmCustomTree::CollapseAll() {
    // The outer scope keeps the folding and the showing of the selection in one update.
    prmGrids::TUpdateScope<TprmCustomControl> update(*this);
    SetNodesState(nsCollapsed);
    // The selection survives the folding, and showing it opens its ancestors again, so the branch
    // that holds a nested selected node does not stay closed.
    if (FSelectedNode) ShowNode(FSelectedNode, true);
}

void TprmCustomTree::Clear() {
    prmGrids::TUpdateScope<TprmCustomControl> update(*this);
    // Keeps VMove from walking the nodes while the position returns to zero.
    FFixingTop = true;
    SetTopIndex(0);
    FFixingTop = false;
    // Dropped before the nodes are freed, so that DoNodeDetach finds nothing to replace and raises
    // no selection events for each node that leaves.
    FSelectedNode = nullptr;
    FTopNode = nullptr;
    FRoot->Clear();
    // Dropped once more, so that no node picked while the others were being freed is left behind.
    FSelectedNode = nullptr;
    FTopNode = nullptr;
    DoClear();
}

// ---- attach and detach

bool TprmCustomTree::IsWithin(const TprmTreeNode* Node, const TprmTreeNode* Ancestor) {
    // A node counts as lying within itself and null lies within nothing, which lets DoNodeDetach
    // test its pointers without checking them first.
    for (; Node != nullptr; Node = Node->Parent())
        if (Node == Ancestor) return true;
    return false;
}

void TprmCustomTree::DoNodeAttach(TprmTreeNode* /*vNode*/) {
    // During an update the choice of a top node and a selection is left to SetUpdateState, which
    // makes it once at the end.
    if (IsUpdating()) return;
    if (FTopNode == nullptr) SetTopNode(FRoot->First());
    if (FSelectedNode == nullptr) SetSelectedNode(FRoot->First());
    DoInvalidate();
}

void TprmCustomTree::DoNodeDetach(TprmTreeNode* vNode) {
    // The node and its subtree leave: neither stays selected or on top; the
    // row shown before the subtree takes over (or, at the start, the one after).
    TprmTreeNode* before = vNode->PriorNode();
    // Both neighbours are read from the node's links, so this method must run while the node is
    // still in the hierarchy.
    TprmTreeNode* after = vNode->NextAfterSubtree();
    if (IsWithin(FSelectedNode, vNode)) {
        TprmTreeNode* old = FSelectedNode;
        FSelectedNode = nullptr;
        // The replacement is subject to the same veto as any other selection. If it is refused, or
        // no row lies before the subtree, nothing stays selected; the change is reported either
        // way.
        if (before && CanSelectChanged(old, before)) {
            FSelectedNode = before;
            InvalidateNode(before);
        }
        DoSelectChange(old, FSelectedNode);
    }
    if (IsWithin(FTopNode, vNode)) FTopNode = before ? before : after;
}

void TprmCustomTree::SetUpdateState(bool Updating) {
    TprmCustomScrollControl::SetUpdateState(Updating);
    // The rest is the work put off during the update: first a top node, then the scroll index that
    // depends on it, and last a default selection, which may scroll.
    if (Updating) return;
    if (FTopNode == nullptr) FTopNode = FRoot->First();
    FixTopIndex();
    if (FSelectedNode == nullptr && FRoot->First()) SetSelectedNode(FRoot->First());
}

// ---- notifications

void TprmCustomTree::NodeClick(TprmTreeNode* vNode) {
    // In these three notifications the descendant's hook runs before the event handler.
    DoNodeClick(vNode);
    if (OnNodeClick) OnNodeClick(this, vNode);
}

void TprmCustomTree::NodeChecked(TprmTreeNode* vNode) {
    DoNodeChecked(vNode);
    if (OnNodeChecked) OnNodeChecked(this, vNode);
}

void TprmCustomTree::NodeDblClick(TprmTreeNode* vNode) {
    DoNodeDblClick(vNode);
    if (OnNodeDblClick) OnNodeDblClick(this, vNode);
}

Integer TprmCustomTree::DoGetImageIndex(TprmTreeNode* vNode) {
    return OnGetImageIndex ? OnGetImageIndex(this, vNode) : -1;
}

void TprmCustomTree::DoNodeBeforeExpanded(TprmTreeNode* vNode, bool& Accept) {
    if (OnNodeBeforeExpanded) OnNodeBeforeExpanded(this, vNode, Accept);
}

void TprmCustomTree::DoNodeExpanded(TprmTreeNode* vNode) {
    if (OnNodeExpanded) OnNodeExpanded(this, vNode);
}

void TprmCustomTree::Beep() {
    QApplication::beep();
}

// ---- searching

TprmTreeNode* TprmCustomTree::FindText(const std::string& vText) const {
    return FRoot->FindText(vText, nullptr);
}

TprmTreeNode* TprmCustomTree::FindNextText(const std::string& vText) const {
    // With nothing selected this starts from the beginning, the same as FindText.
    return FRoot->FindText(vText, FSelectedNode);
}

TprmTreeNode* TprmCustomTree::FindName(const std::string& vName) const {
    return FRoot->FindName(vName);
}

TprmTreeNode* TprmCustomTree::FindData(const TObject* vData) const {
    return FRoot->FindData(vData);
}

bool TprmCustomTree::Locate(const std::string& vText, bool vFromFirst) {
    // An empty text is no search: it answers false without a beep.
    if (vText.empty()) return false;
    TprmTreeNode* found = nullptr;
    if (vFromFirst) {
        found = FindFirstText(vText);
    } else {
        found = FindNextText(vText);
        if (found == nullptr) {
            // The second pass starts over from the top and may come back to the node already
            // selected, which still counts as found. A search that fails in both passes beeps
            // once, below.
            found = FindFirstText(vText);
            if (found) Beep(); // wrapped round
        }
    }
    if (found)
        SetSelectedNode(found);
    else
        Beep();
    return found != nullptr;
}

void TprmCustomTree::SetFindStr(const std::string& Value) {
    if (FFindStr == Value) return;
    FFindStr = Value;
    // The search starts from the first node at each change, so a longer text stays on the current
    // match as long as that is still the first one. Without a match, or with an empty text, the
    // selection stays where it is.
    if (!FFindStr.empty())
        if (TprmTreeNode* found = FindFirstText(FFindStr)) SetSelectedNode(found);
    if (OnFindStr) OnFindStr(this);
}

// ---- painting

void TprmCustomTree::PaintHeader(TCanvas& Canvas, const TRect& Rect) {
    Canvas.Brush().SetColor(clBtnFace);
    Canvas.FillRect(Rect);
}

void TprmCustomTree::PaintRest(TCanvas& Canvas, const TRect& Rect) {
    Canvas.Brush().SetColor(Color());
    Canvas.FillRect(Rect);
}

void TprmCustomTree::Paint() {
    TCanvas& canvas = *Canvas();
    const TRect clip = canvas.ClipRect();
    const TRect items = GetItemsRect();
    if (FShowHeader) {
        const TRect header = GetHeaderRect();
        if (Meets(header, clip)) PaintHeader(canvas, header);
    }
    Integer top = items.Top;
    // Each node is painted with its row number, counted from the scroll position, which is why
    // FixTopIndex must keep that position and FTopNode in step.
    Integer index = TopIndex();
    // The same walk as in GetNodeRect; the two must lay out rows alike, or clicks and partial
    // repaints would land on the wrong row.
    for (TprmTreeNode* node = FTopNode; node != nullptr && top < items.Bottom;
         node = TprmTreeNode::NextInOrder(node, true), top += FItemHeight, ++index) {
        const TRect row{items.Left, top, items.Right, top + FItemHeight};
        // Continue still runs the loop's step, so the position and the index advance over rows
        // outside the clip area.
        if (!Meets(row, clip)) continue;
        canvas.Brush().SetColor(Color());
        // Brush colour and font are set afresh for each row, so that what one node changes does
        // not carry over to the next.
        canvas.Font().Assign(Font());
        TDrawStates states;
        if (node == FSelectedNode) states.Include(odSelected);
        if ((node == FSelectedNode && Focused()) || FAlwaysSelect) states.Include(odFocused);
        if (UseRightToLeftAlignment()) states.Include(odUseRightToLeft);
        node->Paint(index, canvas, row, states, nullptr);
    }
    // Fills what is left below the last row; when the rows reach the bottom edge there is nothing
    // to fill.
    if (top < items.Bottom) PaintRest(canvas, {items.Left, top, items.Right, items.Bottom});
}

// ---- mouse

void TprmCustomTree::HitNode(TprmTreeNode* vNode, TPaintNodeHitTest vHit) {
    if (vHit == thsExpand) {
        bool accept = true;
        // Asked before folding as well as before opening, since the sign toggles the node. A
        // refusal stops only the toggle; the node is still selected below.
        DoNodeBeforeExpanded(vNode, accept);
        if (accept) {
            vNode->ToggleState();
            DoNodeExpanded(vNode);
        }
    } else if (vHit == thsCheckBox) {
        vNode->SetChecked(!vNode->Checked());
        NodeChecked(vNode);
    }
    // Called ahead of the selection change, so that the hook still receives the node selected
    // until now.
    DoHitNode(FSelectedNode, vNode, vHit);
    SetSelectedNode(vNode);
    if (Enabled() && Visible()) SetFocus();
}

void TprmCustomTree::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseDown(Button, Shift, X, Y);
    // Stored before any early return, because MouseMove measures the drag distance from this
    // point.
    FClkX = X;
    FClkY = Y;
    // The second press of a double click is not counted, so its release does not raise another
    // Click.
    FLeftPressed = Button == mbLeft && !Shift.Contains(ssDouble);
    if (Shift.Contains(ssDouble) || Shift.Contains(ssRight) || Button == mbRight) return;
    TprmTreeNode* node = YToNode(Y);
    TRect row;
    if (node == nullptr || !GetNodeRect(node, row)) return;
    const TPaintNodeHitTest hit = node->HitTest(X, Y, row);
    // A hit on the blank part of a row leaves the selection alone.
    if (hit == thsBlank) return;
    HitNode(node, hit);
    node->MouseDown(Button, Shift, X, Y);
}

void TprmCustomTree::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    // A drag starts with Ctrl and the left button held once the mouse has moved more than 8 pixels
    // on either axis: 8 is not enough, 9 is. The flag then keeps it from starting again.
    if (!FDraging && Shift.Contains(ssCtrl) && Shift.Contains(ssLeft) &&
        (std::abs(X - FClkX) > DragThreshold || std::abs(Y - FClkY) > DragThreshold)) {
        FDraging = true;
        if (QWidget* w = ClientWidget()) w->grabMouse();
        DoStartDrag();
    }
    TprmCustomScrollControl::MouseMove(Shift, X, Y);
}

void TprmCustomTree::StopDrag() {
    // The mouse is released only if a drag has captured it.
    if (!FDraging) return;
    FDraging = false;
    if (QWidget* w = ClientWidget()) w->releaseMouse();
}

void TprmCustomTree::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // Read before StopDrag clears the flag; the release that ends a drag must not count as a
    // click.
    const bool dragged = FDraging;
    StopDrag();
    TprmCustomScrollControl::MouseUp(Button, Shift, X, Y);
    const bool click = FLeftPressed && Button == mbLeft && !dragged;
    FLeftPressed = false;
    if (click) Click();
}

void TprmCustomTree::Click() {
    if (OnClick) OnClick(this);
    // The click goes to the selected node and not to the one under the mouse: a press on a blank
    // part selects nothing, so the earlier selection receives it.
    if (FSelectedNode) FSelectedNode->Click();
}

void TprmCustomTree::DblClick() {
    TprmCustomScrollControl::DblClick();
    if (FSelectedNode) FSelectedNode->DblClick();
}

// ---- keyboard

bool TprmCustomTree::ProcessKey(Word& Key, TShiftState Shift) {
    // The arrows are swapped in a copy for right-to-left layout; Key stays as it came, because
    // KeyDown passes it on afterwards.
    Word key = Key;
    if (UseRightToLeftAlignment()) {
        if (key == VkLeft)
            key = VkRight;
        else if (key == VkRight)
            key = VkLeft;
    }
    const bool plain = !Shift.Contains(ssShift) && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl);
    const bool ctrlOnly = Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt);
    if (ctrlOnly && key == VkReturn) {
        if (FSelectedNode) FSelectedNode->DblClick();
        return false;
    }
    if (!plain) return false;
    switch (key) {
    case VkReturn:
        if (FSelectedNode) FSelectedNode->Click();
        break;
    case VkSpace:
        if (FShowCheckBoxes && FSelectedNode) {
            FSelectedNode->ToggleCheck();
            // Reported here in the same way as HitNode does for a mouse click on the box.
            NodeChecked(FSelectedNode);
        }
        break;
    case VkPrior:
        MoveUp(VisibleRows());
        break;
    case VkNext:
        MoveDown(VisibleRows());
        break;
    case VkEnd:
        // LastNode may lie in a collapsed branch; selecting it opens the ancestors on the way.
        if (TprmTreeNode* last = FRoot->LastNode()) SetSelectedNode(last);
        break;
    case VkHome:
        if (FRoot->First()) SetSelectedNode(FRoot->First());
        break;
    case VkLeft:
    case VkSubtract:
        // Left first folds an open node and, once there is nothing to fold, goes to the parent.
        // Minus only folds.
        if (FSelectedNode == nullptr)
            SetSelectedNode(FRoot->First());
        else if (FSelectedNode->First() && FSelectedNode->Expanded())
            FSelectedNode->Collapse();
        else if (key == VkLeft) {
            // The root has no row and must not be selected, so a top-level node moves up one row
            // instead.
            if (FSelectedNode->Parent() == FRoot.get())
                MoveUp(1);
            else
                SetSelectedNode(FSelectedNode->Parent());
        }
        break;
    case VkUp:
        MoveUp(1);
        break;
    case VkRight:
    case VkAdd:
        // Right opens a closed node, and the next press moves down to its first child. Plus only
        // opens.
        if (FSelectedNode == nullptr)
            SetSelectedNode(FRoot->First());
        else if (FSelectedNode->First() && FSelectedNode->Collapsed())
            FSelectedNode->Expand();
        else if (key == VkRight)
            MoveDown(1);
        break;
    case VkDown:
        MoveDown(1);
        break;
    case VkMultiply:
        ExpandAll();
        break;
    case VkDivide:
        CollapseAll();
        break;
    default:
        break;
    }
    return false;
}

void TprmCustomTree::KeyDown(Word& Key, TShiftState Shift) {
    // Any key ends a drag in progress and frees the mouse.
    StopDrag();
    (void)ProcessKey(Key, Shift);
    // The toolkit sends Backspace and Escape as keys only.
    if (Key == VkBack)
        SetFindStr(WithoutLastChar(FFindStr));
    else if (Key == VkEscape)
        SetFindStr({});
    if (FSelectedNode) FSelectedNode->KeyDown(Key, Shift);
    TprmCustomScrollControl::KeyDown(Key, Shift);
}

void TprmCustomTree::KeyPress(std::string& Text) {
    TprmCustomScrollControl::KeyPress(Text);
    // Only text that starts with a letter extends the search string; digits, spaces and
    // punctuation are ignored.
    if (IsLetter(Text)) SetFindStr(FFindStr + Text);
}

void TprmCustomTree::ChangeScale(Integer M, Integer D, bool DpiChange) {
    TprmCustomScrollControl::ChangeScale(M, D, DpiChange);
    // Scales the row height by M / D, so 23 at 192 / 96 becomes 46. A zero divisor leaves it
    // unchanged, and SetItemHeight refuses a result of zero.
    if (D != 0) SetItemHeight(tkGraphics::MulDiv(FItemHeight, M, D));
}

// ---- context menu

void TprmCustomTree::DoBuildMenu(TPoint& /*MousePos*/, bool& Handled) {
    TMenuHolder* holder = prmEngines::MenuHolder();
    // ShowBuildMenu pops up this same holder, so the items of the menu built before have to go
    // first.
    holder->Clear();
    // The captions mean "Collapse" and "Expand"; both act on the selected node and are offered
    // only when there is one.
    if (FSelectedNode) {
        holder->AddMenuItem(
            "طوي", [this](TObject*) { CollapseClick(); }, "", "", false, 0, 0);
        holder->AddMenuItem(
            "توسيع", [this](TObject*) { ExpandClick(); }, "", "", false, 0, 0);
    }
    // "Collapse all" and "Expand all" need no selection.
    holder->AddMenuItem(
        "طوي الكل", [this](TObject*) { CollapseAllClick(); }, "", "", false, 0, 0);
    holder->AddMenuItem(
        "توسيع الكل", [this](TObject*) { ExpandAllClick(); }, "", "", false, 0, 0);
    Handled = true;
}

void TprmCustomTree::ShowBuildMenu(TPoint MousePos) {
    prmEngines::MenuHolder()->Popup(this, MousePos.X, MousePos.Y);
}

void TprmCustomTree::CollapseClick() {
    SetNodesState(FSelectedNode, nsCollapsed, true);
}

void TprmCustomTree::ExpandClick() {
    SetNodesState(FSelectedNode, nsExpanded, true);
}

void TprmCustomTree::CollapseAllClick() {
    // Descendants can override this command; the divide key calls CollapseAll directly and does
    // not pass through here.
    CollapseAll();
}

void TprmCustomTree::ExpandAllClick() {
    // Likewise bypassed by the multiply key, which calls ExpandAll itself.
    ExpandAll();
}
