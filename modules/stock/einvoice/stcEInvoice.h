#pragma once

// The e-invoice agent of the stock module (unit stcEInvoice): one configured
// e-invoicing unit (an "EinvAgents" row, by its UUID) turning the saved bills
// of one document kind into e-invoices. The registry's TstcEInvoice
// (stcClassesEInvoice.h) carries the UUID, the stored parameters and the kind;
// TstcEInvoiceAgent adds what every driver shares:
//
// - CreateEInvoice: one e-invoice of one bill, serialised across every client
//   of the firm database by the session-level advisory lock (-99, -1), taken
//   without waiting, and fed by the JSON document of the kind's database
//   function ("select * from fnBilEInvoice(kind, bill)");
// - the supplier and buyer address checks, through the validator;
// - the compliance run's entry (refused once the agent is in production);
// - Reporting: one signed document to the authority, the reply handed to a
//   procedure; a transport failure comes back as {"error": message}.
//
// The drivers (TZatcaEInvoice, stcZatcaEInvoice.h) fill the three hooks.
// Everything runs on the calling (main) thread. The requests handed to
// Reporting carry the portal secret: they are never logged.

#include "modules/stock/agent/stcClassesEInvoice.h"
#include "modules/stock/forms/stcDBForms.h"

#include "base/commons/kvDON.h"

#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>

class TkvcSQLTransaction;
class TstcBaseBillMuniment;
class TvqeSession;

class TstcEInvoiceAgent : public TstcEInvoice, public stcDBForms::IEInvoiceCreator {
public:
    // The stored parameters are loaded at once (DoCreated) when a session is open.
    explicit TstcEInvoiceAgent(std::string AUUID);
    std::string ClassName() const override { return "TstcEInvoiceAgent"; }

    // The bill kind of MunID; nullptr when the id is no bill kind.
    TstcBaseBillMuniment* MunItem() const;

    // The e-invoice of bill vBilID of kind MunID, on the session's
    // transaction: true only when the driver's hook says it succeeded.
    bool CreateEInvoice(Int64 vBilID);
    // The same on vTransaction (the bill form's and the e-invoices grid's).
    bool CreateEInvoice(TkvcSQLTransaction& vTransaction, Int64 vBilID) override;
    // The compliance test invoices; false with "ZatcaIsProduction" logged for
    // an agent in production, else true only when every one was accepted.
    bool CreateComplianceInvoices();
    using TReplyProc = std::function<void(const TDON_Value& Reply)>;
    // Sends the request (vCheck: to the compliance check) and hands the reply
    // to vProc; an exception of the hook becomes {"error": message}. No reply
    // (the base), no call.
    void Reporting(const TDON_Object& vData, bool vCheck, const TReplyProc& vProc);

    // Params from / to EinvAgents.EnvgParams of the UUID.
    void LoadParams();
    void SaveParams();

    // The id "msg" followed by the kind's GUID, translated.
    std::string Title() const;

    // The bill document text of vBilID from the kind's function; "" when
    // the function gives no row (or no kind).
    std::string LookupEInvoiceBill(Int64 vBilID);
    // The address checks; the messages go to the validator, which shows them
    // together. True when none is an error.
    bool CheckSupplier();
    bool CheckCustomer(const TDON_Array* vDescriptors);
    // The e-invoice work folder (the roaming data folder's "einvoices/"),
    // made when missing; ends with "/".
    static std::string EinvWorkPath();
    // The value field of the first element of vArray whose key field equals
    // vCode ignoring case; "" when none.
    static std::string LookupDescriptor(const TDON_Array* vArray, const std::string& vCode,
                                        const std::string& vKeyField, const std::string& vValueField);

    // The transaction of the running call, else the session's.
    TkvcSQLTransaction& Transaction() const;
    TvqeSession& Session() const;

protected:
    void DoCreated() override;
    virtual void DoComplianceInvoices(bool& aDone) { (void)aDone; }
    virtual void DoCreateEInvoice(const TDON_Object& vData, bool& aResult) {
        (void)vData;
        (void)aResult;
    }
    virtual void DoReporting(const TDON_Object& vData, std::unique_ptr<TDON_Value>& vResult, bool vCheck) {
        (void)vData;
        (void)vResult;
        (void)vCheck;
    }

private:
    TkvcSQLTransaction* FTransaction = nullptr;
};

namespace stcEInvoice {

// The e-invoice information window of a stored e-invoice (EinvID), queued
// to run after the current event; the screens set it. Empty: logged only.
std::function<void(Int64 EinvID)>& ViewEInvoiceInfo();
// The agent options form of an agent UUID; true when closed with OK. The
// screens set it; empty answers false.
std::function<bool(const std::string& UUID)>& EditZatcaOptions();

// A file name kept to ASCII letters, digits and "-" (every other byte
// becomes "-"); "x" for an empty text.
std::string SafeFileName(const std::string& vText);
// Writes vText into vFolder/vName through a temporary file of the folder,
// renamed over the old one, so a reader never sees half a file.
void WriteWorkFile(const std::string& vFolder, const std::string& vName, const std::string& vText);

} // namespace stcEInvoice
