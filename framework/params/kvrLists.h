#pragma once

// The node tree under every report and grid object: each node knows the list
// it hangs in, its neighbours there, and the first and last of its own
// children. Lists count what is linked into them, move their nodes about and
// give array views of themselves.
//
// Ownership. A list of class TkvrNodes (and everything derived from it) owns
// the nodes that hang in it and frees them in Clear, in Remove and when it is
// destroyed. A plain TkvrNode or TkvrLinkNode never frees its children. So:
//
//   - a node for a list that owns its nodes is made in it with
//     kvrLists::NewIn<T>(list, ...) and handed out as a borrowed pointer, or made
//     on its own with rtl::New<T>() and handed over with list->Adopt(...);
//   - a node in no list, or in a list that does not own it, is made with
//     rtl::New<T>(list or nullptr, ...) and held by the caller's unique_ptr.
//
// Either way the node hangs in its list once it is built, before its Created()
// runs, so the virtual Attach and Link of the full classes take part. A node may
// move to another list through SetNodes, as long as that does not change who
// owns it (from one owning list to another, or between lists that own nothing).
//
// Counting. When a node is linked into a list the list's count rises by the
// node's Count, and falls by it when the node is unlinked; a plain node counts
// 1, a TkvrLinkNodes its stored count, and a TkvrRowNodes list counts one more
// for every row. Rows are linked while still empty and unlinked after their
// cells are gone, so a row list counts its rows and a row its cells.

#include "base/commons/kvClasses.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlTypes.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class TkvrNode;
class TkvrNodes;
class TkvrLinkNodes;
class TkvrRowNodes;

namespace kvrLists {

// The memory of the many small nodes one report run makes, its result rows
// and their cells: taken from the system in large blocks and handed out in
// the order the nodes are made, so that making a node costs no heap call and
// the rows and cells of one run lie side by side, as a walk over them meets
// them. A node made on a thread while a pool is in use there (TNodePoolScope)
// lives in that pool. Freeing it runs its destructor as ever; its memory
// goes back only with the whole pool, once the pool's owner has let it go and
// its last node is freed, on whatever thread. The pool's whole blocks are
// then kept, up to a limit, for the pools that follow (KeptPoolBytes), so
// that the next report writes into memory already mapped.
class TNodePool;

// The owner's hold on a pool (a report holds one for its rows): made empty,
// let go with the owner. Renew lets the present pool go and starts a new one,
// for the next run.
class TNodePoolOwner {
public:
    TNodePoolOwner();
    TNodePoolOwner(const TNodePoolOwner&) = delete;
    TNodePoolOwner& operator=(const TNodePoolOwner&) = delete;
    ~TNodePoolOwner();

    TNodePool* Pool() const { return FPool; }
    void Renew();

private:
    TNodePool* FPool;
};

// While it lives, the nodes made on this thread take their memory from Pool;
// from the heap when Pool is nullptr. Scopes nest.
class TNodePoolScope {
public:
    explicit TNodePoolScope(TNodePool* Pool);
    TNodePoolScope(const TNodePoolScope&) = delete;
    TNodePoolScope& operator=(const TNodePoolScope&) = delete;
    ~TNodePoolScope();

private:
    TNodePool* FOuter;
};

// While it lives, the values set on this thread into nodes of Pool may keep
// their bytes in Pool (PoolBytes, PoolIntern), though the nodes made meanwhile
// take their memory from wherever they would. Scopes nest.
class TPoolBytesScope {
public:
    explicit TPoolBytesScope(TNodePool* Pool);
    TPoolBytesScope(const TPoolBytesScope&) = delete;
    TPoolBytesScope& operator=(const TPoolBytesScope&) = delete;
    ~TPoolBytesScope();

private:
    TNodePool* FOuter;
};

// Size bytes (at an address that is a multiple of Align, at most 16) that
// live as long as the pool of Node, for a value of the node: a node's text
// kept there costs no heap call and no bytes of its own to free. nullptr when
// Node lies in no pool, or its pool is in use on this thread neither for its
// nodes nor for its values (TPoolBytesScope): the caller keeps the value on
// the heap then. The bytes are never given back before the pool goes.
void* PoolBytes(const TkvrNode* Node, size_t Size, size_t Align = 1);

// The pool's one copy of the Size bytes at Data (at most LargestInterned;
// aligned as any value of that size), made on first asking: the many nodes
// of a report that hold the same small value point at one copy. nullptr as
// for PoolBytes. Key, when given, names what the value is asked for (the
// design cell of a column's cells, whose binding is asked for again for
// every row): the copy last answered under that key is looked at first,
// found by the key alone where the bytes would be hashed.
constexpr size_t LargestInterned = 64;
const void* PoolIntern(const TkvrNode* Node, const void* Data, size_t Size, const void* Key = nullptr);
// The same for a text of a node (at most LargestInterned bytes), which is
// never written in place. The texts of one column (Column: the cells'
// design cell, or nullptr for none) are kept once apart from the others':
// nullptr besides when that column's texts have come mostly once each so
// far (a column of keys), where a copy of its own costs less, while the
// other columns' texts are still kept once.
const char* PoolInternText(const TkvrNode* Node, std::string_view Text, const void* Column = nullptr);

} // namespace kvrLists

class TkvrNode : public TkvInterfacedPersistent {
public:
    // The node will hang in ANodes once it is built (see the unit comment).
    explicit TkvrNode(TkvrNode* ANodes = nullptr);
    ~TkvrNode() override;
    std::string ClassName() const override { return "TkvrNode"; }

    // Links the node into the list it was made for, then runs Construct() and
    // Created().
    void AfterConstruction() override;

    // A node takes its memory from the pool in use on its thread, if any (see
    // kvrLists::TNodePool), else from the heap; either way it is freed by
    // delete.
    static void* operator new(std::size_t Size);
    static void operator delete(TkvrNode* Node, std::destroying_delete_t);
    // Gives back the memory of a node whose constructor raised.
    static void operator delete(void* Node, std::size_t Size);
    // The pool the node lives in; nullptr for a node of the heap (or one
    // that is not made by new).
    kvrLists::TNodePool* Pool() const;

    // The list the node hangs in; nullptr when detached.
    TkvrNode* Nodes() const { return NodesLink(); }
    // Unlinks the node from its list and appends it to Value (nothing when
    // Value is the current list). A move that would change who owns the node
    // raises EInvalidOperation.
    void SetNodes(TkvrNode* Value);

    // Neighbours in the list, and the first and last own children (none for
    // a leaf). The setters only store the reference; a leaf given a child
    // raises EInvalidOperation.
    TkvrNode* Next() const { return LinkPending() ? nullptr : NextLink(); }
    void SetNext(TkvrNode* Value) { SetNextLink(Value); }
    TkvrNode* Prior() const { return IsLeaf() ? LeafPrior() : ChildrenPrior(); }
    // A leaf keeps no link to its prior node (found from its list): nothing
    // is stored for one.
    void SetPrior(TkvrNode* Value) {
        if (!IsLeaf()) FSlot.Children.Prior = Value;
    }
    TkvrNode* First() const { return IsLeaf() ? nullptr : FSlot.Children.First; }
    void SetFirst(TkvrNode* Value);
    // A node made to hold many children (TkvrParentNode, every list that
    // owns its nodes) keeps its last child; any other node finds it from its
    // first.
    TkvrNode* Last() const { return IsLeaf() ? nullptr : LastLink(); }
    void SetLast(TkvrNode* Value);
    // Whether the node was made as one that never holds children (see TLeaf).
    bool IsLeaf() const { return (FNodesWord & LeafFlag) != 0; }

    TkvrNode* Head() const { return DoGetHead(); }
    Integer Count() const { return GetCount(); }
    Integer Index() const { return GetIndex(); }

    // Whether the nodes that hang in this one belong to it.
    virtual bool OwnsNodes() const { return false; }

    // Moves within the same list; a node of another list (or the node itself)
    // changes nothing. Counts do not change.
    void MoveAfter(TkvrNode* Node);
    void MoveBefore(TkvrNode* Node);
    // False, and nothing moves, when there is no prior (next) node.
    bool MoveUp();
    bool MoveDown();
    void MoveFirst();
    void MoveLast();

protected:
    // A node made with this tag is a leaf: it never holds children and keeps
    // no link to its prior node (it is found from the list: a leaf's list,
    // a row of cells, is short), and the 16 bytes where other nodes link
    // their prior node and first child hold values of its own classes, zero
    // at first: a pointer for the leaf's class (LeafPointer) and a word for
    // the value of the class below it (LeafWord); besides, 32 bits of its own
    // (LeafBits) lie in the top bits of its two links, which no address of
    // the program's memory has. The many cells of a report's rows are leaves.
    struct TLeaf {};
    TkvrNode(TkvrNode* ANodes, TLeaf);
    const void* LeafPointer() const { return FSlot.Leaf.Pointer; }
    void SetLeafPointer(const void* Value) { FSlot.Leaf.Pointer = Value; }
    uint32_t LeafBits() const {
        return static_cast<uint32_t>((FNodesWord >> AddressBits) << (64 - AddressBits) | FNextWord >> AddressBits);
    }
    void SetLeafBits(uint32_t Value) {
        FNodesWord = (FNodesWord & ~HighBits) | (uintptr_t(Value >> (64 - AddressBits)) << AddressBits);
        FNextWord = (FNextWord & ~HighBits) | (uintptr_t(Value & 0xFFFF) << AddressBits);
    }
    // The leaf's third word, as a value of type T (8 bytes at most, copied
    // as bytes).
    template <typename T> T LeafWord() const {
        static_assert(sizeof(T) <= sizeof(TLeafWord) && std::is_trivially_copyable_v<T>);
        T value;
        std::memcpy(&value, FSlot.Leaf.Word.Bytes, sizeof value);
        return value;
    }
    template <typename T> void SetLeafWord(const T& Value) {
        static_assert(sizeof(T) <= sizeof(TLeafWord) && std::is_trivially_copyable_v<T>);
        std::memcpy(FSlot.Leaf.Word.Bytes, &Value, sizeof Value);
    }

    // Two flags of the classes below (Index 0 or 1), kept in the low bits of
    // the node's next link, where a cell keeps no byte of flags of its own.
    bool ClassFlag(int Index) const { return (FNextWord & (ClassFlag0 << Index)) != 0; }
    void SetClassFlag(int Index, bool Value) { SetBits(FNextWord, ClassFlag0 << Index, Value); }

    // Builds the parts that need the whole object and its list (virtual
    // factories); runs between linking and Created(). Overrides call the
    // inherited one first.
    virtual void Construct() {}

    // Called on the list: appends Node and counts it in / takes it out and
    // counts it out. Node's own links are cleared by Detach, not here.
    virtual void Link(TkvrNode* Node);
    virtual void UnLink(TkvrNode* Node);
    // Asks the list to link (unlink) this node.
    virtual void Attach();
    virtual void Detach();
    // 0-based position in the list; -1 when detached.
    virtual Integer GetIndex() const;
    virtual Integer GetCount() const { return 1; }
    virtual TkvrNode* DoGetHead() const { return First(); }
    virtual void IncCount(Integer /*Value*/) {}
    virtual void DecCount(Integer /*Value*/) {}

    // What must happen before the node is freed by its owning list, while the
    // whole object still exists: leaving the list. A list first frees its own
    // children.
    virtual void BeforeDestruction();

private:
    friend class TkvrParentNode;
    friend class TkvrNodes;

    void ChangeNodes(TkvrNode* Value);
    // The prior node of a leaf, from the first of its list on.
    TkvrNode* LeafPrior() const;
    void TakeOutOfPlace();
    void PutAfter(TkvrNode* Node);
    void PutBefore(TkvrNode* Node);

    TkvrNode* ChildrenPrior() const { return FSlot.Children.Prior; }
    // The last child (see Last), of a node that is no leaf.
    inline TkvrNode* LastLink() const;
    inline void SetLastLink(TkvrNode* Value);
    // The last child kept becomes New where it was Old.
    void ReplaceLast(const TkvrNode* Old, TkvrNode* New);

    struct TLinks {
        TkvrNode* Prior;
        TkvrNode* First;
    };
    struct TLeafWord {
        alignas(8) unsigned char Bytes[8];
    };
    struct TLeafSlot {
        TLeafWord Word;
        const void* Pointer;
    };
    union TSlot {
        TLinks Children; // of a node that is no leaf: its prior node and its first child
        TLeafSlot Leaf;  // of a leaf
    };
    // The list the node hangs in and its next node there, each the address
    // of a node (a multiple of 8, below 2^48) with flags in its three low
    // bits and, for a leaf, half of its LeafBits in the 16 top bits: a node
    // keeps no byte of flags beside its words, so that the fields of the
    // classes below follow at once and the many cells of a report's rows
    // stay small.
    static constexpr uintptr_t FlagBits = 7;
    static constexpr int AddressBits = 48;
    static constexpr uintptr_t HighBits = ~((uintptr_t(1) << AddressBits) - 1);
    static constexpr uintptr_t AddressMask = ~HighBits & ~FlagBits;
    // The list's word.
    static constexpr uintptr_t LeafFlag = 1;         // made as a leaf (see TLeaf)
    static constexpr uintptr_t PooledFlag = 2;       // the memory of the node lies in a pool
    static constexpr uintptr_t MadeForOwnerFlag = 4; // made by kvrLists::NewIn, so the list may own it
    // In the top bit of a node that is no leaf: the node is a
    // TkvrParentNode, which keeps its last child.
    static constexpr uintptr_t KeepsLastFlag = uintptr_t(1) << 63;
    // The next node's word. Until the node is linked it holds the list named
    // at construction: a node not yet in a list has no neighbour, and the
    // many result rows and cells of a report stay a pointer smaller.
    static constexpr uintptr_t LinkPendingFlag = 1;
    static constexpr uintptr_t ClassFlag0 = 2; // and 4: ClassFlag
    static void SetBits(uintptr_t& Word, uintptr_t Bits, bool Value) { Word = Value ? Word | Bits : Word & ~Bits; }
    static uintptr_t LinkWord(const TkvrNode* Node, uintptr_t Word) {
        return reinterpret_cast<uintptr_t>(Node) | (Word & ~AddressMask);
    }
    TkvrNode* NodesLink() const { return reinterpret_cast<TkvrNode*>(FNodesWord & AddressMask); }
    void SetNodesLink(TkvrNode* Value) { FNodesWord = LinkWord(Value, FNodesWord); }
    TkvrNode* NextLink() const { return reinterpret_cast<TkvrNode*>(FNextWord & AddressMask); }
    void SetNextLink(TkvrNode* Value) { FNextWord = LinkWord(Value, FNextWord); }
    bool LinkPending() const { return (FNextWord & LinkPendingFlag) != 0; }
    bool Pooled() const { return (FNodesWord & PooledFlag) != 0; }
    bool IsMadeForOwner() const { return (FNodesWord & MadeForOwnerFlag) != 0; }
    bool KeepsLast() const { return !IsLeaf() && (FNodesWord & KeepsLastFlag) != 0; }

    uintptr_t FNodesWord = 0;
    uintptr_t FNextWord = 0;
    TSlot FSlot{};
};

// A node that keeps its last child, where another finds it from its first:
// the lists of many children derive from it.
class TkvrParentNode : public TkvrNode {
public:
    explicit TkvrParentNode(TkvrNode* ANodes = nullptr) : TkvrNode(ANodes) { SetBits(FNodesWord, KeepsLastFlag, true); }
    std::string ClassName() const override { return "TkvrParentNode"; }

private:
    friend class TkvrNode;
    // The last child (TkvrNode::Last).
    TkvrNode* FLast = nullptr;
};

// A node that owns and frees its children.
class TkvrNodes : public TkvrParentNode {
public:
    explicit TkvrNodes(TkvrNode* ANodes = nullptr) : TkvrParentNode(ANodes) {}
    ~TkvrNodes() override;
    std::string ClassName() const override { return "TkvrNodes"; }

    bool OwnsNodes() const override { return true; }

    // Frees every child, from First on, without letting them unlink themselves.
    virtual void Clear();
    // 0-based position of Node among the children; -1 when absent.
    Integer IndexOf(const TkvrNode* Node) const;

    // Appends a node that hangs nowhere and takes it over; answers it.
    template <std::derived_from<TkvrNode> T> T* Adopt(std::unique_ptr<T> Node) {
        T* node = Node.get();
        AdoptNode(std::move(Node));
        return node;
    }
    // Frees a child: its own children go first, then it leaves the list. A node
    // that is not a child raises EListError.
    void Remove(TkvrNode* Node);

    // For kvrLists::NewIn: lets a node just made for an owning list be linked
    // into it.
    static void MadeForOwner(TkvrNode& Node) { SetBits(Node.FNodesWord, MadeForOwnerFlag, true); }

protected:
    void BeforeDestruction() override;

private:
    void AdoptNode(std::unique_ptr<TkvrNode> Node);
};

inline TkvrNode* TkvrNode::LastLink() const {
    if (KeepsLast()) return static_cast<const TkvrParentNode*>(this)->FLast;
    TkvrNode* last = FSlot.Children.First;
    while (last != nullptr && last->NextLink() != nullptr)
        last = last->NextLink();
    return last;
}

inline void TkvrNode::SetLastLink(TkvrNode* Value) {
    if (KeepsLast()) static_cast<TkvrParentNode*>(this)->FLast = Value;
}

namespace kvrLists {

// Makes a node of class T in Owner (a list that owns its nodes, of the type T's
// constructor takes), which holds it; answers the borrowed node. The node is
// linked before its Created() runs.
template <std::derived_from<TkvrNode> T, typename Owner, typename... Args> T* NewIn(Owner* AOwner, Args&&... args) {
    static_assert(std::is_base_of_v<TkvrNodes, Owner>, "the owner must be a list that owns its nodes");
    if (AOwner == nullptr) throw EArgumentNilException("A node made for its owner needs the owner");
    auto node = std::make_unique<T>(AOwner, std::forward<Args>(args)...);
    TkvrNodes::MadeForOwner(*node);
    node->AfterConstruction();
    return node.release();
}

} // namespace kvrLists

class TkvrLinkNode : public TkvrNode {
public:
    explicit TkvrLinkNode(TkvrLinkNodes* ANodes = nullptr);
    std::string ClassName() const override { return "TkvrLinkNode"; }

    TkvrLinkNodes* Nodes() const;

protected:
    // A leaf (see TkvrNode::TLeaf).
    TkvrLinkNode(TkvrLinkNodes* ANodes, TLeaf);
};

// A node with a value that can be read and written in every type. The base
// implements none of them: each raises "Abstract Error".
class TkvrValueNode : public TkvrLinkNode {
public:
    using TkvrLinkNode::TkvrLinkNode;
    std::string ClassName() const override { return "TkvrValueNode"; }

    virtual bool GetAsBoolean() const;
    virtual Currency GetAsCurrency() const;
    virtual TDateTime GetAsDateTime() const;
    virtual double GetAsDouble() const;
    virtual Integer GetAsInteger() const;
    virtual std::string GetAsString() const;
    virtual Variant GetAsVariant() const;
    virtual Integer GetAsData() const;
    virtual void SetAsBoolean(bool Value);
    virtual void SetAsCurrency(Currency Value);
    virtual void SetAsDateTime(TDateTime Value);
    virtual void SetAsDouble(double Value);
    virtual void SetAsInteger(Integer Value);
    virtual void SetAsString(const std::string& Value);
    virtual void SetAsVariant(const Variant& Value);
    virtual void SetAsData(Integer Value);

    bool AsBoolean() const { return GetAsBoolean(); }
    Currency AsCurrency() const { return GetAsCurrency(); }
    TDateTime AsDateTime() const { return GetAsDateTime(); }
    double AsDouble() const { return GetAsDouble(); }
    Integer AsInteger() const { return GetAsInteger(); }
    std::string AsString() const { return GetAsString(); }
    Variant AsVariant() const { return GetAsVariant(); }
    Integer AsData() const { return GetAsData(); }
    Variant Value() const { return GetAsVariant(); }
    void SetValue(const Variant& Value) { SetAsVariant(Value); }
};

// A list that keeps its count: the sum of the counts of what was linked in.
class TkvrLinkNodes : public TkvrNodes {
public:
    explicit TkvrLinkNodes(TkvrNode* ANodes = nullptr) : TkvrNodes(ANodes) {}
    std::string ClassName() const override { return "TkvrLinkNodes"; }

    // The inherited Clear, then the count is 0.
    void Clear() override;
    // A new TkvrLinkNode child.
    TkvrLinkNode* Add();
    // The node that many steps from First; nullptr past the end.
    TkvrNode* GetByIndex(Integer Index) const;

protected:
    Integer GetCount() const override { return FCount; }
    void IncCount(Integer Value) override { FCount += Value; }
    void DecCount(Integer Value) override { FCount -= Value; }

private:
    Integer FCount = 0;
};

// A row: numbered with its position at the moment it was linked. The number
// stays when rows move or others go.
class TkvrRowNode : public TkvrLinkNodes {
public:
    explicit TkvrRowNode(TkvrRowNodes* ANodes = nullptr);
    std::string ClassName() const override { return "TkvrRowNode"; }

    Integer ID() const { return FID; }
    TkvrRowNodes* Nodes() const;
    TkvrRowNode* Next() const;
    TkvrRowNode* Prior() const;

protected:
    void Attach() override;

private:
    Integer FID = 0;
};

// A list of rows: counts one more for every row linked in.
class TkvrRowNodes : public TkvrLinkNodes {
public:
    explicit TkvrRowNodes(TkvrNode* ANodes = nullptr) : TkvrLinkNodes(ANodes) {}
    std::string ClassName() const override { return "TkvrRowNodes"; }

    // A new TkvrRowNode child.
    TkvrRowNode* Add();
    TkvrRowNode* First() const;
    TkvrRowNode* Last() const;

protected:
    void Link(TkvrNode* Node) override;
    void UnLink(TkvrNode* Node) override;
};

namespace kvrLists {

// An array view over a list, computed once it is made (rtl::New). It shows
// nothing here; descendants compute.
class TkvrIndex : public TObject {
public:
    explicit TkvrIndex(TkvrNode* ANodes) : FNodes(ANodes) {}
    std::string ClassName() const override { return "TkvrIndex"; }

    void Created() override { Compute(); }

    TkvrNode* Nodes() const { return FNodes; }
    virtual Integer Count() const { return 0; }
    virtual TkvrNode* Items(Integer /*Index*/) const { return nullptr; }

protected:
    virtual void Compute() {}

private:
    TkvrNode* FNodes;
};

// The number of report nodes made by this process so far. Two readings taken
// around a report run differ by the nodes made during the run.
Integer CurrentNodesCount();

// The bytes of whole blocks that freed pools left for the next pools to
// take (see TNodePool).
size_t KeptPoolBytes();

} // namespace kvrLists

// The nodes of a TkvrLinkNodes in an array, as they were when it was made;
// make a new index after the list changes.
class TkvrLinkNodesListIndex : public kvrLists::TkvrIndex {
public:
    explicit TkvrLinkNodesListIndex(TkvrLinkNodes* ANodes) : kvrLists::TkvrIndex(ANodes) {}
    std::string ClassName() const override { return "TkvrLinkNodesListIndex"; }

    // The list's count now.
    Integer Count() const override;
    // The node at Index in the array; nullptr outside it.
    TkvrNode* Items(Integer Index) const override;

protected:
    void Compute() override;

private:
    std::vector<TkvrNode*> FItems;
};
