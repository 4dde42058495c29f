// Bill notes: the spreading of a value over a bill's lines and of a share
// over its taxes, and the notes made on a firm database with their document
// (read by jq) and voucher in the caller's transaction.

#include "modules/stock/agent/stcClassesNotes.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"
#include "modules/stock/tests/stcNotesJq.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> cnTexts(const std::vector<Currency>& vValues) {
    std::vector<std::string> texts;
    for (const Currency& value : vValues)
        texts.push_back(rtl::CurrToStr(value));
    return texts;
}

Currency cnMoney(const char* vText) {
    return Currency::FromDouble(std::stod(vText));
}

enum : Integer { cnCredit = 61, cnDebit = 62 };

class TstcNotesTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        AddKind<TSaleCreditNoteMuniment>(cnCredit, "إشعار دائن", "SaleCreditNote",
                                         [](TSaleCreditNoteMuniment& vKind) { vKind.SetAccMaterial(510); });
        AddKind<TSaleDebitNoteMuniment>(cnDebit, "إشعار مدين", "SaleDebitNote",
                                        [](TSaleDebitNoteMuniment& vKind) { vKind.SetAccMaterial(510); });
    }
    // A sale of kind vKind whose lines have these totals (stored negative,
    // as sales store them), the first taxed at 15 % with tax 8.
    void Sale(Int64 vBill, const std::vector<const char*>& vTotals, const char* vCredit, Integer vKind = stctest::bgSale) {
        const std::string bill = std::to_string(vBill);
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\", \"BilAccount\", \"BilWarehouse\", "
            "\"BilCur\", \"BilEqu\") values (" +
            bill + ", '2024-03-05', " + std::to_string(vKind) + ", 501, 101, 1, 1)");
        for (size_t i = 0; i < vTotals.size(); ++i)
            Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
                "\"BtmUnity\", \"BtmQnt\", \"BtmCredit\", \"BtmTotal\", \"BtmCurTotal\") values (" +
                bill + ", " + std::to_string(i) + ", '2024-03-05', 101, 3, 50, -2, 2, -" + vTotals[i] + ", -" +
                vTotals[i] + ")");
        Run("insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\") "
            "values (" +
            bill + ", 0, 8, 15, 1)");
        Run("update \"Bills\" set \"BilCredit\" = " + std::string(vCredit) + " where \"BilID\" = " + bill);
    }
    Int64 Note(Integer vKind, Int64 vBill, const char* vValue) {
        TkvcSQLTransaction& transaction = Transaction();
        transaction.Start();
        Int64 id = 0;
        try {
            id = stcClasses::CreateBilNote(*Agent, transaction, vKind, vBill, cnMoney(vValue), "خصم لاحق");
        } catch (...) {
            transaction.Rollback();
            throw;
        }
        transaction.Commit();
        return id;
    }
    std::string Data(Int64 vNote) {
        return Sql("select \"BaltData\" from \"BilAlters\" where \"BaltID\" = " + std::to_string(vNote));
    }
};

} // namespace

TEST(stcClassesNotes, AValueIsSpreadByTheLinesTotalsAndTheLastTakesTheRest) {
    const struct {
        const char* Trace;
        std::vector<Currency> Totals;
        const char* Value;
        const char* Base;
        std::vector<std::string> Shares;
    } cases[] = {
        {"50, 30, 20 of 100", {Currency(50), Currency(30), Currency(20)}, "10", "100", {"5", "3", "2"}},
        {"thirds", {Currency(1), Currency(1), Currency(1)}, "10", "3", {"3.3333", "3.3333", "3.3334"}},
        {"a last line of 0 takes nothing", {Currency(1), Currency(1), Currency()}, "10", "3",
         {"3.3333", "6.6667", "0"}},
        {"signed totals count by their size", {Currency(-50), Currency(-50)}, "10", "-100", {"5", "5"}},
        {"no base", {Currency(1)}, "10", "0", {"0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        EXPECT_EQ(cnTexts(stcClasses::SpreadShares(c.Totals, cnMoney(c.Value), cnMoney(c.Base))), c.Shares);
    }
}

TEST(stcClassesNotes, TheTaxesOfAShareComeFromItsNet) {
    const struct {
        const char* Trace;
        const char* Total;
        std::vector<Currency> Rates;
        std::vector<std::string> Parts;
    } cases[] = {
        {"one tax of 15 %", "115", {Currency(15)}, {"15"}},
        {"10 % and 5 % over a net of 100", "115", {Currency(10), Currency(5)}, {"10", "5"}},
        {"the last takes the rounding rest", "10", {Currency(10), Currency(5)}, {"0.8696", "0.4347"}},
        {"a rate of 0", "115", {Currency(), Currency(15)}, {"0", "15"}},
        {"no taxes", "115", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        EXPECT_EQ(cnTexts(stcClasses::SplitTaxes(cnMoney(c.Total), c.Rates)), c.Parts);
    }
}

TEST_F(TstcNotesTest, ANoteSpreadsOverTheSaleAndPostsItsVoucherOnce) {
    if (!kvtest::HaveTool("jq")) GTEST_SKIP() << "jq is not installed";
    Sale(7000000001, {"50", "30", "20"}, "100");
    const Int64 note = Note(cnCredit, 7000000001, "10");
    ASSERT_NE(note, 0);
    EXPECT_EQ(Sql("select count(*) from \"BilAlters\""), "1");
    EXPECT_EQ(Sql("select max(\"BaltID\") from \"BilAlters\""), std::to_string(note)) << "the new note's id";
    const std::string data = Data(note);
    EXPECT_EQ(stctest::NotesJq(data, "[.items[] | [.Number, .Total, .Tax, .Qnt, .ID]]"),
              "[[0,5,0.6522,2,7000000001],[1,3,null,2,7000000001],[2,2,null,2,7000000001]]");
    EXPECT_EQ(stctest::NotesJq(data, "[.count, .icount, .links]"),
              "[1,3,[{\"ID\":7000000001,\"Muniment\":41}]]");
    EXPECT_EQ(stctest::NotesJq(data, ".items[0].Taxes"), "[{\"ID\":8,\"Rate\":15,\"Tax\":0.6522}]");
    EXPECT_EQ(Sql("select \"BaltRefID\" || ' ' || \"BaltAccount\" || ' ' || \"BaltNote\" from \"BilAlters\""),
              "7000000001 501 خصم لاحق");

    // Net 9.3478 back to the customer through the material account, the
    // output tax returned.
    const std::string voucher = "select string_agg(i.\"ItmAccount\" || ':' || trim_scale(i.\"ItmCurDebit\") || '/' || "
                                "trim_scale(i.\"ItmCurCredit\"), ' ' order by i.\"ItmNumber\") from \"VouItems\" i join "
                                "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouRefID\" = " +
                                std::to_string(note);
    EXPECT_EQ(Sql(voucher), "510:9.3478/0 501:0/9.3478 520:0.6522/0 501:0/0.6522");
    const std::string id = Sql("select \"VouID\" from \"Vouchers\" where \"VouRefID\" = " + std::to_string(note));
    Transaction().Start();
    EXPECT_EQ(std::to_string(stcClasses::WriteBilNoteVoucher(*Agent, note)), id) << "the same voucher, rewritten";
    Transaction().Commit();
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouRefID\" = " + std::to_string(note)), "1");
    EXPECT_EQ(Sql(voucher), "510:9.3478/0 501:0/9.3478 520:0.6522/0 501:0/0.6522");
}

TEST_F(TstcNotesTest, TheLastLineTakesTheRoundingRestAndAZeroLineTakesNothing) {
    if (!kvtest::HaveTool("jq")) GTEST_SKIP() << "jq is not installed";
    Sale(7000000002, {"1", "1", "1"}, "3");
    EXPECT_EQ(stctest::NotesJq(Data(Note(cnDebit, 7000000002, "10")), "[.items[].Total]"),
              "[3.3333,3.3333,3.3334]");
    Sale(7000000003, {"1", "1", "0"}, "2");
    EXPECT_EQ(stctest::NotesJq(Data(Note(cnCredit, 7000000003, "10")), "[.icount, [.items[] | [.Number, .Total]]]"),
              "[2,[[0,5],[1,5]]]");
}

TEST_F(TstcNotesTest, TheTaxContainedInATotalOf115At15PercentIs15) {
    if (!kvtest::HaveTool("jq")) GTEST_SKIP() << "jq is not installed";
    Sale(7000000004, {"115"}, "115");
    EXPECT_EQ(stctest::NotesJq(Data(Note(cnCredit, 7000000004, "115")), "[.items[0].Total, .items[0].Tax]"),
              "[115,15]");
}

TEST_F(TstcNotesTest, APurchaseAnUnknownBillOrAKindThatIsNoNoteGetNoNote) {
    Sale(7000000005, {"50"}, "0", stctest::bgBuy);
    Sale(7000000006, {"50"}, "50");
    EXPECT_EQ(Note(cnCredit, 7000000005, "10"), 0) << "no credit total";
    EXPECT_EQ(Note(cnCredit, 0, "10"), 0);
    EXPECT_EQ(Note(cnCredit, 7000000099, "10"), 0);
    EXPECT_EQ(Note(stctest::bgSale, 7000000006, "10"), 0) << "a sale kind is no note kind";
    EXPECT_EQ(Sql("select count(*) from \"BilAlters\""), "0");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "0");
    Transaction().Start();
    EXPECT_EQ(stcClasses::WriteBilNoteVoucher(*Agent, 5), 0) << "no such note";
    EXPECT_EQ(stcClasses::LookupBilAlterInfo(*Agent, 5).ID, 0);
    Transaction().Commit();
}

TEST_F(TstcNotesTest, AFailingVoucherLeavesNoNote) {
    // The kind has no material account: the voucher cannot post its net.
    Kind(cnCredit)->SetAccMaterial(0);
    Sale(7000000007, {"50"}, "50");
    EXPECT_ANY_THROW((void)Note(cnCredit, 7000000007, "10"));
    EXPECT_EQ(Sql("select count(*) from \"BilAlters\""), "0") << "the note and its voucher stand or fall together";
}
