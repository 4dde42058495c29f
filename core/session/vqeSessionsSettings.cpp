// Part of the unit vqeSessions: the settings store (Registry rows).

#include "core/session/vqeSessions.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"

#include <variant>

namespace {

// The stored text of a value: date-times to the minute, Booleans as words.
std::string StoredText(const Variant& vValue) {
    // The variant's actual type decides the form. A time of 14:05:59 is stored as 14:05, so the
    // seconds are lost on reading back.
    const Variant::Storage& value = vValue.Value();
    if (std::holds_alternative<bool>(value)) return std::get<bool>(value) ? "True" : "False";
    if (std::holds_alternative<TDateTime>(value))
        return rtl::FormatDateTime("yyyy-mm-dd hh:nn", std::get<TDateTime>(value));
    // An unassigned value becomes an empty text, which ReadRegistry's callers cannot tell from a
    // missing row.
    return vValue.IsAssigned() ? vValue.AsString() : std::string();
}

// Binds the part of the key that the statements here share: the section goes to "RegGuid" and the
// number to "RegData". The statement text must be set first and contain both parameters.
void BindKey(TkvcSQLCommand& vCommand, const std::string& vSection, Int64 vData) {
    kvFields::WriteAsString(vCommand.Param("Section"), vSection);
    kvFields::WriteAsInt64(vCommand.Param("Data"), vData);
}

} // namespace

void TvqeSession::WriteRegistry(const std::string& vSection, Int64 vData, const std::string& vName,
                                const Variant& vValue) {
    // An empty name would address no setting, so the call is ignored.
    if (vName.empty()) return;
    WriteRegistryItems(vSection, vData, {{vName, StoredText(vValue)}});
}

// Inserts each item or, if its key exists, replaces the value. "on conflict" needs a unique index
// over the three key columns. When a name occurs twice in vItems the later value wins, as each
// item runs as its own statement. Without a connection, a section or items nothing is written and
// nothing is raised.
void TvqeSession::WriteRegistryItems(const std::string& vSection, Int64 vData,
                                     const std::vector<std::pair<std::string, std::string>>& vItems) {
    if (!DBConnected() || vSection.empty() || vItems.empty()) return;
    TRExecute([&](TkvcSQLCommand& Command) {
        // The text is set once and the loop only binds new parameters for each item. The update
        // part touches just "RegValue".
        Command.SetSQLText(
            "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") "
            "values (?Section, ?Data, ?Name, ?Value) on conflict (\"RegGuid\", \"RegData\", \"RegName\") "
            "do update set \"RegValue\" = excluded.\"RegValue\"");
        for (const auto& [name, value] : vItems) {
            if (name.empty()) continue;
            BindKey(Command, vSection, vData);
            kvFields::WriteAsString(Command.Param("Name"), name);
            kvFields::WriteAsString(Command.Param("Value"), value);
            (void)Command.Execute(false);
        }
    });
}

// Returns an empty text for a missing row, a missing connection and a stored empty value alike.
// Callers that need a default have to treat empty as not set.
std::string TvqeSession::ReadRegistry(const std::string& vSection, Int64 vData, const std::string& vName) {
    if (!DBConnected() || vSection.empty() || vName.empty()) return {};
    std::string text;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"RegValue\" from \"Registry\" "
                           "where \"RegGuid\" = ?Section and \"RegData\" = ?Data and \"RegName\" = ?Name");
        BindKey(Command, vSection, vData);
        kvFields::WriteAsString(Command.Param("Name"), vName);
        if (Command.Execute(true) && !Command.Done()) text = kvFields::ReadAsString(Command.Fields()->Items(0));
    });
    return text;
}

// vKind passes the wanted type by example: ReadLockDate hands over a TDateTime, GetUserAsBoolean a
// bool.
Variant TvqeSession::ReadRegistryAs(const std::string& vSection, Int64 vData, const std::string& vName,
                                    const Variant& vKind) {
    return vqeSessions::TextAs(ReadRegistry(vSection, vData, vName), vKind);
}

// An empty vName deletes every row of the section for this vData, so a caller that computes the
// name must make sure it is not empty.
void TvqeSession::DeleteRegistry(const std::string& vSection, Int64 vData, const std::string& vName) {
    if (!DBConnected() || vSection.empty()) return;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("delete from \"Registry\" where \"RegGuid\" = ?Section and \"RegData\" = ?Data" +
                           std::string(vName.empty() ? "" : " and \"RegName\" = ?Name"));
        BindKey(Command, vSection, vData);
        // The statement has ?Name only when a name was given, so the binding follows the same test
        // as the text above.
        if (!vName.empty()) kvFields::WriteAsString(Command.Param("Name"), vName);
        (void)Command.Execute(false);
    });
}

// The list returned is never null; without a connection or a section it is empty. Names come in
// order of creation, and those created at the same time alphabetically.
std::unique_ptr<TStringList> TvqeSession::EnumRegistry(const std::string& vSection, Int64 vData) {
    auto names = std::make_unique<TStringList>();
    if (!DBConnected() || vSection.empty()) return names;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"RegName\" from \"Registry\" where \"RegGuid\" = ?Section and \"RegData\" = ?Data "
                           "order by \"RegCreateDate\", \"RegName\"");
        BindKey(Command, vSection, vData);
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
            names->Add(kvFields::ReadAsString(Command.Fields()->Items(0)));
    });
    return names;
}

// Reads many options of one user in a single query. The result is sorted by name, not in the order
// of vNames, and a name without a row is simply absent, so callers should look up by name and not
// by position.
std::vector<std::pair<std::string, std::string>> TvqeSession::EnumOptions(Integer vUser,
                                                                          const std::vector<std::string>& vNames) {
    std::vector<std::pair<std::string, std::string>> options;
    if (!DBConnected() || vNames.empty()) return options;
    // The names travel as one bound text, split by the unit separator.
    std::string names;
    // The names "A" and "B" become "A", the character 0x1F and "B"; chr(31) in the statement is
    // that same character. A name must therefore not contain it.
    for (const std::string& name : vNames)
        names += (names.empty() ? "" : "\x1f") + name;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"RegName\", \"RegValue\" from \"Registry\" where \"RegGuid\" = 'UserOption' and "
                           "\"RegData\" = ?Data and \"RegName\" = any(string_to_array(?Names, chr(31))) "
                           "order by \"RegName\"");
        kvFields::WriteAsInt64(Command.Param("Data"), vUser);
        kvFields::WriteAsString(Command.Param("Names"), names);
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
            options.emplace_back(kvFields::ReadAsString(Command.Fields()->Items(0)),
                                 kvFields::ReadAsString(Command.Fields()->Items(1)));
    });
    return options;
}

// --- the lock date ----------------------------------------------------------------------------

namespace {

// Reading, writing and deleting have to address the same row: this name in the section "Profile"
// with the number 0, so the date applies to no single user.
constexpr const char* cLockDate = "SysLockDate";

} // namespace

TDateTime TvqeSession::ReadLockDate() {
    return ReadRegistryAs("Profile", 0, cLockDate, TDateTime(0.0)).AsDateTime();
}

void TvqeSession::WriteLockDate(TDateTime vDate) {
    // Goes through StoredText, so the lock date is kept to the minute.
    WriteRegistry("Profile", 0, cLockDate, vDate);
}

void TvqeSession::DeleteLockDate() {
    // The name is never empty here, so the other rows of "Profile" stay.
    DeleteRegistry("Profile", 0, cLockDate);
}

// --- the Registry rows of a section -----------------------------------------------------------

Integer TvqeRegItems::EnumItems(const std::string& vSection, Int64 vData) {
    // Clearing comes first, so a refused or failed read leaves no rows of an earlier section
    // behind. It also invalidates the pointers that Find has handed out.
    FItems.clear();
    if (vSection.empty() || FSession.GetDB() == nullptr || !FSession.GetDB()->Connected()) return 0;
    FSession.TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"RegName\", \"RegValue\", \"RegCreateDate\" from \"Registry\" "
                           "where \"RegGuid\" = ?Section and \"RegData\" = ?Data order by \"RegCreateDate\", \"RegName\"");
        BindKey(Command, vSection, vData);
        // Each item also records the section and number it was read for, as the rows themselves
        // bring only name, value and creation date.
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
            FItems.push_back({vSection, vData, kvFields::ReadAsString(Command.Fields()->Items(0)),
                              kvFields::ReadAsString(Command.Fields()->Items(1)),
                              kvFields::ReadAsDateTime(Command.Fields()->Items(2))});
    });
    return Count();
}

// Compares names exactly, including case, and returns null when there is none. The pointer leads
// into FItems and holds until the next EnumItems.
const TvqeRegItem* TvqeRegItems::Find(const std::string& vName) const {
    for (const TvqeRegItem& item : FItems)
        if (item.Name == vName) return &item;
    return nullptr;
}

// --- the per-user options ---------------------------------------------------------------------

std::string TvqeUserOptions::GetUserAsString(Integer vUser, const std::string& vName) const {
    // The user's id takes the place of the Registry number, which keeps the same option name apart
    // for different users. The typed getters below all read through here.
    return FSession.ReadRegistry(std::string(Section), vUser, vName);
}

void TvqeUserOptions::SetUserAsString(Integer vUser, const std::string& vName, const std::string& vValue) {
    FSession.WriteRegistry(std::string(Section), vUser, vName, vValue);
}

// A missing option and a text that is no integer both give 0. Use GetAsIntegerDef where that has
// to differ from a stored 0.
Integer TvqeUserOptions::GetUserAsInteger(Integer vUser, const std::string& vName) const {
    Integer value = 0;
    return vqeSessions::TextAsInteger(GetUserAsString(vUser, vName), value) ? value : 0;
}

void TvqeUserOptions::SetUserAsInteger(Integer vUser, const std::string& vName, Integer vValue) {
    SetUserAsString(vUser, vName, std::to_string(vValue));
}

bool TvqeUserOptions::GetUserAsBoolean(Integer vUser, const std::string& vName) const {
    return vqeSessions::TextAs(GetUserAsString(vUser, vName), false).AsBoolean();
}

void TvqeUserOptions::SetUserAsBoolean(Integer vUser, const std::string& vName, bool vValue) {
    // Passes the bool itself and not a text, so that StoredText chooses the stored word, "True" or
    // "False".
    FSession.WriteRegistry(std::string(Section), vUser, vName, vValue);
}

std::string TvqeUserOptions::GetAsString(const std::string& vName) const {
    // The user is looked up on each call, so after another login the same object serves the new
    // user's options.
    return GetUserAsString(FSession.UserID(), vName);
}

void TvqeUserOptions::SetAsString(const std::string& vName, const std::string& vValue) {
    SetUserAsString(FSession.UserID(), vName, vValue);
}

Integer TvqeUserOptions::GetAsInteger(const std::string& vName) const {
    return GetUserAsInteger(FSession.UserID(), vName);
}

// The default covers a missing option as well as an unreadable one. With the default 5, a stored
// "0" gives 0, while no row or "abc" gives 5.
Integer TvqeUserOptions::GetAsIntegerDef(const std::string& vName, Integer vDefault) const {
    Integer value = 0;
    return vqeSessions::TextAsInteger(GetAsString(vName), value) ? value : vDefault;
}

void TvqeUserOptions::SetAsInteger(const std::string& vName, Integer vValue) {
    SetUserAsInteger(FSession.UserID(), vName, vValue);
}

bool TvqeUserOptions::GetAsBoolean(const std::string& vName) const {
    return GetUserAsBoolean(FSession.UserID(), vName);
}

// Here the default covers only an empty text, in contrast to GetAsIntegerDef: any other text is
// converted, whatever it says.
bool TvqeUserOptions::GetAsBooleanDef(const std::string& vName, bool vDefault) const {
    const std::string text = GetAsString(vName);
    return text.empty() ? vDefault : vqeSessions::TextAs(text, false).AsBoolean();
}

void TvqeUserOptions::SetAsBoolean(const std::string& vName, bool vValue) {
    SetUserAsBoolean(FSession.UserID(), vName, vValue);
}

std::vector<std::pair<std::string, std::string>>
TvqeUserOptions::EnumOptions(Integer vUser, const std::vector<std::string>& vNames) const {
    // Saves a query per option when a caller needs several at once.
    return FSession.EnumOptions(vUser, vNames);
}
