#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "framework/objects/prmStrings.h"
#include "framework/params/kvrKeptTable.h"
#include "framework/params/kvrListsCast.h"
#include "framework/params/kvrListsFree.h"
#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlUnicode.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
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

// --- the walks' threads -------------------------------------------------------------------------

// A few threads, made once for the process and kept, that read the rows of a
// large run beside the calling thread: the walks of the sorts and of the
// grouping over a million rows, their cells and their keys wait on memory,
// row after row, and several cores wait on several rows at once. A pass is
// cut into parts by range, each read with caches of its own and written to
// places of its own, and the parts are joined in their order on the calling
// thread, so that the result is the one pass's. Only reads of the engine's
// own classes run on these threads (a class of a module's may keep caches
// of its own in its reads: the walks keep those rows on the calling thread),
// and the only writes there are to the links of rows and to the numbers of
// the engine's number cells, each a word of its own row or cell that nothing
// reads meanwhile; every call of a layout, every free and every cell summed
// stays on the calling thread, in its order.
class TWalkThreads {
public:
    // Runs that short are walked on the calling thread alone.
    static constexpr size_t FewestRows = 50000;
    // The parts a pass over Count items is cut into: one below FewestRows.
    static size_t PartsFor(size_t Count) { return Count < FewestRows ? 1 : Threads(); }
    // The part P of Parts of Count items: its first item and one past its last.
    static std::pair<size_t, size_t> Range(size_t Count, size_t Parts, size_t P) {
        return {Count * P / Parts, Count * (P + 1) / Parts};
    }

    // Runs Part(p) for each p below Parts, at once on the calling thread and
    // the kept ones, and returns when all have ended; the exception of the
    // first part that raised one is raised again. A call from another thread
    // while the threads serve one runs its parts on its own thread, in turn.
    template <typename F> static void Run(size_t Parts, F&& Part) {
        if (Parts <= 1) {
            if (Parts == 1) Part(size_t{0});
            return;
        }
        if (TWalkThreads* threads = Kept(); threads != nullptr && threads->FServing.try_lock()) {
            const std::lock_guard<std::mutex> serving(threads->FServing, std::adopt_lock);
            threads->RunParts(Parts, [&](size_t P) { Part(P); });
            return;
        }
        for (size_t p = 0; p < Parts; ++p)
            Part(p);
    }
    // Runs Part(first, last, p) for the range of each part p of Parts of
    // Count items, as Run does.
    template <typename F> static void Ranges(size_t Count, size_t Parts, F&& Part) {
        Run(Parts, [&](size_t P) {
            const auto [first, last] = Range(Count, Parts, P);
            Part(first, last, P);
        });
    }
    // Runs Each(i) for every i below Count, range by range, as Run does.
    template <typename F> static void ForEach(size_t Count, size_t Parts, F&& Each) {
        Ranges(Count, Parts, [&](size_t First, size_t Last, size_t) {
            for (size_t i = First; i < Last; ++i)
                Each(i);
        });
    }

private:
    using TPart = std::function<void(size_t)>;

    static size_t Threads() {
        static const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
        return threads;
    }
    // The process's threads, never freed; made anew in a child process,
    // which has none of its parent's. As many as start (the calling thread
    // takes the parts none of them takes).
    static TWalkThreads* Kept() {
        if (Threads() < 2) return nullptr;
        static std::mutex making;
        static TWalkThreads* kept = nullptr;
        static pid_t keptFor = 0;
        const std::lock_guard<std::mutex> lock(making);
        if (kept == nullptr || keptFor != ::getpid()) {
            kept = new (std::nothrow) TWalkThreads;
            keptFor = ::getpid();
            if (kept == nullptr) return nullptr;
            for (size_t i = 1; i < Threads(); ++i)
                try {
                    std::thread([threads = kept] { threads->Serve(); }).detach();
                } catch (const std::system_error&) {
                    break;
                }
        }
        return kept;
    }

    void RunParts(size_t Parts, const TPart& Part) {
        std::vector<std::exception_ptr> raised(Parts);
        {
            const std::lock_guard<std::mutex> lock(FLock);
            FPart = &Part;
            FRaised = &raised;
            FParts = Parts;
            FNext = 0;
            FEnded = 0;
            ++FRound;
        }
        FWork.notify_all();
        TakeParts();
        {
            std::unique_lock<std::mutex> lock(FLock);
            FDone.wait(lock, [&] { return FEnded == FParts; });
            FPart = nullptr;
            FRaised = nullptr;
        }
        for (const std::exception_ptr& error : raised)
            if (error) std::rethrow_exception(error);
    }

    // Runs parts not yet taken until there are none.
    void TakeParts() {
        for (;;) {
            size_t part = 0;
            const TPart* work = nullptr;
            std::vector<std::exception_ptr>* raised = nullptr;
            {
                const std::lock_guard<std::mutex> lock(FLock);
                if (FPart == nullptr || FNext >= FParts) return;
                part = FNext++;
                work = FPart;
                raised = FRaised;
            }
            try {
                (*work)(part);
            } catch (...) {
                (*raised)[part] = std::current_exception();
            }
            bool last = false;
            {
                const std::lock_guard<std::mutex> lock(FLock);
                last = ++FEnded == FParts;
            }
            if (last) FDone.notify_all();
        }
    }

    void Serve() {
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(FLock);
                FWork.wait(lock, [&] { return FRound != seen; });
                seen = FRound;
            }
            TakeParts();
        }
    }

    std::mutex FServing; // held by the call the threads serve
    std::mutex FLock;
    std::condition_variable FWork;
    std::condition_variable FDone;
    const TPart* FPart = nullptr;
    std::vector<std::exception_ptr>* FRaised = nullptr;
    size_t FParts = 0;
    size_t FNext = 0;
    size_t FEnded = 0;
    uint64_t FRound = 0;
};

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

// The same, whose items are left unset when the array grows: for arrays of
// which every item is written before it is read, where setting a million of
// them first cost a pass over their memory.
template <typename T> struct TScratchUnsetAllocator : TScratchAllocator<T> {
    template <typename U> struct rebind {
        using other = TScratchUnsetAllocator<U>;
    };
    TScratchUnsetAllocator() = default;
    template <typename U> TScratchUnsetAllocator(const TScratchUnsetAllocator<U>&) noexcept {}
    template <typename U> void construct(U* At) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(At)) U;
    }
    template <typename U, typename... TArgs> void construct(U* At, TArgs&&... Args) {
        ::new (static_cast<void*>(At)) U(std::forward<TArgs>(Args)...);
    }
};
template <typename T> using TScratchUnset = std::vector<T, TScratchUnsetAllocator<T>>;

// Item(i) of every i below Count for which Keep(i) holds, in their order,
// into Out: for many, counted range by range on the walks' threads and then
// taken there, each range from its own place on.
template <typename TOut, typename TKeep, typename TItem> void Gather(size_t Count, TKeep&& Keep, TItem&& Item, TOut& Out) {
    const size_t parts = TWalkThreads::PartsFor(Count);
    std::vector<size_t> at(parts + 1, 0);
    TWalkThreads::Ranges(Count, parts, [&](size_t first, size_t last, size_t P) {
        size_t kept = 0;
        for (size_t i = first; i < last; ++i)
            if (Keep(i)) ++kept;
        at[P + 1] = kept;
    });
    std::partial_sum(at.begin(), at.end(), at.begin());
    Out.resize(at[parts]);
    TWalkThreads::Ranges(Count, parts, [&](size_t first, size_t last, size_t P) {
        size_t to = at[P];
        for (size_t i = first; i < last; ++i)
            if (Keep(i)) Out[to++] = Item(i);
    });
}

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
// addresses of the rows at them rising (so that, the rows lying apart, no
// place comes twice), checked range by range on the walks' threads for many
// rows. The kept order goes with the first walk that asks, whether it serves
// or not.
template <typename TRow> bool TakeKnownOrder(const std::vector<TRow*>& Rows, TScratch<uint32_t>& Order) {
    std::vector<uint32_t> known;
    known.swap(KnownMemoryOrder());
    if (known.size() != Rows.size() || known.size() < 512) return false;
    const auto below = [&](size_t V) {
        return std::less<const void*>()(static_cast<const void*>(Rows[known[V - 1]]),
                                        static_cast<const void*>(Rows[known[V]]));
    };
    const size_t parts = TWalkThreads::PartsFor(known.size());
    std::vector<char> rising(parts, 1);
    TWalkThreads::Ranges(known.size(), parts, [&](size_t first, size_t last, size_t P) {
        for (size_t v = first; v < last; ++v) {
            // The place ahead is checked only when its turn comes: prefetch it when in range.
            if (v + 2 * RowsAhead < last && known[v + 2 * RowsAhead] < Rows.size())
                __builtin_prefetch(&Rows[known[v + 2 * RowsAhead]]);
            if (known[v] >= Rows.size() || (v > first && !below(v))) {
                rising[P] = 0;
                return;
            }
        }
    });
    if (std::find(rising.begin(), rising.end(), 0) != rising.end()) return false;
    for (size_t p = 1; p < parts; ++p)
        if (!below(TWalkThreads::Range(known.size(), parts, p).first)) return false;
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
        const size_t parts = TWalkThreads::PartsFor(visit.size());
        // The cells in the order of the visit, read in a pass whose loads
        // wait on none before them.
        TScratchUnset<TkvrCell*> visited(visit.size());
        TWalkThreads::Ranges(visit.size(), parts, [&](size_t first, size_t last, size_t) {
            for (size_t v = first; v < last; ++v)
                visited[v] = FCells[visit[v]];
        });
        // The kind of the first cell is the kind of all, or the cells are
        // compared as they compare themselves (some cell missing, or of
        // another kind): each cell's class is checked in the pass that reads
        // its value, and where one is not of the kind, what was read is dropped.
        FKind = visited.empty() ? TKind::Cells : KindOf(visited.front());
        if (FKind == TKind::Cells) return;
        FValueOf.resize(FCells.size());
        if (parts > 1) {
            ReadInParts(visit, visited, parts);
        } else {
            TReading reading;
            if (!Read(visit, visited, 0, visit.size(), reading)) {
                Drop();
                return;
            }
            FValues = std::move(reading.Values);
            for (size_t i = 0; i < FValues.size(); ++i)
                if (FKind == TKind::Text) FValues[i].Number = reading.Firsts[i]->AsCurrency().Raw();
        }
        if (FKind == TKind::Cells) return;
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
        // Of many records and few ranks, the records are counted range by
        // range on the walks' threads, and each range puts its records in
        // their places from its own start for each rank, after those of the
        // ranges before it.
        if (const size_t parts = TWalkThreads::PartsFor(FCells.size());
            parts > 1 && size_t{FRanks} * parts <= FCells.size() / 4) {
            std::vector<std::vector<size_t>> starts(parts, std::vector<size_t>(FRanks, 0));
            TWalkThreads::Ranges(FCells.size(), parts, [&](size_t first, size_t last, size_t P) {
                for (size_t record = first; record < last; ++record)
                    ++starts[P][slot(record)];
            });
            size_t at = 0;
            for (uint32_t rank = 0; rank < FRanks; ++rank)
                for (size_t p = 0; p < parts; ++p)
                    at += std::exchange(starts[p][rank], at);
            TWalkThreads::Ranges(FCells.size(), parts, [&](size_t first, size_t last, size_t P) {
                for (size_t record = first; record < last; ++record)
                    order[starts[P][slot(record)]++] = record;
            });
            return order;
        }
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

    static TKind KindOf(const TkvrCell* Cell) {
        if (Cell == nullptr) return TKind::Cells;
        const std::type_info& type = typeid(*Cell);
        if (type == typeid(TpmrTextReportCell) || type == typeid(TpmrColorTextCell)) return TKind::Text;
        if (type == typeid(TpmrDataCell) || type == typeid(TpmrCodeNameCell)) return TKind::Data;
        return TKind::Cells;
    }

    // The cells are compared as they compare themselves.
    void Drop() {
        FKind = TKind::Cells;
        FValues.clear();
        FValueOf.clear();
    }

    // The distinct values of a stretch of the visit, numbered in the order
    // they are met, with the first cell of each (a text's amount is read
    // from it, on the calling thread), and which one each record holds.
    struct TReading {
        std::vector<TValue> Values;
        std::vector<const TkvrCell*> Firsts;
        std::unordered_map<std::string, uint32_t> Seen;
    };

    // Reads the values of the visit's records First to Last into Reading
    // and FValueOf; false where a cell is not of the kind. A value is looked
    // up first by where its text lies (the report keeps a short text of a
    // column once, so the cells of one value mostly share its bytes), then
    // under its text (and, for data cells, its number) in a buffer used
    // again for every record; only a new value is stored.
    bool Read(const TScratch<uint32_t>& Visit, const TScratchUnset<TkvrCell*>& Visited, size_t First, size_t Last,
              TReading& Reading) {
        TTextIds byPlace;
        std::string key;
        for (size_t v = First; v < Last; ++v) {
            // The cells a few places on and then their texts, asked for now.
            if (v + 2 * RowsAhead < Last && Visited[v + 2 * RowsAhead] != nullptr)
                PrefetchBytes(Visited[v + 2 * RowsAhead], sizeof(TkvrDataReportCell));
            if (v + RowsAhead < Last && KindOf(Visited[v + RowsAhead]) == FKind)
                __builtin_prefetch(static_cast<const TkvrTextReportCell*>(Visited[v + RowsAhead])->TextPlace());
            const uint32_t c = Visit[v];
            TkvrCell* cell = Visited[v];
            if (KindOf(cell) != FKind) return false;
            const std::string_view text = static_cast<const TkvrTextReportCell*>(cell)->Text(); // what AsString answers
            const Int64 data = FKind == TKind::Data ? cell->AsData() : 0;
            if (const uint32_t* known = byPlace.Find(text, data)) {
                FValueOf[c] = *known;
                continue;
            }
            key.assign(text);
            if (FKind == TKind::Data) {
                const auto number = static_cast<uint64_t>(data);
                for (int shift = 0; shift < 64; shift += 8)
                    key += static_cast<char>((number >> shift) & 0xFF);
            }
            auto found = Reading.Seen.find(key);
            if (found == Reading.Seen.end()) {
                found = Reading.Seen.emplace(key, static_cast<uint32_t>(Reading.Values.size())).first;
                TValue value;
                value.Number = data;
                value.Text = FKind == TKind::Data ? key.substr(0, key.size() - 8) : key;
                Reading.Values.push_back(std::move(value));
                Reading.Firsts.push_back(cell);
            }
            FValueOf[c] = found->second;
            byPlace.Add(text, data, found->second);
        }
        return true;
    }

    // The visit cut into Parts ranges read at once on the walks' threads,
    // each with its own tables; their values are then joined in the ranges'
    // order (a value first met in an earlier range keeps that range's first
    // cell), and the records' numbers of values made the joined ones.
    void ReadInParts(const TScratch<uint32_t>& Visit, const TScratchUnset<TkvrCell*>& Visited, size_t Parts) {
        std::vector<TReading> readings(Parts);
        std::vector<char> kept(Parts, 0);
        TWalkThreads::Ranges(Visit.size(), Parts, [&](size_t first, size_t last, size_t P) {
            kept[P] = Read(Visit, Visited, first, last, readings[P]) ? 1 : 0;
        });
        if (std::find(kept.begin(), kept.end(), 0) != kept.end()) {
            Drop();
            return;
        }
        std::unordered_map<std::string, uint32_t> seen;
        std::vector<std::vector<uint32_t>> joined(Parts);
        bool renumbered = false;
        for (size_t p = 0; p < Parts; ++p) {
            TReading& reading = readings[p];
            // The keys of the range by their numbers there.
            std::vector<const std::string*> keys(reading.Values.size());
            for (const auto& [key, local] : reading.Seen)
                keys[local] = &key;
            joined[p].resize(reading.Values.size());
            for (size_t i = 0; i < reading.Values.size(); ++i) {
                const auto [found, added] = seen.try_emplace(*keys[i], static_cast<uint32_t>(FValues.size()));
                if (added) {
                    FValues.push_back(std::move(reading.Values[i]));
                    if (FKind == TKind::Text) FValues.back().Number = reading.Firsts[i]->AsCurrency().Raw();
                }
                joined[p][i] = found->second;
                renumbered = renumbered || found->second != i;
            }
        }
        if (renumbered)
            TWalkThreads::Ranges(Visit.size(), Parts, [&](size_t first, size_t last, size_t P) {
                for (size_t v = first; v < last; ++v)
                    FValueOf[Visit[v]] = joined[P][FValueOf[Visit[v]]];
            });
    }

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
        if (const size_t parts = TWalkThreads::PartsFor(Rows.size()); parts > 1) {
            ReadInParts(Rows, ReadsNumbers, parts);
            return;
        }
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
            ++FRowsRead;
            FShape[r] = ShapeOf(FTable, FCells.data() + start, leading);
            if (ReadsNumbers) ReadNumber(FTable, r, Rows.size());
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
    size_t LeadingCount(size_t R) const { return FTable.Shapes[FShape[R]].size(); }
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
        // Many rows are read and set range by range on the walks' threads:
        // each number cell, of the engine's class, is its row's alone.
        const size_t parts = TWalkThreads::PartsFor(FOrder.size());
        const uint32_t shape = FShape[Before.front()];
        std::vector<char> fits(parts, 1);
        TWalkThreads::Ranges(Before.size(), parts, [&](size_t first, size_t last, size_t P) {
            for (size_t i = first; i < last && fits[P] != 0; ++i)
                if (FShape[Before[i]] != shape) fits[P] = 0;
        });
        if (std::find(fits.begin(), fits.end(), 0) != fits.end()) return false;
        std::vector<size_t> numbers;
        const std::vector<TkvrLayout*>& layouts = FTable.Shapes[shape];
        for (size_t i = 0; i < layouts.size(); ++i) {
            if (layouts[i] == nullptr) continue;
            const std::type_info& type = typeid(*layouts[i]);
            if (type == typeid(TpmrSysDetailNumberLayout) || type == typeid(TpmrSysItemNumberLayout))
                numbers.push_back(i);
            else if (!IgnoresExchanges(type))
                return false;
        }
        if (numbers.empty()) return true;
        TScratch<char> withCells(FStart.size(), 0);
        TWalkThreads::Ranges(Before.size(), parts, [&](size_t first, size_t last, size_t) {
            for (size_t i = first; i < last; ++i)
                withCells[Before[i]] = 1;
        });
        // The number cells of the rows some places on in memory order asked
        // for: first where the row's cells are listed, then the cell.
        const auto prefetchAhead = [&](size_t Visit, size_t Last, size_t Number) {
            if (Visit + 4 * RowsAhead < Last) __builtin_prefetch(&FStart[FOrder[Visit + 4 * RowsAhead]]);
            if (Visit + 2 * RowsAhead < Last)
                if (const uint32_t ahead = FOrder[Visit + 2 * RowsAhead]; withCells[ahead] != 0)
                    PrefetchBytes(FCells[FStart[ahead] + Number], sizeof(TpmrIntegerCell));
        };
        // The numbers held, read in the pass that checks their cells' class
        // (whose number is read and set without a call, as the class keeps it),
        // or where the rows' cells were read, when they all were.
        std::vector<TScratch<Integer>> read(numbers.size());
        std::vector<const TScratch<Integer>*> held(numbers.size());
        for (size_t n = 0; n < numbers.size(); ++n) {
            held[n] = &read[n];
            if (numbers.size() == 1 && !FNumbers.empty() && FTable.Numbers[shape].At == numbers[0] &&
                FTable.Numbers[shape].Read == FTable.Numbers[shape].Rows) {
                held[n] = &FNumbers;
                continue;
            }
            read[n].resize(FStart.size());
            TWalkThreads::Ranges(FOrder.size(), parts, [&](size_t first, size_t last, size_t P) {
                for (size_t v = first; v < last; ++v) {
                    prefetchAhead(v, last, numbers[n]);
                    const uint32_t r = FOrder[v];
                    if (withCells[r] == 0) continue;
                    const TkvrCell* cell = FCells[FStart[r] + numbers[n]];
                    if (typeid(*cell) != typeid(TpmrIntegerCell)) {
                        fits[P] = 0;
                        return;
                    }
                    read[n][r] = static_cast<const TpmrIntegerCell*>(cell)->TkvrIntegerReportCell::GetAsInteger();
                }
            });
            if (std::find(fits.begin(), fits.end(), 0) != fits.end()) return false;
        }
        TScratchUnset<Integer> wanted(FStart.size());
        for (size_t n = 0; n < numbers.size(); ++n) {
            const TScratch<Integer>& had = *held[n];
            TWalkThreads::Ranges(After.size(), parts, [&](size_t first, size_t last, size_t) {
                for (size_t place = first; place < last; ++place)
                    wanted[After[place]] = had[Before[place]];
            });
            TWalkThreads::Ranges(FOrder.size(), parts, [&](size_t first, size_t last, size_t) {
                for (size_t v = first; v < last; ++v) {
                    prefetchAhead(v, last, numbers[n]);
                    const uint32_t r = FOrder[v];
                    if (withCells[r] != 0 && wanted[r] != had[r])
                        static_cast<TpmrIntegerCell*>(FCells[FStart[r] + numbers[n]])
                            ->TkvrIntegerReportCell::SetAsInteger(wanted[r]);
                }
            });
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
        const std::vector<TkvrLayout*>& mine = FTable.Shapes[FShape[A]];
        const std::vector<TkvrLayout*>& theirs = FTable.Shapes[FShape[B]];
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

    // Where a list of layouts shows its one detail or item number, and how
    // many rows of it were read, and how many numbers of those.
    static constexpr uint32_t NoNumber = std::numeric_limits<uint32_t>::max();
    struct TShapeNumbers {
        uint32_t At = NoNumber;
        bool Met = false; // a number was met (At is NoNumber again at the second)
        size_t Rows = 0;
        size_t Read = 0;
    };
    // The distinct lists of layouts met, and the number each shows.
    struct TShapeTable {
        std::vector<std::vector<TkvrLayout*>> Shapes;
        std::vector<TShapeNumbers> Numbers;
        uint32_t Last = 0;
    };

    // The number of row R, where its list of layouts shows one detail or
    // item number, in a cell of the class KeepNumbersInPlace sets.
    void ReadNumber(TShapeTable& Table, uint32_t R, size_t Rows) {
        TShapeNumbers& numbers = Table.Numbers[FShape[R]];
        ++numbers.Rows;
        if (numbers.At == NoNumber) return;
        const TkvrCell* cell = FCells[FStart[R] + numbers.At];
        if (typeid(*cell) != typeid(TpmrIntegerCell)) return;
        if (FNumbers.empty()) FNumbers.resize(Rows);
        FNumbers[R] = static_cast<const TpmrIntegerCell*>(cell)->TkvrIntegerReportCell::GetAsInteger();
        ++numbers.Read;
    }

    // The shape of a row whose leading cells are those: the layouts of them.
    static uint32_t ShapeOf(TShapeTable& Table, TkvrCell* const* Leading, size_t Count) {
        const auto same = [&](const std::vector<TkvrLayout*>& Layouts) {
            if (Layouts.size() != Count) return false;
            for (size_t i = 0; i < Count; ++i)
                if (Layouts[i] != Leading[i]->Layout()) return false;
            return true;
        };
        if (Table.Last < Table.Shapes.size() && same(Table.Shapes[Table.Last])) return Table.Last;
        for (uint32_t i = 0; i < Table.Shapes.size(); ++i)
            if (same(Table.Shapes[i])) return Table.Last = i;
        std::vector<TkvrLayout*>& layouts = Table.Shapes.emplace_back();
        TShapeNumbers& numbers = Table.Numbers.emplace_back();
        for (size_t i = 0; i < Count; ++i) {
            layouts.push_back(Leading[i]->Layout());
            if (layouts.back() == nullptr) continue;
            const std::type_info& type = typeid(*layouts.back());
            if (type != typeid(TpmrSysDetailNumberLayout) && type != typeid(TpmrSysItemNumberLayout)) continue;
            // One number only: a list of more is read by KeepNumbersInPlace.
            numbers.At = numbers.At == NoNumber && !numbers.Met ? static_cast<uint32_t>(i) : NoNumber;
            numbers.Met = true;
        }
        return Table.Last = static_cast<uint32_t>(Table.Shapes.size() - 1);
    }

    // The constructor's walk cut into Parts ranges of the rows in memory
    // order, read at once on the walks' threads, each with its own cast
    // cache and table of shapes, into its own stretch of the cells' list;
    // the tables are then joined in the ranges' order. The stretches are
    // judged from the first rows; a range whose rows take more leaves the
    // rest of its rows to the calling thread, which lists their cells after
    // all the stretches.
    template <typename TRow> void ReadInParts(const std::vector<TRow*>& Rows, bool ReadsNumbers, size_t Parts) {
        size_t perRow = 1;
        for (size_t v = 0; v < std::min<size_t>(FOrder.size(), 64); ++v) {
            size_t count = 0;
            for (TkvrNode* node = Rows[FOrder[v]]->TkvrNode::First(); node != nullptr; node = node->Next())
                ++count;
            perRow = std::max(perRow, count);
        }
        std::vector<size_t> room(Parts + 1, 0); // where each range's stretch starts
        for (size_t p = 0; p < Parts; ++p) {
            const auto [first, last] = TWalkThreads::Range(FOrder.size(), Parts, p);
            room[p + 1] = room[p] + (last - first) * perRow + 256;
        }
        FCells.resize(room[Parts]);
        if (ReadsNumbers) FNumbers.resize(Rows.size());
        std::vector<TShapeTable> tables(Parts);
        std::vector<size_t> stopped(Parts); // the first row of each range left to the calling thread
        TWalkThreads::Ranges(FOrder.size(), Parts, [&](size_t first, size_t last, size_t P) {
            TCellCast cellOf;
            TShapeTable& table = tables[P];
            size_t at = room[P];
            stopped[P] = last;
            for (size_t v = first; v < last; ++v) {
                if (v + 2 * RowsAhead < last) {
                    const uint32_t ahead = FOrder[v + 2 * RowsAhead];
                    __builtin_prefetch(&Rows[ahead]);
                    __builtin_prefetch(&FStart[ahead], 1);
                    __builtin_prefetch(&FCount[ahead], 1);
                    __builtin_prefetch(&FShape[ahead], 1);
                }
                if (v + RowsAhead < last) PrefetchBytes(Rows[FOrder[v + RowsAhead]], RowBytesAhead);
                const uint32_t r = FOrder[v];
                const size_t start = at;
                size_t leading = 0;
                bool full = false;
                for (TkvrNode* node = Rows[r]->TkvrNode::First(); node != nullptr && !full; node = node->Next()) {
                    if (at == room[P + 1]) {
                        full = true;
                        break;
                    }
                    TkvrCell* cell = cellOf(node);
                    FCells[at++] = cell;
                    if (cell != nullptr && leading + 1 == at - start) ++leading;
                }
                if (full) {
                    stopped[P] = v;
                    return;
                }
                FStart[r] = static_cast<uint32_t>(start);
                FCount[r] = static_cast<uint32_t>(at - start);
                FShape[r] = ShapeOf(table, FCells.data() + start, leading);
                if (ReadsNumbers) ReadNumber(table, r, Rows.size());
            }
        });
        // The ranges' shapes joined, in their order, and the rows of a range
        // whose shapes were numbered otherwise numbered again.
        std::vector<std::vector<uint32_t>> joined(Parts);
        bool renumbered = false;
        for (size_t p = 0; p < Parts; ++p) {
            const TShapeTable& table = tables[p];
            for (size_t i = 0; i < table.Shapes.size(); ++i) {
                uint32_t shape = 0;
                while (shape < FTable.Shapes.size() && FTable.Shapes[shape] != table.Shapes[i])
                    ++shape;
                if (shape == FTable.Shapes.size()) {
                    FTable.Shapes.push_back(table.Shapes[i]);
                    FTable.Numbers.push_back({table.Numbers[i].At, table.Numbers[i].Met, 0, 0});
                }
                FTable.Numbers[shape].Rows += table.Numbers[i].Rows;
                FTable.Numbers[shape].Read += table.Numbers[i].Read;
                joined[p].push_back(shape);
                renumbered = renumbered || shape != i;
            }
        }
        if (renumbered)
            TWalkThreads::Run(Parts, [&](size_t P) {
                const size_t first = TWalkThreads::Range(FOrder.size(), Parts, P).first;
                for (size_t v = first; v < stopped[P]; ++v)
                    FShape[FOrder[v]] = joined[P][FShape[FOrder[v]]];
            });
        // The rows left, read here after all the stretches.
        TCellCast cellOf;
        for (size_t p = 0; p < Parts; ++p)
            for (size_t v = stopped[p]; v < TWalkThreads::Range(FOrder.size(), Parts, p).second; ++v) {
                const uint32_t r = FOrder[v];
                const auto start = static_cast<uint32_t>(FCells.size());
                size_t leading = 0;
                for (TkvrNode* node = Rows[r]->TkvrNode::First(); node != nullptr; node = node->Next()) {
                    TkvrCell* cell = cellOf(node);
                    FCells.push_back(cell);
                    if (cell != nullptr && leading + 1 == FCells.size() - start) ++leading;
                }
                FStart[r] = start;
                FCount[r] = static_cast<uint32_t>(FCells.size()) - start;
                FShape[r] = ShapeOf(FTable, FCells.data() + start, leading);
                if (ReadsNumbers) ReadNumber(FTable, r, Rows.size());
            }
    }

    TScratch<uint32_t> FOrder;                     // the rows as they lie in memory
    TScratchUnset<TkvrCell*> FCells;               // the children of every row, row by row
    TScratchUnset<uint32_t> FStart;                // where each row's children start in FCells
    TScratchUnset<uint32_t> FCount;                // how many children each row has
    TScratchUnset<uint32_t> FShape;                // each row's list of layouts in FTable
    TShapeTable FTable;                            // the distinct lists of layouts
    TScratch<Integer> FNumbers;                    // each row's number, when read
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
    // Many rows are put in their places range by range on the walks' threads.
    const size_t parts = TWalkThreads::PartsFor(run.size());
    const auto inRanges = [&](size_t Count, const auto& Each) { TWalkThreads::ForEach(Count, parts, Each); };
    // Rows with cells, by their place in the run; rows without stay after them.
    TScratchUnset<uint32_t> rows;
    TScratchUnset<uint32_t> empty;
    Gather(
        run.size(), [&](size_t R) { return cells.LeadingCount(R) > 0; }, [](size_t R) { return static_cast<uint32_t>(R); },
        rows);
    Gather(
        run.size(), [&](size_t R) { return cells.LeadingCount(R) == 0; },
        [](size_t R) { return static_cast<uint32_t>(R); }, empty);
    const auto n = static_cast<size_t>(N);
    const size_t records = rows.size() / n;
    if (records > 1) {
        constexpr uint32_t none = std::numeric_limits<uint32_t>::max();
        TScratch<uint32_t> recordOf(run.size(), none); // the record whose key a row holds
        inRanges(records, [&](size_t Record) {
            recordOf[rows[Record * n + static_cast<size_t>(K)]] = static_cast<uint32_t>(Record);
        });
        // The records' keys, and the records as their rows lie in memory
        // (the order in which the cells are listed too).
        TScratch<TkvrCell*> keys(records);
        TScratch<uint32_t> visit;
        const TScratch<uint32_t>& memory = cells.Order();
        Gather(
            memory.size(), [&](size_t V) { return recordOf[memory[V]] != none; },
            [&](size_t V) {
                const uint32_t record = recordOf[memory[V]];
                keys[record] = cells.CellAt(memory[V], Col);
                return record;
            },
            visit);
        const TScratch<size_t> order = TSortKeys(std::move(keys), visit).Order(Descending);
        // The rows with cells by place, before and after: the k-th record's
        // place takes the k-th record of the order.
        TScratch<uint32_t> before(records * n);
        inRanges(records * n, [&](size_t I) { before[I] = rows[I]; });
        inRanges(records, [&](size_t Target) {
            for (size_t m = 0; m < n; ++m)
                rows[Target * n + m] = before[order[Target] * n + m];
        });
        TScratch<uint32_t> after(records * n);
        inRanges(records * n, [&](size_t I) { after[I] = rows[I]; });
        if (!cells.KeepNumbersInPlace(before, after)) cells.Exchanged(Exchanges(before, order, n));
    }
    TWalkThreads::Ranges(rows.size(), parts, [&](size_t first, size_t last, size_t) {
        for (size_t i = first; i < last; ++i) {
            if (i + 2 * RowsAhead < last) __builtin_prefetch(&run[rows[i + 2 * RowsAhead]]);
            Rows[First + i] = run[rows[i]];
        }
    });
    for (size_t i = 0; i < empty.size(); ++i)
        Rows[First + rows.size() + i] = run[empty[i]];
    if (Places == nullptr) return;
    TScratchUnset<uint32_t> placeOf(run.size());
    inRanges(rows.size(), [&](size_t I) { placeOf[rows[I]] = static_cast<uint32_t>(I); });
    for (size_t i = 0; i < empty.size(); ++i)
        placeOf[empty[i]] = static_cast<uint32_t>(rows.size() + i);
    const TScratch<uint32_t>& order = cells.Order();
    Places->resize(order.size());
    inRanges(order.size(), [&](size_t V) { (*Places)[V] = placeOf[order[V]]; });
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
// Many rows are relinked range by range on the walks' threads: each writes
// the two links of its own rows alone, which nothing reads meanwhile.
void RelinkInMemoryOrder(TkvrRows* List, const std::vector<TkvrRow*>& Rows, const TScratch<uint32_t>& Places) {
    const size_t count = Rows.size();
    const size_t parts = TWalkThreads::PartsFor(Places.size());
    TWalkThreads::Ranges(Places.size(), parts, [&](size_t first, size_t last, size_t) {
        for (size_t v = first; v < last; ++v) {
            if (v + 2 * RowsAhead < last) {
                const uint32_t ahead = Places[v + 2 * RowsAhead];
                __builtin_prefetch(&Rows[ahead > 0 ? ahead - 1 : 0]);
                __builtin_prefetch(&Rows[ahead + 1 < count ? ahead + 1 : ahead]);
            }
            if (v + RowsAhead < last) __builtin_prefetch(Rows[Places[v + RowsAhead]], 1);
            const size_t i = Places[v];
            Rows[i]->SetPrior(i == 0 ? nullptr : Rows[i - 1]);
            Rows[i]->SetNext(i + 1 == count ? nullptr : Rows[i + 1]);
        }
    });
    List->SetFirst(Rows.empty() ? nullptr : Rows.front());
    List->SetLast(Rows.empty() ? nullptr : Rows.back());
}

// The rows of List in their order. The report's row index lists them so
// while nothing changed the list since the index was built: then its first
// row is the list's first and each row is followed by the next one listed,
// the last by none, checks that are made with the rows asked for ahead and
// do not wait on each other as the steps of a walk along the links do (and,
// for many rows, on the walks' threads, range by range). Else the list is
// walked. Read(row) is called with each row while the row is at hand, on
// any thread (it reads the row alone), and Visit(i, row, what Read answered)
// with each row in order, on the calling thread; when the check fails
// Restart() is called and the rows are visited again from the first.
template <typename TRead, typename TVisit, typename TRestart>
std::vector<TkvrRow*> RowsInOrder(const TkvrRows* List, const TkvrRowsIndex* Index, TRead&& Read, TVisit&& Visit,
                                  TRestart&& Restart) {
    const Integer count = List->Count();
    if (Index != nullptr && count > 0 && Index->Count() == count && Index->Items(0) == List->TkvrNode::First()) {
        std::vector<TkvrRow*> rows(static_cast<size_t>(count));
        const size_t parts = TWalkThreads::PartsFor(rows.size());
        if (parts > 1) {
            TScratch<std::invoke_result_t<TRead&, TkvrRow*>> read(rows.size());
            std::vector<char> broken(parts, 0);
            TWalkThreads::Ranges(rows.size(), parts, [&](size_t first, size_t last, size_t P) {
                for (size_t i = first; i < last; ++i)
                    rows[i] = Index->Items(static_cast<Integer>(i));
                for (size_t i = first; i < last; ++i) {
                    if (i + 2 * RowsAhead < last) PrefetchObject(rows[i + 2 * RowsAhead]);
                    const TkvrNode* next = i + 1 >= rows.size() ? nullptr
                                           : i + 1 < last       ? rows[i + 1]
                                                                : Index->Items(static_cast<Integer>(i + 1));
                    if (rows[i] == nullptr || rows[i]->TkvrNode::Next() != next) {
                        broken[P] = 1;
                        return;
                    }
                    read[i] = Read(rows[i]);
                }
            });
            if (std::find(broken.begin(), broken.end(), 1) == broken.end()) {
                for (size_t i = 0; i < rows.size(); ++i)
                    Visit(i, rows[i], read[i]);
                return rows;
            }
        } else {
            for (Integer i = 0; i < count; ++i)
                rows[static_cast<size_t>(i)] = Index->Items(i);
            bool same = true;
            for (size_t i = 0; i < rows.size() && same; ++i) {
                if (i + 2 * RowsAhead < rows.size()) PrefetchObject(rows[i + 2 * RowsAhead]);
                const TkvrNode* next = i + 1 < rows.size() ? rows[i + 1] : nullptr;
                same = rows[i] != nullptr && rows[i]->TkvrNode::Next() == next;
                if (same) Visit(i, rows[i], Read(rows[i]));
            }
            if (same) return rows;
        }
        Restart();
    }
    std::vector<TkvrRow*> rows;
    rows.reserve(static_cast<size_t>(std::max<Integer>(count, 0)));
    for (TkvrRow* row = List->First(); row != nullptr; row = row->Next())
        rows.push_back(row);
    for (size_t i = 0; i < rows.size(); ++i)
        Visit(i, rows[i], Read(rows[i]));
    return rows;
}

std::vector<TkvrRow*> RowsInOrder(const TkvrRows* List, const TkvrRowsIndex* Index) {
    return RowsInOrder(
        List, Index, [](const TkvrRow*) { return 0; }, [](size_t, TkvrRow*, int) {}, [] {});
}

// The rows of List in their order (RowsInOrder), and the runs of rows of
// Section among them, each by its first and one past its last position.
std::vector<TkvrRow*> RowsAndRunsOf(const TkvrRows* List, const TkvrRowsIndex* Index, const TkvrSection* Section,
                                    std::vector<std::pair<size_t, size_t>>& Runs) {
    bool inRun = false;
    return RowsInOrder(
        List, Index, [](const TkvrRow* Row) { return Row->Section(); },
        [&](size_t I, const TkvrRow*, const TkvrSection* Of) {
            if (Of != Section) {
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
            const TkvrCell* cell = ListedCell(Cells, Count, designCell);
            if (cell == nullptr) return None;
            FListed.push_back(cell);
            FIds.push_back(FColumns[i].IdOf(cell, FShownAsStored(cell, designCell)));
        }
        if (const uint32_t* found = FByIds.Find(FIds.data())) return *found;
        const uint32_t group = GroupOfShown(FListed);
        FByIds.Add(FIds.data(), group);
        return group;
    }
    size_t Count() const { return FByFolded.size(); }

    // For a walk in ranges (one of these for each range, on any thread):
    // the number of what the listed cells of a row hold, the sets numbered
    // as they are met, where every listed cell shows its stored text as
    // stored (its shown text is then found from it alone); None for a row
    // that lacks a cell for one of the listed design cells, Unread where one
    // shows another text (the row must be looked up by GroupOf).
    static constexpr uint32_t Unread = None - 1;
    uint32_t SetOf(TkvrCell* const* Cells, size_t Count) {
        FIds.clear();
        for (size_t i = 0; i < FColumns.size(); ++i) {
            const TkvrDesignCell* designCell = FDesignCells.Items(static_cast<Int64>(i));
            const TkvrCell* cell = ListedCell(Cells, Count, designCell);
            if (cell == nullptr) return None;
            if (!FShownAsStored(cell, designCell)) return Unread;
            FIds.push_back(FColumns[i].IdOf(cell, true));
        }
        if (const uint32_t* found = FByIds.Find(FIds.data())) return *found;
        const auto set = static_cast<uint32_t>(FSets++);
        FByIds.Add(FIds.data(), set);
        return set;
    }
    // The group of a row of a set found by SetOf, by the texts its listed
    // cells show (on the calling thread).
    uint32_t GroupOfShown(TkvrCell* const* Cells, size_t Count) {
        std::vector<const TkvrCell*> listed;
        for (size_t i = 0; i < FColumns.size(); ++i)
            listed.push_back(ListedCell(Cells, Count, FDesignCells.Items(static_cast<Int64>(i))));
        return GroupOfShown(listed);
    }

private:
    // The cell of a row (its cells before its first child that is no cell)
    // made for a listed design cell; nullptr for none.
    static const TkvrCell* ListedCell(TkvrCell* const* Cells, size_t Count, const TkvrDesignCell* DesignCell) {
        for (size_t c = 0; c < Count; ++c)
            if (Cells[c]->DesignCell() == DesignCell) return Cells[c];
        return nullptr;
    }

    // The group of the rows whose listed cells show the texts those show.
    uint32_t GroupOfShown(const std::vector<const TkvrCell*>& Listed) {
        std::vector<std::string> shown;
        shown.reserve(Listed.size());
        for (const TkvrCell* cell : Listed)
            shown.push_back(cell->DisplayText());
        return FByFolded.try_emplace(FoldedKey({shown.begin(), shown.end()}), static_cast<uint32_t>(FByFolded.size()))
            .first->second;
    }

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
    size_t FSets = 0; // the sets SetOf numbered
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
        Gather(
            FAll.size(), [&](size_t I) { return !FGone[I]; }, [&](size_t I) { return FAll[I]; }, kept);
        if (FCount == 0) {
            FReport->RowsIndex()->Assign(std::move(kept));
            return;
        }
        // The merged rows as they lie in memory.
        TScratchUnset<TkvrRow*> merged;
        if (FMemoryOrder.size() == FAll.size()) {
            Gather(
                FMemoryOrder.size(), [&](size_t V) { return FGone[FMemoryOrder[V]]; },
                [&](size_t V) { return FAll[FMemoryOrder[V]]; }, merged);
        } else {
            TScratch<uintptr_t> addresses;
            addresses.reserve(FCount);
            for (size_t i = 0; i < FAll.size(); ++i)
                if (FGone[i]) addresses.push_back(reinterpret_cast<uintptr_t>(static_cast<const void*>(FAll[i])));
            SortAddresses(addresses);
            merged.reserve(addresses.size());
            for (const uintptr_t address : addresses)
                merged.push_back(reinterpret_cast<TkvrRow*>(address));
        }
        // A merged row out of the links is marked as its own next row, which
        // no row in a list is; many are marked range by range on the walks'
        // threads, each marking its own rows alone, and their sections are
        // joined in the ranges' order.
        const size_t parts = TWalkThreads::PartsFor(merged.size());
        std::vector<std::vector<TkvrSection*>> sectionsOf(parts);
        TWalkThreads::Ranges(merged.size(), parts, [&](size_t first, size_t last, size_t P) {
            std::vector<TkvrSection*>& sections = sectionsOf[P];
            for (size_t i = first; i < last; ++i) {
                if (i + RowsAhead < last) __builtin_prefetch(merged[i + RowsAhead], 1);
                TkvrRow* row = merged[i];
                if (TkvrSection* section = row->TkvrRow::Section();
                    section != nullptr && std::find(sections.begin(), sections.end(), section) == sections.end())
                    sections.push_back(section);
                row->SetPrior(nullptr);
                row->SetNext(row);
            }
        });
        std::vector<TkvrSection*> sections;
        for (const std::vector<TkvrSection*>& of : sectionsOf)
            for (TkvrSection* section : of)
                if (std::find(sections.begin(), sections.end(), section) == sections.end()) sections.push_back(section);
        for (TkvrSection* section : sections) {
            TkvrRowList* list = section->Rows();
            const auto listed = static_cast<size_t>(list->Count());
            std::vector<TkvrRow*> left;
            Gather(
                listed, [&](size_t I) { return list->Items(static_cast<Int64>(I))->TkvrNode::Next() != list->Items(static_cast<Int64>(I)); },
                [&](size_t I) { return list->Items(static_cast<Int64>(I)); }, left);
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

    // Adds the sums of a range's rows (Range, its groups numbered apart:
    // Groups gives the number of each here), ranges joined in their order.
    void Join(const TGroupSums& Range, const std::vector<uint32_t>& Groups) {
        if (!FUsable || !Range.FUsable) {
            FUsable = false;
            return;
        }
        if (!Range.FStarted) return;
        if (!FStarted) {
            FStarted = true;
            FCount = Range.FCount;
            FSummed = Range.FSummed;
            FPositions = Range.FPositions;
            FTypes = Range.FTypes;
            FKinds = Range.FKinds;
        } else if (Range.FCount != FCount || Range.FSummed != FSummed || Range.FKinds != FKinds) {
            FUsable = false;
            return;
        }
        const size_t width = FPositions.size();
        for (size_t g = 0; g < Range.FRows.size(); ++g) {
            const uint32_t group = Groups[g];
            if (group >= FRows.size()) {
                FRows.resize(size_t(group) + 1, 0);
                FSums.resize(FRows.size() * width);
            }
            FRows[group] += Range.FRows[g];
            for (size_t p = 0; p < width; ++p) {
                TSum& sum = FSums[size_t(group) * width + p];
                sum.Total += Range.FSums[g * width + p].Total;
                sum.Magnitude += Range.FSums[g * width + p].Magnitude;
            }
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

// The pass of GroupRun over its rows as they lie in memory, cut into ranges
// read at once on the walks' threads, each with its own tables, where the
// listed cells all show their stored texts: each range numbers the sets of
// what its rows' listed cells hold and sums them; the sets are then made
// groups by the texts their first rows show, range after range in their
// order, on the calling thread, and the ranges' sums added. False, and
// nothing set, for a short run or where a listed cell shows another text.
bool GroupInParts(const TRunCells& Cells, const TkvrDesignCellList& DesignCells, TScratch<uint32_t>& GroupOf,
                  TScratch<uint64_t>& Summed, TGroupKeys& Keys, TGroupSums& Sums) {
    const TScratch<uint32_t>& order = Cells.Order();
    const size_t parts = TWalkThreads::PartsFor(order.size());
    if (parts < 2) return false;
    struct TRange {
        explicit TRange(const TkvrDesignCellList& DesignCells) : Keys(DesignCells) {}
        TGroupKeys Keys;
        TRowNumberLayouts RowNumbers;
        TGroupSums Sums;
        std::vector<uint32_t> Firsts; // the first row of each set
        bool Read = true;
    };
    std::vector<std::unique_ptr<TRange>> ranges;
    for (size_t p = 0; p < parts; ++p)
        ranges.push_back(std::make_unique<TRange>(DesignCells));
    TWalkThreads::Ranges(order.size(), parts, [&](size_t first, size_t last, size_t P) {
        TRange& range = *ranges[P];
        for (size_t v = first; v < last; ++v) {
            if (v + 2 * RowsAhead < last) {
                const uint32_t ahead = order[v + 2 * RowsAhead];
                Cells.PrefetchPlace(ahead);
                __builtin_prefetch(&GroupOf[ahead], 1);
                __builtin_prefetch(&Summed[ahead], 1);
            }
            if (v + RowsAhead < last) Cells.PrefetchList(order[v + RowsAhead]);
            const uint32_t r = order[v];
            TkvrCell* const* leading = Cells.Leading(r);
            const size_t count = Cells.LeadingCount(r);
            const uint32_t set = range.Keys.SetOf(leading, count);
            if (set == TGroupKeys::Unread) {
                range.Read = false;
                return;
            }
            if (set == range.Firsts.size()) range.Firsts.push_back(r);
            GroupOf[r] = set;
            Summed[r] = SummedCells(leading, count, DesignCells, range.RowNumbers);
            if (set != TGroupKeys::None) range.Sums.Add(set, leading, count, Summed[r]);
        }
    });
    for (const auto& range : ranges)
        if (!range->Read) return false;
    std::vector<std::vector<uint32_t>> groups(parts);
    for (size_t p = 0; p < parts; ++p) {
        for (const uint32_t r : ranges[p]->Firsts)
            groups[p].push_back(Keys.GroupOfShown(Cells.Leading(r), Cells.LeadingCount(r)));
        Sums.Join(ranges[p]->Sums, groups[p]);
    }
    TWalkThreads::Ranges(order.size(), parts, [&](size_t first, size_t last, size_t P) {
        for (size_t v = first; v < last; ++v)
            if (uint32_t& group = GroupOf[order[v]]; group != TGroupKeys::None) group = groups[P][group];
    });
    return true;
}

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
    // Many rows whose listed cells show their stored texts are read on the
    // walks' threads; else here.
    const bool inParts = GroupInParts(cells, DesignCells, groupOf, summed, keys, sums);
    for (size_t v = 0; !inParts && v < order.size(); ++v) {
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
        [](TkvrRow* Row) {
            TpmrRow* row = kvrLists::NodeCast<TpmrRow>(Row);
            return std::pair<TpmrRow*, const TkvrSection*>(row, row != nullptr ? row->TkvrRow::Section() : nullptr);
        },
        [&](size_t I, TkvrRow*, const std::pair<TpmrRow*, const TkvrSection*>& Read) {
            if (ended) return;
            const auto [row, section] = Read;
            if (row == nullptr) {
                ended = true; // the rows of the engine end here
                return;
            }
            if (runs.empty() || section != current) {
                runs.emplace_back(I, std::vector<TpmrRow*>());
                // Room for every row in the first run, mostly the only one.
                const auto listed = static_cast<size_t>(std::max<Integer>(Items()->Count(), 0));
                if (runs.size() == 1 && listed > I) runs.back().second.reserve(listed - I);
            }
            current = section;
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
