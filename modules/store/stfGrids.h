#pragma once

// The store's grids that show more than one record. TWmbrdGrid lists every
// barcode of every material with the discount period and rate one site gives
// it, and writes them back; TWsitMatCountriesGrid holds the country group
// each material is offered to on one site; TWordItemsGrid is the read-only
// list of one web order's lines, in their WortmNumber order, with each
// line's material, unit, category, variety and batch named as the stock
// tables name them. Main thread only; everything runs on the session's
// transaction, each write in one level of it (a failure undoes the whole
// write and reaches the caller).

#include "modules/store/stfDBCtrls.h"

#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/agent/stccross.h"

#include "core/screens/vqeDscDataGrid.h"

#include "framework/params/pmpClassesParams.h"

#include "platform/rtl/rtlCurrency.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TBilWriter;
class TprmCustomEdit;
class TBtmElementCol;
class TMaterialsCol;
class TCategoriesCol;
class TstcBatchesCol;
class TUnityCol;
class TVarietiesCol;

// A site's barcode discounts (WsitMbrDiscounts). A discount whose end lies
// in the past is drawn in red.
class TWmbrdGrid : public TstfGrid {
public:
    std::string ClassName() const override { return "TWmbrdGrid"; }

    TprmCustomColumn* BarcodeCol = nullptr;
    TprmCustomColumn* MaterialCol = nullptr;
    TprmCustomColumn* UnityCol = nullptr;
    TprmCustomColumn* CatCol = nullptr;
    TprmCustomColumn* VarCol = nullptr;
    TprmCustomColumn* FromDateCol = nullptr;
    TprmCustomColumn* FromTimeCol = nullptr;
    TprmCustomColumn* ToDateCol = nullptr;
    TprmCustomColumn* ToTimeCol = nullptr;
    TprmCustomColumn* DiscountRateCol = nullptr;

    // Every barcode in barcode order, with site vSite's dates and rate (none:
    // empty dates, rate 0).
    void ReadData(Integer vSite);
    // Replaces the site's discounts by the rows that have a from-date or a
    // to-date (a rate without dates is dropped; a missing end stays open).
    void WriteData(Integer vSite);

protected:
    void CreateColumns() override;
};

// The country group of each material on one site (WsitMatCountries); each
// row's id is the material, its number the group. Read-only without a site.
class TWsitMatCountriesGrid : public TstfGrid {
public:
    std::string ClassName() const override { return "TWsitMatCountriesGrid"; }

    TMaterialsCol* MaterialCol = nullptr;
    TWbcnGroupCol* WbcnGroupCol = nullptr;

    Integer WebSite() const { return FWebSite; }
    // Saves the site shown (when one is), then shows vSite's rows (none for 0).
    void SetWebSite(Integer vSite);
    void ReadData();
    // Replaces the site's rows by the grid's non-empty ones.
    void WriteData();

protected:
    void CreateColumns() override;

private:
    Integer FWebSite = 0;
};

class TWordItemsGrid : public TstfDBGrid {
public:
    TWordItemsGrid();
    std::string ClassName() const override { return "TWordItemsGrid"; }

    TprmCustomColumn* BarcodeCol = nullptr;
    TBtmElementCol* ElementCol = nullptr;
    TUnityCol* UnityCol = nullptr;
    TCategoriesCol* CategoryCol = nullptr;
    TVarietiesCol* VarietyCol = nullptr;
    TstcBatchesCol* BatchCol = nullptr;
    TprmCustomColumn* UntSizeCol = nullptr;
    TprmCustomColumn* QntCol = nullptr;
    TprmCustomColumn* PriceCol = nullptr;
    TprmCustomColumn* TaxRateCol = nullptr;
    TprmCustomColumn* TaxCol = nullptr;
    TprmCustomColumn* TotalCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;

protected:
    void DoInitDBInfo() override;
    // The lines of web order vID (none for 0).
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};

// ---------------------------------------------------------------- production

namespace stfGrids {

// The advisory lock class a production of a dictate takes, with the
// dictate's 32-bit key (stfGrids::PactLockKey); -95, -97, -98 and -99 are
// the stock module's.
inline constexpr Integer PactLockClass = -90;
// The second key of a dictate's lock: its id folded into 32 bits (the low
// half xor the high half), so that a dictate past 2^31 still locks, and
// two dictates that fold alike only wait for each other.
Integer PactLockKey(Int64 vDictate);
// One bill line of vQnt (signed) of the material at vPrice: the material's
// default unit and its size, debit the base quantity of an incoming line,
// credit that of an outgoing one. Cleared when the material, the quantity
// or the price is 0.
TBtmBand MakeBand(const TMatInfo& vMaterial, Currency vQnt, double vPrice);

} // namespace stfGrids

// The production activities: one row per activity, newest first, with its
// dictate, device, mould, material, employee and the users who opened and
// closed it; each row's tag is PactID, its number the production bill
// (PactBill), its parameters every column of the row. A closed activity is
// tinted red. MakeProduct writes an activity's production bill.
class TPactGrid : public TstfGrid {
public:
    std::string ClassName() const override { return "TPactGrid"; }

    TMatInfo UpTimeMat;
    TMatInfo DownTimeMat;

    TprmCustomColumn* IDCol = nullptr;
    TprmCustomColumn* DictateCol = nullptr;
    TprmCustomColumn* NameCol = nullptr;
    TprmCustomColumn* DeviceCol = nullptr;
    TprmCustomColumn* ModelCol = nullptr;
    TprmCustomColumn* MaterialCol = nullptr;
    TprmCustomColumn* EmployeeCol = nullptr;
    TprmCustomColumn* OpenUserCol = nullptr;
    TprmCustomColumn* CloseUserCol = nullptr;
    // The hosting screen's filter edit; the grid does not use it.
    TprmCustomEdit* FilterEdit = nullptr;

    // The activities of "PactDictate" (none: all) whose id, order, device,
    // employee, mould or material text contains "Text"; the scroll position
    // and the current row index are kept.
    void ReadData(const TManagedParams& vParams);
    // The current row read again; nothing for a row without id.
    void ReloadCurrent();
    // The current row's parameter vName; empty without a row.
    PDataString RowParam(std::string_view vName);
    // Writes the production bill of the current activity for vQnt plus the
    // rejects vDep (taken into the reject material at 1.00 with vDepNote),
    // under the dictate's advisory lock, and records the rejects' credit on
    // the activity with the bill; opens the bill afterwards. The bill's id;
    // 0, with nothing written, for no current row, a closed activity, a lock
    // another user holds (the user is told), a total not above 0, no bill
    // kind or no model, or a bill the stock agent did not write.
    Int64 MakeProduct(Currency vQnt, Currency vDep, const std::string& vDepNote);
    // The message the user sees when another user is making products of
    // the same dictate.
    static constexpr const char* MsgLockFail = "msgPactLockFail";

    // The hosting screen's edit of the current activity.
    std::function<void()> OnDblClick;
    void DblClick() override {
        TstfGrid::DblClick();
        if (OnDblClick) OnDblClick();
    }

protected:
    void CreateColumns() override;
    // Opens the row's production dictate.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;

private:
    TManagedParams FParams;
    void ReadRow(Integer vRow, const TManagedParams& vFields);
    void ProductLines(TBilWriter& vWriter, Currency vDep, const std::string& vDepNote, Integer vMaterial,
                      Integer vDepMaterial, double vUpPrice, double vDownPrice);
};

// The descriptor values of a production activity ("ProdActivities").
class TpactDescriptorsGrid : public TvqeDscDataGrid {
public:
    std::string ClassName() const override { return "TpactDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override { Guids.push_back("ProdActivities"); }
    std::string DoGetDscdGuid() const override { return "ProdActivities"; }
};
