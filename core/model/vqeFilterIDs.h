#pragma once

// Filter-id groups: named, ordered selections of records of one table that a
// user keeps to reuse as a report filter, and the request records of the
// dialogs that pick records.
//
// A group is one Registry row of the logged-in user: section "FilterIDs_" +
// table, data the user's id, name the group's name, value the integer array
// text of its items' data in list order, positive for a checked item and
// negative for an unchecked one ("{7,-3,12}"). Names beginning with "_" are
// the dialogs' own ("_Last").
//
// Join and Where of a request are SQL of the calling code, never a user's
// text; names are plain names the dialect quotes. Main thread only.

#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <vector>

class TvqeSession;

// What the filter-id groups dialog is asked for, and what it answers.
struct TvqeFilterIDsInfo {
    std::string TableName;
    std::string IDFld;
    std::string NameFld;
    std::string ParentFld;     // "" for a table without a tree
    std::string DepartmentFld; // "" when the session's department restriction does not apply
    TSQLText Join;
    TSQLText Where;
    bool UseNone = false;    // offer a "none" item
    std::string ResultName;  // the group's name; "-" asks for managing mode
    std::string ResultItems; // the chosen ids as integer array text

    bool IsManaging() const { return ResultName == "-"; }
    void Clear() { *this = TvqeFilterIDsInfo(); }
};

namespace vqeFilterIDs {

// The data of the "none" item.
inline constexpr Int64 NoneData = 2147483646;

} // namespace vqeFilterIDs

// vInfo cleared, then filled.
void MakeFilterIDsInfo(TvqeFilterIDsInfo& vInfo, const std::string& vTable, const std::string& vIDFld,
                       const std::string& vNameFld, const std::string& vParentFld, bool vUseNone);
void MakeFilterIDsInfo(TvqeFilterIDsInfo& vInfo, const std::string& vTable, const std::string& vIDFld,
                       const std::string& vNameFld, const std::string& vParentFld, const std::string& vDepartmentFld,
                       const TSQLText& vJoin, const TSQLText& vWhere, bool vUseNone);

// The groups of the logged-in user; nothing is read or written without one.
class TvqeFilterIDS {
public:
    explicit TvqeFilterIDS(TvqeSession& vSession) : FSession(vSession) {}
    // "FilterIDs_" + table.
    static std::string FilterRegGuid(const std::string& vTable);
    // The logged-in user's id.
    Integer FilterRegData() const;
    // The table's group names in the order they were made.
    std::vector<std::string> EnumGroups(const std::string& vTable) const;
    // The group's stored value; "" when there is no such group.
    std::string ReadGroup(const std::string& vTable, const std::string& vName) const;
    // The values in their order as the group (replacing it); nothing for an empty name.
    void WriteGroup(const std::string& vTable, const std::string& vName, const std::vector<Int64>& vValues) const;
    // Asks "Delete: " + name and deletes the group when the answer is yes;
    // true when deleted, false for an empty name or a no.
    bool DeleteGroup(const std::string& vTable, const std::string& vName) const;

private:
    TvqeSession& FSession;
};

struct TsidItem {
    Int64 ID = 0;
    Int64 Data = 0;
    Int64 Parent = 0;
    std::string Name;
    bool Checked = false;
};

// The candidate records of a filter-id group, owned, in list order.
class TsidList {
public:
    explicit TsidList(TvqeSession& vSession) : FSession(vSession) {}
    // Replaces the items: with UseNone first the translation of "بدون" (ID 0,
    // data NoneData); then the rows of IDFld, NameFld and ParentFld (0
    // without one) of TableName with the request's join and where, by IDFld,
    // kept to the user's departments on DepartmentFld and, for the table
    // "Muniments", to the kinds he may use. Every item starts checked; the count.
    Integer Load(const TvqeFilterIDsInfo& vInfo);
    // Applies the stored group: every item unchecked, then from the last
    // stored value to the first, the item whose data is its absolute value
    // takes checked = (value > 0) and moves to the top. False when the group
    // is empty or missing (nothing changes then).
    bool LoadGroup(const std::string& vTable, const std::string& vName);
    // Stores every item's data in list order, negative when unchecked;
    // nothing for an empty name.
    void SaveGroup(const std::string& vTable, const std::string& vName) const;
    bool DeleteGroup(const std::string& vTable, const std::string& vName) const;

    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TsidItem& Items(Integer Index) const { return *FItems.at(static_cast<size_t>(Index)); }
    TsidItem* Add(TsidItem vItem);
    // The first item of that id or data; nullptr when none.
    TsidItem* Find(Int64 vID) const;
    TsidItem* FindData(Int64 vData) const;
    void Clear() { FItems.clear(); }

private:
    TvqeSession& FSession;
    std::vector<std::unique_ptr<TsidItem>> FItems;
};

// What the select-data dialog is asked for.
struct TvqeSelectDataInfo {
    explicit TvqeSelectDataInfo(const std::string& vTable) : TableName(vTable) {}
    std::string TableName;
    std::string IDField;
    std::string NameField;
    std::string CodeField; // "" for none
    TSQLText Filter;       // a condition of the calling code
    bool UseNone = false;
    bool MultiSelect = false;
    std::string DataString; // the ids already chosen, as integer array text
};
