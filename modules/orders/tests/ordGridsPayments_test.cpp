// The order payments grid on the order writer's firm: an order id typed into
// the grid fills its row with the order's number, account, branch,
// sub-account, warehouse, currency and amounts, the dealer left empty; 0,
// an unknown id and an order of a kind the user may not use are refused
// alike; the account's orders still open by a whole unit come oldest first.
#include "modules/orders/tests/ordWriterFirm.h"

#include "modules/orders/controls/ordGridsPayments.h"

#include "framework/engines/prmEnginesValidator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using stctest::WriterMoney;

constexpr Int64 cOpgRequest = 7000000301; // 1,150 riyals asked, 150 paid
constexpr Int64 cOpgEarlier = 7000000302; // an earlier order, open
constexpr Int64 cOpgSettled = 7000000303; // open by half a unit
constexpr Int64 cOpgOther = 7000000304;   // another account's

// Exposes the hook the base calls.
class TOpgGrid : public TOrdersPayGrid {
public:
    using TOrdersPayGrid::DoAcceptID;
};

class TordGridsPaymentsTest : public ordtest::TordWriterFirmTest {
public:
    void SetUp() override {
        ordtest::TordWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Order(cOpgRequest, stctest::accCustomer, "2024-03-05", "1150", "1150", "150");
        Order(cOpgEarlier, stctest::accCustomer, "2024-03-02", "80", "80", "0");
        Order(cOpgSettled, stctest::accCustomer, "2024-03-01", "40", "40", "39.5");
        Order(cOpgOther, stctest::accSupplier, "2024-03-01", "60", "60", "0");
        Kind = rtl::New<TOrdersPayMuniment>();
        prmEngines::Validator()->Clear();
    }
    void TearDown() override {
        prmEngines::Validator()->Clear();
        ordtest::TordWriterFirmTest::TearDown();
    }
    // A sale request of vCurCredit riyals for vAccount, and what its journal
    // has had: element debit and credit.
    void Order(Int64 vID, Integer vAccount, const char* vDate, const char* vCurCredit, const char* vElmDebit,
               const char* vElmCredit) {
        const std::string id = std::to_string(vID);
        Run("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdAccount\", \"OrdDate\", \"OrdCur\", \"OrdEqu\", "
            "\"OrdCurDebit\", \"OrdCurCredit\", \"OrdWarehouse\", \"OrdBranch\", \"OrdDoc\", \"OrdNote\", "
            "\"OrdMunNumber\") values (" +
            id + ", " + std::to_string(ordtest::kindRequest) + ", " + std::to_string(vAccount) + ", '" + vDate +
            "', 1, 1, 0, " + vCurCredit + ", 101, 71, 'عقد توريد 2024/17', 'طلب مؤسسة النور للتجارة والمقاولات العامة', '" +
            std::to_string(vID % 1000) + "')");
        Run(std::string("update \"Journals\" set \"JurElmDebit\" = ") + vElmDebit + ", \"JurElmCredit\" = " +
            vElmCredit + " where \"JurID\" = (select \"OrdJournal\" from \"Orders\" where \"OrdID\" = " + id + ")");
    }
    std::unique_ptr<TOpgGrid> Grid() {
        std::unique_ptr<TOpgGrid> grid = rtl::New<TOpgGrid>();
        grid->SetMuniment(Kind.get());
        return grid;
    }

    std::unique_ptr<TOrdersPayMuniment> Kind;
};

} // namespace

TEST_F(TordGridsPaymentsTest, ATypedOrderIdFillsTheRowAndZeroOrAnUnknownIdIsRefused) {
    std::unique_ptr<TOpgGrid> grid = Grid();
    const TBilPayItem item = grid->DoLookupBilPayInfo(cOpgRequest);
    ASSERT_EQ(item.ID, cOpgRequest);
    EXPECT_EQ(item.MunNumber, "301");
    EXPECT_EQ(item.Account, stctest::accCustomer);
    EXPECT_EQ(item.Branch, 71);
    EXPECT_EQ(item.Warehouse, 101);
    EXPECT_EQ(item.SubAccount, 0);
    EXPECT_EQ(item.Cur.ID, 1);
    EXPECT_EQ(item.Cur.Equ, 1);
    EXPECT_EQ(item.CurCredit, WriterMoney("1150"));
    EXPECT_EQ(item.Doc, "عقد توريد 2024/17");
    EXPECT_EQ(item.MunName, "طلب مبيعات");
    EXPECT_EQ(item.Dealer, 0) << "an order names no dealer to pay";
    EXPECT_TRUE(item.DlrName.empty());
    EXPECT_NE(item.JurInfo.ID, 0) << "the order's journal";
    EXPECT_EQ(item.JurInfo.ElmDebit - item.JurInfo.ElmCredit, 1000);
    EXPECT_EQ(item.BillsPayMuniment, Kind.get());

    for (const Int64 refused : {Int64{0}, Int64{9999999999999}}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(grid->DoLookupBilPayInfo(refused).ID, 0);
        EXPECT_FALSE(grid->DoAcceptID(refused));
    }
    grid->SetActiveRow(0);
    EXPECT_TRUE(grid->DoAcceptID(cOpgRequest));
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->IDCol->AsInt64(), cOpgRequest);
    EXPECT_EQ(grid->RowRecordID(0), cOpgRequest);
    EXPECT_EQ(grid->AccountCol->AsData64(), stctest::accCustomer);
    EXPECT_EQ(grid->DealerCol->AsData64(), 0);
}

TEST_F(TordGridsPaymentsTest, AnOrderOfAKindTheUserMayNotUseIsRefusedLikeAnUnknownOne) {
    AddUser("porter", "[]");
    ASSERT_NO_FATAL_FAILURE(LogInAlone("porter"));
    std::unique_ptr<TOpgGrid> grid = Grid();
    EXPECT_EQ(grid->DoLookupBilPayInfo(cOpgRequest).ID, 0) << "no kind of the user's";
    EXPECT_FALSE(grid->DoAcceptID(cOpgRequest));
}

TEST_F(TordGridsPaymentsTest, AnAccountsOrdersOpenByAWholeUnitComeOldestFirst) {
    const TSQLGather gather = TOrdersPayGrid::DoGatherAccBills(stctest::accCustomer);
    EXPECT_EQ(Read("select string_agg(\"BilID\"::text, ',') from (" + gather.MakeSelectSQL().str() + ") o"),
              std::to_string(cOpgEarlier) + "," + std::to_string(cOpgRequest))
        << "the order open by half a unit and the other account's are left out";
}
