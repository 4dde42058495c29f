// The e-invoice reporting of the own POS synchroniser against the tax
// authority's portal stand-in (modules/stock/tests/stcZatcaPortal.py, HTTPS on
// loopback under a test CA) over the bill writer's firm with the data-sync
// project. The points' signed simplified invoices are what the stock
// e-invoice driver signs for a sale (the point signs its own the same way);
// agent "agent-1" is onboarded and in production, "agent-2" only has its
// compliance certificate. Point 3 "فرع الملز" and point 4 "فرع العليا"
// report through agent-1, point 5 "فرع النسيم" through agent-2.

#include "modules/datasync/syncers/vqposSyncUtils.h"
#include "modules/datasync/tests/dasFirmDatabase.h"
#include "modules/datasync/tests/dasLogLines.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/einvoice/stcZatcaEInvoice.h"
#include "modules/stock/tests/stcWriterFirm.h"
#include "modules/stock/tests/stcZatcaPortalTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmShippedLanguage.h"
#include "framework/engines/tests/prmTestBoxer.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvDON.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// RegisterAgents in BeforeLogIn is given this same name as text, so the string returned by
// ClassName and the registered one have to change together. Nothing else differs from TdasAgent.
class TEInvTestDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TEInvTestDasAgent"; }
};

// Each test stages rows with StageInvoice straight into VqposBills, runs ReportEInvoices on a new
// TvqposSyncer, and then compares three views of the result: what the portal received (Reported),
// which rows are marked (Uploaded) and what went to the application log (Logs).
class TvqposEInvoiceTest : public stctest::TstcWriterFirmTest {
public:
    std::string FirmResources() const override { return dastest::SyncResourceFolder(); }
    void BeforeLogIn() override {
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TEInvTestDasAgent>("TEInvTestDasAgent");
        // Tax 8 is the one StageInvoice registers on its sale line, so its code and name have to
        // be in place before an invoice is signed.
        Run("update \"MatTaxes\" set \"MtxTaxCode\" = 'S', \"MtxTaxName\" = 'VAT' where \"MtxID\" = 8");
        // Both agents start from the same stored parameters. The difference between them comes
        // later, from the last argument of Onboard in SetUp.
        Run("insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\", \"EnvgParams\") values ('agent-1', "
            "'ZatcaEInvoice', 'المركز الرئيسي', " +
            prmSQL::SQLStr(stcClasses::EInvoiceParamsStored(stctest::ZatcaAgentParams())).str() +
            "), ('agent-2', 'ZatcaEInvoice', 'الفرع الثاني', " +
            prmSQL::SQLStr(stcClasses::EInvoiceParamsStored(stctest::ZatcaAgentParams())).str() + ")");
        Run("insert into \"EnvgMuniments\" (\"EnvmMuniment\", \"EnvmAgent\") values (32, 'agent-1')");
        // The agent that counts for reporting is the one on the point's row. StageInvoice writes
        // 'agent-1' into the staged row even for point 5, and the second test still expects that
        // point to fail through agent-2.
        Run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposCode\", \"VqposHost\", \"VqposParent\", "
            "\"VqposCur\", \"VqposEinvAgent\") values (3, 'فرع الملز', '101', '127.0.0.2', 0, 1, 'agent-1'), (4, 'فرع "
            "العليا', '102', '127.0.0.3', 0, 1, 'agent-1'), (5, 'فرع النسيم', '105', '127.0.0.4', 0, 1, 'agent-2')");
    }
    void SetUp() override {
        for (const char* tool : {"openssl", "xmlstarlet", "xmllint", "python3"})
            if (!kvtest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
        stctest::TstcWriterFirmTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it
        // has to be asked for here before the session is used.
        if (IsSkipped() || HasFatalFailure()) return;
        Portal = std::make_unique<stctest::TZatcaPortal>("../stock/tests/stcZatcaPortal.py");
        ASSERT_TRUE(Portal->Started());
        prmClasses::Log()->SetLogger(Log);
        Session->ReloadMuniments();
        TstcBaseBillMuniment* sale = Agent->FindBilMuniment(stctest::kindSale);
        ASSERT_NE(sale, nullptr);
        // These options name the agent and its driver on the sale kind. StageInvoice depends on
        // them when it expects EInvoice() of this kind to be non-null.
        sale->Options()->SetAsString("EnvgUUID", "agent-1");
        sale->Options()->SetAsString("EnvgGuid", "ZatcaEInvoice");
        ASSERT_TRUE(stctest::TZatcaPortal::Onboard(*Session, "agent-1"));
        // The false leaves agent-2 short of production, which is what makes point 5 fail in the
        // test of the listed points.
        ASSERT_TRUE(stctest::TZatcaPortal::Onboard(*Session, "agent-2", false));
        // The recorder goes in at the end of the set-up, so Shown starts with the messages raised
        // by the test itself.
        Boxer = std::make_shared<prmtest::TRecordingBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    // The message box and the log are reached through global functions, so the fixture's recorder
    // and logger are detached before the fixture goes. Portal may still be null when SetUp skipped
    // early; resetting it is then harmless.
    void TearDown() override {
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        prmClasses::Log()->SetLogger(nullptr);
        Portal.reset();
        stctest::TstcWriterFirmTest::TearDown();
    }

    // A signed simplified invoice of a sale of two sugars at 100 with 15 %,
    // staged for point vPos as the import stages it; its staged id.
    Int64 StageInvoice(Integer vPos, bool vStandard = false, bool vUploaded = false, bool vWithHash = true) {
        // The sale comes to 200 plus 30 of tax. The tax is registered against the index Line
        // returned, so the line has to be added first and the bill saved last.
        std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
        const Integer line = Line(*writer, 3, 4, "2", 100, "30", -1);
        writer->TaxBuffer().RegisterTax(line, 8, Currency(15), Currency(30));
        const Int64 bill = Save(*writer, true);
        TstcBaseBillMuniment* sale = Agent->FindBilMuniment(stctest::kindSale);
        // The null checks come first because the dynamic_cast dereferences EInvoice(); a driver of
        // another type would throw std::bad_cast. EXPECT is used since ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(sale != nullptr && sale->EInvoice() != nullptr &&
                    dynamic_cast<TstcEInvoiceAgent&>(*sale->EInvoice()).CreateEInvoice(bill));
        // The UUID, hash and invoice text are copied from the EInvoices row just signed for this
        // bill; without such a row the select would insert nothing. CpblRefID counts up from 1
        // within a test, so the second staged invoice is the "2:" entry of Uploaded.
        const std::string id = Sql(
            "insert into \"VqposBills\" (\"CpblDate\", \"CpblPos\", \"CpblPoint\", \"CpblRefID\", \"CpblNumber\", "
            "\"CpblMuniment\", \"CpblCode\", \"CpblEUUID\", \"CpblEHash\", \"CpblEInvoice\", \"CpblEIsStandard\", "
            "\"CpblEUploaded\", \"CpblEAgent\") select now(), " +
            std::to_string(vPos) + ", " + std::to_string(vPos) + ", " + std::to_string(++FRefID) +
            ", 0, 1, '', \"EinvUUID\", " + (vWithHash ? "\"EinvHash\"" : "null") + ", \"EinvInvoice\", " +
            (vStandard ? "true" : "false") + ", " + (vUploaded ? "true" : "false") +
            ", 'agent-1' from \"EInvoices\" where \"EinvRefID\" = " + std::to_string(bill) + " returning \"CpblID\"");
        // Requests sent while signing must not count as reports of the synchroniser. This also
        // means that staging in the middle of a test wipes what Reported held before.
        ForgetRequests();
        return std::stoll(id);
    }
    void ForgetRequests() { Portal->ForgetRequests(); }
    void Steer(const std::string& vJson) { Portal->Steer(vJson); }
    // The reporting requests the stand-in received since the last staging (or
    // ForgetRequests): their UUIDs.
    std::vector<std::string> Reported() { return Portal->ReportedUUIDs(); }
    // One entry per log row, parted by spaces, ending in t or f for whether parameters were
    // stored. concat_ws leaves out null columns, so a missing value shortens an entry instead of
    // leaving an empty field. The coalesce turns the null that string_agg gives for no rows into
    // an empty text.
    std::string Logs() {
        return Sql(
            "select coalesce(string_agg(concat_ws('|', \"AplgName\", \"AplgText\", \"AplgRefID\", "
            "\"AplgRefNumber\", \"AplgParams\" is not null), ' ' order by \"AplgID\"), '') from \"AppLogs\" where "
            "\"AplgGuid\" = 'EInvoice' and \"AplgText\" like 'vqtill.%'");
    }
    // The cast turns the boolean into 1 or 0, so "1:1,2:0" reads as the first staged invoice
    // marked and the second still pending.
    std::string Uploaded() {
        return Sql("select string_agg(\"CpblRefID\" || ':' || \"CpblEUploaded\"::int, ',' order by \"CpblRefID\") "
                   "from \"VqposBills\"");
    }
    std::string UUID(Int64 vStaged) {
        return Sql("select \"CpblEUUID\" from \"VqposBills\" where \"CpblID\" = " + std::to_string(vStaged));
    }

    std::unique_ptr<stctest::TZatcaPortal> Portal;
    std::shared_ptr<dastest::TSyncerLogLines> Log = std::make_shared<dastest::TSyncerLogLines>();
    std::shared_ptr<prmtest::TRecordingBoxer> Boxer;

private:
    Integer FRefID = 0;
};

} // namespace

TEST_F(TvqposEInvoiceTest, TheSimplifiedInvoicesAreReportedOnceMarkedAndLoggedWithoutTheSecret) {
    const Int64 first = StageInvoice(3);
    const Int64 second = StageInvoice(3);
    const Int64 other = StageInvoice(4);
    (void)StageInvoice(3, true);                // standard: cleared by the point
    (void)StageInvoice(3, false, true);         // uploaded before
    (void)StageInvoice(3, false, false, false); // no hash
    const std::string before = Logs();
    EXPECT_TRUE(TvqposSyncer().ReportEInvoices(""));
    // The vectors compare element by element, so this checks the sending order as well as the set:
    // the two of point 3 in staging order, then the one of point 4.
    EXPECT_EQ(Reported(), (std::vector<std::string>{UUID(first), UUID(second), UUID(other)}))
        << "every point's, in order; never a standard, an uploaded or an unhashed one";
    // Number 5 was staged as uploaded already and merely keeps its mark; 4 is the standard invoice
    // and 6 the one without a hash.
    EXPECT_EQ(Uploaded(), "1:1,2:1,3:1,4:0,5:1,6:0") << "the standard one is the point's to clear";
    EXPECT_EQ(Logs(), "upload|vqtill.Reported|" + std::to_string(first) + "|3|t upload|vqtill.Reported|" +
                          std::to_string(second) + "|3|t upload|vqtill.Reported|" + std::to_string(other) + "|4|t");
    EXPECT_TRUE(Boxer->Shown.empty());
    std::string secret;
    // The credentials are handed to the callback by reference, so the text needed later is copied
    // out into a string of the test.
    Session->WithZatcaProduction("agent-1", [&](const TDON_Object& Credentials) {
        secret = stcZatcaEInvoice::JsonText(&Credentials, "secret");
    });
    // An empty text is found in any string, so the two searches below would fail for the wrong
    // reason without this stop.
    ASSERT_FALSE(secret.empty());
    for (const std::string& line : Log->Drained())
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
    // Joining a null with || gives null, and such a row would drop out of the count unnoticed; the
    // coalesce calls keep a row with one empty column in the search.
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\" where position(" + prmSQL::SQLStr(secret).str() +
                  " in coalesce(\"AplgParams\", '') || coalesce(\"AplgText\", '')) > 0"),
              "0");

    // Nothing is left: a second reporting sends nothing.
    ForgetRequests();
    EXPECT_TRUE(TvqposSyncer().ReportEInvoices(""));
    EXPECT_TRUE(Reported().empty());
}

TEST_F(TvqposEInvoiceTest, TheListedPointsOnlyAndAnAgentNotInProductionCountsAsFailed) {
    prmlangtest::TShippedLanguage language("Arabic");
    const Int64 three = StageInvoice(3);
    const Int64 four = StageInvoice(4);
    const Int64 five = StageInvoice(5);
    // The list is parted by semicolons as well as commas. "x" is no number and 999999999999 is
    // beyond a 32-bit integer; both are passed over without turning the result to false.
    EXPECT_TRUE(TvqposSyncer().ReportEInvoices("4; x, 999999999999"));
    EXPECT_EQ(Reported(), std::vector<std::string>{UUID(four)});
    ForgetRequests();
    // Point 5 makes the result false, yet point 3 in the same call is still sent.
    EXPECT_FALSE(TvqposSyncer().ReportEInvoices("3,5"));
    EXPECT_EQ(Reported(), std::vector<std::string>{UUID(three)}) << "agent-2 has no production certificate";
    EXPECT_TRUE(Log->Holds("zatca not in production"));
    EXPECT_EQ(Sql("select \"CpblEUploaded\"::int from \"VqposBills\" where \"CpblID\" = " + std::to_string(five)), "0");
    // One message for both calls: the first one succeeded and showed nothing.
    ASSERT_EQ(Boxer->Shown.size(), 1u);
    EXPECT_EQ(Boxer->Shown[0].Msg, prmLangs::_("syncplug->msgReportEInvoices"));
    // Had the lookup handed back the key itself, the comparison above would hold without any
    // translated text.
    EXPECT_NE(Boxer->Shown[0].Msg, "syncplug->msgReportEInvoices") << "the language store holds it";
}

TEST_F(TvqposEInvoiceTest, AnInvoiceReportedEarlierIsMarkedWarnedAndCountedAsAnErrorAndARefusalStaysPending) {
    const Int64 staged = StageInvoice(3);
    Steer("{\"reporting\": \"earlier\"}");
    // The application log's seed, as the screens' plug-in lists it: what it is run with.
    std::shared_ptr<IMiscParams> opened;
    // The name has to be free, since the test adds its own seed under it and removes it again.
    ASSERT_EQ(prmEngines::SeedList()->Find("repAppLogs"), nullptr);
    TSeedItem* seed = prmEngines::SeedList()->AddNew(std::make_unique<TProcSeed>(
        "repAppLogs", [&](TSeedItem*, const std::shared_ptr<IMiscParams>& vParams) { opened = vParams; }));
    // The result is kept in a variable so that the seed is removed before an ASSERT can leave the
    // test. The seed's lambda refers to the local variable opened and must not stay in the list
    // after it.
    const bool reported = TvqposSyncer().ReportEInvoices("");
    (void)prmEngines::SeedList()->Remove(seed);
    EXPECT_FALSE(reported);
    EXPECT_EQ(Uploaded(), "1:1") << "the authority has it";
    // One invoice gives two entries: a duplicate warning without parameters and an error with
    // them. The error is why the call returned false although the row is marked.
    EXPECT_EQ(Logs(), "upload|vqtill.Warning.Duplicate|" + std::to_string(staged) + "|3|f upload|vqtill.Error|" +
                          std::to_string(staged) + "|3|t");
    ASSERT_EQ(Boxer->Shown.size(), 1u);
    ASSERT_NE(opened, nullptr) << "the application log opened";
    EXPECT_EQ(opened->GetParam("RefText")->GetAsString(), "vqtill.Error");
    EXPECT_TRUE(opened->GetParam("Run")->GetAsBoolean());
    EXPECT_TRUE(opened->GetParam("_IsInternal")->GetAsBoolean());

    // The portal answers normally while the next invoice is signed and staged; the refusal is
    // steered in just for the reporting that follows.
    Steer("{\"reporting\": \"ok\"}");
    const Int64 refused = StageInvoice(3);
    Steer("{\"reporting\": \"refuse\"}");
    EXPECT_FALSE(TvqposSyncer().ReportEInvoices(""));
    EXPECT_EQ(Uploaded(), "1:1,2:0") << "offered again by the next reporting";
    Steer("{\"reporting\": \"ok\"}");
    EXPECT_TRUE(TvqposSyncer().ReportEInvoices(""));
    // The same UUID twice is the refused attempt and the accepted one. The report of the first
    // invoice is missing because StageInvoice forgot the earlier requests.
    EXPECT_EQ(Reported(), (std::vector<std::string>{UUID(refused), UUID(refused)}));
    EXPECT_EQ(Uploaded(), "1:1,2:1");
}

TEST_F(TvqposEInvoiceTest, WhileAnotherClientReportsNothingIsSentAndAnErrorReleasesTheLock) {
    (void)StageInvoice(3);
    // A PostgreSQL session can take an advisory lock it already holds again, so the rival has to
    // be a connection of its own. The pair -96, -1 has to be the one the synchroniser locks.
    std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    EXPECT_EQ(vqetest::Scalar(*other, "select pg_try_advisory_lock(-96, -1)::text"), "true");
    EXPECT_FALSE(TvqposSyncer().ReportEInvoices(""));
    EXPECT_TRUE(Log->Holds("Lock Failed EInvoice"));
    EXPECT_TRUE(Reported().empty());
    EXPECT_EQ(vqetest::Scalar(*other, "select pg_advisory_unlock(-96, -1)::text"), "true");

    // The bill's mark fails: the error reaches the caller and the lock is free again.
    Run("create function fnTestRefuseMark() returns trigger as $$ begin raise exception 'the mark is refused'; end; $$ "
        "language plpgsql");
    // The mark is an update of VqposBills, so the trigger lets the portal receive the invoice and
    // fails the step after it.
    Run("create trigger trgTestRefuseMark before update on \"VqposBills\" for each row execute procedure "
        "fnTestRefuseMark()");
    EXPECT_THROW((void)TvqposSyncer().ReportEInvoices(""), Exception);
    // The try succeeds from the other connection only when the session has let go of the lock, in
    // spite of the exception.
    EXPECT_EQ(vqetest::Scalar(*other, "select pg_try_advisory_lock(-96, -1)::text"), "true")
        << "no client holds the reporting lock";
    EXPECT_EQ(Uploaded(), "1:0");
}
