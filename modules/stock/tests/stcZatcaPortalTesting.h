#pragma once

// The tax authority's portal stand-in for a test's life (tests/stcZatcaPortal.py):
// HTTPS on loopback under a test CA the client is made to trust, the gateway
// pointed at it, the e-invoices' work folder in a folder of its own; and the
// onboarding of an e-invoice agent against it; how it answers and what it
// received. The gateway and the environment come back when the object goes.

#include "modules/stock/einvoice/stcZatcaEInvoice.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/tests/prmWebPeer.h"
#include "framework/protocols/prmEInvoices.h"

#include "base/commons/kvDON.h"
#include "base/net/tests/kvTlsTesting.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace stctest {

constexpr const char* sZatcaSupplierTax = "300000000000003";

// An agent's parameters: the company, its national address, the portal and
// the names of the certificate request.
inline std::string ZatcaAgentParams(const std::string& vBuilding = "1234") {
    return std::string("{\"CompanyName\":\"شركة النور للتجارة\",\"TaxNumber\":\"") + sZatcaSupplierTax +
           "\",\"CommercialNumber\":\"1010010000\",\"Branch\":\"المركز الرئيسي\",\"BranchCode\":\"B-01\","
           "\"Street\":\"طريق الملك فهد\",\"BuildingNumber\":\"" +
           vBuilding +
           "\",\"PlotIdentification\":\"5678\",\"CitySubdivision\":\"العليا\",\"City\":\"الرياض\","
           "\"PostalZone\":\"12345\",\"CountrySubentity\":\"منطقة الرياض\",\"Portal\":\"0\",\"_Portal\":0,"
           "\"csr.common.name\":\"EGS1-886431145\",\"csr.serial.number\":\"1-Velqor|2-1|3-ed22f1d8\","
           "\"csr.organization.identifier\":\"300000000000003\",\"csr.organization.unit.name\":\"Riyadh\","
           "\"csr.organization.name\":\"Nour Trading\",\"csr.country.name\":\"SA\",\"csr.invoice.type\":\"1100\","
           "\"csr.location.address\":\"RRRD2929\",\"csr.industry.business.category\":\"Retail\"}";
}

class TZatcaPortal {
public:
    // vScript: the stand-in's path from the test program's source folder.
    explicit TZatcaPortal(const std::string& vScript = "tests/stcZatcaPortal.py")
        : Chain(kvtest::MakeChain(Dir)), FData("XDG_DATA_HOME", Dir.File("data")),
          FTrust("SSL_CERT_FILE", Chain.CA.Cert),
          FPeer(std::make_unique<prmwebtest::TWebPeer>(
              vScript, Chain.Leaf.Cert,
              Chain.Leaf.Key + " " + Chain.CA.Cert + " " + Chain.CA.Key + " " + Dir.Path().string())),
          FOldGateway(prmEInvoices::ZatcaGateway()) {
        prmEInvoices::SetZatcaGateway("https://localhost:" + FPeer->Port() + "/");
        prmEInvoices::SetZatcaLibName("");
    }
    ~TZatcaPortal() {
        prmEInvoices::SetZatcaGateway(FOldGateway);
        prmEInvoices::SetZatcaLibName("");
    }
    TZatcaPortal(const TZatcaPortal&) = delete;
    TZatcaPortal& operator=(const TZatcaPortal&) = delete;

    bool Started() const { return FPeer->Started(); }

    // The agent vUUID's compliance certificate and, with vProduction, its
    // production one, through the session as a user would ask them.
    static bool Onboard(TvqeSession& vSession, const std::string& vUUID, bool vProduction = true) {
        vSession.OnZatcaOTP = [](const std::string&) { return std::string("123456"); };
        return vSession.ZatcaCreateCompliance(vUUID) && (!vProduction || vSession.ZatcaCreateProduction(vUUID, ""));
    }

    // How the stand-in answers from its next request on (its "answers.json",
    // see stcZatcaPortal.py), written whole before it is read.
    void Steer(const std::string& vJson) const {
        const std::string temp = Dir.File("answers.json.new");
        std::ofstream(temp, std::ios::binary | std::ios::trunc) << vJson;
        std::filesystem::rename(temp, Dir.File("answers.json"));
    }
    // What it received since it started or was last told to forget, in order.
    std::vector<std::unique_ptr<TDON_Value>> Requests() const {
        std::vector<std::unique_ptr<TDON_Value>> requests;
        std::ifstream file(Dir.File("requests.jsonl"));
        for (std::string line; std::getline(file, line);)
            if (!line.empty()) requests.push_back(kvDON::JsonParseValueString(line, {}));
        return requests;
    }
    void ForgetRequests() const { std::filesystem::remove(Dir.File("requests.jsonl")); }
    // The UUIDs of the invoices it was asked to report, in order.
    std::vector<std::string> ReportedUUIDs() const {
        std::vector<std::string> uuids;
        for (const std::unique_ptr<TDON_Value>& request : Requests())
            if (stcZatcaEInvoice::JsonText(request.get(), "path").find("/invoices/reporting/single") !=
                std::string::npos)
                uuids.push_back(stcZatcaEInvoice::JsonText(request.get(), "uuid"));
        return uuids;
    }

    // Holds the stand-in's answers, what it received and the work folder.
    kvtest::TempDir Dir;
    kvtest::ChainFiles Chain;

private:
    kvtest::ScopedEnvironment FData;
    kvtest::ScopedEnvironment FTrust;
    std::unique_ptr<prmwebtest::TWebPeer> FPeer;
    std::string FOldGateway;
};

// The value of an XPath expression over an e-invoice's XML, as xmlstarlet
// reads it (the document written to a file of vDir).
inline std::string ZatcaXPath(const kvtest::TempDir& vDir, const std::string& vXML, const std::string& vExpression) {
    kvtest::WriteFile(vDir.File("invoice.xml"), vXML);
    std::string text = kvtest::RunTool({"xmlstarlet", "sel", "-N",
                                        "cbc=urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2", "-N",
                                        "cac=urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2",
                                        "-t", "-v", vExpression, vDir.File("invoice.xml")});
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace stctest
