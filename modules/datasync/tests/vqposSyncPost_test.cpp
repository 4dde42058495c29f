// The posting pass of the own POS synchroniser over the bill writer's firm
// (modules/stock/tests/stcWriterFirm.h: an output tax of 15 % on class 4,
// materials 3 "سكر" and 6 "أرز" of that class, the sale kind 32 and the sale
// return kind 33) with the data-sync project: point 3 "فرع الملز" with the
// sale, delivery and return kinds, point 4 "فرع العليا" keeping barcodes
// apart and without a return kind, point 5 "فرع التحلية" selling and
// delivering through the sale kind 37 that makes each sold juice from its
// saved model, and point 6 "فرع النسيم" delivering through kind 37 while its
// sale kind makes nothing. The staged rows are what the import
// writes (tested by vqposSyncUtils_test.cpp); psql reads what was posted.

#include "modules/datasync/records/dasPosting.h"
#include "modules/datasync/syncers/vqposSyncUtils.h"
#include "modules/datasync/tests/dasPostingTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/engines/tests/prmShippedLanguage.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlScope.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// As with the registration in BeforeLogIn, the name returned here and the text given to
// RegisterAgents must stay the same.
class TPostTestDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TPostTestDasAgent"; }
};

// The accounts and kinds the points add to the writer's firm.
enum : Integer {
    // The SQL in BeforeLogIn and the expected strings of the tests repeat these ids as plain
    // numbers, so a changed value has to be changed there too.
    accCash = 600,
    accBank = 601,
    accMorning = 701, // the POS users
    accEvening = 702,
    payReceipt = 40,
    payPayment = 41,
    payCard = 42,
    // These are CpmnID values of VqposPayMuniments. Its rows lead 1 to the accounting kind 40, 2
    // to 41 and 6 to 42, while 9 leads nowhere.
    posCash = 1, // the POS payment kinds
    posPayOut = 2,
    posCard = 6,
    posUnmapped = 9,
    kindAutoSale = 37
};

// Tests stage bills with Stage, Line and Pay, run Post, and read the resulting bills, payments and
// vouchers back as text. Amounts travel as decimal text, so the expected strings can be compared
// down to the fourth decimal.
class TvqposPostTest : public dastest::TPostingFirmTest {
public:
    void BeforeLogIn() override {
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TPostTestDasAgent>("TPostTestDasAgent");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (600, 'الصندوق'), (601, 'بنك الشبكة'), (701, "
            "'كاشير الصباح'), (702, 'كاشير المساء')");
        // Receipts are of the kinds the cards offer for them (money in).
        AddPayKind<TCreditPaymentMuniment>(payReceipt, "سند قبض", "CreditPayments", accCash);
        AddPayKind<TDebitPaymentMuniment>(payPayment, "سند صرف", "DebitPayments", accCash);
        AddPayKind<TCreditPaymentMuniment>(payCard, "قبض شبكة", "CreditPayments", accBank);
        // The null behind kind 9 serves the test of the failing group, which points a receipt at
        // it to get a posting error.
        Run("insert into \"VqposPayMuniments\" (\"CpmnID\", \"CpmnCode\", \"CpmnName\", \"CpmnIsBank\", "
            "\"CpmnMuniment\") values (1, 'CASH', 'نقدي', false, 40), (2, 'OUT', 'صرف', false, 41), (6, 'CARD', "
            "'شبكة', true, 42), (9, 'GIFT', 'قسيمة', true, null)");
        // The receipt and payment kinds given here (1 and 2) are POS payment kinds and reach the
        // accounting kinds 40 and 41 through VqposPayMuniments. The nulls matter: point 4 has no
        // delivery and no return kind, points 5 and 6 have no return kind.
        Run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposCode\", \"VqposHost\", \"VqposParent\", "
            "\"VqposCur\", \"VqposWarehouse\", \"VqposBranch\", \"VqposAccCash\", \"VqposAccRound\", \"VqposAccSale\", "
            "\"VqposSaleMuniment\", \"VqposDeliverMuniment\", \"VqposRetSaleMuniment\", \"VqposAttachMuniment\", "
            "\"VqposReceiptMuniment\", \"VqposPayMuniment\", \"VqposFilterBarcode\") values (3, 'فرع الملز', '101', "
            "'127.0.0.2', 0, 1, 101, 71, 600, 531, 510, 32, 32, 33, 40, 1, 2, false), (4, 'فرع العليا', '102', "
            "'127.0.0.3', 0, 1, 102, 72, 600, 531, 510, 32, null, null, 40, 1, 2, true), (5, 'فرع التحلية', '103', "
            "'127.0.0.4', 0, 1, 101, 71, 600, 531, 510, 37, 37, null, 40, 1, 2, false), (6, 'فرع النسيم', '104', "
            "'127.0.0.5', 0, 1, 101, 71, 600, 531, 510, 32, 37, null, 40, 1, 2, false)");
        // The juices: 8 made of half a unit of sugar (3) a unit, 9 of a model
        // whose first line has no quantity.
        AddKind<TSaleAutoProdBillMuniment>(kindAutoSale, "مبيعات العصائر", "SaleAutoProdBill",
                                           [](TSaleAutoProdBillMuniment& vKind) {
                                               vKind.SetProdAccount(stctest::accProduct);
                                               vKind.SetProdAccMaterial(stctest::accStock);
                                               vKind.SetProdAccRaw(stctest::accRaw);
                                               // The raw materials leave warehouse 102, while the
                                               // made juice enters the selling point's own
                                               // warehouse 101; the expected lines of the juice
                                               // test show both.
                                               vKind.SetProdWarehouse(102);
                                               // With this set the sugar is expected at its cost of
                                               // 10 and not at the 0 its model line carries.
                                               vKind.SetUseCostPrice(true);
                                           });
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", \"MatCostWay\") values (8, 'عصير "
            "برتقال', 4, 0), (9, 'عصير ليمون', 4, 0)");
        // The first line is what is made, with its quantity and price, and negative lines are what
        // it uses up. Two juices therefore bring in 2 of material 8 at 4 and take out 2 x 0.5 = 1
        // of sugar.
        AddModel(8, {{8, "1", "4"}, {3, "-0.5", "0"}});
        AddModel(9, {{9, "0", "4"}, {3, "-1", "0"}});
    }
    // A staged bill as the import writes it; its staged id.
    struct TStaged {
        // The tests fill this with designated initialisers, which C++ accepts in declaration
        // order, so moving a field breaks the callers. The defaults describe an unpaid sale of the
        // morning cashier at point 3.
        Integer Pos = 3;
        Integer Kind = 1;
        Integer User = accMorning;
        Integer Account = stctest::accCustomer;
        const char* Date = "2026-03-01 10:00";
        Integer Cur = 0;
        const char* Equ = "0";
        const char* Total = "0";
        const char* Paid = "0";
        const char* Cash = "0";
        const char* Bank = "0";
        const char* Round = "0";
    };
    // The header amounts are taken as given and are not added up from Line or Pay, so a test has
    // to keep them in step itself. The values go into the statement unquoted or between plain
    // quotes, which suits the literals used here.
    Int64 Stage(const TStaged& vBill) {
        const std::string id = Sql(
            "insert into \"VqposBills\" (\"CpblDate\", \"CpblPos\", \"CpblPoint\", \"CpblRefID\", \"CpblNumber\", "
            "\"CpblMuniment\", \"CpblCode\", \"CpblUser\", \"CpblAccount\", \"CpblCur\", \"CpblEqu\", "
            "\"CpblItemsCount\", "
            "\"CpblDiscount\", \"CpblTotal\", \"CpblPaid\", \"CpblBank\", \"CpblCash\", \"CpblDebt\", \"CpblRound\", "
            "\"CpblCommission\") values ('" +
            std::string(vBill.Date) + "', " + std::to_string(vBill.Pos) + ", " + std::to_string(vBill.Pos) + ", " +
            std::to_string(++FRefID) + ", 0, " + std::to_string(vBill.Kind) + ", '', " + std::to_string(vBill.User) +
            ", " + std::to_string(vBill.Account) + ", " + std::to_string(vBill.Cur) + ", " + vBill.Equ + ", 1, 0, " +
            vBill.Total + ", " + vBill.Paid + ", " + vBill.Bank + ", " + vBill.Cash + ", 0, " + vBill.Round +
            ", 0) returning \"CpblID\"");
        return std::stoll(id);
    }
    // vTotal includes the tax while the staged tax column stays 0. The tax of the posted line
    // comes from the material's class: 11.50 at 15 % gives 10.00 and 1.50.
    void Line(Int64 vBill, Integer vElement, const char* vBarcode, const char* vQnt, const char* vTotal) {
        Run("insert into \"CpblItems\" (\"CbltmMaster\", \"CbltmNumber\", \"CbltmElement\", \"CbltmUnity\", "
            "\"CbltmCategory\", \"CbltmVariety\", \"CbltmBarcode\", \"CbltmSize\", \"CbltmQnt\", \"CbltmTotal\", "
            "\"CbltmDiscount\", \"CbltmTax\") values (" +
            std::to_string(vBill) + ", " + std::to_string(++FLine) + ", " + std::to_string(vElement) + ", 0, 0, 0, '" +
            vBarcode + "', 1, " + vQnt + ", " + vTotal + ", 0, 0)");
    }
    // A payment row carries the POS payment kind, which the header's cash and bank sums do not.
    // Line and Pay share one counter, so numbers within a bill do not repeat.
    void Pay(Int64 vBill, Integer vKind, bool vIsBank, const char* vValue) {
        Run("insert into \"VqposPayments\" (\"CpayMaster\", \"CpayNumber\", \"CpayMuniment\", \"CpayIsBank\", "
            "\"CpayValue\", \"CpayCommission\") values (" +
            std::to_string(vBill) + ", " + std::to_string(++FLine) + ", " + std::to_string(vKind) + ", " +
            (vIsBank ? "true" : "false") + ", " + vValue + ", 0)");
    }
    // Each call uses a new synchroniser, so a second pass knows of the first one through the
    // database and not through memory.
    void Post() { TvqposSyncer().ExecData(); }


private:
    Integer FRefID = 0;
    Integer FLine = 0;
};

} // namespace

TEST_F(TvqposPostTest, ADayOfAPointsBillsBecomesOneBillWithOneLinePerMaterialAndItsPaymentsToTheLastDecimal) {
    prmlangtest::TShippedLanguage language("Arabic");
    // Two sales of one day of the morning cashier: 149.50 and 57.50, paid 100 + 50 cash and 60 by card.
    const Int64 first = Stage({.Total = "149.5000", .Paid = "160.0000", .Cash = "100.0000", .Bank = "60.0000"});
    Line(first, 3, "SUG-1", "2", "115.0000");
    Line(first, 6, "RIC-1", "3", "34.5000");
    Pay(first, posCash, false, "100.0000");
    Pay(first, posCard, true, "60.0000");
    const Int64 second = Stage({.Date = "2026-03-01 21:30", .Total = "57.5000", .Paid = "50.0000", .Cash = "50.0000"});
    Line(second, 3, "SUG-1", "1", "57.5000");
    Pay(second, posCash, false, "50.0000");
    Post();

    ASSERT_EQ(Bills(), "1") << "one bill for the day";
    // Bill 900 does not come from the pass, so it is left out wherever the posted bills are read.
    const std::string bill = Psql("select \"BilID\" from \"Bills\" where \"BilID\" <> 900");
    // The dealer account is the cashier 701 and the account is the customer 501; warehouse 101 and
    // branch 71 come from the point's row.
    EXPECT_EQ(Psql("select concat_ws('|', \"BilMuniment\", \"BilDate\"::date, \"BilAccount\", \"BilAccDealer\", "
                   "\"BilWarehouse\", \"BilBranch\") from \"Bills\" where \"BilID\" = " +
                   bill),
              "32|2026-03-01|501|701|101|71");
    // Sugar sold for 115.00 + 57.50 = 172.50 with tax, which is 150.00 for 3 units and 22.50 of
    // tax. Rice at 34.50 is 30.00 for 3 units and 4.50. The tax on a sale is stored negative.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"BtmElement\", \"BtmCredit\", \"BtmPrice\", \"BtmTax\"), ' ' "
                   "order by \"BtmElement\") from \"BilItems\" where \"BtmMaster\" = " +
                   bill),
              "3|3.0000|50|-22.5000 6|3.0000|10|-4.5000");
    EXPECT_EQ(Payments(bill), "40:150.0000:501:600 42:60.0000:501:601 41:3.0000:501:600:[المتبقي للعميل نقداً]")
        << "cash, card, and the 3.00 paid beyond 207.00 back in cash";
    EXPECT_EQ(PaymentSides(bill), "600+150 501-150 / 601+60 501-60 / 501+3 600-3")
        << "the cash and the card come in, the 3.00 goes back out of the cash box";
    // The cash box took 150 and gave 3 back. For the customer, 207 owed less 150 and 60 paid, plus
    // the 3 returned, is 0.
    EXPECT_EQ(Balance(stctest::accCustomer) + "/" + Balance(accCash) + "/" + Balance(accBank), "0/147/60")
        << "the customer owes nothing of the day's 207.00";
    // One voucher for the bill and one for each of its three payments.
    EXPECT_EQ(VouchersBalance(), "4 vouchers, 0 unbalanced");
    // Both staged bills carry the id of the one posted bill. The payment column stays null, since
    // it belongs to staged receipts and payments.
    EXPECT_EQ(Psql("select string_agg(\"CpblBilID\"::text || '/' || coalesce(\"CpblPayID\", 0), ',') from "
                   "\"VqposBills\""),
              bill + "/0," + bill + "/0");
    EXPECT_TRUE(Log->Holds("SyncBills "));

    // A second pass finds nothing left to post.
    Post();
    // The stamps written by the first pass are what keeps these bills out of the second.
    EXPECT_EQ(Bills(), "1");
    EXPECT_EQ(Psql("select count(*) from \"Payments\""), "3");
}

TEST_F(TvqposPostTest, ARateABarcodeOrADayApartGivesItsOwnBillAndATaxInclusiveTotalSplitsExactly) {
    struct TCase {
        const char* Name;
        TStaged Bill;
        Integer Element;
        const char* Barcode;
        const char* Qnt;
        const char* Total;
    };
    // The first two cases differ in nothing but the rate, the last two in nothing but the barcode.
    // A rate parts bills, whereas a barcode parts lines within the bill, and that only at a point
    // that filters by barcode.
    const TCase cases[] = {
        {"dollars at 3.75", {.Cur = 2, .Equ = "3.75", .Total = "10.0000"}, 3, "SUG-1", "3", "10.0000"},
        {"dollars at 3.76", {.Cur = 2, .Equ = "3.76", .Total = "10.0000"}, 3, "SUG-1", "3", "10.0000"},
        {"another barcode", {.Pos = 4, .Total = "11.5000"}, 3, "SUG-1", "1", "11.5000"},
        {"the barcode again", {.Pos = 4, .Total = "11.5000"}, 3, "SUG-2", "1", "11.5000"},
    };
    for (const TCase& item : cases)
        Line(Stage(item.Bill), item.Element, item.Barcode, item.Qnt, item.Total);
    Post();
    EXPECT_EQ(Bills(), "3") << "two rates, one bill at point 4";
    // The net is rounded before the price is taken: 10.00 / 1.15 becomes 8.6957, the tax is the
    // remaining 1.3043, and 8.6957 / 3 is 2.898567. An unrounded net would give 2.898551. The bill
    // of point 4, staged with currency 0 and rate 0, is posted at rate 1.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', b.\"BilEqu\", coalesce(i.\"BtmBarcode\", ''), i.\"BtmCredit\", "
                   "i.\"BtmTax\", "
                   "round(i.\"BtmPrice\"::numeric, 6)), ' ' order by b.\"BilEqu\", coalesce(i.\"BtmBarcode\", '')) "
                   "from \"BilItems\" i "
                   "join \"Bills\" b on b.\"BilID\" = i.\"BtmMaster\" where b.\"BilID\" <> 900"),
              "1|SUG-1|1.0000|-1.5000|10.000000 1|SUG-2|1.0000|-1.5000|10.000000 "
              "3.75||3.0000|-1.3043|2.898567 3.76||3.0000|-1.3043|2.898567")
        << "10.00 for 3 is 8.6957 and a tax of 1.3043; point 4 keeps its barcodes apart";
    EXPECT_EQ(VouchersBalance(), "3 vouchers, 0 unbalanced");
}

TEST_F(TvqposPostTest, RoundingPostsFromTheRoundingAccountAndASaleReturnSwapsTheAccounts) {
    prmlangtest::TShippedLanguage language("Arabic");
    // Neither bill has anything paid, so the rounding difference is the one payment expected for
    // each.
    Line(Stage({.Total = "10.0500", .Round = "-0.0500"}), 3, "SUG-1", "1", "10.0500");
    // A return is staged with negative quantity and total, and its rounding has the opposite sign
    // of the sale's.
    Line(Stage({.Kind = 2, .Total = "-11.5000", .Round = "0.0500"}), 3, "SUG-1", "-1", "-11.5000");
    Post();
    ASSERT_EQ(Bills(), "2");
    // Both payments are a positive 0.0500. The direction shows in the accounts alone: 501 then 531
    // for the sale, 531 then 501 for the return.
    EXPECT_EQ(
        Psql("select string_agg(concat_ws(':', b.\"BilMuniment\", p.\"PayValue\", p.\"PayAccount\", "
             "p.\"PayAccMove\", p.\"PayNote\"), ' ' order by b.\"BilMuniment\") from \"Payments\" p join \"Bills\" "
             "b on b.\"BilID\" = p.\"PayRefID\""),
        "32:0.0500:501:531:[فرق التقريب] 33:0.0500:531:501:[فرق التقريب]");
    // Two bills and two rounding payments.
    EXPECT_EQ(VouchersBalance(), "4 vouchers, 0 unbalanced");
}

TEST_F(TvqposPostTest, ReceiptsPaymentsAndSpendingsBecomeOnePaymentEachStampedInTheirPaymentColumn) {
    // Kind 11 is posted as a receipt through accounting kind 40. The large amount has to arrive
    // with its four decimals intact.
    const Int64 receipt = Stage({.Kind = 11, .Paid = "12345678901.2345"});
    // A payment out is staged negative and posted as a positive 250.7500 under kind 41, here
    // against the supplier's account 502.
    const Int64 payment = Stage({.Kind = 12, .Account = stctest::accSupplier, .Paid = "-250.7500"});
    const Int64 nothing = Stage({.Kind = 13, .Account = stctest::accExpense, .Paid = "0"});
    Post();
    EXPECT_EQ(Bills(), "0");
    EXPECT_EQ(Psql("select string_agg(concat_ws(':', \"PayMuniment\", \"PayValue\", \"PayAccount\", \"PayAccMove\", "
                   "\"PayAccDealer\", \"PayDate\"::date), ' ' order by \"PayMuniment\") from \"Payments\""),
              "40:12345678901.2345:501:600:701:2026-03-01 41:250.7500:502:600:701:2026-03-01");
    // Each row has to carry the id of the payment made from it and no bill id. Kinds 11 and 12
    // lead to 40 and 41, and one payment of each exists, so the kind is enough to find the right
    // one.
    EXPECT_EQ(Psql("select string_agg(concat_ws('/', \"CpblID\" = " + std::to_string(receipt) +
                   " or \"CpblID\" = " + std::to_string(payment) +
                   ", \"CpblBilID\" is null, \"CpblPayID\" = (select \"PayID\" from "
                   "\"Payments\" where \"PayMuniment\" = case \"CpblMuniment\" when 11 then 40 else 41 end)), ',' "
                   "order by \"CpblID\") from \"VqposBills\" where \"CpblID\" <> " +
                   std::to_string(nothing)),
              "t/t/t,t/t/t");
    EXPECT_EQ(Psql("select \"CpblPayID\" is null from \"VqposBills\" where \"CpblID\" = " + std::to_string(nothing)),
              "t")
        << "nothing paid, nothing written; it stays staged";
    EXPECT_EQ(VouchersBalance(), "2 vouchers, 0 unbalanced");
}

TEST_F(TvqposPostTest, APassOfBillsAndAReceiptStampsEachStagedBillWithItsOwnGroupsDocumentAndEachBillTakesItsOwnCards) {
    // Two days' sales, each partly by card, and a receipt, posted in one pass.
    const Int64 monday = Stage({.Total = "115.0000", .Paid = "115.0000", .Bank = "115.0000"});
    Line(monday, 3, "SUG-1", "2", "115.0000");
    Pay(monday, posCard, true, "115.0000");
    // The receipt is staged between the two sales, so a stamp handed out by position in the wrong
    // list would land on a neighbour.
    const Int64 receipt = Stage({.Kind = 11, .Paid = "98765432109.8765"});
    const Int64 tuesday =
        Stage({.Date = "2026-03-02 09:15", .Total = "57.5000", .Paid = "57.5000", .Cash = "37.5000", .Bank = "20.0000"});
    Line(tuesday, 3, "SUG-1", "1", "57.5000");
    Pay(tuesday, posCash, false, "37.5000");
    Pay(tuesday, posCard, true, "20.0000");
    Post();

    ASSERT_EQ(Bills(), "2");
    // The day identifies the posted bill here, because each day has one.
    const auto billOf = [&](const char* vDay) {
        return Psql("select \"BilID\" from \"Bills\" where \"BilID\" <> 900 and \"BilDate\"::date = '" +
                    std::string(vDay) + "'");
    };
    const std::string first = billOf("2026-03-01");
    const std::string second = billOf("2026-03-02");
    EXPECT_EQ(Payments(first), "42:115.0000:501:601");
    EXPECT_EQ(Payments(second), "40:37.5000:501:600 42:20.0000:501:601");
    // The receipt's amount occurs once, so it serves to find its payment without knowing the id.
    const std::string paid = Psql("select \"PayID\" from \"Payments\" where \"PayValue\" = 98765432109.8765");
    // array_position keeps the rows in the order they were staged: a bill id, a payment id, a bill
    // id. The zeros stand for null and show that no row is stamped in both columns.
    EXPECT_EQ(Psql("select string_agg(coalesce(\"CpblBilID\", 0) || '/' || coalesce(\"CpblPayID\", 0), ',' order by "
                   "array_position(array[" +
                   std::to_string(monday) + ", " + std::to_string(receipt) + ", " + std::to_string(tuesday) +
                   "]::bigint[], \"CpblID\")) from \"VqposBills\""),
              first + "/0,0/" + paid + "," + second + "/0");
    // Two bills, their three payments and the receipt.
    EXPECT_EQ(VouchersBalance(), "6 vouchers, 0 unbalanced");
}

TEST_F(TvqposPostTest, AGroupWhosePointLacksTheKindStaysStagedAndTheOthersPost) {
    // Point 4 has a null return kind, so this return has no accounting kind to be posted under.
    Line(Stage({.Pos = 4, .Kind = 2, .Total = "-11.5000"}), 3, "SUG-1", "-1", "-11.5000");
    Line(Stage({.Pos = 3, .Total = "11.5000"}), 3, "SUG-1", "1", "11.5000");
    Post();
    EXPECT_TRUE(Log->Holds("Pos-4[")) << "the point has no return kind";
    // The 2 in the message is the staged bill kind that found nothing set.
    EXPECT_TRUE(Log->Holds("- 2]: not set"));
    EXPECT_EQ(Bills(), "1");
    EXPECT_EQ(Psql("select string_agg(\"CpblPos\" || ':' || (\"CpblBilID\" is not null), ',' order by \"CpblPos\") "
                   "from \"VqposBills\""),
              "3:true,4:false");
}

TEST_F(TvqposPostTest, AFailingGroupIsSetAsideWithItsReasonTheOthersPostAndReleasedItPostsOnTheNextPass) {
    const Int64 good = Stage({.Total = "11.5000", .Paid = "11.5000", .Cash = "11.5000"});
    Line(good, 3, "SUG-1", "1", "11.5000");
    const Int64 bad = Stage({.Pos = 4, .Total = "23.0000", .Paid = "23.0000", .Cash = "23.0000"});
    // This bill could be posted in itself; what fails is its cash, because the update below leads
    // the receipt kind to POS payment kind 9, which has no accounting kind.
    Line(bad, 6, "RIC-1", "2", "23.0000");
    // Point 4's cash has no accounting payment kind behind it.
    Run("update \"VqePoses\" set \"VqposReceiptMuniment\" = 9 where \"VqposID\" = 4");
    Post();
    // Two lines are expected: the error of the pass, then the setting aside of the one bill that
    // caused it. After that the rest is posted.
    EXPECT_TRUE(Log->Holds("SyncvqposBills [not defined [Cash PayMunID]] ................. Error"));
    EXPECT_TRUE(Log->Holds("vqpos Pos-4 {" + std::to_string(bad) + "} set aside: not defined [Cash PayMunID]"));
    EXPECT_EQ(Bills(), "1") << "point 3's bill posts";
    EXPECT_EQ(Psql("select \"CpblPos\" from \"VqposBills\" where \"CpblBilID\" is not null"), "3");
    // The row names the point, the staged bill and the reason, and the f says it was not dropped,
    // so it can still be released.
    EXPECT_EQ(Psql("select concat_ws('|', \"DsaPos\", \"DsaStaged\", \"DsaReason\", \"DsaDropped\") from "
                   "\"DasSetAsides\" where \"DsaKind\" = 'vqpos'"),
              "4|" + std::to_string(bad) + "|not defined [Cash PayMunID]|f");
    EXPECT_EQ(VouchersBalance(), "2 vouchers, 0 unbalanced") << "nothing of point 4's bill is left half-written";

    // Set aside, it waits even once its point is mended ...
    Run("update \"VqePoses\" set \"VqposReceiptMuniment\" = 1 where \"VqposID\" = 4");
    // Mending the point is not enough; the set-aside row itself keeps the bill out of the pass.
    Post();
    EXPECT_EQ(Bills(), "1");
    // ... until a user releases it.
    Transaction().Start();
    // The release is committed before the next pass, so Post does not run inside this open
    // transaction.
    EXPECT_TRUE(dasPosting::ReleaseSetAside(Transaction(), dasPosting::SetAsideVqpos, bad));
    Transaction().Commit();
    Post();
    EXPECT_EQ(Bills(), "2");
    // With the receipt kind back at 1 the cash is posted under accounting kind 40.
    EXPECT_EQ(Payments(Psql("select \"CpblBilID\" from \"VqposBills\" where \"CpblPos\" = 4")), "40:23.0000:501:600");
    EXPECT_EQ(VouchersBalance(), "4 vouchers, 0 unbalanced");
}

TEST_F(TvqposPostTest, AGroupWhoseStampFailsAfterTheOthersStampsIsSetAsideAloneAndTheOthersPostStamped) {
    // Three groups stamped in their order; the firm refuses the stamp of the
    // second (a rule of its own on the staged table), sent behind the first's.
    const Int64 first = Stage({.Total = "11.5000", .Paid = "11.5000", .Cash = "11.5000"});
    Line(first, 3, "SUG-1", "1", "11.5000");
    const Int64 refused = Stage({.Date = "2026-03-02 09:15", .Total = "23.0000", .Paid = "23.0000", .Cash = "23.0000"});
    Line(refused, 6, "RIC-1", "2", "23.0000");
    // The third group stands behind the refused one and has to be posted and stamped all the same.
    // Its large amount also has to pass through the repeated posting.
    const Int64 last =
        Stage({.Pos = 4, .Total = "9999999999.9999", .Paid = "9999999999.9999", .Cash = "9999999999.9999"});
    Line(last, 6, "RIC-1", "1", "9999999999.9999");
    Run("create function \"TestRefuseStamp\"() returns trigger language plpgsql as $$ begin raise exception "
        "'stamp refused'; end $$");
    // The condition on CpblBilID limits the refusal to the stamp of this one bill; updates that
    // leave the column null and the stamps of other bills go through.
    Run("create trigger \"TestRefuseStamp\" before update on \"VqposBills\" for each row when (new.\"CpblID\" = " +
        std::to_string(refused) + " and new.\"CpblBilID\" is not null) execute function \"TestRefuseStamp\"()");
    Post();
    Run("drop trigger \"TestRefuseStamp\" on \"VqposBills\"");

    EXPECT_TRUE(Log->Holds("SyncvqposBills [")) << "the pass failed as a whole first";
    EXPECT_EQ(Bills(), "2") << "the other groups post";
    // The rows are listed in staging order, so the false in the middle is the refused bill.
    EXPECT_EQ(Psql("select string_agg((\"CpblBilID\" is not null)::text, ',' order by array_position(array[" +
                   std::to_string(first) + ", " + std::to_string(refused) + ", " + std::to_string(last) +
                   "]::bigint[], \"CpblID\")) from \"VqposBills\""),
              "true,false,true");
    // A stamp left from the failed first attempt would name a bill that was rolled back, find no
    // partner in this join and lower the count.
    EXPECT_EQ(Psql("select count(*) from \"Bills\" b join \"VqposBills\" s on s.\"CpblBilID\" = b.\"BilID\""), "2")
        << "each stamp names a bill that was kept";
    // The reason is matched by a part of it, since the text of a database error can hold more than
    // the message raised by the trigger.
    EXPECT_EQ(Psql("select \"DsaStaged\" || '|' || (\"DsaReason\" like '%stamp refused%')::text from \"DasSetAsides\" "
                   "where \"DsaKind\" = 'vqpos'"),
              std::to_string(refused) + "|true");
    EXPECT_EQ(VouchersBalance(), "4 vouchers, 0 unbalanced") << "nothing of the refused group is left written";
}

TEST_F(TvqposPostTest, ABillOfAMaterialTheFirmDoesNotKnowIsSetAsideAndTheBillsOfOtherUsersDaysAndItsOwnGroupPost) {
    // The morning's sale of the 1st, the evening's of the 2nd, and on the
    // morning of the 2nd a good sale beside one of material 999, unknown to
    // the firm: the two of the 2nd's morning are one group.
    const Int64 first = Stage({.Total = "11.5000", .Paid = "11.5000", .Cash = "11.5000"});
    Line(first, 3, "SUG-1", "1", "11.5000");
    // Another user on the same day makes a group of its own, so the failure on the morning of the
    // 2nd must not touch it.
    const Int64 evening =
        Stage({.User = accEvening, .Date = "2026-03-02 20:00", .Total = "23.0000", .Paid = "23.0000", .Cash = "23.0000"});
    Line(evening, 6, "RIC-1", "2", "23.0000");
    // This sale shares point, user and day with the bad one. It shows that a failing group is
    // broken up and its good bills are still posted.
    const Int64 beside = Stage({.Date = "2026-03-02 09:00", .Total = "11.5000", .Paid = "11.5000", .Cash = "11.5000"});
    Line(beside, 6, "RIC-1", "1", "11.5000");
    const Int64 bad = Stage({.Date = "2026-03-02 09:30", .Total = "46.0000", .Paid = "46.0000", .Cash = "46.0000"});
    // The staged line is accepted with material 999; the problem appears when the bill is posted.
    Line(bad, 999, "NONE-1", "4", "46.0000");
    Post();

    EXPECT_EQ(Bills(), "3") << "the 1st, the evening, and the good bill of the bad one's group alone";
    EXPECT_EQ(Psql("select string_agg((\"CpblBilID\" is not null)::text, ',' order by \"CpblID\") from \"VqposBills\""),
              "true,true,true,false");
    EXPECT_EQ(Psql("select \"DsaStaged\" || '|' || \"DsaPos\" from \"DasSetAsides\""), std::to_string(bad) + "|3");
    // The wording of the reason is left open; it just has to be there for the user.
    const std::string reason = Psql("select \"DsaReason\" from \"DasSetAsides\"");
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(Log->Holds("vqpos Pos-3 {" + std::to_string(bad) + "} set aside: "));
    EXPECT_EQ(Psql("select count(*) from \"BilItems\" where \"BtmElement\" = 999"), "0");
    // The bill was first grouped with one of 46.00. Its payment must be its own 11.50 and not the
    // group's 57.50.
    EXPECT_EQ(Payments(Psql("select \"CpblBilID\" from \"VqposBills\" where \"CpblID\" = " + std::to_string(beside))),
              "40:11.5000:501:600");
    EXPECT_EQ(VouchersBalance(), "6 vouchers, 0 unbalanced");

    // Re-mapped to rice, it posts on the next pass: 4 of rice for 46.00.
    Transaction().Start();
    // The mapping replaces material 999 by 6 in the set-aside bill. No release follows in this
    // test, so remapping also makes the bill eligible again.
    EXPECT_EQ(dasPosting::RemapSetAside(Transaction(), bad, 999, 6), 1);
    Transaction().Commit();
    Post();
    EXPECT_EQ(Bills(), "4");
    const std::string bill = Psql("select \"CpblBilID\" from \"VqposBills\" where \"CpblID\" = " + std::to_string(bad));
    // 46.00 with tax is 40.00 and 6.00 for the 4 units, now under material 6.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"BtmElement\", \"BtmCredit\", \"BtmTax\"), ' ') from "
                   "\"BilItems\" where \"BtmMaster\" = " + bill),
              "6|4.0000|-6.0000");
    EXPECT_EQ(Payments(bill), "40:46.0000:501:600");
    // Once the bill is posted its set-aside row is gone, unlike that of a dropped bill, which
    // remains.
    EXPECT_EQ(Psql("select count(*) from \"DasSetAsides\""), "0");
    EXPECT_EQ(VouchersBalance(), "8 vouchers, 0 unbalanced");
}

TEST_F(TvqposPostTest, ADroppedBillStaysAsideForGood) {
    const Int64 bad = Stage({.Total = "11.5000"});
    Line(bad, 999, "NONE-1", "1", "11.5000");
    Post();
    ASSERT_EQ(Psql("select count(*) from \"DasSetAsides\""), "1");
    Transaction().Start();
    // A dropped bill keeps its set-aside row with the flag raised, and that row keeps it out of
    // later passes.
    EXPECT_TRUE(dasPosting::DropSetAside(Transaction(), dasPosting::SetAsideVqpos, bad));
    // No bill was set aside under the next id, so the release finds nothing and answers false.
    EXPECT_FALSE(dasPosting::ReleaseSetAside(Transaction(), dasPosting::SetAsideVqpos, bad + 1));
    Transaction().Commit();
    Post();
    EXPECT_EQ(Bills(), "0");
    EXPECT_EQ(Psql("select \"DsaDropped\" from \"DasSetAsides\""), "t");
    EXPECT_EQ(Psql("select count(*) from \"VqposBills\""), "1") << "the staged bill is kept";
}

TEST_F(TvqposPostTest, WhileAnotherClientPostsNothingIsPosted) {
    Line(Stage({.Total = "11.5000"}), 3, "SUG-1", "1", "11.5000");
    std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    // pg_advisory_lock returns void, so a constant is selected beside it to have a value to
    // compare. The lock belongs to the session that took it, hence the second connection.
    EXPECT_EQ(vqetest::Scalar(*other, "select 'held' from pg_advisory_lock(-70, -1)"), "held");
    Post();
    EXPECT_TRUE(Log->Holds("VQPOSData Lock Fail"));
    EXPECT_EQ(Bills(), "0");
    EXPECT_EQ(vqetest::Scalar(*other, "select pg_advisory_unlock(-70, -1)::text"), "true");
    // The bill refused a turn above was left staged, and the same row is posted once the lock is
    // free.
    Post();
    EXPECT_EQ(Bills(), "1");
}

// A pass reads the points and the material classes on a further connection
// of the session while it takes its lock and reads its groups, or, when the
// server takes no further connection, on the session's: either way the bill
// is taxed by its class, a group of a point without its row (7) stays staged
// while the others post, and the syncer keeps the points.
TEST_F(TvqposPostTest, TheSettingsReadBesideThePassOrOnTheSessionsConnectionPostTheSameAndAPointWithoutItsRowWaits) {
    const struct {
        const char* Name;
        bool Further;
    } cases[] = {{"on a further connection", true}, {"the server taking no further connection", false}};
    // An exception or a failed ASSERT could leave the loop while the database still refuses
    // connections, so access is given back on the way out. The callback is noexcept, and an
    // exception escaping it would end the program; for that reason it is swallowed.
    const rtl::TScopeExit allow([this]() noexcept {
        try {
            kvtest::ExecOnCluster("alter database \"" + Firm.Name + "\" allow_connections true");
        } catch (...) {
        }
    });
    Integer posted = 0;
    std::string taxes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        (void)Log->Drained();
        // Both rounds share the fixture's log. Without clearing it, the second round would find
        // the lines of the first.
        Log->Lines.clear();
        // No row of VqePoses has id 7, so this bill has to wait in both rounds.
        const Int64 waiting = Stage({.Pos = 7, .Total = "99999999999.9999"});
        Line(waiting, 3, "SUG-1", "1", "99999999999.9999");
        Line(Stage({.Pos = 3, .Date = "2026-03-02 23:59", .Total = "11.5000"}), 3, "SUG-1", "1", "11.5000");
        TvqposSyncer syncer;
        // The setting turns away new connections and leaves open ones alone. The session therefore
        // keeps working while the pass fails to get a further connection and has to read its
        // settings on the session's own.
        if (!c.Further) kvtest::ExecOnCluster("alter database \"" + Firm.Name + "\" allow_connections false");
        syncer.ExecData();
        // Access is opened again before the checks, because psql needs a new connection to read
        // the result.
        kvtest::ExecOnCluster("alter database \"" + Firm.Name + "\" allow_connections true");
        EXPECT_EQ(Log->Holds("The posting reads its settings on the session's connection"), !c.Further);
        EXPECT_TRUE(Log->Holds("Pos-7[")) << "the point has no row";
        EXPECT_FALSE(Log->Holds("SyncvqposBills [")) << "the pass did not fail";
        // Each round posts one bill of point 3, so the count rises from 1 to 2.
        EXPECT_EQ(Bills(), std::to_string(++posted));
        // The waiting bills pile up, one a round, which makes their number equal to that of the
        // posted bills.
        EXPECT_EQ(Psql("select count(*) from \"VqposBills\" where \"CpblPos\" = 7 and \"CpblBilID\" is null"),
                  std::to_string(posted));
        EXPECT_EQ(Psql("select count(*) from \"VqposBills\" where \"CpblPos\" = 3 and \"CpblBilID\" is null"), "0");
        // The expected text grows with the rounds: "-1.5000", then "-1.5000,-1.5000".
        taxes += (taxes.empty() ? "" : ",") + std::string("-1.5000");
        EXPECT_EQ(Psql("select string_agg(\"BtmTax\"::text, ',' order by \"BtmMaster\") from \"BilItems\" where "
                       "\"BtmMaster\" <> 900"),
                  taxes)
            << "15 % of 11.50 by the class of sugar";
        // The list is indexed by point id, so the highest id 6 gives seven entries. The staged
        // bill of the unknown point 7 does not lengthen it.
        ASSERT_EQ(syncer.Poses().size(), 7u);
        EXPECT_EQ(syncer.Poses()[3].Data.Name, "فرع الملز");
        EXPECT_TRUE(syncer.Poses()[4].Data.FilterBarcode);
        // The kinds are resolved along with the points, here the sale kind 37 of point 5.
        EXPECT_NE(syncer.Poses()[5].munSale, nullptr);
    }
}

// Inside an open transaction of the session the settings are read on its
// connection, which sees what the transaction wrote: a point it added (7)
// posts its bill.
TEST_F(TvqposPostTest, InsideAnOpenTransactionAPointTheTransactionAddedPostsItsBill) {
    Line(Stage({.Pos = 7, .Total = "11.5000"}), 3, "SUG-1", "1", "11.5000");
    TkvcSQLTransaction& transaction = *dasClasses::dasAgent()->Transaction();
    transaction.Start();
    // What the test wrote must not stay, and an assertion may leave early, so the rollback sits in
    // a scope guard. It asks Active first because the transaction may have ended by then.
    const rtl::TScopeExit rollback([&transaction]() noexcept {
        try {
            if (transaction.Active()) transaction.Rollback();
        } catch (...) {
        }
    });
    // The new point is a copy of point 3 with four columns replaced through the jsonb merge, so it
    // inherits the accounts, warehouse and kinds that the posting needs. The row remains
    // uncommitted and invisible to other connections.
    transaction.Execute("insert into \"VqePoses\" select (jsonb_populate_record(null::\"VqePoses\", to_jsonb(p) || "
                        "'{\"VqposID\": 7, \"VqposName\": \"فرع الروضة\", \"VqposCode\": \"107\", \"VqposHost\": "
                        "\"127.0.0.9\"}')).* from \"VqePoses\" p where \"VqposID\" = 3");
    TvqposSyncer syncer;
    syncer.ExecData();
    EXPECT_FALSE(Log->Holds("Pos-7[")) << "the point is known";
    EXPECT_FALSE(Log->Holds("SyncvqposBills [")) << "the pass did not fail";
    // Eight entries instead of seven show that the uncommitted point 7 was read.
    ASSERT_EQ(syncer.Poses().size(), 8u);
    EXPECT_EQ(syncer.Poses()[7].Data.Name, "فرع الروضة");
    // The stamp is read through the same transaction, because psql on its own connection would not
    // see uncommitted work.
    std::unique_ptr<TkvcSQLCommand> stamped = transaction.CreateCommand(
        "select count(*) from \"VqposBills\" where \"CpblPos\" = 7 and \"CpblBilID\" is not null");
    ASSERT_TRUE(stamped->Execute(true));
    EXPECT_EQ(stamped->Fields()->Items(0)->GetAsString(), "1");
}

// A pass with nothing pending, and one without the lock, post nothing and
// leave the points the further connection read to the syncer.
TEST_F(TvqposPostTest, APassWithNothingPendingOrWithoutTheLockPostsNothingAndKeepsThePoints) {
    std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    // The round without bills has to come first: the locked round leaves a staged bill behind,
    // which the last Post needs.
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "the lock held elsewhere" : "nothing pending");
        (void)Log->Drained();
        Log->Lines.clear();
        if (locked) {
            Line(Stage({.Total = "11.5000"}), 3, "SUG-1", "1", "11.5000");
            EXPECT_EQ(vqetest::Scalar(*other, "select 'held' from pg_advisory_lock(-70, -1)"), "held");
        }
        TvqposSyncer syncer;
        syncer.ExecData();
        EXPECT_EQ(Log->Holds("VQPOSData Lock Fail"), locked);
        EXPECT_FALSE(Log->Holds("SyncvqposBills [")) << "the pass did not fail";
        // The absence of this line shows that the settings came over a further connection and not
        // over the session's.
        EXPECT_FALSE(Log->Holds("The posting reads its settings on the session's connection"));
        EXPECT_EQ(Bills(), "0");
        ASSERT_EQ(syncer.Poses().size(), 7u);
        EXPECT_EQ(syncer.Poses()[6].Data.Name, "فرع النسيم");
        // Index 1 belongs to no point row; the slot exists because the list is indexed by id, and
        // it stays unmarked.
        EXPECT_FALSE(syncer.Poses()[1].Hit);
    }
    EXPECT_EQ(vqetest::Scalar(*other, "select pg_advisory_unlock(-70, -1)::text"), "true");
    // With the lock released the bill staged in the second round is posted, so the refused pass
    // did not lose it.
    Post();
    EXPECT_EQ(Bills(), "1");
}

TEST_F(TvqposPostTest, ASaleOfAKindThatMakesWhatItSellsPostsEachJuicesProductionFromItsModelAtCostBeforeItsLine) {
    // Two juices of 11.50 and a lemon juice of 11.50, tax included, in one day.
    const Int64 bill = Stage({.Pos = 5, .Total = "34.5000", .Paid = "34.5000", .Cash = "34.5000"});
    // Two juices for 23.00 with tax are 20.00 and 3.00 of tax, a price of 10 each, while their
    // production is valued at the model's price of 4.
    Line(bill, 8, "JUI-1", "2", "23.0000");
    Line(bill, 9, "JUI-2", "1", "11.5000");
    Pay(bill, posCash, false, "34.5000");
    // A delivery of the point goes through the same kind.
    Line(Stage({.Pos = 5, .Kind = 10, .Total = "11.5000"}), 8, "JUI-1", "1", "11.5000");
    Post();
    ASSERT_EQ(Bills(), "2");
    // The text ends at the equals sign so that a bill id can be appended. Ordering by BtmNumber is
    // what proves that the production lines stand before the line that sells the juice.
    const std::string lines =
        "select string_agg(concat_ws('|', \"BtmElement\", \"BtmDebit\", \"BtmCredit\", \"BtmWarehouse\", "
        "\"BtmIsAuto\", round(\"BtmPrice\"::numeric, 4), \"BtmTax\"), ' ' order by \"BtmNumber\") from \"BilItems\" "
        "where \"BtmMaster\" = ";
    const std::string sale = Psql("select \"CpblBilID\" from \"VqposBills\" where \"CpblMuniment\" = 1");
    EXPECT_EQ(Psql(lines + sale),
              "8|2.0000|0.0000|101|t|4.0000|0.0000 3|0.0000|1.0000|102|t|10.0000|0.0000 "
              "8|0.0000|2.0000|101|f|10.0000|-3.0000 9|0.0000|1.0000|101|f|10.0000|-1.5000")
        << "two juices made in the point's warehouse of a unit of sugar from the production warehouse at its "
           "cost of 10; the lemon's model, whose first line has no quantity, makes nothing";
    EXPECT_EQ(Psql("select \"BilMuniment\" from \"Bills\" where \"BilID\" = " + sale), "37");
    const std::string delivery = Psql("select \"CpblBilID\" from \"VqposBills\" where \"CpblMuniment\" = 10");
    // One juice needs half a unit of sugar, and the delivery's production is figured from its own
    // quantity, separate from the sale's.
    EXPECT_EQ(Psql(lines + delivery), "8|1.0000|0.0000|101|t|4.0000|0.0000 3|0.0000|0.5000|102|t|10.0000|0.0000 "
                                      "8|0.0000|1.0000|101|f|10.0000|-1.5000");
    // Two bills and the one cash payment; the production adds no voucher to this count.
    EXPECT_EQ(VouchersBalance(), "3 vouchers, 0 unbalanced");
    // Two juices at 4 are the 8 that enter account 511 against 581, and one unit of sugar at 10
    // leaves 580 against 581. The selection keeps to the bill's own voucher and to these three
    // accounts.
    EXPECT_EQ(Psql("select string_agg(\"ItmAccount\" || ':' || \"ItmDebit\" || ':' || \"ItmCredit\", ' ' order by "
                   "\"ItmAccount\", \"ItmDebit\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" "
                   "join \"Bills\" b on b.\"BilJournal\" = v.\"VouJournal\" where v.\"VouRefID\" = b.\"BilID\" and b.\"BilID\" = " +
                   sale + " and \"ItmAccount\" in (511, 580, 581)"),
              "511:8:0 580:0:10 581:0:8 581:10:0")
        << "the made juices into the stock against production, the sugar out of the raw materials";
}

TEST_F(TvqposPostTest, ADeliveryOfAKindThatMakesWhatItSellsAtAPointWhoseSaleKindMakesNothingIsSetAside) {
    Line(Stage({.Pos = 3, .Total = "11.5000"}), 3, "SUG-1", "1", "11.5000");
    // Point 6 sells through kind 32 and delivers through 37. The production settings are looked
    // for on the sale kind, which has none, so the delivery cannot be posted.
    const Int64 delivery = Stage({.Pos = 6, .Kind = 10, .Total = "11.5000"});
    Line(delivery, 8, "JUI-1", "1", "11.5000");
    Post();
    EXPECT_TRUE(Log->Holds("Pos-6: the sale kind makes no automatic production"));
    EXPECT_EQ(Bills(), "1") << "point 3's sale posts";
    // The stored reason is the same text as the log line, including the point's id.
    EXPECT_EQ(Psql("select \"DsaStaged\" || ':' || \"DsaReason\" from \"DasSetAsides\""),
              std::to_string(delivery) + ":Pos-6: the sale kind makes no automatic production");
}
