// The authentication part of the core: password hashes, log-in, sessions,
// signed tokens and API keys.

#include "programs/utilityservice/vqCore.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvUtils.h"
#include "base/net/kvOpenSSL.h"
#include "base/net/kvWebModules.h"
#include "base/web/kvWebElementsTree.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlStrings.h"

#include <sys/random.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kMiddleSalt = "VT-GLIMFORE";
constexpr const char* kStoredPrefix = "pbkdf2-sha256$";
constexpr Int64 kTokenLifeSeconds = 86400;
constexpr const char* kUnknownUserSalt = "no such user";

// Seconds since 1970 of a local clock reading taken as if it were UTC.
Int64 EpochOf(TDateTime Time) {
    return rtl::DateTimeToUnix(Time, true);
}

// A stored password matches the final hash: the salted slow form, or the
// plain final hash of older stores.
bool StoredMatches(const std::string& Stored, const std::string& Final, bool& Legacy) {
    Legacy = false;
    if (Final.empty() || Stored.empty()) return false;
    if (!Stored.starts_with(kStoredPrefix)) {
        Legacy = true;
        return vqCore::SameSecret(Stored, Final);
    }
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t dollar = Stored.find('$'); dollar != std::string::npos; dollar = Stored.find('$', start)) {
        parts.push_back(Stored.substr(start, dollar - start));
        start = dollar + 1;
    }
    parts.push_back(Stored.substr(start));
    if (parts.size() != 4) return false;
    const Integer rounds = rtl::StrToIntDef(parts[1], 0);
    if (rounds <= 0) return false;
    return vqCore::SameSecret(vqCore::PBKDF2SHA256Hex(Final, parts[2], rounds), parts[3]);
}

} // namespace

// --- hashes -------------------------------------------------------------------------------------

namespace vqCore {

std::string SHA256Hex(std::string_view S) {
    return rtl::LowerCase(kvUtils::BytesToHex(kvOpenSSL::HashSHA256(S)));
}

std::string HashPasswordClient(const std::string& APassword) {
    if (APassword.empty()) return {};
    return SHA256Hex(APassword + "-" + TCore::DefaultPasswordToken);
}

std::string HashPasswordMiddle(const std::string& AClientHash) {
    if (AClientHash.empty()) return {};
    return SHA256Hex(AClientHash + "-" + kMiddleSalt);
}

std::string HashPasswordFinal(const std::string& AUserName, const std::string& AMiddleHash) {
    if (AMiddleHash.empty()) return {};
    return SHA256Hex(AUserName + "/" + AMiddleHash + "-" + kMiddleSalt);
}

std::string HashPassword(const std::string& AUserName, const std::string& APassword) {
    return HashPasswordFinal(AUserName, HashPasswordMiddle(HashPasswordClient(APassword)));
}

std::string PBKDF2SHA256Hex(std::string_view Password, std::string_view Salt, Integer Rounds) {
    std::string block(Salt);
    block += std::string("\0\0\0\1", 4);
    TBytes u = kvOpenSSL::HmacSHA256(Password, block);
    TBytes result = u;
    for (Integer i = 1; i < Rounds; ++i) {
        u = kvOpenSSL::HmacSHA256(Password, std::string_view(reinterpret_cast<const char*>(u.data()), u.size()));
        for (size_t b = 0; b < result.size(); ++b)
            result[b] ^= u[b];
    }
    return rtl::LowerCase(kvUtils::BytesToHex(result));
}

std::string RandomHex(Integer Bytes) {
    std::vector<uint8_t> data(static_cast<size_t>(Bytes));
    size_t filled = 0;
    while (filled < data.size()) {
        const ssize_t got = ::getrandom(data.data() + filled, data.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw Exception(std::string("Cannot read random bytes: ") + std::strerror(errno));
        }
        filled += static_cast<size_t>(got);
    }
    return rtl::LowerCase(kvUtils::BytesToHex(data));
}

bool SameSecret(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < A.size(); ++i)
        diff |= static_cast<unsigned char>(A[i] ^ B[i]);
    return diff == 0;
}

} // namespace vqCore

std::string TCore::StoredForm(const std::string& AFinal) const {
    const std::string salt = vqCore::RandomHex(16);
    return kStoredPrefix + std::to_string(PasswordRounds) + "$" + salt + "$" +
           vqCore::PBKDF2SHA256Hex(AFinal, salt, PasswordRounds);
}

std::string TCore::StoredPassword(const std::string& AUserName, const std::string& APlainPassword) const {
    return StoredForm(vqCore::HashPassword(AUserName, APlainPassword));
}

// --- log-in -------------------------------------------------------------------------------------

bool TCore::CheckPassword(const std::string& AUserName, const std::string& AFinal, std::string& AID,
                          std::string& AStored) {
    AID.clear();
    AStored.clear();
    {
        TConnection conn = OpenDB();
        auto command = conn.Transaction->CreateCommand("select id, password from users\nwhere username = ?username");
        command->Param("username")->SetAsString(AUserName);
        if (command->Fetch()) {
            AID = command->Field("id")->GetAsString();
            AStored = command->Field("password")->GetAsString();
        }
        command.reset();
        CloseDB(conn);
    }
    bool legacy = false;
    if (AID.empty()) {
        // The same slow hash as for a name that exists: the time of the
        // answer must not tell which names do.
        (void)vqCore::PBKDF2SHA256Hex(AFinal, kUnknownUserSalt, PasswordRounds);
        return false;
    }
    if (!StoredMatches(AStored, AFinal, legacy)) return false;
    if (legacy) {
        // An older store's fast hash: replaced by the slow form now that the
        // password is at hand.
        AStored = StoredForm(AFinal);
        TConnection conn = OpenDB();
        auto command = conn.Transaction->CreateCommand("update users set password = ?password\nwhere id = ?id");
        command->Param("password")->SetAsString(AStored);
        command->Param("id")->SetAsString(AID);
        command->Execute();
        conn.Transaction->Commit();
        command.reset();
        CloseDB(conn);
    }
    return true;
}

bool TCore::ChangePassword(const std::string& AUserName, const std::string& AOldPassword,
                           const std::string& ANewPassword) const {
    if (AOldPassword.empty() || ANewPassword.empty()) return false;
    TConnection conn = OpenDB();
    bool changed = false;
    {
        const rtl::TScopeExit close([this, &conn]() noexcept { CloseDB(conn); });
        // Read, check and write in one transaction: a password changed in
        // between is not overwritten on the strength of the older one.
        auto read = conn.Transaction->CreateCommand("select password from users\nwhere username = ?username");
        read->Param("username")->SetAsString(AUserName);
        bool legacy = false;
        if (read->Fetch() && StoredMatches(read->Field("password")->GetAsString(),
                                           vqCore::HashPassword(AUserName, AOldPassword), legacy)) {
            read.reset();
            auto write =
                conn.Transaction->CreateCommand("update users set password = ?password\nwhere username = ?username");
            write->Param("password")->SetAsString(StoredPassword(AUserName, ANewPassword));
            write->Param("username")->SetAsString(AUserName);
            write->Execute();
            conn.Transaction->Commit();
            changed = true;
        }
    }
    return changed;
}

TLoginOutcome TCore::LoginUser(const TLoginAttempt& AAttempt, TSessionData& AUser, Integer& ARetryAfter) {
    AUser = TSessionData();
    ARetryAfter = 0;
    // An empty client hash stands for an empty password, which never signs in.
    if (rtl::Trim(AAttempt.UserName).empty() || AAttempt.ClientHash.empty()) return loRefused;
    if (const double wait = FLoginThrottle->Begin(AAttempt.UserName, AAttempt.Address); wait > 0) {
        ARetryAfter = static_cast<Integer>(std::ceil(wait));
        return loLocked;
    }
    const std::string final =
        vqCore::HashPasswordFinal(AAttempt.UserName, vqCore::HashPasswordMiddle(AAttempt.ClientHash));
    std::string id;
    std::string stored;
    if (!CheckPassword(AAttempt.UserName, final, id, stored)) return loRefused;
    FLoginThrottle->Succeeded(AAttempt.UserName, AAttempt.Address);
    AUser.UserID = id;
    AUser.UserName = AAttempt.UserName;
    AUser.LastAccess = Clock();
    AUser.SessionID = FJWTMode ? SignedToken(id, AAttempt.UserName, stored) : CreateSession(id, AAttempt.UserName);
    return loSignedIn;
}

bool TCore::LoginUser(const std::string& AUserName, const std::string& AHashPasswordClient, TSessionData& AUser) {
    Integer retryAfter = 0;
    return LoginUser({AUserName, AHashPasswordClient, {}}, AUser, retryAfter) == loSignedIn;
}

bool TCore::LoginUser(const std::string& AUserName, const std::string& APassword, std::string& AUserID,
                      std::string& AToken) {
    TSessionData user;
    const bool ok = LoginUser(AUserName, APassword, user);
    AUserID = ok ? user.UserID : std::string();
    AToken = ok ? user.SessionID : std::string();
    return ok;
}

std::string TCore::SignedToken(const std::string& AUserID, const std::string& AUserName, const std::string& AStored) {
    const Int64 now = EpochOf(Clock());
    auto payload = rtl::New<TDON_Object>(nullptr);
    payload->Add("sub", AUserID);
    payload->Add("usr", AUserName);
    // A fingerprint of the stored password: it changes with the password and
    // is worth nothing to a cracker.
    payload->Add("hsh", vqCore::SHA256Hex(AStored));
    payload->Add("iat", now);
    payload->Add("exp", now + kTokenLifeSeconds);
    return kvWebModules::JWTEncode(kvDON::JsonSaveString(payload.get(), {sroCompact}), FJWTSecret);
}

std::string TCore::CreateSession(const std::string& AUserID, const std::string& AUserName) {
    TSessionData session;
    session.SessionID = kvUtils::NewUUID();
    session.UserID = AUserID;
    session.UserName = AUserName;
    session.IsAdmin = IsAdminUserName(AUserName);
    session.Permissions = TKeyPermissions::Full();
    session.LastAccess = Clock();
    const std::lock_guard lock(FSessionLock);
    FSessionStore[session.SessionID] = session;
    return session.SessionID;
}

// --- finding the caller -------------------------------------------------------------------------

std::string TCore::GetRequestToken(const TkvwContext& Ctx) {
    TwebRequest* request = Ctx.GetRequest();
    if (request == nullptr) return {};
    std::string token = request->Cookies().Values("session");
    if (!token.empty()) return token;
    const std::string authorization = rtl::Trim(request->Header().Values("Authorization"));
    if (authorization.size() >= 6 && rtl::SameText(authorization.substr(0, 6), "Bearer")) {
        token = rtl::Trim(authorization.substr(6));
        if (!token.empty()) return token;
    }
    return rtl::Trim(request->Header().Values("X-API-Key"));
}

TSessionData TCore::GetSessionUser(const std::string& Token) {
    {
        const std::lock_guard lock(FSessionLock);
        if (auto it = FSessionStore.find(Token); it != FSessionStore.end()) {
            const TDateTime now = Clock();
            if (rtl::MinutesBetween(now, it->second.LastAccess) > SessionIdleMinutes) {
                FSessionStore.erase(it);
                return {};
            }
            it->second.LastAccess = now;
            return it->second;
        }
    }
    if (kvWebModules::IsJWT(Token)) return TokenUser(Token);

    TSessionData user;
    std::string keyID;
    std::string owner;
    TKeyPermissions permissions;
    if (FindAPIKey(Token, keyID, owner, permissions)) {
        user.SessionID = Token;
        user.UserID = keyID;
        user.UserName = owner;
        user.IsAdmin = IsAdminUserName(owner);
        user.Permissions = permissions;
        user.LastAccess = Clock();
    }
    return user;
}

TSessionData TCore::TokenUser(const std::string& Token) {
    std::unique_ptr<TDON_Object> payload = kvWebModules::JWTPayload(Token, FJWTSecret);
    if (!payload) return {};
    if (TDON_Value* exp = payload->FindItem("exp")) {
        const Int64 expires = exp->GetAsInt64();
        if (expires > 0 && expires < EpochOf(Clock())) return {};
    }
    const TDON_Value* usr = payload->FindItem("usr");
    const TDON_Value* hsh = payload->FindItem("hsh");
    if (usr == nullptr || hsh == nullptr) return {};
    TSessionData user;
    TConnection conn = OpenDB();
    {
        const rtl::TScopeExit close([this, &conn]() noexcept { CloseDB(conn); });
        auto command = conn.Transaction->CreateCommand("select * from users\nwhere username = ?username");
        command->Param("username")->SetAsString(usr->GetAsString());
        if (command->Fetch() &&
            vqCore::SameSecret(vqCore::SHA256Hex(command->Field("password")->GetAsString()), hsh->GetAsString())) {
            user.UserID = command->Field("id")->GetAsString();
            user.UserName = command->Field("username")->GetAsString();
            user.IsAdmin = command->Field("is_admin")->GetAsBoolean();
            user.Permissions = TKeyPermissions::Full();
            user.LastAccess = Clock();
        }
    }
    return user;
}

bool TCore::SessionUser(const std::string& AToken, TSessionData& AUser) {
    AUser = GetSessionUser(AToken);
    return !AUser.UserID.empty() && !AUser.UserName.empty();
}

bool TCore::GetSessionUser(const std::string& Token, std::string& UserID, std::string& UserName,
                           TKeyPermissions& APermissions) {
    UserID.clear();
    UserName.clear();
    APermissions = TKeyPermissions::Full();
    if (Token.empty()) return false;
    TSessionData user;
    if (!SessionUser(Token, user)) return false;
    UserID = user.UserID;
    UserName = user.UserName;
    APermissions = user.Permissions;
    return true;
}

bool TCore::FindAPIKey(const std::string& AKey, std::string& AKeyID, std::string& AUserName,
                       TKeyPermissions& APermissions) const {
    AKeyID.clear();
    AUserName.clear();
    APermissions = {true, false, false, false};
    if (AKey.empty()) return false;
    TConnection conn = OpenDB();
    {
        const rtl::TScopeExit close([this, &conn]() noexcept { CloseDB(conn); });
        auto command = conn.Transaction->CreateCommand(
            "select id, username, can_upload, can_delete, can_overwrite from api_keys\nwhere api_key = ?key");
        // The store keeps the keys' hashes only.
        command->Param("key")->SetAsString(vqCore::SHA256Hex(AKey));
        if (command->Fetch()) {
            AKeyID = command->Field("id")->GetAsString();
            AUserName = command->Field("username")->GetAsString();
            APermissions.CanUpload = command->Field("can_upload")->GetAsBoolean();
            APermissions.CanDelete = command->Field("can_delete")->GetAsBoolean();
            APermissions.CanOverwrite = command->Field("can_overwrite")->GetAsBoolean();
        }
    }
    return !AUserName.empty();
}

void TCore::SetClock(std::function<TDateTime()> AClock) {
    const std::lock_guard lock(FSessionLock);
    FClock = std::move(AClock);
}

void TCore::CleanupSessions() {
    const std::lock_guard lock(FSessionLock);
    const TDateTime now = Clock();
    for (auto it = FSessionStore.begin(); it != FSessionStore.end();) {
        if (rtl::MinutesBetween(now, it->second.LastAccess) > SessionIdleMinutes)
            it = FSessionStore.erase(it);
        else
            ++it;
    }
}

Integer TCore::SessionCount() const {
    const std::lock_guard lock(FSessionLock);
    return static_cast<Integer>(FSessionStore.size());
}
