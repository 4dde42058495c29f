/*
 * Checks the grids that drop down under the framework's combo box and list edit, and how what is
 * chosen there comes back to the edit. A typical test fills the edit's items, shows it, opens it
 * with DropDown and takes the grid from PopupGrid. It then drives the pair by keys or mouse and
 * reads the edit's index, id or text once the grid has closed. PopupGrid returns null after
 * closing, and the closed grid waits for its posted release, so a grid pointer taken earlier must
 * not be used past that point. The focus test needs a real X server and is run through a second
 * test that starts it under Xvfb.
 */
#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/tests/prmCtrlsPictures.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/controls/tests/prmCtrlsWindowSystem.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesSession.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QImage>

#include <string>
#include <vector>

namespace {

using namespace prmCtrlsTest;

class PrmCtrlsDropGrids : public ::testing::Test {
protected:
    // Qt requires its application object to exist before the first widget is built, so this has to
    // come ahead of each test body.
    void SetUp() override { tkForms::EnsureApplication(); }
    // Closed drop-downs are freed by their posted release message.
    void TearDown() override { QCoreApplication::sendPostedEvents(); }

    // Tags count up from 100, so the item at index i carries 100 + i. The combo test relies on
    // this when it reads 101 from row 1.
    static void Fill(TprmListItems& Items, const std::vector<std::string>& Texts) {
        Int64 tag = 100;
        for (const auto& text : Texts)
            Items.Add(text, {}, tag++);
    }

    // The texts of the drop-down's rows, in order.
    static std::vector<std::string> RowTexts(TprmEditDroopyGrid& Grid, TprmCustomColumn& Column) {
        // Reads through the column and not from the edit's items, so a filtered grid gives just
        // the rows it shows.
        std::vector<std::string> texts;
        for (Integer row = 0; row < Grid.RowCount(); ++row)
            texts.push_back(Column.GetText(row));
        return texts;
    }
};

// The grid's constructor checks its owner and throws for a control that is no framework edit, with
// null treated the same way.
TEST_F(PrmCtrlsDropGrids, ADropDownGridServesOnlyAFrameworkEdit) {
    TprmListBox list;
    try {
        auto grid = rtl::New<TprmComboGrid>(&list);
        // Reached when the constructor did not throw. FAIL leaves the test at once, so the checks
        // below do not run on a wrong premise.
        FAIL() << "made for a list box";
    } catch (const EprmException& e) {
        EXPECT_STREQ(e.what(), "not prmCustomEdit");
    }
    EXPECT_THROW(rtl::New<TprmListEditDroopy>(nullptr), EprmException);
    TprmComboBox combo;
    auto grid = rtl::New<TprmComboGrid>(&combo);
    EXPECT_EQ(grid->EditControl(), &combo);
    EXPECT_FALSE(grid->ShowHeader());
    EXPECT_FALSE(grid->ShowIndicator());
    EXPECT_TRUE(grid->IsReadOnly());
    EXPECT_FALSE(grid->TabStop());
    ASSERT_NE(grid->TextCol(), nullptr);
    EXPECT_EQ(grid->TextCol()->Name(), "Caption");
}

TEST_F(PrmCtrlsDropGrids, ColumnNamesLoseTheirColPrefixAndTakeTheSeedName) {
    // The form looks its seed up by the SeedName parameter, so a seed of that name has to be in
    // the list before UpdateParams runs.
    TSeedItem* seed = TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), "Sales");
    seed->SetOptions({doInternal});
    auto session = rtl::New<TprmSession>();
    TprmForm form;
    auto params = prmClasses::MakeParams();
    params->GetParam("SeedName")->SetAsString("Sales");
    params->GetParam("Session")->SetAsObject(session.get());
    form.UpdateParams(params);
    ASSERT_NE(form.SeedItem(), nullptr);
    auto grid = rtl::New<TprmGrid>();
    grid->SetName("grdLines");
    struct TCase {
        const char* Column;
        const char* Virtual;
        const char* Security;
    };
    // The prefix is matched by case: "colAmount" gives "Amount", while "ColAmount" and "Colour"
    // stay whole. A column named just "col" is left with an empty name, and its security name ends
    // in the dot.
    const TCase cases[] = {
        {"colAmount", "Amount", "Sales.Amount"},
        {"Colour", "Colour", "Sales.Colour"},
        {"ColAmount", "ColAmount", "Sales.ColAmount"},
        {"col", "", "Sales."},
        {"colمبلغ", "مبلغ", "Sales.مبلغ"},
    };
    for (const auto& c : cases)
        TprmCustomColumn::AutoCreate<TprmColumn>(grid.get(), c.Column, c.Column, 60, "");
    EXPECT_EQ(grid->SecurityName(0), "Amount"); // no form yet
    // The seed is reached through the parent form. The same column 0 that answered "Amount" a line
    // earlier now answers "Sales.Amount".
    grid->SetParent(&form);
    for (Integer i = 0; i < Integer(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].Column);
        EXPECT_EQ(grid->VirtualName(i), cases[i].Virtual);
        EXPECT_EQ(grid->SecurityName(i), cases[i].Security);
    }
    // An index outside the five columns, above or below, gives an empty name and no exception.
    EXPECT_EQ(grid->VirtualName(99), "");
    EXPECT_EQ(grid->SecurityName(-1), "");
    // Without an index the name is that of the grid itself, and its "grd" prefix is kept.
    EXPECT_EQ(grid->SecurityName(), "Sales.grdLines");
    // Breaks the link between grid and form before either is destroyed at the end of the test.
    grid->SetParent(nullptr);
}

TEST_F(PrmCtrlsDropGrids, TheListEditsDropDownFiltersByTheTypedWords) {
    TprmListEdit edit;
    edit.SetVisible(true);
    Fill(*edit.Items(), {"Red Apple", "Green Apple", "Banana"});
    // The filter ignores case: "apple" keeps "Red Apple" and "Green Apple" and drops "Banana".
    edit.SetText("apple");
    edit.DropDown();
    TprmListEditDroopy* grid = edit.PopupGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(RowTexts(*grid, *grid->TextCol()), (std::vector<std::string>{"Red Apple", "Green Apple"}));
    EXPECT_EQ(grid->CurRow(), -1); // no id: no current row
    EXPECT_TRUE(grid->IsDropDown());
    EXPECT_FALSE(grid->Focused());
    edit.SetText("");
    // Makes the open grid filter again by the edit's present text. An empty text lets all three
    // items through.
    grid->DropperChanged();
    EXPECT_EQ(grid->RowCount(), 3);
    // A row chosen with Enter sets the id of its item.
    Word down = tkKeys::VkDown;
    edit.KeyDown(down, {});
    // KeyDown takes the key by reference and sets it to zero once it is used up, which is why the
    // variable is loaded again before the second press.
    EXPECT_EQ(down, 0);
    EXPECT_EQ(grid->CurRow(), 0);
    down = tkKeys::VkDown;
    edit.KeyDown(down, {});
    EXPECT_EQ(grid->CurRow(), 1);
    PressEnter(edit);
    EXPECT_EQ(edit.PopupGrid(), nullptr);
    // Row 1 is "Green Apple", the second item. Ids count from one, so the item at index 1 has the
    // id 2.
    EXPECT_EQ(edit.Data(), 2);
    EXPECT_EQ(edit.Text(), "Green Apple");
}

TEST_F(PrmCtrlsDropGrids, TheListEditOpensOnItsItemAsTheCurrentRow) {
    TprmListEdit edit;
    edit.SetVisible(true);
    Fill(*edit.Items(), {"Red Apple", "Green Apple", "Banana"});
    edit.SetData(2);
    edit.DropDown();
    TprmListEditDroopy* grid = edit.PopupGrid();
    ASSERT_NE(grid, nullptr);
    // Opening filters by the text the id has put in the edit, so one row of three is left. CurRow
    // counts in that filtered list and is 0.
    EXPECT_EQ(RowTexts(*grid, *grid->TextCol()), std::vector<std::string>{"Green Apple"});
    EXPECT_EQ(grid->CurRow(), 0);
    // For a list edit the column's data is the item's index in the unfiltered list, here 1, and
    // not the tag 101 that Fill gave it.
    EXPECT_EQ(grid->TextCol()->GetData(0), 1);
    // Escape leaves the id and the text.
    PressKey(edit, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_EQ(edit.PopupGrid(), nullptr);
    EXPECT_EQ(edit.Data(), 2);
    EXPECT_EQ(edit.Text(), "Green Apple");
}

TEST_F(PrmCtrlsDropGrids, OfTwoEqualTextsTheLaterIsCurrentWithoutAnIndex) {
    TprmComboBox combo;
    combo.SetVisible(true);
    Fill(*combo.Items(), {"تفاح", "Banana", "تفاح"});
    combo.SetText("تفاح");
    // SetText does not look for a matching item, so the combo has a text but no index, and the
    // grid must find its current row by text.
    ASSERT_EQ(combo.ItemIndex(), -1);
    combo.DropDown();
    TprmComboGrid* grid = combo.PopupGrid();
    ASSERT_NE(grid, nullptr);
    // The combo's grid does not filter: "Banana" is listed too, although the combo's text is
    // another word.
    EXPECT_EQ(grid->RowCount(), 3);
    // Rows 0 and 2 both match the text, and the later one wins.
    EXPECT_EQ(grid->CurRow(), 2);
    EXPECT_EQ(grid->TextCol()->GetData(1), 101);
    EXPECT_EQ(grid->RowHeight(), combo.Height());
    EXPECT_GE(grid->Width(), 300);
    // Closing without accepting leaves the missing index as it was, even though row 2 was current.
    combo.CloseUp(false);
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Text(), "تفاح");
}

TEST_F(PrmCtrlsDropGrids, ChoosingTheCurrentRowAgainRewritesAndClicks) {
    TprmComboBox combo;
    combo.SetVisible(true);
    Fill(*combo.Items(), {"Apple", "Banana", "Cherry"});
    combo.SetItemIndex(1);
    int clicks = 0;
    // Hooked up after SetItemIndex, so what is counted can come only from the drop-down.
    combo.OnClick = [&] { ++clicks; };
    combo.DropDown();
    ASSERT_NE(combo.PopupGrid(), nullptr);
    EXPECT_EQ(combo.PopupGrid()->CurRow(), 1);
    // Row 1 is already the combo's item. Enter still counts as a choice and raises one click, so
    // handlers must cope with an unchanged index.
    PressEnter(combo);
    EXPECT_EQ(combo.PopupGrid(), nullptr);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PrmCtrlsDropGrids, HomeMovesTheEditsCaretAndDownTheGridsRow) {
    TprmComboBox combo;
    combo.SetVisible(true);
    combo.SetAllowEdit(true);
    Fill(*combo.Items(), {"Apple", "Banana", "Cherry"});
    combo.SetItemIndex(0);
    combo.DropDown();
    TprmComboGrid* grid = combo.PopupGrid();
    ASSERT_NE(grid, nullptr);
    // Puts the caret away from the start so that Home has a visible effect in the edit.
    combo.SetSelStart(3);
    PressKey(combo, Qt::Key_Home);
    EXPECT_EQ(combo.SelStart(), 0);
    EXPECT_EQ(grid->CurRow(), 0);
    // Down is handed to the grid, moving its row from 0 to 1. The combo's text waits until the
    // drop-down is closed with accept.
    PressKey(combo, Qt::Key_Down);
    EXPECT_EQ(grid->CurRow(), 1);
    EXPECT_EQ(combo.Text(), "Apple"); // nothing applied yet
    combo.CloseUp(true);
    EXPECT_EQ(combo.Text(), "Banana");
}

TEST_F(PrmCtrlsDropGrids, AReleaseOnTheSizeGripNeitherAppliesNorCancels) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        TprmComboBox combo;
        combo.SetVisible(true);
        if (rtl) combo.SetBiDiMode(bdRightToLeft);
        Fill(*combo.Items(), {"Apple", "Banana", "Cherry"});
        combo.SetItemIndex(0);
        combo.DropDown();
        TprmComboGrid* grid = combo.PopupGrid();
        ASSERT_NE(grid, nullptr);
        // The grip is off at first and then has an empty rectangle.
        EXPECT_EQ(grid->SizeGripRect(), TRect{});
        grid->SetSizeGrip(true);
        const TRect grip = grid->SizeGripRect();
        const TRect client = grid->ClientRect();
        EXPECT_EQ(grip.Width(), 5);
        EXPECT_EQ(grip.Bottom, client.Bottom);
        // The grip lies in the bottom corner at the end of the reading direction: right for
        // left-to-right, left for right-to-left.
        EXPECT_EQ(rtl ? grip.Left : grip.Right, rtl ? client.Left : client.Right);
        EXPECT_EQ(grid->NCHitTest(grip.Left + 1, grip.Top + 1), rtl ? HTBOTTOMLEFT : HTBOTTOMRIGHT);
        grid->MouseUp(mbLeft, {}, grip.Left + 1, grip.Top + 1);
        // The release must leave the same grid open. The test stops here otherwise, because the
        // lines below go on using the pointer.
        ASSERT_EQ(combo.PopupGrid(), grid);
        EXPECT_EQ(combo.ItemIndex(), 0);
        // A release on a row applies it.
        const TRect row = grid->GetRowRect(2);
        // A release applies the current row. No press is sent here, so the test sets the row
        // itself before letting go over it.
        grid->SetCurRow(2);
        grid->MouseUp(mbLeft, {}, (row.Left + row.Right) / 2, (row.Top + row.Bottom) / 2);
        EXPECT_EQ(combo.PopupGrid(), nullptr);
        EXPECT_EQ(combo.ItemIndex(), 2);
    }
}

// The dark pixels of a row band: their mean column, or -1 without any.
double MeanDarkColumn(const QImage& Image, int Top, int Bottom) {
    // A pixel counts as dark when its gray value is below 100 of 255. Dark pixels in columns 10,
    // 20 and 60 would give a mean of 30.
    double sum = 0;
    int count = 0;
    // The band is clipped to the image, because a row rectangle may reach past its edge and QImage
    // has no pixels there.
    for (int y = std::max(Top, 0); y < std::min(Bottom, Image.height()); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (qGray(Image.pixel(x, y)) < 100) {
                sum += x;
                ++count;
            }
    // Real columns start at 0, so -1 cannot be mistaken for a mean.
    return count ? sum / count : -1;
}

TEST_F(PrmCtrlsDropGrids, TheDropDownsTextsFollowTheReadingDirection) {
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        SCOPED_TRACE(mode);
        TprmComboBox combo;
        combo.SetBiDiMode(mode);
        combo.SetBounds(0, 0, 320, 23);
        combo.SetLabelText(mode == bdRightToLeft ? "المستودع" : "Warehouse");
        combo.SetVisible(true);
        Fill(*combo.Items(), {"المستودع الرئيسي", "فرع جدة", "فرع الرياض الشمالي"});
        combo.SetItemIndex(1);
        TprmListEdit edit;
        edit.SetBiDiMode(mode);
        edit.SetBounds(0, 0, 320, 23);
        edit.SetVisible(true);
        Fill(*edit.Items(), {"تفاح أحمر", "تفاح أخضر", "موز"});
        // The typed word occurs in the first two items and not in the third, which gives the two
        // rows expected below.
        edit.SetText("تفاح");
        combo.DropDown();
        edit.DropDown();
        ASSERT_NE(combo.PopupGrid(), nullptr);
        ASSERT_NE(edit.PopupGrid(), nullptr);
        EXPECT_EQ(edit.PopupGrid()->RowCount(), 2);
        // Taken while the drop-down is open, since the grid is gone after CloseUp. The picture is
        // measured further down.
        const QImage grid = combo.PopupGrid()->Grab().convertToFormat(QImage::Format_RGB32);
        prmCtrlsPictures::Save(mode == bdRightToLeft ? "combo-rtl" : "combo-ltr",
                               prmCtrlsPictures::Stack({combo.Grab(), grid, edit.Grab(), edit.PopupGrid()->Grab()}));
        kvtest::ExpectLaidOut(*combo.Widget(), mode == bdRightToLeft);
        EXPECT_EQ(kvtest::ShownEditText(*combo.Widget()).toStdString(), "فرع جدة") << "the item the combo shows";
        EXPECT_EQ(kvtest::ShownEditText(*edit.Widget()).toStdString(), "تفاح") << "the text the list edit shows";
        // The first row's text sits at the start edge of the drop-down.
        const TRect row = combo.PopupGrid()->GetRowRect(0);
        const double mean = MeanDarkColumn(grid, row.Top, row.Bottom);
        ASSERT_GE(mean, 0);
        // Text at the start edge puts its mean in the left half for left-to-right and in the right
        // half for right-to-left.
        EXPECT_EQ(mean > grid.width() / 2.0, mode == bdRightToLeft);
        combo.CloseUp(false);
        edit.CloseUp(false);
    }
}

TEST_F(PrmCtrlsDropGrids, OnXTheDropDownLeavesTheFocusInTheEdit) {
    // Other platforms, such as offscreen, do not have a window manager's or X server's focus
    // handling, which is what is tested here.
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server (run by PrmCtrlsDropGrids.DropDownFocusUnderXvfb)";
    TprmListEdit edit;
    Fill(*edit.Items(), {"Red Apple", "Green Apple", "Banana"});
    edit.SetBounds(40, 40, 260, 23);
    edit.SetVisible(true);
    edit.Widget()->activateWindow();
    edit.SetFocus();
    // X grants activation and focus asynchronously, so the state is polled and not read straight
    // after SetFocus.
    ASSERT_TRUE(prmCtrlsWindowSystem::WaitFor([&] { return edit.Focused(); }));
    edit.DropDown();
    TprmListEditDroopy* grid = edit.PopupGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(prmCtrlsWindowSystem::WaitFor([&] { return grid->GetHandle()->isVisible(); }));
    // Handles events that arrive late, for up to 200 ms. A focus change caused by the new window
    // would show up in the checks that follow.
    QApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_TRUE(edit.Focused());
    EXPECT_FALSE(grid->Focused());
    EXPECT_EQ(QApplication::activeWindow(), edit.Widget()->window());
    // The keys still reach the edit, which hands the paging ones over.
    PressKey(edit, Qt::Key_Down);
    EXPECT_EQ(grid->CurRow(), 0);
    PressEnter(edit);
    // The grid is released some time after Enter. From here on the pointer serves as an identity
    // to ask about and must not be dereferenced.
    ASSERT_TRUE(prmCtrlsWindowSystem::WaitFor([&] { return !prmPopups::IsKept(grid); }));
    EXPECT_EQ(edit.Data(), 1);
    EXPECT_TRUE(edit.Focused());
}

TEST_F(PrmCtrlsDropGrids, DropDownFocusUnderXvfb) {
    // The test is named by a string, so renaming it means changing this line too. Its skip message
    // names this test in return.
    prmCtrlsWindowSystem::ExpectPassesUnderXvfb("PrmCtrlsDropGrids.OnXTheDropDownLeavesTheFocusInTheEdit");
}

} // namespace
