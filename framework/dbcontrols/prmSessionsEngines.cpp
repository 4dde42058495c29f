// Part of the unit prmSessions: the PostgreSQL, SQLite and Firebird sessions.

#include "framework/dbcontrols/prmSessions.h"

#include "framework/database/FBScriptor.h"
#include "framework/database/PGScriptor.h"
#include "framework/database/SQLiteScriptor.h"
#include "framework/database/prmPostgre.h"
#include "framework/database/prmSQLite.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcFirebird.h"

#include "platform/rtl/rtlStrings.h"

#include <filesystem>

using prmSessions::ParamText;

// --- PostgreSQL --------------------------------------------------------------------------------

TprmPGSession::~TprmPGSession() = default;

// Used for the session's own connection and by CreatePostgresDB, so an override in a derived
// session changes the class of both.
std::unique_ptr<TkvcSQLConnection> TprmPGSession::DoCreateConnection() {
    return rtl::New<TprmPGConnection>();
}

std::unique_ptr<TprmCustomScriptor> TprmPGSession::DOCreateScriptor() {
    return rtl::New<TPGScriptor>();
}

IPGAPI* TprmPGSession::PGAPI() {
    // The cast looks at the object's real class, and a null connection simply gives null.
    return dynamic_cast<IPGAPI*>(GetDB());
}

void TprmPGSession::DoBeforeConnect(IMiscParams& vParams) {
    TprmkvcSession::DoBeforeConnect(vParams);
    // Passes the bag on through the PostgreSQL interface; a connection class without that
    // interface is left as it is.
    if (IPGAPI* api = PGAPI()) api->AssignParams(vParams);
}

std::unique_ptr<TkvcSQLConnection> TprmPGSession::CreatePostgresDB(IMiscParams& vParams) {
    // A separate connection, not the one GetDB returns, so opening or freeing it leaves the
    // session's connection alone.
    std::unique_ptr<TkvcSQLConnection> server = DoCreateConnection();
    server->SetResource("postgres");
    server->SetHost(ParamText(vParams, "DBHost"));
    server->SetPort(ParamText(vParams, "DBPort"));
    server->SetUserName(ParamText(vParams, "DBUserName"));
    server->SetPassword(ParamText(vParams, "DBPassword"));
    server->Open(); // a failure frees the connection on the way out
    return server;
}

std::unique_ptr<TkvcSQLConnection> TprmPGSession::CreatePostgresDB() {
    TkvcSQLConnection* db = GetDB();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // Without a connection the bag stays empty, and host, port, user and password are then set to
    // empty texts.
    if (db != nullptr) {
        params->AddValue("DBHost", TValue::From(db->Host()));
        params->AddValue("DBPort", TValue::From(db->Port()));
        params->AddValue("DBUserName", TValue::From(db->UserName()));
        params->AddValue("DBPassword", TValue::From(db->Password()));
    }
    return CreatePostgresDB(*params);
}

TDateTime TprmPGSession::ServerDatetime() {
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    if (command == nullptr) return TDateTime(0.0);
    // The cast to timestamp drops the time zone, leaving the local time of the server session's
    // zone setting.
    command->SetSQLText("select current_timestamp::timestamp;");
    if (!command->Execute(true) || command->Done()) return TDateTime(0.0);
    return kvFields::ReadAsDateTime(command->Fields()->Items(0));
}

TDateTime TprmPGSession::ServerDate() {
    // Cuts off the fraction, which is the time of day: 45000.75 becomes 45000. The 0 that
    // ServerDatetime gives on failure stays 0.
    return TDateTime(static_cast<double>(static_cast<Int64>(ServerDatetime().Value)));
}

// Does not wait for the lock. False means either that another session holds it or that there is no
// transaction to ask on. A lock taken here outlasts a commit or rollback and is held until
// AdvisoryUnlock or the end of the connection.
bool TprmPGSession::TryAdvisoryLock(Integer vClass, Integer vID) {
    TkvcSQLTransaction* transaction = GetTransaction();
    return transaction != nullptr && prmPostgre::pgTryAdvisoryLock(*transaction, vClass, vID);
}

// This kind is released by the server when the transaction ends; AdvisoryUnlock does not apply to
// it.
bool TprmPGSession::TryAdvisoryXactLock(Integer vClass, Integer vID) {
    TkvcSQLTransaction* transaction = GetTransaction();
    return transaction != nullptr && prmPostgre::pgTryAdvisoryXactLock(*transaction, vClass, vID);
}

bool TprmPGSession::AdvisoryUnlock(Integer vClass, Integer vID) {
    TkvcSQLTransaction* transaction = GetTransaction();
    return transaction != nullptr && prmPostgre::pgAdvisoryUnlock(*transaction, vClass, vID);
}

// --- local database files ----------------------------------------------------------------------

namespace prmSessions {

// "data/shop.fdb" counts as a file, while a plain "shop" is taken as an alias.
bool IsFileDatabase(const std::string& vName) {
    return vName.find_first_of("./:\\") != std::string::npos;
}

bool IsLocalFileDatabase(const std::string& vHost, const std::string& vName) {
    // An empty host counts as this machine, and only "localhost" is compared without regard to
    // case. With another host the path belongs to that server's disk, where a look at the local
    // disk says nothing.
    const bool local = vHost.empty() || rtl::SameText(vHost, "localhost") || vHost == "127.0.0.1";
    return local && IsFileDatabase(vName);
}

} // namespace prmSessions

namespace {

bool FileExists(const std::string& vPath) {
    // The error_code form answers false instead of raising when the path cannot be examined.
    std::error_code error;
    return std::filesystem::exists(vPath, error);
}

} // namespace

// --- SQLite ------------------------------------------------------------------------------------

std::unique_ptr<TkvcSQLConnection> TprmSQLiteSession::DoCreateConnection() {
    return rtl::New<TprmSQLiteConnection>();
}

std::unique_ptr<TprmCustomScriptor> TprmSQLiteSession::DOCreateScriptor() {
    return rtl::New<TSQLiteScriptor>();
}

void TprmSQLiteSession::DoCheckVersion(IMiscParams& vParams) {
    const std::string name = ParamText(vParams, "DBName");
    // Creation comes before the inherited check, which then finds a database to compare. Without a
    // scriptor, as when there are no schema items, nothing is created and only the check runs.
    if (std::unique_ptr<TprmCustomScriptor> scriptor = CreateScriptor(vParams); scriptor && !FileExists(name))
        RunWithStatus("Creating Database >>>{$t-}", [&] { (void)scriptor->CreateDB(name); });
    TprmkvcSession::DoCheckVersion(vParams);
}

// --- Firebird ----------------------------------------------------------------------------------

std::unique_ptr<TkvcSQLConnection> TprmFBSession::DoCreateConnection() {
    return rtl::New<TkvcFBConnection>();
}

std::unique_ptr<TprmCustomScriptor> TprmFBSession::DOCreateScriptor() {
    return rtl::New<TFBScriptor>();
}

void TprmFBSession::DoCheckVersion(IMiscParams& vParams) {
    const std::string name = ParamText(vParams, "DBName");
    // Unlike the SQLite session, this one also looks at the host and the form of the name: an
    // alias or a remote database is never created here, even though no such local file exists.
    const bool missingFile = prmSessions::IsLocalFileDatabase(ParamText(vParams, "DBHost"), name) && !FileExists(name);
    if (std::unique_ptr<TprmCustomScriptor> scriptor = CreateScriptor(vParams); scriptor && missingFile)
        RunWithStatus("Creating Database >>>{$t-}", [&] { (void)scriptor->CreateDB(name); });
    TprmkvcSession::DoCheckVersion(vParams);
}

void TprmFBSession::WithNewTransaction(const prmDB::TTRCommandProc& vProc) {
    // A transaction apart from the session's shared one, so committing or rolling back here does
    // not end work pending there. When none can be made, vProc is not called and nothing is
    // raised.
    std::unique_ptr<TkvcSQLTransaction> transaction = CreateTransaction();
    if (transaction != nullptr) prmDB::TRExecute(*transaction, vProc, false);
}
