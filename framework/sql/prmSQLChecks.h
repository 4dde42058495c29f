#pragma once

// The fixed sets of connectors and operators that the where-conditions accept
// (shared by the sources of the prmSQL unit; not for callers).

#include "framework/sql/prmSQL.h"

namespace prmSQLChecks {

// "and", "or" or empty, as passed; anything else raises ESQLTextError.
TSQLText Connector(std::string_view vAndOr);
// A comparison of the fixed set, as passed; anything else raises ESQLTextError.
TSQLText Operator(std::string_view vEqual);
// Text without the blanks, tabs, CR and LF around it.
std::string_view Trimmed(std::string_view Text);
// A like pattern of Value between Prefix and Suffix as a literal of the dialect.
TSQLText Like(const TSQLEngine& Engine, std::string_view Prefix, std::string_view Value, std::string_view Suffix);

} // namespace prmSQLChecks
