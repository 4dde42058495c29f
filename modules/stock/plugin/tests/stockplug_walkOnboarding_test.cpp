// E-invoicing onboarded from the client's menu as a new firm does it, in this
// process: the firm database the client's first start makes, and the portal
// stand-in (../tests/stcZatcaPortal.py, HTTPS on loopback with a test CA the
// client verifies). The stock tools' e-invoicing entry opens the agents
// screen, where an agent is made from its typed name; its options (the
// company, its national address) are typed into the options dialog, whose
// three steps ask the compliance certificate (the portal's one-time password
// typed into its dialog), the six compliance invoices and the production
// certificate. psql reads the agent back. Then the agent is typed into the
// sale kind's row of the screen's kinds grid and a sale typed on the kind's
// screen is ticked and sent from the screen's bills, reported to the
// stand-in. The screens are pictured in Arabic (right to left) and in
// English (left to right).
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugEInvoiceTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugSaleTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/graphics/prmControls.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <memory>
#include <string>
#include <vector>

namespace {

struct TSwoCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

constexpr const char* swoAgentName = "المركز الرئيسي";

class TstockplugOnboardingWalkTest : public ::testing::TestWithParam<TSwoCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        for (const char* tool : {"openssl", "xmlstarlet", "xmllint", "python3"})
            if (!kvtest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
        StartStockplugWalk();
        if (HasFatalFailure()) return;
        Portal = std::make_unique<stpwtest::TEInvoicePortal>(Dir);
        ASSERT_TRUE(Portal->Started());
    }
    void TearDown() override {
        Portal.reset();
        EndStockplugWalk();
    }
    std::string Keep(TCustomForm& vForm, const std::string& vName) {
        EXPECT_TRUE(stpwtest::ShowsSomething(vForm.Grab())) << vName;
        return stpwtest::Picture(vForm, "stockplug-" + vName + "-" + GetParam().Suffix);
    }
    // An agent made on vScreen from its typed name and onboarded through its
    // options dialog (stpwtest::OnboardAgent), its dialogs pictured. Its
    // UUID, "" when it was not made.
    std::string OnboardAgent(TCustomForm& vScreen) {
        if (!stpwtest::OnboardAgent(
                vScreen, swoAgentName, Seen, [this](TCustomForm& vForm, const std::string& vName) { (void)Keep(vForm, vName); },
                [this] { OnboardingTexts = Boxer.Boxer->Messages; }))
            return {};
        const std::string uuid =
            Sql("select \"EnvgUUID\" from \"EinvAgents\" where \"EnvgName\" = '" + std::string(swoAgentName) + "'");
        EXPECT_FALSE(uuid.empty()) << "the agent was made";
        return uuid;
    }

    kvtest::TempDir Dir;
    std::unique_ptr<stpwtest::TEInvoicePortal> Portal;
    // What the onboarding saw.
    stpwtest::TOnboardingSeen Seen;
    std::vector<std::string> OnboardingTexts;
};

TEST_P(TstockplugOnboardingWalkTest, AnAgentMadeOnTheToolsScreenIsOnboardedThroughItsOptionsDialog) {
    const TSwoCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;

    std::string uuid;
    bool screenRightToLeft = !c.RightToLeft;
    Seen.OptionsRightToLeft = !c.RightToLeft;
    std::vector<std::string> shownTexts;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TCustomForm* screen = stpwtest::OpenEInvoiceScreen(main);
        ASSERT_NE(screen, nullptr);
        screenRightToLeft = screen->UseRightToLeftAlignment();
        auto* saveKinds = dynamic_cast<TButton*>(stpwtest::Named(*screen, "SaveKindsBtn"));
        auto* loadBills = dynamic_cast<TButton*>(stpwtest::Named(*screen, "LoadBillsBtn"));
        auto* upload = dynamic_cast<TButton*>(stpwtest::Named(*screen, "UploadBtn"));
        auto* kinds = dynamic_cast<TMunEInvoiceGrid*>(stpwtest::Named(*screen, "KindsGrid"));
        auto* bills = dynamic_cast<TstcEInvoicesGrid*>(stpwtest::Named(*screen, "BillsGrid"));
        ASSERT_TRUE(saveKinds && loadBills && upload && kinds && bills) << "the screen's controls";
        uuid = OnboardAgent(*screen);
        (void)Keep(*screen, "einvoice-agents");
        screen->Close();
        vqetest::WalkSettle();
        shownTexts = Boxer.Boxer->Messages;
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(screenRightToLeft, c.RightToLeft);
    EXPECT_EQ(Seen.OptionsRightToLeft, c.RightToLeft);
    EXPECT_FALSE(Seen.OTPPrompt.empty()) << "the dialog showed the portal's question";
    EXPECT_FALSE(stpwtest::LooksLikeAKey(Seen.OTPPrompt)) << Seen.OTPPrompt;
    EXPECT_EQ(Seen.OTPPromptSide, c.RightToLeft ? 1 : -1) << "the question starts where the reading starts";
    ASSERT_FALSE(uuid.empty());
    EXPECT_EQ(OnboardingTexts.size(), 2u) << ::testing::PrintToString(OnboardingTexts);
    // Onboarded: both certificates kept (enciphered), the company's options stored.
    EXPECT_EQ(Psql("select \"EnvgGuid\", \"EnvgCompliance\" <> '', \"EnvgProduction\" <> '', \"EnvgParams\" like "
                   "'%300000000000003%' from \"EinvAgents\" where \"EnvgUUID\" = '" + uuid + "'"),
              "ZatcaEInvoice|t|t|f\n");
    EXPECT_EQ(shownTexts, OnboardingTexts) << "nothing was said after the onboarding";
}

// After onboarding, the agent typed by its name into the sale kind's row of
// the kinds grid and saved; a sale to a customer without a tax number typed
// on the kind's screen; back on the agents screen the bill listed, ticked by
// the space bar and sent: the portal stand-in takes the simplified invoice
// as reported, and the bill leaves the list.
TEST_P(TstockplugOnboardingWalkTest, AKindGivenItsAgentOnTheScreenHasItsSaleReportedFromThere) {
    const TSwoCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;

    std::string uuid, saleKind, typedState, storedShown;
    Int64 bill = 0;
    Integer listedBefore = -1, listedAfter = -1;
    std::string listedNumber, listedDate;
    bool dateFits = false;
    std::vector<std::string> shownTexts;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const stpwtest::TFirstSaleData data = stpwtest::TypeFirstSaleData(main, true);
        ASSERT_TRUE(data.Complete());
        saleKind = Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'SaleBill'");
        ASSERT_NE(stpwtest::PrepareSaleKind(static_cast<Integer>(std::stoi(saleKind)),
                                            static_cast<Integer>(data.Retail), data.TaxAccount),
                  nullptr);
        TCustomForm* screen = stpwtest::OpenEInvoiceScreen(main);
        ASSERT_NE(screen, nullptr);
        auto* kinds = dynamic_cast<TMunEInvoiceGrid*>(stpwtest::Named(*screen, "KindsGrid"));
        auto* saveKinds = dynamic_cast<TButton*>(stpwtest::Named(*screen, "SaveKindsBtn"));
        auto* loadBills = dynamic_cast<TButton*>(stpwtest::Named(*screen, "LoadBillsBtn"));
        auto* upload = dynamic_cast<TButton*>(stpwtest::Named(*screen, "UploadBtn"));
        auto* bills = dynamic_cast<TstcEInvoicesGrid*>(stpwtest::Named(*screen, "BillsGrid"));
        ASSERT_TRUE(kinds && saveKinds && loadBills && upload && bills) << "the screen's controls";
        uuid = OnboardAgent(*screen);
        ASSERT_FALSE(uuid.empty());

        // The agent typed by its name into the sale kind's row, then saved.
        typedState = stpwtest::TypeKindsAgent(*screen, *kinds, std::stoll(saleKind), swoAgentName);
        ASSERT_FALSE(typedState.empty()) << "the kinds grid lists the sale kind";
        saveKinds->Click();
        vqetest::WalkSettle();
        const TprmGridCell* stored = kinds->EInvoiceCol->GetCells(stpwtest::RowOfTag(*kinds, std::stoll(saleKind)));
        storedShown = stored != nullptr ? stored->DisplayText() : std::string();
        (void)Keep(*screen, "einvoice-kinds");
        screen->Close();
        vqetest::WalkSettle();

        // A sale typed on the kind's screen, to a customer without a tax number.
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        const Integer customer = vqaClasses::SpeedInsertAccount(*accounts, "عميل نقدي", "1202", 0, 0, false);
        TstcBilMunimentForm* sale = stpwtest::TypeSale(main, customer, "101", "2", data.Warehouse);
        ASSERT_NE(sale, nullptr) << ::testing::PrintToString(Boxer.Boxer->Messages);
        bill = sale->ID();
        sale->Close();
        vqetest::WalkSettle();

        // Back on the agents screen: the bill listed, ticked and sent.
        screen = stpwtest::OpenEInvoiceScreen(main);
        ASSERT_NE(screen, nullptr);
        bills = dynamic_cast<TstcEInvoicesGrid*>(stpwtest::Named(*screen, "BillsGrid"));
        loadBills = dynamic_cast<TButton*>(stpwtest::Named(*screen, "LoadBillsBtn"));
        upload = dynamic_cast<TButton*>(stpwtest::Named(*screen, "UploadBtn"));
        ASSERT_TRUE(bills && loadBills && upload);
        listedBefore = stpwtest::RowOfTag(*bills, bill);
        ASSERT_GE(listedBefore, 0) << "the screen lists the bill not reported";
        // Its number from the kind's counter, and its date whole in its column.
        listedNumber = bills->MunNumberCol->GetCellDisplayText(listedBefore);
        listedDate = bills->DateCol->GetCellDisplayText(listedBefore);
        dateFits = bills->GetColRect(bills->DateCol->VisibleIndex()).Width() >
                   prmControls::GetTextExtent(listedDate, bills->Font()).cx;
        stpwtest::ActivateWindow(*screen);
        bills->SetCurCell(listedBefore, bills->CheckedCol->VisibleIndex(), false, false);
        stpwtest::Key(*bills, Qt::Key_Space, QStringLiteral(" "));
        upload->Click();
        vqetest::WalkSettle();
        (void)Keep(*screen, "einvoice-sent");
        loadBills->Click();
        vqetest::WalkSettle();
        listedAfter = stpwtest::RowOfTag(*bills, bill);
        screen->Close();
        vqetest::WalkSettle();
        shownTexts = Boxer.Boxer->Messages;
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    ASSERT_FALSE(uuid.empty());
    EXPECT_EQ(Psql("select \"EnvmAgent\" from \"EnvgMuniments\" where \"EnvmMuniment\" = " + saleKind),
              uuid + "\n")
        << "the agent typed into the kinds grid is stored for the sale kind; after typing: " << typedState;
    EXPECT_EQ(storedShown, swoAgentName) << "the kinds grid shows the stored agent by its name";
    ASSERT_NE(bill, 0);
    EXPECT_GE(listedBefore, 0);
    EXPECT_EQ(listedAfter, -1) << "a reported bill leaves the list";
    EXPECT_EQ(listedNumber, "1") << "the firm's first sale is its kind's first";
    EXPECT_EQ(Psql("select \"JurMunNumber\" from \"Journals\" j join \"Bills\" b on b.\"BilJournal\" = j.\"JurID\" "
                   "where b.\"BilID\" = " + std::to_string(bill)),
              "1\n");
    EXPECT_FALSE(listedDate.empty());
    EXPECT_TRUE(dateFits) << "the date column holds \"" << listedDate << "\"";
    EXPECT_EQ(Psql("select \"EinvStatus\", \"EinvIsStandard\", \"EinvReported\" from \"EInvoices\" where "
                   "\"EinvRefID\" = " + std::to_string(bill)),
              "REPORTED|f|t\n");
    EXPECT_EQ(shownTexts, OnboardingTexts) << "nothing was said after the onboarding";
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugOnboardingWalkTest,
                         ::testing::Values(TSwoCase{"", true, "rtl"}, TSwoCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TSwoCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
