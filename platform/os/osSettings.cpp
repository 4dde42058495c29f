#include "platform/os/osSettings.h"

#include "platform/os/osXdg.h"
#include "platform/rtl/rtlUnicode.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace osSettings {

namespace {

const char* const kFirstLine = "; settings store (UTF-8): [key path], then \"name\"=value lines";

std::string Fold(std::string_view name) {
    return rtl::AnsiLowerCase(name);
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// --- the text form of names and values

const char kHex[] = "0123456789abcdef";

void AppendHexByte(std::string& out, uint8_t byte) {
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (IsControl(c)) {
                out += "\\x";
                AppendHexByte(out, c);
            } else {
                out += ch;
            }
        }
    }
    return out + '"';
}

std::string ValueText(const TValue& value) {
    switch (value.Kind) {
    case TValueKind::String:
        return Quoted(value.Text);
    case TValueKind::Integer: {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<uint32_t>(value.Number));
        return std::string("dword:") + digits;
    }
    case TValueKind::Binary: {
        std::string out = "hex:";
        for (size_t i = 0; i < value.Bytes.size(); ++i) {
            if (i > 0) out += ',';
            AppendHexByte(out, value.Bytes[i]);
        }
        return out;
    }
    }
    return {};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at pos (which holds the opening quote); pos ends past
// the closing quote. False when the text is not a well-formed quoted text.
bool ReadQuoted(std::string_view line, size_t& pos, std::string& text) {
    if (pos >= line.size() || line[pos] != '"') return false;
    ++pos;
    text.clear();
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"') return true;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (pos >= line.size()) return false;
        const char escaped = line[pos++];
        switch (escaped) {
        case '\\':
            text += '\\';
            break;
        case '"':
            text += '"';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case 'x': {
            if (pos + 2 > line.size()) return false;
            const int high = HexDigit(line[pos]), low = HexDigit(line[pos + 1]);
            if (high < 0 || low < 0) return false;
            text += static_cast<char>(high * 16 + low);
            pos += 2;
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

bool ReadHexNumber(std::string_view digits, uint32_t& number) {
    if (digits.empty() || digits.size() > 8) return false;
    number = 0;
    for (const char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0) return false;
        number = number * 16 + static_cast<uint32_t>(digit);
    }
    return true;
}

bool ReadBytes(std::string_view list, TBytes& bytes) {
    bytes.clear();
    if (list.empty()) return true;
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        const std::string_view item = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        uint32_t byte = 0;
        if (item.size() != 2 || !ReadHexNumber(item, byte)) return false;
        bytes.push_back(static_cast<uint8_t>(byte));
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

// The value after "=" on a value line.
bool ReadValue(std::string_view text, TValue& value) {
    if (!text.empty() && text.front() == '"') {
        size_t pos = 0;
        std::string string;
        if (!ReadQuoted(text, pos, string) || pos != text.size()) return false;
        value = TValue::OfString(std::move(string));
        return true;
    }
    if (text.rfind("dword:", 0) == 0) {
        uint32_t number = 0;
        if (!ReadHexNumber(text.substr(6), number)) return false;
        value = TValue::OfInteger(static_cast<int32_t>(number));
        return true;
    }
    if (text.rfind("hex:", 0) == 0) {
        TBytes bytes;
        if (!ReadBytes(text.substr(4), bytes)) return false;
        value = TValue::OfBinary(std::move(bytes));
        return true;
    }
    return false;
}

[[noreturn]] void RaiseBadLine(const std::string& fileName, size_t lineNumber) {
    throw ERegistryException("Cannot read settings file \"" + fileName + "\": line " + std::to_string(lineNumber) +
                             " is not a comment, a [key] or a \"name\"=value line");
}

bool IsBelow(const std::string& folded, const std::string& parentFolded) {
    if (parentFolded.empty()) return !folded.empty();
    return folded.size() > parentFolded.size() && folded.compare(0, parentFolded.size(), parentFolded) == 0 &&
           folded[parentFolded.size()] == '\\';
}

bool IsAtOrBelow(const std::string& folded, const std::string& parentFolded) {
    return folded == parentFolded || IsBelow(folded, parentFolded);
}

// --- files

std::string ReadWholeFile(const std::string& path, bool& exists) {
    exists = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        rtl::RaiseCannot<ERegistryException>("open settings file", path);
    }
    exists = true;
    std::string text;
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int code = errno;
            ::close(fd);
            rtl::RaiseCannot<ERegistryException>("read settings file", path, code);
        }
    }
    ::close(fd);
    return text;
}

unsigned StoreMode(TRoot root) {
    return root == TRoot::CurrentUser ? 0600 : 0644;
}

void MakeFolder(const std::string& folder, unsigned mode) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), error);
    if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST)
        rtl::RaiseCannot<ERegistryException>("create folder", folder);
}

// The store's lock, held while the object lives.
class TStoreLock {
public:
    TStoreLock(const std::string& path, unsigned mode) : FPath(path) {
        FHandle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
        if (FHandle < 0) rtl::RaiseCannot<ERegistryException>("open lock file", path);
        while (::flock(FHandle, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(FHandle);
            rtl::RaiseCannot<ERegistryException>("lock", path, code);
        }
    }
    ~TStoreLock() { ::close(FHandle); }
    TStoreLock(const TStoreLock&) = delete;
    TStoreLock& operator=(const TStoreLock&) = delete;

private:
    std::string FPath;
    int FHandle = -1;
};

TStore ReadStoreFile(const std::string& path) {
    bool exists = false;
    const std::string text = ReadWholeFile(path, exists);
    return TStore::Parse(text, path);
}

} // namespace

// --- values

TValue TValue::OfString(std::string text) {
    TValue value;
    value.Kind = TValueKind::String;
    value.Text = std::move(text);
    return value;
}

TValue TValue::OfInteger(int32_t number) {
    TValue value;
    value.Kind = TValueKind::Integer;
    value.Number = number;
    return value;
}

TValue TValue::OfBinary(TBytes bytes) {
    TValue value;
    value.Kind = TValueKind::Binary;
    value.Bytes = std::move(bytes);
    return value;
}

std::string KindName(TValueKind kind) {
    switch (kind) {
    case TValueKind::String:
        return "a string";
    case TValueKind::Integer:
        return "an integer";
    case TValueKind::Binary:
        return "binary data";
    }
    return {};
}

std::string NormalKeyPath(std::string_view key) {
    std::string path;
    size_t start = 0;
    while (start <= key.size()) {
        const size_t end = std::min(key.find('\\', start), key.size());
        const std::string_view part = key.substr(start, end - start);
        if (!part.empty()) {
            if (std::any_of(part.begin(), part.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); }))
                throw ERegistryException("Invalid key name \"" + std::string(key) +
                                         "\": a key name holds no control character");
            if (!path.empty()) path += '\\';
            path += part;
        }
        start = end + 1;
    }
    return path;
}

// --- the store

TStore TStore::Parse(std::string_view text, const std::string& fileName) {
    TStore store;
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.remove_prefix(3);
    TKey* current = nullptr;
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            if (line.back() != ']') RaiseBadLine(fileName, lineNumber);
            current = &store.Ensure(NormalKeyPath(line.substr(1, line.size() - 2)));
            continue;
        }
        size_t pos = 0;
        std::string name;
        TValue value;
        if (current == nullptr || !ReadQuoted(line, pos, name) || pos >= line.size() || line[pos] != '=' ||
            !ReadValue(line.substr(pos + 1), value))
            RaiseBadLine(fileName, lineNumber);
        // A name given twice keeps the later value, as a second write would.
        auto found = std::find_if(current->Values.begin(), current->Values.end(),
                                  [&](const TNamedValue& item) { return rtl::AnsiSameText(item.Name, name); });
        if (found != current->Values.end())
            found->Value = std::move(value);
        else
            current->Values.push_back({std::move(name), std::move(value)});
    }
    return store;
}

std::string TStore::Text() const {
    std::string text = kFirstLine;
    text += '\n';
    for (const TKey& key : FKeys) {
        text += "\n[" + key.Path + "]\n";
        for (const TNamedValue& value : key.Values)
            text += Quoted(value.Name) + '=' + ValueText(value.Value) + '\n';
    }
    return text;
}

const TStore::TKey* TStore::FindKey(const std::string& path) const {
    const std::string folded = Fold(path);
    for (const TKey& key : FKeys)
        if (key.Folded == folded) return &key;
    return nullptr;
}

TStore::TKey* TStore::FindKey(const std::string& path) {
    return const_cast<TKey*>(std::as_const(*this).FindKey(path));
}

TStore::TKey& TStore::Ensure(const std::string& path) {
    if (TKey* key = FindKey(path)) return *key;
    FKeys.push_back({path, Fold(path), {}});
    return FKeys.back();
}

bool TStore::KeyExists(std::string_view key) const {
    const std::string folded = Fold(NormalKeyPath(key));
    if (folded.empty()) return true;
    return std::any_of(FKeys.begin(), FKeys.end(), [&](const TKey& item) { return IsAtOrBelow(item.Folded, folded); });
}

void TStore::CreateKey(std::string_view key) {
    Ensure(NormalKeyPath(key));
}

bool TStore::DeleteKey(std::string_view key) {
    const std::string folded = Fold(NormalKeyPath(key));
    if (folded.empty()) return false;
    const auto removed =
        std::remove_if(FKeys.begin(), FKeys.end(), [&](const TKey& item) { return IsAtOrBelow(item.Folded, folded); });
    const bool any = removed != FKeys.end();
    FKeys.erase(removed, FKeys.end());
    return any;
}

const TValue* TStore::Find(std::string_view key, std::string_view name) const {
    const TKey* stored = FindKey(NormalKeyPath(key));
    if (stored == nullptr) return nullptr;
    for (const TNamedValue& value : stored->Values)
        if (rtl::AnsiSameText(value.Name, name)) return &value.Value;
    return nullptr;
}

void TStore::Write(std::string_view key, std::string_view name, TValue value) {
    TKey& stored = Ensure(NormalKeyPath(key));
    for (TNamedValue& item : stored.Values)
        if (rtl::AnsiSameText(item.Name, name)) {
            item.Value = std::move(value);
            return;
        }
    stored.Values.push_back({std::string(name), std::move(value)});
}

bool TStore::DeleteValue(std::string_view key, std::string_view name) {
    TKey* stored = FindKey(NormalKeyPath(key));
    if (stored == nullptr) return false;
    const auto found = std::find_if(stored->Values.begin(), stored->Values.end(),
                                    [&](const TNamedValue& item) { return rtl::AnsiSameText(item.Name, name); });
    if (found == stored->Values.end()) return false;
    stored->Values.erase(found);
    return true;
}

std::vector<std::string> TStore::KeyNames(std::string_view key) const {
    const std::string folded = Fold(NormalKeyPath(key));
    const size_t depth = folded.empty() ? 0 : std::count(folded.begin(), folded.end(), '\\') + 1;
    std::vector<std::string> names;
    std::vector<std::string> foldedNames;
    for (const TKey& item : FKeys) {
        if (!IsBelow(item.Folded, folded)) continue;
        // The name is the stored path's part right below key; folding may
        // change byte lengths, so count parts rather than bytes.
        size_t start = 0;
        for (size_t part = 0; part < depth; ++part)
            start = item.Path.find('\\', start) + 1;
        const std::string name = item.Path.substr(start, item.Path.find('\\', start) - start);
        std::string foldedName = Fold(name);
        if (std::find(foldedNames.begin(), foldedNames.end(), foldedName) != foldedNames.end()) continue;
        foldedNames.push_back(std::move(foldedName));
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return rtl::AnsiCompareText(a, b) < 0; });
    return names;
}

std::vector<std::string> TStore::ValueNames(std::string_view key) const {
    std::vector<std::string> names;
    if (const TKey* stored = FindKey(NormalKeyPath(key)))
        for (const TNamedValue& value : stored->Values)
            names.push_back(value.Name);
    return names;
}

TStore TStore::SubTree(std::string_view key) const {
    const std::string folded = Fold(NormalKeyPath(key));
    TStore part;
    for (const TKey& item : FKeys)
        if (IsAtOrBelow(item.Folded, folded)) part.FKeys.push_back(item);
    return part;
}

// --- the store files

std::string StoreFile(TRoot root) {
    const std::string base = root == TRoot::CurrentUser ? osXdg::ConfigHome() : osXdg::ConfigDirs().front();
    return base + "/Velqor/settings.reg";
}

TStore Read(TRoot root) {
    return ReadStoreFile(StoreFile(root));
}

void Change(TRoot root, const std::function<bool(TStore&)>& change) {
    const std::string path = StoreFile(root);
    const unsigned mode = StoreMode(root);
    MakeFolder(std::filesystem::path(path).parent_path().string(), root == TRoot::CurrentUser ? 0700 : 0755);
    TStoreLock lock(path + ".lock", mode);
    TStore store = ReadStoreFile(path);
    if (change(store)) ReplaceFile(path, store.Text(), mode);
}

void ReplaceFile(const std::string& path, std::string_view content, unsigned mode) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) rtl::RaiseCannot("create a temporary file beside", path);
    const auto fail = [&](std::string_view action, const std::string& object) {
        const int code = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        rtl::RaiseCannot(action, object, code);
    };
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("write file", temporary);
        written += static_cast<size_t>(n);
    }
    if (::fchmod(fd, mode) != 0) fail("change the mode of", temporary);
    if (::fsync(fd) != 0) fail("sync file", temporary);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        rtl::RaiseCannot("write file", temporary, code);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        rtl::RaiseCannot("replace file", path, code);
    }
    // The rename itself reaches the disk with the folder.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace osSettings

// --- TRegistry

using osSettings::TValue;
using osSettings::TValueKind;

void TRegistry::SetRootKey(HKEY root) {
    CloseKey();
    FRootKey = root;
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
    CloseKey();
    const std::string path = osSettings::NormalKeyPath(key);
    if (canCreate) {
        osSettings::Change(FRootKey, [&](osSettings::TStore& store) {
            if (store.KeyExists(path)) return false;
            store.CreateKey(path);
            return true;
        });
    } else if (!osSettings::Read(FRootKey).KeyExists(path)) {
        return false;
    }
    FCurrentPath = path;
    FReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) {
    CloseKey();
    const std::string path = osSettings::NormalKeyPath(key);
    if (!osSettings::Read(FRootKey).KeyExists(path)) return false;
    FCurrentPath = path;
    FReadOnly = true;
    return true;
}

void TRegistry::CloseKey() {
    FCurrentPath.reset();
    FReadOnly = false;
}

bool TRegistry::KeyExists(std::string_view key) const {
    return osSettings::Read(FRootKey).KeyExists(key);
}

bool TRegistry::CreateKey(std::string_view key) {
    const std::string path = osSettings::NormalKeyPath(key);
    osSettings::Change(FRootKey, [&](osSettings::TStore& store) {
        if (store.KeyExists(path)) return false;
        store.CreateKey(path);
        return true;
    });
    return true;
}

bool TRegistry::DeleteKey(std::string_view key) {
    bool deleted = false;
    osSettings::Change(FRootKey, [&](osSettings::TStore& store) { return deleted = store.DeleteKey(key); });
    return deleted;
}

bool TRegistry::ValueExists(std::string_view name) const {
    return Find(name).has_value();
}

bool TRegistry::DeleteValue(std::string_view name) {
    if (!FCurrentPath) return false;
    if (FReadOnly)
        throw ERegistryException("Cannot delete value \"" + std::string(name) + "\": the key is open read-only");
    bool deleted = false;
    osSettings::Change(FRootKey,
                       [&](osSettings::TStore& store) { return deleted = store.DeleteValue(*FCurrentPath, name); });
    return deleted;
}

void TRegistry::GetKeyNames(TStrings& names) const {
    names.Clear();
    if (FCurrentPath) names.AddStrings(osSettings::Read(FRootKey).KeyNames(*FCurrentPath));
}

void TRegistry::GetValueNames(TStrings& names) const {
    names.Clear();
    if (FCurrentPath) names.AddStrings(osSettings::Read(FRootKey).ValueNames(*FCurrentPath));
}

std::optional<TValue> TRegistry::Find(std::string_view name) const {
    if (!FCurrentPath) return std::nullopt;
    const osSettings::TStore store = osSettings::Read(FRootKey);
    const TValue* value = store.Find(*FCurrentPath, name);
    return value ? std::optional<TValue>(*value) : std::nullopt;
}

TValue TRegistry::Value(std::string_view name, TValueKind kind) const {
    std::optional<TValue> value = Find(name);
    if (!value) throw ERegistryException("Cannot read value \"" + std::string(name) + "\": it does not exist");
    if (value->Kind != kind)
        throw ERegistryException("Cannot read value \"" + std::string(name) + "\" as " + osSettings::KindName(kind) +
                                 ": it holds " + osSettings::KindName(value->Kind));
    return std::move(*value);
}

bool TRegistry::ReadBool(std::string_view name) const {
    return Value(name, TValueKind::Integer).Number != 0;
}

Integer TRegistry::ReadInteger(std::string_view name) const {
    return Value(name, TValueKind::Integer).Number;
}

TDateTime TRegistry::ReadDateTime(std::string_view name) const {
    const TBytes bytes = Value(name, TValueKind::Binary).Bytes;
    double day = 0;
    if (bytes.size() != sizeof day)
        throw ERegistryException("Cannot read value \"" + std::string(name) + "\" as a date-time: it holds " +
                                 std::to_string(bytes.size()) + " bytes, not 8");
    std::memcpy(&day, bytes.data(), sizeof day);
    return TDateTime(day);
}

TBytes TRegistry::ReadBinaryData(std::string_view name) const {
    return Value(name, TValueKind::Binary).Bytes;
}

std::string TRegistry::ReadString(std::string_view name) const {
    const std::optional<TValue> value = Find(name);
    if (!value) return {};
    if (value->Kind != TValueKind::String)
        throw ERegistryException("Cannot read value \"" + std::string(name) + "\" as a string: it holds " +
                                 osSettings::KindName(value->Kind));
    return value->Text;
}

void TRegistry::Write(std::string_view name, TValue value) {
    if (!FCurrentPath) throw ERegistryException("Cannot write value \"" + std::string(name) + "\": no key is open");
    if (FReadOnly)
        throw ERegistryException("Cannot write value \"" + std::string(name) + "\": the key is open read-only");
    osSettings::Change(FRootKey, [&](osSettings::TStore& store) {
        store.Write(*FCurrentPath, name, std::move(value));
        return true;
    });
}

void TRegistry::WriteBool(std::string_view name, bool value) {
    Write(name, TValue::OfInteger(value ? 1 : 0));
}

void TRegistry::WriteInteger(std::string_view name, Integer value) {
    Write(name, TValue::OfInteger(value));
}

void TRegistry::WriteDateTime(std::string_view name, TDateTime value) {
    TBytes bytes(sizeof(double));
    const double day = value.Value;
    std::memcpy(bytes.data(), &day, sizeof day);
    Write(name, TValue::OfBinary(std::move(bytes)));
}

void TRegistry::WriteBinaryData(std::string_view name, const TBytes& value) {
    Write(name, TValue::OfBinary(value));
}

void TRegistry::WriteString(std::string_view name, const std::string& value) {
    Write(name, TValue::OfString(value));
}

void TRegistry::SaveKey(std::string_view key, const std::string& fileName) const {
    osSettings::ReplaceFile(fileName, osSettings::Read(FRootKey).SubTree(key).Text(), 0600);
}
