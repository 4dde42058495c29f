// The designs the accounting reports ship with, which a firm that has stored
// none of its own shows: made here as the designer stores them (compared with
// resource/designs, or with KV_UPDATE_GOLDEN=1 written there), and printed to
// PDF from the shipped files on the statement's firm (vqaEntireFirm.h), in
// both directions. The statement of account's design, which carries the
// orders' section too, is made by the orders' tests (ordReportsDesigns_test)
// and printed here without it.
#include "modules/accounting/reports/vqaReports.h"
#include "modules/accounting/reports/vqaReportsEntire.h"
#include "modules/accounting/reports/vqaReportsLedger.h"
#include "modules/accounting/reports/vqaReportsCurBalances.h"
#include "modules/accounting/reports/vqaReportsListings.h"
#include "modules/accounting/reports/vqaReportsPayments.h"
#include "modules/accounting/reports/vqaReportsProcs.h"
#include "modules/accounting/reports/vqaReportsTree.h"
#include "modules/accounting/reports/vqaReportsVouchers.h"
#include "modules/accounting/reports/vqaReportsCompare.h"
#include "modules/accounting/reports/vqaReportsSplit.h"
#include "modules/accounting/reports/vqaReportsMovements.h"
#include "modules/accounting/reports/vqaReportsAges.h"
#include "modules/accounting/statements/vqaSheetReports.h"

#include "modules/accounting/tests/vqaDesignsTesting.h"
#include "modules/accounting/tests/vqaEntireFirm.h"

#include "core/users/vqClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqatest::DsgMake;
using vqatest::TdsgReport;

// The voucher's lines as the voucher print and the voucher items list them.
const std::vector<vqatest::TdsgCell> cDsgVoucherLines = {{"AccCode", "رمز الحساب", "Account code", 1300},
                                                         {"AccName", "الحساب", "Account", 2600},
                                                         {"ItmNote", "البيان", "Note", 1800},
                                                         {"ItmCur", "العملة", "Currency", 1300},
                                                         {"ItmCurDebit", "مدين بالعملة", "Currency debit", 1500},
                                                         {"ItmCurCredit", "دائن بالعملة", "Currency credit", 1500},
                                                         {"ItmDebit", "مدين", "Debit", 1300},
                                                         {"ItmCredit", "دائن", "Credit", 1300}};
// The head of a printed voucher, shared by repVouPrint and repIntVouPrint, so a change here alters
// both shipped designs. Each cell gives its name in the report, its Arabic caption, its English
// caption and its width; these widths add up to 8300, against 12600 for the lines under them.
const std::vector<vqatest::TdsgCell> cDsgVoucherHeader = {{"JurMuniment", "المستند", "Document", 2000},
                                                          {"JurMunNumber", "الرقم", "No.", 1000},
                                                          {"VouDate", "التاريخ", "Date", 1300},
                                                          {"VouNote", "البيان", "Note", 4000}};
// An account titled at the head of its block.
const std::vector<vqatest::TdsgCell> cDsgAccountTitle = {{"AccCode", "رمز الحساب", "Account code", 1800},
                                                         {"AccName", "الحساب", "Account", 6000}};
// Shared by the CurrencyDetails section of repVouItems and repAccVouItems. The currency names
// expected in the print of repVouItems can only come from here, because its Detail row has no
// currency column.
const std::vector<vqatest::TdsgCell> cDsgCurrencies = {{"CurName", "العملة", "Currency", 1500},
                                                       {"CurDebit", "مدين", "Debit", 1600},
                                                       {"CurCredit", "دائن", "Credit", 1600},
                                                       {"CurLocalBalance", "الرصيد", "Balance", 1600}};

// A financial statement's items under the head of each of its columns
// (vHead: its layouts), as the statements' forms run them.
vqatest::TdsgRows DsgSheetRows(const std::vector<vqatest::TdsgCell>& vHead) {
    // The item and value columns add up to 5000 + 1800 = 6800, the width a single head cell needs
    // to cover both. Only the head differs between the statements, so a change to these two cells
    // reaches the design of each report that calls this function.
    return {{"HeaderDetail", vHead},
            {"Detail", {{"SheetName", "البند", "Item", 5000}, {"SheetValue", "القيمة", "Value", 1800}}}};
}
// Used by the general statements, the balance sheet and the final accounts; 6800 is the sum of the
// two columns that DsgSheetRows puts under it. The branch statement has a head of the same width,
// while the one by date splits its head into two cells of 2000.
const std::vector<vqatest::TdsgCell> cDsgSheetHead = {{"SheetNameOfColumn", "القائمة", "Statement", 6800}};

// The designs as data: a report's class name, its Arabic and English titles, a function that makes
// the report, and its sections with their cells in column order. The list is built on the first
// call, after the shared cell vectors above are initialised, and copies them. Keep the order,
// since the guids are numbered over this list and an entry put in the middle would shift those
// after it. An entry here is compared with its shipped file; it is printed only if it also stands
// in a print table of the tests below.
const std::vector<TdsgReport>& DsgReports() {
    static const std::vector<TdsgReport> reports = {
        {"repAccLedger",
         "دفتر الاستاذ",
         "General ledger",
         &DsgMake<TrepAccLedger>,
         {{"AccountsHeader", cDsgAccountTitle},
          {"ItmDetails",
           {{"VouDate", "التاريخ", "Date", 1200},
            {"JurMunNumber", "الرقم", "No.", 800},
            {"AccName", "الحساب المقابل", "Cross account", 2600},
            {"ItmNote", "البيان", "Note", 1800},
            {"ItmDebit", "مدين", "Debit", 1400},
            {"ItmCredit", "دائن", "Credit", 1400},
            {"SumBalance", "الرصيد", "Balance", 1500}}},
          {"AccSummary",
           {{"AccCode", "رمز الحساب", "Account code", 1200},
            {"AccName", "الحساب", "Account", 3000},
            {"SaccDebit", "مدين", "Debit", 1600},
            {"SaccCredit", "دائن", "Credit", 1600},
            {"SaccBalance", "الرصيد", "Balance", 1600}}}}},
        {"repAccBalances",
         "ميزان المراجعة",
         "Trial balance",
         &DsgMake<TrepAccBalances>,
         {{"Detail",
           {{"AccCode", "رمز الحساب", "Account code", 1200},
            {"AccName", "الحساب", "Account", 4000},
            {"AccDebit", "مدين", "Debit", 1600},
            {"AccCredit", "دائن", "Credit", 1600},
            {"AccBalance", "الرصيد", "Balance", 1700}}}}},
        {"repVouItems",
         "حركة السندات",
         "Voucher lines",
         &DsgMake<TrepVouItems>,
         {{"Detail",
           {{"VouDate", "التاريخ", "Date", 1200},
            {"JurMunNumber", "الرقم", "No.", 800},
            {"JurMuniment", "المستند", "Document", 1400},
            {"AccName", "الحساب", "Account", 3000},
            {"ItmNote", "البيان", "Note", 2000},
            {"ItmDebit", "مدين", "Debit", 1400},
            {"ItmCredit", "دائن", "Credit", 1400}}},
          {"CurrencyDetails", cDsgCurrencies}}},
        {"repAccVouItems",
         "حركة الحسابات",
         "Account movements",
         &DsgMake<TrepAccVouItems>,
         {{"HeaderDetail", cDsgAccountTitle},
          {"Detail",
           {{"VouDate", "التاريخ", "Date", 1200},
            {"JurMunNumber", "الرقم", "No.", 800},
            {"JurMuniment", "المستند", "Document", 1400},
            {"ItmNote", "البيان", "Note", 2400},
            {"ItmDebit", "مدين", "Debit", 1400},
            {"ItmCredit", "دائن", "Credit", 1400},
            {"ItmAccBalance", "الرصيد", "Balance", 1500}}},
          {"CurrencyDetails", cDsgCurrencies}}},
        {"repVouPrint",
         "طباعة السندات",
         "Voucher print",
         &DsgMake<TrepVouPrint>,
         {{"HeaderDetail", cDsgVoucherHeader}, {"Detail", cDsgVoucherLines}}},
        {"repIntVouPrint",
         "طباعة السندات",
         "Voucher print",
         &DsgMake<TrepIntVouPrint>,
         {{"HeaderDetail", cDsgVoucherHeader}, {"Detail", cDsgVoucherLines}}},
        {"repAccTree",
         "طباعة دليل الحسابات",
         "Chart of accounts",
         &DsgMake<TrepAccTree>,
         {{"Detail",
           {{"AccCode", "رمز الحساب", "Account code", 1400},
            {"AccName", "الحساب", "Account", 4500},
            {"AccDebit", "مدين", "Debit", 1600},
            {"AccCredit", "دائن", "Credit", 1600},
            {"AccBalance", "الرصيد", "Balance", 1700}}}}},
        {"repAccCurBalances",
         "ارصده الحسابات بالعملات",
         "Account balances by currency",
         &DsgMake<TrepAccCurBalances>,
         {{"Detail",
           {{"AccCode", "رمز الحساب", "Account code", 1200},
            {"AccName", "الحساب", "Account", 3600},
            {"ItmCur", "العملة", "Currency", 1200},
            {"ItmCurDebit", "مدين بالعملة", "Currency debit", 1500},
            {"ItmCurCredit", "دائن بالعملة", "Currency credit", 1500},
            {"ItmCurBalance", "الرصيد بالعملة", "Currency balance", 1900},
            {"ItmBalance", "الرصيد", "Balance", 1500}}}}},
        {"repAccProcs",
         "المطابقات",
         "Account reconciliations",
         &DsgMake<TrepAccProcs>,
         {{"Detail",
           {{"AcpsDate", "التاريخ", "Date", 1200},
            {"AcpsAccount", "الحساب", "Account", 3600},
            {"AcpsDoc", "المستند", "Document", 1200},
            {"AcpsBalance", "الرصيد المطابق", "Reconciled balance", 2000},
            {"AccBalance", "رصيد الحساب", "Account balance", 1600},
            {"AcpsNote", "البيان", "Note", 2400}}}}},
        {"repPayments",
         "الاشعارات",
         "Payments",
         &DsgMake<TrepPayments>,
         {{"Detail",
           {{"PayDate", "التاريخ", "Date", 1200},
            {"JurMunNumber", "الرقم", "No.", 800},
            {"JurMuniment", "المستند", "Document", 1400},
            {"PayAccount", "الحساب", "Account", 3000},
            {"PayCur", "العملة", "Currency", 1000},
            {"PayDebit", "مدين", "Debit", 1400},
            {"PayCredit", "دائن", "Credit", 1400},
            {"PayNote", "البيان", "Note", 2000}}}}},
        {"repVouHolds",
         "تعليق السندات",
         "Held vouchers",
         &DsgMake<TrepVouHolds>,
         {{"Detail",
           {{"VouDate", "التاريخ", "Date", 1200},
            {"VouMuniment", "المستند", "Document", 1400},
            {"VouAccount", "الحساب", "Account", 3000},
            {"VouNote", "البيان", "Note", 2400},
            {"VuhDate", "تاريخ التعليق", "Held on", 1300},
            {"VuhIsHold", "معلق", "Held", 900}}}}},
        {"repCurExchanges",
         "صرف العملات",
         "Currency exchanges",
         &DsgMake<TrepCurExchanges>,
         {{"Detail",
           {{"CexgDate", "التاريخ", "Date", 1200},
            {"CexgMuniment", "المستند", "Document", 1400},
            {"CexgBuyCurName", "عملة الشراء", "Bought currency", 1300},
            {"CexgBuyValue", "المبلغ المشترى", "Bought", 1400},
            {"CexgSaleCurName", "عملة البيع", "Sold currency", 1300},
            {"CexgSaleValue", "المبلغ المباع", "Sold", 1400},
            {"CexgNote", "البيان", "Note", 2200}}}}},
        {"repAccPoints",
         "النقاط",
         "Points",
         &DsgMake<TrepAccPoints>,
         {{"Detail",
           {{"PntdDate", "التاريخ", "Date", 1200},
            {"AccName", "الحساب", "Account", 3000},
            {"PntdMuniment", "المستند", "Document", 1400},
            {"PntdDebit", "مدين", "Debit", 1300},
            {"PntdCredit", "دائن", "Credit", 1300},
            {"PntdBalance", "الرصيد", "Balance", 1300},
            {"PntdNote", "البيان", "Note", 2000}}}}},
        {"repApvuItems",
         "عمليات محاسبيه",
         "Operation voucher lines",
         &DsgMake<TrepApvuItems>,
         {{"Detail",
           {{"ApvuDate", "التاريخ", "Date", 1200},
            {"JurMunNumber", "الرقم", "No.", 800},
            {"AutmOperation", "العملية", "Operation", 1800},
            {"AccName", "الحساب", "Account", 2800},
            {"AutmNote", "البيان", "Note", 2400},
            {"AutmCur", "العملة", "Currency", 1000},
            {"AutmDebit", "مدين", "Debit", 1400},
            {"AutmCredit", "دائن", "Credit", 1400}}}}},
        {"repAcopPayments",
         "اشعارات العمليات",
         "Operation payments",
         &DsgMake<TrepAcopPayments>,
         {{"Detail",
           {{"AppyDate", "التاريخ", "Date", 1200},
            {"JurMunNumber", "الرقم", "No.", 800},
            {"JurMuniment", "المستند", "Document", 1400},
            {"AppyOperation", "العملية", "Operation", 1800},
            {"AppyAccount", "الحساب", "Account", 2800},
            {"AppyCur", "العملة", "Currency", 1000},
            {"AppyValue", "المبلغ", "Amount", 1400},
            {"AppyNote", "البيان", "Note", 2000}}},
          {"AcopDetails",
           {{"AcptmAccount", "الحساب", "Account", 2800},
            {"AcptmAccBenefit", "الحساب المستفيد", "Beneficiary", 2800},
            {"AcptmRate", "نسبة العمولة", "Rate", 1200},
            {"AcptmValue", "المبلغ", "Amount", 1400}}}}},
        {"repAccBalanceCompare",
         "فرز ارصدة الحسابات",
         "Account balances compared",
         &DsgMake<TrepAccBalanceCompare>,
         {{"Detail",
           {{"AccCode", "رمز الحساب", "Account code", 1200},
            {"AccName", "الحساب", "Account", 3400},
            {"Compare", "القيمة", "Value", 3000},
            {"SumColumns", "المجموع", "Sum", 1500},
            {"Balance", "الرصيد", "Balance", 1500}}}}},
        {"repAccBalanceSplit",
         "فرز عملات الحسابات",
         "Account balances by chosen currency",
         &DsgMake<TrepAccBalanceSplit>,
         {{"Detail",
           {{"AccCode", "رمز الحساب", "Account code", 1200},
            {"AccName", "الحساب", "Account", 3400},
            {"Value", "القيمة", "Value", 3000},
            {"SumColumns", "المجموع", "Sum", 1500},
            {"LocalBalance", "الرصيد", "Balance", 1500}}}}},
        {"repItmMovement",
         "تحليل حركات السندات",
         "Voucher line movements",
         &DsgMake<TrepItmMovement>,
         {{"HeaderDetail", cDsgAccountTitle},
          {"Detail",
           {{"cmfDate", "الفترة", "Period", 1600},
            {"Count", "عدد الحركات", "Lines", 1200},
            {"Debit", "مدين", "Debit", 1500},
            {"Credit", "دائن", "Credit", 1500},
            {"Balance", "الحركة", "Movement", 1500},
            {"DetailTotal", "الرصيد", "Balance", 1600}}}}},
        {"repItmMovementHorizontal",
         "تحليل حركات السندات افقي",
         "Voucher line movements by document kind",
         &DsgMake<TrepItmMovementHorizontal>,
         {{"HeaderDetail", cDsgAccountTitle},
          {"Detail",
           {{"cmfDate", "الفترة", "Period", 1600},
            {"mkOpen", "افتتاحي", "Opening", 1400},
            {"mkGeneral", "قيود عامة", "Journal", 1400},
            {"mkCash", "سندات نقدية", "Cash", 1400},
            {"Balance", "الحركة", "Movement", 1500},
            {"DetailTotal", "الرصيد", "Balance", 1600}}}}},
        {"repAccDrawAges",
         "اعمار المسحوبات",
         "Draw ages",
         &DsgMake<TrepAccDrawAges>,
         {{"HeaderDetail", cDsgAccountTitle},
          {"Detail",
           {{"DrawDate", "التاريخ", "Date", 1200},
            {"DrawMunNumber", "الرقم", "No.", 800},
            {"DrawValue", "المسحوب", "Drawn", 1400},
            {"DrawPayDate", "تاريخ التسديد", "Paid on", 1300},
            {"DrawPayValue", "المسدد", "Paid", 1400},
            {"DrawPayAge", "أيام التسديد", "Days to pay", 1200},
            {"Debt", "المتبقي", "Remaining", 1400},
            {"DebtAge", "عمر الدين", "Age", 1000}}}}},
        {"repAccDebtAges",
         "اعمار الديون",
         "Debt ages",
         &DsgMake<TrepAccDebtAges>,
         {{"Detail",
           {{"AccCode", "رمز الحساب", "Account code", 1000},
            {"AccName", "الحساب", "Account", 2600},
            {"AccBalance", "الرصيد", "Balance", 1400},
            {"Periods", "الفترة", "Period", 5200},
            {"LastCreditDate", "آخر تسديد", "Last payment", 1300},
            {"LastCreditValue", "قيمته", "Paid", 1300}}}}},
        {"repAccSheets", "القوائم المالية", "Financial statements", &DsgMake<TrepAccSheets>,
         DsgSheetRows(cDsgSheetHead)},
        {"repAccBudgetSheets", "الميزانية", "Balance sheet", &DsgMake<TrepAccBudgetSheets>,
         DsgSheetRows(cDsgSheetHead)},
        {"repAccFinalSheets", "الحساب الختامي", "Final accounts", &DsgMake<TrepAccFinalSheets>,
         DsgSheetRows(cDsgSheetHead)},
        {"repBrnSheets", "القوائم المالية حسب الفروع", "Financial statements by branch", &DsgMake<TrepBrnSheets>,
         DsgSheetRows({{"Branch", "الفرع", "Branch", 6800}})},
        {"repDateSheets", "القوائم المالية حسب التاريخ", "Financial statements by date", &DsgMake<TrepDateSheets>,
         DsgSheetRows({{"FromDate", "من تاريخ", "From", 2000}, {"ToDate", "إلى تاريخ", "To", 2000}})},
    };
    // A reference to the one static list, the same on each call and valid until the program ends.
    return reports;
}

// Logs in during SetUp, unlike fixtures whose tests log in themselves, so rows that a test body
// adds are written after the login.
class vqaReportsDesignsTest : public vqatest::TEntireFirmTest {
protected:
    // The base goes first, as it makes the firm that LogIn then opens.
    void SetUp() override {
        TEntireFirmTest::SetUp();
        Agent = LogIn();
        // A failure here is fatal in SetUp, so the test body is not run without an agent.
        ASSERT_NE(Agent, nullptr);
        // The document kinds' categories, whose columns the horizontal
        // movements report offers, as the client registers them with its seeds.
        if (!vqClasses::MunClasses()->GetMunKinds(2).HasHit()) {
            // Registering the kinds is what is wanted; the seeds collected on the way are dropped
            // with this local. The check on kind 2 keeps a second registration from happening when
            // the kinds are already there, for instance if another test in the same process has
            // added them. Kind 2 is also the one the second print test gives to document 30.
            TSeedItems seeds;
            TAccAgent::InitSeeds(&seeds);
        }
    }
    // Hands the session's own transaction to the design comparison. It is a reference to something
    // the session holds, so it must not be kept beyond the test.
    TkvcSQLTransaction& Transaction() { return *Session->Transaction(); }

    // Null until SetUp has logged in; this fixture does not delete it.
    TAccAgent* Agent = nullptr;
};

} // namespace

// The shipped designs as the designer stores them (the statement's is the
// first report's: its guids are numbered from 2 here).
TEST_F(vqaReportsDesignsTest, TheShippedDesignsAreTheDesignersText) {
    // The guid text stops before its last group, so a number and the closing brace complete it.
    // Starting at 2 keeps 1 for the statement of account, whose design the orders' tests make;
    // starting at 1 here would give two designs the same guid.
    vqatest::DsgExpectShippedDesigns(Transaction(), DsgReports(), "{0D0E7A22-0000-4000-8000-", "resource/designs", 2);
}

// With no design stored, each report run as the menu runs it prints its
// shipped design's columns: the account's Arabic name, its exact amounts and
// the direction's captions.
TEST_F(vqaReportsDesignsTest, TheReportsPrintTheirShippedDesignsToPDFInBothDirections) {
    // The full name is expected only where the account column holds it on one line. Among the
    // designs above those are the columns of 4000 and wider: 4000 in repAccBalances, 4500 in
    // repAccTree and 6000 in the account title. At 3600 and below, as in repAccCurBalances and
    // repAccProcs, the first words are expected instead. Narrowing a column may therefore call for
    // shortName in its entry.
    const std::string longName = "شركة النور للتجارة والمقاولات العامة ذات المسؤولية المحدودة";
    // Its first words, where a narrower column wraps it.
    const std::string shortName = "شركة النور للتجارة";
    // The values for keys, in the same order: the account, then both sides shown. For the trial
    // balance the account is 0, which does not narrow it to one account: its entry expects the
    // name of the fund beside that of account 11.
    const auto account = [](Integer vAccount) {
        return std::vector<TValue>{TValue::From(vAccount), TValue::From(true), TValue::From(true)};
    };
    // Paired by position with what account() returns; a key added here needs its value added
    // there.
    const std::vector<std::string> keys = {"Account", "ShowDebit", "ShowCredit"};
    using vqatest::TdsgPrint;
    // An entry names the report and its maker, the texts to be found in the PDF, one caption in
    // Arabic and the same one in English, and then the parameters, if any. The amounts are those
    // of account 11: debits 1000 + 200 + 60 = 1260, credits 375 + 30 = 405, balance 855. By
    // currency it holds 1260 - 30 = 1230 in liras and 100 dollars on the credit side, booked at
    // -375, and 1230 - 375 gives 855 again.
    const std::vector<TdsgPrint> prints = {
        {"repAccEntire",
         &DsgMake<TrepAccEntire>,
         {longName, "1000", "375", "855"},
         "الرصيد",
         "Balance",
         keys,
         account(11)},
        {"repAccLedger",
         &DsgMake<TrepAccLedger>,
         {longName, "الصندوق", "1000", "855"},
         "الحساب المقابل",
         "Cross account",
         keys,
         account(11)},
        {"repAccBalances",
         &DsgMake<TrepAccBalances>,
         {longName, "الصندوق", "1260", "405", "855"},
         "رمز الحساب",
         "Account code",
         keys,
         account(0)},
        {"repVouItems",
         &DsgMake<TrepVouItems>,
         {shortName, "الصندوق", "سند قيد", "1000", "375", "ليرة", "دولار"},
         "المستند",
         "Document"},
        {"repAccVouItems",
         &DsgMake<TrepAccVouItems>,
         {longName, "1000", "375", "855"},
         "الرصيد",
         "Balance",
         keys,
         account(11)},
        {"repVouPrint",
         &DsgMake<TrepVouPrint>,
         {shortName, "الصندوق", "USD", "100", "375", "دولار"},
         "دائن بالعملة",
         "Currency credit"},
        {"repIntVouPrint", &DsgMake<TrepIntVouPrint>, {shortName, "SYP", "10"}, "مدين بالعملة", "Currency debit"},
        {"repAccTree",
         &DsgMake<TrepAccTree>,
         {longName, "الصندوق", "العملاء", "مؤسسة الأمل", "855"},
         "رمز الحساب",
         "Account code"},
        {"repAccCurBalances",
         &DsgMake<TrepAccCurBalances>,
         {shortName, "دولار", "ليرة", "100", "1230", "-375"},
         "الرصيد بالعملة",
         "Currency balance",
         keys,
         account(11)},
        {"repAccProcs",
         &DsgMake<TrepAccProcs>,
         {shortName, "مطابقة نهاية العام", "625", "795", "845"},
         "الرصيد المطابق",
         "Reconciled balance",
         {"ShowMatched", "ShowNotMatched"},
         {TValue::From(true), TValue::From(true)}},
    };
    // The expected texts are the same for both directions; only the caption changes. A change to
    // the firm's vouchers or to a column's cells has to be followed in the table above.
    vqatest::DsgExpectPrints(prints);
}

// The operation vouchers and payments, the balance comparisons, the movement
// analyses and the ages print their shipped designs' columns from the
// statement's firm with two account operations added: an operation voucher
// of 375 and 100 dollars, a payment of 200 with its printed fixed 50.
TEST_F(vqaReportsDesignsTest, TheOperationsAnalysesAndAgesPrintTheirShippedDesignsInBothDirections) {
    // The lowest id among the users other than the clerk. It comes back as text and goes straight
    // into the next statement, so at least one such user must exist.
    const std::string manager =
        Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" <> 'clerk' order by \"ElmID\" limit 1");
    // Added first because the operation voucher below names session 8200000001 as its own.
    Exec("insert into \"Sessions\" (\"SesID\", \"SesUser\") values (8200000001, " + manager + ")");
    // The document kind of the operation payment. The operation voucher needs none of its own: it
    // uses kind 30, which the firm already has.
    Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\") values "
         "(40, 'دفعة عملية', 0, 'AcopPayments')");
    // Operation 5 is a book, a parent that only groups; operation 1 under it is the one the
    // payment and the voucher's lines name. The parent stands before its child in the insert.
    Exec("insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopIsBook\", \"AcopParent\", "
         "\"AcopDirection\") values (5, 'العمولات', true, null, 0), (1, 'عمولة التحصيل', false, 5, 0)");
    // A fixed amount with no rate: 50 on account 12, marked as printed. It reaches the PDF through
    // the payment's AcopDetails section, which is also where the Beneficiary caption checked below
    // stands, although the beneficiary itself is null here.
    Exec("insert into \"AcopItems\" (\"AcptmMaster\", \"AcptmNumber\", \"AcptmAccount\", \"AcptmAccBenefit\", "
         "\"AcptmRate\", \"AcptmValue\", \"AcptmIsPrinted\") values (1, 0, 12, null, 0, 50, true)");
    // 200 in currency 1 at a rate of 1, on account 11, under operation 1. The item of 50 is tied
    // to the operation and not to this row, so the payment shows it through AppyOperation.
    Exec("insert into \"AcopPayments\" (\"AppyID\", \"AppyMuniment\", \"AppyOperation\", \"AppyAccount\", "
         "\"AppyDate\", \"AppyCur\", \"AppyEqu\", \"AppyValue\", \"AppyNote\") values "
         "(8000000001, 40, 1, 11, '2026-03-01', 1, 1, 200, 'تحصيل آذار')");
    // The totals are in the base currency and equal on both sides: the dollar line below counts
    // 100 x 3.75 = 375 against the 375 in liras.
    Exec("insert into \"AcopVouchers\" (\"ApvuID\", \"ApvuMuniment\", \"ApvuDate\", \"ApvuNote\", \"ApvuDoc\", "
         "\"ApvuSession\", \"ApvuDebit\", \"ApvuCredit\") values (8000000002, 30, '2026-02-01 10:00', "
         "'عمولات شهر شباط', 'ع-2', 8200000001, 375, 375)");
    Exec("insert into \"ApvuItems\" (\"AutmMaster\", \"AutmNumber\", \"AutmOperation\", \"AutmAccount\", "
         "\"AutmCur\", \"AutmEqu\", \"AutmCurDebit\", \"AutmCurCredit\", \"AutmNote\") values "
         "(8000000002, 1, 1, 11, 1, 1, 375, 0, 'عمولة شباط'), "
         "(8000000002, 2, 1, 20, 2, 3.75, 0, 100, 'الصندوق بالدولار')");
    // The journal vouchers' kind is of the general category, whose column the horizontal analysis shows.
    Exec("update \"Muniments\" set \"MunKind\" = 2 where \"MunID\" = 30");
    // The first words are found whether or not a column wraps the full name, so the entries below
    // do not depend on the width of the account column.
    const std::string shortName = "شركة النور للتجارة";
    // Shared by the two movement analyses and the draw ages; paired by position with ofAccount.
    const std::vector<std::string> account = {"Account", "ShowDebit", "ShowCredit", "ShowZero"};
    // Account 11 with both sides and zero rows shown, four values for the four names above.
    const std::vector<TValue> ofAccount = {TValue::From(Integer(11)), TValue::From(true), TValue::From(true),
                                           TValue::From(true)};
    // Account 11 by currency: 1230 liras less 375 paid in 100 dollars, 855 in all.
    const std::vector<std::string> byCurrency = {"IDs", "FilterID", "ShowDebit", "ShowCredit"};
    // FilterID 4 makes the picked ids currencies, and {1,2} asks for a lira column and a dollar
    // column. Each column is in its own currency, hence 1230 and -100, while the balance of 855
    // stays in liras.
    const std::vector<TValue> currencies = {TValue::From(std::string("{1,2}")), TValue::From(Integer(4)),
                                            TValue::From(true), TValue::From(true)};
    using vqatest::TdsgPrint;
    // The movement analyses show the dollar credit at its booked value, -375, and end on 855. In
    // the horizontal one the firm's vouchers fall under the general column only because document
    // 30 was given kind 2 above. In the draw ages 1000 - 405 leaves 595 unpaid. The debt ages take
    // three periods of 30 days and show the last credit on the account, 30 on 2026-04-01. Entries
    // without names and values run with no parameters set.
    const std::vector<TdsgPrint> prints = {
        {"repApvuItems",
         &DsgMake<TrepApvuItems>,
         {shortName, "عمولة شباط", "عمولة التحصيل", "375", "دولار"},
         "العملية",
         "Operation"},
        {"repAcopPayments",
         &DsgMake<TrepAcopPayments>,
         {shortName, "مؤسسة الأمل", "عمولة التحصيل", "تحصيل آذار", "200", "50"},
         "الحساب المستفيد",
         "Beneficiary"},
        {"repAccBalanceCompare",
         &DsgMake<TrepAccBalanceCompare>,
         {shortName, "ليرة", "دولار", "1230", "-100", "855"},
         "المجموع",
         "Sum",
         byCurrency,
         currencies},
        {"repAccBalanceSplit",
         &DsgMake<TrepAccBalanceSplit>,
         {shortName, "ليرة", "دولار", "1230", "-100", "855"},
         "المجموع",
         "Sum",
         byCurrency,
         currencies},
        {"repItmMovement",
         &DsgMake<TrepItmMovement>,
         {shortName, "1000", "-375", "855"},
         "عدد الحركات",
         "Lines",
         account,
         ofAccount},
        {"repItmMovementHorizontal",
         &DsgMake<TrepItmMovementHorizontal>,
         {shortName, "1000", "-375", "855"},
         "الحركة",
         "Movement",
         account,
         ofAccount},
        // The 1000 drawn in March 2025 is paid 405 by the dollars of November and the 30 of April.
        {"repAccDrawAges",
         &DsgMake<TrepAccDrawAges>,
         {shortName, "1000", "405", "595"},
         "عمر الدين",
         "Age",
         account,
         ofAccount},
        // The balance sheet of the firm's accounts, as the statements' form runs it with no sheet chosen.
        {"repAccBudgetSheets", &DsgMake<TrepAccBudgetSheets>, {"855"}, "البند", "Item"},
        {"repAccDebtAges",
         &DsgMake<TrepAccDebtAges>,
         {shortName, "855", "2026-04-01", "30"},
         "آخر تسديد",
         "Last payment",
         {"Account", "ShowDebit", "PeriodCount", "PeriodDays"},
         {TValue::From(Integer(11)), TValue::From(true), TValue::From(Integer(3)), TValue::From(Integer(30))}},
    };
    // Runs last, once the operation rows and the kind of document 30 are in place, since the
    // reports read them from the database.
    vqatest::DsgExpectPrints(prints);
}
