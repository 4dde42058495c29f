// Calculated columns and their stored block, the grid's formula, the
// enumeration of its content, and lazy loading of a real PostgreSQL table.

#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/grids/tests/prmGridsTesting.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcPostgre.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmInterfaces.h"
#include "platform/rtl/rtlThreads.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace {

// One operand of a formula. An empty Name marks a literal taken from Value; when Name is set,
// Value is ignored.
struct TOperand {
    TprmOperator Action;
    std::string Name;  // a variable, or
    std::string Value; // a literal
};

// The object text of a formula of these operands.
std::string FormulaText(const std::vector<TOperand>& Operands) {
    auto formula = rtl::New<TprmFormula>();
    for (const TOperand& operand : Operands) {
        TprmFormulaItem* item =
            operand.Name.empty() ? formula->RegisterFixed(operand.Value) : formula->RegisterItem(operand.Name);
        item->SetAction(operand.Action);
    }
    return formula->VQLString();
}

const std::string kQtyTimesPrice = FormulaText({{dopAdd, "QtyCol", ""}, {dopMul, "PriceCol", ""}});

// A grid of quantity and price with the rows given, and calculated columns
// for the items given.
struct TPriceGrid {
    // Members are initialised in the order they are declared: Grid has to come first, because Qty
    // and Price are created in it.
    std::unique_ptr<prmGridsTesting::TTestGrid> Grid = prmGridsTesting::MakeGrid(0);
    TprmQntColumn* Qty = TprmCustomColumn::AutoCreate<TprmQntColumn>(Grid.get(), "QtyCol", "Quantity", 80, "");
    TprmCurrencyColumn* Price =
        TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(Grid.get(), "PriceCol", "Price", 80, "");

    // Fills rows from 0 up, quantity first, price second. SetActiveRow chooses the row that the
    // following SetAsString calls write to, and the scope ends the update when the method returns.
    void Rows(const std::vector<std::pair<std::string, std::string>>& Values) {
        const prmGrids::TUpdateScope update(*Grid);
        for (size_t i = 0; i < Values.size(); ++i) {
            Grid->SetActiveRow(static_cast<Integer>(i));
            Qty->SetAsString(Values[i].first);
            Price->SetAsString(Values[i].second);
        }
    }
    // Finds a calculated column by its place among the calculated ones, not among all columns. The
    // counter moves only when the cast succeeds: with Quantity, Price and one calculated column,
    // Index 0 gives grid column 2 and Index 1 gives nullptr.
    TprmCalcColumn* Calc(Integer Index) {
        Integer seen = 0;
        for (Integer i = 0; i < Grid->Columns()->Count(); ++i)
            if (auto* calc = dynamic_cast<TprmCalcColumn*>(Grid->GetColumn(i)); calc && seen++ == Index) return calc;
        return nullptr;
    }
};

std::vector<std::string> ColumnNames(TprmCustomGrid& Grid) {
    std::vector<std::string> names;
    for (Integer i = 0; i < Grid.Columns()->Count(); ++i)
        names.push_back(Grid.GetColumn(i)->Name());
    return names;
}

std::string GridText(TprmCustomGrid& Grid) {
    TprmGridText text(&Grid);
    return prmVQL::vqlWriteObject(&text);
}

} // namespace

// --- items and columns ---------------------------------------------------------------------

TEST(prmGridsCalc, AnItemIsNamedByTheHashOfItsCaption) {
    // The name is Item_ and the caption's hash in decimal. The numbers are written out here rather
    // than computed, so a change of the hash is noticed; an empty caption hashes to 0.
    struct TCase {
        std::string Caption;
        std::string Name;
    } cases[] = {{"abc", "Item_102114864"}, {"", "Item_0"}, {"A", "Item_1040"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        EXPECT_EQ(TprmCalcColItem(c.Caption, "").Name(), c.Name);
    }
    // An Arabic caption hashes its UTF-16 units, never its UTF-8 bytes.
    const std::string total = "\xD8\xA7\xD9\x84\xD9\x85\xD8\xAC\xD9\x85\xD9\x88\xD8\xB9"; // المجموع
    EXPECT_EQ(TprmCalcColItem(total, "").Name(),
              "Item_" + std::to_string(prmClasses::HashData(std::string_view(total))));
    EXPECT_NE(TprmCalcColItem(total, "").Name(),
              "Item_" + std::to_string(prmClasses::HashData(total.data(), static_cast<Integer>(total.size()))));
}

TEST(prmGridsCalc, FindIgnoresCaseAndASecondCaptionIsRefused) {
    TPriceGrid fixture;
    TprmCalcColItems& items = *fixture.Grid->CalcItems();
    EXPECT_EQ(items.Grid(), fixture.Grid.get());
    TprmCalcColItem* total = items.CreateCalcItem("TOTAL VALUE", kQtyTimesPrice);
    EXPECT_EQ(items.Find("total value"), total);
    EXPECT_EQ(items.Find("Total"), nullptr);
    try {
        items.CreateCalcItem("Total Value", "");
        FAIL() << "a second item of one caption was added";
    } catch (const EprmException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot add the calculated column \"Total Value\": the caption is already used");
    }
    EXPECT_EQ(items.Count(), 1);
}

TEST(prmGridsCalc, TheColumnShowsTheFormulaOfItsRow) {
    TPriceGrid fixture;
    fixture.Grid->CalcItems()->CreateCalcItem("Value", kQtyTimesPrice);
    fixture.Grid->RecreateCalcComumns();
    // 3 * 2.5 is 7.5 and 1.5 * -2 is -3. The second row gives 0, which is shown as empty text, and
    // the last product is far beyond the amount range. Row 4 is asked for below although it does
    // not exist.
    fixture.Rows({{"3", "2.5"}, {"0", "4"}, {"1.5", "-2"}, {"1000000000", "922337203.6854"}});
    TprmCalcColumn* value = fixture.Calc(0);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Name(), "Item_" + std::to_string(prmClasses::HashData(std::string_view("Value"))));
    EXPECT_EQ(value->Title(), "Value");
    EXPECT_EQ(value->Width(), 80);
    EXPECT_TRUE(value->FooterInfo());
    struct TCase {
        Integer Row;
        std::string Text;
    } cases[] = {{0, "7.5"}, {1, ""}, {2, "-3"}, {3, ""}, {4, ""}};
    // Row 3 overflows the amount range: no value rather than a wrong one.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Row);
        EXPECT_EQ(value->GetText(c.Row), c.Text);
    }
}

TEST(prmGridsCalc, TheFooterTotalFollowsAPriceChangeAtOnce) {
    TPriceGrid fixture;
    fixture.Grid->CalcItems()->CreateCalcItem("Value", kQtyTimesPrice);
    fixture.Grid->RecreateCalcComumns();
    fixture.Rows({{"3", "2.5"}, {"2", "1.25"}});
    fixture.Grid->GetVisibleColumns(); // a shown grid has built its list
    TprmCalcColumn* value = fixture.Calc(0);
    fixture.Grid->BeginUpdate(); // the end of an update refreshes
    fixture.Grid->EndUpdate();
    // Raw amounts count ten-thousandths: 100000 stands for 10.
    EXPECT_EQ(value->Total(), Currency::FromRaw(100000)); // 7.5 + 2.5
    fixture.Grid->SetActiveRow(0);
    // No update surrounds this change, so the total has to follow from the assignment alone: 3 * 4
    // gives 12, and with the other row's 2.5 the raw sum is 145000.
    fixture.Price->SetAsString("4");
    EXPECT_EQ(value->Total(), Currency::FromRaw(145000)); // 12 + 2.5
    EXPECT_EQ(value->GetText(0), "12");
}

TEST(prmGridsCalc, ABrokenFormulaShowsNothingAndAddsNothing) {
    TPriceGrid fixture;
    TprmCalcColItems& items = *fixture.Grid->CalcItems();
    // Four formulas that must not raise: a division by zero, a text that cannot be read, a column
    // that does not exist and no formula at all. An unknown column counts as 0, so the third shows
    // 0 + 5 in each of the two rows and totals 10.
    items.CreateCalcItem("ByZero", FormulaText({{dopAdd, "QtyCol", ""}, {dopDiv, "", "0"}}));
    items.CreateCalcItem("Garbage", "this is no formula");
    items.CreateCalcItem("Unknown", FormulaText({{dopAdd, "NoSuchCol", ""}, {dopAdd, "", "5"}}));
    items.CreateCalcItem("Empty", "");
    fixture.Grid->RecreateCalcComumns();
    fixture.Rows({{"3", "2.5"}, {"4", "1"}});
    fixture.Grid->GetVisibleColumns();
    fixture.Grid->BeginUpdate();
    fixture.Grid->EndUpdate();
    struct TCase {
        Integer Calc;
        std::string Text;
        Currency Total;
    } cases[] = {{0, "", Currency()}, {1, "", Currency()}, {2, "5", Currency::FromRaw(100000)}, {3, "", Currency()}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Calc);
        EXPECT_EQ(fixture.Calc(c.Calc)->GetText(0), c.Text);
        EXPECT_EQ(fixture.Calc(c.Calc)->Total(), c.Total);
    }
}

TEST(prmGridsCalc, ComputeFormulaGivesZeroForNoFormulaOrNoRow) {
    TPriceGrid fixture;
    fixture.Rows({{"3", "2.5"}});
    TprmCustomGrid& grid = *fixture.Grid;
    // The raw 75000 is 7.5. Row 1 is just past the only row and -1 just before it; both give zero
    // instead of an error.
    EXPECT_EQ(grid.ComputeFormula(kQtyTimesPrice, 0), Currency::FromRaw(75000));
    EXPECT_EQ(grid.ComputeFormula("", 0), Currency());
    EXPECT_EQ(grid.ComputeFormula(kQtyTimesPrice, 1), Currency());
    EXPECT_EQ(grid.ComputeFormula(kQtyTimesPrice, -1), Currency());
}

TEST(prmGridsCalc, AHiddenColumnIsNotOfferedButStillComputed) {
    TPriceGrid fixture;
    fixture.Rows({{"3", "2.5"}});
    fixture.Grid->CalcItems()->CreateCalcItem("Value", kQtyTimesPrice);
    fixture.Grid->RecreateCalcComumns();
    // CreateFormula gives the caller a new formula holding the columns a user may pick, so it is
    // asked again after the price is hidden. GridFormula, checked last, still holds the hidden
    // price.
    std::unique_ptr<TprmFormula> offered = fixture.Grid->CreateFormula();
    ASSERT_EQ(offered->Variables().Count(), 2); // the calculated column is not offered
    EXPECT_EQ(offered->Variables()[0]->Name(), "QtyCol");
    EXPECT_EQ(offered->Variables()[0]->Caption(), "Quantity");
    EXPECT_EQ(offered->Variables()[1]->Caption(), "Price");
    fixture.Price->SetHidden(true);
    offered = fixture.Grid->CreateFormula();
    ASSERT_EQ(offered->Variables().Count(), 1);
    EXPECT_EQ(offered->Variables()[0]->Name(), "QtyCol");
    EXPECT_EQ(fixture.Calc(0)->GetText(0), "7.5");
    EXPECT_EQ(fixture.Grid->GridFormula()->Variables().Count(), 3); // the price and the column itself
}

TEST(prmGridsCalc, CalculatedColumnsComeLastInItemOrderAndNoneIsLost) {
    TPriceGrid fixture;
    TprmCalcColItems& items = *fixture.Grid->CalcItems();
    items.CreateCalcItem("Second", kQtyTimesPrice);
    items.CreateCalcItem("First", kQtyTimesPrice);
    fixture.Grid->RecreateCalcComumns();
    // Added when the calculated columns are already there, so the next RecreateCalcComumns has to
    // put them behind it again.
    TprmCustomColumn::AutoCreate<TprmStdColumn>(fixture.Grid.get(), "NoteCol", "Note", 80, "");
    fixture.Grid->RecreateCalcComumns();
    const std::string second = TprmCalcColItem("Second", "").Name();
    const std::string first = TprmCalcColItem("First", "").Name();
    EXPECT_EQ(ColumnNames(*fixture.Grid), (std::vector<std::string>{"QtyCol", "PriceCol", "NoteCol", second, first}));
    // A stored text may hold one caption twice: the later column gets a suffix.
    items.Add(rtl::New<TprmCalcColItem>("first", kQtyTimesPrice));
    // Add does not refuse a caption as CreateCalcItem does. The lower-case caption hashes to a
    // name of its own, so no suffix is needed even though Find would treat the two captions as
    // equal.
    fixture.Grid->RecreateCalcComumns();
    EXPECT_EQ(ColumnNames(*fixture.Grid), (std::vector<std::string>{"QtyCol", "PriceCol", "NoteCol", second, first,
                                                                    TprmCalcColItem("first", "").Name()}));
    // This caption is the same to the letter and so gives the same name; the second column of that
    // name gets _2 instead of being dropped. It stands at place 6, after three plain and three
    // calculated columns.
    items.Add(rtl::New<TprmCalcColItem>("First", ""));
    fixture.Grid->RecreateCalcComumns();
    EXPECT_EQ(fixture.Grid->GetColumn(6)->Name(), first + "_2");
    EXPECT_EQ(fixture.Grid->Columns()->Count(), 7);
}

TEST(prmGridsCalc, TheCalcColumnsBlockIsEightLinesAndReadsBack) {
    TPriceGrid fixture;
    EXPECT_EQ(GridText(*fixture.Grid).find("CalcColumns"), std::string::npos);
    const std::string formula = FormulaText({{dopAdd, "QtyCol", ""}});
    fixture.Grid->CalcItems()->CreateCalcItem("Line total", formula);
    const std::string text = GridText(*fixture.Grid);
    const size_t start = text.find("  CalcColumns = {");
    ASSERT_NE(start, std::string::npos) << text;
    std::vector<std::string> lines;
    std::istringstream block(text.substr(start));
    for (std::string line; lines.size() < 8 && std::getline(block, line);)
        lines.push_back(line);
    // The formula is itself a text of several lines, put inside a quoted value: its line breaks
    // become &ueof& and its quotes &apos&. The operand's dopAdd does not appear; only its name is
    // written.
    const std::vector<std::string> expected{
        "  CalcColumns = {",
        "    Objects = {",
        "      TprmCalcColItem {",
        "        Caption = 'Line total';",
        "        Formula = 'TprmFormula {&ueof&  Objects = {&ueof&    TprmFormulaItem {&ueof&      Name = "
        "&apos&QtyCol&apos&;&ueof&    }&ueof&  }&ueof&}&ueof&';",
        "      }",
        "    }",
        "  }",
    };
    EXPECT_EQ(lines, expected) << text;

    // A second grid with the same two plain columns reads the text. Items come back with their
    // formula unescaped, but columns wait for RecreateCalcComumns.
    TPriceGrid other;
    TprmGridText otherText(other.Grid.get());
    prmVQL::vqlReadObject(&otherText, text);
    ASSERT_EQ(other.Grid->CalcItems()->Count(), 1);
    EXPECT_EQ(other.Grid->CalcItems()->Items(0)->Caption(), "Line total");
    EXPECT_EQ(other.Grid->CalcItems()->Items(0)->Formula(), formula);
    EXPECT_EQ(other.Grid->Columns()->Count(), 2) << "reading makes no column";
}

// --- enumeration ---------------------------------------------------------------------------

TEST(prmGridsCalc, EnumTagsAndEnumDataWalkTheUsedRows) {
    auto grid = prmGridsTesting::MakeGrid(0);
    auto* pick = TprmCustomColumn::AutoCreate<TprmSelectColumn>(grid.get(), "PickCol", "Pick", 30, "");
    auto* code = TprmCustomColumn::AutoCreate<TprmDataColumn>(grid.get(), "CodeCol", "Code", 80, "");
    auto* name = TprmCustomColumn::AutoCreate<TprmStdColumn>(grid.get(), "NameCol", "Name", 80, "");
    struct TRow {
        Integer Position;
        Int64 Tag;
        bool Picked;
        Integer Data;
    } rows[] = {{0, 9000000001LL, true, 11},
                {1, 0, true, 12},
                {3, 9000000003LL, false, 13},
                {4, prmLoadMoreTag, true, 0},
                {5, 9000000005LL, true, 15}};
    {
        const prmGrids::TUpdateScope update(*grid);
        for (const TRow& row : rows) {
            grid->SetActiveRow(row.Position);
            grid->Columns()->SetActiveTag(row.Tag);
            pick->SetAsBoolean(row.Picked);
            code->SetAsData(row.Data);
            name->SetAsString("\xD8\xB5\xD9\x86\xD9\x81"); // صنف
        }
    }
    ASSERT_EQ(grid->Columns()->GetRows(2), nullptr);
    // Tags are listed for real records only: the row with tag 0, the gap at 2 and the marker at 4
    // are passed over. With a column given, its mark must be set too, which drops the row at 3.
    EXPECT_EQ(grid->EnumTags(), (std::vector<Int64>{9000000001LL, 9000000003LL, 9000000005LL}));
    EXPECT_EQ(grid->EnumTags(pick), (std::vector<Int64>{9000000001LL, 9000000005LL}));
    EXPECT_EQ(grid->EditRowsCount(), 5);

    // An empty list stands for all columns. Unlike EnumTags, EnumData keeps the row with tag 0, so
    // rows 0, 1, 3 and 5 come out. The values are the columns' data numbers rather than their
    // text: PickCol and NameCol were given none and give 0.
    TManagedParamsArray all = grid->EnumData({});
    ASSERT_EQ(all.Count(), 4); // no row at 2, the marker row is no record
    EXPECT_EQ(all[0].GetAsJson(), R"({"PickCol":"0","CodeCol":"11","NameCol":"0"})");
    // Rows are limited to the picked ones, 0, 1 and 5, and the column that limits them is left out
    // of the result although it is in the list.
    TManagedParamsArray picked = grid->EnumData({pick, code}, pick);
    ASSERT_EQ(picked.Count(), 3);
    EXPECT_EQ(picked[0].GetAsJson(), R"({"CodeCol":"11"})");
    EXPECT_EQ(picked[2].GetAsJson(), R"({"CodeCol":"15"})");
}

// --- lazy loading --------------------------------------------------------------------------

namespace {

// Collects the log's lines.
class TLogLines : public ILogger {
public:
    void LogWrite(const std::string& S, Integer) override { Add(S); }
    void LogWriteLn(const std::string& S, Integer) override { Add(S); }
    // Lines may arrive while this waits, so it handles pending events until one contains Part or
    // 5000 ms have gone by. The lock is taken anew at each check, which lets a writer in between
    // checks.
    bool Has(const std::string& Part) {
        rtl::ProcessPendingUntil(
            [&] {
                std::lock_guard lock(FMutex);
                for (const std::string& line : FLines)
                    if (line.find(Part) != std::string::npos) return true;
                return false;
            },
            5000);
        std::lock_guard lock(FMutex);
        for (const std::string& line : FLines)
            if (line.find(Part) != std::string::npos) return true;
        return false;
    }

private:
    void Add(const std::string& S) {
        std::lock_guard lock(FMutex);
        FLines.push_back(S);
    }
    std::mutex FMutex;
    std::vector<std::string> FLines;
};

// Timing lines are written in debug mode only: on for one test.
struct TDebugLog {
    std::shared_ptr<TLogLines> Lines = std::make_shared<TLogLines>();
    TDebugLog() {
        prmClasses::DebugMode = true;
        prmClasses::Log()->SetLogger(Lines);
    }
    // Puts the two global settings back, taking the logger off first; otherwise later tests would
    // go on logging in debug mode.
    ~TDebugLog() {
        prmClasses::Log()->SetLogger(nullptr);
        prmClasses::DebugMode = false;
    }
};

// A table of 10,000 lines: 64-bit ids, Arabic names, numbered from 1.
class TLinesTable {
public:
    TLinesTable() {
        FConnection = rtl::New<TkvcPGConnection>();
        FConnection->SetHost(FDatabase.Host());
        FConnection->SetPort(std::to_string(FDatabase.Port()));
        FConnection->SetUserName(FDatabase.User());
        FConnection->SetResource(FDatabase.Name());
        FConnection->Connect();
        FConnection->Execute("create table lines (n int primary key, id bigint not null, name text not null)");
        // Line i gets the id 9000000000 + i, which does not fit in 32 bits, so a tag cut short on
        // its way to the grid is noticed.
        FConnection->Execute("insert into lines select i, 9000000000 + i, 'سطر ' || i"
                             " from generate_series(1, 10000) i");
    }
    TkvcSQLConnection* Connection() const { return FConnection.get(); }

private:
    // Declared before the connection, so the connection is closed before the database goes away.
    kvtest::TestDatabase FDatabase;
    std::unique_ptr<TkvcPGConnection> FConnection;
};

// Pages the lines numbered up to Last by offset and limit.
class TLinesGrid : public TprmBasicGrid {
public:
    using TprmBasicGrid::LazyLoad;
    std::string ClassName() const override { return "TLinesGrid"; }
    TkvcSQLConnection* Connection = nullptr;
    Int64 Last = 10000;
    bool Fail = false;
    // Raises after writing this many rows of a page (-1: never).
    Int64 FailAfter = -1;
    TprmStdColumn* NameCol = nullptr;
    Integer Pages = 0;

    // Loads one page: at most Count lines after skipping FirstRow, returning how many were
    // written. The LazyLoad that takes a bool calls this one for the first page, and moving the
    // cursor to the marker calls it for the next. A result below Count means the end is reached,
    // so no marker follows.
    Int64 LazyLoad(Int64 FirstRow, Int64 Count) override {
        ++Pages;
        if (Fail) throw EprmException("Cannot load \"lines\": the connection is gone");
        auto transaction = Connection->CreateTransaction();
        // Paging by offset needs the fixed order by n; without it lines could repeat or go missing
        // between pages.
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select id, name from lines where n <= ?last order by n offset ?first limit ?count");
        kvFields::WriteAsInt64(command->Param("last"), Last);
        kvFields::WriteAsInt64(command->Param("first"), FirstRow);
        kvFields::WriteAsInt64(command->Param("count"), Count);
        // FirstRow counts from 0 and ActivateNextRow steps before each write, so the start is one
        // row earlier: -1 for the first page, 119 for the second, whose first line then overwrites
        // the marker in row 120.
        SetActiveRow(static_cast<Integer>(FirstRow) - 1);
        Int64 written = 0;
        for (; command->Fetch(); ++written) {
            // Checked before the row is written: with 37, rows 0 to 36 of the page are in the grid
            // when the next one raises. The count starts at 0, so -1 is never met.
            if (written == FailAfter) throw EprmException("Cannot read \"lines\": the connection is gone");
            ActivateNextRow();
            Columns()->SetActiveTag(kvFields::ReadAsInt64(command->Fields()->Items(0)));
            NameCol->SetAsString(kvFields::ReadAsString(command->Fields()->Items(1)));
        }
        return written;
    }

protected:
    void CreateColumns() override {
        NameCol = TprmCustomColumn::AutoCreate<TprmStdColumn>(this, "NameCol", "Name", 200, "");
        SetLazyLoadingCol(NameCol);
    }
};

// A loader that fails as a lost connection does.
class TFailingGrid : public TLinesGrid {
public:
    using TLinesGrid::LazyLoad;
    std::string ClassName() const override { return "TFailingGrid"; }
    Int64 LazyLoad(Int64 FirstRow, Int64 Count) override {
        Fail = true;
        return TLinesGrid::LazyLoad(FirstRow, Count);
    }
};

// Connection and Last have to be set before the first LazyLoad, which uses them at once. The grid
// borrows the table's connection, so the tests declare the table before the grid.
template <typename T = TLinesGrid> std::unique_ptr<T> LinesGrid(const TLinesTable& Table, Int64 Last) {
    tkForms::EnsureApplication();
    auto grid = rtl::New<T>();
    grid->Connection = Table.Connection();
    grid->Last = Last;
    return grid;
}

} // namespace

TEST(prmGridsCalc, ALazyColumnMakesTheGridSolidReadOnlyAndRowSelect) {
    auto grid = prmGridsTesting::MakeGrid(1);
    grid->SetLazyLoadingCol(grid->GetColumn(0));
    EXPECT_TRUE(grid->LazyLoading());
    EXPECT_TRUE(grid->Solid());
    EXPECT_TRUE(grid->ReadOnly());
    EXPECT_TRUE(grid->RowSelect());
    EXPECT_TRUE(grid->CanForceDeleteRow());
    grid->SetLazyLoadingCol(nullptr);
    EXPECT_FALSE(grid->LazyLoading());
    EXPECT_TRUE(grid->Solid()) << "clearing the column undoes only the lazy loading";
    // The base has no page loader.
    EXPECT_EQ(grid->LazyLoad(false), -1);
    EXPECT_EQ(grid->RowCount(), 0);
}

TEST(prmGridsCalc, A119RowPageLeavesNoMarkerA120RowPageOne) {
    KV_REQUIRE_PG();
    TLinesTable table;
    auto short119 = LinesGrid(table, 119);
    EXPECT_EQ(short119->LazyLoad(true), 119);
    EXPECT_EQ(short119->RowCount(), 119);
    EXPECT_EQ(short119->Columns()->GetRowsTag(118), 9000000119LL);

    auto full = LinesGrid(table, 120);
    EXPECT_EQ(full->LazyLoad(true), 120);
    // 120 lines fill the page exactly; the page's row count cannot tell that nothing follows, so
    // row 120 becomes the marker.
    ASSERT_EQ(full->RowCount(), 121);
    const TprmRow* marker = full->Columns()->GetRows(120);
    // The tag is written out, not taken from prmLoadMoreTag, so a changed constant is noticed.
    // With the top bit set it is negative as Int64, unlike the ids.
    EXPECT_EQ(marker->Tag(), static_cast<Int64>(0x8000000000000002ULL));
    EXPECT_EQ(marker->Color(), static_cast<TColor>(0xFF901E)); // RGB(30, 144, 255)
    EXPECT_EQ(full->NameCol->GetText(120), "Load More >>>");
    EXPECT_EQ(full->Rows(), 121) << "a solid grid's capacity is its rows";
    // The cursor on the marker loads the next page in its place: empty here.
    full->SetCurRow(120);
    EXPECT_EQ(full->RowCount(), 120);
    EXPECT_EQ(full->EnumTags().size(), 120u);
    EXPECT_FALSE(full->IsUpdating());
}

TEST(prmGridsCalc, WalkingToTheEndShowsEveryRowOnceInOrder) {
    KV_REQUIRE_PG();
    TLinesTable table;
    auto grid = LinesGrid(table, 10000);
    ASSERT_EQ(grid->LazyLoad(true), 120);
    // Goes on while the last row is the marker. 83 visits are enough, so the guard of 100 only
    // keeps a marker that never goes away from looping forever.
    for (Integer guard = 0; grid->Columns()->GetRowsTag(grid->RowCount() - 1) == prmLoadMoreTag && guard < 100;
         ++guard) {
        const Integer marker = grid->RowCount() - 1;
        grid->SetCurRow(marker);
        ASSERT_EQ(grid->CurRow(), marker);
        ASSERT_EQ(grid->Columns()->GetRowsTag(marker), 9000000001LL + marker) << "the new page starts in its place";
    }
    ASSERT_EQ(grid->RowCount(), 10000);
    const std::vector<Int64> tags = grid->EnumTags();
    ASSERT_EQ(tags.size(), 10000u);
    for (size_t i = 0; i < tags.size(); ++i)
        ASSERT_EQ(tags[i], 9000000001LL + static_cast<Int64>(i)) << i;
    EXPECT_EQ(grid->NameCol->GetText(9999), "\xD8\xB3\xD8\xB7\xD8\xB1 10000"); // سطر 10000
    // The first page and 83 visits to the marker. 83 * 120 is 9960, and the last 40 lines are
    // fewer than a page, so no marker comes after them.
    EXPECT_EQ(grid->Pages, 84);                                                // 83 full pages, then 40 rows

    // Loading again from the start.
    grid->SetCurRow(5000);
    // Passing true starts over: the 10,000 rows give way to the first page and its marker, and the
    // cursor returns from 5000 to 0.
    EXPECT_EQ(grid->LazyLoad(true), 120);
    EXPECT_EQ(grid->RowCount(), 121);
    EXPECT_EQ(grid->CurRow(), 0);
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), 9000000001LL);
}

// A page that fails to load (a dropped connection) leaves the list as it was,
// the marker last, and the next visit to the marker loads that page.
TEST(prmGridsCalc, AFailedPageKeepsTheMarkerAndTheListGoesOn) {
    KV_REQUIRE_PG();
    TLinesTable table;
    struct TCase {
        const char* What;
        bool Fail;
        Int64 FailAfter;
    } cases[] = {{"raising at once", true, -1}, {"raising after 37 rows", false, 37}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        auto grid = LinesGrid(table, 10000);
        ASSERT_EQ(grid->LazyLoad(true), 120);
        grid->Fail = c.Fail;
        grid->FailAfter = c.FailAfter;
        // The loader's exception reaches whoever moves the cursor, but the update must be closed
        // and the rows restored by then. In the second case 37 lines were already written over
        // rows 120 to 156, so the marker has to be rebuilt and the surplus rows removed.
        EXPECT_THROW(grid->SetCurRow(120), EprmException);
        EXPECT_FALSE(grid->IsUpdating());
        ASSERT_EQ(grid->RowCount(), 121);
        EXPECT_EQ(grid->Rows(), 121);
        EXPECT_EQ(grid->Columns()->GetRowsTag(119), 9000000120LL);
        const TprmRow* marker = grid->Columns()->GetRows(120);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->Tag(), prmLoadMoreTag);
        EXPECT_EQ(marker->Color(), TprmCustomGrid::LazyMarkerColor);
        EXPECT_EQ(grid->NameCol->GetText(120), "Load More >>>");
        EXPECT_EQ(grid->EnumTags().size(), 120u);

        // The connection is back: leaving the marker and coming back loads the page.
        grid->Fail = false;
        grid->FailAfter = -1;
        grid->SetCurRow(119);
        grid->SetCurRow(120);
        // The repeated page starts again at offset 120, so 240 rows and a new marker stand in the
        // grid, without the 37 lines appearing twice.
        ASSERT_EQ(grid->RowCount(), 241);
        EXPECT_EQ(grid->Columns()->GetRowsTag(120), 9000000121LL);
        EXPECT_EQ(grid->Columns()->GetRowsTag(239), 9000000240LL);
        EXPECT_EQ(grid->Columns()->GetRowsTag(240), prmLoadMoreTag);
        const std::vector<Int64> tags = grid->EnumTags();
        ASSERT_EQ(tags.size(), 240u);
        for (size_t i = 0; i < tags.size(); ++i)
            ASSERT_EQ(tags[i], 9000000001LL + static_cast<Int64>(i)) << i;
    }
}

TEST(prmGridsCalc, LoadingIsLoggedAlsoWhenTheLoaderRaises) {
    KV_REQUIRE_PG();
    TLinesTable table;
    TDebugLog log;
    auto grid = LinesGrid(table, 10000);
    grid->LazyLoad(true);
    EXPECT_TRUE(log.Lines->Has("] Loading LinesGrid"));
    auto failing = LinesGrid<TFailingGrid>(table, 10000);
    EXPECT_THROW(failing->LazyLoad(true), EprmException);
    EXPECT_TRUE(log.Lines->Has("] Loading FailingGrid"));
    EXPECT_FALSE(failing->IsUpdating());
    // A failed first page leaves an empty grid, with no marker to retry from.
    EXPECT_EQ(failing->RowCount(), 0);
    // Back at 0 although the second load raised, so no started timing was left open.
    EXPECT_EQ(prmClasses::Log()->TickCount(), 0);
}
