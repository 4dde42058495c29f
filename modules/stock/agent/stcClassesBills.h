#pragma once

// Bill lines, bill models and the small value types of bill entry (part of
// the unit stcClasses).
//
// TBtmBand is one line of a stock bill before it is written to "BilItems".
// The bill models are saved templates of bill lines (a bill, a quotation, a
// production and an automatic-production model): models of the core's
// model framework, kept as object text in "Models" and attached to an
// element (an account or a material). TBilInfo is the header of the bill a
// form edits, read from the form's parameters by stcClasses::GetBilInfo;
// TTotalData the price arithmetic of discounts and taxes; TInternalPayData
// the payment a bill form takes itself; TstcFiltersReportSeed the report
// seed of the stock reports with its filter list.
//
// Money amounts are Currency (four decimals, ties to even); the prices,
// rates and sizes of a bill line are doubles.

#include "modules/accounting/agent/vqaClasses.h"

#include "core/model/vqeClasses.h"
#include "core/model/vqeReports.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlPropTables.h"

#include <string>

class IMiscParams;
class TCustomPrivileges;

// One line of a stock bill (every field cleared by Clear).
struct TBtmBand {
    TDateTime Date = 0;
    Integer Warehouse = 0;
    Integer Element = 0;
    Integer Account = 0;
    Integer Branch = 0;
    Integer SubAccount = 0;
    std::string Barcode;
    Integer Unity = 0;
    Integer Category = 0;
    Integer Variety = 0;
    Integer Batch = 0;
    // In the line's unit; positive on incoming, negative on outgoing lines.
    Currency Qnt;
    double UntSize = 0;
    // The quantities in base units.
    Currency Debit;
    Currency Credit;
    double Price = 0;
    double TaxRate = 0;
    Currency Tax;
    double DiscountRate = 0;
    double Discount = 0;
    Currency BilDiscount;
    double IncrementRate = 0;
    double Increment = 0;
    Currency Factor;
    Integer Cur = 0;
    double Equ = 0;
    Integer Kind = 0;
    std::string Note;
    bool Auto = false;
    Integer Number = 0;
    Integer Face = 0;
    Integer Index = 0;
    bool IsService = false;
    Integer ElmAccount = 0;
    Integer ElmAccTax = 0;
    Integer ElmClassID = 0;
    Integer ElmDirection = 0;
    Integer Model = 0;
    std::string MdlData;
    std::string ElmName;
    // The row the line refers to (an order line's order): 64-bit as the ids it names.
    Int64 RefID = 0;
    bool IgnoreTax = false;

    // A cleared line of that element.
    static TBtmBand Create(Integer vElement);
    void Clear() { *this = TBtmBand(); }

    // The amount before tax, Qnt x Price - Discount + Increment, on exact
    // decimals (stcClassesLines.cpp): PreTax rounded to money (ties to even),
    // CurPreTax as the nearest double.
    Currency PreTax() const;
    double CurPreTax() const;
    // The exact pre-tax amount plus Tax (without it with IgnoreTax), the tax
    // added before the one rounding to money.
    Currency CurTotal() const;
    Currency AbsCurTotal() const { return CurTotal().Abs(); }
    // 0 with IgnoreTax, else |Tax|.
    Currency AbsTax() const { return IgnoreTax ? Currency() : Tax.Abs(); }
    Currency AbsCurTotalTaxless() const { return AbsCurTotal() - AbsTax(); }
    bool IsDebit() const { return Debit != Currency(); }
    // Signs the line for a bill of that direction: -1 sends the base
    // quantity to Credit and negates Qnt, Discount, Increment and Tax; any
    // other direction sends it to Debit with positive signs. A TaxRate of 0
    // is first taken from Tax over CurPreTax. Answers the base quantity.
    Currency Fixup(Integer vDirection);
    // An incoming line becomes outgoing or back; Tax and TaxRate stay.
    void SwapDebitCredit();
    // |Factor|, else |Qnt|, else 1.
    Currency WorkFactor() const;
    // The first 255 characters of Note.
    std::string Note255() const;
    // Note with "[ElmName]" appended when ElmName is not empty.
    std::string ElmNote() const;
};

// ---- the bill models ---------------------------------------------------------------------------

class TBilModel;

// A published setting of a model or a model line: its field, getter and setter.
#define STC_MODEL_SETTING(Type, Name)                                                                                  \
public:                                                                                                                \
    Type Name() const {                                                                                                \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(Type Value) {                                                                                       \
        F##Name = Value;                                                                                               \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type F##Name{};                                                                                                    \
                                                                                                                       \
public:

#define STC_MODEL_TEXT_SETTING(Name)                                                                                   \
public:                                                                                                                \
    const std::string& Name() const {                                                                                  \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(const std::string& Value) {                                                                         \
        F##Name = Value;                                                                                               \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    std::string F##Name;                                                                                               \
                                                                                                                       \
public:

// One line of a bill model. Qnt above 0 moves stock in, below 0 out.
class TBilItemModel : public TvqeModelItem {
public:
    std::string ClassName() const override { return "TBilItemModel"; }
    static const TPropTable Table;

    STC_MODEL_TEXT_SETTING(Barcode)
    STC_MODEL_SETTING(Integer, Element)
    STC_MODEL_SETTING(Integer, Unity)
    STC_MODEL_SETTING(Integer, Category)
    STC_MODEL_SETTING(Integer, Variety)
    STC_MODEL_SETTING(Currency, Qnt)
    STC_MODEL_SETTING(double, Size)
    STC_MODEL_SETTING(Currency, Price)
    STC_MODEL_SETTING(Currency, TaxRate)
    STC_MODEL_SETTING(Currency, Tax)
    STC_MODEL_SETTING(Currency, DiscountRate)
    STC_MODEL_SETTING(Currency, Discount)
    STC_MODEL_SETTING(Currency, IncrementRate)
    STC_MODEL_SETTING(Currency, Increment)
    STC_MODEL_SETTING(Currency, Total)
    STC_MODEL_TEXT_SETTING(Note)

    // The model that holds the line; nullptr when it is in none.
    TBilModel* GetModel() const;
    // |Qnt x Price| (a money product) + Increment + Tax - Discount.
    Currency AbsTotal() const;
    // A new bill line from this one scaled by vRatio: in the model's
    // warehouse and the accounting base currency at rate 1; a line of a
    // negative quantity goes out (Credit) with its discount, increment and
    // tax negated.
    TBtmBand CreateBand(double vRatio = 1) const;
};

// A bill model ("Bill"): its account is its element.
class TBilModel : public TvqeModel {
public:
    std::string ClassName() const override { return "TBilModel"; }
    static const TPropTable Table;

    STC_MODEL_SETTING(Integer, Account)
    STC_MODEL_SETTING(Integer, AccRaw)
    STC_MODEL_SETTING(Integer, AccMaterial)
    STC_MODEL_SETTING(Integer, AccBrocker)
    // Copied into every line made from the model.
    STC_MODEL_SETTING(Integer, Warehouse)
    STC_MODEL_SETTING(Integer, ToWarehouse)
    STC_MODEL_SETTING(Integer, Currency)
    STC_MODEL_SETTING(double, Equ)
    STC_MODEL_TEXT_SETTING(Note)

    TBilItemModel* GetItem(Integer vIndex) const { return static_cast<TBilItemModel*>(TvqeModel::GetItem(vIndex)); }
    void SetItem(Integer vIndex, TBilItemModel* vItem) { TvqeModel::SetItem(vIndex, vItem); }
    // The sums of the lines' Total and Discount.
    ::Currency Total() const;
    ::Currency TotalDiscount() const;

protected:
    std::string DoGetGuid() const override { return "Bill"; }
    std::string DoGetBrowsingSeed() const override { return "BilModel"; }
    std::string DoGetReportName() const override { return "repBilModels"; }
    Integer DoGetElement() const override { return Account(); }
    // The base's, "PriceCost", "PriceAccount", then one user privilege per
    // price kind, as the stock agent lists them (none without an open agent).
    void DoEnumPrivileges(TCustomPrivileges* vItems) override;
    // A TBilItemModel whatever class the text names.
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
};

// A quotation model ("Quotation").
class TQuotationModel : public TBilModel {
public:
    std::string ClassName() const override { return "TQuotationModel"; }
    static const TPropTable Table;

protected:
    std::string DoGetGuid() const override { return "Quotation"; }
};

// A production model ("ProdBill"), attached to no element.
class TProdBilModel : public TBilModel {
public:
    std::string ClassName() const override { return "TProdBilModel"; }
    static const TPropTable Table;
    // The factor that scales the model to make vQnt of material vElm: 1 for
    // vQnt 0; else |vQnt / Qnt| of the first line of vElm, 1 when that Qnt
    // is 0 or no line has the material.
    ::Currency Ratio(Integer vElm, ::Currency vQnt) const;

protected:
    std::string DoGetGuid() const override { return "ProdBill"; }
    std::string DoGetBrowsingSeed() const override { return "ProdBilModel"; }
    Integer DoGetElement() const override { return 0; }
};

// An automatic-production model ("AutoProd") of one material, its element.
class TAutoProdModel : public TBilModel {
public:
    std::string ClassName() const override { return "TAutoProdModel"; }
    static const TPropTable Table;
    STC_MODEL_SETTING(Integer, Material)
    // The sums of AbsTotal over the lines of positive, of negative quantity.
    ::Currency InTotal() const;
    ::Currency OutTotal() const;
    // The sum over the lines of positive quantity of AbsTotal / Qnt, rounded
    // after each line (a sum of unit values).
    ::Currency InCost() const;

protected:
    std::string DoGetGuid() const override { return "AutoProd"; }
    std::string DoGetBrowsingSeed() const override { return "AutoProdModel"; }
    Integer DoGetElement() const override { return Material(); }
};

#undef STC_MODEL_SETTING
#undef STC_MODEL_TEXT_SETTING

// ---- bill info, totals and internal payments ---------------------------------------------------

// The header of the bill a form edits.
struct TBilInfo {
    Int64 ID = 0;
    TDateTime Date = 0;
    TCurrencyInfo Cur;
    bool Short = false;
    Int64 Journal = 0;
    Integer Account = 0;
    Integer AccMaterial = 0;
    Integer AccRaw = 0;
    Integer AccCash = 0;
    Integer Branch = 0;
    Integer SubAccount = 0;
    Integer AccDealer = 0;
    Integer Warehouse = 0;
    Integer ToWarehouse = 0;
    Integer ToBranch = 0;
    std::string Note;
    std::string Doc;
    Currency DiscountRate;
    Currency Discount;
    Currency Commission;
    bool ZeroAccount = false;
    Int64 RefID = 0;
    TDateTime DeliverDate = 0;
};

// A priced quantity with its discount and tax rates (percent).
struct TTotalData {
    Currency Price;
    Currency DiscountRate;
    Currency TaxRate;
    // Price already holds the tax.
    bool InclusiveTax = false;

    TTotalData() = default;
    TTotalData(Currency vPrice, Currency vTaxRate, Currency vDiscountRate, bool vInclusiveTax)
        : Price(vPrice), DiscountRate(vDiscountRate), TaxRate(vTaxRate), InclusiveTax(vInclusiveTax) {}

    // Without inclusive tax: Price less its discount; with it: Total less the tax.
    double PreTax() const;
    // Without inclusive tax: Price; with it: PreTax before the discount. 0
    // (and a line in the log) when the rates leave nothing to divide by.
    double PreTotal() const;
    // Without inclusive tax: PreTax plus its tax; with it: Price less its discount.
    Currency Total() const;
};

// The payment a bill form takes inside the form.
struct TInternalPayData {
    Integer BillMun = 0;
    Currency Require;
    Integer PayMun = 0;
    Currency Paid;
    bool Partial = false;

    static TInternalPayData Create(Integer vBillMun) {
        TInternalPayData data;
        data.BillMun = vBillMun;
        return data;
    }
    void Clear() { *this = TInternalPayData(); }
};

// The report seed of the stock reports: its filters are 40, 10-16, 1-3,
// 70, 71, 30-33, 39, 60-63, 75, 76, 80-82.
class TstcFiltersReportSeed : public TvqeReportSeed {
public:
    using TvqeReportSeed::TvqeReportSeed;
    std::string ClassName() const override { return "TstcFiltersReportSeed"; }

protected:
    void DoEnumFilterIDs(TprmIntegerList& vFilterIDs) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TstcFiltersReportSeed>(Name()); }
};

namespace stcClasses {

// The header of the bill a form edits from its parameters ("ID", "BilDate",
// "CurID" ...); a missing parameter reads as 0 or empty.
TBilInfo GetBilInfo(const IMiscParams& vParams);
// What PreTotal gives for Price vTotal with inclusive tax and those rates:
// the total less its discount, divided by (1 + tax rate / 100) and by
// (1 - discount rate / 100); 0 and a line in the log when either divisor is 0.
double CalcPreTotal(Currency vTotal, Currency vTaxRate, Currency vDiscountRate);
// Adds the four model classes to the core's model kinds, once.
void RegisterBilModels();

} // namespace stcClasses
