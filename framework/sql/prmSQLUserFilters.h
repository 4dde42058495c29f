#pragma once

// Saved user filters: filter kinds registered by class name and id, the
// filters a user chose (kept as object text in screen and report settings),
// and their conditions appended to a TSQLGather. Filters of one name are
// joined with "or" in one bracket group; groups are joined with "and"; "from"
// and "to" date filters merge into one range.

#include "framework/sql/prmSQL.h"

#include "framework/engines/prmVQL.h"
#include "framework/objects/prmClasses.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The description of a filter kind.
struct TSQLFilterData {
    std::string Name;       // groups filters; the caption's translation id
    Integer FilterID = 0;   // the kind's number, stored to find it again
    std::string FilterName; // the long caption's translation id is "msg" + it
    std::string EditClass;  // the class name of the editor the screens create
    void Clear() { *this = TSQLFilterData(); }
};

class TCustomSQLFilter : public TVQLItem {
public:
    std::string ClassName() const override { return "TCustomSQLFilter"; }
    static const TPropTable Table;

    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value) { FText = Value; }
    const std::string& DataString() const { return FDataString; }
    void SetDataString(const std::string& Value) { FDataString = Value; }
    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    Integer Compare() const { return FCompare; }
    void SetCompare(Integer Value) { FCompare = Value; }

    // Starts as the kind's name; not kept in the object text.
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    Integer FilterID() const { return FSQLFilterData.FilterID; }
    const std::string& FilterName() const { return FSQLFilterData.FilterName; }
    const std::string& EditClass() const { return FSQLFilterData.EditClass; }
    std::string Caption() const { return DoGetCaption(); }
    // The translation of "msg" + FilterName; empty without a FilterName.
    std::string FilterCaption() const;

    // The kind's description: cleared, then DoInitSQLFilterData.
    TSQLFilterData SQLFilterData() const;
    // DataString as an integer; 0 when it is not one.
    Integer AsData() const;
    // Text as an amount (an arithmetic expression is evaluated); 0 when it does not parse.
    Currency AsCurrency() const;
    // Text as an ISO date ("yyyy-mm-dd") of the user's calendar.
    virtual TDateTime AsDateTime() const;

    // Appends this filter's condition on Field to the gather.
    virtual void DoAppendSQL(TSQLGather& /*Gather*/, const TSQLName& /*Field*/) const {}
    virtual bool IsIDStored() const { return false; }

protected:
    void Created() override;
    virtual void DoInitSQLFilterData(TSQLFilterData& /*Data*/) const {}
    virtual std::string DoGetCaption() const;

private:
    bool TextStored() const { return !FText.empty(); }
    bool DataStringStored() const { return !FDataString.empty(); }
    bool IDStored() const { return IsIDStored() && FID != 0; }

    std::string FText;
    std::string FDataString;
    Integer FCompare = 0;
    Integer FID = 0;
    std::string FName;
    TSQLFilterData FSQLFilterData;
};

class TCustomSQLFilters;

// A kind that offers a list of choices: one filter per choice, its ID kept.
class TCustomItemsSQLFilter : public TCustomSQLFilter {
public:
    std::string ClassName() const override { return "TCustomItemsSQLFilter"; }
    bool IsIDStored() const override { return true; }
    // Adds one filter per choice to Filters.
    virtual void DoEnumItems(TCustomSQLFilters& /*Filters*/) const {}
};

// Filters on a record id with a comparison (Compare codes 0 to 5).
class TSQLCustomDataFilter : public TCustomSQLFilter {
public:
    std::string ClassName() const override { return "TSQLCustomDataFilter"; }
    // "=", ">", ">=", "<", "<=", "<>" for the codes 0 to 5; "=" for any other.
    std::string DataCompareStr() const;
    // "<>" for code 5, else "=".
    std::string ArrCompareStr() const;
    void DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const override;
};

// Filters on a text with a pattern match.
class TSQLCustomTextFilter : public TCustomSQLFilter {
public:
    std::string ClassName() const override { return "TSQLCustomTextFilter"; }
    void DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const override;
};

// The registry of filter kinds, in registration order.
class TSQLFilterClasses {
public:
    struct TEntry {
        std::string ClassName;
        std::function<std::unique_ptr<TCustomSQLFilter>()> Create;
        bool IsItems = false;
        TSQLFilterData Data;
    };

    void Add(TEntry Entry);
    Integer Count() const { return static_cast<Integer>(FEntries.size()); }
    // The first kind with that id / that exact class name; nullptr when none.
    const TEntry* Find(Integer vID) const;
    const TEntry* Find(std::string_view vClassName) const;
    // A filter of the kind of that class name; nullptr when none.
    std::unique_ptr<TCustomSQLFilter> CreateFilter(std::string_view vClassName) const;
    // One filter of every kind (of the listed ids, in list order, unknown ids
    // skipped); a kind of choices adds its choices in its place.
    std::unique_ptr<TCustomSQLFilters> CreateFilters() const;
    std::unique_ptr<TCustomSQLFilters> CreateFilters(const TprmIntegerList& vIDList) const;

private:
    void AddFilters(TCustomSQLFilters& Filters, const TEntry& Entry) const;
    std::vector<TEntry> FEntries;
    std::vector<std::unique_ptr<TPropTable>> FTables; // of kinds without a table of their own
};

namespace prmSQL {

// The process-wide registry, made on first use. Kinds register from their
// unit's registrar at start-up, before any thread reads it.
TSQLFilterClasses& SQLFilterClasses();
// Registers each kind in order (no duplicate check).
template <typename... T> void RegisterSQLFilters() {
    (SQLFilterClasses().Add({T().ClassName(), [] { return std::unique_ptr<TCustomSQLFilter>(rtl::New<T>()); },
                             std::is_base_of_v<TCustomItemsSQLFilter, T>, rtl::New<T>()->SQLFilterData()}),
     ...);
}

} // namespace prmSQL

class TsqlDateItem {
public:
    TsqlDateItem(TDateTime ADate, bool AIsFromDate) : FDate(ADate), FIsFormDate(AIsFromDate) {}
    TDateTime Date() const { return FDate; }
    bool IsFromDate() const { return FIsFormDate; }

private:
    TDateTime FDate;
    bool FIsFormDate;
};

class TsqlDatelist {
public:
    // Nothing for a date of 0.
    void RegisterItem(TDateTime vDate, bool vIsFromDate);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    // One range from the earliest from date to the latest to date, or one
    // open-ended bound, in a bracket group joined with "and".
    void FilterSQL(TSQLGather& Gather, const TSQLName& vField, bool vDateTime) const;

private:
    std::vector<TsqlDateItem> FItems;
};

// A list of filters, kept as object text; items are made by class name
// through the registry. Name comparisons are exact.
class TCustomSQLFilters : public TVQLItems {
public:
    explicit TCustomSQLFilters(bool AOwnsObjects = true) : TVQLItems(AOwnsObjects) {}
    std::string ClassName() const override { return "TCustomSQLFilters"; }

    TCustomSQLFilter* Items(Integer Index) const { return static_cast<TCustomSQLFilter*>(GetItem(Index)); }
    // The filters of vName in one "or" group joined with "and".
    void FilterSQL(TSQLGather& Gather, const TSQLName& vField, const std::string& vName) const;
    // The dates of the from and to filters merged into one range.
    void FilterFromToDate(TSQLGather& Gather, const TSQLName& vField, const std::string& vFromName,
                          const std::string& vToName, bool vDateTime) const;
    TCustomSQLFilter* Find(const std::string& vName) const;
    TCustomSQLFilter* Find(Integer vFilterID, Integer vID) const;
    Integer IndexOf(const std::string& vName) const;
    Integer IndexOf(Integer vID) const;
    // The filters of vName with a DataString or a Text (a list that owns none).
    std::unique_ptr<TCustomSQLFilters> EnumItems(const std::string& vName) const;
    std::unique_ptr<TprmIntegerList> EnumData(const std::string& vName) const;
    // "{1,2,3}", or empty when there are none.
    std::string DataArr(const std::string& vName) const;
    Integer FirstData(const std::string& vName) const;
    TDateTime MaxDate(const std::string& vName) const;
    // The smallest date that is not 0.
    TDateTime MinDate(const std::string& vName) const;
    void DeleteFilter(const std::string& vName);
    // Appends a copy named vNewName of each filter of vName (kinds not registered skipped).
    void CopyFilter(const std::string& vName, const std::string& vNewName);

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
    // A list that does not own its filters (EnumItems) leaves them with their owner.
    void Inserted(Integer Index, TVQLItem* Item) override {
        if (OwnsObjects()) TVQLItems::Inserted(Index, Item);
    }
};
