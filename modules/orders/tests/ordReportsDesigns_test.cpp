// The design the statement of account ships with, which a firm that has
// stored none of its own shows: the account's header, its prior balance by
// currency, its lines with the running balance, the currency totals, a
// bill's lines under its voucher line and, where the orders are loaded, the
// section of the account's purchase and sale requests among its lines. Made
// here, where the stock's and the orders' sections exist, as the designer
// stores it (compared with the accounting's resource/designs, or with
// KV_UPDATE_GOLDEN=1 written there), and printed to PDF from the shipped file
// on the order writer's firm (ordReportsFirm.h), in both directions.
#include "modules/orders/tests/ordReportsFirm.h"

#include "modules/accounting/tests/vqaDesignsTesting.h"
#include "modules/accounting/reports/vqaReportsEntire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const vqatest::TdsgReport& OdsgStatement() {
    static const vqatest::TdsgReport statement = {
        "repAccEntire",
        "كشف حساب تفصيلي",
        "Statement of account",
        &vqatest::DsgMake<TrepAccEntire>,
        {{"AccountsHeader", {{"AccCode", "رمز الحساب", "Account code", 1800}, {"AccName", "الحساب", "Account", 6000}}},
         {"PriorBalance",
          {{"PrrCur", "العملة", "Currency", 1500}, {"PrrBalance", "الرصيد السابق", "Prior balance", 1800}}},
         {"ItmDetails",
          {{"VouDate", "التاريخ", "Date", 1200},
           {"VouJurMunNumber", "الرقم", "No.", 800},
           {"JurMuniment", "المستند", "Document", 1300},
           {"ItmNote", "البيان", "Note", 2200},
           {"ItmDebit", "مدين", "Debit", 1400},
           {"ItmCredit", "دائن", "Credit", 1400},
           {"Balance", "الرصيد", "Balance", 1500}}},
         {"CurrencyDetails",
          {{"CurName", "العملة", "Currency", 1500},
           {"CurDebit", "مدين", "Debit", 1600},
           {"CurCredit", "دائن", "Credit", 1600},
           {"CurLocalBalance", "الرصيد", "Balance", 1600}}},
         // A bill's lines under its voucher line: material, unit, quantity,
         // price and total, unsigned as on the bill.
         {"TstcAccEntireProviderBTM",
          {{"MatName", "المادة", "Material", 2400},
           {"BtmUnity", "الوحدة", "Unit", 1000},
           {"BtmQnt", "الكمية", "Quantity", 1000, true},
           {"BtmPrice", "السعر", "Price", 1200},
           {"BtmTotal", "الإجمالي", "Total", 1400, true}}},
         // The requests among the lines: their kind, material, quantity,
         // price, total and what is left to deliver, unsigned as on the request.
         {"TordAccEntireProvider",
          {{"OrdMuniment", "الطلب", "Order", 1500},
           {"MatName", "المادة", "Material", 2400},
           {"OtmQnt", "الكمية", "Quantity", 1000, true},
           {"OtmPrice", "السعر", "Price", 1200},
           {"OtmTotal", "الإجمالي", "Total", 1400, true},
           {"OtmRemain", "المتبقي", "Remaining", 1100}}}}};
    return statement;
}

class TordReportsDesignsTest : public ordtest::TordReportsFirmTest {};

} // namespace

// The shipped statement as the designer stores it, with the orders' section.
TEST_F(TordReportsDesignsTest, TheShippedStatementIsTheDesignersTextWithTheOrdersSection) {
    vqatest::DsgExpectShippedDesigns(Transaction(), {OdsgStatement()}, "{0D0E7A22-0000-4000-8000-",
                                     "../accounting/resource/designs");
}

// With no design stored, the statement run as the menu runs it prints the
// customer's sale request of two refrigerators at 50 after its voucher line,
// and the lines of a sale of 2.5 kilos of sugar at 12.5 under the bill's.
TEST_F(TordReportsDesignsTest, TheStatementPrintsTheRequestsAndTheBillLinesOfItsShippedDesign) {
    std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindRequest);
    (void)OrdLine(*writer, 4, "2", 50, "0");
    (void)SaveOrder(*writer);
    std::unique_ptr<TBilWriter> bill = Writer(stctest::kindSale, stctest::accCustomer);
    (void)Line(*bill, 3, 4, "2.5", 12.5, "0", -1);
    (void)Save(*bill);
    vqatest::DsgExpectPrints({{"repAccEntire",
                               &vqatest::DsgMake<TrepAccEntire>,
                               {"طلب مبيعات", "ثلاجة", "50", "100", "سكر", "2.5", "12.5", "31.25"},
                               "الكمية",
                               "Quantity",
                               {"Account"},
                               {TValue::From(Integer(stctest::accCustomer))}}});
}
