// The document tree, the builder the parser calls, and the reading functions.

#include "base/commons/kvDON.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <sys/stat.h>

namespace {

[[noreturn]] void AbstractError() {
    throw Exception("Abstract Error");
}

// A JSON number text read as a double, always with "." whatever the locale;
// 0 when the whole text is no number.
double ReadNumberText(std::string_view Text) {
    if (Text.size() > 1 && Text[0] == '+' && Text[1] != '-') Text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (error != std::errc() || end != Text.data() + Text.size()) return 0;
    return value;
}

// The ten-thousandths of a decimal text with a point and no exponent
// ("-12.3400", "99999999999999.9999"), when its places past the fourth are
// zeros and the amount lies within Currency. False for any other text, and
// for zero, whose sign a double keeps.
bool ReadExactAmount(std::string_view Text, Int64& Raw) {
    size_t i = 0;
    const bool negative = !Text.empty() && Text[0] == '-';
    if (negative) ++i;
    const auto digits = [&Text, &i] {
        const size_t first = i;
        while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9')
            ++i;
        return first;
    };
    const size_t wholeFirst = digits();
    const size_t wholeEnd = i;
    if (wholeEnd == wholeFirst || i == Text.size() || Text[i] != '.') return false;
    ++i;
    const size_t placesFirst = digits();
    if (i == placesFirst || i != Text.size()) return false;
    size_t placesEnd = i;
    while (placesEnd > placesFirst + 4 && Text[placesEnd - 1] == '0')
        --placesEnd;
    if (placesEnd - placesFirst > 4) return false;
    // The magnitude in ten-thousandths, up to 2^63 for a negative amount.
    const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    uint64_t magnitude = 0;
    const auto add = [&magnitude, limit](unsigned digit) {
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
        return true;
    };
    for (size_t k = wholeFirst; k < wholeEnd; ++k)
        if (!add(static_cast<unsigned>(Text[k] - '0'))) return false;
    for (size_t k = placesFirst; k < placesFirst + 4; ++k)
        if (!add(k < placesEnd ? static_cast<unsigned>(Text[k] - '0') : 0)) return false;
    if (magnitude == 0) return false;
    Raw = negative ? static_cast<Int64>(0 - magnitude) : static_cast<Int64>(magnitude);
    return true;
}

bool IsKind(const TDON_Value* Node, TDON_Value::TDON_Kind Kind) {
    return Node != nullptr && Node->DONKind() == Kind;
}

} // namespace

// --- where nodes live ------------------------------------------------------------------
//
// Nodes that a reader makes come from one arena per document: a few large
// blocks instead of a heap block per node, so that reading and freeing a big
// document cost little. A node knows whether it lives in an arena by a bit;
// which arena, the block that holds it tells. The arena counts its live nodes
// and goes when the last one does, so a node taken out of the tree
// (ReleaseValue) outlives the rest of the tree safely; its arena's memory
// stays until then.

namespace {

class NodeArena;

// The blocks of nodes of the arenas alive, by address: freeing a node finds
// its arena here. An arena adds each block it takes for nodes and removes them
// all when it goes, so no block found belongs to an arena that is gone.
class ArenaBlocks {
public:
    struct Block {
        uintptr_t Start;
        uintptr_t End;
        NodeArena* Arena;
    };

    void Add(const char* Start, size_t Size, NodeArena* Arena) {
        const std::unique_lock lock(FLock);
        const uintptr_t start = reinterpret_cast<uintptr_t>(Start);
        FBlocks.emplace(start, Block{start, start + Size, Arena});
    }
    void Remove(const char* Start) {
        const std::unique_lock lock(FLock);
        FBlocks.erase(reinterpret_cast<uintptr_t>(Start));
    }
    // The block holding the node, which lives in an arena.
    Block Find(const void* Node) {
        const std::shared_lock lock(FLock);
        auto block = FBlocks.upper_bound(reinterpret_cast<uintptr_t>(Node));
        return std::prev(block)->second;
    }

private:
    std::shared_mutex FLock;
    std::map<uintptr_t, Block> FBlocks;
};

// Never destroyed: nodes may still be freed while the program ends.
ArenaBlocks& Blocks() {
    static ArenaBlocks* const blocks = new ArenaBlocks;
    return *blocks;
}

// Full-size blocks of arenas that are gone, kept for the next reader: a big
// document then reads into memory the process holds already, not into new
// pages that the system has to clear first. At most MaxBlocks are kept (64 MB).
class BlockCache {
public:
    static constexpr size_t MaxBlocks = 256;

    std::unique_ptr<char[]> Take() {
        const std::lock_guard lock(FLock);
        if (FBlocks.empty()) return nullptr;
        std::unique_ptr<char[]> block = std::move(FBlocks.back());
        FBlocks.pop_back();
        return block;
    }
    // Keeps Block when there is room (else it stays with the caller).
    void Give(std::unique_ptr<char[]>& Block) {
        const std::lock_guard lock(FLock);
        if (FBlocks.size() < MaxBlocks) FBlocks.push_back(std::move(Block));
    }

private:
    std::mutex FLock;
    std::vector<std::unique_ptr<char[]>> FBlocks;
};

// Never destroyed, as the blocks.
BlockCache& Cache() {
    static BlockCache* const cache = new BlockCache;
    return *cache;
}

class NodeArena {
public:
    // FirstBlock: the size of the first block of nodes, twice the text to
    // read; its texts take about a tenth of that.
    explicit NodeArena(size_t FirstBlock)
        : FNodes(FirstBlock), FLists(FirstBlock / 8),
          FSharedTexts(SharedTextSlots(FirstBlock)) {}
    ~NodeArena() {
        for (Block& block : FBlocks) {
            if (block.Nodes) Blocks().Remove(block.Memory.get());
            if (block.Size == MaxBlock) Cache().Give(block.Memory);
        }
    }

    // A node's memory, aligned for any node.
    void* Allocate(size_t Size) {
        ++FAllocated;
        Align(FNodes);
        return Take(FNodes, Size);
    }
    // Bytes of a node's text, which lives as long as the node: among the
    // lists, where they follow one another in about the order the writer
    // reads them; at an even address, as a text needs.
    char* AllocateText(size_t Size) {
        FLists.Next += reinterpret_cast<uintptr_t>(FLists.Next) & 1;
        return Take(FLists, Size);
    }
    // A text of the arena equal to Text, placed earlier: nodes share the
    // bytes of their texts, which never change (a text set later goes to the
    // heap). Names and short values repeat from record to record; a text
    // seen lately is found, no other is looked for.
    const char* SharedText(std::string_view Text) const {
        if (FSharedTexts.empty() || Text.size() > MaxSharedLength) return nullptr;
        const SharedSlot& slot = FSharedTexts[TextSlot(Text)];
        if (slot.Length != Text.size() || std::memcmp(slot.Data, Text.data(), Text.size()) != 0) return nullptr;
        return slot.Data;
    }
    // Data (Length bytes) is placed in the arena for others equal to it.
    void ShareText(const char* Data, size_t Length) {
        if (FSharedTexts.empty() || Length > MaxSharedLength) return;
        FSharedTexts[TextSlot(std::string_view(Data, Length))] = {Data, Length};
    }
    // The pointers to a container's children, which live as long as the
    // container. They have a region of their own: the writer reads them in
    // about the order they are made, which the processor's prefetching follows.
    void* AllocateList(size_t Size) {
        Align(FLists);
        return Take(FLists, Size);
    }
    // None for documents of less than 32 KB, which repeat little.
    static size_t SharedTextSlots(size_t FirstBlock) {
        return FirstBlock < (64 << 10) ? 0 : std::min<size_t>(std::bit_floor(FirstBlock / 256), MaxSharedTexts);
    }
    // The slot of a shared text of 8 up to MaxSharedLength bytes.
    size_t TextSlot(std::string_view Text) const {
        uint64_t head, tail;
        std::memcpy(&head, Text.data(), 8);
        std::memcpy(&tail, Text.data() + Text.size() - 8, 8);
        uint64_t hash = (head * 0x9E3779B97F4A7C15ULL) ^ (tail * 0xC2B2AE3D27D4EB4FULL) ^ Text.size();
        hash ^= hash >> 29;
        return static_cast<size_t>(hash * 0x94D049BB133111EBULL >> 40) & (FSharedTexts.size() - 1);
    }
    // Whether the node lives in this arena; the latest blocks are looked at
    // first.
    bool Holds(const TDON_Value* Node) const {
        const char* node = reinterpret_cast<const char*>(Node);
        for (auto block = FBlocks.rbegin(); block != FBlocks.rend(); ++block)
            if (block->Nodes && node >= block->Memory.get() && node < block->Memory.get() + block->Size) return true;
        return false;
    }
    // The reader is done: from now on the live nodes alone hold the arena.
    void EndReading() {
        FReading = false;
        Drop(static_cast<int64_t>(FAllocated) - ReadingHold);
    }
    // The root of the tree the reader made: every node of the arena is in its
    // tree, and none holds anything outside the arena, until the tree changes.
    void SetRoot(const TDON_Value* Root) { FRoot = Root; }
    // A node of the arena changed after reading (a text or a list moved to
    // the heap, a node came in from elsewhere or went out): the tree must be
    // freed node by node from now on.
    void NodeChanged() { FChanged.store(true, std::memory_order_relaxed); }
    // Whether freeing Node is freeing every node of the arena, none of which
    // holds anything else: the arena can then go at once, unwalked.
    bool FreedWhole(const TDON_Value* Node) const {
        return Node == FRoot && !FReading && !FChanged.load(std::memory_order_relaxed);
    }
    // Frees the arena with its nodes, which are not destroyed one by one.
    void FreeWhole() { delete this; }
    void NodeFreed() { Drop(-1); }
    void NodesFreed(int64_t Count) { Drop(-Count); }

private:
    // While the reader allocates, the count holds this much more than the live
    // nodes, so that nodes freed meanwhile never bring it to zero.
    static constexpr int64_t ReadingHold = int64_t(1) << 62;
    // Blocks are no larger, so that the last one of each region, filled in
    // part, wastes little.
    static constexpr size_t MaxBlock = 256 << 10;
    // Texts up to this long are shared, among the last one of each slot.
    static constexpr size_t MaxSharedLength = 48;
    static constexpr size_t MaxSharedTexts = 4096;
    // Every node holds pointers and 64-bit numbers, none anything wider.
    static constexpr size_t NodeAlign = 8;

    // Memory handed out from the front of its present block.
    struct Region {
        explicit Region(size_t FirstBlock) : NextBlock(std::clamp<size_t>(FirstBlock, 1024, MaxBlock)) {}
        char* Next = nullptr;
        char* End = nullptr;
        size_t NextBlock;
    };

    static void Align(Region& In) { In.Next += (NodeAlign - reinterpret_cast<uintptr_t>(In.Next) % NodeAlign) % NodeAlign; }
    char* Take(Region& From, size_t Size) {
        if (From.Next > From.End || static_cast<size_t>(From.End - From.Next) < Size) NewBlock(From, Size);
        char* memory = From.Next;
        From.Next += Size;
        return memory;
    }
    void NewBlock(Region& For, size_t Size) {
        const size_t size = std::max(Size, For.NextBlock);
        std::unique_ptr<char[]> memory = size == MaxBlock ? Cache().Take() : nullptr;
        if (!memory) memory = std::make_unique_for_overwrite<char[]>(size);
        const bool nodes = &For == &FNodes;
        FBlocks.reserve(FBlocks.size() + 1);
        if (nodes) Blocks().Add(memory.get(), size, this);
        FBlocks.push_back({std::move(memory), size, nodes});
        For.Next = FBlocks.back().Memory.get();
        For.End = For.Next + size;
        For.NextBlock = std::min(For.NextBlock * 2, MaxBlock);
    }
    // The arena owns itself through its count: the last node to go (or the
    // reader, when it made none) frees it.
    void Drop(int64_t Change) {
        if (FLive.fetch_add(Change, std::memory_order_acq_rel) + Change == 0) delete this;
    }

    std::atomic<int64_t> FLive{ReadingHold};
    size_t FAllocated = 0;
    const TDON_Value* FRoot = nullptr;
    bool FReading = true;
    std::atomic<bool> FChanged{false};
    struct Block {
        std::unique_ptr<char[]> Memory;
        size_t Size;
        bool Nodes; // a block of the node region, known to Blocks()
    };
    Region FNodes;
    Region FLists;
    std::vector<Block> FBlocks;
    struct SharedSlot {
        const char* Data = nullptr;
        size_t Length = 0;
    };
    // Empty for small documents, which repeat little.
    std::vector<SharedSlot> FSharedTexts;
};

// The arena of the reader running on this thread, if any. The library is
// loaded with the program, so the cheap static TLS model serves.
thread_local NodeArena* ReadingArena __attribute__((tls_model("initial-exec"))) = nullptr;

// The nodes of one arena freed on this thread and not yet counted off: the
// arena stays while they are pending, since its count still holds them. The
// block last found for it spares looking up the next node of that block.
struct PendingFrees {
    NodeArena* Arena = nullptr;
    int64_t Count = 0;
    int Depth = 0; // frees running on this thread, one inside the other
    uintptr_t BlockStart = 0;
    uintptr_t BlockEnd = 0;
    void Flush() {
        if (Count != 0) Arena->NodesFreed(Count);
        Forget();
    }
    void Forget() {
        Arena = nullptr;
        Count = 0;
        BlockStart = BlockEnd = 0;
    }
    // Makes Arena the arena of Node, which lives in one.
    void Find(const TDON_Value* Node) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(Node);
        if (address >= BlockStart && address < BlockEnd) return;
        const ArenaBlocks::Block block = Blocks().Find(Node);
        if (block.Arena != Arena) {
            Flush();
            Arena = block.Arena;
        }
        BlockStart = block.Start;
        BlockEnd = block.End;
    }
};
thread_local PendingFrees Pending __attribute__((tls_model("initial-exec")));

// Room for Count children of the container Node in the arena of the reader
// running on this thread, when the container lives there; else nothing (the
// list then takes room on the heap).
template <class T> T** ReaderStorage(const TDON_Value* Node, Int64 Count) {
    NodeArena* arena = ReadingArena;
    if (arena == nullptr || !arena->Holds(Node)) return nullptr;
    return static_cast<T**>(arena->AllocateList(static_cast<size_t>(Count) * sizeof(T*)));
}

size_t Rounded(size_t Size) {
    return (Size + 7) & ~size_t(7);
}

} // namespace

// A node made while a reader runs on this thread takes its memory from the
// reader's arena; operator new and the constructor see the same arena.
TDON_Value::TDON_Value(TDON_Parent* AParent)
    : FWord(reinterpret_cast<uintptr_t>(AParent) | (ReadingArena != nullptr ? ArenaBit : 0)) {}

void* TDON_Value::operator new(std::size_t Size) {
    NodeArena* arena = ReadingArena;
    return arena ? arena->Allocate(Rounded(Size)) : ::operator new(Size);
}

// The reader that gave the memory (if any) still runs on this thread: a
// reading scope inside the constructor has ended by now.
void TDON_Value::operator delete(void* Node, std::size_t /*Size*/) {
    if (NodeArena* arena = ReadingArena)
        arena->NodeFreed();
    else
        ::operator delete(Node);
}

// Freeing a tree frees each of its nodes in turn: the arena's count is
// lowered once for the whole run of nodes of one arena, not once a node.
// The root of an unchanged tree that a reader made takes its arena with it,
// without a walk over its nodes.
void TDON_Value::operator delete(TDON_Value* Node, std::destroying_delete_t) {
    const bool inArena = Node->InArena();
    PendingFrees& pending = Pending;
    if (inArena) {
        pending.Find(Node);
        if (pending.Arena->FreedWhole(Node)) {
            NodeArena* arena = pending.Arena;
            pending.Forget(); // its nodes freed so far go with it
            arena->FreeWhole();
            return;
        }
    }
    ++pending.Depth;
    Node->~TDON_Value();
    --pending.Depth;
    if (!inArena) {
        ::operator delete(Node);
    } else {
        pending.Find(Node);
        ++pending.Count;
    }
    if (pending.Depth == 0) pending.Flush();
}

void TDON_Value::Changed() {
    if (!InArena()) return;
    NodeArena* reading = ReadingArena;
    if (reading != nullptr && reading->Holds(this)) {
        reading->NodeChanged();
        return;
    }
    Blocks().Find(this).Arena->NodeChanged();
}


// --- texts ----------------------------------------------------------------------------

const char* TDON_Text::Place(char* Block, std::string_view Text, bool OnHeap) {
    uint32_t tag = static_cast<uint32_t>(std::min<size_t>(Text.size(), LongLength));
    if (tag == LongLength) {
        const uint64_t length = Text.size();
        std::memcpy(Block, &length, sizeof length);
        Block += sizeof length;
    }
    if (OnHeap) tag |= HeapBit;
    std::memcpy(Block, &tag, sizeof tag);
    Block += sizeof tag;
    std::memcpy(Block, Text.data(), Text.size());
    Block[Text.size()] = '\0';
    return Block;
}

void TDON_Text::InitLong(std::string_view Text, bool InArena) {
    const size_t size = HeaderSize(Text.size()) + Text.size() + 1;
    if (InArena) {
        NodeArena* arena = ReadingArena;
        const char* data = arena->SharedText(Text);
        if (data == nullptr) {
            data = Place(arena->AllocateText(size), Text, false);
            arena->ShareText(data, Text.size());
        }
        FWord = reinterpret_cast<uintptr_t>(data);
    } else
        FWord = reinterpret_cast<uintptr_t>(Place(static_cast<char*>(::operator new(size)), Text, true));
}

void TDON_Text::Assign(std::string_view Text) {
    TDON_Text made;
    made.Init(Text, false);
    std::swap(FWord, made.FWord);
}

void TDON_Text::Free() {
    if (FWord != 0 && !IsInline() && (Tag() & HeapBit) != 0)
        ::operator delete(const_cast<char*>(Data()) - HeaderSize(Length()));
    FWord = 0;
}

// --- TDON_Value ------------------------------------------------------------------

Variant TDON_Value::GetValue() const {
    AbstractError();
}

void TDON_Value::SetValue(const Variant& /*Value*/) {
    AbstractError();
}

TDON_Value* TDON_Value::FindItem(std::string_view Name) const {
    return Name.empty() ? const_cast<TDON_Value*>(this) : nullptr;
}

TDON_Value* TDON_Value::GetItem(Integer Index) const {
    return Index == -1 ? const_cast<TDON_Value*>(this) : nullptr;
}

TDON_Value* TDON_Value::ByPath(const std::vector<std::string>& Path) const {
    auto* node = const_cast<TDON_Value*>(this);
    for (const std::string& name : Path) {
        node = node->FindItem(name);
        if (node == nullptr) return nullptr;
    }
    return node;
}

TDON_Value* TDON_Value::ByPath(const TStrings& Path) const {
    return ByPath(Path.ToStringArray());
}

TDON_Value* TDON_Value::ByPath(std::string_view Path, char Delimiter) const {
    TStringList names;
    names.SetDelimiter(Delimiter);
    names.SetStrictDelimiter(false);
    names.SetDelimitedText(Path);
    return ByPath(names);
}

TDON_Object* TDON_Value::AddObject(const std::string& Name) {
    if (DONKind() != dkObject) throw Exception("You can add object with name here");
    TDON_Pair* pair = static_cast<TDON_Object*>(this)->CreatePair(Name);
    auto object = rtl::New<TDON_Object>(pair);
    TDON_Object* made = object.get();
    pair->SetValueObject(std::move(object));
    return made;
}

TDON_Array* TDON_Value::AddArray(const std::string& Name) {
    if (DONKind() != dkObject) throw Exception("You cant add object here");
    TDON_Pair* pair = static_cast<TDON_Object*>(this)->CreatePair(Name);
    auto array = rtl::New<TDON_Array>(pair);
    TDON_Array* made = array.get();
    pair->SetValueObject(std::move(array));
    return made;
}

TDON_Object* TDON_Value::AddObject() {
    if (DONKind() == dkObject) return AddObject(std::string());
    if (DONKind() != dkArray) throw Exception("Can not add object here");
    auto* array = static_cast<TDON_Array*>(this);
    return static_cast<TDON_Object*>(array->Add(rtl::New<TDON_Object>(array)));
}

TDON_Array* TDON_Value::AddArray() {
    if (DONKind() == dkObject) return AddArray(std::string());
    if (DONKind() != dkArray) throw Exception("Can not add array here");
    auto* array = static_cast<TDON_Array*>(this);
    return static_cast<TDON_Array*>(array->Add(rtl::New<TDON_Array>(array)));
}

TDON_Value* TDON_Value::AddPair(const std::string& Name, const std::string& Value) {
    if (DONKind() != dkObject) throw Exception("Not an object");
    return static_cast<TDON_Object*>(this)->Add(Name, Value);
}

std::string TDON_Value::ToString() const {
    return kvFields::ReadAsString(this);
}

// --- strings and bare words -----------------------------------------------------------

TDON_CustomStringValue::TDON_CustomStringValue(TDON_Parent* AParent, std::string_view AText,
                                               TkvJsonStringType AStringType)
    : TDON_ScalarValue(AParent) {
    FValue.Init(AText, InArena());
    // Most strings have no type: nothing to keep aside.
    if (!AStringType.Name.empty() || !AStringType.Options.Empty()) SetStringType(std::move(AStringType));
}

TDON_CustomStringValue::TDON_CustomStringValue(TDON_Parent* AParent, std::string_view AText)
    : TDON_ScalarValue(AParent) {
    FValue.Init(AText, InArena());
}

const TkvJsonStringType& TDON_CustomStringValue::NoStringType() {
    static const TkvJsonStringType none;
    return none;
}

namespace {

// The string types of the strings that have one, by node. The entry of a node
// is made, changed and dropped by that node alone, and stays at its place in
// the map while the node lives.
class StringTypeTable {
public:
    void Set(const TDON_CustomStringValue* Node, TkvJsonStringType Type) {
        const std::lock_guard lock(FLock);
        FTypes.insert_or_assign(Node, std::move(Type));
    }
    const TkvJsonStringType& Get(const TDON_CustomStringValue* Node) {
        const std::lock_guard lock(FLock);
        return FTypes.at(Node);
    }
    void Drop(const TDON_CustomStringValue* Node) {
        const std::lock_guard lock(FLock);
        FTypes.erase(Node);
    }

private:
    std::mutex FLock;
    std::unordered_map<const TDON_CustomStringValue*, TkvJsonStringType> FTypes;
};

// Never destroyed: nodes may still be freed while the program ends.
StringTypeTable& StringTypes() {
    static StringTypeTable* const table = new StringTypeTable;
    return *table;
}

} // namespace

TDON_CustomStringValue::~TDON_CustomStringValue() {
    if (Flag(HasStringType)) StringTypes().Drop(this);
}

const TkvJsonStringType& TDON_CustomStringValue::HeldStringType() const {
    return StringTypes().Get(this);
}

void TDON_CustomStringValue::SetStringType(TkvJsonStringType AStringType) {
    Changed();
    if (AStringType == NoStringType()) {
        if (Flag(HasStringType)) StringTypes().Drop(this);
        SetFlag(HasStringType, false);
    } else {
        StringTypes().Set(this, std::move(AStringType));
        SetFlag(HasStringType, true);
    }
}

Integer TDON_CustomStringValue::GetAsInteger() const {
    Integer value = 0;
    return rtl::TryStrToInt(Value(), value) ? value : 0;
}

void TDON_CustomStringValue::SetAsInteger(Integer Value) {
    Changed();
    FValue.Assign(rtl::IntToStr(Value));
}

double TDON_CustomStringValue::GetAsDouble() const {
    double value = 0;
    return rtl::TryStrToFloat(Value(), value) ? value : 0;
}

void TDON_CustomStringValue::SetAsDouble(double Value) {
    Changed();
    FValue.Assign(rtl::FloatToStr(Value));
}

bool TDON_CustomStringValue::GetAsBoolean() const {
    return kvUtils::StrToBoolean(Value(), false);
}

void TDON_CustomStringValue::SetAsBoolean(bool Value) {
    Changed();
    FValue.Assign(Value ? "true" : "false");
}

Currency TDON_CustomStringValue::GetAsCurrency() const {
    Currency value;
    return rtl::TryStrToCurr(Value(), value, rtl::FormatSettings()) ? value : Currency();
}

void TDON_CustomStringValue::SetAsCurrency(Currency Value) {
    Changed();
    FValue.Assign(rtl::CurrToStr(Value, rtl::FormatSettings()));
}

TDateTime TDON_CustomStringValue::GetAsDateTime() const {
    TDateTime value;
    return rtl::TryStrToDateTime(Value(), value) ? value : TDateTime(0.0);
}

void TDON_CustomStringValue::SetAsDateTime(TDateTime Value) {
    Changed();
    FValue.Assign(rtl::DateTimeToStr(Value));
}

TDON_Comment::TDON_Comment(TDON_Parent* AParent, std::string_view AValue) : TDON_ScalarValue(AParent) {
    FValue.Init(AValue, InArena());
}

bool TDON_Identifier::GetIsNull() const {
    return rtl::SameText(Value(), "null");
}

// --- numbers and Booleans ---------------------------------------------------------------

double TDON_Number::AmountValue() const {
    // Below 2^53 both the ten-thousandths and 10^4 are exact doubles, so one
    // division gives the double nearest to the amount, as reading its text
    // does; beyond, the text is read.
    constexpr Int64 exactDoubles = Int64(1) << 53;
    if (FExact > -exactDoubles && FExact < exactDoubles) return static_cast<double>(FExact) / Currency::Scale;
    return ReadNumberText(rtl::CurrToStr(Currency::FromRaw(FExact)));
}

bool TDON_Number::SetExactText(std::string_view Text) {
    if (Text.size() > 1 && Text[0] == '+' && Text[1] != '-') Text.remove_prefix(1);
    Int64 exact = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), exact);
    if (error == std::errc() && end == Text.data() + Text.size() && !(exact == 0 && Text[0] == '-')) {
        SetExactInteger(exact);
        return true;
    }
    if (!ReadExactAmount(Text, exact)) return false;
    SetExactAmount(Currency::FromRaw(exact));
    return true;
}

void TDON_Number::SetValue(const Variant& Value) {
    if (const auto* amount = std::get_if<Currency>(&Value.Value()))
        SetExactAmount(*amount);
    else
        Store(Value.AsDouble());
}

std::string TDON_Number::GetAsString() const {
    if (HasExactInteger()) return std::to_string(FExact);
    if (HasExactAmount()) return rtl::CurrToStr(ExactAmount());
    return kvDON::NumberToText(FValue, false);
}

void TDON_Number::SetAsString(const std::string& Value) {
    if (!SetExactText(Value)) Store(ReadNumberText(Value));
}

Int64 TDON_Number::GetAsInt64() const {
    if (HasExactInteger()) return FExact;
    if (HasExactAmount()) return ExactAmount().Round();
    return TDON_ScalarValue::GetAsInt64();
}

Integer TDON_Number::GetAsInteger() const {
    // The low 32 bits of the 64-bit whole number, as the old code kept them.
    if (HasExactAmount()) return static_cast<Integer>(ExactAmount().Trunc());
    const double whole = std::trunc(Value());
    if (!std::isfinite(whole) || std::fabs(whole) >= 9.2233720368547758e18)
        throw EInvalidOp("Invalid floating point operation");
    return static_cast<Integer>(static_cast<Int64>(whole));
}

Currency TDON_Number::GetAsCurrency() const {
    return HasExactAmount() ? ExactAmount() : Currency::FromDouble(Value());
}

void TDON_Boolean::SetAsString(const std::string& Value) {
    if (rtl::SameText(Value, "true")) {
        SetValueFlag(true);
        return;
    }
    double number = 0;
    SetValueFlag(rtl::TryStrToFloat(Value, number, rtl::InvariantFormatSettings()) && number != 0);
}

// --- containers and pairs ------------------------------------------------------------

Variant TDON_Parent::GetValue() const {
    return Variant(GetAsString());
}

void TDON_Parent::SetValue(const Variant& /*Value*/) {
    throw EInvalidOperation("Value can not be set to:" + ClassName());
}

std::string TDON_Parent::GetAsString() const {
    return kvDON::JsonSaveString(this, {});
}

void TDON_Parent::SetAsString(const std::string& /*Value*/) {
    throw EInvalidOperation("Value can not be set to:" + ClassName());
}

TDON_Array::TDON_Array(TDON_Parent* AParent) : TDON_Parent(AParent) {}

TDON_Array::~TDON_Array() = default;

void TDON_Array::SetCapacity(Int64 Capacity) {
    if (Capacity <= Count()) return;
    Changed();
    FItems.Reserve(static_cast<size_t>(Capacity),
                   FItems.Count() == 0 ? ReaderStorage<TDON_Value>(this, Capacity) : nullptr);
}

TDON_Value* TDON_Array::Add(std::unique_ptr<TDON_Value> Value) {
    Changed();
    TDON_Value* value = Value.get();
    FItems.Add(std::move(Value));
    return value;
}

TDON_String* TDON_Array::Add(const std::string& Value) {
    return static_cast<TDON_String*>(Add(rtl::New<TDON_String>(this, Value)));
}

void TDON_Array::Add(std::initializer_list<Variant> Values) {
    for (const Variant& value : Values) {
        const auto& held = value.Value();
        if (const auto* flag = std::get_if<bool>(&held))
            Add(rtl::New<TDON_Boolean>(this, *flag));
        else if (const auto* integer = std::get_if<int32_t>(&held))
            Add(rtl::New<TDON_Number>(this, *integer));
        else if (const auto* wide = std::get_if<int64_t>(&held))
            Add(rtl::New<TDON_Number>(this, static_cast<double>(*wide)));
        else if (const auto* number = std::get_if<double>(&held))
            Add(rtl::New<TDON_Number>(this, *number));
        else if (const auto* text = std::get_if<std::string>(&held))
            Add(rtl::New<TDON_String>(this, *text));
    }
}

void TDON_Array::Add(const std::vector<Variant>& Values) {
    for (const Variant& value : Values)
        Add({value});
}

Integer TDON_Array::Find(std::string_view AName) const {
    for (Int64 i = 0; i < Count(); ++i) {
        const TDON_Value* item = Item(i);
        if (IsKind(item, dkArray) || IsKind(item, dkObject) || IsKind(item, dkPair)) continue;
        if (rtl::SameText(item->ToString(), AName)) return static_cast<Integer>(i);
    }
    return -1;
}

TDON_Value* TDON_Array::FindItem(std::string_view /*Name*/) const {
    return nullptr;
}

TDON_Value* TDON_Array::GetItem(Integer Index) const {
    return FItems.Peek(Index);
}

std::unique_ptr<TDON_Value> TDON_Array::ReleaseValue(const TDON_Value* Child) {
    Changed();
    return FItems.Extract(Child);
}

TDON_Pair::TDON_Pair(TDON_Parent* AParent, std::string_view AName) : TDON_Parent(AParent) {
    FName.Init(AName, InArena());
}

TDON_Pair::~TDON_Pair() = default;

void TDON_Pair::SetValueObject(std::unique_ptr<TDON_Value>&& Value) {
    Changed();
    if (!Value) {
        FValue.reset();
        return;
    }
    if (Value.get() == FValue.get()) return;
    CheckNewValue(Value.get());
    Value->SetParent(this);
    FValue = std::move(Value);
}

void TDON_Pair::CheckNewValue(const TDON_Value* Value) const {
    if (Value != nullptr && Value->Parent() != nullptr && Value->Parent() != this)
        throw Exception("Value have parent we can`t move it to another parent");
}

std::unique_ptr<TDON_Value> TDON_Pair::ReleaseValue() {
    Changed();
    if (FValue) FValue->SetParent(nullptr);
    return std::move(FValue);
}

TDON_Value* TDON_Pair::FindItem(std::string_view Name) const {
    return FValue ? FValue->FindItem(Name) : nullptr;
}

TDON_Object::TDON_Object(TDON_Parent* AParent) : TDON_Parent(AParent) {}

TDON_Object::~TDON_Object() = default;

void TDON_Object::SetCapacity(Int64 Capacity) {
    if (Capacity <= Count()) return;
    Changed();
    FPairs.Reserve(static_cast<size_t>(Capacity),
                   FPairs.Count() == 0 ? ReaderStorage<TDON_Pair>(this, Capacity) : nullptr);
}

TDON_Pair* TDON_Object::CreatePair(const std::string& PairName, std::unique_ptr<TDON_Value> AValue) {
    auto pair = rtl::New<TDON_Pair>(this, PairName);
    if (AValue) pair->SetValueObject(std::move(AValue));
    return Add(std::move(pair));
}

void TDON_Object::AcquirePair(std::string_view AName, TObject*& AObject) {
    AObject = CreatePair(std::string(AName));
}

TDON_Pair* TDON_Object::Add(std::unique_ptr<TDON_Pair> Value) {
    Changed();
    TDON_Pair* pair = Value.get();
    FPairs.Add(std::move(Value));
    return pair;
}

TDON_String* TDON_Object::Add(const std::string& Name, const std::string& Value) {
    return static_cast<TDON_String*>(CreatePair(Name, rtl::New<TDON_String>(nullptr, Value))->Value());
}

TDON_Number* TDON_Object::Add(const std::string& Name, Integer Value) {
    return static_cast<TDON_Number*>(CreatePair(Name, rtl::New<TDON_Number>(nullptr, Value))->Value());
}

TDON_Number* TDON_Object::Add(const std::string& Name, Int64 Value) {
    auto* number = static_cast<TDON_Number*>(CreatePair(Name, rtl::New<TDON_Number>(nullptr, 0.0))->Value());
    // Kept exact: a double holds integers exactly only up to 2^53, and ids go past it.
    number->SetExactInteger(Value);
    return number;
}

TDON_Boolean* TDON_Object::Add(const std::string& Name, bool Value) {
    return static_cast<TDON_Boolean*>(CreatePair(Name, rtl::New<TDON_Boolean>(nullptr, Value))->Value());
}

TDON_Value* TDON_Object::Add(const std::string& Name, std::unique_ptr<TDON_Value> Value) {
    return CreatePair(Name, std::move(Value))->Value();
}

TDON_Pair* TDON_Object::SetPair(const std::string& AName, const std::string& AValue) {
    if (TDON_Pair* pair = FindPair(AName)) {
        kvFields::WriteAsString(pair->Value(), AValue);
        return pair;
    }
    return CreatePair(AName, rtl::New<TDON_String>(nullptr, AValue));
}

TDON_Pair* TDON_Object::SetPair(const std::string& AName, Integer AValue) {
    if (TDON_Pair* pair = FindPair(AName)) {
        kvFields::WriteAsInteger(pair->Value(), AValue);
        return pair;
    }
    return CreatePair(AName, rtl::New<TDON_Number>(nullptr, AValue));
}

TDON_Pair* TDON_Object::SetPair(const std::string& AName, Int64 AValue) {
    // A number keeps the integer exactly: a double holds integers exactly only up to 2^53.
    TDON_Pair* pair = FindPair(AName);
    if (pair == nullptr) pair = CreatePair(AName, rtl::New<TDON_Number>(nullptr, 0.0));
    if (auto* number = dynamic_cast<TDON_Number*>(pair->Value()))
        number->SetExactInteger(AValue);
    else
        kvFields::WriteAsInt64(pair->Value(), AValue);
    return pair;
}

TDON_Pair* TDON_Object::SetPair(const std::string& AName, TDateTime AValue) {
    if (TDON_Pair* pair = FindPair(AName)) {
        kvFields::WriteAsDateTime(pair->Value(), AValue);
        return pair;
    }
    return CreatePair(AName, rtl::New<TDON_Number>(nullptr, AValue.Value));
}

TDON_Pair* TDON_Object::SetPair(const std::string& AName, bool AValue) {
    if (TDON_Pair* pair = FindPair(AName)) {
        kvFields::WriteAsBoolean(pair->Value(), AValue);
        return pair;
    }
    return CreatePair(AName, rtl::New<TDON_Boolean>(nullptr, AValue));
}

TDON_Pair* TDON_Object::SetPair(const std::string& AName, std::unique_ptr<TDON_Value> AValue) {
    if (TDON_Pair* pair = FindPair(AName)) {
        pair->SetValueObject(std::move(AValue));
        return pair;
    }
    return CreatePair(AName, std::move(AValue));
}

TDON_Pair* TDON_Object::FindPair(std::string_view Name) const {
    for (TDON_Pair* pair : FPairs)
        if (rtl::SameText(pair->Name(), Name)) return pair;
    return nullptr;
}

TDON_Pair* TDON_Object::FindByValue(const TDON_Value* Value) const {
    for (TDON_Pair* pair : FPairs)
        if (pair->Value() == Value) return pair;
    return nullptr;
}

TDON_Pair* TDON_Object::FindByValue(std::string_view Value) const {
    for (TDON_Pair* pair : FPairs)
        if (rtl::SameText(kvFields::ReadAsString(pair->Value()), Value)) return pair;
    return nullptr;
}

std::string TDON_Object::FindNameByValue(std::string_view Value) const {
    const TDON_Pair* pair = FindByValue(Value);
    return pair ? std::string(pair->Name()) : std::string();
}

std::unique_ptr<TDON_Pair> TDON_Object::ReleaseValue(std::string_view Child) {
    Changed();
    const TDON_Pair* pair = FindPair(Child);
    return pair ? FPairs.Extract(pair) : nullptr;
}

std::unique_ptr<TDON_Pair> TDON_Object::ReleaseValue(const TDON_Value* Child) {
    Changed();
    const TDON_Pair* pair = FindByValue(Child);
    return pair ? FPairs.Extract(pair) : nullptr;
}

TDON_Value* TDON_Object::FindItem(std::string_view Name) const {
    const TDON_Pair* pair = FindPair(Name);
    return pair ? pair->Value() : nullptr;
}

TDON_Value* TDON_Object::GetItem(Integer Index) const {
    return FPairs.Items(Index)->Value();
}

// What the plain reader does to the nodes it makes, below the public
// operations: the nodes are new and the arena's own, so nothing changes that
// freeing the tree with its arena would miss.
class TDON_ReaderAccess {
public:
    static void SetValue(TDON_Pair& Pair, std::unique_ptr<TDON_Value> Value) {
        Value->SetParent(&Pair);
        Pair.FValue = std::move(Value);
    }
    template <class Item>
    static void Fill(TDON_NodeList<Item>& List, std::vector<std::unique_ptr<Item>>& Stack, size_t First) {
        const size_t count = Stack.size() - First;
        // The container is the reader's, so its list goes in the reader's arena.
        List.Reserve(count, static_cast<Item**>(ReadingArena->AllocateList(count * sizeof(Item*))));
        for (size_t i = First; i < Stack.size(); ++i)
            List.Add(std::move(Stack[i]));
        Stack.resize(First);
    }
    static void Fill(TDON_Array& Into, std::vector<std::unique_ptr<TDON_Value>>& Stack, size_t First) {
        Fill(Into.FItems, Stack, First);
    }
    static void Fill(TDON_Object& Into, std::vector<std::unique_ptr<TDON_Pair>>& Stack, size_t First) {
        Fill(Into.FPairs, Stack, First);
    }
};

// --- building from the parser --------------------------------------------------------------

namespace {

// A number text as the parser passes it. Unless Checked (the readers here,
// whose parser has checked it), the text is checked first and a fault raises
// (a caller of the callback with a parser of its own).
std::unique_ptr<TDON_Number> NewNumber(std::string_view Text, bool Checked) {
    if (!Checked)
        if (const std::string fault = kvJSON::NumberTextFault(Text); !fault.empty()) throw EConvertError(fault);
    const bool hex = Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X');
    auto number = rtl::New<TDON_Number>(nullptr, 0.0, hex);
    if (hex) {
        // Sixteen digits fill the 64 bits: their top bit is the sign.
        uint64_t bits = 0;
        std::from_chars(Text.data() + 2, Text.data() + Text.size(), bits, 16);
        number->SetExactInteger(static_cast<Int64>(bits));
        return number;
    }
    if (!number->SetExactText(Text)) number->SetValueNumber(ReadNumberText(Text));
    return number;
}

std::unique_ptr<TDON_Value> NewValue(std::string_view Value, TkvJsonType ValueType,
                                     const TkvJsonStringType& StringType, bool Checked) {
    switch (ValueType) {
    case aqString:
        return rtl::New<TDON_String>(nullptr, Value, StringType);
    case aqIdentifier:
        if (rtl::SameText(Value, "true")) return rtl::New<TDON_Boolean>(nullptr, true);
        if (rtl::SameText(Value, "false")) return rtl::New<TDON_Boolean>(nullptr, false);
        return rtl::New<TDON_Identifier>(nullptr, Value);
    case aqNumber:
        return NewNumber(Value, Checked);
    case aqBoolean:
        return rtl::New<TDON_Boolean>(nullptr, rtl::SameText(Value, "true") || ReadNumberText(Value) != 0);
    case aqArray:
        return rtl::New<TDON_Array>(nullptr);
    case aqObject:
        return rtl::New<TDON_Object>(nullptr);
    case aqComment:
    case aqPair:
        break;
    }
    return nullptr;
}

} // namespace

namespace kvDON {

namespace {

// Builds a value under Parent, the node AParentObject is (nullptr when it is
// none or not a node of the tree).
void AcquireUnder(TObject*& AObject, TDON_Value* Parent, const TObject* AParentObject, std::string_view Value,
                  TkvJsonType ValueType, const TkvJsonStringType& StringType, bool Checked) {
    if (ValueType == aqPair) {
        if (!IsKind(Parent, TDON_Value::dkObject)) throw EInvalidCast("Invalid class typecast");
        static_cast<TDON_Object*>(Parent)->AcquirePair(Value, AObject);
        return;
    }
    AObject = nullptr;
    if (AParentObject == nullptr) throw Exception("Can not set value to nil object");
    if (IsKind(Parent, TDON_Value::dkArray)) {
        std::unique_ptr<TDON_Value> value = NewValue(Value, ValueType, StringType, Checked);
        if (value) AObject = static_cast<TDON_Array*>(Parent)->Add(std::move(value));
        return;
    }
    if (!IsKind(Parent, TDON_Value::dkPair)) throw Exception("Value can not be set to:" + AParentObject->ClassName());
    auto* pair = static_cast<TDON_Pair*>(Parent);
    if (pair->Value() != nullptr) throw Exception("Value is already set and it is not array: " + pair->ClassName());
    std::unique_ptr<TDON_Value> value = NewValue(Value, ValueType, StringType, Checked);
    AObject = value.get();
    pair->SetValueObject(std::move(value));
}

// The callback of the readers here: every parent the parser hands it is the
// holder they passed or a node this callback made, so no cast needs checking.
void AcquireIntoTree(TObject*& AObject, TObject* AParentObject, std::string_view Value, TkvJsonType ValueType,
                     const TkvJsonStringType& StringType) {
    AcquireUnder(AObject, static_cast<TDON_Value*>(AParentObject), AParentObject, Value, ValueType, StringType, true);
}

} // namespace

void JsonParseAcquireCallback(TObject*& AObject, TObject* AParentObject, std::string_view Value, TkvJsonType ValueType,
                              const TkvJsonStringType& StringType) {
    AcquireUnder(AObject, dynamic_cast<TDON_Value*>(AParentObject), AParentObject, Value, ValueType, StringType,
                 false);
}

namespace {

// Nodes made on this thread while it lives come from a new arena, sized
// after the text to read (0 when unknown).
class ReadingScope {
public:
    explicit ReadingScope(size_t TextSize) : FOuter(ReadingArena), FArena(new NodeArena(TextSize * 2)) {
        ReadingArena = FArena;
    }
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;
    ~ReadingScope() {
        ReadingArena = FOuter;
        FArena->EndReading();
    }

private:
    NodeArena* FOuter;
    NodeArena* FArena;
};

// A parser that builds under APair, refusing text nested deeper than the tree
// can take.
void InitBuilder(TkvJSONParser& Parser, TDON_Pair* APair, TJSONParseOptions Options) {
    Parser.Init(APair, AcquireIntoTree, Options);
    Parser.MaxDepth = MaxNesting;
}

std::string_view WithoutBOM(std::string_view Text) {
    if (Text.starts_with("\xEF\xBB\xBF")) Text.remove_prefix(3);
    return Text;
}

std::string ReadWholeFile(const std::string& FileName) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
    std::string text(static_cast<size_t>(file.Size()), '\0');
    if (!text.empty()) file.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    return text;
}

} // namespace

// --- the plain reader ----------------------------------------------------------------------
//
// Most texts are plain JSON: double-quoted strings with the standard escapes,
// decimal numbers, true, false, null and other bare words as values, no
// comments and no errors. The plain reader reads a whole text of that form
// straight into nodes, without the parser's byte-by-byte state and its
// callback per token. Anything else (another quote, a comment, a bare-word
// name, a trailing comma, an escape it does not know, a control byte or
// ill-formed UTF-8 in a string, a number that is not plain or not within a
// double, deep nesting, any error) makes it give up, and the general reader
// reads the text again from its start: results, error texts and positions
// are always those of the general reader.

namespace {

class PlainReader {
public:
    explicit PlainReader(std::string_view Text) : FNext(Text.data()), FEnd(Text.data() + Text.size()) {}

    // The root, or nothing when the text is not plain.
    std::unique_ptr<TDON_Value> Read() {
        try {
            SkipBlanks();
            std::unique_ptr<TDON_Value> root = ReadValue(0);
            SkipBlanks();
            if (FNext != FEnd) return nullptr;
            return root;
        } catch (const NotPlain&) {
            return nullptr;
        }
    }

private:
    struct NotPlain {};
    // Deeper texts go to the general reader, which holds the nesting limit.
    static constexpr int MaxDepth = 500;

    [[noreturn]] static void GiveUp() { throw NotPlain{}; }

    static bool IsDigit(char C) { return C >= '0' && C <= '9'; }
    static bool IsWordByte(char C) {
        return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_' || IsDigit(C);
    }
    // A byte that would carry a number text on in the general reader.
    static bool IsNumberByte(char C) {
        return IsDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F') || C == '.' || C == '-' || C == '+' ||
               C == 'h' || C == 'H' || C == 'x' || C == 'X';
    }

    char Peek() const {
        if (FNext == FEnd) GiveUp();
        return *FNext;
    }

    void SkipBlanks() {
        while (FNext != FEnd) {
            const char c = *FNext;
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\b') return;
            ++FNext;
        }
    }

    std::unique_ptr<TDON_Value> ReadValue(int Depth) {
        const char c = Peek();
        if (c == '"') {
            ++FNext;
            return rtl::New<TDON_String>(nullptr, ReadStringText());
        }
        if (c == '{') return ReadObject(Depth + 1);
        if (c == '[') return ReadArray(Depth + 1);
        if (c == '-' || IsDigit(c)) return ReadNumber();
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') return ReadWord();
        GiveUp();
    }

    // The items wait on one stack shared by all levels, so that each list is
    // made once at its final size.
    std::unique_ptr<TDON_Value> ReadArray(int Depth) {
        if (Depth > MaxDepth) GiveUp();
        ++FNext;
        auto array = rtl::New<TDON_Array>(nullptr);
        if (Closes(']')) return array;
        const size_t first = FItems.size();
        do
            FItems.push_back(ReadValue(Depth));
        while (NextItem(']'));
        MoveItems(*array, FItems, first);
        return array;
    }

    std::unique_ptr<TDON_Value> ReadObject(int Depth) {
        if (Depth > MaxDepth) GiveUp();
        ++FNext;
        auto object = rtl::New<TDON_Object>(nullptr);
        if (Closes('}')) return object;
        const size_t first = FPairs.size();
        do {
            Expect('"');
            auto pair = rtl::New<TDON_Pair>(object.get(), ReadStringText());
            SkipBlanks();
            Expect(':');
            SkipBlanks();
            TDON_ReaderAccess::SetValue(*pair, ReadValue(Depth));
            FPairs.push_back(std::move(pair));
        } while (NextItem('}'));
        MoveItems(*object, FPairs, first);
        return object;
    }

    void Expect(char C) {
        if (Peek() != C) GiveUp();
        ++FNext;
    }
    // Right after the opening bracket: whether the container is empty (its
    // closing bracket is read then).
    bool Closes(char Closer) {
        SkipBlanks();
        if (Peek() != Closer) return false;
        ++FNext;
        return true;
    }
    // After an item: whether another follows (the comma is read) or the
    // closing bracket ends the container (it is read).
    bool NextItem(char Closer) {
        SkipBlanks();
        const char c = Peek();
        ++FNext;
        if (c == Closer) return false;
        if (c != ',') GiveUp();
        SkipBlanks();
        return true;
    }
    // Moves the items from First on off the stack into the container.
    template <class Container, class Item>
    static void MoveItems(Container& Into, std::vector<std::unique_ptr<Item>>& Stack, size_t First) {
        TDON_ReaderAccess::Fill(Into, Stack, First);
    }

    // The text of a string whose opening quote is read; the closing quote is
    // read too. Valid until the next string.
    std::string_view ReadStringText() {
        const char* run = FNext;
        bool escaped = false;
        for (;;) {
            SkipPlainBytes(run);
            const char c = Peek();
            if (c == '"') break;
            if (c != '\\') GiveUp(); // a control byte
            if (!escaped) FText.clear();
            escaped = true;
            FText.append(run, FNext);
            ++FNext;
            ReadEscape();
            run = FNext;
        }
        const std::string_view tail(run, static_cast<size_t>(FNext - run));
        ++FNext;
        if (!escaped) return tail;
        FText.append(tail);
        return FText;
    }

    // Moves past the bytes a string keeps as they are, eight at a time where
    // it can, and checks that those from Run on are well-formed UTF-8.
    void SkipPlainBytes(const char* Run) {
        constexpr uint64_t ones = 0x0101010101010101ULL;
        constexpr uint64_t highs = 0x8080808080808080ULL;
        constexpr uint64_t quotes = ones * '"';
        constexpr uint64_t backslashes = ones * '\\';
        uint64_t seen = 0;
        while (FEnd - FNext >= 8) {
            uint64_t block;
            std::memcpy(&block, FNext, sizeof block);
            const uint64_t control = (block - ones * 0x20) & ~block;
            const uint64_t quote = ((block ^ quotes) - ones) & ~(block ^ quotes);
            const uint64_t backslash = ((block ^ backslashes) - ones) & ~(block ^ backslashes);
            if (const uint64_t found = (control | quote | backslash) & highs) {
                // The lowest lane marked is a byte that ends the run (a
                // borrow only marks lanes above one), so the run ends there.
                const int plain = std::countr_zero(found) / 8;
                if (plain > 0) seen |= block & ((uint64_t(1) << (8 * plain)) - 1);
                FNext += plain;
                if ((seen & highs) != 0 && !IsWellFormedUtf8(Run, FNext)) GiveUp();
                return;
            }
            seen |= block;
            FNext += 8;
        }
        while (FNext != FEnd) {
            const auto c = static_cast<uint8_t>(*FNext);
            if (c == '"' || c == '\\' || c < 0x20) break;
            seen |= c;
            ++FNext;
        }
        if ((seen & highs) != 0 && !IsWellFormedUtf8(Run, FNext)) GiveUp();
    }

    // Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
    static bool IsWellFormedUtf8(const char* From, const char* To) {
        const auto* s = reinterpret_cast<const uint8_t*>(From);
        const auto* end = reinterpret_cast<const uint8_t*>(To);
        const auto continues = [](uint8_t Byte) { return (Byte & 0xC0) == 0x80; };
        while (s < end) {
            const uint8_t c = *s;
            if (c < 0x80) {
                ++s;
                continue;
            }
            if (c < 0xC2) return false;
            if (c < 0xE0) {
                if (end - s < 2 || !continues(s[1])) return false;
                s += 2;
                continue;
            }
            if (c < 0xF0) {
                if (end - s < 3 || !continues(s[1]) || !continues(s[2])) return false;
                if ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] > 0x9F)) return false;
                s += 3;
                continue;
            }
            if (c > 0xF4 || end - s < 4 || !continues(s[1]) || !continues(s[2]) || !continues(s[3])) return false;
            if ((c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] > 0x8F)) return false;
            s += 4;
        }
        return true;
    }

    void ReadEscape() {
        const char c = Peek();
        ++FNext;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            FText.push_back(c);
            return;
        case 'b':
            FText.push_back('\b');
            return;
        case 'f':
            FText.push_back('\f');
            return;
        case 'n':
            FText.push_back('\n');
            return;
        case 'r':
            FText.push_back('\r');
            return;
        case 't':
            FText.push_back('\t');
            return;
        case 'u':
            break;
        default:
            GiveUp();
        }
        uint32_t code = ReadHex4();
        if (code >= 0xDC00 && code <= 0xDFFF) GiveUp();
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (FEnd - FNext < 2 || FNext[0] != '\\' || FNext[1] != 'u') GiveUp();
            FNext += 2;
            const uint32_t low = ReadHex4();
            if (low < 0xDC00 || low > 0xDFFF) GiveUp();
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        rtl::Utf8Encode(static_cast<char32_t>(code), FText);
    }

    uint32_t ReadHex4() {
        if (FEnd - FNext < 4) GiveUp();
        uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *FNext++;
            uint32_t digit;
            if (IsDigit(c))
                digit = static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<uint32_t>(c - 'A' + 10);
            else
                GiveUp();
            code = code * 16 + digit;
        }
        return code;
    }

    // A number as the general builder makes it: an exact integer for a whole
    // number within 64 bits (but -0), an exact amount for a decimal of up to
    // four places within Currency, else the nearest double.
    std::unique_ptr<TDON_Value> ReadNumber() {
        const char* start = FNext;
        const bool negative = *FNext == '-';
        if (negative) ++FNext;
        if (FNext == FEnd || !IsDigit(*FNext)) GiveUp();
        const char* digits = FNext;
        if (*FNext == '0')
            ++FNext;
        else
            while (FNext != FEnd && IsDigit(*FNext))
                ++FNext;
        const char* wholeEnd = FNext;
        bool whole = true;
        if (FNext != FEnd && *FNext == '.') {
            ++FNext;
            if (FNext == FEnd || !IsDigit(*FNext)) GiveUp();
            while (FNext != FEnd && IsDigit(*FNext))
                ++FNext;
            whole = false;
        }
        bool exponent = false;
        if (FNext != FEnd && (*FNext == 'e' || *FNext == 'E')) {
            exponent = true;
            ++FNext;
            if (FNext != FEnd && (*FNext == '+' || *FNext == '-')) ++FNext;
            if (FNext == FEnd || !IsDigit(*FNext)) GiveUp();
            while (FNext != FEnd && IsDigit(*FNext))
                ++FNext;
            whole = false;
        }
        if (FNext != FEnd && IsNumberByte(*FNext)) GiveUp();
        auto number = rtl::New<TDON_Number>(nullptr, 0.0, false);
        if (whole && wholeEnd - digits <= 18) {
            Int64 value = 0;
            for (const char* d = digits; d != wholeEnd; ++d)
                value = value * 10 + (*d - '0');
            if (value != 0 || !negative) {
                number->SetExactInteger(negative ? -value : value);
                return number;
            }
        }
        if (whole) {
            Int64 value = 0;
            const auto [end, error] = std::from_chars(start, FNext, value);
            if (error == std::errc() && end == FNext && !(value == 0 && negative)) {
                number->SetExactInteger(value);
                return number;
            }
        }
        Int64 amount = 0;
        if (!whole && !exponent && ReadExactAmount(std::string_view(start, FNext - start), amount)) {
            number->SetExactAmount(Currency::FromRaw(amount));
            return number;
        }
        double value = 0;
        if (!whole && !exponent && ShortDecimal(digits, wholeEnd, FNext, value)) {
            number->SetValueNumber(negative ? -value : value);
            return number;
        }
        const auto [end, error] = std::from_chars(start, FNext, value);
        if (error != std::errc() || end != FNext) GiveUp(); // out of range: the general reader decides
        number->SetValueNumber(value);
        return number;
    }

    // The digits of a number without an exponent, its point between
    // WholeEnd and End, when they are 15 or fewer: the nearest double is then
    // their integer over a power of ten, both exact, as from_chars gives it.
    static bool ShortDecimal(const char* Digits, const char* WholeEnd, const char* End, double& Value) {
        static constexpr double Scales[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const auto places = static_cast<size_t>(End - WholeEnd - 1);
        if (static_cast<size_t>(WholeEnd - Digits) + places > 15) return false;
        uint64_t integer = 0;
        for (const char* d = Digits; d != WholeEnd; ++d)
            integer = integer * 10 + static_cast<uint64_t>(*d - '0');
        for (const char* d = WholeEnd + 1; d != End; ++d)
            integer = integer * 10 + static_cast<uint64_t>(*d - '0');
        Value = static_cast<double>(integer) / Scales[places];
        return true;
    }

    std::unique_ptr<TDON_Value> ReadWord() {
        const char* start = FNext;
        while (FNext != FEnd && IsWordByte(*FNext))
            ++FNext;
        const std::string_view word(start, static_cast<size_t>(FNext - start));
        // The usual spellings first, then any letter case.
        if (word == "true" || (word.size() == 4 && rtl::SameText(word, "true")))
            return rtl::New<TDON_Boolean>(nullptr, true);
        if (word == "false" || (word.size() == 5 && rtl::SameText(word, "false")))
            return rtl::New<TDON_Boolean>(nullptr, false);
        return rtl::New<TDON_Identifier>(nullptr, word);
    }

    const char* FNext;
    const char* FEnd;
    std::string FText; // the text of a string that held escapes
    std::vector<std::unique_ptr<TDON_Value>> FItems;
    std::vector<std::unique_ptr<TDON_Pair>> FPairs;
};

// Reads S into the empty holder APair with the plain reader, in an arena of
// its own; false, leaving APair as it was, when S is not plain.
bool ReadPlain(TDON_Pair* APair, std::string_view S) {
    if (APair == nullptr || APair->Value() != nullptr) return false;
    const ReadingScope scope(S.size());
    std::unique_ptr<TDON_Value> root = PlainReader(S).Read();
    if (!root) return false;
    ReadingArena->SetRoot(root.get());
    APair->SetValueObject(std::move(root));
    return true;
}

} // namespace

void JsonParseString(TDON_Pair* APair, std::string_view S, TJSONParseOptions Options) {
    if (ReadPlain(APair, S)) return;
    const ReadingScope scope(S.size());
    TkvJSONParser parser;
    InitBuilder(parser, APair, Options);
    parser.Parse(S.data() ? S.data() : "", S.size(), 0);
    parser.Finish();
}

std::unique_ptr<TDON_Pair> JsonParseString(std::string_view S, TJSONParseOptions Options) {
    auto holder = rtl::New<TDON_Pair>(nullptr);
    JsonParseString(holder.get(), S, Options);
    return holder;
}

std::unique_ptr<TDON_Value> JsonParseValueString(std::string_view S, TJSONParseOptions Options) {
    return JsonParseString(S, Options)->ReleaseValue();
}

void JsonParseString(std::unique_ptr<TDON_Object>& AObject, std::string_view S, TJSONParseOptions Options) {
    AObject.reset();
    std::unique_ptr<TDON_Value> root = JsonParseValueString(S, Options);
    if (!root) return;
    if (!IsKind(root.get(), TDON_Value::dkObject)) throw EInvalidCast("Invalid class typecast");
    AObject.reset(static_cast<TDON_Object*>(root.release()));
}

void JsonParseString(std::unique_ptr<TDON_Array>& AArray, std::string_view S, TJSONParseOptions Options) {
    AArray.reset();
    std::unique_ptr<TDON_Value> root = JsonParseValueString(S, Options);
    if (!IsKind(root.get(), TDON_Value::dkArray)) throw Exception("Content is not an array");
    AArray.reset(static_cast<TDON_Array*>(root.release()));
}

std::unique_ptr<TDON_Pair> JsonParseChunks(std::string_view S, TJSONParseOptions Options, size_t ChunkSize) {
    if (ChunkSize < 1) ChunkSize = 1;
    auto holder = rtl::New<TDON_Pair>(nullptr);
    const ReadingScope scope(S.size());
    TkvJSONParser parser;
    InitBuilder(parser, holder.get(), Options);
    for (size_t from = 0; from < S.size(); from += ChunkSize) {
        const std::string_view piece = S.substr(from, ChunkSize);
        parser.Parse(piece.data(), piece.size(), 0);
    }
    parser.Finish();
    return holder;
}

std::unique_ptr<TDON_Pair> JsonParsePairString(std::string_view Content, std::string& Error,
                                               TJSONParseOptions Options) {
    auto holder = rtl::New<TDON_Pair>(nullptr);
    if (ReadPlain(holder.get(), Content)) {
        Error.clear();
        return holder;
    }
    const ReadingScope scope(Content.size());
    TkvJSONParser parser;
    InitBuilder(parser, holder.get(), Options);
    parser.Parse(Content.data() ? Content.data() : "", Content.size(), 0);
    parser.Finish();
    Error = parser.ErrorMessage;
    return holder;
}

std::unique_ptr<TDON_Pair> JsonParsePairString(std::string_view Content, TJSONParseOptions Options) {
    std::string error;
    return JsonParsePairString(Content, error, Options);
}

std::unique_ptr<TDON_Pair> JsonParsePairFile(const std::string& FileName, std::string& Error,
                                             TJSONParseOptions Options) {
    const std::string text = ReadWholeFile(FileName);
    return JsonParsePairString(WithoutBOM(text), Error, Options);
}

std::unique_ptr<TDON_Value> JsonParseValueFile(const std::string& FileName, std::string& Error,
                                               TJSONParseOptions Options) {
    return JsonParsePairFile(FileName, Error, Options)->ReleaseValue();
}

void JsonLoadStream(TDON_Pair* APair, TStream& AStream, TJSONParseOptions Options) {
    const ReadingScope scope(0);
    TkvJSONParser parser;
    InitBuilder(parser, APair, Options);
    std::vector<char> block(64 * 1024);
    bool first = true;
    for (;;) {
        const int32_t count = AStream.Read(block.data(), static_cast<int32_t>(block.size()));
        if (count <= 0) break;
        std::string_view piece(block.data(), static_cast<size_t>(count));
        if (first) piece = WithoutBOM(piece);
        first = false;
        if (!piece.empty()) parser.Parse(piece.data(), piece.size(), 0);
    }
    parser.Finish();
}

std::unique_ptr<TDON_Pair> JsonLoadPairStream(TStream& AStream, TJSONParseOptions Options) {
    auto holder = rtl::New<TDON_Pair>(nullptr);
    JsonLoadStream(holder.get(), AStream, Options);
    return holder;
}

std::unique_ptr<TDON_Value> JsonLoadValueStream(TStream& AStream, TJSONParseOptions Options) {
    return JsonLoadPairStream(AStream, Options)->ReleaseValue();
}

void JsonLoadFile(TDON_Pair* APair, const std::string& FileName, TJSONParseOptions Options) {
    struct stat info {};
    if (::stat(FileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) throw Exception("File not found " + FileName);
    TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
    JsonLoadStream(APair, file, Options);
}

std::unique_ptr<TDON_Pair> JsonLoadFile(const std::string& FileName, TJSONParseOptions Options) {
    auto holder = rtl::New<TDON_Pair>(nullptr);
    JsonLoadFile(holder.get(), FileName, Options);
    return holder;
}

} // namespace kvDON
