// The attendance relay: its database manager, server and commands.

#include "modules/attendance/vqtdServer.h"

#include "modules/attendance/vqtdClients.h"

#include "framework/database/SQLiteScriptor.h"
#include "framework/database/prmDBProcessed.h"
#include "framework/database/prmSQLite.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesBuffer.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/params/pmpUtils.h"

#include "base/commons/kvFields.h"

#include "platform/os/osXdg.h"
#include "platform/rtl/rtlStreams.h"

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Runs the relay: captures from the reader and commands from the network both end in a
// TvqtdDBManager, which works on one SQLite file. A capture goes through TvqeAttendance::OnCheck
// to Check, which stores a punch on a match. A request goes through TDBCommand::Execute to a
// command that calls Sync, ReadAttc or ReadLastAttc and sets "OK" on success. Each of these
// operations holds the manager's lock and an open connection through a TSpan. Folders must be set
// before the process-wide manager is first used, and secret and certificate before the relay
// starts.
std::mutex gSettingsLock;
std::string gDataFolder;
std::string gSchemaFolder;

// Only the owner reads or writes the relay's files.
void OwnerOnly(const std::string& vPath, fs::perms vPerms) {
    std::error_code error;
    // The error_code overloads keep a failure here from raising. The replace option sets exactly
    // the given bits, so group and other access is removed.
    if (fs::exists(vPath, error)) fs::permissions(vPath, vPerms, fs::perm_options::replace, error);
}

// Logs a failing statement with its parameters, and passes the failure on.
void ExecuteLogged(TkvcSQLCommand& vCommand) {
    try {
        (void)vCommand.Execute(false);
    } catch (...) {
        // The bare throw below passes on the original exception with its type, so Sync can still
        // roll back and log the reason.
        prmDB::LogQuery(vCommand);
        throw;
    }
}

} // namespace

// --- the manager -------------------------------------------------------------------------------

class TvqtdDBManager::TSpan {
public:
    // The lock is taken before the body connects. If Connect raises, the lock is released and no
    // Disconnect runs, since the span was never complete. The mutex is not recursive, so an
    // operation must not call another one that opens a span.
    explicit TSpan(TvqtdDBManager& vOwner) : FOwner(vOwner), FLock(vOwner.FLock) { FOwner.FConnection->Connect(); }
    // Disconnects while the lock is still held, because members are destroyed after this body.
    // Commands declared after the span in an operation are freed before it, and so before the
    // connection closes. A failure is swallowed since a destructor must not raise.
    ~TSpan() {
        try {
            FOwner.FConnection->Disconnect();
        } catch (const std::exception&) {
        }
    }
    TSpan(const TSpan&) = delete;
    TSpan& operator=(const TSpan&) = delete;

private:
    TvqtdDBManager& FOwner;
    std::lock_guard<std::mutex> FLock;
};

TvqtdDBManager::TvqtdDBManager(std::string vDataFolder, std::string vSchemaFolder)
    : FDataFolder(std::move(vDataFolder)), FSchemaFolder(std::move(vSchemaFolder)) {
    // The file is checked, built or rebuilt before this manager's own connection is made. The
    // connection is created even when that failed; the operations test Active() before they use
    // it.
    FDBOK = PrepareDB();
    FConnection = rtl::New<TprmSQLiteConnection>();
    FConnection->SetCorrectDateTime(false);
    FConnection->SetAutoCreate(false);
    FConnection->SetResource(DBName());
    FTransaction = FConnection->CreateTransaction();
}

TvqtdDBManager::~TvqtdDBManager() {
    // The transaction was made by the connection, so it is freed first.
    FTransaction.reset();
    FConnection.reset();
}

std::string TvqtdDBManager::DBName() const {
    std::error_code error;
    // Permissions are set only on a folder made here; one that already exists keeps its own. The
    // check runs on each call, so a folder removed meanwhile is made again.
    if (!fs::is_directory(FDataFolder, error)) {
        fs::create_directories(FDataFolder, error);
        OwnerOnly(FDataFolder, fs::perms::owner_all);
    }
    return (fs::path(FDataFolder) / "vqtd.db3").string();
}

bool TvqtdDBManager::Active() const {
    std::error_code error;
    // The file is looked up each time, so a database deleted while the relay runs turns the
    // manager inactive instead of failing in a statement.
    return FDBOK && fs::is_regular_file(DBName(), error);
}

// Leaves a database that matches the schema alone, rebuilds one whose only state is dsNeedRebuild,
// and creates a missing one. Any other state, or an exception, gives false and so an inactive
// manager.
bool TvqtdDBManager::PrepareDB() {
    pmpUtils::LogAppMsg("InitDB");
    bool prepared = false;
    try {
        std::unique_ptr<TSQLiteScriptor> scriptor = rtl::New<TSQLiteScriptor>();
        scriptor->EnumFiles(FSchemaFolder);
        // Without schema files there is nothing to compare with or build from, so this returns
        // before touching the data folder.
        if (scriptor->Count() == 0) return false;
        const std::string path = DBName();
        std::error_code error;
        if (fs::is_regular_file(path, error)) {
            const TDatabaseInfoStates state = scriptor->Check(path)->State();
            if (state.Empty()) {
                prepared = true;
            } else if (state == TDatabaseInfoStates{dsNeedRebuild}) {
                pmpUtils::LogAppMsg(" Rebuild ...  ");
                prepared = scriptor->RebuildDB(path);
            }
        } else {
            prepared = scriptor->CreateDB(path);
        }
        // Applied whether or not the preparation succeeded, so a file left by a failed attempt is
        // restricted as well.
        OwnerOnly(path, fs::perms::owner_read | fs::perms::owner_write);
    } catch (const std::exception& error) {
        pmpUtils::LogAppMsg(" ..... Error: %s", {std::string(error.what())});
        prepared = false;
    }
    if (prepared) pmpUtils::LogAppMsg("   ....... OK");
    return prepared;
}

// Walks the templates until the reader verifies one. With rows (7, 1), (7, 2) and (9, 1) and a
// capture that verifies against the second, the punch is stored for employee 7, finger 2, and the
// third row is not compared.
bool TvqtdDBManager::Check(TCustomFingerPrintDevice& vDevice, const std::string& vData, Integer /*vQuality*/) {
    if (!Active()) return false;
    bool matched = false;
    pdcClasses::pdcLogBeginTick();
    {
        const TSpan span(*this);
        std::unique_ptr<TkvcSQLCommand> fingers =
            FTransaction->CreateCommand("select EmfElement, EmfFinger, EmfFMD from ElmFingers");
        for (bool more = fingers->Execute(true) && !fingers->Done(); more && !matched; more = fingers->Next()) {
            if (!vDevice.Verify(kvFields::ReadAsString(fingers->Fields()->Items(2)), vData)) continue;
            // Both numbers are copied now because the row goes away with the cursor two lines
            // below.
            const Integer element = kvFields::ReadAsInteger(fingers->Fields()->Items(0));
            const Integer finger = kvFields::ReadAsInteger(fingers->Fields()->Items(1));
            // Ends the read before the insert on the same connection. The pointer is null from
            // here on, so the loop must be left by break: its step would call Next on it.
            fingers.reset();
            std::unique_ptr<TkvcSQLCommand> insert = FTransaction->CreateCommand(
                "insert into AttcItems(AtctmDate, AtctmElement, AtctmFinger) values(?AtctmDate, ?AtctmElement, "
                "?AtctmFinger)");
            kvFields::WriteAsDateTime(insert->Param("AtctmDate"), rtl::Now());
            kvFields::WriteAsInteger(insert->Param("AtctmElement"), element);
            kvFields::WriteAsInteger(insert->Param("AtctmFinger"), finger);
            ExecuteLogged(*insert);
            matched = true;
            break;
        }
    }
    if (OnChecked) OnChecked(matched, vDevice);
    pdcClasses::pdcLogEndTick("Execute Command [%s]", {std::string("CHECK")});
    return matched;
}

// Marks everyone inactive, then writes each employee sent as active. With 1, 2 and 3 stored and 2
// and 4 sent, 2 is updated, 4 is inserted, and 1 and 3 stay as inactive rows, so their punches
// still find a name and badge.
bool TvqtdDBManager::Sync(const TvqtdData& vData) {
    if (!Active()) return false;
    const TSpan span(*this);
    FTransaction->Start();
    try {
        FTransaction->Execute("update Elements set ElmIsActive = 0");
        // The known numbers decide between update and insert below. The inner block closes this
        // query before the writes begin.
        std::set<Integer> stored;
        {
            std::unique_ptr<TkvcSQLCommand> ids =
                FTransaction->CreateCommand("select ElmID from Elements order by ElmID");
            for (bool more = ids->Execute(true) && !ids->Done(); more; more = ids->Next())
                stored.insert(kvFields::ReadAsInteger(ids->Fields()->Items(0)));
        }
        std::unique_ptr<TkvcSQLCommand> insert = FTransaction->CreateCommand(
            "insert into Elements(ElmID, ElmCode, ElmName, ElmBarcode, ElmIsActive) values(?ElmID, ?ElmCode, "
            "?ElmName, ?ElmBarcode, ?ElmIsActive)");
        std::unique_ptr<TkvcSQLCommand> update = FTransaction->CreateCommand(
            "update \"Elements\" set \"ElmCode\" = ?ElmCode, \"ElmName\" = ?ElmName, \"ElmBarcode\" = ?ElmBarcode, "
            "\"ElmIsActive\" = ?ElmIsActive where \"ElmID\" = ?ElmID");
        for (Integer i = 0; i < vData.Elements().Count(); ++i) {
            const TvqtdElement* element = vData.Elements().Items(i);
            // Both statements use the same five parameter names, so the lines below fill either
            // one.
            TkvcSQLCommand& command = stored.contains(element->ID()) ? *update : *insert;
            kvFields::WriteAsInteger(command.Param("ElmID"), element->ID());
            kvFields::WriteAsString(command.Param("ElmCode"), element->Code());
            kvFields::WriteAsString(command.Param("ElmName"), element->Name());
            kvFields::WriteAsString(command.Param("ElmBarcode"), element->Barcode());
            kvFields::WriteAsInteger(command.Param("ElmIsActive"), 1);
            ExecuteLogged(command);
        }
        // Templates are only added or replaced; a finger missing from vData keeps its stored
        // template.
        std::unique_ptr<TkvcSQLCommand> finger = FTransaction->CreateCommand(
            "insert or replace into ElmFingers(EmfElement, EmfFinger, EmfFMD) values(?EmfElement, ?EmfFinger, "
            "?EmfFMD)");
        for (Integer i = 0; i < vData.Fingers().Count(); ++i) {
            const TvqtdFinger* item = vData.Fingers().Items(i);
            kvFields::WriteAsInteger(finger->Param("EmfElement"), item->Element());
            kvFields::WriteAsInteger(finger->Param("EmfFinger"), item->Finger());
            kvFields::WriteAsString(finger->Param("EmfFMD"), item->FMD());
            ExecuteLogged(*finger);
        }
        FTransaction->Commit();
    } catch (const std::exception& error) {
        // The commands were declared inside the try block and are already freed here. The Active
        // test avoids rolling back a transaction that has already ended.
        if (FTransaction->Active()) FTransaction->Rollback();
        prmClasses::LogWriteln(std::string(error.what()));
        pmpUtils::LogAppMsg(error.what());
        return false;
    }
    pmpUtils::LogAppMsg("Sync Request ..... OK");
    return true;
}

// An inactive manager gives an empty profile rather than null, so the command can compress the
// result without a check.
std::unique_ptr<TvqtdData> TvqtdDBManager::ReadAttc() {
    auto data = rtl::New<TvqtdData>();
    if (!Active()) return data;
    const TSpan span(*this);
    // The left join keeps punches whose employee has no row in Elements; an inner join would drop
    // them from the list.
    std::unique_ptr<TkvcSQLCommand> punches = FTransaction->CreateCommand(
        "select AtctmID, AtctmElement, AtctmFinger, AtctmDate, ElmBarcode from AttcItems left join Elements on ElmID "
        "= AtctmElement order by AtctmID");
    for (bool more = punches->Execute(true) && !punches->Done(); more; more = punches->Next()) {
        const auto& fields = *punches->Fields();
        data->AttcItems().RegisterItem(
            kvFields::ReadAsInteger(fields.Items(0)), kvFields::ReadAsInteger(fields.Items(1)),
            kvFields::ReadAsInteger(fields.Items(2)), kvFields::ReadAsDateTime(fields.Items(3)),
            kvFields::ReadAsString(fields.Items(4)));
    }
    pmpUtils::LogAppMsg("ReadAttc ..... OK");
    return data;
}

TvqtdLastData TvqtdDBManager::ReadLastAttc() {
    TvqtdLastData last;
    if (!Active()) return last;
    const TSpan span(*this);
    // Newest means the highest number, not the latest time, so setting the clock back does not
    // change which punch is returned.
    std::unique_ptr<TkvcSQLCommand> punch = FTransaction->CreateCommand(
        "select AtctmID, AtctmElement, AtctmFinger, AtctmDate, ElmName, ElmBarcode from AttcItems left join Elements "
        "on ElmID = AtctmElement order by AtctmID desc limit 1");
    if (punch->Execute(true) && !punch->Done()) {
        const auto& fields = *punch->Fields();
        last.ID = kvFields::ReadAsInteger(fields.Items(0));
        last.Element = kvFields::ReadAsInteger(fields.Items(1));
        last.Finger = kvFields::ReadAsInteger(fields.Items(2));
        last.Date = kvFields::ReadAsDateTime(fields.Items(3));
        last.Name = kvFields::ReadAsString(fields.Items(4));
        last.Barcode = kvFields::ReadAsString(fields.Items(5));
    }
    return last;
}

namespace vqtdServer {

void SetDataFolder(const std::string& vFolder) {
    std::lock_guard lock(gSettingsLock);
    gDataFolder = vFolder;
}

std::string DataFolder() {
    std::lock_guard lock(gSettingsLock);
    // The default is worked out on each call while no folder is set; setting an empty folder
    // brings it back.
    return gDataFolder.empty() ? osXdg::DataHome() + "/vqeData" : gDataFolder;
}

void SetSchemaFolder(const std::string& vFolder) {
    std::lock_guard lock(gSettingsLock);
    gSchemaFolder = vFolder;
}

std::string SchemaFolder() {
    std::lock_guard lock(gSettingsLock);
    // No separator is added, so this relies on AppPath() ending with one.
    return gSchemaFolder.empty() ? prmEngines::Core()->AppPath() + "resource/relay" : gSchemaFolder;
}

} // namespace vqtdServer

TvqtdDBManager& vqtdDBManager() {
    // The folders are read once, when this static is initialised; later SetDataFolder or
    // SetSchemaFolder calls do not move the manager. C++ makes that initialisation thread-safe.
    static TvqtdDBManager manager(vqtdServer::DataFolder(), vqtdServer::SchemaFolder());
    return manager;
}

void PopServiceBox(const std::string& vCaption, const std::string& vText) {
    pmpUtils::LogAppMsg("%s: %s", {vCaption, vText});
}

// --- the server --------------------------------------------------------------------------------

TvqeAttendance::TvqeAttendance() = default;

TvqeAttendance::~TvqeAttendance() {
    // No capture reaches a relay being freed.
    if (FDevice) FDevice->OnCheck = nullptr;
}

void TvqeAttendance::Created() {
    TpdcDataCommandServer::Created();
    // The same constant the client calls use for an empty port. The command names below likewise
    // equal the names the client calls give their writers, so both sides must change together.
    SetPort(vqtdClients::DefaultPort);
    RegisterCommand<TDBSyncCommand>("Sync");
    RegisterCommand<TDBReadAttcCommand>("ReadAttc");
    RegisterCommand<TDBReadLastAttcCommand>("ReadLastAttc");
}

// Takes ownership and frees the reader held before; null leaves the relay without one. The
// handlers capture this relay, and OnImage and OnInfo are looked up at each event, so they may be
// assigned after the reader.
void TvqeAttendance::SetDevice(std::unique_ptr<TCustomFingerPrintDevice> vDevice) {
    FDevice = std::move(vDevice);
    if (!FDevice) return;
    FDevice->OnImage = [this](TObject* Sender, TPicture* vImage, Integer vQuality) {
        if (OnImage) OnImage(Sender, vImage, vQuality);
    };
    FDevice->OnInfo = [this](TObject* Sender, const std::string& vInfo) {
        if (OnInfo) OnInfo(Sender, vInfo);
    };
    FDevice->OnCheck = [this](TObject* Sender, const std::string& vData, Integer vQuality, bool& vAccept) {
        OnCheck(Sender, vData, vQuality, vAccept);
    };
}

TvqtdDBManager& TvqeAttendance::DBManager() const {
    // A manager set from outside is not owned and must outlive its use here. Without one, the
    // first call may create the process-wide manager and prepare its database.
    return FDBManager != nullptr ? *FDBManager : vqtdDBManager();
}

void TvqeAttendance::OnCheck(TObject*, const std::string& vData, Integer vQuality, bool& vAccept) {
    // Without a reader the answer is false, and the manager is not touched.
    vAccept = FDevice != nullptr && DBManager().Check(*FDevice, vData, vQuality);
}

std::unique_ptr<TkvListener> TvqeAttendance::DoCreateListener() {
    return rtl::New<TvqCommandListener>();
}

void TvqeAttendance::SetCertificate(const std::string& vCertificateFile, const std::string& vPrivateKeyFile) {
    CertificateFile = vCertificateFile;
    PrivateKeyFile = vPrivateKeyFile;
    // The certificate name alone switches TLS: an empty one turns it off even when a key is given.
    // The files themselves are checked in DoStarting.
    SetIsSecure(!vCertificateFile.empty());
}

namespace {

// Raises after logging and never returns, so each check in DoStarting can rely on the ones before
// it.
[[noreturn]] void RefuseStart(const std::string& vReason) {
    const std::string reason = "Cannot start the attendance relay: " + vReason;
    pmpUtils::LogAppMsg(reason);
    throw Exception(reason);
}

} // namespace

void TvqeAttendance::DoStarting() {
    // Without a secret every request would be served to whoever reaches the port.
    if (Password().empty()) RefuseStart("no shared secret is set");
    if (!IsSecure()) {
        // The secret and the employees' templates would cross the network in the clear.
        if (!FAllowPlainOnLoopback) RefuseStart("no certificate is set and serving in the clear is not allowed");
        if (!vqtdClients::IsLoopback(Bind()))
            RefuseStart("it serves in the clear only on a loopback address, not on " + Bind());
    } else {
        // The base would stay stopped with a log line only.
        for (const std::string& file : {CertificateFile, PrivateKeyFile})
            if (file.empty() || !std::filesystem::is_regular_file(file))
                RefuseStart("the certificate or key file \"" + file + "\" is missing");
    }
    // Reached only when all checks have passed, so a refused start does not get into the base's
    // own starting step.
    TpdcDataCommandServer::DoStarting();
}

void TvqeAttendance::DoStart() {
    TpdcDataCommandServer::DoStart();
    // The reader is connected after the server has started. Its result is dropped, so a false from
    // Connect does not stop the relay from serving commands.
    if (FDevice) (void)FDevice->Connect();
}

// --- the commands ------------------------------------------------------------------------------

TvqtdDBManager& TDBCommand::DBManager() const {
    // Finds the relay this request arrived at, so that a manager given to it through SetDBManager
    // is used. Without a connection or listener, or with a server of another class, the
    // process-wide manager serves.
    TpdcDataCommandListener* listener = Connection() != nullptr ? Connection()->Listener() : nullptr;
    auto* relay = listener != nullptr ? dynamic_cast<TvqeAttendance*>(listener->Server()) : nullptr;
    return relay != nullptr ? relay->DBManager() : vqtdDBManager();
}

void TDBCommand::Execute(TStreamData& Answer) {
    pdcClasses::pdcLogBeginTick();
    try {
        DoExecuteCommand(Answer);
    } catch (const std::exception& error) {
        pmpUtils::LogAppMsg("Error Execute Command[%s]: %s", {ClassName(), std::string(error.what())});
        // Clears the name so that an "OK" set before the failure is not sent. The exception stops
        // here and the closing log line still runs.
        Answer.SetName("");
    }
    pdcClasses::pdcLogEndTick("Execute Command [%s]", {Request() != nullptr ? Request()->Name() : ClassName()});
}

void TDBSyncCommand::DoExecuteCommand(TStreamData& Answer) {
    auto data = rtl::New<TvqtdData>();
    const TprmBuffer& buffer = Request()->Buffer();
    // Decoding raises on a bad payload before Sync is reached, so the database is not touched.
    vqtdClasses::DecodeSyncData(buffer.Memory(), buffer.Count(), *data);
    // Sync reports a failed statement as false after logging it; the answer is then left without
    // "OK", and the client's vqtdSyncData returns false.
    if (DBManager().Sync(*data)) Answer.SetName("OK");
}

void TDBReadAttcCommand::DoExecuteCommand(TStreamData& Answer) {
    std::unique_ptr<TvqtdData> data = DBManager().ReadAttc();
    Answer.RegisterHeader("System", "BufferCompressed", true);
    // The whole profile is packed before "OK" is set, so a failure while compressing cannot look
    // like success.
    vqtdClasses::CompressData(*data, Answer.Buffer());
    Answer.SetName("OK");
}

void TDBReadLastAttcCommand::DoExecuteCommand(TStreamData& Answer) {
    // With no punch stored, the record's initial values go out under "OK", so the client ends up
    // with a cleared record.
    const TvqtdLastData last = DBManager().ReadLastAttc();
    Answer.SetName("OK");
    // The group and header names must match those vqtdReadLast asks for.
    const std::string group = vqtdClients::LastGroup;
    Answer.RegisterHeader(group, "ID", last.ID);
    Answer.RegisterHeader(group, "Element", last.Element);
    Answer.RegisterHeader(group, "Finger", last.Finger);
    Answer.RegisterHeader(group, "Date", last.Date);
    Answer.RegisterHeader(group, "Name", last.Name);
    Answer.RegisterHeader(group, "Barcode", last.Barcode);
}
