// The installment lines grid: schedules from plans, the editable side, the
// low complete, and its rows and vouchers written, read back, replaced and
// refused once paid, over a firm database with the accounting schema and the
// administrator logged in.
#include "modules/accounting/grids/vqaGridsInstallments.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::Money;

// Builds a plan whose first due day is fixed at 2027-01-01, so that schedules can be compared with
// literal dates. Account, currency, first payment, pay value and rounding stay as Clear() leaves
// them, and a test sets those it needs. With vPayCount 0 the plan has no way to split its value
// until PayValue is set.
TvqaInstWay Plan(const char* vValue, Integer vPayCount, TvqaPeriod vPeriod = cpMonth, Integer vCount = 1) {
    TvqaInstWay plan;
    plan.Clear();
    plan.Value = Money(vValue);
    plan.PayCount = vPayCount;
    plan.Period = vPeriod;
    plan.Count = vCount;
    plan.PayStartDate = rtl::EncodeDate(2027, 1, 1);
    return plan;
}

// Flattens a schedule to one line of "value@date" parts, with "*" after the value of a first
// payment, as in "100*@2026-12-15 300@2027-01-01". One string comparison thus checks number,
// order, amounts, flags and dates together.
std::string Schedule(const TInstItemArr& vItems) {
    std::string text;
    for (const TInstItem& item : vItems)
        text += (text.empty() ? "" : " ") + rtl::CurrToStr(item.Value) + (item.IsPay ? "*" : "") + "@" +
                rtl::FormatDateTime("yyyy-mm-dd", item.Date);
    return text;
}

TEST(vqaGridsInstallments, APlanBecomesItsInstallments) {
    struct TCase {
        const char* Name;
        TvqaInstWay Plan;
        const char* Expected;
    };
    std::vector<TCase> cases;
    // 1000 / 3 is cut to four decimals, 333.3333; three of these make 999.9999, so the last
    // installment takes the missing 0.0001 and the sum stays exactly 1000.
    cases.push_back({"three monthly", Plan("1000", 3), "333.3333@2027-01-01 333.3333@2027-02-01 333.3334@2027-03-01"});
    TvqaInstWay rounded = Plan("1000", 3);
    // Each share of 333.3333 is rounded up to 340, and the last installment takes what is left:
    // 1000 - 340 - 340 = 320.
    rounded.RoundFactor = Money("10");
    cases.push_back({"rounded up to 10", rounded, "340@2027-01-01 340@2027-02-01 320@2027-03-01"});
    TvqaInstWay covered = Plan("1000", 4);
    // The share of 250 is rounded up to 400. After two installments 200 of the 1000 is left, so
    // the third takes 200 and the fourth is not made at all, although PayCount asks for four.
    covered.RoundFactor = Money("400");
    cases.push_back({"rounding covers the total early: no installment below 0", covered,
                     "400@2027-01-01 400@2027-02-01 200@2027-03-01"});
    TvqaInstWay first = Plan("1000", 0);
    // The first payment counts toward the total: 1000 - 100 leaves 900, and a pay value of 300
    // gives three installments although PayCount is 0.
    first.FirstPay = Money("100");
    first.FirstPayDate = rtl::EncodeDate(2026, 12, 15);
    first.PayValue = Money("300");
    cases.push_back(
        {"a first payment and a pay value", first, "100*@2026-12-15 300@2027-01-01 300@2027-02-01 300@2027-03-01"});
    // Count multiplies the period: two quarters are six months, hence January, July and January of
    // the next year.
    cases.push_back({"quarterly every second quarter", Plan("900", 3, cpQuarter, 2),
                     "300@2027-01-01 300@2027-07-01 300@2028-01-01"});
    TvqaInstWay monthEnd = Plan("300", 3);
    // February shortens the day to 28, yet March is back at 31. Stepping on from the shortened
    // date alone would give 2027-03-28.
    monthEnd.PayStartDate = rtl::EncodeDate(2027, 1, 31);
    cases.push_back(
        {"from a month's end, each month's last day", monthEnd, "100@2027-01-31 100@2027-02-28 100@2027-03-31"});
    cases.push_back({"weekly", Plan("200", 2, cpWeek), "100@2027-01-01 100@2027-01-08"});
    // The schedule drops the sign of the value: -500 gives two amounts of 250, ten days apart.
    // Which side they belong to is settled later, when MakeInstallments puts them in the grid.
    cases.push_back({"a credit plan in magnitudes", Plan("-500", 2, cpDay, 10), "250@2027-01-01 250@2027-01-11"});
    cases.push_back({"yearly", Plan("2000", 2, cpYear), "1000@2027-01-01 1000@2028-01-01"});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Schedule(vqaGridsInstallments::MakeSchedule(c.Plan)), c.Expected);
    }
}

TEST(vqaGridsInstallments, APlanWithNeitherValueNorCountOfPaymentsIsRefused) {
    // PayCount is 0 and PayValue is not set here, so nothing says how to split the 1000.
    TvqaInstWay plan = Plan("1000", 0);
    EXPECT_THROW((void)vqaGridsInstallments::MakeSchedule(plan), EprmException);
    // RoundUp goes to the next multiple of the factor: 333.3333 with 10 gives 340. A value that is
    // already a multiple, such as 330, stays, and a factor of zero means no rounding.
    EXPECT_EQ(vqaGridsInstallments::RoundUp(Money("333.3333"), Money("10")), Money("340"));
    EXPECT_EQ(vqaGridsInstallments::RoundUp(Money("330"), Money("10")), Money("330"));
    EXPECT_EQ(vqaGridsInstallments::RoundUp(Money("333.3333"), Currency()), Money("333.3333"));
}

constexpr Int64 cIntDocument = 7000000101; // past 32 bits
// The SQL in SetUp writes this ID as a plain 75, and one test looks for VouMuniment 75, so the
// three have to change together.
constexpr Integer cIntKind = 75;

// Currencies 1 dinar (the base) and 2 dollar at 3.75; the client 41, the
// kind's broker 60 and another intermediate account 61. Kind 75 of
// installments; document cIntDocument on 41.
class TIntGridTest : public vqatest::TAccSessionTest {
protected:
    // Fills the tables the grid reads: currencies, accounts, the kind and one document row without
    // installments. The installments themselves come from the tests, through WriteGrid.
    void SetUp() override {
        TAccSessionTest::SetUp();
        // A skip in the base SetUp only leaves that function, so this one has to test for it
        // itself before it runs SQL on the database.
        if (IsSkipped()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'دينار', 1), "
             "(2, 'دولار', 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(41, 'شركة الفرات للتجارة العامة والمقاولات والاستيراد المحدودة', '1201', false), "
             "(60, 'أقساط مؤجلة', '1301', false), (61, 'وسيط آخر', '1302', false)");
        // The kind's options are produced by the kind class itself and stored as its VQLString, so
        // the row holds the text the class writes. Broker 60 set here is the counter account of a
        // save that names no broker.
        auto kind = rtl::New<TInstallmentMuniment>();
        kind->SetAccBroker(60);
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (75, 'تقسيط السيارات', 'Installments', false, 0, '', " +
             prmSQL::SQLStr(kind->VQLString()).str() + ")");
        // The insert names no journal; the database supplies one and hands it back. It is kept as
        // text because the tests splice it into SQL, while SaveParams turns it into a number.
        Journal = Sql("insert into \"Installments\" (\"InstID\", \"InstMuniment\", \"InstDate\", \"InstAccount\") "
                      "values (" +
                      std::to_string(cIntDocument) + ", 75, current_date, 41) returning \"InstJournal\"");
        ASSERT_NE(LogIn(), nullptr);
        // The validator is reached through a global function and shared between tests, so it is
        // emptied here and again in TearDown to keep messages from passing from one test to the
        // next.
        prmEngines::Validator()->Clear();
    }
    void TearDown() override {
        prmEngines::Validator()->Clear();
        TAccSessionTest::TearDown();
    }
    // Gives a fresh, empty grid for kind 75, owned by the caller. It is tied to no document; the
    // document's ID is passed to each WriteGrid and ReadGrid.
    std::unique_ptr<TvqaInstItemsGrid> Grid() {
        auto grid = rtl::New<TvqaInstItemsGrid>();
        grid->SetMuniment(cIntKind);
        return grid;
    }
    // The header values that go with a save or a read. vBroker 0 leaves the choice to the kind,
    // which means account 60. Journal becomes the parent of the installments' own journals, and
    // InstNote ends up as the note of each voucher.
    std::shared_ptr<IMiscParams> SaveParams(Integer vBroker = 0) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Muniment")->SetAsInteger(cIntKind);
        params->GetParam("Journal")->SetAsInt64(std::stoll(Journal));
        params->GetParam("InstNote")->SetAsString("سيارة");
        params->GetParam("InstAccBroker")->SetAsInteger(vBroker);
        return params;
    }
    // A plan on 41 in dinars, daily from today.
    static TvqaInstWay TodayPlan(const char* vValue, Integer vPayCount) {
        // Dates run from today because holding depends on it: a voucher due today is released at
        // once, a later one is held. A fixed date would change the result as time passes.
        TvqaInstWay plan = Plan(vValue, vPayCount, cpDay, 1);
        plan.Acc = 41;
        plan.Cur.ID = 1;
        plan.Cur.Name = "دينار";
        plan.Cur.Equ = 1;
        plan.PayStartDate = rtl::Date();
        return plan;
    }
    std::string Stored() {
        // Each installment reads number:account:debit/credit:first payment:days from today, as in
        // "1:41:100.0000/0.0000:false:1" for 100 due tomorrow. Day offsets keep the expected text
        // free of dates, and coalesce turns no rows into an empty string.
        return Sql("select coalesce(string_agg(\"IntmNumber\" || ':' || \"IntmAccount\" || ':' || \"IntmCurDebit\" || "
                   "'/' || \"IntmCurCredit\" || ':' || \"IntmIsPay\" || ':' || (\"IntmDate\"::date - current_date), "
                   "' ' order by \"IntmNumber\"), '') from \"InstItems\" where \"IntmMaster\" = " +
                   std::to_string(cIntDocument));
    }
    // Per voucher of the document's installments: held, release day, lines.
    std::string Vouchers() {
        // Vouchers are found through the journal they share with their installment, so one booked
        // on the document's journal would not show. "true:1:41=100/0k10 60=0/100k10" reads: held,
        // released tomorrow, account 41 debited 100 against account 60.
        return Sql("select coalesce(string_agg(x.t, ' | ' order by x.n), '') from (select i.\"IntmNumber\" n, "
                   "v.\"VouIsHold\" || ':' || coalesce((v.\"VouAutoUnholdDate\"::date - current_date)::text, '-') || "
                   "':' || (select string_agg(l.\"ItmAccount\" || '=' || l.\"ItmDebit\" || '/' || l.\"ItmCredit\" || "
                   "'k' || l.\"ItmKind\", ' ' order by l.\"ItmNumber\") from \"VouItems\" l where l.\"ItmMaster\" = "
                   "v.\"VouID\") t from \"InstItems\" i join \"Vouchers\" v on v.\"VouJournal\" = i.\"IntmJournal\" "
                   "where i.\"IntmMaster\" = " +
                   std::to_string(cIntDocument) + ") x");
    }
    std::string Journals() {
        // The comma-separated form fits straight into a PostgreSQL array literal, which is how a
        // later check looks for journals that should be gone.
        return Sql("select coalesce(string_agg(\"IntmJournal\"::text, ',' order by \"IntmNumber\"), '') from "
                   "\"InstItems\" where \"IntmMaster\" = " +
                   std::to_string(cIntDocument));
    }
    std::string Journal;
};

TEST_F(TIntGridTest, APlanFillsTheRowsAndItsSignChoosesTheEditableSide) {
    auto grid = Grid();
    EXPECT_TRUE(grid->Solid());
    TvqaInstWay plan = Plan("1000", 3);
    plan.Acc = 41;
    plan.Cur.ID = 2;
    plan.Cur.Name = "دولار";
    plan.Cur.Equ = 3.75;
    plan.FirstPay = Money("100");
    plan.FirstPayDate = rtl::EncodeDate(2026, 12, 15);
    // 1000 less the first payment of 100 leaves 900, so row 0 holds 100 and rows 1 to 3 hold 300
    // each.
    grid->MakeInstallments(plan);
    EXPECT_TRUE(grid->Modified());
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Value(), Money("1000"));
    EXPECT_FALSE(grid->CurDebitCol->ReadOnly());
    EXPECT_TRUE(grid->CurCreditCol->ReadOnly());
    EXPECT_TRUE(grid->RowIsPay(0));
    EXPECT_FALSE(grid->RowIsPay(1));
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->CurDebitCol->AsCurrency(), Money("300"));
    // The base amount is the dollar amount times the rate: 300 * 3.75 = 1125.
    EXPECT_EQ(grid->DebitCol->AsCurrency(), Money("1125"));
    EXPECT_EQ(grid->AccountCol->AsData64(), 41);
    EXPECT_EQ(grid->CurrCol->AsData64(), 2);
    EXPECT_DOUBLE_EQ(grid->EquCol->AsDouble(), 3.75);
    EXPECT_EQ(grid->TotalCurDebit(), Money("1000"));

    // A second plan replaces the four rows instead of adding to them. Its negative value puts 250
    // in the credit column of both rows and swaps which side can be edited.
    grid->MakeInstallments(Plan("-500", 2));
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_TRUE(grid->CurDebitCol->ReadOnly()) << "a credit plan";
    EXPECT_FALSE(grid->CurCreditCol->ReadOnly());
    EXPECT_EQ(grid->TotalCurCredit(), Money("500"));
    EXPECT_EQ(grid->TotalCurDebit(), Currency());

    // A refused plan keeps the rows.
    EXPECT_THROW(grid->MakeInstallments(Plan("900", 0)), EprmException);
    // The two rows of the credit plan are still there, so the plan is refused before the old rows
    // are cleared.
    EXPECT_EQ(grid->RowCount(), 2);
}

TEST_F(TIntGridTest, EditingOneSideClearsTheOtherAndTheLowCompleteRestoresThePlanTotal) {
    auto grid = Grid();
    TvqaInstWay plan = TodayPlan("1000", 3);
    plan.Cur.ID = 2;
    plan.Cur.Equ = 3.75;
    grid->MakeInstallments(plan);
    grid->SetActiveRow(1);
    // Replaces the planned 333.3333 of the middle row; the total no longer matches the plan until
    // LoComplete runs.
    grid->CurDebitCol->SetAsCurrency(Money("300"));
    EXPECT_EQ(grid->DebitCol->AsCurrency(), Money("1125")) << "the base amount follows";
    grid->SetActiveRow(2);
    grid->CurDebitCol->SetAsCurrency(Money("10"));
    // LoComplete works on the current row, while the columns read and write the active row. Both
    // have to be set, and the active row is set again before the result is read.
    grid->SetCurRow(2);
    grid->LoComplete();
    grid->SetActiveRow(2);
    // The 10 typed before is overwritten by what the plan still lacks: 1000 - 333.3333 - 300 =
    // 366.6667. In base currency that is 1375.000125, kept to four decimals as 1375.0001.
    EXPECT_EQ(grid->CurDebitCol->AsCurrency(), Money("366.6667"));
    EXPECT_EQ(grid->DebitCol->AsCurrency(), Money("1375.0001"));
    EXPECT_EQ(grid->TotalCurDebit() - grid->TotalCurCredit(), Money("1000"));

    // Past the total: the last row turns to the other side.
    grid->SetActiveRow(0);
    // With 900 and 300 the first two rows reach 1200, 200 past the plan. The last row therefore
    // becomes a credit of 200, or 750 in base currency, and its debit is emptied.
    grid->CurDebitCol->SetAsCurrency(Money("900"));
    grid->SetActiveRow(1);
    grid->CurDebitCol->SetAsCurrency(Money("300"));
    grid->SetCurRow(2);
    grid->LoComplete();
    grid->SetActiveRow(2);
    EXPECT_EQ(grid->CurCreditCol->AsCurrency(), Money("200"));
    EXPECT_EQ(grid->CurDebitCol->AsCurrency(), Currency());
    EXPECT_EQ(grid->CreditCol->AsCurrency(), Money("750"));
}

TEST_F(TIntGridTest, SavingWritesEveryInstallmentWithItsOwnJournalAndAVoucherHeldUntilItsDay) {
    struct TCase {
        const char* Name;
        const char* Value;
        Integer Broker;
        const char* Stored;
        const char* Vouchers;
    } cases[] = {
        {"a debit plan with a first payment today", "300", 0,
         "0:41:100.0000/0.0000:true:0 1:41:100.0000/0.0000:false:1 2:41:100.0000/0.0000:false:2",
         "false:0:41=100/0k10 60=0/100k10 | true:1:41=100/0k10 60=0/100k10 | true:2:41=100/0k10 60=0/100k10"},
        {"a credit plan on another broker", "-300", 61,
         "0:41:0.0000/100.0000:true:0 1:41:0.0000/100.0000:false:1 2:41:0.0000/100.0000:false:2",
         "false:0:61=100/0k10 41=0/100k10 | true:1:61=100/0k10 41=0/100k10 | true:2:61=100/0k10 41=0/100k10"},
    };
    // Both cases save to the same document without clearing it, so the second also shows that a
    // save from a new grid replaces what the first one stored.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto grid = Grid();
        TvqaInstWay plan = TodayPlan(c.Value, 2);
        // The first payment is given as a positive amount in both cases; the sign of Value alone
        // decides the side. The remaining 200 is split into two installments of 100, due in one
        // and two days.
        plan.FirstPay = Money("100");
        plan.FirstPayDate = rtl::Date();
        plan.PayStartDate = rtl::IncDay(rtl::Date(), 1);
        grid->MakeInstallments(plan);
        grid->WriteGrid(cIntDocument, SaveParams(c.Broker));
        EXPECT_FALSE(grid->Modified());
        EXPECT_EQ(Stored(), c.Stored);
        EXPECT_EQ(Vouchers(), c.Vouchers);
        EXPECT_EQ(
            Sql("select count(distinct \"IntmJournal\") || '/' || count(*) filter (where \"IntmParentJournal\" = " +
                Journal + ") from \"InstItems\" where \"IntmMaster\" = " + std::to_string(cIntDocument)),
            "3/3")
            << "a journal of its own under the document's";
        // IntmNumber counts from 0 but the note counts from 1, so installment number 1 carries " -
        // 2".
        EXPECT_EQ(Sql("select \"IntmNote\" from \"InstItems\" where \"IntmNumber\" = 1 and \"IntmMaster\" = " +
                      std::to_string(cIntDocument)),
                  prmLangs::_(vqaGridsInstallments::DueWord) + " تقسيط السيارات " + std::to_string(cIntDocument) +
                      " - 2");
        EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouNote\" = 'سيارة' and \"VouMuniment\" = 75"), "3");
    }
}

TEST_F(TIntGridTest, SavingAgainReplacesTheInstallmentsAndTheirVouchersAndIsRefusedOncePaid) {
    auto grid = Grid();
    grid->MakeInstallments(TodayPlan("1000", 3));
    grid->WriteGrid(cIntDocument, SaveParams());
    // Remembered before the second save, since the journals of the replaced installments can't be
    // found through InstItems afterwards.
    const std::string first = Journals();
    ASSERT_EQ(Sql("select count(*) from \"Vouchers\""), "3");

    grid->ReadGrid(cIntDocument, SaveParams());
    ASSERT_EQ(grid->RowCount(), 3);
    grid->WriteGrid(cIntDocument, SaveParams());
    EXPECT_EQ(Sql("select count(*) from \"InstItems\""), "3");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "3") << "never doubled";
    // A save deletes the old installments and inserts new ones, each with a new journal, even when
    // no amount has changed. Nothing may therefore hold on to an installment's journal across
    // saves.
    EXPECT_NE(Journals(), first);
    EXPECT_EQ(Sql("select count(*) from \"Journals\" where \"JurID\" = any('{" + first + "}')"), "0")
        << "the earlier installments' journals go with them";
    EXPECT_EQ(Sql("select count(*) from \"Journals\" where \"JurID\" = " + Journal), "1")
        << "the document's own journal stays";

    // Paid: a payment on the second installment's journal.
    grid->ReadGrid(cIntDocument, SaveParams());
    const std::string paid = Sql("select \"IntmJournal\" from \"InstItems\" where \"IntmNumber\" = 1");
    // Only 50 of the 333.3333 is paid. One payment on a journal, even a partial one, is enough to
    // block the replacement of the whole schedule.
    Exec("insert into \"Payments\" (\"PayJournal\", \"PayMuniment\", \"PayAccount\", \"PayDate\", \"PayCur\", "
         "\"PayEqu\", \"PayValue\", \"PayDebit\", \"PayCredit\") values (" +
         paid + ", null, 41, current_date, 1, 1, 50, 50, 0)");
    const std::string kept = Journals();
    grid->SetActiveRow(0);
    grid->CurDebitCol->SetAsCurrency(Money("400"));
    // Caught by hand because the message is compared too. ADD_FAILURE does not end the test, so
    // the checks on the stored rows below run in either case.
    try {
        grid->WriteGrid(cIntDocument, SaveParams());
        ADD_FAILURE() << "a paid installment was replaced";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), prmLangs::_(std::string(vqaGridsInstallments::MsgInstItemsPaid)));
    }
    // Equal journals prove that the rows are the same ones, as a rewrite would have given them new
    // journals.
    EXPECT_EQ(Journals(), kept) << "nothing deleted";
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "3");
    EXPECT_TRUE(grid->Modified()) << "the edit is kept to be saved later";
}

TEST_F(TIntGridTest, ReadingShowsTheOpenAmountOfEachInstallmentsJournal) {
    auto grid = Grid();
    TvqaInstWay plan = TodayPlan("-500", 2);
    plan.Cur.ID = 2;
    plan.Cur.Name = "دولار";
    plan.Cur.Equ = 3.75;
    grid->MakeInstallments(plan);
    grid->WriteGrid(cIntDocument, SaveParams());
    const std::string second = Sql("select \"IntmJournal\" from \"InstItems\" where \"IntmNumber\" = 1");
    // The journal's totals are set directly: the installment's credit of 250 * 3.75 = 937.5 stands
    // against a debit of 300, which leaves 637.5 open.
    Exec("update \"Journals\" set \"JurElmDebit\" = 300, \"JurElmCredit\" = 937.5 where \"JurID\" = " + second);

    // A second grid is used so that what it shows can only come from the database, not from the
    // plan held by the first.
    auto read = Grid();
    read->ReadGrid(cIntDocument, SaveParams());
    ASSERT_EQ(read->RowCount(), 2);
    // The plan's value is not passed in; the grid gets it back from the stored lines, negative
    // because they are credits, and locks the debit side to match.
    EXPECT_EQ(read->Value(), Money("-500"));
    EXPECT_TRUE(read->CurDebitCol->ReadOnly());
    EXPECT_FALSE(read->Modified());
    read->SetActiveRow(1);
    EXPECT_EQ(read->Columns()->ActiveTag(), std::stoll(second)) << "the row's tag is its journal";
    EXPECT_EQ(read->RemainCol->AsCurrency(), Money("637.5"));
    EXPECT_EQ(read->CurCreditCol->AsCurrency(), Money("250"));
    EXPECT_EQ(read->CreditCol->AsCurrency(), Money("937.5"));
    EXPECT_EQ(read->CurrCol->AsString(), "دولار");
    EXPECT_EQ(read->AccountCol->AsData64(), 41);
}

} // namespace
