// The batch sales report and its up-cost allocation on the bill writer's
// firm of the test PostgreSQL (stcReportsRunFirm.h): purchases and sales of
// batches saved by the bill writer under ids past 32 bits, the freight and
// sale-side payments saved by the payment writer.
#include "modules/stock/reports/stcReportsBatches.h"

#include "modules/stock/tests/stcReportsRunFirm.h"

#include "modules/accounting/kinds/vqaClassesPayments.h"

#include "core/model/vqeFilters.h"

#include "framework/sql/prmSQLUserFilters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using stctest::TstcReportsRunTest;

// SetUp inserts both kinds into Muniments: stcrbtUpCost is recorded on purchases, stcrbtSalePay on
// sales.
constexpr Integer stcrbtUpCost = 41;
constexpr Integer stcrbtSalePay = 42;
// The insert into Batches spells out 7 and 8, so a change to these two constants has to be made
// there as well.
constexpr Integer stcrbtBatch = 7;
constexpr Integer stcrbtOtherBatch = 8;

// Checks how the cost of a batch reaches the lines that sell it, from saved bills down to the
// arithmetic of a single item. BatchBill saves purchases and sales with a batch on each line, Pay
// records a payment on a saved bill, and Sales runs the report over both. Payments on a purchase
// reach a sale line through the batch the two share, whereas payments on the sale itself appear
// when a filter made by SalePayFilter names a group stored in the registry. Bills therefore come
// first, then payments, then the run.
class TstcReportsBatchesTest : public TstcReportsRunTest {
public:
    void SetUp() override {
        TstcReportsRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The first entry spells out the tuple type; the braces of the second take it from there.
        for (const auto& [id, name, guid] : {std::tuple<Integer, const char*, const char*>{stcrbtUpCost, "شحن وجمارك", "UpCostPayments"},
                                             {stcrbtSalePay, "عمولة بيع", "CreditPayments"}})
            Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
                "\"MunCategory\", \"MunOptions\") values (" +
                std::to_string(id) + ", '" + name + "', '" + guid + "', false, 0, '', '')");
        Run("insert into \"Batches\" (\"ElmID\", \"ElmName\") values (7, 'دفعة ٢٠٢٤/٠٧'), (8, 'دفعة ٢٠٢٤/٠٨')");
        // Comes after the inserts, so that the new session starts with the kinds and batches in
        // place.
        LogInAgain();
    }

    // Lines of material vMaterial in batch vBatch (0: none).
    Int64 BatchBill(Integer vKind, Integer vAccount, Integer vDirection, const std::vector<stctest::TRunLine>& vLines,
                    const std::vector<Integer>& vBatches) {
        // vBatches needs an entry for every line, 0 for a line without a batch; at() throws when
        // it is shorter. The callback holds vBatches by reference, so it may not outlive this
        // call.
        return Bill(vKind, vAccount, vDirection, vLines,
                    [&vBatches](TBtmBand& vBand, size_t vIndex) { vBand.Batch = vBatches.at(vIndex); });
    }

    // A payment of kind vKind recorded on bill vBill through the payment writer.
    Int64 Pay(Integer vKind, Int64 vBill, const char* vValue, const std::string& vDoc) {
        TPaymentInfo info = TPaymentInfo::Create(vKind);
        // Ties the payment to its bill; through this the report finds it for the batches on that
        // bill.
        info.RefID = vBill;
        // The accounts and the date are the same for both kinds; the tests tell payments apart by
        // kind, value and vDoc.
        info.AccBenefit = stctest::accExpense;
        info.AccMove = stctest::accSupplier;
        info.Date = stctest::WriterDay(5);
        info.Value = stctest::WriterMoney(vValue);
        info.Doc = vDoc;
        info.Note = "ملاحظة " + vDoc;
        TkvcSQLTransaction& transaction = Transaction();
        transaction.Start();
        Int64 id = 0;
        // A failed write is rolled back, so the transaction does not stay open, and the exception
        // goes on to fail the test.
        try {
            id = info.WritePayment();
            transaction.Commit();
        } catch (...) {
            transaction.Rollback();
            throw;
        }
        // Read after the commit; the tests require it not to be 0 before they rely on the payment.
        return id;
    }

    // The "BatchSalePay" filter naming the user's saved group vGroup.
    static std::string SalePayFilter(const std::string& vGroup) {
        TvqlFilterDataList list;
        // Created by class name from the registered filters, which yields null for an unknown
        // name.
        std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter("TstcBatchSalePayFilter");
        // Stops with a clear message instead of using a null pointer on the next line.
        if (filter == nullptr) throw std::runtime_error("the batch sale payment filter is not registered");
        filter->SetText(vGroup);
        // The list takes over the filter, which is not to be used after this.
        list.Add(std::move(filter));
        return list.GetAsString();
    }

    static const std::vector<std::string>& Shown() {
        static const std::vector<std::string> cells = {"UPayMuniment", "UPayDoc",   "UPayValue",      "UBtmQnt",
                                                       "UBtmTotal",    "UBtmPayTotal", "UBilValue", "UpCostValue",
                                                       "BtmUpCostValue", "BatchProfit"};
        return cells;
    }
    // BatchProfit is shown in both sections: the Detail row has it before any cost, and each
    // UpCost row after taking off its own share, so the last row of a line carries the final
    // profit.
    kvtest::TReportDump Sales(const stctest::TRunParams& vParams) {
        return RunReport<TrepBatchSales>(vParams, {{"Detail", {"BilID", "MatName", "BtmQnt", "BtmTotal", "BatchProfit"}},
                                                   {"UpCost", Shown()}});
    }
};

} // namespace

// The batch costs 1,000 + 200 for 100, or 12 a unit. Selling 10 at 30 brings 300 and takes 120 of
// that cost, leaving 180.
TEST_F(TstcReportsBatchesTest, TheFreightOfTheBatchPurchaseFallsOnTheSoldQuantity) {
    // 100 of sugar in batch 7 for a bill of 1,000, with a freight of 200.
    const Int64 buy = BatchBill(stctest::kindBuy, stctest::accSupplier, 1, {{3, "100", 10, "0"}}, {stcrbtBatch});
    ASSERT_NE(Pay(stcrbtUpCost, buy, "200", "شحن 17"), 0);
    // 10 of them sold at 30, a line of batch 8 (no up-costs) and a line without a batch.
    const Int64 sale = BatchBill(stctest::kindSale, stctest::accCustomer, -1,
                                 {{3, "10", 30, "0"}, {3, "4", 25, "0"}, {3, "1", 30, "0"}},
                                 {stcrbtBatch, stcrbtOtherBatch, 0});
    // A sale-side commission of 50 on the sale bill.
    ASSERT_NE(Pay(stcrbtSalePay, sale, "50", "عمولة 3"), 0);
    // The group's name is what the filter looks up for this user. Its -5 matches no kind and adds
    // no row.
    Session->WriteRegistry("FilterIDs_Muniments", Session->UserID(), "مصاريف البيع",
                           std::string("{" + std::to_string(stcrbtSalePay) + ",-5}"));

    const std::string id = std::to_string(sale);
    // Without the filter the commission stays out, and the line of batch 8 has no UpCost row at
    // all.
    const kvtest::TReportDump without = Sales(Bag());
    EXPECT_EQ(Lines(without, {"Detail", "UpCost"}),
              (std::vector<std::string>{"Detail " + id + " سكر -10 -300 300",
                                        "UpCost شحن وجمارك شحن 17 200 100 1000 1000 1000 200 120 180",
                                        "Detail " + id + " سكر -4 -100 100"}))
        << "the purchase, the line without a batch and the sale-side payment are left out\n"
        << without.Text();

    const kvtest::TReportDump with = Sales(Bag({{"Filters", SalePayFilter("مصاريف البيع")}}));
    // A sale-side payment is taken whole on each line: 180 - 50 = 130 on the first and 100 - 50 =
    // 50 on the second. It has no purchase line behind it, so quantity, line total and bill value
    // are 0.
    EXPECT_EQ(Lines(with, {"Detail", "UpCost"}),
              (std::vector<std::string>{"Detail " + id + " سكر -10 -300 300",
                                        "UpCost شحن وجمارك شحن 17 200 100 1000 1000 1000 200 120 180",
                                        "UpCost عمولة بيع عمولة 3 50 0 0 50 0 50 50 130",
                                        "Detail " + id + " سكر -4 -100 100",
                                        "UpCost عمولة بيع عمولة 3 50 0 0 50 0 50 50 50"}))
        << "the commission lowers each line's profit by 50 whatever its quantity\n"
        << with.Text();
    for (const kvtest::TReportDumpRow* row : with.Of({"UpCost"}))
        EXPECT_NE(row->Data("Muniment"), "") << row->JData;

    // The one row left is the freight, which does not depend on the filter.
    const kvtest::TReportDump unknown = Sales(Bag({{"Filters", SalePayFilter("لا توجد")}}));
    EXPECT_EQ(Lines(unknown, {"UpCost"}).size(), 1u) << "a group the user has not saved adds nothing\n" << unknown.Text();
}

TEST_F(TstcReportsBatchesTest, TheSharesFollowTheLineValueThenTheCostFactors) {
    // Fills the fields directly, so the shares are checked without bills. Amounts are passed as
    // text and go through WriterMoney.
    const auto item = [](const char* vPay, const char* vDebit, const char* vCredit, const char* vQnt,
                              const char* vTotal, const char* vFactor, const char* vSumFactor) {
        auto made = std::make_unique<TUpCostItem>(nullptr);
        made->FPayValue = stctest::WriterMoney(vPay);
        made->FBilDebit = stctest::WriterMoney(vDebit);
        made->FBilCredit = stctest::WriterMoney(vCredit);
        made->FBtmQnt = stctest::WriterMoney(vQnt);
        made->FBtmTotal = stctest::WriterMoney(vTotal);
        made->FBtmFactor = stctest::WriterMoney(vFactor);
        made->FBtmSumFactor = stctest::WriterMoney(vSumFactor);
        return made;
    };
    // Items made by hand, in a list that loaded no payments (its total is 0).
    struct TPlain {
        const char* Name;
        const char* Pay;
        const char* Debit;
        const char* Credit;
        const char* Qnt;
        const char* Total;
        const char* Factor;
        const char* SumFactor;
        // The quantity sold, handed to BtmUpCostValue; UpCost and Share are the expected results.
        // First case: 200 * 1000 / 1000 = 200 for the line, and 10 sold of 100 carry 20. A bill of
        // value 0 goes by the factors instead: 90 * 1 / 3 = 30, and 3 of 30 carry 3.
        const char* Sold;
        const char* UpCost;
        // Comes out as 0 when the purchase quantity is 0, although the line's up-cost there is 90
        // * 600 / 1000 = 54.
        const char* Share;
    } const plain[] = {
        {"by the line's value", "200", "1000", "0", "100", "1000", "0", "0", "10", "200", "20"},
        {"a bill of value 0: by the cost factor", "90", "500", "500", "30", "600", "1", "3", "3", "30", "3"},
        {"no value and no factors", "90", "0", "0", "30", "600", "0", "0", "3", "0", "0"},
        {"a purchase line of quantity 0", "90", "1000", "0", "0", "600", "0", "0", "3", "54", "0"},
        {"a credit bill, rounded to four decimals", "100", "0", "3", "3", "1", "0", "0", "1", "33.3333", "11.1111"},
    };
    for (const TPlain& c : plain) {
        SCOPED_TRACE(c.Name);
        TUpCostList alone(nullptr);
        std::unique_ptr<TUpCostItem> made = item(c.Pay, c.Debit, c.Credit, c.Qnt, c.Total, c.Factor, c.SumFactor);
        // The item was made without a list, so it is linked by hand before its figures are asked
        // for.
        made->FList = &alone;
        // Taken before the move, because the list owns the item afterwards; the pointer holds as
        // long as alone does.
        const TUpCostItem* kept = made.get();
        (void)alone.Add(std::move(made));
        EXPECT_EQ(rtl::CurrToStr(kept->UpCostValue()), c.UpCost);
        // Without a loaded total the line's share of the payments is 0.
        EXPECT_EQ(rtl::CurrToStr(kept->BtmPayTotal()), "0");
        EXPECT_EQ(rtl::CurrToStr(kept->BtmUpCostValue(stctest::WriterMoney(c.Sold))), c.Share);
    }
    // A sale-side item ignores quantity and bill value: all three figures equal the payment, for 1
    // sold as for 1000. It belongs to no list.
    TUpCostItem sale(nullptr);
    sale.FIsSale = true;
    sale.FPayValue = stctest::WriterMoney("50");
    EXPECT_EQ(rtl::CurrToStr(sale.BtmUpCostValue(stctest::WriterMoney("1"))), "50");
    EXPECT_EQ(rtl::CurrToStr(sale.BtmUpCostValue(stctest::WriterMoney("1000"))), "50");
    EXPECT_EQ(rtl::CurrToStr(sale.UpCostValue()), "50");
    EXPECT_EQ(rtl::CurrToStr(sale.BtmPayTotal()), "50");
}

TEST_F(TstcReportsBatchesTest, TheSaleSideKindsReachTheStatementAsIntegersOnly) {
    const Int64 sale = BatchBill(stctest::kindSale, stctest::accCustomer, -1, {{3, "2", 30, "0"}}, {stcrbtBatch});
    ASSERT_NE(Pay(stcrbtSalePay, sale, "50", "عمولة 4"), 0);
    // The stored group mixes the kind's id with text that is not a number.
    Session->WriteRegistry("FilterIDs_Muniments", Session->UserID(), "مجموعة خطرة",
                           std::string("{" + std::to_string(stcrbtSalePay) + ",1) or (1=1}"));
    // Kept so that the list of kinds built for the statement can be read after the run.
    std::unique_ptr<TrepBatchSales> report;
    const kvtest::TReportDump dump = RunReport<TrepBatchSales>(Bag({{"Filters", SalePayFilter("مجموعة خطرة")}}),
                                                               {{"UpCost", Shown()}}, &report);
    // An opening parenthesis would mean that the group's text was passed on as it stands.
    EXPECT_EQ(report->pmrBatchSaleArr.find('('), std::string::npos) << report->pmrBatchSaleArr;
    // No purchase is recorded in this test, so the commission is the sole payment an UpCost row
    // may show. Having no such row is accepted too.
    for (const std::string& line : Lines(dump, {"UpCost"}))
        EXPECT_NE(line.find("عمولة 4"), std::string::npos) << line;
}

// The up-cost rows of a line are its own batch's payments, however many the
// line before it had.
TEST_F(TstcReportsBatchesTest, EachLineShowsItsOwnBatchsPaymentsWhateverTheLineBeforeHad) {
    // Batch 7 gets two payments and batch 8 one, and the sale lines run 7, 8, 7. The number of
    // rows thus falls from two to one and rises again, which would expose rows left over or lost
    // between lines.
    const Int64 buy = BatchBill(stctest::kindBuy, stctest::accSupplier, 1, {{3, "100", 10, "0"}}, {stcrbtBatch});
    ASSERT_NE(Pay(stcrbtUpCost, buy, "200", "شحن 7"), 0);
    ASSERT_NE(Pay(stcrbtUpCost, buy, "40", "جمارك 7"), 0);
    const Int64 other = BatchBill(stctest::kindBuy, stctest::accSupplier, 1, {{3, "50", 10, "0"}}, {stcrbtOtherBatch});
    ASSERT_NE(Pay(stcrbtUpCost, other, "30", "شحن 8"), 0);
    (void)BatchBill(stctest::kindSale, stctest::accCustomer, -1, {{3, "1", 30, "0"}, {3, "2", 30, "0"}, {3, "3", 30, "0"}},
                    {stcrbtBatch, stcrbtOtherBatch, stcrbtBatch});
    const kvtest::TReportDump dump = Sales(Bag());
    std::string rows;
    // Both sections are taken in one pass to keep their order: "|" and the quantity open a sale
    // line, and the documents of its payments follow.
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail", "UpCost"}))
        rows += row->Section == "Detail" ? "|" + row->Cell("BtmQnt") + ":" : " " + row->Cell("UPayDoc");
    EXPECT_EQ(rows, "|-1: شحن 7 جمارك 7|-2: شحن 8|-3: شحن 7 جمارك 7") << dump.Text();
}

// One batch bought once with its freight and sold over several lines of two
// bills: each line's up-cost row carries the same payment and gives the line
// its share by the quantity sold, so the shares add up to the sold part of
// the purchase's value and freight.
TEST_F(TstcReportsBatchesTest, ABatchSoldOverSeveralLinesGivesEachLineItsShare) {
    // 100 in batch 7 for 1,000 with a freight of 200: 12 a unit landed.
    const Int64 buy = BatchBill(stctest::kindBuy, stctest::accSupplier, 1, {{3, "100", 10, "0"}}, {stcrbtBatch});
    ASSERT_NE(Pay(stcrbtUpCost, buy, "200", "شحن ٢٠٢٤/٧"), 0);
    // Two lines of one bill and a line of another draw on the same batch, so sharing is checked
    // within a bill and across bills.
    const Int64 first = BatchBill(stctest::kindSale, stctest::accCustomer, -1, {{3, "10", 30, "0"}, {3, "20", 30, "0"}},
                                  {stcrbtBatch, stcrbtBatch});
    const Int64 second = BatchBill(stctest::kindSale, stctest::accCustomer, -1, {{3, "5", 40, "0"}}, {stcrbtBatch});
    const kvtest::TReportDump dump = Sales(Bag());
    // This part is the same on every line because it describes the purchase and its payment; the
    // share and the profit are appended per line.
    const std::string freight = "UpCost شحن وجمارك شحن ٢٠٢٤/٧ 200 100 1000 1000 1000 200 ";
    // At 12 a unit, 10, 20 and 5 sold carry 120, 240 and 60, together 420 = 35 * 12. The profits
    // are 300 - 120 = 180, 600 - 240 = 360 and 200 - 60 = 140.
    EXPECT_EQ(Lines(dump, {"Detail", "UpCost"}),
              (std::vector<std::string>{"Detail " + std::to_string(first) + " سكر -10 -300 300", freight + "120 180",
                                        "Detail " + std::to_string(first) + " سكر -20 -600 600", freight + "240 360",
                                        "Detail " + std::to_string(second) + " سكر -5 -200 200", freight + "60 140"}))
        << dump.Text();
}
