// The orders' year roll-over on two firm databases of one test cluster
// (last year's as the source, the fixture's firm as the new year's): the
// four rounders run by the session's data round after the other modules',
// broker stock as opening bills per run of rows, the quotations still valid,
// the requests still open under the kind given for their side, the transfer
// dictates' remainders; and the bare line list's one bound statement.
#include "modules/orders/records/ordClassesRounders.h"

#include "modules/orders/tests/ordWriterFirm.h"

#include "modules/stock/agent/stcClassesKinds.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Ids of the kinds added to the new year's firm. Last year's sale requests are of kind 41, so an
// order found under 62 can have got its kind only from the round's parameter.
enum : Integer { kindTransDictate = 60, kindOpenBill = 65, kindNewSaleRequest = 62 };

// Keeps every message as an entry of its own in order of arrival, whether or not it came with a
// line end, so the test can check both the order of the rounders and a single warning.
class TorrLogSink : public ILogger {
public:
    void LogWrite(const std::string& S, Integer /*vColor*/) override { Lines.push_back(S); }
    void LogWriteLn(const std::string& S, Integer /*vColor*/) override { Lines.push_back(S); }
    std::vector<std::string> Lines;
};

// Runs pending work until ProcessPending reports that nothing is left. The test calls it before
// detaching its sink, so that messages still queued can reach it.
void OrrDrain() {
    while (rtl::ProcessPending()) {
    }
}

// Two databases are in play: BeforeLogIn fills the new year's firm, SetUp creates and fills last
// year's, the Old... helpers write only to the latter and NewOrders reads the former.
class TordRoundersTest : public ordtest::TordWriterFirmTest {
public:
    // The kinds are added ahead of the log-in; a later change to the Muniments table has to be
    // followed by ReloadMuniments, as the second test does.
    void BeforeLogIn() override {
        TordWriterFirmTest::BeforeLogIn();
        AddKind<TordTransDictatesMuniment>(kindTransDictate, "أمر مناقلة", "ordTransDictate", {});
        AddKind<TOpenBillMuniment>(kindOpenBill, "بضاعة أول المدة", "OpenBill", {});
        // The callback gives the kind its own account, which the test later finds on the carried
        // request.
        AddKind<TordSaleRequestsMuniment>(kindNewSaleRequest, "طلب مبيعات مدور", "ordSaleRequest",
                                          [](TordSaleRequestsMuniment& vKind) {
                                              vKind.SetAccount(stctest::accCustomer);
                                              vKind.SetAccMaterial(stctest::accSales);
                                          });
        // There is no where clause, so each material class of the new firm gets 511 as its opening
        // account, the stock account also used in last year's data.
        Run("update \"MatClasses\" set \"MtcsAccOpen\" = 511");
        // OldLine writes unit 1 on each line, so the new firm needs that unit as well.
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (1, 'حبة')");
    }
    void SetUp() override {
        TordWriterFirmTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so without
        // this check the code would go on with a half-built fixture.
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(Source.Create(ordtest::OrdersResourceFolder()));
        Old = Source.Connect();
        const auto old = [&](const std::string& vSQL) { vqetest::Exec(*Old, vSQL); };
        // Account 501 has to keep its code and name: the note expected on the carried sale request
        // is built from them. The account, material and unit ids are reused as literals below.
        old("insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\") values (501, '1201', 'شركة النور "
            "للتجارة'), (502, '2201', 'O''Hara Trading'), (511, '1301', 'المخزون'), (510, '4101', 'المبيعات')");
        old("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (71, 'الفرع الأول'), (72, 'الفرع الثاني')");
        // Only 103 is flagged as a broker's warehouse. Goods are counted as broker stock there,
        // while 101 is the warehouse they left and return to in the opening bills.
        old("insert into \"Warehouses\" (\"ElmID\", \"ElmName\", \"WhrIsBroker\") values (101, 'المستودع الرئيسي', "
            "false), (103, 'مستودع الوسيط', true)");
        old("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\", \"MtcsAccBuy\", \"MtcsAccSale\", \"MtcsAccOpen\") "
            "values (4, 'مواد غذائية', 511, 510, 511)");
        old("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") values (3, 'سكر', 4), (4, 'ثلاجة', "
            "4), (6, 'أرز', 4)");
        old("insert into \"Units\" (\"SelmID\", \"SelmName\") values (1, 'حبة')");
        // Each material has one unit with exchange 1, so quantities need no conversion and the
        // expected numbers can be worked out by hand.
        old("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (3, 0, 1, "
            "1), (4, 0, 1, 1), (6, 0, 1, 1)");
        // The tests refer to these kinds by number: 41 sale request, 44 quotation, 47 delivery, 49
        // and 50 transfer out (50 through the broker), 52 receipt, 54 purchase request, 56
        // cancelled transfer, 60 transfer dictate.
        old("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunNumber\") values (41, 'طلب مبيعات', "
            "'ordSaleRequest', 0), (44, 'عرض سعر', 'ordSaleQuotation', 0), (47, 'تسليم', 'ordSaleDeliver', 0), (50, "
            "'ارسال عبر وسيط', 'ordTransDeliver', 0), (52, 'استلام', 'ordTransReceipt', 0), (49, 'ارسال', "
            "'ordTransDeliver', 0), (54, 'طلب شراء', 'ordBuyRequest', 0), (56, 'الغاء ارسال', "
            "'ordTransDeliverRepeal', 0), (60, 'أمر مناقلة', 'ordTransDictate', 0)");
    }
    // The logger is detached here too, because a failed assertion can leave the test before its
    // own reset. The connection is closed before Source, a member, is destroyed.
    void TearDown() override {
        prmClasses::Log()->SetLogger(nullptr);
        Old.reset();
        TordWriterFirmTest::TearDown();
    }

protected:
    void OldRun(const std::string& vSQL) { vqetest::Exec(*Old, vSQL); }
    // An order of last year: id, kind, account, date, branch, warehouse, note, end date, source.
    void OldOrder(Int64 vID, Integer vKind, Integer vAccount, const std::string& vDate, Integer vBranch,
                  const std::string& vNote, const std::string& vEndDate = "null", Int64 vRefID = 0) {
        // vDate and vNote are quoted here, so a note with an apostrophe would break the statement;
        // vEndDate goes in as it is, so the caller passes null or a quoted date. A vRefID of 0 is
        // stored as null, and the warehouse is fixed at 101.
        OldRun("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdAccount\", \"OrdDate\", \"OrdCur\", \"OrdEqu\", "
            "\"OrdBranch\", \"OrdWarehouse\", \"OrdNote\", \"OrdEndDate\", \"OrdRefID\") values (" +
            std::to_string(vID) + ", " + std::to_string(vKind) + ", " + std::to_string(vAccount) + ", '" + vDate +
            "', 1, 1, " + std::to_string(vBranch) + ", 101, '" + vNote + "', " + vEndDate + ", " +
            (vRefID != 0 ? std::to_string(vRefID) : std::string("null")) + ")");
    }
    // A line: order, number, kind, material, signed quantity, price, source order.
    void OldLine(Int64 vOrder, Integer vNumber, Integer vKind, Integer vElement, double vQnt, double vPrice,
                 Int64 vRefID = 0) {
        // Invariant settings keep the decimal point whatever the locale; a price of 12.5 written
        // as "12,5" would become two values in the SQL.
        const std::string qnt = rtl::Format("%g", {vQnt}, rtl::InvariantFormatSettings());
        // The absolute quantity feeds exactly one of the two columns below: -4 is stored as debit
        // 0 and credit 4, 4 as debit 4 and credit 0.
        const std::string base = rtl::Format("%g", {vQnt < 0 ? -vQnt : vQnt}, rtl::InvariantFormatSettings());
        OldRun("insert into \"OrdItems\" (\"OtmMaster\", \"OtmNumber\", \"OtmMuniment\", \"OtmElement\", \"OtmUnity\", "
            "\"OtmQnt\", \"OtmUntSize\", \"OtmDebit\", \"OtmCredit\", \"OtmPrice\", \"OtmNote\", \"OtmRefID\") values (" +
            std::to_string(vOrder) + ", " + std::to_string(vNumber) + ", " + std::to_string(vKind) + ", " +
            std::to_string(vElement) + ", 1, " + qnt + ", 1, " + (vQnt < 0 ? "0" : base) + ", " +
            (vQnt < 0 ? base : "0") + ", " + rtl::Format("%g", {vPrice}, rtl::InvariantFormatSettings()) +
            ", 'سطر', " + (vRefID != 0 ? std::to_string(vRefID) : std::string("null")) + ")");
    }
    // The orders of kind vKind in the new year: "note:element=qnt,..." per order.
    std::string NewOrders(Integer vKind) {
        // trim_scale drops trailing zeros so quantities compare as plain text. An order without
        // lines would still show as its note and a colon, and orders come sorted by note, not by
        // id.
        return Read("select string_agg(concat(o.\"OrdNote\", ':', (select string_agg(concat(i.\"OtmElement\", '=', "
                    "trim_scale(i.\"OtmQnt\")), ',' order by i.\"OtmNumber\") from \"OrdItems\" i where i.\"OtmMaster\" "
                    "= o.\"OrdID\")), ' ' order by o.\"OrdNote\") from \"Orders\" o where o.\"OrdMuniment\" = " +
                    std::to_string(vKind));
    }
    // Declared before Old, so even without TearDown the connection would be destroyed first.
    vqetest::TFirmDatabase Source;
    std::unique_ptr<TprmPGConnection> Old;
};

} // namespace

TEST_F(TordRoundersTest, TheYearRollOverCarriesBrokerStockValidQuotationsOpenRequestsAndDictatesRemainders) {
    // Both dates are taken from the current day, so the two quotations stay right at the edge of
    // validity whenever the test runs.
    const std::string today = rtl::FormatDateTime("yyyy-mm-dd", rtl::Date());
    const std::string yesterday = rtl::FormatDateTime("yyyy-mm-dd", TDateTime(rtl::Date().Value - 1));
    // Broker stock: two transfers through the broker from warehouse 101, one
    // of branch 71 (sugar 8 in, 3 back out; rice 2), one of branch 72 (fridge 5).
    OldOrder(2001, 50, 501, "2023-05-01", 71, "ارسال");
    OldOrder(2002, 50, 501, "2023-05-02", 72, "ارسال");
    // These bills carry no branch; BilRefID ties the movements to orders 2001 and 2002, which hold
    // the branch and warehouse 101. Bill 13 has neither kind nor order and serves only to give
    // warehouse 101 its stock and cost.
    OldRun("insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilRefID\", \"BilDate\") values (10, 50, 2001, "
        "'2023-05-01'), (11, 50, 2002, '2023-05-02'), (12, 50, 2001, '2023-05-03'), (13, null, null, '2023-01-02')");
    // What warehouse 101 paid for them: 6 a sugar, 100 a fridge, 5 a rice.
    OldRun("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
        "\"BtmQnt\", \"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (13, 0, "
        "'2023-01-02', 101, 3, 20, 20, 0, 120, 0, 1), (13, 1, '2023-01-02', 101, 4, 10, 10, 0, 1000, 0, 1), (13, 2, "
        "'2023-01-02', 101, 6, 10, 10, 0, 50, 0, 1)");
    // Bill 12 is the return, with quantity and total negative. Sugar left with the broker is 8 - 3
    // = 5, beside 2 rice and 5 fridges, and the cost expected for sugar is 120 / 20 = 6.
    OldRun("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
        "\"BtmQnt\", \"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (10, 0, "
        "'2023-05-01', 103, 3, 8, 8, 0, 48, 0, 1), (10, 1, '2023-05-01', 103, 6, 2, 2, 0, 10, 0, 1), (11, 0, "
        "'2023-05-02', 103, 4, 5, 5, 0, 500, 0, 1), (12, 0, '2023-05-03', 103, 3, -3, 0, 3, -18, 0, 1)");
    // Quotations ending today, yesterday and never.
    OldOrder(3001, 44, 501, "2023-11-01", 71, "حتى اليوم", "'" + today + "'");
    // Sales lines are negative, as goods going out, and are expected to keep that sign in the new
    // year.
    OldLine(3001, 0, 44, 3, -4, 12.5);
    OldOrder(3002, 44, 501, "2023-11-02", 71, "انتهى", "'" + yesterday + "'");
    OldLine(3002, 0, 44, 3, -1, 12.5);
    // Without an end date OldOrder stores null, which has to count as still valid.
    OldOrder(3003, 44, 501, "2023-11-03", 71, "بلا نهاية");
    OldLine(3003, 0, 44, 6, -2, 5);
    // Requests: 4001 delivered whole; 4002 with one line open; 4004 a purchase
    // request, whose side has no kind given.
    OldOrder(4001, 41, 501, "2023-12-01", 71, "مسلم");
    OldLine(4001, 0, 41, 3, -3, 10);
    OldOrder(4002, 41, 501, "2023-12-02", 71, "مفتوح");
    OldLine(4002, 0, 41, 3, -10, 10);
    // This is the open line: nothing delivers the 5 rice, while the 10 sugar above are covered by
    // order 4003.
    OldLine(4002, 1, 41, 6, -5, 4);
    OldOrder(4003, 47, 501, "2023-12-03", 71, "تسليم", "null", 4002);
    // The link to the request is written on the line as well as on the order, here and in 4005,
    // which delivers all 3 of request 4001.
    OldLine(4003, 0, 47, 3, -10, 10, 4002);
    OldOrder(4005, 47, 501, "2023-12-03", 71, "تسليم", "null", 4001);
    OldLine(4005, 0, 47, 3, -3, 10, 4001);
    OldOrder(4004, 54, 502, "2023-12-04", 71, "شراء");
    // A purchase line is positive, as goods coming in.
    OldLine(4004, 0, 54, 4, 2, 100);
    // A transfer dictate of 10: 5 sent, 4 received, 1 sent back.
    OldOrder(5001, 60, 501, "2023-10-01", 71, "مناقلة");
    OldLine(5001, 0, 60, 3, 10, 0);
    // The references form a chain: the shipment 5002 points at the dictate 5001, while the receipt
    // 5003 and the cancellation 5004 point at the shipment. The dictate's remainder is therefore
    // two steps away from the dictate itself.
    OldOrder(5002, 49, 501, "2023-10-02", 71, "ارسال", "null", 5001);
    OldLine(5002, 0, 49, 3, -5, 0, 5001);
    OldOrder(5003, 52, 501, "2023-10-03", 71, "استلام", "null", 5002);
    OldLine(5003, 0, 52, 3, 4, 0, 5002);
    OldOrder(5004, 56, 501, "2023-10-04", 71, "الغاء", "null", 5002);
    OldLine(5004, 0, 56, 3, 1, 0, 5002);

    auto sink = std::make_shared<TorrLogSink>();
    // Attached before the round starts, since the rounders' lines and the skipped request are read
    // from it afterwards.
    prmClasses::Log()->SetLogger(sink);
    std::unique_ptr<TkvcSQLTransaction> source = Old->CreateTransaction();
    source->Start();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("AccProfitLoss")->SetAsInteger(stctest::accDiscount);
    // Only the sale side gets a kind. The missing purchase kind is what makes request 4004 stay
    // behind with a log line.
    params->GetParam("OrdSaleRequestMun")->SetAsInteger(kindNewSaleRequest);
    TkvcSQLTransaction& target = Transaction();
    target.Start();
    Session->DoDBDataRound(*source, target, *params);
    // The round leaves the commit to its caller. The source is rolled back, so last year's
    // database keeps nothing from this transaction.
    target.Commit();
    source->Rollback();
    OrrDrain();
    prmClasses::Log()->SetLogger(nullptr);

    std::vector<std::string> rounders;
    for (const std::string& line : sink->Lines)
        if (line.find(".........> Rounding") != std::string::npos) rounders.push_back(line);
    // Has to be an ASSERT: with fewer than four entries, end() - 4 below would point before the
    // start of the vector.
    ASSERT_GE(rounders.size(), 4U);
    // Only the last four are compared, in order, so other modules may add rounders ahead of them
    // without breaking the test.
    const std::vector<std::string> last(rounders.end() - 4, rounders.end());
    EXPECT_EQ(last, (std::vector<std::string>{"[TBrokerWarhousesRounder] .........> Rounding",
                                              "[TQuotationOrdersRounder] .........> Rounding",
                                              "[TRequestOrdersRounder] .........> Rounding",
                                              "[TTransDictateRounder] .........> Rounding"}))
        << "after the other modules' rounders";

    // One opening bill per run of rows of one branch and warehouse, in
    // material order: 71 (sugar 5), 72 (fridge 5), 71 again (rice 2).
    EXPECT_EQ(Psql("select string_agg(concat(b.\"BilBranch\", '/', b.\"BilWarehouse\", ':', i.\"BtmElement\", '=', "
                   "trim_scale(i.\"BtmQnt\"), 'x', trim_scale(i.\"BtmPrice\"::numeric), '@', b.\"BilAccount\", "
                   "b.\"BilNote\"), ' ' order by b.\"BilID\") from "
                   "\"Bills\" b join \"BilItems\" i on i.\"BtmMaster\" = b.\"BilID\" where b.\"BilMuniment\" = " +
                   std::to_string(kindOpenBill) + " and b.\"BilNote\" = '[Orders]'"),
              "71/101:3=5x6@530[Orders] 72/101:4=5x100@530[Orders] 71/101:6=2x5@530[Orders]")
        << "at warehouse 101's average cost";
    // The join to bills noted '[Orders]' leaves out opening bills from elsewhere; three bills
    // should have one voucher each.
    EXPECT_EQ(Psql("select count(*) from \"Vouchers\" v join \"Bills\" b on b.\"BilID\" = v.\"VouRefID\" where "
                   "v.\"VouMuniment\" = " +
                   std::to_string(kindOpenBill) + " and b.\"BilNote\" = '[Orders]'"),
              "3");

    // A carried quotation gets its old order id in brackets before the note. The one ending today
    // is still carried, so the end date is inclusive.
    EXPECT_EQ(NewOrders(ordtest::kindQuotation), "[3001] حتى اليوم:3=-4 [3003] بلا نهاية:6=-2")
        << "yesterday's quotation stays behind";
    // The sugar line, delivered in full, is dropped and so is the whole of request 4001. The note
    // is prefixed with the old account's code and name; the escaped bytes are the UTF-8 en dash
    // between them.
    EXPECT_EQ(NewOrders(kindNewSaleRequest), "[1201 \xE2\x80\x93 شركة النور للتجارة] مفتوح:6=-5")
        << "only the open line, at its whole quantity";
    EXPECT_EQ(Psql("select concat(\"OrdAccount\", '/', (select count(*) from \"Vouchers\" v where v.\"VouMuniment\" = "
                   "o.\"OrdMuniment\" and v.\"VouRefID\" = o.\"OrdID\")) from \"Orders\" o where \"OrdMuniment\" = " +
                   std::to_string(kindNewSaleRequest)),
              "501/1")
        << "the new kind's account and a voucher";
    EXPECT_EQ(NewOrders(ordtest::kindBuyRequest), "") << "no purchase request kind was given";
    bool skipped = false;
    // Leaving a request behind must not be silent: the log has to name it by its old id.
    for (const std::string& line : sink->Lines)
        skipped = skipped || line.find("request 4004 skipped") != std::string::npos;
    EXPECT_TRUE(skipped);
    // The sum is 10 - 4 - 1 = 5, written as one line under the old dictate's id.
    EXPECT_EQ(NewOrders(kindTransDictate), "[5001] مناقلة:3=5") << "10 less 4 received and 1 sent back";
}

TEST_F(TordRoundersTest, WithoutAnOpeningBillKindBrokerStockStaysBehind) {
    Run("delete from \"Muniments\" where \"MunID\" = " + std::to_string(kindOpenBill));
    // The row was deleted behind the session's back, so its list of kinds is read again before the
    // rounder runs.
    Session->ReloadMuniments();
    OldOrder(2001, 50, 501, "2023-05-01", 71, "ارسال");
    OldRun("insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilRefID\", \"BilDate\") values (10, 50, 2001, "
        "'2023-05-01')");
    // Eight sugar lie in broker warehouse 103, so there is stock to carry and the missing bill
    // cannot be put down to an empty source.
    OldRun("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
        "\"BtmQnt\", \"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (10, 0, "
        "'2023-05-01', 103, 3, 8, 8, 0, 48, 0, 1)");
    std::unique_ptr<TkvcSQLTransaction> source = Old->CreateTransaction();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // Called directly and not through the session's round, so no other rounder can add a bill and
    // upset the count.
    TBrokerWarhousesRounder::DoRoundData(*source, Transaction(), *params);
    EXPECT_EQ(Read("select count(*) from \"Bills\""), "1") << "the fixture's bill only";
}

TEST_F(TordRoundersTest, TheLineListWritesItsLinesInOneBoundStatementAndNothingWhenEmpty) {
    const TOtmxxBandList empty;
    // An empty list gives no statement at all, whatever the arguments, so callers have to expect
    // null.
    EXPECT_EQ(empty.CreateBandsScript(1, 2, 3), nullptr);
    TkvcSQLTransaction& transaction = Transaction();
    // The state is noted beforehand because the check is that writing an empty list leaves it
    // unchanged, not that it has a certain value.
    const bool active = transaction.Active();
    empty.WriteOtmData(ordtest::cFarOrder, 0, ordtest::kindRequest, transaction);
    EXPECT_EQ(transaction.Active(), active) << "not touched";

    TOtmxxBandList list;
    const auto line = [&](Integer vElement, const char* vQnt, Int64 vRefID, const char* vFactor, bool vAuto,
                          const char* vNote) {
        TBtmBand band = TBtmBand::Create(vElement);
        // Numbers follow the order of adding, 0, 1 and 2, and become OtmNumber in the table.
        band.Number = list.Count();
        band.Qnt = stctest::WriterMoney(vQnt);
        band.UntSize = 1;
        band.Price = 2.5;
        band.RefID = vRefID;
        band.Factor = stctest::WriterMoney(vFactor);
        band.Auto = vAuto;
        // Material 61 alone is marked as a service; together with the automatic line it shows that
        // neither is left out of the factor sum.
        band.IsService = vElement == 61;
        band.Note = vNote;
        (void)list.Add(band);
    };
    // The note mixes an apostrophe, a backslash, double quotes and Arabic, the characters most
    // likely to be damaged if the text were pasted into SQL or badly escaped inside an array.
    line(3, "2", 0, "1.5", false, "O'Hara \\ \"ملاحظة\"");
    line(61, "1", ordtest::cFarOrder, "2", false, "");
    line(6, "1", 0, "0.25", true, "تلقائي");
    // The sum is 1.5 + 2 + 0.25 = 3.75.
    EXPECT_EQ(list.SumFactor(), stctest::WriterMoney("3.75")) << "automatic and service lines too";
    const std::unique_ptr<TStcBoundRows> script = list.CreateBandsScript(ordtest::cFarOrder, 0, ordtest::kindRequest);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->SQL().find("O'Hara"), std::string::npos) << "every value is bound";
    // unnest turns bound arrays into rows, which is how one statement can write any number of
    // lines.
    EXPECT_NE(script->SQL().find("unnest"), std::string::npos);

    transaction.Start();
    list.WriteOtmData(ordtest::cFarOrder, 0, ordtest::kindRequest, transaction);
    transaction.Commit();
    // concat_ws skips nulls, so without the coalesce a missing reference would shift the later
    // fields. Each row shows 3.75, the sum of the list and not the line's own factor, and a
    // reference of 0 on both line and list is stored as null.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"OtmNumber\", \"OtmElement\", coalesce(\"OtmRefID\"::text, "
                   "'null'), \"OtmMuniment\", trim_scale(\"OtmSumFactor\"), \"OtmIsAuto\", \"OtmNote\"), ';' order by "
                   "\"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = " +
                   std::to_string(ordtest::cFarOrder)),
              "0|3|null|41|3.75|f|O'Hara \\ \"ملاحظة\";1|61|" + std::to_string(ordtest::cFarOrder) +
                  "|41|3.75|f;2|6|null|41|3.75|t|تلقائي");

    // The list's reference for the lines without one.
    TOtmxxBandList again;
    TBtmBand band = TBtmBand::Create(4);
    band.Number = 5;
    band.Qnt = Currency(1);
    (void)again.Add(band);
    transaction.Start();
    // The second argument is the list's reference; in the first write it was 0 and the lines
    // without one stayed null.
    again.WriteOtmData(ordtest::cFarOrder, ordtest::cFarOrder, ordtest::kindRequest, transaction);
    transaction.Commit();
    EXPECT_EQ(Psql("select \"OtmRefID\" from \"OrdItems\" where \"OtmMaster\" = " + std::to_string(ordtest::cFarOrder) +
                   " and \"OtmNumber\" = 5"),
              std::to_string(ordtest::cFarOrder));
}
