#pragma once

// The report caches of materials and batches (part of the unit stcClasses;
// include "modules/stock/agent/stcClasses.h").
//
// A stock report keeps every material it prints in a TMatBuffers, loaded in
// one select for the report's parameter bag, moves the current material to
// the row it prints and reads the cached names, units, costing way and
// balances; batches the same in TBatBuffers. The balances come from the
// balance query (stcClassesBalances.h) by FillBalances; the cost reports set
// the cost fields themselves. The unit list is read only when a unit text is
// first asked for. Main thread, or one thread per cache.

#include "modules/stock/agent/stcClassesBalances.h"

#include "core/model/vqeBuffers.h"

#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>

class TElmUnits;
class TMatPriceItems;
class Variant;

// One cached material.
class TMatBuffer : public TElmBuffer {
public:
    std::string ClassName() const override { return "TMatBuffer"; }

    Integer MatClass = 0;
    // The unit the report shows quantities in; 0: none.
    Integer CurrentUnity = 0;
    // The unit of exchange 1; 0 without one.
    Integer BaseUnity = 0;
    // 1 FIFO, 2 LIFO, anything else weighted average.
    Integer CostWay = 0;
    bool IsService = false;
    // The period's balance with its held parts; before and after it.
    TBalance Balance;
    TBalance PriorBalance;
    TBalance AfterBalance;
    // Filled by the cost reports.
    TBalance Total;
    Currency CurValue;
    Currency Cost;
    Currency WACost;
    Currency FIFOCost;
    Currency LIFOCost;
    Currency StockValue;
    Currency WAStockValue;
    Currency FIFOStockValue;
    Currency LIFOStockValue;
    Currency SumStockValue;
    Currency Profit;
    Currency WAProfit;
    Currency FIFOProfit;
    Currency LIFOProfit;
    std::string FIFOStack;
    std::string LIFOStack;
    Integer LastBuyCur = 0;
    Currency LastBuy;

    // The balance query's row ("Debit", "Credit", "HoldDebit", "HoldCredit",
    // "PriorDebit", "PriorCredit", "AfterDebit", "AfterCredit") sets the
    // balances; IncBalance adds it to them. A missing column reads as 0.
    void LoadBalance(const TkvcSQLCommand& vCommand);
    void IncBalance(const TkvcSQLCommand& vCommand);
    // Prior + period + after.
    Currency CurrentDebit() const;
    Currency CurrentCredit() const;
    // The balance today: the three signed values added.
    Currency CurrentBalance() const;
    // "FIFO", "LIFO" or "WA", translated.
    std::string CostWayName() const;
    // CurrentUnity when set, else BaseUnity.
    Integer Unity() const { return CurrentUnity != 0 ? CurrentUnity : BaseUnity; }

protected:
    // ElmDepartment, AttOID, AttName, MatClass, MtuUnity, ElmCostWay, ElmIsService.
    void DoLoadInfo(const TkvcSQLCommand& vCommand) override;
    // The three balances cleared, held parts too.
    void DoClear() override;
};

// The materials of a report's parameter bag.
class TMatBuffers : public TElmBuffers {
public:
    // With a transaction the cache loads at once; the price cache is then
    // made on the stock agent's transaction.
    TMatBuffers(TkvcSQLTransaction* vTransaction, const stcClasses::TParamsPtr& vParams);
    ~TMatBuffers() override;
    std::string ClassName() const override { return "TMatBuffers"; }
    void Created() override;

    TMatBuffer* Current() const { return static_cast<TMatBuffer*>(TElmBuffers::Current()); }
    void SetCurrent(TMatBuffer* vBuffer) { TElmBuffers::SetCurrent(vBuffer); }
    TMatBuffer* Items(Integer Index) const { return static_cast<TMatBuffer*>(TElmBuffers::Items(Index)); }
    // The buffer of the key read as an integer; nullptr when not cached.
    TMatBuffer* Find(const Variant& vKey) const;
    TMatBuffer* Find(Integer vID) const { return static_cast<TMatBuffer*>(TElmBuffers::Find(vID)); }
    TMatBuffer* GetParent() const { return static_cast<TMatBuffer*>(TElmBuffers::Parent()); }

    // FillMatBalances of this cache with vParams, or with the bag given at creation.
    void FillBalances(const stcClasses::TParamsPtr& vParams);
    void FillBalances() { FillBalances(Params()); }
    // Every cached material's period balance zeroed; prior and after stay.
    void ClearBalances();

    // The current material's cost in its base unit; 0 with none current.
    Currency GetCurrentCost();
    // The units of every material, read on the first call.
    TElmUnits& GetElmUnits();
    // MatClass of the current material; 0 with none.
    Integer GetMatClass() const;
    // The current material's period balance (or vQnt of it, or of vMaterial)
    // over its units; "" with none current.
    std::string DecodeQnt();
    std::string DecodeQnt(Currency vQnt);
    std::string DecodeQnt(Integer vMaterial, Currency vQnt);
    // The same in the material's default unit.
    std::string DecodeQntDefUnity();
    std::string DecodeQntDefUnity(Currency vQnt);
    std::string DecodeQntDefUnity(Integer vMaterial, Currency vQnt);

protected:
    void DoGetDscGUIDs(std::vector<std::string>& vGuids) override;
    void DoLoadBuffers() override;
    std::unique_ptr<TElmBuffer> DoCreateBuffer() const override { return std::make_unique<TMatBuffer>(); }

private:
    std::unique_ptr<TMatPriceItems> FMatPrices;
    std::unique_ptr<TElmUnits> FElmUnits;
};

// One cached batch.
class TBatBuffer : public TElmBuffer {
public:
    std::string ClassName() const override { return "TBatBuffer"; }

    // Filled by the batch reports.
    TBalance Balance;
    Integer Branch = 0;
    TDateTime ProdDate;
    TDateTime ProdEndDate;
    TDateTime ExpireDate;
    // The supplier's account and its name.
    Integer Account = 0;
    std::string AccName;
    std::string Doc;
    std::string Note;

protected:
    void DoLoadInfo(const TkvcSQLCommand& vCommand) override;
};

// Every batch.
class TBatBuffers : public TElmBuffers {
public:
    using TElmBuffers::TElmBuffers;
    std::string ClassName() const override { return "TBatBuffers"; }

    TBatBuffer* Current() const { return static_cast<TBatBuffer*>(TElmBuffers::Current()); }
    void SetCurrent(TBatBuffer* vBuffer) { TElmBuffers::SetCurrent(vBuffer); }
    TBatBuffer* Find(const Variant& vKey) const;
    TBatBuffer* Find(Integer vID) const { return static_cast<TBatBuffer*>(TElmBuffers::Find(vID)); }

protected:
    void DoGetDscGUIDs(std::vector<std::string>& vGuids) override;
    void DoLoadBuffers() override;
    std::unique_ptr<TElmBuffer> DoCreateBuffer() const override { return std::make_unique<TBatBuffer>(); }
};

namespace stcClasses {

// The select of the materials of a bag: "MaterialsArr", "BilMaterialsArr",
// "MatCategory" (with its sub-categories) and "DscMatFilter", the base
// unit and the image; every material without them.
TvqaGather GatherMatBuffersSQL(const TParamsPtr& vParams);
// The select of every batch with its supplier's name.
TvqaGather GatherBatBuffersSQL();

// Runs the balance query of vParams (logged as "Fill Mat Balances") and
// loads each row into the cached material; rows of materials not cached
// are skipped. With "FilterDescriptors" of the cache the query keeps the
// cached materials only.
void FillMatBalances(TMatBuffers& vBuffers, const TParamsPtr& vParams);

} // namespace stcClasses
