#include "framework/params/kvrLists.h"
#include "framework/params/kvrListsCast.h"
#include "framework/params/kvrListsFree.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KVR_POOL_CHECKED 1
#else
#define KVR_POOL_CHECKED 0
#endif

// --- node pools -----------------------------------------------------------------

namespace kvrLists {

class TNodePool;

// A whole block of the pools' size mapped and its pages touched on a thread
// of its own while the report writes its nodes into the block before (see
// TNodePool::NewBlock); nullptr when none is ready. FreshBlocks: how many
// blocks the asking pool has mapped anew so far.
void* ReadyBlock(size_t FreshBlocks);

// The frees counted on this thread while a TFreeBatch lives: those of Pool
// (the pool of the first node freed in the batch), Count of them.
struct TFreesOfBatch {
    TNodePool* Pool = nullptr;
    int64_t Count = 0;
    bool Open = false;
};
__attribute__((tls_model("initial-exec"))) thread_local TFreesOfBatch FreesOfBatch;

// Whole blocks that pools freed, kept for the pools that follow: a report
// run after another then writes its nodes into pages that are already
// mapped, where fresh ones had the system zero each large page at its first
// touch (a seventh of an account ledger's time at 100,000 entries, whose
// rows and cells fill some 25 blocks, and where each fresh large page of a
// report of a million lines, some 500 blocks, cost the system a search for
// free memory besides). Up to KeepLimit bytes, a large report's pool, are
// kept; the rest go back to the system. A kept block is marked free to the
// system (MADV_FREE): under memory pressure it may reclaim the pages, which
// the next touch then maps anew, zeroed; otherwise they are written again as
// they are. The next pool takes kept blocks before new ones, so keeping them
// adds nothing to its peak. Pools go on any thread, so the store takes a lock.
class TBlockStore {
public:
    static constexpr size_t KeepLimit = size_t(1) << 30;

    // A kept block of Size bytes, or nullptr.
    void* Take(size_t Size) {
        const std::lock_guard<std::mutex> lock(FLock);
        if (FBlocks.empty() || Size != FBlockSize) return nullptr;
        void* block = FBlocks.back();
        FBlocks.pop_back();
        return block;
    }

    // Keeps Block of Size bytes if there is room; false when the caller
    // must free it. The blocks are taken from the lowest address up, so
    // that the nodes a pool makes one after another lie at rising addresses
    // across its blocks as within each: a walk over a report's rows in the
    // order they were made then meets them as they lie in memory, and finds
    // that order without sorting their addresses.
    bool Keep(void* Block, size_t Size) {
        const std::lock_guard<std::mutex> lock(FLock);
        if (Size != FBlockSize || (FBlocks.size() + 1) * Size > KeepLimit) return false;
        FBlocks.reserve(KeepLimit / Size);
        (void)::madvise(Block, Size, MADV_FREE);
        // Highest first: the last is taken first.
        FBlocks.insert(std::upper_bound(FBlocks.begin(), FBlocks.end(), Block, std::greater<void*>()), Block);
        return true;
    }

    size_t Bytes() {
        const std::lock_guard<std::mutex> lock(FLock);
        return FBlocks.size() * FBlockSize;
    }

    explicit TBlockStore(size_t BlockSize) : FBlockSize(BlockSize) {}

private:
    const size_t FBlockSize;
    std::mutex FLock;
    std::vector<void*> FBlocks;
};

// Blocks of BlockAlign bytes at addresses that are multiples of BlockAlign
// (the first blocks of a pool smaller, a node too big for a block in a block
// of its own), each starting with the pool's address: the pool of a node is
// read from the start of the BlockAlign bytes its address lies in. The pool
// counts the nodes made and freed; it goes when its owner has let it go and
// no node is left.
class TNodePool {
public:
    static constexpr size_t BlockAlign = size_t(2) << 20;

    TNodePool() = default;
    TNodePool(const TNodePool&) = delete;
    TNodePool& operator=(const TNodePool&) = delete;

    static TNodePool* Of(const void* Node) {
        return *reinterpret_cast<TNodePool* const*>(reinterpret_cast<uintptr_t>(Node) & ~(BlockAlign - 1));
    }

    // Memory for a node of Size bytes, aligned as any node of that size: an
    // object whose class asks for 16 bytes' alignment has a size that is a
    // multiple of 16, so a node of another size is placed at the next 8.
    void* Allocate(size_t Size) {
        const size_t align = KVR_POOL_CHECKED || Size % NodeAlign == 0 ? NodeAlign : alignof(void*);
        size_t size = (Size + align - 1) & ~(align - 1);
        if constexpr (KVR_POOL_CHECKED) size += NodeAlign; // the size, for poisoning the node when it goes
        char* node = Carve(size, align);
        if (FAbandoned)
            FLive.fetch_add(1, std::memory_order_relaxed);
        else
            ++FMade;
#if KVR_POOL_CHECKED
        ASAN_UNPOISON_MEMORY_REGION(node, size);
        std::memcpy(node, &size, sizeof size);
        node += NodeAlign;
#endif
        return node;
    }

    // Size bytes at a multiple of Align for a value of a node, given back
    // with the whole pool only; Size stays far below a block.
    void* AllocateBytes(size_t Size, size_t Align) {
        char* bytes = Carve(Size, Align);
#if KVR_POOL_CHECKED
        ASAN_UNPOISON_MEMORY_REGION(bytes, Size);
#endif
        return bytes;
    }

    // The pool's one copy of the Size bytes at Data, at an address that suits
    // any value of that size. The copies last asked for are found by their
    // hash in a small table before the table of all.
    const void* Intern(const void* Data, size_t Size) { return FValues.Intern(*this, Data, Size); }

    // The same, the copy last answered under Key looked at first.
    const void* Intern(const void* Key, const void* Data, size_t Size) {
        TKeyed& keyed = FKeyed[(reinterpret_cast<uintptr_t>(Key) >> 3) * 0x9E3779B97F4A7C15ULL >> (64 - KeyedBits)];
        if (keyed.Key == Key && keyed.Size == Size && SameBytes(keyed.Copy, Data, Size)) return keyed.Copy;
        const void* copy = FValues.Intern(*this, Data, Size);
        keyed = {Key, copy, Size};
        return copy;
    }

    // The same for a text of the column Column, among that column's texts.
    // A column's texts stop being kept once when most of them come once only
    // (a column of keys), so that its table does not cost more than the
    // copies it saves; nullptr then. The texts of other columns go on, each
    // column in a table of its own, which stays as small as its texts are few.
    const char* InternText(const void* Column, const void* Data, size_t Size) {
        TCopies& copies = TextsOf(Column);
        return static_cast<const char*>(copies.Intern(*this, Data, Size, true));
    }

    // Whether Address lies in the memory the pool handed out; the latest
    // block is looked at first.
    bool Holds(const void* Address) const {
        const char* at = static_cast<const char*>(Address);
        for (auto block = FBlocks.rbegin(); block != FBlocks.rend(); ++block)
            if (at >= block->Start && at < block->Start + block->Size) return true;
        return false;
    }

    // A node of the pool was destroyed.
    void Free(void* Node) {
#if KVR_POOL_CHECKED
        char* start = static_cast<char*>(Node) - NodeAlign;
        size_t size = 0;
        std::memcpy(&size, start, sizeof size);
        ASAN_POISON_MEMORY_REGION(start, size);
#else
        (void)Node;
#endif
        if (TFreesOfBatch& batch = FreesOfBatch; batch.Open && (batch.Pool == this || batch.Pool == nullptr)) {
            batch.Pool = this;
            ++batch.Count;
            return;
        }
        Drop(-1);
    }

    // Count nodes of the pool were freed (the frees of a batch).
    void Freed(int64_t Count) { Drop(-Count); }

    // The owner lets the pool go: it goes with its last node (at once when
    // none is left). A node made after this counts at once.
    void Abandon() {
        FAbandoned = true;
        Drop(FMade - OwnerHold);
    }

private:
    // While the owner holds the pool, its count holds this much more than
    // the nodes freed less those made (which the owner counts apart), so
    // that it never reaches zero meanwhile.
    static constexpr int64_t OwnerHold = int64_t(1) << 62;
    static constexpr size_t NodeAlign = alignof(std::max_align_t) < 16 ? alignof(std::max_align_t) : 16;
    static constexpr size_t FirstBlock = size_t(64) << 10;
    // Blocks are whole pages of the system (of at most this size).
    static constexpr size_t PageSize = size_t(64) << 10;
    // The head of a block: the pool's address, then room up to the first node.
    static constexpr size_t HeadSize = 64;

    struct TBlock {
        char* Start;
        size_t Size;
    };

public:
    // The store of whole blocks, made on first use and never destroyed, as
    // pools may go during the process's exit.
    static TBlockStore& Store() {
        static TBlockStore* const store = new TBlockStore(BlockAlign);
        return *store;
    }

private:
    ~TNodePool() {
        for (const TBlock& block : FBlocks) {
#if KVR_POOL_CHECKED
            ASAN_UNPOISON_MEMORY_REGION(block.Start, block.Size);
#endif
            if (!Store().Keep(block.Start, block.Size)) UnmapBlock(block.Start, block.Size);
        }
    }

    template <typename T> static T Load(const unsigned char* At) {
        T value;
        std::memcpy(&value, At, sizeof value);
        return value;
    }
    // The 1 to 7 bytes at At as one word, read without a call: where there
    // are four or more, the first four and the last four (which may overlap).
    static uint64_t PartWord(const unsigned char* At, size_t Count) {
        if (Count >= 4) return Load<uint32_t>(At) | uint64_t(Load<uint32_t>(At + Count - 4)) << 32;
        return At[0] | uint64_t(At[Count >> 1]) << 8 | uint64_t(At[Count - 1]) << 16;
    }

    // Each word of the bytes is mixed with a multiplier of its place and
    // the results summed, so that the multiplications do not wait on each
    // other (a binding's three words, a short text's two to eight: a report
    // asks for a few of them for every row); then the sum's bits are spread.
    static uint64_t HashOf(const unsigned char* Bytes, size_t Size) {
        static constexpr uint64_t multipliers[8] = {0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL,
                                                    0x165667B19E3779F9ULL, 0xD6E8FEB86659FD93ULL,
                                                    0xFF51AFD7ED558CCDULL, 0xC4CEB9FE1A85EC53ULL,
                                                    0xBF58476D1CE4E5B9ULL, 0x94D049BB133111EBULL};
        uint64_t hash = Size * 0x2545F4914F6CDD1DULL;
        size_t at = 0;
        size_t place = 0;
        // Whole words read as such, then the bytes of a last part word
        // (the size is in the hash already).
        for (; at + 8 <= Size; at += 8, place = (place + 1) & 7) {
            const uint64_t word = Load<uint64_t>(Bytes + at);
            hash += (word ^ (word >> 29)) * multipliers[place];
        }
        if (at < Size) {
            const uint64_t word = PartWord(Bytes + at, Size - at);
            hash += (word ^ (word >> 29)) * multipliers[place];
        }
        hash ^= hash >> 32;
        hash *= 0xD6E8FEB86659FD93ULL;
        hash ^= hash >> 32;
        return hash;
    }

    // The largest power of two, up to NodeAlign, that divides Size: what a
    // value of that size may need.
    static size_t AlignFor(size_t Size) {
        const size_t lowest = Size & (~Size + 1);
        return Size == 0 || lowest > NodeAlign ? NodeAlign : lowest;
    }

    // The copies kept once: open addressing on the hash, the table at most
    // half full.
    class TInternTable {
    public:
        size_t Count() const { return FCount; }

        // The copy of the Size bytes at Bytes, made by Make when missing.
        template <typename TMake>
        const char* Find(const unsigned char* Bytes, size_t Size, uint32_t Hash, TMake&& Make) {
            if ((FCount + 1) * 2 > FSlots.size()) Grow();
            const size_t mask = FSlots.size() - 1;
            for (size_t at = Hash & mask;; at = (at + 1) & mask) {
                TSlot& slot = FSlots[at];
                if (slot.Data == nullptr) {
                    slot = {Make(), static_cast<uint32_t>(Size), Hash};
                    ++FCount;
                    return slot.Data;
                }
                if (slot.Hash == Hash && slot.Size == Size && SameBytes(slot.Data, Bytes, Size)) return slot.Data;
            }
        }

        // The copy of the Size bytes at Bytes; nullptr when there is none.
        const char* Look(const unsigned char* Bytes, size_t Size, uint32_t Hash) const {
            if (FSlots.empty()) return nullptr;
            const size_t mask = FSlots.size() - 1;
            for (size_t at = Hash & mask;; at = (at + 1) & mask) {
                const TSlot& slot = FSlots[at];
                if (slot.Data == nullptr) return nullptr;
                if (slot.Hash == Hash && slot.Size == Size && SameBytes(slot.Data, Bytes, Size)) return slot.Data;
            }
        }

    private:
        struct TSlot {
            const char* Data = nullptr;
            uint32_t Size = 0;
            uint32_t Hash = 0;
        };

        void Grow() {
            std::vector<TSlot> old(std::max<size_t>(FSlots.size() * 2, 64));
            old.swap(FSlots);
            const size_t mask = FSlots.size() - 1;
            for (const TSlot& slot : old)
                if (slot.Data != nullptr) {
                    size_t at = slot.Hash & mask;
                    while (FSlots[at].Data != nullptr)
                        at = (at + 1) & mask;
                    FSlots[at] = slot;
                }
        }

        std::vector<TSlot> FSlots;
        size_t FCount = 0;
    };

    // Whether the Size bytes at A and B are the same, word by word (the
    // last word read where it ends, over bytes compared before), without a
    // call for the bytes past the last whole word, nor for the comparison
    // itself (a copy of the library's is called through its table of
    // procedures).
    [[gnu::always_inline]] static bool SameBytes(const void* A, const void* B, size_t Size) {
        const auto* a = static_cast<const unsigned char*>(A);
        const auto* b = static_cast<const unsigned char*>(B);
        if (Size >= 8) {
            for (size_t at = 0; at + 8 < Size; at += 8)
                if (Load<uint64_t>(a + at) != Load<uint64_t>(b + at)) return false;
            return Load<uint64_t>(a + Size - 8) == Load<uint64_t>(b + Size - 8);
        }
        if (Size >= 4)
            return Load<uint32_t>(a) == Load<uint32_t>(b) &&
                   Load<uint32_t>(a + Size - 4) == Load<uint32_t>(b + Size - 4);
        for (size_t at = 0; at < Size; ++at)
            if (a[at] != b[at]) return false;
        return true;
    }

    // The next Size bytes at a multiple of Align in the latest block, or in
    // a new one where they do not fit; a block of their own where they
    // would not fit into one.
    char* Carve(size_t Size, size_t Align) {
        if (Size + HeadSize > BlockAlign)
            // A block of its own, in which nothing else is placed: a node must start in the first BlockAlign bytes.
            return NewBlock((Size + HeadSize + BlockAlign - 1) & ~(BlockAlign - 1)) + HeadSize;
        auto at = (reinterpret_cast<uintptr_t>(FNext) + Align - 1) & ~(uintptr_t(Align) - 1);
        const auto end = reinterpret_cast<uintptr_t>(FEnd);
        if (FNext == nullptr || at > end || end - at < Size) {
            const size_t blockSize = (std::max(FNextBlock, Size + HeadSize) + PageSize - 1) & ~(PageSize - 1);
            FNext = NewBlock(blockSize) + HeadSize;
            FEnd = FNext - HeadSize + blockSize;
            FNextBlock = std::min(FNextBlock * 2, BlockAlign);
            at = reinterpret_cast<uintptr_t>(FNext);
        }
        FNext = reinterpret_cast<char*>(at + Size);
        return reinterpret_cast<char*>(at);
    }

    // Size bytes (whole pages) at a multiple of BlockAlign, mapped from the
    // system and given back to it whole (UnmapBlock). The heap's aligned
    // blocks, freed and asked for again run after run, left gaps it could not
    // fill: each run of a report of a million rows held some 30 MB more.
    // Under the address sanitizer the blocks stay its heap's, so that what
    // only the nodes point at is still seen by its leak check.
public:
    static void* MapBlock(size_t Size) {
#if KVR_POOL_CHECKED
        void* memory = nullptr;
        if (::posix_memalign(&memory, BlockAlign, Size) != 0) throw std::bad_alloc();
        return memory;
#else
        const size_t mapped = Size + BlockAlign;
        void* at = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<uintptr_t>(at);
        const uintptr_t aligned = (start + BlockAlign - 1) & ~(BlockAlign - 1);
        const uintptr_t used = aligned + Size;
        if (aligned > start) (void)::munmap(at, aligned - start);
        if (start + mapped > used) (void)::munmap(reinterpret_cast<void*>(used), start + mapped - used);
        return reinterpret_cast<void*>(aligned);
#endif
    }
    static void UnmapBlock(void* Block, size_t Size) {
#if KVR_POOL_CHECKED
        (void)Size;
        std::free(Block);
#else
        (void)::munmap(Block, Size);
#endif
    }

private:
    // A new block of Size bytes, its head written; the first blocks of a pool
    // are small, the later ones BlockAlign bytes.
    char* NewBlock(size_t Size) {
        FBlocks.reserve(FBlocks.size() + 1);
        void* memory = Store().Take(Size);
        if (memory == nullptr && Size == BlockAlign) memory = ReadyBlock(++FFreshBlocks);
        if (memory == nullptr) {
            memory = MapBlock(Size);
            // Whole blocks in large pages where the system gives them: a report of a
            // million rows would otherwise stop at each of its first touches of a page.
            if (Size >= BlockAlign) (void)::madvise(memory, Size, MADV_HUGEPAGE);
        }
        auto* block = static_cast<char*>(memory);
        TNodePool* self = this;
        std::memcpy(block, &self, sizeof self);
#if KVR_POOL_CHECKED
        ASAN_POISON_MEMORY_REGION(block + HeadSize, Size - HeadSize);
#endif
        FBlocks.push_back({block, Size});
        return block;
    }

    void Drop(int64_t Change) {
        if (FLive.fetch_add(Change, std::memory_order_acq_rel) + Change == 0) delete this;
    }

    static constexpr size_t RecentCount = 61;
    static constexpr size_t TextsJudged = 4096;

    // The copies of one kind of values (the pool's bindings and such, or
    // one column's texts), each once: the last asked for by their hash in a
    // small table, then all of them in an open-addressed one.
    class TCopies {
    public:
        explicit TCopies(const void* AColumn = nullptr) : Column(AColumn) {}
        const void* const Column;

        // Texts (Text) stop being kept once as InternText says.
        const void* Intern(TNodePool& Pool, const void* Data, size_t Size, bool Text = false) {
            const auto* bytes = static_cast<const unsigned char*>(Data);
            const uint64_t hash = HashOf(bytes, Size);
            std::string_view& recent = FRecent[hash % RecentCount];
            if (recent.data() != nullptr && recent.size() == Size && SameBytes(recent.data(), bytes, Size)) {
                if (Text) CountText(false);
                return recent.data();
            }
            if (Text && !FInternsTexts) {
                if (!Trying()) return nullptr;
                const char* kept = FInterned.Look(bytes, Size, static_cast<uint32_t>(hash >> 32));
                CountTried(kept != nullptr);
                if (kept != nullptr) recent = std::string_view(kept, Size);
                return kept;
            }
            const size_t before = FInterned.Count();
            const char* copy = FInterned.Find(bytes, Size, static_cast<uint32_t>(hash >> 32), [&] {
                void* made = Pool.AllocateBytes(Size == 0 ? 1 : Size, AlignFor(Size));
                std::memcpy(made, Data, Size);
                return static_cast<const char*>(made);
            });
            if (Text) CountText(FInterned.Count() != before);
            recent = std::string_view(copy, Size);
            return copy;
        }

    private:
        // After a first stretch of texts, those kept once stay so while at
        // least every fourth asked for was seen before.
        void CountText(bool New) {
            if (!FInternsTexts) {
                // A text seen last before they stopped.
                if (FTriesLeft > 0) CountTried(true);
                return;
            }
            ++FTextsAsked;
            if (New) ++FTextsNew;
            if (FTextsAsked >= TextsJudged && FTextsNew * 4 > FTextsAsked * 3) {
                FInternsTexts = false;
                FTextsPassed = 0;
            }
        }

        // A column that stopped keeping its texts once looks again, after a
        // pause (four stretches the first time, twice as long after each
        // look that fails), for a stretch of its texts among those it kept:
        // where at least every fourth is there (texts that come back after a
        // round longer than a stretch, such as the documents of thousands of
        // payments, one a line in turn), it keeps its texts once again,
        // judged on as before with that stretch counted in. The texts found
        // meanwhile are shared, the others keep bytes of their own, so a
        // column of keys puts nothing more into its table. Whether the text
        // asked for is one of such a stretch.
        bool Trying() {
            if (FTriesLeft > 0) return true;
            if (++FTextsPassed < FTextsPause) return false;
            FTextsPassed = 0;
            FTextsPause *= 2;
            FTriesLeft = TextsJudged;
            FTextsAsked = 0;
            FTextsNew = 0;
            return true;
        }
        void CountTried(bool Found) {
            ++FTextsAsked;
            if (!Found) ++FTextsNew;
            if (--FTriesLeft == 0 && FTextsNew * 4 <= FTextsAsked * 3) FInternsTexts = true;
        }

        std::string_view FRecent[RecentCount];
        TInternTable FInterned;
        bool FInternsTexts = true;
        size_t FTextsAsked = 0;
        size_t FTextsNew = 0;
        size_t FTextsPassed = 0;
        size_t FTextsPause = TextsJudged * 4;
        size_t FTriesLeft = 0;
    };

    // The texts of Column, found first where the last were.
    TCopies& TextsOf(const void* Column) {
        if (FLastTexts != nullptr && FLastTexts->Column == Column) return *FLastTexts;
        for (const std::unique_ptr<TCopies>& copies : FTexts)
            if (copies->Column == Column) return *(FLastTexts = copies.get());
        FLastTexts = FTexts.emplace_back(std::make_unique<TCopies>(Column)).get();
        return *FLastTexts;
    }

    // The copies last answered by key, one a slot by the key's hash.
    static constexpr unsigned KeyedBits = 6;
    struct TKeyed {
        const void* Key = nullptr;
        const void* Copy = nullptr;
        size_t Size = 0;
    };
    TKeyed FKeyed[size_t(1) << KeyedBits];

    std::atomic<int64_t> FLive{OwnerHold};
    int64_t FMade = 0; // the nodes made while the owner holds the pool
    bool FAbandoned = false;
    char* FNext = nullptr;
    char* FEnd = nullptr;
    size_t FNextBlock = FirstBlock;
    size_t FFreshBlocks = 0; // whole blocks this pool took fresh, not kept by a pool before
    std::vector<TBlock> FBlocks;
    // The values kept once (Intern), and the texts kept once by column (InternText).
    TCopies FValues;
    std::vector<std::unique_ptr<TCopies>> FTexts;
    TCopies* FLastTexts = nullptr;
};

// Fresh blocks, mapped and their pages touched ahead on a thread of their own.
// The system zeroes each fresh page at its first touch (a report of a million
// rows, some 400 MB of fresh pages, waited some half a second for them, more
// than for all its nodes' own writes): where no kept block is left, a report's pool
// takes a block made ready here, whose pages were zeroed meanwhile on another
// core, and the maker makes the next. Only a pool past its first few fresh
// blocks (a large report) starts the maker, so that a small report or an idle
// process holds no block made ahead. The system zeroes a block more slowly
// than a report fills one (some 1.3 ms against 2 ms a block of a report of a
// million rows, the first of a process, where the report's own thread still
// zeroed nearly half its blocks behind one maker), so several threads make
// blocks at once, one block each (Depth in all): a report's peak holds Depth
// blocks more at most, and they stay ready after the last report, for the
// next. The makers never stop once started: they wait while Depth blocks are
// ready or being made.
class TBlockMaker {
public:
    static constexpr size_t MostDepth = 3;
    // A pool that has mapped this many fresh blocks starts the makers.
    static constexpr size_t StartAfter = 4;

    static TBlockMaker& Instance() {
        // Never destroyed: the maker's thread may run while the process exits.
        static TBlockMaker* const maker = new TBlockMaker;
        return *maker;
    }

    void* Take(size_t FreshBlocks) {
        std::unique_lock<std::mutex> lock(FLock);
        if (!FStarted) {
            if (FreshBlocks < StartAfter) return nullptr;
            FStarted = true;
            StartMakers();
        }
        if (FReady.empty()) return nullptr;
        void* block = FReady.back();
        FReady.pop_back();
        lock.unlock();
        FWake.notify_one();
        return block;
    }

private:
    TBlockMaker() {
        // A child forked while the maker held its lock must not find it held,
        // and has no maker thread: it starts one of its own when it needs one.
        ::pthread_atfork([] { Instance().FLock.lock(); }, [] { Instance().FLock.unlock(); },
                         [] {
                             TBlockMaker& maker = Instance();
                             maker.FStarted = false;
                             maker.FMaking = 0;
                             maker.FLock.unlock();
                         });
    }

    // One maker a core beside the report's own, up to MostDepth; none
    // where no thread is to be had (the pools map their own blocks).
    void StartMakers() {
        const size_t cores = std::thread::hardware_concurrency();
        const size_t wanted = std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, MostDepth);
        for (FDepth = 0; FDepth < wanted; ++FDepth) {
            try {
                std::thread([this] { Run(); }).detach();
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    void Run() {
        std::unique_lock<std::mutex> lock(FLock);
        for (;;) {
            FWake.wait(lock, [this] { return FReady.size() + FMaking < FDepth; });
            ++FMaking;
            lock.unlock();
            void* block = nullptr;
            try {
                block = TNodePool::MapBlock(TNodePool::BlockAlign);
            } catch (const std::bad_alloc&) {
                // No memory now: the pools map their own blocks meanwhile.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (block != nullptr) Touch(block, TNodePool::BlockAlign);
            lock.lock();
            --FMaking;
            if (block != nullptr) FReady.push_back(block);
        }
    }

    // Maps every page of the block with its large pages where the system
    // gives them, so that the pool's first writes find them.
    static void Touch(void* Block, size_t Size) {
        (void)::madvise(Block, Size, MADV_HUGEPAGE);
        if (::madvise(Block, Size, MADV_POPULATE_WRITE) == 0) return;
        // A system without it: one write a page.
        for (size_t at = 0; at < Size; at += 4096)
            static_cast<volatile char*>(Block)[at] = 0;
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::vector<void*> FReady;
    // The makers started (the blocks held ahead at most), and the blocks
    // being made now.
    size_t FDepth = 0;
    size_t FMaking = 0;
    bool FStarted = false;
};

void* ReadyBlock(size_t FreshBlocks) {
    return TBlockMaker::Instance().Take(FreshBlocks);
}

} // namespace kvrLists

namespace {

// The pool the nodes made on this thread take their memory from. Both are
// read for every node and value a report makes: in the static TLS block of
// the library (two pointers), each is read without a call to find it.
__attribute__((tls_model("initial-exec"))) thread_local kvrLists::TNodePool* NodePoolInUse = nullptr;
// The pool that values set on this thread may keep their bytes in.
__attribute__((tls_model("initial-exec"))) thread_local kvrLists::TNodePool* BytesPoolInUse = nullptr;

} // namespace

kvrLists::TNodePoolOwner::TNodePoolOwner() : FPool(new TNodePool) {}

kvrLists::TNodePoolOwner::~TNodePoolOwner() {
    FPool->Abandon();
}

void kvrLists::TNodePoolOwner::Renew() {
    auto* fresh = new TNodePool;
    FPool->Abandon();
    FPool = fresh;
}

kvrLists::TNodePoolScope::TNodePoolScope(TNodePool* Pool) : FOuter(NodePoolInUse) {
    NodePoolInUse = Pool;
}

kvrLists::TNodePoolScope::~TNodePoolScope() {
    NodePoolInUse = FOuter;
}

kvrLists::TPoolBytesScope::TPoolBytesScope(TNodePool* Pool) : FOuter(BytesPoolInUse) {
    BytesPoolInUse = Pool;
}

kvrLists::TPoolBytesScope::~TPoolBytesScope() {
    BytesPoolInUse = FOuter;
}

namespace {

// The pool of Node when values may be kept there by this thread.
kvrLists::TNodePool* PoolForValues(const TkvrNode* Node) {
    kvrLists::TNodePool* pool = Node->Pool();
    return pool != nullptr && (pool == NodePoolInUse || pool == BytesPoolInUse) ? pool : nullptr;
}

// Larger values keep their bytes on the heap.
constexpr size_t LargestPoolValue = size_t(64) << 10;

} // namespace

void* kvrLists::PoolBytes(const TkvrNode* Node, size_t Size, size_t Align) {
    if (Size > LargestPoolValue || Align == 0 || Align > 16 || (Align & (Align - 1)) != 0) return nullptr;
    TNodePool* pool = PoolForValues(Node);
    return pool != nullptr ? pool->AllocateBytes(Size, Align) : nullptr;
}

const void* kvrLists::PoolIntern(const TkvrNode* Node, const void* Data, size_t Size, const void* Key) {
    if (Size > LargestInterned) return nullptr;
    TNodePool* pool = PoolForValues(Node);
    if (pool == nullptr) return nullptr;
    return Key != nullptr ? pool->Intern(Key, Data, Size) : pool->Intern(Data, Size);
}

const char* kvrLists::PoolInternText(const TkvrNode* Node, std::string_view Text, const void* Column) {
    if (Text.size() > LargestInterned) return nullptr;
    TNodePool* pool = PoolForValues(Node);
    return pool != nullptr ? pool->InternText(Column, Text.data(), Text.size()) : nullptr;
}

namespace {

std::atomic<Integer> NodesMade{0};

// Whether the node being built at Node lies in the pool in use on this thread
// (its memory came from there).
bool BuiltInPool(const TkvrNode* Node) {
    const kvrLists::TNodePool* pool = NodePoolInUse;
    return pool != nullptr && pool->Holds(Node);
}

[[noreturn]] void AbstractError() {
    throw Exception("Abstract Error");
}

} // namespace

// --- TkvrNode -------------------------------------------------------------------

TkvrNode::TkvrNode(TkvrNode* ANodes)
    : FNodesWord(BuiltInPool(this) ? PooledFlag : 0),
      FNextWord(reinterpret_cast<uintptr_t>(ANodes) | (ANodes != nullptr ? LinkPendingFlag : 0)) {
    NodesMade.fetch_add(1, std::memory_order_relaxed);
}

TkvrNode::TkvrNode(TkvrNode* ANodes, TLeaf) : TkvrNode(ANodes) {
    SetBits(FNodesWord, LeafFlag, true);
}

namespace {

[[noreturn]] void LeafGivenChild() {
    throw EInvalidOperation("A leaf node holds no children");
}

} // namespace

void TkvrNode::SetFirst(TkvrNode* Value) {
    if (IsLeaf()) LeafGivenChild();
    FSlot.Children.First = Value;
}

void TkvrNode::SetLast(TkvrNode* Value) {
    if (IsLeaf()) LeafGivenChild();
    SetLastLink(Value);
}

void TkvrNode::ReplaceLast(const TkvrNode* Old, TkvrNode* New) {
    if (!KeepsLast()) return;
    auto* self = static_cast<TkvrParentNode*>(this);
    if (self->FLast == Old) self->FLast = New;
}

void* TkvrNode::operator new(std::size_t Size) {
    kvrLists::TNodePool* pool = NodePoolInUse;
    return pool != nullptr ? pool->Allocate(Size) : ::operator new(Size);
}

// The pool in use when the node was made is still in use on this thread.
void TkvrNode::operator delete(void* Node, std::size_t /*Size*/) {
    if (kvrLists::TNodePool* pool = NodePoolInUse; pool != nullptr && pool->Holds(Node))
        pool->Free(Node);
    else
        ::operator delete(Node);
}

void TkvrNode::operator delete(TkvrNode* Node, std::destroying_delete_t) {
    // The whole object's memory, which a node that is not its class's first
    // base does not start.
    void* memory = dynamic_cast<void*>(Node);
    const bool pooled = Node->Pooled();
    kvrLists::TNodePool* pool = pooled ? kvrLists::TNodePool::Of(memory) : nullptr;
    Node->~TkvrNode();
    if (pooled)
        pool->Free(memory);
    else
        ::operator delete(memory);
}

kvrLists::TNodePool* TkvrNode::Pool() const {
    return Pooled() ? kvrLists::TNodePool::Of(dynamic_cast<const void*>(this)) : nullptr;
}

TkvrNode::~TkvrNode() {
    if (NodesLink() != nullptr) Detach();
}

void TkvrNode::AfterConstruction() {
    if (LinkPending()) {
        TkvrNode* createIn = NextLink();
        // A list that owns its nodes frees them: a node held elsewhere must not hang there.
        if (createIn->OwnsNodes() && !IsMadeForOwner())
            throw EInvalidOperation("A node for a list that owns its nodes is made with kvrLists::NewIn or Adopt");
        SetBits(FNextWord, LinkPendingFlag, false);
        SetNextLink(nullptr);
        ChangeNodes(createIn);
    }
    Construct();
    TkvInterfacedPersistent::AfterConstruction();
}

void TkvrNode::SetNodes(TkvrNode* Value) {
    if (Value == NodesLink()) return;
    const bool fromOwner = NodesLink() != nullptr && NodesLink()->OwnsNodes();
    const bool toOwner = Value != nullptr && Value->OwnsNodes();
    if (fromOwner != toOwner)
        throw EInvalidOperation("A node cannot move between a list that owns it and one that does not");
    ChangeNodes(Value);
}

void TkvrNode::ChangeNodes(TkvrNode* Value) {
    if (LinkPending()) {
        // Moved before it was built: the list named at construction is forgotten.
        SetBits(FNextWord, LinkPendingFlag, false);
        SetNextLink(nullptr);
    }
    if (Value == NodesLink()) return;
    if (Value != nullptr && Value->IsLeaf()) LeafGivenChild();
    if (NodesLink() != nullptr) Detach();
    SetNodesLink(Value);
    if (NodesLink() != nullptr) Attach();
}

void TkvrNode::Attach() {
    NodesLink()->Link(this);
}

void TkvrNode::Detach() {
    NodesLink()->UnLink(this);
    SetNodesLink(nullptr);
    SetNextLink(nullptr);
    SetPrior(nullptr);
}

TkvrNode* TkvrNode::LeafPrior() const {
    if (NodesLink() == nullptr) return nullptr;
    TkvrNode* prior = nullptr;
    for (TkvrNode* node = NodesLink()->FSlot.Children.First; node != nullptr && node != this; node = node->NextLink())
        prior = node;
    return prior;
}

void TkvrNode::Link(TkvrNode* Node) {
    TkvrNode* last = LastLink();
    Node->SetPrior(last);
    Node->SetNextLink(nullptr);
    if (last != nullptr)
        last->SetNextLink(Node);
    else
        FSlot.Children.First = Node;
    SetLastLink(Node);
    IncCount(Node->GetCount());
}

void TkvrNode::UnLink(TkvrNode* Node) {
    TkvrNode* prior = Node->Prior();
    if (Node == FSlot.Children.First) {
        FSlot.Children.First = Node->NextLink();
        if (FSlot.Children.First != nullptr) FSlot.Children.First->SetPrior(nullptr);
    }
    ReplaceLast(Node, prior);
    if (prior != nullptr) prior->SetNextLink(Node->NextLink());
    if (Node->NextLink() != nullptr) Node->NextLink()->SetPrior(prior);
    DecCount(Node->GetCount());
}

Integer TkvrNode::GetIndex() const {
    if (NodesLink() == nullptr) return -1;
    Integer index = 0;
    for (const TkvrNode* node = NodesLink()->FSlot.Children.First; node != nullptr; node = node->NextLink(), ++index)
        if (node == this) return index;
    return -1;
}

void TkvrNode::BeforeDestruction() {
    if (NodesLink() != nullptr) Detach();
}

void TkvrNode::TakeOutOfPlace() {
    TkvrNode* prior = Prior();
    if (NodesLink()->FSlot.Children.First == this) NodesLink()->FSlot.Children.First = NextLink();
    NodesLink()->ReplaceLast(this, prior);
    if (prior != nullptr) prior->SetNextLink(NextLink());
    if (NextLink() != nullptr) NextLink()->SetPrior(prior);
    SetPrior(nullptr);
    SetNextLink(nullptr);
}

void TkvrNode::PutAfter(TkvrNode* Node) {
    SetPrior(Node);
    SetNextLink(Node->NextLink());
    if (Node->NextLink() != nullptr) Node->NextLink()->SetPrior(this);
    Node->SetNextLink(this);
    NodesLink()->ReplaceLast(Node, this);
}

// The node is out of its place already: a leaf Node's prior is found without it.
void TkvrNode::PutBefore(TkvrNode* Node) {
    TkvrNode* prior = Node->Prior();
    SetNextLink(Node);
    SetPrior(prior);
    if (prior != nullptr) prior->SetNextLink(this);
    Node->SetPrior(this);
    if (NodesLink()->FSlot.Children.First == Node) NodesLink()->FSlot.Children.First = this;
}

void TkvrNode::MoveAfter(TkvrNode* Node) {
    if (Node == nullptr || Node == this || NodesLink() == nullptr || Node->NodesLink() != NodesLink()) return;
    TakeOutOfPlace();
    PutAfter(Node);
}

void TkvrNode::MoveBefore(TkvrNode* Node) {
    if (Node == nullptr || Node == this || NodesLink() == nullptr || Node->NodesLink() != NodesLink()) return;
    TakeOutOfPlace();
    PutBefore(Node);
}

bool TkvrNode::MoveUp() {
    TkvrNode* prior = Prior();
    if (prior == nullptr) return false;
    MoveBefore(prior);
    return true;
}

bool TkvrNode::MoveDown() {
    if (NextLink() == nullptr) return false;
    MoveAfter(NextLink());
    return true;
}

void TkvrNode::MoveFirst() {
    if (NodesLink() != nullptr && NodesLink()->FSlot.Children.First != this)
        MoveBefore(NodesLink()->FSlot.Children.First);
}

void TkvrNode::MoveLast() {
    if (NodesLink() == nullptr) return;
    if (TkvrNode* last = NodesLink()->LastLink(); last != this) MoveAfter(last);
}

// --- TkvrNodes ------------------------------------------------------------------

TkvrNodes::~TkvrNodes() {
    TkvrNodes::Clear();
}

void TkvrNodes::Clear() {
    const kvrLists::TFreeBatch batch;
    TkvrNode* node = First();
    SetFirst(nullptr);
    SetLast(nullptr);
    while (node != nullptr) {
        TkvrNode* next = node->NextLink();
        node->SetNodesLink(nullptr); // freed here: it must not unlink itself from this list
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
    if (Node == nullptr || Node->NodesLink() != this) throw EListError("The node is not in this list");
    std::unique_ptr<TkvrNode> freed(Node);
    freed->BeforeDestruction();
}

void TkvrNodes::AdoptNode(std::unique_ptr<TkvrNode> Node) {
    if (Node == nullptr) throw EArgumentNilException("No node to adopt");
    if (Node->NodesLink() != nullptr) throw EInvalidOperation("A node that hangs in a list cannot be adopted");
    Node->ChangeNodes(this);
    (void)Node.release(); // this list owns it now
}

void TkvrNodes::BeforeDestruction() {
    Clear();
    TkvrNode::BeforeDestruction();
}

// --- typed nodes ----------------------------------------------------------------

TkvrLinkNode::TkvrLinkNode(TkvrLinkNodes* ANodes) : TkvrNode(ANodes) {}

TkvrLinkNode::TkvrLinkNode(TkvrLinkNodes* ANodes, TLeaf) : TkvrNode(ANodes, TLeaf{}) {}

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

// --- batches of frees -----------------------------------------------------------

kvrLists::TFreeBatch::TFreeBatch() : FOutermost(!FreesOfBatch.Open) {
    FreesOfBatch.Open = true;
}

kvrLists::TFreeBatch::~TFreeBatch() {
    if (!FOutermost) return;
    const TFreesOfBatch batch = FreesOfBatch;
    FreesOfBatch = {};
    // A pool is named only once a node of it was freed: it lives until counted.
    if (batch.Count != 0) batch.Pool->Freed(batch.Count);
}

// --- indexes --------------------------------------------------------------------

Integer kvrLists::CurrentNodesCount() {
    return NodesMade.load(std::memory_order_relaxed);
}

size_t kvrLists::KeptPoolBytes() {
    return TNodePool::Store().Bytes();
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
