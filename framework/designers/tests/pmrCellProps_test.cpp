// The cell properties window and its frames: the pages a cell gets, reading
// that never writes, each change written at once with the designer asked to
// repaint, the Boolean texts written on hide, the code name in the status
// bar, the text formula's parts, and the window drawn in both directions.

#include "framework/designers/pmrCellProps.h"

#include "framework/designers/pmrBooleanCellProps.h"
#include "framework/designers/pmrCurrencyCellProps.h"
#include "framework/designers/pmrGeneralCellProps.h"
#include "framework/designers/pmrIntegerCellProps.h"
#include "framework/designers/pmrTextFormulaCellProps.h"
#include "framework/designers/tests/pmrPropsTesting.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Keeps one properties window per test and finds its frames by type. The window is built on first
// use and then stays, so a test that calls SetCell several times also checks that nothing of the
// previous cell is left behind.
class pmrCellPropsTest : public pmrPropsTesting::TPropsFixture {
protected:
    // The window goes first because it still points at the cell last given to SetCell, and the
    // base fixture may then tear down its own objects with no window looking at them.
    void TearDown() override {
        FForm.reset();
        TPropsFixture::TearDown();
    }
    TpmrCellPropsForm& Form() {
        if (!FForm) FForm = std::make_unique<TpmrCellPropsForm>();
        return *FForm;
    }
    // Searches the frames of the current cell, so call it after SetCell: which frames exist
    // depends on the cell's layout. A missing frame throws, which fails the test at once instead
    // of handing back a null to dereference.
    template <typename T> T& Frame() {
        for (TpmrCellForm* frame : Form().PropFrames())
            if (auto* found = dynamic_cast<T*>(frame)) return *found;
        throw std::runtime_error("no such frame");
    }
    // Keeps the order of PropFrames, so comparing the result with a list checks the order of the
    // pages as well as which ones are there.
    static std::vector<std::string> FrameNames(const TpmrCellPropsForm& Form) {
        std::vector<std::string> names;
        for (const TpmrCellForm* frame : Form.PropFrames())
            names.push_back(frame->ClassName());
        return names;
    }
    std::unique_ptr<TpmrCellPropsForm> FForm;
};

const std::string General = "TpmrGeneralCellPropsForm";
const std::string Barcode = "TpmrBarcodePropsForm";
const std::string Number = "TpmrIntegerCellPropsForm";
const std::string Money = "TpmrCurrencyCellPropsForm";

// All the cases run through the same window, so the order of the table matters a little:
// SysFormulaLayout with five pages is followed by Name with two, which passes only if the extra
// three are taken away again.
TEST_F(pmrCellPropsTest, EachCellGetsThePagesOfItsLayout) {
    struct TCase {
        const char* Layout;
        std::vector<std::string> Frames;
    };
    const TCase cases[] = {
        {"Amount", {General, Barcode, Number, Money}},
        {"Price", {General, Barcode, Number, Money}},
        {"SysFormulaLayout", {General, Barcode, Number, Money, "TpmrFormulaCellPropsForm"}},
        {"Name", {General, Barcode}},
        {"SysDetailNumberLayout", {General, Barcode, Number}},
        {"Paid", {General, Barcode, "TpmrBooleanCellPropsForm"}},
        {"Due", {General, Barcode, "TpmrDateCellPropsForm"}},
        {"Payload", {General, Barcode, "TpmrJsonCellPropsForm"}},
        {"Account", {General, Barcode, "TpmrCodeNameCellPropsForm"}},
        {"Logo", {General, Barcode, "TpmrImageCellPropsForm"}},
        {"SysTextLayout", {General, Barcode, "TpmrSysTextPropsForm"}},
        {"SysTextFormulaLayout", {General, Barcode, "TpmrTextFormulaCellPropsForm"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Layout);
        Form().SetCell(Cell(c.Layout));
        EXPECT_EQ(FrameNames(Form()), c.Frames);
        // The frames and the pages are separate lists, so their sizes are compared too; a frame
        // without a page, or a page left from the previous cell, shows up here.
        EXPECT_EQ(Integer(Form().OptionsPageControl.PageList().size()), Integer(c.Frames.size()));
    }
    // The table ended on another layout, so Amount is set again to bring back the four pages whose
    // captions are checked by position.
    Form().SetCell(Cell("Amount"));
    const std::vector<std::string> captions = {"عام", "باركود", "رقم", "عملة"};
    for (size_t i = 0; i < captions.size(); ++i)
        EXPECT_EQ(Form().OptionsPageControl.PageList()[i]->Caption(), captions[i]);
}

TEST_F(pmrCellPropsTest, OpeningNeverWritesTheCell) {
    for (const char* layout : {"Amount", "Paid", "Due", "Payload", "Account", "SysFormulaLayout", "Name"}) {
        SCOPED_TRACE(layout);
        TpmrDesignCell* cell = Cell(layout);
        pmrPropsTesting::FillUnusualValues(*cell);
        // Taken after the unusual values are filled in, so any difference found later can only
        // come from SetCell.
        const std::string before = pmrPropsTesting::Snapshot(*cell);
        Form().SetCell(cell);
        EXPECT_EQ(pmrPropsTesting::Snapshot(*cell), before);
        // The list is not cleared between layouts, so a repaint asked for by any cell so far would
        // fail here.
        EXPECT_TRUE(Designer().Updates.empty()) << "reading asks no repaint";
        // The controls show the values read.
        EXPECT_EQ(Form().TitleEdit.Text(), cell->GetTitle());
        EXPECT_EQ(Form().WidthEdit.Text(), "1234");
        EXPECT_EQ(Frame<TpmrGeneralCellPropsForm>().FontBoldChk.Checked(), true);
        // A font the machine does not have must still be shown by its name, not replaced by one
        // that can be picked.
        EXPECT_EQ(Frame<TpmrGeneralCellPropsForm>().FontBox.Text(), "Font Not Installed Anywhere");
    }
}

TEST_F(pmrCellPropsTest, EachChangeWritesTheCellAndAsksForARepaint) {
    TpmrDesignCell* cell = Cell("Amount");
    Form().SetCell(cell);
    // The three frame references are taken once and used by the lambdas below, which holds because
    // the cell is not set again in this test.
    auto& general = Frame<TpmrGeneralCellPropsForm>();
    auto& number = Frame<TpmrIntegerCellPropsForm>();
    auto& money = Frame<TpmrCurrencyCellPropsForm>();
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        std::function<bool()> Written;
        // The last entry expected in the designer's update list: null for the three edits on the
        // window itself, the cell for changes made inside a frame.
        TkvrDesignCell* Repainted;
    };
    const TCase cases[] = {
        {"title", [&] { Form().TitleEdit.SetText("صافي المبلغ"); }, [&] { return cell->GetTitle() == "صافي المبلغ"; },
         nullptr},
        {"width", [&] { Form().WidthEdit.SetText("2500"); }, [&] { return cell->Width() == 2500; }, nullptr},
        {"alias", [&] { Form().CodeNameEdit.SetText("NetAmount"); }, [&] { return cell->Alias() == "NetAmount"; },
         nullptr},
        {"bold", [&] { general.FontBoldChk.SetChecked(true); }, [&] { return cell->GetFontStyles().Contains(fsBold); },
         cell},
        {"height", [&] { general.CellHeightEdit.SetText("40"); }, [&] { return cell->GetHeight() == 40; }, cell},
        {"totals", [&] { number.AppendTotalsChk.SetChecked(true); }, [&] { return cell->AppendTotals(); }, cell},
        {"inverse", [&] { number.IsInverseChk.SetChecked(true); }, [&] { return cell->GetIsInverse(); }, cell},
        {"currency name", [&] { money.AddCurrNameChk.SetChecked(true); }, [&] { return cell->GetAddCurrName(); }, cell},
        {"rounding", [&] { money.RoundTextEdit.SetText("0.05"); }, [&] { return cell->GetRoundText() == "0.05"; },
         cell},
    };
    // The changes pile up on one cell, so each Written looks only at the property its own Change
    // touches.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Emptied before each change, so that an entry left by the previous case cannot pass for
        // this one.
        Designer().Updates.clear();
        c.Change();
        EXPECT_TRUE(c.Written());
        // An assert, not an expectation, because back() on an empty list is undefined. Only the
        // last entry is compared, so a change may ask for more than one repaint.
        ASSERT_FALSE(Designer().Updates.empty());
        EXPECT_EQ(Designer().Updates.back(), c.Repainted);
    }
}

TEST_F(pmrCellPropsTest, TheEdgeBoxesLeaveTheOtherStylesAlone) {
    TpmrDesignCell* cell = Cell("Amount");
    // Starts with two styles that are not edges and one that is. Ticking the top edge must give
    // four styles, and clearing the left edge must then leave three, with csGraph and csFormat
    // present throughout.
    cell->SetStyles(TCellStyles{csGraph, csFormat, csLeftEdge});
    Form().SetCell(cell);
    auto& general = Frame<TpmrGeneralCellPropsForm>();
    EXPECT_TRUE(general.LeftEdgeChk.Checked());
    general.TopEdgeChk.SetChecked(true);
    EXPECT_EQ(cell->GetStyles(), (TCellStyles{csGraph, csFormat, csLeftEdge, csTopEdge}));
    general.LeftEdgeChk.SetChecked(false);
    EXPECT_EQ(cell->GetStyles(), (TCellStyles{csGraph, csFormat, csTopEdge}));
}

TEST_F(pmrCellPropsTest, BooleanTextsReachTheCellOnlyWhenTheWindowHides) {
    TpmrDesignCell* cell = Cell("Paid");
    cell->SetTrueText("True");
    cell->SetFalseText("False");
    // Two ways of hiding are tried, first Hide and then the Escape key. The second pass starts
    // from the texts written by the first, which is why the value expected before hiding changes
    // from "True" to "نعم".
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        Form().SetCell(cell);
        Form().Show();
        // Fetched again in each pass, since SetCell has just been called and an older reference
        // might no longer be valid.
        auto& frame = Frame<TpmrBooleanCellPropsForm>();
        frame.TrueTextEdit.SetText(escape ? "مدفوع" : "نعم");
        frame.FalseTextEdit.SetText(escape ? "غير مدفوع" : "لا");
        EXPECT_EQ(cell->GetTrueText(), escape ? "نعم" : "True") << "typing writes nothing yet";
        if (escape) {
            Word key = tkKeys::VkEscape;
            EXPECT_TRUE(Form().PreviewKeyDown(key, {}));
        } else {
            Form().Hide();
        }
        EXPECT_FALSE(Form().Visible());
        EXPECT_EQ(cell->GetTrueText(), escape ? "مدفوع" : "نعم");
        EXPECT_EQ(cell->GetFalseText(), escape ? "غير مدفوع" : "لا");
    }
}

TEST_F(pmrCellPropsTest, TheStatusBarShowsTheCodeNameOrTheLayoutName) {
    TpmrDesignCell* cell = Cell("Amount");
    cell->SetAlias("NetAmount");
    Form().SetCell(cell);
    EXPECT_EQ(Form().StatusBar.Text(0), "NetAmount");
    Form().CodeNameEdit.SetText("");
    EXPECT_EQ(cell->Alias(), "");
    // The empty alias is in the cell already, but the bar is looked at only after an explicit
    // ReadData, so the test makes no claim that it follows the typing.
    Form().ReadData();
    EXPECT_EQ(Form().StatusBar.Text(0), "Amount");
    EXPECT_EQ(Form()._SectionLbl.Caption(), "المبلغ [Groups->Lines]");
}

TEST_F(pmrCellPropsTest, SwitchingCellsKeepsThePagePositionAndNoneDropsTheFrames) {
    Form().SetCell(Cell("Amount"));
    // Counted from zero, this is the last of Amount's four pages. Price has four as well, so 3 is
    // kept; Name has only two, so 3 is out of range and falls back to 0.
    Form().OptionsPageControl.SetPageIndex(3);
    Form().SetCell(Cell("Price"));
    EXPECT_EQ(Form().OptionsPageControl.PageIndex(), 3);
    Form().SetCell(Cell("Name"));
    EXPECT_EQ(Form().OptionsPageControl.PageIndex(), 0) << "a cell with fewer pages shows the first";
    Form().SetCell(nullptr);
    EXPECT_TRUE(Form().PropFrames().empty());
    EXPECT_EQ(Form().OptionsPageControl.Items().Count(), 0);
    // Nothing is checked afterwards; it is enough that hiding works with no cell and no frames.
    Form().Hide();
}

TEST_F(pmrCellPropsTest, TextFormulaPartsAreAddedMovedAndDeleted) {
    TpmrDesignCell* cell = Cell("SysTextFormulaLayout");
    Form().SetCell(cell);
    auto& frame = Frame<TpmrTextFormulaCellPropsForm>();
    // Every layout but the text-formula ones.
    std::vector<std::string> listed;
    for (Integer i = 0; i < frame.LayoutsListBox.Count(); ++i)
        listed.push_back(frame.LayoutsListBox.Items()->Items(i)->Name());
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "SysTextFormulaLayout"), 0);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Amount"), listed.end());
    frame.FilterEdit.SetText("مبلغ");
    ASSERT_EQ(frame.LayoutsListBox.Count(), 1) << "the filter looks at the titles";
    // No item was selected by hand, so the filter itself must select the entry that is left;
    // AddSelectedLayout below depends on that.
    EXPECT_EQ(frame.LayoutsListBox.SelectedName(), "Amount");
    frame.AddSelectedLayout();
    // With the filter cleared, index 0 means the first entry of the whole list. Which layout that
    // is does not matter, as the later checks follow only Amount.
    frame.FilterEdit.SetText("");
    frame.LayoutsListBox.SetItemIndex(0);
    frame.AddSelectedLayout();
    TpmrTextFormula* formula = cell->CellTextFormula();
    ASSERT_EQ(formula->Count(), 2);
    EXPECT_EQ(frame.List.Count(), 2);
    EXPECT_EQ(formula->First()->Layout()->Name(), "Amount");

    frame.List.SetItemIndex(0);
    frame.MoveSelected(true);
    EXPECT_EQ(formula->First()->Layout()->Name(), "Amount") << "the first part does not move up";
    // Selected again before each move, so the result does not hang on what the refused move did to
    // the selection.
    frame.List.SetItemIndex(0);
    frame.MoveSelected(false);
    // The order goes from Amount first to Amount second, and the selection must travel with the
    // part, from index 0 to 1, so that a repeated move acts on the same one.
    EXPECT_EQ(formula->First()->Next()->Layout()->Name(), "Amount");
    EXPECT_EQ(frame.List.ItemIndex(), 1);

    frame.UseTLVCodingChk.SetChecked(true);
    EXPECT_TRUE(formula->UseTLV());
    frame.FormatTextEdit.SetText("{1} - {2}");
    // The formula is read after this call, so the typed format has to be in it by then and not be
    // overwritten by the refresh.
    frame.Refresh();
    EXPECT_EQ(formula->FormatText(), "{1} - {2}");

    // Each value is the count expected after one deletion: the part at index 1 goes first, leaving
    // 1, then the one at index 0, leaving 0.
    for (Integer left : {1, 0}) {
        frame.List.SetItemIndex(frame.List.Count() - 1);
        frame.DeleteSelected();
        EXPECT_EQ(formula->Count(), left);
        EXPECT_EQ(frame.List.Count(), left);
    }
    frame.DeleteSelected();
    frame.MoveSelected(true);
    EXPECT_EQ(formula->Count(), 0) << "nothing happens without a part";
}

TEST_F(pmrCellPropsTest, TheWindowRendersRightToLeftAndLeftToRight) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pmrCellProps";
    std::filesystem::create_directories(folder);
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        // Each direction gets a new window, because ToLeftToRight changes the window it is given
        // and the right-to-left pass relies on the direction a window starts with.
        FForm.reset();
        TpmrDesignCell* cell = Cell("Amount");
        cell->SetTitle("صافي المبلغ المستحق");
        cell->SetAlias("NetAmount");
        cell->SetStyles(TCellStyles{csLeftEdge, csBottomEdge});
        cell->SetFontStyles(TFontStyles{fsBold});
        cell->SetFontSize(12);
        Form().SetCell(cell);
        // Done after SetCell, when the cell's frames exist, and before the window is shown.
        if (!rtl) pmrPropsTesting::ToLeftToRight(Form());
        Form().Show();
        // Lets waiting messages be handled before the picture is taken.
        Application()->ProcessMessages();
        const QImage shot = Form().Grab();
        ASSERT_FALSE(shot.isNull());
        // The band at the top is grey with white text.
        EXPECT_EQ(QColor(shot.pixel(3, 3)), QColor(128, 128, 128));
        // The pictures stay in the temporary folder to be looked at; the test checks that saving
        // works but compares them with nothing.
        EXPECT_TRUE(
            shot.save(QString::fromStdString((folder / (rtl ? "cell-props-rtl.png" : "cell-props-ltr.png")).string())));
        Form().Hide();
    }
}

} // namespace
