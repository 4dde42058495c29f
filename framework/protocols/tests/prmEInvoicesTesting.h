#pragma once

// Invoices for the e-invoice tests, and the tax authority's published signed
// samples (shared/vectors/einvoice beside the repository) as fixtures.

#include "framework/protocols/prmEInvoices.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include "testing/kvSourceFolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace einvoicetest {

using TInvoice = TEInvoice<TEInvoiceSAWriter>;

inline Currency Money(const char* Text) {
    return rtl::StrToCurr(Text);
}

// The line made standard-rated ("S", "VAT").
inline TEItem* StandardRated(TEItem* Line) {
    Line->TaxCode = "S";
    Line->TaxName = "VAT";
    return Line;
}

// A standard-rated line given with tax.
inline TEItem* AddLine(TCustomEInvoice& Invoice, const char* Qnt, const char* Rate, const char* Total,
                       const char* Discount = "0") {
    return StandardRated(Invoice.Add("P", "Pen", "pcs", Money(Qnt), Money(Discount), Money(Rate), Money(Total)));
}

// A standard-rated line given by its net amount.
inline TEItem* AddNetLine(TCustomEInvoice& Invoice, const char* Qnt, const char* Rate, const char* Net,
                          const char* Discount = "0") {
    return StandardRated(Invoice.AddNet("P", "Pen", "pcs", Money(Qnt), Money(Discount), Money(Rate), Money(Net)));
}

// A simplified invoice of three lines at 15 %: 115 for two units, 100 and 100;
// tax 41.088, 315.01 with tax, payable 315.00.
inline void FillInvoice(TCustomEInvoice& Invoice) {
    Invoice.Number = "INV-1";
    Invoice.InvoiceUUID = "3CF5EE18-EE25-44EA-A444-2C37BA7F28BE";
    Invoice.Date = rtl::EncodeDateTime(2024, 5, 6, 13, 4, 5, 0);
    Invoice.Currency = Invoice.LocalCurrency = {"Riyal", "SAR", 1};
    Invoice.ICV = 12;
    Invoice.Supplier.GetData("CRN") = "7001234567";
    Invoice.Supplier.GetData("MOM") = "55";
    Invoice.Supplier.GetData("TaxNumber") = "300000000000003";
    Invoice.Supplier.GetData("RegistrationName") = "Seller & Co";
    AddLine(Invoice, "2", "15", "115");
    AddLine(Invoice, "1", "15", "100");
    AddLine(Invoice, "1", "15", "100");
}

inline std::string ReadFile(const std::string& Name) {
    std::ifstream file(Name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The folder of the authority's samples, or empty when it is not beside the repository.
inline std::string SamplesFolder() {
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::path(kvtest::SourcePath("../../../shared/vectors/einvoice")).lexically_normal();
    return std::filesystem::is_directory(folder, error) ? folder.string() : "";
}

#define KV_REQUIRE_SAMPLES(Folder)                                                                                     \
    const std::string Folder = einvoicetest::SamplesFolder();                                                          \
    if (Folder.empty()) GTEST_SKIP() << "the published samples (shared/vectors/einvoice) are not beside the "          \
                                        "repository"

// The eight signed samples: four simplified (0200000), four standard (0100000).
inline constexpr const char* Samples[] = {
    "Simplified_Invoice.xml",    "Simplified_Credit_Note.xml",
    "Simplified_Debit_Note.xml", "Simplified Tax Invoice with Zero Rated Item.xml",
    "Standard_Invoice.xml",      "Standard_Credit_Note.xml",
    "Standard_Debit_Note.xml",   "Standard Invoice with Payable Rounding Adjustment.xml",
};

} // namespace einvoicetest
