// The main road of e-invoicing as a new user walks it, in this process: the
// firm database the client's first start makes, the reference data a firm
// keeps before its first bill (a warehouse, a unit, the authority's standard
// rate, a material class and a material priced in a price list) typed into
// the stock menu's cards, an e-invoice
// agent for the sale kind onboarded by the session against the portal
// stand-in (../tests/stcZatcaPortal.py, HTTPS on loopback with a test CA the
// client verifies) and a buyer with a tax number and a national address. The
// sale kind's entry on the main window's menu opens the bill screen, where a
// line is typed by keys and the bill is saved by the screen's save command;
// the screen's print goes to the PDF viewer (pdftotext reads the bill back),
// and the screen's clearance command clears the bill against the stand-in,
// which recomputes its hash and adds up its totals. psql reads the stored
// e-invoice back. The screen is pictured after the clearance in Arabic (right
// to left) and in English (left to right); each language's case starts the
// client again in the same process.
#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugSaleTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/einvoice/stcZatcaEInvoice.h"
#include "modules/stock/reports/stcReportsPrints.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/model/vqeReports.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqe.h"
#include "core/session/vqeMuniments.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/objects/tests/prmWebPeer.h"
#include "framework/protocols/prmEInvoices.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"
#include "base/net/tests/kvTlsTesting.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TSpeCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

constexpr const char* speAgent = "agent-1";
constexpr const char* speBuyerTax = "399999999900003";

// The agent's parameters: the company, its national address, the sandbox
// portal and the names of the certificate request.
constexpr const char* speParams =
    "{\"CompanyName\":\"شركة النور للتجارة\",\"TaxNumber\":\"300000000000003\",\"CommercialNumber\":\"1010010000\","
    "\"Branch\":\"المركز الرئيسي\",\"BranchCode\":\"B-01\",\"Street\":\"طريق الملك فهد\",\"BuildingNumber\":\"1234\","
    "\"PlotIdentification\":\"5678\",\"CitySubdivision\":\"العليا\",\"City\":\"الرياض\",\"PostalZone\":\"12345\","
    "\"CountrySubentity\":\"منطقة الرياض\",\"Portal\":\"0\",\"_Portal\":0,\"csr.common.name\":\"EGS1-886431145\","
    "\"csr.serial.number\":\"1-Velqor|2-1|3-ed22f1d8\",\"csr.organization.identifier\":\"300000000000003\","
    "\"csr.organization.unit.name\":\"Riyadh\",\"csr.organization.name\":\"Nour Trading\",\"csr.country.name\":\"SA\","
    "\"csr.invoice.type\":\"1100\",\"csr.location.address\":\"RRRD2929\","
    "\"csr.industry.business.category\":\"Retail\"}";

class TstockplugEInvoiceWalkTest : public ::testing::TestWithParam<TSpeCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        for (const char* tool : {"openssl", "xmlstarlet", "xmllint", "python3", "pdftotext"})
            if (!kvtest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
        StartStockplugWalk();
        if (HasFatalFailure()) return;
        Chain = kvtest::MakeChain(Dir);
        SaveEnv("SSL_CERT_FILE", Chain.CA.Cert);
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
        Env.clear();
    }
    // vName set to vValue until the end of the test.
    void SaveEnv(const std::string& vName, const std::string& vValue) {
        Env.push_back(std::make_unique<kvtest::ScopedEnvironment>(vName, vValue));
    }
    // What the stand-in received since the onboarding, in order.
    std::vector<std::unique_ptr<TDON_Value>> Requests() {
        std::vector<std::unique_ptr<TDON_Value>> requests;
        std::ifstream file(Dir.File("requests.jsonl"));
        for (std::string line; std::getline(file, line);)
            if (!line.empty()) requests.push_back(kvDON::JsonParseValueString(line, {}));
        return requests;
    }

    kvtest::TempDir Dir;
    kvtest::ChainFiles Chain;
    std::unique_ptr<prmwebtest::TWebPeer> Peer;
    std::string OldGateway;
    std::vector<std::unique_ptr<kvtest::ScopedEnvironment>> Env;
};

std::string SpeMember(const TDON_Value* vRecord, const char* vName) {
    return stcZatcaEInvoice::JsonText(vRecord, vName);
}

TEST_P(TstockplugEInvoiceWalkTest, ASaleSavedOnItsScreenIsPrintedToPDFAndClearedFromItsCommands) {
    const TSpeCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    stpwtest::TFirstSaleData data;
    // The buyer's tax number and national address are descriptors of accounts.
    const char* codes[] = {"TaxNumber", "Street",     "BuildingNumber", "PlotIdentification", "CitySubdivision",
                           "City",      "PostalZone", "CountrySubentity"};
    for (size_t i = 0; i < std::size(codes); ++i)
        vqetest::Exec(*Admin, "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", "
                              "\"DscSubTypeName\", \"DscCode\", \"DscGuids\") values (" +
                                  std::to_string(41 + i) + ", '" + codes[i] + "', 0, 'Text', '" + codes[i] + "', '" +
                                  codes[i] + "', '{Accounts}')");
    // The PDF is kept beside the pictures.
    const char* folder = std::getenv("KV_PNG_DIR");
    const std::string pdf = (folder != nullptr && *folder != '\0' ? std::string(folder) : Dir.Path().string()) +
                            "/stockplug-einvoice-bill-" + c.Suffix + ".pdf";
    std::filesystem::remove(pdf);

    Integer customer = 0;
    Int64 bill = 0;
    bool onboarded = false;
    std::string pictureBefore, pictureAfter;
    std::vector<std::string> shownTexts;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        // The reference data a firm keeps before its first bill, typed into its cards.
        data = stpwtest::TypeFirstSaleData(main, true);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        customer = vqaClasses::SpeedInsertAccount(*accounts, "شركة الأفق للمقاولات", "1201", 0, 0, false);
        ASSERT_NE(customer, 0);
        const char* values[] = {speBuyerTax, "شارع التحلية", "1111", "2222", "السليمانية", "الرياض", "12222",
                                "منطقة الرياض"};
        for (size_t i = 0; i < std::size(values); ++i)
            vqetest::Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                                  "\"DscdDescriptor\", \"DscdValue\") values ('Elements', 0, " +
                                      std::to_string(customer) + ", 0, " + std::to_string(41 + i) + ", '" + values[i] +
                                      "')");
        TvqeSession* session = vqeSession();
        ASSERT_NE(session, nullptr);
        const std::string saleID = Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'SaleBill'");
        auto* kind = dynamic_cast<TstcBaseBillMuniment*>(
            session->Muniments().GetMunItem(static_cast<Integer>(std::stoi(saleID))));
        ASSERT_NE(kind, nullptr) << "the first log-in made the sale kind";
        // The sale kind's e-invoice agent, onboarded against the stand-in.
        vqetest::Exec(*Admin, "insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\", \"EnvgParams\") "
                              "values ('agent-1', 'ZatcaEInvoice', 'المركز الرئيسي', " +
                                  prmSQL::SQLStr(stcClasses::EInvoiceParamsStored(speParams)).str() + ")");
        vqetest::Exec(*Admin, "insert into \"EnvgMuniments\" (\"EnvmMuniment\", \"EnvmAgent\") values (" + saleID +
                                  ", 'agent-1')");
        kind->SetPrice(static_cast<Integer>(data.Retail));
        kind->SetAccTax(data.TaxAccount);
        kind->Save();
        // Saving the kind made the session's kinds anew; the agent's options of the kind.
        kind = dynamic_cast<TstcBaseBillMuniment*>(
            session->Muniments().GetMunItem(static_cast<Integer>(std::stoi(saleID))));
        ASSERT_NE(kind, nullptr);
        kind->Options()->SetAsString("EnvgUUID", speAgent);
        kind->Options()->SetAsString("EnvgGuid", "ZatcaEInvoice");
        session->OnZatcaOTP = [](const std::string&) { return std::string("123456"); };
        onboarded = session->ZatcaCreateCompliance(speAgent) && session->ZatcaCreateProduction(speAgent, "");
        ASSERT_TRUE(onboarded);
        std::filesystem::remove(Dir.File("requests.jsonl"));
        // The firm's print designs of its sale kind, in both directions.
        const std::string designs = Dir.File("designs");
        std::filesystem::create_directories(designs);
        for (const char* direction : {"ltr", "rtl"})
            std::filesystem::copy_file(kvtest::SourcePath(std::string("../tests/designs/repBilPrint.") + direction),
                                       designs + "/SaleBill." + direction);
        ASSERT_EQ(vqeReports::ImportReports(*session->GetTransaction(), designs), 2);

        TstcBilMunimentForm* form = stpwtest::OpenBillScreen(main, "SaleBill");
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->ItemsGrid(), nullptr);
        form->New();
        vqetest::WalkSettle();
        ASSERT_EQ(form->DBState(), dbsNew);
        auto* account = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "AccEdit"));
        auto* warehouse = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "WarehouseEdit"));
        ASSERT_TRUE(account != nullptr && warehouse != nullptr) << "the header's edits";
        account->SetData(customer);
        warehouse->SetData(data.Warehouse);
        vqetest::WalkSettle();
        TstcBilItemsGrid& grid = *form->ItemsGrid();
        grid.SetBilWarehouse(static_cast<Integer>(data.Warehouse));
        stpwtest::TypeCell(grid, 0, *grid.BtmElementCol, "101");
        stpwtest::TypeCell(grid, 0, *grid.QntCol, "2");
        // The screen's save command, as its save button gives it.
        form->PostDBMessage(TprmDBForm::CM_DBPOST);
        vqetest::WalkSettle();
        ASSERT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer.Boxer->Messages);
        bill = form->ID();
        pictureBefore = stpwtest::Picture(*form, std::string("stockplug-einvoice-saved-") + c.Suffix);

        // The screen's print (its report's parameters) through the bill print, to the PDF viewer.
        std::shared_ptr<IMiscParams> params = form->MakeReportParams();
        params->AddValue("Viewer", TValue::From(std::string("PMRPDFPRINTVIEWER")));
        params->AddValue("PDFExportFileName", TValue::From(pdf));
        // The design of the screen's direction, of the firm's two.
        params->GetParam("_Extension")->SetAsString(c.RightToLeft ? "rtl" : "ltr");
        std::unique_ptr<TrepBilPrint> report = rtl::New<TrepBilPrint>(params);
        report->Prepare();
        EXPECT_TRUE(report->Show()) << "the bill printed";
        report.reset();
        vqetest::WalkSettle();

        // The screen's clearance command (after its lock command, when the kind locks its journals).
        EXPECT_NE(kind->EInvoice(), nullptr) << "the kind's e-invoice agent";
        EXPECT_TRUE(vqe::ZatcaIsProduction(*session->GetTransaction(), speAgent));
        if (kind->UseLock()) {
            form->LockJournalClick();
            vqetest::WalkSettle();
        }
        form->ClearanceClick(nullptr);
        vqetest::WalkSettle();
        pictureAfter = stpwtest::Picture(*form, std::string("stockplug-einvoice-cleared-") + c.Suffix);
        shownTexts = Boxer.Boxer->Messages;
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    ASSERT_TRUE(onboarded);
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    EXPECT_FALSE(QImage(QString::fromStdString(pictureBefore)).isNull()) << pictureBefore;
    EXPECT_FALSE(QImage(QString::fromStdString(pictureAfter)).isNull()) << pictureAfter;
    ASSERT_NE(bill, 0);
    const std::string id = std::to_string(bill);

    // The PDF holds the bill.
    ASSERT_TRUE(std::filesystem::exists(pdf));
    int status = 0;
    const std::string text = QString::fromStdString(kvtest::RunTool({"pdftotext", "-layout", pdf, "-"}, status))
                                 .normalized(QString::NormalizationForm_KC)
                                 .toStdString();
    EXPECT_EQ(status, 0);
    for (const std::string& word : {std::string("أرز بسمتي"), std::string("264.5")})
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;

    // Cleared: the stand-in's XML kept, the hash and totals judged by the stand-in.
    EXPECT_EQ(Psql("select \"EinvValidate\", \"EinvStatus\", \"EinvIsStandard\", \"EinvRefElement\", \"EinvRefTotal\", "
                   "\"EinvRefTax\", \"EinvClearedInvoice\" = \"EinvInvoice\" || '<!-- cleared by the portal stand-in -->' "
                   "from \"EInvoices\" where \"EinvRefID\" = " +
                   id),
              "t|CLEARED|t|" + std::to_string(customer) + "|264.5000|34.5000|t\n");
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(SpeMember(requests[0].get(), "path").find("/invoices/clearance/single"), std::string::npos);
    EXPECT_EQ(SpeMember(requests[0].get(), "hashOk"), "true");
    EXPECT_EQ(SpeMember(requests[0].get(), "totalsOk"), "true") << SpeMember(requests[0].get(), "totals");
    EXPECT_EQ(SpeMember(requests[0].get(), "invoiceHash"), Sql("select \"EinvHash\" from \"EInvoices\" where "
                                                               "\"EinvRefID\" = " + id));
    EXPECT_EQ(Psql("select \"AplgText\", \"AplgRefID\" from \"AppLogs\" where \"AplgGuid\" = 'EInvoice'"),
              "Reported|" + id + "\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugEInvoiceWalkTest,
                         ::testing::Values(TSpeCase{"", true, "rtl"}, TSpeCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TSpeCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
