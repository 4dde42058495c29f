// The order reports in the client as a new user meets them, on the firm
// database the client's first start makes, which stores no design of its
// own: a sale request of two pieces typed into the request kind's screen and
// saved there; the screen's Preview shows the printed order in a browser
// window, and its print (the print seed's report), asked with the screen's
// own report parameters, is written as a PDF that pdftotext reads (the order's number, material,
// amounts and totals, unsigned); the orders list, the balances with orders
// and the order-line movement, opened from the orders menu's reports, each
// browse the day's order from its filters form, as do the accounts by
// materials; the statement of account opens from the main menu and is
// browsed from its form. Each case
// runs in Arabic (right to left) and in English (left to right); the
// pictures go to $KV_PNG_DIR when it is set.
#include "modules/orders/reports/ordReports.h"
#include "modules/orders/plugin/orderplugReports.h"
#include "modules/orders/plugin/tests/orderplugWalkTesting.h"

#include "modules/stock/reports/stcReportsPrints.h"

#include "core/screens/vqeReportForm.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/designers/pmrBrowser.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrForms.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using orderplugtest::TOrdersWalk;

class TorderplugReportsWalkTest : public TOrdersWalk {};

struct TOprReport {
    TOprReport(std::string vName, std::string vCaption, std::string vPicture)
        : Name(std::move(vName)), Caption(std::move(vCaption)), Picture(std::move(vPicture)) {}
    std::string Name, Caption, Picture;
    std::vector<std::string> Keys;
    Integer ListRows = -1;
    // Whether the walk's one sale request gives the report no row (no day
    // limit, no quotation on a new firm): it only has to run.
    bool MayBeEmpty = false;
    bool FormRightToLeft = false, ListRightToLeft = false;
    std::string FormCaption, FormClass;
};

struct TOprSeen {
    Int64 Order = 0;
    std::vector<std::string> SaveMessages, Messages;
    Integer PreviewRows = -1;
    bool PreviewRightToLeft = false;
    std::vector<TOprReport> Reports = {{"repOrders", "الطلبيات", "orders-list"},
                                       {"repOrdBalances", "أرصدة المواد مع الطلبيات", "orders-balances"},
                                       {"repOtmMovement", "حركة مواد الطلبيات", "orders-movement"},
                                       {"repOrdAccMats", "الحسابات حسب المواد", "orders-accounts-materials"},
                                       {"repOrdDayLimits", "حدود الطلب اليومية", "orders-day-limits"},
                                       {"repOrdQuotations", "متابعة عروض الأسعار", "orders-quotations"}};
    // The statement of account, from the accounting menu.
    bool StatementOpened = false, StatementRightToLeft = false;
    std::vector<std::string> StatementKeys, StatementSections;
    Integer StatementBrowsed = 0;
};

} // namespace

TEST_P(TorderplugReportsWalkTest, ASavedRequestPrintsFromItsScreenAndTheOrdersListBrowsesIt) {
    if (!kvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    const orderplugtest::TWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const kvtest::TempDir folder;
    const std::string pdf = folder.File("request.pdf");
    TOprSeen seen;
    for (TOprReport& report : seen.Reports)
        report.MayBeEmpty = report.Name == "repOrdDayLimits" || report.Name == "repOrdQuotations";
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const stpwtest::TFirstSaleData data = orderplugtest::TypeSaleData(main);
        ASSERT_TRUE(data.Complete());
        TCustomOrdersForm* form = orderplugtest::TypeNewOrder(main, "ordSaleRequest", "TorderplugRequestsForm",
                                                              data.Warehouse, {{{"101", "2", "57.625"}}});
        ASSERT_NE(form, nullptr);
        seen.SaveMessages = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        seen.Order = form->ID();
        ASSERT_NE(seen.Order, 0);
        // The screen's Preview: the printed order in a browser window.
        form->PreviewClick();
        vqetest::WalkSettle();
        if (auto* browser = vqetest::WalkShown<TpmrBrowserForm>(); browser != nullptr && browser->Report() != nullptr) {
            browser->SetBounds(0, 0, 900, 420);
            vqetest::WalkSettle();
            seen.PreviewRightToLeft = browser->UseRightToLeftAlignment();
            seen.PreviewRows = browser->Report()->Items()->Count();
            (void)Picture(*browser, "order-preview");
            browser->Close();
            vqetest::WalkSettle();
        }
        // Its print, with the screen's report parameters, to a PDF.
        std::shared_ptr<IMiscParams> params = form->MakeReportParams();
        params->GetParam("Viewer")->SetAsString("PMRPDFPRINTVIEWER");
        params->GetParam("PDFExportFileName")->SetAsString(pdf);
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        ASSERT_NE(prmEngines::SeedList()->Find(orderplugReports::PrintSeed), nullptr) << "the kinds' print";
        auto report = rtl::New<TrepOrdPrint>(params);
        report->Prepare();
        EXPECT_TRUE(report->Show());
        vqetest::WalkSettle();
        form->Close();
        vqetest::WalkSettle();

        // The orders list, the balances with orders and the order-line
        // movement from the orders menu's reports, each browsed from its form.
        for (TOprReport& opened : seen.Reports) {
            SCOPED_TRACE(opened.Name);
            TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), opened.Name);
            ASSERT_NE(entry, nullptr) << "on the orders menu";
            entry->Click();
            vqetest::WalkSettle();
            auto* reportForm = vqetest::WalkShown<TvqeReportForm>();
            ASSERT_NE(reportForm, nullptr) << "the entry opened its form";
            opened.FormCaption = reportForm->Caption();
            opened.FormClass = reportForm->ClassName();
            opened.FormRightToLeft = reportForm->UseRightToLeftAlignment();
            opened.Keys = orderplugtest::KeysShown(*reportForm);
            (void)Picture(*reportForm, opened.Picture + "-form");
            reportForm->BrowseReport();
            vqetest::WalkSettle();
            if (auto* browser = vqetest::WalkShown<TpmrBrowserForm>(); browser != nullptr && browser->Report() != nullptr) {
                browser->SetBounds(0, 0, 1000, 360);
                vqetest::WalkSettle();
                opened.ListRightToLeft = browser->UseRightToLeftAlignment();
                opened.ListRows = browser->Report()->Items()->Count();
                (void)Picture(*browser, opened.Picture);
                browser->Close();
                vqetest::WalkSettle();
            }
            reportForm->Close();
            vqetest::WalkSettle();
        }
        // The statement of account from the main menu, browsed from its form.
        if (TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), "repAccEntire"); entry != nullptr) {
            entry->Click();
            vqetest::WalkSettle();
            if (auto* reportForm = vqetest::WalkShown<TvqeReportForm>()) {
                seen.StatementOpened = true;
                seen.StatementRightToLeft = reportForm->UseRightToLeftAlignment();
                seen.StatementKeys = orderplugtest::KeysShown(*reportForm);
                (void)Picture(*reportForm, "orders-statement-form");
                reportForm->BrowseReport();
                vqetest::WalkSettle();
                if (auto* browser = vqetest::WalkShown<TpmrBrowserForm>(); browser != nullptr && browser->Report()) {
                    browser->SetBounds(0, 0, 1600, 420);
                    vqetest::WalkSettle();
                    seen.StatementBrowsed = browser->Report()->Items()->Count();
                    // The shipped design's sections the rows came from, less the titles above them.
                    for (TkvrRow* row = browser->Report()->Items()->First(); row != nullptr; row = row->Next())
                        if (row->Section() != nullptr && row->Section()->Name() != "DetailTitles")
                            seen.StatementSections.push_back(row->Section()->Name());
                    (void)Picture(*browser, "orders-statement");
                    browser->Close();
                    vqetest::WalkSettle();
                }
                reportForm->Close();
                vqetest::WalkSettle();
            }
        }
        seen.Messages = Boxer.Boxer->Messages;
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(seen.SaveMessages, std::vector<std::string>{});
    EXPECT_EQ(seen.Messages, std::vector<std::string>{}) << "no message was shown";
    EXPECT_GT(seen.PreviewRows, 0) << "the preview showed the order";
    EXPECT_EQ(seen.PreviewRightToLeft, c.RightToLeft);
    for (const TOprReport& opened : seen.Reports) {
        SCOPED_TRACE(opened.Name);
        EXPECT_EQ(opened.FormRightToLeft, c.RightToLeft);
        EXPECT_EQ(opened.FormCaption, prmLangs::_(opened.Caption));
        EXPECT_EQ(opened.FormClass, "TorderplugReportForm");
        EXPECT_EQ(opened.Keys, std::vector<std::string>{});
        if (opened.MayBeEmpty)
            EXPECT_GE(opened.ListRows, 0) << "the report ran";
        else
            EXPECT_GT(opened.ListRows, 0) << "the report showed the day's order";
        EXPECT_EQ(opened.ListRightToLeft, c.RightToLeft);
    }

    EXPECT_TRUE(seen.StatementOpened) << "the statement of account opened from the menu";
    EXPECT_EQ(seen.StatementRightToLeft, c.RightToLeft);
    EXPECT_EQ(seen.StatementKeys, std::vector<std::string>{});
    EXPECT_GT(seen.StatementBrowsed, 0) << "the browser showed the statement in its shipped design";
    // The shipped statement has the orders' section: the customer's block has
    // the request's voucher line, then its line in the orders' section; the
    // sales account's block none.
    const auto& sections = seen.StatementSections;
    EXPECT_EQ(std::count(sections.begin(), sections.end(), "TordAccEntireProvider"), 1) << testing::PrintToString(sections);
    const auto order = std::find(sections.begin(), sections.end(), "TordAccEntireProvider");
    EXPECT_TRUE(order != sections.begin() && order != sections.end() && *(order - 1) == "ItmDetails")
        << testing::PrintToString(sections);

    ASSERT_TRUE(std::filesystem::exists(pdf)) << "the print wrote its PDF";
    int status = 0;
    std::string text = kvtest::RunTool({"pdftotext", "-layout", pdf, "-"}, status);
    ASSERT_EQ(status, 0);
    // Arabic letters come out of the PDF in their shaped forms.
    text = QString::fromStdString(text).normalized(QString::NormalizationForm_KC).toStdString();
    const std::string number = Sql("select \"JurMunNumber\" from \"Journals\" where \"JurID\" = (select "
                                   "\"OrdJournal\" from \"Orders\" where \"OrdID\" = " +
                                   std::to_string(seen.Order) + ")");
    // 2 x 57.625 of the first sale data's material.
    for (const std::string& word : {number, std::string(orderplugtest::cCustomer), std::string("57.625"),
                                    std::string("115.25"),
                                    std::string(c.RightToLeft ? "رقم الطلبية" : "Order No.")})
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    EXPECT_EQ(text.find("-115"), std::string::npos) << "a sale's amounts print unsigned\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Languages, TorderplugReportsWalkTest,
                         ::testing::Values(orderplugtest::cArabic, orderplugtest::cEnglish),
                         orderplugtest::WalkCaseName);
