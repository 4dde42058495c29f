// E-invoicing onboarded from the client's menu as a new firm does it, in this
// process: the firm database the client's first start makes, and the portal
// stand-in (../tests/stcZatcaPortal.py, HTTPS on loopback with a test CA the
// client verifies). The stock tools' e-invoicing entry opens the agents
// screen, where an agent is made from its typed name; its options (the
// company, its national address) are typed into the options dialog, whose
// three steps ask the compliance certificate (the portal's one-time password
// typed into its dialog), the six compliance invoices and the production
// certificate. psql reads the agent back. The screens are pictured in Arabic
// (right to left) and in English (left to right).
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/einvoice/stcEInvoiceForms.h"
#include "modules/stock/stcGridsEInvoice.h"


#include "core/session/tests/vqeStartLanguage.h"

#include "framework/objects/tests/prmWebPeer.h"
#include "framework/protocols/prmEInvoices.h"

#include "base/net/tests/kvTlsTesting.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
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
    kvtest::TempDir Dir;
    kvtest::ChainFiles Chain;
    std::unique_ptr<prmwebtest::TWebPeer> Peer;
    std::string OldGateway;
    std::unique_ptr<kvtest::ScopedEnvironment> CertFile;
};

TEST_P(TstockplugOnboardingWalkTest, AnAgentMadeOnTheToolsScreenIsOnboardedThroughItsOptionsDialog) {
    const TSwoCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;

    std::string uuid;
    bool screenRightToLeft = !c.RightToLeft, optionsRightToLeft = !c.RightToLeft;
    std::vector<std::string> onboardingTexts, shownTexts;
    std::string otpPrompt;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        // The agents screen from the stock tools.
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), "stockplugEInvoice");
        ASSERT_NE(entry, nullptr) << "the e-invoicing entry of the stock tools";
        entry->Click();
        vqetest::WalkSettle();
        TCustomForm* screen = nullptr;
        for (int i = Application()->FormCount() - 1; i >= 0 && screen == nullptr; --i)
            if (Application()->Forms(i)->Visible() && Application()->Forms(i)->ClassName() == "TstockplugEInvoiceForm")
                screen = Application()->Forms(i);
        ASSERT_NE(screen, nullptr) << "the entry opened the agents screen";
        screenRightToLeft = screen->UseRightToLeftAlignment();
        auto* nameEdit = dynamic_cast<TWinControl*>(stpwtest::Named(*screen, "NameEdit"));
        auto* newAgent = dynamic_cast<TButton*>(stpwtest::Named(*screen, "NewAgentBtn"));
        auto* options = dynamic_cast<TButton*>(stpwtest::Named(*screen, "OptionsBtn"));
        auto* saveKinds = dynamic_cast<TButton*>(stpwtest::Named(*screen, "SaveKindsBtn"));
        auto* loadBills = dynamic_cast<TButton*>(stpwtest::Named(*screen, "LoadBillsBtn"));
        auto* kinds = dynamic_cast<TMunEInvoiceGrid*>(stpwtest::Named(*screen, "KindsGrid"));
        auto* bills = dynamic_cast<TstcEInvoicesGrid*>(stpwtest::Named(*screen, "BillsGrid"));
        ASSERT_TRUE(nameEdit && newAgent && options && saveKinds && loadBills && kinds && bills) << "the screen's controls";
        SwoType(*screen, *nameEdit, swoAgentName);
        newAgent->Click();
        vqetest::WalkSettle();
        uuid = Sql("select \"EnvgUUID\" from \"EinvAgents\" where \"EnvgName\" = '" + std::string(swoAgentName) + "'");
        ASSERT_FALSE(uuid.empty()) << "the agent was made";

        // The options dialog: typed, then its three steps, then OK.
        vqetest::OnDialog<TEditZatcaOptionsForm>([&](TEditZatcaOptionsForm& vForm) {
            optionsRightToLeft = vForm.UseRightToLeftAlignment();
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
                otpPrompt = prompt->Caption();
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
            onboardingTexts = Boxer.Boxer->Messages;
            vForm.SetModalResult(mrOk);
        });
        options->Click();
        vqetest::WalkSettle();

        (void)Keep(*screen, "einvoice-agents");
        screen->Close();
        vqetest::WalkSettle();
        shownTexts = Boxer.Boxer->Messages;
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(screenRightToLeft, c.RightToLeft);
    EXPECT_EQ(optionsRightToLeft, c.RightToLeft);
    EXPECT_FALSE(otpPrompt.empty()) << "the dialog showed the portal's question";
    EXPECT_FALSE(stpwtest::LooksLikeAKey(otpPrompt)) << otpPrompt;
    ASSERT_FALSE(uuid.empty());
    EXPECT_EQ(onboardingTexts.size(), 2u) << ::testing::PrintToString(onboardingTexts);
    // Onboarded: both certificates kept (enciphered), the company's options stored.
    EXPECT_EQ(Psql("select \"EnvgGuid\", \"EnvgCompliance\" <> '', \"EnvgProduction\" <> '', \"EnvgParams\" like "
                   "'%300000000000003%' from \"EinvAgents\" where \"EnvgUUID\" = '" + uuid + "'"),
              "ZatcaEInvoice|t|t|f\n");
    EXPECT_EQ(shownTexts, onboardingTexts) << "nothing was said after the onboarding";
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugOnboardingWalkTest,
                         ::testing::Values(TSwoCase{"", true, "rtl"}, TSwoCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TSwoCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
