/*
 * Drops a look-up edit's grid or list over an accounts table and checks what it offers: paging
 * with a load-more entry, filtering by the typed text, taking a row, and drawing and placement in
 * both reading directions. Open shows the grid, Tags reads back the keys of its rows, and
 * KeysByName asks the table itself for the order to compare with. Every test makes its database
 * before its edit, so the edit is destroyed first and never outlives the data it reads. Tests that
 * open a drop-down again close it and deliver the posted events in between.
 */
#include "framework/dbcontrols/prmDBEditDroopy.h"

#include "framework/dbcontrols/tests/prmLookupTestEdit.h"

#include "framework/controls/tests/prmCtrlsPictures.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

using namespace prmlookuptest;

class PrmDBEditDroopy : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is made.
    void SetUp() override { tkForms::EnsureApplication(); }
    // Events a test left posted are delivered here rather than in the middle of the next test.
    void TearDown() override { QCoreApplication::sendPostedEvents(); }

    // The result is null when the popup is some other kind of grid, so callers assert on it first.
    // Ask again after closing rather than keep the old pointer.
    static TprmDBEditDroopyGrid* Open(TAccountsLookup& vEdit) {
        vEdit.SetVisible(true);
        vEdit.DropDown();
        return dynamic_cast<TprmDBEditDroopyGrid*>(vEdit.PopupGrid());
    }
    // The load-more row is included under prmLoadMoreTag, so comparing whole lists also checks
    // whether that row is there and where.
    static std::vector<Int64> Tags(TprmDBEditDroopyGrid& vGrid) {
        std::vector<Int64> tags;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            tags.push_back(vGrid.Columns()->GetRowsTag(row));
        return tags;
    }
    // The accounts' keys in name order, as the drop-down lists them.
    static std::vector<Int64> KeysByName(TLookupDB& vDB) {
        std::vector<Int64> keys;
        // Sorting is left to the database, so the expected order follows its collation and not a
        // C++ string comparison. The command lives inside the lambda and is gone before Reading
        // returns.
        prmDBSQLHelper::Reading(*vDB.Transaction, [&] {
            auto command = vDB.Transaction->CreateCommand(
                "select \"AccID\" from " + prmSQL::GDBName(TSQLName(vDB.Table)).str() + " order by \"AccName\"");
            for (TkvcFields* row : *command)
                keys.push_back(row->Field("AccID")->GetAsInt64());
        });
        return keys;
    }
};

TEST_F(PrmDBEditDroopy, APageIsTheRowsShownPlusOneThenLoadMore) {
    TPGLookupDB db;
    TAccountsLookup edit(db);
    TprmDBEditDroopyGrid* grid = Open(edit);
    ASSERT_NE(grid, nullptr);
    // At least 1, so a page is never empty. With 8 completed rows a page is 9 records, and the
    // load-more row makes 10 grid rows.
    const Integer shown = std::max<Integer>(grid->GetCompletedRows(), 1);
    // Strictly fewer, because a record must be left over after the first page, and the iterator
    // range below must stay inside the list.
    ASSERT_LT(shown + 1, Integer(Accounts().size())) << "the drop-down must show fewer rows than the table holds";
    const std::vector<Int64> all = KeysByName(db);
    std::vector<Int64> expected(all.begin(), all.begin() + shown + 1);
    expected.push_back(prmLoadMoreTag);
    EXPECT_EQ(Tags(*grid), expected);
    // Records fill rows 0 to shown, which puts the load-more row at index shown + 1.
    EXPECT_EQ(grid->NameCol()->GetText(shown + 1), "Load More >>>");
    // The offset counts records only; the load-more row is not part of it.
    EXPECT_EQ(grid->Offset(), shown + 1);
    EXPECT_FALSE(grid->EndOfData());
    ASSERT_NE(grid->CodeCol(), nullptr);
    EXPECT_EQ(grid->CodeCol()->Name(), "AccCode");

    // The keyboard reaching the load-more row loads the next page at once.
    for (Integer i = 0; i < shown + 1; ++i) {
        Word down = tkKeys::VkDown;
        edit.KeyDown(down, {});
    }
    const std::vector<Int64> tags = Tags(*grid);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), prmLoadMoreTag), tags.size() < all.size() ? 1 : 0);
    // Compares the first two pages, or less where the table ends sooner: with shown at 8, at most
    // 18 records. A gap or a repeated record where the pages meet would show here.
    EXPECT_EQ(std::vector<Int64>(tags.begin(), tags.begin() + std::min(tags.size(), 2 * size_t(shown + 1))),
              std::vector<Int64>(all.begin(), all.begin() + std::min(all.size(), 2 * size_t(shown + 1))));
    edit.CloseUp(false);
}

TEST_F(PrmDBEditDroopy, WithExactlyOnePageTakingLoadMoreFetchesNothingAndEnds) {
    TSQLiteLookupDB db;
    TAccountsLookup edit(db);
    TprmDBEditDroopyGrid* grid = Open(edit);
    ASSERT_NE(grid, nullptr);
    // The first opening serves only to learn how many rows fit; the edit is then limited to
    // exactly one page of keys and opened again.
    const Integer shown = std::max<Integer>(grid->GetCompletedRows(), 1);
    edit.CloseUp(false);
    QCoreApplication::sendPostedEvents();
    const std::vector<Int64> all = KeysByName(db);
    for (Integer i = 0; i < shown + 1; ++i)
        edit.OnlyKeys.push_back(std::to_string(all[i]));
    grid = Open(edit);
    ASSERT_NE(grid, nullptr);
    // A full page cannot tell that nothing follows, so the load-more row is still offered: shown +
    // 1 records and that row.
    ASSERT_EQ(grid->RowCount(), shown + 2);
    EXPECT_EQ(grid->Columns()->GetRowsTag(shown + 1), prmLoadMoreTag);
    // Moving onto the load-more row asks for the next page. It comes back empty, so the row goes
    // away and the data is marked as ended.
    grid->SetCurRow(shown + 1);
    EXPECT_TRUE(grid->EndOfData());
    EXPECT_EQ(grid->RowCount(), shown + 1);
    const std::vector<Int64> tags = Tags(*grid);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), prmLoadMoreTag), 0);
    edit.CloseUp(false);
}

TEST_F(PrmDBEditDroopy, AcceptingARecordGivesTheEditItsTextAndWholeKey) {
    TPGLookupDB db;
    TAccountsLookup edit(db);
    edit.SetText("cash");
    TprmDBEditDroopyGrid* grid = Open(edit);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->RowCount(), 1);
    grid->SetCurRow(0);
    edit.CloseUp(true);
    // Accepting hands over both the key and a display text made of code, dash and name.
    EXPECT_EQ(edit.Data(), Base + 112);
    EXPECT_EQ(edit.Text(), "112" + Dash + "cash box");
}

TEST_F(PrmDBEditDroopy, AcceptingAnEmptyRowOpensTheBrowser) {
    TPGLookupDB db;
    TAccountsLookup edit(db);
    edit.SetText("no such account");
    TprmDBEditDroopyGrid* grid = Open(edit);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_TRUE(grid->EndOfData());
    // With no row to take, accepting opens the browser once and leaves the edit without a key.
    edit.CloseUp(true);
    EXPECT_EQ(edit.Browsed, 1);
    EXPECT_EQ(edit.Data(), 0);
}

TEST_F(PrmDBEditDroopy, HostileTextsListExactlyTheirRowsAndGroupsShowInFuchsia) {
    TPGLookupDB db;
    struct TCase {
        std::string Text;
        std::vector<Int64> Keys;
    };
    // Each text holds characters with a meaning in SQL or in a LIKE pattern and must match
    // literally. Taken as a wildcard, the underscore in under_score would match any character in
    // that place.
    const TCase cases[] = {
        {"50%", {Base + 22}},     {"under_score", {Base + 24}},          {"back\\slash", {Base + 26}},
        {"o'brien", {Base + 21}}, {"'); drop table t; --", {Base + 27}}, {CashName, {Base + 11}},
    };
    // Freshly opened, and refilled as the text changes under the open drop-down.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TAccountsLookup edit(db);
        edit.SetText(c.Text);
        TprmDBEditDroopyGrid* grid = Open(edit);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(Tags(*grid), c.Keys);
        edit.CloseUp(false);
        QCoreApplication::sendPostedEvents();
    }
    // The second round keeps one edit and one open grid, so rows left over from the previous text
    // would show up as extra tags.
    TAccountsLookup edit(db);
    TprmDBEditDroopyGrid* grid = Open(edit);
    ASSERT_NE(grid, nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE("open: " + c.Text);
        edit.SetText(c.Text);
        grid->DropperChanged();
        EXPECT_EQ(Tags(*grid), c.Keys);
    }
    edit.SetText("");
    grid->DropperChanged();
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        const Int64 tag = grid->Columns()->GetRowsTag(row);
        const auto account =
            std::find_if(Accounts().begin(), Accounts().end(), [&](const TAccount& a) { return a.ID == tag; });
        // Rows whose tag is no account's key, such as the load-more row, have no group flag to
        // compare.
        if (account == Accounts().end()) continue;
        SCOPED_TRACE(account->Name);
        // Comparing the two truth values checks both ways: books must be fuchsia and other
        // accounts must not be.
        EXPECT_EQ(grid->Columns()->GetRowsFontColor(row) == clFuchsia, account->IsBook);
    }
    edit.CloseUp(false);
}

TEST_F(PrmDBEditDroopy, TheOpenDropDownReadsInBothDirections) {
    TPGLookupDB db;
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        SCOPED_TRACE(mode);
        TAccountsLookup edit(db);
        edit.SetBiDiMode(mode);
        edit.SetText("\xD8\xA7\xD9\x84"); // "ال": the Arabic names
        TprmDBEditDroopyGrid* grid = Open(edit);
        ASSERT_NE(grid, nullptr);
        // Row 1 is measured below, so at least two rows are needed.
        ASSERT_GT(grid->RowCount(), 1);
        const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
        prmCtrlsPictures::Save(mode == bdRightToLeft ? "lookup-droopy-rtl" : "lookup-droopy-ltr",
                               prmCtrlsPictures::Stack({edit.Grab(), image}));
        kvtest::ExpectLaidOut(*edit.Widget(), mode == bdRightToLeft);
        EXPECT_EQ(kvtest::ShownEditText(*edit.Widget()).toStdString(), "\xD8\xA7\xD9\x84") << "the typed text";
        // The code column stands at the start edge: its digits are dark
        // pixels near the left edge in LTR, near the right edge in RTL.
        const TRect row = grid->GetRowRect(1);
        const bool rtl = mode == bdRightToLeft;
        // The strip leaves out the outermost 2 columns, where a dark border would count as digits.
        // In an image 300 wide it covers x from 2 to 39 left to right, and from 260 to 297 right
        // to left.
        const int from = rtl ? image.width() - 40 : 2, to = rtl ? image.width() - 2 : 40;
        Integer dark = 0;
        // A row may reach below the grabbed image, so the scan also stops at the image's height.
        for (int y = row.Top; y < row.Bottom && y < image.height(); ++y)
            for (int x = from; x < to; ++x)
                dark += qGray(image.pixel(x, y)) < 60 ? 1 : 0;
        EXPECT_GT(dark, 0);
        edit.CloseUp(false);
        QCoreApplication::sendPostedEvents();
    }
}

// The list form: a page of texts, the load-more entry, and the begins-with
// search bound.
TEST_F(PrmDBEditDroopy, TheListPagesTextsAndEndsAfterAnEmptyPage) {
    TSQLiteLookupDB db;
    TAccountsLookup edit(db);
    auto list = rtl::New<TprmDBEditList>(&edit);
    // The bounds come first because the page size is taken from the number of visible items.
    list->SetBounds(0, 0, 300, 200);
    const Integer shown = std::max<Integer>(list->GetVisibleItems(), 1);
    const std::vector<Int64> all = KeysByName(db);
    for (Integer i = 0; i < shown + 1; ++i)
        edit.OnlyKeys.push_back(std::to_string(all[i]));
    list->Prepare();
    ASSERT_EQ(list->Items()->Count(), shown + 2);
    TprmListItem* more = list->Items()->Items(shown + 1);
    EXPECT_EQ(more->Text(), "Load More >>>");
    EXPECT_FALSE(list->EndOfData());
    // As in the grid, selecting the load-more entry fetches at once; the empty page removes the
    // entry.
    list->SetItemIndex(shown + 1);
    EXPECT_TRUE(list->EndOfData());
    EXPECT_EQ(list->Items()->Count(), shown + 1);
    for (Integer i = 0; i < list->Items()->Count(); ++i)
        EXPECT_NE(list->Items()->Items(i)->Tag(), 0);

    // The key limit must go before the search, or the wanted account might be outside it.
    edit.OnlyKeys.clear();
    edit.SetText("discount 50%");
    list->Reload();
    ASSERT_EQ(list->Items()->Count(), 1);
    EXPECT_EQ(list->Items()->Items(0)->Tag(), Base + 22);
    EXPECT_EQ(list->Items()->Items(0)->Text(), "22" + Dash + "discount 50% off");
    list->SetItemIndex(0);
    list->CloseUp(true);
    EXPECT_EQ(edit.Data(), Base + 22);
}

} // namespace

namespace {

// The edit's own widget's rectangle on the screen, less its label.
TRect FieldOnScreen(const TAccountsLookup& vEdit) {
    const QPoint origin = vEdit.Widget()->mapToGlobal(QPoint(0, 0));
    // Right and Bottom lie one past the last pixel, unlike QRect's right() and bottom().
    TRect field{origin.x(), origin.y(), origin.x() + vEdit.Width(), origin.y() + vEdit.Height()};
    const TRect label = vEdit.LabelRect();
    if (label.Width() == 0) return field;
    // The label's position tells its side. In an edit 420 wide with a label of 100, a label
    // starting at 320 is beyond 210 and is cut from the right; one starting at 0 is cut from the
    // left.
    if (label.Left > vEdit.Width() / 2)
        field.Right -= label.Width();
    else
        field.Left += label.Width();
    return field;
}

} // namespace

// The list drops under its field, not its label, on the field's reading
// side: its left edge on the field's left edge left to right, its right edge
// on the field's right edge right to left, for an edit placed in a panel of
// a form, as screens place their look-ups.
TEST_F(PrmDBEditDroopy, TheListDropsUnderItsFieldInBothDirections) {
    TPGLookupDB db;
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        SCOPED_TRACE(mode);
        const bool rtl = mode == bdRightToLeft;
        TCustomForm form;
        form.SetBiDiMode(mode);
        form.SetBounds(200, 150, 700, 400);
        TPanel panel;
        panel.SetParent(&form);
        panel.SetBounds(30, 40, 600, 200);
        TAccountsLookup edit(db);
        edit.SetParent(&panel);
        edit.SetBiDiMode(mode);
        edit.SetBounds(50, 20, 420, 24);
        edit.SetLabelWidth(100);
        edit.SetLabelText(rtl ? "\xD8\xA7\xD9\x84\xD8\xAD\xD8\xB3\xD8\xA7\xD8\xA8" : "Account");
        form.Show();
        // Lets the form be shown and laid out before the drop-down takes its place from the edit's
        // screen position.
        QCoreApplication::processEvents();
        edit.SetText("\xD8\xA7\xD9\x84");
        TprmDBEditDroopyGrid* grid = Open(edit);
        ASSERT_NE(grid, nullptr);
        QCoreApplication::processEvents();
        const QRect shown = grid->Widget()->frameGeometry();
        const TRect field = FieldOnScreen(edit);
        // The list overlaps the field's last pixel row: a field with Bottom 240 has its list at
        // top 239.
        EXPECT_EQ(shown.top(), field.Bottom - 1) << "right under the field";
        if (rtl) {
            // QRect's right() is the last pixel inside, so 1 is added to compare it with the
            // exclusive field.Right.
            EXPECT_EQ(shown.right() + 1, field.Right + 1) << "the field's right edge, 1 out";
        } else {
            EXPECT_EQ(shown.left(), field.Left - 1) << "the field's left edge, 1 out";
        }
        QImage picture = form.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        {
            // The list drawn where it shows on the screen, over the form's picture.
            const QPoint formOrigin = form.Widget()->mapToGlobal(QPoint(0, 0));
            // The painter ends with this block, so the picture is no longer being painted on when
            // it is saved.
            QPainter painter(&picture);
            // Subtracting the form's origin turns screen coordinates into positions within the
            // picture.
            painter.drawImage(shown.topLeft() - formOrigin, grid->Grab());
        }
        prmCtrlsPictures::Save(rtl ? "lookup-placed-rtl" : "lookup-placed-ltr", picture);
        edit.CloseUp(false);
        QCoreApplication::sendPostedEvents();
        // Edit and panel are detached from the inside out before the locals are destroyed, so no
        // parent still holds a child at that point.
        edit.SetParent(nullptr);
        panel.SetParent(nullptr);
    }
}
