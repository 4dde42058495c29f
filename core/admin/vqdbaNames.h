#pragma once

// Names the administration screens give new databases (the maintenance
// dialog's and the store's roll-over into a new database).

#include <string_view>

namespace vqdbaNames {

// A name a new database may take: letters, digits and "_", not beginning with
// a digit, at most 63 bytes; Arabic letters count as letters.
bool IsValidDBName(std::string_view vName);

} // namespace vqdbaNames
