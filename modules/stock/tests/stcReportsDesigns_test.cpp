// The designs the stock reports ship with, which a firm that has stored none
// of its own shows: made here as the designer stores them (compared with
// resource/designs, or with KV_UPDATE_GOLDEN=1 written there), and printed to
// PDF from the shipped files on the bill writer's firm (stcWriterFirm.h), in
// both directions.
#include "modules/stock/reports/stcReportsBalances.h"
#include "modules/stock/reports/stcReportsBills.h"
#include "modules/stock/reports/stcReportsCosts.h"
#include "modules/stock/reports/stcReportsLabels.h"
#include "modules/stock/reports/stcReportsLines.h"
#include "modules/stock/reports/stcReportsPrices.h"
#include "modules/stock/reports/stcReportsPrints.h"
#include "modules/stock/reports/stcReportsReviews.h"
#include "modules/stock/reports/stcReportsSerials.h"
#include "modules/stock/reports/stcReportsWarehouses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "modules/accounting/tests/vqaDesignsTesting.h"
#include "modules/accounting/vqaClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqatest::DsgMake;
using vqatest::TdsgReport;

// Builds the shipped design of each stock report from a table of columns and checks it against the
// files in resource/designs, then prints some of those reports to PDF and looks for known texts.
// The table names each report, gives its titles in Arabic and English and carries the factory that
// makes it. The fixture logs an administrator in on the bill writer's firm, which both tests rely
// on. The first test needs only the table; the second saves a sale before it prints, since its
// expected amounts come from that sale.
const std::vector<TdsgReport>& SdsgReports() {
    // Built once, at the first call, and kept for the run. An entry holds the report's name,
    // Arabic title, English title, factory and sections; a column holds its layout name, Arabic
    // heading, English heading, width and, for some, a closing true. Columns stand in the order
    // they are listed. In repBills the widths add up to 900 + 1200 + 1600 + 2600 + 1400 + 1300 +
    // 1300 = 10300, and the widest table, repSrecMaterials, comes to 12300. A change to a heading,
    // width or order here changes the design text, so the golden file must be written again.
    static const std::vector<TdsgReport> reports = {
        {"repBills",
         "الفواتير",
         "Bills",
         &DsgMake<TrepBills>,
         {{"Detail",
           {{"JurMunNumber", "الرقم", "No.", 900},
            {"BilDate", "التاريخ", "Date", 1200},
            {"BilMuniment", "النوع", "Kind", 1600},
            {"AccName", "الحساب", "Account", 2600},
            {"BilTotal", "الإجمالي", "Total", 1400, true},
            {"BilPaid", "المسدد", "Paid", 1300, true},
            {"BilRemain", "المتبقي", "Remaining", 1300, true}}}}},
        {"repMatBalances",
         "ارصدة المواد",
         "Material balances",
         &DsgMake<TrepMatBalances>,
         {{"Detail",
           {{"MatCode", "الرمز", "Code", 1000},
            {"MatName", "المادة", "Material", 3200},
            {"MatDebit", "الوارد", "In", 1400},
            {"MatCredit", "الصادر", "Out", 1400},
            {"MatBalance", "الرصيد", "Balance", 1500}}}}},
        {"repBilItems",
         "مواد الفواتير",
         "Bill lines",
         &DsgMake<TrepBilItems>,
         {{"Detail",
           {{"BilDate", "التاريخ", "Date", 1200},
            {"JurMunNumber", "الرقم", "No.", 800},
            {"BilMuniment", "النوع", "Kind", 1500},
            {"AccName", "الحساب", "Account", 2400},
            {"MatName", "المادة", "Material", 2400},
            {"BtmQnt", "الكمية", "Quantity", 1100, true},
            {"BtmPrice", "السعر", "Price", 1200},
            {"BtmTotal", "الإجمالي", "Total", 1400, true}}}}},
        {"repBilReviews",
         "مراجعة الفواتير",
         "Bill review",
         &DsgMake<TrepBilReviews>,
         {{"Detail",
           {{"JurMunNumber", "الرقم", "No.", 900},
            {"BilDate", "التاريخ", "Date", 1200},
            {"BilMuniment", "النوع", "Kind", 1600},
            {"AccName", "الحساب", "Account", 2600},
            {"BilPreTax", "قبل الضريبة", "Before tax", 1400, true},
            {"BtmTax", "الضريبة", "Tax", 1200, true},
            {"BilTotal", "الإجمالي", "Total", 1400, true},
            {"BilRemain", "المتبقي", "Remaining", 1300, true}}}}},
        {"repBtmTaxes",
         "ضرائب مواد الفواتير",
         "Bill line taxes",
         &DsgMake<TrepBtmTaxes>,
         {{"Detail",
           {{"BilDate", "التاريخ", "Date", 1200},
            {"JurMunNumber", "الرقم", "No.", 800},
            {"BilMuniment", "النوع", "Kind", 1500},
            {"MatName", "المادة", "Material", 2400},
            {"BtmPreTax", "قبل الضريبة", "Before tax", 1400, true},
            {"BtmTaxRate", "نسبة الضريبة", "Tax rate", 1200},
            {"BtmTax", "الضريبة", "Tax", 1200, true},
            {"BtmTotal", "الإجمالي", "Total", 1400, true}}}}},
        {"repCostBilItems",
         "تكاليف مواد الفواتير",
         "Bill line costs",
         &DsgMake<TrepCostBilItems>,
         {{"Detail",
           {{"BilDate", "التاريخ", "Date", 1200},
            {"JurMunNumber", "الرقم", "No.", 800},
            {"BilMuniment", "النوع", "Kind", 1500},
            {"MatName", "المادة", "Material", 2400},
            {"BtmQnt", "الكمية", "Quantity", 1100, true},
            {"BtmPrice", "السعر", "Price", 1200},
            {"BtmCostPrice", "سعر التكلفة", "Cost price", 1300},
            {"BtmTotal", "الإجمالي", "Total", 1400, true}}}}},
        {"repMatTree",
         "طباعة دليل المواد",
         "Materials list",
         &DsgMake<TrepMatTree>,
         {{"Detail",
           {{"MatCode", "الرمز", "Code", 1200},
            {"MatName", "المادة", "Material", 3600},
            {"MatClassName", "الصنف", "Class", 1800},
            {"MatDebit", "الوارد", "In", 1400},
            {"MatCredit", "الصادر", "Out", 1400},
            {"MatBalance", "الرصيد", "Balance", 1500}}}}},
        {"repMatCostBalances",
         "ارصدة وتكاليف المواد",
         "Material balances and costs",
         &DsgMake<TrepMatCostBalances>,
         {{"Detail",
           {{"MatCode", "الرمز", "Code", 1000},
            {"MatName", "المادة", "Material", 3000},
            {"MatBalance", "الرصيد", "Balance", 1400},
            {"MatCost", "التكلفة", "Cost", 1400},
            {"MatStockValue", "قيمة المخزون", "Stock value", 1600},
            {"MatLastBuy", "آخر شراء", "Last purchase", 1400}}}}},
        {"repMatPrices",
         "اسعار المواد",
         "Material prices",
         &DsgMake<TrepMatPrices>,
         {{"Detail",
           {{"MatCode", "الرمز", "Code", 1000},
            {"MatName", "المادة", "Material", 3200},
            {"MtpPrice", "السعر", "Price", 1800},
            {"MtpUnity", "الوحدة", "Unit", 1200},
            {"MtpValue", "القيمة", "Value", 1400}}}}},
        {"repMatWhrTotals",
         "مجاميع المستودعات",
         "Warehouse totals",
         &DsgMake<TrepMatWhrTotals>,
         {{"Detail",
           {{"MatCode", "الرمز", "Code", 1000},
            {"MatName", "المادة", "Material", 3000},
            {"WhrID", "المستودع", "Warehouse", 2200},
            {"BtmDebit", "الوارد", "In", 1400},
            {"BtmCredit", "الصادر", "Out", 1400},
            {"BtmBalance", "الرصيد", "Balance", 1500}}}}},
        {"repMatWhrLimits",
         "حدود المستودعات",
         "Warehouse limits",
         &DsgMake<TrepMatWhrLimits>,
         {{"Detail",
           {{"MatCode", "الرمز", "Code", 1000},
            {"MatName", "المادة", "Material", 3000},
            {"WhrID", "المستودع", "Warehouse", 2200},
            {"MwlBalance", "الرصيد", "Balance", 1400},
            {"MwlMin", "الحد الادنى", "Minimum", 1300},
            {"MwlMax", "الحد الاعلى", "Maximum", 1300},
            {"MwlState", "الحالة", "State", 1300}}}}},
        {"repSerBalances",
         "ارصدة الارقام التسلسلية",
         "Serial balances",
         &DsgMake<TrepSerBalances>,
         {{"Detail",
           {{"MatCode", "الرمز", "Code", 1000},
            {"MatName", "المادة", "Material", 3000},
            {"BtsSerial", "الرقم التسلسلي", "Serial", 2400},
            {"BtsDebit", "الوارد", "In", 1300},
            {"BtsCredit", "الصادر", "Out", 1300},
            {"BtsBalance", "الرصيد", "Balance", 1300}}}}},
        {"repBatBalances",
         "ارصدة الوجبات",
         "Batch balances",
         &DsgMake<TrepBatBalances>,
         {{"Detail",
           {{"BatCode", "رمز الوجبة", "Batch code", 1200},
            {"BatName", "الوجبة", "Batch", 2000},
            {"BatExpireDate", "تاريخ الانتهاء", "Expires", 1300},
            {"MatName", "المادة", "Material", 2800},
            {"BtmDebit", "الوارد", "In", 1300},
            {"BtmCredit", "الصادر", "Out", 1300},
            {"MatBalance", "الرصيد", "Balance", 1300}}}}},
        {"repSrecMaterials",
         "مواد الجرد",
         "Stock count materials",
         &DsgMake<TrepSrecMaterials>,
         {{"Detail",
           {{"ScrDate", "التاريخ", "Date", 1200},
            {"ScrWarehouse", "المستودع", "Warehouse", 2000},
            {"MatName", "المادة", "Material", 2800},
            {"ScmatQnt", "الكمية", "Quantity", 1200},
            {"ScmatInvQnt", "الكمية المجرودة", "Counted", 1300},
            {"ScmatDiffQnt", "الفرق", "Difference", 1200},
            {"ScmatPrice", "السعر", "Price", 1200},
            {"ScmatTotal", "الإجمالي", "Total", 1400}}}}},
    };
    // Returned by reference to the static table, so callers may keep the reference but can't
    // change the entries.
    return reports;
}

// Adds a logged-in session to the writer's firm. Both tests share this set-up, though each test
// gets a fixture object of its own, so a sale saved through one object's writer belongs to that
// test's steps.
class TstcReportsDesignsTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        // The base set-up comes first because the registration and the login below work on the
        // firm it prepares.
        TstcWriterFirmTest::SetUp();
        // A skip or a failed assertion in the base SetUp returns from that function alone, so
        // control still comes back here. Without this check the login would run against a firm
        // that was not set up.
        if (IsSkipped() || HasFatalFailure()) return;
        // The accounting agent is registered before the login, so that it is already known when
        // the session is opened. Keep this order when more agents are added.
        RegisterAgents<TAccAgent>("TAccAgent");
        LogInAlone(vqetest::sAdminName, vqetest::sAdminPassword);
    }
};

} // namespace

// The shipped designs as the designer stores them.
TEST_F(TstcReportsDesignsTest, TheShippedDesignsAreTheDesignersText) {
    // The GUID prefix stops before the last group of twelve digits and the closing brace, which
    // are left to be filled in for the parts of a design. Because the prefix is fixed, the text
    // can come out the same from run to run and be compared with a stored file; random ids would
    // differ each time. Changing the prefix changes the shipped files as well.
    vqatest::DsgExpectShippedDesigns(Transaction(), SdsgReports(), "{0D0E7A33-0000-4000-8000-", "resource/designs");
}

// With no design stored, the reports run as the menu runs them print their
// shipped designs' columns: a sale of 2.5 refrigerators at 1000.5 to an
// Arabic-named customer, out of the 10 bill 900 brought in.
TEST_F(TstcReportsDesignsTest, TheReportsPrintTheirShippedDesignsToPDFInBothDirections) {
    // The sale is written and saved before any report runs, because the reports read it from the
    // database. Its numbers feed the expected texts: 2.5 at 1000.5 makes a total of 2501.25, and
    // the 10 that came in less the 2.5 sold leaves a balance of 7.5. Changing the quantity or the
    // price here means changing those texts in the table below.
    std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
    (void)Line(*writer, 4, 5, "2.5", 1000.5, "0", -1);
    (void)Save(*writer, false);
    using vqatest::TdsgPrint;
    // An entry gives the report's name, its factory, the texts its print must hold, then one
    // column heading in Arabic and in English, one for each direction. The headings repeat those
    // of SdsgReports, such as المتبقي and Remaining for BilRemain, so a heading renamed there must
    // be renamed here too. Where a report needs parameters, two more lists follow, names and
    // values, matched by position: both must have the same length. Eight of the fourteen designs
    // are printed here; the others, such as repBtmTaxes and repSerBalances, are covered by the
    // text comparison alone.
    const std::vector<TdsgPrint> prints = {
        {"repBills", &DsgMake<TrepBills>, {"شركة النور للتجارة", "2501.25"}, "المتبقي", "Remaining"},
        {"repMatBalances", &DsgMake<TrepMatBalances>, {"ثلاجة", "7.5", "2.5"}, "الصادر", "Out"},
        {"repBilItems",
         &DsgMake<TrepBilItems>,
         {"شركة النور للتجارة", "ثلاجة", "2.5", "1000.5", "2501.25"},
         "الكمية",
         "Quantity"},
        {"repBilReviews", &DsgMake<TrepBilReviews>, {"شركة النور للتجارة", "2501.25"}, "قبل الضريبة", "Before tax"},
        {"repCostBilItems", &DsgMake<TrepCostBilItems>, {"ثلاجة", "2.5", "1000.5"}, "سعر التكلفة", "Cost price"},
        {"repMatTree", &DsgMake<TrepMatTree>, {"ثلاجة", "سكر", "أجهزة", "7.5", "30"}, "الصنف", "Class"},
        // Its show filters are all off by default: the materials with a balance asked for.
        {"repMatCostBalances",
         &DsgMake<TrepMatCostBalances>,
         {"ثلاجة", "سكر", "7.5", "30"},
         "قيمة المخزون",
         "Stock value",
         {"ShowMaterials", "ShowDebit", "ShowCredit"},
         {TValue::From(true), TValue::From(true), TValue::From(true)}},
        {"repMatWhrTotals", &DsgMake<TrepMatWhrTotals>, {"ثلاجة", "المستودع الرئيسي", "10"}, "المستودع", "Warehouse"},
    };
    // No bill id is handed over, so the reports run over the firm's stored data and not over this
    // sale alone. That is why repMatTree can also be asked for sugar and its 30, which the sale
    // doesn't touch.
    vqatest::DsgExpectPrints(prints);
}
