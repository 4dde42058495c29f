/*
 * Tests an e-invoice from its line amounts to its signed document. Lines go in through Add or
 * AddNet, UpdateTotals sums them, and the writer turns the invoice into XML, which is read back
 * with xmllint by XPath. Generate also passes that XML to a signing library loaded at run time; a
 * test library chooses its answer by a marker found in the XML. The library name is one setting
 * for the whole program, so each test that signs sets it first. The last tests look up agents in a
 * registry. Tests that need xmllint, openssl or the published samples are skipped where these are
 * absent.
 */
#include "framework/protocols/prmEInvoices.h"
#include "framework/params/pmpUtils.h"
#include "framework/protocols/tests/kvXMLTesting.h"
#include "framework/protocols/tests/prmEInvoicesTesting.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

using namespace einvoicetest;

TEST(prmEInvoices, LineArithmeticIsExact) {
    struct TCase {
        bool Net; // the amount is the net one (AddNet), else the one with tax (Add)
        const char *Qnt, *Rate, *Amount, *Discount;
        const char *RPreTax, *Tax, *RTax, *RTotal, *Price;
    } cases[] = {
        {false, "4", "15", "115", "0", "100", "15", "15", "115", "25.00000000"},
        {false, "1", "15", "100", "0", "86.96", "13.044", "13.04", "100", "86.95652174"},
        // 11.517200550 / 1.15 = 10.014957: cut to four places first it would round to 10.02.
        // The amount with tax is kept to the halala: 11.52, of which 1.51 is tax.
        {false, "1", "15", "11.5172", "0", "10.01", "1.5015", "1.51", "11.52", "10.01495652"},
        {false, "2", "15", "115", "5", "100", "15", "15", "115", "52.50000000"},
        {false, "3", "0", "10", "0", "10", "0", "0", "10", "3.33333333"},
        // Given with tax, a line keeps its amount: 1000 - 869.57 = 130.43 of tax, not 869.57 x 15 % = 130.44.
        {false, "1", "15", "1000", "0", "869.57", "130.4355", "130.43", "1000", "869.56521739"},
        // Given net, its tax is the net's share rounded.
        {true, "1", "15", "869.57", "0", "869.57", "130.4355", "130.44", "1000.01", "869.57000000"},
        {true, "33", "15", "99", "0", "99", "14.85", "14.85", "113.85", "3.00000000"},
        {true, "2", "15", "95", "5", "95", "14.25", "14.25", "109.25", "50.00000000"},
        {true, "1", "15", "0.0333", "0", "0.03", "0.0045", "0.00", "0.03", "0.03330000"},
        {true, "3", "0", "10", "0", "10", "0", "0", "10", "3.33333333"},
    };
    // Traced for 100 with tax at 15 %: 100 / 1.15 = 86.9565, so the rounded net is 86.96. The
    // exact tax is 86.96 x 15 % = 13.044, and the rounded tax is what remains of the amount, 100 -
    // 86.96 = 13.04.
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Net ? "net " : "with tax ") + c.Amount + " at " + c.Rate);
        TInvoice invoice;
        const TEItem* line = c.Net ? AddNetLine(invoice, c.Qnt, c.Rate, c.Amount, c.Discount)
                                   : AddLine(invoice, c.Qnt, c.Rate, c.Amount, c.Discount);
        EXPECT_EQ(line->RPreTax(), Money(c.RPreTax));
        // Tax is worked out from the rounded net and keeps four places. The totals sum this value,
        // so it must not be rounded line by line.
        EXPECT_EQ(line->Tax(), Money(c.Tax));
        EXPECT_EQ(line->RTax(), Money(c.RTax));
        EXPECT_EQ(line->RTotal(), Money(c.RTotal));
        // The price comes from the unrounded net with the discount added back, divided by the
        // quantity: (100 + 5) / 2 = 52.5 for the line of 115 with discount 5. It has eight
        // decimals.
        EXPECT_EQ(line->PriceText(), c.Price);
    }
}

TEST(prmEInvoices, TwoDecimalRoundingTiesToEvenExactly) {
    struct TCase {
        const char *Value, *Rounded;
    } cases[] = {
        {"1.0150", "1.02"}, // a double holds 1.01499999..., and would give 1.01
        {"1.0250", "1.02"},
        {"1.0251", "1.03"},
        {"-1.0150", "-1.02"},
        {"0.005", "0.00"},
        {"13.044", "13.04"},
    };
    // A tie goes to the even hundredth: 1.0150 rises to 1.02, while 1.0250 falls to 1.02. At
    // 1.0251 the value is past the tie and rises to 1.03. The sign does not change the choice.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(prmEInvoices::AmountText(Money(c.Value)), c.Rounded);
    }
}

TEST(prmEInvoices, TotalsRoundTheTaxOnceAndPayableTakesTheDifference) {
    TInvoice invoice;
    // Each line has a net of 86.96 and an exact tax of 13.044, so the sums are 260.88 and 39.132.
    for (int i = 0; i < 3; ++i) AddLine(invoice, "1", "15", "100");
    invoice.UpdateTotals();
    EXPECT_EQ(invoice.Tax, Money("39.132"));
    EXPECT_EQ(prmEInvoices::Round2(invoice.Tax), Money("39.13")); // not 3 × 13.04 = 39.12
    EXPECT_EQ(invoice.RPreTax, Money("260.88"));
    // The rounded sums are added here: 260.88 + 39.13 = 300.01.
    EXPECT_EQ(invoice.RTotal(), Money("300.01"));
    // Payable is what the lines were given as, 3 x 100. The 0.01 that rounding put on top comes
    // back as a negative difference, so that the total with tax plus the difference equals the
    // payable amount.
    EXPECT_EQ(invoice.PayAmount(), Money("300"));
    EXPECT_EQ(invoice.TotalDiff(), Money("-0.01"));
    EXPECT_EQ(invoice.Items(2)->Index, 2);
}

TEST(prmEInvoices, AddStoresAbsoluteValuesAndSubtotalsGroupInFirstOrder) {
    TInvoice invoice;
    // Quantity, amount and discount all lose their sign when the line is added.
    const TEItem* line = AddLine(invoice, "-2", "15", "-115", "-1");
    EXPECT_EQ(line->Qnt, Money("2"));
    EXPECT_EQ(line->Total, Money("115"));
    EXPECT_EQ(line->Discount, Money("1"));
    AddLine(invoice, "1", "15", "100");
    TEItem* zero = AddLine(invoice, "1", "0", "50");
    // The line is changed through the returned pointer after it was added. TaxSubTotals reads the
    // lines when it is called, with no UpdateTotals before it, so the change counts.
    zero->TaxCode = "Z";
    zero->TaxExemption = "VATEX-SA-32";
    const TEInvoiceTaxSubTotals groups = invoice.TaxSubTotals();
    ASSERT_EQ(groups.size(), 2u);
    // The two 15 % lines share a group: 100 + 86.96 = 186.96 net, and 15 + 13.044 = 28.044 tax.
    EXPECT_EQ(groups[0].PreTax, Money("186.96"));
    EXPECT_EQ(groups[0].Tax, Money("28.044"));
    EXPECT_EQ(groups[1].TaxCode, "Z");
    EXPECT_EQ(groups[1].TaxExemptionSA(), "Export of goods");
    EXPECT_EQ(groups[0].TaxExemptionSA(), "");
    // A code the exemption table does not know gives "undefined", whereas a group without an
    // exemption, such as the standard-rated one, gives an empty text.
    TEInvoiceTaxSubTotal unknown = groups[1];
    unknown.TaxCode = "E";
    unknown.TaxExemption = "vatex-sa-99";
    EXPECT_EQ(unknown.TaxExemptionSA(), "undefined");
}

TEST(prmEInvoices, HeaderValues) {
    TInvoice invoice;
    EXPECT_EQ(invoice.RefNumbersText(), "");
    invoice.AddRefNumber("A1");
    // An empty reference number is dropped, so no empty entry shows up between A1 and A2.
    invoice.AddRefNumber("");
    invoice.AddRefNumber("A2");
    EXPECT_EQ(invoice.RefNumbersText(), "{A1,A2}");
    // A tax number of spaces counts as none, and without one the invoice is not a standard one.
    invoice.Customer.GetData("TaxNumber") = "   ";
    EXPECT_FALSE(invoice.Standard());
    invoice.Date = rtl::EncodeDate(2024, 3, 1);
    invoice.Muniment = 7;
    invoice.ID = 15;
    // The parts are the year of the date, Muniment and ID. RefIRN has no reference to name here,
    // so its last two parts are 0.
    EXPECT_EQ(invoice.IRN(), "2024-7-15");
    EXPECT_EQ(invoice.RefIRN(), "2024-0-0");
    AddLine(invoice, "1", "15", "76.6667");
    invoice.UpdateTotals();
    invoice.Currency.Code = invoice.LocalCurrency.Code = "SAR";
    EXPECT_EQ(invoice.LocalRTax(), prmEInvoices::AmountText(invoice.Tax));
    TInvoice foreign;
    AddLine(foreign, "1", "0", "10");
    // Tax is set by hand because the line has rate 0 and would give none. LocalRTax then converts
    // it by the currency's rate: 10 x 3.75 = 37.50.
    foreign.Tax = Money("10");
    foreign.Currency = {"Dollar", "USD", 3.75};
    foreign.LocalCurrency = {"Riyal", "SAR", 1};
    EXPECT_EQ(foreign.LocalRTax(), "37.50");
}

TEST(prmEInvoices, AddressDefaults) {
    TEAddress address;
    // Address parts that were not given are filled with fixed texts, so these getters do not
    // return an empty value.
    EXPECT_EQ(address.GetCity(), "None");
    EXPECT_EQ(address.GetBuilding(), "0000");
    EXPECT_EQ(address.GetPostal(), "00000");
    TECompany company;
    company.GetData("AccName") = " Acme ";
    // With no RegistrationName set, the account name takes its place, trimmed of its spaces.
    EXPECT_EQ(company.GetRegistrationName(), "Acme");
    // The argument is the country to use when the company has none of its own.
    EXPECT_EQ(company.GetCountry("SA"), "SA");
}

// --- the document ------------------------------------------------------------------

namespace {

// The text of an XPath expression over the document, the UBL prefixes bound.
std::string XPath(const std::string& Document, const std::string& Expression) {
    // xmllint binds no prefixes; local-name() tests keep the expressions plain.
    const kvxmltest::TLintResult result = kvxmltest::Lint(Document, {"--xpath", Expression});
    // A failed run is recorded without stopping, since a function that returns a value cannot use
    // ASSERT; the caller then gets xmllint's output as the text.
    EXPECT_EQ(result.Status, 0) << Expression << "\n" << result.Output;
    std::string text = result.Output;
    // xmllint ends its output with a line feed. Just one is removed, so any other trailing break
    // remains part of the value.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string Path(std::initializer_list<const char*> Names) {
    std::string path;
    for (const char* name : Names) path += std::string("/*[local-name()='") + name + "']";
    return path;
}

} // namespace

TEST(prmEInvoices, DocumentKinds) {
    KV_REQUIRE_XMLLINT();
    struct TCase {
        TEInvoiceType Type;
        const char* CustomerTax;
        const char *Code, *Name;
        int BillingReferences;
    } cases[] = {
        {itInvoice, "311111111111113", "388", "0100000", 0},
        {itInvoice, "", "388", "0200000", 0},
        {itDebitNote, "311111111111113", "383", "0100000", 2},
        {itCreditNote, "", "381", "0200000", 2},
    };
    // The type sets the code, and the customer's tax number sets the name: 0100000 with one,
    // 0200000 without.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code + std::string(" ") + c.Name);
        TInvoice invoice;
        FillInvoice(invoice);
        invoice.InvoiceType = c.Type;
        invoice.Customer.GetData("TaxNumber") = c.CustomerTax;
        // Both numbers are added to every kind of document, so the expected 0 for plain invoices
        // shows that the writer leaves them out there, and the 2 for notes that it writes one
        // element for each.
        invoice.AddRefNumber("R1");
        invoice.AddRefNumber("R2");
        invoice.UpdateTotals();
        const std::string xml = invoice.Writer()->UnsignedXML();
        ASSERT_EQ(kvxmltest::Lint(xml).Status, 0) << xml;
        const std::string root = Path({"Invoice"});
        EXPECT_EQ(XPath(xml, "string(" + root + "/*[local-name()='InvoiceTypeCode'])"), c.Code);
        EXPECT_EQ(XPath(xml, "string(" + root + "/*[local-name()='InvoiceTypeCode']/@name)"), c.Name);
        EXPECT_EQ(XPath(xml, "count(" + root + "/*[local-name()='BillingReference'])"),
                  std::to_string(c.BillingReferences));
        // A customer without a tax number gets no PartyTaxScheme at all, not an empty one.
        EXPECT_EQ(XPath(xml, "count(" + root + "/*[local-name()='AccountingCustomerParty']//*[local-name()='PartyTaxScheme'])"),
                  *c.CustomerTax ? "1" : "0");
    }
}

TEST(prmEInvoices, DocumentOrderNamespacesAndValues) {
    KV_REQUIRE_XMLLINT();
    TInvoice invoice;
    FillInvoice(invoice);
    invoice.UpdateTotals();
    const std::string xml = invoice.Writer()->UnsignedXML();
    ASSERT_EQ(kvxmltest::Lint(xml).Status, 0) << xml;
    const std::string root = Path({"Invoice"});
    std::string order;
    // The children are read one at a time by position, which costs an xmllint run for each of
    // them.
    const int children = std::stoi(XPath(xml, "count(" + root + "/*)"));
    for (int i = 1; i <= children; ++i) {
        const std::string name = XPath(xml, "name(" + root + "/*[" + std::to_string(i) + "])");
        // A run of equal names is kept as one, by comparing with the word after the last space.
        // The three invoice lines therefore appear once, but a name that came back later, out of
        // its place, would show up again.
        if (order.empty() || order.substr(order.rfind(' ') + 1) != name) order += " " + name;
    }
    // UBL defines the children as a sequence, so a moved element makes the document invalid even
    // when its values are right.
    EXPECT_EQ(order, " ext:UBLExtensions cbc:ProfileID cbc:ID cbc:UUID cbc:IssueDate cbc:IssueTime "
                     "cbc:InvoiceTypeCode cbc:DocumentCurrencyCode cbc:TaxCurrencyCode cbc:LineCountNumeric "
                     "cac:AdditionalDocumentReference cac:Signature cac:AccountingSupplierParty "
                     "cac:AccountingCustomerParty cac:Delivery cac:PaymentMeans cac:TaxTotal cac:LegalMonetaryTotal "
                     "cac:InvoiceLine");
    EXPECT_EQ(XPath(xml, "namespace-uri(/*)"), "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2");
    EXPECT_EQ(XPath(xml, "namespace-uri(//*[local-name()='UBLDocumentSignatures'])"),
              "urn:oasis:names:specification:ubl:schema:xsd:CommonSignatureComponents-2");
    EXPECT_EQ(XPath(xml, "namespace-uri(//*[local-name()='QualifyingProperties'])"),
              "http://uri.etsi.org/01903/v1.3.2#");
    EXPECT_EQ(XPath(xml, "string(" + root + "/*[local-name()='ProfileID'])"), "reporting:1.0");
    EXPECT_EQ(XPath(xml, "string(" + root + "/*[local-name()='IssueDate'])"), "2024-05-06");
    EXPECT_EQ(XPath(xml, "string(" + root + "/*[local-name()='IssueTime'])"), "13:04:05");
    EXPECT_EQ(XPath(xml, "string(//*[local-name()='AccountingSupplierParty']//*[local-name()='PartyIdentification']/*/@schemeID)"),
              "700");
    // FillInvoice sets both a CRN and a MOM for the supplier, yet only one identification may be
    // written.
    EXPECT_EQ(XPath(xml, "count(//*[local-name()='AccountingSupplierParty']//*[local-name()='PartyIdentification'])"), "1");
    // No customer data was set, and the party still needs an identification, so zeros are written
    // under the scheme OTH.
    EXPECT_EQ(XPath(xml, "string(//*[local-name()='AccountingCustomerParty']//*[local-name()='PartyIdentification']/*)"),
              "00000000");
    EXPECT_EQ(XPath(xml, "string(//*[local-name()='AccountingCustomerParty']//*[local-name()='PartyIdentification']/*/@schemeID)"),
              "OTH");
    // XPath returns the text unescaped, so this shows that the ampersand was escaped in the XML
    // and survives the way back. The supplier's name is the first one in document order.
    EXPECT_EQ(XPath(xml, "string(//*[local-name()='RegistrationName'])"), "Seller & Co");
    EXPECT_EQ(XPath(xml, "string(//*[local-name()='IdentificationCode'])"), "SA");
    // The parentheses matter: (//x)[1] is the first match in the whole document, while //x[1]
    // would be the first under each parent.
    EXPECT_EQ(XPath(xml, "string((//*[local-name()='InvoicedQuantity'])[1])"), "2.0000");
    EXPECT_EQ(XPath(xml, "string((//*[local-name()='PriceAmount'])[1])"), "50.00000000");
    // XPath counts positions from 1 but the line IDs count from 0, so the second line has ID 1.
    EXPECT_EQ(XPath(xml, "string((//*[local-name()='InvoiceLine']/*[local-name()='ID'])[2])"), "1");
    // The net sum is 100 + 86.96 + 86.96 = 273.92 and the tax 41.088 rounds to 41.09, together
    // 315.01. The payable amount is 315.00, hence -0.01.
    EXPECT_EQ(XPath(xml, "string(//*[local-name()='PayableRoundingAmount'])"), "-0.01");
    EXPECT_EQ(XPath(xml, "string(//*[local-name()='TaxInclusiveAmount'])"), "315.01");
    EXPECT_EQ(XPath(xml, "string(//*[local-name()='PayableAmount']/@currencyID)"), "SAR");
    // No PIH was set on the invoice, so the writer puts in the fixed value for the first document
    // of a chain.
    EXPECT_EQ(XPath(xml, "string(//*[local-name()='AdditionalDocumentReference'][*[local-name()='ID']='PIH']//*[local-name()='EmbeddedDocumentBinaryObject'])"),
              TEInvoiceSAWriter::FirstPIH);
    EXPECT_EQ(XPath(xml, "count(//*[local-name()='OrderReference'])"), "0");
}

TEST(prmEInvoices, ADocumentAllowanceLowersTheTaxableAmountAndTheTaxOfItsCategory) {
    TInvoice invoice;
    AddLine(invoice, "2", "15", "230");
    AddLine(invoice, "1", "15", "57.5");
    TEItem* zero = AddLine(invoice, "1", "0", "40");
    zero->TaxCode = "Z";
    // 28.75 with tax off the 15 % lines, 4 off the zero-rated one; nothing for 0.
    invoice.AddAllowance("discount", "S", "VAT", "", Money("15"), Money("-28.75"));
    invoice.AddAllowance("discount", "Z", "VAT", "", Money("0"), Money("4"));
    invoice.AddAllowance("discount", "S", "VAT", "", Money("15"), Money("0"));
    // The third allowance has amount 0 and is not stored, so the document will carry two.
    ASSERT_EQ(invoice.Allowances.size(), 2u);
    // The sign is dropped and the tax taken out: 28.75 / 1.15 = 25, which leaves 3.75 of tax.
    EXPECT_EQ(invoice.Allowances[0].Amount(), Money("25"));
    EXPECT_EQ(invoice.Allowances[0].Tax(), Money("3.75"));
    invoice.UpdateTotals();
    // The lines give 200 + 50 + 40 = 290 net. LineExtension stays at the sum before allowances,
    // and RPreTax is what is left after them, 290 - 29 = 261.
    EXPECT_EQ(invoice.LineExtension, Money("290"));
    EXPECT_EQ(invoice.AllowanceTotal, Money("29"));
    EXPECT_EQ(invoice.RPreTax, Money("261"));
    // Only the 15 % lines bear tax, and the allowance lowers their base first: (250 - 25) x 15 % =
    // 33.75.
    EXPECT_EQ(invoice.Tax, Money("33.75"));
    EXPECT_EQ(invoice.Total, Money("294.75"));
    EXPECT_EQ(invoice.PayAmount(), Money("294.75"));
    EXPECT_EQ(invoice.TotalDiff(), Money("0"));
    const TEInvoiceTaxSubTotals groups = invoice.TaxSubTotals();
    ASSERT_EQ(groups.size(), 2u);
    // Each allowance is taken off the group of its own category: 250 - 25 = 225 here, and 40 - 4 =
    // 36 for the zero-rated one.
    EXPECT_EQ(groups[0].PreTax, Money("225"));
    EXPECT_EQ(groups[0].Tax, Money("33.75"));
    EXPECT_EQ(groups[1].PreTax, Money("36"));

    // The check for xmllint comes this late so that the arithmetic above is tested even on a
    // machine without it.
    KV_REQUIRE_XMLLINT();
    const std::string xml = invoice.Writer()->UnsignedXML();
    ASSERT_EQ(kvxmltest::Lint(xml).Status, 0) << xml;
    const std::string root = Path({"Invoice"});
    EXPECT_EQ(XPath(xml, "count(" + root + "/*[local-name()='AllowanceCharge'])"), "2");
    // On the preceding-sibling axis, [1] is the nearest element before. This check and the next
    // one pin the allowances between PaymentMeans and TaxTotal.
    EXPECT_EQ(XPath(xml, "name(" + root + "/*[local-name()='AllowanceCharge'][1]/preceding-sibling::*[1])"),
              "cac:PaymentMeans");
    EXPECT_EQ(XPath(xml, "name(" + root + "/*[local-name()='AllowanceCharge'][2]/following-sibling::*[1])"),
              "cac:TaxTotal");
    const std::string first = root + "/*[local-name()='AllowanceCharge'][1]";
    EXPECT_EQ(XPath(xml, "string(" + first + "/*[local-name()='ChargeIndicator'])"), "false");
    // The document states the allowance without tax, 25.00, not the 28.75 it was given as.
    EXPECT_EQ(XPath(xml, "string(" + first + "/*[local-name()='Amount'])"), "25.00");
    EXPECT_EQ(XPath(xml, "string(" + first + "/*[local-name()='TaxCategory']/*[local-name()='ID'])"), "S");
    EXPECT_EQ(XPath(xml, "string(" + first + "/*[local-name()='TaxCategory']/*[local-name()='Percent'])"), "15.00");
    const std::string money = "//*[local-name()='LegalMonetaryTotal']/*[local-name()='";
    EXPECT_EQ(XPath(xml, "string(" + money + "LineExtensionAmount'])"), "290.00");
    EXPECT_EQ(XPath(xml, "string(" + money + "TaxExclusiveAmount'])"), "261.00");
    EXPECT_EQ(XPath(xml, "string(" + money + "TaxInclusiveAmount'])"), "294.75");
    EXPECT_EQ(XPath(xml, "string(" + money + "AllowanceTotalAmount'])"), "29.00");
    EXPECT_EQ(XPath(xml, "string(" + money + "PayableAmount'])"), "294.75");
    EXPECT_EQ(XPath(xml, "name(" + money + "AllowanceTotalAmount']/preceding-sibling::*[1])"),
              "cbc:TaxInclusiveAmount");
    EXPECT_EQ(XPath(xml, "string((//*[local-name()='TaxSubtotal']/*[local-name()='TaxableAmount'])[1])"), "225.00");
    EXPECT_EQ(XPath(xml, "string((//*[local-name()='TaxSubtotal']/*[local-name()='TaxAmount'])[1])"), "33.75");
}

// Base64 of the hex text of the digest, as openssl writes it; not of its raw bytes.
TEST(prmEInvoices, FirstPIHIsTheHexDigestOfZeroInBase64) {
    if (!kvtest::HaveTool("openssl")) GTEST_SKIP() << "openssl is not installed";
    int status = -1;
    // The digest is cut to its 64 hex characters, because openssl prints a file name after it, and
    // the line feed is removed so that it does not become part of the Base64.
    const std::string digest = kvtest::RunTool(
        {"sh", "-c", "printf 0 | openssl dgst -sha256 -r | cut -c1-64 | tr -d '\\n' | base64 -w0"}, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(digest, TEInvoiceSAWriter::FirstPIH);
    // Encoding the 32 raw bytes gives another, shorter text, so the two forms cannot be mistaken
    // for each other.
    EXPECT_NE(digest, kvtest::RunTool({"sh", "-c", "printf 0 | openssl dgst -sha256 -binary | base64 -w0"}, status));
}

TEST(prmEInvoices, FirstPIHIsTheAuthoritysValue) {
    KV_REQUIRE_SAMPLES(folder);
    std::string published = ReadFile(folder + "/pih.txt");
    // The published file may end in a line break, which is not part of the value.
    while (!published.empty() && (published.back() == '\n' || published.back() == '\r'))
        published.pop_back();
    EXPECT_EQ(published, TEInvoiceSAWriter::FirstPIH);
}

// The authority's samples, rebuilt from their inputs: each line's quantity,
// rate, category and the amount it was given (net: a unit price times the
// quantity; with tax: the amount paid). Every line amount, tax total,
// subtotal and monetary total comes out as the sample states it, to the
// halala (the unit price rounded to it; an absent rounding amount is 0).
namespace {

// One line as input: Net chooses between AddNet and Add for Amount, as the sample itself was
// priced. The other amounts are left to the code under test.
struct TSampleLine {
    bool Net;
    const char *Qnt, *Rate, *Code, *Exemption, *Amount;
};

// Subtotals is the number of tax categories the sample uses, and so the number of TaxSubtotal
// elements to compare.
struct TSample {
    const char* File;
    std::vector<TSampleLine> Lines;
    int Subtotals;
};

// XPath of an element under the root, by local names.
std::string Under(const std::string& Parent, std::initializer_list<const char*> Names) {
    std::string path = Parent;
    for (const char* name : Names)
        path += std::string("/*[local-name()='") + name + "']";
    return path;
}

// The amounts to compare, and whether each is a unit price.
std::vector<std::pair<std::string, bool>> AmountPaths(size_t Lines, int Subtotals) {
    const std::string root = "/*[local-name()='Invoice']";
    std::vector<std::pair<std::string, bool>> paths;
    for (size_t i = 1; i <= Lines; ++i) {
        const std::string line = root + "/*[local-name()='InvoiceLine'][" + std::to_string(i) + "]";
        paths.push_back({Under(line, {"LineExtensionAmount"}), false});
        paths.push_back({Under(line, {"TaxTotal", "TaxAmount"}), false});
        paths.push_back({Under(line, {"TaxTotal", "RoundingAmount"}), false});
        paths.push_back({Under(line, {"Price", "PriceAmount"}), true});
    }
    // The document has two TaxTotal elements under the root, and both amounts are compared.
    for (int i = 1; i <= 2; ++i)
        paths.push_back(
            {root + "/*[local-name()='TaxTotal'][" + std::to_string(i) + "]/*[local-name()='TaxAmount']", false});
    for (int i = 1; i <= Subtotals; ++i) {
        // TaxTotal has no index here, so the path finds the subtotals in whichever of the two
        // elements holds them.
        const std::string subtotal =
            Under(root, {"TaxTotal"}) + "/*[local-name()='TaxSubtotal'][" + std::to_string(i) + "]";
        paths.push_back({Under(subtotal, {"TaxableAmount"}), false});
        paths.push_back({Under(subtotal, {"TaxAmount"}), false});
    }
    for (const char* total :
         {"LineExtensionAmount", "TaxExclusiveAmount", "TaxInclusiveAmount", "PayableRoundingAmount", "PayableAmount"})
        paths.push_back({Under(root, {"LegalMonetaryTotal", total}), false});
    return paths;
}

// The texts at the paths, from one xmllint run.
std::vector<std::string> TextsAt(const std::string& Document, const std::vector<std::pair<std::string, bool>>& Paths) {
    // The leading empty text lets each path, the first included, be added in the same way with a
    // comma in front.
    std::string expression = "concat(''";
    for (const auto& path : Paths)
        expression += ", string(" + path.first + "), '|'";
    std::string joined = XPath(Document, expression + ")");
    std::vector<std::string> texts;
    // Each value is closed by a bar, the last one too. A missing element gives an empty text
    // between two bars, so the positions still match the paths; this relies on amounts holding no
    // bar.
    for (size_t at = joined.find('|'); at != std::string::npos; at = joined.find('|')) {
        texts.push_back(joined.substr(0, at));
        joined.erase(0, at + 1);
    }
    return texts;
}

// An element that is absent counts as 0. Unit prices are compared at two decimals, so our
// 21.73913043 for 25 / 1.15 equals a stated 21.74.
Currency AmountOf(const std::string& Text, bool Price) {
    const Currency value = Money(Text.empty() ? "0" : Text.c_str());
    return Price ? prmEInvoices::Round2(value) : value;
}

} // namespace

TEST(prmEInvoices, TheAuthoritysSamplesAmountsRebuildFromTheirInputs) {
    KV_REQUIRE_XMLLINT();
    KV_REQUIRE_SAMPLES(folder);
    const TSample samples[] = {
        {"Simplified_Invoice.xml", {{true, "33", "15", "S", "", "99.00"}, {true, "3", "15", "S", "", "102.00"}}, 1},
        {"Simplified_Credit_Note.xml", {{true, "2", "15", "S", "", "4.00"}}, 1},
        {"Simplified_Debit_Note.xml", {{true, "12", "15", "S", "", "24.00"}}, 1},
        {"Simplified Tax Invoice with Zero Rated Item.xml",
         {{false, "1", "0", "Z", "VATEX-SA-35", "50.00"}, {false, "1", "15", "S", "", "25.00"}},
         2},
        {"Standard_Invoice.xml", {{true, "2", "15", "S", "", "4.00"}}, 1},
        {"Standard_Credit_Note.xml", {{true, "2", "15", "S", "", "4.00"}}, 1},
        {"Standard_Debit_Note.xml", {{true, "12", "15", "S", "", "24.00"}}, 1},
        {"Standard Invoice with Payable Rounding Adjustment.xml", {{false, "1", "15", "S", "", "1000.00"}}, 1},
    };
    // A sample added to the shared list without its inputs here stops the build instead of going
    // untested.
    static_assert(std::size(samples) == std::size(einvoicetest::Samples));
    for (const TSample& sample : samples) {
        SCOPED_TRACE(sample.File);
        TInvoice invoice;
        FillInvoice(invoice);
        // FillInvoice is wanted for its header data only; its three lines have to go, or they
        // would be summed with the sample's.
        invoice.Clear();
        for (const TSampleLine& input : sample.Lines) {
            TEItem* line = input.Net ? AddNetLine(invoice, input.Qnt, input.Rate, input.Amount)
                                     : AddLine(invoice, input.Qnt, input.Rate, input.Amount);
            // AddLine and AddNetLine make every line standard-rated, so the sample's category and
            // exemption are set afterwards, before the totals are taken.
            line->TaxCode = input.Code;
            line->TaxExemption = input.Exemption;
        }
        invoice.UpdateTotals();
        const auto paths = AmountPaths(sample.Lines.size(), sample.Subtotals);
        const std::vector<std::string> theirs = TextsAt(ReadFile(folder + "/" + sample.File), paths);
        const std::vector<std::string> ours = TextsAt(invoice.Writer()->UnsignedXML(), paths);
        // The loop below indexes both lists by path, and a failed xmllint run would leave them too
        // short.
        ASSERT_EQ(theirs.size(), paths.size());
        ASSERT_EQ(ours.size(), paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i].first);
            // Our document has to state every amount, zeros included, while the sample may leave
            // one out and is then read as 0.
            EXPECT_FALSE(ours[i].empty());
            EXPECT_EQ(AmountOf(ours[i], paths[i].second), AmountOf(theirs[i], paths[i].second))
                << "ours " << ours[i] << ", the sample's " << theirs[i];
        }
    }
}

TEST(prmEInvoices, EmptyInvoiceWritesZeros) {
    KV_REQUIRE_XMLLINT();
    TInvoice invoice;
    // With no lines there is nothing to group, so lines and subtotals are absent, yet the monetary
    // total must still be written with zeros.
    invoice.UpdateTotals();
    const std::string xml = invoice.Writer()->UnsignedXML();
    EXPECT_EQ(XPath(xml, "string(//*[local-name()='LineCountNumeric'])"), "0");
    EXPECT_EQ(XPath(xml, "count(//*[local-name()='InvoiceLine'] | //*[local-name()='TaxSubtotal'])"), "0");
    EXPECT_EQ(XPath(xml, "string(//*[local-name()='PayableAmount'])"), "0.00");
}

// --- the signing library ---------------------------------------------------------

TEST(prmEInvoices, SigningRequestKeepsOrderAndLeavesOutEmptyMembers) {
    TInvoice invoice;
    invoice.PublicKey = "PUB";
    invoice.Certificate = "TUlJQg=="; // Base64 of the certificate's own Base64 body "MIIB"
    // PrivateKey is empty and left out of the request. The certificate is decoded once, so that
    // its inner Base64 "MIIB" is what gets sent.
    const std::string request = invoice.Writer()->ZatcaLibData("<a>\"</a>");
    EXPECT_EQ(request, R"({"XML":"<a>\"</a>","PublicKey":"PUB","Certificate":"MIIB","PIH":")" +
                           std::string(TEInvoiceSAWriter::FirstPIH) + "\"}");
    invoice.PrivateKey = "KEY";
    invoice.PIH = "prev";
    // Once set, the private key takes its place directly after the public one.
    EXPECT_NE(invoice.Writer()->ZatcaLibData("x").find(R"("PublicKey":"PUB","PrivateKey":"KEY")"), std::string::npos);
}

TEST(prmEInvoices, AMissingSigningLibraryRaisesAndWritesNothing) {
    // The name stays set when this test ends, so a later test that signs has to set its own.
    prmEInvoices::SetZatcaLibName("/nonexistent/libzatca_api_missing.so");
    TInvoice invoice;
    TStringStream output;
    // A library that cannot be loaded is an exception, not an entry in Errors, and the stream is
    // still empty afterwards.
    EXPECT_THROW(invoice.Writer()->Generate(output), EInOutError);
    EXPECT_EQ(output.DataString(), "");
}

// --- the binding, over stand-in libraries -------------------------------------------

namespace {

// The test libraries are found relative to the program, so the working directory does not matter.
std::string TestLibrary(const std::string& Name) {
    return pmu::ExePath() + "../lib/testplugins/" + Name;
}

// An invoice whose request carries Marker, which picks the stand-in's answer.
void UseFake(TCustomEInvoice& Invoice, const std::string& Marker) {
    prmEInvoices::SetZatcaLibName(TestLibrary("libzatca_fake.so"));
    // The number is written into the XML, and that is how the marker reaches the library. A test
    // can change Number later to get another answer from the same library.
    Invoice.Number = Marker;
}

} // namespace

TEST(prmEInvoices, ASigningLibraryOthersCouldWriteIsNotLoaded) {
    kvtest::TempDir dir;
    const std::string copy = dir.File("libzatca_open.so");
    // The copy has the same content as the library the other tests load, so only the added write
    // permission can be the cause of the refusal.
    std::filesystem::copy_file(TestLibrary("libzatca_fake.so"), copy);
    std::filesystem::permissions(copy, std::filesystem::perms::others_write, std::filesystem::perm_options::add);
    prmEInvoices::SetZatcaLibName(copy);
    TInvoice invoice;
    TStringStream output;
    // The exception is caught by hand because its message is compared too, which has to name the
    // file and the reason.
    try {
        invoice.Writer()->Generate(output);
        FAIL() << "loaded";
    } catch (const EprmException& E) {
        EXPECT_EQ(E.Message(), "Cannot load the signing library " + copy + ": writable by other users");
    }
    EXPECT_EQ(output.DataString(), "");
    // The name is emptied again because the copy vanishes with its temporary folder.
    prmEInvoices::SetZatcaLibName("");
}

TEST(prmEInvoices, GenerateJudgesTheLibrarysAnswer) {
    struct TCase {
        const char* Marker;
        const char *Output, *Hash, *QR;
        bool HasErrors, HasWarnings;
        const char* Error;
    } cases[] = {
        {"FAKE-valid", "<Invoice>signed</Invoice>", "H1", "Q1", false, false, ""},
        {"FAKE-warning", "<Invoice>warned</Invoice>", "H2", "Q2", false, true, ""},
        // A rejected document is still written, but its Errors forbid storing or sending it.
        {"FAKE-rejected", "<Invoice>rejected</Invoice>", "", "", true, false, "E1"},
        {"FAKE-null", "", "", "", true, false, "SignXML return nil"},
        {"FAKE-text", "", "", "", true, false, "SignXML return nil"},
        {"FAKE-nothing", "", "", "", true, false, "Empty Data"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Marker);
        TInvoice invoice;
        UseFake(invoice, c.Marker);
        const std::string output = invoice.Writer()->Generate();
        EXPECT_EQ(output, c.Output);
        // Writer() gives the same writer on each call, so the hash, QR text, errors and warnings
        // of the last Generate can be read from it afterwards.
        EXPECT_EQ(invoice.Writer()->Hash(), c.Hash);
        EXPECT_EQ(invoice.Writer()->Barcode(), c.QR);
        EXPECT_EQ(!invoice.Writer()->Errors().empty(), c.HasErrors) << invoice.Writer()->Errors();
        EXPECT_EQ(!invoice.Writer()->Warnings().empty(), c.HasWarnings);
        // An empty Error is found in any text, so for the cases without errors it is the HasErrors
        // check that counts.
        EXPECT_NE(invoice.Writer()->Errors().find(c.Error), std::string::npos) << invoice.Writer()->Errors();
        // Whenever nothing was written, "Empty Data" must be among the errors, also next to
        // another message such as "SignXML return nil".
        if (!*c.Output) {
            EXPECT_NE(invoice.Writer()->Errors().find("Empty Data"), std::string::npos);
        }
    }
}

TEST(prmEInvoices, EachGenerateStartsWithoutErrors) {
    TInvoice invoice;
    UseFake(invoice, "FAKE-rejected");
    invoice.Writer()->Generate();
    // The two ASSERT_NE lines make sure there was an error and a warning to clear; otherwise the
    // empty texts at the end would prove nothing.
    ASSERT_NE(invoice.Writer()->Errors(), "");
    invoice.Number = "FAKE-warning";
    invoice.Writer()->Generate();
    ASSERT_NE(invoice.Writer()->Warnings(), "");
    invoice.Number = "FAKE-valid";
    EXPECT_EQ(invoice.Writer()->Generate(), "<Invoice>signed</Invoice>");
    EXPECT_EQ(invoice.Writer()->Errors(), "");
    EXPECT_EQ(invoice.Writer()->Warnings(), "");
}

TEST(prmEInvoices, ALineOfNoQuantityHasPriceZeroAndIsAnError) {
    KV_REQUIRE_XMLLINT();
    TInvoice invoice;
    UseFake(invoice, "FAKE-valid");
    AddLine(invoice, "1", "15", "115");
    AddLine(invoice, "0", "15", "115");
    // The library answers this document as valid, so the error expected next can come only from
    // the invoice's own check of its lines.
    invoice.Writer()->Generate();
    // Lines are named by their ID in the document, which counts from 0.
    EXPECT_EQ(invoice.Writer()->Errors(), "Line 1 has a quantity of 0");
    const std::string xml = invoice.Writer()->UnsignedXML();
    // A price is the net divided by the quantity. For a quantity of 0 it is written as zero
    // instead of dividing, and the line before it keeps its 100.
    EXPECT_EQ(XPath(xml, "string(//*[local-name()='InvoiceLine'][2]//*[local-name()='PriceAmount'])"), "0.00000000");
    EXPECT_EQ(XPath(xml, "string(//*[local-name()='InvoiceLine'][1]//*[local-name()='PriceAmount'])"), "100.00000000");
}

TEST(prmEInvoices, NonJsonAnswersGiveTheNilRecordOrAnEmptyObject) {
    for (const char* marker : {"FAKE-null", "FAKE-text", "FAKE-nothing"}) {
        SCOPED_TRACE(marker);
        TInvoice invoice;
        UseFake(invoice, marker);
        // The XML is handed over directly here, so the marker goes into it and not through the
        // invoice number.
        const std::string xml = std::string("<Invoice>") + marker + "</Invoice>";
        // Signing turns an answer that is no JSON object into an error record, so a caller can
        // read "return" in any case. Validation gives an empty object for the same answers.
        EXPECT_EQ(kvDON::JsonSaveString(invoice.Writer()->SignXMLJson(xml).get(), {sroCompact}),
                  R"({"return":"errors","errors":["SignXML return nil"]})");
        EXPECT_EQ(kvDON::JsonSaveString(invoice.Writer()->ValidateXMLJson(xml).get(), {sroCompact}), "{}");
    }
}

TEST(prmEInvoices, TheRequestCrossesTheBoundaryWhole) {
    TInvoice invoice;
    UseFake(invoice, "");
    invoice.PublicKey = "PUB";
    const std::string xml = "<Invoice>FAKE-echo \xd8\xb4</Invoice>";
    // For this marker the library returns the request it received, so equality shows that the
    // quotes and the two-byte letter arrive unchanged and that nothing is cut off.
    EXPECT_EQ(invoice.Writer()->SignXML(xml), invoice.Writer()->ZatcaLibData(xml));
    // No private key was set, so the member itself is absent, not merely empty.
    EXPECT_EQ(invoice.Writer()->SignXML(xml).find("PrivateKey"), std::string::npos);
    EXPECT_EQ(invoice.Writer()->ValidateXML(xml), invoice.Writer()->ZatcaLibData(xml));
}

TEST(prmEInvoices, SigningTwiceLoadsOnceAndCountsTwoUsers) {
    TInvoice invoice;
    UseFake(invoice, "FAKE-valid");
    TZatcaLib& library = prmEInvoices::ZatcaLib();
    EXPECT_EQ(library.LibraryName(), TestLibrary("libzatca_fake.so"));
    // The library object is shared by the whole program and may already have users, so the count
    // is compared with its value at this point and not with 0.
    const Integer users = library.RefCount();
    invoice.Writer()->Generate();
    const uint64_t handle = library.Handle();
    invoice.Writer()->Generate();
    EXPECT_EQ(library.Handle(), handle);
    // Each Generate adds one user and keeps it, while the equal handle shows that the library was
    // not loaded again.
    EXPECT_EQ(library.RefCount(), users + 2);
}

TEST(prmEInvoices, ALibraryWithoutTheEntryIsNotCalled) {
    TZatcaLib library(TestLibrary("libzatca_noentry.so"));
    // The file loads but lacks the function, so the pointer stays null. Call must test it and
    // return an empty text, since calling through it would crash.
    EXPECT_EQ(library.Call(3, "{}"), "");
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_EQ(library.zatca_api, nullptr);
    prmEInvoices::SetZatcaLibName(TestLibrary("libzatca_noentry.so"));
    TInvoice invoice;
    // An empty answer takes the same way as one that is not JSON, so signing ends in the error
    // record here too.
    EXPECT_EQ(kvDON::JsonSaveString(invoice.Writer()->SignXMLJson("<a/>").get(), {sroCompact}),
              R"({"return":"errors","errors":["SignXML return nil"]})");
    EXPECT_EQ(invoice.Writer()->Generate(), "");
    EXPECT_NE(invoice.Writer()->Errors().find("Empty Data"), std::string::npos);
}

TEST(prmEInvoices, TheDefaultLibraryIsThePlugInBesideTheProgram) {
    // An empty name brings back the default path.
    prmEInvoices::SetZatcaLibName("");
    EXPECT_EQ(prmEInvoices::ZatcaLib().LibraryName(), pmu::ExePath() + "plugins/libzatca_api.so");
}

// --- drivers ----------------------------------------------------------------------

namespace {

// This agent gives no GUID, so its lookup falls back on the name derived from the class.
class TTestAgent : public TEInvoiceAgent {
public:
    using TEInvoiceAgent::TEInvoiceAgent;
    std::string ClassName() const override { return "TTestAgent"; }
};

// This agent gives its own GUID and records its calibration. Calibrated is static because
// CalibrateAgent takes a class name and the test never sees the object it works on.
class TGuidAgent : public TEInvoiceAgent {
public:
    using TEInvoiceAgent::TEInvoiceAgent;
    std::string ClassName() const override { return "TGuidAgent"; }
    static inline std::string Calibrated;

protected:
    std::string DoGetGuid() const override { return "{6F1E0C55-0000-4000-8000-000000000001}"; }
    void DoCalibrate(const std::string& UID) override { Calibrated = UID; }
};

// Has to run before any lookup, since agents are found only through the registry.
void RegisterAgents() {
    prmEInvoices::AgentRegistry().Register<TTestAgent>("TTestAgent");
    prmEInvoices::AgentRegistry().Register<TGuidAgent>("TGuidAgent");
}

} // namespace

TEST(prmEInvoices, AgentsAreFoundByTheirGuid) {
    RegisterAgents();
    EXPECT_EQ(prmEInvoices::AgentGuid("TTestAgent"), "TestAgent"); // the class name less its first letter
    EXPECT_EQ(prmEInvoices::AgentGuid("TGuidAgent"), "{6F1E0C55-0000-4000-8000-000000000001}");
    // CreateAgent looks for the GUID, not the class name, and the caller owns the agent it gets.
    std::unique_ptr<TEInvoiceAgent> agent =
        prmEInvoices::CreateAgent("{6F1E0C55-0000-4000-8000-000000000001}", "uuid-1");
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->ClassName(), "TGuidAgent");
    EXPECT_EQ(agent->UUID(), "uuid-1");
    agent = prmEInvoices::CreateAgent("TestAgent", "uuid-2");
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->ClassName(), "TTestAgent");
    // An unknown GUID gives a null pointer, whereas an unknown class name, as in the last check,
    // raises EClassNotFound.
    EXPECT_FALSE(prmEInvoices::CreateAgent("NoSuchDriver", "uuid-3"));
    prmEInvoices::CalibrateAgent("TGuidAgent", "uid-9");
    EXPECT_EQ(TGuidAgent::Calibrated, "uid-9");
    prmEInvoices::CalibrateAgent("TTestAgent", "uid-9"); // the base does nothing
    EXPECT_THROW(prmEInvoices::AgentGuid("TMissing"), EClassNotFound);
}
