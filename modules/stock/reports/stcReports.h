#pragma once

// The stock reports (unit stcReports): the report base every stock report
// and the material reports of other modules derive from, the shapes of its
// sections, the base of the bill reports, the records the bill reports share
// and the base of the material cost reports. The bills report is in
// stcReportsBills.h, included at the end.
//
// TstcReport stands on the accounting report base. It reads the stock
// parameters (material, warehouse, price kind, unit, bill id ...) and fixes
// up the material and warehouse selections, keeps three caches made on first
// use (the materials, the batches, the material classes with their taxes),
// offers the material, batch and tax cells, turns the descriptor criteria of
// materials, bills and bill lines into id selections, opens the material or
// service card from a material cell and shows the material panel on a click.
//
// Calling order is the engine's (see vqaReports.h): the caches of materials,
// batches and classes live until the report is freed, so a report shown
// again keeps them; the accounting caches go at Finish. Everything reads the
// open stock agent and the session's transaction; database errors propagate
// out of Start and the fetches. Main thread only.

#include "modules/accounting/reports/vqaReports.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stccross.h"

#include "core/model/vqeBuffers.h"
#include "core/model/vqeReports.h"

#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlSet.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TCustomSQLFilters;
class TkvcSQLCommand;
class TprmkvcSession;
class TvqaGather;

// The lookup caches of a stock report (InitCacheArrays); a flag's value is 1 << ordinal.
enum TstcCacheItem : int {
    ccsMaterials,  // "Services" and "Materials" into the element cache
    ccsMatGroups,  // MatGroupsArr from "ElmGroups"
    ccsPrices,     // nothing
    ccsWarehouses, // "Warehouses" into the element cache
    ccsCategories  // "Categories" into the element cache
};
using TstcCacheItems = TSet<TstcCacheItem>;

class TstcReport : public TvqaReport {
public:
    using TvqaReport::TvqaReport;
    ~TstcReport() override;
    std::string ClassName() const override { return "TstcReport"; }

    // ---- the parameters, read after the accounting ones
    Integer prmMaterial = 0;
    bool prmMatIsBook = false;
    Integer prmMatGroup = 0;
    Integer prmMatClass = 0;
    Integer prmMatDepth = 0;
    Integer prmMatSortID = 0;
    Integer prmWarehouse = 0;
    Integer prmPriceID = 0;
    Integer prmUnity = 0;
    Integer prmCategory = 0;
    Integer prmVariety = 0;
    std::string prmBilID;        // one id or a range "a-b", "a-", "-b"
    std::string prmMaterialsArr; // FixupParams writes both arrays
    std::string prmWarehousesArr;
    // The ids passing the descriptor criteria of materials, bills and bill
    // lines (master and line number joined): "" without a criterion, "{-1}"
    // when nothing passes. Also written to the bag as DscMatFilter,
    // DscBilFilter and DscBtmFilter.
    std::string prmDscMatFilter;
    std::string prmDscBilFilter;
    std::string prmDscBtmFilter;

    // ---- lookup arrays, indexed by id, loaded once per report object
    TKeyArray StockElementsArr; // units and varieties ("StockElements")
    TKeyArray MatGroupsArr;     // "ElmGroups"

    // ---- the caches, made on first use and kept until the report is freed
    TMatBuffers* GetMatBuffers();
    TBatBuffers* GetBatBuffers();
    TMatClassesItems* GetMatClasses();

    // The current material and batch (0: none).
    Integer GetMaterial();
    void SetMaterial(Integer vID);
    Integer GetBatch();
    void SetBatch(Integer vID);
    // The current material's row unit, else its base unit; 0 without a
    // current material. SetUnity changes nothing without one.
    Integer GetUnity();
    void SetUnity(Integer vID);
    // The material's row of "MatTotals"; zero without one (or without UseMatTotals).
    TBalance MttBalance(Integer vMaterial) const;

    using TvqaReport::InitCacheArrays;
    void InitCacheArrays(TstcCacheItems vCaches);

    // ---- cells derived reports register
    // The material cells in group "Materials"; with vTag 0 the material
    // descriptors follow. Then one price cell per price kind the user is
    // granted, and with UseMatTotals "MttDebit", "MttCredit", "MttBalance".
    void RegisterMatLayout(TpmrGroups* vGroups, Integer vTag);
    // The batch cells in group "Batches" and, whatever the tag, the batch descriptors.
    void RegisterBatLayout(TpmrGroups* vGroups, Integer vTag);
    // Per tax of the material classes: "<name>[%]" and "<name>" in vGroup,
    // reading "Tax<id>R" and "Tax<id>V" of the detail command.
    void RegisterTaxLayouts(TpmrGroups* vGroups, const std::string& vGroup);

    // What a double click on a cell of vLayout runs: "MatServicesCard" with
    // the cell's id when the layout's chain is "Materials" and the material
    // is a service, otherwise the core's step ("MaterialsCard" for a goods
    // material).
    TvqeChainStep MatChainStep(const TkvrLayout* vLayout, TkvrRow* vRow, Int64 vCellID);
    // Whether the element is a service: cached as one, or a row of "Services".
    bool IsService(Integer vID);

protected:
    // Whether the report loads "MatTotals"; false in every report here.
    virtual bool UseMatTotals() const { return false; }

    // The accounting start; the material cells chained to "Materials"; the
    // material totals when used.
    void Start() override;
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // MaterialsArr and WarehousesArr of the bag; BilID := _GID when empty.
    void FixupParams() override;
    void DoGatherReportParams() override;
    void DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) override;
    // A "Materials" cell shows the material panel; others the base's.
    void DoSendEvent(TkvrCell* Cell) override;
    // "Materials" and "Batches" descriptors of the current material or
    // batch; others the base's.
    void DoRequestDescriptor(TkvrCell* Cell) override;
    // After the accounting step: Material := Materials, MatGroup := 0.
    void DoBuildChainParams(IMiscParams& vParams) override;
    // The accounting caches, then StockElementsArr when empty.
    void InitCache() override;
    void DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) override;

private:
    void LoadMatTotals();
    TMatPriceItems* MatPrices();

    std::unique_ptr<TMatClassesItems> FMatClasses;
    std::unique_ptr<TMatBuffers> FMatBuffers;
    std::unique_ptr<TBatBuffers> FBatBuffers;
    std::unique_ptr<TMatPriceItems> FMatPrices;
    std::map<Integer, TBalance> FMatTotals;
};

// A stock report of one detail section ("Detail", with "FooterDetail").
class TstcDetailReport : public TstcReport {
public:
    using TstcReport::TstcReport;
    std::string ClassName() const override { return "TstcDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }
};

// A stock report of a header section holding a detail section.
class TstcHeaderDetailReport : public TstcReport {
public:
    using TstcReport::TstcReport;
    std::string ClassName() const override { return "TstcHeaderDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }
};

// The base of the bill reports: the warehouses and categories cached, and
// the account restriction of bill statements.
class TCustomBillsReport : public TstcDetailReport {
public:
    using TstcDetailReport::TstcDetailReport;
    std::string ClassName() const override { return "TCustomBillsReport"; }

    // The accounts of the bag's Account, AccRegion, AccGroup, AccDealer and
    // Department within the user's levels but not his departments; "" when
    // nothing restricts.
    std::string BilAccAgg();

    // The detail command of a run that streams (DoStreamDetail) on a
    // PostgreSQL session reads its rows through a cursor a chunk at a time;
    // any other command is the base's.
    std::unique_ptr<TkvcSQLCommand> CreateCMD() override;

protected:
    virtual bool DoUseSingleRowMode() const { return false; }
    // Whether the detail rows are read a chunk at a time rather than held
    // whole by the client; false here.
    virtual bool DoStreamDetail() const { return false; }
    void Start() override;
    // The detail command closed (a streamed one's transaction ended), then the base's finish.
    void Finish() override;
    void InitCache() override;

private:
    bool FStreamNext = false;
};

// ---- records the bill reports share ---------------------------------------------------------

// The payment state of one bill row.
struct TrepBilData {
    double Equ = 1;    // the bill's rate; 1 when stored as 0
    Currency Paid;     // settled on the bill's journal less the discount, never below 0
    Currency Remain;   // unsettled on the journal, in the bill's currency
    Currency Total;    // debit less credit
    Currency CurTotal; // currency debit less currency credit
    Currency Discount;

    // From the current row of a bill query: "BilEqu", "BilDebit",
    // "BilCredit", "BilCurDebit", "BilCurCredit", "BilDiscount",
    // "JurElmDebit", "JurElmCredit"; a missing column reads 0.
    void Load(const TkvcSQLCommand& vCommand);
    // The same from the values themselves.
    void Load(double vEqu, Currency vDebit, Currency vCredit, Currency vCurDebit, Currency vCurCredit,
              Currency vDiscount, Currency vJurDebit, Currency vJurCredit);
    Currency Net() const { return Total - Discount; }
    Currency Value() const { return Total < Currency() ? -Total : Total; }
};

// One tax bucket of a printed document.
struct TBilTaxesData {
    Currency CurPreTax;
    Currency CurTax;
    Currency PreTax;
    Currency Tax;
    Byte Hit = 0;
};

// Indexed by tax id; its owner sizes it to the highest tax id + 1.
using TBilTaxesArray = std::vector<TBilTaxesData>;

struct TBilTaxesArrayHelper {
    // Adds a line's amounts to bucket vID; the converted sums grow by the
    // amounts times vEqu, rounded once. An id outside the array grows it.
    static void Append(TBilTaxesArray& Self, Integer vID, Currency vPreTax, Currency vTax, double vEqu);
    // Every bucket zeroed; the length stays.
    static void Clear(TBilTaxesArray& Self);
};

namespace stcReports {

// The names of vTable by id (vIDField, vNameField): sized by the session's
// highest id + 1, entries without a row empty; empty for an empty table. A
// row above that id (added meanwhile) grows the array. The three names must
// be identifiers.
void LoadIDNames(TprmkvcSession& vSession, std::vector<std::string>& vNames, const std::string& vTable,
                 const std::string& vIDField, const std::string& vNameField);

// A money amount as the QR of a simplified tax invoice writes it: no sign,
// no thousands separator, up to four decimals, "0" for zero.
std::string QRAmount(Currency vValue);
// A local date-time as the QR writes it: in UTC, "yyyy-mm-ddThh:nn:ssZ".
std::string QRDateTime(TDateTime vLocal);

// The like pattern of a value that contains vText as it is written: "%", "_"
// and the backslash (the escape character) of vText are escaped, so they match themselves.
std::string LikeContains(std::string_view vText);
// The condition that vField contains vText literally, the pattern bound
// (nothing for an empty text).
void FilterLike(TvqaGather& vGather, const TSQLName& vField, std::string_view vText, std::string_view vAndOr = "and");
// The user's filters of vName on vField, in one "or" group joined with "and",
// as TCustomSQLFilters::FilterSQL adds them, except that a text filter matches
// its text literally (FilterLike) where the framework keeps "%" and "_" as
// wildcards.
void FilterSQL(TvqaGather& vGather, const TCustomSQLFilters& vFilters, const TSQLName& vField,
               const std::string& vName);

} // namespace stcReports

// ---- the material cost reports ----------------------------------------------------------------

// The base of the cost comparison and cost balance reports: their row
// options and the warehouse costing option. Every flag is false when absent.
class TrepMatCosting : public TCustomBillsReport {
public:
    using TCustomBillsReport::TCustomBillsReport;
    std::string ClassName() const override { return "TrepMatCosting"; }

    bool prmShowBooks = false;
    bool prmShowEmpty = false;
    bool prmShowZero = false;
    bool prmShowDebit = false;
    bool prmShowCredit = false;
    bool prmShowMaterials = false;
    bool prmShowServices = false;
    Integer prmAccLevel = 0;
    bool prmBypassWarehouseCosting = false;

protected:
    void DoGatherReportParams() override;

    // Made, walked and owned by the derived reports.
    std::unique_ptr<TBufIndexer> FIndex;
};

#include "modules/stock/reports/stcReportsBills.h"
