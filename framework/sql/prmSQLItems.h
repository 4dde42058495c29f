#pragma once

// The schema project: a tree of schema items (databases, tables, fields,
// views, triggers, constants ...) kept in object text files (".psq"), the
// root with the global tables every database has, the project file that
// lists the schema files, and the generated-SQL buffer that makers write into
// with its "@{name}" placeholders.
//
// An item's text is made of parameter lines (name=value) followed by script
// lines; the parameters are read case-sensitively, the last line of a name
// wins. A change of an item raises its version and those of its ancestors up
// to the root (a "Consts" item or one whose comment ends in "_temp" stops the
// chain); adding or removing children changes no version.

#include "framework/sql/prmSQL.h"

#include "framework/engines/prmVQL.h"
#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlStrings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Raised where a schema cannot be used as it stands: a variable whose value
// refers back to itself, items that include each other, a table that
// inherits itself.
RTL_DECLARE_EXCEPTION(ESQLSchemaError, Exception);

class TprmSQLItem;
class TprmSQLRootItem;
class TCustomSQLGenerator;

// Parameter and variable dictionaries: keys compare case-sensitively.
using TSQLParams = TDictionaryEx<std::string, std::string>;

// ============================================================================
// Generated-SQL buffer and variables
// ============================================================================

// One placeholder "@{name}" found in a buffer's text.
struct TSQLMVarRecord {
    Integer Position = 0; // byte offset of the "@" in the buffer's text (UTF-8)
    Integer Length = 0;   // characters from "@" to "}" inclusive
    std::string Value;
    uint8_t Hit = 0; // 1 once Value is known
};
using TSQLMVarArray = std::vector<TSQLMVarRecord>;

// The script buffer that makers and generators write into. Placeholders
// "@{name}" (name of . 0-9 A-Z _ a-z, possibly empty) in its text are
// resolved against the item being generated, its table, the variables the
// items declare ("var..." parameters) and the project's "Consts" items. A
// value that leads back to the placeholder being resolved raises
// ESQLSchemaError instead of recursing without end.
class TprmSQLBuffer : public TprmSQLScriptBuffer {
public:
    TprmSQLBuffer();
    ~TprmSQLBuffer() override;
    std::string ClassName() const override { return "TprmSQLBuffer"; }

    // Made on first use.
    TSQLParams& Variables();
    // Adds the item's "var..." parameters that the dictionary does not hold yet.
    void LoadVariables(const TprmSQLItem* vItem);
    // The placeholders of the whole text, in text order.
    TSQLMVarArray ExtractVars() const;
    // Replaces every placeholder by its value.
    void UpdateVars(TprmSQLItem* vItem, TCustomSQLGenerator* vGenerator);
    // Fills the values of the records that have none, one request per distinct placeholder.
    virtual void UpdateVarValues(TprmSQLItem* vItem, TCustomSQLGenerator* vGenerator, TSQLMVarArray& vVars);
    // The value of one variable name for the item.
    virtual std::string RequestVarValue(TprmSQLItem* vItem, TCustomSQLGenerator* vGenerator, const std::string& vName);
    // A placeholder at the very start of vText resolved, the rest kept.
    std::string FixVarText(TprmSQLItem* vItem, TCustomSQLGenerator* vGenerator, const std::string& vText);

    // Replaces the text, keeping the separator.
    void SetText(std::string_view vText);

private:
    std::unique_ptr<TSQLParams> FVariables;
};

// ============================================================================
// Schema items
// ============================================================================

// A plain list of items that does not own them.
class TprmSQLList : public TprmObjectList<TprmSQLItem> {
public:
    TprmSQLList() : TprmObjectList<TprmSQLItem>(false) {}
    std::string ClassName() const override { return "TprmSQLList"; }
    // The first item whose Name (Guid) equals the text ignoring case; nullptr when none.
    TprmSQLItem* FindName(std::string_view vName) const;
    TprmSQLItem* FindGuid(std::string_view vGuid) const;
};

// Called for each item of a walk; leaving Continue false stops the walk.
using TSQLLoopProc = std::function<void(TprmSQLItem* Item, bool& Continue)>;

// The identity of an item.
struct TprmSQLItemInfo {
    std::string Name;
    std::string Guid;
    TprmSQLItem* ParentItem = nullptr;
    uint32_t Version = 0;
    std::string Classing;
    std::string Comment;
    TObject* Data = nullptr; // the caller's own, never owned or touched
};

// The children of an item (owned).
class TprmSQLItems : public TVQLItems {
public:
    explicit TprmSQLItems(TprmSQLItem* vItem) : TVQLItems(true), FItem(vItem) {}
    std::string ClassName() const override { return "TprmSQLItems"; }

    TprmSQLItem* Item() const { return FItem; }
    // Appends through the base list, then makes the owning item its parent
    // (which tells the root of the addition).
    Integer Add(TprmSQLItem* vItem);
    Integer Add(std::unique_ptr<TprmSQLItem> vItem) { return Add(vItem.release()); }
    // Takes the item out of the list, unowned and without a parent.
    std::unique_ptr<TprmSQLItem> Extract(TprmSQLItem* vItem);
    TprmSQLItem* GetItem(Integer Index) const;
    void SetItem(Integer Index, TprmSQLItem* Value);

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;

private:
    TprmSQLItem* FItem;
};

class TprmSQLItem : public TVQLItem {
public:
    TprmSQLItem();
    ~TprmSQLItem() override;
    std::string ClassName() const override { return "TprmSQLItem"; }
    static const TPropTable Table;

    // --- identity (published: Name, Guid, Version, Classing, Comment, Items)
    const std::string& Name() const { return FInfo.Name; }
    void SetName(const std::string& Value);
    const std::string& Guid() const { return FInfo.Guid; }
    void SetGuid(const std::string& Value) { FInfo.Guid = Value; }
    uint32_t Version() const { return FInfo.Version; }
    void SetVersion(uint32_t Value) { FInfo.Version = Value; }
    const std::string& Classing() const { return FInfo.Classing; }
    void SetClassing(const std::string& Value);
    const std::string& GetComment() const { return FInfo.Comment; }
    void SetComment(const std::string& Value);
    TprmSQLItems* Items() const { return FItems.get(); }
    const TprmSQLItemInfo& Info() const { return FInfo; }

    TprmSQLItem* GetParentItem() const { return FInfo.ParentItem; }
    TprmSQLItem* ParentItem() const { return FInfo.ParentItem; }
    void SetParentItem(TprmSQLItem* Value);
    TObject* Data() const { return FInfo.Data; }
    void SetData(TObject* Value) { FInfo.Data = Value; }
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& Value) { FFileName = Value; }
    TprmSQLBuffer& Buffer() const { return *FBuffer; }

    // --- names
    // A field's table prefix followed by its name; the name for other items.
    std::string GetDisplayName() const;
    std::string DisplayName() const { return GetDisplayName(); }
    // Name and display name as the attached generator's dialect writes them.
    std::string GetDBName() const;
    std::string DBName() const { return GetDBName(); }
    std::string GetDBDisplayName() const;
    std::string DBDisplayName() const { return GetDBDisplayName(); }
    // The names from the top item down, joined by "/".
    std::string GetFullPath() const;
    TCustomSQLGenerator* SQLGenerator() const { return GetSQLGenerator(); }
    virtual void SetSQLGenerator(TCustomSQLGenerator* /*Value*/) {}

    // --- text, parameters and script
    std::string GetText() const;
    std::string Text() const { return GetText(); }
    void SetText(const std::string& vStr);
    const TSQLParams& GetParams() const;
    const TSQLParams& Params() const { return GetParams(); }
    const TStringList& GetScript() const;
    const TStringList& Script() const { return GetScript(); }
    std::string GetParam(const std::string& vName) const;
    void SetParam(const std::string& vName, const std::string& vValue);
    bool GetIsExist(const std::string& vName) const;
    // The whole object text (the profile's forms) beside the parameter forms.
    using TVQLItem::GetAsString;
    using TVQLItem::SetAsString;
    std::string GetAsString(const std::string& vName) const { return GetParam(vName); }
    void SetAsString(const std::string& vName, const std::string& vValue) { SetParam(vName, vValue); }
    // Decimal integer text; 0 when it is not one.
    Integer GetAsInteger(const std::string& vName) const;
    void SetAsInteger(const std::string& vName, Integer vValue);
    // True when the value starts with 1, T, t, Y or y.
    bool GetAsBoolean(const std::string& vName) const;
    void SetAsBoolean(const std::string& vName, bool vValue);

    // --- children
    // A new child made by CreateItem, attached at once.
    TprmSQLItem* Add();
    TprmSQLItem* Add(const std::string& vName, const std::string& vClassing, const std::string& vGuid, Integer AVersion,
                     const std::string& vText);
    TprmSQLItem* Add(const std::string& vName, const std::string& vClassing, const std::string& vGuid, Integer AVersion,
                     const std::vector<std::string>& vKeys, const std::vector<std::string>& AValues);

    // --- changes and versions
    void Changed();
    void ItemChanged(TprmSQLItem* vItem);
    void ItemAdded(TprmSQLItem* vItem);
    void ItemDeleted(TprmSQLItem* vItem);
    virtual void IncVersion();
    // The root item of the tree (the topmost item for a tree without one);
    // nullptr for a detached top item.
    virtual TprmSQLItem* Root();

    // --- files
    void Save();
    void Save(const std::string& vFile);

    // --- walks and searches
    std::unique_ptr<TprmSQLList> EnumClassing(const std::string& vClass);
    std::unique_ptr<TprmSQLList> EnumClassing(const std::vector<std::string>& vClasses);
    void EnumClassing(TprmSQLList& vList, const std::string& vClass);
    void EnumClassing(TprmSQLList& vList, TprmSQLItem* vRoot, const std::string& vClass);
    // Fields of inherited tables, then the own "Field" and "ExtField" items.
    std::unique_ptr<TprmSQLList> EnumFieldsEx();
    void Loop(const TSQLLoopProc& vProc);
    TprmSQLItem* FindItem(const std::string& vClass, const std::string& vName);
    TprmSQLItem* FindItem(const std::string& vName);
    void FixParents();

    TprmSQLItem* GetParentItemByClass(const std::string& vClassing) const;
    std::string ParentGuid() const;
    std::string OwnerGuid() const;
    std::string SyncPrefix() const;
    bool IsSynced() const;
    bool IsStatic() const;
    bool IsItemsStored() const;

protected:
    virtual void VersionChanged() {}
    virtual void DoEnumClassing(TprmSQLList& /*vList*/, const std::string& /*vClass*/) {}
    virtual TCustomSQLGenerator* GetSQLGenerator() const;
    virtual std::unique_ptr<TprmSQLItem> CreateItem();
    virtual void DoItemChanged(TprmSQLItem* /*vItem*/) {}
    virtual void DoItemAdded(TprmSQLItem* /*vItem*/) {}
    virtual void DoItemDeleted(TprmSQLItem* /*vItem*/) {}
    // Set by an owner that keeps this item outside a tree (the root's Globals).
    void SetCachedRoot(TprmSQLItem* vRoot) { FRoot = vRoot; }
    // The classing set without a change notice.
    void AssignClassing(const std::string& Value) { FInfo.Classing = Value; }

private:
    friend class TprmSQLItems;
    void UpdateText(const std::string& vName, const std::string& vValue);
    void Analysis() const;
    void CollectInheritedFields(TprmSQLList& vList, std::vector<const TprmSQLItem*>& vPath);

    std::unique_ptr<TprmSQLItems> FItems;
    mutable std::unique_ptr<TSQLParams> FParams;
    mutable std::unique_ptr<TStringList> FScript;
    std::string FFileName;
    std::unique_ptr<TprmSQLBuffer> FBuffer;
    TprmSQLItem* FRoot = nullptr; // set only by an owner that keeps the item outside a tree
    TprmSQLItemInfo FInfo;
};

// A subtree whose versions never change (the root's global items).
class TprmNoVersionSQLItem : public TprmSQLItem {
public:
    std::string ClassName() const override { return "TprmNoVersionSQLItem"; }
    void IncVersion() override {}

protected:
    std::unique_ptr<TprmSQLItem> CreateItem() override;
    friend class TprmSQLRootItem;
};

namespace prmSQLItems {

// No child of vParent other than vItem has the name (ignoring case).
bool IsUniqueName(TprmSQLItem* vParent, TprmSQLItem* vItem, const std::string& vName);
// vName when it is unique, else the first unique of the name (or vItem's
// class name without its leading "T") followed by 1, 2, 3 ...; empty without a parent.
std::string CreateUniqueName(TprmSQLItem* vParent, TprmSQLItem* vItem, const std::string& vName);
// The item's script lines, each followed by CR LF.
std::string ScriptText(const TprmSQLItem& vItem);
// The lines of a text broken at CR LF, CR or LF; a break at the very end
// starts no further line.
std::vector<std::string> TextLines(std::string_view Text);
// The text starts (ends) with the affix, ASCII case ignored.
bool StartsWithText(std::string_view Text, std::string_view Prefix);
bool EndsWithText(std::string_view Text, std::string_view Suffix);
// The first item of a pre-order walk from vFrom that Test accepts; nullptr when none.
TprmSQLItem* FirstInTree(TprmSQLItem* vFrom, const std::function<bool(const TprmSQLItem&)>& Test);

} // namespace prmSQLItems

// ============================================================================
// The root, its global tables, and the project
// ============================================================================

using TprmSQLProcedure = std::function<void(TObject* Sender, TprmSQLItem* Item)>;

class TprmSQLRootItem : public TprmSQLItem {
public:
    // Classing "Root" and the global items (built once the object is made:
    // create it with rtl::New).
    TprmSQLRootItem();
    // Without global items: the tree read from the file (when it exists) or
    // from the stream (when given).
    static std::unique_ptr<TprmSQLRootItem> CreateFromFile(const std::string& vFileName);
    static std::unique_ptr<TprmSQLRootItem> CreateFromStream(TStream* vStream);
    ~TprmSQLRootItem() override;
    std::string ClassName() const override { return "TprmSQLRootItem"; }

    TprmSQLProcedure OnItemChanged;
    TprmSQLProcedure OnItemAdded;
    TprmSQLProcedure OnItemDeleted;

    // nullptr for a root made from a file or a stream.
    TprmNoVersionSQLItem* Globals() const { return FGlobals.get(); }
    void InitGlobals();
    TprmSQLItem* RegisterField(TprmSQLItem* vTable, const std::string& vName, const std::string& vDataType,
                               const std::string& vGuid, bool vPrimary = false, bool vAutoInc = false,
                               bool vIndexed = false, const std::string& vDefault = {});
    TprmSQLItem* RegisterFieldNoGuids(TprmSQLItem* vTable, const std::string& vName, const std::string& vDataType,
                                      bool vPrimary = false, bool vAutoInc = false, bool vIndexed = false);

    // Loads a schema file into a new top item and attaches it.
    TprmSQLItem* MergeFile(const std::string& vFileName);
    TprmSQLItem* FindDatabase(std::string_view vGuid) const;
    TprmSQLItem* FindName(std::string_view vName);
    TprmSQLItem* FindGuid(std::string_view vGuid);
    void ResetVersion();
    void Clear() override;
    TprmSQLItem* Root() override { return this; }
    void SetSQLGenerator(TCustomSQLGenerator* Value) override { FSQLGenerator = Value; }

protected:
    struct TBare {};
    explicit TprmSQLRootItem(TBare);
    void Created() override;
    virtual void DoInitGlobals() {}
    void DoEnumClassing(TprmSQLList& vList, const std::string& vClass) override;
    TCustomSQLGenerator* GetSQLGenerator() const override { return FSQLGenerator; }
    void DoItemChanged(TprmSQLItem* vItem) override;
    void DoItemAdded(TprmSQLItem* vItem) override;
    void DoItemDeleted(TprmSQLItem* vItem) override;

private:
    TprmSQLItem* RegisterTable(const std::string& vName, const std::string& vClassing, const std::string& vGuid);
    bool FWithGlobals = true;
    TCustomSQLGenerator* FSQLGenerator = nullptr;
    std::unique_ptr<TprmNoVersionSQLItem> FGlobals;
};

class TprmSQLProject;

class TprmSQLProjectItem : public TprmSQLRootItem {
public:
    std::string ClassName() const override { return "TprmSQLProjectItem"; }
    TprmSQLProject* Project = nullptr; // not owned

protected:
    void DoItemChanged(TprmSQLItem* vItem) override;
};

// A project file: the list of schema files, each holding one top item.
class TprmSQLProject : public TprmObject {
public:
    TprmSQLProject();
    ~TprmSQLProject() override;
    std::string ClassName() const override { return "TprmSQLProject"; }
    static const TPropTable Table;

    bool Changed() const { return FChanged; }
    void SetChanged(bool Value) { FChanged = Value; }
    TprmSQLProjectItem* Root() const { return FRoot.get(); }
    TStringList* Items() const { return FItems.get(); }
    void SetItems(const TStringList* Value);
    const std::string& FileName() const { return FFileName; }

    virtual void LoadFromFile(const std::string& vFileName);
    virtual void Save();
    virtual void SaveToFile(const std::string& vFileName);
    virtual void LoadFromStream(TStream& Stream);
    virtual void SaveToStream(TStream& Stream);
    // The item of the file: merged when the file exists, else a new empty child.
    TprmSQLItem* AddFile(const std::string& vFileName);
    void Clear();

private:
    bool FChanged = false;
    std::unique_ptr<TprmSQLProjectItem> FRoot;
    std::unique_ptr<TStringList> FItems;
    std::string FFileName;
};

// Writes and reads the "Text" of a schema item in the object text: a block
// "Text = <?SQLText;" ... "SQLText?>;" with the lines indented one level
// deeper, or the single-quoted form.
class TSQLItemTextFiler : public TprmRttiFiler {
public:
    TSQLItemTextFiler() : TprmRttiFiler(InitFilerData()) {}
    std::string ClassName() const override { return "TSQLItemTextFiler"; }
    static TprmRttiFilerData InitFilerData() { return MakeFilerData<TprmSQLItem>("Text", "TprmSQLItem"); }

protected:
    void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer PropIndex) override;
    void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string& Value) override;
};
