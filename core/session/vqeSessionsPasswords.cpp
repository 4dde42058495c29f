// Part of the unit vqeSessions: password hashes and the first administrator.

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClasses.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlNetEncoding.h"
#include "platform/rtl/rtlUnicode.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>

namespace vqeSessions {

namespace {

constexpr size_t SaltSize = 16;
constexpr size_t HashSize = 32;
// A stored count outside this range is no hash of ours (and would let a
// forged row make a check run for hours).
constexpr Integer MaxIterations = 10000000;

TBytes RandomBytes(size_t vSize) {
    TBytes bytes(vSize);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(vSize)) != 1)
        throw EprmException("Cannot make \"password\": no random bytes");
    return bytes;
}

TBytes Derive(const std::string& vPassword, const TBytes& vSalt, Integer vIterations, size_t vSize) {
    TBytes hash(vSize);
    if (PKCS5_PBKDF2_HMAC(vPassword.data(), static_cast<int>(vPassword.size()),
                          reinterpret_cast<const unsigned char*>(vSalt.data()), static_cast<int>(vSalt.size()),
                          vIterations, EVP_sha256(), static_cast<int>(vSize),
                          reinterpret_cast<unsigned char*>(hash.data())) != 1)
        throw EprmException("Cannot hash \"password\": the digest failed");
    return hash;
}

// The parts of a stored hash; false when the text is not of that form.
bool ParseStored(const std::string& vStored, Integer& vIterations, TBytes& vSalt, TBytes& vHash) {
    const std::vector<std::string> parts = kvUtils::SplitAt(vStored, '$');
    if (parts.size() != 4 || parts[0] != "pbkdf2") return false;
    const std::string& count = parts[1];
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), vIterations);
    if (error != std::errc() || end != count.data() + count.size() || vIterations < 1 || vIterations > MaxIterations)
        return false;
    try {
        vSalt = rtl::Base64Decode(parts[2]);
        vHash = rtl::Base64Decode(parts[3]);
    } catch (const Exception&) {
        return false;
    }
    return !vSalt.empty() && !vHash.empty();
}

} // namespace

std::string HashPassword(const std::string& vPassword) {
    if (vPassword.empty()) return {};
    const TBytes salt = RandomBytes(SaltSize);
    const TBytes hash = Derive(vPassword, salt, PasswordIterations, HashSize);
    return "pbkdf2$" + std::to_string(PasswordIterations) + "$" + rtl::Base64Encode(salt) + "$" +
           rtl::Base64Encode(hash);
}

bool CheckPassword(const std::string& vPassword, const std::string& vStored) {
    Integer iterations = 0;
    TBytes salt, stored;
    if (!ParseStored(vStored, iterations, salt, stored)) return false;
    const TBytes hash = Derive(vPassword, salt, iterations, stored.size());
    return CRYPTO_memcmp(hash.data(), stored.data(), stored.size()) == 0;
}

namespace {

// 18 random bytes in Base64: 24 characters, no padding.
std::string NewPassword() {
    return rtl::Base64Encode(RandomBytes(18));
}

} // namespace

std::string CreateFirstAdministrator(TkvcSQLTransaction& vTransaction, const std::string& vName,
                                     const std::string& vPassword) {
    const std::string trimmed = rtl::Trim(vName);
    if (trimmed.empty()) throw EprmException("Cannot create \"administrator\": the name is empty");
    const std::string password = vPassword.empty() ? NewPassword() : vPassword;
    prmDB::TRExecute(
        vTransaction,
        [&](TkvcSQLCommand& Command) {
            // Two first starts at once: the second waits here and then finds the first one's administrator.
            Command.SetSQLText("select pg_advisory_xact_lock(hashtext('Users.FirstAdministrator'))");
            (void)Command.Execute(true);
            Command.SetSQLText("select count(*) from \"Users\" where not coalesce(\"UsrIsCategory\", false)");
            if (Command.Execute(true) && !Command.Done() && kvFields::ReadAsInt64(Command.Fields()->Items(0)) > 0)
                throw EprmException(rtl::Format("Cannot create \"%s\": the database has users already", {trimmed}));
            Command.SetSQLText("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrRealName\", "
                               "\"UsrIsAdmin\", \"UsrIsCategory\", \"UsrPassword\") "
                               "values (?Name, ?Name, ?Name, true, false, ?Hash)");
            kvFields::WriteAsString(Command.Param("Name"), trimmed);
            kvFields::WriteAsString(Command.Param("Hash"), HashPassword(password));
            (void)Command.Execute(false);
        },
        false);
    return password;
}

} // namespace vqeSessions
