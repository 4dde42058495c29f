// The session of the GPS-tracking application.

#include "core/maps/mapSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmUtilsDesktop.h"
#include "framework/objects/prmmd5.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlNetEncoding.h"
#include "platform/rtl/rtlUnicode.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <functional>
#include <limits>

namespace mapSessions {

namespace {

constexpr size_t cSaltSize = 16;
constexpr size_t cHashSize = 32;
// A stored count outside this range is no hash of ours.
constexpr Integer cMaxIterations = 10000000;

TBytes Derive(const std::string& vPassword, const TBytes& vSalt, Integer vIterations, size_t vSize) {
    TBytes hash(vSize);
    if (PKCS5_PBKDF2_HMAC(vPassword.data(), static_cast<int>(vPassword.size()),
                          reinterpret_cast<const unsigned char*>(vSalt.data()), static_cast<int>(vSalt.size()),
                          vIterations, EVP_sha256(), static_cast<int>(vSize),
                          reinterpret_cast<unsigned char*>(hash.data())) != 1)
        throw EprmException("Cannot hash \"password\": the digest failed");
    return hash;
}

bool ParseStored(const std::string& vStored, Integer& vIterations, TBytes& vSalt, TBytes& vHash) {
    const std::vector<std::string> parts = kvUtils::SplitAt(vStored, '$');
    if (parts.size() != 4 || parts[0] != "pbkdf2") return false;
    const std::string& count = parts[1];
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), vIterations);
    if (error != std::errc() || end != count.data() + count.size() || vIterations < 1 || vIterations > cMaxIterations)
        return false;
    try {
        vSalt = rtl::Base64Decode(parts[2]);
        vHash = rtl::Base64Decode(parts[3]);
    } catch (const Exception&) {
        return false;
    }
    return !vSalt.empty() && !vHash.empty();
}

bool SameBytes(std::string_view A, std::string_view B) {
    return A.size() == B.size() && CRYPTO_memcmp(A.data(), B.data(), A.size()) == 0;
}

} // namespace

TBytes RandomBytes(size_t vSize) {
    TBytes bytes(vSize);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(vSize)) != 1)
        throw EprmException("Cannot make \"password\": no random bytes");
    return bytes;
}

std::string HashPassword(const std::string& vPassword) {
    if (vPassword.empty()) return {};
    const TBytes salt = RandomBytes(cSaltSize);
    const TBytes hash = Derive(vPassword, salt, PasswordIterations, cHashSize);
    return "pbkdf2$" + std::to_string(PasswordIterations) + "$" + rtl::Base64Encode(salt) + "$" +
           rtl::Base64Encode(hash);
}

std::string QuotedName(const std::string& vName) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    bool valid = !vName.empty() && letter(vName[0]);
    for (const char c : vName)
        valid = valid && (letter(c) || (c >= '0' && c <= '9'));
    if (!valid) throw EprmException("Cannot use \"" + vName + "\" as a table or column name: it is no identifier");
    return "\"" + vName + "\"";
}

bool IsSaltedHash(const std::string& vStored) {
    Integer iterations = 0;
    TBytes salt, hash;
    return ParseStored(vStored, iterations, salt, hash);
}

bool CheckPassword(const std::string& vPassword, const std::string& vStored) {
    if (vStored.empty()) return false;
    Integer iterations = 0;
    TBytes salt, stored;
    if (ParseStored(vStored, iterations, salt, stored)) {
        const TBytes hash = Derive(vPassword, salt, iterations, stored.size());
        return CRYPTO_memcmp(hash.data(), stored.data(), stored.size()) == 0;
    }
    // The MD5 text the application stored before, in either case.
    return SameBytes(rtl::LowerCase(vStored), prmmd5::MD5Str(std::string_view(vPassword)));
}

} // namespace mapSessions

namespace {

using TBind = std::function<void(TkvcSQLCommand& Command)>;
using TRead = std::function<void(TkvcSQLCommand& Command)>;

// vSQL (its parameters written ?Name) on a command of the session's
// transaction; vRead gets the command while a row is ready.
void RunOn(TmapSession& vSession, const std::string& vSQL, const TBind& vBind, const TRead& vRead = {}) {
    vSession.TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(vSQL);
        if (vBind) vBind(Command);
        for (bool row = Command.Execute(vRead != nullptr); row && !Command.Done() && vRead; row = Command.Next())
            vRead(Command);
    });
}

TBind BindID(Integer vID) {
    return [vID](TkvcSQLCommand& Command) { kvFields::WriteAsInteger(Command.Param("ID"), vID); };
}

// The first column of the first row; nullptr-safe reads give the empty value.
template <typename T> T First(TmapSession& vSession, const std::string& vSQL, T (*vRead)(const TkvCustomField*)) {
    T value{};
    bool first = true;
    RunOn(vSession, vSQL, nullptr, [&](TkvcSQLCommand& Command) {
        if (first) value = vRead(Command.Fields()->Items(0));
        first = false;
    });
    return value;
}

std::string Number(Integer vValue) {
    return std::to_string(vValue);
}

} // namespace

bool TmapSession::LoadUser(const std::string& vName, const std::string& vPassword) {
    FUser = TUserInfo();
    FUser.Name = vName;
    FUser.Pass = prmmd5::MD5Str(std::string_view(vPassword));
    const Integer count = First<Integer>(*this, "select count(*) from \"Users\"", &kvFields::ReadAsInteger);
    // No user yet: nobody logs in until the first administrator is made (AddUser).
    if (count == 0) return false;
    Integer found = 0;
    bool admin = false;
    std::string stored;
    RunOn(
        *this, "select * from \"Users\" where upper(\"UsrName\") = ?Name order by \"UsrID\"",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsString(Command.Param("Name"), rtl::UpperCase(vName)); },
        [&](TkvcSQLCommand& Command) {
            if (found != 0) return;
            const std::string pass = kvFields::ReadAsString(Command.Field("UsrPass"));
            if (!mapSessions::CheckPassword(vPassword, pass)) return;
            found = kvFields::ReadAsInteger(Command.Field("UsrID"));
            admin = kvFields::ReadAsBoolean(Command.Field("UsrIsAdmin"));
            stored = pass;
        });
    if (found == 0) return false;
    FUser.ID = found;
    FUser.IsAdmin = count == 1 || admin;
    if (Capsules() != nullptr) Capsules()->SetAccessLevel(FUser.IsAdmin ? 1 : 0);
    // An old MD5 row gets its salted hash now; a column too short for it keeps the old text.
    if (!mapSessions::IsSaltedHash(stored)) {
        try {
            ChangeUserPass(found, vPassword);
        } catch (const std::exception& error) {
            prmClasses::LogErr(
                rtl::Format("Cannot hash the password of user %d again: %s", {found, std::string(error.what())}));
        }
    }
    return true;
}

void TmapSession::AddUser(const std::string& vName, const std::string& vPassword, bool vIsAdmin) {
    RunOn(*this,
          "insert into \"Users\" (\"UsrName\", \"UsrPass\", \"UsrIsAdmin\")\r"
          "values (?Name, ?Pass, ?IsAdmin)",
          [&](TkvcSQLCommand& Command) {
              kvFields::WriteAsString(Command.Param("Name"), vName);
              kvFields::WriteAsString(Command.Param("Pass"), mapSessions::HashPassword(vPassword));
              kvFields::WriteAsBoolean(Command.Param("IsAdmin"), vIsAdmin);
          });
}

void TmapSession::ChangeUserPass(Integer vUserID, const std::string& vPassword) {
    RunOn(*this, "update \"Users\" set \"UsrPass\" = ?Pass where \"UsrID\" = ?ID", [&](TkvcSQLCommand& Command) {
        kvFields::WriteAsString(Command.Param("Pass"), mapSessions::HashPassword(vPassword));
        kvFields::WriteAsInteger(Command.Param("ID"), vUserID);
    });
}

Integer TmapSession::LookupItemParent(Integer vItem) {
    return First<Integer>(*this, "select \"ItmParent\" from \"Items\" where \"ItmID\" = " + Number(vItem),
                          &kvFields::ReadAsInteger);
}

std::string TmapSession::LookupItemParentName(Integer vItem) {
    return First<std::string>(*this,
                              "select b.\"ItmName\" from \"Items\" a\r"
                              "left join \"Items\" b on a.\"ItmParent\" = b.\"ItmID\"\r"
                              "where a.\"ItmID\" = " +
                                  Number(vItem),
                              &kvFields::ReadAsString);
}

Currency TmapSession::LookupItemPrice(Integer vItem) {
    return First<Currency>(*this, "select \"ItmPrice\" from \"Items\" where \"ItmID\" = " + Number(vItem),
                           &kvFields::ReadAsCurrency);
}

std::string TmapSession::LookupName(const std::string& vTable, const std::string& vPrefix, Integer vID) {
    if (vID == 0) return {};
    const std::string name = mapSessions::QuotedName(vPrefix + "Name");
    const std::string table = mapSessions::QuotedName(vTable);
    const std::string id = mapSessions::QuotedName(vPrefix + "ID");
    std::string text;
    bool first = true;
    RunOn(*this, "select " + name + " from " + table + "\rwhere " + id + "= ?ID", BindID(vID),
          [&](TkvcSQLCommand& Command) {
              if (first) text = kvFields::ReadAsString(Command.Fields()->Items(0));
              first = false;
          });
    return text;
}

void TmapSession::RunMainDictate() {
    constexpr int VkShift = 0x10;
    if (prmUtils::IsKeyState(VkShift) && Capsules() != nullptr) (void)Capsules()->Execute("OptionsMnu");
}

bool TmapSession::DoConnect(const std::shared_ptr<IMiscParams>& vParams) {
    const bool result = TprmPGSession::DoConnect(vParams);
    if (!DBConnected() || vParams == nullptr) return result;
    if (!LoadUser(prmSessions::ParamText(*vParams, "User"), prmSessions::ParamText(*vParams, "Pass")))
        throw EprmException(std::string(MsgLogin));
    RunOn(*this, "select set_config(?Name, ?Value, false)", [&](TkvcSQLCommand& Command) {
        kvFields::WriteAsString(Command.Param("Name"), std::string(UserVariable));
        kvFields::WriteAsString(Command.Param("Value"), std::to_string(FUser.ID));
    });
    return result;
}

TmapSession* mapSession() {
    TprmSessions* sessions = prmEngines::Core()->Sessions();
    if (sessions == nullptr || sessions->Count() == 0) return nullptr;
    return dynamic_cast<TmapSession*>(sessions->Items(0));
}
