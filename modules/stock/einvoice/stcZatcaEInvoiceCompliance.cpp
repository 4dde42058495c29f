// The compliance (onboarding) test invoices of the tax authority's driver:
// six fixed invoices and notes, signed with the compliance certificate and
// sent to the authority's compliance check, in order, stopping at the first
// one refused. Nothing is kept in the database; the "Test_" files stay in
// the work folder.

#include "modules/stock/einvoice/stcZatcaEInvoice.h"

#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvDON.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlStrings.h"

#include <string>

namespace {

struct TZeiTestInvoice {
    Integer Index;
    TEInvoiceType Type;
    Integer RefIndex;
    bool Simplified;
};

constexpr TZeiTestInvoice cZeiTestInvoices[] = {
    {1, itInvoice, 0, true},  {2, itDebitNote, 1, true},  {3, itCreditNote, 1, true},
    {4, itInvoice, 0, false}, {5, itDebitNote, 4, false}, {6, itCreditNote, 4, false},
};

constexpr const char* cZeiTestBuyerTaxNumber = "399999999800003";

std::string ZeiTestNumber(Integer vIndex) {
    return "Inv0000" + std::to_string(vIndex);
}

std::string ZeiRandomHex(size_t vDigits) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string bytes(vDigits, '\0');
    rtl::FillRandom(bytes.data(), bytes.size());
    std::string text;
    for (const char c : bytes)
        text += digits[static_cast<unsigned char>(c) & 0x0F];
    return text;
}

} // namespace

std::unique_ptr<TZatcaInvoice> TZatcaEInvoice::DoGenerateTestEInvoice(const TDON_Object& vCredentials, Integer vIndex,
                                                                      Integer vRefIndex, TEInvoiceType vType,
                                                                      bool vSimplified, const std::string& vPIH) {
    // Each test invoice starts the chain afresh (the writer's first hash):
    // the previous one's hash is not carried.
    (void)vPIH;
    using stcZatcaEInvoice::JsonText;
    auto invoice = std::make_unique<TZatcaInvoice>();
    invoice->Certificate = JsonText(&vCredentials, "Certificate");
    invoice->PublicKey = JsonText(&vCredentials, "PublicKey");
    invoice->PrivateKey = JsonText(&vCredentials, "PrivateKey");
    invoice->ICV = vIndex;
    invoice->ID = vIndex;
    invoice->Muniment = vIndex;
    invoice->Date = rtl::IncHour(rtl::Now(), 1);
    invoice->Code = ZeiRandomHex(10);
    invoice->InvoiceUUID = [] {
        const std::string text = rtl::GUIDToString(rtl::CreateGUID());
        return rtl::LowerCase(text.substr(1, text.size() - 2));
    }();
    invoice->InvoiceType = vType;
    invoice->Number = ZeiTestNumber(vIndex);
    if (vRefIndex != 0) invoice->AddRefNumber(ZeiTestNumber(vRefIndex));
    invoice->Currency = invoice->LocalCurrency = TECurrency{"Riyal", "SAR", 1};

    const auto param = [&](const char* vKey) {
        const PDataString value = Params().Find(vKey);
        return value.AsString();
    };
    TECompany& supplier = invoice->Supplier;
    supplier.GetData("CRN") = "1234567890";
    for (const char* key : {"TaxNumber", "CompanyName", "Street", "BuildingNumber", "PlotIdentification",
                            "CitySubdivision", "City", "PostalZone", "CountrySubentity"})
        supplier.GetData(key) = param(key);
    supplier.GetData("RegistrationName") = param("CompanyName");

    TECompany& customer = invoice->Customer;
    customer.GetData("NAT") = "00112233445566";
    customer.GetData("Element") = "1001";
    customer.GetData("TaxNumber") = vSimplified ? "" : cZeiTestBuyerTaxNumber;
    customer.GetData("RegistrationName") = "Fatoora Samples LTD";
    customer.GetData("Street") = "Salah Al-Din";
    customer.GetData("BuildingNumber") = "1111";
    customer.GetData("PlotIdentification") = "2222";
    customer.GetData("CitySubdivision") = "Al-Murooj";
    customer.GetData("City") = "Riyadh";
    customer.GetData("PostalZone") = "12222";
    customer.GetData("CountrySubentity") = "SA";

    TEItem* line = invoice->Add("01", "tomato", "box", Currency(1), Currency(), Currency(15),
                                Currency(vType == itInvoice ? 400 : 5));
    line->TaxCode = "S";
    line->TaxName = "VAT";
    return invoice;
}

void TZatcaEInvoice::DoComplianceInvoices(bool& aDone) {
    TstcEInvoiceAgent::DoComplianceInvoices(aDone);
    Session().WithZatcaCompliance(UUID(), [&](const TDON_Object& Compliance) {
        // The test invoices take their certificate from "Certificate".
        std::unique_ptr<TDON_Value> copy =
            kvDON::JsonParseValueString(kvDON::JsonSaveString(&Compliance, {sroCompact}), {});
        auto* credentials = dynamic_cast<TDON_Object*>(copy.get());
        if (credentials == nullptr) return;
        credentials->SetPair("Certificate", stcZatcaEInvoice::JsonText(credentials, "binarySecurityToken"));
        std::string pih;
        for (const TZeiTestInvoice& test : cZeiTestInvoices) {
            bool sent = false;
            std::unique_ptr<TZatcaInvoice> invoice = DoGenerateTestEInvoice(
                *credentials, test.Index, test.RefIndex, test.Type, test.Simplified, pih);
            TEInvoiceSAWriter* writer = invoice->Writer();
            const std::string xml = writer->Generate();
            if (!writer->Errors().empty()) {
                (void)prmClasses::LogErr(writer->Errors());
                return;
            }
            const std::string file = "Test_" + stcEInvoice::SafeFileName(invoice->Number) + ".xml";
            stcEInvoice::WriteWorkFile(EinvWorkPath(), file, xml);
            const std::unique_ptr<TDON_Object> request =
                stcZatcaEInvoice::MakeRequest(*credentials, *invoice, writer->Hash(), xml);
            Reporting(*request, true, [&](const TDON_Value& Reply) {
                if (stcZatcaEInvoice::Accepted(Reply)) {
                    prmClasses::LogWriteln("Generate [%s]", {file});
                    sent = true;
                } else {
                    (void)prmClasses::LogErr(kvDON::JsonSaveString(&Reply, {sroCompact}));
                }
            });
            if (!sent) return;
            pih = writer->Hash();
        }
        prmClasses::LogWriteln(std::string("Done"));
        aDone = true;
    });
}
