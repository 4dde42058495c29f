// The tax authority's e-invoice driver on the bill writer's firm of the test
// PostgreSQL (stcWriterFirm.h): bills saved by the bill writer, the agent
// onboarded by the session against the portal stand-in (tests/stcZatcaPortal.py,
// HTTPS on loopback with a test CA the client verifies), signed by the
// signer library beside the program, judged by the stand-in (credentials,
// version header, the hash recomputed by xmlstarlet and xmllint) and by
// openssl here (the QR's signature over the hash).

#include "modules/stock/einvoice/stcZatcaEInvoice.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesNotes.h"
#include "modules/stock/grids/stcGridsItems.h"
#include "modules/stock/tests/stcBillFormTesting.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"
#include "modules/stock/tests/stcLogLines.h"
#include "modules/stock/tests/stcWriterFirm.h"
#include "modules/stock/tests/stcZatcaPortalTesting.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"

#include "framework/database/prmPostgre.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesConnection.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/tests/prmWebPeer.h"
#include "framework/protocols/prmEInvoices.h"

#include "base/commons/kvDON.h"
#include "base/net/tests/kvTlsTesting.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlNetEncoding.h"
#include "platform/rtl/rtlUnicode.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using stctest::kindRetSale;
using stctest::kindSale;

// The notes on sales (rows of "BilAlters").
enum : Integer { zetCreditNote = 37, zetDebitNote = 38 };

// The fixture binds this agent to the kinds 32, 33, 37 and 38 and takes it as far as a production
// certificate. SetUp writes the same id as the literal 'agent-1' in its inserts and its
// onboarding, so a change here has to be made there too.
constexpr const char* zetAgent = "agent-1";
// Expected as tag 2 of the QR and as the start of the name under which the signed XML is kept in
// the work folder.
constexpr const char* zetSupplierTax = stctest::sZatcaSupplierTax;
// Stored as the TaxNumber of account 503. A bill to 503 comes out as a standard invoice for
// clearance, a bill to 501, which gets no such row, as a simplified one for reporting.
constexpr const char* zetBuyerTax = "399999999900003";

// Binary mode keeps the bytes as they are, so the result can be compared with the XML in the
// database. A file that can't be opened gives an empty string and no error; the caller sees it as
// a failed comparison.
std::string ZetReadFile(const std::string& vName) {
    std::ifstream file(vName, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The signer stand-in of the bridge's tests, beside the test programs.
std::string ZetFakeSigner() {
    // Both file system calls below take this error code, so a failure doesn't throw: the path
    // stays empty or the file counts as absent, the function returns an empty string, and the
    // caller skips its test.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
    // Two levels up from the program: a program at out/tests/prog looks for
    // out/lib/testplugins/libzatca_fake.so. Moving the test programs deeper breaks this, and the
    // signer test would then be skipped, not failed.
    const std::filesystem::path fake = self.parent_path().parent_path() / "lib/testplugins/libzatca_fake.so";
    return std::filesystem::exists(fake, error) ? fake.string() : std::string();
}

class TZatcaDriverTest : public stctest::TstcWriterFirmTest {
public:
    // The order matters: the portal must run before the onboarding, the agents' rows must exist
    // before they are onboarded, and the recorded requests and log lines are dropped last so that
    // each test counts from zero.
    void SetUp() override {
        // The tools are looked for before the firm database is made. GTEST_SKIP returns from SetUp
        // here, but googletest still calls TearDown, which therefore has to cope with a fixture
        // that was never filled.
        for (const char* tool : {"openssl", "xmlstarlet", "xmllint", "python3"})
            if (!kvtest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
        TstcWriterFirmTest::SetUp();
        // A skip or fatal assertion in the base SetUp returns from that function alone, so it has
        // to be asked for here. Going on would use a Session and an Agent that may still be null.
        if (IsSkipped() || HasFatalFailure()) return;
        Portal = std::make_unique<stctest::TZatcaPortal>();
        ASSERT_TRUE(Portal->Started());
        Log = std::make_shared<stctest::TstcLogLines>();
        prmClasses::Log()->SetLogger(Log);
        // The callback keeps the message in Shown and answers false, so a validation that asks is
        // refused without a window. It captures this fixture, so TearDown must take it out before
        // the fixture is destroyed.
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind, const std::string& vMsg, bool& Response) {
                Shown.push_back(vMsg);
                Response = false;
            });
        // ViewEInvoiceInfo gives a reference to a function shared by the whole program. The old
        // one is kept for TearDown, and the replacement notes the id it is asked to show, so a
        // test can tell that the information window would have opened.
        OldView = stcEInvoice::ViewEInvoiceInfo();
        stcEInvoice::ViewEInvoiceInfo() = [this](Int64 vID) { Viewed.push_back(vID); };

        // The output tax is the authority's standard rate; the buyer of the
        // standard bills has a tax number and a national address.
        Run("update \"MatTaxes\" set \"MtxTaxCode\" = 'S', \"MtxTaxName\" = 'VAT' where \"MtxID\" = 8");
        // Added after the log-in, on the administrator's connection, as are the buyer's details
        // below.
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (503, 'شركة الأفق للمقاولات')");
        // codes and values are parallel: entry i of one belongs to entry i of the other. The loop
        // runs over the size of codes, so a code added here needs its value at the same place.
        const char* codes[] = {"TaxNumber", "Street",  "BuildingNumber", "PlotIdentification", "CitySubdivision",
                               "City",      "PostalZone", "CountrySubentity"};
        const char* values[] = {zetBuyerTax, "شارع التحلية", "1111", "2222", "السليمانية", "الرياض", "12222",
                                "منطقة الرياض"};
        for (size_t i = 0; i < std::size(codes); ++i) {
            // One id from 41 to 48 serves as the descriptor's key and as the link in DscData:
            // index 2, BuildingNumber, becomes descriptor 43 with the value 1111.
            const std::string id = std::to_string(41 + i);
            Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
                "\"DscCode\", \"DscGuids\") values (" +
                id + ", '" + codes[i] + "', 0, 'Text', '" + codes[i] + "', '" + codes[i] + "', '{Accounts}')");
            Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
                "\"DscdValue\") values ('Elements', 0, 503, 0, " +
                id + ", '" + values[i] + "')");
        }
        // The two agents get the same parameters. They differ in id and name, and in how far they
        // are onboarded below.
        Run("insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\", \"EnvgParams\") values ('agent-1', "
            "'ZatcaEInvoice', 'المركز الرئيسي', " +
            prmSQL::SQLStr(stcClasses::EInvoiceParamsStored(stctest::ZatcaAgentParams())).str() +
            "), ('agent-2', 'ZatcaEInvoice', 'الفرع الثاني', " +
            prmSQL::SQLStr(stcClasses::EInvoiceParamsStored(stctest::ZatcaAgentParams())).str() + ")");
        // The kinds of the bills, returns and notes all go to agent-1, so their e-invoices form
        // one chain of hashes. No kind is bound to agent-2; the compliance tests make its driver
        // directly.
        Run("insert into \"EnvgMuniments\" (\"EnvmMuniment\", \"EnvmAgent\") values (32, 'agent-1'), (33, 'agent-1'), "
            "(37, 'agent-1'), (38, 'agent-1')");
        // Kind 37 posts credit notes against the sales account 510, and kind 38 does the same for
        // debit notes. AddKind also gives them the shared discount, rounding and commission
        // accounts.
        AddKind<TSaleCreditNoteMuniment>(zetCreditNote, "إشعار دائن", "SaleCreditNote",
                                         [](TSaleCreditNoteMuniment& vKind) { vKind.SetAccMaterial(stctest::accSales); });
        AddKind<TSaleDebitNoteMuniment>(zetDebitNote, "إشعار مدين", "SaleDebitNote",
                                        [](TSaleDebitNoteMuniment& vKind) { vKind.SetAccMaterial(stctest::accSales); });
        // The two note kinds were inserted after the session had logged in. The reload has to come
        // before the loop below, which looks them up through the agent and fails the SetUp when
        // one is missing.
        Session->ReloadMuniments();
        // The agent's id and the driver's name are set on the kind objects the agent hands out,
        // after the reload has run. Driver depends on them, since it asks the kind object for its
        // EInvoice.
        for (const Integer kind : std::vector<Integer>{kindSale, kindRetSale, zetCreditNote, zetDebitNote}) {
            TstcBaseBillMuniment* item = Agent->FindBilMuniment(kind);
            ASSERT_NE(item, nullptr);
            item->Options()->SetAsString("EnvgUUID", zetAgent);
            item->Options()->SetAsString("EnvgGuid", "ZatcaEInvoice");
        }
        // Onboarding against the stand-in: a compliance certificate for
        // both agents, a production one for the first.
        ASSERT_TRUE(stctest::TZatcaPortal::Onboard(*Session, "agent-1"));
        // The false leaves agent-2 at the compliance stage. The compliance invoices need such an
        // agent, because one in production refuses to send them, as the last check on
        // ZatcaIsProduction shows.
        ASSERT_TRUE(stctest::TZatcaPortal::Onboard(*Session, "agent-2", false));
        std::filesystem::remove(Portal->Dir.File("requests.jsonl"));
        // The tests count exact log lines, so those of the onboarding are dropped. The vector is
        // emptied in place; the logger keeps the same shared object.
        Log->Lines.clear();
    }
    // Undoes SetUp before the base class clears the sessions. The validator's callback and the
    // window's replacement hold a pointer to this fixture, so leaving either one set would let a
    // later test call into a destroyed object.
    void TearDown() override {
        // When SetUp was skipped early, Portal is null and OldView was never filled, so there is
        // nothing to put back.
        if (Portal) stcEInvoice::ViewEInvoiceInfo() = OldView;
        Portal.reset();
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        prmClasses::Log()->SetLogger(nullptr);
        TstcWriterFirmTest::TearDown();
    }

    // How the stand-in answers (see stcZatcaPortal.py).
    void Steer(const std::string& vJson) { Portal->Steer(vJson); }
    // What the stand-in received since the onboarding, in order.
    std::vector<std::unique_ptr<TDON_Value>> Requests() { return Portal->Requests(); }
    static std::string Member(const TDON_Value* vRecord, const char* vName) {
        return stcZatcaEInvoice::JsonText(vRecord, vName);
    }

    // A sale of two sugars at 100 with 15 % (30) to vAccount on vDate.
    Int64 Sale(Integer vKind, Integer vAccount, TDateTime vDate) {
        // The lines come to 2 x 100 = 200 before tax and 230 with it. The writer is committed with
        // its voucher by Save, so the driver and the administrator's connection both see the bill.
        std::unique_ptr<TBilWriter> writer = Writer(vKind, vAccount);
        writer->SetDate(vDate);
        // The -1 is the direction given to Fixup for goods going out; the return in a later test
        // passes 1. Line gives back the number of the registered band, which the tax entry needs.
        const Integer line = Line(*writer, 3, 4, "2", 100, "30", -1);
        // The tax is entered under the line's number, so the line has to be registered first. 8 is
        // the output tax row, 15 its rate and 30 the amount, which is 15 % of 200.
        writer->TaxBuffer().RegisterTax(line, 8, Currency(15), Currency(30));
        return Save(*writer, true);
    }
    // A note of kind vKind for vValue (with tax) against bill vBill, made and
    // posted in one level of the session's transaction.
    Int64 Note(Integer vKind, Int64 vBill, const char* vValue) {
        // When making or posting the note fails, this level is rolled back before the exception
        // goes on. Otherwise the session's transaction would stay open for what the test does
        // next.
        TkvcSQLTransaction& transaction = Transaction();
        transaction.Start();
        try {
            const Int64 id =
                stcClasses::CreateBilNote(*Agent, transaction, vKind, vBill, stctest::WriterMoney(vValue), "خصم لاحق");
            transaction.Commit();
            return id;
        } catch (...) {
            transaction.Rollback();
            throw;
        }
    }
    // Gives null when the agent has no such kind or the kind's e-invoice object is of another
    // class. The pointer is the kind's own object, unlike the result of stcCreateEInvoice, which
    // the caller owns.
    TZatcaEInvoice* Driver(Integer vKind = kindSale) {
        TstcBaseBillMuniment* kind = Agent->FindBilMuniment(vKind);
        return kind != nullptr ? dynamic_cast<TZatcaEInvoice*>(kind->EInvoice()) : nullptr;
    }
    // Reads over the administrator's connection, so it sees committed rows. concat_ws leaves out a
    // null column together with its separator, which is why tests coalesce columns that may be
    // null. Booleans appear as t and f. A kind of 0 matches by id alone; pass the kind for notes
    // and returns, since an id in BilAlters can equal one in Bills.
    std::string Row(Int64 vBill, const std::string& vColumns, Integer vKind = 0) {
        return Sql("select concat_ws('|', " + vColumns + ") from \"EInvoices\" where \"EinvRefID\" = " +
                   std::to_string(vBill) +
                   (vKind != 0 ? " and \"EinvRefMuniment\" = " + std::to_string(vKind) : std::string()));
    }
    // The QR's tags of a stored e-invoice.
    std::map<int, std::string> QR(Int64 vBill, Integer vKind = 0) {
        // A tag that occurs twice keeps its last value. Indexing the returned map with an absent
        // tag gives an empty string, so a missing tag shows up as a failed comparison.
        std::map<int, std::string> qr;
        for (const auto& [tag, value] : prmClasses::prmReadTLV(Row(vBill, "\"EinvBarcode\"", vKind)))
            qr[tag] = value;
        return qr;
    }
    // One entry reads guid|name|text|bill|kind, and entries are joined by a space in the order of
    // their ids. string_agg over no rows gives null, so the coalesce is what lets a test expect an
    // empty string when nothing was logged.
    std::string Logs() {
        return Sql("select coalesce(string_agg(concat_ws('|', \"AplgGuid\", \"AplgName\", \"AplgText\", \"AplgRefID\", "
                   "\"AplgRefNumber\"), ' ' order by \"AplgID\"), '') from \"AppLogs\" where \"AplgGuid\" = "
                   "'EInvoice'");
    }
    // Lies under the portal's own folder, so the files go with it. The closing slash is needed:
    // callers append file names directly.
    std::string WorkFolder() const { return Portal->Dir.File("data") + "/Velqor/einvoices/"; }
    // The production secret, which no log line may show.
    std::string ProductionSecret() {
        std::string secret;
        // The session passes the credentials to a callback and does not return them, so the one
        // field is copied out while the callback runs.
        Session->WithZatcaProduction(zetAgent, [&](const TDON_Object& Credentials) {
            secret = Member(&Credentials, "secret");
        });
        return secret;
    }

    // What vSQL gives as the database role vRole: "ok", or the server's error.
    std::string AsRole(const std::string& vRole, const std::string& vSQL) {
        // Each call has a transaction of its own. PostgreSQL refuses further statements in a
        // transaction after an error, so one denied statement must not share it with the next.
        std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
        transaction->Start();
        std::string result = "ok";
        try {
            (void)transaction->CreateCommand("set local role \"" + vRole + "\"")->Execute(false);
            (void)transaction->CreateCommand(vSQL)->Execute(true);
        } catch (const Exception& error) {
            // The server's text is returned and not thrown, so a test can look for "permission
            // denied" in it.
            result = error.what();
        }
        // Runs after success and failure alike. "set local role" ends with the transaction, so the
        // administrator's connection gets its own role back, and the updates used as probes change
        // nothing.
        transaction->Rollback();
        return result;
    }

    // Scratch files of the test's own; the stand-in keeps its files in Portal->Dir.
    kvtest::TempDir Dir;
    std::unique_ptr<stctest::TZatcaPortal> Portal;
    std::shared_ptr<stctest::TstcLogLines> Log;
    // The validator's messages in the order they came; a refusal that is merely logged does not
    // appear here.
    std::vector<std::string> Shown;
    std::vector<Int64> Viewed;
    std::function<void(Int64)> OldView;
};

// Follows one e-invoice from the bill to the row, the request, the QR code, the log and the kept
// file, and then makes a second one to see the chain of hashes go on.
TEST_F(TZatcaDriverTest, ASimplifiedSaleIsReportedWithAHashAndQRThePeersVerify) {
    // A simplified bill may carry a past date such as 2024-03-05. A standard one may not, as the
    // test of the checks shows.
    const Int64 bill = Sale(kindSale, stctest::accCustomer, stctest::WriterDay(5));
    TZatcaEInvoice* driver = Driver();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->Guid(), "ZatcaEInvoice");
    ASSERT_TRUE(driver->CreateEInvoice(bill)) << ::testing::PrintToString(Log->Lines);

    EXPECT_EQ(Row(bill, "\"EinvValidate\", \"EinvReported\", \"EinvStatus\", \"EinvIsStandard\", \"EinvAgent\", "
                        "\"EinvBranch\", \"EinvTaxNumber\", \"EinvRefMuniment\", \"EinvRefElement\""),
              "t|t|REPORTED|f|agent-1|B-01|300000000000003|32|501");
    // Sold lines are stored with negative totals that include the tax, hence the abs. The cast to
    // four decimals makes the text match the row's, here 230.0000|30.0000.
    EXPECT_EQ(Row(bill, "\"EinvRefTotal\", \"EinvRefTax\""),
              Sql("select concat_ws('|', abs(sum(\"BtmCurTotal\"))::numeric(18,4), '30.0000') from \"BilItems\" "
                  "where \"BtmMaster\" = " + std::to_string(bill)))
        << "the invoice states what the bill charges";
    const std::string hash = Row(bill, "\"EinvHash\"");
    const std::string barcode = Row(bill, "\"EinvBarcode\"");
    const std::string invoice = Row(bill, "\"EinvInvoice\"");
    const std::string uuid = Row(bill, "\"EinvUUID\"");
    ASSERT_FALSE(hash.empty());
    // The row keeps no previous hash for the first e-invoice, while the XML still has to state
    // one; the next check finds the writer's constant in it.
    EXPECT_EQ(Row(bill, "\"EinvPIH\""), "") << "the first e-invoice of the agent: the writer's first hash";
    EXPECT_NE(invoice.find(TEInvoiceSAWriter::FirstPIH), std::string::npos);

    // The stand-in recomputed the hash and got the UUID in lower case and the invoice byte for byte.
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(Member(requests[0].get(), "path").find("/invoices/reporting/single"), std::string::npos);
    EXPECT_EQ(Member(requests[0].get(), "hashOk"), "true");
    EXPECT_EQ(Member(requests[0].get(), "invoiceHash"), hash);
    EXPECT_EQ(Member(requests[0].get(), "uuid"), rtl::LowerCase(uuid));
    EXPECT_EQ(Member(requests[0].get(), "invoice"), invoice);
    EXPECT_EQ(prmwebtest::TWebPeer::Header(requests[0].get(), "Accept-Version"), "V2");

    // The QR: seller, tax number, time, total, VAT, the hash and the signature over it.
    std::map<int, std::string> qr;
    // The barcode read above is taken apart here directly, so the checks below work on the same
    // text that was stored with the row.
    for (const auto& [tag, value] : prmClasses::prmReadTLV(barcode))
        qr[tag] = value;
    EXPECT_EQ(qr[1], "شركة النور للتجارة");
    EXPECT_EQ(qr[2], zetSupplierTax);
    // The time in the QR must be the row's creation time to the second, not the bill's date.
    EXPECT_EQ(qr[3], Row(bill, "to_char(\"EinvCreateDate\", 'YYYY-MM-DD\"T\"HH24:MI:SS')"));
    EXPECT_EQ(qr[4], "230.00");
    EXPECT_EQ(qr[5], "30.00");
    EXPECT_EQ(qr[6], hash);
    // The certificate is cut out of the signed XML itself, so the check below uses the key the
    // invoice claims to be signed with. Base64 has no "<", so the next one ends the text.
    const size_t at = invoice.find("<ds:X509Certificate>");
    ASSERT_NE(at, std::string::npos);
    const size_t from = at + std::string("<ds:X509Certificate>").size();
    const std::string certificate = invoice.substr(from, invoice.find('<', from) - from);
    // The XML holds just the base64 body. openssl needs the BEGIN and END lines around it before
    // it can take out the public key, which goes to doc.pub.
    kvtest::WriteFile(Dir.File("doc.pem"),
                      "-----BEGIN CERTIFICATE-----\n" + certificate + "\n-----END CERTIFICATE-----\n");
    (void)kvtest::RunTool({"openssl", "x509", "-in", Dir.File("doc.pem"), "-pubkey", "-noout", "-out",
                           Dir.File("doc.pub")});
    // The signed message is the decoded hash, not its base64 text. openssl dgst applies SHA-256 to
    // these bytes once more before it verifies, so hash.bin has to hold the raw bytes.
    const TBytes hashBytes = rtl::Base64Decode(hash);
    // Tag 7 of the QR and the signature in the XML must be the same base64 text; the verification
    // below then covers both.
    EXPECT_NE(invoice.find("<ds:SignatureValue>" + qr[7] + "</ds:SignatureValue>"), std::string::npos);
    const TBytes signature = rtl::Base64Decode(qr[7]);
    kvtest::WriteFile(Dir.File("hash.bin"), std::string(hashBytes.begin(), hashBytes.end()));
    kvtest::WriteFile(Dir.File("signature.der"), std::string(signature.begin(), signature.end()));
    int status = -1;
    EXPECT_EQ(kvtest::RunTool({"openssl", "dgst", "-sha256", "-verify", Dir.File("doc.pub"), "-signature",
                               Dir.File("signature.der"), Dir.File("hash.bin")},
                              status),
              "Verified OK\n");

    EXPECT_EQ(Logs(), "EInvoice|" + Agent->FindBilMuniment(kindSale)->SeedName() + "|Reported|" +
                          std::to_string(bill) + "|32");
    const std::string secret = ProductionSecret();
    // Needed before the loop: a search for an empty text succeeds at position 0, so an empty value
    // would fail every log line and hide the real reason.
    ASSERT_FALSE(secret.empty());
    for (const std::string& line : Log->Lines)
        EXPECT_EQ(line.find(secret), std::string::npos) << "no log line shows the portal secret: " << line;
    // The signed XML is kept under a name of letters, digits and "-".
    int files = 0;
    // The folder is read before the second sale below, which would add a file of its own. The
    // prefix picks the kept invoices out of whatever else lies there.
    for (const auto& entry : std::filesystem::directory_iterator(WorkFolder()))
        if (entry.path().filename().string().starts_with(std::string(zetSupplierTax) + "_")) {
            ++files;
            EXPECT_EQ(ZetReadFile(entry.path().string()), invoice);
        }
    EXPECT_EQ(files, 1);
    // The lock is free again for the other clients.
    std::unique_ptr<TkvcSQLTransaction> other = Admin->CreateTransaction();
    // PostgreSQL lets the connection that holds an advisory lock take it again, so a try from the
    // driver's own connection would prove nothing. The administrator's is a different one. It has
    // to give the lock back, or the second CreateEInvoice below would be refused.
    EXPECT_TRUE(prmPostgre::pgTryAdvisoryLock(*other, -99, -1));
    (void)prmPostgre::pgAdvisoryUnlock(*other, -99, -1);

    // The next e-invoice of the agent carries this one's hash.
    const Int64 second = Sale(kindSale, stctest::accCustomer, stctest::WriterDay(6));
    ASSERT_TRUE(driver->CreateEInvoice(second));
    // The chain: the previous hash of the second e-invoice is the hash of the first, since both
    // belong to agent-1.
    EXPECT_EQ(Row(second, "\"EinvPIH\""), hash);
    EXPECT_NE(Row(second, "\"EinvNumber\""), Row(bill, "\"EinvNumber\""));
}

TEST_F(TZatcaDriverTest, AStandardBillIsClearedAndA303GoesOnToReporting) {
    // A standard bill has to bear the current date, taken from the server and not from the test
    // machine's clock.
    const TDateTime today = rtl::DateOf(Session->ServerDate());
    const Int64 bill = Sale(kindSale, 503, today);
    ASSERT_TRUE(Driver()->CreateEInvoice(bill)) << ::testing::PrintToString(Log->Lines);
    EXPECT_EQ(Row(bill, "\"EinvValidate\", \"EinvStatus\", \"EinvIsStandard\", \"EinvRefElement\""),
              "t|CLEARED|t|503");
    const std::string invoice = Row(bill, "\"EinvInvoice\"");
    EXPECT_EQ(Row(bill, "\"EinvClearedInvoice\""), invoice + "<!-- cleared by the portal stand-in -->")
        << "the authority's cleared XML, decoded";
    EXPECT_NE(invoice.find(zetBuyerTax), std::string::npos);
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(Member(requests[0].get(), "path").find("/invoices/clearance/single"), std::string::npos);
    EXPECT_EQ(Member(requests[0].get(), "hashOk"), "true");

    Steer("{\"clearance\": \"303\"}");
    const Int64 next = Sale(kindSale, 503, today);
    ASSERT_TRUE(Driver()->CreateEInvoice(next));
    // The coalesce makes an absent cleared XML visible as the empty text after the last bar;
    // without it, concat_ws would drop the column.
    EXPECT_EQ(Row(next, "\"EinvValidate\", \"EinvStatus\", coalesce(\"EinvClearedInvoice\", '')"), "t|REPORTED|");
    requests = Requests();
    // Requests gives everything since the onboarding: the first bill's clearance, then the second
    // bill's clearance and its reporting, which makes three.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(Member(requests[1].get(), "path").find("/invoices/clearance/single"), std::string::npos);
    EXPECT_NE(Member(requests[2].get(), "path").find("/invoices/reporting/single"), std::string::npos);
    EXPECT_EQ(Member(requests[2].get(), "hashOk"), "true");
}

// Makes three notes over one reported sale. Each has to cite the sale's number and carry on the
// agent's chain of hashes, although the sale and the notes are of different kinds.
TEST_F(TZatcaDriverTest, NotesOverAReportedSaleAreCreditAndDebitNotesReferringToItsInvoice) {
    const Int64 bill = Sale(kindSale, stctest::accCustomer, stctest::WriterDay(5));
    ASSERT_TRUE(Driver()->CreateEInvoice(bill)) << ::testing::PrintToString(Log->Lines);
    const std::string number = Row(bill, "\"EinvNumber\"");
    // Moves along with the loop: first the sale's hash, then that of each note, to be found as the
    // previous hash of the next one.
    std::string previous = Row(bill, "\"EinvHash\"");
    ASSERT_FALSE(number.empty());

    struct TCase {
        Integer Kind;
        const char* Value;  // with tax, at 15 %
        const char* TypeCode;
        const char* Total;
        const char* Tax;
    } cases[] = {
        {zetCreditNote, "23", "381", "23.0000", "3.0000"},
        {zetDebitNote, "11.5", "383", "11.5000", "1.5000"},
        // A value that leaves a cent to the rounding: 10.01 holds 8.70 and 1.305,
        // which the document states as 1.30 of VAT, 10.00 with VAT and 10.01
        // payable after a rounding of 0.01; the row states the VAT and the
        // payable amount as the document and its QR do.
        {zetCreditNote, "10.01", "381", "10.0100", "1.3000"},
    };
    // The sale's own request is already recorded, so each note is checked as one more than this
    // count.
    size_t sent = Requests().size();
    for (const TCase& test : cases) {
        SCOPED_TRACE(std::to_string(test.Kind) + " " + test.Value);
        const Int64 note = Note(test.Kind, bill, test.Value);
        ASSERT_NE(note, 0);
        ASSERT_TRUE(Driver(test.Kind)->CreateEInvoice(note)) << ::testing::PrintToString(Log->Lines);
        // The cited numbers are an array column, so a single number appears in braces. The last
        // field ties the note to the e-invoice made just before it.
        EXPECT_EQ(Row(note, "\"EinvValidate\", \"EinvStatus\", \"EinvIsStandard\", \"EinvRefElement\", \"EinvRefNumbers\", "
                            "\"EinvRefTotal\", \"EinvRefTax\", \"EinvPIH\"",
                      test.Kind),
                  std::string("t|REPORTED|f|501|{") + number + "}|" + test.Total + "|" + test.Tax + "|" + previous);
        const std::string invoice = Row(note, "\"EinvInvoice\"", test.Kind);
        EXPECT_NE(invoice.find(std::string(">") + test.TypeCode + "</cbc:InvoiceTypeCode>"), std::string::npos);
        EXPECT_NE(invoice.find("<cac:BillingReference>"), std::string::npos);
        // The search starts at the billing reference, so an ID that stands earlier in the XML
        // doesn't count as the citation. Without a billing reference the start is npos, and the
        // search fails too.
        EXPECT_NE(invoice.find("<cbc:ID>" + number + "</cbc:ID>", invoice.find("<cac:BillingReference>")),
                  std::string::npos)
            << "the note refers to the sale's e-invoice";
        // The stand-in recomputed the hash and found the totals adding up.
        const auto requests = Requests();
        ASSERT_EQ(requests.size(), sent + 1);
        sent = requests.size();
        EXPECT_NE(Member(requests.back().get(), "path").find("/invoices/reporting/single"), std::string::npos);
        EXPECT_EQ(Member(requests.back().get(), "hashOk"), "true");
        EXPECT_EQ(Member(requests.back().get(), "totalsOk"), "true") << Member(requests.back().get(), "totals");
        EXPECT_EQ(Member(requests.back().get(), "invoiceHash"), Row(note, "\"EinvHash\"", test.Kind));
        std::map<int, std::string> qr = QR(note, test.Kind);
        // The QR states two decimals and the row four, so the last two digits are cut: "23.0000"
        // becomes "23.00". This holds as long as the table's amounts end in two zeros.
        EXPECT_EQ(qr[4], std::string(test.Total).substr(0, std::string(test.Total).size() - 2));
        EXPECT_EQ(qr[5], std::string(test.Tax).substr(0, std::string(test.Tax).size() - 2));
        previous = Row(note, "\"EinvHash\"", test.Kind);
    }
    // One sale and three notes, each logged as reported once.
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\" where \"AplgGuid\" = 'EInvoice' and \"AplgText\" = 'Reported'"),
              "4");

    // A note over a sale that has no e-invoice yet: refused, nothing made or sent.
    const Int64 unsigned_ = Sale(kindSale, stctest::accCustomer, stctest::WriterDay(6));
    // Making the note succeeds, since the sale exists. The refusal comes later, when the driver
    // finds no e-invoice of the sale to refer to.
    const Int64 note = Note(zetCreditNote, unsigned_, "23");
    ASSERT_NE(note, 0);
    EXPECT_FALSE(Driver(zetCreditNote)->CreateEInvoice(note));
    EXPECT_EQ(Log->CountOf("BilNotSigned[" + std::to_string(unsigned_) + "]"), 1);
    // count(*) passes through Row as a column like any other and gives "0", which tells a missing
    // row from an empty one.
    EXPECT_EQ(Row(note, "count(*)", zetCreditNote), "0");
    EXPECT_EQ(Requests().size(), sent);
    // A note that does not exist has no document.
    EXPECT_FALSE(Driver(zetDebitNote)->CreateEInvoice(9000000002LL));
    // The id lies beyond 32 bits and must come out whole in the message.
    EXPECT_EQ(Log->CountOf("Invalid Bill[38 - 9000000002]"), 1);
}

TEST_F(TZatcaDriverTest, ABillsOwnDiscountIsADocumentAllowanceAndTheTotalsStillAddUp) {
    // Two sugars at 100 and a rice at 50, 15 % each (287.50 with tax), and
    // 25.00 off before tax, spread 20.00 and 5.00 over the lines, so the
    // bill's and the invoice's VAT is 15 % of 225.00 and the customer owes
    // 258.75.
    std::unique_ptr<TBilWriter> writer = Writer(kindSale, stctest::accCustomer);
    // Both lines are registered with their full tax, 30.00 and 7.50, which is 37.50 together.
    // Saving the bill with its discount is expected to bring that down to 33.75.
    const Integer sugar = Line(*writer, 3, 4, "2", 100, "30", -1);
    const Integer rice = Line(*writer, 6, 4, "1", 50, "7.5", -1);
    writer->TaxBuffer().RegisterTax(sugar, 8, Currency(15), Currency(30));
    writer->TaxBuffer().RegisterTax(rice, 8, Currency(15), stctest::WriterMoney("7.5"));
    // The discount is given as a negative amount. It is spread by the lines' values: 25 x 200 /
    // 250 = 20 for the sugar and 25 x 50 / 250 = 5 for the rice.
    writer->SetDiscount(stctest::WriterMoney("-25"));
    const Int64 bill = Save(*writer, true);
    ASSERT_TRUE(Driver()->CreateEInvoice(bill)) << ::testing::PrintToString(Log->Lines);

    // What the customer owes; the VAT of what the customer pays for.
    const std::string owed = Sql("select (abs(sum(i.\"BtmCurTotal\")) - abs(max(b.\"BilDiscount\")))::numeric(18,4) from "
                                 "\"BilItems\" i join \"Bills\" b on b.\"BilID\" = i.\"BtmMaster\" where i.\"BtmMaster\" = " +
                                 std::to_string(bill));
    // The lines' totals hold the reduced tax but not the discount: 250 + 33.75 = 283.75, less 25
    // gives 258.75. The join repeats the bill's single discount on each line, so the query takes
    // its max and not its sum.
    EXPECT_EQ(owed, "258.7500");
    EXPECT_EQ(Row(bill, "\"EinvRefTotal\", \"EinvRefTax\""), owed + "|33.7500");
    // The tax is stored twice, on the lines and in their tax rows. Both must have been reduced: 15
    // % of 180 is 27.00 and 15 % of 45 is 6.75.
    EXPECT_EQ(Sql("select concat_ws('|', abs(sum(\"BtmTax\")), (select abs(sum(\"BtxTaxValue\")) from \"BtmTaxes\" where "
                  "\"BtxMaster\" = " + std::to_string(bill) + ")) from \"BilItems\" where \"BtmMaster\" = " +
                  std::to_string(bill)),
              "33.7500|33.7500")
        << "the bill's VAT is the invoice's";
    std::map<int, std::string> qr = QR(bill);
    EXPECT_EQ(qr[4], "258.75");
    EXPECT_EQ(qr[5], "33.75");

    const std::string invoice = Row(bill, "\"EinvInvoice\"");
    // Finds the first allowance in the XML; the comparison with the first tax total tells a
    // document allowance from one inside an invoice line.
    const size_t allowance = invoice.find("<cac:AllowanceCharge>");
    ASSERT_NE(allowance, std::string::npos);
    EXPECT_LT(allowance, invoice.find("<cac:TaxTotal>")) << "a document-level allowance, before the tax totals";
    EXPECT_NE(invoice.find(">25.00</cbc:Amount>", allowance), std::string::npos) << invoice;
    // The amounts follow from one another: 250.00 less 25.00 is 225.00, its 15 % is 33.75, and
    // together they give 258.75, which is also payable.
    for (const char* total : {">250.00</cbc:LineExtensionAmount>",
                              ">225.00</cbc:TaxExclusiveAmount>", ">258.75</cbc:TaxInclusiveAmount>",
                              ">25.00</cbc:AllowanceTotalAmount>", ">258.75</cbc:PayableAmount>",
                              ">225.00</cbc:TaxableAmount>", ">33.75</cbc:TaxAmount>"})
        EXPECT_NE(invoice.find(total), std::string::npos) << total;

    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Member(requests[0].get(), "hashOk"), "true");
    EXPECT_EQ(Member(requests[0].get(), "totalsOk"), "true") << Member(requests[0].get(), "totals");

    // A bill whose lines keep no share of its discount: the document spreads
    // it by the lines' taxable amounts, the shares adding up to it.
    Run("update \"BilItems\" set \"BtmBilDiscount\" = 0 where \"BtmMaster\" = " + std::to_string(bill));
    // The document function is asked directly, because the bill is validated by now and
    // CreateEInvoice would do no more than show its e-invoice. Ordering by the line totals puts
    // the sugar's 20 before the rice's 5.
    EXPECT_EQ(Sql("select string_agg(i->>'BilDiscount', '|' order by (i->>'Total')::numeric desc) from "
                  "json_array_elements((select \"Document\" from fnBilEInvoice(32, " +
                  std::to_string(bill) + "))::json->'items') i"),
              "20.0000|5.0000");
}

// Opens the agents' table to an ordinary role in several ways, lets fnEinvAgentsPrivileges narrow
// it, and tries single statements as that role.
TEST_F(TZatcaDriverTest, OnlyThePrivilegedRoleReadsThePortalCredentials) {
    // A plain user of the firm's database, given its tables as a firm gives
    // them (the credentials' columns among them, and once more by name).
    const std::string clerk = "clerk_" + Firm.Name;
    // Roles belong to the whole PostgreSQL server and not to one database, so the name carries
    // that of the firm's database and the role is dropped at the end. It needs no log-in, since
    // AsRole switches to it.
    Run("create role \"" + clerk + "\" nosuperuser nologin");
    Run("grant select, insert, update on all tables in schema public to \"" + clerk + "\"");
    // A grant on a column stands beside the grant on the table, and every role also has what
    // public has. The function must deal with all three, or the column stays readable.
    Run("grant select (\"EnvgProduction\") on \"EinvAgents\" to \"" + clerk + "\"");
    Run("grant select on \"EinvAgents\" to public");
    // Shows that the role can read the column at this point, so the later denials come from the
    // function and not from a grant that never worked.
    EXPECT_EQ(AsRole(clerk, "select \"EnvgProduction\" from \"EinvAgents\""), "ok") << "before the schema narrows it";
    Run("select fnEinvAgentsPrivileges()");

    // The updates are wrapped in a WITH so that they return a row like the selects. "select *" is
    // denied because it touches the credential columns too, while naming the other columns works.
    // The view still tells whether an agent has a production certificate.
    const struct {
        const char* SQL;
        bool Allowed;
    } cases[] = {
        {"select \"EnvgProduction\" from \"EinvAgents\"", false},
        {"select \"EnvgCompliance\" from \"EinvAgents\"", false},
        {"select * from \"EinvAgents\"", false},
        {"with u as (update \"EinvAgents\" set \"EnvgProduction\" = '' returning 1) select count(*) from u", false},
        {"select \"EnvgUUID\", \"EnvgName\", \"EnvgParams\" from \"EinvAgents\"", true},
        {"with u as (update \"EinvAgents\" set \"EnvgName\" = \"EnvgName\" returning 1) select count(*) from u", true},
        {"select \"EnvgHasProduction\" from \"viewEinvAgents\"", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.SQL);
        const std::string result = AsRole(clerk, test.SQL);
        if (test.Allowed)
            EXPECT_EQ(result, "ok");
        else
            EXPECT_NE(result.find("permission denied"), std::string::npos) << result;
    }
    // The function has to be repeatable: a second run must neither fail nor give anything back.
    Run("select fnEinvAgentsPrivileges()"); // once more: nothing left to narrow
    EXPECT_NE(AsRole(clerk, "select \"EnvgCompliance\" from \"EinvAgents\"").find("permission denied"), std::string::npos);

    // The agents run as the firm's privileged role and still clear their bills.
    const Int64 bill = Sale(kindSale, stctest::accCustomer, stctest::WriterDay(5));
    EXPECT_TRUE(Driver()->CreateEInvoice(bill)) << ::testing::PrintToString(Log->Lines);
    EXPECT_EQ(Row(bill, "\"EinvStatus\""), "REPORTED");
    // The grant to public doesn't belong to the role and has to be revoked by itself.
    Run("revoke all on \"EinvAgents\" from public");
    // PostgreSQL won't drop a role that still holds privileges. "drop owned" removes those it has
    // in this database, so it must come before "drop role".
    Run("drop owned by \"" + clerk + "\"");
    Run("drop role \"" + clerk + "\"");
}

// Sends one bill four times: refused, broken off in transport, accepted, and once more after that.
// The first three must share one row, and the last must send nothing.
TEST_F(TZatcaDriverTest, ARefusalKeepsTheRowForARetryAndAValidatedBillOnlyShowsItsEInvoice) {
    const Int64 bill = Sale(kindSale, stctest::accCustomer, stctest::WriterDay(5));
    // What makes up the document's identity. These columns are read after each attempt and
    // compared with the first reading.
    const std::string identity = "\"EinvID\", \"EinvUUID\", \"EinvNumber\", \"EinvCode\", \"EinvCreateDate\"";
    Steer("{\"reporting\": \"refuse\"}");
    EXPECT_FALSE(Driver()->CreateEInvoice(bill));
    // After a refusal the row is there but unvalidated and without a status. The coalesce keeps
    // the empty status visible at the end.
    EXPECT_EQ(Row(bill, "\"EinvValidate\", \"EinvReported\", coalesce(\"EinvStatus\", '')"), "f|f|");
    const std::string first = Row(bill, identity);
    const std::string seed = Agent->FindBilMuniment(kindSale)->SeedName();
    EXPECT_EQ(Logs(), "EInvoice|" + seed + "|Report.Error|" + std::to_string(bill) + "|32");
    EXPECT_NE(Sql("select \"AplgParams\" from \"AppLogs\" where \"AplgGuid\" = 'EInvoice'").find("NOT_REPORTED"),
              std::string::npos)
        << "the reply is logged";

    // A transport failure: the "error" reply, a refusal too.
    Steer("{\"reporting\": \"drop\"}");
    EXPECT_FALSE(Driver()->CreateEInvoice(bill));
    // Two errors are logged by now. The condition counts the one whose stored reply has a
    // top-level "error" member, which the portal's own refusal lacks.
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\" where \"AplgText\" = 'Report.Error' and jsonb_exists(\"AplgParams\"::jsonb, "
                  "'error')"),
              "1");
    EXPECT_EQ(Row(bill, identity), first) << "a retry keeps id, UUID, number, code and date";

    Steer("{}");
    ASSERT_TRUE(Driver()->CreateEInvoice(bill));
    EXPECT_EQ(Row(bill, identity), first);
    // Three attempts have shared one row.
    EXPECT_EQ(Sql("select count(*) from \"EInvoices\""), "1");
    const auto sent = Requests().size();

    // Validated: only the information window opens, nothing is sent or written.
    EXPECT_FALSE(Driver()->CreateEInvoice(bill));
    // The window gets the id of the EInvoices row, not the bill's. CreateEInvoice returns false
    // here although nothing failed, so its result alone doesn't tell a refusal from a bill that is
    // already done.
    EXPECT_EQ(Viewed, std::vector<Int64>{std::stoll(Row(bill, "\"EinvID\""))});
    EXPECT_EQ(Requests().size(), sent);
    // Two errors and one success; the fourth call logs nothing.
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\" where \"AplgGuid\" = 'EInvoice'"), "3");
}

// Tries each check in turn against a firm without any e-invoice. At the end there must be no row,
// no request and no database log entry, and the lock must be free.
TEST_F(TZatcaDriverTest, ChecksRefuseBeforeAnythingIsWrittenOrSent) {
    const Int64 bill = Sale(kindSale, stctest::accCustomer, stctest::WriterDay(5));
    TZatcaEInvoice* driver = Driver();
    ASSERT_NE(driver, nullptr);

    // Another client holds the lock: refused at once.
    {
        // The lock is taken on the administrator's connection, which plays the other client. It is
        // given back at the end of this block, since the later checks would otherwise stop at the
        // lock as well.
        std::unique_ptr<TkvcSQLTransaction> other = Admin->CreateTransaction();
        ASSERT_TRUE(prmPostgre::pgTryAdvisoryLock(*other, -99, -1));
        EXPECT_FALSE(driver->CreateEInvoice(bill));
        EXPECT_EQ(Log->CountOf("Lock Failed Bill[32 - " + std::to_string(bill) + "]"), 1);
        (void)prmPostgre::pgAdvisoryUnlock(*other, -99, -1);
    }
    // No document for the bill.
    EXPECT_FALSE(driver->CreateEInvoice(9000000001LL));
    // The message names the kind and then the id, which lies beyond 32 bits.
    EXPECT_EQ(Log->CountOf("Invalid Bill[32 - 9000000001]"), 1);
    // A document without bills.
    const std::unique_ptr<TDON_Value> empty =
        kvDON::JsonParseValueString("{\"ID\": 5, \"Muniment\": 32, \"bills\": [], \"items\": []}", {});
    // The document is handed straight to the check, past the lookup by id, because its empty list
    // of bills is what is being tried.
    EXPECT_FALSE(driver->DoCheckEInvoice(*dynamic_cast<const TDON_Object*>(empty.get())));
    EXPECT_EQ(Log->CountOf("NoBills"), 1);

    // A credit note over a bill without an e-invoice.
    std::unique_ptr<TBilWriter> writer = Writer(kindRetSale, stctest::accCustomer);
    // Returned goods come in, so the direction is 1 where Sale passes -1. The tax is 15 % of 100.
    const Integer line = Line(*writer, 3, 4, "1", 100, "15", 1);
    writer->TaxBuffer().RegisterTax(line, 8, Currency(15), Currency(15));
    const Int64 note = Save(*writer, true);
    // The return is tied to the sale by hand, since the helpers here don't set the reference. The
    // sale has no e-invoice, because each attempt on it so far was stopped at the lock.
    Run("update \"Bills\" set \"BilRefID\" = " + std::to_string(bill) + " where \"BilID\" = " + std::to_string(note));
    EXPECT_FALSE(Driver(kindRetSale)->CreateEInvoice(note));
    // The message names the sale that lacks an e-invoice, not the return.
    EXPECT_EQ(Log->CountOf("BilNotSigned[" + std::to_string(bill) + "]"), 1);

    // A standard bill of yesterday.
    const Int64 yesterday = Sale(kindSale, 503, rtl::DateOf(Session->ServerDate()) - 1);
    // Account 503 makes it a standard bill, and one day's difference from the server's date is
    // enough for a refusal.
    EXPECT_FALSE(driver->CreateEInvoice(yesterday));
    EXPECT_EQ(Log->CountOf("Bill Date Error"), 1);

    // A supplier building number of three digits.
    Agent->SaveEInvoiceParams(zetAgent, TManagedParams(stctest::ZatcaAgentParams("123")));
    // A driver made after the parameters were saved. It does not come from a kind object, so its
    // MunID has to be set by hand before it can look up the bill.
    std::unique_ptr<TstcEInvoice> fresh = stcClasses::stcCreateEInvoice("ZatcaEInvoice", zetAgent);
    ASSERT_NE(fresh, nullptr);
    fresh->MunID = kindSale;
    EXPECT_FALSE(dynamic_cast<TZatcaEInvoice&>(*fresh).CreateEInvoice(bill));
    // The one refusal so far that goes through the validator; the earlier ones were logged. That
    // is why exactly one message is expected.
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0], prmLangs::_("stocks->msgSuppErrorBuildingNumber"));
    // Makes sure that the two keys give different texts. If they were equal, the comparison above
    // could not tell a wrong number from an empty one.
    EXPECT_NE(prmLangs::_("stocks->msgSuppErrorBuildingNumber"), prmLangs::_("stocks->msgSuppEmptyBuildingNumber"));

    EXPECT_EQ(Sql("select count(*) from \"EInvoices\""), "0");
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(Logs(), "");
    // Every call let the lock go.
    std::unique_ptr<TkvcSQLTransaction> other = Admin->CreateTransaction();
    // A refusal that forgot to unlock would show here, since this is a connection other than the
    // driver's.
    EXPECT_TRUE(prmPostgre::pgTryAdvisoryLock(*other, -99, -1));
    (void)prmPostgre::pgAdvisoryUnlock(*other, -99, -1);
}

TEST_F(TZatcaDriverTest, SignerWarningsAndErrorsKeepTheFilesAndSendNothing) {
    const std::string fake = ZetFakeSigner();
    if (fake.empty()) GTEST_SKIP() << "the signer stand-in libzatca_fake.so is not built";
    prmEInvoices::SetZatcaLibName(fake);
    struct TCase {
        const char* Marker;
        const char* Rows;  // EInvoices rows afterwards
        bool Log;          // error.log written
    } cases[] = {
        // The dry run does not look at warnings: the row is made, the invoice is not sent.
        {"FAKE-warning", "1", true},
        // Errors stop the dry run: nothing is made.
        {"FAKE-rejected", "0", false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Marker);
        // Both cases share the firm and the work folder, so the rows and files of the first are
        // removed before the second is judged.
        Run("delete from \"EInvoices\"");
        std::filesystem::remove_all(WorkFolder());
        Run(std::string("update \"Elements\" set \"ElmName\" = 'سكر ") + test.Marker + "' where \"ElmID\" = 3");
        const Int64 bill = Sale(kindSale, stctest::accCustomer, stctest::WriterDay(5));
        EXPECT_FALSE(Driver()->CreateEInvoice(bill));
        // Counts unvalidated rows: one after a warning, because the row is made before the real
        // signing stops, and none after an error in the dry run.
        EXPECT_EQ(Sql("select count(*) from \"EInvoices\" where not \"EinvValidate\""), test.Rows);
        EXPECT_TRUE(std::filesystem::exists(WorkFolder() + "error.xml"));
        EXPECT_EQ(std::filesystem::exists(WorkFolder() + "error.log"), test.Log);
        if (test.Log) {
            EXPECT_NE(ZetReadFile(WorkFolder() + "error.log").find("W1"), std::string::npos);
        }
        // Whatever is left must be named error.*; a file under an invoice's ordinary name would
        // look like a signed document.
        for (const auto& entry : std::filesystem::directory_iterator(WorkFolder()))
            EXPECT_TRUE(entry.path().filename().string().starts_with("error.")) << entry.path();
    }
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(Logs(), "");
}

TEST_F(TZatcaDriverTest, AnUnknownTaxRefusesTheInvoiceNamingTheLine) {
    // A document whose second line names a tax the firm's tax table lacks.
    const std::unique_ptr<TDON_Value> document = kvDON::JsonParseValueString(
        "{\"ID\": 5000000001, \"Muniment\": 32, \"bills\": [{\"ID\": 5000000001, \"AccID\": 501, \"CurCode\": "
        "\"SAR\", \"CurEqu\": 1}], \"items\": [{\"MatName\": \"سكر\", \"Qnt\": 1, \"Total\": 115, \"Taxes\": "
        "[{\"ID\": 8, \"Rate\": 15}]}, {\"MatName\": \"أرز\", \"Qnt\": 1, \"Total\": 115, \"Taxes\": [{\"ID\": "
        "77, \"Rate\": 15}]}]}",
        {});
    // No credentials are needed: the unknown tax has to stop the work before anything is signed or
    // sent.
    const TDON_Object credentials(nullptr);
    TEInvoicesRec row;
    row.ID = 1;
    EXPECT_EQ(Driver()->DoGenerateEInvoice(*dynamic_cast<const TDON_Object*>(document.get()), credentials, row),
              nullptr);
    // The first line's tax 8 exists, so the search goes on to the second. The message counts lines
    // from 1 and names the tax and the material.
    EXPECT_EQ(Log->CountOf("Unknown tax [77] on line 2 (أرز)"), 1);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(TZatcaDriverTest, TheSafeFileNameKeepsLettersDigitsAndDashes) {
    // Replacement goes byte by byte, not letter by letter: the three Arabic letters take two bytes
    // each in UTF-8, which with the space makes seven dashes before the 7. In the path, the six
    // characters of "../../" give six dashes.
    struct TCase {
        const char* Text;
        const char* Name;
    } cases[] = {{"300000000000003", "300000000000003"}, {"../../etc/passwd", "------etc-passwd"},
                 {"INV-0001", "INV-0001"},               {"رقم 7", "-------7"},
                 {"", "x"}};
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Text);
        EXPECT_EQ(stcEInvoice::SafeFileName(test.Text), test.Name);
    }
}

// --- the compliance test invoices ------------------------------------------------------------------

TEST_F(TZatcaDriverTest, TheSixComplianceInvoicesAreSentInOrderThenDone) {
    // agent-2 has a compliance certificate and no production one, which this run requires. The
    // test owns the driver; no kind is involved.
    std::unique_ptr<TstcEInvoice> owned = stcClasses::stcCreateEInvoice("ZatcaEInvoice", "agent-2");
    auto& agent = dynamic_cast<TZatcaEInvoice&>(*owned);
    ASSERT_TRUE(agent.CreateComplianceInvoices()) << ::testing::PrintToString(Log->Lines);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        const std::string number = "Inv0000" + std::to_string(i + 1);
        const TDON_Value* request = requests[static_cast<size_t>(i)].get();
        EXPECT_NE(Member(request, "path").find("/compliance/invoices"), std::string::npos);
        EXPECT_EQ(Member(request, "number"), number);
        EXPECT_EQ(Member(request, "hashOk"), "true");
        const std::string xml = Member(request, "invoice");
        EXPECT_EQ(xml.find("399999999800003") != std::string::npos, i >= 3) << "the buyer of 4 to 6";
        // The six form two groups of three, a sale followed by two notes over it: 2 and 3 cite
        // Inv00001, 5 and 6 cite Inv00004. The search starts at the billing reference, so the
        // document's own number doesn't count.
        if (i % 3 != 0) {
            EXPECT_NE(xml.find(i < 3 ? "Inv00001" : "Inv00004", xml.find("BillingReference")), std::string::npos);
        }
        // The first of each group of three states 400.00 and its two notes 5.00.
        EXPECT_NE(xml.find(i % 3 == 0 ? ">400.00<" : ">5.00<"), std::string::npos);
        EXPECT_EQ(Log->CountOf("Generate [Test_" + number + ".xml]"), 1);
        EXPECT_TRUE(std::filesystem::exists(WorkFolder() + "Test_" + number + ".xml"));
    }
    EXPECT_EQ(Log->CountOf("Done"), 1);
    EXPECT_EQ(Sql("select count(*) from \"EInvoices\""), "0") << "nothing is kept in the database";
}

TEST_F(TZatcaDriverTest, ARefusedComplianceInvoiceStopsTheRun) {
    Steer("{\"refuseCompliance\": [\"Inv00003\"]}");
    std::unique_ptr<TstcEInvoice> owned = stcClasses::stcCreateEInvoice("ZatcaEInvoice", "agent-2");
    EXPECT_FALSE(dynamic_cast<TZatcaEInvoice&>(*owned).CreateComplianceInvoices());
    // The refused third invoice was itself sent, so there are three requests and not two. Its file
    // exists as well, as the loop below expects, while 4 to 6 were never made.
    EXPECT_EQ(Requests().size(), 3u);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(std::filesystem::exists(WorkFolder() + "Test_Inv0000" + std::to_string(i) + ".xml"), i <= 3) << i;
    EXPECT_EQ(Log->CountOf("Refused by the compliance check"), 1) << "the refusal's JSON is logged";
    EXPECT_EQ(Log->CountOf("Done"), 0);

    // An agent in production sends no compliance invoice at all.
    std::filesystem::remove(Portal->Dir.File("requests.jsonl"));
    // Driver gives the driver of agent-1, which the fixture took to production.
    EXPECT_FALSE(Driver()->CreateComplianceInvoices());
    EXPECT_EQ(Log->CountOf("ZatcaIsProduction"), 1);
    EXPECT_TRUE(Requests().empty());
}

// ---------------------------------------------------------------- bills of the screen and returns

// The e-invoice firm with what a bill screen and a return need: the
// currencies' codes, a unit for sugar and rice, a returns account of the
// output tax, and the accounting agent, which knows the base currency.
class TZatcaBillFormTest : public TZatcaDriverTest {
public:
    // The base SetUp calls this just before the log-in, so the session starts with these rows and
    // with the accounting agent registered. Account 503 and the note kinds don't exist yet at this
    // point.
    void BeforeLogIn() override {
        // The bill's currency reaches the invoice as a code, so the firm's two currencies need
        // theirs: 1 is SAR and 2 is USD.
        Run("update \"Currencies\" set \"CurCode\" = case \"CurID\" when 1 then 'SAR' else 'USD' end");
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة')");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (3, 0, 50, "
            "1), (6, 0, 50, 1)");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (522, 'ضريبة مردودات المبيعات')");
        // With this account the tax of a return is posted to 522 and not to the output tax's own
        // account 520, which the voucher in the return test shows.
        Run("update \"MatTaxes\" set \"MtxAccReturn\" = 522 where \"MtxID\" = 8");
        RegisterAgents<TAccAgent>("TAccAgent");
    }
    void SetUp() override {
        TZatcaDriverTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Message boxes go to this recorder, which answers them with its Answer, so a test never
        // waits for a click.
        Messages = std::make_shared<stctest::TstcBgMessages>();
        prmClasses::MsgBox()->SetMsgBoxer(Messages);
    }
    void TearDown() override {
        // Forms are freed while the session and agent they were opened with still exist; the base
        // TearDown clears those. Freeing a form shortens the list, so the first one is taken until
        // none is left.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        // Handles what the freed forms left queued, before the message recorder is taken away.
        prmdbformtest::Drain();
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        TZatcaDriverTest::TearDown();
    }
    // The form gets the session as a plain object and the kind as a value. The returned pointer is
    // not for the test to delete; TearDown frees whatever forms the application still lists.
    stctest::TstcCurrencyBillForm* OpenBill(Integer vKind) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(vKind));
        return vqetest::OpenForm<stctest::TstcCurrencyBillForm>(params);
    }
    // The XPath value of a stored e-invoice's XML, as xmlstarlet reads it.
    std::string XPath(const std::string& vXML, const std::string& vExpression) {
        return stctest::ZatcaXPath(Dir, vXML, vExpression);
    }
    std::shared_ptr<stctest::TstcBgMessages> Messages;
};

// A sale to a customer without a tax number in dollars at 3.7480, typed into
// the bill screen: 2 sugars at 100.00 and 3 rice at 12.35, 15 % each.
TEST_F(TZatcaBillFormTest, ADollarBillOfTheScreenIsStoredAtItsRateAndInvoicedInDollarsWithItsTaxInRiyals) {
    // The prices typed below are without tax: 2 x 100 gives 200 and 30 of tax on top.
    Agent->FindBilMuniment(kindSale)->SetTaxPrice(false);
    Agent->FindBilMuniment(kindSale)->SetAccTax(stctest::accOutputTax);
    stctest::TstcCurrencyBillForm* form = OpenBill(kindSale);
    form->New();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsNew);
    EXPECT_EQ(form->CurEdit.Data(), 1) << "a new bill starts in the base currency";
    EXPECT_EQ(form->EquEdit.AsDouble(), 1.0);
    form->AccEdit.SetText(std::to_string(stctest::accCustomer));
    form->WarehouseEdit.SetText("101");
    form->DateEdit.SetAsDate(rtl::DateOf(Session->ServerDate()));
    form->NoteEdit.SetText("فاتورة بالدولار – Invoice in USD");
    form->CurEdit.SetData(2);
    EXPECT_EQ(form->EquEdit.AsDouble(), 3.75) << "the chosen currency brings its rate";
    // Has to follow the choice of the currency, which has just written its own rate of 3.75 into
    // the field.
    form->EquEdit.SetText("3.7480");
    TstcBilItemsGrid& grid = *form->Grid;
    grid.SetBilWarehouse(101);
    grid.SetBilDate(rtl::DateOf(Session->ServerDate()));
    const struct {
        Integer Material;
        const char* Qnt;
        const char* Price;
    } lines[] = {{3, "2", "100"}, {6, "3", "12.35"}};
    // The first row comes to 200 + 30 = 230. The second comes to 3 x 12.35 = 37.05 and 5.5575 of
    // tax, 42.6075 in all. Together that makes the 272.6075 expected in the header.
    for (Integer row = 0; row < 2; ++row) {
        stctest::TstcBgFirmTest::Pick(grid, grid.BtmElementCol, row, lines[row].Material);
        stctest::TstcBgFirmTest::Pick(grid, grid.UnityCol, row, 50, "حبة");
        stctest::TstcBgFirmTest::Type(grid, grid.QntCol, row, lines[row].Qnt);
        stctest::TstcBgFirmTest::Type(grid, grid.PriceCol, row, lines[row].Price);
    }
    // Whatever box Post shows is answered with Ignore so that it can go on; the texts are printed
    // if the form does not return to browsing.
    Messages->Answer = mrIgnore;
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(Messages->Shown) << ::testing::PrintToString(Shown);
    const Int64 bill = form->ID();
    const std::string id = std::to_string(bill);

    // The header in dollars at the rate, its base amounts at it exactly:
    // 272.6075 x 3.748 = 1021.732910.
    EXPECT_EQ(Sql("select concat_ws('|', \"BilCur\", \"BilEqu\", \"BilCurCredit\", \"BilCredit\", \"BilCurDebit\", "
                  "\"BilDebit\") from \"Bills\" where \"BilID\" = " + id),
              "2|3.748|272.6075|1021.7329|0.0000|0.0000");
    // Sold lines are stored negative, and the totals include the tax. Four decimals are kept here;
    // rounding to cents is left to the document.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"BtmCur\", \"BtmEqu\", \"BtmTax\", \"BtmCurTotal\"), ' ' order by "
                  "\"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = " + id),
              "2|3.748|-30.0000|-230.0000 2|3.748|-5.5575|-42.6075");
    // The voucher in the bill's currency, its base amounts the exact products at
    // the rate (the voucher's totals are rounded once).
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', i.\"ItmAccount\", i.\"ItmCur\", i.\"ItmEqu\", "
                  "i.\"ItmCurDebit\" + i.\"ItmCurCredit\", i.\"ItmDebit\" + i.\"ItmCredit\"), ' ' order by "
                  "i.\"ItmAccount\", i.\"ItmCurDebit\" + i.\"ItmCurCredit\") from \"VouItems\" i join \"Vouchers\" v on "
                  "v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = 32 and v.\"VouRefID\" = " + id),
              "501|2|3.748|35.5575|133.26951 501|2|3.748|237.0500|888.4634 510|2|3.748|237.0500|888.4634 "
              "520|2|3.748|35.5575|133.26951");
    // Read back, the form states the bill's currency.
    form->GoToID(iwCurrent);
    // The form must be read again from the database before the checks below, or they would see
    // just the values typed into it.
    prmdbformtest::Drain();
    EXPECT_EQ(form->BillCur().ID, 2);
    EXPECT_EQ(form->BillCur().Equ, 3.748);
    EXPECT_EQ(form->BilCredit(), stctest::WriterMoney("1021.7329"));

    ASSERT_TRUE(Driver()->CreateEInvoice(bill)) << ::testing::PrintToString(Log->Lines);
    const std::string invoice = Row(bill, "\"EinvInvoice\"");
    EXPECT_EQ(XPath(invoice, "/*/cbc:DocumentCurrencyCode"), "USD");
    EXPECT_EQ(XPath(invoice, "/*/cbc:TaxCurrencyCode"), "SAR");
    // Every amount in dollars but the tax total the authority asks in riyals:
    // 35.5575 x 3.748 = 133.2695.
    EXPECT_EQ(XPath(invoice, "count(//*[@currencyID])"), XPath(invoice, "count(//*[@currencyID='USD']) + 1"));
    // The comparison above would also hold for a document with a single riyal amount and none in
    // dollars, 1 = 0 + 1. This rules that out.
    EXPECT_NE(XPath(invoice, "count(//*[@currencyID])"), "1");
    EXPECT_EQ(XPath(invoice, "/*/cac:TaxTotal[cbc:TaxAmount/@currencyID='SAR'][not(cac:TaxSubtotal)]/cbc:TaxAmount"),
              "133.27");
    EXPECT_EQ(XPath(invoice, "/*/cac:TaxTotal[cac:TaxSubtotal]/cbc:TaxAmount/@currencyID"), "USD");
    // Of the two tax totals, the one with subtotals is in dollars. 35.5575 rounds to 35.56 and
    // 272.6075 to 272.61.
    const std::string tax = XPath(invoice, "/*/cac:TaxTotal[cac:TaxSubtotal]/cbc:TaxAmount");
    const std::string inclusive = XPath(invoice, "/*/cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount");
    EXPECT_EQ(tax, "35.56");
    EXPECT_EQ(inclusive, "272.61");
    // The QR: tag 4 the total with VAT, tag 5 the VAT, both of the document.
    std::map<int, std::string> qr = QR(bill);
    EXPECT_EQ(qr[4], inclusive);
    EXPECT_EQ(qr[5], tax);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Member(requests[0].get(), "hashOk"), "true");
    EXPECT_EQ(Member(requests[0].get(), "totalsOk"), "true") << Member(requests[0].get(), "totals");
}

// Adds nothing of its own; the test below makes this grid without a form and drives it directly.
class TzetBackGrid : public TstcSalesBackGrid {};

// One of two sugars sold and cleared comes back: the return's credit note
// cites the sale's invoice, also when the alteration's id is the id of
// another e-invoiced bill, and the VAT comes back at the sold rate off the
// output tax's returns account.
TEST_F(TZatcaBillFormTest, AReturnOfPartOfAClearedSaleIsACreditNoteCitingTheSalesInvoice) {
    const TDateTime today = rtl::DateOf(Session->ServerDate());
    // This bill lends its id to the alteration further down. It gets an e-invoice of its own, so a
    // lookup that mixes up the two ids would find a real number and cite the wrong invoice.
    const Int64 other = Sale(kindSale, stctest::accCustomer, today);
    ASSERT_TRUE(Driver()->CreateEInvoice(other)) << ::testing::PrintToString(Log->Lines);
    const Int64 sale = Sale(kindSale, 503, today);
    ASSERT_TRUE(Driver()->CreateEInvoice(sale)) << ::testing::PrintToString(Log->Lines);
    ASSERT_EQ(Row(sale, "\"EinvStatus\""), "CLEARED");
    const std::string number = Row(sale, "\"EinvNumber\"");
    // The sale is the agent's latest e-invoice, so its hash is what the return must carry as the
    // previous one.
    const std::string hash = Row(sale, "\"EinvHash\"");
    // Without different numbers, the check of the citation could not tell the right invoice from
    // the wrong one.
    ASSERT_NE(number, Row(other, "\"EinvNumber\""));

    // The return's alteration, as its screen stores it; its id meets the other bill's.
    Agent->FindBilMuniment(kindRetSale)->SetAccTax(stctest::accOutputTax);
    std::unique_ptr<TzetBackGrid> grid = rtl::New<TzetBackGrid>();
    TCurrencyInfo riyal;
    riyal.ID = 1;
    riyal.Name = "ريال";
    riyal.Code = "SAR";
    riyal.Equ = 1;
    grid->SetFCurInfo(riyal);
    grid->SetBilWarehouse(101);
    grid->SetBilDate(today);
    grid->SetMuniment(kindRetSale);
    std::shared_ptr<IMiscParams> read = prmClasses::MakeParams();
    // No stored alteration yet: the grid fills itself from the sale alone.
    read->AddValue("BaltData", TValue::From(std::string()));
    Transaction().Start();
    grid->ReadGrid(sale, read);
    Transaction().Commit();
    ASSERT_EQ(grid->RowCount(), 1);
    // One of the two sugars comes back: 100 and 15 % of tax, which makes the 115 expected next.
    stctest::TstcBgFirmTest::Type(*grid, grid->BakQntCol, 0, "1");
    EXPECT_EQ(grid->BakTotalCol->ReadRowValue<Currency>(0), Currency(115));
    // The alteration takes the id of the other bill on purpose, while BaltRefID names the sale. It
    // is stored after the quantity was typed, so the grid's data includes it.
    Run("insert into \"BilAlters\" (\"BaltID\", \"BaltMuniment\", \"BaltDate\", \"BaltAccount\", \"BaltRefID\", "
        "\"BaltRefMuniment\", \"BaltData\") values (" +
        std::to_string(other) + ", " + std::to_string(kindRetSale) + ", current_date, 503, " + std::to_string(sale) +
        ", 32, " + prmSQL::SQLStr(grid->DataAsJsonStr(kindSale, sale)).str() + ")");
    std::shared_ptr<IMiscParams> header = prmClasses::MakeParams();
    header->AddValue("BilDate", TValue::From(today));
    header->AddValue("CurID", TValue::From(Integer{1}));
    header->AddValue("CurEqu", TValue::From(1.0));
    header->AddValue("BilAccount", TValue::From(Integer{503}));
    header->AddValue("BilWarehouse", TValue::From(Integer{101}));
    Int64 back = 0;
    Transaction().Start();
    try {
        // The second argument is the alteration's id, equal to the other bill's. The new bill must
        // still refer to the sale, which is checked right after the commit.
        back = grid->WriteBill(0, other, header);
    } catch (...) {
        Transaction().Rollback();
        throw;
    }
    Transaction().Commit();
    ASSERT_NE(back, 0);
    EXPECT_EQ(Sql("select \"BilRefID\" from \"Bills\" where \"BilID\" = " + std::to_string(back)), std::to_string(sale));
    // Taxed as the sale was, the tax back off the returns account; the voucher
    // under the return bill, where deleting or rewriting it finds it.
    EXPECT_EQ(Sql("select string_agg(concat(i.\"ItmAccount\", case when i.\"ItmCurDebit\" <> 0 then '+' || "
                  "trim_scale(i.\"ItmCurDebit\") else '-' || trim_scale(i.\"ItmCurCredit\") end), ' ' order by "
                  "i.\"ItmAccount\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where "
                  "v.\"VouMuniment\" = 33 and v.\"VouRefID\" = " + std::to_string(back)),
              "503-100 503-15 512+100 522+15");

    // The driver is the return kind's, and it works on the return bill's id, not on the
    // alteration's.
    ASSERT_TRUE(Driver(kindRetSale)->CreateEInvoice(back)) << ::testing::PrintToString(Log->Lines);
    EXPECT_EQ(Row(back, "\"EinvValidate\", \"EinvRefNumbers\", \"EinvRefTotal\", \"EinvRefTax\", \"EinvPIH\"",
                  kindRetSale),
              "t|{" + number + "}|115.0000|15.0000|" + hash);
    const std::string invoice = Row(back, "\"EinvInvoice\"", kindRetSale);
    EXPECT_EQ(XPath(invoice, "/*/cbc:InvoiceTypeCode"), "381");
    EXPECT_EQ(XPath(invoice, "/*/cac:BillingReference/cac:InvoiceDocumentReference/cbc:ID"), number)
        << "the sale's invoice, not the other bill's";
    // The same hash as in the row has to stand in the signed XML, where the agent's first
    // e-invoice had the writer's constant.
    EXPECT_EQ(XPath(invoice, "/*/cac:AdditionalDocumentReference[cbc:ID='PIH']/cac:Attachment/"
                             "cbc:EmbeddedDocumentBinaryObject"),
              hash);
    const auto requests = Requests();
    // The two sales were sent before, so the return's request is the last one recorded.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(Member(requests.back().get(), "hashOk"), "true");
    EXPECT_EQ(Member(requests.back().get(), "totalsOk"), "true") << Member(requests.back().get(), "totals");
}

} // namespace
