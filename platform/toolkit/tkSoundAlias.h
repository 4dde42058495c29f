#pragma once

// Named sounds ("MenuCommand") the way a desktop's sound scheme names them.
// Linux has no system table of such names, so the application says which
// wave file a name plays; a name without one plays nothing (no fallback
// beep). Main thread only.

#include <string>

namespace tkSound {
// The wave file the name plays; "" takes the name out.
void SetAliasFile(const std::string& Alias, const std::string& FileName);
// "" when the name has none.
std::string AliasFile(const std::string& Alias);
// Starts the name's sound on the backend without waiting for its end; a
// sound already playing is not interrupted (nothing starts then), and a
// name without a file, or with a missing one, plays nothing. True when a
// sound started.
bool PlayAlias(const std::string& Alias);
} // namespace tkSound
