#pragma once

// The ERP session: the firm database's connection with its logged-in user.
//
// TvqeSession is the PostgreSQL session of the client. Connecting opens the
// firm database (after the schema check, skipped through the data server),
// finds the user by log-in name, checks the password against the stored
// salted hash (or, given "FPDevice" and "FPFMD", has that fingerprint device
// verify the sample against the named user's enrolled templates) and records the log-in with procLogin; every refusal
// reads the same and leaves the connection closed with no Sessions row. Disconnecting records the log-out with
// procLogout (a failure there is logged, never raised) and closes the connection.
//
// Passwords are kept as "pbkdf2$<iterations>$<salt>$<hash>" (PBKDF2-HMAC-SHA256,
// salt and hash in Base64) in "Users"."UsrPassword"; an empty stored password
// never logs in. Main thread only.

#include "core/session/vqe.h"

#include "framework/dbcontrols/prmSessions.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/sql/prmSQL.h"

#include "core/session/vqeElements.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlVariant.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

// The logged-in user, as viewUsers shows him.
struct TUserItem {
    Integer ID = 0;
    std::string Name;
    std::string ViewName;
    std::string LoginName;
    std::string RealName;
    std::string JobName;
    bool IsAdmin = false;
    bool IsReadOnly = false;
    bool EditLimited = false;
    bool ShowLimited = false;
    bool ReportDepartments = false;
    bool FilterMuniments = false;
    bool LevelLimited = false;
    // A category row groups users and never logs in.
    bool IsCategory = false;
    Integer Category = 0;
    // The element level, and that level's LvlNumber (0 without one).
    Integer Level = 0;
    Integer LevelNumber = 0;
    // The element group of the user's departments: 0 for an administrator
    // or none; DepElements is its EmgItems as integer array text ("" for 0).
    Integer Departments = 0;
    std::string DepElements;
    // The group of the users of a category.
    Integer CatGroups = 0;
    // The Sessions row of this log-in.
    Int64 SessionID = 0;

    Integer GetDepartments() const { return Departments; }
};

// The users list as viewUsers shows it, categories included (flagged), in
// the order of their ids.
class TvqeUsers {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TUserItem& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    // The item of that id; nullptr for an unknown id.
    const TUserItem* Find(Integer vID) const;
    // The name of that id; "" for an unknown id.
    std::string UserName(Integer vID) const;
    // The highest id of the list; 0 when empty.
    Integer MaxID() const { return FMaxID; }
    void Clear();
    void Add(TUserItem vItem);

private:
    std::vector<TUserItem> FItems;
    Integer FMaxID = 0;
};

class TvqeSession;
class TDON_Object;
class TCustomMunimentItem;
class TLevels;

// --- document kinds, toolbars and journals (vqeSessionsKinds.cpp, vqeSessionsJournals.cpp)
class TMuniments;
class TvqToolbars;
class TSeedItem;
class TvqReportSeed;
struct TmapPoint;

// A journal row as viewJurInfo shows it; ID 0 for none.
struct TJurInfo {
    Int64 ID = 0;
    Int64 RefID = 0;
    Integer Element = 0;
    std::string DocName;
    Integer Muniment = 0;
    std::string MunName;
    Integer User = 0;
    std::string UserName;
    Currency Debit;
    Currency Credit;
    double ElmDebit = 0;
    double ElmCredit = 0;

    TJurInfo() = default;
    // The Jur... columns the command's row holds; the others stay empty.
    explicit TJurInfo(TkvcSQLCommand& vCommand);
};

// The rights of one user, read from his Users row. An administrator holds no
// rules and is allowed everything; anybody else is allowed only what a rule
// says gsAllow. Rules are stored in "Users"."UsrRules" (a user without rules
// of his own has his category's, as viewRules shows them) as the JSON form,
// or in older rows as the object text form; saving always writes JSON.
class TvqeGrants : public TGrants {
public:
    explicit TvqeGrants(TvqeSession* vSession, bool AOwnsObjects = true)
        : TGrants(AOwnsObjects), FSession(vSession) {}
    std::string ClassName() const override { return "TvqeGrants"; }

    // The user whose rules these are; 0 for none.
    Integer ID() const { return FID; }
    // Reads the rules of that user (none for an administrator, an unknown
    // user or id 0), firing OnChanged once.
    void SetID(Integer vUser);
    // Writes the JSON form into the user's "UsrRules"; nothing for id 0.
    void Save();
    // The allowed names that are no right inside a seed (hold no full stop),
    // in the order of the rules: the features the user may use.
    std::vector<std::string> LoadSessionFutures() const;

protected:
    bool DoGetIsAdmin() const override { return FIsAdmin; }
    std::unique_ptr<TBaseGrants> NewInstance(bool AOwnsObjects) const override;

private:
    TvqeSession* FSession;
    Integer FID = 0;
    bool FIsAdmin = false;
};

// The per-user options: Registry rows of section "UserOption" whose data is
// the user's id (0: shared by every user), one text value per name. The
// plain accessors are the logged-in user's. A missing option reads as the
// accessor's empty value (0, false, ""); the ...Def forms answer their
// default then, and GetAsIntegerDef also for a text that holds no number.
class TvqeUserOptions {
public:
    static constexpr std::string_view Section = "UserOption";
    explicit TvqeUserOptions(TvqeSession& vSession) : FSession(vSession) {}

    std::string GetAsString(const std::string& vName) const;
    void SetAsString(const std::string& vName, const std::string& vValue);
    // A whole number, else a decimal truncated, else 0.
    Integer GetAsInteger(const std::string& vName) const;
    Integer GetAsIntegerDef(const std::string& vName, Integer vDefault) const;
    void SetAsInteger(const std::string& vName, Integer vValue);
    // True for "-1" or a first "1", "T", "t", "Y", "y"; stored as "True"/"False".
    bool GetAsBoolean(const std::string& vName) const;
    bool GetAsBooleanDef(const std::string& vName, bool vDefault) const;
    void SetAsBoolean(const std::string& vName, bool vValue);

    std::string GetUserAsString(Integer vUser, const std::string& vName) const;
    void SetUserAsString(Integer vUser, const std::string& vName, const std::string& vValue);
    Integer GetUserAsInteger(Integer vUser, const std::string& vName) const;
    void SetUserAsInteger(Integer vUser, const std::string& vName, Integer vValue);
    bool GetUserAsBoolean(Integer vUser, const std::string& vName) const;
    void SetUserAsBoolean(Integer vUser, const std::string& vName, bool vValue);

    // The (name, value) pairs of vUser among vNames, in one query.
    std::vector<std::pair<std::string, std::string>> EnumOptions(Integer vUser,
                                                                 const std::vector<std::string>& vNames) const;

private:
    TvqeSession& FSession;
};

// A Registry row.
struct TvqeRegItem {
    std::string Guid;
    Int64 Data = 0;
    std::string Name;
    std::string Value;
    TDateTime CreateDate;
};

// The Registry rows of one section and data, as EnumItems read them.
class TvqeRegItems {
public:
    explicit TvqeRegItems(TvqeSession& vSession) : FSession(vSession) {}
    // Replaces the list by the rows of (vSection, vData) in the order they
    // were made (none when not connected or for an empty section); their count.
    Integer EnumItems(const std::string& vSection, Int64 vData);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TvqeRegItem& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    // The first item of that name (case counts); nullptr when none.
    const TvqeRegItem* Find(const std::string& vName) const;
    void Clear() { FItems.clear(); }

private:
    TvqeSession& FSession;
    std::vector<TvqeRegItem> FItems;
};

// ============================================================================
// Agents, data rounders (vqeSessionsAgents.cpp) and the notification pump
// (vqeSessionsNotify.cpp)
// ============================================================================

class TvqeAgent;
class TvqeDataRounderClassList;
class TvqeNotificationPump;

// A module's agent: while a user is logged in the session holds one agent of
// every registered class, made in the order of the classes' priorities and
// freed in the reverse order. Making one (rtl::New) runs, in order,
// DoCreateNotifications, DoOpen(session) and DoOptionsUpdated; the agent list
// runs DoClose(session) once before freeing it.
class TvqeAgent : public TprmObject {
public:
    explicit TvqeAgent(TvqeSession* vSession) : FSession(vSession) {}
    std::string ClassName() const override { return "TvqeAgent"; }

    // Class-level: a class hides them with its own.
    static Integer Priority() { return 0; }
    static void InitSeeds(TSeedItems* /*vSeeds*/) {}

    TvqeSession* Session() const { return FSession; }
    // The session's main transaction; nullptr without a session or connection.
    TkvcSQLTransaction* GetTransaction() const;
    TkvcSQLTransaction* Transaction() const { return GetTransaction(); }
    // A command on vTransaction (the main one for nullptr), the caller's.
    std::unique_ptr<TkvcSQLCommand> CreateCMD(TkvcSQLTransaction* vTransaction = nullptr) const;
    // The main transaction, nested by count: only the outermost start and
    // commit reach it; a rollback ends every level.
    void StartTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    // vNameField of the row of vTable whose vKeyField is vID (bound; the
    // names quoted); "" for no row or id 0.
    std::string LookupName(const std::string& vTable, const std::string& vKeyField, const std::string& vNameField,
                           Int64 vID) const;
    // DoClose(session), once.
    void Close();

    // The hooks, empty here, in slot order.
    virtual void DoOpen(TvqeSession* /*vSession*/) {}
    virtual void DoClose(TvqeSession* /*vSession*/) {}
    virtual void DoOptionsUpdated() {}
    virtual void DoEnumPrivileges(TCustomPrivileges* /*vItems*/) {}
    virtual void DoCreateNotifications() {}
    virtual void DoDBCustomRound(TkvcSQLTransaction& /*vSource*/, TkvcSQLTransaction& /*vTarget*/,
                                 IMiscParams& /*vParams*/) {}
    virtual void DoEnumDataRounders(TvqeDataRounderClassList& /*vList*/) {}
    virtual void DoReconnect() {}
    virtual void DoReload() {}
    // Offered to the modules; nothing in the core calls it.
    virtual void DoCompose(Int64 /*vElement*/) {}

protected:
    void DoCreated() override;

private:
    TvqeSession* FSession;
    Integer FTransactionCount = 0;
    bool FClosed = false;
};

// The base of the database modules' agents.
class TvqeDBAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    std::string ClassName() const override { return "TvqeDBAgent"; }
    // The module's jobs for the server's job agent: none here.
    virtual void CreatePGJob() {}
};

// An agent class: its name, priority, seeds and maker.
struct TvqeAgentClass {
    std::string Name;
    Integer Priority = 0;
    std::function<void(TSeedItems* Seeds)> InitSeeds;
    std::function<std::unique_ptr<TvqeAgent>(TvqeSession* Session)> Make;
    std::type_index Type = typeid(void);

    // The class name without its first letter: the ModuleName of its seeds.
    std::string ClassGuid() const { return Name.size() > 1 ? Name.substr(1) : std::string(); }
    template <std::derived_from<TvqeAgent> T> static TvqeAgentClass Of(const std::string& vName) {
        return {vName, T::Priority(), [](TSeedItems* Seeds) { T::InitSeeds(Seeds); },
                [](TvqeSession* Session) { return std::unique_ptr<TvqeAgent>(rtl::New<T>(Session)); }, typeid(T)};
    }
};

// The process-wide agent classes, in the order they were registered.
class TvqeAgentClasses {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TvqeAgentClass& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).Class; }
    // Appends the class; one of a name already listed is left out with a log line.
    void Add(TvqeAgentClass vClass);
    // nullptr for an unknown name (case counts).
    const TvqeAgentClass* Find(const std::string& vName) const;
    // The classes by ascending priority, equal ones in registration order;
    // each sort logs "[<priority>]<name>" per class, joined by two blanks, to
    // the recent-SQL log.
    std::vector<const TvqeAgentClass*> Sorted() const;
    // Every class's InitSeeds, once per class, into a list of its own; the
    // seeds, stamped with the class's ClassGuid as ModuleName, move to vTarget
    // (the process-wide seed list for nullptr).
    void InitSeeds(TSeedItems* vTarget = nullptr);
    // Forgets every class (tests).
    void Clear() { FItems.clear(); }

private:
    struct TEntry {
        TvqeAgentClass Class;
        bool SeedsDone = false;
    };
    std::vector<TEntry> FItems;
};

// The session's agents, owned, in the order they were made.
class TvqeAgents {
public:
    TvqeAgents() = default;
    TvqeAgents(const TvqeAgents&) = delete;
    TvqeAgents& operator=(const TvqeAgents&) = delete;
    ~TvqeAgents() { Clear(); }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TvqeAgent* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    TvqeAgent* Add(std::unique_ptr<TvqeAgent> vAgent);
    // The first agent that is a T; nullptr when none.
    template <std::derived_from<TvqeAgent> T> T* Find() const {
        for (const std::unique_ptr<TvqeAgent>& agent : FItems)
            if (auto* found = dynamic_cast<T*>(agent.get())) return found;
        return nullptr;
    }
    // Closes and frees the agents, the last made first; a DoClose that
    // raises is logged and the others still go.
    void Clear();

private:
    std::vector<std::unique_ptr<TvqeAgent>> FItems;
};

// A data rounder class: what moves a module's data when a database is rounded.
struct TvqeDataRounderClass {
    std::string Name;
    std::function<void(TkvcSQLTransaction& Source, TkvcSQLTransaction& Target, IMiscParams& Params)> DoRoundData;

    void RoundData(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams) const {
        if (DoRoundData) DoRoundData(vSource, vTarget, vParams);
    }
};

class TvqeDataRounderClassList {
public:
    void Add(TvqeDataRounderClass vClass) { FItems.push_back(std::move(vClass)); }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TvqeDataRounderClass& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }

private:
    std::vector<TvqeDataRounderClass> FItems;
};

namespace vqeSessions {

// The process-wide agent classes.
TvqeAgentClasses& AgentClasses();

// The notification pump's timer, in milliseconds.
inline constexpr Cardinal NotificationInterval = 10;
inline constexpr const char* sReconnectQuestion = "انقطع الاتصال بقاعدة البيانات. هل تريد إعادة المحاولة؟";
inline constexpr const char* sConnectionLost = "The connection to the database is lost";
// The reconnect routine: while the connection is down, asks the user whether
// to try again and recovers it; then the session on it (a core session)
// listens again, sets its log-in's "globals.SesID" and tells its agents
// (Reconnected); without such a session the channels are listened to again.
// Giving up removes the message boxer, ends the application's loop and
// raises sConnectionLost.
void ReconnectConnection(TkvcSQLConnection& vConnection);
// kvcSQL::ReconnectProc := ReconnectConnection.
void InstallReconnectProc();

} // namespace vqeSessions

// Registers an agent class (a module's initialisation calls it); a second
// registration of one name is left out with a log line.
void RegisterAgents(TvqeAgentClass vClass);
template <std::derived_from<TvqeAgent> T> void RegisterAgents(const std::string& vName) {
    RegisterAgents(TvqeAgentClass::Of<T>(vName));
}

// The process's ERP session: the core's first session when it is one;
// nullptr before.
TvqeSession* vqeSession();

class TvqeSession : public TprmPGSession {
public:
    TvqeSession();
    ~TvqeSession() override;
    std::string ClassName() const override { return "TvqeSession"; }

    // The logged-in user's id; 0 before log-in.
    Integer UserID() const { return FUserID; }
    // The logged-in user; nullptr before log-in.
    const TUserItem* GetLoginUser() const { return FLoginUser.get(); }
    const TUserItem* LoginUser() const { return GetLoginUser(); }

    // The users list, loaded at log-in; empty before.
    const TvqeUsers& Users() const { return FUsers; }
    // Reads the users list again (empty when not connected).
    void UpdateUsers();
    // The view name of that user; "" for an unknown id.
    std::string GetUserViewName(Integer vID) const;

    // The options of the logged-in user and of any user by id.
    TvqeUserOptions& UserOptions() { return *FUserOptions; }

    // Stores the salted hash of vPassword as the user's password (an empty
    // password is stored empty and never logs in). The password itself is
    // neither stored nor logged.
    void ChangeUserPass(Integer vUser, const std::string& vPassword);

    // Sets the transaction-local variable "globals." + vName to vValue as text
    // (a Boolean as "True" or "False") on the session's transaction, which
    // must be active; otherwise the call is logged and nothing is set.
    void DBSetLocalVariable(const std::string& vName, const Variant& vValue);
    // The System row's SysValue of vSection and vIdent, read as vDefault's
    // kind (vqeSessions::TextAs); vDefault when there is no row or no connection.
    Variant ReadSysValue(const std::string& vSection, const std::string& vIdent, const Variant& vDefault);

    // --- the settings store: Registry rows keyed by (section, data, name)
    // Writes vValue as text (a date-time as "yyyy-mm-dd hh:nn", a Boolean as
    // "True"/"False"), replacing the key's value; nothing when not connected
    // or when the section or the name is empty.
    void WriteRegistry(const std::string& vSection, Int64 vData, const std::string& vName, const Variant& vValue);
    // Writes the (name, value) texts under (section, data) in one transaction,
    // each replacing its key's value; the same conditions as WriteRegistry.
    void WriteRegistryItems(const std::string& vSection, Int64 vData,
                            const std::vector<std::pair<std::string, std::string>>& vItems);
    // The key's text; "" for no row, an empty section or name, or no connection.
    std::string ReadRegistry(const std::string& vSection, Int64 vData, const std::string& vName);
    // The key's text read as vKind's kind (vqeSessions::TextAs): 0, false or "" when absent.
    Variant ReadRegistryAs(const std::string& vSection, Int64 vData, const std::string& vName, const Variant& vKind);
    // Deletes one key, or every key of (section, data) for an empty vName.
    void DeleteRegistry(const std::string& vSection, Int64 vData, const std::string& vName = {});
    // The names of (section, data) in the order they were made; the caller's list.
    std::unique_ptr<TStringList> EnumRegistry(const std::string& vSection, Int64 vData);
    // The (name, value) pairs of section "UserOption" of vUser (0: shared)
    // among vNames, in one query; missing names are left out.
    std::vector<std::pair<std::string, std::string>> EnumOptions(Integer vUser, const std::vector<std::string>& vNames);
    // Section "Profile" of vUser (0: firm-wide); "" when absent.
    std::string ReadProfile(Integer vUser, const std::string& vName) { return ReadRegistry("Profile", vUser, vName); }
    std::string ReadProfile(const std::string& vName) { return ReadProfile(UserID(), vName); }
    void WriteProfile(Integer vUser, const std::string& vName, const std::string& vValue) {
        WriteRegistry("Profile", vUser, vName, vValue);
    }
    // The firm's lock date, the profile value "SysLockDate" of user 0 (kept
    // to the minute); 0 when none is stored.
    TDateTime ReadLockDate();
    void WriteLockDate(TDateTime vDate);
    void DeleteLockDate();

    // --- rights (every answer is true for a logged-in administrator)
    // The logged-in user's rules; empty before log-in.
    TvqeGrants* GetUserGrants() const { return FGrants.get(); }
    // gsAllow for an administrator, else the rule of the lower-cased name,
    // gsDeny when there is none.
    TGrantSecurity GetSecurity(const std::string& vName) const;
    // Whether the rule of that name is gsAllow; a missing rule denies.
    bool IsAllow(const std::string& vPrivilege) const;
    // False when the rule of the bare privilege is anything but gsAllow;
    // else with a seed whether "<seed name>.<privilege>" is gsAllow, and
    // without a seed true.
    bool IsAllow(const TSeedItem* vSeed, const std::string& vPrivilege) const;
    bool IsAllow(const std::string& vSeedName, const std::string& vPrivilege) const;
    // The kind's Allowed, set when the kinds are loaded; false for none.
    bool IsAllow(const TCustomMunimentItem* vKind) const;
    // The firm's option aoptDataReadOnly, or the user is read-only.
    bool IsReadOnly() const;
    // What a failed check is to this user: a warning to an administrator,
    // an error to anybody else.
    TprmValidateKind GetUserValidateKind() const;

    // --- element scope
    // The element levels ordered by LvlNumber, read at log-in and by Reload.
    TLevels& Levels() const { return *FLevels; }
    void ReloadLevels();
    // For a user limited to a departments group, an inner join keeping the
    // rows whose vField is one of the group's elements; nothing otherwise.
    void FilterDepartments(TSQLGather& vGather, const TSQLName& vField) const;
    // Keeps the rows whose element vField (of the element table vTable) and
    // all its ancestors carry no level or a level the user may see: his own
    // for a level-limited user, else those numbered up to his level's.
    // Nothing for an administrator or without levels.
    void AppendElmLevels(const TSQLName& vField, const TSQLName& vTable, TSQLGather& vGather) const;
    // The map location stored on the element (ElmLocation of "Elements" read
    // at zoom 16); the empty point for id 0, no row, no text or no connection.
    TmapPoint GetElmLocation(Integer vID);
    // Stores the point's text form as the element's ElmLocation (the empty
    // point clears it); nothing for id 0 or without a connection.
    void SetElmLocation(Integer vID, const TmapPoint& vLocation);
    // The firm's default location: the option aoptDefLocation read as a point.
    TmapPoint DefLocation() const;

    // --- document kinds, toolbars and journals (vqeSessionsKinds.cpp, vqeSessionsJournals.cpp)
    // The firm's kinds (table "Muniments"), read at log-in and by Reload; a
    // kind is Allowed to an administrator, else when the rules let its seed
    // pass. Only allowed and internal kinds have a seed in the capsules.
    TMuniments& Muniments() const { return *FMuniments; }
    // Reads the kinds again and makes their seeds anew.
    void ReloadMuniments();
    // Writes every kind's JSON form into its "MunData".
    void UpdateMunData();
    // The ids of the kinds the user may use as integer array text ("{1,5}"; "{}" for none).
    std::string AcceptedIDs() const;
    // For a user who is no administrator, when vForce or his FilterMuniments
    // flag is on: only rows whose vField is a kind he may use (none when he
    // may use none).
    void FilterUserMuniments(const TSQLName& vField, TSQLGather& vGather, bool vForce = false) const;
    // The positive ids of the user's saved group of kinds named vName
    // (Registry "FilterIDs_Muniments") as integer array text; "" when the
    // group does not exist.
    std::string MunGroupItems(const std::string& vName);
    // The kind's seed name; "" for an unknown kind.
    std::string FindSeedName(Integer vKind) const;
    // The session's report seed whose report class (its name, as
    // "TrepAccBalances") or whose own name is vName, ignoring case; nullptr when none.
    TvqReportSeed* FindReportSeed(const std::string& vName) const;
    // Runs the kind's seed with "ID" = vID; nothing when either is 0 or the kind is unknown.
    void RunMuniment(Integer vKind, Int64 vID);
    // Runs the kind's seed with a copy of vParams holding "IsSingle" true
    // unless the Ctrl key is down; nothing for kind 0 or an unknown kind.
    void RunMuniment(Integer vKind, const std::shared_ptr<IMiscParams>& vParams);
    void RunMuniment(Integer vKind, const std::vector<std::string>& vNames, const std::vector<TValue>& vValues);
    // Opens the document of the journal row (its kind with "ID" = JurRefID
    // and "Muniment"); nothing for 0, an unknown row or no document.
    void RunJournal(Int64 vJournal);
    // The user's toolbars (table "Toolbars"), read at log-in and by Reload,
    // each with a "View" seed.
    TvqToolbars& GetToolbars() const { return *FToolbars; }

    // The viewJurInfo row of the journal; ID 0 when there is none.
    TJurInfo LookupJurInfo(Int64 vJournal);
    // Whether the journal is locked; false for none.
    bool LookupJurIsLocked(Int64 vJournal);
    void LockJournal(Int64 vJournal, bool vFlag);
    // The journal and its children (JurParent = it) as integer array text; "" for 0.
    std::string LookupJurIDs(Int64 vJournal);
    // Sets the journal's JurParent; nothing for journal 0.
    void UpdateJurParent(Int64 vJournal, Int64 vParent);
    // --- records and look-ups (vqeSessionsLookups.cpp)
    // Each runs one statement on a new command of the session's transaction
    // and answers the empty value (0, "", false) for id 0, an empty key, no
    // row or no connection. Table and field names must be identifiers
    // ([A-Za-z_][A-Za-z0-9_]*, quoted by the dialect), else ESQLTextError;
    // keys and values are bound. ServerDatetime and ServerDate are
    // TprmPGSession's: the server's current_timestamp, with no hour shift.
    // The rows of the table; 0 when not connected.
    Integer CountTable(const std::string& vTable);
    // Runs program-made SQL on the session's transaction, the text into the
    // recent-SQL log: as it stands, formatted with numbers and SQL code, or
    // with the values bound to its "?Name" parameters.
    void RunSQL(const TSQLText& vSQL);
    void RunSQL(const TSQLText& vFormat, TSQLArgs vArgs);
    void RunSQL(const TSQLText& vSQL, const std::vector<std::pair<std::string, Variant>>& vParams);
    // The next value of the sequence "Seq" + vField ("SeqAttID" for "AttID").
    Integer GetNextIDField(const std::string& vField);
    // The same, whole, for the 64-bit keys.
    Int64 GetNextIDField64(const std::string& vField);
    // A random lower-case hex code of vqe::NewCodeLength characters
    // that no row of the column holds yet.
    std::string NewCodeID(const std::string& vTable, const std::string& vField);
    // One text column of the row whose integer key is vID.
    std::string LookupText(const std::string& vTable, const std::string& vKeyField, const std::string& vTextField,
                           Int64 vID);
    // The "Elements" row of that id into vRec (cleared when none); true when found.
    bool LookupElement(Integer vID, TElementsRec& vRec);
    std::string LookupElmName(Integer vID);
    // Code and name joined by MergeCode.
    std::string LookupElmCodeName(Integer vID);
    std::string LookupElmBarcode(Integer vID);
    TElmInfo LookupElmInfo(Integer vID);
    // The element and its subtree as integer array text (fnElmdTreeIDs):
    // LookupElmTree answers "" for 0 and "{-1}" when the tree is empty,
    // ElementsTreeArr the function's text ("" for 0).
    std::string LookupElmTree(Integer vID);
    std::string ElementsTreeArr(Integer vID);
    // Inserts a row holding vName (and vParent in vParentField when that is
    // given, and the extra fields with their values by position), returning
    // its key; 0 and nothing written for an empty name.
    Integer SpeedInsert(const std::string& vName, const std::string& vTable, const std::string& vKeyField,
                        const std::string& vNameField);
    Integer SpeedInsert(const std::string& vName, Integer vParent, const std::string& vTable,
                        const std::string& vKeyField, const std::string& vNameField, const std::string& vParentField,
                        const std::vector<std::string>& vExtraNames, const std::vector<Variant>& vExtraValues);
    // Deletes the rows whose key field equals the key (exactly, a text key
    // with quotes too); true when the statement ran, false for 0 or "".
    bool DeleteID(const std::string& vTable, const std::string& vKeyField, Int64 vKey);
    bool DeleteID(const std::string& vTable, const std::string& vKeyField, const std::string& vKey);
    // The next code under the parent (fnNewElmCode); "" for parent 0.
    std::string GenerateCode(const std::string& vTable, Integer vParent);
    // The ids of the elements of that department as integer array text,
    // "{-1}" when none; "" for 0.
    std::string DptArrayAgg(Integer vDepartment);
    // --- descriptors' groups and values (vqeSessionsDescriptors.cpp)
    // Each runs on the session's transaction with every value bound and
    // answers the empty value (an empty array, 0, "") for a zero or empty
    // argument or when not connected.
    // The class's DscGroups rows (DcgGuid = vClass): Name = DcgName, Data = DcgID, Hit 1.
    TKeyArray EnumDscGroups(const std::string& vClass);
    // An array of the highest DscID + 1 marking (Hit 1) the group's members:
    // Name = DscName, Code = sub-type name, Tag = type, Data = id; none for group 0.
    TKeyArray EnumDscGroupItems(Integer vGroup);
    // The group's (DscID, DscName) in DscIndex order.
    std::vector<std::pair<Integer, std::string>> BuildDscGroupItems(Integer vGroup);
    // The descriptor group of the book element (Registry "ElmDscGroups", 0, its id); 0 when none.
    Integer LookupElmDscGroup(Integer vElement);
    // Deletes the descriptor's values.
    void DeleteDscData(Integer vDescriptor);
    // Gives vFrom's values to vTo, each DscdNumber raised by vTo's highest + 1
    // (unchanged when vTo has none), so that they follow vTo's own.
    void MoveDscData(Integer vFrom, Integer vTo);
    // The DscdID of the first viewDscData row of that class, descriptor and
    // DscdText; no query for an empty argument.
    Int64 LookupDscdID(const std::string& vGuid, Integer vDescriptor, const std::string& vText);
    // The DscdText of the record's value of that descriptor.
    std::string LookupDscdText(const std::string& vGuid, Integer vDescriptor, Int64 vID);
    void InsertDscData(const TDscDataRec& vRec);
    // The document's current values (DscdGuid = the kind's "MunData"."DscGuid")
    // as a JSON array of {"Descriptor", "Name", "Value", "Text"} in
    // descriptor and DscdNumber order; "[]" when none.
    std::string LookupMunDescriptors(Integer vKind, Int64 vID);
    // The record's values of sub-type "Email", each a bag of "DscdID" and "DscdValue".
    std::vector<std::shared_ptr<IMiscParams>> LookupElementEmails(const std::string& vGuid, Int64 vID);
    // --- logs, bonds, activities, uploads, inbounds, e-invoice credentials
    // (vqeSessionsLogs.cpp, vqeSessionsEInvoice.cpp)
    // One AppLogs row; its session, date and client address come from the
    // column defaults. A zero vRefID or vRefNumber and an empty vRefUID or
    // vParams are stored as null.
    void AppLogs(const std::string& vGuid, const std::string& vName, const std::string& vText, Int64 vRefID = 0,
                 Int64 vRefNumber = 0, const std::string& vRefUID = {}, const std::string& vParams = {});
    // A "DBAction" log row of vName (vAction: "Post", "Drop" ...) and vID with
    // the JSON object of vKeys to vValues as its params (none without keys),
    // only while the firm option aoptLogDBActions is on, vName is not empty
    // and the connection is open.
    void AppLogsDB(const std::string& vName, const std::string& vAction, Int64 vID,
                   const std::vector<std::string>& vKeys = {}, const std::vector<Variant>& vValues = {});
    // A "PrintReport" log row of report kind vName for record vID (nothing for 0).
    void LogReportPrinted(const std::string& vName, Int64 vID);
    // How often the log says record vID of kind vKind was printed; 0 for none.
    Integer ReportPrintCount(const std::string& vKind, Int64 vID);
    // The one Bonds row of (guid, name, id) holds vData after the call.
    void WriteBond(const std::string& vGuid, const std::string& vName, Int64 vID, const std::string& vData);
    // "" when there is no row.
    std::string ReadBond(const std::string& vGuid, const std::string& vName, Int64 vID);
    void DeleteBond(const std::string& vGuid, const std::string& vName, Int64 vID);
    // Every id of (guid, name).
    void DeleteBond(const std::string& vGuid, const std::string& vName);
    // Nothing unless the record has a Guid and a RefID or RefUID; an empty
    // UID inserts (the database's ActvUID is put into the record), else the
    // row of that UID is updated.
    void WriteActivity(TActivitiesRec& vRec);
    // The activities of (vKind, vID[, vNumber when not 0]) in the order they
    // were made, each a bag of ActvUID, ActvName, ActvValue, ActvNote; none
    // for an empty kind or id 0.
    std::vector<std::shared_ptr<IMiscParams>> EnumActivities(const std::string& vKind, Int64 vID, Integer vNumber = 0);
    // One Uploads row of the record's agent, guid, id, number, code, message,
    // error flag, key and data.
    void RegisterUpload(const TUploadsRec& vRec);
    // Marks the inbound document as read by the logged-in user unless
    // somebody read it before; the stored reader, 0 for an unknown UUID.
    Integer InboundReaded(const std::string& vUUID);

    // The e-invoice agent's credentials are kept enciphered by the text cipher
    // in "EinvAgents"; they are deciphered only to be handed to vProc, never
    // logged. Production: logs "zatca not in production" when there is none.
    using TZatcaProc = std::function<void(const TDON_Object& Credentials)>;
    void WithZatcaProduction(const std::string& vUUID, const TZatcaProc& vProc);
    // Compliance: nothing when there is none.
    void WithZatcaCompliance(const std::string& vUUID, const TZatcaProc& vProc);
    // Asks the portal of the agent's EnvgParams ("Portal", the "csr...." names
    // of the request's subject) for its compliance certificate with a new key
    // and request: raises "Agent not found" and "certificate already exists";
    // the one-time password comes from OnZatcaOTP, asked with the portal's
    // prompt, and is neither stored nor logged. True when the answer with
    // keys, request and portal was stored.
    bool ZatcaCreateCompliance(const std::string& vUUID);
    // Asks the user for the portal's one-time password; vPrompt names the
    // portal ("OTP-Sandbox" ...). An empty answer cancels.
    std::function<std::string(const std::string& vPrompt)> OnZatcaOTP;
    // Raises "ZatcaIsProduction" when the agent has production credentials;
    // else asks the portal with the compliance credentials and stores the
    // answer when it is "ISSUED"; true then. vOTP is neither stored nor logged.
    bool ZatcaCreateProduction(const std::string& vUUID, const std::string& vOTP);
    // The firm's "EInvoiceOptions" (Registry "System", 0) as a JSON object
    // ("RoundTax" ...), empty when absent or unreadable.
    void WithEInvoiceOptions(const std::function<void(const TDON_Object& Options)>& vProc);

protected:
    // Chosen once from the command line: with "DBService" on (the switch, or
    // the connection record when the command line carries one) a connection
    // through the data server at "DBServicePort" (the host is "DBHost" of
    // the connect), which takes turns between threads, names the program to
    // the server and, when the local option "SlowNetwork" is on, reads with a
    // 180 s time-out; else the direct PostgreSQL connection.
    std::unique_ptr<TkvcSQLConnection> DoCreateConnection() override;
    // The inherited connect, then the log-in of "UserName" with "Password".
    bool DoConnect(const std::shared_ptr<IMiscParams>& vParams) override;
    bool DoDisconnect() override;
    // No schema check through the data server.
    void DoCheckVersion(IMiscParams& vParams) override;
    // By the seed's security level through the user's rules (TGrants).
    void DoAllowSeed(TSeedItem* vSeed, bool& vAllow) override;
    // Reads the users list and the levels again.
    void DoReload() override;
    // Adds every "*.psq" of the program's resource folder.
    void DoPrepareScriptor(TprmCustomScriptor& vScriptor) override;

private:
    // Finds and checks the user, loads him and records the log-in; raises
    // the one refusal message (or the reason a database cannot log anybody in).
    void LogIn(const IMiscParams& vParams);
    // procLogout on the session's transaction; a failure is logged.
    void RecordLogout();
    // Makes (once per process) and loads the option groups "UserGroup" and
    // "AdminGroup" for this session; ReleaseOptionGroups leaves them unbound.
    void LoadOptionGroups();
    void ReleaseOptionGroups();

    // Whether the connection goes through the data server.
    bool ThroughDataServer();

    Integer FUserID = 0;
    std::unique_ptr<TUserItem> FLoginUser;
    TvqeUsers FUsers;
    std::unique_ptr<TvqeUserOptions> FUserOptions;
    std::unique_ptr<TvqeGrants> FGrants;
    std::unique_ptr<TLevels> FLevels;
    // Document kinds and toolbars (vqeSessionsKinds.cpp): the lists, the
    // seeds made for them in the capsules, and their reading.
    std::unique_ptr<TMuniments> FMuniments;
    std::unique_ptr<TvqToolbars> FToolbars;
    std::vector<std::string> FKindSeeds;
    void ReloadKinds();
    void ClearKinds();
    void CreateKindSeeds();

    bool IsAdmin() const { return FLoginUser != nullptr && FLoginUser->IsAdmin; }
    // --- agents, shortcuts, favourites, notifications (vqeSessionsAgents.cpp,
    // vqeSessionsFavorites.cpp, vqeSessionsNotify.cpp)
public:
    // The agents of the logged-in user's session; empty before log-in.
    TvqeAgents& Agents() { return FAgents; }
    // The user's shortcuts, read at log-in from his profile value "ShortCuts"
    // (object text) and written back at log-out.
    TprmShortCutItems& ShortCuts() { return *FShortCuts; }
    // Every agent's data rounders in agent order; when there are any,
    // "select procLogin(0, 'Rounding Data'::text)" on vTarget, then per class
    // the log line "[<name>] .........> Rounding" and its RoundData;
    // "select procLogout()" on vTarget in every case (an error goes on after it).
    void DoDBDataRound(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams);
    // Every agent's DoDBCustomRound, in agent order.
    void DoDBCustomRound(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams);
    // Every agent's DoOptionsUpdated (after the options were saved).
    void OptionsUpdated();
    // The pump's step: the connection's dispatchers deliver what arrived;
    // nothing while the connection is reconnecting or closed. A lost
    // connection goes to its Reconnect.
    void ProcessNotifications();
    // After the connection came back on a new server session: listens again
    // on every channel that has dispatchers, sets "globals.SesID" of the
    // log-in again and calls every agent's DoReconnect.
    void Reconnected();
    // Whether the notification pump runs (between log-in and log-out).
    bool NotificationsActive() const { return FPump != nullptr; }

protected:
    void DoEnumPrivileges(TCustomPrivileges* vItems) override;
    std::unique_ptr<TprmFavoriteItems> CreateFavorites() override;
    // The "Recents" submenu with the recent connections, the favourites'
    // seeds under "Favorites" and the user's shortcuts, on the capsules.
    void DoLoadCapsules() override;

private:
    struct TPumpDeleter {
        void operator()(TvqeNotificationPump* vPump) const;
    };
    // One agent per registered class in priority order (log-in, step 8).
    void CreateAgents();
    // Reads the shortcuts and the favourites of the logged-in user.
    void LoadUserSeeds();
    // Writes them back; a failure is logged.
    void SaveUserSeeds();
    void StartNotifications();
    void StopNotifications();

    TvqeAgents FAgents;
    std::unique_ptr<TprmShortCutItems> FShortCuts;
    std::unique_ptr<TvqeNotificationPump, TPumpDeleter> FPump;

    // --- attachments, their store and fingerprints (vqeSessionsAttachments.cpp)
    // The bytes go to the store the firm's System value "AttHoster" names
    // (vqeHosters.h), read at every call; a store that fails is logged.
public:
    // Stores vStream (from its start) under vName; the key, "" on failure.
    std::string UploadAttachment(TStream& vStream, const std::string& vName);
    // The bytes of vKey into vStream; false for an empty key or a failure.
    bool DownloadAttachment(const std::string& vKey, TStream& vStream);
    // The same into a file, written beside it and renamed over it once
    // complete: a failure leaves no new file.
    bool DownloadAttachment(const std::string& vKey, const std::string& vFileName);
    // Fills Size, Name, Caption (the name without extension) and Extension
    // from the file, with vIndexing Data from the extension's extractor, and
    // inserts it; the new AttID, 0 when the file cannot be read or stored.
    Int64 InsertAttachemnt(TAttachmentsRec& vRec, const std::string& vFileName, bool vIndexing);
    // Stores the stream under vRec.Name, sets vRec.OID to the key and inserts
    // the Attachments row on the session's transaction (AttData the English
    // text search vector of vRec.Data); the new AttID (also vRec.ID), 0 and
    // nothing inserted when the store failed.
    Int64 InsertAttachemnt(TAttachmentsRec& vRec, TStream& vStream);
    // Stores the file under the attachment's name and points the row at it
    // (AttOID, AttSize, AttData); vID, 0 when there is no such file or row or
    // the store failed (the row and the old bytes stay as they were).
    Int64 UpdateAttachemnt(Int64 vID, const std::string& vFileName, bool vIndexing = true);
    // The bytes of vKey in vSource's store stored again in vDestination's;
    // the new key, "" on failure.
    std::string CopyAttachemnt(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vDestination,
                               const std::string& vName, const std::string& vKey);
    // The bytes of vKey under a new key, inserted as the row vRec (its OID
    // the new key); false and nothing inserted on failure.
    bool CopyAttachemnt(TAttachmentsRec& vRec, const std::string& vKey);
    // In one transaction, every file under vFolder becomes an "Elements"
    // attachment of the element of vTable whose code is the name of the
    // file's folder below vFolder, or for a file directly in vFolder its name
    // without extension; an element without ElmImage gets its first picture.
    // True when every file matched was stored; on a failure nothing is kept.
    bool ImportElmAttachments(const std::string& vTable, const std::string& vFolder);
    // Every "Elements" attachment of vTable's elements to
    // <vRoot>/<database>/images/<table>/<element code>/<name> (vRoot: the
    // user's documents folder when empty), codes and names made file names
    // (vqeHosters::SafeFileName), every path checked to stay under the
    // folder; the folder written, opened on the desktop when vOpen.
    std::string ExportElmAttachments(const std::string& vTable, const std::string& vRoot = {}, bool vOpen = true);
    // The picture stored under vKey (vqeHosters::CreateOIDGraphic); nullptr
    // when there is none.
    std::unique_ptr<class TPicture> CreateOIDGraphic(const std::string& vKey, const std::string& vName);

    // Adds the ElmFingers row of element and finger with the image text and
    // the template; nothing when either id is 0.
    void InsertElmFinger(Integer vElement, Integer vFinger, const std::string& vImage, const std::string& vFMD);
    void DeleteElmFinger(Integer vElement, Integer vFinger);
    // The picture shown for a stored fingerprint: "images/fp.png" of the
    // program's folder when it exists, else the stored picture blurred with
    // "OK" over it; nullptr when none is stored.
    std::unique_ptr<class TPicture> LookupElmFingerBlur(Integer vElement, Integer vFinger);
    std::unique_ptr<class TPicture> LookupElmFingerBlur(const class TPicture* vGraphic);
    // The picture for vGraphic with vProgramFolder as the program's folder.
    static std::unique_ptr<class TPicture> FingerBlur(const class TPicture* vGraphic, const std::string& vProgramFolder);

    // --- administration services: user replacement, profile copy, database
    // jobs and sync (vqeSessionsAdmin.cpp)
public:
    // Moves every reference to user vFrom to user vTo in the user columns of
    // "Audits", "Reports", "Sessions", "Toolbars", "ChatLog", "DctRoutes",
    // "MunLocks", "HTMLTemplates", "UserEmails", "EmlStatus", "EmlStates",
    // "EmlLinks", "TskUsers", "Tasks", "ApptUsers", "Appointments",
    // "Supports", "CrmData", "StcUserOptions" and "UsrMedOptions" (a table
    // the database lacks is skipped). One transaction, with triggers and
    // foreign-key checks held off for that transaction only (set local
    // session_replication_role = replica): an error leaves nothing moved and
    // the connection as it was. Raises EprmException, with nothing changed,
    // unless the logged-in user is an administrator, both users exist, differ
    // and are not 0, and the database login may set session_replication_role
    // (a superuser).
    void ReplaceUser(Integer vFrom, Integer vTo);
    // The same for contacts (elements of class "Contacts"): every whole-number
    // column whose name ends in "Contact" (ApptContact, WkdContact ...) of
    // every table of the database.
    void ReplaceContacts(Integer vFrom, Integer vTo);
    // Gives user (or category) vTo a copy of vFrom's favourites, profile
    // values (Registry sections "Favorites" and "Profile") and toolbars,
    // replacing his own, in one transaction, then shows "Done ....". The
    // session reloads (with the user's shortcuts and favourites read again)
    // when vTo is the logged-in user or his category. Nothing for 0 or equal users.
    void CopyUserProfile(Integer vFrom, Integer vTo);

    // Keeps the jobs of this database in the server's job agent (schema
    // "pgagent" of the maintenance database "postgres"), created when
    // missing: "<database>_email", every fifth minute, one batch step "email"
    // (errors ignored) that runs the mail launcher beside this program with
    // user=, host=localhost, port= and dbname= (never a password: the
    // launcher reads it from the job agent's passfile); and, when the
    // database has "Vouchers", "<database>_release", daily at 00:05, one SQL
    // step "release" that releases the held vouchers whose automatic release
    // date has come. An existing job keeps its schedules; its steps are
    // written anew. False, with the reason logged, when that fails.
    [[nodiscard]] bool CreateAutoJobs();
    // Makes the job "<database>_<vName>" due now, on a connection of its own
    // to the maintenance database; false when there is no such job. Errors
    // roll back and raise.
    [[nodiscard]] bool RunAutoJobs(const std::string& vName);
    // One replication run between the master named by vMasterParams
    // ("MasterName", "MasterHost", "MasterPort", "MasterUserName",
    // "MasterPassword") and this session's database as its slave, by the
    // session's scriptor (TvqeScriptor, vqeSyncManager.h); whether it
    // completed (a failed run is reported through the scriptor's messages).
    // Connection errors raise.
    [[nodiscard]] bool SyncData(IMiscParams& vMasterParams);

    // The names of the jobs of this database's kind vName: "<database>_<vName>".
    std::string AutoJobName(const std::string& vName);

protected:
    // The client's scriptor, whose replication runs set "Syncing".
    std::unique_ptr<TprmCustomScriptor> DOCreateScriptor() override;

private:
    // The checks of ReplaceUser and ReplaceContacts, then vUpdates (table,
    // column) each moving vFrom to vTo in replica mode, in one transaction.
    struct TReference {
        std::string Table;
        std::string Column;
    };
    void ReplaceReferences(const char* vWhat, Integer vFrom, Integer vTo, const TSQLText& vExists,
                           const std::function<std::vector<TReference>(TkvcSQLTransaction& Transaction)>& vColumns);

    // --- application files and launcher copies (vqeSessionsAppFiles.cpp)
public:
    // Replaces the "AppFiles" rows, in one level of vTransaction, by one row
    // per file of the program folder (vFolder; the running program's folder
    // by default) and of its "plugins" and "resource" folders (see
    // vqeLauncher.h). Only an administrator may: every workstation runs
    // what the rows hold. Answers the number of rows written.
    Integer LoadAppFiles(TkvcSQLTransaction& vTransaction);
    Integer LoadAppFiles(TkvcSQLTransaction& vTransaction, const std::string& vFolder);
    // Writes one launcher copy for the user (its file named after his log-in
    // name) into vFolder, made mode 0700, carrying the session's connection
    // record with his log-in name (passwords enciphered), packed by upx when
    // that is on PATH. Without a folder the administrator picks one; a
    // cancelled choice writes nothing. Answers the copies' files; none for a
    // category or an unknown user, and a log-in name that cannot be a file
    // name is logged and left out.
    std::vector<std::string> BuildUserLauncher(Integer vUser);
    std::vector<std::string> BuildUserLauncher(Integer vUser, const std::string& vFolder);
    // The same for every user of the category.
    std::vector<std::string> BuildGroupLauncher(Integer vCategory);
    std::vector<std::string> BuildGroupLauncher(Integer vCategory, const std::string& vFolder);
    // The launcher program the copies are made of: "startgate" in the
    // program's folder unless set.
    std::string LauncherProgram() const;
    void SetLauncherProgram(const std::string& vProgram) { FLauncherProgram = vProgram; }

private:
    std::vector<std::string> BuildLaunchers(const std::vector<const TUserItem*>& vUsers, std::string vFolder);
    std::string FLauncherProgram;

};

// An option group kept in the firm database of the session it is bound to;
// enabled only while that session has a logged-in user. Loading sets every
// option of the group and of its child groups to its default before the
// stored values are applied.
class TvqeSessionOptionsGroup : public TprmOptionsGroup {
public:
    using TprmOptionsGroup::TprmOptionsGroup;
    std::string ClassName() const override { return "TvqeSessionOptionsGroup"; }
    TvqeSession* Session() const { return FSession; }
    void SetSession(TvqeSession* Value) { FSession = Value; }

protected:
    bool GetEnabled() const override;
    // Defaults for the subtree, then vStored's items over them (nothing is
    // applied when vStored is nullptr).
    void ApplyStored(const TVQLOptionsItems* vStored);

private:
    TvqeSession* FSession = nullptr;
};

// "UserGroup": the logged-in user's settings, kept as the object text of the
// options' items in his profile value "Settings". Holds "UserSearchGroup"
// with uoptCompleteInterval (200).
class TvqeUserOptionsGroup : public TvqeSessionOptionsGroup {
public:
    TvqeUserOptionsGroup();
    std::string ClassName() const override { return "TvqeUserOptionsGroup"; }
    static constexpr std::string_view GroupName = "UserGroup";

protected:
    // A stored text that cannot be read leaves the defaults and is logged.
    void DoLoad() override;
    // The stored items, then this subtree's over them: items of options this
    // program does not know stay.
    void DoSaveItems(TVQLOptionsItems& vItems) override;
    void InitGroup() override;
};

// "AdminGroup": the firm's options, one Registry row per option in section
// "AdminGroup" with data 0 (read back through viewAdminOptions). Only an
// administrator saves them; another user's save is logged, writes nothing
// and reloads the stored values.
class TvqeAdminOptionsGroup : public TvqeSessionOptionsGroup {
public:
    TvqeAdminOptionsGroup();
    std::string ClassName() const override { return "TvqeAdminOptionsGroup"; }
    static constexpr std::string_view GroupName = "AdminGroup";

protected:
    void DoLoad() override;
    void DoSaveItems(TVQLOptionsItems& vItems) override;
    void InitGroup() override;
};

namespace vqeSessions {

// The stored text vText read as vKind's kind: a whole number, else a decimal
// truncated, else 0 for integers; true for "-1" or a first character "1",
// "T", "t", "Y" or "y" for Booleans; "yyyy-mm-dd[ hh:nn[:ss]]" for
// date-times, 0 for anything else; the text itself for text and for an
// empty or null vKind.
Variant TextAs(const std::string& vText, const Variant& vKind);
// Whether vText holds a number (blanks around allowed); then vValue is it
// truncated to an Integer (0 past the Integer range).
bool TextAsInteger(const std::string& vText, Integer& vValue);

// The seconds of the data server's read time-out when the local option
// "SlowNetwork" is on.
inline constexpr Integer SlowNetworkReadTimeOut = 180;

// The text every refused log-in raises, whatever the reason.
inline constexpr const char* sLoginRefused = "Cannot log in: the user name or the password is wrong";

// PBKDF2-HMAC-SHA256 rounds of new hashes.
inline constexpr Integer PasswordIterations = 210000;

// "pbkdf2$<iterations>$<salt>$<hash>" of vPassword with a new random salt;
// empty for an empty password.
std::string HashPassword(const std::string& vPassword);
// Whether vPassword matches the stored text, compared in constant time;
// false for an empty or malformed stored text.
bool CheckPassword(const std::string& vPassword, const std::string& vStored);

// Joins the element group vGroup, keeping the rows whose vField (an
// expression of the caller, or a plain name the dialect quotes) is one of
// its items: with vAlias
//   inner join "ElmGroups" <alias> on <alias>."EmgID" = <group> and <field> = any(<alias>."EmgItems")
// else
//   inner join "ElmGroups" on "EmgID" = <group> and <field> = any("EmgItems").
// Nothing for group 0.
void InnerJoinElmGroup(TSQLGather& vGather, Integer vGroup, const TSQLName& vField, const TSQLName& vAlias = {});

// A level list that reads "Levels" of vSession ordered by LvlNumber (empty
// when not connected).
std::unique_ptr<TLevels> NewLevels(TvqeSession& vSession);

// The session's document kinds (read from "Muniments") and the user's
// toolbars (read from and saved to "Toolbars").
std::unique_ptr<TMuniments> NewMuniments(TvqeSession& vSession);
std::unique_ptr<TvqToolbars> NewToolbars(TvqeSession& vSession);

// Makes the first administrator of a new firm database: a user who is no
// category, administrator, with log-in name and name vName. An empty
// vPassword makes a random one. Answers the password, which the caller shows
// once; refuses a database that has a user already and an empty name.
std::string CreateFirstAdministrator(TkvcSQLTransaction& vTransaction, const std::string& vName,
                                     const std::string& vPassword = {});

} // namespace vqeSessions

// --- logs, bonds, activities, uploads, inbounds, e-invoice credentials
// (vqeSessionsLogs.cpp, vqeSessionsEInvoice.cpp), the filer client
// (vqeSessionsFiler.cpp)

class TDON_Value;

// One Bonds row.
class TvqeBondItem {
public:
    TvqeBondItem();
    ~TvqeBondItem();
    Int64 ID = 0;
    std::string Guid;
    std::string Name;
    std::string Data;
    // Data parsed as a JSON object, owned by the item; nullptr when Data is
    // no JSON object.
    const TDON_Object* JsonData() const { return FJsonData.get(); }
    const TDON_Object* GetJsonData() const { return JsonData(); }
    // Sets Data and parses it.
    void SetData(std::string vData);

private:
    std::unique_ptr<TDON_Object> FJsonData;
};

// The Bonds rows of one guid and name.
class TvqeBonds {
public:
    explicit TvqeBonds(TvqeSession& vSession) : FSession(vSession) {}
    // Replaces the list by the rows of (vGuid, vName) whose id is among vIDs
    // (every id for an empty vIDs), by id; their count.
    Integer Load(const std::string& vGuid, const std::string& vName, const std::vector<Int64>& vIDs = {});
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TvqeBondItem& Items(Integer Index) const { return *FItems.at(static_cast<size_t>(Index)); }
    // The item of that id; nullptr when none.
    const TvqeBondItem* Find(Int64 vID) const;

private:
    TvqeSession& FSession;
    std::vector<std::unique_ptr<TvqeBondItem>> FItems;
};

// The client of the bill-sending gateway, configured by the firm's
// "BillExportOptions" (Registry "Stocks", 0): a JSON object of Host, User,
// Pass (kept enciphered by the text cipher), LocalCode and StartDate. The
// password goes only into the requests' Authorization header.
class TvqFilerClient {
public:
    // Reads the options; missing or unreadable options leave every field empty.
    explicit TvqFilerClient(TkvcSQLTransaction& vTransaction);
    TvqFilerClient() = default;

    std::string Host, User, Pass, LocalCode, StartDate;

    // Writes the options back, the password enciphered.
    void Save(TkvcSQLTransaction& vTransaction) const;
    // Host, user and password are all set.
    bool Valid() const { return !Host.empty() && !User.empty() && !Pass.empty(); }
    // Host + "/" + user + "/filer/account/"; "" when not valid.
    std::string URL() const;
    // URL() + "pull/" + vKey; "" when not valid or without a key.
    std::string URL(const std::string& vKey) const;
    // The phone as the gateway wants it: digits only, a leading "00" or "+"
    // dropped, a leading single "0" replaced by LocalCode.
    std::string NormalizePhone(const std::string& vPhone) const;
    // Posts the file (its name and Base64 content), the normalised phone, the
    // message and the data as JSON to URL(); the reply's JSON, or an object
    // {"Exception": "Server Error"} without a reply and {"Exception":
    // "Invalid Key"} when the reply holds no "result.key" and is no reply of
    // errors ("return": "errors", which comes back as it is). The caller's object.
    std::unique_ptr<TDON_Value> Upload(const std::string& vFile, const std::string& vPhone,
                                       const std::string& vMessage, const std::string& vData) const;
    // GET URL() + "statuses" / "logs": vProc once with "result.items" when
    // the client is valid and "result.count" is not 0.
    using TItemsProc = std::function<void(const TDON_Value& Items)>;
    void StatusesDelegate(const TItemsProc& vProc) const;
    void LogsDelegate(const TItemsProc& vProc) const;

private:
    void Delegate(const std::string& vWhat, const TItemsProc& vProc) const;
};

namespace vqeSessions {
// The JSON object of vText; nullptr when vText holds no JSON object.
std::unique_ptr<TDON_Object> JsonObjectOf(std::string_view vText);
} // namespace vqeSessions
