#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "framework/objects/prmStrings.h"
#include "framework/params/kvrKeptTable.h"
#include "framework/params/kvrListsCast.h"
#include "framework/params/kvrListsFree.h"
#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <bit>
#include <new>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <numeric>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The typed links of the walks below, each checked once per class of node.
TkvrCell* FirstCellOf(const TkvrRow* Row) {
    return kvrLists::NodeCast<TkvrCell>(Row->TkvrNode::First());
}
TkvrCell* NextCellOf(const TkvrCell* Cell) {
    return kvrLists::NodeCast<TkvrCell>(Cell->TkvrNode::Next());
}
TpmrRow* NextRowOf(const TkvrRow* Row) {
    return kvrLists::NodeCast<TpmrRow>(Row->TkvrNode::Next());
}

const TDON_Value* Member(const TkvrRow* Row, std::string_view Name) {
    return Row->JData() != nullptr ? Row->JData()->FindItem(Name) : nullptr;
}

// A whole number member, stored exactly or as a double (a row data made by
// hand or read from text); 0 for anything else or beyond the Int64 range.
// A row with a record of fields answers from it, making no row data.
Int64 NumberMember(const TkvrRow* Row, std::string_view Name) {
    if (const TkvrRecord* record = Row->Record()) {
        const std::optional<TkvrField> field = record->Find(Name);
        return field && !field->IsFlag() ? field->Value : 0;
    }
    const auto* number = dynamic_cast<const TDON_Number*>(Member(Row, Name));
    if (number == nullptr) return 0;
    if (number->HasExactInteger()) return number->ExactInteger();
    const double value = number->Value();
    if (!std::isfinite(value) || std::trunc(value) != value || value < -9223372036854775808.0 ||
        value >= 9223372036854775808.0)
        return 0;
    return static_cast<Int64>(value);
}

// Asks for the memory of Size bytes at At ahead of their use, and for the
// memory of an object of class T: a walk over the rows of a sorted list
// meets them and their cells scattered over the heap, each far from the one
// before, and would wait for each in turn.
// Every cache line the bytes touch is asked for.
void PrefetchBytes(const void* At, size_t Size) {
    constexpr uintptr_t line = 64;
    const uintptr_t end = reinterpret_cast<uintptr_t>(At) + Size;
    for (uintptr_t at = reinterpret_cast<uintptr_t>(At) & ~(line - 1); at < end; at += line)
        __builtin_prefetch(reinterpret_cast<const void*>(at));
}
template <typename T> void PrefetchObject(const T* Object) {
    PrefetchBytes(Object, sizeof(T));
}

// The size of the engine's value cells, whose values lie past their TkvrCell
// part: what is asked for of a cell.
constexpr size_t CellBytes = std::max({sizeof(TpmrTextReportCell), sizeof(TpmrDataCell), sizeof(TpmrIntegerCell),
                                       sizeof(TpmrCurrencyReportCell), sizeof(TpmrDateTimeCell),
                                       sizeof(TpmrDoubleReportCell), sizeof(TpmrBooleanCell)});

// Rows this many places ahead of the one in use are asked for.
constexpr size_t RowsAhead = 8;

// The bytes from a row on that a walk over its cells asks for ahead: a row
// and a few cells made with it.
constexpr size_t RowBytesAhead = 256;

// The colours of the rows that have any (few do).
struct TRowColors {
    TColor Color = clNone;
    TColor FontColor = clNone;
    bool Empty() const { return Color == clNone && FontColor == clNone; }
};

using TRowsColors = kvrLists::TKeptTable<TpmrRow, TRowColors>;

TRowsColors& RowsColors() {
    return TRowsColors::Instance();
}

} // namespace

// --- rows ---------------------------------------------------------------------------------------

TpmrRow::~TpmrRow() {
    if (FHasColors) RowsColors().Remove(this);
}

TColor TpmrRow::Color() const {
    return FHasColors ? RowsColors().Read(this, [](const TRowColors& c) { return c.Color; }) : clNone;
}
void TpmrRow::SetColor(TColor Value) {
    if (Value != Color()) SetColors(Value, FontColor());
}
TColor TpmrRow::FontColor() const {
    return FHasColors ? RowsColors().Read(this, [](const TRowColors& c) { return c.FontColor; }) : clNone;
}
void TpmrRow::SetFontColor(TColor Value) {
    if (Value != FontColor()) SetColors(Color(), Value);
}
void TpmrRow::SetColors(TColor AColor, TColor AFontColor) {
    FHasColors = RowsColors().Change(this, [&](TRowColors& c) { c = {AColor, AFontColor}; });
}

Integer TpmrRow::Muniment() const {
    return static_cast<Integer>(NumberMember(this, "Muniment"));
}
Int64 TpmrRow::Journal() const {
    return NumberMember(this, "Journal");
}
Integer TpmrRow::Serial() const {
    return static_cast<Integer>(NumberMember(this, "Serial"));
}
Integer TpmrRow::Number() const {
    return static_cast<Integer>(NumberMember(this, "Number"));
}
std::string TpmrRow::Guid() const {
    // A record of fields holds numbers and flags only.
    if (Record() != nullptr) return {};
    const auto* text = dynamic_cast<const TDON_CustomStringValue*>(Member(this, "Guid"));
    return text != nullptr ? std::string(text->Value()) : std::string();
}
bool TpmrRow::StrikeOut() const {
    if (const TkvrRecord* record = Record()) {
        const std::optional<TkvrField> field = record->Find("StrikeOut");
        return field && field->IsFlag() && field->Value != 0;
    }
    const auto* flag = dynamic_cast<const TDON_Boolean*>(Member(this, "StrikeOut"));
    return flag != nullptr && flag->Value();
}

Integer TpmrRow::Find(std::string_view Text, Integer Start) const {
    Integer index = 0;
    for (TkvrCell* cell = FirstCellOf(this); cell != nullptr; cell = NextCellOf(cell), ++index)
        if (index >= Start && prmStrings::AnsiContainWords(Text, cell->AsString())) return index;
    return -1;
}

TkvrCell* TpmrRow::FindCell(const TkvrDesignCell* DesignCell) const {
    for (TkvrCell* cell = FirstCellOf(this); cell != nullptr; cell = NextCellOf(cell))
        if (cell->DesignCell() == DesignCell) return cell;
    return nullptr;
}

namespace {

// Tells the layouts of the cells at the same positions of two rows (while
// their layouts match) that the rows changed places.
void CellsExchanged(TkvrRow* A, TkvrRow* B) {
    TkvrCell* mine = FirstCellOf(A);
    TkvrCell* theirs = B != nullptr ? FirstCellOf(B) : nullptr;
    for (; mine != nullptr && theirs != nullptr; mine = NextCellOf(mine), theirs = NextCellOf(theirs)) {
        if (mine->Layout() != theirs->Layout()) return;
        if (mine->Layout() != nullptr) mine->Layout()->CellsExchanged(mine, theirs);
    }
}

} // namespace

void TpmrRow::Exchanged(TpmrRow* Other) {
    CellsExchanged(this, Other);
}

void TpmrRow::AddToPageTotal() {
    if (Locked()) return;
    for (TkvrCell* cell = FirstCellOf(this); cell != nullptr; cell = NextCellOf(cell))
        if (TkvrDesignCell* designCell = cell->DesignCell()) {
            designCell->SetPageTotal(designCell->PageTotal() + cell->AsDouble());
            designCell->SetToPageTotal(designCell->ToPageTotal() + cell->AsDouble());
        }
}

TpmrRow* TpmrRows::Add() {
    return kvrLists::NewIn<TpmrRow>(this);
}

Integer TpmrRows::Find(std::string_view Text, Integer Start) const {
    Integer index = 0;
    for (TpmrRow* row = First(); row != nullptr; row = NextRowOf(row), ++index)
        if (index >= Start && row->Find(Text, 0) >= 0) return index;
    return -1;
}

TkvrCell* TpmrRows::FindCell(const TkvrDesignCell* DesignCell) const {
    for (TpmrRow* row = First(); row != nullptr; row = NextRowOf(row))
        if (TkvrCell* cell = row->FindCell(DesignCell)) return cell;
    return nullptr;
}

TpmrRow* TpmrRows::FindBySection(const TkvrSection* Section) const {
    for (TpmrRow* row = First(); row != nullptr; row = NextRowOf(row))
        if (row->TkvrRow::Section() == Section) return row;
    return nullptr;
}

// --- sorting ------------------------------------------------------------------------------------

namespace {

// Room for the large arrays of a sort or a grouping (a million rows'
// places, cells and keys), kept on the thread for the next one: an array
// given back to the system and asked for again has the system zero its pages
// anew, a tenth of a sort's time. Arrays from a megabyte up take blocks of a
// power of two bytes, of which up to KeptBytes are kept; smaller ones are the
// heap's as ever.
class TScratchBlocks {
public:
    static void* Take(size_t Bytes) {
        if (Bytes < Smallest) return ::operator new(Bytes);
        const size_t size = std::bit_ceil(Bytes);
        std::vector<void*>& kept = Kept().Of(size);
        if (kept.empty()) return ::operator new(size);
        void* block = kept.back();
        kept.pop_back();
        Kept().Bytes -= size;
        return block;
    }
    static void Give(void* Block, size_t Bytes) noexcept {
        const size_t size = Bytes < Smallest ? Bytes : std::bit_ceil(Bytes);
        if (Bytes >= Smallest && Kept().Bytes + size <= KeptBytes) {
            try {
                Kept().Of(size).push_back(Block);
                Kept().Bytes += size;
                return;
            } catch (const std::bad_alloc&) {
                // given back below
            }
        }
        ::operator delete(Block);
    }

private:
    static constexpr size_t Smallest = size_t(1) << 20;
    static constexpr size_t KeptBytes = size_t(128) << 20;
    struct TKept {
        std::vector<std::pair<size_t, std::vector<void*>>> BySize;
        size_t Bytes = 0;
        std::vector<void*>& Of(size_t Size) {
            for (auto& [size, blocks] : BySize)
                if (size == Size) return blocks;
            return BySize.emplace_back(Size, std::vector<void*>()).second;
        }
        ~TKept() {
            for (auto& [size, blocks] : BySize)
                for (void* block : blocks)
                    ::operator delete(block);
        }
    };
    static TKept& Kept() {
        thread_local TKept kept;
        return kept;
    }
};

template <typename T> struct TScratchAllocator {
    using value_type = T;
    TScratchAllocator() = default;
    template <typename U> TScratchAllocator(const TScratchAllocator<U>&) noexcept {}
    T* allocate(size_t Count) { return static_cast<T*>(TScratchBlocks::Take(Count * sizeof(T))); }
    void deallocate(T* Items, size_t Count) noexcept { TScratchBlocks::Give(Items, Count * sizeof(T)); }
    friend bool operator==(const TScratchAllocator&, const TScratchAllocator&) { return true; }
};
template <typename T> using TScratch = std::vector<T, TScratchAllocator<T>>;

// Sorts Keys by their Width low bits (Order, when given, moved with them): a
// radix sort, a few passes of counting over the array where a comparison sort
// of a million rows took a tenth of a second.
void RadixSort(TScratch<uintptr_t>& Keys, TScratch<uint32_t>* Order, int Width) {
    const size_t count = Keys.size();
    const int passes = (Width + 10) / 11;
    const int bits = (Width + passes - 1) / passes;
    const uintptr_t mask = (uintptr_t(1) << bits) - 1;
    TScratch<uintptr_t> keysTo(count);
    TScratch<uint32_t> orderTo(Order != nullptr ? count : 0);
    std::vector<size_t> start(mask + 2);
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * bits;
        std::fill(start.begin(), start.end(), 0);
        for (const uintptr_t key : Keys)
            ++start[((key >> shift) & mask) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (size_t i = 0; i < count; ++i) {
            const size_t to = start[(Keys[i] >> shift) & mask]++;
            keysTo[to] = Keys[i];
            if (Order != nullptr) orderTo[to] = (*Order)[i];
        }
        Keys.swap(keysTo);
        if (Order != nullptr) Order->swap(orderTo);
    }
}

// The bits in which Addresses differ, as keys of their least address (Base)
// shifted by Low, and the width of the keys; false where the addresses are
// sorted already (rows just made lie in the order of the list) or all one.
bool AddressKeys(const TScratch<uintptr_t>& Addresses, TScratch<uintptr_t>& Keys, uintptr_t& Base, int& Low,
                 int& Width) {
    if (std::is_sorted(Addresses.begin(), Addresses.end())) return false;
    const auto [lowest, highest] = std::minmax_element(Addresses.begin(), Addresses.end());
    Base = *lowest;
    uintptr_t differ = 0;
    for (const uintptr_t address : Addresses)
        differ |= address - Base;
    if (differ == 0) return false;
    Low = std::countr_zero(differ);
    Width = std::bit_width(*highest - Base) - Low;
    Keys.resize(Addresses.size());
    for (size_t i = 0; i < Addresses.size(); ++i)
        Keys[i] = (Addresses[i] - Base) >> Low;
    return true;
}

// The positions of Addresses in the order of the addresses.
TScratch<uint32_t> AddressOrder(const TScratch<uintptr_t>& Addresses) {
    const size_t count = Addresses.size();
    TScratch<uint32_t> order(count);
    std::iota(order.begin(), order.end(), uint32_t{0});
    if (count < 512) {
        if (!std::is_sorted(Addresses.begin(), Addresses.end()))
            std::sort(order.begin(), order.end(), [&](uint32_t A, uint32_t B) { return Addresses[A] < Addresses[B]; });
        return order;
    }
    // Rows made one after another lie at rising addresses (a report's pool
    // takes its blocks from the lowest address up), so the rows of a list
    // not yet sorted mostly form a few rising stretches: those are merged.
    constexpr size_t mostStretches = 8;
    size_t starts[mostStretches + 1] = {0};
    size_t stretches = 1;
    for (size_t i = 1; i < count && stretches <= mostStretches; ++i)
        if (Addresses[i] < Addresses[i - 1] && stretches++ < mostStretches) starts[stretches - 1] = i;
    if (stretches == 1) return order;
    if (stretches <= mostStretches) {
        size_t at[mostStretches];
        size_t end[mostStretches];
        for (size_t k = 0; k < stretches; ++k) {
            at[k] = starts[k];
            end[k] = k + 1 < stretches ? starts[k + 1] : count;
        }
        for (size_t out = 0; out < count; ++out) {
            size_t least = mostStretches;
            for (size_t k = 0; k < stretches; ++k)
                if (at[k] < end[k] && (least == mostStretches || Addresses[at[k]] < Addresses[at[least]])) least = k;
            order[out] = static_cast<uint32_t>(at[least]++);
        }
        return order;
    }
    TScratch<uintptr_t> keys;
    uintptr_t base = 0;
    int low = 0;
    int width = 0;
    if (AddressKeys(Addresses, keys, base, low, width)) RadixSort(keys, &order, width);
    return order;
}

// Addresses sorted, where the order of their positions is not asked: the
// keys alone are moved, and no address is read again through its position.
void SortAddresses(TScratch<uintptr_t>& Addresses) {
    if (Addresses.size() < 512) {
        std::sort(Addresses.begin(), Addresses.end());
        return;
    }
    TScratch<uintptr_t> keys;
    uintptr_t base = 0;
    int low = 0;
    int width = 0;
    if (!AddressKeys(Addresses, keys, base, low, width)) return;
    RadixSort(keys, nullptr, width);
    for (size_t i = 0; i < keys.size(); ++i)
        Addresses[i] = base + (keys[i] << low);
}

// The memory order a sort of a whole list left (the rows' new places by
// address, see KeepMemoryOrder), kept on the thread for the walk over the
// same rows that mostly follows (the next sort, or the grouping), which
// takes it once it has checked it against its rows.
std::vector<uint32_t>& KnownMemoryOrder() {
    thread_local std::vector<uint32_t> known;
    return known;
}

void KeepMemoryOrder(const TScratch<uint32_t>& Places) {
    std::vector<uint32_t>& known = KnownMemoryOrder();
    known.assign(Places.begin(), Places.end());
}

// The kept memory order when it is that of Rows: every place once, the
// addresses of the rows at them rising. The kept order goes with the first
// walk that asks, whether it serves or not.
template <typename TRow> bool TakeKnownOrder(const std::vector<TRow*>& Rows, TScratch<uint32_t>& Order) {
    std::vector<uint32_t> known;
    known.swap(KnownMemoryOrder());
    if (known.size() != Rows.size() || known.size() < 512) return false;
    std::vector<bool> seen(known.size(), false);
    const void* last = nullptr;
    for (size_t v = 0; v < known.size(); ++v) {
        // The place ahead is checked only when its turn comes: prefetch it when in range.
        if (v + 2 * RowsAhead < known.size() && known[v + 2 * RowsAhead] < Rows.size())
            __builtin_prefetch(&Rows[known[v + 2 * RowsAhead]]);
        const uint32_t place = known[v];
        if (place >= Rows.size() || seen[place]) return false;
        seen[place] = true;
        const void* row = static_cast<const void*>(Rows[place]);
        if (v > 0 && !(std::less<const void*>()(last, row))) return false;
        last = row;
    }
    Order.assign(known.begin(), known.end());
    return true;
}

// The rows in the order they lie in memory, as positions in Rows: work on
// every row that does not depend on the order of the rows goes faster so,
// since the rows of a sorted list lie scattered.
template <typename TRow> TScratch<uint32_t> MemoryOrder(const std::vector<TRow*>& Rows) {
    if (TScratch<uint32_t> known; TakeKnownOrder(Rows, known)) return known;
    TScratch<uintptr_t> addresses(Rows.size());
    for (size_t i = 0; i < Rows.size(); ++i)
        addresses[i] = reinterpret_cast<uintptr_t>(static_cast<const void*>(Rows[i]));
    return AddressOrder(addresses);
}

// The rows between Before and After (both outside the run, either nullptr)
// are relinked in the order of Rows.
void Relink(TkvrRows* List, TkvrNode* Before, TkvrNode* After, const std::vector<TkvrRow*>& Rows) {
    for (size_t i = 0; i < Rows.size(); ++i) {
        Rows[i]->SetPrior(i == 0 ? Before : Rows[i - 1]);
        Rows[i]->SetNext(i + 1 == Rows.size() ? After : Rows[i + 1]);
    }
    if (Rows.empty()) return;
    if (Before != nullptr)
        Before->SetNext(Rows.front());
    else
        List->SetFirst(Rows.front());
    if (After != nullptr)
        After->SetPrior(Rows.back());
    else
        List->SetLast(Rows.back());
}

template <typename T> Integer SignOf(T Value) {
    return Value > T{} ? 1 : (Value < T{} ? -1 : 0);
}

// -1, 0 or 1 as A is below, equal to or above B (no difference is taken, so
// nothing overflows).
Integer CompareRaw(Int64 A, Int64 B) {
    return A < B ? -1 : (A > B ? 1 : 0);
}

// Numbers (of values, of groups) looked up by where a text lies, its length
// and a number beside it: a text kept once by the report's pool is found so
// without reading or hashing its bytes. Two places may hold one text, so a
// miss says nothing; past some thousands of places (texts kept apart, one
// for each cell) no more are added.
class TTextIds {
public:
    const uint32_t* Find(std::string_view Text, Int64 Number) const {
        if (FSlots.empty()) return nullptr;
        for (size_t at = Hash(Text, Number) & FMask;; at = (at + 1) & FMask) {
            const TSlot& slot = FSlots[at];
            if (slot.Data == nullptr) return nullptr;
            if (slot.Data == Text.data() && slot.Size == Text.size() && slot.Number == Number) return &slot.Id;
        }
    }
    void Add(std::string_view Text, Int64 Number, uint32_t Id) {
        if (Text.data() == nullptr || FCount >= MaxPlaces) return;
        if ((FCount + 1) * 2 > FSlots.size()) Grow();
        for (size_t at = Hash(Text, Number) & FMask;; at = (at + 1) & FMask) {
            TSlot& slot = FSlots[at];
            if (slot.Data == Text.data() && slot.Size == Text.size() && slot.Number == Number) return;
            if (slot.Data != nullptr) continue;
            slot = {Text.data(), Text.size(), Number, Id};
            ++FCount;
            return;
        }
    }

private:
    static constexpr size_t MaxPlaces = 1 << 16;
    struct TSlot {
        const char* Data = nullptr;
        size_t Size = 0;
        Int64 Number = 0;
        uint32_t Id = 0;
    };
    static size_t Hash(std::string_view Text, Int64 Number) {
        uint64_t h = reinterpret_cast<uintptr_t>(Text.data()) ^ (Text.size() * 0x9E3779B97F4A7C15ULL) ^
                     (static_cast<uint64_t>(Number) * 0xC2B2AE3D27D4EB4FULL);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 32;
        return static_cast<size_t>(h);
    }
    void Grow() {
        std::vector<TSlot> old = std::move(FSlots);
        FSlots.assign(std::max<size_t>(64, old.size() * 2), TSlot{});
        FMask = FSlots.size() - 1;
        FCount = 0;
        for (const TSlot& slot : old)
            if (slot.Data != nullptr) Add({slot.Data, slot.Size}, slot.Number, slot.Id);
    }
    std::vector<TSlot> FSlots;
    size_t FMask = 0;
    size_t FCount = 0;
};

// The sort cells of the records of one sort, compared as the cells compare
// themselves (a record without the cell compares equal to every other).
// The engine's text and data cells read their text (and parse it as an
// amount) at every comparison. For them the distinct values are read once,
// put in order once and numbered by rank, values that compare equal sharing
// one; the records are then put in order by rank, counted into their places.
class TSortKeys {
public:
    // Visit: the records in the order their cells are best read in (as they
    // lie in memory), every record once; empty for the order of the records.
    TSortKeys(TScratch<TkvrCell*> Cells, const TScratch<uint32_t>& Visit) : FCells(std::move(Cells)) {
        TScratch<uint32_t> byRecord;
        if (Visit.size() != FCells.size()) {
            byRecord.resize(FCells.size());
            std::iota(byRecord.begin(), byRecord.end(), uint32_t{0});
        }
        const TScratch<uint32_t>& visit = byRecord.empty() ? Visit : byRecord;
        // The cells in the order of the visit, read in a pass whose loads
        // wait on none before them.
        TScratch<TkvrCell*> visited(visit.size());
        for (size_t v = 0; v < visit.size(); ++v)
            visited[v] = FCells[visit[v]];
        // The kind of the first cell is the kind of all, or the cells are
        // compared as they compare themselves (some cell missing, or of
        // another kind): each cell's class is checked in the pass that reads
        // its value, and where one is not of the kind, what was read is dropped.
        const auto kindOf = [](const TkvrCell* Cell) {
            if (Cell == nullptr) return TKind::Cells;
            const std::type_info& type = typeid(*Cell);
            if (type == typeid(TpmrTextReportCell) || type == typeid(TpmrColorTextCell)) return TKind::Text;
            if (type == typeid(TpmrDataCell) || type == typeid(TpmrCodeNameCell)) return TKind::Data;
            return TKind::Cells;
        };
        FKind = visited.empty() ? TKind::Cells : kindOf(visited.front());
        if (FKind == TKind::Cells) return;
        // The distinct values, and which one each record holds. A value is
        // looked up first by where its text lies (the report keeps a short
        // text of a column once, so the cells of one value mostly share its
        // bytes), then under its text (and, for data cells, its number) in a
        // buffer used again for every record; only a new value is stored.
        std::unordered_map<std::string, uint32_t> seen;
        TTextIds byPlace;
        FValueOf.resize(FCells.size());
        std::string key;
        for (size_t v = 0; v < visit.size(); ++v) {
            // The cells a few places on and then their texts, asked for now.
            if (v + 2 * RowsAhead < visit.size() && visited[v + 2 * RowsAhead] != nullptr)
                PrefetchBytes(visited[v + 2 * RowsAhead], sizeof(TkvrDataReportCell));
            if (v + RowsAhead < visit.size() && kindOf(visited[v + RowsAhead]) == FKind)
                __builtin_prefetch(static_cast<const TkvrTextReportCell*>(visited[v + RowsAhead])->TextPlace());
            const uint32_t c = visit[v];
            TkvrCell* cell = visited[v];
            if (kindOf(cell) != FKind) {
                FKind = TKind::Cells;
                FValues.clear();
                FValueOf.clear();
                return;
            }
            const std::string_view text = static_cast<const TkvrTextReportCell*>(cell)->Text(); // what AsString answers
            const Int64 data = FKind == TKind::Data ? cell->AsData() : 0;
            if (const uint32_t* known = byPlace.Find(text, data)) {
                FValueOf[c] = *known;
                continue;
            }
            TValue value;
            key.assign(text);
            if (FKind == TKind::Data) {
                value.Number = data;
                const auto number = static_cast<uint64_t>(value.Number);
                for (int shift = 0; shift < 64; shift += 8)
                    key += static_cast<char>((number >> shift) & 0xFF);
            }
            auto found = seen.find(key);
            if (found == seen.end()) {
                found = seen.emplace(key, static_cast<uint32_t>(FValues.size())).first;
                value.Text = FKind == TKind::Data ? key.substr(0, key.size() - 8) : key;
                if (FKind == TKind::Text) value.Number = cell->AsCurrency().Raw();
                FValues.push_back(std::move(value));
            }
            FValueOf[c] = found->second;
            byPlace.Add(text, data, found->second);
        }
        // Their ranks.
        std::vector<uint32_t> byValue(FValues.size());
        std::iota(byValue.begin(), byValue.end(), uint32_t{0});
        std::stable_sort(byValue.begin(), byValue.end(),
                         [&](uint32_t A, uint32_t B) { return CompareValues(FValues[A], FValues[B]) < 0; });
        FRankOf.resize(FValues.size());
        uint32_t rank = 0;
        for (size_t i = 0; i < byValue.size(); ++i) {
            if (i > 0 && CompareValues(FValues[byValue[i - 1]], FValues[byValue[i]]) < 0) ++rank;
            FRankOf[byValue[i]] = rank;
        }
        FRanks = byValue.empty() ? 0 : rank + 1;
    }

    // Below 0, 0 or above 0 as record A's cell compares with record B's.
    Integer Compare(size_t A, size_t B) const {
        if (FKind != TKind::Cells) return CompareRaw(FRankOf[FValueOf[A]], FRankOf[FValueOf[B]]);
        if (FCells[A] == nullptr || FCells[B] == nullptr) return 0;
        return FCells[A]->Compare(FCells[B]);
    }

    // The record positions in sorted order; records that compare equal keep
    // their order. A descending sort swaps the operands of every comparison.
    TScratch<size_t> Order(bool Descending) const {
        TScratch<size_t> order(FCells.size());
        if (FKind == TKind::Cells) {
            std::iota(order.begin(), order.end(), size_t{0});
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t A, size_t B) { return (Descending ? Compare(B, A) : Compare(A, B)) < 0; });
            return order;
        }
        // A counting sort by rank, which keeps equal records in their order.
        const auto slot = [&](size_t Record) {
            const uint32_t rank = FRankOf[FValueOf[Record]];
            return Descending ? FRanks - 1 - rank : rank;
        };
        std::vector<size_t> start(static_cast<size_t>(FRanks) + 1, 0);
        for (size_t record = 0; record < FCells.size(); ++record)
            ++start[slot(record) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (size_t record = 0; record < FCells.size(); ++record)
            order[start[slot(record)]++] = record;
        return order;
    }

private:
    enum class TKind { Cells, Text, Data };
    struct TValue {
        Int64 Number = 0; // the text's amount (raw) for text cells, the data number for data cells
        std::string Text;
    };

    Integer CompareValues(const TValue& A, const TValue& B) const {
        if (FKind == TKind::Text) {
            // By amount when either text reads as a non-zero one, else by code unit.
            if (A.Number != 0 || B.Number != 0) return CompareRaw(A.Number, B.Number);
            return SignOf(A.Text.compare(B.Text));
        }
        // By text, then by data number.
        const Integer byText = SignOf(A.Text.compare(B.Text));
        return byText != 0 ? byText : CompareRaw(A.Number, B.Number);
    }

    TScratch<TkvrCell*> FCells;
    TKind FKind = TKind::Cells;
    std::vector<TValue> FValues;    // the distinct values
    TScratch<uint32_t> FValueOf; // the value of each record
    std::vector<uint32_t> FRankOf;  // the rank of each value
    uint32_t FRanks = 0;
};

// Which classes of node are cells, for one walk over a run's rows: the few
// classes of a run's children each checked once by the walk itself. The
// shared checked downcast keeps a handful of classes per thread for every
// walk of the process, and a walk that meets more (rows, cells, layouts and
// design cells of a report, in turn) pushes its classes out and pays
// dynamic_cast, with its comparisons of class names across libraries, again
// and again.
class TCellCast {
public:
    TkvrCell* operator()(TkvrNode* Node) {
        if (Node == nullptr) return nullptr;
        const std::type_info* type = &typeid(*Node);
        char* const at = reinterpret_cast<char*>(Node);
        for (const TSeen& seen : FSeen)
            if (seen.Type == type) return seen.IsCell ? reinterpret_cast<TkvrCell*>(at + seen.Offset) : nullptr;
        TkvrCell* cast = dynamic_cast<TkvrCell*>(Node);
        FSeen.push_back({type, cast != nullptr ? reinterpret_cast<char*>(cast) - at : 0, cast != nullptr});
        return cast;
    }

private:
    struct TSeen {
        const std::type_info* Type;
        std::ptrdiff_t Offset;
        bool IsCell;
    };
    std::vector<TSeen> FSeen;
};

Integer DesignRowIndex(const TkvrDesignRow* Row) {
    Integer index = 0;
    for (const TkvrDesignRow* row = Row->DesignRows()->First(); row != nullptr && row != Row; row = row->Next())
        ++index;
    return index;
}

// The children of the rows of one run, read once: for each row its child
// nodes as cells (nullptr for a child that is no cell), and the layouts of
// its leading cells, the cells that CellsExchanged walks. Rows of one design
// row show the same layouts, so each distinct list of layouts is kept once.
class TRunCells {
public:
    // The rows are read as they lie in memory. ReadsNumbers: the detail or
    // item number of each row (of a list of layouts that shows one) is read
    // in the same pass, for KeepNumbersInPlace.
    template <typename TRow> explicit TRunCells(const std::vector<TRow*>& Rows, bool ReadsNumbers = false) {
        FStart.resize(Rows.size());
        FCount.resize(Rows.size());
        FShape.resize(Rows.size());
        FOrder = MemoryOrder(Rows);
        TCellCast cellOf;
        for (size_t v = 0; v < FOrder.size(); ++v) {
            // The places of rows some rows on in the arrays by row (each row
            // apart from the one before it), asked for now.
            if (v + 2 * RowsAhead < FOrder.size()) {
                const uint32_t ahead = FOrder[v + 2 * RowsAhead];
                __builtin_prefetch(&Rows[ahead]);
                __builtin_prefetch(&FStart[ahead], 1);
                __builtin_prefetch(&FCount[ahead], 1);
                __builtin_prefetch(&FShape[ahead], 1);
            }
            // A row some places on, and the bytes after it, where a row made
            // at once with its cells has them.
            if (v + RowsAhead < FOrder.size()) PrefetchBytes(Rows[FOrder[v + RowsAhead]], RowBytesAhead);
            const uint32_t r = FOrder[v];
            const auto start = static_cast<uint32_t>(FCells.size());
            size_t leading = 0;
            for (TkvrNode* node = Rows[r]->TkvrNode::First(); node != nullptr; node = node->Next()) {
                TkvrCell* cell = cellOf(node);
                if (FCells.size() == FCells.capacity()) Reserve(Rows.size(), FCells.size() - start);
                FCells.push_back(cell);
                if (cell != nullptr && leading + 1 == FCells.size() - start) ++leading;
            }
            FStart[r] = start;
            FCount[r] = static_cast<uint32_t>(FCells.size()) - start;
            FShape[r] = ShapeOf(FCells.data() + start, leading);
            if (ReadsNumbers) ReadNumber(r, Rows.size());
        }
    }

    // The rows as they lie in memory, the order in which they were read.
    const TScratch<uint32_t>& Order() const { return FOrder; }
    // Asks for where the cells of row R are listed, and their count.
    void PrefetchPlace(size_t R) const {
        __builtin_prefetch(&FStart[R]);
        __builtin_prefetch(&FShape[R]);
    }
    // The cells of row R before its first child that is no cell, and their count.
    TkvrCell* const* Leading(size_t R) const { return FCells.data() + FStart[R]; }
    size_t LeadingCount(size_t R) const { return FShapes[FShape[R]].size(); }
    // Asks for the memory of the cells of row R ahead of their use.
    void PrefetchCells(size_t R) const {
        for (uint32_t i = 0; i < FCount[R]; ++i)
            PrefetchBytes(FCells[FStart[R] + i], CellBytes);
    }
    // Asks for the list of the cells of row R.
    void PrefetchList(size_t R) const { __builtin_prefetch(FCells.data() + FStart[R]); }
    // Asks for the memory of the cells of row R at the positions set in Mask.
    void PrefetchCellsAt(size_t R, uint64_t Mask) const {
        for (; Mask != 0; Mask &= Mask - 1)
            if (const auto i = static_cast<uint32_t>(std::countr_zero(Mask)); i < FCount[R])
                PrefetchBytes(FCells[FStart[R] + i], CellBytes);
    }

    // The child at position Col of row R as a cell; nullptr past the end.
    TkvrCell* CellAt(size_t R, Integer Col) const {
        if (Col < 0 || static_cast<size_t>(Col) >= FCount[R]) return nullptr;
        return FCells[FStart[R] + static_cast<size_t>(Col)];
    }

    // Tells the layouts of the cells at the same positions of each pair of
    // rows (while their layouts match) that the rows changed places, pair by
    // pair. The cells of a pair some places on are asked for meanwhile, in
    // steps: where the row's cells are listed, the list, the cells.
    void Exchanged(const std::vector<std::pair<uint32_t, uint32_t>>& Pairs) const {
        constexpr size_t step = 8;
        for (size_t p = 0; p < Pairs.size(); ++p) {
            if (p + 3 * step < Pairs.size()) {
                __builtin_prefetch(&FStart[Pairs[p + 3 * step].first]);
                __builtin_prefetch(&FStart[Pairs[p + 3 * step].second]);
                __builtin_prefetch(&FShape[Pairs[p + 3 * step].first]);
                __builtin_prefetch(&FShape[Pairs[p + 3 * step].second]);
            }
            if (p + 2 * step < Pairs.size()) {
                __builtin_prefetch(&FCells[FStart[Pairs[p + 2 * step].first]]);
                __builtin_prefetch(&FCells[FStart[Pairs[p + 2 * step].second]]);
            }
            if (p + step < Pairs.size()) {
                PrefetchCells(Pairs[p + step].first);
                PrefetchCells(Pairs[p + step].second);
            }
            Exchanged(Pairs[p].first, Pairs[p].second);
        }
    }

    // What the exchanges of rows of a sort (Exchanged) leave in the cells,
    // done in one pass, when the run's rows all show one list of layouts of
    // the engine, of which only the detail and item numbers act on an
    // exchange (swapping the numbers of their two cells, so that the numbers
    // stay where they were): each moved row's number cell gets the number
    // its new place held. Before and After are the rows with cells, by
    // place, before and after the exchanges. False, and nothing changed,
    // where that does not hold: the layouts must be told pair by pair.
    bool KeepNumbersInPlace(const TScratch<uint32_t>& Before, const TScratch<uint32_t>& After) const {
        if (Before.empty()) return true;
        const uint32_t shape = FShape[Before.front()];
        for (const uint32_t r : Before)
            if (FShape[r] != shape) return false;
        std::vector<size_t> numbers;
        const std::vector<TkvrLayout*>& layouts = FShapes[shape];
        for (size_t i = 0; i < layouts.size(); ++i) {
            if (layouts[i] == nullptr) continue;
            const std::type_info& type = typeid(*layouts[i]);
            if (type == typeid(TpmrSysDetailNumberLayout) || type == typeid(TpmrSysItemNumberLayout))
                numbers.push_back(i);
            else if (!IgnoresExchanges(type))
                return false;
        }
        if (numbers.empty()) return true;
        std::vector<bool> withCells(FStart.size(), false);
        for (const uint32_t r : Before)
            withCells[r] = true;
        // The number cells of the rows some places on in memory order asked
        // for: first where the row's cells are listed, then the cell.
        const auto prefetchAhead = [&](size_t Visit, size_t Number) {
            if (Visit + 4 * RowsAhead < FOrder.size()) __builtin_prefetch(&FStart[FOrder[Visit + 4 * RowsAhead]]);
            if (Visit + 2 * RowsAhead < FOrder.size())
                if (const uint32_t ahead = FOrder[Visit + 2 * RowsAhead]; withCells[ahead])
                    PrefetchBytes(FCells[FStart[ahead] + Number], sizeof(TpmrIntegerCell));
        };
        // The numbers held, read in the pass that checks their cells' class
        // (whose number is read and set without a call, as the class keeps it),
        // or where the rows' cells were read, when they all were.
        std::vector<TScratch<Integer>> read(numbers.size());
        std::vector<const TScratch<Integer>*> held(numbers.size());
        for (size_t n = 0; n < numbers.size(); ++n) {
            held[n] = &read[n];
            if (numbers.size() == 1 && !FNumbers.empty() && FShapeNumbers[shape].At == numbers[0] &&
                FShapeNumbers[shape].Read == FShapeNumbers[shape].Rows) {
                held[n] = &FNumbers;
                continue;
            }
            read[n].resize(FStart.size());
            for (size_t v = 0; v < FOrder.size(); ++v) {
                prefetchAhead(v, numbers[n]);
                const uint32_t r = FOrder[v];
                if (!withCells[r]) continue;
                const TkvrCell* cell = FCells[FStart[r] + numbers[n]];
                if (typeid(*cell) != typeid(TpmrIntegerCell)) return false;
                read[n][r] = static_cast<const TpmrIntegerCell*>(cell)->TkvrIntegerReportCell::GetAsInteger();
            }
        }
        TScratch<Integer> wanted(FStart.size());
        for (size_t n = 0; n < numbers.size(); ++n) {
            const TScratch<Integer>& had = *held[n];
            for (size_t place = 0; place < After.size(); ++place)
                wanted[After[place]] = had[Before[place]];
            for (size_t v = 0; v < FOrder.size(); ++v) {
                prefetchAhead(v, numbers[n]);
                const uint32_t r = FOrder[v];
                if (withCells[r] && wanted[r] != had[r])
                    static_cast<TpmrIntegerCell*>(FCells[FStart[r] + numbers[n]])
                        ->TkvrIntegerReportCell::SetAsInteger(wanted[r]);
            }
        }
        return true;
    }

private:
    // The engine's layouts that do nothing when two of their cells change places.
    static bool IgnoresExchanges(const std::type_info& Type) {
        static const std::type_info* const types[] = {
            &typeid(TpmrTextLayout),           &typeid(TpmrJsonLayout),         &typeid(TpmrColorTextLayout),
            &typeid(TpmrConditionLayout),      &typeid(TpmrSysTextLayout),      &typeid(TpmrSysEmptyLayout),
            &typeid(TpmrSysTextFormulaLayout), &typeid(TpmrGraphicsLayout),     &typeid(TpmrImageLayout),
            &typeid(TpmrSysImageLayout),       &typeid(TpmrIntegerLayout),      &typeid(TpmrCurrencyLayout),
            &typeid(TpmrMoneyLayout),          &typeid(TpmrColorMoneyLayout),   &typeid(TpmrDoubleLayout),
            &typeid(TpmrFormulaLayout),        &typeid(TpmrSysFormulaLayout),   &typeid(TpmrDateTimeLayout),
            &typeid(TpmrTimeLayout),           &typeid(TpmrSysCurrentDateLayout), &typeid(TpmrDataLayout),
            &typeid(TpmrCodeNameLayout),       &typeid(TpmrBooleanLayout)};
        for (const std::type_info* type : types)
            if (*type == Type) return true;
        return false;
    }

    // Tells the layouts of the cells at the same positions of rows A and B
    // (while their layouts match) that the rows changed places.
    void Exchanged(size_t A, size_t B) const {
        const std::vector<TkvrLayout*>& mine = FShapes[FShape[A]];
        const std::vector<TkvrLayout*>& theirs = FShapes[FShape[B]];
        const size_t count = std::min(mine.size(), theirs.size());
        for (size_t i = 0; i < count; ++i) {
            if (mine[i] != theirs[i]) return;
            if (mine[i] != nullptr) mine[i]->CellsExchanged(FCells[FStart[A] + i], FCells[FStart[B] + i]);
        }
    }

    // Room for the cells of all rows, judged from the rows read so far (and
    // the row being read), so that the list is not copied again and again.
    void Reserve(size_t Rows, size_t OfThisRow) {
        const size_t read = std::max<size_t>(FRowsRead, 1);
        const size_t perRow = (FCells.size() - OfThisRow) / read + 1;
        FCells.reserve(std::max(FCells.capacity() * 2, perRow * Rows + OfThisRow + 16));
    }

    // The number of row R, where its list of layouts shows one detail or
    // item number, in a cell of the class KeepNumbersInPlace sets.
    void ReadNumber(uint32_t R, size_t Rows) {
        TShapeNumbers& numbers = FShapeNumbers[FShape[R]];
        ++numbers.Rows;
        if (numbers.At == NoNumber) return;
        const TkvrCell* cell = FCells[FStart[R] + numbers.At];
        if (typeid(*cell) != typeid(TpmrIntegerCell)) return;
        if (FNumbers.empty()) FNumbers.resize(Rows);
        FNumbers[R] = static_cast<const TpmrIntegerCell*>(cell)->TkvrIntegerReportCell::GetAsInteger();
        ++numbers.Read;
    }

    // The shape of a row whose leading cells are those: the layouts of them.
    uint32_t ShapeOf(TkvrCell* const* Leading, size_t Count) {
        ++FRowsRead;
        const auto same = [&](const std::vector<TkvrLayout*>& Layouts) {
            if (Layouts.size() != Count) return false;
            for (size_t i = 0; i < Count; ++i)
                if (Layouts[i] != Leading[i]->Layout()) return false;
            return true;
        };
        if (FLastShape < FShapes.size() && same(FShapes[FLastShape])) return FLastShape;
        for (uint32_t i = 0; i < FShapes.size(); ++i)
            if (same(FShapes[i])) return FLastShape = i;
        std::vector<TkvrLayout*>& layouts = FShapes.emplace_back();
        TShapeNumbers& numbers = FShapeNumbers.emplace_back();
        for (size_t i = 0; i < Count; ++i) {
            layouts.push_back(Leading[i]->Layout());
            if (layouts.back() == nullptr) continue;
            const std::type_info& type = typeid(*layouts.back());
            if (type != typeid(TpmrSysDetailNumberLayout) && type != typeid(TpmrSysItemNumberLayout)) continue;
            // One number only: a list of more is read by KeepNumbersInPlace.
            numbers.At = numbers.At == NoNumber && !numbers.Met ? static_cast<uint32_t>(i) : NoNumber;
            numbers.Met = true;
        }
        return FLastShape = static_cast<uint32_t>(FShapes.size() - 1);
    }

    // Where a list of layouts shows its one detail or item number, and how
    // many rows of it were read, and how many numbers of those.
    static constexpr uint32_t NoNumber = std::numeric_limits<uint32_t>::max();
    struct TShapeNumbers {
        uint32_t At = NoNumber;
        bool Met = false; // a number was met (At is NoNumber again at the second)
        size_t Rows = 0;
        size_t Read = 0;
    };

    TScratch<uint32_t> FOrder;                     // the rows as they lie in memory
    TScratch<TkvrCell*> FCells;                    // the children of every row, row by row
    TScratch<uint32_t> FStart;                     // where each row's children start in FCells
    TScratch<uint32_t> FCount;                     // how many children each row has
    TScratch<uint32_t> FShape;                     // each row's list of layouts in FShapes
    std::vector<std::vector<TkvrLayout*>> FShapes; // the distinct lists of layouts
    std::vector<TShapeNumbers> FShapeNumbers;      // the number each list of layouts shows
    TScratch<Integer> FNumbers;                    // each row's number, when read
    uint32_t FLastShape = 0;
    size_t FRowsRead = 0;
};

// The exchanges of two rows by which the records of Rows (N rows each, by
// place) reach the places Order gives them (the k-th place takes record
// Order[k]), two records at a time, in their order: each moves the record
// due at a place there, from where it stands, with the record that stood
// there. The layouts are told of them in that order.
std::vector<std::pair<uint32_t, uint32_t>> Exchanges(TScratch<uint32_t> Rows, const TScratch<size_t>& Order,
                                                     size_t N) {
    const size_t records = Order.size();
    std::vector<uint32_t> place(records);  // where each record stands now
    std::vector<uint32_t> holder(records); // which record stands at each place
    std::iota(place.begin(), place.end(), uint32_t{0});
    std::iota(holder.begin(), holder.end(), uint32_t{0});
    std::vector<std::pair<uint32_t, uint32_t>> exchanges;
    for (size_t target = 0; target < records; ++target) {
        const auto record = static_cast<uint32_t>(Order[target]);
        const uint32_t from = place[record];
        if (from == target) continue;
        for (size_t m = 0; m < N; ++m) {
            std::swap(Rows[target * N + m], Rows[from * N + m]);
            exchanges.emplace_back(Rows[target * N + m], Rows[from * N + m]);
        }
        const uint32_t displaced = holder[target];
        holder[target] = record;
        holder[from] = displaced;
        place[record] = static_cast<uint32_t>(target);
        place[displaced] = from;
    }
    return exchanges;
}

// Sorts one run of detail rows of a section (Rows[First] to Rows[Last - 1])
// in place by the cell at (K, Col) of each record of N rows. The records
// take their sorted places at once; numbers kept by position stay in row
// order, set in one pass where the run shows the engine's layouts only,
// else by the exchanges of two records at a time that would bring the
// records there (at most one fewer than there are records), each pair of
// rows told that it was exchanged. Places, when given, gets the rows' new
// places in the run as the rows lie in memory (for RelinkInMemoryOrder).
void SortRun(std::vector<TkvrRow*>& Rows, size_t First, size_t Last, Integer N, Integer K, Integer Col,
             bool Descending, TScratch<uint32_t>* Places = nullptr) {
    const std::vector<TkvrRow*> run(Rows.begin() + static_cast<std::ptrdiff_t>(First),
                                    Rows.begin() + static_cast<std::ptrdiff_t>(Last));
    const TRunCells cells(run, true);
    // Rows with cells, by their place in the run; rows without stay after them.
    TScratch<uint32_t> rows;
    TScratch<uint32_t> empty;
    rows.reserve(run.size());
    for (size_t r = 0; r < run.size(); ++r)
        (cells.LeadingCount(r) > 0 ? rows : empty).push_back(static_cast<uint32_t>(r));
    const auto n = static_cast<size_t>(N);
    const size_t records = rows.size() / n;
    if (records > 1) {
        constexpr uint32_t none = std::numeric_limits<uint32_t>::max();
        TScratch<uint32_t> recordOf(run.size(), none); // the record whose key a row holds
        for (size_t record = 0; record < records; ++record)
            recordOf[rows[record * n + static_cast<size_t>(K)]] = static_cast<uint32_t>(record);
        // The records' keys, and the records as their rows lie in memory
        // (the order in which the cells are listed too).
        TScratch<TkvrCell*> keys(records);
        TScratch<uint32_t> visit;
        visit.reserve(records);
        for (const uint32_t r : cells.Order())
            if (const uint32_t record = recordOf[r]; record != none) {
                keys[record] = cells.CellAt(r, Col);
                visit.push_back(record);
            }
        const TScratch<size_t> order = TSortKeys(std::move(keys), visit).Order(Descending);
        // The rows with cells by place, before and after: the k-th record's
        // place takes the k-th record of the order.
        const TScratch<uint32_t> before(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(records * n));
        for (size_t target = 0; target < records; ++target)
            for (size_t m = 0; m < n; ++m)
                rows[target * n + m] = before[order[target] * n + m];
        const TScratch<uint32_t> after(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(records * n));
        if (!cells.KeepNumbersInPlace(before, after)) cells.Exchanged(Exchanges(before, order, n));
    }
    size_t at = First;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i + 2 * RowsAhead < rows.size()) __builtin_prefetch(&run[rows[i + 2 * RowsAhead]]);
        Rows[at++] = run[rows[i]];
    }
    for (const uint32_t r : empty)
        Rows[at++] = run[r];
    if (Places == nullptr) return;
    TScratch<uint32_t> placeOf(run.size());
    for (size_t i = 0; i < rows.size(); ++i)
        placeOf[rows[i]] = static_cast<uint32_t>(i);
    for (size_t i = 0; i < empty.size(); ++i)
        placeOf[empty[i]] = static_cast<uint32_t>(rows.size() + i);
    const TScratch<uint32_t>& order = cells.Order();
    Places->resize(order.size());
    for (size_t v = 0; v < order.size(); ++v)
        (*Places)[v] = placeOf[order[v]];
}

// The rows of List relinked in the order of Rows (every row of the list).
void RelinkAll(TkvrRows* List, const std::vector<TkvrRow*>& Rows) {
    for (size_t i = 0; i < Rows.size(); ++i) {
        if (i + RowsAhead < Rows.size()) __builtin_prefetch(Rows[i + RowsAhead], 1);
        Rows[i]->SetPrior(i == 0 ? nullptr : Rows[i - 1]);
        Rows[i]->SetNext(i + 1 == Rows.size() ? nullptr : Rows[i + 1]);
    }
    List->SetFirst(Rows.empty() ? nullptr : Rows.front());
    List->SetLast(Rows.empty() ? nullptr : Rows.back());
}

// The same, the rows taken as they lie in memory (Places: the places in
// Rows of the rows by address, each place once), so that the writes to the
// rows follow one another where the rows of a sorted list lie scattered.
void RelinkInMemoryOrder(TkvrRows* List, const std::vector<TkvrRow*>& Rows, const TScratch<uint32_t>& Places) {
    const size_t count = Rows.size();
    for (size_t v = 0; v < Places.size(); ++v) {
        if (v + 2 * RowsAhead < Places.size()) {
            const uint32_t ahead = Places[v + 2 * RowsAhead];
            __builtin_prefetch(&Rows[ahead > 0 ? ahead - 1 : 0]);
            __builtin_prefetch(&Rows[ahead + 1 < count ? ahead + 1 : ahead]);
        }
        if (v + RowsAhead < Places.size()) __builtin_prefetch(Rows[Places[v + RowsAhead]], 1);
        const size_t i = Places[v];
        Rows[i]->SetPrior(i == 0 ? nullptr : Rows[i - 1]);
        Rows[i]->SetNext(i + 1 == count ? nullptr : Rows[i + 1]);
    }
    List->SetFirst(Rows.empty() ? nullptr : Rows.front());
    List->SetLast(Rows.empty() ? nullptr : Rows.back());
}

// The rows of List in their order. The report's row index lists them so
// while nothing changed the list since the index was built: then its first
// row is the list's first and each row is followed by the next one listed,
// the last by none, checks that are made with the rows asked for ahead and
// do not wait on each other as the steps of a walk along the links do. Else
// the list is walked. Visit(i, row) is called with each row in order, in the
// pass that checks the index, while the row is at hand; when the check
// fails Restart() is called and the rows are visited again from the first.
template <typename TVisit, typename TRestart>
std::vector<TkvrRow*> RowsInOrder(const TkvrRows* List, const TkvrRowsIndex* Index, TVisit&& Visit,
                                  TRestart&& Restart) {
    const Integer count = List->Count();
    if (Index != nullptr && count > 0 && Index->Count() == count && Index->Items(0) == List->TkvrNode::First()) {
        std::vector<TkvrRow*> rows(static_cast<size_t>(count));
        for (Integer i = 0; i < count; ++i)
            rows[static_cast<size_t>(i)] = Index->Items(i);
        bool same = true;
        for (size_t i = 0; i < rows.size() && same; ++i) {
            if (i + 2 * RowsAhead < rows.size()) PrefetchObject(rows[i + 2 * RowsAhead]);
            const TkvrNode* next = i + 1 < rows.size() ? rows[i + 1] : nullptr;
            same = rows[i] != nullptr && rows[i]->TkvrNode::Next() == next;
            if (same) Visit(i, rows[i]);
        }
        if (same) return rows;
        Restart();
    }
    std::vector<TkvrRow*> rows;
    rows.reserve(static_cast<size_t>(std::max<Integer>(count, 0)));
    for (TkvrRow* row = List->First(); row != nullptr; row = row->Next())
        rows.push_back(row);
    for (size_t i = 0; i < rows.size(); ++i)
        Visit(i, rows[i]);
    return rows;
}

std::vector<TkvrRow*> RowsInOrder(const TkvrRows* List, const TkvrRowsIndex* Index) {
    return RowsInOrder(List, Index, [](size_t, TkvrRow*) {}, [] {});
}

// The rows of List in their order (RowsInOrder), and the runs of rows of
// Section among them, each by its first and one past its last position.
std::vector<TkvrRow*> RowsAndRunsOf(const TkvrRows* List, const TkvrRowsIndex* Index, const TkvrSection* Section,
                                    std::vector<std::pair<size_t, size_t>>& Runs) {
    bool inRun = false;
    return RowsInOrder(
        List, Index,
        [&](size_t I, const TkvrRow* Row) {
            if (Row->Section() != Section) {
                inRun = false;
                return;
            }
            if (!inRun) Runs.emplace_back(I, I);
            inRun = true;
            Runs.back().second = I + 1;
        },
        [&] {
            Runs.clear();
            inRun = false;
        });
}

// Sorts every run of detail rows of Section; the rows of the list in their
// new order.
std::vector<TkvrRow*> SortDetails(TkvrRows* List, const TkvrRowsIndex* Index, TkvrSection* Section, TkvrCell* Cell,
                                  bool Descending) {
    const Integer n = Section->DesignRows()->Count();
    if (n <= 0) return RowsInOrder(List, Index);
    std::vector<std::pair<size_t, size_t>> runs;
    std::vector<TkvrRow*> rows = RowsAndRunsOf(List, Index, Section, runs);
    const Integer k = DesignRowIndex(Cell->DesignCell()->Row());
    const Integer col = Cell->Index();
    // A run of the whole list (a report of one section of details) is
    // relinked as its rows lie in memory.
    if (runs.size() == 1 && runs.front().first == 0 && runs.front().second == rows.size()) {
        TScratch<uint32_t> places;
        SortRun(rows, 0, rows.size(), n, k, col, Descending, &places);
        RelinkInMemoryOrder(List, rows, places);
        KeepMemoryOrder(places);
        return rows;
    }
    for (const auto& [first, last] : runs)
        SortRun(rows, first, last, n, k, col, Descending);
    RelinkAll(List, rows);
    return rows;
}

struct TSortRec {
    TkvrRow* FirstRow = nullptr;
    TkvrRow* LastRow = nullptr;
    Integer Count = 0;
};

bool IsChildOf(const TkvrSection* Child, const TkvrSection* Parent) {
    for (TkvrSection* section = Parent->Sections()->First(); section != nullptr; section = section->Next())
        if (section == Child) return true;
    return false;
}

// Sorts the records of a header-details section: a record is a header's rows
// with the rows of its child sections under it. The records change places
// among themselves; rows that belong to no record keep theirs.
void SortHeaderDetails(TkvrRows* List, TkvrSection* Section, TkvrCell* Cell, bool Descending) {
    const Integer n = Section->DesignRows()->Count();
    std::vector<TSortRec> records;
    for (TkvrRow* row = List->First(); row != nullptr;) {
        if (row->Section() != Section) {
            row = row->Next();
            continue;
        }
        TSortRec record{row, row, n};
        TkvrRow* next = row->Next();
        while (next != nullptr && next->Section() == Section && next->ReferencesRow() == row->ReferencesRow()) {
            record.LastRow = next;
            next = next->Next();
        }
        while (next != nullptr && next->Section() != Section && IsChildOf(next->Section(), Section) &&
               (next->Section()->ClassID() == sciHeaderDetails || next->Section()->ClassID() == sciDetailTitles ||
                next->Section()->ClassID() == sciDetails)) {
            record.LastRow = next;
            next = next->Next();
        }
        records.push_back(record);
        row = next;
    }
    if (records.size() < 2) return;
    // The value of a record: the first cell of the sorted design cell in its first n rows.
    TScratch<TkvrCell*> cells;
    cells.reserve(records.size());
    for (const TSortRec& record : records) {
        TkvrCell* found = nullptr;
        TkvrRow* row = record.FirstRow;
        for (Integer i = 0; i < record.Count && row != nullptr && found == nullptr; ++i, row = row->Next()) {
            if (auto* own = dynamic_cast<TpmrRow*>(row)) found = own->FindCell(Cell->DesignCell());
            if (row == record.LastRow) break;
        }
        cells.push_back(found);
    }
    const TScratch<size_t> order = TSortKeys(std::move(cells), {}).Order(Descending);
    // The list anew: the k-th record's place takes the k-th record of the order.
    std::vector<TkvrRow*> rows;
    size_t slot = 0;
    for (TkvrRow* row = List->First(); row != nullptr;) {
        if (slot < records.size() && row == records[slot].FirstRow) {
            const TSortRec& moved = records[order[slot]];
            for (TkvrRow* own = moved.FirstRow;; own = own->Next()) {
                rows.push_back(own);
                if (own == moved.LastRow) break;
            }
            row = records[slot].LastRow->Next();
            ++slot;
            continue;
        }
        rows.push_back(row);
        row = row->Next();
    }
    Relink(List, nullptr, nullptr, rows);
}

} // namespace

void TpmrRows::Sort(TkvrCell* Cell, bool Descending) {
    if (Cell == nullptr || Cell->DesignCell() == nullptr || Cell->DesignCell()->Section() == nullptr) return;
    TkvrSection* section = Cell->DesignCell()->Section();
    if (section->ClassID() == sciHeaderDetails) {
        SortHeaderDetails(this, section, Cell, Descending);
        if (TkvrCustomReport* report = section->Report()) report->RowsIndex()->Build();
    } else if (section->ClassID() == sciDetails) {
        TkvrCustomReport* report = section->Report();
        const bool indexed = report != nullptr && report->Items() == this;
        std::vector<TkvrRow*> rows =
            SortDetails(this, indexed ? report->RowsIndex() : nullptr, section, Cell, Descending);
        if (indexed)
            report->RowsIndex()->Assign(std::move(rows));
        else if (report != nullptr)
            report->RowsIndex()->Build();
    }
}

// --- grouping -----------------------------------------------------------------------------------

namespace {

// The key under which rows group: the display texts of the listed cells,
// each as SameText compares texts (byte length, then the code points with
// ASCII letters folded; an ill-formed sequence reads as U+FFFD), so that two
// rows get one key exactly when every listed cell of one shows the same text
// as the other's.
std::string FoldedKey(const std::vector<std::string_view>& Texts) {
    std::string key;
    for (const std::string_view text : Texts) {
        const std::string folded = rtl::UpperCase(rtl::IsValidUtf8(text) ? std::string(text) : rtl::ValidUtf8(text));
        key += std::to_string(text.size());
        key += ':';
        key += std::to_string(folded.size());
        key += ':';
        key += folded;
    }
    return key;
}

// Whether a cell shows its stored text as its design cell shows any text:
// the engine's plain text cells under the engine's design cells, whose shown
// text follows from the text alone (and the cell's IsNull) while the design
// cell stays as it is. Each pair of classes is checked once.
class TShownAsStored {
public:
    bool operator()(const TkvrCell* Cell, const TkvrDesignCell* DesignCell) {
        const std::type_info* cell = &typeid(*Cell);
        const std::type_info* design = DesignCell != nullptr ? &typeid(*DesignCell) : nullptr;
        for (const TSeen& seen : FSeen)
            if (seen.Cell == cell && seen.Design == design) return seen.Answer;
        const bool plainText =
            *cell == typeid(TpmrTextReportCell) || *cell == typeid(TpmrColorTextCell) || *cell == typeid(TkvrTextReportCell);
        const bool plainDesign = design == nullptr || *design == typeid(TpmrDesignCell) || *design == typeid(TkvrDesignCell);
        FSeen.push_back({cell, design, plainText && plainDesign});
        return FSeen.back().Answer;
    }

private:
    struct TSeen {
        const std::type_info* Cell;
        const std::type_info* Design;
        bool Answer;
    };
    std::vector<TSeen> FSeen;
};

// The groups of the rows of a run: each row's group as a number, rows of one
// key sharing one; none for a row that lacks a cell for one of the listed
// design cells. A row is first looked up by what its cells hold (the stored
// texts of the cells that show them as they are, the shown texts of the
// others), which costs no text made; each distinct set of those is shown and
// folded once.
class TGroupKeys {
public:
    static constexpr uint32_t None = std::numeric_limits<uint32_t>::max();

    explicit TGroupKeys(const TkvrDesignCellList& DesignCells)
        : FDesignCells(DesignCells), FColumns(static_cast<size_t>(std::max<Int64>(DesignCells.Count(), 0))) {}

    // The group of a row of those cells (its cells before its first child
    // that is no cell). What each listed cell holds is numbered by column,
    // found first by where its stored text lies; a row's group is then
    // looked up by those numbers.
    uint32_t GroupOf(TkvrCell* const* Cells, size_t Count) {
        FIds.clear();
        FListed.clear();
        for (size_t i = 0; i < FColumns.size(); ++i) {
            const TkvrDesignCell* designCell = FDesignCells.Items(static_cast<Int64>(i));
            const TkvrCell* cell = nullptr;
            for (size_t c = 0; c < Count && cell == nullptr; ++c)
                if (Cells[c]->DesignCell() == designCell) cell = Cells[c];
            if (cell == nullptr) return None;
            FListed.push_back(cell);
            FIds.push_back(FColumns[i].IdOf(cell, FShownAsStored(cell, designCell)));
        }
        if (const uint32_t* found = FByIds.Find(FIds.data())) return *found;
        std::vector<std::string> shown;
        shown.reserve(FListed.size());
        for (const TkvrCell* cell : FListed)
            shown.push_back(cell->DisplayText());
        const auto [group, added] =
            FByFolded.try_emplace(FoldedKey({shown.begin(), shown.end()}), static_cast<uint32_t>(FByFolded.size()));
        FByIds.Add(FIds.data(), group->second);
        return group->second;
    }
    size_t Count() const { return FByFolded.size(); }

private:
    // The group of each set of the columns' value numbers seen: an
    // open-addressed table of the sets, which lie one after another, each
    // followed by its group.
    class TIdSets {
    public:
        explicit TIdSets(size_t Width) : FWidth(Width) {}
        const uint32_t* Find(const uint32_t* Ids) const {
            if (FSlots.empty()) return nullptr;
            for (size_t at = Hash(Ids) & FMask;; at = (at + 1) & FMask) {
                const uint32_t entry = FSlots[at];
                if (entry == 0) return nullptr;
                const uint32_t* set = FSets.data() + size_t(entry - 1) * (FWidth + 1);
                size_t i = 0;
                while (i < FWidth && Ids[i] == set[i])
                    ++i;
                if (i == FWidth) return set + FWidth;
            }
        }
        void Add(const uint32_t* Ids, uint32_t Group) {
            const size_t count = FSets.size() / (FWidth + 1);
            if ((count + 1) * 2 > FSlots.size()) Grow();
            FSets.insert(FSets.end(), Ids, Ids + FWidth);
            FSets.push_back(Group);
            Place(static_cast<uint32_t>(count + 1));
        }

    private:
        size_t Hash(const uint32_t* Ids) const {
            uint64_t h = 0x9E3779B97F4A7C15ULL;
            for (size_t i = 0; i < FWidth; ++i)
                h = (h ^ Ids[i]) * 0xBF58476D1CE4E5B9ULL;
            return static_cast<size_t>(h ^ (h >> 31));
        }
        void Place(uint32_t Entry) {
            for (size_t at = Hash(FSets.data() + size_t(Entry - 1) * (FWidth + 1)) & FMask;; at = (at + 1) & FMask)
                if (FSlots[at] == 0) {
                    FSlots[at] = Entry;
                    return;
                }
        }
        void Grow() {
            FSlots.assign(std::max<size_t>(64, FSlots.size() * 2), 0);
            FMask = FSlots.size() - 1;
            const size_t count = FSets.size() / (FWidth + 1);
            for (size_t entry = 1; entry <= count; ++entry)
                Place(static_cast<uint32_t>(entry));
        }

        const size_t FWidth;
        std::vector<uint32_t> FSets;
        std::vector<uint32_t> FSlots; // an entry's place in FSets plus one; 0 for none
        size_t FMask = 0;
    };

    // What the cells of one listed column hold, each distinct value
    // numbered: the stored text (and whether the cell is null) of a cell
    // that shows it as it is, else the shown text.
    class TColumn {
    public:
        uint32_t IdOf(const TkvrCell* Cell, bool ShownAsStored) {
            std::string_view text;
            if (ShownAsStored) {
                text = static_cast<const TkvrTextReportCell*>(Cell)->Text();
                if (const uint32_t* known = FByPlace.Find(text, Cell->IsNull() ? 1 : 0)) return *known;
                FPiece.assign(1, Cell->IsNull() ? 'N' : 'T');
                FPiece += text;
            } else {
                FPiece.assign(1, 'S');
                FPiece += Cell->DisplayText();
            }
            const auto [found, added] = FIds.try_emplace(FPiece, static_cast<uint32_t>(FIds.size()));
            if (ShownAsStored) FByPlace.Add(text, Cell->IsNull() ? 1 : 0, found->second);
            return found->second;
        }

    private:
        TTextIds FByPlace;
        std::unordered_map<std::string, uint32_t> FIds;
        std::string FPiece;
    };

    const TkvrDesignCellList& FDesignCells;
    std::vector<TColumn> FColumns;
    TShownAsStored FShownAsStored;
    std::vector<uint32_t> FIds;
    std::vector<const TkvrCell*> FListed;
    TIdSets FByIds{FColumns.size()};
    std::unordered_map<std::string, uint32_t> FByFolded;
};

bool Listed(const TkvrDesignCellList& DesignCells, const TkvrDesignCell* DesignCell) {
    for (Int64 i = 0; i < DesignCells.Count(); ++i)
        if (DesignCells.Items(i) == DesignCell) return true;
    return false;
}

// Detail and item numbers count rows; they are not amounts, and their sums
// over a large group would leave the Integer range.
bool IsRowNumber(const TkvrCell* Cell) {
    return kvrLists::NodeCast<const TpmrSysDetailNumberLayout>(Cell->Layout()) != nullptr ||
           kvrLists::NodeCast<const TpmrSysItemNumberLayout>(Cell->Layout()) != nullptr;
}

// Which layouts of a run number its rows, each layout checked once.
class TRowNumberLayouts {
public:
    bool operator()(const TkvrCell* Cell) {
        const TkvrLayout* layout = Cell->Layout();
        for (const auto& [seen, numbers] : FSeen)
            if (seen == layout) return numbers;
        const bool numbers = IsRowNumber(Cell);
        FSeen.emplace_back(layout, numbers);
        return numbers;
    }

private:
    std::vector<std::pair<const TkvrLayout*, bool>> FSeen;
};

// Every cell of row Target but the listed ones and the row numbers gets the
// sum of itself and row Source's cell at the same position.
// Which leading cells of a row a merge into it sums, as bits by position:
// all but the listed ones and the row numbers. A row of more leading cells
// than bits answers WideRow, and its cells are judged at the merge.
constexpr uint64_t WideRow = ~uint64_t{0};
uint64_t SummedCells(TkvrCell* const* Cells, size_t Count, const TkvrDesignCellList& DesignCells,
                     TRowNumberLayouts& RowNumbers) {
    if (Count >= 64) return WideRow;
    uint64_t summed = 0;
    for (size_t i = 0; i < Count; ++i)
        if (!Listed(DesignCells, Cells[i]->DesignCell()) && !RowNumbers(Cells[i])) summed |= uint64_t{1} << i;
    return summed;
}

// Every cell of row Target but the listed ones and the row numbers (Summed,
// its SummedCells) gets the sum of itself and row Source's cell at the same
// position. The other cells of either row are not read.
void MergeInto(const TRunCells& Cells, size_t Target, size_t Source, uint64_t Summed,
               const TkvrDesignCellList& DesignCells, TRowNumberLayouts& RowNumbers) {
    TkvrCell* const* mine = Cells.Leading(Target);
    TkvrCell* const* theirs = Cells.Leading(Source);
    const size_t count = std::min(Cells.LeadingCount(Target), Cells.LeadingCount(Source));
    if (Summed == WideRow) {
        for (size_t i = 0; i < count; ++i)
            if (!Listed(DesignCells, mine[i]->DesignCell()) && !RowNumbers(mine[i])) mine[i]->SumCell(theirs[i]);
        return;
    }
    for (; Summed != 0; Summed &= Summed - 1)
        if (const auto i = static_cast<size_t>(std::countr_zero(Summed)); i < count) mine[i]->SumCell(theirs[i]);
}

// The rows merged into others, freed when the grouping ends, also when a sum
// raises (an amount past the money range): each leaves its section's row list
// and the report's rows, so that no value is left counted twice, and the
// report's row index lists the rows left. The report's rows are known by
// their places in the list (All); the rows left are linked anew among
// themselves at once, and the merged ones, taken out of the links first, go
// as they lie in memory, where a row leaving the list one by one relinked
// its neighbours, scattered by the sorts.
class TMergedRows {
public:
    TMergedRows(TpmrCustomReport* Report, std::vector<TkvrRow*> All)
        : FReport(Report), FAll(std::move(All)), FGone(FAll.size(), false) {}
    TMergedRows(const TMergedRows&) = delete;
    TMergedRows& operator=(const TMergedRows&) = delete;
    ~TMergedRows() {
        std::vector<TkvrRow*> kept;
        kept.reserve(FAll.size() - FCount);
        for (size_t i = 0; i < FAll.size(); ++i)
            if (!FGone[i]) kept.push_back(FAll[i]);
        if (FCount == 0) {
            FReport->RowsIndex()->Assign(std::move(kept));
            return;
        }
        // The merged rows as they lie in memory.
        TScratch<TkvrRow*> merged;
        merged.reserve(FCount);
        if (FMemoryOrder.size() == FAll.size()) {
            for (const uint32_t place : FMemoryOrder)
                if (FGone[place]) merged.push_back(FAll[place]);
        } else {
            TScratch<uintptr_t> addresses;
            addresses.reserve(FCount);
            for (size_t i = 0; i < FAll.size(); ++i)
                if (FGone[i]) addresses.push_back(reinterpret_cast<uintptr_t>(static_cast<const void*>(FAll[i])));
            SortAddresses(addresses);
            for (const uintptr_t address : addresses)
                merged.push_back(reinterpret_cast<TkvrRow*>(address));
        }
        // A merged row out of the links is marked as its own next row, which no row in a list is.
        std::vector<TkvrSection*> sections;
        for (size_t i = 0; i < merged.size(); ++i) {
            if (i + RowsAhead < merged.size()) __builtin_prefetch(merged[i + RowsAhead], 1);
            TkvrRow* row = merged[i];
            if (TkvrSection* section = row->TkvrRow::Section();
                section != nullptr && std::find(sections.begin(), sections.end(), section) == sections.end())
                sections.push_back(section);
            row->SetPrior(nullptr);
            row->SetNext(row);
        }
        for (TkvrSection* section : sections) {
            TkvrRowList* list = section->Rows();
            std::vector<TkvrRow*> left;
            left.reserve(static_cast<size_t>(list->Count()));
            for (Int64 i = 0; i < list->Count(); ++i) {
                if (i + static_cast<Int64>(RowsAhead) < list->Count())
                    __builtin_prefetch(list->Items(i + static_cast<Int64>(RowsAhead)));
                if (TkvrRow* row = list->Items(i); row->TkvrNode::Next() != row) left.push_back(row);
            }
            list->Clear();
            list->SetCapacity(static_cast<Int64>(left.size()));
            for (TkvrRow* row : left)
                list->Add(row);
        }
        RelinkAll(FReport->Items(), kept);
        // The merged rows and their cells counted out of their pool at once.
        const kvrLists::TFreeBatch batch;
        for (size_t i = 0; i < merged.size(); ++i) {
            if (i + RowsAhead < merged.size()) __builtin_prefetch(merged[i + RowsAhead], 1);
            merged[i]->SetNext(nullptr);
            FReport->Items()->Remove(merged[i]);
        }
        FReport->RowsIndex()->Assign(std::move(kept));
    }
    // The row at that place of the list was merged into another.
    void Add(size_t Place) {
        if (!FGone[Place]) ++FCount;
        FGone[Place] = true;
    }
    TkvrRow* Row(size_t Place) const { return FAll[Place]; }
    size_t Count() const { return FAll.size(); }
    // The places of all rows by their addresses, where a walk over them all
    // found it: the merged rows are then freed in that order unsorted.
    void SetMemoryOrder(const TScratch<uint32_t>& Order) { FMemoryOrder = Order; }

private:
    TpmrCustomReport* FReport;
    std::vector<TkvrRow*> FAll;
    std::vector<bool> FGone;
    size_t FCount = 0;
    TScratch<uint32_t> FMemoryOrder;
};

// The sums of a run's groups, made in the pass that reads the rows as they
// lie in memory, where merging each row into the row before it of its group
// read the two rows, scattered by the sorts, one merge after the other. It
// serves a run whose grouped rows all show one list of cells and sum only the
// engine's money and whole-number cells, whose sums are exact, so that every
// order of adding a group's values gives one sum: each summed cell of a
// group's first row is set once to its group's total. Where some order of
// adding could leave the range of the cells' values (the magnitudes of a
// group's values add up past it), it serves not, and the rows are merged one
// by one, so that a sum raises where it always did.
class TGroupSums {
public:
    // A row of group Group, its leading cells and the positions that a merge
    // into it sums (SummedCells).
    void Add(uint32_t Group, TkvrCell* const* Cells, size_t Count, uint64_t Summed) {
        if (!FUsable) return;
        if (!FStarted) {
            FStarted = true;
            FCount = Count;
            FSummed = Summed;
            if (Summed == WideRow) {
                FUsable = false;
                return;
            }
            for (uint64_t mask = Summed; mask != 0; mask &= mask - 1)
                FPositions.push_back(static_cast<size_t>(std::countr_zero(mask)));
            FTypes.assign(FPositions.size(), nullptr);
            FKinds.assign(FPositions.size(), TKind::Money);
        } else if (Count != FCount || Summed != FSummed) {
            FUsable = false;
            return;
        }
        const size_t width = FPositions.size();
        if (Group >= FRows.size()) {
            FRows.resize(size_t(Group) + 1, 0);
            FSums.resize(FRows.size() * width);
        }
        ++FRows[Group];
        for (size_t p = 0; p < width; ++p) {
            const TkvrCell* cell = Cells[FPositions[p]];
            const std::type_info* type = &typeid(*cell);
            if (type != FTypes[p]) {
                TKind kind = TKind::Money;
                if (!KindOf(*type, kind) || (FTypes[p] != nullptr && kind != FKinds[p])) {
                    FUsable = false;
                    return;
                }
                FTypes[p] = type;
                FKinds[p] = kind;
            }
            const Int64 value = FKinds[p] == TKind::Money ? cell->AsCurrency().Raw() : Int64{cell->AsInteger()};
            TSum& sum = FSums[size_t(Group) * width + p];
            sum.Total += value;
            sum.Magnitude += value < 0 ? -static_cast<__int128>(value) : static_cast<__int128>(value);
        }
    }

    // Sets the summed cells of the first row of every group of more than
    // one row (FirstOf: each group's first row in the run) to the group's
    // sums; false, and no cell changed, where the sums cannot be made so.
    bool Apply(const TRunCells& Cells, const TScratch<size_t>& FirstOf) const {
        if (!FUsable) return false;
        const size_t width = FPositions.size();
        for (size_t g = 0; g < FRows.size(); ++g)
            if (FRows[g] > 1)
                for (size_t p = 0; p < width; ++p)
                    if (FSums[g * width + p].Magnitude > (FKinds[p] == TKind::Money
                                                               ? __int128{std::numeric_limits<Int64>::max()}
                                                               : __int128{std::numeric_limits<Integer>::max()}))
                        return false;
        for (size_t g = 0; g < FRows.size(); ++g) {
            if (FRows[g] < 2) continue;
            TkvrCell* const* cells = Cells.Leading(FirstOf[g]);
            for (size_t p = 0; p < width; ++p) {
                const auto total = static_cast<Int64>(FSums[g * width + p].Total);
                if (FKinds[p] == TKind::Money)
                    cells[FPositions[p]]->SetAsCurrency(Currency::FromRaw(total));
                else
                    cells[FPositions[p]]->SetAsInteger(static_cast<Integer>(total));
            }
        }
        return true;
    }

private:
    enum class TKind : uint8_t { Money, Whole };
    struct TSum {
        __int128 Total = 0;
        __int128 Magnitude = 0; // the sum of the values' magnitudes
    };

    // The engine's cells whose value is their money amount or whole number
    // as they keep it, and whose sum of two is that of their values.
    static bool KindOf(const std::type_info& Type, TKind& Kind) {
        if (Type == typeid(TpmrCurrencyReportCell) || Type == typeid(TpmrColorCurrencyCell) ||
            Type == typeid(TkvrCurrencyReportCell)) {
            Kind = TKind::Money;
            return true;
        }
        if (Type == typeid(TpmrIntegerCell) || Type == typeid(TkvrIntegerReportCell)) {
            Kind = TKind::Whole;
            return true;
        }
        return false;
    }

    bool FUsable = true;
    bool FStarted = false;
    size_t FCount = 0;
    uint64_t FSummed = 0;
    std::vector<size_t> FPositions; // the summed positions
    std::vector<const std::type_info*> FTypes; // the class last met at each
    std::vector<TKind> FKinds;
    std::vector<uint32_t> FRows; // the rows of each group
    std::vector<TSum> FSums;     // each group's sums, position by position
};

// Merges each row of the run into the nearest earlier row of the same key
// (from the last row to the second, so that a group's values gather in its
// first row), then numbers the rows left.
void GroupRun(std::vector<TpmrRow*>& Run, size_t Start, const TkvrDesignCellList& DesignCells, TMergedRows& Merged) {
    // The group of every row, the rows taken as they lie in memory.
    const TRunCells cells(Run);
    TScratch<uint32_t> groupOf(Run.size());
    TScratch<uint64_t> summed(Run.size());
    TGroupKeys keys(DesignCells);
    TRowNumberLayouts rowNumbers;
    TGroupSums sums;
    const TScratch<uint32_t>& order = cells.Order();
    for (size_t v = 0; v < order.size(); ++v) {
        // The rows some places on, asked for: where their cells are listed
        // and their places in the arrays by row, then the list.
        if (v + 2 * RowsAhead < order.size()) {
            const uint32_t ahead = order[v + 2 * RowsAhead];
            cells.PrefetchPlace(ahead);
            __builtin_prefetch(&groupOf[ahead], 1);
            __builtin_prefetch(&summed[ahead], 1);
        }
        if (v + RowsAhead < order.size()) cells.PrefetchList(order[v + RowsAhead]);
        const uint32_t r = order[v];
        groupOf[r] = keys.GroupOf(cells.Leading(r), cells.LeadingCount(r));
        summed[r] = SummedCells(cells.Leading(r), cells.LeadingCount(r), DesignCells, rowNumbers);
        if (groupOf[r] != TGroupKeys::None) sums.Add(groupOf[r], cells.Leading(r), cells.LeadingCount(r), summed[r]);
    }
    // The nearest earlier row of the same key, found for every row in one
    // pass, and each group's first row.
    constexpr size_t none = std::numeric_limits<size_t>::max();
    TScratch<size_t> earlier(Run.size(), none);
    TScratch<size_t> firstOf(keys.Count(), none);
    {
        std::vector<size_t> latest(keys.Count(), none);
        for (size_t r = 0; r < Run.size(); ++r) {
            if (groupOf[r] == TGroupKeys::None) continue;
            earlier[r] = latest[groupOf[r]];
            if (earlier[r] == none) firstOf[groupOf[r]] = r;
            latest[groupOf[r]] = r;
        }
    }
    std::vector<bool> gone(Run.size(), false);
    if (Start == 0 && Run.size() == Merged.Count()) Merged.SetMemoryOrder(cells.Order());
    const bool summedAtOnce = sums.Apply(cells, firstOf);
    for (size_t r = Run.size(); r-- > 1;) {
        // The cells summed of rows a few places on, asked for now: where
        // they are listed, then the cells (of a row that is merged, and of
        // the row it is merged into).
        constexpr size_t mergesAhead = 4 * RowsAhead;
        if (!summedAtOnce && r >= 2 * mergesAhead) cells.PrefetchList(r - 2 * mergesAhead);
        if (!summedAtOnce && r >= mergesAhead) {
            const size_t ahead = r - mergesAhead;
            const size_t nearer = r - mergesAhead / 2;
            if (earlier[ahead] != none) {
                cells.PrefetchCellsAt(ahead, summed[earlier[ahead]]);
                cells.PrefetchList(earlier[ahead]);
            }
            if (earlier[nearer] != none) cells.PrefetchCellsAt(earlier[nearer], summed[earlier[nearer]]);
        }
        if (earlier[r] != none) {
            if (!summedAtOnce) MergeInto(cells, earlier[r], r, summed[earlier[r]], DesignCells, rowNumbers);
            gone[r] = true;
            Merged.Add(Start + r);
        }
    }
    if (Run.front()->TkvrRow::FindCell("TpmrSysDetailNumberLayout") == nullptr) return;
    Integer number = 1;
    for (size_t r = 0; r < Run.size(); ++r)
        if (!gone[r])
            if (TkvrCell* cell = Run[r]->TkvrRow::FindCell("TpmrSysDetailNumberLayout")) cell->SetAsInteger(number++);
}

} // namespace

void TpmrCustomReport::GroupBy(const TkvrDesignCellList& DesignCells) {
    // The runs, each with its first place in the list, found in the pass
    // that reads the rows in their order.
    std::vector<std::pair<size_t, std::vector<TpmrRow*>>> runs;
    const TkvrSection* current = nullptr;
    bool ended = false;
    std::vector<TkvrRow*> rows = RowsInOrder(
        Items(), RowsIndex(),
        [&](size_t I, TkvrRow* Row) {
            if (ended) return;
            auto* row = kvrLists::NodeCast<TpmrRow>(Row);
            if (row == nullptr) {
                ended = true; // the rows of the engine end here
                return;
            }
            if (runs.empty() || row->TkvrRow::Section() != current) {
                runs.emplace_back(I, std::vector<TpmrRow*>());
                // Room for every row in the first run, mostly the only one.
                const auto listed = static_cast<size_t>(std::max<Integer>(Items()->Count(), 0));
                if (runs.size() == 1 && listed > I) runs.back().second.reserve(listed - I);
            }
            current = row->TkvrRow::Section();
            runs.back().second.push_back(row);
        },
        [&] {
            runs.clear();
            current = nullptr;
            ended = false;
        });
    TMergedRows merged(this, std::move(rows));
    for (auto& [start, run] : runs)
        if (run.size() > 1) GroupRun(run, start, DesignCells, merged);
}
