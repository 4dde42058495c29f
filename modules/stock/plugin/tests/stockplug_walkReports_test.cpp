// The stock prints and reports in the client as a new user meets them, in
// this process: the firm database the client's first start makes, the
// reference data a firm keeps before its first bill typed into the stock
// menu's cards, and a sale of two
// pieces typed into the sale kind's screen and saved there. The firm stores
// no design of its own.
//
// - The screen's Print asks the print confirmation and sends the bill to the
//   default queue of a throw-away CUPS server (tests/cupsd-test.sh); the job
//   it keeps is the bill's PDF: qpdf finds it sound, pdftotext reads the
//   material, the quantity and the totals, and zbarimg reads the QR, whose
//   total and VAT are the bill's. The screen's Preview shows the bill's rows
//   in a browser window.
// - Every entry of the stock menu's reports group opens its parameter form,
//   in the client's direction, captioned in its language; each report
//   browses without a message, and the reports over bills and materials show
//   the sale's rows.
// Each case runs in Arabic (right to left) and in English (left to right),
// the client started again in the same process; the pictures go to
// $KV_PNG_DIR when it is set.
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugSaleTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/designers/pmrBrowser.h"
#include "framework/designers/pmrPrintConfirm.h"
#include "framework/reports/pmrForms.h"
#include "framework/reports/tests/pmrTestCups.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

struct TSwrCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

constexpr const char* swrMaterial = "أرز بسمتي";

class TstockplugReportsWalkTest : public ::testing::TestWithParam<TSwrCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    // The reference data a firm keeps before its first bill typed into the
    // cards (the tax with the authority's codes when vTaxCodes), then a sale
    // of two pieces of material "101" to a new customer, typed into the sale
    // kind's screen and saved there; the screen stays open.
    TstcBilMunimentForm* SaveSale(TvqeMainForm& vMain, bool vTaxCodes = false) {
        const stpwtest::TFirstSaleData data = stpwtest::TypeFirstSaleData(vMain, vTaxCodes);
        if (!data.Complete()) return nullptr;
        TAccAgent* accounts = vqaClasses::AccAgent();
        EXPECT_NE(accounts, nullptr);
        if (accounts == nullptr) return nullptr;
        const Integer customer = vqaClasses::SpeedInsertAccount(*accounts, "شركة الأفق للمقاولات", "1201", 0, 0, false);
        const std::string sale = Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'SaleBill'");
        if (stpwtest::PrepareSaleKind(static_cast<Integer>(std::stoi(sale)), static_cast<Integer>(data.Retail),
                                      data.TaxAccount) == nullptr)
            return nullptr;
        TstcBilMunimentForm* form = stpwtest::TypeSale(vMain, customer, "101", "2", data.Warehouse);
        EXPECT_NE(form, nullptr) << ::testing::PrintToString(Boxer.Boxer->Messages);
        return form;
    }

    // The picture of a window under the case's name, checked to show something.
    std::string Keep(TCustomForm& vForm, const std::string& vName) {
        EXPECT_TRUE(stpwtest::ShowsSomething(vForm.Grab())) << vName;
        return stpwtest::Picture(vForm, "stockplug-" + vName + "-" + GetParam().Suffix);
    }
};

// The values of the tags of a QR's TLV text (Base64 of tag, length, value).
std::map<int, std::string> SwrQRTags(const std::string& vBase64) {
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(vBase64));
    std::map<int, std::string> tags;
    for (qsizetype i = 0; i + 1 < bytes.size();) {
        const int tag = static_cast<unsigned char>(bytes[i]);
        const int length = static_cast<unsigned char>(bytes[i + 1]);
        tags[tag] = bytes.mid(i + 2, length).toStdString();
        i += 2 + length;
    }
    return tags;
}

TEST_P(TstockplugReportsWalkTest, PrintOnASavedSaleSendsItsPDFToThePrinterAndPreviewShowsIt) {
    PMR_REQUIRE_CUPS();
    for (const char* tool : {"pdftotext", "qpdf", "pdftoppm", "zbarimg"})
        if (!kvtest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    const TSwrCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const size_t jobsBefore = pmrtest::TTestCups::Instance().Jobs().size();

    // The print confirmation as the user answers it: OK, no printer ticked
    // (the default queue takes the job).
    std::vector<bool> offered;
    pmrPrintConfirm::ShowDialogHook() = [&offered](TPrintPageFrom* vForm) {
        offered.push_back(vForm->PrintersBox.Items()->IndexOfName("pmrA") >= 0);
        return Integer(mrOk);
    };
    Int64 bill = 0;
    Integer previewRows = -1;
    bool previewRightToLeft = !c.RightToLeft;
    std::vector<std::string> shownTexts;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TstcBilMunimentForm* form = SaveSale(main, true);
        ASSERT_NE(form, nullptr);
        bill = form->ID();
        form->PrintClick();
        vqetest::WalkSettle();
        form->PreviewClick();
        vqetest::WalkSettle();
        if (auto* browser = vqetest::WalkShown<TpmrBrowserForm>(); browser != nullptr && browser->Report() != nullptr) {
            browser->SetBounds(0, 0, 900, 420);
            vqetest::WalkSettle();
            previewRightToLeft = browser->UseRightToLeftAlignment();
            previewRows = browser->Report()->Items()->Count();
            (void)Keep(*browser, "bill-preview");
            browser->Close();
            vqetest::WalkSettle();
        }
        shownTexts = Boxer.Boxer->Messages;
        form->Close();
        vqetest::WalkSettle();
    });
    pmrPrintConfirm::ShowDialogHook() = nullptr;
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    ASSERT_NE(bill, 0);
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    EXPECT_EQ(offered, std::vector<bool>{true}) << "the confirmation, asked once, listed the queue";
    EXPECT_GT(previewRows, 0) << "the preview showed the bill";
    EXPECT_EQ(previewRightToLeft, c.RightToLeft);

    // The one job the print sent is the bill's PDF.
    const std::vector<pmrtest::TCupsJob> jobs = pmrtest::TTestCups::Instance().Jobs();
    ASSERT_EQ(jobs.size(), jobsBefore + 1) << "one print job";
    const std::string pdf = jobs.back().Document;
    EXPECT_EQ(jobs.back().Queue, "pmrA");
    int status = 0;
    const std::string check = kvtest::RunTool({"qpdf", "--check", pdf}, status);
    EXPECT_EQ(status, 0) << check;
    const std::string text = pmrtest::PdfText(pdf);
    for (const char* word : {swrMaterial, "264.5", "230", "34.5"})
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    // A sale's quantities and amounts print as a customer reads them, unsigned.
    for (const char* word : {"-264.5", "-34.5", "-230"})
        EXPECT_EQ(text.find(word), std::string::npos) << word << "\n" << text;
    const kvtest::TempDir pages;
    (void)kvtest::RunTool({"pdftoppm", "-r", "200", "-png", pdf, (pages.Path() / "page").string()}, status);
    ASSERT_EQ(status, 0);
    std::string qr;
    for (const auto& page : std::filesystem::directory_iterator(pages.Path())) {
        const std::string read = kvtest::RunTool({"zbarimg", "-q", "--raw", page.path().string()}, status);
        if (status == 0 && !read.empty()) qr = read.substr(0, read.find_last_not_of("\r\n") + 1);
    }
    ASSERT_FALSE(qr.empty()) << "the printed bill carries its QR";
    const std::map<int, std::string> tags = SwrQRTags(qr);
    // The total with VAT and the VAT, as the bill's QR states amounts.
    EXPECT_EQ(tags.count(4) != 0 ? tags.at(4) : "", "264.5") << qr;
    EXPECT_EQ(tags.count(5) != 0 ? tags.at(5) : "", "34.5") << qr;
}

TEST_P(TstockplugReportsWalkTest, EachEntryOfTheReportsGroupOpensItsFormAndItsReportBrowses) {
    const TSwrCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;

    struct TSwrShown {
        std::string Caption;
        bool RightToLeft = false;
        Integer Rows = -1; // -1: no browser opened
    };
    std::map<std::string, TSwrShown> shown;
    std::vector<std::string> entries, messages;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TstcBilMunimentForm* sale = SaveSale(main);
        ASSERT_NE(sale, nullptr);
        sale->Close();
        vqetest::WalkSettle();
        TTBCustomItem* group = vqetest::WalkEntry(main.MenuBar()->Items(), "StcReports");
        ASSERT_NE(group, nullptr) << "the reports group on the stock menu";
        std::vector<TTBCustomItem*> items;
        stpwtest::Entries(*group, items);
        for (TTBCustomItem* item : items) {
            const std::string seed = stpwtest::SeedOf(item);
            SCOPED_TRACE(seed);
            entries.push_back(seed);
            item->Click();
            vqetest::WalkSettle();
            auto* form = vqetest::WalkShown<TvqReportForm>();
            if (form == nullptr) continue;
            TSwrShown& s = shown[seed];
            s.Caption = form->Caption();
            s.RightToLeft = form->UseRightToLeftAlignment();
            (void)Keep(*form, "report-" + seed);
            form->BrowseBtn()->Click();
            vqetest::WalkSettle();
            if (auto* browser = vqetest::WalkShown<TpmrBrowserForm>(); browser != nullptr && browser->Report() != nullptr) {
                s.Rows = browser->Report()->Items()->Count();
                browser->Close();
                vqetest::WalkSettle();
            }
            form->Close();
            vqetest::WalkSettle();
        }
        messages = Boxer.Boxer->Messages;
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(messages, std::vector<std::string>{}) << "no message was shown";
    ASSERT_GE(entries.size(), 30u) << ::testing::PrintToString(entries);
    for (const std::string& seed : entries) {
        SCOPED_TRACE(seed);
        ASSERT_EQ(shown.count(seed), 1u) << "the entry opened its form";
        const TSwrShown& s = shown.at(seed);
        EXPECT_FALSE(s.Caption.empty());
        EXPECT_FALSE(stpwtest::LooksLikeAKey(s.Caption)) << s.Caption;
        EXPECT_EQ(s.RightToLeft, c.RightToLeft);
        EXPECT_GE(s.Rows, 0) << "the report browsed";
    }
    // The reports over the sale's bill, its line and its material.
    for (const char* seed : {"repBills", "repBilItems", "repBilReviews", "repBtmTaxes", "repMatBalances", "repMatTree",
                             "repCostBilItems", "repMatCostBalances", "repMatPrices"}) {
        SCOPED_TRACE(seed);
        EXPECT_GT(shown[seed].Rows, 0) << "the sale's rows";
    }
    // One caption read back in the case's language.
    EXPECT_EQ(shown["repMatBalances"].Caption, c.RightToLeft ? "ارصدة المواد" : "Material balances");
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugReportsWalkTest,
                         ::testing::Values(TSwrCase{"", true, "rtl"}, TSwrCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TSwrCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
