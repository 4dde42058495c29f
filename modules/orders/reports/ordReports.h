#pragma once

// The order reports (unit ordReports): the keyed JSON dictionary the printed
// order keeps its production figures in, the base of the order reports that
// list no order documents (TordReport and its two section shapes), the
// orders list (TrepOrders), the order lines (TrepOrdItems) and the printed
// order (TrepOrdPrint, the print every order kind runs as "repOrdPrint"),
// the reviews and order materials, the order quantities in the stock
// reports (balances, warehouse limits, production needs) and the order-line
// movement, the day limits, the production dictates, the line taxes, the
// accounts by materials and the quotations followed; the orders' sections
// of the statement of account and of the audit report (ordReportsStatement.h).
// Reports are found by their report name, the class name without the "T"
// (ordReports::FindReport); the plug-in's report seeds open them by it.
//
// The dictionary, one JSON object per material id:
//   - TObjectDictionaryEx<K, V>: a hash dictionary owning its values (freed
//     when removed, replaced or with the dictionary), with GetData (nullptr
//     for a missing key), SetData (adds or replaces) and Reset (empties it
//     and halves the capacity it was sized for; nothing when it is empty).
//   - TJsonDictionary<T>: keys to JSON objects that never answers nullptr:
//     a missing key gives the dictionary's one empty object, which callers
//     neither change nor free. Made for 1024 entries.
//   - TordJsonDictionary: the instance of 32-bit ids.
//
// Main thread only, like the reports that use it.

#include "modules/stock/reports/stcReportsBalances.h"
#include "modules/stock/reports/stcReportsMovements.h"
#include "modules/stock/reports/stcReportsPrints.h"
#include "modules/stock/reports/stcReportsProduction.h"
#include "modules/stock/reports/stcReportsWarehouses.h"

#include "modules/orders/reports/ordReportsStatement.h"

#include "core/users/vqClasses.h"

#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

template <typename K, typename V> class TObjectDictionaryEx {
public:
    explicit TObjectDictionaryEx(size_t vCapacity = 0) { SetCapacity(vCapacity); }
    virtual ~TObjectDictionaryEx() = default;
    TObjectDictionaryEx(const TObjectDictionaryEx&) = delete;
    TObjectDictionaryEx& operator=(const TObjectDictionaryEx&) = delete;

    // The value stored under the key; nullptr when there is none.
    virtual V* GetData(const K& vKey) const {
        const auto found = FItems.find(vKey);
        return found != FItems.end() ? found->second.get() : nullptr;
    }
    // Adds the value under the key, or replaces (and frees) the one stored there.
    virtual void SetData(const K& vKey, std::unique_ptr<V> vValue) { FItems[vKey] = std::move(vValue); }
    // Empties the dictionary (freeing its values) and halves its capacity;
    // an empty dictionary is left as it is.
    void Reset() {
        if (FItems.empty()) return;
        const size_t capacity = FCapacity;
        FItems.clear();
        SetCapacity(capacity / 2);
    }
    size_t Count() const { return FItems.size(); }
    // The number of entries the dictionary is sized for.
    size_t Capacity() const { return FCapacity; }

private:
    void SetCapacity(size_t vCapacity) {
        FCapacity = vCapacity;
        FItems.rehash(0);
        FItems.reserve(vCapacity);
    }

    std::unordered_map<K, std::unique_ptr<V>> FItems;
    size_t FCapacity = 0;
};

template <typename T> class TJsonDictionary : public TObjectDictionaryEx<T, TJSONObject> {
public:
    TJsonDictionary() : TObjectDictionaryEx<T, TJSONObject>(1024), FDef(std::make_unique<TJSONObject>(nullptr)) {}

    // The stored object, or the dictionary's one empty object; never nullptr.
    TJSONObject* GetData(const T& vKey) const override {
        TJSONObject* found = TObjectDictionaryEx<T, TJSONObject>::GetData(vKey);
        return found != nullptr ? found : FDef.get();
    }

private:
    std::unique_ptr<TJSONObject> FDef;
};

using TordJsonDictionary = TJsonDictionary<Integer>;

// ---- the report base ---------------------------------------------------------------------------

// The base of the order reports that do not list order documents: the
// stock report with the delivery dates, the order and order-line
// descriptor selections ("DscOrdFilter", "DscOtmFilter": "" without a
// criterion, "{-1}" when nothing passes) and the warehouses of
// "OrdWarehouse" in "WarehousesArr" in place of the stock's "BtmWarehouse".
// A material cell shows the orders' material panel.
class TordReport : public TstcReport {
public:
    using TstcReport::TstcReport;
    std::string ClassName() const override { return "TordReport"; }

    std::string prmDscOrdFilter;
    std::string prmDscOtmFilter;
    TDateTime prmFromDeliverDate = 0;
    TDateTime prmToDeliverDate = 0;

protected:
    void FixupParams() override;
    void DoGatherReportParams() override;
    void DoSendEvent(TkvrCell* Cell) override;
    void DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) override;
};

// An order report of a header section holding its detail section.
class TordHeaderDetailReport : public TordReport {
public:
    using TordReport::TordReport;
    std::string ClassName() const override { return "TordHeaderDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }
};

// An order report of one detail section.
class TordDetailReport : public TordReport {
public:
    using TordReport::TordReport;
    std::string ClassName() const override { return "TordDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }
};

// ---- the orders list -----------------------------------------------------------------------------

// The payment state of one order row: the order's rate (1 for 0), its total
// (debit - credit, local), the total in the order's currency, what its
// journal settled (less the discount, never below 0) and what is left, both
// in the order's currency to four decimals.
struct TordPayData {
    double Equ = 1;
    Currency Total;
    Currency CurTotal;
    Currency Paid;
    Currency Remain;       // |journal debit - credit| / rate
    Currency SignedRemain; // the same with its sign, as the cell shows it
    Currency Discount;
    Int64 Cur = 0; // the order's currency
    Currency Value() const { return Total.Abs(); }

    // From the values of a row ("OrdEqu", "OrdDebit", "OrdCredit",
    // "OrdDiscount", "JurElmDebit", "JurElmCredit").
    static TordPayData From(double vEqu, Currency vDebit, Currency vCredit, Currency vDiscount, Currency vJurDebit,
                            Currency vJurCredit);
};

// The orders list ("repOrders"): one row per order with its header columns,
// its money (total, net, paid, remaining, in local and order currency), age,
// print count, the e-invoice of the bill made from it and the QR text of a
// simplified tax invoice. The order lines, the printed order and the reviews
// derive from it and replace its statement.
class TrepOrders : public TCustomBillsReport {
public:
    using TCustomBillsReport::TCustomBillsReport;
    std::string ClassName() const override { return "TrepOrders"; }

    bool prmShowNoValue = true;
    bool prmShowPaid = true;
    bool prmShowPartlyPaid = true;
    bool prmShowNotPaid = true;
    bool prmShowDelivered = true;
    bool prmShowPartlyDelivered = true;
    bool prmShowNotDelivered = true;
    bool prmHideDisabled = false;
    bool prmHideZeroRemain = false;
    bool prmHideEnded = false;
    TDateTime prmFromDeliverDate = 0;
    TDateTime prmToDeliverDate = 0;
    std::string prmDscOrdFilter;
    std::string prmDscOtmFilter;
    std::string prmOrdID;
    std::string prmNumber;

    // The statement with its bound values (DoMakeSQL has run).
    virtual TvqaGather MakeGather();
    std::string MakeSQL();

    // Loads the current row's payment state; whether the pay flags keep it.
    bool OrdAccepted();
    const TordPayData& PayData() const { return FPay; }

    // The QR text of the current row: company name, tax number, creation
    // time "yyyy-mm-dd hh:nn:ss", total without sign and the order's tax
    // ("OtxdValue" where the statement has it, else the order's stored tax
    // total "OdnfTaxValue"), as tag-length-value in Base64. A value longer
    // than its one-byte length allows is cut at a character boundary (logged).
    std::string OrdQRText();

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // The firm's design, else the one shipped beside the program (TstcPrintDesignProfiler).
    TkvrProfilerClass DoGetProfilerClass() const override;
    virtual void DoOrdAccepted(bool& /*vAccepted*/) {}
    // The delivery flags on an ordered quantity q and what later documents
    // took of it r: delivered (q = r, so also 0 = 0), partly (r not 0 nor q),
    // not delivered (q not 0, r 0).
    bool DeliveryAccepted(Currency vQnt, Currency vRefQnt) const;
    // Adds to the statement before it is rendered; nothing here.
    virtual void DoMakeSQL(TvqaGather& /*vGather*/) {}
    bool UseMatTotals() const override { return true; }

    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void FixupParams() override;
    void DoGatherReportParams() override;
    std::string DoGetDefExportFileName() const override { return FDefFileName; }
    void DoRequestDescriptor(TkvrCell* Cell) override;
    void InitCache() override;
    void DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) override;
    void DoSendEvent(TkvrCell* Cell) override;

    // The current row's columns (0 or "" at the end or without the column).
    TkvcField* Field(const char* vName) const;
    bool HasRow() const;
    Currency MoneyOf(const char* vName) const;
    Int64 Int64Of(const char* vName) const;
    Integer IntOf(const char* vName) const;
    // The columns of the order descriptors the design shows ("Bills"
    // descriptors of the data kind "Orders"), for the order id vIDColumn.
    void GatherOrdDescSQL(TvqaGather& vGather, const char* vIDColumn);
    // The restrictions every order statement shares (user kinds, accounts,
    // journal, descriptor selections, ended orders, the user's own sessions).
    void GatherCommonFilters(TvqaGather& vGather, bool vUserFilters);

    std::string FDefFileName;

private:
    TordPayData FPay;
    TDateTime FServerDate = 0;
};

// ---- the order lines -----------------------------------------------------------------------------

// The order lines ("repOrdItems"): one row per line (per serial of a line)
// with its order's columns and cells, the line's material, unit, quantities,
// prices, taxes, remaining quantity, the quantity of the same line in the
// order it was made from and its material's stock balance. A user without
// "stcReportCostPrices" reads 0 as the money of purchase-request and
// purchase-delivery lines; the statement masks it.
class TrepOrdItems : public TrepOrders {
public:
    using TrepOrders::TrepOrders;
    std::string ClassName() const override { return "TrepOrdItems"; }

    TvqaGather MakeGather() override;
    void DetailFetch(TkvrFetch& Fetch) override;

    // The current line's quantity x price (to four decimals), and the totals
    // the cells show: + tax; + increment - discount; + increment + tax - discount.
    Currency OtmAmount() const;
    Currency OtmPreTotal() const;
    Currency OtmPreTax() const;
    Currency OtmTotal() const;

protected:
    virtual bool UseTaxLayouts() const { return true; }
    // One row per serial of a line ("OtsSerial").
    virtual void DoGatherSerialsSQL(TvqaGather& vGather);
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}

    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    void DoRequestDescriptor(TkvrCell* Cell) override;
    // The line's material, unit and batch made current.
    void BindLineElements();
};

// ---- the printed order ---------------------------------------------------------------------------

enum TsumsData : int { sumPreTotal, sumDiscount, sumIncrement, sumTax };
using TsumsArray = std::array<Currency, 4>;

// The printed order ("repOrdPrint"): per order a header, its lines (their
// serials as one text; a production dictate's lines with the consumed raw
// materials of their model) and a footer with the order's sums; after the
// orders the run's material summary, the serials and taxes of the last
// order and the taxes of every printed order. A print records each printed
// order once; a preview records none. The firm's design, else the one
// shipped beside the program.
class TrepOrdPrint : public TrepOrdItems {
public:
    using TrepOrdItems::TrepOrdItems;
    ~TrepOrdPrint() override;
    std::string ClassName() const override { return "TrepOrdPrint"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    bool prmUseMatParent = false;

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;
    void MatBalancesFetch(TkvrFetch& Fetch);
    void OrdSerialsFetch(TkvrFetch& Fetch);
    void OrdTaxesFetch(TkvrFetch& Fetch);
    void ProdMaterialsFetch(TkvrFetch& Fetch);
    void TotalTaxesFetch(TkvrFetch& Fetch);

    const TsumsArray& Sums() const { return FsumsArr; }
    const TBilTaxesArray& OrdTaxes() const { return FOrdTaxes; }
    const TBilTaxesArray& TotalTaxes() const { return FTotalTaxes; }
    const TBalanceArr& MatBalances() const { return FMatBalances; }

protected:
    void DoInitSections(TkvrSections* ASections) override;
    void Start() override;
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void FixupParams() override;
    void DoGatherReportParams() override;
    void DoPrinted() override;
    // A line's serials as one text, separated by carriage returns, so that a
    // line prints once and its sums count once.
    void DoGatherSerialsSQL(TvqaGather& vGather) override;
    void DoGatherSQL(TvqaGather& vGather) override;

private:
    void LoadProdInfo();
    void LoadLine(TkvrFetch& Fetch);
    Integer MatKey();

    TsumsArray FsumsArr{};
    TBalanceArr FMatBalances;
    Int64 FID = 0;
    Int64 FJournal = 0;
    Integer FMun = 0;
    TBilTaxesArray FOrdTaxes;
    TBilTaxesArray FTotalTaxes;
    const TBilTaxesArray* FTaxesRef = &FOrdTaxes;
    stcReports::TPrintSerials FOrdSerials;
    TKeyArray FProdMaterials;
    std::vector<std::unique_ptr<TProdBilModel>> FModels;
    TProdBilModel* FModel = nullptr;
    Currency FRatio;
    TordJsonDictionary FProdInfo;
};


// ---- reviews and order materials -----------------------------------------------------------------

// The order reviews ("repOrdReviews"): the orders list with the order's
// ordered and referred quantities, discount and tax of its information row,
// the attachments of its journal and its totals before tax; a row passes
// the pay flags, then the delivery flags on "OdnfQnt" and "OdnfRefQnt".
class TrepOrdReviews : public TrepOrders {
public:
    using TrepOrders::TrepOrders;
    std::string ClassName() const override { return "TrepOrdReviews"; }

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoOrdAccepted(bool& vAccepted) override;
    void DoMakeSQL(TvqaGather& vGather) override;
};

// The order materials ("repOrdMaterials"): the lines of the open-ended kinds
// (buy dictates, quotations and requests, sale requests and quotations,
// transfer dictates and deliveries) by material, a header per material and a
// row per line with its ordered and used quantities ("OdtDebit",
// "OdtCredit", on which the delivery flags work).
class TrepOrdMaterials : public TrepOrdItems {
public:
    using TrepOrdItems::TrepOrdItems;
    std::string ClassName() const override { return "TrepOrdMaterials"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoOrdAccepted(bool& vAccepted) override;
    void DoGatherSQL(TvqaGather& vGather) override;

private:
    Integer FMaterial = 0;
};

// ---- order quantities in the stock reports -------------------------------------------------------

// The order quantities of one material by order kind.
struct TOrderInfo {
    Currency BuyBonus;
    Currency BuyQuotation;
    Currency BuyRequest;
    Currency BuyDeliver;
    Currency BuyRepeal;
    Currency SaleBonus;
    Currency SaleQuotation;
    Currency SaleRequest;
    Currency SaleDeliver;
    Currency RetSale;
    Currency SaleBack;
    Currency SaleRepeal;
    Currency TransDictate;
    Currency TransDeliver;
    Currency TransDeliverRepeal;
    Currency TransReceipt;

    Currency BuyRemain() const { return BuyRequest - BuyDeliver - BuyRepeal; }
    // A sale-back opens again what it takes back; a returned sale leaves the sale as it was.
    Currency SaleRemain() const { return SaleRequest + SaleBack - SaleDeliver - SaleRepeal; }
    Currency TransRemain() const { return TransDictate - TransReceipt; }
    void Clear() { *this = TOrderInfo(); }

    // The quantity's name without "Otm" and its member, in the column order.
    struct TField {
        const char* Name;
        Currency TOrderInfo::*Member;
    };
    static const std::array<TField, 16>& Fields();
    // The sixteen sums of the current row of vCommand ("Otm<name>"; missing or null read 0).
    static TOrderInfo FromRow(const TkvcSQLCommand& vCommand);
};

// The order quantities as columns of a stock report: one money layout per
// quantity of TOrderInfo in the group "Materials", and "SaleBalance", the
// current material's stock less its open sale requests (empty without a
// current material). The report sets FInfo before each row.
class TOrderInfoProvider : public TprmObject {
public:
    explicit TOrderInfoProvider(TstcReport* vReport) : FReport(vReport) {}
    std::string ClassName() const override { return "TOrderInfoProvider"; }

    void InitLayouts(TpmrGroups* vGroups);
    void RequestSaleBalance(TkvrCell* Cell) const;

    TOrderInfo FInfo;

protected:
    // The stock "SaleBalance" starts from: the current material buffer's
    // balance; false without a current material.
    virtual bool CurrentStock(Currency& vStock) const;

    TstcReport* FReport; // not owned
};

// The material balances with their order quantities ("repOrdBalances"): a
// material is listed when it stands in a purchase request, a sale request or
// a transfer dictate ("NoneOrder": also without), narrowed to those open on
// the purchase, sale or transfer side the flags ask for; books always. With
// "RefID" only the orders linked to that order count.
class TrepOrdBalances : public TrepMatBalances {
public:
    using TrepMatBalances::TrepMatBalances;
    std::string ClassName() const override { return "TrepOrdBalances"; }

    Int64 prmRefID = 0;
    bool prmNoneOrder = false;
    bool prmBuyOrder = false;
    bool prmSaleOrder = false;
    bool prmTransOrder = false;

    void DetailFetch(TkvrFetch& Fetch) override;
    // The order quantities of material vID; empty for a material without any.
    TOrderInfo Info(Integer vID) const;
    const TOrderInfoProvider* Provider() const { return FProvider.get(); }

protected:
    // The firm's design, else the one shipped beside the program.
    TkvrProfilerClass DoGetProfilerClass() const override {
        return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
    }
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    bool MatAccepted() override;

private:
    std::unordered_map<Integer, TOrderInfo> FData;
    std::unique_ptr<TOrderInfoProvider> FProvider;
};

// The warehouse limits with the order quantities of each material in the
// row's warehouse ("repOrdMatWhrLimits"); its "SaleBalance" starts from the
// row's quantity in that warehouse, as the report fills no buffer balance.
class TrepOrdMatWhrLimits : public TrepMatWhrLimits {
public:
    using TrepMatWhrLimits::TrepMatWhrLimits;
    std::string ClassName() const override { return "TrepOrdMatWhrLimits"; }

    void DetailFetch(TkvrFetch& Fetch) override;
    const TOrderInfoProvider* Provider() const { return FProvider.get(); }

protected:
    // The firm's design, else the one shipped beside the program.
    TkvrProfilerClass DoGetProfilerClass() const override {
        return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
    }
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;

private:
    void FillOrdBalances();

    // By warehouse, then by material; a warehouse without order lines has no entry.
    std::unordered_map<Integer, std::unordered_map<Integer, TOrderInfo>> FData;
    std::unique_ptr<TOrderInfoProvider> FProvider;
};

// The production quantities of the open production dictates
// ("repOrdProdQnt"): what each dictate line has still to make, through its
// model, in raw materials; the bag's model counts play no part.
class TrepOrdProdQnt : public TrepProdModelQnt {
public:
    using TrepProdModelQnt::TrepProdModelQnt;
    std::string ClassName() const override { return "TrepOrdProdQnt"; }

protected:
    // The firm's design, else the one shipped beside the program.
    TkvrProfilerClass DoGetProfilerClass() const override {
        return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
    }
    // For each line of "viewOtmProduct" with a model and something left to
    // make (dictated less produced, in the base unit), its model's consumed
    // lines scaled to that (the model's Ratio for the product) are taken off
    // their materials; a model that cannot be read adds nothing.
    void FillProdQnt(std::vector<Currency>& vProdQnt) override;
};

// ---- the order-line movement ----------------------------------------------------------------------

// The order-line movement ("repOtmMovement"): the order lines of
// "viewOrdItems" grouped by the filters the design places, in the order
// placed (the first of the header the master), with their quantities, the
// requested, delivered, dictated and received sums, the value and the line
// count per group, the chosen sums of the lines after the comparison date
// ("Days"), and the stock and voucher balances and running totals of the
// material and the account when they are filters. The stock movement's
// filter set, fetches and cells; its own statement and filters.
class TrepOtmMovement : public TrepBtmMovement {
public:
    using TrepBtmMovement::TrepBtmMovement;
    std::string ClassName() const override { return "TrepOtmMovement"; }

    // The grouped statement with its bound values.
    TvqaGather MakeOtmSQL();

protected:
    // The firm's design, else the one shipped beside the program.
    TkvrProfilerClass DoGetProfilerClass() const override {
        return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
    }
    TvqaGather DoMakeStatement() override { return MakeOtmSQL(); }
    // The kinds' columns of the order lines.
    void SetupMovements() override;
    void DoInitFilterLayouts(TpmrGroups* AGroups) override;
    void DoInitGeneralLayouts(TpmrGroups* AGroups) override;
};

// ---- day limits, production dictates, line taxes ---------------------------------------------------

// The day limits ("repOrdDayLimits"): per delivery day and material the
// quantity sale requests ask for ("OrdQnt") against the material's day
// limit ("LimitQnt", of "OrdDayLimits") and what is left of it
// ("RemainQnt"); a material without a limit is left out.
class TrepOrdDayLimits : public TordDetailReport {
public:
    using TordDetailReport::TordDetailReport;
    std::string ClassName() const override { return "TrepOrdDayLimits"; }

    // The statement with its bound values.
    virtual TvqaGather MakeSQL();
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    TkvrProfilerClass DoGetProfilerClass() const override {
        return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
    }
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
};

// The production dictates ("repOrdProdDictates"): the order lines of the
// production dictates with what the bills filed under each dictate's journal
// made of the line's material ("ProdDeliver") and what is left ("ProdRemain").
class TrepOrdProdDictates : public TrepOrdItems {
public:
    using TrepOrdItems::TrepOrdItems;
    std::string ClassName() const override { return "TrepOrdProdDictates"; }

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherSQL(TvqaGather& vGather) override;
};

// The order-line taxes ("repOtmTaxes"): one row per line and tax of
// "OtmTaxes"; a line without a tax has none. An unknown tax shows its id as
// data and no text.
class TrepOtmTaxes : public TrepOrdItems {
public:
    using TrepOrdItems::TrepOrdItems;
    std::string ClassName() const override { return "TrepOtmTaxes"; }

protected:
    bool UseTaxLayouts() const override { return false; }
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherSQL(TvqaGather& vGather) override;
};

// ---- accounts by materials, quotations followed ---------------------------------------------------

// The accounts by materials ("repOrdAccMats"): one row per account, one
// column per material (the design's "Compare" cell split, each titled with
// its material's name), each cell what the account still has open of the
// material on sale orders ("ShowID" 1: requests and sale-backs, less
// deliveries and repeals, plus transfer dictates less receipts) or purchase
// orders ("ShowID" 2: requests less deliveries and repeals); other values
// leave the cells empty. Orders in state -1 do not count; groups are never
// columns; a material without an open line has none unless
// "ShowEmptyMaterials".
class TrepOrdAccMats : public TordDetailReport {
public:
    using TordDetailReport::TordDetailReport;
    std::string ClassName() const override { return "TrepOrdAccMats"; }

    Integer prmShowID = 0;
    bool prmShowEmptyMaterials = false;

    // The column of a material, -1 when it has none; the material of a column, -1 beyond them.
    Integer KeyToIndex(Int64 vKey) const;
    Int64 IndexToKey(Integer vColumn) const;
    // The grouped statement of the open quantities by account and material.
    TvqaGather MakeSQL();
    // Whether the current account has open quantities.
    bool AccAccepted() const;
    // The number of material columns (after FillBalances).
    Integer ColumnCount() const { return static_cast<Integer>(FConvArray.size()); }

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    TkvrProfilerClass DoGetProfilerClass() const override {
        return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
    }
    void Start() override;
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    void DoCellExploded(TpmrDesignCell* Cell) override;

private:
    bool FillBalances();
    void RequestCompare(TkvrCell* Cell) const;
    const std::vector<TBalance>* CurrentBalances() const;

    std::string FFilterField = "OtmElement";
    // By account id: one balance per material column (Debit the purchase
    // side, Credit the sale side); an account without any has no entry.
    std::map<Integer, std::vector<TBalance>> Balances;
    // By material id: its column; a material without one has no entry.
    std::unordered_map<Integer, Integer> FKeyArray;
    // By column: Tag the material, Data the column's index into the
    // accounts' balances, Hit 1 once an open quantity was found.
    TKeyArray FConvArray;
    std::vector<Integer> FAccounts; // the accounts of Balances, ascending
    Integer FPos = -1;
};

// The quotations followed ("repOrdQuotations"): a header per purchase or
// sale quotation ("BuyQuotation", "SaleQuotation"; neither or both: both)
// and a row per material, unit, category, variety and unit size with what
// was quoted and what the orders made from the quotation (through any
// chain of them, "viewOtmQuotationLinks") requested, delivered and repealed,
// and their lines' notes ("[a]–[b]"). A row of nothing quoted nor requested
// is hidden unless "ShowEmpty"; lines tracing to no quotation are absent.
class TrepOrdQuotations : public TordHeaderDetailReport {
public:
    using TordHeaderDetailReport::TordHeaderDetailReport;
    std::string ClassName() const override { return "TrepOrdQuotations"; }

    bool prmShowEmpty = false;
    bool prmBuyQuotation = false;
    bool prmSaleQuotation = false;

    // The statement with its bound values.
    TvqaGather MakeSQL();

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    TkvrProfilerClass DoGetProfilerClass() const override {
        return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
    }
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    void DoRequestDescriptor(TkvrCell* Cell) override;
    void InitCache() override;

private:
    Int64 FOrdID = 0;
    Integer FOrdMuniment = 0;
};

namespace ordReports {

// The report class of a report name ("repOrdPrint"); an empty reference
// for a name the unit has no report of.
TvqReportClass FindReport(const std::string& vName);
// The report names of the unit, in their order.
const std::vector<std::string>& ReportNames();

} // namespace ordReports
