#pragma once

// The session of the GPS-tracking application: its own database (PostgreSQL)
// with its own "Users" table and log-in check, a few look-ups in its "Items"
// table, and a transaction that offers the framework's row operations.
//
// Passwords are kept in "Users"."UsrPass" as "pbkdf2$<iterations>$<salt>$<hash>"
// (PBKDF2-HMAC-SHA256, salt and hash in Base64). A row still holding the MD5
// text of the password (what the application stored before) logs in once
// with it and is then hashed anew. An empty "Users" table lets nobody in: the
// first administrator is made explicitly (AddUser). Main thread only.

#include "framework/database/prmDB.h"
#include "framework/dbcontrols/prmSessions.h"

#include "platform/rtl/rtlCurrency.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

struct TUserInfo {
    Integer ID = 0;
    std::string Name;
    bool IsAdmin = false;
    // The MD5 text of the password as typed.
    std::string Pass;
};

class TmapSession : public TprmPGSession {
public:
    TmapSession() = default;
    std::string ClassName() const override { return "TmapSession"; }

    static constexpr std::string_view MsgLogin = "تاكد من الاسم او كلمة المرور";
    // The session variable that holds the logged-in user's id ("globals.User").
    static constexpr std::string_view UserVariable = "globals.User";

    const TUserInfo& User() const { return FUser; }
    bool FastFind = true;
    bool SortByCode = false;
    bool FindNameFirst = false;

    // Finds the user by name (ignoring case) and checks the password against
    // the stored hash; the only user is an administrator whatever UsrIsAdmin
    // holds. The seeds' access level becomes 1 for an administrator, else 0.
    // False for no such user, a wrong password or an empty "Users" table.
    bool LoadUser(const std::string& vName, const std::string& vPassword);
    // Inserts a user with the password's salted hash and commits.
    void AddUser(const std::string& vName, const std::string& vPassword, bool vIsAdmin);
    // Stores the new password's salted hash for the user and commits.
    void ChangeUserPass(Integer vUserID, const std::string& vPassword);

    // The item's parent, its parent's name, its price; 0, "" and zero money
    // for a missing item or a null column.
    Integer LookupItemParent(Integer vItem);
    std::string LookupItemParentName(Integer vItem);
    Currency LookupItemPrice(Integer vItem);
    // "<prefix>Name" of the row of vTable whose "<prefix>ID" is vID (bound);
    // "" for id 0 without a statement. Table and prefix must be identifiers
    // (the callers' fixed pairs "Users"/"Usr" and "Accounts"/"Acc"), else
    // the look-up raises.
    std::string LookupName(const std::string& vTable, const std::string& vPrefix, Integer vID);
    // With the Shift key down, runs the seed "OptionsMnu".
    void RunMainDictate();

protected:
    // The inherited connect; once connected, LoadUser with the bag's "User"
    // and "Pass" (a refusal raises MsgLogin, the connection left open), then
    // the session variable of the user's id.
    bool DoConnect(const std::shared_ptr<IMiscParams>& vParams) override;
    // The application's database is its own: no schema project checks it.
    void DoCheckVersion(IMiscParams& /*vParams*/) override {}

private:
    TUserInfo FUser;
};

// The engine's current session as a TmapSession; nullptr when it is none.
TmapSession* mapSession();

// A transaction of a connection with the framework's row operations (prmDB)
// as members, each forwarding its arguments and answer unchanged.
class TmapTransaction {
public:
    explicit TmapTransaction(TkvcSQLConnection& vConnection) : FTransaction(vConnection.CreateTransaction()) {}
    TkvcSQLTransaction& Transaction() { return *FTransaction; }

#define MAP_FORWARD(Name)                                                                                              \
    template <typename... A> decltype(auto) Name(A&&... Args) {                                                        \
        return prmDB::Name(*FTransaction, std::forward<A>(Args)...);                                                   \
    }
    MAP_FORWARD(TRExecute)
    MAP_FORWARD(LookupRow)
    MAP_FORWARD(LookupRowEx)
    MAP_FORWARD(DeleteTableRows)
    MAP_FORWARD(LookupRows)
    MAP_FORWARD(LookupTableInfo)
    MAP_FORWARD(LookupData)
    MAP_FORWARD(LookupTableCodeName)
    MAP_FORWARD(UpdateDataNumber)
    MAP_FORWARD(UpdateTableData)
    MAP_FORWARD(InsertTableData)
    MAP_FORWARD(CountTable)
    MAP_FORWARD(ServerEncoding)
    MAP_FORWARD(ClientEncoding)
#undef MAP_FORWARD
    TkvcSQLConnection* SQLConnection() {
        return prmDB::SQLConnection(*FTransaction);
    }

private:
    std::unique_ptr<TkvcSQLTransaction> FTransaction;
};

namespace mapSessions {

// The salted hashes are the firm session's too (vqeSessions).
inline constexpr Integer PasswordIterations = 210000;
// "pbkdf2$<iterations>$<salt>$<hash>" with a new random salt; "" for "".
std::string HashPassword(const std::string& vPassword);
// Whether vPassword matches the stored text: a hash of HashPassword's form,
// or (the application's old rows) the MD5 text of the password. Never for
// an empty stored text.
bool CheckPassword(const std::string& vPassword, const std::string& vStored);
// The name in double quotes; raises for a name that is no identifier
// ([A-Za-z_][A-Za-z0-9_]*), so that no text changes what a statement does.
std::string QuotedName(const std::string& vName);
// Whether the stored text is of HashPassword's form.
bool IsSaltedHash(const std::string& vStored);
// vSize bytes of the system's random generator; raises when it has none.
TBytes RandomBytes(size_t vSize);

} // namespace mapSessions
