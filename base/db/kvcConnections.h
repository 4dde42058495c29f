#pragma once

// The engine-neutral model of the database layer: connections, transactions
// and commands, and the value holders a command works with (columns, fields,
// parameters and binds).
//
// The usual pattern of a caller:
//
//   auto command = transaction->CreateCommand("select * from t where id = ?id");
//   kvFields::WriteAsInteger(command->Param("id"), 7);
//   while (command->Fetch())
//       use(kvFields::ReadAsString(command->Field("name")));
//
// Engines derive the three classes and fill in the Do... operations; the state
// flags, the nesting of transactions, the fetch loop and the checks live here
// once. Values are never copied on their way through the model: a field or a
// parameter is an object with virtual typed accessors, so an engine's own
// field class reads straight out of the engine's row buffer and its parameter
// class writes straight into its bind slots. The variant-valued kinds at the
// end are for engines that keep values in memory.
//
// Construction and destruction. Connections, transactions and commands finish
// their set-up in Created(), so they are made with rtl::New (or through the
// factories: CreateTransaction, CreateCommand). Their destructors stop, close
// and disconnect through engine operations, which C++ cannot reach from a base
// destructor: the destructor of every concrete engine class calls
// BeforeDestruction() first. (A base destructor that finds it was not called
// still cuts every link, so nothing dangles; only the engine call is missed.)
//
// Ownership: whoever creates a connection, transaction or command frees it. A
// connection lists its transactions and a transaction its commands without
// owning them, so that the one that goes first stops and detaches the others.

#include "base/db/kvcCommons.h"

#include "base/commons/kvClasses.h"
#include "base/commons/kvFields.h"
#include "base/commons/kvTypes.h"

#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/rtl/rtlVariant.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TkvcConnection;
class TkvcTransaction;
class TkvcCommand;
class TkvcColumn;
class TkvcColumns;
class TkvcField;
class TkvcFields;
class TkvcParam;
class TkvcParams;
class TkvcBinds;

// --- enumerations (ordinals are fixed) ------------------------------------------

enum TkvcCapability : int {
    ccDB,
    ccAlias,
    ccPath,
    ccCreate,
    ccDrop,
    ccSQL,
    ccNetwork,
    ccBrowse,
    ccStrict,
    ccTransaction,
    ccMultiTransaction
};
using TkvcCapabilities = TSet<TkvcCapability, 11>;

enum TkvcState : int { cstCreated };
using TkvcStates = TSet<TkvcState, 1>;

enum TkvcMode : int { mcmStrict, mcmAutoStart };
using TkvcModes = TSet<TkvcMode, 2>;

enum TkvcTransactionBehavior : int { sbhStrict, sbhMultiple, sbhEmulate };
using TkvcTransactionBehaviors = TSet<TkvcTransactionBehavior, 3>;

// Ordered: a rollback is stronger than a commit.
enum TkvcTransactionAction : int { sdaCommit, sdaRollback };

enum TkvcCommandOption : int { cmoReplaceParams, cmoTruncate, cmoCorrectDate };
using TkvcCommandOptions = TSet<TkvcCommandOption, 3>;

enum TkvcFetchOption : int { asObject, asNames, asIndex };
using TkvcFetchOptions = TSet<TkvcFetchOption, 3>;

// Whether a column must hold a value or may be null.
enum TkvDataOption : int { doRequired, doNullable };
using TkvDataOptions = TSet<TkvDataOption, 2>;

// Where and as whom a connection logs in. The port is text.
struct TkvcServerInfo {
    std::string Host;
    std::string Port;
    std::string UserName;
    std::string Password;
    std::string Role;
};

// A class reference of a connection class: besides identity and virtual
// constructor, what the class answers without an instance. An engine class
// declares
//
//   static std::string ClassEngineName() { return "SQLite"; }
//   static TkvcCapabilities ClassCapabilities() { return {ccDB, ccSQL, ...}; }
//   TkvcConnectionClass ClassType() const override { return TkvcConnectionClass::Of<ThisClass>(); }
class TkvcConnectionClass : public TkvcClassRef<TkvcConnection> {
public:
    TkvcConnectionClass() = default;

    template <std::derived_from<TkvcConnection> T> static TkvcConnectionClass Of() {
        TkvcConnectionClass ref(TkvcClassRef<TkvcConnection>::Of<T>());
        ref.FEngineName = &T::ClassEngineName;
        ref.FCapabilities = &T::ClassCapabilities;
        return ref;
    }

    // Empty and no capabilities for an empty reference.
    std::string EngineName() const { return FEngineName ? FEngineName() : std::string(); }
    TkvcCapabilities Capabilities() const { return FCapabilities ? FCapabilities() : TkvcCapabilities(); }

private:
    explicit TkvcConnectionClass(TkvcClassRef<TkvcConnection> Ref) : TkvcClassRef<TkvcConnection>(Ref) {}

    std::string (*FEngineName)() = nullptr;
    TkvcCapabilities (*FCapabilities)() = nullptr;
};

// --- connections -------------------------------------------------------------------

// The transactions created on one connection (not owned).
class TkvcTransactions : public TkvObjectList<TkvcTransaction> {
public:
    TkvcTransactions() : TkvObjectList<TkvcTransaction>(false) {}
    std::string ClassName() const override { return "TkvcTransactions"; }

    bool IsAnyActive() const;
    // Stops every active transaction, in list order.
    void Stop();
};

class TkvcConnection : public TkvcObject {
public:
    TkvcConnection();
    ~TkvcConnection() override;
    std::string ClassName() const override { return "TkvcConnection"; }

    // The class reference of the engine class (see TkvcConnectionClass).
    virtual TkvcConnectionClass ClassType() const = 0;
    std::string EngineName() const { return ClassType().EngineName(); }
    TkvcCapabilities Capabilities() const { return ClassType().Capabilities(); }
    // mcmStrict in Mode or ccStrict among the class's capabilities.
    virtual bool IsStrict() const;

    // Connects: the Prepare hook, "Connection is connected" when connected,
    // DoConnect, then DoConnected and OnConnected once the engine reports the
    // connection. An engine error keeps its class; the password is hidden in
    // its message.
    void Connect();
    void Open() { Connect(); }
    // "Connection is not connected" when not connected; DoDisconnect, then
    // DoDisconnected and OnDisconnected once the engine reports it closed.
    void Disconnect();
    void Close() { Disconnect(); }
    bool Connected() const { return GetConnected(); }
    // Connects or disconnects only when Value differs from the current state.
    void SetConnected(bool Value);
    bool Active() const { return GetConnected(); }
    void SetActive(bool Value) { SetConnected(Value); }

    // Raise "Connection is not connected" / "Connection is connected".
    void CheckActive() const;
    void CheckInactive() const;

    // Server settings. The whole record is refused while connected; the
    // single members are written as they are.
    const TkvcServerInfo& ServerInfo() const { return FServerInfo; }
    void SetServerInfo(const TkvcServerInfo& Value);
    const std::string& Host() const { return FServerInfo.Host; }
    void SetHost(const std::string& Value) { FServerInfo.Host = Value; }
    const std::string& Port() const { return FServerInfo.Port; }
    void SetPort(const std::string& Value) { FServerInfo.Port = Value; }
    const std::string& UserName() const { return FServerInfo.UserName; }
    void SetUserName(const std::string& Value) { FServerInfo.UserName = Value; }
    const std::string& Password() const { return FServerInfo.Password; }
    void SetPassword(const std::string& Value) { FServerInfo.Password = Value; }
    const std::string& Role() const { return FServerInfo.Role; }
    void SetRole(const std::string& Value) { FServerInfo.Role = Value; }

    // Engine options as text lines. Changing them while connected raises
    // "Connection is connected"; every change sets ParamsChanged.
    TStrings& Params() { return FParams; }
    const TStrings& Params() const { return FParams; }
    // Copies the lines.
    void SetParams(const TStrings& Value);
    bool ParamsChanged() const { return FParamsChanged; }
    void SetParamsChanged(bool Value) { FParamsChanged = Value; }

    // When set, every transaction created on the connection starts at once.
    bool AutoStart() const { return FAutoStart; }
    void SetAutoStart(bool Value) { FAutoStart = Value; }
    // The database: a name, an alias or a file path, as the engine reads it.
    const std::string& Resource() const { return FResource; }
    void SetResource(const std::string& Value) { FResource = Value; }

    TkvcTransactions& Transactions() { return FTransactions; }
    const TkvcTransactions& Transactions() const { return FTransactions; }
    // How deep the emulated transactions are nested on this connection.
    Integer StartCount() const { return FStartCount; }

    // Facts an engine has marked; only ever added to.
    TkvcStates States() const { return FStates; }
    void SetState(TkvcState State) { FStates.Include(State); }
    TkvcModes Mode() const { return FMode; }
    void SetMode(TkvcModes Value) { FMode = Value; }

    std::function<void(TObject* Sender)> OnConnected;
    std::function<void(TObject* Sender)> OnDisconnected;

    // DoInit.
    void Created() override;

protected:
    virtual void DoConnect() = 0;
    virtual void DoConnected() {}
    virtual void DoDisconnect() = 0;
    virtual void DoDisconnected() {}
    virtual bool GetConnected() const = 0;
    virtual void DoInit() {}
    // Runs first in Connect, before any check.
    virtual void Prepare() {}

    // Stops the active transactions, detaches all of them and disconnects;
    // the destructor of every concrete engine class calls it first. Runs once.
    void BeforeDestruction();

private:
    friend class TkvcTransaction;

    TkvcServerInfo FServerInfo;
    TStringList FParams;
    bool FParamsChanged = true;
    bool FAutoStart = false;
    std::string FResource;
    TkvcTransactions FTransactions;
    Integer FStartCount = 0;
    // What the emulated engine transaction ends with: any rollback asked for
    // inside the nesting wins over the commits.
    TkvcTransactionAction FPendingAction = sdaCommit;
    // A statement of the open emulated engine transaction failed.
    bool FFailed = false;
    TkvcStates FStates;
    TkvcModes FMode;
    bool FDestroyed = false;
};

// --- transactions ------------------------------------------------------------------

class TkvcTransaction : public TkvcLinksObject {
public:
    // The behaviours follow the connection class's capabilities: sbhStrict
    // with ccStrict; with ccTransaction, sbhMultiple when ccMultiTransaction is
    // there too, else sbhEmulate. Without ccTransaction the engine is never
    // asked to start or stop.
    explicit TkvcTransaction(TkvcConnection* Connection);
    TkvcTransaction(TkvcConnection* Connection, TkvcTransactionBehaviors Behaviors);
    ~TkvcTransaction() override;
    std::string ClassName() const override { return "TkvcTransaction"; }

    // Starts when the connection's AutoStart is set.
    void Created() override;

    // Engine options; changing them while active raises "Transaction is
    // active/opened"; every change sets ParamsChanged.
    TStrings& Params() { return FParams; }
    const TStrings& Params() const { return FParams; }
    void SetParams(const TStrings& Value);
    bool ParamsChanged() const { return FParamsChanged; }
    void SetParamsChanged(bool Value) { FParamsChanged = Value; }

    TkvcConnection* Connection() const { return FConnection; }
    // Leaves the old connection's list and joins the new one's.
    void SetConnection(TkvcConnection* Value);

    // Starts minus non-retaining stops of this object; active while above 0.
    Integer StartCount() const { return FStartCount; }
    bool Active() const { return GetActive(); }
    // Starts or stops only when Value differs from the current state.
    void SetActive(bool Value);
    // What Stop does (sdaCommit unless changed).
    TkvcTransactionAction Action() const { return FAction; }
    void SetAction(TkvcTransactionAction Value) { FAction = Value; }
    // The strongest action this object asked for in an emulated nesting.
    TkvcTransactionAction CurrentAction() const { return FCurrentAction; }
    bool IsInit() const { return FIsInit; }
    TkvcTransactionBehaviors Behaviors() const { return FBehaviors; }

    void Start() { InternalStart(); }
    virtual void Commit(bool Retaining = false);
    virtual void Rollback(bool Retaining = false);
    void CommitRetaining() { Commit(true); }
    void RollbackRetaining() { Rollback(true); }
    void Stop() { InternalStop(FAction, false); }

    // Raise "Transaction is not active/opened" / "Transaction is active/opened".
    void CheckActive() const;
    void CheckInactive() const;

    // Whether a statement failed inside the engine transaction this object
    // takes part in while it is open (with emulated nesting the one engine
    // transaction of the connection). Such a transaction is rolled back when
    // its object goes while still active, and starting it again raises until
    // it has been stopped. Commands mark it when a statement raises; the stop
    // that ends the engine transaction clears it.
    bool Failed() const;
    void MarkFailed();

protected:
    virtual bool GetActive() const { return FStartCount > 0; }
    virtual void DoInit() {}
    virtual void DoStart() = 0;
    virtual void DoStop(TkvcTransactionAction Action, bool Retaining) = 0;
    virtual void InternalStart();
    virtual void InternalStop(TkvcTransactionAction Action, bool Retaining);

    // Ends the transaction when active, cuts the links of its commands and
    // leaves the connection; the destructor of every concrete engine class
    // calls it first. Runs once and never raises (see EndOnDestruction).
    void BeforeDestruction() noexcept;

private:
    friend class TkvcConnection;

    static TkvcTransactionBehaviors BehaviorsOf(const TkvcConnection* Connection);
    void StopEmulated(TkvcTransactionAction Action, bool Retaining);
    // Whether the engine transaction of this object is open.
    bool EngineOpen() const;
    // After a stop raised: a retaining stop leaves the engine transaction in
    // doubt (marked failed); a final one has ended it, so the nesting ends.
    void StopFailed(bool Retaining);
    // Stops an active transaction that is going away: by its Action when it
    // ends normally, with a rollback when it goes while an exception unwinds
    // or after a statement of it failed. A failure is logged
    // (kvcCommons::LogFailure), never raised.
    void EndOnDestruction() noexcept;

    TStringList FParams;
    TkvcConnection* FConnection = nullptr;
    Integer FStartCount = 0;
    TkvcTransactionAction FAction = sdaCommit;
    bool FParamsChanged = true;
    bool FIsInit = false;
    TkvcTransactionAction FCurrentAction = sdaCommit;
    TkvcTransactionBehaviors FBehaviors;
    bool FDestroyed = false;
    // A statement of this object's own engine transaction failed (without
    // emulated nesting; with it the connection keeps the mark).
    bool FFailed = false;
    // std::uncaught_exceptions() when the engine transaction last started
    // from this object: more of them at destruction means it goes while an
    // exception unwinds.
    int FUncaughtAtStart = 0;
};

// An object linked to a transaction.
class TkvcLinkTransaction : public TkvcLinkObject {
public:
    TkvcLinkTransaction() = default;
    explicit TkvcLinkTransaction(TkvcTransaction* Transaction) : TkvcLinkObject(Transaction) {}
    std::string ClassName() const override { return "TkvcLinkTransaction"; }

    // The link as a transaction (nullptr when unlinked).
    TkvcTransaction* Transaction() const;
};

// --- value holders -------------------------------------------------------------------

// What columns, fields and parameters share: a data type and a name.
class TkvcItem : public TkvCustomField {
public:
    std::string ClassName() const override { return "TkvcItem"; }

    virtual std::string GetName() const = 0;

    TkvDataType DataType() const { return FDataType; }
    void SetDataType(TkvDataType Value) { FDataType = Value; }
    TkvBlobType BlobType() const { return FBlobType; }
    void SetBlobType(TkvBlobType Value) { FBlobType = Value; }

    // dtInteger, dtCurrency and dtFloat.
    bool IsNumber() const;

    // The text form editors and exports use: for a binary blob the bytes as
    // hexadecimal digits (and back), for every other type the string value.
    std::string GetAsText() const override;
    void SetAsText(const std::string& Value) override;

private:
    TkvDataType FDataType = dtUnknown;
    TkvBlobType FBlobType = blobBinary;
};

using TkvcColumnClass = TkvcClassRef<TkvcColumn>;

namespace kvcConnections {

// A name as the item lists index it: lower-cased (AnsiLowerCase). Names of
// ASCII characters, nearly all of them, are folded into a buffer on the stack.
class TFoldedName {
public:
    explicit TFoldedName(std::string_view Name) {
        bool upper = false;
        for (const char c : Name) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                FOwned = rtl::AnsiLowerCase(Name);
                FView = FOwned;
                return;
            }
            upper = upper || (c >= 'A' && c <= 'Z');
        }
        if (!upper) {
            FView = Name;
            return;
        }
        char* target = FBuffer;
        if (Name.size() > sizeof(FBuffer)) {
            FOwned.resize(Name.size());
            target = FOwned.data();
        }
        for (size_t i = 0; i < Name.size(); ++i)
            target[i] = Name[i] >= 'A' && Name[i] <= 'Z' ? static_cast<char>(Name[i] + ('a' - 'A')) : Name[i];
        FView = std::string_view(target, Name.size());
    }
    TFoldedName(const TFoldedName&) = delete;
    TFoldedName& operator=(const TFoldedName&) = delete;

    std::string_view View() const { return FView; }

private:
    char FBuffer[64];
    std::string FOwned;
    std::string_view FView;
};

// Hashes stored names and looked-up views alike, so a look-up makes no string.
// Not declared noexcept on purpose: the standard library then keeps each
// name's hash beside it, and walking a bucket compares hashes, not names.
struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view Name) const { return std::hash<std::string_view>{}(Name); }
};

} // namespace kvcConnections

// The items of a list by name: Find ignores case (through an index of the
// lower-cased names); of several items of one name the one added last answers,
// and when it leaves, the one added before it answers again.
template <std::derived_from<TkvcItem> T> class TkvcItems : public TkvCustomFields<T> {
public:
    TkvcItems() { FDic.reserve(256); }
    // The index goes before the items.
    ~TkvcItems() override {
        FDic.clear();
        FIndexing = false;
        this->Clear();
    }
    std::string ClassName() const override { return "TkvcItems"; }

    // nullptr when no item has that name (or the name is empty). One hash
    // look-up whatever the count; an ASCII name is folded without allocating.
    T* Find(std::string_view Name) const {
        if (Name.empty()) return nullptr;
        kvcConnections::TFoldedName folded(Name);
        auto found = FDic.find(folded.View());
        return found == FDic.end() ? nullptr : found->second.Last;
    }

protected:
    void Notify(T* Item, TCollectionNotification Action) override {
        if (FIndexing && Item != nullptr) {
            if (Action == cnAdded) Index(Item);
            if (Action == cnExtracted || Action == cnRemoved) Unindex(Item);
        }
        TkvCustomFields<T>::Notify(Item, Action);
    }

private:
    // The items of one name: the one that answers kept in the index entry
    // itself, the ones added before it (rare) aside.
    struct TNamed {
        T* Last = nullptr;
        std::vector<T*> Earlier;
    };

    void Index(T* Item) {
        TNamed& named = FDic[std::string(kvcConnections::TFoldedName(Item->GetName()).View())];
        if (named.Last != nullptr) named.Earlier.push_back(named.Last);
        named.Last = Item;
    }

    void Unindex(T* Item) {
        auto filed = FDic.find(kvcConnections::TFoldedName(Item->GetName()).View());
        if (filed == FDic.end()) return;
        TNamed& named = filed->second;
        if (named.Last == Item) {
            if (named.Earlier.empty()) {
                FDic.erase(filed);
                return;
            }
            named.Last = named.Earlier.back();
            named.Earlier.pop_back();
            return;
        }
        for (auto it = named.Earlier.rbegin(); it != named.Earlier.rend(); ++it) {
            if (*it == Item) {
                named.Earlier.erase(std::next(it).base());
                break;
            }
        }
    }

    std::unordered_map<std::string, TNamed, kvcConnections::TNameHash, std::equal_to<>> FDic;
    bool FIndexing = true;
};

// One result column of a command. It describes the column and holds no value:
// reading or writing a value raises "Field have no value, You must not use
// it, try use Fields!"; IsNull reads false.
class TkvcColumn : public TkvcItem {
public:
    std::string ClassName() const override { return "TkvcColumn"; }

    // The class of this column, for copies of a column list.
    virtual TkvcColumnClass ClassType() const { return TkvcColumnClass::Of<TkvcColumn>(); }

    std::string GetName() const override { return FName; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    // The qualified name as the engine reports it.
    const std::string& FullName() const { return FFullName; }
    void SetFullName(const std::string& Value) { FFullName = Value; }
    Integer Decimals() const { return FDecimals; }
    void SetDecimals(Integer Value) { FDecimals = Value; }
    Integer Index() const { return FIndex; }
    void SetIndex(Integer Value) { FIndex = Value; }
    Integer MaxSize() const { return FMaxSize; }
    void SetMaxSize(Integer Value) { FMaxSize = Value; }
    TkvDataOptions Options() const { return FOptions; }
    void SetOptions(TkvDataOptions Value) { FOptions = Value; }
    // The engine's own type name.
    const std::string& MetaType() const { return FMetaType; }
    void SetMetaType(const std::string& Value) { FMetaType = Value; }
    int16_t Scale() const { return FScale; }
    void SetScale(int16_t Value) { FScale = Value; }
    Int64 Size() const { return FSize; }
    virtual void SetSize(Int64 Value) { FSize = Value; }
    TkvSubType SubType() const { return FSubType; }
    void SetSubType(TkvSubType Value) { FSubType = Value; }

    Variant GetValue() const override;
    void SetValue(const Variant& Value) override;
    bool GetIsNull() const override { return false; }
    void SetIsNull(bool Value) override;

private:
    Integer FDecimals = 0;
    std::string FFullName;
    std::string FName;
    Integer FIndex = 0;
    Integer FMaxSize = 0;
    TkvDataOptions FOptions;
    std::string FMetaType;
    int16_t FScale = 0;
    Int64 FSize = 0;
    TkvSubType FSubType = dstBinary;
};

// The columns of a command's result (owned).
class TkvcColumns : public TkvcItems<TkvcColumn> {
public:
    std::string ClassName() const override { return "TkvcColumns"; }

    using TkvcItems<TkvcColumn>::Add;
    // A new column of ColumnClass (a plain TkvcColumn for an empty
    // reference) with Index, Name, FullName = Name and DataType, appended.
    TkvcColumn* Add(Integer Index, const std::string& Name, TkvDataType DataType,
                    const TkvcColumnClass& ColumnClass = {});
    // The same at the next index, as a plain column.
    TkvcColumn* Add(const std::string& Name, TkvDataType DataType);

    // Replaces the columns with copies of Source's (same classes, all
    // descriptions).
    virtual void Assign(const TkvcColumns& Source);
    // Adds a plain column per column of From, with its name and data type
    // (or the given data type).
    void Clone(const TkvcColumns& From);
    void Clone(const TkvcColumns& From, TkvDataType DataType);
};

// A value-bearing item: the typed accessors of TkvCustomField.
class TkvcCustomField : public TkvcItem {
public:
    std::string ClassName() const override { return "TkvcCustomField"; }
};

// A field of the current row, described by its column (not owned).
class TkvcField : public TkvcCustomField {
public:
    explicit TkvcField(TkvcColumn* Column) : FColumn(Column) {}
    std::string ClassName() const override { return "TkvcField"; }

    TkvcColumn* Column() const { return FColumn; }
    // The column's name; empty without a column.
    std::string GetName() const override;

private:
    TkvcColumn* FColumn;
};

// The fields of one row (owned), over the command's columns (not owned).
class TkvcFields : public TkvcItems<TkvcField> {
public:
    // Raises "vColumns must be not nil" without columns.
    explicit TkvcFields(TkvcColumns* Columns);
    std::string ClassName() const override { return "TkvcFields"; }

    TkvcColumns* Columns() const { return FColumns; }
    // The row's identity, when the engine reports one.
    Int64 RowID() const { return FRowID; }
    void SetRowID(Int64 Value) { FRowID = Value; }

    std::unique_ptr<TkvcField> CreateField(TkvcColumn* Column) { return DoCreateField(Column); }
    std::unique_ptr<TkvcField> CreateField(Integer Index);

    using TkvcItems<TkvcField>::Add;
    // A new field of Column, appended (and given Value).
    TkvcField* Add(TkvcColumn* Column);
    TkvcField* Add(TkvcColumn* Column, const Variant& Value);
    // The same for the column at Index; a field without column when Index is
    // not below the column count.
    TkvcField* Add(Integer Index, const Variant& Value);

    // Raises 'Field "<name>" not found' when there is none.
    TkvcField* FieldByName(std::string_view Name) const;
    // nullptr when there is none.
    TkvcField* Field(std::string_view Name) const { return Find(Name); }
    bool IsExist(std::string_view Name) const { return Find(Name) != nullptr; }
    // The field's value; unassigned when there is no such field.
    Variant Values(std::string_view Name) const;
    // Raises as FieldByName when there is no such field.
    void SetValues(std::string_view Name, const Variant& Value);

protected:
    virtual std::unique_ptr<TkvcField> DoCreateField(TkvcColumn* Column) = 0;

private:
    TkvcColumns* FColumns;
    Int64 FRowID = 0;
};

// A row kept apart from a command.
class TkvcRecord : public TkvcFields {
public:
    using TkvcFields::TkvcFields;
    std::string ClassName() const override { return "TkvcRecord"; }
};

// A named parameter of a command.
class TkvcParam : public TkvcCustomField {
public:
    std::string ClassName() const override { return "TkvcParam"; }

    std::string GetName() const override { return FName; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }

private:
    std::string FName;
};

// The parameters of a command, one per distinct name (owned).
class TkvcCustomParams : public TkvcItems<TkvcParam> {
public:
    std::string ClassName() const override { return "TkvcCustomParams"; }

    // Raises "Param <name> not found" when there is none.
    TkvcParam* ParamByName(std::string_view Name) const;
    // nullptr when there is none.
    TkvcParam* Param(std::string_view Name) const { return Find(Name); }

    using TkvcItems<TkvcParam>::Add;
    // A new parameter of that name, appended even when the name exists.
    TkvcParam* Add(const std::string& Name);
    // The parameter of that name, or a new one.
    TkvcParam* Require(const std::string& Name);

protected:
    // The engine's parameter class.
    virtual std::unique_ptr<TkvcParam> CreateParam() = 0;
};

class TkvcParams : public TkvcCustomParams {
public:
    std::string ClassName() const override { return "TkvcParams"; }
};

// One occurrence of a parameter in a statement. Engines derive it to keep
// what belongs to the occurrence (a slot number, a buffer).
class TkvcBind : public TkvcObject {
public:
    std::string ClassName() const override { return "TkvcBind"; }

    TkvcParam* Param() const { return FParam; }
    void SetParam(TkvcParam* Value) { FParam = Value; }

private:
    TkvcParam* FParam = nullptr; // not owned
};

// The occurrences of the parameters in statement order (owned).
class TkvcBinds : public TkvObjectList<TkvcBind> {
public:
    std::string ClassName() const override { return "TkvcBinds"; }

    using TkvObjectList<TkvcBind>::Add;
    // A new bind (CreateBind) of Param, appended.
    TkvcBind* Add(TkvcParam* Param);

protected:
    virtual std::unique_ptr<TkvcBind> CreateBind() { return rtl::New<TkvcBind>(); }
};

// --- commands ----------------------------------------------------------------------

class TkvcCommand : public TkvcLinkTransaction {
public:
    explicit TkvcCommand(TkvcTransaction* Transaction = nullptr) : TkvcLinkTransaction(Transaction) {}
    ~TkvcCommand() override;
    std::string ClassName() const override { return "TkvcCommand"; }

    // Makes Request, Columns, Params and Binds through the virtual factories.
    void Created() override;

    // Runs Execute when Value is true and Close when it is false, unless the
    // command already is in that state.
    void SetActive(bool Value) override;

    // The request text (the SQL text of SQL commands); any change closes the
    // command and asks for a new parse.
    TStrings& Request() { return *FRequest; }
    const TStrings& Request() const { return *FRequest; }
    void SetRequest(const TStrings& Value);

    TkvcColumns& Columns() { return *FColumns; }
    const TkvcColumns& Columns() const { return *FColumns; }
    // Copies Value into the command's own columns.
    void SetColumns(const TkvcColumns& Value) { FColumns->Assign(Value); }
    // The current row; nullptr until the engine makes one.
    TkvcFields* Fields() const { return FFields.get(); }
    void SetFields(std::unique_ptr<TkvcFields> Value) { FFields = std::move(Value); }
    TkvcParams& Params() { return *FParams; }
    const TkvcParams& Params() const { return *FParams; }
    void SetParams(std::unique_ptr<TkvcParams> Value) { FParams = std::move(Value); }
    TkvcBinds& Binds() { return *FBinds; }
    const TkvcBinds& Binds() const { return *FBinds; }

    TkvcCommandOptions Options() const { return FOptions; }
    void SetOptions(TkvcCommandOptions Value) { FOptions = Value; }

    bool Parsed() const { return FParsed; }
    bool Prepared() const { return FPrepared; }
    // -1 before the first row, 0 on the first.
    Int64 Index() const { return FIndex; }
    // A free tag for the caller.
    Int64 ID() const { return FID; }
    void SetID(Int64 Value) { FID = Value; }
    Int64 Tag() const { return FID; }
    void SetTag(Int64 Value) { FID = Value; }
    // No current row: the result is exhausted or nothing was executed.
    bool Done() const { return FDone; }
    // True until the first Next after an execute.
    bool Ready() const { return FReady; }
    bool Executed() const { return FExecuted; }
    // The row under the cursor has been handed out by Fetch.
    bool Fetched() const { return FFetched; }

    // DoParse, then Parsed.
    void Parse();
    // "Command is already prepared!" when prepared; "Transaction not
    // assigned" without transaction; parses when needed, DoPrepare, then
    // every parameter is cleared to null.
    void Prepare();
    // Execute(true).
    void Execute() { Execute(true); }
    // Runs the command; with LoadFirst the first row is loaded into Fields.
    // True when there is a row.
    bool Execute(bool LoadFirst) { return InternalExecute(LoadFirst); }
    // Moves to the next row; false past the end.
    bool Next();
    // The step of a loop that runs while Fetch is true: executes on the first
    // call, hands out the loaded row, then moves on; closes the command at the
    // end.
    bool Fetch();
    void Close();
    // Unprepares and forgets the request, the parameters and the binds.
    virtual void Clear();

    // The field of that name in the current row; nullptr when there is none
    // or no row.
    TkvcField* Field(std::string_view Name) const;
    // The parameter of that name (nullptr when none), prepared first so that
    // the value written survives the preparation.
    TkvcParam* Param(std::string_view Name);
    // The field's value (unassigned when there is no such field), prepared
    // first; "Current record not found" when there is no row.
    Variant Values(std::string_view Name);

    // For engines, from DoExecute and DoNext.
    void HitDone() { FDone = true; }
    void HitDone(bool Condition) {
        if (Condition) FDone = true;
    }
    void HitUnready() { FReady = false; }

    // Raise "Command is not active/opened", "Command is active/opened",
    // "Transaction not assigned".
    void CheckActive() const;
    void CheckInactive() const;
    void CheckTransaction() const;

    // The rows from the current one to the end as delimited text: with
    // asNames a line of the field names first; rows separated by line feeds,
    // none after the last. A value holding the delimiter, a quote or a line
    // break is quoted. Empty text when there is no row.
    std::string AsCSV(TkvcFetchOptions Options = {}, char Delimiter = ',');
    // The rows from the current one to the end as a JSON array (inside an
    // object under the key Rows, "rows" when empty, with asObject); with
    // asIndex every row carries its number as "index". Numbers and Booleans
    // are written as JSON numbers and literals, a null number or Boolean as
    // null. Empty text when there is no row.
    std::string AsJson(TkvcFetchOptions Options = {}, std::string_view Rows = {});

    // Walks the rows with Fetch: executes when not executed yet; Current is
    // the command's Fields.
    class TkvcCommandEnumerator {
    public:
        explicit TkvcCommandEnumerator(TkvcCommand* Command);
        bool MoveNext() { return FCommand->Fetch(); }
        TkvcFields* Current() const { return FCommand->Fields(); }

    private:
        TkvcCommand* FCommand;
    };
    TkvcCommandEnumerator GetEnumerator() { return TkvcCommandEnumerator(this); }

    // Range-for over the rows: for (TkvcFields* row : *command).
    class Iterator {
    public:
        explicit Iterator(TkvcCommand* Command) : FEnumerator(Command) { FMore = FEnumerator.MoveNext(); }
        TkvcFields* operator*() const { return FEnumerator.Current(); }
        Iterator& operator++() {
            FMore = FEnumerator.MoveNext();
            return *this;
        }
        friend bool operator==(const Iterator& It, std::default_sentinel_t) { return !It.FMore; }

    private:
        TkvcCommandEnumerator FEnumerator;
        bool FMore = false;
    };
    Iterator begin() { return Iterator(this); }
    std::default_sentinel_t end() { return std::default_sentinel; }

protected:
    virtual void DoParse() = 0;
    virtual void DoPrepare() = 0;
    virtual void DoUnprepare() {}
    virtual void DoExecute() = 0;
    virtual void DoNext() = 0;
    virtual void DoClose() = 0;
    // The request text changed: the command is closed (and unprepared) and
    // must be parsed again.
    virtual void DoRequestChanged(TObject* Sender);
    virtual std::unique_ptr<TkvcFields> CreateFields(TkvcColumns* Columns) = 0;
    virtual std::unique_ptr<TkvcColumns> CreateColumns() { return rtl::New<TkvcColumns>(); }
    virtual std::unique_ptr<TkvcParams> CreateParams() = 0;
    virtual std::unique_ptr<TkvcBinds> CreateBinds() { return rtl::New<TkvcBinds>(); }
    virtual bool InternalExecute(bool LoadFirst);

    // Closes the command and cuts its link; the destructor of every concrete
    // engine class calls it first. Runs once.
    void BeforeDestruction();

private:
    // Runs an engine step of the statement (prepare, execute, next); when it
    // raises, the transaction is marked failed (TkvcTransaction::MarkFailed).
    void RunStatementStep(const std::function<void()>& Step);

    std::unique_ptr<TStringList> FRequest;
    std::unique_ptr<TkvcColumns> FColumns;
    std::unique_ptr<TkvcFields> FFields;
    TkvcCommandOptions FOptions;
    std::unique_ptr<TkvcParams> FParams;
    std::unique_ptr<TkvcBinds> FBinds;
    bool FParsed = false;
    bool FPrepared = false;
    Int64 FIndex = 0;
    Int64 FID = 0;
    bool FDone = true;
    bool FReady = true;
    bool FExecuted = false;
    bool FFetched = false;
    bool FDestroyed = false;
};

// --- variant-valued kinds ----------------------------------------------------------

// A field that keeps its value in memory. Null only when the value is Null
// (an unassigned value is not null); making it null stores Null, making it
// not null turns a Null into the unassigned value.
class TkvcVariantField : public TkvcField {
public:
    using TkvcField::TkvcField;
    std::string ClassName() const override { return "TkvcVariantField"; }

    Variant GetValue() const override { return FValue; }
    void SetValue(const Variant& Value) override { FValue = Value; }
    bool GetIsNull() const override { return FValue.IsNull(); }
    void SetIsNull(bool Value) override;

private:
    Variant FValue;
};

// A parameter that keeps its value in memory, null as TkvcVariantField.
class TkvcVariantParam : public TkvcParam {
public:
    std::string ClassName() const override { return "TkvcVariantParam"; }

    Variant GetValue() const override { return FValue; }
    void SetValue(const Variant& Value) override { FValue = Value; }
    bool GetIsNull() const override { return FValue.IsNull(); }
    void SetIsNull(bool Value) override;
    // The value itself, for engines that read it without a copy.
    const Variant& StoredValue() const { return FValue; }

private:
    Variant FValue;
};

class TkvcVariantFields : public TkvcFields {
public:
    using TkvcFields::TkvcFields;
    std::string ClassName() const override { return "TkvcVariantFields"; }

protected:
    std::unique_ptr<TkvcField> DoCreateField(TkvcColumn* Column) override { return rtl::New<TkvcVariantField>(Column); }
};

class TkvcVariantParams : public TkvcParams {
public:
    std::string ClassName() const override { return "TkvcVariantParams"; }

protected:
    std::unique_ptr<TkvcParam> CreateParam() override { return rtl::New<TkvcVariantParam>(); }
};

namespace kvcConnections {

// The field at Index of Fields; raises "Fields is nil" for a missing list.
TkvcField* FieldAt(const TkvcFields* Fields, Int64 Index);

} // namespace kvcConnections
