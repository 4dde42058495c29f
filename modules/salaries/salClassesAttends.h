#pragma once

// The punches a clock reports and their posting into "AttcItems": part of
// the unit salClasses; include "modules/salaries/salClasses.h".

#include "modules/salaries/rsiAPI.h"
#include "modules/salaries/salElements.h"

#include "modules/attendance/vqtdClasses.h"

#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <vector>

class TkvcSQLTransaction;
class TAttendItems;
class TZKClient;

// One punch as a clock reported it.
class TAttendItem {
public:
    TAttendItem(Integer vClock, TDateTime vDate, Integer vMode, std::string vCode, std::string vData, Integer vElement)
        : FClock(vClock), FDate(vDate), FCode(std::move(vCode)), FMode(vMode), FData(std::move(vData)),
          FElement(vElement) {}
    // A new punch appended to vItems, which owns it.
    static TAttendItem& Create(TAttendItems& vItems, Integer vClock, TDateTime vDate, Integer vMode,
                               const std::string& vCode, const std::string& vData, Integer vElement);

    Integer Clock() const { return FClock; }
    TDateTime Date() const { return FDate; }
    const std::string& Code() const { return FCode; }
    Integer Mode() const { return FMode; }
    const std::string& Data() const { return FData; }
    Integer Element() const { return FElement; }

private:
    Integer FClock;
    TDateTime FDate;
    std::string FCode;
    Integer FMode;
    std::string FData;
    Integer FElement;
};

// The punches of one collection from one clock (FData, its "AttendClocks" row).
class TAttendItems {
public:
    TAttendItem& Add(std::unique_ptr<TAttendItem> vItem);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TAttendItem& Items(Integer vIndex) const { return *FItems.at(static_cast<size_t>(vIndex)); }
    TAttendClocksRec FData;

    // Writes every punch that names its employee, or whose code is an
    // account's badge (the lower id of two sharing one), as a row of
    // "AttcItems" on the caller's transaction, not by hand; a punch that
    // resolves to nobody is logged as "missing element [code - -1]" and
    // skipped, and one already posted (the same clock, employee and time) is
    // skipped, so that a clock read twice posts each punch once. A failing
    // insert logs its command and "Error [code]" and passes on. The number of
    // rows written.
    Integer Post(TkvcSQLTransaction& vTransaction) const;

private:
    std::vector<std::unique_ptr<TAttendItem>> FItems;
};

// --- attendance clocks ---------------------------------------------------------------------------

// A clock driver: one shared instance per driver class, registered by its
// identifier, the class name less its first letter (the clock's "AttcGuid").
// The base reads nothing and writes nothing: each Do... leaves its result false.
class TAttendClockDevice {
public:
    virtual ~TAttendClockDevice() = default;
    virtual std::string ClassName() const = 0;
    std::string Guid() const { return ClassName().substr(1); }
    // The identifier in the current language.
    virtual std::string Title() const;

    // The clock's punches, or nullptr with the log line "Fail Fetch
    // Attends[guid]: clock" ("... [reason]" when the driver raised).
    std::unique_ptr<TAttendItems> FetchAttends(const TAttendClocksRec& vClock) const;
    // Whether the clock's own log was cleared; a driver's failure passes on.
    bool ClearLogData(const TAttendClocksRec& vClock) const;
    // The employees ("viewEmployees": name and badge by id) written to the
    // clock; a driver's failure passes on.
    bool SyncEmployees(TkvcSQLTransaction& vTransaction, const TAttendClocksRec& vClock) const;
    // Whether the driver joins the sending of the employees to every clock.
    bool UseSyncEmployees() const { return DoUseSyncEmployees(); }

protected:
    virtual bool DoUseSyncEmployees() const { return false; }
    // vTransaction: the caller's, for a driver that reads more of the employees.
    virtual void DoSyncEmployees(TkvcSQLTransaction& /*vTransaction*/, const TKeyArray& /*vEmployees*/,
                                 const TAttendClocksRec& /*vClock*/, bool& /*vResult*/) const {}
    virtual void DoLoadAttends(TAttendItems& /*vItems*/, bool& /*vResult*/) const {}
    virtual void DoClearLogData(const TAttendClocksRec& /*vClock*/, bool& /*vResult*/) const {}
};

// A driver of a device that has no peer on this system (a vendor's serial
// library or COM control): it keeps its identifier and refuses every call
// with "unsupported".
class TUnsupportedClockDevice : public TAttendClockDevice {
protected:
    void DoSyncEmployees(TkvcSQLTransaction& vTransaction, const TKeyArray& vEmployees, const TAttendClocksRec& vClock,
                         bool& vResult) const override;
    void DoLoadAttends(TAttendItems& vItems, bool& vResult) const override;
    void DoClearLogData(const TAttendClocksRec& vClock, bool& vResult) const override;
};

// The attendance relay (vqtdClients.h) at the clock's host and port. Its
// punches come with the employee's id and the badge the relay knew; the relay
// keeps them, so its log is never cleared and every collection reads all of
// them (posting skips what it already holds). The employees of
// "viewEmployees" and their fingerprint templates are sent whole.
class TVQEDevice : public TAttendClockDevice {
public:
    std::string ClassName() const override { return "TVQEDevice"; }

protected:
    bool DoUseSyncEmployees() const override { return true; }
    void DoSyncEmployees(TkvcSQLTransaction& vTransaction, const TKeyArray& vEmployees, const TAttendClocksRec& vClock,
                         bool& vResult) const override;
    void DoLoadAttends(TAttendItems& vItems, bool& vResult) const override;
};

// The relay's profile filled from the salaries database: every employee of
// "viewEmployees" by id, and the templates of those employees by employee
// and finger.
class TVQEvqtdData : public TvqtdData {
public:
    std::string ClassName() const override { return "TVQEvqtdData"; }
    static const TPropTable Table;
    void Load(TkvcSQLTransaction& vTransaction);
};

// A fingerprint terminal over its own TCP protocol (TZKClient) at the clock's
// host and port (4370 when none), with the clock's key. A log that could not
// be read fails the collection, so that a clock whose log is cleared after
// its collection never loses what it was not read of it; clearing sends the
// terminal's clear-log command. Employees with a badge that is a number
// other than 0 are written as users of that number.
class TZKNativeDevice : public TAttendClockDevice {
public:
    std::string ClassName() const override { return "TZKNativeDevice"; }

protected:
    bool DoUseSyncEmployees() const override { return true; }
    void DoSyncEmployees(TkvcSQLTransaction& vTransaction, const TKeyArray& vEmployees, const TAttendClocksRec& vClock,
                         bool& vResult) const override;
    void DoLoadAttends(TAttendItems& vItems, bool& vResult) const override;
    void DoClearLogData(const TAttendClocksRec& vClock, bool& vResult) const override;
    // The terminal's client, connected; nullptr when it cannot connect.
    virtual std::unique_ptr<TZKClient> Connect(const TAttendClocksRec& vClock) const;
};

// A hand reader on a serial line, through its vendor's library: no peer here,
// so fetching refuses with "unsupported". AddItem is what a fetch makes of
// each element the reader hands out.
class THandPunchDevice : public TUnsupportedClockDevice {
public:
    std::string ClassName() const override { return "THandPunchDevice"; }
    // A punch of the element: its time, mode 0, its text (rsiAPI::DataText)
    // and, as its code, the user id's digits, which posting matches with an
    // employee's badge.
    static TAttendItem& AddItem(TAttendItems& vItems, const rsiAPI::TRsiDataLogElement& vElement);
};
// Terminals through their vendor's COM control: no peer here either. AddItem
// is what a collection makes of each log record the control reads (its
// minute, seconds 0; the enrolment number as the code).
class TZKDevice : public TUnsupportedClockDevice {
public:
    std::string ClassName() const override { return "TZKDevice"; }
    static TAttendItem& AddItem(TAttendItems& vItems, Integer vEnrollNumber, Integer vMode, Word vYear, Word vMonth,
                                Word vDay, Word vHour, Word vMinute);
};
// The same for terminals with text user ids: an id that is no number is user 0.
class TZKSSRDevice : public TZKDevice {
public:
    std::string ClassName() const override { return "TZKSSRDevice"; }
    static Integer EnrollNumber(const std::string& vUserID);
};

namespace salClasses {

// The registered drivers, in order of registration.
const std::vector<std::shared_ptr<const TAttendClockDevice>>& AttendClockDevices();
void RegisterAttendClockDevices(std::initializer_list<std::shared_ptr<const TAttendClockDevice>> vDevices);
// The first driver whose identifier is vGuid exactly (case counts); nullptr when none.
const TAttendClockDevice* FindAttendClockDevice(const std::string& vGuid);

// A clock's connection settings: a host means a network clock; the port as a
// number (0 when none); the serial port from the fourth character on ("COM12"
// gives 12, "12" gives 0); the baud rate (9600 when none); the key (0 when none).
bool IsNetwork(const TAttendClocksRec& vClock);
Integer IPPort(const TAttendClocksRec& vClock);
Integer ComPort(const TAttendClocksRec& vClock);
Integer BaudRate(const TAttendClocksRec& vClock);
Integer IntKey(const TAttendClocksRec& vClock);

} // namespace salClasses

// One configured clock with its driver, looked up by its guid on first use.
class TAttendClockItem {
public:
    explicit TAttendClockItem(TAttendClocksRec vData) : FData(std::move(vData)) {}
    const TAttendClocksRec& Data() const { return FData; }
    Integer ID() const { return FData.ID; }
    const std::string& Name() const { return FData.Name; }
    const std::string& Guid() const { return FData.Guid; }
    bool Suspend() const { return FData.Suspend; }
    bool AutoClearLog() const { return FData.AutoClearLog; }
    // nullptr for a guid no driver has.
    const TAttendClockDevice* Device() const;

    // nullptr or false, without asking the driver, for a suspended clock or one without a driver.
    std::unique_ptr<TAttendItems> FetchAttends() const;
    bool ClearLogData() const;
    bool SyncEmployees(TkvcSQLTransaction& vTransaction) const;
    bool UseSyncEmployees() const;
    // Fetches the clock's punches and posts them in a transaction of their
    // own, committed before it answers; false when none came.
    bool LoadAttcData(TkvcSQLTransaction& vTransaction) const;

private:
    TAttendClocksRec FData;
    mutable const TAttendClockDevice* FDevice = nullptr;
};

// The clocks of "AttendClocks" by id and the two runs over them.
class TAttendClockItems {
public:
    explicit TAttendClockItems(TkvcSQLTransaction& vTransaction) { Reload(vTransaction); }
    void Reload(TkvcSQLTransaction& vTransaction);
    TAttendClockItem& RegisterItem(const TAttendClocksRec& vClock);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TAttendClockItem& Items(Integer vIndex) const { return *FItems.at(static_cast<size_t>(vIndex)); }

    // Collects and posts the punches of every clock not suspended, clearing
    // the log of a clock that asks it only after its punches were committed
    // (never inside a transaction the caller holds open: that clock's clear
    // shows "Fail");
    // each clock's name and "  .......> OK" or "  .......> Fail" in the status.
    void LoadAttcData(TkvcSQLTransaction& vTransaction) const;
    // Sends the employees to every clock not suspended whose driver joins
    // the run, "Sync [name] ---> OK" or "---> Fail" in the log.
    void SyncEmployees(TkvcSQLTransaction& vTransaction) const;

private:
    std::vector<std::unique_ptr<TAttendClockItem>> FItems;
};
