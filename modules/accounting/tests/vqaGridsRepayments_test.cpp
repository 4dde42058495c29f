// The early repayment grid and the held voucher lines grid, over a firm
// database with the accounting schema and the administrator logged in.
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/grids/vqaGridsRepayments.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using vqatest::Money;

// Checks two grids against rows written straight into the database and read back with SQL. The
// first fixture stores three plans with their payments and logs in; its tests read a grid, tick
// rows or type values, call WriteGrid and compare the new vouchers as text. The second fixture
// builds on the first, adds vouchers with fixed ids and hangs a recording gauge on the shared one,
// so that releasing and progress can be seen. Cells are read and written through the active row,
// so a test picks the row before it touches a column.
constexpr Integer cRpyKind = 80;
// The SQL below also spells ids such as 80 and 60 as plain digits, in SetUp, Plan, Paid and
// Voucher, so a new value here needs the same change there.
constexpr Integer cRpyClient = 41;
constexpr Integer cRpyCreditClient = 42;
constexpr Integer cRpyBroker = 50;
constexpr Integer cRpyCash = 60;

// The base currency 1. Client 41 owes plan A (100 on 1 January, 150 on 1
// February, 300 on 1 March with 100 of it paid, a first payment of 25 and
// one of 40 on 1 December 2025 before the date read from; the plan's own
// voucher of 565 falls on 1 January in its journal) and plan B (80 on
// 15 January, 60 on 15 February paid in full); 42 is owed plan C (credit
// installments of 120 and 90). Kind 80 carries them on broker 50 and takes
// the money into cash 60. Plans have ids past 32 bits.
class TRpyGridTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so this one has to look for
        // itself before it runs any SQL.
        if (IsSkipped()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'دينار', 1)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
             "(40, 'العملاء', '12', true, null), "
             "(41, 'شركة النور للتجارة العامة والمقاولات المحدودة', '1201', false, 40), "
             "(42, 'مؤسسة الرافدين', '1202', false, 40), (50, 'اقساط غير مستحقة', '13', false, null), "
             "(60, 'الصندوق', '1101', false, null)");
        // The broker and cash accounts travel as option text: the kind object turns itself into a
        // string, SQLStr quotes it, and kind 80 is stored with it. Kind 81 gets empty options and
        // no plans, so it serves as the kind that lists nothing.
        auto kind = rtl::New<TInstallmentMuniment>();
        kind->SetAccBroker(cRpyBroker);
        kind->SetAccCash(cRpyCash);
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (80, 'تقسيط', 'Installments', false, 0, '', " +
             prmSQL::SQLStr(kind->VQLString()).str() + "), (81, 'تقسيط اخر', 'Installments', false, 0, '', '')");
        // The order here fixes the notes: Plan numbers its installments from 1, so the 150 of 1
        // February is the fourth and its payment is expected to read "قسط 4".
        JurA = Plan(7000000001, cRpyClient,
                    {{"2025-12-01", "40", "0", false},
                     {"2026-01-01", "100", "0", false},
                     {"2026-01-01", "25", "0", true},
                     {"2026-02-01", "150", "0", false},
                     {"2026-03-01", "300", "0", false}});
        JurB = Plan(7000000002, cRpyClient, {{"2026-01-15", "80", "0", false}, {"2026-02-15", "60", "0", false}});
        JurC =
            Plan(7000000003, cRpyCreditClient, {{"2026-01-10", "0", "120", false}, {"2026-02-10", "0", "90", false}});
        Paid(JurA, "2026-03-01", cRpyClient, "0", "100");
        Paid(JurB, "2026-02-15", cRpyClient, "0", "60");
        // The plan's own voucher, on its journal, is no payment.
        Paid(JurA, "2026-01-01", cRpyClient, "0", "565", "7000000001");
        ASSERT_NE(LogIn(), nullptr);
    }
    // One installment as SQL text: the amounts go into the statement unquoted, so they must be
    // valid number literals, and the date goes in between quotes.
    struct TRpyItem {
        const char* Date;
        const char* Debit;
        const char* Credit;
        bool IsPay;
    };
    // An installment plan of kind 80 and its installments; its journal.
    std::string Plan(Int64 vID, Integer vAccount, const std::vector<TRpyItem>& vItems) {
        // The journal is not given but returned by the database. The installments store it as
        // their parent journal and the payments are posted on it, which is how the tests tell one
        // plan from another.
        const std::string journal = Sql(
            "insert into \"Installments\" (\"InstID\", \"InstMuniment\", \"InstAccount\", \"InstDate\") values (" +
            std::to_string(vID) + ", 80, " + std::to_string(vAccount) + ", '2025-12-01') returning \"InstJournal\"");
        Integer number = 0;
        for (const TRpyItem& item : vItems) {
            // The index is taken before the increment and the note after it: the first item is
            // stored as number 0 with the note "قسط 1".
            const std::string index = std::to_string(number);
            const std::string note = std::to_string(++number);
            Exec("insert into \"InstItems\" (\"IntmMaster\", \"IntmNumber\", \"IntmMuniment\", \"IntmParentJournal\", "
                 "\"IntmAccount\", \"IntmDate\", \"IntmCur\", \"IntmEqu\", \"IntmCurDebit\", \"IntmCurCredit\", "
                 "\"IntmDebit\", \"IntmCredit\", \"IntmIsPay\", \"IntmNote\") values (" +
                 std::to_string(vID) + ", " + index + ", 80, " + journal + ", " + std::to_string(vAccount) + ", '" +
                 item.Date + "', 1, 1, " + item.Debit + ", " + item.Credit + ", " + item.Debit + ", " + item.Credit +
                 ", " + (item.IsPay ? "true" : "false") + ", 'قسط " + note + "')");
        }
        return journal;
    }
    // A payment already made: a voucher in journal vJournal on vDate.
    void Paid(const std::string& vJournal, const char* vDate, Integer vAccount, const char* vDebit, const char* vCredit,
              const char* vRefID = "null") {
        const std::string id =
            Sql("insert into \"Vouchers\" (\"VouMuniment\", \"VouDate\", \"VouJournal\", \"VouRefID\") values "
                "(80, '" +
                std::string(vDate) + "', " + vJournal + ", " + vRefID + ") returning \"VouID\"");
        // The second line mirrors the first on cash 60, and both go in one statement, so the
        // voucher balances: a credit of 100 on 41 comes with a debit of 100 on 60.
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmJournal\", \"ItmDate\", "
             "\"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") values (" +
             id + ", 0, " + std::to_string(vAccount) + ", " + vJournal + ", '" + vDate + "', 1, 1, " + vDebit + ", " +
             vCredit + ", " + vDebit + ", " + vCredit + "), (" + id + ", 1, 60, " + vJournal + ", '" + vDate +
             "', 1, 1, " + vCredit + ", " + vDebit + ", " + vCredit + ", " + vDebit + ")");
    }
    std::shared_ptr<IMiscParams> Params(Integer vKind, TDateTime vDate) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Muniment")->SetAsInteger(vKind);
        params->GetParam("Date")->SetAsDateTime(vDate);
        return params;
    }
    std::unique_ptr<TvqaInstRepaymentsGrid> Read(Integer vAccount) {
        auto grid = rtl::New<TvqaInstRepaymentsGrid>();
        // The date is a lower bound that includes its own day: the installment of 1 January is
        // listed, the one of 1 December 2025 is not.
        grid->ReadGrid(vAccount, Params(cRpyKind, rtl::EncodeDate(2026, 1, 1)));
        return grid;
    }
    // The row of the installment of vDate; -1 when none.
    static Integer RowOf(TvqaInstRepaymentsGrid& vGrid, TDateTime vDate) {
        // Searching moves the active row: it stays on the match, or on the last row when nothing
        // matches. Dates are compared as raw numbers, which works because both sides are whole
        // days.
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            if (vGrid.SetActiveRow(row), vGrid.DateCol->AsDateTime().Value == vDate.Value) return row;
        return -1;
    }
    void Tick(TvqaInstRepaymentsGrid& vGrid, TDateTime vDate) {
        const Integer row = RowOf(vGrid, vDate);
        ASSERT_GE(row, 0);
        vGrid.SetActiveRow(row);
        vGrid.CheckedCol->SetAsBoolean(true);
    }
    // The vouchers written in journal vJournal after the fixture's, each as
    // "note: account debit/credit note, ...", in id order.
    std::string Written(const std::string& vJournal) {
        // The grid dates its vouchers today while the fixture's have fixed dates, so current_date
        // picks out the new ones. The coalesce calls matter because joining text with null gives
        // null, and string_agg would drop such a voucher; with no voucher at all the outer one
        // gives an empty text.
        return Sql("select coalesce(string_agg(t, ' | ' order by \"VouID\"), '') from (select v.\"VouID\", "
                   "coalesce(v.\"VouNote\", '') || ': ' || string_agg(i.\"ItmAccount\" || ' ' || i.\"ItmDebit\" || "
                   "'/' || i.\"ItmCredit\" || ' ' || to_char(i.\"ItmDate\", 'MM-DD') || ' ' || "
                   "coalesce(i.\"ItmNote\", ''), ', ' order by i.\"ItmNumber\") t from \"Vouchers\" v join "
                   "\"VouItems\" i on i.\"ItmMaster\" = v.\"VouID\" where v.\"VouJournal\" = " +
                   vJournal + " and v.\"VouDate\"::date = current_date group by v.\"VouID\", v.\"VouNote\") s");
    }
    std::string JurA, JurB, JurC;
};

TDateTime Day(Word vYear, Word vMonth, Word vDay) {
    return rtl::EncodeDate(vYear, vMonth, vDay);
}

TEST_F(TRpyGridTest, ListsTheOpenInstallmentsOfTheKindFromTheDateWithWhatWasPaid) {
    auto grid = Read(cRpyClient);
    EXPECT_TRUE(grid->Solid());
    // Neither the first payment nor the installment before the date.
    ASSERT_EQ(grid->RowCount(), 5);
    struct TCase {
        TDateTime Date;
        const char* Debit;
        const char* Paid;
        std::string Journal;
    };
    // The journal shows which plan a row came from, since A and B belong to the same client. The
    // row of 15 February is paid in full and is still listed, with 60 of 60.
    const TCase cases[] = {{Day(2026, 1, 1), "100", "0", JurA},
                           {Day(2026, 1, 15), "80", "0", JurB},
                           {Day(2026, 2, 1), "150", "0", JurA},
                           {Day(2026, 2, 15), "60", "60", JurB},
                           {Day(2026, 3, 1), "300", "100", JurA}};
    for (Integer row = 0; row < 5; ++row) {
        const TCase& c = cases[row];
        SCOPED_TRACE(row);
        grid->SetActiveRow(row);
        EXPECT_EQ(grid->DateCol->AsDateTime().Value, c.Date.Value) << "in date order";
        EXPECT_EQ(grid->DebitCol->AsCurrency(), Money(c.Debit));
        EXPECT_EQ(grid->PayCol->AsCurrency(), Money(c.Paid));
        EXPECT_EQ(grid->RowJournal(row), std::stoll(c.Journal));
        EXPECT_FALSE(grid->CheckedCol->AsBoolean());
        EXPECT_EQ(grid->ValueCol->AsCurrency(), Currency());
        EXPECT_EQ(grid->MunimentCol->AsData64(), cRpyKind);
    }
    EXPECT_EQ(grid->MunimentCol->GetText(0), "تقسيط");
    // Another kind lists nothing; date 0 drops the date condition.
    grid->ReadGrid(cRpyClient, Params(81, TDateTime()));
    EXPECT_EQ(grid->RowCount(), 0);
    grid->ReadGrid(cRpyClient, Params(cRpyKind, TDateTime()));
    EXPECT_EQ(grid->RowCount(), 6) << "the installment of December too, never the first payment";
}

// Types values into a debit grid and a credit grid and reads back what the cell rule made of them:
// the sign from the installment's side, the size cut to the amount less what was paid. Then it
// goes the other way, from the tick to the value.
TEST_F(TRpyGridTest, TheValueKeepsTheSideOfTheInstallmentAndNeverPassesWhatIsLeft) {
    auto grid = Read(cRpyClient);
    auto credit = Read(cRpyCreditClient);
    ASSERT_EQ(credit->RowCount(), 2);
    struct TCase {
        TvqaInstRepaymentsGrid* Grid;
        TDateTime Date;
        const char* Typed;
        const char* Shown;
    };
    // The cases run in order on the same grids, and some share a row. On 1 March 500 is cut to 300
    // - 100 = 200, then 150.25 replaces it whole.
    const TCase cases[] = {
        {grid.get(), Day(2026, 1, 1), "-50", "50"},        // the wrong sign is turned
        {grid.get(), Day(2026, 3, 1), "500", "200"},       // 300 with 100 paid leaves 200
        {grid.get(), Day(2026, 3, 1), "150.25", "150.25"}, // a part
        {credit.get(), Day(2026, 1, 10), "50", "-50"},     // credit installments are negative
        {credit.get(), Day(2026, 1, 10), "-999", "-120"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        const Integer row = RowOf(*c.Grid, c.Date);
        ASSERT_GE(row, 0);
        c.Grid->SetActiveRow(row);
        c.Grid->ValueCol->SetAsCurrency(Money(c.Typed));
        EXPECT_EQ(c.Grid->ValueCol->AsCurrency(), Money(c.Shown));
        EXPECT_TRUE(c.Grid->CheckedCol->AsBoolean()) << "a value ticks the row";
    }
    // The row still holds 150.25 from the loop, so the next steps show both directions: zero takes
    // the tick away, and a new tick brings 200, not the earlier part.
    grid->SetActiveRow(RowOf(*grid, Day(2026, 3, 1)));
    grid->ValueCol->SetAsCurrency(Currency());
    EXPECT_FALSE(grid->CheckedCol->AsBoolean()) << "0 unticks it";
    grid->CheckedCol->SetAsBoolean(true);
    EXPECT_EQ(grid->ValueCol->AsCurrency(), Money("200")) << "ticking takes what is left";
    grid->CheckedCol->SetAsBoolean(false);
    EXPECT_EQ(grid->ValueCol->AsCurrency(), Currency());
    credit->SetActiveRow(RowOf(*credit, Day(2026, 2, 10)));
    credit->CheckedCol->SetAsBoolean(true);
    EXPECT_EQ(credit->ValueCol->AsCurrency(), Money("-90"));
}

TEST_F(TRpyGridTest, WritesOneAdvanceVoucherPerPlanAndOneVoucherPerInstallment) {
    auto grid = Read(cRpyClient);
    for (const TDateTime date : {Day(2026, 1, 1), Day(2026, 2, 1), Day(2026, 1, 15), Day(2026, 2, 15)})
        Tick(*grid, date);
    // The installment paid in full stays ticked with nothing to pay.
    EXPECT_TRUE(grid->CheckedCol->ReadRowValue<bool>(RowOf(*grid, Day(2026, 2, 15))));
    EXPECT_EQ(grid->TotalValue(), Money("330"));
    const std::string before = Sql("select count(*) from \"InstItems\"");
    grid->WriteGrid(cRpyClient, nullptr);
    const std::string today = Sql("select to_char(now(), 'MM-DD')");
    // Plan A's 250 is 100 + 150. The advance voucher debits 41 and credits broker 50, then debits
    // cash and credits 41; the two installment vouchers debit 50 and credit 41. Summed up, broker
    // 50 returns to zero, cash holds 250 and 41 is credited 250. Advance lines are dated today,
    // installment lines on their due day.
    EXPECT_EQ(Written(JurA), ": 41 250/0 " + today + " استحقاق اقساط مقدما, 50 0/250 " + today +
                                 " استحقاق اقساط مقدما, 60 250/0 " + today + " تسديد اقساط مقدما, 41 0/250 " + today +
                                 " تسديد اقساط مقدما | تسديد الاقساط: 50 100/0 01-01 تسديد قسط 2, 41 0/100 01-01 "
                                 "تسديد قسط 2 | تسديد الاقساط: 50 150/0 02-01 تسديد قسط 4, 41 0/150 02-01 تسديد قسط 4")
        << "the advance voucher carries no note of its own: its lines do";
    const std::string written = Written(JurB);
    EXPECT_NE(written.find("41 80/0"), std::string::npos) << written;
    EXPECT_NE(written.find("تسديد الاقساط: 50 80/0 01-15 تسديد قسط 1, 41 0/80 01-15 تسديد قسط 1"), std::string::npos)
        << written;
    EXPECT_EQ(written.find("02-15"), std::string::npos) << "a value of 0 posts no line: " << written;
    // Plan A gives one advance and two installment vouchers, plan B one and one, as its paid row
    // posts none. The null reference and today's date leave the fixture's vouchers out.
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouJournal\" in (" + JurA + ", " + JurB +
                  ") and \"VouRefID\" is null and \"VouDate\"::date = current_date"),
              "5")
        << "two advance vouchers and three installment vouchers";
    EXPECT_EQ(Sql("select count(*) from \"InstItems\""), before) << "no installment row written or deleted";
    // Read again, the paid installments show it.
    grid->ReadGrid(cRpyClient, Params(cRpyKind, Day(2026, 1, 1)));
    // The installment lines carry the due day although their voucher is dated today, and the
    // second reading shows them on those rows. On 1 January 100 is shown, so the plan's own 565 of
    // the same day still does not count.
    grid->SetActiveRow(RowOf(*grid, Day(2026, 2, 1)));
    EXPECT_EQ(grid->PayCol->AsCurrency(), Money("150"));
    grid->SetActiveRow(RowOf(*grid, Day(2026, 1, 1)));
    EXPECT_EQ(grid->PayCol->AsCurrency(), Money("100"));
}

TEST_F(TRpyGridTest, ACreditPlanPostsTheMirroredLines) {
    auto grid = Read(cRpyCreditClient);
    Tick(*grid, Day(2026, 1, 10));
    grid->SetActiveRow(RowOf(*grid, Day(2026, 2, 10)));
    grid->ValueCol->SetAsCurrency(Money("-40.5"));
    grid->WriteGrid(cRpyCreditClient, nullptr);
    const std::string written = Written(JurC);
    // 120 + 40.5 = 160.5 goes through the advance voucher: broker against account, then account
    // against cash. Each find looks for one line's text, so the order of these lines is not
    // checked here.
    EXPECT_NE(written.find("50 160.5/0"), std::string::npos) << "broker debited: " << written;
    EXPECT_NE(written.find("42 0/160.5"), std::string::npos) << written;
    EXPECT_NE(written.find("42 160.5/0"), std::string::npos) << "account debited: " << written;
    EXPECT_NE(written.find("60 0/160.5"), std::string::npos) << "cash credited: " << written;
    EXPECT_NE(written.find("تسديد الاقساط: 42 120/0 01-10 تسديد قسط 1, 50 0/120 01-10 تسديد قسط 1"), std::string::npos)
        << written;
    EXPECT_NE(written.find("تسديد الاقساط: 42 40.5/0 02-10 تسديد قسط 2, 50 0/40.5 02-10"), std::string::npos)
        << written;
}

TEST_F(TRpyGridTest, NothingTickedWritesNothing) {
    auto grid = Read(cRpyClient);
    const std::string before = Sql("select count(*) from \"Vouchers\"");
    grid->WriteGrid(cRpyClient, nullptr);
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), before);
    EXPECT_EQ(Sql("select count(*) from \"InstItems\""), "9");
}

// ---------------------------------------------------------------- held lines

// A gauge that keeps the positions it is sent.
class TRpyGauge : public IGauge {
public:
    // Keeps only position changes, in the order they arrive; other operations and the second
    // argument are ignored, so a test can compare the whole run of values.
    void DoGaugeOperation(TGaugeOperation vOperation, bool /*ForSub*/, Integer Value, const std::string&) override {
        if (vOperation == goPosition) Positions.push_back(Value);
    }
    std::vector<Integer> Positions;
};

// Account 41 with held voucher V1 (two lines of 41: debit 30 and 20, against
// cash 50), held voucher V2 (41 credit 70 against 42 and 60) and voucher V3
// (not held); 42 has a held voucher of its own.
class THoldGridTest : public TRpyGridTest {
protected:
    void SetUp() override {
        TRpyGridTest::SetUp();
        if (IsSkipped()) return;
        // The ids lie above 8000000000 so that Held can leave out the payment vouchers the base
        // fixture stored, whose ids the database assigned.
        V1 = Voucher(8000000001, true, "2026-04-01", {{41, "30", "0"}, {41, "20", "0"}, {60, "0", "50"}});
        V2 = Voucher(8000000002, true, "2026-04-05", {{42, "40", "0"}, {60, "30", "0"}, {41, "0", "70"}});
        V3 = Voucher(8000000003, false, "2026-04-02", {{41, "10", "0"}, {60, "0", "10"}});
        V4 = Voucher(8000000004, true, "2026-04-03", {{42, "5", "0"}, {60, "0", "5"}});
        Gauge = std::make_shared<TRpyGauge>();
        prmClasses::Gauge()->SetControl(Gauge);
    }
    void TearDown() override {
        // Runs even when SetUp was skipped or failed. The control comes off before the base
        // teardown, so later tests do not report into this fixture's gauge.
        prmClasses::Gauge()->SetControl(nullptr);
        TRpyGridTest::TearDown();
    }
    using TLine = std::tuple<Integer, const char*, const char*>;
    Int64 Voucher(Int64 vID, bool vHold, const char* vDate, const std::vector<TLine>& vLines) {
        const std::string journal =
            Sql("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouIsHold\") values (" +
                std::to_string(vID) + ", 80, '" + vDate + "', " + (vHold ? "true" : "false") +
                ") returning \"VouJournal\"");
        Integer number = 0;
        // The lines in one statement: the voucher balances when it is stored.
        std::string values;
        for (const auto& [account, debit, credit] : vLines) {
            const std::string index = std::to_string(number++);
            values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(vID) + ", " + index + ", 80, " +
                      std::to_string(account) + ", " + journal + ", '" + vDate + "', 1, 1, " + debit + ", " + credit +
                      ", " + debit + ", " + credit + ", 'بند')";
        }
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
             "\"ItmJournal\", \"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", "
             "\"ItmDebit\", \"ItmCredit\", \"ItmNote\") values " +
             values);
        Journals[vID] = std::stoll(journal);
        return vID;
    }
    std::string Held() {
        return Sql("select string_agg(\"VouID\"::text, ',' order by \"VouID\") from \"Vouchers\" where \"VouIsHold\" "
                   "and \"VouID\" > 8000000000");
    }
    // Kind 0 asks for no particular kind, as vouchers of kind 80 are listed under it; the zero
    // ToDate sets no end date.
    std::shared_ptr<IMiscParams> HoldParams(Integer vKind = 0) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Muniment")->SetAsInteger(vKind);
        params->GetParam("ToDate")->SetAsDateTime(TDateTime());
        return params;
    }
    Int64 V1 = 0, V2 = 0, V3 = 0, V4 = 0;
    std::map<Int64, Int64> Journals;
    std::shared_ptr<TRpyGauge> Gauge;
};

TEST_F(THoldGridTest, ListsEveryHeldLineOfTheAccountOncePerLine) {
    auto grid = rtl::New<TvqaHoldItemsGrid>();
    EXPECT_TRUE(grid->Solid());
    grid->ReadGrid(cRpyClient, HoldParams());
    ASSERT_EQ(grid->RowCount(), 3) << "V1 twice, V2 once, V3 is not held";
    std::vector<Int64> vouchers;
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        vouchers.push_back(grid->RowVoucher(row));
        EXPECT_EQ(grid->RowJournal(row), Journals[grid->RowVoucher(row)]) << row;
        EXPECT_FALSE(grid->RowChecked(row));
    }
    EXPECT_EQ(vouchers, (std::vector<Int64>{V1, V1, V2}));
    grid->SetActiveRow(2);
    EXPECT_EQ(grid->CreditCol->AsCurrency(), Money("70"));
    EXPECT_EQ(grid->ValueCol->AsCurrency(), Money("-70"));
    // The account column shows the other side of the voucher. V2 has 42 and 60 there, so the id is
    // 0 and a general text stands in; V1 has only cash 60, although 41 itself appears on two
    // lines.
    EXPECT_EQ(grid->AccCol->AsData64(), 0) << "V2 credits 41 against two accounts";
    EXPECT_EQ(grid->AccCol->GetText(2), "المذكورين");
    EXPECT_EQ(grid->MunimentCol->GetText(2), "تقسيط");
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->AccCol->AsData64(), cRpyCash);
    EXPECT_EQ(grid->AccCol->GetText(0), "الصندوق");
    // The check column stays editable on the read-only grid.
    grid->CheckedCol->SetAsBoolean(true);
    EXPECT_EQ(grid->ValueCol->AsCurrency(), grid->DebitCol->AsCurrency());
    grid->CheckedCol->SetAsBoolean(false);
    EXPECT_EQ(grid->ValueCol->AsCurrency(), Currency());
    grid->ReadGrid(cRpyClient, HoldParams(81));
    EXPECT_EQ(grid->RowCount(), 0) << "only the kind asked for";
}

TEST_F(THoldGridTest, ReleasesTheVouchersOfTheTickedLinesAndResetsTheGauge) {
    auto grid = rtl::New<TvqaHoldItemsGrid>();
    grid->ReadGrid(cRpyClient, HoldParams());
    ASSERT_EQ(grid->RowCount(), 3);
    grid->WriteGrid(-1, nullptr);
    EXPECT_EQ(Held(), std::to_string(V1) + "," + std::to_string(V2) + "," + std::to_string(V4))
        << "nothing ticked, nothing released";
    EXPECT_EQ(Gauge->Positions.back(), 0);
    Gauge->Positions.clear();
    // Only V1's second line is ticked. The hold belongs to the voucher, so one line is enough to
    // release all of it.
    grid->SetActiveRow(1);
    grid->CheckedCol->SetAsBoolean(true);
    grid->SetActiveRow(2);
    grid->CheckedCol->SetAsBoolean(true);
    grid->WriteGrid(-1, nullptr);
    EXPECT_EQ(Held(), std::to_string(V4)) << "V1 released through its second line, V2, never 42's own";
    // The gauge counts all three rows, also the one not ticked: 1/3 is 33, 2/3 rounds to 67, 3/3
    // is 100, then comes the reset to 0.
    EXPECT_EQ(Gauge->Positions, (std::vector<Integer>{33, 67, 100, 0}));
}

// DoReadGrid1 differs from ReadGrid in what is shown here: it is given a book and covers its
// accounts, its date is where the list starts, and its rows arrive ticked.
TEST_F(THoldGridTest, TheOneSelectReadingListsTheAccountsTicked) {
    auto grid = rtl::New<TvqaHoldItemsGrid>();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // V3 falls on this very day and is left out all the same, because it is not held.
    params->GetParam("Date")->SetAsDateTime(Day(2026, 4, 2));
    grid->DoReadGrid1(40, params);
    // The book's accounts: 41's V2 line, then 42's V4 and V2 lines (V1 is
    // before the date), ordered by account then date.
    ASSERT_EQ(grid->RowCount(), 3);
    // V2 appears twice, once for each account under book 40. Here the account column holds the
    // line's own account, not the other side as after ReadGrid.
    const std::vector<std::pair<Int64, Int64>> expected = {{V2, 41}, {V4, 42}, {V2, 42}};
    for (Integer row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        grid->SetActiveRow(row);
        EXPECT_EQ(grid->RowVoucher(row), expected[static_cast<size_t>(row)].first);
        EXPECT_EQ(grid->AccCol->AsData64(), expected[static_cast<size_t>(row)].second);
        EXPECT_EQ(grid->RowJournal(row), Journals[expected[static_cast<size_t>(row)].first]);
        EXPECT_TRUE(grid->RowChecked(row));
    }
    EXPECT_EQ(grid->AccCol->GetText(0), "شركة النور للتجارة العامة والمقاولات المحدودة");
}

} // namespace
