#pragma once

// The utility service's one service object (TCore): its configuration, the
// work folders, the SQLite store "utils.sqlite" with its users and API keys,
// and the in-memory sessions, with the authentication of requests (password
// hashes, log-in, signed tokens, API keys).
//
//   TCore& core = vqCore::Core();          // made on first use
//   TSessionData user;
//   if (core.SessionUser(token, user)) ...
//
// Every store operation opens its own connection and transaction (OpenDB)
// and closes it before it returns (CloseDB); writers commit, readers roll
// back. The session store has a lock of its own.
//
// Secrets. Stored passwords are a salted, slow PBKDF2-SHA-256 over the
// password's final hash ("pbkdf2-sha256$<rounds>$<salt>$<key>"); the plain
// final hash of older stores is still accepted and replaced at the next
// log-in. API keys are stored as their SHA-256 and shown once, when made.
// Signed tokens carry a fingerprint of the stored password instead of a
// password hash, so that a token leaks nothing worth cracking and dies when
// the password changes. Without "adminpassword" the first start makes a
// random administrator password and prints it once; without a jwt "Secret"
// a random one is kept in data/jwt.secret (mode 0600).

#include "base/commons/kvLoginThrottle.h"

#include "base/commons/kvConfigs.h"
#include "base/db/kvcORM.h"
#include "base/db/kvcSQLite.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlThreads.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class TkvwContext;

// What a token may do. A signed-in user has every right; an API key has the
// flags of its row.
struct TKeyPermissions {
    bool IsAPIKey = false;
    bool CanUpload = false;
    bool CanDelete = false;
    bool CanOverwrite = false;

    static TKeyPermissions Full() { return {false, true, true, true}; }
};

// The authenticated caller of a request.
struct TSessionData {
    std::string SessionID;
    std::string UserID;
    std::string UserName;
    bool IsAdmin = false;
    TKeyPermissions Permissions;
    TDateTime LastAccess = 0;
};

// One log-in: the name, the client-step hash of the password
// (HashPasswordClient) and the caller's address (empty when unknown).
struct TLoginAttempt {
    std::string UserName;
    std::string ClientHash;
    std::string Address;
};

enum TLoginOutcome : int { loSignedIn, loRefused, loLocked };

// One use of the store, from OpenDB to CloseDB.
struct TConnection {
    std::unique_ptr<TkvcSQLiteConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    std::unique_ptr<TkvcSQLCommand> CMD;
};

// Calls OnTimer at once and then every Interval ms until terminated;
// terminating wakes it at once.
class TTimerThread : public TThread {
public:
    TTimerThread(Cardinal AInterval, std::function<void()> AOnTimer);
    ~TTimerThread() override;
    std::string ClassName() const override { return "TTimerThread"; }
    // Runs OnTimer at once (on the thread) and keeps the interval from then.
    void Wake() { FEvent.SetEvent(); }

protected:
    // Runs before each call of OnTimer; nothing here.
    virtual void DoTimer() {}
    void Execute() override;
    void TerminatedSet() override;

private:
    Cardinal FInterval;
    TEvent FEvent{false, false};
    std::function<void()> FOnTimer;
};

class TCore {
public:
    // The idle limit of a session, in whole minutes.
    static constexpr Int64 SessionIdleMinutes = 30;
    static constexpr Cardinal SessionCleanupInterval = 60000;
    // The public salt of the client step, which log-in forms hand to browsers.
    static constexpr const char* DefaultPasswordToken = "MOLEBRIX-TU";

    // Starts the core on a loaded configuration: folders, the store (made
    // or upgraded) and the sessions. ProgramPath and WorkPath end with "/".
    TCore(std::unique_ptr<TConfig> AConfig, const std::string& AProgramPath, const std::string& AWorkPath);
    ~TCore();
    TCore(const TCore&) = delete;
    TCore& operator=(const TCore&) = delete;

    const TConfig& Config() const { return *FConfig; }
    // The main section (the file's root).
    const TConfSection& Main() const { return *FConfig; }
    const std::string& ProgramPath() const { return FProgramPath; }
    const std::string& WorkPath() const { return FWorkPath; }
    const std::string& FilesPath() const { return FFilesPath; }
    const std::string& PostgrePath() const { return FPostgrePath; }
    const std::string& DataFile() const { return FDataFile; }
    TkvcORM& ORM() const { return *FORM; }
    const std::string& DatabaseType() const { return FDatabaseType; }
    bool JWTMode() const { return FJWTMode; }
    const std::string& PasswordToken() const { return FPasswordToken; }
    // The administrator password made at the store's creation when the
    // configuration gave none; empty otherwise. Shown once by the host.
    const std::string& GeneratedAdminPassword() const { return FGeneratedAdminPassword; }

    // The clock of sessions and tokens (local time); tests set their own.
    TDateTime Clock() const { return FClock(); }
    void SetClock(std::function<TDateTime()> AClock);
    // PBKDF2 rounds of newly stored passwords (tests lower the default).
    static inline Integer DefaultPasswordRounds = 100000;
    Integer PasswordRounds = DefaultPasswordRounds;

    // --- the store
    TConnection OpenDB() const;
    void CloseDB(TConnection& Conn) const;
    // The store's schema (used by the store's creation and upgrade).
    static std::unique_ptr<TkvcORM> CreateORM(const std::string& DatabaseType);

    bool IsAdminUserName(const std::string& AUserName) const;
    bool UserExists(const std::string& AUserName) const;
    [[nodiscard]] bool AddUser(const std::string& AUserName, const std::string& APlainPassword) const;
    [[nodiscard]] bool SetUserPassword(const std::string& AUserName, const std::string& APlainPassword) const;
    void DeleteUser(const std::string& AUserName) const;
    // Stores the new password when the old one is the user's; false when it
    // is not (or the user is unknown), the stored one then unchanged.
    [[nodiscard]] bool ChangePassword(const std::string& AUserName, const std::string& AOldPassword,
                                      const std::string& ANewPassword) const;
    [[nodiscard]] bool SetUserAdmin(const std::string& AUserName, bool AIsAdmin) const;
    // The key is given back here only; the store keeps its hash.
    [[nodiscard]] bool CreateAPIKey(const std::string& AUserName, const std::string& ANote,
                                    const TKeyPermissions& APermissions, std::string& AKey) const;
    void DeleteAPIKey(const std::string& AID) const;

    // --- authentication
    // Log-ins are bounded by the login throttle (section [login]); an
    // attempt refused as locked checks nothing and gives the seconds to
    // wait in ARetryAfter. A name the store does not hold costs the same
    // slow hash as one it holds. The forms below count per name only.
    [[nodiscard]] TLoginOutcome LoginUser(const TLoginAttempt& AAttempt, TSessionData& AUser, Integer& ARetryAfter);
    [[nodiscard]] bool LoginUser(const std::string& AUserName, const std::string& AHashPasswordClient,
                                 TSessionData& AUser);
    [[nodiscard]] bool LoginUser(const std::string& AUserName, const std::string& APassword, std::string& AUserID,
                                 std::string& AToken);
    std::string CreateSession(const std::string& AUserID, const std::string& AUserName);
    // The caller's token: the browser session's cookie, then a bearer
    // token, then the X-API-Key header. Query parameters are never read, so
    // no token lands in logs or browser histories.
    static std::string GetRequestToken(const TkvwContext& Ctx);
    TSessionData GetSessionUser(const std::string& Token);
    [[nodiscard]] bool SessionUser(const std::string& AToken, TSessionData& AUser);
    [[nodiscard]] bool GetSessionUser(const std::string& Token, std::string& UserID, std::string& UserName,
                                      TKeyPermissions& APermissions);
    [[nodiscard]] bool FindAPIKey(const std::string& AKey, std::string& AKeyID, std::string& AUserName,
                                  TKeyPermissions& APermissions) const;
    TLoginThrottle& LoginThrottle() const { return *FLoginThrottle; }
    // Removes the sessions idle for more than the limit.
    void CleanupSessions();
    Integer SessionCount() const;

private:
    void CreateDatabase();
    void UpgradeDatabase();
    void LoadSecret();
    // The stored form of a password: the PBKDF2 of its final hash.
    std::string StoredForm(const std::string& AFinal) const;
    std::string StoredPassword(const std::string& AUserName, const std::string& APlainPassword) const;
    // Whether the final hash matches the user's stored password (and the
    // user's id and stored form); the slow hash runs for unknown names too.
    bool CheckPassword(const std::string& AUserName, const std::string& AFinal, std::string& AID, std::string& AStored);
    std::string SignedToken(const std::string& AUserID, const std::string& AUserName, const std::string& AStored);
    TSessionData TokenUser(const std::string& Token);

    std::unique_ptr<TConfig> FConfig;
    std::string FProgramPath;
    std::string FWorkPath;
    std::string FFilesPath;
    std::string FPostgrePath;
    std::string FDataFile;
    std::unique_ptr<TkvcORM> FORM;
    std::string FDatabaseType;
    std::string FJWTSecret;
    bool FJWTMode = true;
    std::string FPasswordToken = DefaultPasswordToken;
    std::string FGeneratedAdminPassword;

    std::function<TDateTime()> FClock = [] { return rtl::Now(); };
    mutable std::mutex FSessionLock;
    std::map<std::string, TSessionData> FSessionStore;
    std::unique_ptr<TTimerThread> FSessionCleanupTimer;
    std::unique_ptr<TLoginThrottle> FLoginThrottle;
};

namespace vqCore {

// The one core, made on its first call from the service's configuration;
// raises "Core is shutdowning" once the shutdown has begun.
TCore& Core();
// Makes the core the accessor answers (the service frame's start and tests);
// nullptr frees it.
void SetCore(std::unique_ptr<TCore> ACore);
bool HasCore();
// From now on every call of Core raises.
void BeginShutdown();
bool ShuttingDown();

// A yes/no key of a section that may be missing: yes, on, true or 1 and
// no, off, false or 0 (any case); Def when missing or anything else.
bool ReadYesNo(const TConfSection* Section, std::string_view Name, bool Def, TConfOptions Options = {});

// A configured path: absolute as it is, else below Root ("./" and ".\"
// dropped), with "/" for "\".
std::string PathBelow(std::string Value, const std::string& Root);

// Not empty, not "." or "..", no leading ".", no character below 32 and none
// of " * / : < > ? \ |.
bool IsValidName(std::string_view AName);

// SHA-256 steps of a password (64 lower-case hex digits; empty in, empty out).
std::string HashPasswordClient(const std::string& APassword);
std::string HashPasswordMiddle(const std::string& AClientHash);
std::string HashPasswordFinal(const std::string& AUserName, const std::string& AMiddleHash);
std::string HashPassword(const std::string& AUserName, const std::string& APassword);
// Lower-case hex SHA-256 of the UTF-8 bytes of S.
std::string SHA256Hex(std::string_view S);
// PBKDF2-HMAC-SHA-256 with one 32-byte block, as lower-case hex.
std::string PBKDF2SHA256Hex(std::string_view Password, std::string_view Salt, Integer Rounds);
// A new random text of Bytes random bytes as lower-case hex.
std::string RandomHex(Integer Bytes);
// Compares without an early exit.
bool SameSecret(std::string_view A, std::string_view B);

} // namespace vqCore
