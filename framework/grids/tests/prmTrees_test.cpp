/*
 * Drives a tree control and its nodes through calls, keys, mouse and painting, and checks the
 * state they leave behind. Tests make a TTestTree with MakeTree, load it with Fill (the seven-node
 * sample) or Build (flat id records), then act and compare. Both loaders wrap their work in
 * BeginUpdate and EndUpdate, and the id loader calls BuildTree in between, after the nodes exist.
 * TTestTree records what the control reports through its hooks and its selection event. WalkRows
 * and Shape work out rows and nesting from the node links, which gives an answer independent of
 * the tree's own counts.
 */
#include "framework/grids/prmTrees.h"

#include "framework/engines/prmEnginesMenus.h"
#include "framework/objects/prmClassesLogger.h"
#include "platform/rtl/rtlThreads.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Node = TprmTreeNode;

// A tree that counts its beeps and records its selection events.
class TTestTree : public TprmIDTree {
public:
    Integer Beeps = 0;
    Integer Drags = 0;
    Integer Refreshes = 0;
    // One entry per event, written "old>new" with "-" for no node. The first selection of a new
    // tree therefore reads "->first": a dash, the separator, then the text.
    std::vector<std::string> Selections;

    std::string ClassName() const override { return "TTestTree"; }

    // The handler is installed in the constructor, before a node can be added, so the very first
    // selection is recorded too.
    TTestTree() {
        OnSelectChanged = [this](TprmCustomTree*, TprmTreeNode* vOld, TprmTreeNode* vNew) {
            Selections.push_back((vOld ? vOld->Text() : std::string("-")) + ">" +
                                 (vNew ? vNew->Text() : std::string("-")));
        };
    }

protected:
    // These overrides count the call and do not pass it on to the base class, so a beep, drag or
    // refresh has no effect here beyond its number.
    void Beep() override { ++Beeps; }
    void DoStartDrag() override { ++Drags; }
    void DoRefresh() override { ++Refreshes; }
};

// A tree whose items area shows Rows whole rows.
std::unique_ptr<TTestTree> MakeTree(Integer Rows = 8) {
    tkForms::EnsureApplication();
    auto tree = rtl::New<TTestTree>();
    tree->SetName("Tree");
    tree->SetBounds(0, 0, 300, 200);
    // The frame is measured at a provisional height, then added to the rows. Eight rows of 23
    // pixels need a client height of 184, and CompleteRows and the page keys depend on that being
    // exact.
    const Integer frame = tree->Height() - tree->ClientRect().Height();
    tree->SetBounds(0, 0, 300, Rows * tree->ItemHeight() + frame);
    return tree;
}

// A(A1, A2(A21)), B(B1), C under the root; the texts are the names.
struct TSample {
    // Borrowed pointers: the tree owns the nodes. Once a test frees a branch, the members pointing
    // into it must not be used again.
    Node *A, *A1, *A2, *A21, *B, *B1, *C;
};

// Arabic changes the display texts alone. The second argument of AddChild stays Latin, so lookups
// by name work with either set of texts. Everything is added in one update.
TSample Fill(TprmCustomTree& Tree, bool Arabic = false) {
    auto text = [Arabic](const char* Latin, const char* Arab) { return std::string(Arabic ? Arab : Latin); };
    Tree.BeginUpdate();
    TSample s{};
    s.A = Tree.Root()->AddChild(text("A", "أصول"), "A");
    s.A1 = s.A->AddChild(text("A1", "نقدية"), "A1");
    s.A2 = s.A->AddChild(text("A2", "بنوك"), "A2");
    s.A21 = s.A2->AddChild(text("A21", "بنك الرياض"), "A21");
    s.B = Tree.Root()->AddChild(text("B", "خصوم"), "B");
    s.B1 = s.B->AddChild(text("B1", "موردون"), "B1");
    s.C = Tree.Root()->AddChild(text("C", "إيرادات"), "C");
    Tree.EndUpdate();
    return s;
}

// The rows the tree shows, walked one by one.
Integer WalkRows(const TprmCustomTree& Tree) {
    // NextNode(true) passes over the children of collapsed nodes, so this counts what a user could
    // scroll to. The root itself is not a row and is not counted.
    Integer rows = 0;
    for (Node* n = Tree.Root()->First(); n != nullptr; n = n->NextNode(true))
        ++rows;
    return rows;
}

// Key is a copy, so constants such as VkLeft can be passed even where KeyDown wants a variable it
// may change.
void Press(TprmCustomTree& Tree, Word Key, TShiftState Shift = {}) {
    Tree.KeyDown(Key, Shift);
}

// The whole string goes in as one key press, so a letter of several UTF-8 bytes, such as an Arabic
// one, arrives in one piece.
void Type(TprmCustomTree& Tree, std::string Text) {
    Tree.KeyPress(Text);
}

// The centre of a node's row in client coordinates, at X.
TPoint RowPoint(TprmCustomTree& Tree, Node* N, Integer X) {
    // The node must be in view: GetNodeRect has to succeed for the point to mean anything. Y is
    // taken halfway down the row to stay clear of its neighbours.
    TRect r;
    EXPECT_TRUE(Tree.GetNodeRect(N, r));
    return {X, (r.Top + r.Bottom) / 2};
}

// Collects log lines for counting. One mutex guards the vector for writers and for CountOf, so
// lines may arrive on another thread while a test is polling.
class TLogLines : public ILogger {
public:
    void LogWrite(const std::string& S, Integer) override { Add(S); }
    void LogWriteLn(const std::string& S, Integer) override { Add(S); }
    // Counts occurrences, not lines: the search resumes one character after each hit, so two hits
    // in one line count twice, and overlapping ones count as well.
    Integer CountOf(const std::string& Text) const {
        std::lock_guard<std::mutex> lock(FLock);
        Integer n = 0;
        for (const std::string& line : FLines)
            for (size_t at = line.find(Text); at != std::string::npos; at = line.find(Text, at + 1))
                ++n;
        return n;
    }

private:
    void Add(const std::string& S) {
        std::lock_guard<std::mutex> lock(FLock);
        FLines.push_back(S);
    }
    // Mutable so that the const CountOf can take the lock.
    mutable std::mutex FLock;
    std::vector<std::string> FLines;
};

} // namespace

// ---------------------------------------------------------------- nodes

TEST(prmTrees, ChildOfTheRootHasLevelZeroAndAFourteenPixelLevelsArea) {
    auto tree = MakeTree();
    const TSample s = Fill(*tree);
    EXPECT_EQ(s.A->Level(), 0);
    EXPECT_EQ(s.A->Path(), "");
    // With the sign shown the area is (level + 1) * 14 pixels wide: 14 at level 0, and 42 at level
    // 2 for A21.
    EXPECT_EQ(s.A->GetLevelsRect({0, 0, 300, 23}), (TRect{0, 0, 14, 23}));
    EXPECT_EQ(s.A21->Level(), 2);
    // The path lists the ancestors, each followed by a backslash, without the node itself. A child
    // of the root has none, hence the empty string above.
    EXPECT_EQ(s.A21->Path(), "A\\A2\\");
    EXPECT_EQ(s.A21->GetLevelsRect({0, 0, 300, 23}), (TRect{0, 0, 42, 23}));
    // Right to left the levels start at the right edge.
    tree->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(s.A->GetLevelsRect({0, 0, 300, 23}), (TRect{286, 0, 300, 23}));
    tree->SetShowSign(false);
    // Hiding the sign takes one step of 14 away: 42 becomes 28, so the left edge lies at 300 - 28
    // = 272.
    EXPECT_EQ(s.A21->GetLevelsRect({0, 0, 300, 23}), (TRect{272, 0, 300, 23}));
}

TEST(prmTrees, WalksFollowTheDisplayOrder) {
    auto tree = MakeTree();
    const TSample s = Fill(*tree);
    s.A->Collapse();
    // The argument decides whether collapsed children count: true goes on to the next shown row,
    // B, while false enters the closed branch and finds A1.
    EXPECT_EQ(s.A->NextNode(true), s.B);
    EXPECT_EQ(s.A->NextNode(false), s.A1);
    EXPECT_EQ(s.A21->NextNode(false), s.B);
    EXPECT_EQ(s.C->NextNode(false), nullptr);
    EXPECT_EQ(s.A->PriorNode(), nullptr);
    EXPECT_EQ(s.B->PriorNode(), s.A); // A is collapsed: its children are skipped
    s.A->Expand();
    EXPECT_EQ(s.B->PriorNode(), s.A21);
    // LastNode goes through a collapsed last child.
    s.A2->Collapse();
    EXPECT_EQ(s.A->LastNode(), s.A21);
    // LastNode looks for descendants, so a leaf answers null rather than itself.
    EXPECT_EQ(s.C->LastNode(), nullptr);
    EXPECT_EQ(s.A->IndexOfChild(s.A2), 1);
    EXPECT_EQ(s.A->IndexOfChild(s.B1), -1);
    EXPECT_EQ(s.B->Index(), 3); // A, A1, A2 (collapsed), B
    // A detached node has no root: no walks.
    auto loose = rtl::New<TprmTreeNode>(nullptr);
    EXPECT_EQ(loose->NextNode(false), nullptr);
    EXPECT_EQ(loose->Index(), -1);
}

TEST(prmTrees, UncheckingALeafUnchecksItsAncestorsAndCheckingAParentItsSubtree) {
    auto tree = MakeTree();
    const TSample s = Fill(*tree);
    s.A2->Collapse();
    // Checking works downwards through the whole subtree, while unchecking A21 below works upwards
    // through its ancestors. A checked parent thus implies checked descendants, unless the lock is
    // held.
    s.A->SetChecked(true);
    for (Node* n : {s.A, s.A1, s.A2, s.A21})
        EXPECT_TRUE(n->Checked()) << n->Text(); // the collapsed branch too
    EXPECT_FALSE(s.B->Checked());
    s.A21->SetChecked(false);
    EXPECT_FALSE(s.A2->Checked());
    EXPECT_FALSE(s.A->Checked());
    EXPECT_TRUE(s.A1->Checked()); // a sibling of an ancestor keeps its mark
    EXPECT_EQ(tree->Root()->FirstChecked(), s.A1);
    // With the lock held only the node changes.
    tree->LockCheckChanged();
    s.B->SetChecked(true);
    tree->UnLockCheckChanged();
    EXPECT_TRUE(s.B->Checked());
    EXPECT_FALSE(s.B1->Checked());
    // The lock is a counter, so each LockCheckChanged needs its UnLockCheckChanged. Back at 0,
    // marks spread again.
    EXPECT_EQ(tree->CheckChangedLock(), 0);
}

TEST(prmTrees, RootVisibleCountIsAlwaysTheRowsShown) {
    auto tree = MakeTree();
    const TSample s = Fill(*tree);
    EXPECT_EQ(tree->Root()->VisibleCount(), 7);
    // The root leaves itself out of its count, while other nodes include themselves: seven nodes
    // give 7 here, and A with A1, A2 and A21 gives 4.
    EXPECT_EQ(tree->Root()->Count(), 7);
    EXPECT_EQ(s.A->Count(), 4);
    EXPECT_EQ(s.A->ChildCount(), 2);
    s.A->Collapse();
    EXPECT_EQ(tree->Root()->VisibleCount(), 4); // three rows fewer
    s.A->Expand();
    EXPECT_EQ(tree->Root()->VisibleCount(), 7); // three more
    // Changes below a collapsed node reach the rows above only once it opens.
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    Node* extra = nullptr;
    // The steps build on each other, so their order matters. Adding beneath the collapsed A leaves
    // 4 rows; opening A gives 7, since A2 is still shut; opening A2 adds A21 and A22 for 9. A21
    // must leave A before A is freed, or it would go with the branch.
    const Step steps[] = {
        {"collapse A", [&] { s.A->Collapse(); }},
        {"add under collapsed A2's parent", [&] { extra = s.A->AddChild("A3"); }},
        {"collapse A2 inside collapsed A", [&] { s.A2->Collapse(); }},
        {"add under A2", [&] { s.A2->AddChild("A22"); }},
        {"expand A", [&] { s.A->Expand(); }},
        {"expand A2", [&] { s.A2->Expand(); }},
        {"move B under A21", [&] { s.B->SetParent(s.A21); }},
        {"collapse A21", [&] { s.A21->Collapse(); }},
        {"move A21 to the root", [&] { s.A21->SetParent(tree->Root()); }},
        {"free A3", [&] { TprmTreeNode::Free(extra); }},
        {"expand A21", [&] { s.A21->Expand(); }},
        {"free A", [&] { TprmTreeNode::Free(s.A); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(tree->Root()->VisibleCount(), WalkRows(*tree));
        // The scroll range has to agree with the root's count and with the walk after each step,
        // or scrolling would end short of the last row or beyond it.
        EXPECT_EQ(tree->GetVCount(), WalkRows(*tree));
    }
    // A21(B(B1)), C remain: every node counted once.
    EXPECT_EQ(tree->Root()->Count(), 4);
    // A leaf made with the seven values counts 1.
    Node* leaf = tree->Root()->AddChild("leaf", "leaf", nullptr, 2, true, 7);
    EXPECT_EQ(leaf->Count(), 1);
    EXPECT_EQ(leaf->Tag(), 7);
    EXPECT_EQ(tree->Root()->Count(), 5);
}

TEST(prmTrees, FindTextRestartsAfterTheLastNode) {
    auto tree = MakeTree();
    const TSample s = Fill(*tree);
    EXPECT_EQ(tree->Root()->FindText("a2"), s.A2);
    // The second argument is where the search continues from, and that node is not tested first:
    // starting at A, which itself contains "a", gives A1.
    EXPECT_EQ(tree->Root()->FindText("a", s.A), s.A1);
    // From the last node the walk begins again at the start node.
    EXPECT_EQ(tree->Root()->FindText("a", s.C), s.A);
    // Nothing follows C, so the search begins again at B, the node it was called on, and reaches C
    // from there.
    EXPECT_EQ(s.B->FindText("c", s.C), s.C); // from B to the end of the tree
    EXPECT_EQ(tree->Root()->FindText("zz"), nullptr);
    EXPECT_EQ(tree->FindName("b1"), s.B1);
    // The address serves purely as a unique value to look up; there is no TObject behind it.
    int marker = 0;
    s.A21->SetData(reinterpret_cast<TObject*>(&marker));
    EXPECT_EQ(tree->FindData(reinterpret_cast<TObject*>(&marker)), s.A21);
    // Needs more than 32 bits: cut to 32, this tag would be 0 and could not be told from an unset
    // one.
    s.C->SetTag(Int64(1) << 40);
    EXPECT_EQ(tree->Root()->FindTag(Int64(1) << 40), s.C);
}

// ---------------------------------------------------------------- tree control

TEST(prmTrees, NewTreeDefaults) {
    auto tree = MakeTree();
    EXPECT_EQ(tree->ItemHeight(), 23);
    EXPECT_EQ(tree->ScrollBars(), TprmCustomScrollControl::ssVertical);
    EXPECT_TRUE(tree->ShowSign());
    EXPECT_FALSE(tree->ShowCheckBoxes());
    EXPECT_FALSE(tree->ShowHeader());
    EXPECT_TRUE(tree->AlwaysSelect());
    EXPECT_EQ(tree->SelectedNode(), nullptr);
    EXPECT_EQ(tree->GetVCount(), 0);
    // A node without a tree falls back on defaults of its own, the same 23 pixels and visible
    // sign, and counts as updating because there is no control to refresh.
    auto node = rtl::New<TprmTreeNode>(nullptr);
    EXPECT_EQ(node->Height(), 23);
    EXPECT_TRUE(node->ShowSign());
    EXPECT_TRUE(node->IsUpdating());
    EXPECT_EQ(node->Color(), clWhite);
}

TEST(prmTrees, FirstNodeAddedIsTopAndSelectedWithNoOldNode) {
    auto tree = MakeTree();
    Node* first = tree->Root()->AddChild("first");
    EXPECT_EQ(tree->TopNode(), first);
    EXPECT_EQ(tree->SelectedNode(), first);
    EXPECT_EQ(tree->Selections, (std::vector<std::string>{"->first"}));
    // A later node does not take the selection over and raises no further event.
    tree->Root()->AddChild("second");
    EXPECT_EQ(tree->SelectedNode(), first);
    EXPECT_EQ(tree->Selections.size(), 1u);
}

TEST(prmTrees, ArrowsSwapRightToLeft) {
    struct Case {
        TBiDiMode mode;
        Word collapseKey, expandKey;
    };
    // Runs the same steps twice with the arrow keys exchanged, so a key handler that ignores the
    // direction fails in the second round.
    for (const Case k : {Case{bdLeftToRight, TprmCustomTree::VkLeft, TprmCustomTree::VkRight},
                         Case{bdRightToLeft, TprmCustomTree::VkRight, TprmCustomTree::VkLeft}}) {
        SCOPED_TRACE(k.mode);
        auto tree = MakeTree();
        tree->SetBiDiMode(k.mode);
        const TSample s = Fill(*tree, true);
        tree->SetSelectedNode(s.A);
        Press(*tree, k.collapseKey);
        EXPECT_TRUE(s.A->Collapsed());
        EXPECT_EQ(tree->SelectedNode(), s.A);
        // One key has two jobs: on a collapsed node it opens it, on an expanded one it steps to
        // the row below. That is why it is pressed twice here.
        Press(*tree, k.expandKey);
        EXPECT_TRUE(s.A->Expanded());
        Press(*tree, k.expandKey); // expanded: down one row
        EXPECT_EQ(tree->SelectedNode(), s.A1);
        Press(*tree, TprmCustomTree::VkSubtract); // numeric minus on a leaf: nothing
        EXPECT_EQ(tree->SelectedNode(), s.A1);
    }
}

TEST(prmTrees, LeftGoesToTheRowAboveOrToTheParent) {
    auto tree = MakeTree();
    const TSample s = Fill(*tree);
    tree->SetSelectedNode(s.C);
    Press(*tree, TprmCustomTree::VkLeft); // child of the root without children: the row above
    EXPECT_EQ(tree->SelectedNode(), s.B1);
    Press(*tree, TprmCustomTree::VkLeft); // a deeper leaf: its parent
    EXPECT_EQ(tree->SelectedNode(), s.B);
    Press(*tree, TprmCustomTree::VkEnd);
    EXPECT_EQ(tree->SelectedNode(), s.C);
    Press(*tree, TprmCustomTree::VkHome);
    EXPECT_EQ(tree->SelectedNode(), s.A);
    Press(*tree, TprmCustomTree::VkUp); // at the first row: stays
    EXPECT_EQ(tree->SelectedNode(), s.A);
    // A page of eight exceeds the seven rows, so the move is limited to the last row instead of
    // running past it.
    Press(*tree, TprmCustomTree::VkNext); // a page of 8 rows: to the last
    EXPECT_EQ(tree->SelectedNode(), s.C);
    // Divide collapses the whole tree to the root's three children A, B and C; multiply opens it
    // again to all seven rows.
    Press(*tree, TprmCustomTree::VkDivide);
    EXPECT_EQ(tree->Root()->VisibleCount(), 3);
    Press(*tree, TprmCustomTree::VkMultiply);
    EXPECT_EQ(tree->Root()->VisibleCount(), 7);
}

TEST(prmTrees, SpaceTogglesTheCheckOnlyWithCheckBoxes) {
    auto tree = MakeTree();
    const TSample s = Fill(*tree);
    std::vector<Node*> checked;
    tree->OnNodeChecked = [&](TprmCustomTree*, Node* N) { checked.push_back(N); };
    tree->SetSelectedNode(s.B);
    Press(*tree, TprmCustomTree::VkSpace);
    EXPECT_FALSE(s.B->Checked());
    EXPECT_TRUE(checked.empty());
    tree->SetShowCheckBoxes(true);
    Press(*tree, TprmCustomTree::VkSpace);
    EXPECT_TRUE(s.B->Checked());
    EXPECT_TRUE(s.B1->Checked());
    // B1 received its mark through B, yet the event came once, for the node the user toggled.
    // Handlers that need the descendants have to read them from the node.
    EXPECT_EQ(checked, (std::vector<Node*>{s.B}));
}

TEST(prmTrees, AVetoedExpandStillSelectsAndTheRightButtonSelectsNothing) {
    auto tree = MakeTree();
    const TSample s = Fill(*tree);
    std::vector<Node*> asked, expanded;
    tree->OnNodeBeforeExpanded = [&](TprmCustomTree*, Node* N, bool& Accept) {
        asked.push_back(N);
        Accept = false;
    };
    tree->OnNodeExpanded = [&](TprmCustomTree*, Node* N) { expanded.push_back(N); };
    // X = 7 is the middle of the 14-pixel levels area of a level-0 row, which puts the press on
    // the sign. The presses at X = 100 further down fall on the text.
    const TPoint sign = RowPoint(*tree, s.B, 7);
    tree->MouseDown(mbLeft, {ssLeft}, sign.X, sign.Y);
    EXPECT_TRUE(s.B->Expanded());
    // The veto handler was asked once and the node stayed open, but the press still moved the
    // selection. Expanding and selecting are separate results of one press.
    EXPECT_EQ(asked, (std::vector<Node*>{s.B}));
    EXPECT_TRUE(expanded.empty());
    EXPECT_EQ(tree->SelectedNode(), s.B);
    tree->MouseUp(mbLeft, {}, sign.X, sign.Y);
    // Accepted, the sign toggles the node.
    tree->OnNodeBeforeExpanded = nullptr;
    tree->MouseDown(mbLeft, {ssLeft}, sign.X, sign.Y);
    EXPECT_TRUE(s.B->Collapsed());
    EXPECT_EQ(expanded, (std::vector<Node*>{s.B}));
    const TPoint text = RowPoint(*tree, s.C, 100);
    tree->MouseDown(mbRight, {ssRight}, text.X, text.Y);
    EXPECT_EQ(tree->SelectedNode(), s.B);
    tree->MouseDown(mbLeft, {ssLeft}, text.X, text.Y);
    EXPECT_EQ(tree->SelectedNode(), s.C);
    // Below the last row: nothing.
    tree->MouseDown(mbLeft, {ssLeft}, 100, 7 * 23 + 5);
    EXPECT_EQ(tree->SelectedNode(), s.C);
    EXPECT_EQ(tree->YToNode(7 * 23 + 5), nullptr);
}

TEST(prmTrees, TypingSearchesAndEscapeKeepsTheSelection) {
    auto tree = MakeTree();
    Fill(*tree);
    Node* cab = tree->Root()->AddChild("Cab");
    Node* abc = tree->Root()->AddChild("xABc");
    Node* ada = tree->Root()->AddChild("ada");
    std::vector<std::string> texts;
    // Records the search text at each change. The ignored digit and the direct selection of ada
    // below add no entry, which leaves exactly four.
    tree->OnFindStr = [&](TprmCustomTree* T) { texts.push_back(T->FindStr()); };
    Type(*tree, "a");
    EXPECT_EQ(tree->SelectedNode()->Text(), "A");
    Type(*tree, "b");
    EXPECT_EQ(tree->SelectedNode(), cab); // "ab" in any case: Cab before xABc
    Type(*tree, "1");                     // not a letter: ignored
    EXPECT_EQ(tree->FindStr(), "ab");
    // Backspace drops the last letter and searches again with the rest, so the selection returns
    // from Cab to A, the first match for "a".
    Press(*tree, TprmCustomTree::VkBack);
    EXPECT_EQ(tree->FindStr(), "a");
    EXPECT_EQ(tree->SelectedNode()->Text(), "A");
    tree->SetSelectedNode(ada);
    Press(*tree, TprmCustomTree::VkEscape);
    EXPECT_EQ(tree->FindStr(), "");
    EXPECT_EQ(tree->SelectedNode(), ada);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "ab", "a", ""}));
    // Arabic letters are letters too.
    Type(*tree, "ب");
    EXPECT_EQ(tree->FindStr(), "ب");
    (void)abc;
}

TEST(prmTrees, LocateWrapsRoundAndBeeps) {
    auto tree = MakeTree();
    const TSample s = Fill(*tree);
    // Empty text is refused without a beep, as the count of 0 further down confirms. True searches
    // from the start of the tree; false continues after the selected node.
    EXPECT_FALSE(tree->Locate("", true));
    EXPECT_TRUE(tree->Locate("A2", true));
    EXPECT_EQ(tree->SelectedNode(), s.A2);
    EXPECT_TRUE(tree->Locate("A2", false)); // on to A21
    EXPECT_EQ(tree->SelectedNode(), s.A21);
    EXPECT_EQ(tree->Beeps, 0);
    // Wrapping round still answers true, and the beep tells the user that the search started over.
    // A failed search also beeps but answers false and leaves the selection alone.
    EXPECT_TRUE(tree->Locate("A2", false)); // the last match: wraps to the first
    EXPECT_EQ(tree->SelectedNode(), s.A2);
    EXPECT_EQ(tree->Beeps, 1);
    EXPECT_FALSE(tree->Locate("nothing", false));
    EXPECT_EQ(tree->Beeps, 2);
    EXPECT_EQ(tree->SelectedNode(), s.A2);
}

TEST(prmTrees, SingleModeKeepsOnlyTheSelectedBranchOpen) {
    auto tree = MakeTree();
    const TSample s = Fill(*tree);
    // Switching the mode on closes the branches at once, even that of the selected A.
    tree->SetSingleMode(true);
    EXPECT_TRUE(s.A->Collapsed());
    EXPECT_TRUE(s.B->Collapsed());
    tree->Selections.clear();
    tree->SetSelectedNode(s.A21);
    EXPECT_TRUE(s.A->Expanded());
    EXPECT_TRUE(s.A2->Expanded());
    EXPECT_TRUE(s.B->Collapsed());
    // Leaving a branch closes it at every level, so A2 inside A is collapsed as well and not just
    // hidden.
    tree->SetSelectedNode(s.B);
    EXPECT_TRUE(s.A->Collapsed());
    EXPECT_TRUE(s.A2->Collapsed());
    EXPECT_TRUE(s.B->Expanded());
    // Closing the old branch must not move the selection on its own: two assignments give two
    // events, with no step through A in between.
    EXPECT_EQ(tree->Selections, (std::vector<std::string>{"A>A21", "A21>B"}));
    EXPECT_EQ(tree->Root()->VisibleCount(), WalkRows(*tree));
}

TEST(prmTrees, ShowNodeLandsOnTheLastWholeRow) {
    auto tree = MakeTree(5);
    tree->BeginUpdate();
    std::vector<Node*> nodes;
    for (int i = 0; i < 40; ++i)
        nodes.push_back(tree->Root()->AddChild("row " + std::to_string(i)));
    tree->EndUpdate();
    EXPECT_EQ(tree->CompleteRows(), 5);
    // True places the node on the last whole row: 30 - 5 + 1 = 26 becomes the top. False, used
    // further down, places it on the top row.
    tree->ShowNode(nodes[30], true);
    EXPECT_EQ(tree->TopNode(), nodes[26]);
    EXPECT_EQ(tree->TopIndex(), 26);
    TRect r;
    ASSERT_TRUE(tree->GetNodeRect(nodes[30], r));
    EXPECT_EQ(r.Bottom, tree->GetItemsRect().Bottom);
    tree->ShowNode(nodes[2], false);
    EXPECT_EQ(tree->TopNode(), nodes[2]);
    // Near the end the last page stays full: the top node follows the index.
    tree->ShowNode(nodes[38], false);
    // Forty rows with five in view allow a top index of 35 at most, so asking for row 38 stops
    // there.
    EXPECT_EQ(tree->TopIndex(), 35);
    EXPECT_EQ(tree->TopNode(), nodes[35]);
    // Scrolling moves the top node by rows.
    tree->SetTopIndex(10);
    EXPECT_EQ(tree->TopNode(), nodes[10]);
    tree->Scroll(sbVertical, scLineUp, 0);
    EXPECT_EQ(tree->TopNode(), nodes[9]);
    // A selection below the view brings it onto the last row.
    tree->SetSelectedNode(nodes[20]);
    // Rows 9 to 13 were in view; row 20 moves to the last of the five rows, so the top becomes 20
    // - 4 = 16.
    EXPECT_EQ(tree->TopNode(), nodes[16]);
    // Clear: no selection, top index 0.
    tree->Clear();
    EXPECT_EQ(tree->SelectedNode(), nullptr);
    EXPECT_EQ(tree->TopNode(), nullptr);
    EXPECT_EQ(tree->TopIndex(), 0);
    EXPECT_EQ(tree->Root()->Count(), 0);
}

TEST(prmTrees, AHeaderTakesTheFirstRow) {
    auto tree = MakeTree(5);
    const TSample s = Fill(*tree);
    tree->SetShowHeader(true);
    EXPECT_EQ(tree->GetHeaderRect().Height(), 23);
    EXPECT_EQ(tree->GetItemsRect().Top, 23);
    // The header uses one row's height of the same client area, leaving four of the five rows. Row
    // coordinates shift by 23 pixels, so Y = 28 now hits A.
    EXPECT_EQ(tree->CompleteRows(), 4);
    EXPECT_EQ(tree->YToNode(5), nullptr);
    EXPECT_EQ(tree->YToNode(23 + 5), s.A);
    EXPECT_EQ(tree->YToNode(2 * 23 + 5), s.A1);
    const QImage image = tree->Grab();
    const TRect client = tree->ClientRectInWindow();
    EXPECT_NE(image.pixel(client.Left + 150, client.Top + 10), QColor(Qt::white).rgb());
    // A scale of 2 doubles the rows.
    tree->ChangeScale(2, 1, true);
    EXPECT_EQ(tree->ItemHeight(), 46);
}

TEST(prmTrees, RemovingTheSelectedBranchSelectsTheRowBefore) {
    auto tree = MakeTree();
    const TSample s = Fill(*tree);
    tree->SetSelectedNode(s.A21);
    tree->Selections.clear();
    TprmTreeNode::Free(s.A2);
    EXPECT_EQ(tree->SelectedNode(), s.A1);
    // The handler reads the old node's text, so the event has to fire while A21 still exists.
    // Freeing A2 first and reporting afterwards would leave it a dangling pointer.
    EXPECT_EQ(tree->Selections, (std::vector<std::string>{"A21>A1"}));
    // The first node goes: the next one takes over at the end of the update.
    tree->SetSelectedNode(s.A);
    TprmTreeNode::Free(s.A);
    EXPECT_EQ(tree->SelectedNode(), s.B);
    EXPECT_EQ(tree->TopNode(), s.B);
    EXPECT_EQ(tree->Root()->Count(), 3);
}

TEST(prmTrees, ADragStartsOnlyWithCtrlAfterMoreThanEightPixels) {
    struct Case {
        TShiftState shift;
        Integer dx, dy;
        bool drags;
    };
    // The distance has to exceed 8 on at least one axis, in either direction: 8 on both is not
    // enough, while 9 or -9 on one is. Ctrl and the left button must both be in the shift state.
    const Case cases[] = {
        {{ssCtrl, ssLeft}, 8, 8, false}, {{ssCtrl, ssLeft}, 9, 0, true}, {{ssCtrl, ssLeft}, 0, -9, true},
        {{ssLeft}, 20, 20, false},       {{ssCtrl}, 20, 20, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.dx << "," << k.dy);
        // A new tree for each case, so a drag or selection from the case before cannot influence
        // this one.
        auto tree = MakeTree();
        const TSample s = Fill(*tree);
        const TPoint at = RowPoint(*tree, s.B, 100);
        tree->MouseDown(mbLeft, k.shift, at.X, at.Y);
        tree->MouseMove(k.shift, at.X + k.dx, at.Y + k.dy);
        EXPECT_EQ(tree->Dragging(), k.drags);
        EXPECT_EQ(tree->Drags, k.drags ? 1 : 0);
        // Releasing the button ends the drag even though the pointer is back at the place where it
        // was pressed.
        tree->MouseUp(mbLeft, {}, at.X, at.Y);
        EXPECT_FALSE(tree->Dragging());
    }
}

TEST(prmTrees, ClicksReachTheSelectedNode) {
    auto tree = MakeTree();
    const TSample s = Fill(*tree);
    std::vector<std::string> calls;
    tree->OnNodeClick = [&](TprmCustomTree*, Node* N) { calls.push_back("click " + N->Text()); };
    tree->OnNodeDblClick = [&](TprmCustomTree*, Node* N) { calls.push_back("dbl " + N->Text()); };
    const TPoint at = RowPoint(*tree, s.B1, 100);
    tree->MouseDown(mbLeft, {ssLeft}, at.X, at.Y);
    tree->MouseUp(mbLeft, {}, at.X, at.Y);
    Press(*tree, TprmCustomTree::VkReturn);
    Press(*tree, TprmCustomTree::VkReturn, {ssCtrl});
    // The mouse release and Enter both report a click, and Ctrl+Enter reports a double click, so
    // the keyboard reaches both events.
    EXPECT_EQ(calls, (std::vector<std::string>{"click B1", "click B1", "dbl B1"}));
}

TEST(prmTrees, ContextMenuOffersTheStateCommandsAndRefresh) {
    auto tree = MakeTree();
    const TSample s = Fill(*tree);
    std::vector<std::string> captions;
    std::vector<Integer> shortcuts;
    std::vector<TNotifyEvent> clicks;
    // The menu holder is shared by the whole program and this handler refers to local vectors, so
    // it has to be removed before the test returns; a later menu would otherwise write into dead
    // variables.
    prmEngines::MenuHolder()->SetOnAddMenuItem([&](TObject*, TMenuItemWrapper* Item, bool) {
        captions.push_back(Item->Caption);
        shortcuts.push_back(Item->ShortCut);
        clicks.push_back(Item->OnClick);
    });
    TPoint at{10, 10};
    bool handled = false;
    tree->ContextPopup(at, handled);
    prmEngines::MenuHolder()->SetOnAddMenuItem(nullptr);
    // The shared menu goes with the test, not after the application.
    prmEngines::MenuHolder()->Clear();
    EXPECT_TRUE(handled);
    EXPECT_EQ(captions, (std::vector<std::string>{"طوي", "توسيع", "طوي الكل", "توسيع الكل", "انعاش"}));
    EXPECT_EQ(shortcuts.back(), TprmCustomTree::VkF5);
    ASSERT_EQ(clicks.size(), 5u);
    // The handlers were copied, so they still work after the shared menu has been cleared. Their
    // indexes follow the captions above: 2 is the third entry, 4 the last, refresh.
    clicks[2](nullptr); // collapse all
    EXPECT_EQ(tree->Root()->VisibleCount(), 3);
    clicks[4](nullptr);
    EXPECT_EQ(tree->Refreshes, 1);
    (void)s;
}

// ---------------------------------------------------------------- painting

namespace {

// The columns of a row (window coordinates) whose pixels are dark (text).
std::pair<int, int> DarkSpan(const QImage& Image, int Y0, int Y1, int X0, int X1) {
    // The start values are deliberately the wrong way round: with no dark pixel the result stays
    // {INT_MAX, -1}, which a caller recognises because first is not less than last.
    int first = INT_MAX, last = -1;
    for (int y = Y0; y < Y1; ++y)
        for (int x = X0; x < X1; ++x)
            if (qGray(Image.pixel(x, y)) < 100) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// Where the PNGs go: KV_TREES_PNG_DIR when set (to look at them), else the test's own folder.
std::string PngPath(const kvtest::TempDir& Dir, const std::string& Name) {
    if (const char* dir = std::getenv("KV_TREES_PNG_DIR")) return std::string(dir) + "/" + Name;
    return Dir.File(Name);
}

} // namespace

TEST(prmTrees, PaintsRowsInBothDirectionsWithArabicTexts) {
    kvtest::TempDir dir;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        auto tree = MakeTree(9);
        if (rtl) tree->SetBiDiMode(bdRightToLeft);
        tree->SetShowCheckBoxes(true);
        const TSample s = Fill(*tree, true);
        // Leaves six rows, A, A1, A2, A21, B and C, in a tree nine rows high, so there is empty
        // space below C for the last colour check.
        s.B->Collapse();
        s.A1->SetChecked(true);
        tree->SetSelectedNode(s.A2);
        const QImage image = tree->Grab();
        ASSERT_TRUE(image.save(QString::fromStdString(PngPath(dir, rtl ? "tree_rtl.png" : "tree_ltr.png")), "PNG"));
        kvtest::ExpectNotBlank(image);
        kvtest::ExpectLaidOut(*tree->Widget(), rtl);
        kvtest::ExpectShownText(QString::fromStdString(s.C->DisplayText()), "a level-0 row");
        // The picture covers the whole window, while node rectangles are relative to the client
        // area. Pixel positions therefore need this offset added.
        const TRect client = tree->ClientRectInWindow();
        auto rowTop = [&](Node* N) {
            TRect r;
            EXPECT_TRUE(tree->GetNodeRect(N, r));
            return client.Top + r.Top;
        };
        // The selected row is highlighted (AlwaysSelect), the others white.
        const int mid = client.Left + client.Width() / 2;
        EXPECT_NE(image.pixel(mid, rowTop(s.A2) + 3), QColor(Qt::white).rgb());
        EXPECT_EQ(image.pixel(mid, rowTop(s.C) + 3), QColor(Qt::white).rgb());
        // The text of a level-0 row starts after sign and check box, on its own side.
        const auto [first, last] = DarkSpan(image, rowTop(s.C) + 4, rowTop(s.C) + 19, client.Left + 14 + 23,
                                            client.Left + client.Width() - 14 - 23);
        // Fails as well when no dark pixel was found. The searched band leaves out 14 + 23 = 37
        // pixels on both sides, so a sign or check box cannot pass for text.
        ASSERT_LT(first, last);
        // The whole text has to lie in its own half: right of the middle for right to left, left
        // of it otherwise. Comparing the near end alone would miss a text that runs across.
        if (rtl)
            EXPECT_GT(first, mid);
        else
            EXPECT_LT(last, mid);
        // The rows end at C: the rest is the tree's colour.
        EXPECT_EQ(image.pixel(mid, rowTop(s.C) + 23 + 5), QColor(Qt::white).rgb());
    }
}

// ---------------------------------------------------------------- id tree

namespace {

// One flat input row: parent 0 puts it at the top, code is the sort key among siblings, and book
// marks a group, which sorts before the others.
struct TRecord {
    Integer id, parent;
    const char* code;
    bool book;
};

std::unique_ptr<TTestTree> Build(const std::vector<TRecord>& Records) {
    // As a loader does: the nodes and the build in one update.
    auto tree = MakeTree();
    // BuildTree arranges the nodes before the update ends, so the first selection is made in the
    // sorted tree. Without the surrounding update, the first node added would be selected,
    // whatever its code.
    tree->BeginUpdate();
    for (const TRecord& r : Records)
        TprmIDNode::AutoCreate(tree.get(), std::string("n") + std::to_string(r.id), r.code, r.id, r.parent, r.book);
    tree->BuildTree();
    tree->EndUpdate();
    return tree;
}

// "id(children...)" for each node under N, in order.
std::string Shape(const Node* N) {
    // Gives "1(2 3) 4" for two top nodes of which the first has two children. The cast takes each
    // node to be a TprmIDNode, so this must not be used on a tree that also holds plain nodes.
    std::string text;
    for (const Node* c = N->First(); c != nullptr; c = c->Next()) {
        if (!text.empty()) text += " ";
        text += std::to_string(static_cast<const TprmIDNode*>(c)->ID());
        if (c->First()) text += "(" + Shape(c) + ")";
    }
    return text;
}

} // namespace

TEST(prmTrees, BuildTreeSortsAndNestsTheRecords) {
    struct Case {
        const char* what;
        std::vector<TRecord> records;
        const char* shape;
    };
    // In the group case node 2 comes first despite code "9", and its children follow their codes,
    // 4 before 3. Ordinal order compares character values: "B" (66), "a" (97), "b" (98), giving 2
    // 3 1.
    const Case cases[] = {
        {"codes order the top", {{1, 0, "2", false}, {2, 0, "1", false}, {3, 1, "1", false}}, "2 1(3)"},
        {"groups first", {{1, 0, "1", false}, {2, 0, "9", true}, {3, 2, "2", false}, {4, 2, "1", false}}, "2(4 3) 1"},
        {"an unknown parent stays on top", {{1, 0, "1", false}, {2, 77, "0", false}}, "1 2"},
        {"ordinal codes", {{1, 0, "b", false}, {2, 0, "B", false}, {3, 0, "a", false}}, "2 3 1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto tree = Build(k.records);
        EXPECT_EQ(Shape(tree->Root()), k.shape);
        // All records are visible after a build: the nodes start expanded, so nothing is hidden
        // and none is lost.
        EXPECT_EQ(tree->Root()->VisibleCount(), Integer(k.records.size()));
        EXPECT_EQ(tree->SelectedNode(), tree->Root()->First());
        EXPECT_EQ(tree->TopNode(), tree->Root()->First());
    }
    auto tree = Build(cases[0].records);
    EXPECT_EQ(tree->MaxID(), 3);
    // A single event, naming n2, the first node after sorting, although n1 was added first.
    EXPECT_EQ(tree->Selections, (std::vector<std::string>{"->n2"}));
    EXPECT_EQ(tree->FindID(3)->DisplayText(), "1 – n3");
}

TEST(prmTrees, NegativeIdsArePlacedWithOneLogLinePerBuild) {
    // Lines that earlier tests logged with no logger set wait for the next
    // logger: they go to one of their own, so that only this build's count.
    prmClasses::Log()->SetLogger(std::make_shared<TLogLines>());
    // Delivers the waiting lines now, while the throwaway logger is set; afterwards they would be
    // counted by the logger under test.
    rtl::ProcessPending();
    prmClasses::Log()->SetLogger(nullptr);
    const auto lines = std::make_shared<TLogLines>();
    prmClasses::Log()->SetLogger(lines);
    auto tree = Build({{-5, 0, "1", false}, {6, -5, "1", false}, {-7, -5, "2", false}, {8, -7, "1", false}});
    // Log lines arrive later through the pending queue, so the test keeps processing it until the
    // line appears or the time limit passes.
    EXPECT_TRUE(rtl::ProcessPendingUntil([&] { return lines->CountOf("using negative in") > 0; }, 20000));
    prmClasses::Log()->SetLogger(nullptr);
    EXPECT_EQ(Shape(tree->Root()), "-5(6 -7(8))");
    // The records hold two negative ids, -5 and -7, yet the build logs one line. The second check
    // would also catch a line naming another class.
    EXPECT_EQ(lines->CountOf("using negative in TTestTree"), 1);
    EXPECT_EQ(lines->CountOf("using negative in"), 1);
}

TEST(prmTrees, BuildTreeCopesWithHugeIdsDuplicatesAndCycles) {
    // Ids at both ends of 32 bits cost no memory by their size.
    auto huge = Build({{INT_MAX, 0, "1", false}, {INT_MIN, INT_MAX, "1", false}, {1, INT_MIN, "1", false}});
    // The ids form a chain of parents across the whole 32-bit range. A table indexed by id could
    // not hold it, so the lookup has to depend on the number of records.
    EXPECT_EQ(Shape(huge->Root()), std::to_string(INT_MAX) + "(" + std::to_string(INT_MIN) + "(1))");
    EXPECT_EQ(huge->MaxID(), INT_MAX);
    // Two records of one id: the later one in sorted order is the parent.
    auto twins = Build({{5, 0, "1", false}, {5, 0, "2", false}, {9, 5, "0", false}});
    ASSERT_EQ(twins->Root()->ChildCount(), 2);
    // The first twin, code "1", stays childless; record 9 goes to the twin with code "2".
    EXPECT_EQ(twins->Root()->First()->ChildCount(), 0);
    EXPECT_EQ(static_cast<TprmIDNode*>(twins->Root()->Last())->Code(), "2");
    EXPECT_EQ(twins->Root()->Last()->ChildCount(), 1);
    // Parent ids in a loop (and one record its own parent): nothing is lost,
    // every walk ends.
    auto loop =
        Build({{1, 3, "1", false}, {2, 1, "1", false}, {3, 2, "1", false}, {4, 4, "1", false}, {5, 0, "1", false}});
    // Records 1, 2 and 3 name each other as parents in a ring, and 4 names itself. All five must
    // still hang below the root, for a node left in a ring could not be reached from there.
    EXPECT_EQ(loop->Root()->Count(), 5);
    EXPECT_EQ(loop->Root()->VisibleCount(), 5);
    // This walk would not return if a ring had survived in the node links.
    EXPECT_EQ(WalkRows(*loop), 5);
    for (Integer id = 1; id <= 5; ++id)
        EXPECT_NE(loop->FindID(id), nullptr) << id;
    EXPECT_EQ(loop->FindID(4)->Parent(), loop->Root());
}

TEST(prmTrees, NodesOfOtherClassesKeepTheirPlaceInABuild) {
    auto tree = MakeTree();
    tree->BeginUpdate();
    Node* plain = tree->Root()->AddChild("plain");
    TprmIDNode::AutoCreate(tree.get(), "b", "2", 2, 0, false);
    TprmIDNode::AutoCreate(tree.get(), "a", "1", 1, 0, false);
    tree->BuildTree();
    tree->EndUpdate();
    // The plain node was added first but ends up behind the sorted id nodes: it has no code to
    // sort by, and the build neither drops nor nests it.
    EXPECT_EQ(tree->Root()->Last(), plain);
    EXPECT_EQ(static_cast<TprmIDNode*>(tree->Root()->First())->ID(), 1);
    EXPECT_EQ(tree->Root()->VisibleCount(), 3);
    EXPECT_EQ(WalkRows(*tree), 3);
    EXPECT_EQ(tree->FindID(2)->Text(), "b");
    tree->SetSelectedNode(plain);
    // The selected node is of another class and has no id, so the tree answers 0, as it does with
    // no selection.
    EXPECT_EQ(tree->ID(), 0);
}

TEST(prmTrees, OperationsById) {
    auto tree = Build({{1, 0, "1", true}, {2, 1, "1", false}, {3, 2, "1", false}, {4, 0, "2", false}});
    EXPECT_EQ(tree->ID(), 1);
    EXPECT_TRUE(tree->SelectByID(3));
    EXPECT_EQ(tree->ID(), 3);
    EXPECT_FALSE(tree->SelectByID(99));
    EXPECT_EQ(tree->ID(), 3);
    tree->Selections.clear();
    tree->SetID(3);
    // Id 3 is already selected, so setting it again raises no event.
    EXPECT_TRUE(tree->Selections.empty());
    // 0 stands for no parent in the records, so looking it up finds no node, not the root.
    EXPECT_EQ(tree->FindID(0), nullptr);
    // Deleting a parent drops its subtree.
    tree->Delete(2);
    EXPECT_EQ(tree->FindID(3), nullptr);
    EXPECT_EQ(Shape(tree->Root()), "1 4");
    // The selected node 3 went with its parent 2, and the selection moved to the row before the
    // removed branch, node 1.
    EXPECT_EQ(tree->ID(), 1);
    tree->Delete(42); // nothing
    EXPECT_EQ(tree->Root()->Count(), 2);
    tree->Clear();
    EXPECT_EQ(tree->ID(), 0);
    EXPECT_EQ(tree->MaxID(), 0);
}

TEST(prmTrees, CheckedIdsRoundTrip) {
    auto tree =
        Build({{1, 0, "1", false}, {2, 1, "1", false}, {3, 1, "2", false}, {4, 0, "2", false}, {5, 4, "1", false}});
    tree->SetShowCheckBoxes(true);
    // Hides node 5 to show that the checked ids are gathered from collapsed branches too.
    tree->FindID(4)->Collapse();
    tree->FindID(1)->SetChecked(true);
    tree->FindID(5)->SetChecked(true);
    const std::vector<Integer> ids = tree->CheckedIDsArr();
    // Checking 1 brought in 2 and 3. Checking 5 did not mark its parent 4: marks spread downwards,
    // not up.
    EXPECT_EQ(ids, (std::vector<Integer>{1, 2, 3, 5}));
    EXPECT_EQ(tree->CheckedIDs()->GetAsCSV(), "1;2;3;5");
    tree->SetCheckedIDsArr({});
    EXPECT_TRUE(tree->CheckedIDsArr().empty());
    // The earlier empty list cleared all marks, so this restores them from the ids alone. Reading
    // back the same list shows that 4 was not marked by way of its child.
    tree->SetCheckedIDsArr(ids);
    EXPECT_EQ(tree->CheckedIDsArr(), ids);
}

TEST(prmTrees, GroupNodesTakeTheGroupColour) {
    auto tree = Build({{1, 0, "1", true}, {2, 1, "1", false}});
    EXPECT_EQ(tree->FindID(1)->GetFontColor(), clBlack);
    // The colour applies to nodes whose record is marked as a group: node 1 turns red, while its
    // child 2 keeps the default black.
    tree->SetIsBookColor(clRed);
    EXPECT_EQ(tree->FindID(1)->GetFontColor(), clRed);
    EXPECT_EQ(tree->FindID(2)->GetFontColor(), clBlack);
}
