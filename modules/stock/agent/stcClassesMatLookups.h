#pragma once

// Single questions about a material (part of the unit stcClasses; include
// "modules/stock/agent/stcClasses.h"): its record by barcode, by id or by the
// caller's select, its id by code, whether it is a group or a service, its
// parent; the newest bill line of a serial number; the material information
// panel ("Materials", filled from the database function fnMatInfo); the
// queued request to show that panel; and the one-step creation of a
// material under a group with the group's units.
//
// Every statement runs on a new command of the stock agent's session
// transaction; typed texts (barcodes, codes, serials, names) are bound.
// Look-ups answer 0, false or a cleared record for id 0, an empty text or
// no row; database errors propagate. Main thread.

#include "modules/stock/agent/stccross.h"

#include "core/model/vqeClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <string>

class TSQLGather;
class TstcAgent;

// The newest bill line that carried a serial number.
struct TMatSerialInfo {
    std::string Serial;
    Integer ElmID = 0;
    std::string ElmName;
    std::string ElmCode;
    Integer UntID = 0;
    std::string UntName;
    Currency UntSize;
    Integer CatID = 0;
    std::string CatName;
    Integer VarID = 0;
    std::string VarName;
    Integer ClassID = 0;

    void Clear() { *this = TMatSerialInfo(); }
    // The line of the serial as typed, in lower case or in upper case (not
    // in any other mix of cases), latest by date, bill and line; its
    // material with the base unit (size 1) and the line's category. False,
    // the record cleared, for an empty serial or none found.
    bool Lookup(TstcAgent& vAgent, const std::string& vSerial);
    // A cleared record with the material, unit, variety, category and class
    // copied and IsSerial set.
    TMatInfo MatInfo() const;
};

// The information panel of a material.
class TMatInfoProvider : public TInfoProvider {
public:
    std::string ClassName() const override { return "TMatInfoProvider"; }

protected:
    std::string DoGetName() const override { return "Materials"; }
    // Name, code and parent; for a material (not a service) its total
    // balance ("MatBalances" right) and, when it lies in more than one
    // warehouse, the balance of each of the user's warehouses; the
    // quantity "Qnt" of vParams; the descriptors the user may see; the
    // price kinds he holds with a value; then DoFillMatInfo.
    void DoFillInfo(const std::string& vKey, TManagedParams& vParams, TInfoItems& vItems) override;
    // Where a module adds its lines; nothing here.
    virtual void DoFillMatInfo(Integer /*vID*/, TManagedParams& /*vParams*/, Currency /*vBalance*/,
                               TInfoItems& /*vItems*/) {}
};

namespace stcClasses {

// The material of a barcode row ("MatBarcodes") with the barcode's unit,
// category and price, quantity 1.
TMatInfo LookupMatInfo(TstcAgent& vAgent, const std::string& vBarcode);
// The material's record at price kind vPrice (TMatData::CreateInfo).
TMatInfo LookupMatInfo(TstcAgent& vAgent, Integer vID, Integer vPrice);
// The first row of the caller's select (program-made SQL) read into a
// cleared record: ElmID, ElmName, ElmCode, SelmID, SelmName, MtuExchange,
// CatID, CatName.
TMatInfo DoGetMatInfo(TstcAgent& vAgent, const std::string& vSQL);
// The material whose code is vCode exactly; 0 for none.
Integer LookupMatCodeID(TstcAgent& vAgent, const std::string& vCode);
bool LookupMatIsBook(TstcAgent& vAgent, Integer vID);
bool LookupMatIsService(TstcAgent& vAgent, Integer vID);
Integer LookupMatParent(TstcAgent& vAgent, Integer vID);
// Queues to the main thread (never inline) the events "evntShowInfo"
// (Name "Materials", UID, Qnt) and "evntShowImages" (Guid "Elements", RefID).
void ShowMatInfo(Integer vID, Currency vQnt = Currency());
// A new material vName under vParent, of the parent's department and
// class, with copies of the parent's unit rows, in one transaction level
// of the session (rolled back on error); its id, 0 for an empty name.
Integer SpeedInsertMaterial(TstcAgent& vAgent, const std::string& vName, Integer vParent);
// vGather cleared and made the select of the materials with their default unit.
void viewMatCTE(TSQLGather& vGather);
// Registers the material information panel, once per process.
void RegisterMatInfoProvider();

} // namespace stcClasses
