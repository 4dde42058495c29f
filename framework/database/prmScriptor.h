#pragma once

// The schema scriptor: builds a database from a schema project (".psq"
// files merged into one root) and brings an existing database up to date
// with it, moving the rows of the old database into a freshly built one (the
// pump). A dialect class (prmPGScriptor.h) supplies connections, commands, the
// settings store and the database-level operations.
//
// A rebuild builds "<db>_" beside the firm database, pumps the rows into it
// and swaps the names only when everything committed; a failure drops "<db>_"
// and leaves the firm database as it was. When the second rename of the swap
// fails, the first is undone, so the firm database never disappears.
//
// Also here: the registry of scriptor classes (prmScriptors), the answer of
// Check (TDatabaseInfo, TDatabaseInfoList) and the sync scriptor base with
// the "Syncs" registration routine InsertIntoSync.

#include "framework/sql/prmSQLMakers.h"

#include "framework/database/kvHelpers.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmClassesRoot.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlSet.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TExecuteAction : int {
    eaCreate,
    eaCreateMaster,
    eaCreateSlave,
    eaRebuild,
    eaRound,
    eaMakeMaster,
    eaMaintaining,
    eaTemplate
};
enum TEventAction : int { eaBeforeCreate, eaBeforePump, eaAfterPump, eaAfterCreate };
enum TDatabaseAction : int { daCreate, daRename, daDrop };
enum TCommandType : int { ctNormal, ctDDL, ctPump };

namespace prmScriptor {
// "Create", "CreateMaster" ... and "BeforeCreate", "BeforePump" ...
std::string ExecuteActionName(TExecuteAction Action);
std::string EventActionName(TEventAction Action);
} // namespace prmScriptor

class TprmCustomScriptor;
using TOnScriptProgress = std::function<void(TObject* Sender, Integer Percent)>;
using TOnScriptMessage = std::function<void(TObject* Sender, const std::string& Msg)>;

// --- database info (the answer of Check) -------------------------------------------------

enum TDatabaseInfoState : int { dsInvalid, dsNeedRebuild };
using TDatabaseInfoStates = TSet<TDatabaseInfoState, 2>;

class TDatabaseInfo : public TObject {
public:
    std::string ClassName() const override { return "TDatabaseInfo"; }
    TprmSQLItem* Database() const { return FDatabase; }
    void SetDatabase(TprmSQLItem* Value) { FDatabase = Value; }
    uint32_t Version() const { return FVersion; }
    void SetVersion(uint32_t Value) { FVersion = Value; }
    const std::string& Guid() const { return FGuid; }
    void SetGuid(const std::string& Value) { FGuid = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    bool NeedRebuild() const { return FNeedRebuild; }
    void SetNeedRebuild(bool Value) { FNeedRebuild = Value; }

private:
    uint32_t FVersion = 0;
    std::string FGuid;
    std::string FName;
    bool FNeedRebuild = false;
    TprmSQLItem* FDatabase = nullptr; // not owned
};

class TDatabaseInfoList : public TprmObjectList<TDatabaseInfo> {
public:
    TDatabaseInfoList() : TprmObjectList<TDatabaseInfo>(true) {}
    std::string ClassName() const override { return "TDatabaseInfoList"; }
    TDatabaseInfoStates State() const { return FState; }
    uint32_t ScriptorVersion() const { return FScriptorVersion; }
    TDatabaseMode Mode() const { return FMode; }
    // What the project's "Check" items found wrong in the stored rows of a
    // current database (one line each); empty when nothing or when not current.
    const std::vector<std::string>& Problems() const { return FProblems; }
    const std::string& Guid() const { return FGuid; }
    const std::string& MasterGuid() const { return FMasterGuid; }
    // Case-insensitive; nullptr when none.
    TDatabaseInfo* FindByGuid(const std::string& vGuid) const;
    TDatabaseInfo* FindByName(const std::string& vName) const;
    // Raises EprmException "<name> not found!" when none.
    TDatabaseInfo* GetDatabase(const std::string& vName) const;

private:
    friend class TprmCustomScriptor;
    TDatabaseInfoStates FState;
    uint32_t FScriptorVersion = 0;
    TDatabaseMode FMode = dmNone;
    std::string FGuid;
    std::string FMasterGuid;
    std::vector<std::string> FProblems;
};

// --- the pump's per-table data ----------------------------------------------------------

// One copied field on one side: its name, its type text and, source side,
// the cast written right after its name in the select list.
struct TPumpField {
    std::string Name;
    std::string Type;
    std::string Cast;
};

struct TPumpData {
    TPumpData(TkvcSQLTransaction* vSrcTR, TkvcSQLTransaction* vDstTR) : SrcTR(vSrcTR), DstTR(vDstTR) {}
    TkvcSQLTransaction* SrcTR = nullptr;
    TkvcSQLTransaction* DstTR = nullptr;
    TExecuteAction Action = eaCreate;
    TDatabaseMode Mode = dmNone;
    std::string SrcTbl;
    std::string DstTbl;
    std::vector<TPumpField> SrcInfo; // entry i of both describes the same field
    std::vector<TPumpField> DstInfo;
    Integer SrcCount = 0;
    bool Synced = false;

    // Names through the process dialect; SrcFlds with each cast appended.
    std::string SrcFlds() const;
    std::string DstFlds() const;
    // "?name" per destination field.
    std::string DstPrms() const;
    // "name type" per field: the source type, else the destination's, else "text".
    std::string SrcMeta() const;
};

// --- scriptor classes and their registry ---------------------------------------------------

struct TprmScriptorClassInfo {
    std::string ClassName;
    TCustomSQLMakerClass SQLMakerClass = nullptr;
    std::function<std::unique_ptr<TprmCustomScriptor>()> Create;
};
using TprmCustomScriptorClass = const TprmScriptorClassInfo*;

template <typename T> TprmCustomScriptorClass ScriptorClass() {
    static const TprmScriptorClassInfo info{T().ClassName(), T::DoGetSQLMakerClass(),
                                            []() -> std::unique_ptr<TprmCustomScriptor> { return rtl::New<T>(); }};
    return &info;
}

class TprmScriptors {
public:
    // Appends the class (a class may be listed twice) and registers its maker.
    Integer Add(TprmCustomScriptorClass vClass);
    // The first class of that class name, case-insensitive; nullptr when none.
    TprmCustomScriptorClass FindClass(const std::string& vName) const;
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TprmCustomScriptorClass GetItems(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void SetItems(Integer Index, TprmCustomScriptorClass Value) { FItems.at(static_cast<size_t>(Index)) = Value; }

private:
    std::vector<TprmCustomScriptorClass> FItems;
};

namespace prmScriptor {
// The process-wide registry, made on first use.
TprmScriptors& prmScriptors();
// How many times this process has parsed a schema file (EnumFiles).
size_t SchemaFileParses();
} // namespace prmScriptor

// --- the engine -------------------------------------------------------------------------------

class TprmCustomScriptor : public TprmObject {
public:
    TprmCustomScriptor();
    ~TprmCustomScriptor() override;
    std::string ClassName() const override { return "TprmCustomScriptor"; }
    void Created() override;

    TOnScriptProgress OnProgress;
    TOnScriptProgress OnSubProgress;
    TOnScriptMessage OnMessage;

    TprmSQLRootItem* Root() const { return FRoot.get(); }
    TCustomSQLMaker* SQLMaker() const { return FSQLMaker.get(); }
    const std::shared_ptr<IMiscParams>& Params() const { return FParams; }

    std::string Host() const { return ParamText("DBHost"); }
    std::string Port() const { return ParamText("DBPort"); }
    std::string UserName() const { return ParamText("DBUserName"); }
    void SetUserName(const std::string& Value) { SetParamText("DBUserName", Value); }
    std::string Password() const { return ParamText("DBPassword"); }
    void SetPassword(const std::string& Value) { SetParamText("DBPassword", Value); }
    std::string CharacterSet() const { return ParamText("CharacterSet"); }
    bool SafeMode() const { return ParamBool("SafeMode"); }
    bool HideInfo() const { return ParamBool("HideInfo"); }

    // The class name without its first letter.
    virtual std::string Name() const;

    // --- project
    std::unique_ptr<TCustomSQLMaker> CreateSQLMaker();
    // Every "*.psq" of the folder merged into the root, then the top items
    // sorted by their "Priority". A file is parsed once in a process while
    // its bytes stay the same; each scriptor gets a copy of its own.
    void EnumFiles(const std::string& vResourcePath);
    Integer Count() const;

    // --- factories and forwarders
    std::unique_ptr<TkvcSQLConnection> CreateConnection();
    std::unique_ptr<TkvcSQLTransaction> CreateTransaction(TkvcSQLConnection& vConnection);
    std::unique_ptr<TkvcSQLCommand> CreateCommand(TkvcSQLTransaction& vTransaction, TCommandType vType);
    std::unique_ptr<TprmCustomDBIni> CreateDBIni(TkvcSQLTransaction& vTransaction, const std::string& vTableName,
                                                 const std::string& vPrefix);
    [[nodiscard]] bool DatabaseAction(const std::string& vName, TDatabaseAction vAction, const std::string& vNewName);
    void CloseDBConnections(const std::string& vDatabaseName);
    bool DatabaseExist(const std::string&) { return false; }

    // --- runs
    [[nodiscard]] bool CreateDB(const std::string& vDatabaseName);
    [[nodiscard]] bool RebuildDB(const std::string& vDatabaseName);
    [[nodiscard]] bool RoundDB(const std::string& vDatabaseName, const std::string& vRoundName);
    [[nodiscard]] bool CreateSlaveDB(const std::string& vDatabaseName, const std::string& vSlaveName);
    [[nodiscard]] bool MakeMasterdDB(const std::string& vDatabaseName);
    [[nodiscard]] bool Execute(const std::string& vDatabaseName, const std::string& vTemplateName,
                               TExecuteAction vAction, const std::string& vSourceCharacterSet);

    // By name, on a connection of its own, a current database is also run
    // through the project's "Check" items (TDatabaseInfoList::Problems).
    std::unique_ptr<TDatabaseInfoList> Check(const std::string& vDatabaseName);
    std::unique_ptr<TDatabaseInfoList> Check(TkvcSQLConnection& vConnection);
    std::unique_ptr<TDatabaseInfoList> Check(TkvcSQLTransaction& vTransaction);
    // Creates a missing database (answering what the create answered) or
    // rebuilds one that Check finds out of date.
    [[nodiscard]] bool AutoDB(const std::string& vDatabaseName, bool vAutoCreate);

    void HandleEvents(TExecuteAction vAction, TkvcSQLTransaction* vSource, TkvcSQLTransaction* vDestination,
                      TEventAction vEvent);
    [[nodiscard]] bool AcceptAction(const std::string& vSource, const std::string& vDestination,
                                    TExecuteAction vAction);
    std::string SDBName(const std::string& vName) const;

    void DoMessage(const std::string& vText, bool vNewLine = true);
    void DoProgress(Integer vPercent);
    void DoSubProgress(Integer vPercent);

    // --- the pump
    void Pump(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vDestination, TExecuteAction vAction,
              TDatabaseMode vMode);
    void AssignValue(TkvcSQLCommand& vSource, TkvcSQLCommand& vDestination, TkvcField& vField, TkvcParam& vParam);
    std::string DoCastToType(const std::string& vSourceType, const std::string& vDestinationType);

    virtual void ExecuteBuffer(TkvcSQLTransaction& vTransaction, TprmSQLBuffer& vBuffer);

protected:
    virtual std::unique_ptr<TprmSQLRootItem> DoCreateSQLRootItem();
    virtual TCustomSQLMakerClass GetSQLMakerClass() const { return nullptr; }
    virtual std::string DoGetSelectSQL(const std::string& vTableName, const std::string& vFieldList);
    virtual std::unique_ptr<TprmCustomDBIni> DoCreateDBIni(TkvcSQLTransaction& /*vTransaction*/,
                                                           const std::string& /*vTableName*/,
                                                           const std::string& /*vPrefix*/) {
        return nullptr;
    }
    virtual bool DoAcceptAction(const std::string& /*vSource*/, const std::string& /*vDestination*/,
                                TExecuteAction /*vAction*/, std::string& /*vMessage*/) {
        return true;
    }
    virtual std::unique_ptr<TkvcSQLConnection> DoCreateConnection() { return nullptr; }
    virtual std::unique_ptr<TkvcSQLTransaction> DoCreateTransaction(TkvcSQLConnection& /*vConnection*/) {
        return nullptr;
    }
    virtual std::unique_ptr<TkvcSQLCommand> DoCreateCommand(TkvcSQLTransaction& /*vTransaction*/,
                                                            TCommandType /*vType*/) {
        return nullptr;
    }
    virtual bool DoDatabaseAction(const std::string& /*vName*/, TDatabaseAction /*vAction*/,
                                  const std::string& /*vNewName*/) {
        return false;
    }
    virtual void DoAssignValue(TkvcSQLCommand& vSource, TkvcSQLCommand& vDestination, TkvcField& vField,
                               TkvcParam& vParam);
    virtual void DoBeforePump(TkvcSQLTransaction& /*vSource*/, TkvcSQLTransaction& /*vDestination*/,
                              TExecuteAction /*vAction*/, TDatabaseMode /*vMode*/) {}
    virtual void DoPump(TPumpData& vData);
    virtual void DoAfterPump(TkvcSQLTransaction& /*vSource*/, TkvcSQLTransaction& /*vDestination*/,
                             TExecuteAction /*vAction*/, TDatabaseMode /*vMode*/) {}
    virtual void DoCastToType(const std::string& /*vSourceType*/, const std::string& /*vDestinationType*/,
                              std::string& vCast) {
        vCast.clear();
    }
    virtual void ValidateExecute(const std::string& /*vDatabaseName*/, const std::string& /*vTemplateName*/,
                                 TExecuteAction /*vAction*/, const std::string& /*vSourceCharacterSet*/) {}
    virtual void DoCloseDBConnections(const std::string& /*vDatabaseName*/) {}
    virtual void DoCustomRound(TkvcSQLTransaction* /*vSource*/, TkvcSQLTransaction& /*vDestination*/) {}
    virtual void DoExecute(TkvcSQLTransaction* /*vSource*/, TkvcSQLTransaction& /*vDestination*/,
                           TExecuteAction /*vAction*/) {}
    virtual void DoStart(TkvcSQLTransaction* /*vSource*/, TkvcSQLTransaction& /*vDestination*/,
                         TExecuteAction /*vAction*/) {}
    virtual void DoInitScriptor() {}
    virtual void DoStatementError(const std::string& /*vStatement*/) {}

    std::string ParamText(const std::string& vName) const;
    bool ParamBool(const std::string& vName) const;
    void SetParamText(const std::string& vName, const std::string& vValue);

private:
    TDatabaseMode RunMode(TExecuteAction vAction, TkvcSQLTransaction* vSource);
    void WriteSettings(TkvcSQLTransaction& vDestination, TDatabaseMode vMode);
    void RegisterSlave(TkvcSQLTransaction& vMaster, TkvcSQLTransaction& vSlave, const std::string& vSlaveName,
                       const std::string& vMasterName);
    [[nodiscard]] bool SwapRebuilt(const std::string& vDatabaseName);
    void RunChecks(TkvcSQLConnection& vConnection, TDatabaseInfoList& vList);
    Integer CountTable(TkvcSQLTransaction& vTransaction, const std::string& vTable, const std::string& vWhere);

    std::unique_ptr<TprmSQLRootItem> FRoot;
    std::unique_ptr<TCustomSQLMaker> FSQLMaker;
    std::shared_ptr<IMiscParams> FParams;
};

namespace prmScriptor {
// Writes a failed command to the log: its SQL with the connection's password
// masked, then (in debug mode only) its field and parameter values. Never raises.
void LogCMD(TkvcSQLCommand& vCommand) noexcept;
} // namespace prmScriptor

// --- the sync scriptor --------------------------------------------------------------------

class TDBSyncManager;
struct TDBSyncManagerClassInfo;
// A replication manager class (prmSyncManager.h); nullptr for none.
using TDBSyncManagerClass = const TDBSyncManagerClassInfo*;

enum TSyncDirection : int { sdMTS, sdSTM };
enum TSyncAction : int { saInsert, saUpdate, saDelete };

// The base of the dialect scriptors; a program that replicates supplies its
// replication manager class (the run itself is in prmSyncManager.cpp).
class TprmSyncScriptor : public TprmCustomScriptor {
public:
    std::string ClassName() const override { return "TprmSyncScriptor"; }

    // One replication run of a manager of SyncManagerClass. Answers whether
    // the run completed; false, and nothing done, without a manager class.
    [[nodiscard]] bool Sync();
    TDBSyncManagerClass SyncManagerClass() { return DoGetSyncManagerClass(); }
    std::unique_ptr<TDBSyncManager> CreateSyncManager();

protected:
    virtual std::unique_ptr<TDBSyncManager> DoCreateSyncManager();
    virtual TDBSyncManagerClass DoGetSyncManagerClass() { return nullptr; }
};

namespace prmScriptor {
// Inserts a "Syncs" row (SyncID given unless 0, else assigned by the
// database) and answers its SyncID.
Int64 InsertIntoSync(TkvcSQLTransaction& vTransaction, Int64 vSyncID, Int64 vFinal, TDateTime vDate,
                     const std::string& vGuid, Integer vMode);
} // namespace prmScriptor
