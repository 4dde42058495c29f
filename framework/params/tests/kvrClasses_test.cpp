/*
 * Runs whole reports and checks what they leave behind: sections, rows, groups, totals, titles,
 * exports and the data kept for each record. A test gives its TTestReport two callbacks,
 * OwnSections to register sections and Design to add columns; Prepare runs them and Generate then
 * calls the fetch handlers. For an accepted record the handler sets Current and the fetch's ID,
 * the layouts' requests read Current while the row's cells are made, and summing cells add to
 * their columns. A second Generate adds to the rows already there, so a test that wants a fresh
 * run calls Clear or Load first.
 */
#include "framework/params/kvrClasses.h"
#include "framework/params/pmpClassesJson.h"
#include "framework/params/kvrNodes.h"
#include "framework/params/tests/kvrTestReport.h"

#include "base/commons/kvUtils.h"
#include "testing/kvTempDir.h"

#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <map>

namespace {

using TTexts = std::vector<std::vector<std::string>>;

// The labels expected in the totals rows: kTotal for detail and report totals, the other two for
// the rows of the page footer. They are compared exactly, so their spelling has to match what the
// report writes.
const char* const kTotal = "المجموع";
const char* const kPageTotal = "مجموع الصفحه";
const char* const kToPageTotal = "المجموع التراكمي";

// Parses the amount from text, so an expected value does not pass through a double and lose its
// last decimal.
Currency Curr(const char* Text) {
    return rtl::StrToCurr(Text);
}

// Amounts whose sum a double gets wrong in the last decimal.
std::vector<TTestLine> MoneyLines() {
    // The exact sum is 703703580370.3703. At that size neighbouring doubles lie about 0.00012
    // apart, which is wider than the fourth decimal that a Currency keeps.
    return {{11, "Pen", Curr("123456789012.3457"), 1},
            {12, "Ink", Curr("234567890123.4567"), 2},
            {13, "Pad", Curr("345678901234.5679"), 3}};
}

// A report with one details section "Lines" over the given records, designed
// with the columns Name, Amount and Qty (the last two summing).
struct TDetailReport {
    explicit TDetailReport(std::vector<TTestLine> ALines) {
        // The records are captured by value, because the callback outlives the constructor's
        // argument.
        Report->OwnSections = [this, ALines](TTestReport& AReport, TkvrSections* ASections) {
            Lines = ASections->RegisterSection("Lines", "Lines", sciDetails, 0, AReport.Walk(ALines));
        };
        Report->Design = [this](TTestReport&) {
            // The check keeps the design at one row if Design is called again. A second design row
            // would give each record two rows and count its amounts twice.
            if (Lines->DesignRows()->Count() == 0) AddDesignRow(Lines, {"Name", "Amount", "Qty"}, {"Amount", "Qty"});
        };
        Report->Prepare();
    }
    // The callbacks hold this, so a copy would share callbacks that write to the first object's
    // Lines. Declaring the copy constructor also suppresses the implicit move, which keeps the
    // address valid.
    TDetailReport(const TDetailReport&) = delete;

    TkvrDesignCell* Column(const char* Name) const { return Lines->FindDesignCellName(Name); }

    // Its initialiser runs before the constructor's body, so the report exists when the callbacks
    // are assigned, although it is declared below them.
    std::unique_ptr<TTestReport> Report = rtl::New<TTestReport>();
    // Filled by OwnSections during Prepare and owned by the report's sections, so it is valid as
    // long as the report lives.
    TkvrSection* Lines = nullptr;
};

// A handler that answers from a script, one answer a call, recording each call.
TOnFetch Scripted(TTestReport& Report, std::vector<std::pair<TkvrAcceptMode, Int64>> Answers, int& Calls) {
    // The answers are copied, while the count of calls stays with the caller, who can check it
    // after the run. A call beyond the end of the script makes at() throw, so an unexpected fetch
    // ends the run with an error.
    return [&Report, Answers, &Calls](TkvrFetch& Fetch) {
        const auto& [mode, id] = Answers.at(static_cast<size_t>(Calls++));
        Fetch.AcceptMode = mode;
        Fetch.ID = id;
        // Static, because Current keeps the line's address after the handler has returned and the
        // requests read it while the cells are made. All handlers made here share this one line,
        // so two of them should not run in turn in one report.
        static TTestLine line;
        line = {id, "#" + std::to_string(id), Currency(id), static_cast<Integer>(id)};
        Report.Current = &line;
    };
}

std::string Utf16Text(const TBytes& Bytes) {
    return rtl::Utf16LEBytesToUtf8(Bytes);
}

// A report whose rows are made by hand: each text a text cell.
std::unique_ptr<TTestReport> HandMadeRows(const TTexts& Rows) {
    // Adds the rows to Items directly, without Prepare or Generate, so the cells have no section,
    // column or layout behind them. An empty inner list makes a row without cells.
    auto report = rtl::New<TTestReport>();
    for (const auto& texts : Rows) {
        TkvrRow* row = report->Items()->Add();
        for (const std::string& text : texts)
            row->Add()->SetAsString(text);
    }
    return report;
}

// A report that cannot be prepared, and tells when it is freed.
class TFailingReport : public TTestReport {
public:
    // Static, so that it can be read after the report is gone; the destructor is the place that
    // sets it.
    static inline bool FreedOne = false;
    ~TFailingReport() override { FreedOne = true; }

protected:
    void DoPrepare() override { throw EConvertError("cannot prepare"); }
};

} // namespace

TEST(kvrClasses, StandardSectionsSurroundTheReportsOwn) {
    TDetailReport t({});
    std::vector<std::string> names;
    std::vector<Integer> ids;
    // Walks the top level of the sections. Lines, registered by the test, has to land between the
    // titles and the totals of the standard sections.
    for (TkvrSection* section = t.Report->Sections()->First(); section != nullptr; section = section->Next()) {
        names.push_back(section->Name());
        ids.push_back(section->ID());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"HeaderPage", "HeaderReport", "ReportTitles", "DetailTitles", "Lines",
                                               "DetailTotals", "ReportTotals", "FooterReport", "FooterPage"}));
    // IDs do not identify a section: ReportTitles and FooterReport both have 3, DetailTitles and
    // FooterPage both have 5. Names are what tells them apart.
    EXPECT_EQ(ids, (std::vector<Integer>{4, 2, 3, 5, 6, 7, 9, 3, 5}));
    EXPECT_EQ(t.Report->HeaderPage()->Caption(), "راس الصفحة");
    EXPECT_EQ(t.Report->FooterPage()->Caption(), "اسفل الصفحة");
    // The loop way follows from the kind of section: this one takes a single record, while a
    // details section fetches until its handler answers acmEof.
    EXPECT_EQ(t.Report->DetailTitles()->LoopWay(), slwSingle);
    EXPECT_EQ(t.Lines->LoopWay(), slwMulti);
    EXPECT_EQ(t.Report->ReportTotals()->ClassID(), sciFooterReport);
    EXPECT_EQ(t.Report->FindSection("lines"), t.Lines);
    EXPECT_EQ(t.Report->ReportName(), "TestReport");
    EXPECT_EQ(t.Report->ReportCaption(), "TestReport");

    // No records and no design rows in the standard sections: no rows at all.
    t.Report->Generate();
    EXPECT_EQ(t.Report->Items()->Count(), 0);
    EXPECT_EQ(t.Report->DetailTotals()->Rows()->Count(), 0);
    EXPECT_EQ(t.Lines->ReferencesRows()->Count(), 0); // acmEof at once opens no group
}

// Three records give three rows in one group. The group's references tie the cells to their
// columns, and its end adds one locked row of sums to DetailTotals, so Items ends up with 3 + 1 =
// 4 rows.
TEST(kvrClasses, DetailsMakeRowsOneGroupAndExactTotals) {
    TDetailReport t(MoneyLines());
    t.Lines->SetAppendDetailTotals(true);
    t.Report->Generate();

    ASSERT_EQ(t.Lines->Rows()->Count(), 3);
    EXPECT_EQ(Texts(t.Lines), (TTexts{{"Pen", "123456789012.3457", "1"},
                                      {"Ink", "234567890123.4567", "2"},
                                      {"Pad", "345678901234.5679", "3"}}));
    ASSERT_EQ(t.Lines->ReferencesRows()->Count(), 1);
    auto* group = dynamic_cast<TkvrReferencesRow*>(t.Lines->ReferencesRows()->First());
    for (Integer i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TkvrRow* row = t.Lines->Rows()->Items(i);
        EXPECT_EQ(row->RowIndex(), i);
        EXPECT_EQ(row->ID(), 11 + i);
        EXPECT_FALSE(row->Locked());
        EXPECT_EQ(row->Section(), t.Lines);
        EXPECT_EQ(row->DesignRow(), t.Lines->DesignRows()->First());
        EXPECT_EQ(row->ReferencesRow(), group);
        // The qualified call asks for the list in which the reference itself lies. That list is
        // expected to be the group's row, so the group doubles as the holder of one reference for
        // each column.
        for (TkvrCell* cell = row->First(); cell != nullptr; cell = cell->Next())
            EXPECT_EQ(cell->Reference()->TkvrNode::Nodes(), group);
        EXPECT_EQ(kvFields::ReadAsBoolean(row->JData()->FindItem("Locked")), false);
    }

    // One locked totals row at the end of the group: the label in the first
    // column that does not sum, the group's sums in the others.
    const TkvrSection* totals = t.Report->DetailTotals();
    ASSERT_EQ(totals->Rows()->Count(), 1);
    const TkvrRow* totalsRow = totals->Rows()->Items(0);
    EXPECT_TRUE(totalsRow->Locked());
    EXPECT_EQ(Texts(totalsRow), (std::vector<std::string>{kTotal, "703703580370.3703", "6"}));
    EXPECT_EQ(totalsRow->GetCellByIndex(1)->DesignCell(), t.Column("Amount"));

    // Money is summed exactly: a double gets this sum wrong.
    const Currency exact = Curr("703703580370.3703");
    // Adds the same amounts as doubles and insists that the result is wrong. With amounts that a
    // double sums correctly, the checks after it would no longer show that the money is kept
    // exact.
    double viaDouble = 0;
    for (const TTestLine& line : MoneyLines())
        viaDouble += line.Amount.ToDouble();
    ASSERT_NE(Currency(viaDouble), exact);
    EXPECT_EQ(totalsRow->GetCellByIndex(1)->AsCurrency(), exact);
    EXPECT_EQ(t.Column("Amount")->TotalCurrency(), exact);
    // The subtotal belongs to the group and is reset after the group's totals row has been made,
    // while Total goes on over the whole run.
    EXPECT_EQ(t.Column("Amount")->SubTotal(), 0); // cleared at the end of the group
    EXPECT_EQ(t.Column("Amount")->SubTotalCurrency(), Currency());
    EXPECT_EQ(t.Column("Qty")->Total(), 6);
    // The totals row has a cell of 6 in this column, yet the count stays 3 and the maximum 3:
    // cells of a totals row are not fed back into the column they sum.
    EXPECT_EQ(t.Column("Qty")->Count(), 3);
    EXPECT_EQ(t.Column("Qty")->MinValue(), 1);
    EXPECT_EQ(t.Column("Qty")->MaxValue(), 3);
    EXPECT_EQ(t.Report->Items()->Count(), 4);
}

// A report made again (a browser's refresh clears it and generates anew)
// shows the same totals: the sums of the run before are not carried into it.
TEST(kvrClasses, ARegeneratedReportSumsItsRowsOnce) {
    TDetailReport t(MoneyLines());
    t.Lines->SetAppendDetailTotals(true);
    t.Report->Generate();
    const Currency exact = Curr("703703580370.3703");
    // With the run above this makes three runs, so sums that piled up on each refresh would be
    // seen growing from one pass to the next.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // Removes the rows and keeps the sections and their design, so Generate can follow
        // directly. Without it the new rows would be added after those of the last run.
        t.Report->Clear();
        t.Report->Generate();
        ASSERT_EQ(t.Report->DetailTotals()->Rows()->Count(), 1);
        EXPECT_EQ(Texts(t.Report->DetailTotals()->Rows()->Items(0)),
                  (std::vector<std::string>{kTotal, "703703580370.3703", "6"}));
        EXPECT_EQ(t.Column("Amount")->TotalCurrency(), exact);
        // Nothing divides these rows into pages, so both page sums equal the total of the run.
        EXPECT_EQ(t.Column("Amount")->PageTotalCurrency(), exact);
        EXPECT_EQ(t.Column("Amount")->ToPageTotalCurrency(), exact);
        EXPECT_EQ(t.Column("Qty")->Total(), 6);
        EXPECT_EQ(t.Column("Qty")->SubTotal(), 0);
        EXPECT_EQ(t.Column("Qty")->Count(), 3);
        EXPECT_EQ(t.Column("Qty")->MinValue(), 1);
        EXPECT_EQ(t.Column("Qty")->MaxValue(), 3);
    }
}

// Seven answers lead to three rows. acmSkip and acmRepeat both go on to the next fetch without
// making a row or raising the row index, so the records 1, 2 and 3 get the indexes 0, 1 and 2.
// They do not open another group either.
TEST(kvrClasses, SkipAndRepeatAreNotCounted) {
    TDetailReport t({});
    int calls = 0;
    t.Lines->SetOnFetch(Scripted(
        *t.Report,
        {{acmAccept, 1}, {acmSkip, 0}, {acmRepeat, 0}, {acmAccept, 2}, {acmSkip, 0}, {acmAccept, 3}, {acmEof, 0}},
        calls));
    t.Report->Generate();
    EXPECT_EQ(calls, 7);
    ASSERT_EQ(t.Lines->Rows()->Count(), 3);
    for (Integer i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.Lines->Rows()->Items(i)->ID(), i + 1);
        EXPECT_EQ(t.Lines->Rows()->Items(i)->RowIndex(), i);
    }
    EXPECT_EQ(t.Lines->ReferencesRows()->Count(), 1);
}

// In a section that takes one record, a skip ends its turn: no row is made and the child section's
// handler is not called.
TEST(kvrClasses, SingleSectionThatSkipsVisitsNoChildren) {
    auto report = rtl::New<TTestReport>();
    int childCalls = 0;
    TkvrSection* head = nullptr;
    report->OwnSections = [&](TTestReport&, TkvrSections* sections) {
        // The callback assigns head while Prepare runs, so Design, which uses head to add its
        // columns, has to run after OwnSections.
        head = sections->RegisterSection("Head", "Head", sciHeaderReport, 0,
                                         [](TkvrFetch& Fetch) { Fetch.AcceptMode = acmSkip; });
        head->Sections()->RegisterSection("Child", "Child", sciHeaderReport, 0,
                                          [&childCalls](TkvrFetch&) { ++childCalls; });
    };
    report->Design = [&](TTestReport&) { AddDesignRow(head, {"Name"}); };
    report->Prepare();
    EXPECT_EQ(head->LoopWay(), slwSingle);
    report->Generate();
    EXPECT_EQ(report->Items()->Count(), 0);
    EXPECT_EQ(childCalls, 0);

    // Accepted, the record fills one row per design row and the children run.
    head->SetOnFetch([](TkvrFetch&) {});
    // The handler just set leaves the fetch as it is, and an untouched fetch counts as accepted.
    // The first run made no rows, so nothing has to be cleared in between.
    report->Generate();
    EXPECT_EQ(head->Rows()->Count(), 1);
    EXPECT_EQ(head->Rows()->Items(0)->RowIndex(), 0);
    EXPECT_EQ(childCalls, 1);
}

// Two header records with two and one detail lines. Each header is followed by its details and
// their totals, 1.1 + 2.2 = 3.3 and 3.3, and the run ends with the report total of 6.6.
TEST(kvrClasses, HeadersRunTheirDetailsAndReportTotals) {
    const std::vector<TTestLine> headers = {{1, "H1"}, {2, "H2"}};
    const std::map<Int64, std::vector<TTestLine>> details = {
        {1, {{101, "d101", Curr("1.1"), 1}, {102, "d102", Curr("2.2"), 1}}},
        {2, {{201, "d201", Curr("3.3"), 1}}},
    };
    auto report = rtl::New<TTestReport>();
    TkvrSection* orders = nullptr;
    TkvrSection* lines = nullptr;
    // Links the two handlers: the one for Orders stores the ID it fetched and the one for Lines
    // uses it to choose its details. This relies on the child section running after its header's
    // fetch.
    Int64 header = 0;
    report->OwnSections = [&](TTestReport& r, TkvrSections* sections) {
        TOnFetch walkHeaders = r.Walk(headers);
        orders = sections->RegisterSection("Orders", "Orders", sciHeaderDetails, 0, [&, walkHeaders](TkvrFetch& f) {
            // The walk has to come first, since it is what fills the fetch's ID.
            walkHeaders(f);
            header = f.ID;
        });
        // Shared, so the position outlives the callback that creates it and all copies of the
        // handler advance the same one. Step sets it back to 0 on the first fetch, which lets each
        // header run its details from the start.
        auto index = std::make_shared<Integer>(0);
        lines = orders->Sections()->RegisterSection("Lines", "Lines", sciDetails, 0, [&, index](TkvrFetch& f) {
            // A reference into the map, not a copy: Current is pointed at one of its elements
            // below and is still read after the handler has returned. at() throws for a header
            // without an entry.
            const std::vector<TTestLine>& own = details.at(header);
            if (!f.Step(*index, static_cast<Integer>(own.size()))) return;
            r.Current = &own[static_cast<size_t>(*index)];
            f.ID = r.Current->ID;
        });
        lines->SetAppendDetailTotals(true);
        lines->SetAppendReportTotals(true);
    };
    report->Design = [&](TTestReport&) {
        AddDesignRow(orders, {"Name"});
        AddDesignRow(lines, {"Name", "Amount"}, {"Amount"});
    };
    report->Prepare();
    report->Generate();

    TTexts items;
    std::vector<bool> locked;
    // Items holds the rows of all sections in the order they were made, so walking it shows how
    // headers, details and totals follow one another.
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        items.push_back(Texts(row));
        locked.push_back(row->Locked());
    }
    EXPECT_EQ(items, (TTexts{{"H1"},
                             {"d101", "1.1"},
                             {"d102", "2.2"},
                             {kTotal, "3.3"},
                             {"H2"},
                             {"d201", "3.3"},
                             {kTotal, "3.3"},
                             {kTotal, "6.6"}}));
    // Only the totals rows are locked, which keeps them apart from the records.
    EXPECT_EQ(locked, (std::vector<bool>{false, false, false, true, false, false, true, true}));
    EXPECT_EQ(report->ReportTotals()->Rows()->Count(), 1);
    EXPECT_EQ(lines->Rows()->Items(2)->RowIndex(), 0); // each header record runs its details anew
    EXPECT_EQ(orders->Rows()->Items(1)->RowIndex(), 1);
    // One group for each header record whose details ran.
    EXPECT_EQ(lines->ReferencesRows()->Count(), 2);
    // Each group's cells are bound to their group's reference of their column.
    for (const TkvrSection* section : {orders, lines})
        for (const TkvrRow* row : *section->Rows()) {
            // Walked in step with the cells: the nth cell of a row has to belong to the nth column
            // of the design row.
            const TkvrDesignCell* designCell = section->DesignRows()->First()->First();
            for (const TkvrCell* cell = row->First(); cell != nullptr; cell = cell->Next()) {
                ASSERT_NE(cell->Reference(), nullptr);
                EXPECT_EQ(cell->Reference()->TkvrNode::Nodes(), row->ReferencesRow());
                EXPECT_EQ(cell->DesignCell(), designCell);
                EXPECT_EQ(cell->Layout(), designCell->Layout());
                designCell = designCell->Next();
            }
        }
    // A cell made for a column's reference by another layout than the column's keeps all three.
    TkvrDesignCell* nameCell = lines->DesignRows()->First()->First();
    TkvrLayout* other = report->Groups()->FindLayout("Amount");
    // The two layouts must differ, or the checks below could not tell the layout that makes the
    // cell from the layout of its column.
    ASSERT_NE(other, nameCell->Layout());
    // After the run the column still holds the reference of its last group, and a cell made for
    // the column by hand takes that reference over.
    ASSERT_NE(nameCell->Reference(), nullptr);
    const std::unique_ptr<TkvrCell> made = other->NewCell(nameCell);
    EXPECT_EQ(made->Layout(), other);
    EXPECT_EQ(made->DesignCell(), nameCell);
    EXPECT_EQ(made->Reference(), nameCell->Reference());
    // A header opens a group on every later fetch, the last (end of data) one too.
    EXPECT_EQ(orders->ReferencesRows()->Count(), 3);
    // Each of the eight standard sections takes its one (empty) record in a group too.
    EXPECT_EQ(report->Sections()->RefRowsCount(), 3 + 2 + 8);

    // With no header records the details still get their report totals row.
    auto none = rtl::New<TTestReport>();
    TkvrSection* emptyLines = nullptr;
    none->OwnSections = [&](TTestReport& r, TkvrSections* sections) {
        TkvrSection* heads = sections->RegisterSection("Orders", "Orders", sciHeaderDetails, 0, r.Walk({}));
        // Registered below Orders, which yields no record, so this section's own fetch loop has
        // nothing to hang on; the request for report totals is honoured all the same.
        emptyLines = heads->Sections()->RegisterSection("Lines", "Lines", sciDetails, 0, r.Walk({}));
        emptyLines->SetAppendReportTotals(true);
    };
    none->Design = [&](TTestReport&) { AddDesignRow(emptyLines, {"Name", "Amount"}, {"Amount"}); };
    none->Prepare();
    none->Generate();
    ASSERT_EQ(none->Items()->Count(), 1);
    // A total over no records is shown as 0 and not as an empty text.
    EXPECT_EQ(Texts(none->Items()->First()), (std::vector<std::string>{kTotal, "0"}));
}

// Lines runs once under each of two headers. Its report and page titles are made the first time
// only, its detail titles for each of the two groups.
TEST(kvrClasses, TitlesAreAddedOncePerRunAndPerGroup) {
    auto report = rtl::New<TTestReport>();
    TkvrSection* orders = nullptr;
    TkvrSection* lines = nullptr;
    report->OwnSections = [&](TTestReport& r, TkvrSections* sections) {
        orders = sections->RegisterSection("Orders", "Orders", sciHeaderDetails, 0, r.Walk({{1, "H1"}, {2, "H2"}}));
        lines = orders->Sections()->RegisterSection("Lines", "Lines", sciDetails, 0, r.Walk({{7, "x"}}));
        lines->SetAppendReportTitles(true);
        lines->SetAppendPageTitles(true);
        lines->SetAppendDetailTitles(true);
    };
    report->Design = [&](TTestReport&) {
        // Adds columns only while there are none, so another call of Design does not leave a
        // second design row, which would double the titles.
        if (lines->DesignRows()->Count() == 0) AddDesignRow(lines, {"Name", "Amount", "Qty", "Note"});
    };
    report->Prepare();
    report->Generate();

    // The titles come from the layouts and can differ from the names: the column Name is headed
    // "Item". Note has no layout and so gets an empty title.
    const std::vector<std::string> titles = {"Item", "Amount", "Qty", ""};
    EXPECT_EQ(Texts(report->ReportTitles()), (TTexts{titles}));
    EXPECT_EQ(Texts(report->HeaderPage()), (TTexts{titles}));
    EXPECT_EQ(Texts(report->DetailTitles()), (TTexts{titles, titles}));
    EXPECT_TRUE(lines->HitAppendTitles());
    // Of the title rows just made, the section remembers the one in the page header.
    EXPECT_EQ(lines->TitleRow(), report->HeaderPage()->Rows()->Items(0));

    const TkvrRow* title = report->ReportTitles()->Rows()->Items(0);
    EXPECT_FALSE(title->Locked());
    EXPECT_EQ(title->First()->DesignCell(), lines->FindDesignCellName("Name"));
    EXPECT_EQ(title->Last()->DesignCell(), nullptr); // the column without a layout stays unbound
    EXPECT_EQ(title->First()->ClassName(), "TkvrTextReportCell");

    // A new run starts the once-only titles again.
    report->Load();
    // Load has to reset both of these. With the flag still set the next run would leave out its
    // once-only titles, and TitleRow would point to a row that has been removed.
    EXPECT_FALSE(lines->HitAppendTitles());
    EXPECT_EQ(lines->TitleRow(), nullptr);
    report->Generate();
    EXPECT_EQ(report->ReportTitles()->Rows()->Count(), 1);
}

// The page footer gets two rows, the total of the page and the total up to it. As the rows are not
// paged, both show 1.25 + 2.5 = 3.75 and 2 + 3 = 5.
TEST(kvrClasses, PageTotalsReadTheColumnsWhenShown) {
    TDetailReport t({{1, "a", Curr("1.25"), 2}, {2, "b", Curr("2.5"), 3}});
    t.Lines->SetAppendPageTotals(true);
    t.Report->Generate();

    const TkvrSection* footer = t.Report->FooterPage();
    ASSERT_EQ(footer->Rows()->Count(), 2);
    EXPECT_EQ(Texts(footer), (TTexts{{kPageTotal, "3.75", "5"}, {kToPageTotal, "3.75", "5"}}));
    const TkvrCell* page = footer->Rows()->Items(0)->GetCellByIndex(1);
    // The two rows use cell classes of their own, because these cells read their column's current
    // sum each time instead of keeping the value they were made with.
    EXPECT_EQ(page->ClassName(), "TkvrPageTotalCell");
    EXPECT_EQ(footer->Rows()->Items(1)->GetCellByIndex(1)->ClassName(), "TkvrToPageTotalCell");

    // An engine that pages the rows resets the page total; the cell follows.
    t.Column("Amount")->SetPageTotal(0);
    // The same cell object now reads 0 without having been made again, and after 0.05 is added to
    // the column it reads 0.05.
    EXPECT_EQ(page->AsCurrency(), Currency());
    t.Column("Amount")->AddToTotals(Curr("0.05"));
    EXPECT_EQ(page->AsString(), "0.05");
}

// Cancel lets the record in hand finish. It is called while record 12 is fetched, so that record
// still gets its row, and record 13 is not fetched. The run then ends in the ordinary way, with
// Finish as the last step.
TEST(kvrClasses, CancelStopsTheLoopAfterThatFetch) {
    TDetailReport t(MoneyLines());
    // Made outside the handler, so the walk's position carries over from one call to the next.
    TOnFetch walk = t.Report->Walk(MoneyLines());
    TTestReport* report = t.Report.get();
    t.Lines->SetOnFetch([walk, report](TkvrFetch& Fetch) {
        walk(Fetch);
        if (Fetch.ID == 12) report->Cancel();
        // Checked on each fetch, also the one that cancels: the report counts as working until the
        // loop has really ended.
        EXPECT_TRUE(report->Working());
        EXPECT_FALSE(report->Finished());
    });
    t.Report->Generate();
    EXPECT_TRUE(t.Report->Canceled());
    EXPECT_EQ(t.Lines->Rows()->Count(), 2);
    EXPECT_FALSE(t.Report->Working());
    EXPECT_TRUE(t.Report->Finished());
    EXPECT_EQ(t.Report->Trace.back(), "Finish");

    // The next run starts uncancelled.
    t.Lines->SetOnFetch(t.Report->Walk(MoneyLines()));
    // Drops the two rows of the cancelled run, which is why three rows are expected below and not
    // five.
    t.Report->Load();
    t.Report->Generate();
    EXPECT_FALSE(t.Report->Canceled());
    EXPECT_EQ(t.Lines->Rows()->Count(), 3);
}

// The handler's error goes through DoLoopError, and DoAfterLoop and Finish still run before it
// reaches the caller. A subclass can rely on these two hooks for its cleaning up.
TEST(kvrClasses, AFailingHandlerEndsTheRunThroughTheHooks) {
    TDetailReport t({});
    int calls = 0;
    t.Lines->SetOnFetch([&calls, &t](TkvrFetch& Fetch) {
        // The first call supplies a record and the second raises, so there is one finished row
        // when the run breaks off.
        if (calls++ == 1) throw EConvertError("no more");
        // Static, since Current still points to the line after the handler has returned.
        static TTestLine line{5, "only", Curr("1"), 1};
        t.Report->Current = &line;
        Fetch.ID = 5;
    });
    // Drops what was traced before, so that the list below holds the steps of Generate alone.
    t.Report->Trace.clear();
    EXPECT_THROW(t.Report->Generate(), EConvertError);
    EXPECT_EQ(t.Report->Trace, (std::vector<std::string>{"DoBeforeStart", "Start", "DoAfterStart", "DoBeforeLoop",
                                                         "DoLoopError", "DoAfterLoop", "Finish"}));
    EXPECT_FALSE(t.Report->Working());
    // The rows made before the error stay and the index shows them.
    EXPECT_EQ(t.Report->Items()->Count(), 1);
    ASSERT_NE(t.Report->Rows(0), nullptr);
    EXPECT_EQ(Texts(t.Report->Rows(0))[0], "only");
}

// The cell for Name in the row of record 12 is already made when the request for Amount raises.
// The whole row has to go, leaving the one finished row of record 11.
TEST(kvrClasses, AFailingRequestLeavesNoHalfMadeRow) {
    TDetailReport t(MoneyLines());
    TTestReport* report = t.Report.get();
    // RegisterRequest replaces the handler that the layout already has.
    t.Report->RegisterRequest("Amount", [report](TkvrCell* Cell) {
        if (report->Current->ID == 12) throw EConvertError("bad amount");
        Cell->SetAsCurrency(report->Current->Amount);
    });
    try {
        t.Report->Generate();
        FAIL() << "the request error was not raised";
    } catch (const Exception& e) {
        // Nothing precedes the \r for this plain column; after it come the layout's name in
        // brackets and the text of the original error.
        EXPECT_EQ(e.Message(), "\r[Amount] bad amount");
    }
    EXPECT_EQ(t.Report->Items()->Count(), 1);
    EXPECT_EQ(t.Lines->Rows()->Count(), 1);
    // Holds the first record's amount alone, so the row that failed has left nothing in the sums.
    EXPECT_EQ(t.Column("Amount")->TotalCurrency(), Curr("123456789012.3457"));
}

// Record 2 is locked: it is shown but not summed. Record 4 is turned down by the filter and gets
// no row. That leaves 5 + 9 = 14 with a count of 2.
TEST(kvrClasses, RejectedAndLockedRowsAddNothingToTotals) {
    std::vector<TTestLine> lines = {
        {1, "a", Curr("5"), 5}, {2, "b", Curr("1"), 1, true}, {3, "c", Curr("9"), 9}, {4, "d", Curr("100"), 100}};
    TDetailReport t(lines);
    // Returning false drops the row. The amount of 100 would show in the total and the maximum if
    // the row were summed before the filter is asked.
    t.Report->RowFilter = [](TkvrRow* Row) { return Row->ID() != 4; };
    t.Report->Generate();

    EXPECT_EQ(Texts(t.Lines), (TTexts{{"a", "5", "5"}, {"b", "1", "1"}, {"c", "9", "9"}}));
    EXPECT_EQ(t.Report->Items()->Count(), 3);
    EXPECT_TRUE(t.Lines->Rows()->Items(1)->Locked());
    TkvrDesignCell* qty = t.Column("Qty");
    EXPECT_EQ(qty->Total(), 14);
    EXPECT_EQ(qty->Count(), 2);
    // The locked record has the value 1 and would be the minimum if it were taken in.
    EXPECT_EQ(qty->MinValue(), 5);
    EXPECT_EQ(qty->MaxValue(), 9);
    EXPECT_EQ(t.Column("Amount")->TotalCurrency(), Curr("14"));
    // The rejected record is still counted: the next accepted one follows it.
    EXPECT_EQ(t.Lines->Rows()->Items(2)->RowIndex(), 2);
}

TEST(kvrClasses, RowsAndCellsByPositionFollowTheLastRun) {
    TDetailReport t(MoneyLines());
    // Before the first run there is nothing to index, so both lookups give null; the same holds
    // for positions outside the range after a run.
    EXPECT_EQ(t.Report->Rows(0), nullptr);
    EXPECT_EQ(t.Report->Cells(0, 0), nullptr);

    t.Report->Generate();
    EXPECT_EQ(t.Report->RowsIndex()->Count(), 3);
    EXPECT_EQ(t.Report->Rows(-1), nullptr);
    EXPECT_EQ(t.Report->Rows(3), nullptr);
    EXPECT_EQ(t.Report->Rows(2), t.Lines->Rows()->Items(2));
    EXPECT_EQ(t.Report->Cells(1, 0)->AsString(), "Ink");
    // The row has three columns, so 3 is one past its last cell.
    EXPECT_EQ(t.Report->Cells(1, 3), nullptr);

    // A run adds to the rows; loading clears them, and the index with them.
    t.Report->Generate();
    EXPECT_EQ(t.Report->Items()->Count(), 6);
    t.Report->Load();
    EXPECT_EQ(t.Report->Items()->Count(), 0);
    EXPECT_EQ(t.Report->RowsData()->Count(), 0);
    EXPECT_EQ(t.Report->Rows(0), nullptr);
    // Load removes the groups, so the columns must let go of their references too; otherwise they
    // would point into a group that no longer exists.
    EXPECT_EQ(t.Column("Amount")->Reference(), nullptr);
    EXPECT_EQ(t.Lines->ReferencesRows()->Count(), 0);
}

// A section registered with slCustom is left out of the ordinary run of child sections and runs
// when CustomLoop is called. Two headers with two notes each give four rows; if the ordinary run
// took the section as well there would be eight.
TEST(kvrClasses, CustomSectionsRunFromTheirParentsHandler) {
    auto report = rtl::New<TTestReport>();
    TkvrSection* orders = nullptr;
    TkvrSection* notes = nullptr;
    report->OwnSections = [&](TTestReport& r, TkvrSections* sections) {
        TOnFetch walk = r.Walk({{1, "H1"}, {2, "H2"}});
        // orders is captured by reference, because it receives its value only when
        // RegisterSection, which takes this handler, has returned.
        orders = sections->RegisterSection("Orders", "Orders", sciHeaderDetails, 0, [&, walk](TkvrFetch& f) {
            walk(f);
            // The handler is also called for the fetch that finds the end of the data. Without
            // this check the notes would run a third time there.
            if (f.Accepted()) orders->Sections()->CustomLoop();
        });
        // The walk begins again each time the section's loop starts, so the same two notes come
        // for both headers.
        notes = orders->Sections()->RegisterSection("Notes", "Notes", sciDetails, 0, r.Walk({{10, "n1"}, {11, "n2"}}),
                                                    slCustom);
    };
    report->Design = [&](TTestReport&) { AddDesignRow(notes, {"Name"}); };
    report->Prepare();
    report->Generate();
    EXPECT_EQ(Texts(notes), (TTexts{{"n1"}, {"n2"}, {"n1"}, {"n2"}}));
    EXPECT_EQ(notes->ReferencesRows()->Count(), 2);
}

TEST(kvrClasses, SectionsAndDesignCellsAreFoundDepthFirst) {
    auto report = rtl::New<TTestReport>();
    TkvrSection* outer = nullptr;
    TkvrSection* inner = nullptr;
    report->OwnSections = [&](TTestReport&, TkvrSections* sections) {
        outer = sections->RegisterSection("Outer", "Outer", sciHeaderDetails, 0);
        inner = outer->Sections()->RegisterSection("Inner", "Inner", sciDetails, 0);
    };
    report->Design = [&](TTestReport&) {
        // Qty stands in both sections so that the order of the search shows: Outer is looked
        // through before the section inside it, and its column is the one found.
        AddDesignRow(outer, {"Qty"});
        AddDesignRow(inner, {"Name", "Qty"});
        inner->DesignRows()->First()->First()->SetAlias("Label");
    };
    report->Prepare();

    EXPECT_EQ(report->FindSection("INNER"), inner);
    // GetByName looks at the list's own sections only, while FindSection goes down into the nested
    // ones.
    EXPECT_EQ(report->Sections()->GetByName("Inner"), nullptr);
    EXPECT_EQ(report->Sections()->FindDesignCellName("label"), inner->DesignRows()->First()->First());
    EXPECT_EQ(report->Sections()->FindDesignCellName("Qty"), outer->DesignRows()->First()->First());
    TkvrDesignCellList byName;
    report->Sections()->EnumByName(byName, "qty");
    EXPECT_EQ(byName.Count(), 2);
    // Every layout the design shows, once, in the order first met.
    ASSERT_EQ(report->DesignLayouts()->Count(), 2);
    EXPECT_EQ(report->DesignLayouts()->Items(0)->Name(), "Qty");
    EXPECT_EQ(report->DesignLayouts()->Items(1)->Name(), "Name");

    // Empties the design rows at all levels and leaves the sections themselves in place.
    report->Sections()->ClearDesignItems();
    EXPECT_EQ(inner->DesignRows()->Count(), 0);
    EXPECT_EQ(report->Sections()->FindDesignCellName("Qty"), nullptr);
}

// Two ways to set a handler: CreateRequest fills in a missing one and keeps any that is there,
// while RegisterRequest replaces it.
TEST(kvrClasses, RequestsAreRegisteredOrOnlyFilledIn) {
    TDetailReport t({});
    TkvrLayout* qty = t.Report->Groups()->FindLayout("Qty");
    ASSERT_TRUE(qty->OnRequest());
    t.Report->Groups()->CreateRequest("Qty", [](TkvrCell* Cell) { Cell->SetAsInteger(1); });
    EXPECT_EQ(qty->AsInteger(), 0); // the first handler stays
    t.Report->RegisterRequest("Qty", [](TkvrCell* Cell) { Cell->SetAsInteger(2); });
    EXPECT_EQ(qty->AsInteger(), 2);

    // Made with a null handler, so the CreateRequest that follows takes effect here, unlike for
    // Qty.
    TkvrLayout* bare = t.Report->Groups()->CreateLayout("Other", kvrClasses::LayoutClassOf<TkvrIntegerLayout>(), "Bare",
                                                        nullptr, "Bare title");
    t.Report->Groups()->CreateRequest("Bare", [](TkvrCell* Cell) { Cell->SetAsInteger(3); });
    EXPECT_EQ(bare->AsInteger(), 3);
    t.Report->RegisterRequest("Missing", [](TkvrCell*) {}); // no such layout: nothing happens
}

TEST(kvrClasses, ProfilerAndDesigner) {
    TDetailReport t({});
    EXPECT_EQ(t.Report->Profiler()->Report(), t.Report.get());
    TStringList names;
    // An entry put in beforehand shows that EnumReports empties the caller's list instead of
    // adding to it.
    names.Add("stale");
    t.Report->Profiler()->EnumReports(names);
    EXPECT_EQ(names.Count(), 0);
    EXPECT_EQ(t.Report->Profiler()->EnumReports()->Count(), 0);
    EXPECT_EQ(t.Report->SumString(ssiPageTotal), kPageTotal);

    // Without a designer the report is freed.
    bool freed = false;
    auto report = rtl::New<TTestReport>();
    // The report reports its own end through this pointer, so the test need not touch the object
    // after it has been given away.
    report->Freed = &freed;
    EXPECT_FALSE(report->DesigningMode());
    // Takes ownership of the report. With no designer to pass it on to, the report is destroyed
    // before the call returns.
    TkvrCustomReport::Desgin(std::move(report));
    EXPECT_TRUE(freed);

    // A designer takes the report over.
    class TDesigner : public IkvrReportDesigner {
    public:
        void DesignReport(std::unique_ptr<TkvrCustomReport> Report) override { Held = std::move(Report); }
        void UpdateView(TkvrDesignCell*) override {}
        void ProcessDrop(TkvrLayout*) override {}
        std::unique_ptr<TkvrCustomReport> Held;
    };
    class TDesignedReport : public TTestReport {
    public:
        // Shared with the test, so that the designer, and with it the report it holds, outlives
        // the call to Desgin.
        std::shared_ptr<TDesigner> OwnDesigner = std::make_shared<TDesigner>();

    protected:
        std::shared_ptr<IkvrReportDesigner> DoCreateReportDesgin() override { return OwnDesigner; }
    };
    auto designed = rtl::New<TDesignedReport>();
    // Both this and the raw pointer have to be taken now: designed is null once it has been moved
    // into Desgin.
    std::shared_ptr<TDesigner> designer = designed->OwnDesigner;
    TkvrCustomReport* raw = designed.get();
    TkvrCustomReport::Desgin(std::move(designed));
    EXPECT_EQ(designer->Held.get(), raw);
    EXPECT_TRUE(raw->DesigningMode());
    // The report owns the designer through OwnDesigner and the designer owns the report through
    // Held. Dropping Held breaks the circle; otherwise the two would keep each other alive after
    // the test.
    designer->Held.reset();

    // DesignReport prepares a report of the class; a failing step frees it.
    EXPECT_THROW(kvrClasses::DesignReport(kvrClasses::ReportClassOf<TFailingReport>()), EConvertError);
    // The error has to reach the caller and the report has to be destroyed on the way; the flag
    // set by its destructor shows the second part.
    EXPECT_TRUE(TFailingReport::FreedOne);
}

// --- exports -----------------------------------------------------------------------------

TEST(kvrClasses, CsvExportWritesUtf16Fields) {
    struct Case {
        const char* Name;
        TTexts Rows;
        TkvrExportOptions Options;
        // Written as UTF-8 to be readable and converted to UTF-16LE for the comparison. The mark
        // EF BB BF turns into FF FE.
        std::string Expected;
    };
    // Fields are separated by a semicolon, or by a tab with kvrTAB, and rows by CR LF with none
    // after the last. A field is quoted if it holds the separator in use, a quote or a line break,
    // and quotes inside it are doubled. A tab therefore stays bare in a semicolon file and a
    // semicolon in a tab file.
    const Case cases[] = {
        {"no rows", {}, {}, ""},
        {"no rows with a byte-order mark", {}, {kvrBOM}, "\xEF\xBB\xBF"},
        {"tab separated, no line end", {{"a", "b"}}, {kvrTAB}, "a\tb"},
        {"rows split by CR LF", {{"a", "b"}, {"c", "", "d"}}, {}, "a;b\r\nc;;d"},
        {"fields quoted where needed",
         {{"plain", "semi;colon", "say \"hi\""}, {"two\r\nlines", "tab\there"}},
         {},
         "plain;\"semi;colon\";\"say \"\"hi\"\"\"\r\n\"two\r\nlines\";tab\there"},
        {"a tab quoted when it separates", {{"semi;colon", "tab\there"}}, {kvrTAB}, "semi;colon\t\"tab\there\""},
        {"Arabic text", {{"المجموع", "1"}}, {kvrBOM}, "\xEF\xBB\xBFالمجموع;1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto report = HandMadeRows(c.Rows);
        TBytesStream stream;
        report->ExportCSV(stream, c.Options);
        EXPECT_EQ(stream.Bytes(), rtl::Utf8ToUtf16LEBytes(c.Expected));
    }

    // The exact bytes of one row.
    auto report = HandMadeRows({{"a", "b"}});
    TBytesStream stream;
    report->ExportCSV(stream, {kvrTAB, kvrBOM});
    // Spelled out byte by byte, without the conversion helper used for the cases above: the mark,
    // then each character with its low byte first.
    EXPECT_EQ(stream.Bytes(), (TBytes{0xFF, 0xFE, 'a', 0, '\t', 0, 'b', 0}));
}

// An integer cell of 0 has an empty display text, so the same row is written as "0;7" by value and
// as ";7" by display text.
TEST(kvrClasses, CsvExportCanWriteDisplayTexts) {
    auto report = rtl::New<TTestReport>();
    TkvrRow* row = report->Items()->Add();
    // Adopt gives the new cell to the row and returns it. This way a cell of a chosen class can be
    // added without a layout.
    row->Adopt(rtl::New<TkvrIntegerReportCell>())->SetAsInteger(0);
    row->Adopt(rtl::New<TkvrIntegerReportCell>())->SetAsInteger(7);

    TBytesStream values;
    report->ExportCSV(values, {});
    EXPECT_EQ(Utf16Text(values.Bytes()), "0;7");
    TBytesStream shown;
    report->ExportCSV(shown, {kvrExportDisplayText});
    EXPECT_EQ(Utf16Text(shown.Bytes()), ";7");

    kvtest::TempDir dir;
    report->ExportCSV(dir.File("out.csv"), {kvrBOM});
    // Writing to a file name goes through the same format, byte-order mark included.
    EXPECT_EQ(kvUtils::LoadFileBytes(dir.File("out.csv")), (TBytes{0xFF, 0xFE, '0', 0, ';', 0, '7', 0}));
}

TEST(kvrClasses, HtmlExportWritesAnEscapedTable) {
    // The second row has no cells and must still give an empty tr. The first has all four
    // characters that need escaping in its second cell.
    auto report = HandMadeRows({{"a", "<b>&\"x\""}, {}});
    TStringStream stream;
    report->ExportHTML(stream);
    EXPECT_EQ(stream.DataString(), "<!doctype html>\r\n"
                                   "<html>\r\n"
                                   "  <head>\r\n"
                                   "    <meta charset=\"utf-8\">\r\n"
                                   "    <title>Invoice</title>\r\n"
                                   "    <meta name=\"description\" content=\"Invoice demo sample\">\r\n"
                                   "    <meta name=\"author\" content=\"kvReports\">\r\n"
                                   "  </head>\r\n"
                                   "  <body>\r\n"
                                   "    <table>\r\n"
                                   "      <tr>\r\n"
                                   "        <td>a</td>\r\n"
                                   "        <td>&lt;b&gt;&amp;&quot;x&quot;</td>\r\n"
                                   "      </tr>\r\n"
                                   "      <tr>\r\n"
                                   "      </tr>\r\n"
                                   "    </table>\r\n"
                                   "  </body>\r\n"
                                   "</html>\r\n");

    kvtest::TempDir dir;
    report->ExportHTML(dir.File("out.html"));
    // The file is compared with the text already checked above, so the two forms of the export
    // cannot drift apart.
    EXPECT_EQ(kvUtils::LoadFileString(dir.File("out.html")), stream.DataString());
}

// Sections can be registered and take their IDs without a report, but Loop raises, because a run
// needs one. The section list stays intact after the error.
TEST(kvrClasses, SectionsOfNoReportDoNotRun) {
    auto sections = rtl::New<TkvrSections>();
    TkvrSection* details = sections->RegisterSection("Lines", "Lines", sciDetails);
    EXPECT_EQ(details->Report(), nullptr);
    EXPECT_EQ(details->ID(), 6);
    EXPECT_THROW(sections->Loop(), EInvalidOperation);
    // Repeats the check for a section of one record, as each loop way must refuse on its own.
    details->SetSectionLoopWay(slwSingle);
    EXPECT_THROW(sections->Loop(), EInvalidOperation);
    EXPECT_EQ(sections->Count(), 1);
}

// Step drives a handler's index. On the first fetch it sets the index to 0, on later ones it adds
// one, and when the count is reached it sets acmEof and returns false. With a count of 2 the index
// goes 0, 1, and the third call ends.
TEST(kvrClasses, FetchRecordSteps) {
    TkvrFetch fetch;
    fetch.Clear();
    // A leftover value, to show that the first Step does not build on what the index held.
    Integer index = 42;
    EXPECT_TRUE(fetch.IsFirst());
    EXPECT_TRUE(fetch.Step(index, 2));
    EXPECT_EQ(index, 0);
    // The test sets the mode itself here, since no section is running the fetch.
    fetch.FetchMode = fmNext;
    EXPECT_TRUE(fetch.Step(index, 2));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(fetch.Accepted());
    EXPECT_FALSE(fetch.Step(index, 2));
    EXPECT_EQ(fetch.AcceptMode, acmEof);

    Int64 wide = 7;
    // This overload has no count to stop at; it just moves the key on, from 7 to 8.
    fetch.Step(wide);
    EXPECT_EQ(wide, 8);
    fetch.ID = 3;
    fetch.Locked = true;
    // Reset clears what belongs to one record, such as ID and Locked, and leaves the modes alone.
    // Clear also sets the modes back, to the first fetch and acmAccept.
    fetch.Reset();
    EXPECT_EQ(fetch.ID, 0);
    EXPECT_FALSE(fetch.Locked);
    EXPECT_EQ(fetch.AcceptMode, acmEof); // the modes stay
    fetch.Clear();
    EXPECT_EQ(fetch.AcceptMode, acmAccept);
    EXPECT_EQ(fetch.FetchMode, fmFirst);
}

TEST(kvrClasses, RowIDKeepsEveryDigitOfA64BitKey) {
    // 9007199254740993 is 2^53 + 1, the first whole number that a double cannot hold; read through
    // a double it would come back as 9007199254740992. The lowest value is written as a difference
    // because its digits without the sign do not fit in 64 bits.
    const Int64 keys[] = {0, 1, -1, 9007199254740993LL, 9223372036854775807LL, -9223372036854775807LL - 1};
    for (const Int64 key : keys) {
        SCOPED_TRACE(key);
        auto data = rtl::New<TDON_Object>(nullptr);
        data->Add("ID", key);
        auto row = rtl::New<TkvrRow>();
        row->SetJData(data.get());
        EXPECT_EQ(row->ID(), key);
        // The row was given a bare pointer while data stays owned by this test, so the row lets go
        // of it before data is freed.
        row->SetJData(nullptr);
    }
    auto data = rtl::New<TDON_Object>(nullptr);
    data->Add("ID", std::unique_ptr<TDON_Value>(rtl::New<TDON_Number>(nullptr, 12.75)));
    auto row = rtl::New<TkvrRow>();
    row->SetJData(data.get());
    // 12 and not 13: the fraction is cut off, not rounded.
    EXPECT_EQ(row->ID(), 12) << "a double member is read whole, as before";
    row->SetJData(nullptr);
}

namespace {

// The names of a row data's members, in order, with the exact "ID" and the "Locked" and "Index" read back.
struct TReadRecordData {
    std::vector<std::string> Names;
    Int64 ID = 0;
    bool Locked = false;
    Integer Index = -1;
    // Compares Names too, as an ordered list, so an equal result also means that the members came
    // in the expected order.
    bool operator==(const TReadRecordData&) const = default;
};

TReadRecordData ReadRecordData(const TDON_Object* Data) {
    TReadRecordData read;
    // The defaults returned here cannot pass for a real row, as no row has the index -1.
    if (Data == nullptr) return read;
    for (Int64 i = 0; i < Data->Count(); ++i)
        read.Names.emplace_back(Data->Items(i)->Name());
    // Takes the ID only if the number holds an exact integer. An ID kept as a double would leave 0
    // here and fail the comparison, instead of passing after being rounded.
    if (const auto* id = dynamic_cast<const TDON_Number*>(Data->FindItem("ID")); id != nullptr && id->HasExactInteger())
        read.ID = id->ExactInteger();
    read.Locked = kvFields::ReadAsBoolean(Data->FindItem("Locked"));
    read.Index = kvFields::ReadAsInteger(Data->FindItem("Index"));
    return read;
}

} // namespace

TEST(kvrClasses, ARecordWithoutMembersOfItsOwnIsKeptOnItsRows) {
    // Records of two design rows each; the handler gives the second record a member of its own.
    const Int64 bigID = 9007199254740993LL; // no double holds it
    auto report = rtl::New<TTestReport>();
    TkvrSection* lines = nullptr;
    report->OwnSections = [&](TTestReport& AReport, TkvrSections* ASections) {
        TOnFetch walk = AReport.Walk({{bigID, "Pen", Curr("1.5"), 1, true}, {12, "Ink", Curr("2.25")}, {-13, "Pad"}});
        lines = ASections->RegisterSection("Lines", "Lines", sciDetails, 0, [walk](TkvrFetch& Fetch) {
            walk(Fetch);
            // Adding a member makes the handler's row data part of the record, so both rows of
            // record 12 share that one object. The other two records add none, and each of their
            // rows makes its own when asked.
            if (Fetch.Accepted() && Fetch.ID == 12) Fetch.Data->Add("Colour", Integer{255});
        });
    };
    report->Design = [&](TTestReport&) {
        AddDesignRow(lines, {"Name"});
        AddDesignRow(lines, {"Amount", "Qty"}, {"Amount"});
    };
    report->Prepare();
    report->Generate();

    // Three records with two design rows each. The rows of record n are therefore at 2n and 2n +
    // 1.
    ASSERT_EQ(lines->Rows()->Count(), 6);
    const std::vector<std::string> plain{"ID", "Locked", "Index"};
    const struct {
        TReadRecordData Data;
        bool Shared; // both rows hold one row data
    } cases[] = {
        {{plain, bigID, true, 0}, false},
        {{{"Colour", "ID", "Locked", "Index"}, 12, false, 1}, true},
        {{plain, -13, false, 2}, false},
    };
    for (size_t record = 0; record < std::size(cases); ++record) {
        SCOPED_TRACE(record);
        for (Integer r = 0; r < 2; ++r) {
            // record and r are both counted from 0: the second row of the third record is at 2 * 2
            // + 1 = 5.
            TkvrRow* row = lines->Rows()->Items(static_cast<Int64>(record) * 2 + r);
            EXPECT_EQ(row->ID(), cases[record].Data.ID);
            EXPECT_EQ(row->RowIndex(), cases[record].Data.Index);
            EXPECT_EQ(row->Locked(), cases[record].Data.Locked);
            EXPECT_EQ(ReadRecordData(row->JData()), cases[record].Data);
            EXPECT_EQ(row->JData(), row->JData()) << "the row data is made once";
        }
        const TkvrRow* first = lines->Rows()->Items(static_cast<Int64>(record) * 2);
        const TkvrRow* second = lines->Rows()->Items(static_cast<Int64>(record) * 2 + 1);
        EXPECT_EQ(first->JData() == second->JData(), cases[record].Shared);
    }
    EXPECT_EQ(Texts(lines->Rows()->Items(1)), (std::vector<std::string>{"1.5", "1"}));
    EXPECT_EQ(lines->FindDesignCellName("Amount")->TotalCurrency(), Curr("2.25")) << "the locked record adds nothing";

    // Row data set by hand replaces the record kept on the row.
    TkvrRow* row = lines->Rows()->Items(0);
    auto data = rtl::New<TDON_Object>(nullptr);
    data->Add("ID", Int64{77});
    row->SetJData(data.get());
    EXPECT_EQ(row->JData(), data.get());
    EXPECT_EQ(row->ID(), 77);
    EXPECT_EQ(row->RowIndex(), 0);
    // Detaches the row before data is freed. The record kept earlier does not come back: the ID is
    // now 0 and not bigID.
    row->SetJData(nullptr);
    EXPECT_EQ(row->ID(), 0);
}

TEST(kvrClasses, ARecordsFieldsAreKeptForItsRowsAndMadeIntoTheSameRowDataWhenAsked) {
    // Each record of two design rows sets the same members, either as fields
    // or as row data; the third sets a field and a member of row data too.
    const Int64 bigID = 9007199254740993LL; // no double holds it
    auto report = rtl::New<TTestReport>();
    TkvrSection* lines = nullptr;
    report->OwnSections = [&](TTestReport& AReport, TkvrSections* ASections) {
        TOnFetch walk = AReport.Walk({{bigID, "Pen", Curr("1.5"), 1, true}, {12, "Ink", Curr("2.25")}, {-13, "Pad"}});
        lines = ASections->RegisterSection("Lines", "Lines", sciDetails, 0, [walk, bigID](TkvrFetch& Fetch) {
            walk(Fetch);
            if (!Fetch.Accepted()) return;
            // This record puts everything into row data and sets no field, yet its text must have
            // the same form as that of the first record.
            if (Fetch.ID == 12) {
                (void)Fetch.Data->Add("Journal", bigID);
                (void)Fetch.Data->Add("Serial", Integer{7});
                (void)Fetch.Data->Add("Breaker", true);
                return;
            }
            Fetch.SetField("Journal", Int64{1});
            Fetch.SetField("Journal", bigID); // replaces, in its first place
            Fetch.SetField("Serial", Integer{7});
            Fetch.SetFlag("Breaker", true);
            // Mixing both kinds costs the record of fields: the rows keep row data instead, with
            // the handler's own member first and the fields after it.
            if (Fetch.ID == -13) (void)Fetch.Data->Add("Guid", "Lines");
        });
    };
    report->Design = [&](TTestReport&) {
        AddDesignRow(lines, {"Name"});
        AddDesignRow(lines, {"Amount", "Qty"}, {"Amount"});
    };
    report->Prepare();
    report->Generate();

    ASSERT_EQ(lines->Rows()->Count(), 6);
    // The row data's text without its layout (no member holds a space).
    const auto compact = [](const TDON_Object* vData) {
        // The text is compared as a whole, so it also checks the order of the members and that the
        // large number is written with all its digits.
        std::string text = vData->GetAsString();
        std::erase_if(text, [](char c) { return c == ' ' || c == '\r' || c == '\n'; });
        return text;
    };
    const std::vector<std::string> members{"Journal", "Serial", "Breaker", "ID", "Locked", "Index"};
    const struct {
        TReadRecordData Data;
        // True for the first record alone, the one whose handler sets fields and leaves Data
        // untouched.
        bool Record; // the rows keep a record of fields
        std::string Text;
    } cases[] = {
        {{members, bigID, true, 0},
         true,
         R"({"Journal":9007199254740993,"Serial":7,"Breaker":true,"ID":9007199254740993,"Locked":true,"Index":0})"},
        {{members, 12, false, 1},
         false,
         R"({"Journal":9007199254740993,"Serial":7,"Breaker":true,"ID":12,"Locked":false,"Index":1})"},
        {{{"Guid", "Journal", "Serial", "Breaker", "ID", "Locked", "Index"}, -13, false, 2},
         false,
         R"({"Guid":"Lines","Journal":9007199254740993,"Serial":7,"Breaker":true,"ID":-13,"Locked":false,"Index":2})"},
    };
    for (size_t record = 0; record < std::size(cases); ++record) {
        SCOPED_TRACE(record);
        const TkvrRow* first = lines->Rows()->Items(static_cast<Int64>(record) * 2);
        const TkvrRow* second = lines->Rows()->Items(static_cast<Int64>(record) * 2 + 1);
        EXPECT_EQ(first->Record() != nullptr, cases[record].Record);
        EXPECT_EQ(first->Record(), second->Record()) << "the rows of a record share it";
        if (const TkvrRecord* fields = first->Record()) {
            // Asserted before the value is read, as Find gives an empty optional for an unknown
            // name. Unlike the names of layouts and columns, field names are compared with case.
            ASSERT_TRUE(fields->Find("Journal").has_value());
            EXPECT_EQ(fields->Find("Journal")->Value, bigID);
            ASSERT_TRUE(fields->Find("Breaker").has_value());
            EXPECT_TRUE(fields->Find("Breaker")->IsFlag());
            EXPECT_FALSE(fields->Find("journal").has_value()) << "names as set";
            EXPECT_FALSE(fields->Find("Guid").has_value());
        }
        for (const TkvrRow* row : {first, second}) {
            EXPECT_EQ(row->ID(), cases[record].Data.ID);
            EXPECT_EQ(row->RowIndex(), cases[record].Data.Index);
            EXPECT_EQ(row->Locked(), cases[record].Data.Locked);
            ASSERT_NE(row->JData(), nullptr);
            EXPECT_EQ(ReadRecordData(row->JData()), cases[record].Data);
            EXPECT_EQ(compact(row->JData()), cases[record].Text);
        }
        // Holds for the record of fields as well: its row data is made on the first request, but
        // for the record and not for each row.
        EXPECT_EQ(first->JData(), second->JData()) << "one row data for the record, made once";
    }
    EXPECT_EQ(lines->FindDesignCellName("Amount")->TotalCurrency(), Curr("2.25")) << "the locked record adds nothing";

    // Row data set by hand replaces the record of fields.
    TkvrRow* row = lines->Rows()->Items(0);
    auto data = rtl::New<TDON_Object>(nullptr);
    data->Add("ID", Int64{77});
    row->SetJData(data.get());
    // Row data set by hand takes the place of the record, so ID and RowIndex are read from it from
    // then on.
    EXPECT_EQ(row->Record(), nullptr);
    EXPECT_EQ(row->ID(), 77);
    row->SetJData(nullptr);
    EXPECT_EQ(row->ID(), 0);

    // A new run starts without the records of the last.
    report->Clear();
    // The design is still there after Clear, so the same six rows come back. The second row of the
    // first record must show its own fields again, with no trace of the data set by hand above.
    report->Generate();
    ASSERT_EQ(lines->Rows()->Count(), 6);
    EXPECT_EQ(lines->Rows()->Items(1)->ID(), bigID);
    EXPECT_EQ(compact(lines->Rows()->Items(1)->JData()), cases[0].Text);
}

// Records whose handler sets other fields from one record to the next: each
// keeps its own names, kinds and values, though records of one set of fields
// share the names and kinds.
TEST(kvrClasses, RecordsOfDifferentFieldsEachKeepTheirOwn) {
    const Int64 bigID = -9007199254740993LL;
    auto report = rtl::New<TTestReport>();
    TkvrSection* lines = nullptr;
    report->OwnSections = [&](TTestReport& AReport, TkvrSections* ASections) {
        TOnFetch walk = AReport.Walk({{1, "a"}, {2, "b"}, {3, "c", {}, 0, true}, {4, "d"}, {5, "e"}});
        lines = ASections->RegisterSection("Lines", "Lines", sciDetails, 0, [walk, bigID](TkvrFetch& Fetch) {
            walk(Fetch);
            if (!Fetch.Accepted()) return;
            // Records 1 and 3 set the same names and kinds with another flag, record 2 sets fewer,
            // record 4 the same names with another kind, and record 5 a name of its own. Returning
            // to the first set after another one checks that the sets are not mixed up.
            switch (Fetch.ID) {
            case 1:
            case 3:
                Fetch.SetField("Journal", bigID);
                Fetch.SetFlag("Breaker", Fetch.ID == 1);
                break;
            case 2:
                Fetch.SetFlag("Breaker", true);
                break;
            case 4:
                Fetch.SetField("Journal", Integer{-7}); // the same name, another kind
                Fetch.SetFlag("Breaker", false);
                break;
            default:
                Fetch.SetField("Serial", Integer{9});
                break;
            }
        });
    };
    report->Design = [&](TTestReport&) { AddDesignRow(lines, {"Name"}); };
    report->Prepare();
    report->Generate();

    // The report adds ID, Locked and Index after the handler's own fields, which fixes the order
    // in these texts.
    const std::string texts[] = {
        R"({"Journal":-9007199254740993,"Breaker":true,"ID":1,"Locked":false,"Index":0})",
        R"({"Breaker":true,"ID":2,"Locked":false,"Index":1})",
        R"({"Journal":-9007199254740993,"Breaker":false,"ID":3,"Locked":true,"Index":2})",
        R"({"Journal":-7,"Breaker":false,"ID":4,"Locked":false,"Index":3})",
        R"({"Serial":9,"ID":5,"Locked":false,"Index":4})",
    };
    ASSERT_EQ(lines->Rows()->Count(), 5);
    for (Integer i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TkvrRow* row = lines->Rows()->Items(i);
        const TkvrRecord* record = row->Record();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(row->ID(), i + 1);
        EXPECT_EQ(row->RowIndex(), i);
        const std::optional<TkvrField> journal = record->Find("Journal");
        // i counts from 0, so 1 and 4 are the records 2 and 5, which set no Journal.
        EXPECT_EQ(journal.has_value(), i != 1 && i != 4);
        if (journal) {
            // The kind follows the type passed to SetField and not the size of the number:
            // Integer{-7} gives fkInteger.
            EXPECT_EQ(journal->Kind, i == 3 ? TkvrField::fkInteger : TkvrField::fkInt64);
        }
        std::string text = row->JData()->GetAsString();
        std::erase_if(text, [](char c) { return c == ' ' || c == '\r' || c == '\n'; });
        EXPECT_EQ(text, texts[i]);
    }
}

// A record keeps each value in as few bytes as it takes, as its distance
// from the value of the first record of its fields: every value comes back
// exactly, at the edges of the 64- and 32-bit ranges and where a value needs
// one byte more, for keys of 64 bits that lie as far apart as they can.
TEST(kvrClasses, RecordsGiveBackEveryValueTheyKeepInFewBytes) {
    // Seven signed bits reach from -64 to 63 and fourteen from -8192 to 8191, so 63 and 64, -64
    // and -65, 8191 and 8192 lie on the two sides of such a step. The others are the ends of the
    // 32- and 64-bit ranges, their neighbours and two numbers just too large for 32 bits.
    const Int64 values[] = {0,       1,         -1,        63,        64,       -64,        -65,
                            8191,    8192,      -8193,     INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN,
                            INT64_MAX - 1, INT64_MIN + 1, 7000000000, -5000000000};
    // From the first ID to the second is the widest step there is. The difference does not fit in
    // a signed 64-bit number; taken modulo 2^64 it is 1, and the value can still be got back
    // exactly from that.
    const Int64 ids[] = {INT64_MAX, INT64_MIN, 0, 5000000001};
    auto report = rtl::New<TTestReport>();
    TkvrSection* lines = nullptr;
    report->OwnSections = [&](TTestReport& AReport, TkvrSections* ASections) {
        std::vector<TTestLine> walked;
        for (const Int64 id : ids)
            walked.emplace_back(id, "x", Currency(), 0, id < 0);
        TOnFetch walk = AReport.Walk(walked);
        lines = ASections->RegisterSection("Lines", "Lines", sciDetails, 0, [walk, &values](TkvrFetch& Fetch) {
            walk(Fetch);
            if (!Fetch.Accepted()) return;
            // These eighteen fields have the same value in all four records. What changes from
            // record to record is Flag, Varying and the ID, Locked and Index added by the report.
            Fetch.SetField("First", values[0]);
            Fetch.SetField("Second", values[1]);
            Fetch.SetField("Third", values[2]);
            Fetch.SetField("Fourth", values[3]);
            Fetch.SetField("Fifth", values[4]);
            Fetch.SetField("Sixth", values[5]);
            Fetch.SetField("Seventh", values[6]);
            Fetch.SetField("Eighth", values[7]);
            Fetch.SetField("Ninth", values[8]);
            Fetch.SetField("Tenth", values[9]);
            // Set as Integer so that the 32-bit kind is covered at both of its ends; the same
            // numbers stand at places 10 and 11 of values.
            Fetch.SetField("Eleventh", Integer{INT32_MAX});
            Fetch.SetField("Twelfth", Integer{INT32_MIN});
            Fetch.SetField("Thirteenth", values[12]);
            Fetch.SetField("Fourteenth", values[13]);
            Fetch.SetField("Fifteenth", values[14]);
            Fetch.SetField("Sixteenth", values[15]);
            Fetch.SetField("Seventeenth", values[16]);
            Fetch.SetField("Eighteenth", values[17]);
            Fetch.SetFlag("Flag", Fetch.ID > 0);
            // Spans the same wide range as the ID without being equal to it, so a mix-up of the
            // two fields would be noticed.
            Fetch.SetField("Varying", Fetch.ID ^ 0x5555);
        });
    };
    report->Design = [&](TTestReport&) { AddDesignRow(lines, {"Name"}); };
    report->Prepare();
    report->Generate();

    ASSERT_EQ(lines->Rows()->Count(), 4);
    for (Integer i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TkvrRow* row = lines->Rows()->Items(i);
        const TkvrRecord* record = row->Record();
        ASSERT_NE(record, nullptr);
        // The 18 values plus Flag, Varying, ID, Locked and Index make 23 fields.
        ASSERT_EQ(record->Count(), std::size(values) + 5);
        EXPECT_EQ(record->Find("Varying")->Value, ids[i] ^ 0x5555);
        // Fields come back by position in the order they were set, so field f has to hold
        // values[f].
        for (size_t f = 0; f < std::size(values); ++f)
            EXPECT_EQ(record->Field(f).Value, values[f]) << record->Field(f).Name;
        EXPECT_EQ(record->Find("Flag")->Value, ids[i] > 0 ? 1 : 0);
        EXPECT_EQ(record->Find("ID")->Value, ids[i]);
        EXPECT_EQ(record->Find("Locked")->Value, ids[i] < 0 ? 1 : 0);
        EXPECT_EQ(record->ID(), ids[i]);
        EXPECT_EQ(record->Index(), i);
        EXPECT_EQ(row->ID(), ids[i]);
        EXPECT_EQ(row->RowIndex(), i);
        // Reads two of the lowest values once more from the row data made out of the record, to
        // cover that conversion too.
        EXPECT_EQ(TJSONValueHelper::GetAsInt64(row->JData(), "Fourteenth"), INT64_MIN);
        EXPECT_EQ(TJSONValueHelper::GetAsInt64(row->JData(), "Twelfth"), INT32_MIN);
    }
}

// Records of several shapes made in turn lie in blocks of their shape: each
// keeps its own fields and values across many blocks, and a record too large
// for a block gets one of its own.
TEST(kvrClasses, RecordsOfShapesMadeInTurnKeepTheirOwnFields) {
    constexpr Integer count = 30000;
    constexpr Integer wide = 7000; // 70,000 bytes at most: past one block
    // Static, so the texts stay in place for the whole test, whether or not the fields refer to
    // them. Each name is five characters and a zero, which fits in eight bytes.
    static char names[wide][8];
    for (Integer f = 0; f < wide; ++f)
        std::snprintf(names[f], sizeof names[f], "f%04d", f);
    auto report = rtl::New<TTestReport>();
    TkvrSection* lines = nullptr;
    report->OwnSections = [&](TTestReport&, TkvrSections* ASections) {
        auto index = std::make_shared<Integer>(0);
        lines = ASections->RegisterSection("Lines", "Lines", sciDetails, 0, [index](TkvrFetch& Fetch) {
            if (!Fetch.Step(*index, count)) return;
            const Integer i = *index;
            // Starts above the 32-bit range and grows by a fixed step, so the ID expected for each
            // row can be computed from its index.
            Fetch.ID = 5000000000LL + Int64{i} * 7919;
            // Picks the records 5, 10005 and 20005 for the wide shape. The rest alternate between
            // two small shapes by even and odd index, so the shape changes at each record.
            if (i % 10000 == 5) {
                for (Integer f = 0; f < wide; ++f)
                    Fetch.SetField(names[f], INT64_MIN + Int64{f} * i);
            } else if (i % 2 == 0) {
                Fetch.SetField("Even", Int64{i} * 3);
            } else {
                Fetch.SetField("Odd", Integer{-i});
                Fetch.SetFlag("More", i % 3 == 0);
            }
        });
    };
    report->Design = [&](TTestReport&) { AddDesignRow(lines, {"Name"}); };
    report->Prepare();
    report->Generate();

    ASSERT_EQ(lines->Rows()->Count(), count);
    for (Integer i = 0; i < count; ++i) {
        const TkvrRecord* record = lines->Rows()->Items(i)->Record();
        ASSERT_NE(record, nullptr) << i;
        ASSERT_EQ(record->ID(), 5000000000LL + Int64{i} * 7919) << i;
        ASSERT_EQ(record->Index(), i);
        if (i % 10000 == 5) {
            // The 3 are ID, Locked and Index, which the report adds to each record. In the same
            // way the even records have 1 + 3 fields and the odd ones 2 + 3.
            ASSERT_EQ(record->Count(), size_t{wide} + 3) << i;
            // Looks at the first two fields, the middle one and the last, which is enough to
            // notice a record whose values have shifted.
            for (Integer f : {0, 1, wide / 2, wide - 1})
                EXPECT_EQ(record->Field(static_cast<size_t>(f)).Value, INT64_MIN + Int64{f} * i) << i;
            EXPECT_EQ(std::string_view(record->Field(wide - 1).Name), "f6999");
        } else if (i % 2 == 0) {
            ASSERT_EQ(record->Count(), 4u) << i;
            ASSERT_EQ(record->Find("Even")->Value, Int64{i} * 3) << i;
        } else {
            ASSERT_EQ(record->Count(), 5u) << i;
            ASSERT_EQ(record->Find("Odd")->Value, -i) << i;
            ASSERT_EQ(record->Find("Odd")->Kind, TkvrField::fkInteger) << i;
            ASSERT_EQ(record->Find("More")->Value, i % 3 == 0 ? 1 : 0) << i;
        }
    }
    // Record 7 is odd and not a wide one, so its field is -7.
    EXPECT_EQ(TJSONValueHelper::GetAsInt64(lines->Rows()->Items(7)->JData(), "Odd"), -7);
}

// Each column's short texts are judged apart: a column of keys, whose texts
// come once each, stops keeping them once, while another column of the same
// run goes on sharing one copy of a text among its cells.
TEST(kvrClasses, AColumnOfKeysStopsKeepingItsTextsOnceWhileAnotherGoesOn) {
    // Ten thousand different texts followed by one that comes twice. By then the column has given
    // up sharing, so the repeated text is stored twice.
    std::vector<TTestLine> keys;
    for (Int64 i = 0; i < 10000; ++i)
        keys.emplace_back(i, std::to_string(7000000000LL + i * 37));
    keys.emplace_back(10000, "repeated");
    keys.emplace_back(10001, "repeated");
    // Three lines with one text. This column has to go on sharing, although the other one has
    // stopped in the same run.
    const std::vector<TTestLine> names(3, TTestLine(1, "صنف رقم ٧٧ عبوة كبيرة"));
    auto report = rtl::New<TTestReport>();
    TkvrSection* keyed = nullptr;
    TkvrSection* named = nullptr;
    report->OwnSections = [&](TTestReport& AReport, TkvrSections* ASections) {
        keyed = ASections->RegisterSection("Keys", "Keys", sciDetails, 0, AReport.Walk(keys));
        named = ASections->RegisterSection("Names", "Names", sciDetails, 0, AReport.Walk(names));
    };
    report->Design = [&](TTestReport&) {
        AddDesignRow(keyed, {"Name"});
        AddDesignRow(named, {"Name"});
    };
    report->Prepare();
    report->Generate();

    ASSERT_EQ(keyed->Rows()->Count(), 10002);
    // The cast is unchecked and relies on the Name column making text cells. Text gives a view of
    // the stored characters, so comparing data() tells whether two cells share one copy, while
    // comparing the texts themselves does not.
    const auto text = [](const TkvrRow* Row) { return static_cast<const TkvrTextReportCell*>(Row->First())->Text(); };
    const TkvrRow* last = keyed->Rows()->Items(10001);
    EXPECT_EQ(text(last), "repeated");
    EXPECT_NE(text(last).data(), text(keyed->Rows()->Items(10000)).data());
    // The last of the different keys is still read back correctly after sharing has stopped.
    EXPECT_EQ(text(keyed->Rows()->Items(9999)), std::to_string(7000000000LL + 9999 * 37));
    ASSERT_EQ(named->Rows()->Count(), 3);
    for (const TkvrRow* row : *named->Rows()) {
        EXPECT_EQ(text(row), names[0].Name);
        // The same address as in the first row: one copy serves all three cells.
        EXPECT_EQ(text(row).data(), text(named->Rows()->Items(0)).data());
    }
}

// A column whose texts all come back, but only after a round longer than the
// stretch it is first judged over (the documents of ten thousand payments,
// one a line in turn), stops keeping them once at first and keeps them once
// again after its pause; a column of keys beside it still keeps its own
// copies. Every cell reads its own text back either way.
TEST(kvrClasses, AColumnWhoseTextsComeBackAfterALongRoundKeepsThemOnceAgain) {
    // Must be longer than the stretch over which a column is first judged, so that no text has
    // come back when the first decision falls.
    constexpr Int64 kRound = 10000;
    constexpr Int64 kLines = 5 * kRound;
    // Lines that lie a whole round apart get the same text: 0 and 10000 both end in 1, and 9999
    // and 19999 both end in 10000.
    const auto document = [](Int64 Line) { return "شحن وجمارك " + std::to_string(Line % kRound + 1); };
    std::vector<TTestLine> rounds;
    std::vector<TTestLine> keys;
    for (Int64 i = 0; i < kLines; ++i) {
        rounds.emplace_back(i, document(i));
        // Counts down in steps of 37, so no key comes twice and this column has no reason to share
        // again.
        keys.emplace_back(i, std::to_string(9007199254740993LL - i * 37));
    }
    // The pair at the end is the only repetition among the keys. Its two cells must have separate
    // copies, which shows that the column was still not sharing after 50000 lines.
    keys.emplace_back(kLines, "repeated");
    keys.emplace_back(kLines + 1, "repeated");
    auto report = rtl::New<TTestReport>();
    TkvrSection* rounded = nullptr;
    TkvrSection* keyed = nullptr;
    report->OwnSections = [&](TTestReport& AReport, TkvrSections* ASections) {
        rounded = ASections->RegisterSection("Rounds", "Rounds", sciDetails, 0, AReport.Walk(rounds));
        keyed = ASections->RegisterSection("Keys", "Keys", sciDetails, 0, AReport.Walk(keys));
    };
    report->Design = [&](TTestReport&) {
        AddDesignRow(rounded, {"Name"});
        AddDesignRow(keyed, {"Name"});
    };
    report->Prepare();
    report->Generate();

    const auto text = [](const TkvrRow* Row) { return static_cast<const TkvrTextReportCell*>(Row->First())->Text(); };
    ASSERT_EQ(rounded->Rows()->Count(), kLines);
    for (Int64 i = 0; i < kLines; ++i)
        ASSERT_EQ(text(rounded->Rows()->Items(i)), document(i)) << i;
    // Judged over the first stretch, the first round's later texts took copies of their own.
    EXPECT_NE(text(rounded->Rows()->Items(kRound - 1)).data(), text(rounded->Rows()->Items(2 * kRound - 1)).data());
    // The last two rounds show one copy of each text.
    for (Int64 i = 3 * kRound; i < 4 * kRound; ++i)
        ASSERT_EQ(text(rounded->Rows()->Items(i)).data(), text(rounded->Rows()->Items(i + kRound)).data()) << i;

    ASSERT_EQ(keyed->Rows()->Count(), kLines + 2);
    for (Int64 i = 0; i < kLines; ++i)
        ASSERT_EQ(text(keyed->Rows()->Items(i)), keys[static_cast<size_t>(i)].Name) << i;
    const TkvrRow* last = keyed->Rows()->Items(kLines + 1);
    EXPECT_EQ(text(last), "repeated");
    EXPECT_NE(text(last).data(), text(keyed->Rows()->Items(kLines)).data());
}

// Generate takes rows and cells from a pool that belongs to the report. Rows that are added
// outside a run have no pool, even in the same list.
TEST(kvrClasses, TheRowsOfARunAndTheirCellsLieInTheReportsPool) {
    TDetailReport t(MoneyLines());
    t.Report->Generate();
    // A bare pointer, used below to compare with; the report owns its part of the pool and lets go
    // of it on Load.
    kvrLists::TNodePool* pool = t.Report->NodePool();
    ASSERT_NE(pool, nullptr);
    for (const TkvrRow* row : *t.Lines->Rows()) {
        EXPECT_EQ(row->Pool(), pool);
        for (const TkvrCell* cell = row->First(); cell != nullptr; cell = cell->Next())
            EXPECT_EQ(cell->Pool(), pool);
    }
    // Rows made by hand, and cells added to them, stay on the heap.
    TkvrRow* own = t.Report->Items()->Add();
    EXPECT_EQ(own->Pool(), nullptr);
    EXPECT_EQ(own->Add()->Pool(), nullptr);

    // A run after the report was cleared takes a pool of its own; a row of the
    // last run kept elsewhere is still whole.
    std::unique_ptr<TkvrRow> kept;
    {
        // While the scope lives, rtl::New takes nodes from this pool. It is closed right after the
        // row, so the cell adopted below is made outside it.
        const kvrLists::TNodePoolScope scope(pool);
        kept = rtl::New<TkvrRow>();
    }
    kept->Adopt(rtl::New<TkvrTextReportCell>())->SetAsString("kept");
    t.Report->Load();
    // kept still lies in the old pool, so that pool has to outlive the report's use of it. This
    // also means that the new pool cannot turn up at the same address, which makes comparing the
    // pointers meaningful.
    EXPECT_NE(t.Report->NodePool(), pool);
    t.Report->Generate();
    EXPECT_EQ(t.Lines->Rows()->Items(0)->Pool(), t.Report->NodePool());
    EXPECT_EQ(kept->Pool(), pool);
    // Read after the new run, so the old row and its cell are shown to be untouched both by Load
    // and by the rows made since.
    EXPECT_EQ(kept->First()->AsString(), "kept");
    EXPECT_EQ(Texts(t.Lines), (TTexts{{"Pen", "123456789012.3457", "1"},
                                      {"Ink", "234567890123.4567", "2"},
                                      {"Pad", "345678901234.5679", "3"}}));
}
