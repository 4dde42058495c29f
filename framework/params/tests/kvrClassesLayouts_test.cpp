/*
 * Exercises layouts, design cells and cells, mostly without running a report. A number travels
 * from TColumns::Next through a layout's request handler into a new cell, and from there by Scale
 * into the totals of the cell's column. Next has to be set before a cell is made, because the
 * handler reads it at that moment. The test of name binding needs a TTestReport, since a design
 * cell there looks its layout up in the groups of its report.
 */
#include "framework/params/kvrClasses.h"
#include "framework/params/kvrNodes.h"
#include "framework/params/tests/kvrTestReport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Layouts in groups, a design row and a row of results, outside any report.
struct TColumns {
    // The order of these members matters: DesignRow and Row are initialised from DesignRows and
    // Items, so the lists come first. Destruction runs backwards, so the cells go before the
    // design cells and layouts they point to.
    std::unique_ptr<TkvrGroups> Groups = rtl::New<TkvrGroups>();
    std::unique_ptr<TkvrDesignRows> DesignRows = rtl::New<TkvrDesignRows>();
    std::unique_ptr<TkvrRows> Items = rtl::New<TkvrRows>();
    TkvrDesignRow* DesignRow = DesignRows->Add();
    TkvrRow* Row = Items->Add();
    double Next = 0; // the value the request handlers give

    // The handler captures this and reads Next when it is called, not when the layout is made, so
    // one layout can give a different number for each cell. The object therefore has to stay where
    // it was built; the tests keep it as a local.
    template <typename TLayout> TkvrLayout* Layout(const std::string& Name) {
        return Groups->CreateLayout(
            "Main", kvrClasses::LayoutClassOf<TLayout>(), Name, [this](TkvrCell* Cell) { Cell->SetAsDouble(Next); },
            "");
    }
    // A cell of Layout for DesignCell holding Value, in the row.
    TkvrCell* Cell(TkvrLayout* Layout, TkvrDesignCell* DesignCell, double Value) {
        // Set before NewCell, because NewCell runs the request handler at once and the handler
        // writes Next into the cell.
        Next = Value;
        return Layout->NewCell(DesignCell, Row);
    }
};

// A design cell with a caption and a display hook, as report engines make them.
class TCaptionedCell : public TkvrDesignCell {
public:
    using TkvrDesignCell::TkvrDesignCell;
    // The failing-request test expects this text in front of the \r of its message.
    std::string DisplayText() const override { return "Weight"; }

protected:
    void DoUpdateCellDisplayText(const TkvrCell*, std::string& Text) override {
        // An empty text stays empty, so a null cell or an integer 0 shows nothing rather than a
        // bare unit: "7" becomes "7 kg", "" stays "".
        if (!Text.empty()) Text += " kg";
    }
    // Ors into Result, so a match found before the hook is kept. The comparison is exact, unlike
    // that of names and aliases.
    void DoHasName(std::string_view AName, bool& Result) const override { Result = Result || AName == "w"; }
};

// A layout that gives its design cells a width when asked and counts swaps.
class TSizedLayout : public TkvrIntegerLayout {
public:
    using TkvrIntegerLayout::TkvrIntegerLayout;
    int Exchanged = 0;

protected:
    // Takes effect when CreateDesignCell is called with true: the cell is then 250 wide, while
    // with false it keeps the default of 1000.
    void InitDesignCell(TkvrDesignCell* DesignCell) override { DesignCell->SetWidth(250); }
    // Makes the cell in Row's own list. It runs for both values of CreateDesignCell's flag, so a
    // cell made without InitDesignCell still has the " kg" hook.
    TkvrDesignCell* DoCreateDesignCell(TkvrDesignRow* Row) override { return kvrLists::NewIn<TCaptionedCell>(Row); }
    void DoCellsExchanged(TkvrCell*, TkvrCell*) override { ++Exchanged; }
};

} // namespace

// A layout taken straight from Add has no cell class, so NewCell raises with the layout's name in
// the message and leaves the row empty. DisplayText needs no cell: it gives the title, or the name
// while there is no title.
TEST(kvrClassesLayouts, ALayoutWithoutACellTypeMakesNoCell) {
    TColumns c;
    TkvrLayout* plain = c.Groups->Add()->Add();
    plain->SetName("Plain");
    try {
        (void)plain->NewCell(nullptr, c.Row);
        // FAIL returns from the test instead of throwing by default, so the catch below does not
        // take it for the expected error.
        FAIL() << "a cell was made";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Error Creating Cell for Plain");
    }
    EXPECT_EQ(c.Row->Count(), 0);
    EXPECT_THROW((void)plain->AsString(), Exception);
    EXPECT_EQ(plain->DisplayText(), "Plain");
    plain->SetTitle("Plain title");
    EXPECT_EQ(plain->DisplayText(), "Plain title");
}

// FindLayout compares without case, against the whole name or the name followed by its number.
// Price with number 2 answers to "Price" and "Price2", but not to "Price3"; an empty text finds
// nothing.
TEST(kvrClassesLayouts, FindLayoutByNameOrNameAndNumber) {
    auto groups = rtl::New<TkvrGroups>();
    // Passes no handler, as these layouts are looked up and not read. A group is made at the first
    // use of its name and used again after that, so the two Sales layouts end up in one group.
    const auto add = [&](const char* Group, const char* Name, Integer Number) {
        return groups->CreateLayout(Group, kvrClasses::LayoutClassOf<TkvrTextLayout>(), Name, nullptr, "", Number);
    };
    TkvrLayout* price = add("Sales", "Price", 2);
    // The dot is part of this name, so "PRICE.2" has to find this layout and not Price with its
    // number 2.
    TkvrLayout* priceDot2 = add("Sales", "Price.2", 0);
    TkvrLayout* dotted = add("Stock", "Cost.", 2);
    TkvrLayout* amount = add("Stock", "Amount", 2);

    struct Case {
        const char* Name;
        TkvrLayout* Expected;
    };
    const Case cases[] = {
        {"Price2", price},  {"price", price},    {"PRICE.2", priceDot2}, {"Amount2", amount},
        {"Amount", amount}, {"Cost.2", nullptr}, // a name with "." is matched whole only
        {"Cost.", dotted},  {"Price3", nullptr}, {"", nullptr},          {"Nothing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(groups->FindLayout(c.Name), c.Expected);
    }

    EXPECT_EQ(groups->Count(), 0); // a list counts what was linked in: the groups were empty then
    EXPECT_EQ(groups->Find("stock"), amount->Layouts());
    EXPECT_EQ(groups->Find(""), nullptr);
    EXPECT_EQ(groups->Find("Sales")->Find("PRICE"), price);
    EXPECT_EQ(groups->Find("Sales")->Find(""), nullptr);
    EXPECT_EQ(groups->Find("Sales")->Count(), 2);

    std::unique_ptr<TkvrLayoutList> all = groups->EnumLayouts();
    ASSERT_EQ(all->Count(), 4);
    EXPECT_EQ(all->Items(0), price);
    EXPECT_EQ(all->Items(3), amount);
    // Data and Guid narrow a search by number. Price, Cost. and Amount all have number 2: with
    // data 9 only Amount fits, with data 0 the first in the list, Price, is taken. The Guid is
    // compared with case, so "{a}" misses "{A}".
    amount->SetData(9);
    amount->SetGuid("{A}");
    EXPECT_EQ(all->FindLayout(2, 9), amount);
    EXPECT_EQ(all->FindLayout(2, 0), price);
    EXPECT_EQ(all->FindLayout(2, std::string("{A}")), amount);
    EXPECT_EQ(all->FindLayout(2, std::string("{a}")), nullptr);
    EXPECT_EQ(all->FindLayout(5, 0), nullptr);
}

TEST(kvrClassesLayouts, DesignCellsWidthsNamesAndCopies) {
    TColumns c;
    TkvrLayout* qty = c.Layout<TkvrIntegerLayout>("Qty");
    TkvrDesignCell* a = qty->CreateDesignCell(c.DesignRow, false);
    TkvrDesignCell* b = c.DesignRow->Add();
    EXPECT_EQ(a->Layout(), qty);
    EXPECT_EQ(a->Name(), "Qty");
    EXPECT_EQ(a->Width(), 1000);
    // A negative width is not kept: the cell reads back the default of 1000. With 300 set
    // afterwards the row sums to 1000 + 300 = 1300.
    b->SetWidth(-5);
    EXPECT_EQ(b->Width(), 1000);
    b->SetWidth(300);
    EXPECT_EQ(c.DesignRow->SumWidth(), 1300);
    // A hidden cell reads as width 0 and drops out of the sum, 1300 - 300 = 1000.
    b->SetHidden(true);
    EXPECT_EQ(b->Width(), 0);
    EXPECT_EQ(c.DesignRow->SumWidth(), 1000);

    // Without an alias the name stands in for it. With one, HasName, FindName and EnumByName
    // accept the alias in any case, and HasName still accepts the name.
    EXPECT_EQ(a->AliasName(), "Qty");
    a->SetAlias("Count");
    EXPECT_EQ(a->AliasName(), "Count");
    EXPECT_TRUE(a->HasName("count"));
    EXPECT_TRUE(a->HasName("QTY"));
    EXPECT_FALSE(a->HasName("w"));
    EXPECT_EQ(b->AliasName(), "");
    EXPECT_EQ(c.DesignRow->FindName("count"), a);
    TkvrDesignCellList found;
    c.DesignRows->EnumByName(found, "COUNT");
    EXPECT_EQ(found.Count(), 1);

    a->SetNumber(4);
    a->SetAppendTotals(true);
    b->Assign(a);
    EXPECT_EQ(b->Number(), 4);
    EXPECT_TRUE(b->AppendTotals());
    // Shows the cell whatever Assign did to its Hidden state, so the width read next is the copied
    // one: 1000 from a, not the 300 that b had before.
    b->SetHidden(false);
    EXPECT_EQ(b->Width(), 1000);
    EXPECT_EQ(b->Name(), ""); // names and layouts are not copied
    // The source has to be another design cell; a layout raises EConvertError.
    EXPECT_THROW(b->Assign(qty), EConvertError);

    // A layout may make design cells of its own class and set them up.
    TkvrLayout* sized = c.Layout<TSizedLayout>("Weight");
    TkvrDesignCell* w = sized->CreateDesignCell(c.DesignRow, true);
    EXPECT_EQ(w->Width(), 250);
    EXPECT_TRUE(w->HasName("w")); // the class's own names
    EXPECT_EQ(sized->CreateDesignCell(c.DesignRow, false)->Width(), 1000);
    // The call reaches the layout's DoCellsExchanged hook even with null cells, so an override has
    // to expect them.
    sized->CellsExchanged(nullptr, nullptr);
    EXPECT_EQ(static_cast<TSizedLayout*>(sized)->Exchanged, 1);

    TkvrLayoutList layouts;
    // The row now holds four design cells: a on Qty, b without a layout and two on Weight. b adds
    // nothing and Weight is listed once, which leaves two layouts.
    c.DesignRows->EnumLauouts(layouts);
    EXPECT_EQ(layouts.Count(), 2); // Qty and Weight, each once
    EXPECT_EQ(c.DesignRows->GetByIndex(0), c.DesignRow);
    EXPECT_EQ(c.DesignRows->GetByIndex(1), nullptr);
}

// A design cell reaches its report through its row and section, and SetName asks that report's
// groups for the layout. Two conditions must hold for the lookup: the name differs from the
// current one and no layout is bound yet. Clearing the layout is therefore not enough to get it
// back; the name has to change as well.
TEST(kvrClassesLayouts, ANameBindsItsLayoutOnlyWhenItChanges) {
    auto report = rtl::New<TTestReport>();
    TkvrSection* lines = nullptr;
    // The callback writes to the local lines by reference, so lines is null until Prepare has run
    // it.
    report->OwnSections = [&](TTestReport&, TkvrSections* s) { lines = s->RegisterSection("Lines", "", sciDetails); };
    report->Prepare();
    TkvrDesignRow* row = lines->DesignRows()->Add();
    EXPECT_EQ(row->Report(), report.get());
    TkvrDesignCell* cell = row->Add();
    EXPECT_EQ(cell->Report(), report.get());
    EXPECT_EQ(cell->Section(), lines);

    cell->SetName("Qty");
    EXPECT_EQ(cell->Layout(), report->Groups()->FindLayout("Qty"));
    cell->SetLayout(nullptr);
    cell->SetName("Qty"); // the same name: not looked up again
    EXPECT_EQ(cell->Layout(), nullptr);
    cell->SetName("Amount");
    EXPECT_EQ(cell->Layout(), report->Groups()->FindLayout("Amount"));
    cell->SetName("Name"); // a bound layout stays
    EXPECT_EQ(cell->Layout()->Name(), "Amount");

    // A design row of its own report, outside any section.
    auto rows = rtl::New<TkvrDesignRows>();
    TkvrDesignRow* loose = rows->Add();
    EXPECT_EQ(loose->Report(), nullptr);
    // Gives the row the report that a section would otherwise supply. It comes before SetName,
    // because the layout is bound while the name is set.
    loose->SetRowReport(report.get());
    TkvrDesignCell* looseCell = loose->Add();
    looseCell->SetName("Qty");
    EXPECT_NE(looseCell->Layout(), nullptr);
}

// Scale keeps count, minimum and maximum for an unlocked column and adds to the four totals only
// with AppendTotals. For 5, 2 and 9 that is count 3, range 2 to 9 and, with totals, 5 + 2 + 9 =
// 16. A locked column takes in nothing, so its range stays 0 to 0.
TEST(kvrClassesLayouts, ScalingKeepsRangesAndOptionalTotals) {
    struct Case {
        const char* Name;
        bool AppendTotals;
        bool Locked;
        double Total;
        double Min;
        double Max;
        Integer Count;
    };
    const Case cases[] = {
        {"range only", false, false, 0, 2, 9, 3},
        {"with totals", true, false, 16, 2, 9, 3},
        {"locked column", true, true, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TColumns c;
        TkvrLayout* qty = c.Layout<TkvrIntegerLayout>("Qty");
        TkvrDesignCell* column = qty->CreateDesignCell(c.DesignRow, false);
        column->SetAppendTotals(k.AppendTotals);
        if (k.Locked) column->Lock();
        // 5 comes first so that both ends of the range have to move afterwards: 2 lowers the
        // minimum and 9 raises the maximum. The minimum of an untouched column reads 0, so the
        // first cell must replace it rather than be compared with it.
        for (double value : {5.0, 2.0, 9.0})
            c.Cell(qty, column, value)->Scale();
        EXPECT_EQ(column->Total(), k.Total);
        EXPECT_EQ(column->SubTotal(), k.Total);
        EXPECT_EQ(column->PageTotal(), k.Total);
        EXPECT_EQ(column->ToPageTotal(), k.Total);
        EXPECT_EQ(column->MinValue(), k.Min);
        EXPECT_EQ(column->MaxValue(), k.Max);
        EXPECT_EQ(column->Count(), k.Count);
        EXPECT_EQ(column->SelectedTotal(), 0);
    }

    // Taking a cell out runs the rule with the value negated.
    TColumns c;
    TkvrLayout* qty = c.Layout<TkvrIntegerLayout>("Qty");
    TkvrDesignCell* column = qty->CreateDesignCell(c.DesignRow, false);
    column->SetAppendTotals(true);
    TkvrCell* five = c.Cell(qty, column, 5);
    five->Scale();
    c.Cell(qty, column, 9)->Scale();
    // The total goes 14 - 5 - 9 = 0 and the count returns to 0, but the range is not restored: -5
    // and -9 pass through the minimum as new values, and -9 remains.
    c.Row->DescaleCells();
    EXPECT_EQ(column->Total(), 0);
    EXPECT_EQ(column->Count(), 0);
    EXPECT_EQ(column->MinValue(), -9);
    column->UnLock();
    EXPECT_TRUE(column->Locked()); // an unbalanced UnLock leaves a count
}

// Ten times 0.1 is exactly 1 as Currency, while the double sum ends just below 1. Read as Currency
// the double sum still gives 1, since only four decimals are kept.
TEST(kvrClassesLayouts, MoneyColumnsSumExactly) {
    TColumns c;
    // This handler gives a Currency parsed from text instead of Next, so no double touches the
    // amount on its way into the cell.
    TkvrLayout* amount = c.Groups->CreateLayout(
        "Main", kvrClasses::LayoutClassOf<TkvrCurrencyLayout>(), "Amount",
        [](TkvrCell* Cell) { Cell->SetAsCurrency(rtl::StrToCurr("0.1")); }, "");
    TkvrLayout* ratio = c.Layout<TkvrDoubleLayout>("Ratio");
    TkvrLayout* label = c.Layout<TkvrTextLayout>("Label");
    TkvrDesignCell* money = amount->CreateDesignCell(c.DesignRow, false);
    TkvrDesignCell* real = ratio->CreateDesignCell(c.DesignRow, false);
    TkvrDesignCell* text = label->CreateDesignCell(c.DesignRow, false);
    // The text column sums as well by this switch, so its total of 0 comes from the kind of its
    // cells.
    for (TkvrDesignCell* column : {money, real, text})
        column->SetAppendTotals(true);
    for (int i = 0; i < 10; ++i) {
        amount->NewCell(money, c.Row)->Scale();
        c.Cell(ratio, real, 0.1)->Scale();
        c.Cell(label, text, 0.1)->Scale();
    }
    EXPECT_EQ(money->TotalCurrency(), Currency(1));
    EXPECT_EQ(money->SubTotalCurrency(), Currency(1));
    EXPECT_EQ(money->Total(), 1.0);
    EXPECT_NE(real->Total(), 1.0); // ten times 0.1 as a double
    EXPECT_EQ(real->TotalCurrency(), Currency(1));
    EXPECT_EQ(text->Total(), 0); // text columns count but do not sum
    EXPECT_EQ(text->Count(), 10);

    // Resets the page total alone; the run's total stays at 1, which is raw 10000. Adding 0.0001,
    // raw 1, then gives raw 1 for the page and raw 10001 for the total.
    money->SetPageTotal(0);
    EXPECT_EQ(money->PageTotalCurrency(), Currency());
    money->AddToTotals(rtl::StrToCurr("0.0001"));
    EXPECT_EQ(money->PageTotalCurrency(), Currency::FromRaw(1));
    EXPECT_EQ(money->TotalCurrency(), Currency::FromRaw(10001));
}

// SumCell puts the other text in front, joined by an en dash: "a" plus "b" gives "b – a". An empty
// side adds no dash. If the other text already contains this one, as "ab" contains "b", it is
// taken alone; that check heeds case, so "B" is joined to "ab".
TEST(kvrClassesLayouts, TextCellsSumByTheTextRule) {
    struct Case {
        const char* Mine;
        const char* Other;
        const char* Expected;
    };
    const Case cases[] = {
        {"a", "b", "b \u2013 a"}, {"b", "ab", "ab"}, {"x", "", "x"},
        {"", "y", "y"},           {"", "", ""},      {"B", "ab", "ab \u2013 B"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.Mine) + " + " + k.Other);
        auto mine = rtl::New<TkvrTextReportCell>();
        auto other = rtl::New<TkvrTextReportCell>();
        mine->SetAsString(k.Mine);
        other->SetAsString(k.Other);
        mine->SumCell(other.get());
        EXPECT_EQ(mine->AsString(), k.Expected);
    }
}

TEST(kvrClassesLayouts, DisplayTextHonoursIsNullAndTheColumnsHook) {
    TColumns c;
    TkvrLayout* weight = c.Layout<TSizedLayout>("Weight");
    TkvrDesignCell* column = weight->CreateDesignCell(c.DesignRow, false);
    TkvrCell* cell = c.Cell(weight, column, 7);
    EXPECT_EQ(cell->DisplayText(), "7 kg");
    EXPECT_FALSE(cell->IsNull());
    // The flag blanks the shown text, unit included, but leaves the stored value: AsInteger still
    // gives 7.
    cell->SetIsNull(true);
    EXPECT_EQ(cell->DisplayText(), "");
    EXPECT_EQ(cell->AsInteger(), 7);
    EXPECT_EQ(c.Cell(weight, column, 0)->DisplayText(), ""); // integer 0 shows nothing
    EXPECT_EQ(cell->GetImageIndex(), -1);
    EXPECT_EQ(cell->Compare(cell), 0);
}

// An error from the request handler gets the layout's name in brackets in front of its text and,
// when there is a design cell, that cell's caption and a \r before it. In both forms the
// unfinished cell is gone from the row afterwards.
TEST(kvrClassesLayouts, AFailingRequestIsNamedAndLeavesNoCell) {
    TColumns c;
    TkvrLayout* weight = c.Layout<TSizedLayout>("Weight");
    TkvrDesignCell* column = weight->CreateDesignCell(c.DesignRow, false);
    // The error keeps its class; a standard error that is not one of the
    // system's becomes an Exception.
    struct Case {
        std::function<void()> Raise;
        const char* ClassName;
    };
    const Case cases[] = {
        {[] { throw EConvertError("boom"); }, "EConvertError"},
        {[] { throw EDivByZero("boom"); }, "EDivByZero"},
        {[] { throw std::runtime_error("boom"); }, "Exception"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ClassName);
        // The handler holds k by reference. k names an element of cases, which lives to the end of
        // the test, and the next pass replaces the handler.
        weight->SetOnRequest([&](TkvrCell*) { k.Raise(); });
        try {
            (void)weight->NewCell(column, c.Row);
            FAIL() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Weight\r[Weight] boom");
            // The error is caught by reference to its base, so ClassName still tells the class
            // that was really thrown.
            EXPECT_STREQ(e.ClassName(), k.ClassName);
        }
        EXPECT_EQ(c.Row->Count(), 0);
        EXPECT_EQ(c.Row->First(), nullptr);
        try {
            (void)weight->NewCell(nullptr);
            FAIL() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "[Weight] boom");
            EXPECT_STREQ(e.ClassName(), k.ClassName);
        }
    }
    weight->SetOnRequest([](TkvrCell*) { throw EConvertError("boom"); });
    EXPECT_THROW((void)weight->NewCell(column, c.Row), EConvertError);
    // The row is checked before the request runs; otherwise the handler's EConvertError would come
    // out instead.
    EXPECT_THROW((void)weight->NewCell(column, nullptr), EArgumentNilException);
}

TEST(kvrClassesLayouts, LayoutsReadThroughTheirRequest) {
    TColumns c;
    TkvrLayout* ratio = c.Layout<TkvrDoubleLayout>("Ratio");
    // The layout stores no value: each read below runs the handler, which gives whatever Next
    // holds at that time.
    c.Next = 2.5;
    EXPECT_EQ(ratio->AsDouble(), 2.5);
    EXPECT_EQ(ratio->AsString(), "2.5");
    EXPECT_EQ(ratio->AsCurrency(), rtl::StrToCurr("2.5"));
    EXPECT_EQ(ratio->AsInteger(), 2);
    EXPECT_TRUE(ratio->AsBoolean());
    EXPECT_EQ(ratio->Value().AsDouble(), 2.5);
    EXPECT_EQ(ratio->AsData(), 2);
    EXPECT_EQ(c.Row->Count(), 0); // reading makes no cell in any row

    // This overload takes no row and hands the cell to the caller, who owns it; the cell knows its
    // layout but has no row.
    std::unique_ptr<TkvrCell> own = ratio->NewCell(nullptr);
    EXPECT_EQ(own->Layout(), ratio);
    EXPECT_EQ(own->Row(), nullptr);
}

TEST(kvrClassesLayouts, RowsFindAndMakeTheirCells) {
    TColumns c;
    TkvrLayout* qty = c.Layout<TkvrIntegerLayout>("Qty");
    TkvrLayout* name = c.Layout<TkvrTextLayout>("Name");
    TkvrDesignCell* qtyColumn = qty->CreateDesignCell(c.DesignRow, false);
    qtyColumn->SetAlias("Count");
    TkvrCell* qtyCell = c.Cell(qty, qtyColumn, 3);
    // A null design cell is allowed: the cell has a layout but belongs to no column, which limits
    // how FindCell can find it further down.
    TkvrCell* nameCell = c.Cell(name, nullptr, 0);
    TkvrCell* plain = c.Row->Add();

    EXPECT_EQ(plain->ClassName(), "TkvrTextReportCell"); // the default cell class
    EXPECT_EQ(c.Row->Count(), 3);
    EXPECT_EQ(c.Row->GetCellByIndex(1), nameCell);
    EXPECT_EQ(c.Row->GetByIndex(3), nullptr);
    // FindCell ignores case and accepts the class name of the cell's layout as well as the name or
    // alias of its design cell.
    EXPECT_EQ(c.Row->FindCell("tkvrtextlayout"), nameCell);
    EXPECT_EQ(c.Row->FindCell("Qty"), qtyCell);
    EXPECT_EQ(c.Row->FindCell("count"), qtyCell);
    EXPECT_EQ(c.Row->FindCell("Name"), nullptr); // no design cell: found by its layout's class only
    EXPECT_EQ(qtyCell->Row(), c.Row);
    EXPECT_EQ(qtyCell->Next(), nameCell);
    EXPECT_EQ(nameCell->Prior(), qtyCell);

    EXPECT_FALSE(plain->ExecuteAction());
    TkvrCell* seen = nullptr;
    // ExecuteAction reports whether there was an action to run and passes it the cell itself.
    plain->SetAction([&seen](TkvrCell* Cell) { seen = Cell; });
    EXPECT_TRUE(plain->ExecuteAction());
    EXPECT_EQ(seen, plain);

    // Each cell keeps its own action; a freed cell's action goes with it, and
    // a cell made later where it lay has none.
    TkvrCell* other = c.Row->Add();
    other->SetAction([&seen](TkvrCell*) { seen = nullptr; });
    EXPECT_TRUE(plain->ExecuteAction());
    EXPECT_EQ(seen, plain);
    EXPECT_TRUE(other->ExecuteAction());
    EXPECT_EQ(seen, nullptr);
    // An action may take itself off its cell while it runs.
    other->SetAction([other, &seen](TkvrCell* Cell) {
        // seen is a capture of the running action and is used after the action is cleared, so
        // ExecuteAction has to keep the function alive until it returns. Destroying it inside
        // SetAction would leave the captures dangling.
        other->SetAction(nullptr);
        seen = Cell;
    });
    EXPECT_TRUE(other->ExecuteAction());
    EXPECT_EQ(seen, other);
    EXPECT_FALSE(other->ExecuteAction());
    EXPECT_FALSE(static_cast<bool>(other->Action()));
    c.Row->Remove(plain);
    // Adds several cells, as memory just freed is often handed out again; an action remembered by
    // the address of the old cell would then show up on a new one.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(c.Row->Add()->ExecuteAction());

    const TkvrCellClass saved = kvrClasses::DefaultCellClass();
    // The setting is shared by the whole process, so the saved class is put back; left null, Add
    // would give null in later tests too. A failed EXPECT does not leave the test, so the line
    // that restores it still runs.
    kvrClasses::DefaultCellClass() = nullptr;
    EXPECT_EQ(c.Row->Add(), nullptr);
    kvrClasses::DefaultCellClass() = saved;
}
