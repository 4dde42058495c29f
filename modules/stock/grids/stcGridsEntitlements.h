#pragma once

// The entitlement grids (part of the unit stcGrids): instalment plans and
// their dues, read from the database; writing them is the stock agent's.
//
// - TEnttItemsDic: the dues of each plan as the database gave them, one JSON
//   array of row objects per plan id, owned by the dictionary.
// - TEnttItemsGrid: the dues of one plan (date and value), read once per plan
//   and kept in its dictionary; the same grid shows the planned dues of a
//   plan being made (the new-entitlement dialog). A collected due is light
//   green and opens its document from the row indicator.
// - TEntitlemnetsGrid: the plans, a page of 120 at a time ("Load More >>>"
//   in the account column), with the filters of the last Load; or in dues
//   mode the open dues of plans not dropped, earliest first. A dropped plan
//   reads crimson, a plan whose dues are all collected forest green. It
//   drives a linked TEnttItemsGrid.
//
// What the user types as a filter reaches SQL only quoted as a literal.
// Main thread only; every statement runs on the grid's transaction (the ERP
// session's). Make the grids with rtl::New.

#include "modules/stock/agent/stcClassesEntitlements.h"
#include "modules/stock/controls/stcCtrls.h"

#include "framework/grids/prmColumns.h"
#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkTypes.h"

#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace stcGridsEntitlements {

// Row colour of a due that has its document.
inline constexpr TColor DueCreatedColor = 9498256;
// Font colour of a dropped plan.
inline constexpr TColor DroppedColor = 3937500;
// Font colour of a plan whose dues are all collected.
inline constexpr TColor CompletedColor = 2263842;

} // namespace stcGridsEntitlements

// The dues of each plan, by plan id.
class TEnttItemsDic {
public:
    TEnttItemsDic() { FItems.reserve(1024); }

    // The cached array of the plan; nullptr when none is cached.
    TJSONArray* Find(Int64 vID) const;
    // Keeps vValue for the plan, freeing what was there; nullptr drops it.
    void Store(Int64 vID, std::unique_ptr<TJSONArray> vValue);
    void Remove(Int64 vID) { FItems.erase(vID); }
    void Clear() { FItems.clear(); }
    size_t Count() const { return FItems.size(); }

private:
    std::unordered_map<Int64, std::unique_ptr<TJSONArray>> FItems;
};

class TEnttItemsGrid : public TstcGrid {
public:
    TEnttItemsGrid();
    ~TEnttItemsGrid() override;
    std::string ClassName() const override { return "TEnttItemsGrid"; }

    // The grid's cache, made on the first call.
    TEnttItemsDic& Dictionary();
    // The dues of plan vID: from the cache, else read and cached (an empty
    // list too). Plan 0 clears the grid and reads nothing.
    void Load(Int64 vID);
    // Planned dues: the grid cleared, one row per due in order.
    void Load(const TEnttDataArr& vArr);
    // The values of the first rows from vArr, in order; the rest, and every
    // date, unchanged. EnttValue becomes the sum of vArr.
    void LoadValue(const TEnttDataArr& vArr);
    // One due per row, in row order, as shown.
    TEnttDataArr GetEnttDataArr();
    // The date of due vDueID in the cached list of plan vID (as Unix
    // seconds); nothing when either is not there. The database and the rows
    // shown are left as they are.
    void ChangeDate(Int64 vID, Int64 vDueID, TDateTime vDate);
    // The sum of the values the last planned load gave.
    Currency EnttValue() const { return FEnttValue; }

    TprmDateColumn* DateCol = nullptr;
    TprmCurrencyColumn* ValueCol = nullptr;

protected:
    void CreateColumns() override;
    // Opens the collecting document of the row.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;

private:
    std::unique_ptr<TEnttItemsDic> FDictionary;
    Currency FEnttValue;
};

// A due collected: (due row, collecting document's kind, its id), as the
// stock agent's CreateEnttDues gives them.
using TEnttDueTrio = std::tuple<Int64, Integer, Int64>;

class TEntitlemnetsGrid : public TstcGrid {
public:
    TEntitlemnetsGrid();
    ~TEntitlemnetsGrid() override;
    std::string ClassName() const override { return "TEntitlemnetsGrid"; }

    TEnttItemsGrid* ItemsGrid() const { return FItemsGrid; }
    void SetItemsGrid(TEnttItemsGrid* Value) { FItemsGrid = Value; }
    bool ShowDues() const { return FShowDues; }
    // Shows the select column in dues mode only, the count columns outside
    // it; does not reload.
    void SetShowDues(bool Value);

    // Keeps the filters ("Filter", "Date", "EnttAccount", "IDs", "ShowDone"),
    // clears the linked grid's cache and reloads from the first page.
    void Load(const TManagedParams& vParams);
    // Loads the linked grid with the dues of the cursor row's plan; forced,
    // they are read again.
    void UpdateItemsGrid(bool vForce);
    // Marks the rows of the due rows listed as collected (their document
    // and light green); rows not in the grid are skipped.
    void UpdateDueCreates(const std::vector<TEnttDueTrio>& vItems);
    void UpdateDueCreates(const TEnttDueDocs& vItems);

    TprmSelectColumn* SelectCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TprmDataColumn* WayCol = nullptr;
    TprmCurrencyColumn* ValueCol = nullptr;
    TprmDataColumn* CurCol = nullptr;
    TprmDoubleColumn* EquCol = nullptr;
    TprmDataColumn* AccNameCol = nullptr;
    TprmDataColumn* BrnNameCol = nullptr;
    TprmDataColumn* DlrNameCol = nullptr;
    TprmDataColumn* SbaNameCol = nullptr;
    TprmStringColumn* DocCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;
    TprmDataColumn* RefMunimentCol = nullptr;
    TprmIntegerColumn* CountCol = nullptr;
    TprmIntegerColumn* DueCountCol = nullptr;
    TprmCurrencyColumn* DueValueCol = nullptr;

    using TprmCustomGrid::LazyLoad;

protected:
    void CreateColumns() override;
    // Appends up to vLimit rows from row vOffset of the list; the count added.
    Int64 LazyLoad(Int64 vOffset, Int64 vLimit) override;
    // Opens the collecting document of a collected due, else the plan's document.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;

private:
    TEnttItemsGrid* FItemsGrid = nullptr;
    TManagedParams FLastParams;
    bool FShowDues = false;
};
