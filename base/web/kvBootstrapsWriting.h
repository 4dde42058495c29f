#pragma once

// Small helpers the Bootstrap renderers' sources share (not part of the
// unit's interface).

#include "base/web/kvBootstraps.h"

namespace kvBootstraps::writing {

inline TkvTidyWriter& W(TkvwContext& Ctx) {
    return *Ctx.Writer();
}

// The page takes live updates.
inline bool Interactive(const TkvwContext& Ctx) {
    return Ctx.Schema && Ctx.Schema->Interactive;
}

template <typename T> T* As(TkvwScope& Scope) {
    return dynamic_cast<T*>(Scope.Element);
}

inline void OpenWith(TkvwContext& Ctx, std::string_view Tag, const std::string& Attributes) {
    W(Ctx).OpenTag(Tag, Attributes, "");
}

} // namespace kvBootstraps::writing
