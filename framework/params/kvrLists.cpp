#include "framework/params/kvrLists.h"
#include "framework/params/kvrListsCast.h"

#include <atomic>

namespace {

std::atomic<Integer> NodesMade{0};

[[noreturn]] void AbstractError() {
    throw Exception("Abstract Error");
}

} // namespace

// --- TkvrNode -------------------------------------------------------------------

TkvrNode::TkvrNode(TkvrNode* ANodes) : FCreateIn(ANodes) {
    NodesMade.fetch_add(1, std::memory_order_relaxed);
}

TkvrNode::~TkvrNode() {
    if (FNodes != nullptr) Detach();
}

void TkvrNode::AfterConstruction() {
    if (FCreateIn != nullptr) {
        // A list that owns its nodes frees them: a node held elsewhere must not hang there.
        if (FCreateIn->OwnsNodes() && !FMadeForOwner)
            throw EInvalidOperation("A node for a list that owns its nodes is made with kvrLists::NewIn or Adopt");
        ChangeNodes(FCreateIn);
    }
    Construct();
    TkvInterfacedPersistent::AfterConstruction();
}

void TkvrNode::SetNodes(TkvrNode* Value) {
    if (Value == FNodes) return;
    const bool fromOwner = FNodes != nullptr && FNodes->OwnsNodes();
    const bool toOwner = Value != nullptr && Value->OwnsNodes();
    if (fromOwner != toOwner)
        throw EInvalidOperation("A node cannot move between a list that owns it and one that does not");
    ChangeNodes(Value);
}

void TkvrNode::ChangeNodes(TkvrNode* Value) {
    if (Value == FNodes) return;
    if (FNodes != nullptr) Detach();
    FNodes = Value;
    if (FNodes != nullptr) Attach();
}

void TkvrNode::Attach() {
    FNodes->Link(this);
}

void TkvrNode::Detach() {
    FNodes->UnLink(this);
    FNodes = nullptr;
    FNext = nullptr;
    FPrior = nullptr;
}

void TkvrNode::Link(TkvrNode* Node) {
    Node->FPrior = FLast;
    Node->FNext = nullptr;
    if (FLast != nullptr)
        FLast->FNext = Node;
    else
        FFirst = Node;
    FLast = Node;
    IncCount(Node->GetCount());
}

void TkvrNode::UnLink(TkvrNode* Node) {
    if (Node == FFirst) {
        FFirst = Node->FNext;
        if (FFirst != nullptr) FFirst->FPrior = nullptr;
    }
    if (Node == FLast) {
        FLast = Node->FPrior;
        if (FLast != nullptr) FLast->FNext = nullptr;
    }
    if (Node->FPrior != nullptr) Node->FPrior->FNext = Node->FNext;
    if (Node->FNext != nullptr) Node->FNext->FPrior = Node->FPrior;
    DecCount(Node->GetCount());
}

Integer TkvrNode::GetIndex() const {
    if (FNodes == nullptr) return -1;
    Integer index = 0;
    for (const TkvrNode* node = FNodes->FFirst; node != nullptr; node = node->FNext, ++index)
        if (node == this) return index;
    return -1;
}

void TkvrNode::BeforeDestruction() {
    if (FNodes != nullptr) Detach();
}

void TkvrNode::TakeOutOfPlace() {
    if (FNodes->FFirst == this) FNodes->FFirst = FNext;
    if (FNodes->FLast == this) FNodes->FLast = FPrior;
    if (FPrior != nullptr) FPrior->FNext = FNext;
    if (FNext != nullptr) FNext->FPrior = FPrior;
    FPrior = nullptr;
    FNext = nullptr;
}

void TkvrNode::PutAfter(TkvrNode* Node) {
    FPrior = Node;
    FNext = Node->FNext;
    if (Node->FNext != nullptr) Node->FNext->FPrior = this;
    Node->FNext = this;
    if (FNodes->FLast == Node) FNodes->FLast = this;
}

void TkvrNode::PutBefore(TkvrNode* Node) {
    FNext = Node;
    FPrior = Node->FPrior;
    if (Node->FPrior != nullptr) Node->FPrior->FNext = this;
    Node->FPrior = this;
    if (FNodes->FFirst == Node) FNodes->FFirst = this;
}

void TkvrNode::MoveAfter(TkvrNode* Node) {
    if (Node == nullptr || Node == this || FNodes == nullptr || Node->FNodes != FNodes) return;
    TakeOutOfPlace();
    PutAfter(Node);
}

void TkvrNode::MoveBefore(TkvrNode* Node) {
    if (Node == nullptr || Node == this || FNodes == nullptr || Node->FNodes != FNodes) return;
    TakeOutOfPlace();
    PutBefore(Node);
}

bool TkvrNode::MoveUp() {
    if (FPrior == nullptr) return false;
    MoveBefore(FPrior);
    return true;
}

bool TkvrNode::MoveDown() {
    if (FNext == nullptr) return false;
    MoveAfter(FNext);
    return true;
}

void TkvrNode::MoveFirst() {
    if (FNodes != nullptr && FNodes->FFirst != this) MoveBefore(FNodes->FFirst);
}

void TkvrNode::MoveLast() {
    if (FNodes != nullptr && FNodes->FLast != this) MoveAfter(FNodes->FLast);
}

// --- TkvrNodes ------------------------------------------------------------------

TkvrNodes::~TkvrNodes() {
    TkvrNodes::Clear();
}

void TkvrNodes::Clear() {
    TkvrNode* node = First();
    SetFirst(nullptr);
    SetLast(nullptr);
    while (node != nullptr) {
        TkvrNode* next = node->FNext;
        node->FNodes = nullptr; // freed here: it must not unlink itself from this list
        std::unique_ptr<TkvrNode> freed(node);
        freed.reset();
        node = next;
    }
}

Integer TkvrNodes::IndexOf(const TkvrNode* Node) const {
    Integer index = 0;
    for (const TkvrNode* node = First(); node != nullptr; node = node->Next(), ++index)
        if (node == Node) return index;
    return -1;
}

void TkvrNodes::Remove(TkvrNode* Node) {
    if (Node == nullptr || Node->FNodes != this) throw EListError("The node is not in this list");
    std::unique_ptr<TkvrNode> freed(Node);
    freed->BeforeDestruction();
}

void TkvrNodes::AdoptNode(std::unique_ptr<TkvrNode> Node) {
    if (Node == nullptr) throw EArgumentNilException("No node to adopt");
    if (Node->FNodes != nullptr) throw EInvalidOperation("A node that hangs in a list cannot be adopted");
    Node->ChangeNodes(this);
    (void)Node.release(); // this list owns it now
}

void TkvrNodes::BeforeDestruction() {
    Clear();
    TkvrNode::BeforeDestruction();
}

// --- typed nodes ----------------------------------------------------------------

TkvrLinkNode::TkvrLinkNode(TkvrLinkNodes* ANodes) : TkvrNode(ANodes) {}

TkvrLinkNodes* TkvrLinkNode::Nodes() const {
    return kvrLists::NodeCast<TkvrLinkNodes>(TkvrNode::Nodes());
}

bool TkvrValueNode::GetAsBoolean() const {
    AbstractError();
}
Currency TkvrValueNode::GetAsCurrency() const {
    AbstractError();
}
TDateTime TkvrValueNode::GetAsDateTime() const {
    AbstractError();
}
double TkvrValueNode::GetAsDouble() const {
    AbstractError();
}
Integer TkvrValueNode::GetAsInteger() const {
    AbstractError();
}
std::string TkvrValueNode::GetAsString() const {
    AbstractError();
}
Variant TkvrValueNode::GetAsVariant() const {
    AbstractError();
}
Integer TkvrValueNode::GetAsData() const {
    AbstractError();
}
void TkvrValueNode::SetAsBoolean(bool) {
    AbstractError();
}
void TkvrValueNode::SetAsCurrency(Currency) {
    AbstractError();
}
void TkvrValueNode::SetAsDateTime(TDateTime) {
    AbstractError();
}
void TkvrValueNode::SetAsDouble(double) {
    AbstractError();
}
void TkvrValueNode::SetAsInteger(Integer) {
    AbstractError();
}
void TkvrValueNode::SetAsString(const std::string&) {
    AbstractError();
}
void TkvrValueNode::SetAsVariant(const Variant&) {
    AbstractError();
}
void TkvrValueNode::SetAsData(Integer) {
    AbstractError();
}

void TkvrLinkNodes::Clear() {
    TkvrNodes::Clear();
    FCount = 0;
}

TkvrLinkNode* TkvrLinkNodes::Add() {
    return kvrLists::NewIn<TkvrLinkNode>(this);
}

TkvrNode* TkvrLinkNodes::GetByIndex(Integer Index) const {
    if (Index < 0) return nullptr;
    TkvrNode* node = First();
    for (; node != nullptr && Index > 0; --Index)
        node = node->Next();
    return node;
}

TkvrRowNode::TkvrRowNode(TkvrRowNodes* ANodes) : TkvrLinkNodes(ANodes) {}

void TkvrRowNode::Attach() {
    TkvrLinkNodes::Attach();
    if (TkvrNode::Nodes() != nullptr) FID = TkvrNode::Nodes()->Count() - 1;
}

TkvrRowNodes* TkvrRowNode::Nodes() const {
    return kvrLists::NodeCast<TkvrRowNodes>(TkvrNode::Nodes());
}
TkvrRowNode* TkvrRowNode::Next() const {
    return kvrLists::NodeCast<TkvrRowNode>(TkvrNode::Next());
}
TkvrRowNode* TkvrRowNode::Prior() const {
    return kvrLists::NodeCast<TkvrRowNode>(TkvrNode::Prior());
}

TkvrRowNode* TkvrRowNodes::Add() {
    return kvrLists::NewIn<TkvrRowNode>(this);
}
TkvrRowNode* TkvrRowNodes::First() const {
    return kvrLists::NodeCast<TkvrRowNode>(TkvrNode::First());
}
TkvrRowNode* TkvrRowNodes::Last() const {
    return kvrLists::NodeCast<TkvrRowNode>(TkvrNode::Last());
}

void TkvrRowNodes::Link(TkvrNode* Node) {
    TkvrLinkNodes::Link(Node);
    IncCount(1);
}

void TkvrRowNodes::UnLink(TkvrNode* Node) {
    TkvrLinkNodes::UnLink(Node);
    DecCount(1);
}

// --- indexes --------------------------------------------------------------------

Integer kvrLists::CurrentNodesCount() {
    return NodesMade.load(std::memory_order_relaxed);
}

Integer TkvrLinkNodesListIndex::Count() const {
    return Nodes() != nullptr ? Nodes()->Count() : 0;
}

TkvrNode* TkvrLinkNodesListIndex::Items(Integer Index) const {
    if (Index < 0 || static_cast<size_t>(Index) >= FItems.size()) return nullptr;
    return FItems[static_cast<size_t>(Index)];
}

void TkvrLinkNodesListIndex::Compute() {
    const TkvrNode* list = Nodes();
    if (list == nullptr || list->Count() <= 0) return;
    FItems.assign(static_cast<size_t>(list->Count()), nullptr);
    TkvrNode* node = list->First();
    for (size_t i = 0; i < FItems.size() && node != nullptr; ++i, node = node->Next())
        FItems[i] = node;
}
