#pragma once

// Electronic invoices for the tax authority: the invoice held in memory
// (parties, lines, totals), the UBL document writer, the binding of the signing
// library and the portal client.
//
// Money is exact: amounts are Currency, and every value derived from a line
// total (net amount, tax, unit price) is computed from the exact fraction in
// 128-bit integers and rounded once, ties to even. Nothing passes through a
// double, so 1.0150 rounds to 1.02 and a net of 10.014957 to 10.01.
//
//   TEInvoice<TEInvoiceSAWriter> invoice;
//   invoice.Supplier.GetData("CRN") = "1010010000";
//   TEItem* line = invoice.Add("P1", "Pen", "pcs", 4, 0, 15, 115);
//   line->TaxCode = "S"; line->TaxName = "VAT";
//   std::string document = invoice.Writer()->Generate();
//   if (!invoice.Writer()->Errors().empty()) ... // never store or send it
//
// Sources: prmEInvoices.cpp (data and arithmetic), prmEInvoicesWriter.cpp (the
// document and the signing library), prmEInvoicesPortal.cpp (the portal).

#include "base/commons/kvClasses.h"
#include "base/commons/kvDON.h"
#include "base/commons/kvLibraries.h"
#include "framework/objects/prmClasses.h"
#include "framework/params/pmpClassesParams.h"
#include "framework/protocols/kvXMLWriter.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using CurrencyInv = Currency;

namespace prmEInvoices {

// The value rounded to two decimals, ties to even, exactly.
Currency Round2(Currency Value);
// Amount text: rounded to two decimals, "%.2f" with a point.
std::string AmountText(Currency Value);
// The unrounded value with four decimals ("%.4f").
std::string FormatedText(Currency Value);
// Numerator / Denominator rounded once to Decimals places, ties to even, as
// "%.<Decimals>f" with a point. A zero denominator raises EZeroDivide.
std::string RatioText(__int128 Numerator, __int128 Denominator, int Decimals);

} // namespace prmEInvoices

enum TEInvoiceType : int { itInvoice, itDebitNote, itCreditNote };

struct TECurrency {
    std::string Name;
    std::string Code;
    // Converts an amount in this currency to the local currency.
    double Equ = 1;
};

// A party's data as named texts.
struct TECompany {
    std::vector<std::pair<std::string, std::string>> Params;

    // The value of Name; a missing name is added with an empty value.
    std::string& GetData(const std::string& Name);
    // The value of Name, or Default when it is empty; trimmed.
    std::string GetValue(const std::string& Name, const std::string& Default = "") const;
    std::string GetTaxNumber() const;
    Integer GetElement() const;
    std::string GetRegistrationName() const;
    std::string GetStreet() const { return GetValue("Street"); }
    std::string GetBuilding() const { return GetValue("BuildingNumber"); }
    std::string GetPlot() const { return GetValue("PlotIdentification"); }
    std::string GetCitySubdivision() const { return GetValue("CitySubdivision"); }
    std::string GetCity() const { return GetValue("City"); }
    std::string GetPostal() const { return GetValue("PostalZone"); }
    std::string GetCountrySubentity() const { return GetValue("CountrySubentity"); }
    std::string GetCountry(const std::string& vDef) const { return GetValue("Country", vDef); }

private:
    const std::string* Find(const std::string& Name) const;
};

struct TEAddress {
    std::string CountrySubentity, CityName, CitySubdivisionName, StreetName, BuildingNumber, PlotIdentification,
        PostalZone;
    std::string GetCity() const { return Or(CityName, "None"); }
    std::string GetCitySubdivision() const { return Or(CitySubdivisionName, "None"); }
    std::string GetCountrySubentity() const { return Or(CountrySubentity, "None"); }
    std::string GetStreet() const { return Or(StreetName, "None"); }
    std::string GetBuilding() const { return Or(BuildingNumber, "0000"); }
    std::string GetPlot() const { return Or(PlotIdentification, "0000"); }
    std::string GetPostal() const { return Or(PostalZone, "00000"); }

private:
    static std::string Or(const std::string& Value, const char* Default) { return Value.empty() ? Default : Value; }
};

// One invoice line. TaxRate is a percentage. A line is given either by its
// amount with tax (Total, as Add gives it), which it keeps: its tax is that
// amount less the net; or by its net amount (Net, as AddNet gives it), whose
// tax is the net's share rounded, Total then being their sum.
//
//   given with tax 1000.00 at 15 %: net 869.57, tax 130.43, with tax 1000.00
//   given net 869.57 at 15 %:       net 869.57, tax 130.44, with tax 1000.01
//
// Either way Tax() (net × rate, unrounded) is what the invoice's tax totals add up.
class TEItem : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TEItem"; }

    // The line's name is the named object's Name().
    std::string Code, UnitName, TaxCode, TaxName, TaxExemption;
    Integer Index = 0;
    CurrencyInv Qnt, Discount, TaxRate, Total;
    // Whether the line was given by its net amount Net rather than by Total.
    bool NetGiven = false;
    CurrencyInv Net;

    // The net amount: Net, or the net inside Total to four decimals.
    Currency PreTax() const;
    // The net amount rounded once to two decimals from the exact value.
    Currency RPreTax() const;
    // PreTax plus Discount, to four decimals.
    Currency SubTotal() const;
    // Whether the unit price is defined (the quantity is not zero).
    bool HasPrice() const { return Qnt != Currency(); }
    // The unit price before the discount, "%.8f" of the exact value; "0.00000000"
    // for a zero quantity.
    std::string PriceText() const;
    // RPreTax × TaxRate / 100, to four decimals.
    Currency Tax() const;
    // The line's tax as its document shows it: RTotal less RPreTax for a line
    // given with tax, Tax rounded for one given net.
    Currency RTax() const;
    // The line's amount with tax as its document shows it: Total rounded for a
    // line given with tax, RPreTax plus RTax for one given net.
    Currency RTotal() const;
    std::string MatName() const { return Name() + "[" + UnitName + "]"; }

private:
    // 1 + TaxRate / 100 in millionths (the denominator of the net amount).
    __int128 RateDivisor() const;
};

struct TEInvoiceTaxSubTotal {
    std::string TaxCode, TaxName, TaxExemption;
    CurrencyInv PreTax, TaxRate, Tax, Total;

    static TEInvoiceTaxSubTotal Create(const std::string& vCode, const std::string& vName,
                                       const std::string& vExemption, Currency vPreTax, Currency vTaxRate,
                                       Currency vTax, Currency vTotal) {
        return {vCode, vName, vExemption, vPreTax, vTaxRate, vTax, vTotal};
    }
    // The exemption text for categories "E" and "Z"; empty for the others,
    // "undefined" for a code not known.
    std::string TaxExemptionSA() const;
};

using TEInvoiceTaxSubTotals = std::vector<TEInvoiceTaxSubTotal>;

// A document-level allowance: a discount on the whole invoice (a bill's own
// discount) falling on the lines of one tax category. It is given by the
// amount with tax that was taken off what the customer owes (Total); the
// document states its amount before tax, which lowers the category's taxable
// amount and so its tax.
//
//   15 % and 23.00 off: an allowance of 20.00, the tax 3.00 less
struct TEAllowance {
    std::string Reason, TaxCode, TaxName, TaxExemption;
    CurrencyInv TaxRate, Total;

    // Total less the tax inside it, rounded once to two decimals.
    Currency Amount() const;
    // Amount × TaxRate / 100, to four decimals (as TEItem::Tax).
    Currency Tax() const;
};

namespace prmEInvoices {
// Adds to the first entry of the same rate, code and exemption, else appends.
void Append(TEInvoiceTaxSubTotals& SubTotals, const TEInvoiceTaxSubTotal& vSubTotal);
} // namespace prmEInvoices

class TCustomEInvoice : public TkvNamedObjectList<TEItem> {
public:
    std::string ClassName() const override { return "TCustomEInvoice"; }

    TECompany Supplier, Customer;
    TECurrency Currency, LocalCurrency;
    // Secrets handed to the signing library; never logged.
    std::string PrivateKey, PublicKey, Certificate;
    std::string Code, PIH, PONumber, InvoiceUUID;
    TEInvoiceType InvoiceType = itInvoice;
    TDateTime Date{};
    Integer ID = 0, Muniment = 0;
    std::string Number;
    std::vector<std::string> RefNumbers;
    Integer ICV = 0;
    // The document-level allowances, in the order the document states them.
    std::vector<TEAllowance> Allowances;
    // Computed by UpdateTotals, which also sets the Total of each line given net.
    // RPreTax, PreTax, Tax and Total are after the allowances; LineExtension is
    // the sum of the lines' RPreTax and AllowanceTotal that of the allowances'
    // Amount, so RPreTax = LineExtension - AllowanceTotal.
    CurrencyInv PreTax, RPreTax, Tax, Total, LineExtension, AllowanceTotal;
    // Taken off Total before payment.
    CurrencyInv Round;
    // What the issuer's books say the buyer owes for the document, when the
    // issuer gives it (SetDue): the amount payable is then that, to two
    // decimals, and where the rounded lines and allowances make another
    // total with tax the difference is the payable rounding amount.
    void SetDue(::Currency vDue) {
        FDue = vDue;
        FDueGiven = true;
    }
    bool DueGiven() const { return FDueGiven; }

    // A line given with tax, holding the absolute values of the four amounts.
    TEItem* Add(const std::string& Code, const std::string& Name, const std::string& UnitName, ::Currency Qnt,
                ::Currency Discount, ::Currency TaxRate, ::Currency Total);
    // A line given by its net amount (after the discount), holding the absolute
    // values; its Total is the net plus the rounded tax.
    TEItem* AddNet(const std::string& Code, const std::string& Name, const std::string& UnitName, ::Currency Qnt,
                   ::Currency Discount, ::Currency TaxRate, ::Currency Net);
    // A document-level allowance of vTotal (with tax, taken absolute) on the
    // lines of that tax category; nothing for a zero total.
    void AddAllowance(const std::string& vReason, const std::string& vTaxCode, const std::string& vTaxName,
                      const std::string& vTaxExemption, ::Currency vTaxRate, ::Currency vTotal);
    void AddRefNumber(const std::string& vNumber);
    std::string RefNumbersText() const;
    void UpdateTotals();
    TEInvoiceTaxSubTotals TaxSubTotals() const;
    ::Currency RTotal() const { return prmEInvoices::Round2(Tax) + RPreTax; }
    ::Currency PayAmount() const { return prmEInvoices::Round2((FDueGiven ? FDue : Total) - Round); }
    ::Currency TotalDiff() const { return PayAmount() - RTotal(); }
    std::string LocalRTax() const;
    bool Standard() const { return !Customer.GetTaxNumber().empty(); }
    std::string IRN() const;
    std::string RefIRN() const;

private:
    ::Currency FDue;
    bool FDueGiven = false;
};

// The base of a module's e-invoice driver. A driver class is registered in
// prmEInvoices::AgentRegistry() under its class name; a module finds it by
// the GUID it stored (CreateAgent).
class TEInvoiceAgent : public TprmObject {
public:
    explicit TEInvoiceAgent(std::string AUUID) : FUUID(std::move(AUUID)) {}
    std::string ClassName() const override { return "TEInvoiceAgent"; }

    const std::string& UUID() const { return FUUID; }
    void SetUUID(const std::string& Value) { FUUID = Value; }
    TManagedParams& Params() { return FParams; }
    const TManagedParams& Params() const { return FParams; }

    // The class's GUID (DoGetGuid).
    std::string Guid() const { return DoGetGuid(); }
    void Calibrate(const std::string& UID) { DoCalibrate(UID); }

protected:
    // The class name without its first letter.
    virtual std::string DoGetGuid() const;
    virtual void DoCalibrate(const std::string& /*UID*/) {}

private:
    std::string FUUID;
    TManagedParams FParams;
};

namespace prmEInvoices {
// Driver classes by class name; a driver's constructor takes the UUID.
using TEInvoiceAgentRegistry = TClassRegistry<TEInvoiceAgent, std::string>;
TEInvoiceAgentRegistry& AgentRegistry();
// The Guid of the registered class; EClassNotFound for a name not registered.
std::string AgentGuid(std::string_view ClassName);
// Calibrate of the registered class with UID.
void CalibrateAgent(std::string_view ClassName, const std::string& UID);
// A new driver of the registered class whose Guid is vGuid, with vUUID;
// nothing when no class has that GUID.
std::unique_ptr<TEInvoiceAgent> CreateAgent(const std::string& vGuid, const std::string& vUUID);
} // namespace prmEInvoices

// --- the document writer --------------------------------------------------------

class TEInvoiceWriter : public TObject {
public:
    explicit TEInvoiceWriter(TCustomEInvoice* EInvoice) : FEInvoice(EInvoice) {}
    std::string ClassName() const override { return "TEInvoiceWriter"; }

    TCustomEInvoice* EInvoice() const { return FEInvoice; }
    // Messages of the last generation, one per line (CR between them). A
    // document generated with errors must never be stored or sent.
    const std::string& Errors() const { return FErrors; }
    const std::string& Warnings() const { return FWarnings; }

    // Each generation starts with empty Errors and Warnings.
    void Generate(TStream& AStream);
    void Generate(const std::string& AFileName);
    std::string Generate();

    void WriteError(const std::string& Text);
    void WriteWarning(const std::string& Text);

protected:
    virtual void DoGenerate(TStream& AStream) = 0;

private:
    TCustomEInvoice* FEInvoice; // not owned
    std::string FErrors;
    std::string FWarnings;
};

class TXMLEInvoiceWriter : public TEInvoiceWriter {
public:
    using TEInvoiceWriter::TEInvoiceWriter;
    std::string ClassName() const override { return "TXMLEInvoiceWriter"; }

protected:
    void DoGenerate(TStream& AStream) override;
    virtual void DoGenerateXML(TkvXMLWriter& Writer) = 0;
};

class TEInvoiceSAWriter : public TXMLEInvoiceWriter {
public:
    using TXMLEInvoiceWriter::TXMLEInvoiceWriter;
    std::string ClassName() const override { return "TEInvoiceSAWriter"; }

    // The previous-invoice hash of the first invoice of a chain, the value the
    // authority publishes: Base64 of the lower-case hex text of the SHA-256
    // digest of "0" (not of the digest's raw bytes, which the portal refuses).
    static constexpr const char* FirstPIH =
        "NWZlY2ViNjZmZmM4NmYzOGQ5NTI3ODZjNmQ2OTZjNzljMmRiYzIzOWRkNGU5MWI0NjcyOWQ3M2EyN2ZiNTdlOQ==";

    const std::string& Hash() const { return FHash; }
    const std::string& Barcode() const { return FBarcode; }
    std::string InvoiceTypeCode() const;
    std::string InvoiceTypeName() const;
    std::string GetPIH() const;

    // The document before signing (with the placeholder signature block).
    std::string UnsignedXML();
    void DoSAGenerate(TkvXMLWriter& Writer);

    // The request to the signing library: UTF-8 JSON text.
    std::string ZatcaLibData(const std::string& vXML) const;
    std::string SignXML(const std::string& vXML) const;
    // Never null: a missing or non-JSON answer gives an error object
    // ("SignXML return nil").
    std::unique_ptr<TDON_Value> SignXMLJson(const std::string& vXML) const;
    std::string ValidateXML(const std::string& vXML) const;
    // Never null: an empty object for a missing or non-JSON answer.
    std::unique_ptr<TDON_Value> ValidateXMLJson(const std::string& vXML) const;

    static std::string InvoiceXSL();
    static std::string XSLTransform(const std::string&, const std::string&) { return ""; }

protected:
    void DoGenerateXML(TkvXMLWriter& Writer) override;

private:
    void WriteSignatureBlock(TkvXMLWriter& Writer);
    void WriteQualifyingProperties(TkvXMLWriter& Writer);
    void WriteParty(TkvXMLWriter& Writer, TECompany& Company, bool IsCustomer);
    void WriteTaxTotals(TkvXMLWriter& Writer);
    void WriteLine(TkvXMLWriter& Writer, const TEItem& Item);
    void WriteAmount(TkvXMLWriter& Writer, const std::string& Name, Currency Value);
    void WriteAmount(TkvXMLWriter& Writer, const std::string& Name, Currency Value, const std::string& CurrencyCode);

    std::string FHash;
    std::string FBarcode;
};

template <typename T> class TEInvoice : public TCustomEInvoice {
public:
    ~TEInvoice() override { FWriter.reset(); }
    T* Writer() {
        if (!FWriter) FWriter = std::make_unique<T>(this);
        return FWriter.get();
    }

private:
    std::unique_ptr<T> FWriter;
};

// --- the signing library ----------------------------------------------------------

// The library's one entry: command (3 signs, 2 validates), request bytes, an
// answer it allocates, and zatca_free to release that answer.
using TZatcaApiProc = int (*)(int32_t Command, const uint8_t* Data, uint32_t DataLength, uint8_t** Answer,
                              uint32_t* AnswerLength);
using TZatcaFreeProc = void (*)(uint8_t* Answer);

class TZatcaLib : public TkvLibrary {
public:
    // The library's name or path (see prmEInvoices::SetZatcaLibName).
    explicit TZatcaLib(std::string_view Name);
    std::string ClassName() const override { return "TZatcaLib"; }

    TZatcaApiProc zatca_api = nullptr;
    TZatcaFreeProc zatca_free = nullptr;

    // Loads (raising when the library is missing) and calls the entry; the
    // answer text, empty when the library answers nothing or lacks the entry.
    std::string Call(int32_t Command, std::string_view Request);

protected:
    void Link() override;
};

namespace prmEInvoices {
// The process-wide binding of the library the setting names, created on first
// use; a binding, once loaded, stays loaded until the process ends.
TZatcaLib& ZatcaLib();
// Where the library is: a name or path; empty (the default) means
// libzatca_api.so in the plug-in folder beside the program.
void SetZatcaLibName(const std::string& Name);
} // namespace prmEInvoices

// --- the tax authority's portal -------------------------------------------------------

class TkvHttpClient;
class TContext;

// 0 the developer portal (and any other value), 1 simulation, 2 core.
using TZatcaPortal = Integer;

// Fills the URL, the body and the header fields of an ExecuteEx request.
using TGatherProc = std::function<void(std::string& vURL, std::string& vData, TNetHeaders& vHeaders)>;

// Answer logging of the HTTP client; it logs nothing.
struct TkvHttpClientHelper {
    static void LogRespond(TkvHttpClient& /*Self*/) {}
};

// The exchanges of portal clients. Every failure comes back as the text of a
// JSON object {"Exception": message}, written with a JSON writer.
class TEInvoiceAPI : public TObject {
public:
    std::string ClassName() const override { return "TEInvoiceAPI"; }
    // One request: vProc sets the headers and sends it on the client. The body
    // of a 200 or 202 answer; of another answer the body, or an exception text
    // holding the status line when the body is empty; "No Response" when
    // nothing came.
    std::string Execute(const std::function<void(TkvHttpClient&)>& vProc) const;
    // One POST that vProc describes. On status 200 the request's header
    // fields (the values of "Authorization" and "OTP" left out), its body and
    // the answer's header fields are logged, and the result is the body; on
    // another status the body, or an exception text holding the status text
    // when it is empty, logged; a failure gives an exception text.
    std::string ExecuteEx(const TGatherProc& vProc) const;
    // The TLS context of the requests (not owned); none: the client's own,
    // which checks the portal's certificate against the system's trust store.
    void SetContext(TContext* Value) { FContext = Value; }

    static std::string ExceptionText(const std::string& Message);

private:
    TContext* FContext = nullptr;
};

class TZatcaAPI : public TEInvoiceAPI {
public:
    explicit TZatcaAPI(TZatcaPortal vPortal) : FZatcaPortal(vPortal) {}
    std::string ClassName() const override { return "TZatcaAPI"; }

    TZatcaPortal Portal() const { return FZatcaPortal; }
    std::string ZatcaAPI() const;

    // The parsed answers, or nothing when an answer is not JSON. vUser and
    // vPass (the certificate's token and secret) go only into the
    // Authorization header and are never logged.
    std::unique_ptr<TDON_Value> Compliance(const std::string& vCSR, const std::string& vOTP) const;
    std::unique_ptr<TDON_Value> Production(const std::string& vUser, const std::string& vPass,
                                           const std::string& vID) const;
    std::unique_ptr<TDON_Value> ProductionRenews(const std::string& vUser, const std::string& vPass,
                                                 const std::string& vCSR, const std::string& vOTP) const;
    std::unique_ptr<TDON_Value> Upload(const std::string& vUser, const std::string& vPass, const std::string& vUUID,
                                       const std::string& vHash, const std::string& vXML, bool vIsStandard,
                                       bool vCheck) const;

    static std::string Base64Str(std::string_view Text);
    // The lines not starting with "--", joined with nothing between them.
    static std::string CorrectText(std::string_view Text);

private:
    using THeaders = std::vector<std::pair<std::string, std::string>>;
    // Sends Body with Headers by Method to the path; on a 303 answer to
    // FallbackPath (when given) the same request goes there.
    std::string Send(const std::string& Method, const std::string& Path, const THeaders& Headers,
                     const std::string& Body, const std::string& FallbackPath = "") const;

    TZatcaPortal FZatcaPortal;
};

namespace prmEInvoices {
// The portal's gateway address (a setting; the authority's address by default).
void SetZatcaGateway(const std::string& Address);
std::string ZatcaGateway();
std::string PortalAPI(TZatcaPortal Portal);
std::string OPTMsg(TZatcaPortal Portal);
std::string TemplateName(TZatcaPortal Portal);
} // namespace prmEInvoices

// The compliance answer when the certificate was issued, else nothing (logged).
std::unique_ptr<TDON_Value> ZatcaApiCompliance(const std::string& CSR, const std::string& OTP, TZatcaPortal Portal,
                                               TContext* Context = nullptr);
std::unique_ptr<TDON_Value> ZatcaApiProduction(const std::string& User, const std::string& Password,
                                               const std::string& CSR, const std::string& ID, const std::string& OTP,
                                               TZatcaPortal Portal, TContext* Context = nullptr);
