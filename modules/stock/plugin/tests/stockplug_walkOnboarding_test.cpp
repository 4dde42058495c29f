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
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugSaleTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/einvoice/stcEInvoiceForms.h"
#include "modules/stock/stcGridsEInvoice.h"

#include "modules/accounting/vqaClasses.h"
#include "modules/accounting/vqaClassesActions.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/graphics/prmControls.h"
#include "framework/grids/tests/prmGridsTestKeys.h"
#include "framework/objects/tests/prmWebPeer.h"
#include "framework/protocols/prmEInvoices.h"

#include "base/net/tests/kvTlsTesting.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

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

// What the options dialog is given, edit by edit: the company and its national address.
const std::pair<const char*, const char*> cSwoOptions[] = {
    {"CompanyNameEdit", "شركة النور للتجارة"}, {"BusinessCategoryEdit", "Retail"},
    {"BranchEdit", "المركز الرئيسي"},           {"BranchCodeEdit", "B-01"},
    {"TaxNumberEdit", "300000000000003"},      {"CommercialNumberEdit", "1010010000"},
    {"AddressCodeEdit", "RRRD2929"},           {"CountrySubentityEdit", "منطقة الرياض"},
    {"CityEdit", "الرياض"},                     {"CitySubdivisionEdit", "العليا"},
    {"StreetEdit", "طريق الملك فهد"},           {"BuildingNumberEdit", "1234"},
    {"PlotIdentificationEdit", "5678"},        {"PostalZoneEdit", "12345"},
};

// Where the text of a label's picture lies: 1 on the right half, -1 on the
// left half, 0 for no text (the pixels that differ from the corner's).
int SwoTextSide(const QImage& vImage) {
    if (vImage.isNull()) return 0;
    const QRgb background = vImage.pixel(0, 0);
    Int64 sum = 0, count = 0;
    for (int y = 0; y < vImage.height(); ++y)
        for (int x = 0; x < vImage.width(); ++x)
            if (vImage.pixel(x, y) != background) {
                sum += x;
                ++count;
            }
    if (count == 0) return 0;
    return sum / count > vImage.width() / 2 ? 1 : -1;
}

// The window vForm made the active one, as a click on it makes it.
void SwoActivate(TCustomForm& vForm) {
    if (QWidget* window = vForm.Widget() != nullptr ? vForm.Widget()->window() : nullptr) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    vqetest::WalkSettle();
}

// vText typed into the control vControl of the window vForm, made the active one.
void SwoType(TCustomForm& vForm, TWinControl& vControl, const std::string& vText) {
    SwoActivate(vForm);
    stpwtest::TypeKeys(vControl, vText);
}

class TstockplugOnboardingWalkTest : public ::testing::TestWithParam<TSwoCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        for (const char* tool : {"openssl", "xmlstarlet", "xmllint", "python3"})
            if (!kvtest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
        StartStockplugWalk();
        if (HasFatalFailure()) return;
        Chain = kvtest::MakeChain(Dir);
        CertFile = std::make_unique<kvtest::ScopedEnvironment>("SSL_CERT_FILE", Chain.CA.Cert);
        Peer = std::make_unique<prmwebtest::TWebPeer>(
            "../tests/stcZatcaPortal.py", Chain.Leaf.Cert,
            Chain.Leaf.Key + " " + Chain.CA.Cert + " " + Chain.CA.Key + " " + Dir.Path().string());
        ASSERT_TRUE(Peer->Started());
        OldGateway = prmEInvoices::ZatcaGateway();
        prmEInvoices::SetZatcaGateway("https://localhost:" + Peer->Port() + "/");
    }
    void TearDown() override {
        if (Peer) prmEInvoices::SetZatcaGateway(OldGateway);
        EndStockplugWalk();
        CertFile.reset();
    }
    std::string Keep(TCustomForm& vForm, const std::string& vName) {
        EXPECT_TRUE(stpwtest::ShowsSomething(vForm.Grab())) << vName;
        return stpwtest::Picture(vForm, "stockplug-" + vName + "-" + GetParam().Suffix);
    }
    // The agents screen, opened from the stock tools' e-invoicing entry.
    TCustomForm* OpenAgentsScreen(TvqeMainForm& vMain) {
        TTBCustomItem* entry = vqetest::WalkEntry(vMain.MenuBar()->Items(), "stockplugEInvoice");
        EXPECT_NE(entry, nullptr) << "the e-invoicing entry of the stock tools";
        if (entry == nullptr) return nullptr;
        entry->Click();
        vqetest::WalkSettle();
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (Application()->Forms(i)->Visible() && Application()->Forms(i)->ClassName() == "TstockplugEInvoiceForm")
                return Application()->Forms(i);
        ADD_FAILURE() << "the entry opened the agents screen";
        return nullptr;
    }

    // An agent made on vScreen from its typed name and onboarded through its
    // options dialog: the company typed, the password typed into its dialog,
    // the three steps clicked. Its UUID, "" when it was not made.
    std::string OnboardAgent(TCustomForm& vScreen) {
        auto* nameEdit = dynamic_cast<TWinControl*>(stpwtest::Named(vScreen, "NameEdit"));
        auto* newAgent = dynamic_cast<TButton*>(stpwtest::Named(vScreen, "NewAgentBtn"));
        auto* options = dynamic_cast<TButton*>(stpwtest::Named(vScreen, "OptionsBtn"));
        EXPECT_TRUE(nameEdit && newAgent && options) << "the screen's agent controls";
        if (!(nameEdit && newAgent && options)) return {};
        SwoType(vScreen, *nameEdit, swoAgentName);
        newAgent->Click();
        vqetest::WalkSettle();
        const std::string uuid =
            Sql("select \"EnvgUUID\" from \"EinvAgents\" where \"EnvgName\" = '" + std::string(swoAgentName) + "'");
        EXPECT_FALSE(uuid.empty()) << "the agent was made";
        if (uuid.empty()) return {};

        // The options dialog: typed, then its three steps, then OK.
        vqetest::OnDialog<TEditZatcaOptionsForm>([&](TEditZatcaOptionsForm& vForm) {
            OptionsRightToLeft = vForm.UseRightToLeftAlignment();
            for (const auto& [name, text] : cSwoOptions) {
                auto* edit = dynamic_cast<TWinControl*>(stpwtest::Named(vForm, name));
                ASSERT_NE(edit, nullptr) << name;
                SwoType(vForm, *edit, text);
            }
            (void)Keep(vForm, "einvoice-options");
            // The password dialog, the newest of the stock forms (known by its class name).
            vqetest::OnDialog<TstcForm>([&](TstcForm& vOTP) {
                ASSERT_EQ(vOTP.ClassName(), "TstockplugOTPForm");
                auto* prompt = dynamic_cast<TLabel*>(stpwtest::Named(vOTP, "PromptLbl"));
                auto* edit = dynamic_cast<TWinControl*>(stpwtest::Named(vOTP, "OTPEdit"));
                auto* ok = dynamic_cast<TButton*>(stpwtest::Named(vOTP, "OKBtn"));
                ASSERT_TRUE(prompt && edit && ok);
                OTPPrompt = prompt->Caption();
                OTPPromptSide = SwoTextSide(prompt->Label()->grab().toImage());
                (void)Keep(vOTP, "einvoice-otp");
                SwoType(vOTP, *edit, "123456");
                ok->Click();
            });
            vForm.saGenerateCABtn.Click();
            vqetest::WalkSettle();
            vForm.ClearanceInvoicesBtn.Click();
            vqetest::WalkSettle();
            vForm.saGenerateCSIDSBtn.Click();
            vqetest::WalkSettle();
            OnboardingTexts = Boxer.Boxer->Messages;
            vForm.SetModalResult(mrOk);
        });
        options->Click();
        vqetest::WalkSettle();
        return uuid;
    }

    kvtest::TempDir Dir;
    kvtest::ChainFiles Chain;
    std::unique_ptr<prmwebtest::TWebPeer> Peer;
    std::string OldGateway;
    std::unique_ptr<kvtest::ScopedEnvironment> CertFile;
    // What the onboarding saw.
    bool OptionsRightToLeft = false;
    std::string OTPPrompt;
    int OTPPromptSide = 0;
    std::vector<std::string> OnboardingTexts;
};

TEST_P(TstockplugOnboardingWalkTest, AnAgentMadeOnTheToolsScreenIsOnboardedThroughItsOptionsDialog) {
    const TSwoCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;

    std::string uuid;
    bool screenRightToLeft = !c.RightToLeft;
    OptionsRightToLeft = !c.RightToLeft;
    std::vector<std::string> shownTexts;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TCustomForm* screen = OpenAgentsScreen(main);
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
    EXPECT_EQ(OptionsRightToLeft, c.RightToLeft);
    EXPECT_FALSE(OTPPrompt.empty()) << "the dialog showed the portal's question";
    EXPECT_FALSE(stpwtest::LooksLikeAKey(OTPPrompt)) << OTPPrompt;
    EXPECT_EQ(OTPPromptSide, c.RightToLeft ? 1 : -1) << "the question starts where the reading starts";
    ASSERT_FALSE(uuid.empty());
    EXPECT_EQ(OnboardingTexts.size(), 2u) << ::testing::PrintToString(OnboardingTexts);
    // Onboarded: both certificates kept (enciphered), the company's options stored.
    EXPECT_EQ(Psql("select \"EnvgGuid\", \"EnvgCompliance\" <> '', \"EnvgProduction\" <> '', \"EnvgParams\" like "
                   "'%300000000000003%' from \"EinvAgents\" where \"EnvgUUID\" = '" + uuid + "'"),
              "ZatcaEInvoice|t|t|f\n");
    EXPECT_EQ(shownTexts, OnboardingTexts) << "nothing was said after the onboarding";
}

// The row of vGrid whose tag is vTag, -1 when none is.
Integer SwoRowOfTag(TprmCustomGrid& vGrid, Int64 vTag) {
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        if (const TprmRow* gridRow = vGrid.Columns()->GetRows(row); gridRow != nullptr && gridRow->Tag() == vTag)
            return row;
    return -1;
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
        TCustomForm* screen = OpenAgentsScreen(main);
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
        const Integer row = SwoRowOfTag(*kinds, std::stoll(saleKind));
        ASSERT_GE(row, 0) << "the kinds grid lists the sale kind";
        SwoActivate(*screen);
        kinds->SetCurCell(row, kinds->EInvoiceCol->VisibleIndex(), false, false);
        vqetest::WalkSettle();
        const bool onAgentCell = kinds->CurColumn() == kinds->EInvoiceCol;
        prmGridsTest::Type(*kinds, swoAgentName);
        const auto* edit = dynamic_cast<const TprmCustomListEdit*>(kinds->EInvoiceCol->EditControl());
        typedState = std::string(onAgentCell ? "on the agent's cell, " : "not on the agent's cell, ") +
                     (kinds->Editing() ? "editing, " : "not editing, ") +
                     (edit != nullptr ? "the edit shows \"" + edit->Text() + "\" of id " + std::to_string(edit->Data()) +
                                            " among " +
                                            std::to_string(edit->Items() != nullptr ? edit->Items()->Count() : -1) +
                                            " items"
                                      : std::string("no list edit"));
        prmGridsTest::Key(*kinds, Qt::Key_Return, "\r");
        const TprmGridCell* typed = kinds->EInvoiceCol->GetCells(row);
        typedState += std::string(kinds->Editing() ? "; after Enter editing, " : "; after Enter closed, ") + "cell \"" +
                      (typed != nullptr ? typed->GetAsString() : std::string("none")) + "\"";
        saveKinds->Click();
        vqetest::WalkSettle();
        const TprmGridCell* stored = kinds->EInvoiceCol->GetCells(SwoRowOfTag(*kinds, std::stoll(saleKind)));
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
        screen = OpenAgentsScreen(main);
        ASSERT_NE(screen, nullptr);
        bills = dynamic_cast<TstcEInvoicesGrid*>(stpwtest::Named(*screen, "BillsGrid"));
        loadBills = dynamic_cast<TButton*>(stpwtest::Named(*screen, "LoadBillsBtn"));
        upload = dynamic_cast<TButton*>(stpwtest::Named(*screen, "UploadBtn"));
        ASSERT_TRUE(bills && loadBills && upload);
        listedBefore = SwoRowOfTag(*bills, bill);
        ASSERT_GE(listedBefore, 0) << "the screen lists the bill not reported";
        // Its number from the kind's counter, and its date whole in its column.
        listedNumber = bills->MunNumberCol->GetCellDisplayText(listedBefore);
        listedDate = bills->DateCol->GetCellDisplayText(listedBefore);
        dateFits = bills->GetColRect(bills->DateCol->VisibleIndex()).Width() >
                   prmControls::GetTextExtent(listedDate, bills->Font()).cx;
        SwoActivate(*screen);
        bills->SetCurCell(listedBefore, bills->CheckedCol->VisibleIndex(), false, false);
        stpwtest::Key(*bills, Qt::Key_Space, QStringLiteral(" "));
        upload->Click();
        vqetest::WalkSettle();
        (void)Keep(*screen, "einvoice-sent");
        loadBills->Click();
        vqetest::WalkSettle();
        listedAfter = SwoRowOfTag(*bills, bill);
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
