#pragma once

// Descriptors: the user-defined fields of elements and entries.
//
// vqeDscGuids lists the classes that may carry descriptors (registered by the
// core and the modules in start-up order); vqeDscTypes lists the value types
// a descriptor may have, one item per type and sub-type ("Text.Phone");
// TvqeDescriptorsList is the firm's descriptors as viewDescriptors shows
// them, with their list values (DscLists). Registries are main-thread only.

#include "framework/grids/prmTypedColumns.h"
#include "framework/objects/prmClassesLists.h"

#include "core/model/vqeElements.h"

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
    // "msgDscType" + type name, and for a sub-type " - " and "msgDscSubType" + its name, translated.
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

// ---- Attachment text indexing ----

#include "platform/rtl/rtlStreams.h"

#include <concepts>
#include <mutex>

// Extracts the text of one kind of file for the attachments' text search.
// The documents module registers one class per extension.
class TvqrIndexer {
public:
    explicit TvqrIndexer(std::string vExtension) : FExtension(std::move(vExtension)) {}
    virtual ~TvqrIndexer() = default;
    TvqrIndexer(const TvqrIndexer&) = delete;
    TvqrIndexer& operator=(const TvqrIndexer&) = delete;

    // Lower case, with its dot (".txt").
    const std::string& Extension() const { return FExtension; }
    // The text of the file in vStream, read from its start; vName is the
    // file's name without folder and extension. "" here.
    virtual std::string ExtractText(const std::string& vName, TStream& vStream);
    // vText without its NUL characters.
    static std::string FixText(std::string_view vText);

private:
    std::string FExtension;
};

// Makes an extractor for an extension.
using TvqrIndexerClass = std::function<std::unique_ptr<TvqrIndexer>(const std::string& Extension)>;

// The extractors by extension. Extraction runs on the caller's thread (no
// worker threads are started; Stop has nothing to end). Thread-safe.
class TvqrIndexing {
public:
    // vExtension in any case, with or without its dot; a second registration
    // of an extension replaces the first.
    void RegisterIndexer(const std::string& vExtension, TvqrIndexerClass vClass);
    template <std::derived_from<TvqrIndexer> T> void RegisterIndexer(const std::string& vExtension) {
        RegisterIndexer(vExtension, [](const std::string& Extension) { return std::make_unique<T>(Extension); });
    }
    void UnregisterIndexer(const std::string& vExtension);
    // The class of the extension; an empty function when none is registered.
    TvqrIndexerClass GetIndexer(const std::string& vExtension) const;
    // The text of vStream by a new extractor of the extension's class, freed
    // after; "" when none is registered. An extractor that raises is logged
    // and gives "". The stream is left at its start.
    std::string ExtractText(const std::string& vName, const std::string& vExtension, TStream& vStream) const;
    // Ends the indexing workers: there are none.
    void Stop() {}

    // ".txt" of "TXT", ".TXT" or ".txt"; "" for "" and ".".
    static std::string NormalExtension(std::string_view vExtension);

private:
    mutable std::mutex FLock;
    std::vector<std::pair<std::string, TvqrIndexerClass>> FItems;
};

TvqrIndexing& vqrIndexing();

// ---- Models and parsers ----

// ---- Document types, document actions, workflow classes, information
// providers, filter-id groups and record-kind plug-ins ----
