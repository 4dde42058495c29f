// The voucher lines grid on its row store, over a firm database with the
// accounting schema and the administrator logged in: the cell rules that keep
// currency amount x rate = base amount, the account card's defaults, the
// complete actions, the checks before the save, the write and read of
// "VouItems" with their descriptor values, voucher models, and the grid
// painted in both reading directions.
#include "modules/accounting/grids/vqaGridsVouItems.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::Money;

// Drives the voucher lines grid cell by cell and compares what the cells, the validator's messages
// and the stored rows then hold. Context builds the voucher's values, Grid makes a grid on kind 12
// with them, and Line types an account and an amount and leaves that row active for further cells.
// The checks put their findings into one shared validator, which VigTakeMessages reads and
// empties, so it is called after each InitPostValidators. Stored rows are read back with SQL,
// apart from the grid's own reading.
constexpr Int64 cVigVoucher = 5000000123; // past 32 bits

TDateTime VigDay(Word vDay) {
    return rtl::EncodeDate(2026, 3, vDay);
}

// The messages of the validator that do not hold, then the list emptied.
struct TVigMessage {
    TprmValidateKind Kind;
    std::string Msg;
};
std::vector<TVigMessage> VigTakeMessages() {
    std::vector<TVigMessage> result;
    // Texts are copied out first, as Clear drops the items; without the clearing the next check
    // would count these messages too.
    for (const TprmValidateItem* item : *prmEngines::Validator())
        if (item->Kind() != vkOK) result.push_back({item->Kind(), item->Msg()});
    prmEngines::Validator()->Clear();
    return result;
}
Integer VigCount(const std::vector<TVigMessage>& vMessages, const std::string& vStart) {
    return static_cast<Integer>(std::count_if(vMessages.begin(), vMessages.end(), [&](const TVigMessage& m) {
        // Matches the start of the message only, so what follows is free: a date, or a row number
        // that the caller may add to vStart to narrow the count.
        return m.Msg.rfind(vStart, 0) == 0;
    }));
}

// Currencies 1 dinar (the base) and 2 dollar at 3.75; branches 31 and 32;
// accounts 100 cash, 101 a dollar bank account of branch 32, 102 needing a
// sub-account, 200, 201 and 202 sales, 300 a dealer; voucher kind 12; voucher
// cVigVoucher of 2026-03-01 in dinars.
class TVigGridTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'دينار', 1), "
             "(2, 'دولار', 3.75)");
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (31, 'المركز'), (32, 'فرع البصرة')");
        // Only 101 has a currency and a branch on its card, and only 102 asks for a sub-account;
        // the other accounts leave a line's currency and branch alone.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"AccCurID\", \"AccBrnID\", "
             "\"AccUseSubAccount\") values (100, 'الصندوق', '1101', null, null, false), "
             "(101, 'حساب البنك بالدولار', '1102', 2, 32, false), (102, 'المشاريع', '1201', null, null, true), "
             "(200, 'المبيعات', '4101', null, null, false), (201, 'مبيعات الجملة', '4102', null, null, false), "
             "(202, 'مبيعات التجزئة', '4103', null, null, false), (300, 'مندوب المبيعات الشمالي', '2101', null, null, "
             "false)");
        Exec("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (800, 'مشروع البناء', '01')");
        Exec("insert into \"Batches\" (\"ElmID\", \"ElmName\") values (900, 'الدفعة الأولى')");
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\") values (12, 'قيد يومية', 'Vouchers', false, 0, '')");
        Exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\") values (" +
             std::to_string(cVigVoucher) + ", 12, '2026-03-01')");
        ASSERT_NE(LogIn(), nullptr);
        // The validator is shared, and messages left by the login or an earlier test would be
        // counted with this test's own.
        prmEngines::Validator()->Clear();
    }
    void TearDown() override {
        prmEngines::Validator()->Clear();
        TAccSessionTest::TearDown();
    }
    // The voucher's context: 1 March 2026, in vCur at vEqu, dealer vDealer.
    std::shared_ptr<IMiscParams> Context(Integer vCur = 1, double vEqu = 1, Integer vDealer = 0) {
        // Holds what a line falls back on: WriteGrid puts VouDate and the dealer on lines without
        // their own, and a dealer of 0 is stored as null.
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("VouDate")->SetAsDateTime(VigDay(1));
        params->GetParam("CurID")->SetAsInteger(vCur);
        params->GetParam("CurName")->SetAsString(vCur == 2 ? "دولار" : "دينار");
        params->GetParam("CurEqu")->SetAsDouble(vEqu);
        params->GetParam("VouAccDealer")->SetAsInteger(vDealer);
        return params;
    }
    std::unique_ptr<TvqaVouItemsGrid> Grid(Integer vCur = 1, double vEqu = 1, Integer vDealer = 0) {
        auto grid = rtl::New<TvqaVouItemsGrid>();
        grid->ContextParams = Context(vCur, vEqu, vDealer);
        // The kind set here is stored with the lines as 12, and its descriptor group gives the
        // grid its extra columns.
        grid->SetMuniment(12);
        return grid;
    }
    // A line on vAccount of a currency debit or (negative) credit, typed.
    void Line(TvqaVouItemsGrid& vGrid, Integer vRow, Integer vAccount, const char* vAmount) {
        vGrid.SetActiveRow(vRow);
        // The id, then a text: what an accepted look-up writes.
        vGrid.AccountCol->SetDataInfo(vAccount, std::to_string(vAccount));
        // The account went in before the amount, so its card has already set currency and rate: on
        // 101 a typed 100 becomes 375 in base. The sign picks the side, a minus is turned into a
        // positive credit, and zero counts as a debit.
        const Currency amount = Money(vAmount);
        if (amount >= Currency())
            vGrid.CurDebitCol->SetAsCurrency(amount);
        else
            vGrid.CurCreditCol->SetAsCurrency(Currency() - amount);
    }
    std::string StoredLines() {
        // One text per line as number:account:debit/credit:date:dealer:batch. A null key would
        // make the whole text null, so it is written as a dash.
        return Sql("select string_agg(\"ItmNumber\" || ':' || \"ItmAccount\" || ':' || \"ItmDebit\" || '/' || "
                   "\"ItmCredit\" || ':' || to_char(\"ItmDate\", 'YYYY-MM-DD') || ':' || coalesce(\"ItmAccDealer\"::text, '-') || ':' || "
                   "coalesce(\"ItmBatch\"::text, '-'), ' ' order by \"ItmNumber\") from \"VouItems\" where "
                   "\"ItmMaster\" = " +
                   std::to_string(cVigVoucher));
    }
};

// Typing into one side clears the other and keeps base = currency x rate.
TEST_F(TVigGridTest, TypedAmountsKeepTheBaseAmountsAndTheRateTogether) {
    auto grid = Grid(2, 3.75);
    grid->SetActiveRow(0);
    grid->CurCreditCol->SetAsCurrency(Money("7"));
    grid->CurDebitCol->SetAsCurrency(Money("100"));
    EXPECT_EQ(grid->CurrCol->AsData64(), 2) << "an empty line takes the voucher's currency";
    EXPECT_EQ(grid->DebitCol->AsCurrency(), Money("375"));
    EXPECT_EQ(grid->CurCreditCol->AsCurrency(), Currency());
    EXPECT_EQ(grid->CreditCol->AsCurrency(), Currency());

    // Typing the base side works backwards: 200 / 3.75 = 53.3333 after rounding to four decimals,
    // the debits are cleared, and the rate becomes 200 / 53.3333, a little above 3.75, so that the
    // three still agree.
    grid->CreditCol->SetAsCurrency(Money("200"));
    EXPECT_EQ(grid->CurCreditCol->AsCurrency(), Money("53.3333"));
    EXPECT_EQ(grid->CurDebitCol->AsCurrency(), Currency());
    EXPECT_EQ(grid->DebitCol->AsCurrency(), Currency());
    EXPECT_DOUBLE_EQ(grid->EquCol->AsDouble(), 200 / 53.3333);

    // With no rate, a base credit against a currency debit turns the line
    // around and gives the rate.
    grid->SetActiveRow(1);
    grid->CurrCol->SetDataInfo(2, "دولار");
    EXPECT_DOUBLE_EQ(grid->EquCol->AsDouble(), 3.75) << "the currency's rate";
    // With rate 0 the typed 10 stays without a base amount. The base credit of 50 then moves the
    // 10 over to the credit side, and the rate follows as 50 / 10 = 5.
    grid->EquCol->SetAsDouble(0);
    grid->CurDebitCol->SetAsCurrency(Money("10"));
    EXPECT_EQ(grid->DebitCol->AsCurrency(), Currency()) << "rate 0 leaves the base amounts";
    grid->CreditCol->SetAsCurrency(Money("50"));
    EXPECT_EQ(grid->CurCreditCol->AsCurrency(), Money("10"));
    EXPECT_EQ(grid->CurDebitCol->AsCurrency(), Currency());
    EXPECT_DOUBLE_EQ(grid->EquCol->AsDouble(), 5);

    // Rounded to four decimals.
    grid->SetActiveRow(2);
    grid->CurrCol->SetDataInfo(2, "دولار");
    grid->EquCol->SetAsDouble(3.7512);
    grid->CurDebitCol->SetAsCurrency(Money("33.3333"));
    EXPECT_EQ(grid->DebitCol->AsCurrency(), Money("125.0399")) << "125.03987496";
}

TEST_F(TVigGridTest, AnAccountsCardGivesTheLineItsCurrencyAndBranch) {
    auto grid = Grid();
    grid->SetActiveRow(0);
    // The amount is typed before the account here: the empty line takes dinars at 1, and the card
    // of 101 then has to change currency, rate and base amount together, 10 x 3.75 = 37.5.
    grid->CurDebitCol->SetAsCurrency(Money("10"));
    EXPECT_EQ(grid->DebitCol->AsCurrency(), Money("10"));
    grid->AccountCol->SetDataInfo(101, "حساب البنك بالدولار");
    EXPECT_EQ(grid->CurrCol->AsData64(), 2);
    EXPECT_EQ(grid->CurrCol->AsString(), "دولار");
    EXPECT_DOUBLE_EQ(grid->EquCol->AsDouble(), 3.75);
    EXPECT_EQ(grid->BranchCol->AsData64(), 32);
    EXPECT_EQ(grid->BranchCol->AsString(), "فرع البصرة");
    EXPECT_EQ(grid->DebitCol->AsCurrency(), Money("37.5")) << "recomputed at the card's rate";

    // An account without them leaves the line as it is.
    grid->AccountCol->SetDataInfo(100, "الصندوق");
    EXPECT_EQ(grid->CurrCol->AsData64(), 2);
    EXPECT_EQ(grid->BranchCol->AsData64(), 32);
    // Choosing the currency takes its rate afresh.
    grid->CurrCol->SetDataInfo(1, "دينار");
    EXPECT_DOUBLE_EQ(grid->EquCol->AsDouble(), 1);
    EXPECT_EQ(grid->DebitCol->AsCurrency(), Money("10"));
}

TEST_F(TVigGridTest, TheCompleteActionsBalanceTheVoucherOnTheCurrentRow) {
    auto grid = Grid();
    Line(*grid, 0, 100, "500");
    Line(*grid, 1, 200, "-120.25");
    grid->SetActiveRow(2);
    grid->AccountCol->SetDataInfo(201, "مبيعات الجملة");
    // The actions work on the current row, the cells on the active one. The two are set apart, and
    // the active row is set again after the action, so the test does not depend on where the
    // action leaves it.
    grid->SetCurRow(2);
    grid->LoComplete();
    grid->SetActiveRow(2);
    // 500 - 120.25 = 379.75 is what the credit side lacks; at rate 1 both amounts get it.
    EXPECT_EQ(grid->CreditCol->AsCurrency(), Money("379.75"));
    EXPECT_EQ(grid->CurCreditCol->AsCurrency(), Money("379.75"));
    EXPECT_EQ(grid->TotalDebit(), grid->TotalCredit());

    // Through the rate: a dollar line whose rate is made to balance.
    auto dollars = Grid(2, 3.75);
    Line(*dollars, 0, 100, "-750");
    dollars->SetActiveRow(0);
    // The first line starts in dollars from the context, so it is moved to dinars at rate 1 and
    // its amount typed again: a base credit of 750.
    dollars->CurrCol->SetDataInfo(1, "دينار");
    dollars->EquCol->SetAsDouble(1);
    dollars->CurCreditCol->SetAsCurrency(Money("750"));
    Line(*dollars, 1, 101, "100");
    dollars->SetCurRow(1);
    // LoComplete filled in an amount; HiComplete keeps the typed 100 and changes the rate, 750 /
    // 100 = 7.5, in place of the card's 3.75.
    dollars->HiComplete();
    dollars->SetActiveRow(1);
    EXPECT_DOUBLE_EQ(dollars->EquCol->AsDouble(), 7.5);
    EXPECT_EQ(dollars->DebitCol->AsCurrency(), Money("750"));
    EXPECT_EQ(dollars->TotalDebit(), dollars->TotalCredit());
}

TEST_F(TVigGridTest, TheChecksRefuseUnbalancedDatesAndBranchesAndMissingValues) {
    const std::string dateUnbalanced = prmLangs::_("accounts->msgDateUnbalanced");
    const std::string branchUnbalanced = prmLangs::_("accounts->msgBranchUnbalanced");
    const std::string emptyVoucher = prmLangs::_("accounts->msgEmptyVoucher");
    {
        SCOPED_TRACE("two dates that balance only together");
        auto grid = Grid();
        Line(*grid, 0, 100, "100");
        // Line leaves its row active, so the date goes on the line just typed. The totals agree at
        // 100, but 2 March has only the debit and 3 March only the credit: one message for each
        // day, the earlier first.
        grid->DateCol->SetAsDateTime(VigDay(2));
        Line(*grid, 1, 200, "-100");
        grid->DateCol->SetAsDateTime(VigDay(3));
        grid->InitPostValidators();
        const auto messages = VigTakeMessages();
        EXPECT_EQ(VigCount(messages, dateUnbalanced), 2);
        EXPECT_EQ(messages.size(), 2u);
        EXPECT_NE(messages[0].Msg.find("2026-03-02"), std::string::npos);
        EXPECT_NE(messages[1].Msg.find("2026-03-03"), std::string::npos);
    }
    {
        SCOPED_TRACE("two branches that balance only together");
        auto grid = Grid();
        // The same with branches: 80.5 is debited in 31 and credited in 32, so each branch is out
        // of balance by itself.
        Line(*grid, 0, 100, "80.5");
        grid->BranchCol->SetDataInfo(31, "المركز");
        Line(*grid, 1, 200, "-80.5");
        grid->BranchCol->SetDataInfo(32, "فرع البصرة");
        grid->InitPostValidators();
        const auto messages = VigTakeMessages();
        EXPECT_EQ(VigCount(messages, branchUnbalanced), 2);
        EXPECT_EQ(messages.size(), 2u);
    }
    {
        SCOPED_TRACE("no date on the line nor the voucher");
        auto grid = Grid();
        // With no voucher date to fall back on, the lines have none. Two lines lack it, yet a
        // single message comes.
        grid->ContextParams->GetParam("VouDate")->SetAsDateTime(TDateTime());
        Line(*grid, 0, 100, "5");
        Line(*grid, 1, 200, "-5");
        grid->InitPostValidators();
        const auto messages = VigTakeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].Msg, "التاريخ غير محدد");
    }
    {
        SCOPED_TRACE("an empty grid");
        auto grid = Grid();
        grid->InitPostValidators();
        const auto messages = VigTakeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].Msg, emptyVoucher + "{$t-}");
    }
    {
        SCOPED_TRACE("a repeated account, a missing sub-account, currency and rate");
        auto grid = Grid();
        // 5 - 3 - 2 = 0 keeps the voucher balanced, so only the repeat of 100 and the missing
        // sub-account of 102 are left to report. The repeat is a warning, the missing sub-account
        // an error. Rows are counted from 1 in the messages: row 2 of the grid is named 3.
        Line(*grid, 0, 100, "5");
        Line(*grid, 1, 100, "-3");
        Line(*grid, 2, 102, "-2");
        grid->InitPostValidators();
        auto messages = VigTakeMessages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].Kind, vkWarning);
        EXPECT_EQ(VigCount(messages, prmLangs::_("accounts->msgDuplicateAccount")), 1);
        EXPECT_NE(messages[0].Msg.find(": 2{$t-}"), std::string::npos) << "the second row is the repeat";
        EXPECT_EQ(messages[1].Kind, vkError);
        EXPECT_EQ(messages[1].Msg, prmLangs::_("accounts->msgEmptySubAccount") + " 3{$t-}");
        // Set by code without the cell rules, which would give the line the
        // voucher's currency again.
        grid->BeginUpdate();
        grid->SetActiveRow(2);
        grid->EquCol->SetAsDouble(0);
        grid->CurrCol->SetDataInfo(0, "");
        grid->EndUpdate();
        grid->InitPostValidators();
        messages = VigTakeMessages();
        EXPECT_EQ(VigCount(messages, prmLangs::_("accounts->msgEmptyCur") + " 3"), 1);
        EXPECT_EQ(VigCount(messages, prmLangs::_("accounts->msgEmptyEqu") + " 3"), 1);
    }
}

// The stored base amounts are the grid's rounded ones: they sum to the
// voucher's totals, whatever the currency amount x rate is in full.
TEST_F(TVigGridTest, WritingStoresTheCheckedBaseAmountsNumberedFromZero) {
    auto grid = Grid(2, 3.7512);
    // Chosen so that rounding shows: at 3.7512 the last, 0.0001, is 0.00037512 in full and 0.0004
    // when rounded.
    const char* credits[] = {"-33.3333", "-16.6667", "-0.0001"};
    for (Integer row = 0; row < 3; ++row) Line(*grid, row, 200 + row, credits[row]);
    grid->SetActiveRow(3);
    grid->AccountCol->SetDataInfo(100, "الصندوق");
    grid->SetCurRow(3);
    // The last row takes the sum of the three rounded credits as its debit, so the voucher
    // balances to the last decimal and the checks find nothing.
    grid->LoComplete();
    grid->InitPostValidators();
    EXPECT_TRUE(VigTakeMessages().empty());
    const Currency debit = grid->TotalDebit();
    ASSERT_EQ(debit, grid->TotalCredit());
    EXPECT_EQ(debit, Money("187.5604")) << "125.0399 + 62.5201 + 0.0004, each line rounded on its own";
    grid->SetActiveRow(1);
    grid->BatchCol->SetDataInfo(900, "الدفعة الأولى");
    grid->WriteGrid(cVigVoucher, Context(2, 3.7512));
    // Stored as shown (the column holds doubles: 33.3333 x 3.7512 in full is 125.03987496).
    EXPECT_EQ(Sql("select string_agg(\"ItmCredit\"::text, ',' order by \"ItmNumber\") || ' ' || "
                  "round(sum(\"ItmDebit\")::numeric, 4) || '/' || round(sum(\"ItmCredit\")::numeric, 4) from "
                  "\"VouItems\" where \"ItmMaster\" = " +
                  std::to_string(cVigVoucher)),
              "125.0399,62.5201,0.0004,0 187.5604/187.5604");
    EXPECT_EQ(Sql("select string_agg(\"ItmNumber\"::text, ',' order by \"ItmNumber\") from \"VouItems\" where "
                  "\"ItmMaster\" = " +
                  std::to_string(cVigVoucher)),
              "0,1,2,3");
    EXPECT_FALSE(grid->Modified());

    // Read and saved again: the same lines, the batch kept, numbers from 0.
    const std::string first = StoredLines();
    auto again = Grid(2, 3.7512);
    again->ReadGrid(cVigVoucher, Context(2, 3.7512));
    ASSERT_EQ(again->RowCount(), 4);
    again->SetActiveRow(1);
    EXPECT_EQ(again->BatchCol->AsData64(), 900);
    EXPECT_EQ(again->BatchCol->AsString(), "الدفعة الأولى");
    // Saving again replaces the lines rather than adding to them: four rows, numbers 0 to 3, and
    // the same text as before.
    again->WriteGrid(cVigVoucher, Context(2, 3.7512));
    EXPECT_EQ(StoredLines(), first);
}

TEST_F(TVigGridTest, ALineOnTheVouchersDateAndDealerReadsEmptyAndIsWrittenBackWithThem) {
    auto grid = Grid(1, 1, 300);
    Line(*grid, 0, 100, "40");
    Line(*grid, 1, 200, "-40");
    grid->DateCol->SetAsDateTime(VigDay(9));
    grid->WriteGrid(cVigVoucher, Context(1, 1, 300));
    EXPECT_EQ(StoredLines(), "0:100:40/0:2026-03-01:300:- 1:200:0/40:2026-03-09:300:-");
    auto again = Grid(1, 1, 300);
    again->ReadGrid(cVigVoucher, Context(1, 1, 300));
    ASSERT_EQ(again->RowCount(), 2);
    again->SetActiveRow(0);
    // A stored date or dealer equal to the voucher's is read back as empty; 9 March differs and is
    // shown. The next write fills the voucher's values in again, so the round trip changes nothing
    // in the table.
    EXPECT_EQ(again->DateCol->AsDateTime().Value, 0.0) << "the voucher's date";
    EXPECT_EQ(again->AccDealerCol->AsData64(), 0) << "the voucher's dealer";
    EXPECT_NE(again->AccountCol->AsString().find("الصندوق"), std::string::npos) << "code and name";
    again->SetActiveRow(1);
    EXPECT_EQ(again->DateCol->AsDateTime().Value, VigDay(9).Value);
    again->WriteGrid(cVigVoucher, Context(1, 1, 300));
    EXPECT_EQ(StoredLines(), "0:100:40/0:2026-03-01:300:- 1:200:0/40:2026-03-09:300:-");
}

// The lines go in one statement: each keeps what it was typed with, a long
// note whole, an empty document and note as empty texts, the keys it has not
// (branch, dealer, sub-account, batch) as nulls, amounts at the edge of the
// money range to four decimals.
TEST_F(TVigGridTest, AWriteStoresEveryLinesTextsKeysAndAmountsAsTyped) {
    std::string note;
    // Forty repeats give a note of about a thousand letters. It ends in a space, which the
    // comparison at the end expects back too.
    for (int i = 0; i < 40; ++i) note += "دفعة مقدمة عن عقد التوريد ";
    auto grid = Grid();
    // Two pairs that each balance, one of very large amounts and one at the smallest step of
    // 0.0001; both have to pass through the one statement without losing a digit.
    Line(*grid, 0, 100, "99999999999.9999");
    grid->SetActiveRow(0);
    grid->NoteCol->SetAsString(note);
    grid->DocCol->SetAsString("سند ١٢/٢٠٢٦");
    Line(*grid, 1, 200, "-99999999999.9999");
    Line(*grid, 2, 201, "0.0001");
    Line(*grid, 3, 202, "-0.0001");
    grid->WriteGrid(cVigVoucher, Context());
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"ItmNumber\", \"ItmFace\", \"ItmMuniment\", \"ItmAccount\", "
                  "\"ItmDebit\", \"ItmCredit\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmCur\", \"ItmEqu\", "
                  "\"ItmBranch\" is null, \"ItmAccDealer\" is null, \"ItmSubAccount\" is null, \"ItmBatch\" is null, "
                  "\"ItmJournal\" is null, \"ItmIsAuto\", \"ItmKind\", \"ItmDoc\" = '', \"ItmNote\" = '', "
                  "to_char(\"ItmDate\", 'YYYY-MM-DD')), ' ' order by \"ItmNumber\") from \"VouItems\" where "
                  "\"ItmMaster\" = " +
                  std::to_string(cVigVoucher)),
              "0|0|12|100|99999999999.9999|0|99999999999.9999|0.0000|1|1|t|t|t|t|t|f|0|f|f|2026-03-01 "
              "1|0|12|200|0|99999999999.9999|0.0000|99999999999.9999|1|1|t|t|t|t|t|f|0|t|t|2026-03-01 "
              "2|0|12|201|0.0001|0|0.0001|0.0000|1|1|t|t|t|t|t|f|0|t|t|2026-03-01 "
              "3|0|12|202|0|0.0001|0.0000|0.0001|1|1|t|t|t|t|t|f|0|t|t|2026-03-01");
    EXPECT_EQ(Sql("select \"ItmNote\" || '#' || \"ItmDoc\" from \"VouItems\" where \"ItmMaster\" = " +
                  std::to_string(cVigVoucher) + " and \"ItmNumber\" = 0"),
              note + "#سند ١٢/٢٠٢٦");
}

TEST_F(TVigGridTest, ResavingReplacesTheLinesDescriptorValues) {
    Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values "
         "(62, 'رقم الشيك', 0, '{VouItems}')");
    Exec("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values "
         "(5, 'الشيكات', 'VouItems', '{62}')");
    auto* kind = dynamic_cast<TVoucherMuniment*>(Session->Muniments().GetMunItem(12));
    ASSERT_NE(kind, nullptr);
    // The descriptor rows are stored after the login, and the group is then set on the kind object
    // the session already holds. That comes before Grid, whose SetMuniment call gives the grid its
    // column for descriptor 62.
    kind->SetDscGroup(5);
    auto grid = Grid();
    Line(*grid, 0, 100, "9");
    grid->DscCols()[62]->SetAsString("004512");
    Line(*grid, 1, 200, "-9");
    grid->WriteGrid(cVigVoucher, Context());
    // Written twice unchanged, then with the first value emptied and the second line given one.
    // Old values must go each time: no doubles from the second write and no 0=004512 after the
    // third. The number before the equals sign is the line's.
    grid->WriteGrid(cVigVoucher, Context());
    grid->SetActiveRow(0);
    grid->DscCols()[62]->SetAsString("");
    grid->SetActiveRow(1);
    grid->DscCols()[62]->SetAsString("004513");
    grid->WriteGrid(cVigVoucher, Context());
    EXPECT_EQ(Sql("select string_agg(\"DscdNumber\" || '=' || \"DscdValue\", ' ') from \"DscData\" where "
                  "\"DscdGuid\" = 'VouItems' and \"DscdID\" = " +
                  std::to_string(cVigVoucher)),
              "1=004513");
}

TEST_F(TVigGridTest, AModelComesBackAsLinesAndLeavesNoTableNorADoomedTransaction) {
    auto grid = Grid(2, 3.75);
    Line(*grid, 0, 101, "100");
    grid->SetActiveRow(0);
    grid->NoteCol->SetAsString("تحويل إلى فرع البصرة");
    grid->SubAccountCol->SetDataInfo(800, "مشروع البناء");
    Line(*grid, 1, 100, "-375");
    grid->SetActiveRow(1);
    // The 375 was first taken as dollars, from the context; choosing dinars and typing it again
    // makes the base credit 375, level with 100 x 3.75 on the first line.
    grid->CurrCol->SetDataInfo(1, "دينار");
    grid->CurCreditCol->SetAsCurrency(Money("375"));
    auto model = rtl::New<TVouModel>();
    grid->SaveToModel(*model);
    ASSERT_EQ(model->Count(), 2);
    EXPECT_EQ(model->Items(0)->Debit(), Money("375"));
    EXPECT_EQ(model->Items(0)->Currency(), 2);

    TkvcSQLTransaction* transaction = Session->Transaction();
    // The load runs inside an outer transaction. In PostgreSQL one failed statement blocks the
    // rest of its transaction, so a hidden error in LoadFromModel would show in Failed and spoil
    // the commit below.
    transaction->Start();
    auto loaded = Grid();
    loaded->LoadFromModel(*model);
    EXPECT_FALSE(transaction->Failed());
    // to_regclass gives null for a table that does not exist instead of raising an error, so a
    // missing table does not fail the transaction; 'none' means the temporary table is gone.
    std::unique_ptr<TkvcSQLCommand> probe =
        transaction->CreateCommand("select coalesce(to_regclass('pg_temp.\"ItmModels\"')::text, 'none')");
    ASSERT_TRUE(probe->Execute(true));
    EXPECT_EQ(kvFields::ReadAsString(probe->Fields()->Items(0)), "none");
    probe.reset();
    ASSERT_EQ(loaded->RowCount(), 2);
    EXPECT_TRUE(loaded->Modified()) << "new lines of the voucher";
    loaded->SetActiveRow(0);
    EXPECT_NE(loaded->AccountCol->AsString().find("حساب البنك بالدولار"), std::string::npos);
    EXPECT_EQ(loaded->CurrCol->AsString(), "دولار");
    EXPECT_NE(loaded->SubAccountCol->AsString().find("مشروع البناء"), std::string::npos);
    EXPECT_EQ(loaded->NoteCol->AsString(), "تحويل إلى فرع البصرة");
    EXPECT_EQ(loaded->DebitCol->AsCurrency(), Money("375"));
    loaded->WriteGrid(cVigVoucher, Context());
    transaction->Commit();
    EXPECT_EQ(Sql("select count(*) from \"VouItems\" where \"ItmMaster\" = " + std::to_string(cVigVoucher)), "2")
        << "written with the voucher in the outer transaction";
    EXPECT_EQ(Sql("select count(*) from \"VouItems\" where \"ItmMaster\" = 1"), "0");
}

// Three lines with a descriptor column, left to right and right to left.
TEST_F(TVigGridTest, TheLinesGridInBothDirections) {
    Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values "
         "(62, 'رقم الشيك', 0, '{VouItems}')");
    Exec("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values "
         "(5, 'الشيكات', 'VouItems', '{62}')");
    auto* kind = dynamic_cast<TVoucherMuniment*>(Session->Muniments().GetMunItem(12));
    ASSERT_NE(kind, nullptr);
    kind->SetDscGroup(5);
    const kvtest::TempDir pictures;
    const struct {
        TBiDiMode Mode;
        const char* Name;
    } cases[] = {{bdLeftToRight, "vqa-vouitems-ltr.png"}, {bdRightToLeft, "vqa-vouitems-rtl.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto grid = Grid(2, 3.75);
        grid->SetBiDiMode(c.Mode);
        grid->SetBounds(0, 0, 980, 170);
        Line(*grid, 0, 101, "100");
        // Line leaves the id as the account's text; the code and name are put in here so that the
        // painted cell has them.
        grid->AccountCol->SetDataInfo(101, "1102", "حساب البنك بالدولار");
        grid->DscCols()[62]->SetAsString("004512");
        Line(*grid, 1, 100, "-250.5");
        grid->AccountCol->SetDataInfo(100, "1101", "الصندوق");
        grid->NoteCol->SetAsString("إيداع نقدي");
        Line(*grid, 2, 200, "-124.5");
        grid->AccountCol->SetDataInfo(200, "4101", "المبيعات");
        grid->SetActiveRow(2);
        grid->EquCol->SetAsDouble(0.2667);
        const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
        vqetest::SavePicture(image, pictures, c.Name);
        const TRect account = grid->GetCellRect(0, grid->AccountCol->VisibleIndex());
        const TRect debit = grid->GetCellRect(0, grid->CurDebitCol->VisibleIndex());
        // One comparison covers both directions: left to right the account has the larger Left,
        // right to left the columns are mirrored and it must not.
        EXPECT_EQ(account.Left > debit.Left, c.Mode == bdLeftToRight) << "the account follows the amounts";
    }
}

} // namespace
