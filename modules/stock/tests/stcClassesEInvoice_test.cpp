// E-invoice records of bills on a firm database of the test PostgreSQL with
// the stock schema: the rows with 64-bit ids, the authority's answer written
// into its row only, the firm's options in the registry and their refresh,
// the agent parameters enciphered at rest, the driver classes by GUID.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcFirmDatabase.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpClassesParams.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// A driver of the tests, registered under its own GUID.
class TstcTestEInvoiceDriver : public TstcEInvoice {
public:
    using TstcEInvoice::TstcEInvoice;
    // The registry derives a driver's GUID from this name without its leading T:
    // TstcTestEInvoiceDriver is found as stcTestEInvoiceDriver.
    std::string ClassName() const override { return "TstcTestEInvoiceDriver"; }
};

// Makes a new firm database for each test and signs an administrator in to it. The agent works
// through the session, while Exec and Sql use the separate Admin connection, so a check sees what
// was really committed and not the session's own view.
class TstcEInvoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create(stctest::StockResourceFolder()));
        Admin = Firm.Connect();
        {
            // The first administrator has to exist before the session below signs in with the same
            // name and password. The block ends the transaction before that happens.
            std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        // The agent class is registered before the session connects, so that the session has an
        // agent of this class for Find to return below.
        RegisterAgents<TstcAgent>("TstcAgent");
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The pointer is kept before the move; the session list owns the object afterwards, and
        // Session and Agent are mere references into it.
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        prmEngines::RecentItems()->Clear();
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
    }
    // The session list is shared by the whole process. It is emptied here, before the members are
    // destroyed, so that no session is left on a database that is about to go. Session and Agent
    // must not be used after this.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }
    // What the database holds; the agent's statements ran on the session's
    // transaction, which commits each one while no transaction is started.
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }

    // Members are destroyed in reverse order, so the Admin connection, declared after Firm, is
    // closed before the database object goes.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
    TstcAgent* Agent = nullptr;
};

// Follows a record from its creation through the authority's answer. The answer is a changed copy
// of the whole record, and the test settles which of its fields reach the row and that no other
// row is touched.
TEST_F(TstcEInvoiceTest, ANewRowHasA64BitIdAndTheAnswerIsWrittenIntoItsRowOnly) {
    // 4294967296 is 2 to the power of 32, so the next id is 4294967297. Cut to 32 bits it would be
    // 1, and the checks by id below would find nothing.
    Exec(*Admin, "select setval('SeqEinvID', 4294967296)");
    const TDateTime created = rtl::EncodeDate(2024, 3, 2) + rtl::EncodeTime(14, 5, 0, 0);
    const Int64 id = Agent->NewEInvoice("agent-1", "17", "الفرع-1", 5000000001LL, 11, created);
    EXPECT_GT(id, 4294967296LL);
    EXPECT_EQ(Sql("select \"EinvAgent\" || '|' || \"EinvCode\" || '|' || \"EinvBranch\" || '|' || \"EinvRefID\" || "
                  "'|' || \"EinvRefMuniment\" || '|' || \"EinvRefDate\" from \"EInvoices\" where \"EinvID\" = " +
                  std::to_string(id)),
              "agent-1|17|الفرع-1|5000000001|11|2024-03-02 14:05:00");
    const Int64 bare = Agent->NewEInvoice("agent-1", "18", "", 0, 0, created);
    // The || operator gives null as soon as one part is null, so both columns are wrapped in
    // coalesce to make the nulls visible in the text.
    EXPECT_EQ(Sql("select coalesce(\"EinvRefID\"::text, 'null') || '|' || coalesce(\"EinvRefMuniment\"::text, "
                  "'null') from \"EInvoices\" where \"EinvID\" = " +
                  std::to_string(bare)),
              "null|null")
        << "ids of 0 are stored as null";

    TEInvoicesRec answer = TEInvoicesRec::Create(*Session->Transaction(), id);
    ASSERT_EQ(answer.ID, id);
    answer.TaxNumber = "399999999900003";
    // A reference of 0 stands for none and must be stored as null, as with the ids of a new row.
    answer.RefElement = 0;
    answer.RefTax = rtl::StrToCurr("15.0001", rtl::InvariantFormatSettings());
    // The amount is parsed from text because its 18 digits are more than a double holds exactly.
    // The invariant settings keep the point as the decimal sign under any locale.
    answer.RefTotal = rtl::StrToCurr("99999999999999.9999", rtl::InvariantFormatSettings());
    answer.Hash = "hash==";
    answer.Status = "CLEARED";
    answer.Validate = true;
    answer.Reported = true;
    // Agent and code are changed in the record on purpose: the update has to ignore them, and the
    // row must still say agent-1 and 17.
    answer.Agent = "another agent";
    answer.Code = "999";
    EXPECT_EQ(Agent->UpdateEInvoiceStatus(answer), id);
    EXPECT_EQ(Sql("select \"EinvTaxNumber\" || '|' || \"EinvRefTax\" || '|' || \"EinvRefTotal\" || '|' || "
                  "\"EinvStatus\" || '|' || \"EinvValidate\" || '|' || \"EinvReported\" || '|' || "
                  "coalesce(\"EinvRefElement\"::text, 'null') || '|' || \"EinvAgent\" || '|' || \"EinvCode\" from "
                  "\"EInvoices\" where \"EinvID\" = " +
                  std::to_string(id)),
              "399999999900003|15.0001|99999999999999.9999|CLEARED|true|true|null|agent-1|17")
        << "agent and code stay as they were";
    const TEInvoicesRec read = TEInvoicesRec::Create(*Session->Transaction(), id);
    // Reads the amount back through the record as well, so that the last of its four decimals is
    // checked in both directions.
    EXPECT_EQ(read.RefTotal, answer.RefTotal);
    EXPECT_EQ(read.UID(), std::to_string(id));

    TEInvoicesRec missing;
    missing.ID = id + 1000;
    missing.Status = "CLEARED";
    // For an id without a row the update returns 0 and inserts nothing. The count below stays at
    // 1, which also shows that the bare row did not get the status.
    EXPECT_EQ(Agent->UpdateEInvoiceStatus(missing), 0);
    EXPECT_EQ(Sql("select count(*) from \"EInvoices\" where \"EinvStatus\" = 'CLEARED'"), "1");
}

// The options are kept as one JSON text in one registry row. The test checks the JSON types as
// stored, the way back into the record, a second save over the first, and texts that lack keys or
// are no object.
TEST_F(TstcEInvoiceTest, TheOptionsKeepTheStartDateAsUnixSecondsAndOneValuePerKey) {
    TEinvOptions options;
    options.StartDate = rtl::EncodeDate(2023, 1, 1);
    options.RoundTax = true;
    options.BilDscAccount = 2147483647;
    options.Muniments = "[11, 12]";
    options.Save(*Session->Transaction());
    // The start date is stored as a number of seconds: 1 January 2023 is 19358 days after 1
    // January 1970, and 19358 x 86400 = 1672531200. The kinds go in as a real JSON array and not
    // as a quoted text.
    EXPECT_EQ(Sql("select (\"RegValue\"::jsonb->>'StartDate') || '|' || jsonb_typeof(\"RegValue\"::jsonb->'StartDate') "
                  "|| '|' || jsonb_typeof(\"RegValue\"::jsonb->'Muniments') from \"Registry\" where \"RegGuid\" = "
                  "'System' and \"RegData\" = 0 and \"RegName\" = 'EInvoiceOptions'"),
              "1672531200|number|array");
    const TEinvOptions read = TEinvOptions::Create(*Session->Transaction());
    EXPECT_EQ(read.StartDate, options.StartDate);
    EXPECT_TRUE(read.RoundTax);
    EXPECT_FALSE(read.UseSbaDescriptor);
    EXPECT_EQ(read.BilDscAccount, 2147483647);
    // The list passes through the JSON parser, so the blank after the comma is gone when it is
    // read back. Compare such lists by content, not by their original spelling.
    EXPECT_EQ(read.Muniments, "[11,12]");

    options.RoundTax = false;
    // A text that is no JSON cannot be stored as an array. It must neither stop the save nor be
    // lost, and comes back unchanged.
    options.Muniments = "not json {";
    options.Save(*Session->Transaction());
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegName\" = 'EInvoiceOptions'"), "1");
    EXPECT_FALSE(TEinvOptions::Create(*Session->Transaction()).RoundTax) << "the second save replaced the first";
    EXPECT_EQ(TEinvOptions::Create(*Session->Transaction()).Muniments, "not json {");

    struct TEinvTextCase {
        const char* Text;
        bool RoundTax;
        Integer Account;
    };
    // An array in place of an object, or an object without some of the keys, gives default values
    // and no exception. A key that is present is taken even if the others are missing.
    const TEinvTextCase cases[] = {
        {"", false, 0}, {"[1]", false, 0}, {"{\"RoundTax\": true}", true, 0}, {"{\"BilDscAccount\": 12}", false, 12}};
    for (const TEinvTextCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const TEinvOptions parsed = TEinvOptions::Create(std::string(c.Text));
        EXPECT_EQ(parsed.RoundTax, c.RoundTax);
        EXPECT_EQ(parsed.BilDscAccount, c.Account);
        // A missing start date stays 0, the empty date. It is not converted as second 0, which
        // would give a day in 1970.
        EXPECT_EQ(parsed.StartDate, 0);
    }
}

// Two records are at work: stored writes to the registry, and options is the cached copy that
// catches up through Hit. The tick is passed in as milliseconds, so the test needs no waiting.
TEST_F(TstcEInvoiceTest, HitReadsAFreshRecordAndThenAtMostOnceInTenSeconds) {
    TEinvOptions stored;
    stored.RoundTax = true;
    stored.Save(*Session->Transaction());
    TEinvOptions options;
    EXPECT_EQ(options.Tick(), 0u);
    // Tick 1000 is less than 10 seconds from the initial 0, so the interval alone would forbid
    // reading. A record that has never been read must be treated as a case of its own.
    options.Hit(*Session->Transaction(), 1000);
    EXPECT_TRUE(options.RoundTax) << "a record never read reads";
    stored.RoundTax = false;
    stored.Save(*Session->Transaction());
    options.Hit(*Session->Transaction(), 1000 + 9999);
    EXPECT_TRUE(options.RoundTax) << "within 10 seconds nothing is read";
    // The tick is now 21000, which is 10001 after the previous call, just over the limit. The
    // value saved as false in between becomes visible here for the first time.
    options.Hit(*Session->Transaction(), 1000 + 9999 + 10001);
    EXPECT_FALSE(options.RoundTax) << "more than 10 seconds after the last use";
    EXPECT_EQ(options.Tick(), 1000u + 9999u + 10001u);
}

// Two forms of the same column have to be readable: plain JSON put in by SQL, and the enciphered
// text that SaveEInvoiceParams writes. Saving turns a plain row into an enciphered one.
TEST_F(TstcEInvoiceTest, AgentParametersRoundTripEncipheredAndAnOlderPlainRowStillReads) {
    Exec(*Admin, "insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgName\", \"EnvgParams\") values ('agent-1', "
                 "'الفرع الرئيسي', '{\"BranchCode\": \"B-7\", \"csr.common.name\": \"TST-1\"}')");
    const TManagedParams old = Agent->LoadEInvoiceParams("agent-1");
    // Blanks between the JSON parts are lost on loading, while the order of the keys stays. A key
    // with dots in it is one flat name and does not open nested objects.
    EXPECT_EQ(old.GetAsJson(), "{\"BranchCode\":\"B-7\",\"csr.common.name\":\"TST-1\"}");

    TManagedParams params;
    params.Force("BranchCode").SetAsString("الفرع-٧");
    params.Force("Secret").SetAsString("s3cret-token");
    Agent->SaveEInvoiceParams("agent-1", params);
    const std::string stored = Sql("select \"EnvgParams\" from \"EinvAgents\" where \"EnvgUUID\" = 'agent-1'");
    // The stored text begins with a known header, which sets it apart from a plain row. The check
    // after it makes sure that the value is not readable behind that header either.
    EXPECT_TRUE(stored.starts_with(prmClasses::prmEncryptHeader)) << stored;
    EXPECT_EQ(stored.find("s3cret-token"), std::string::npos);
    EXPECT_EQ(Agent->LoadEInvoiceParams("agent-1").GetAsJson(), params.GetAsJson());

    EXPECT_EQ(Agent->LoadEInvoiceParams("0").Count(), 0);
    EXPECT_EQ(Agent->LoadEInvoiceParams("").Count(), 0);
    EXPECT_EQ(Agent->LoadEInvoiceParams("missing").Count(), 0);
    // Saving updates an existing agent and does not create one, so parameters for an unknown UUID
    // are dropped without an error.
    Agent->SaveEInvoiceParams("missing", params);
    EXPECT_EQ(Sql("select count(*) from \"EinvAgents\""), "1") << "no agent row is made";
    EXPECT_EQ(stcClasses::EInvoiceParamsText(""), "");
    EXPECT_EQ(stcClasses::EInvoiceParamsStored(""), "");
}

// The kinds are put into the database after the session has connected, and it is not told to read
// them again. UseEInvoice must notice the new links all the same, while UpdateMunEInvoices finds
// no kind of the session to change.
TEST_F(TstcEInvoiceTest, KindsTakeTheirAgentsAndAnUnknownNumberOpensNothing) {
    EXPECT_FALSE(Agent->UseEInvoice());
    Exec(*Admin, "insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\") values ('agent-1', "
                 "'ZatcaEInvoice', 'الفرع'), ('agent-2', '', 'بلا مشغل')");
    Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (901, 'فاتورة', 'stcTest'), "
                 "(902, 'أخرى', 'stcTest')");
    Exec(*Admin, "insert into \"EnvgMuniments\" (\"EnvmMuniment\", \"EnvmAgent\") values (901, 'agent-1'), (902, "
                 "'agent-2')");
    EXPECT_TRUE(Agent->UseEInvoice());
    Agent->UpdateMunEInvoices(); // kinds the session does not hold are passed over
    Agent->RunIRN("");
    Agent->RunIRN("no such number");
    EXPECT_EQ(Sql("select count(*) from \"EInvoices\""), "0");
}

// Covers how a linked agent reaches the options of a kind in the session: its UUID and driver GUID
// are copied, provided that the agent has a driver.
TEST_F(TstcEInvoiceTest, EachEInvoicedKindTakesItsAgentIntoItsOptions) {
    TCustomMunimentItem* sale = vqClasses::MunClasses()->CreateItem("SaleBill", Session->Muniments());
    TCustomMunimentItem* other = vqClasses::MunClasses()->CreateItem("SaleBill", Session->Muniments());
    ASSERT_NE(sale, nullptr);
    ASSERT_NE(other, nullptr);
    sale->SetName("فاتورة مبيعات");
    other->SetName("فاتورة مبيعات الفرع");
    // The kinds are saved before the links are made, because the link rows below name them by
    // their ids.
    sale->Save();
    other->Save();
    // A value set beforehand shows the difference between a kind that was passed over and one
    // whose option was cleared.
    other->Options()->SetAsString("EnvgUUID", "kept");
    Exec(*Admin, "insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\") values ('agent-1', "
                 "'ZatcaEInvoice', 'الفرع'), ('agent-2', '', 'بلا مشغل')");
    Exec(*Admin, "insert into \"EnvgMuniments\" (\"EnvmMuniment\", \"EnvmAgent\") values (" +
                     std::to_string(sale->ID()) + ", 'agent-1'), (" + std::to_string(other->ID()) + ", 'agent-2')");
    Agent->UpdateMunEInvoices();
    EXPECT_EQ(sale->Options()->GetAsString("EnvgUUID"), "agent-1");
    EXPECT_EQ(sale->Options()->GetAsString("EnvgGuid"), "ZatcaEInvoice");
    EXPECT_EQ(other->Options()->GetAsString("EnvgUUID"), "kept") << "an agent without a driver GUID changes nothing";
    EXPECT_EQ(other->Options()->GetAsString("EnvgGuid"), "");

    // The agent's reload does the same for the kinds read again.
    const Integer saleID = sale->ID();
    // The kinds are read anew here, so the id was kept beforehand and the item is looked up again;
    // sale must not be used from here on. The new items get their agent from DoReload, which
    // therefore has to come after the reload.
    Session->ReloadMuniments();
    Agent->DoReload();
    TCustomMunimentItem* reloaded = Session->Muniments().Find(saleID);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->Options()->GetAsString("EnvgUUID"), "agent-1");
    EXPECT_EQ(Agent->FindBilMuniment(saleID), reloaded) << "a bill kind";
    EXPECT_EQ(Agent->FindBilMuniment(0), nullptr);
    // An id that no kind has gives a null pointer, as 0 does, so callers have to test the result.
    EXPECT_EQ(Agent->FindBilMuniment(2147483647), nullptr);
}

// Needs no database, as the drivers are kept in a registry of the process. An unknown GUID gives a
// null pointer both for the class entry and for a driver to be created.
TEST(stcClassesEInvoice, DriversAreFoundByTheirGuidOnly) {
    EXPECT_EQ(stcClasses::stcEInvoiceAgent(""), nullptr);
    EXPECT_EQ(stcClasses::stcEInvoiceAgent("NoSuchEInvoice"), nullptr);
    EXPECT_EQ(stcClasses::stcCreateEInvoice("NoSuchEInvoice", "agent-1"), nullptr);
    ASSERT_NE(stcClasses::stcEInvoiceAgent("ZatcaEInvoice"), nullptr) << "the library registers the authority's driver";
    EXPECT_EQ(stcClasses::stcEInvoiceAgent("zatcaeinvoice"), nullptr);
    stcClasses::RegisterEInvoiceDriver<TstcTestEInvoiceDriver>();
    // The lookup uses the GUID without the leading T, while the entry found keeps the full class
    // name in Name.
    const TstcEInvoiceClass* driver = stcClasses::stcEInvoiceAgent("stcTestEInvoiceDriver");
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->Name, "TstcTestEInvoiceDriver");
    // Creation goes through the registry to the driver's own constructor and hands the agent's
    // UUID on. MunID is still 0 at this point, as no kind has been given.
    std::unique_ptr<TstcEInvoice> made = stcClasses::stcCreateEInvoice("stcTestEInvoiceDriver", "agent-1");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), "TstcTestEInvoiceDriver");
    EXPECT_EQ(made->UUID(), "agent-1");
    EXPECT_EQ(made->MunID, 0);
    EXPECT_EQ(stcClasses::stcEInvoiceAgent("stctesteinvoicedriver"), nullptr) << "the GUID's case counts";
    // The registry outlives the test, so the driver is taken out again; otherwise later tests in
    // the same process would still find it.
    stcClasses::UnregisterEInvoiceDriver("stcTestEInvoiceDriver");
    EXPECT_EQ(stcClasses::stcEInvoiceAgent("stcTestEInvoiceDriver"), nullptr);
}

} // namespace
