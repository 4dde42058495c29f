// The entitlement grids on a firm database of the test PostgreSQL with the
// stock agent open: the dues of one plan read once and kept (an empty plan
// too), their dates changed in the cache, planned dues and their values; the
// plans list page by page with its filters (the user's text only ever quoted),
// dropped plans crimson and completed ones forest green, and the open dues of
// live plans earliest first, marked when their documents are made.
#include "modules/stock/grids/stcGridsEntitlements.h"

#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using stctest::WriterMoney;

namespace {

// Plans: A three dues of 100 (the first collected), B both dues collected,
// C dropped with two open dues, D no dues, E one open due of 50.
constexpr Int64 cEgA = 9000000001, cEgB = 9000000002, cEgC = 9000000003, cEgD = 9000000004, cEgE = 9000000005;
// The document made for the first due of plan A. Like the plan ids it is above 4294967295, so a
// value cut to 32 bits anywhere on its way would fail the comparison.
constexpr Int64 cEgDocument = 5000000001;

// Plans and dues share the table Entitlements: a plan has parent 0, a due has its plan's id there.
// A row in EnttDues under the due's id marks it as collected, and a row in EnttDrops under the
// plan's id marks the plan as dropped. The tests derive open, completed and dropped from these
// rows alone.
class TstcEntitlementGridsTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Head and Due write way 1 into each row, and the plans list shows its name.
        Run("insert into \"EnttWays\" (\"EntwID\", \"EntwName\", \"EntwMuniment\", \"EntwInterval\", \"EntwCount\") "
            "values (1, 'ثلاثة أشهر', 32, '1 mon', 3)");
        Head(cEgA, "2025-01-01", 3, "300", "7000000123", "عقد 17", "أقساط الثلاجة الكبيرة");
        Due(cEgA, 11, "2025-01-01", "100");
        Due(cEgA, 12, "2025-02-01", "100");
        Due(cEgA, 13, "2025-03-01", "100");
        Head(cEgB, "2025-01-05", 2, "200", "7000000124", "O'Hara", "مسدد");
        Due(cEgB, 21, "2025-01-05", "100");
        Due(cEgB, 22, "2025-02-05", "100");
        Head(cEgC, "2025-01-07", 2, "80", "7000000125", "", "ملغى");
        Due(cEgC, 31, "2025-01-07", "40");
        Due(cEgC, 32, "2025-02-07", "40");
        // A plan with no dues must not pass for a completed one: it stays in the list while
        // completed plans are hidden. Its reference 0 is stored as null by Head.
        Head(cEgD, "2025-01-09", 0, "0", "0", "", "");
        Head(cEgE, "2025-01-15", 1, "50", "7000000126", "", "دفعة واحدة");
        Due(cEgE, 51, "2025-01-15", "50");
        // Plan A gets a document for one of its three dues and stays open; plan B gets one for
        // both and is complete.
        Run("insert into \"EnttDues\" (\"EntdID\", \"EntdParent\", \"EntdDueID\", \"EntdDueMuniment\") values (" +
            Id(cEgA, 11) + ", " + std::to_string(cEgA) + ", " + std::to_string(cEgDocument) + ", 32), (" +
            Id(cEgB, 21) + ", " + std::to_string(cEgB) + ", 5000000002, 32), (" + Id(cEgB, 22) + ", " +
            std::to_string(cEgB) + ", 5000000003, 32)");
        Run("insert into \"EnttDrops\" (\"EntpID\", \"EntpNote\") values (" + std::to_string(cEgC) + ", 'ألغاه العميل')");
    }
    // The due's number fills the last two digits: plan 9000000001 with due 11 gives 900000000111.
    // It must stay below 100, or the id would run into those of the next plan.
    static std::string Id(Int64 vPlan, Integer vDue) { return std::to_string(vPlan * 100 + vDue); }
    // Inserts a plan. vValue and vRef go into the statement as bare numbers and must be numerals,
    // while vDoc and vNote pass through SQLStr, so that the quote in O'Hara does not end the
    // literal.
    void Head(Int64 vID, const char* vDate, Integer vCount, const char* vValue, const char* vRef, const char* vDoc,
              const char* vNote, Integer vAccount = stctest::accCustomer) {
        Run("insert into \"Entitlements\" (\"EnttID\", \"EnttParent\", \"EnttWay\", \"EnttAccount\", \"EnttDate\", "
            "\"EnttRefID\", \"EnttRefMuniment\", \"EnttCount\", \"EnttCurDebit\", \"EnttCur\", \"EnttEqu\", "
            "\"EnttDoc\", \"EnttNote\", \"EnttBranch\") values (" +
            std::to_string(vID) + ", 0, 1, " + std::to_string(vAccount) + ", '" + vDate + "', nullif(" + vRef +
            ", 0), 32, " + std::to_string(vCount) + ", " + vValue + ", 1, 1, " + prmSQL::SQLStr(vDoc).str() + ", " +
            prmSQL::SQLStr(vNote).str() + ", 71)");
    }
    // Inserts one due under its plan. It has no document until a row in EnttDues names its id.
    void Due(Int64 vPlan, Integer vDue, const char* vDate, const char* vValue) {
        Run("insert into \"Entitlements\" (\"EnttID\", \"EnttParent\", \"EnttWay\", \"EnttAccount\", \"EnttDate\", "
            "\"EnttCount\", \"EnttCurDebit\", \"EnttCur\", \"EnttEqu\") values (" +
            Id(vPlan, vDue) + ", " + std::to_string(vPlan) + ", 1, 501, '" + vDate + "', 1, " + vValue + ", 1, 1)");
    }
    // How many statements on "Entitlements" the items grid built since the log was cleared.
    static size_t Reads() {
        // Counts how often the quoted name EnttDues occurs in the log's text, so a statement that
        // names it twice counts twice. The tests therefore compare a result with zero or with an
        // earlier one and never with a fixed number of reads.
        const std::string log = prmSQL::SQLRecent().GetAsString();
        size_t count = 0;
        for (size_t at = log.find("\"EnttDues\""); at != std::string::npos; at = log.find("\"EnttDues\"", at + 1))
            ++count;
        return count;
    }
    // The ids in row order, so one comparison checks both which rows are listed and how they are
    // sorted.
    static std::vector<Int64> Tags(TprmCustomGrid& vGrid) {
        std::vector<Int64> tags;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            tags.push_back(vGrid.Columns()->GetRowsTag(row));
        return tags;
    }
    static TManagedParams Filters(bool vShowDone) {
        TManagedParams params;
        params.Force("ShowDone").SetAsBoolean(vShowDone);
        return params;
    }
};

// Drops the time of day, so dates are compared as text such as 2025-02-01.
std::string EgDay(TDateTime vDate) {
    return rtl::FormatDateTime("yyyy-mm-dd", vDate);
}

} // namespace

// Needs no database. An array without elements stands for a plan that was read and has no dues,
// and null from Find for a plan that was not read; Load depends on the difference to avoid reading
// an empty plan again.
TEST(stcGridsEntitlements, TheCacheOwnsOneArrayAPlan) {
    TEnttItemsDic cache;
    EXPECT_EQ(cache.Find(cEgA), nullptr);
    cache.Store(cEgA, TJSONObjectHelper::ParseJSONArray(R"([{"EnttID": 1}])", false, true));
    ASSERT_NE(cache.Find(cEgA), nullptr);
    EXPECT_EQ(cache.Find(cEgA)->Count(), 1);
    cache.Store(cEgA, TJSONObjectHelper::ParseJSONArray("[]", false, true));
    // Find is called afresh after each Store, because the pointer it gave before belongs to the
    // array that was replaced.
    EXPECT_EQ(cache.Find(cEgA)->Count(), 0) << "replaced, an empty list kept";
    cache.Store(cEgA, nullptr);
    EXPECT_EQ(cache.Find(cEgA), nullptr) << "nothing stored drops the entry";
    EXPECT_EQ(cache.Count(), 0u);
}

TEST_F(TstcEntitlementGridsTest, APlansDuesAreReadOnceAndKept) {
    std::unique_ptr<TEnttItemsGrid> grid = rtl::New<TEnttItemsGrid>();
    EXPECT_TRUE(grid->Solid() && grid->ReadOnly() && grid->RowSelect());
    // The log is shared, so it is emptied here to make the later counts start from this grid's own
    // statements.
    prmSQL::SQLRecent().ClearLog();
    grid->Load(Int64(0));
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_EQ(Reads(), 0u) << "plan 0 reads nothing";
    size_t reads = 0;

    grid->Load(cEgA);
    ASSERT_EQ(grid->RowCount(), 3);
    // The count after the first load is the baseline: a load served from the cache leaves it as it
    // is, and a real read raises it.
    reads = Reads();
    EXPECT_GT(reads, 0u);
    EXPECT_EQ(Tags(*grid), (std::vector<Int64>{cEgA * 100 + 11, cEgA * 100 + 12, cEgA * 100 + 13}));
    // Due 11 has a row in EnttDues. The row's parameters carry the document's id and kind beside
    // the due's own id, and a due without a document keeps the colour clNone.
    TprmRow* collected = grid->Columns()->GetRows(0);
    EXPECT_EQ(collected->Color(), stcGridsEntitlements::DueCreatedColor);
    EXPECT_EQ(collected->GetParams("EntdDueID").AsInt64(), cEgDocument);
    EXPECT_EQ(collected->GetParams("EntdDueMuniment").AsInteger(), 32);
    EXPECT_EQ(collected->GetParams("EntdID").AsInt64(), cEgA * 100 + 11);
    EXPECT_EQ(grid->Columns()->GetRows(1)->Color(), clNone);
    grid->SetActiveRow(1);
    EXPECT_EQ(EgDay(grid->DateCol->AsDateTime()), "2025-02-01");
    EXPECT_EQ(grid->ValueCol->AsCurrency(), WriterMoney("100"));

    // Kept: a due deleted meanwhile still shows, and nothing is read again.
    Run("delete from \"Entitlements\" where \"EnttID\" = " + Id(cEgA, 13));
    grid->Load(cEgA);
    // Due 13 is already gone from the table, so three rows can only come from the cache.
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(Reads(), reads);

    grid->Load(cEgD);
    EXPECT_EQ(grid->RowCount(), 0);
    ASSERT_NE(grid->Dictionary().Find(cEgD), nullptr) << "an empty plan is kept too";
    EXPECT_GT(Reads(), reads);
    reads = Reads();
    grid->Load(cEgD);
    EXPECT_EQ(Reads(), reads) << "and not read again";

    // A date changed in the cache shows at the next load; others change nothing.
    grid->ChangeDate(cEgA, cEgA * 100 + 12, rtl::EncodeDate(2025, 6, 15));
    // 77 is no due of plan A, so no date may change.
    grid->ChangeDate(cEgA, 77, rtl::EncodeDate(2030, 1, 1));
    // Plan E was never loaded. An entry created here would pass for the plan's dues at the next
    // load and keep them from being read.
    grid->ChangeDate(cEgE, cEgE * 100 + 51, rtl::EncodeDate(2030, 1, 1));
    EXPECT_EQ(grid->Dictionary().Find(cEgE), nullptr) << "a plan not kept stays so";
    // The rows are filled again from the changed cache; due 12 now shows June between January and
    // March, as the change does not sort the dues anew.
    grid->Load(cEgA);
    grid->SetActiveRow(1);
    EXPECT_EQ(EgDay(grid->DateCol->AsDateTime()), "2025-06-15");
    grid->SetActiveRow(2);
    EXPECT_EQ(EgDay(grid->DateCol->AsDateTime()), "2025-03-01");
    // ChangeDate touches the cache only, so the table still has the first date.
    EXPECT_EQ(Sql("select \"EnttDate\"::date from \"Entitlements\" where \"EnttID\" = " + Id(cEgA, 12)),
              "2025-02-01")
        << "the database is the host's to write";
}

TEST_F(TstcEntitlementGridsTest, PlannedDuesAndTheirValues) {
    std::unique_ptr<TEnttItemsGrid> grid = rtl::New<TEnttItemsGrid>();
    // 922337203685477.5807 is the largest signed 64-bit number, 9223372036854775807, divided by
    // 10000. It and its negative cancel to 0, which leaves exactly 33.3333; a sum kept in floating
    // point could lose the decimals.
    const TEnttDataArr planned{TEnttData::Create(WriterMoney("922337203685477.5807"), rtl::EncodeDate(2025, 1, 31)),
                               TEnttData::Create(WriterMoney("-922337203685477.5807"), rtl::EncodeDate(2025, 2, 28)),
                               TEnttData::Create(WriterMoney("33.3333"), rtl::EncodeDate(2025, 3, 31))};
    grid->Load(planned);
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->EnttValue(), WriterMoney("33.3333"));
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), 0) << "planned dues have no row";
    // One value for three rows: only row 0 takes it, and the date 2000-01-01 that comes with it is
    // ignored. EnttValue then answers 10, the sum of the values handed in, not of the three rows.
    grid->LoadValue({TEnttData::Create(WriterMoney("10"), rtl::EncodeDate(2000, 1, 1))});
    EXPECT_EQ(grid->EnttValue(), WriterMoney("10")) << "the sum of what was given";
    const TEnttDataArr shown = grid->GetEnttDataArr();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].Value, WriterMoney("10"));
    EXPECT_EQ(EgDay(shown[0].Date), "2025-01-31") << "dates stay";
    EXPECT_EQ(shown[1].Value, WriterMoney("-922337203685477.5807")) << "the rest stays";
    EXPECT_EQ(shown[2].Value, WriterMoney("33.3333"));
}

TEST_F(TstcEntitlementGridsTest, ThePlansListWithItsFiltersAndColours) {
    std::unique_ptr<TEntitlemnetsGrid> grid = rtl::New<TEntitlemnetsGrid>();
    std::unique_ptr<TEnttItemsGrid> items = rtl::New<TEnttItemsGrid>();
    // The list is told which grid shows the dues of its cursor row; UpdateItemsGrid fills that
    // grid further down.
    grid->SetItemsGrid(items.get());
    EXPECT_EQ(grid->LazyLoadingCol(), grid->AccNameCol);
    EXPECT_EQ(grid->AccNameCol->Name(), "EnttAccNameCol");

    grid->Load(Filters(false));
    // By date: E on January 15, D on the 9th, A on the 1st. B is completed and C dropped, so both
    // are missing.
    EXPECT_EQ(Tags(*grid), (std::vector<Int64>{cEgE, cEgD, cEgA})) << "newest first, completed and dropped hidden";
    grid->SetActiveRow(2);
    EXPECT_EQ(grid->ValueCol->AsCurrency(), WriterMoney("300"));
    EXPECT_EQ(grid->AccNameCol->AsString(), "شركة النور للتجارة");
    EXPECT_EQ(grid->BrnNameCol->AsString(), "الفرع الأول");
    EXPECT_EQ(grid->WayCol->AsString(), "ثلاثة أشهر");
    EXPECT_EQ(grid->RefMunimentCol->AsString(), "فاتورة مبيعات");
    EXPECT_EQ(grid->CountCol->AsInteger(), 3);
    // The plan's own count is 3, but only dues with a document are counted here: one, worth 100.
    EXPECT_EQ(grid->DueCountCol->AsInteger(), 1);
    EXPECT_EQ(grid->DueValueCol->AsCurrency(), WriterMoney("100"));
    TprmRow* row = grid->Columns()->GetRows(2);
    EXPECT_EQ(row->GetParams("EnttRefID").AsInt64(), 7000000123);
    EXPECT_EQ(row->GetParams("EnttRefMuniment").AsInteger(), 32);
    EXPECT_EQ(row->FontColor(), clNone);

    TManagedParams all = Filters(true);
    grid->Load(all);
    EXPECT_EQ(Tags(*grid), (std::vector<Int64>{cEgE, cEgD, cEgC, cEgB, cEgA}));
    // With ShowDone on, C and B take their places by date, C at row 2 and B at row 3, each in the
    // colour of its state.
    EXPECT_EQ(grid->Columns()->GetRows(2)->FontColor(), stcGridsEntitlements::DroppedColor);
    EXPECT_EQ(grid->Columns()->GetRows(3)->FontColor(), stcGridsEntitlements::CompletedColor);
    EXPECT_EQ(grid->Columns()->GetRows(4)->FontColor(), clNone);

    // Each case sets one filter on top of ShowDone, so that a plan missing from the result was
    // left out by the filter and not by its state.
    struct TFilter {
        const char* Name;
        const char* Key;
        std::string Value;
        std::vector<Int64> Plans;
    };
    // O'Hara stands in the document text of plan B and not in its note, so the text filter
    // searches both. An id range includes both ends, B to D giving three plans, and a range with
    // nothing after the dash is open upwards. No plan is on the supplier's account.
    const TFilter filters[] = {
        {"words of the note", "Filter", "الثلاجة", {cEgA}},
        {"a quote is a letter", "Filter", "O'Hara", {cEgB}},
        {"a quote cannot end the text", "Filter", "x' or '1'='1", {}},
        {"up to a date", "Date", "2025-01-06", {cEgB, cEgA}},
        {"an account", "EnttAccount", std::to_string(stctest::accSupplier), {}},
        {"an id range", "IDs", std::to_string(cEgB) + "-" + std::to_string(cEgD), {cEgD, cEgC, cEgB}},
        {"ids from one on", "IDs", std::to_string(cEgD) + "-", {cEgE, cEgD}},
    };
    for (const TFilter& f : filters) {
        SCOPED_TRACE(f.Name);
        TManagedParams params = Filters(true);
        // The date goes in as a date-time and not as text, so the Value of that case is not used;
        // the day is repeated in the call below.
        if (std::string(f.Key) == "Date")
            params.Force("Date").SetAsDateTime(rtl::EncodeDate(2025, 1, 6));
        else
            params.Force(f.Key).SetAsString(f.Value);
        grid->Load(params);
        EXPECT_EQ(Tags(*grid), f.Plans);
    }

    // The cursor row's dues in the linked grid; forced, read again.
    grid->Load(Filters(false));
    // Row 2 is plan A in the order E, D, A, and UpdateItemsGrid takes the plan from the cursor's
    // row.
    grid->SetCurCell(2, 0, false, false);
    grid->UpdateItemsGrid(false);
    EXPECT_EQ(items->RowCount(), 3);
    Run("delete from \"Entitlements\" where \"EnttID\" = " + Id(cEgA, 13));
    grid->UpdateItemsGrid(false);
    EXPECT_EQ(items->RowCount(), 3) << "kept";
    // True bypasses the kept dues, and so the deletion made above shows at last: two rows instead
    // of three.
    grid->UpdateItemsGrid(true);
    EXPECT_EQ(items->RowCount(), 2) << "read again";
}

TEST_F(TstcEntitlementGridsTest, DuesModeListsTheOpenDuesOfLivePlansEarliestFirst) {
    std::unique_ptr<TEntitlemnetsGrid> grid = rtl::New<TEntitlemnetsGrid>();
    // The mode is set before Load because it decides which rows are read as well as which columns
    // are visible.
    grid->SetShowDues(true);
    EXPECT_TRUE(grid->SelectCol->Visible());
    EXPECT_FALSE(grid->CountCol->Visible() || grid->DueCountCol->Visible() || grid->DueValueCol->Visible());
    grid->Load(TManagedParams());
    // Due 11 and both dues of B have documents and C is dropped. That leaves E's due of January 15
    // and A's of February 1 and March 1.
    EXPECT_EQ(Tags(*grid), (std::vector<Int64>{cEgE * 100 + 51, cEgA * 100 + 12, cEgA * 100 + 13}));
    EXPECT_EQ(grid->Columns()->GetRows(1)->GetParams("EnttParent").AsInt64(), cEgA);

    // Documents made for two dues, one of them not listed.
    grid->UpdateDueCreates(TEnttDueDocs{TEnttDueDoc{cEgA * 100 + 12, 41, 6000000001},
                                        TEnttDueDoc{cEgC * 100 + 31, 41, 6000000002}});
    // Rows are matched by the due's id. The entry for C's due 31 finds no row and is passed over
    // without adding one, so the count stays at 3.
    TprmRow* marked = grid->Columns()->GetRows(1);
    EXPECT_EQ(marked->Color(), stcGridsEntitlements::DueCreatedColor);
    EXPECT_EQ(marked->GetParams("EntdDueID").AsInt64(), 6000000001);
    EXPECT_EQ(marked->GetParams("EntdDueMuniment").AsInteger(), 41);
    EXPECT_EQ(grid->Columns()->GetRows(0)->Color(), clNone);
    EXPECT_EQ(grid->RowCount(), 3);

    grid->SetShowDues(false);
    EXPECT_FALSE(grid->SelectCol->Visible());
    EXPECT_TRUE(grid->CountCol->Visible());
    // Leaving the mode switches the columns only. The rows are still dues and become plans at the
    // next Load.
    EXPECT_EQ(grid->RowCount(), 3) << "no reload";
}

TEST_F(TstcEntitlementGridsTest, A120RowPageEndsInLoadMoreAndTheNextPageKeepsTheFilters) {
    // One plan more than a page holds. All share one date, so among them the higher id comes
    // first: 9100000121 down to 9100000001.
    Run("insert into \"Entitlements\" (\"EnttID\", \"EnttParent\", \"EnttWay\", \"EnttAccount\", \"EnttDate\", "
        "\"EnttCount\", \"EnttCurDebit\", \"EnttCur\", \"EnttEqu\", \"EnttNote\") select 9100000000 + n, 0, 1, 502, "
        "'2025-04-01', 2, n, 1, 1, 'خطة رقم ' || n from generate_series(1, 121) n");
    std::unique_ptr<TEntitlemnetsGrid> grid = rtl::New<TEntitlemnetsGrid>();
    TManagedParams params = Filters(false);
    // The five plans of the fixture are on the customer's account, so this filter leaves only the
    // 121 new ones.
    params.Force("EnttAccount").SetAsInteger(stctest::accSupplier);
    grid->Load(params);
    ASSERT_EQ(grid->RowCount(), 121) << "120 plans and the marker";
    // Rows 0 to 119 hold plans 9100000121 to 9100000002; the marker follows at index 120 and is
    // known by its tag, not by its text.
    EXPECT_EQ(grid->Columns()->GetRowsTag(120), prmLoadMoreTag);
    grid->SetActiveRow(120);
    EXPECT_EQ(grid->AccNameCol->AsString(), "Load More >>>");
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), 9100000121) << "newest first";
    // Moving the cursor onto the marker loads the next page. The marker goes and the one remaining
    // plan comes, so the count is 121 before and after, and only the tag tells the two states
    // apart.
    grid->SetCurCell(120, 0, false, false);
    ASSERT_EQ(grid->RowCount(), 121) << "the last plan in place of the marker";
    EXPECT_EQ(grid->Columns()->GetRowsTag(120), 9100000001);
    // Plan A is older than the new plans and still open, so a next page read without the account
    // filter would have brought it in.
    EXPECT_EQ(grid->Columns()->FindTagRow(cEgA), nullptr) << "the next page kept the account filter";
}
