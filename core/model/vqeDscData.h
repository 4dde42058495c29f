#pragma once

// Descriptor values: the object-text lists that carry descriptor criteria
// between screens, report profiles and SQL (TvqlDataItem, TvqlCustomDataList,
// TvqlDSCDataList), the criteria select that turns them into the ids of the
// matching records, the DscData writer of a record's values with its checks,
// and the cache entry "general.descriptors".
//
// Values typed by a user (LIKE words, dates, times, element ids) reach the
// criteria select as bind parameters ("?DscV<n>"); TvqeDscCriteriaSQL carries
// them with the text, and Bind sets them on the command that runs it.

#include "core/model/vqeClasses.h"

#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmVQL.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// One criterion or value: descriptor, name key, value text, value data,
// comparison code (0 "=", 1 ">", 2 ">=", 3 "<", 4 "<=", 5 "<>") and tag.
class TvqlDataItem : public TVQLItem {
public:
    std::string ClassName() const override { return "TvqlDataItem"; }
    static const TPropTable Table;

    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& Value) { FValue = Value; }
    const std::string& ValueData() const { return FValueData; }
    void SetValueData(const std::string& Value) { FValueData = Value; }
    Integer Compare() const { return FCompare; }
    void SetCompare(Integer Value) { FCompare = Value; }
    Integer Tag() const { return FTag; }
    void SetTag(Integer Value) { FTag = Value; }

    // The lenient boolean of Value; false when it does not read.
    bool AsBoolean() const;
    // Value as an integer; 0 when it is not one.
    Integer AsInteger() const;
    const std::string& AsString() const { return FValue; }
    // ValueData as an integer; 0 when it is not one.
    Integer AsData() const;

private:
    bool NameStored() const { return !FName.empty(); }
    bool ValueStored() const { return !FValue.empty(); }
    bool ValueDataStored() const { return !FValueData.empty(); }

    Integer FID = 0;
    std::string FName;
    std::string FValue;
    std::string FValueData;
    Integer FCompare = 0;
    Integer FTag = 0;
};

// An owning list of data items; every item it reads is a TvqlDataItem.
class TvqlCustomDataList : public TVQLItems {
public:
    TvqlCustomDataList() : TVQLItems(true) {}
    std::string ClassName() const override { return "TvqlCustomDataList"; }

    // Adds nothing and answers nullptr for vID 0.
    TvqlDataItem* Add(Integer vID, const std::string& AValue, const std::string& AValueData = {},
                      Integer ACompare = 0, Integer ATag = 0);
    // Adds nothing and answers nullptr for an empty vName.
    TvqlDataItem* Add(const std::string& vName, Integer vID, const std::string& AValue,
                      const std::string& AValueData = {}, Integer ACompare = 0, Integer ATag = 0);
    // The first item of that id / of exactly that name; nullptr when none.
    TvqlDataItem* Find(Integer vID) const;
    TvqlDataItem* Find(const std::string& vName) const;
    TvqlDataItem* Items(Integer Index) const { return static_cast<TvqlDataItem*>(GetItem(Index)); }

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;

private:
    TvqlDataItem* AddItem(const std::string& vName, Integer vID, const std::string& AValue,
                          const std::string& AValueData, Integer ACompare, Integer ATag);
};

// The criteria select and the values it binds.
struct TvqeDscCriteriaSQL {
    TSQLText SQL; // empty when no criterion is usable
    std::vector<std::pair<std::string, std::string>> Params; // parameter name, text value
    bool IsEmpty() const { return SQL.str().empty(); }
    // Sets each parameter the command has.
    void Bind(TkvcSQLCommand& vCommand) const;
};

// Descriptor criteria: ID the descriptor, Value/ValueData the wanted value,
// Compare the operator, Tag the filter the row came from.
class TvqlDSCDataList : public TvqlCustomDataList {
public:
    std::string ClassName() const override { return "TvqlDSCDataList"; }

    // The operator of a comparison code ("=" for an unknown one).
    static std::string CompareStr(Integer vCompare);

    // One select of vFields from "DscData" per descriptor marked in vDscs
    // (ascending) that has a usable criterion, joined by "intersect"; the
    // first one grouped by vFields. vFilterID 0 takes every item, else only
    // those tagged with it; an empty vDscdGuid searches every class. Raises
    // EConvertError for a date or time criterion that does not read.
    TvqeDscCriteriaSQL GetSQL(const TvqeDescriptorsList& vDscList, const std::vector<TSQLName>& vFields,
                              const TKeyArray& vDscs, Integer vFilterID, const std::string& vDscdGuid) const;
    // The descriptors of the classes vDscGuids / of the class numbers vDscSet.
    TvqeDscCriteriaSQL GetSQL(const TvqeDescriptorsList& vDscList, const std::vector<TSQLName>& vFields,
                              const std::vector<std::string>& vDscGuids, Integer vFilterID,
                              const std::string& vDscdGuid) const;
    TvqeDscCriteriaSQL GetSQL(const TvqeDescriptorsList& vDscList, const std::vector<TSQLName>& vFields,
                              const std::vector<Integer>& vDscSet, Integer vFilterID,
                              const std::string& vDscdGuid) const;

    // The ids of the records meeting every criterion as integer array text;
    // "" when no criterion is usable, "{-1}" when none matches. With
    // vUseNumber the keys are fnJoinMasterNumber(DscdID, DscdNumber).
    std::string EnumIDs(TkvcSQLTransaction& vTransaction, const TvqeDescriptorsList& vDscList,
                        const TKeyArray& vDscs, Integer vFilterID, bool vUseNumber,
                        const std::string& vDscdGuid) const;
    std::string EnumIDs(TkvcSQLTransaction& vTransaction, const TvqeDescriptorsList& vDscList,
                        const std::vector<Integer>& vDscSet, Integer vFilterID, bool vUseNumber,
                        const std::string& vDscdGuid) const;
    // With the firm's descriptors loaded afresh through vTransaction.
    std::string EnumIDs(TkvcSQLTransaction& vTransaction, const std::vector<std::string>& vDscGuids,
                        Integer vFilterID, bool vUseNumber, const std::string& vDscdGuid) const;
    std::string EnumIDs(TkvcSQLTransaction& vTransaction, const std::vector<Integer>& vDscSet, Integer vFilterID,
                        bool vUseNumber, const std::string& vDscdGuid) const;
};

// One row of a descriptor value grid: the descriptor, the value as shown and
// its data string (ids of list, multi and element types).
struct TvqeDscValueRow {
    Integer Descriptor = 0;
    std::string Text;
    std::string Data;
};

// The DscData rows of one record of one class.
class TvqeDscDataWriter {
public:
    TvqeDscDataWriter(TkvcSQLTransaction& vTransaction, const TvqeDescriptorsList& vDscList, std::string vDscdGuid)
        : FTransaction(vTransaction), FDscList(vDscList), FDscdGuid(std::move(vDscdGuid)) {}

    const std::string& DscdGuid() const { return FDscdGuid; }
    bool SaveEmptyDescriptors() const { return FSaveEmptyDescriptors; }
    void SetSaveEmptyDescriptors(bool Value) { FSaveEmptyDescriptors = Value; }

    // Deletes the record's stored values: with vDeleteVisible only those of
    // the rows' descriptors (when there is one), otherwise those of the
    // descriptors of vDscGuids (when given), otherwise all of them.
    void DeleteItems(Int64 vID, const std::vector<TvqeDscValueRow>& vRows, bool vDeleteVisible,
                     const std::vector<std::string>& vDscGuids);
    // Inserts one row per value; DscdNumber counts the rows written. Rows
    // without a descriptor, and empty ones unless SaveEmptyDescriptors, are
    // skipped. The data string is stored for list, multi and element types.
    // Answers the number of rows written.
    Integer WriteDescriptors(Int64 vID, Integer vVersion, const std::vector<TvqeDscValueRow>& vRows);
    // Another record of the class (not vOwnID) holds vValue for vDescriptor.
    bool DscValueExist(Int64 vOwnID, Integer vDescriptor, const std::string& vValue);
    // One error item per failed check (required, size, unique) of the rows,
    // added to the process-wide validator; vOwnID is the edited record.
    void InitPostValidators(Int64 vOwnID, const std::vector<TvqeDscValueRow>& vRows,
                            const std::vector<std::string>& vCaptions);

private:
    TkvcSQLTransaction& FTransaction;
    const TvqeDescriptorsList& FDscList;
    std::string FDscdGuid;
    bool FSaveEmptyDescriptors = false;
    std::unique_ptr<TkvcSQLCommand> FExistCommand;
};

// The firm's descriptors, cached as "general.descriptors".
class TvqeDescriptorsListCacheItem : public TprmCacheItem {
public:
    static constexpr const char* CacheName = "general.descriptors";
    std::string ClassName() const override { return "TvqeDescriptorsListCacheItem"; }
    // Loads the list through vTransaction.
    void Load(TkvcSQLTransaction& vTransaction);
    const TvqeDescriptorsList& DscList() const { return *FDscList; }
    // Counts from now again.
    void Renew() { SetTick(CurrentTick()); }

private:
    std::unique_ptr<TvqeDescriptorsList> FDscList = std::make_unique<TvqeDescriptorsList>();
};

namespace vqeDscData {

// The cached entry "general.descriptors" when still valid (renewed), else a
// new one loaded through vTransaction (the session's when nullptr) and
// cached in place of the old one.
TvqeDescriptorsListCacheItem* DescriptorsCache(TkvcSQLTransaction* vTransaction = nullptr);
// Drops the entries of "general.descriptors": the next request reads afresh.
void DropDescriptorsCache();

// The PostgreSQL text array of the GUIDs ("{Elements,Contacts}"), each
// element quoted when it needs to be.
std::string GuidsArrayText(const std::vector<std::string>& vGuids);

// What DscdValue stores of a row: its data string for a list, multi or
// element descriptor (cdtCustom), else its text.
std::string StoredValue(const TvqeDescriptorsList& vDscList, const TvqeDscValueRow& vRow);

} // namespace vqeDscData
