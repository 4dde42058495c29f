/*
 * Writes an e-invoice as UBL XML, has a native library sign it and puts the signed text into the
 * caller's stream. Generate resets the messages, updates the totals and calls DoGenerate, which
 * leads through DoGenerateXML to UnsignedXML and then to the library call. The unsigned document
 * already holds a full signature block with placeholder values. The library answers in JSON, from
 * which the signed XML, hash and barcode are taken, while rejections and warnings go to the error
 * and warning texts. The library name and its bindings are shared by the process under one lock.
 */
#include "framework/protocols/prmEInvoices.h"

#include "base/commons/kvStreams.h"
#include "framework/objects/prmClasses.h"
#include "framework/params/pmpUtils.h"

#include "platform/os/osTrust.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlNetEncoding.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace {

using TNames = TkvCustomXMLWriter::TNames;

const std::string C14N11 = "http://www.w3.org/2006/12/xml-c14n11";
const std::string XPathFilter = "http://www.w3.org/TR/1999/REC-xpath-19991116";
const std::string SHA256 = "http://www.w3.org/2001/04/xmlenc#sha256";
const std::string EcdsaSha256 = "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256";

// Placeholders of the signature block; the signing library replaces them.
std::string DigestPlaceholder() {
    // 44 characters, the length of a Base64 encoded SHA-256 digest: 32 bytes make 43 characters
    // and one padding sign.
    return std::string(43, 'A') + "=";
}
std::string HexDigestPlaceholder() {
    // Here the digest's 64 hex digits are themselves encoded as text, which gives 88 characters
    // instead of 44. The two forms are not interchangeable.
    const std::string hex(64, '0');
    return rtl::Base64Encode(hex.data(), hex.size());
}

std::string DateText(TDateTime Date) {
    return rtl::FormatDateTime("yyyy-mm-dd", Date);
}

std::string TimeText(TDateTime Date) {
    // In this format language nn stands for minutes, as mm is taken by the month. The text carries
    // no time zone.
    return rtl::FormatDateTime("hh:nn:ss", Date);
}

// The error record of a JSON answer: "return" = "errors", the message in "errors".
std::unique_ptr<TDON_Value> ErrorObject(const std::string& Message) {
    // The record has no Validation state, so IsRejected counts it as a rejection without a special
    // case.
    auto object = std::make_unique<TDON_Object>(nullptr);
    object->Add("return", "errors");
    object->AddArray("errors")->Add(Message);
    return object;
}

std::unique_ptr<TDON_Value> ParseObject(const std::string& Text) {
    // Empty text is what TZatcaLib::Call returns when it has no answer, so it is settled before
    // the parser is involved.
    if (Text.empty()) return nullptr;
    try {
        std::unique_ptr<TDON_Value> value = kvDON::JsonParseValueString(Text, {});
        if (value && value->DONKind() == TDON_Value::dkObject) return value;
    } catch (const Exception&) {
        // not JSON: the caller's answer for nothing
    }
    return nullptr;
}

std::string StateOf(const TDON_Value* Answer) {
    // A missing state reads as an empty string, which IsRejected does not accept.
    const TDON_Value* state = TDON_Value::Values(TDON_Value::Values(Answer, "Validation"), "State");
    return state ? state->ToString() : "";
}

bool IsRejected(const TDON_Value* Answer) {
    // An explicit false in IsValid rejects the answer whatever its state. If IsValid is missing or
    // not a boolean, the state decides alone, and it has to be exactly "valid" or "warning":
    // IsValid true with state "error" is still rejected.
    const auto* valid = dynamic_cast<const TDON_Boolean*>(TDON_Value::Values(Answer, "IsValid"));
    if (valid && !valid->Value()) return true;
    const std::string state = StateOf(Answer);
    return state != "valid" && state != "warning";
}

std::string MemberText(const TDON_Value* Answer, std::string_view Name) {
    const TDON_Value* member = TDON_Value::Values(Answer, Name);
    return member ? member->ToString() : "";
}

// Empty: libzatca_api.so in the plug-in folder beside the program.
std::string ZatcaLibName;

// Guards ZatcaLibName and the bindings.
std::mutex& ZatcaLibLock() {
    // A local static is built on first use, and the language makes that safe between threads, so
    // the lock is ready even for calls made during program start.
    static std::mutex lock;
    return lock;
}

std::string ZatcaLibPath() {
    // Reads ZatcaLibName without locking, so the caller must hold ZatcaLibLock.
    return ZatcaLibName.empty() ? pmu::ExePath() + "plugins/libzatca_api.so" : ZatcaLibName;
}

} // namespace

// --- TEInvoiceWriter ----------------------------------------------------------------

void TEInvoiceWriter::Generate(TStream& AStream) {
    FErrors.clear();
    FWarnings.clear();
    // The stream may already hold data, so the starting size is kept and growth, not size, tells
    // whether something was written.
    const int64_t size = AStream.Size();
    // Has to come before DoGenerate, as the document is written from the invoice's total fields.
    FEInvoice->UpdateTotals();
    DoGenerate(AStream);
    // When a rejected answer brings no signed XML and the stream does not grow, the error text
    // holds both the answer and this message.
    if (AStream.Size() == size) WriteError("Empty Data");
}

void TEInvoiceWriter::Generate(const std::string& AFileName) {
    // The file is created before the document is built, so its existence says nothing about
    // success; the error text does.
    TFileStream file(AFileName, fmCreate);
    Generate(file);
}

std::string TEInvoiceWriter::Generate() {
    TStringStream output;
    Generate(output);
    return output.DataString();
}

void TEInvoiceWriter::WriteError(const std::string& Text) {
    // Messages are parted by a carriage return with none at the end: "A" and then "B" give "A\rB".
    // An empty text therefore means that nothing was reported.
    if (!FErrors.empty()) FErrors += '\r';
    FErrors += Text;
}

void TEInvoiceWriter::WriteWarning(const std::string& Text) {
    if (!FWarnings.empty()) FWarnings += '\r';
    FWarnings += Text;
}

void TXMLEInvoiceWriter::DoGenerate(TStream& AStream) {
    // The writer lives for this call alone, so it is finished before Generate compares the stream
    // size.
    TkvXMLWriter writer(std::make_unique<TkvWrapperStream>(&AStream));
    DoGenerateXML(writer);
}

// --- TEInvoiceSAWriter: the document ------------------------------------------------

std::string TEInvoiceSAWriter::InvoiceTypeCode() const {
    // Types other than debit and credit notes are written as an ordinary invoice, 388.
    switch (EInvoice()->InvoiceType) {
    case itDebitNote:
        return "383";
    case itCreditNote:
        return "381";
    default:
        return "388";
    }
}

std::string TEInvoiceSAWriter::InvoiceTypeName() const {
    // Goes into the name attribute of InvoiceTypeCode; the first two digits, 01 or 02, tell a
    // standard invoice from the other kind.
    return EInvoice()->Standard() ? "0100000" : "0200000";
}

std::string TEInvoiceSAWriter::GetPIH() const {
    // FirstPIH stands in for an invoice without a PIH of its own. Both the document and the
    // library request take the value from here, so the two agree.
    return EInvoice()->PIH.empty() ? FirstPIH : EInvoice()->PIH;
}

std::string TEInvoiceSAWriter::UnsignedXML() {
    // Does not update the totals itself; Generate does that beforehand, and another caller has to
    // see to it. The inner block ends the writer's life before the text is read, so nothing it may
    // still hold back is missed.
    TStringStream output;
    {
        TkvXMLWriter writer(std::make_unique<TkvWrapperStream>(&output));
        DoSAGenerate(writer);
    }
    return output.DataString();
}

void TEInvoiceSAWriter::DoGenerateXML(TkvXMLWriter& Writer) {
    const std::string unsignedXML = UnsignedXML();
    std::unique_ptr<TDON_Value> answer = SignXMLJson(unsignedXML);
    // The signed XML is written before the verdict is checked, so the stream can hold a document
    // even though an error is recorded.
    const std::string signedXML = MemberText(answer.get(), "SignedXML");
    // The text is finished XML, so it goes straight to the underlying stream; passing it through
    // the writer as text would escape its markup.
    if (!signedXML.empty()) Writer.Stream()->Stream()->WriteBuffer(signedXML.data(), static_cast<int64_t>(signedXML.size()));
    // FHash and FBarcode are set after this test. On a rejection they keep their earlier values,
    // so they belong to the document just when no error was reported.
    if (IsRejected(answer.get())) {
        WriteError(kvDON::JsonSaveString(answer.get(), {}));
        return;
    }
    FHash = MemberText(answer.get(), "Hash");
    FBarcode = MemberText(answer.get(), "QR");
    if (StateOf(answer.get()) == "warning") WriteWarning(kvDON::JsonSaveString(answer.get(), {}));
}

void TEInvoiceSAWriter::WriteAmount(TkvXMLWriter& Writer, const std::string& Name, Currency Value) {
    WriteAmount(Writer, Name, Value, EInvoice()->Currency.Code);
}

void TEInvoiceSAWriter::WriteAmount(TkvXMLWriter& Writer, const std::string& Name, Currency Value,
                                    const std::string& CurrencyCode) {
    // The currency code is just an attribute here; the value is not converted, so it must already
    // be in that currency.
    Writer.AddText("cbc", Name, prmEInvoices::AmountText(Value), {"currencyID"}, {CurrencyCode});
}

void TEInvoiceSAWriter::DoSAGenerate(TkvXMLWriter& Writer) {
    TCustomEInvoice& invoice = *EInvoice();
    Writer.SetSmart(true);
    Writer.SetMaxLine(1000);
    Writer.SetTabs("   ");
    Writer.Start();
    // The final false leaves the element open for the content below, where the empty elements of
    // the signature block pass true. The UBL schema fixes the order of the children, so the calls
    // that follow cannot be rearranged freely.
    Writer.OpenTag("", "Invoice", {"xmlns", "xmlns:cac", "xmlns:cbc", "xmlns:ext"},
                   {"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2",
                    "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2",
                    "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2",
                    "urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2"},
                   false);
    WriteSignatureBlock(Writer);
    Writer.AddText("cbc", "ProfileID", "reporting:1.0", {}, {});
    Writer.AddText("cbc", "ID", invoice.Number, {}, {});
    Writer.AddText("cbc", "UUID", invoice.InvoiceUUID, {}, {});
    Writer.AddText("cbc", "IssueDate", DateText(invoice.Date), {}, {});
    Writer.AddText("cbc", "IssueTime", TimeText(invoice.Date), {}, {});
    Writer.AddText("cbc", "InvoiceTypeCode", InvoiceTypeCode(), {"name"}, {InvoiceTypeName()});
    Writer.AddText("cbc", "DocumentCurrencyCode", invoice.Currency.Code, {}, {});
    // Names the currency of the first TaxTotal in WriteTaxTotals, which takes the same
    // LocalCurrency.
    Writer.AddText("cbc", "TaxCurrencyCode", invoice.LocalCurrency.Code, {}, {});
    // Has to agree with the number of InvoiceLine elements; the loop at the end runs over the same
    // Count.
    Writer.AddText("cbc", "LineCountNumeric", std::to_string(invoice.Count()), {}, {});
    if (!invoice.PONumber.empty())
        Writer.AddTag("cac", "OrderReference", [&] { Writer.AddText("cbc", "ID", invoice.PONumber, {}, {}); });
    // Debit and credit notes get one BillingReference per number in RefNumbers. For an ordinary
    // invoice the numbers are left out, even if there are some.
    if (invoice.InvoiceType != itInvoice)
        for (const std::string& number : invoice.RefNumbers)
            Writer.AddTag("cac", "BillingReference", [&] {
                Writer.AddTag("cac", "InvoiceDocumentReference",
                              [&] { Writer.AddText("cbc", "ID", number, {}, {}); });
            });
    Writer.AddTag("cac", "AdditionalDocumentReference", [&] {
        Writer.AddText("cbc", "ID", "ICV", {}, {});
        Writer.AddText("cbc", "UUID", std::to_string(invoice.ICV), {}, {});
    });
    // The two references share one shape. The QR content is a mere "x", and the signature's
    // transforms leave this reference out, so its text does not enter the document digest. They
    // find it by the ID "QR", which must stay in step with them.
    for (const auto& reference : {std::pair<std::string, std::string>{"PIH", GetPIH()}, {"QR", "x"}})
        Writer.AddTag("cac", "AdditionalDocumentReference", [&] {
            Writer.AddText("cbc", "ID", reference.first, {}, {});
            Writer.AddTag("cac", "Attachment", [&] {
                Writer.AddText("cbc", "EmbeddedDocumentBinaryObject", reference.second, {"mimeCode"}, {"text/plain"});
            });
        });
    Writer.AddTag("cac", "Signature", [&] {
        // The same text stands in ReferencedSignatureID in the signature block and ties the two
        // together; change both or neither.
        Writer.AddText("cbc", "ID", "urn:oasis:names:specification:ubl:signature:Invoice", {}, {});
        Writer.AddText("cbc", "SignatureMethod", "urn:oasis:names:specification:ubl:dsig:enveloped:xades", {}, {});
    });
    Writer.AddTag("cac", "AccountingSupplierParty",
                  [&] { Writer.AddTag("cac", "Party", [&] { WriteParty(Writer, invoice.Supplier, false); }); });
    Writer.AddTag("cac", "AccountingCustomerParty",
                  [&] { Writer.AddTag("cac", "Party", [&] { WriteParty(Writer, invoice.Customer, true); }); });
    Writer.AddTag("cac", "Delivery",
                  [&] { Writer.AddText("cbc", "ActualDeliveryDate", DateText(invoice.Date), {}, {}); });
    Writer.AddTag("cac", "PaymentMeans", [&] {
        Writer.AddText("cbc", "PaymentMeansCode", "1", {}, {});
        Writer.AddText("cbc", "InstructionNote", "Cash Payment", {}, {});
    });
    for (const TEAllowance& allowance : invoice.Allowances)
        Writer.AddTag("cac", "AllowanceCharge", [&] {
            // In UBL, "false" marks an allowance, which lowers the amount, as opposed to a charge.
            Writer.AddText("cbc", "ChargeIndicator", "false", {}, {});
            Writer.AddText("cbc", "AllowanceChargeReason", allowance.Reason, {}, {});
            WriteAmount(Writer, "Amount", allowance.Amount());
            Writer.AddTag("cac", "TaxCategory", [&] {
                Writer.AddText("cbc", "ID", allowance.TaxCode, {}, {});
                Writer.AddText("cbc", "Percent", prmEInvoices::AmountText(allowance.TaxRate), {}, {});
                Writer.AddTag("cac", "TaxScheme", [&] { Writer.AddText("cbc", "ID", allowance.TaxName, {}, {}); });
            });
        });
    WriteTaxTotals(Writer);
    Writer.AddTag("cac", "LegalMonetaryTotal", [&] {
        WriteAmount(Writer, "LineExtensionAmount", invoice.LineExtension);
        WriteAmount(Writer, "TaxExclusiveAmount", invoice.RPreTax);
        WriteAmount(Writer, "TaxInclusiveAmount", invoice.RTotal());
        if (!invoice.Allowances.empty()) WriteAmount(Writer, "AllowanceTotalAmount", invoice.AllowanceTotal);
        WriteAmount(Writer, "PayableRoundingAmount", invoice.TotalDiff());
        WriteAmount(Writer, "PayableAmount", invoice.PayAmount());
    });
    for (Int64 i = 0; i < invoice.Count(); ++i) WriteLine(Writer, *invoice.Items(i));
    Writer.Stop();
}

void TEInvoiceSAWriter::WriteTaxTotals(TkvXMLWriter& Writer) {
    TCustomEInvoice& invoice = *EInvoice();
    // Two TaxTotal elements are written even when both currencies are the same. The first holds
    // just the tax in the local currency; the second is in the invoice currency and carries the
    // breakdown, with one TaxSubtotal per group.
    Writer.AddTag("cac", "TaxTotal", [&] {
        Writer.AddText("cbc", "TaxAmount", invoice.LocalRTax(), {"currencyID"}, {invoice.LocalCurrency.Code});
    });
    Writer.AddTag("cac", "TaxTotal", [&] {
        WriteAmount(Writer, "TaxAmount", invoice.Tax);
        for (const TEInvoiceTaxSubTotal& group : invoice.TaxSubTotals())
            Writer.AddTag("cac", "TaxSubtotal", [&] {
                WriteAmount(Writer, "TaxableAmount", group.PreTax);
                WriteAmount(Writer, "TaxAmount", group.Tax);
                Writer.AddTag("cac", "TaxCategory", [&] {
                    Writer.AddText("cbc", "ID", group.TaxCode, {}, {});
                    Writer.AddText("cbc", "Percent", prmEInvoices::AmountText(group.TaxRate), {}, {});
                    Writer.AddText("cbc", "TaxExemptionReasonCode", group.TaxExemption, {}, {});
                    Writer.AddText("cbc", "TaxExemptionReason", group.TaxExemptionSA(), {}, {});
                    Writer.AddTag("cac", "TaxScheme", [&] { Writer.AddText("cbc", "ID", group.TaxName, {}, {}); });
                });
            });
    });
}

void TEInvoiceSAWriter::WriteLine(TkvXMLWriter& Writer, const TEItem& Item) {
    if (!Item.HasPrice()) WriteError("Line " + std::to_string(Item.Index) + " has a quantity of 0");
    Writer.AddTag("cac", "InvoiceLine", [&] {
        Writer.AddText("cbc", "ID", std::to_string(Item.Index), {}, {});
        Writer.AddText("cbc", "InvoicedQuantity", prmEInvoices::FormatedText(Item.Qnt), {}, {});
        WriteAmount(Writer, "LineExtensionAmount", Item.RPreTax());
        // The line discount gets its own AllowanceCharge, apart from the invoice-wide ones in
        // DoSAGenerate; a zero discount writes none.
        if (Item.Discount != Currency())
            Writer.AddTag("cac", "AllowanceCharge", [&] {
                Writer.AddText("cbc", "ChargeIndicator", "false", {}, {});
                Writer.AddText("cbc", "AllowanceChargeReason", "Discount", {}, {});
                WriteAmount(Writer, "Amount", Item.Discount);
            });
        Writer.AddTag("cac", "TaxTotal", [&] {
            WriteAmount(Writer, "TaxAmount", Item.RTax());
            // Despite its element name, this carries the line's RTotal, next to its tax above.
            WriteAmount(Writer, "RoundingAmount", Item.RTotal());
        });
        Writer.AddTag("cac", "Item", [&] {
            Writer.AddText("cbc", "Name", Item.MatName(), {}, {});
            Writer.AddTag("cac", "ClassifiedTaxCategory", [&] {
                Writer.AddText("cbc", "ID", Item.TaxCode, {}, {});
                Writer.AddText("cbc", "Percent", prmEInvoices::AmountText(Item.TaxRate), {}, {});
                Writer.AddTag("cac", "TaxScheme", [&] { Writer.AddText("cbc", "ID", Item.TaxName, {}, {}); });
            });
        });
        Writer.AddTag("cac", "Price",
                      [&] { Writer.AddText("cbc", "PriceAmount", Item.PriceText(), {"currencyID"}, {EInvoice()->Currency.Code}); });
    });
}

void TEInvoiceSAWriter::WriteParty(TkvXMLWriter& Writer, TECompany& Company, bool IsCustomer) {
    static const std::vector<std::string> SupplierSchemes{"CRN", "MOM", "MLS", "SAG", "OTH"};
    static const std::vector<std::string> CustomerSchemes{"CRN", "MOM", "MLS", "SAG", "GCC",
                                                          "NAT", "IQA", "PAS", "OTH"};
    std::string scheme, identification;
    // The first scheme with a value wins, so the order of the lists is a priority: a company with
    // both CRN and MOM is identified by CRN. GCC, NAT, IQA and PAS are looked up for customers but
    // not for suppliers.
    for (const std::string& name : IsCustomer ? CustomerSchemes : SupplierSchemes) {
        const std::string value = Company.GetData(name);
        if (value.empty()) continue;
        // A CRN value that starts with 7 is written under scheme "700": 7001 gives "700", while
        // 1010 gives "CRN". Calling front() is valid because empty values were skipped above.
        scheme = (name == "CRN" && value.front() == '7') ? "700" : name;
        identification = value;
        break;
    }
    // A customer without identification gets eight zeros under OTH. A supplier without one gets no
    // PartyIdentification element at all.
    if (identification.empty() && IsCustomer) {
        scheme = "OTH";
        identification = "00000000";
    }
    if (!identification.empty())
        Writer.AddTag("cac", "PartyIdentification",
                      [&] { Writer.AddText("cbc", "ID", identification, {"schemeID"}, {scheme}); });
    Writer.AddTag("cac", "PostalAddress", [&] {
        Writer.AddText("cbc", "StreetName", Company.GetStreet(), {}, {});
        Writer.AddText("cbc", "BuildingNumber", Company.GetBuilding(), {}, {});
        Writer.AddText("cbc", "PlotIdentification", Company.GetPlot(), {}, {});
        Writer.AddText("cbc", "CitySubdivisionName", Company.GetCitySubdivision(), {}, {});
        Writer.AddText("cbc", "CityName", Company.GetCity(), {}, {});
        Writer.AddText("cbc", "PostalZone", Company.GetPostal(), {}, {});
        Writer.AddText("cbc", "CountrySubentity", Company.GetCountrySubentity(), {}, {});
        Writer.AddTag("cac", "Country",
                      [&] { Writer.AddText("cbc", "IdentificationCode", Company.GetCountry("SA"), {}, {}); });
    });
    // The supplier's tax scheme is written even with an empty number; the customer's needs a
    // number.
    if (!IsCustomer || !Company.GetTaxNumber().empty())
        Writer.AddTag("cac", "PartyTaxScheme", [&] {
            Writer.AddText("cbc", "CompanyID", Company.GetTaxNumber(), {}, {});
            Writer.AddTag("cac", "TaxScheme", [&] { Writer.AddText("cbc", "ID", "VAT", {}, {}); });
        });
    Writer.AddTag("cac", "PartyLegalEntity",
                  [&] { Writer.AddText("cbc", "RegistrationName", Company.GetRegistrationName(), {}, {}); });
}

void TEInvoiceSAWriter::WriteSignatureBlock(TkvXMLWriter& Writer) {
    // Lays out an enveloped XAdES signature with two references, one to the document and one to
    // the signed properties. The Id and URI values link its parts, so they must stay in step with
    // WriteQualifyingProperties.
    auto digestMethod = [&] { Writer.OpenTag("ds", "DigestMethod", {"Algorithm"}, {SHA256}, true); };
    auto xpath = [&](const std::string& Expression) {
        Writer.AddTag("ds", "Transform", TNames{"Algorithm"}, TNames{XPathFilter},
                      [&] { Writer.AddText("ds", "XPath", Expression, {}, {}); });
    };
    Writer.AddTag("ext", "UBLExtensions", [&] {
        Writer.AddTag("ext", "UBLExtension", [&] {
            Writer.AddText("ext", "ExtensionURI", "urn:oasis:names:specification:ubl:dsig:enveloped:xades", {}, {});
            Writer.AddTag("ext", "ExtensionContent", [&] {
                Writer.AddTag(
                    "sig", "UBLDocumentSignatures", TNames{"xmlns:sig", "xmlns:sac", "xmlns:sbc"},
                    TNames{"urn:oasis:names:specification:ubl:schema:xsd:CommonSignatureComponents-2",
                     "urn:oasis:names:specification:ubl:schema:xsd:SignatureAggregateComponents-2",
                     "urn:oasis:names:specification:ubl:schema:xsd:SignatureBasicComponents-2"},
                    [&] {
                        Writer.AddTag("sac", "SignatureInformation", [&] {
                            Writer.AddText("cbc", "ID", "urn:oasis:names:specification:ubl:signature:1", {}, {});
                            Writer.AddText("sbc", "ReferencedSignatureID",
                                           "urn:oasis:names:specification:ubl:signature:Invoice", {}, {});
                            Writer.AddTag("ds", "Signature", TNames{"xmlns:ds", "Id"},
                                          TNames{"http://www.w3.org/2000/09/xmldsig#", "signature"}, [&] {
                                Writer.AddTag("ds", "SignedInfo", [&] {
                                    Writer.OpenTag("ds", "CanonicalizationMethod", {"Algorithm"}, {C14N11}, true);
                                    Writer.OpenTag("ds", "SignatureMethod", {"Algorithm"}, {EcdsaSha256}, true);
                                    // In XML signatures an empty URI refers to the whole document
                                    // that holds the signature, which is why the transforms must
                                    // cut parts out.
                                    Writer.AddTag("ds", "Reference", TNames{"Id", "URI"}, TNames{"invoiceSignedData", ""}, [&] {
                                        Writer.AddTag("ds", "Transforms", [&] {
                                            // The three filters remove what signing itself fills
                                            // in or adds: the extensions with this block, the
                                            // cac:Signature element and the QR reference.
                                            // Otherwise the digest would cover its own value.
                                            // InvoiceXSL drops the same three parts, so a change
                                            // here belongs there too.
                                            xpath("not(//ancestor-or-self::ext:UBLExtensions)");
                                            xpath("not(//ancestor-or-self::cac:Signature)");
                                            xpath("not(//ancestor-or-self::cac:AdditionalDocumentReference[cbc:ID='QR'])");
                                            // Canonicalization comes last, so that the digest is
                                            // taken over the bytes of what the filters have left.
                                            Writer.OpenTag("ds", "Transform", {"Algorithm"}, {C14N11}, true);
                                        });
                                        digestMethod();
                                        Writer.AddText("ds", "DigestValue", DigestPlaceholder(), {}, {});
                                    });
                                    // Points to the SignedProperties element by its Id,
                                    // "xadesSignedProperties". Its digest uses the Base64-of-hex
                                    // form, unlike the document digest above.
                                    Writer.AddTag("ds", "Reference", TNames{"Type", "URI"},
                                                  TNames{"http://www.w3.org/2000/09/xmldsig#SignatureProperties",
                                                   "#xadesSignedProperties"},
                                                  [&] {
                                                      digestMethod();
                                                      Writer.AddText("ds", "DigestValue", HexDigestPlaceholder(), {},
                                                                     {});
                                                  });
                                });
                                Writer.AddText("ds", "SignatureValue", " ", {}, {});
                                Writer.AddTag("ds", "KeyInfo", [&] {
                                    Writer.AddTag("ds", "X509Data", [&] {
                                        Writer.AddText("ds", "X509Certificate", std::string(556, 'A'), {}, {});
                                    });
                                });
                                Writer.AddTag("ds", "Object", [&] { WriteQualifyingProperties(Writer); });
                            });
                        });
                    });
            });
        });
    });
}

void TEInvoiceSAWriter::WriteQualifyingProperties(TkvXMLWriter& Writer) {
    // Target repeats the Id of the ds:Signature element. The values inside are fixed texts, so the
    // unsigned XML depends on the invoice and not on the clock or a certificate.
    Writer.AddTag("xades", "QualifyingProperties", TNames{"xmlns:xades", "Target"},
                  TNames{"http://uri.etsi.org/01903/v1.3.2#", "signature"}, [&] {
        Writer.AddTag("xades", "SignedProperties", TNames{"Id"}, TNames{"xadesSignedProperties"}, [&] {
            Writer.AddTag("xades", "SignedSignatureProperties", [&] {
                Writer.AddText("xades", "SigningTime", "2021-02-25T12:57:51Z", {}, {});
                Writer.AddTag("xades", "SigningCertificate", [&] {
                    Writer.AddTag("xades", "Cert", [&] {
                        Writer.AddTag("xades", "CertDigest", [&] {
                            Writer.OpenTag("ds", "DigestMethod", {"Algorithm"}, {SHA256}, true);
                            Writer.AddText("ds", "DigestValue", HexDigestPlaceholder(), {}, {});
                        });
                        Writer.AddTag("xades", "IssuerSerial", [&] {
                            Writer.AddText("ds", "X509IssuerName", "CN=Test-SubCA-1, DC=test, DC=example, DC=local",
                                           {}, {});
                            // Builds a number of 46 digits: a one, 44 zeros and a one.
                            Writer.AddText("ds", "X509SerialNumber", "1" + std::string(44, '0') + "1", {}, {});
                        });
                    });
                });
            });
        });
    });
}

std::string TEInvoiceSAWriter::InvoiceXSL() {
    // The first template copies nodes and attributes unchanged. The three empty templates have
    // more specific patterns, so they take precedence in XSLT and drop the extensions, the QR
    // reference and the signature. The output has no XML declaration and no added indentation, so
    // the remaining text is not altered by layout.
    return "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
           "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
           "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\" "
           "xmlns:ext=\"urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2\" "
           "exclude-result-prefixes=\"xs\" version=\"2.0\">"
           "<xsl:output omit-xml-declaration=\"yes\" encoding=\"utf-8\" indent=\"no\"/>"
           "<xsl:template match=\"node() | @*\">"
           "<xsl:copy>"
           "<xsl:apply-templates select=\"node() | @*\"/>"
           "</xsl:copy>"
           "</xsl:template>"
           "<xsl:template match=\"//*[local-name()='Invoice']//*[local-name()='UBLExtensions']\"></xsl:template>"
           "<xsl:template match=\"//*[local-name()='AdditionalDocumentReference'][cbc:ID[normalize-space(text()) = "
           "'QR']]\"></xsl:template>"
           "<xsl:template match=\"//*[local-name()='Invoice']//*[local-name()='Signature']\"></xsl:template>"
           "</xsl:stylesheet>";
}

// --- the signing library ------------------------------------------------------------

TZatcaLib::TZatcaLib(std::string_view Name) : TkvLibrary(Name) {}

void TZatcaLib::Link() {
    // Cleared before the lookup, so that no address from an earlier binding survives; Call tests
    // both pointers before using them.
    zatca_api = nullptr;
    zatca_free = nullptr;
    GetAddress(zatca_api, "zatca_api");
    GetAddress(zatca_free, "zatca_free");
}

std::string TZatcaLib::Call(int32_t Command, std::string_view Request) {
    // The library signs with the firm's key: load it only from a file and
    // folder nobody else could have written, as plug-ins are.
    if (!IsLoaded() && !LibraryName().empty() && LibraryName().front() == '/') {
        // With an error code, exists reports trouble as false instead of throwing, and a missing
        // file is then left to Load.
        std::error_code error;
        if (std::filesystem::exists(LibraryName(), error))
            if (const std::string refused = osTrust::LibraryRefusal(LibraryName()); !refused.empty())
                throw EprmException("Cannot load the signing library " + LibraryName() + ": " + refused);
    }
    Load();
    // A missing entry point and a missing answer both give an empty string, which SignXMLJson
    // turns into an error record.
    if (!zatca_api) return "";
    uint8_t* answer = nullptr;
    uint32_t length = 0;
    zatca_api(Command, reinterpret_cast<const uint8_t*>(Request.data()), static_cast<uint32_t>(Request.size()),
              &answer, &length);
    if (!answer) return "";
    // Copied by length and before the release below, since the buffer is gone after that; zero
    // bytes inside the answer do not cut it short.
    std::string text(reinterpret_cast<const char*>(answer), length);
    // The library's own allocation goes back to it; a library without the
    // release entry keeps it.
    if (zatca_free) zatca_free(answer);
    return text;
}

namespace prmEInvoices {

void SetZatcaLibName(const std::string& Name) {
    std::lock_guard guard(ZatcaLibLock());
    ZatcaLibName = Name;
}

TZatcaLib& ZatcaLib() {
    // One binding per name the setting has held: a changed setting takes
    // effect, and a library once loaded stays loaded with its binding.
    static std::map<std::string, std::unique_ptr<TZatcaLib>> bindings;
    std::lock_guard guard(ZatcaLibLock());
    // The index operator adds an empty entry for a new path, and the next line fills it. Entries
    // are not erased, so the returned reference stays valid after the lock is released and after
    // the setting changes.
    std::unique_ptr<TZatcaLib>& binding = bindings[ZatcaLibPath()];
    if (!binding) binding = std::make_unique<TZatcaLib>(ZatcaLibPath());
    return *binding;
}

} // namespace prmEInvoices

std::string TEInvoiceSAWriter::ZatcaLibData(const std::string& vXML) const {
    TDON_Object request(nullptr);
    // Empty values are left out of the request instead of being sent as empty members.
    auto add = [&](const std::string& Name, const std::string& Value) {
        if (!Value.empty()) request.Add(Name, Value);
    };
    const TCustomEInvoice& invoice = *EInvoice();
    add("XML", vXML);
    add("PublicKey", invoice.PublicKey);
    // The request text now holds the private key, so it must stay out of the logs; SignXML logs
    // just the time taken.
    add("PrivateKey", invoice.PrivateKey);
    if (!invoice.Certificate.empty()) {
        // The invoice holds its certificate Base64 encoded, and the library is given the decoded
        // content.
        const TBytes certificate = rtl::Base64Decode(invoice.Certificate);
        add("Certificate", std::string(certificate.begin(), certificate.end()));
    }
    add("PIH", GetPIH());
    return kvDON::JsonSaveString(&request, {sroCompact});
}

std::string TEInvoiceSAWriter::SignXML(const std::string& vXML) const {
    prmClasses::LogBeginTick();
    try {
        // Command 3 asks for signing; ValidateXML sends the same request data with command 2.
        std::string answer = prmEInvoices::ZatcaLib().Call(3, ZatcaLibData(vXML));
        prmClasses::LogEndTick("Sign XML");
        return answer;
    } catch (...) {
        // Closes the timing on the failure path too, so that LogBeginTick keeps its partner, and
        // then passes the exception on unchanged.
        prmClasses::LogEndTick("Sign XML");
        throw;
    }
}

std::unique_ptr<TDON_Value> TEInvoiceSAWriter::SignXMLJson(const std::string& vXML) const {
    std::unique_ptr<TDON_Value> answer = ParseObject(SignXML(vXML));
    // Does not return null: an empty answer, or one that is not a JSON object, becomes an error
    // record, which DoGenerateXML then reports as a rejection.
    return answer ? std::move(answer) : ErrorObject("SignXML return nil");
}

std::string TEInvoiceSAWriter::ValidateXML(const std::string& vXML) const {
    return prmEInvoices::ZatcaLib().Call(2, ZatcaLibData(vXML));
}

std::unique_ptr<TDON_Value> TEInvoiceSAWriter::ValidateXMLJson(const std::string& vXML) const {
    std::unique_ptr<TDON_Value> answer = ParseObject(ValidateXML(vXML));
    // An unusable answer gives an empty object here, with no error message in it, so the caller
    // must read missing members as "not validated".
    return answer ? std::move(answer) : std::make_unique<TDON_Object>(nullptr);
}
