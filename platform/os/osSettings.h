#pragma once

// The settings store, which stands in for a registry: keys
// below a root, each holding named, typed values, kept in one text file per
// root (format in README.md):
//
//   the current user   $XDG_CONFIG_HOME/Velqor/settings.reg          0600
//   the machine        <first of $XDG_CONFIG_DIRS>/Velqor/settings.reg  0644
//
// The machine-wide file is readable by every user, so it never holds a secret:
// passwords and keys go to the current user's store only.
//
// A reader reads the file as it is; a writer takes the store's lock file
// (flock on "settings.reg.lock"), reads the file, changes it and replaces it
// whole (temporary file, fsync, rename), so readers never see half a file and
// two processes writing at once lose nothing. Key and value names ignore case
// (Unicode simple case folding) and keep the spelling they were created with.
//
// TRegistry is the registry object of the toolkit over this store.

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The failures of the store: a value missing or of another kind, a bad name,
// an unreadable store file.
RTL_DECLARE_EXCEPTION(ERegistryException, Exception);

namespace osSettings {

enum class TRoot { CurrentUser, LocalMachine };

// The kinds of stored values: text, a 32-bit integer, bytes.
enum class TValueKind { String, Integer, Binary };

struct TValue {
    TValueKind Kind = TValueKind::String;
    std::string Text;
    int32_t Number = 0;
    TBytes Bytes;

    static TValue OfString(std::string text);
    static TValue OfInteger(int32_t number);
    static TValue OfBinary(TBytes bytes);
    bool operator==(const TValue&) const = default;
};

// "a string", "an integer", "binary data": for messages.
std::string KindName(TValueKind kind);

// The key path in its stored form: parts split at "\", empty parts dropped
// ("\Software\\Velqor\" is "Software\Velqor"); "" is the root. Raises
// ERegistryException for a part holding a control character.
std::string NormalKeyPath(std::string_view key);

// One store in memory: its keys in file order, each with its values in the
// order they were first written.
class TStore {
public:
    // Raises ERegistryException naming fileName and the line that is not a
    // comment, a key or a value.
    static TStore Parse(std::string_view text, const std::string& fileName);
    std::string Text() const;

    // A key exists when it was created, or when a key below it exists; the
    // root always exists.
    bool KeyExists(std::string_view key) const;
    void CreateKey(std::string_view key);
    // Deletes the key with every key below it; false when none existed.
    bool DeleteKey(std::string_view key);

    const TValue* Find(std::string_view key, std::string_view name) const;
    void Write(std::string_view key, std::string_view name, TValue value);
    bool DeleteValue(std::string_view key, std::string_view name);

    // The names of the keys right below key, sorted ignoring case.
    std::vector<std::string> KeyNames(std::string_view key) const;
    // The names of key's values, in stored order.
    std::vector<std::string> ValueNames(std::string_view key) const;
    // A store holding only key and the keys below it, with their full paths.
    TStore SubTree(std::string_view key) const;

private:
    struct TNamedValue {
        std::string Name;
        TValue Value;
    };
    struct TKey {
        std::string Path;
        std::string Folded;
        std::vector<TNamedValue> Values;
    };
    const TKey* FindKey(const std::string& path) const;
    TKey* FindKey(const std::string& path);
    TKey& Ensure(const std::string& path);

    std::vector<TKey> FKeys;
};

// The store file of the root.
std::string StoreFile(TRoot root);

// The store of the root as it is now; empty when its file does not exist.
TStore Read(TRoot root);
// Runs change on the root's store under its lock, and replaces the file when
// change returns true. The folder is made when missing.
void Change(TRoot root, const std::function<bool(TStore&)>& change);

// Replaces path's content whole: a temporary file beside it, written, given
// mode and synced, then renamed over path. Raises EOSError on failure, leaving
// path as it was.
void ReplaceFile(const std::string& path, std::string_view content, unsigned mode);

} // namespace osSettings

// The roots of the store by the names callers know them by.
using HKEY = osSettings::TRoot;
inline constexpr HKEY HKEY_CURRENT_USER = osSettings::TRoot::CurrentUser;
inline constexpr HKEY HKEY_LOCAL_MACHINE = osSettings::TRoot::LocalMachine;

// The toolkit's registry object: a root, and at most one open key whose values
// it reads and writes. Key paths are always taken from the root. Every call
// reads or changes the store file itself, so nothing is cached and nothing
// needs closing. With no key open, values read as missing and writes raise.
class TRegistry : public TObject {
public:
    TRegistry() = default;
    std::string ClassName() const override { return "TRegistry"; }

    HKEY RootKey() const { return FRootKey; }
    // Closes the open key.
    void SetRootKey(HKEY root);

    // Opens key for full access; a missing key is created when canCreate holds,
    // else the result is false.
    bool OpenKey(std::string_view key, bool canCreate);
    // Opens an existing key for reading; false when it does not exist.
    bool OpenKeyReadOnly(std::string_view key);
    void CloseKey();
    bool HasCurrentKey() const { return FCurrentPath.has_value(); }
    // The open key's path ("" when none is open).
    std::string CurrentPath() const { return FCurrentPath.value_or(std::string()); }

    bool KeyExists(std::string_view key) const;
    bool CreateKey(std::string_view key);
    bool DeleteKey(std::string_view key);

    bool ValueExists(std::string_view name) const;
    bool DeleteValue(std::string_view name);
    void GetKeyNames(TStrings& names) const;
    void GetValueNames(TStrings& names) const;

    // Raise ERegistryException when the value is missing or of another kind.
    // A Boolean is an integer, true when not 0; a date-time is 8 bytes holding
    // its double.
    bool ReadBool(std::string_view name) const;
    Integer ReadInteger(std::string_view name) const;
    TDateTime ReadDateTime(std::string_view name) const;
    TBytes ReadBinaryData(std::string_view name) const;
    // "" when the value is missing; raises for a value of another kind.
    std::string ReadString(std::string_view name) const;

    void WriteBool(std::string_view name, bool value);
    void WriteInteger(std::string_view name, Integer value);
    void WriteDateTime(std::string_view name, TDateTime value);
    void WriteBinaryData(std::string_view name, const TBytes& value);
    void WriteString(std::string_view name, const std::string& value);

    // Writes key and the keys below it to fileName as a store file of their
    // own (mode 0600: the user's store may hold secrets).
    void SaveKey(std::string_view key, const std::string& fileName) const;

private:
    std::optional<osSettings::TValue> Find(std::string_view name) const;
    osSettings::TValue Value(std::string_view name, osSettings::TValueKind kind) const;
    void Write(std::string_view name, osSettings::TValue value);

    HKEY FRootKey = HKEY_CURRENT_USER;
    std::optional<std::string> FCurrentPath;
    bool FReadOnly = false;
};
