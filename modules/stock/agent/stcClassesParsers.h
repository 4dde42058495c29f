#pragma once

// Text that comes into the stock core from outside (part of the unit
// stcClasses; include "modules/stock/agent/stcClasses.h"): the scales and the
// barcode parser built from a scale's stored layout, the imports of
// materials (kind 40) and of services (kind 41) with their units,
// descriptor values and prices, and the in-memory barcode table.
//
// An import runs in one transaction of the session: an unknown unit name or
// any database error rolls back every line already written. Typed and
// imported texts reach the database as bound parameters. Main thread.

#include "modules/stock/agent/stccross.h"

#include "core/model/vqeClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TElmUnits;
class TkvcSQLCommand;
class TstcAgent;
class TvqeDescriptorsList;
class TvqeSession;

// The barcode layout of a scale: a material code or barcode, a weight and a price.
class TBarcodeParser : public TvqeCustomParser {
public:
    std::string ClassName() const override { return "TBarcodeParser"; }

protected:
    // ElmCode and ElmBarcode (tag 1), Qnt (4) and Price (5), captioned with
    // their translations.
    void DoInitFields() override;
};

// One row of "Scales".
class TScaleItem {
public:
    Integer ID = 0;
    std::string Name;
    // The barcode prefix of the scale; empty: any barcode.
    std::string Code;
    // The layout's object text; empty: the scale does not parse.
    std::string Parser;
};

// The scales in the order they are tried: by code (none last), then by id.
class TScaleItems {
public:
    explicit TScaleItems(TvqeSession& vSession) : FSession(vSession) {}
    virtual ~TScaleItems() = default;

    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TScaleItem& Items(Integer vIndex) const { return FItems.at(static_cast<size_t>(vIndex)); }
    // Cleared, then DoReload.
    void Reload();
    // The first scale with a layout whose code is empty or starts the
    // barcode (case ignored) cuts the rest of the barcode into a new parser;
    // nullptr when no scale matches or its layout has no item.
    std::unique_ptr<TBarcodeParser> CreateBarcodeParser(const std::string& vBarcode) const;

protected:
    virtual void DoReload();

private:
    TvqeSession& FSession;
    std::vector<TScaleItem> FItems;
};

// The import of materials (and, by TMatServicesParser, of services).
class TCustomMatParser : public TvqeCustomParser {
public:
    TCustomMatParser();
    ~TCustomMatParser() override;
    std::string ClassName() const override { return "TCustomMatParser"; }

    // The unit of that name (case ignored) among "Units"; 0 when none.
    Integer FindUnity(const std::string& vName) const;

protected:
    // The key item is that of ElmCode, else of ElmName: without either
    // nothing runs and no transaction starts. Then the transaction starts
    // and the commands the layout needs are prepared once.
    bool DoBeginChops() override;
    Integer DoGetClassing() const override { return 40; }
    // ElmName, ElmCode (1), UntName, UntExchange (3), "Dsc"+id (2) per
    // descriptor of materials, "Prc"+id (5) per price kind.
    void DoInitFields() override;
    // Commit or roll back, then every command and list goes.
    void DoEndChops(bool vCompleted) override;
    // One material: found by its key text and updated (mapped columns
    // only), or inserted with a new id under the "Parent" group; its
    // descriptor values, unit and prices.
    void HandleChops(const std::string& vStr) override;
    virtual std::string TableName() const { return "Materials"; }
    // The insert: the mapped columns and what the parent gives.
    virtual std::unique_ptr<TkvcSQLCommand> UpdateInsertCMD(const std::vector<std::string>& vColumns);
    // The extra insert parameters for a new row.
    virtual void WriteInsertParams(TkvcSQLCommand& vCommand) const;

    // The unit id of vName for the material (added to it when new, or when
    // it has no unit of that name and vExchange is not 0); raises
    // "msgUnityNot Found[%d - %s]" for a name not in "Units". 0 for "".
    Integer ProcessUnity(Integer vMaterial, const std::string& vName, Currency vExchange, bool vIsNew);

    // The "Parent" group and its record (none for a parent that is no material).
    Integer FParent = 0;
    TMatInfo FParentInfo;

private:
    void FreeCommands();
    void AddUnity(Integer vMaterial, Integer vUnity, Currency vExchange, const std::string& vName);
    void WriteDescriptors(Integer vMaterial, bool vIsNew);
    void WritePrices(Integer vMaterial, Integer vUnity);

    TprmParserItem* FKeyItem = nullptr;
    std::unique_ptr<TkvcSQLCommand> FFindCMD, FInsertCMD, FUpdateCMD;
    std::unique_ptr<TkvcSQLCommand> FFindDscCMD, FInsertDscCMD, FUpdateDscCMD;
    std::unique_ptr<TkvcSQLCommand> FInsertMatUnitCMD, FInsertPrcCMD;
    std::unique_ptr<TElmUnits> FElmUnits;
    std::unique_ptr<TvqeDescriptorsList> FDscList;
    std::unordered_map<Integer, std::string> FUnits;
};

class TMaterialsParser : public TCustomMatParser {
public:
    std::string ClassName() const override { return "TMaterialsParser"; }

protected:
    std::unique_ptr<TkvcSQLCommand> UpdateInsertCMD(const std::vector<std::string>& vColumns) override;
    void WriteInsertParams(TkvcSQLCommand& vCommand) const override;
};

class TMatServicesParser : public TCustomMatParser {
public:
    std::string ClassName() const override { return "TMatServicesParser"; }

protected:
    Integer DoGetClassing() const override { return 41; }
    std::string TableName() const override { return "viewMatServices"; }
    std::unique_ptr<TkvcSQLCommand> UpdateInsertCMD(const std::vector<std::string>& vColumns) override;
    void WriteInsertParams(TkvcSQLCommand& vCommand) const override;
};

// One row of "viewMatBarcodeInfo".
struct TstcBarcodeHashItem {
    std::string Barcode;
    Integer Element = 0;
    Integer Unity = 0;
    Currency UntSize;
    Integer Category = 0;
    Integer Variety = 0;
    Integer Cur = 0;
    Currency Price;
    Integer MatClass = 0;
    Integer MatDirection = 0;
    bool MatIsService = false;
    Integer MatElmAccount = 0;
    Integer MatElmAccTax = 0;
};

// Every barcode, searched by hash of the exact (case-sensitive) text.
class TstcBarcodeHashList {
public:
    // Reads the table in one query ("Loading Barcodes" in the log).
    void Load(TkvcSQLTransaction& vTransaction);
    // nullptr when absent.
    const TstcBarcodeHashItem* Find(const std::string& vBarcode) const;
    Integer Count() const { return static_cast<Integer>(FItems.size()); }

private:
    std::unordered_map<std::string, TstcBarcodeHashItem> FItems;
};

namespace stcClasses {

// The layout text of the scale; "" for 0 or none.
std::string LookupScaleParser(TstcAgent& vAgent, Integer vScale);
// Stores the layout text of the scale.
void UpdateScaleParser(TstcAgent& vAgent, Integer vScale, const std::string& vText);
// The scale's layout in the parser editor; after OK the edited layout is
// stored and true answered. False for 0 and after cancel. The caller reloads
// its scales (TScaleItems::Reload).
bool EditScaleParser(TstcAgent& vAgent, Integer vScale);
// The group of the barcode among the lists ("MrgLists"): 0 in none, -1 for
// an empty or unknown barcode; only the user's materials count.
Integer LookupBarcodeGroup(TstcAgent& vAgent, const std::string& vBarcode);
// Registers the import kinds 40 and 41, once per process.
void RegisterMatParsers();

} // namespace stcClasses
