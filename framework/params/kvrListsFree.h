#pragma once

// Freeing many report nodes at once. Each node freed from a pool counts
// itself out of the pool's count of live nodes, a locked step (the pool may
// go on another thread). While a TFreeBatch lives on a thread, the nodes of
// one pool freed there are counted on the thread instead, and settled with
// the pool in one step when the batch ends: freeing a report's merged rows,
// a million rows of four cells, takes five million locked steps fewer. The
// pool stays until then, as the nodes' frees are not yet counted; nodes of
// another pool count at once. Batches nest: the outermost settles.

namespace kvrLists {

class TFreeBatch {
public:
    TFreeBatch();
    ~TFreeBatch();
    TFreeBatch(const TFreeBatch&) = delete;
    TFreeBatch& operator=(const TFreeBatch&) = delete;

private:
    bool FOutermost;
};

} // namespace kvrLists
