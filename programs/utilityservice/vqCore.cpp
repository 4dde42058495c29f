/*
 * Builds and keeps the one core object of the process: its configuration, work folders, SQLite
 * store, token secret and session clean-up timer. Core() makes it on first use through
 * CreateFromService, while SetCore puts a ready one in its place or removes it. The constructor
 * creates the store or upgrades an existing one before the timer starts. Methods that touch the
 * store open their own connection and transaction through TStoreUse and must call Commit, as
 * leaving the scope rolls back whatever is still open.
 */
#include "programs/utilityservice/vqCore.h"

#include "base/commons/kvUtils.h"
#include "base/db/kvcSQLiteORM.h"
#include "base/net/kvLogs.h"
#include "base/webservices/kvServices.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlStrings.h"

#include <atomic>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Guards gCore. gShuttingDown is atomic, so it is read and set without this lock.
std::mutex gCoreLock;
std::unique_ptr<TCore> gCore;
std::atomic<bool> gShuttingDown{false};

// Gives the same form as SQLite's datetime('now'), for example 2024-03-05 14:07:09; "nn" stands
// for the minutes because "mm" is the month.
std::string NowText(TDateTime Now) {
    return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", Now);
}

void SetText(TkvcSQLCommand& CMD, std::string_view Name, const std::string& Value) {
    CMD.Param(Name)->SetAsString(Value);
}

// The first row's first field of a query on the connection's transaction,
// or Def without a row.
std::string QueryText(TConnection& Conn, const std::string& SQL, const std::string& Def = {}) {
    std::unique_ptr<TkvcSQLCommand> command = Conn.Transaction->CreateCommand(SQL);
    command->Execute();
    // Done() right after Execute() means that the result has no row.
    if (command->Done()) return Def;
    return command->Fields()->Items(0)->GetAsString();
}

// Closes the store on every way out of a scope.
class TStoreUse {
public:
    // The transaction is already running when the constructor returns. ACore is kept by reference
    // and must outlive this object.
    explicit TStoreUse(const TCore& ACore) : FCore(ACore), Conn(ACore.OpenDB()) {}
    // Without an earlier Commit() this undoes the work, so an exception between two statements
    // leaves the store as it was.
    ~TStoreUse() { FCore.CloseDB(Conn); }
    // A copy would close the same connection a second time.
    TStoreUse(const TStoreUse&) = delete;
    TStoreUse& operator=(const TStoreUse&) = delete;

    std::unique_ptr<TkvcSQLCommand> Command(const std::string& SQL) { return Conn.Transaction->CreateCommand(SQL); }
    void Commit() { Conn.Transaction->Commit(); }

private:
    const TCore& FCore;

public:
    TConnection Conn;
};

std::unique_ptr<TCore> CreateFromService() {
    // Code that runs without the service's App, such as a test, has to call SetCore before it asks
    // for Core().
    if (App == nullptr) throw Exception("Core is not available outside the service");
    auto config = rtl::New<TServiceConfig>();
    config->LoadConfig();
    std::string workPath = kvUtils::IncludePathDelimiter(config->WorkPath(), true);
    // A WorkPath given on the command line moves the work folder too, and
    // the configuration there is read under the command line's values.
    const std::string asked = config->ReadString("WorkPath");
    if (!asked.empty()) {
        const std::string moved = kvUtils::IncludePathDelimiter(kvUtils::ExpandFile(asked), true);
        // Naming the folder already in use changes nothing, so its configuration is not loaded a
        // second time.
        if (moved != workPath) {
            workPath = moved;
            if (fs::is_regular_file(workPath + App->NativeName + ".conf"))
                config->LoadFile(workPath + App->NativeName + ".conf");
            // Merged again even when the new folder has no configuration file, so the command line
            // stays on top in both cases.
            kvConfigs::MergeParams(*config, App->Params(), {});
        }
    }
    // Both paths must end in a delimiter: TCore appends names such as "files/" and
    // "data/utils.sqlite" by plain joining.
    return std::make_unique<TCore>(std::move(config), kvUtils::IncludePathDelimiter(App->Path, true), workPath);
}

// Makes a missing folder (and its parents), the folder itself open to its
// owner alone; a folder that exists is left as it is.
void MakePrivateFolder(const std::string& Path) {
    if (fs::is_directory(Path)) return;
    // Parents made on the way get the default mode; the permissions call after it touches the last
    // folder alone.
    fs::create_directories(Path);
    fs::permissions(Path, fs::perms::owner_all, fs::perm_options::replace);
}

// Writes Text as a new file readable by its owner alone.
void WritePrivateFile(const std::string& FileName, const std::string& Text) {
    // An existing file is removed first, so the text goes into a new file and not through a link
    // or into one that kept an old mode. Removing a missing file is no error.
    fs::remove(FileName);
    TFileStream file(FileName, fmCreate);
    file.Write(Text.data(), static_cast<int32_t>(Text.size()));
    fs::permissions(FileName, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

} // namespace

// --- TTimerThread ------------------------------------------------------------------------------

TTimerThread::TTimerThread(Cardinal AInterval, std::function<void()> AOnTimer)
    : TThread(true), FInterval(AInterval), FOnTimer(std::move(AOnTimer)) {}

// Terminate() wakes the wait through TerminatedSet, and WaitFor() lets a round in progress finish.
// When the destructor returns, the callback no longer runs, so its captures may go. The callback
// must not destroy its own timer, as the thread would wait for itself.
TTimerThread::~TTimerThread() {
    Terminate();
    WaitFor();
}

// The first round runs at once after the start; the interval is counted from the end of one round
// to the beginning of the next, so rounds never overlap.
void TTimerThread::Execute() {
    while (!Terminated()) {
        DoTimer();
        if (FOnTimer) FOnTimer();
        // A signal comes back here early and the loop condition then sees Terminated(). A result
        // other than a signal or a timeout ends the thread, as going on could spin without a
        // pause.
        const TWaitResult result = FEvent.WaitFor(FInterval);
        if (result != wrSignaled && result != wrTimeout) break;
    }
}

// Without this signal the destructor would have to sit out the rest of the interval.
void TTimerThread::TerminatedSet() {
    FEvent.SetEvent();
}

// --- TCore: start and end -----------------------------------------------------------------------

TCore::TCore(std::unique_ptr<TConfig> AConfig, const std::string& AProgramPath, const std::string& AWorkPath)
    : FConfig(std::move(AConfig)), FProgramPath(AProgramPath), FWorkPath(AWorkPath) {
    FDatabaseType = kvConfigs::ReadString(FConfig->GetSection("type"), "db", "SQLite", {coInherite});
    FJWTSecret = kvConfigs::ReadString(FConfig->GetSection("jwt"), "Secret", "", {coInherite});
    FJWTMode = vqCore::ReadYesNo(FConfig->GetSection("jwt"), "Enable", true, {coInherite});

    // The work folder must be made before its subfolders: made as a mere parent of files/, it
    // would exist by the time of its own call and keep the default mode.
    FFilesPath = FWorkPath + "files/";
    MakePrivateFolder(FWorkPath);
    MakePrivateFolder(FFilesPath);
    MakePrivateFolder(FWorkPath + "data");
    // FPostgrePath stays empty when the program has no such folder beside it.
    if (fs::is_directory(FProgramPath + "postgre")) FPostgrePath = FProgramPath + "postgre/";

    // Both CreateDatabase and UpgradeDatabase take their SQL from FORM and reach the file through
    // FDataFile, so these two are set before either runs.
    FORM = CreateORM(FDatabaseType);
    FDataFile = FWorkPath + "data/utils.sqlite";
    // Has to be asked before the first OpenDB, which creates a missing file and would make a new
    // store look like an old one.
    if (fs::exists(FDataFile))
        UpgradeDatabase();
    else
        CreateDatabase();
    // Password hashes and key hashes: the owner's alone (SQLite gives its
    // journals the store's mode).
    fs::permissions(FDataFile, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    LoadSecret();
    FLoginThrottle = std::make_unique<TLoginThrottle>(TLoginThrottleSettings::Read(FConfig->GetSection("login")));

    // Started last, since the timer thread calls CleanupSessions on this object at once and needs
    // the store and the settings complete.
    FSessionCleanupTimer = std::make_unique<TTimerThread>(SessionCleanupInterval, [this] { CleanupSessions(); });
    FSessionCleanupTimer->Start();
}

TCore::~TCore() {
    // Stops and joins the timer thread while the other members still exist; its callback holds
    // this object's pointer.
    FSessionCleanupTimer.reset();
}

// Sources in order: the configuration, the file data/jwt.secret, a new random value. Deleting the
// file makes the next start choose another secret, after which tokens signed with the old one no
// longer verify.
void TCore::LoadSecret() {
    if (!FJWTSecret.empty()) return;
    // No secret in the configuration: one of our own, kept beside the store
    // so that tokens outlive a restart, and never built into the program.
    const std::string file = FWorkPath + "data/jwt.secret";
    if (fs::is_regular_file(file)) {
        TFileStream stream(file, fmOpenRead);
        std::string text(static_cast<size_t>(stream.Size()), '\0');
        stream.Read(text.data(), static_cast<int32_t>(text.size()));
        // Trimmed, so a line break added by an editor does not become part of the secret. A file
        // of blanks counts as empty and is replaced below.
        FJWTSecret = rtl::Trim(text);
    }
    if (FJWTSecret.empty()) {
        FJWTSecret = vqCore::RandomHex(32);
        WritePrivateFile(file, FJWTSecret);
    }
}

// --- the store ----------------------------------------------------------------------------------

std::unique_ptr<TkvcORM> TCore::CreateORM(const std::string& DatabaseType) {
    // The store is SQLite whatever the setting says; another generator would
    // write a schema that this store cannot run.
    if (!rtl::SameText(DatabaseType, "SQLite"))
        throw Exception("Database type \"" + DatabaseType + "\" is not supported: the store is SQLite");
    // The schema below is the source for new stores. For an existing store UpgradeDatabase
    // generates just the four task tables and api_keys, and each under its own condition, so
    // another change here needs its own step there.
    auto orm = rtl::New<TkvcSQLiteORM>("Utils");
    TkvcORM::TDatabase* database = orm->AddDatabase("Database");
    database->SetVersion(1);
    TkvcORM::TSchema* schema = orm->AddSchema(database, "Schema");
    using O = TkvcORM;
    // SQLite takes an expression as a column default only in parentheses; datetime('now') gives
    // UTC.
    const std::string now = "(datetime('now'))";
    const auto text = [](O::TTable* T, const std::string& Name, TormFieldOptions Options = {}) {
        T->Fields()->Add<O::TField>(Name, ftText, Options);
    };

    O::TTable* t = orm->AddTable(schema, "system");
    t->Fields()->Add<O::TNameField>("name", 60);
    text(t, "section");
    text(t, "value");

    t = orm->AddTable(schema, "tasks");
    t->Fields()->Add<O::TUIDField>("id");
    // UpgradeDatabase reads the type of this column to tell an older layout: a type that contains
    // "datetime" or "timestamp" has the task tables rebuilt.
    t->Fields()->Add<O::TNameField>("name", 60);
    // Spelled create_at in tasks and schedules but created_at in the later tables; SQL has to use
    // the spelling of its table.
    t->Fields()->Add<O::TDateTimeField>("create_at", TormFieldOptions{}, now);
    text(t, "kind");
    text(t, "params");
    text(t, "schedules");
    t->Fields()->Add<O::TBooleanField>("disabled", false);
    t->Fields()->Add<O::TCommentField>("note");

    t = orm->AddTable(schema, "schedules");
    t->Fields()->Add<O::TUIDField>("id");
    t->Fields()->Add<O::TDateTimeField>("create_at", TormFieldOptions{}, now);
    t->Fields()->Add<O::TNameField>("name", 60);
    t->Fields()->Add<O::TStringField>("frequency", TormFieldOptions{}, 60);
    t->Fields()->Add<O::TIntegerField>("every", TormFieldOptions{foNotNull});
    t->Fields()->Add<O::TDateTimeField>("start_date", TormFieldOptions{});
    text(t, "params");
    t->Fields()->Add<O::TBooleanField>("disabled", false);
    t->Fields()->Add<O::TCommentField>("note");

    t = orm->AddTable(schema, "schedules_info");
    t->Fields()->Add<O::TUUIDField>("schedule", TormFieldOptions{});
    t->Fields()->Add<O::TUUIDField>("task", TormFieldOptions{});
    t->Fields()->Add<O::TIntegerField>("status", TormFieldOptions{}, "0");
    t->Fields()->Add<O::TDateTimeField>("last_run", TormFieldOptions{});

    t = orm->AddTable(schema, "exec_info");
    t->Fields()->Add<O::TUUIDField>("schedule", TormFieldOptions{});
    t->Fields()->Add<O::TUUIDField>("task", TormFieldOptions{});
    t->Fields()->Add<O::TIntegerField>("status", TormFieldOptions{}, "0");
    t->Fields()->Add<O::TBooleanField>("manually", false);
    t->Fields()->Add<O::TDateTimeField>("run_date", TormFieldOptions{});
    t->Fields()->Add<O::TDateTimeField>("finish_date", TormFieldOptions{}, now);
    t->Fields()->Add<O::TStringField>("filename", TormFieldOptions{}, 512);
    text(t, "outputs");

    t = orm->AddTable(schema, "users");
    t->Fields()->Add<O::TUIDField>("id");
    // Unique, so a lookup by name finds at most one row.
    text(t, "username", {foNotNull, foUnique, foIndexed});
    text(t, "password", {foNotNull});
    text(t, "title");
    text(t, "parameters");
    text(t, "permissions");
    t->Fields()->Add<O::TBooleanField>("is_admin", false);
    t->Fields()->Add<O::TBooleanField>("is_moderator", false);

    t = orm->AddTable(schema, "api_keys");
    t->Fields()->Add<O::TUIDField>("id");
    // Keys belong to a user by name, not by the user's id; DeleteUser finds them the same way.
    text(t, "username", {foNotNull, foIndexed});
    // Holds the SHA-256 of the key as hex, not the key. A presented key has to be hashed before it
    // is looked up.
    text(t, "api_key", {foNotNull, foUnique, foIndexed});
    text(t, "note");
    t->Fields()->Add<O::TDateTimeField>("created_at", TormFieldOptions{}, now);
    t->Fields()->Add<O::TBooleanField>("can_upload", false);
    t->Fields()->Add<O::TBooleanField>("can_delete", false);
    t->Fields()->Add<O::TBooleanField>("can_overwrite", false);

    t = orm->AddTable(schema, "notes");
    t->Fields()->Add<O::TUIDField>("id");
    text(t, "username", {foNotNull, foIndexed});
    text(t, "creator", {foNotNull});
    text(t, "note");
    t->Fields()->Add<O::TStringField>("state", TormFieldOptions{foIndexed}, 20);
    t->Fields()->Add<O::TBooleanField>("is_public", false);
    t->Fields()->Add<O::TDateTimeField>("created_at", TormFieldOptions{}, now);
    t->Fields()->Add<O::TDateTimeField>("updated_at", TormFieldOptions{}, now);
    t->Fields()->Add<O::TDateTimeField>("closed_at", TormFieldOptions{});

    t = orm->AddTable(schema, "note_comments");
    t->Fields()->Add<O::TUIDField>("id");
    t->Fields()->Add<O::TUUIDField>("note", TormFieldOptions{foIndexed});
    text(t, "username", {foNotNull});
    text(t, "comment");
    t->Fields()->Add<O::TDateTimeField>("created_at", TormFieldOptions{}, now);
    return orm;
}

TConnection TCore::OpenDB() const {
    TConnection conn;
    conn.Connection = rtl::New<TkvcSQLiteConnection>();
    conn.Connection->SetResource(FDataFile);
    // CreateDatabase relies on this: it opens a store whose file does not exist yet.
    conn.Connection->SetAutoCreate(true);
    conn.Connection->Connect();
    // Writers of other threads hold the file briefly: wait for them.
    conn.Connection->Execute("pragma busy_timeout = 10000");
    // Each connection starts inside a transaction, so reads see one state of the store and writes
    // need a Commit. The timeout set above is in milliseconds: a locked file is waited for up to
    // 10 seconds.
    conn.Transaction = conn.Connection->CreateTransaction();
    conn.Transaction->Start();
    conn.CMD = conn.Transaction->CreateCommand();
    return conn;
}

// Releases in the reverse order of OpenDB: the command, then the transaction, then the connection
// each depends on. A transaction that was committed is no longer active and skips the rollback.
void TCore::CloseDB(TConnection& Conn) const {
    Conn.CMD.reset();
    // Closing runs on every way out, exceptions included: a rollback that
    // fails leaves the work undone all the same, as the connection closes.
    try {
        if (Conn.Transaction && Conn.Transaction->Active()) Conn.Transaction->Rollback();
    } catch (const std::exception& e) {
        // Logged and not thrown on, because ~TStoreUse calls this and an exception leaving a
        // destructor would end the program.
        kvLogs::WriteLn(lglWarning, std::string("Rollback of the store failed: ") + e.what());
    }
    Conn.Transaction.reset();
    Conn.Connection.reset();
}

void TCore::CreateDatabase() {
    // A half-made store would be taken as made at the next start.
    const rtl::TScopeFail removeStore([this]() noexcept {
        // The guard is noexcept, so the removal uses the form that reports through an error code
        // instead of throwing.
        std::error_code ignored;
        fs::remove(FDataFile, ignored);
    });
    // Declared after removeStore and therefore destroyed before it: on an exception the connection
    // closes first and the file is removed after that.
    TStoreUse store(*this);
    kvLogs::WriteLn(lglInfo, "Creating database...");
    // CreateORM adds a single database, so it is item 0.
    TkvcORM::TDatabase* database = static_cast<TkvcORM::TDatabase*>(FORM->Items(0));
    const TDateTime now = Clock();
    const std::pair<const char*, std::string> rows[] = {
        {"name", "VQUtils"}, {"title", "VQ Utils"},          {"version", "0.7.1"},
        {"db_version", "1"}, {"uuid", kvUtils::NewUUID("")}, {"created_at", NowText(now)}};
    // No SQL runs here: the rows are attached to the database object, and GenerateSQL writes them
    // into the script together with the tables.
    for (const auto& [name, value] : rows) {
        auto* row = TormObject::Make<TkvcORM::TInsertData>(database, "system");
        row->AddValue("name", name);
        row->AddValue("value", value);
    }
    std::string adminPassword = kvConfigs::ReadString(FConfig.get(), "adminpassword");
    if (adminPassword.empty()) {
        // No password is built into the program: the first start makes one.
        adminPassword = vqCore::RandomHex(12);
        // Kept so that the first start can show it, since the store holds just what StoredPassword
        // makes of it. Not set when the configuration gives a password.
        FGeneratedAdminPassword = adminPassword;
    }
    auto* admin = TormObject::Make<TkvcORM::TInsertData>(database, "users");
    admin->AddValue("id", kvUtils::NewUUID());
    admin->AddValue("username", "admin");
    // StoredPassword takes the user name as well as the password; AddUser and SetUserPassword call
    // it in the same way, and the three have to stay alike.
    admin->AddValue("password", StoredPassword("admin", adminPassword));
    admin->AddValue("is_admin", 1);

    TStringList script;
    FORM->GenerateSQL(script);
    // "^" is the mark between statements in the script, the same that UpgradeDatabase adds by
    // hand.
    store.Conn.CMD->ExecuteScript(script, "^");
    store.Commit();
}

// Runs at every start on an existing store, so each step first checks whether it is still needed.
// The steps share one transaction: a failure in a later one undoes the earlier ones too.
void TCore::UpgradeDatabase() {
    TStoreUse store(*this);
    std::string nameType;
    bool haveTasks = false;
    {
        // The block ends the query before the script below runs; SQLite refuses to drop a table
        // while a statement is still reading on the same connection.
        std::unique_ptr<TkvcSQLCommand> info = store.Command("pragma table_info(tasks)");
        while (info->Fetch()) {
            haveTasks = true;
            if (info->Field("name")->GetAsString() == "name")
                nameType = rtl::LowerCase(info->Field("type")->GetAsString());
        }
    }
    // Rebuilds when tasks has no name column or one with a date type; a missing tasks table or a
    // text type leaves things alone. The rows of the four tables are not carried over.
    if (haveTasks && (nameType.empty() || nameType.find("datetime") != std::string::npos ||
                      nameType.find("timestamp") != std::string::npos)) {
        kvLogs::WriteLn(lglInfo, "Migrating database schema (rebuild tasks/schedules tables)...");
        TStringList script;
        for (const char* table : {"exec_info", "schedules_info", "schedules", "tasks"}) {
            script.Add(std::string("drop table if exists ") + table);
            script.Add("^");
        }
        for (const char* table : {"tasks", "schedules", "schedules_info", "exec_info"})
            FORM->GenerateSQL(table, script);
        store.Conn.CMD->ExecuteScript(script, "^");
    }
    // A missing table gives no row, so QueryText returns its empty default.
    if (QueryText(store.Conn, "select name from sqlite_master where type = 'table' and name = 'api_keys'").empty()) {
        kvLogs::WriteLn(lglInfo, "Creating api_keys table...");
        TStringList script;
        FORM->GenerateSQL("api_keys", script);
        store.Conn.CMD->ExecuteScript(script, "^");
    }
    // Keys of older stores are kept in clear ("vq_" and 64 hex digits):
    // each becomes its hash, so the same key still finds its row.
    {
        // The clear keys are gathered first and the query is closed before the updates, so that no
        // select is walking the table while its rows change.
        std::vector<std::pair<std::string, std::string>> clear;
        // In LIKE an underscore matches any character, so "!_" asks for a real one. A hash
        // consists of hex digits and cannot begin with "vq_", so a converted key is not hashed
        // again at the next start.
        std::unique_ptr<TkvcSQLCommand> keys =
            store.Command("select id, api_key from api_keys where api_key like 'vq!_%' escape '!'");
        while (keys->Fetch())
            clear.emplace_back(keys->Field("id")->GetAsString(), keys->Field("api_key")->GetAsString());
        keys.reset();
        for (const auto& [id, key] : clear) {
            std::unique_ptr<TkvcSQLCommand> update = store.Command("update api_keys set api_key = ?key where id = ?id");
            // Must be the same hash that CreateAPIKey stores.
            SetText(*update, "key", vqCore::SHA256Hex(key));
            SetText(*update, "id", id);
            update->Execute();
        }
    }
    // Counts afresh at each call, as the first update below may have changed the answer.
    const auto admins = [&] {
        return rtl::StrToInt(QueryText(store.Conn, "select count(*) as admincount from users where is_admin = 1", "0"));
    };
    // A store without an administrator gets one: the user "admin" if there is one, otherwise the
    // earliest row. With no users at all both updates change nothing.
    if (admins() == 0) {
        // Runs on the same connection and so inside the open transaction; the Commit at the end
        // covers it.
        store.Conn.Connection->Execute("update users set is_admin = 1 where username = 'admin'");
        if (admins() == 0)
            store.Conn.Connection->Execute(
                "update users set is_admin = 1 where rowid = (select rowid from users order by rowid limit 1)");
    }
    store.Commit();
}

// --- users and keys -----------------------------------------------------------------------------

bool TCore::IsAdminUserName(const std::string& AUserName) const {
    // Blanks around the name are dropped here, while UserExists and the methods that change users
    // take the name as given.
    const std::string name = rtl::Trim(AUserName);
    if (name.empty()) return false;
    TStoreUse store(*this);
    // The command is declared after the store and so is destroyed before the connection closes;
    // the other methods keep this order too.
    auto command = store.Command("select is_admin from users\nwhere username = ?username");
    SetText(*command, "username", name);
    // An unknown user has no row and is therefore no administrator.
    return command->Fetch() && command->Field("is_admin")->GetAsBoolean();
}

bool TCore::UserExists(const std::string& AUserName) const {
    TStoreUse store(*this);
    auto command = store.Command("select id from users\nwhere username = ?username");
    SetText(*command, "username", AUserName);
    return command->Fetch();
}

bool TCore::AddUser(const std::string& AUserName, const std::string& APlainPassword) const {
    // The check uses a connection of its own, closed before the insert begins. If the same name is
    // added in between, the unique column makes the insert fail with an exception instead of a
    // false result.
    if (UserExists(AUserName)) return false;
    TStoreUse store(*this);
    // is_admin and is_moderator are left to their default, so a new user has neither right.
    auto command = store.Command("insert into users (id, username, password) values (?id, ?username, ?password)");
    SetText(*command, "id", kvUtils::NewUUID());
    SetText(*command, "username", AUserName);
    SetText(*command, "password", StoredPassword(AUserName, APlainPassword));
    command->Execute();
    store.Commit();
    return true;
}

bool TCore::SetUserPassword(const std::string& AUserName, const std::string& APlainPassword) const {
    // An update that matches no row is no error in SQL, so the missing user has to be found out
    // beforehand.
    if (!UserExists(AUserName)) return false;
    TStoreUse store(*this);
    auto command = store.Command("update users set password = ?password\nwhere username = ?username");
    SetText(*command, "password", StoredPassword(AUserName, APlainPassword));
    SetText(*command, "username", AUserName);
    command->Execute();
    store.Commit();
    return true;
}

void TCore::DeleteUser(const std::string& AUserName) const {
    TStoreUse store(*this);
    // Keys and user go in one transaction. Keys left behind would belong to whoever is given the
    // same name later. An unknown name deletes nothing and raises no error.
    for (const char* sql :
         {"delete from api_keys\nwhere username = ?username", "delete from users\nwhere username = ?username"}) {
        auto command = store.Command(sql);
        SetText(*command, "username", AUserName);
        command->Execute();
    }
    store.Commit();
}

// Taking the right from the last administrator is not refused here; UpgradeDatabase gives it to a
// user again at the next start.
bool TCore::SetUserAdmin(const std::string& AUserName, bool AIsAdmin) const {
    if (!UserExists(AUserName)) return false;
    TStoreUse store(*this);
    auto command = store.Command("update users set is_admin = ?is_admin\nwhere username = ?username");
    command->Param("is_admin")->SetAsInteger(AIsAdmin ? 1 : 0);
    SetText(*command, "username", AUserName);
    command->Execute();
    store.Commit();
    return true;
}

bool TCore::CreateAPIKey(const std::string& AUserName, const std::string& ANote, const TKeyPermissions& APermissions,
                         std::string& AKey) const {
    // Cleared first and filled after the commit, so the caller never holds a key that is not in
    // the store, neither after false nor after an exception.
    AKey.clear();
    if (!UserExists(AUserName)) return false;
    const std::string key =
        "vq_" + vqCore::SHA256Hex(kvUtils::NewUUID() + rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Clock()));
    TStoreUse store(*this);
    auto command =
        store.Command("insert into api_keys (id, username, api_key, note, can_upload, can_delete, can_overwrite) "
                      "values (?id, ?username, ?key, ?note, ?can_upload, ?can_delete, ?can_overwrite)");
    SetText(*command, "id", kvUtils::NewUUID());
    SetText(*command, "username", AUserName);
    // The clear key leaves this method through AKey alone and cannot be read back from the store,
    // so the caller has to show it now.
    SetText(*command, "key", vqCore::SHA256Hex(key));
    SetText(*command, "note", ANote);
    command->Param("can_upload")->SetAsInteger(APermissions.CanUpload ? 1 : 0);
    command->Param("can_delete")->SetAsInteger(APermissions.CanDelete ? 1 : 0);
    command->Param("can_overwrite")->SetAsInteger(APermissions.CanOverwrite ? 1 : 0);
    command->Execute();
    store.Commit();
    AKey = key;
    return true;
}

// Takes the row's id, not the key. An id that does not exist is no error.
void TCore::DeleteAPIKey(const std::string& AID) const {
    TStoreUse store(*this);
    auto command = store.Command("delete from api_keys\nwhere id = ?id");
    SetText(*command, "id", AID);
    command->Execute();
    store.Commit();
}

// --- the accessor -------------------------------------------------------------------------------

namespace vqCore {

// The first caller builds the core under the lock and others wait for it. If building throws,
// gCore stays empty and the next call tries again. The TCore constructor must not call Core()
// itself, as the mutex is not recursive. The reference holds until SetCore replaces the object.
TCore& Core() {
    if (gShuttingDown.load()) throw Exception("Core is shutdowning");
    const std::lock_guard lock(gCoreLock);
    if (!gCore) gCore = CreateFromService();
    return *gCore;
}

void SetCore(std::unique_ptr<TCore> ACore) {
    // Takes the previous core out of the locked block, so that its destructor, which waits for the
    // timer thread, runs after gCoreLock is released.
    std::unique_ptr<TCore> old;
    {
        const std::lock_guard lock(gCoreLock);
        old = std::move(gCore);
        gCore = std::move(ACore);
        // Putting in a new core ends the shutdown state; passing null removes the core and leaves
        // the flag as it is.
        if (gCore) gShuttingDown.store(false);
    }
}

bool HasCore() {
    const std::lock_guard lock(gCoreLock);
    return gCore != nullptr;
}

// Makes later Core() calls throw but destroys nothing: references already handed out keep working
// until SetCore removes the object.
void BeginShutdown() {
    gShuttingDown.store(true);
}

bool ShuttingDown() {
    return gShuttingDown.load();
}

// Case and outer blanks do not matter: " Yes " is true and "OFF" is false. A missing value and an
// unknown word such as "maybe" both give Def.
bool ReadYesNo(const TConfSection* Section, std::string_view Name, bool Def, TConfOptions Options) {
    const std::string value = rtl::LowerCase(rtl::Trim(kvConfigs::ReadString(Section, Name, "", Options)));
    if (value == "yes" || value == "on" || value == "true" || value == "1") return true;
    if (value == "no" || value == "off" || value == "false" || value == "0") return false;
    return Def;
}

std::string PathBelow(std::string Value, const std::string& Root) {
    // Done first, so the checks below need to know one separator: ".\logs" becomes "./logs", then
    // "logs", and ends as Root + "logs".
    for (char& c : Value)
        if (c == '\\') c = '/';
    // An absolute path is kept and Root is ignored. An empty value gives Root itself, which must
    // end in a delimiter as the parts are simply joined.
    if (!Value.empty() && Value.front() == '/') return Value;
    while (Value.starts_with("./"))
        Value.erase(0, 2);
    return Root + Value;
}

bool IsValidName(std::string_view AName) {
    // The empty test comes first because front() on an empty view is undefined. A leading dot is
    // refused, which rules out ".", ".." and names like ".report.txt.json".
    return !AName.empty() && AName.front() != '.' && kvUtils::IsValidFileName(AName);
}

} // namespace vqCore
