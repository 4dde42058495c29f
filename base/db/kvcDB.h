#pragma once

// The process-wide registry of database engines, and the one-line connection
// string that names an engine, a resource and the server settings.
//
// Connection string: comma-separated items Key="Value" in the order Resource,
// Engine, Host, Port, User, Password, Role. A double quote inside a value is
// written twice, so every value (passwords included) comes back as it was
// given. The string holds the password in clear: anything that shows or logs
// it takes DisplayConnectionString, which masks the password.

#include <string>
#include <string_view>

namespace kvcDB {

// The connection string of the seven values.
std::string ComposeConnectionString(std::string_view EngineName, std::string_view Resource, std::string_view Host,
                                    std::string_view Port, std::string_view User, std::string_view Password,
                                    std::string_view Role);

// The seven values of a connection string. Keys are matched ignoring case and
// in any order, the first item of a key wins, unknown keys are ignored and a
// missing key gives an empty value. A value in double or single quotes loses
// them; inside double quotes a doubled double quote stands for one.
void DecomposeConnectionString(std::string_view Composed, std::string& EngineName, std::string& Resource,
                               std::string& Host, std::string& Port, std::string& User, std::string& Password,
                               std::string& Role);

// The connection string as it may be shown or logged: the same items with a
// non-empty password replaced by a fixed mask (its length is not revealed).
std::string DisplayConnectionString(std::string_view Composed);

// What DisplayConnectionString writes in place of a password.
inline constexpr std::string_view PasswordMask = "********";

} // namespace kvcDB
