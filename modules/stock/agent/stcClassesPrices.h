#pragma once

// Material prices (part of the unit stcClasses; include
// "modules/stock/agent/stcClasses.h").
//
// The price kinds of the firm (TPrices, table "Prices"), the per-transaction
// cache of material prices by material, price kind and unit (TMatPriceItems,
// read from the database function fnMatPrices, which also gives each
// material's cost as price kind -1), the account-dependent price and
// discount look-ups, the quantity-break price, the recomputation of a
// last-price kind from bills, the carrying of the last prices sold to each
// account into a new database, and the variables of the price formula.
//
// The cache reads lazily: a material's prices in one query on its first
// look-up, or every material's at once (LoadPrices, or a look-up of material
// 0). Marker keys say what is loaded, so every later look-up, also of a
// material without prices, is a dictionary hit with no query. Prices are
// never refreshed by the cache itself; Clear starts it over.
//
// Every value reaches SQL as a bound parameter or a formatted integer.
// Database errors propagate; look-ups that find no row answer 0. Main
// thread only.

#include "framework/objects/prmClassesRoot.h"
#include "framework/engines/prmEnginesCaches.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class TAutoProdModel;
class TkvcSQLTransaction;
class TprmFormula;
class TSQLGather;
class TstcAgent;
struct TCurrencyInfo;

class TPrices;

// A price kind: one row of "Prices".
class TPriceItem : public TprmObject {
public:
    std::string ClassName() const override { return "TPriceItem"; }

    // SelmID.
    Integer ID = 0;
    // SelmName: also the name of the kind's privilege.
    std::string Name;
    // SelmBarcode.
    std::string Barcode;
    // PrcFormula: empty for a kind entered by hand.
    std::string Formula;
    // The list that holds the item (set by TPrices::Add).
    TPrices* Prices = nullptr;
};

// The price kinds, in the order the rows come.
class TPrices : public TprmObjectList<TPriceItem> {
public:
    // Read at once in vTransaction (not owned).
    explicit TPrices(TkvcSQLTransaction& vTransaction);
    std::string ClassName() const override { return "TPrices"; }

    // Empties the list and calls DoReload.
    void Reload();
    // Appends the item, which then knows its list; its index.
    Integer Add(std::unique_ptr<TPriceItem> vItem);
    // The first kind of that id; nullptr when none.
    TPriceItem* Find(Integer vID) const;
    // The first kind of that name, ignoring case; nullptr when none.
    TPriceItem* Find(std::string_view vName) const;

protected:
    // One item per row of "Prices".
    virtual void DoReload();

private:
    TkvcSQLTransaction* FTransaction;
};

// The price kinds kept in the framework's cache list (group "Privileges") for
// ten seconds after their last use; read in the ERP session's transaction.
class TPricesCacheItem : public TprmCacheItem {
public:
    static constexpr const char* sGroup = "Privileges";
    ~TPricesCacheItem() override;
    std::string ClassName() const override { return "TPricesCacheItem"; }
    // The cached kinds; an empty list without a session.
    const TPrices& Prices() const { return *FPrices; }

protected:
    void DoInit() override;

private:
    std::unique_ptr<TPrices> FPrices;
};

// One cached price: a row of fnMatPrices.
class TMatPriceItem : public TprmObject {
public:
    std::string ClassName() const override { return "TMatPriceItem"; }

    // MtpElement: the material.
    Integer Element = 0;
    // MtpPrice: the price kind; -1 is the cost row.
    Integer Price = 0;
    // MtpUnity: the unit.
    Integer Unity = 0;
    // MtpValue: in the base currency.
    Currency Value;
    // MtpCur: the currency the price was fixed in; 0 none.
    Integer Cur = 0;
    // MtpCurValue: the price in that currency.
    Currency CurValue;
};

// Key text to cached price; does not own its values. A key without a value
// is a marker: "0.-1.-1" says every material is loaded, "<m>.-1.-1" that
// material m is.
class TmpiDictionary {
public:
    explicit TmpiDictionary(size_t vCapacity) { FItems.reserve(vCapacity); }

    // "%d.%d.%d" of element, price kind and unit.
    static std::string HashCode(Integer vElement, Integer vPrice, Integer vUnity);
    // The item of the key; nullptr for none or a marker.
    TMatPriceItem* GetPriceItems(Integer vElement, Integer vPrice, Integer vUnity) const;
    // Stores the item under its key, replacing an earlier one.
    void Store(TMatPriceItem* vItem);
    // False when the element or every material is marked loaded; otherwise
    // marks the element and answers true (the caller loads it then).
    bool HitLoaded(Integer vElement);
    // Empties the dictionary, keeping room for half as many keys as it held.
    void Clear();
    size_t Count() const { return FItems.size(); }

private:
    std::unordered_map<std::string, TMatPriceItem*> FItems;
};

// The price cache of one transaction.
class TMatPriceItems : public TprmObject {
public:
    // Prices are read in vTransaction (not owned).
    explicit TMatPriceItems(TkvcSQLTransaction& vTransaction);
    ~TMatPriceItems() override;
    std::string ClassName() const override { return "TMatPriceItems"; }

    TkvcSQLTransaction& Transaction() const { return *FTransaction; }

    // Forgets every cached price and marker: the next look-up reads again.
    void Clear();
    // The prices of every material in one query (LoadElements(0)).
    void LoadPrices() { LoadElements(0); }
    // The prices of one material, unless they are loaded already.
    void LoadElements(Integer vElement);
    // LoadElements, then the cached price; nullptr when none.
    TMatPriceItem* GetItems(Integer vElement, Integer vPrice, Integer vUnity);
    // The price in the base currency; 0 when none.
    Currency GetValues(Integer vElement, Integer vPrice, Integer vUnity);
    // The cost (price kind -1).
    Currency GetCosts(Integer vElement, Integer vUnity) { return GetValues(vElement, -1, vUnity); }
    // The price in a bill currency vCur at rate vEqu: a price fixed in vCur
    // as stored, else the base value over vEqu (0 taken as 1), rounded to
    // money; 0 when none.
    Currency GetCurValues(Integer vElement, Integer vPrice, Integer vUnity, Integer vCur, double vEqu);
    // The price kinds, read on first use.
    TPrices& GetPrices();
    TPrices& Prices() { return GetPrices(); }

    // The price of a material for an account in the bill currency, from the
    // first of these that has one: the account's own price kind (in the
    // base currency, over the rate), the price agreed for the account
    // (class 0), the last price sold to it, the price carried over from the
    // previous database (class 100); 0 when none has.
    double LookupAccPrice(Integer vElement, Integer vAccount, Integer vUnity, const TCurrencyInfo& vCurrency);
    // The price of the quantity break holding vQnt for the material and
    // category (0: rows without a category); 0 below the first break.
    Currency LookupQntPrice(Integer vElement, Integer vCategory, Currency vQnt);
    static Currency LookupAccDiscount(TkvcSQLTransaction& vTransaction, Integer vElement, Integer vAccount,
                                      Integer vUnity, Integer vCur);
    static Currency LookupAccDiscount(TkvcSQLTransaction& vTransaction, Integer vAccount);
    // With vUseCost, each consumed line (Qnt below 0) of the model takes the
    // cached price of kind 0 in unit 0 of its material times its Size.
    void UpdateAutoProd(TAutoProdModel& vModel, bool vUseCost);

    // Every price read so far, markers not counted.
    Integer CachedCount() const { return static_cast<Integer>(FItems.Count()); }

private:
    TkvcSQLTransaction* FTransaction;
    TprmObjectList<TMatPriceItem> FItems;
    TmpiDictionary FDictionary;
    std::unique_ptr<TPrices> FPrices;
};

namespace stc {

// The price list of one material: fnMatPrices of the element with the
// price kinds' names ("SelmName" of viewPrices).
TSQLGather GatherPricesSQL(Integer vElement);
// The account's default line discount, or, when it is 0 or absent, the
// discount of the last line sold to the account of that material, unit and
// currency; 0 when neither is there.
Currency LookupAccDiscount(TkvcSQLTransaction& vTransaction, Integer vElement, Integer vAccount, Integer vUnity,
                           Integer vCur);
// The account's default line discount; 0 for account 0 or none.
Currency LookupAccDiscount(TkvcSQLTransaction& vTransaction, Integer vAccount);

} // namespace stc

namespace stcClasses {

// A formula whose variables are "prcCost" and "prc<id>" of every price kind
// entered by hand, each 0; the caller's.
std::unique_ptr<TprmFormula> CreatePricesFormula(TstcAgent& vAgent);
// Rewrites the prices of kind vPrice from the newest bill line of each
// material among the bill kinds whose last-price setting is vPrice (lines of
// production bills only when they bring stock in), in the session's
// transaction. Nothing for kind 0 or when no bill kind uses it. Refused
// (EprmException, nothing changed) to a user who may not use that price
// kind or whose firm is read-only.
void RecalcAutoPrice(TstcAgent& vAgent, Integer vPrice);
// Replaces the target's carried-over account prices (class 100) with the
// last prices sold to each account in the source.
void RoundAccMatPrices(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget);

} // namespace stcClasses
