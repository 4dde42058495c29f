// The schema scriptor engine: runs, checks, events and the settings it writes.
#include "framework/database/prmScriptor.h"

#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/sql/prmSQLItems.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>

namespace {

// Check, RunMode, WriteSettings and RegisterSlave all reach the settings through these names; with
// another value the settings of existing databases would no longer be found.
constexpr const char* cSystemTable = "System";
constexpr const char* cSystemPrefix = "Sys";
constexpr const char* cSystemSection = "System";

// These runs have no source database: Execute opens no source connection, pumps nothing and builds
// the indexes together with the tables.
bool CreatesOnly(TExecuteAction Action) {
    return Action == eaCreate || Action == eaCreateMaster;
}

// These runs fill a second database, "<db>_", next to the one in use. Execute drops a leftover of
// that name first, drops it again when the run fails, and lets SwapRebuilt exchange the names at
// the end.
bool BuildsBeside(TExecuteAction Action) {
    return Action == eaRebuild || Action == eaMakeMaster || Action == eaMaintaining;
}

// Source and destination database names of a run.
void RunDatabases(const std::string& DatabaseName, const std::string& TemplateName, TExecuteAction Action,
                  std::string& Source, std::string& Destination) {
    // For eaCreateSlave and eaTemplate the template is read and the named database is written;
    // eaRound goes the other way. Rebuilding "firm" reads "firm" and writes "firm_"; a round of
    // "firm" into "copy" reads "firm" and writes "copy".
    switch (Action) {
    case eaCreate:
    case eaCreateMaster:
        Source.clear();
        Destination = DatabaseName;
        break;
    case eaCreateSlave:
    case eaTemplate:
        Source = TemplateName;
        Destination = DatabaseName;
        break;
    case eaRound:
        Source = DatabaseName;
        Destination = TemplateName;
        break;
    default:
        Source = DatabaseName;
        Destination = DatabaseName + "_";
    }
}

// Only line feeds, carriage returns, blanks and ";".
bool IsBlankStatement(const std::string& Statement) {
    // An empty statement counts as blank too, since find_first_not_of then finds nothing.
    return Statement.find_first_not_of("\r\n ;") == std::string::npos;
}

// Every occurrence of Secret, ASCII case ignored, as ten asterisks.
std::string MaskedText(const std::string& Text, const std::string& Secret) {
    // Positions found in the lowered copy are used in Text, which works because lowering ASCII
    // letters keeps the length. Secret must not be empty: an empty one is found at every start,
    // and the loop would not advance. With secret "Ab1", "pwd=aB1;" becomes "pwd=**********;".
    const std::string lower = rtl::LowerCase(Text);
    const std::string secret = rtl::LowerCase(Secret);
    std::string masked;
    size_t start = 0;
    for (size_t found = lower.find(secret); found != std::string::npos; found = lower.find(secret, start)) {
        masked.append(Text, start, found - start);
        masked += "**********";
        start = found + secret.size();
    }
    return masked.append(Text, start, std::string::npos);
}

long long ElapsedMs(std::chrono::steady_clock::time_point Start) {
    // The steady clock does not jump when the system time is set, so the difference cannot turn
    // negative.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count();
}

// The schema files read so far in this process, each by its path with the
// bytes it was read from: every session's log-in and every database command
// makes a scriptor of the same files, and reading the bytes again is cheap
// where parsing them is not. A file whose bytes changed is parsed again. The
// parsed trees are never attached to a root and never changed: each scriptor
// gets a copy of its own.
struct TParsedSchemaFile {
    // Compared in full with the file's present bytes; Item is the tree parsed from exactly these
    // bytes.
    TBytes Bytes;
    std::unique_ptr<TprmSQLItem> Item;
};

std::mutex& ParsedSchemaFilesLock() {
    // A static inside a function is made on the first call, so the lock is ready even for code
    // that runs during the start of the program.
    static std::mutex lock;
    return lock;
}

// The caller holds ParsedSchemaFilesLock for as long as it uses the map or an entry of it.
std::map<std::string, TParsedSchemaFile>& ParsedSchemaFiles() {
    static std::map<std::string, TParsedSchemaFile> files;
    return files;
}

size_t schemaFileParses = 0; // under ParsedSchemaFilesLock

// A detached copy of the item and its subtree, with the values the parse
// gave it (the children are attached to it; nothing is counted as a change).
std::unique_ptr<TprmSQLItem> CopySchemaItem(const TprmSQLItem& Source) {
    // Scriptors see nothing but copies made here, so a further value that parsing gives an item
    // has to be copied here as well, or it is lost for everyone.
    std::unique_ptr<TprmSQLItem> copy = rtl::New<TprmSQLItem>();
    copy->SetName(Source.Name());
    copy->SetGuid(Source.Guid());
    copy->SetClassing(Source.Classing());
    copy->SetComment(Source.GetComment());
    copy->SetText(Source.GetText());
    copy->SetFileName(Source.FileName());
    copy->SetVersion(Source.Version());
    // Copies the children in order and recursively, so the copy shares no item with the kept tree.
    for (Integer i = 0; i < Source.Items()->Count(); ++i)
        copy->Items()->Add(CopySchemaItem(*Source.Items()->GetItem(i)));
    return copy;
}

// The top item of a schema file, as MergeFile reads it, from the parse of
// its present bytes.
std::unique_ptr<TprmSQLItem> ReadSchemaFile(const std::string& FileName) {
    // The file is read before the lock is taken, so a slow disk does not hold up threads that read
    // other schema files.
    TBytesStream stream;
    stream.LoadFromFile(FileName);
    std::lock_guard<std::mutex> guard(ParsedSchemaFilesLock());
    // A path seen for the first time gets an empty entry here, whose null Item leads to the parse
    // below.
    TParsedSchemaFile& parsed = ParsedSchemaFiles()[FileName];
    if (parsed.Item == nullptr || parsed.Bytes != stream.Bytes()) {
        // Dropped before the parse: if loading throws, the entry stays without a tree and the next
        // call parses again.
        parsed.Item.reset();
        std::unique_ptr<TprmSQLItem> item = rtl::New<TprmSQLItem>();
        item->LoadFromStream(stream);
        item->FixParents();
        ++schemaFileParses;
        // Bytes and Item are replaced together after a parse that succeeded, so the bytes on
        // record belong to the tree beside them.
        parsed.Bytes = stream.Bytes();
        parsed.Item = std::move(item);
    }
    // The lock is still held while copying, since another thread could otherwise replace the tree
    // in the middle of it.
    return CopySchemaItem(*parsed.Item);
}

} // namespace

namespace prmScriptor {

std::string ExecuteActionName(TExecuteAction Action) {
    // The enum's value is the index, so the names keep the order of TExecuteAction. They are also
    // what an event item writes in its "ExecuteAction" parameter; renaming one here silently stops
    // such events.
    static const char* const names[] = {"Create", "CreateMaster", "CreateSlave", "Rebuild",
                                        "Round",  "MakeMaster",   "Maintaining", "Template"};
    return names[static_cast<int>(Action)];
}

std::string EventActionName(TEventAction Action) {
    // In the order of TEventAction; HandleEvents compares these names with the "Trigger" parameter
    // of event items.
    static const char* const names[] = {"BeforeCreate", "BeforePump", "AfterPump", "AfterCreate"};
    return names[static_cast<int>(Action)];
}

TprmScriptors& prmScriptors() {
    // Made on first use, so scriptor classes can be added from static initializers whatever order
    // these run in.
    static TprmScriptors registry;
    return registry;
}

size_t SchemaFileParses() {
    std::lock_guard<std::mutex> guard(ParsedSchemaFilesLock());
    return schemaFileParses;
}

void LogCMD(TkvcSQLCommand& vCommand) noexcept {
    // Nothing thrown while logging gets out, so a caller can log a failed command and still report
    // the command's own error.
    try {
        std::string sql = vCommand.SQL().Text();
        const TkvcSQLConnection* connection = vCommand.Connection();
        // The test for an empty password is needed, because MaskedText cannot work with an empty
        // secret.
        if (connection != nullptr && !connection->Password().empty())
            sql = MaskedText(sql, connection->Password());
        prmClasses::LogWriteln("SQL Text:");
        prmClasses::LogWriteln(sql);
        // Values may be secrets or personal data: listed in debug mode only.
        if (!prmClasses::IsDebugMode()) return;
        // Fields and parameters have a try each: a field that cannot be read ends the list of
        // fields, and the parameters are still written.
        try {
            if (vCommand.Fields() != nullptr && vCommand.Fields()->Count() > 0) {
                prmClasses::LogWriteln("SQL Fields:");
                for (Int64 i = 0; i < vCommand.Fields()->Count(); ++i) {
                    TkvcField* field = vCommand.Fields()->Items(i);
                    prmClasses::LogWriteln(field->GetName() + " = " + field->GetAsString());
                }
            }
        } catch (...) {
        }
        try {
            if (vCommand.Params().Count() > 0) {
                prmClasses::LogWriteln("SQL Params:");
                for (Int64 i = 0; i < vCommand.Params().Count(); ++i) {
                    TkvcParam* param = vCommand.Params().Items(i);
                    prmClasses::LogWriteln(param->GetName() + " = " + param->GetAsString());
                }
            }
        } catch (...) {
        }
    } catch (...) {
    }
}

Int64 InsertIntoSync(TkvcSQLTransaction& vTransaction, Int64 vSyncID, Int64 vFinal, TDateTime vDate,
                     const std::string& vGuid, Integer vMode) {
    // Table and column names go through GDBName in its form without an engine, not through a
    // scriptor's SDBName, as this routine has no scriptor at hand.
    const auto q = [](const char* Name) { return prmSQL::GDBName(TSQLName(Name)).str(); };
    std::string columns = q("SyncFinal") + ", " + q("SyncGuid") + ", " + q("SyncDate") + ", " + q("SyncMode");
    std::string values = "?SyncFinal, ?SyncGuid, ?SyncDate, ?SyncMode";
    // With 0 the column is left out and the database gives the number; another value is stored as
    // it stands. RegisterSlave uses both: the master's row gets, say, 12, and the slave's row is
    // then inserted with 12, so that the two match.
    if (vSyncID != 0) {
        columns += ", " + q("SyncID");
        values += ", ?SyncID";
    }
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "insert into " + q("Syncs") + " (" + columns + ") values (" + values + ") returning " + q("SyncID"));
    kvFields::WriteAsString(command->Param("SyncFinal"), rtl::IntToStr(vFinal));
    kvFields::WriteAsString(command->Param("SyncGuid"), vGuid);
    // In this pattern "nn" is minutes and "mm" is months. The date is sent as text with the year
    // first and milliseconds last.
    kvFields::WriteAsString(command->Param("SyncDate"), rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", vDate));
    kvFields::WriteAsString(command->Param("SyncMode"), rtl::IntToStr(vMode));
    if (vSyncID != 0) kvFields::WriteAsString(command->Param("SyncID"), rtl::IntToStr(vSyncID));
    // "returning" hands back the id of the new row, whether given or made by the database; 0 means
    // that no row came back.
    if (!command->Execute(true)) return 0;
    return kvFields::ReadAsInt64(command->Fields()->Items(0));
}

} // namespace prmScriptor

// --- database info -----------------------------------------------------------------------

TDatabaseInfo* TDatabaseInfoList::FindByGuid(const std::string& vGuid) const {
    // Guids are compared without case and the first match wins; the list keeps ownership of what
    // is returned.
    for (TDatabaseInfo* info : *this)
        if (rtl::SameText(info->Guid(), vGuid)) return info;
    return nullptr;
}

TDatabaseInfo* TDatabaseInfoList::FindByName(const std::string& vName) const {
    for (TDatabaseInfo* info : *this)
        if (rtl::SameText(info->Name(), vName)) return info;
    return nullptr;
}

// For callers that need the database to be there: a missing name raises, where FindByName gives
// null.
TDatabaseInfo* TDatabaseInfoList::GetDatabase(const std::string& vName) const {
    TDatabaseInfo* info = FindByName(vName);
    if (info == nullptr) throw EprmException(vName + " not found!");
    return info;
}

// --- registry -------------------------------------------------------------------------------

Integer TprmScriptors::Add(TprmCustomScriptorClass vClass) {
    // A null class is stored as well and takes up an index, which is why FindClass tests each
    // entry. The first class added gets index 0.
    FItems.push_back(vClass);
    // Registers the class's SQL maker along with the scriptor, so the two need no separate
    // registration.
    if (vClass != nullptr && vClass->SQLMakerClass != nullptr)
        (void)prmSQLMakers::SQLMakers().Add(vClass->SQLMakerClass);
    return Count() - 1;
}

TprmCustomScriptorClass TprmScriptors::FindClass(const std::string& vName) const {
    for (TprmCustomScriptorClass item : FItems)
        if (item != nullptr && rtl::SameText(item->ClassName, vName)) return item;
    return nullptr;
}

// --- engine: construction and project ---------------------------------------------------------

TprmCustomScriptor::TprmCustomScriptor() : FParams(prmClasses::MakeParams()) {}

TprmCustomScriptor::~TprmCustomScriptor() = default;

void TprmCustomScriptor::Created() {
    TprmObject::Created();
    // Done here and not in the constructor, because these virtual calls would not reach a
    // descendant's overrides there; until this has run, FRoot is null. DoInitScriptor comes last,
    // when root and maker exist.
    FRoot = DoCreateSQLRootItem();
    FSQLMaker = CreateSQLMaker();
    DoInitScriptor();
}

std::unique_ptr<TprmSQLRootItem> TprmCustomScriptor::DoCreateSQLRootItem() {
    return rtl::New<TprmSQLRootItem>();
}

std::unique_ptr<TCustomSQLMaker> TprmCustomScriptor::CreateSQLMaker() {
    TCustomSQLMakerClass makerClass = GetSQLMakerClass();
    // A class without a maker class gets null. SDBName copes with that, but Execute calls
    // GenerateSQL on the maker, so a scriptor that is to run needs one.
    return makerClass == nullptr ? nullptr : makerClass->Create();
}

std::string TprmCustomScriptor::Name() const {
    const std::string name = ClassName();
    // Drops the first letter, the T of class names: "TprmCustomScriptor" gives
    // "prmCustomScriptor". The test for empty is needed because substr(1) throws on an empty text.
    return name.empty() ? name : name.substr(1);
}

void TprmCustomScriptor::EnumFiles(const std::string& vResourcePath) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A path that is missing or is no directory adds nothing and raises nothing.
    if (!fs::is_directory(vResourcePath, error)) return;
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(vResourcePath, error))
        if (entry.is_regular_file() && rtl::SameText(entry.path().extension().string(), ".psq"))
            files.push_back(entry.path().string());
    // The order in which a directory lists its files is not defined, so sorting by path makes the
    // result the same on every machine and settles the order of equal priorities.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        std::unique_ptr<TprmSQLItem> item = ReadSchemaFile(file);
        item->SetFileName(file);
        FRoot->Items()->Add(std::move(item));
    }
    // An insertion sort by exchanges: the list owns its items.
    TprmSQLItems& items = *FRoot->Items();
    const auto priority = [&items](Int64 Index) {
        return items.GetItem(static_cast<Integer>(Index))->GetAsInteger("Priority");
    };
    // Exchanges on strictly smaller values only, so equal priorities keep their order: files a, b
    // and c with priorities 5, 1 and 5 end as b, a, c. The whole list is sorted, including items
    // that an earlier call added.
    for (Int64 i = 1; i < items.Count(); ++i)
        for (Int64 j = i; j > 0 && priority(j) < priority(j - 1); --j)
            items.Exchange(j, j - 1);
}

Integer TprmCustomScriptor::Count() const {
    return static_cast<Integer>(FRoot->Items()->Count());
}

std::string TprmCustomScriptor::ParamText(const std::string& vName) const {
    // A parameter that was not set reads as empty text and raises nothing; ParamBool reads it as
    // false in the same way.
    IParamItem* item = FParams->ItemOfName(vName);
    return item == nullptr ? std::string() : item->GetAsString();
}

bool TprmCustomScriptor::ParamBool(const std::string& vName) const {
    IParamItem* item = FParams->ItemOfName(vName);
    return item != nullptr && item->GetAsBoolean();
}

void TprmCustomScriptor::SetParamText(const std::string& vName, const std::string& vValue) {
    FParams->AddValue(vName, TValue::From(vValue));
}

std::string TprmCustomScriptor::SDBName(const std::string& vName) const {
    // Without a maker the name is formed by GDBName's general rule, otherwise by that of the
    // maker's engine.
    if (FSQLMaker == nullptr) return prmSQL::GDBName(TSQLName(vName)).str();
    return prmSQL::GDBName(TSQLName(vName), FSQLMaker->SQLEngine).str();
}

// --- factories -----------------------------------------------------------------------------

std::unique_ptr<TkvcSQLConnection> TprmCustomScriptor::CreateConnection() {
    // The login data come from the scriptor, but the database is not set: callers use SetResource
    // before they connect.
    std::unique_ptr<TkvcSQLConnection> connection = DoCreateConnection();
    if (connection == nullptr) throw EprmException(ClassName() + " makes no connections");
    connection->SetUserName(UserName());
    connection->SetPassword(Password());
    connection->SetHost(Host());
    connection->SetPort(Port());
    return connection;
}

std::unique_ptr<TkvcSQLTransaction> TprmCustomScriptor::CreateTransaction(TkvcSQLConnection& vConnection) {
    return DoCreateTransaction(vConnection);
}

std::unique_ptr<TkvcSQLCommand> TprmCustomScriptor::CreateCommand(TkvcSQLTransaction& vTransaction,
                                                                  TCommandType vType) {
    return DoCreateCommand(vTransaction, vType);
}

std::unique_ptr<TprmCustomDBIni> TprmCustomScriptor::CreateDBIni(TkvcSQLTransaction& vTransaction,
                                                                 const std::string& vTableName,
                                                                 const std::string& vPrefix) {
    std::unique_ptr<TprmCustomDBIni> ini = DoCreateDBIni(vTransaction, vTableName, vPrefix);
    // Callers use the store without a test, so a class without one is stopped here with a clear
    // message.
    if (ini == nullptr) throw EprmException(ClassName() + " has no settings store");
    return ini;
}

bool TprmCustomScriptor::DatabaseAction(const std::string& vName, TDatabaseAction vAction,
                                        const std::string& vNewName) {
    return DoDatabaseAction(vName, vAction, vNewName);
}

void TprmCustomScriptor::CloseDBConnections(const std::string& vDatabaseName) {
    DoCloseDBConnections(vDatabaseName);
}

// --- runs ------------------------------------------------------------------------------------

bool TprmCustomScriptor::CreateDB(const std::string& vDatabaseName) {
    return Execute(vDatabaseName, {}, eaCreate, {});
}

bool TprmCustomScriptor::RebuildDB(const std::string& vDatabaseName) {
    return Execute(vDatabaseName, {}, eaRebuild, {});
}

// vDatabaseName is read and vRoundName is written.
bool TprmCustomScriptor::RoundDB(const std::string& vDatabaseName, const std::string& vRoundName) {
    return Execute(vDatabaseName, vRoundName, eaRound, {});
}

// The arguments change places: the slave is the database being made, the master serves as its
// template. CreateSlaveDB("firm", "branch") runs Execute("branch", "firm", eaCreateSlave).
bool TprmCustomScriptor::CreateSlaveDB(const std::string& vDatabaseName, const std::string& vSlaveName) {
    return Execute(vSlaveName, vDatabaseName, eaCreateSlave, {});
}

bool TprmCustomScriptor::MakeMasterdDB(const std::string& vDatabaseName) {
    return Execute(vDatabaseName, {}, eaMakeMaster, {});
}

bool TprmCustomScriptor::AcceptAction(const std::string& vSource, const std::string& vDestination,
                                      TExecuteAction vAction) {
    std::string message;
    // A refusal is reported with the reason from the hook and returned as false; Execute then ends
    // without an exception.
    const bool accepted = DoAcceptAction(vSource, vDestination, vAction, message);
    if (!accepted) DoMessage(rtl::Format("Error Accept %s: %s", {vDestination, message}));
    return accepted;
}

TDatabaseMode TprmCustomScriptor::RunMode(TExecuteAction vAction, TkvcSQLTransaction* vSource) {
    // vSource may be null just for the actions that return without reading it; the create runs,
    // which have no source, are among them.
    switch (vAction) {
    case eaCreate:
    case eaTemplate:
        return dmNone;
    case eaCreateMaster:
    case eaMakeMaster:
        return dmMaster;
    case eaCreateSlave: {
        std::unique_ptr<TprmCustomDBIni> ini = CreateDBIni(*vSource, cSystemTable, cSystemPrefix);
        // A slave is made from a source that has UseSync on and DatabaseMode 1. Otherwise the run
        // fails here, before a table has been created in the destination.
        if (!ini->ReadBool(cSystemSection, "UseSync", false) || ini->ReadInteger(cSystemSection, "DatabaseMode", 0) != 1)
            throw EprmException("can't create slave datat no master source data !");
        return dmSlave;
    }
    default: {
        std::unique_ptr<TprmCustomDBIni> ini = CreateDBIni(*vSource, cSystemTable, cSystemPrefix);
        // The other actions carry the source's mode over, so a rebuilt slave stays a slave.
        // DatabaseMode counts only while UseSync is on; without it the result is dmNone, whatever
        // number is stored.
        if (!ini->ReadBool(cSystemSection, "UseSync", false)) return dmNone;
        return static_cast<TDatabaseMode>(ini->ReadInteger(cSystemSection, "DatabaseMode", 0));
    }
    }
}

void TprmCustomScriptor::WriteSettings(TkvcSQLTransaction& vDestination, TDatabaseMode vMode) {
    // Execute calls this after the pump, so these values replace the ones copied from the source.
    std::unique_ptr<TprmCustomDBIni> ini = CreateDBIni(vDestination, cSystemTable, cSystemPrefix);
    // Check asks for exactly this version; a database without it is reported as needing a rebuild.
    // Change the number in both places together.
    ini->WriteInteger(cSystemSection, "Version", 1);
    ini->WriteInteger(cSystemSection, "DatabaseMode", static_cast<Integer>(vMode));
    ini->WriteBool(cSystemSection, "UseSync", vMode != dmNone);
    // A Guid that is already there, such as one pumped from the source, is kept, so the database
    // stays the same one to others; a new database gets a fresh one.
    if (!ini->ValueExists(cSystemSection, "Guid"))
        ini->WriteString(cSystemSection, "Guid", rtl::GUIDToString(rtl::CreateGUID()));
}

void TprmCustomScriptor::RegisterSlave(TkvcSQLTransaction& vMaster, TkvcSQLTransaction& vSlave,
                                       const std::string& vSlaveName, const std::string& vMasterName) {
    std::unique_ptr<TprmCustomDBIni> master = CreateDBIni(vMaster, cSystemTable, cSystemPrefix);
    std::unique_ptr<TprmCustomDBIni> slave = CreateDBIni(vSlave, cSystemTable, cSystemPrefix);
    // "_" stands for a master without a Guid and is then stored in the slave as its MasterGuid.
    const std::string masterGuid = master->ReadString(cSystemSection, "Guid", "_");
    const std::string slaveGuid = rtl::GUIDToString(rtl::CreateGUID());
    const TDateTime now = rtl::Now();
    // The master's list of slaves is the section "SlaveDB", with the slave's Guid as key and its
    // name as value. These rows go into the source transaction, which Execute does not commit by
    // itself.
    master->WriteString("SlaveDB", slaveGuid, vSlaveName);
    const Int64 syncID = prmScriptor::InsertIntoSync(vMaster, 0, 0, now, slaveGuid, 1);
    // Replaces the Guid that WriteSettings left, which may be the master's own from the pump; the
    // call has to come after WriteSettings, or the two databases could share one Guid.
    slave->WriteString(cSystemSection, "Guid", slaveGuid);
    slave->WriteString(cSystemSection, "MasterID", rtl::IntToStr(syncID));
    slave->WriteString(cSystemSection, "MasterGuid", masterGuid);
    slave->WriteString(cSystemSection, "MasterName", vMasterName);
    // The DBSlave parameters fill the Master settings: they hold what the slave needs to reach its
    // master.
    slave->WriteString(cSystemSection, "MasterHost", ParamText("DBSlaveHost"));
    slave->WriteString(cSystemSection, "MasterPort", ParamText("DBSlavePort"));
    slave->WriteString(cSystemSection, "MasterUserName", ParamText("DBSlaveUserName"));
    // Sent on to the master by the sync manager: stored enciphered, never in clear.
    slave->WriteString(cSystemSection, "MasterPassword", prmClasses::prmTextEncrypt(ParamText("DBSlavePassword")));
    (void)prmScriptor::InsertIntoSync(vSlave, syncID, 0, now, masterGuid, 1);
}

// Makes the destination, fills it in one transaction and, for runs that build beside, exchanges
// the names. False means that preparing, accepting or renaming was refused; a failing statement,
// event or pump comes out as an exception, after the rollback.
bool TprmCustomScriptor::Execute(const std::string& vDatabaseName, const std::string& vTemplateName,
                                 TExecuteAction vAction, const std::string& vSourceCharacterSet) {
    ValidateExecute(vDatabaseName, vTemplateName, vAction, vSourceCharacterSet);

    std::string source, destination;
    RunDatabases(vDatabaseName, vTemplateName, vAction, source, destination);
    bool prepared = false;
    // "<db>_" may be left from an earlier run, so it is dropped before it is made. In the other
    // runs the destination has a name the caller chose, and nothing is dropped.
    if (BuildsBeside(vAction))
        prepared = DatabaseAction(destination, daDrop, {}) && DatabaseAction(destination, daCreate, {});
    else
        prepared = DatabaseAction(destination, daCreate, {});
    // AcceptAction is asked only once the destination has been prepared, so a descendant's check
    // can count on it.
    if (!prepared || !AcceptAction(source, destination, vAction)) {
        DoMessage("Abort _Init");
        return false;
    }

    bool succeeded = false;
    {
        std::unique_ptr<TkvcSQLConnection> dstConnection = CreateConnection();
        dstConnection->SetResource(destination);
        std::unique_ptr<TkvcSQLTransaction> dstTransaction;
        std::unique_ptr<TkvcSQLConnection> srcConnection;
        std::unique_ptr<TkvcSQLTransaction> srcTransaction;
        // Freed source first, as the closing step asks; the source
        // transaction ends with its default action.
        struct TClose {
            std::unique_ptr<TkvcSQLTransaction>& SrcTR;
            std::unique_ptr<TkvcSQLConnection>& SrcConn;
            std::unique_ptr<TkvcSQLTransaction>& DstTR;
            std::unique_ptr<TkvcSQLConnection>& DstConn;
            // Runs before the four pointers are destroyed, as the object is declared after them.
            // When the catch block below has emptied them already, reset does nothing.
            ~TClose() {
                SrcTR.reset();
                SrcConn.reset();
                DstTR.reset();
                DstConn.reset();
            }
        } close{srcTransaction, srcConnection, dstTransaction, dstConnection};
        try {
            dstTransaction = CreateTransaction(*dstConnection);
            // For create runs both source pointers stay null, and the hooks and events below
            // receive a null source.
            if (!CreatesOnly(vAction)) {
                srcConnection = CreateConnection();
                srcConnection->SetResource(source);
                srcTransaction = CreateTransaction(*srcConnection);
            }
            dstConnection->Connect();
            dstTransaction->Start();
            if (srcConnection) {
                srcConnection->Connect();
                srcTransaction->Start();
            }
            DoStart(srcTransaction.get(), *dstTransaction, vAction);

            try {
                // Settled before the SQL is generated, since the mode is one of the maker's
                // options and decides what is written in the settings later.
                const TDatabaseMode mode = RunMode(vAction, srcTransaction.get());
                TSQLMakerOptions options = TSQLMakerOptions::Create(u'^', mode, {});
                // Runs with a pump create tables without indexes, so that the rows go in without
                // index upkeep; the indexes follow after the pump in a second generation.
                if (!CreatesOnly(vAction)) options.Flags.Include(smfNoIndexes);
                std::unique_ptr<TprmSQLBuffer> buffer = FSQLMaker->GenerateSQL(FRoot.get(), options);

                HandleEvents(vAction, srcTransaction.get(), dstTransaction.get(), eaBeforeCreate);
                ExecuteBuffer(*dstTransaction, *buffer);
                if (!CreatesOnly(vAction)) {
                    HandleEvents(vAction, srcTransaction.get(), dstTransaction.get(), eaBeforePump);
                    DoBeforePump(*srcTransaction, *dstTransaction, vAction, mode);
                    try {
                        Pump(*srcTransaction, *dstTransaction, vAction, mode);
                    } catch (...) {
                        // Whatever DoBeforePump prepared gets its DoAfterPump on a failed pump
                        // too. The call for the good path stands outside this try, so it is not
                        // made twice when it throws itself.
                        DoAfterPump(*srcTransaction, *dstTransaction, vAction, mode);
                        throw;
                    }
                    DoAfterPump(*srcTransaction, *dstTransaction, vAction, mode);
                    HandleEvents(vAction, srcTransaction.get(), dstTransaction.get(), eaAfterPump);
                    if (vAction == eaRound) DoCustomRound(srcTransaction.get(), *dstTransaction);

                    // Replaces the flags instead of adding to them: smfNoIndexes must not remain
                    // beside smfOnlyIndexes.
                    options.Flags = TSQLMakerFlags{smfOnlyIndexes};
                    buffer = FSQLMaker->GenerateSQL(FRoot.get(), options);
                    ExecuteBuffer(*dstTransaction, *buffer);
                }
                WriteSettings(*dstTransaction, mode);
                if (vAction == eaCreateSlave)
                    RegisterSlave(*srcTransaction, *dstTransaction, vDatabaseName, vTemplateName);
                HandleEvents(vAction, srcTransaction.get(), dstTransaction.get(), eaAfterCreate);
                DoExecute(srcTransaction.get(), *dstTransaction, vAction);
                // Tables, rows, indexes, settings and the results of destination events are
                // committed together, so a failure at any earlier step leaves none of them behind
                // on an engine with transactional DDL.
                dstTransaction->Commit();
                succeeded = true;
            } catch (...) {
                // The transaction may have ended already, for instance in a Commit that failed,
                // and then there is nothing to roll back.
                if (dstTransaction->Active()) dstTransaction->Rollback();
                throw;
            }
        } catch (...) {
            // The destination's sessions end before "<db>_" is dropped.
            srcTransaction.reset();
            srcConnection.reset();
            dstTransaction.reset();
            dstConnection.reset();
            // Only the extra database is removed; in the other runs the destination stays, with
            // its transaction rolled back.
            if (BuildsBeside(vAction)) {
                try {
                    (void)DatabaseAction(destination, daDrop, {});
                } catch (const Exception& E) {
                    // Logged and not thrown, so that the error which ended the run is the one that
                    // reaches the caller.
                    prmClasses::LogWriteln("Cannot drop database \"" + destination + "\": " + E.Message());
                }
            }
            throw;
        }
    }
    // Comes after the inner block, whose end has closed this run's connections; a server such as
    // PostgreSQL refuses to rename a database that still has sessions.
    if (BuildsBeside(vAction)) return SwapRebuilt(vDatabaseName);
    return succeeded;
}

// The rebuilt "<db>_" takes the name of the firm database, which moves to
// "<db>_<yymmddhhnnss>_old". When the second rename fails the first is
// undone, so that the firm database keeps its name.
bool TprmCustomScriptor::SwapRebuilt(const std::string& vDatabaseName) {
    const std::string oldName = vDatabaseName + "_" + rtl::FormatDateTime("yymmddhhnnss", rtl::Now()) + "_old";
    const std::string rebuilt = vDatabaseName + "_";
    // When this first rename is refused, nothing has changed: the firm database keeps its name and
    // "<db>_" stays until the next run that builds beside drops it.
    if (!DatabaseAction(vDatabaseName, daRename, oldName)) return false;
    // Stays false both when the rename answers false and when it throws, so the two cases share
    // the undo below.
    bool renamed = false;
    try {
        renamed = DatabaseAction(rebuilt, daRename, vDatabaseName);
    } catch (const Exception& E) {
        DoMessage("Cannot rename database \"" + rebuilt + "\": " + E.Message());
    }
    if (!renamed) {
        // Only a refusal to move the old database back gets this message, which names where the
        // data now is.
        if (!DatabaseAction(oldName, daRename, vDatabaseName))
            DoMessage("Cannot rename database \"" + oldName + "\" back to \"" + vDatabaseName + "\"");
        return false;
    }
    return true;
}

// --- statements and events -------------------------------------------------------------------

void TprmCustomScriptor::ExecuteBuffer(TkvcSQLTransaction& vTransaction, TprmSQLBuffer& vBuffer) {
    // Rewinds the buffer, which may have been read or just written.
    vBuffer.First();
    if (vBuffer.Size() == 0) return;
    const Integer count = vBuffer.StatementCount();
    Integer done = 0;
    // Paired with a LogEndTick on both ways out, normal and failed.
    prmClasses::LogBeginTick();
    try {
        for (; !vBuffer.Eof(); vBuffer.Next()) {
            const std::string statement = vBuffer.SQLStatement();
            if (IsBlankStatement(statement)) continue;
            // A new command per statement, of the DDL kind, so nothing carries over from one
            // statement to the next.
            std::unique_ptr<TkvcSQLCommand> command = CreateCommand(vTransaction, ctDDL);
            command->SetSQLText(statement);
            try {
                command->Execute(true);
            } catch (...) {
                // The hook comes first and the message second; the exception then goes on, so the
                // statements after this one are not run.
                DoStatementError(statement);
                DoMessage("Error Executing: " + statement);
                throw;
            }
            prmClasses::Gauge()->SetSubPosition(done, count);
            ++done;
        }
    } catch (...) {
        prmClasses::Gauge()->SetSubPosition(0);
        // done counts the statements that succeeded: when the third one fails, the log says 2.
        prmClasses::LogEndTick("Executing [%d] Statements", {done});
        throw;
    }
    prmClasses::Gauge()->SetSubPosition(0);
    prmClasses::LogEndTick("Executing [%d] Statements", {done});
}

void TprmCustomScriptor::HandleEvents(TExecuteAction vAction, TkvcSQLTransaction* vSource,
                                      TkvcSQLTransaction* vDestination, TEventAction vEvent) {
    const std::unique_ptr<TprmSQLList> events = FRoot->EnumClassing("Event");
    const std::string eventName = prmScriptor::EventActionName(vEvent);
    const std::string actionName = prmScriptor::ExecuteActionName(vAction);
    for (TprmSQLItem* item : *events) {
        const std::string script = prmSQLItems::ScriptText(*item);
        // The item's trigger has to match the event; items without a script are passed over.
        if (script.empty() || !rtl::SameText(item->GetParam("Trigger"), eventName)) continue;
        const std::string executeAction = item->GetParam("ExecuteAction");
        // An item without "ExecuteAction" runs for every action. One with trigger "AfterPump" and
        // action "Rebuild" runs in a rebuild once the rows are in, and not in a round.
        if (!executeAction.empty() && !rtl::SameText(executeAction, actionName)) continue;
        // Anything other than "Source", a missing parameter included, means the destination.
        const bool onSource = rtl::SameText(item->GetParam("Affect"), "Source");
        TkvcSQLTransaction* transaction = onSource ? vSource : vDestination;
        if (transaction == nullptr) continue; // a create run has no source
        TprmSQLBuffer buffer;
        // The same separator Execute gives the maker: scripts part their statements with "^", so a
        // semicolon inside a function body does not split it.
        buffer.SetSeparator(u'^');
        buffer.Write(script);
        const auto start = std::chrono::steady_clock::now();
        // A failing event script throws out of here and ends the whole run.
        ExecuteBuffer(*transaction, buffer);
        DoMessage(rtl::Format("Executing %s [%s on %s] %dms",
                              {item->Name(), item->GetParam("Trigger"), onSource ? "Source" : "Destination",
                               static_cast<Int64>(ElapsedMs(start))}));
    }
}

// --- check ------------------------------------------------------------------------------------

std::unique_ptr<TDatabaseInfoList> TprmCustomScriptor::Check(TkvcSQLTransaction& vTransaction) {
    auto list = std::make_unique<TDatabaseInfoList>();
    // Started and stopped here, on the failing way too, so the caller passes in a transaction that
    // is not running.
    vTransaction.Start();
    try {
        std::unique_ptr<TprmCustomDBIni> ini = CreateDBIni(vTransaction, cSystemTable, cSystemPrefix);
        // A database without the setting reads as version 0 and is thus marked for a rebuild
        // below.
        list->FScriptorVersion = static_cast<uint32_t>(ini->ReadInteger(cSystemSection, "Version", 0));
        list->FGuid = ini->ReadString(cSystemSection, "Guid", "");
        list->FMasterGuid = ini->ReadString(cSystemSection, "MasterGuid", "");
        if (ini->ReadBool(cSystemSection, "UseSync", false))
            list->FMode = static_cast<TDatabaseMode>(ini->ReadInteger(cSystemSection, "DatabaseMode", 0));
        if (list->FScriptorVersion != 1) list->FState.Include(dsNeedRebuild);

        std::unique_ptr<TkvcSQLCommand> command = CreateCommand(vTransaction, ctNormal);
        command->SetSQLText("select " + SDBName("GudName") + ", " + SDBName("GudGuid") + ", " +
                            SDBName("GudVersion") + " from " + SDBName("Guids") + " where " +
                            SDBName("GudClassGuid") + " = ?GudClassGuid order by " + SDBName("GudID"));
        kvFields::WriteAsString(command->Param("GudClassGuid"), "Database");
        // Execute answers false when there is no row, so an empty table skips the loop; Done ends
        // it after the last one.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            auto info = std::make_unique<TDatabaseInfo>();
            info->SetVersion(static_cast<uint32_t>(kvFields::ReadAsInt64(command->Field("GudVersion"))));
            info->SetGuid(kvFields::ReadAsString(command->Field("GudGuid")));
            info->SetName(kvFields::ReadAsString(command->Field("GudName")));
            // Looked up by Guid, so a renamed database item is still recognised. An item the
            // project does not know makes the database invalid, a differing version asks for a
            // rebuild; both marks can be set at once.
            info->SetDatabase(FRoot->FindDatabase(info->Guid()));
            if (info->Database() == nullptr)
                list->FState.Include(dsInvalid);
            else if (info->Database()->Version() != info->Version())
                list->FState.Include(dsNeedRebuild);
            // The list takes ownership, so info is empty from here on.
            list->Add(std::move(info));
        }
        // A database otherwise current that lacks a database item of the
        // project (a schema project added since) is out of date: a rebuild
        // makes the item and keeps the rows of what exists. The list keeps
        // only what the database holds; a foreign database stays invalid only.
        if (list->FState.Empty()) {
            const std::unique_ptr<TprmSQLList> databases = FRoot->EnumClassing("Database");
            for (TprmSQLItem* database : *databases)
                if (!database->GetAsBoolean("NoGuids") && list->FindByGuid(database->Guid()) == nullptr) {
                    list->FState.Include(dsNeedRebuild);
                    // One missing item is enough, as the mark is the same for several. Items with
                    // "NoGuids" do not count as missing.
                    break;
                }
        }
    } catch (...) {
        vTransaction.Stop();
        throw;
    }
    vTransaction.Stop();
    return list;
}

std::unique_ptr<TDatabaseInfoList> TprmCustomScriptor::Check(TkvcSQLConnection& vConnection) {
    // The connection is left as it was found: it is closed again only if this call opened it, on
    // failure as well.
    const bool connect = !vConnection.Connected();
    if (connect) vConnection.Connect();
    std::unique_ptr<TDatabaseInfoList> list;
    try {
        // Local to the try block, so the transaction is gone before Disconnect is called.
        std::unique_ptr<TkvcSQLTransaction> transaction = vConnection.CreateTransaction();
        list = Check(*transaction);
    } catch (...) {
        if (connect) vConnection.Disconnect();
        throw;
    }
    if (connect) vConnection.Disconnect();
    return list;
}

std::unique_ptr<TDatabaseInfoList> TprmCustomScriptor::Check(const std::string& vDatabaseName) {
    std::unique_ptr<TkvcSQLConnection> connection = CreateConnection();
    connection->SetResource(vDatabaseName);
    connection->Connect();
    std::unique_ptr<TDatabaseInfoList> list = Check(*connection);
    // Of the three overloads only this one runs the "Check" items. Their findings go into the list
    // of problems and leave the state untouched, so AutoDB still accepts such a database.
    if (list->State().Empty()) RunChecks(*connection, *list);
    return list;
}

// A "Check" item is a select whose rows each name, in their first column, one
// fault of the stored rows that the schema cannot refuse: rows kept from
// before a unique index, which the index item then leaves out. Only a current
// database is checked, so every table a check reads is the project's. Each
// check runs in a transaction of its own on this private connection, rolled
// back, so that one that fails is reported as a fault of its own and the
// others still run.
void TprmCustomScriptor::RunChecks(TkvcSQLConnection& vConnection, TDatabaseInfoList& vList) {
    const std::unique_ptr<TprmSQLList> checks = FRoot->EnumClassing("Check");
    for (TprmSQLItem* item : *checks) {
        const std::string script = rtl::Trim(prmSQLItems::ScriptText(*item));
        if (script.empty()) continue;
        std::unique_ptr<TkvcSQLTransaction> transaction = CreateTransaction(vConnection);
        transaction->Start();
        try {
            std::unique_ptr<TkvcSQLCommand> command = CreateCommand(*transaction, ctNormal);
            command->SetSQLText(script);
            // Each row adds one problem; a check that finds nothing returns no rows.
            for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
                vList.FProblems.push_back(kvFields::ReadAsString(command->Fields()->Items(0)));
        } catch (const Exception& E) {
            vList.FProblems.push_back("Cannot run the check \"" + item->Name() + "\": " + E.Message());
        }
        // Reached after a caught failure as well; the command is gone by then, as it was local to
        // the try block.
        transaction->Rollback();
    }
    for (const std::string& problem : vList.FProblems)
        DoMessage(problem);
}

bool TprmCustomScriptor::AutoDB(const std::string& vDatabaseName, bool vAutoCreate) {
    // Without vAutoCreate the existence of the database is not tested, and a missing one shows up
    // as a failure to connect in Check.
    if (vAutoCreate) {
        std::unique_ptr<TkvcSQLConnection> connection = CreateConnection();
        connection->SetResource(vDatabaseName);
        // A failed create is the answer, never hidden behind a success.
        if (!connection->IsDatabaseExists(vDatabaseName)) return CreateDB(vDatabaseName);
    }
    // Check closes its private connection before it returns, so the scriptor holds no session open
    // when a rebuild renames the database.
    std::unique_ptr<TDatabaseInfoList> list = Check(vDatabaseName);
    // Tested before the rebuild: a database with items unknown to the project is refused, even if
    // it is marked for a rebuild too.
    if (list->State().Contains(dsInvalid)) {
        prmClasses::LogWriteln(rtl::Format("AutoDB [%s] Invalid", {vDatabaseName}));
        return false;
    }
    // Equal to this one state and no other, so a rebuild starts on nothing but an outdated
    // database.
    if (list->State() == TDatabaseInfoStates{dsNeedRebuild}) {
        prmClasses::LogBeginTick();
        const bool rebuilt = RebuildDB(vDatabaseName);
        prmClasses::LogEndTick("Rebuilding Database >>> %s", {vDatabaseName});
        if (!rebuilt) prmClasses::LogWriteln(rtl::Format("AutoRebuild [%s] Fail", {vDatabaseName}));
        return rebuilt;
    }
    return true;
}

// --- messages ---------------------------------------------------------------------------------

void TprmCustomScriptor::DoMessage(const std::string& vText, bool vNewLine) {
    if (vNewLine)
        prmClasses::LogWriteln(vText);
    else
        prmClasses::LogWrite(vText);
    // The handler gets the text after it has been logged and is not told whether a line ended.
    if (OnMessage) OnMessage(this, vText);
}

void TprmCustomScriptor::DoProgress(Integer vPercent) {
    // Moves the gauge first and then calls the handler, if one is set; the same holds for the
    // sub-progress below.
    prmClasses::Gauge()->SetPosition(vPercent);
    if (OnProgress) OnProgress(this, vPercent);
}

void TprmCustomScriptor::DoSubProgress(Integer vPercent) {
    prmClasses::Gauge()->SetSubPosition(vPercent);
    if (OnSubProgress) OnSubProgress(this, vPercent);
}
