// The designs the accounting reports ship with, which a firm that has stored
// none of its own shows: made here as the designer stores them (compared with
// resource/designs, or with KV_UPDATE_GOLDEN=1 written there), and printed to
// PDF from the shipped files on the statement's firm (vqaEntireFirm.h), in
// both directions. The statement of account's design, which carries the
// orders' section too, is made by the orders' tests (ordReportsDesigns_test)
// and printed here without it.
#include "modules/accounting/vqaReports.h"
#include "modules/accounting/vqaReportsEntire.h"
#include "modules/accounting/vqaReportsLedger.h"
#include "modules/accounting/vqaReportsCurBalances.h"
#include "modules/accounting/vqaReportsListings.h"
#include "modules/accounting/vqaReportsPayments.h"
#include "modules/accounting/vqaReportsProcs.h"
#include "modules/accounting/vqaReportsTree.h"
#include "modules/accounting/vqaReportsVouchers.h"

#include "modules/accounting/tests/vqaDesignsTesting.h"
#include "modules/accounting/tests/vqaEntireFirm.h"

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
const std::vector<vqatest::TdsgCell> cDsgVoucherHeader = {{"JurMuniment", "المستند", "Document", 2000},
                                                          {"JurMunNumber", "الرقم", "No.", 1000},
                                                          {"VouDate", "التاريخ", "Date", 1300},
                                                          {"VouNote", "البيان", "Note", 4000}};
const std::vector<vqatest::TdsgCell> cDsgCurrencies = {{"CurName", "العملة", "Currency", 1500},
                                                       {"CurDebit", "مدين", "Debit", 1600},
                                                       {"CurCredit", "دائن", "Credit", 1600},
                                                       {"CurLocalBalance", "الرصيد", "Balance", 1600}};

const std::vector<TdsgReport>& DsgReports() {
    static const std::vector<TdsgReport> reports = {
        {"repAccLedger",
         "دفتر الاستاذ",
         "General ledger",
         &DsgMake<TrepAccLedger>,
         {{"AccountsHeader", {{"AccCode", "رمز الحساب", "Account code", 1800}, {"AccName", "الحساب", "Account", 6000}}},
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
         {{"HeaderDetail", {{"AccCode", "رمز الحساب", "Account code", 1800}, {"AccName", "الحساب", "Account", 6000}}},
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
    };
    return reports;
}

class vqaReportsDesignsTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        TEntireFirmTest::SetUp();
        Agent = LogIn();
        ASSERT_NE(Agent, nullptr);
    }
    TkvcSQLTransaction& Transaction() { return *Session->Transaction(); }

    TAccAgent* Agent = nullptr;
};

} // namespace

// The shipped designs as the designer stores them (the statement's is the
// first report's: its guids are numbered from 2 here).
TEST_F(vqaReportsDesignsTest, TheShippedDesignsAreTheDesignersText) {
    vqatest::DsgExpectShippedDesigns(Transaction(), DsgReports(), "{0D0E7A22-0000-4000-8000-", "resource/designs", 2);
}

// With no design stored, each report run as the menu runs it prints its
// shipped design's columns: the account's Arabic name, its exact amounts and
// the direction's captions.
TEST_F(vqaReportsDesignsTest, TheReportsPrintTheirShippedDesignsToPDFInBothDirections) {
    const std::string longName = "شركة النور للتجارة والمقاولات العامة ذات المسؤولية المحدودة";
    // Its first words, where a narrower column wraps it.
    const std::string shortName = "شركة النور للتجارة";
    const auto account = [](Integer vAccount) {
        return std::vector<TValue>{TValue::From(vAccount), TValue::From(true), TValue::From(true)};
    };
    const std::vector<std::string> keys = {"Account", "ShowDebit", "ShowCredit"};
    using vqatest::TdsgPrint;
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
    vqatest::DsgExpectPrints(prints);
}
