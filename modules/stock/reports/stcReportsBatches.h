#pragma once

// The batch sales report and its up-cost allocation (part of the unit
// stcReports; include "modules/stock/reports/stcReportsBatches.h").
//
// TrepBatchSales lists the sale lines of materials kept in batches and under
// each line, in the "UpCost" section, the cost-raising payments that fall on
// it: the payments of the kinds of "UpCostPayments" recorded against the
// purchase bills of the same material and batch, and, when the report
// filter "BatchSalePay" names one of the user's saved groups of kinds, the
// payments of those kinds recorded on the sale bill itself. Each payment's
// share for the sold quantity is taken from the line's value, so the last
// up-cost row shows the batch sale's profit after its landed cost.
//
// TUpCostList reads and holds the payments of one sale line; TUpCostItem
// computes one payment's shares. Products and quotients are taken in double
// precision and rounded to four decimals; a purchase line of quantity 0
// gives no share, a purchase bill of value 0 falls back to the cost factors
// and to 0 when those are 0 too. Every value reaches SQL bound.

#include "modules/stock/reports/stcReportsLines.h"

#include "framework/objects/prmClassesRoot.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TkvcSQLTransaction;
class TUpCostList;

// One up-cost payment of a sale line.
class TUpCostItem : public TprmObject {
public:
    explicit TUpCostItem(TUpCostList* vList) : FList(vList) {}
    std::string ClassName() const override { return "TUpCostItem"; }

    TUpCostList* FList = nullptr;
    Int64 FID = 0;
    Int64 FJournal = 0;
    Integer FMuniment = 0;
    std::string FDoc;
    std::string FNote;
    Currency FPayValue; // "PayValue" x "PayEqu"
    bool FIsSale = false;
    // The purchase side: the bill the payment refers to and its line of the material and batch.
    Currency FBilDebit;
    Currency FBilCredit;
    Currency FBtmQnt;
    Currency FBtmTotal;
    Currency FBtmFactor;
    Currency FBtmSumFactor;

    // Every field but FList copied from vSource.
    void Assign(const TUpCostItem& vSource);

    // |FBilDebit - FBilCredit|.
    Currency BilValue() const;
    // The payment's share for the whole purchase line: FPayValue for a sale-side
    // item; by the line's value, else by its cost factor, else 0.
    Currency UpCostValue() const;
    // The line's share of all the purchase-side payments: FPayValue for a
    // sale-side item; 0 when they add up to 0.
    Currency BtmPayTotal() const;
    // The share for vSaleQnt sold: FPayValue for a sale-side item; 0 for a
    // purchase line of quantity 0.
    Currency BtmUpCostValue(Currency vSaleQnt) const;
};

// The up-cost payments of one sale line, purchase side first.
class TUpCostList : public TprmObjectList<TUpCostItem> {
public:
    explicit TUpCostList(TkvcSQLTransaction* vTransaction) : FTransaction(vTransaction) {}
    std::string ClassName() const override { return "TUpCostList"; }

    // The purchase-side payments of material vElement and batch vBatch (each
    // restricting when not 0), replacing the list; FPayTotal their sum. For a
    // material and batch, every up-cost payment is read by one statement at
    // the first call and filed by its line's material and batch for the
    // list's life; a 0 reads its own statement once.
    void Load(Integer vElement, Integer vBatch);
    // Appends the payments of the kinds of vKindsArr (an integer array text)
    // recorded on bill vBillID; nothing for an empty text. FPayTotal stays.
    // Every payment of those kinds is read by one statement at the first
    // call and filed by its bill for the list's life (or until the kinds change).
    void AppendSale(Int64 vBillID, const std::string& vKindsArr);
    Currency PayTotal() const { return FPayTotal; }

private:
    TkvcSQLTransaction* FTransaction = nullptr;
    Currency FPayTotal;
    // Reads the payments of vElement and vBatch (every one for 0 and 0) into FRead.
    void Read(Integer vElement, Integer vBatch);
    // The purchase-side payments read so far, by material and batch.
    std::map<std::pair<Integer, Integer>, std::vector<std::unique_ptr<TUpCostItem>>> FRead;
    // Whether every payment was read; the keys with a 0 read on their own.
    bool FAllRead = false;
    bool FReadAll = false;
    std::set<std::pair<Integer, Integer>> FOthers;
    // Reads every payment of the kinds vKinds into FSales, by its bill.
    void ReadSales(const std::string& vKinds);
    // Item vIndex made a copy of vSource: an item the list holds is reused
    // (its texts keep their room), so a line's payments cost no allocation.
    void Put(Int64 vIndex, const TUpCostItem& vSource);
    // The items past the first vCount freed.
    void KeepFirst(Int64 vCount);
    // The sale-side payments read, by bill, and the kinds they were read for.
    std::unordered_map<Int64, std::vector<std::unique_ptr<TUpCostItem>>> FSales;
    std::string FSalesKinds;
    bool FSalesRead = false;
};

class TrepBatchSales : public TrepBilItems {
public:
    using TrepBilItems::TrepBilItems;
    ~TrepBatchSales() override;
    std::string ClassName() const override { return "TrepBatchSales"; }

    // The payment kinds taken from the sale bill, as array text; "" for none.
    std::string pmrBatchSaleArr;

    // The current sale line's profit: its absolute total less the shares of
    // the up-cost rows fetched under it so far.
    Currency BatchProfit() const { return FBatchProfit; }
    // The payments of the current sale line; nullptr outside a run.
    const TUpCostList* List() const { return FList.get(); }

    // Sale lines of batches; each loads its payments.
    void DetailFetch(TkvrFetch& Fetch) override;
    // One row per payment of the current sale line.
    void UpCostFetch(TkvrFetch& Fetch);

protected:
    void DoInitSections(TkvrSections* ASections) override;
    // The bill lines' start, the list made and the kinds of "BatchSalePay" read.
    void Start() override;
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // Sale bills' lines that carry a batch.
    void DoGatherSQL(TvqaGather& vGather) override;

private:
    // The payment at the report's sub-position; nullptr when none.
    const TUpCostItem* Current() const;

    TpmrSection* FUpCostSection = nullptr;
    Currency FBatchProfit;
    std::unique_ptr<TUpCostList> FList;
};
