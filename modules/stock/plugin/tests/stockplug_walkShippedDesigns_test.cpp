// The accounting and stock reports that ship designs, previewed from their
// menu entries as a new user meets them, in this process: the firm database
// the client's first start makes, which stores no design of its own, the
// reference data a firm keeps before its first bill typed into the stock
// menu's cards, and a sale of two pieces typed into the sale kind's screen and
// saved there (its bill, its voucher lines and its material's balance). Each
// entry opens its parameter form, whose Preview shows the report's first page
// in the design shipped for the client's direction: the page is pictured, and
// its text holds the sale's customer or material and the design's captions in
// the case's language, and no message key. Each case runs in Arabic (right to
// left) and in English (left to right), the client started again in the same
// process; the pictures go to $KV_PNG_DIR when it is set.
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugSaleTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/designers/pmrPagerPreview.h"
#include "framework/reports/pmrForms.h"
#include "framework/reports/pmrPreview.h"
#include "framework/reports/tests/pmrTestCups.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>
#include <QRectF>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

struct TswdCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

constexpr const char* swdCustomer = "شركة الأفق للمقاولات";
constexpr const char* swdMaterial = "أرز بسمتي";

// An entry and what its first page shows: a row's name and a column's caption.
// The e-invoicing reports have no row on a firm that never reported an
// invoice: their preview opens on one empty page.
struct TswdEntry {
    const char* Seed;
    const char* Row; // nullptr: an empty report
    const char* Arabic;
    const char* English;
};

const TswdEntry cSwdEntries[] = {
    {"repAccEntire", swdCustomer, "الرصيد", "Balance"},
    {"repAccLedger", swdCustomer, "الحساب المقابل", "Cross account"},
    {"repAccBalances", swdCustomer, "رمز الحساب", "Account code"},
    {"repVouItems", swdCustomer, "المستند", "Document"},
    {"repAccVouItems", swdCustomer, "الرصيد", "Balance"},
    {"repVouPrint", swdCustomer, "مدين بالعملة", "Currency debit"},
    {"repAccTree", swdCustomer, "رمز الحساب", "Account code"},
    {"repAccCurBalances", swdCustomer, "الرصيد بالعملة", "Currency balance"},
    {"repItmMovement", swdCustomer, "عدد الحركات", "Lines"},
    {"repItmMovementHorizontal", swdCustomer, "الحركة", "Movement"},
    {"repAccDrawAges", swdCustomer, "عمر الدين", "Age"},
    {"repAccDebtAges", swdCustomer, "آخر تسديد", "Last payment"},
    {"repBills", swdCustomer, "المتبقي", "Remaining"},
    {"repBilItems", swdMaterial, "الكمية", "Quantity"},
    {"repBilReviews", swdCustomer, "قبل الضريبة", "Before tax"},
    {"repBtmTaxes", swdMaterial, "الضريبة", "Tax"},
    {"repCostBilItems", swdMaterial, "سعر التكلفة", "Cost price"},
    {"repMatBalances", swdMaterial, "الصادر", "Out"},
    {"repMatTree", swdMaterial, "الصنف", "Class"},
    {"repMatWhrTotals", swdMaterial, "المستودع", "Warehouse"},
    {"repAccBilPrint", swdCustomer, "الصافي مع الضريبة", "Net with VAT"},
    {"repBtmMovement", swdMaterial, "عدد الحركات", "Lines"},
    {"repBtmMovementProfits", swdMaterial, "تكلفة المبيعات", "Cost of sales"},
    {"repItmBtmMovements", swdCustomer, "تكلفة المبيعات", "Cost of sales"},
    {"repEinvoices", nullptr, nullptr, nullptr},
    {"repEinvLogs", nullptr, nullptr, nullptr},
};

class TstockplugShippedDesignsWalkTest : public ::testing::TestWithParam<TswdCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    // The reference data typed into the cards, then a sale of two pieces of
    // material "101" to a new customer typed into the sale kind's screen and
    // saved there; the screen stays open.
    TstcBilMunimentForm* SaveSale(TvqeMainForm& vMain) {
        const stpwtest::TFirstSaleData data = stpwtest::TypeFirstSaleData(vMain, false);
        if (!data.Complete()) return nullptr;
        TAccAgent* accounts = vqaClasses::AccAgent();
        EXPECT_NE(accounts, nullptr);
        if (accounts == nullptr) return nullptr;
        const Integer customer = vqaClasses::SpeedInsertAccount(*accounts, swdCustomer, "1201", 0, 0, false);
        const std::string sale = Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'SaleBill'");
        if (stpwtest::PrepareSaleKind(static_cast<Integer>(std::stoi(sale)), static_cast<Integer>(data.Retail),
                                      data.TaxAccount) == nullptr)
            return nullptr;
        TstcBilMunimentForm* form = stpwtest::TypeSale(vMain, customer, "101", "2", data.Warehouse);
        EXPECT_NE(form, nullptr) << ::testing::PrintToString(Boxer.Boxer->Messages);
        return form;
    }
};

// The text of the preview's first page: the page played into a PDF page,
// read by pdftotext.
std::string SwdFirstPageText(TpmrPagerPreviewForm& vPreview, const std::filesystem::path& vFolder,
                             const std::string& vName) {
    TpmrPager* pager = vPreview.Pager();
    if (pager == nullptr || pager->Count() == 0 || pager->Pages().GetItem(0) == nullptr) return {};
    const std::string file = (vFolder / (vName + ".pdf")).string();
    {
        QPdfWriter writer(QString::fromStdString(file));
        QPainter painter(&writer);
        pager->Pages().GetItem(0)->Play(painter, QRectF(0, 0, writer.width(), writer.height()));
    }
    return pmrtest::PdfText(file);
}

} // namespace

TEST_P(TstockplugShippedDesignsWalkTest, EachShippedReportPreviewsItsFirstPageFromItsMenuEntry) {
    if (!kvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    const TswdCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const kvtest::TempDir dir;

    struct TswdSeen {
        bool Opened = false;
        bool RightToLeft = false;
        Integer Pages = -1; // -1: no preview opened
        std::string Text;
    };
    std::map<std::string, TswdSeen> seen;
    std::vector<std::string> messages;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TstcBilMunimentForm* sale = SaveSale(main);
        ASSERT_NE(sale, nullptr);
        sale->Close();
        vqetest::WalkSettle();
        for (const TswdEntry& e : cSwdEntries) {
            SCOPED_TRACE(e.Seed);
            TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), e.Seed);
            ASSERT_NE(entry, nullptr) << "the entry on the main window's menu";
            entry->Click();
            vqetest::WalkSettle();
            auto* form = vqetest::WalkShown<TvqReportForm>();
            if (form == nullptr) continue;
            TswdSeen& s = seen[e.Seed];
            s.Opened = true;
            form->PreviewBtn()->Click();
            vqetest::WalkSettle();
            if (auto* preview = vqetest::WalkShown<TpmrPagerPreviewForm>(); preview != nullptr) {
                preview->SetBounds(0, 0, 1000, 700);
                vqetest::WalkSettle();
                s.RightToLeft = preview->UseRightToLeftAlignment();
                s.Pages = preview->Pager() != nullptr ? preview->Pager()->Count() : 0;
                const std::string name = std::string("shipped-") + e.Seed + "-" + c.Suffix;
                EXPECT_TRUE(stpwtest::ShowsSomething(preview->Grab())) << name;
                (void)stpwtest::Picture(*preview, "stockplug-" + name);
                s.Text = SwdFirstPageText(*preview, dir.Path(), name);
                preview->Close();
                vqetest::WalkSettle();
            }
            form->Close();
            vqetest::WalkSettle();
        }
        messages = Boxer.Boxer->Messages;
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(messages, std::vector<std::string>{}) << "no message was shown";
    for (const TswdEntry& e : cSwdEntries) {
        SCOPED_TRACE(e.Seed);
        const TswdSeen& s = seen[e.Seed];
        ASSERT_TRUE(s.Opened) << "the entry opened its form";
        EXPECT_GT(s.Pages, 0) << "the preview laid out its pages";
        EXPECT_EQ(s.RightToLeft, c.RightToLeft);
        if (e.Row != nullptr)
            for (const std::string word : {std::string(e.Row), std::string(c.RightToLeft ? e.Arabic : e.English)})
                EXPECT_NE(s.Text.find(word), std::string::npos) << word << "\n" << s.Text;
        EXPECT_EQ(s.Text.find("->"), std::string::npos) << "a message key\n" << s.Text;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugShippedDesignsWalkTest,
                         ::testing::Values(TswdCase{"", true, "rtl"}, TswdCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TswdCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });
