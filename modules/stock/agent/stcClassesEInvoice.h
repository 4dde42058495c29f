#pragma once

// E-invoice records of bills (part of the unit stcClasses; include
// "modules/stock/agent/stcClasses.h"): the record of table "EInvoices" (one row per
// e-invoiced document), the firm-wide e-invoice options (Registry "System",
// 0, "EInvoiceOptions") and the registry of e-invoice driver classes, which a
// bill kind asks by the GUID of its agent's driver. The agent's operations on
// these rows (NewEInvoice, UpdateEInvoiceStatus, the agent parameters ...) are
// TstcAgent's (stcClassesAgent.h).
//
// The drivers register themselves (stcClasses::RegisterEInvoiceDriver); the
// stock library registers none.

#include "modules/stock/records/stcElements.h"

#include "framework/protocols/prmEInvoices.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlTypes.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TkvcSQLTransaction;

// A row of "EInvoices", keyed by EinvID; UID() is the id's decimal text.
struct TEInvoicesRec : TstcRecord<TEInvoicesRec, STC_EINVOICES_KEYED> {
#define STC_EINVOICE_FIELD(Column, Field, Type, Kind) stcElements::types::Type Field{};
    STC_EINVOICES_COLUMNS(STC_EINVOICE_FIELD)
#undef STC_EINVOICE_FIELD
    static const vqeElements::TRecordTable<TEInvoicesRec>& Table();
    static const std::vector<std::string>& References();
};
using PEInvoicesRec = TEInvoicesRec*;

// The firm-wide e-invoice options, one JSON object in the registry row
// ("System", 0, "EInvoiceOptions"): "StartDate" as Unix seconds (UTC),
// "RoundTax", "UseSbaDescriptor" (Booleans), "BilDscAccount" (a number),
// "Muniments" (a string, or the JSON value itself when the text is a JSON
// array or object). A default record is cleared.
struct TEinvOptions {
    TDateTime StartDate = 0;
    bool RoundTax = false;
    bool UseSbaDescriptor = false;
    Integer BilDscAccount = 0;
    std::string Muniments;

    // The members of a JSON object text; missing members and a text that is
    // no JSON object leave the fields cleared.
    static TEinvOptions Create(const std::string& vText);
    // The registry row read on the transaction (cleared when there is none).
    static TEinvOptions Create(TkvcSQLTransaction& vTR);
    // The JSON text of the fields.
    std::string AsJson() const;
    // Writes the JSON text into the registry row, replacing the value kept
    // under its keys.
    void Save(TkvcSQLTransaction& vTR) const;
    // Reads the options again from the transaction when more than 10000 ms
    // have passed since the last read (a record never read counts as
    // expired), then notes the time. Callers call it before each use.
    void Hit(TkvcSQLTransaction& vTR);
    // The same at the tick count vNow (milliseconds).
    void Hit(TkvcSQLTransaction& vTR, uint64_t vNow);
    // The tick count of the last read; 0 for never.
    uint64_t Tick() const { return FTick; }

    static constexpr uint64_t RefreshMS = 10000;

private:
    uint64_t FTick = 0;
    bool FRead = false;
};

// The base of the stock e-invoice drivers: an e-invoice agent serving one
// document kind (MunID, set by the kind).
class TstcEInvoice : public TEInvoiceAgent {
public:
    using TEInvoiceAgent::TEInvoiceAgent;
    std::string ClassName() const override { return "TstcEInvoice"; }
    Integer MunID = 0;
};

// A driver class: its name, its GUID and its maker (the agent's UUID in).
struct TstcEInvoiceClass {
    std::string Name;
    std::string Guid;
    std::function<std::unique_ptr<TstcEInvoice>(const std::string& UUID)> Make;
};

namespace stcClasses {

// Registers a driver class under its GUID (a driver's initialisation calls
// it); a second class of one GUID replaces the first.
void RegisterEInvoiceDriver(TstcEInvoiceClass vClass);
template <std::derived_from<TstcEInvoice> T> void RegisterEInvoiceDriver() {
    const T probe{std::string()};
    RegisterEInvoiceDriver({probe.ClassName(), probe.Guid(),
                            [](const std::string& UUID) { return std::unique_ptr<TstcEInvoice>(rtl::New<T>(UUID)); }});
}
// Takes a driver class out again (a plug-in's finalisation, tests).
void UnregisterEInvoiceDriver(const std::string& vGuid);
// The driver class of that GUID; nullptr for an empty or unknown GUID.
const TstcEInvoiceClass* stcEInvoiceAgent(const std::string& vGuid);
// A new driver of the class of vGuid for the agent vUUID, the caller's;
// nullptr when the GUID names no driver.
std::unique_ptr<TstcEInvoice> stcCreateEInvoice(const std::string& vGuid, const std::string& vUUID);

// EnvgParams as stored: the JSON text enciphered by the text cipher; "" for "".
std::string EInvoiceParamsStored(const std::string& vJson);
// The JSON text of a stored EnvgParams: an older row in plain JSON (a text
// that starts with "{") as it is, else deciphered; "" for "".
std::string EInvoiceParamsText(const std::string& vStored);

} // namespace stcClasses
