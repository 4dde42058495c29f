#include "base/db/kvcDB.h"

#include "base/commons/kvUtils.h"
#include "platform/rtl/rtlUnicode.h"

#include <array>
#include <vector>

namespace {

// The keys of a connection string, in the order they are written.
enum TConnectionKey : int { ckResource, ckEngine, ckHost, ckPort, ckUser, ckPassword, ckRole, ckCount };

constexpr std::array<std::string_view, ckCount> ConnectionKeys = {"Resource", "Engine",   "Host", "Port",
                                                                  "User",     "Password", "Role"};

using TConnectionValues = std::array<std::string, ckCount>;

// Value between double quotes, each double quote inside written twice.
std::string QuoteValue(std::string_view Value) {
    std::string quoted = "\"";
    for (char ch : Value) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    quoted += '"';
    return quoted;
}

// Undoes QuoteValue; a value in single quotes (written by hand) only loses
// the quotes, and an unquoted one is taken as it is.
std::string UnquoteValue(std::string_view Value) {
    if (Value.empty()) return {};
    const char quote = Value.front();
    if (quote != '"' && quote != '\'') return std::string(Value);
    Value.remove_prefix(1);
    if (!Value.empty() && Value.back() == quote) Value.remove_suffix(1);
    if (quote == '\'') return std::string(Value);
    std::string plain;
    plain.reserve(Value.size());
    for (size_t i = 0; i < Value.size(); ++i) {
        plain += Value[i];
        if (Value[i] == '"' && i + 1 < Value.size() && Value[i + 1] == '"') ++i;
    }
    return plain;
}

std::string Compose(const TConnectionValues& Values) {
    std::string composed;
    for (int key = 0; key < ckCount; ++key) {
        if (key > 0) composed += ',';
        composed += ConnectionKeys[key];
        composed += '=';
        composed += QuoteValue(Values[key]);
    }
    return composed;
}

TConnectionValues Decompose(std::string_view Composed) {
    std::vector<std::string> items;
    kvUtils::StrToStringsCallback(
        Composed, nullptr, [&items](TObject*, int32_t, std::string_view Item, bool&) { items.emplace_back(Item); },
        TCharSet(","), TCharSet(" "), TCharSet("\"'"), {stsoKeepEmpty});
    TConnectionValues values;
    for (int key = 0; key < ckCount; ++key) {
        for (const std::string& item : items) {
            const size_t equals = item.find('=');
            if (equals == std::string::npos ||
                !rtl::SameText(std::string_view(item).substr(0, equals), ConnectionKeys[key]))
                continue;
            values[key] = UnquoteValue(std::string_view(item).substr(equals + 1));
            break;
        }
    }
    return values;
}

} // namespace

namespace kvcDB {

std::string ComposeConnectionString(std::string_view EngineName, std::string_view Resource, std::string_view Host,
                                    std::string_view Port, std::string_view User, std::string_view Password,
                                    std::string_view Role) {
    TConnectionValues values;
    values[ckResource] = Resource;
    values[ckEngine] = EngineName;
    values[ckHost] = Host;
    values[ckPort] = Port;
    values[ckUser] = User;
    values[ckPassword] = Password;
    values[ckRole] = Role;
    return Compose(values);
}

void DecomposeConnectionString(std::string_view Composed, std::string& EngineName, std::string& Resource,
                               std::string& Host, std::string& Port, std::string& User, std::string& Password,
                               std::string& Role) {
    TConnectionValues values = Decompose(Composed);
    Resource = std::move(values[ckResource]);
    EngineName = std::move(values[ckEngine]);
    Host = std::move(values[ckHost]);
    Port = std::move(values[ckPort]);
    User = std::move(values[ckUser]);
    Password = std::move(values[ckPassword]);
    Role = std::move(values[ckRole]);
}

std::string DisplayConnectionString(std::string_view Composed) {
    TConnectionValues values = Decompose(Composed);
    if (!values[ckPassword].empty()) values[ckPassword] = PasswordMask;
    return Compose(values);
}

} // namespace kvcDB
