#pragma once

// The tax authority's e-invoice driver (unit stcZatcaEInvoice), GUID
// "ZatcaEInvoice": for one bill document it refuses a validated bill (and
// shows its e-invoice), checks the document, the supplier and the buyer,
// dry-runs the signing with the production credentials, makes or reuses the
// bill's "EInvoices" row, builds and signs the UBL invoice, keeps the XML in
// the work folder, clears a standard invoice or reports a simplified one and
// stores the authority's answer, logging every reply under "EInvoice".
// stcZatcaEInvoiceCompliance.cpp holds the six compliance test invoices of
// the onboarding.
//
// Safety: the file names keep the tax and invoice numbers to [A-Za-z0-9-];
// "error.xml" and "error.log" are written through a temporary file and a
// rename; a line whose tax is not in the firm's tax table refuses the
// invoice and names the line; the requests carry the portal secret and are
// never logged (the application log gets the authority's reply only).

#include "modules/stock/einvoice/stcEInvoice.h"

#include "framework/protocols/prmEInvoices.h"

#include "platform/rtl/rtlDateTime.h"

#include <memory>
#include <string>

struct TEInvoicesRec;

using TZatcaInvoice = TEInvoice<TEInvoiceSAWriter>;

class TZatcaEInvoice : public TstcEInvoiceAgent {
public:
    using TstcEInvoiceAgent::TstcEInvoiceAgent;
    std::string ClassName() const override { return "TZatcaEInvoice"; }

    // Whether the bill's e-invoice is validated; with vShow its information
    // window is queued then.
    bool EinvValidated(const TDON_Object& vData, bool vShow);
    // The document, supplier and buyer checks and the dry run.
    bool DoCheckEInvoice(const TDON_Object& vData);
    // The bill's row: the earlier attempt's, or a new one; false (logged)
    // for a validated bill or a standard bill not of the server's date.
    bool DoCreateEInvRecord(const TDON_Object& vData, TEInvoicesRec& vRec);
    // Generation, storage, submission and result.
    void DoProdEInvoice(const TDON_Object& vData, const TEInvoicesRec& vEInv, bool& aDone);
    // The invoice of the document; nullptr when it has no bills, or (logged)
    // when a line's tax is not in the tax table.
    std::unique_ptr<TZatcaInvoice> DoGenerateEInvoice(const TDON_Object& vData, const TDON_Object& vCredentials,
                                                      const TEInvoicesRec& vEInv);
    // One compliance test invoice (index 1 to 6; vRefIndex 0 for none).
    std::unique_ptr<TZatcaInvoice> DoGenerateTestEInvoice(const TDON_Object& vCredentials, Integer vIndex,
                                                          Integer vRefIndex, TEInvoiceType vType, bool vSimplified,
                                                          const std::string& vPIH);
    // The buyer's descriptors (by the firm's options) and the bill's own.
    const TDON_Array* SrcDSC(const TDON_Object& vData);
    const TDON_Array* BilDSC(const TDON_Object& vData);

protected:
    void DoCalibrate(const std::string& UID) override;
    void DoComplianceInvoices(bool& aDone) override;
    void DoCreateEInvoice(const TDON_Object& vData, bool& aResult) override;
    void DoReporting(const TDON_Object& vData, std::unique_ptr<TDON_Value>& vResult, bool vCheck) override;
};

namespace stcZatcaEInvoice {

// Text of a member ("" when missing or null), as the document's readers take it.
std::string JsonText(const TDON_Value* vObject, std::string_view vName);
// The request to Reporting of a signed invoice.
std::unique_ptr<TDON_Object> MakeRequest(const TDON_Object& vCredentials, const TZatcaInvoice& vInvoice,
                                         const std::string& vHash, const std::string& vXML);
// "REPORTED" or "CLEARED" in the reply.
bool Accepted(const TDON_Value& vReply);

} // namespace stcZatcaEInvoice
