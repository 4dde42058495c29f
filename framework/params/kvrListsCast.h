#pragma once

// A checked downcast for walking report nodes: dynamic_cast's answer, found
// faster. A report walks millions of rows and cells, each link read through a
// typed accessor (a row's cells, a cell's neighbour), and the nodes of one
// walk are of a few classes only. So each thread remembers, for the last
// classes it met, whether a node of that most-derived class is a T and where
// the T lies in it; a class met again is answered from there, any other goes
// through dynamic_cast. (The place of the T is the same in every object of one
// most-derived class: a node class holds TkvrNode once.) The classes are
// looked up in the order they were last met, a class found moving one place
// up: the cells of a row are of a few classes met in turn, each found among
// the first places, and none of them pushes another out.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace kvrLists {

template <typename T, typename From> T* NodeCast(From* Node) {
    if (Node == nullptr) return nullptr;
    struct TSeen {
        const std::type_info* Type = nullptr;
        std::ptrdiff_t Offset = 0;
        bool IsT = false;
    };
    constexpr int places = 8;
    static thread_local TSeen seen[places];
    const std::type_info* type = &typeid(*Node);
    char* const at = reinterpret_cast<char*>(const_cast<std::remove_cv_t<From>*>(Node));
    for (int i = 0; i < places; ++i) {
        if (seen[i].Type != type) continue;
        if (i > 0) std::swap(seen[i - 1], seen[i]);
        const TSeen& found = seen[i > 0 ? i - 1 : 0];
        return found.IsT ? reinterpret_cast<T*>(at + found.Offset) : nullptr;
    }
    T* cast = dynamic_cast<T*>(Node);
    TSeen& entry = seen[places - 1];
    entry.Type = type;
    entry.IsT = cast != nullptr;
    entry.Offset = cast != nullptr ? reinterpret_cast<const char*>(cast) - at : 0;
    return cast;
}

} // namespace kvrLists
