/*
 * Drives a real view grid to check a column whose rows may each hold a different kind of value,
 * then a column of colours. The typed-column tests give a column a list of kinds indexed by row,
 * write text through the active row or open an editor at the cursor cell, and read the result back
 * from the cell. Writing and clearing go to the active row while opening an editor goes to the
 * cursor, so the tests place one or the other first. The colour tests replace the shared chooser
 * with a lambda, and the fixture removes it afterwards.
 */
#include "framework/grids/prmTypedColumns.h"
#include "framework/grids/tests/prmGridsViewTesting.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsComplete.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/prmCtrlsTime.h"
#include "framework/database/kvHelpers.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using prmGridsViewTesting::MakeViewGrid;
using prmGridsViewTesting::TViewGrid;

namespace {

// The payment kinds as a combo box's run-time items.
class TPaymentsBox : public TprmComboBox {
protected:
    // The last argument is the item's tag. Selecting index 1 must therefore yield data 9 with the
    // Arabic caption, which the combo test relies on.
    void DoCreateRuntimeItems() override {
        Items()->Add("\u0646\u0642\u062f\u064a", "Cash", 7);
        Items()->Add("\u0622\u062c\u0644", "Credit", 9);
    }
};

// A typed column whose rows have the kinds the test gives; rows past them
// are cdtNone. Custom rows edit through the combo box it makes.
class TKindsColumn : public TprmTypedColumn {
public:
    std::vector<TprmColDataType> Kinds;
    // Log of created editors as class name and row, newest last, so a test can compare back() with
    // the row it has just opened.
    std::vector<std::pair<std::string, Integer>> Created;

    // The sign is tested before the cast to size_t, so a negative row gives cdtNone instead of a
    // huge index. With seven kinds, row 6 is the last typed row and row 8 is cdtNone.
    TprmColDataType ColDataType(Integer Row) const override {
        return Row >= 0 && Row < Integer(Kinds.size()) ? Kinds[size_t(Row)] : cdtNone;
    }

protected:
    // Returns a factory, not a control: calling it makes a fresh combo box that the caller owns.
    // The row is ignored, so custom rows share one editor class.
    TprmTypedEditClass DoGetCustomEditClass(Integer) override {
        return [] { return std::unique_ptr<TWinControl>(std::make_unique<TPaymentsBox>()); };
    }
    void DoTypedEditCreated(TWinControl* Edit, Integer Row) override { Created.emplace_back(Edit->ClassName(), Row); }
};

struct TTypedGrid {
    // The members below are already built when this body runs, so Column can take its kinds here.
    // The kinds are set before the active row moves to the last of them; three kinds make row 2
    // active.
    explicit TTypedGrid(std::vector<TprmColDataType> Kinds) {
        Column->Kinds = std::move(Kinds);
        Grid->SetActiveRow(Integer(Column->Kinds.size()) - 1); // the rows exist
    }
    // Must stay declared before Column and Next, whose initialisers use it. With no widths given,
    // Column is column 0 and Next is column 1.
    std::unique_ptr<TViewGrid> Grid = MakeViewGrid({.Widths = {}});
    TKindsColumn* Column = TprmCustomColumn::AutoCreate<TKindsColumn>(Grid.get(), "Value", "Value", 120, "");
    // Gives the cursor somewhere to go: a toggle in column 0 must leave it in column 1.
    TprmStringColumn* Next = TprmCustomColumn::AutoCreate<TprmStringColumn>(Grid.get(), "Note", "Note", 120, "");

    // Gives nullptr if the cell is of another type; the tests use the result without checking, so
    // they depend on the column making TprmTypedCell cells.
    TprmTypedCell* Cell(Integer Row) const { return dynamic_cast<TprmTypedCell*>(Column->GetForceCells(Row)); }
    // Opens the editor of the row's cell; its framework edit, or nullptr.
    TprmCustomEdit* Open(Integer Row) {
        // OpenEdit works on the current cell, so the cursor moves first. A nullptr result means
        // either a refused opening or an edit control that is not a TprmCustomEdit.
        Grid->SetCurCell(Row, 0, false, false);
        if (!Grid->OpenEdit(eaReturn, 0)) return nullptr;
        return dynamic_cast<TprmCustomEdit*>(Column->EditControl());
    }
    // Leaves Row active, so a caller can go straight on to SetAsDataString or ActiveCellIsEmpty
    // for the same row.
    void Write(Integer Row, const std::string& Text) {
        Grid->SetActiveRow(Row);
        Column->SetAsString(Text);
    }
};

TEST(prmTypedColumns, ABooleanRowTogglesWithSpaceAndMovesOnButNotInAReadOnlyGrid) {
    TTypedGrid g({cdtText, cdtBoolean});
    g.Grid->SetCurCell(1, 0, false, false);
    std::string space = " ";
    g.Grid->KeyPress(space);
    EXPECT_EQ(g.Cell(1)->GetAsString(), "True");
    EXPECT_EQ(g.Grid->CurRow(), 1);
    EXPECT_EQ(g.Grid->CurCol(), 1);
    EXPECT_FALSE(g.Grid->Editing());
    // The mouse toggles back; a letter toggles nothing.
    g.Grid->SetCurCell(1, 0, false, false);
    EXPECT_TRUE(g.Grid->OpenEdit(eaMouse, 0));
    EXPECT_EQ(g.Cell(1)->GetAsString(), "False");
    // The cursor is put back before another attempt because the previous one may have moved it on
    // to the next column.
    g.Grid->SetCurCell(1, 0, false, false);
    EXPECT_FALSE(g.Grid->OpenEdit(eaChar, 'x'));
    g.Grid->SetCurCell(1, 0, false, false);
    EXPECT_FALSE(g.Grid->OpenEdit(eaReturn, 0));
    EXPECT_EQ(g.Cell(1)->GetAsString(), "False");

    // Exactly one flag is set per pass, first the grid's and then the column's, which shows that
    // either alone blocks the toggle. The cell starts as False, so a toggle that got through would
    // read True.
    for (const bool gridReadOnly : {true, false}) {
        SCOPED_TRACE(gridReadOnly ? "grid read-only" : "column read-only");
        g.Grid->SetReadOnly(gridReadOnly);
        g.Column->SetReadOnly(!gridReadOnly);
        g.Grid->SetCurCell(1, 0, false, false);
        g.Grid->SetActiveRow(1);
        EXPECT_FALSE(g.Column->Toggle());
        std::string key = " ";
        g.Grid->KeyPress(key);
        EXPECT_EQ(g.Cell(1)->GetAsString(), "False");
    }
}

// The same text goes into a boolean row and a text row, so the difference comes from the kind
// alone. For example, "maybe" reads as False and counts as 0 in row 0 but stays "maybe" in row 1.
TEST(prmTypedColumns, ABooleanCellAnswersTrueOrFalseAndOtherRowsTheirText) {
    TTypedGrid g({cdtBoolean, cdtText});
    struct Case {
        const char* Stored;
        const char* AsBoolean;
    } const cases[] = {{"True", "True"}, {"true", "True"}, {"1", "True"},     {"False", "False"},
                       {"0", "False"},   {"", "False"},    {"نعم؟", "False"}, {"maybe", "False"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        g.Write(0, c.Stored);
        g.Write(1, c.Stored);
        EXPECT_EQ(g.Cell(0)->GetAsString(), c.AsBoolean);
        EXPECT_EQ(g.Cell(0)->GetAsCurrency(), Currency(std::string(c.AsBoolean) == "True" ? 1 : 0));
        EXPECT_EQ(g.Cell(1)->GetAsString(), c.Stored);
    }
}

// Row in a case indexes the kinds listed first, from 0 for cdtNone to 8 for cdtCustom. A number is
// empty at "0", and a boolean is not empty even with no text. A custom row goes by its data
// string: "shown" with data "0" is empty, while no text with data "17" is not. Data that is not a
// number, or "922337203685", also counts as empty.
TEST(prmTypedColumns, EachKindHasItsOwnEmptinessRule) {
    TTypedGrid g({cdtNone, cdtText, cdtNumber, cdtBoolean, cdtDate, cdtTime, cdtPhone, cdtEmail, cdtCustom});
    struct Case {
        Integer Row;
        const char* Text;
        const char* Data;
        bool Empty;
    } const cases[] = {
        {0, "text", "5", true},
        {1, "", "", true},
        {1, "\u0633\u0637\u0631", "", false},
        {2, "0", "", true},
        {2, "", "", true},
        {2, "12.5", "", false},
        {3, "", "", false},
        {3, "False", "", false},
        {4, "", "", true},
        {4, "2024-03-05", "", false},
        {5, "", "", true},
        {5, "02:07 PM", "", false},
        {6, "", "", true},
        {6, "+966 55 123 4567", "", false},
        {7, "", "", true},
        {7, "a@b.sa", "", false},
        {8, "shown", "0", true},
        {8, "", "not a number", true},
        {8, "", "922337203685", true},
        {8, "", "17", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Row) + " \"" + c.Text + "\" data \"" + c.Data + "\"");
        // Write makes the row active, and the data string then lands on that row. Both are set in
        // each case, so nothing carries over from an earlier case on the same row.
        g.Write(c.Row, c.Text);
        g.Column->SetAsDataString(c.Data);
        EXPECT_EQ(g.Column->ActiveCellIsEmpty(), c.Empty);
    }
}

TEST(prmTypedColumns, DatesAndTimesCountAsTheirDayNumber) {
    TTypedGrid g({cdtDate, cdtNumber});
    g.Write(0, "05-03-2024"); // day first, as the date edits write it
    const TDateTime day = g.Cell(0)->GetAsDateTime();
    // Day first matters here: "05-03-2024" has to be 5 March, not 3 May.
    EXPECT_EQ(day.Value, rtl::EncodeDate(2024, 3, 5).Value);
    EXPECT_EQ(g.Cell(0)->GetAsCurrency(), Currency::FromDouble(day.Value));
    g.Write(1, "1250.75");
    EXPECT_EQ(g.Cell(1)->GetAsCurrency(), Currency::FromDouble(1250.75));
}

TEST(prmTypedColumns, EachKindOpensItsEditorWithTheColumnAsInplacer) {
    TTypedGrid g({cdtText, cdtNumber, cdtDate, cdtTime, cdtPhone, cdtEmail, cdtCustom});
    // Runs parallel to the kinds above, so both lists and the loop's bound of 7 must change
    // together. TPaymentsBox does not override ClassName and reports TprmComboBox.
    const char* classes[] = {"TprmEdit", "TprmNumberEdit", "TprmDateEdit", "TprmTimeEdit",
                             "TprmEdit", "TprmEdit",       "TprmComboBox"};
    for (Integer row = 0; row < 7; ++row) {
        SCOPED_TRACE(classes[row]);
        TprmCustomEdit* edit = g.Open(row);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->ClassName(), classes[row]);
        // The cast turns the column pointer into its interface pointer, the type Inplacer() is
        // compared as.
        EXPECT_EQ(edit->Inplacer(), static_cast<IInplacer*>(g.Column));
        EXPECT_EQ(edit->SkinStyle(), sknNone);
        EXPECT_EQ(edit->LabelStyle(), elsNone);
        EXPECT_EQ(edit->Parent(), g.Grid.get());
        ASSERT_FALSE(g.Column->Created.empty());
        EXPECT_EQ(g.Column->Created.back(), std::make_pair(std::string(classes[row]), row));
        // Closes without accepting, so the next row opens from a grid that is not editing.
        g.Grid->CloseEdit(false, gmNone);
    }
    // A row without a kind opens nothing.
    g.Grid->SetActiveRow(8);
    EXPECT_EQ(g.Open(8), nullptr);
    EXPECT_FALSE(g.Grid->Editing());
}

TEST(prmTypedColumns, AcceptingWritesTheValueByKind) {
    TTypedGrid g({cdtNumber, cdtDate, cdtText});
    TprmCustomEdit* number = g.Open(0);
    ASSERT_NE(number, nullptr);
    // The editor accepts an expression: 12*3 is 36, and adding 0.5 stores 36.5.
    number->SetText("12*3+0.5");
    g.Grid->CloseEdit(true, gmNone);
    EXPECT_EQ(g.Cell(0)->GetAsCurrency(), Currency::FromDouble(36.5));

    TprmCustomEdit* date = g.Open(1);
    ASSERT_NE(date, nullptr);
    date->SetText("5/3/2024");
    g.Grid->CloseEdit(true, gmNone);
    EXPECT_EQ(g.Cell(1)->GetAsString(), kvHelpers::udtDateToStr(rtl::EncodeDate(2024, 3, 5), '/', ' ', false));
    // The typed "5/3/2024" has its first slash at index 1; index 2 in the stored text shows that
    // the day was padded to two digits.
    EXPECT_EQ(g.Cell(1)->GetAsString().find('/'), 2u); // the typed separator is kept

    // An accepted empty date clears the cell.
    date = g.Open(1);
    ASSERT_NE(date, nullptr);
    date->SetText("");
    g.Grid->CloseEdit(true, gmNone);
    EXPECT_EQ(g.Cell(1)->GetAsString(), "");

    TprmCustomEdit* text = g.Open(2);
    ASSERT_NE(text, nullptr);
    text->SetText("\u0645\u0644\u0627\u062d\u0638\u0629");
    g.Grid->CloseEdit(true, gmNone);
    EXPECT_EQ(g.Cell(2)->GetAsString(), "\u0645\u0644\u0627\u062d\u0638\u0629");
}

// Index 1 is the item added with tag 9. The cell keeps that tag as data, readable as text or
// number, and the item's Arabic caption as its own text.
TEST(prmTypedColumns, AComboEditorStoresTheSelectedTagAsTheDataString) {
    TTypedGrid g({cdtCustom});
    auto* combo = dynamic_cast<TprmComboBox*>(g.Open(0));
    ASSERT_NE(combo, nullptr);
    combo->SetItemIndex(1);
    g.Grid->CloseEdit(true, gmNone);
    EXPECT_EQ(g.Cell(0)->DataString(), "9");
    EXPECT_EQ(g.Cell(0)->GetAsData(), 9);
    EXPECT_EQ(g.Cell(0)->GetAsString(), "\u0622\u062c\u0644");
}

// A typed column whose custom rows edit through a data edit.
class TDataEditColumn : public TKindsColumn {
protected:
    // Only the editor factory differs from the base, so kinds by row and the creation log work as
    // before.
    TprmTypedEditClass DoGetCustomEditClass(Integer) override {
        return [] { return std::unique_ptr<TWinControl>(std::make_unique<TprmDataEdit>()); };
    }
};

// The first id is 2^32 + 5 and would shrink to 5 if cut to 32 bits. In the second case the list
// {3,11} is stored rather than the single id 3. In the third, empty text clears the data although
// id 12 is set.
TEST(prmTypedColumns, ADataEditorStoresItsIdOrIdListAndAnEmptyTextClearsTheDataString) {
    struct Case {
        const char* Name;
        std::string Text;
        Int64 Id;
        std::vector<Integer> Ids;
        std::string Data;
    } const cases[] = {
        {"id", "\u0627\u0644\u0631\u064a\u0627\u0636", 4294967301LL, {}, "4294967301"},
        {"id list", "\u062c\u062f\u0629", 3, {3, 11}, "{3,11}"},
        {"empty text", "", 12, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh grid per case, built by hand because TTypedGrid creates a TKindsColumn.
        auto grid = MakeViewGrid({.Widths = {}});
        auto* column = TprmCustomColumn::AutoCreate<TDataEditColumn>(grid.get(), "Data", "Data", 120, "");
        column->Kinds = {cdtCustom};
        grid->SetActiveRow(0);
        // Old data that acceptance must replace; without it, the empty-text case would pass even
        // if nothing were written.
        column->SetAsDataString("stale");
        grid->SetCurCell(0, 0, false, false);
        ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
        auto* edit = dynamic_cast<TprmDataEdit*>(column->EditControl());
        ASSERT_NE(edit, nullptr);
        edit->SetInfo(c.Text, c.Id);
        for (Integer id : c.Ids)
            edit->IDList().Add(id);
        grid->CloseEdit(true, gmNone);
        // AsDataString reads the active row, so row 0 is selected again after the editor closes.
        grid->SetActiveRow(0);
        EXPECT_EQ(column->AsDataString(), c.Data);
    }
}

TEST(prmTypedColumns, ClearingEmptiesTheDataStringAndTheValue) {
    TTypedGrid g({cdtText});
    g.Grid->SetActiveRow(0);
    g.Column->SetDataStringInfo("{1,2}", "\u0641\u0631\u0639\u0627\u0646");
    EXPECT_EQ(g.Column->AsDataString(), "{1,2}");
    EXPECT_EQ(g.Column->AsString(), "\u0641\u0631\u0639\u0627\u0646");
    g.Column->ActiveCell()->Clear();
    EXPECT_EQ(g.Column->AsDataString(), "");
    EXPECT_EQ(g.Column->AsString(), "");
    // Without an active cell nothing is read or written.
    g.Column->SetActiveCell(nullptr);
    g.Column->SetAsDataString("9");
    EXPECT_EQ(g.Column->AsDataString(), "");
}

// Black pixels (the tick) inside a cell's rectangle.
int TickPixels(const QImage& Image, const TRect& R) {
    // Bottom and Right are exclusive. Only exactly black pixels match, so blended grey edges do
    // not count; each match adds 1.
    int count = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            count += QColor(Image.pixel(x, y)) == QColor(Qt::black);
    return count;
}

TEST(prmTypedColumns, ABooleanRowPaintsACheckBoxNotItsWord) {
    TTypedGrid g({cdtBoolean, cdtBoolean, cdtText});
    g.Write(0, "True");
    g.Write(1, "False");
    g.Write(2, "True");
    g.Grid->SetCurCell(0, 1, false, false); // the cursor away from the cells looked at
    const QImage image = prmGridsViewTesting::Render(*g.Grid).convertToFormat(QImage::Format_RGB32);
    const int checked = TickPixels(image, g.Grid->GetCellRect(0, 0));
    EXPECT_GT(checked, 4);
    EXPECT_EQ(g.Column->GetCellDisplayText(0), "True"); // the cell's text is not what shows
    // The unchecked box has no black pixel, so its frame does not explain the count for the
    // checked one. A word drawn in black would show up here too.
    EXPECT_EQ(TickPixels(image, g.Grid->GetCellRect(1, 0)), 0);
}

// ---------------------------------------------------------------- colour column

class prmColorColumns : public ::testing::Test {
protected:
    // The chooser outlives a test, and the lambda captures that test's locals by reference, so it
    // must not stay installed for the next one.
    void TearDown() override { prmColorChooser::SetChooser(nullptr); }
};

TEST_F(prmColorColumns, NoColourShowsNothingAndCountsAsEmpty) {
    auto grid = MakeViewGrid({.Widths = {}});
    auto* colour = TprmCustomColumn::AutoCreate<TprmColorColumn>(grid.get(), "Colour", "Colour", 100, "");
    grid->SetActiveRow(0);
    EXPECT_EQ(colour->AsData(), clNone);
    EXPECT_TRUE(colour->ActiveCellIsEmpty());
    EXPECT_EQ(colour->GetCellDisplayText(0), "");
    EXPECT_EQ(colour->AsString(), "");
    colour->SetAsData(clRed);
    EXPECT_FALSE(colour->ActiveCellIsEmpty());
    EXPECT_EQ(colour->GetCellDisplayText(0), "clRed");
    // A colour without a name is shown as a dollar sign and eight hex digits, unlike clRed just
    // before.
    colour->SetAsData(0x00A0B0C0);
    EXPECT_EQ(colour->GetCellDisplayText(0), "$00A0B0C0");
    colour->ActiveCell()->Clear();
    EXPECT_EQ(colour->AsData(), clNone);
    EXPECT_TRUE(colour->ActiveCellIsEmpty());
}

TEST_F(prmColorColumns, EditingAsksTheChooserFromTheCellsColour) {
    auto grid = MakeViewGrid({.Widths = {}});
    auto* colour = TprmCustomColumn::AutoCreate<TprmColorColumn>(grid.get(), "Colour", "Colour", 100, "");
    grid->SetActiveRow(0);
    colour->SetAsData(clBlue);
    // Resets the flag after the setup write, so that Modified() reports only what the editing
    // attempts do.
    grid->SetModified(false);
    std::vector<TColor> presets;
    TColor answer = clYellow;
    bool confirm = false;
    // Overwrites the colour even when it then returns false. The refused pass thus proves that
    // clYellow is dropped and the cell stays clBlue unless the chooser confirms.
    prmColorChooser::SetChooser([&](TColor& Color) {
        presets.push_back(Color);
        Color = answer;
        return confirm;
    });
    grid->SetCurCell(0, 0, false, false);
    EXPECT_FALSE(grid->OpenEdit(eaReturn, 0));
    EXPECT_EQ(colour->GetData(0), clBlue);
    EXPECT_FALSE(grid->Modified());
    confirm = true;
    grid->SetCurCell(0, 0, false, false); // a refused opening moved the cursor on
    EXPECT_TRUE(grid->OpenEdit(eaMouse, 0));
    // The second clBlue shows that the chooser again started from the cell's colour, not from the
    // answer refused before.
    EXPECT_EQ(presets, (std::vector<TColor>{clBlue, clBlue}));
    EXPECT_EQ(colour->GetData(0), clYellow);
    EXPECT_EQ(colour->GetCellDisplayText(0), "clYellow");
    EXPECT_TRUE(grid->Modified());
    // OpenEdit returned true, yet no editor stays open: the choice is already stored when the call
    // returns.
    EXPECT_FALSE(grid->Editing());
}

TEST_F(prmColorColumns, TheColourColumnIsOfferedToGridDesigners) {
    const TprmColumnClass* found = prmGrids::FindColumnGridClass("TprmColorColumn");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Make()->ClassName(), "TprmColorColumn");
    const auto& classes = prmGrids::prmColumnClasses();
    // Guards the index below; the list must hold the colour column besides the grid's own first
    // entry.
    ASSERT_GE(classes.size(), 2u);
    EXPECT_EQ(classes[0].Name, "TprmStdColumn"); // the grid's own stay first
}

} // namespace
