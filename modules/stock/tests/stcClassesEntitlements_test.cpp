// Entitlements on a firm database of the test PostgreSQL: the expansion of a
// way into dated dues, the plan rows and notes a plan writes, the lock and
// the one live plan of a document, dropping and looking up, and the
// documents the dues become (a payment, a one-line bill with its tax stored
// at the rate it was reckoned at), once each, never under a held lock.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcLogLines.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using stctest::WriterMoney;

namespace {

// Round and factors are left empty by default, which the cases below read as money of four
// decimals split equally.
TEnttWaysRec EnttWay(Integer vCount, const char* vInterval, const char* vRound = "", const char* vFactors = "") {
    TEnttWaysRec way;
    way.ID = 1;
    way.Count = vCount;
    way.Interval = vInterval;
    way.Round = vRound;
    way.Factors = vFactors;
    return way;
}

// "value@yyyy-mm-dd" per due, blank-separated.
std::string EnttText(const TEnttDataArr& vArr) {
    std::string text;
    for (const TEnttData& due : vArr)
        text +=
            (text.empty() ? "" : " ") + rtl::CurrToStr(due.Value) + "@" + rtl::FormatDateTime("yyyy-mm-dd", due.Date);
    return text;
}

} // namespace

TEST(stcClassesEntitlements, AWayExpandsIntoDatedDues) {
    struct TEnttCase {
        const char* Name;
        TEnttWaysRec Way;
        const char* Value;
        const char* FirstPay;
        std::string Expected;
    };
    // The 31st shows how months are stepped: the second due falls on the last day of February, yet
    // the third is back on 31 March. Dues are therefore counted from the start date, since
    // stepping on from 28 February would give 28 March.
    const TDateTime start = rtl::EncodeDate(2025, 1, 31);
    // 100 in three gives shares of 33.3333, and the first due takes 100 - 2 * 33.3333 = 33.3334.
    // With a step of 5 the later dues drop to 30 and the first takes 100 - 60 = 40. With shares, a
    // down payment of 100 leaves 900, so the first due is 100 + 450. Shares that do not add up to
    // 100, or whose number differs from the count, give one due of the whole value. 0.0003 in two
    // rounds 0.00015 to 0.0002, which leaves the first 0.0001.
    const TEnttCase cases[] = {
        {"three equal dues, the first takes the remainder", EnttWay(3, "1 mon"), "100", "0",
         "33.3334@2025-01-31 33.3333@2025-02-28 33.3333@2025-03-31"},
        {"a step of 5", EnttWay(3, "1 mon", "5"), "100", "0", "40@2025-01-31 30@2025-02-28 30@2025-03-31"},
        {"250 down of 1,000 in four", EnttWay(4, "15 days"), "1000", "250",
         "250@2025-01-31 250@2025-02-15 250@2025-03-02 250@2025-03-17"},
        {"shares of the rest", EnttWay(3, "1 mon", "", "[50, 30, 20]"), "1000", "100",
         "550@2025-01-31 270@2025-02-28 180@2025-03-31"},
        {"shares adding up to 99", EnttWay(3, "1 mon", "", "{50,30,19}"), "1000", "0", "1000@2025-01-31"},
        {"two shares for three dues", EnttWay(3, "1 mon", "", "50,50"), "1000", "0", "1000@2025-01-31"},
        {"years alone give no dues", EnttWay(3, "1 year"), "1000", "0", ""},
        {"twelve months are a year", EnttWay(2, "12 mons"), "1000", "0", "500@2025-01-31 500@2026-01-31"},
        {"months and days", EnttWay(2, "1 mon 2 days"), "10", "0", "5@2025-01-31 5@2025-03-02"},
        {"a down payment of the whole value", EnttWay(3, "1 mon"), "1000", "1000", ""},
        {"a count of 0", EnttWay(0, "1 mon"), "1000", "0", ""},
        {"one due", EnttWay(1, "1 mon"), "99.99", "0", "99.99@2025-01-31"},
        {"an unreadable step is none", EnttWay(2, "1 mon", "x"), "0.0003", "0", "0.0001@2025-01-31 0.0002@2025-02-28"},
        {"the largest money splits exactly", EnttWay(2, "1 mon"), "922337203685477.5807", "0",
         "461168601842738.7903@2025-01-31 461168601842738.7904@2025-02-28"},
    };
    for (const TEnttCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(EnttText(stcClasses::EnttDecode(c.Way, start, WriterMoney(c.Value), WriterMoney(c.FirstPay))),
                  c.Expected);
    }
    EXPECT_EQ(stcClasses::EnttFactors("[]").size(), 0u);
    // An unreadable share stays in the list as zero instead of being dropped, so the positions and
    // the number of shares are kept.
    EXPECT_EQ(stcClasses::EnttFactors("{10,x,90}"), (std::vector<Currency>{Currency(10), Currency(), Currency(90)}));
    // ##1 becomes the due's number 2, ##2 the count 3, ##3 the document 5000000000, ##4 the kind's
    // name and ##0 a carriage return, even directly after ##2.
    EXPECT_EQ(stcClasses::EnttNote("قسط ##1 من ##2##0فاتورة ##4 رقم ##3", 2, 3, 5000000000LL, "مبيعات"),
              "قسط 2 من 3\rفاتورة مبيعات رقم 5000000000");
}

namespace {

// These numbers are repeated as literals in the inserts of SetUp and in expected texts, so they
// must change together.
enum : Integer { kindReceipt = 41, kindTaxSale = 42, kindNoWay = 43 };

class TstcEntitlementsTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        // Registered ahead of the base SetUp, so whatever that opens already finds the accounting
        // agent.
        RegisterAgents<TAccAgent>("TAccAgent");
        TstcWriterFirmTest::SetUp();
        // A fatal failure or a skip in the base SetUp ends only that function, so it has to be
        // asked for here before the database is used. TearDown runs in this case too.
        if (IsSkipped() || HasFatalFailure()) return;
        Log = std::make_shared<stctest::TstcLogLines>();
        prmClasses::Log()->SetLogger(Log);
        // A receipt kind moving to 560, a sale kind with a tax account, and
        // the class rate 15 % on an output tax whose own rate is 5 %.
        std::unique_ptr<TDebitPaymentMuniment> receipt = rtl::New<TDebitPaymentMuniment>();
        receipt->SetAccMove(stctest::accCurrent1);
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (41, 'سند قبض', 'DebitPayments', false, 0, '', " +
            prmSQL::SQLStr(receipt->VQLString()).str() + ")");
        AddKind<TSaleBillMuniment>(kindTaxSale, "مبيعات بالتقسيط", "SaleBill", [](TSaleBillMuniment& vKind) {
            vKind.SetAccTax(stctest::accOutputTax);
            vKind.SetWarehouse(101);
        });
        // Two different rates on one tax let a test tell which of them was used: 100 taxed at 15 %
        // gives 15, at 5 % it would give 5.
        Run("update \"MatTaxes\" set \"MtxRate\" = 5 where \"MtxID\" = 8");
        Run("update \"MtcsTaxes\" set \"MstxRate\" = 15 where \"MstxMaster\" = 4 and \"MstxTax\" = 8");
        // Ways 3 and 4 are the ones that cannot make a document: 3 has a bill kind but element 0,
        // and 4 names kind 43, for which no row is written here.
        Run("insert into \"EnttWays\" (\"EntwID\", \"EntwName\", \"EntwElement\", \"EntwMuniment\", \"EntwInterval\", "
            "\"EntwCount\") values (1, 'ثلاثة أشهر', 0, 41, '1 mon', 3), (2, 'أقساط سلعة', 3, 42, '1 mon', 2), "
            "(3, 'بلا عنصر', 0, 42, '1 mon', 2), (4, 'بلا نوع', 0, 43, '1 mon', 2)");
        // The kinds were written straight to the tables, so the session has to read them again.
        Session->ReloadMuniments();
    }
    void TearDown() override {
        prmClasses::Log()->SetLogger(nullptr);
        TstcWriterFirmTest::TearDown();
    }

    // A plan of 360 for account 501 on sale bill vRef, starting vStart.
    TEntitlementsRec Plan(Int64 vRef, TDateTime vStart, const char* vValue = "360") {
        TEntitlementsRec data;
        data.Account = stctest::accCustomer;
        data.RefID = vRef;
        data.RefMuniment = stctest::kindSale;
        data.Date = vStart;
        data.CurDebit = WriterMoney(vValue);
        data.Cur = 1;
        data.Equ = 1;
        data.Doc = "ع-7";
        data.Branch = 71;
        return data;
    }
    static TDateTime Far() { return rtl::EncodeDate(2099, 1, 1); }
    std::string Rows(Int64 vHead) {
        // concat_ws skips nulls, so coalesce is needed to keep the last separator of a row without
        // a note: 1|120|2099-01-01| and not 1|120|2099-01-01. The head is not in the result, as
        // its own parent is 0.
        return Sql("select string_agg(concat_ws('|', \"EnttCount\", trim_scale(\"EnttCurDebit\"), "
                   "to_char(\"EnttDate\", 'YYYY-MM-DD'), coalesce(\"EnttNote\", '')), ' ' order by \"EnttID\") from "
                   "\"Entitlements\" where \"EnttParent\" = " +
                   std::to_string(vHead));
    }
    // A transaction of another connection that holds an advisory lock.
    std::unique_ptr<TkvcSQLTransaction> Hold(const std::string& vLockSQL) {
        // Another connection is needed because PostgreSQL grants an advisory lock again to the
        // session that already holds it. The lock lasts as long as the transaction, so the caller
        // keeps the returned object and rolls it back to let go.
        std::unique_ptr<TkvcSQLTransaction> other = Admin->CreateTransaction();
        other->Start();
        std::unique_ptr<TkvcSQLCommand> command = other->CreateCommand(vLockSQL);
        (void)command->Execute(true);
        return other;
    }

    std::shared_ptr<stctest::TstcLogLines> Log;
};

} // namespace

TEST_F(TstcEntitlementsTest, APlanWritesItsHeadAndDuesWithTheirNotes) {
    // The schedule is handed in, so the way is not expanded. The due of zero in the middle still
    // takes up number 2 of 3.
    TEnttDataArr dues{TEnttData::Create(Currency(100), Far()), TEnttData::Create(Currency(), Far()),
                      TEnttData::Create(Currency(260), rtl::IncMonth(Far(), 2))};
    TEntitlementsRec data = Plan(5000000001LL, Far());
    data.Note = "قسط ##1 من ##2 للفاتورة ##3";
    const TEnttWaysRec way = TEnttWaysRec::Create(Transaction(), 1);
    ASSERT_EQ(way.Count, 3);
    const Int64 head = Agent->CreateEntitlement(way, data, dues);
    ASSERT_NE(head, 0);
    // A parent of 0 marks the head. The empty field near the end is its note: the template set in
    // data.Note is filled in for the dues but not stored on the head.
    EXPECT_EQ(
        Sql("select concat_ws('|', \"EnttParent\", \"EnttCount\", trim_scale(\"EnttCurDebit\"), \"EnttRefID\", "
            "\"EnttRefMuniment\", \"EnttWay\", \"EnttBranch\", \"EnttDealer\" is null, coalesce(\"EnttNote\", ''), "
            "\"EnttCreateDate\" > now() - interval '1 hour') from \"Entitlements\" where \"EnttID\" = " +
            std::to_string(head)),
        "0|3|360|5000000001|32|1|71|t||t")
        << "the head counts the zero due, a dealer of 0 is null, the creation time is the server's";
    EXPECT_EQ(Rows(head), "1|100|2099-01-01|قسط 1 من 3 للفاتورة 5000000001 1|260|2099-03-01|قسط 3 من 3 للفاتورة "
                          "5000000001")
        << "no row for the zero due, and the third keeps its number";
    EXPECT_EQ(Sql("select count(*) from \"EnttDues\""), "0") << "nothing is due yet";

    const TEntitlementsRec found = Agent->LookupEntitlement(5000000001LL, stctest::kindSale);
    EXPECT_EQ(found.ID, head);
    EXPECT_EQ(found.CurDebit, Currency(360));
    // Document and kind must both match; a lookup that finds nothing gives a record with ID 0.
    EXPECT_EQ(Agent->LookupEntitlement(0, stctest::kindSale).ID, 0);
    EXPECT_EQ(Agent->LookupEntitlement(5000000001LL, stctest::kindBuy).ID, 0);

    EXPECT_EQ(Agent->CreateEntitlement(way, data, {}), 0) << "an empty schedule";
    EXPECT_EQ(Agent->CreateEntitlement(99, data), 0) << "an unknown way";
}

TEST_F(TstcEntitlementsTest, ADocumentGetsOnePlanAndNoneWhileAnotherSessionWritesOne) {
    const TEnttWaysRec way = TEnttWaysRec::Create(Transaction(), 1);
    {
        // Another session writing a plan for bill 900 holds its lock.
        std::unique_ptr<TkvcSQLTransaction> other =
            Hold("select pg_advisory_xact_lock(hashtextextended('Entitlements:32:900', 0))");
        // The call returns 0 instead of waiting; if it waited, this test would hang, because the
        // lock is released further down on the same thread. The key names kind and document, 32
        // and 900, so the plan for 901 goes through.
        EXPECT_EQ(Agent->CreateEntitlement(way, Plan(900, Far())), 0);
        EXPECT_EQ(Log->CountOf("Lock Fail"), 1);
        EXPECT_NE(Agent->CreateEntitlement(way, Plan(901, Far())), 0) << "another bill is not locked";
        other->Rollback();
    }
    const Int64 head = Agent->CreateEntitlement(way, Plan(900, Far()));
    ASSERT_NE(head, 0);
    EXPECT_EQ(Rows(head), "1|120|2099-01-01| 1|120|2099-02-01| 1|120|2099-03-01|");
    EXPECT_EQ(Agent->CreateEntitlement(way, Plan(900, Far())), 0) << "a second plan of one bill";
    EXPECT_EQ(Log->CountOf("Entitlement Exists"), 1);
    EXPECT_EQ(Sql("select count(*) from \"Entitlements\" where \"EnttRefID\" = 900 and \"EnttParent\" = 0"), "1");

    // Dropping adds a row to EnttDrops under the head's ID and leaves the plan and its dues in
    // place.
    EXPECT_EQ(Agent->DropEntitlement(head, "أعاد العميل البضاعة"), head);
    EXPECT_EQ(Agent->DropEntitlement(0, "x"), 0);
    EXPECT_EQ(Sql("select \"EntpNote\" from \"EnttDrops\" where \"EntpID\" = " + std::to_string(head)),
              "أعاد العميل البضاعة");
    EXPECT_EQ(Sql("select count(*) from \"Entitlements\" where \"EnttParent\" = " + std::to_string(head)), "3")
        << "dropping keeps the rows";
    EXPECT_NE(Agent->CreateEntitlement(way, Plan(900, Far())), 0) << "a dropped plan makes room for a new one";
}

TEST_F(TstcEntitlementsTest, DuesBecomeOnePaymentOrOneBillEach) {
    // A plan of 360 from 2024-03-05 over three months: every due is due.
    const TEnttWaysRec receipts = TEnttWaysRec::Create(Transaction(), 1);
    // The dues fall on 5 March, April and May 2024, so creating the plan also makes their
    // documents; no separate call is needed.
    const Int64 head = Agent->CreateEntitlement(receipts, Plan(902, stctest::WriterDay(5)));
    ASSERT_NE(head, 0);
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', p.\"PayMuniment\", p.\"PayAccount\", p.\"PayAccMove\", "
                  "trim_scale(p.\"PayValue\")), ' ' order by p.\"PayID\") from \"Payments\" p join \"EnttDues\" d on "
                  "d.\"EntdDueID\" = p.\"PayID\""),
              "41|501|560|120 41|501|560|120 41|501|560|120")
        << "each due a receipt on the due's account, moved to the kind's account";
    EXPECT_EQ(Sql("select \"EndiCount\" || '|' || trim_scale(\"EndiValue\") from \"viewEntdInfo\" where \"EndiID\" = " +
                  std::to_string(head)),
              "3|360");
    const std::string first =
        Sql("select min(\"EnttID\") from \"Entitlements\" where \"EnttParent\" = " + std::to_string(head));
    // The first due is passed twice and already has its payment; a head is not a due. The count of
    // payments below stays at 3.
    EXPECT_TRUE(Agent->CreateEnttDues({std::stoll(first), std::stoll(first), head}).empty())
        << "a due that has its document, and a plan head, make nothing";
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "3");

    // A bill kind over material 3 (class 4, 15 % on an output tax of 5 %):
    // one line of 100 and its tax of 15 stored at 15 %.
    TEntitlementsRec goods = Plan(903, Far(), "115");
    // The due passed in is dated in the past, and that date decides, not the plan's start in 2099.
    // Its 115 includes the tax: 115 / 1.15 = 100 for the line, which leaves 15.
    const Int64 billed = Agent->CreateEntitlement(TEnttWaysRec::Create(Transaction(), 2), goods,
                                                  {TEnttData::Create(Currency(115), stctest::WriterDay(5))});
    ASSERT_NE(billed, 0);
    const std::string due =
        Sql("select \"EnttID\" from \"Entitlements\" where \"EnttParent\" = " + std::to_string(billed));
    const std::string bill = Sql("select \"EntdDueID\" from \"EnttDues\" where \"EntdID\" = " + due);
    ASSERT_FALSE(bill.empty());
    // The bill points back to the due's row, not to the plan's head. The quantity is -1 because a
    // sale takes goods out.
    EXPECT_EQ(Sql("select concat_ws('|', b.\"BilMuniment\", b.\"BilAccount\", b.\"BilRefID\", i.\"BtmElement\", "
                  "trim_scale(i.\"BtmQnt\"), trim_scale(i.\"BtmPrice\"::numeric), trim_scale(abs(i.\"BtmTax\"))) from "
                  "\"Bills\" b join \"BilItems\" i on i.\"BtmMaster\" = b.\"BilID\" where b.\"BilID\" = " +
                  bill),
              "42|501|" + due + "|3|-1|100|15");
    EXPECT_EQ(Sql("select trim_scale(\"BtxTaxRate\") || '|' || trim_scale(abs(\"BtxTaxValue\")) from \"BtmTaxes\" "
                  "where \"BtxMaster\" = " +
                  bill),
              "15|15")
        << "the tax keeps the rate it was reckoned at";
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouMuniment\" = 42 and \"VouRefID\" = " + bill), "1");

    // Ways that make no document: no element for a bill kind, an unknown kind.
    for (const Integer way : {3, 4}) {
        SCOPED_TRACE(way);
        const Int64 open =
            Agent->CreateEntitlement(TEnttWaysRec::Create(Transaction(), way), Plan(904 + way, stctest::WriterDay(5)));
        ASSERT_NE(open, 0);
        EXPECT_EQ(Sql("select count(*) from \"viewEntitlements\" where not \"EnttDueCreated\" and \"EnttParent\" = " +
                      std::to_string(open)),
                  "2")
            << "left open";
    }
}

TEST_F(TstcEntitlementsTest, NoDueDocumentWhileAnotherSessionMakesThem) {
    const Int64 head = Agent->CreateEntitlement(TEnttWaysRec::Create(Transaction(), 1), Plan(910, Far()));
    ASSERT_NE(head, 0);
    // The dues are created in the future and moved to the past by SQL, so they are open and due
    // without the agent having made anything.
    Run("update \"Entitlements\" set \"EnttDate\" = '2024-03-05' where \"EnttParent\" = " + std::to_string(head));
    const std::string ids =
        Sql("select string_agg(\"EnttID\"::text, ',') from \"Entitlements\" where \"EnttParent\" = " +
            std::to_string(head));
    std::vector<Int64> dues;
    // Splits text such as 12,13,14. The last piece has no comma, so min ends it at the text's
    // length, and at then passes that length and stops the loop.
    for (size_t at = 0; at <= ids.size();) {
        const size_t comma = std::min(ids.find(',', at), ids.size());
        dues.push_back(std::stoll(ids.substr(at, comma - at)));
        at = comma + 1;
    }
    ASSERT_EQ(dues.size(), 3u);
    {
        // This one key covers the making of due documents as a whole, unlike the key per document
        // that guards a plan.
        std::unique_ptr<TkvcSQLTransaction> other = Hold("select pg_advisory_xact_lock(-97, -1)");
        EXPECT_TRUE(Agent->CreateEnttDues(dues).empty());
        EXPECT_EQ(Log->CountOf("Lock Fail"), 1);
        other->Rollback();
    }
    EXPECT_EQ(Sql("select count(*) from \"EnttDues\""), "0");
    // The same list succeeds once the lock is free, so the refused call left nothing behind.
    const TEnttDueDocs made = Agent->CreateEnttDues(dues);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].ID, dues[0]);
    EXPECT_EQ(made[0].Muniment, kindReceipt);
    EXPECT_NE(made[0].DueID, 0);
    EXPECT_TRUE(Agent->CreateEnttDues({}).empty());
}
