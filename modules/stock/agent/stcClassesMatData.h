#pragma once

// The material context of bill entry (part of the unit stcClasses; include
// "modules/stock/agent/stcClasses.h").
//
// While a user enters a bill's lines, the stock screens keep one TMatData per
// material of the bill in a TMatDataItems: what the material is (TMatInfo),
// the quantity and price a scanned code carried, its balance and cost,
// loaded on demand (the balance at most once), and the serial numbers typed
// for it. A context is made from a material id, from a command's row, or
// from any scanned text: a material barcode first; else a scale barcode
// embedding a material barcode or code with a weight or price; else, when
// the firm's track-and-trace settings name the GTIN descriptor, a GS1 code
// whose GTIN a material's descriptor holds. A text that matches nothing
// gives a context whose ID is 0.
//
// Scanned texts reach the database only as bound values. Database errors
// propagate. Main thread only.

#include "modules/stock/agent/stccross.h"

#include "framework/objects/prmClassesRoot.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TDON_Array;
class TkvcSQLCommand;
class TSQLGather;
class TstcAgent;
class TvqeAgent;
struct TBtmBand;

class TMatData;
class TMatDataItems;
class TMatSerialNumbers;

// One serial number typed for a material.
class TMatSerialNumber : public TprmObject {
public:
    explicit TMatSerialNumber(std::string vSerial) : Serial(std::move(vSerial)) {}
    std::string ClassName() const override { return "TMatSerialNumber"; }

    // A new serial appended to the list (which owns it); the item.
    static TMatSerialNumber* Create(TMatSerialNumbers& vList, const std::string& vSerial);
    static TMatSerialNumber* Create(TMatData& vData, const std::string& vSerial);

    std::string Serial;
};

// The serials in the order registered, duplicates allowed.
class TMatSerialNumbers : public TprmObjectList<TMatSerialNumber> {
public:
    std::string ClassName() const override { return "TMatSerialNumbers"; }
    // The first item of that serial, ignoring case; nullptr when none.
    TMatSerialNumber* Find(std::string_view vSerial) const;
    // Its index; -1 when none.
    Integer IndexOfSerial(std::string_view vSerial) const;
    // A new JSON array of the serial texts in list order.
    std::unique_ptr<TDON_Array> AsJson() const;
};

// The material context of one material of a bill.
class TMatData : public TprmObject {
public:
    // From a record: a copy of it, no serials, TagBalance 0.
    explicit TMatData(const TMatInfo& vInfo);
    ~TMatData() override;
    std::string ClassName() const override { return "TMatData"; }

    // A context from a scanned text; its ID is 0 when nothing matched.
    static std::unique_ptr<TMatData> Create(TstcAgent& vAgent, std::string_view vText, Integer vPrice);
    // A context of material vID with the price of kind vPrice in its default unit.
    static std::unique_ptr<TMatData> Create(TstcAgent& vAgent, Integer vID, Integer vPrice);
    // A context from the current row of a command of the price-kind query.
    static std::unique_ptr<TMatData> Create(const TkvcSQLCommand& vCommand);

    // The record of material vID with the price of kind vPrice in its
    // default unit; cleared for 0 or no row.
    static TMatInfo CreateInfo(TstcAgent& vAgent, Integer vID, Integer vPrice);
    // The record of the material barcode vText (its unit, category, variety,
    // batch, price and note), among the user's departments; cleared for an
    // empty text or no row.
    static TMatInfo CreateInfo(TstcAgent& vAgent, std::string_view vText);
    // The record of the current row of a command of the price-kind query.
    static TMatInfo CreateInfo(const TkvcSQLCommand& vCommand);
    // The SQL descriptions of algorithm by barcode (its "?Barcode" bound by
    // the caller, the user's departments applied) and by price kind.
    static TSQLGather GatherInfoSQL(TstcAgent& vAgent, std::string_view vText);
    static TSQLGather GatherInfoSQL(Integer vPrice);

    // The list that owns the context; nullptr when its creator does.
    TMatDataItems* Items() const { return FItems; }
    TMatSerialNumbers& Serials() { return *FSerials; }
    const TMatSerialNumbers& Serials() const { return *FSerials; }
    // Free for the screens; 0 at creation.
    Currency TagBalance;
    TMatInfo Info;

    Integer ID() const { return Info.ID; }
    Integer Parent() const { return Info.Parent; }
    const TBalance& Balance() const { return Info.Balance; }
    const std::string& Name() const { return Info.Name; }
    const std::string& Code() const { return Info.Code; }
    Integer ClassID() const { return Info.ClassID; }
    Integer UntID() const { return Info.UntID; }
    const std::string& UntName() const { return Info.UntName; }
    double UntSize() const { return Info.UntSize; }
    Integer CatID() const { return Info.CatID; }
    const std::string& CatName() const { return Info.CatName; }
    Integer VarID() const { return Info.VarID; }
    const std::string& VarName() const { return Info.VarName; }
    Integer BatID() const { return Info.BatID; }
    const std::string& BatCode() const { return Info.BatCode; }
    const std::string& MdlData() const { return Info.MdlData; }
    Currency Qnt() const { return Info.Qnt; }
    double Price() const { return Info.Price; }
    Currency DiscountRate() const { return Info.DiscountRate; }
    Currency Cost() const { return Info.Cost; }
    Integer Account() const { return Info.Account; }
    Integer AccTax() const { return Info.AccTax; }
    Currency TaxRate() const { return Info.TaxRate; }
    Integer Direction() const { return Info.Direction; }
    bool IsService() const { return Info.IsService; }
    bool IsSerial() const { return Info.IsSerial; }
    bool IsBatch() const { return Info.IsBatch; }
    bool IsQntPrices() const { return Info.IsQntPrices; }
    Integer Department() const { return Info.Department; }
    bool IsHidden() const { return Info.IsHidden; }

    // The code, an en dash and the name; the name alone without a code.
    std::string CodeName() const;
    // The name of the parent group.
    std::string LookupParentName(TvqeAgent& vAgent) const;
    // The material's stock in warehouse vWarehouse (0: the user's warehouses
    // and branches), read on the first call only.
    void LoadBalance(Integer vWarehouse);
    // The weighted-average cost at the point (vDate, vBill) in the warehouse,
    // rounded to money.
    void LoadCost(TvqeAgent& vAgent, TDateTime vDate, Integer vWarehouse = 0, Int64 vBill = 0);
    // Registers each serial of a list text: "{}" and "[]" give none, a text
    // starting with "[" or "{" loses its first and last character, the rest
    // splits at every comma with each piece kept as it stands.
    void LoadSerials(std::string_view vText);
    // Appends a serial unless the text is empty.
    void RegisterSerial(const std::string& vSerial);
    // Copies the material's service flag, accounts, direction, class and
    // production model into the bill line.
    void UpdateBand(TBtmBand& vBand) const;
    // The largest discount allowed on a line, as a fraction: the material's
    // rate over 100 when it has one, else the user's limit over 100 when he
    // has one, else -1 (no limit).
    double UserDiscountRate(const TstcAgent& vAgent) const;
    // Opens the material's card ("MatServicesCard" for a service, else
    // "MaterialsCard") with "ID" the material.
    void ShowCard() const;

private:
    friend class TMatDataItems;
    TMatDataItems* FItems = nullptr;
    std::unique_ptr<TMatSerialNumbers> FSerials;
};

// The contexts of a bill, owned.
class TMatDataItems : public TprmObjectList<TMatData> {
public:
    std::string ClassName() const override { return "TMatDataItems"; }
    // Appends the context, which then knows its list; the context.
    TMatData* Add(std::unique_ptr<TMatData> vData);
    // The first context of material vID; nullptr for 0 or none.
    TMatData* Find(Integer vID) const;
};

namespace stcClasses {

// What a scale's barcode parser cut from a scanned text: the material code
// or barcode it embeds and the weight and price read as money.
struct TScaleBarcode {
    std::string ElmCode;
    std::string ElmBarcode;
    Currency Qnt;
    Currency Price;
};
// Asks the scale definitions for a parser of vText: true, with the fields it
// cut, when a scale claimed the text; false when none did (or the claiming
// scale's layout has no item). Empty (the default), the firm's scales
// ("Scales", TScaleItems) are asked; a caller may put another reader here.
using TScaleBarcodeReader = std::function<bool(TstcAgent& Agent, std::string_view Text, TScaleBarcode& Fields)>;
TScaleBarcodeReader& ScaleBarcodeReader();

} // namespace stcClasses

namespace stc {

// The two SQL descriptions of TMatData::GatherInfoSQL.
TSQLGather GatherInfoSQL(TstcAgent& vAgent, std::string_view vText);
TSQLGather GatherInfoSQL(Integer vPrice);

} // namespace stc
