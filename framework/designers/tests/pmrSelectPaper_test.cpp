// The paper selection dialog: the engine's papers in the dialog's units, the
// row of a size number, and what the dialog hands back.

#include "framework/designers/pmrSelectPaper.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// These tests run the paper form in two ways: directly, by setting units and a size number and
// reading the grid, and through SelectPaper, where a hook stands in for the modal window. Units
// are set before the size in each direct test. The hook is shared by the whole process, so it is
// cleared after each test; the one set here refers to that test's local variables.
class pmrSelectPaperTest : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    void TearDown() override { pmrSelectPaper::ShowDialogHook() = nullptr; }
};

// The caption, width and height of the form's current row.
struct TRow {
    std::string Caption;
    Integer Width;
    Integer Height;
};
// The column getters take no row number, so the current row is activated before they are read.
TRow CurrentRow(TSelectPaperForm& Form) {
    Form.PapersGrid().ActivateCurrentRow();
    return {Form.NameCol().AsString(), Form.WidthCol().AsInteger(), Form.HeightCol().AsInteger()};
}

} // namespace

TEST_F(pmrSelectPaperTest, RowsShowEveryPaperInTheDialogsUnits) {
    struct TCase {
        TScaleUnits Units;
        Integer Size;
        TRow Row;
    };
    // The same sheet is checked in both units: A4 is 210 mm wide, which is 2100 tenths of a
    // millimetre, and 210 / 25.4 = 8.268 inches, or 8268 thousandths.
    const TCase cases[] = {{suLoMetric, 9, {"A4", 2100, 2970}},
                           {suHiEnglish, 9, {"A4", 8268, 11693}},
                           {suLoMetric, 1, {"LETTER", 2159, 2794}},
                           {suHiEnglish, 1, {"LETTER", 8500, 11000}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Row.Caption + (c.Units == suHiEnglish ? " in" : " mm"));
        TSelectPaperForm form;
        form.SetUnits(c.Units);
        EXPECT_EQ(form.PapersGrid().RowCount(), pmrPrinters::pmrPapers().Count());
        form.SetPaperSize(c.Size);
        const TRow row = CurrentRow(form);
        EXPECT_EQ(row.Caption, c.Row.Caption);
        EXPECT_EQ(row.Width, c.Row.Width);
        EXPECT_EQ(row.Height, c.Row.Height);
        ASSERT_NE(form.Selected(), nullptr);
        EXPECT_EQ(form.Selected()->Size(), c.Size);
    }
}

TEST_F(pmrSelectPaperTest, AnUnknownSizeKeepsTheCurrentRow) {
    TSelectPaperForm form;
    form.SetUnits(suLoMetric);
    form.SetPaperSize(123456);
    EXPECT_EQ(form.PapersGrid().CurRow(), 0) << "the first row stays current";
    EXPECT_EQ(form.Selected(), pmrPrinters::pmrPapers().GetItem(0));
    // Size 5 moves to another row first, so the unknown -1 is shown to stay there and not to go
    // back to row 0.
    form.SetPaperSize(5);
    form.SetPaperSize(-1);
    EXPECT_EQ(form.Selected()->Caption(), "LEGAL");
}

TEST_F(pmrSelectPaperTest, TheDialogAnswersThePaperTakenOrNone) {
    struct TCase {
        const char* Name;
        Integer Result;
        bool Paper;
    };
    const TCase cases[] = {{"accepted", mrOk, true}, {"closed", mrCancel, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScaleUnits shownUnits = suLoMetric;
        // The hook runs in place of the window and its result decides the answer; it also notes
        // the units the form had by then.
        pmrSelectPaper::ShowDialogHook() = [&](TSelectPaperForm* Form) {
            shownUnits = Form->Units();
            return c.Result;
        };
        const TPaper* paper = pmrSelectPaper::SelectPaper(3, suHiEnglish);
        EXPECT_EQ(shownUnits, suHiEnglish);
        if (!c.Paper) {
            EXPECT_EQ(paper, nullptr);
            continue;
        }
        ASSERT_NE(paper, nullptr);
        EXPECT_EQ(paper->Caption(), "TABLOID");
        EXPECT_EQ(paper->Units(), suHiEnglish) << "the paper in its own units";
    }
}

TEST_F(pmrSelectPaperTest, EnterAcceptsAndADoubleClickToo) {
    TSelectPaperForm form;
    form.SetUnits(suLoMetric);
    Word enter = 0x0D;
    EXPECT_TRUE(form.PreviewKeyDown(enter, {}));
    EXPECT_EQ(form.ModalResult(), mrOk);
    // Reset, so that the mrOk read after the double click cannot be the one left by Enter.
    form.SetModalResult(mrNone);
    form.PapersGrid().DblClick();
    EXPECT_EQ(form.ModalResult(), mrOk);
}
