// Columns edited through the framework edit: the edit each open makes, its
// moves back to the grid, password masking and the drop-down on open; the
// typed columns: their readings, displays, totals, the combo column's
// editor hook, the Boolean columns' toggles and moves, and their pictures.

#include "framework/grids/tests/prmGridsViewTesting.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmUtilsMoney.h"
#include "platform/rtl/rtlDateTime.h"
#include "testing/kvTempDir.h"
#include "platform/rtl/rtlFormat.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QDir>
#include <QLineEdit>

using prmGridsViewTesting::MakeViewGrid;

namespace {
// A framework edit that counts its drop-downs.
class TProbeEdit : public TprmCustomEdit {
public:
    // Static, because the column makes the edit itself and a test has no object to count on before
    // that. It outlives a test, so it is set to 0 before counting.
    inline static Integer DropDowns = 0;
    TProbeEdit() { SetButtonStyle(ebsArrow); } // a combo's arrow

protected:
    void DoDropDown() override {
        ++DropDowns;
        TprmCustomEdit::DoDropDown();
    }
};

class TProbeColumn : public TprmEditColumn {
protected:
    // The column's own edit, made when a cell opens; a class given to SetEditClass takes its
    // place.
    std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() override { return std::make_unique<TProbeEdit>(); }
};

// The order of the members matters: both columns are created in Grid, so Grid must be initialised
// first. Column lands at index 0 and Next at 1, which gives the cursor a cell to move on to.
struct TEditGrid {
    std::unique_ptr<prmGridsViewTesting::TViewGrid> Grid = MakeViewGrid({.Widths = {}});
    TProbeColumn* Column = TprmCustomColumn::AutoCreate<TProbeColumn>(Grid.get(), "Pin", "Pin", 120, "");
    TprmStdColumn* Next = TprmCustomColumn::AutoCreate<TprmStdColumn>(Grid.get(), "Next", "Next", 120, "");
};

// The key goes to the inner Qt line edit, where a real key press would arrive. sendEvent returns
// only after the key was handled, so a test can check the result on the next line.
void Press(TprmCustomEdit& Edit, int QtKey, const QString& Text = {}) {
    QKeyEvent press(QEvent::KeyPress, QtKey, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(Edit.LineEdit(), &press);
}
} // namespace

TEST(prmColumns, TheEditHasNoFrameNoLabelAndTheColumnAsInplacer) {
    TEditGrid g;
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    TprmCustomEdit* edit = g.Column->EditControl();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->SkinStyle(), sknNone);
    EXPECT_EQ(edit->LabelStyle(), elsNone);
    // The cast turns the column into its interface part, so that two pointers of the same type are
    // compared.
    EXPECT_EQ(edit->Inplacer(), static_cast<IInplacer*>(g.Column));
    EXPECT_FALSE(edit->UseMemo());
    // The flag is tried on a second edit: closing here lets the next opening make one that sees
    // MultiLine.
    g.Grid->CloseEdit(true, gmNone);
    g.Column->SetMultiLine(true);
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    EXPECT_TRUE(g.Column->EditControl()->UseMemo());
}

TEST(prmColumns, EnterAcceptsAndMovesAndEscapeDiscards) {
    TEditGrid g;
    // Column setters write to the active row's cell, so the row is made active first.
    g.Grid->SetActiveRow(0);
    g.Column->SetAsString("1234");
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    TprmCustomEdit* edit = g.Column->EditControl();
    // Opening with Enter selects the whole old text, so a typed character would replace it.
    EXPECT_EQ(edit->SelText(), "1234");
    edit->SetText("5678");
    Press(*edit, Qt::Key_Return, "\r");
    EXPECT_FALSE(g.Grid->Editing());
    EXPECT_EQ(g.Column->GetText(0), "5678");
    EXPECT_EQ(g.Grid->CurCol(), 1);
    // Enter moved the cursor to Next; the second half starts again on the edited column.
    g.Grid->SetCurCol(0);
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    g.Column->EditControl()->SetText("9999");
    // The text 9999 is never written: the cell keeps what Enter stored before.
    Press(*g.Column->EditControl(), Qt::Key_Escape, "\x1b");
    EXPECT_FALSE(g.Grid->Editing());
    EXPECT_EQ(g.Column->GetText(0), "5678");
}

TEST(prmColumns, LosingTheFocusAcceptsThroughTheEditsExit) {
    TEditGrid g;
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    TprmCustomEdit* edit = g.Column->EditControl();
    edit->SetText("left");
    // Set to 0 so that only focus taken during the exit counts. The user has moved elsewhere, and
    // a grid that took the focus back would pull them away.
    g.Grid->FocusTaken = 0;
    // Called directly in place of a real change of focus, so the test needs no second control.
    edit->DoExit();
    EXPECT_FALSE(g.Grid->Editing());
    EXPECT_EQ(g.Column->GetText(0), "left");
    EXPECT_EQ(g.Grid->FocusTaken, 0);
    // The closed edit is handed to EditToFree and not destroyed at once, as its own DoExit is
    // still running. That also keeps the pointer valid for the next check.
    EXPECT_EQ(g.Grid->EditToFree(), edit);
    EXPECT_EQ(edit->Inplacer(), nullptr);
}

TEST(prmColumns, APasswordColumnMasksEveryCharacter) {
    TEditGrid g;
    g.Column->SetIsPassword(true);
    std::string text = "s";
    // A typed character opens the edit and becomes its first text.
    g.Grid->KeyPress(text);
    TprmCustomEdit* edit = g.Column->EditControl();
    ASSERT_NE(edit, nullptr);
    // Masking touches the picture only: the edit's text, and later the cell's stored text, stay
    // readable to code.
    EXPECT_EQ(edit->Text(), "s");
    EXPECT_EQ(edit->PasswordChar(), '*');
    EXPECT_EQ(edit->LineEdit()->echoMode(), QLineEdit::Password);
    Press(*edit, Qt::Key_Return, "\r");
    EXPECT_EQ(g.Column->GetText(0), "s");
    EXPECT_EQ(g.Column->GetCellDisplayText(0), "*"); // and so does the cell
}

TEST(prmColumns, AutoDropDownOpensTheDropDownOnOpen) {
    TEditGrid g;
    // The counter is shared with earlier tests of the process.
    TProbeEdit::DropDowns = 0;
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    // The arrow button alone pulls nothing down; the column's flag must ask for it.
    EXPECT_EQ(TProbeEdit::DropDowns, 0);
    g.Grid->CloseEdit(true, gmNone);
    g.Column->SetAutoDropDown(true);
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    EXPECT_EQ(g.Column->EditControl()->ButtonStyle(), ebsArrow); // the edit keeps its own button
    EXPECT_EQ(TProbeEdit::DropDowns, 1);
    EXPECT_TRUE(g.Grid->Editing()); // a pulled drop-down closes nothing
}

TEST(prmColumns, EditClassWinsOverTheColumnsOwnEdit) {
    TEditGrid g;
    Integer made = 0;
    g.Column->SetEditClass([&] {
        ++made;
        return std::make_unique<TprmEdit>();
    });
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    // One opening makes one edit. The class name then shows that it came from here and not from
    // the column's own DoCreateprmEdit.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(g.Column->EditControl()->ClassName(), "TprmEdit");
}

TEST(prmColumns, AColumnWithoutEditMovesOn) {
    tkForms::EnsureApplication();
    auto grid = MakeViewGrid({.Widths = {}});
    TprmCustomColumn::AutoCreate<TprmEditColumn>(grid.get(), "None", "None", 100, "");
    TprmCustomColumn::AutoCreate<TprmStdColumn>(grid.get(), "Next", "Next", 100, "");
    // TprmEditColumn by itself supplies no edit. Opening answers false, and the cursor still goes
    // on to the next cell so that Enter does not get stuck.
    EXPECT_FALSE(grid->OpenEdit(eaReturn, 0));
    EXPECT_EQ(grid->CurCol(), 1);
}

// --- typed columns --------------------------------------------------------------------------

namespace {
// The name serves as the caption too. Columns take their index from the order of the calls, so the
// first one added is column 0.
template <typename C> C* AddColumn(TprmCustomGrid& Grid, const std::string& Name) {
    return TprmCustomColumn::AutoCreate<C>(&Grid, Name, Name, 100, "");
}

// Empty Widths leave the grid without ready-made columns, so a test's own start at index 0.
std::unique_ptr<prmGridsViewTesting::TViewGrid> EmptyGrid() {
    return MakeViewGrid({.Widths = {}});
}

// Writes Value into Column's cell of Row.
template <typename T> void Put(TprmCustomGrid& Grid, TprmCustomColumn& Column, Integer Row, const T& Value) {
    // The setters write to the active cell, so the row comes first; a row that is not there yet is
    // made by this. Row stays active afterwards, and several tests read the active cell on the
    // strength of that.
    Grid.SetActiveRow(Row);
    // The setter is chosen at compile time by the exact type. Only Currency and Integer have their
    // own branch; anything else is written as text.
    if constexpr (std::is_same_v<T, Currency>)
        Column.SetAsCurrency(Value);
    else if constexpr (std::is_same_v<T, Integer>)
        Column.SetAsInteger(Value);
    else
        Column.SetAsString(Value);
}
} // namespace

TEST(prmColumns, ACurrencyCellReadsLenientlyAndShowsNothingForZero) {
    auto grid = EmptyGrid();
    auto* amount = AddColumn<TprmCurrencyColumn>(*grid, "Amount");
    EXPECT_TRUE(amount->FooterInfo());
    // The text is read as an expression where it can be: 2*3 stores 6, and letters before a number
    // are skipped. A text without a number stores zero. The two extreme cases are one
    // ten-thousandth, the smallest step of Currency, and its largest value.
    struct TCase {
        std::string Text;
        Currency Value;
        std::string AsString;
    } cases[] = {
        {"2*3", Currency(6), "6"},
        {"1234.5", Currency::FromDouble(1234.5), "1234.5"},
        {"SAR 12.5", Currency::FromDouble(12.5), "12.5"},
        {"-0.0001", Currency::FromDouble(-0.0001), "-0.0001"},
        {"922337203685477.5807", Currency::MaxValue(), "922337203685477.5807"},
        {"no number", Currency(), ""},
        {"0", Currency(), ""},
    };
    grid->SetActiveRow(0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        amount->SetAsString(c.Text);
        EXPECT_EQ(amount->AsCurrency(), c.Value);
        EXPECT_EQ(amount->AsString(), c.AsString);
        // Zero and empty are the same for an amount: a cell given "0" reads as empty and shows
        // nothing.
        EXPECT_EQ(amount->ActiveCellIsEmpty(), c.Value == Currency());
        if (c.Value == Currency()) {
            EXPECT_EQ(amount->ActiveDisplayText(), "");
        }
    }
    amount->SetAsString("1234.5");
    // The format text changes what is shown, not the stored amount.
    amount->SetFormatText("#,##0.00");
    EXPECT_EQ(amount->ActiveDisplayText(), "1,234.50");
}

TEST(prmColumns, AnAbsoluteColumnHoldsTheSizeAndTheTotalGrowsByIt) {
    auto grid = EmptyGrid();
    auto* amount = AddColumn<TprmCurrencyColumn>(*grid, "Amount");
    auto* count = AddColumn<TprmIntegerColumn>(*grid, "Count");
    auto* ratio = AddColumn<TprmDoubleColumn>(*grid, "Ratio");
    amount->SetIsAbsolute(true);
    count->SetIsAbsolute(true);
    ratio->SetIsAbsolute(true);
    Put(*grid, *amount, 0, Currency(10));
    Put(*grid, *amount, 1, Currency(-5));
    // Row 1 is still active after the last Put. Its -5 was stored as 5, so the total is 10 + 5 and
    // not 10 - 5.
    EXPECT_EQ(amount->AsCurrency(), Currency(5));
    EXPECT_EQ(amount->Total(), Currency(15));
    Put(*grid, *count, 0, Integer(-7));
    EXPECT_EQ(count->AsInteger(), 7);
    ratio->SetAsDouble(-0.25);
    EXPECT_EQ(ratio->AsDouble(), 0.25);
    // Totals are Currency in every kind of column, also where the cells hold doubles.
    EXPECT_EQ(ratio->Total(), Currency::FromDouble(0.25));
}

// Every cell holds money in range while their sum may not: the cells load,
// only the total refuses, and it comes back when the sum does.
TEST(prmColumns, AMoneyTotalBeyondTheRangeRefusesAloneAndComesBack) {
    auto grid = EmptyGrid();
    auto* amount = AddColumn<TprmCurrencyColumn>(*grid, "Amount");
    const Currency max = Currency::MaxValue();
    Put(*grid, *amount, 0, max);
    Put(*grid, *amount, 1, rtl::StrToCurr("900"));
    // The overflow belongs to the sum alone: a cell goes on showing its amount.
    EXPECT_FALSE(amount->GetCellDisplayText(0).empty());
    EXPECT_THROW((void)amount->Total(), EOverflow);
    Put(*grid, *amount, 1, rtl::StrToCurr("-0.0001"));
    // One ten-thousandth is a raw step of 1, so -0.0001 leaves the largest raw value less 1.
    EXPECT_EQ(amount->Total(), Currency::FromRaw(Currency::MaxRaw - 1));
    Put(*grid, *amount, 2, Currency::MinValue());
    // In raw steps: the largest and the smallest value add up to -1, and the -1 of row 1 makes it
    // -2.
    EXPECT_EQ(amount->Total(), Currency::FromRaw(-2)) << "the largest and the smallest amount nearly cancel";
    // The largest amount goes, leaving -0.0001 and the smallest amount, which together lie one
    // step below the range.
    ASSERT_TRUE(grid->DeleteRow(0));
    EXPECT_THROW((void)amount->Total(), EOverflow) << "below the range as well";
    // The rows moved up, so row 0 now holds the -0.0001. Zeroing it leaves the smallest amount
    // alone, which is in range again.
    Put(*grid, *amount, 0, Currency());
    EXPECT_EQ(amount->Total(), Currency::MinValue());
}

TEST(prmColumns, TotalsFollowEditsDeletesAndClear) {
    auto grid = EmptyGrid();
    auto* amount = AddColumn<TprmCurrencyColumn>(*grid, "Amount");
    auto* count = AddColumn<TprmIntegerColumn>(*grid, "Count");
    auto* ratio = AddColumn<TprmDoubleColumn>(*grid, "Ratio");
    auto* flag = AddColumn<TprmBooleanColumn>(*grid, "Flag");
    // Both cells are written inside one update; the total must be right once the update ends.
    grid->BeginUpdate();
    Put(*grid, *count, 0, Integer(3));
    Put(*grid, *count, 1, Integer(4));
    grid->EndUpdate();
    EXPECT_EQ(count->Total(), Currency(7));
    Put(*grid, *count, 1, Integer(1));
    EXPECT_EQ(count->Total(), Currency(4));
    // A text without digits stores 0 and so takes the former 1 out of the total: 4 becomes 3.
    Put(*grid, *count, 1, std::string("no digits"));
    EXPECT_EQ(count->AsInteger(), 0);
    EXPECT_EQ(count->GetCellDisplayText(1), "");
    EXPECT_EQ(count->Total(), Currency(3));

    Put(*grid, *amount, 0, Currency(10));
    // Row 1 gets no amount, so the total is also taken over a row without a value.
    Put(*grid, *amount, 2, Currency::FromDouble(0.0001));
    grid->SetActiveRow(2);
    ratio->SetAsDouble(1.5);
    flag->SetAsBoolean(true);
    EXPECT_EQ(amount->Total(), Currency::FromDouble(10.0001));
    // A Boolean column's total is the number of ticked rows.
    EXPECT_EQ(flag->Total(), Currency(1));
    ASSERT_TRUE(grid->DeleteRow(0));
    // Row 0 took its 10 with it, and its count of 3; the only count left is the 0 in the former
    // row 1.
    EXPECT_EQ(amount->Total(), Currency::FromDouble(0.0001));
    EXPECT_EQ(count->Total(), Currency());
    // The footer paints the column's total.
    EXPECT_EQ(grid->RowCount(), 2);
    grid->Clear();
    // The list's type is written out because the four pointers have different types, from which
    // none could be deduced.
    for (TprmCustomColumn* column : std::initializer_list<TprmCustomColumn*>{amount, count, ratio, flag}) {
        SCOPED_TRACE(column->Name());
        EXPECT_EQ(column->Total(), Currency());
    }
}

TEST(prmColumns, ASizeCellShowsTheFileSize) {
    auto grid = EmptyGrid();
    auto* size = AddColumn<TprmSizeColumn>(*grid, "Size");
    // The separator is a setting of the whole process. It is fixed here so the expected texts hold
    // on any machine, and put back at the end for the tests that follow.
    const std::string point = rtl::FormatSettings().DecimalSeparator;
    rtl::FormatSettings().DecimalSeparator = ".";
    // Units step by 1024: 1536 / 1024 is 1.50 KB, while 1023 is still shown in bytes. Zero and
    // negative sizes show nothing. The largest 32-bit number is one byte short of 2 GB and rounds
    // to 2.00.
    struct TCase {
        Integer Value;
        std::string Shown;
    } cases[] = {{0, ""}, {-3, ""}, {1023, "1023 B"}, {1536, "1.50 KB"}, {1048576, "1.00 MB"}, {INT32_MAX, "2.00 GB"}};
    grid->SetActiveRow(0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        size->SetAsInteger(c.Value);
        EXPECT_EQ(size->ActiveDisplayText(), c.Shown);
    }
    rtl::FormatSettings().DecimalSeparator = point;
}

TEST(prmColumns, ADateCellReadsIsoTextDayNumbersAndUnixSeconds) {
    auto grid = EmptyGrid();
    auto* date = AddColumn<TprmDateColumn>(*grid, "Date");
    // A number is a day number or, when as large as 1700000000, Unix seconds: 45356.5 is noon on 5
    // March 2024. A day that does not exist, such as 30 February, stores 0 just like a text that
    // is no date.
    struct TCase {
        std::string Text;
        double Value;
    } cases[] = {
        {"2024-03-05", rtl::EncodeDate(2024, 3, 5).Value},
        {"45356.5", 45356.5},
        {"1700000000", rtl::UnixToDateTime(1700000000, true).Value}, // 2023-11-14 22:13:20 UTC
        {"2024-02-30", 0},
        {"soon", 0},
    };
    grid->SetActiveRow(0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        date->SetAsString(c.Text);
        EXPECT_DOUBLE_EQ(date->AsDateTime().Value, c.Value);
    }
    date->SetAsString("2024-03-05");
    EXPECT_EQ(date->ActiveDisplayText(), "05-03-2024");
    date->SetFormat("yyyy/mm/dd");
    EXPECT_EQ(date->ActiveDisplayText(), "2024/03/05");
    // A copy keeps the exact value, the time of day too.
    date->SetAsDateTime(TDateTime(45356.75));
    grid->SetActiveRow(1);
    // SetActiveRow(1) made row 1 the active one, so the copy goes from row 0 into row 1.
    date->ActiveCell()->CopyCell(date->GetCells(0));
    EXPECT_DOUBLE_EQ(date->AsDateTime().Value, 45356.75);
    // The table above took its expected value from UnixToDateTime itself; this compares that
    // function with a date written out.
    EXPECT_DOUBLE_EQ(rtl::UnixToDateTime(1700000000, true).Value,
                     rtl::EncodeDateTime(2023, 11, 14, 22, 13, 20, 0).Value);
}

TEST(prmColumns, AComboCellIsUnchosenUntilAKnownTag) {
    auto grid = EmptyGrid();
    auto* kind = AddColumn<TprmComboColumn>(*grid, "Kind");
    // Add takes the shown text, the name and the tag. The cell stores the tag, and the other two
    // are looked up from it.
    kind->Items().Add("\xD9\x86\xD9\x82\xD8\xAF", "Cash", 7);   // نقد
    kind->Items().Add("\xD8\xA2\xD8\xAC\xD9\x84", "Credit", 9); // آجل
    grid->SetActiveRow(0);
    // -1 is the tag of a cell where nothing was chosen.
    EXPECT_EQ(kind->AsData(), -1);
    EXPECT_TRUE(kind->ActiveCellIsEmpty());
    EXPECT_EQ(kind->ActiveDisplayText(), "");
    // An unchosen cell answers index 0, the same as the first item. Whether something was chosen
    // is therefore told by AsData or ActiveCellIsEmpty, not by the index.
    EXPECT_EQ(kind->IndexTag(), 0);
    kind->SetAsData(9);
    EXPECT_EQ(kind->ActiveDisplayText(), "\xD8\xA2\xD8\xAC\xD9\x84");
    EXPECT_EQ(kind->ActiveName(), "Credit");
    EXPECT_EQ(kind->IndexTag(), 1);
    // A tag that no item has is kept as it is: the cell shows nothing and its index is -1, but it
    // does not count as empty.
    kind->SetAsData(42);
    EXPECT_EQ(kind->ActiveDisplayText(), "");
    EXPECT_FALSE(kind->ActiveCellIsEmpty());
    EXPECT_EQ(kind->IndexTag(), -1);
    // The position is translated into that item's tag: index 0 stores 7. Index 5, past the last
    // item, stores -1 and so unchooses the cell.
    kind->SetIndexTag(0);
    EXPECT_EQ(kind->AsData(), 7);
    kind->SetIndexTag(5);
    EXPECT_EQ(kind->AsData(), -1);
    // Tags are not amounts and are never added up.
    EXPECT_EQ(kind->Total(), Currency());
}

namespace {
// Stands in for the combo box: a framework edit that keeps a selected tag.
class TStandInCombo : public TprmCustomEdit, public IprmColumnComboEdit {
public:
    // Static, so that the test can read and change the choice without holding the edit. -2 is
    // neither a tag used here nor the -1 of an unchosen cell, so it would show that SelectTag was
    // never called.
    inline static Int64 Selected = -2;
    void SelectTag(Int64 Tag) override { Selected = Tag; }
    Int64 SelectedTag() const override { return Selected; }
};
} // namespace

TEST(prmColumns, AComboColumnEditsThroughTheFactorysEditor) {
    auto grid = EmptyGrid();
    auto* kind = AddColumn<TprmComboColumn>(*grid, "Kind");
    kind->Items().Add("Cash", "Cash", 7);
    kind->Items().Add("Credit", "Credit", 9);
    grid->SetActiveRow(0);
    kind->SetAsData(9);
    // One factory serves the whole process. It is kept here and put back on the last line, as the
    // next test needs the combo box's own.
    const prmColumns::TComboEditFactory installed = prmColumns::ComboEditFactory();
    // Without the combo box's unit there is no editor: the grid moves on.
    prmColumns::SetComboEditFactory(nullptr);
    EXPECT_FALSE(grid->OpenEdit(eaReturn, 0));
    TprmComboColumn* asked = nullptr;
    prmColumns::SetComboEditFactory([&asked](TprmComboColumn& Column) -> std::unique_ptr<TprmCustomEdit> {
        asked = &Column;
        return std::make_unique<TStandInCombo>();
    });
    // The refused opening moved the cursor on, so it is brought back to the cell.
    grid->SetCurCell(0, 0, false, false);
    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    EXPECT_EQ(asked, kind);
    EXPECT_EQ(TStandInCombo::Selected, 9); // the cell's tag was selected on open
    // Takes the place of the user's pick. Closing with true asks the edit for SelectedTag and
    // stores it in the cell.
    TStandInCombo::Selected = 7;
    grid->CloseEdit(true, gmNone);
    EXPECT_EQ(kind->GetData(0), 7);
    EXPECT_EQ(kind->GetCellDisplayText(0), "Cash");
    prmColumns::SetComboEditFactory(installed);
}

TEST(prmColumns, AComboColumnIsEditedWithTheFrameworkComboBoxByDefault) {
    auto grid = EmptyGrid();
    auto* kind = AddColumn<TprmComboColumn>(*grid, "Kind");
    kind->Items().Add("نقدي", "Cash", 7);
    kind->Items().Add("آجل", "Credit", 9);
    grid->SetActiveRow(0);
    kind->SetAsData(9);
    grid->SetCurCell(0, 0, false, false);
    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0)) << "the combo box's editor is installed when the library loads";
    auto* combo = dynamic_cast<TprmComboBox*>(kind->EditControl());
    ASSERT_NE(combo, nullptr);
    // The column sees its editor only as this interface, whatever edit class the factory makes.
    // Both the column's way in and the test's pick below go through it.
    auto* choice = dynamic_cast<IprmColumnComboEdit*>(combo);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->SelectedTag(), 9) << "opened on the cell's tag";
    EXPECT_EQ(combo->Text(), "آجل");
    // Picks the other item, whose tag must reach the cell on closing.
    choice->SelectTag(7);
    grid->CloseEdit(true, gmNone);
    EXPECT_EQ(kind->GetData(0), 7);
    EXPECT_EQ(kind->GetCellDisplayText(0), "نقدي");
}

namespace {
// A data column edited through the framework's data edit.
class TDataEditColumn : public TprmDataColumn {
protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override { return std::make_unique<TprmDataEdit>(); }
};
} // namespace

// A typed character starts the data edit empty with id 0; Enter and the
// mouse fill it with the cell's text and id; accepting writes both.
TEST(prmColumns, TheDataColumnFillsItsDataEdit) {
    auto grid = EmptyGrid();
    auto* item = AddColumn<TDataEditColumn>(*grid, "Item");
    // بضاعة واردة
    const std::string goods = "\xD8\xA8\xD8\xB6\xD8\xA7\xD8\xB9\xD8\xA9 "
                              "\xD9\x88\xD8\xA7\xD8\xB1\xD8\xAF\xD8\xA9";
    grid->SetActiveRow(0);
    // The largest 32-bit id, to show that nothing is cut off between the cell and the edit.
    item->SetAsData(2147483647);
    item->SetAsString(goods);
    grid->SetCurCell(0, 0, false, false);

    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    auto* edit = dynamic_cast<TprmDataEdit*>(item->EditControl());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), goods);
    EXPECT_EQ(edit->Data(), 2147483647);
    // The text comes up selected, as Enter opened the cell.
    EXPECT_EQ(edit->SelText(), goods);
    // Text and id are set together, as a pick from a list would do.
    edit->SetInfo("Gadget", 7);
    // gmNone leaves the cursor where it is, so the next key press opens the same cell.
    grid->CloseEdit(true, gmNone);
    EXPECT_EQ(item->GetData(0), 7);
    EXPECT_EQ(item->GetText(0), "Gadget");

    std::string typed = "w";
    grid->KeyPress(typed);
    // Each opening makes a new edit, so the pointer is fetched again.
    edit = dynamic_cast<TprmDataEdit*>(item->EditControl());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), "w");
    EXPECT_EQ(edit->Data(), 0);
    grid->CloseEdit(true, gmNone);
    EXPECT_EQ(item->GetData(0), 0) << "a typed text has no id until one is looked up";
    EXPECT_EQ(item->GetText(0), "w");

    grid->SetActiveRow(0);
    item->SetAsData(12);
    item->SetAsString("Widget");
    const TRect r = grid->GetCellRect(0, 0);
    // Three pixels inside the cell on the side where its text starts, which is the right one in a
    // right-to-left grid. The caret is expected before the first character.
    const Integer x = grid->UseRightToLeftAlignment() ? r.Right - 3 : r.Left + 3;
    // ssDouble makes it a double click, which opens the edit at once.
    grid->MouseDown(mbLeft, {ssLeft, ssDouble}, x, (r.Top + r.Bottom) / 2);
    edit = dynamic_cast<TprmDataEdit*>(item->EditControl());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), "Widget");
    EXPECT_EQ(edit->Data(), 12);
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_EQ(edit->SelStart(), 0) << "the caret at the clicked character";
    // Closing with false writes nothing, so the id stays 12.
    grid->CloseEdit(false, gmNone);
    EXPECT_EQ(item->GetData(0), 12);
}

namespace {
// A data edit that completes what is typed against two records, as a
// look-up edit completes against its table: a text that one name starts
// with takes that record's id.
class TCompletingDataEdit : public TprmDataEdit {
protected:
    // The base class answers first, and its answer stands when no name matches.
    void DoCompleteText(bool Full, std::string& Text, Integer& Data, Integer& Len, bool& Resume,
                        bool& More) override {
        TprmDataEdit::DoCompleteText(Full, Text, Data, Len, Resume, More);
        // A name matches when it starts with the whole typed text: "Wid" gives Widget and 12. An
        // empty text would start every name, so it is ruled out. The first match ends the search.
        for (const auto& [name, id] : {std::pair<std::string, Integer>{"Widget", 12}, {"Gadget", 7}})
            if (!Text.empty() && name.compare(0, Text.size(), Text) == 0) {
                Text = name;
                Data = id;
                Resume = true;
                return;
            }
    }
};

class TCompletingColumn : public TprmDataColumn {
protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override { return std::make_unique<TCompletingDataEdit>(); }
};
} // namespace

// Typed and left, a cell stores the id its text completes to, as a pick
// would, whether Enter in its edit or the focus moving away leaves it; a
// text that completes to nothing stores none and stays as typed.
TEST(prmColumns, ATypedDataCellLeftAnyWayStoresTheCompletedId) {
    enum TLeave { lvEditEnter, lvFocusLeaves };
    // "Gizmo" shares its first letter with Gadget, yet neither name starts with the whole of it,
    // so the text stays and the id is 0. Both ways of leaving are tried with a match and without.
    const struct {
        const char* Typed;
        TLeave Leave;
        const char* Text;
        Int64 Data;
    } cases[] = {
        {"Wid", lvEditEnter, "Widget", 12},  {"G", lvFocusLeaves, "Gadget", 7},
        {"Gizmo", lvEditEnter, "Gizmo", 0}, {"Gizmo", lvFocusLeaves, "Gizmo", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + " left by " + std::to_string(c.Leave));
        auto grid = EmptyGrid();
        auto* item = AddColumn<TCompletingColumn>(*grid, "Item");
        // Gives Enter a cell to move on to.
        AddColumn<TprmStdColumn>(*grid, "Next");
        grid->SetCurCell(0, 0, false, false);
        // The first character goes to the grid, which opens the edit with it, and the rest is
        // typed into the edit: "W" and then "id". For "G" nothing is left to type.
        std::string first(c.Typed, 1);
        grid->KeyPress(first);
        auto* edit = dynamic_cast<TprmDataEdit*>(item->EditControl());
        ASSERT_NE(edit, nullptr);
        prmCtrlsTest::TypeText(*edit, QString::fromUtf8(c.Typed + 1));
        // The text is still as typed here: the completion whose result is checked below comes with
        // leaving the cell.
        ASSERT_EQ(edit->Text(), c.Typed);
        switch (c.Leave) {
        case lvEditEnter:
            prmCtrlsTest::PressEnter(*edit);
            break;
        case lvFocusLeaves:
            // The edit's own exit, which is what losing the focus runs.
            edit->DoExit();
            break;
        }
        EXPECT_FALSE(grid->Editing());
        EXPECT_EQ(item->GetText(0), c.Text);
        EXPECT_EQ(item->GetData(0), c.Data);
    }
}

TEST(prmColumns, ASelectColumnTogglesInAReadOnlyGridABooleanOneNot) {
    for (const bool select : {true, false}) {
        SCOPED_TRACE(select ? "select" : "boolean");
        auto grid = EmptyGrid();
        // A select column is a Boolean column too, so one pointer type serves both cases.
        TprmBooleanColumn* flag =
            select ? AddColumn<TprmSelectColumn>(*grid, "Flag") : AddColumn<TprmBooleanColumn>(*grid, "Flag");
        grid->SetActiveRow(1); // the rows exist
        // Set only after the rows were made, since the grid is not to be changed by the user from
        // here on.
        grid->SetReadOnly(true);
        grid->SetCurCell(0, 0, false, false);
        std::string space = " ";
        grid->KeyPress(space);
        // Both cells start unticked, so the expected value after one toggle is true for the select
        // column and false for the plain one: the loop variable itself.
        EXPECT_EQ(flag->ReadRowValue<bool>(0), select);
        // The middle of row 1's cell. The space bar worked on row 0, so each row shows the effect
        // of one kind of input.
        const TPoint p = [&] {
            const TRect r = grid->GetCellRect(1, 0);
            return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
        }();
        // A click is a press and a release at the same point; both are sent.
        grid->MouseDown(mbLeft, {}, p.X, p.Y);
        grid->MouseUp(mbLeft, {}, p.X, p.Y);
        EXPECT_EQ(flag->ReadRowValue<bool>(1), select);
        EXPECT_EQ(flag->IsHeaderMenu(), select);
    }
}

TEST(prmColumns, CheckAllSkipsLockedRowsUnCheckAllClearsThem) {
    auto grid = EmptyGrid();
    auto* flag = AddColumn<TprmSelectColumn>(*grid, "Flag");
    auto* name = AddColumn<TprmStringColumn>(*grid, "Name");
    for (Integer row = 0; row < 4; ++row)
        Put(*grid, *name, row, "row " + std::to_string(row));
    grid->SetActiveRow(1);
    // Locks the row that is active at this moment, row 1; row 2 follows in the same way.
    grid->Columns()->SetActiveLocked(true);
    flag->SetAsBoolean(true); // a locked row's value may still be set by code
    grid->SetActiveRow(2);
    grid->Columns()->SetActiveLocked(true);
    // Row 2 is locked and stays unticked. Row 1 is locked as well, but code had ticked it before.
    flag->CheckAll();
    const bool afterCheck[] = {true, true, false, true};
    for (Integer row = 0; row < 4; ++row)
        EXPECT_EQ(flag->ReadRowValue<bool>(row), afterCheck[row]) << row;
    // Rows 0, 1 and 3 are ticked.
    EXPECT_EQ(flag->Total(), Currency(3));
    // Only the unlocked rows 0 and 3 are inverted; row 1 keeps its tick and row 2 stays without
    // one.
    flag->ToggleAll();
    const bool afterToggle[] = {false, true, false, false};
    for (Integer row = 0; row < 4; ++row)
        EXPECT_EQ(flag->ReadRowValue<bool>(row), afterToggle[row]) << row;
    // This one disregards the lock, so row 1 loses its tick as well.
    flag->UnCheckAll();
    for (Integer row = 0; row < 4; ++row)
        EXPECT_FALSE(flag->ReadRowValue<bool>(row)) << row;
    EXPECT_EQ(flag->Total(), Currency());
}

// Enter, a letter and the space bar on a Boolean column each move the
// cursor by one cell; only the space bar toggles.
TEST(prmColumns, EveryKeyOnABooleanColumnMovesTheCursorOnce) {
    auto grid = EmptyGrid();
    auto* flag = AddColumn<TprmBooleanColumn>(*grid, "Flag");
    // Two columns follow the flag, so a cursor that moved twice would land on column 2 and be
    // noticed.
    AddColumn<TprmStringColumn>(*grid, "A");
    AddColumn<TprmStringColumn>(*grid, "B");
    struct TCase {
        const char* Name;
        std::function<void()> Press;
        bool Toggles;
    } cases[] = {
        {"Enter",
         [&] {
             Word key = 13;
             grid->KeyDown(key, {});
         },
         false},
        {"letter",
         [&] {
             std::string text = "x";
             grid->KeyPress(text);
         },
         false},
        {"space",
         [&] {
             std::string text = " ";
             grid->KeyPress(text);
         },
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts from the same cell, as the one before moved the cursor away.
        grid->SetCurCell(0, 0, false, false);
        // Read afresh each time, because a toggle of an earlier case stays in the cell.
        const bool before = flag->ReadRowValue<bool>(0);
        c.Press();
        EXPECT_EQ(grid->CurRow(), 0);
        EXPECT_EQ(grid->CurCol(), 1);
        EXPECT_EQ(flag->ReadRowValue<bool>(0), c.Toggles ? !before : before);
        EXPECT_FALSE(grid->Editing());
    }
}

TEST(prmColumns, TheTypedColumnsAreRegisteredByName) {
    for (const char* name : {"TprmBooleanColumn", "TprmSelectColumn", "TprmStringColumn", "TprmIntegerColumn",
                             "TprmCurrencyColumn", "TprmDoubleColumn", "TprmQntColumn", "TprmDateColumn",
                             "TprmTimeColumn", "TprmDataColumn", "TprmComboColumn"}) {
        SCOPED_TRACE(name);
        const TprmColumnClass* found = prmGrids::FindColumnGridClass(name);
        // The search answers null for a name that is not registered, so this must hold before
        // found is used.
        ASSERT_NE(found, nullptr);
        // Makes a real column, to show that the name leads to the class of that name and not to a
        // neighbour in the registry.
        EXPECT_EQ(found->Make()->ClassName(), name);
    }
    // These classes are used from code only; the registry does not know them.
    for (const char* name : {"TprmEditColumn", "TprmSizeColumn", "TprmAppImagesColumn"})
        EXPECT_EQ(prmGrids::FindColumnGridClass(name), nullptr) << name;
}

// Typed columns with Arabic names in both directions; the images go to
// KV_GRID_IMAGES when it is set.
TEST(prmColumns, ImagesOfTypedColumns) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        auto grid = MakeViewGrid({.Width = 640, .Height = 140, .Widths = {}, .RightToLeft = rtl});
        grid->SetShowFooter(true);
        // Added first and so at index 0, the column that markedIn looks at.
        auto* select = TprmCustomColumn::AutoCreate<TprmSelectColumn>(grid.get(), "Sel", "", 30, "");
        auto* name = TprmCustomColumn::AutoCreate<TprmStringColumn>(
            grid.get(), "Name", "\xD8\xA7\xD9\x84\xD8\xA7\xD8\xB3\xD9\x85", 160, "");
        auto* date = TprmCustomColumn::AutoCreate<TprmDateColumn>(
            grid.get(), "Date", "\xD8\xA7\xD9\x84\xD8\xAA\xD8\xA7\xD8\xB1\xD9\x8A\xD8\xAE", 100, "");
        auto* amount = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(
            grid.get(), "Amount", "\xD8\xA7\xD9\x84\xD9\x85\xD8\xA8\xD9\x84\xD8\xBA", 200, "#,##0.00");
        const char* names[] = {
            "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xD8\xB9\xD8\xA8\xD8\xAF \xD8\xA7\xD9\x84\xD9\x84\xD9\x87",
            "\xD8\xB4\xD8\xB1\xD9\x83\xD8\xA9 \xD8\xA7\xD9\x84\xD9\x86\xD9\x88\xD8\xB1", "Northwind Trading Co."};
        for (Integer row = 0; row < 3; ++row) {
            grid->SetActiveRow(row);
            // Rows 0 and 2 are ticked and row 1 is not, which gives one of each to compare.
            select->SetAsBoolean(row != 1);
            name->SetAsString(names[row]);
            date->SetAsString("2024-03-0" + std::to_string(row + 5));
            // The rows hold 1234.5, 2469 and 900000000000000.5807. The last has nineteen digits,
            // more than a double can keep, so the total checked below is right only if the sum is
            // exact.
            amount->SetAsString(row == 2 ? "900000000000000.5807" : "1234.5*" + std::to_string(row + 1));
        }
        const QImage image = prmGridsViewTesting::Render(*grid);
        // Pixels of a Boolean cell that differ from its background: the
        // ticked box has more than the empty one, a row without cell none.
        const auto markedIn = [&](Integer Row) {
            // Two pixels are taken off each side to keep the grid lines out of the count. The
            // corner that is left is taken as the background.
            const TRect r = prmGrids::InflatedRect(grid->GetCellRect(Row, 0), -2, -2);
            const QRgb background = image.pixel(r.Left, r.Top);
            Integer marked = 0;
            for (Integer y = r.Top; y < r.Bottom; ++y)
                for (Integer x = r.Left; x < r.Right; ++x)
                    if (image.pixel(x, y) != background) ++marked;
            return marked;
        };
        // Both boxes have the same frame, so the surplus in row 0 is the tick.
        EXPECT_GT(markedIn(0), markedIn(1));
        EXPECT_GT(markedIn(1), 0);
        // Only three rows were written, so row 3 has no cell and no box.
        EXPECT_EQ(markedIn(3), 0);
        // 1234.5 + 2469 + 900000000000000.5807, with no digit lost.
        EXPECT_EQ(amount->Total(), rtl::StrToCurr("900000000003704.0807"));
        if (const char* folder = std::getenv("KV_GRID_IMAGES")) {
            EXPECT_TRUE(image.save(QDir(folder).filePath(rtl ? "typed-columns-rtl.png" : "typed-columns-ltr.png")));
        }
    }
}

// What each typed cell makes of values of other types; nothing raises.
TEST(prmColumns, TypedCellsConvertWithoutRaising) {
    auto grid = EmptyGrid();
    auto* count = AddColumn<TprmIntegerColumn>(*grid, "Count");
    auto* amount = AddColumn<TprmCurrencyColumn>(*grid, "Amount");
    auto* ratio = AddColumn<TprmDoubleColumn>(*grid, "Ratio");
    auto* flag = AddColumn<TprmBooleanColumn>(*grid, "Flag");
    auto* data = AddColumn<TprmDataColumn>(*grid, "Data");
    grid->SetActiveRow(0);
    // Each case writes to the active row and reads the text back. Fractions are cut towards zero,
    // so -7.9 gives -7. 1e12 fits a 64-bit integer; 1e19 and NaN do not and become 0, which reads
    // as an empty text. Amounts are rounded to four decimals: 2.71828 gives 2.7183, and 0.00004
    // gives 0. A Boolean true reaches a data cell as the text -1.
    struct TCase {
        const char* Name;
        std::function<void()> Write;
        std::function<std::string()> Read;
        std::string Expected;
    } cases[] = {
        {"integer from 7.9", [&] { count->SetAsDouble(7.9); }, [&] { return count->AsString(); }, "7"},
        {"integer from -7.9", [&] { count->SetAsDouble(-7.9); }, [&] { return count->AsString(); }, "-7"},
        {"integer from 1e12", [&] { count->SetAsDouble(1e12); }, [&] { return count->AsString(); }, "1000000000000"},
        {"integer from 1e19", [&] { count->SetAsDouble(1e19); }, [&] { return count->AsString(); }, ""},
        {"integer from a 64-bit text", [&] { count->SetAsString("-5000000000"); }, [&] { return count->AsString(); },
         "-5000000000"},
        {"integer from NaN", [&] { count->SetAsDouble(std::nan("")); }, [&] { return count->AsString(); }, ""},
        {"integer from amount", [&] { count->SetAsCurrency(Currency::FromDouble(-2.75)); },
         [&] { return count->AsString(); }, "-2"},
        {"integer from text variant", [&] { count->SetAsVariant(Variant("abc")); }, [&] { return count->AsString(); },
         ""},
        {"amount from double", [&] { amount->SetAsDouble(2.71828); }, [&] { return amount->AsString(); }, "2.7183"},
        {"amount from a tiny double", [&] { amount->SetAsDouble(0.00004); }, [&] { return amount->AsString(); }, ""},
        {"amount from 1e300", [&] { amount->SetAsDouble(1e300); }, [&] { return amount->AsString(); }, ""},
        {"amount from text variant", [&] { amount->SetAsVariant(Variant("abc")); }, [&] { return amount->AsString(); },
         ""},
        {"amount negative", [&] { amount->SetAsString("-12.5"); }, [&] { return amount->AsString(); }, "-12.5"},
        {"double text", [&] { ratio->SetAsString("1/4"); }, [&] { return ratio->AsString(); }, "0.25"},
        {"double shown", [&] { ratio->SetAsDouble(2.0 / 3); }, [&] { return ratio->ActiveDisplayText(); },
         "0.6666666667"},
        {"Boolean text", [&] { flag->SetAsString("true"); }, [&] { return flag->AsString(); }, "True"},
        {"Boolean from 0.0", [&] { flag->SetAsDouble(0); }, [&] { return flag->AsString(); }, "False"},
        {"Boolean from junk", [&] { flag->SetAsString("maybe"); }, [&] { return flag->AsString(); }, "False"},
        {"data from Boolean", [&] { data->SetAsBoolean(true); }, [&] { return data->AsString(); }, "-1"},
        {"data from date", [&] { data->SetAsDateTime(rtl::EncodeDate(2024, 3, 5)); }, [&] { return data->AsString(); },
         "2024-03-05"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share their columns and run in order, so each must write before it reads.
        c.Write();
        EXPECT_EQ(c.Read(), c.Expected);
    }
    // A data cell's id is independent of its text and empty means id 0.
    data->SetAsData(12);
    data->SetAsString("");
    // Emptying the text leaves the id alone, and the id decides whether the cell is empty.
    EXPECT_EQ(data->AsData(), 12);
    EXPECT_FALSE(data->ActiveCellIsEmpty());
    // Clear, unlike an empty text, resets the id too.
    data->ActiveCell()->Clear();
    EXPECT_EQ(data->AsData(), 0);
    EXPECT_TRUE(data->ActiveCellIsEmpty());
}

namespace {
// A combo column of its own choices, made on first use.
class TPaymentColumn : public TprmComboColumn {
public:
    // Counts the calls over all columns of this class, so that two grids can be compared.
    inline static Integer Made = 0;

protected:
    // Runs when the column's choices are first asked for, not when the column is made.
    void DoCreateRunTimeItems() override {
        ++Made;
        Items().Add("Cash", "Cash", 1);
        Items().Add("Card", "Card", 2);
    }
};
} // namespace

TEST(prmColumns, AComboColumnMakesItsRunTimeItemsOnceAndNotWhenDesigned) {
    TPaymentColumn::Made = 0;
    auto grid = EmptyGrid();
    auto* payment = AddColumn<TPaymentColumn>(*grid, "Payment");
    // The first use: the items must be made before the tag is looked up. The call to Items that
    // follows finds them there, so Made stays at 1.
    EXPECT_EQ(payment->GetTagText(2), "Card");
    EXPECT_EQ(payment->Items().Count(), 2);
    EXPECT_EQ(TPaymentColumn::Made, 1);
    auto designed = EmptyGrid();
    // Set before the column is added, so the column belongs to a designed grid from the start.
    designed->SetDesigning(true);
    auto* held = AddColumn<TPaymentColumn>(*designed, "Payment");
    // Asking for the items makes none in a designed grid, so choices made by code are not mixed
    // with designed ones.
    EXPECT_EQ(held->Items().Count(), 0);
    EXPECT_EQ(TPaymentColumn::Made, 1);
}

namespace {
// Low byte first, as icon files store numbers, whatever the machine's own order: 0x1234 is written
// as 34 12.
void Put16(std::string& Out, uint16_t V) {
    Out.append({char(V & 0xFF), char(V >> 8)});
}
// The low half goes first, so all four bytes run from low to high.
void Put32(std::string& Out, uint32_t V) {
    Put16(Out, uint16_t(V & 0xFFFF));
    Put16(Out, uint16_t(V >> 16));
}

// An .ico file of one opaque 16-pixel icon of that colour.
void WriteIcon16(const std::filesystem::path& File, QColor Colour) {
    // The image is built before the header is complete, because the header states its size.
    std::string header, image;
    Put16(header, 0), Put16(header, 1), Put16(header, 1);
    // The bitmap's height is given as 32, twice the icon's, since it counts the colour rows and
    // the mask rows together.
    Put32(image, 40), Put32(image, 16), Put32(image, 32), Put16(image, 1), Put16(image, 32);
    // Six fields of four bytes fill up the 40 bytes that the bitmap header announces; the fields
    // above take 16.
    for (int i = 0; i < 6; ++i)
        Put32(image, 0);
    // Blue, green, red and then the opacity, in the order of the file. Rows are stored bottom up,
    // which makes no difference with a single colour.
    for (int p = 0; p < 16 * 16; ++p)
        image.append({char(Colour.blue()), char(Colour.green()), char(Colour.red()), char(0xFF)});
    // One bit per pixel, each row padded to four bytes: 16 rows make 64 bytes. All zero, it hides
    // nothing.
    image.append(size_t(4 * 16), '\0'); // the AND mask
    header.append({char(16), char(16), 0, 0});
    // 22 is where the image starts: 6 bytes of file header and 16 for the one entry. Adding an
    // entry would move it.
    Put16(header, 1), Put16(header, 32), Put32(header, uint32_t(image.size())), Put32(header, 22);
    // Written in binary mode, or a byte that equals a line feed could be changed on some
    // platforms.
    std::ofstream(File, std::ios::binary) << header << image;
}
} // namespace

TEST(prmColumns, AnImagesColumnCentresTheNamedIconAndLeavesUnknownNamesEmpty) {
    kvtest::TempDir folder;
    WriteIcon16(folder.Path() / "save.ico", QColor(0, 160, 0));
    // The icon takes its name from the file: save.ico is found as "Save" below, so letter case
    // does not matter. The engine needs the folder's path with its closing slash here.
    prmEngines::AppRes()->LoadResource(folder.Path().string() + "/");
    auto grid = EmptyGrid();
    auto* icon = AddColumn<TprmAppImagesColumn>(*grid, "Icon");
    Put(*grid, *icon, 0, std::string("Save"));
    Put(*grid, *icon, 1, std::string("no such icon"));
    const QImage image = prmGridsViewTesting::Render(*grid);
    // The middle of the cell, which lies inside the icon only if the icon is centred in it.
    const auto centre = [&](Integer Row) {
        const TRect r = grid->GetCellRect(Row, 0);
        return QColor(image.pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    };
    EXPECT_EQ(centre(0), QColor(0, 160, 0));
    // An unknown name paints no icon and raises nothing.
    EXPECT_NE(centre(1), QColor(0, 160, 0));
    // The icon stays inside its cell: the next column's cell is untouched.
    const TRect r = grid->GetCellRect(0, 0);
    EXPECT_NE(QColor(image.pixel(r.Right + 1, (r.Top + r.Bottom) / 2)), QColor(0, 160, 0));
    EXPECT_EQ(prmGrids::FindColumnGridClass("TprmAppImagesColumn"), nullptr);
    // The icons stay loaded: finalising the engine here would free the
    // privileges and seeds that later tests of the process rely on.
}

TEST(prmColumns, QuantityTimeAndDateCellsShowTheirFormats) {
    auto grid = EmptyGrid();
    auto* qnt = AddColumn<TprmQntColumn>(*grid, "Qnt");
    auto* time = AddColumn<TprmTimeColumn>(*grid, "Time");
    auto* date = AddColumn<TprmDateColumn>(*grid, "Date");
    // The quantity format is shared by the whole process, so it is kept and put back once the
    // quantities are checked.
    const std::string quantityFormat = prmUtils::QuantityFormat;
    prmUtils::QuantityFormat = "#,##0.000";
    grid->SetActiveRow(0);
    qnt->SetAsString("1234.5");
    // The expected text comes from the same formatting function, so the check is that the cell
    // uses the quantity format, not how that format looks.
    EXPECT_EQ(qnt->ActiveDisplayText(), prmUtils::QuantityToStr(Currency::FromDouble(1234.5)));
    // The text for code stays plain, without separators or added zeros.
    EXPECT_EQ(qnt->AsString(), "1234.5");
    qnt->SetAsCurrency(Currency());
    EXPECT_EQ(qnt->ActiveDisplayText(), "");
    prmUtils::QuantityFormat = quantityFormat;

    time->SetAsDateTime(rtl::EncodeTime(14, 5, 0, 0));
    // SetFormat shapes the cell's text and, when nothing else is given, its display. SetFormatText
    // changes the display alone.
    time->SetFormat("hh:nn");
    EXPECT_EQ(time->AsString(), "14:05");
    time->SetFormatText("hh:nn:ss");
    EXPECT_EQ(time->ActiveDisplayText(), "14:05:00");
    // The value 0 counts as no time. Midnight has the same value, so a time cell cannot hold it
    // apart from an empty one.
    time->SetAsDateTime(TDateTime());
    EXPECT_EQ(time->ActiveDisplayText(), "");
    EXPECT_TRUE(time->ActiveCellIsEmpty());

    // Another setting of the process; it is put back after the one check that depends on it.
    const std::string separator = rtl::FormatSettings().DateSeparator;
    rtl::FormatSettings().DateSeparator = "/";
    date->SetAsDateTime(rtl::EncodeDate(987, 1, 2));
    // A year below 1000 is filled up to four digits.
    EXPECT_EQ(date->AsString(), "02/01/0987");
    rtl::FormatSettings().DateSeparator = separator;
    // Day 0 is the empty date and gives an empty text, not the first day of the calendar.
    date->SetAsDateTime(TDateTime());
    EXPECT_EQ(date->AsString(), "");
}
