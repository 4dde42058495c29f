/*
 * Drives a scroll control through a subclass with settable row and column counts and compares the
 * index it reports, the moves it hands to its virtual hooks and the state of its bar. Input
 * arrives as direct index changes, scroll codes, actions on the Qt bar and wheel events. A test
 * builds its list through MakeList, assigns other counts where it needs them and then acts.
 */
#include "framework/graphics/prmControls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// A list of Rows rows and Cols columns; Visible rows and VisibleCols columns
// fit (or, with Visible 0, as many 10-pixel rows as the height holds).
class TTestList : public TprmCustomScrollControl {
public:
    Integer Rows = 0;
    Integer Cols = 0;
    Integer Visible = 0;
    Integer VisibleCols = 0;
    std::vector<Integer> VMoves;
    std::vector<Integer> HMoves;

    // This override hides the base overloads of the same name, so the using line below brings them
    // back for callers.
    Integer GetVCompletedItems(Integer Height) override { return Visible > 0 ? Visible : Height / 10; }
    using TprmCustomScrollControl::GetVCompletedItems;
    Integer GetVCount() override { return Rows; }
    Integer GetHCompletedItems() override { return VisibleCols; }
    Integer GetHCount() override { return Cols; }

protected:
    // Both hooks record without calling the base. A delta is the old index minus the new one, so
    // moving toward later rows gives a negative number.
    void VMove(Integer Delta) override { VMoves.push_back(Delta); }
    void HMove(Integer Delta) override { HMoves.push_back(Delta); }
};

// The application object has to exist before the first widget is built. The counts go in before
// UpdateScrollBars, since assigning a plain field tells the control nothing. The caller owns the
// list, which still has Cols at 0.
std::unique_ptr<TTestList> MakeList(Integer Rows, Integer Visible,
                                    TprmCustomScrollControl::TScrollStyle Style = TprmCustomScrollControl::ssBoth) {
    tkForms::EnsureApplication();
    auto list = rtl::New<TTestList>();
    list->SetName("List");
    list->SetBounds(0, 0, 300, 200);
    list->Rows = Rows;
    list->Visible = Visible;
    list->SetScrollBars(Style);
    list->UpdateScrollBars();
    return list;
}

// sendEvent returns after the event is handled, so the event can live on the stack. Delta is the
// vertical wheel angle, 120 for one notch of a common mouse.
void Wheel(TTestList& List, int Delta) {
    QWidget* w = List.ClientWidget();
    QWheelEvent e(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, Delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(prmControlsScroll, TopIndexKeepsTheLastPageFull) {
    struct Case {
        Integer rows, visible, from, set, expected;
    };
    // The highest top index is rows minus visible, but not below 0: 95 with 100 rows and 10
    // visible becomes 90, and 5 rows in a page of 10 stay at 0.
    const Case cases[] = {
        {100, 10, 0, 95, 90}, {100, 10, 50, -3, 0}, {100, 10, 0, 50, 50},
        {100, 10, 0, 90, 90}, {5, 10, 0, 3, 0},     {100000, 20, 0, 100000, 99980},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.rows << " rows, set " << k.set);
        auto list = MakeList(k.rows, k.visible);
        list->SetTopIndex(k.from);
        // Drops the move made while reaching the starting index, so that going from 0 to 90 leaves
        // the single entry -90.
        list->VMoves.clear();
        list->SetTopIndex(k.set);
        EXPECT_EQ(list->TopIndex(), k.expected);
        if (k.expected != k.from)
            EXPECT_EQ(list->VMoves, (std::vector<Integer>{k.from - k.expected}));
        else
            EXPECT_TRUE(list->VMoves.empty());
    }
}

TEST(prmControlsScroll, VerticalBarFollowsTheRows) {
    auto list = MakeList(100, 10);
    EXPECT_TRUE(list->ShowVScroll());
    EXPECT_TRUE(list->ScrollBarShown(sbVertical));
    list->SetTopIndex(95);
    EXPECT_EQ(list->GetScrollInfo(sbVertical), (TScrollInfo{0, 99, 10, 90}));
    // The Qt bar's highest value is the last full page.
    auto* bar = static_cast<QScrollBar*>(list->ScrollBarWidget(sbVertical));
    EXPECT_EQ(bar->maximum(), 90);
    EXPECT_EQ(bar->value(), 90);
    EXPECT_EQ(bar->pageStep(), 10);
    // The bar takes its width from the client area.
    EXPECT_LT(list->ClientRect().Width(), list->ClientRectInWindow().Width());

    auto few = MakeList(5, 10);
    EXPECT_FALSE(few->ShowVScroll());
    EXPECT_FALSE(few->ScrollBarShown(sbVertical));
    EXPECT_EQ(few->ClientRect().Width(), few->ClientRectInWindow().Width());
    // With automatic hiding off, the bar is wanted even though the 5 rows fit.
    few->SetAutoScrollBars(false);
    EXPECT_TRUE(few->ShowVScroll());
}

TEST(prmControlsScroll, LongListsScaleTheBarTo16Bits) {
    auto list = MakeList(100000, 20);
    list->SetTopIndex(50000);
    // The upper end is held at 32767 and the rest shrinks with it: the page of 20 becomes 20 *
    // 32767 / 100000 = 6.55, rounded to 7.
    EXPECT_EQ(list->GetScrollInfo(sbVertical), (TScrollInfo{0, 32767, 7, 16384}));
    struct Case {
        Integer thumb, top;
    };
    // The thumb maps back through the same scale; its ends reach both ends.
    for (const Case k : {Case{16384, 50011}, Case{0, 0}, Case{32761, 99980}, Case{1, 3}}) {
        SCOPED_TRACE(k.thumb);
        // The expected rows fit thumb * 100000 / 32761, rounded, where 32761 = 32767 - 7 + 1 is
        // the thumb's last place. 16384 gives 50010.68 and so 50011, not the 50000 it stood for
        // above; 32761 gives 100000, cut to 99980.
        list->Scroll(sbVertical, scTrack, k.thumb);
        EXPECT_EQ(list->TopIndex(), k.top);
    }
    list->SetTopIndex(50000);
    // Page and line codes count in rows from the index itself, so they stay exact where one thumb
    // step covers about three rows.
    list->Scroll(sbVertical, scPageDown, 0);
    EXPECT_EQ(list->TopIndex(), 50020);
    list->Scroll(sbVertical, scLineUp, 0);
    EXPECT_EQ(list->TopIndex(), 50019);
}

TEST(prmControlsScroll, QtBarActionsArriveAsScrollCodes) {
    auto list = MakeList(100, 10);
    auto* bar = static_cast<QScrollBar*>(list->ScrollBarWidget(sbVertical));
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(list->TopIndex(), 1);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(list->TopIndex(), 11);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(list->TopIndex(), 11); // no code of ours moves to the end
    // The page back is measured from the unchanged index, 11 - 10 = 1, and the Qt bar's value is
    // in step again.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(list->TopIndex(), 1);
    EXPECT_EQ(bar->value(), 1);
}

TEST(prmControlsScroll, LeftIndexStopsAtTheLastColumn) {
    auto list = MakeList(10, 10);
    list->Cols = 8;
    list->VisibleCols = 3;
    // Columns are limited differently from rows: the last column, 8 - 1 = 7, may become the
    // leftmost, although a full page of 3 would stop at 5.
    list->SetLeftIndex(2);
    list->HMoves.clear();
    list->SetLeftIndex(12);
    EXPECT_EQ(list->LeftIndex(), 7);
    EXPECT_EQ(list->HMoves, (std::vector<Integer>{2 - 7}));
    list->SetLeftIndex(-1);
    EXPECT_EQ(list->LeftIndex(), 0);
    EXPECT_TRUE(list->ShowHScroll());
    list->SetLeftIndex(2);
    EXPECT_EQ(list->GetScrollInfo(sbHorizontal), (TScrollInfo{0, 3, 1, 2}));
}

TEST(prmControlsScroll, HorizontalCodesMirrorRightToLeft) {
    struct Case {
        TBiDiMode bidi;
        TScrollCode code;
        Integer pos, expected;
    };
    // From index 3, line and page codes both move one column, and right to left reverses them.
    // Track and position codes use pos: 1 stays 1 left to right but becomes 3 - 1 = 2 right to
    // left.
    const Case cases[] = {
        {bdLeftToRight, scLineUp, 0, 2},    {bdLeftToRight, scLineDown, 0, 4}, {bdLeftToRight, scPageUp, 0, 2},
        {bdRightToLeft, scLineUp, 0, 4},    {bdRightToLeft, scLineDown, 0, 2}, {bdRightToLeft, scPageDown, 0, 2},
        {bdLeftToRight, scTrack, 1, 1},     {bdRightToLeft, scTrack, 1, 2},    {bdRightToLeft, scPosition, 0, 3},
        {bdLeftToRight, scEndScroll, 0, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.bidi << " code " << k.code);
        auto list = MakeList(10, 10);
        list->Cols = 8;
        list->VisibleCols = 3;
        list->SetBiDiMode(k.bidi);
        list->SetLeftIndex(3);
        list->Scroll(sbHorizontal, k.code, k.pos);
        EXPECT_EQ(list->LeftIndex(), k.expected);
    }
    auto rtl = MakeList(10, 10);
    rtl->Cols = 8;
    rtl->VisibleCols = 3;
    rtl->SetBiDiMode(bdRightToLeft);
    rtl->SetLeftIndex(1);
    EXPECT_EQ(rtl->GetScrollInfo(sbHorizontal).Pos, 3 - 1);
}

TEST(prmControlsScroll, WheelNotchMovesOneRow) {
    auto list = MakeList(100, 10);
    Wheel(*list, -120);
    EXPECT_EQ(list->TopIndex(), 1);
    // Half a notch is kept until it adds up: the first -60 moves nothing, the second completes the
    // row.
    Wheel(*list, -60);
    EXPECT_EQ(list->TopIndex(), 1);
    Wheel(*list, -60);
    EXPECT_EQ(list->TopIndex(), 2);
    Wheel(*list, 240);
    EXPECT_EQ(list->TopIndex(), 0);
    // Called directly, a positive last argument moves toward later rows, the opposite sign to the
    // wheel event's angle.
    EXPECT_TRUE(list->ProcessMouseWheel({}, {}, 1));
    EXPECT_EQ(list->TopIndex(), 1);
}

TEST(prmControlsScroll, NoBarWorkInsideAnUpdate) {
    auto list = MakeList(100, 10);
    list->BeginUpdate();
    // During an update the index and its move take effect at once, while the bar keeps its old
    // position and visibility until EndUpdate.
    list->SetTopIndex(40);
    EXPECT_EQ(list->TopIndex(), 40);
    EXPECT_EQ(list->VMoves.size(), 1u);
    EXPECT_EQ(list->GetScrollInfo(sbVertical).Pos, 0);
    list->Rows = 5;
    list->UpdateScrollBars();
    EXPECT_TRUE(list->ShowVScroll());
    list->EndUpdate();
    // One recomputation at the end: 5 rows fit, the bar goes.
    EXPECT_FALSE(list->ShowVScroll());
}

TEST(prmControlsScroll, StyleNoneNeverShowsABar) {
    auto list = MakeList(100, 10, TprmCustomScrollControl::ssNone);
    list->SetTopIndex(20);
    list->UpdateScrollBars();
    EXPECT_FALSE(list->ScrollBarShown(sbVertical));
    EXPECT_FALSE(list->ScrollBarShown(sbHorizontal));
    // The scroll info stays at its default although the top index was set to 20.
    EXPECT_EQ(list->GetScrollInfo(sbVertical), TScrollInfo{});
    list->SetScrollBars(TprmCustomScrollControl::ssVertical);
    EXPECT_TRUE(list->ScrollBarShown(sbVertical));
}

TEST(prmControlsScroll, BarsSitInsideTheFrameOnTheReadingSide) {
    auto list = MakeList(100, 10, TprmCustomScrollControl::ssVertical);
    list->SetButtonStyle(ebsArrow);
    list->Widget()->show();
    // Lets pending layout finish before positions are read; the same is done after the reading
    // direction changes.
    QApplication::processEvents();
    QWidget* bar = list->ScrollBarWidget(sbVertical);
    const TRect client = list->ClientRectInWindow();
    QRect r(bar->mapTo(list->Widget(), QPoint(0, 0)), bar->size());
    EXPECT_GE(r.left(), client.Left);
    // QRect::right() is the last pixel inside, while TRect's Right lies one past it, hence the -
    // 1.
    EXPECT_LE(r.right(), client.Right - 1);
    EXPECT_GT(r.left(), client.Left + client.Width() / 2);

    list->SetBiDiMode(bdRightToLeft);
    QApplication::processEvents();
    EXPECT_TRUE(list->ShowVScroll());
    // The client rectangle is read again, but the bar pointer is the one from before, so the bar
    // widget has to live through SetBiDiMode.
    const TRect mirrored = list->ClientRectInWindow();
    r = QRect(bar->mapTo(list->Widget(), QPoint(0, 0)), bar->size());
    EXPECT_EQ(r.left(), mirrored.Left);
    list->Widget()->hide();
}
