#pragma once

// Invoices for the e-invoice tests.

#include "framework/protocols/prmEInvoices.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

namespace einvoicetest {

using TInvoice = TEInvoice<TEInvoiceSAWriter>;

inline Currency Money(const char* Text) {
    return rtl::StrToCurr(Text);
}

// A standard-rated line ("S", "VAT").
inline TEItem* AddLine(TCustomEInvoice& Invoice, const char* Qnt, const char* Rate, const char* Total,
                       const char* Discount = "0") {
    TEItem* line = Invoice.Add("P", "Pen", "pcs", Money(Qnt), Money(Discount), Money(Rate), Money(Total));
    line->TaxCode = "S";
    line->TaxName = "VAT";
    return line;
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

} // namespace einvoicetest
