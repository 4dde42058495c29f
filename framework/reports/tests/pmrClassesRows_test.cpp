// Sorting and grouping of report rows: the results of a report over sales
// read from PostgreSQL equal PostgreSQL's own order by and group by of the
// same rows, value by value; amounts and numbers at the ends of their ranges
// sort and group without raising, and a sum that leaves the money range
// raises with no row left counted twice.

#include "framework/reports/pmrNodes.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcPostgre.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct TSaleLine {
    Int64 ID = 0;
    std::string Region;
    std::string Product;
    Currency Amount;
};

// A detail report of sales lines held in memory: detail number, region,
// product and amount.
// A layout of a report's own that is told of every exchange of two of its
// cells in a sort, and counts them.
class TToldLayout : public TpmrTextLayout {
public:
    using TpmrTextLayout::TpmrTextLayout;
    Integer Told = 0;

protected:
    void DoCellsExchanged(TkvrCell*, TkvrCell*) override { ++Told; }
};

class TSalesTestReport : public TpmrCustomReport {
public:
    std::string ClassName() const override { return "TSalesTestReport"; }
    std::vector<TSaleLine> Lines;
    TpmrSection* Detail = nullptr;

    // Prepares the report with the four columns, in that order (and the told
    // layout's last when asked for), and generates it.
    // More amount columns after those when asked for (ExtraAmounts).
    void Run(bool WithTold = false, int ExtraAmounts = 0) {
        Prepare();
        auto* row = static_cast<TpmrDesignRows*>(Detail->DesignRows())->Add();
        for (const char* name : {"SysDetailNumberLayout", "Region", "Product", "Amount"})
            Groups()->FindLayout(name)->CreateDesignCell(row, true);
        if (WithTold) Groups()->FindLayout("Told")->CreateDesignCell(row, true);
        for (int i = 0; i < ExtraAmounts; ++i)
            Groups()->FindLayout("Amount")->CreateDesignCell(row, true);
        Generate();
    }
    TkvrCell* Column(Integer Index) const { return Items()->First()->GetCellByIndex(Index); }

protected:
    void DoInitSections(TkvrSections* ASections) override {
        Detail = static_cast<TpmrSection*>(
            ASections->RegisterSection("Detail", "Detail", sciDetails, 0, [this](TkvrFetch& Fetch) {
                if (Fetch.Step(FIndex, static_cast<Integer>(Lines.size()))) Fetch.ID = Line().ID;
            }));
    }
    void DoInitLayouts(TpmrGroups* AGroups) override {
        using kvrClasses::LayoutClassOf;
        AGroups->CreateLayout("Sales", LayoutClassOf<TpmrSysDetailNumberLayout>(), "Number", nullptr, 0, 0, nullptr, {},
                              {}, "", "م");
        AGroups->CreateLayout(
            "Sales", LayoutClassOf<TpmrTextLayout>(), "Region",
            [this](TkvrCell* Cell) { Cell->SetAsString(Line().Region); }, 0, 0, nullptr, {}, {}, "", "المنطقة");
        AGroups->CreateLayout(
            "Sales", LayoutClassOf<TpmrTextLayout>(), "Product",
            [this](TkvrCell* Cell) { Cell->SetAsString(Line().Product); }, 0, 0, nullptr, {}, {}, "", "الصنف");
        AGroups->CreateLayout(
            "Sales", LayoutClassOf<TpmrMoneyLayout>(), "Amount",
            [this](TkvrCell* Cell) { Cell->SetAsCurrency(Line().Amount); }, 0, 0, nullptr, {}, {}, "", "المبلغ");
        AGroups->CreateLayout(
            "Sales", LayoutClassOf<TToldLayout>(), "Told", [this](TkvrCell* Cell) { Cell->SetAsString(Line().Product); },
            0, 0, nullptr, {}, {}, "", "مخبر");
    }

private:
    const TSaleLine& Line() const { return Lines[static_cast<size_t>(FIndex)]; }
    Integer FIndex = 0;
};
const TpmrReportTable SalesTestReportTable{"TSalesTestReport"};

// An amount as PostgreSQL writes a numeric of scale 4: "-12.3400".
std::string FourPlaces(Currency Amount) {
    const Int64 raw = Amount.Raw();
    const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    std::string fraction = std::to_string(magnitude % 10000);
    fraction.insert(0, 4 - fraction.size(), '0');
    return (raw < 0 ? "-" : "") + std::to_string(magnitude / 10000) + "." + fraction;
}

// The report's rows as lines of "id|region|product|amount" (id left out when 0).
std::vector<std::string> ReportLines(const TSalesTestReport& Report, bool WithID) {
    std::vector<std::string> lines;
    for (TpmrRow* row = Report.Items()->First(); row != nullptr; row = row->Next()) {
        std::string line = WithID ? std::to_string(row->ID()) + "|" : std::string();
        line += row->GetCellByIndex(1)->AsString() + "|" + row->GetCellByIndex(2)->AsString() + "|" +
                FourPlaces(row->GetCellByIndex(3)->AsCurrency());
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> QueryLines(TkvcPGConnection& Connection, const std::string& SQL) {
    std::unique_ptr<TkvcPGTransaction> transaction = Connection.CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(SQL);
    std::vector<std::string> lines;
    for (TkvcFields* row : *command) {
        std::string line;
        for (Integer i = 0; i < row->Count(); ++i)
            line += (i > 0 ? "|" : "") + kvFields::ReadAsString(row->Items(i));
        lines.push_back(line);
    }
    return lines;
}

void Execute(TkvcPGConnection& Connection, const std::string& SQL) {
    std::unique_ptr<TkvcPGTransaction> transaction = Connection.CreateTransaction();
    transaction->Start();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(SQL);
    command->Execute(false);
    transaction->Commit();
}

} // namespace

TEST(pmrClasses, SortsAndGroupsSalesAsPostgreSQLOrdersAndGroupsThem) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    auto connection = rtl::New<TkvcPGConnection>();
    connection->SetHost(db.Host());
    connection->SetPort(std::to_string(db.Port()));
    connection->SetUserName(db.User());
    connection->SetResource(db.Name());
    connection->Connect();
    // 6,000 sales over 7 regions and 40 products, ids past 32 bits, amounts of
    // four decimals: pennies, amounts of trillions either side of zero, and
    // the ends of the money range each alone in a group of its own.
    Execute(*connection,
            "create table sales (id bigint primary key, region text collate \"C\", product text collate \"C\", "
            "amount numeric(19,4))");
    Execute(*connection,
            "insert into sales select 5000000000 + i, "
            "(array['الرياض','جدة','مكة المكرمة','المدينة المنورة','المنطقة الشرقية','تبوك','عسير'])[1 + (i * 3) % 7], "
            "'صنف رقم ' || lpad((1 + (i * 17) % 40)::text, 2, '0'), "
            "case i % 9 when 0 then 9000000000000.9999 when 1 then -9000000000000.9999 when 2 then 0.0001 "
            "when 3 then -0.0001 when 4 then 0 else round(((i * 7919) % 2000003 - 1000001) / 10000.0, 4) end "
            "from generate_series(1, 6000) i");
    Execute(*connection, "insert into sales values (4000000001, 'الحدود', 'أعلى', 922337203685477.5807), "
                         "(4000000002, 'الحدود', 'أدنى', -922337203685477.5808), "
                         "(4000000003, 'الحدود', 'صفر', 0.0001)");

    auto report = rtl::New<TSalesTestReport>();
    for (const std::string& line :
         QueryLines(*connection, "select id, region, product, amount from sales order by id")) {
        const size_t a = line.find('|');
        const size_t b = line.find('|', a + 1);
        const size_t c = line.find('|', b + 1);
        Currency amount;
        ASSERT_TRUE(rtl::TryStrToCurr(line.substr(c + 1), amount, rtl::InvariantFormatSettings())) << line;
        report->Lines.push_back(
            {std::stoll(line.substr(0, a)), line.substr(a + 1, b - a - 1), line.substr(b + 1, c - b - 1), amount});
    }
    ASSERT_EQ(report->Lines.size(), 6003u);
    report->Run();
    const std::string columns = "id::text as shown_id, region, product, amount::text as shown_amount";

    // Descending by amount: the ends of the money range compare, and equal
    // amounts keep the order they had.
    report->Items()->Sort(report->Column(3), true);
    EXPECT_EQ(ReportLines(*report, true),
              QueryLines(*connection, "select " + columns + " from sales order by amount desc, id"));

    // By product, then by region: the rows run by region and product, each
    // group in the order the rows had before (here: by amount, descending).
    report->Items()->Sort(report->Column(2), false);
    report->Items()->Sort(report->Column(1), false);
    EXPECT_EQ(ReportLines(*report, true),
              QueryLines(*connection, "select " + columns + " from sales order by region, product, amount desc, id"));
    Integer number = 1;
    for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next(), ++number)
        ASSERT_EQ(row->GetCellByIndex(0)->AsInteger(), number);

    TkvrDesignCellList by;
    by.Add(report->Column(1)->DesignCell());
    by.Add(report->Column(2)->DesignCell());
    report->GroupBy(by);
    const std::vector<std::string> groups =
        QueryLines(*connection, "select region, product, sum(amount)::text from sales group by 1, 2 order by 1, 2");
    ASSERT_EQ(groups.size(), 283u);
    EXPECT_EQ(ReportLines(*report, false), groups);
    EXPECT_EQ(report->Detail->Rows()->Count(), 283);
    number = 1;
    for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next(), ++number)
        ASSERT_EQ(row->GetCellByIndex(0)->AsInteger(), number);
    EXPECT_EQ(report->GetRows(282), report->Items()->Last());
}

TEST(pmrClasses, TextsAndNumbersAtTheEndsOfTheirRangesSortWithoutRaising) {
    struct TCase {
        const char* Column;
        std::vector<TTestLine> Lines;
        std::vector<std::string> Sorted; // the column's texts, ascending
    };
    const Currency max = Currency::FromRaw(std::numeric_limits<Int64>::max());
    const Currency min = Currency::FromRaw(std::numeric_limits<Int64>::min());
    const std::vector<TCase> cases{
        {"Name",
         {{1, "922337203685477.5807"}, {2, "-922337203685477.5808"}, {3, "abc"}, {4, "12"}},
         {"-922337203685477.5808", "abc", "12", "922337203685477.5807"}},
        {"Amount", {{1, "a", max}, {2, "b", min}, {3, "c", Currency(1)}}, {"b", "c", "a"}},
        {"Qty",
         {{1, "a", {}, std::numeric_limits<Integer>::max()}, {2, "b", {}, std::numeric_limits<Integer>::min()}},
         {"b", "a"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Column);
        auto report = MakeReport(c.Lines);
        report->AddCell(report->Detail, 0, "Name");
        TpmrDesignCell* sorted = report->AddCell(report->Detail, 0, c.Column);
        report->Generate();
        if (std::string(c.Column) == "Qty")
            for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
                row->FindCell(sorted)->SetAsInteger(c.Lines[static_cast<size_t>(row->ID() - 1)].Qty);
        ASSERT_NO_THROW(report->Items()->Sort(report->Items()->First()->FindCell(sorted), false));
        std::vector<std::string> names;
        for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
            names.push_back(row->First()->AsString());
        EXPECT_EQ(names, c.Sorted);
    }
}

TEST(pmrClasses, GroupingLeavesRowNumbersOutOfTheSums) {
    // Numbers of rows far down a year's report: their sum would leave the
    // Integer range.
    auto report = MakeReport({{1, "Ali", Currency(1)}, {2, "Ali", Currency(2)}, {3, "Huda", Currency(4)}});
    report->AddCell(report->Detail, 0, "SysDetailNumberLayout");
    TpmrDesignCell* name = report->AddCell(report->Detail, 0, "Name");
    report->AddCell(report->Detail, 0, "Amount");
    report->Generate();
    for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        row->First()->SetAsInteger(2000000000 + row->First()->AsInteger());
    TkvrDesignCellList by;
    by.Add(name);
    ASSERT_NO_THROW(report->GroupBy(by));
    std::vector<std::string> shown;
    for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        shown.push_back(row->First()->AsString() + " " + row->GetCellByIndex(1)->AsString() + " " +
                        row->GetCellByIndex(2)->AsString());
    EXPECT_EQ(shown, (std::vector<std::string>{"1 Ali 3", "2 Huda 4"}));
}

// Rows group by the texts their cells show, not by the texts they hold: a
// format shows several texts alike, a null cell shows an empty text, and
// texts that differ in ASCII case only are the same text.
TEST(pmrClasses, RowsGroupByTheTextsTheirCellsShow) {
    struct TCase {
        const char* Name;
        const char* Format;
        Integer NullRow; // the 0-based row whose name cell is null; -1 for none
        std::vector<std::string> Groups; // shown text, then the group's amount
    };
    const TCase cases[] = {
        {"a format shows several texts alike", "[paid,Settled,Open]", -1, {"Settled 11.0000", "Open 52.0000"}},
        {"a null cell shows no text, and case is no difference", "", 2, {"Paid 11.0000", " 36.0000", "Closed 16.0000"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto report = MakeReport({{1, "Paid", Currency(1)},
                                  {2, c.NullRow >= 0 ? "PAID" : "Unpaid", Currency(2)},
                                  {3, "Open", Currency(4)},
                                  {4, "paid", Currency(8)},
                                  {5, "Closed", Currency(16)},
                                  {6, "", Currency(32)}});
        TpmrDesignCell* name = report->AddCell(report->Detail, 0, "Name");
        name->Info().Format = c.Format;
        report->AddCell(report->Detail, 0, "Amount");
        report->Generate();
        if (c.NullRow >= 0) report->GetRows(c.NullRow)->TkvrRow::First()->SetIsNull(true);
        TkvrDesignCellList by;
        by.Add(name);
        report->GroupBy(by);
        std::vector<std::string> shown;
        for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
            shown.push_back(row->First()->DisplayText() + " " + FourPlaces(row->GetCellByIndex(1)->AsCurrency()));
        EXPECT_EQ(shown, c.Groups);
    }
}

TEST(pmrClasses, ASumPastTheMoneyRangeRaisesAndCountsNoRowTwice) {
    const Currency max = Currency::FromRaw(std::numeric_limits<Int64>::max());
    auto report =
        MakeReport({{1, "Ali", max}, {2, "Huda", Currency(-5)}, {3, "Ali", Currency(1)}, {4, "Huda", Currency(2)}});
    TpmrDesignCell* name = report->AddCell(report->Detail, 0, "Name");
    report->AddCell(report->Detail, 0, "Amount");
    report->Generate();
    TkvrDesignCellList by;
    by.Add(name);
    EXPECT_THROW(report->GroupBy(by), EOverflow);
    // The last Huda went into the first; the second Ali could not go into the first.
    std::vector<std::string> shown;
    for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        shown.push_back(row->First()->AsString() + " " + FourPlaces(row->GetCellByIndex(1)->AsCurrency()));
    EXPECT_EQ(shown, (std::vector<std::string>{"Ali 922337203685477.5807", "Huda -3.0000", "Ali 1.0000"}));
    EXPECT_EQ(report->Detail->Rows()->Count(), 3);
    EXPECT_EQ(report->GetRows(2), report->Items()->Last());
}

// A group's cells get the sums that merging its rows one by one, the last
// into the one before it, makes: money and whole numbers exactly, also at
// the ends of their ranges; amounts whose sum stays in range though some
// order of adding them would leave it, as that merging adds them; fractions
// in that order (which their rounding tells); texts joined, the last first.
TEST(pmrClasses, GroupsGetTheSumsOfTheirRowsMergedOneByOne) {
    constexpr Int64 maxRaw = std::numeric_limits<Int64>::max();
    constexpr Integer maxWhole = std::numeric_limits<Integer>::max();
    struct TRow {
        const char* Name;
        Int64 Raw;     // the amount, in ten-thousandths
        Integer Qty;
        double Price;
        const char* Note;
    };
    struct TCase {
        const char* Name;
        bool FractionsAndTexts; // the Price and Note columns shown and summed
        std::vector<TRow> Rows;
        std::vector<std::string> Groups; // name, amount, qty (and price, note)
    };
    const TCase cases[] = {
        {"money and whole numbers up to the ends of their ranges",
         false,
         {{"علي", maxRaw - 10, 2000000000, 0, ""},
          {"Huda", -(maxRaw - 1), -7, 0, ""},
          {"علي", 4, maxWhole - 2000000000, 0, ""},
          {"Huda", 1, 3, 0, ""},
          {"Omar", 5, 9, 0, ""}},
         {"علي 922337203685477.5801 2147483647", "Huda -922337203685477.5805 -4", "Omar 0.0005 9"}},
        {"magnitudes past the ranges, whose sums stay in them",
         false,
         {{"علي", maxRaw, 2000000000, 0, ""},
          {"علي", -maxRaw, -2000000000, 0, ""},
          {"علي", 50000, 2000000000, 0, ""}},
         {"علي 5.0000 2000000000"}},
        {"fractions and texts",
         true,
         {{"علي", 10000, 1, 1.0, "أول"},
          {"Huda", 20000, 2, 0.5, ""},
          {"علي", 30000, 3, 1e16, "ثان"},
          {"علي", 40000, 4, -1e16, "ثالث"}},
         {"علي 8.0000 8 1.0000 ثالث \u2013 ثان \u2013 أول", "Huda 2.0000 2 0.5000 "}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TTestLine> lines;
        for (const TRow& row : c.Rows)
            lines.push_back({static_cast<Int64>(lines.size()) + 1, row.Name, Currency::FromRaw(row.Raw)});
        auto report = MakeReport(lines);
        TpmrDesignCell* name = report->AddCell(report->Detail, 0, "Name");
        report->AddCell(report->Detail, 0, "Amount");
        report->AddCell(report->Detail, 0, "Qty");
        if (c.FractionsAndTexts) {
            report->AddCell(report->Detail, 0, "Price");
            report->AddCell(report->Detail, 0, "Name");
        }
        report->Generate();
        for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
            const TRow& line = c.Rows[static_cast<size_t>(row->ID() - 1)];
            row->GetCellByIndex(2)->SetAsInteger(line.Qty);
            if (c.FractionsAndTexts) {
                row->GetCellByIndex(3)->SetAsDouble(line.Price);
                row->GetCellByIndex(4)->SetAsString(line.Note);
            }
        }
        TkvrDesignCellList by;
        by.Add(name);
        ASSERT_NO_THROW(report->GroupBy(by));
        std::vector<std::string> shown;
        for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
            std::string line = row->First()->AsString() + " " + FourPlaces(row->GetCellByIndex(1)->AsCurrency()) +
                               " " + std::to_string(row->GetCellByIndex(2)->AsInteger());
            if (c.FractionsAndTexts)
                line += " " + FourPlaces(row->GetCellByIndex(3)->AsCurrency()) + " " +
                        row->GetCellByIndex(4)->AsString();
            shown.push_back(line);
        }
        EXPECT_EQ(shown, c.Groups);
    }
}

TEST(pmrClasses, NumbersStayInPlaceWhetherTheLayoutsAreToldOfEachExchangeOrNot) {
    // The same lines with the engine's layouts only, and with a layout of the
    // report's own that must be told of each exchange: the same order, and
    // the detail numbers run down the rows either way.
    const std::vector<TSaleLine> lines{{7000000001, "جدة", "ب", Currency(3)},   {7000000002, "عسير", "أ", Currency(-1)},
                                       {7000000003, "جدة", "أ", Currency(2)},   {7000000004, "الرياض", "ج", Currency(5)},
                                       {7000000005, "عسير", "ب", Currency(-4)}, {7000000006, "الرياض", "أ", Currency(0)}};
    std::vector<std::vector<std::string>> sorted;
    for (const bool withTold : {false, true}) {
        SCOPED_TRACE(withTold ? "told" : "engine's only");
        auto report = rtl::New<TSalesTestReport>();
        report->Lines = lines;
        report->Run(withTold);
        report->Items()->Sort(report->Column(2), false);
        report->Items()->Sort(report->Column(1), true);
        sorted.push_back(ReportLines(*report, true));
        Integer number = 1;
        for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next(), ++number)
            EXPECT_EQ(row->GetCellByIndex(0)->AsInteger(), number);
        if (withTold) {
            EXPECT_GT(dynamic_cast<TToldLayout*>(report->Groups()->FindLayout("Told"))->Told, 0);
        }
    }
    EXPECT_EQ(sorted[0], sorted[1]);
    EXPECT_EQ(sorted[0], (std::vector<std::string>{"7000000002|عسير|أ|-1.0000", "7000000005|عسير|ب|-4.0000",
                                                   "7000000003|جدة|أ|2.0000", "7000000001|جدة|ب|3.0000",
                                                   "7000000006|الرياض|أ|0.0000", "7000000004|الرياض|ج|5.0000"}));
}

TEST(pmrClasses, EqualTextsKeptApartSortAndGroupAsOne) {
    // Texts past the length a report keeps once lie apart in every cell, and
    // a text set again after generation lies apart from its column's other
    // copies: equal texts still sort and group as one value wherever they lie.
    std::string north = "المنطقة الشمالية ";
    while (north.size() <= 100)
        north += "وما حولها ";
    const std::string south = north + "جنوبا";
    const std::string longer = north + "غربا";
    auto report = rtl::New<TSalesTestReport>();
    for (Int64 i = 0; i < 12; ++i) {
        const std::string& region = i % 3 == 0 ? south : (i % 3 == 1 ? north : longer);
        report->Lines.push_back({8000000000 + i, region, i % 2 == 0 ? "أ" : "ب", Currency(1 << i)});
    }
    report->Run();
    // Short and long texts alike set again, each into a place of its own.
    for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        if (row->ID() % 4 == 0) {
            row->GetCellByIndex(1)->SetAsString(std::string(row->GetCellByIndex(1)->AsString()));
            row->GetCellByIndex(2)->SetAsString(std::string(row->GetCellByIndex(2)->AsString()));
        }
    report->Items()->Sort(report->Column(2), false);
    report->Items()->Sort(report->Column(1), false);
    TkvrDesignCellList by;
    by.Add(report->Column(1)->DesignCell());
    by.Add(report->Column(2)->DesignCell());
    report->GroupBy(by);
    // Each region and product with the sum of its amounts: 1 << i for i of
    // that region (i mod 3) and product (i mod 2).
    const auto sum = [](Int64 Region, Int64 Product) {
        Int64 total = 0;
        for (Int64 i = 0; i < 12; ++i)
            if (i % 3 == Region && i % 2 == Product) total += Int64(1) << i;
        return FourPlaces(Currency(static_cast<Integer>(total)));
    };
    EXPECT_EQ(ReportLines(*report, false),
              (std::vector<std::string>{north + "|أ|" + sum(1, 0), north + "|ب|" + sum(1, 1),
                                        south + "|أ|" + sum(0, 0), south + "|ب|" + sum(0, 1),
                                        longer + "|أ|" + sum(2, 0), longer + "|ب|" + sum(2, 1)}));
    Integer number = 1;
    for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next(), ++number)
        EXPECT_EQ(row->GetCellByIndex(0)->AsInteger(), number);
}

TEST(pmrClasses, GroupingSumsEveryAmountColumnOfNarrowAndWideRows) {
    // Rows of a few cells and rows of more cells than a merge marks in one
    // word: every amount column gets its group's sum, the detail numbers
    // run down the groups and the grouped column keeps its text.
    struct TCase {
        const char* Name;
        int ExtraAmounts;
    };
    const TCase cases[] = {{"six cells", 2}, {"seventy-four cells", 70}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto report = rtl::New<TSalesTestReport>();
        report->Lines = {{9000000001, "جدة", "أ", Currency(1)},     {9000000002, "عسير", "ب", Currency(2)},
                         {9000000003, "جدة", "ج", Currency(4)},     {9000000004, "عسير", "أ", Currency(8)},
                         {9000000005, "الرياض", "ب", Currency(16)}, {9000000006, "جدة", "أ", Currency(32)}};
        report->Run(false, c.ExtraAmounts);
        TkvrDesignCellList by;
        by.Add(report->Column(1)->DesignCell());
        report->GroupBy(by);
        const std::vector<std::pair<std::string, Integer>> expected{{"جدة", 37}, {"عسير", 10}, {"الرياض", 16}};
        ASSERT_EQ(report->Items()->Count(), 3);
        Integer place = 0;
        for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next(), ++place) {
            const auto& [region, sum] = expected[static_cast<size_t>(place)];
            EXPECT_EQ(row->GetCellByIndex(0)->AsInteger(), place + 1);
            EXPECT_EQ(row->GetCellByIndex(1)->AsString(), region);
            for (Integer column = 3; column < 4 + c.ExtraAmounts; ++column)
                ASSERT_EQ(row->GetCellByIndex(column)->AsCurrency(), Currency(sum)) << region << " column " << column;
        }
    }
}

TEST(pmrClasses, ReportsOfOneSizeSortAndGroupAlikeRoundAfterRound) {
    // Two reports of the same 30,000 lines, each over several blocks of its
    // pool, sorted and grouped step by step in turn, three rounds running (the
    // later rounds' rows lying in the blocks the earlier ones left): each
    // report's rows run by region and product in their order before, the
    // numbers run down them, and each group holds its lines' exact sum.
    // Amounts at 99,999,999,999.9999 and its negative, long and short Arabic
    // texts, 64-bit ids.
    std::string longRegion = "المنطقة الشرقية ";
    while (longRegion.size() <= 80)
        longRegion += "وما جاورها ";
    const std::vector<std::string> regions{"الرياض", "جدة", longRegion, "عسير", "تبوك"};
    std::vector<TSaleLine> lines;
    for (Int64 i = 0; i < 30000; ++i) {
        const Int64 raw = i % 11 == 0 ? 999999999999999 : i % 11 == 1 ? -999999999999999 : (i * 7919) % 2000003 - 1000001;
        lines.push_back({6000000000 + i, regions[static_cast<size_t>((i * 3) % 5)],
                         "صنف رقم " + std::to_string(10 + (i * 17) % 23), Currency::FromRaw(raw)});
    }
    // The lines by region and product, equal ones in their order; the groups' sums.
    std::vector<size_t> order(lines.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t A, size_t B) {
        return std::tie(lines[A].Region, lines[A].Product) < std::tie(lines[B].Region, lines[B].Product);
    });
    std::vector<std::string> sorted;
    std::vector<std::string> groups;
    __int128 sum = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const TSaleLine& line = lines[order[k]];
        sorted.push_back(line.Region + "|" + line.Product + "|" + FourPlaces(line.Amount));
        sum += line.Amount.Raw();
        if (k + 1 == order.size() || lines[order[k + 1]].Region != line.Region ||
            lines[order[k + 1]].Product != line.Product) {
            groups.push_back(line.Region + "|" + line.Product + "|" + FourPlaces(Currency::FromRaw(static_cast<Int64>(sum))));
            sum = 0;
        }
    }
    const auto numbered = [](const TSalesTestReport& Report) {
        Integer number = 1;
        for (TpmrRow* row = Report.Items()->First(); row != nullptr; row = row->Next(), ++number)
            if (row->GetCellByIndex(0)->AsInteger() != number) return false;
        return true;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::unique_ptr<TSalesTestReport> reports[2];
        for (auto& report : reports) {
            report = rtl::New<TSalesTestReport>();
            report->Lines = lines;
            report->Run();
        }
        for (auto& report : reports)
            report->Items()->Sort(report->Column(2), false);
        for (auto& report : reports)
            report->Items()->Sort(report->Column(1), false);
        for (auto& report : reports) {
            EXPECT_EQ(ReportLines(*report, false), sorted);
            EXPECT_TRUE(numbered(*report));
        }
        for (auto& report : reports) {
            TkvrDesignCellList by;
            by.Add(report->Column(1)->DesignCell());
            by.Add(report->Column(2)->DesignCell());
            report->GroupBy(by);
        }
        for (auto& report : reports) {
            EXPECT_EQ(ReportLines(*report, false), groups);
            EXPECT_TRUE(numbered(*report));
            EXPECT_EQ(report->Detail->Rows()->Count(), static_cast<Integer>(groups.size()));
        }
    }
}

// Runs about the size from which the sorts and the grouping read their rows
// on several threads, range by range: the order, the detail numbers, the row
// index and the groups' exact sums are those of the lines themselves at
// every size. Few regions and products, so that equal keys and the rows of
// every group lie in every range; amounts at 99,999,999,999.9999 and its
// negative, or in every group magnitudes past the money range whose sums
// stay in it (summed as the rows merge one by one, as ever); long and short Arabic
// texts, 64-bit ids; a layout of the report's own told of each exchange.
TEST(pmrClasses, LargeRunsSortAndGroupAsTheirLinesWhateverTheirSize) {
    struct TCase {
        const char* Name;
        Int64 Lines;
        bool WithTold;
        bool PastTheRange; // amounts of either sign near the ends of the money range
    };
    const TCase cases[] = {
        {"just below the size read on threads", 49999, false, false},
        {"at that size", 50000, false, false},
        {"above it, with a layout told of each exchange", 64001, true, false},
        {"above it, magnitudes past the money range", 50001, false, true},
    };
    std::string longRegion = "المنطقة الشرقية ";
    while (longRegion.size() <= 80)
        longRegion += "وما جاورها ";
    const std::vector<std::string> regions{"تبوك", longRegion, "الرياض"};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TSaleLine> lines;
        std::vector<Int64> seen(regions.size() * 5, 0); // the lines of each region and product so far
        for (Int64 i = 0; i < c.Lines; ++i) {
            const auto region = static_cast<size_t>((i * 7) % 3);
            const auto product = static_cast<size_t>((i * 3) % 5);
            const Int64 nth = seen[region * 5 + product]++;
            Int64 raw = i % 7 == 0 ? 999999999999999 : i % 7 == 1 ? -999999999999999 : (i * 7919) % 2000003 - 1000001;
            // A thousandth of the range: a group's magnitudes add up past it.
            if (c.PastTheRange)
                raw = (nth % 2 == 0 ? 1 : -1) * (std::numeric_limits<Int64>::max() / 1000 - nth);
            lines.push_back({7000000000 + i, regions[region], "صنف رقم " + std::to_string(10 + product),
                             Currency::FromRaw(raw)});
        }
        // By amount, descending, then by product, then by region: the lines
        // by region, product and amount, descending, equal ones in their
        // order. (Amounts past the range are not sorted by: their groups'
        // signs alternate down the rows, so that the merges' sums stay in it.)
        std::vector<size_t> order(lines.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t A, size_t B) {
            const Int64 a = c.PastTheRange ? 0 : lines[A].Amount.Raw();
            const Int64 b = c.PastTheRange ? 0 : lines[B].Amount.Raw();
            return std::tie(lines[A].Region, lines[A].Product, b) < std::tie(lines[B].Region, lines[B].Product, a);
        });
        std::vector<std::string> sorted;
        std::vector<std::string> groups;
        __int128 sum = 0;
        for (size_t k = 0; k < order.size(); ++k) {
            const TSaleLine& line = lines[order[k]];
            sorted.push_back(std::to_string(line.ID) + "|" + line.Region + "|" + line.Product + "|" +
                             FourPlaces(line.Amount));
            sum += line.Amount.Raw();
            if (k + 1 == order.size() || lines[order[k + 1]].Region != line.Region ||
                lines[order[k + 1]].Product != line.Product) {
                ASSERT_LE(sum, std::numeric_limits<Int64>::max());
                ASSERT_GE(sum, std::numeric_limits<Int64>::min());
                groups.push_back(line.Region + "|" + line.Product + "|" +
                                 FourPlaces(Currency::FromRaw(static_cast<Int64>(sum))));
                sum = 0;
            }
        }
        ASSERT_EQ(groups.size(), 15u);
        // The rows in the order of the list, numbered down, and the row index listing them so.
        const auto inOrder = [](const TSalesTestReport& Report) {
            Integer number = 1;
            for (TpmrRow* row = Report.Items()->First(); row != nullptr; row = row->Next(), ++number)
                if (row->GetCellByIndex(0)->AsInteger() != number || Report.GetRows(number - 1) != row) return false;
            return number - 1 == Report.Items()->Count();
        };

        auto report = rtl::New<TSalesTestReport>();
        report->Lines = lines;
        report->Run(c.WithTold);
        if (!c.PastTheRange) report->Items()->Sort(report->Column(3), true);
        report->Items()->Sort(report->Column(2), false);
        report->Items()->Sort(report->Column(1), false);
        EXPECT_EQ(ReportLines(*report, true), sorted);
        EXPECT_TRUE(inOrder(*report));
        if (c.WithTold) {
            EXPECT_GT(dynamic_cast<TToldLayout*>(report->Groups()->FindLayout("Told"))->Told, 0);
        }

        TkvrDesignCellList by;
        by.Add(report->Column(1)->DesignCell());
        by.Add(report->Column(2)->DesignCell());
        ASSERT_NO_THROW(report->GroupBy(by));
        EXPECT_EQ(ReportLines(*report, false), groups);
        EXPECT_TRUE(inOrder(*report));
        EXPECT_EQ(report->Detail->Rows()->Count(), 15);
    }
}
