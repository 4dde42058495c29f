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

#include <memory>
#include <string>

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
