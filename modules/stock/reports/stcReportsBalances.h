#pragma once

// The material balance reports (part of the unit stcReports; include
// "modules/stock/reports/stcReportsBalances.h").
//
// TrepMatBalances lists the materials of the report's material buffers (the
// services too, unless ShowServices is off), one row per material (and per
// book when the tree is shown), with their
// quantities in the base unit: before the period, in it (with the part on
// hold), after it, the balance over the material's units and one column per
// unit of measure. It runs no statement of its own: the buffers' balance
// query fills them (every buffer cleared first, so a second run shows no
// figure of the first) and an element indexer walks them, as a tree with the
// books or as a list in the material sort order.
//
// TrepMatTree is the same report as the full tree, every book, material and
// service shown whatever the flags, with the departments and element groups.
//
// TrepMatBalanceCompare puts the net movement of each material on bill lines
// of chosen values of one dimension (kind, branch, batch, sub-account,
// category, variety, unit, warehouse) side by side, one column per value,
// from one grouped statement; ids beyond the dimension's table and an
// unknown dimension are ignored.
//
// TrepMatBarcodes lists the barcode records of the materials with the
// balance of their category and variety; TrepMatSupPrices lists the
// supplier prices kept from bills and price documents and opens their
// source. Both take the material buffers and the row rules of the balances
// report and read rows of their own; every text reaches the server bound.

#include "modules/stock/reports/stcReports.h"

#include "core/model/vqeBuffers.h"

#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlCurrency.h"

#include <memory>
#include <string>
#include <vector>

namespace stcReports {

// Adds to vBuffers one buffer per service (IsService set, weighted-average
// costing) that the bag's material selection keeps ("MaterialsArr",
// "BilMaterialsArr", "DscMatFilter") and the cache does not hold yet. The
// material buffers read goods only; services are elements of their own table.
void AddServiceBuffers(TMatBuffers& vBuffers, const std::shared_ptr<IMiscParams>& vParams);

} // namespace stcReports

class TrepMatBalances : public TCustomBillsReport {
public:
    using TCustomBillsReport::TCustomBillsReport;
    std::string ClassName() const override { return "TrepMatBalances"; }

    bool prmShowBooks = true;
    bool prmShowEmpty = true;
    bool prmShowZero = true;
    bool prmShowDebit = true;
    bool prmShowCredit = true;
    bool prmShowMaterials = true;
    bool prmShowServices = true;
    Integer prmAccLevel = 0;

    // The walk of this run; nullptr before the first start.
    TBufIndexer* Index() const { return FIndex.get(); }

    // One row per buffer of the walk that MatAccepted keeps; with the tree,
    // rows below the top level take no part in the totals.
    void DetailFetch(TkvrFetch& Fetch) override;
    // TstcPrintDesignProfiler: the stored design, else the shipped one.
    TkvrProfilerClass DoGetProfilerClass() const override;

protected:
    // The bills base's start, the services added to the buffers (with
    // ShowServices), every buffer's balances cleared and filled again for the
    // report's bag, a new indexer.
    void Start() override;
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    void InitCache() override;

    // A tree indexer with ShowBooks, else a list indexer in the order of the
    // low byte of MatSortID.
    virtual std::unique_ptr<TBufIndexer> CreateIndexer();
    // Whether the current buffer gets a row: the show flags on its period
    // balance, goods or services, the tree level and the department.
    virtual bool MatAccepted();

    std::unique_ptr<TBufIndexer> FIndex;
};

// The material tree: the balances report with every flag on.
class TrepMatTree : public TrepMatBalances {
public:
    using TrepMatBalances::TrepMatBalances;
    std::string ClassName() const override { return "TrepMatTree"; }

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // The root may come as "Materials" too.
    void FixupParams() override;
    void DoGatherReportParams() override;
    void InitCache() override;
};
// The dimensions the compare report puts in columns.
enum TMatBalanceFilter : int {
    bfMuniment,
    bfBranch,
    bfBatch,
    bfSubAccount,
    bfCategory,
    bfVariety,
    bfUnity,
    bfWarehouse
};

// A dimension's bill-line column and the table its value names come from.
struct TMatBalanceFilterInfo {
    const char* Field;
    const char* Table;
    const char* KeyField;
    const char* NameField;
};

// Indexed by TMatBalanceFilter.
extern const TMatBalanceFilterInfo TMatBalanceFilterField[8];

class TrepMatBalanceCompare : public TCustomBillsReport {
public:
    using TCustomBillsReport::TCustomBillsReport;
    std::string ClassName() const override { return "TrepMatBalanceCompare"; }

    // Per material id: one balance per column; empty without a line of a chosen value.
    std::vector<std::vector<TBalance>> Balances;
    // Per column: Tag = the value (key id) it shows.
    TKeyArray ConvArray;
    // Per key id: Name, Tag = its column, Hit 1 when chosen, -1 when not.
    TKeyArray KeyArray;
    std::string FilterField;
    Integer FilterID = bfMuniment;
    std::string prmIDs;
    bool prmShowBooks = false;
    bool prmShowEmpty = false;
    bool prmShowZero = false;
    bool prmShowDebit = false;
    bool prmShowCredit = false;
    bool prmUseUnity = false;
    bool prmUseTotal = false;
    bool prmIgnoreTax = false;
    bool Filled = false;

    // The column of a key id; -1 when not chosen or beyond the table.
    Integer KeyToIndex(Int64 vKey) const;
    // The key id of a column; -1 beyond the columns.
    Int64 IndexToKey(Integer vColumn) const;
    // The grouped statement by material and dimension value, bound.
    TvqaGather MakeGather();

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    void DoCellExploded(TpmrDesignCell* Cell) override;

private:
    Integer InitKeyArray();
    bool FillBalances();
    bool MatAccepted();
    const std::vector<TBalance>* CurrentBalances() const;

    std::unique_ptr<TBufIndexer> FIndex;
};

// The barcode records of the materials (one row per barcode) with the
// balance of the barcode's category and variety.
class TrepMatBarcodes : public TrepMatBalances {
public:
    using TrepMatBalances::TrepMatBalances;
    std::string ClassName() const override { return "TrepMatBarcodes"; }

    std::string prmBarcode;

    // The barcode records of the report's filters, the barcode text bound.
    TvqaGather MakeGather();
    // The net quantity of the current material in the row's category and
    // variety (each only when not 0) over every bill line; 0 without lines.
    Currency BarcodeBalance();

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
};

// The supplier prices of the materials, from bills (master 0: the bill and
// its line) and from price documents; a row opens its bill (the referenced
// one first) or runs "ManageMatSupPrices" for its document.
class TrepMatSupPrices : public TrepMatBalances {
public:
    using TrepMatBalances::TrepMatBalances;
    std::string ClassName() const override { return "TrepMatSupPrices"; }

    TvqaGather MakeGather();
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) override;
    void InitCache() override;
};
