#pragma once

// A checked downcast for walking report nodes: dynamic_cast's answer, found
// faster. A report walks millions of rows and cells, each link read through a
// typed accessor (a row's cells, a cell's neighbour), and the nodes of one
// walk are of a few classes only. So each thread remembers, for the last
// classes it met, whether a node of that most-derived class is a T and where
// the T lies in it; a class met again is answered from there, any other goes
// through dynamic_cast. (The place of the T is the same in every object of one
// most-derived class: a node class holds TkvrNode once.)

#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace kvrLists {

template <typename T, typename From> T* NodeCast(From* Node) {
    if (Node == nullptr) return nullptr;
    struct TSeen {
        const std::type_info* Type = nullptr;
        std::ptrdiff_t Offset = 0;
        bool IsT = false;
    };
    static thread_local TSeen seen[8];
    const std::type_info* type = &typeid(*Node);
    TSeen& entry = seen[(reinterpret_cast<std::uintptr_t>(type) >> 4) % 8];
    const char* const at = reinterpret_cast<const char*>(Node);
    if (entry.Type == type) return entry.IsT ? reinterpret_cast<T*>(const_cast<char*>(at + entry.Offset)) : nullptr;
    T* cast = dynamic_cast<T*>(Node);
    entry.Type = type;
    entry.IsT = cast != nullptr;
    entry.Offset = cast != nullptr ? reinterpret_cast<const char*>(cast) - at : 0;
    return cast;
}

} // namespace kvrLists
