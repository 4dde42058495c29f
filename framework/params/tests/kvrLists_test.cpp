#include "framework/params/kvrLists.h"
#include "framework/params/kvrListsCast.h"
#include "framework/params/kvrListsFree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The nodes of a list walked forwards from First and backwards from Last.
std::vector<TkvrNode*> Forward(const TkvrNode& List) {
    std::vector<TkvrNode*> nodes;
    for (TkvrNode* node = List.First(); node != nullptr; node = node->Next())
        nodes.push_back(node);
    return nodes;
}

std::vector<TkvrNode*> Backward(const TkvrNode& List) {
    std::vector<TkvrNode*> nodes;
    for (TkvrNode* node = List.Last(); node != nullptr; node = node->Prior())
        nodes.insert(nodes.begin(), node);
    return nodes;
}

// Both walks agree, every node knows its list and index, and the ends have no
// outer neighbours.
void ExpectLinked(const TkvrNode& List, const std::vector<TkvrNode*>& Expected) {
    EXPECT_EQ(Forward(List), Expected);
    EXPECT_EQ(Backward(List), Expected);
    for (size_t i = 0; i < Expected.size(); ++i) {
        EXPECT_EQ(Expected[i]->Nodes(), &List);
        EXPECT_EQ(Expected[i]->Index(), static_cast<Integer>(i));
    }
    if (!Expected.empty()) {
        EXPECT_EQ(List.First()->Prior(), nullptr);
        EXPECT_EQ(List.Last()->Next(), nullptr);
    }
}

// A node that records its own destruction.
class TCountedNode : public TkvrLinkNode {
public:
    TCountedNode(TkvrLinkNodes* ANodes, int& AFreed) : TkvrLinkNode(ANodes), FFreed(AFreed) {}
    ~TCountedNode() override { ++FFreed; }

private:
    int& FFreed;
};

struct ThreeNodes {
    std::unique_ptr<TkvrLinkNodes> List = rtl::New<TkvrLinkNodes>();
    TkvrLinkNode* A = List->Add();
    TkvrLinkNode* B = List->Add();
    TkvrLinkNode* C = List->Add();
};

} // namespace

TEST(kvrLists, DetachedNodeHasNoPlace) {
    auto node = rtl::New<TkvrNode>();
    EXPECT_EQ(node->Nodes(), nullptr);
    EXPECT_EQ(node->Index(), -1);
    EXPECT_EQ(node->Next(), nullptr);
    EXPECT_EQ(node->Prior(), nullptr);
    EXPECT_EQ(node->Count(), 1);
    EXPECT_FALSE(node->MoveUp());
    EXPECT_FALSE(node->MoveDown());
}

// A node that looks at its own place while it is being built.
class TPlaceSeenNode : public TkvrNode {
public:
    explicit TPlaceSeenNode(TkvrNode* ANodes) : TkvrNode(ANodes), NextWhileBuilt(Next()), ListWhileBuilt(Nodes()) {}
    TkvrNode* NextWhileBuilt;
    TkvrNode* ListWhileBuilt;
};

// The list a node is made for is linked once the node is built; until then the
// node has no place and no neighbour, and a move made before that wins.
TEST(kvrLists, ANodeHasNoPlaceUntilBuiltThenHangsLastInTheListItWasMadeFor) {
    auto list = rtl::New<TkvrNode>();
    auto first = rtl::New<TkvrNode>(list.get());
    auto made = rtl::New<TPlaceSeenNode>(list.get());
    EXPECT_EQ(made->NextWhileBuilt, nullptr);
    EXPECT_EQ(made->ListWhileBuilt, nullptr);
    ExpectLinked(*list, {first.get(), made.get()});

    auto elsewhere = rtl::New<TkvrNode>();
    auto moved = std::make_unique<TkvrNode>(list.get());
    EXPECT_EQ(moved->Next(), nullptr);
    moved->SetNodes(elsewhere.get());
    moved->AfterConstruction();
    ExpectLinked(*elsewhere, {moved.get()});
    ExpectLinked(*list, {first.get(), made.get()});
}

TEST(kvrLists, LinkedNodesCountAndAreFoundByIndex) {
    ThreeNodes t;
    EXPECT_EQ(t.List->Count(), 3);
    ExpectLinked(*t.List, {t.A, t.B, t.C});
    EXPECT_EQ(t.List->GetByIndex(0), t.A);
    EXPECT_EQ(t.List->GetByIndex(2), t.C);
    EXPECT_EQ(t.List->GetByIndex(3), nullptr);
    EXPECT_EQ(t.List->GetByIndex(-1), nullptr);
    EXPECT_EQ(t.List->IndexOf(t.B), 1);
    EXPECT_EQ(t.List->Head(), t.A);

    auto empty = rtl::New<TkvrLinkNodes>();
    EXPECT_EQ(empty->GetByIndex(0), nullptr);
    EXPECT_EQ(empty->Count(), 0);
}

TEST(kvrLists, PlainNodeDoesNotOwnItsChildren) {
    auto parent = rtl::New<TkvrNode>();
    auto child1 = rtl::New<TkvrNode>(parent.get());
    auto child2 = rtl::New<TkvrNode>(parent.get());
    ExpectLinked(*parent, {child1.get(), child2.get()});
    EXPECT_EQ(parent->Count(), 1); // a plain node keeps no count

    child1.reset(); // the freed child unlinks itself
    ExpectLinked(*parent, {child2.get()});
    // Detaching by hand is allowed between lists that own nothing.
    child2->SetNodes(nullptr);
    EXPECT_EQ(parent->First(), nullptr);
    EXPECT_EQ(child2->Index(), -1);
}

TEST(kvrLists, RowsKeepTheirIDAfterOthersGo) {
    auto rows = rtl::New<TkvrRowNodes>();
    TkvrRowNode* r0 = rows->Add();
    TkvrRowNode* r1 = rows->Add();
    TkvrRowNode* r2 = rows->Add();
    EXPECT_EQ(r0->ID(), 0);
    EXPECT_EQ(r1->ID(), 1);
    EXPECT_EQ(r2->ID(), 2);
    EXPECT_EQ(rows->Count(), 3);

    // Cells of a row count in the row only.
    r1->Add();
    r1->Add();
    EXPECT_EQ(r1->Count(), 2);
    EXPECT_EQ(rows->Count(), 3);

    rows->Remove(r1);
    EXPECT_EQ(rows->Count(), 2);
    ExpectLinked(*rows, {r0, r2});
    EXPECT_EQ(r0->ID(), 0);
    EXPECT_EQ(r2->ID(), 2);
    EXPECT_EQ(r2->Index(), 1);

    // A new row is numbered by the count at the moment it is linked.
    TkvrRowNode* r3 = rows->Add();
    EXPECT_EQ(r3->ID(), 2);
    EXPECT_EQ(rows->First(), r0);
    EXPECT_EQ(rows->Last(), r3);
}

TEST(kvrLists, FreeingAListFreesEveryChildOnce) {
    int freed = 0;
    {
        auto list = rtl::New<TkvrLinkNodes>();
        for (int i = 0; i < 4; ++i)
            kvrLists::NewIn<TCountedNode>(list.get(), freed);
        TkvrLinkNodes* nested = kvrLists::NewIn<TkvrLinkNodes>(list.get());
        kvrLists::NewIn<TCountedNode>(nested, freed);
        EXPECT_EQ(list->Count(), 4); // the nested list counted 0 when it was linked
    }
    EXPECT_EQ(freed, 5);

    auto list = rtl::New<TkvrLinkNodes>();
    kvrLists::NewIn<TCountedNode>(list.get(), freed);
    list->Clear();
    EXPECT_EQ(freed, 6);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->First(), nullptr);
    EXPECT_EQ(list->Last(), nullptr);
}

TEST(kvrLists, MovesKeepBothWalksInStep) {
    struct Case {
        const char* Name;
        void (*Move)(ThreeNodes&);
        std::vector<int> Order; // 0 = A, 1 = B, 2 = C
    };
    const Case cases[] = {
        {"A after C", [](ThreeNodes& t) { t.A->MoveAfter(t.C); }, {1, 2, 0}},
        {"C before A", [](ThreeNodes& t) { t.C->MoveBefore(t.A); }, {2, 0, 1}},
        {"B after A (already there)", [](ThreeNodes& t) { t.B->MoveAfter(t.A); }, {0, 1, 2}},
        {"A after B", [](ThreeNodes& t) { t.A->MoveAfter(t.B); }, {1, 0, 2}},
        {"C before B", [](ThreeNodes& t) { t.C->MoveBefore(t.B); }, {0, 2, 1}},
        {"B after itself", [](ThreeNodes& t) { t.B->MoveAfter(t.B); }, {0, 1, 2}},
        {"B before itself", [](ThreeNodes& t) { t.B->MoveBefore(t.B); }, {0, 1, 2}},
        {"B up", [](ThreeNodes& t) { EXPECT_TRUE(t.B->MoveUp()); }, {1, 0, 2}},
        {"B down", [](ThreeNodes& t) { EXPECT_TRUE(t.B->MoveDown()); }, {0, 2, 1}},
        {"A up", [](ThreeNodes& t) { EXPECT_FALSE(t.A->MoveUp()); }, {0, 1, 2}},
        {"C down", [](ThreeNodes& t) { EXPECT_FALSE(t.C->MoveDown()); }, {0, 1, 2}},
        {"C first", [](ThreeNodes& t) { t.C->MoveFirst(); }, {2, 0, 1}},
        {"A last", [](ThreeNodes& t) { t.A->MoveLast(); }, {1, 2, 0}},
        {"A first (already)", [](ThreeNodes& t) { t.A->MoveFirst(); }, {0, 1, 2}},
        {"B after a node of another list",
         [](ThreeNodes& t) {
             ThreeNodes other;
             t.B->MoveAfter(other.A);
         },
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ThreeNodes t;
        c.Move(t);
        TkvrNode* nodes[] = {t.A, t.B, t.C};
        std::vector<TkvrNode*> expected;
        for (int i : c.Order)
            expected.push_back(nodes[i]);
        ExpectLinked(*t.List, expected);
        EXPECT_EQ(t.List->Count(), 3);
    }
}

TEST(kvrLists, ReparentingMovesBetweenCounts) {
    ThreeNodes from;
    auto to = rtl::New<TkvrLinkNodes>();
    TkvrLinkNode* existing = to->Add();

    from.B->SetNodes(to.get());
    EXPECT_EQ(from.List->Count(), 2);
    EXPECT_EQ(to->Count(), 2);
    ExpectLinked(*from.List, {from.A, from.C});
    ExpectLinked(*to, {existing, from.B});

    // Ownership follows the list: freeing the new list frees the moved node.
    int freed = 0;
    TCountedNode* counted = kvrLists::NewIn<TCountedNode>(from.List.get(), freed);
    counted->SetNodes(to.get());
    to.reset();
    EXPECT_EQ(freed, 1);
    ExpectLinked(*from.List, {from.A, from.C});
}

TEST(kvrLists, OwnershipCannotBeLostOrShared) {
    ThreeNodes t;
    // Leaving an owning list for no list would leave the node with no owner.
    EXPECT_THROW(t.B->SetNodes(nullptr), EInvalidOperation);
    ExpectLinked(*t.List, {t.A, t.B, t.C});

    // A node held by a unique_ptr cannot be made in an owning list ...
    EXPECT_THROW(rtl::New<TkvrLinkNode>(t.List.get()), EInvalidOperation);
    EXPECT_EQ(t.List->Count(), 3);
    // ... but can be handed over.
    TkvrLinkNode* adopted = t.List->Adopt(rtl::New<TkvrLinkNode>());
    ExpectLinked(*t.List, {t.A, t.B, t.C, adopted});

    auto stranger = rtl::New<TkvrLinkNodes>();
    TkvrLinkNode* foreign = stranger->Add();
    EXPECT_THROW(t.List->Remove(foreign), EListError);
    EXPECT_THROW(t.List->Remove(nullptr), EListError);
}

namespace {

// A leaf that keeps a pointer and 32 bits as its leaf values.
class TLeafNode : public TkvrLinkNode {
public:
    explicit TLeafNode(TkvrLinkNodes* ANodes = nullptr) : TkvrLinkNode(ANodes, TLeaf{}) {}
    const void* Pointer() const { return LeafPointer(); }
    uint32_t Number() const { return LeafBits(); }
    void Set(const void* APointer, uint32_t ANumber) {
        SetLeafPointer(APointer);
        SetLeafBits(ANumber);
    }
    double Word() const { return LeafWord<double>(); }
    void SetWord(double Value) { SetLeafWord(Value); }
};

} // namespace

// A leaf keeps values of its own where other nodes link their children: it
// hangs in lists and moves as any node, has no children and refuses one,
// and its values stay whatever its neighbours do.
TEST(kvrLists, ALeafHoldsItsOwnValuesInPlaceOfChildren) {
    auto list = rtl::New<TkvrLinkNodes>();
    TLeafNode* a = kvrLists::NewIn<TLeafNode>(list.get());
    TLeafNode* b = kvrLists::NewIn<TLeafNode>(list.get());
    EXPECT_TRUE(a->IsLeaf());
    EXPECT_FALSE(list->IsLeaf());
    EXPECT_EQ(a->Pointer(), nullptr);
    EXPECT_EQ(a->Number(), 0u);
    a->Set(list.get(), 0x80000001u);
    b->Set(a, UINT32_MAX);
    EXPECT_EQ(a->First(), nullptr);
    EXPECT_EQ(a->Last(), nullptr);
    EXPECT_EQ(a->Head(), nullptr);

    // No child of any kind: made for it, moved into it, linked by hand.
    auto plain = rtl::New<TkvrNode>();
    EXPECT_THROW(plain->SetNodes(a), EInvalidOperation);
    EXPECT_EQ(plain->Nodes(), nullptr);
    EXPECT_THROW(rtl::New<TkvrNode>(a), EInvalidOperation);
    EXPECT_THROW(a->SetFirst(plain.get()), EInvalidOperation);
    EXPECT_THROW(a->SetLast(plain.get()), EInvalidOperation);

    b->MoveFirst();
    TkvrLinkNode* c = list->Add();
    ExpectLinked(*list, {b, a, c});
    EXPECT_EQ(b->Pointer(), a);
    EXPECT_EQ(b->Number(), UINT32_MAX);
    list->Remove(b);
    ExpectLinked(*list, {a, c});
    EXPECT_EQ(a->Pointer(), list.get());
    EXPECT_EQ(a->Number(), 0x80000001u);
}

// A leaf keeps no link to its prior node, whose place holds a third value of
// its own: its prior is found from its list, among leaves and other nodes,
// through every move, removal and detaching, and no move touches the value.
TEST(kvrLists, ALeafFindsItsPriorFromItsListAndKeepsItsWordThere) {
    auto list = rtl::New<TkvrLinkNodes>();
    TLeafNode* a = kvrLists::NewIn<TLeafNode>(list.get());
    TkvrLinkNode* plain = list->Add();
    TLeafNode* b = kvrLists::NewIn<TLeafNode>(list.get());
    TLeafNode* c = kvrLists::NewIn<TLeafNode>(list.get());
    EXPECT_EQ(a->Word(), 0.0);
    a->SetWord(-1.5);
    b->SetWord(2.25);
    c->SetWord(1e300);
    ExpectLinked(*list, {a, plain, b, c});

    EXPECT_TRUE(c->MoveUp());
    ExpectLinked(*list, {a, plain, c, b});
    EXPECT_TRUE(c->MoveUp());
    ExpectLinked(*list, {a, c, plain, b});
    EXPECT_FALSE(a->MoveUp());
    b->MoveFirst();
    ExpectLinked(*list, {b, a, c, plain});
    b->MoveLast();
    ExpectLinked(*list, {a, c, plain, b});
    plain->MoveBefore(a);
    ExpectLinked(*list, {plain, a, c, b});
    a->MoveAfter(b);
    ExpectLinked(*list, {plain, c, b, a});
    EXPECT_TRUE(c->MoveDown());
    ExpectLinked(*list, {plain, b, c, a});

    list->Remove(c);
    ExpectLinked(*list, {plain, b, a});
    list->Remove(plain);
    ExpectLinked(*list, {b, a});
    EXPECT_EQ(a->Word(), -1.5);
    EXPECT_EQ(b->Word(), 2.25);

    // A leaf between lists that own nothing, detached and linked again.
    auto loose = rtl::New<TkvrLinkNode>();
    auto other = rtl::New<TkvrNode>();
    auto leaf = rtl::New<TLeafNode>();
    leaf->SetWord(7.0);
    loose->SetNodes(other.get());
    leaf->SetNodes(other.get());
    EXPECT_EQ(leaf->Prior(), loose.get());
    loose->MoveAfter(leaf.get());
    EXPECT_EQ(leaf->Prior(), nullptr);
    EXPECT_EQ(loose->Prior(), leaf.get());
    leaf->SetNodes(nullptr);
    EXPECT_EQ(leaf->Prior(), nullptr);
    EXPECT_EQ(loose->Prior(), nullptr);
    EXPECT_EQ(other->First(), loose.get());
    EXPECT_EQ(leaf->Word(), 7.0);
    loose->SetNodes(nullptr);
}

namespace {

// A leaf that shows the two flags the node keeps for the classes below it.
class TFlaggedLeaf : public TkvrLinkNode {
public:
    explicit TFlaggedLeaf(TkvrLinkNodes* ANodes = nullptr) : TkvrLinkNode(ANodes, TLeaf{}) {}
    bool Flag(int Index) const { return ClassFlag(Index); }
    void SetFlag(int Index, bool Value) { SetClassFlag(Index, Value); }
    uint32_t LeafValue() const { return LeafBits(); }
    void SetLeafValue(uint32_t Value) { SetLeafBits(Value); }
};

// The leaf bits the test gives leaf I: both halves of the 32 set apart.
uint32_t LeafValueOf(int I) {
    return 0xA5A50000u ^ (static_cast<uint32_t>(I) * 0x10001u);
}

} // namespace

// A node keeps its flags (leaf, pooled, made for its list, and two of the
// classes below) in the low bits of its links: every move, neighbour's
// removal and change of list leaves each node's flags, values and pool as
// they were set, and every walk as the moves made it.
TEST(kvrLists, ANodesFlagsStayWhateverItsLinksBecome) {
    struct TMove {
        const char* Name;
        void (*Move)(std::vector<TFlaggedLeaf*>& Leaves, TkvrLinkNodes& Other);
    };
    const TMove moves[] = {
        {"last first", [](auto& l, auto&) { l[3]->MoveFirst(); }},
        {"first last", [](auto& l, auto&) { l[0]->MoveLast(); }},
        {"second after the third", [](auto& l, auto&) { l[1]->MoveAfter(l[2]); }},
        {"third before the first", [](auto& l, auto&) { l[2]->MoveBefore(l[0]); }},
        {"second up, third down",
         [](auto& l, auto&) {
             EXPECT_TRUE(l[1]->MoveUp());
             EXPECT_TRUE(l[2]->MoveDown());
         }},
        {"second to the other list", [](auto& l, auto& o) { l[1]->SetNodes(&o); }},
        {"every one to the other list and back",
         [](auto& l, auto& o) {
             TkvrLinkNodes* home = l[0]->Nodes();
             for (TFlaggedLeaf* leaf : l)
                 leaf->SetNodes(&o);
             for (TFlaggedLeaf* leaf : l)
                 leaf->SetNodes(home);
         }},
    };
    for (const TMove& m : moves) {
        SCOPED_TRACE(m.Name);
        kvrLists::TNodePoolOwner owner;
        auto list = rtl::New<TkvrLinkNodes>();
        auto other = rtl::New<TkvrLinkNodes>();
        std::vector<TFlaggedLeaf*> leaves;
        for (int i = 0; i < 4; ++i) {
            // The first two in the pool, the others on the heap.
            const kvrLists::TNodePoolScope scope(i < 2 ? owner.Pool() : nullptr);
            TFlaggedLeaf* leaf = kvrLists::NewIn<TFlaggedLeaf>(list.get());
            leaf->SetFlag(0, (i & 1) != 0);
            leaf->SetFlag(1, i >= 2);
            leaf->SetLeafValue(LeafValueOf(i));
            leaves.push_back(leaf);
        }
        m.Move(leaves, *other);
        std::vector<TkvrNode*> inList, inOther;
        for (TFlaggedLeaf* leaf : leaves)
            (leaf->Nodes() == list.get() ? inList : inOther).push_back(leaf);
        std::sort(inList.begin(), inList.end(), [](TkvrNode* a, TkvrNode* b) { return a->Index() < b->Index(); });
        std::sort(inOther.begin(), inOther.end(), [](TkvrNode* a, TkvrNode* b) { return a->Index() < b->Index(); });
        ExpectLinked(*list, inList);
        ExpectLinked(*other, inOther);
        EXPECT_EQ(list->Count() + other->Count(), 4);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const TFlaggedLeaf* leaf = leaves[static_cast<size_t>(i)];
            EXPECT_TRUE(leaf->IsLeaf());
            EXPECT_EQ(leaf->Flag(0), (i & 1) != 0);
            EXPECT_EQ(leaf->Flag(1), i >= 2);
            EXPECT_EQ(leaf->LeafValue(), LeafValueOf(i));
            EXPECT_EQ(leaf->Pool(), i < 2 ? owner.Pool() : nullptr);
        }
        // A flag changed leaves the links and the other flag.
        leaves[0]->SetFlag(1, true);
        leaves[0]->SetFlag(0, false);
        EXPECT_TRUE(leaves[0]->Flag(1));
        EXPECT_FALSE(leaves[0]->Flag(0));
        ExpectLinked(*list, inList);
        // Freed by their lists, each from its own memory.
        list->Remove(leaves[0]);
    }
}

TEST(kvrLists, ListIndexIsASnapshot) {
    auto rows = rtl::New<TkvrRowNodes>();
    TkvrRowNode* r0 = rows->Add();
    TkvrRowNode* r1 = rows->Add();
    TkvrRowNode* r2 = rows->Add();

    auto index = rtl::New<TkvrLinkNodesListIndex>(rows.get());
    ASSERT_EQ(index->Count(), 3);
    EXPECT_EQ(index->Items(0), r0);
    EXPECT_EQ(index->Items(2), r2);
    EXPECT_EQ(index->Items(3), nullptr);
    EXPECT_EQ(index->Items(-1), nullptr);

    // After a move and a delete a new index shows the list as it is.
    r2->MoveFirst();
    rows->Remove(r1);
    auto fresh = rtl::New<TkvrLinkNodesListIndex>(rows.get());
    ASSERT_EQ(fresh->Count(), 2);
    EXPECT_EQ(fresh->Items(0), r2);
    EXPECT_EQ(fresh->Items(1), r0);
    EXPECT_EQ(fresh->Items(2), nullptr);
    EXPECT_EQ(r2->Index(), 0);
    EXPECT_EQ(r0->Index(), 1);

    auto empty = rtl::New<TkvrLinkNodes>();
    auto none = rtl::New<TkvrLinkNodesListIndex>(empty.get());
    EXPECT_EQ(none->Count(), 0);
    EXPECT_EQ(none->Items(0), nullptr);

    auto base = rtl::New<kvrLists::TkvrIndex>(rows.get());
    EXPECT_EQ(base->Count(), 0);
    EXPECT_EQ(base->Items(0), nullptr);
}

TEST(kvrLists, ValueNodeBaseIsAbstract) {
    auto node = rtl::New<TkvrValueNode>();
    EXPECT_THROW((void)node->AsString(), Exception);
    EXPECT_THROW(node->SetAsInteger(1), Exception);
    try {
        (void)node->AsCurrency();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Abstract Error");
    }
}

TEST(kvrLists, NodesMadeAreCounted) {
    const Integer before = kvrLists::CurrentNodesCount();
    { ThreeNodes t; }
    EXPECT_EQ(kvrLists::CurrentNodesCount() - before, 4);
}

namespace {

// A node whose constructor raises.
class TRaisingNode : public TkvrLinkNode {
public:
    TRaisingNode() { throw EConvertError("cannot build"); }
};

// A node larger than the blocks of a pool.
// A node whose class asks for 16 bytes' alignment.
class TWideNode : public TkvrLinkNode {
public:
    using TkvrLinkNode::TkvrLinkNode;
    alignas(16) char Bytes[24] = {};
};

// A node whose size is no multiple of 16.
class TOddNode : public TkvrLinkNode {
public:
    using TkvrLinkNode::TkvrLinkNode;
    Int64 Extra = 0;
    Int64 More = 0;
};

class TLargeNode : public TkvrLinkNode {
public:
    using TkvrLinkNode::TkvrLinkNode;
    char Bytes[3 << 20];
};

} // namespace

TEST(kvrLists, NodesMadeInAPoolOutliveItsOwner) {
    auto owner = std::make_unique<kvrLists::TNodePoolOwner>();
    kvrLists::TNodePool* pool = owner->Pool();
    int freed = 0;
    std::unique_ptr<TkvrLinkNodes> list;
    TkvrLinkNode* pooled = nullptr;
    {
        const kvrLists::TNodePoolScope scope(pool);
        list = rtl::New<TkvrLinkNodes>();
        pooled = list->Add();
        // Enough nodes to fill the first blocks, and one larger than a block.
        for (int i = 0; i < 50000; ++i)
            kvrLists::NewIn<TCountedNode>(list.get(), freed);
        auto* large = kvrLists::NewIn<TLargeNode>(list.get());
        std::fill(std::begin(large->Bytes), std::end(large->Bytes), 'x');
        EXPECT_EQ(large->Pool(), pool);
        list->Remove(large);
        const TkvrNode onStack;
        EXPECT_EQ(onStack.Pool(), nullptr) << "a node not made by new lies in no pool";
    }
    TkvrLinkNode* fromHeap = list->Add();
    EXPECT_EQ(list->Pool(), pool);
    EXPECT_EQ(pooled->Pool(), pool);
    EXPECT_EQ(list->Last()->Prior()->Pool(), pool);
    EXPECT_EQ(fromHeap->Pool(), nullptr);

    // The owner lets go: the nodes stay, and can still be freed one by one.
    owner.reset();
    EXPECT_EQ(list->Count(), 50002);
    list->Remove(pooled);
    list->Remove(fromHeap);
    EXPECT_EQ(list->Count(), 50000);
    EXPECT_EQ(freed, 0);
    list.reset();
    EXPECT_EQ(freed, 50000);
}

TEST(kvrLists, APoolThatGoesLeavesItsWholeBlocksToTheNextPool) {
    // Enough nodes to fill the first, smaller blocks and two whole ones.
    const auto fill = [](kvrLists::TNodePool* vPool) {
        const kvrLists::TNodePoolScope scope(vPool);
        auto list = rtl::New<TkvrLinkNodes>();
        for (int i = 0; i < 90000; ++i)
            (void)list->Add();
        return list;
    };
    auto owner = std::make_unique<kvrLists::TNodePoolOwner>();
    std::unique_ptr<TkvrLinkNodes> first = fill(owner->Pool());
    const size_t before = kvrLists::KeptPoolBytes();
    owner.reset();
    EXPECT_EQ(kvrLists::KeptPoolBytes(), before) << "the pool stays while a node of it lives";
    first.reset();
    const size_t kept = kvrLists::KeptPoolBytes();
    EXPECT_GT(kept, before);

    // The next pool takes them back, and its nodes hold their values there.
    kvrLists::TNodePoolOwner next;
    std::unique_ptr<TkvrLinkNodes> second = fill(next.Pool());
    EXPECT_LT(kvrLists::KeptPoolBytes(), kept);
    EXPECT_EQ(second->Count(), 90000);
    EXPECT_EQ(second->Last()->Pool(), next.Pool());
}

TEST(kvrLists, APoolPastTheKeptBlocksTakesBlocksMadeReadyAheadAndItsNodesKeepTheirValues) {
    // Enough leaves to take every kept block and a dozen fresh whole blocks
    // besides, past the few a pool maps itself before blocks are made ready
    // for it on another thread.
    const size_t kept = kvrLists::KeptPoolBytes();
    const size_t count = (kept + (size_t(24) << 20)) / sizeof(TLeafNode);
    int marks[2] = {};
    auto owner = std::make_unique<kvrLists::TNodePoolOwner>();
    std::unique_ptr<TkvrLinkNodes> list;
    {
        const kvrLists::TNodePoolScope scope(owner->Pool());
        list = rtl::New<TkvrLinkNodes>();
        for (size_t i = 0; i < count; ++i)
            kvrLists::NewIn<TLeafNode>(list.get())->Set(&marks[i % 2], static_cast<uint32_t>(i * 2654435761u));
    }
    EXPECT_EQ(kvrLists::KeptPoolBytes(), size_t(0)) << "every kept block was taken first";
    size_t i = 0;
    size_t wrong = 0;
    for (TkvrNode* node = list->First(); node != nullptr; node = node->Next(), ++i) {
        const auto* leaf = static_cast<const TLeafNode*>(node);
        if (leaf->Pointer() != &marks[i % 2] || leaf->Number() != static_cast<uint32_t>(i * 2654435761u) ||
            leaf->Pool() != owner->Pool())
            ++wrong;
    }
    EXPECT_EQ(i, count);
    EXPECT_EQ(wrong, size_t(0));
    owner.reset();
    list.reset();
    EXPECT_GT(kvrLists::KeptPoolBytes(), size_t(0)) << "the pool's whole blocks are kept for the next";
}

TEST(kvrLists, NodesFreedInABatchLeaveTheirPoolWhenTheOutermostBatchEnds) {
    // Two pools of enough nodes each to fill two whole blocks, their owners gone.
    int freed = 0;
    const auto fill = [&freed](kvrLists::TNodePool* vPool) {
        const kvrLists::TNodePoolScope scope(vPool);
        auto list = rtl::New<TkvrLinkNodes>();
        for (int i = 0; i < 90000; ++i)
            kvrLists::NewIn<TCountedNode>(list.get(), freed);
        return list;
    };
    auto firstOwner = std::make_unique<kvrLists::TNodePoolOwner>();
    auto secondOwner = std::make_unique<kvrLists::TNodePoolOwner>();
    std::unique_ptr<TkvrLinkNodes> first = fill(firstOwner->Pool());
    std::unique_ptr<TkvrLinkNodes> second = fill(secondOwner->Pool());
    firstOwner.reset();
    secondOwner.reset();
    const size_t before = kvrLists::KeptPoolBytes();
    size_t secondGone = 0;
    {
        const kvrLists::TFreeBatch batch;
        {
            const kvrLists::TFreeBatch inner;
            first.reset();
        }
        EXPECT_EQ(freed, 90000) << "the nodes are destroyed at once";
        EXPECT_EQ(kvrLists::KeptPoolBytes(), before) << "the first pool stays while its frees are not counted";
        // Nodes of another pool than the batch's count at once.
        second.reset();
        EXPECT_EQ(freed, 180000);
        secondGone = kvrLists::KeptPoolBytes();
        EXPECT_GT(secondGone, before);
    }
    EXPECT_GT(kvrLists::KeptPoolBytes(), secondGone) << "the first pool goes with the batch";

    // A pool whose owner holds it stays after a batch freed all its nodes.
    kvrLists::TNodePoolOwner owner;
    std::unique_ptr<TkvrLinkNodes> third = fill(owner.Pool());
    {
        const kvrLists::TFreeBatch batch;
        third.reset();
    }
    const kvrLists::TNodePoolScope scope(owner.Pool());
    auto node = rtl::New<TkvrNode>();
    EXPECT_EQ(node->Pool(), owner.Pool());
}

TEST(kvrLists, ANodeThatCannotBeBuiltGivesItsPoolPlaceBack) {
    // The pool goes with its owner only when its count holds no node that
    // failed to be built (the leak check would find its memory).
    kvrLists::TNodePoolOwner owner;
    const kvrLists::TNodePoolScope scope(owner.Pool());
    EXPECT_THROW(rtl::New<TRaisingNode>(), EConvertError);
    auto node = rtl::New<TkvrNode>();
    EXPECT_EQ(node->Pool(), owner.Pool());
}

TEST(kvrLists, APoolRenewedLeavesItsNodesToTheirHolders) {
    kvrLists::TNodePoolOwner owner;
    kvrLists::TNodePool* first = owner.Pool();
    std::unique_ptr<TkvrNode> node;
    {
        const kvrLists::TNodePoolScope scope(first);
        node = rtl::New<TkvrNode>();
    }
    owner.Renew();
    EXPECT_NE(owner.Pool(), first);
    EXPECT_EQ(node->Pool(), first);
    {
        // A node made in the renewed pool's place later counts there.
        const kvrLists::TNodePoolScope scope(owner.Pool());
        auto other = rtl::New<TkvrNode>();
        EXPECT_EQ(other->Pool(), owner.Pool());
    }
    node.reset();
}

TEST(kvrLists, ValuesOfPooledNodesKeepTheirBytesInThePoolOnlyWhereItIsInUse) {
    kvrLists::TNodePoolOwner owner;
    std::unique_ptr<TkvrLinkNodes> list;
    {
        const kvrLists::TNodePoolScope scope(owner.Pool());
        list = rtl::New<TkvrLinkNodes>();
        // Nodes of sizes that are and are not multiples of 16 lie where their classes may.
        static_assert(sizeof(TOddNode) % 16 != 0 && alignof(TWideNode) == 16);
        for (int i = 0; i < 3; ++i) {
            TkvrLinkNode* node = kvrLists::NewIn<TOddNode>(list.get());
            EXPECT_EQ(node->Pool(), owner.Pool());
            EXPECT_EQ(reinterpret_cast<uintptr_t>(node) % alignof(TOddNode), 0u);
            auto* wide = kvrLists::NewIn<TWideNode>(list.get());
            EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % alignof(TWideNode), 0u);
            list->Remove(wide);
        }
    }
    auto onHeap = rtl::New<TkvrNode>();
    TkvrNode* pooled = list->First();
    struct TThree {
        void* A;
        void* B;
        Int64 C;
    };
    const TThree one{list.get(), pooled, -5000000000};
    const TThree other{list.get(), pooled, 5000000000};

    // Outside any scope of the pool, and for a node of the heap: none.
    EXPECT_EQ(kvrLists::PoolBytes(pooled, 10), nullptr);
    EXPECT_EQ(kvrLists::PoolIntern(pooled, &one, sizeof one), nullptr);
    {
        const kvrLists::TPoolBytesScope values(owner.Pool());
        EXPECT_EQ(kvrLists::PoolBytes(onHeap.get(), 10), nullptr);
        EXPECT_EQ(kvrLists::PoolIntern(onHeap.get(), &one, sizeof one), nullptr);

        auto* bytes = static_cast<char*>(kvrLists::PoolBytes(pooled, 11, 1));
        ASSERT_NE(bytes, nullptr);
        std::fill(bytes, bytes + 11, 'x');
        auto* aligned = kvrLists::PoolBytes(pooled, 24, 8);
        ASSERT_NE(aligned, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 8, 0u);
        EXPECT_EQ(kvrLists::PoolBytes(pooled, size_t(1) << 20), nullptr) << "a large value stays on the heap";

        // One copy of equal bytes, asked for again and again among others.
        const void* first = kvrLists::PoolIntern(pooled, &one, sizeof one);
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first, static_cast<const void*>(&one));
        for (int i = 0; i < 200; ++i) {
            const TThree passing{nullptr, nullptr, i};
            (void)kvrLists::PoolIntern(pooled, &passing, sizeof passing);
            EXPECT_EQ(kvrLists::PoolIntern(pooled, &one, sizeof one), first);
        }
        const void* second = kvrLists::PoolIntern(list->Last(), &other, sizeof other);
        EXPECT_NE(second, first);
        EXPECT_EQ(static_cast<const TThree*>(first)->C, -5000000000);
        EXPECT_EQ(static_cast<const TThree*>(second)->C, 5000000000);

        // Under a key the copy is still the one of the bytes asked for: the
        // one made without a key, whatever was asked under that key or
        // under the many keys between.
        EXPECT_EQ(kvrLists::PoolIntern(pooled, &one, sizeof one, &one), first);
        EXPECT_EQ(kvrLists::PoolIntern(pooled, &other, sizeof other, &one), second);
        EXPECT_EQ(kvrLists::PoolIntern(pooled, &one, sizeof one, &one), first);
        std::vector<int> keys(300);
        for (int i = 0; i < 300; ++i) {
            const TThree passing{&keys[i], nullptr, 9007199254740993LL + i};
            const auto* copy =
                static_cast<const TThree*>(kvrLists::PoolIntern(pooled, &passing, sizeof passing, &keys[i]));
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->C, passing.C);
            EXPECT_EQ(kvrLists::PoolIntern(pooled, &passing, sizeof passing), copy);
            EXPECT_EQ(kvrLists::PoolIntern(pooled, &one, sizeof one, &keys[(i * 7) % 300]), first);
        }
        EXPECT_EQ(kvrLists::PoolIntern(pooled, &one, sizeof one, &keys[0]), first);
    }
    // Another pool keeps a copy of its own.
    kvrLists::TNodePoolOwner another;
    std::unique_ptr<TkvrNode> elsewhere;
    {
        const kvrLists::TNodePoolScope scope(another.Pool());
        elsewhere = rtl::New<TkvrNode>();
        const void* copy = kvrLists::PoolIntern(elsewhere.get(), &one, sizeof one);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(kvrLists::PoolIntern(pooled, &one, sizeof one), nullptr) << "the first pool is not in use here";
    }
}

// Values of every size up to the largest kept once: equal bytes share one
// copy, and bytes that differ in any one place, at any size, get their own.
TEST(kvrLists, ValuesKeptOnceAreFoundByAllTheirBytesAtEverySize) {
    kvrLists::TNodePoolOwner owner;
    std::unique_ptr<TkvrLinkNodes> list;
    {
        const kvrLists::TNodePoolScope scope(owner.Pool());
        list = rtl::New<TkvrLinkNodes>();
        (void)list->Add();
    }
    const kvrLists::TPoolBytesScope values(owner.Pool());
    TkvrNode* node = list->First();
    for (size_t size = 1; size <= kvrLists::LargestInterned; ++size) {
        SCOPED_TRACE(size);
        std::vector<unsigned char> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(0xA5 ^ (i * 37) ^ size);
        const void* copy = kvrLists::PoolIntern(node, bytes.data(), size);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(std::memcmp(copy, bytes.data(), size), 0);
        for (size_t at = 0; at < size; ++at) {
            std::vector<unsigned char> other = bytes;
            other[at] ^= 0x01;
            const void* otherCopy = kvrLists::PoolIntern(node, other.data(), size);
            ASSERT_NE(otherCopy, copy) << "differs at " << at;
            EXPECT_EQ(std::memcmp(otherCopy, other.data(), size), 0);
            EXPECT_EQ(kvrLists::PoolIntern(node, bytes.data(), size), copy);
        }
    }
}

namespace {

// Node classes for the cast: a second base after the node part, so that a
// cast to it lands inside the object, and more classes than a cast keeps in
// its slots.
struct TCastMixin {
    virtual ~TCastMixin() = default;
    Int64 Padding[3] = {};
};
template <int N> class TCastNode : public TkvrNode, public TCastMixin {
public:
    std::string ClassName() const override { return "TCastNode"; }
};
template <int N> class TCastLeafOf : public TCastNode<N> {};

} // namespace

TEST(kvrLists, NodeCastAnswersAsDynamicCastOnEveryThread) {
    // 24 classes met in turn by 8 threads at once, each cast to its own
    // class, to the next one's and to a class below it.
    std::vector<std::unique_ptr<TkvrNode>> nodes;
    const auto add = [&]<int... N>(std::integer_sequence<int, N...>) {
        (nodes.push_back(rtl::New<TCastNode<N>>()), ...);
        (nodes.push_back(rtl::New<TCastLeafOf<N>>()), ...);
    };
    add(std::make_integer_sequence<int, 12>{});
    const auto check = [&](TkvrNode* Node) {
        return kvrLists::NodeCast<TCastNode<3>>(Node) == dynamic_cast<TCastNode<3>*>(Node) &&
               kvrLists::NodeCast<TCastLeafOf<5>>(Node) == dynamic_cast<TCastLeafOf<5>*>(Node) &&
               kvrLists::NodeCast<TCastMixin>(Node) == dynamic_cast<TCastMixin*>(Node) &&
               kvrLists::NodeCast<TkvrNodes>(Node) == nullptr;
    };
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < wrong.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2000; ++round)
                for (size_t i = 0; i < nodes.size(); ++i)
                    if (!check(nodes[(i + t * 5) % nodes.size()].get())) ++wrong[t];
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
    EXPECT_NE(kvrLists::NodeCast<TCastNode<3>>(nodes[3].get()), nullptr);
    EXPECT_EQ(static_cast<TkvrNode*>(kvrLists::NodeCast<TCastNode<3>>(nodes[3].get())), nodes[3].get());
    EXPECT_EQ(kvrLists::NodeCast<TCastNode<3>>(static_cast<TkvrNode*>(nullptr)), nullptr);
}

// A node made to hold many children keeps its last child, where a plain node
// finds it from its first: for either, the last child is the one the links
// end at through appends, moves, removals and children leaving for another
// list, and a list of many is walked to its end at once.
TEST(kvrLists, AParentNodeKeepsItsLastChildAndAPlainNodeFindsIt) {
    struct TList {
        const char* Name;
        std::function<std::unique_ptr<TkvrNode>()> Make;
    };
    const TList lists[] = {
        {"plain", [] { return rtl::New<TkvrNode>(); }},
        {"parent", [] { return rtl::New<TkvrParentNode>(); }},
    };
    for (const TList& l : lists) {
        SCOPED_TRACE(l.Name);
        std::unique_ptr<TkvrNode> list = l.Make();
        std::unique_ptr<TkvrNode> other = l.Make();
        std::vector<std::unique_ptr<TkvrLinkNode>> held;
        std::vector<TkvrNode*> expected;
        for (int i = 0; i < 6; ++i) {
            held.push_back(rtl::New<TkvrLinkNode>());
            held.back()->SetNodes(list.get());
            expected.push_back(held.back().get());
            EXPECT_EQ(list->Last(), expected.back());
        }
        ExpectLinked(*list, expected);
        held[5]->MoveFirst();
        EXPECT_EQ(list->Last(), held[4].get());
        held[0]->MoveLast();
        EXPECT_EQ(list->Last(), held[0].get());
        held[2]->MoveAfter(held[0].get());
        EXPECT_EQ(list->Last(), held[2].get());
        held[2]->SetNodes(other.get());
        EXPECT_EQ(list->Last(), held[0].get());
        EXPECT_EQ(other->Last(), held[2].get());
        held[0]->SetNodes(nullptr);
        ExpectLinked(*list, {held[5].get(), held[1].get(), held[3].get(), held[4].get()});
        held[4]->MoveBefore(held[5].get());
        ExpectLinked(*list, {held[4].get(), held[5].get(), held[1].get(), held[3].get()});
        for (auto& node : held)
            node->SetNodes(nullptr);
        EXPECT_EQ(list->First(), nullptr);
        EXPECT_EQ(list->Last(), nullptr);
        EXPECT_EQ(other->Last(), nullptr);
    }
    // A parent of many appends each at its kept end.
    auto parent = rtl::New<TkvrParentNode>();
    std::vector<std::unique_ptr<TkvrLinkNode>> many;
    for (int i = 0; i < 20000; ++i) {
        many.push_back(rtl::New<TkvrLinkNode>());
        many.back()->SetNodes(parent.get());
    }
    EXPECT_EQ(parent->Last(), many.back().get());
    EXPECT_EQ(parent->First(), many.front().get());
    for (auto& node : many)
        node->SetNodes(nullptr);
}
