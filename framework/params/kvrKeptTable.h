#pragma once

// The values that few of many nodes have (a cell's action, a row's colours),
// kept apart from them in a table by node, so that the many nodes without
// any stay small: a node keeps a flag of whether the table holds it.

#include <cstddef>
#include <mutex>
#include <unordered_map>

namespace kvrLists {

// TValues is made empty by its default constructor and tells with Empty()
// whether it holds anything. The table is a node map: a value found stays
// where it is while others come and go.
template <typename TNode, typename TValues> class TKeptTable {
public:
    // The one table of its kind, never freed: a node that outlives the
    // program's statics still finds it.
    static TKeptTable& Instance() {
        static TKeptTable* const table = new TKeptTable;
        return *table;
    }

    // What Read answers from the node's values (empty ones when it has none),
    // read under the table's lock.
    template <typename F> auto Read(const TNode* Node, F&& Read) const {
        static const TValues none{};
        std::lock_guard lock(FMutex);
        const auto found = FValues.find(Node);
        return Read(found != FValues.end() ? found->second : none);
    }
    // Changes the node's values in place, taking them out when they are left
    // empty; whether the table holds the node.
    template <typename F> bool Change(const TNode* Node, F&& Change) {
        std::lock_guard lock(FMutex);
        TValues& values = FValues[Node];
        Change(values);
        if (!values.Empty()) return true;
        FValues.erase(Node);
        return false;
    }
    void Remove(const TNode* Node) {
        std::lock_guard lock(FMutex);
        FValues.erase(Node);
    }
    // How many nodes the table holds.
    size_t Count() const {
        std::lock_guard lock(FMutex);
        return FValues.size();
    }

private:
    TKeptTable() = default;
    mutable std::mutex FMutex;
    std::unordered_map<const TNode*, TValues> FValues;
};

} // namespace kvrLists
