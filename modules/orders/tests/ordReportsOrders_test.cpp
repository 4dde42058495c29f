// The order report base, the orders list and the order lines on the order
// writer's firm of the test PostgreSQL (ordReportsFirm.h): orders saved by
// the order writer, run headless through the report runner.
#include "modules/orders/reports/ordReports.h"
#include "modules/orders/tests/ordReportsFirm.h"
#include "modules/orders/tests/ordSessionTesting.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesConnection.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ordtest::TordReportsFirmTest;

// Joins the row IDs in the order the rows were printed, so one comparison checks both which orders
// are listed and their order: rows 5 and 7 give "5,7". A section without rows gives an empty text,
// which is how the tests expect "nothing listed".
std::string OrdrtIDs(const kvtest::TReportDump& vDump, const std::string& vSection = "Detail") {
    std::string text;
    for (const kvtest::TReportDumpRow* row : vDump.Of({vSection}))
        text += (text.empty() ? "" : ",") + std::to_string(row->ID);
    return text;
}

std::string OrdrtMoney(Currency vValue) {
    return rtl::FormatFloat("0.####", vValue.ToDouble());
}

// Adds nothing to the shared firm; TEST_F takes the suite's name from the fixture class, and this
// one sets these tests apart from the print tests.
class TordReportsTest : public TordReportsFirmTest {};

} // namespace

// ---- the payment state ---------------------------------------------------------------------------

TEST(ordReportsPay, TheOrdersMoneyFollowsItsRateAndItsJournalsSides) {
    // The amounts are kept as text: the inputs go through std::stod, the expected ones are
    // compared with what OrdrtMoney writes.
    struct TCase {
        const char* Name;
        // The order's rate. Money is divided by it to get the order's currency: 547.6875 / 3.75 =
        // 146.05. A rate of 0 is taken as 1, so it never divides by zero.
        double Equ;
        const char* Credit;
        // Taken off what was paid, not off what is left: with 40 paid and a discount of 50, Paid
        // stops at 0 instead of going to -10, while Remain is still 100 - 40 = 60.
        const char* Discount;
        // The two sides of the order's journal. What is left is their difference over the rate:
        // (547.6875 - 375) / 3.75 = 46.05. With both at 0 nothing is left, even though the order
        // has a total.
        const char* JurDebit;
        const char* JurCredit;
        // Debit less credit in the local currency, so an order with only a credit has a negative
        // total. CurTotal is the same amount over the rate, with the same sign.
        const char* Total;
        const char* CurTotal;
        const char* Paid;
        const char* Remain;
    } const cases[] = {
        {"dollars at 3.75, 375 of 547.6875 paid", 3.75, "547.6875", "0", "547.6875", "375", "-547.6875", "-146.05",
         "100", "46.05"},
        {"a rate of 0 counts as 1", 0, "100", "0", "100", "40", "-100", "-100", "40", "60"},
        {"a discount above what was paid leaves 0", 1, "100", "50", "100", "40", "-100", "-100", "0", "60"},
        {"no journal movement: nothing paid, nothing left", 1, "100", "0", "0", "0", "-100", "-100", "0", "0"},
        {"one side only: nothing paid", 1, "100", "0", "100", "0", "-100", "-100", "0", "100"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The order's debit is zero in each case, which is why the expected totals are negative: 0
        // - 547.6875 = -547.6875.
        const TordPayData pay = TordPayData::From(c.Equ, Currency(), Currency::FromDouble(std::stod(c.Credit)),
                                                  Currency::FromDouble(std::stod(c.Discount)),
                                                  Currency::FromDouble(std::stod(c.JurDebit)),
                                                  Currency::FromDouble(std::stod(c.JurCredit)));
        EXPECT_EQ(OrdrtMoney(pay.Total), c.Total);
        EXPECT_EQ(OrdrtMoney(pay.CurTotal), c.CurTotal);
        EXPECT_EQ(OrdrtMoney(pay.Paid), c.Paid);
        EXPECT_EQ(OrdrtMoney(pay.Remain), c.Remain);
    }
}

// ---- the base ------------------------------------------------------------------------------------

TEST_F(TordReportsTest, TheBaseReadsTheDeliveryDatesAndTheOrdersWarehouseTree) {
    // With an empty bag the dates read 0 and the descriptor filters stay empty. An empty filter
    // means "no criterion", which is not the same as the "{-1}" of a criterion that no order
    // meets.
    std::unique_ptr<TordDetailReport> bare = rtl::New<TordDetailReport>(Bag());
    EXPECT_EQ(bare->prmFromDeliverDate, 0);
    EXPECT_EQ(bare->prmToDeliverDate, 0);
    EXPECT_EQ(bare->prmDscOrdFilter, "");
    EXPECT_EQ(bare->prmDscOtmFilter, "");
    // Puts warehouse 102 under 101, while 103 below gets no parent. Both changes have to be in the
    // database before the reports are made, because the warehouse list is read from the report
    // right after its construction, without a run.
    Run("update \"Warehouses\" set \"ElmParent\" = 101 where \"ElmID\" = 102");
    Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (103, 'مستودع الميناء')");
    std::unique_ptr<TordDetailReport> report = rtl::New<TordDetailReport>(
        Bag({{"OrdWarehouse", "101"}, {"BtmWarehouse", "103"}, {"FromDeliverDate", "2024-03-05"}}));
    EXPECT_EQ(report->prmWarehousesArr, "{101,102}") << "the order's warehouse and the one under it, never BtmWarehouse";
    // The bag holds the date as text; the report turns it into a date value, so 2024-03-05 is
    // compared with the encoded day and not with the text.
    EXPECT_EQ(report->prmFromDeliverDate, rtl::EncodeDate(2024, 3, 5));
    // The same two parameters with their values swapped, on the orders list this time. 103 has no
    // warehouse under it, so the list holds just itself, and 101 with its child must not show up.
    std::unique_ptr<TrepOrders> orders =
        rtl::New<TrepOrders>(Bag({{"OrdWarehouse", "103"}, {"BtmWarehouse", "101"}}));
    EXPECT_EQ(orders->prmWarehousesArr, "{103}");
}

TEST_F(TordReportsTest, DescriptorCriteriaSelectTheOrdersOrNothing) {
    const Int64 first = Request({{3, "2", 10, "0"}});
    const Int64 second = Request({{4, "1", 50, "0"}});
    // The descriptor is tied to Bills, while its values below are stored under Orders. The
    // report's cell is asked for with "Bills" too, so the two names have to stay as they are for
    // the value to be found.
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
        "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values (41, 'رقم العقد', 'C', 2, 'Number', '', 1, '{Bills}')");
    // The values lie on both sides of the first case's bound of 100 and both below the second's
    // 1000. Compared as text, '20' would come after '100' and the second order would be listed as
    // well, so the first case also shows that the comparison goes by number.
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") values "
        "('Orders', " + std::to_string(first) + ", 0, 41, '500'), ('Orders', " + std::to_string(second) +
        ", 0, 41, '20')");
    struct TCase {
        const char* Name;
        const char* Above;
        // The order IDs the criteria come down to, written as an array. When no order meets them
        // it is "{-1}" and not an empty text, since an empty filter would let every order through.
        std::string Filter;
        std::string Listed;
    } const cases[] = {
        {"above 100: the first order", "100", "{" + std::to_string(first) + "}", std::to_string(first)},
        {"above 1000: nothing, and no row", "1000", "{-1}", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The criteria travel in the bag as one text (GetAsString) and the report reads them back
        // from there. 41 is the descriptor inserted above.
        TvqlDSCDataList criteria;
        (void)criteria.Add(41, c.Above, "", 1, 0);
        // The filter is looked at after the run, so the report has to be handed over by RunReport,
        // which otherwise destroys it on return.
        std::unique_ptr<TrepOrders> kept;
        const kvtest::TReportDump dump = RunReport<TrepOrders>(
            Bag({{"Descriptors", criteria.GetAsString()}}), {{"Detail", {"OrdID", vqeClasses::DscField(41, "Bills", false)}}},
            &kept);
        EXPECT_EQ(kept->prmDscOrdFilter, c.Filter);
        // The filter is written back to the report's parameters as well as to its field, and both
        // must agree.
        EXPECT_EQ(kept->Params()->ItemOfName("DscOrdFilter")->GetAsString(), c.Filter);
        EXPECT_EQ(kept->prmDscOtmFilter, "") << "no line criterion";
        EXPECT_EQ(OrdrtIDs(dump), c.Listed);
        // Goes round no times in the case without rows; there the comparison of the IDs above is
        // what shows that nothing was listed.
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            EXPECT_EQ(row->Cell(vqeClasses::DscField(41, "Bills", false)), "500");
    }
    // The order the firm itself starts with has no value for the descriptor. It is listed here and
    // by neither case above, so an order without a value does not meet a criterion.
    EXPECT_EQ(OrdrtIDs(RunReport<TrepOrders>(Bag(), {{"Detail", {"OrdID"}}})),
              std::to_string(ordtest::cFarOrder) + "," + std::to_string(first) + "," + std::to_string(second))
        << "without criteria nothing is left out";
}

// ---- the orders list -----------------------------------------------------------------------------

TEST_F(TordReportsTest, TheOrdersListShowsEachOrdersMoneyAndKeepsItByThePayFlags) {
    // A dollar order of 146.05 at 3.75 of which 375 (100 dollars) is paid.
    const Int64 dollars = Request({{3, "1", 146.05, "0"}}, ordtest::kindRequest, [](TOrdWriter& vWriter) {
        // Request calls this before it adds the lines, so the price of 146.05 is in currency 2,
        // and the stored credit becomes 146.05 x 3.75 = 547.6875.
        vWriter.SetCur(2);
        vWriter.SetEqu(3.75);
    });
    // A payment is set by hand on the order's journal: 375 of the 547.6875 has come in, which is
    // 375 / 3.75 = 100 in the order's currency.
    Run("update \"Journals\" set \"JurElmDebit\" = 547.6875, \"JurElmCredit\" = 375 where \"JurID\" = (select "
        "\"OrdJournal\" from \"Orders\" where \"OrdID\" = " + std::to_string(dollars) + ")");
    const Int64 unpaid = Request({{4, "2", 25, "0"}});
    // An order without a voucher has no journal movement.
    const Int64 bare = Request({{6, "1", 30, "0"}}, ordtest::kindNoVoucher);
    // The amounts expected below build on this credit, so a different one stops the test here. The
    // cast to four decimals fixes the text the database gives back.
    ASSERT_EQ(Sql("select \"OrdCredit\"::numeric(20,4) from \"Orders\" where \"OrdID\" = " + std::to_string(dollars)),
              "547.6875");
    // The order of the names is the order of the parts in the expected lines. OrdID comes first
    // because Lines writes no separator while its line is still empty, so an empty first cell
    // would shift the parts after it.
    const std::vector<std::string> cells = {"OrdID",   "OrdMuniment", "AccName",  "OrdCur",  "OrdTotal",
                                            "OrdCurTotal", "OrdPaid", "OrdRemain", "AplgCount"};
    const kvtest::TReportDump all = RunReport<TrepOrders>(Bag(), {{"Detail", cells}});
    const std::vector<std::string> lines = Lines(all, "Detail");
    // The firm's own order and the three saved above. It has to hold before the lines are read by
    // index.
    ASSERT_EQ(lines.size(), 4u) << all.Text();
    // The local currency's caption in whatever language the earlier tests left loaded.
    EXPECT_EQ(lines[0], std::to_string(ordtest::cFarOrder) + "|طلب مبيعات||" + prmLangs::_("accounts->msgLocalCurrency") +
                            "|0|0|0|0|1")
        << "an order without lines, account or currency";
    EXPECT_EQ(lines[1], std::to_string(dollars) + "|طلب مبيعات|شركة النور للتجارة|دولار|-547.6875|-146.05|100|46.05|1");
    EXPECT_EQ(lines[2], std::to_string(unpaid) + "|طلب مبيعات|شركة النور للتجارة|ريال|-50|-50|0|50|1");
    // The total is 1 x 30, yet nothing is left to pay, because both sides of the journal are 0:
    // the "no journal movement" case of the payment state.
    EXPECT_EQ(lines[3], std::to_string(bare) + "|طلب بلا قيد|شركة النور للتجارة|ريال|-30|-30|0|0|1");
    // The cell's Data carries the ID of the currency its amount is in, here the 2 given to SetCur.
    EXPECT_EQ(all.Of({"Detail"})[1]->FindCell("OrdPaid")->Data, 2) << "in the order's currency";

    struct TCase {
        const char* Name;
        // A flag that is not in the bag leaves its orders in, as the run with an empty bag above
        // lists all four. Each case therefore names just the groups it takes out.
        std::vector<std::pair<std::string, std::string>> Flags;
        std::string Listed;
    } const cases[] = {
        {"only the unpaid ones: the empty order drops",
         {{"ShowNoValue", "false"}, {"ShowPaid", "false"}, {"ShowPartlyPaid", "false"}},
         std::to_string(unpaid) + "," + std::to_string(bare)},
        {"with the empty ones", {{"ShowPaid", "false"}, {"ShowPartlyPaid", "false"}},
         std::to_string(ordtest::cFarOrder) + "," + std::to_string(unpaid) + "," + std::to_string(bare)},
        {"the partly paid only",
         {{"ShowNoValue", "false"}, {"ShowPaid", "false"}, {"ShowNotPaid", "false"}},
         std::to_string(dollars)},
        {"paid: an order without journal movement counts as paid",
         {{"ShowNoValue", "false"}, {"ShowPartlyPaid", "false"}, {"ShowNotPaid", "false"}},
         std::to_string(bare)},
    };
    // The order without a voucher has 0 paid and 0 left, so it is listed both among the unpaid and
    // among the paid, but not among the partly paid. ShowNoValue does not touch it, as its total
    // is 30; that flag drops the firm's own order, whose total is 0.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(OrdrtIDs(RunReport<TrepOrders>(Bag(c.Flags), {{"Detail", {"OrdID"}}})), c.Listed);
    }
    // Every order starts in state 0; one without a state row, or in state -1, drops.
    Run("delete from \"OrdStates\" where \"OdstOrder\" = " + std::to_string(bare));
    // These rows are added without deleting the ones the orders started with, so the dollar order
    // drops because of the added -1, and the unpaid order stays with state 2.
    Run("insert into \"OrdStates\" (\"OdstOrder\", \"OdstState\") values (" + std::to_string(unpaid) + ", '2'), (" +
        std::to_string(dollars) + ", '-1')");
    EXPECT_EQ(OrdrtIDs(RunReport<TrepOrders>(Bag({{"HideDisabled", "true"}}), {{"Detail", {"OrdID"}}})),
              std::to_string(ordtest::cFarOrder) + "," + std::to_string(unpaid));

    // A user limited to his own documents sees none of the administrator's.
    AddUser("limited", "[]");
    // The flag is written before the log-in, so the user's session starts with it in place.
    Run("update \"Users\" set \"UsrShowLimited\" = true where \"UsrLoginName\" = 'limited'");
    // From here on the session is the limited user's and no longer the administrator's, so this
    // check comes last.
    LogInAlone("limited");
    EXPECT_EQ(OrdrtIDs(RunReport<TrepOrders>(Bag(), {{"Detail", {"OrdID"}}})), "");
}

TEST_F(TordReportsTest, TheQRTextCarriesTheOrdersTaxAndCutsALongValueAtACharacter) {
    // The options are registered once for the whole process and keep their values from one test to
    // the next, so the test empties both again at its end.
    prmEngines::OptionManager()->GetOption("aoptCompanyName")->SetValue(std::string("مؤسسة النور التجارية"));
    prmEngines::OptionManager()->GetOption("aoptCompanyTaxNumber")->SetValue(std::string("300055566600003"));
    const Int64 order = Request({{3, "1", 1000, "150"}});
    // The QR text carries the time the order was made. It is pinned here, as the expected text
    // would otherwise change with each run.
    Run("update \"Orders\" set \"OrdCreateDate\" = '2026-01-15 10:30:00' where \"OrdID\" = " + std::to_string(order));
    const std::string expected = "ASbZhdik2LPYs9ipINin2YTZhtmI2LEg2KfZhNiq2KzYp9ix2YrYqQIPMzAwMDU1NTY2NjAwMDAzAxMyMDI2LTAx"
                                 "LTE1IDEwOjMwOjAwBAQxMTUwBQMxNTA=";
    // Picks this order's cell, since the orders list also holds the firm's own order. "<no row>"
    // tells an order that was not listed from one whose QR cell is empty. The text is returned as
    // a string of its own, because the rows point into the dump, which ends with the call.
    const auto qr = [&](auto vReport) {
        const kvtest::TReportDump dump = vReport;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            if (row->ID == order) return row->Cell("OrdQR");
        return std::string("<no row>");
    };
    const std::string bag = std::to_string(order);
    EXPECT_EQ(qr(RunReport<TrepOrders>(Bag(), {{"Detail", {"OrdID", "OrdQR"}}})), expected)
        << "the orders list takes the order's stored tax total";
    EXPECT_EQ(qr(RunReport<TrepOrdItems>(Bag({{"OrdID", bag}}), {{"Detail", {"OrdID", "OrdQR"}}})), expected)
        << "the lines take their taxes";
    const std::vector<std::pair<int, std::string>> fields = prmClasses::prmReadTLV(expected);
    // Has to hold before the fields are read by index.
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0].second, "مؤسسة النور التجارية");
    EXPECT_EQ(fields[2].second, "2026-01-15 10:30:00");
    // The fields are numbered from 1 and the vector from 0, so the tax, field 5, is at index 4.
    EXPECT_EQ(fields[4], (std::pair<int, std::string>{5, "150"}));

    // 200 Arabic letters are 400 bytes: the name keeps its first 127 letters (254 bytes).
    std::string name;
    for (int i = 0; i < 200; ++i)
        name += "ن";
    prmEngines::OptionManager()->GetOption("aoptCompanyName")->SetValue(name);
    const std::string cut = qr(RunReport<TrepOrders>(Bag(), {{"Detail", {"OrdID", "OrdQR"}}}));
    const std::vector<std::pair<int, std::string>> read = prmClasses::prmReadTLV(cut);
    // The name's length has to be written as cut. If it still told the full 400 bytes, the reader
    // would run over the fields that follow; that there are five, and that the last one is still
    // the tax, shows they are in place.
    ASSERT_EQ(read.size(), 5u) << cut;
    // Each letter takes two bytes, so a cut at 255 would fall inside the 128th letter and leave
    // half of it; the whole letters before it end at 254.
    EXPECT_EQ(read[0].second.size(), 254u);
    EXPECT_EQ(read[0].second, name.substr(0, 254));
    EXPECT_EQ(read[4].second, "150");
    // Back to the empty values the options were registered with, for the tests that run after this
    // one.
    prmEngines::OptionManager()->GetOption("aoptCompanyName")->SetValue(std::string());
    prmEngines::OptionManager()->GetOption("aoptCompanyTaxNumber")->SetValue(std::string());
}

// ---- the order lines -----------------------------------------------------------------------------

TEST_F(TordReportsTest, TheOrderLinesMaskPurchasePricesAndListEachSerial) {
    // The totals to expect: 2 x 10 with a tax of 3 is 23, and 1 x 50 without tax is 50.
    const Int64 sale = Request({{3, "2", 10, "3"}, {4, "1", 50, "0"}});
    // Direction 1 instead of Request's default of -1, so the quantity and the money of the
    // purchase stay positive: 5 x 8 + 6 = 46.
    const Int64 purchase = Request({{3, "5", 8, "6"}}, ordtest::kindBuyRequest, {}, 1);
    // Gives the line of material 4 two serials, though its quantity is 1. The lines of material 3
    // get none, and still print one row each with an empty serial.
    Run("insert into \"OtmSerials\" (\"OtsMaster\", \"OtsNumber\", \"OtsIndex\", \"OtsSerial\") select \"OtmMaster\", "
        "\"OtmNumber\", i, 'SN-' || i from \"OrdItems\", generate_series(1, 2) i where \"OtmMaster\" = " +
        std::to_string(sale) + " and \"OtmElement\" = 4");
    const std::vector<std::string> cells = {"MatName", "OtmQnt", "OtmPrice", "OtmTax", "OtmPreTotal", "OtmTotal",
                                            "OtsSerial", "OtmfID", "OtmfQnt"};
    const auto run = [&] {
        return Lines(RunReport<TrepOrdItems>(Bag(), {{"Detail", cells}}), "Detail");
    };
    // The administrator holds every right.
    const std::vector<std::string> admin = run();
    // Sugar once, the fridge once for each of its two serials, and the purchase. The quantity and
    // money repeat on both fridge rows.
    ASSERT_EQ(admin.size(), 4u);
    EXPECT_EQ(admin[0], "سكر|-2|10|-3|-23|-23|||") << "a sale's quantities and taxes go out; not made from an order";
    EXPECT_EQ(admin[1], "ثلاجة|-1|50|0|-50|-50|SN-1||");
    EXPECT_EQ(admin[2], "ثلاجة|-1|50|0|-50|-50|SN-2||") << "one row per serial";
    EXPECT_EQ(admin[3], "سكر|5|8|6|46|46|||");

    // The same rows are read again by a user who is not the administrator. The orders are already
    // saved, so just the rights differ between the two runs.
    AddUser("clerk", "[]");
    LogInAlone("clerk");
    const std::vector<std::string> clerk = run();
    ASSERT_EQ(clerk.size(), 4u);
    EXPECT_EQ(clerk[0], admin[0]) << "a sale keeps its prices";
    // The row and its quantity of 5 stay; only the price, the tax and both totals are masked.
    EXPECT_EQ(clerk[3], "سكر|5|0|0|0|0|||") << "a purchase request's money reads 0";
    (void)purchase;
}

TEST_F(TordReportsTest, TheOrderLinesHideServedLinesAndEndedOrdersAndShowTheLineTheyWereMadeFrom) {
    const Int64 request = Request({{3, "4", 10, "0"}, {6, "2", 5, "0"}});
    // The delivery is made from the request's own lines and takes their full quantities, so the
    // request has nothing left to serve.
    const Int64 deliver = ordClasses::ordAgent()->MakeDeliver(request, ordtest::kindDeliver);
    ASSERT_NE(deliver, 0);
    // Counted from the database's current day, so the request has ended whenever the test runs.
    Run("update \"Orders\" set \"OrdEndDate\" = current_date - 1 where \"OrdID\" = " + std::to_string(request));
    const std::vector<std::string> cells = {"OrdID", "MatName", "OtmQnt", "OtmRemain", "OtmfID", "OtmfMuniment",
                                            "OtmfQnt"};
    const auto run = [&](const std::vector<std::pair<std::string, std::string>>& vBag) {
        return Lines(RunReport<TrepOrdItems>(Bag(vBag), {{"Detail", cells}}), "Detail");
    };
    const std::string r = std::to_string(request);
    const std::string d = std::to_string(deliver);
    const std::vector<std::string> all = run({});
    ASSERT_EQ(all.size(), 4u);
    // The request's 4 are all delivered, so its remaining quantity is 0. The delivery's own line
    // below still has 4, as nothing was made from it yet.
    EXPECT_EQ(all[0], r + "|سكر|-4|0|||") << "a line of an order not made from another names none";
    EXPECT_EQ(all[2], d + "|سكر|-4|4|" + r + "|طلب مبيعات|-4") << "the request's same line";
    // Two of the four rows have 0 left, the sugar and the rice of the request, and these are the
    // ones that go.
    const std::vector<std::string> open = run({{"HideZeroRemain", "true"}});
    ASSERT_EQ(open.size(), 2u) << "the request's lines are served in full, the delivery's are not";
    EXPECT_EQ(open[0], d + "|سكر|-4|4|" + r + "|طلب مبيعات|-4");
    // This parameter goes by its name with the prm prefix, unlike HideZeroRemain above.
    const std::vector<std::string> current = run({{"prmHideEnded", "true"}});
    ASSERT_EQ(current.size(), 2u) << "the ended request drops, the delivery has no end date";
    EXPECT_EQ(current[0].substr(0, d.size()), d);
}

TEST_F(TordReportsTest, AMaterialCellShowsTheOrdersMaterialPanel) {
    (void)Request({{3, "2", 10, "0"}});
    // The cells are walked after the run, so the report is kept; they belong to it and go with it.
    std::unique_ptr<TrepOrdItems> report;
    (void)RunReport<TrepOrdItems>(Bag(), {{"Detail", {"MatName", "OtmQnt"}}}, &report);
    TkvrCell* cell = nullptr;
    // Stops at the first row that has a material cell. A cell can be without a layout, hence the
    // check before its name is read.
    for (TkvrRow* row = report->Items()->First(); row != nullptr && cell == nullptr; row = row->Next())
        for (TkvrCell* item = row->First(); item != nullptr; item = item->Next())
            if (item->Layout() != nullptr && item->Layout()->Name() == "MatName") cell = item;
    ASSERT_NE(cell, nullptr);
    auto listener = std::make_shared<ordtest::TOrdEventsListener>();
    // The listener has to be registered before the event is sent and stay until the pending calls
    // have run, since the panel's events may reach it only then. Afterwards it is removed, so that
    // events of later tests do not go to it.
    prmEngines::Eventer()->Add(listener);
    report->SendEvent(cell);
    while (rtl::ProcessPending()) {
    }
    prmEngines::Eventer()->Remove(listener.get());
    // The order counts: first the information panel, then the images. Both carry 3, the ID of the
    // line's material, and not the order's ID.
    EXPECT_EQ(listener->Events, (std::vector<std::string>{"evntShowInfo Name=Orders\r\nUID=3\r\n",
                                                          "evntShowImages Guid=Elements\r\nRefID=3\r\n"}));
}
