// The reconciliation records grid and the settlement lines grids over a firm
// database of the test PostgreSQL with the administrator logged in: balances
// and filters of the records, deleting exactly the ticked ones, the
// conversions of open lines into the account's currency and branch, the
// cell rules, the checks at save, and the lines and voucher a save writes.
#include "modules/accounting/grids/vqaGridsReconcile.h"

#include "modules/accounting/agent/vqaClassesCurDiff.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using vqatest::Money;

constexpr Int64 cGrcSettlement = 7000000000123; // past 32 bits
// Kind 71 goes with TAccrItemsGrid and 72 with TAcbnItemsGrid. Both write under the same
// settlement id, so voucher lookups that tell them apart need the kind as well.
constexpr Integer cGrcCurKind = 71;
constexpr Integer cGrcBrnKind = 72;

// Currencies 1 riyal (the base), 2 dollar at 3.75, 3 euro (no rate in its
// history). Branches 1 and 2 with current accounts 91 and 92. Accounts 41
// (own currency riyal, branch 1), 42 (own currency euro), 43 (own branch 2),
// 44 and 45 for the records; 60 the cash.
class TGrcTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        // The 4 on the euro's own row is not what a settlement takes as the day's rate: the tests
        // expect 0 for the euro until a rate is entered.
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), "
             "(2, 'دولار', 3.75), (3, 'يورو', 4)");
        // Rows go in by the order in which they refer to each other: the current accounts, then
        // the branches that name them, then the accounts that name a branch.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(91, 'جاري الفرع الرئيسي', '2101', false), (92, 'جاري فرع جدة', '2102', false)");
        // Branch 3 has no current account, for the test in which a save must be stopped.
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"BrnAccCurrent\") values "
             "(1, 'الرئيسي', 91), (2, 'جدة', 92), (3, 'فرع بلا جاري', null)");
        // An account's own currency and branch are the target of a settlement: open lines in
        // another currency move into AccCurID, lines in another branch into AccBrnID.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"AccCurID\", "
             "\"AccBrnID\") values (41, 'شركة النور للتجارة العامة والمقاولات', '1201', false, 1, 1), "
             "(42, 'مؤسسة الرافدين', '1202', false, 3, 1), (43, 'مكتب جدة', '1203', false, 1, 2), "
             "(44, 'عبدالله الأحمد', '1204', false, 1, 1), (45, 'عبدالرحمن السالم', '1205', false, 1, 1), "
             "(60, 'الصندوق', '1101', false, 1, 1)");
        AddKind(cGrcCurKind, "تسوية عملات", "AccCurReconcilements");
        AddKind(cGrcBrnKind, "تسوية فروع", "AccBrnReconcilements");
        ASSERT_NE(LogIn(), nullptr);
        prmEngines::Validator()->Clear();
    }
    // Forms belong to the application and outlive a test that opened one. The first form is freed
    // again and again because the list shrinks with each step; an index that moved forward would
    // skip forms.
    void TearDown() override {
        prmEngines::Validator()->Clear();
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        TAccSessionTest::TearDown();
    }
    // The name and the guid are put between quotes as they are, so neither may hold a single
    // quote. The options stay empty, since these tests tell the kinds apart by their guid.
    void AddKind(Integer vID, const std::string& vName, const std::string& vGuid) {
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (" +
             std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', '')");
    }
    // (account, branch, currency, rate, currency debit, currency credit, debit, credit)
    using TGrcLine =
        std::tuple<Integer, Integer, Integer, const char*, const char*, const char*, const char*, const char*>;
    // The note goes through SQLStr because one test passes a text with quotes and a semicolon. It
    // is written on each line of the voucher, from where a settlement copies it.
    void Voucher(Int64 vID, const std::vector<TGrcLine>& vLines, const char* vNote = "فاتورة 17") {
        const std::string journal = Sql("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\") values (" +
                                        std::to_string(vID) + ", null, '2026-02-01') returning \"VouJournal\"");
        Integer number = 0;
        // The lines in one statement: the voucher balances when it is stored.
        std::string values;
        // Line numbers count from 0 in the order given. Together with the voucher's id they
        // identify a line, and the tests rely on both when they check which line a settlement
        // refers to.
        for (const auto& [account, branch, cur, equ, curDebit, curCredit, debit, credit] : vLines)
            values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(vID) + ", " +
                      std::to_string(number++) + ", " + std::to_string(account) + ", " + std::to_string(branch) + ", " +
                      journal + ", '2026-02-01', " + std::to_string(cur) + ", " + equ + ", " + curDebit + ", " +
                      curCredit + ", " + debit + ", " + credit + ", " + prmSQL::SQLStr(vNote).str() + ")";
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmBranch\", "
             "\"ItmJournal\", \"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", "
             "\"ItmDebit\", \"ItmCredit\", \"ItmNote\") values " +
             values);
    }
    // The lists' Load reads the account from the parameter named Account, so the counterpart lines
    // on 60 stay out of the result.
    std::shared_ptr<IMiscParams> Filter(Integer vAccount) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("Account", TValue::From(vAccount));
        return params;
    }
    // The settlement header the lines hang on, of kind vKind.
    std::string Header(Integer vKind) {
        // The settlement id is fixed, so a test calls this once, before WriteGrid, and passes the
        // returned journal number on to SaveParams.
        return Sql("insert into \"AccReconcilement\" (\"AccrID\", \"AccrMuniment\", \"AccrDate\") values (" +
                   std::to_string(cGrcSettlement) + ", " + std::to_string(vKind) +
                   ", '2026-03-01') returning \"AccrJournal\"");
    }
    // The parameters stand in for the fields of a settlement form. AccrDoc comes back as the
    // voucher's VouDoc, and a branch of 0 means that none is chosen.
    std::shared_ptr<IMiscParams> SaveParams(Integer vKind, const std::string& vJournal) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Muniment")->SetAsInteger(vKind);
        params->GetParam("Journal")->SetAsInt64(std::stoll(vJournal));
        params->GetParam("AccrDate")->SetAsDateTime(rtl::EncodeDate(2026, 3, 1));
        params->GetParam("AccrDoc")->SetAsString("تسوية 5");
        params->GetParam("AccrNote")->SetAsString("");
        params->GetParam("AccrBranch")->SetAsInteger(0);
        return params;
    }
    // Gives account:branch:currency:debit/credit per line. A line without a branch shows a dash: a
    // null there would turn the joined text into null, and string_agg would drop the line without
    // a trace.
    std::string VoucherLines(Integer vKind) {
        return Sql("select coalesce(string_agg(\"ItmAccount\" || ':' || coalesce(\"ItmBranch\"::text, '-') || ':' || "
                   "\"ItmCur\" || ':' || \"ItmDebit\" || '/' || \"ItmCredit\", ' ' order by \"ItmNumber\"), '') from "
                   "\"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = " +
                   std::to_string(vKind) + " and v.\"VouRefID\" = " + std::to_string(cGrcSettlement));
    }
    // The messages of the errors the validators hold.
    static std::vector<std::string> Errors() {
        // The messages keep the validator's order and are compared as a whole list, so an
        // unexpected extra error fails a test just as a missing one does.
        std::vector<std::string> errors;
        for (const TprmValidateItem* item : *prmEngines::Validator())
            if (item->Kind() == vkError) errors.push_back(item->Msg());
        return errors;
    }
    // Either settlement grid can be made here; the kind is set before any lines are loaded or
    // read.
    template <class TGrid> std::unique_ptr<TGrid> Grid(Integer vKind) {
        auto grid = rtl::New<TGrid>();
        grid->SetMuniment(vKind);
        return grid;
    }
};

// ---------------------------------------------------------------- records

class TGrcProcsTest : public TGrcTest {
protected:
    void SetUp() override {
        TGrcTest::SetUp();
        // The login assertion in the parent's SetUp ends just that method, so a failure or a skip
        // there has to be asked for before more rows are inserted.
        if (IsSkipped() || HasFatalFailure()) return;
        // Five records; 41's two dated apart, the later first.
        Exec("insert into \"AccProcs\" (\"AcpsID\", \"AcpsAccount\", \"AcpsBranch\", \"AcpsCur\", \"AcpsDate\", "
             "\"AcpsDebit\", \"AcpsCredit\", \"AcpsNote\") values "
             "(5000000001, 41, 1, 1, '2026-01-31', 500, 200, 'مطابقة يناير'), "
             "(5000000002, 41, null, null, '2026-02-28', 900, 100, 'O''Hara'), "
             "(5000000003, 44, 1, 2, '2026-02-28', 10, 0, ''), "
             "(5000000004, 45, 2, 1, '2026-02-28', 0, 123456789012.3456, 'مبلغ كبير'), "
             "(5000000005, 60, 1, 1, '2026-02-28', 1, 1, '')");
    }
    // The grid reads its records by itself: the tests look at its rows straight after this call.
    // Whatever they need in AccProcs has to be stored before.
    std::unique_ptr<TvqaAccProcsGrid> ProcsGrid() { return rtl::New<TvqaAccProcsGrid>(); }
    // Returns the record ids, which the grid keeps as row tags, in the order shown. Rows without
    // data are passed over, so the result holds records alone.
    static std::vector<Int64> Tags(TvqaAccProcsGrid& vGrid) {
        std::vector<Int64> tags;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            if (!vGrid.Columns()->GetIsEmpty(row)) tags.push_back(vGrid.Columns()->GetRowsTag(row));
        return tags;
    }
};

// Accounts come in the order of their ids. Going by codes, 60 with 1101 would stand first, yet its
// record is expected last. Within 41 the record of February precedes that of January.
TEST_F(TGrcProcsTest, ARecordShowsItsBalanceAndTheRecordsComeByAccountThenLatestFirst) {
    auto grid = ProcsGrid();
    EXPECT_EQ(Tags(*grid),
              (std::vector<Int64>{5000000002, 5000000001, 5000000003, 5000000004, 5000000005}));
    // Row 1 is 41's January record, 500 debit less 200 credit.
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->DebitCol->AsCurrency(), Money("500"));
    EXPECT_EQ(grid->CreditCol->AsCurrency(), Money("200"));
    EXPECT_EQ(grid->BalanceCol->AsCurrency(), Money("300"));
    EXPECT_EQ(grid->AccountCol->AsData64(), 41);
    EXPECT_NE(grid->AccountCol->ActiveDisplayText().find("شركة النور"), std::string::npos);
    EXPECT_EQ(grid->BranchCol->ActiveDisplayText(), "الرئيسي");
    grid->SetActiveRow(3);
    EXPECT_EQ(grid->BalanceCol->AsCurrency(), Currency() - Money("123456789012.3456")) << "a large amount, to the last decimal";
    EXPECT_TRUE(grid->ReadOnly()) << "read-only but for the ticks";
}

TEST_F(TGrcProcsTest, TheNameFilterKeepsAccountsWhoseNameHoldsTheTextAnywhereAndIsNoSQL) {
    auto grid = ProcsGrid();
    // The first text begins two names, the second stands in the middle of one, and the third holds
    // quotes, which are searched for like other characters and found in no name. An empty text
    // lifts the filter.
    const struct {
        const char* Filter;
        std::vector<Int64> Tags;
    } cases[] = {
        {"عبد", {5000000003, 5000000004}},
        {"النور", {5000000002, 5000000001}},
        {"' or ''='", {}},
        {"", {5000000002, 5000000001, 5000000003, 5000000004, 5000000005}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Filter);
        // Setting the filter reads the records again, so no separate refresh is needed before the
        // rows are compared.
        grid->SetFilterName(c.Filter);
        EXPECT_EQ(Tags(*grid), c.Tags);
    }
    // The name filter is cleared first so that the result shows the effect of the account alone.
    grid->SetFilterName("");
    grid->SetAccount(41);
    EXPECT_EQ(Tags(*grid), (std::vector<Int64>{5000000002, 5000000001})) << "one account's records by its id";
}

TEST_F(TGrcProcsTest, DeletingThreeTickedOfFiveRemovesExactlyThoseAndReadsAgain) {
    auto grid = ProcsGrid();
    // Rows 0, 2 and 4 hold the records ending in 2, 3 and 5. The ticked rows are deliberately not
    // adjacent, so removing a range or going by shifted row numbers would leave other records than
    // 1 and 4.
    for (Integer row : {0, 2, 4}) {
        grid->SetActiveRow(row);
        grid->CheckedCol->SetAsBoolean(true);
    }
    grid->DeleteSelected();
    EXPECT_EQ(Sql("select string_agg(\"AcpsID\"::text, ' ' order by \"AcpsID\") from \"AccProcs\""),
              "5000000001 5000000004");
    // The rows are compared without a further call, as DeleteSelected itself reads the records
    // again.
    EXPECT_EQ(Tags(*grid), (std::vector<Int64>{5000000001, 5000000004}));
}

// EditSelected returns without an error when editing is not allowed; the number of open forms is
// what shows that nothing happened.
TEST_F(TGrcProcsTest, EditingARowWithoutTheRightOpensNothing) {
    auto grid = ProcsGrid();
    grid->SetAllowEdit(false);
    grid->EditSelected();
    EXPECT_EQ(Application()->FormCount(), 0);
}

// ---------------------------------------------------------------- currency settlement

TEST_F(TGrcTest, AHundredDollarsIntoTheBaseTakeRateOneTheLocalValueAndImplyTheSourceRate) {
    Voucher(5000000101, {{41, 1, 2, "3.75", "100", "0", "375", "0"}, {60, 1, 1, "1", "0", "375", "0", "375"}});
    TAccrItmList list;
    list.Load(Filter(41));
    // The voucher has two lines, but the one on 60 belongs to another account.
    ASSERT_EQ(list.Count(), 1);
    auto grid = Grid<TAccrItemsGrid>(cGrcCurKind);
    grid->LoadList(list);
    ASSERT_EQ(grid->RowCount(), 1);
    grid->SetActiveRow(0);
    // Loaded lines start out ticked. The row's tag and number hold the voucher's id and the line's
    // number, which is how a save knows the line it settles.
    EXPECT_TRUE(grid->SelectCol->AsBoolean());
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), 5000000101);
    EXPECT_EQ(grid->Columns()->GetRowsNumber(0), 0);
    EXPECT_EQ(grid->ToCurrCol->AsData64(), 1);
    // The target is the base currency, so its rate is 1 and the target amount equals the local
    // value of 375. The source rate is 375 over 100, or 3.75.
    EXPECT_DOUBLE_EQ(grid->ToEquCol->AsDouble(), 1);
    EXPECT_EQ(grid->ToDebitCol->AsCurrency(), Money("375"));
    EXPECT_EQ(grid->ToCreditCol->AsCurrency(), Currency());
    EXPECT_DOUBLE_EQ(grid->FromEquCol->AsDouble(), 3.75);
    EXPECT_FALSE(grid->FromBranchCol->Visible());
}

TEST_F(TGrcTest, TheTargetRateAndAmountsFollowEachOtherAndAZeroDivisorChangesNothing) {
    // 42 keeps euros: its riyal lines are settled into euros, whose history has no rate.
    Voucher(5000000102, {{42, 1, 1, "1", "375", "0", "375", "0"},
                         {42, 1, 1, "1", "100", "0", "100", "0"},
                         {60, 1, 1, "1", "0", "475", "0", "475"}});
    // Both lines are local debits of 42, 375 and 100, and their target rate starts at 0, which
    // leaves the target amounts at 0 too.
    TAccrItmList list;
    list.Load(Filter(42));
    auto grid = Grid<TAccrItemsGrid>(cGrcCurKind);
    grid->LoadList(list);
    ASSERT_EQ(grid->RowCount(), 2);
    const struct {
        Integer Row;
        const char* ToDebit;
    } cases[] = {{0, "93.75"}, {1, "25"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        grid->SetActiveRow(c.Row);
        EXPECT_DOUBLE_EQ(grid->ToEquCol->AsDouble(), 0) << "no rate on the day";
        EXPECT_EQ(grid->ToDebitCol->AsCurrency(), Currency());
        // The target amount is the local value over the rate: 375 / 4 = 93.75 and 100 / 4 = 25.
        // The rate is read once more afterwards because the new amount must not in turn compute
        // another rate. Row 1 still starts at 0 after row 0 was changed.
        grid->ToEquCol->SetAsDouble(4);
        EXPECT_EQ(grid->ToDebitCol->AsCurrency(), Money(c.ToDebit));
        EXPECT_DOUBLE_EQ(grid->ToEquCol->AsDouble(), 4);
    }
    grid->SetActiveRow(0);
    // In the other direction the amount gives the rate. An amount of 0 would mean dividing by
    // zero, so the last rate, 3, is kept.
    grid->ToDebitCol->SetAsCurrency(Money("125"));
    EXPECT_DOUBLE_EQ(grid->ToEquCol->AsDouble(), 3) << "375 over 125";
    grid->ToDebitCol->SetAsCurrency(Currency());
    EXPECT_EQ(grid->ToDebitCol->AsCurrency(), Currency()) << "cleared it stays 0";
    EXPECT_DOUBLE_EQ(grid->ToEquCol->AsDouble(), 3) << "and the rate stays";
    grid->ToCreditCol->SetAsCurrency(Money("10"));
    EXPECT_EQ(grid->ToCreditCol->AsCurrency(), Currency()) << "no local credit: nothing to carry";
}

// Row 0 is left at rate 0, so its two target amounts are equal at 0 and it breaks both rules at
// once. Row 1 gets rate 4 and a target debit of 25 and passes.
TEST_F(TGrcTest, ARowAtRateZeroOrWithEqualTargetAmountsStopsTheSaveNamingItsRow) {
    Voucher(5000000103, {{42, 1, 1, "1", "375", "0", "375", "0"},
                         {42, 1, 1, "1", "100", "0", "100", "0"},
                         {60, 1, 1, "1", "0", "475", "0", "475"}});
    TAccrItmList list;
    list.Load(Filter(42));
    auto grid = Grid<TAccrItemsGrid>(cGrcCurKind);
    grid->LoadList(list);
    grid->SetActiveRow(1);
    grid->ToEquCol->SetAsDouble(4);
    grid->InitPostValidators();
    // The expected texts go through the same translation as the grid's, so the test does not
    // depend on the language. Rows are counted from 1 in the messages.
    const std::string equ = prmLangs::_("accounts->msgEmptyEqu");
    const std::string value = prmLangs::_("accounts->msgEmptyValue");
    EXPECT_EQ(Errors(), (std::vector<std::string>{equ + " 1{$t-}", value + " 1{$t-}"})) << "row 1 at rate 0, row 2 fine";

    // The check adds to what the validator holds, so the first two errors would otherwise be
    // compared again.
    prmEngines::Validator()->Clear();
    for (Integer row : {0, 1}) {
        grid->SetActiveRow(row);
        grid->SelectCol->SetAsBoolean(false);
    }
    grid->SetActiveRow(0);
    // Row 0 now has a valid rate and amount but no tick, so what is left is the general message,
    // which names no row.
    grid->ToEquCol->SetAsDouble(4);
    grid->InitPostValidators();
    EXPECT_EQ(Errors(), (std::vector<std::string>{value})) << "nothing ticked";
}

TEST_F(TGrcTest, ASaveWritesTheTickedLinesBoundAndABalancedVoucherAndReadsThemBack) {
    // The two lines on 41, 375 debit and 150 credit, are balanced by 225 on the cash account. The
    // note holds quotes and a semicolon and must come back from the database unchanged.
    Voucher(5000000104,
            {{41, 1, 2, "3.75", "100", "0", "375", "0"}, {41, 1, 2, "3.75", "0", "40", "0", "150"},
             {60, 1, 1, "1", "0", "225", "0", "225"}},
            "O'Hara; drop table \"AcrcItems\"; --");
    TAccrItmList list;
    list.Load(Filter(41));
    auto grid = Grid<TAccrItemsGrid>(cGrcCurKind);
    grid->LoadList(list);
    ASSERT_EQ(grid->RowCount(), 2);
    grid->SetActiveRow(0);
    // Row 0 alone gets a note of its own. Row 1's is expected as null in the database, apart from
    // the source line's note, which is stored for both.
    grid->NoteCol->SetAsString("O'Hara");
    // The header has to exist before the lines are written, and its journal number is part of the
    // save.
    const std::string journal = Header(cGrcCurKind);
    grid->WriteGrid(cGrcSettlement, SaveParams(cGrcCurKind, journal));
    EXPECT_EQ(Sql("select string_agg(\"AcrtmNumber\" || ':' || \"AcrtmRefMaster\" || '/' || \"AcrtmRefNumber\" || "
                  "':' || \"AcrtmFromEqu\" || ':' || \"AcrtmToCur\" || ':' || \"AcrtmToEqu\" || ':' || "
                  "\"AcrtmToDebit\" || '/' || \"AcrtmToCredit\" || ':' || coalesce(\"AcrtmNote\", '<null>') || ':' || "
                  "\"AcrtmFromNote\", ' | ' order by \"AcrtmNumber\") from \"AcrcItems\""),
              "0:5000000104/0:3.75:1:1:375.0000/0.0000:O'Hara:O'Hara; drop table \"AcrcItems\"; -- | "
              "1:5000000104/1:3.75:1:1:0.0000/150.0000:<null>:O'Hara; drop table \"AcrcItems\"; --");
    // Within each pair the debit leg comes first. The debit line gives riyal 375 debit and then
    // dollar 375 credit; the credit line gives dollar 150 debit, which closes the 40 dollars, and
    // then riyal 150 credit.
    EXPECT_EQ(VoucherLines(cGrcCurKind), "41:1:1:375/0 41:1:2:0/375 41:1:2:150/0 41:1:1:0/150")
        << "per line: the target leg, then the source leg, at one base amount";
    EXPECT_EQ(Sql("select \"VouDoc\" from \"Vouchers\" where \"VouRefID\" = " + std::to_string(cGrcSettlement)),
              "تسوية 5");

    auto again = Grid<TAccrItemsGrid>(cGrcCurKind);
    again->ReadGrid(cGrcSettlement, SaveParams(cGrcCurKind, journal));
    ASSERT_EQ(again->RowCount(), 2);
    again->SetActiveRow(1);
    EXPECT_TRUE(again->SelectCol->AsBoolean()) << "a line read back is ticked";
    EXPECT_DOUBLE_EQ(again->LocalCreditCol->AsDouble(), 150);
    EXPECT_EQ(again->Columns()->GetRowsNumber(1), 1);
    // The grid that was filled from the database saves under the same settlement id, so the
    // voucher is found again and replaced.
    again->WriteGrid(cGrcSettlement, SaveParams(cGrcCurKind, journal));
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouRefID\" = " + std::to_string(cGrcSettlement)), "1")
        << "the voucher is written over, not again";

    TAccrItmList left;
    left.Load(Filter(41));
    EXPECT_EQ(left.Count(), 0) << "settled lines are no longer open";
}

TEST_F(TGrcTest, TheTwoLegsShareOneBaseAmountSoThatRoundingNeverUnbalancesTheVoucher) {
    // The 3 dollars are booked at 10 riyals and not at 3 x 3.75, so the local value cannot be
    // worked out again from the currency amount and the rate.
    Voucher(5000000105, {{41, 1, 2, "3.75", "3", "0", "10", "0"}, {60, 1, 1, "1", "0", "10", "0", "10"}});
    TAccrItmList list;
    list.Load(Filter(41));
    auto grid = Grid<TAccrItemsGrid>(cGrcCurKind);
    grid->LoadList(list);
    grid->SetActiveRow(0);
    // A source rate whose own product would round to 10.0001.
    grid->FromEquCol->SetAsDouble(3.33336);
    const std::string journal = Header(cGrcCurKind);
    grid->WriteGrid(cGrcSettlement, SaveParams(cGrcCurKind, journal));
    EXPECT_EQ(VoucherLines(cGrcCurKind), "41:1:1:10/0 41:1:2:0/10");
}

// ---------------------------------------------------------------- branch settlement

TEST_F(TGrcTest, ACreditOfFiftyMovesFromBranchOneToTwoThroughBothCurrentAccounts) {
    // The credit of 43 stands in branch 1 although the account belongs to branch 2.
    Voucher(5000000106, {{43, 1, 1, "1", "0", "50", "0", "50"}, {60, 1, 1, "1", "50", "0", "50", "0"}});
    TAcbnItmList list;
    list.Load(Filter(43));
    ASSERT_EQ(list.Count(), 1);
    auto grid = Grid<TAcbnItemsGrid>(cGrcBrnKind);
    grid->LoadList(list);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->FromBranchCol->AsData64(), 1);
    EXPECT_EQ(grid->ToBranchCol->AsData64(), 2);
    EXPECT_EQ(grid->ToCreditCol->AsCurrency(), Money("50"));
    // Moving a line to another branch does not change its currency, so the target rate cannot be
    // edited.
    EXPECT_TRUE(grid->ToEquCol->ReadOnly());
    grid->InitPostValidators();
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    const std::string journal = Header(cGrcBrnKind);
    grid->WriteGrid(cGrcSettlement, SaveParams(cGrcBrnKind, journal));
    // Each branch balances by itself. In branch 1 the 50 on 43 is closed against 92, the current
    // account of branch 2; in branch 2 it is opened again against 91, the current account of
    // branch 1.
    EXPECT_EQ(VoucherLines(cGrcBrnKind), "43:1:1:50/0 92:1:1:0/50 91:2:1:50/0 43:2:1:0/50");
    EXPECT_NE(Sql("select \"ItmNote\" from \"VouItems\" where \"ItmAccount\" = 92"), "")
        << "the current accounts' lines name the account";
}

TEST_F(TGrcTest, ABranchWithoutACurrentAccountStopsTheSaveNamingTheRow) {
    // The account is changed before its lines are loaded, so that the row's target is branch 3.
    Exec("update \"Accounts\" set \"AccBrnID\" = 3 where \"ElmID\" = 43");
    Voucher(5000000107, {{43, 1, 1, "1", "20", "0", "20", "0"}, {60, 1, 1, "1", "0", "20", "0", "20"}});
    TAcbnItmList list;
    list.Load(Filter(43));
    auto grid = Grid<TAcbnItemsGrid>(cGrcBrnKind);
    grid->LoadList(list);
    grid->InitPostValidators();
    EXPECT_EQ(Errors(), (std::vector<std::string>{prmLangs::_(std::string(vqaGridsReconcile::MsgNoCurrentAccount)) +
                                                  " 1{$t-}"}));
}

// The rate is local debit less credit over converted debit less credit: 375 / 93.75 = 4, and -100
// / -25 = 4 for a credit. With 50 on both sides the divisor is 0, and the last argument, 9, comes
// back unchanged.
TEST(vqaGridsReconcile, TheCarriedRateKeepsItsValueWhenTheConvertedAmountsCancelOut) {
    EXPECT_DOUBLE_EQ(vqaGridsReconcile::CarryRate(375, 0, Money("93.75"), Currency(), 9), 4);
    EXPECT_DOUBLE_EQ(vqaGridsReconcile::CarryRate(375, 0, Money("50"), Money("50"), 9), 9);
    EXPECT_DOUBLE_EQ(vqaGridsReconcile::CarryRate(0, 100, Currency(), Money("25"), 9), 4);
}

TEST_F(TGrcProcsTest, TheLargestAmountOfMoneyLoadsBesideTheOtherRecords) {
    // The debit is the largest value a 64-bit integer holds, counted in ten-thousandths. Less the
    // credit of 0.0007 it leaves 922337203685477.58, a difference a double could not show.
    Exec("update \"AccProcs\" set \"AcpsDebit\" = 922337203685477.5807, \"AcpsCredit\" = 0.0007 where \"AcpsID\" = "
         "5000000001");
    auto grid = ProcsGrid();
    ASSERT_EQ(Tags(*grid).size(), 5u);
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->DebitCol->AsCurrency(), Currency::MaxValue());
    EXPECT_EQ(grid->BalanceCol->AsCurrency(), Money("922337203685477.58"));
    // Adding another record's debit to the largest amount leaves the range, so the sum throws when
    // it is asked for; the rows have loaded and can be read before that.
    EXPECT_THROW((void)grid->DebitCol->Total(), EOverflow) << "only the column's sum is out of range";
}

} // namespace

// A line settled into the base currency takes its base amount rounded to
// money as the voucher writer rounds it, halves to even: 100.0006 dollars at
// 3.75 are 375.00225, settled 375.0022 (through the double, 375.0023); its
// rate read back states the same amount.
TEST_F(TGrcTest, ALineIntoTheBaseTakesItsBaseAmountRoundedAsTheWriterRoundsIt) {
    // The voucher's lines hold five decimals, one more than the money type, so rounding takes
    // place when the line is loaded for settlement.
    Voucher(5000000106, {{41, 1, 2, "3.75", "100.0006", "0", "375.00225", "0"},
                         {60, 1, 1, "1", "0", "375.00225", "0", "375.00225"}});
    TAccrItmList list;
    list.Load(Filter(41));
    auto grid = Grid<TAccrItemsGrid>(cGrcCurKind);
    grid->LoadList(list);
    ASSERT_EQ(grid->RowCount(), 1);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->ToDebitCol->AsCurrency(), Money("375.0022"));
    const std::string journal = Header(cGrcCurKind);
    grid->WriteGrid(cGrcSettlement, SaveParams(cGrcCurKind, journal));
    // Both legs carry the rounded amount. Closing the source with 375.00225 against 375.0022 on
    // the target would leave the voucher out of balance.
    EXPECT_EQ(VoucherLines(cGrcCurKind), "41:1:1:375.0022/0 41:1:2:0/375.0022");
    EXPECT_EQ(Sql("select \"AcrtmToDebit\" from \"AcrcItems\""), "375.0022");

    auto again = Grid<TAccrItemsGrid>(cGrcCurKind);
    again->ReadGrid(cGrcSettlement, SaveParams(cGrcCurKind, journal));
    ASSERT_EQ(again->RowCount(), 1);
    again->SetActiveRow(0);
    // The value read back is the rounded one that was saved, not the five decimals of the source
    // line.
    EXPECT_DOUBLE_EQ(again->LocalDebitCol->AsDouble(), 375.0022);
    EXPECT_EQ(Sql("select count(*) from fnAccBooksFaults()"), "0");
}
