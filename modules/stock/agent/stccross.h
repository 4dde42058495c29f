#pragma once

// Material classes and taxes (unit stccross): the catalogues of every tax
// ("MatTaxes") and every material class ("MatClasses", with its tax map
// "MtcsTaxes"), reached by id, and CalcTaxes, the one place where the taxes
// of a bill line are computed. TMatInfo is the flat record of one material
// as bill entry needs it.
//
// A catalogue is built by its user (a writer, a report, a grid) and lives as
// long as that user; it is not shared between threads. Loading never raises
// for missing data (no row, empty or broken JSON give empty catalogues);
// database errors propagate. Ids are looked up in arrays indexed by id,
// sized by the highest id: an id beyond vqClasses::MaxKeyArraySize refuses
// the load with EvqKeyArrayLimit rather than allocating without bound.

#include "modules/stock/records/stcElements.h"

#include "framework/objects/prmClassesEntities.h"
#include "framework/objects/prmClassesRoot.h"
#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TkvcSQLTransaction;
class TkvCustomField;
class TDON_Array;
class TvqeAgent;

// One tax of "MatTaxes".
class TMatTaxesItem : public TprmObject {
public:
    explicit TMatTaxesItem(TMatTaxesRec vMatTax) : FMatTax(std::move(vMatTax)) {}
    std::string ClassName() const override { return "TMatTaxesItem"; }

    const TMatTaxesRec& MatTax() const { return FMatTax; }
    Integer ID() const { return FMatTax.ID; }
    // 1 input (purchase) tax, -1 output (sale) tax.
    Integer Direction() const { return FMatTax.Direction; }
    const std::string& Code() const { return FMatTax.Code; }
    const std::string& Name() const { return FMatTax.Name; }
    // The default rate in percent.
    Currency Rate() const { return FMatTax.Rate; }
    Integer Account() const { return FMatTax.Account; }
    // The account of return bills; 0: Account.
    Integer AccReturn() const { return FMatTax.AccReturn; }
    Integer Region() const { return FMatTax.Region; }
    const std::string& TaxCode() const { return FMatTax.TaxCode; }
    const std::string& TaxName() const { return FMatTax.TaxName; }
    const std::string& TaxExemption() const { return FMatTax.TaxExemption; }

    // Code and name merged as the framework merges them.
    std::string CodeName() const;
    // Code, or Name without a code.
    std::string DisplayName() const;
    // The report columns of the tax: "Tax<id>", "Tax<id>R", "Tax<id>V".
    std::string BaseFldName() const;
    std::string RateFldName() const;
    std::string ValueFldName() const;

private:
    TMatTaxesRec FMatTax;
};

// Every tax, in load order, and by id.
class TMatTaxesItems : public TprmObjectList<TMatTaxesItem> {
public:
    std::string ClassName() const override { return "TMatTaxesItems"; }

    // Every row of "MatTaxes", as one JSON array.
    void Reload(TkvcSQLTransaction& vTransaction);
    // Empties the list, then one tax per element of a JSON array of rows of
    // "MatTaxes"; empty or invalid text leaves the list empty.
    void LoadFromText(std::string_view vText);
    // The highest tax id (0 when there is none).
    Integer MaxID() const { return static_cast<Integer>(FMapArr.size()) - 1; }
    // The tax of that id; nullptr for a negative, too high or missing id.
    TMatTaxesItem* GetMatTaxes(Integer vID) const;
    TMatTaxesItem* MatTaxes(Integer vID) const { return GetMatTaxes(vID); }
    // One object per tax of that direction and region, in list order, with
    // "TaxID", "TaxName", "TaxCode", "TaxExemption" and "TaxRate" (the default
    // rate); a key whose value is empty or 0 is left out.
    std::unique_ptr<TDON_Array> EnumTaxes(Integer vDirection, Integer vRegion) const;

private:
    void BuildMap();
    std::vector<TMatTaxesItem*> FMapArr{nullptr};
};

// One material class and its tax map (tax id to rate in percent; 0: the
// tax's default rate), kept in load order.
class TMatClassesItem : public TprmObject {
public:
    explicit TMatClassesItem(TMatClassesRec vMatClass);
    std::string ClassName() const override { return "TMatClassesItem"; }

    const TMatClassesRec& MatClass() const { return FMatClass; }
    Integer ID() const { return FMatClass.ID; }
    const std::string& Name() const { return FMatClass.Name; }
    // Kept in perpetual inventory: both AccSaleCost and AccBuy are set.
    bool IsPerpetual() const { return FMatClass.AccSaleCost != 0 && FMatClass.AccBuy != 0; }

    const TDataCurrencyDictionary& Taxes() const { return FTaxes; }
    // The tax ids of the map in the order they were added.
    const std::vector<Integer>& TaxOrder() const { return FTaxOrder; }
    // Adds or replaces the class's rate of a tax.
    void AddTax(Integer vTax, Currency vRate);

private:
    TMatClassesRec FMatClass;
    TDataCurrencyDictionary FTaxes;
    std::vector<Integer> FTaxOrder;
};

// A tax of a class with its rate there.
struct TTaxRatePair {
    Integer Tax = 0;
    Currency Rate;
};
using TTaxRatePairs = std::vector<TTaxRatePair>;

struct TTaxRatePairsHelper {
    static Integer Count(const TTaxRatePairs& Self) { return static_cast<Integer>(Self.size()); }
    static Currency SumRates(const TTaxRatePairs& Self);
    // The tax id of the last pair, 0 for none.
    static Integer LastKey(const TTaxRatePairs& Self) { return Self.empty() ? 0 : Self.back().Tax; }
};

// Every material class by id, with the taxes.
class TMatClassesItems : public TprmObjectList<TMatClassesItem> {
public:
    // Empty catalogues; with a transaction, loaded at once.
    explicit TMatClassesItems(TkvcSQLTransaction* vTransaction = nullptr);
    std::string ClassName() const override { return "TMatClassesItems"; }

    // Taxes and classes together from the one row of "viewMatClasses"
    // (columns "MatTaxes" and "MatClasses"); no row empties both.
    void Reload(TkvcSQLTransaction& vTransaction);
    // The two JSON texts of that row.
    void LoadFromText(std::string_view vTaxes, std::string_view vClasses);

    Integer MaxID() const { return static_cast<Integer>(FMapArr.size()) - 1; }
    TMatClassesItem* GetMatClasses(Integer vID) const;
    TMatClassesItem* MatClasses(Integer vID) const { return GetMatClasses(vID); }
    TMatTaxesItems& Taxes() { return *FTaxes; }
    const TMatTaxesItems& Taxes() const { return *FTaxes; }

    // The class's rate of a tax when not 0, else the tax's default rate.
    Currency TaxRateOf(const TMatClassesItem& vClass, const TMatTaxesItem& vTax) const;
    // The taxes of the class of that direction and region with their rates,
    // in the class's order; empty for class 0 or an unknown class.
    TTaxRatePairs EnumTaxRates(Integer vDirection, Integer vRegion, Integer vClass) const;
    // The same pairs as objects {"tax": id, "rate": rate}, a rate of 0 left out.
    std::unique_ptr<TDON_Array> TaxRates(Integer vDirection, Integer vRegion, Integer vClass) const;
    // The taxes of an amount, indexed by tax id (length MaxID of the taxes
    // + 1): each tax of EnumTaxRates gets Hit 1, Tag its id and Value its
    // part; element 0 holds the total. With vIsTotal the amount includes the
    // taxes. The parts are rounded to money and the last tax takes what is
    // left of the rounded total, so they always add up to it.
    // An amount is money: a double one stands for the decimal it shows, and
    // every part is computed on exact decimals, rounded once, ties to even.
    TDataKeyArray CalcTaxes(Integer vDirection, Integer vRegion, Integer vClass, double vAmount, bool vIsTotal) const;
    TDataKeyArray CalcTaxes(Integer vDirection, Integer vRegion, Integer vClass, Currency vAmount, bool vIsTotal) const;
    // The sums of the class's rates of its input (1) and output (-1) taxes
    // whose default rate is not 0, whatever their region; 0 for an unknown class.
    Currency InTaxRate(Integer vClass) const { return DirectionRate(vClass, 1); }
    Currency OutTaxRate(Integer vClass) const { return DirectionRate(vClass, -1); }
    // The class's account for a bill kind of that guid (ASCII case ignored):
    // "OpenBill", "CloseBill", "BuyBill", "RetBuyBill", "SaleBill",
    // "SaleAutoProdBill", "RetSaleBill", "SaleBackBill"; 0 otherwise.
    Integer GetAccMaterial(Integer vClass, std::string_view vKindGuid) const;
    Integer AccMaterial(Integer vClass, std::string_view vKindGuid) const { return GetAccMaterial(vClass, vKindGuid); }
    // The tax's return account (its account when none) for a guid holding
    // "Ret" or "Back", else its account; 0, and "Empty AccTax [id-guid]" in
    // the log, when there is none.
    Integer GetAccTax(Integer vTax, std::string_view vKindGuid) const;
    Integer AccTax(Integer vTax, std::string_view vKindGuid) const { return GetAccTax(vTax, vKindGuid); }
    // Whether one of the classes keeps perpetual inventory.
    bool HasPerpetual(const std::vector<Integer>& vClasses) const;

    // The tax's TaxCode, else its Code; empty for an unknown id.
    std::string GetTaxCode(Integer vTax) const;
    // "msgNoTax" translated for 0; else the tax's TaxName, else its Name;
    // empty for an unknown id.
    std::string GetTaxName(Integer vTax) const;
    // As GetTaxName for 0; else the tax's CodeName.
    std::string GetTaxCodeName(Integer vTax) const;
    // The tax's default rate, 0 for an unknown id.
    Currency GetTaxRate(Integer vTax) const;

private:
    Currency DirectionRate(Integer vClass, Integer vDirection) const;
    void BuildMap();

    std::unique_ptr<TMatTaxesItems> FTaxes;
    std::vector<TMatClassesItem*> FMapArr{nullptr};
};

// One material as bill entry needs it (Clear zeroes every field).
struct TMatInfo {
    Integer ID = 0;
    Integer Parent = 0;
    std::string Name;
    std::string Code;
    Integer ClassID = 0;
    Integer UntID = 0;
    std::string UntName;
    double UntSize = 0;
    Integer Category = 0;
    Integer CatID = 0;
    std::string CatName;
    Integer VarID = 0;
    std::string VarName;
    Integer BatID = 0;
    std::string BatCode;
    std::string MdlData;
    std::string Note;
    Currency Qnt;
    double Price = 0;
    // -1: no discount rate given.
    Currency DiscountRate;
    Currency Cost;
    Integer Account = 0;
    Integer AccTax = 0;
    Currency TaxRate;
    Integer Cur = 0;
    Integer Direction = 0;
    bool IsService = false;
    TBalance Balance;
    bool IsSerial = false;
    bool IsBatch = false;
    bool IsQntPrices = false;
    Integer Department = 0;
    bool BalanceLoaded = false;
    bool IsHidden = false;

    void Clear() { *this = TMatInfo(); }
    // A parameter holding 0 (or null) takes DiscountRate, or null for -1; one
    // holding another value is left alone.
    void UpdateDiscountRateParam(TkvCustomField* vParam) const;
};

namespace stccross {

// CalcTaxes with the class of the material (class 0 without one).
TDataKeyArray CalcTaxes(const TMatClassesItems& vItems, Integer vDirection, Integer vRegion, const TMatInfo* vMatInfo,
                        double vAmount, bool vIsTotal);
TDataKeyArray CalcTaxes(const TMatClassesItems& vItems, Integer vDirection, Integer vRegion, const TMatInfo* vMatInfo,
                        Currency vAmount, bool vIsTotal);

// When one of the classes keeps perpetual inventory, the weighted-average
// costs of every material at the point (vDate, vBill) in warehouse
// vWarehouse (0: all), indexed by material id, as the stock agent reads
// them; otherwise an empty array.
std::vector<double> CreatePerpetualCosts(const TMatClassesItems& vItems, TvqeAgent& vAgent,
                                         const std::vector<Integer>& vClasses, Int64 vBill, TDateTime vDate,
                                         Integer vWarehouse);

} // namespace stccross
