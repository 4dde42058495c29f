#include "programs/backup/PGTool.h"

#include "base/commons/kvUtils.h"
#include "base/db/kvcPGHeader.h"
#include "base/db/kvcPostgre.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlIniFiles.h"
#include "programs/backup/kvMsgBox.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace fs = std::filesystem;

namespace {

std::mutex& ClockMutex() {
    static std::mutex mutex;
    return mutex;
}
PGTool::TClock& Clock() {
    static PGTool::TClock clock;
    return clock;
}

// One statement's rows as texts, on a session outside any transaction block.
class TPGResult {
public:
    TPGResult(PGconn* session, const std::string& sql, const std::vector<std::string>& params = {}) {
        std::vector<const char*> values;
        for (const std::string& p : params)
            values.push_back(p.c_str());
        FResult = kvcPGHeader::PQexecParams(session, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                            values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = FResult ? kvcPGHeader::PQresultStatus(FResult) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const std::string message = rtl::Trim(kvcPGHeader::PQerrorMessage(session));
            // The destructor does not run for a constructor that throws.
            if (FResult) kvcPGHeader::PQclear(FResult);
            FResult = nullptr;
            throw Exception(message.empty() ? "Cannot run statement" : message);
        }
    }
    ~TPGResult() {
        if (FResult) kvcPGHeader::PQclear(FResult);
    }
    TPGResult(const TPGResult&) = delete;
    TPGResult& operator=(const TPGResult&) = delete;
    int Rows() const { return kvcPGHeader::PQntuples(FResult); }
    std::string Value(int row, int column) const { return kvcPGHeader::PQgetvalue(FResult, row, column); }

private:
    PGresult* FResult = nullptr;
};

void Run(TkvcPGConnection& connection, const std::string& sql, const std::vector<std::string>& params = {}) {
    TPGResult result(connection.Handle(), sql, params);
}

bool DatabaseExists(TkvcPGConnection& connection, const std::string& name) {
    TPGResult result(connection.Handle(), "select 1 from pg_database where not datistemplate and datname = $1",
                     {name});
    return result.Rows() > 0;
}

std::string WithDelimiter(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// One use of the maintenance connection, ended (without commit) however the
// scope is left, so that a failed statement never leaves it counted open for
// the next command, which would then run on this command's database.
class TConnected {
public:
    explicit TConnected(TPGTool& tool) : FTool(tool) {}
    TConnected(const TConnected&) = delete;
    TConnected& operator=(const TConnected&) = delete;
    ~TConnected() {
        if (FOpen) FTool.Disconnect(false);
    }
    void Commit() {
        FOpen = false;
        FTool.Disconnect(true);
    }

private:
    TPGTool& FTool;
    bool FOpen = true;
};

} // namespace

namespace PGTool {

void SetClock(TClock clock) {
    std::lock_guard lock(ClockMutex());
    Clock() = std::move(clock);
}

std::tm LocalNow() {
    std::time_t now;
    {
        std::lock_guard lock(ClockMutex());
        now = Clock() ? Clock()() : std::time(nullptr);
    }
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string Stamp(const std::tm& time) {
    char text[80];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday,
                  time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

std::string DateAtDevice(const std::tm& time) {
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.tm_year + 1900, time.tm_mon + 1,
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return std::string(text) + " at " + DeviceID();
}

std::string DeviceID() {
    std::string user;
    if (const passwd* entry = ::getpwuid(::geteuid())) user = entry->pw_name;
    if (user.empty())
        if (const char* name = std::getenv("USER")) user = name;
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return user + "_" + host;
}

bool IsTempName(const std::string& name) {
    // A name, then "_temp_" or ".old_", then exactly 14 digits.
    for (const std::string mark : {"_temp_", ".old_"}) {
        const size_t length = mark.size() + 14;
        if (name.size() <= length || name.compare(name.size() - length, mark.size(), mark) != 0) continue;
        bool digits = true;
        for (size_t i = name.size() - 14; i < name.size(); ++i)
            digits = digits && name[i] >= '0' && name[i] <= '9';
        if (digits) return true;
    }
    return false;
}

std::string FileNameOf(const std::string& name) {
    if (name.empty()) throw Exception("Cannot use an empty name as a file name");
    static constexpr std::string_view kEscaped = "%/\\*?[]:";
    std::string encoded;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool leading = i == 0 && (c == '.' || c == '-');
        if (leading || c < 0x20 || c == 0x7f || kEscaped.find(char(c)) != std::string_view::npos) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        } else {
            encoded += char(c);
        }
    }
    return encoded;
}

std::string NameOfFile(const std::string& fileName) {
    std::string name;
    for (size_t i = 0; i < fileName.size(); ++i) {
        if (fileName[i] == '%' && i + 2 < fileName.size() && std::isxdigit(static_cast<unsigned char>(fileName[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(fileName[i + 2]))) {
            name += char(std::stoi(fileName.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            name += fileName[i];
        }
    }
    return name;
}

std::string DatabaseSwitch(const std::string& name) {
    std::string value;
    for (const char c : name) {
        if (c == '\\' || c == '\'') value += '\\';
        value += c;
    }
    return "--dbname=dbname='" + value + "'";
}

std::string QuoteIdent(const std::string& name) { return kvcCommons::EncloseInQuotes(name, '"'); }
std::string QuoteLiteral(const std::string& value) { return kvcCommons::EncloseInQuotes(value, '\''); }

void WriteBackupDate(TkvcPGConnection& connection, const std::string& ident, const std::string& value) {
    Run(connection,
        "insert into \"System\" (\"SysSection\", \"SysIdent\", \"SysValue\") values ('Backup', $1, $2)\n"
        "on conflict (\"SysSection\", \"SysIdent\") do update set \"SysValue\" = excluded.\"SysValue\"",
        {ident, value});
}

std::unique_ptr<TkvcPGConnection> OpenLocal(const std::string& userName, const std::string& password,
                                            const std::string& port, const std::string& database) {
    auto connection = rtl::New<TkvcPGConnection>();
    connection->SetHost("localhost");
    connection->SetPort(port.empty() ? "5432" : port);
    connection->SetUserName(userName);
    connection->SetPassword(password);
    connection->SetResource(database);
    connection->SetClientEncoding("UNICODE");
    connection->SetByteaOutput("escape");
    connection->SetDateStyle("iso, mdy");
    connection->Connect();
    return connection;
}

} // namespace PGTool

// ---- job objects ----

TPGExecuteObject::TPGExecuteObject() : Time(PGTool::LocalNow()) { Stamp = PGTool::Stamp(Time); }

std::unique_ptr<TkvcPGConnection> TPGExecuteObject::Open(const std::string& database) const {
    return PGTool::OpenLocal(UserName, Password, Port, database);
}

void TBackupExecuteObject::Prepare(TkvConsoleThread*) {
    if (!Options.Contains(pgoProductDatabase)) return;
    const auto connection = Open(DBName);
    PGTool::WriteBackupDate(*connection, "LastBeforeBackupDate", PGTool::DateAtDevice(PGTool::LocalNow()));
}

void TBackupExecuteObject::Execute(TkvConsoleThread*) {
    if (Options.Contains(pgoProductDatabase)) {
        const auto connection = Open(DBName);
        PGTool::WriteBackupDate(*connection, "LastBackupDate", PGTool::DateAtDevice(PGTool::LocalNow()));
    }
    TMemIniFile info(Folder + PGTool::FileNameOf(DBName) + ".ini");
    const std::string name = fs::path(FileName).filename().string();
    info.WriteString("info", "id", PGTool::DeviceID());
    info.WriteString("info", "last", name);
    info.WriteString("info", "lastfile", name);
    info.UpdateFile();
}

std::string TRestoreExecuteObject::Target() const {
    return Options.Contains(pgoNoTemp) ? DBName : DBName + "_temp_" + Stamp;
}

bool TRestoreExecuteObject::Exists(TkvcPGConnection& connection) const {
    return DatabaseExists(connection, DBName);
}

void TRestoreExecuteObject::Prepare(TkvConsoleThread* thread) {
    const std::string target = Target();
    {
        const auto connection = Open("postgres");
        const bool exists = Exists(*connection);
        if (exists && !Options.Contains(pgoRenameOld)) throw Exception("Can't restore, database is exists " + DBName);
        if (!exists || !Options.Contains(pgoNoTemp)) {
            thread->Log("Creating new Database " + DBName, lgStatus);
            std::string sql = "create database " + PGTool::QuoteIdent(target) + " encoding 'UTF8' connection limit -1";
            if (!UserName.empty() || !Password.empty()) sql += " owner postgres";
            Run(*connection, sql);
        }
    }
    if (Options.Contains(pgoDropPublicSchema) || Options.Contains(pgoCreateMissingMetaData)) {
        const auto connection = Open(target);
        if (Options.Contains(pgoDropPublicSchema)) {
            thread->Log("Drop Public MetaData " + DBName, lgStatus);
            Run(*connection, "drop schema public cascade");
        }
        if (Options.Contains(pgoCreateMissingMetaData)) {
            thread->Log("Creating Missed MetaData " + DBName, lgStatus);
            for (const char* extension : {"pg_trgm", "intarray", "postgres_fdw", "pgcrypto"})
                Run(*connection, std::string("create extension ") + extension);
        }
    }
}

void TRestoreExecuteObject::Execute(TkvConsoleThread* thread) {
    if (!Options.Contains(pgoNoTemp)) {
        const auto connection = Open("postgres");
        thread->Log("Renaming database " + DBName, lgStatus);
        if (Exists(*connection)) {
            if (!Options.Contains(pgoRenameOld)) throw Exception("Can't restore, database is exists " + DBName);
            Run(*connection, "alter database " + PGTool::QuoteIdent(DBName) + " rename to " +
                                 PGTool::QuoteIdent(DBName + ".old_" + Stamp));
        }
        thread->Log("Rename new Database " + DBName, lgStatus);
        thread->Log("Renamed database " + DBName, lgStatus);
        Run(*connection, "alter database " + PGTool::QuoteIdent(Target()) + " rename to " + PGTool::QuoteIdent(DBName));
    }
    if (Options.Contains(pgoProductDatabase)) {
        const auto connection = Open(DBName);
        PGTool::WriteBackupDate(*connection, "LastRestoreDate", PGTool::DateAtDevice(PGTool::LocalNow()));
    }
}

// ---- the engine ----

TPGTool::TPGTool() = default;

TPGTool::~TPGTool() {
    FClosing = FStopped = true;
    FQueue.clear();
    if (FCurrent) {
        FCurrent->Kill();
        FCurrent->Terminate();
        FCurrent->WaitFor();
        FCurrent.reset();
    }
    FTransaction.reset();
    FConnection.reset();
}

void TPGTool::Log(const std::string&, TkvLogKind) {}

std::string TPGTool::DatabaseFolder(const std::string& dbName) const {
    return WithDelimiter(BackupFolder) + PGTool::FileNameOf(dbName) + "/";
}

std::string TPGTool::InfoFile(const std::string& dbName) const {
    return DatabaseFolder(dbName) + PGTool::FileNameOf(dbName) + ".ini";
}

std::vector<std::string> TPGTool::UserSwitches() const {
    if (UserName.empty()) return {};
    return {"--username", UserName};
}

bool TPGTool::Connect(const std::string& dbName, bool startTransaction) {
    if (FConnectCount == 0) {
        if (FConnection) throw Exception("Already connected check your code");
        try {
            FConnection = PGTool::OpenLocal(UserName, Password, Port, dbName);
        } catch (const std::exception& e) {
            FConnection.reset();
            Log(e.what(), lgLog);
            MsgBox().Ok(e.what());
            return false;
        }
        FTransaction = FConnection->CreateTransaction();
        if (startTransaction) FTransaction->Start();
    }
    ++FConnectCount;
    return true;
}

void TPGTool::Disconnect(bool commit) {
    if (FConnectCount > 0) --FConnectCount;
    if (FConnectCount == 0 && FConnection) {
        if (commit && FTransaction && FTransaction->Active()) FTransaction->Commit();
        FTransaction.reset();
        FConnection.reset();
    }
}

void TPGTool::RunJob(const std::string& message, const std::string& program, std::vector<std::string> arguments,
                     std::unique_ptr<TPGExecuteObject> job, bool ignoreError) {
    const std::string executable = PGPath.empty() ? program : WithDelimiter(PGPath) + program;
    auto thread = std::make_unique<TkvConsoleThread>(executable, BackupFolder, std::move(arguments),
                                                     [this](const std::string& text, TkvLogKind kind) { Log(text, kind); });
    thread->SetPassword(Password);
    thread->SetMessage(message);
    thread->SetExecuteObject(std::move(job));
    thread->SetIgnoreError(ignoreError);
    thread->OnTerminate = [this](TThread* ended) { JobTerminated(ended); };
    FQueue.push_back(std::move(thread));
    RunNextJob();
}

void TPGTool::RunNextJob() {
    if (FQueue.empty()) {
        if (!FCurrent) {
            Log("Finished", lgMessage);
            Log("", lgStatus);
        }
        return;
    }
    if (FCurrent) return;
    FCurrent = std::move(FQueue.front());
    FQueue.pop_front();
    Log(FCurrent->Message(), lgStatus);
    FCurrent->Start();
}

void TPGTool::JobTerminated(TThread* thread) {
    if (FClosing || !FCurrent || FCurrent.get() != thread) return;
    if (FCurrent->Status() != 0)
        Log("Error look the log", lgMessage);
    else
        Log(FCurrent->Message() + " Done", lgDone);
    // The thread object is still finishing its run: free it once it has.
    std::shared_ptr<TkvConsoleThread> ended(FCurrent.release());
    TThread::Queue([ended] { ended->WaitFor(); });
    if (!FStopped) RunNextJob();
}

void TPGTool::Stop() {
    FStopped = true;
    if (FCurrent) {
        FCurrent->Kill();
        FCurrent->Terminate();
    }
}

void TPGTool::Close() {
    FClosing = FStopped = true;
    FQueue.clear();
    if (FCurrent) {
        FCurrent->Kill();
        FCurrent->Terminate();
        FCurrent->WaitFor();
        FCurrent.reset();
    }
    Disconnect(true);
}

void TPGTool::Backup(const std::string& dbName, TPGToolOptions options, const std::string& pointName) {
    auto job = std::make_unique<TBackupExecuteObject>();
    job->UserName = UserName;
    job->Password = Password;
    job->Port = Port;
    job->Options = options;
    job->DBName = dbName;
    job->Folder = DatabaseFolder(dbName);
    if (!pointName.empty()) {
        job->Folder += "points/";
        job->FileName = job->Folder + PGTool::FileNameOf(pointName) + ".backup";
    } else {
        job->FileName = job->Folder + PGTool::FileNameOf(dbName) + "." + job->Stamp + ".backup";
    }
    job->FileName = kvUtils::ExpandToPath(job->FileName, TkvConsoleThread::ProgramFolder(), "");
    job->Folder = WithDelimiter(fs::path(job->FileName).parent_path().string());
    fs::create_directories(job->Folder);

    std::vector<std::string> args{"-v", "--no-owner", "--no-privileges", "--host", "localhost", "--port",
                                  Port.empty() ? "5432" : Port};
    for (const std::string& s : UserSwitches())
        args.push_back(s);
    if (options.Contains(pgoPublicSchemaOnly))
        args.push_back("--schema=public");
    else
        args.push_back("--blobs");
    if (options.Contains(pgoExcludeTables)) {
        args.push_back("-T");
        args.push_back("*.\"AppFiles\"");
    }
    for (const char* s : {"--format", "custom", "--compress=9", "--file"})
        args.push_back(s);
    args.push_back(job->FileName);
    args.push_back(PGTool::DatabaseSwitch(dbName));
    const std::string message = "Backuping: " + dbName + " file: " + job->FileName;
    RunJob(message, "pg_dump", std::move(args), std::move(job), false);
}

std::unique_ptr<TRestoreExecuteObject> TPGTool::NewRestore(const std::string& dbName, TPGToolOptions options) const {
    auto job = std::make_unique<TRestoreExecuteObject>();
    job->UserName = UserName;
    job->Password = Password;
    job->Port = Port;
    job->DBName = dbName;
    job->Folder = DatabaseFolder(dbName);
    job->Options = options;
    return job;
}

std::string TPGTool::LastFile(const std::string& folder, const std::string& dbName) const {
    TMemIniFile info(folder + PGTool::FileNameOf(dbName) + ".ini");
    std::string last = info.ReadString("info", "last", "");
    // The info file names a file of its own folder, never a path elsewhere.
    if (last.find('/') != std::string::npos || last == ".." || last == ".") last.clear();
    if (last.empty()) MsgBox().Ok("There is no last file to restore");
    return last;
}

void TPGTool::Restore(const std::string& dbName, TPGToolOptions options, const std::string& pointName) {
    options.Include(pgoRenameOld);
    auto job = NewRestore(dbName, options);
    job->PointName = pointName;
    std::string file;
    if (!pointName.empty()) {
        job->Folder += "points/";
        file = job->Folder + PGTool::FileNameOf(pointName) + ".backup";
    } else {
        const std::string last = LastFile(job->Folder, dbName);
        if (last.empty()) return;
        file = job->Folder + last;
    }
    if (!fs::exists(file)) {
        MsgBox().Ok("Backup file not exists \r" + file);
        return;
    }
    std::vector<std::string> args{"--no-owner", "--no-privileges", "--host", "localhost", "--port",
                                  Port.empty() ? "5432" : Port, PGTool::DatabaseSwitch(job->Target())};
    for (const std::string& s : UserSwitches())
        args.push_back(s);
    args.push_back("--verbose");
    args.push_back(fs::absolute(file).string());
    RunJob("Restoring: " + dbName + " file: " + file, "pg_restore", std::move(args), std::move(job), false);
}

void TPGTool::RestoreFile(const std::string& dbName, const std::string& fileName, TPGToolOptions options) {
    auto job = NewRestore(dbName, options);
    std::string file = fileName.empty() ? fileName : fs::absolute(fileName).string();
    if (file.empty()) {
        const std::string last = LastFile(job->Folder, dbName);
        if (last.empty()) return;
        file = job->Folder + last;
    }
    const std::string port = Port.empty() ? "5432" : Port;
    std::vector<std::string> args;
    std::string program;
    if (fs::path(file).extension().string() == ".sql") {
        program = "psql";
        args = {"--host=localhost", "--port=" + port, PGTool::DatabaseSwitch(job->Target())};
        for (const std::string& s : UserSwitches())
            args.push_back(s);
        args.push_back("--file=" + file);
    } else {
        program = "pg_restore";
        args = {"--host", "localhost", "--port", port};
        if (options.Contains(pgoClean)) {
            args.push_back("--clean");
            args.push_back("--if-exists");
        }
        if (options.Contains(pgoRestorePublicSchemaOnly)) args.push_back("--schema=public");
        if (options.Contains(pgoDataOnly)) args.push_back("--data-only");
        if (options.Contains(pgoNoOwner)) {
            args.push_back("--no-owner");
            args.push_back("--no-privileges");
        }
        args.push_back(PGTool::DatabaseSwitch(job->Target()));
        for (const std::string& s : UserSwitches())
            args.push_back(s);
        args.push_back("--verbose");
        args.push_back(file);
    }
    RunJob("Restoring: " + dbName + " file: " + file, program, std::move(args), std::move(job),
           options.Contains(pgoIgnoreErrors));
}

void TPGTool::ListDatabases(TStrings& strings, TPGToolOptions options, bool tempsOnly) {
    strings.Clear();
    if (!Connect("postgres", true)) return;
    // Only the names this tool gives its temporary restores and replaced
    // databases count as temporary, so a name like "goldshop" is never one.
    std::string sql = "SELECT datname as name FROM pg_database\nWHERE datistemplate = false and datname <> 'postgres'";
    if (options.Contains(pgoProductDatabase)) sql += "\nand datname <> 'Velqor'";
    sql += "\norder by datname";
    try {
        TPGResult result(FConnection->Handle(), sql);
        for (int row = 0; row < result.Rows(); ++row) {
            const std::string name = result.Value(row, 0);
            if (PGTool::IsTempName(name) == tempsOnly) strings.Add(name);
        }
    } catch (...) {
        Disconnect(false);
        throw;
    }
    Disconnect(true);
}

void TPGTool::DropTemps(TPGToolOptions options) {
    if (!Connect("postgres", false)) return;
    {
        TConnected connected(*this);
        TStringList names;
        ListDatabases(names, options, true);
        for (int i = 0; i < names.Count(); ++i) {
            const std::string name = names[i];
            Log("Dropping database " + name, lgStatus);
            Run(*FConnection, "drop database " + PGTool::QuoteIdent(name));
            Log("Database Dropped: \"" + name + "\"", lgStatus);
        }
    }
    Log("Clean Done", lgDone);
}

void TPGTool::DropDatabase(const std::string& name) {
    Log("Dropping database " + name, lgStatus);
    if (!Connect("postgres", false)) return;
    TConnected connected(*this);
    Run(*FConnection, "drop database " + PGTool::QuoteIdent(name));
    Log("Database Dropped: \"" + name + "\"", lgStatus);
}

void TPGTool::RenameDatabase(const std::string& oldName, const std::string& newName) {
    Log("Renaming database " + oldName, lgStatus);
    if (!Connect("postgres", false)) return;
    TConnected connected(*this);
    Run(*FConnection, "alter database " + PGTool::QuoteIdent(oldName) + " rename to " + PGTool::QuoteIdent(newName));
    Log("Database Renamed: \"" + oldName + "\"", lgStatus);
}

void TPGTool::CopyDatabase(const std::string& source, const std::string& target) {
    Log("Copying database " + source + " to " + target, lgStatus);
    if (!Connect("postgres", false)) return;
    TConnected connected(*this);
    Run(*FConnection, "create database " + PGTool::QuoteIdent(target) + " template " + PGTool::QuoteIdent(source));
    Log("Database copied: \"" + source + " to " + target + "\"", lgStatus);
}

void TPGTool::ChangePassword(const std::string& newPassword) {
    if (!Connect("postgres", true)) return;
    // The server gets a SCRAM verifier, never the password itself.
    const std::string user = UserName.empty() ? std::string(kvcPGHeader::PQuser(FConnection->Handle())) : UserName;
    char* verifier = kvcPGHeader::PQencryptPasswordConn(FConnection->Handle(), newPassword.c_str(), user.c_str(),
                                                        "scram-sha-256");
    if (!verifier) {
        Disconnect(false);
        throw Exception(rtl::Trim(kvcPGHeader::PQerrorMessage(FConnection ? FConnection->Handle() : nullptr)));
    }
    const std::string sql = "alter role " + PGTool::QuoteIdent(user) + " password " + PGTool::QuoteLiteral(verifier);
    kvcPGHeader::PQfreemem(verifier);
    TConnected connected(*this);
    Run(*FConnection, sql);
    connected.Commit();
    Log("Password changed successfully", lgMessage);
}

void TPGTool::LogBackupInfo() {
    if (!Connect(DBName, true)) return;
    try {
        TPGResult result(FConnection->Handle(),
                         "select \"SysIdent\", \"SysValue\" from \"System\" where \"SysSection\" = 'Backup' order by 1");
        for (int row = 0; row < result.Rows(); ++row)
            Log(result.Value(row, 0) + ": " + result.Value(row, 1), lgLog);
    } catch (...) {
        Disconnect(false);
        throw;
    }
    Disconnect(true);
}
