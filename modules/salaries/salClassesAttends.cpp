// Part of the unit salClasses: the punches a clock reports and their posting.

#include "modules/salaries/salClasses.h"

#include "core/users/vqClasses.h"

#include "framework/database/prmDBProcessed.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include <charconv>
#include <exception>
#include <unordered_map>

// Reads punches from attendance clocks and posts them as rows of AttcItems.
// TAttendClockItems::Reload loads the clock records, and each clock item finds its driver by Guid
// in a registry shared by the process. The driver fills a list of punches; Post resolves each to
// an employee and inserts those not yet stored, inside the transaction that LoadAttcData starts.
// In a run over all clocks, a clock's log is cleared only after its punches are committed.
TAttendItem& TAttendItem::Create(TAttendItems& vItems, Integer vClock, TDateTime vDate, Integer vMode,
                                 const std::string& vCode, const std::string& vData, Integer vElement) {
    return vItems.Add(std::make_unique<TAttendItem>(vClock, vDate, vMode, vCode, vData, vElement));
}

// Takes ownership; vItem must not be null, since it is dereferenced at once. The returned
// reference stays valid while the list grows, as growth moves the pointers and not the items.
TAttendItem& TAttendItems::Add(std::unique_ptr<TAttendItem> vItem) {
    FItems.push_back(std::move(vItem));
    return *FItems.back();
}

namespace {

// Badge to account, the lower id kept where two accounts share one.
std::unordered_map<std::string, Integer> BadgeMap(TkvcSQLTransaction& vTransaction) {
    std::unordered_map<std::string, Integer> badges;
    // emplace leaves a key that is already there, so the ascending order makes the lower id win.
    // Empty barcodes are left out, so a punch without a code matches nobody.
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select \"ElmID\", \"ElmBarcode\" from \"Accounts\" where coalesce(\"ElmBarcode\", '') <> '' order by "
        "\"ElmID\"");
    for (bool more = command->Execute(true) && !command->Done(); more; more = command->Next())
        badges.emplace(kvFields::ReadAsString(command->Fields()->Items(1)),
                       kvFields::ReadAsInteger(command->Fields()->Items(0)));
    return badges;
}

} // namespace

// Returns the number of rows added. Punches already stored or without a known employee are
// skipped, while a failed insert ends the run with an exception, so the caller needs a transaction
// to undo the rows before it.
Integer TAttendItems::Post(TkvcSQLTransaction& vTransaction) const {
    if (FItems.empty()) return 0;
    const std::unordered_map<std::string, Integer> badges = BadgeMap(vTransaction);
    // A clock's punch already posted is left to the unique index of clock,
    // employee and time; a list of no clock is looked for first.
    const bool clocked = FData.ID != 0;
    std::unique_ptr<TkvcSQLCommand> posted;
    if (!clocked)
        posted = vTransaction.CreateCommand("select 1 from \"AttcItems\" where \"AtctmEmployee\" = ?AtctmEmployee and "
                                            "\"AtctmDate\" = ?AtctmDate and \"AtctmClock\" is null limit 1");
    std::string sql = prmSQL::ForInsert("AttcItems", {"AtctmClock", "AtctmDate", "AtctmCode", "AtctmMode",
                                                      "AtctmIsManual", "AtctmData", "AtctmEmployee"})
                          .str();
    if (clocked)
        sql += " on conflict (\"AtctmClock\", \"AtctmEmployee\", \"AtctmDate\") where \"AtctmClock\" is not null do "
               "nothing";
    std::unique_ptr<TkvcSQLCommand> insert = vTransaction.CreateCommand(sql);
    Integer written = 0;
    for (const auto& item : FItems) {
        // An employee set on the punch wins over its badge code; 0 means that the code has to be
        // looked up, and -1 marks an unknown badge.
        Integer employee = item->Element();
        if (employee == 0) {
            const auto badge = badges.find(item->Code());
            employee = badge == badges.end() ? -1 : badge->second;
        }
        if (employee < 1) {
            prmClasses::LogWriteln("missing element [%s - %d]", {item->Code(), employee});
            continue;
        }
        // The lookup also sees rows inserted earlier in this loop, so a punch listed twice is
        // written once.
        if (!clocked) {
            kvFields::WriteAsDateTime(posted->Param("AtctmDate"), item->Date());
            kvFields::WriteAsInteger(posted->Param("AtctmEmployee"), employee);
            if (posted->Execute(true) && !posted->Done()) continue;
        }
        kvFields::WriteAsForeign(insert->Param("AtctmClock"), FData.ID);
        kvFields::WriteAsDateTime(insert->Param("AtctmDate"), item->Date());
        kvFields::WriteAsString(insert->Param("AtctmCode"), item->Code());
        kvFields::WriteAsInteger(insert->Param("AtctmMode"), item->Mode());
        kvFields::WriteAsBoolean(insert->Param("AtctmIsManual"), false);
        kvFields::WriteAsString(insert->Param("AtctmData"), item->Data());
        kvFields::WriteAsForeign(insert->Param("AtctmEmployee"), employee);
        try {
            (void)insert->Execute(false);
        } catch (...) {
            prmDB::LogQuery(*insert);
            prmClasses::LogWriteln("Error [%s]", {item->Code()});
            throw;
        }
        // A conflict changes 0 rows, so 10 punches of which 3 were posted before add 7. Without a
        // clock, duplicates have already been skipped and each insert counts 1.
        written += clocked ? insert->GetRowsChanged() : 1;
    }
    return written;
}

// --- attendance clocks ---------------------------------------------------------------------------

std::string TAttendClockDevice::Title() const {
    return prmLangs::_(Guid());
}

// A null result means failure; a list without punches is a success, provided the driver set
// fetched. The clock's record travels in the list, where the driver finds it and Post takes the
// clock's id.
std::unique_ptr<TAttendItems> TAttendClockDevice::FetchAttends(const TAttendClocksRec& vClock) const {
    auto items = std::make_unique<TAttendItems>();
    items->FData = vClock;
    bool fetched = false;
    try {
        DoLoadAttends(*items, fetched);
    } catch (const std::exception& error) {
        prmClasses::LogWriteln("Fail Fetch Attends[%s]: %s [%s]", {Guid(), vClock.Name, std::string(error.what())});
        return nullptr;
    }
    if (!fetched) {
        prmClasses::LogWriteln("Fail Fetch Attends[%s]: %s", {Guid(), vClock.Name});
        return nullptr;
    }
    return items;
}

// Unlike FetchAttends, this lets a driver's exception through; false means that the driver did not
// report success.
bool TAttendClockDevice::ClearLogData(const TAttendClocksRec& vClock) const {
    bool cleared = false;
    DoClearLogData(vClock, cleared);
    return cleared;
}

bool TAttendClockDevice::SyncEmployees(TkvcSQLTransaction& vTransaction, const TAttendClocksRec& vClock) const {
    TKeyArray employees;
    vqClasses::FillKeyArray(&vTransaction, "viewEmployees", "ElmID", "ElmName", employees, "ElmBarcode");
    bool synced = false;
    DoSyncEmployees(vTransaction, employees, vClock, synced);
    return synced;
}

namespace {

[[noreturn]] void Unsupported(const TAttendClockDevice& vDevice) {
    throw Exception("unsupported: the " + vDevice.Guid() + " clocks are not reached on this system");
}

// A static inside the function is built on first use, so registrars that run while the program
// loads never meet an unbuilt list.
std::vector<std::shared_ptr<const TAttendClockDevice>>& Devices() {
    static std::vector<std::shared_ptr<const TAttendClockDevice>> devices;
    return devices;
}

// The whole text has to be a number: "80" gives 80, while an empty text, "80a", " 80" or a value
// too large gives the default.
Integer NumberOr(std::string_view vText, Integer vDefault) {
    Integer value = 0;
    const auto [end, error] = std::from_chars(vText.data(), vText.data() + vText.size(), value);
    return vText.empty() || error != std::errc() || end != vText.data() + vText.size() ? vDefault : value;
}

// The drivers the library brings, registered when it loads.
struct TClockDevicesRegistrar {
    TClockDevicesRegistrar() {
        salClasses::RegisterAttendClockDevices({std::make_shared<TVQEDevice>(), std::make_shared<THandPunchDevice>(),
                                                std::make_shared<TZKNativeDevice>(), std::make_shared<TZKDevice>(),
                                                std::make_shared<TZKSSRDevice>()});
    }
} clockDevicesRegistrar;

} // namespace

// Throws and so never reports success; TAttendClockDevice::SyncEmployees does not catch it.
void TUnsupportedClockDevice::DoSyncEmployees(TkvcSQLTransaction&, const TKeyArray&, const TAttendClocksRec&,
                                              bool&) const {
    Unsupported(*this);
}

void TUnsupportedClockDevice::DoLoadAttends(TAttendItems&, bool&) const {
    Unsupported(*this);
}

void TUnsupportedClockDevice::DoClearLogData(const TAttendClocksRec&, bool&) const {
    Unsupported(*this);
}

namespace salClasses {

const std::vector<std::shared_ptr<const TAttendClockDevice>>& AttendClockDevices() {
    return Devices();
}

// Appends without looking for duplicates. FindAttendClockDevice returns the first match, so a
// second driver with the same Guid would not be found.
void RegisterAttendClockDevices(std::initializer_list<std::shared_ptr<const TAttendClockDevice>> vDevices) {
    for (const auto& device : vDevices)
        Devices().push_back(device);
}

const TAttendClockDevice* FindAttendClockDevice(const std::string& vGuid) {
    for (const auto& device : Devices())
        if (device->Guid() == vGuid) return device.get();
    return nullptr;
}

bool IsNetwork(const TAttendClocksRec& vClock) {
    return !vClock.Host.empty();
}

Integer IPPort(const TAttendClocksRec& vClock) {
    return NumberOr(vClock.Port, 0);
}

// Skips a prefix of three characters: COM3 gives 3 and COM12 gives 12. A text of three characters
// or fewer gives 0, which also keeps substr within the text.
Integer ComPort(const TAttendClocksRec& vClock) {
    return vClock.Port.size() <= 3 ? 0 : NumberOr(std::string_view(vClock.Port).substr(3), 0);
}

Integer BaudRate(const TAttendClocksRec& vClock) {
    return NumberOr(vClock.Baud, 9600);
}

Integer IntKey(const TAttendClocksRec& vClock) {
    return NumberOr(vClock.Key, 0);
}

} // namespace salClasses

// Looked up on first use and then kept. A driver not found is looked up again on the next call, so
// one registered later is still picked up.
const TAttendClockDevice* TAttendClockItem::Device() const {
    if (FDevice == nullptr) FDevice = salClasses::FindAttendClockDevice(FData.Guid);
    return FDevice;
}

// Null also stands for a suspended clock or one without a driver, so callers cannot tell these
// from a failed read.
std::unique_ptr<TAttendItems> TAttendClockItem::FetchAttends() const {
    if (Suspend() || Device() == nullptr) return nullptr;
    return Device()->FetchAttends(FData);
}

bool TAttendClockItem::ClearLogData() const {
    return !Suspend() && Device() != nullptr && Device()->ClearLogData(FData);
}

bool TAttendClockItem::SyncEmployees(TkvcSQLTransaction& vTransaction) const {
    return !Suspend() && Device() != nullptr && Device()->SyncEmployees(vTransaction, FData);
}

bool TAttendClockItem::UseSyncEmployees() const {
    return !Suspend() && Device() != nullptr && Device()->UseSyncEmployees();
}

// The clock is read before the transaction starts, so a slow device does not hold it open. False
// means that no punches were fetched and none posted; true says nothing about how many were new.
bool TAttendClockItem::LoadAttcData(TkvcSQLTransaction& vTransaction) const {
    const std::unique_ptr<TAttendItems> items = FetchAttends();
    if (items == nullptr) return false;
    vTransaction.Start();
    try {
        (void)items->Post(vTransaction);
        vTransaction.Commit();
    } catch (...) {
        // A failed commit may already have ended the transaction, so its state is checked before
        // rolling back.
        if (vTransaction.Active()) vTransaction.Rollback();
        throw;
    }
    return true;
}

void TAttendClockItems::Reload(TkvcSQLTransaction& vTransaction) {
    // Clearing destroys the items, so references that RegisterItem returned earlier are no longer
    // valid.
    FItems.clear();
    const std::string sql = "select * from \"AttendClocks\" order by \"AttcID\"";
    prmSQL::RecentSQL(sql);
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(sql);
    for (bool more = command->Execute(true) && !command->Done(); more; more = command->Next())
        (void)RegisterItem(TAttendClocksRec::Create(*command));
}

TAttendClockItem& TAttendClockItems::RegisterItem(const TAttendClocksRec& vClock) {
    FItems.push_back(std::make_unique<TAttendClockItem>(vClock));
    return *FItems.back();
}

namespace {

// The status shown while a run lasts, hidden however it ends.
class TStatusShown {
public:
    explicit TStatusShown(const std::string& vText) { prmEngines::ShowStatus(vText); }
    ~TStatusShown() { prmEngines::HideStatus(); }
    // A copy would hide the status a second time, while the run still needs it.
    TStatusShown(const TStatusShown&) = delete;
    TStatusShown& operator=(const TStatusShown&) = delete;
};

} // namespace

// A clock that cannot be read is marked as failed and the next one follows, but an exception from
// posting leaves the loop and the remaining clocks are not read.
void TAttendClockItems::LoadAttcData(TkvcSQLTransaction& vTransaction) const {
    const TStatusShown status("Fetching Data ....");
    for (const auto& item : FItems) {
        if (item->Suspend()) continue;
        prmEngines::AppendStatus("\n" + item->Name());
        // Only a commit of its own puts the punches beyond a later rollback.
        const bool committing = vTransaction.StartCount() == 0;
        if (!item->LoadAttcData(vTransaction)) {
            prmEngines::AppendStatus("  .......> Fail");
            continue;
        }
        prmEngines::AppendStatus("  .......> OK");
        if (!item->AutoClearLog()) continue;
        prmEngines::AppendStatus("\n     Clear Log ....");
        // The && leaves the log untouched when an outer transaction was already open: the punches
        // could still be rolled back, and the clock would hold the only copy. The step then shows
        // Fail.
        prmEngines::AppendStatus(committing && item->ClearLogData() ? "  .......> OK" : "  .......> Fail");
    }
}

void TAttendClockItems::SyncEmployees(TkvcSQLTransaction& vTransaction) const {
    const TStatusShown status("Sync Employees ...");
    for (const auto& item : FItems) {
        if (item->Suspend() || !item->UseSyncEmployees()) continue;
        prmEngines::AppendStatus("\n" + item->Name());
        const bool synced = item->SyncEmployees(vTransaction);
        prmEngines::AppendStatus(synced ? "  ...> OK" : "  ...> Fail");
        // The status is hidden when the run ends, so the outcome is logged as well.
        prmClasses::LogWriteln(synced ? "Sync [%s] ---> OK" : "Sync [%s] ---> Fail", {item->Name()});
    }
}
