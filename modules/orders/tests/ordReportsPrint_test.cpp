// The printed order and the designs the order reports ship with, on the
// order writer's firm of the test PostgreSQL (ordReportsFirm.h): orders
// saved by the order writer, printed headless through the report runner and
// to PDF through the shipped designs (left to right and right to left).
#include "modules/orders/reports/ordReports.h"
#include "modules/orders/tests/ordReportsFirm.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesBills.h"

#include "modules/documents/vqrESign.h"

#include "core/model/vqeReports.h"
#include "core/session/vqeSessions.h"

#include "framework/designers/pmrReports.h"
#include "framework/objects/prmClassesConnection.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "testing/kvReportRunner.h"
#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using ordtest::TordReportsFirmTest;

// IDs the tests give to rows they write themselves: the order kind added in BeforeLogIn, and the
// model that the dictates' lines point to.
enum : Integer { kindProdDictate = 58, mdlBoard = 801 };

// ---- the designs ---------------------------------------------------------------------------------

struct TordpCell {
    // The name of a layout in the row's section. OrdpBuildDesign also goes by it when it decides
    // whether the cell keeps its sign and whether it is drawn as a QR code.
    const char* Layout;
    const char* Arabic; // nullptr: no caption
    const char* English;
    Integer Width;
};

using TordpRows = std::vector<std::pair<std::string, std::vector<TordpCell>>>;

// A list of pairs and not a map, because the order counts and a section may come twice: each entry
// becomes a design row of its own, so the QR code and the signature stand in a row below the
// header's and the footer's other cells. Adding or moving a cell here shifts the guids of those
// after it, and the stored design files change with them.
const TordpRows& OrdpPrintRows() {
    static const TordpRows rows = {
        {"HeaderDetail",
         {{"JurMunNumber", "رقم الطلبية", "Order No.", 1500},
          {"OrdDate", "التاريخ", "Date", 1500},
          {"AccName", "العميل", "Customer", 2500}}},
        {"HeaderDetail", {{"OrdQR", nullptr, nullptr, 1200}}},
        {"Detail",
         {{"MatName", "المادة", "Material", 2000},
          {"OtmQnt", "الكمية", "Quantity", 900},
          {"OtmPrice", "السعر", "Price", 900},
          {"OtmTax", "الضريبة", "Tax", 900},
          {"OtmTotal", "الإجمالي", "Total", 1200}}},
        {"ProdMaterialsDetails", {{"ProdMaterial", "المادة الاولية", "Raw material", 2500}, {"ProdQnt", "الكمية", "Quantity", 900}}},
        {"FooterDetail",
         {{"sumOtmPreTax", "الإجمالي قبل الضريبة", "Total before tax", 2000},
          {"sumOtmTax", "مجموع الضريبة", "Tax total", 2000},
          {"OrdTotal", "الإجمالي شامل الضريبة", "Total with tax", 2000}}},
        {"FooterDetail", {{"OrdESign", nullptr, nullptr, 2500}}},
        {"MatBalancesDetails",
         {{"MatName", "المادة", "Material", 2500},
          {"sumMatCredit", "الكمية", "Quantity", 1500},
          {"sumMatTotal", "القيمة", "Value", 1500}}},
        {"OrdSerialsDetails", {{"MatName", "المادة", "Material", 2500}, {"OrdSerial", "الأرقام التسلسلية", "Serials", 3000}}},
        {"OrdTaxesDetails",
         {{"OtxTaxName", "الضريبة", "Tax", 2500},
          {"OtxPreTax", "الخاضع للضريبة", "Taxable", 1500},
          {"OtxTaxValue", "قيمة الضريبة", "Tax value", 1500}}},
        {"TotalTaxesDetails",
         {{"OtxTaxName", "إجمالي الضرائب", "All taxes", 2500},
          {"OtxPreTax", "الخاضع للضريبة", "Taxable", 1500},
          {"OtxTaxValue", "قيمة الضريبة", "Tax value", 1500}}},
    };
    return rows;
}

// One Detail row. Its captions print as a row of titles over the section, since OrdpBuildDesign
// puts a caption beside the value in headers and footers only.
const TordpRows& OrdpOrdersRows() {
    static const TordpRows rows = {
        {"Detail",
         {{"JurMunNumber", "الرقم", "No.", 900},
          {"OrdDate", "التاريخ", "Date", 1300},
          {"OrdMuniment", "النوع", "Kind", 1600},
          {"AccName", "الحساب", "Account", 2200},
          {"OrdCur", "العملة", "Currency", 900},
          {"OrdTotal", "الإجمالي", "Total", 1300},
          {"OrdPaid", "المسدد", "Paid", 1200},
          {"OrdRemain", "المتبقي", "Remaining", 1200}}},
    };
    return rows;
}

// One row for each order line, so the number, date and account repeat for the lines of one order.
// OtmRemain is what is not yet delivered of that line.
const TordpRows& OrdpItemsRows() {
    static const TordpRows rows = {
        {"Detail",
         {{"JurMunNumber", "الرقم", "No.", 900},
          {"OrdDate", "التاريخ", "Date", 1300},
          {"AccName", "الحساب", "Account", 2000},
          {"MatName", "المادة", "Material", 1800},
          {"OtmQnt", "الكمية", "Quantity", 900},
          {"OtmPrice", "السعر", "Price", 1000},
          {"OtmTotal", "الإجمالي", "Total", 1200},
          {"OtmRemain", "المتبقي", "Remaining", 1000}}},
    };
    return rows;
}

// The designs of the order reviews, materials, balances, warehouse limits,
// production needs and the order-line movement.
const TordpRows& OrdpReviewsRows() {
    static const TordpRows rows = {
        {"Detail",
         {{"JurMunNumber", "الرقم", "No.", 900},
          {"OrdDate", "التاريخ", "Date", 1300},
          {"AccName", "الحساب", "Account", 2200},
          {"OdnfQnt", "الكمية", "Quantity", 1100},
          {"OdnfRefQnt", "المسلم", "Delivered", 1100},
          {"OrdTotal", "الإجمالي", "Total", 1500},
          {"AttCount", "المرفقات", "Attachments", 900}}},
    };
    return rows;
}

// The material heads its group, so the Detail row does not name it again and has room for the
// order's kind and account.
const TordpRows& OrdpMaterialsRows() {
    static const TordpRows rows = {
        {"HeaderDetail", {{"MatName", "المادة", "Material", 3000}}},
        {"Detail",
         {{"JurMunNumber", "الرقم", "No.", 900},
          {"OrdDate", "التاريخ", "Date", 1300},
          {"OrdMuniment", "النوع", "Kind", 1600},
          {"AccName", "الحساب", "Account", 2200},
          {"OdtDebit", "المطلوب", "Ordered", 1200},
          {"OdtCredit", "المسلم", "Delivered", 1200}}},
    };
    return rows;
}

// MatBalance and SaleBalance are among the layouts OrdpBuildDesign leaves signed. SaleBalance is
// the stock after the sale requests: with 30 in stock and 2 requested it prints 28.
const TordpRows& OrdpBalancesRows() {
    static const TordpRows rows = {
        {"Detail",
         {{"MatName", "المادة", "Material", 2200},
          {"MatBalance", "الرصيد", "Balance", 1200},
          {"BuyRequest", "طلبات الشراء", "Purchase requests", 1300},
          {"SaleRequest", "طلبات البيع", "Sale requests", 1300},
          {"SaleDeliver", "المسلم", "Delivered", 1200},
          {"SaleRepeal", "الملغى", "Repealed", 1200},
          {"SaleBalance", "الرصيد بعد الطلبات", "Balance after requests", 2400}}},
    };
    return rows;
}

// One row for a material in a warehouse. MwlBalance and SaleBalance keep their sign, the other
// quantities print without one.
const TordpRows& OrdpWhrLimitsRows() {
    static const TordpRows rows = {
        {"Detail",
         {{"MatName", "المادة", "Material", 1800},
          {"WhrID", "المستودع", "Warehouse", 2200},
          {"MwlBalance", "الرصيد", "Balance", 1100},
          {"MwlMin", "الحد الأدنى", "Minimum", 1100},
          {"MwlState", "الحالة", "State", 1600},
          {"SaleRequest", "طلبات البيع", "Sale requests", 1300},
          {"SaleBalance", "الرصيد بعد الطلبات", "Balance after requests", 2400}}},
    };
    return rows;
}

// The rows are in InProdSection and not in Detail. The name has to be that of a section of the
// report, because OrdpBuildDesign looks it up and uses it at once.
const TordpRows& OrdpProdQntRows() {
    static const TordpRows rows = {
        {"InProdSection",
         {{"MatName", "المادة الاولية", "Raw material", 2500},
          {"InProdQnt", "الكمية المطلوبة", "Quantity needed", 1500},
          {"ShortQnt", "النقص", "Shortage", 1200}}},
    };
    return rows;
}

// Debit and Credit are titled as what came in and what went out. A sale moves the Credit column,
// and its value is counted before tax: 2 x 1234567.8912 = 2469135.7824.
const TordpRows& OrdpMovementRows() {
    static const TordpRows rows = {
        {"HeaderDetail", {{"MatName", "المادة", "Material", 3000}}},
        {"Detail",
         {{"cmfDate", "التاريخ", "Date", 1500},
          {"Debit", "الوارد", "In", 1200},
          {"Credit", "الصادر", "Out", 1200},
          {"Count", "العدد", "Lines", 900},
          {"Total", "القيمة", "Value", 1600}}},
    };
    return rows;
}

// The designs of the day limits, production dictates and line taxes.
const TordpRows& OrdpDayLimitsRows() {
    // RemainQnt is the limit less what was requested for the day: with a limit of 10 and a request
    // of 2 it prints 8.
    static const TordpRows rows = {
        {"Detail",
         {{"OrdDeliverDate", "تاريخ التسليم", "Delivery date", 1500},
          {"MatName", "المادة", "Material", 2500},
          {"OrdQnt", "المطلوب", "Requested", 1200},
          {"LimitQnt", "الحد اليومي", "Day limit", 1200},
          {"RemainQnt", "المتبقي من الحد", "Left of the limit", 1800}}},
    };
    return rows;
}

// ProdRemain is ProdRequest less ProdDeliver: a dictate of 5 with nothing made yet shows 5, 0 and
// 5.
const TordpRows& OrdpProdDictatesRows() {
    static const TordpRows rows = {
        {"Detail",
         {{"JurMunNumber", "الرقم", "No.", 900},
          {"OrdDate", "التاريخ", "Date", 1300},
          {"MatName", "المادة", "Material", 2200},
          {"ProdRequest", "المطلوب إنتاجه", "To make", 1400},
          {"ProdDeliver", "المنتج", "Made", 1200},
          {"ProdRemain", "المتبقي", "Left", 1200}}},
    };
    return rows;
}

// One row for a tax of an order line, with its rate beside its value, for example 15 and 1.0001.
const TordpRows& OrdpOtmTaxesRows() {
    static const TordpRows rows = {
        {"Detail",
         {{"JurMunNumber", "الرقم", "No.", 900},
          {"MatName", "المادة", "Material", 2000},
          {"OtxTaxName", "الضريبة", "Tax", 2400},
          {"OtxTaxRate", "النسبة", "Rate", 900},
          {"OtxTaxValue", "قيمة الضريبة", "Tax value", 1500}}},
    };
    return rows;
}

// The designs of the accounts by materials (one "Compare" cell, split per
// material and titled by its name) and of the quotations followed.
const TordpRows& OrdpAccMatsRows() {
    // "Compare" has no caption of its own, so OrdpBuildDesign leaves its title alone and the
    // material's name can take that place.
    static const TordpRows rows = {
        {"Detail", {{"AccCode", "رمز الحساب", "Code", 900}, {"AccName", "الحساب", "Account", 2500}, {"Compare", nullptr, nullptr, 1200}}},
    };
    return rows;
}

// The quotation's number, date and account head the group; the Detail row then follows each of its
// lines from what was quoted to what was requested, delivered and repealed.
const TordpRows& OrdpQuotationsRows() {
    static const TordpRows rows = {
        {"HeaderDetail",
         {{"JurMunNumber", "رقم العرض", "Quotation No.", 1200},
          {"OrdDate", "التاريخ", "Date", 1400},
          {"AccName", "الحساب", "Account", 2500}}},
        {"Detail",
         {{"MatName", "المادة", "Material", 2200},
          {"Quotation", "المعروض", "Quoted", 1200},
          {"Request", "المطلوب", "Requested", 1200},
          {"Deliver", "المسلم", "Delivered", 1200},
          {"Repeal", "الملغى", "Repealed", 1200},
          {"Notes", "الملاحظات", "Notes", 2200}}},
    };
    return rows;
}

// The design of vReport: the rows' cells with their captions in the
// direction's language and fixed guids (vSeed), so that the stored text is
// the same at every run.
void OrdpBuildDesign(TpmrDesignReport& vReport, const TordpRows& vRows, bool vRightToLeft, const char* vNote,
                     Integer vSeed) {
    // The direction, the language and the choice of captions below all follow the one flag, so a
    // design never mixes them.
    vReport.SetBidiMode(vRightToLeft ? prbRightToLeft : prbLeftToRight);
    vReport.SetLangName(vRightToLeft ? "Arabic" : "English");
    vReport.SetNote(vNote);
    // The runner serves here only to lay out the rows through Show; it is not run, so the report
    // reads no orders while its design is made.
    kvtest::TReportRunner runner(vReport);
    // Counts on through all the rows of the design and does not start again at each section, which
    // keeps the guids within one design apart.
    Integer serial = 0;
    for (const auto& [section, cells] : vRows) {
        std::vector<std::string> names;
        for (const TordpCell& cell : cells)
            names.push_back(cell.Layout);
        runner.Show(section, names);
        // The section is used without a check, so a name in the tables that the report does not
        // have would fail here.
        auto* pmrSection = static_cast<TpmrSection*>(vReport.Sections()->Find(section));
        // Show has just added a design row at the section's end. Its cells come in the order of
        // the names given, so the walk below steps through both lists together.
        TkvrDesignCell* made = pmrSection->DesignRows()->Last()->First();
        for (const TordpCell& cell : cells) {
            auto* design = static_cast<TpmrDesignCell*>(made);
            design->SetWidth(cell.Width);
            // Amounts without the sign a sale stores them with; a stock balance keeps its sign.
            const std::string layout = cell.Layout;
            // Absolute is what a layout gets unless it is named here. A new column whose sign
            // means something, such as another balance, has to be added to this list, or a
            // shortage would print like a surplus.
            design->SetIsAbsolute(layout != "SaleBalance" && layout != "MatBalance" && layout != "MwlBalance");
            // The seed times 100 plus the cell's place: the third cell of seed 1 gets 103, filled
            // up with zeros to the twelve digits of the guid's last part. The seeds stay apart as
            // long as a design has fewer than 100 cells.
            const std::string number = std::to_string(vSeed * 100 + ++serial);
            design->SetGuid("{0D0E7A11-0000-4000-8000-" + std::string(12 - number.size(), '0') + number + "}");
            // The QR code, the signature and the compared quantity have no caption and skip both
            // settings.
            if (cell.Arabic != nullptr) {
                design->SetTitle(vRightToLeft ? cell.Arabic : cell.English);
                // Headers and footers print the caption with the value in the same cell. The other
                // sections hold columns and get a row of titles at the end of the loop instead.
                design->SetAddTitle(section == "HeaderDetail" || section == "FooterDetail");
            }
            // The code needs a height of its own, as a row made for a line of text would leave it
            // too small to scan.
            if (std::string(cell.Layout) == "OrdQR") {
                design->SetBarType(bcQRCode);
                design->SetHeight(140);
                design->SetAutoFit(true);
            }
            // Moves on in every round, also for a cell without a caption; otherwise the cells
            // after it would take the wrong widths and titles.
            made = made->Next();
        }
        // The serials print without a row of titles. Headers and footers already carry their
        // captions in the cells.
        if (section != "HeaderDetail" && section != "FooterDetail" && section != "OrdSerialsDetails")
            pmrSection->SetAppendDetailTitles(true);
    }
}

class TordReportsPrintTest : public TordReportsFirmTest {
public:
    // The dictate's order kind and the two materials are written before the user logs in, after
    // the rows of the firm itself. Both materials are of class 4, the class the tests also put in
    // the bands they build by hand.
    void BeforeLogIn() override {
        TordReportsFirmTest::BeforeLogIn();
        AddKind<TordProdDictatesMuniment>(kindProdDictate, "أمر إنتاج", "ordProdDictate", {});
        Run("insert into \"Materials\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"MatClass\") values (7, '07', 'خشب', 4), "
            "(8, '08', 'طاولة', 4)");
    }
    void SetUp() override {
        TordReportsFirmTest::SetUp();
        // GoogleTest comes back here even when the base's SetUp has skipped or failed, so the rest
        // has to be held back by hand.
        if (IsSkipped() || HasFatalFailure()) return;
        stcClasses::RegisterBilModels();
    }

    // The taxed lines of an order carry a value tax (8, 15 %), the rest none.
    Int64 Sale(const std::vector<std::tuple<Integer, const char*, double, const char*>>& vLines) {
        // Request's defaults make it a sale request with direction -1, which is why the quantities
        // and totals in the expected rows are negative.
        return Request(vLines);
    }
    // Passes the report on through vKeep for tests that go on using it after the run, to read its
    // taxes or to mark it as printed.
    kvtest::TReportDump Print(const ordtest::TRunParams& vParams, const ordtest::TRunCells& vCells,
                              std::unique_ptr<TrepOrdPrint>* vKeep = nullptr) {
        return RunReport<TrepOrdPrint>(vParams, vCells, vKeep);
    }
};

// With KV_SCREENS_PNG_DIR set, the PDF and PNG files are written there and can be looked at after
// the run. An unset or empty variable means the temporary folder, so the caller keeps vDir alive
// for as long as it uses the files.
std::string OrdpPNGFolder(const kvtest::TempDir& vDir) {
    const char* out = std::getenv("KV_SCREENS_PNG_DIR");
    return out != nullptr && *out != '\0' ? std::string(out) : vDir.Path().string();
}

} // namespace

// The shipped designs as the designer stores them: made here, compared with
// (or, with KV_UPDATE_GOLDEN=1, written to) resource/designs.
TEST_F(TordReportsPrintTest, TheShippedDesignsAreTheDesignersText) {
    for (const bool rtl : {false, true}) {
        const char* direction = rtl ? "rtl" : "ltr";
        SCOPED_TRACE(direction);
        // "_Extension" tells the two stored designs of one report apart, "ltr" and "rtl";
        // SaveReport below stores each under its own.
        const ordtest::TRunParams bag = Bag({{"_Extension", direction}});
        std::unique_ptr<TrepOrdPrint> print = rtl::New<TrepOrdPrint>(bag);
        OrdpBuildDesign(*print, OrdpPrintRows(), rtl, rtl ? "طباعة الطلبية" : "Order print", 1);
        // Saves the design in the database. The files are written from there by ExportReports,
        // once all the designs of both directions have been saved.
        print->Profiler()->SaveReport();
        std::unique_ptr<TrepOrders> orders = rtl::New<TrepOrders>(Bag({{"_Extension", direction}}));
        OrdpBuildDesign(*orders, OrdpOrdersRows(), rtl, rtl ? "الطلبيات" : "Orders", 2);
        orders->Profiler()->SaveReport();
        std::unique_ptr<TrepOrdItems> items = rtl::New<TrepOrdItems>(Bag({{"_Extension", direction}}));
        OrdpBuildDesign(*items, OrdpItemsRows(), rtl, rtl ? "مواد الطلبيات" : "Order lines", 3);
        items->Profiler()->SaveReport();
        // Takes the report over, so it is gone once its design is saved. The seeds go on from 4,
        // as 1 to 3 are used above; two reports with the same seed would get the same cell guids.
        const auto save = [&](auto vReport, const TordpRows& vRows, const char* vArabic, const char* vEnglish,
                              Integer vSeed) {
            OrdpBuildDesign(*vReport, vRows, rtl, rtl ? vArabic : vEnglish, vSeed);
            vReport->Profiler()->SaveReport();
        };
        save(rtl::New<TrepOrdReviews>(bag), OrdpReviewsRows(), "مراجعة الطلبيات", "Order reviews", 4);
        save(rtl::New<TrepOrdMaterials>(bag), OrdpMaterialsRows(), "الطلبيات حسب المادة", "Orders by material", 5);
        save(rtl::New<TrepOrdBalances>(bag), OrdpBalancesRows(), "أرصدة المواد مع الطلبيات", "Balances with orders", 6);
        save(rtl::New<TrepOrdMatWhrLimits>(bag), OrdpWhrLimitsRows(), "حدود المستودعات مع الطلبيات",
             "Warehouse limits with orders", 7);
        save(rtl::New<TrepOrdProdQnt>(bag), OrdpProdQntRows(), "احتياجات أوامر الإنتاج", "Production dictates' needs", 8);
        save(rtl::New<TrepOtmMovement>(bag), OrdpMovementRows(), "حركة مواد الطلبيات", "Order-line movement", 9);
        save(rtl::New<TrepOrdDayLimits>(bag), OrdpDayLimitsRows(), "حدود الطلب اليومية", "Order day limits", 10);
        save(rtl::New<TrepOrdProdDictates>(bag), OrdpProdDictatesRows(), "تقرير أوامر الإنتاج", "Production dictates",
             11);
        save(rtl::New<TrepOtmTaxes>(bag), OrdpOtmTaxesRows(), "ضرائب مواد الطلبيات", "Order-line taxes", 12);
        save(rtl::New<TrepOrdAccMats>(bag), OrdpAccMatsRows(), "الحسابات حسب المواد", "Accounts by materials", 13);
        save(rtl::New<TrepOrdQuotations>(bag), OrdpQuotationsRows(), "متابعة عروض الأسعار", "Quotations followed", 14);
    }
    const kvtest::TempDir dir;
    // 14 reports in 2 directions. A further report changes this number, and the one expected by
    // the two tests that import the designs.
    ASSERT_EQ(vqeReports::ExportReports(Transaction(), dir.Path().string()), 28);
    // Goes by the module's own list of reports, so a report listed there without a design saved
    // above is noticed: its file cannot be opened and its text comes out empty.
    for (const std::string& report : ordReports::ReportNames())
        for (const char* direction : {"ltr", "rtl"}) {
            const std::string name = report + "." + direction;
            // Opened as binary, so that the bytes are compared as they were written, without any
            // change to line ends.
            std::ifstream file(dir.Path() / name, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            kvtest::ExpectGoldenFile(bytes, "resource/designs/" + name);
        }
}

TEST_F(TordReportsPrintTest, EachOrderOfARunGetsItsHeaderAndSumsAndTheRunItsTaxes) {
    // Sums to expect: 2 x 10 + 1 x 50 = 70 before tax, 3 of tax, 73 together. The second order
    // gives 100, 15 and 115.
    const Int64 first = Sale({{3, "2", 10, "3"}, {4, "1", 50, "0"}});
    const Int64 second = Sale({{6, "1", 100, "15"}});
    const kvtest::TReportDump dump =
        Print(Bag(), {{"HeaderDetail", {"OrdID"}},
                      {"Detail", {"MatName", "OtmQnt"}},
                      {"FooterDetail", {"sumOtmPreTotal", "sumOtmPreTax", "sumOtmTax", "OrdTotal"}},
                      {"OrdTaxesDetails", {"OtxTaxName", "OtxPreTax", "OtxTaxValue"}},
                      {"TotalTaxesDetails", {"OtxTaxName", "OtxPreTax", "OtxTaxValue"}}});
    const std::string a = std::to_string(first);
    const std::string b = std::to_string(second);
    std::vector<std::string> lines;
    // An empty list of names stands for all sections, so the rows come in the order they were
    // printed. Each line starts with its section's name, which lets one comparison check that an
    // order's footer follows its own lines and comes before the next header.
    for (const kvtest::TReportDumpRow* row : dump.Of({}))
        if (row->Section != "DetailTitles" && !row->Cells.empty()) {
            std::string line = row->Section;
            for (const kvtest::TReportDumpCell& cell : row->Cells)
                line += " " + cell.Text;
            lines.push_back(line);
        }
    // The firm's own order has no lines and gets no header here, so the run holds just the two
    // orders saved above. All amounts are negative, as both are sales.
    const std::vector<std::string> expected = {
        "HeaderDetail " + a,
        "Detail سكر -2",
        "Detail ثلاجة -1",
        "FooterDetail -70 -70 -3 -73",
        "HeaderDetail " + b,
        "Detail أرز -1",
        "FooterDetail -100 -100 -15 -115",
        "OrdTaxesDetails ضريبة القيمة المضافة -100 -15",
    };
    EXPECT_EQ(lines, expected) << "the order taxes are the last order's" << dump.Text();
    // The run's taxes: the untaxed fridge under entry 0, the value tax of both orders.
    std::unique_ptr<TrepOrdPrint> report;
    (void)Print(Bag(), {{"HeaderDetail", {"OrdID"}}}, &report);
    // A reference into the report, which therefore has to stay alive while the entries are read.
    // The index is the tax's ID, with 0 for lines without a tax.
    const TBilTaxesArray& taxes = report->TotalTaxes();
    // Entry 8 is read below, so there must be at least nine.
    ASSERT_GT(taxes.size(), 8u);
    // One line of the whole run had no tax: the fridge, with 50.
    EXPECT_EQ(taxes[0].Hit, 1);
    EXPECT_EQ(taxes[0].PreTax, Currency(-50));
    EXPECT_EQ(taxes[0].Tax, Currency());
    // Both orders add up here: 20 of sugar and 100 of rice make 120, and their taxes 3 + 15 = 18.
    EXPECT_EQ(taxes[8].PreTax, Currency(-120));
    EXPECT_EQ(taxes[8].Tax, Currency(-18));
    // OrdTaxes starts again with each order while TotalTaxes goes on, so after the run it holds
    // just the second order, whose one line is taxed.
    EXPECT_EQ(report->OrdTaxes()[0].Hit, 0) << "the last order has no untaxed line";
}

TEST_F(TordReportsPrintTest, TheMaterialSummaryAddsSiblingsUnderTheirParent) {
    // A book that the materials can be put under. It is on no order line itself and shows up only
    // when the summary goes by parents.
    Run("insert into \"Materials\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\") values (20, '20', 'مواد "
        "غذائية', true)");
    // Sugar and rice become siblings; the fridge stays without a parent.
    Run("update \"Materials\" set \"ElmParent\" = 20 where \"ElmID\" in (3, 6)");
    (void)Sale({{3, "2", 10, "0"}, {6, "3", 5, "0"}, {4, "1", 50, "0"}});
    // The flag is given as text, and Bag turns "true" and "false" into booleans.
    const auto summary = [&](const char* vUseParent) {
        std::vector<std::string> lines;
        const kvtest::TReportDump dump =
            Print(Bag({{"UseMatParent", vUseParent}}), {{"MatBalancesDetails", {"MatName", "sumMatCredit", "sumMatTotal"}}});
        for (const kvtest::TReportDumpRow* row : dump.Of({"MatBalancesDetails"}))
            lines.push_back(row->Cell("MatName") + " " + row->Cell("sumMatCredit") + " " + row->Cell("sumMatTotal"));
        return lines;
    };
    // In the material buffers' order, by name.
    EXPECT_EQ(summary("false"), (std::vector<std::string>{"أرز 3 -15", "ثلاجة 1 -50", "سكر 2 -20"}));
    // Quantities and values of the siblings are added: 2 + 3 = 5, and -20 + -15 = -35.
    EXPECT_EQ(summary("true"), (std::vector<std::string>{"مواد غذائية 5 -35", "ثلاجة 1 -50"}))
        << "sugar and rice under their book; the fridge, at the root, under itself";
}

TEST_F(TordReportsPrintTest, ADictatesLinePrintsTheRawMaterialsOfItsModelScaledToIt) {
    // A table is made of 2 boards.
    std::unique_ptr<TProdBilModel> model = rtl::New<TProdBilModel>();
    // The model's lines are told apart by their sign: 1 of material 8 is what is made, -2 of
    // material 7 is what it uses up.
    for (const auto& [material, qnt] : std::vector<std::pair<Integer, const char*>>{{8, "1"}, {7, "-2"}}) {
        std::unique_ptr<TBilItemModel> line = rtl::New<TBilItemModel>();
        line->SetElement(material);
        line->SetQnt(ordtest::WriterMoney(qnt));
        line->SetSize(1);
        model->Add(std::move(line));
    }
    // The model is stored as text in its own format. SQLStr quotes it, since the text may hold
    // characters that would end the SQL string.
    Run("insert into \"Models\" (\"MdlID\", \"MdlGuid\", \"MdlName\", \"MdlData\") values (" + std::to_string(mdlBoard) +
        ", 'ProdBill', 'طاولة من الخشب', " + prmSQL::SQLStr(model->VQLString()).str() + ")");
    // The lines are built band by band instead of through Request, because a line has to point to
    // its model.
    std::unique_ptr<TOrdWriter> writer = OrdWriter(kindProdDictate);
    for (const auto& [material, qnt, modelID] :
         std::vector<std::tuple<Integer, const char*, Integer>>{{8, "5", mdlBoard}, {3, "4", 0}}) {
        // The fields are filled in first, then Fixup is called, and only then is the band given to
        // the writer. A model of 0 means that the line has none.
        TBtmBand band = TBtmBand::Create(material);
        band.Qnt = ordtest::WriterMoney(qnt);
        band.UntSize = 1;
        band.Model = modelID;
        band.ElmClassID = 4;
        (void)band.Fixup(1);
        writer->RegisterBand(band);
    }
    (void)SaveOrder(*writer, false);
    const kvtest::TReportDump dump =
        Print(Bag(), {{"Detail", {"MatName", "ProdRequest", "ProdDeliver", "ProdRemain", "ProdBalance"}},
                      {"ProdMaterialsDetails", {"ProdMaterial", "ProdQnt"}}});
    std::vector<std::string> lines;
    // Asking for both sections at once keeps the order of printing, so a raw material is seen
    // directly below the line it belongs to.
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail", "ProdMaterialsDetails"})) {
        std::string line = row->Section;
        for (const kvtest::TReportDumpCell& cell : row->Cells)
            line += " " + cell.Text;
        lines.push_back(line);
    }
    // The model makes 1 table from 2 boards, so the line's 5 tables need 5 / 1 x 2 = 10. The
    // quantity prints positive although the model holds it as -2. The four numbers of a Detail row
    // are requested, made, left and in stock.
    EXPECT_EQ(lines, (std::vector<std::string>{"Detail طاولة 5 0 5 0", "ProdMaterialsDetails 07 – خشب 10",
                                               "Detail سكر 4 0 4 30"}))
        << "5 tables need 10 boards; a line without a model prints none; sugar's stock is 30";
}

TEST_F(TordReportsPrintTest, ASignatureWhoseDigestDoesNotMatchLeavesTheCellEmpty) {
    const Int64 order = Sale({{3, "1", 10, "0"}});
    // The hash has the form of a digest but does not belong to the data stored beside it.
    Session->WriteBond("OrdESign", "Data", order, "{\"Data\":\"AAAA\",\"Hash\":\"00112233445566778899aabbccddeeff\"}");
    const kvtest::TReportDump dump = Print(Bag(), {{"FooterDetail", {"OrdESign", "sumOtmPreTotal"}}});
    const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"FooterDetail"});
    // One order, so one footer row; it has to exist before its cells are read.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->Cell("OrdESign"), "");
    // The footer's other cell still prints, so a signature that is turned down empties its own
    // cell and does not stop the order from printing.
    EXPECT_EQ(rows[0]->Cell("sumOtmPreTotal"), "-10");
}

TEST_F(TordReportsPrintTest, APrintedRunRecordsEachOrderOnceAndAPreviewNone) {
    const std::vector<Int64> orders = {Sale({{3, "1", 10, "0"}}), Sale({{4, "1", 20, "0"}}), Sale({{6, "1", 30, "0"}})};
    // One number for each printed order, in the order of their IDs. Without any entry string_agg
    // gives null, which coalesce turns into an empty text.
    const auto counts = [&] {
        return Read("select coalesce(string_agg(\"PrntCount\"::text, ',' order by \"PrntRefID\"), '') from "
                    "\"PrintTotals\" where \"PrntGuid\" = 'Orders'");
    };
    // The report is kept, as HitPrinted records the orders of the run that was just made and needs
    // the same object.
    std::unique_ptr<TrepOrdPrint> report;
    (void)Print(Bag(), {{"HeaderDetail", {"OrdID"}}}, &report);
    EXPECT_EQ(counts(), "") << "generated, shown, not printed";
    // The entries are written by this call and not by the run itself, so a preview leaves none.
    report->HitPrinted();
    EXPECT_EQ(counts(), "1,1,1") << "three orders, three entries";
    // The cell reads 1 for an order that was never printed, as the orders list test shows, and 2
    // once a printing is recorded. This second run is not marked as printed and adds no entry.
    const kvtest::TReportDump again = Print(Bag(), {{"HeaderDetail", {"OrdID", "AplgCount"}}});
    for (const kvtest::TReportDumpRow* row : again.Of({"HeaderDetail"}))
        EXPECT_EQ(row->Cell("AplgCount"), "2");
    (void)orders;
}

TEST_F(TordReportsPrintTest, AnOrderPrintsToPDFInBothDirectionsWithItsQR) {
    prmEngines::OptionManager()->GetOption("aoptCompanyName")->SetValue(std::string("مؤسسة النور التجارية"));
    prmEngines::OptionManager()->GetOption("aoptCompanyTaxNumber")->SetValue(std::string("300055566600003"));
    // 2 x 10.5 = 21 with a tax of 3.15, and one line with a large price and four decimals, which
    // shows whether digits are lost or cut off in a cell.
    const Int64 order = Sale({{3, "2", 10.5, "3.15"}, {6, "1", 1234567.8912, "0"}});
    // Reads the design files of the source folder into the database, so the reports below print
    // through them. There are 28, one for each report and direction.
    ASSERT_EQ(vqeReports::ImportReports(Transaction(), kvtest::SourcePath("resource/designs")), 28);
    const kvtest::TempDir dir;
    // The number is given out when the order is saved, so it is read back and not written into the
    // expected words.
    const std::string number = Read("select \"JurMunNumber\" from \"Journals\" where \"JurID\" = (select "
                                    "\"OrdJournal\" from \"Orders\" where \"OrdID\" = " +
                                    std::to_string(order) + ")");
    for (const char* direction : {"ltr", "rtl"}) {
        SCOPED_TRACE(direction);
        // The PDF and the picture made from it share this name and differ in their ending.
        const std::string prefix = OrdpPNGFolder(dir) + "/orders-print-" + direction;
        const std::string file = prefix + ".pdf";
        // The names and the values are matched by position, so both lists have to be changed
        // together. "OrdID" limits the run to this order, and the viewer writes to the file named
        // by "PDFExportFileName".
        std::unique_ptr<TrepOrdPrint> report = rtl::New<TrepOrdPrint>(prmClasses::MakeParams(
            {"Viewer", "PDFExportFileName", "_Extension", "OrdID", "_IsInternal"},
            {TValue::From(std::string("PMRPDFPRINTVIEWER")), TValue::From(file), TValue::From(std::string(direction)),
             TValue::From(std::to_string(order)), TValue::From(true)}));
        report->Prepare();
        // Prepare has to come first, since it is what reads the stored design. The one Detail row
        // is that of OrdpPrintRows.
        ASSERT_EQ(report->Detail()->DesignRows()->Count(), 1) << "the stored design is read";
        ASSERT_TRUE(report->Show());
        ASSERT_TRUE(std::filesystem::exists(file));
        int status = 0;
        // The "-" at the end makes pdftotext write to its standard output, and -layout keeps the
        // cells of a row on one line.
        std::string text = kvtest::RunTool({"pdftotext", "-layout", file, "-"}, status);
        ASSERT_EQ(status, 0);
        // Arabic text can come out of a PDF as presentation forms, the shapes a letter takes
        // within a word. This normalization turns them back into plain letters, without which the
        // expected words would not be found.
        text = QString::fromStdString(text).normalized(QString::NormalizationForm_KC).toStdString();
        const bool rtl = std::string(direction) == "rtl";
        // Sums: 21 + 3.15 = 24.15 for the sugar line, 21 + 1234567.8912 = 1234588.8912 before tax,
        // and 1234592.0412 with it. The two captions show that the design of the right language
        // was used.
        for (const std::string& word :
             {number, std::string("شركة النور للتجارة"), std::string("سكر"), std::string("أرز"),
              std::string("24.15"), std::string("1234567.8912"), std::string("1234588.8912"),
              std::string("1234592.0412"), std::string(rtl ? "الإجمالي قبل الضريبة" : "Total before tax"),
              std::string(rtl ? "رقم الطلبية" : "Order No.")})
            EXPECT_NE(text.find(word), std::string::npos) << word;
        EXPECT_EQ(text.find("-1234"), std::string::npos) << "amounts print without their sign";
        // Fails again once a word was not found, so that the whole text of the page is printed
        // with the failure.
        EXPECT_FALSE(HasFailure()) << text;
        (void)kvtest::RunTool({"pdftoppm", "-png", "-r", "150", "-f", "1", "-l", "1", "-singlefile", file, prefix},
                              status);
        // With -singlefile the picture is named exactly prefix.png, without a page number, and
        // that is the name the next step opens.
        ASSERT_EQ(status, 0);
        // The code is read from the drawn page and not from the report's cell, so its size and
        // sharpness count as well as its text.
        const std::string qr = kvtest::RunTool({"zbarimg", "-q", "--raw", prefix + ".png"}, status);
        ASSERT_EQ(status, 0) << qr;
        // zbarimg ends its output with a line break, which is not part of the code and has to go
        // before the fields are read.
        const std::vector<std::pair<int, std::string>> fields = prmClasses::prmReadTLV(rtl::Trim(qr));
        ASSERT_EQ(fields.size(), 5u) << qr;
        EXPECT_EQ(fields[0].second, "مؤسسة النور التجارية");
        EXPECT_EQ(fields[1].second, "300055566600003");
        // The order's total with tax, without the sign it is stored with. The time, at index 2, is
        // left out of the checks because it changes with each run.
        EXPECT_EQ(fields[3].second, "1234592.0412");
        EXPECT_EQ(fields[4].second, "3.15");
    }
    // Emptied again, because the options live on in the process after the test.
    prmEngines::OptionManager()->GetOption("aoptCompanyName")->SetValue(std::string());
    prmEngines::OptionManager()->GetOption("aoptCompanyTaxNumber")->SetValue(std::string());
}

// The reviews, materials, balances, warehouse limits, production needs and
// movement reports through their shipped designs to PDF, in both directions.
TEST_F(TordReportsPrintTest, TheStockAndReviewReportsPrintToPDFInBothDirections) {
    // 2 x 1234567.8912 = 2469135.7824 before tax and 2469136.7825 with it. The reports below
    // differ in which of the two they show.
    const Int64 order = Sale({{3, "2", 1234567.8912, "1.0001"}});
    // The day limits go by the delivery date, so the order needs one. Together with the limit of
    // 10 inserted next, its 2 leave 8.
    Run("update \"Orders\" set \"OrdDeliverDate\" = '2024-03-09' where \"OrdID\" = " + std::to_string(order));
    Run("insert into \"OrdDayLimits\" (\"OdlElement\", \"OdlQnt\") values (3, 10)");
    // The same model as in the dictate test, 2 boards for a table, so that the 5 tables below need
    // 10 boards.
    std::unique_ptr<TProdBilModel> model = rtl::New<TProdBilModel>();
    for (const auto& [material, qnt] : std::vector<std::pair<Integer, const char*>>{{8, "1"}, {7, "-2"}}) {
        std::unique_ptr<TBilItemModel> line = rtl::New<TBilItemModel>();
        line->SetElement(material);
        line->SetQnt(ordtest::WriterMoney(qnt));
        line->SetSize(1);
        model->Add(std::move(line));
    }
    Run("insert into \"Models\" (\"MdlID\", \"MdlGuid\", \"MdlName\", \"MdlData\") values (" + std::to_string(mdlBoard) +
        ", 'ProdBill', 'طاولة من الخشب', " + prmSQL::SQLStr(model->VQLString()).str() + ")");
    std::unique_ptr<TOrdWriter> writer = OrdWriter(kindProdDictate);
    TBtmBand band = TBtmBand::Create(8);
    band.Qnt = ordtest::WriterMoney("5");
    band.UntSize = 1;
    band.Model = mdlBoard;
    band.ElmClassID = 4;
    (void)band.Fixup(1);
    // Gives the production reports their data: 5 tables to make, with nothing made yet.
    writer->RegisterBand(band);
    (void)SaveOrder(*writer, false);
    // A quotation of 1234567.8912 of wood, never requested; "ShowID" 1 gives the sale side.
    std::unique_ptr<TOrdWriter> quote = OrdWriter(ordtest::kindQuotation);
    (void)OrdLine(*quote, 7, "1234567.8912", 1, "0", 0, [](TBtmBand& vBand) { vBand.Note = "نقدا"; });
    const Int64 quoted = SaveOrder(*quote, false);
    // As with the order's number below, the quotation's number is given out on saving and has to
    // be read back.
    const std::string quotation = Read("select \"JurMunNumber\" from \"Journals\" where \"JurID\" = (select "
                                       "\"OrdJournal\" from \"Orders\" where \"OrdID\" = " +
                                       std::to_string(quoted) + ")");
    ASSERT_EQ(vqeReports::ImportReports(Transaction(), kvtest::SourcePath("resource/designs")), 28);
    const std::string number = Read("select \"JurMunNumber\" from \"Journals\" where \"JurID\" = (select "
                                    "\"OrdJournal\" from \"Orders\" where \"OrdID\" = " +
                                    std::to_string(order) + ")");
    const kvtest::TempDir dir;
    struct TCase {
        const char* Report;
        // Makes the report once its parameters are known, as a pointer to the common base, so that
        // one loop can run all the classes.
        std::function<std::unique_ptr<TpmrDesignReport>(const ordtest::TRunParams&)> Make;
        std::vector<std::string> Words; // besides the title
        // The caption of one column in each language. It tells whether the design of the wanted
        // direction was used, as the words before it are the same in both.
        const char* Arabic;
        const char* English;
    };
    // The argument is there for its type alone: type_identity carries the report's class into the
    // inner function without a report being made. Nothing is captured, so the result can be kept
    // in a std::function.
    const auto make = [](auto vClass) {
        return [](const ordtest::TRunParams& vParams) -> std::unique_ptr<TpmrDesignReport> {
            return rtl::New<typename decltype(vClass)::type>(vParams);
        };
    };
    // Where the numbers come from: the reviews show the total with tax and the movement the value
    // before it; the balances show 30 in stock and 30 - 2 = 28 after the request; the production
    // needs show 5 x 2 = 10.
    const std::vector<TCase> cases = {
        {"repOrdReviews", make(std::type_identity<TrepOrdReviews>()), {number, "شركة النور للتجارة", "2469136.7825"},
         "المسلم", "Delivered"},
        {"repOrdMaterials", make(std::type_identity<TrepOrdMaterials>()), {"سكر", number, "شركة النور للتجارة"},
         "المطلوب", "Ordered"},
        {"repOrdBalances", make(std::type_identity<TrepOrdBalances>()), {"سكر", "30", "28"}, "الرصيد بعد الطلبات",
         "Balance after requests"},
        {"repOrdMatWhrLimits", make(std::type_identity<TrepOrdMatWhrLimits>()), {"سكر", "المستودع الرئيسي", "28"},
         "طلبات البيع", "Sale requests"},
        {"repOrdProdQnt", make(std::type_identity<TrepOrdProdQnt>()), {"خشب", "10"}, "الكمية المطلوبة",
         "Quantity needed"},
        {"repOtmMovement", make(std::type_identity<TrepOtmMovement>()), {"سكر", "2469135.7824"}, "الصادر", "Out"},
        {"repOrdDayLimits", make(std::type_identity<TrepOrdDayLimits>()), {"سكر", "2", "10", "8"}, "الحد اليومي",
         "Day limit"},
        {"repOrdProdDictates", make(std::type_identity<TrepOrdProdDictates>()), {"طاولة", "5"}, "المطلوب إنتاجه",
         "To make"},
        {"repOtmTaxes", make(std::type_identity<TrepOtmTaxes>()), {number, "سكر", "ضريبة القيمة المضافة", "15", "1.0001"},
         "قيمة الضريبة", "Tax value"},
        {"repOrdAccMats", make(std::type_identity<TrepOrdAccMats>()), {"شركة النور للتجارة", "سكر", "2"}, "الحساب",
         "Account"},
        {"repOrdQuotations", make(std::type_identity<TrepOrdQuotations>()),
         {quotation, "شركة النور للتجارة", "خشب", "1234567.8912", "نقدا"}, "المعروض", "Quoted"},
    };
    // Eleven reports in two directions. The printed order has its own test above; the orders list
    // and the order lines are not printed here.
    for (const TCase& c : cases)
        for (const char* direction : {"ltr", "rtl"}) {
            SCOPED_TRACE(std::string(c.Report) + "." + direction);
            const std::string file = OrdpPNGFolder(dir) + "/" + c.Report + "-" + direction + ".pdf";
            // One set of parameters for all the reports; the names and the values are matched by
            // position. There is no order ID among them, so each report runs over everything saved
            // above.
            std::unique_ptr<TpmrDesignReport> report = c.Make(prmClasses::MakeParams(
                {"Viewer", "PDFExportFileName", "_Extension", "ShowNoLimits", "ShowBooks", "ShowID"},
                {TValue::From(std::string("PMRPDFPRINTVIEWER")), TValue::From(file), TValue::From(std::string(direction)),
                 TValue::From(true), TValue::From(false), TValue::From(Integer(1))}));
            // Reads the stored design before Show prints through it.
            report->Prepare();
            ASSERT_TRUE(report->Show());
            ASSERT_TRUE(std::filesystem::exists(file));
            int status = 0;
            std::string text = kvtest::RunTool({"pdftotext", "-layout", file, "-"}, status);
            ASSERT_EQ(status, 0);
            // The same step as for the printed order: Arabic presentation forms become plain
            // letters, so the words can be found.
            text = QString::fromStdString(text).normalized(QString::NormalizationForm_KC).toStdString();
            std::vector<std::string> words = c.Words;
            // The list is a copy, so the caption of one direction is not looked for in the other.
            words.emplace_back(std::string(direction) == "rtl" ? c.Arabic : c.English);
            for (const std::string& word : words)
                EXPECT_NE(text.find(word), std::string::npos) << word;
            // The order's value before tax is stored as a negative amount, and the designs print
            // it as absolute.
            EXPECT_EQ(text.find("-2469135"), std::string::npos) << "amounts print without their sign";
            // Prints the page's text once something has failed. HasFailure stays true for the rest
            // of the test, so the reports after the first failure print theirs as well.
            EXPECT_FALSE(HasFailure()) << text;
        }
}
