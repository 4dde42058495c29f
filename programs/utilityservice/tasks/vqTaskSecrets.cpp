// Passwords of task parameters at rest: each "password" value becomes
// "enc1:" and the Base64 of nonce, ciphertext and tag. The cipher is a
// counter-mode keystream of HMAC-SHA-256 blocks, sealed by an HMAC-SHA-256
// tag over nonce and ciphertext (encrypt then MAC), under two keys derived
// from 32 random bytes kept in data/tasks.key (mode 0600) of the work folder.

#include "programs/utilityservice/tasks/vqTasks.h"

#include "base/commons/kvDON.h"
#include "base/net/kvBase64.h"
#include "base/net/kvOpenSSL.h"

#include "platform/rtl/rtlExceptions.h"

#include <sys/random.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Prefix = "enc1:";
constexpr size_t NonceSize = 16;
constexpr size_t TagSize = 32;

std::string RandomBytes(size_t Count) {
    std::string bytes(Count, '\0');
    size_t done = 0;
    while (done < Count) {
        const ssize_t got = getrandom(bytes.data() + done, Count - done, 0);
        if (got <= 0) throw Exception("No random bytes for the task key");
        done += static_cast<size_t>(got);
    }
    return bytes;
}

std::string Hmac(std::string_view Key, std::string_view Data) {
    const TBytes mac = kvOpenSSL::HmacSHA256(Key, Data);
    return std::string(reinterpret_cast<const char*>(mac.data()), mac.size());
}

// The key file's bytes, made on first use.
std::string MasterKey(const std::string& AWorkPath) {
    static std::mutex lock;
    const std::lock_guard guard(lock);
    const fs::path file = fs::path(AWorkPath) / "data" / "tasks.key";
    if (fs::is_regular_file(file)) {
        std::ifstream in(file, std::ios::binary);
        // One byte more than a key holds, so that a longer file shows.
        std::string key(33, '\0');
        in.read(key.data(), static_cast<std::streamsize>(key.size()));
        if (in.gcount() == 32) {
            key.resize(32);
            return key;
        }
        throw Exception("The task key file " + file.string() + " is damaged");
    }
    fs::create_directories(file.parent_path());
    const std::string key = RandomBytes(32);
    const fs::path temp = file.string() + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        out.write(key.data(), static_cast<std::streamsize>(key.size()));
        if (!out.flush()) throw Exception("The task key file cannot be written");
    }
    fs::rename(temp, file);
    return key;
}

std::string Keystream(std::string_view Key, std::string_view Nonce, size_t Size) {
    std::string stream;
    for (uint32_t block = 0; stream.size() < Size; ++block) {
        std::string input(Nonce);
        input.append(reinterpret_cast<const char*>(&block), sizeof block);
        stream += Hmac(Key, input);
    }
    stream.resize(Size);
    return stream;
}

std::string Encipher(const std::string& Plain, const std::string& Master) {
    const std::string encKey = Hmac(Master, "enc"), macKey = Hmac(Master, "mac");
    const std::string nonce = RandomBytes(NonceSize);
    std::string body = Keystream(encKey, nonce, Plain.size());
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(body[i] ^ Plain[i]);
    const std::string sealed = nonce + body;
    return std::string(Prefix) + kvBase64::Base64Encode(sealed + Hmac(macKey, sealed));
}

std::string Decipher(const std::string& Stored, const std::string& Master) {
    const std::string encKey = Hmac(Master, "enc"), macKey = Hmac(Master, "mac");
    const std::string raw = kvBase64::Base64Decode(Stored.substr(Prefix.size()));
    if (raw.size() < NonceSize + TagSize) throw Exception("A stored task password is damaged");
    const std::string sealed = raw.substr(0, raw.size() - TagSize);
    if (!vqCore::SameSecret(Hmac(macKey, sealed), raw.substr(raw.size() - TagSize)))
        throw Exception("A stored task password does not match the task key");
    std::string plain = sealed.substr(NonceSize);
    const std::string stream = Keystream(encKey, sealed.substr(0, NonceSize), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<char>(plain[i] ^ stream[i]);
    return plain;
}

// Rewrites every top-level "password" string of a parameter object; text
// that is no object stays as it is.
std::string MapPasswords(const std::string& AParams, const std::function<std::string(const std::string&)>& Map) {
    std::unique_ptr<TDON_Object> root;
    try {
        kvDON::JsonParseString(root, AParams, {});
    } catch (const std::exception&) {
        return AParams;
    }
    if (!root) return AParams;
    TDON_Pair* pair = root->FindPair("password");
    if (pair == nullptr || pair->Value() == nullptr) return AParams;
    const std::string value = kvFields::ReadAsString(pair->Value());
    if (value.empty()) return AParams;
    root->SetPair("password", Map(value));
    return kvDON::JsonSaveString(root.get(), {sroCompact});
}

} // namespace

namespace vqTasks {

std::string ProtectParams(const std::string& AParams, const std::string& AWorkPath) {
    return MapPasswords(AParams, [&](const std::string& Value) {
        if (Value.starts_with(Prefix)) return Value;
        return Encipher(Value, MasterKey(AWorkPath));
    });
}

std::string UnprotectParams(const std::string& AParams, const std::string& AWorkPath) {
    return MapPasswords(AParams, [&](const std::string& Value) {
        // A value of an earlier store, kept in the clear, reads as it is.
        if (!Value.starts_with(Prefix)) return Value;
        return Decipher(Value, MasterKey(AWorkPath));
    });
}

} // namespace vqTasks
