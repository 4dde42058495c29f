#pragma once

// Descriptors: the user-defined fields of elements and entries.
//
// vqeDscGuids lists the classes that may carry descriptors (registered by the
// core and the modules in start-up order); vqeDscTypes lists the value types
// a descriptor may have, one item per type and sub-type ("Text.Phone");
// TvqeDescriptorsList is the firm's descriptors as viewDescriptors shows
// them, with their list values (DscLists). Registries are main-thread only.

#include "framework/engines/prmEngines.h"
#include "framework/grids/prmTypedColumns.h"
#include "framework/objects/prmClassesLists.h"

#include "core/session/vqeElements.h"

#include "base/db/kvcSQL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What a descriptor class describes.
enum TvqeDscClassKind : int { dckNone, dckElement, dckEntry };

struct TvqeDscGuidItem {
    Integer Number = 0; // its position in vqeDscGuids
    std::string Guid;   // "Elements", "Contacts" ...
    TvqeDscClassKind Kind = dckNone;
    uint8_t Feature = 0;
    // The translation of "msg" + Guid.
    std::string Title() const;
};

class TvqeDscGuids {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TvqeDscGuidItem& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    // The item of that GUID (ASCII case ignored); nullptr when none.
    const TvqeDscGuidItem* Find(const std::string& vGuid) const;
    void Add(const std::string& vGuid, TvqeDscClassKind vKind, uint8_t vFeature);
    void Clear() { FItems.clear(); }

private:
    std::vector<TvqeDscGuidItem> FItems;
};

TvqeDscGuids& vqeDscGuids();

// One type and sub-type of descriptor values.
struct TvqeDscTypeItem {
    Integer DscType = 0;
    std::string TypeName;
    std::string SubTypeName; // "" for the type itself
    std::string EditClass;   // the editor's class name; "" until one is registered
    // "Text" or "Text.Phone".
    std::string Guid() const;
    // "msgDscType" + type name, and for a sub-type " – " (en dash) and "msgDscSubType" + its name, translated.
    std::string Title() const;
    // 0 cdtText, 1 cdtBoolean, 2 cdtNumber, 3 cdtDate, 4 cdtTime, 100/200/300 cdtCustom, else cdtNone.
    TprmColDataType ColDataType() const;
};

class TvqeDscTypes {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TvqeDscTypeItem& Items(Integer Index) const { return *FItems.at(static_cast<size_t>(Index)); }
    // Adds the type (when new) and each sub-type not registered yet; a known
    // type keeps its first name. An editor class given replaces an empty one
    // of the type (no sub-types given) or of each sub-type given.
    void RegisterItem(Integer vType, const std::string& vTypeName, const std::vector<std::string>& vSubTypes = {},
                      const std::string& vEditClass = {});
    // The item of the type and sub-type ("" for the type itself); nullptr when none.
    const TvqeDscTypeItem* FindType(Integer vType, const std::string& vSubType = {}) const;
    // The item of a GUID ("Text.Phone", "Boolean"), ASCII case ignored; nullptr when none.
    const TvqeDscTypeItem* FindType(const std::string& vGuid) const;
    // The editor class of the sub-type, else of the type; "" when none.
    std::string EditClass(Integer vType, const std::string& vSubType = {}) const;
    // The type name (of the registered type) and the sub-type joined by ".";
    // "" for an unknown type number.
    std::string Guid(Integer vType, const std::string& vSubType = {}) const;
    std::string Guid(const std::string& vTypeName, const std::string& vSubType = {}) const;

private:
    std::vector<std::unique_ptr<TvqeDscTypeItem>> FItems;
};

// The core's types 0 "Text" (+ "Phone", "Email"), 1 "Boolean", 2 "Number",
// 3 "Date", 4 "Time", 100 "List", 200 "Multi"; modules add theirs.
TvqeDscTypes& vqeDscTypes();

// How a report lays out a descriptor's value column.
enum TvqeDscLayoutClass : int { dlcText, dlcBoolean, dlcCurrency, dlcDateTime };

namespace vqeClasses {

// Appends a class to vqeDscGuids; vID (the caller's constant) is not stored.
void RegisterDscGuid(Integer vID, const std::string& vGuid, TvqeDscClassKind vKind, uint8_t vFeature = 0);
// "?Class = any(\"DscGuids\")" (bind the class to "Class"); "" for an empty class.
std::string DscFilter(const std::string& vClass);
// The descriptor's column name "Dcv<id><guid>", double-quoted when asked;
// ESQLTextError unless it is an identifier ([A-Za-z_][A-Za-z0-9_]*).
std::string DscField(Integer vID, const std::string& vGuid, bool vQuoted);
// 1 Boolean, 2 currency, 3 and 4 date-time, anything else text.
TvqeDscLayoutClass DscLayoutClass(Integer vDscType);
// The elements of a one-dimensional PostgreSQL text array ("{a,\"b c\"}").
std::vector<std::string> ParseTextArray(std::string_view vText);

} // namespace vqeClasses

// One row of viewDescriptors.
struct TvqeDscItem {
    Integer DscID = 0;
    std::string DscName;
    std::string DscCode;
    Integer DscClass = 0;
    Integer DscType = 0;
    std::string DscTypeName;
    std::string DscSubTypeName;
    Integer DscSize = 0;
    bool DscNotEmpty = false;
    bool DscNoDuplicate = false;
    std::string DscDefault;
    Integer ElmParent = 0;
    std::string DscGuidsText; // the text array as stored ("{Elements,Contacts}")
    std::vector<std::string> DscGuids;
    // The registered type item of DscType and DscSubTypeName; nullptr when unknown.
    const TvqeDscTypeItem* DscTypeItem() const;
    std::string DscTypeEditClass() const;
};

// The list values of every descriptor (DscLists rows), by DclID.
class TvqeDclList {
public:
    // Reads every DscLists row.
    void ReLoad1(TkvcSQLTransaction& vTransaction);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TDscListsRec& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    const TDscListsRec* Find(Integer vID) const;
    // The DclName; "" for 0 or an unknown id.
    std::string Lookup(Integer vID) const;
    // The item and its descendants as integer array text ("{4,9}"); "{-1}" when the item is unknown.
    std::string DclTreeItems(Integer vItem) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<TDscListsRec> FItems;
};

class TvqeDescriptorsList {
public:
    // Reads viewDescriptors and the list values again.
    void ReLoad(TkvcSQLTransaction& vTransaction);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TvqeDscItem& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    const TvqeDscItem* Find(Integer vID) const;
    // The highest DscID; 0 when empty.
    Integer MaxID() const { return FMaxID; }
    // The type of that descriptor; -1 for an unknown id.
    Integer DscType(Integer vID) const;
    // An array of MaxID + 1 marking (Hit 1) each descriptor of one of the
    // classes: Name = DscName, Code = its GUIDs text, Tag = type, Data = DscClass.
    TKeyArray EnumClasses(const std::vector<std::string>& vGuids) const;
    // By class numbers: a descriptor's old DscClass, or the position of its class in vqeDscGuids.
    TKeyArray EnumClasses(const std::vector<Integer>& vClasses) const;
    // An array of MaxID + 1 marking (Hit 1) the members of the DscGroups row:
    // Name = DscName, Code = sub-type name, Tag = type, Data = id; none for group 0.
    TKeyArray EnumDscGroupItems(TkvcSQLTransaction& vTransaction, Integer vGroup) const;
    const TvqeDclList& Lists() const { return FLists; }
    std::string DclTreeItems(Integer vItem) const { return FLists.DclTreeItems(vItem); }

private:
    TKeyArray MarkWhere(const std::function<bool(const TvqeDscItem&)>& vPick, bool vGroupStyle) const;
    std::vector<TvqeDscItem> FItems;
    TvqeDclList FLists;
    Integer FMaxID = 0;
};

// ---- Attachment text indexing (kept with the session's attachments) ----

#include "core/session/vqeSessionsIndexing.h"

#include <concepts>

// ---- Models and parsers ----

// Models are saved templates of a kind (a voucher, a bill, a production
// bill ...): rows of "Models" whose MdlData holds the model in the object
// text form, MdlGuid its kind. A kind is a TvqeModel class registered in
// vqeModels. TvqeCustomParser keeps the parsers' layouts in "Parsers" and
// runs an import in one transaction.

class TvqeModel;

// One line of a model.
class TvqeModelItem : public TVQLItem {
public:
    std::string ClassName() const override { return "TvqeModelItem"; }
    // The model that holds the line; nullptr when it is in none.
    TvqeModel* Model() const;
};

class TvqeModel : public TVQLItems {
public:
    TvqeModel() : TVQLItems(true) {}
    std::string ClassName() const override { return "TvqeModel"; }
    static const TPropTable Table;

    // MdlID, MdlName and MdlInactive: kept in the row, not in the text.
    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    bool Inactive() const { return FInactive; }
    void SetInactive(bool Value) { FInactive = Value; }

    TvqeModelItem* Items(Integer Index) const { return static_cast<TvqeModelItem*>(GetItem(Index)); }
    // The kind's key (MdlGuid).
    std::string Guid() const { return DoGetGuid(); }
    // The kind's key followed by the id.
    std::string GuidID() const { return Guid() + std::to_string(FID); }
    // The translation of "msg" + Guid.
    std::string Title() const;
    std::string ReportName() const { return DoGetReportName(); }
    // The seed that edits a model of the kind.
    std::string BrowsingSeed() const { return DoGetBrowsingSeed(); }
    // The element the model belongs to (MdlElement); 0 for none.
    Integer Element() const { return DoGetElement(); }
    void EnumPrivileges(TCustomPrivileges* vItems) { DoEnumPrivileges(vItems); }
    // DoEdit: true when the user saved the model.
    bool Edit(const std::shared_ptr<IMiscParams>& vParams) { return DoEdit(vParams); }

protected:
    virtual std::string DoGetGuid() const { return {}; }
    virtual std::string DoGetReportName() const { return {}; }
    virtual std::string DoGetBrowsingSeed() const { return {}; }
    virtual void DoEnumPrivileges(TCustomPrivileges* /*vItems*/) {}
    virtual Integer DoGetElement() const { return 0; }
    // Runs the browsing seed of the seed list with a copy of vParams plus
    // "Model" = this model; false when there is no such seed or it answered false.
    virtual bool DoEdit(const std::shared_ptr<IMiscParams>& vParams);
    // The line class of the kind: TvqeModelItem here.
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;

private:
    Integer FID = 0;
    std::string FName;
    bool FInactive = false;
};

// A registered model kind: its key, title, report and maker.
struct TvqeModelClass {
    std::string Guid;
    std::string ReportName;
    std::function<std::unique_ptr<TvqeModel>()> Create;
    // The translation of "msg" + Guid.
    std::string Title() const;

    template <std::derived_from<TvqeModel> T> static TvqeModelClass Of() {
        std::unique_ptr<T> sample = rtl::New<T>();
        return {sample->Guid(), sample->ReportName(), [] { return std::unique_ptr<TvqeModel>(rtl::New<T>()); }};
    }
};

// The saved models of one kind; the caller owns the list.
class TvqeModelItems {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TvqeModel* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    void Add(std::unique_ptr<TvqeModel> vModel) { FItems.push_back(std::move(vModel)); }

private:
    std::vector<std::unique_ptr<TvqeModel>> FItems;
};

// The model kinds. The calls without a transaction work on the session's
// main transaction and answer nothing (false, an empty list) when it is not
// connected. Writes run in one level of the transaction.
class TvqeModels {
public:
    void Add(TvqeModelClass vClass);
    template <std::derived_from<TvqeModel> T> void Add() { Add(TvqeModelClass::Of<T>()); }
    // The kind of that key, ASCII case ignored; nullptr for "" or an unknown key.
    const TvqeModelClass* Find(const std::string& vGuid) const;
    // A new model of the kind named vName and read from the object text
    // vData; nullptr for an unknown kind or an empty text.
    std::unique_ptr<TvqeModel> CreateModel(const std::string& vGuid, const std::string& vName,
                                           const std::string& vData) const;
    // The Models rows of the kind (and of vID, of vElement when not 0) in
    // MdlID order, each a model of the kind's class with its ID, name,
    // inactive flag and text; empty for an unknown kind.
    std::unique_ptr<TvqeModelItems> CreateItems(TkvcSQLTransaction& vTransaction, const std::string& vGuid,
                                                Integer vID = 0, Integer vElement = 0) const;
    std::unique_ptr<TvqeModelItems> CreateItems(const std::string& vGuid, Integer vID = 0, Integer vElement = 0) const;
    // The saved model of that id; nullptr when there is no row or its kind is not registered.
    std::unique_ptr<TvqeModel> LoadModel(TkvcSQLTransaction& vTransaction, Integer vID) const;
    // Opens the saved model in its kind's editor and, when the user saved
    // it, writes its name, element, inactive flag and text back; true then.
    bool Edit(TkvcSQLTransaction& vTransaction, Integer vID, const std::shared_ptr<IMiscParams>& vParams) const;
    bool Edit(Integer vID, const std::shared_ptr<IMiscParams>& vParams) const;
    // A new model of the kind through its editor, inserted into Models when
    // the user saved it (its ID then set); true then.
    bool Insert(TkvcSQLTransaction& vTransaction, const std::string& vGuid,
                const std::shared_ptr<IMiscParams>& vParams) const;
    bool Insert(const std::string& vGuid, const std::shared_ptr<IMiscParams>& vParams) const;
    // Writes the model's row: an insert for ID 0 (the new MdlID put into the
    // model), else an update of that row.
    void Save(TkvcSQLTransaction& vTransaction, TvqeModel& vModel) const;

    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TvqeModelClass& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }

private:
    std::vector<TvqeModelClass> FItems;
};

// The process-wide model kinds, made on first use.
TvqeModels& vqeModels();

// The base of the firm's import parsers: an import runs in one transaction
// (DoBeginChops starts it, DoEndChops commits or rolls it back), and the
// layouts are rows of "Parsers" keyed by PrsName and PrsClassing (the kind's
// number), PrsData holding the layout's object text.
class TvqeCustomParser : public TprmCustomParser {
public:
    std::string ClassName() const override { return "TvqeCustomParser"; }
    static const TPropTable Table;

    // The transaction the parser works on: the one set, else the session's
    // main transaction; nullptr when neither.
    TkvcSQLTransaction* Transaction() const;
    void SetTransaction(TkvcSQLTransaction* Value) { FTransaction = Value; }

protected:
    // Starts the transaction (when it is not running yet); true. Raises
    // without a transaction.
    bool DoBeginChops() override;
    // Commits what DoBeginChops started when every line went through; rolls
    // the transaction back otherwise.
    void DoEndChops(bool vCompleted) override;
    // PrsData of (vName, the kind's number); the layout is left empty when
    // there is no such row. The parser takes vName.
    void DoLoad(const std::string& vName) override;
    // Writes the layout as the one row of (Name, the kind's number). Raises for an empty name.
    void DoSave() override;
    // Deletes the row of (Name, the kind's number).
    void DoDelete() override;

private:
    TkvcSQLTransaction& CheckedTransaction() const;
    // Deletes the row of (Name, the kind's number) with vCommand.
    void DeleteLayout(TkvcSQLCommand& vCommand) const;
    TkvcSQLTransaction* FTransaction = nullptr;
    bool FStarted = false;
};

// ---- Document types, document actions, workflow classes, information
// providers, filter-id groups and record-kind plug-ins ----
//
// The registries (DocActions, DocTypeClasses, InfoProviders, vqePlugins) are
// process-wide, filled by the modules' initialisation on the main thread and
// owning what is registered; look-ups by GUID or name ignore ASCII case. The
// filter-id groups and the request records of the select dialogs are in
// vqeFilterIDs.h.

#include "framework/objects/prmClassesRoot.h"
#include "framework/params/pmpClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlUnicode.h"

// An owning list of what was registered, in registration order.
template <typename T> class TvqeRegistry {
public:
    // Takes the item; answers it (nullptr for none).
    T* Add(std::unique_ptr<T> vItem) {
        if (vItem == nullptr) return nullptr;
        FItems.push_back(std::move(vItem));
        return FItems.back().get();
    }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    T* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    // Forgets every item (tests).
    void Clear() { FItems.clear(); }

protected:
    // The first item whose vKey matches vName ignoring ASCII case; nullptr for an empty name.
    template <typename Key> T* FindBy(const std::string& vName, Key vKey) const {
        if (vName.empty()) return nullptr;
        for (const std::unique_ptr<T>& item : FItems)
            if (rtl::SameText(vKey(*item), vName)) return item.get();
        return nullptr;
    }
    std::vector<std::unique_ptr<T>> FItems;
};

// One DocTypes row with the name of its descriptor group.
class TvqeDocTypeItem {
public:
    Integer ID = 0; // 0 until saved
    std::string Name;
    Integer Group = 0; // DscGroups
    std::string GroupName;
    Integer Department = 0;
    std::string Guid; // the document-type class ("Documents")
    Integer Operation = 0;
    std::string Extension; // allowed file extensions joined by ";"

    // In one transaction level of its own on vTransaction: a new item gets an
    // ElmID from SeqElmID and is inserted, a saved one has ElmName,
    // ElmDepartment, DctGuid and DctGroup updated. On an error the level is
    // rolled back, a new item keeps ID 0 and the error is raised again.
    void Save(TkvcSQLTransaction& vTransaction);
    // The same on the session's transaction; raises without a connected session.
    void Save();
    // Deletes the row by ElmID in a level of its own (nothing for ID 0).
    void Delete(TkvcSQLTransaction& vTransaction);
    void Delete();
    // The caption of its registered document-type class; "" when none.
    std::string GuidCaption() const;
};

// The firm's document types, by name.
class TvqeDocTypesList {
public:
    // DocTypes left-joined with DscGroups (DcgID = DctGroup), ordered by name.
    void ReLoad(TkvcSQLTransaction& vTransaction);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TvqeDocTypeItem& Items(Integer Index) const { return *FItems.at(static_cast<size_t>(Index)); }
    // nullptr for an unknown id.
    TvqeDocTypeItem* Find(Integer vID) const;
    // The type's name; "" for an unknown id.
    std::string GetDctNames(Integer vID) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TvqeDocTypeItem>> FItems;
};

// What a document action is run with: the record, the workflow stage item,
// the journal and the document kind.
struct TdaData {
    Int64 ID = 0;
    Int64 DstmID = 0;
    Int64 Journal = 0;
    Cardinal Muniment = 0;
};

// An action a workflow route runs when a document moves on. Made with
// rtl::New, which fills Guid, DocTypeGuid and Caption through DoInitActionInfo;
// DocActions().Add registers it.
class TDocAction : public TprmObject {
public:
    std::string ClassName() const override { return "TDocAction"; }
    const std::string& Guid() const { return FGuid; }
    const std::string& DocTypeGuid() const { return FDocTypeGuid; }
    const std::string& Caption() const { return FCaption; }
    // DoExecute inside the caller's transaction.
    void Execute(TkvcSQLTransaction& vTransaction, const TdaData& vData) { DoExecute(vTransaction, vData); }

protected:
    void DoCreated() override { DoInitActionInfo(FGuid, FDocTypeGuid, FCaption); }
    virtual void DoInitActionInfo(std::string& /*vGuid*/, std::string& /*vDocTypeGuid*/, std::string& /*vCaption*/) {}
    virtual void DoExecute(TkvcSQLTransaction& /*vTransaction*/, const TdaData& /*vData*/) {}

private:
    std::string FGuid;
    std::string FDocTypeGuid;
    std::string FCaption;
};

class TDocActions : public TvqeRegistry<TDocAction> {
public:
    // The first action of that GUID; nullptr for an empty or unknown GUID.
    TDocAction* Find(const std::string& vGuid) const;
    // Runs the action of vGuid with the stage item, journal, kind and record
    // inside vTransaction; nothing for an empty or unknown GUID.
    void Execute(TkvcSQLTransaction& vTransaction, Int64 vStageItem, Int64 vJournal, Cardinal vKind, Int64 vID,
                 const std::string& vGuid) const;
};

TDocActions& DocActions();

// Where a workflow table keeps what workflows read: the field names of its
// table (empty for none) and a condition of the registering code.
struct TWorkFlowData {
    std::string DwfGuid;
    std::string DwfTable;
    std::string DwfIDFld;
    std::string DwfMunimentFld;
    std::string DwfJournalFld;
    std::string DwfNameFld;
    std::string DwfCreateDateFld;
    std::string DwfSessionFld;
    std::string DwfDocFld;
    std::string DwfNoteFld;
    std::string DwfDepartmentFld;
    std::string DwfDocTypeFld;
    TSQLText CustomWhere;
};

// A table whose documents take part in workflows.
class TDocTypeClass {
public:
    explicit TDocTypeClass(TWorkFlowData vData) : FData(std::move(vData)) {}
    // Registers a class into DocTypeClasses (registration order) and answers it.
    static TDocTypeClass* Create(const std::string& vGuid, const std::string& vTable, const std::string& vIDFld,
                                 const std::string& vMunimentFld, const std::string& vJournalFld,
                                 const std::string& vNameFld, const std::string& vCreateDateFld,
                                 const std::string& vSessionFld, const std::string& vDocFld,
                                 const std::string& vNoteFld, const std::string& vDepartmentFld,
                                 const std::string& vDocTypeFld, const TSQLText& vCustomWhere = {});
    const TWorkFlowData& Data() const { return FData; }
    const std::string& Guid() const { return FData.DwfGuid; }
    // The translation of "msg" + GUID.
    std::string Caption() const;
    // Makes vGather the select from DwfTable, with CustomWhere, of the
    // fourteen workflow columns in this order: DwfGuid (text), DwfID,
    // DwfMuniment, DwfCreateDate, DwfSession, DwfDoc, DwfNote, DwfMunName,
    // DwfJournal, DwfName, DwfDepartment, DwfDocType, DwfDocTypeName,
    // DwfDepName. A field the class has not is a null of the column's type;
    // the names come from Muniments, DocTypes and Departments, joined under
    // the aliases dwfm, dwft and dwfd. The table's own fields are written
    // with the table's name before them.
    void GatherSQL(TSQLGather& vGather) const;

private:
    TWorkFlowData FData;
};

class TDocTypeClasses : public TvqeRegistry<TDocTypeClass> {
public:
    // nullptr for an empty or unknown GUID.
    TDocTypeClass* Find(const std::string& vGuid) const;
    // Called with each class's statement before it joins the union; it may
    // add conditions, and false leaves the class out.
    using TGatherProc = std::function<bool(const TDocTypeClass& Class, TSQLGather& Gather)>;
    // The flat selects of the classes that have a table, in registration
    // order, each on a line of its own and separated by lines "union all";
    // "" when there is none.
    TSQLText GatherSQL(const TGatherProc& vProc = {}) const;
};

TDocTypeClasses& DocTypeClasses();

// One line of an information panel: a name and its value, or a caption.
struct TInfoItem {
    std::string Name;
    std::string Value;
    Integer Color = 0x1FFFFFFF; // a TColor; clNone but for captions given one
    bool IsCaption = false;
};

class TInfoItems {
public:
    void RegisterItem(const std::string& vName, const std::string& vText);
    void RegisterItem(const std::string& vName, const char* vText) { RegisterItem(vName, std::string(vText)); }
    void RegisterItem(const std::string& vName, Integer vValue);
    // The amount through FormatCurr of vFormat; its plain text without a format.
    void RegisterItem(const std::string& vName, Currency vAmount, const std::string& vFormat);
    // A caption line in the colour (a TColor).
    void RegisterCaption(const std::string& vText, Integer vColor);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TInfoItem& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }

private:
    std::vector<TInfoItem> FItems;
};

// What an information panel shows of one kind of record. InfoProviders().Add
// registers one (the modules make theirs in their initialisation).
class TInfoProvider : public TprmObject {
public:
    std::string ClassName() const override { return "TInfoProvider"; }
    // The record kind it serves ("Accounts").
    std::string Name() const { return DoGetName(); }
    // New lines for the record: DoFillInfo with an empty bag, unless the key is empty.
    std::unique_ptr<TInfoItems> FillInfo(const std::string& vKey);
    // The same with the caller's bag.
    std::unique_ptr<TInfoItems> FillInfo(const std::string& vKey, TManagedParams& vParams);

protected:
    virtual std::string DoGetName() const { return {}; }
    virtual void DoFillInfo(const std::string& /*vKey*/, TManagedParams& /*vParams*/, TInfoItems& /*vItems*/) {}
};

class TInfoProviders : public TvqeRegistry<TInfoProvider> {
public:
    // The first provider of that name; nullptr when none.
    TInfoProvider* Find(const std::string& vName) const;
    // The lines of the provider of vName for the record; nullptr without such a provider.
    std::unique_ptr<TInfoItems> CreateInfoItems(const std::string& vName, const std::string& vUID,
                                                TManagedParams& vParams) const;
};

TInfoProviders& InfoProviders();

// A module's plug-in that new records of one kind ("Bills") consult.
// vqePlugins().Add registers one.
class TvqePlugin : public TprmObject {
public:
    std::string ClassName() const override { return "TvqePlugin"; }
    // The class name without its first letter.
    std::string Guid() const;
    // The translation of "msg" + Guid.
    std::string Title() const;
    std::string Supports() const { return DoGetSupports(); }
    // The fields the plug-in fills.
    std::vector<std::string> Fields() const { return DoGetFields(); }
    // Whether a new record may start: false unless DoAcceptNew says so (it
    // may put prefill values into vParams).
    bool AcceptNew(TkvcSQLTransaction& vTransaction, TManagedParams& vParams);

protected:
    virtual std::string DoGetSupports() const { return {}; }
    virtual std::vector<std::string> DoGetFields() const { return {}; }
    virtual void DoAcceptNew(TkvcSQLTransaction& /*vTransaction*/, TManagedParams& /*vParams*/, bool& /*vAccept*/) {}
};

class TvqePlugins : public TvqeRegistry<TvqePlugin> {
public:
    // The plug-in of that GUID; nullptr when none.
    TvqePlugin* Find(const std::string& vName) const;
    // The plug-ins that support vName, in registration order.
    std::vector<TvqePlugin*> EnumSupports(const std::string& vName) const;
};

TvqePlugins& vqePlugins();

namespace vqeClasses {

// One action of each class into DocActions.
template <std::derived_from<TDocAction>... T> void RegisterDocActions() {
    (DocActions().Add(rtl::New<T>()), ...);
}

} // namespace vqeClasses
