// The e-invoicing grids on the bill writer's firm of the test PostgreSQL
// (stcWriterFirm.h), offscreen: the sale kinds 32 and 36 and their mapping
// to agents, and the batch of e-invoices through a stand-in driver that,
// like the drivers, holds the advisory lock class -99 for each invoice.
#include "modules/stock/einvoice/stcGridsEInvoice.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/tests/stcLogLines.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/database/prmPostgre.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvDON.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// The stand-in driver: bills in Failing fail, the others succeed; every
// call is counted, under the lock -99 like the drivers.
std::set<Int64> sgeFailing;
// Bills for which the driver throws instead of returning a result. The three containers are
// globals because the driver is registered as a type and the tests hold no instance of it.
std::set<Int64> sgeRaising;
// The bills in the order the driver took them. A call that is refused the lock is not recorded, so
// an empty list means that nothing got past the lock.
std::vector<Int64> sgeCalls;

class TstcStandInEInvoice : public TstcEInvoice, public stcDBForms::IEInvoiceCreator {
public:
    using TstcEInvoice::TstcEInvoice;
    // The agents' EnvgGuid and the unregistering in TearDown use this name without its leading T;
    // a change here has to be made there too.
    std::string ClassName() const override { return "TstcStandInEInvoice"; }
    bool CreateEInvoice(TkvcSQLTransaction& vTransaction, Int64 vBilID) override {
        // PostgreSQL grants an advisory lock again to the session that already holds it and counts
        // the holds. The call therefore succeeds inside a batch that holds -99 on the same
        // connection, fails while another session has it, and needs its own unlock below.
        if (!prmPostgre::pgTryAdvisoryLock(vTransaction, -99)) return false;
        sgeCalls.push_back(vBilID);
        (void)prmPostgre::pgAdvisoryUnlock(vTransaction, -99);
        // Thrown after the unlock, so the driver leaves no hold of its own behind and the test of
        // a raising batch sees only what the batch itself took.
        if (sgeRaising.count(vBilID) != 0) throw EprmException("the portal went away");
        return sgeFailing.count(vBilID) == 0;
    }
};

class TstcEInvoiceGridsTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns here as usual, so without this check
        // the inserts below would run without a firm.
        if (IsSkipped() || HasFatalFailure()) return;
        Log = std::make_shared<stctest::TstcLogLines>();
        prmClasses::Log()->SetLogger(Log);
        stcClasses::RegisterEInvoiceDriver<TstcStandInEInvoice>();
        // These globals outlive a single test, so bills left by an earlier one would change
        // results here.
        sgeFailing.clear();
        sgeRaising.clear();
        sgeCalls.clear();
        // agent-2 is inserted first but created later, so a list in order of insertion would fail
        // the mapping test, which expects agent-1 on top.
        Run("insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\", \"EnvgCreateDate\") values "
            "('agent-2', 'stcStandInEInvoice', 'الفرع الثاني', '2026-02-01'), "
            "('agent-1', 'stcStandInEInvoice', 'المركز الرئيسي', '2026-01-01')");
        // Kind 32 is mapped to agent-1 in the table and, just below, in the options of the open
        // agent's sale kind. The round sale gets neither, which keeps its bill out of the batch.
        Run("insert into \"EnvgMuniments\" (\"EnvmMuniment\", \"EnvmAgent\") values (32, 'agent-1')");
        TstcBaseBillMuniment* sale = Agent->FindBilMuniment(stctest::kindSale);
        sale->Options()->SetAsString("EnvgUUID", "agent-1");
        sale->Options()->SetAsString("EnvgGuid", "stcStandInEInvoice");
    }
    // GoogleTest calls this even when SetUp returned early, so nothing here may rely on the driver
    // or the log having been set.
    void TearDown() override {
        stcClasses::UnregisterEInvoiceDriver("stcStandInEInvoice");
        prmClasses::Log()->SetLogger(nullptr);
        TstcWriterFirmTest::TearDown();
    }
    // Saves a bill with one line for the customer and returns its id, which the tests compare with
    // the row tags and with the driver's calls.
    Int64 Sale(Integer vKind) {
        std::unique_ptr<TBilWriter> writer = Writer(vKind, stctest::accCustomer);
        (void)Line(*writer, 3, 4, "1", 10, "0", -1);
        return Save(*writer, false);
    }
    // Writes each row as kind:count:agent, with the kind taken from the row's tag. Kind 32 with
    // three bills and no agent gives "32:3:", and kind 36 with neither gives "36::".
    static std::string Rows(const TMunEInvoiceGrid& vGrid) {
        std::string text;
        for (Integer row = 0; row < vGrid.RowCount(); ++row) {
            // A row without an agent may have no cell at all, so a null cell is written as an
            // empty text.
            const TprmGridCell* agent = vGrid.EInvoiceCol->GetCells(row);
            text += (text.empty() ? "" : " ") + std::to_string(vGrid.Columns()->GetRowsTag(row)) + ":" +
                    vGrid.CountCol->GetCells(row)->GetAsString() + ":" +
                    (agent != nullptr ? agent->GetAsString() : std::string());
        }
        return text;
    }
    std::shared_ptr<stctest::TstcLogLines> Log;
};

TEST_F(TstcEInvoiceGridsTest, TheMappingListsEachSaleKindOnceAndTravelsAsJson) {
    const Int64 bill = Sale(stctest::kindSale);
    (void)Sale(stctest::kindSale);
    // A change of the first bill, under kind 32. With the two saved bills the count becomes 2 + 1
    // = 3, still on one row.
    Run("insert into \"BilAlters\" (\"BaltID\", \"BaltMuniment\") values (" + std::to_string(bill) + ", 32)");
    const std::unique_ptr<TMunEInvoiceGrid> grid = rtl::New<TMunEInvoiceGrid>();
    grid->SetMunData("");
    EXPECT_EQ(Rows(*grid), "32:3: 36::")
        << "a kind counted in bills and changes is one row with the sum; no bills shows no count";
    EXPECT_EQ(grid->GetMunData(), "") << "no agent: an empty text, not []";
    grid->SetMunData("{\"MunID\": 32}");
    EXPECT_EQ(Rows(*grid), "32:3: 36::") << "a text that is no array maps nothing";

    // 999 is no row of the grid, so its agent has nowhere to go and is absent from the text read
    // back.
    grid->SetMunData("[{\"MunID\": 36, \"EnvgUUID\": \"agent-2\"}, {\"MunID\": 999, \"EnvgUUID\": \"agent-1\"}]");
    EXPECT_EQ(Rows(*grid), "32:3: 36::agent-2");
    EXPECT_EQ(grid->GetMunData(), "[{\"MunID\":36,\"EnvgUUID\":\"agent-2\"}]") << "an unknown kind is dropped";
    grid->SetMunData("[{\"MunID\": 32, \"EnvgUUID\": \"agent-1\"}]");
    EXPECT_EQ(Rows(*grid), "32:3:agent-1 36::") << "a second load clears the old rows";

    grid->EInvoiceCol->CreateRuntimeItems();
    ASSERT_EQ(grid->EInvoiceCol->Items().Count(), 2);
    EXPECT_EQ(grid->EInvoiceCol->Items().Items(0)->Text(), "المركز الرئيسي") << "by creation";
    // The item's name carries the agent's EnvgUUID, the value the mapping stores, while its text
    // shows EnvgName.
    EXPECT_EQ(grid->EInvoiceCol->Items().Items(0)->Name(), "agent-1");
}

TEST_F(TstcEInvoiceGridsTest, TheBatchMakesEachTickedInvoiceOnceUnderTheLock) {
    const Int64 good = Sale(stctest::kindSale);
    const Int64 bad = Sale(stctest::kindSale);
    const Int64 reported = Sale(stctest::kindSale);
    (void)Sale(stctest::kindRoundSale);
    // Marks the third sale as reported. Of the four bills only good and bad are left to list.
    Run("insert into \"EInvoices\" (\"EinvRefID\", \"EinvRefMuniment\", \"EinvReported\") values (" +
        std::to_string(reported) + ", 32, true)");
    sgeFailing.insert(bad);
    const std::unique_ptr<TstcEInvoicesGrid> grid = rtl::New<TstcEInvoicesGrid>();
    grid->Load({});
    ASSERT_EQ(grid->RowCount(), 2) << "reported bills and kinds without an agent are not listed";
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), good);
    for (Integer row = 0; row < 2; ++row)
        grid->CheckedCol->GetForceCells(row)->SetAsBoolean(true);

    // Another session holds the lock: nothing is sent.
    {
        // Advisory locks belong to a session, so only a second one can stand in the batch's way.
        // The block ends by giving the lock back, or the next upload would fail too.
        std::unique_ptr<TkvcSQLTransaction> other = Admin->CreateTransaction();
        ASSERT_TRUE(prmPostgre::pgTryAdvisoryLock(*other, -99));
        EXPECT_FALSE(grid->UploadSelected());
        EXPECT_EQ(Log->CountOf("Lock Failed"), 1);
        EXPECT_TRUE(sgeCalls.empty());
        (void)prmPostgre::pgAdvisoryUnlock(*other, -99);
    }
    // True means that the batch ran, not that each invoice was made: bad fails and the result is
    // still true. The outcome of a single bill shows in the colour of its row.
    ASSERT_TRUE(grid->UploadSelected());
    EXPECT_EQ(sgeCalls, (std::vector<Int64>{good, bad}));
    EXPECT_EQ(grid->Columns()->GetRows(0)->Color(), stcGridsEInvoice::CreatedColor);
    EXPECT_EQ(grid->Columns()->GetRows(1)->Color(), stcGridsEInvoice::FailedColor);
    ASSERT_TRUE(grid->UploadSelected());
    EXPECT_EQ(sgeCalls.size(), 2u) << "a second batch on the same load retries neither";

    // The lock went back: another session takes it now.
    std::unique_ptr<TkvcSQLTransaction> other = Admin->CreateTransaction();
    // This succeeds only if the batch released every hold it took, since PostgreSQL keeps the lock
    // until the last one is gone.
    EXPECT_TRUE(prmPostgre::pgTryAdvisoryLock(*other, -99));
    (void)prmPostgre::pgAdvisoryUnlock(*other, -99);

    grid->Load({});
    grid->CheckedCol->GetForceCells(1)->SetAsBoolean(true);
    ASSERT_TRUE(grid->UploadSelected());
    EXPECT_EQ(sgeCalls.size(), 3u) << "a new load offers the rows again";
}

// A bill written without a number shows the one its kind's counter gave it,
// and its date whole, in a column wide enough beside the accounts.
TEST_F(TstcEInvoiceGridsTest, TheBillsShowTheNumbersTheirKindGaveThemAndTheirDates) {
    const Int64 first = Sale(stctest::kindSale);
    const Int64 second = Sale(stctest::kindSale);
    const std::unique_ptr<TstcEInvoicesGrid> grid = rtl::New<TstcEInvoicesGrid>();
    grid->Load({});
    ASSERT_EQ(grid->RowCount(), 2);
    ASSERT_EQ(grid->Columns()->GetRowsTag(0), first);
    ASSERT_EQ(grid->Columns()->GetRowsTag(1), second);
    // The expected number comes from the bill's journal entry, found through BilJournal, and not
    // from the grid.
    const std::string number = Sql("select \"JurMunNumber\" from \"Journals\" j join \"Bills\" b on "
                                   "b.\"BilJournal\" = j.\"JurID\" where b.\"BilID\" = " +
                                   std::to_string(first));
    ASSERT_NE(number, "<null>") << "the kind's counter numbered the bill";
    EXPECT_EQ(grid->MunNumberCol->GetCellDisplayText(0), number);
    // The two sales are saved one after the other, so the counter moves by one: if the first shows
    // 7, the second shows 8.
    EXPECT_EQ(grid->MunNumberCol->GetCellDisplayText(1), std::to_string(std::stoll(number) + 1));
    // Only the year is looked for, which leaves the order and the separators of the date format
    // open.
    EXPECT_NE(grid->DateCol->GetCellDisplayText(0).find("2024"), std::string::npos)
        << grid->DateCol->GetCellDisplayText(0);
    EXPECT_GT(grid->DateCol->Width(), grid->MunNumberCol->Width());
}

TEST_F(TstcEInvoiceGridsTest, TheLockIsReleasedWhenTheBatchRaises) {
    sgeRaising.insert(Sale(stctest::kindSale));
    const std::unique_ptr<TstcEInvoicesGrid> grid = rtl::New<TstcEInvoicesGrid>();
    grid->Load({});
    ASSERT_EQ(grid->RowCount(), 1);
    grid->CheckedCol->GetForceCells(0)->SetAsBoolean(true);
    // The exception has to reach the caller; a batch that swallowed it and coloured the row as
    // failed would not pass.
    EXPECT_ANY_THROW((void)grid->UploadSelected());
    std::unique_ptr<TkvcSQLTransaction> other = Admin->CreateTransaction();
    EXPECT_TRUE(prmPostgre::pgTryAdvisoryLock(*other, -99)) << "the lock went back";
    (void)prmPostgre::pgAdvisoryUnlock(*other, -99);
}

} // namespace
