// The bill review and track-and-trace review reports on the bill writer's firm
// of the test PostgreSQL, run headless: payments summed per kind at their
// rates, a payment kind no cell shows left out of the statement, attachment
// counts, and the "BILL" bond of the track-and-trace syncer shown per bill.
#include "modules/stock/reports/stcReportsReviews.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/objects/prmClassesParams.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// These ids also appear as plain 41 and 42 in the SQL of the tests and in the Mun41 and Mun42
// names looked for in the statement, so they must change together.
constexpr Integer kindReceipt = 41;
constexpr Integer kindPayment = 42;

// Adds two payment kinds to the firm and reconnects, so the tests run on a session opened after
// the kinds were stored.
class TstcReviewsTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddPaymentKind<TDebitPaymentMuniment>(kindReceipt, "سند قبض", "DebitPayments");
        AddPaymentKind<TCreditPaymentMuniment>(kindPayment, "سند صرف", "CreditPayments");
        RegisterAgents<TAccAgent>("TAccAgent");
        // Classes was built on a transaction of the old session, so it is released before the
        // sessions are cleared and built again once the new one is connected.
        Classes.reset();
        prmEngines::Core()->Sessions()->Clear();
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The plain pointer is taken before the move: the session list becomes the owner and the
        // local pointer is left empty.
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        // The agent is looked up again because the earlier one belonged to a session that has been
        // cleared.
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
        Classes = std::make_unique<TMatClassesItems>(&Transaction());
        // Bill 900 comes with the firm; it is removed so that the reports list only the bills a
        // test saves itself.
        Run("delete from \"BilItems\" where \"BtmMaster\" = 900");
        Run("delete from \"Bills\" where \"BilID\" = 900");
    }
    template <typename TKind> void AddPaymentKind(Integer vID, const std::string& vName, const std::string& vGuid) {
        // A default-built kind is serialised only to fill MunOptions with the text its own class
        // writes.
        std::unique_ptr<TKind> kind = rtl::New<TKind>();
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (" +
            std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
            prmSQL::SQLStr(kind->VQLString()).str() + ")");
    }
    // A sale of 10 units of material 3 at 100 with a tax of 15 per line.
    Int64 Sale() {
        std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
        (void)Line(*writer, 3, 4, "10", 100, "150", -1);
        return Save(*writer, false);
    }
    // Payments and attachments refer to a bill through its journal number, not its id. It is
    // returned as text, ready to be put into a statement.
    std::string Journal(Int64 vBill) {
        return Sql("select \"BilJournal\" from \"Bills\" where \"BilID\" = " + std::to_string(vBill));
    }
    // The report stays with the caller, so its SQL can be examined after the run. The layouts
    // passed decide which cells are shown, and with them which payment kinds are joined.
    kvtest::TReportDump RunReport(TrepBills& vReport, const std::vector<std::string>& vLayouts) {
        kvtest::TReportRunner runner(vReport);
        runner.Show("Detail", vLayouts);
        return runner.Run();
    }
};

TEST_F(TstcReviewsTest, PaymentsAttachmentsAndTheTrackAndTraceBond) {
    const Int64 reported = Sale();
    const Int64 plain = Sale();
    const std::string journal = Journal(reported);
    // Two receipts at their rates, and a payment of a kind no cell shows.
    Run("insert into \"Payments\" (\"PayJournal\", \"PayMuniment\", \"PayValue\", \"PayEqu\", \"PayRefID\") values (" +
        journal + ", 41, 100, 1, 1), (" + journal + ", 41, 20, 3.75, 1), (" + journal + ", 42, 999, 1, 1), (" +
        journal + ", 41, 5000, 1, 0)");
    for (int i = 0; i < 3; ++i)
        Run("insert into \"Attachments\" (\"AttGuid\", \"AttRefID\", \"AttName\") values ('Journals', " + journal +
            ", 'مرفق " + std::to_string(i) + "')");
    // The bond is keyed by the bill's id, unlike the payments and attachments. The second bill
    // gets only an ERROR.BILL bond, whose values must not reach the report.
    Run("insert into \"Bonds\" (\"BndGuid\", \"BndName\", \"BndID\", \"BndData\") values ('SFDA', 'BILL', " +
        std::to_string(reported) +
        R"(, '{"NotificationID": "9007199254740993", "ItemsError": true, "Items": [{"GTIN": "06281100000010", "RC": "10204"}, {"GTIN": "06281100000027", "RC": "10205"}]}'), ('SFDA', 'ERROR.BILL', )" +
        std::to_string(plain) + R"(, '{"NotificationID": "x", "ItemsError": true}'))");

    std::unique_ptr<TrepSFDABilReviews> report = rtl::New<TrepSFDABilReviews>(prmClasses::MakeParams());
    const kvtest::TReportDump dump = RunReport(*report, {"BilID", "AttCount", "BtmTax", "BilCurPreTax", "سند قبض",
                                                         "NotificationID", "ItemsError", "ItemsMessage"});
    const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
    ASSERT_EQ(rows.size(), 2u);
    // The two rows are told apart by bill id, so the test does not rely on the order of the
    // report.
    const kvtest::TReportDumpRow* first = rows[0]->Cell("BilID") == std::to_string(reported) ? rows[0] : rows[1];
    const kvtest::TReportDumpRow* second = first == rows[0] ? rows[1] : rows[0];
    // 100 × 1 + 20 × 3.75 = 175. The 5000 with a PayRefID of 0 is not counted, nor is the 999 of
    // the other kind.
    EXPECT_EQ(first->Cell("سند قبض"), "175");
    EXPECT_EQ(first->Cell("AttCount"), "3");
    EXPECT_EQ(second->Cell("AttCount"), "0");
    // A sale's lines keep their tax on the credit side.
    EXPECT_EQ(first->Cell("BtmTax"), "-150");
    // This number is 2^53 + 1, which a double cannot hold, so the cell matches only if the value
    // was never passed through one.
    EXPECT_EQ(first->Cell("NotificationID"), "9007199254740993");
    // A true flag is shown as -1 and a false or absent one as 0.
    EXPECT_EQ(first->Cell("ItemsError"), "-1");
    // Each item is printed as compact JSON in its stored order, with a carriage return between
    // items and none after the last.
    EXPECT_EQ(first->Cell("ItemsMessage"), "{\"GTIN\":\"06281100000010\",\"RC\":\"10204\"}\r"
                                           "{\"GTIN\":\"06281100000027\",\"RC\":\"10205\"}");
    // Only failed attempts: nothing shown.
    EXPECT_EQ(second->Cell("NotificationID"), "");
    EXPECT_EQ(second->Cell("ItemsError"), "0");
    EXPECT_EQ(second->Cell("ItemsMessage"), "");
    // The payment kind no cell shows has no join.
    const std::string sql = report->MakeSQL();
    EXPECT_NE(sql.find("Mun41"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("Mun42"), std::string::npos) << sql;
    // Both kinds are still known to the report; only the join depends on the cells shown.
    EXPECT_EQ(report->Payments(), (std::vector<Integer>{kindReceipt, kindPayment}));
}

// Each listed bill shows its own journal's attachments: not another
// journal's, nor another table's rows under the journal's number; the
// statement counts the listed journals' alone.
TEST_F(TstcReviewsTest, EachBillCountsItsOwnJournalsAttachments) {
    const Int64 three = Sale();
    const Int64 none = Sale();
    const Int64 one = Sale();
    // Adds vCount attachment rows under one table name and reference; vRef is inserted as a bare
    // number.
    const auto attach = [this](const std::string& vGuid, const std::string& vRef, int vCount) {
        for (int i = 0; i < vCount; ++i)
            Run("insert into \"Attachments\" (\"AttGuid\", \"AttRefID\", \"AttName\") values ('" + vGuid + "', " +
                vRef + ", 'مرفق " + std::to_string(i) + ".pdf')");
    };
    attach("Journals", Journal(three), 3);
    attach("Journals", Journal(one), 1);
    // The same number as a listed journal but under another table name: matching on the reference
    // alone would give this bill 2 instead of 0.
    attach("Elements", Journal(none), 2);
    // Four rows under a journal number that none of the three bills has; they must not appear in
    // any count.
    attach("Journals", "9007199254740993", 4);
    std::unique_ptr<TrepBilReviews> report = rtl::New<TrepBilReviews>(prmClasses::MakeParams());
    const kvtest::TReportDump dump = RunReport(*report, {"BilID", "AttCount"});
    std::map<std::string, std::string> shown;
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
        shown[row->Cell("BilID")] = row->Cell("AttCount");
    // Keyed by bill id, so row order does not matter. The bill without attachments must still be
    // listed, with 0 and not an empty cell.
    EXPECT_EQ(shown, (std::map<std::string, std::string>{
                         {std::to_string(three), "3"}, {std::to_string(none), "0"}, {std::to_string(one), "1"}}));
    const std::string sql = report->MakeSQL();
    // A count without grouping returns exactly one row even when nothing matches, so the lateral
    // join neither drops nor repeats a bill and yields 0 by itself.
    EXPECT_NE(sql.find("left join lateral (select count(*) as \"AttCount\" from \"Attachments\" where \"AttGuid\" = "
                       "'Journals' and \"AttRefID\" = \"BilJournal\") \"JurAtt\" on true"),
              std::string::npos)
        << sql;
    // A subquery grouped by reference would count the attachments of every journal in the table,
    // not just the listed ones.
    EXPECT_EQ(sql.find("group by \"AttRefID\""), std::string::npos) << sql;
}

} // namespace
